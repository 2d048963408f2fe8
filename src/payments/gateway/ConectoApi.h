#pragma once

// The main window's order-financing operations (Conecto, presented to the clerk as the
// Instabank payment service) on the current order of OrdreDataModule. Each runs one
// gateway request while the wait dialog "Kontakter eksternt system" is shown. A failed
// request is shown in a plain message box and written to "errorlog.txt" by the operation
// itself; the caller only reads the result.

#include "payments/gateway/ApiClient.h"

#include <QString>
#include <climits>
#include <cstdint>

// The connection settings IN_CONECTO_URL, IN_CONECTO_BRUKER and IN_CONECTO_PASSORD, as
// stored (the password decrypted, and masked in the error log from here on).
TpaymentClientSettings ConectoSettings();

// The order total the financing service gets: OR_SUM_INKL_MVA plus OR_SUM_OREAVR,
// rounded to two decimals with halves to the even neighbour. The two stored values are
// added as the decimal numbers they show (their shortest exact forms), so that a total
// of 1.015 is 1.02 though its binary double lies just below.
double ConectoOrdreTotal(double sumInklMva, double oreAvrunding);

// Sends the current order to the customer for approval. The order reference of the
// gateway; empty when none was obtained (the failure has then been shown and logged).
// Building the request (settings, order, lines) raises to the caller.
QString ConectoOrderRequest();

// The status of the financing request `OrdrerReferanceNumber`, as the gateway gives it;
// empty after a failure (shown and logged). sResultTekst takes the answer's description
// when it has one, and keeps what the caller passed otherwise.
QString ConectoOrderStatus(const QString &OrdrerReferanceNumber, QString &sResultTekst);

// Credits the financed order `OrderReferanceCode` by the total of the current order (the
// credit note) with its sign turned. ResultCode: 0 only when the gateway accepted the
// credit; any failure (a cancelled wait, a failed request, an answer without a result)
// leaves a code that is not 0, so that no credit note is invoiced after a failed credit.
// The result: "Kode: <code> - <description>" when the answer has a description, else empty.
QString ConectoCancelOrderRequest(const QString &OrderReferanceCode, int &ResultCode);

// The code of a failed credit that the gateway never answered (not one of its own codes).
inline constexpr int ConectoIkkeKreditert = INT_MIN;
