#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform {
class Connection;
}

class TOrdreDataModule;
class TfrmHistorikk;

// What the header commands ask of the rest of the program: the vehicle registers, the
// vehicle dialogs, the appointment book, the history window and the time clock. The
// defaults do nothing (a lookup that finds nothing leaves the vehicle unknown), so the
// commands run headless; the order window passes the program's own.
class TOrdreHodeTjenester
{
public:
    virtual ~TOrdreHodeTjenester() = default;

    // The main window's registration-number length.
    virtual int RegnrLengde() const;
    // The central vehicle register: fetches the vehicle and creates it locally.
    virtual void LastNedOgOpprettMV(const QString &regnr, bool tvingOppdatering)
    {
        (void)regnr;
        (void)tvingOppdatering;
    }
    // The Swedish register.
    virtual void FinnRegnrBilvision(const QString &regnr, const QString &dokumenttype)
    {
        (void)regnr;
        (void)dokumenttype;
    }
    // The next periodic-inspection date as shown; rod: the inspection month has begun.
    virtual QString FinnPkk(const QString &regnr, bool &rod)
    {
        (void)regnr;
        rod = false;
        return QString();
    }
    // The road authority's inspection-deadline page.
    virtual void OpneVegvesenData(const QString &regnr) { (void)regnr; }
    // The vehicle-card dialog "Vognkortdata", when the register has a card for the
    // number; false when it has none (nothing shown). The dialog edits merknad.
    virtual bool VisVognkort(const QString &regnr, QString &merknad)
    {
        (void)regnr;
        (void)merknad;
        return false;
    }
    // The vehicle-details dialog "Motorvogn detaljer"; it edits merknad.
    virtual void VisMotorvognDetaljer(const QString &regnr, QString &merknad)
    {
        (void)regnr;
        (void)merknad;
    }
    // The appointment book: shown (actiAvtalebok, run twice when dato is null, as the
    // action does), at the date, the time clock unticked and the order highlighted.
    virtual void VisAvtalebok(const QDate &dato, int orId)
    {
        (void)dato;
        (void)orId;
    }
    // The history window shown by the main window's actiHistorikk; null when there is none.
    virtual TfrmHistorikk *VisHistorikk();
    // The time clock "TfrmStemplingNy" from the order, modal.
    virtual void VisStempling() {}
    // The customer search; the chosen KU_ID, null when none was chosen.
    virtual QVariant FinnKunde() { return QVariant(); }
    // The tyre-hotel window, docked, on its agreement list with aktivAvtale current (0:
    // none open); it finds the agreement of regnr or appends one for the owner.
    virtual void VisDekkhotell(int aktivAvtale, const QString &regnr, int bileierId)
    {
        (void)aktivAvtale;
        (void)regnr;
        (void)bileierId;
    }
    // The targets of the registration number's menu that live in other windows: the
    // catalogues, the inspection services, the purchase-order search and the digital
    // service book.
    virtual void AutoFrontal(const QString &regnr) { (void)regnr; }
    virtual void NorskBildelkatalog(const QString &regnr) { (void)regnr; }
    virtual void AutoDataPkk(const QString &regnr) { (void)regnr; }
    virtual void BusPekNyKontroll(const QString &regnr) { (void)regnr; }
    virtual void EuroMekPkk(const QString &regnr) { (void)regnr; }
    virtual void SokIBestillinger(const QString &regnr) { (void)regnr; }
    virtual void PostDigitalServiceBook(bool visFeil) { (void)visFeil; }
};

// The state the registration-number handler leaves for the window's controls.
struct TRegnrTilstand
{
    bool Oppslag = false; // the number had the full length: the lookups ran
    // sbBilInfo: "!!!" bold white on red when the vehicle has a note, else "....".
    bool BilInfoVarsel = false;
    QString BilInfoTekst = QStringLiteral("....");
    // lNestePKK, set only after a lookup.
    QString NestePkk;
    bool PkkRod = false;
    // btnDH and lLokasjon.
    bool DekkhotellAktiv = false;
    bool DekkhotellRod = false;
    QString Lokasjon;
};

// The items of the registration number's pop-up menu pmEndreOrdre.
struct TEndreOrdreMeny
{
    bool EndreRegnrSynlig = true, EndreRegnrAktiv = false;
    // Auto Frontal, the parts catalogue and the three inspection services: a Standard
    // installation that is not centrally managed.
    bool VerkstedtjenesterSynlig = true;
    bool AutoFrontalAktiv = false;
    bool NbkAktiv = false;
    bool AutoDataPkkAktiv = false;
    bool BusPekAktiv = false;
    bool EuroMekAktiv = false;
    bool SokBestillingerSynlig = false;
    QString SokBestillingerTekst;
    bool RegnrKundeSynlig = false;
    QStringList RegnrKunde; // the submenu's captions
};

struct TAvtaleFarge
{
    int Fargekode = 0;
    QString Fargetekst;
};

// The order header's vehicle, appointment and history commands on the current order
// of the order module. Every value typed or read enters the SQL as a bound parameter.
//
// The order window calls:
//   dbedKundensRefChange(text) on every change of dbedKundensRef, and applies the state;
//   KundeBilregnr() when the box's list opens, and RegnrFraListe(text) when it closes;
//   lNestePKKClick(), sbBilInfoClick() from the label and the "...." button;
//   pmEndreOrdreMeny(autoFrontal, nbkOk) when pmEndreOrdre opens, and
//   RegnrKundeValgt(caption) from an item of "Regnr. på denne kunden";
//   tbtnAvtaleClick(), tbtnAvtaleHint() when the pointer enters tbtnAvtale;
//   AlleAvtaler() when pmAlleAvtaler opens and AvtaleValgt(caption) from its items;
//   AvtaleFarger() when pmAvtaleFarger opens and AvtaleFargeValgt(code) from its items;
//   tbtnKundeClick(), tbtnRegNrClick(); cbInternfakturaClick(ticked); sbStemplingClick();
//   dblcOR_AN_IDDropDown() and dblcOR_AN_IDCloseUp() (also on activation); dbeArbeidExit();
//   sbForKundeClick(); btnDHClick().
class TOrdreHodeKommando
{
public:
    TOrdreHodeKommando(TOrdreDataModule &om, platform::Connection &c,
                       TOrdreHodeTjenester *tjenester = nullptr);

    TRegnrTilstand dbedKundensRefChange(const QString &regnr);
    // The order customer's vehicles: "number - make model".
    QStringList KundeBilregnr(int kuId);
    QStringList KundeBilregnr();
    // A chosen list text cut to the number alone.
    static QString RegnrFraListe(const QString &tekst);
    void lNestePKKClick();
    // The vehicle information: register update, the dialog, the note kept or removed;
    // the state of the controls afterwards.
    TRegnrTilstand sbBilInfoClick();

    TEndreOrdreMeny pmEndreOrdreMeny(bool autoFrontalFunnet, bool nbkOk);
    void RegnrKundeValgt(const QString &caption);

    void tbtnAvtaleClick();
    QString tbtnAvtaleHint();
    QStringList AlleAvtaler();
    // The date an item of pmAlleAvtaler names (today when its caption is no date), after
    // the book was shown at it.
    QDate AvtaleValgt(const QString &caption);
    static QDate AvtaleDato(const QString &caption);
    // In ascending af_sortering.
    QVector<TAvtaleFarge> AvtaleFarger();
    // Colours every appointment of the order.
    void AvtaleFargeValgt(int fargekode);

    // Both false when there is no history window.
    bool tbtnKundeClick();
    bool tbtnRegNrClick();

    void cbInternfakturaClick(bool ticked);
    void sbStemplingClick();
    // While the employee list is open only those who have not left are offered.
    void dblcOR_AN_IDDropDown();
    void dblcOR_AN_IDCloseUp();
    void dbeArbeidExit();
    void sbForKundeClick();
    // The vehicle's open tyre-hotel agreement; 0 when none.
    int AapenDekkhotellavtale(const QString &regnr);
    void btnDHClick();

    // The vehicle's note text (motorvogn_tillegg); empty when none.
    QString BilMerknad(const QString &regnr);

private:
    QString regnr() const;
    int orId() const;
    bool visHistorikk(bool kunde);
    TOrdreDataModule &m_om;
    platform::Connection &m_c;
    TOrdreHodeTjenester m_default;
    TOrdreHodeTjenester *m_tj;
};
