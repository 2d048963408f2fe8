/*
 * Builds the mail server's description from the settings, sends one mail through it, and records
 * sent documents in the database. SendEpost asks EpostServer for the server at each call and turns
 * transfer and platform errors into a message and false. The two recording routines are
 * independent of it: the caller runs them after a successful send, and they let database errors
 * through to that caller.
 */
#include "EpostUtsending.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/net/mailsender.h"
#include "platform/net/transfer.h"
#include "platform/prompt.h"
#include "platform/registry.h"

#include <QSqlQuery>

using platform::net::MailServer;
using platform::net::TransferError;

QString EpostTilkoblingsfeil()
{
    return QStringLiteral("Feil ved tilkobling til e-post server. Sjekk dine e-post "
                          "innstillinger under diverse-fanen i innstillinger!");
}

MailServer EpostServer(TSmtpPort port)
{
    // After trimming, an account "ab" counts as none and "abc" as one. With MedKonto and no
    // account, the port keeps MailServer's own default even if IN_SMTP_PORT is filled in.
    MailServer s;
    s.host = Innstill().IN_MAILHOST().text().trimmed();
    const QString konto = Innstill().IN_MAILUSERACCOUNT().text().trimmed();
    const bool tls = Innstill().IN_SMTP_TLS().boolOr(false);
    const bool medKonto = konto.size() > 2;
    if (medKonto || port == TSmtpPort::Alltid)
        s.port = Innstill().IN_SMTP_PORT().intOr(0);
    s.security = tls ? MailServer::Security::StartTls : MailServer::Security::None;
    // The login runs only inside TLS, as the settings intend: without IN_SMTP_TLS no
    // account is handed over (the password never crosses the wire in clear).
    if (medKonto && tls) {
        s.user = konto;
        s.password = Innstill().IN_MAILPASSWORD();
    }
    s.caFile = platform::Registry().stringOr(QStringLiteral("Mail"), QStringLiteral("CaFile"),
                                             QString());
    return s;
}

bool SendEpost(const TEpost &epost, TSmtpPort port)
{
    platform::net::MailMessage m;
    m.from.address = epost.avsender.trimmed().isEmpty() ? Innstill().IN_EPOST().text().trimmed()
                                                        : epost.avsender.trimmed();
    m.to = epost.mottaker;
    m.subject = epost.emne;
    m.body = epost.tekst;
    m.html = epost.html;
    for (const QString &f : epost.vedlegg)
        m.attachments.append({f, QString()});
    m.readReceiptTo = epost.lesebekreftelseTil;
    try {
        const MailServer server = EpostServer(port);
        // A missing host is thrown as a Connect failure so that it reaches the handler below,
        // where the user is pointed to the settings and also sees this reason.
        if (server.host.isEmpty())
            throw TransferError(TransferError::Kind::Connect,
                                QStringLiteral("Ingen utgående e-post server er oppgitt."));
        platform::net::MailSender().send(server, m);
        return true;
    } catch (const TransferError &e) {
        // Failures that the mail settings can cause get the pointer to them ahead of the reason;
        // the rest show their own text alone. Exceptions that are neither TransferError nor
        // platform::Error pass on to the caller.
        switch (e.kind()) {
        case TransferError::Kind::Connect:
        case TransferError::Kind::Timeout:
        case TransferError::Kind::Certificate:
        case TransferError::Kind::TlsUnavailable:
        case TransferError::Kind::Login:
            platform::showError(EpostTilkoblingsfeil() + QLatin1Char('\r') + e.message());
            break;
        default:
            platform::showError(e.message());
        }
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
    return false;
}

// Appends inside one update statement, so the line joins the text stored now and not a copy loaded
// earlier. Coalesce makes a null column count as empty; without it, null joined with the line
// would stay null. Identifiers can't be bound as parameters, so the three names enter the SQL as
// text and must be constants of the program. With `bredde` 255 the expression becomes left(case …
// end, 255), which keeps the first 255 characters; with 0 both placeholders are empty and nothing
// is cut.
bool LoggEpostFritekst(const char *tabell, const char *kolonne, const char *nokkel, int id,
                       const QString &linje, int bredde)
{
    const QString t = QString::fromLatin1(tabell), k = QString::fromLatin1(kolonne),
                  n = QString::fromLatin1(nokkel);
    // Code 13 twice, not CR LF: the free-text fields keep their line breaks that way.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        QStringLiteral("update %1 set %2 = %4(case when coalesce(%2, '') = '' then :linje "
                       "else %2 || chr(13) || chr(13) || :linje end%5) where %3 = :id")
            .arg(t, k, n, bredde > 0 ? QStringLiteral("left") : QString(),
                 bredde > 0 ? QStringLiteral(", %1").arg(bredde) : QString()),
        {{QStringLiteral("linje"), linje}, {QStringLiteral("id"), id}});
    return q.numRowsAffected() > 0;
}

// The row holds the path in `fil`, not the file's content, so the entry depends on the file
// staying where it is.
void RegistrerSendtDokument(int kuId, const QString &beskrivelse, const QString &fil)
{
    const int id = Maindatamodule->GetID(QStringLiteral("DO_ID"), QStringLiteral("Dokument"));
    Maindatamodule->dbMain->exec(
        QStringLiteral("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, "
                       "do_dato, do_filnavn) values (:id, :ku, 5, :besk, :dato, :fil)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("ku"), kuId},
         {QStringLiteral("besk"), beskrivelse.left(50)},
         {QStringLiteral("dato"), platform::ShopClock::now()},
         {QStringLiteral("fil"), fil}});
    // The insert goes past tblDokument, so an open table is refreshed to show the new row.
    if (Maindatamodule->tblDokument && Maindatamodule->tblDokument->isActive())
        Maindatamodule->tblDokument->refresh();
}
