#pragma once

#include "foundation/Maindatamodule.h"
#include "orders/OrdreContext.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "orders/OrdreLagring.h"
#include "platform/errors.h"
#include "testlocale.h"
#include "testdatabase.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

// The main data module over a database of the test's own, and the order module over it,
// set as the globals `Maindatamodule` and `OrdreDataModule`. A test's fixture derives
// from this and calls open() once its own members (the scripted prompt above all) are
// made, and close() before those go.
class OrdreTestModuler
{
public:
    TestDatabase db;
    std::unique_ptr<TMaindatamodule> dm;
    std::unique_ptr<TOrdreDataModule> om;

    OrdreTestModuler() = default;
    OrdreTestModuler(const OrdreTestModuler &) = delete;
    OrdreTestModuler &operator=(const OrdreTestModuler &) = delete;
    ~OrdreTestModuler() { close(); }

    // Opens the main data module and runs the shop's rows; without an order module only
    // the main data module is made.
    void openMain(const QString &script)
    {
        dm = std::make_unique<TMaindatamodule>();
        Maindatamodule = dm.get();
        mainOpen = true;
        dm->sServer = TestDatabase::socketDir();
        dm->sDatabase = db.name();
        dm->dbMain->open();
        try {
            dm->dbMain->execScript(script);
        } catch (const platform::Error &e) {
            qWarning("%s", qPrintable(e.message()));
            throw;
        }
    }
    // The order module over the given contexts (null: the module's default), once the
    // main data module is open.
    void openOrdre(TOrdreContext *context = nullptr, TOrdreLagringContext *lagring = nullptr)
    {
        om = std::make_unique<TOrdreDataModule>();
        if (context)
            om->SetContext(context);
        if (lagring)
            om->SetLagringContext(lagring);
        OrdreDataModule = om.get();
        ordreOpen = true;
    }
    // Both of the above.
    void open(const QString &script, TOrdreContext *context = nullptr,
              TOrdreLagringContext *lagring = nullptr)
    {
        openMain(script);
        openOrdre(context, lagring);
    }
    // Each closes what it opened and clears its global, even where the test has let
    // the module go already; close() takes the order module first.
    void closeOrdre()
    {
        if (ordreOpen) {
            OrdreDataModule = nullptr;
            om.reset();
            ordreOpen = false;
        }
    }
    void closeMain()
    {
        if (mainOpen) {
            Maindatamodule = nullptr;
            dm.reset();
            mainOpen = false;
        }
    }
    void close()
    {
        closeOrdre();
        closeMain();
    }

private:
    bool mainOpen = false, ordreOpen = false;
};

// The order module's application context in a headless test: a standard workshop,
// employee 7 of department 100 signed in, no main or order window. Tests set the fields
// or override what their case needs; what the module asks of the window is counted.
class OrdreTestContext : public TOrdreContext
{
public:
    bool standard = true, dekk = false, tovrik = false, ulmaro = false;
    int anId = 7, raId = 0, avKuId = 100;
    QString dokPath;
    int shown = 0; // times the order window was asked for
    bool askQuestion = true;
    bool StandardInstalled() const override { return standard; }
    bool DekkInstalled() const override { return dekk; }
    bool TovrikInstalled() const override { return tovrik; }
    bool UlmaroStyrt() const override { return ulmaro; }
    int LoginAnId() const override { return anId; }
    int LoginRaId() const override { return raId; }
    int LoginAvKuId() const override { return avKuId; }
    bool MakeSameOrder() const override { return false; }
    int LastOrKuId() const override { return -1; }
    int LastOrBileierId() const override { return -1; }
    QString DokPath() const override { return dokPath; }
    bool KidEgenDef() const override { return false; }
    void SetAskQuestion(bool on) override { askQuestion = on; }
    void ShowOrderWindow() override { ++shown; }
};

// What storing an order asks of the windows, headless: no order window or customer
// panel, the head office's credit check passing unless told; what storing reports is
// kept for the test to read.
class OrdreLagringTestContext : public TOrdreLagringContext
{
public:
    bool vinduAktivt = false;
    bool vinduFinnes = false;
    bool ansattfelt = false;
    bool kundepanel = false;
    QString kundefelt = QStringLiteral("Ola Nordmann");
    // The order module's own memory of the order stored last, of the lines chosen to be
    // moved and of the recently stored orders, empty for each context.
    int &sisteKu = OrdreHusket().iLastOrKuId, &sisteEier = OrdreHusket().iLastOrBileierId;
    QStringList &valgte = OrdreHusket().sValgteOrdrelinjer;
    QStringList &siste = OrdreHusket().sRecentOrderList;
    OrdreLagringTestContext()
    {
        sisteKu = sisteEier = -1;
        valgte.clear();
        siste.clear();
    }
    QString statustekst;
    int ordrehodeVist = 0, kundefeltFokus = 0, apnePoster = -1;
    bool kredittOk = true;
    QStringList kredittsjekk; // "advarsel: text" or "feil: text"
    bool OrdrevinduAktivt() const override { return vinduAktivt; }
    bool OrdrevinduFinnes() const override { return vinduFinnes; }
    void VisOrdrehode() override { ++ordrehodeVist; }
    bool AnsattfeltKanFokuseres() const override { return ansattfelt; }
    void TeksterNormalStorrelse() override {}
    void SetStemplingSynlig(bool, bool) override {}
    bool KundepanelFinnes() const override { return kundepanel; }
    QString KundefeltTekst() const override { return kundefelt; }
    void FokuserKundefelt() override { ++kundefeltFokus; }
    void SetStatusOrdrenr(const QString &t) override { statustekst = t; }
    bool SjekkKredittgrense(const QString &, const QString &, const QString &, double, int,
                            QString &melding) override
    {
        melding = QStringLiteral("Over grensen");
        return kredittOk;
    }
    void VisKredittsjekk(const QString &melding, bool feil) override
    {
        kredittsjekk << (feil ? QStringLiteral("feil: ") : QStringLiteral("advarsel: ")) + melding;
    }
    void VisApnePoster(int kuId) override { apnePoster = kuId; }
    void SjekkInternOrdrerOgAvtaler() override {}
};

} // namespace testsupport
