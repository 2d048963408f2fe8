#pragma once

#include <QString>

class TfrmKunde;
class TEniroSearch;
namespace platform {
class Dataset;
struct VCard;
} // namespace platform
struct TVCard;

// The customer window's directory lookup: asks for a phone number, searches the phone
// directory and fills the open customer row from the last hit. The row is filled, not
// stored.
void KundeEniroOppslag(TfrmKunde &window);

// The duplicate check's view of a card.
TVCard DuplikatKort(const platform::VCard &card);

// Fills the customer row from a hit as the customer window does; sTelefonNr is the
// number typed.
void FyllKundeFraVCard(platform::Dataset &kunde, const platform::VCard &card,
                       const QString &sTelefonNr);
