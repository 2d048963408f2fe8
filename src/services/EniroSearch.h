#pragma once

#include "platform/vcard.h"

#include <QList>
#include <QString>
#include <utility>

#include <memory>

namespace platform::net {
class HttpClient;
}

// The phone directory's search service: by number or by name, the hits as vCards. One
// client lives for one lookup; the cards it hands out go with it.
class TEniroSearch
{
public:
    TEniroSearch(const QString &eniroUrl, const QString &userName, const QString &passWord);
    ~TEniroSearch();
    TEniroSearch(const TEniroSearch &) = delete;
    TEniroSearch &operator=(const TEniroSearch &) = delete;

    // The installation's account from the settings row (IN_ENIRO_URL, IN_ENIRO_BRUKER,
    // IN_ENIRO_PASSORD).
    static std::unique_ptr<TEniroSearch> FraInnstillinger();

    // Both: false when the request failed (LastError says why; the error log has it);
    // the hit list is then empty.
    bool SearchByNumber(const QString &phoneNumber);
    bool SearchByName(const QString &name);

    int Count() const { return int(FListOfVCards.size()); }
    // The hit at index with its values cleaned of parameters the service leaves in front
    // of them; null when index is out of range.
    const platform::VCard *GetVCard(int index) const;
    const QString &LastError() const { return FLastError; }

    // Rebuilds the hit list from an answer: every block from "BEGIN:VCARD" through
    // "END:VCARD" and its line break is one card.
    void ReadAnswer(const QString &answer);

private:
    bool search(const std::pair<QString, QString> &criterion);

    QString FeniroUrl;
    QString FuserName;
    QString FpassWord;
    QList<platform::VCard> FListOfVCards; // cleaned as they are read
    QString FLastError;
};
