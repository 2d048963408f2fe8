#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>

// One tyre size. A plain value: copied by assignment.
struct TTyreDim
{
    double OrgHeight = 0; // rim (inches) of the size asked for; the circumference uses it
    double Height = 0;    // rim diameter in inches (DE_HOYDE); half inches allowed
    double Width = 0;     // section width in mm (DE_BREDDE)
    double Profile = 0;   // aspect ratio in per cent (DE_PROFIL); 0 = not given
    int LI = 0;           // load index; carried
    QString Speed;        // speed symbol, one of SpeedSymbols (DE_HASTIGHET)
    QChar Letter;         // a blank after ParseTyreDimension; carried
    QString Pattern;      // carried
    QString MiscInfo;     // carried
    double Price = 0;     // carried
};

// One interchangeable size of the calculator's list; only Height, Width and Profile
// are filled.
struct TTyre
{
    TTyreDim Dimension;
};

// A search condition as SQL text with named placeholders (":name") and the values
// bound to them, ready for platform::Connection::exec. Sizes and speed symbols only
// ever travel as values.
struct TTyreSqlCondition
{
    QString sql;
    QVariantMap params;
};
TTyreSqlCondition operator+(TTyreSqlCondition a, const QString &text);
TTyreSqlCondition operator+(const QString &text, TTyreSqlCondition a);
TTyreSqlCondition operator+(TTyreSqlCondition a, const TTyreSqlCondition &b);

// The 26 speed symbols in ascending order of speed ("H" stands between "U" and "V").
inline constexpr std::array<const char *, 26> SpeedSymbols = {
    "A2", "A5", "A6", "A8", "B", "C", "D", "E", "F", "G", "J", "K", "L",
    "M",  "N",  "P",  "Q",  "R", "S", "T", "U", "H", "V", "W", "Y", "Z"};
// Position of a symbol in SpeedSymbols (case and blanks ignored), -1 when it is none.
int SpeedSymbolIndex(const QString &symbol);

// Sizes written without aspect ratio (155R13, 185 SR 14) are of the nominal 82 series;
// that is the profile they are measured with.
inline constexpr double NoProfileSeries = 82;

// Widens one size into the sizes of the same rolling circumference (within 5 per cent)
// and turns them, the season and stud choices and the speed symbol into the
// conditions of the tyre search over table DEKK. Plain computation: no table, no
// state outside the object.
class TTyreCalculator
{
public:
    TTyreCalculator() = default;

    // Setting either flag only stores it; the list follows at the next BaseTyreDim.
    bool ShowAlternatives() const { return fShowAlternatives; }
    void setShowAlternatives(bool v) { fShowAlternatives = v; }
    bool OnlyOneRimSize() const { return fOnlyOneRimSize; }
    void setOnlyOneRimSize(bool v) { fOnlyOneRimSize = v; }

    bool IncludeSummer() const { return fIncludeSummer; }
    void setIncludeSummer(bool v) { fIncludeSummer = v; }
    bool IncludeWinter() const { return fIncludeWinter; }
    void setIncludeWinter(bool v) { fIncludeWinter = v; }
    bool IncludeSlange() const { return fIncludeSlange; }
    void setIncludeSlange(bool v) { fIncludeSlange = v; }
    bool IncludeSlangeLost() const { return fIncludeSlangeLost; }
    void setIncludeSlangeLost(bool v) { fIncludeSlangeLost = v; }
    bool IncludeRadial() const { return fIncludeRadial; }
    void setIncludeRadial(bool v) { fIncludeRadial = v; }
    bool IncludeDiagonal() const { return fIncludeDiagonal; }
    void setIncludeDiagonal(bool v) { fIncludeDiagonal = v; }
    bool IncludePigg() const { return fIncludePigg; }
    void setIncludePigg(bool v) { fIncludePigg = v; }
    bool IncludePiggFritt() const { return fIncludePiggFritt; }
    void setIncludePiggFritt(bool v) { fIncludePiggFritt = v; }
    bool IncludeNytt() const { return fIncludeNytt; }
    void setIncludeNytt(bool v) { fIncludeNytt = v; }
    bool IncludeRegummi() const { return fIncludeRegummi; }
    void setIncludeRegummi(bool v) { fIncludeRegummi = v; }

    const TTyreDim &BaseTyreDim() const { return fBaseTyreDim; }
    // Stores the size and rebuilds TireDimensions.
    void setBaseTyreDim(const TTyreDim &v);
    void setBaseTyreSpeed(const QString &speed) { fBaseTyreDim.Speed = speed; }
    const QList<TTyre> &TireDimensions() const { return fTireDimensions; }

    // Season, stud and size condition over the columns of DEKK.
    TTyreSqlCondition MakeDimensionSQLSelection() const;
    // Speed condition: with bSummerSearch summer and all-season tyres must be at least
    // as fast as the base's symbol; otherwise only summer tyres are tested.
    TTyreSqlCondition MakeSpeedSQLSelection(bool bSummerSearch) const;

    // Circumference in mm with the factor 3.05, from Width, Profile and OrgHeight.
    static double RollingCircumference(const TTyreDim &d);
    // Within 5 per cent of the candidate's own circumference; false when it is 0.
    static bool IsEquivalentSize(const TTyreDim &candidate, const TTyreDim &base);

private:
    bool fShowAlternatives = false;
    bool fOnlyOneRimSize = false;
    bool fIncludeSummer = true;
    bool fIncludeWinter = true;
    bool fIncludeSlange = true;
    bool fIncludeSlangeLost = true;
    bool fIncludeRadial = true;
    bool fIncludeDiagonal = true;
    bool fIncludePigg = true;
    bool fIncludePiggFritt = true;
    bool fIncludeNytt = true;
    bool fIncludeRegummi = false;
    TTyreDim fBaseTyreDim;
    QList<TTyre> fTireDimensions;
};

// The first letter A to Z (after upper-casing) of Alt1, else of Alt2, else of Alt3,
// upper-cased; empty when none has one.
QString GetSpeedLetter(const QString &Alt1, const QString &Alt2, const QString &Alt3);

// True where the size text splits at position i (0-based): a blank, "-", "/" or "X",
// or a change between digit and non-digit that follows none of those four.
bool IsDimensionBoundary(const QString &s, qsizetype i);

// Reads the vehicle register's standard tyre text ("205/55R16", "185 SR 14",
// "235/60-16", "17,5"). Never fails: what cannot be read stays 0 or empty. The
// scanner's last delimiter is left in cLastDelimiter.
TTyreDim ParseTyreDimension(const QString &s, QChar &cLastDelimiter);
TTyreDim ParseTyreDimension(const QString &s);

// Diameter and circumference of a size in whole mm, "632/1927", measured on its rim
// Height (the label beside the size lists).
QString TyreDiameterLabel(const TTyreDim &d);
