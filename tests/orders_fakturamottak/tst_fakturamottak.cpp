/*
 * Drives the window for invoices received from dealers against a test database and checks the
 * rows, messages and id counters it leaves behind. A case builds a Fixture, which runs the seed
 * script plus the case's own SQL, then opens the window on first use and acts through its buttons,
 * menu actions and fields. Results are mostly read back with SQL, so they show what was stored and
 * not merely what the form displays. Message boxes and search dialogs go to a scripted prompt, so
 * answers and dialog handlers must be registered before the action that needs them. Cases share
 * one test environment, but each builds its own fixture.
 */
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmFakturamottak.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/prompt.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmFakturamottak.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace platform;

namespace {

// Literals with Norwegian letters must pass through here: fromLatin1 would read the two UTF-8
// bytes of "å" as two characters, and comparisons with real messages would fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A head shop with its own customers, and one invoice received from a dealer: three lines,
// every id of the head already valid.
const char *kShop = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (101, 'Avdeling Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (101, 2, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14),
  (8, '30 dager', 30) on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes'), (4, 'Sendes')
  on conflict do nothing;
insert into kundegruppe (kg_id) values (4), (6) on conflict do nothing;
insert into regnskapsavdeling (ra_id, ra_navn) values (3, 'Verksted'), (9, 'Butikk')
  on conflict do nothing;
insert into prosjekt (pr_id, pr_beskrivelse) values (77, 'Flåten') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id) values
  (510, 'Nordmann Holding AS', 8, 4, 6);
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id, ku_fakt_eier_id) values
  (500, 'Ola Nordmann', 3, 2, 4, 510);
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id) values
  (520, 'Dekkhuset Vest AS', 3, 2, 4);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisut, va_prisinn) values
  ('A1', 'Dekk 205/55R16', 5, 0, 1000, 600), ('B2', 'Montering', 5, 0, 200, 0),
  ('C3', 'Ventil', 5, 0, 50, 12.5);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_ra_id) values (7, 'Kari', 3), (8, 'Per', 9);
update innstill set in_mvasats = 25, in_av_ku_id = 100;
insert into ordreimport (ori_ordrenummer, ori_ku_id, ori_fakturanr, ori_fakturadato, ori_ku_navn,
  ori_forhandler, ori_fra_av_ku_id, ori_dato, ori_fritekst, ori_bilregnr, ori_kunderef,
  ori_motreferanse, ori_faktfritekst, ori_an_id, ori_kmstand, ori_ra_id, ori_tilbudfritekst,
  ori_bileier_id, ori_fakt_ref, ori_pr_id, ori_ob_id, ori_for_kunde_id) values
  (7001, 510, 4711, '2026-12-14', 'Ola Nordmann', 'Dekkhuset Vest AS 00004711', 100,
   '2026-12-14 10:30', 'Skiftet dekk', 'EK12345', 'Ola selv', 42, 'Takk for handelen',
   7, 123456, 3, 'Tilbud fra forhandler', 500, 9001, 77, 'BIL-1', 520);
insert into ordrelinjeimport (oli_ordrenummer, oli_va_id, oli_navn, oli_levert, oli_kostpris,
  oli_pris, oli_rabattprosent, oli_mvakode, oli_enhet, oli_pris_master, oli_rabattprosent_master)
values (7001, 'A1', 'Dekk 205/55R16', 4, 500, 900, 5, 1, 'STK', 950, 2.5),
  (7001, 'B2', 'Montering', 1, 0, 180, 0, 1, 'STK', 200, 0),
  (7001, 'C3', 'Ventil', 4, 10, 45, 0, 1, 'STK', 50, 10);
)";

// Lets a case choose the number of the miscellaneous article. The override reads the member on
// each call, so a case may set divVaId after the fixture is built, as long as it does so before
// showing the details.
class Kontekst : public testsupport::OrdreTestContext
{
public:
    QString divVaId;
    QString DivVaId() const override { return divVaId; }
};

// Everything one case needs: the signed-in context, the scripted prompt, the window and short ways
// into the database. The data modules dm and om come from the base, and the context must live as
// long as they do because open() is handed its address.
struct Fixture : testsupport::OrdreTestModuler
{
    Kontekst ctx;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TfrmFakturamottak> w;
    // The case's own SQL is appended to the seed script and runs with it, before any window
    // exists. It can therefore change seeded rows, and the window first sees the changed data.
    // Extra SQL made of several statements needs its semicolons, since the pieces are simply
    // joined.
    explicit Fixture(const QString &ekstra = QString())
    {
        // Employee 7, accounting department 3 and department 100 equal the values on the seeded
        // invoice. Showing the details, which writes the signed-in values to the head, thus leaves
        // those three fields as they were unless a case changes one side.
        ctx.anId = 7;
        ctx.raId = 3;
        ctx.avKuId = 100;
        open(T(kShop) + ekstra, &ctx);
    }
    ~Fixture()
    {
        // The window must be gone before close(). Members are destroyed after the destructor body,
        // so without this reset the window would outlive the modules whose datasets it shows.
        w.reset();
        close();
    }
    // The window is created and shown on the first call, and later calls return the same one. The
    // moment of the first call matters: SQL run before it is in the list from the start, while SQL
    // run after it changes the tables behind a list already loaded.
    TfrmFakturamottak &vindu()
    {
        if (!w) {
            w = std::make_unique<TfrmFakturamottak>();
            w->show();
        }
        return *w;
    }
    // The head and line datasets are the ones the window itself works on. Moving their cursor or
    // setting a field acts on the window's current invoice, unlike SQL, which goes past it.
    Query &h() { return *om->qryFakturamottak; }
    Query &l() { return *om->tblFakturalinjemottak; }
    Field &hf(const char *n) { return h().fieldByName(QString::fromLatin1(n)); }
    QVariant scalar(const QString &sql) { return dm->dbMain->scalar(sql); }
    int count(const char *sql) { return scalar(QString::fromLatin1(sql)).toInt(); }
    // Runs on the application's own connection but does not refresh the datasets, so a case can
    // use it to play another workstation changing the tables.
    void sql(const QString &s) { dm->dbMain->execScript(s); }
    // Every row of a statement, its columns joined by "|".
    QStringList rows(const QString &s)
    {
        QStringList out;
        QSqlQuery q = dm->dbMain->exec(s);
        while (q.next()) {
            QStringList cols;
            // A database null is written as "null" to keep it apart from an empty text or a zero.
            // A customer found with no dealer found reads "630|630|null", and a boolean column
            // reads "true" or "false".
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    // Finds the button by its object name, so renaming it in the form breaks the cases. The check
    // reports the missing name instead of calling through a null pointer.
    void click(const char *button)
    {
        auto *b = vindu().findChild<QAbstractButton *>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
    }
    // Triggers the action directly, without opening the pop-up menu. This lets a case transfer or
    // delete from the list page without showing the details first, which matters because the
    // details write to the received rows.
    void menu(const char *action)
    {
        auto *a = vindu().findChild<QAction *>(QString::fromLatin1(action));
        QVERIFY2(a, action);
        a->trigger();
    }
    void visDetaljer() { menu("miVisdetaljer"); }
    // Counts the rows of the grid and not of the table, so it tells whether the window refreshed
    // its list after an action.
    int listerader() { return vindu().ui->dbgFakturaMottakDBTableView1->model()->rowCount(); }
};

// The counters before a case, so that a refused transfer can be seen to have taken none.
const char *kTellere = "select coalesce(string_agg(li_navn || '=' || li_nesteid, ',' order by "
                       "li_navn), '') from ledigid where li_navn in "
                       "('OR_ID', 'OR_ORDRENUMMER', 'OL_ID')";

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot of the same name without the ending. The environment is
// built once and stays until the test object goes.
class tst_Fakturamottak : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // The locale is set before any window exists because the list case expects the date in
        // Norwegian form, 14.12.2026.
        testsupport::useNorwegianLocale();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // The list shows the received invoices under their captions, with the dealer's date.
    void listShowsTheReceivedInvoices()
    {
        Fixture f;
        QTableView *v = f.vindu().ui->dbgFakturaMottakDBTableView1;
        QStringList titler;
        for (int c = 0; c < v->model()->columnCount(); ++c)
            titler << v->model()->headerData(c, Qt::Horizontal).toString();
        // The list is wrapped in parentheses because the preprocessor would otherwise take the
        // commas between its braces as separators of macro arguments. The same goes for the other
        // expected lists with several entries.
        QCOMPARE(titler,
                 (QStringList{"Forhandler", "Fakturanr", "Ordrenr", "Fakturadato", "Kunde"}));
        QCOMPARE(v->model()->rowCount(), 1);
        QCOMPARE(v->model()->index(0, 3).data().toString(), QStringLiteral("14.12.2026"));
        QCOMPARE(v->model()->index(0, 4).data().toString(), QStringLiteral("Ola Nordmann"));
        QVERIFY(v->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(f.l().rowCount(), 3);
        // An invoice that arrives while the window is open shows when it is opened again.
        f.sql(QStringLiteral("insert into ordreimport (ori_ordrenummer, ori_fakturanr, "
                             "ori_ku_navn, ori_forhandler) values (7002, 4712, 'Kari', "
                             "'Bil og Dekk AS 00004712');"));
        // Showing the window again is what reloads the list. The window object is only hidden in
        // between, so the view pointer taken above stays valid.
        f.vindu().hide();
        f.vindu().show();
        QCOMPARE(v->model()->rowCount(), 2);
        // The new invoice is expected on top although it was inserted last.
        QCOMPARE(v->model()->index(0, 0).data().toString(),
                 QStringLiteral("Bil og Dekk AS 00004712"));
    }

    // The whole way: details shown, transferred, and the received invoice gone.
    void transferMakesOneOrder()
    {
        Fixture f;
        f.visDetaljer();
        QCOMPARE(f.vindu().ui->pcFakturamotak->currentWidget(),
                 f.vindu().ui->tsFakturamottakDetaljer);
        // Read after the details are shown, since showing them may rewrite the lines, and before
        // the transfer, which deletes them. The columns are chosen to match one by one those read
        // from ordrelinje below, so the two lists can be compared whole.
        const QStringList mottatt = f.rows(QStringLiteral(
            "select oli_va_id, oli_navn, oli_levert, oli_pris_master, oli_rabattprosent_master, "
            "oli_mvakode, oli_enhet from ordrelinjeimport order by oli_id"));
        QCOMPARE(mottatt.size(), 3);
        // A snapshot of the id counters as one text of name=next pairs, sorted by name so that two
        // snapshots can be compared directly.
        const QString tellere = f.scalar(QString::fromLatin1(kTellere)).toString();
        f.click("sbOverfor");
        // An empty list of messages means that the checks before the transfer found nothing to
        // refuse.
        QCOMPARE(f.prompt.texts(), QStringList());

        QCOMPARE(f.count("select count(*) from ordre"), 1);
        // Delivery terms 4, payment terms 8 and customer group 6 are those of the invoice receiver
        // 510; the customer 500 has 2, 3 and 4. The VAT rate 25 is the one set in innstill. The
        // order is dated today and not 2026-12-14, and for the order number the case asks no more
        // than that one was given.
        QCOMPARE(f.rows(QStringLiteral(
                     "select or_ku_id, or_bileier_id, or_for_kunde_id, or_lb_id, or_bt_id, "
                     "or_ku_kg_id, or_status, or_mvasats, or_mvaberegnes, or_fra_av_ku_id, "
                     "or_an_id, or_ra_id, or_bilregnr, or_kunderef, or_motreferanse, or_kmstand, "
                     "or_fakt_ref, or_pr_id, or_ob_id, or_faktfritekst, or_tilbudfritekst, "
                     "or_oppkrav, or_purrekode, or_autoarbeid, or_internfaktura, "
                     "or_vare_alltid_med, or_betalt, or_rabatt, or_frakt, or_arbeid, "
                     "or_oreavrunding, or_ordrenummer is not null, "
                     "or_dato::date = current_date from ordre")),
                 QStringList{T("510|500|520|4|8|6|2|25|1|100|7|3|EK12345|Ola selv|42|123456|"
                               "9001|77|BIL-1|Takk for handelen|Tilbud fra forhandler|0|0|1|0|1|"
                               "0|0|0|0|0|true|true")});
        // The text starts with the dealer's invoice number and date: 4711 and 2026-12-14 become
        // "4711 Dato 141226", followed by a carriage return and line feed and then the text
        // received.
        QCOMPARE(f.scalar(QStringLiteral("select or_fritekst from ordre")).toString(),
                 QStringLiteral("4711 Dato 141226\r\nSkiftet dekk"));
        // The lines as they were received, at the article's cost, numbered from 0 by 1000.
        QStringList linjer = f.rows(QStringLiteral(
            "select ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet "
            "from ordrelinje order by ol_id"));
        // The order takes the price and discount from the _master columns: A1 goes over at 950
        // with 2.5 per cent, not at the 900 with 5 per cent in oli_pris and oli_rabattprosent.
        QCOMPARE(linjer, mottatt);
        // The ordered quantity repeats the delivered one, 4, 1 and 4. The cost is va_prisinn of
        // the article, so A1 gets 600 where the dealer sent 500 and C3 gets 12.5 where the dealer
        // sent 10. The last column shows that each line points to the new order.
        QCOMPARE(f.rows(QStringLiteral("select ol_linjenr, ol_bestilt, ol_kostpris, ol_nettopris, "
                                       "ol_fastprisid, ol_or_id = (select or_id from ordre) "
                                       "from ordrelinje order by ol_id")),
                 (QStringList{"0|4|600|0|0|true", "1000|1|0|0|0|true", "2000|4|12.5|0|0|true"}));
        QCOMPARE(f.count("select count(*) from ordreimport"), 0);
        QCOMPARE(f.count("select count(*) from ordrelinjeimport"), 0);
        QCOMPARE(f.listerader(), 0);
        // A successful transfer must move the counters. This also gives the refused cases their
        // meaning, since they compare the same text and expect it unchanged.
        QVERIFY(f.scalar(QString::fromLatin1(kTellere)).toString() != tellere);
        // Nothing is left to transfer a second time.
        f.click("sbOverfor");
        // With the list empty, a second click must neither fail nor write another order.
        QCOMPARE(f.count("select count(*) from ordre"), 1);
    }

    // Two dealers' invoices with the same order number: each shows, transfers and deletes
    // its own lines only, and the other's stay.
    void sameOrderNumberOfTwoDealers_data()
    {
        // The four rows cross both actions with both dealers. The column egne holds the articles
        // of the invoice acted on, and igjen those that must remain; the two swap places with the
        // dealer.
        QTest::addColumn<QString>("handling");
        QTest::addColumn<int>("rad"); // 0 the second dealer (listed first), 1 the first
        QTest::addColumn<QStringList>("egne");
        QTest::addColumn<QStringList>("igjen");
        const QStringList vest{"A1", "B2", "C3"};
        const QStringList ost{"B2", "C3"};
        QTest::newRow("transfer, second dealer") << QStringLiteral("overfor") << 0 << ost << vest;
        QTest::newRow("transfer, first dealer") << QStringLiteral("overfor") << 1 << vest << ost;
        QTest::newRow("delete, second dealer") << QStringLiteral("slett") << 0 << ost << vest;
        QTest::newRow("delete, first dealer") << QStringLiteral("slett") << 1 << vest << ost;
    }
    void sameOrderNumberOfTwoDealers()
    {
        QFETCH(QString, handling);
        QFETCH(int, rad);
        QFETCH(QStringList, egne);
        QFETCH(QStringList, igjen);
        // Both invoices carry number 7001, so the dealer's text is what tells their lines apart.
        // The seed script leaves oli_forhandler out, hence the update that first marks the three
        // seeded lines as belonging to the first dealer.
        Fixture f(T(R"(
update ordrelinjeimport set oli_forhandler = 'Dekkhuset Vest AS 00004711';
insert into ordreimport (ori_ordrenummer, ori_ku_id, ori_fakturanr, ori_ku_navn, ori_forhandler,
  ori_fra_av_ku_id, ori_an_id, ori_ra_id, ori_bileier_id, ori_for_kunde_id) values
  (7001, 510, 990, 'Ola Nordmann', 'Bilsenteret Øst AS 00000990', 100, 7, 3, 500, 520);
insert into ordrelinjeimport (oli_ordrenummer, oli_forhandler, oli_va_id, oli_navn, oli_levert,
  oli_pris, oli_mvakode, oli_enhet, oli_pris_master, oli_rabattprosent_master) values
  (7001, 'Bilsenteret Øst AS 00000990', 'B2', 'Montering øst', 1, 150, 1, 'STK', 160, 0),
  (7001, 'Bilsenteret Øst AS 00000990', 'C3', 'Ventil øst', 2, 40, 1, 'STK', 45, 0);
)"));
        f.vindu();
        QCOMPARE(f.listerader(), 2);
        // The cursor of the head dataset decides which invoice the menu acts on, and the lines
        // follow it. Row 0 is the first record, and row 1 needs one step on.
        f.h().first();
        if (rad == 1)
            f.h().next();
        const QString forhandler = f.hf("ORI_FORHANDLER").asString();
        // Makes sure the intended dealer is current before anything is transferred or deleted. If
        // the sort order of the list changed, the case would stop here and not go on to test the
        // wrong invoice.
        QCOMPARE(forhandler, rad == 0 ? T("Bilsenteret Øst AS 00000990")
                                      : T("Dekkhuset Vest AS 00004711"));
        QStringList viste;
        for (f.l().first(); !f.l().eof(); f.l().next())
            viste << f.l().fieldByName(QStringLiteral("OLI_VA_ID")).asString();
        // The second dealer must show B2 and C3 and the first A1, B2 and C3; a link by order
        // number alone would show five lines for either.
        QCOMPARE(viste, egne);

        if (handling == QLatin1String("overfor")) {
            f.menu("miOverfor");
            QCOMPARE(f.prompt.texts(), QStringList());
            QCOMPARE(f.rows(QStringLiteral("select ol_va_id from ordrelinje order by ol_id")),
                     egne);
        } else {
            // The answer has to be queued before the menu action, because the question is asked
            // while the action runs.
            f.prompt.answer(Button::Yes);
            f.menu("miSlett");
            QCOMPARE(f.prompt.texts(),
                     QStringList{QStringLiteral("Vil du slette ordrenummer: 7001 ?")});
            // Deleting a received invoice must not leave an order behind.
            QCOMPARE(f.count("select count(*) from ordre"), 0);
        }
        // The other dealer's lines must remain, in their original order and with none missing,
        // although they share the order number.
        QCOMPARE(f.rows(QStringLiteral("select oli_va_id from ordrelinjeimport order by oli_id")),
                 igjen);
        // Comparing the whole list checks two things at once: that one head is left, and that it
        // is the other dealer's.
        QCOMPARE(f.rows(QStringLiteral("select ori_forhandler from ordreimport")),
                 QStringList{rad == 0 ? T("Dekkhuset Vest AS 00004711")
                                      : T("Bilsenteret Øst AS 00000990")});
        QCOMPARE(f.listerader(), 1);
    }

    // Another workstation got there first: no second order.
    void transferOfAnInvoiceGoneMeanwhileMakesNone()
    {
        Fixture f;
        // The window must load its list before the rows are deleted; opened afterwards it would
        // have no invoice to transfer.
        f.vindu();
        // Deletes the head alone. The window still shows the invoice, so the transfer has to find
        // out for itself that the row is gone.
        f.sql(QStringLiteral("delete from ordreimport"));
        f.menu("miOverfor");
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Fakturaen finnes ikke lenger i fakturamottaket. Den kan være "
                               "overført eller slettet av en annen bruker.")});
        QCOMPARE(f.count("select count(*) from ordre"), 0);
        // The three lines without a head stay: a transfer that is turned down must not tidy up
        // after the other user.
        QCOMPARE(f.count("select count(*) from ordrelinjeimport"), 3);
    }

    void refusedWithEveryProblem_data()
    {
        // The column endring is SQL that the fixture runs after the seed script, spoiling an
        // invoice that is otherwise valid. The column tekster is the full list of messages
        // expected, so one entry means a single message box.
        QTest::addColumn<QString>("endring");
        QTest::addColumn<QStringList>("tekster");
        const QString varer =
            T("Varenummer: X1, X2, X3\nEksisterer ikke i varearkivet, og må korrigeres til et "
              "varenummer som eksisterer!");
        // Gives the lines the unknown numbers X1, X2 and X3 in the order of oli_id, which is also
        // the order in which the message must name them.
        const QString linjer = QStringLiteral(
            "update ordrelinjeimport set oli_va_id = 'X' || row_number from "
            "(select oli_id id, row_number() over (order by oli_id) from ordrelinjeimport) n "
            "where oli_id = n.id;");
        QTest::newRow("three unknown articles") << linjer << QStringList{varer};
        // Problems of different kinds share one message: the articles come first, then the head's
        // problem after a line break.
        QTest::newRow("and a department that does not exist")
            << linjer + QStringLiteral("update ordreimport set ori_fra_av_ku_id = 999;")
            << QStringList{varer + T("\nDu må fylle ut et gyldig lager for ordren!")};
        QTest::newRow("invoice receiver")
            << "update ordreimport set ori_ku_id = 999;"
            << QStringList{
                   T("Du må fylle ut et gyldig kundenummer for fakturamottaker på ordren!")};
        // A missing number is refused with the same text as one that matches no customer.
        QTest::newRow("no invoice receiver")
            << "update ordreimport set ori_ku_id = null;"
            << QStringList{
                   T("Du må fylle ut et gyldig kundenummer for fakturamottaker på ordren!")};
        QTest::newRow("employee") << "update ordreimport set ori_an_id = 99;"
                                  << QStringList{T("Du må fylle ut en gyldig ansatt for ordren!")};
        QTest::newRow("accounting department")
            << "update ordreimport set ori_ra_id = 99;"
            << QStringList{T("Du må fylle ut en gyldig avdeling for ordren!")};
        QTest::newRow("customer") << "update ordreimport set ori_bileier_id = 999;"
                                  << QStringList{
                                         T("Du må fylle ut et gyldig kundenummer på ordren!")};
        QTest::newRow("on behalf of the dealer")
            << "update ordreimport set ori_for_kunde_id = 999;"
            << QStringList{T("Du må fylle ut et gyldig kundenummer for \"på vegne av forhander\" "
                             "på ordren!")};
        // Fixes the order of the head's problems: receiver, department, employee, accounting
        // department, customer and finally the customer acted for. The expected value is a single
        // entry with line breaks, not six messages.
        QTest::newRow("all of the head at once")
            << "update ordreimport set ori_ku_id = 991, ori_fra_av_ku_id = 992, ori_an_id = 993, "
               "ori_ra_id = 994, ori_bileier_id = 995, ori_for_kunde_id = 996;"
            << QStringList{T("Du må fylle ut et gyldig kundenummer for fakturamottaker på ordren!\n"
                             "Du må fylle ut et gyldig lager for ordren!\n"
                             "Du må fylle ut en gyldig ansatt for ordren!\n"
                             "Du må fylle ut en gyldig avdeling for ordren!\n"
                             "Du må fylle ut et gyldig kundenummer på ordren!\n"
                             "Du må fylle ut et gyldig kundenummer for \"på vegne av forhander\" "
                             "på ordren!")};
    }
    // Transferred from the list as received: refused with one message, nothing written.
    void refusedWithEveryProblem()
    {
        QFETCH(QString, endring);
        QFETCH(QStringList, tekster);
        Fixture f(endring);
        const QString tellere = f.scalar(QString::fromLatin1(kTellere)).toString();
        // Selecting all columns means that a transfer which is refused may not alter even a text
        // field of the received rows.
        const QStringList foer = f.rows(QStringLiteral("select * from ordreimport"));
        const QStringList linjerFoer =
            f.rows(QStringLiteral("select * from ordrelinjeimport order by oli_id"));
        // The menu is used from the list on purpose. Showing the details would write the signed-in
        // department, employee and accounting department over the bad values, for example 7 over
        // employee 99, and the problem would be gone before the check.
        f.menu("miOverfor");
        QCOMPARE(f.prompt.texts(), tekster);
        QCOMPARE(f.count("select count(*) from ordre"), 0);
        QCOMPARE(f.count("select count(*) from ordrelinje"), 0);
        QCOMPARE(f.rows(QStringLiteral("select * from ordreimport")), foer);
        QCOMPARE(f.rows(QStringLiteral("select * from ordrelinjeimport order by oli_id")),
                 linjerFoer);
        // The counters must stand where they were, so a refused transfer uses up no order number
        // or id.
        QCOMPARE(f.scalar(QString::fromLatin1(kTellere)).toString(), tellere);
        QCOMPARE(f.listerader(), 1);
    }

    void customerByName_data()
    {
        QTest::addColumn<QString>("kunder"); // id:name,...
        QTest::addColumn<QString>("navn");
        QTest::addColumn<int>("funnet"); // -1: nobody
        QTest::newRow("any case") << "640:DEKKSENTERET AS"
                                  << "Dekksenteret" << 640;
        // Customer 642 is inserted first, yet 641 must be found: the lowest number wins, not the
        // oldest row.
        QTest::newRow("lowest number first") << "642:Felg B,641:Felg A"
                                             << "felg" << 641;
        // An empty text begins every name, so without a rule of its own this search would return
        // some customer.
        QTest::newRow("empty start finds nobody") << "643:Aase"
                                                  << "" << -1;
        // The stored name really starts with two blanks, so a plain comparison would find 644. A
        // search text of blanks alone has to count as empty.
        QTest::newRow("blanks find nobody") << "644:  Aase"
                                            << "  " << -1;
        // As a wildcard the percent sign would also match "100x Dekk AS", and 645 would win as the
        // lower number. Getting 646 shows that the sign is compared as text.
        QTest::newRow("percent is text") << "645:100x Dekk AS,646:100% Dekk AS"
                                         << "100% Dekk" << 646;
        // As a wildcard the underscore would match the x in "AxB Bil" and give 647.
        QTest::newRow("underscore is text") << "647:AxB Bil,648:A_B Bil"
                                            << "a_b" << 648;
        // The C++ literals hold one backslash each. In a LIKE pattern a backslash is the escape
        // character, so unless it is escaped itself the search would look for "ab" and miss the
        // customer.
        QTest::newRow("backslash is text") << "649:A\\B Bil"
                                           << "a\\b" << 649;
        QTest::newRow("begun, not contained") << "650:Store Hjul AS"
                                              << "Hjul" << -1;
    }
    void customerByName()
    {
        QFETCH(QString, kunder);
        QFETCH(QString, navn);
        QFETCH(int, funnet);
        Fixture f;
        for (const QString &k : kunder.split(QLatin1Char(','))) {
            // The number and name are split at the first colon. They are then sent as bound
            // values, so percent signs and backslashes reach the table as written.
            const int kolon = k.indexOf(QLatin1Char(':'));
            f.dm->dbMain->exec(
                QStringLiteral("insert into kunde (ku_id, ku_navn) values (:id, :n)"),
                {{QStringLiteral("id"), k.left(kolon).toInt()},
                 {QStringLiteral("n"), k.mid(kolon + 1)}});
        }
        // Calls the lookup directly, without a window, after the customers are in place.
        const QVariant v = f.om->FinnKundeMedNavnstart(navn);
        // Null is turned into -1 because toInt() on a null value gives 0, which could be mistaken
        // for a number found.
        QCOMPARE(v.isNull() ? -1 : v.toInt(), funnet);
    }

    void detailsFindTheCustomers_data()
    {
        QTest::addColumn<QString>("kunder");
        QTest::addColumn<QString>("kuNavn");
        QTest::addColumn<QString>("forhandler");
        QTest::addColumn<QString>("forventet"); // bileier|fakturamottaker|for kunde
        // "Hjulsenteret Vest AS 0042": 25 characters; 17 of them, then 12.
        QTest::newRow("dealer by its first 17 characters")
            << "610:Hjulsenteret Øst,620:Hjulsenteret Vest AS"
            << "Ola Nordmann"
            << "Hjulsenteret Vest AS 0042"
            << "500|510|620";
        // No customer begins with the 17 characters "Hjulsenteret Vest", so the 12 of
        // "Hjulsenteret" are tried and find 610 despite the small first letter. In the row above
        // both customers match the 12, but the longer start is tried first and gives 620.
        QTest::newRow("dealer by its first 12 characters") << "610:hjulsenteret øst"
                                                           << "Ola Nordmann"
                                                           << "Hjulsenteret Vest AS 0042"
                                                           << "500|510|610";
        // "Kari Bilsen Oslo" has 16 characters; without the last 5 it is "Kari Bilsen", which
        // finds 630. That customer names no other invoice receiver and so becomes the receiver
        // too, unlike 500, whose receiver is 510.
        QTest::newRow("customer by the name less 5 characters") << "630:Kari Bilsen"
                                                                << "Kari Bilsen Oslo"
                                                                << "Hjulsenteret Vest AS 0042"
                                                                << "630|630|null";
        // Taking 5 characters from "Zoe" leaves nothing, and an empty start must not pick some
        // customer from the seed script.
        QTest::newRow("a short name that begins nobody's finds nobody")
            << ""
            << "Zoe"
            << "Hjulsenteret Vest AS 0042"
            << "null|null|null";
        // With the percent sign as a wildcard, "50x rabatt AS" would match as well and 660 would
        // win as the lower number.
        QTest::newRow("a name holding a percent matches only itself")
            << "660:50x rabatt AS,661:50% rabatt AS"
            << "50% rabatt AS"
            << "Hjulsenteret Vest AS 0042"
            << "661|661|null";
    }
    // With the customers not yet set, the names the dealer wrote find them.
    void detailsFindTheCustomers()
    {
        QFETCH(QString, kunder);
        QFETCH(QString, kuNavn);
        QFETCH(QString, forhandler);
        QFETCH(QString, forventet);
        Fixture f;
        // One data row adds no customers. Without SkipEmptyParts its empty text would still give
        // one part, and a customer with number 0 and no name would be inserted.
        for (const QString &k : kunder.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int kolon = k.indexOf(QLatin1Char(':'));
            f.dm->dbMain->exec(
                QStringLiteral("insert into kunde (ku_id, ku_navn) values (:id, :n)"),
                {{QStringLiteral("id"), k.left(kolon).toInt()},
                 {QStringLiteral("n"), k.mid(kolon + 1)}});
        }
        // All three numbers are cleared so that each one has to be found from the names. This
        // happens before visDetaljer opens the window, which therefore loads the cleared row.
        f.dm->dbMain->exec(
            QStringLiteral("update ordreimport set ori_bileier_id = null, "
                           "ori_ku_id = null, ori_for_kunde_id = null, "
                           "ori_ku_navn = :navn, ori_forhandler = :forh"),
            {{QStringLiteral("navn"), kuNavn}, {QStringLiteral("forh"), forhandler}});
        f.visDetaljer();
        QCOMPARE(f.prompt.texts(), QStringList());
        // The table is read without a click on sbLagre, so showing the details must itself have
        // stored the customers found.
        QCOMPARE(f.rows(QStringLiteral("select ori_bileier_id, ori_ku_id, ori_for_kunde_id "
                                       "from ordreimport")),
                 QStringList{forventet});
        if (forventet.startsWith(QLatin1String("null")))
            QCOMPARE(f.vindu().ui->edKundeNavn->text(), QString());
    }

    // The dealer's invoice number and date head the text once, however often it is shown.
    void detailsTwiceAddTheNoteOnce()
    {
        {
            // The inner block destroys this fixture, and with it its window and modules, before
            // the second one is built below.
            Fixture f;
            f.visDetaljer();
            f.vindu().ui->pcFakturamotak->setCurrentWidget(f.vindu().ui->tsFakturamottakListe);
            f.visDetaljer();
            f.vindu().ui->pcFakturamotak->setCurrentWidget(f.vindu().ui->tsFakturamottakListe);
            // This third visit goes through the page control and not the menu, so the note must be
            // guarded on that way in as well.
            f.vindu().ui->pcFakturamotak->setCurrentWidget(f.vindu().ui->tsFakturamottakDetaljer);
            const QString tekst = QStringLiteral("4711 Dato 141226\r\nSkiftet dekk");
            QCOMPARE(f.scalar(QStringLiteral("select ori_fritekst from ordreimport")).toString(),
                     tekst);
            // The form's own text is checked too, since the memo could repeat the note while the
            // table holds it once.
            QCOMPARE(
                f.vindu().ui->memORI_FRITEKST->toPlainText().count(QStringLiteral("4711 Dato")), 1);
        }
        // Without a text of its own the note stands alone.
        Fixture g(QStringLiteral("update ordreimport set ori_fritekst = null;"));
        g.visDetaljer();
        // With nothing to follow it, the note must end without a line break.
        QCOMPARE(g.scalar(QStringLiteral("select ori_fritekst from ordreimport")).toString(),
                 QStringLiteral("4711 Dato 141226"));
        QCOMPARE(g.prompt.texts(), QStringList());
    }

    void detailsTakeTheSignedIn_data()
    {
        QTest::addColumn<int>("avKuId");
        QTest::addColumn<int>("anId");
        QTest::addColumn<int>("raId");
        QTest::addColumn<QString>("forventet"); // department|employee|accounting department
        QTest::newRow("employee of a department") << 101 << 8 << 9 << "101|8|9";
        // The received department is 101, but an employee without one gets 100 from the setting
        // in_av_ku_id. Employee 8 and accounting department 9 are still taken from the sign-in.
        QTest::newRow("employee without a department") << 0 << 8 << 9 << "100|8|9";
        // With nobody signed in, employee 7 and accounting department 3 stay as received. The
        // department does not: it changes from 101 to the setting's 100.
        QTest::newRow("nobody signed in: the setting's department") << 0 << 0 << 0 << "100|7|3";
    }
    void detailsTakeTheSignedIn()
    {
        QFETCH(int, avKuId);
        QFETCH(int, anId);
        QFETCH(int, raId);
        QFETCH(QString, forventet);
        Fixture f(QStringLiteral("update ordreimport set ori_fra_av_ku_id = 101;"));
        // The constructor has already set a signed-in employee, so the values are replaced here,
        // before the details are shown and read them.
        f.ctx.avKuId = avKuId;
        f.ctx.anId = anId;
        f.ctx.raId = raId;
        f.visDetaljer();
        QCOMPARE(f.rows(QStringLiteral("select ori_fra_av_ku_id, ori_an_id, ori_ra_id "
                                       "from ordreimport")),
                 QStringList{forventet});
    }

    void customerPrices_data()
    {
        QTest::addColumn<QString>("rader");
        QTest::addColumn<QString>("forventet"); // price|discount|cost of line A1
        // With no agreement for the customer the article's own figures apply: price 1000, no
        // discount and cost 600.
        QTest::newRow("the article's price") << QString() << "1000|0|600";
        // All three kinds of agreement compete here. The customer's price 800 wins and comes
        // without a discount, so neither the 12 nor the 7 per cent is taken off it.
        QTest::newRow("customer price beats the group discount")
            << "insert into varepris_kunde values ('A1', 500, 800);"
               "insert into kunderabatt_varegruppe values (500, 5, 12);"
               "insert into rabattmatrise values (4, 5, 7);"
            << "800|0|600";
        // Group 4 is that of customer 500, while the receiver 510 is in group 6. The match shows
        // that prices follow the customer and not the one who pays.
        QTest::newRow("group price beats the discount matrix")
            << "insert into varepris_kundegruppe values ('A1', 4, 900);"
               "insert into rabattmatrise values (4, 5, 7);"
            << "900|0|600";
        // The customer's own 12 per cent for article group 5 goes before the matrix's 7. The price
        // stays 1000, as a discount is stored beside the price and not worked into it.
        QTest::newRow("group discount beats the matrix")
            << "insert into kunderabatt_varegruppe values (500, 5, 12);"
               "insert into rabattmatrise values (4, 5, 7);"
            << "1000|12|600";
        QTest::newRow("the matrix") << "insert into rabattmatrise values (4, 5, 7);"
                                    << "1000|7|600";
    }
    // Lines without the customer's discount get the customer's prices when shown.
    void customerPrices()
    {
        QFETCH(QString, rader);
        QFETCH(QString, forventet);
        // Clearing the price and discount is what makes the lines due for pricing; the seeded
        // lines have both and keep them.
        Fixture f(rader + QStringLiteral("update ordrelinjeimport set oli_pris_master = null, "
                                         "oli_rabattprosent_master = null;"));
        f.visDetaljer();
        QCOMPARE(f.rows(QStringLiteral("select oli_pris_master, oli_rabattprosent_master, "
                                       "oli_kostpris_master from ordrelinjeimport "
                                       "where oli_va_id = 'A1'")),
                 QStringList{forventet});
        // Pricing goes through the lines, and afterwards the current line must again be record 0.
        QCOMPARE(f.l().recNo(), 0);
        // Choosing another customer prices the lines for that one.
        f.sql(QStringLiteral("insert into varepris_kunde values ('A1', 520, 555);"));
        // The lines already hold a price and discount from the first round, so a change of
        // customer has to price them again even though nothing is missing. For customer 520 the
        // agreed price 555 replaces the earlier one.
        f.hf("ORI_BILEIER_ID").setValue(520);
        f.click("sbLagre");
        QCOMPARE(f.scalar(QStringLiteral("select oli_pris_master from ordrelinjeimport "
                                         "where oli_va_id = 'A1'"))
                     .toDouble(),
                 555.0);
    }

    // Lines whose article the register lacks take the miscellaneous article, unpriced.
    void unknownArticlesTakeTheMiscellaneousOne()
    {
        {
            Fixture f(
                QStringLiteral("insert into vare (va_id, va_navn, va_vg_id, va_prisut) values "
                               "('DIV', 'Diverse', 5, 1);"
                               "update ordrelinjeimport set oli_va_id = 'UKJENT' "
                               "where oli_va_id = 'C3';"));
            f.ctx.divVaId = QStringLiteral("DIV");
            f.visDetaljer();
            // The third line changes its article number but keeps the received price 50 and
            // discount 10. The miscellaneous article's own price, 1, must not be taken.
            QCOMPARE(f.rows(QStringLiteral("select oli_va_id, oli_pris_master, "
                                           "oli_rabattprosent_master from ordrelinjeimport "
                                           "order by oli_id")),
                     (QStringList{"A1|950|2.5", "B2|200|0", "DIV|50|10"}));
        }
        // Without the number the line stays and the check names it.
        Fixture g(QStringLiteral("update ordrelinjeimport set oli_va_id = 'UKJENT' "
                                 "where oli_va_id = 'C3';"));
        // No miscellaneous article is set in this fixture, so showing the details leaves UKJENT on
        // the line and the transfer is refused.
        g.visDetaljer();
        g.click("sbOverfor");
        QCOMPARE(g.prompt.texts(),
                 QStringList{T("Varenummer: UKJENT\nEksisterer ikke i varearkivet, og må "
                               "korrigeres til et varenummer som eksisterer!")});
        QCOMPARE(g.count("select count(*) from ordre"), 0);
    }

    // The project and object of the head go to the lines that have none.
    void projectAndObjectReachTheLines()
    {
        // Line A1 gets a project and object of its own before the window opens, to show that the
        // head's values do not replace them. B2 and C3 have neither.
        Fixture f(
            QStringLiteral("insert into prosjekt (pr_id, pr_beskrivelse) values (78, 'Annet');"
                           "update ordrelinjeimport set oli_pr_id = 77, oli_ob_id = 'EGEN' "
                           "where oli_va_id = 'A1';"));
        f.visDetaljer();
        f.hf("ORI_PR_ID").setValue(78);
        f.hf("ORI_OB_ID").setValue(QStringLiteral("BIL-2"));
        // There is no click on sbLagre before the table is read, so setting the head's fields must
        // itself carry the values to the lines and store them.
        QCOMPARE(f.rows(QStringLiteral("select oli_pr_id, oli_ob_id from ordrelinjeimport "
                                       "order by oli_id")),
                 (QStringList{"77|EGEN", "78|BIL-2", "78|BIL-2"}));
    }

    // The customer search beside "Kunde:" brings the customer's invoice receiver along.
    void customerSearchBringsTheReceiver()
    {
        Fixture f;
        f.visDetaljer();
        // The handler takes the user's place in the search dialog. It must be registered before
        // the click, because the dialog opens and closes while the click is being handled.
        f.prompt.onDialog(QStringLiteral("frmKundeSok"), [](QDialog &d) {
            d.show();
            d.findChild<QLineEdit *>(QStringLiteral("edKundenr"))->setText(QStringLiteral("520"));
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
            ok->click();
            ok->click();
            return d.result();
        });
        f.click("SpeedButton1");
        // The invoice began with customer 500 and receiver 510. Customer 520 names no other
        // receiver, so both fields become 520; leaving 510 in place would bill the former
        // customer's receiver.
        QCOMPARE(f.hf("ORI_BILEIER_ID").asInteger(), 520);
        QCOMPARE(f.hf("ORI_KU_ID").asInteger(), 520);
        f.click("sbLagre");
        QCOMPARE(f.rows(QStringLiteral("select ori_bileier_id, ori_ku_id from ordreimport")),
                 QStringList{"520|520"});
        // The receiver's own search sets only the receiver.
        f.prompt.onDialog(QStringLiteral("frmKundeSok"), [](QDialog &d) {
            d.show();
            d.findChild<QLineEdit *>(QStringLiteral("edKundenr"))->setText(QStringLiteral("510"));
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
            ok->click();
            ok->click();
            return d.result();
        });
        // The customer must stay 520 while the receiver goes back to 510, so the two searches
        // differ in how far they reach.
        f.click("SpeedButton2");
        f.click("sbLagre");
        QCOMPARE(f.rows(QStringLiteral("select ori_bileier_id, ori_ku_id from ordreimport")),
                 QStringList{"520|510"});
    }

    // The article search of the line grid puts the chosen number on the current line.
    void articleSearchSetsTheLine()
    {
        // The article search lists the active articles.
        Fixture f(QStringLiteral("update ordrelinjeimport set oli_va_id = 'X9' "
                                 "where oli_va_id = 'C3';"
                                 "update vare set va_aktiv = 1;"));
        f.visDetaljer();
        // The search writes to the current line, so the cursor is first placed on the one with the
        // unknown article. It still reads X9 because no miscellaneous article is set.
        QVERIFY(f.l().locate(QStringLiteral("OLI_VA_ID"), QStringLiteral("X9")));
        f.prompt.onDialog(QStringLiteral("frmVareSok"), [](QDialog &d) {
            d.show();
            d.findChild<QLineEdit *>(QStringLiteral("edVarenummer"))->setText(QStringLiteral("C3"));
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("bbtnOK"));
            ok->click();
            ok->click();
            return d.result();
        });
        f.click("sbVaresok");
        f.click("sbLagre");
        QCOMPARE(f.rows(QStringLiteral("select oli_va_id, oli_pris_master from ordrelinjeimport "
                                       "order by oli_id")),
                 (QStringList{"A1|950", "B2|200", "C3|50"}));
        // The line now has an article the register knows, so the check that would have stopped on
        // X9 lets all three lines through.
        f.click("sbOverfor");
        QCOMPARE(f.prompt.texts(), QStringList());
        QCOMPARE(f.count("select count(*) from ordrelinje"), 3);
    }

    // A delete of the received rows that fails after the order was written takes the
    // order with it: the received invoice stays as it was.
    void failingDeleteLeavesNoOrder()
    {
        // The trigger makes the database refuse to delete received lines, while writing the order
        // is still allowed. The failure thus comes late, after there is something to undo.
        Fixture f(QStringLiteral("create function tst_nekt() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'Linjene er sperret'; end $$;"
                                 "create trigger tst_nekt before delete on ordrelinjeimport "
                                 "for each row execute function tst_nekt();"));
        f.visDetaljer();
        const QString tellere = f.scalar(QString::fromLatin1(kTellere)).toString();
        // Taken after the details are shown, because they add the note to the head's text. A
        // snapshot from before would differ even if the transfer were undone completely.
        const QStringList foer = f.rows(QStringLiteral("select * from ordreimport"));
        f.click("sbOverfor");
        QCOMPARE(f.prompt.texts().size(), 1);
        // The message must carry the database's own text, so the user sees why the transfer
        // failed.
        QVERIFY2(f.prompt.texts().constFirst().contains(QStringLiteral("Linjene er sperret")),
                 qPrintable(f.prompt.texts().constFirst()));
        QCOMPARE(f.count("select count(*) from ordre"), 0);
        QCOMPARE(f.count("select count(*) from ordrelinje"), 0);
        QCOMPARE(f.count("select count(*) from ordrelinjeimport"), 3);
        QCOMPARE(f.rows(QStringLiteral("select * from ordreimport")), foer);
        // The counters are rows in ledigid, and they too must return to their old values along
        // with the order.
        QCOMPARE(f.scalar(QString::fromLatin1(kTellere)).toString(), tellere);
        QCOMPARE(f.listerader(), 1);
        // Once the lines may go, the same invoice transfers.
        f.sql(QStringLiteral("drop trigger tst_nekt on ordrelinjeimport;"));
        // Earlier messages remain in the script until cleared, and the check for no messages below
        // would otherwise find the old one.
        f.prompt.clear();
        f.click("sbOverfor");
        QCOMPARE(f.prompt.texts(), QStringList());
        QCOMPARE(f.count("select count(*) from ordre"), 1);
        QCOMPARE(f.count("select count(*) from ordrelinje"), 3);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("ekstra");
        QTest::addColumn<int>("svar"); // platform::Button
        QTest::addColumn<QStringList>("tekster");
        // One head and three lines make 4, so the number left is 4 when nothing was deleted and 0
        // when all of it was. A value between would mean a delete done by halves.
        QTest::addColumn<int>("igjen"); // received invoices and lines left
        const QString sporsmal = QStringLiteral("Vil du slette ordrenummer: 7001 ?");
        QTest::newRow("no") << QString() << int(Button::No) << QStringList{sporsmal} << 4;
        QTest::newRow("yes") << QString() << int(Button::Yes) << QStringList{sporsmal} << 0;
        // The trigger sits on the head table alone. All 4 rows must still be there, so lines
        // deleted before the refusal have to come back.
        QTest::newRow("refused by the database")
            << QStringLiteral("create function tst_nekt() returns trigger language plpgsql as "
                              "$$ begin raise exception 'Sperret'; end $$;"
                              "create trigger tst_nekt before delete on ordreimport "
                              "for each row execute function tst_nekt();")
            << int(Button::Yes)
            << QStringList{sporsmal,
                           T("Klarte ikke å slette denne ordren! Sjekk at ikke andre er inne på "
                             "samme ordre!")}
            << 4;
    }
    void deleting()
    {
        QFETCH(QString, ekstra);
        QFETCH(int, svar);
        QFETCH(QStringList, tekster);
        QFETCH(int, igjen);
        Fixture f(ekstra);
        f.vindu();
        // The answer travels as an int in the data table and is turned back into a Button here,
        // before the question is asked.
        f.prompt.answer(Button(svar));
        f.menu("miSlett");
        QCOMPARE(f.prompt.texts(), tekster);
        QCOMPARE(f.count("select (select count(*) from ordreimport) + "
                         "(select count(*) from ordrelinjeimport)"),
                 igjen);
        // The grid must agree with the table: one invoice after a refusal or a "no", none after a
        // completed delete.
        QCOMPARE(f.listerader(), igjen ? 1 : 0);
    }

    // Rows another workstation holds are not waited for.
    void deletingRowsHeldElsewhere()
    {
        Fixture f;
        f.vindu();
        // A second connection with the same parameters is a separate session in the same database,
        // which is what makes its locks count against the application.
        Connection annen(QStringLiteral("annen"));
        annen.setParameters(f.dm->dbMain->parameters());
        annen.open();
        Transaction tx(annen);
        // Locks the three lines until the transaction ends. The head is left free, so it is the
        // lines that stop the delete.
        annen.exec(QStringLiteral("select * from ordrelinjeimport for update"));
        f.prompt.answer(Button::Yes);
        // The lock is released further down in this same thread. A delete that waited for it would
        // never return, and the case would hang here.
        f.click("sbSlett");
        // Message 0 is the question and message 1 the refusal. value() gives an empty text if
        // there is no second message, so the comparison fails without an out-of-range access.
        QCOMPARE(f.prompt.texts().value(1),
                 T("Klarte ikke å slette denne ordren! Sjekk at ikke andre er inne på samme "
                   "ordre!"));
        tx.rollback();
        QCOMPARE(f.count("select count(*) from ordrelinjeimport"), 3);
        QCOMPARE(f.count("select count(*) from ordreimport"), 1);
    }

    // The pop-up menu of the list with its keys, and the text pages' highlight.
    void menuAndTextPages()
    {
        Fixture f;
        QStringList punkter;
        for (const char *n : {"miVisdetaljer", "miOverfor", "miSlett"}) {
            auto *a = f.vindu().findChild<QAction *>(QString::fromLatin1(n));
            QVERIFY(a);
            // Text and shortcut are joined so that one comparison covers both; the "&" is part of
            // the text and marks the access key.
            punkter << a->text() + QLatin1Char('=') + a->shortcut().toString();
        }
        QCOMPARE(punkter, (QStringList{"&Vis detaljer=Ctrl+S", T("&Overfør til ordremodul=Ctrl+O"),
                                       "&Slett=Ctrl+D"}));
        QTabWidget *tekster = f.vindu().ui->pgcTekster;
        // Selecting the third page must give its tab a text colour that the first two do not have.
        // The colour itself is left open, so a change of palette does not break the case.
        tekster->setCurrentIndex(2);
        const QColor aktiv = tekster->tabBar()->tabTextColor(2);
        QVERIFY(tekster->tabBar()->tabTextColor(0) != aktiv);
        QVERIFY(tekster->tabBar()->tabTextColor(1) != aktiv);
    }
};

// Supplies main() with an application object fit for widgets. The class with Q_OBJECT stands in a
// .cpp file, so the code moc generates for it has to be included after the class, as below.
QTEST_MAIN(tst_Fakturamottak)
#include "tst_fakturamottak.moc"
