/*
 * Turns JSON members into model fields and back, with one read and write rule per kind of
 * property. A model's Load first asks beginLoad whether there is an object at all, then passes
 * each member to its kind, a null pointer standing for an absent one. Texts, whole numbers and
 * result codes accept odd input and fall back to a set value, while decimals, truth values and
 * lists raise platform::Error for a wrong kind. A raise in the middle of Load leaves the earlier
 * fields changed, so a model whose Load failed should be dropped, as Deserialize does.
 */
#include "payments/gateway/ApiModel.h"

#include "platform/errors.h"

#include <cmath>
#include <limits>

namespace apimodel {

namespace {

// The phrases carry their article because they are set straight into the error sentences below.
const char *kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "en sannhetsverdi";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "et tall";
    case Json::value_t::string:
        return "en tekst";
    case Json::value_t::object:
        return "et objekt";
    case Json::value_t::array:
        return "en liste";
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return "ukjent";
}

// A whole decimal number in 32 bits: an optional sign and digits, nothing else.
bool parseWholeNumber(const QString &text, std::int32_t &result)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Refuses an empty text and a lone sign.
    if (i == text.size())
        return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The extra 1 lets the digits of -2147483648 through; +2147483648 is stopped by the range
        // check after the loop.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    result = std::int32_t(value);
    return true;
}

} // namespace

// The three texts go into one arg call, which fills the places in a single pass, so a "%2" inside
// a member name is not replaced.
void throwWrongKind(const char *member, const Json &value, const char *expected)
{
    throw platform::Error(
        QStringLiteral("Ugyldig svar fra betalingstjenesten: \"%1\" er %2, men skal være %3.")
            .arg(QString::fromUtf8(member), QString::fromUtf8(kindName(value)),
                 QString::fromUtf8(expected)));
}

void throwWrongElement(const char *member, const Json &value, const char *expected)
{
    throw platform::Error(QStringLiteral("Ugyldig svar fra betalingstjenesten: \"%1\" inneholder "
                                         "%2, men skal bare inneholde %3.")
                              .arg(QString::fromUtf8(member), QString::fromUtf8(kindName(value)),
                                   QString::fromUtf8(expected)));
}

void throwEmptyElement(const char *member)
{
    throw platform::Error(QStringLiteral("Kan ikke skrive \"%1\": listen har et tomt element.")
                              .arg(QString::fromUtf8(member)));
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const Json::string_t &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return QString::fromStdString(apijson::formatDecimal(value.get<double>()));
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
    case Json::value_t::object:
    case Json::value_t::array:
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("");
}

std::int32_t wholeNumber(const Json *member)
{
    if (!member || member->is_null())
        return 0;
    // Larger numbers wrap instead of failing: 4294967297 gives 1 and 3000000000 gives -1294967296.
    if (member->is_number_unsigned())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(member->get<std::uint64_t>()));
    if (member->is_number_integer())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(member->get<std::int64_t>()));
    std::int32_t value = 0;
    // The text "12" gives 12, while "12.5", " 12" and "true" give 0.
    return parseWholeNumber(textForm(*member), value) ? value : 0;
}

bool beginLoad(const Json &input)
{
    // No field is touched in this case, unlike an absent member of a real object, which resets its
    // field.
    if (input.is_null())
        return false;
    if (!input.is_object())
        throw platform::Error(
            QStringLiteral(
                "Ugyldig svar fra betalingstjenesten: svaret er %1, men skal være et objekt.")
                .arg(QString::fromUtf8(kindName(input))));
    return true;
}

void Text::read(const Json *member, const char *, Field &f)
{
    if (!member || member->is_null())
        f = Field();
    else
        f = textForm(*member);
}

void Text::write(Json &out, const char *name, const Field &f)
{
    // A text without a value leaves the member out; it is not written as null.
    if (f.HasValue())
        out[name] = f.Value().toStdString();
}

void Decimal::read(const Json *member, const char *name, Field &f)
{
    // Only an absent member counts as 0. An explicit null is no number and raises, and so does a
    // number sent as text.
    if (!member) {
        f = 0;
        return;
    }
    if (!member->is_number())
        throwWrongKind(name, *member, "et tall");
    f = member->get<double>();
}

void Decimal::write(Json &out, const char *name, Field f)
{
    // JSON has no form for NaN or infinity and the library would print them as null, so they are
    // stopped before they reach the output.
    if (!std::isfinite(f))
        throw platform::Error(QStringLiteral("Kan ikke skrive \"%1\": %2 er ikke et endelig tall.")
                                  .arg(QString::fromUtf8(name))
                                  .arg(f));
    out[name] = f;
}

void Truth::read(const Json *member, const char *name, Field &f)
{
    // Null raises here, since this field has no way to hold "not given"; OptionalTruth does.
    if (!member) {
        f = false;
        return;
    }
    if (!member->is_boolean())
        throwWrongKind(name, *member, "true eller false");
    f = member->get<bool>();
}

void OptionalTruth::read(const Json *member, const char *name, Field &f)
{
    if (!member || member->is_null()) {
        f = Field();
        return;
    }
    if (!member->is_boolean())
        throwWrongKind(name, *member, "true eller false");
    f = member->get<bool>();
}

void TextList::read(const Json *member, const char *name, Field &f)
{
    if (!member || member->is_null()) {
        f.reset();
        return;
    }
    if (!member->is_array())
        throwWrongKind(name, *member, "en liste");
    // Filled apart and moved in at the end, so the field never holds half a list. Null elements
    // are dropped, which shifts later positions: ["a", null, "b"] gives two texts.
    auto list = std::make_unique<List>();
    for (const Json &element : *member)
        if (!element.is_null())
            list->push_back(textForm(element));
    f = std::move(list);
}

void TextList::write(Json &out, const char *name, const Field &f)
{
    if (!f)
        return;
    // An empty list is written as [], while no list at all leaves the member out.
    Json array = Json::array();
    for (const auto &text : *f)
        array.push_back(text.Value().toStdString());
    out[name] = std::move(array);
}

void ResultCode::read(const Json *member, const char *, Field &f)
{
    // Set first, so each path below that finds no usable code ends as unreadable. Even the text
    // "0" stays unreadable, where wholeNumber would have made it 0, that is, success.
    f = ConectoResultCodeUnreadable;
    if (!member)
        return;
    // Must come before the signed test, which is also true for unsigned numbers:
    // 18446744073709551611 read as signed would become -5 and pass the range check.
    if (member->is_number_unsigned()) {
        const auto v = member->get<std::uint64_t>();
        if (v <= std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            f = std::int32_t(v);
    } else if (member->is_number_integer()) {
        const auto v = member->get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            f = std::int32_t(v);
    } else if (member->is_number_float()) {
        // 0.0 is a code, 0.5 is not: only whole values in range count.
        const double d = member->get<double>();
        // The range is tested before the cast, because casting a double outside the target's range
        // is undefined. NaN fails the first comparison.
        if (std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max())
            f = std::int32_t(d);
    }
}

} // namespace apimodel
