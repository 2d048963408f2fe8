#pragma once

#include <QString>

class TFaktureringMiljo;
class TFormularListe;
class TOrdreDataModule;
class TOrdreUtskriftMiljo;

// What the status actions and the invoicing of the current order need of the main
// window. The defaults read the main window when there is one; without it they answer
// as a headless Standard workshop with nobody signed in.
class TOrdreAksjonMiljo
{
public:
    virtual ~TOrdreAksjonMiljo() = default;
    // A sale financed through the financing service is being completed.
    virtual bool FinansiertSalg() const;
    // The order window's check box cbInternfaktura.
    virtual bool InternfakturaValgt() const;
    // iMaksDagerKreditt and the refreshed payment terms.
    virtual void VisAlleBetalingsbetingelser();
    // The central-invoicing file, when a day has passed since the last sending.
    virtual void EksporterSentralfaktura();
    virtual void OverforTilEksternKasse();
    // A notice in the confirmation dialog with one OK button; true when closed with OK.
    virtual bool VisMelding(const QString &tekst, bool advarsel);
};

// The actions that move the current order of the module through its life: quote to
// order, effectuation, invoice or cash receipt, and the printing of its documents.
class TOrdreFakturaAksjoner
{
public:
    TOrdreFakturaAksjoner(TOrdreDataModule &om, TOrdreAksjonMiljo *miljo = nullptr,
                          TOrdreUtskriftMiljo *utskrift = nullptr,
                          TFaktureringMiljo *fakturering = nullptr);

    void actiTilbutTilOrdreExecute();
    void actiEffektuerExecute();
    // fraHandling: started by the menu, the tool bar or the key (not by the order
    // window completing a financed sale).
    void actiFakturaExecute(bool fraHandling);
    // Prints one document of the current order through its print job; true when printed.
    // iDocumentType: the type a mail from the preview is sent and logged as (4 the
    // invoice or cash receipt, -1 none).
    bool SkrivOrdreDokument(const QString &JobName, const QString &FileName,
                            int iDocumentType = -1);
    // The main window's document commands: "Tilbud", "Arbeidsseddel", "Ordrebekreftelse"
    // and "Pakkseddel" with the document type the preview mails and logs them by.
    bool SkrivOrdredokumentFraHandling(const QString &jobb);

    // True when the customer of the order is not good enough for a cash order; s then
    // receives the message (and is left alone otherwise).
    static bool ErUgyldigKunde(int OrId, QString &s, bool ulmaroStyrt);

private:
    QString fakturaTekstSporsmal() const;
    bool fortsettUtenRegnr() const;

    TOrdreDataModule &m_om;
    TOrdreAksjonMiljo m_standard;
    TOrdreAksjonMiljo *m_miljo;
    TOrdreUtskriftMiljo *m_utskrift;
    TFaktureringMiljo *m_fakturering;
};

// The special items "-" (free text) and "VM" (workshop material) exist with their stock
// rows after these; a failure is shown and the caller goes on.
void OpprettFritekstVare();
void OpprettVerkstedmateriellVare();

// Opens the road authority's inspection-deadline page of a registration number; an empty
// number opens nothing. The page's host is the setting "Vegvesen" of "Adresser".
void OpneVegvesenData(const QString &RegNr);
