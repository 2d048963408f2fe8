/*
 * Computes line amounts, order totals and payment references from plain values, with no database
 * and no state kept between calls. Linjesum is the base of the amounts: BeregnOrdreTotal adds up
 * lines and header, then the VAT, then the krone rounding from NearestKrone, and last the balance.
 * The KID builders pad numbers to the widths of a layout and let MOD10 supply the check digit.
 * DecodeKid walks the same kind of layout to cut the invoice number out again.
 */
#include "OrdreBeregning.h"

#include "platform/errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVariant>
#include <cmath>

// Nothing is rounded here; that is left to the totals and the printed lines. Three delivered at
// 100 with 10 percent discount give 0.9 * 300 = 270.
double Linjesum(const TOrdrelinjeBelop &l)
{
    return (100 - l.Rabattprosent) / 100 * (l.Pris * l.Levert);
}

double LinjesumInklMva(const TOrdrelinjeBelop &l, int mvaberegnes, double mvasats)
{
    const double sum = Linjesum(l);
    if (mvaberegnes == 1 && l.Mvakode > 0)
        return sum * (1 + mvasats / 100);
    return sum;
}

bool ErArbeidslinje(const QString &enhet)
{
    const QString e = enhet.trimmed().toUpper();
    return e == QLatin1String("TIM") || e == QLatin1String("TIMER");
}

bool EnhetMedTimer(const QString &enhet)
{
    return enhet.contains(QLatin1String("TIM"), Qt::CaseInsensitive);
}

qint64 OreAv(double amount)
{
    // A millionth of an øre is far below any amount the shop writes and far above the
    // error a few sums of doubles pick up.
    return qint64(std::floor(amount * 100 + 1e-6));
}

// The lines are rounded one by one, then the last non-zero one absorbs the difference. Three lines
// of 33.333 become 3333 øre each; against a sum of 10000 the last one turns into 3334.
QVector<qint64> TrykteLinjebelop(const QVector<double> &linjesummer, qint64 sumOre)
{
    QVector<qint64> ore;
    ore.reserve(linjesummer.size());
    qint64 sum = 0;
    qsizetype siste = linjesummer.size() - 1;
    for (qsizetype i = 0; i < linjesummer.size(); ++i) {
        ore.append(std::llround(linjesummer.at(i) * 100));
        sum += ore.last();
    }
    // An empty list must return here: siste is then -1 and the index below would be out of range.
    if (ore.isEmpty())
        return ore;
    for (qsizetype i = ore.size() - 1; i >= 0; --i)
        if (ore.at(i) != 0) {
            siste = i;
            break;
        }
    ore[siste] += sumOre - sum;
    return ore;
}

// Returns what must be added, not the rounded amount. For 2005.50 the øre are 200550, k is 2006
// and the result 0.50; for 2005.49 k is 2005 and the result -0.49. Working on the absolute value
// makes -2005.50 give -0.50.
double NearestKrone(double amount)
{
    const double a = std::fabs(amount);
    const qint64 c = OreAv(a);
    const qint64 k = (c + 50) / 100;
    double result = double(k) - a;
    if (amount < 0)
        result = -result;
    return result;
}

TOrdreTotal BeregnOrdreTotal(const QVector<TOrdrelinjeBelop> &linjer, const TOrdrehodeBelop &hode,
                             bool oreavrunding, double betalt)
{
    double fritt = 0, pliktig = 0, rabatt = 0, kost = 0, deler = 0, arbeid = 0, timer = 0;
    for (const TOrdrelinjeBelop &l : linjer) {
        const double sum = Linjesum(l);
        kost += l.Kostpris * l.Levert;
        rabatt += l.Rabattprosent / 100 * l.Pris * l.Levert;
        if (hode.Mvaberegnes <= 0 || l.Mvakode == 0)
            fritt += sum;
        else
            pliktig += sum;
        if (ErArbeidslinje(l.Enhet)) {
            arbeid += sum;
            timer += l.Levert;
        } else {
            deler += sum;
        }
    }
    // Freight, labour and discount of the header follow the header's VAT switch as one amount.
    // They have no VAT code of their own and stay out of SumDeler and SumArbeid.
    const double hodebelop = hode.Frakt + hode.Arbeid - hode.Rabatt;
    if (hode.Mvaberegnes <= 0)
        fritt += hodebelop;
    else
        pliktig += hodebelop;

    TOrdreTotal t;
    t.SUM_FRITT = fritt;
    t.SUM_PLIKTIG = pliktig;
    t.SUM_EKS_MVA = fritt + pliktig;
    t.SUM_MVA_BELOP = hode.Mvasats / 100 * pliktig;
    t.SUM_INKL_MVA = t.SUM_MVA_BELOP + fritt + pliktig;
    t.SUM_RABATT = rabatt;
    t.SUM_KOSTPRIS = kost;
    // Only quotes and open orders follow the setting; an effectuated or invoiced order
    // keeps the rounding it was stored with.
    t.OREAVRUNDING = hode.SumOreavr;
    if (hode.Status == 1 || hode.Status == 2) {
        if (hode.TovrikSystemId.trimmed().toUpper() != QLatin1String("NETTORDRE") && oreavrunding)
            t.OREAVRUNDING = NearestKrone(t.SUM_INKL_MVA);
        else
            t.OREAVRUNDING = 0;
    }
    // The rounding goes in before the balance is taken, so SUM_INKL_MVA holds it from here on.
    // Before it, 1000 taxable and 200 free at 25 percent give 250 VAT and 1450 in all.
    t.SUM_INKL_MVA += t.OREAVRUNDING;
    t.SALDO = t.SUM_INKL_MVA - betalt;
    t.SumDeler = deler;
    t.SumArbeid = arbeid;
    t.SumArbeidTimer = timer;
    return t;
}

// ---- KID

QString MOD10(const QString &digits)
{
    // Weights 2 and 1 alternate from the right, and a doubled digit of 10 or more counts as its
    // digit sum, hence 2 * d - 9. For 000012345 the total is 1 + 4 + 6 + 2 + 2 = 15, so the check
    // digit is 5.
    int total = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar ch = digits.at(i);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            continue;
        const int d = ch.unicode() - '0';
        if (weight == 1)
            total += d;
        else
            total += d < 5 ? 2 * d : 2 * d - 9;
        weight = weight == 2 ? 1 : 2;
    }
    const int rest = total % 10;
    return QString::number(rest == 0 ? 0 : 10 - rest);
}

// Pads but does not cut: a value longer than l comes back whole and makes the KID longer than its
// layout.
QString SettLengde(const QString &s1, int l)
{
    return s1.rightJustified(l, QLatin1Char('0'));
}

namespace {

// FormatFloat with a pattern of zeros: never shortened, the sign kept in front.
QString nuller(double v, int width)
{
    const qint64 n = std::llround(v);
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(width, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString BeregnKID(const QVariant &orFakturanr)
{
    QString s = orFakturanr.isNull() ? QString() : QString::number(orFakturanr.toLongLong());
    s = SettLengde(s, 9);
    return s + MOD10(s);
}

QString BeregnKID2(double ku_id, double or_faktnr)
{
    const QString s = QLatin1Char('1') + nuller(ku_id, 6) + nuller(or_faktnr, 7);
    return s + MOD10(s);
}

QString BeregnKID_Visma(double ku_id, double or_faktnr)
{
    const QString s = nuller(ku_id, 5) + nuller(or_faktnr, 9);
    return s + MOD10(s);
}

QString BeregnKIDEgenDef(const QVector<TKidElement> &layout, const QString &ku_id,
                         const QString &or_faktnr)
{
    QString s;
    for (const TKidElement &e : layout) {
        if (e.Felt == KidFastVerdi)
            s += e.Verdi;
        else if (e.Felt == KidKundenummer)
            s += SettLengde(ku_id, e.Antall);
        else if (e.Felt == KidFakturanummer)
            s += SettLengde(or_faktnr, e.Antall);
    }
    if (!s.isEmpty())
        s += MOD10(s);
    return s;
}

// pos counts from 1. With a fixed value of one digit, six customer and seven invoice positions it
// reaches 1 + 1 + 6 = 8, so mid(7, 7) picks 0001234 and the result is 1234.
int DecodeKid(const QVector<TKidElement> &layout, const QString &s1)
{
    int pos = 1;
    int length = -1;
    for (const TKidElement &e : layout) {
        if (e.Felt == KidFastVerdi) {
            pos += int(e.Verdi.size());
        } else if (e.Felt == KidKundenummer) {
            pos += e.Antall;
        } else if (e.Felt == KidFakturanummer) {
            length = e.Antall;
            break;
        }
    }
    const QString part = length < 0 ? QString() : s1.mid(pos - 1, length);
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    if (!ok)
        throw platform::Error(QStringLiteral("'%1' er ikke et gyldig heltall").arg(part));
    return n;
}

QString BelopSjekksiffer(double sumInklMva, double saldo)
{
    if (sumInklMva <= 0)
        return MOD10(QStringLiteral("0"));
    // The kroner and the two øre digits of the balance; the sign is skipped as the
    // separators are.
    const qint64 ore = std::llround(saldo * 100);
    return MOD10(QString::number(ore));
}

QVector<TKidElement> LesKidOppsett(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode("windows-1252");
    const QString text = decode(f.readAll());
    if (decode.hasError())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QVector<TKidElement> layout;
    // An incomplete triple at the end is ignored. Felt and Verdi are taken untrimmed, so a kind
    // with stray blanks matches none of the constants.
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3) {
        bool ok = false;
        const int antall = lines.at(i + 2).trimmed().toInt(&ok);
        if (!ok)
            return {}; // unreadable: the built-in layouts stay in force
        layout.append(TKidElement{lines.at(i), lines.at(i + 1), antall});
    }
    return layout;
}

bool SkrivKidOppsett(const QString &path, const QVector<TKidElement> &layout)
{
    QString text;
    for (const TKidElement &e : layout)
        text += e.Felt + QLatin1String("\r\n") + e.Verdi + QLatin1String("\r\n") +
                QString::number(e.Antall) + QLatin1String("\r\n");
    QStringEncoder encode("windows-1252");
    const QByteArray bytes = encode(text);
    // QSaveFile replaces the target only in commit, so a failed write leaves the old layout in
    // place and gives false.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}
