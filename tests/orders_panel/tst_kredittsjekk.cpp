/*
 * Runs the credit check from request to result against a local HTTPS server that replays a
 * prepared answer. The environment, server and shop are built once for all tests; each test that
 * calls the service puts its answer in svarKropp and its status in svarStatus first, and the
 * server reads both when the request arrives. Confirmation dialogs are recorded in dialoger and
 * answered from bekreft, while the server keeps the requests so that their XML can be taken apart
 * afterwards. The remaining tests exercise the answer document and the choice of service address
 * without any request.
 */
#include "fixture.h"
#include "programtilstand.h"
#include "foundation/Sesjon.h"
#include "foundation/Credentials.h"
#include "httpsfake.h"
#include "shared/BisnodeRating.h"
#include "orders/frmOrdrekunde.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "services/BisnodeInfoXml.h"
#include "services/DecisionMakerWebServices3.h"
#include "testenv.h"

#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// Decodes the literal as UTF-8, which keeps letters such as å intact in names and messages that
// are compared later.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The operation and its direct parameters live in the first namespace, the data inside them in the
// second. The request tests check this split element by element.
const QString kTns = QStringLiteral("urn:DecisionMakerWebServices3");
const QString kModell = QStringLiteral("urn:DecisionMakerWebServices3:model");
const QString kSti = QStringLiteral("/webservices/services/DecisionMakerWebServices3");
// The text expected whenever an answer holds no usable credit zone.
const QString kIkkeAutomatisk = T("Dette firmaet kan ikke kredittsjekkes automatisk. Hovedkontor "
                                  "må gjøre denne vurderingen!");

// The ampersand must go first. Done last, it would hit the entities just written, and "<" would
// end up as "&amp;lt;" instead of "&lt;".
QString xmlEscaped(QString s)
{
    return s.replace(QLatin1Char('&'), T("&amp;"))
        .replace(QLatin1Char('<'), T("&lt;"))
        .replace(QLatin1Char('>'), T("&gt;"))
        .replace(QLatin1Char('"'), T("&quot;"));
}

// The provider's answer envelope around one response entry of the given subtype.
QByteArray konvolutt(const QString &responses)
{
    // The prefix m is bound here, so the responses passed in can use it both for elements and
    // inside xsi:type. The three arguments are filled in by one arg() call, which does not search
    // inserted text for further place markers.
    return (T("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>"
              "<getInformationResponse xmlns=\"%1\"><getInformationReturn xmlns:m=\"%2\">"
              "<m:responses>%3</m:responses><m:userRef>kari_sql</m:userRef>"
              "</getInformationReturn></getInformationResponse></soapenv:Body></soapenv:Envelope>")
                .arg(kTns, kModell, responses))
        .toUtf8();
}

// The answer document travels as text inside the envelope, so its markup is escaped once more
// here. "Bil & Båt AS" is written "Bil &amp; Båt AS" in the document and "Bil &amp;amp; Båt AS" on
// the wire, and takes two rounds of parsing to come back.
QByteArray informasjon(const QString &dokument)
{
    return konvolutt(T("<m:item xsi:type=\"m:DmWSInformationResponse\"><m:user>u</m:user>"
                       "<m:informationResult>%1</m:informationResult></m:item>")
                         .arg(xmlEscaped(dokument)));
}

// An error entry in an otherwise normal answer, as opposed to a SOAP fault. The message goes in
// unescaped and must therefore be free of markup characters.
QByteArray feilsvar(const QString &melding)
{
    return konvolutt(T("<m:item xsi:type=\"m:DmWSError\"><m:errorCode>17</m:errorCode>"
                       "<m:errorMessage>%1</m:errorMessage></m:item>")
                         .arg(melding));
}

// An answer document with the three products; an empty argument leaves the element out.
QString dokument(const QString &navn, const QString &grense, const QString &sone,
                 bool medGrense = true, bool medSone = true)
{
    // With medGrense false the whole lm part is gone, while an empty grense with medGrense true
    // leaves a Limit whose value is empty. The tests expect 0 from both.
    QString lm = medGrense ? T("<lm><Limit><Limit value=\"%1\"/><LText value=\"Anbefalt\"/>"
                               "</Limit></lm>")
                                 .arg(grense)
                           : QString();
    // Rating2 carries zone 9 as a decoy: code that took the first CreditZone in the document would
    // report 9 instead of sone. Leaving out sone removes the one in Rating3 but keeps the decoy.
    QString cr = T("<cr><Rating2><CreditZone value=\"9\"/></Rating2><Rating3>%1"
                   "<Rating value=\"3\"/></Rating3></cr>")
                     .arg(medSone ? T("<CreditZone value=\"%1\"/>").arg(sone) : QString());
    return T("<info><exti><alpha><ho><CompanyInfo><Name value=\"%1\"/></CompanyInfo></ho>%2%3"
             "</alpha></exti></info>")
        .arg(xmlEscaped(navn), lm, cr);
}

// The panel docked into a window of its own, as the order window docks it.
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
        QVERIFY2(QTest::qWaitForWindowExposed(&host), "panel not shown");
    }
    // Finds a control by object name and type. A missing one ends the run with its name, so
    // callers can use the result without a null check.
    template <class W = QWidget> W *w(const char *name)
    {
        W *x = panel->findChild<W *>(QString::fromLatin1(name));
        if (!x)
            qFatal("no control %s", name);
        return x;
    }
    // isHidden() looks at the control's own flag, so the answer does not depend on whether the
    // window around it is visible.
    bool shown(const char *name) { return !w(name)->isHidden(); }
};

} // namespace

class tst_Kredittsjekk : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnvironment> env;
    // The shop's settings hold the address of this server, so it must exist before fx is made.
    std::unique_ptr<testsupport::HttpsFake> fake;
    std::unique_ptr<ShopFixture> fx;
    // Read by the server at the moment of the request. init() resets the status but not this body,
    // so a test that makes a call has to set it.
    QByteArray svarKropp;
    int svarStatus = 200;
    QStringList dialoger; // "caption|text" of the confirmation dialogs
    // The reply to the confirmation dialog, read when the dialog opens.
    bool bekreft = true;

    // Returns the operation element, the first child of the SOAP body. Unless exactly one request
    // was recorded it returns a null element, so a stray or lacking call makes the comparisons
    // that follow fail.
    QDomElement foresporsel() const
    {
        if (fake->requests.size() != 1)
            return {};
        QDomDocument d;
        // Namespace processing has to be on; without it localName() and namespaceURI() would come
        // back empty.
        d.setContent(fake->requests.constFirst().body, true);
        return d.documentElement().firstChildElement(T("Body")).firstChildElement();
    }
    // Lists the child elements in document order, each marked with its namespace, for example
    // "tns|user" or "m|ssn". Comparing the list thus checks names, namespaces, order and the
    // absence of extras in one go.
    static QStringList barn(const QDomElement &e)
    {
        QStringList l;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            l << (c.namespaceURI() == kTns ? T("tns|") : c.namespaceURI() == kModell ? T("m|")
                                                                                      : T("?|")) +
                     c.localName();
        return l;
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Points the HTTP client at the test authority's certificate file before any call is made,
        // so that it can verify the local server.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        fake = std::make_unique<testsupport::HttpsFake>();
        fake->handle("POST", kSti, [this](const RecordedRequest &) {
            return FakeResponse::text(svarStatus, svarKropp, "text/xml; charset=utf-8");
        });
        testsupport::nullstillProgramtilstand();
        // This name is expected back as userRef in the request.
        Sesjon().CurrentUser = T("kari_sql");
        fx = std::make_unique<ShopFixture>(T("update innstill set in_biznode_dm_url = '%1', "
                                             "in_biznode_dm_user = 'dmbruker', "
                                             "in_biznode_dm_min_credit = 10000, "
                                             "in_navn = 'Verkstedet';")
                                               .arg(fake->url(kSti)));
        // Stored through Credentials, which needs the encrypted text as a bound value, so it
        // cannot be part of the extra SQL above as plainly as the other settings.
        fx->dm->dbMain->exec(T("update innstill set in_biznode_dm_password = :p"),
                             {{T("p"), Credentials::Encrypt(T("IN_BIZNODE_DM_PASSWORD"),
                                                            T("dm-hemmelig"))}});
        // Has to follow the update, since the password was written after the fixture had opened
        // the module.
        fx->dm->LesInnstill();
        fx->ctx.ulmaro = true;
        // Installed once for the whole run. init() calls prompt.clear() before each test, and the
        // tests rely on this handler still being there afterwards.
        fx->prompt.onDialog(T("frmConfirmDialog"), [this](QDialog &d) {
            dialoger << d.windowTitle() + T("|") + d.findChild<QLabel *>(T("lblMessage"))->text();
            return bekreft ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // Qt Test calls this before every test and also before each data row, so one row's requests
    // and dialogs do not count in the next.
    void init()
    {
        fake->requests.clear();
        dialoger.clear();
        fx->prompt.clear();
        bekreft = true;
        svarStatus = 200;
    }
    // The shop goes first because its settings refer to the server, and the environment goes last.
    void cleanupTestCase()
    {
        fx.reset();
        fake.reset();
        env.reset();
    }

    // The request, element by element, whatever notation the number has.
    void requestCarriesTheCompany_data()
    {
        QTest::addColumn<QString>("orgnr");
        QTest::newRow("spaces") << "987 654 321";
        QTest::newRow("dots") << "987.654.321";
        QTest::newRow("together") << "987654321";
    }
    void requestCarriesTheCompany()
    {
        QFETCH(QString, orgnr);
        svarKropp = informasjon(dokument(T("Firma AS"), T("1000"), T("3")));
        int rating = 0;
        // The limit is the return value and the zone comes back through the reference. The same
        // digits are expected in ssn below for all three rows, so separators must be dropped
        // before sending.
        QCOMPARE(GetBisnodeRating(orgnr, rating), 1000.0);
        QCOMPARE(fake->requests.size(), 1);
        const RecordedRequest &r = fake->requests.constFirst();
        QCOMPARE(r.header("SOAPAction"), QByteArray("\"\""));
        const QDomElement w = foresporsel();
        QCOMPARE(w.namespaceURI(), kTns);
        QCOMPARE(w.localName(), T("getInformation"));
        QCOMPARE(barn(w), (QStringList{T("tns|user"), T("tns|passWord"), T("tns|userRef"),
                                       T("tns|requestId"), T("tns|applicant"),
                                       T("tns|handlerName")}));
        QCOMPARE(w.firstChildElement(T("user")).text(), T("dmbruker"));
        QCOMPARE(w.firstChildElement(T("passWord")).text(), T("dm-hemmelig"));
        QCOMPARE(w.firstChildElement(T("userRef")).text(), T("kari_sql"));
        // There is no request id to send, but the element is still required, marked as nil.
        QCOMPARE(w.firstChildElement(T("requestId"))
                     .attributeNS(T("http://www.w3.org/2001/XMLSchema-instance"), T("nil")),
                 T("true"));
        QCOMPARE(w.firstChildElement(T("handlerName")).text(),
                 T("alpha:products(ho,cr,lm):xml:server"));
        const QDomElement a = w.firstChildElement(T("applicant"));
        QCOMPARE(barn(a), (QStringList{T("m|nationality"), T("m|ssn"), T("m|type")}));
        QCOMPARE(a.firstChildElement(T("nationality")).text(), T("no"));
        QCOMPARE(a.firstChildElement(T("ssn")).text(), T("987654321"));
        QCOMPARE(a.firstChildElement(T("type")).text(), T("F"));
        // The dialog names the company from the answer, which shows that the question is put after
        // the provider has replied.
        QCOMPARE(dialoger, QStringList{T("Kredittsjekk|Vil du kredittsjekke: Firma AS")});
        // The password is stored protected, never in clear.
        QVERIFY(!fx->sql(T("select in_biznode_dm_password from innstill")).toString().contains(
            T("dm-hemmelig")));
    }

    // Each row gives an answer, the user's reply and the expected limit, zone and dialog text. The
    // rule behind them: a lacking or empty limit counts as 0, but without a whole-number zone the
    // result is -1, the caller's rating is left alone and the fixed refusal is shown.
    void answerIsRead_data()
    {
        QTest::addColumn<QByteArray>("svar");
        QTest::addColumn<bool>("ja");
        QTest::addColumn<double>("resultat");
        QTest::addColumn<int>("rating"); // the caller's 77 when unchanged
        QTest::addColumn<QString>("tekst");
        const QString vil = T("Vil du kredittsjekke: Bil & Båt AS");
        const QString navn = T("Bil & Båt AS");
        QTest::newRow("limit with a space")
            << informasjon(dokument(navn, T("50 000"), T("3"))) << true << 50000.0 << 3 << vil;
        QTest::newRow("decimal comma")
            << informasjon(dokument(navn, T("1234,5"), T("2"))) << true << 1234.5 << 2 << vil;
        QTest::newRow("decimal point")
            << informasjon(dokument(navn, T("1234.5"), T("2"))) << true << 1234.5 << 2 << vil;
        QTest::newRow("limit missing is 0")
            << informasjon(dokument(navn, QString(), T("4"), false)) << true << 0.0 << 4 << vil;
        QTest::newRow("limit empty is 0")
            << informasjon(dokument(navn, QString(), T("4"))) << true << 0.0 << 4 << vil;
        QTest::newRow("zone missing")
            << informasjon(dokument(navn, T("1000"), QString(), true, false)) << true << -1.0 << 77
            << kIkkeAutomatisk;
        // A letter is a zone the check cannot turn into a number, so it is handled like a missing
        // one, although the limit of 1000 is readable.
        QTest::newRow("zone A") << informasjon(dokument(navn, T("1000"), T("A"))) << true << -1.0
                                << 77 << kIkkeAutomatisk;
        QTest::newRow("no XML") << informasjon(T("ikke xml <")) << true << -1.0 << 77
                                << kIkkeAutomatisk;
        QTest::newRow("wrong root") << informasjon(T("<svar/>")) << true << -1.0 << 77
                                    << kIkkeAutomatisk;
        // The zone is handed over before the question is asked: a no gives -1 as the limit, yet
        // rating has already become 3.
        QTest::newRow("declined keeps the zone")
            << informasjon(dokument(navn, T("1000"), T("3"))) << false << -1.0 << 3 << vil;
        // The provider's own message is shown in the dialog. This row and the next differ just in
        // the reply, and both give -1, so accepting an error changes nothing.
        QTest::newRow("error, yes") << feilsvar(T("Ukjent organisasjonsnummer")) << true << -1.0
                                    << 77 << T("Ukjent organisasjonsnummer");
        QTest::newRow("error, no") << feilsvar(T("Ukjent organisasjonsnummer")) << false << -1.0
                                   << 77 << T("Ukjent organisasjonsnummer");
        // The prefix x is bound to a foreign namespace, yet the answer is read as usual with limit
        // 700 and zone 5. Subtypes are therefore recognised by their local name alone.
        QTest::newRow("subtype in another namespace")
            << konvolutt(T("<m:item xmlns:x=\"urn:annet\" xsi:type=\"x:DmWSInformationResponse\">"
                           "<m:informationResult>%1</m:informationResult></m:item>")
                             .arg(xmlEscaped(dokument(navn, T("700"), T("5")))))
            << true << 700.0 << 5 << vil;
        // An envelope with no entries still leads to one dialog, with an empty text.
        QTest::newRow("no responses") << konvolutt(QString()) << true << -1.0 << 77 << QString();
    }
    void answerIsRead()
    {
        QFETCH(QByteArray, svar);
        QFETCH(bool, ja);
        QFETCH(double, resultat);
        QFETCH(int, rating);
        QFETCH(QString, tekst);
        svarKropp = svar;
        bekreft = ja;
        // 77 occurs in none of the answers, so finding it afterwards proves that the call did not
        // write to the reference.
        int r = 77;
        QCOMPARE(GetBisnodeRating(T("987654321"), r), resultat);
        QCOMPARE(r, rating);
        // Comparing the whole list also demands exactly one dialog per row.
        QCOMPARE(dialoger, QStringList{T("Kredittsjekk|") + tekst});
    }

    // A SOAP fault sent with status 500 is raised as platform::Error instead of being turned into
    // -1. The rating stays untouched and no dialog opens, so the caller has to catch it.
    void faultPassesOn()
    {
        svarStatus = 500;
        svarKropp = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                    "<soapenv:Body><soapenv:Fault><faultcode>soapenv:Server</faultcode>"
                    "<faultstring>Tjenesten er nede</faultstring></soapenv:Fault></soapenv:Body>"
                    "</soapenv:Envelope>";
        int r = 77;
        QVERIFY_THROWS_EXCEPTION(platform::Error, GetBisnodeRating(T("987654321"), r));
        QCOMPARE(r, 77);
        QVERIFY(dialoger.isEmpty());
    }

    // From the customer panel: the check reaches the provider, and a fault is one message
    // that changes nothing.
    void fromTheCustomerPanel()
    {
        // Customer 500 belongs to order 10, where the fixture stands. The dataset was loaded
        // earlier, so the refresh is what brings the new number to the panel.
        fx->dm->dbMain->exec(T("update kunde set ku_orgnr = '987 654 321' where ku_id = 500"));
        fx->om->qryOrdreKunde->refresh();
        PanelOrderView view;
        fx->om->View = &view;
        // A failing check returns from the test at once, so the pointer is cleared by a
        // destructor. Being declared after view, this object is destroyed first, and the module is
        // never left pointing at a dead view.
        struct Tilbake
        {
            TOrdreDataModule *om;
            ~Tilbake() { om->View = nullptr; }
        } tilbake{fx->om.get()};
        Panel p;
        QVERIFY(p.shown("btnKredittsjekk"));
        // Both callbacks are replaced by ones that report success, which keeps the mail and the
        // limit update inside the test.
        p.panel->SendKredittsjekkEpost = [](const QString &) { return true; };
        p.panel->CreditLimitUpdate = [](const QVariantList &) { return T("OK"); };

        svarKropp = informasjon(dokument(T("Ola AS"), T("50 000"), T("3")));
        // Queued answers for the two inputs of a successful check: the organisation number, then
        // an amount. 20000 stays below the 50 000 that the provider offers.
        fx->prompt.answerInput(T("987 654 321"));
        fx->prompt.answerInput(T("20000"));
        QTest::mouseClick(p.w<QPushButton>("btnKredittsjekk"), Qt::LeftButton);
        QCOMPARE(fake->requests.size(), 1);
        QCOMPARE(dialoger, QStringList{T("Kredittsjekk|Vil du kredittsjekke: Ola AS")});

        // init() runs between tests, not within one, so the second half clears the records itself.
        // Otherwise the counts below would include the first click.
        fake->requests.clear();
        dialoger.clear();
        fx->prompt.clear();
        // Read before the failing click, to be compared with the stored value at the end.
        const QVariant grense = fx->sql(T("select ku_kredittgrense from kunde where ku_id = 500"));
        svarStatus = 500;
        svarKropp = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                    "<soapenv:Body><soapenv:Fault><faultcode>soapenv:Server</faultcode>"
                    "<faultstring>Tjenesten er nede</faultstring></soapenv:Fault></soapenv:Body>"
                    "</soapenv:Envelope>";
        // One answer is enough here, because the fault stops the check before an amount is asked
        // for.
        fx->prompt.answerInput(T("987 654 321"));
        QTest::mouseClick(p.w<QPushButton>("btnKredittsjekk"), Qt::LeftButton);
        QCOMPARE(fake->requests.size(), 1);
        QStringList vist = fx->prompt.texts();
        // texts() also holds the label of the number input. With that removed, the one text left
        // must be the message about the fault.
        vist.removeAll(T("Organisasjonsnummer"));
        QCOMPARE(vist.size(), 1);
        QVERIFY(vist.constFirst().contains(T("Tjenesten er nede")));
        QVERIFY(dialoger.isEmpty());
        QCOMPARE(fx->sql(T("select ku_kredittgrense from kunde where ku_id = 500")), grense);
    }

    // The service's other operations: a request with a subtype written with its xsi:type,
    // a score answer with its scorings, the repeated status elements and the version.
    void otherOperations()
    {
        platform::net::HttpClient http(platform::HttpClientSettings{});
        DecisionMakerWebServices3 dm(fake->url(kSti), http);

        DmWSSingleRequest q;
        // Type selects the subtype. It is sent as xsi:type on the item and is not among the child
        // elements listed further down.
        q.Type = T("DmWSScoreRequest");
        q.requestId = T("r1");
        q.productName = T("Firma");
        q.extended = true;
        DmWSApplicant a;
        a.ssn = T("987654321");
        q.applicants = QList<DmWSApplicant>{a};
        DmWSRequest req;
        req.user = T("u");
        req.passWord = T("p");
        req.requests = QList<DmWSSingleRequest>{q};
        // The entry has a zone of its own, 3, and its scoring has another, B. A reader that
        // searched at any depth would mix them up, so both are checked.
        svarKropp = T("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>"
                      "<scoreXResponse xmlns=\"%1\"><scoreXReturn xmlns:m=\"%2\"><m:responses>"
                      "<m:item xsi:type=\"m:DmWSScoreResponse\"><m:scoreId>s9</m:scoreId>"
                      "<m:scorings><m:item><m:zone>B</m:zone><m:zones><m:item>"
                      "<m:borderValue>2.5</m:borderValue><m:zoneNo>2</m:zoneNo></m:item>"
                      "</m:zones></m:item></m:scorings><m:zone>3</m:zone></m:item>"
                      "</m:responses></scoreXReturn></scoreXResponse></soapenv:Body>"
                      "</soapenv:Envelope>")
                        .arg(kTns, kModell)
                        .toUtf8();
        const std::optional<DmWSResponse> svar = dm.scoreX(req);
        // Tests each level before the dereferences below; a failure returns from the test, so an
        // empty optional is not opened.
        QVERIFY(svar && svar->responses && svar->responses->size() == 1);
        const DmWSSingleResponse &r = svar->responses->constFirst();
        QCOMPARE(r.Type, T("DmWSScoreResponse"));
        QCOMPARE(r.scoreId.value_or(QString()), T("s9"));
        QCOMPARE(r.zone.value_or(QString()), T("3"));
        QVERIFY(r.scorings && r.scorings->size() == 1);
        const DmWSScoring &sc = r.scorings->constFirst();
        QCOMPARE(sc.zone.value_or(QString()), T("B"));
        QVERIFY(sc.zones && sc.zones->size() == 1);
        QCOMPARE(sc.zones->constFirst().zoneNo.value_or(0), 2);
        QCOMPARE(sc.zones->constFirst().borderValue.value_or(0), 2.5f);

        const QDomElement w = foresporsel();
        QCOMPARE(w.localName(), T("scoreX"));
        const QDomElement rq = w.firstChildElement(T("request"));
        // The elements are expected in this fixed order, although the fields were filled with user
        // first.
        QCOMPARE(barn(rq), (QStringList{T("m|passWord"), T("m|requests"), T("m|user")}));
        const QDomElement item = rq.firstChildElement(T("requests")).firstChildElement();
        QCOMPARE(item.localName(), T("item"));
        // The prefix is the writer's choice, so just the colon and the local name are compared.
        QVERIFY(item.attributeNS(T("http://www.w3.org/2001/XMLSchema-instance"), T("type"))
                    .endsWith(T(":DmWSScoreRequest")));
        // Fields that were not set on q have no element at all, and the order again differs from
        // that of the assignments.
        QCOMPARE(barn(item), (QStringList{T("m|applicants"), T("m|requestId"), T("m|extended"),
                                          T("m|productName")}));

        // foresporsel() accepts exactly one recorded request, so the previous one must go before
        // each new call.
        fake->requests.clear();
        // The entries repeat directly under the response with no list element around them, and
        // they carry no xsi:type. The type name DmWSStatus checked below must therefore come from
        // the client.
        svarKropp = T("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<soapenv:Body><getStatusResponse xmlns=\"%1\">"
                      "<getStatusReturn><name>dm</name><status>OK</status></getStatusReturn>"
                      "<getStatusReturn><name>ws</name><status>NEDE</status></getStatusReturn>"
                      "</getStatusResponse></soapenv:Body></soapenv:Envelope>")
                        .arg(kTns)
                        .toUtf8();
        const QList<DmWSSingleResponse> status = dm.getStatus(QString(), T("3"));
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(1).Type, T("DmWSStatus"));
        QCOMPARE(status.at(1).name_.value_or(QString()), T("ws"));
        QCOMPARE(status.at(1).status.value_or(QString()), T("NEDE"));
        // The first argument was a null string, yet its element is present, so both versions are
        // sent in any case.
        QCOMPARE(barn(foresporsel()), (QStringList{T("tns|dmVersion"), T("tns|wsVersion")}));

        fake->requests.clear();
        svarKropp = T("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<soapenv:Body><getVersionResponse xmlns=\"%1\"><getVersionReturn>"
                      "<dmVersion>5.1</dmVersion><wsVersion>3</wsVersion></getVersionReturn>"
                      "</getVersionResponse></soapenv:Body></soapenv:Envelope>")
                        .arg(kTns)
                        .toUtf8();
        // A single structure this time, with both numbers kept as text.
        const std::optional<DmWSVersion> v = dm.getVersion();
        QVERIFY(v);
        QCOMPARE(v->dmVersion.value_or(QString()), T("5.1"));
        QCOMPARE(v->wsVersion.value_or(QString()), T("3"));
    }

    // The answer document creates what it lacks, once; Rating2 is never looked at.
    void documentViews()
    {
        QDomDocument doc;
        LoadInfoXml(doc, T("<info><exti><alpha><ho><CompanyInfo><Name value=\"Bare Ho AS\"/>"
                           "</CompanyInfo></ho></alpha></exti></info>"));
        // The views work on doc itself and add elements while they are being read. This document
        // has just ho, so the lm and cr parts seen below come into being through the calls.
        IXMLInfoType info = GetInfoBinding(doc);
        IXMLAlphaType alpha = info.Exti().Alpha();
        QCOMPARE(alpha.Ho().CompanyInfo().Name().Value(), T("Bare Ho AS"));
        // Walking down creates lm, an outer Limit and an inner one, all without a value. That
        // accounts for the two Limit elements counted below.
        QCOMPARE(alpha.Lm().Limit().Limit().Value(), QString());
        QCOMPARE(alpha.Cr().Rating3().CreditZone().Value(), QString());
        // Asking twice yields the same node, because a part that exists is reused. A second lm
        // would break the count on the following check.
        QVERIFY(alpha.Lm().DOMNode() == alpha.Lm().DOMNode());
        QCOMPARE(alpha.DOMNode().elementsByTagName(T("lm")).size(), 1);
        QCOMPARE(doc.elementsByTagName(T("Rating2")).size(), 0);
        QCOMPARE(doc.elementsByTagName(T("Limit")).size(), 2);
        // Integer values: a text that is no integer fails; writing sets the attribute.
        TXMLRatingType rating = alpha.Cr().Rating3().Rating();
        // The Rating element was just created without a value attribute, so there is no integer to
        // read until SetValue has run.
        QVERIFY_THROWS_EXCEPTION(platform::Error, rating.Value());
        rating.SetValue(4);
        QCOMPARE(rating.Value(), 4);
        QCOMPARE(rating.DOMNode().attribute(T("value")), T("4"));

        QDomDocument tom;
        // An empty document gets its info root on binding, but a document that already has another
        // root is refused, not extended.
        QCOMPARE(GetInfoBinding(tom).DOMNode().tagName(), T("info"));
        QDomDocument annen;
        LoadInfoXml(annen, T("<svar/>"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, GetInfoBinding(annen));
    }

    void testEndpointComesFromTheRegistry()
    {
        platform::Registry().writeString(T("WebServices"), T("BisnodeDMTestHost"),
                                         T("https://test.example/"));
        // With no address in the settings, the one in the registry is used. Its closing slash is
        // dropped before the path is added, so the result has a single slash at the joint.
        QCOMPARE(bisnode::TjenesteAdresse(QString()), T("https://test.example") + kSti);
        // An address in the settings wins over the registry value and is taken as it is, apart
        // from the blanks around it.
        QCOMPARE(bisnode::TjenesteAdresse(T(" https://prod.example/dm ")),
                 T("https://prod.example/dm"));
        // Empties the value again, which both cleans up the registry entry and sets the last case:
        // with neither source filled in, the address is empty.
        platform::Registry().writeString(T("WebServices"), T("BisnodeDMTestHost"), QString());
        QCOMPARE(bisnode::TjenesteAdresse(QString()), QString());
    }
};

// Starts a QApplication, which the widgets in the panel test need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Kredittsjekk)
#include "tst_kredittsjekk.moc"
