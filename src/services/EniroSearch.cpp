#include "EniroSearch.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"

#include <QUrl>

namespace {

const QString BeginTag = QStringLiteral("BEGIN:VCARD");
const QString EndTag = QStringLiteral("END:VCARD");

// The service may leave a parameter such as a character set in front of a value
// ("CHARSET=UTF-8:Hansen"): the text behind the first colon is the value.
void clean(QString &s)
{
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        s = s.mid(colon + 1);
}

} // namespace

TEniroSearch::TEniroSearch(const QString &eniroUrl, const QString &userName,
                           const QString &passWord)
    : FeniroUrl(eniroUrl), FuserName(userName), FpassWord(passWord)
{}

TEniroSearch::~TEniroSearch() = default;

std::unique_ptr<TEniroSearch> TEniroSearch::FraInnstillinger()
{
    return std::make_unique<TEniroSearch>(Innstill().IN_ENIRO_URL().text().trimmed(),
                                          Innstill().IN_ENIRO_BRUKER().text(),
                                          Innstill().IN_ENIRO_PASSORD());
}

bool TEniroSearch::SearchByNumber(const QString &phoneNumber)
{
    QString number = phoneNumber;
    number.remove(QLatin1Char(' '));
    return search({QStringLiteral("Qnumber"), number});
}

bool TEniroSearch::SearchByName(const QString &name)
{
    return search({QStringLiteral("qry"), name});
}

bool TEniroSearch::search(const std::pair<QString, QString> &criterion)
{
    FListOfVCards.clear();
    FLastError.clear();
    platform::net::HttpRequest request;
    request.service = QStringLiteral("Telefonkatalogen");
    request.url = QUrl(FeniroUrl);
    // Every value percent-encoded, so that a "&" in the account adds no parameter. The
    // password travels in the query, as the service wants it: the address is never logged.
    request.setQuery({criterion,
                      {QStringLiteral("format"), QStringLiteral("bigvcard")},
                      {QStringLiteral("username"), FuserName},
                      {QStringLiteral("password"), FpassWord}});
    request.secrets << FpassWord;
    request.personalData = true;
    try {
        if (FeniroUrl.isEmpty() || !request.url.isValid() || request.url.host().isEmpty())
            throw platform::Error(
                QStringLiteral("Adressen til telefonkatalogen er ikke satt opp i innstillingene."));
        platform::net::HttpClient http;
        ReadAnswer(http.send(request).text());
        return true;
    } catch (const platform::Error &e) {
        FLastError = e.message();
    }
    try {
        ErrorLog::write(QStringLiteral("Oppslag i telefonkatalogen feilet: ") + FLastError);
    } catch (const platform::Error &) {
        // A log that cannot be written must not hide the lookup's own failure.
    }
    return false;
}

void TEniroSearch::ReadAnswer(const QString &answer)
{
    FListOfVCards.clear();
    qsizetype pos = answer.indexOf(BeginTag);
    while (pos >= 0) {
        qsizetype end = answer.indexOf(EndTag, pos);
        end = end < 0 ? answer.size() : std::min(answer.size(), end + EndTag.size() + 2);
        platform::VCard card = platform::VCard::parse(answer.mid(pos, end - pos));
        for (platform::VCardAddress &a : card.Addresses) {
            clean(a.PostalCode);
            clean(a.Locality);
            clean(a.StreetAddress);
        }
        clean(card.Name.SurName);
        clean(card.Name.FirstName);
        FListOfVCards << card;
        pos = answer.indexOf(BeginTag, end);
    }
}

const platform::VCard *TEniroSearch::GetVCard(int index) const
{
    if (index < 0 || index >= FListOfVCards.size())
        return nullptr;
    return &FListOfVCards.at(index);
}
