#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// QString as a JSON string, so that `body["name"] = customerName;` escapes the value
// (nlohmann finds these by the argument's namespace, which is Qt's global one).
template <typename BasicJson> void to_json(BasicJson &j, const QString &s)
{
    j = s.toStdString();
}
template <typename BasicJson> void from_json(const BasicJson &j, QString &s)
{
    s = QString::fromStdString(j.template get<std::string>());
}

namespace platform::net {

// JSON whose members keep the order they were added in: the wire format of services
// that read members by position. Values are always set as values, never spliced in as
// text, so a quote or a backslash in a name cannot change the document.
using Json = nlohmann::ordered_json;

// The compact UTF-8 text of a request body (numbers in JSON form whatever the locale).
QByteArray jsonBody(const Json &json);

// An answer's JSON; a body that is not JSON raises platform::Error naming the service.
Json parseJson(const QByteArray &body, const QString &service);

// A member's text: empty when missing or null; numbers and booleans as JSON writes them.
QString jsonText(const Json &object, const char *member);

} // namespace platform::net
