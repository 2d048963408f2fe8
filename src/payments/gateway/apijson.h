#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <string>
#include <string_view>

// The JSON of the payment gateway: parsing an answer, finding a member, and the compact
// writing of a request body. Objects keep their members in the order they were added,
// which is the wire order of the models.
namespace apijson {

using Json = nlohmann::ordered_json;

// Parses an answer body into one JSON object; an empty body is the empty object. When a
// name occurs more than once, the later member replaces the earlier one and takes its place
// at the end, so that "the last one counts" also holds across spellings (see findMember).
// Raises platform::Error when the text is not JSON or not an object.
Json parseObject(std::string_view text);
inline Json parseObject(const QByteArray &text)
{
    return parseObject(std::string_view(text.constData(), size_t(text.size())));
}

// The member of `object` whose name equals `name` ignoring the case of ASCII letters; of
// several such members the last one. Null when there is none or `object` is no object.
const Json *findMember(const Json &object, std::string_view name);

// Compact JSON text: no blanks, members in order, every character outside printable ASCII
// escaped as \u and four lower-case hex digits of its UTF-16 code unit, decimal numbers in
// formatDecimal's form. Always plain ASCII. Raises platform::Error for a number that is not
// finite, which JSON cannot carry.
std::string writeCompact(const Json &value);

// The shortest general form with at most 15 significant digits, a point as separator and
// no grouping, whatever the workstation's locale: 1 → "1", 1234.5 → "1234.5".
std::string formatDecimal(double value);

} // namespace apijson
