/*
 * Turns loosely written texts into the strict forms that number parsing, SQL, export fields and
 * URLs need, and converts stored colours and month or day numbers. The text filters build a new
 * string in one pass over the characters, several of them through keepOnly() or numberText().
 * Input that cannot be used gives an empty string or a fixed default instead of an error, so a
 * caller that must tell the difference has to test for it. No state is kept between calls.
 */
#include "Conversions.h"

namespace Conversions {

namespace {

// Only ASCII digits count; QChar::isDigit() would also let through digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

template <typename Keep> QString keepOnly(const QString &s, Keep keep)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (keep(c))
            r += c;
    return r;
}

// Blanks and letters are dropped, so "kr 1 234,50" gives "1234.50" with a point as separator.
// `empty` is used only when no character at all was kept.
QString numberText(const QString &s, QChar separator, const QString &empty)
{
    QString r;
    for (QChar c : s) {
        if (isDigit(c) || c == QLatin1Char('-'))
            r += c;
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            r += separator;
    }
    return r.isEmpty() ? empty : r;
}

} // namespace

QString MakeFloat(const QString &s)
{
    return numberText(s, QLatin1Char('.'), QStringLiteral("0.0"));
}

QString MakeFloatDelphi(const QString &s)
{
    return numberText(s, QLatin1Char(','), QStringLiteral("0,0"));
}

// Unlike MakeFloatDelphi(), this drops a minus sign and leaves empty input empty: "-2.5" gives
// "2,5".
QString MakeDouble(const QString &sDouble)
{
    QString r;
    for (QChar c : sDouble) {
        if (c == QLatin1Char('.'))
            r += QLatin1Char(',');
        else if (isDigit(c) || c == QLatin1Char(','))
            r += c;
    }
    return r;
}

QString MakeIntString(const QString &aString)
{
    // Leading blanks are accepted, as the number conversion accepts them; anything
    // else that is not an integer gives nothing.
    qsizetype i = 0;
    while (i < aString.size() && aString.at(i) == QLatin1Char(' '))
        ++i;
    bool ok = false;
    const qlonglong v = aString.mid(i).toLongLong(&ok);
    // The value must fit an int: 3000000000 converts to 64 bits but gives an empty string here.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return QString();
    // Writing the number back normalises it, so "007" becomes "7".
    return QString::number(v);
}

// Joins all digits and loses any sign: "12-34" gives "1234". There is no range check, so the
// result can be longer than an int can hold.
QString MakeValidIntString(const QString &aString)
{
    const QString r = keepOnly(aString, isDigit);
    return r.isEmpty() ? QStringLiteral("0") : r;
}

// Tests neither length nor check digit; text without digits gives an empty string, not "0".
QString MakeOrgNr(const QString &s)
{
    return keepOnly(s, isDigit);
}

// "+47 22 33 44 55" becomes "22334455", while a number starting with +46 keeps its prefix.
QString MakeValidPhoneNo(const QString &aString)
{
    QString r = keepOnly(aString, [](QChar c) { return isDigit(c) || c == QLatin1Char('+'); });
    if (r.contains(QLatin1String("+47")))
        r = r.mid(3, 99);
    return r;
}

QString MakeValidPhoneNoWithCountryCode(const QString &aString)
{
    QString r = keepOnly(aString, [](QChar c) { return isDigit(c) || c == QLatin1Char('+'); });
    // A plus sign is taken to mean that a country code is present; otherwise the Norwegian one is
    // put in front.
    if (!r.contains(QLatin1Char('+')))
        r.prepend(QStringLiteral("+47"));
    return r;
}

// Æ, Ø and Å are dropped along with punctuation, since isAsciiLetter() knows only A-Z and a-z:
// "AB-12 Ø" gives "AB12".
QString FiksvareId(const QString &s)
{
    return keepOnly(s, [](QChar c) { return isAsciiLetter(c) || isDigit(c); });
}

QString FiksBilInfo(const QString &s)
{
    return keepOnly(s, [](QChar c) { return isAsciiLetter(c) || isDigit(c) || c == QLatin1Char(' '); });
}

// Lower-case letters are removed, not raised: "Ab-12" gives "A12".
QString StrippSpesialTegn(const QString &s)
{
    return keepOnly(s, [](QChar c) {
        return isDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

QString StrippLinjeskiftNyttTegn(const QString &s, QChar tegn)
{
    QString r;
    for (QChar c : s) {
        // The CR carries the replacement and the LF is dropped, so a CRLF pair gives one
        // character, not two.
        if (c == QLatin1Char('\r'))
            r += tegn;
        else if (c != QLatin1Char('\n'))
            r += c;
    }
    return r;
}

QString StrippLinjeskift(const QString &s)
{
    return StrippLinjeskiftNyttTegn(s, QLatin1Char(' '));
}

QString StrippEtTegn(QChar t, const QString &s)
{
    return keepOnly(s, [t](QChar c) { return c != t; });
}

QString KasseTekst(const QString &s)
{
    return StrippEtTegn(QLatin1Char('"'), StrippLinjeskift(s));
}

// With length 5, "0" and "42" this gives "42000" when VJustering is true and "00042" when false.
// Tegn is added once per lacking position, so it must be a single character for the width to hold.
QString FyllBlanke(int Lengde, const QString &Tegn, const QString &Verdi, bool VJustering)
{
    // left() returns the whole text for a negative count; max() makes a negative length give an
    // empty field.
    QString r = Verdi.size() > Lengde ? Verdi.left(std::max(0, Lengde)) : Verdi;
    QString pad;
    for (qsizetype i = 0; i < Lengde - Verdi.size(); ++i)
        pad += Tegn;
    return VJustering ? r + pad : pad + r;
}

// Meant for a single raw value, not a whole address, because ":", "/" and "?" are escaped too.
// Text that is already escaped is escaped again: "%20" becomes "%2520". Characters not listed pass
// unchanged.
QString MakeUrl(const QString &s)
{
    QString r;
    for (QChar c : s) {
        const ushort u = c.unicode();
        // Tabs, line breaks and other control characters become a space as well.
        if (u <= 32) {
            r += QStringLiteral("%20");
            continue;
        }
        switch (u) {
        case '"': r += QStringLiteral("%22"); break;
        case '#': r += QStringLiteral("%23"); break;
        case '$': r += QStringLiteral("%24"); break;
        case '%': r += QStringLiteral("%25"); break;
        case '&': r += QStringLiteral("%26"); break;
        case '+': r += QStringLiteral("%2B"); break;
        case ',': r += QStringLiteral("%2C"); break;
        case '/': r += QStringLiteral("%2F"); break;
        case ':': r += QStringLiteral("%3A"); break;
        case ';': r += QStringLiteral("%3B"); break;
        case '<': r += QStringLiteral("%3C"); break;
        case '=': r += QStringLiteral("%3D"); break;
        case '>': r += QStringLiteral("%3E"); break;
        case '?': r += QStringLiteral("%3F"); break;
        case '[': r += QStringLiteral("%5B"); break;
        case '\\': r += QStringLiteral("%5C"); break;
        case ']': r += QStringLiteral("%5D"); break;
        case '^': r += QStringLiteral("%5E"); break;
        case '{': r += QStringLiteral("%7B"); break;
        case '|': r += QStringLiteral("%7C"); break;
        case '}': r += QStringLiteral("%7D"); break;
        case '`': r += QStringLiteral("%60"); break;
        // An apostrophe shares the escape of the acute accent, U+00B4.
        case '\'':
        case 0x00B4: r += QStringLiteral("%C2%B4"); break;
        case 0x00A3: r += QStringLiteral("%C2%A3"); break;
        case 0x00A4: r += QStringLiteral("%C2%A4"); break;
        case 0x00A7: r += QStringLiteral("%C2%A7"); break;
        case 0x00A8: r += QStringLiteral("%C2%A8"); break;
        // The escapes are the UTF-8 bytes: Å, U+00C5, is C3 85.
        case 0x00C5: r += QStringLiteral("%C3%85"); break;
        case 0x00C6: r += QStringLiteral("%C3%86"); break;
        case 0x00D8: r += QStringLiteral("%C3%98"); break;
        case 0x00E5: r += QStringLiteral("%C3%A5"); break;
        case 0x00E6: r += QStringLiteral("%C3%A6"); break;
        case 0x00F8: r += QStringLiteral("%C3%B8"); break;
        default: r += c;
        }
    }
    return r;
}

// The quotes are part of the result, so the caller must not add its own. An invalid date leaves
// the date part empty.
QString DateToSQLStr(const QDateTime &aDate, bool EndOfDay)
{
    return QLatin1Char('\'') + aDate.date().toString(QStringLiteral("yyyyMMdd")) +
           (EndOfDay ? QStringLiteral(" 23:59:59'") : QStringLiteral(" 00:00:00'"));
}

QString ShortMonthNames(int i)
{
    static const char *names[] = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun",
                                  "Jul", "Aug", "Sep", "Okt", "Nov", "Des"};
    return i >= 1 && i <= 12 ? QString::fromLatin1(names[i - 1]) : QString();
}

// QDate::dayOfWeek() counts Monday as 1, so it must be converted first: dayOfWeek() % 7 + 1 turns
// Sunday's 7 into 1.
QString LongDayNames(int i)
{
    static const char *names[] = {"Søndag", "Mandag", "Tirsdag", "Onsdag",
                                  "Torsdag", "Fredag", "Lørdag"};
    // The names contain ø, so they are read as UTF-8; fromLatin1() would garble them.
    return i >= 1 && i <= 7 ? QString::fromUtf8(names[i - 1]) : QString();
}

int InvertColor(int Color)
{
    const int r = Color & 0xFF, g = (Color >> 8) & 0xFF, b = (Color >> 16) & 0xFF;
    // Dark backgrounds get a near-white text, 0x00F0FBFF, and others get black. A red of 128 alone
    // sums to 128 and counts as dark; full red, 255, already gets black.
    return r + g + b <= 250 ? 15793151 : 0;
}

// Red sits in the low byte, the reverse of QRgb, so 255 is pure red and a QRgb must not be passed
// here.
QColor ColorFromValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Alpha is lost.
int ColorToValue(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor InvertColor(const QColor &background)
{
    return ColorFromValue(InvertColor(ColorToValue(background)));
}

// A null or blank setting keeps the default from TDisplayFormats. Trimming is only for the test;
// the format is stored with its blanks.
TDisplayFormats SetFormats(const QVariant &IN_DATOFORMAT, const QVariant &IN_FLYTTALLFORMAT)
{
    TDisplayFormats f;
    if (!IN_DATOFORMAT.isNull() && !IN_DATOFORMAT.toString().trimmed().isEmpty())
        f.sDateFormat = IN_DATOFORMAT.toString();
    if (!IN_FLYTTALLFORMAT.isNull() && !IN_FLYTTALLFORMAT.toString().trimmed().isEmpty())
        f.sFloatFormat = IN_FLYTTALLFORMAT.toString();
    return f;
}

} // namespace Conversions
