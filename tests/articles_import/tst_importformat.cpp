/*
 * Pins how the import's text layer behaves: which kind a line or a whole file is taken for, how
 * raw bytes are cut into lines, how a line becomes a row for COPY, and which character set a
 * choice stands for. Most tests are tables, where a `_data` slot fills the rows and the slot of
 * the same name runs once for each. Two helpers build the input, one making lines with a wanted
 * number of separators, the other running bytes in memory through the file check.
 */
#include "articles/RomnesImportFormat.h"
#include "articles/RomnesImportLoader.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTest>

using RomnesImportFormat::Linjetype;
using L = Linjetype;
Q_DECLARE_METATYPE(RomnesImportFormat::Linjetype)

namespace {

// A line of `n` separators that begins with `start`.
QString line(int n, const QString &start = QStringLiteral("X"))
{
    QString s = start;
    // Separators already in `start` count towards `n`: "BEHOLDNING;V1" with n = 5 has one and gets
    // four more. A start that has `n` or more comes back unchanged.
    for (int i = s.count(QLatin1Char(';')); i < n; ++i)
        s += QStringLiteral(";x");
    return s;
}

// The content comes from the buffer; the path is there for the refusal message, which fileKinds
// compares word for word.
RomnesImportFormat::Filtype kindOf(const QByteArray &content)
{
    QBuffer b;
    b.setData(content);
    b.open(QIODevice::ReadOnly);
    QStringDecoder d("windows-1252");
    return RomnesImportFormat::FinnFiltype(b, QStringLiteral("C:\\import\\fil.txt"),
                                           [&](const QByteArray &l) { return d.decode(l); });
}

} // namespace

class tst_ImportFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The number in a row name is the place of its rule, and the order matters where several rules
    // fit one line. Kinds with the same number of separators are told apart by the first field:
    // five separators mean stock after BEHOLDNING and gears after X.
    void lineKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Linjetype>("kind");
        QTest::newRow("1 type approvals") << line(33) << L::TypegodkjenningImport;
        QTest::newRow("2 tyres") << line(31) << L::Dekkimport;
        QTest::newRow("3 tyres with EAN") << line(32) << L::DekkimportNy;
        QTest::newRow("4 tyres with label") << line(35) << L::DekkimportLabel;
        QTest::newRow("5 AutoData articles") << line(16) << L::VareimportAutodata;
        QTest::newRow("6 articles with EAN") << line(14) << L::VareimportNy;
        QTest::newRow("7 work packages") << line(13) << L::Pakkeimport;
        QTest::newRow("8 articles") << line(12) << L::Vareimport;
        QTest::newRow("9 customers") << line(11) << L::Kundeimport;
        QTest::newRow("10 customers, newer") << line(17) << L::KundeimportNy;
        QTest::newRow("11 car models") << line(7) << L::Modellimport;
        QTest::newRow("12 rims") << line(15) << L::Felgimport;
        QTest::newRow("13 stock") << line(5, QStringLiteral("BEHOLDNING;V1")) << L::BeholdningerImport;
        QTest::newRow("13 stock, small letters")
            << line(5, QStringLiteral("beholdning;V1")) << L::BeholdningerImport;
        QTest::newRow("14 gears") << line(5) << L::MotorvogngirImport;
        QTest::newRow("15 calculation") << line(4, QStringLiteral("KALKYLE;")) << L::KalkyleImport;
        QTest::newRow("16 vehicles") << line(4) << L::MotorvognImport;
        QTest::newRow("17 postcodes") << line(2, QStringLiteral("POSTSTED;0150")) << L::PoststedImport;
        QTest::newRow("18 used-car links")
            << line(2, QStringLiteral("Bruktimport;1")) << L::TypegodtilleggBruktimport;
        QTest::newRow("19 pictures") << line(2, QStringLiteral("BILDE;V1")) << L::BilderefImport;
        // "BILDE;" puts the separator sixth, "BILDER;" seventh, so the picture rule no longer fits
        // and the line falls through to the plain kind with two separators.
        QTest::newRow("19 needs the separator sixth")
            << line(2, QStringLiteral("BILDER;V1")) << L::MotorvognkodeImport;
        QTest::newRow("20 engine codes") << line(2) << L::MotorvognkodeImport;
        // This line and the next have one separator each, so its position decides: fifth here,
        // twelfth after the eleven-character approval id.
        QTest::newRow("21 car make, separator fifth") << QStringLiteral("0123;VOLVO") << L::BilmerkeImport;
        QTest::newRow("22 type-approval link") << QStringLiteral("12345678901;55") << L::TypegodTilleggImport;
        QTest::newRow("23 car makes, newer")
            << QStringLiteral("BILMERKE;12;VO;VOLVO") << L::BilmerkeImportNy;
        QTest::newRow("24 menu, four fields")
            << QStringLiteral("ROMNPAK-MENY;Service;00000001-00000099;") << L::Menyimport;
        // The keyword is enough by itself, even with text before it. In small letters it does not
        // match, so the next row's line with three separators ends as a price file.
        QTest::newRow("24 menu keyword anywhere, no separator")
            << QStringLiteral("xxROMNPAK-") << L::Menyimport;
        QTest::newRow("24 case-sensitive") << QStringLiteral("a;b;romnpak-;d") << L::Prisimport;
        QTest::newRow("23 before 24")
            << QStringLiteral("BILMERKE;ROMNPAK-;x;y") << L::BilmerkeImportNy;
        QTest::newRow("25 price file") << QStringLiteral("PRISFIL;LEV1;V1;100") << L::PrisimportNy;
        QTest::newRow("25 small letters") << QStringLiteral("prisfil;LEV1;V1;100") << L::PrisimportNy;
        QTest::newRow("26 older price file") << QStringLiteral("ALF;V1;12,50;Navn") << L::Prisimport;
        QTest::newRow("ø is no letter a to z")
            << line(5, QStringLiteral("BEHOLDNINGø;V1")) << L::BeholdningerImport;
        // Counts that belong to no kind, some right beside a valid one, such as 30 and 34 around
        // 31 to 33. They catch a rule that tests a range instead of an exact count.
        for (int n : {0, 6, 8, 9, 10, 18, 30, 34, 36, 40})
            QTest::newRow(qPrintable(QStringLiteral("27 %1 separators").arg(n)))
                << line(n) << L::Ukjent;
        QTest::newRow("27 empty") << QString() << L::Ukjent;
    }
    void lineKinds()
    {
        QFETCH(QString, text);
        QFETCH(Linjetype, kind);
        QCOMPARE(RomnesImportFormat::FinnLinjetype(text), kind);
    }

    // Ties the column lists to the line rules, so that a table changed without its rule fails
    // here. There is one staging table more than there are kinds, hence 27 against 26.
    void everyKindHasItsColumns()
    {
        const QVector<Linjetype> all = RomnesImportFormat::AlleTyper();
        QCOMPARE(all.size(), 26);
        QCOMPARE(RomnesImportFormat::AlleStagingtabeller().size(), 27);
        // A line of as many fields as the table has columns is of that kind.
        for (Linjetype k : all) {
            // Fields are divided by one separator fewer than their number: 13 columns give 12
            // separators, which must come back as Vareimport.
            const int fields = RomnesImportFormat::Kolonner(k).size();
            // Kinds whose rule looks at the first field need a fitting one here; the rest get X. A
            // new kind with a keyword must join this chain, or the comparison below fails for it.
            QString l = line(fields - 1, k == L::BeholdningerImport  ? QStringLiteral("BEHOLDNING")
                                         : k == L::KalkyleImport      ? QStringLiteral("KALKYLE")
                                         : k == L::PoststedImport     ? QStringLiteral("POSTSTED")
                                         : k == L::TypegodtilleggBruktimport ? QStringLiteral("BRUKTIMPORT")
                                         : k == L::BilderefImport     ? QStringLiteral("BILDE")
                                         : k == L::BilmerkeImport     ? QStringLiteral("0123")
                                         : k == L::TypegodTilleggImport ? QStringLiteral("12345678901")
                                         : k == L::BilmerkeImportNy   ? QStringLiteral("BILMERKE")
                                         : k == L::Menyimport         ? QStringLiteral("ROMNPAK-")
                                         : k == L::PrisimportNy       ? QStringLiteral("PRISFIL")
                                                                      : QStringLiteral("X"));
            QCOMPARE(RomnesImportFormat::FinnLinjetype(l), k);
        }
    }

    // Shows the three outcomes of the file check: a kind, a refusal with a message, and Ukjent
    // without a message for an empty file. An empty message alone is therefore no sign of success.
    void fileKinds()
    {
        const QByteArray good = (line(12, QStringLiteral("V1")) + QLatin1Char('\n')).toLatin1();
        // 29 good lines and a bad 30th: refused with line 30.
        RomnesImportFormat::Filtype t = kindOf(good.repeated(29) + "bad line\n");
        QCOMPARE(t.type, L::Ukjent);
        QCOMPARE(t.melding, QStringLiteral("Det er en feil på linje 30 i filen C:\\import\\fil.txt\rbad line"));
        // 30 good lines and an odd 31st: the kind of line 30.
        t = kindOf(good.repeated(30) + "odd;line\n");
        QCOMPARE(t.type, L::Vareimport);
        QVERIFY(t.melding.isEmpty());
        // An empty file: not recognised, without a message.
        t = kindOf(QByteArray());
        QCOMPARE(t.type, L::Ukjent);
        QVERIFY(t.melding.isEmpty());
        // Lines of different kinds: the last line read decides; CR LF as LF.
        t = kindOf("0123;VOLVO\r\nPRISFIL;LEV1;V1;100\r\n");
        QCOMPARE(t.type, L::PrisimportNy);
        // The bad line is shown as decoded text.
        t = kindOf(good + good + "\xD8l;x;y;z;w;v;u\n");
        QCOMPARE(t.melding, QStringLiteral("Det er en feil på linje 3 i filen C:\\import\\fil.txt\rØl;x;y;z;w;v;u"));
    }

    void lineReader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << 1024 << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << 1024 << QStringList{"a", "b"};
        QTest::newRow("no end on the last") << QByteArray("a\nb") << 1024 << QStringList{"a", "b"};
        QTest::newRow("CR at the very end") << QByteArray("a\nb\r") << 1024 << QStringList{"a", "b"};
        QTest::newRow("empty line inside") << QByteArray("a\n\nb\n") << 1024 << QStringList{"a", "", "b"};
        QTest::newRow("tiny chunks") << QByteArray("abc\r\ndef\nghi") << 2 << QStringList{"abc", "def", "ghi"};
        // The first read of 3 bytes ends as "ab\r" and the next begins with the line feed. The
        // reader must neither give out the CR as text nor take the pair for two line ends.
        QTest::newRow("CR LF split by a chunk") << QByteArray("ab\r\ncd\r\n") << 3 << QStringList{"ab", "cd"};
        QTest::newRow("empty") << QByteArray() << 16 << QStringList{};
    }
    void lineReader()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, chunk);
        QFETCH(QStringList, lines);
        QBuffer b(&content);
        b.open(QIODevice::ReadOnly);
        RomnesImportFormat::LinjeLeser r(b, chunk);
        QStringList got;
        QByteArray l;
        while (r.neste(l))
            got << QString::fromLatin1(l);
        QCOMPARE(got, lines);
        // The count covers the bytes of the source, line ends included: "a\r\nb\r\n" gives 6,
        // though its lines hold two characters.
        QCOMPARE(r.bytesLest(), qint64(content.size()));
    }

    // The rows fit the four columns set up in convertLine: text, number, integer, text. An empty
    // reason means the line must be accepted.
    void convertLine_data()
    {
        using K = RomnesImportLoader::Kolonnetype;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("row");    // what COPY gets
        QTest::addColumn<QString>("reason"); // part of the refusal
        Q_UNUSED(K::Tekst);
        QTest::newRow("good") << QStringLiteral("V1;100.5;3;Navn") << QStringLiteral("V1;100.5;3;Navn\n") << QString();
        QTest::newRow("empty fields are null") << QStringLiteral(";;;") << QStringLiteral(";;;\n") << QString();
        QTest::newRow("trailing blanks of texts go") << QStringLiteral("V1  ;1;2;N  ") << QStringLiteral("V1;1;2;N\n") << QString();
        QTest::newRow("blanks round numbers go") << QStringLiteral("V1; 1 ; 2 ;N") << QStringLiteral("V1;1;2;N\n") << QString();
        QTest::newRow("quote and backslash stay") << QStringLiteral("V\"1;1;2;C:\\x\"") << QStringLiteral("V\"1;1;2;C:\\x\"\n") << QString();
        QTest::newRow("exponent") << QStringLiteral("V1;1e3;2;N") << QStringLiteral("V1;1e3;2;N\n") << QString();
        QTest::newRow("decimal comma") << QStringLiteral("V1;12,50;2;N") << QString() << QStringLiteral("Feltet 2 (PRIS) er ikke et tall med desimalpunktum: \"12,50\".");
        QTest::newRow("no number") << QStringLiteral("V1;abc;2;N") << QString() << QStringLiteral("Feltet 2 (PRIS)");
        // This is well formed as a number, but its value is beyond a double; the next row does the
        // same at the small end. Both must be refused rather than stored as infinity or zero.
        QTest::newRow("too large for a double") << QStringLiteral("V1;51E510;2;N") << QString() << QStringLiteral("Feltet 2 (PRIS)");
        QTest::newRow("too small for a double") << QStringLiteral("V1;1e-999;2;N") << QString() << QStringLiteral("Feltet 2 (PRIS)");
        QTest::newRow("nan") << QStringLiteral("V1;nan;2;N") << QString() << QStringLiteral("Feltet 2 (PRIS)");
        QTest::newRow("fraction in an integer") << QStringLiteral("V1;1;2.5;N") << QString() << QStringLiteral("Feltet 3 (ANTALL) er ikke et heltall");
        QTest::newRow("integer too big") << QStringLiteral("V1;1;99999999999;N") << QString() << QStringLiteral("Feltet 3 (ANTALL)");
        QTest::newRow("too long") << (QStringLiteral("V1;1;2;") + QString(11, QLatin1Char('x'))) << QString() << QStringLiteral("Feltet 4 (NAVN) har 11 tegn, men kan ha høyst 10.");
        QTest::newRow("too few fields") << QStringLiteral("V1;1;2") << QString() << QStringLiteral("Linjen har 3 felt, men skal ha 4.");
        QTest::newRow("too many fields") << QStringLiteral("V1;1;2;3;4") << QString() << QStringLiteral("Linjen har 5 felt, men skal ha 4.");
        // The literal is cut in two because b is a hex digit and would otherwise become part of
        // the \x escape.
        QTest::newRow("control character") << QStringLiteral("V1;1;2;a\x01" "b") << QString() << QStringLiteral("kontrolltegn");
        QTest::newRow("carriage return inside") << QStringLiteral("V1;1;2;a\rb") << QString() << QStringLiteral("kontrolltegn");
    }
    void convertLine()
    {
        using namespace RomnesImportLoader;
        QFETCH(QString, text);
        QFETCH(QString, row);
        QFETCH(QString, reason);
        // The length limit counts for texts only: the numbers have 0 there and still accept
        // "100.5".
        const QVector<Kolonne> cols{{QStringLiteral("va_id"), Kolonnetype::Tekst, 30},
                                    {QStringLiteral("pris"), Kolonnetype::Tall, 0},
                                    {QStringLiteral("antall"), Kolonnetype::Heltall, 0},
                                    {QStringLiteral("navn"), Kolonnetype::Tekst, 10}};
        // The text already in the buffer shows that KonverterLinje appends, and that a refusal
        // leaves earlier rows as they were.
        QByteArray out("before\n");
        const QString why = KonverterLinje(text, cols, out);
        if (reason.isEmpty()) {
            QCOMPARE(why, QString());
            QCOMPARE(QString::fromUtf8(out), QStringLiteral("before\n") + row);
        } else {
            QVERIFY2(why.contains(reason), qPrintable(why));
            QCOMPARE(out, QByteArray("before\n")); // nothing of a refused line is kept
        }
    }

    // Each byte is Ø in its own character set: D8 in windows-1252, 9D in 850 and 865. An empty
    // choice has to act like ACP.
    void codepages_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ACP") << QStringLiteral("ACP") << QByteArray("\xD8");
        QTest::newRow("nothing chosen") << QString() << QByteArray("\xD8");
        QTest::newRow("OEM") << QStringLiteral("OEM") << QByteArray("\x9D");
        QTest::newRow("850") << QStringLiteral("850") << QByteArray("\x9D");
        QTest::newRow("865") << QStringLiteral("865") << QByteArray("\x9D");
    }
    void codepages()
    {
        QFETCH(QString, choice);
        QFETCH(QByteArray, bytes);
        QStringDecoder d(RomnesImportFormat::TegnsettNavn(choice).constData());
        QVERIFY(d.isValid());
        // decode returns a proxy that converts on demand; the explicit conversion gives QCOMPARE
        // two values of type QString.
        QCOMPARE(d.decode(bytes + "ST").operator QString(), QStringLiteral("ØST"));
    }
};

QTEST_MAIN(tst_ImportFormat)
#include "tst_importformat.moc"
