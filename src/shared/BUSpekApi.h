#pragma once

#include "services/BUSlink2Service.h"

#include <QString>

#include <memory>
#include <optional>

// The main window's operations on the inspection service (BUSpek). They raise
// platform::Error (or a SoapFault) when the service cannot be reached or answers with a
// fault; the caller tells the user.

// A usable token: the old one while it is valid, a renewed one when it has expired, or a
// new login. A token with the salt "Avbrutt" and no customer name when the user
// cancelled the login; empty when the service gave none.
std::shared_ptr<BUSSecurityToken2>
BUSpekApiGetValidToken(std::shared_ptr<BUSSecurityToken2> sOldBUSToken);

// The customer at the service; created there from the local customer when the service
// does not have it. Empty when the customer exists nowhere.
std::optional<BUSlink2CustomerData2> BUSpekApiGetCustomer(BUSSecurityToken2 &sBUSToken,
                                                          const QString &KundeNr);

// Creates a new inspection of the vehicle for the customer; the answer tells whether it
// was created (CreateSucceeded) or why not (CreateFailedReason).
std::optional<BUSlink2InspectionData2>
BUSpekApiCreateInspection(BUSSecurityToken2 &sBUSToken, const QString &KundeNr,
                          const QString &Regnr, const QString &Vin);

namespace buspek {
// The service's address from the setting IN_BUS_URL: the setting itself when it names
// the service, else the setting with the service's path added.
QString TjenesteAdresse(const QString &innstilling);
// The salt of the service's login: the company name (IN_NAVN) without its blanks.
QString Salt();
// The token of the program's run, kept by this client alone: the held one while it is
// valid, else renewed or a new login (BUSpekApiGetValidToken), and held from then on.
std::shared_ptr<BUSSecurityToken2> GyldigToken();
// The token held now, without a call (the error log's mask; tests).
std::shared_ptr<BUSSecurityToken2> Token();
// Holds the given token (tests).
void SettToken(std::shared_ptr<BUSSecurityToken2> token);
// Forgets the token: the next use logs in again.
void GlemToken();
} // namespace buspek
