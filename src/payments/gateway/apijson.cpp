/*
 * Reads and writes the gateway's JSON with rules of its own on top of the JSON library. On the way
 * in, parser events go to a builder that grows one tree, and the result is accepted only if it is
 * an object; members are then looked up without regard to ASCII case. On the way out, a recursive
 * writer appends to a single string, passing text through a UTF-8 decoder and decimals through a
 * fixed number format. Member order carries meaning in both directions, so the ordered JSON type
 * must stay.
 */
#include "payments/gateway/apijson.h"

#include "platform/errors.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace apijson {

namespace {

// Builds the document from the parser's events. Unlike the library's own builder, a
// repeated name removes the earlier member, so the member order tells which came last.
class Builder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Read by parseObject once the parse has ended; errorPosition has a meaning only when failed
    // is set.
    Json root;
    std::size_t errorPosition = 0;
    bool failed = false;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t &) { return add(Json(v)); }
    bool string(string_t &v) { return add(Json(std::move(v))); }
    bool binary(binary_t &) { return false; } // JSON text has no binary values
    bool start_object(std::size_t) { return open(Json::object()); }
    // Assigning to an existing name would keep its old position, hence the erase. For
    // {"a":1,"A":2,"a":3} the object ends as "A":2,"a":3, so findMember returns 3 for "a"; without
    // the erase it would return 2.
    bool key(string_t &name)
    {
        Json &object = *m_open.back();
        object.erase(name);
        m_key = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &)
    {
        failed = true;
        errorPosition = position;
        return false;
    }

private:
    // Returns the address of the stored value, which open() needs to fill a container in place. A
    // container is stored before its own keys arrive, so those may overwrite m_key without harm.
    Json *place(Json value)
    {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json &parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json &slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }
    bool add(Json value)
    {
        place(std::move(value));
        return true;
    }
    bool open(Json container)
    {
        // Only the chain of open containers is kept; each is the last child of the one
        // below, so adding to the innermost never moves them.
        m_open.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }

    std::vector<Json *> m_open;
    string_t m_key;
};

// Independent of the locale; bytes outside A to Z, including those of multi-byte characters, pass
// unchanged.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

void appendHex4(std::string &out, unsigned unit)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at `i`; a malformed one gives U+FFFD and skips one byte.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sequence is cut off by the end of the text. This test must come before the loop, which
    // reads the following bytes without a check of its own.
    if (i + std::size_t(length) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + std::size_t(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by sequence length: the smallest value that needs that many bytes. The bytes C0 AF
    // decode to 0x2F, below 0x80, and are refused as overlong. By now i has passed the whole
    // sequence, so one U+FFFD stands for all of its bytes.
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    i += std::size_t(length);
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

void writeString(std::string &out, std::string_view s)
{
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = nextCodePoint(s, i);
        switch (cp) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\b':
            out += "\\b";
            break;
        case U'\t':
            out += "\\t";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\f':
            out += "\\f";
            break;
        case U'\r':
            out += "\\r";
            break;
        default:
            // Code 127 is left out of the range and so is escaped like the other control
            // characters.
            if (cp >= 32 && cp <= 126) {
                out += char(cp);
            } else if (cp < 0x10000) {
                appendHex4(out, unsigned(cp));
            } else {
                // Above U+FFFF a character needs two UTF-16 units. U+1F600 gives v = 0xF600, whose
                // upper bits make d83d and whose lower ten bits make de00.
                const unsigned v = unsigned(cp) - 0x10000;
                appendHex4(out, 0xD800 + (v >> 10));
                appendHex4(out, 0xDC00 + (v & 0x3FF));
            }
        }
    }
    out += '"';
}

void write(std::string &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeString(out, it.key());
            out += ':';
            write(out, it.value());
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out += ',';
            first = false;
            write(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        writeString(out, value.get_ref<const Json::string_t &>());
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Tested before formatting, since to_chars would write "inf" or "nan", which is not JSON.
        // The exception leaves through the recursion, so writeCompact returns no partial text.
        if (!std::isfinite(d))
            throw platform::Error(
                QStringLiteral("Kan ikke skrive JSON: tallet %1 er ikke et endelig tall.").arg(d));
        out += formatDecimal(d);
        break;
    }
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
        out += "null";
        break;
    }
}

} // namespace

Json parseObject(std::string_view text)
{
    if (text.empty())
        return Json::object();
    Builder builder;
    // The final true makes the parse strict: anything but blanks after the first complete value is
    // an error.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder,
                                    nlohmann::detail::input_format_t::json, true);
    if (!ok || builder.failed)
        throw platform::Error(
            QStringLiteral("Svaret fra betalingstjenesten er ikke gyldig JSON (feil ved tegn %1).")
                .arg(builder.errorPosition));
    // Text such as [1] or null is valid JSON and gets this far, but has no members to look up.
    if (!builder.root.is_object())
        throw platform::Error(
            QStringLiteral("Svaret fra betalingstjenesten er ikke et JSON-objekt."));
    // The root is a member of a local object, so without std::move the whole tree would be copied.
    return std::move(builder.root);
}

const Json *findMember(const Json &object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const Json *found = nullptr;
    // Runs to the end and does not stop at the first match, because the last matching member is
    // the one that counts.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (sameName(it.key(), name))
            found = &it.value();
    return found;
}

std::string writeCompact(const Json &value)
{
    std::string out;
    write(out, value);
    return out;
}

std::string formatDecimal(double value)
{
    if (value == 0)
        return "0"; // also for -0, which is not negative
    char buffer[32];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3". From 1e15 upwards the general
    // form switches to an exponent, "1e+15". The longest result stays well below 32 characters.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

} // namespace apijson
