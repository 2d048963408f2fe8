#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The three messages that leave the main window by SMTP: an invoice or cash note as PDF
// to the customer's invoice address, a notice to the shop's credit-check address and an
// appointment confirmation with a calendar file. TfrmMain keeps these names; the
// routines work on the current order of OrdreDataModule and need no window.
namespace OrdreEpost {

// The invoice PDF `Filnavn` to KU_FAKTURA_EPOST of the current order; then the note on
// the order's free text and the document row. False, silently, when the file is missing.
bool SendFakturaEpost(const QString &Filnavn);
// `sMessage` to IN_BIZNODE_DM_MANUALCHECK_MAIL; false, silently, when it is empty.
bool SendKredittsjekkEpost(const QString &sMessage);
// The calendar file `Filnavn` to `epostadr`; false, silently, when the file is missing.
bool SendAvtaleEpost(const QString &Filnavn, const QString &epostadr, const QString &BodyTekst);
// Builds the confirmation of appointment `AbId` from IN_AUTO_MAIL_TEKST, writes its
// calendar file and sends both. `bodytekst`: the vehicle's registration number (may be
// empty).
bool SendEnAvtaleEpost(int AbId, const QString &epostadr, const QString &bodytekst,
                       const QDateTime &fraTid, const QDateTime &tilTid);

// The confirmation text: the placeholders "<FOR_REGNR>" and "<TIDSPUNKT>" (any case).
QString AvtaleTekst(const QString &mal, const QString &regnr, const QDateTime &fra,
                    bool medTid);

// An appointment as its calendar file carries it. Times are the shop's wall clock.
struct TAvtaleKalender
{
    QString navn;  // IN_NAVN
    QString orgnr; // IN_ORGNR
    QString id;
    QString tekst; // the summary
    QDateTime fra, til;
    bool medTid = false; // IN_AUTO_SMS_VISTID = 1
    QDateTime stempel;   // DTSTAMP, any zone (written in UTC)
};
// The file: UTF-8 with a byte-order mark, CR LF, RFC 5545 (texts escaped, lines folded
// at 75 octets, the time zone defined).
QByteArray Kalenderfil(const TAvtaleKalender &k);
// "Avtale_" + id + ".ics" in the documents folder.
QString KalenderfilNavn(const QString &id);

// The mail name of a printed document: the job, "_" and the invoice number (invoice,
// cash receipt), the order number (order confirmation, packing slip) or OR_ID (quote);
// any other job alone.
QString MailFilnavn(const QString &jobb, int orId, const QString &ordrenummer,
                    const QString &fakturanr);

} // namespace OrdreEpost
