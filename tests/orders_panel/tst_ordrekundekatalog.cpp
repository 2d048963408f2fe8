/*
 * Clicks through a live customer panel and checks both ends of a lookup: the HTTP request that
 * reached a local fake, and the customer fields filled from its reply. KatalogFixture comes first
 * in each test, since it points the lookups at the fake and opens the shop that the panel works
 * on. The fake's reply and any typed input are queued before the click that starts the lookup,
 * because the click returns only when the lookup is over. Failures are checked through the
 * messages and the state the new customer is left in.
 */
#include "fixture.h"
#include "katalogfake.h"
#include "orders/frmOrdrekunde.h"
#include "platform/registry.h"
#include "services/BisnodeBileier.h"
#include "testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;
using testsupport::FakeResponse;
using testsupport::HttpsFake;

namespace {

// Decodes UTF-8 literals, so that Norwegian letters compare equal to the texts shown. It stands
// above kSporsmal because that constant is built with it.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The question asked before a directory search. The prompt records it along with the real
// messages, so viste takes it out again.
const QString kSporsmal =
    T("Skriv inn telefon-, mobilnummeret eller navnet til kunden du vil opprette");

// Puts the panel in a host window of fixed size and shows it, so that simulated mouse clicks land
// on visible, laid-out controls.
struct Panel
{
    QWidget host;
    TfrmOrdrekunde *panel;
    Panel()
    {
        host.resize(620, 360);
        panel = new TfrmOrdrekunde;
        panel->Show(&host);
        host.show();
    }
    // Finds a control by object name and type. A wrong name or type ends the run at once with the
    // name, which is easier to trace than a crash on a null pointer.
    template <class W = QWidget> W *w(const char *name)
    {
        W *x = panel->findChild<W *>(QString::fromLatin1(name));
        if (!x)
            qFatal("no control %s", name);
        return x;
    }
};

// The shop with the directory account and the owner search pointing at the fakes.
struct KatalogFixture
{
    // Declared before the shop, so it is built first and destroyed last. The fake's address is
    // thus ready for the settings, and the fake is still there while the shop closes.
    HttpsFake fake;
    // Held by pointer because the shop may only be built after the registry value has been
    // written, which happens in the constructor body.
    std::unique_ptr<ShopFixture> fx;
    explicit KatalogFixture(const QString &extra = QString())
    {
        testsupport::stolPaTestCa();
        // The owner search takes its base address from this registry value, so writing it sends
        // the search to the fake.
        Registry().writeString(QString::fromLatin1(BisnodeBileier::RegistryKey),
                               QString::fromLatin1(BisnodeBileier::RegistryValue),
                               fake.url(QStringLiteral("/")));
        // The test's own SQL is added last, so it can override the settings made here.
        fx = std::make_unique<ShopFixture>(
            testsupport::katalogInnstillinger(fake) +
            QStringLiteral("update innstill set in_bisnode_bruker = 'verksted', "
                           "in_bisnode_passord = 'p:w';"
                           // The code of an owner without one, known to the shop.
                           "insert into poststed (po_id, po_navn) values ('0000', 'Ukjent') "
                           "on conflict do nothing;") +
            extra);
    }
    QString k(const char *name) { return fx->k(name).asString(); }
    // The messages shown apart from the search question. An empty list means that the lookup gave
    // no complaint.
    QStringList viste() const
    {
        QStringList r = fx->prompt.texts();
        r.removeAll(kSporsmal);
        return r;
    }
};

// Wraps ready-made JSON in the shape of an owner reply. Both arguments are inserted as they are,
// so they have to be valid JSON.
QByteArray eier(const char *owner, const char *attachment)
{
    QByteArray s = R"({"Result":[{"Owner":)" + QByteArray(owner);
    // An empty attachment leaves the member out altogether, which is not the same reply as one
    // holding an empty object.
    if (*attachment)
        s += R"(,"Attachment":)" + QByteArray(attachment);
    return s + "}]}";
}

const char *kEier = R"({"name":"HANSEN OLA","zipcode":"0150","address":"Storgata 9",)"
                    R"("city":"OSLO","organizationnumber":""})";

} // namespace

// The order customer panel's new customers from the phone directory and from the
// vehicle-owner search, against fakes of both services.
class tst_OrdrekundeKatalog : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    void directorySearch_data()
    {
        // svar is what the user types. felt holds the expected name, phone, mobile and postal
        // code, in the order they are compared below.
        QTest::addColumn<QString>("svar");
        QTest::addColumn<QByteArray>("sporring"); // the query before "&format"
        QTest::addColumn<QStringList>("felt");    // NAVN, TELEFON, MOBIL, PO_ID
        // Text goes out as qry with the blank encoded, and both numbers are then taken from the
        // directory card.
        QTest::newRow("a name") << "Ola Hansen" << QByteArray("qry=Ola%20Hansen")
                                << QStringList{"ola hansen", "55001122", "41122334", "5003"};
        // Blanks are removed and the digits go out as Qnumber. The number searched for replaces
        // the mobile number on the card, while the phone number on the card is kept.
        QTest::newRow("a mobile number with blanks")
            << "912 34 567" << QByteArray("Qnumber=91234567")
            << QStringList{"ola hansen", "55001122", "91234567", "5003"};
        // Here the typed number is a fixed line, so it replaces the phone number and the card's
        // mobile number stays.
        QTest::newRow("a fixed-line number")
            << "22334455" << QByteArray("Qnumber=22334455")
            << QStringList{"ola hansen", "22334455", "41122334", "5003"};
    }
    void directorySearch()
    {
        QFETCH(QString, svar);
        QFETCH(QByteArray, sporring);
        QFETCH(QStringList, felt);
        KatalogFixture k;
        k.fake.answer("GET", QStringLiteral("/tk/search.php"),
                      testsupport::katalogSvar(testsupport::kKortOla));
        Panel p;
        // Starts a new customer. The directory search then fills that record in.
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        k.fx->prompt.answerInput(svar);
        QTest::mouseClick(p.w<QPushButton>("bbnEniro"), Qt::LeftButton);
        // Checked first, and with the messages as the failure text, so that a failed lookup shows
        // its cause and not just a wrong field.
        QVERIFY2(k.viste().isEmpty(), qPrintable(k.viste().join(QLatin1Char('|'))));
        QCOMPARE(k.fake.requests.size(), 1);
        // The whole request line is compared. The & and = inside the password must arrive as %26
        // and %3D, or the server would read them as another parameter.
        QCOMPARE(k.fake.requests[0].requestLine,
                 "GET /tk/search.php?" + sporring +
                     "&format=bigvcard&username=molvex&password=hemmelig%26x%3D1 HTTP/1.1");
        // The postal code is trimmed because only the code matters here, not blanks that pad it.
        QCOMPARE((QStringList{k.k("KU_NAVN"), k.k("KU_TELEFON"), k.k("KU_MOBIL"),
                              k.k("KU_PO_ID").trimmed()}),
                 felt);
        QCOMPARE(p.w<QLineEdit>("dbedKundeNavn")->text(), felt.first());
    }

    void severalHitsOpenTheChooser_data()
    {
        // navn is the name expected in the new customer. It need not match the line in the
        // chooser: the first hit is listed without its middle name but stored with it.
        QTest::addColumn<int>("rad"); // the line double-clicked, -1 none
        QTest::addColumn<QString>("navn");
        QTest::newRow("the first") << 0 << T("Kari Åse Nordmann");
        QTest::newRow("the second") << 1 << "ola hansen";
        QTest::newRow("closed without a choice") << -1 << "";
    }
    void severalHitsOpenTheChooser()
    {
        QFETCH(int, rad);
        QFETCH(QString, navn);
        KatalogFixture k;
        // Two cards in one reply make two hits, which is what opens the chooser. The single card
        // in the test above goes straight into the fields.
        k.fake.answer("GET", QStringLiteral("/tk/search.php"),
                      testsupport::katalogSvar(testsupport::kKortKari + testsupport::kKortOla));
        Panel p;
        QStringList linjer;
        QString tittel, overskrift;
        // Texts are only gathered here and compared after the click, since QCOMPARE cannot return
        // from a handler that must give an int.
        k.fx->prompt.onDialog(QStringLiteral("frmVelgEniroKunde"), [&](QDialog &d) {
            tittel = d.windowTitle();
            overskrift = d.findChild<QLabel *>(QStringLiteral("Label1"))->text();
            auto *lb = d.findChild<QListWidget *>(QStringLiteral("lbKunder"));
            for (int i = 0; i < lb->count(); ++i)
                linjer << lb->item(i)->text();
            if (rad < 0)
                return int(QDialog::Rejected);
            // Shown for real, because the position of a list line is only dependable once the
            // window has been laid out.
            d.show();
            if (!QTest::qWaitForWindowExposed(&d))
                qWarning("chooser not shown");
            // Sent to the viewport, since visualItemRect gives its coordinates relative to that
            // and not to the list widget.
            QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {},
                               lb->visualItemRect(lb->item(rad)).center());
            return d.result();
        });
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        k.fx->prompt.answerInput(QStringLiteral("hansen"));
        QTest::mouseClick(p.w<QPushButton>("bbnEniro"), Qt::LeftButton);
        QCOMPARE(tittel, T("Velg hvem du vil opprette som ny kunde"));
        QCOMPARE(overskrift, T("Dobbeltklikk på kunde du ønsker å opprette i Molvex."));
        // Each line joins what the card holds with commas, so the first has three numbers and the
        // second two.
        QCOMPARE(linjer,
                 (QStringList{"Kari Nordmann, Storgata 5, 0150 Oslo, 22001122, 90011223, 22001199",
                              "Ola Hansen, Postboks 7, kirkeveien 2, 5003 Bergen, 55001122, "
                              "41122334"}));
        QCOMPARE(k.k("KU_NAVN"), navn);
        // Still inserting in all three rows: a choice fills the record without saving it, and
        // closing the chooser leaves it empty but open.
        QCOMPARE(k.fx->om->qryOrdreKunde->state(), DatasetState::Insert);
    }

    // A reply with status 500 must give one message and leave the new customer open, so that it
    // can still be filled in by hand.
    void failedDirectoryRequestIsTold()
    {
        KatalogFixture k;
        k.fake.answer("GET", QStringLiteral("/tk/search.php"), FakeResponse::text(500, "feil"));
        Panel p;
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        k.fx->prompt.answerInput(QStringLiteral("91234567"));
        QTest::mouseClick(p.w<QPushButton>("bbnEniro"), Qt::LeftButton);
        const QStringList viste = k.viste();
        QCOMPARE(viste.size(), 1);
        // Only the start is compared, as the rest is the detail of the particular error.
        QVERIFY2(viste.first().startsWith(T("Oppslaget i telefonkatalogen feilet: ")),
                 qPrintable(viste.first()));
        QCOMPARE(k.fx->om->qryOrdreKunde->state(), DatasetState::Insert);
    }

    void ownerSearch_data()
    {
        // etternavnForst is written to in_eniro_etternavn, and 1 puts the surname first. felt
        // follows the order of the fields named beside it.
        QTest::addColumn<QByteArray>("svar");
        QTest::addColumn<int>("etternavnForst");
        QTest::addColumn<QStringList>("felt"); // NAVN, ADRESSE1, PO_ID, TELEFON, MOBIL, ORGNR
        // The phone number is a JSON string and the mobile number a bare JSON number. Both must
        // end up as plain digits in the fields.
        const QByteArray person =
            eier(kEier, R"({"Unit":{"type":"Person","firstname":"Ola","lastname":"Hansen",)"
                        R"("telephone":"22334455","mobile":91234567}})");
        QTest::newRow("a person") << person << 0 << QStringList{"Ola Hansen", "Storgata 9", "0150",
                                                                "22334455",   "91234567",   ""};
        QTest::newRow("a person, surname first")
            << person << 1
            << QStringList{"Hansen Ola", "Storgata 9", "0150", "22334455", "91234567", ""};
        // A company takes its name from companyname and ignores the x and y given as person names.
        // The organisation number comes as a bare number here.
        QTest::newRow("a company, no trailing space")
            << eier(R"({"name":"BIL AS","zipcode":"5003","address":"Kaien 1","city":"BERGEN",)"
                    R"("organizationnumber":987654321})",
                    R"({"Unit":{"type":"Company","companyname":"Bil AS","firstname":"x",)"
                    R"("lastname":"y","telephone":"55001122","mobile":""}})")
            << 0 << QStringList{"Bil AS", "Kaien 1", "5003", "55001122", "", "987654321"};
        // Without an attachment the name comes from the owner part. The empty postal code becomes
        // 0000, a code the fixture has added to poststed.
        QTest::newRow("no attachment, no postal code")
            << eier(R"({"name":"HANSEN OLA","zipcode":"","address":"Storgata 9","city":"",)"
                    R"("organizationnumber":""})",
                    "")
            << 0 << QStringList{"HANSEN OLA", "Storgata 9", "0000", "", "", ""};
        // The company lies directly in the attachment with no Unit around it, and its name and
        // numbers must still be found.
        QTest::newRow("a company without unit")
            << eier(kEier, R"({"Company":{"companyname":"Firma AS","telephone":"22000000",)"
                           R"("mobile":"40000000"}})")
            << 0 << QStringList{"Firma AS", "Storgata 9", "0150", "22000000", "40000000", ""};
        // Quotes inside the values are dropped and the text around them kept, so that \"Gata\" 1
        // becomes Gata 1.
        QTest::newRow("quotes removed")
            << eier("{\"name\":\"Ola \\\"Bil\\\" AS\",\"zipcode\":\"0150\","
                    "\"address\":\"\\\"Gata\\\" 1\",\"city\":\"OSLO\","
                    "\"organizationnumber\":\"\\\"123\\\"\"}",
                    "")
            << 0 << QStringList{"Ola Bil AS", "Gata 1", "0150", "", "", "123"};
    }
    void ownerSearch()
    {
        QFETCH(QByteArray, svar);
        QFETCH(int, etternavnForst);
        QFETCH(QStringList, felt);
        KatalogFixture k(
            QStringLiteral("update innstill set in_eniro_etternavn = %1;").arg(etternavnForst));
        // The number in the path is not typed anywhere: the panel takes it from the order on
        // screen.
        k.fake.answer("GET", QStringLiteral("/search/norway/motorvehicle/AB12345"),
                      FakeResponse::text(200, svar, "application/json"));
        Panel p;
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        p.w<QPushButton>("btnBisnodeKunde")->click();
        QVERIFY2(k.viste().isEmpty(), qPrintable(k.viste().join(QLatin1Char('|'))));
        QCOMPARE(k.fake.requests.size(), 1);
        const testsupport::RecordedRequest &r = k.fake.requests[0];
        QCOMPARE(r.requestLine, QByteArray("GET /search/norway/motorvehicle/AB12345 HTTP/1.1"));
        // Basic authentication joins user and password with a colon and encodes the result. The
        // password holds a colon itself, which is allowed since only the first one separates.
        QCOMPARE(r.header("Authorization"), "Basic " + QByteArray("verksted:p:w").toBase64());
        QCOMPARE(r.header("Accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        QCOMPARE((QStringList{k.k("KU_NAVN"), k.k("KU_ADRESSE1"), k.k("KU_PO_ID").trimmed(),
                              k.k("KU_TELEFON"), k.k("KU_MOBIL"), k.k("KU_ORGNR")}),
                 felt);
        QCOMPARE(p.w<QLineEdit>("dbedKundeNavn")->text(), felt.first());
    }

    void ownerSearchFailures_data()
    {
        // meldinger lists the start of each message in the order shown.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("svar");
        QTest::addColumn<QStringList>("meldinger"); // the start of each message
        // A reply that cannot be used gives two messages: first that the customer must be made by
        // hand, with the kind of error added, then that no name was found for the number.
        const QString ingen = T("Finner ingen navn på regnummernummer: AB12345!");
        const QString manuelt = T("Klarte ikke å finne eieropplysninger på bilen. Du må opprette "
                                  "kunde manuelt!\n");
        QTest::newRow("no JSON") << 200 << QByteArray("<html>nede</html>")
                                 << QStringList{manuelt +
                                                    "parse_error error raised, with message : ",
                                                ingen};
        // This is valid JSON, so the error is the missing first element and not the parsing.
        QTest::newRow("empty result") << 200 << QByteArray(R"({"Result":[]})")
                                      << QStringList{manuelt + "out_of_range error raised", ingen};
        QTest::newRow("owner without a member")
            << 200 << QByteArray(R"({"Result":[{"Owner":{"name":"X"}}]})")
            << QStringList{manuelt + "out_of_range error raised", ingen};
        // A refused login gives a single message with the host and the status, without the two
        // that follow an unusable reply.
        QTest::newRow("refused login") << 401 << QByteArray("nei")
                                       << QStringList{T("Bileieroppslaget (127.0.0.1) avviste "
                                                        "innloggingen (HTTP 401).")};
    }
    void ownerSearchFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, svar);
        QFETCH(QStringList, meldinger);
        KatalogFixture k;
        k.fake.answer("GET", QStringLiteral("/search/norway/motorvehicle/AB12345"),
                      FakeResponse::text(status, svar, "application/json"));
        Panel p;
        QTest::mouseClick(p.w<QPushButton>("sbtnNewCustomer"), Qt::LeftButton);
        p.w<QPushButton>("btnBisnodeKunde")->click();
        const QStringList viste = k.viste();
        // The sizes are compared first, so that the loop below cannot index past the end of
        // meldinger.
        QCOMPARE(viste.size(), meldinger.size());
        for (int i = 0; i < viste.size(); ++i)
            QVERIFY2(viste.at(i).startsWith(meldinger.at(i)), qPrintable(viste.at(i)));
        // After a failure nothing may have been put in the new customer.
        QCOMPARE(k.k("KU_NAVN"), QString());
    }

    void ownerSearchOfNothingSendsNothing()
    {
        KatalogFixture k;
        // An empty number must give an empty customer without a request. The count further down
        // proves it, as it finds only the one request from the second lookup.
        const TBisnodeKunde tom = BisnodeBileier::OpprettBisNodeKunde(QString());
        QVERIFY(tom.KU_MOLVEXNAVN.isEmpty() && tom.KU_FORNAVN.isEmpty());
        // A number that is not a plain path segment stays one segment.
        k.fake.answer("GET", QStringLiteral("/search/norway/motorvehicle/AB 1/2?x"),
                      FakeResponse::text(200, eier(kEier, ""), "application/json"));
        const TBisnodeKunde funnet =
            BisnodeBileier::OpprettBisNodeKunde(QStringLiteral("AB 1/2?x"));
        QCOMPARE(k.fake.requests.size(), 1);
        // The blank, the slash and the question mark are all encoded. Left as they are, the slash
        // would start a new path segment and the question mark a query.
        QCOMPARE(k.fake.requests[0].requestLine,
                 QByteArray("GET /search/norway/motorvehicle/AB%201%2F2%3Fx HTTP/1.1"));
        QCOMPARE(funnet.KU_MOLVEXNAVN, QStringLiteral("HANSEN OLA"));
        QCOMPARE(funnet.KU_BY, QStringLiteral("OSLO"));
    }
};

// Supplies main with a QApplication for the panel's widgets. The moc file below is needed because
// the test class is declared in this source file.
QTEST_MAIN(tst_OrdrekundeKatalog)
#include "tst_ordrekundekatalog.moc"
