#include "OrdreContext.h"

#include "frmEndreOrdre.h"
#include "mainwindow/frmMain.h"

#include <QAction>
#include <QListWidget>

// Without a main window (headless runs) the defaults are those of a fresh program:
// the Standard mode, nobody signed in, the built-in KID layouts.

bool TOrdreContext::StandardInstalled() const
{
    return frmMain ? frmMain->StandardInstalled : true;
}
bool TOrdreContext::DekkInstalled() const
{
    return frmMain && frmMain->DekkInstalled;
}
bool TOrdreContext::TovrikInstalled() const
{
    return frmMain && frmMain->TovrikInstalled;
}
bool TOrdreContext::UlmaroStyrt() const
{
    return frmMain && frmMain->UlmaroStyrt;
}
int TOrdreContext::LoginAnId() const
{
    return frmMain ? frmMain->LoginAnId : 0;
}
int TOrdreContext::LoginRaId() const
{
    return frmMain ? frmMain->LoginRaId : 0;
}
int TOrdreContext::LoginAvKuId() const
{
    return frmMain ? frmMain->LoginAvKuId : 0;
}
bool TOrdreContext::MakeSameOrder() const
{
    return frmMain && frmMain->bMakeSameOrder;
}
void TOrdreContext::ClearMakeSameOrder()
{
    if (frmMain)
        frmMain->bMakeSameOrder = false;
}
int TOrdreContext::LastOrKuId() const
{
    return frmMain ? frmMain->iLastOrKuId : -1;
}
int TOrdreContext::LastOrBileierId() const
{
    return frmMain ? frmMain->iLastOrBileierId : -1;
}
QString TOrdreContext::DokPath() const
{
    return frmMain ? frmMain->DokPath : QString();
}
bool TOrdreContext::KidEgenDef() const
{
    return frmMain && frmMain->KidEgenDef;
}
QVector<TKidElement> TOrdreContext::KidLayout() const
{
    QVector<TKidElement> layout;
    if (!frmMain || !frmMain->FeltList || !frmMain->VerdiList || !frmMain->AntList)
        return layout;
    const int n = std::min(
        {frmMain->FeltList->count(), frmMain->VerdiList->count(), frmMain->AntList->count()});
    for (int i = 0; i < n; ++i)
        layout.append(TKidElement{frmMain->FeltList->item(i)->text(),
                                  frmMain->VerdiList->item(i)->text(),
                                  frmMain->AntList->item(i)->text().toInt()});
    return layout;
}
void TOrdreContext::SetAskQuestion(bool on)
{
    if (frmMain)
        frmMain->AskQuestion = on;
}
void TOrdreContext::ShowOrderWindow()
{
    if (!frmMain)
        return;
    if (QAction *a = frmMain->action(QStringLiteral("actiOrdre")))
        a->trigger();
}
bool TOrdreContext::FraVelgBil() const
{
    return frmMain && frmMain->bFraVelgBil;
}
QString TOrdreContext::SentralDatabase() const
{
    return frmMain ? frmMain->sSentralDatabase : QString();
}
int TOrdreContext::MaksDagerKreditt() const
{
    return frmMain ? frmMain->iMaksDagerKreditt : 100000;
}
QString TOrdreContext::LoginAnNavn() const
{
    return frmMain ? frmMain->LoginAnNavn : QString();
}
bool TOrdreContext::EndreOrdreEtterFaktura()
{
    return frmMain && TfrmEndreOrdre::Execute(frmMain);
}
