/*
 * Keeps the sales budget per article group and year and compares it with the turnover achieved.
 * InitSalgsbudsjett sets up the editable budget query, whose calculated fields come from
 * BeregnBudsjett, and the read-only statistics queries. OppdaterVaregrupperSalgsbudsjett adds the
 * budget rows that are lacking for a year; OppdaterBudsjett then fills in the achieved figures,
 * but only in rows that exist, so a new year needs the two in that order. The statistics read the
 * stored sb_oppn columns and not the orders, so they are as fresh as the last recalculation. The
 * month names in kManeder tie it all together.
 */
#include "VareDatamodule.h"

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QHash>
#include <QSqlQuery>
#include <array>

using namespace platform;

namespace {

// These are parts of column names (sb_jan, sb_oppn_jan) and of parameter names, and with a capital
// first letter they are labels and result columns. Position 0 is January, which the month
// arithmetic below relies on.
const char *kManeder[] = {"jan", "feb", "mar", "apr", "mai", "jun",
                          "jul", "aug", "sep", "okt", "nov", "des"};

// The turnover achieved in a year, per group and month, from the invoiced lines (status 4
// and 5, internal invoices left out): each month's sum in numeric with the decimals cut,
// rounded to whole hundreds half away from zero and given in hundreds. A read of its own,
// so that the server may share the work among its workers (it does not for a statement
// that writes); and no scratch table, so two workstations recalculating at once never
// disturb each other.
const char *kOppnaddSql = R"(select va.va_vg_id as vg, extract(month from o.or_fakturadato)::int as mnd,
       (round(trunc(sum(coalesce(l.ol_levert, 0)::numeric * coalesce(l.ol_pris, 0)::numeric
                         * (100 - coalesce(l.ol_rabattprosent, 0)::numeric) / 100)), -2)
        / 100)::int as hundre
  from ordrelinje l
  join ordre o on o.or_id = l.ol_or_id
  join vare va on va.va_id = l.ol_va_id
 where o.or_status in (4, 5)
   and o.or_fakturadato >= make_date(:aar::int, 1, 1)
   and o.or_fakturadato < make_date(:aar::int + 1, 1, 1)
 group by 1, 2)";

QString salgsstatistikkSql()
{
    QStringList kol, tot;
    for (int m = 0; m < 12; ++m) {
        const QString mn = QString::fromLatin1(kManeder[m]);
        // For January this gives "sum(coalesce(sb_oppn_jan, 0))::int as Jan".
        kol << QStringLiteral("sum(coalesce(sb_oppn_%1, 0))::int as %2")
                   .arg(mn, mn.left(1).toUpper() + mn.mid(1));
        // Each month needs its own coalesce, since a single null in the addition would make the
        // row's whole total null.
        tot << QStringLiteral("coalesce(sb_oppn_%1, 0)").arg(mn);
    }
    return QStringLiteral("select sb_aar as Aarstall, %1,\n       sum(%2)::int as Tot\n"
                          "  from salgsbudsjett\n"
                          " where sb_aar between :FraAar::int and :TilAar::int\n"
                          " group by sb_aar order by sb_aar")
        .arg(kol.join(QStringLiteral(", ")), tot.join(QStringLiteral(" + ")));
}

// Starts from a fixed list of twelve months and joins the year's budget rows to each of them, so
// the result has twelve rows, with 0 throughout for a year without a budget.
QString serieSql()
{
    QStringList verdier, valg;
    for (int m = 0; m < 12; ++m) {
        const QString mn = QString::fromLatin1(kManeder[m]);
        verdier << QStringLiteral("(%1, '%2')").arg(m + 1).arg(mn.left(1).toUpper() + mn.mid(1));
        // The case picks the one column that belongs to the month of the row, for instance "when 3
        // then sb_oppn_mar", which turns twelve columns into twelve rows. The number also keeps
        // the months in calendar order, where the names would sort alphabetically.
        valg << QStringLiteral("when %1 then sb_oppn_%2").arg(m + 1).arg(mn);
    }
    return QStringLiteral("select p.sortering as Sortering, p.periode as Periode,\n"
                          "       coalesce(sum(case p.sortering %1 end), 0)::int as SumOmsetning\n"
                          "  from (values %2) p(sortering, periode)\n"
                          "  left join salgsbudsjett on sb_aar = :Aar::int\n"
                          " group by 1, 2 order by 1")
        .arg(valg.join(QLatin1Char(' ')), verdier.join(QStringLiteral(", ")));
}

} // namespace

void TVareDatamodule::InitSalgsbudsjett()
{
    auto query = [this](const char *name, const QString &sql) {
        auto *q = new Query(nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        return q;
    };
    tblSalgsbudsjett = query(
        "tblSalgsbudsjett",
        S("select salgsbudsjett.*, vg_navn VAREGRUPPENAVN\nfrom salgsbudsjett, varegruppe\n"
          "where sb_vg_id = vg_id and sb_aar = :SbAar::int\norder by vg_navn"));
    // The select joins two tables, so the query has to be told which one edits are written to and
    // which fields identify a row there.
    tblSalgsbudsjett->setUpdateTable(S("salgsbudsjett"));
    tblSalgsbudsjett->setKeyFields(S("SB_VG_ID;SB_AAR"));
    tblSalgsbudsjett->declareField(S("VAREGRUPPENAVN")).setDisplayLabel(S("Varegruppe"));
    // The name comes from varegruppe, which is not the update table.
    tblSalgsbudsjett->declareField(S("VAREGRUPPENAVN")).setReadOnly(true);
    for (int m = 0; m < 12; ++m) {
        const QString mn = QString::fromLatin1(kManeder[m]);
        const QString tekst = mn.left(1).toUpper() + mn.mid(1);
        // The budget column and the achieved column of a month get the same label, so a view
        // showing both must tell them apart by other means.
        tblSalgsbudsjett->declareField(S("SB_") + mn.toUpper()).setDisplayLabel(tekst);
        tblSalgsbudsjett->declareField(S("SB_OPPN_") + mn.toUpper()).setDisplayLabel(tekst);
    }
    const std::pair<const char *, const char *> beregnet[] = {{"TOTALT", "Tot"},
                                                              {"OPPN_TOTALT", "Oppnådd"},
                                                              {"BUD_HITTIL", "Budsjett"},
                                                              {"OPPN_PROSENT", "% oppnådd"}};
    for (const auto &[navn, tekst] : beregnet)
        tblSalgsbudsjett
            ->declareField(S(navn), FieldKind::Calculated, QMetaType(QMetaType::Int))
            .setDisplayLabel(S(tekst));
    tblSalgsbudsjett->onCalcFields = [](Dataset &ds) {
        const Budsjettall b = BeregnBudsjett(ds, ShopClock::today());
        ds.fieldByName(S("TOTALT")).setValue(b.totalt);
        ds.fieldByName(S("OPPN_TOTALT")).setValue(b.oppnaddTotalt);
        ds.fieldByName(S("BUD_HITTIL")).setValue(b.hittil);
        // Without a budget so far the percentage is null, which avoids a division by zero. The
        // 64-bit product cannot overflow where an int would from about 21.5 million. The division
        // cuts decimals: 50 achieved of 70 gives 71.
        ds.fieldByName(S("OPPN_PROSENT"))
            .setValue(b.hittil == 0 ? QVariant() : QVariant(qint64(b.oppnaddTotalt) * 100 /
                                                            b.hittil));
    };
    dsSalgsbudsjett = new DataSource(tblSalgsbudsjett, this);
    dsSalgsbudsjett->setObjectName(S("dsSalgsbudsjett"));

    qryOppdaterBudsjett = query("qryOppdaterBudsjett", S(kOppnaddSql));
    qryOppdaterBudsjett->setReadOnly(true);
    qrySalgsstatistikk = query("qrySalgsstatistikk", salgsstatistikkSql());
    qrySalgsstatistikk->setReadOnly(true);
    qrySalgsstatistikk->declareField(S("Aarstall")).setDisplayLabel(S("Årstall"));
    // The three queries share one text but are separate objects, so each can hold its own Aar and
    // be open at the same time as the others.
    for (Query **q : {&qrySeries1, &qrySeries2, &qrySeries3}) {
        *q = query(q == &qrySeries1 ? "qrySeries1" : q == &qrySeries2 ? "qrySeries2" : "qrySeries3",
                   serieSql());
        (*q)->setReadOnly(true);
    }
}

TVareDatamodule::Budsjettall TVareDatamodule::BeregnBudsjett(Dataset &ds, const QDate &idag)
{
    Budsjettall b;
    const int aar = ds.fieldByName(S("SB_AAR")).asInteger();
    // In the current year the running month counts in full: with idag in March, hittil covers
    // January to March. Any other year, past or future, counts all twelve months.
    const int til = aar == idag.year() ? idag.month() : 12;
    for (int m = 0; m < 12; ++m) {
        const QString mn = QString::fromLatin1(kManeder[m]).toUpper();
        const int bud = ds.fieldByName(S("SB_") + mn).asInteger();
        b.totalt += bud;
        if (m < til)
            b.hittil += bud;
        // Achieved turnover is summed over the whole year without regard to til. The stored
        // figures are in hundreds, so the budget must be in hundreds too for the percentage to
        // make sense.
        b.oppnaddTotalt += ds.fieldByName(S("SB_OPPN_") + mn).asInteger();
    }
    return b;
}

int TVareDatamodule::OppdaterVaregrupperSalgsbudsjett(const QString &sAar)
{
    bool ok = false;
    // Spaces around the year are accepted; an empty or non-numeric text throws before the database
    // is touched.
    const int aar = sAar.trimmed().toInt(&ok);
    if (!ok)
        throw Error(S("'%1' er ikke et gyldig årstall.").arg(sAar));
    // Existing rows keep their figures, so repeating the call for a year is harmless and returns 0
    // when nothing is lacking. The on conflict clause covers a row that another workstation
    // inserts after the not exists test has been evaluated.
    return m_db
        ->exec(S("insert into salgsbudsjett (sb_vg_id, sb_aar, sb_omsetning, sb_jan, sb_feb, "
                 "sb_mar, sb_apr, sb_mai, sb_jun, sb_jul, sb_aug, sb_sep, sb_okt, sb_nov, sb_des)\n"
                 "select vg.vg_id, :aar::int, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
                 "  from varegruppe vg\n"
                 " where exists (select 1 from vare va where va.va_vg_id = vg.vg_id)\n"
                 "   and not exists (select 1 from salgsbudsjett sb where sb.sb_vg_id = vg.vg_id "
                 "and sb.sb_aar = :aar::int)\n"
                 "on conflict do nothing"),
               {{S("aar"), aar}})
        .numRowsAffected();
}

void TVareDatamodule::OppdaterBudsjett(int aar)
{
    OppdaterBudsjett(*m_db, aar);
}

void TVareDatamodule::OppdaterBudsjett(Connection &db, int aar)
{
    Transaction tx(db);
    // The year's figures per group with sales, then every row of the year in one pass: the
    // months without sales get 0.
    QHash<int, std::array<int, 12>> perGruppe;
    {
        // The inner block ends the life of this query before the update runs on the same
        // connection. As an example of the rounding, a month of 12349.90 is cut to 12349 and
        // stored as 123, while 12350 becomes 124.
        QSqlQuery q = db.exec(S(kOppnaddSql), {{S("aar"), aar}});
        while (q.next()) {
            const int mnd = q.value(1).toInt();
            // The month becomes an array index, hence the range check. A group's first access
            // creates its array with twelve zeros, so months without sales need no handling of
            // their own.
            if (mnd >= 1 && mnd <= 12)
                perGruppe[q.value(0).toInt()][size_t(mnd - 1)] = q.value(2).toInt();
        }
    }
    QStringList grupper;
    std::array<QStringList, 12> maneder;
    // One pass fills the group list and the twelve month lists, so the same position in each
    // belongs to the same group. With groups 7 and 3, vg may become {7,3} and jan {120,45}.
    for (auto it = perGruppe.cbegin(); it != perGruppe.cend(); ++it) {
        grupper << QString::number(it.key());
        for (size_t m = 0; m < 12; ++m)
            maneder[m] << QString::number(it.value()[m]);
    }
    QStringList sett;
    // Without any sales the lists are empty and give "{}", an empty array; the update then still
    // runs and sets the year's figures to 0.
    QVariantMap p{{S("aar"), aar}, {S("vg"), S("{%1}").arg(grupper.join(QLatin1Char(',')))}};
    for (int m = 0; m < 12; ++m) {
        const QString mn = QString::fromLatin1(kManeder[m]);
        sett << S("sb_oppn_%1 = coalesce(x.%1, 0)").arg(mn);
        p.insert(mn, S("{%1}").arg(maneder[size_t(m)].join(QLatin1Char(','))));
    }
    // Several unnest calls in one select advance in step, which puts the lists back together as
    // one row per group. This holds only because all thirteen arrays have the same length.
    QStringList kolonner{S("unnest(:vg::int[]) as vg")};
    for (int m = 0; m < 12; ++m) {
        const QString mn = QString::fromLatin1(kManeder[m]);
        kolonner << S("unnest(:%1::int[]) as %1").arg(mn);
    }
    // PostgreSQL cannot outer join the update's target itself, so the table appears again as b,
    // and b is left joined to the figures. With a plain join, groups without sales would keep
    // their old numbers.
    db.exec(S("update salgsbudsjett sb set %1,\n"
                 "       sb_sistoppdatert = statement_timestamp()::timestamp(0)\n"
                 "  from salgsbudsjett b left join (select %2) x on x.vg = b.sb_vg_id\n"
                 " where b.sb_aar = :aar::int and sb.sb_aar = b.sb_aar and sb.sb_vg_id = "
                 "b.sb_vg_id")
                   .arg(sett.join(S(",\n       ")), kolonner.join(S(", "))),
               p);
    // Read and update share the transaction, and only this commit makes the new figures visible to
    // other connections.
    tx.commit();
}
