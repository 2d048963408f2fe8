/*
 * Drives the order window through its own controls, docked in a running main window over a small
 * test shop, and compares what it shows, asks and stores with expected values. A test builds a
 * Fixture, which runs the shop's SQL plus the test's own and starts the main window, with a
 * scripted prompt and a recording launcher in place of the user and of outside programs. Settings
 * and working mode go in first; then vindu() opens the window on a new order and sok() moves to a
 * stored one by its number. Results are read from the widgets, the live datasets and the tables.
 * Because the windows hang on global pointers, init() resets shared state and the fixture's
 * destructor takes the windows down before the data behind them.
 */
#include "articles/VareDatamodule.h"
#include "programtilstand.h"
#include "articles/frmVare.h"
#include "articles/frmVareSok.h"
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "httpsfake.h"
#include "mainwindow/StartupRoutine.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "orders/OrdreKunde.h"
#include "orders/frmFastPris.h"
#include "orders/frmOrdre.h"
#include "purchasing/frmVelgRomnes.h"
#include "tyres/frmVelgDekk.h"
#include "orders/frmOrdrekunde.h"
#include "ordretestcontext.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/net/fileclient.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "quiethost.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmOrdre.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using platform::Dataset;
using platform::DatasetState;

namespace {

// The scripted prompt that also keeps the text each input box was opened with.
class InputPrompt : public testsupport::ScriptedPrompt
{
public:
    // One entry per opened box, in the order the boxes came, so a test can check both the offered
    // text and that no second box was opened.
    QStringList prefilled;
    bool inputText(const QString &caption, const QString &label, QString &value,
                   bool password) override
    {
        // The value parameter is the opening text on the way in and, by reference, the place for
        // the answer on the way out. The copy must therefore be taken before the base class is
        // called; taken afterwards it could hold the 250 typed by the script instead of the 125,00
        // the dialog offered.
        prefilled << value;
        return ScriptedPrompt::inputText(caption, label, value, password);
    }
};

// The data the tests count on. Orders 1 and 2 have numbers 1001 and 1002 and status 2; order 3 has
// status 1 and no number. The number source for OR_ID is set to 100, so an id of 100 or more means
// an order made during the test. VAT is 25 and rounding is off, which the expected totals rest on.
// UTGATT is inactive (0), ARB has a null in va_aktiv and the other articles have 1. Changing a row
// here can break tests far below.
const char *kShop = R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3), (900, 'Kontantkunde', 3);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler'), (6, 'Arbeid');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_enhet) values
  ('OLJE5W30', 'MOTOROLJE 5W-30 1L', 5, 1, 'STK'), ('OLJEFILTER', 'OLJEFILTER W712', 5, 1, 'STK'),
  ('LUFTFILTER', 'LUFTFILTER C27', 5, 1, 'STK'), ('BREMSEKLOSS', 'BREMSEKLOSSER FORAN', 5, 1, 'SETT'),
  ('BREMSESKIVE', 'BREMSESKIVE FORAN 280MM', 5, 1, 'STK'), ('VISKER', 'VINDUSVISKER 600MM', 5, 1, 'STK'),
  ('SPYLER', 'SPYLERVÆSKE -25', 5, 0, 'STK'), ('ARB', 'ARBEID SERVICE', 6, 0, 'TIM'),
  ('MILJO', 'MILJØGEBYR', 6, 0, 'STK'), ('PARTIKKEL', 'PARTIKKELFILTER KUPÉ', 5, 1, 'STK'),
  ('UTGATT', 'UTGÅTT FILTER', 5, 0, 'STK');
update vare set va_aktiv = case when va_id = 'UTGATT' then 0 when va_id = 'ARB' then null else 1 end;
insert into ledigid (li_navn, li_nesteid) values ('OR_ID', 100)
  on conflict (li_navn) do update set li_nesteid = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr,
  or_fritekst) values
  (1, 1001, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'EK12345', 'Service 60 000 km'),
  (2, 1002, 500, 500, 3, 2, 100, '2026-12-15 10:00', 2, 25, 1, 0, 'AB98765', null),
  (3, null, 500, 500, 3, 2, 100, '2026-12-16 11:00', 1, 25, 1, 0, null, null);
)";

QString T(const char *s)
{
    // The literals passed in hold Norwegian letters as UTF-8 bytes. Decoding them as Latin-1 would
    // turn each such letter into two characters, and comparisons with texts on the screen would
    // fail.
    return QString::fromUtf8(s);
}

// The line menu's item by objectName.
QAction *menyvalg(TfrmOrdre &w, const char *name)
{
    // The window has to own the menu already, because the pointer is used without a test.
    auto *pm = w.findChild<QMenu *>(QStringLiteral("pmOrdrelinje"));
    for (QAction *a : pm->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    // Null means that no action has that objectName. Callers either check it with QVERIFY or use
    // it at once, so a renamed action shows up as a failure or a crash in the test that asks for
    // it.
    return nullptr;
}
void apneLinjemeny(TfrmOrdre &w, int row)
{
    // Opens the line menu the way a right click on the row does and closes it again. What counts
    // is the window's handler for the request, which sets the items for the current line; the
    // actions keep that state after the menu is hidden, so a test can read or trigger them without
    // a popup left on the screen.
    QTableView *g = w.dbgOrdrelinjeNy();
    // The row must be current before the request is sent, since the menu is about the current
    // line. The position is the middle of the same cell in viewport coordinates, which is what a
    // view passes along with this signal.
    g->setCurrentIndex(g->model()->index(row, 1));
    Q_EMIT g->customContextMenuRequested(g->visualRect(g->currentIndex()).center());
    w.findChild<QMenu *>(QStringLiteral("pmOrdrelinje"))->hide();
}
// The text of the message dialog the system showed last, and its caption.
struct Melding
{
    // Both stay empty when no dialog came, and moveMarkedLines uses an empty caption as proof of
    // just that.
    QString caption, text;
};
void fangMelding(testsupport::ScriptedPrompt &p, Melding &m)
{
    // The handler keeps a reference to m and runs when the dialog opens, so m has to live as long
    // as a dialog may still come. Tests declare it next to the call and trigger the dialog in the
    // same function.
    p.onDialog(QStringLiteral("frmConfirmDialog"), [&m](QDialog &d) {
        m.caption = d.windowTitle();
        // The dialog has two places for its text, a label and a memo. isHidden() tells whether the
        // label itself was hidden, independent of whether the dialog is on the screen yet, and so
        // picks the place in use. The memo is read through its plainText property, which avoids
        // depending on its class. If neither is found the text stays empty.
        if (auto *l = d.findChild<QLabel *>(QStringLiteral("lblMessage")); l && !l->isHidden())
            m.text = l->text();
        else if (auto *e = d.findChild<QWidget *>(QStringLiteral("mMessage")))
            m.text = e->property("plainText").toString();
        return int(QDialog::Accepted);
    });
}

} // namespace

// The order window docked in the running main window.
class tst_OrdreVindu : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    struct Fixture : testsupport::OrdreTestModuler
    {
        // Prompt and launcher take over simply by being constructed; nothing hands them to the
        // window. They stand before main so that they exist when the main window starts and, as
        // members are destroyed in reverse order, are still there after it is gone.
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        std::unique_ptr<TfrmMain> main;
        // Empty unless artikler() was called. The fixture owns the module; the global
        // VareDatamodule only points at it.
        std::unique_ptr<TVareDatamodule> vm;
        explicit Fixture(const QString &extraSql = QString())
        {
            // The test's SQL is appended to the shop's and runs after it, so it can update or
            // delete the rows just inserted. Both are in place before the main window starts,
            // which matters for settings read at the start. A change made later in a test needs
            // LesInnstill() to be seen, as in keyCabinetButton.
            open(T(kShop) + extraSql);
            main = testsupport::startMainWindow();
        }
        ~Fixture()
        {
            // The windows go first, while the datasets they are bound to still exist. Deleting a
            // null pointer does nothing, so windows a test did not open are no problem. Some tests
            // delete frmOrdre themselves; that relies on the global being null again once the
            // window is gone, otherwise it would be deleted twice here.
            delete frmVelgDekk;
            delete frmOrdre;
            delete frmOrdrekunde;
            delete frmVare;
            // The global is cleared before the module it points to is destroyed, so that nothing
            // running in between can reach a dead object through it.
            VareDatamodule = nullptr;
            vm.reset();
            // The order module outlives the customer panel deleted above, so its view pointer must
            // not be left pointing at it when the main window shuts down and the modules close.
            om->OrdrekundeView = nullptr;
            testsupport::stopMainWindow(main);
            close();
        }
        void mode(const QString &m)
        {
            // Sets all three flags from one name, so exactly one is on for the three known names
            // and none for a different text. The tests call it before vindu(), because the window
            // chooses its controls by these flags when it opens.
            Driftsmodus().StandardInstalled = m == QLatin1String("Standard");
            Driftsmodus().TovrikInstalled = m == QLatin1String("Tovrik");
            Driftsmodus().DekkInstalled = m == QLatin1String("Dekk");
        }
        QAction *act(const char *name) { return main->action(QString::fromLatin1(name)); }
        // The article register, for the commands that open the article window.
        void artikler()
        {
            // Needed before a command that opens the article window. The module is built first and
            // published through the global afterwards; the destructor above undoes both in the
            // opposite order.
            vm = std::make_unique<TVareDatamodule>();
            VareDatamodule = vm.get();
        }
        QVariant scalar(const QString &sql) { return dm->dbMain->scalar(sql); }
        TfrmOrdre &vindu()
        {
            // The same action is used the first time and later: it creates the window or, when one
            // exists, brings that one back. A first call with no current order leaves the order
            // dataset in Insert with a new id, so a test that wants a stored order must call sok()
            // next.
            act("actiOrdre")->trigger();
            // The function returns a reference, so the QVERIFY macros, which leave through a plain
            // return, cannot be used. Ending the run here is clearer than crashing on a null
            // reference in the caller.
            if (!frmOrdre)
                qFatal("no order window");
            return *frmOrdre;
        }
        QVariant h(const char *name)
        {
            // Reads the current record of the live dataset, including changes not yet saved. To
            // learn what is stored, tests ask the database through scalar() instead.
            return om->tblOrdre->fieldByName(QString::fromLatin1(name)).value();
        }
        void sok(TfrmOrdre &w, const QString &text)
        {
            // Types into the quick search as a user does and confirms with Return. The field is
            // cleared first because a search without a hit leaves its text there, and new digits
            // would be added to it. The text is an order number, not an id: 1002 leads to order 2.
            w.ui->edordrenr->clear();
            QTest::keyClicks(w.ui->edordrenr, text);
            QTest::keyClick(w.ui->edordrenr, Qt::Key_Return);
        }
        // Ten lines of a service: parts, labour and fees.
        void tiLinjer(int orId)
        {
            struct L
            {
                const char *va, *navn;
                double levert, pris, rabatt, kost;
                int mva;
                const char *enhet;
            };
            // Row r of this table becomes line id 100 + r and shows up in grid row r, which the
            // tests use to name lines. Row 0 has quantity 5, row 8 is the one sold by the hour and
            // row 9 the one without VAT. Inserting or moving an entry shifts the rows used in many
            // tests below.
            const L linjer[] = {
                {"OLJE5W30", "MOTOROLJE 5W-30 1L", 5, 129, 0, 62, 1, "STK"},
                {"OLJEFILTER", "OLJEFILTER W712", 1, 189, 10, 71, 1, "STK"},
                {"LUFTFILTER", "LUFTFILTER C27", 1, 249, 0, 98, 1, "STK"},
                {"PARTIKKEL", "PARTIKKELFILTER KUPÉ", 1, 319, 0, 121, 1, "STK"},
                {"BREMSEKLOSS", "BREMSEKLOSSER FORAN", 1, 895, 15, 402, 1, "SETT"},
                {"BREMSESKIVE", "BREMSESKIVE FORAN 280MM", 2, 749, 15, 311, 1, "STK"},
                {"VISKER", "VINDUSVISKER 600MM", 2, 159, 0, 48, 1, "STK"},
                {"SPYLER", "SPYLERVÆSKE -25", 1, 89, 0, 31, 1, "STK"},
                {"ARB", "ARBEID SERVICE", 2.5, 1090, 0, 0, 1, "TIM"},
                {"MILJO", "MILJØGEBYR", 1, 45, 0, 0, 0, "STK"},
            };
            int id = 100;
            for (const L &l : linjer) {
                // The line number is derived from the id: 100 gives 1000, 101 gives 2000 and 109
                // gives 10000. The gaps of a thousand leave room for a line to be put between two
                // others, as dragRenumbers expects. Values are bound as parameters so that
                // decimals such as 2.5 and Norwegian letters arrive unchanged.
                dm->dbMain->exec(
                    QStringLiteral(
                        "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, "
                        "ol_pris, ol_rabattprosent, ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) "
                        "values (:id, :or, :va, :navn, :lev, :pris, :rab, :kost, :mva, :enh, :nr)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("or"), orId},
                     {QStringLiteral("va"), T(l.va)},
                     {QStringLiteral("navn"), T(l.navn)},
                     {QStringLiteral("lev"), l.levert},
                     {QStringLiteral("pris"), l.pris},
                     {QStringLiteral("rab"), l.rabatt},
                     {QStringLiteral("kost"), l.kost},
                     {QStringLiteral("mva"), l.mva},
                     {QStringLiteral("enh"), T(l.enhet)},
                     {QStringLiteral("nr"), (id - 99) * 1000}});
                ++id;
            }
        }
    };

private Q_SLOTS:
    // The key-cabinet button: shown for an order in status 2 with the service set up,
    // hidden for a price inquiry; a click that finds no free drawer says so.
    void keyCabinetButton()
    {
        Fixture fx;
        testsupport::HttpsFake fake;
        // The fake server's certificate is signed by the test authority. Naming that authority's
        // file in the registry makes the HTTP client accept it; without this the request would
        // fail in the handshake and not reach the prepared answer.
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName),
            testsupport::TestCa::trusted().caFile());
        // Result code 0 with an empty list of reservations: the call itself succeeds, but there is
        // no drawer to offer. That is the case behind the message about the full cabinet, as
        // opposed to a failed call.
        fake.answer("POST", T("/api/v2/sharebox_get_available_reservations"),
                    testsupport::FakeResponse::text(
                        200, "{\"result_code\":\"0\",\"error_message\":\"\",\"reservations\":[]}",
                        "application/json"));
        // Password and session id are stored encrypted under their field names, in the form in
        // which the program reads them back. The customer also gets a mobile number, which the
        // shop's base data leaves out.
        fx.dm->dbMain->exec(
            T("update innstill set in_sharebox_url = :u, in_sharebox_user = 'verksted', "
              "in_sharebox_password = :p, in_sharebox_session_id = :s; "
              "update kunde set ku_mobil = '91234567' where ku_id = 500"),
            {{T("u"), fake.url(T("/api/"))},
             {T("p"), Credentials::Encrypt(T("IN_SHAREBOX_PASSWORD"), T("pass"))},
             {T("s"), Credentials::Encrypt(T("IN_SHAREBOX_SESSION_ID"), T("sess"))}});
        // The settings were changed after the fixture had opened, so the copy held by the data
        // module is out of date until it is read again.
        fx.dm->LesInnstill();
        TfrmOrdre &w = fx.vindu();
        // Order 3 has status 1 and must not show the button. It is visited before order 1 so that
        // the check also proves that the button appears when the shown order changes, not just
        // when the window opens.
        QVERIFY(fx.om->LocateOrder(T("OR_ID"), 3));
        QVERIFY(!w.ui->btnSharebox->isVisibleTo(&w));
        QVERIFY(fx.om->LocateOrder(T("OR_ID"), 1));
        QVERIFY(w.ui->btnSharebox->isVisibleTo(&w));
        w.ui->btnSharebox->click();
        QCOMPARE(fx.prompt.texts(), QStringList{T("Skapet er fullt!")});
        // One request and no more: the empty answer is final and is not followed by a retry or a
        // second call.
        QCOMPARE(fake.requests.size(), 1);
        platform::Registry().deleteValue(QString::fromLatin1(platform::net::HttpClient::CaFileKey),
                                         QString::fromLatin1(platform::net::HttpClient::CaFileName));
    }

    void initTestCase()
    {
        // QtTest runs this once before the first test, and init() already uses env, so it has to
        // be created here. The Norwegian locale must be set as well, since the expected texts have
        // decimal commas, dates as 15.12.2026 and the typographic minus sign.
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
    }
    void init()
    {
        // Runs before each test function and again before each data row, so a row cannot see
        // registry values, program state or recent orders left by the row before it. Values a test
        // wants to have remembered must be written inside that same test.
        env->clearSettings();
        testsupport::nullstillProgramtilstand();
        OrdreHusket() = TOrdreHusket();
    }

    void orderActionDocksWindowOnNewOrder()
    {
        Fixture fx;
        QAction *a = fx.act("actiOrdre");
        // The main window's own action has to work before any order window exists, as it is what
        // creates the window.
        QVERIFY(a->isEnabled());
        QCOMPARE(a->shortcut(), QKeySequence(QStringLiteral("F3")));
        TfrmOrdre &w = fx.vindu();
        QCOMPARE(w.parentWidget(), fx.main->pnlMainDock);
        QVERIFY(w.isVisible());
        QCOMPARE(fx.main->GetActiveGenericWindow(), static_cast<TfrmGeneric *>(&w));
        // The main window's dataset actions, such as post, cancel and insert, work on whatever
        // source is registered here. Later tests trigger those actions and count on them reaching
        // the order.
        QCOMPARE(fx.main->DatasetActionsSource(), fx.om->dsOrdre);
        // No order was current: the window starts a new one.
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        QCOMPARE(w.ui->DBText13->text(), QStringLiteral("Tilbud"));
        QCOMPARE(w.ui->dbtTilbudsnr->text(), fx.h("OR_ID").toString());
        QCOMPARE(fx.om->View, static_cast<TOrdreView *>(&w));
        // A second trigger must find the existing window. Comparing the global pointer with the
        // first reference shows that no new window was made, and the empty prompt that going back
        // to an untouched new order asks nothing.
        fx.act("actiOrdre")->trigger();
        QCOMPARE(frmOrdre, &w);
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void newOrderFocus_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cashCustomer");
        // "kunde": the customer look-up, "velgbil": the vehicle selection's registration
        // number (the new order starts there), else the grid; in a tyre shop the new order
        // starts in the tyre selection, and "Gå til ordrebildet uten varer" leads on to the
        // order window's focus
        QTest::addColumn<QString>("focus");
        QTest::newRow("Standard: the vehicle selection") << "Standard" << false << "velgbil";
        QTest::newRow("Standard with the cash customer") << "Standard" << true << "velgbil";
        QTest::newRow("Tovrik: the vehicle selection") << "Tovrik" << false << "velgbil";
        QTest::newRow("Dekk without customer") << "Dekk" << false << "kunde";
        QTest::newRow("Dekk with the cash customer") << "Dekk" << true << "kunde";
    }
    void newOrderFocus()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cashCustomer);
        QFETCH(QString, focus);
        // in_velgkontaktkunde set to 1 makes the cash customer the customer of a new order. This
        // is the difference between the paired rows: a customer who is already known need not be
        // picked.
        Fixture fx(cashCustomer ? QStringLiteral("update innstill set in_velgkontaktkunde = 1;")
                                : QString());
        fx.mode(mode);
        TfrmOrdre &w = fx.vindu();
        // The order-customer panel is docked on activation.
        QVERIFY(frmOrdrekunde);
        QCOMPARE(frmOrdrekunde->parentWidget(), w.ui->pnlOrdreKunde);
        QCOMPARE(fx.om->OrdrekundeView, static_cast<TOrdrekundeView *>(frmOrdrekunde));
        // From a stored order, New in the main window appends a header.
        fx.sok(w, QStringLiteral("1001"));
        QCOMPARE(fx.h("OR_ID").toInt(), 1);
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Browse);
        // Counted before New is pressed, so the later comparison shows that a new order lives only
        // in the dataset. It already has an id from the number source at that point, but no row in
        // the table.
        const int before =
            fx.db.connection().scalar(QStringLiteral("select count(*) from ordre")).toInt();
        fx.act("actiNewOrder")->trigger();
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        // Ids are handed out from 100 upwards, while the stored orders have 1 to 3. The quote
        // number field shows this id at once, whereas the order number field stays empty.
        QVERIFY(fx.h("OR_ID").toInt() >= 100);
        QCOMPARE(w.ui->dbtTilbudsnr->text(), fx.h("OR_ID").toString());
        QCOMPARE(w.ui->dbtOrdrenr->text(), QString());
        QCOMPARE(w.ui->pgcTekster->currentWidget(), w.ui->tsOrdre);
        // Nothing is stored until the order is.
        QCOMPARE(fx.db.connection().scalar(QStringLiteral("select count(*) from ordre")).toInt(),
                 before);
        // QWidget::focusWidget() gives the child that last asked for the focus in this window,
        // even if the window system has not made the window active. The application-wide version
        // could be null here.
        QWidget *f = fx.main->focusWidget();
        QVERIFY(f);
        // In a tyre shop New leads to the tyre selection first. The button for an order without
        // articles brings the user back to the order window with the new order still in Insert,
        // and the focus is then read again, because the earlier widget belongs to the other
        // window.
        if (mode == QLatin1String("Dekk")) {
            QVERIFY(frmVelgDekk);
            QCOMPARE(fx.main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgDekk));
            // An editable combo box can hold the focus itself or pass it to its line edit, so both
            // are accepted.
            QVERIFY(f == frmVelgDekk->cbRegnr() || f == frmVelgDekk->cbRegnr()->lineEdit());
            frmVelgDekk->findChild<QPushButton *>(QStringLiteral("btnTomOrdre"))->click();
            QCOMPARE(fx.main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(&w));
            QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
            f = fx.main->focusWidget();
            QVERIFY(f);
        }
        if (focus == QLatin1String("velgbil")) {
            QVERIFY(frmVelgRomnes);
            QCOMPARE(fx.main->ActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVelgRomnes));
            QVERIFY(f == frmVelgRomnes->cbRegnr() || f == frmVelgRomnes->cbRegnr()->lineEdit());
        } else if (focus == QLatin1String("kunde")) {
            // The name belongs to the customer look-up on the docked panel; the ancestor check
            // makes sure that the widget found is the one on that panel and not one of the same
            // name elsewhere.
            QCOMPARE(f->objectName(), QStringLiteral("dblcOrdreKunde"));
            QVERIFY(frmOrdrekunde->isAncestorOf(f));
            // The state of the picker and of the lines is read only after pending events have run,
            // since the focus work of the window may be finished from the event loop.
            QApplication::processEvents();
            // In a tyre shop the picker drops down at once, unless the cash customer is
            // the order's customer already.
            QCOMPARE(frmOrdrekunde->AVelgOrdrekunde()->isOpen(),
                     mode == QLatin1String("Dekk") && !cashCustomer);
            // With the cash customer the order window entered its grid on the way, which
            // starts the first line.
            QCOMPARE(fx.om->qryOrdrelinje->state(),
                     cashCustomer ? DatasetState::Insert : DatasetState::Browse);
        } else {
            QCOMPARE(f, static_cast<QWidget *>(w.dbgOrdrelinjeNy()));
            // Entering the grid of an order without lines starts its first line.
            QApplication::processEvents();
            QCOMPARE(fx.om->qryOrdrelinje->state(), DatasetState::Insert);
            QCOMPARE(w.dbgOrdrelinjeNy()->currentIndex().column(), 0);
        }
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void quickSearch_data()
    {
        // A row gives the typed text, the order it leads to and whether the field is emptied. The
        // field is cleared only on a hit, so that a mistyped number stays for correction. Typing 3
        // finds nothing although an order with id 3 exists, because that order has no order
        // number.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("orId"); // 0: the order shown before stays
        QTest::addColumn<bool>("cleared");
        QTest::newRow("order number") << "1001" << 1 << true;
        QTest::newRow("leading blanks") << "  1001" << 1 << true;
        QTest::newRow("not an integer") << "12a" << 0 << false;
        QTest::newRow("no such order") << "9999" << 0 << false;
        QTest::newRow("quote id is no order number") << "3" << 0 << false;
        QTest::newRow("apostrophe") << "1001'" << 0 << false;
    }
    void quickSearch()
    {
        QFETCH(QString, typed);
        QFETCH(int, orId);
        QFETCH(bool, cleared);
        Fixture fx;
        TfrmOrdre &w = fx.vindu();
        // The untouched new order of the window goes without a question.
        fx.sok(w, QStringLiteral("1002"));
        // Order 2 is the known starting point. With it on the screen an orId of 0 can be checked
        // as still showing order 2; without it, a search that wrongly did something could not be
        // told from one that left the order alone.
        QCOMPARE(fx.h("OR_ID").toInt(), 2);
        fx.sok(w, typed);
        QCOMPARE(fx.h("OR_ID").toInt(), orId ? orId : 2);
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Browse);
        // Order numbers in the base data are 1000 plus the id, so order 1 must show 1001, and a
        // search without a hit must still show 1002.
        QCOMPARE(w.ui->dbtOrdrenr->text(), QString::number(1000 + (orId ? orId : 2)));
        QCOMPARE(w.ui->DBText13->text(), QStringLiteral("Ordre"));
        QCOMPARE(w.ui->edordrenr->text().isEmpty(), cleared);
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    // "Kopier ordre..." of the New button's menu copies the order on the screen.
    void copyFromTheNewMenu()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1001"));
        QCOMPARE(fx.h("OR_ID").toInt(), 1);
        QAction *kopier = nullptr;
        // The menu's actions are looked up by objectName, so the test does not depend on their
        // position or their wording. Null after the loop means that the menu has no such item,
        // which the next check reports.
        for (QAction *a : w.pmNew->actions())
            if (a->objectName() == QLatin1String("actiKopierOrdre"))
                kopier = a;
        QVERIFY(kopier && kopier->isEnabled());
        // Answers are used in the order in which the questions come. The first confirms the copy;
        // the second is for the question whether to go to the new order. Swapping them would
        // cancel the copying.
        fx.prompt.answer(platform::Button::Yes); // copy it
        fx.prompt.answer(platform::Button::No);  // and stay on this one
        kopier->trigger();
        QCOMPARE(fx.prompt.texts().value(0), T("Vil du kopiere ordren du har på skjermen?"));
        // The copy is recognised by the customer, the plate taken from order 1 and an id above 3,
        // the highest id of the base data. The untouched new order the window opened with does not
        // count, as it is not stored.
        QCOMPARE(fx.dm->dbMain
                     ->scalar(T("select count(*) from ordre where or_ku_id = 500 and or_id > 3 "
                                "and or_bilregnr = 'EK12345'"))
                     .toInt(),
                 1);
    }

    // The status line's menu de-effectuates an effectuated order.
    void statusMenuDeEffectuates()
    {
        Fixture fx;
        // The status has to be in the table before the order is looked up, since the window reads
        // the order at that moment.
        fx.dm->dbMain->exec(T("update ordre set or_status = 3 where or_id = 1"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1001"));
        QCOMPARE(fx.h("OR_STATUS").toInt(), 3);
        QAction *de = nullptr, *gjenopprett = nullptr;
        for (QAction *a : w.pmEditStatus->actions()) {
            if (a->objectName() == QLatin1String("miDeEffektuer"))
                de = a;
            if (a->objectName() == QLatin1String("pmiFromDeletedToActiveOrder"))
                gjenopprett = a;
        }
        QVERIFY(de && gjenopprett);
        // The menu decides what is enabled when it is about to open. Sending the signal by hand
        // runs that step without a popup, which would wait for the user. Without it the actions
        // would still have the state from an earlier moment.
        Q_EMIT w.pmEditStatus->aboutToShow();
        QVERIFY(de->isEnabled());
        QVERIFY(!gjenopprett->isEnabled());
        fx.prompt.answer(platform::Button::Yes);
        de->trigger();
        // Both the table and the dataset are checked: the first proves that the new status was
        // stored, the second that the window does not go on showing the old 3.
        QCOMPARE(fx.dm->dbMain->scalar(T("select or_status from ordre where or_id = 1")).toInt(),
                 2);
        QCOMPARE(fx.h("OR_STATUS").toInt(), 2);
    }

    void totals_data()
    {
        // Lines: quantity, price, discount %, cost, VAT code.
        QTest::addColumn<QList<QList<double>>>("lines");
        QTest::addColumn<QStringList>("expected"); // incl, excl, VAT, Db, %
        QTest::addColumn<bool>("negative");
        // 2 × 100 is 200, 50 less 10 % is 45 and 3 × 10 is 30, so 275 without VAT. VAT of 25 % on
        // 245 is 61,25, as code 0 on the third line means none, and the sum is 336,25. Cost is 120
        // + 20 + 15 = 155, leaving 120, which is 43,6 % of 275.
        QTest::newRow("parts with and without VAT")
            << QList<QList<double>>{{2, 100, 0, 60, 1}, {1, 50, 10, 20, 1}, {3, 10, 0, 5, 0}}
            << QStringList{"336,25", "275,00", "61,25", "120,00", "43,6"} << false;
        // Cost above price gives −50 and −50 % of the 100 sold for. The minus is the typographic
        // character of the Norwegian locale and not a hyphen, so the expected text goes through
        // T(). Both figures must be red.
        QTest::newRow("sold below cost")
            << QList<QList<double>>{{1, 100, 0, 150, 1}}
            << QStringList{"125,00", "100,00", "25,00", T("−50,00"), T("−50,0")} << true;
        // The margin would be 0,40 of 0,40, that is 100 %, but below half a krone no percentage is
        // worked out and 0,0 is shown. The contribution itself is still given as 0,40.
        QTest::newRow("total under half a krone: no margin")
            << QList<QList<double>>{{1, 0.4, 0, 0, 1}}
            << QStringList{"0,50", "0,40", "0,10", "0,40", "0,0"} << false;
        QTest::newRow("no lines") << QList<QList<double>>{}
                                  << QStringList{"0,00", "0,00", "0,00", "0,00", "0,0"} << false;
    }
    void totals()
    {
        QFETCH(QList<QList<double>>, lines);
        QFETCH(QStringList, expected);
        QFETCH(bool, negative);
        Fixture fx;
        // The id is used as the line number as well: the statement names :id twice, while id++ is
        // evaluated once per line. The lines therefore keep the order of the data row.
        int id = 500;
        for (const QList<double> &l : lines)
            fx.dm->dbMain->exec(
                QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, "
                               "ol_pris, ol_rabattprosent, ol_kostpris, ol_mvakode, ol_linjenr) "
                               "values (:id, 2, 'OLJE5W30', :lev, :pris, :rab, :kost, :mva, :id)"),
                {{QStringLiteral("id"), id++},
                 {QStringLiteral("lev"), l[0]},
                 {QStringLiteral("pris"), l[1]},
                 {QStringLiteral("rab"), l[2]},
                 {QStringLiteral("kost"), l[3]},
                 {QStringLiteral("mva"), int(l[4])}});
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QCOMPARE(fx.h("OR_ID").toInt(), 2);
        const QStringList shown{w.ui->dbtSumInklMva->text(), w.ui->dbtEksMva->text(),
                                w.ui->dbtMva->text(), w.ui->dbtBidrag->text(),
                                w.ui->dbtMargin->text()};
        QCOMPARE(shown, expected);
        // The colour is part of what is checked: a negative figure has red in its style sheet, and
        // a positive or zero one must not have it. Both labels follow the same flag.
        QCOMPARE(w.ui->dbtBidrag->styleSheet().contains(QStringLiteral("#ff0000")), negative);
        QCOMPARE(w.ui->dbtMargin->styleSheet().contains(QStringLiteral("#ff0000")), negative);
        QCOMPARE(w.dbgOrdrelinjeNy()->model()->rowCount(), int(lines.size()));
    }

    void visibilityByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The lists name widgets by objectName and are combined into the rows below, so a button
        // that belongs to several modes is written once. A widget that changes mode must be moved
        // between these lists, otherwise a row will expect it both shown and hidden or not check
        // it at all.
        const QStringList standardOnly{"dbcbSettInnAutoVare",
                                       "sbRapporter",
                                       "sbOrilink",
                                       "sbNBK",
                                       "btnBus",
                                       "btnServiceMolvex",
                                       "lNestePKK",
                                       "dbtDeler",
                                       "dbtArbeid",
                                       "dbtVerk",
                                       "lDeler",
                                       "lArbeid",
                                       "lVerk",
                                       "sbNBKwb"};
        const QStringList dekkOrStandard{"btnDH",      "edordrenr", "lOrdrenummer",
                                         "lLager",     "dblcLager", "dblcProsjekt",
                                         "dblcObjekt", "lObjekt",   "lProsjekt"};
        const QStringList tovrikOnly{"sbSvendsen", "btnServiceSvendsen", "btnMorrisOil"};
        // Hidden in all three modes as long as no setting asks for them. Some do appear once their
        // settings are filled in, which the rows with catalogues and
        // mainWindowFieldsShowTheirButtons cover.
        const QStringList never{"btnRiis",          "btnOpneKasseskuff",
                                "btnValvoline",     "btnTotal",
                                "btnGulf",          "btnEni",
                                "btnShell",         "sbTolerancedata",
                                "btnSjekkpunkt",    "btnAutofrontal",
                                "sbMeca",           "sbMekonomen",
                                "btnHella",         "sbGSBildeler",
                                "btnRomnesKatalog", "btnRessursbank",
                                "btnSiste20"};
        QTest::newRow("Standard") << "Standard" << QString()
                                  << standardOnly + dekkOrStandard +
                                         QStringList{"btnExide", "sbADBestill"}
                                  << tovrikOnly + never;
        QTest::newRow("Tovrik") << "Tovrik" << QString() << tovrikOnly + QStringList{"sbADBestill"}
                                << standardOnly + dekkOrStandard + never + QStringList{"btnExide"};
        QTest::newRow("Dekk") << "Dekk" << QString() << dekkOrStandard + QStringList{"btnExide"}
                              << standardOnly + tovrikOnly + never + QStringList{"sbADBestill"};
        // The same settings are used with two modes. In Standard they bring out four catalogue
        // buttons; in Tovrik only two of those, so having the setting is not enough where the mode
        // excludes the button.
        const QString katalog = QStringLiteral(
            "update innstill set in_vis_smorekatalog_valvoline = 1, in_shell_olje = 1, "
            "in_tolerancedata_bruker = 'verksted', in_mekonomen_web_user = 'u', "
            "in_mekonomen_web_password = 'p';");
        QTest::newRow("Standard with catalogues")
            << "Standard" << katalog
            << QStringList{"btnValvoline", "btnShell", "sbTolerancedata", "sbMekonomen"}
            << QStringList{"btnTotal", "btnGulf", "btnEni"};
        QTest::newRow("Tovrik with catalogues")
            << "Tovrik" << katalog << QStringList{"btnShell", "sbMekonomen"}
            << QStringList{"btnValvoline", "sbTolerancedata"};
        // A user name of two blanks counts as no user name, even though a password is set. The row
        // guards against a test for null or empty text alone.
        QTest::newRow("Dekk with a blank user")
            << "Dekk"
            << QStringLiteral("update innstill set in_mekonomen_web_user = '  ', "
                              "in_mekonomen_web_password = 'p';")
            << QStringList{} << QStringList{"sbMekonomen"};
    }
    void visibilityByMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, settings);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Fixture fx(settings);
        fx.mode(mode);
        TfrmOrdre &w = fx.vindu();
        for (const QString &name : shown) {
            // The widget is first required to exist. A misspelt or renamed one would otherwise
            // pass unnoticed in the loop for hidden widgets if null were skipped. isVisibleTo()
            // asks whether it would show once the window does, so the state of the surrounding
            // windows does not matter.
            QWidget *c = w.findChild<QWidget *>(name);
            QVERIFY2(c, qPrintable(name));
            QVERIFY2(c->isVisibleTo(&w), qPrintable(name + QStringLiteral(" should show")));
        }
        for (const QString &name : hidden) {
            QWidget *c = w.findChild<QWidget *>(name);
            QVERIFY2(c, qPrintable(name));
            QVERIFY2(!c->isVisibleTo(&w), qPrintable(name + QStringLiteral(" should be hidden")));
        }
        // Holds in all rows: even in Standard, where this button is shown, it is disabled.
        QVERIFY(!w.ui->sbNBKwb->isEnabled());
    }

    void catalogueOrderNeedsItsCustomer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("suppliers with their customer") << QString() << true;
        QTest::newRow("no suppliers") << "delete from autodata_leverandor;" << false;
    }
    void catalogueOrderNeedsItsCustomer()
    {
        QFETCH(QString, sql);
        QFETCH(bool, enabled);
        Fixture fx;
        // Runs after the main window has started but before the order window is created, so the
        // table is already empty when the button's state is decided.
        if (!sql.isEmpty())
            fx.dm->dbMain->execScript(sql);
        TfrmOrdre &w = fx.vindu();
        QCOMPARE(w.ui->sbADBestill->isEnabled(), enabled);
    }

    void mainWindowFieldsShowTheirButtons()
    {
        // The shop's accounts at Meca and GS Bildeler; no employee has one of his own.
        Fixture fx(QStringLiteral(
            "update innstill set in_meca_user = 'meca', in_gsbildeler_bruker = 'gs';"));
        // A drawer folder and a list of recent orders are what bring out two of the four buttons;
        // the other two depend on the accounts in the SQL above. All are set before the window
        // opens. The Hella button has nothing set for it and must stay hidden.
        Installasjon().sKasseSkuff = QStringLiteral("/tmp");
        OrdreHusket().sRecentOrderList = QStringList{QStringLiteral("1")};
        TfrmOrdre &w = fx.vindu();
        for (QWidget *c : std::initializer_list<QWidget *>{
                 w.ui->sbMeca, w.ui->sbGSBildeler, w.ui->btnOpneKasseskuff, w.ui->btnSiste20})
            QVERIFY2(c->isVisibleTo(&w), qPrintable(c->objectName()));
        QVERIFY(!w.ui->btnHella->isVisibleTo(&w));
    }

    void cashDrawer_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("batch"); // empty: no file
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("messages");
        // The batch text is compared byte for byte, including the line break. A COM port or a
        // device path is accepted and copied into the command. INGEN means no drawer, which gives
        // no file and no message. Text that would add a second command is refused with a message
        // instead of being written.
        QTest::newRow("COM port") << "COM1"
                                  << "copy Kasse.txt COM1\r\n"
                                  << true << QStringList{};
        QTest::newRow("device path") << "\\\\.\\COM10"
                                     << "copy Kasse.txt \\\\.\\COM10\r\n"
                                     << true << QStringList{};
        QTest::newRow("none") << "INGEN" << QString() << false << QStringList{};
        QTest::newRow("a command is no port")
            << "COM1 & del *.*" << QString() << false
            << QStringList{QStringLiteral("Porten til kasseskuffen er ugyldig: COM1 & del *.*")};
    }
    void cashDrawer()
    {
        QFETCH(QString, port);
        QFETCH(QString, batch);
        QFETCH(bool, starts);
        QFETCH(QStringList, messages);
        QTemporaryDir skuff;
        Fixture fx;
        const QString bat = platform::installationPath(QStringLiteral("KASSE.BAT"));
        // A batch file left by an earlier row would make the check for a missing file fail, or let
        // an old one pass as new. It is removed before the port is set.
        QFile::remove(bat);
        Installasjon().sComPort = port;
        Installasjon().sKasseSkuff = skuff.path();
        TfrmOrdre &w = fx.vindu();
        // The file is examined before the button is pressed, which shows that opening the window
        // writes it. Pressing the button merely starts what is there.
        QFile f(bat);
        if (batch.isEmpty()) {
            QVERIFY(!f.exists());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromLatin1(f.readAll()), batch);
        }
        // The button shows in all four rows, so a shop without a port gets no action from the
        // click, and one with a bad port gets its message.
        QVERIFY(w.ui->btnOpneKasseskuff->isVisibleTo(&w));
        w.ui->btnOpneKasseskuff->click();
        // For a usable port one program is started, otherwise none. Checking the size first also
        // protects the access to the first entry below.
        QCOMPARE(fx.launcher.started.size(), starts ? 1 : 0);
        if (starts) {
            // Started by its full path in the installation folder, never looked up.
            QCOMPARE(fx.launcher.started[0].program, bat);
            QVERIFY(QFileInfo(fx.launcher.started[0].program).isAbsolute());
            // The folders are compared as QDir objects, so a trailing slash or a different way of
            // writing the same path makes no difference.
            QCOMPARE(QDir(fx.launcher.started[0].workingFolder),
                     QDir(platform::installationFolder()));
            QCOMPARE(fx.launcher.started[0].wait, false);
        }
        // The marker file in the drawer folder and the started program go together: a refused or
        // missing port must leave no trace there.
        QCOMPARE(QFileInfo::exists(QDir(skuff.path()).filePath(QStringLiteral("molvex_open.txt"))),
                 starts);
        QCOMPARE(fx.prompt.texts(), messages);
    }

    void rememberedHeights_data()
    {
        QTest::addColumn<QVariant>("bottom");
        QTest::addColumn<QVariant>("top");
        QTest::addColumn<int>("bottomShown");
        QTest::addColumn<int>("topShown");
        // Without stored values the bottom panel is 38 high and the order head 275. A stored
        // bottom of 10 is raised to 38, while a stored top of 200 is taken as it is. Text that is
        // no number is treated like a missing value and not like zero.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << 38 << 275;
        QTest::newRow("too low a bottom") << QVariant(10) << QVariant(200) << 38 << 200;
        QTest::newRow("stored heights") << QVariant(120) << QVariant(300) << 120 << 300;
        QTest::newRow("unreadable")
            << QVariant(QStringLiteral("høy")) << QVariant(QStringLiteral("x")) << 38 << 275;
    }
    void rememberedHeights()
    {
        QFETCH(QVariant, bottom);
        QFETCH(QVariant, top);
        QFETCH(int, bottomShown);
        QFETCH(int, topShown);
        {
            // The heights are written before the fixture starts, as they are read when the window
            // is made. An invalid QVariant leaves the value out altogether, which is a different
            // case from storing an empty text. The inner block ends the registry object's life
            // before the window opens its own.
            platform::Registry r;
            const QString key = QStringLiteral("Windows\\frmOrdre");
            if (bottom.isValid())
                r.writeString(key, QStringLiteral("pnlBottom"), bottom.toString());
            if (top.isValid())
                r.writeString(key, QStringLiteral("pnlTop"), top.toString());
        }
        Fixture fx;
        TfrmOrdre &w = fx.vindu();
        // The splitter gets its real sizes only when the layout has run, so the heights would be
        // wrong if they were read right after opening.
        QApplication::processEvents();
        QCOMPARE(w.ui->pnlBottom->height(), bottomShown);
        QCOMPARE(w.ui->pcOrdrehode->height(), topShown);
        // Moved by the user, kept for the next time.
        w.ui->Splitter1->setSizes({w.ui->Splitter1->height() - 90, 90});
        // Deleting the window is what stores the heights. The default of -1 in the next check
        // cannot be a stored height, so a value that was not written shows up as a difference from
        // 90.
        delete frmOrdre;
        QCOMPARE(platform::Registry().integerOr(QStringLiteral("Windows\\frmOrdre"),
                                                QStringLiteral("pnlBottom"), -1),
                 90);
    }

    void workshopMaterialFollowsTheChosenMode_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("chosen"); // the working-mode button checked
        QTest::addColumn<double>("material");
        QTest::addColumn<bool>("shown");
        // The button chosen in the main window decides, not the installation: a tyre installation
        // set to Standard shows the panel and a Standard one set to tyres hides it. An order that
        // already has an amount, here 150, shows the panel even in tyre mode, so that the amount
        // is not hidden from the user.
        QTest::newRow("Standard chosen") << "Standard"
                                         << "pmiRomnes" << 0.0 << true;
        QTest::newRow("tyre mode chosen on a Standard installation") << "Standard"
                                                                     << "pmiDekk" << 0.0 << false;
        QTest::newRow("tyre mode, order with material") << "Standard"
                                                        << "pmiDekk" << 150.0 << true;
        QTest::newRow("Standard chosen on a tyre installation") << "Dekk"
                                                                << "pmiRomnes" << 0.0 << true;
        QTest::newRow("tyre installation and mode") << "Dekk"
                                                    << "pmiDekk" << 0.0 << false;
    }
    void workshopMaterialFollowsTheChosenMode()
    {
        QFETCH(QString, installed);
        QFETCH(QString, chosen);
        QFETCH(double, material);
        QFETCH(bool, shown);
        // QString::arg with a plain %1 writes 150.00 with a dot even though the locale is
        // Norwegian. A localised 150,00 would be two values to the SQL parser.
        Fixture fx(QStringLiteral("update ordre set or_arbeid = %1 where or_id = 2;")
                       .arg(material, 0, 'f', 2));
        fx.mode(installed);
        // All three buttons are set, not just the chosen one, so none stays checked from the start
        // of the main window.
        for (QAction *a : {fx.main->pmiRomnes, fx.main->pmiTovrik, fx.main->pmiDekk})
            a->setChecked(a->objectName() == chosen);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QCOMPARE(w.ui->pnlVerkstedMateriell->isVisibleTo(&w), shown);
    }

    // What changes a statement or a pattern, typed into the order's text and a line's
    // name: stored as typed, nothing else written or gone.
    void hostileTextIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("value");
        // The value would close a string literal and delete the orders if it were pasted into a
        // statement. The other rows do the same for escape characters, for LIKE patterns and for
        // SQL comments.
        QTest::newRow("apostrophes") << T("O'Brien'); delete from ordre; --");
        QTest::newRow("backslash") << T("c:\\temp\\'");
        QTest::newRow("wildcards") << T("50% a_b");
        QTest::newRow("comment") << T("a -- b /* c");
    }
    void hostileTextIsStoredAsTyped()
    {
        QFETCH(QString, value);
        // The order gets the one employee in the base data, since orders there have none and this
        // test goes on to save the order and expects no message.
        Fixture fx(QStringLiteral("update ordre set or_an_id = (select min(an_id) from ansatt) "
                                  "where or_id = 2;"));
        fx.tiLinjer(2);
        const int ordrer = fx.scalar(T("select count(*) from ordre")).toInt();
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // The page is brought to the front before its memo gets the focus, because a widget on a
        // hidden page cannot take it. The text is then typed key by key, so it passes through the
        // same input handling as a user's text.
        w.ui->pgcTekster->setCurrentWidget(w.ui->tsOrdre);
        w.ui->dbmTekstOrdre->setFocus();
        w.ui->dbmTekstOrdre->selectAll();
        QTest::keyClicks(w.ui->dbmTekstOrdre, value);
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setFocus();
        // The column is looked up by name, so the test still finds it when columns are added or
        // moved in the list. The same is done wherever a cell is addressed by its meaning.
        const QModelIndex navn =
            g->model()->index(0, TfrmOrdre::ColumnNames().indexOf(QStringLiteral("OL_NAVN1")));
        g->setCurrentIndex(navn);
        g->edit(navn);
        // indexWidget() also returns the editor the view has just opened for the cell. A null here
        // means that the cell did not go into editing or uses a different kind of editor, and the
        // keys would go nowhere.
        auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(navn));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, value);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's own item delegates commit on Return through a queued call. Until the event loop has
        // run, the typed name is still in the editor and would be missing from what is saved next.
        QApplication::processEvents();
        fx.act("actiPost")->trigger();
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('\n')));
        platform::Connection &c = fx.db.connection();
        QCOMPARE(c.scalar(T("select or_fritekst from ordre where or_id = 2")).toString(), value);
        // The value is bound, not inserted into the statement, otherwise the check itself would
        // break on the apostrophes. A count of one means that just the edited line got the name.
        QCOMPARE(c.scalar(T("select count(*) from ordrelinje where ol_or_id = 2 and ol_navn = :v"),
                          {{T("v"), value}})
                     .toInt(),
                 1);
        // The number of orders was taken before typing; the same number now shows that the
        // statement hidden in the first value was stored as text and not run.
        QCOMPARE(c.scalar(T("select count(*) from ordre")).toInt(), ordrer);
    }

    void articleNameInCapitals_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("stored");
        // The letter æ is included because changing case only for A to Z would leave it small. The
        // setting in_bare_versaler decides: 1 stores Æ, 0 keeps what was typed.
        QTest::newRow("capitals only") << 1 << T("BYTTET VISKERBLAD Æ");
        QTest::newRow("as typed") << 0 << T("Byttet viskerblad æ");
    }
    void articleNameInCapitals()
    {
        QFETCH(int, setting);
        QFETCH(QString, stored);
        Fixture fx(QStringLiteral("update innstill set in_bare_versaler = %1;").arg(setting));
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setFocus();
        const QModelIndex navn =
            g->model()->index(0, TfrmOrdre::ColumnNames().indexOf(QStringLiteral("OL_NAVN1")));
        g->setCurrentIndex(navn);
        g->edit(navn);
        auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(navn));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, T("Byttet viskerblad æ"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // Read from the dataset, as the line is not saved in this test; the change of case must
        // have happened by the time the editor's text reached the field.
        QCOMPARE(fx.om->qryOrdrelinje->fieldByName(QStringLiteral("OL_NAVN")).asString(), stored);
    }

    void leavingDropsEmptyNewLine()
    {
        Fixture fx;
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        w.ui->sbNyOrdrelinje->click();
        QCOMPARE(l.state(), DatasetState::Insert);
        // Called directly, as happens when the user goes to another window. A line that was
        // started but not filled in has to be cancelled here, otherwise leaving would store an
        // empty line or be held up by it.
        w.BeforeDeactivate(nullptr);
        QCOMPARE(l.state(), DatasetState::Browse);
        QCOMPARE(l.rowCount(), 0);
    }

    void cellRules_data()
    {
        // A line of order 2 (stock-controlled "OLJE5W30" with no stock, unless said):
        // quantity, price, cost, unit, article; then the column, whether the line is the
        // focused one, and what the cell shows.
        QTest::addColumn<QString>("article");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("foreground"); // colour name, empty: the grid's own
        QTest::addColumn<bool>("bold");
        // Rows come in pairs of focused and unfocused lines. The red for missing stock and the
        // grey for an inactive article yield to the grid's own colour on the focused line, while
        // the hidden stock figures and the red price hold there too. The units TIM and timer both
        // count as hours and give bold text.
        QTest::newRow("no stock left, other line") << "OLJE5W30" << 100.0 << 50.0 << "STK"
                                                   << "Disponibelt1" << false << "#ff0000" << true;
        QTest::newRow("no stock left, focused line") << "OLJE5W30" << 100.0 << 50.0 << "STK"
                                                     << "Disponibelt1" << true << "" << false;
        QTest::newRow("not stock-controlled: figures hidden")
            << "SPYLER" << 100.0 << 50.0 << "STK"
            << "bh_antall1" << false << "transparent" << false;
        QTest::newRow("not stock-controlled, focused too")
            << "SPYLER" << 100.0 << 50.0 << "STK"
            << "Disponibelt1" << true << "transparent" << false;
        QTest::newRow("sold below cost: red price") << "OLJE5W30" << 100.0 << 150.0 << "STK"
                                                    << "OL_PRIS1" << true << "#ff0000" << false;
        QTest::newRow("margin kept") << "OLJE5W30" << 100.0 << 50.0 << "STK"
                                     << "OL_PRIS1" << false << "" << false;
        QTest::newRow("hours: bold name") << "ARB" << 900.0 << 0.0 << "TIM"
                                          << "OL_NAVN1" << true << "" << true;
        QTest::newRow("hours: bold number") << "ARB" << 900.0 << 0.0 << "timer"
                                            << "OL_VA_ID1" << false << "" << true;
        QTest::newRow("inactive article, other line") << "UTGATT" << 100.0 << 50.0 << "STK"
                                                      << "OL_NAVN1" << false << "#434e54" << false;
        QTest::newRow("inactive article, focused line") << "UTGATT" << 100.0 << 50.0 << "STK"
                                                        << "OL_NAVN1" << true << "" << false;
        QTest::newRow("pieces: regular name") << "OLJE5W30" << 100.0 << 50.0 << "STK"
                                              << "OL_NAVN1" << false << "" << false;
    }
    void cellRules()
    {
        QFETCH(QString, article);
        QFETCH(double, price);
        QFETCH(double, cost);
        QFETCH(QString, unit);
        QFETCH(QString, column);
        QFETCH(bool, focused);
        QFETCH(QString, foreground);
        QFETCH(bool, bold);
        Fixture fx;
        // The line under test first, then a second line to focus when it must not be.
        fx.dm->dbMain->exec(
            QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, "
                           "ol_pris, ol_kostpris, ol_mvakode, ol_enhet, ol_linjenr) values "
                           "(601, 2, :va, 'LINJE', 1, :pris, :kost, 1, :enh, 1000), "
                           "(602, 2, 'ARB', 'ANDRE', 1, 10, 0, 1, 'STK', 2000)"),
            {{QStringLiteral("va"), article},
             {QStringLiteral("pris"), price},
             {QStringLiteral("kost"), cost},
             {QStringLiteral("enh"), unit}});
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        QCOMPARE(l.rowCount(), 2);
        // Record numbers start at 0. Moving to the helper line takes the focus off the tested one,
        // which stays in row 0 in both cases.
        l.setRecNo(focused ? 0 : 1);
        QAbstractItemModel *m = w.dbgOrdrelinjeNy()->model();
        const int c = TfrmOrdre::ColumnNames().indexOf(column);
        QVERIFY(c >= 0);
        const QModelIndex i = m->index(0, c);
        // The colour and the font are asked from the model through their roles, so no picture has
        // to be analysed.
        const QVariant fg = m->data(i, Qt::ForegroundRole);
        // No value for the role means that the view uses its palette; an explicit default colour
        // would be a failure. Transparent is checked by its alpha, as its colour name alone would
        // look like black.
        if (foreground.isEmpty())
            QVERIFY2(!fg.isValid(), qPrintable(fg.value<QColor>().name()));
        else if (foreground == QLatin1String("transparent"))
            QCOMPARE(fg.value<QColor>().alpha(), 0);
        else
            QCOMPARE(fg.value<QColor>().name(), foreground);
        QCOMPARE(m->data(i, Qt::FontRole).value<QFont>().bold(), bold);
    }

    void enterMovesOn_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("row");
        // A found article has its name: the quantity is what the clerk types next.
        QTest::newRow("number to quantity") << "OL_VA_ID1"
                                            << "OL_LEVERT1" << 0;
        QTest::newRow("name to quantity") << "OL_NAVN1"
                                          << "OL_LEVERT1" << 0;
        QTest::newRow("quantity to the next line") << "OL_LEVERT1"
                                                   << "OL_LEVERT1" << 1;
        QTest::newRow("price skips the stock figures") << "OL_PRIS1"
                                                       << "OL_RABATTPROSENT1" << 0;
        QTest::newRow("discount to the next line") << "OL_RABATTPROSENT1"
                                                   << "OL_RABATTPROSENT1" << 1;
        QTest::newRow("last column to the next line's number") << "VgNavn"
                                                               << "OL_VA_ID1" << 1;
    }
    void enterMovesOn()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, row);
        Fixture fx;
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTableView *g = w.dbgOrdrelinjeNy();
        const QStringList cols = TfrmOrdre::ColumnNames();
        g->setFocus();
        // The start is on the first of ten lines, so there is a next line to move to and no new
        // one is begun.
        g->setCurrentIndex(g->model()->index(0, cols.indexOf(from)));
        QTest::keyClick(g, Qt::Key_Return);
        // The cursor is read after pending events have run, so that a move made from the event
        // loop is counted too.
        QApplication::processEvents();
        QCOMPARE(cols.value(g->currentIndex().column()), to);
        QCOMPARE(g->currentIndex().row(), row);
        // The dataset must have followed the grid. If it stayed behind, the user would type into
        // one line while the other one was edited.
        QCOMPARE(fx.om->qryOrdrelinje->recNo(), row);
    }

    // A line whose name is still to be written goes on from the number to the name: the
    // free-text article, or a number that found no article.
    void enterFromTheNumberToTheName_data()
    {
        QTest::addColumn<QString>("oppsett");
        // The article number '-' has a name, Fritekst, but still goes to the name, so the rule
        // looks at the number as well and not just at whether a name is missing. The second row
        // covers the empty name.
        QTest::newRow("free-text article")
            << QStringLiteral("update ordrelinje set ol_va_id = '-', ol_navn = 'Fritekst' "
                              "where ol_id = 100");
        QTest::newRow("no name") << QStringLiteral("update ordrelinje set ol_navn = null "
                                                   "where ol_id = 100");
    }
    void enterFromTheNumberToTheName()
    {
        QFETCH(QString, oppsett);
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->execScript(oppsett);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTableView *g = w.dbgOrdrelinjeNy();
        const QStringList cols = TfrmOrdre::ColumnNames();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, cols.indexOf(QStringLiteral("OL_VA_ID1"))));
        QTest::keyClick(g, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(cols.value(g->currentIndex().column()), QStringLiteral("OL_NAVN1"));
        QCOMPARE(g->currentIndex().row(), 0);
    }

    void f2FindsTheArticle()
    {
        Fixture fx;
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QStringList asked;
        // FindItem is the window's hook for the article search. The replacement notes what it was
        // asked for and returns an article number, so no search window opens.
        w.FindItem = [&asked](const QString &idField) {
            asked << idField;
            return QStringLiteral("LUFTFILTER");
        };
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setFocus();
        // The second line is used, so the check on the record number shows that the found article
        // went into the line with the cursor and not into the first one.
        g->setCurrentIndex(g->model()->index(1, 2));
        QTest::keyClick(g, Qt::Key_F2);
        QCOMPARE(asked, QStringList{QStringLiteral("va_id")});
        platform::Query &l = *fx.om->qryOrdrelinje;
        QCOMPARE(l.recNo(), 1);
        // Only the number was returned by the search; the name on the line comes from the article
        // register. Afterwards the cursor stands in the first column.
        QCOMPARE(l.fieldByName(QStringLiteral("OL_VA_ID")).asString(),
                 QStringLiteral("LUFTFILTER"));
        QCOMPARE(l.fieldByName(QStringLiteral("OL_NAVN")).asString(),
                 QStringLiteral("LUFTFILTER C27"));
        QCOMPARE(g->currentIndex().column(), 0);
        // Nothing chosen: the line stays as it is.
        w.FindItem = [](const QString &) { return QStringLiteral("-1"); };
        // The replacement now returns -1, the answer for nothing chosen. The line must keep
        // PARTIKKEL; writing the -1 into the field would look for an article with that number.
        g->setCurrentIndex(g->model()->index(3, 2));
        QTest::keyClick(g, Qt::Key_F2);
        QCOMPARE(l.recNo(), 3);
        QCOMPARE(l.fieldByName(QStringLiteral("OL_VA_ID")).asString(), QStringLiteral("PARTIKKEL"));
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void priceDialogs_data()
    {
        QTest::addColumn<int>("dialog"); // 0 price with VAT (F10), 1 price, 2 discount
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<int>("vatCode");
        QTest::addColumn<QString>("answer"); // "<cancel>": the box is cancelled
        QTest::addColumn<QString>("prefilled");
        QTest::addColumn<double>("newPrice");
        QTest::addColumn<double>("newDiscount");
        QTest::addColumn<QStringList>("messages");
        const QString pris = QStringLiteral("Angi ny pris pr. stk. inkl. mva.: ");
        // The box offers 100 × 1,25 = 125,00. The typed 250 includes VAT, so 250 / 1,25 = 200 is
        // stored. The discount of 10 is set to 0, because the new price is meant as the price to
        // pay per piece.
        QTest::newRow("with VAT: 250 stores 200") << 0 << 100.0 << 10.0 << 1 << "250"
                                                  << "125,00" << 200.0 << 0.0 << QStringList{pris};
        QTest::newRow("with VAT in the user's format")
            << 0 << 100.0 << 0.0 << 1 << "312,50"
            << "125,00" << 250.0 << 0.0 << QStringList{pris};
        // With VAT code 0 the price is offered and stored as it is, 100,00 and 250, even though
        // the same dialog is used.
        QTest::newRow("line without VAT") << 0 << 100.0 << 5.0 << 0 << "250"
                                          << "100,00" << 250.0 << 0.0 << QStringList{pris};
        // The price 99,996 is shown as 124,99. If cancelling wrote the shown text back, the price
        // would become 99,992, so the odd number reveals a value that went through the box and
        // back.
        QTest::newRow("cancel keeps the line") << 0 << 99.996 << 10.0 << 1 << "<cancel>"
                                               << "124,99" << 99.996 << 10.0 << QStringList{pris};
        QTest::newRow("no number is refused")
            << 0 << 100.0 << 10.0 << 1 << "abc"
            << "125,00" << 100.0 << 10.0
            << QStringList{pris, QStringLiteral("Prisen må være et tall.")};
        QTest::newRow("price without VAT")
            << 1 << 100.0 << 10.0 << 1 << "80"
            << "100,00" << 80.0 << 0.0
            << QStringList{QStringLiteral("Angi ny pris pr. stk. eks. mva.: ")};
        // The discount dialog works on the percentage alone: the price stays 100 while 10 becomes
        // 12,5. A text that is no number is refused with a message of its own and changes neither.
        QTest::newRow("discount") << 2 << 100.0 << 10.0 << 1 << "12,5"
                                  << "10,00" << 100.0 << 12.5
                                  << QStringList{QStringLiteral(
                                         "Oppgi rabattprosent du vil gi på denne ordrelinjen: ")};
        QTest::newRow("discount that is no number")
            << 2 << 100.0 << 10.0 << 1 << "ti"
            << "10,00" << 100.0 << 10.0
            << QStringList{QStringLiteral("Oppgi rabattprosent du vil gi på denne ordrelinjen: "),
                           QStringLiteral("Rabattprosenten må være et tall.")};
    }
    void priceDialogs()
    {
        QFETCH(int, dialog);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(int, vatCode);
        QFETCH(QString, answer);
        QFETCH(QString, prefilled);
        QFETCH(double, newPrice);
        QFETCH(double, newDiscount);
        QFETCH(QStringList, messages);
        Fixture fx;
        fx.dm->dbMain->exec(
            QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, "
                           "ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values "
                           "(701, 2, 'OLJE5W30', 'MOTOROLJE', 1, :pris, :rab, :mva, 'STK', 1000)"),
            {{QStringLiteral("pris"), price},
             {QStringLiteral("rab"), discount},
             {QStringLiteral("mva"), vatCode}});
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // Created after the window is open, so it takes the place of the fixture's prompt for the
        // dialog below. It has to be asked for texts() afterwards, since the fixture's prompt does
        // not see these boxes.
        InputPrompt prompt;
        // The second argument false stands for the Cancel button. An empty text confirmed with OK
        // would be a different case.
        if (answer == QLatin1String("<cancel>"))
            prompt.answerInput(QString(), false);
        else
            prompt.answerInput(answer);
        QTableView *g = w.dbgOrdrelinjeNy();
        // The price with VAT is reached by its key in the grid, which also covers the key
        // handling. The other two are opened through the method of the window, with the looked-up
        // order's only line as the current one.
        if (dialog == 0) {
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, 1));
            QTest::keyClick(g, Qt::Key_F10);
        } else {
            w.EndreLinje(dialog == 1 ? TfrmOrdre::LinjeDialog::PrisEksMva
                                     : TfrmOrdre::LinjeDialog::Rabatt);
        }
        QCOMPARE(prompt.prefilled, QStringList{prefilled});
        QCOMPARE(prompt.texts(), messages);
        platform::Query &l = *fx.om->qryOrdrelinje;
        // Browse means that the line was posted or left alone and is not stuck in editing, also
        // after cancelled or refused input.
        QCOMPARE(l.state(), DatasetState::Browse);
        QCOMPARE(l.fieldByName(QStringLiteral("OL_PRIS")).asFloat(), newPrice);
        QCOMPARE(l.fieldByName(QStringLiteral("OL_RABATTPROSENT")).asFloat(), newDiscount);
    }

    void textPageCopy_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("selectFrom"); // -1: nothing selected in the memo copied from
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("asked");
        const QString tilFaktura =
            QStringLiteral("Vil du kopiere med deg ordre friteksten til faktura friteksten?");
        const QString tilOrdre =
            QStringLiteral("Vil du kopiere med deg tilbud friteksten til ordre friteksten?");
        // A row says which texts exist and which page is opened. Opening the invoice page offers
        // the order's text, opening the order page the quote's. No question comes if the target
        // has its own text, if the order is effectuated or in a tyre shop, and then nothing is
        // copied either.
        QTest::newRow("order text to the invoice") << "Standard" << 1 << ""
                                                   << "Skift olje"
                                                   << ""
                                                   << "tsFaktura" << -1 << true << "OR_FAKTFRITEKST"
                                                   << "Skift olje" << QStringList{tilFaktura};
        // In "Skift olje" position 6 is the o, so the selection from there to the end is "olje",
        // and that part alone must reach the invoice text.
        QTest::newRow("only the selected part") << "Standard" << 2 << ""
                                                << "Skift olje"
                                                << ""
                                                << "tsFaktura" << 6 << true << "OR_FAKTFRITEKST"
                                                << "olje" << QStringList{tilFaktura};
        QTest::newRow("No copies nothing") << "Standard" << 1 << ""
                                           << "Skift olje"
                                           << ""
                                           << "tsFaktura" << -1 << false << "OR_FAKTFRITEKST"
                                           << "" << QStringList{tilFaktura};
        QTest::newRow("quote text to the order") << "Standard" << 1 << "Tilbud på dekk"
                                                 << ""
                                                 << ""
                                                 << "tsOrdre" << -1 << true << "OR_FRITEKST"
                                                 << "Tilbud på dekk" << QStringList{tilOrdre};
        QTest::newRow("effectuated order asks nothing")
            << "Standard" << 3 << ""
            << "Skift olje"
            << ""
            << "tsFaktura" << -1 << true << "OR_FAKTFRITEKST"
            << "" << QStringList{};
        QTest::newRow("an invoice text is kept") << "Standard" << 1 << ""
                                                 << "Skift olje"
                                                 << "Egen"
                                                 << "tsFaktura" << -1 << true << "OR_FAKTFRITEKST"
                                                 << "Egen" << QStringList{};
        QTest::newRow("tyre shop asks nothing") << "Dekk" << 1 << ""
                                                << "Skift olje"
                                                << ""
                                                << "tsFaktura" << -1 << true << "OR_FAKTFRITEKST"
                                                << "" << QStringList{};
    }
    void textPageCopy()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QString, quote);
        QFETCH(QString, order);
        QFETCH(QString, invoice);
        QFETCH(QString, page);
        QFETCH(int, selectFrom);
        QFETCH(bool, yes);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QStringList, asked);
        Fixture fx;
        // Empty texts are stored as null, which is how a text that was not written looks in the
        // base data.
        fx.dm->dbMain->exec(
            QStringLiteral("update ordre set or_status = :st, or_tilbudfritekst = :q, "
                           "or_fritekst = :o, or_faktfritekst = :f where or_id = 2"),
            {{QStringLiteral("st"), status},
             {QStringLiteral("q"), quote.isEmpty() ? QVariant() : QVariant(quote)},
             {QStringLiteral("o"), order.isEmpty() ? QVariant() : QVariant(order)},
             {QStringLiteral("f"), invoice.isEmpty() ? QVariant() : QVariant(invoice)}});
        fx.mode(mode);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // The quote page is opened first so that going to the page under test is a real change. A
        // tab widget sends no signal when the page asked for is already the current one, and the
        // question would not come.
        w.ui->pgcTekster->setCurrentWidget(w.ui->tsTilbud);
        if (selectFrom >= 0) {
            // The cursor from textCursor() is a copy. The selection exists in the memo only after
            // it has been handed back with setTextCursor().
            QTextCursor c = w.ui->dbmTekstOrdre->textCursor();
            c.setPosition(selectFrom);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            w.ui->dbmTekstOrdre->setTextCursor(c);
        }
        // Queued before the page is changed, as the question is asked during the change. Rows that
        // expect no question leave it unused.
        fx.prompt.answer(yes ? platform::Button::Yes : platform::Button::No);
        w.ui->pgcTekster->setCurrentWidget(w.findChild<QWidget *>(page));
        QCOMPARE(fx.prompt.texts(), asked);
        // A null field reads as an empty text, so the rows with nothing copied can expect an empty
        // string.
        QCOMPARE(fx.h(qPrintable(field)).toString(), expected);
    }

    void recentOrders()
    {
        Fixture fx(QStringLiteral("update ordre set or_ku_id = 900 where or_id = 1;"));
        // The list holds ids as text, with the newest last. The x and the missing order 99 stand
        // among the good ones to show that a bad entry is skipped without ending the list.
        OrdreHusket().sRecentOrderList = QStringList{QStringLiteral("1"), QStringLiteral("x"),
                                                   QStringLiteral("2"), QStringLiteral("99")};
        TfrmOrdre &w = fx.vindu();
        QVERIFY(w.ui->btnSiste20->isVisibleTo(&w));
        // The menu is filled when it is about to open, so the method is called directly and the
        // actions are read without showing a popup.
        w.pmSiste20Popup();
        QStringList texts;
        for (QAction *a : w.pmSiste20->actions())
            texts << a->text();
        // Newest first; a text that is no number and an order that is gone are left out.
        QCOMPARE(texts, (QStringList{QStringLiteral("AB98765 - Ola Nordmann"),
                                     QStringLiteral("EK12345 - Kontantkunde / Ola Nordmann")}));
        // The second item is order 1, since the newest comes first. It shows two names because the
        // customer was changed to 900 while the owner is still 500; order 2 has the same person in
        // both places and shows one.
        w.pmSiste20->actions().at(1)->trigger();
        QCOMPARE(fx.h("OR_ID").toInt(), 1);
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void webLinks()
    {
        Fixture fx(QStringLiteral(
            "delete from link; insert into link (li_url, li_friendlyname, li_sortorder) values "
            "('https://regnr.example/sok?nr=<REGNR>', 'Oppslag', 2), "
            "('https://info.example/<aa00000>/<regnr>', 'Info', 1), "
            "('https://butikk.example/', 'Butikk', 3);"
            "update ordre set or_bilregnr = 'EK 1&2' where or_id = 2;"));
        // The links are inserted out of order, and the sort column decides: 1, 2, 3 gives Info,
        // Oppslag, Butikk. The plate has a blank and an ampersand on purpose. They must become %20
        // and %26, as a bare ampersand would start a new parameter in the address.
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        w.pmLinksPopup();
        QStringList shown;
        // Text and tooltip are joined, so one comparison covers the order, the caption and the
        // finished address. Placeholders in capitals and in small letters are both replaced by the
        // plate.
        for (QAction *a : w.pmLinks->actions())
            shown << a->text() + QLatin1Char('=') + a->toolTip();
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("Info=https://info.example/EK%201%262/EK%201%262"),
                              QStringLiteral("Oppslag=https://regnr.example/sok?nr=EK%201%262"),
                              QStringLiteral("Butikk=https://butikk.example/")}));
        // Triggering an item hands the address to the launcher, which records it and opens no
        // browser.
        w.pmLinks->actions().at(2)->trigger();
        QCOMPARE(fx.launcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://butikk.example/"))});
    }

    void fixedPrice_data()
    {
        QTest::addColumn<int>("order"); // 0: the window's new order
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("typed"); // empty: the dialog is cancelled
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("messages");
        // The lines are 2 × 100 and 1 × 300, which is 500 without VAT and 625,00 with it. A fixed
        // total of 500 includes VAT, so the shown sum becomes 500,00. Cancelling leaves 625,00.
        QTest::newRow("a fixed total") << 2 << 2 << "500" << true << "500,00" << QStringList{};
        QTest::newRow("cancelled") << 2 << 2 << "" << true << "625,00" << QStringList{};
        // An effectuated order opens no dialog and gives no message. An order that is not stored
        // gives the message and no dialog, with a total of 0,00 as it has no lines.
        QTest::newRow("effectuated: no dialog")
            << 2 << 3 << "500" << false << "625,00" << QStringList{};
        QTest::newRow("not stored yet")
            << 0 << 1 << "500" << false << "0,00"
            << QStringList{T("Tilbudet/Ordren må lagres før du kan gi en fastpris!")};
    }
    void fixedPrice()
    {
        QFETCH(int, order);
        QFETCH(int, status);
        QFETCH(QString, typed);
        QFETCH(bool, dialog);
        QFETCH(QString, total);
        QFETCH(QStringList, messages);
        Fixture fx(QStringLiteral("update ordre set or_status = %1 where or_id = 2;"
                                  "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, "
                                  "ol_levert, ol_pris, ol_mvakode, ol_enhet, ol_linjenr) values "
                                  "(801, 2, 'OLJE5W30', 'OLJE', 2, 100, 1, 'STK', 1000), "
                                  "(802, 2, 'LUFTFILTER', 'FILTER', 1, 300, 1, 'STK', 2000);")
                       .arg(status));
        TfrmOrdre &w = fx.vindu();
        // An order of 0 skips the search and stays on the new order that the window opened with.
        if (order)
            fx.sok(w, QString::number(1000 + order));
        int shown = 0;
        // The handler plays the user while the dialog is open. It counts the calls so that the
        // rows without a dialog can be checked for zero, and both of its returns are int, as a
        // lambda with a deduced type needs.
        fx.prompt.onDialog(QStringLiteral("frmFastPris"), [&](QDialog &dlg) {
            ++shown;
            auto &fp = static_cast<TfrmFastPris &>(dlg);
            if (typed.isEmpty())
                return int(QDialog::Rejected);
            // The text is set and the OK handler is called directly. Its outcome is then passed on
            // from result(), so a value refused by the dialog would also be refused here.
            fp.edFastPris->setText(typed);
            fp.btnOkClick();
            return fp.result();
        });
        w.ui->sbtnFastpris->click();
        QCOMPARE(shown, dialog ? 1 : 0);
        QCOMPARE(w.ui->dbtSumInklMva->text(), total);
        QCOMPARE(fx.prompt.texts(), messages);
    }

    void labelsCopy_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("copied");
        // The quote number is the order's id, 2, while the order number is 1002. The invoice
        // number is copied by a double click alone, and a single click must leave the clipboard
        // empty.
        QTest::newRow("order number") << "dbtOrdrenr" << false << "1002";
        QTest::newRow("quote number") << "dbtTilbudsnr" << false << "2";
        QTest::newRow("order date") << "dbtOrdredato" << false << "15.12.2026";
        QTest::newRow("invoice number by a double click") << "dbtFakturanr" << true << "77";
        QTest::newRow("invoice number not by one click") << "dbtFakturanr" << false << "";
    }
    void labelsCopy()
    {
        QFETCH(QString, label);
        QFETCH(bool, doubleClick);
        QFETCH(QString, copied);
        Fixture fx(QStringLiteral("update ordre set or_fakturanr = 77 where or_id = 2;"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // The clipboard belongs to the whole application, so a text from the row before would
        // still be there and could make a click that copies nothing look right or wrong.
        QGuiApplication::clipboard()->clear();
        auto *l = w.findChild<QLabel *>(label);
        QVERIFY(l);
        if (doubleClick)
            QTest::mouseDClick(l, Qt::LeftButton);
        else
            QTest::mouseClick(l, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void previewSwitchesAreThePrintJobs()
    {
        Fixture fx;
        TFormularListe *jobs = FormularListe();
        QVERIFY(jobs && jobs->GetFormular(QStringLiteral("Faktura")) &&
                jobs->GetFormular(QStringLiteral("Tilbud")));
        // The two jobs start with opposite values, and both are set before the window opens. This
        // way the checks show that the window reads them, and the triggers below cover switching
        // on as well as switching off.
        jobs->SetPreview(QStringLiteral("Faktura"), false);
        jobs->SetPreview(QStringLiteral("Tilbud"), true);
        TfrmOrdre &w = fx.vindu();
        QAction *faktura = w.findChild<QAction *>(QStringLiteral("actiPreviewFaktura"));
        QAction *tilbud = w.findChild<QAction *>(QStringLiteral("actiPreviewTilbud"));
        QVERIFY(faktura && tilbud);
        QVERIFY(!faktura->isChecked());
        QVERIFY(tilbud->isChecked());
        // Triggering turns the switch over and must reach the print job itself, which is shared by
        // the program. A switch that changed just its check mark would fail the last two checks.
        faktura->trigger();
        tilbud->trigger();
        QVERIFY(jobs->GetPreview(QStringLiteral("Faktura")));
        QVERIFY(!jobs->GetPreview(QStringLiteral("Tilbud")));
    }

    void insertBeforeTheFirstLine()
    {
        Fixture fx(T("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, "
                     "ol_pris, ol_linjenr) values (801, 2, 'OLJE5W30', 'MOTOROLJE', 1, 100, 5000), "
                     "(802, 2, 'VISKER', 'VISKER', 1, 100, 10000);"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setFocus();
        // The cursor is on the first line, so there is no line above to take a number from.
        g->setCurrentIndex(g->model()->index(0, 0));
        w.ui->sbSettInn->click();
        QCOMPARE(l.state(), DatasetState::Insert);
        QCOMPARE(l.recNo(), 0);
        // The number is halfway between 0 and the first line's 5000, so 2500. The new line sorts
        // before the first without the other lines being renumbered.
        QCOMPARE(l.fieldByName(QStringLiteral("OL_LINJENR")).asInteger(), 2500);
        QCOMPARE(g->currentIndex().row(), 0);
        QCOMPARE(TfrmOrdre::ColumnNames().value(g->currentIndex().column()),
                 QStringLiteral("OL_VA_ID1"));
        // Once the line is in place the module is back to appending, so the next new line goes to
        // the end and not before this one again.
        QVERIFY(fx.om->AppendLine);
        QVERIFY(!fx.om->InsertLine);
    }

    void dragRenumbers_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("number"); // the dragged line's number afterwards
        QTest::addColumn<int>("row");    // and its row in the grid
        // The lines are numbered 1000 to 10000. Dropping on row 1 puts the line between 1000 and
        // 2000, so it gets 1500.
        QTest::newRow("third onto the second") << 2 << 1 << 2 << true << 1500 << 1;
        // Above the first line the number is halfway between 0 and 1000, so 500.
        QTest::newRow("onto the first line") << 4 << 0 << 2 << true << 500 << 0;
        QTest::newRow("upwards from the end") << 9 << 5 << 2 << true << 5500 << 5;
        // Dropped on row 6, the line gets 6500, between 6000 and 7000. It ends in row 5 and not 6,
        // because its old place above has closed up and the lines in between have moved one row
        // up.
        QTest::newRow("downwards") << 1 << 6 << 2 << true << 6500 << 5;
        QTest::newRow("onto itself") << 2 << 2 << 2 << false << 3000 << 2;
        // Status 4 is an invoiced order. The line keeps number 3000 and row 2, as it does when
        // dropped on itself.
        QTest::newRow("invoiced order keeps its lines") << 2 << 1 << 4 << false << 3000 << 2;
    }
    void dragRenumbers()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(int, status);
        QFETCH(bool, taken);
        QFETCH(int, number);
        QFETCH(int, row);
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->exec(QStringLiteral("update ordre set or_status = :st where or_id = 2"),
                            {{QStringLiteral("st"), status}});
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setCurrentIndex(g->model()->index(from, 1));
        QCOMPARE(l.recNo(), from);
        // Taken from the way tiLinjer numbers its lines. The id follows the line after it has
        // moved, while the row does not.
        const int olId = 100 + from;
        // What the grid does when a drag starts, then the drop as the pointer brings it.
        std::unique_ptr<QMimeData> data(g->model()->mimeData({g->model()->index(from, 1)}));
        QVERIFY(data);
        // The pointer is placed in the middle of the target row. The events are sent to the
        // viewport, since that is the widget which receives drag and drop in an item view.
        const QPoint at = g->visualRect(g->model()->index(onto, 1)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &move);
        // Acceptance of the move is what gives the user the allowed or forbidden pointer, so a
        // refused drag must already be visible at this stage.
        QCOMPARE(move.isAccepted(), taken);
        // Sent even if the move was refused, so the rows with a forbidden drag also prove that the
        // drop handler does nothing by itself.
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &drop);
        QApplication::processEvents();
        // The number is read from the table although nothing was saved by hand: a drag stores the
        // new order of lines at once.
        QCOMPARE(fx.dm->dbMain
                     ->scalar(QStringLiteral("select ol_linjenr from ordrelinje where ol_id = :id"),
                              {{QStringLiteral("id"), olId}})
                     .toInt(),
                 number);
        QCOMPARE(l.rowCount(), 10);
        // The line is looked up by its expected row, then as the current record, and then by the
        // grid's cursor. All three must agree, or the next edit would hit another line.
        QCOMPARE(l.valueAt(row, l.fieldByName(QStringLiteral("OL_ID"))).toInt(), olId);
        QCOMPARE(l.fieldByName(QStringLiteral("OL_ID")).asInteger(), olId);
        QCOMPARE(g->currentIndex().row(), row);
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void dragWaitsForUnstoredLines()
    {
        Fixture fx;
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        QTableView *g = w.dbgOrdrelinjeNy();
        // A changed line that is not stored yet.
        g->setCurrentIndex(g->model()->index(0, 1));
        // post() ends the editing of the line but keeps the change in the dataset until the order
        // is saved. updatesPending() confirms this; without a waiting change the test would not
        // reach the case it is about.
        l.edit();
        l.fieldByName(QStringLiteral("OL_NAVN")).setValue(QStringLiteral("ENDRET"));
        l.post();
        QVERIFY(l.updatesPending());
        g->setCurrentIndex(g->model()->index(2, 1));
        std::unique_ptr<QMimeData> data(g->model()->mimeData({g->model()->index(2, 1)}));
        QVERIFY(data);
        // The model is called directly with -1 for row and column and the target as parent, which
        // is Qt's form for a drop right on an item. The result must be false.
        QVERIFY(
            !g->model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, g->model()->index(1, 1)));
        QCOMPARE(fx.prompt.texts(),
                 QStringList{QStringLiteral("Lagre ordren før du flytter ordrelinjer.")});
        // Id 102 is the third line. Its number is still 3000, so nothing was written before the
        // refusal.
        QCOMPARE(fx.dm->dbMain
                     ->scalar(QStringLiteral("select ol_linjenr from ordrelinje "
                                             "where ol_id = 102"))
                     .toInt(),
                 3000);
        // A drag rereads the lines, which would lose the waiting change. The refusal must
        // therefore leave the changed name in place.
        QCOMPARE(l.valueAt(0, l.fieldByName(QStringLiteral("OL_NAVN"))).toString(),
                 QStringLiteral("ENDRET"));
    }

    void deliveredButtonToggles()
    {
        Fixture fx(T("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, "
                     "ol_pris, ol_mvakode, ol_enhet, ol_linjenr) values "
                     "(901, 2, 'OLJE5W30', 'MOTOROLJE', 3, 100, 1, 'STK', 1000);"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        QTableView *g = w.dbgOrdrelinjeNy();
        QApplication::processEvents();
        const QRect cell = g->visualRect(
            g->model()->index(0, TfrmOrdre::ColumnNames().indexOf(QStringLiteral("OL_LEVERT1"))));
        // The two click positions lie 7 from the right edge and 5 from the left. A narrow cell
        // would let them fall together and make the last check meaningless.
        QVERIFY(cell.width() > 20);
        const QPoint knapp(cell.right() - 7, cell.center().y());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, knapp);
        QApplication::processEvents();
        // The quantity goes from 3 to 0 and at the second click to 1, not back to 3: the button
        // knows delivered or not delivered and does not keep the earlier figure. The total follows
        // at once, first 0 and then 1 × 100.
        QCOMPARE(l.fieldByName(QStringLiteral("OL_LEVERT")).asFloat(), 0.0);
        QCOMPARE(fx.om->Totals().SUM_EKS_MVA, 0.0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, knapp);
        QApplication::processEvents();
        QCOMPARE(l.fieldByName(QStringLiteral("OL_LEVERT")).asFloat(), 1.0);
        QCOMPARE(fx.om->Totals().SUM_EKS_MVA, 100.0);
        // A click on the figure itself is no press of the button.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left() + 5, cell.center().y()));
        QApplication::processEvents();
        QCOMPARE(l.fieldByName(QStringLiteral("OL_LEVERT")).asFloat(), 1.0);
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void mountingButtonAddsItsArticle_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("lines"); // lines of the order before
        QTest::newRow("Dekk, empty order") << "Dekk" << 0;
        QTest::newRow("Tovrik, after the last line") << "Tovrik" << 2;
        QTest::newRow("Standard") << "Standard" << 2;
    }
    void mountingButtonAddsItsArticle()
    {
        QFETCH(QString, mode);
        QFETCH(int, lines);
        // The second entry has no name of its own, so the line's name has to come from the article
        // register.
        Fixture fx(T("insert into monteringsvare (mo_nr, mo_va_id, mo_navn) values "
                     "(1, 'ARB', 'Service'), (2, 'VISKER', null);"));
        if (lines > 0)
            fx.dm->dbMain->execScript(
                T("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, "
                  "ol_linjenr) values (951, 2, 'OLJE5W30', 'MOTOROLJE', 1, 100, 1000), "
                  "(952, 2, 'MILJO', 'MILJØGEBYR', 1, 45, 2000);"));
        fx.mode(mode);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        platform::Query &l = *fx.om->qryOrdrelinje;
        QApplication::processEvents();
        // The buttons count from 0, so this one belongs to the second entry, VISKER, and not to
        // the entry with number 1.
        auto *b = w.findChild<QToolButton *>(QStringLiteral("btnMontering1"));
        QVERIFY(b);
        b->click();
        QApplication::processEvents();
        // The line must be added at the end: with two lines before there are three afterwards, and
        // the current record is number 2, counted from 0. Browse shows that it has been posted
        // with quantity 1.
        QCOMPARE(l.rowCount(), lines + 1);
        QCOMPARE(l.recNo(), lines);
        QCOMPARE(l.state(), DatasetState::Browse);
        QCOMPARE(l.fieldByName(QStringLiteral("OL_VA_ID")).asString(), QStringLiteral("VISKER"));
        QCOMPARE(l.fieldByName(QStringLiteral("OL_NAVN")).asString(),
                 QStringLiteral("VINDUSVISKER 600MM"));
        QCOMPARE(l.fieldByName(QStringLiteral("OL_LEVERT")).asFloat(), 1.0);
        // Display updates may be held back while a line is built up. They must be on again at the
        // end, or the grid would stop following the dataset.
        QVERIFY(!l.controlsDisabled());
        QCOMPARE(w.dbgOrdrelinjeNy()->currentIndex().row(), lines);
        QVERIFY(w.dbgOrdrelinjeNy()->hasFocus());
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void mountingButtonShowsThePackagePrice_data()
    {
        QTest::addColumn<int>("visPris"); // IN_VIS_PRIS_HURTIGKNAPP
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("hint");
        // The price is 100 + 20 + 30 = 150. The valve counts once although the package has four;
        // multiplied by the quantity the sum would be 210. With the setting at 0 the price is the
        // caption and the name the hint; with 1 the caption is the article number and the price is
        // added to the hint.
        QTest::newRow("price as caption") << 0 << "150,0" << "DEKKSKIFT";
        QTest::newRow("price in the hint") << 1 << "PAKKE" << "DEKKSKIFT, kr. 150,0";
    }
    void mountingButtonShowsThePackagePrice()
    {
        QFETCH(int, visPris);
        QFETCH(QString, tekst);
        QFETCH(QString, hint);
        // The package's own price and each sub-article's price once, whatever its quantity.
        Fixture fx(T("insert into vare (va_id, va_navn, va_prisut, va_enhet) values "
                     "('PAKKE', 'DEKKSKIFT', 100, 'STK'), ('VENTIL', 'VENTIL', 20, 'STK'), "
                     "('BALANSE', 'BALANSERING', 30, 'STK');"
                     "insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values "
                     "('PAKKE', 'VENTIL', 4), ('PAKKE', 'BALANSE', 1);"
                     "insert into monteringsvare (mo_nr, mo_va_id, mo_navn) values (1, 'PAKKE', null), "
                     "(2, 'VISKER', null);") +
                   T("update innstill set in_vis_pris_hurtigknapp = %1;").arg(visPris));
        TfrmOrdre &w = fx.vindu();
        QApplication::processEvents();
        auto *b = w.findChild<QToolButton *>(QStringLiteral("btnMontering0"));
        QVERIFY(b);
        QCOMPARE(b->text(), tekst);
        QCOMPARE(b->toolTip(), hint);
        // Every row of the list has its button: the sums do not cut the reading short.
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("btnMontering1")));
        QCOMPARE(fx.prompt.texts(), QStringList());
    }

    void lineMenu_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("row"); // 8: the hours line, 0: a part
        QTest::addColumn<bool>("labour");
        QTest::addColumn<bool>("aliases");
        QTest::addColumn<bool>("carModels");
        // Labour follows the line: row 8 is sold by the hour, row 0 is not. The other two follow
        // the mode: alternatives in Tovrik and car models in Standard. The Dekk row uses the hours
        // line to show that the labour item does not depend on the mode.
        QTest::newRow("Standard, hours") << "Standard" << 8 << true << false << true;
        QTest::newRow("Standard, a part") << "Standard" << 0 << false << false << true;
        QTest::newRow("Tovrik") << "Tovrik" << 0 << false << true << false;
        QTest::newRow("Dekk") << "Dekk" << 8 << true << false << false;
    }
    void lineMenu()
    {
        QFETCH(QString, mode);
        QFETCH(int, row);
        QFETCH(bool, labour);
        QFETCH(bool, aliases);
        QFETCH(bool, carModels);
        Fixture fx;
        fx.tiLinjer(2);
        fx.mode(mode);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setCurrentIndex(g->model()->index(row, 1));
        auto *pm = w.findChild<QMenu *>(QStringLiteral("pmOrdrelinje"));
        QVERIFY(pm);
        // Sent by hand, since this is the signal a right click produces. The menu is left open
        // here because its visibility is checked, and it is hidden further down.
        Q_EMIT g->customContextMenuRequested(g->visualRect(g->currentIndex()).center());
        QVERIFY(pm->isVisible());
        auto item = [pm](const char *name) {
            for (QAction *a : pm->actions())
                if (a->objectName() == QLatin1String(name))
                    return a;
            // The cast gives both returns of the lambda the same type. A bare nullptr would not
            // compile with a deduced return type.
            return static_cast<QAction *>(nullptr);
        };
        // Found first, so that the checks below do not work on a null action. Labour is enabled or
        // disabled, while the mode-dependent items are shown or hidden.
        QVERIFY(item("pmiOrdrelinjeArbeid"));
        QCOMPARE(item("pmiOrdrelinjeArbeid")->isEnabled(), labour);
        QCOMPARE(item("miVisAlternative")->isVisible(), aliases);
        QCOMPARE(item("miBilmodeller")->isVisible(), carModels);
        QVERIFY(pm->actions().contains(w.miSistbruktevarer->menuAction()));
        pm->hide();
        // Dropping the stored layout at the next start.
        fx.prompt.answer(platform::Button::Ok);
        // The layout is not reset right away: the flag is static, outlives the window and is acted
        // on later, which is why the message asks the user to log in again.
        item("miTilbakestillVisning")->trigger();
        QVERIFY(TfrmOrdre::bResetColumns);
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Du må logge ut og inn igjen i Molvex for at oppfriskning av "
                               "tabell skal vise!")});
    }

    void gridLayoutRemembered()
    {
        const QStringList cols = TfrmOrdre::ColumnNames();
        const int pris = cols.indexOf(QStringLiteral("OL_PRIS1"));
        const int enhet = cols.indexOf(QStringLiteral("va_enhet1"));
        const int lager = cols.indexOf(QStringLiteral("bh_antall1"));
        {
            // The first fixture changes the layout and the second one, with a new main window, has
            // to find it again. Nothing clears the settings in between, as init() runs before the
            // test and not inside it.
            Fixture fx;
            TfrmOrdre &w = fx.vindu();
            QHeaderView *h = w.dbgOrdrelinjeNy()->horizontalHeader();
            // The column starts hidden and is then shown, while the stock column goes the other
            // way. Both directions are tested, so a layout that stores only one kind would fail.
            QVERIFY(w.dbgOrdrelinjeNy()->isColumnHidden(enhet));
            w.dbgOrdrelinjeNy()->setColumnHidden(enhet, false);
            w.dbgOrdrelinjeNy()->setColumnHidden(lager, true);
            h->resizeSection(pris, 133);
            // The move is given in visual positions: the price goes from its present place to the
            // front. Its logical index stays the same, which is why the later checks can still use
            // pris.
            h->moveSection(h->visualIndex(pris), 0);
            // The layout is written when the window is destroyed, so the window has to go before
            // the second part begins.
            delete frmOrdre;
        }
        {
            Fixture fx;
            TfrmOrdre &w = fx.vindu();
            QHeaderView *h = w.dbgOrdrelinjeNy()->horizontalHeader();
            QVERIFY(!w.dbgOrdrelinjeNy()->isColumnHidden(enhet));
            QVERIFY(w.dbgOrdrelinjeNy()->isColumnHidden(lager));
            QCOMPARE(h->sectionSize(pris), 133);
            QCOMPARE(h->visualIndex(pris), 0);
            // Asked to drop it: the next window starts from the defaults.
            TfrmOrdre::bResetColumns = true;
            // With the flag set, closing must not lead to the changed layout being used again. The
            // next window shows the defaults, where the visual place of the price equals its
            // logical index.
            delete frmOrdre;
            TfrmOrdre &ny = fx.vindu();
            QVERIFY(ny.dbgOrdrelinjeNy()->isColumnHidden(enhet));
            QVERIFY(!ny.dbgOrdrelinjeNy()->isColumnHidden(lager));
            QCOMPARE(ny.dbgOrdrelinjeNy()->horizontalHeader()->visualIndex(pris), pris);
        }
    }

    void openItemShowsTheLinesArticle()
    {
        Fixture fx;
        fx.artikler();
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // Row 2 is the air filter. A row other than the first proves that the article of the line
        // with the menu is opened.
        apneLinjemeny(w, 2);
        QAction *a = menyvalg(w, "actiOpenItem");
        QVERIFY(a);
        QCOMPARE(a->text(), T("Åpne vare"));
        QCOMPARE(a->toolTip(), T("Åpne varen i varevinduet"));
        QVERIFY(a->isVisible());
        a->trigger();
        QVERIFY(frmVare);
        QVERIFY(frmVare->isVisible());
        QCOMPARE(fx.main->GetActiveGenericWindow(), static_cast<TfrmGeneric *>(frmVare));
        // The article window may open on any article, so the register's current record is checked
        // and not just that the window is there.
        QCOMPARE(fx.vm->tblVare->fieldByName(QStringLiteral("VA_ID")).asString(),
                 QStringLiteral("LUFTFILTER"));
    }

    void availabilityItem_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("supplier"); // the article has the supplier
        QTest::addColumn<bool>("shown");
        // Address, user and password must all be filled and the article must have that supplier.
        // The other rows take one condition away at a time, and an address of blanks counts as
        // none.
        QTest::newRow("all set") << "https://127.0.0.1:9/edi"
                                 << "shop"
                                 << "pw" << true << true;
        QTest::newRow("no address") << ""
                                    << "shop"
                                    << "pw" << true << false;
        QTest::newRow("blank address") << "  "
                                       << "shop"
                                       << "pw" << true << false;
        QTest::newRow("no user") << "https://127.0.0.1:9/edi"
                                 << ""
                                 << "pw" << true << false;
        QTest::newRow("no password") << "https://127.0.0.1:9/edi"
                                     << "shop"
                                     << "" << true << false;
        QTest::newRow("article without supplier") << "https://127.0.0.1:9/edi"
                                                  << "shop"
                                                  << "pw" << false << false;
    }
    void availabilityItem()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, supplier);
        QFETCH(bool, shown);
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->exec(
            QStringLiteral("insert into leverandor (le_id, le_navn, le_ediwheel_url, "
                           "le_ediwheel_inquiry, le_ediwheel_user, le_ediwheel_password, "
                           "le_ediwheel_agencycode) values (10, 'Dekkgrossisten', "
                           ":url, 'inquiry', :user, :pw, '9')"),
            {{QStringLiteral("url"), url},
             {QStringLiteral("user"), user},
             {QStringLiteral("pw"), password}});
        // The supplier exists in all rows; it is the link from the article that is left out in the
        // last one.
        if (supplier)
            fx.dm->dbMain->exec(
                QStringLiteral("update vare set va_le_id = 10 where va_id = 'OLJE5W30'"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        apneLinjemeny(w, 0);
        // A hidden action is still found by its name, so its text can be checked in the rows where
        // the item is not shown.
        QAction *a = menyvalg(w, "miSjekkTilgjengelighet");
        QVERIFY(a);
        QCOMPARE(a->text(), T("Sjekk leverandørens tilgjengelighet"));
        QCOMPARE(a->isVisible(), shown);
    }

    void availabilityInquirySendsTheEanAndQuantity_data()
    {
        QTest::addColumn<bool>("alias");
        QTest::addColumn<QString>("ean");
        // The article has an alias X-123 in both rows. It must not be taken for an EAN: without
        // the second alias the article number is sent instead.
        QTest::newRow("an EAN alias") << true << "7311111111111";
        QTest::newRow("the article number") << false << "OLJE5W30";
    }
    void availabilityInquirySendsTheEanAndQuantity()
    {
        QFETCH(bool, alias);
        QFETCH(QString, ean);
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->execScript(
            T("insert into leverandor (le_id, le_navn, le_ediwheel_url, le_ediwheel_inquiry, "
              "le_ediwheel_user, le_ediwheel_password, le_ediwheel_agencycode) values "
              "(10, 'Dekkgrossisten', 'https://127.0.0.1:9/edi', 'inquiry', 'shop', 'pw', '9');"
              "update vare set va_le_id = 10 where va_id = 'OLJE5W30';"
              "insert into varealias (vr_va_id, vr_alias, vr_navn) values "
              "('OLJE5W30', 'X-123', 'Grossist');"));
        if (alias)
            fx.dm->dbMain->exec(
                QStringLiteral("insert into varealias (vr_va_id, vr_alias, vr_navn) "
                               "values ('OLJE5W30', '7311111111111', 'EAN-13')"));
        TfrmVareSok::EdiWheelSettings sendt;
        QString sendtEan;
        int sendtAntall = -1;
        // The inquiry is a static hook shared by the program, so the earlier one is kept to be put
        // back.
        auto gammel = TfrmVareSok::GetStockEdiWheel;
        // The replacement stores what it is given and returns two lines for the dialog, so nothing
        // goes out on the network. It refers to local variables and may not be called after this
        // function has ended.
        TfrmVareSok::GetStockEdiWheel = [&](const TfrmVareSok::EdiWheelSettings &e,
                                            const QString &ean, int qty) {
            sendt = e;
            sendtEan = ean;
            sendtAntall = qty;
            return QStringList{QStringLiteral("Lager Oslo: 12"), QStringLiteral("Levering: 1 dag")};
        };
        Melding m;
        fangMelding(fx.prompt, m);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        apneLinjemeny(w, 0);
        menyvalg(w, "miSjekkTilgjengelighet")->trigger();
        // Put back before the first check. A failing QCOMPARE leaves the function at once, and the
        // hook would otherwise still point at variables that no longer exist.
        TfrmVareSok::GetStockEdiWheel = gammel;
        QCOMPARE(sendtEan, ean);
        // The quantity comes from the line, which is 5 for the first of the ten lines.
        QCOMPARE(sendtAntall, 5);
        QCOMPARE(sendt.url, QStringLiteral("https://127.0.0.1:9/edi"));
        QCOMPARE(sendt.inquiry, QStringLiteral("inquiry"));
        QCOMPARE(sendt.user, QStringLiteral("shop"));
        QCOMPARE(sendt.password, QStringLiteral("pw"));
        QCOMPARE(sendt.agencyCode, QStringLiteral("9"));
        // The supplier field carries a general word and not the name Dekkgrossisten from the
        // table.
        QCOMPARE(sendt.supplier, T("leverandør"));
        QCOMPARE(m.caption, T("Tilgjengelighet av vare hos leverandør"));
        QVERIFY2(m.text.contains(QStringLiteral("Lager Oslo: 12")), qPrintable(m.text));
        QVERIFY(m.text.contains(QStringLiteral("Levering: 1 dag")));
    }

    void availabilityWithoutTheServiceSaysSo()
    {
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->execScript(
            T("insert into leverandor (le_id, le_navn, le_ediwheel_url, le_ediwheel_user, "
              "le_ediwheel_password) values (10, 'Dekkgrossisten', 'https://127.0.0.1:9/edi', "
              "'shop', 'pw'); update vare set va_le_id = 10 where va_id = 'OLJE5W30';"));
        auto gammel = TfrmVareSok::GetStockEdiWheel;
        // No hook means that the service is not available. The item is still shown, since it
        // depends on the supplier's data alone, and choosing it has to give a message and not a
        // crash. The hook is put back before the check here too.
        TfrmVareSok::GetStockEdiWheel = nullptr;
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        apneLinjemeny(w, 0);
        menyvalg(w, "miSjekkTilgjengelighet")->trigger();
        TfrmVareSok::GetStockEdiWheel = gammel;
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Leverandørens tilgjengelighet kan ikke sjekkes: tjenesten er ikke "
                               "tilgjengelig.")});
    }

    // The real inquiry, against the wholesaler's fake.
    void availabilityFromTheWholesaler()
    {
        testsupport::HttpsFake fake;
        // The answer offers 3 pieces from a given date for a line that asks for 5. It is prepared
        // before the window opens and belongs to the path used in the supplier's address.
        fake.answer("POST", QStringLiteral("/edi"),
                    testsupport::FakeResponse::text(
                        200,
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svar><OrderLine><OrderedArticle>"
                        "<ArticleIdentification><EANUCCArticleID>7311111111111</EANUCCArticleID>"
                        "</ArticleIdentification><ArticleDescription><ArticleDescriptionText>"
                        "MOTOROLJE 5W-30</ArticleDescriptionText></ArticleDescription>"
                        "<Availability>2</Availability><ScheduleDetails><DeliveryDate>2026-12-20"
                        "</DeliveryDate><AvailableQuantity><QuantityValue>3</QuantityValue>"
                        "</AvailableQuantity></ScheduleDetails><Error><ErrorCode>0</ErrorCode>"
                        "</Error></OrderedArticle></OrderLine></svar>",
                        "application/xml"));
        // Needed for the same reason as in keyCabinetButton: the client has to accept the fake
        // server's certificate. It is written before the inquiry is made.
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName),
            testsupport::TestCa::trusted().caFile());
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->exec(
            QStringLiteral("insert into leverandor (le_id, le_navn, le_ediwheel_url, "
                           "le_ediwheel_user, le_ediwheel_password, le_ediwheel_kundenr) values "
                           "(10, 'Dekkgrossisten', :url, 'shop', 'pw', 'K9')"),
            {{QStringLiteral("url"), fake.url(QStringLiteral("/edi"))}});
        fx.dm->dbMain->execScript(
            T("update vare set va_le_id = 10 where va_id = 'OLJE5W30';"
              "insert into varealias (vr_va_id, vr_alias, vr_navn) values "
              "('OLJE5W30', '7311111111111', 'EAN-13');"));
        Melding m;
        fangMelding(fx.prompt, m);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        apneLinjemeny(w, 0);
        QVERIFY(menyvalg(w, "miSjekkTilgjengelighet")->isVisible());
        // The hook is left as it is here, so the request is built, sent and read by the real code.
        menyvalg(w, "miSjekkTilgjengelighet")->trigger();
        QCOMPARE(fake.requests.size(), 1);
        // The supplier's customer number K9 must go out as the party id. Together with the EAN and
        // the quantity 5 below it shows that the request was built from the supplier, the alias
        // and the line.
        QVERIFY(fake.requests[0].body.contains("<PartyID>K9</PartyID>"));
        QVERIFY(fake.requests[0].body.contains(
            "<EANUCCArticleID>7311111111111</EANUCCArticleID></ArticleIdentification>"
            "<RequestedQuantity><QuantityValue>5</QuantityValue>"));
        QCOMPARE(m.caption, T("Tilgjengelighet av vare hos leverandør"));
        QVERIFY2(m.text.contains(T("7311111111111   MOTOROLJE 5W-30")), qPrintable(m.text));
        // The dialog must state the shortage, the 3 pieces and the date from the answer, and not
        // just that the article exists.
        QVERIFY(m.text.contains(
            T("    Er IKKE tilgjengelig i ønsket antall. Forventes inn 3stk den 2026-12-20")));
    }

    void moveMarkedLines_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("names"); // listed in the question; empty: refused
        // The rows are marked as 3 and then 0, but the names are expected as row 0 and then row 3.
        QTest::newRow("two lines")
            << QList<int>{3, 0} << QStringList{"MOTOROLJE 5W-30 1L", T("PARTIKKELFILTER KUPÉ")};
        QTest::newRow("one line") << QList<int>{8} << QStringList{"ARBEID SERVICE"};
        QTest::newRow("none marked") << QList<int>{} << QStringList{};
    }
    void moveMarkedLines()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, names);
        Fixture fx;
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTableView *g = w.dbgOrdrelinjeNy();
        // Looking up an order can leave a line selected. Without this the row with nothing marked
        // would move that line, and the others would get one too many.
        g->clearSelection();
        for (int r : rows)
            g->selectionModel()->select(g->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Melding m;
        // A handler of its own in place of fangMelding(), as this one has to decline. Accepting
        // would move the lines and create an order, and the final count of 10 would not hold.
        fx.prompt.onDialog(QStringLiteral("frmConfirmDialog"), [&m](QDialog &d) {
            m.caption = d.windowTitle();
            auto *l = d.findChild<QLabel *>(QStringLiteral("lblMessage"));
            m.text = l->isHidden() ? d.findChild<QWidget *>(QStringLiteral("mMessage"))
                                         ->property("plainText")
                                         .toString()
                                   : l->text();
            return int(QDialog::Rejected); // and do not move them
        });
        QAction *a = menyvalg(w, "miFlyttLinjer");
        QVERIFY(a);
        QCOMPARE(a->text(), T("Flytt markerte ordrelinjer til ny ordre..."));
        a->trigger();
        // With nothing marked there is a message and no question. The empty caption proves that
        // the confirmation did not come up.
        if (names.isEmpty()) {
            QCOMPARE(
                fx.prompt.texts(),
                QStringList{T("Du må minst velge en ordrelinje for overføring til ny ordre!")});
            QVERIFY(m.caption.isEmpty());
        } else {
            QCOMPARE(m.caption, T("Flytting av ordrelinjer"));
            for (const QString &n : names)
                QVERIFY2(m.text.contains(QStringLiteral(" - ") + n), qPrintable(m.text));
            // In the grid's order, whatever order they were marked in.
            QVERIFY(m.text.indexOf(names.first()) < m.text.indexOf(names.last()) ||
                    names.size() == 1);
        }
        // Declined or refused: the lines stay where they are.
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 2")).toInt(),
            10);
        QCOMPARE(fx.om->tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger(), 2);
    }

    void unknownArticleBecomesANewArticle()
    {
        Fixture fx(T("insert into leverandor (le_id, le_navn) values (10, 'Grossisten');"));
        fx.artikler();
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // The line rules ask and leave the number for the window.
        fx.prompt.answer(platform::Button::Ok);
        fx.prompt.answer(platform::Button::Yes);
        Dataset &l = *fx.om->qryOrdrelinje;
        l.append();
        // Setting the number runs the line's rules, which stop the editing by throwing. The
        // exception carries no message and is caught here, as the window's normal event handling
        // would do. The number has been put aside in OpprettVaId before that.
        try {
            l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(QStringLiteral("NYTT-FILTER"));
        } catch (const platform::SilentAbort &) {
        }
        QCOMPARE(fx.om->OpprettVaId, QStringLiteral("NYTT-FILTER"));
        // The window makes the article once the line's editing has unwound.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare where va_id = 'NYTT-FILTER'"))
                     .toInt(),
                 0);
        // The article is made from the event loop and not inside the rule, because the line is
        // still being edited there. The count is therefore 0 before this call and 1 after it.
        QCoreApplication::processEvents();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare where va_id = 'NYTT-FILTER'"))
                     .toInt(),
                 1);
        QVERIFY(frmVare && frmVare->isVisible());
        QCOMPARE(fx.vm->tblVare->fieldByName(QStringLiteral("VA_ID")).asString(),
                 QStringLiteral("NYTT-FILTER"));
        QCOMPARE(frmVare->findChild<QLineEdit *>(QStringLiteral("dbedVa_Id"))->text(),
                 QStringLiteral("NYTT-FILTER"));
        // Cleared once used, so that a later call does not make the article a second time. The
        // direct call below with nothing waiting confirms this.
        QVERIFY(fx.om->OpprettVaId.isEmpty());
        // Nothing asked for: nothing is made.
        const int artikler = fx.scalar(QStringLiteral("select count(*) from vare")).toInt();
        w.OpprettVare();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare")).toInt(), artikler);
    }

    void newArticleThatCannotBeStoredIsClearedAndReported()
    {
        // No supplier at all: the article register refuses the article.
        Fixture fx;
        fx.artikler();
        TfrmOrdre &w = fx.vindu();
        fx.om->OpprettVaId = QStringLiteral("NYTT-FILTER");
        // guarded() takes the exception from the refused article, so the reason ends up with the
        // prompt and does not end the test.
        platform::guarded([&w] { w.OpprettVare(); });
        QCOMPARE(fx.prompt.texts(), QStringList{T("Varen må ha en leverandør")});
        // The number must be forgotten after a failure as well, otherwise the same refused article
        // would be tried again at the next opportunity.
        QVERIFY(fx.om->OpprettVaId.isEmpty());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from vare where va_id = 'NYTT-FILTER'"))
                     .toInt(),
                 0);
    }

    void documentPagesMarkedAndListed_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("messages");
        QTest::newRow("neither") << 0 << 0;
        QTest::newRow("pictures") << 2 << 0;
        QTest::newRow("messages") << 0 << 1;
        QTest::newRow("both") << 1 << 3;
    }
    void documentPagesMarkedAndListed()
    {
        QFETCH(int, pictures);
        QFETCH(int, messages);
        Fixture fx;
        // The first entries are pictures and the rest are messages, told apart by do_dk_id: 6 and
        // 4 here. A message uses the same columns in another way, with the phone number as
        // description and the text in the file name column.
        for (int i = 0; i < pictures + messages; ++i)
            fx.dm->dbMain->exec(
                QStringLiteral("insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, "
                               "do_dato, do_filnavn, do_or_id) values (:id, 500, :dk, :b, "
                               "'2026-12-15 10:30', :f, 2)"),
                {{QStringLiteral("id"), 10 + i},
                 {QStringLiteral("dk"), i < pictures ? 6 : 4},
                 {QStringLiteral("b"), i < pictures ? QStringLiteral("Skade venstre dør %1").arg(i)
                                                    : QStringLiteral("98765432")},
                 {QStringLiteral("f"), i < pictures ? QStringLiteral("bilde%1.jpg").arg(i)
                                                    : QStringLiteral("Bilen er klar")}});
        // Another order's picture is not this order's.
        fx.dm->dbMain->exec(QStringLiteral(
            "insert into dokument (do_id, do_ku_id, do_dk_id, do_beskrivelse, do_dato, "
            "do_filnavn, do_or_id) values (99, 500, 6, 'Annen', '2026-12-01', 'x.jpg', 1)"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTabWidget *t = w.ui->pgcTekster;
        // The icon on the tab tells that there is something on the page before it is opened, so it
        // is checked before the pages are changed.
        QCOMPARE(t->tabIcon(t->indexOf(w.ui->tsBilder)).isNull(), pictures == 0);
        QCOMPARE(t->tabIcon(t->indexOf(w.ui->tsSms)).isNull(), messages == 0);
        // The list belongs to the page in front. The row count must be the order's own pictures,
        // without the one that belongs to order 1.
        t->setCurrentWidget(w.ui->tsBilder);
        QAbstractItemModel *bilder = w.ui->dbgBilder->model();
        QCOMPARE(bilder->rowCount(), pictures);
        QCOMPARE(bilder->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Beskrivelse"));
        QCOMPARE(bilder->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dato"));
        if (pictures)
            QCOMPARE(bilder->index(0, 1).data().toString(), QStringLiteral("15.12.2026 10:30"));
        t->setCurrentWidget(w.ui->tsSms);
        QAbstractItemModel *sms = w.ui->dbgOrdreSms->model();
        QCOMPARE(sms->rowCount(), messages);
        QCOMPARE(sms->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sendt til"));
        QCOMPARE(sms->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Melding"));
        // Column 2 is the message text, which comes from the file name column of the table.
        if (messages)
            QCOMPARE(sms->index(0, 2).data().toString(), QStringLiteral("Bilen er klar"));
        // Leaving the pictures page closes their query.
        QVERIFY(!fx.om->qryOrdreDokument->isActive());
        // Another order without documents carries no marks.
        // The other order has a picture of its own and no messages.
        fx.sok(w, QStringLiteral("1001"));
        // The marks must follow the order: order 1 has one picture and no messages, so one icon
        // stays or appears and the other goes.
        QVERIFY(!t->tabIcon(t->indexOf(w.ui->tsBilder)).isNull());
        QVERIFY(t->tabIcon(t->indexOf(w.ui->tsSms)).isNull());
    }

    void partPictureOfTheLine_data()
    {
        QTest::addColumn<QString>("bildefil");  // va_bildefil of OLJEFILTER
        QTest::addColumn<QString>("monster");   // its tyre pattern
        QTest::addColumn<QStringList>("files"); // in the picture folder
        QTest::addColumn<QString>("shown");     // empty: no picture
        // The article's own picture wins although a file with the article number is there as well.
        // If a .jpg is missing, the .bmp of the same name is used. The tyre pattern is tried when
        // the article has neither, and a folder with just an unrelated file gives no picture.
        QTest::newRow("own picture")
            << "filter.png"
            << "" << QStringList{"filter.png", "OLJEFILTER.jpg"} << "filter.png";
        QTest::newRow("by article number")
            << ""
            << "" << QStringList{"OLJEFILTER.jpg"} << "OLJEFILTER.jpg";
        QTest::newRow("own picture as bitmap") << "filter.jpg"
                                               << "" << QStringList{"filter.bmp"} << "filter.bmp";
        QTest::newRow("tyre pattern") << ""
                                      << "Nordic" << QStringList{"Nordic.jpg"} << "Nordic.jpg";
        QTest::newRow("tyre pattern as bitmap")
            << ""
            << "Nordic" << QStringList{"Nordic.bmp"} << "Nordic.bmp";
        QTest::newRow("none") << ""
                              << "Nordic" << QStringList{"ANNET.jpg"} << "";
    }
    void partPictureOfTheLine()
    {
        QFETCH(QString, bildefil);
        QFETCH(QString, monster);
        QFETCH(QStringList, files);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        for (const QString &f : files) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            // Real images are written, since an empty file could not be loaded into a pixmap. With
            // nullptr the format is taken from the file name; for bitmaps it is given directly.
            QVERIFY(img.save(dir.filePath(f), f.endsWith(QLatin1String(".bmp")) ? "BMP" : nullptr));
        }
        Fixture fx;
        fx.tiLinjer(2);
        // nullif turns the empty text into null, so the rows without a picture of their own have
        // the column unset.
        fx.dm->dbMain->exec(QStringLiteral("update vare set va_bildefil = nullif(:f, '') "
                                           "where va_id = 'OLJEFILTER'"),
                            {{QStringLiteral("f"), bildefil}});
        if (!monster.isEmpty())
            fx.dm->dbMain->exec(QStringLiteral("insert into dekk (de_va_id, de_dimensjon, de_pris, "
                                               "de_plyrating, de_monster) values "
                                               "('OLJEFILTER', '205/55R16', 0, 0, :m)"),
                                {{QStringLiteral("m"), monster}});
        // The folder is stored with a closing slash and before the window opens.
        Installasjon().TheRegistry->writeString(QStringLiteral("Images"), QStringLiteral("Path"),
                                             dir.path() + QLatin1Char('/'));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        // The picture page is brought to the front before the line is chosen, so the picture is
        // loaded for the line the cursor moves to.
        w.ui->pcTop->setCurrentWidget(w.ui->tsImage);
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setCurrentIndex(g->model()->index(1, 1));
        QCOMPARE(fx.om->qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).asString(),
                 QStringLiteral("OLJEFILTER"));
        // The path used is read from a property on the picture widget. The name alone is compared,
        // since the folder is a temporary one.
        const QString fil = w.ui->imgBilde->property("Fil").toString();
        QCOMPARE(fil.isEmpty() ? QString() : QFileInfo(fil).fileName(), shown);
        QCOMPARE(w.ui->imgBilde->pixmap().isNull(), shown.isEmpty());
        if (!shown.isEmpty())
            QVERIFY(w.ui->sboxImages->isHidden());
        // Another line without a picture clears it.
        g->setCurrentIndex(g->model()->index(4, 1));
        // The brake pads have no picture. Keeping the oil filter's picture there would show the
        // wrong part.
        QVERIFY(w.ui->imgBilde->pixmap().isNull());
    }

    void supplierLinkFollowsTheLine()
    {
        Fixture fx(T("insert into leverandor (le_id, le_navn, le_web) values "
                     "(10, 'Filterlageret', 'https://filter.example/katalog'), (11, 'Uten', null);"
                     "update vare set va_le_id = 10 where va_id = 'OLJEFILTER';"
                     "update vare set va_le_id = 11 where va_id = 'LUFTFILTER';"));
        fx.tiLinjer(2);
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        QTableView *g = w.dbgOrdrelinjeNy();
        g->setCurrentIndex(g->model()->index(1, 1));
        // The button appears for a line whose supplier has a web address and goes away for one
        // whose supplier has none, so it must be set again at each change of line.
        QVERIFY(!w.ui->sbLevUrl->isHidden());
        w.ui->sbLevUrl->click();
        QCOMPARE(fx.launcher.urls,
                 QList<QUrl>{QUrl(QStringLiteral("https://filter.example/katalog"))});
        g->setCurrentIndex(g->model()->index(2, 1));
        QVERIFY(w.ui->sbLevUrl->isHidden());
    }

    void webOrderLockedWhenCentrallyManaged_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("locked");
        // Two things must come together: central control and an order marked as a web order. The
        // mark is given with a leading blank and in small letters to show that neither matters. In
        // the last row the same word in capitals locks nothing, as the shop is not centrally
        // controlled.
        QTest::newRow("central web order") << true << " nettordre" << true;
        QTest::newRow("central shop order") << true << "" << false;
        QTest::newRow("web order, not central") << false << "NETTORDRE" << false;
    }
    void webOrderLockedWhenCentrallyManaged()
    {
        QFETCH(bool, central);
        QFETCH(QString, system);
        QFETCH(bool, locked);
        Fixture fx;
        fx.tiLinjer(2);
        fx.dm->dbMain->exec(
            QStringLiteral("update ordre set or_tovriksystemid = :s where or_id = 2"),
            {{QStringLiteral("s"), system}});
        // Set before the window opens and after the fixture has started.
        Driftsmodus().UlmaroStyrt = central;
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        Ui::frmOrdre &u = *w.ui;
        // All of these can change the lines or the totals, so they are locked together. The grid
        // is locked in a different way, by taking away everything that would start editing, which
        // still lets the user move around and read.
        for (QWidget *b :
             std::initializer_list<QWidget *>{u.sbSettInn, u.sbNyOrdrelinje, u.sbtnSlettLinje,
                                              u.sbHentbestilling, u.sbtnFastpris, u.pnlBottom})
            QCOMPARE(b->isEnabled(), !locked);
        QCOMPARE(w.dbgOrdrelinjeNy()->editTriggers() == QAbstractItemView::NoEditTriggers, locked);
        // The next order is the shop's own again.
        fx.sok(w, QStringLiteral("1001"));
        // The lock belongs to the order and not to the window. Order 1 has no such mark, so the
        // controls must be free again.
        QVERIFY(u.sbNyOrdrelinje->isEnabled());
    }

    void fixedPriceFromTheTotalsMenu()
    {
        Fixture fx(QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, "
                                  "ol_levert, ol_pris, ol_mvakode, ol_enhet, ol_linjenr) values "
                                  "(801, 2, 'OLJE5W30', 'OLJE', 2, 100, 1, 'STK', 1000);"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1002"));
        int shown = 0;
        // The dialog is declined each time, so the order stays the same and the counter can be
        // followed from 0 to 2.
        fx.prompt.onDialog(QStringLiteral("frmFastPris"), [&](QDialog &) {
            ++shown;
            return int(QDialog::Rejected);
        });
        // The right button opens the menu, not the dialog.
        QTest::mouseClick(w.ui->dbtSumInklMva, Qt::RightButton);
        QCOMPARE(shown, 0);
        auto *pm = w.findChild<QMenu *>(QStringLiteral("pmFastpris"));
        QVERIFY(pm);
        QCOMPARE(pm->actions().value(0)->text(), QStringLiteral("Gi fastpris..."));
        // The menu item opens the dialog once, and the left button on the total opens it a second
        // time without the menu.
        pm->actions().value(0)->trigger();
        QCOMPARE(shown, 1);
        QTest::mouseClick(w.ui->dbtSumInklMva, Qt::LeftButton);
        QCOMPARE(shown, 2);
    }

    void statusBarShowsAppointmentAndCustomer()
    {
        // Order 1 gets an appointment and order 2 another customer, so each of the two fields has
        // to change when the order does. The appointment belongs to the employee with id 7.
        Fixture fx(T("insert into kunde (ku_id, ku_navn, ku_bt_id) values (501, 'Kari Hansen', 3);"
                     "update ordre set or_ku_id = 501 where or_id = 2;"
                     "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
                     "(1, 7, 1, '2030-01-10 08:00', '2030-01-10 09:30');"));
        TfrmOrdre &w = fx.vindu();
        auto text = [&fx](const char *name) {
            return fx.main->findChild<QLabel *>(QString::fromLatin1(name))->text();
        };
        fx.sok(w, QStringLiteral("1001"));
        QCOMPARE(text("barbtnStatusbarAppointment"), QStringLiteral("08:00-09:30"));
        QCOMPARE(text("barbtnStatusbarCustomer"), QStringLiteral("Ola Nordmann"));
        fx.sok(w, QStringLiteral("1002"));
        // Order 2 has no appointment. The times of order 1 must be replaced by the placeholder and
        // not be left standing.
        QCOMPARE(text("barbtnStatusbarAppointment"), QStringLiteral("<Ingen avtale>"));
        QCOMPARE(text("barbtnStatusbarCustomer"), QStringLiteral("Kari Hansen"));
    }

    // Esc ("&Avbryt") throws away only what the clerk agrees to lose: a record with
    // nothing typed is cancelled silently, typed changes are asked for; No keeps all of
    // it, Yes leaves every control showing the order as it is stored.
    void escapeAsksBeforeTypedChangesAreLost_data()
    {
        QTest::addColumn<QString>("typed"); // what the clerk did before Esc
        QTest::addColumn<int>("answer");    // -1: no question expected, 0: No, 1: Yes
        // The number is the answer to the question, with -1 for no question at all. A new order
        // with nothing typed and a stored order just looked at are the silent cases.
        QTest::newRow("new order, nothing typed") << "nothing" << -1;
        QTest::newRow("new order with its customer, No") << "customer" << 0;
        QTest::newRow("new order with its customer, Yes") << "customer" << 1;
        QTest::newRow("new order with a line, No") << "line" << 0;
        QTest::newRow("new order with a line, Yes") << "line" << 1;
        QTest::newRow("stored order shown") << "stored" << -1;
        QTest::newRow("stored order's text edited, No") << "edited" << 0;
        QTest::newRow("stored order's text edited, Yes") << "edited" << 1;
    }
    void escapeAsksBeforeTypedChangesAreLost()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        // Order 3 gets a line of 2 × 500, so that the order shown after a discarded new one has a
        // line and a total of its own. With an empty order it could not be seen whether the window
        // had been filled again.
        Fixture fx(T("insert into kunde (ku_id, ku_navn, ku_bt_id) values (501, 'Kari Hansen', 3);"
                     "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, "
                     "ol_pris, ol_mvakode, ol_linjenr) values "
                     "(700, 3, 'ARB', 'ARBEID SERVICE', 2, 500, 1, 1000);"));
        TfrmOrdre &w = fx.vindu();
        QTableView *grid = w.dbgOrdrelinjeNy();
        auto *kunde = frmOrdrekunde->findChild<QLineEdit *>(T("dblcOrdreKunde"));
        QVERIFY(kunde);
        auto status = [&fx](const char *name) {
            return fx.main->findChild<QLabel *>(QString::fromLatin1(name))->text();
        };
        auto cellText = [grid](int row, const char *column) {
            const int col = TfrmOrdre::ColumnNames().indexOf(QString::fromLatin1(column));
            return grid->model()->index(row, col).data().toString();
        };
        const bool isNew = typed != QLatin1String("stored") && typed != QLatin1String("edited");
        if (!isNew) {
            fx.sok(w, QStringLiteral("1001"));
            QCOMPARE(fx.h("OR_ID").toInt(), 1);
        }
        // For a new order this is an id from 100 upwards with no row in the table; for a stored
        // one it is 1. Both are used below to tell whether anything was saved.
        const int newId = fx.h("OR_ID").toInt();
        if (typed == QLatin1String("customer")) {
            kunde->setFocus();
            kunde->clear();
            // Two letters in the look-up open the picker, and the rest of the name is typed in the
            // picker's own field. Return takes the customer found and closes it.
            QTest::keyClicks(kunde, T("Ka"));
            TfrmVelgOrdrekunde *v = frmOrdrekunde->AVelgOrdrekunde();
            QVERIFY(v->isOpen());
            v->OverrideTimer = true;
            QTest::keyClicks(v->edNavn, T("ri Hansen"));
            QTest::keyClick(v->edNavn, Qt::Key_Return);
            QVERIFY(!v->isOpen());
            QCOMPARE(fx.h("OR_KU_ID").toInt(), 501);
        } else if (typed == QLatin1String("line")) {
            w.ui->sbNyOrdrelinje->click();
            const int col = TfrmOrdre::ColumnNames().indexOf(T("OL_VA_ID1"));
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, col));
            // The article number is written through the model in the same way as an editor does
            // it. The post afterwards completes the line, so the test covers a finished line and
            // not one still being typed.
            grid->model()->setData(grid->model()->index(0, col), T("OLJE5W30"), Qt::EditRole);
            fx.om->qryOrdrelinje->post();
            QCOMPARE(grid->model()->rowCount(), 1);
        } else if (typed == QLatin1String("edited")) {
            w.ui->dbmTekstOrdre->setFocus();
            w.ui->dbmTekstOrdre->selectAll();
            QTest::keyClicks(w.ui->dbmTekstOrdre, T("Ny tekst"));
            QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Edit);
        }
        // Taken just before Esc, so that the answer No can be checked against exactly what was on
        // the screen.
        const QString kundeFor = kunde->text();
        const QString sumFor = w.ui->dbtSumInklMva->text();
        const int linjerFor = grid->model()->rowCount();
        // An answer is queued only if a question is expected. The texts compared next would show a
        // question that came without one.
        if (answer >= 0)
            fx.prompt.answer(answer ? platform::Button::Yes : platform::Button::No);
        fx.act("actiCancel")->trigger();
        QCOMPARE(fx.prompt.texts(),
                 answer >= 0 ? QStringList{T("Vil du forkaste endringene?")} : QStringList());
        if (answer == 0) {
            // Everything stays as it was, still unsaved.
            QCOMPARE(fx.h("OR_ID").toInt(), newId);
            QCOMPARE(fx.om->tblOrdre->state(), isNew ? DatasetState::Insert : DatasetState::Edit);
            QCOMPARE(kunde->text(), kundeFor);
            QCOMPARE(w.ui->dbtSumInklMva->text(), sumFor);
            QCOMPARE(grid->model()->rowCount(), linjerFor);
            if (typed == QLatin1String("line"))
                QCOMPARE(cellText(0, "OL_VA_ID1"), T("OLJE5W30"));
            if (typed == QLatin1String("edited"))
                QCOMPARE(w.ui->dbmTekstOrdre->toPlainText(), T("Ny tekst"));
            // A new order must still be missing from the table after No, so keeping the typed data
            // has not saved it on the way.
            QCOMPARE(fx.scalar(T("select count(*) from ordre where or_id = %1").arg(newId)).toInt(),
                     isNew ? 0 : 1);
            return;
        }
        // Discarded: the window shows an order as it is stored, nothing of what was typed.
        QVERIFY(!fx.om->tblOrdre->isEditing());
        QCOMPARE(fx.scalar(T("select count(*) from ordre where or_id >= 100")).toInt(), 0);
        const int shown = fx.h("OR_ID").toInt();
        // After a discarded new order the window goes to a stored one, which is order 3 here. A
        // discarded edit stays on order 1.
        QCOMPARE(shown, isNew ? 3 : 1);
        // Reads the expected values from the table for the order now shown, so the comparisons
        // below hold the window against what is stored and not against fixed texts.
        auto stored = [&fx, shown](const char *sql) {
            return fx.scalar(QString::fromLatin1(sql).arg(shown));
        };
        const QString kundenavn =
            stored("select ku_navn from ordre join kunde on ku_id = or_ku_id where or_id = %1")
                .toString();
        QCOMPARE(kunde->text(), kundenavn);
        QCOMPARE(status("barbtnStatusbarCustomer"), kundenavn);
        QCOMPARE(grid->model()->rowCount(),
                 stored("select count(*) from ordrelinje where ol_or_id = %1").toInt());
        QCOMPARE(w.ui->dbtTilbudsnr->text(), QString::number(shown));
        QVERIFY2(!status("statusbarOrdrenr").contains(T("<Ny>")),
                 qPrintable(status("statusbarOrdrenr")));
        // 2 × 500 with 25 % VAT on the quote, no lines on order 1001.
        QCOMPARE(w.ui->dbtSumInklMva->text(),
                 isNew ? T("1 250,00").replace(QLatin1Char(' '), QChar(0x00A0)) : T("0,00"));
        if (typed == QLatin1String("edited"))
            QCOMPARE(w.ui->dbmTekstOrdre->toPlainText(), T("Service 60 000 km"));
        // "Ny" after the discard starts a new order without a word.
        fx.act("actiInsert")->trigger();
        // The list of questions is the same as before this action, so no second question was
        // asked: after the discard nothing unsaved is left.
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        QCOMPARE(fx.prompt.texts(),
                 answer >= 0 ? QStringList{T("Vil du forkaste endringene?")} : QStringList());
    }

    // The first quote of a shop thrown away with Esc: no order is stored, so the window
    // shows none; no customer, totals or status of the quote are left behind.
    void discardedFirstQuoteLeavesNothingShown()
    {
        // With no stored orders there is nothing to go back to after the discard, unlike in the
        // test above.
        Fixture fx(T("delete from ordre;"));
        TfrmOrdre &w = fx.vindu();
        auto *kunde = frmOrdrekunde->findChild<QLineEdit *>(T("dblcOrdreKunde"));
        kunde->setFocus();
        kunde->clear();
        QTest::keyClicks(kunde, T("Ol"));
        TfrmVelgOrdrekunde *v = frmOrdrekunde->AVelgOrdrekunde();
        QVERIFY(v->isOpen());
        v->OverrideTimer = true;
        QTest::keyClicks(v->edNavn, T("a Nordmann"));
        QTest::keyClick(v->edNavn, Qt::Key_Return);
        QCOMPARE(kunde->text(), T("Ola Nordmann"));
        QTableView *grid = w.dbgOrdrelinjeNy();
        w.ui->sbNyOrdrelinje->click();
        const int col = TfrmOrdre::ColumnNames().indexOf(T("OL_VA_ID1"));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, col));
        grid->model()->setData(grid->model()->index(0, col), T("ARB"), Qt::EditRole);
        const int pris = TfrmOrdre::ColumnNames().indexOf(T("OL_PRIS1"));
        // The article number alone may not give a price, so one is set. The check that the total
        // is not 0,00 makes sure that there is something to be cleared later.
        grid->model()->setData(grid->model()->index(0, pris), 500, Qt::EditRole);
        fx.om->qryOrdrelinje->post();
        QVERIFY(w.ui->dbtSumInklMva->text() != T("0,00"));
        fx.prompt.answer(platform::Button::Yes);
        fx.act("actiCancel")->trigger();
        QCOMPARE(fx.prompt.texts(), QStringList{T("Vil du forkaste endringene?")});
        // The dataset is empty and not on a new record. Every field read for the screen must cope
        // with having no current order: texts are empty, the total is 0,00 and the customer field
        // shows its placeholder.
        QVERIFY(fx.om->tblOrdre->isEmpty());
        QCOMPARE(fx.scalar(T("select count(*) from ordre")).toInt(), 0);
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(kunde->text(), QString());
        QCOMPARE(w.ui->dbtSumInklMva->text(), T("0,00"));
        QCOMPARE(w.ui->dbtTilbudsnr->text(), QString());
        auto status = [&fx](const char *name) {
            return fx.main->findChild<QLabel *>(QString::fromLatin1(name))->text();
        };
        QVERIFY2(!status("statusbarOrdrenr").contains(T("<Ny>")),
                 qPrintable(status("statusbarOrdrenr")));
        QCOMPARE(status("barbtnStatusbarCustomer"), T("<Ingen kunde>"));
    }

    // Esc with a cell editor open closes the editor only: no question, the typed order
    // stays; the next Esc asks.
    void escapeClosesAnOpenCellEditorFirst()
    {
        Fixture fx;
        // The application's focus widget is known only while one of its windows is active. The
        // test looks for the editor through it and sends keys to it, so it has to wait for the
        // activation first.
        fx.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.main.get()));
        TfrmOrdre &w = fx.vindu();
        QTableView *grid = w.dbgOrdrelinjeNy();
        w.ui->sbNyOrdrelinje->click();
        const int col = TfrmOrdre::ColumnNames().indexOf(T("OL_VA_ID1"));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, col));
        grid->model()->setData(grid->model()->index(0, col), T("OLJE5W30"), Qt::EditRole);
        fx.om->qryOrdrelinje->post();
        const int navn = TfrmOrdre::ColumnNames().indexOf(T("OL_NAVN1"));
        grid->setCurrentIndex(grid->model()->index(0, navn));
        grid->edit(grid->currentIndex());
        // The editor has the focus after edit(). That it lies inside the viewport distinguishes it
        // from the grid and from other controls.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && grid->viewport()->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Escape);
        // The editor is closed and removed through the event loop, so the check is repeated for a
        // while and not made once.
        QTRY_VERIFY(!grid->viewport()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        QCOMPARE(grid->model()->rowCount(), 1);
        // Queued after the first Esc has been checked, so that a question coming too early would
        // have had no answer prepared for it. The second Esc goes to whatever now has the focus.
        fx.prompt.answer(platform::Button::No);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(fx.prompt.texts(), QStringList{T("Vil du forkaste endringene?")});
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // "Ordren er effektuert…" only over an effectuated order: with no order shown, typing
    // a customer or "Ny" starts a new order without a word.
    void lockedMessageOnlyForAnEffectuatedOrder_data()
    {
        QTest::addColumn<QString>(
            "shown"); // "none" after Esc on the only new order, else an order number
        QTest::addColumn<QString>("then"); // "customer" typed, or "new"
        QTest::addColumn<bool>("message");
        // The message belongs to one combination: an effectuated order on the screen and a
        // customer typed into it. New is free to leave such an order, and without any order there
        // is nothing that could be locked.
        QTest::newRow("no order, a customer typed") << "none"
                                                    << "customer" << false;
        QTest::newRow("no order, Ny") << "none"
                                      << "new" << false;
        QTest::newRow("effectuated order, a customer typed") << "1001"
                                                             << "customer" << true;
        QTest::newRow("effectuated order, Ny") << "1001"
                                               << "new" << false;
    }
    void lockedMessageOnlyForAnEffectuatedOrder()
    {
        QFETCH(QString, shown);
        QFETCH(QString, then);
        QFETCH(bool, message);
        Fixture fx(
            shown == QLatin1String("none")
                ? T("delete from ordre;")
                : T("insert into kunde (ku_id, ku_navn, ku_bt_id) values (501, 'Kari Hansen', 3);"
                    "update ordre set or_status = 3 where or_id = 1;"));
        Melding m;
        fangMelding(fx.prompt, m);
        TfrmOrdre &w = fx.vindu();
        if (shown == QLatin1String("none")) {
            // The window opens on a new order with nothing typed. Cancelling it is silent and, as
            // the table is empty, leaves the window without an order.
            fx.act("actiCancel")->trigger();
            QVERIFY(fx.om->tblOrdre->isEmpty());
        } else {
            fx.sok(w, shown);
            QCOMPARE(fx.h("OR_STATUS").toInt(), 3);
        }
        if (then == QLatin1String("customer")) {
            auto *kunde = frmOrdrekunde->findChild<QLineEdit *>(T("dblcOrdreKunde"));
            kunde->setFocus();
            kunde->clear();
            // Typing in the look-up is what starts the change. For the effectuated order it has to
            // be stopped with the message, and otherwise it opens the picker.
            QTest::keyClicks(kunde, T("Ol"));
        } else {
            fx.act("actiInsert")->trigger();
            QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
        }
        QCOMPARE(fx.prompt.texts(),
                 message ? QStringList{T("Ordren er effektuert, fakturert eller slettet og kan "
                                         "ikke endres")}
                         : QStringList());
        if (then == QLatin1String("customer") && !message) {
            // The picker offers the customers; the one chosen starts the new order.
            TfrmVelgOrdrekunde *v = frmOrdrekunde->AVelgOrdrekunde();
            QVERIFY(v->isOpen());
            v->OverrideTimer = true;
            QTest::keyClicks(v->edNavn, T("a Nordmann"));
            QTest::keyClick(v->edNavn, Qt::Key_Return);
            // Choosing the customer creates the order, since there was none to put the customer
            // into.
            QCOMPARE(fx.om->tblOrdre->state(), DatasetState::Insert);
            QCOMPARE(fx.h("OR_KU_ID").toInt(), 500);
            QCOMPARE(fx.prompt.texts(), QStringList());
        }
    }

    void tenLineOrderPicture()
    {
        Fixture fx;
        fx.tiLinjer(1);
        fx.dm->dbMain->execScript(
            T("insert into monteringsvare (mo_nr, mo_va_id, mo_navn) values (1, 'ARB', 'Service'), "
              "(2, 'VISKER', null);"));
        TfrmOrdre &w = fx.vindu();
        fx.sok(w, QStringLiteral("1001"));
        QCOMPARE(fx.om->qryOrdrelinje->rowCount(), 10);
        QCOMPARE(w.dbgOrdrelinjeNy()->model()->rowCount(), 10);
        QCOMPARE(w.dbgOrdrelinjeNy()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Varenummer"));
        QCOMPARE(w.ui->dbtRegnr->text(), QStringLiteral("EK12345"));
        QCOMPARE(w.ui->dbmTekstOrdre->toPlainText(), QStringLiteral("Service 60 000 km"));
        QApplication::processEvents();
        // The folder is made relative to the working folder, and the picture is meant for a person
        // to look at. The test itself requires only that it could be saved.
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(fx.main->grab().save(QStringLiteral("shots/frmOrdre.png")));
        // The customer panel fits its column at this width: nothing to scroll sideways to.
        auto *panel = frmOrdrekunde->findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
        QVERIFY(panel);
        QVERIFY(!panel->horizontalScrollBar()->isVisible());
        for (const char *name : {"cbEier_ku_stop_pkk", "cbEier_ku_stop_dm", "cbKU_SAMLEFAKTURA"}) {
            auto *b = frmOrdrekunde->findChild<QWidget *>(QString::fromLatin1(name));
            // The check box's rectangle is moved into the coordinates of the scroll area's
            // viewport and must lie fully inside it. This finds a box that is cut off even when no
            // scroll bar is shown.
            const QRect r(b->mapTo(panel->viewport(), QPoint()), b->size());
            QVERIFY2(panel->viewport()->rect().contains(r), name);
        }
    }
};

// Creates the application object and runs the slots of the class as tests. The class with Q_OBJECT
// is declared in a source file and not in a header, so its generated meta-object code has to be
// included below, after the class.
QTEST_MAIN(tst_OrdreVindu)
#include "tst_ordrevindu.moc"
