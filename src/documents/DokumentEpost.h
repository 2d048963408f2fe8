#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TfrmVelgEpostAdresse;

// What the routine that shows a document tells of its mail: the name the PDF is mailed
// under, whether the user chose to send it by e-mail, and the document's type.
struct TDokumentEpostValg
{
    QString MailFileName; // job name, "_" and document number; empty: none
    bool bSendByEmail = false;
    int iDocumentType = -1; // as TDokumentEpostGrunnlag's
};

// What a document's mail needs of the program, taken when its preview opens: the print
// routine is done when it returns, and the order window may have moved to another order
// before the user presses "e-post".
struct TDokumentEpostGrunnlag
{
    QString MailFileName; // job name, "_" and document number; empty: none
    bool bSendByEmail = false;
    int iDocumentType = -1; // 1 quote, 2 order confirmation, 3 packing slip, 4 invoice,
                            // 10 purchase order, 20 tyre hotel, 30 dunning letter
    bool IsBestilling = false;
    // The program's IsBestilling, taken by FraProgrammet: the document shown is a
    // purchase order's (cleared at the start).
    static bool sIsBestilling;
    int OrId = 0; // the order the document belongs to; 0: none
    int BeId = 0; // the purchase order; 0: none
    int BileierId = 0;
    QString Ordrenummer, Fakturanummer, Regnr;
    QString Mottaker; // the proposed recipient

    // The routine's values and the current order now.
    static TDokumentEpostGrunnlag FraProgrammet(const TDokumentEpostValg &valg = {});
};

// Sending one rendered document as PDF: the address dialog, SMTP or the desktop's mail
// program, the SMS notice, the order's (or purchase order's) log line and the document
// archive. Reusable by anything that has a PDF to mail.
class TDokumentEpost
{
public:
    TDokumentEpostGrunnlag Grunnlag;
    QString PdfFil;
    int Sider = 1;
    QString Rapporttittel;

    // The PDF's name in the documents folder for a mail name (quotes get the time).
    static QString PdfFilnavn(const QString &mailFileName);
    // The subject proposed: "Faktura 10234, regnr: AB12345" + " fra " + IN_NAVN.
    QString Heading() const;

    // Fills and runs the address dialog, then sends and logs. True when sent; false
    // when cancelled or failed (the failure shown).
    bool Send(QWidget *parent);
    // The steps after the dialog's OK, on its choices.
    bool SendMed(const TfrmVelgEpostAdresse &dlg);

    // The SMS notices after a sent invoice or quote (the document's order, number,
    // recipient). Unset: the user is told that no SMS went.
    static std::function<bool(int orId, const QString &nummer, const QString &mottaker)>
        SendEnFakturaMeldingSMS, SendEnTilbudMeldingSMS;
};
