/*
 * Drives the registration dialog through TFakturering the way a user would and checks the page
 * address it opens, the messages it shows and the rows it leaves in falck. Fixture sets up the
 * database, the order module and the settings; its registrer() selects an order, hands the test's
 * steps to the scripted prompt and starts the registration, which reaches the real dialog through
 * DialogMiljo. The steps run while the dialog is open, so they copy what they see into local
 * variables for checking afterwards. Messages and opened addresses are read back from the prompt
 * and the launcher.
 */
#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/Fakturering.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmFalck.h"
#include "platform/data/query.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDate>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace platform;

namespace {

// Decodes as UTF-8, so that Norwegian letters in the literals come out right; read as Latin-1,
// each would become two characters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The two customers differ where the tests need it: 500 has an empty first address line and a
// mobile number, 501 has no mobile number. The organisation number is stored with spaces on
// purpose.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into poststed (po_id, po_navn) values ('0150', 'OSLO') on conflict (po_id) do update set po_navn = 'OSLO';
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_adresse1, ku_adresse2, ku_po_id, ku_mobil)
  values (500, 'Ola Nordmann', 3, '', 'Storgata 1', '0150', '99887766'),
         (501, 'Kari Nordmann', 3, 'Lia 2', null, '0150', null);
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_navn = 'Bilverksted AS',
  in_orgnr = '987 654 321', in_eniro_etternavn = 0;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_fra_av_ku_id, or_dato, or_status,
  or_mvasats, or_bilregnr, or_kmstand)
  values (10, 1010, 500, 3, 100, localtimestamp, 2, 25, 'AB12345', 100),
         (11, 1011, 501, 3, 100, localtimestamp, 2, 25, 'CD12345', 100);
)";

const QString kAdresse = QStringLiteral("https://partner.example.no/sjekkpunkt/");
// Must stay a text that would not turn up by chance, because passPhraseStoredProtected searches
// the raw settings file for it.
const QString kPassfrase = QStringLiteral("Q7pRt2ZxW9mLk4BvN8c");

class TestContext : public testsupport::OrdreTestContext
{
public:
    bool UlmaroStyrt() const override { return false; }
    int LoginAnId() const override { return 0; }
};

// The main window's side: the dialog itself.
class DialogMiljo : public TFaktureringMiljo
{
public:
    // Shows the real dialog, so the steps act on its own widgets and handlers.
    bool VisFalckRegistrering(Query &q) override { return VisFalckDialog(q); }
};

// Stops the whole program if the widget is missing. The Qt Test macros return from the function
// without a value, which a function returning a pointer cannot do, and going on with null would
// crash without naming the widget.
template <class W> W *find(QDialog &d, const char *name)
{
    W *w = d.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Types into an editor as the user does, replacing what it shows.
void type(QDialog &d, const char *name, const QString &text)
{
    auto *e = find<QLineEdit>(d, name);
    // With everything selected, the first key replaces the old text. Key events go through the
    // editor's input handling, which setText() would bypass.
    e->selectAll();
    QTest::keyClicks(e, text);
    // An empty text sends no keys and would leave the old contents selected but in place, so they
    // are deleted.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
}

struct Fixture : testsupport::OrdreTestModuler
{
    // ctx and miljo are passed on as pointers to the order module and to f, so they must outlive
    // both; the destructor sees to that by releasing those two in its body.
    TestContext ctx;
    DialogMiljo miljo;
    std::unique_ptr<TFakturering> f;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingLauncher launcher;
    Fixture()
    {
        // The order matters: the rows go in first, openOrdre() then provides om, and f is built on
        // om.
        openMain(T(shopRows));
        openOrdre(&ctx);
        f = std::make_unique<TFakturering>(*om, &miljo);
        // The settings file belongs to the environment and lasts through all tests, so each
        // fixture saves usable values again, whatever an earlier test stored.
        LagreVikingOppsett({kAdresse, kPassfrase});
    }
    ~Fixture()
    {
        // The reverse of the setup: f refers to om and must go before it, and the database is
        // closed last.
        f.reset();
        om.reset();
        close();
    }
    // Runs the registration of an order with `steps` acting in the dialog.
    bool registrer(int orId, const std::function<void(QDialog &)> &steps)
    {
        // RegistrerFalckRecord() takes no order id; it works on the order that is current in om,
        // so that has to be found first.
        if (!om->LocateOrder(QStringLiteral("OR_ID"), orId))
            qFatal("no order");
        // Must be in place before the call below, which does not return until the dialog is
        // closed. Returning the dialog's own result keeps what the clicked buttons decided.
        prompt.onDialog(QStringLiteral("frmFalck"), [&steps](QDialog &d) {
            steps(d);
            return d.result();
        });
        return f->RegistrerFalckRecord();
    }
    QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
};

const QString kAlleFelt = T("Alle felt må være fylt ut før skjemaet kan sendes!");
const QString kApnet = T("Registreringssiden er åpnet i nettleseren. Fullfør registreringen der.");

} // namespace

class tst_FrmFalck : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // The new row takes the order's and the customer's data; what is typed reaches the
    // page encoded, and the dialog says that it opened the page.
    void sendOpensTheFilledInPage()
    {
        Fixture fx;
        QString caption, sendText;
        const bool ok = fx.registrer(10, [&](QDialog &d) {
            caption = d.windowTitle();
            sendText = find<QPushButton>(d, "btnSend")->text();
            // The customer has a single name field; its first word is expected here.
            QCOMPARE(find<QLineEdit>(d, "edFalck_Firstname")->text(), QStringLiteral("Ola"));
            // The first address line is empty, so the second one is used.
            QCOMPARE(find<QLineEdit>(d, "edFalck_AddressInsured")->text(),
                     QStringLiteral("Storgata 1"));
            QCOMPARE(find<QLabel>(d, "lblStatusTekst")->text(), QStringLiteral("Ny registrering."));
            // The spaces in the stored number are gone: it becomes 987654321.
            QCOMPARE(find<QLabel>(d, "lblFalck_HomeDealerOrgId")->text(),
                     QStringLiteral("987654321"));
            // The ampersand and the spaces are there to test the encoding: unencoded, the
            // ampersand would end the LastName value and begin a new parameter.
            type(d, "edFalck_LastName", T("Ås & Co"));
            type(d, "edFalck_CarBrand", QStringLiteral("Volvo"));
            type(d, "edFalck_CarModel", QStringLiteral("V70 Cross Country"));
            find<QPushButton>(d, "btnSend")->click();
        });
        QVERIFY(ok);
        QCOMPARE(caption, QStringLiteral("Viking"));
        QCOMPARE(sendText, QStringLiteral("Send"));
        QCOMPARE(fx.launcher.urls.size(), 1);
        const QString idag = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // Compares the encoded form, as QUrl::toString() may show some escapes decoded. The letter
        // Å is two bytes in UTF-8 and becomes %C3%85, the space %20 and the ampersand %26.
        QCOMPARE(QString::fromLatin1(fx.launcher.urls.first().toEncoded()),
                 kAdresse +
                     QStringLiteral("?RegistrationNumber=AB12345&FirstName=Ola"
                                    "&LastName=%C3%85s%20%26%20Co"
                                    "&AddressInsured=Storgata%201&ZipInsured=0150"
                                    "&PlaceInsured=OSLO&PhoneInsured=99887766"
                                    "&PolicyStart=") +
                     idag +
                     QStringLiteral("&WarrantyPeriod=12&CarBrand=Volvo"
                                    "&CarModel=V70%20Cross%20Country"
                                    "&BusinessName=Bilverksted%20AS&OrgId=987654321"
                                    "&Passphrase=") +
                     kPassfrase);
        QCOMPARE(fx.prompt.texts(), QStringList{kApnet});
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select falck_status, falck_lastname, falck_partner, falck_orgid from falck "
            "where falck_or_id = 10"));
        QVERIFY(q.next());
        // Still 0, not the 2 of a row that is sent and locked: opening the page is not the end of
        // it, the user completes the registration in the browser.
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toString(), T("Ås & Co"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("SjekkPunkt"));
        QCOMPARE(q.value(3).toInt(), 987654321);
    }

    // A customer without mobile number: the message names no field, the dialog stays
    // open, nothing is stored or opened.
    void incompleteRegistrationStaysOpen()
    {
        Fixture fx;
        bool openAfterSend = false;
        const bool ok = fx.registrer(11, [&](QDialog &d) {
            type(d, "edFalck_CarBrand", QStringLiteral("Volvo"));
            type(d, "edFalck_CarModel", QStringLiteral("V70"));
            find<QPushButton>(d, "btnSend")->click();
            // Read before the next click, since cancelling sets the result as well. The cancel is
            // needed because the dialog would otherwise stay open and registrer() would not
            // return.
            openAfterSend = d.result() != QDialog::Accepted;
            find<QPushButton>(d, "btnAvbryt")->click();
        });
        QVERIFY(!ok);
        QVERIFY(openAfterSend);
        QCOMPARE(fx.prompt.texts(), QStringList{kAlleFelt});
        QVERIFY(fx.launcher.urls.isEmpty());
        // The new row that the dialog was filled from must not be left behind after cancelling.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from falck")).toInt(), 0);
    }

    // Settings that cannot be used: nothing is opened and the registration is not
    // counted as sent.
    void unusableSettings_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("passfrase");
        QTest::addColumn<QString>("melding");
        // One message covers all three address cases: missing, not https, and with a query of its
        // own.
        const QString adr = T("Adressen til registreringssiden er ikke satt opp, eller den er "
                              "ikke en sikker (https) adresse.");
        QTest::newRow("no address") << QString() << kPassfrase << adr;
        QTest::newRow("plain http")
            << QStringLiteral("http://partner.example.no/sjekkpunkt/") << kPassfrase << adr;
        // The dialog's parameters are added after a question mark, so an address that already has
        // one cannot be used.
        QTest::newRow("address with a query")
            << QStringLiteral("https://partner.example.no/sjekkpunkt/?x=1") << kPassfrase << adr;
        QTest::newRow("no pass phrase")
            << kAdresse << QString() << T("Passordfrasen for registreringssiden er ikke satt opp.");
    }
    void unusableSettings()
    {
        QFETCH(QString, adresse);
        QFETCH(QString, passfrase);
        QFETCH(QString, melding);
        Fixture fx;
        // Has to come after the fixture, whose constructor saves usable settings.
        LagreVikingOppsett({adresse, passfrase});
        const bool ok = fx.registrer(10, [&](QDialog &d) {
            type(d, "edFalck_CarBrand", QStringLiteral("Volvo"));
            type(d, "edFalck_CarModel", QStringLiteral("V70"));
            find<QPushButton>(d, "btnSend")->click();
            // Closes the dialog if sending left it open, so that the test ends either way.
            if (d.result() != QDialog::Accepted)
                find<QPushButton>(d, "btnAvbryt")->click();
        });
        QVERIFY(!ok);
        QCOMPARE(fx.prompt.texts(), QStringList{melding});
        QVERIFY(fx.launcher.urls.isEmpty());
    }

    // A pass phrase characters of which could add parameters is encoded like the rest.
    void passPhraseCannotAddParameters()
    {
        Fixture fx;
        LagreVikingOppsett({kAdresse, QStringLiteral("abc&OrgId=1")});
        fx.registrer(10, [&](QDialog &d) {
            type(d, "edFalck_CarBrand", QStringLiteral("Volvo"));
            type(d, "edFalck_CarModel", QStringLiteral("V70"));
            find<QPushButton>(d, "btnSend")->click();
        });
        QCOMPARE(fx.launcher.urls.size(), 1);
        // The pass phrase comes last in the address. Its ampersand must appear as %26 and its
        // equals sign as %3D; otherwise a second OrgId would follow the real one.
        QVERIFY(fx.launcher.urls.first().toEncoded().endsWith("&Passphrase=abc%26OrgId%3D1"));
    }

    // The pass phrase is not kept in clear in the workstation's settings.
    void passPhraseStoredProtected()
    {
        LagreVikingOppsett({kAdresse, kPassfrase});
        // Reading the values back first shows that they were stored at all; without that, not
        // finding the pass phrase in the file would prove little.
        const TVikingOppsett o = LesVikingOppsett();
        QCOMPARE(o.Adresse, kAdresse);
        QCOMPARE(o.Passfrase, kPassfrase);
        QFile file(env->settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(kPassfrase.toLatin1()));
    }

    // Sent and locked: "Lukk" closes with OK, and nothing is sent again.
    void sentRegistrationCloses()
    {
        Fixture fx;
        // With a row for order 10 already there, the dialog shows that one instead of starting a
        // new one. Status 2 is the locked state.
        fx.dm->dbMain->execScript(QStringLiteral(
            "insert into falck (falck_or_id, falck_dato_opprettet, falck_status, falck_partner, "
            "falck_orgid, falck_firstname) values (10, localtimestamp, 2, 'SjekkPunkt', 1, "
            "'Ola');"));
        // Start with the opposite of what is expected, so that the test fails if the steps are
        // never run.
        bool enabled = true, slettVisible = true, avbrytVisible = true;
        QString sendText, status;
        const bool ok = fx.registrer(10, [&](QDialog &d) {
            enabled = find<QFrame>(d, "pnlData")->isEnabled();
            // isHidden() tells whether the button itself was hidden; isVisible() would also be
            // false if just its parent were not shown.
            slettVisible = !find<QPushButton>(d, "btnSlett")->isHidden();
            avbrytVisible = !find<QPushButton>(d, "btnAvbryt")->isHidden();
            sendText = find<QPushButton>(d, "btnSend")->text();
            status = find<QLabel>(d, "lblStatusTekst")->text();
            // The same button that sends a new registration; here it reads "Lukk" and must close
            // without opening the page.
            find<QPushButton>(d, "btnSend")->click();
        });
        QVERIFY(ok);
        QVERIFY(!enabled);
        QVERIFY(!slettVisible);
        QVERIFY(!avbrytVisible);
        QCOMPARE(sendText, QStringLiteral("Lukk"));
        QCOMPARE(status, T("Sendt inn, og låst for redigering her."));
        QVERIFY(fx.launcher.urls.isEmpty());
        QVERIFY(fx.prompt.texts().isEmpty());
    }

    // "Slett" removes the row; the next attempt opens a fresh registration.
    void deleteThenFreshRegistration()
    {
        Fixture fx;
        // Status 1 can still be deleted. The first name differs from the customer's, which shows
        // whether the dialog was filled from this row or from the customer.
        fx.dm->dbMain->execScript(QStringLiteral(
            "insert into falck (falck_or_id, falck_dato_opprettet, falck_status, falck_partner, "
            "falck_orgid, falck_firstname) values (10, localtimestamp, 1, 'SjekkPunkt', 1, "
            "'Gammel');"));
        QString first;
        // "Slett" closes the dialog by itself, so no cancel follows, and the registration counts
        // as not sent.
        QVERIFY(!fx.registrer(10, [&](QDialog &d) {
            first = find<QLineEdit>(d, "edFalck_Firstname")->text();
            find<QPushButton>(d, "btnSlett")->click();
        }));
        QCOMPARE(first, QStringLiteral("Gammel"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from falck")).toInt(), 0);
        QString status;
        // The same order again: the first name now comes from the customer, which proves that
        // nothing of the deleted row is left.
        QVERIFY(!fx.registrer(10, [&](QDialog &d) {
            first = find<QLineEdit>(d, "edFalck_Firstname")->text();
            status = find<QLabel>(d, "lblStatusTekst")->text();
            find<QPushButton>(d, "btnAvbryt")->click();
        }));
        QCOMPARE(first, QStringLiteral("Ola"));
        QCOMPARE(status, QStringLiteral("Ny registrering."));
        // Cancelling the fresh registration leaves no row either.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from falck")).toInt(), 0);
    }
};

QTEST_MAIN(tst_FrmFalck)
#include "tst_frmfalck.moc"
