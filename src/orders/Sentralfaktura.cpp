/*
 * Turns the rows of qrySentralfakturaer into a text file and uploads it, once a day has passed
 * since the last stored sending. The keys of the invoices in the file are collected from the same
 * rows and inserted into sentralfaktura_sendt on a borrowed connection, in a transaction that
 * stays open during the upload. Only an upload that returns normally commits those keys, and the
 * stored time moves last. Every earlier way out therefore leaves the next invoicing free to try
 * again.
 */
#include "orders/Sentralfaktura.h"

#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "shared/Adresser.h"
#include "orders/EksportFil.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/prompt.h"
#include "platform/connection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace Sentralfaktura {

std::function<std::unique_ptr<platform::net::FileClient>()> clientFactory;
std::function<void()> etterUtvalg;

namespace {

const char *kFeilFil = "Det oppstod en feil oppretting av sentralfaktura fil!";
const char *kFeilSending = "Det oppstod en feil ved sending av sentralfaktura fil!";

// Text columns pass through here because a semicolon inside a name or an address would otherwise
// split one field into two.
QString tekst(const platform::Field &f)
{
    return EksportFil::Felt(f.asString(), QLatin1Char(';'), QLatin1Char(','));
}

// A null date gives an empty field, which keeps the columns after it in place; 5 March 2024
// becomes 20240305.
QString dato(const platform::Field &f)
{
    return f.isNull() ? QString() : f.asDateTime().toString(QStringLiteral("yyyyMMdd"));
}

// Null stays empty instead of turning into 0, so the receiver can tell a missing number from a
// zero.
QString heltall(const platform::Field &f)
{
    return f.isNull() ? QString() : QString::number(f.asLargeInt());
}

// The installation's own central server, compared by host name only.
bool erStandardServer(const QString &host)
{
    // Without a configured standard server no host counts as the standard one, and the upload then
    // gets no extra folder.
    const QString standard = Adresse(AdresseNokkel).trimmed();
    if (standard.isEmpty())
        return false;
    // The setting goes through the same uploadServer call as the real destination, so both host
    // names are derived in the same way before they are compared. Port and credentials are left
    // blank because only the host is used.
    const QString h =
        platform::net::uploadServer(standard, platform::net::FileServer::Protocol::Ftp, 0,
                                    QString(), QString())
            .host;
    return !h.isEmpty() && h.compare(host, Qt::CaseInsensitive) == 0;
}

} // namespace

// Expects the lines of one invoice to lie next to each other, since a new K and H pair is written
// whenever Fakturanr differs from the row before. Rows for invoices 101, 101, 102 without rounding
// give K, H, F, F, K, H, F. An empty dataset gives an empty list.
QStringList Linjer(platform::Dataset &q, QChar sep)
{
    auto f = [&q](const char *name) -> platform::Field & {
        return q.fieldByName(QString::fromLatin1(name));
    };
    auto belop = [&](const char *name) { return EksportFil::Belop(f(name).asFloat(), sep); };
    // Formatted once by the same function as the amounts, so that the comparison with zero below
    // is between texts of the same form.
    const QString en = EksportFil::Belop(1, sep);
    const QString null = EksportFil::Belop(0, sep);

    QStringList linjer;
    QVariant forrige;
    int teller = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QVariant nr = f("Fakturanr").value();
        // The empty-list test forces the heads on the first row, whatever its number compares to
        // while forrige is still unset.
        if (linjer.isEmpty() || nr != forrige) {
            forrige = nr;
            linjer << QStringList{QStringLiteral("K"),       heltall(f("Kundenr")),
                                  tekst(f("Kundenavn")),     tekst(f("KundeAdr1")),
                                  tekst(f("KundeAdr2")),     tekst(f("KundePostnr")),
                                  tekst(f("KundePostSted")), tekst(f("KundeTelefon")),
                                  tekst(f("KundeOrdNr"))}
                          .join(QLatin1Char(';'));
            // The fields are told apart by position alone, so the empty strings must stay:
            // dropping one would shift every field after it.
            linjer << QStringList{QStringLiteral("H"),
                                  QStringLiteral("F"),
                                  heltall(f("Fakturanr")),
                                  heltall(f("Kundenr")),
                                  dato(f("Fakturadao")),
                                  dato(f("Forfallsdato")),
                                  tekst(f("KID")),
                                  belop("SumInklMva"),
                                  belop("SumMva"),
                                  heltall(f("or_mvaberegnes")),
                                  belop("MvaSats"),
                                  QStringLiteral("NOK"),
                                  QStringLiteral("1"),
                                  tekst(f("HKundeNavn")),
                                  tekst(f("HKundeAdr1")),
                                  tekst(f("HKundeAdr2")),
                                  QString(),
                                  tekst(f("HKundePostnr")),
                                  tekst(f("HKundePostSted")),
                                  QStringLiteral("NORGE"),
                                  tekst(f("Regnr")),
                                  heltall(f("KmStand")),
                                  tekst(f("DeresRef")),
                                  QString(),
                                  tekst(f("HKundeOrgNr"))}
                          .join(QLatin1Char(';'));
            // Line numbers start again for each invoice. A rounding line takes number 1 and the
            // goods then begin at 2; without it the goods begin at 1.
            teller = 1;
            // Compared as the amount is written: a rounding that shows as 0,00 is none.
            if (belop("SumOreAvr") != null) {
                // Has the same eight columns as a goods line, with the rounding itself in the last
                // one.
                linjer << QStringList{QStringLiteral("F"),
                                      QStringLiteral("1"),
                                      QStringLiteral("OREAVR"),
                                      QStringLiteral("Øreavrunding"),
                                      en,
                                      en,
                                      null,
                                      belop("SumOreAvr")}
                              .join(QLatin1Char(';'));
                teller = 2;
            }
        }
        linjer << QStringList{QStringLiteral("F"), QString::number(teller++),
                              tekst(f("Varenr")),  tekst(f("Varebeskrivelse")),
                              belop("Levert"),     belop("Pris"),
                              belop("Rabatt"),     belop("Belop")}
                      .join(QLatin1Char(';'));
    }
    return linjer;
}

} // namespace Sentralfaktura

namespace {

void eksporter()
{
    using namespace Sentralfaktura;
    // Without the data module or its query there is nothing to export, and the invoicing goes on
    // silently.
    if (!Maindatamodule || !Maindatamodule->qrySentralfakturaer)
        return;
    TMaindatamodule &dm = *Maindatamodule;
    const QDateTime sist = InnstillLagret().IN_SIST_OPPDATERT().value().toDateTime();
    // The sending's time, which names the file and starts the day to the next one.
    const QDateTime slutt = EksportFil::Periodeslutt();
    // With no stored time the first sending goes at once. After a sending on Monday at 10:00, an
    // invoicing on Tuesday at 09:59 stops here and one at 10:00 goes on.
    if (sist.isValid() && slutt < sist.addDays(1))
        return;

    platform::Query &q = *dm.qrySentralfakturaer;
    q.close();
    q.setParam(QStringLiteral("ku_id"), Innstill().IN_SENTRALFAKTURA_KU_ID().intOr(0));
    q.open();
    if (q.isEmpty()) {
        q.close();
        return;
    }
    // The query gives a row per invoice line, so keys repeat. Comparing with the last key is
    // enough while the lines of an invoice are adjacent. A key coming back later would be listed
    // twice, its second insert would add no row, and the count check further down would stop the
    // sending.
    QList<int> fakturaer;
    for (q.first(); !q.eof(); q.next()) {
        const int id = q.fieldByName(QStringLiteral("or_id")).asInteger();
        if (fakturaer.isEmpty() || fakturaer.last() != id)
            fakturaer << id;
    }

    const QString dokPath = Installasjon().DokPath;
    const QString fil = QDir(dokPath).filePath(slutt.toString(QStringLiteral("yyyyMMddHHmmss")) +
                                               QStringLiteral(".txt"));
    try {
        // The loop above left the query at its end; Linjer moves back to the first row itself, so
        // the same rows are read again without asking the server.
        EksportFil::Skriv(fil, Linjer(q, EksportFil::Desimaltegn()));
    } catch (const std::exception &) {
        q.close();
        platform::showError(QString::fromUtf8(kFeilFil));
        return;
    }
    q.close();

    // Every invoice goes once: those in the file are marked sent in the transaction that
    // sends it, so a failed sending leaves them for the next one and an invoice committed
    // later, whatever its date, is still unmarked then. The transaction has a session of
    // its own: what the program does on the main one while the file is sent is no part
    // of it.
    platform::Connection &hoved = *dm.dbMain;
    // Hands the borrowed connection back on every way out. It is declared before the transaction,
    // and since locals are destroyed in reverse order, the transaction has ended before the
    // connection returns to the pool.
    struct Egen
    {
        platform::Connection &hoved;
        std::unique_ptr<platform::Connection> c;
        ~Egen() { platform::Connection::giveBackReader(hoved.readerPool(), std::move(c)); }
    } egen{hoved, hoved.takeReader()};
    egen.c->openLike(hoved);
    platform::Connection &c = *egen.c;
    platform::Transaction tx(c);
    // Another workstation sending at the same moment waits here for the first one; the
    // invoices it has carried are not sent twice.
    int merket = 0;
    for (int id : fakturaer) {
        QSqlQuery m = c.exec(QStringLiteral("insert into sentralfaktura_sendt (sfs_or_id, sfs_sendt) "
                                            "values (:id, :t) on conflict (sfs_or_id) do nothing"),
                             {{QStringLiteral("id"), id}, {QStringLiteral("t"), slutt}});
        // Adds 1 for a key marked now and 0 for one that was marked already.
        merket += m.numRowsAffected();
    }
    // The file holds all the selected invoices, so it can only go whole. With three invoices of
    // which one is already marked, merket is 2: the two new marks are rolled back and the file is
    // removed. The stored time is untouched, so the next invoicing selects afresh.
    if (merket != fakturaer.size()) {
        tx.rollback();
        QFile::remove(fil);
        return;
    }

    // The hook runs inside the try block, so an exception from it undoes the marks just as a
    // failed upload does.
    try {
        if (etterUtvalg)
            etterUtvalg();
        platform::net::FileServer server = platform::net::uploadServer(
            Innstill().IN_SENTRALFAKTURA_FTP_ADR().text(), platform::net::FileServer::Protocol::Ftp,
            0, Innstill().IN_SENTRALFAKTURA_FTP_BRUKER().text(),
            Innstill().IN_SENTRALFAKTURA_FTP_PASSORD());
        // In passive mode the client opens the data connection too, which works from behind a
        // firewall that refuses incoming connections.
        server.passive = true;
        platform::net::UploadOptions options;
        if (erStandardServer(server.host))
            options.folders << QStringLiteral("ftproot");
        std::unique_ptr<platform::net::FileClient> client =
            clientFactory ? clientFactory() : std::make_unique<platform::net::FileClient>();
        client->upload(server, fil, options);
    } catch (const std::exception &) {
        // Only the marks are undone; the written file stays in DokPath. The next attempt makes a
        // new one, named by its own time.
        tx.rollback();
        platform::showError(QString::fromUtf8(kFeilSending));
        return;
    }
    // The marks become permanent only after the upload has returned, and the time that blocks
    // further sendings for a day is stored after them.
    tx.commit();
    EksportFil::LagreTidspunkt("in_sist_oppdatert", slutt);
}

} // namespace

// Part of the invoicing: whatever fails here is said, and the invoice goes on.
void EksporterSentralfaktura()
{
    // SilentAbort has its own handler first, so the general one below cannot swallow it. For other
    // exceptions the query is closed, as the failure may have come while it was open.
    try {
        eksporter();
    } catch (const platform::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        if (Maindatamodule && Maindatamodule->qrySentralfakturaer)
            Maindatamodule->qrySentralfakturaer->close();
        platform::showError(QString::fromUtf8(Sentralfaktura::kFeilFil));
    }
}
