/*
 * Runs the order dialogs through their own widgets against a seeded shop and checks the return
 * value, the messages shown and what ends up in the tables or in memory. The usual path is to
 * build a ShopFixture with extra SQL, script the answers in its prompt, run the dialog, and read
 * the result back. Answers and dialog handlers have to be registered before the call that opens
 * the dialog, because that call does not return until the dialog is closed. Every test builds its
 * own fixture or prompt, so no test relies on rows left by another.
 */
#include "ordretestcontext.h"
#include "fixture.h"
#include "foundation/Credentials.h"
#include "orders/frmEndreOrdre.h"
#include "orders/frmFastPris.h"
#include "orders/frmNyttPoststed.h"
#include "orders/frmOrdrelinjeArbeid.h"
#include "orders/frmVareIOrdreOversikt.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/memorytable.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <ctime>

using namespace platform;

namespace {

// Decodes the literal as UTF-8, so that å and ø in expected messages become single characters.
// With fromLatin1 each would turn into two, and the comparison with the dialog text would fail.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Finds the button by object name and clicks it as a user would, so the dialog's connected slots
// run before this returns. A missing button ends the whole run: a failed QVERIFY would only leave
// this helper, and the test would go on as if the click had happened.
void klikk(QDialog &d, const char *knapp)
{
    auto *b = d.findChild<QPushButton *>(QString::fromLatin1(knapp));
    if (!b)
        qFatal("no button %s", knapp);
    b->click();
}

// The password box answered with `passord` (an empty text: cancelled).
void svarPassord(testsupport::ScriptedPrompt &p, const QString &passord, int *spurt)
{
    // The handler runs later, when the box opens, so the text is captured by value. The counter is
    // captured as a pointer into the caller, which must keep it alive until the last dialog has
    // been answered.
    p.onDialog(QStringLiteral("PasswordInputBox"), [passord, spurt](QDialog &d) {
        ++*spurt;
        if (passord.isEmpty())
            return int(QDialog::Rejected);
        d.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(passord);
        return int(QDialog::Accepted);
    });
}

} // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row, fetching the columns by name.
class tst_OrdreDialoger : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    // Runs once, before the first test. The environment is held in a member so that it lasts
    // through all the tests instead of ending with this function.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // ---- changing an invoiced order

    void endreOrdre_data()
    {
        // fraBt is the payment term the order has before the dialog opens, tilBt the one picked in
        // it. In the rows 1 is cash, while 3, 4 and 6 are credit terms.
        QTest::addColumn<int>("fraBt");
        QTest::addColumn<int>("tilBt");
        QTest::addColumn<QString>("lagret");  // the stored password: "" none
        QTest::addColumn<QString>("oppgitt"); // the password typed: "" cancelled
        QTest::addColumn<bool>("skrevet");
        QTest::addColumn<QString>("forfall");
        QTest::addColumn<QStringList>("meldinger");
        // Only the stored side is hashed; the rows type the password in clear text, as the user
        // does.
        const QString hash = Credentials::HashAdminPassword(QStringLiteral("hemmelig"));
        // Crossing between credit and cash is refused even with the right password, in both
        // directions. The last row tries the other way.
        QTest::newRow("kreditt til kontant nektes")
            << 3 << 1 << hash << "hemmelig" << false << "2026-03-29"
            << QStringList{T("Du kan ikke endre mellom kreditt og kontant!")};
        // Going from 14 to 30 days moves the due date by the 16 days between them, from 29 March
        // to 14 April.
        QTest::newRow("14 til 30 dager")
            << 3 << 4 << hash << "hemmelig" << true << "2026-04-14" << QStringList{};
        QTest::newRow("30 dager fri maaned")
            << 3 << 6 << hash << "hemmelig" << true << "2026-04-30" << QStringList{};
        QTest::newRow("feil passord")
            << 3 << 4 << hash << "feil" << false << "2026-03-29" << QStringList{T("Feil passord!")};
        // A cancelled password box stops the change as a wrong password does, but without a
        // message.
        QTest::newRow("passord avbrutt")
            << 3 << 4 << hash << "" << false << "2026-03-29" << QStringList{};
        // A password stored as plain text, not as a hash, must still be accepted.
        QTest::newRow("gammelt passord i klartekst")
            << 3 << 4 << "hemmelig"
            << "hemmelig" << true << "2026-04-14" << QStringList{};
        QTest::newRow("kontant til kreditt nektes")
            << 1 << 4 << hash << "hemmelig" << false << "2026-03-29"
            << QStringList{T("Du kan ikke endre mellom kreditt og kontant!")};
    }
    void endreOrdre()
    {
        QFETCH(int, fraBt);
        QFETCH(int, tilBt);
        QFETCH(QString, lagret);
        QFETCH(QString, oppgitt);
        QFETCH(bool, skrevet);
        QFETCH(QString, forfall);
        QFETCH(QStringList, meldinger);
        // The term is changed by the fixture's extra SQL, and the second argument selects order
        // 20, the one the dialog then edits. Only or_bt_id is touched, so the due date starts at
        // 2026-03-29 in the cash row too.
        ShopFixture fx(
            QStringLiteral("update ordre set or_bt_id = %1 where or_id = 20;").arg(fraBt), 20);
        // The password is bound as a parameter, so a hash can hold any character without upsetting
        // the SQL.
        fx.dm->dbMain->exec(QStringLiteral("update innstill set in_adm_passord = :p"),
                           {{QStringLiteral("p"), lagret}});
        int spurt = 0;
        svarPassord(fx.prompt, oppgitt, &spurt);
        bool lukket = false;
        // Runs while Execute is waiting, so capturing the locals by reference is sound. Both
        // return paths must give an int, hence the cast of the enum below.
        fx.prompt.onDialog(QStringLiteral("frmEndreOrdre"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmEndreOrdre &>(d);
            // Checks that the dialog opened with the order's own number. QCOMPARE cannot be used
            // here, since on failure it returns without a value and the handler has to return an
            // int.
            if (dlg.edBilregnr->text() != QLatin1String("CD67890"))
                return int(QDialog::Rejected);
            dlg.edBilregnr->clear();
            // Typed key by key so that the field's own input handling takes part. The lower-case
            // ef11223 must be stored as EF11223.
            QTest::keyClicks(dlg.edBilregnr, QStringLiteral("ef11223"));
            // The term is found by the id kept as item data, not by its position, so the order of
            // the list does not matter.
            dlg.cbBetaling->setCurrentIndex(dlg.cbBetaling->findData(tilBt));
            klikk(d, "btnOk");
            // Read straight after the click: it is true only if the OK button itself accepted the
            // dialog. On a refusal the result stays Rejected, which is what a new QDialog starts
            // with.
            lukket = d.result() == QDialog::Accepted;
            return d.result();
        });
        QCOMPARE(TfrmEndreOrdre::Execute(), skrevet);
        QCOMPARE(lukket, skrevet);
        QCOMPARE(fx.prompt.texts(), meldinger);
        // Read from the table and not from the dialog. A refused change must leave the number, the
        // term and the due date as they were, so a partly written order would show here.
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select or_bilregnr, or_bt_id, or_forfallsdato from ordre where or_id = 20"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(),
                 skrevet ? QStringLiteral("EF11223") : QStringLiteral("CD67890"));
        QCOMPARE(q.value(1).toInt(), skrevet ? tilBt : fraBt);
        QCOMPARE(q.value(2).toDate(), QDate::fromString(forfall, Qt::ISODate));
    }

    // Cancelling must return false and leave the term at 3, the value order 20 has in the fixture.
    void endreOrdreAvbrytEndrerIngenting()
    {
        ShopFixture fx(QString(), 20);
        fx.prompt.onDialog(QStringLiteral("frmEndreOrdre"), [](QDialog &d) {
            klikk(d, "btnAvbryt");
            return d.result();
        });
        QVERIFY(!TfrmEndreOrdre::Execute());
        QCOMPARE(fx.sql(QStringLiteral("select or_bt_id from ordre where or_id = 20")).toInt(), 3);
    }

    // ---- new postal code

    void nyttPoststed_data()
    {
        // In melding an empty text means that no message may appear, and * means exactly one whose
        // wording is not compared, because it comes from the table and not from the dialog.
        QTest::addColumn<QString>("kode");
        QTest::addColumn<QString>("navn");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("melding");
        QTest::newRow("nytt") << "9999"
                              << "langtvekkistan" << true << "";
        // The name is two blanks, so blanks alone have to count as no name.
        QTest::newRow("uten navn") << "9999"
                                   << "  " << false << T("Du må taste inn et navn");
        QTest::newRow("uten kode") << " "
                                   << "BY" << false << T("Du må tate inn et postnummer");
        QTest::newRow("finnes fra for") << "0150"
                                        << "OSLO" << false << "*";
        // The apostrophe must reach the table as part of the name, and not end a string in the
        // SQL.
        QTest::newRow("apostrof er bare tekst") << "9998"
                                                << "O'STED" << true << "";
    }
    // The dialog is used without being opened: clicking OK on the object is enough to run its
    // checks and set the result.
    void nyttPoststed()
    {
        QFETCH(QString, kode);
        QFETCH(QString, navn);
        QFETCH(bool, ok);
        QFETCH(QString, melding);
        ShopFixture fx;
        TfrmNyttPoststed dlg;
        QCOMPARE(dlg.edPo_Navn->text(), T("TAST INN NAVNET PÅ POSTSTEDET"));
        // The user cannot type the code, so the test sets it from code, while the name goes in
        // through key presses.
        QVERIFY(dlg.edPo_Id->isReadOnly());
        dlg.edPo_Id->setText(kode);
        dlg.edPo_Navn->clear();
        QTest::keyClicks(dlg.edPo_Navn, navn);
        klikk(dlg, "btnOk");
        QCOMPARE(dlg.result() == QDialog::Accepted, ok);
        if (melding == QLatin1String("*"))
            QCOMPARE(fx.prompt.shown().size(), 1); // the table's refusal
        else
            QCOMPARE(fx.prompt.texts(), melding.isEmpty() ? QStringList{} : QStringList{melding});
        // The name is stored in upper case whatever was typed: langtvekkistan must come back as
        // LANGTVEKKISTAN.
        if (ok)
            QCOMPARE(fx.dm->dbMain
                         ->scalar(QStringLiteral("select po_navn from poststed where po_id = :p"),
                                  {{QStringLiteral("p"), kode}})
                         .toString(),
                     navn.toUpper());
    }

    // ---- fixed price

    void fastPris_data()
    {
        // kalkulert is the price passed to Execute, inkl and eks are the texts put in the two
        // price fields, and meldinger is the number of messages expected.
        QTest::addColumn<double>("kalkulert");
        QTest::addColumn<QString>("inkl"); // null: as prefilled
        QTest::addColumn<QString>("eks");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("resultat");
        QTest::addColumn<int>("meldinger");
        // A price without VAT wins over the prefilled one: 1000 with 25 percent added gives 1250,
        // not 900.
        QTest::newRow("eks mva") << 900.0 << QString() << "1000" << true << 1250.0 << 0;
        // With 0 in the field without VAT, the price including VAT is returned as it stands, with
        // nothing added.
        QTest::newRow("inkl mva") << 900.0 << "1100"
                                  << "0" << true << 1100.0 << 0;
        QTest::newRow("forhandsutfylt") << 987.5 << QString() << "0" << true << 987.5 << 0;
        // The decimal comma must be understood and the result left unrounded: 800.50 times 1.25 is
        // 1000.625.
        QTest::newRow("desimalkomma") << 900.0 << QString() << "800,50" << true << 1000.625 << 0;
        // -999999999 is what Execute returns when no price was fixed, both on cancel and on text
        // that is not a number. Only the latter gives a message.
        QTest::newRow("avbryt") << 900.0 << QString() << "0" << false << -999999999.0 << 0;
        QTest::newRow("ikke et tall") << 900.0 << "tusen"
                                      << "0" << false << -999999999.0 << 1;
    }
    void fastPris()
    {
        QFETCH(double, kalkulert);
        QFETCH(QString, inkl);
        QFETCH(QString, eks);
        QFETCH(bool, ok);
        QFETCH(double, resultat);
        QFETCH(int, meldinger);
        // This dialog takes its figures as arguments, so a scripted prompt is enough and no shop
        // is built.
        testsupport::ScriptedPrompt prompt;
        TfrmFastPris dlg;
        QString vist;
        prompt.onDialog(QStringLiteral("frmFastPris"), [&](QDialog &d) {
            auto &f = static_cast<TfrmFastPris &>(d);
            vist = f.edVariabelPris->text();
            // A null QString leaves the prefilled price alone, whereas an empty one would clear
            // the field. The test must therefore be isNull and not isEmpty.
            if (!inkl.isNull())
                f.edFastPris->setText(inkl);
            f.edFastPrisEks->setText(eks);
            // The row that expects a message has ok false but must still press OK, or the text
            // would never be parsed. Only the cancel row presses btnAvbryt.
            klikk(d, ok || meldinger ? "btnOk" : "btnAvbryt");
            return d.result();
        });
        QCOMPARE(dlg.Execute(kalkulert, 0, 25), resultat);
        // The calculated price is shown with two decimals and the decimal sign of the default
        // locale, so the expected text is built with that same locale.
        QCOMPARE(vist, QLocale().toString(kalkulert, 'f', 2));
        QCOMPARE(prompt.shown().size(), meldinger);
    }

    // ---- where an article is booked

    static QString bookingRows()
    {
        // Adds bookings of article A1, some to be listed and some to be left out. Order 10 gets an
        // appointment and order 11 none, which is what the checkbox filters on. The line on the
        // invoiced order 20 and tyre agreement 6, which has status 3, must not turn up in either
        // list; agreement 5 must turn up in both.
        return QStringLiteral(
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, "
            "or_fra_av_ku_id, "
            "  or_dato, or_status, or_mvasats, or_mvaberegnes, or_autoarbeid, or_arbeid, "
            "or_ku_kg_id, "
            "  or_internfaktura, or_ra_id, or_lb_id, or_an_id) values "
            "  (11, 1011, 803, 803, 3, 100, '2026-03-01', 1, 25, 1, 0, 0, 3, 0, 1, 1, 7);"
            "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_bestilt, ol_pris, "
            "ol_rabattprosent, "
            "  ol_linjenr, ol_mvakode) values (31, 11, 'A1', 3, 3, 100, 0, 5000, 1), (22, 20, "
            "'A1', 1, 1, 100, 0, 10000, 1);"
            "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
            "  (1, 8, 10, '2026-02-01 08:00', '2026-02-01 10:00');"
            "insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('L1', 'Lager');"
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
            "values "
            "  (5, 500, 'AB12345', '2025-10-01', 1), (6, 500, 'AB12345', '2025-10-01', 3);"
            "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, "
            "dhr_dhl_id, dhr_av_ku_id) values "
            "  (50, 5, '2026-04-01', 1, 'L1', 100), (60, 6, '2026-04-02', 1, 'L1', 100);"
            "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall) values "
            "  (1, 50, 'A1', 4), (2, 60, 'A1', 4);");
    }

    void vareIOrdre_data()
    {
        QTest::addColumn<bool>("kunMedAvtale");
        QTest::addColumn<QStringList>("rader");
        QTest::newRow("kun med avtale") << true << QStringList{"Ordre: 1010", "Dekkhotell: 5"};
        QTest::newRow("alle") << false
                              << QStringList{"Ordre: 1010", "Ordre: 1011", "Dekkhotell: 5"};
    }
    void vareIOrdre()
    {
        QFETCH(bool, kunMedAvtale);
        QFETCH(QStringList, rader);
        ShopFixture fx(bookingRows());
        TfrmVareIOrdreOversikt dlg;
        // Opened with a lower-case a1, while the rows hold A1, so the lookup has to ignore case.
        dlg.Apne(QStringLiteral("a1"));
        // The box starts ticked, so one click widens the list to orders without an appointment.
        if (!kunMedAvtale)
            dlg.cbKunMedAvtale->click();
        QStringList vist;
        QAbstractItemModel *m = dlg.dbgVareIOrdre->model();
        for (int r = 0; r < m->rowCount(); ++r)
            vist << m->index(r, 2).data().toString();
        // Compares the order of the rows as well: orders come first, then tyre agreements.
        QCOMPARE(vist, rader);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Monteringsdato"));
        QVERIFY(dlg.btnVisOrdre->isEnabled());
    }

    void vareIOrdreVisOrdre_data()
    {
        // rad counts in the unfiltered list, where row 0 is order 1010, row 1 order 1011 and row 2
        // tyre agreement 5.
        QTest::addColumn<int>("rad");
        QTest::addColumn<int>("ordre");      // the current order afterwards
        QTest::addColumn<int>("dekkhotell"); // the agreement shown, -1 none
        QTest::newRow("ordre") << 1 << 11 << -1;
        // Choosing a tyre agreement must leave the current order at 10.
        QTest::newRow("dekkhotell") << 2 << 10 << 5;
    }
    void vareIOrdreVisOrdre()
    {
        QFETCH(int, rad);
        QFETCH(int, ordre);
        QFETCH(int, dekkhotell);
        ShopFixture fx(bookingRows());
        TfrmVareIOrdreOversikt dlg;
        int vist = -1;
        // The callbacks take the place of the windows and must be set before the click that calls
        // them. vist keeps -1 if no agreement was shown.
        dlg.VisDekkhotell = [&](int id) { vist = id; };
        bool ordrevindu = false;
        dlg.VisOrdrevindu = [&] { ordrevindu = true; };
        dlg.Apne(QStringLiteral("A1"));
        dlg.cbKunMedAvtale->click();
        dlg.dbgVareIOrdre->setCurrentIndex(dlg.dbgVareIOrdre->model()->index(rad, 0));
        dlg.btnVisOrdre->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(fx.h("OR_ID").asInteger(), ordre);
        QCOMPARE(vist, dekkhotell);
        // Exactly one of the two windows may be asked for: the order window for an order, the
        // other for an agreement.
        QCOMPARE(ordrevindu, dekkhotell == -1);
    }

    void vareIOrdreUnderRedigering_data()
    {
        // The answer is kept as an int, a type QFETCH can handle without registration, and is
        // turned back into a Button when it is queued.
        QTest::addColumn<int>("svar");
        QTest::addColumn<int>("ordre");
        QTest::addColumn<QString>("ref"); // the stored reference of order 10
        QTest::newRow("ja lagrer") << int(Button::Yes) << 11 << "NY REF";
        QTest::newRow("nei forkaster") << int(Button::No) << 11 << "";
        // Abort stays on order 10 and writes nothing, while No also writes nothing but does move
        // on to order 11.
        QTest::newRow("avbryt blir") << int(Button::Abort) << 10 << "";
    }
    void vareIOrdreUnderRedigering()
    {
        QFETCH(int, svar);
        QFETCH(int, ordre);
        QFETCH(QString, ref);
        ShopFixture fx(bookingRows());
        // Leaves order 10 in edit mode with an unsaved reference. That open edit is what makes the
        // dialog ask before it moves to another order.
        fx.om->tblOrdre->edit();
        fx.h("OR_KUNDEREF").setValue(QStringLiteral("NY REF"));
        fx.prompt.answer(Button(svar));
        TfrmVareIOrdreOversikt dlg;
        dlg.VisOrdrevindu = [] {};
        dlg.Apne(QStringLiteral("A1"));
        dlg.cbKunMedAvtale->click();
        dlg.dbgVareIOrdre->setCurrentIndex(dlg.dbgVareIOrdre->model()->index(1, 0));
        dlg.btnVisOrdre->click();
        QCOMPARE(
            fx.prompt.texts(),
            QStringList{T("Ordren på skjermen er under redigering, vil du lagre denne først ?")});
        QCOMPARE(fx.h("OR_ID").asInteger(), ordre);
        // coalesce makes a null reference read as an empty text, so the rows expecting nothing
        // stored hold for both.
        QCOMPARE(
            fx.sql(QStringLiteral("select coalesce(or_kunderef, '') from ordre where or_id = 10"))
                .toString(),
            ref);
    }

    void vareIOrdreUtenTreff()
    {
        ShopFixture fx;
        TfrmVareIOrdreOversikt dlg;
        dlg.Apne(QStringLiteral("INGEN"));
        QVERIFY(!dlg.btnVisOrdre->isEnabled());
        // The button is disabled, and a click on it would do nothing. The slot is therefore called
        // directly, to show that it has its own check and stops with a message.
        QVERIFY(!guarded([&] { dlg.btnVisOrdreClick(); }));
        QCOMPARE(fx.prompt.texts(), QStringList{T("Det er ingen ordre å vise")});
    }

    // ---- labour split

    void arbeid_data()
    {
        // The line starts at 2.0 hours. In lagret each entry is mechanic id, hours and spent
        // hours, so 8:1.5:1.5 is mechanic 8 with 1.5 of each.
        QTest::addColumn<QList<double>>("timer"); // hours typed per mechanic (Kari, Lars)
        QTest::addColumn<QList<int>>("svar");     // 1 yes, 0 no
        QTest::addColumn<double>("antall");
        QTest::addColumn<QStringList>("lagret"); // memAnsattArbeid of line 1 afterwards
        // 1.0 and 1.5 add up to 2.5, which differs from 2.0 and brings up the question. Yes
        // changes the line to 2.5.
        QTest::newRow("ny sum, ja")
            << QList<double>{1.0, 1.5} << QList<int>{1} << 2.5 << QStringList{"7:1:1", "8:1.5:1.5"};
        // No keeps the line at 2.0, but the split is kept as typed although it adds up to 2.5.
        QTest::newRow("ny sum, nei")
            << QList<double>{1.0, 1.5} << QList<int>{0} << 2.0 << QStringList{"7:1:1", "8:1.5:1.5"};
        // The sum equals the line, so nothing is asked, and the mechanic with 0 hours gets no
        // entry.
        QTest::newRow("lik sum, nuller lagres ikke")
            << QList<double>{2.0, 0.0} << QList<int>{} << 2.0 << QStringList{"7:2:2"};
    }
    void arbeid()
    {
        QFETCH(QList<double>, timer);
        QFETCH(QList<int>, svar);
        QFETCH(double, antall);
        QFETCH(QStringList, lagret);
        ShopFixture fx;
        fx.om->LoadOrdrelinjeMekaniker();
        QVERIFY(fx.om->qryOrdrelinje->locate(QStringLiteral("OL_ID"), 1));
        // Answers are queued before the dialog opens, since the question comes up while Execute is
        // still running.
        for (int s : svar)
            fx.prompt.answer(s ? Button::Yes : Button::No);
        TfrmOrdrelinjeArbeid dlg;
        dlg.setOl_Id(1);
        dlg.setAntall(2.0);
        QStringList rader;
        fx.prompt.onDialog(QStringLiteral("frmOrdrelinjeArbeid"), [&](QDialog &d) {
            auto &a = static_cast<TfrmOrdrelinjeArbeid &>(d);
            QAbstractItemModel *m = a.dbgAnsattArbeid->model();
            for (int r = 0; r < m->rowCount(); ++r)
                rader << m->index(r, 0).data().toString();
            // Writes through the grid's model, column 1 being the hours. Column 2, the spent
            // hours, is left alone and has to follow.
            for (int r = 0; r < timer.size(); ++r)
                m->setData(m->index(r, 1), timer.at(r));
            klikk(d, "btnOk");
            return d.result();
        });
        QVERIFY(dlg.Execute());
        // Mechanics still employed; Per is no mechanic, Mona has quit.
        QCOMPARE(rader, (QStringList{"Kari", "Lars"}));
        QCOMPARE(dlg.Antall(), antall);
        // One question for each scripted answer, so the row with an equal sum must ask nothing.
        QCOMPARE(fx.prompt.shown().size(), svar.size());
        MemoryTable &m = *fx.om->memAnsattArbeid;
        QStringList faktisk;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.valueAt(r, m.fieldByName(QStringLiteral("Ol_Id"))).toInt() == 1)
                faktisk
                    << QStringLiteral("%1:%2:%3")
                           .arg(m.valueAt(r, m.fieldByName(QStringLiteral("An_Id"))).toInt())
                           .arg(m.valueAt(r, m.fieldByName(QStringLiteral("An_Antall"))).toDouble())
                           .arg(m.valueAt(r, m.fieldByName(QStringLiteral("An_Faktisk")))
                                    .toDouble());
        QCOMPARE(faktisk, lagret);
        // The caller stores the split with the order.
        fx.om->PostOrdrelinjeMekaniker();
        // One stored row per entry: two for a split between both mechanics and one where the other
        // had 0 hours.
        QCOMPARE(
            fx.sql(QStringLiteral("select count(*) from ordrelinjemekaniker where olm_ol_id = 1"))
                .toInt(),
            int(lagret.size()));
    }

    // The appointment starts now and belongs to mechanic 8 on order 10, so that mechanic is
    // proposed with 2.0 hours and mechanic 7 with none.
    void arbeidForeslaarMekanikereMedAvtale()
    {
        ShopFixture fx(QStringLiteral(
            "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) values "
            "(1, 8, 10, localtimestamp, localtimestamp + interval '2 hours');"));
        fx.om->LoadOrdrelinjeMekaniker();
        // Reopened so that the appointments are read afresh before the dialog looks at them.
        fx.om->qryAvtale->close();
        fx.om->qryAvtale->open();
        QVERIFY(fx.om->qryOrdrelinje->locate(QStringLiteral("OL_ID"), 1));
        TfrmOrdrelinjeArbeid dlg;
        dlg.setOl_Id(1);
        dlg.setAntall(2.0);
        // Called directly to fill the table without opening the dialog. The line and its hours
        // must be set first, as the proposal is made from them.
        dlg.FormCreate();
        MemoryTable &m = *dlg.memCurrentOrdrelinjeMekaniker;
        // locate also moves the current row, and fieldByName then reads from that row, so each
        // locate belongs to the checks below it.
        QVERIFY(m.locate(QStringLiteral("An_Id"), 8));
        QCOMPARE(m.fieldByName(QStringLiteral("Olm_Antall")).asFloat(), 2.0);
        QCOMPARE(m.fieldByName(QStringLiteral("Olm_Antall_Faktisk")).asFloat(), 2.0);
        QVERIFY(m.locate(QStringLiteral("An_Id"), 7));
        QCOMPARE(m.fieldByName(QStringLiteral("Olm_Antall")).asFloat(), 0.0);
    }

    void arbeidNullPaaAlleOgFaktiskFolger()
    {
        ShopFixture fx;
        fx.om->LoadOrdrelinjeMekaniker();
        TfrmOrdrelinjeArbeid dlg;
        dlg.setOl_Id(1);
        dlg.setAntall(2.0);
        dlg.FormCreate();
        QAbstractItemModel *mod = dlg.dbgAnsattArbeid->model();
        mod->setData(mod->index(0, 2), 3.0); // spent hours of their own stay
        // Comes after the 3.0 above on purpose: hours typed later must not overwrite spent hours
        // that were entered separately. On the next row nothing was entered, so spent hours follow
        // to 1.5.
        mod->setData(mod->index(0, 1), 1.0);
        mod->setData(mod->index(1, 1), 1.5);
        MemoryTable &m = *dlg.memCurrentOrdrelinjeMekaniker;
        // Settles the row edit that the last setData may have left open, before rows are read by
        // number.
        m.checkBrowseMode();
        QCOMPARE(m.valueAt(0, m.fieldByName(QStringLiteral("Olm_Antall_Faktisk"))).toDouble(), 3.0);
        QCOMPARE(m.valueAt(1, m.fieldByName(QStringLiteral("Olm_Antall_Faktisk"))).toDouble(), 1.5);
        klikk(dlg, "btnNullPaaAlle");
        for (int r = 0; r < m.rowCount(); ++r) {
            QCOMPARE(m.valueAt(r, m.fieldByName(QStringLiteral("Olm_Antall"))).toDouble(), 0.0);
            QCOMPARE(m.valueAt(r, m.fieldByName(QStringLiteral("Olm_Antall_Faktisk"))).toDouble(),
                     0.0);
        }
        // Zeroing passes through all the rows, and must leave the current row at the first one
        // afterwards.
        QCOMPARE(m.recNo(), 0);
    }

    void arbeidPaaFakturertOrdreEndrerIngenting()
    {
        ShopFixture fx(QString(), 20);
        fx.om->LoadOrdrelinjeMekaniker();
        QVERIFY(fx.om->qryOrdrelinje->locate(QStringLiteral("OL_ID"), 21));
        TfrmOrdrelinjeArbeid dlg;
        dlg.setOl_Id(21);
        dlg.setAntall(2.0);
        bool a_ikkeRedigerbar = false;
        QStringList rader;
        fx.prompt.onDialog(QStringLiteral("frmOrdrelinjeArbeid"), [&](QDialog &d) {
            auto &a = static_cast<TfrmOrdrelinjeArbeid &>(d);
            QAbstractItemModel *m = a.dbgAnsattArbeid->model();
            for (int r = 0; r < m->rowCount(); ++r)
                rader << m->index(r, 0).data().toString() + QLatin1Char('=') +
                             QString::number(m->index(r, 1).data(Qt::EditRole).toDouble());
            a_ikkeRedigerbar =
                a.dbgAnsattArbeid->editTriggers() == QAbstractItemView::NoEditTriggers;
            // Goes past the grid, whose edit triggers are off, and writes to the model itself. The
            // 5.0 must not stick either.
            m->setData(m->index(0, 1), 5.0);
            klikk(d, "btnOk");
            return d.result();
        });
        QVERIFY(dlg.Execute());
        // Also those who have quit show, with the stored split.
        QCOMPARE(rader, (QStringList{"Kari=0", "Lars=0", "Mona=2"}));
        QCOMPARE(dlg.Antall(), 2.0);
        // No question about a new number of hours: the line cannot change.
        for (const QString &t : fx.prompt.texts())
            QVERIFY2(!t.startsWith(T("Det spesifiserte antallet")), qPrintable(t));
        QVERIFY(a_ikkeRedigerbar);
        MemoryTable &m = *fx.om->memAnsattArbeid;
        // Still the single stored entry, mechanic 9 with 2 hours. Neither the 5.0 nor the
        // mechanics shown with 0 have been added.
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.valueAt(0, m.fieldByName(QStringLiteral("An_Id"))).toInt(), 9);
        QCOMPARE(m.valueAt(0, m.fieldByName(QStringLiteral("An_Antall"))).toDouble(), 2.0);
    }

    void arbeidAvbrytEndrerIngenting()
    {
        ShopFixture fx(
            QStringLiteral("insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall, "
                           "olm_antall_faktisk) values (1, 7, 2, 2);"));
        fx.om->LoadOrdrelinjeMekaniker();
        TfrmOrdrelinjeArbeid dlg;
        dlg.setOl_Id(1);
        dlg.setAntall(2.0);
        double lest = 0;
        fx.prompt.onDialog(QStringLiteral("frmOrdrelinjeArbeid"), [&](QDialog &d) {
            auto &a = static_cast<TfrmOrdrelinjeArbeid &>(d);
            QAbstractItemModel *m = a.dbgAnsattArbeid->model();
            lest = m->index(0, 1).data(Qt::EditRole).toDouble();
            // An edit on the second mechanic that cancelling must throw away. If it got through,
            // memAnsattArbeid would hold a second row.
            m->setData(m->index(1, 1), 4.0);
            klikk(d, "btnAvbryt");
            return d.result();
        });
        QVERIFY(!dlg.Execute());
        QCOMPARE(lest, 2.0); // the stored split is shown
        QCOMPARE(dlg.Antall(), 2.0);
        MemoryTable &m = *fx.om->memAnsattArbeid;
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.valueAt(0, m.fieldByName(QStringLiteral("An_Id"))).toInt(), 7);
    }
};

// Makes main with a QApplication, which the widgets need. The moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_OrdreDialoger)
#include "tst_ordredialoger.moc"
