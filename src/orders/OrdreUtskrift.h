#pragma once

#include <QString>
#include <QVector>

#include <memory>

namespace platform {
class MemoryTable;
}
namespace platform::report {
class PageModel;
}
class TFakturering;
class TFaktureringMiljo;
class TFormularListe;
class TOrdreDataModule;

// What printing an order form needs of the main window. The default reads the main
// window when there is one; without it nothing is suspended and nothing is shown.
class TOrdreUtskriftMiljo
{
public:
    virtual ~TOrdreUtskriftMiljo() = default;
    virtual bool UlmaroStyrt() const;
    virtual bool EInvoiceSettingsOk() const;
    virtual bool FinansiertSalg() const; // a financed sale is being completed
    virtual QString FormularPath() const;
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
    // One copy of the rendered form on the printer and tray given.
    virtual void Skriv(const platform::report::PageModel &sider, const QString &skriver, int skuff);
    // The preview window of the rendered form.
    virtual void Forhandsvis(const platform::report::PageModel &sider, const QString &jobb);

    // The delivery steps around one printed document, in the order they run. Each
    // belongs to its own part of the program (cash drawer, mail, electronic copies,
    // outside cash systems, e-invoices, credit notes); until that part is there the
    // step does nothing. fakturertNaa: this print call made the invoice or receipt.
    virtual void Kasseskuff(bool fakturertNaa) { (void)fakturertNaa; }
    // The name the preview mails the PDF under (AppContext's MailFileName), from the
    // job and the current order of OrdreDataModule.
    virtual void SettMailFilnavn(const QString &jobb);
    virtual void ElektroniskKopi(const QString &jobb) { (void)jobb; }
    virtual void Kvitteringsfil(bool fakturertNaa) { (void)fakturertNaa; }
    // The e-invoice and e-mail offers; the number of invoices delivered that way.
    virtual int Leveringstilbud(const QString &jobb, bool fakturertNaa)
    {
        (void)jobb;
        (void)fakturertNaa;
        return 0;
    }
    virtual void MotregnKreditnota() {}

private:
    bool m_suspendert = false;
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
    bool PrintFormularet(int nPrinterNo, int nCopies, bool bPreview, bool ShowDialog,
                         const QString &JobName, QString FileName);

    // The offer flags of the dialog for the current order and a job.
    struct Tilbud
    {
        bool range = false, bulk = false, samleEn = false;
    };
    Tilbud Tilbudt(const QString &JobName) const;

    // Set by the last print call: the copy mark was printed.
    bool bAssignCopyText = false;

    // The named figures the forms print of the current order (dataset "BELOP"), the
    // totals computed first.
    std::unique_ptr<platform::MemoryTable> Belop();

private:
    void tomKladdetabell();
    // The customer's own invoice form when it names a file of the forms folder.
    QString kundensFormular(const QString &fil) const;
    void skrivUt(const QString &fil, const QString &skriver, int skuff, bool kopi, bool vis);

    TOrdreDataModule &m_om;
    TOrdreUtskriftMiljo m_standard;
    TOrdreUtskriftMiljo *m_miljo;
    TFaktureringMiljo *m_faktureringMiljo;
};
