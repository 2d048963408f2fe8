/*
 * Runs SoapClient against an HTTPS fake and checks both directions: the XML and HTTP headers it
 * sends, and the values or errors it makes of the answers. lagerService() declares the service,
 * parameters() builds the arguments a data row names, and answer() wraps content in an envelope.
 * Each test starts its own HttpsFake, gets a client for it from client() and calls an operation;
 * tests that expect a reply register it first by path and SOAP action. The request tests then walk
 * the recorded body with at(), guided by small check strings.
 */
#include "httpsfake.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"
#include "testca.h"
#include "testenv.h"

#include <QDomDocument>
#include <QLocale>
#include <QTest>

using platform::net::HttpClient;
using platform::net::SoapClient;
using platform::net::SoapFault;
using platform::net::SoapHeaderBlock;
using platform::net::SoapService;
using platform::net::SoapValue;
using testsupport::FakeResponse;
using testsupport::HttpsFake;

namespace {

// The canned answers below spell this URI out in their xmlns, so the two have to be changed
// together.
const QString Ns = QStringLiteral("urn:molvex-test:lager");
// The namespace of the envelope is what tells SOAP 1.1 and 1.2 apart in the XML, so answers and
// expected paths take the one of the version under test.
const QString Env11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString Env12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// A small stock service, declared as the services of the system are: as tables.
SoapService lagerService(SoapService::Version version, SoapService::Style style)
{
    SoapService s;
    s.name = QStringLiteral("Lager");
    s.namespaceUri = Ns;
    s.version = version;
    s.style = style;
    // A type is its name, its own fields and its base type. A field given by name alone counts as
    // text, as the xsd:string expected for VareNr shows. Bedriftskunde lists just Orgnr because
    // the fields of Kunde come with the base.
    s.types = {
        {"Kunde", {{"Navn"}, {"Telefon"}, {"Saldo", "decimal"}}, {}},
        {"Bedriftskunde", {{"Orgnr"}}, "Kunde"},
        {"Vare",
         {{"Nr"},
          {"Antall", "int"},
          {"Pris", "decimal"},
          {"Levert", "date"},
          {"Endret", "dateTime"}},
         {}},
        {"AuthHeader", {{"Bruker"}, {"Passord"}}, {}},
    };
    // An operation is its name, its SOAP action, its parameters and its results. The third part of
    // an entry makes it a list: "item" gives one wrapper with an item element for each value, "*"
    // repeats the element itself. Two Varer thus become one Varer element with two item children,
    // and three Koder become three Koder elements side by side.
    s.operations = {
        {"HentVare",
         Ns + "/HentVare",
         {{"VareNr"}, {"Lager", "int"}},
         {{"HentVareResult", "Vare"}},
         {},
         {}},
        {"LagreKunde",
         Ns + "/LagreKunde",
         {{"Kunde", "Kunde"}},
         {{"LagreKundeResult", "boolean"}},
         {},
         {}},
        {"LagreVare",
         Ns + "/LagreVare",
         {{"Vare", "Vare"}},
         {{"LagreVareResult", "boolean"}},
         {},
         {}},
        {"LagreVarer",
         Ns + "/LagreVarer",
         {{"Varer", "Vare", "item"}, {"Koder", "string", "*"}},
         {{"LagreVarerResult", "boolean"}}},
        {"FinnVarer",
         Ns + "/FinnVarer",
         {{"Tekst"}},
         {{"FinnVarerResult", "Vare", "Vare"}, {"ITEMS", "Vare", "item"}, {"Kunde", "Kunde"}},
         {},
         {}},
    };
    return s;
}

// An element by a path of "prefix:local" steps ("e": the envelope's URI, "t": the
// service's, no prefix: no namespace); a null element when absent.
QDomElement at(const QDomDocument &doc, const QString &path, const QString &env)
{
    // The document has to be parsed with namespace processing; without it localName() is empty and
    // no step would match.
    QDomElement e = doc.documentElement();
    const QStringList steps = path.split(QLatin1Char('/'));
    // The first step must name the document element itself. Each later step goes down to the first
    // child that matches, so of repeated elements a path reaches only the first.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString step = steps[i];
        // The prefix is a shorthand of these tests, not one taken from the document. The
        // comparison goes by URI, so it does not matter which prefixes the client writes.
        const QString prefix =
            step.contains(QLatin1Char(':')) ? step.section(':', 0, 0) : QString();
        const QString local = step.section(':', -1);
        // A step without a prefix gets an empty URI, which matches just the elements that are in
        // no namespace, such as the parts of an RPC call.
        const QString uri = prefix == QLatin1String("e")   ? env
                            : prefix == QLatin1String("t") ? Ns
                            : prefix == QLatin1String("a") ? QStringLiteral("urn:auth")
                                                           : QString();
        if (i == 0) {
            if (e.localName() != local || e.namespaceURI() != uri)
                return {};
            continue;
        }
        QDomElement next;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.localName() == local && c.namespaceURI() == uri) {
                next = c;
                break;
            }
        if (next.isNull())
            return {};
        e = next;
    }
    return e;
}

// Builds the arguments that a data row asks for by name. The member names have to be those
// declared in lagerService(), since the client refuses others. An unknown name gives a value with
// nothing set.
SoapValue parameters(const QString &kind)
{
    SoapValue p;
    if (kind == QLatin1String("vare")) {
        p["VareNr"] = "A-1";
    } else if (kind == QLatin1String("bedrift")) {
        // The parameter is declared as Kunde, so naming the subtype obliges the client to write
        // xsi:type. Telefon is left unset and must then be missing from the request.
        SoapValue k = SoapValue::structure(QStringLiteral("Bedriftskunde"));
        // The ampersand tests the escaping and the Å the encoding; the check compares with the
        // plain text that the parser gives back.
        k["Navn"] = "Ås Dekk & Felg";
        k["Saldo"] = 1234.5;
        k["Orgnr"] = "998877665";
        p["Kunde"] = k;
    } else if (kind == QLatin1String("nil")) {
        SoapValue k = SoapValue::structure();
        k["Navn"] = "Ola";
        // Nil is not the same as unset: Telefon is sent as an empty element marked xsi:nil, while
        // Saldo, which is never set, is left out.
        k["Telefon"] = SoapValue::nil();
        p["Kunde"] = k;
    } else if (kind == QLatin1String("lister")) {
        // Both lists are built in the same way. Whether they get a wrapper comes from the table of
        // the operation, not from the value.
        SoapValue varer = SoapValue::list();
        for (const char *nr : {"V1", "V2"}) {
            SoapValue v = SoapValue::structure();
            v["Nr"] = nr;
            varer.append(v);
        }
        p["Varer"] = varer;
        SoapValue koder = SoapValue::list();
        koder.append("K1");
        koder.append("K2");
        koder.append("K3");
        p["Koder"] = koder;
    } else if (kind == QLatin1String("datoer")) {
        SoapValue v = SoapValue::structure();
        v["Nr"] = "B-2";
        v["Antall"] = 4;
        // Has no exact binary form, so the request shows whether the number is written as -0.1 and
        // not with the digits of the nearest double.
        v["Pris"] = -0.1;
        v["Levert"] = QDate(2026, 12, 17);
        // A time in UTC, which is expected with a Z at the end and no offset.
        v["Endret"] = QDateTime(QDate(2026, 12, 17), QTime(8, 30), Qt::UTC);
        p["Vare"] = v;
    }
    return p;
}

} // namespace

class tst_SoapClient : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Lives as long as the test object and so longer than the clients, which are local to one test
    // function.
    HttpClient http;

    // Points a new client at the fake and names the file of the test CA for checking its
    // certificate. The client gets just the address, so the fake must still be alive when an
    // operation is called.
    SoapClient client(HttpsFake &fake, SoapService::Version v,
                      SoapService::Style s = SoapService::Style::DocumentLiteral)
    {
        SoapClient c(lagerService(v, s), http);
        c.endpoint.url = QUrl(fake.url(QStringLiteral("/lager.asmx")));
        c.endpoint.caFile = testsupport::TestCa::trusted().caFile();
        return c;
    }

    // Declares the prefixes S and xsi on the envelope, so the content passed in may use S:Fault or
    // xsi:nil without declaring them. The Header element is written only when there is content for
    // it.
    static QByteArray answer(const QString &env, const QByteArray &bodyContent,
                             const QByteArray &headerContent = QByteArray())
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><S:Envelope xmlns:S=\"" + env.toUtf8() +
               "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
               (headerContent.isEmpty() ? QByteArray()
                                        : "<S:Header>" + headerContent + "</S:Header>") +
               "<S:Body>" + bodyContent + "</S:Body></S:Envelope>";
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // The shop's locale writes a decimal comma: the wire must not.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    void requests_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("rpc");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("soapAction");
        // "path=text", "!path" (absent), "path@type=value" (xsi:type), "path@nil=value"
        QTest::addColumn<QStringList>("checks");

        // SOAP 1.1 sends the action in an HTTP header of its own, with quotes around it. Lager is
        // never set in these parameters, which is why it must be absent.
        QTest::newRow("1.1 document: text/xml and SOAPAction, optional element left out")
            << 11 << false << "HentVare"
            << "vare" << false << QByteArray("text/xml; charset=utf-8")
            << QByteArray("\"urn:molvex-test:lager/HentVare\"")
            << QStringList{"e:Envelope/e:Body/t:HentVare/t:VareNr=A-1",
                           "!e:Envelope/e:Body/t:HentVare/t:Lager", "!e:Envelope/e:Header"};
        // SOAP 1.2 has no SOAPAction header: the action is a parameter of the content type, so the
        // header is expected to be empty.
        QTest::newRow("1.2 document: application/soap+xml with its action")
            << 12 << false << "HentVare"
            << "vare" << false
            << QByteArray("application/soap+xml; charset=utf-8; "
                          "action=\"urn:molvex-test:lager/HentVare\"")
            << QByteArray() << QStringList{"e:Envelope/e:Body/t:HentVare/t:VareNr=A-1"};
        // In RPC style the element of the operation is in the service's namespace but its parts
        // are in none, hence VareNr without "t:". Each part that is sent says its type.
        QTest::newRow("RPC: unqualified parts with their xsi:type")
            << 11 << true << "HentVare"
            << "vare" << false << QByteArray("text/xml; charset=utf-8")
            << QByteArray("\"urn:molvex-test:lager/HentVare\"")
            << QStringList{"e:Envelope/e:Body/t:HentVare/VareNr=A-1",
                           "e:Envelope/e:Body/t:HentVare/VareNr@type=xsd:string",
                           "!e:Envelope/e:Body/t:HentVare/Lager"};
        // The value of xsi:type is compared as text, prefix included, so this row relies on the
        // client writing ns1. That ns1 stands for the right namespace is checked separately in
        // requests().
        QTest::newRow("subtype with xsi:type; decimal with a point under nb-NO")
            << 11 << false << "LagreKunde"
            << "bedrift" << false << QByteArray("text/xml; charset=utf-8")
            << QByteArray("\"urn:molvex-test:lager/LagreKunde\"")
            << QStringList{"e:Envelope/e:Body/t:LagreKunde/t:Kunde@type=ns1:Bedriftskunde",
                           "e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Navn=Ås Dekk & Felg",
                           "e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Saldo=1234.5",
                           "e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Orgnr=998877665",
                           "!e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Telefon"};
        // The check that ends in an equals sign demands that Telefon is there and empty; the one
        // with "!" demands that Saldo is not there at all.
        QTest::newRow("nil element")
            << 12 << false << "LagreKunde"
            << "nil" << false
            << QByteArray("application/soap+xml; charset=utf-8; "
                          "action=\"urn:molvex-test:lager/LagreKunde\"")
            << QByteArray()
            << QStringList{"e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Telefon@nil=true",
                           "e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Telefon=",
                           "!e:Envelope/e:Body/t:LagreKunde/t:Kunde/t:Saldo"};
        // The values are compared as text, so it is their written form that is tested and not just
        // their worth.
        QTest::newRow("numbers and dates in XML form")
            << 11 << false << "LagreVare"
            << "datoer" << false << QByteArray("text/xml; charset=utf-8")
            << QByteArray("\"urn:molvex-test:lager/LagreVare\"")
            << QStringList{"e:Envelope/e:Body/t:LagreVare/t:Vare/t:Antall=4",
                           "e:Envelope/e:Body/t:LagreVare/t:Vare/t:Pris=-0.1",
                           "e:Envelope/e:Body/t:LagreVare/t:Vare/t:Levert=2026-12-17",
                           "e:Envelope/e:Body/t:LagreVare/t:Vare/t:Endret=2026-12-17T08:30:00Z"};
        // The text of an element joins that of all its descendants, hence V1V2 for the two items.
        // A path reaches only the first Koder, so the number of them needs the count form.
        QTest::newRow("a list of item elements and a repeated element")
            << 11 << false << "LagreVarer"
            << "lister" << false << QByteArray("text/xml; charset=utf-8")
            << QByteArray("\"urn:molvex-test:lager/LagreVarer\"")
            << QStringList{"e:Envelope/e:Body/t:LagreVarer/t:Varer/t:item/t:Nr=V1",
                           "e:Envelope/e:Body/t:LagreVarer/t:Varer=V1V2",
                           "e:Envelope/e:Body/t:LagreVarer/t:Koder=K1",
                           "count e:Envelope/e:Body/t:LagreVarer/t:Koder=3"};
        // The password holds characters that XML reserves, so header values are tested for
        // escaping too. The fields inside the block are expected in the namespace of the block,
        // not in that of the service.
        QTest::newRow("header block")
            << 11 << false << "HentVare"
            << "vare" << true << QByteArray("text/xml; charset=utf-8")
            << QByteArray("\"urn:molvex-test:lager/HentVare\"")
            << QStringList{"e:Envelope/e:Header/a:AuthHeader/a:Bruker=butikk",
                           "e:Envelope/e:Header/a:AuthHeader/a:Passord=p<&>",
                           "e:Envelope/e:Body/t:HentVare/t:VareNr=A-1"};
    }
    void requests()
    {
        QFETCH(int, version);
        QFETCH(bool, rpc);
        QFETCH(QString, operation);
        QFETCH(QString, params);
        QFETCH(bool, header);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, soapAction);
        QFETCH(QStringList, checks);
        HttpsFake fake;
        const QString env = version == 12 ? Env12 : Env11;
        const QString result = operation + QStringLiteral("Result");
        // Just enough of an answer for call() to return. It is the request that is tested here, so
        // the result is not looked at.
        fake.answerSoap(
            QStringLiteral("/lager.asmx"), Ns + QLatin1Char('/') + operation,
            answer(env, QStringLiteral("<%1Response xmlns=\"%2\"><%3>true</%3></%1Response>")
                            .arg(operation, Ns, result)
                            .toUtf8()));
        SoapClient c = client(
            fake, version == 12 ? SoapService::Version::Soap12 : SoapService::Version::Soap11,
            rpc ? SoapService::Style::Rpc : SoapService::Style::DocumentLiteral);
        if (header)
            c.headers << SoapHeaderBlock{QStringLiteral("urn:auth"), QStringLiteral("AuthHeader"),
                                         QStringLiteral("AuthHeader"), SoapValue(), false};
        if (header) {
            c.headers[0].value["Bruker"] = "butikk";
            c.headers[0].value["Passord"] = "p<&>";
        }
        c.call(operation, parameters(params));
        // One call must lead to one request, with no probing or retry beside it.
        QCOMPARE(fake.requests.size(), 1);
        const auto &seen = fake.requests.first();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.header("Content-Type"), contentType);
        QCOMPARE(seen.header("SOAPAction"), soapAction);
        QDomDocument doc;
        QVERIFY2(doc.setContent(seen.body, true), seen.body.constData());
        // The prefix of the xsi:type values is the service's namespace.
        QDomDocument raw;
        // Parsed a second time without namespace processing, because only then do the xmlns
        // declarations show as ordinary attributes.
        QVERIFY(raw.setContent(seen.body, false));
        QCOMPARE(raw.documentElement().attribute(QStringLiteral("xmlns:ns1")), Ns);
        // A check takes one of three roads: "count " compares a number of elements, "!" demands
        // that nothing is found, and all else compares the text of an element or of one of its
        // attributes.
        for (const QString &check : checks) {
            if (check.startsWith(QLatin1String("count "))) {
                // Siblings of the last step's name under its parent.
                const QString path = check.mid(6).section(QLatin1Char('='), 0, 0);
                const QDomElement first = at(doc, path, env);
                QVERIFY2(!first.isNull(), qPrintable(check));
                int n = 0;
                // Starts at the first match and follows its siblings of the same tag: K1, K2 and
                // K3 give 3.
                for (QDomElement e = first; !e.isNull(); e = e.nextSiblingElement(first.tagName()))
                    ++n;
                QCOMPARE(QString::number(n), check.section(QLatin1Char('='), 1));
                continue;
            }
            if (check.startsWith(QLatin1Char('!'))) {
                QVERIFY2(at(doc, check.mid(1), env).isNull(), qPrintable(check));
                continue;
            }
            // "t:Telefon@nil=true" splits into the path t:Telefon, the attribute nil and the text
            // true. The expected text is all that follows the first equals sign, so it may hold
            // another one itself.
            const QString lhs = check.section(QLatin1Char('='), 0, 0);
            const QString want = check.section(QLatin1Char('='), 1);
            const QString path = lhs.section(QLatin1Char('@'), 0, 0);
            const QString attr = lhs.section(QLatin1Char('@'), 1);
            const QDomElement e = at(doc, path, env);
            QVERIFY2(!e.isNull(),
                     qPrintable(check + QLatin1String(" in ") + QString::fromUtf8(seen.body)));
            // The attribute is looked up by the namespace of xsi, whatever prefix the request uses
            // for it. Its value is compared as it stands.
            QCOMPARE(attr.isEmpty() ? e.text() : e.attributeNS(XsiNs, attr), want);
        }
    }

    void answersRead_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("content");
        // Names the branch of answersRead() that judges the answer. A name without a branch of its
        // own ends in the last one, which is meant for the nil row.
        QTest::addColumn<QString>("check");

        // FinnVarerResult holds Vare elements and ITEMS holds item elements, as the operation's
        // table says. The empty xmlns takes ITEMS and its children out of the service's namespace,
        // and they must be found all the same.
        QTest::newRow("typed elements of a list and an item list")
            << 11
            << QByteArray(
                   "<FinnVarerResponse xmlns=\"urn:molvex-test:lager\"><FinnVarerResult>"
                   "<Vare><Nr>A</Nr><Antall>2</Antall></Vare><Vare><Nr>B</Nr><Pris>1250.50</Pris></"
                   "Vare>"
                   "</FinnVarerResult><ITEMS xmlns=\"\"><item><Nr>C</Nr></item><item><Nr>D</Nr>"
                   "</item><item><Nr>E</Nr></item></ITEMS></FinnVarerResponse>")
            << "lists";
        // The prefix inside xsi:type is resolved by the declarations of the answer itself: q7
        // stands for the service's namespace here, so the type is the declared Bedriftskunde.
        QTest::newRow("a subtype under a prefix the client does not use")
            << 12
            << QByteArray("<q7:FinnVarerResponse xmlns:q7=\"urn:molvex-test:lager\"><q7:Kunde "
                          "xsi:type=\"q7:Bedriftskunde\"><q7:Navn>Ås AS</q7:Navn><q7:Orgnr>"
                          "912345678</q7:Orgnr></q7:Kunde></q7:FinnVarerResponse>")
            << "subtype";
        // The prefix ns1 is the one the client writes itself, but this answer ties it to another
        // namespace. The name alone must not decide, so the value is read as the declared type,
        // Kunde.
        QTest::newRow("a type of the same name from another namespace is not the subtype")
            << 11
            << QByteArray("<FinnVarerResponse xmlns=\"urn:molvex-test:lager\"><Kunde "
                          "xmlns:ns1=\"urn:annet\" xsi:type=\"ns1:Bedriftskunde\"><Navn>X</Navn>"
                          "</Kunde></FinnVarerResponse>")
            << "foreign type";
        // The response element is empty, so just the header block carries data.
        QTest::newRow("a header block of the answer")
            << 11 << QByteArray("<FinnVarerResponse xmlns=\"urn:molvex-test:lager\"/>") << "header";
        // XML Schema allows a boolean to be written as 1 as well as true, so this Telefon counts
        // as nil.
        QTest::newRow("nil element")
            << 11
            << QByteArray("<FinnVarerResponse xmlns=\"urn:molvex-test:lager\"><Kunde><Navn>Ola"
                          "</Navn><Telefon xsi:nil=\"1\"/><Saldo>-12.75</Saldo></Kunde>"
                          "</FinnVarerResponse>")
            << "nil";
    }
    void answersRead()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, content);
        QFETCH(QString, check);
        HttpsFake fake;
        const QString env = version == 12 ? Env12 : Env11;
        fake.answerSoap(QStringLiteral("/lager.asmx"), Ns + QStringLiteral("/FinnVarer"),
                        answer(env, content,
                               check == QLatin1String("header")
                                   ? QByteArray("<h:Sesjon xmlns:h=\"urn:auth\"><h:Id>s-9</h:Id>"
                                                "<h:Utloper>2026-12-17T12:00:00+01:00</h:Utloper>"
                                                "</h:Sesjon>")
                                   : QByteArray()));
        SoapClient c = client(fake, version == 12 ? SoapService::Version::Soap12
                                                  : SoapService::Version::Soap11);
        SoapValue p;
        p["Tekst"] = "dekk";
        const SoapValue r = c.call(QStringLiteral("FinnVarer"), p);
        if (check == QLatin1String("lists")) {
            const SoapValue &typed = r.member(QStringLiteral("FinnVarerResult"));
            QCOMPARE(typed.size(), 2);
            QCOMPARE(typed.at(0).member("Nr").toString(), QStringLiteral("A"));
            QCOMPARE(typed.at(0).member("Antall").toInt(), 2);
            // Read with a decimal point although the default locale set in initTestCase() uses a
            // comma.
            QCOMPARE(typed.at(1).member("Pris").toDouble(), 1250.5);
            // B came without Antall. A missing element leaves its member unset, which is not the
            // same as zero.
            QVERIFY(!typed.at(1).has("Antall"));
            const SoapValue &items = r.member(QStringLiteral("ITEMS"));
            QCOMPARE(items.size(), 3);
            QCOMPARE(items.at(2).member("Nr").toString(), QStringLiteral("E"));
        } else if (check == QLatin1String("subtype")) {
            const SoapValue &k = r.member(QStringLiteral("Kunde"));
            QCOMPARE(k.typeName(), QStringLiteral("Bedriftskunde"));
            QCOMPARE(k.member("Navn").toString(), QStringLiteral("Ås AS"));
            QCOMPARE(k.member("Orgnr").toString(), QStringLiteral("912345678"));
        } else if (check == QLatin1String("header")) {
            // A header is a pair of name and value. The name is the local one, without the prefix
            // h of the answer.
            QCOMPARE(c.responseHeaders().size(), 1);
            QCOMPARE(c.responseHeaders()[0].first, QStringLiteral("Sesjon"));
            // lagerService() declares no Sesjon, and the block has to be readable without that.
            const SoapValue &h = c.responseHeaders()[0].second;
            QCOMPARE(h.member("Id").toString(), QStringLiteral("s-9"));
            // 12:00 at an offset of one hour is 11:00 in UTC. QDateTime compares moments, so the
            // two are equal.
            QCOMPARE(h.member("Utloper").toDateTime(),
                     QDateTime(QDate(2026, 12, 17), QTime(11, 0), Qt::UTC));
            // An empty response element gives a value without members and is no error.
            QVERIFY(r.memberNames().isEmpty());
        } else if (check == QLatin1String("foreign type")) {
            QCOMPARE(r.member(QStringLiteral("Kunde")).typeName(), QStringLiteral("Kunde"));
        } else {
            const SoapValue &k = r.member(QStringLiteral("Kunde"));
            QVERIFY(k.member("Telefon").isNil());
            // A nil member still counts as assigned, because the answer did name it. Mangler was
            // not in the answer, so has() says no.
            QVERIFY(k.member("Telefon").isAssigned());
            QCOMPARE(k.member("Saldo").toDouble(), -12.75);
            QVERIFY(!k.has("Mangler"));
        }
    }

    void failures_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<QString>("message");

        // The message is put together from the name of the service, the host of its address and
        // the faultstring.
        QTest::newRow("SOAP 1.1 fault")
            << 11 << 500
            << answer(Env11, "<S:Fault><faultcode>S:Server</faultcode><faultstring>Ukjent "
                             "varenummer A-1</faultstring><detail/></S:Fault>")
            << true << "Lager (127.0.0.1) svarte med en feil: Ukjent varenummer A-1";
        // In SOAP 1.2 the text lies in Reason and Text instead of faultstring, and it must end up
        // in the same kind of message.
        QTest::newRow("SOAP 1.2 fault")
            << 12 << 400
            << answer(Env12, "<S:Fault><S:Code><S:Value>S:Sender</S:Value></S:Code><S:Reason>"
                             "<S:Text xml:lang=\"nb\">Ugyldig kundenummer</S:Text></S:Reason>"
                             "</S:Fault>")
            << true << "Lager (127.0.0.1) svarte med en feil: Ugyldig kundenummer";
        // The password in this answer is the one that failures() gives the client, and the message
        // must show **** in its place. The two texts have to be changed together.
        QTest::newRow("a fault that repeats the password")
            << 11 << 500
            << answer(Env11, "<S:Fault><faultcode>S:Client</faultcode><faultstring>Feil passord "
                             "Hemmelig-77</faultstring></S:Fault>")
            << true << "Lager (127.0.0.1) svarte med en feil: Feil passord ****";
        // Without an envelope there is no fault to read, so the message is built from the HTTP
        // status and the error is no SoapFault.
        QTest::newRow("500 with an HTML page")
            << 11 << 500 << QByteArray("<html><body>Internal Server Error</body></html>") << false
            << "Lager (127.0.0.1) svarte med en feil på tjeneren (HTTP 500).";
        // A status of 200 is not enough: a body that is no envelope, such as a login page, is an
        // error with its own text.
        QTest::newRow("200 with something that is no envelope")
            << 12 << 200 << QByteArray("<html>innlogging</html>") << false
            << "Svaret fra Lager (127.0.0.1) er ikke en gyldig SOAP-melding.";
    }
    void failures()
    {
        QFETCH(int, version);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fault);
        QFETCH(QString, message);
        HttpsFake fake;
        fake.answerSoap(QStringLiteral("/lager.asmx"), Ns + QStringLiteral("/HentVare"), body,
                        status);
        SoapClient c = client(fake, version == 12 ? SoapService::Version::Soap12
                                                  : SoapService::Version::Soap11);
        c.endpoint.user = QStringLiteral("butikk");
        c.endpoint.password = QStringLiteral("Hemmelig-77");
        try {
            c.call(QStringLiteral("HentVare"), parameters(QStringLiteral("vare")));
            QFAIL("no error");
        } catch (const SoapFault &e) {
            // The first handler that fits takes the exception, so this one has to stand before the
            // general one. The column fault says which of the two a row must reach.
            QVERIFY2(fault, qPrintable(e.message()));
            QCOMPARE(e.message(), message);
        } catch (const platform::Error &e) {
            QVERIFY2(!fault, qPrintable(e.message()));
            QCOMPARE(e.message(), message);
        }
    }

    void anUndeclaredMemberIsRefusedBeforeSending()
    {
        HttpsFake fake;
        SoapClient c = client(fake, SoapService::Version::Soap11);
        SoapValue p;
        // Differs from the declared VareNr only in the case of one letter, so names have to match
        // exactly.
        p["Varenr"] = "stavet feil";
        QVERIFY_THROWS_EXCEPTION(platform::Error, c.call(QStringLiteral("HentVare"), p));
        // A refusal that came after sending would have left a request in the fake.
        QVERIFY(fake.requests.isEmpty());
    }
};

QTEST_MAIN(tst_SoapClient)
#include "tst_soapclient.moc"
