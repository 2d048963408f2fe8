#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// The arithmetic of an order that needs no database: line amounts, totals with VAT and
// the rounding to whole kroner, and the KID references with their check digits.

// ---- totals

struct TOrdrelinjeBelop
{
    double Pris = 0;
    double Levert = 0;
    double Rabattprosent = 0;
    double Kostpris = 0;
    int Mvakode = 0;
    QString Enhet;
};

struct TOrdrehodeBelop
{
    int Mvaberegnes = 1;
    double Mvasats = 0;
    double Frakt = 0;
    double Arbeid = 0;
    double Rabatt = 0;
    int Status = 1;
    QString TovrikSystemId;
    double SumOreavr = 0; // the rounding stored with the order
};

struct TOrdreTotal
{
    double SUM_FRITT = 0;
    double SUM_PLIKTIG = 0;
    double SUM_EKS_MVA = 0;
    double SUM_MVA_BELOP = 0;
    double SUM_INKL_MVA = 0;
    double OREAVRUNDING = 0;
    double SALDO = 0;
    double SUM_RABATT = 0;
    double SUM_KOSTPRIS = 0;
    double SumDeler = 0;
    double SumArbeid = 0;
    double SumArbeidTimer = 0;
};

// The line amount excluding VAT after discount.
double Linjesum(const TOrdrelinjeBelop &l);
double LinjesumInklMva(const TOrdrelinjeBelop &l, int mvaberegnes, double mvasats);
// "TIM" and "TIMER" in any case; "Time" or "Timepris" are parts.
bool ErArbeidslinje(const QString &enhet);
// The order-line grid's looser rule: a unit that contains "TIM" anywhere, in any case
// (bold names, the per-mechanic split).
bool EnhetMedTimer(const QString &enhet);
// The rounding that brings an amount to whole kroner, half up, symmetric for negative
// amounts.
double NearestKrone(double amount);
// `oreavrunding`: the setting IN_OREAVRUNDING; `betalt`: the payments of the order.
TOrdreTotal BeregnOrdreTotal(const QVector<TOrdrelinjeBelop> &linjer, const TOrdrehodeBelop &hode,
                             bool oreavrunding, double betalt);
// The line amounts a form prints, in øre: each line to the nearest øre, and what those
// roundings leave against `sumOre` (the order's sum of lines as its totals give it) taken
// by the last line that carries an amount (else the last line), so that the printed lines
// add up to the printed sum.
QVector<qint64> TrykteLinjebelop(const QVector<double> &linjesummer, qint64 sumOre);
// An amount in whole øre. Sums of doubles land a hair below the øre they mean
// (3 × 534.80 × 1.25 is 2005.4999…), so a small tolerance comes before truncation.
qint64 OreAv(double amount);

// ---- KID

// One element of the site's own KID layout ("KID.txt").
struct TKidElement
{
    QString Felt;  // "<Fast verdi>", "Kundenummer" or "Fakturanummer"
    QString Verdi; // the digits of a fixed value
    int Antall = 0;
    bool operator==(const TKidElement &o) const
    {
        return Felt == o.Felt && Verdi == o.Verdi && Antall == o.Antall;
    }
};

inline const QString KidFastVerdi = QStringLiteral("<Fast verdi>");
inline const QString KidKundenummer = QStringLiteral("Kundenummer");
inline const QString KidFakturanummer = QStringLiteral("Fakturanummer");

// The Norwegian modulus-10 check digit; characters other than 0-9 are skipped.
QString MOD10(const QString &digits);
QString SettLengde(const QString &s1, int l);
// Layout 1: the invoice number in nine positions and its check digit (null: zeros).
QString BeregnKID(const QVariant &orFakturanr);
// Layout 2: "1", customer in six positions, invoice in seven, check digit.
QString BeregnKID2(double ku_id, double or_faktnr);
// Layout 3: customer in five positions, invoice in nine, check digit.
QString BeregnKID_Visma(double ku_id, double or_faktnr);
QString BeregnKIDEgenDef(const QVector<TKidElement> &layout, const QString &ku_id,
                         const QString &or_faktnr);
// The invoice number in a KID of the own layout; raises platform::Error when the layout
// has no invoice element or the KID holds no number there.
int DecodeKid(const QVector<TKidElement> &layout, const QString &s1);
// The check digit of the balance for the giro slip.
QString BelopSjekksiffer(double sumInklMva, double saldo);

// "KID.txt": triples of lines (kind, value, positions), CRLF, Windows code page. A file
// that is missing or cannot be read gives an empty layout (the built-in ones apply).
QVector<TKidElement> LesKidOppsett(const QString &path);
// Writes the whole layout; false when the file cannot be written.
bool SkrivKidOppsett(const QString &path, const QVector<TKidElement> &layout);
