/*
 * Exercises season change, closing, transfer to an order, quotes and recall reset of the tyre
 * hotel by clicking the buttons of the real window against a PostgreSQL test database. One
 * environment and one set of modules live for the whole run, while the rows are replaced before a
 * scenario starts. A scenario builds its rows as SQL text, opens agreement 7 in a new window,
 * queues the answers to the expected prompts and clicks. The outcome is then read back mostly with
 * SQL, together with the recorded prompt texts and a few dataset fields. Answers must be queued
 * before the click, since the prompts come up while it runs.
 */
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "mainwindowhost.h"
#include "ordrehovedvindu.h"
#include "ordretestcontext.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "testlocale.h"
#include "tyres/frmDekkhotell.h"
#include "ui_frmDekkhotell.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"

#include <QPushButton>
#include <QTest>

namespace {

// Decodes as UTF-8 because the expected prompts hold Norwegian letters, which must compare equal
// to the window's own texts.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Rows loaded once for the run. The article prices differ on purpose from those in avtale():
// LAGRING costs 500 here but 450 on the agreement line, VASK 100 against 80, so a check on the
// price shows which of the two was used.
const QString kShop = testsupport::ordreverkstedRader() + T(R"(
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
insert into kunde (ku_id, ku_navn, ku_mobil, ku_epost) values
  (500, 'Ola Nordmann', '11111111', 'ola@example.no'), (501, 'Kari Hansen', null, null),
  (900, 'Kontantkunde', null, null);
insert into vare (va_id, va_navn, va_prisut, va_enhet) values ('LAGRING', 'Dekklagring', 500, 'STK'),
  ('VASK', 'Dekkvask', 100, 'STK'), ('MONT', 'Omlegging', 400, 'STK');
insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) values ('LAGRING', 100, 0),
  ('VASK', 100, 0), ('MONT', 100, 0) on conflict do nothing;
insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A-01', 'Reol A'), ('B-02', null);
update kunde set ku_lb_id = 2, ku_bt_id = 3;
)");

// Run by vindu() ahead of the scenario's own rows. Rows that refer to others go before the rows
// they refer to, and employee 7 stays because the tests sign in as him. The trigger is dropped
// here too, in case the test that makes it stopped early. Setting the id counters back to 100
// makes new ids predictable: the first new period is 100, and so is the first new wheel.
const QString kTom = T(R"(
delete from avtalebok; delete from ansatt where an_id <> 7; delete from ordrelinje; delete from ordre;
delete from dekkhotellordrelinje; delete from dekkhotelldekk;
delete from dekkhotellreservasjon; delete from dekkhotellavtale;
drop trigger if exists nekt_hjul on dekkhotelldekk;
update innstill set in_dekkhotell_ordrelinje_kopi = 0;
insert into ledigid (li_navn, li_nesteid) values ('DHA_ID', 100), ('DHR_ID', 100),
  ('DHD_ID', 100), ('DHO_ID', 100), ('OR_ID', 100), ('OR_ORDRENUMMER', 5000)
  on conflict (li_navn) do update set li_nesteid = excluded.li_nesteid;
)");

// Agreement 7 of customer 500 on AB12345, its periods ("id:status:location"), each with
// two wheels of tread depth 7 and the lines LAGRING (seasonal) and VASK (not).
QString avtale(const QStringList &perioder, const QString &fritekst = QString())
{
    // The agreement has its own free text and reference, distinct from those of the period, so a
    // transfer shows which one reached the order. Texts are pasted into the SQL unescaped, so an
    // apostrophe in an argument would break the statement.
    QString s = T("insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, "
                  "dha_innkallingtype, dha_fritekst, dha_deres_ref, dha_innkalling_mobil, "
                  "dha_innkalling_epost) values (7, 500, 'AB12345', '2026-04-01', 1, 2, 'Felger i "
                  "pose', 'Avtaleref', '11111111', 'ola@example.no');\n");
    for (const QString &p : perioder) {
        const QStringList f = p.split(QLatin1Char(':'));
        s += QStringLiteral("insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, "
                            "dhr_status, dhr_dhl_id, dhr_av_ku_id, dhr_fritekst, dhr_deres_ref) "
                            "values (%1, 7, '2026-04-02', %2, '%3', 100, '%4', '');\n"
                            "insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, "
                            "dhd_profil, dhd_merke, dhd_monster, dhd_sommer, dhd_pigg, dhd_type, "
                            "dhd_plassering) values (%5, %1, 205, 16, 55, 'Nokian', 7, 1, 0, 'H', "
                            "'HF'), (%6, %1, 205, 16, 55, 'Nokian', 7, 1, 0, 'H', 'VF');\n"
                            "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, "
                            "dho_betegnelse, dho_antall, dho_pris, dho_sesongvare, dho_rabattsats, "
                            "dho_kostpris) values (%5, %1, 'lagring', 'Lagring vinter', 1, 450, 1, "
                            "10, 50), (%6, %1, 'VASK', 'Vask', 4, 80, 0, 0, 20);\n")
                 .arg(f[0], f[1], f[2], fritekst, f[0] + T("1"), f[0] + T("2"));
    }
    return s;
}

// Storing is refused for a missing employee as in the order window.
class MedOrdrevindu : public TOrdreLagringContext
{
public:
    // Reports an order window that is present and active, with an employee field that can take
    // focus, but no customer panel. It is installed for a single click in
    // anOrderThatCannotBeStoredLeavesThePeriod().
    bool OrdrevinduAktivt() const override { return true; }
    bool OrdrevinduFinnes() const override { return true; }
    bool AnsattfeltKanFokuseres() const override { return true; }
    void VisOrdrehode() override {}
    bool KundepanelFinnes() const override { return false; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Tests share env and h but not rows, since
// vindu() reseeds the tables.
class tst_DekkhotellSesong : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Members are destroyed in reverse order, so the main window goes before the customer module,
    // the contexts and the prompt, and the modules of the base class go last.
    struct Host : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::OrdreTestContext ctx;
        MedOrdrevindu lagring;
        std::unique_ptr<TKundeDataModule> km;
        std::unique_ptr<TfrmMain> main;
    };
    std::unique_ptr<Host> h;

    TMaindatamodule &dm() { return *h->dm; }
    platform::Connection &db() { return *h->dm->dbMain; }
    void sql(const QString &s) { db().execScript(s); }
    // Reads a single value over the data module's own connection, so a check sees the stored row
    // and not what a dataset still holds in memory.
    QVariant sc(const char *s) { return db().scalar(T(s)); }

    // Builds a scenario: removes the old window, replaces the rows, brings datasets and global
    // modes back to a known state and opens agreement 7, which the given rows must contain. The
    // returned reference is valid only until the next call, which deletes that window.
    TfrmDekkhotell &vindu(const QString &rader)
    {
        delete frmDekkhotell;
        // Edits left open by an earlier test are dropped before the rows beneath them are deleted.
        if (h->om->tblOrdre->isActive() && h->om->tblOrdre->isEditing())
            h->om->tblOrdre->cancel();
        if (dm().tblDHAvtale->isEditing())
            dm().tblDHAvtale->cancel();
        sql(kTom + rader);
        // kTom changes the settings row with plain SQL, which an open dataset does not notice
        // until it is refreshed.
        if (dm().tblInnstill && dm().tblInnstill->isActive())
            dm().tblInnstill->refresh();
        h->om->tblOrdre->close();
        // A filter left on from an earlier scenario could hide the new periods.
        dm().tblDHReservasjon->setFiltered(false);
        Driftsmodus().StandardInstalled = false;
        Driftsmodus().DekkInstalled = true;
        Driftsmodus().UlmaroStyrt = false;
        // One test signs the employee out by setting this to 0, so it is set again for the next
        // scenario.
        h->ctx.anId = 7;
        h->prompt.clear();
        TfrmDekkhotell &w = VisDekkhotellVindu();
        // Lets events queued while the window was shown run before the agreement is opened.
        QCoreApplication::processEvents();
        w.ApneAvtale(7);
        return w;
    }
    QPushButton *knapp(TfrmDekkhotell &w, const char *navn)
    {
        // Buttons are found by object name. A misspelt or renamed one ends the whole run with its
        // name, instead of a crash on a null pointer at the click.
        auto *b = w.findChild<QPushButton *>(T(navn));
        if (!b)
            qFatal("no button %s", navn);
        return b;
    }

private Q_SLOTS:
    // The database environment, locale and program state come before the modules, and the main
    // window comes last, once the modules it works with exist. KundeDataModule is a global that
    // only borrows the object owned by h.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::useNorwegianLocale();
        testsupport::nullstillProgramtilstand();
        h = std::make_unique<Host>();
        h->openMain(kShop);
        h->openOrdre(&h->ctx);
        h->km = std::make_unique<TKundeDataModule>();
        KundeDataModule = h->km.get();
        h->main = testsupport::startMainWindow(1366, 768, 2);
    }
    // Takes things down in the opposite order: windows first, then the customer module, then the
    // rest. The global pointer is cleared before its object is destroyed, so it never points to
    // freed memory.
    void cleanupTestCase()
    {
        delete frmDekkhotell;
        testsupport::stopOrdreHovedvindu(h->main, *h->om);
        KundeDataModule = nullptr;
        h->km.reset();
        h.reset();
    }

    // ---- the documents' buttons (printing itself is tested with the print routine)

    void printButtonsRefuseAndAsk()
    {
        // Status 3 makes the receipt button refuse with a message, while the agreement button
        // still asks. After No, both the agreement's status 1 and the period's status 3 must
        // stand.
        TfrmDekkhotell &w = vindu(avtale({T("70:3:A-01")}));
        knapp(w, "btnSkrivMottak")->click();
        QCOMPARE(h->prompt.texts(),
                 QStringList{T("Denne reservasjonen er allerede utlevert/fakturert, og kan ikke "
                               "benyttes som nytt mottak. Du må opprette en ny reservasjon!!")});
        h->prompt.clear();
        h->prompt.answer(platform::Button::No);
        knapp(w, "btnSkrivAvtale")->click();
        QCOMPARE(h->prompt.texts(),
                 QStringList{T("Vil du skrive ut avtalen, og endre status til \"Skrevet ut\"?")});
        QCOMPARE(sc("select dha_status from dekkhotellavtale where dha_id = 7").toInt(), 1);
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 3);
        QVERIFY(dm().EndretAvbruker);
    }

    // ---- season change without an order

    void seasonChangeWithoutOrderOnOnePeriod_data()
    {
        // With the setting at 0, only lines with dho_sesongvare 1 are copied, which leaves out
        // VASK; with 1, both lines follow.
        QTest::addColumn<int>("kopi");
        QTest::addColumn<QString>("linjer");
        QTest::newRow("seasonal lines") << 0 << T("LAGRING;1;450");
        QTest::newRow("all lines") << 1 << T("LAGRING;1;450|VASK;4;80");
    }
    void seasonChangeWithoutOrderOnOnePeriod()
    {
        QFETCH(int, kopi);
        QFETCH(QString, linjer);
        TfrmDekkhotell &w = vindu(avtale({T("70:1:A-01")}));
        // Must come after vindu(), which puts the setting back to 0.
        sql(QStringLiteral("update innstill set in_dekkhotell_ordrelinje_kopi = %1").arg(kopi));
        if (dm().tblInnstill && dm().tblInnstill->isActive())
            dm().tblInnstill->refresh();
        knapp(w, "BtnByttUtenOverfor")->click();
        QVERIFY(h->prompt.texts().isEmpty());
        QCOMPARE(sc("select count(*) from dekkhotellreservasjon").toInt(), 2);
        // PostgreSQL's concat writes a boolean as t or f, so "4;t" means status 4 with an out date
        // filled in.
        QCOMPARE(sc("select concat(dhr_status, ';', dhr_dato_ut is not null) from dekkhotellreservasjon where dhr_id = 70").toString(), T("4;t"));
        // Id 100 is the first from the reset counter. The new period takes over agreement and
        // location, starts in status 1 and must have an in date less than an hour old.
        QCOMPARE(sc("select concat(dhr_dha_id, ';', dhr_status, ';', dhr_dhl_id, ';', dhr_dato_inn > now() - interval '1 hour') from dekkhotellreservasjon where dhr_id = 100").toString(),
                 T("7;1;A-01;t"));
        // The agreement has no earlier period, so there is no other set of wheels to bring in.
        QCOMPARE(sc("select count(*) from dekkhotelldekk where dhd_dhr_id = 100").toInt(), 0);
        QCOMPARE(sc("select string_agg(concat(upper(dho_va_id), ';', dho_antall, ';', dho_pris), '|' order by dho_id) from dekkhotellordrelinje where dho_dhr_id = 100").toString(), linjer);
        // The dataset must have moved to the new period, not just the table gained a row.
        QCOMPARE(dm().tblDHReservasjon->fieldByName(T("DHR_ID")).asInteger(), 100);
        QVERIFY(dm().EndretAvbruker);
    }

    void seasonChangeCarriesThePreviousWheels_data()
    {
        // The wheels of period 60 have depth 7. That depth follows only if the period was marked
        // as measured or has a date for changed tyres; otherwise the new wheels start at 0.
        QTest::addColumn<QString>("maalt");
        QTest::addColumn<QString>("dybder");
        QTest::newRow("never measured nor changed") << T("") << T("0|0");
        QTest::newRow("measured") << T("update dekkhotellreservasjon set dhr_monster_oppdatert = 1 where dhr_id = 60;") << T("7|7");
        QTest::newRow("changed") << T("update dekkhotellreservasjon set dhr_dekk_oppdatert = '2026-03-01' where dhr_id = 60;") << T("7|7");
    }
    void seasonChangeCarriesThePreviousWheels()
    {
        QFETCH(QString, maalt);
        QFETCH(QString, dybder);
        // Period 60 is the earlier, ended one and 70 the current one. The extra update is appended
        // last because it needs the row of period 60 to exist.
        TfrmDekkhotell &w = vindu(avtale({T("60:4:B-02"), T("70:1:A-01")}) + maalt);
        knapp(w, "BtnByttUtenOverfor")->click();
        // The set that was on the car comes in, at the location of the period ended.
        QCOMPARE(sc("select dhr_dhl_id from dekkhotellreservasjon where dhr_id = 100").toString(), T("A-01"));
        // string_agg skips nulls, but concat turns a null into an empty text, so "0|0" proves two
        // stored zeros and not missing depths.
        QCOMPARE(sc("select string_agg(concat(dhd_monster), '|' order by dhd_id) from dekkhotelldekk where dhd_dhr_id = 100").toString(), dybder);
        QCOMPARE(sc("select string_agg(dhd_plassering, '|' order by dhd_id) from dekkhotelldekk where dhd_dhr_id = 100").toString(), T("HF|VF"));
        QCOMPARE(sc("select min(dhd_id) from dekkhotelldekk where dhd_dhr_id = 100").toInt(), 100);
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 4);
    }

    // Answers No first and expects the period unchanged, then Yes on the same window. The recorded
    // texts are cleared in between so that the second round starts empty.
    void closingWithoutOrderAsksAndClosesTheAgreement()
    {
        TfrmDekkhotell &w = vindu(avtale({T("70:1:A-01")}));
        h->prompt.answer(platform::Button::No);
        knapp(w, "btnAvsluttUtenOverfor")->click();
        QCOMPARE(h->prompt.texts().value(0), T("Vil du avslutte dette dekkhotellet uten å overføre det til fakturering?"));
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 1);
        h->prompt.clear();
        h->prompt.answer(platform::Button::Yes);
        knapp(w, "btnAvsluttUtenOverfor")->click();
        // Unlike a season change, closing makes no next period; it ends period 70 with status 4
        // and sets the agreement to status 3.
        QCOMPARE(sc("select count(*) from dekkhotellreservasjon").toInt(), 1);
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 4);
        QCOMPARE(sc("select dha_status from dekkhotellavtale where dha_id = 7").toInt(), 3);
        QVERIFY(dm().EndretAvbruker);
    }

    // A failure halfway must leave no part of the new period behind: no period, wheels or lines.
    // The earlier period 60 is needed, since with a single period no wheels are inserted and the
    // trigger would never fire.
    void refusedStatementLeavesNoNewPeriod()
    {
        TfrmDekkhotell &w = vindu(avtale({T("60:4:B-02"), T("70:1:A-01")}));
        sql(T(R"(create or replace function nekt_hjul() returns trigger language plpgsql as $$
begin raise exception 'nektet'; end $$;
create trigger nekt_hjul before insert on dekkhotelldekk for each row execute function nekt_hjul();)"));
        knapp(w, "BtnByttUtenOverfor")->click();
        QCOMPARE(sc("select count(*) from dekkhotellreservasjon where dhr_id not in (60, 70)").toInt(), 0);
        QCOMPARE(sc("select count(*) from dekkhotelldekk where dhd_dhr_id not in (60, 70)").toInt(), 0);
        QCOMPARE(sc("select count(*) from dekkhotellordrelinje where dho_dhr_id not in (60, 70)").toInt(), 0);
        QVERIFY(dm().EndretAvbruker);
        sql(T("drop trigger nekt_hjul on dekkhotelldekk;"));
    }

    // ---- transfer to an order

    void transferMakesTheOrderAndTheNextPeriod()
    {
        // Over-long texts test the cutting: 600 characters of free text must become 500 in the
        // next period, and a reference of 60 characters must become 50 on the order.
        const QString lang = QString(600, QLatin1Char('x'));
        TfrmDekkhotell &w = vindu(avtale({T("70:1:A-01")}, lang) +
                                  T("update dekkhotellreservasjon set dhr_deres_ref = repeat('r', 60) where dhr_id = 70;"));
        knapp(w, "BitBtn42")->click();
        const int orId = sc("select max(or_id) from ordre").toInt();
        QVERIFY(orId > 0);
        QSqlQuery q = db().exec(T("select or_status, or_ku_id, or_bileier_id, or_fritekst, or_bilregnr, or_sms, "
                                  "or_epost, or_kunderef, or_tovriksystemid, or_ordrenummer from ordre where or_id = :id"),
                                {{T("id"), orId}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 500);
        QCOMPARE(q.value(2).toInt(), 500);
        // The text names agreement, period and location, then continues on a new line with the
        // agreement's free text, not the 600 characters from the period.
        QCOMPARE(q.value(3).toString(), T("Fra dekkhotellavtale 7, reservasjon 70 og lokasjon A-01\r\nFelger i pose"));
        QCOMPARE(q.value(4).toString(), T("AB12345"));
        QCOMPARE(q.value(5).toString(), T("11111111"));
        QCOMPARE(q.value(6).toString(), T("ola@example.no"));
        // The period's own reference wins over the agreement's 'Avtaleref' when it is filled in.
        QCOMPARE(q.value(7).toString(), QString(50, QLatin1Char('r')));
        QCOMPARE(q.value(8).toString(), T("ONLINE"));
        const int nr = q.value(9).toInt();
        QVERIFY(nr > 0);
        // Price, discount, cost and name come from the agreement lines. The quantity goes in as
        // both ordered and delivered, so VASK with 4 gives 4;4, and 'lagring' is stored as
        // LAGRING.
        QCOMPARE(db().scalar(T("select string_agg(concat(ol_va_id, ';', ol_bestilt, ';', ol_levert, ';', ol_pris, ';', "
                               "ol_rabattprosent, ';', ol_kostpris, ';', ol_navn), '|' order by ol_id) from ordrelinje "
                               "where ol_or_id = :id"), {{T("id"), orId}}).toString(),
                 T("LAGRING;1;1;450;10;50;Lagring vinter|VASK;4;4;80;0;20;Vask"));
        // The period is tied to the order by its order number, not by or_id.
        QCOMPARE(sc("select concat(dhr_status, ';', dhr_or_ordrenr) from dekkhotellreservasjon where dhr_id = 70").toString(),
                 QStringLiteral("4;%1").arg(nr));
        // One period: the period itself with its own wheels is the next season's.
        QCOMPARE(sc("select concat(dhr_status, ';', length(dhr_fritekst)) from dekkhotellreservasjon where dhr_id = 100").toString(), T("1;500"));
        QCOMPARE(sc("select count(*) from dekkhotelldekk where dhd_dhr_id = 100").toInt(), 2);
        QVERIFY(dm().EndretAvbruker);
        QVERIFY(OrdreHusket().AskQuestion);
        QCOMPARE(h->om->UnderVarerAntall, 0.0);
    }

    void secondTransferAddsOnlyMissingArticles()
    {
        // Period 70 already points to order 4000, which has LAGRING at 500. The transfer must
        // reuse that order, leave its line and price alone despite the agreement's 450, and add
        // just VASK at 80.
        TfrmDekkhotell &w = vindu(avtale({T("70:1:A-01")}) + T(R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr, or_an_id)
  values (50, 4000, 500, 500, 3, 2, 100, '2026-12-14 09:00', 2, 25, 1, 0, 'AB12345', 7);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris)
  values (500, 50, 'LAGRING', 'Dekklagring', 1, 1, 500);
update dekkhotellreservasjon set dhr_or_ordrenr = 4000 where dhr_id = 70;
)"));
        knapp(w, "BitBtn42")->click();
        QCOMPARE(sc("select count(*) from ordre").toInt(), 1);
        QCOMPARE(sc("select string_agg(concat(ol_va_id, ';', ol_pris), '|' order by ol_va_id) from ordrelinje where ol_or_id = 50").toString(),
                 T("LAGRING;500|VASK;80"));
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 4);
    }

    void anOrderThatCannotBeStoredLeavesThePeriod()
    {
        // Nobody signed in, and more than one employee to choose from.
        TfrmDekkhotell &w = vindu(avtale({T("70:1:A-01")}) +
                                  T("insert into ansatt (an_id, an_navn) values (8, 'Per');"));
        // The stricter context is needed for the click alone. It is removed before the first
        // check, because a failing check returns from the test at once and would leave it
        // installed for the tests that follow.
        h->om->SetLagringContext(&h->lagring);
        h->ctx.anId = 0;
        knapp(w, "BitBtn42")->click();
        h->om->SetLagringContext(nullptr);
        QVERIFY2(h->prompt.texts().join(T("|")).contains(T("Vår ref. mangler")), qPrintable(h->prompt.texts().join(T("|"))));
        // "1;0" means the period is still in status 1 and has no order number, so the transfer can
        // be tried again.
        QCOMPARE(sc("select concat(dhr_status, ';', coalesce(dhr_or_ordrenr, 0)) from dekkhotellreservasjon where dhr_id = 70").toString(), T("1;0"));
        QCOMPARE(sc("select count(*) from dekkhotellreservasjon").toInt(), 1);
        QVERIFY(dm().EndretAvbruker);
        QVERIFY(OrdreHusket().AskQuestion);
    }

    void quoteOfAnotherCustomerAsksWhichOrder()
    {
        TfrmDekkhotell &w = vindu(avtale({T("70:1:A-01")}) + T(R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr, or_an_id)
  values (51, null, 501, 501, 3, 2, 100, '2026-12-14 09:00', 1, 25, 1, 0, 'CD12345', 7);
)"));
        // Makes the order of customer 501 the current one. As the agreement belongs to customer
        // 500, the window has to ask which order to use.
        QVERIFY(h->om->LocateOrder(T("OR_ID"), 51));
        // Answers are used in the order queued: Yes to making a quote, then No to the active
        // order, which asks for a new one.
        h->prompt.answer(platform::Button::Yes);
        h->prompt.answer(platform::Button::No);
        knapp(w, "BitBtn31")->click();
        const QStringList t = h->prompt.texts();
        QCOMPARE(t.value(0), T("Vil du lage et tilbud ut fra ordrelinjene i denne reservasjonen?"));
        QCOMPARE(t.value(1), T("Vil du overføre Dekkhotellet til aktiv ordre på: Kari Hansen (Yes), eller opprette en ny ordre (No)?"));
        // Read from the dataset, since the new quote is still open there; it is cancelled further
        // down instead of being stored.
        QCOMPARE(h->om->tblOrdre->fieldByName(T("OR_STATUS")).asInteger(), 1);
        QCOMPARE(h->om->tblOrdre->fieldByName(T("OR_BILEIER_ID")).asInteger(), 500);
        // A quote moves no status.
        QCOMPARE(sc("select dhr_status from dekkhotellreservasjon where dhr_id = 70").toInt(), 1);
        h->om->tblOrdre->cancel();

        // Without questions a new order is always made.
        vindu(avtale({T("70:1:A-01")}) + T(R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid, or_bilregnr, or_an_id)
  values (51, null, 501, 501, 3, 2, 100, '2026-12-14 09:00', 1, 25, 1, 0, 'CD12345', 7);
)"));
        QVERIFY(h->om->LocateOrder(T("OR_ID"), 51));
        // Goes through the global because the second vindu() call deleted the window that w refers
        // to.
        knapp(*frmDekkhotell, "BitBtn42")->click();
        QVERIFY(!h->prompt.texts().join(T("|")).contains(T("aktiv ordre på")));
        // Customer 500 gets an order of his own, and order 51 of the other customer receives no
        // lines.
        QCOMPARE(sc("select count(*) from ordre where or_bileier_id = 500").toInt(), 1);
        QCOMPARE(sc("select count(*) from ordrelinje where ol_or_id = 51").toInt(), 0);
    }

    // ---- reset recall

    void resetRecallOfThreePeriods()
    {
        // Makes agreements 7 to 9 with periods 70 to 72 and orders 60 to 62, numbered 4000 to
        // 4002. The three periods share recall 7. An order has one appointment tomorrow, with the
        // order's id, and one yesterday, with that id plus 10, so order 60 has appointments 60 and
        // 70.
        QString rader;
        for (int i = 0; i < 3; ++i)
            rader += QStringLiteral(
                         "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
                         "values (%1, 500, 'XX%1', '2026-04-01', 1);\n"
                         "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, "
                         "dhr_dhl_id, dhr_av_ku_id, dhr_or_ordrenr, dhr_innkallings_id, dhr_innkalling_tid) "
                         "values (%2, %1, '2026-04-02', 1, 'A-01', 100, %3, 7, now() + interval '1 day');\n"
                         "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id, "
                         "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_arbeid) values "
                         "(%4, %3, 500, 500, 3, 2, 100, now(), 1, 25, 1, 0);\n"
                         "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
                         "(%4, 7, %4, now() + interval '1 day', now() + interval '25 hours'), "
                         "(%4 + 10, 7, %4, now() - interval '1 day', now() - interval '23 hours');\n")
                         .arg(7 + i)
                         .arg(70 + i)
                         .arg(4000 + i)
                         .arg(60 + i);
        // A fourth period, under agreement 9 but with recall 8, must keep its recall.
        rader += T("insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, "
                   "dhr_dhl_id, dhr_av_ku_id, dhr_innkallings_id) values (90, 9, '2025-04-02', 4, 'A-01', 100, 8);");
        TfrmDekkhotell &w = vindu(rader);
        h->prompt.answer(platform::Button::Yes);
        h->prompt.onDialog(T("frmConfirmDialog"), [](QDialog &) { return int(QDialog::Accepted); });
        // The opened period has to belong to recall 7, or the click would not concern the three
        // periods made above.
        QCOMPARE(dm().tblDHReservasjon->fieldByName(T("DHR_INNKALLINGS_ID")).asInteger(), 7);
        knapp(w, "sbTilbakestillInnkalling")->click();
        // The accepting handler is meant for this one click, so it is replaced by one that
        // rejects.
        h->prompt.onDialog(T("frmConfirmDialog"), [](QDialog &) { return int(QDialog::Rejected); });
        QCOMPARE(h->prompt.texts().value(0),
                 T("Vil du nullstille/tilbakestille avtalen som hører til dette dekkhotellet, slik at dekkhotellet kan komme med på ny innkalling?"));
        // Of six appointments the three in the future are deleted, and the three already past
        // remain.
        QCOMPARE(sc("select count(*) from avtalebok").toInt(), 3);
        QCOMPARE(sc("select count(*) from avtalebok where ab_fra < now()").toInt(), 3);
        // One click clears recall id and time on all three periods that share recall 7, not just
        // the one open in the window; the one left is period 90.
        QCOMPARE(sc("select count(*) from dekkhotellreservasjon where dhr_innkallings_id is not null or dhr_innkalling_tid is not null").toInt(), 1);
        QCOMPARE(sc("select dhr_innkallings_id from dekkhotellreservasjon where dhr_id = 90").toInt(), 8);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end, after the class.
QTEST_MAIN(tst_DekkhotellSesong)
#include "tst_dekkhotellsesong.moc"
