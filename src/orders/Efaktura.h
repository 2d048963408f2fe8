#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class Dataset;
}
namespace platform::net {
class FileClient;
}

// The invoice of the current order of OrdreDataModule handed on as files: the e-invoice
// file uploaded to the conversion service, and the cash receipt file for an outside cash
// program. Both read the invoice data set qryEfaktura of Maindatamodule.
namespace Efaktura {

// The text of qryEfaktura (parameter or_id): one row per order line of an invoiced order
// whose two customers have a known postcode, the head repeated on each, then the
// workshop-material row "VM".
QString Sporring();

// The columns of the data set in their file order (the cash receipt file's header).
const QStringList &Kolonner();

// The e-invoice file of the open data set, all of it: Windows-1252, CR LF, "EOF" last.
// `fritekst`: the order's invoice free text; `pdfFil`: the copy to attach (none when
// empty or missing); `kid`: the payment reference of (customer, invoice number).
QByteArray Fil(platform::Dataset &rader, const QString &fritekst, const QString &pdfFil,
               const std::function<QString(const QString &, const QString &)> &kid);

// The cash receipt file of the open data set. `desimaltegn`: the workstation's.
QByteArray Kvitteringsfil(platform::Dataset &rader, QChar desimaltegn,
                          const std::function<QString(const QString &, const QString &)> &kid);

// The file's bytes in Base64, broken into lines of 76 characters by CR LF.
QByteArray FilTilBase64(const QString &fil);

// The reference text the e-invoice carries for the vehicle owner's choice `id`.
QString Referansetekst(int id, const QString &regnr, int km, const QString &kunderef);

// How the upload reaches its server. The tests point it at servers of their own.
struct Opplasting
{
    std::function<std::unique_ptr<platform::net::FileClient>()> klient;
    int ftpPort = 0; // 0: FTP's own
    int sftpPort = 22;
    QString knownHosts; // empty: the installation's
};
Opplasting &opplasting();

// Writes "eInvoice_<invoice number>.txt" in the documents folder for the current order,
// uploads it by FTP or SFTP and notes it on the order. False with `feil` set (or empty
// when there is no order); nothing is noted then.
bool LagEfakturaFil(QString &feil, const QString &pdfFil);

// Writes "Kassekvittering_<invoice number>.txt" into the cash-drawer folder. False when
// the order gives no rows; a failure to write is shown and still counts as begun.
bool SkrivKassekvitteringFil();

} // namespace Efaktura
