#include "MainSms.h"

#include "MainTimers.h"
#include "documents/AutoSms.h"
#include "documents/DokumentEpost.h"
#include "foundation/Maindatamodule.h"
#include "frmMain.h"
#include "platform/errors.h"
#include "services/SmsKlient.h"

namespace {

const QString kKlientNavn = QStringLiteral("RESTClientSMS");

TSmsUtsender &utsender(TfrmMain &w)
{
    return SmsUtsender() ? *SmsUtsender() : w.SmsKlient();
}

TAutoSms sendere(TfrmMain &w)
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
    return TAutoSms(*Maindatamodule->dbMain, utsender(w), mainTimersClock());
}

} // namespace

TSmsKlient &TfrmMain::SmsKlient()
{
    auto *k = findChild<TSmsKlient *>(kKlientNavn, Qt::FindDirectChildrenOnly);
    if (!k) {
        if (!Maindatamodule || !Maindatamodule->dbMain)
            throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
        k = new TSmsKlient(Maindatamodule->dbMain.get(), &TSmsKlient::LagretInnlogging, this);
        k->setObjectName(kKlientNavn);
        k->SettHttp(Maindatamodule->HTTP);
        if (!SmsUtsender())
            SetSmsUtsender(k);
    }
    // The token is the program's shared state, which may have been replaced meanwhile.
    k->BrukTokenFelt(&AppContext->sSMSToken, &AppContext->dSMSExpDateTime);
    return *k;
}

QString TfrmMain::GetSMSToken()
{
    return SmsKlient().GetSMSToken();
}

QString TfrmMain::GetValidSMSToken()
{
    return SmsKlient().GetValidSMSToken();
}

bool TfrmMain::SendEnSMS_Api(const QString &sCustomerId, const QString &sPassword,
                             const QString &sPhoneNumber, const QString &sMessage)
{
    return utsender(*this).SendEnSMS_Api(sCustomerId, sPassword, sPhoneNumber, sMessage);
}

QString TfrmMain::GetSMSMal(const QString &MalType, const QString &MalNavn)
{
    const auto verdi = [](const char *k) {
        return Maindatamodule ? Maindatamodule->Innstilling(QString::fromLatin1(k)).text()
                              : QString();
    };
    return TSmsKlient::GetSMSMal(AppContext->ProgramPath, MalType, MalNavn, verdi("IN_TELEFON"),
                                 verdi("IN_NAVN"));
}

bool TfrmMain::SendEnSms(int KundeId, int OrId, const QString &Mobil, const QString &Ansatt,
                         const QString &Regnr, const QDateTime &FraTid)
{
    return sendere(*this).SendEnSms(KundeId, OrId, Mobil, Ansatt, Regnr, FraTid);
}

bool TfrmMain::SendEnServiceSms(int KundeId, const QString &Mobil, const QString &Melding,
                                const QString &sType)
{
    return sendere(*this).SendEnServiceSms(KundeId, Mobil, Melding, sType);
}

bool TfrmMain::SendEnDM_PKKSms(int KundeId, const QString &Mobil, const QString &Melding,
                               const QString &sType)
{
    return sendere(*this).SendEnDM_PKKSms(KundeId, Mobil, Melding, sType);
}

bool TfrmMain::SendEnDekkhotellSms(int KundeId, const QString &Mobil, const QString &Melding)
{
    return sendere(*this).SendEnDekkhotellSms(KundeId, Mobil, Melding);
}

bool TfrmMain::SendEnFakturaMeldingSMS(int OrId, const QString &sFaktruaNr,
                                       const QString &sMailAdr)
{
    return sendere(*this).SendEnFakturaMeldingSMS(OrId, sFaktruaNr, sMailAdr);
}

bool TfrmMain::SendEnTilbudMeldingSMS(int OrId, const QString &sTilbudNr, const QString &sMailAdr)
{
    return sendere(*this).SendEnTilbudMeldingSMS(OrId, sTilbudNr, sMailAdr);
}

void InstallMainSms(TfrmMain &w)
{
    TfrmMain *pw = &w;
    TDokumentEpost::SendEnFakturaMeldingSMS = [pw](int orId, const QString &nr,
                                                   const QString &adr) {
        return pw->SendEnFakturaMeldingSMS(orId, nr, adr);
    };
    TDokumentEpost::SendEnTilbudMeldingSMS = [pw](int orId, const QString &nr,
                                                  const QString &adr) {
        return pw->SendEnTilbudMeldingSMS(orId, nr, adr);
    };
    QObject::connect(&w, &QObject::destroyed, [] {
        TDokumentEpost::SendEnFakturaMeldingSMS = nullptr;
        TDokumentEpost::SendEnTilbudMeldingSMS = nullptr;
    });
}

void SmsVentPaaSendinger(TfrmMain &w)
{
    if (auto *k = w.findChild<TSmsKlient *>(kKlientNavn, Qt::FindDirectChildrenOnly))
        k->VentPaaSendinger();
}
