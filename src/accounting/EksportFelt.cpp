/*
 * Turns amounts and texts into the fields of an export line. An amount goes from
 * FormatExportNumber through RoundHalfAwayFromZero, which rounds its decimal digits as text, to
 * medPunktum, which writes the rounded value with points. The two public roundings share rund and
 * differ only in where an exact half goes. The padding and cleaning routines are independent of
 * this path and of each other's results.
 */
#include "accounting/EksportFelt.h"

#include "orders/EksportFil.h"

#include <QLocale>
#include <cmath>

namespace {

// The decimal digits of |v| as its shortest text gives them ("1.005": "1005", 3 decimals).
struct Desimaltall
{
    bool negativ = false;
    QString siffer; // the digits before and after the point, without the point
    int desimaler = 0;
};

Desimaltall desimal(double v)
{
    Desimaltall d;
    // Negative zero counts as not negative, so rounding never has to carry a sign for it.
    d.negativ = std::signbit(v) && v != 0.0;
    const QString s = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    const qsizetype p = s.indexOf(QLatin1Char('.'));
    if (p < 0) {
        d.siffer = s;
    } else {
        d.siffer = s.left(p) + s.mid(p + 1);
        d.desimaler = int(s.size() - p - 1);
    }
    return d;
}

// Rounds the digit text to `decimals`; `opp` decides, from the first dropped digit, the
// rest being zero or not and the last kept digit, whether to round up.
double rund(double v, int decimals, bool halvTilPar)
{
    // Infinity and NaN have no digits to cut.
    if (!std::isfinite(v))
        return v;
    Desimaltall d = desimal(v);
    // With nothing to cut the double goes back untouched. Below this point kutt is at least 1, so
    // bort has a first digit.
    if (d.desimaler <= decimals)
        return v;
    const int kutt = d.desimaler - decimals;
    QString beholdt = d.siffer.left(d.siffer.size() - kutt);
    const QString bort = d.siffer.right(kutt);
    if (beholdt.isEmpty())
        beholdt = QStringLiteral("0");
    const int forste = bort.at(0).digitValue();
    const bool restNull = bort.mid(1).count(QLatin1Char('0')) == bort.size() - 1;
    bool opp = forste > 5 || (forste == 5 && !restNull);
    // An exact half: 1.005 to 2 decimals splits into "100" and "5". Away from zero gives 1.01; to
    // even keeps 1.00, because the last kept digit, 0, is even.
    if (forste == 5 && restNull)
        opp = !halvTilPar || (beholdt.back().digitValue() % 2 == 1);
    if (opp) {
        // Adds one to the last kept digit and carries over nines: 9.995 keeps "999", which becomes
        // "000" and then "1000", read as 10.00.
        int i = int(beholdt.size()) - 1;
        while (i >= 0) {
            if (beholdt.at(i) == QLatin1Char('9')) {
                beholdt[i] = QLatin1Char('0');
                --i;
            } else {
                beholdt[i] = QChar(beholdt.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            beholdt.prepend(QLatin1Char('1'));
    }
    QString tekst = beholdt;
    if (decimals > 0) {
        while (tekst.size() <= decimals)
            tekst.prepend(QLatin1Char('0'));
        tekst.insert(tekst.size() - decimals, QLatin1Char('.'));
    }
    const double r = tekst.toDouble();
    return d.negativ ? -r : r;
}

QString medPunktum(double rundet, int decimals, bool tusen)
{
    if (rundet == 0.0)
        rundet = 0.0; // no "-0.00"
    QString s = QString::number(std::fabs(rundet), 'f', decimals);
    if (tusen) {
        const qsizetype p = s.indexOf(QLatin1Char('.'));
        for (qsizetype i = (p < 0 ? s.size() : p) - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(','));
    }
    if (rundet < 0)
        s.prepend(QLatin1Char('-'));
    return s.replace(QLatin1Char(','), QLatin1Char('.'));
}

bool erBlankEllerKontroll(QChar c)
{
    // A no-break space (U+00A0) lies above this limit and stays in the value.
    return c.unicode() <= 0x20;
}

} // namespace

double RoundHalfAwayFromZero(double v, int decimals)
{
    return rund(v, decimals, false);
}

double RoundHalfToEven(double v, int decimals)
{
    return rund(v, decimals, true);
}

QString PadField(int width, const QString &fill, const QString &value, bool fillBehind)
{
    if (width <= 0)
        return QString();
    qsizetype a = 0, b = value.size();
    while (a < b && erBlankEllerKontroll(value.at(a)))
        ++a;
    while (b > a && erBlankEllerKontroll(value.at(b - 1)))
        --b;
    QString r = value.mid(a, b - a).left(width);
    // Never negative, since r is already cut to the width: " 42 " at width 5 with fill "0" in
    // front gives "00042".
    const qsizetype k = width - r.size();
    const QString pad = fill.repeated(k);
    return fillBehind ? r + pad : pad + r;
}

QString PadFieldByFill(int width, const QString &fill, const QString &value)
{
    if (width <= 0)
        return QString();
    const QString r = value.left(width);
    // Blanks count as characters here, and a value longer than the width gives a negative k, hence
    // the test before repeating.
    const qsizetype k = width - value.size();
    const QString pad = k > 0 ? fill.repeated(k) : QString();
    bool siffer = false;
    for (const QChar c : fill)
        siffer = siffer || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    return siffer ? pad + r : r + pad;
}

QString FormatExportNumber(const QString &format, double amount)
{
    const qsizetype p = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (p >= 0)
        for (qsizetype i = p + 1; i < format.size(); ++i)
            if (format.at(i) == QLatin1Char('0') || format.at(i) == QLatin1Char('#'))
                ++decimals;
    const bool tusen = format.left(p < 0 ? format.size() : p).contains(QLatin1Char(','));
    // Rounding comes first because number formatting works on the binary value: 1.005 is stored
    // slightly below the half and would print as "1.00".
    return medPunktum(RoundHalfAwayFromZero(amount, decimals), decimals, tusen);
}

QString FormatExportAmount(double amount)
{
    return FormatExportNumber(QStringLiteral("0.00"), amount);
}

QString FormatExportAmountRounded(double amount)
{
    // The second rounding finds at most two decimals and leaves the value alone, so the tie to
    // even stands.
    return FormatExportAmount(RoundHalfToEven(amount, 2));
}

QString ReplaceWithDash(const QString &character, const QString &text)
{
    // Only the first character of `character` is looked for; an empty one leaves the text as it
    // is.
    if (character.isEmpty())
        return text;
    QString r = text;
    return r.replace(character.at(0), QLatin1Char('-'));
}

QString CommaToDash(const QString &text)
{
    return ReplaceWithDash(QStringLiteral(","), text);
}

QString PointToComma(const QString &text)
{
    QString r = text;
    return r.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString DigitsOnly(const QString &text)
{
    QString r;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

QString NormalizeInteger(const QString &text)
{
    bool ok = false;
    // Text such as "12.5", or a number beyond 64 bits, fails the conversion and gives an empty
    // text.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QString();
}

QByteArray ToOemText(const QString &text)
{
    return EksportFil::Koder(text, EksportFil::Kodetabell::Oem850);
}
