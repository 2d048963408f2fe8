#pragma once

#include "documents/DokumentEpost.h"

#include <QString>
#include <QtGlobal>
#include <QVector>

#include <functional>
#include <memory>

class QWidget;
namespace platform {
class MemoryTable;
}
namespace platform::report {
class PageModel;
class Report;
} // namespace platform::report
class TFakturering;
class TFaktureringMiljo;
class TFormularListe;
class TOrdreDataModule;

// What printing an order form needs of the main window. The default reads the main
// window when there is one; without it nothing is suspended and nothing is shown.
class TOrdreUtskriftMiljo
{
public:
    TOrdreUtskriftMiljo();
    virtual ~TOrdreUtskriftMiljo();
    virtual TFormularListe *FormularListe() const;
    // The trays of the print dialog's list as the printer's bin codes, by position.
    virtual QVector<int> BinNumbers() const;
    // The payment dialog of the main window on the current order; its result.
    virtual int VisOrdrebetaling(TOrdreDataModule &om);
    // From the dialog's confirmation to the end of printing: the main window is
    // disabled and its timers stopped (and, unless previewing, its actions suspended);
    // Gjenopprett undoes all of it.
    virtual void Suspender(bool handlinger);
    virtual void Gjenopprett();
    // Whether this machine has a printer to print on (the system's printers).
    virtual bool HarSkriver() const;
    // One copy of the rendered form on the printer and tray given.
    virtual void Skriv(const platform::report::PageModel &sider, const QString &skriver, int skuff);
    // The preview window of the rendered form, which mails it as `epost` says.
    virtual void Forhandsvis(const platform::report::PageModel &sider, const QString &jobb,
                             const TDokumentEpostValg &epost);
    // The same preview, returning only when the user has closed it: for a caller that
    // asks about the printout afterwards.
    virtual void ForhandsvisOgVent(const platform::report::PageModel &sider,
                                   const QString &jobb, const TDokumentEpostValg &epost);

    // The delivery steps around one printed document, in the order they run. Each
    // belongs to its own part of the program (cash drawer, mail, electronic copies,
    // outside cash systems, e-invoices, credit notes); until that part is there the
    // step does nothing. fakturertNaa: this print call made the invoice or receipt.
    // A cash receipt: the drawer opens (a reprint too).
    virtual void Kasseskuff(bool fakturertNaa);
    // The name the preview mails the PDF under, from the job and the current order of
    // OrdreDataModule; empty without one.
    virtual QString MailFilnavn(const QString &jobb);
    // With IN_ELEKTRONISK_KOPI: the PDF copy of an invoice, cash receipt or quote, the
    // form file `formular` rendered for the current order; an existing copy is kept.
    virtual void ElektroniskKopi(const QString &jobb, const QString &formular);
    // A new cash receipt handed to the outside cash program's folder.
    virtual void Kvitteringsfil(const QString &jobb, bool fakturertNaa);
    // The e-invoice and e-mail offers; the number of invoices delivered that way. None
    // when the user chose to send the document by e-mail from the preview.
    virtual int Leveringstilbud(const QString &jobb, bool fakturertNaa, bool bSendByEmail);
    // A printed credit note settled against the invoice it credits.
    virtual void MotregnKreditnota();

    // The progress window of a collective build or bulk run: the text and step n of
    // `av`; FremdriftFerdig closes it.
    virtual void Fremdrift(const QString &tekst, int n, int av);
    virtual void FremdriftFerdig();

    // The electronic copy's name of the current order's invoice or cash receipt:
    // the job, "_", the invoice number and ".pdf" in the documents folder.
    static QString Fakturakopi(const QString &jobb);

private:
    bool m_suspendert = false;
    std::unique_ptr<QWidget> m_fremdrift;
};

// Prints one document of a print job for the current order of the module: refuses what
// may not print, shows the job's print dialog, invoices an invoice or cash receipt
// first (taking the payment of a cash sale) and prints one copy per print call.
class TOrdreUtskrift
{
public:
    TOrdreUtskrift(TOrdreDataModule &om, TOrdreUtskriftMiljo *miljo = nullptr,
                   TFaktureringMiljo *faktureringMiljo = nullptr);
    ~TOrdreUtskrift();

    // True when the dialog was confirmed and, for a cash receipt, the payment was not
    // cancelled nor the invoicing check refused. Raises platform::Error for the two
    // refusals and for a fault while printing (an invoice made before stays invoiced).
    // iDocumentType: the type a mail from the preview is sent and logged as.
    bool PrintFormularet(int nPrinterNo, int nCopies, bool bPreview, bool ShowDialog,
                         const QString &JobName, QString FileName, int iDocumentType = -1);

    // Prints a form file of a print job for the records the caller binds (the dunning
    // letters), not the current order: the job's print dialog with its form, printer,
    // trays and copies, then the preview (returning when it is closed) or the printer.
    // False when the dialog was cancelled; raises platform::Error for a fault.
    bool PrintFormularet(int nPrinterNo, int nCopies, bool bPreview, bool ShowDialog,
                         const QString &JobName, QString FileName,
                         const std::function<std::shared_ptr<void>(platform::report::Report &)>
                             &binding,
                         int iDocumentType = -1);

    // The offer flags of the dialog for the current order and a job.
    struct Tilbud
    {
        bool range = false, bulk = false, samleEn = false;
    };
    Tilbud Tilbudt(const QString &JobName) const;

    // Set by the last print call: the copy mark was printed.
    bool bAssignCopyText = false;

    // Renders the form file for the current order to `PDFFileName`, unless the name is
    // empty or a file of that name exists.
    void EksportKopiTilPDF(const QString &ReportFilename, const QString &PDFFileName);

    // Binds what every order form prints from, for printing and for the designer's
    // preview alike: BELOP and BETALING (below), ORDRE, ORDRELINJE, KUNDE and INNSTILL of
    // the current order, the connection and OR_ID for the form's own SQL, and the display
    // formats. Returns the tables made for it, which must live while the report renders.
    std::shared_ptr<void> BindDatasett(platform::report::Report &r);
    // The same binding on the order module `OrdreDataModule`, for the designer.
    static std::function<std::shared_ptr<void>(platform::report::Report &)> Formulardatasett();

    // The named figures the forms print of the current order (dataset "BELOP"), the
    // totals computed first.
    std::unique_ptr<platform::MemoryTable> Belop();
    // The order's payments as stored (dataset "BETALING"): BE_ID, BF_ID, BF_NAVN (the
    // payment form's name) and BE_BELOP, one record per payment in the order taken.
    std::unique_ptr<platform::MemoryTable> Betalinger();
    // The order's lines as the forms walk them (dataset "ORDRELINJE"): every column of
    // the order lines and OL_BELOP, the line's amount as printed, the lines adding up
    // to `sumLinjerOre` (the figure "SUM_LINJER" of BELOP, in øre).
    std::unique_ptr<platform::MemoryTable> Linjer(qint64 sumLinjerOre);

    // A run from the print dialog of an invoice or cash receipt.
    struct Masse
    {
        enum Modus { AlleEffektuerte, SamleKunde, SamleAlle } modus = AlleEffektuerte;
        QString JobName;
        int gjenstaar = 0;     // copies still to print after the first
        int skuff1 = 0, skuff2 = 0;
        QString skriver;
        bool sorter = false;   // "Sorter utskrift etter ordrenummer"
        bool epost = false;    // the dialog's e-mail button was used
        // Not empty: the machine has no printer, and every invoice the run would print
        // goes into a PDF file of its own in this folder (named as its electronic copy).
        QString pdfMappe;
    };
    // The collective build when asked for, then every effectuated credit order of the
    // selection invoiced, delivered and printed without questions; what failed is listed.
    void Massefakturering(const Masse &m);
    // The statement that selects the orders of the bulk run.
    static QString MasseSporring(Masse::Modus modus, bool dekk, bool sorter);

private:
    void tomKladdetabell();
    // The customer's own invoice form when it names a file of the forms folder.
    QString kundensFormular(const QString &fil) const;
    platform::report::PageModel gjengi(const QString &fil, bool kopi);
    // vis: into the preview, which mails it as `epost` says.
    void skrivUt(const QString &fil, const QString &skriver, int skuff, bool kopi, bool vis,
                 const TDokumentEpostValg &epost = {});

    TOrdreDataModule &m_om;
    TOrdreUtskriftMiljo m_standard;
    TOrdreUtskriftMiljo *m_miljo;
    TFaktureringMiljo *m_faktureringMiljo;
};
