#include "tyres/TyreCalculator.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <utility>

TTyreSqlCondition operator+(TTyreSqlCondition a, const QString &text)
{
    a.sql += text;
    return a;
}

TTyreSqlCondition operator+(const QString &text, TTyreSqlCondition a)
{
    a.sql.prepend(text);
    return a;
}

TTyreSqlCondition operator+(TTyreSqlCondition a, const TTyreSqlCondition &b)
{
    a.sql += b.sql;
    for (auto it = b.params.cbegin(); it != b.params.cend(); ++it) {
        Q_ASSERT_X(!a.params.contains(it.key()) || a.params.value(it.key()) == it.value(),
                   "TTyreSqlCondition", "one placeholder name bound to two values");
        a.params.insert(it.key(), it.value());
    }
    return a;
}

int SpeedSymbolIndex(const QString &symbol)
{
    const QString s = symbol.trimmed();
    for (int i = 0; i < int(SpeedSymbols.size()); ++i) {
        if (s.compare(QLatin1String(SpeedSymbols[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

// A size without aspect ratio is measured as its nominal series, never as a bare rim.
long double effectiveProfile(double profile)
{
    return profile > 0 ? profile : NoProfileSeries;
}

// The values a loop of the search tries: `own` alone, or from `from` up to but excluding
// `toExcl` (at least once). Values of zero or less are no size and are left out, except
// the base's own value (a rim or width of 0 means "not given" there).
QList<double> candidateValues(double own, bool widen, double from, double toExcl, double step)
{
    if (!widen)
        return {own};
    QList<double> out;
    double x = from;
    do {
        if (x > 0 || x == own)
            out.append(x);
        x += step;
    } while (x < toExcl);
    return out;
}

// One placeholder per distinct value, so that hundreds of groups bind a few dozen values.
class PlaceholderSet
{
public:
    PlaceholderSet(QString prefix, QVariantMap &params)
        : m_prefix(std::move(prefix)), m_params(params)
    {}
    QString operator()(double value)
    {
        for (const auto &[v, name] : std::as_const(m_names)) {
            if (v == value)
                return name;
        }
        const QString name = m_prefix + QString::number(m_names.size());
        m_names.append({value, name});
        m_params.insert(name.mid(1), value);
        return name;
    }

private:
    QString m_prefix;
    QVariantMap &m_params;
    QList<std::pair<double, QString>> m_names;
};

QString seasonAndStudPrefix(bool su, bool wi, bool pi, bool pf)
{
    if (su && !wi)
        return QStringLiteral(
            "((de_sommer = 1 and de_vinter = 0 ) or (de_sommer = 0 and de_vinter = 0 ))");
    if (su && wi) {
        if (pi && pf)
            return QStringLiteral(
                "((de_sommer = 1 or de_vinter = 1) or (de_sommer = 0 and de_vinter = 0)) ");
        if (pi)
            return QStringLiteral("(de_sommer = 1 or de_vinter = 1) and de_pigg = 1 ");
        if (pf)
            return QStringLiteral("(((de_sommer = 1 or de_vinter = 1) and de_pigg = 0) or "
                                  "(de_sommer = 0 and de_vinter = 0 and de_pigg = 0))");
        return QStringLiteral(
            "((de_sommer = 1 or de_vinter = 1) or (de_sommer = 0 and de_vinter = 0))");
    }
    if (wi) {
        if (pi && pf)
            return QStringLiteral("de_sommer = 0 and de_vinter = 1 ");
        if (pi)
            return QStringLiteral("de_sommer = 0 and de_vinter = 1 and de_pigg = 1");
        if (pf)
            return QStringLiteral("de_sommer = 0 and de_vinter = 1 and de_pigg = 0");
        return QStringLiteral("de_sommer = 0 and de_vinter = 1");
    }
    return QString();
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDelimiter(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/') ||
           c == QLatin1Char('X');
}

bool allDigits(const QString &t)
{
    for (QChar c : t) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// A number written with the workstation's decimal separator.
bool readLocaleNumber(const QString &text, double &value)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

double TTyreCalculator::RollingCircumference(const TTyreDim &d)
{
    const long double diameter =
        effectiveProfile(d.Profile) / 100 * d.Width * 2 + (long double)d.OrgHeight * 25.4L;
    return double(diameter * 3.05L);
}

bool TTyreCalculator::IsEquivalentSize(const TTyreDim &candidate, const TTyreDim &base)
{
    const long double a = RollingCircumference(candidate);
    const long double r = RollingCircumference(base);
    if (a == 0)
        return false;
    const long double deviation = std::fabs((a - r) * 100 / a);
    return deviation < 5; // false for NaN as well
}

void TTyreCalculator::setBaseTyreDim(const TTyreDim &v)
{
    fBaseTyreDim = v;
    fTireDimensions.clear();
    const double H = v.Height, W = v.Width, P = v.Profile;
    const bool widen = fShowAlternatives || fOnlyOneRimSize;

    // With one rim size the clicked rim alone is searched, whether or not the
    // alternatives are shown: the rim range H-3..H-1 that both flags would give leaves
    // out the very rim the user asked for.
    const QList<double> rims =
        candidateValues(H, fShowAlternatives && !fOnlyOneRimSize, H - 3, H + 7, 1);
    const QList<double> widths = candidateValues(W, widen, W - 30, W + 100, 10);
    QList<double> profiles;
    if (P > 0) {
        profiles = candidateValues(P, widen, P - 45, P + 20, 5);
    } else {
        // A size without profile: itself (measured as the 82 series), and when widened the
        // real series around it, taken on the 5-step grid about 80 so that they exist.
        profiles.append(P);
        if (widen)
            profiles += candidateValues(80, true, 80 - 45, 80 + 20, 5);
    }

    for (double rim : rims) {
        for (double width : widths) {
            for (double profile : profiles) {
                TTyreDim c;
                c.OrgHeight = rim;
                c.Height = rim;
                c.Width = width;
                c.Profile = profile;
                if (IsEquivalentSize(c, v)) {
                    TTyre t;
                    t.Dimension.Height = rim;
                    t.Dimension.Width = width;
                    t.Dimension.Profile = profile;
                    fTireDimensions.append(t);
                }
            }
        }
    }
}

TTyreSqlCondition TTyreCalculator::MakeDimensionSQLSelection() const
{
    TTyreSqlCondition result;
    const QString prefix =
        seasonAndStudPrefix(fIncludeSummer, fIncludeWinter, fIncludePigg, fIncludePiggFritt);
    QString text = prefix.isEmpty() ? QStringLiteral("de_sommer = 0 and de_vinter = 0 and (( ")
                                    : prefix + QStringLiteral(" and (( ");

    PlaceholderSet rimValue(QStringLiteral(":dekk_hoyde"), result.params);
    PlaceholderSet widthValue(QStringLiteral(":dekk_bredde"), result.params);
    PlaceholderSet profileValue(QStringLiteral(":dekk_profil"), result.params);
    const bool widen = fShowAlternatives || fOnlyOneRimSize;
    bool written = false;
    for (const TTyre &t : fTireDimensions) {
        const TTyreDim &d = t.Dimension;
        if (!widen && (d.Height != fBaseTyreDim.Height || d.Width != fBaseTyreDim.Width ||
                       d.Profile != fBaseTyreDim.Profile))
            continue;
        // Terms are joined, so that a size without rim (or width) still reads as SQL.
        QStringList terms;
        if (d.Height != 0)
            terms << QStringLiteral("De_Hoyde=") + rimValue(d.Height);
        if (d.Width != 0)
            terms << QStringLiteral("De_Bredde = ") + widthValue(d.Width);
        if (d.Profile > 0)
            terms << QStringLiteral("De_Profil = ") + profileValue(d.Profile);
        else
            terms << QStringLiteral(
                "((De_Profil = 0) or (De_Profil is null) or (De_Profil = 80) or (De_Profil = 82))");
        text += QLatin1Char(' ') + terms.join(QStringLiteral(" and ")) + QStringLiteral(" ) or ( ");
        written = true;
    }
    if (!written)
        result.sql = text.chopped(7); // keeps the blank before "and (( "
    else
        result.sql = QStringLiteral("( ") + text.chopped(5) + QStringLiteral("))");
    return result;
}

TTyreSqlCondition TTyreCalculator::MakeSpeedSQLSelection(bool bSummerSearch) const
{
    TTyreSqlCondition result;
    const int from = SpeedSymbolIndex(fBaseTyreDim.Speed);
    // "A2" is the slowest symbol, so it asks for nothing. A symbol outside the table is
    // read the same way rather than giving an empty "in ( )".
    if (from <= 0) {
        result.sql = QStringLiteral(" 1=1");
        return result;
    }
    QStringList list;
    for (int i = from; i < int(SpeedSymbols.size()); ++i) {
        const QString name = QStringLiteral("dekk_hastighet") + QString::number(i - from);
        result.params.insert(name, QString::fromLatin1(SpeedSymbols[i]));
        list << QLatin1Char(':') + name;
    }
    const QString L = list.join(QLatin1Char(','));
    if (bSummerSearch)
        result.sql = QStringLiteral(" ((De_Sommer = 1 or (de_sommer = 0 and de_vinter = 0 )) and "
                                    "De_Hastighet in ( ") +
                     L + QStringLiteral("))");
    else
        result.sql = QStringLiteral(" (De_Sommer = 0 or ( De_Sommer = 1 and De_Hastighet in ( ") +
                     L + QStringLiteral(")))");
    return result;
}

QString GetSpeedLetter(const QString &Alt1, const QString &Alt2, const QString &Alt3)
{
    for (const QString *alt : {&Alt1, &Alt2, &Alt3}) {
        for (QChar c : *alt) {
            const QChar u = c.toUpper();
            if (u >= QLatin1Char('A') && u <= QLatin1Char('Z'))
                return QString(u);
        }
    }
    return QString();
}

bool IsDimensionBoundary(const QString &s, qsizetype i)
{
    if (i < 0 || i >= s.size())
        return false;
    if (isDelimiter(s[i]))
        return true;
    return i > 0 && !isDelimiter(s[i - 1]) && (isAsciiDigit(s[i - 1]) != isAsciiDigit(s[i]));
}

TTyreDim ParseTyreDimension(const QString &input, QChar &cLastDelimiter)
{
    enum class Kind { Width, Profile, Speed, Rim, Other };
    struct Token
    {
        QString text;
        Kind kind;
    };
    constexpr int maxTokens = 10;
    constexpr int maxTokenLength = 15;

    QString s = input;
    if (s.startsWith(QLatin1Char('P')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1String("M+S")))
        s.chop(3);
    // A trailing letter such as the "C" of a van tyre is no part of the size.
    if (!s.isEmpty() && s.back() >= QLatin1Char('A'))
        s.chop(1);
    s = s.trimmed();

    TTyreDim r;
    r.Letter = QLatin1Char(' ');
    QList<Token> tokens;
    QString current;
    bool rimFound = false;
    cLastDelimiter = QLatin1Char('@');

    // lastDelimiter ends the token, prevDelimiter began it. Register texts hold at most
    // five tokens; tokens beyond the tenth are left out.
    auto closeToken = [&](QChar lastDelimiter, QChar prevDelimiter, bool atEnd) {
        const QString t = current;
        current.clear();
        if (t.isEmpty() || tokens.size() >= maxTokens)
            return;
        Kind kind = Kind::Other;
        if (lastDelimiter == QLatin1Char('/'))
            kind = Kind::Width;
        else if (prevDelimiter == QLatin1Char('/'))
            kind = Kind::Profile;
        else if (t.contains(QLatin1Char('R')) || t.contains(QLatin1Char('H')))
            kind = Kind::Speed;
        else if (allDigits(t))
            kind = t.toLongLong() < 40 ? Kind::Rim : Kind::Width;
        else if (atEnd && r.Height == 0 && !t.trimmed().isEmpty()) {
            bool ok = false;
            const int h = t.trimmed().toInt(&ok);
            if (ok) {
                r.Height = h;
                rimFound = true;
            }
        }
        tokens.append({t, kind});
    };

    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size()) {
            closeToken(cLastDelimiter, cLastDelimiter, true);
        } else if (IsDimensionBoundary(s, i)) {
            const QChar prev = cLastDelimiter;
            cLastDelimiter = s[i];
            closeToken(cLastDelimiter, prev, false);
        } else if (current.size() < maxTokenLength) {
            current += s[i];
        }
    }

    if (!rimFound) {
        double h = 0;
        if (readLocaleNumber(s.right(2), h)) {
            r.Height = h;
            // "17,5": the last two characters read 0.5, so the rim is the last four.
            if (h == 0.5 && readLocaleNumber(s.right(4), h))
                r.Height = h;
        }
    }

    for (const Token &t : std::as_const(tokens)) {
        bool ok = false;
        switch (t.kind) {
        case Kind::Width: {
            const int w = t.text.toInt(&ok);
            if (ok)
                r.Width = w;
            break;
        }
        case Kind::Profile: {
            const int p = t.text.toInt(&ok);
            if (ok)
                r.Profile = p;
            break;
        }
        case Kind::Speed:
            r.Speed = t.text;
            break;
        case Kind::Rim:
        case Kind::Other:
            break;
        }
    }
    return r;
}

TTyreDim ParseTyreDimension(const QString &s)
{
    QChar scanner;
    return ParseTyreDimension(s, scanner);
}

QString TyreDiameterLabel(const TTyreDim &d)
{
    const long double diameter =
        effectiveProfile(d.Profile) / 100 * d.Width * 2 + (long double)d.Height * 25.4L;
    return QString::number(std::llround(diameter)) + QLatin1Char('/') +
           QString::number(std::llround(diameter * 3.05L));
}
