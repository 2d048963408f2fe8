/*
 * Answers the order module's questions about the running program by passing them on to the global
 * holders of mode, session, installation and remembered order values. The main window, the
 * database module and the appointment book may be absent, so the methods that use them test for
 * that and fall back to an empty, zero or false answer. Nothing is cached here: a call reads the
 * state as it is at that moment. The price lookup also copies the answer out of a shared table
 * into a plain record.
 */
#include "OrdreContext.h"
#include "workshop/frmAvtale.h"

#include "OrdreHusket.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "frmEndreOrdre.h"
#include "purchasing/frmVelgVare.h"

#include <QAction>
#include <QListWidget>

// Without a main window (headless runs) the defaults are those of a fresh program:
// the Standard mode, nobody signed in, the built-in KID layouts.

QString TOrdreContext::VelgVare(const QVector<TVareKandidat> &kandidater)
{
    // The leading :: picks the free function; without it the member would call itself.
    return ::VelgVare(kandidater);
}

bool TOrdreContext::StandardInstalled() const
{
    return Driftsmodus().StandardInstalled;
}
bool TOrdreContext::DekkInstalled() const
{
    return Driftsmodus().DekkInstalled;
}
bool TOrdreContext::TovrikInstalled() const
{
    return Driftsmodus().TovrikInstalled;
}
bool TOrdreContext::UlmaroStyrt() const
{
    return Driftsmodus().UlmaroStyrt;
}
int TOrdreContext::LoginAnId() const
{
    return Sesjon().LoginAnId;
}
int TOrdreContext::LoginRaId() const
{
    return Sesjon().LoginRaId;
}
int TOrdreContext::LoginAvKuId() const
{
    return Sesjon().LoginAvKuId;
}
QString TOrdreContext::DivVaId() const
{
    return Driftsmodus().sDivVaId;
}
bool TOrdreContext::MakeSameOrder() const
{
    return OrdreHusket().bMakeSameOrder;
}
void TOrdreContext::ClearMakeSameOrder()
{
    // tblOrdreNewRecord calls this once it has taken over the customer, so the following new order
    // does not get the same one by itself.
    OrdreHusket().bMakeSameOrder = false;
}
int TOrdreContext::LastOrKuId() const
{
    return OrdreHusket().iLastOrKuId;
}
int TOrdreContext::LastOrBileierId() const
{
    return OrdreHusket().iLastOrBileierId;
}
QString TOrdreContext::DokPath() const
{
    return Installasjon().DokPath;
}
bool TOrdreContext::KidEgenDef() const
{
    return Installasjon().KidEgenDef;
}
QVector<TKidElement> TOrdreContext::KidLayout() const
{
    // The three lists are parallel: row i of each forms one element. The shortest decides the
    // count, so a missing row is not read. A text that is no number gives Antall 0, and SettLengde
    // then adds no padding.
    QVector<TKidElement> layout;
    if (!Hovedvindu || !Hovedvindu->FeltListe() || !Hovedvindu->VerdiListe() ||
        !Hovedvindu->AntListe())
        return layout;
    const int n = std::min({Hovedvindu->FeltListe()->count(), Hovedvindu->VerdiListe()->count(),
                            Hovedvindu->AntListe()->count()});
    for (int i = 0; i < n; ++i)
        layout.append(TKidElement{Hovedvindu->FeltListe()->item(i)->text(),
                                  Hovedvindu->VerdiListe()->item(i)->text(),
                                  Hovedvindu->AntListe()->item(i)->text().toInt()});
    return layout;
}
void TOrdreContext::SetAskQuestion(bool on)
{
    OrdreHusket().AskQuestion = on;
}
void TOrdreContext::ShowOrderWindow()
{
    if (!Hovedvindu)
        return;
    if (QAction *a = Hovedvindu->action(QStringLiteral("actiOrdre")))
        a->trigger();
}
bool TOrdreContext::FraVelgBil() const
{
    return OrdreHusket().bFraVelgBil;
}
QString TOrdreContext::SentralDatabase() const
{
    return Driftsmodus().sSentralDatabase;
}
int TOrdreContext::MaksDagerKreditt() const
{
    return OrdreHusket().iMaksDagerKreditt;
}
QString TOrdreContext::LoginAnNavn() const
{
    return Sesjon().LoginAnNavn;
}
bool TOrdreContext::EndreOrdreEtterFaktura()
{
    // Without a main window the dialog is not reached and the answer is false, so the caller
    // changes nothing.
    return Hovedvindu && TfrmEndreOrdre::Execute(Hovedvindu->Vindu());
}

// ---- the head office (centrally managed mode)

bool TOrdreContext::SentralPrisTilgjengelig() const
{
    return Maindatamodule && Maindatamodule->dbUlmaro && Maindatamodule->dbUlmaro->isOpen();
}

TSentralPris TOrdreContext::FinnKundePris(int avKuId, int bileierId, const QVariant &kgId,
                                          const QString &vaId, double antall)
{
    TSentralPris p;
    if (!Maindatamodule)
        return p;
    TMaindatamodule &m = *Maindatamodule;
    // The answer is left in tblVarePris and read from its current row; a refused call or an empty
    // table returns with Funnet false. Format 'g' with 15 digits hides the noise of doubles: 0.1 +
    // 0.2 is sent as 0.3.
    if (!m.FinnKundePris(QString::number(avKuId), LoginAnNavn(), QString::number(bileierId),
                         kgId.isNull() ? QString() : kgId.toString(), vaId,
                         QString::number(antall, 'g', 15)) ||
        m.tblVarePris->isEmpty())
        return p;
    platform::Dataset &t = *m.tblVarePris;
    p.Funnet = true;
    p.DiscountPercentage = t.fieldByName(QStringLiteral("DiscountPercentage")).asFloat();
    p.PriceBeforeDiscountExclVat =
        t.fieldByName(QStringLiteral("PriceBeforeDiscountExclVat")).asFloat();
    p.AverageCostprice = t.fieldByName(QStringLiteral("AverageCostprice")).asFloat();
    return p;
}

bool TOrdreContext::AvtaleproduktHarVare(const QString &vaId) const
{
    return Maindatamodule && Maindatamodule->AvtaleproduktHarVare(vaId);
}

void TOrdreContext::GetCustAgreeProductList(int dep, int agrId, const QString &uid)
{
    if (Maindatamodule)
        Maindatamodule->GetCustAgreeProductList(dep, agrId, uid);
}

double TOrdreContext::SjekkTilgjengeligKreditt(const QString &avdeling, const QString &bruker,
                                               const QString &kundeNr, double &balance,
                                               QDateTime &oldestOpenInvoice)
{
    // Without the database module the result is 0 and neither balance nor oldestOpenInvoice is
    // touched, so the caller must give both a value first.
    return Maindatamodule ? Maindatamodule->SjekkTilgjengeligKreditt(avdeling, bruker, kundeNr,
                                                                      balance, oldestOpenInvoice)
                          : 0;
}

void TOrdreContext::AvtalebokIsDirty()
{
    if (frmAvtale)
        frmAvtale->IsDirty = true;
}

bool TOrdreContext::AvtalebokHarOrdre(int orId) const
{
    // False also when the appointment book does not exist, since a closed book shows no order.
    return frmAvtale && frmAvtale->IsOrderLoaded(orId);
}
