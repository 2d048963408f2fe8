/*
 * Reads, converts and formats the values of one dataset column. A Field holds no value itself:
 * reads ask the dataset for the value at its current record, and writes go back through the
 * dataset's storeValue. On the way in, convert turns typed text or other types into the field's
 * type or throws. On the way out, editText gives text that can be typed back, while displayText
 * applies the display format through formatValue. The free functions hold the number and date
 * rules that these share.
 */
#include "field.h"

#include "dataset.h"
#include "platform/errors.h"

#include <QLocale>
#include <QRegularExpression>

namespace platform {

Field::Field(Dataset *dataset, QString name, FieldKind kind, QMetaType type)
    : m_dataset(dataset), m_name(std::move(name)), m_kind(kind), m_type(type)
{}

QVariant Field::value() const
{
    return m_dataset->fieldValue(*this);
}

bool Field::isNull() const
{
    return value().isNull();
}

// Dates take the editor's form, such as 05.03.2024. Numbers use QVariant's own text with a decimal
// point, unlike editText, which follows the default locale.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return editText();
    return v.toString();
}

int Field::asInteger() const
{
    const QVariant v = value();
    // Text that is not a whole number gives 0, as does a null value.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toInt();
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    return value().toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Only "1" and "true" in either case count as true in text, so the text "2" is false while the
    // number 2 is true.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") ||
               s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return v.toLongLong() != 0;
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date becomes the first moment of that day in local time.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QVariant Field::oldValue() const
{
    return m_dataset->fieldOldValue(*this);
}

QString Field::displayText() const
{
    return formatValue(value(), m_displayFormat);
}

QString Field::editText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale l;
        // Group separators are left out so the text stays easy to edit. The decimal sign is the
        // locale's; with a comma, 1234.5 shows as "1234,5", which convert reads back as 1234.5.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is shown as a date alone. parseDateTime reads that back as
        // midnight, so the value survives an edit.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

void Field::setValue(const QVariant &v)
{
    m_dataset->storeValue(*this, v, true);
}

void Field::setValueSilently(const QVariant &v)
{
    m_dataset->storeValue(*this, v, false);
}

void Field::setAsString(const QString &s)
{
    setValue(QVariant(s));
}

void Field::setAsBoolean(bool v)
{
    // Number fields get 1 or 0, and asBoolean reads both forms back.
    if (m_type.id() == QMetaType::Bool)
        setValue(v);
    else
        setValue(v ? 1 : 0);
}

Dataset *Field::lookupDataset() const
{
    // The pointer is kept as a QObject because the header only forward-declares Dataset. It turns
    // null when the lookup dataset is destroyed, so callers must check it.
    return static_cast<Dataset *>(m_lookupDataset.data());
}

// Only records the link. The field's kind is fixed in the constructor, so this does not turn a
// data field into a lookup field.
void Field::setLookup(Dataset *lookupDataset, const QString &keyFields,
                      const QString &lookupKeyFields, const QString &resultField)
{
    m_lookupDataset = lookupDataset;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_resultField = resultField;
}

namespace {

QString normalisedNumber(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    if (s.contains(QLatin1Char(',')) && s.contains(QLatin1Char('.')))
        s.remove(QLatin1Char('.')); // "1.234,50"
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// Tries the formats in order and takes the first that fits the whole text, with ISO as the last
// resort. Unreadable text gives an invalid QDateTime, which the caller must check.
QDateTime parseDateTime(const QString &text)
{
    static const char *formats[] = {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy",
                                    "d.M.yyyy HH:mm",      "d.M.yyyy",         "dd.MM.yy",
                                    "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
    const QString s = text.trimmed();
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) {
            // Qt reads two-digit years as 19xx. Years below 1950 move up a century: "05.03.24"
            // becomes 2024, while "05.03.75" stays 1975.
            if (QLatin1String(f) == QLatin1String("dd.MM.yy") && dt.date().year() < 1950)
                dt = dt.addYears(100);
            return dt;
        }
    }
    return QDateTime::fromString(s, Qt::ISODate);
}

} // namespace

// Returns a null value for null input, passes matching types through unchanged, and throws Error
// when the value does not fit. The result may be wider than the field's type: text for a Short
// field gives an int, and for a Float field a double.
QVariant Field::convert(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const int target = m_type.id();
    if (!m_type.isValid() || v.typeId() == target)
        return v;
    // Always throws; the return type is there only so that each branch can end with "return
    // refuse()".
    const auto refuse = [&]() -> QVariant {
        throw Error(QStringLiteral("\"%1\" er ikke en gyldig verdi for %2")
                        .arg(v.toString(), displayLabel()));
    };
    if (v.typeId() == QMetaType::QString && target != QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Blank text in a field that is not text means no value, so emptying a cell stores null
        // rather than being refused.
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        switch (target) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong: {
            // Only whole numbers pass: "1 234" gives 1234, but "12,5" becomes "12.5" and is
            // refused rather than rounded.
            const qint64 i = normalisedNumber(s).toLongLong(&ok);
            if (!ok)
                return refuse();
            return target == QMetaType::LongLong ? QVariant(i) : QVariant(int(i));
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = normalisedNumber(s).toDouble(&ok);
            if (!ok)
                return refuse();
            return d;
        }
        case QMetaType::Bool:
            if (s == QLatin1String("1") ||
                s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (s == QLatin1String("0") ||
                s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            return refuse();
        case QMetaType::QDate: {
            const QDateTime dt = parseDateTime(s);
            if (!dt.isValid())
                return refuse();
            return dt.date();
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = parseDateTime(s);
            if (!dt.isValid())
                return refuse();
            return dt;
        }
        default:
            break;
        }
    }
    if (target == QMetaType::QDate && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (target == QMetaType::QDateTime && v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if ((target == QMetaType::Int || target == QMetaType::Short) && v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // QVariant::convert changes its object even when it fails, so it works on a copy and the
    // refusal message can still quote the original value.
    QVariant c = v;
    if (!c.convert(m_type))
        return refuse();
    return c;
}

namespace {

// The shop's date formats (d, m, y, h, n, s, z; "mm" right after an hour is minutes).
QString qtDateFormat(const QString &f)
{
    QString out;
    bool afterHour = false;
    const int n = int(f.size());
    for (int i = 0; i < n;) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied as a Qt literal, with apostrophes inside it doubled. A quote
            // that is never closed runs to the end of the format.
            const int end = int(f.indexOf(c, i + 1));
            const QString lit = f.mid(i + 1, (end < 0 ? n : end) - i - 1);
            out += QLatin1Char('\'') +
                   QString(lit).replace(QLatin1String("'"), QLatin1String("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        int j = i;
        while (j < n && f.at(j).toLower() == lc)
            ++j;
        const int len = j - i;
        switch (lc.unicode()) {
        case 'd':
            out += QString(len, QLatin1Char('d'));
            break;
        case 'm':
            // Three or more letters still mean a month name, even after an hour. Once used, the
            // flag is cleared, so a second "mm" is a month again.
            if (afterHour && len <= 2)
                out += QString(len, QLatin1Char('m'));
            else
                out += QString(len, QLatin1Char('M'));
            afterHour = false;
            break;
        case 'y':
            out += len <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
            out += QString(len, QLatin1Char('H'));
            afterHour = true;
            break;
        case 'n':
            out += QString(len, QLatin1Char('m'));
            break;
        case 's':
            out += QString(len, QLatin1Char('s'));
            break;
        case 'z':
            out += QString(len, QLatin1Char('z'));
            break;
        default:
            // Other letters are quoted because Qt would read some of them, such as "t" or "a", as
            // format codes.
            if (c.isLetter())
                out += QLatin1Char('\'') + QString(len, c) + QLatin1Char('\'');
            else
                out += f.mid(i, len);
            break;
        }
        // Separators leave the flag alone, so the colon in "hh:mm" does not break the link.
        // Another letter does: in "hh dd.mm" the "mm" is a month.
        if (c.isLetter() && lc != QLatin1Char('h') && lc != QLatin1Char('m'))
            afterHour = false;
        i = j;
    }
    return out;
}

// Reads the format as an optional prefix, one run of placeholders and a suffix. The comma and
// point in the pattern only switch on grouping and decimals; the signs printed are those of the
// default locale.
QString formatNumber(double d, const QString &format)
{
    QString f = format.section(QLatin1Char(';'), d < 0 && format.contains(QLatin1Char(';')) ? 1 : 0,
                               d < 0 && format.contains(QLatin1Char(';')) ? 1 : 0);
    // The second section brings its own mark for negatives, so the sign is dropped: -5 in
    // "0.00;(0.00)" gives 5.00 in parentheses.
    if (d < 0 && format.contains(QLatin1Char(';')))
        d = -d;
    static const QRegularExpression core(QStringLiteral("[#0,]*(\\.[#0]*)?"));
    QRegularExpressionMatch best;
    auto it = core.globalMatch(f);
    while (it.hasNext()) {
        auto m = it.next();
        // The longest match wins, since punctuation in the prefix matches too. In "kr. #,##0.00"
        // the point after "kr" is one character long and loses to the eight of the pattern.
        if (m.capturedLength() > best.capturedLength())
            best = m;
    }
    // A section without placeholders is returned as it stands, without the number.
    if (!best.hasMatch() || best.capturedLength() == 0)
        return f;
    const QString pattern = best.captured(0);
    const QString prefix = f.left(best.capturedStart()), suffix = f.mid(best.capturedEnd());
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const QString decimals = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int maxDec = int(decimals.size());
    const int minDec = int(decimals.count(QLatin1Char('0')));
    QLocale l;
    if (!pattern.contains(QLatin1Char(',')))
        l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = l.toString(d, 'f', maxDec);
    // Zeros beyond the required decimals are cut. With "0.0##" there are one to three decimals:
    // 2.5 is first "2.500" and ends as "2.5", while 2 ends as "2.0".
    if (maxDec > minDec) {
        const QChar point = l.decimalPoint().at(0);
        int keep = int(s.size());
        int dec = maxDec;
        while (dec > minDec && s.at(keep - 1) == QLatin1Char('0')) {
            --keep;
            --dec;
        }
        s.truncate(keep);
        // With "#.##", 2 loses both decimals, and the decimal sign left at the end goes too.
        if (dec == 0 && s.endsWith(point))
            s.chop(1);
    }
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    // Without a 0 before the point, a leading zero is not shown: "#.##" turns 0.5 into the decimal
    // sign and 5, and 0 into empty text.
    if (!intPart.contains(QLatin1Char('0')) &&
        (s == QLatin1String("0") || s.startsWith(QLatin1String("0") + l.decimalPoint())))
        s.remove(0, 1);
    return prefix + s + suffix;
}

} // namespace

// Chooses by the type of the value itself, not of a field. Null gives empty text whatever the
// format, and an empty format gives the same text as Field::editText.
QString formatValue(const QVariant &v, const QString &format)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (format.isEmpty()) {
            QLocale l;
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            return l.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        }
        return formatNumber(v.toDouble(), format);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        if (format.isEmpty())
            return v.toString();
        return formatNumber(v.toDouble(), format);
    // Day and month names ("ddd", "MMMM") in the shop's language, not the C locale's.
    case QMetaType::QDate:
        return QLocale().toString(v.toDate(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy")
                                                               : qtDateFormat(format));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (format.isEmpty())
            return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy")
                                                        : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return QLocale().toString(dt, qtDateFormat(format));
    }
    // Text, booleans and other types ignore the format.
    default:
        return v.toString();
    }
}

} // namespace platform
