/*
 * Checks the arithmetic of an order and its payment reference: totals with VAT and rounding to
 * whole kroner, the MOD10 check digit, the built-in and configurable KID layouts, and the file
 * such a layout is stored in. Most tests are tables of input and expected output, with two small
 * builders supplying lines and order heads whose defaults describe an ordinary VAT order. Amounts
 * are doubles and are compared in whole øre, so noise from binary fractions does not count as a
 * difference.
 */
#include "orders/OrdreBeregning.h"
#include "platform/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// QTest::addColumn() and QFETCH carry values through QVariant, which needs these types declared as
// metatypes.
Q_DECLARE_METATYPE(QVector<TOrdrelinjeBelop>)
Q_DECLARE_METATYPE(TOrdrehodeBelop)
Q_DECLARE_METATYPE(QVector<TKidElement>)

namespace {

// By default a line has no discount, VAT code 1 and no cost, so a row spells out only what it is
// about. Code 0 makes the line free of VAT.
TOrdrelinjeBelop linje(double levert, double pris, double rabatt = 0, int mva = 1,
                       const QString &enhet = QStringLiteral("STK"), double kost = 0)
{
    TOrdrelinjeBelop l;
    l.Levert = levert;
    l.Pris = pris;
    l.Rabattprosent = rabatt;
    l.Mvakode = mva;
    l.Enhet = enhet;
    l.Kostpris = kost;
    return l;
}

// By default VAT is calculated at 25 %, with no freight, no external system id and no stored
// rounding.
TOrdrehodeBelop hode(int status = 2, int mvaberegnes = 1, double frakt = 0,
                     const QString &tovrik = QString(), double lagretOreavr = 0)
{
    TOrdrehodeBelop h;
    h.Mvaberegnes = mvaberegnes;
    h.Mvasats = 25;
    h.Frakt = frakt;
    h.Status = status;
    h.TovrikSystemId = tovrik;
    h.SumOreavr = lagretOreavr;
    return h;
}

// Compared to the øre, as the amounts are shown and stored.
bool ore(double a, double b)
{
    // llround rounds halves away from zero for both signs. 224.4 and 224.3999999 both become
    // 22440, while 224.40 and 224.41 stay apart.
    return std::llround(a * 100) == std::llround(b * 100);
}

} // namespace

class tst_OrdreBeregning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void totals_data()
    {
        QTest::addColumn<QVector<TOrdrelinjeBelop>>("linjer");
        QTest::addColumn<TOrdrehodeBelop>("hode");
        QTest::addColumn<bool>("avrunding");
        QTest::addColumn<double>("fritt");
        QTest::addColumn<double>("pliktig");
        QTest::addColumn<double>("mva");
        QTest::addColumn<double>("oreavrunding");
        QTest::addColumn<double>("inklMva");

        // 200 less 10 % is 180, VAT is 45 and the total is 225, so nothing is left to round.
        QTest::newRow("2 x 100 at 10 %")
            << QVector{linje(2, 100, 10)} << hode() << true << 0.0 << 180.0 << 45.0 << 0.0 << 225.0;
        QTest::newRow("224.40 rounds down") << QVector{linje(1, 179.52)} << hode() << true << 0.0
                                            << 179.52 << 44.88 << -0.40 << 224.0;
        QTest::newRow("224.50 rounds up") << QVector{linje(1, 179.60)} << hode() << true << 0.0
                                          << 179.60 << 44.90 << 0.50 << 225.0;
        QTest::newRow("3 x 534.80: an exact half in binary")
            << QVector{linje(3, 534.80)} << hode() << true << 0.0 << 1604.40 << 401.10 << 0.50
            << 2006.0;
        // The total is 224.40 as above and rounding is switched on, but an order with a
        // TovrikSystemId keeps its øre.
        QTest::newRow("web order never rounded")
            << QVector{linje(1, 179.52)} << hode(2, 1, 0, QStringLiteral("nettordre")) << true
            << 0.0 << 179.52 << 44.88 << 0.0 << 224.40;
        QTest::newRow("rounding off") << QVector{linje(1, 179.52)} << hode() << false << 0.0
                                      << 179.52 << 44.88 << 0.0 << 224.40;
        // With VAT off for the whole order, the first line's VAT code 1 has no effect: 100 + 20 +
        // 50.25 of freight all count as VAT-free.
        QTest::newRow("VAT-free order, freight included")
            << QVector{linje(1, 100), linje(2, 10, 0, 0)} << hode(1, 0, 50.25) << false << 170.25
            << 0.0 << 0.0 << 0.0 << 170.25;
        QTest::newRow("VAT-free line on a VAT order")
            << QVector{linje(1, 100), linje(1, 40, 0, 0)} << hode() << false << 40.0 << 100.0
            << 25.0 << 0.0 << 165.0;
        // Status 4 takes the stored -0.40 even though rounding is off in the call, so a later
        // change of the setting does not alter an amount already invoiced.
        QTest::newRow("invoiced keeps the stored rounding")
            << QVector{linje(1, 179.52)} << hode(4, 1, 0, QString(), -0.40) << false << 0.0
            << 179.52 << 44.88 << -0.40 << 224.0;
        // -179.60 with VAT is -224.50 and goes to -225, the mirror image of the 224.50 row, so a
        // credit note cancels its invoice exactly.
        QTest::newRow("credit note rounds symmetrically")
            << QVector{linje(-1, 179.60)} << hode() << true << 0.0 << -179.60 << -44.90 << -0.50
            << -225.0;
    }
    void totals()
    {
        QFETCH(QVector<TOrdrelinjeBelop>, linjer);
        // From here on the name means the fetched order head and hides the builder function
        // hode().
        QFETCH(TOrdrehodeBelop, hode);
        QFETCH(bool, avrunding);
        const TOrdreTotal t = BeregnOrdreTotal(linjer, hode, avrunding, 0);
        QVERIFY2(ore(t.SUM_FRITT, QTest_fetch("fritt")), qPrintable(QString::number(t.SUM_FRITT)));
        QVERIFY2(ore(t.SUM_PLIKTIG, QTest_fetch("pliktig")),
                 qPrintable(QString::number(t.SUM_PLIKTIG)));
        QVERIFY2(ore(t.SUM_MVA_BELOP, QTest_fetch("mva")),
                 qPrintable(QString::number(t.SUM_MVA_BELOP)));
        QVERIFY2(ore(t.OREAVRUNDING, QTest_fetch("oreavrunding")),
                 qPrintable(QString::number(t.OREAVRUNDING)));
        QVERIFY2(ore(t.SUM_INKL_MVA, QTest_fetch("inklMva")),
                 qPrintable(QString::number(t.SUM_INKL_MVA)));
        QVERIFY(ore(t.SUM_EKS_MVA, t.SUM_FRITT + t.SUM_PLIKTIG));
        // Nothing is paid in these rows (the last argument is 0), so the balance equals the total.
        QVERIFY(ore(t.SALDO, t.SUM_INKL_MVA));
    }

    void sumsOfPartsLabourDiscountCost()
    {
        // The lines sum to 180 + 1200 + 500 + 300 + 350 = 2530, or 3162.50 with VAT. The 100
        // already paid leaves a balance of 3062.50.
        const TOrdreTotal t = BeregnOrdreTotal({linje(2, 100, 10, 1, QStringLiteral("stk"), 60),
                                                linje(1.5, 800, 0, 1, QStringLiteral("Timer")),
                                                linje(1, 500, 0, 1, QStringLiteral("Time")),
                                                linje(1, 300, 0, 1, QStringLiteral("Timepris")),
                                                linje(0.5, 700, 0, 1, QStringLiteral("TIM"))},
                                               hode(), false, 100);
        // Only "Timer" and "TIM" count as labour, 1.5 and 0.5 hours. "Time" and "Timepris" look
        // similar but are added to the parts.
        QVERIFY(ore(t.SumArbeid, 1200 + 350));
        QVERIFY(ore(t.SumArbeidTimer, 2));
        QVERIFY(ore(t.SumDeler, 180 + 500 + 300));
        QVERIFY(ore(t.SUM_RABATT, 20));
        // Cost is per unit: 2 x 60. The other lines have none.
        QVERIFY(ore(t.SUM_KOSTPRIS, 120));
        QVERIFY(ore(t.SALDO, t.SUM_INKL_MVA - 100));
    }

    void nearestKrone_data()
    {
        QTest::addColumn<double>("belop");
        // The adjustment to add, not the rounded amount: 123.49 gives -0.49.
        QTest::addColumn<double>("avrunding");
        QTest::newRow("123.49") << 123.49 << -0.49;
        QTest::newRow("123.50") << 123.50 << 0.50;
        QTest::newRow("-123.50") << -123.50 << -0.50;
        QTest::newRow("100.00") << 100.00 << 0.0;
        QTest::newRow("224.40") << 224.40 << -0.40;
        QTest::newRow("3 x 534.80 x 1.25") << 3 * 534.80 * 1.25 << 0.50;
        // In binary 0.29 * 100 is just under 29, so plain truncation would give 28 øre and an
        // adjustment of -0.28.
        QTest::newRow("0.29 x 100 lands below 29") << 0.29 << -0.29;
    }
    void nearestKrone()
    {
        QFETCH(double, belop);
        QFETCH(double, avrunding);
        QVERIFY2(ore(NearestKrone(belop), avrunding),
                 qPrintable(QString::number(NearestKrone(belop), 'g', 17)));
        // The result brings the amount to whole kroner.
        const double hel = belop + NearestKrone(belop);
        // The sum is itself a double and may miss the whole number by a tiny fraction, hence the
        // margin.
        QVERIFY(std::fabs(hel - std::round(hel)) < 1e-6);
    }
    void exactHalfIsBelowHalfInBinary()
    {
        // Why the øre are taken with a tolerance: truncated as it stands, the total of
        // 3 x 534.80 with VAT would be 2005.49 and round down.
        const double total = 3 * 534.80 * 1.25;
        QVERIFY(qint64(total * 100) == 200549);
        QCOMPARE(OreAv(total), qint64(200550));
    }

    void arbeidslinje_data()
    {
        QTest::addColumn<QString>("enhet");
        QTest::addColumn<bool>("arbeid");
        QTest::newRow("Timer") << QStringLiteral("Timer") << true;
        QTest::newRow("TIM") << QStringLiteral("TIM") << true;
        QTest::newRow("tim") << QStringLiteral("tim") << true;
        // Whole words are compared, without regard to case. A test for the prefix "tim" would
        // wrongly accept this row and the next.
        QTest::newRow("Time") << QStringLiteral("Time") << false;
        QTest::newRow("Timepris") << QStringLiteral("Timep") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void arbeidslinje()
    {
        QFETCH(QString, enhet);
        QFETCH(bool, arbeid);
        QCOMPARE(ErArbeidslinje(enhet), arbeid);
    }

    void mod10_data()
    {
        QTest::addColumn<QString>("tall");
        QTest::addColumn<QString>("siffer");
        QTest::newRow("000000123") << QStringLiteral("000000123") << QStringLiteral("0");
        QTest::newRow("10000420000123") << QStringLiteral("10000420000123") << QStringLiteral("9");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("0");
        // From the right the weights alternate 2, 1: 0 + 5 + 8 + 3 + 4 + 1 = 21, and 9 is missing
        // to reach 30.
        QTest::newRow("123450") << QStringLiteral("123450") << QStringLiteral("9");
        QTest::newRow("separators skipped") << QStringLiteral("1 234,50") << QStringLiteral("9");
        QTest::newRow("empty") << QString() << QStringLiteral("0");
        // Twice 5 is 10, whose digits add up to 1, so the check digit is 9. Adding 10 itself would
        // give 0.
        QTest::newRow("weight 2 above 4") << QStringLiteral("5") << QStringLiteral("9");
    }
    void mod10()
    {
        QFETCH(QString, tall);
        QFETCH(QString, siffer);
        QCOMPARE(MOD10(tall), siffer);
    }

    void builtInLayouts()
    {
        // Padded to nine digits, then the check digit. A null number counts as 0, and a ten-digit
        // number is kept whole instead of being cut.
        QCOMPARE(BeregnKID(123), QStringLiteral("0000001230"));
        QCOMPARE(BeregnKID(QVariant()), QStringLiteral("000000000") + MOD10(QStringLiteral("0")));
        QCOMPARE(BeregnKID(1234567890),
                 QStringLiteral("1234567890") + MOD10(QStringLiteral("1234567890")));
        // A leading 1, the customer in six digits, the invoice in seven and the check digit 9. The
        // next line shows that a seven-digit customer number widens its field.
        QCOMPARE(BeregnKID2(42, 123), QStringLiteral("100004200001239"));
        QCOMPARE(BeregnKID2(1234567, 123).left(8), QStringLiteral("11234567"));
        // The customer in five digits followed by the invoice in nine.
        const QString visma = QStringLiteral("00042000000123");
        QCOMPARE(BeregnKID_Visma(42, 123), visma + MOD10(visma));
        QCOMPARE(SettLengde(QStringLiteral("123456"), 4), QStringLiteral("123456"));
        QCOMPARE(SettLengde(QStringLiteral("12"), 4), QStringLiteral("0012"));
    }

    void ownLayout()
    {
        // The fixed text is given 0 positions but still takes up its two characters, and decoding
        // has to count them to find the invoice number.
        const QVector<TKidElement> layout{{KidFastVerdi, QStringLiteral("77"), 0},
                                          {KidKundenummer, QString(), 5},
                                          {KidFakturanummer, QString(), 7}};
        const QString kid = BeregnKIDEgenDef(layout, QStringLiteral("42"), QStringLiteral("123"));
        QCOMPARE(kid, QStringLiteral("77000420000123") + MOD10(QStringLiteral("77000420000123")));
        QCOMPARE(DecodeKid(layout, kid), 123);

        // A customer number wider than its positions is not cut, and decoding then
        // reads the wrong digits.
        const QString lang =
            BeregnKIDEgenDef(layout, QStringLiteral("1234567"), QStringLiteral("123"));
        // Seven digits in five positions push the rest two places right. Decoding still starts
        // after 2 + 5 characters and reads 6700001 instead of 123.
        QCOMPARE(lang.size(), kid.size() + 2);
        QVERIFY(DecodeKid(layout, lang) != 123);

        const QVector<TKidElement> fast{{KidFastVerdi, QStringLiteral("4711"), 0}};
        QCOMPARE(BeregnKIDEgenDef(fast, QStringLiteral("1"), QStringLiteral("2")),
                 QStringLiteral("4711") + MOD10(QStringLiteral("4711")));
        // This layout has no invoice number to read, so decoding throws instead of returning a
        // number that could be mistaken for one.
        QVERIFY_THROWS_EXCEPTION(platform::Error, DecodeKid(fast, QStringLiteral("47114")));
        // Without elements there is no reference at all, not a lone check digit.
        QVERIFY(BeregnKIDEgenDef({}, QStringLiteral("1"), QStringLiteral("2")).isEmpty());
        // The text is seven characters long and ends exactly where the invoice number should
        // begin.
        QVERIFY_THROWS_EXCEPTION(platform::Error, DecodeKid(layout, QStringLiteral("77000AB")));
    }

    void amountCheckDigit_data()
    {
        QTest::addColumn<double>("inklMva");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<QString>("siffer");
        QTest::newRow("1 234,50") << 1234.50 << 1234.50 << QStringLiteral("9");
        // An amount below zero gives "0" without any calculation on its digits; 50000 øre would
        // otherwise give 9.
        QTest::newRow("credit note") << -500.0 << -500.0 << QStringLiteral("0");
        QTest::newRow("nothing") << 0.0 << 0.0 << QStringLiteral("0");
        // The digit follows the balance, not the total: 1234.50 gives 9, whereas 2000.00 would
        // give 8.
        QTest::newRow("part paid") << 2000.0 << 1234.50 << QStringLiteral("9");
    }
    void amountCheckDigit()
    {
        QFETCH(double, inklMva);
        QFETCH(double, saldo);
        QFETCH(QString, siffer);
        QCOMPARE(BelopSjekksiffer(inklMva, saldo), siffer);
    }

    void kidFile_data()
    {
        QTest::addColumn<QByteArray>("innhold");
        QTest::addColumn<QVector<TKidElement>>("oppsett");
        // Each element takes three lines: type, fixed text and number of positions. The middle
        // line is blank for numbers but must be there, or the following lines would shift.
        QTest::newRow("three triples")
            << QByteArray("<Fast verdi>\r\n9\r\n1\r\nKundenummer\r\n\r\n6\r\n"
                          "Fakturanummer\r\n\r\n7\r\n")
            << QVector<TKidElement>{{KidFastVerdi, QStringLiteral("9"), 1},
                                    {KidKundenummer, QString(), 6},
                                    {KidFakturanummer, QString(), 7}};
        QTest::newRow("no final line break")
            << QByteArray("Fakturanummer\r\n\r\n7")
            << QVector<TKidElement>{{KidFakturanummer, QString(), 7}};
        QTest::newRow("empty file") << QByteArray() << QVector<TKidElement>{};
        QTest::newRow("positions not a number")
            << QByteArray("Kundenummer\r\n\r\nseks\r\n") << QVector<TKidElement>{};
        // The unfinished element is dropped and the complete one before it is kept.
        QTest::newRow("incomplete last element")
            << QByteArray("Kundenummer\r\n\r\n6\r\nFakturanummer\r\n")
            << QVector<TKidElement>{{KidKundenummer, QString(), 6}};
    }
    void kidFile()
    {
        QFETCH(QByteArray, innhold);
        QFETCH(QVector<TKidElement>, oppsett);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KID.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(innhold);
        // Closing writes out the buffered bytes, so the reader below sees the whole content.
        f.close();
        QCOMPARE(LesKidOppsett(path), oppsett);
    }
    void kidFileRoundTripAndMissing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KID.txt"));
        // A missing file gives an empty layout, just as an empty file does, and is not an error.
        QVERIFY(LesKidOppsett(path).isEmpty());
        const QVector<TKidElement> layout{{KidFastVerdi, QStringLiteral("12"), 2},
                                          {KidFakturanummer, QString(), 8}};
        QVERIFY(SkrivKidOppsett(path, layout));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte, since reading the file back would not reveal a change of line
        // endings or type names that the reader also accepts.
        QCOMPARE(f.readAll(), QByteArray("<Fast verdi>\r\n12\r\n2\r\nFakturanummer\r\n\r\n8\r\n"));
        QCOMPARE(LesKidOppsett(path), layout);
    }

private:
    // Reads a column of the current row without declaring a variable, as QFETCH would. The column
    // must have been added as double, since the pointer is cast to that type.
    static double QTest_fetch(const char *name)
    {
        return *static_cast<double *>(QTest::qData(name, qMetaTypeId<double>()));
    }
};

QTEST_MAIN(tst_OrdreBeregning)
#include "tst_ordreberegning.moc"
