/*
 * Turns the text of a vCard into a VCard in stages. unfold() rebuilds the logical lines,
 * parseLine() splits each into name, parameters and raw value, the quoted-printable decoder
 * restores the characters, and components() splits the value and undoes its escapes.
 * VCard::parse() runs these stages line by line and keeps no state between lines except the card
 * it fills. The joining has to come first, because a value can only be decoded and split when it
 * is whole.
 */
#include "vcard.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace platform {

namespace {

struct Property
{
    QString name; // upper case, group prefix removed
    QStringList types;
    QString encoding; // upper case
    QString charset;
    QString value; // raw, before decoding
};

bool isQuotedPrintable(const QString &nameAndParams)
{
    return nameAndParams.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
}

// Logical lines: line breaks of any kind, folding (a break followed by a blank or a tab)
// and the soft line breaks of quoted-printable values ("=" at the end of a line).
QStringList unfold(const QString &text)
{
    const QStringList physical = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QStringList lines;
    bool qpContinues = false;
    for (const QString &line : physical) {
        // The soft break is tested before ordinary folding, so a continuation that starts with a
        // blank keeps that blank as part of the value. "NOTE;QUOTED-PRINTABLE:ab=" followed by "
        // cd" becomes "...:ab cd".
        if (qpContinues && !lines.isEmpty()) {
            lines.last().chop(1); // the soft break's "="
            lines.last() += line;
        } else if (!lines.isEmpty() && !line.isEmpty() &&
                   (line.at(0) == QLatin1Char(' ') || line.at(0) == QLatin1Char('\t'))) {
            lines.last() += line.mid(1);
        } else {
            lines << line;
        }
        const QString &cur = lines.last();
        const qsizetype colon = cur.indexOf(QLatin1Char(':'));
        // Worked out again from the joined line, so a value broken over three or more lines keeps
        // continuing. The encoding is looked for only before the colon; the same word inside a
        // value does not count.
        qpContinues =
            colon > 0 && isQuotedPrintable(cur.left(colon)) && cur.endsWith(QLatin1Char('='));
    }
    return lines;
}

// The first colon outside a quoted parameter value ends the name and its parameters.
qsizetype valueStart(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(':') && !quoted)
            return i;
    }
    return -1;
}

bool parseLine(const QString &line, Property &p)
{
    const qsizetype colon = valueStart(line);
    // Rejects a line without a colon (-1) as well as one that starts with a colon (0) and so has
    // no name.
    if (colon <= 0)
        return false;
    const QStringList parts = line.left(colon).split(QLatin1Char(';'));
    p.name = parts.first().trimmed().toUpper();
    // A group prefix ends at the last dot: "item1.TEL" becomes "TEL".
    const qsizetype dot = p.name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        p.name = p.name.mid(dot + 1);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        // A bare parameter is either one of the known encodings or a type, so "TEL;HOME;PREF"
        // gives the types HOME and PREF.
        if (eq < 0) {
            const QString bare = param.toUpper();
            if (bare == QLatin1String("QUOTED-PRINTABLE") || bare == QLatin1String("BASE64") ||
                bare == QLatin1String("8BIT") || bare == QLatin1String("7BIT"))
                p.encoding = bare;
            else if (!bare.isEmpty())
                p.types << bare;
            continue;
        }
        const QString key = param.left(eq).trimmed().toUpper();
        QString val = param.mid(eq + 1).trimmed();
        // The quotes go before the split at commas, so TYPE="HOME,PREF" gives two types, as the
        // unquoted form does.
        val.remove(QLatin1Char('"'));
        if (key == QLatin1String("TYPE")) {
            for (const QString &t : val.split(QLatin1Char(','), Qt::SkipEmptyParts))
                p.types << t.trimmed().toUpper();
        } else if (key == QLatin1String("ENCODING")) {
            p.encoding = val.toUpper();
        } else if (key == QLatin1String("CHARSET")) {
            p.charset = val;
        }
    }
    p.value = line.mid(colon + 1);
    return true;
}

// Tries the named charset, then UTF-8, then Windows-1252. A charset name that Qt does not know is
// no failure; it falls through to the UTF-8 attempt.
QString decodeBytes(const QByteArray &bytes, const QString &charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder named(charset.toLatin1().constData());
        if (named.isValid())
            return named.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() returns a lazy result, and storing it in a QString is what runs the decoder. With
    // "auto" here, hasError() would be asked before anything was decoded.
    const QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    QStringDecoder ansi("windows-1252");
    return ansi.decode(bytes);
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Collects bytes first and decodes them together, since one character may take several escapes:
// "=C3=B8" gives the bytes C3 B8, which are "ø" in UTF-8. A "=" without two hex digits after it
// stays as it is.
QString decodeQuotedPrintable(const QString &value, const QString &charset)
{
    QByteArray bytes;
    // The text arrived decoded already; characters outside ASCII are kept as UTF-8.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('=') && i + 2 < value.size() && hexValue(value.at(i + 1)) >= 0 &&
            hexValue(value.at(i + 2)) >= 0) {
            bytes += char(hexValue(value.at(i + 1)) * 16 + hexValue(value.at(i + 2)));
            i += 2;
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    return decodeBytes(bytes, charset);
}

// Components split on unescaped ";", each with the escapes of 3.0 undone.
QStringList components(const QString &value)
{
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash takes the next character literally, so "a\;b;c" gives "a;b" and "c"; "\n"
        // and "\N" become a line break. A backslash at the very end has nothing to escape and is
        // kept.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            if (n == QLatin1Char('n') || n == QLatin1Char('N'))
                cur += QLatin1Char('\n');
            else
                cur += n;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last component has no separator after it. An empty value therefore still gives one empty
    // component.
    out << cur;
    return out;
}

// Lets the callers read fixed positions from a value that ends early; a component that is not
// there comes back as an empty string.
QString component(const QStringList &c, int i)
{
    return i < c.size() ? c.at(i) : QString();
}

} // namespace

bool VCardTelephone::has(const char *type) const
{
    return Types.contains(QString::fromLatin1(type), Qt::CaseInsensitive);
}

// Compares the counts and then looks up each wanted type. Repeated types on the telephone count
// once, but the caller's list must not repeat a type, because its size is compared as given.
bool VCardTelephone::hasExactly(std::initializer_list<const char *> types) const
{
    QStringList mine = Types;
    mine.removeDuplicates();
    if (mine.size() != qsizetype(types.size()))
        return false;
    for (const char *t : types)
        if (!has(t))
            return false;
    return true;
}

VCard VCard::parse(const QString &text)
{
    VCard card;
    for (const QString &line : unfold(text)) {
        // A new Property for each line, so that types and encoding do not carry over to the next.
        Property p;
        if (!parseLine(line, p))
            continue;
        QString value = p.value;
        if (p.encoding == QLatin1String("QUOTED-PRINTABLE"))
            value = decodeQuotedPrintable(value, p.charset);
        else if (p.encoding == QLatin1String("BASE64") || p.encoding == QLatin1String("B"))
            continue; // pictures and sounds
        // A repeated VERSION, N or FN replaces the earlier one, while ADR, TEL and EMAIL add to
        // their lists. BEGIN and END match no branch, so two cards in one text would run together
        // into one.
        if (p.name == QLatin1String("VERSION")) {
            card.Version = value.trimmed();
        } else if (p.name == QLatin1String("N")) {
            const QStringList c = components(value);
            card.Name.SurName = component(c, 0);
            card.Name.FirstName = component(c, 1);
        } else if (p.name == QLatin1String("FN")) {
            // FN is a single text, not a list. components() is used here for its unescaping, and
            // the join puts back any plain ";" it split on; TEL and EMAIL do the same.
            card.Name.FormattedName = components(value).join(QLatin1Char(';'));
        } else if (p.name == QLatin1String("ADR")) {
            const QStringList c = components(value);
            VCardAddress a;
            a.POBox = component(c, 0);
            a.ExtendedAddress = component(c, 1);
            a.StreetAddress = component(c, 2);
            a.Locality = component(c, 3);
            a.Region = component(c, 4);
            a.PostalCode = component(c, 5);
            a.Country = component(c, 6);
            a.Types = p.types;
            card.Addresses << a;
        } else if (p.name == QLatin1String("TEL")) {
            card.Telephones << VCardTelephone{components(value).join(QLatin1Char(';')), p.types};
        } else if (p.name == QLatin1String("EMAIL")) {
            card.EmailAddresses << components(value).join(QLatin1Char(';'));
        }
    }
    return card;
}

} // namespace platform
