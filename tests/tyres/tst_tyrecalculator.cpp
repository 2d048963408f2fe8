/*
 * Checks the tyre calculator both by the text of the SQL conditions it builds and by the rows
 * those conditions find on a real server. A base size goes in through setBaseTyreDim, which fills
 * the list of accepted sizes, and MakeDimensionSQLSelection turns that list and the season and
 * stud flags into a condition with bound values. Text tests write the values back in with
 * withValues; server tests fill a small table with createTyres in a cloned database and run the
 * condition through find. The alternatives and rim flags have to be set before the base, as the
 * list is built at that moment.
 */
#include "platform/connection.h"
#include "testdatabase.h"
#include "testenv.h"
#include "tyres/TyreCalculator.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace platform;

namespace {

// The rim goes into both Height and OrgHeight, as for a size whose rim has not been changed. The
// default speed A2 is the lowest symbol and puts no limit on speed, so tests of size alone can
// leave it out.
TTyreDim dim(double height, double width, double profile,
             const QString &speed = QStringLiteral("A2"))
{
    TTyreDim d;
    d.Height = height;
    d.OrgHeight = height;
    d.Width = width;
    d.Profile = profile;
    d.Speed = speed;
    return d;
}

} // namespace

// Lets TTyreDim travel through the data column of searchOnTheServer. The macro specialises a Qt
// template and has to stand at global scope, which is why the unnamed namespace is closed before
// it and opened again after it.
Q_DECLARE_METATYPE(TTyreDim)

namespace {

// The condition with its values written in, as the shortest number or a quoted text.
QString withValues(const TTyreSqlCondition &c)
{
    QStringList keys = c.params.keys();
    // Longer names go first, since one name may begin another: with p1 and p12, replacing :p1
    // first would turn :p12 into the value of p1 followed by a stray 2.
    std::sort(keys.begin(), keys.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString s = c.sql;
    for (const QString &k : keys) {
        const QVariant v = c.params.value(k);
        const QString literal =
            v.typeId() == QMetaType::QString
                ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'')
                : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        s.replace(QLatin1Char(':') + k, literal);
    }
    return s;
}

// Rim, width, profile, so 205/55R16 reads "16/205/55" here, not in the order printed on a tyre.
QString sizeText(const TTyreDim &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.Height).arg(d.Width).arg(d.Profile);
}

// Keeps the calculator's own order, which the tests of the first and last sizes rely on.
QStringList sizes(const TTyreCalculator &calc)
{
    QStringList out;
    for (const TTyre &t : calc.TireDimensions())
        out << sizeText(t.Dimension);
    return out;
}

// One row of the test table. An all-season tyre has both season flags at 0, and the profile is a
// QVariant so that a missing one (T13) can be told from a stored 0 (T09).
struct TyreRow
{
    const char *id;
    double hoyde, bredde;
    QVariant profil; // null: not given
    const char *hastighet;
    int sommer, vinter, pigg;
};

// S summer, WP/WF winter studded/studless, A all-season.
const TyreRow tyreRows[] = {
    {"T01", 16, 205, 55, "V", 1, 0, 0}, // S, the base size
    {"T02", 17, 225, 45, "W", 1, 0, 0}, // S, interchangeable on 17
    {"T03", 15, 195, 65, "H", 1, 0, 0}, // S, interchangeable on 15
    {"T04", 16, 205, 60, "V", 1, 0, 0}, // S, interchangeable, other profile
    {"T05", 18, 225, 40, "Y", 1, 0, 0}, // S, interchangeable on 18
    {"T06", 16, 205, 55, "T", 0, 1, 1}, // WP
    {"T07", 16, 205, 55, "H", 0, 0, 0}, // A
    {"T08", 20, 245, 35, "W", 1, 0, 0}, // S, 7 per cent larger
    {"T09", 14, 185, 0, "T", 1, 0, 0},  // written without profile
    {"T10", 14, 185, 82, "T", 1, 0, 0}, {"T11", 14, 185, 80, "T", 1, 0, 0},
    {"T12", 14, 185, 70, "T", 1, 0, 0}, {"T13", 14, 185, QVariant(), "T", 1, 0, 0},
    {"T14", 16, 205, 55, "v", 1, 0, 0}, // S, speed typed in lower case
    {"T15", 17, 205, 55, "W", 1, 0, 0}, // S, same width and profile on 17
    {"T16", 16, 205, 55, "H", 0, 1, 0}, // WF
};

// A tyre table of the shape the tyre search reads, in a schema of the test's own so
// that it stands apart from whatever the shop schema holds.
void createTyres(Connection &c)
{
    // The search path belongs to the session, so the unqualified dekk in find is seen on this same
    // connection and not on another. public stays on the path because the new schema has no vc30,
    // vc5 or vc10 types of its own.
    c.execScript(QStringLiteral(
        "create schema dekktest; set search_path = dekktest, public; "
        "create table dekk (de_va_id vc30 primary key, de_hoyde double precision, "
        "de_bredde double precision, de_profil double precision, de_hastighet vc5, "
        "de_loadindex vc10, de_sommer integer not null default 0, "
        "de_vinter integer not null default 0, de_pigg smallint not null default 0)"));
    for (const TyreRow &r : tyreRows) {
        // The cast names the type of the profile, since the empty QVariant of T13 carries none.
        c.exec(
            QStringLiteral("insert into dekk (de_va_id, de_hoyde, de_bredde, de_profil, "
                           "de_hastighet, de_loadindex, de_sommer, de_vinter, de_pigg) "
                           "values (:id, :h, :b, :p::double precision, :s, '91', :so, :vi, :pi)"),
            {{QStringLiteral("id"), QString::fromLatin1(r.id)},
             {QStringLiteral("h"), r.hoyde},
             {QStringLiteral("b"), r.bredde},
             {QStringLiteral("p"), r.profil},
             {QStringLiteral("s"), QString::fromLatin1(r.hastighet)},
             {QStringLiteral("so"), r.sommer},
             {QStringLiteral("vi"), r.vinter},
             {QStringLiteral("pi"), r.pigg}});
    }
}

// Sorted by id, so the joined result can be compared with a fixed text whatever order the server
// reads the rows in.
QStringList find(Connection &c, const TTyreSqlCondition &cond)
{
    QSqlQuery q = c.exec(QStringLiteral("select de_va_id from dekk where ") + cond.sql +
                             QStringLiteral(" order by de_va_id"),
                         cond.params);
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

} // namespace

// Qt Test calls the slots in the order they are declared and runs a test once for each row of its
// _data slot. Each test makes its own calculator, so flags and sizes do not leak from one to the
// next.
class tst_TyreCalculator : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // The register's "17,5" is read with the workstation's decimal comma.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // Later tests lean on these values: they switch off what they want to exclude and expect both
    // seasons and both stud kinds to be on otherwise. Changing a default here changes what those
    // tests ask for.
    void defaults()
    {
        TTyreCalculator calc;
        QVERIFY(!calc.ShowAlternatives());
        QVERIFY(!calc.OnlyOneRimSize());
        QVERIFY(calc.IncludeSummer() && calc.IncludeWinter());
        QVERIFY(calc.IncludeSlange() && calc.IncludeSlangeLost());
        QVERIFY(calc.IncludeRadial() && calc.IncludeDiagonal());
        QVERIFY(calc.IncludePigg() && calc.IncludePiggFritt());
        QVERIFY(calc.IncludeNytt());
        QVERIFY(!calc.IncludeRegummi());
        QCOMPARE(calc.BaseTyreDim().Height, 0.0);
        QCOMPARE(calc.BaseTyreDim().Width, 0.0);
        QVERIFY(calc.TireDimensions().isEmpty());
    }

    void speedSymbols()
    {
        QCOMPARE(int(SpeedSymbols.size()), 26);
        QCOMPARE(QString::fromLatin1(SpeedSymbols.front()), QStringLiteral("A2"));
        // The list runs by speed and not by alphabet: H comes between U and V. The speed condition
        // depends on this order, since it accepts a symbol and those after it.
        QCOMPARE(SpeedSymbolIndex(QStringLiteral("H")), SpeedSymbolIndex(QStringLiteral("U")) + 1);
        QCOMPARE(SpeedSymbolIndex(QStringLiteral("V")), SpeedSymbolIndex(QStringLiteral("H")) + 1);
        QCOMPARE(SpeedSymbolIndex(QStringLiteral("Z")), 25);
        // Text that is not a symbol gives -1, which the speed condition treats as no limit.
        QCOMPARE(SpeedSymbolIndex(QStringLiteral("SR")), -1);
    }

    void parser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("profile");
        QTest::addColumn<double>("rim");
        QTest::addColumn<QString>("speed");
        QTest::newRow("205/55R16") << "205/55R16" << 205.0 << 55.0 << 16.0 << "";
        // The space matters: a letter standing apart after the profile is reported as speed, while
        // the R in "205/55R16" leaves the speed empty.
        QTest::newRow("205/55 R16") << "205/55 R16" << 205.0 << 55.0 << 16.0 << "R";
        // With no slash there is no profile, so the second number is the rim and the profile stays
        // 0, the value that later means "written without profile".
        QTest::newRow("185 SR 14") << "185 SR 14" << 185.0 << 0.0 << 14.0 << "SR";
        QTest::newRow("235/60-16") << "235/60-16" << 235.0 << 60.0 << 16.0 << "";
        QTest::newRow("155R13") << "155R13" << 155.0 << 0.0 << 13.0 << "";
        // A number alone is taken as the rim, not the width. This row needs the Norwegian locale
        // set in initTestCase.
        QTest::newRow("17,5 decimal comma") << "17,5" << 0.0 << 0.0 << 17.5 << "";
        QTest::newRow("leading P, M+S") << "P215/65R15 M+S" << 215.0 << 65.0 << 15.0 << "";
        QTest::newRow("van tyre C") << "195/70R15C" << 195.0 << 70.0 << 15.0 << "";
        QTest::newRow("old HR marking") << "195/70 HR 14" << 195.0 << 70.0 << 14.0 << "HR";
        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0 << "";
        // Text that cannot be read gives zeros and an empty speed, the same result as an empty
        // text.
        QTest::newRow("no number") << "abc" << 0.0 << 0.0 << 0.0 << "";
    }

    void parser()
    {
        QFETCH(QString, text);
        // Starts as a letter the parser is expected to replace, so the last check shows that the
        // output argument was written.
        QChar scanner = QLatin1Char('x');
        const TTyreDim d = ParseTyreDimension(text, scanner);
        QFETCH(double, width);
        QFETCH(double, profile);
        QCOMPARE(d.Width, width);
        QFETCH(double, rim);
        QFETCH(QString, speed);
        QCOMPARE(d.Profile, profile);
        QCOMPARE(d.Height, rim);
        QCOMPARE(d.Speed, speed);
        // The parser fills Height but leaves OrgHeight at 0, unlike dim() above.
        QCOMPARE(d.OrgHeight, 0.0);
        QCOMPARE(d.Letter, QLatin1Char(' '));
        QVERIFY(scanner != QLatin1Char('x'));
    }

    void label_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Diameter and rolling circumference in millimetres. The diameter is 16 x 25.4 + 2 x 205 x
        // 0.55 = 631.9, and 3.05 times that is 1927.3. Pi would give 1985, so the factor is part
        // of what is tested.
        QTest::newRow("205/55R16") << "205/55R16"
                                   << "632/1927";
        // Without profile the 82 series is measured, not the bare rim (356/1085).
        QTest::newRow("185R14") << "185R14"
                                << "659/2010";
    }

    void label()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(TyreDiameterLabel(ParseTyreDimension(text)), label);
    }

    // The speed may stand in any of the three fields, beside a load index such as 91. Digits and
    // signs are passed over, and the letter comes back in upper case.
    void speedLetter_data()
    {
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("a2");
        QTest::addColumn<QString>("a3");
        QTest::addColumn<QString>("letter");
        QTest::newRow("load index first") << "91"
                                          << "H"
                                          << ""
                                          << "H";
        QTest::newRow("lower case") << "v"
                                    << "91"
                                    << ""
                                    << "V";
        QTest::newRow("third") << ""
                               << "91"
                               << "w"
                               << "W";
        QTest::newRow("none") << "91"
                              << ""
                              << "-"
                              << "";
    }

    void speedLetter()
    {
        QFETCH(QString, a1);
        QFETCH(QString, a2);
        QFETCH(QString, a3);
        QFETCH(QString, letter);
        QCOMPARE(GetSpeedLetter(a1, a2, a3), letter);
    }

    void neitherFlagHoldsTheBaseAlone()
    {
        TTyreCalculator calc;
        calc.setBaseTyreDim(dim(16, 205, 55));
        QCOMPARE(sizes(calc), QStringList{QStringLiteral("16/205/55")});
        // Sizes are joined by this separator, so one size has none of it.
        QCOMPARE(calc.MakeDimensionSQLSelection().sql.count(QStringLiteral(" ) or ( ")), 0);
    }

    void allZeroBaseCutsBackToThePrefix()
    {
        TTyreCalculator calc;
        calc.setIncludeSummer(false);
        calc.setIncludeWinter(false);
        // With no rim, width or profile there is nothing to compare, and the condition must end
        // after the season part without a dangling "and". Both seasons off leaves the all-season
        // rows.
        calc.setBaseTyreDim(TTyreDim());
        QVERIFY(calc.TireDimensions().isEmpty());
        const TTyreSqlCondition c = calc.MakeDimensionSQLSelection();
        QCOMPARE(c.sql, QStringLiteral("de_sommer = 0 and de_vinter = 0 "));
        QVERIFY(c.params.isEmpty());
    }

    void summerOnlyConditionReadsAsWritten()
    {
        TTyreCalculator calc;
        calc.setIncludeWinter(false);
        calc.setBaseTyreDim(dim(16, 205, 55));
        const TTyreSqlCondition c = calc.MakeDimensionSQLSelection();
        // No size value is part of the text itself.
        QVERIFY(!c.sql.contains(QRegularExpression(QStringLiteral("[=]\\s*(16|205|55)\\b"))));
        // Compared character for character, double spaces and mixed capitals included. Tyres with
        // neither season flag count as summer tyres here, hence the second half of the season
        // part.
        QCOMPARE(withValues(c),
                 QStringLiteral("( ((de_sommer = 1 and de_vinter = 0 ) or (de_sommer = 0 and "
                                "de_vinter = 0 )) and ((  De_Hoyde=16 and De_Bredde = 205 and "
                                "De_Profil = 55 ) ))"));
    }

    void oneRimSizeComparesWithTheRequestedRim_data()
    {
        QTest::addColumn<bool>("alternativesToo");
        QTest::newRow("one rim size") << false;
        // Both flags: the clicked rim alone, not the three rims below it.
        QTest::newRow("with alternatives") << true;
    }

    void oneRimSizeComparesWithTheRequestedRim()
    {
        QFETCH(bool, alternativesToo);
        TTyreCalculator calc;
        calc.setShowAlternatives(alternativesToo);
        calc.setOnlyOneRimSize(true);
        TTyreDim d = dim(17, 205, 55);
        // The base is 205/55R16 looked at on 17 inch rims. Diameters are held against the original
        // 631.9 mm: 17/175/50 measures 606.8 and is within 5 per cent of that, but would fall
        // outside if 205/55R17 at 657.3 were the measure.
        d.OrgHeight = 16;
        calc.setBaseTyreDim(d);
        const QStringList s = sizes(calc);
        QCOMPARE(s.size(), 36);
        QCOMPARE(s.mid(0, 2),
                 (QStringList{QStringLiteral("17/175/50"), QStringLiteral("17/175/55")}));
        // The list runs by width and then by profile. 295/40 would be next, but at 667.8 mm it is
        // over the upper limit of 663.5.
        QCOMPARE(s.mid(34),
                 (QStringList{QStringLiteral("17/295/30"), QStringLiteral("17/295/35")}));
        for (const TTyre &t : calc.TireDimensions())
            QCOMPARE(t.Dimension.Height, 17.0);
    }

    void flagsTakeEffectAtTheNextBase()
    {
        TTyreCalculator calc;
        calc.setBaseTyreDim(dim(16, 205, 55));
        calc.setShowAlternatives(true);
        QCOMPARE(calc.TireDimensions().size(), 1);
        // Setting a flag does not rebuild the list. Giving the same base again does, and the
        // single size becomes 334.
        calc.setBaseTyreDim(calc.BaseTyreDim());
        QCOMPARE(calc.TireDimensions().size(), 334);
    }

    void showAlternativesOverTheRanges()
    {
        // Rims 13..22, widths 175..295, profiles 10..70 around 205/55R16: 334 of the
        // 1690 candidates lie within 5 per cent.
        TTyreCalculator calc;
        calc.setShowAlternatives(true);
        calc.setBaseTyreDim(dim(16, 205, 55));
        QCOMPARE(calc.TireDimensions().size(), 334);
        // Both start outside the range of rims, so the first size replaces them, and the checks
        // below show that each end of the range is reached.
        double minRim = 99, maxRim = 0;
        for (const TTyre &t : calc.TireDimensions()) {
            minRim = std::min(minRim, t.Dimension.Height);
            maxRim = std::max(maxRim, t.Dimension.Height);
            QVERIFY(t.Dimension.Width >= 175 && t.Dimension.Width <= 295);
            QVERIFY(t.Dimension.Profile >= 10 && t.Dimension.Profile <= 70);
        }
        QCOMPARE(minRim, 13.0);
        QCOMPARE(maxRim, 22.0);
        const TTyreSqlCondition c = calc.MakeDimensionSQLSelection();
        QCOMPARE(c.sql.count(QStringLiteral(" ) or ( ")), 333);
        // Distinct values only: 10 rims, 13 widths, 13 profiles.
        QCOMPARE(c.params.size(), 36);
    }

    void sizeWithoutProfile()
    {
        TTyreCalculator calc;
        calc.setBaseTyreDim(dim(14, 185, 0));
        QCOMPARE(sizes(calc), QStringList{QStringLiteral("14/185/0")});
        // A size written without profile is matched by rows that store 0 or nothing, and by the 80
        // and 82 series as well.
        QVERIFY(calc.MakeDimensionSQLSelection().sql.contains(QStringLiteral(
            "((De_Profil = 0) or (De_Profil is null) or (De_Profil = 80) or (De_Profil = 82))")));

        calc.setShowAlternatives(true);
        calc.setBaseTyreDim(dim(14, 185, 0));
        const QStringList s = sizes(calc);
        QVERIFY(s.contains(QStringLiteral("14/185/0")));
        QVERIFY(s.contains(QStringLiteral("14/185/80")));
        // The base is measured as 82 series, 355.6 + 2 x 185 x 0.82 = 659.0 mm. This size is 628.6
        // mm, just above the lower limit of 626.1, and would be far off if the bare rim were the
        // measure.
        QVERIFY(s.contains(QStringLiteral("14/195/70")));
        for (const TTyre &t : calc.TireDimensions())
            QVERIFY2(t.Dimension.Profile == 0 || t.Dimension.Profile >= 35,
                     qPrintable(sizeText(t.Dimension)));
    }

    void speedCondition_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<bool>("summer");
        QTest::addColumn<QString>("text");
        // V accepts itself and the symbols after it. In a summer search all-season tyres have to
        // meet the speed too; in the other form the demand falls on summer tyres alone, and the
        // rest pass whatever their speed.
        QTest::newRow("V summer") << "V" << true
                                  << " ((De_Sommer = 1 or (de_sommer = 0 and de_vinter = 0 )) and "
                                     "De_Hastighet in ( 'V','W','Y','Z'))";
        QTest::newRow("V otherwise")
            << "V" << false
            << " (De_Sommer = 0 or ( De_Sommer = 1 and De_Hastighet in ( 'V','W','Y','Z')))";
        QTest::newRow("Z") << "Z" << false
                           << " (De_Sommer = 0 or ( De_Sommer = 1 and De_Hastighet in ( 'Z')))";
        // The lowest symbol sets no limit, and neither does an unknown one. The text is still a
        // true condition, so a caller can join it with "and" without a special case.
        QTest::newRow("A2") << "A2" << true << " 1=1";
        QTest::newRow("not a symbol") << "SR" << true << " 1=1";
    }

    void speedCondition()
    {
        QFETCH(QString, speed);
        QFETCH(bool, summer);
        QFETCH(QString, text);
        TTyreCalculator calc;
        calc.setBaseTyreDim(dim(16, 205, 55, speed));
        const TTyreSqlCondition c = calc.MakeSpeedSQLSelection(summer);
        // The letters are bound as parameters; the quotes in the expected text come from
        // withValues.
        QVERIFY(!c.sql.contains(QLatin1Char('\'')));
        QCOMPARE(withValues(c), text);
    }

    void seasonAndStudsOnTheServer_data()
    {
        QTest::addColumn<bool>("su");
        QTest::addColumn<bool>("wi");
        QTest::addColumn<bool>("pi");
        QTest::addColumn<bool>("pf");
        QTest::addColumn<QString>("found");
        // At 205/55R16: T01 and T14 summer, T06 winter studded, T16 winter studless, T07
        // all-season.
        QTest::newRow("summer") << true << false << true << true << "T01,T07,T14";
        // The stud choice has no effect when winter tyres are off: the result is the same as in
        // the row before.
        QTest::newRow("summer, no studs chosen")
            << true << false << false << false << "T01,T07,T14";
        QTest::newRow("all") << true << true << true << true << "T01,T06,T07,T14,T16";
        // With both seasons on, asking for studded tyres alone drops the summer and all-season
        // rows too, since none of them has studs.
        QTest::newRow("both, studded") << true << true << true << false << "T06";
        QTest::newRow("both, studless") << true << true << false << true << "T01,T07,T14,T16";
        // Choosing neither kind of stud filters nothing, just as choosing both does.
        QTest::newRow("both, neither stud kind")
            << true << true << false << false << "T01,T06,T07,T14,T16";
        QTest::newRow("winter") << false << true << true << true << "T06,T16";
        QTest::newRow("winter, studded") << false << true << true << false << "T06";
        QTest::newRow("winter, studless") << false << true << false << true << "T16";
        QTest::newRow("winter, neither stud kind") << false << true << false << false << "T06,T16";
        // No season means tyres marked for neither, not an empty result.
        QTest::newRow("no season") << false << false << true << true << "T07";
    }

    void seasonAndStudsOnTheServer()
    {
        QFETCH(bool, su);
        QFETCH(bool, wi);
        QFETCH(bool, pi);
        QFETCH(bool, pf);
        QFETCH(QString, found);
        // A new database for each data row, dropped when the row ends, so createTyres can create
        // its schema every time.
        testsupport::TestDatabase tdb;
        createTyres(tdb.connection());
        TTyreCalculator calc;
        calc.setIncludeSummer(su);
        calc.setIncludeWinter(wi);
        calc.setIncludePigg(pi);
        calc.setIncludePiggFritt(pf);
        calc.setBaseTyreDim(dim(16, 205, 55));
        QCOMPARE(find(tdb.connection(), calc.MakeDimensionSQLSelection()).join(QLatin1Char(',')),
                 found);
    }

    void searchOnTheServer_data()
    {
        QTest::addColumn<TTyreDim>("base");
        QTest::addColumn<bool>("alternatives");
        QTest::addColumn<bool>("summerOnly");
        QTest::addColumn<bool>("winterOnly");
        QTest::addColumn<QString>("found");
        // T07 has the right size but is an all-season tyre rated H, and a summer search holds it
        // to V. T14 is expected although its speed is stored as a small v.
        QTest::newRow("summer V") << dim(16, 205, 55, QStringLiteral("V")) << false << true << false
                                  << "T01,T14";
        // Here T06 (T) and T07 (H) come back in spite of their lower speed, because only summer
        // tyres are held to it.
        QTest::newRow("all seasons V") << dim(16, 205, 55, QStringLiteral("V")) << false << false
                                       << false << "T01,T06,T07,T14,T16";
        QTest::newRow("winter V") << dim(16, 205, 55, QStringLiteral("V")) << false << false << true
                                  << "T06,T16";
        // T08 is out at 679.5 mm, over the limit of 663.5. T11 would fit at 651.6 mm but its
        // profile of 80 is above the 70 where the range ends, while T12 at 614.6 mm is in.
        QTest::newRow("alternatives") << dim(16, 205, 55) << true << false << false
                                      << "T01,T02,T03,T04,T05,T06,T07,T12,T14,T15,T16";
        // Speed cuts the alternatives to the W and Y tyres. T08 is also rated W but is already out
        // on size.
        QTest::newRow("alternatives, summer W")
            << dim(16, 205, 55, QStringLiteral("W")) << true << true << false << "T02,T05,T15";
        // Finds the stored 0, 82, 80 and null in that order. T12 has profile 70 and stays out.
        QTest::newRow("without profile")
            << dim(14, 185, 0) << false << false << false << "T09,T10,T11,T13";
        // A rim of 0 is left out of the comparison, so T15 on 17 inches joins the 16 inch tyres.
        // T04 has another profile and does not.
        QTest::newRow("without rim")
            << dim(0, 205, 55) << false << false << false << "T01,T06,T07,T14,T15,T16";
    }

    void searchOnTheServer()
    {
        QFETCH(TTyreDim, base);
        QFETCH(bool, alternatives);
        QFETCH(bool, summerOnly);
        QFETCH(bool, winterOnly);
        QFETCH(QString, found);
        testsupport::TestDatabase tdb;
        createTyres(tdb.connection());
        TTyreCalculator calc;
        calc.setShowAlternatives(alternatives);
        // The columns say which season stands alone, so each one switches the other season off.
        // With both false, both seasons stay on.
        calc.setIncludeWinter(!summerOnly);
        calc.setIncludeSummer(!winterOnly);
        calc.setBaseTyreDim(base);
        // As the tyre search puts them together: the summer search when only summer is on.
        const TTyreSqlCondition c = calc.MakeDimensionSQLSelection() + QStringLiteral(" and ") +
                                    calc.MakeSpeedSQLSelection(summerOnly);
        QCOMPARE(find(tdb.connection(), c).join(QLatin1Char(',')), found);
    }
};

// The macro makes the application object that the shared database connection is tied to: the
// connection is closed by a routine run when the application ends.
QTEST_MAIN(tst_TyreCalculator)
#include "tst_tyrecalculator.moc"
