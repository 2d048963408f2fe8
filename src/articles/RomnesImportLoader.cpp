/*
 * Feeds a semicolon-separated file to PostgreSQL's COPY. LesKolonner builds a typed column list
 * from the catalogue; the same list then names the columns in CopySql and drives the field checks
 * in KonverterLinje, so its order must be the order of the fields in the file. LastFil ties these
 * together: copyIn asks a callback for chunks, and the callback reads, decodes and converts lines
 * until a chunk is full. A refused line leaves the callback as a platform::Error.
 */
#include "RomnesImportLoader.h"

#include "platform/connection.h"
#include "platform/errors.h"

#include <QIODevice>
#include <QSqlQuery>
#include <charconv>
#include <cmath>
#include <limits>

namespace RomnesImportLoader {

namespace {

// ASCII digits only. QChar::isDigit also takes digits of other scripts, which erTall could not
// narrow to char.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number as the files write it: a decimal point, an optional exponent.
bool erTall(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i]))
        ++i, ++digits;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(s[i]))
            ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and "-" are
    // refused.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        qsizetype exp = 0;
        while (i < n && isDigit(s[i]))
            ++i, ++exp;
        // An exponent needs one to three digits: "1e5" goes on, "1e" and "1e0005" are refused.
        if (exp == 0 || exp > 3)
            return false;
    }
    // Anything left over means the text is not a plain number. The limit of 64 also keeps the copy
    // below within buf.
    if (i != n || n > 64)
        return false;
    // The server refuses what a double cannot hold, too large or too small to be told
    // from 0, so the line is refused here with its number.
    // from_chars reads the point whatever the process's locale, and takes no "+".
    char buf[72];
    qsizetype k = 0, m = 0;
    // s[0] exists, since an empty text was already refused for having no digits.
    if (s[0] == QLatin1Char('+'))
        ++k;
    // Only ASCII characters get past the walk above, so narrowing them to char loses nothing.
    for (; k < n; ++k)
        buf[m++] = char(s[k].unicode());
    double d = 0;
    const auto r = std::from_chars(buf, buf + m, d);
    // "1e999" has a valid form and comes this far, but from_chars reports it as out of range.
    return r.ec == std::errc() && r.ptr == buf + m && std::isfinite(d);
}

// Parses in 64 bits first and compares with the column's range afterwards, so 40000 parses but is
// refused for a Smallint.
bool erHeltall(QStringView s, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    // toLongLong takes blanks; the server would too, but the check keeps one form.
    for (QChar c : s)
        if (!isDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
    return true;
}

// Appends the text as UTF-8; the common all-ASCII field without a temporary.
void appendUtf8(QByteArray &out, QStringView v)
{
    for (QChar c : v)
        if (c.unicode() >= 0x80) {
            // One character outside ASCII sends the whole text through toUtf8. Nothing has been
            // appended yet, so returning here leaves no half-written field.
            out += v.toUtf8();
            return;
        }
    // Every character is now known to take one byte, so `out` grows once by v.size() and is filled
    // in place.
    const qsizetype at = out.size();
    out.resize(at + v.size());
    char *p = out.data() + at;
    for (QChar c : v)
        *p++ = char(c.unicode());
}

// Strips spaces at the end only; leading spaces and tabs stay. A text of nothing but spaces
// becomes empty and so is loaded as null.
QStringView rtrim(QStringView s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.left(e);
}

} // namespace

// to_regclass gives null for an unknown table, so the query returns no rows and the first name
// asked for raises the missing-column error.
QVector<Kolonne> LesKolonner(platform::Connection &c, const QString &tabell,
                             const QStringList &navn)
{
    // The type's own name, or its domain's (vcN: a text of at most N characters).
    QSqlQuery q = c.exec(QStringLiteral(
                             "SELECT lower(a.attname), t.typname, coalesce(b.typname, t.typname)"
                             "  FROM pg_attribute a"
                             "  JOIN pg_type t ON t.oid = a.atttypid"
                             "  LEFT JOIN pg_type b ON b.oid = t.typbasetype"
                             " WHERE a.attrelid = to_regclass(:t) AND a.attnum > 0"
                             "   AND NOT a.attisdropped"),
                         {{QStringLiteral("t"), tabell}});
    QHash<QString, Kolonne> found;
    while (q.next()) {
        Kolonne k;
        k.navn = q.value(0).toString();
        const QString type = q.value(1).toString();
        const QString base = q.value(2).toString();
        // Types not listed here stay Tekst and go to the server without a check of their form.
        if (base == QLatin1String("float8") || base == QLatin1String("float4")
            || base == QLatin1String("numeric"))
            k.type = Kolonnetype::Tall;
        else if (base == QLatin1String("int4") || base == QLatin1String("int8"))
            k.type = Kolonnetype::Heltall;
        else if (base == QLatin1String("int2"))
            k.type = Kolonnetype::Smallint;
        // "vc40" gives a width of 40. If the rest of the name is not a number, toInt gives 0,
        // which means no limit.
        if (type.startsWith(QLatin1String("vc")))
            k.bredde = type.mid(2).toInt();
        found.insert(k.navn, k);
    }
    QVector<Kolonne> out;
    for (const QString &n : navn) {
        const auto it = found.constFind(n.toLower());
        if (it == found.constEnd())
            throw platform::Error(
                QStringLiteral("Tabellen %1 mangler kolonnen %2.").arg(tabell, n));
        out << *it;
    }
    return out;
}

QString CopySql(const QString &tabell, const QVector<Kolonne> &kolonner)
{
    QStringList names;
    for (const Kolonne &k : kolonner)
        names << k.navn;
    // CSV with a quote character no file holds, so that '"' and '\' stay as they are.
    return QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FORMAT csv, DELIMITER ';',"
                          " QUOTE E'\\x01', NULL '')")
        .arg(tabell, names.join(QLatin1Char(',')));
}

QString KonverterLinje(QStringView line, const QVector<Kolonne> &kolonner, QByteArray &out)
{
    // CopySql uses character 1 as the quote, so this refusal keeps a field from opening a quoted
    // section. It also keeps stray line breaks from splitting a row.
    for (QChar ch : line)
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\t'))
            return QStringLiteral("Linjen har et kontrolltegn (kode %1).").arg(ch.unicode());
    // There is no quoting, so every ";" separates: "a;b;" has three fields, the last one empty.
    const qsizetype fields = line.count(QLatin1Char(';')) + 1;
    if (fields != kolonner.size())
        return QStringLiteral("Linjen har %1 felt, men skal ha %2.")
            .arg(fields)
            .arg(kolonner.size());
    // Where this row begins in the chunk. A field refused later cuts back to here, dropping the
    // half-written row but keeping the rows before it.
    const qsizetype start = out.size();
    qsizetype from = 0;
    for (int i = 0; i < kolonner.size(); ++i) {
        qsizetype to = line.indexOf(QLatin1Char(';'), from);
        if (to < 0)
            to = line.size();
        const QStringView raw = line.mid(from, to - from);
        from = to + 1;
        const Kolonne &k = kolonner[i];
        if (i > 0)
            out += ';';
        if (k.type == Kolonnetype::Tekst) {
            const QStringView v = rtrim(raw);
            // Measured after trimming, so with a width of 3 "abc  " is accepted and "abcd" is
            // refused.
            if (k.bredde > 0 && v.size() > k.bredde) {
                out.truncate(start);
                return QStringLiteral("Feltet %1 (%2) har %3 tegn, men kan ha høyst %4.")
                    .arg(i + 1)
                    .arg(k.navn.toUpper())
                    .arg(v.size())
                    .arg(k.bredde);
            }
            appendUtf8(out, v);
            continue;
        }
        // Numbers lose blanks on both sides. An empty one writes nothing between the separators,
        // which COPY reads as null.
        const QStringView v = raw.trimmed();
        if (v.isEmpty())
            continue;
        bool ok = false;
        switch (k.type) {
        case Kolonnetype::Tall: ok = erTall(v); break;
        case Kolonnetype::Heltall:
            ok = erHeltall(v, std::numeric_limits<qint32>::min(),
                           std::numeric_limits<qint32>::max());
            break;
        case Kolonnetype::Smallint: ok = erHeltall(v, -32768, 32767); break;
        case Kolonnetype::Tekst: break;
        }
        if (!ok) {
            out.truncate(start);
            return QStringLiteral("Feltet %1 (%2) er ikke %3: \"%4\".")
                .arg(i + 1)
                .arg(k.navn.toUpper(),
                     k.type == Kolonnetype::Tall ? QStringLiteral("et tall med desimalpunktum")
                                                 : QStringLiteral("et heltall"),
                     v.toString());
        }
        appendUtf8(out, v);
    }
    out += '\n';
    return {};
}

qint64 LastFil(platform::Connection &c, QIODevice &file, const QString &path,
               const QString &tabell, const QVector<Kolonne> &kolonner, QStringDecoder &decoder,
               const std::function<void(qint64)> &mellom, qint64 chunkBytes)
{
    RomnesImportFormat::LinjeLeser leser(file, chunkBytes);
    QByteArray line;
    QString text;
    const auto decode = [&] {
        // Into the same buffer line after line; no line of these code pages grows.
        text.resize(decoder.requiredSpace(line.size()));
        QChar *end = decoder.appendToBuffer(text.data(), line);
        // requiredSpace is an upper bound, so the text is cut back to where the decoder stopped
        // writing.
        text.truncate(end - text.constData());
    };
    // The callback returns true with a full chunk and false at the end of the file, when the chunk
    // may still hold the last rows.
    return c.copyIn(CopySql(tabell, kolonner), [&](QByteArray &chunk) {
        // Runs before each chunk is filled, the first one included.
        if (mellom)
            mellom(leser.bytesLest());
        // The size is tested before each line, so the last line can run past chunkBytes; the extra
        // 4096 bytes spare a reallocation for ordinary lines.
        chunk.reserve(int(chunkBytes + 4096));
        while (chunk.size() < chunkBytes) {
            if (!leser.neste(line))
                return false;
            decode();
            const QString reason = KonverterLinje(text, kolonner, chunk);
            if (!reason.isEmpty())
                throw platform::Error(
                    RomnesImportFormat::LinjeFeilmelding(leser.linjenr(), path, text)
                    + QLatin1Char('\r') + reason);
        }
        return true;
    });
}

} // namespace RomnesImportLoader
