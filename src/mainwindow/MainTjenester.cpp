// The main window's operations of the consent service, the key cabinet and the
// wheel-size service: the program's clients in src/services do the work.
#include "frmMain.h"

#include "services/KundeSamtykke.h"
#include "services/Sharebox.h"
#include "services/WheelSize.h"

// Passes through the same KundeSamtykke() access that OppstartTjenester uses at start-up, where
// GlemToken drops the earlier token, so ask for one only after that step.
QString TfrmMain::GetValidSamtykkeToken()
{
    return KundeSamtykke().GetValidSamtykkeToken();
}

QString TfrmMain::GetSamtykkeToken()
{
    return KundeSamtykke().GetSamtykkeToken();
}

QString TfrmMain::GetKundeSamtykkeUrl(const QString &sPhoneNo, const QString &sCustNo,
                                      const QString &sCustName)
{
    return KundeSamtykke().GetKundeSamtykkeUrl(sPhoneNo, sCustNo, sCustName);
}

// The request's SMS leaves through the Utsender that OppstartTjenester sets on KundeSamtykke(), so
// the start-up must have come that far before this is called.
bool TfrmMain::BeOmKundeSamtykke(int KundeId, const QString &Mobil, const QString &KundeNavn)
{
    return KundeSamtykke().BeOmKundeSamtykke(KundeId, Mobil, KundeNavn);
}

bool TfrmMain::Oppdatersamtykker(const QString &sCustNo)
{
    return KundeSamtykke().Oppdatersamtykker(sCustNo);
}

// Returns nothing, unlike Oppdatersamtykker, so a caller that needs to know the outcome cannot
// learn it from this call.
void TfrmMain::OppdaterKundeSamtykker(const QString &s)
{
    KundeSamtykke().OppdaterKundeSamtykker(s);
}

bool TfrmMain::DeleteSamtykkeUser(const QString &sCustNo)
{
    return KundeSamtykke().DeleteSamtykkeUser(sCustNo);
}

QStringList TfrmMain::GetShareboxAvailableReservation(const QString &session_id)
{
    return ShareboxKlient().GetShareboxAvailableReservation(session_id);
}

// All six arguments are strings, so two that change places still compile; keep the order the same
// here, in the client and at the callers.
bool TfrmMain::ReserveShareboxAvailableReservation(const QString &session_id,
                                                   const QString &subscription_id,
                                                   const QString &reservation_id,
                                                   const QString &new_name,
                                                   const QString &exchange_method,
                                                   const QString &mobilenumber)
{
    return ShareboxKlient().ReserveShareboxAvailableReservation(
        session_id, subscription_id, reservation_id, new_name, exchange_method, mobilenumber);
}

// PaymentProvider and PaymentAmount are both plain integers and go on unchecked, so the compiler
// does not notice if they are swapped either.
bool TfrmMain::ReserveShareboxAvailableReservationWithPayment(
    const QString &session_id, const QString &subscription_id, const QString &reservation_id,
    const QString &new_name, const QString &exchange_method, const QString &mobilenumber,
    int PaymentProvider, int PaymentAmount)
{
    return ShareboxKlient().ReserveShareboxAvailableReservationWithPayment(
        session_id, subscription_id, reservation_id, new_name, exchange_method, mobilenumber,
        PaymentProvider, PaymentAmount);
}

// The caller takes over the list. A unique_ptr can be empty, so test it before reading the
// strings.
std::unique_ptr<QStringList> TfrmMain::ResetShareboxReservation(const QString &session_id,
                                                                const QString &Reservation_id)
{
    return ShareboxKlient().ResetShareboxReservation(session_id, Reservation_id);
}

// The wheel-size calls answer only with a bool, so what they fetch does not come back through the
// return value. They narrow the choice step by step: makes without any argument, models by year
// and make, trims by model as well, and rims by trim on top of that.
bool TfrmMain::GetWheelSizeMake()
{
    return WheelSize().GetWheelSizeMake();
}

bool TfrmMain::GetWheelSizeModels(const QString &sYear, const QString &sMake)
{
    return WheelSize().GetWheelSizeModels(sYear, sMake);
}

bool TfrmMain::GetWheelSizeTrim(const QString &sYear, const QString &sMake, const QString &sModel)
{
    return WheelSize().GetWheelSizeTrim(sYear, sMake, sModel);
}

bool TfrmMain::GetWheelSizeRim(const QString &sYear, const QString &sMake, const QString &sModel,
                               const QString &sTrim)
{
    return WheelSize().GetWheelSizeRim(sYear, sMake, sModel, sTrim);
}
