/*
 * Writes appointments to a dated spreadsheet and mails it to the shop when the settings allow.
 * SendMorgenliste supplies the query and headings, SkrivAvtaleoversikt runs the query and finishes
 * the file, and SendAvtaleoversiktEpost then attaches it by its path. The period starts at the
 * moment of the call, so one day reaches to the same time tomorrow and not to midnight. The path
 * returned says nothing about whether the mail went out.
 */
#include "DagsoppgjorMorgenliste.h"

#include "documents/EpostUtsending.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <vector>

// Values are read by position: sql must select its columns in the order of kolonner and at least
// as many of them.
QString SkrivAvtaleoversikt(platform::Connection &db, const QString &sql,
                            const QStringList &kolonner, int dager, bool tomtArk, int *antall)
{
    const QDateTime naa = platform::ShopClock::now();
    QString mappe = Installasjon().DokPath;
    // An empty folder stays empty, which makes the file name relative; adding a slash would point
    // it at the root.
    if (!mappe.isEmpty() && !mappe.endsWith(QLatin1Char('/')) && !mappe.endsWith(QLatin1Char('\\')))
        mappe += QLatin1Char('/');
    mappe.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The name holds the date but no time, so a second run on the same day uses the same path.
    const QString fil = mappe + QStringLiteral("AvtalerOrdrer") +
                        naa.date().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".xlsx");
    QSqlQuery q = db.exec(sql, {{QStringLiteral("naa"), naa},
                                {QStringLiteral("slutt"), naa.addDays(dager)}});
    // The rows are collected before the sheet is created, so an empty result can still end without
    // a file.
    std::vector<QVector<QVariant>> rader;
    while (q.next()) {
        QVector<QVariant> rad;
        for (int c = 0; c < kolonner.size(); ++c)
            rad << q.value(c);
        rader.push_back(std::move(rad));
    }
    // Set ahead of the early return, so the caller gets 0 as well.
    if (antall)
        *antall = int(rader.size());
    if (rader.empty() && !tomtArk)
        return {};
    if (!mappe.isEmpty())
        QDir().mkpath(mappe);
    platform::XlsxSheet ark(fil);
    ark.header(kolonner);
    // Sheet row 0 is left to the headings, so data row 0 goes to row 1.
    for (size_t r = 0; r < rader.size(); ++r)
        for (int c = 0; c < kolonner.size(); ++c)
            ark.cell(int(r) + 1, c, rader[r][c]);
    ark.close();
    return fil;
}

bool SendAvtaleoversiktEpost(platform::Connection &db, const QString &fil, bool html)
{
    TEpost e;
    e.mottaker = Innstill(&db).IN_EPOST().text().trimmed();
    e.emne = QStringLiteral("Avtale og ordreoversikt for ") +
             platform::ShopClock::today().addDays(1).toString(QStringLiteral("dd.MM.yyyy")) +
             QStringLiteral(" fra ") + Innstill(&db).IN_NAVN().text();
    e.tekst = QStringLiteral("Vedlagt følger Excel regneark med oversikt over morgendagens "
                             "avtaler med ordre og ordrelinje informasjon!");
    e.html = html;
    e.vedlegg << fil;
    return SendEpost(e);
}

QString SendMorgenliste(platform::Connection &db)
{
    // Appointments lead the query through left joins: one without an order still gets a row, and
    // one whose order has three lines gets three. Nulls count as 0 in the amount, so 2 at 450 with
    // no discount set gives 900.00.
    const QString fil = SkrivAvtaleoversikt(
        db,
        QStringLiteral(
            "select k.ku_navn, o.or_ordrenummer, o.or_bilregnr, s.an_navn, ol.ol_va_id, "
            "  ol.ol_bestilt, ol.ol_pris, "
            "  round((coalesce(ol.ol_bestilt, 0) * coalesce(ol.ol_pris, 0) * "
            "    (1 - coalesce(ol.ol_rabattprosent, 0) / 100))::numeric, 2)::double precision, "
            "  m.an_navn, ab.ab_fra, ab.ab_til, ab.ab_tekst "
            "from avtalebok ab "
            "left join ordre o on o.or_id = ab.ab_or_id "
            "left join kunde k on k.ku_id = o.or_ku_id "
            "left join ansatt s on s.an_id = o.or_an_id "
            "left join ansatt m on m.an_id = ab.ab_an_id "
            "left join ordrelinje ol on ol.ol_or_id = o.or_id "
            "where ab.ab_til >= :naa and ab.ab_til < :slutt "
            "order by k.ku_navn, o.or_ordrenummer, ab.ab_fra, ol.ol_linjenr, ol.ol_id"),
        {QStringLiteral("Kunde"), QStringLiteral("Ordrenr"), QStringLiteral("Regnr"),
         QStringLiteral("Selger"), QStringLiteral("Varenr"), QStringLiteral("Antall"),
         QStringLiteral("Enhetspris"), QStringLiteral("Beløp eks. mva"),
         QStringLiteral("Mekaniker"), QStringLiteral("Fra"), QStringLiteral("Til"),
         QStringLiteral("Fritekst")},
        1, true);

    // One blank setting is enough to skip the mail, without a message; the sheet is written
    // regardless.
    const bool utfylt = Maindatamodule &&
                        !Innstill(&db).IN_MAILHOST().text().trimmed().isEmpty() &&
                        !Innstill(&db).IN_MAILUSERACCOUNT().text().trimmed().isEmpty() &&
                        !Innstill().IN_MAILPASSWORD().isEmpty() &&
                        !Innstill(&db).IN_EPOST().text().trimmed().isEmpty();
    if (utfylt)
        SendAvtaleoversiktEpost(db, fil, true);
    return fil;
}
