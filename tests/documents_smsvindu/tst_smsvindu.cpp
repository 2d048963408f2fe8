/*
 * Runs SMS writing, sending and logging through a real main window, from the menu, the order panel
 * and the windows whose rules decide recipients and texts. The database, main window, fixed clock,
 * fake SMS service and scripted prompt are built once in initTestCase and shared; init() empties
 * the recordings and the dokument table before each test. Modal dialogs are worked by handlers
 * registered on the prompt beforehand, and account pages are recorded as URLs instead of being
 * loaded. The settings row is not reset by init(), so a test that changes it must leave values the
 * later tests can use.
 */
#include "../documents_sms/smstestsupport.h"
#include "customers/KundeDataModule.h"
#include "customers/frmKunde.h"
#include "documents/SmsKilde.h"
#include "documents/SmsKontoSider.h"
#include "documents/frmNySMS.h"
#include "documents/frmSMSkonto.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "shared/Beskjedmeny.h"
#include "shared/Generic.h"
#include "mainwindow/MainSms.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/secrets.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextCursor>

using namespace smstest;

namespace {

// Seed data on which the expected values below depend. Order 1 belongs to customer 500 but has its
// own number, 455 56 666, so a test can see whether the order's or the customer's number was
// proposed. Customer 500 has two numbers and gives two recipient rows; 503 has only a user's
// number and gives one; 100 and 900 have none and give no row. That makes five rows in all. The
// employee is tied to session_user, so whichever login runs the tests is found.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_adm_passord = null,
  in_smsurl = 'https://sms.example.test/SmsWeb/', in_smskundenr = '1234',
  in_smsbrukernavn = 'verksted', in_smsprefix = null, in_sms_registrering_url = null;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_mobil, ku_bruker_navn, ku_bruker_mobil) values
  (500, 'Ola Nordmann', 3, '912 34 567', 'Per Bruker', '41234567'),
  (501, 'Berit Hansen', 3, '93334444', null, null),
  (502, 'Cato Dahl', 3, '94445555', null, null),
  (503, 'Dina Lie', 3, null, 'Espen Lie', '95556666'),
  (900, 'Kontantkunde', 3, null, null, null);
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_sql_login) values (7, 'Kari', session_user);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_sms) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'EK12345', '455 56 666');
)";

// A window of a kind not built yet (appointment book, receivables, tyre hotel), with the
// rule the test gives it.
class Standin : public TfrmGeneric, public TSmsKilde
{
public:
    // Set by the test before the window is used; init() puts back an empty rule so nothing carries
    // over to the next test.
    TSmsVindusregel regel;
    // The values passed to the notice callback, in order of arrival.
    QList<bool> varsler;
    Standin() { setObjectName(QStringLiteral("frmStandin")); FormCreate(); }
    TSmsVindusregel SmsRegel() override
    {
        TSmsVindusregel r = regel;
        // A test's own callback serves only as a marker that the window wants notices; it is
        // swapped here for one that records them. A rule without a callback stays without one, so
        // that case can be tested too.
        if (r.logget)
            r.logget = [this](bool b) { varsler << b; };
        return r;
    }
};

// What the compose dialog showed when it opened.
struct Apnet
{
    // Read from the dialog's recipient query in its own order, so the comparison also covers
    // sorting.
    QStringList rader; // "Kunde|Mobil"
    QString nummer;
    QString melding;
    QString etikett;
};

} // namespace

class tst_SmsVindu : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::OrdreTestModuler mods;
    std::unique_ptr<TKundeDataModule> km;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<Tjeneste> tjeneste;
    std::unique_ptr<Klokke> klokke;
    std::unique_ptr<TSmsKlient> klient;
    std::unique_ptr<Standin> standin;
    // Filled by the page loader hook in place of a browser; one entry for each page the account
    // window asked for.
    QList<QUrl> sider;
    // Counted by the frmSMSkonto handler that init() registers.
    int kontoVist = 0;
    QStringList kontoKnapper; // the enabled account buttons when it was shown

    // Settings changed by script take effect through LesInnstill, so changes to innstill made
    // during a test should go through here.
    void sql(const QString &s)
    {
        mods.dm->dbMain->execScript(s);
        mods.dm->LesInnstill();
    }
    // The condition is joined straight into the SQL text; the default "true" counts the whole
    // table.
    int dokumenter(const QString &where = QStringLiteral("true"))
    {
        return mods.dm->dbMain->scalar(QStringLiteral("select count(*) from dokument where ") + where)
            .toInt();
    }
    // The compose dialog opened through SmsShow: `fyll` works it and returns its result.
    Apnet komponer(int btn, int orId, const std::function<int(TfrmNySMS &)> &fyll)
    {
        Apnet a;
        // The handler refers to the local result and to fyll, so it is valid only while this call
        // runs. It is registered before SmsShow, which opens the dialog. A test that opens the
        // dialog some other way registers its own handler, as fromOrderWindow does.
        prompt->onDialog(QStringLiteral("frmNySMS"), [&](QDialog &d) {
            auto &n = static_cast<TfrmNySMS &>(d);
            // The opening state is copied before fyll gets the dialog, because fyll may overwrite
            // the number and the text.
            platform::Query &q = *n.qryGeneral;
            for (int i = 0; i < q.rowCount(); ++i)
                a.rader << q.valueAt(i, q.fieldByName(QStringLiteral("kunde"))).toString() +
                               QLatin1Char('|') +
                               q.valueAt(i, q.fieldByName(QStringLiteral("mobil"))).toString();
            a.nummer = n.lcMottager->text();
            a.melding = n.mMelding->toPlainText();
            a.etikett = n.lmelding->text();
            // What fyll returns is handed back as the dialog's result, so cancelling and sending
            // take the same path.
            return fyll(n);
        });
        SmsShow(*main, btn, orId);
        return a;
    }
    // Leaves the dialog untouched, for tests that look only at how it opened.
    static int avbryt(TfrmNySMS &) { return QDialog::Rejected; }
    // Types the number and text, presses "Send" and says Yes.
    std::function<int(TfrmNySMS &)> send(const QString &nummer, const QString &tekst)
    {
        // The number and text are captured by value, since the returned function is called after
        // send() has ended.
        return [this, nummer, tekst](TfrmNySMS &n) {
            n.lcMottager->setText(nummer);
            n.mMelding->setPlainText(tekst);
            // The answer has to be queued before the click, because the question comes up while
            // click() is still running.
            prompt->answer(platform::Button::Yes);
            n.btnSend->click();
            return n.result();
        };
    }
    // Showing the window in the main dock makes it the active one, whose rule then decides the
    // recipients and texts.
    void aktiver(TfrmGeneric *w) { w->Show(main->pnlMainDock); }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianLocale();
        env = std::make_unique<testsupport::TestEnvironment>();
        platform::setSecretSink(&ErrorLog::registerSecret);
        mods.openMain(QString::fromUtf8(kShop));
        // Stored encrypted, while the tests expect the plain password in the service request and
        // the percent-encoded one in page addresses.
        mods.dm->dbMain->exec(QStringLiteral("update innstill set in_smspassord = :p"),
                              {{QStringLiteral("p"), Credentials::Encrypt(QStringLiteral("In_SMSPassord"),
                                                                          QStringLiteral("a&b"))}});
        mods.openOrdre();
        km = std::make_unique<TKundeDataModule>();
        // The global pointer only borrows the module; km owns it, so cleanupTestCase clears the
        // pointer before destroying the module.
        KundeDataModule = km.get();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        tjeneste = std::make_unique<Tjeneste>();
        // A fixed time, 9 May 2025 14:30, lets codeAndLog compare the logged date exactly.
        klokke = std::make_unique<Klokke>(QDateTime(QDate(2025, 5, 9), QTime(14, 30)));
        setMainTimersClock(klokke.get());
        // The client is given the clock and the database connection, so both must be set up first.
        klient = tjeneste->klient(mods.dm->dbMain.get(), *klokke);
        SetSmsUtsender(klient.get());
        // Replaces page loading with recording, so no test here needs a browser or a network for
        // the account pages.
        TfrmSMSkonto::SideLaster = [this](const QUrl &u) { sider << u; };
        // Started after the clock, the sender and the page loader are in place, so the window runs
        // with the test versions from its first moment.
        main = testsupport::startMainWindow(1280, 860);
        QVERIFY(OppstartFullfort);
        standin = std::make_unique<Standin>();
    }
    void cleanupTestCase()
    {
        standin.reset();
        testsupport::stopMainWindow(main);
        TfrmSMSkonto::SideLaster = nullptr;
        SetSmsUtsender(nullptr);
        klient.reset();
        setMainTimersClock(nullptr);
        KundeDataModule = nullptr;
        km.reset();
        mods.close();
        prompt.reset();
    }
    void init()
    {
        prompt->clear();
        sider.clear();
        kontoVist = 0;
        kontoKnapper.clear();
        tjeneste->fake.requests.clear();
        // The service's verdict is the JSON string in the body; accepted is the default, and a
        // test that wants a refusal replaces it.
        tjeneste->svar = testsupport::FakeResponse::text(200, "\"OK\"", "application/json");
        standin->regel = TSmsVindusregel();
        standin->varsler.clear();
        // Account windows are closed at once after being counted, so a send that ends by showing
        // the account does not block the test.
        prompt->onDialog(QStringLiteral("frmSMSkonto"), [this](QDialog &d) {
            ++kontoVist;
            // isHidden() is true only for a widget hidden explicitly, so the check does not depend
            // on whether the dialog itself is on screen yet. The close button is left out because
            // it says nothing about the account.
            for (auto *b : d.findChildren<QPushButton *>())
                if (b->isEnabled() && b->objectName() != QLatin1String("btnLukk") &&
                    !b->isHidden())
                    kontoKnapper << b->objectName();
            return int(QDialog::Rejected);
        });
        // With the table empty at the start, the tests can compare plain counts.
        mods.dm->dbMain->execScript(QStringLiteral("delete from dokument"));
    }

    // The recipients, the proposed number and the first text, by the active window.
    void compose_data()
    {
        QTest::addColumn<QString>("vindu");
        QTest::addColumn<QString>("suffiks");
        QTest::addColumn<QString>("standardtekst");
        QTest::addColumn<QStringList>("rader");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("melding");
        const QStringList ola{QStringLiteral("Ola Nordmann|912 34 567"),
                              QStringLiteral("Per Bruker (Ola Nordmann)|41234567")};
        // All recipients sorted by name. Espen Lie stands under E, with the customer he belongs to
        // in brackets.
        const QStringList alle{QStringLiteral("Berit Hansen|93334444"),
                               QStringLiteral("Cato Dahl|94445555"),
                               QStringLiteral("Espen Lie (Dina Lie)|95556666"), ola[0], ola[1]};
        // With a customer chosen, the number on the first row is proposed.
        QTest::newRow("kunde, to mobiler") << "kunde" << "" << "" << ola << "912 34 567" << "";
        // Without a customer all rows are offered but no number is proposed, as there is no basis
        // for choosing one.
        QTest::newRow("uten kunde, fem rader")
            << "ingen" << "" << "" << alle << "" << "";
        // A suffix with no text before it must not get a leading space; the next row shows the
        // single space that joins the two.
        QTest::newRow("suffiks alene") << "ingen" << "Mvh Testverkstedet" << "" << alle << ""
                                       << "Mvh Testverkstedet";
        QTest::newRow("tekst og suffiks")
            << "reskontro" << "Mvh Testverkstedet" << "Du har en forfalt faktura." << ola
            << "912 34 567" << "Du har en forfalt faktura. Mvh Testverkstedet";
        QTest::newRow("tekst uten suffiks") << "reskontro" << "" << "Velkommen!" << ola
                                            << "912 34 567" << "Velkommen!";
        QTest::newRow("ordre: OR_SMS først") << "ordre" << "" << "" << ola << "455 56 666" << "";
        QTest::newRow("avtalebok: OR_SMS først")
            << "avtalebok" << "" << "Timen er i morgen." << ola << "455 56 666"
            << "Timen er i morgen.";
        // The fixed number wins over the customer's own and appears on none of the rows.
        QTest::newRow("dekkhotell: fast nummer")
            << "dekkhotell" << "" << "Hjulene er klare." << ola << "47778888"
            << "Hjulene er klare.";
    }
    void compose()
    {
        QFETCH(QString, vindu);
        QFETCH(QString, suffiks);
        QFETCH(QString, standardtekst);
        // Written for every row, also when empty, so a suffix from the row before does not linger.
        // The last row leaves it empty for the later tests.
        sql(QStringLiteral("update innstill set in_smsprefix = '%1'").arg(suffiks));
        if (vindu == QLatin1String("kunde")) {
            actiKundeExecute();
            QCOMPARE(km->LocateKunde(QStringLiteral("500")), 1);
        } else if (vindu == QLatin1String("ordre")) {
            actiOrdreExecute();
            QVERIFY(mods.om->LocateOrder(QStringLiteral("OR_ID"), 1));
        } else {
            // For "ingen" the rule keeps its default customer, which is what gives the full list.
            if (vindu != QLatin1String("ingen"))
                standin->regel.kunde = 500;
            standin->regel.standardtekst = standardtekst;
            // The order's number is used only when the rule asks for it, and it is read from the
            // order located here, so both steps are needed.
            if (vindu == QLatin1String("avtalebok")) {
                QVERIFY(mods.om->LocateOrder(QStringLiteral("OR_ID"), 1));
                standin->regel.ordreSms = true;
            }
            if (vindu == QLatin1String("dekkhotell")) {
                standin->regel.fastNummer = QStringLiteral("47778888");
                // The empty callback is enough: Standin replaces it with one that records.
                standin->regel.logget = [](bool) {};
            }
            aktiver(standin.get());
        }
        const Apnet a = komponer(4, -1, &tst_SmsVindu::avbryt);
        QTEST(a.rader, "rader");
        QTEST(a.nummer, "nummer");
        QTEST(a.melding, "melding");
        // A cancelled compose shows no account window and stores nothing.
        QCOMPARE(kontoVist, 0);
        QCOMPARE(dokumenter(), 0);
        QVERIFY(tjeneste->til("/api/sms/send").isEmpty());
        // A cancelled compose still gives one notice, false, and no true after it.
        if (vindu == QLatin1String("dekkhotell"))
            QCOMPARE(standin->varsler, QList<bool>{false});
    }

    // The counter follows the text; the 641st character, typed or pasted, is refused.
    void messageLength()
    {
        TfrmNySMS n;
        n.show();
        n.mMelding->setFocus();
        n.mMelding->setPlainText(QString(161, QLatin1Char('x')));
        QCOMPARE(n.lmelding->text(), QStringLiteral("Melding (161 av 640 tegn)"));
        // Exactly 640 characters is allowed; the extra "z" below is the first one over.
        n.mMelding->setPlainText(QString(640, QLatin1Char('y')));
        // setPlainText leaves the cursor at the start, so it is moved to test typing at the end.
        n.mMelding->moveCursor(QTextCursor::End);
        QTest::keyClicks(n.mMelding, QStringLiteral("z"));
        QCOMPARE(n.mMelding->toPlainText(), QString(640, QLatin1Char('y')));
        QCOMPARE(n.lmelding->text(), QStringLiteral("Melding (640 av 640 tegn)"));
        // Pasted in the middle: what goes beyond the limit is cut where it went in.
        n.mMelding->setPlainText(QStringLiteral("abc") + QString(630, QLatin1Char('y')));
        QTextCursor c = n.mMelding->textCursor();
        c.setPosition(3);
        // textCursor() returns a copy, so the new position has no effect until it is set back.
        n.mMelding->setTextCursor(c);
        n.mMelding->insertPlainText(QString(20, QLatin1Char('Z')));
        const QString t = n.mMelding->toPlainText();
        QCOMPARE(t.size(), 640);
        QCOMPARE(t, QStringLiteral("abc") + QString(7, QLatin1Char('Z')) + QString(630, QLatin1Char('y')));
    }

    // The message takes the canned texts in front of what is written, within the limit.
    void cannedTextInTheMessage()
    {
        // The message id is given explicitly, which PostgreSQL allows for a generated identity
        // column only with "overriding system value".
        Maindatamodule->dbMain->execScript(QStringLiteral(
            "delete from beskjed; insert into beskjed (bs_mor_id, bs_datter_id, bs_beskjed) "
            "overriding system value values (1, null, 'Bilen er klar');"));
        TfrmNySMS n;
        n.show();
        QCOMPARE(n.mMelding->contextMenuPolicy(), Qt::CustomContextMenu);
        n.mMelding->setPlainText(QString(630, QLatin1Char('y')));
        TpmBeskjed *m = ByggBeskjedmeny(n.mMelding);
        QAction *tekst = nullptr;
        // Matched by its beginning, so anything the menu adds after the text does not matter.
        for (QAction *a : m->actions())
            if (a->text().startsWith(QStringLiteral("Bilen er klar")))
                tekst = a;
        QVERIFY(tekst);
        tekst->trigger();
        // 630 characters leave room for 10, so the 13 characters of "Bilen er klar" are cut to
        // "Bilen er k" and the written text is kept.
        QCOMPARE(n.mMelding->toPlainText().size(), 640);
        QVERIFY(n.mMelding->toPlainText().startsWith(QStringLiteral("Bilen er k")));
        Maindatamodule->dbMain->execScript(QStringLiteral("delete from beskjed;"));
    }

    // "Send" refuses without a number or a text, and asks before sending.
    void refusals_data()
    {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QStringList>("vist");
        QTest::addColumn<int>("resultat");
        // A refusal shows its own message and nothing else; the question about sending must not
        // follow it.
        QTest::newRow("uten nummer") << "" << "Hei" << QStringList{"Du må angi en mottager før du kan sende!"}
                                     << int(QDialog::Rejected);
        // A number without a single digit is treated as no number at all.
        QTest::newRow("nummer uten sifre") << "abc" << "Hei"
                                           << QStringList{"Du må angi en mottager før du kan sende!"}
                                           << int(QDialog::Rejected);
        // Spaces and line breaks alone do not count as a message.
        QTest::newRow("uten tekst") << "41234567" << "  \n "
                                    << QStringList{"Du må skrive en melding før du kan sende!"}
                                    << int(QDialog::Rejected);
        QTest::newRow("nei til spørsmålet") << "41234567" << "Hei"
                                            << QStringList{"Vil du sende denne SMS`en nå?"}
                                            << int(QDialog::Rejected);
    }
    void refusals()
    {
        QFETCH(QString, nummer);
        QFETCH(QString, tekst);
        TfrmNySMS n;
        n.setResult(QDialog::Rejected);
        n.lcMottager->setText(nummer);
        n.mMelding->setPlainText(tekst);
        // Queued for every row, but only the last row gets as far as the question.
        prompt->answer(platform::Button::No);
        n.btnSend->click();
        QTEST(prompt->texts(), "vist");
        QTEST(n.result(), "resultat");
    }

    // The code goes in for every "<KODE>" in any letter case; the log keeps the typed text.
    void codeAndLog()
    {
        actiKundeExecute();
        km->LocateKunde(QStringLiteral("500"));
        komponer(4, -1, send(QStringLiteral("41234567"), QStringLiteral("Din kode: <kode> <Kode>")));
        const auto sendt = tjeneste->til("/api/sms/send");
        QCOMPARE(sendt.size(), 1);
        // Both spellings are replaced, and by the same code.
        QVERIFY2(sendt[0].body.contains(
                     "\"Message\":\"Din kode: MjAyNTA1MDkxNDMwNDEyMzQ1Njc_ MjAyNTA1MDkxNDMwNDEyMzQ1Njc_\""),
                 sendt[0].body.constData());
        // In the JSON body the password stands as it is, without the percent-encoding used in page
        // addresses.
        QVERIFY(sendt[0].body.contains("\"Password\":\"a&b\""));
        QCOMPARE(dokumenter(), 1);
        QSqlQuery q = mods.dm->dbMain->exec(QStringLiteral(
            "select do_ku_id, do_dk_id, do_beskrivelse::text, do_filnavn::text, do_dato, do_or_id "
            "from dokument"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        QCOMPARE(q.value(1).toInt(), 4);
        // The description holds the recipient and the file name column holds the message, with
        // "<kode>" still as it was typed.
        QCOMPARE(q.value(2).toString(), QStringLiteral("Sendt til: 41234567"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Din kode: <kode> <Kode>"));
        QCOMPARE(q.value(4).toDateTime(), QDateTime(QDate(2025, 5, 9), QTime(14, 30)));
        // The customer window was active, so the row has a customer but no order.
        QVERIFY(q.value(5).isNull());
        // Accepted: the sent list is shown.
        QCOMPARE(sider.size(), 1);
        QVERIFY(sider[0].toString(QUrl::FullyEncoded).contains(QLatin1String("do=sent")));
        QCOMPARE(kontoVist, 1);
    }

    // A typed number that is on no row, with the customer window active, goes out unlogged.
    void typedNumberNotLogged()
    {
        actiKundeExecute();
        km->LocateKunde(QStringLiteral("500"));
        komponer(4, -1, send(QStringLiteral("400 00 000"), QStringLiteral("Hei")));
        const auto sendt = tjeneste->til("/api/sms/send");
        QCOMPARE(sendt.size(), 1);
        // The spaces are taken out before sending: "400 00 000" goes out as 40000000.
        QVERIFY(sendt[0].body.contains("\"PhoneNumber\":\"40000000\""));
        QCOMPARE(dokumenter(), 0);
        // Accepted but not logged, the message still brings up the account window.
        QCOMPARE(kontoVist, 1);
    }

    // From the order panel: the order's SMS number, the row on the order's SMS page; a
    // refusal says so and stores nothing.
    void fromOrderWindow()
    {
        actiOrdreExecute();
        QVERIFY(mods.om->LocateOrder(QStringLiteral("OR_ID"), 1));
        // The order panel reaches the SMS window through a hook, which must be set before its
        // button can do anything.
        QVERIFY(frmOrdrekunde && frmOrdrekunde->SmsShow);
        auto *knapp = frmOrdrekunde->findChild<QPushButton *>(QStringLiteral("sbSMS"));
        QVERIFY(knapp);
        QString foreslatt;
        // The panel's button bypasses komponer, so the dialog gets its own handler here. It leaves
        // the number alone, so the proposed one is what gets sent.
        prompt->onDialog(QStringLiteral("frmNySMS"), [&](QDialog &d) {
            auto &n = static_cast<TfrmNySMS &>(d);
            foreslatt = n.lcMottager->text();
            n.mMelding->setPlainText(QStringLiteral("Bilen er klar"));
            prompt->answer(platform::Button::Yes);
            n.btnSend->click();
            return n.result();
        });
        knapp->click();
        QCOMPARE(foreslatt, QStringLiteral("455 56 666"));
        // value(0) gives an empty request if nothing was sent, so the check fails instead of
        // reading past the list.
        QVERIFY(tjeneste->til("/api/sms/send").value(0).body.contains("\"PhoneNumber\":\"45556666\""));
        QCOMPARE(dokumenter(QStringLiteral("do_or_id = 1 and do_ku_id = 500 and do_dk_id = 4")), 1);
        platform::Query &side = *mods.om->qryOrdreSms;
        // The query is reopened to read the row that was just stored.
        side.close();
        side.open();
        QCOMPARE(side.rowCount(), 1);
        // The log keeps the number as shown, with spaces, while the service got 45556666.
        QCOMPARE(side.fieldByName(QStringLiteral("DO_BESKRIVELSE")).asString(),
                 QStringLiteral("Sendt til: 455 56 666"));

        // Refused by the service.
        prompt->clear();
        // The refusal still has HTTP status 200, so the status alone must not be taken as success.
        tjeneste->svar = testsupport::FakeResponse::text(200, "\"FEIL\"", "application/json");
        knapp->click();
        QCOMPARE(prompt->texts(),
                 (QStringList{"Vil du sende denne SMS`en nå?",
                              "Melding feilet! Kunne ikke sendes til mobilnummer 45556666."}));
        // The one row is from the accepted message above.
        QCOMPARE(dokumenter(), 1);
    }

    // A window that hears of the log (the tyre hotel) has it logged on its customer.
    void noticeOfLog()
    {
        standin->regel.kunde = 500;
        standin->regel.fastNummer = QStringLiteral("47778888");
        standin->regel.logget = [](bool) {};
        aktiver(standin.get());
        // 47778888 is on no recipient row, just like the number in typedNumberNotLogged, yet it is
        // logged because the rule names it as the window's fixed number.
        komponer(4, -1, send(QStringLiteral("47778888"), QStringLiteral("Hjulene er klare.")));
        // First false, then true once the message has been logged.
        QCOMPARE(standin->varsler, (QList<bool>{false, true}));
        QCOMPARE(dokumenter(QStringLiteral("do_ku_id = 500")), 1);
    }

    // The SMS menu: each action opens the account on its page, with the password
    // percent-encoded; a new SMS opens the compose dialog.
    void menuActions_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("side");
        QTest::newRow("Vis saldo") << "actiVisSaldo"
                                   << "https://sms.example.test/SmsWeb/Customer/"
                                      "Molvex_Customer_Account.aspx?id=1234&pwd=a%26b";
        QTest::newRow("Vis utboks") << "actiVisUtboks"
                                    << "https://sms.example.test/SmsWeb/Customer/"
                                       "Molvex_Customer_Messagelist.aspx?do=unsent&id=1234&pwd=a%26b";
        QTest::newRow("Vis sendte") << "actiVisSendte"
                                    << "https://sms.example.test/SmsWeb/Customer/"
                                       "Molvex_Customer_Messagelist.aspx?do=sent&id=1234&pwd=a%26b";
        // An empty page address marks the action that should open the compose dialog and no
        // account window.
        QTest::newRow("Send SMS") << "actiSensSms" << "";
    }
    void menuActions()
    {
        QFETCH(QString, handling);
        QFETCH(QString, side);
        bool komponert = false;
        prompt->onDialog(QStringLiteral("frmNySMS"), [&](QDialog &) {
            komponert = true;
            return int(QDialog::Rejected);
        });
        QAction *a = main->action(handling);
        QVERIFY(a && a->isEnabled());
        a->trigger();
        if (side.isEmpty()) {
            QVERIFY(komponert);
            QCOMPARE(kontoVist, 0);
            return;
        }
        QCOMPARE(sider.size(), 1);
        // Compared in encoded form, so the test sees "%26" exactly as it would be sent.
        QCOMPARE(QString::fromLatin1(sider[0].toEncoded()), side);
        QCOMPARE(kontoVist, 1);
        // With a complete account all five page buttons are enabled.
        QCOMPARE(kontoKnapper, (QStringList{"btnSaldo", "btnUavsendte", "btnSendte", "btnSendSMS",
                                            "btnOppdater"}));
    }

    // Without the whole account the sign-up page shows alone; an http address is refused.
    void incompleteAccountAndHttp()
    {
        // One missing field, here the user name, is enough to make the account incomplete.
        sql(QStringLiteral("update innstill set in_smsbrukernavn = null"));
        main->action(QStringLiteral("actiVisSaldo"))->trigger();
        QCOMPARE(sider, QList<QUrl>{QUrl(QString::fromLatin1(SmsKontoSider::StandardRegistrering))});
        QCOMPARE(kontoVist, 1);
        // No account button may be enabled while there is no account to show.
        QCOMPARE(kontoKnapper, QStringList());
        sider.clear();
        // A sign-up address in the settings takes the place of the built-in one.
        sql(QStringLiteral("update innstill set in_sms_registrering_url = 'https://reg.example.test/ny'"));
        // Even the action for a new SMS leads to the sign-up page while the account is incomplete.
        main->action(QStringLiteral("actiSensSms"))->trigger();
        QCOMPARE(sider, QList<QUrl>{QUrl(QStringLiteral("https://reg.example.test/ny"))});

        // The user name is put back at the same time, so the address is the only thing left to
        // refuse.
        sql(QStringLiteral("update innstill set in_smsbrukernavn = 'verksted', "
                           "in_smsurl = 'http://sms.example.test/SmsWeb/'"));
        sider.clear();
        prompt->clear();
        main->action(QStringLiteral("actiVisSaldo"))->trigger();
        QVERIFY(sider.isEmpty());
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY(prompt->texts()[0].contains(QLatin1String("https://")));
        QVERIFY(!prompt->texts()[0].contains(QLatin1String("a&b")));
        // init() does not restore settings, and settingsWindowButton needs a working account after
        // this.
        sql(QStringLiteral("update innstill set in_smsurl = 'https://sms.example.test/SmsWeb/', "
                           "in_sms_registrering_url = null"));
    }

    // The settings window's "Vis SMS konto" opens the account.
    void settingsWindowButton()
    {
        // A static hook, so it can be called without opening the settings window.
        QVERIFY(TfrmInnstill::SmsShow);
        TfrmInnstill::SmsShow(0, -1);
        QCOMPARE(sider.size(), 1);
        QCOMPARE(kontoVist, 1);
    }
};

QTEST_MAIN(tst_SmsVindu)
#include "tst_smsvindu.moc"
