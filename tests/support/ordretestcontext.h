#pragma once

#include "orders/OrdreContext.h"
#include "orders/OrdreLagring.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The order module's application context in a headless test: a standard workshop,
// employee 7 of department 100 signed in, no main or order window. Tests set the fields
// or override what their case needs.
class OrdreTestContext : public TOrdreContext
{
public:
    bool ulmaro = false;
    bool StandardInstalled() const override { return true; }
    bool DekkInstalled() const override { return false; }
    bool TovrikInstalled() const override { return false; }
    bool UlmaroStyrt() const override { return ulmaro; }
    int LoginAnId() const override { return 7; }
    int LoginRaId() const override { return 0; }
    int LoginAvKuId() const override { return 100; }
    bool MakeSameOrder() const override { return false; }
    int LastOrKuId() const override { return -1; }
    int LastOrBileierId() const override { return -1; }
    QString DokPath() const override { return QString(); }
    bool KidEgenDef() const override { return false; }
    void SetAskQuestion(bool) override {}
    void ShowOrderWindow() override {}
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
    int sisteKu = -1, sisteEier = -1;
    QStringList valgte, siste;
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
    int SisteOrdreKunde() const override { return sisteKu; }
    int SisteOrdreBileier() const override { return sisteEier; }
    void SetSisteOrdreKunde(int ku, int eier) override
    {
        sisteKu = ku;
        sisteEier = eier;
    }
    QStringList ValgteOrdrelinjer() const override { return valgte; }
    void TomValgteOrdrelinjer() override { valgte.clear(); }
    QStringList SisteOrdrer() const override { return siste; }
    void SetSisteOrdrer(const QStringList &ids) override { siste = ids; }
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
