/*
 * Turns JSON into request bytes and answers into JSON or text; bad UTF-8 is replaced, bad JSON
 * raises an error, a missing member gives an empty string.
 */
#include "json.h"

#include "platform/errors.h"

namespace platform::net {

QByteArray jsonBody(const Json &json)
{
    // Indent -1 keeps it on one line; the default handler would throw on invalid UTF-8.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Json parseJson(const QByteArray &body, const QString &service)
{
    Json j = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (j.is_discarded())
        throw Error(QStringLiteral("Svaret fra %1 er ikke gyldig JSON.").arg(service));
    return j;
}

QString jsonText(const Json &object, const char *member)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(member);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

} // namespace platform::net
