#pragma once

#include <QString>
#include <QStringList>

namespace platform::net {
struct MailServer;
} // namespace platform::net

// Mail from the program through the shop's SMTP server (the settings' "Diverse" tab).
// One routine for every caller: order documents, credit-check notices, appointment
// confirmations and any document a preview sends.

// Which port the settings give. Orders and appointments take IN_SMTP_PORT only together
// with an account longer than two characters; a preview always takes it.
enum class TSmtpPort { MedKonto, Alltid };

// The shop's server from its settings: In_MailHost; with an account longer than two
// characters, that account and its password. IN_SMTP_TLS alone decides STARTTLS (and the
// login inside it), so a short account never turns encryption off. The certificate
// authorities trusted beyond the system's come from the registry value Mail\CaFile.
platform::net::MailServer EpostServer(TSmtpPort port);

struct TEpost
{
    QString avsender;   // empty: In_Epost
    QString mottaker;   // one or more addresses, ";" or "," between them
    QString emne;
    QString tekst;
    bool html = false;
    QStringList vedlegg; // full paths
    QString lesebekreftelseTil; // empty: no read receipt
};

// Sends `epost`. A failed connection, certificate or login shows "Feil ved tilkobling til
// e-post server…" with the reason; a refused address or any other failure shows its own
// text. Nothing is sent then and the result is false.
bool SendEpost(const TEpost &epost, TSmtpPort port = TSmtpPort::MedKonto);

// The text shown when the server cannot be reached or refuses the connection.
QString EpostTilkoblingsfeil();

// The log of a sent document. Appends `linje` to the free-text column of one row (two
// carriage returns ahead of it when the column already holds text; the line enters the
// statement as a parameter and the text is kept whole). Table, column and key are the
// program's own names; `bredde` > 0: the column's width, which the result is cut to.
// False when no row has that key.
bool LoggEpostFritekst(const char *tabell, const char *kolonne, const char *nokkel, int id,
                       const QString &linje, int bredde = 0);

// A sent document in the document archive (DOKUMENT, category 5) of the customer; the
// description is cut to the column's 50 characters.
void RegistrerSendtDokument(int kuId, const QString &beskrivelse, const QString &fil);
