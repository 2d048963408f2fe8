/*
 * Feeds fixed inputs to the static functions of RomnesKatalog and compares what comes back, with
 * no window, database or network. The formatters, the two filters and the rounding run from
 * tables: a slot ending in _data fills the rows, and the slot of the same name runs once for each
 * of them. The two text readers work in two steps: one call lays out an empty memory table, a
 * second parses a gateway answer into it, and the test then walks the records in order. The tests
 * share no state, so they can run alone or in any order.
 */
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "purchasing/RomnesKatalog.h"

#include <QTest>

namespace {

QString T(const char *s)
{
    // The literals hold Norwegian letters as UTF-8 bytes; read as Latin-1, the ø in "Rengjøre"
    // would turn into two characters.
    return QString::fromUtf8(s);
}

// A parts line of the gateway with the fields given by number, the others empty.
QString delelinje(const QMap<int, QString> &felter, int antall = 23)
{
    QStringList f;
    // A number missing from the map gives an empty field, so the separators stay in place. The
    // count wins over the map: with antall 8 the fields run from 0 to 7, and an entry for field 21
    // is dropped.
    for (int i = 0; i < antall; ++i)
        f << felter.value(i);
    return f.join(QLatin1Char(';'));
}

} // namespace

// The catalogue's parts and labour texts, the fit ranges and the filters.
class tst_RomnesKatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passerFra_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        QTest::addColumn<QString>("tekst");
        // 190001 and 999912 stand for an open side, as does an empty one. The open side is filled
        // with blanks to the width of a date, so the dashes line up in a list: 7 + 3 + 7 = 17
        // characters.
        QTest::newRow("open end") << "200105" << "999912" << T("2001.05 -        ");
        QTest::newRow("open start") << "190001" << "200512" << T("        - 2005.12");
        QTest::newRow("both") << "200105" << "200512" << T("2001.05 - 2005.12");
        // With both sides open the text is empty, not a dash alone.
        QTest::newRow("none") << "190001" << "999912" << QString();
        QTest::newRow("zeros") << "0" << "0" << QString();
        QTest::newRow("empty") << "" << "" << QString();
        QTest::newRow("start only") << "200105" << "" << T("2001.05 -        ");
    }
    void passerFra()
    {
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(QString, tekst);
        QCOMPARE(RomnesKatalog::FormaterPasserFra(fra, til), tekst);
        // 17 is the full width of "2001.05 - 2005.12"; no row may give a longer text.
        QVERIFY(RomnesKatalog::FormaterPasserFra(fra, til).size() <= 17);
    }

    void fraTil_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("both") << "A1" << "B22" << T("A1 - B22");
        // The missing side gets as many blanks as the given side has characters: "ABC" is followed
        // by " - " and three blanks, and "XY" is preceded by two blanks and " - ".
        QTest::newRow("from only") << "ABC" << "" << T("ABC -    ");
        QTest::newRow("to only") << "" << "XY" << T("   - XY");
        QTest::newRow("none") << "" << "" << QString();
    }
    void fraTil()
    {
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(QString, tekst);
        QCOMPARE(RomnesKatalog::FormaterFraTil(fra, til), tekst);
    }

    void aarsmodell_data()
    {
        QTest::addColumn<QString>("passer");
        QTest::addColumn<QString>("regaar");
        QTest::addColumn<bool>("vises");
        // The range comes in as the text FormaterPasserFra makes, so a change of that layout must
        // be followed by this filter.
        QTest::newRow("inside") << T("2001.05 - 2005.12") << "2003" << true;
        QTest::newRow("after") << T("2001.05 - 2005.12") << "2007" << false;
        QTest::newRow("before") << T("2001.05 - 2005.12") << "2000" << false;
        QTest::newRow("open end") << T("2001.05 -        ") << "2020" << true;
        QTest::newRow("open start") << T("        - 2005.12") << "1999" << true;
        // A range written backwards still covers the years between its two ends: 2003 lies within
        // 2005.12 - 2001.05, 2007 does not.
        QTest::newRow("backwards inside") << T("2005.12 - 2001.05") << "2003" << true;
        QTest::newRow("backwards outside") << T("2005.12 - 2001.05") << "2007" << false;
        // The filter hides a line just when range and year are both known and disagree. A missing
        // range, or the year "0", lets the line through.
        QTest::newRow("no range") << QString() << "2007" << true;
        QTest::newRow("no year") << T("2001.05 - 2005.12") << "0" << true;
    }
    void aarsmodell()
    {
        QFETCH(QString, passer);
        QFETCH(QString, regaar);
        QFETCH(bool, vises);
        QCOMPARE(RomnesKatalog::AarsmodellPasser(passer, regaar), vises);
    }

    void motorkode_data()
    {
        QTest::addColumn<QString>("bil");
        QTest::addColumn<QString>("del");
        QTest::addColumn<bool>("vises");
        // The match works both ways: the vehicle's code may stand in the part's list, or the
        // part's shorter code within the vehicle's, as D4204T does in D4204T2.
        QTest::newRow("vehicle in part's list") << "D4204T" << " B4204T, D4204T " << true;
        QTest::newRow("part in vehicle's") << "D4204T2" << "D4204T" << true;
        QTest::newRow("other") << "B5244S" << "D4204T" << false;
        // An empty or blank code on either side says nothing about the fit, so the part is shown.
        QTest::newRow("part without") << "B5244S" << "" << true;
        QTest::newRow("vehicle without") << " " << "D4204T" << true;
    }
    void motorkode()
    {
        QFETCH(QString, bil);
        QFETCH(QString, del);
        QFETCH(bool, vises);
        QCOMPARE(RomnesKatalog::MotorkodePasser(bil, del), vises);
    }

    void partsText()
    {
        platform::MemoryTable t;
        RomnesKatalog::LagDeler(t);
        // Five part lines and two NY_LINJE lines. The first NY_LINJE has no part before it and is
        // dropped; the second continues the free text of the part above it. The fourth part line
        // is cut to eight fields, and the fifth has no main group.
        const QString svar =
            T("NY_LINJE ignored<br>x\r\n") +
            delelinje({{1, T("bremsesystem")}, {2, T("skiver")}, {3, T("Bremseskive @ foran")},
                       {6, T("EKS-12.34/a")}, {12, T("200105")}, {13, T("200512")},
                       {14, T("C1")}, {16, T("M1")}, {17, T("M9")}, {18, T("D4204T")},
                       {19, T("M66")}, {21, T("ab/bilde1")}, {22, T("Fritt <br>mer")}}) +
            T("\r\nNY_LINJE andre<br>rest\r\n") +
            delelinje({{1, T("filter")}, {6, T("1234-567")}}) + T("\r\n") +
            delelinje({{1, T("filter")}, {6, T("9999-1")}}) + T("\r\n") +
            delelinje({{1, T("filter")}, {6, T("STY1")}, {21, T("0")}}, 8) + T("\r\n") +
            delelinje({{1, T("")}, {6, T("EKS2")}}) + T("\r\n");
        QStringList spurt;
        // The callback says yes to 1234567 and no to anything else, and notes what it was asked.
        RomnesKatalog::LesDeleliste(svar, t, [&spurt](const QString &nr) {
            spurt << nr;
            return nr == T("1234567");
        });
        // 9999-1 goes because the callback refuses it, and EKS2, which has no main group, adds no
        // row either. The first EKS number and STY1 stay although the callback would refuse them.
        QCOMPARE(t.recordCount(), 3);
        t.first();
        QCOMPARE(t.fieldByName(T("ge_hovedgruppe")).asString(), T("BREMSESYSTEM"));
        QCOMPARE(t.fieldByName(T("ge_undergruppe")).asString(), T("SKIVER"));
        QCOMPARE(t.fieldByName(T("ge_beskrivelse")).asString(), T("Bremseskive @ foran"));
        // Point, slash and the later marks are stripped from the number, but the dash after EKS is
        // kept; a plain number such as 1234-567 loses its dash too.
        QCOMPARE(t.fieldByName(T("de_varenr")).asString(), T("EKS-1234a"));
        // de_passerfra holds the whole formatted range, while de_passertil keeps the raw month of
        // the gateway.
        QCOMPARE(t.fieldByName(T("de_passerfra")).asString(), T("2001.05 - 2005.12"));
        QCOMPARE(t.fieldByName(T("de_passertil")).asString(), T("200512"));
        QCOMPARE(t.fieldByName(T("de_frachassi")).asString(), T("C1 -   "));
        QCOMPARE(t.fieldByName(T("de_framotor")).asString(), T("M1 - M9"));
        QCOMPARE(t.fieldByName(T("de_bilde")).asString(), T("ab/bilde1"));
        // Each piece is cut at its <br>, so "mer" and "rest" are gone; the continuation keeps its
        // NY_LINJE word.
        QCOMPARE(t.fieldByName(T("de_fritekst")).asString(), T("Fritt \r\nNY_LINJE andre\r\n"));
        // The second text gathers the codes under labels and ends with the free text, without the
        // last line break. A part with none of these gets an empty text, not bare labels.
        QCOMPARE(t.fieldByName(T("de_fritekst2")).asString(),
                 T("Mot.kode: D4204T\r\nGirka.: M66\r\nFra/til ch.: C1 -   \r\n"
                   "Fra/til mot.: M1 - M9\r\nFritt \r\nNY_LINJE andre"));
        t.next();
        QCOMPARE(t.fieldByName(T("de_varenr")).asString(), T("1234567"));
        // This line had no picture field filled in; an empty one is stored as "0".
        QCOMPARE(t.fieldByName(T("de_bilde")).asString(), T("0"));
        QCOMPARE(t.fieldByName(T("de_fritekst2")).asString(), QString());
        t.next();
        // A short line reads its missing fields as empty.
        QCOMPARE(t.fieldByName(T("de_varenr")).asString(), T("STY1"));
        QCOMPARE(t.fieldByName(T("de_motorkode")).asString(), QString());
        // The callback gets the stripped number, so 9999-1 is asked for as 99991.
        QVERIFY(spurt.contains(T("9999-1").left(4) + T("1")));
    }

    void labourText()
    {
        platform::MemoryTable t;
        RomnesKatalog::LagArbeidstider(t);
        const auto linje = [](const char *tid, const char *punkt, const char *inkl,
                              const char *beskr = "") {
            // The four texts go in by one call of arg, so a percent sign within one of them is not
            // taken for a place to fill.
            return T("x;y;v70;%1;12;3;%2;bremser;Skiver;Skifte skiver;%3;%4")
                .arg(T(tid), T(punkt), T(inkl), T(beskr));
        };
        // The first three lines differ in the included job alone and become one record; with the
        // two others that makes three. The times are written both with a comma and with a point.
        const QString svar = linje("1,5", "7", "Demontere", "Foran<br>mer") + T("\r\n") +
                             linje("1,5", "7", "Rengjøre") + T("\r\n") +
                             linje("1,5", "7", "Montere") + T("\r\n") +
                             T("x;y;v70;1.5;12;3;8;BREMSER;Skiver;Klosser;K;A<BR>b\r\n") +
                             T("x;y;v70;abc;x;3;9;BREMSER;Sub;Annet;;\r\n");
        RomnesKatalog::LesArbeidstider(svar, t, 1.2);
        QCOMPARE(t.recordCount(), 3);
        t.first();
        QCOMPARE(t.fieldByName(T("arb_modell")).asString(), T("V70"));
        QCOMPARE(t.fieldByName(T("arb_reptime")).asFloat(), 1.5);
        // The third argument is a factor on the time: 1.5 * 1.2 = 1.8.
        QCOMPARE(t.fieldByName(T("arb_reptime_adj")).asFloat(), 1.8);
        // The jobs of the merged lines are joined in the order they were read.
        QCOMPARE(t.fieldByName(T("arb_incjob")).asString(), T("Demontere - Rengjøre - Montere"));
        // The category number is padded to four digits and its text put in capitals, so 12 and
        // "bremser" give "0012  BREMSER".
        QCOMPARE(t.fieldByName(T("arb_maincattext")).asString(), T("0012  BREMSER"));
        QCOMPARE(t.fieldByName(T("arb_subcattext")).asString(), T("Skiver"));
        QCOMPARE(t.fieldByName(T("arb_itemcattext")).asString(), T("Skifte skiver"));
        QCOMPARE(t.fieldByName(T("arb_molvextext")).asString(), T("Skifte skiver"));
        t.next();
        QCOMPARE(t.fieldByName(T("arb_reptime")).asFloat(), 1.5);
        // The description is cut at the break tag whichever case it is written in.
        QCOMPARE(t.fieldByName(T("arb_jobdescript")).asString(), T("A"));
        QCOMPARE(t.fieldByName(T("arb_subcattext")).asString(), T("Skiver"));
        t.next();
        // A time or category that is no number counts as none.
        QCOMPARE(t.fieldByName(T("arb_reptime")).asFloat(), 0.0);
        QCOMPARE(t.fieldByName(T("arb_maincattext")).asString(), T("0000  BREMSER"));
    }

    void rounding_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("r");
        QTest::newRow("1.26") << 1.26 << 1.3;
        // 1.25 is 12.5 tenths, and the half goes to the even 12; ordinary rounding up would give
        // 1.3. 1.35 is 13.5 tenths and goes to 14.
        QTest::newRow("1.25 halves to even") << 1.25 << 1.2;
        QTest::newRow("1.35 halves to even") << 1.35 << 1.4;
        QTest::newRow("0") << 0.0 << 0.0;
    }
    void rounding()
    {
        QFETCH(double, v);
        QFETCH(double, r);
        QCOMPARE(RomnesKatalog::AvrundEnDesimal(v), r);
    }
};

// This main makes no GUI application, so the test runs without a display, and no widget may be
// created here.
QTEST_GUILESS_MAIN(tst_RomnesKatalog)
#include "tst_romneskatalog.moc"
