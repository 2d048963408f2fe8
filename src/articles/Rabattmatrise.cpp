/*
 * Loads discounts as a full grid of article groups against customer groups and writes an edited
 * grid back. Les lets the server produce every pair, so the grid can be filled purely by position,
 * and Lagre relies on the same positions to find the ids of a cell. Id lists go to the server as
 * array literals, so a whole grid takes at most two statements. Only Lagre opens a transaction;
 * the other writes are single statements.
 */
#include "Rabattmatrise.h"

#include "platform/connection.h"

#include <QSqlQuery>
#include <QVariantMap>
#include <cmath>

namespace Rabattmatrise {

namespace {

// A name that contains the typed text, upper-cased on both sides; the text is bound,
// so an apostrophe is just a character, while a typed % or _ still matches anything.
// No escape character: a backslash is a plain character too.
QString inneholder(const char *kolonne, const char *param)
{
    // The column and parameter names are put into the SQL text, so they must be literals of the
    // program. The '%' signs are not followed by a digit, so arg leaves them alone.
    return QStringLiteral(" and upper(%1::text) like '%' || upper(:%2::text) || '%' escape ''")
        .arg(QLatin1String(kolonne), QLatin1String(param));
}

} // namespace

// Gives "{3,7,12}", and "{}" for an empty list, which is a valid array that matches nothing.
QString ArrayLiteral(const QVector<int> &v)
{
    QString s;
    s.reserve(v.size() * 6 + 2);
    s += QLatin1Char('{');
    for (int i = 0; i < v.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QString::number(v[i]);
    }
    s += QLatin1Char('}');
    return s;
}

Matrise Les(platform::Connection &c, const Filter &f)
{
    QString where = f.skjulUtgaatte
                        ? QStringLiteral(" and (vg.vg_skjul = 0 or vg.vg_skjul is null)")
                        : QStringLiteral(" and 1 = 1");
    QVariantMap p;
    if (const QString t = f.varegruppe.trimmed(); !t.isEmpty()) {
        where += inneholder("vg.vg_navn", "vgtekst");
        p.insert(QStringLiteral("vgtekst"), t);
    }
    if (const QString t = f.kundegruppe.trimmed(); !t.isEmpty()) {
        where += inneholder("kg.kg_navn", "kgtekst");
        p.insert(QStringLiteral("kgtekst"), t);
    }
    // The name test is placed inside the EXISTS, so a group is kept when at least one of its
    // articles has a matching supplier.
    if (const QString t = f.leverandor.trimmed(); !t.isEmpty()) {
        where += QStringLiteral(" and exists (select 1 from vare, leverandor where va_le_id = le_id"
                                " and va_vg_id = vg.vg_id") +
                 inneholder("le_navn", "letekst") + QLatin1Char(')');
        p.insert(QStringLiteral("letekst"), t);
    }
    // Looks at discounts for any customer group, also those the kundegruppe filter has left out of
    // the columns.
    if (f.kunMedRabatter)
        where +=
            QStringLiteral(" and exists (select 1 from rabattmatrise where rm_vg_id = vg.vg_id)");
    // The cross join gives a row for every pair, with a null discount where none is stored.
    // Sorting by vg_id after the name keeps two groups of the same name apart, and kg_id last
    // gives every row the same column order; the loop below depends on both.
    const QString sql =
        QStringLiteral("select vg.vg_id, vg.vg_navn, kg.kg_id, kg.kg_navn, rm.rm_rabatt"
                       " from varegruppe vg cross join kundegruppe kg"
                       " left join rabattmatrise rm on rm.rm_vg_id = vg.vg_id"
                       " and rm.rm_kg_id = kg.kg_id"
                       " where exists (select 1 from vare where va_vg_id = vg.vg_id)") +
        where + QStringLiteral(" order by vg.vg_navn, vg.vg_id, kg.kg_id");

    Matrise m;
    QSqlQuery q = c.exec(sql, p);
    int forrige = 0;
    bool first = true;
    bool kolonnerFerdig = false;
    while (q.next()) {
        const int vg = q.value(0).toInt();
        // A change of article group starts a new row. The flag is separate from the id so that a
        // first group with id 0 is recognised too.
        if (first || vg != forrige) {
            if (!first)
                kolonnerFerdig = true;
            first = false;
            forrige = vg;
            m.vgIds << vg;
            m.vgNavn << q.value(1).toString();
            m.verdier.append(QVector<double>());
            m.verdier.last().reserve(m.kgIds.size());
        }
        // The column headings come from the first article group alone. With 2 article groups and 3
        // customer groups, rows 1 to 3 fill the headings and row 4 ends that.
        if (!kolonnerFerdig) {
            m.kgIds << q.value(2).toInt();
            m.kgNavn << q.value(3).toString();
        }
        m.verdier.last().append(q.value(4).isNull() ? 0.0 : q.value(4).toDouble());
    }
    return m;
}

void Lagre(platform::Connection &c, const Matrise &m)
{
    QVector<int> slettKg, slettVg, lagreKg, lagreVg;
    QString verdier;
    verdier.reserve(m.rader() * m.kolonner() * 5 + 2);
    verdier += QLatin1Char('{');
    for (int r = 0; r < m.rader(); ++r) {
        for (int k = 0; k < m.kolonner(); ++k) {
            // Stored as the window shows it: two decimals.
            const double v = std::round(m.verdier[r].value(k) * 100.0) / 100.0;
            // Compared after rounding, so 0.004 becomes 0 and removes the row. A row of verdier
            // that is too short reads as 0 as well.
            if (v == 0) {
                slettKg << m.kgIds[k];
                slettVg << m.vgIds[r];
            } else {
                // Tested before the id is appended, so the first value gets no comma and the three
                // lists stay in step.
                if (!lagreKg.isEmpty())
                    verdier += QLatin1Char(',');
                lagreKg << m.kgIds[k];
                lagreVg << m.vgIds[r];
                // QString::number writes a decimal point whatever the locale; a decimal comma
                // would split the value into two array elements.
                verdier += QString::number(v, 'f', 2);
            }
        }
    }
    verdier += QLatin1Char('}');

    platform::Transaction tx(c);
    // unnest walks both arrays in parallel: {1,1} and {5,6} give the pairs (1,5) and (1,6).
    if (!slettKg.isEmpty())
        c.exec(QStringLiteral("delete from rabattmatrise m"
                              " using unnest(:kg::int[], :vg::int[]) as d(kg, vg)"
                              " where m.rm_kg_id = d.kg and m.rm_vg_id = d.vg"),
               {{QStringLiteral("kg"), ArrayLiteral(slettKg)},
                {QStringLiteral("vg"), ArrayLiteral(slettVg)}});
    // A pair may occur only once in the arrays, because ON CONFLICT DO UPDATE refuses to change
    // the same row twice in one statement.
    if (!lagreKg.isEmpty())
        c.exec(QStringLiteral("insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt)"
                              " select * from unnest(:kg::int[], :vg::int[], :r::float8[])"
                              " on conflict (rm_kg_id, rm_vg_id)"
                              " do update set rm_rabatt = excluded.rm_rabatt"),
               {{QStringLiteral("kg"), ArrayLiteral(lagreKg)},
                {QStringLiteral("vg"), ArrayLiteral(lagreVg)},
                {QStringLiteral("r"), verdier}});
    tx.commit();
}

void Nullstill(platform::Connection &c, int kgId, const QVector<int> &vgIds)
{
    c.exec(QStringLiteral("delete from rabattmatrise where rm_kg_id = :kg"
                          " and rm_vg_id = any(:vg::int[])"),
           {{QStringLiteral("kg"), kgId}, {QStringLiteral("vg"), ArrayLiteral(vgIds)}});
}

// Sets the flag that skjulUtgaatte filters on in Les; stored discounts of the group are left in
// place.
void MarkerUtgaatt(platform::Connection &c, int vgId)
{
    c.exec(QStringLiteral("update varegruppe set vg_skjul = 1 where vg_id = :vg"),
           {{QStringLiteral("vg"), vgId}});
}

} // namespace Rabattmatrise
