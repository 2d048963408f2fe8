/*
 * Sends the program's SMS messages and opens the SMS account window. The sending methods go
 * through utsender(), which prefers the globally registered sender and otherwise takes this
 * window's own client, made on first use. Except for SendEnSMS_Api, they wrap that sender in a
 * TAutoSms built for the single call on the main database connection. The two install functions
 * fill hooks through which other windows reach this one, and clear them when the window is
 * destroyed.
 */
#include "MainSms.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"

#include "MainTimers.h"
#include "documents/AutoSms.h"
#include "documents/DokumentEpost.h"
#include "documents/frmEkskluderRegnrPkk.h"
#include "documents/frmSMSkonto.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "frmMain.h"
#include "orders/frmOrdrekunde.h"
#include "payments/frmReskontro.h"
#include "workshop/frmAvtale.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "services/SmsKlient.h"

#include <QAction>

namespace {

const QString kKlientNavn = QStringLiteral("RESTClientSMS");

// Calling this may create and register a client, and throws when a client has to be made but the
// database is missing.
TSmsUtsender &utsender(TfrmMain &w)
{
    return SmsUtsender() ? *SmsUtsender() : w.SmsKlient();
}

// The connection is dereferenced below, so both the data module and its dbMain are checked first.
// The clock is the one the timers use, so manual and unattended sending reckon time alike.
TAutoSms sendere(TfrmMain &w)
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
    return TAutoSms(*Maindatamodule->dbMain, utsender(w), mainTimersClock());
}

} // namespace

TSmsKlient &TfrmMain::SmsKlient()
{
    // Looked up by object name among the direct children, so the child list is the only record of
    // the client and a second call finds the same one.
    auto *k = findChild<TSmsKlient *>(kKlientNavn, Qt::FindDirectChildrenOnly);
    if (!k) {
        if (!Maindatamodule || !Maindatamodule->dbMain)
            throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
        // The window is the parent and so owns the client, which lives until the window goes.
        k = new TSmsKlient(Maindatamodule->dbMain.get(), &TSmsKlient::LagretInnlogging, this);
        k->setObjectName(kKlientNavn);
        k->SettHttp(Maindatamodule->HTTP);
        // A sender registered earlier is kept; this client then serves only direct calls to
        // SmsKlient().
        if (!SmsUtsender())
            SetSmsUtsender(k);
    }
    return *k;
}

void TfrmMain::GlemSmsToken()
{
    // Searches without creating: with no client yet there is no token to forget.
    if (auto *k = findChild<TSmsKlient *>(kKlientNavn, Qt::FindDirectChildrenOnly))
        k->GlemToken();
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
    // Goes to the sender directly, with no TAutoSms and so no database check when a sender is
    // registered.
    return utsender(*this).SendEnSMS_Api(sCustomerId, sPassword, sPhoneNumber, sMessage);
}

QString TfrmMain::GetSMSMal(const QString &MalType, const QString &MalNavn)
{
    return TSmsKlient::GetSMSMal(Installasjon().ProgramPath, MalType, MalNavn,
                                 Innstill().IN_TELEFON().text(), Innstill().IN_NAVN().text());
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
    // By the time destroyed is emitted the TfrmMain part is gone, so pw must not be called;
    // nulling the hooks prevents that.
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

void SmsShow(TfrmMain &w, int btn, int OrId)
{
    // Without the shop's account at the service only the sign-up page makes sense.
    if (!Maindatamodule)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
    const TInnstill i = Innstill();
    // The password counts when it is stored, whether or not this workstation can open it.
    if (i.IN_SMSURL().text().trimmed().isEmpty() || i.IN_SMSKUNDENR().text().trimmed().isEmpty() ||
        i.IN_SMSBRUKERNAVN().text().trimmed().isEmpty() ||
        !Innstill().IN_SMSPASSORD_Satt())
        btn = 5;
    // The compose window sends through the program's client.
    (void)utsender(w);
    // With btn 0 and an empty customer number, btn is already 5 here, so the sign-up page runs
    // instead of the balance.
    TfrmSMSkonto dlg(&w);
    dlg.btnMain = btn;
    dlg.OrdreId = OrId;
    try {
        switch (btn) {
        case 0:
            dlg.btnSaldoClick();
            break;
        case 1:
            dlg.btnUavsendteClick();
            break;
        case 2:
            dlg.btnSendteClick();
            break;
        // 3 and 4 run the same handler, but dlg.btnMain still tells them apart.
        case 3:
        case 4:
            dlg.btnSendSMSClick();
            break;
        case 5:
            dlg.btnRegistrerClick();
            break;
        default:
            break;
        }
    } catch (const platform::SilentAbort &) {
        // Aborted silently: no message, and the window is not shown.
        return;
    } catch (const platform::Error &e) {
        // A page that may not be shown (not https): said, and no empty window after it.
        platform::showMessage(e.message());
        return;
    }
    // For btn 0 to 5, a value of 6 or more here was set by the handler just run and keeps the
    // window closed.
    if (dlg.btnMain < 6)
        dlg.Execute();
}

void InstallSmsHandlinger(TfrmMain &w)
{
    TfrmMain *pw = &w;
    for (const auto &[navn, knapp] :
         {std::pair{"actiVisSaldo", 0}, std::pair{"actiVisUtboks", 1},
          std::pair{"actiVisSendte", 2}, std::pair{"actiSensSms", 4}})
        if (QAction *a = w.action(QString::fromLatin1(navn)))
            QObject::connect(a, &QAction::triggered, &w, [pw, knapp = knapp] {
                pw->guard([&] { SmsShow(*pw, knapp, -1); });
            });
    if (QAction *a = w.action(QStringLiteral("actiEkskluderPkkRegnr")))
        QObject::connect(a, &QAction::triggered, &w, [pw] {
            pw->guard([&] {
                TfrmEkskluderRegnrPkk dlg(pw);
                platform::prompts().execDialog(dlg);
            });
        });
    // Unlike the menu actions, these hooks run without guard, so an error from SmsShow reaches the
    // window that called.
    const auto vis = [pw](int btn, int orId) { SmsShow(*pw, btn, orId); };
    TfrmInnstill::SmsShow = vis;
    TfrmReskontro::SmsShow = vis;
    TfrmAvtale::SmsShow = vis;
    TfrmOrdrekunde::StandardSmsShow = vis;
    // An order window that already exists has its own SmsShow member, which setting the static
    // hook does not change.
    if (frmOrdrekunde)
        frmOrdrekunde->SmsShow = vis;
    QObject::connect(&w, &QObject::destroyed, [] {
        TfrmInnstill::SmsShow = nullptr;
        TfrmReskontro::SmsShow = nullptr;
        TfrmAvtale::SmsShow = nullptr;
        TfrmOrdrekunde::StandardSmsShow = nullptr;
        if (frmOrdrekunde)
            frmOrdrekunde->SmsShow = nullptr;
    });
}
