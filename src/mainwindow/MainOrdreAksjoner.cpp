/*
 * Carries out the main window's order actions by handing each to the order code that does the
 * work. Quotes, invoicing and printing go through a TOrdreFakturaAksjoner built for the single
 * call on the shared OrdreDataModule, so nothing is kept here between calls. The e-mail methods go
 * straight to OrdreEpost and skip the ordre() check.
 */
#include "frmMain.h"

#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreEpost.h"
#include "orders/OrdreFakturaAksjoner.h"
#include "platform/errors.h"

#include <QAction>

namespace {

TOrdreDataModule &ordre()
{
    // OrdreDataModule is a global that may still be null; callers get this error instead of a null
    // dereference.
    if (!OrdreDataModule)
        throw platform::Error(QStringLiteral("Ordremodulen er ikke startet."));
    return *OrdreDataModule;
}

} // namespace

void TfrmMain::actiTilbutTilOrdreExecute()
{
    TOrdreFakturaAksjoner(ordre(), nullptr, OrdreUtskriftMiljo).actiTilbutTilOrdreExecute();
}

void TfrmMain::actiEffektuerExecute()
{
    TOrdreFakturaAksjoner(ordre(), nullptr, OrdreUtskriftMiljo).actiEffektuerExecute();
}

void TfrmMain::actiFakturaExecute(QObject *Sender)
{
    // The flag is true only when Sender is a QAction; null or another kind of object gives false.
    TOrdreFakturaAksjoner(ordre(), nullptr, OrdreUtskriftMiljo)
        .actiFakturaExecute(qobject_cast<QAction *>(Sender) != nullptr);
}

bool TfrmMain::SkrivOrdredokumentFraHandling(const QString &jobb)
{
    return TOrdreFakturaAksjoner(ordre(), nullptr, OrdreUtskriftMiljo)
        .SkrivOrdredokumentFraHandling(jobb);
}

bool TfrmMain::SkrivOrdreDokument(const QString &JobName, const QString &FileName)
{
    return TOrdreFakturaAksjoner(ordre(), nullptr, OrdreUtskriftMiljo)
        .SkrivOrdreDokument(JobName, FileName);
}

bool TfrmMain::SendFakturaEpost(const QString &Filnavn)
{
    return OrdreEpost::SendFakturaEpost(Filnavn);
}

bool TfrmMain::SendKredittsjekkEpost(const QString &sMessage)
{
    return OrdreEpost::SendKredittsjekkEpost(sMessage);
}

bool TfrmMain::SendAvtaleEpost(const QString &Filnavn, const QString &epostadr,
                               const QString &BodyTekst)
{
    return OrdreEpost::SendAvtaleEpost(Filnavn, epostadr, BodyTekst);
}

bool TfrmMain::SendEnAvtaleEpost(int AbId, const QString &epostadr, const QString &bodytekst,
                                 const QDateTime &fraTid, const QDateTime &tilTid)
{
    return OrdreEpost::SendEnAvtaleEpost(AbId, epostadr, bodytekst, fraTid, tilTid);
}
