/*
 * Pins the exact results of the text, number, date, colour and format conversions. Functions that
 * take one string and return one share a table: oneArgument_data names the function with its input
 * and expected output, and oneArgument looks the name up in a hash of function pointers and calls
 * it. FyllBlanke has a table of its own because it takes four arguments, and the rest are called
 * directly. The tests share no state and can run in any order.
 */
#include "platform/Conversions.h"

#include <QTest>

using namespace Conversions;

class tst_Conversions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneArgument_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Letters and blanks go and the comma becomes a point, but a point already there stays, so
        // "1.234,50" comes out with two points.
        QTest::newRow("MakeFloat both separators") << "MakeFloat" << "kr 1.234,50" << "1.234.50";
        QTest::newRow("MakeFloat negative") << "MakeFloat" << "-12,5" << "-12.5";
        QTest::newRow("MakeFloat nothing") << "MakeFloat" << "abc" << "0.0";
        QTest::newRow("MakeFloat inner minus") << "MakeFloat" << "1-2" << "1-2";
        QTest::newRow("MakeFloatDelphi") << "MakeFloatDelphi" << "12.5" << "12,5";
        // Empty input gives a zero here, while MakeDouble further down leaves it empty.
        QTest::newRow("MakeFloatDelphi empty") << "MakeFloatDelphi" << "" << "0,0";
        QTest::newRow("MakeDouble drops minus") << "MakeDouble" << "-3.5" << "3,5";
        QTest::newRow("MakeDouble empty") << "MakeDouble" << "" << "";
        QTest::newRow("MakeIntString leading blank") << "MakeIntString" << " 007" << "7";
        // MakeIntString wants the whole text to be a number and otherwise gives an empty string;
        // MakeValidIntString instead picks out the digits, "a1b2" to "12", and turns empty into
        // "0".
        QTest::newRow("MakeIntString not a number") << "MakeIntString" << "7a" << "";
        QTest::newRow("MakeValidIntString empty") << "MakeValidIntString" << "" << "0";
        QTest::newRow("MakeValidIntString digits") << "MakeValidIntString" << "a1b2" << "12";
        QTest::newRow("MakeOrgNr empty") << "MakeOrgNr" << "" << "";
        QTest::newRow("MakeOrgNr") << "MakeOrgNr" << "NO 987 654 321 MVA" << "987654321";
        QTest::newRow("phone +47") << "MakeValidPhoneNo" << "+47 912 34 567" << "91234567";
        QTest::newRow("phone plain") << "MakeValidPhoneNo" << "912 34 567" << "91234567";
        // A number without a country code gets +47, while one that starts with a plus sign, as in
        // the next row, keeps its own code and loses only the blanks.
        QTest::newRow("phone cc plain") << "MakeValidPhoneNoWithCountryCode" << "912 34 567" << "+4791234567";
        QTest::newRow("phone cc +46") << "MakeValidPhoneNoWithCountryCode" << "+46 70 123 45" << "+467012345";
        QTest::newRow("FiksvareId") << "FiksvareId" << "AB-12/ø x" << "AB12x";
        QTest::newRow("FiksBilInfo") << "FiksBilInfo" << "VW Golf 1.6!" << "VW Golf 16";
        // Lower-case letters are dropped along with the hyphen and the blank; only "CD12" is left.
        QTest::newRow("StrippSpesialTegn") << "StrippSpesialTegn" << "ab-CD 12" << "CD12";
        // The CR LF pair becomes one blank, not two.
        QTest::newRow("StrippLinjeskift") << "StrippLinjeskift" << "a\r\nb" << "a b";
        QTest::newRow("KasseTekst") << "KasseTekst" << "\"Dekk\"\r\nskift" << "Dekk skift";
        QTest::newRow("MakeUrl") << "MakeUrl" << "Ås & Co" << "%C3%85s%20%26%20Co";
        // The apostrophe is turned into an acute accent before encoding, so it and the real accent
        // both end as %C2%B4, the accent's two UTF-8 bytes.
        QTest::newRow("MakeUrl specials") << "MakeUrl" << "a'b´c/d?e=f" << "a%C2%B4b%C2%B4c%2Fd%3Fe%3Df";
        QTest::newRow("MakeUrl unchanged") << "MakeUrl" << "A-z_0.9~!()*" << "A-z_0.9~!()*";
    }
    void oneArgument()
    {
        QFETCH(QString, op);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        using Fn = QString (*)(const QString &);
        // Only functions with exactly the signature of Fn fit in here. A new one needs an entry
        // under the same name as its data rows use.
        const QHash<QString, Fn> ops{{"MakeFloat", MakeFloat},
                                     {"MakeFloatDelphi", MakeFloatDelphi},
                                     {"MakeDouble", MakeDouble},
                                     {"MakeIntString", MakeIntString},
                                     {"MakeValidIntString", MakeValidIntString},
                                     {"MakeOrgNr", MakeOrgNr},
                                     {"MakeValidPhoneNo", MakeValidPhoneNo},
                                     {"MakeValidPhoneNoWithCountryCode", MakeValidPhoneNoWithCountryCode},
                                     {"FiksvareId", FiksvareId},
                                     {"FiksBilInfo", FiksBilInfo},
                                     {"StrippSpesialTegn", StrippSpesialTegn},
                                     {"StrippLinjeskift", StrippLinjeskift},
                                     {"KasseTekst", KasseTekst},
                                     {"MakeUrl", MakeUrl}};
        // value() gives a null pointer for an unknown name, and calling that would crash; this
        // check fails the row instead.
        QVERIFY(ops.contains(op));
        QCOMPARE(ops.value(op)(input), expected);
    }

    void fyllBlanke_data()
    {
        QTest::addColumn<int>("lengde");
        QTest::addColumn<QString>("tegn");
        QTest::addColumn<QString>("verdi");
        QTest::addColumn<bool>("venstre");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right aligned zeros") << 5 << "0" << "42" << false << "00042";
        QTest::newRow("left aligned blanks") << 5 << " " << "42" << true << "42   ";
        // A value longer than lengde is cut from the end, "12345" to "123", even when it is right
        // aligned.
        QTest::newRow("cut, no padding") << 3 << "0" << "12345" << false << "123";
        // The pad text is repeated once for each missing character, whatever its own length: 4 - 1
        // = 3 times "ab" gives seven characters, more than lengde.
        QTest::newRow("long pad text") << 4 << "ab" << "x" << true << "xababab";
    }
    void fyllBlanke()
    {
        QFETCH(int, lengde);
        QFETCH(QString, tegn);
        QFETCH(QString, verdi);
        QFETCH(bool, venstre);
        QTEST(FyllBlanke(lengde, tegn, verdi, venstre), "expected");
    }

    void dates()
    {
        const QDateTime d(QDate(2024, 3, 14), QTime(15, 30));
        // The time of day in d, 15:30, is ignored: the flag chooses the first or the last second
        // of the day, and the quotes are part of the result.
        QCOMPARE(DateToSQLStr(d, false), QStringLiteral("'20240314 00:00:00'"));
        QCOMPARE(DateToSQLStr(d, true), QStringLiteral("'20240314 23:59:59'"));
        // Months and days count from 1, with Sunday as day 1, and a number outside the range gives
        // an empty string.
        QCOMPARE(ShortMonthNames(5), QStringLiteral("Mai"));
        QCOMPARE(ShortMonthNames(13), QString());
        QCOMPARE(LongDayNames(1), QStringLiteral("Søndag"));
        QCOMPARE(LongDayNames(7), QStringLiteral("Lørdag"));
        QCOMPARE(LongDayNames(0), QString());
    }

    void invertColor()
    {
        QCOMPARE(InvertColor(0), 15793151);
        QCOMPARE(InvertColor(0xFFFFFF), 0);
        // Red is the low byte and blue the third, so 15793151 is the same colour as QColor(255,
        // 251, 240) below. This line and the next differ by one step of blue, 50 against 51, and
        // pin the border between a light and a black answer.
        QCOMPARE(InvertColor(100 | (100 << 8) | (50 << 16)), 15793151);
        QCOMPARE(InvertColor(100 | (100 << 8) | (51 << 16)), 0);
        QCOMPARE(InvertColor(QColor(Qt::black)), QColor(255, 251, 240));
    }

    void formats()
    {
        // A null or blank date format falls back to "dd.mm.yyyy", but a blank number format has no
        // default and stays empty.
        QCOMPARE(SetFormats(QStringLiteral("   "), QVariant()).sDateFormat, QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(SetFormats(QStringLiteral("dd/mm/yy"), QStringLiteral("0.00")).sDateFormat, QStringLiteral("dd/mm/yy"));
        QCOMPARE(SetFormats(QVariant(), QStringLiteral("0.00")).sFloatFormat, QStringLiteral("0.00"));
        QCOMPARE(SetFormats(QVariant(), QStringLiteral(" ")).sFloatFormat, QString());
    }
};

QTEST_MAIN(tst_Conversions)
#include "tst_conversions.moc"
