/*
 * Checks the directory lookup in three layers: the vCard parser on raw text, the search client
 * over HTTPS, and the customer window that turns a typed number into customer fields. Tests that
 * need a service or a database build a Fixture, which points the global data modules at its own
 * and stores settings that lead the client to the fake. A test then registers the fake's answer,
 * queues the replies to the prompts and triggers the search, in that order, because the prompts
 * are asked during the click. Results are read from the recorded requests, the prompt texts and
 * the unsaved customer row.
 */
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "programtilstand.h"
#include "foundation/Maindatamodule.h"
#include "katalogfake.h"
#include "orders/OrdreHusket.h"
#include "platform/data/table.h"
#include "platform/vcard.h"
#include "quiethost.h"
#include "scriptedprompt.h"
#include "services/EniroSearch.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTest>

using platform::Button;
using testsupport::FakeResponse;
using testsupport::HttpsFake;

namespace {

// Decodes explicitly as UTF-8, so the Norwegian letters in the literals compare equal to text from
// the parser and the window.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// "number:TYPE,TYPE|…"
QString telefoner(const platform::VCard &c)
{
    // The parser's order is kept for numbers and types alike, so a card that yields them in
    // another order fails the comparison. A card without telephones gives an empty string.
    QStringList r;
    for (const platform::VCardTelephone &t : c.Telephones)
        r << t.Number + QLatin1Char(':') + t.Types.join(QLatin1Char(','));
    return r.join(QLatin1Char('|'));
}

// Compared word for word with the prompt in customerFromNumber, so a change to the window's
// question has to be made here too.
const QString kSporsmal = T("Skriv inn telefon- eller mobilnummeret til kunden du vil opprette");

} // namespace

// The phone directory's client, its cards, and the customer window's lookup against a
// fake of the service.
class tst_KundeEniro : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Built anew for each test or data row that needs it, so neither customers nor recorded
    // requests carry over. Members are constructed in the order written: the database exists
    // before the modules that connect to it.
    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule main;
        TKundeDataModule kunde;
        testsupport::ScriptedPrompt prompt;
        HttpsFake fake;
        // Stays null until open() is called; the tests of the client alone never create a window.
        std::unique_ptr<TfrmKunde> form;
        // The optional SQL runs last, after the defaults below, so a data row can switch on one
        // setting and leave the rest at zero.
        explicit Fixture(const QString &innstill = QString())
        {
            testsupport::stolPaTestCa();
            // Server and database name must be set before open(), which connects with them.
            main.sServer = testsupport::TestDatabase::socketDir();
            main.sDatabase = db.name();
            main.dbMain->open();
            Maindatamodule = &main;
            KundeDataModule = &kunde;
            // The updates below change existing rows only. On an empty table they would do nothing
            // and the settings would be lost without an error, so one row is made first.
            sql("insert into innstill (in_id) select 1 where not exists (select 1 from innstill)");
            // These are the postal codes of the two private customers' cards. A code already in
            // the table is left as it is.
            sql("insert into poststed (po_id, po_navn) values ('0150', 'OSLO'), "
                "('5003', 'BERGEN') on conflict do nothing");
            sql("update innstill set in_store_bokstaver = 0, in_eniro_etternavn = 0, "
                "in_auto_eniro = 0");
            // The statement is built from this fixture's fake, which is how a client made from the
            // settings reaches it.
            sql(testsupport::katalogInnstillinger(fake));
            if (!innstill.isEmpty())
                sql(innstill);
        }
        ~Fixture()
        {
            // The window goes first, while the data modules and the global pointers it may use are
            // still in place.
            form.reset();
            KundeDataModule = nullptr;
            // Cleared only if it still points at this fixture's module, so a pointer set by
            // someone else is left alone.
            if (Maindatamodule == &main)
                Maindatamodule = nullptr;
        }
        void sql(const QString &s) { main.dbMain->execScript(s); }
        TfrmKunde &open()
        {
            // The window is made after the constructor has stored the settings and set the
            // globals, so it starts with both in place.
            form = std::make_unique<TfrmKunde>();
            frmKunde = form.get();
            form->resize(1200, 800);
            form->show();
            return *form;
        }
        QString f(const char *name)
        {
            // Reads the current row of the table, including values not yet posted. That is how the
            // tests see what the lookup filled in.
            return kunde.tblKunde->fieldByName(QString::fromLatin1(name)).asString();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
    }

    void cardsAreRead_data()
    {
        // Raw bytes as the service would send them; cardsAreRead decodes them as UTF-8 before
        // parsing.
        QTest::addColumn<QByteArray>("tekst");
        QTest::addColumn<QStringList>("navn");    // surname, first name, formatted
        QTest::addColumn<QStringList>("adresse"); // PO box, street, locality, postal code
        QTest::addColumn<QString>("tlf");
        QTest::addColumn<QStringList>("epost");
        QTest::newRow("2.1 bare types, quoted-printable, folded")
            << testsupport::kKortKari << QStringList{"Nordmann", T("Kari Åse"), "Kari Nordmann"}
            << QStringList{"", "Storgata 5", "Oslo", "0150"}
            << "22001122:HOME,PREF|90011223:CELL|22001199:FAX" << QStringList{"kari@example.no"};
        // The bytes after "=" follow the card's own character set: F8 is "ø" in ISO-8859-1. The
        // "=" at the end of the N line joins it to the next, so the first name becomes "Bjørn".
        // With no FN, ADR or EMAIL, those results are empty.
        QTest::newRow("2.1 soft line break in Latin-1")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                          "N;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:M=F8ller;=\r\n"
                          "Bj=F8rn\r\nTEL;WORK;VOICE:+47 22 00 11 22\r\nEND:VCARD\r\n")
            << QStringList{T("Møller"), T("Bjørn"), ""} << QStringList{}
            << "+47 22 00 11 22:WORK,VOICE" << QStringList{};
        // An escaped semicolon or comma belongs to the value and does not split it: "O\;Neil" is
        // one surname. The prefix "item1." is dropped, lower-case types come out in capitals, and
        // two EMAIL lines stay in card order.
        QTest::newRow("3.0 type lists, escapes, groups, LF only")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:O\\;Neil;Per;;;\nFN:Per O\\;Neil\n"
                          "item1.ADR;type=work;type=postal:Pb 12;;Gate 1\\, bak;Oslo;;0150;\n"
                          "tel;type=cell,voice:912 34 567\nEMAIL;TYPE=INTERNET,PREF:per@x.no\n"
                          "EMAIL:per2@x.no\nEND:VCARD\n")
            << QStringList{"O;Neil", "Per", "Per O;Neil"}
            << QStringList{"Pb 12", "Gate 1, bak", "Oslo", "0150"} << "912 34 567:CELL,VOICE"
            << QStringList{"per@x.no", "per2@x.no"};
        // The parser hands on the stray "CHARSET=UTF-8:" and the blanks around the e-mail address.
        // Removing them is left to later steps: searchByNumberListsTheHits expects the surname
        // "hansen", and customerFromNumber an address without blanks.
        QTest::newRow("3.0 misplaced character set kept for the clean-up")
            << testsupport::kKortOla << QStringList{"CHARSET=UTF-8:hansen", "ola", "Ola Hansen"}
            << QStringList{"Postboks 7", "kirkeveien 2", "Bergen", "5003"}
            << "55001122:HOME,PREF|41122334:CELL" << QStringList{" ola@example.no "};
    }
    void cardsAreRead()
    {
        QFETCH(QByteArray, tekst);
        QFETCH(QStringList, navn);
        QFETCH(QStringList, adresse);
        QFETCH(QString, tlf);
        QFETCH(QStringList, epost);
        const platform::VCard c = platform::VCard::parse(QString::fromUtf8(tekst));
        QCOMPARE((QStringList{c.Name.SurName, c.Name.FirstName, c.Name.FormattedName}), navn);
        // An empty list means that the card has no address at all, which differs from one address
        // with empty fields.
        if (adresse.isEmpty()) {
            QVERIFY(c.Addresses.isEmpty());
        } else {
            QCOMPARE(c.Addresses.size(), 1);
            const platform::VCardAddress &a = c.Addresses.first();
            QCOMPARE((QStringList{a.POBox, a.StreetAddress, a.Locality, a.PostalCode}), adresse);
        }
        QCOMPARE(telefoner(c), tlf);
        QCOMPARE(c.EmailAddresses, epost);
    }

    void searchByNumberListsTheHits()
    {
        Fixture fx;
        // One response carries both cards, so the client has to split the text into two hits.
        fx.fake.answer("GET", QStringLiteral("/tk/search.php"),
                       testsupport::katalogSvar(testsupport::kKortKari + testsupport::kKortOla));
        const auto s = TEniroSearch::FraInnstillinger();
        // The blanks are dropped before sending: "912 34 567" goes out as Qnumber=91234567.
        QVERIFY(s->SearchByNumber(QStringLiteral("912 34 567")));
        QCOMPARE(fx.fake.requests.size(), 1);
        // The account percent-encoded: the "&" of the password adds no parameter.
        QCOMPARE(fx.fake.requests[0].requestLine,
                 QByteArray("GET /tk/search.php?Qnumber=91234567&format=bigvcard&username=molvex"
                            "&password=hemmelig%26x%3D1 HTTP/1.1"));
        QCOMPARE(s->Count(), 2);
        // Both ends of the range are tried: with two hits, -1 and 2 give null while 0 and 1 give
        // cards.
        QVERIFY(s->GetVCard(-1) == nullptr);
        QVERIFY(s->GetVCard(s->Count()) == nullptr);
        QCOMPARE(s->GetVCard(0)->Name.FirstName, T("Kari Åse"));
        QCOMPARE(s->GetVCard(1)->Name.SurName, QStringLiteral("hansen"));
        // The clean-up gives the same card every time.
        QCOMPARE(s->GetVCard(1)->Name.SurName, QStringLiteral("hansen"));

        // A second search on the same client. A name goes in qry instead of Qnumber, and its "&"
        // is sent as %26, so "co" stays part of the name.
        QVERIFY(s->SearchByName(QStringLiteral("Ola Hansen & co")));
        QCOMPARE(fx.fake.requests[1].requestLine,
                 QByteArray("GET /tk/search.php?qry=Ola%20Hansen%20%26%20co&format=bigvcard"
                            "&username=molvex&password=hemmelig%26x%3D1 HTTP/1.1"));
    }

    void failedSearchIsToldAndLogged_data()
    {
        QTest::addColumn<int>("peer"); // 0 error status, 1 dropped, 2 silent, 3 foreign CA
        QTest::newRow("server error") << 0;
        QTest::newRow("dropped connection") << 1;
        QTest::newRow("silent peer") << 2;
        QTest::newRow("unverified server") << 3;
    }
    void failedSearchIsToldAndLogged()
    {
        QFETCH(int, peer);
        // An old log could satisfy the checks below, so it is removed and what is read later comes
        // from this row.
        QFile::remove(QDir(env->installationFolder()).filePath(QStringLiteral("errorlog.txt")));
        Fixture fx;
        testsupport::SilentServer silent;
        // Its certificate comes from another authority than the fake's, so the search has to fail
        // at verification before any answer matters.
        HttpsFake foreign(testsupport::TestCa::foreign().server());
        QString url = fx.fake.url(QStringLiteral("/tk/search.php"));
        if (peer == 0)
            fx.fake.answer("GET", QStringLiteral("/tk/search.php"),
                           FakeResponse::text(500, "feil"));
        if (peer == 1)
            fx.fake.answer("GET", QStringLiteral("/tk/search.php"), FakeResponse::dropConnection());
        if (peer == 2) {
            url = silent.url(QStringLiteral("/tk/search.php"));
            // Keeps the row with the silent peer from waiting out the client's ordinary timeout.
            platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(1500));
        }
        if (peer == 3)
            url = foreign.url(QStringLiteral("/tk/search.php"));
        // Built directly with an address, since two of the rows must reach a server other than the
        // one in the settings.
        TEniroSearch s(url, QStringLiteral("molvex"), QStringLiteral("hemmelig&x=1"));
        // Loads a card first, so that Count() being 0 afterwards shows that a failed search drops
        // the earlier hits.
        s.ReadAnswer(QString::fromUtf8(testsupport::kKortOla));
        QVERIFY(!s.SearchByNumber(QStringLiteral("91234567")));
        // The cap is static and outlives this client, so it is put back before the remaining
        // checks.
        platform::net::HttpClient::setTimeoutCap(std::chrono::milliseconds(0));
        QCOMPARE(s.Count(), 0);
        QVERIFY(!s.LastError().isEmpty());
        QFile log(QDir(env->installationFolder()).filePath(QStringLiteral("errorlog.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("Oppslag i telefonkatalogen feilet: ")),
                 qPrintable(logged));
        // The log may tell that the search failed, but must hold neither the password nor the
        // number searched for. Looking for "hemmelig" alone catches the password both plain and
        // percent-encoded, as the encoding changes only what follows.
        QVERIFY(!logged.contains(QStringLiteral("hemmelig")));
        QVERIFY(!logged.contains(QStringLiteral("91234567")));
    }

    void customerFromNumber_data()
    {
        QTest::addColumn<QByteArray>("kort");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("innstill");
        // The order must match the list read back in customerFromNumber, since the two are
        // compared by position.
        QTest::addColumn<QStringList>("felt"); // NAVN, ADRESSE1, ADRESSE2, PO_ID, TELEFON,
                                               // MOBIL, TELEFAKS, EPOST
        const QByteArray begge = testsupport::kKortKari + testsupport::kKortOla;
        QTest::newRow("mobile typed with blanks; two cards take the second")
            << begge << "912 34 567"
            << "" << QStringList{"ola hansen", "kirkeveien 2", "Postboks 7", "5003",
                                 "55001122",   "91234567",     "",           "ola@example.no"};
        // Here the typed number replaces the card's 22001122 in KU_TELEFON and keeps its blanks.
        // The card's CELL and FAX numbers fill the other two fields.
        QTest::newRow("fixed line keeps the typed number, mobile from CELL")
            << testsupport::kKortKari << "22 33 44 55"
            << ""
            << QStringList{T("Kari Åse Nordmann"), "Storgata 5", "",         "0150",
                           "22 33 44 55",          "90011223",   "22001199", "kari@example.no"};
        // Name and both address lines are raised to capitals; the e-mail address stays in lower
        // case.
        QTest::newRow("capitals, the postal code untouched")
            << testsupport::kKortOla << "41122334"
            << "update innstill set in_store_bokstaver = 1"
            << QStringList{"OLA HANSEN", "KIRKEVEIEN 2", "POSTBOKS 7", "5003",
                           "55001122",   "41122334",     "",           "ola@example.no"};
        QTest::newRow("surname first")
            << testsupport::kKortOla << "41122334"
            << "update innstill set in_eniro_etternavn = 1"
            << QStringList{"hansen ola", "kirkeveien 2", "Postboks 7", "5003",
                           "55001122",   "41122334",     "",           "ola@example.no"};
        // Even the typed number is left out: both KU_TELEFON and KU_MOBIL stay empty for this
        // card.
        QTest::newRow("company: the surname field is the name, numbers untouched")
            << testsupport::kKortFirma << "91234567"
            << "" << QStringList{"Bilsenteret AS", "", "", "", "", "", "", ""};
    }
    void customerFromNumber()
    {
        QFETCH(QByteArray, kort);
        QFETCH(QString, nummer);
        QFETCH(QString, innstill);
        QFETCH(QStringList, felt);
        Fixture fx(innstill);
        fx.fake.answer("GET", QStringLiteral("/tk/search.php"), testsupport::katalogSvar(kort));
        TfrmKunde &w = fx.open();
        // The lookup fills the row being inserted, so one has to be open before the click.
        fx.kunde.tblKunde->append();
        // A value left from before, which the lookup is expected to clear.
        OrdreHusket().sNyOrdreKunde = QStringLiteral("forslag");
        fx.prompt.answerInput(nummer);
        w.iEniroClick();
        QCOMPARE(OrdreHusket().sNyOrdreKunde, QString());
        // Exactly one prompt: the customer table has no matching row, so no duplicate question
        // follows.
        QCOMPARE(fx.prompt.texts(), QStringList{kSporsmal});
        QCOMPARE(fx.fake.requests.size(), 1);
        QString sendt = nummer;
        sendt.remove(QLatin1Char(' '));
        QCOMPARE(fx.fake.requests[0].query.queryItemValue(QStringLiteral("Qnumber")), sendt);
        // Still inserting: the lookup fills the fields but leaves saving to the user.
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Insert);
        // KU_PO_ID is trimmed so that blanks around the code do not count as a difference.
        const QStringList faktisk{fx.f("KU_NAVN"),     fx.f("KU_ADRESSE1"),
                                  fx.f("KU_ADRESSE2"), fx.f("KU_PO_ID").trimmed(),
                                  fx.f("KU_TELEFON"),  fx.f("KU_MOBIL"),
                                  fx.f("KU_TELEFAKS"), fx.f("KU_EPOST")};
        QCOMPARE(faktisk, felt);
    }

    void declinedDuplicateLeavesTheRow()
    {
        Fixture fx;
        // The stored customer has the name and postal code that the card will give, which brings
        // up the duplicate question.
        fx.sql(QStringLiteral("insert into kunde (ku_id, ku_navn, ku_po_id, ku_status) values "
                              "(300, 'ola hansen', '5003', 1)"));
        fx.fake.answer("GET", QStringLiteral("/tk/search.php"),
                       testsupport::katalogSvar(testsupport::kKortOla));
        TfrmKunde &w = fx.open();
        fx.kunde.tblKunde->append();
        // Typed before the lookup, so an overwritten row would show.
        fx.kunde.tblKunde->fieldByName(QStringLiteral("KU_NAVN")).setValue(QStringLiteral("Typet"));
        // Replies are used in the order asked: first the number, then No to the duplicate.
        fx.prompt.answerInput(QStringLiteral("41122334"));
        fx.prompt.answer(Button::No);
        w.iEniroClick();
        QCOMPARE(fx.prompt.shown().size(), 2); // the number, the duplicate question
        QVERIFY(fx.prompt.shown().at(1).text.contains(QStringLiteral("ola hansen")));
        QCOMPARE(fx.kunde.tblKunde->state(), platform::DatasetState::Insert);
        QCOMPARE(fx.f("KU_NAVN"), QStringLiteral("Typet"));
        // Not even the typed number reaches the row, so the question is settled before any field
        // is filled.
        QCOMPARE(fx.f("KU_MOBIL"), QString());
    }

    void noHitAndFailureAreTold_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("melding");
        // The message repeats the number as sent. The failure text below is only a beginning,
        // because details may follow it, hence startsWith in the test.
        QTest::newRow("no hit") << 200
                                << T("Finner ingen navn på nummer: 91234567, sjekk at nummer er "
                                     "skrevet rett!");
        QTest::newRow("refused account") << 401 << T("Oppslaget i telefonkatalogen feilet: ");
    }
    void noHitAndFailureAreTold()
    {
        QFETCH(int, status);
        QFETCH(QString, melding);
        Fixture fx;
        // Both rows send the same body without cards, so only the status tells an empty result
        // from a failure.
        fx.fake.answer("GET", QStringLiteral("/tk/search.php"),
                       FakeResponse::text(status, "<pre>\r\n</pre>"));
        TfrmKunde &w = fx.open();
        fx.kunde.tblKunde->append();
        fx.prompt.answerInput(QStringLiteral("91234567"));
        w.iEniroClick();
        QCOMPARE(fx.prompt.shown().size(), 2);
        QVERIFY2(fx.prompt.shown().at(1).text.startsWith(melding),
                 qPrintable(fx.prompt.shown().at(1).text));
        QCOMPARE(fx.f("KU_NAVN"), QString());
    }
};

QTEST_MAIN(tst_KundeEniro)
#include "tst_kundeeniro.moc"
