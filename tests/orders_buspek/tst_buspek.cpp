/*
 * Drives the transfer of a car from an order to the BUSpek SOAP service through the real order
 * window, with the server replaced by a local HTTPS fake and the dialogs answered by a script. A
 * test puts canned XML into svarPaa, perhaps sets a token or a login, and clicks the order's
 * button; it then reads the recorded requests, the dialog count and the captured messages.
 * Environment, fake and main window are built once and shared by the tests, so init() clears the
 * recordings and forgets the token before each one. The database and the stored service address
 * are not reset there, and a test that changes the address puts it back itself.
 */
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "shared/BUSpekApi.h"
#include "shared/ErrorLog.h"
#include "shared/frmBrukerPassDlg.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/net/httpclient.h"
#include "platform/protect.h"
#include "platform/registry.h"
#include "httpsfake.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmBrukerPassDlg.h"

#include <QAction>
#include <QApplication>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// The literals hold Norwegian letters and are compared with text from the database, the XML and
// the dialogs, so they are decoded as UTF-8 here.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// These namespaces are part of what is checked: barn() turns them into the short prefixes tns, sec
// and con, and svar() writes its answers with the same constants.
const QString kTns = QStringLiteral("http://tempuri.org/");
const QString kSec = QStringLiteral("http://schemas.datacontract.org/2004/07/BUS.Services.Security");
const QString kCon =
    QStringLiteral("http://schemas.datacontract.org/2004/07/BUS.Services.BUSlink2.Contracts");
// The leading slash belongs to the path the fake listens on. The address tests drop it with mid(1)
// where the host already ends in a slash.
const QString kSti = QStringLiteral("/BUSNewPL/Services/BUSlink2Service.svc");

// Customer 500 lives at a known postal place; 502 has none, so the local read finds no
// row. Order 1's car has a 17-character chassis number, order 2's one of three.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
update innstill set in_navn = 'Test verkstedet AS';
insert into poststed (po_id, po_navn) values ('0150', 'OSLO') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_ikke_bileier, ku_adresse1, ku_adresse2, ku_po_id,
  ku_epost, ku_telefaks, ku_telefon, ku_mobil) values
  (500, 'Bil & Båt AS', 3, 0, 'Storgata 1', 'Bakgården', '0150', 'post@bilbat.no',
   '22 00 00 01', '22 33 44 55', '912 34 567'),
  (502, 'Uten Sted', 3, 0, null, null, null, null, null, null, null),
  (900, 'Kontantkunde', 3, 0, null, null, null, null, null, null, null);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sluttet) values (7, 'Kari', 0);
insert into motorvogndb.motorvogn (mv_regnr, mv_understellsnr) values
  ('AB12345', ' YV1SW58D00W123456 '), ('CD54321', 'A1B');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_an_id, or_internfaktura, or_autoarbeid) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'AB12345', 7, 0, 0),
  (2, 1002, 500, 500, 3, 2, 100, '2026-12-14 10:00', 2, 25, 1, 0, 'CD54321', 7, 0, 0),
  (3, 1003, 502, 502, 3, 2, 100, '2026-12-14 11:00', 2, 25, 1, 0, 'AB12345', 7, 0, 0);
)");

// The prefix s is declared here, so bodies passed in, such as the one from fault(), may use it
// without declaring it again.
QByteArray konvolutt(const QString &kropp)
{
    return (T("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>") +
            kropp + T("</s:Body></s:Envelope>"))
        .toUtf8();
}

// Builds the answer to one operation: the Result element, by default inside its Response wrapper.
// The fields in resultat must use the prefix a, which is bound to the security namespace for the
// two token operations and to the contract namespace for the others. With innpakket false the
// Result stands directly in the body and, having no default namespace around it, belongs to no
// namespace.
QByteArray svar(const QString &op, const QString &resultat, bool innpakket = true)
{
    // The three values go in through one arg() call, so a percent sign inside resultat is not
    // taken for a placeholder.
    const QString r = T("<%1Result xmlns:a=\"%2\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">%3</%1Result>")
                          .arg(op, op == QLatin1String("Authenticate") ||
                                           op == QLatin1String("RenewToken")
                                       ? kSec
                                       : kCon,
                               resultat);
    return konvolutt(innpakket ? T("<%1Response xmlns=\"%2\">%3</%1Response>").arg(op, kTns, r)
                               : r);
}

// The token fields as the service sends them. The salt is deliberately not the shop's own: later
// requests are checked for TestverkstedetAS, which shows that the client puts its own salt in
// place of the x received here.
QString tokenXml(const QString &signatur, const QDateTime &gyldigTil)
{
    return T("<a:CustomerName>Test verkstedet</a:CustomerName><a:CustomerNo>42</a:CustomerNo>"
             "<a:Salt>x</a:Salt><a:Signature>%1</a:Signature><a:UserID>9</a:UserID>"
             "<a:UserName>verksted</a:UserName><a:ValidTo>%2</a:ValidTo>")
        .arg(signatur, gyldigTil.toString(Qt::ISODate));
}

// The handler in initTestCase recognises the literal s:Fault tag written here and then answers
// with status 500, as SOAP 1.1 does over HTTP.
QByteArray fault(const QString &tekst)
{
    return konvolutt(T("<s:Fault><faultcode>s:Client</faultcode><faultstring>%1</faultstring>"
                       "</s:Fault>")
                         .arg(tekst));
}

// A request's body element by element: the operation's wrapper and its children.
struct Foresporsel
{
    QDomElement wrapper;

    explicit Foresporsel(const RecordedRequest &r)
    {
        QDomDocument d;
        // The second argument turns on namespace processing. Without it the elements would have no
        // namespaceURI or localName, and barn() could not tell the contracts apart.
        d.setContent(r.body, true);
        // The first element in Body is the operation itself. If the body cannot be parsed, wrapper
        // becomes a null element, whose children and texts are empty, so the comparisons fail
        // instead of crashing.
        wrapper = d.documentElement()
                      .firstChildElement(QStringLiteral("Body"))
                      .firstChildElement();
    }
    // "ns|name" of the children, in order.
    static QStringList barn(const QDomElement &e)
    {
        QStringList l;
        // The order is kept because the tests compare whole lists: a child that is missing, extra
        // or out of place makes the check fail. A namespace outside the three known ones is
        // written out in full, so it shows in the failure text.
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            l << (c.namespaceURI() == kTns   ? T("tns|")
                  : c.namespaceURI() == kSec ? T("sec|")
                  : c.namespaceURI() == kCon ? T("con|")
                                             : c.namespaceURI() + T("|")) +
                     c.localName();
        return l;
    }
    static QString tekst(const QDomElement &e, const char *barnNavn)
    {
        return e.firstChildElement(QString::fromLatin1(barnNavn)).text();
    }
    QDomElement el(const char *navn) const
    {
        return wrapper.firstChildElement(QString::fromLatin1(navn));
    }
};

} // namespace

class tst_BUSpek : public QObject
{
    Q_OBJECT

    struct Fixture : testsupport::OrdreTestModuler
    {
        // The prompt is declared before main, so it exists while the window starts up and is
        // destroyed after the window.
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TfrmMain> main;
        Fixture()
        {
            open(kShop);
            main = testsupport::startOrdreHovedvindu();
        }
        // The window is stopped while the data modules it works on are still open; close() comes
        // last.
        ~Fixture()
        {
            testsupport::stopOrdreHovedvindu(main, *om);
            close();
        }
    };

    // These three depend on each other in this order: the window sends its calls to the fake, and
    // both run inside the test environment. cleanupTestCase takes them down the opposite way.
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::HttpsFake> fake;
    std::unique_ptr<Fixture> fx;

    // The fake's answers by operation; an operation without one answers nil.
    QHash<QString, QByteArray> svarPaa;
    int dialogVist = 0;
    // Decides how the login dialog is answered and returns its result code. When it is empty, the
    // handler answers Rejected, which is how a test plays a cancelled login.
    std::function<int(TfrmBrukerPassDlg &)> innlogging;
    QStringList bekreftelser; // "title|text" of the message dialogs

    QStringList operasjoner() const
    {
        QStringList l;
        for (const RecordedRequest &r : fake->requests)
            l << r.soapAction().section(QLatin1Char('/'), -1);
        return l;
    }
    // Gives the first recorded call of an operation. The reference points into fake->requests and
    // is dead once that list is cleared, so parse it into a Foresporsel first. A missing call ends
    // the program with qFatal, since QVERIFY cannot be used in a function that returns a value.
    const RecordedRequest &kall(const char *op) const
    {
        for (const RecordedRequest &r : fake->requests)
            if (r.soapAction().endsWith(QLatin1Char('/') + QString::fromLatin1(op)))
                return r;
        qFatal("no call of %s", op);
    }
    void loggInnMed(const QString &bruker, const QString &passord)
    {
        // The strings are captured by copy because the dialog appears later, after this function
        // has returned. The real OK button is clicked, so the dialog's own handling runs and sets
        // the result that is passed on.
        innlogging = [=](TfrmBrukerPassDlg &d) {
            d.ui->edBruker->setText(bruker);
            d.ui->edPassord->setText(passord);
            d.ui->btnOk->click();
            return d.result();
        };
    }
    // Brings the order window to the given order and returns it. The window is opened through the
    // menu action once and then reused by later tests, so nothing may assume a freshly built
    // window.
    TfrmOrdre &vindu(int orId)
    {
        if (!frmOrdre)
            fx->main->action(QStringLiteral("actiOrdre"))->trigger();
        if (!frmOrdre)
            qFatal("no order window");
        // An edit left open is dropped before the move to another order, so that unsaved changes
        // do not follow along.
        fx->om->tblOrdre->cancel();
        if (!fx->om->LocateOrder(QStringLiteral("OR_ID"), orId))
            qFatal("no order %d", orId);
        // Lets queued events run, so the window has caught up with the new current order before
        // anything is clicked.
        QApplication::processEvents();
        return *frmOrdre;
    }
    void klikkBus(int orId)
    {
        TfrmOrdre &w = vindu(orId);
        auto *b = w.findChild<QToolButton *>(QStringLiteral("btnBus"));
        // A failed QVERIFY returns from klikkBus only; the calling test goes on to its own checks.
        QVERIFY(b);
        b->click();
    }
    // A token for tests that skip the login. Its signature sig-gammel can be told from a renewed
    // one, and its salt x from the one the client is expected to send. Whether it counts as valid
    // depends only on til.
    static std::shared_ptr<BUSSecurityToken2> gyldigToken(const QDateTime &til)
    {
        auto t = std::make_shared<BUSSecurityToken2>();
        t->CustomerName = T("Test verkstedet");
        t->Signature = T("sig-gammel");
        t->Salt = T("x");
        t->ValidTo = til;
        return t;
    }

private Q_SLOTS:
    // The order of the steps matters: the environment stands before the first registry write, the
    // fake runs before its address is stored, and LesInnstill must follow the update so that the
    // program picks the address up.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        // Points the HTTP client at the test certificate authority, so that it accepts the fake's
        // HTTPS connection.
        platform::Registry().writeString(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName),
                                         testsupport::TestCa::trusted().caFile());
        fake = std::make_unique<testsupport::HttpsFake>();
        fake->handle("POST", kSti, [this](const RecordedRequest &r) {
            const QString op = r.soapAction().section(QLatin1Char('/'), -1);
            // The whole SOAP action is checked, not just its last part. A wrong interface name
            // gives status 400 and so shows up as a failed call in the test.
            if (r.soapAction() != kTns + T("IBUSlink2Service/") + op)
                return FakeResponse::text(400, "feil handling");
            // Without a canned answer the operation returns an empty Result marked i:nil. The mark
            // is spliced in by replacing the characters from the start tag's closing bracket
            // through the end tag, which works because an empty result leaves nothing between
            // them. A nil GetCustomer means an unknown customer, a nil Authenticate a refused
            // login.
            const QByteArray b = svarPaa.value(
                op, svar(op, QString(), true).replace("></" + op.toUtf8() + "Result>",
                                                      " i:nil=\"true\"></" + op.toUtf8() +
                                                          "Result>"));
            const int status = b.contains("<s:Fault>") ? 500 : 200;
            FakeResponse f = FakeResponse::text(status, b, "text/xml; charset=utf-8");
            return f;
        });
        fx = std::make_unique<Fixture>();
        fx->dm->dbMain->exec(T("update innstill set in_bus_url = :u"),
                             {{T("u"), fake->url(T("/"))}});
        fx->dm->LesInnstill();
        // The salt is the shop's name without its blanks.
        QCOMPARE(buspek::Salt(), T("TestverkstedetAS"));
        // The count goes up before the answer is chosen, so cancelled logins count too. The
        // handler looks innlogging up at the time of the dialog, which lets each test set it
        // without registering a new handler.
        fx->prompt.onDialog(T("frmBrukerPassDlg"), [this](QDialog &d) {
            ++dialogVist;
            return innlogging ? innlogging(static_cast<TfrmBrukerPassDlg &>(d))
                              : int(QDialog::Rejected);
        });
        // The success and refusal notices come through this dialog and end up in bekreftelser.
        // Other messages are read from prompt.texts(), so a test can tell the two kinds apart.
        fx->prompt.onDialog(T("frmConfirmDialog"), [this](QDialog &d) {
            bekreftelser << d.windowTitle() + T("|") +
                                d.findChild<QLabel *>(T("lblMessage"))->text();
            return int(QDialog::Accepted);
        });
    }
    // Forgetting the token makes each test start logged out, unless it calls SettToken itself. The
    // cancel at the end clears up after unsavedOrderIsRefused, which leaves its order in edit
    // mode.
    void init()
    {
        fake->requests.clear();
        svarPaa.clear();
        fx->prompt.clear();
        bekreftelser.clear();
        dialogVist = 0;
        innlogging = nullptr;
        buspek::GlemToken();
        if (OrdreDataModule->tblOrdre->isEditing())
            OrdreDataModule->tblOrdre->cancel();
    }
    void cleanupTestCase()
    {
        fx.reset();
        fake.reset();
        env.reset();
    }

    void unsavedOrderIsRefused()
    {
        TfrmOrdre &w = vindu(1);
        // Opening the record for editing is enough to count as unsaved; no field is changed. The
        // action is triggered directly here instead of through the button.
        fx->om->tblOrdre->edit();
        QAction *a = w.findChild<QAction *>(T("pmiBUSpek"));
        QVERIFY(a);
        a->trigger();
        QCOMPARE(fx->prompt.texts(),
                 QStringList{T("Du må lagre ordren før du kan benytte denne funksjonne!")});
        QCOMPARE(dialogVist, 0);
        QVERIFY(fake->requests.isEmpty());
    }

    // The whole way: login, the customer known to the service, the inspection created;
    // the next use reuses the token without a call.
    void loginThenInspectionThenTokenReused()
    {
        // The expiry is counted from the shop clock, one day ahead, so the token is still good
        // when the second click comes.
        const QDateTime morgen = platform::ShopClock::now().addDays(1);
        svarPaa[T("Authenticate")] = svar(T("Authenticate"), tokenXml(T("sig-4711"), morgen));
        svarPaa[T("GetCustomer")] =
            svar(T("GetCustomer"), T("<a:CustomerNo>500</a:CustomerNo><a:Name>Bil</a:Name>"));
        // The result element straight in the body, without its wrapper.
        svarPaa[T("SaveInspection")] =
            svar(T("SaveInspection"), T("<a:CreateSucceeded>true</a:CreateSucceeded>"), false);
        loggInnMed(T("verksted"), T("hemmelig passord"));
        klikkBus(1);

        QCOMPARE(dialogVist, 1);
        QCOMPARE(operasjoner(),
                 (QStringList{T("Authenticate"), T("GetCustomer"), T("SaveInspection")}));
        for (const RecordedRequest &r : fake->requests)
            QCOMPARE(r.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));

        const Foresporsel login(kall("Authenticate"));
        QCOMPARE(login.wrapper.namespaceURI(), kTns);
        QCOMPARE(login.wrapper.localName(), T("Authenticate"));
        QCOMPARE(Foresporsel::barn(login.wrapper),
                 (QStringList{T("tns|userName"), T("tns|password"), T("tns|salt")}));
        QCOMPARE(login.el("userName").text(), T("verksted"));
        QCOMPARE(login.el("password").text(), T("hemmelig passord"));
        QCOMPARE(login.el("salt").text(), T("TestverkstedetAS"));

        const Foresporsel kunde(kall("GetCustomer"));
        QCOMPARE(Foresporsel::barn(kunde.wrapper),
                 (QStringList{T("tns|customerNo"), T("tns|token")}));
        QCOMPARE(kunde.el("customerNo").text(), T("500"));
        QCOMPARE(Foresporsel::barn(kunde.el("token")),
                 (QStringList{T("sec|CustomerName"), T("sec|CustomerNo"), T("sec|Salt"),
                              T("sec|Signature"), T("sec|UserID"), T("sec|UserName"),
                              T("sec|ValidTo")}));
        // The signature is the one the login just returned, while the salt is the shop's and not
        // the x from the answer.
        QCOMPARE(Foresporsel::tekst(kunde.el("token"), "Signature"), T("sig-4711"));
        QCOMPARE(Foresporsel::tekst(kunde.el("token"), "Salt"), T("TestverkstedetAS"));

        const Foresporsel kontroll(kall("SaveInspection"));
        QCOMPARE(Foresporsel::barn(kontroll.wrapper),
                 (QStringList{T("tns|inspectionData"), T("tns|token")}));
        QCOMPARE(Foresporsel::barn(kontroll.el("inspectionData")),
                 (QStringList{T("con|CustomerNo"), T("con|RegNo"), T("con|VIN")}));
        QCOMPARE(Foresporsel::tekst(kontroll.el("inspectionData"), "CustomerNo"), T("500"));
        QCOMPARE(Foresporsel::tekst(kontroll.el("inspectionData"), "RegNo"), T("AB12345"));
        // The registered number is YV1SW58D00W123456 with a blank on each side. The blanks go and
        // the last four characters are sent, hence 3456.
        QCOMPARE(Foresporsel::tekst(kontroll.el("inspectionData"), "VIN"), T("3456"));

        QCOMPARE(bekreftelser, QStringList{T("Bil overført til BUSpek|Bil er overført til "
                                             "\"Aktive kontroller\" i BUSpek")});
        QVERIFY(fx->prompt.texts().isEmpty());
        QVERIFY(buspek::Token());
        QCOMPARE(buspek::Token()->Signature.value_or(QString()), T("sig-4711"));

        // The user name and the token's signature are kept, the token protected, the
        // password not at all.
        platform::Registry reg;
        const QString key = T("Windows\\frmBrukerPassDlg");
        QCOMPARE(reg.stringOr(key, T("BUS_Bruker"), QString()), T("verksted"));
        const QString lagret = reg.stringOr(key, T("BUS_Token"), QString());
        QVERIFY(platform::protect::isProtected(lagret));
        QCOMPARE(platform::protect::unprotectSecret(T("BUS_Token"), lagret), T("sig-4711"));
        // The settings file is read raw, so the password would be found under whatever key it had
        // been stored.
        QFile conf(env->settingsFile());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(!conf.readAll().contains("hemmelig passord"));

        // Again: the valid token is used as it is.
        fake->requests.clear();
        // dialogVist is left alone here, unlike the two lists, so a count still at 1 proves that
        // the second click opened no login.
        bekreftelser.clear();
        klikkBus(2);
        QCOMPARE(dialogVist, 1);
        QCOMPARE(operasjoner(), (QStringList{T("GetCustomer"), T("SaveInspection")}));
        // A three-character chassis number goes whole.
        QCOMPARE(Foresporsel::tekst(Foresporsel(kall("SaveInspection")).el("inspectionData"),
                                    "VIN"),
                 T("A1B"));
    }

    void expiredTokenIsRenewed()
    {
        // One minute past its expiry the token is renewed instead of asking for a login. The
        // renewal request carries the old signature, and the customer call that follows carries
        // the new one.
        buspek::SettToken(gyldigToken(platform::ShopClock::now().addSecs(-60)));
        svarPaa[T("RenewToken")] = svar(
            T("RenewToken"), tokenXml(T("sig-ny"), platform::ShopClock::now().addDays(1)));
        svarPaa[T("GetCustomer")] = svar(T("GetCustomer"), T("<a:CustomerNo>500</a:CustomerNo>"));
        svarPaa[T("SaveInspection")] =
            svar(T("SaveInspection"), T("<a:CreateSucceeded>true</a:CreateSucceeded>"));
        klikkBus(1);
        QCOMPARE(dialogVist, 0);
        QCOMPARE(operasjoner(),
                 (QStringList{T("RenewToken"), T("GetCustomer"), T("SaveInspection")}));
        const Foresporsel fornye(kall("RenewToken"));
        QCOMPARE(Foresporsel::barn(fornye.wrapper), QStringList{T("tns|token")});
        QCOMPARE(Foresporsel::tekst(fornye.el("token"), "Signature"), T("sig-gammel"));
        QCOMPARE(Foresporsel::tekst(fornye.el("token"), "Salt"), T("TestverkstedetAS"));
        QCOMPARE(Foresporsel::tekst(Foresporsel(kall("GetCustomer")).el("token"), "Signature"),
                 T("sig-ny"));
    }

    void failedLoginIsReported()
    {
        // No answer is set for Authenticate, so the service returns nil. That is told to the user
        // as a failed login, and no token is kept.
        loggInnMed(T("verksted"), T("feil"));
        klikkBus(1);
        QCOMPARE(operasjoner(), QStringList{T("Authenticate")});
        QCOMPARE(fx->prompt.texts(), QStringList{T("Login til BUS feilet! Sjekk brukernavn og "
                                                   "passord og prøv å logge inn en gang til")});
        QVERIFY(!buspek::Token());
    }

    void cancelledLoginCreatesNothingAndAsksAgain()
    {
        klikkBus(1);
        QCOMPARE(dialogVist, 1);
        QVERIFY(fake->requests.isEmpty());
        QVERIFY(fx->prompt.texts().isEmpty());
        QVERIFY(bekreftelser.isEmpty());
        QVERIFY(buspek::Token());
        // A cancelled login leaves a token object whose salt is Avbrutt, so a token being present
        // does not by itself mean logged in. The second click must open the dialog again.
        QCOMPARE(buspek::Token()->Salt.value_or(QString()), T("Avbrutt"));
        klikkBus(1);
        QCOMPARE(dialogVist, 2);
        QVERIFY(fake->requests.isEmpty());
    }

    void unknownCustomerIsCreatedFromTheLocalRow()
    {
        // GetCustomer has no canned answer and returns nil, which makes the client read customer
        // 500 locally and send it with SaveCustomer before the inspection.
        buspek::SettToken(gyldigToken(platform::ShopClock::now().addDays(1)));
        svarPaa[T("SaveCustomer")] = svar(T("SaveCustomer"), T("<a:CustomerNo>500</a:CustomerNo>"));
        svarPaa[T("SaveInspection")] =
            svar(T("SaveInspection"), T("<a:CreateSucceeded>true</a:CreateSucceeded>"));
        klikkBus(1);
        QCOMPARE(operasjoner(),
                 (QStringList{T("GetCustomer"), T("SaveCustomer"), T("SaveInspection")}));
        const Foresporsel lagre(kall("SaveCustomer"));
        QCOMPARE(Foresporsel::barn(lagre.wrapper),
                 (QStringList{T("tns|customerData"), T("tns|token")}));
        const QDomElement k = lagre.el("customerData");
        // The fields stand in alphabetical order, which is the default order of data contract
        // members in this kind of service. A new field must take its alphabetical place.
        QCOMPARE(Foresporsel::barn(k),
                 (QStringList{T("con|Address1"), T("con|Address2"), T("con|City"),
                              T("con|CustomerNo"), T("con|Email"), T("con|Fax"),
                              T("con|IsCompany"), T("con|MobilePhone"), T("con|Name"),
                              T("con|WorkPhone"), T("con|ZipCode")}));
        // The city comes from the postal place that the customer's code 0150 points to. The
        // ampersand in the name has to be escaped in the request, or the body would not parse and
        // these texts would be empty.
        const QList<std::pair<const char *, QString>> verdier = {
            {"Address1", T("Storgata 1")},  {"Address2", T("Bakgården")},
            {"City", T("OSLO")},            {"CustomerNo", T("500")},
            {"Email", T("post@bilbat.no")}, {"Fax", T("22 00 00 01")},
            {"IsCompany", T("true")},       {"MobilePhone", T("912 34 567")},
            {"Name", T("Bil & Båt AS")},    {"WorkPhone", T("22 33 44 55")},
            {"ZipCode", T("0150")}};
        for (const auto &[navn, verdi] : verdier)
            QCOMPARE(Foresporsel::tekst(k, navn), verdi);
        QCOMPARE(bekreftelser.size(), 1);
    }

    void customerKnownNowhereGivesNoInspection()
    {
        buspek::SettToken(gyldigToken(platform::ShopClock::now().addDays(1)));
        // Order 3 belongs to customer 502, who is unknown to the service and gives no local row.
        // The transfer stops after one call, without a message.
        klikkBus(3);
        QCOMPARE(operasjoner(), QStringList{T("GetCustomer")});
        QVERIFY(fx->prompt.texts().isEmpty());
        QVERIFY(bekreftelser.isEmpty());
    }

    void refusalShowsTheReason()
    {
        buspek::SettToken(gyldigToken(platform::ShopClock::now().addDays(1)));
        svarPaa[T("GetCustomer")] = svar(T("GetCustomer"), T("<a:CustomerNo>500</a:CustomerNo>"));
        svarPaa[T("SaveInspection")] =
            svar(T("SaveInspection"), T("<a:CreateFailedReason>Kjøretøyet har en åpen kontroll"
                                        "</a:CreateFailedReason><a:CreateSucceeded>false"
                                        "</a:CreateSucceeded>"));
        // A refusal is an ordinary answer with CreateSucceeded false, not a fault, so its reason
        // is shown in the confirmation dialog under an error title.
        klikkBus(1);
        QCOMPARE(bekreftelser, QStringList{T("Feil ved overføring til BUSpek|Kjøretøyet har en "
                                             "åpen kontroll")});
    }

    // A fault or an unreachable service is told once and creates nothing.
    void faultCreatesNothing_data()
    {
        QTest::addColumn<QString>("feilPaa");
        QTest::addColumn<QStringList>("kallene");
        // The second column lists the calls up to and including the one that fails; no later call
        // may follow it.
        QTest::newRow("login") << "Authenticate" << QStringList{T("Authenticate")};
        QTest::newRow("customer") << "GetCustomer" << QStringList{T("GetCustomer")};
        QTest::newRow("inspection")
            << "SaveInspection" << QStringList{T("GetCustomer"), T("SaveInspection")};
    }
    void faultCreatesNothing()
    {
        QFETCH(QString, feilPaa);
        QFETCH(QStringList, kallene);
        // Only the login row starts without a token. The other two get a valid one, so that the
        // fault hits the intended call.
        if (feilPaa == QLatin1String("Authenticate"))
            loggInnMed(T("verksted"), T("pw"));
        else
            buspek::SettToken(gyldigToken(platform::ShopClock::now().addDays(1)));
        svarPaa[T("GetCustomer")] = svar(T("GetCustomer"), T("<a:CustomerNo>500</a:CustomerNo>"));
        // Set after the normal customer answer, so that in the customer row the fault replaces it.
        svarPaa[feilPaa] = fault(T("Ugyldig token"));
        klikkBus(1);
        QCOMPARE(operasjoner(), kallene);
        QCOMPARE(fx->prompt.texts().size(), 1);
        QVERIFY(fx->prompt.texts().constFirst().contains(T("Ugyldig token")));
        QVERIFY(fx->prompt.texts().constFirst().contains(T("Ingen kontroll er opprettet")));
        QVERIFY(bekreftelser.isEmpty());
    }

    void unreachableServiceIsTold()
    {
        buspek::SettToken(gyldigToken(platform::ShopClock::now().addDays(1)));
        fx->dm->dbMain->exec(T("update innstill set in_bus_url = 'https://127.0.0.1:1/'"));
        fx->dm->LesInnstill();
        klikkBus(1);
        // The address is put back before the checks, because a failed check leaves the function at
        // once and later tests would otherwise meet the dead address.
        fx->dm->dbMain->exec(T("update innstill set in_bus_url = :u"),
                             {{T("u"), fake->url(T("/"))}});
        fx->dm->LesInnstill();
        QCOMPARE(fx->prompt.texts().size(), 1);
        QVERIFY(fx->prompt.texts().constFirst().startsWith(T("Kontakten med BUSpek feilet")));
        QVERIFY(bekreftelser.isEmpty());
    }

    // The kept token's signature never reaches the error log.
    void errorLogMasksTheSignature()
    {
        buspek::SettToken(gyldigToken(platform::ShopClock::now().addDays(1)));
        // The signature is changed on the token already in use, so the masking has to go by its
        // current value and not by the one it had when SettToken was called.
        buspek::Token()->Signature = T("sig-hemmelig-4711");
        const QString linje = ErrorLog::sanitize(T("svar: sig-hemmelig-4711 avvist"));
        QVERIFY(!linje.contains(T("sig-hemmelig-4711")));
        QVERIFY(linje.startsWith(T("svar: ")));
    }

    void missingAddressAsksNoLogin()
    {
        fx->dm->dbMain->exec(T("update innstill set in_bus_url = null"));
        fx->dm->LesInnstill();
        klikkBus(1);
        fx->dm->dbMain->exec(T("update innstill set in_bus_url = :u"),
                             {{T("u"), fake->url(T("/"))}});
        fx->dm->LesInnstill();
        // No token is held at this point, so a login would have been the next step; a count of 0
        // shows that the address is checked first.
        QCOMPARE(dialogVist, 0);
        QCOMPARE(fx->prompt.texts().size(), 1);
        QVERIFY(fx->prompt.texts().constFirst().contains(T("Url til BUSpek")));
        QVERIFY(fake->requests.isEmpty());
    }

    // A token an older installation wrote in clear is still read, and written back
    // protected.
    void olderClearTokenIsRead()
    {
        platform::Registry reg;
        const QString key = T("Windows\\frmBrukerPassDlg");
        reg.writeString(key, T("BUS_Bruker"), T("gammel"));
        reg.writeString(key, T("BUS_Token"), T("klar-signatur"));
        {
            // The inner block ends the dialog's life before the stored value is read again.
            TfrmBrukerPassDlg d;
            d.sFromSource = T("BUS");
            fx->prompt.onDialog(T("frmBrukerPassDlg"), [](QDialog &) {
                return int(QDialog::Rejected);
            });
            d.Execute();
            // The dialog is rejected, yet the stored token is available and the user name is
            // filled into its field. sBruker stays empty, as no login was confirmed.
            QCOMPARE(d.sToken, T("klar-signatur"));
            QCOMPARE(d.ui->edBruker->text(), T("gammel"));
            QVERIFY(d.sBruker.isEmpty());
        }
        const QString lagret = reg.stringOr(key, T("BUS_Token"), QString());
        QVERIFY(platform::protect::isProtected(lagret));
        QCOMPARE(platform::protect::unprotectSecret(T("BUS_Token"), lagret), T("klar-signatur"));
        // The counting handler is registered again because init() does not do it, and later tests
        // would otherwise keep the one that only rejects.
        fx->prompt.onDialog(T("frmBrukerPassDlg"), [this](QDialog &d) {
            ++dialogVist;
            return innlogging ? innlogging(static_cast<TfrmBrukerPassDlg &>(d))
                              : int(QDialog::Rejected);
        });
    }

    void addressTakesTheServicePath_data()
    {
        QTest::addColumn<QString>("innstilling");
        QTest::addColumn<QString>("adresse");
        QTest::newRow("host") << "https://bus.example/" << "https://bus.example/" + kSti.mid(1);
        QTest::newRow("no slash") << "https://bus.example" << "https://bus.example/" + kSti.mid(1);
        QTest::newRow("whole") << "https://bus.example/x/BUSlink2Service.svc"
                               << "https://bus.example/x/BUSlink2Service.svc";
        QTest::newRow("empty") << "" << "";
    }
    // A bare host gets the service path with exactly one slash between, whether or not it ends in
    // one. An address that already names BUSlink2Service.svc is used as it stands, even with
    // another path in front.
    void addressTakesTheServicePath()
    {
        QFETCH(QString, innstilling);
        QFETCH(QString, adresse);
        QCOMPARE(buspek::TjenesteAdresse(innstilling), adresse);
    }
};

// The tests show widgets, so the generated main must create a QApplication. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_BUSpek)
#include "tst_buspek.moc"
