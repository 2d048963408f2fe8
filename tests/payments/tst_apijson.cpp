/*
 * Pins down how the payment JSON layer writes numbers and strings, reads a response body and looks
 * up members, by comparing exact bytes. Most cases are tables: a slot ending in _data fills rows,
 * and Qt Test runs the slot of the same name once for each row. Parsed values are checked by
 * writing them out again with writeCompact, so a change in the writer can also break the parser's
 * rows. The locale set before the first test stays in force for the whole run, so a number written
 * with a decimal comma would fail here.
 */
#include "payments/gateway/apijson.h"
#include "platform/errors.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

using apijson::Json;

namespace {

// The message of the platform::Error that `f` raises; a null string when it raises none.
template <class F> QString errorOf(F &&f)
{
    // Catches platform::Error and nothing else, so an exception of another type escapes and fails
    // the test instead of passing for a refusal.
    try {
        f();
    } catch (const platform::Error &e) {
        return e.message();
    }
    return QString();
}

// The conversion lets QCOMPARE print both texts when they differ. In escapes() and parse() the
// fetched column of the same name hides this helper, which is why those slots call writeCompact
// directly.
QByteArray written(const Json &value)
{
    return QByteArray::fromStdString(apijson::writeCompact(value));
}

} // namespace

// Qt Test finds the tests as private slots through the meta-object, so a test must stay under
// Q_SLOTS, and a table must keep its test's name plus _data.
class tst_ApiJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, before the others. With this locale QLocale writes 1234.5 with
    // a comma, which is not a JSON number. The setting reaches default-constructed QLocale
    // objects, not C library functions.
    void initTestCase()
    {
        // A comma locale must not leak into the wire format.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    // The rows follow the rules of printf's %.15g: fifteen significant digits, trailing zeros
    // dropped, and an exponent when the decimal exponent is below -4 or at least 15. So 0.0001
    // stays fixed while 0.00001 becomes 1e-05, and 123456789012345 stays fixed while 1e15 does
    // not.
    void formatDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("one") << 1.0 << QByteArray("1");
        QTest::newRow("hundred") << 100.0 << QByteArray("100");
        QTest::newRow("1234.5") << 1234.5 << QByteArray("1234.5");
        QTest::newRow("-99.95") << -99.95 << QByteArray("-99.95");
        QTest::newRow("two decimals") << 1234.57 << QByteArray("1234.57");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        // The sign is dropped, where plain %.15g would give -0.
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        // The double nearest this sum is about 0.30000000000000004. Fifteen digits hide that
        // binary remainder, which seventeen would put on the wire.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << QByteArray("0.3");
        QTest::newRow("one third") << 1.0 / 3 << QByteArray("0.333333333333333");
        QTest::newRow("15 digits") << 123456789012345.0 << QByteArray("123456789012345");
        // Sixteen digits do not fit, so the last one is rounded away: ...3456 becomes ...346 with
        // exponent 15. Whole amounts beyond fifteen digits lose precision when they are held as
        // double.
        QTest::newRow("16 digits") << 1234567890123456.0 << QByteArray("1.23456789012346e+15");
        QTest::newRow("1e15") << 1e15 << QByteArray("1e+15");
        QTest::newRow("small fixed") << 0.0001 << QByteArray("0.0001");
        QTest::newRow("small exponent") << 0.00001 << QByteArray("1e-05");
        QTest::newRow("negative huge") << -1e300 << QByteArray("-1e+300");
        QTest::newRow("above 32 bits") << 2147483648.5 << QByteArray("2147483648.5");
    }
    // The number read back is compared with the written text, not with the original value, since
    // fifteen digits can lose a little: one third written as 0.333333333333333 is no longer the
    // same double.
    void formatDecimal()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(QByteArray::fromStdString(apijson::formatDecimal(value)), text);
        // What is written reads back as the same number.
        QCOMPARE(apijson::parseObject("{\"n\":" + text + "}")["n"].get<double>(),
                 std::stod(text.toStdString()));
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QStringLiteral("abc 123") << QByteArray(R"("abc 123")");
        QTest::newRow("quote") << QStringLiteral("a\"b") << QByteArray("\"a\\\"b\"");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QByteArray(R"("a\\b")");
        // JSON permits an escaped slash as well, but the writer leaves it bare.
        QTest::newRow("slash") << QStringLiteral("a/b") << QByteArray(R"("a/b")");
        QTest::newRow("controls") << QStringLiteral("\b\t\n\f\r") << QByteArray(R"("\b\t\n\f\r")");
        QTest::newRow("NUL") << QString(QChar(0)) << QByteArray(R"("\u0000")");
        QTest::newRow("SOH") << QStringLiteral("\x01") << QByteArray(R"("\u0001")");
        QTest::newRow("US") << QStringLiteral("\x1f") << QByteArray(R"("\u001f")");
        QTest::newRow("tilde") << QStringLiteral("~") << QByteArray(R"("~")");
        // JSON would allow this character unescaped. It is escaped because the output is held to
        // the printable range 32 to 126, which the loop in escapes() checks.
        QTest::newRow("DEL") << QStringLiteral("\x7f") << QByteArray(R"("\u007f")");
        QTest::newRow("o slash") << QStringLiteral("ø") << QByteArray(R"("\u00f8")");
        QTest::newRow("capital AE") << QStringLiteral("Æ") << QByteArray(R"("\u00c6")");
        QTest::newRow("euro") << QStringLiteral("€") << QByteArray(R"("\u20ac")");
        // JSON escapes are UTF-16 units, so a character above U+FFFF takes two. For U+1F600,
        // subtracting 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give d83d and its lower
        // ten, 0x200, give de00.
        QTest::newRow("outside the BMP") << QStringLiteral("😀") << QByteArray(R"("\ud83d\ude00")");
        QTest::newRow("shop text")
            << QStringLiteral("Kjøp ved Verksted") << QByteArray(R"("Kj\u00f8p ved Verksted")");
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        // Json strings hold UTF-8, which is what toStdString gives. A NUL inside the text survives
        // because std::string carries its length.
        const Json value = text.toStdString();
        const std::string out = apijson::writeCompact(value);
        QCOMPARE(QByteArray::fromStdString(out), written);
        for (const char c : out)
            QVERIFY(c >= 32 && c <= 126);
        // The escaped text reads back as the original.
        const Json back = apijson::parseObject("{\"t\":" + written + "}");
        QCOMPARE(QString::fromStdString(back["t"].get<std::string>()), text);
    }

    // Bytes that are not UTF-8 are written as U+FFFD instead of raising an error, so damaged text
    // does not stop a request. The first literal is split because a hex escape takes in all hex
    // digits that follow, and the b would become part of it.
    void malformedUtf8IsReplaced()
    {
        QCOMPARE(written(Json(std::string("a\xff"
                                          "b"))),
                 QByteArray(R"("a\ufffdb")"));
        // A lead byte with its continuation missing at the end of the text counts as one bad
        // sequence.
        QCOMPARE(written(Json(std::string("\xc3"))), QByteArray(R"("\ufffd")"));
    }

    // Members come out in the order they were added, zeta before alpha, without sorting. The whole
    // number 1.0 loses its fraction, so the text does not show whether a value was held as integer
    // or double.
    void structure()
    {
        Json object = Json::object();
        object["zeta"] = 1;
        object["alpha"] = Json::array({true, false, nullptr, -5, 1.5, 1.0, "x"});
        object["empty"] = Json::object();
        object["none"] = Json::array();
        // The limits of both 64-bit types must be written as integers. Sent through the decimal
        // format, this one would shrink to 1.84467440737096e+19.
        object["big"] = std::numeric_limits<std::uint64_t>::max();
        object["min"] = std::numeric_limits<std::int64_t>::min();
        QCOMPARE(
            written(object),
            QByteArray(R"({"zeta":1,"alpha":[true,false,null,-5,1.5,1,"x"],"empty":{},"none":[],)"
                       R"("big":18446744073709551615,"min":-9223372036854775808})"));
    }

    // JSON has no spelling for NaN or infinity, so writing them raises platform::Error. The second
    // case puts the value inside an array to show that the refusal also applies below the top
    // level.
    void nonFiniteNumbersAreRefused()
    {
        QVERIFY(!errorOf([] { apijson::writeCompact(Json(std::nan(""))); }).isNull());
        QVERIFY(!errorOf([] {
                     apijson::writeCompact(Json::array({std::numeric_limits<double>::infinity()}));
                 }).isNull());
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written"); // empty when the text is refused
        QTest::addColumn<QString>("error");
        const QString notJson = QStringLiteral("Svaret fra betalingstjenesten er ikke gyldig JSON");
        const QString notObject =
            QStringLiteral("Svaret fra betalingstjenesten er ikke et JSON-objekt.");
        // A body of no bytes reads as an object without members, but one of blanks alone is
        // refused further down.
        QTest::newRow("empty body") << QByteArray() << QByteArray("{}") << QString();
        QTest::newRow("blanks around")
            << QByteArray(" {\"a\" : 1 }\n") << QByteArray(R"({"a":1})") << QString();
        QTest::newRow("member order kept")
            << QByteArray(R"({"b":1,"a":2})") << QByteArray(R"({"b":1,"a":2})") << QString();
        // The earlier a is removed and the new one appended, so 3 comes after b instead of taking
        // the first position.
        QTest::newRow("repeated name: the last one, at the end")
            << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"b":2,"a":3})") << QString();
        QTest::newRow("repeated in a nested object")
            << QByteArray(R"({"l":[{"x":1,"x":{"y":2}}],"k":0})")
            << QByteArray(R"({"l":[{"x":{"y":2}}],"k":0})") << QString();
        QTest::newRow("decimal lexeme kept a number")
            << QByteArray(R"({"n":200.0})") << QByteArray(R"({"n":200})") << QString();
        QTest::newRow("unicode escapes") << QByteArray(R"({"t":"Kj\u00F8p"})")
                                         << QByteArray(R"({"t":"Kj\u00f8p"})") << QString();
        // Valid JSON whose top level is not an object gets a message of its own, apart from the
        // one for text that does not parse.
        QTest::newRow("array") << QByteArray("[1]") << QByteArray() << notObject;
        QTest::newRow("null") << QByteArray("null") << QByteArray() << notObject;
        QTest::newRow("text") << QByteArray("\"x\"") << QByteArray() << notObject;
        QTest::newRow("cut short") << QByteArray("{\"a\":") << QByteArray() << notJson;
        QTest::newRow("trailing garbage") << QByteArray("{} x") << QByteArray() << notJson;
        QTest::newRow("html") << QByteArray("<html>") << QByteArray() << notJson;
        QTest::newRow("blank only") << QByteArray("  ") << QByteArray() << notJson;
        // The largest double is about 1.8e308, so this number is refused instead of being read as
        // infinity.
        QTest::newRow("number overflow") << QByteArray(R"({"n":1e400})") << QByteArray() << notJson;
        // Incoming bad UTF-8 is refused, unlike outgoing text, where the writer replaces it.
        QTest::newRow("bad utf-8") << QByteArray("{\"t\":\"\xff\"}") << QByteArray() << notJson;
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        QFETCH(QString, error);
        Json result;
        const QString raised = errorOf([&] { result = apijson::parseObject(text); });
        if (error.isEmpty()) {
            QCOMPARE(raised, QString());
            QCOMPARE(QByteArray::fromStdString(apijson::writeCompact(result)), written);
        } else {
            // Comparing just the start leaves room for parser details after the fixed Norwegian
            // text.
            QVERIFY2(raised.startsWith(error), qPrintable(raised));
        }
    }

    void findMember_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("found"); // the member written, empty when none
        QTest::newRow("exact") << QByteArray(R"({"statusCode":200})") << QByteArray("statusCode")
                               << QByteArray("200");
        QTest::newRow("other case")
            << QByteArray(R"({"STATUSCODE":200})") << QByteArray("statusCode") << QByteArray("200");
        // An exact spelling has no priority over a later one that differs in case.
        QTest::newRow("last spelling counts")
            << QByteArray(R"({"statusCode":500,"STATUSCODE":200})") << QByteArray("statusCode")
            << QByteArray("200");
        // Parsing first drops the earlier statusCode, leaving STATUSCODE 2 and then statusCode 3;
        // the lookup takes the last of these.
        QTest::newRow("last counts across repeats")
            << QByteArray(R"({"statusCode":1,"STATUSCODE":2,"statusCode":3})")
            << QByteArray("statusCode") << QByteArray("3");
        QTest::newRow("missing") << QByteArray(R"({"status":200})") << QByteArray("statusCode")
                                 << QByteArray();
        QTest::newRow("prefix is no match")
            << QByteArray(R"({"statusCodes":200})") << QByteArray("statusCode") << QByteArray();
        // A member holding null gives a pointer to a null value, so callers can tell it from an
        // absent member, which gives a null pointer.
        QTest::newRow("null member is found")
            << QByteArray(R"({"orderId":null})") << QByteArray("orderId") << QByteArray("null");
        // Only ASCII letters are folded.
        QTest::newRow("non-ASCII case")
            << QByteArray(R"({"\u00d8":1})") << QByteArray("\xc3\xb8") << QByteArray();
    }
    void findMember()
    {
        QFETCH(QByteArray, object);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, found);
        // The parsed object stays in a local variable so that it outlives the reads through the
        // returned pointer.
        const Json parsed = apijson::parseObject(object);
        const Json *member = apijson::findMember(parsed, name.toStdString());
        // Empty can stand for no member because any JSON value writes at least one byte; even an
        // empty string gives two quotes.
        if (found.isEmpty()) {
            QVERIFY(!member);
        } else {
            QVERIFY(member);
            QCOMPARE(QByteArray::fromStdString(apijson::writeCompact(*member)), found);
        }
    }

    // Looking in an array or a null value answers with a null pointer and raises nothing, so
    // callers need not check the type first.
    void findMemberInNonObject()
    {
        QVERIFY(!apijson::findMember(Json::array({1}), "a"));
        QVERIFY(!apijson::findMember(Json(), "a"));
    }
};

QTEST_MAIN(tst_ApiJson)
#include "tst_apijson.moc"
