/*
 * Tests the discount matrix, a grid with article groups as rows and customer groups as columns,
 * against a real database. ByggMatrise() reads the cells the filters let through, edits stay in
 * the window, and btnLagreClick() writes them in one go, after which the tests read the table back
 * with rader(). Nullstilling and retiring a group work at once on the current cell, without a
 * save. The matrix counts columns from 0, while the grid has the group names in front, so a grid
 * column is one higher than the matrix column.
 */
#include "articles/frmRabattmatrise.h"
#include "programtilstand.h"
#include "ordretestcontext.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmRabattmatrise.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Groups 5 and 11 share the name Deler, so code that finds a group by name hits the wrong one.
// Group 7 is retired, group 8 has no articles, and group 6 has null in vg_skjul, which counts as
// in use. Customer 500 on order 10 belongs to customer group 4, which decides the discount on a
// new line. The apostrophes and the % in the names are there for the filters.
const char *kRader = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
delete from kundegruppe;
insert into kundegruppe (kg_id, kg_navn) values (3, 'Standard'), (4, 'Flåte'), (9, 'O''Hara');
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14) on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_kg_id) values (500, 'Ola Nordmann', 3, 4);
insert into leverandor (le_id, le_navn) values (71, 'Dekkimport AS'), (72, 'Olsen''s Deler');
insert into varegruppe (vg_id, vg_navn, vg_skjul) values (5, 'Deler', 0), (6, 'Dekk', null),
  (7, 'Utgått gruppe', 1), (8, 'Tom gruppe', 0), (10, 'Bob''s felger', 0), (11, 'Deler', 0),
  (12, '50%rabatt', 0);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisut, va_prisinn, va_enhet) values
  ('MA1', 'Bremser', 5, 72, 100, 60, 'STK'), ('MA2', 'Vinterdekk', 6, 71, 1000, 600, 'STK'),
  ('MA3', 'Gammel', 7, 71, 10, 5, 'STK'), ('MA4', 'Felg', 10, 72, 10, 5, 'STK'),
  ('MA5', 'Deler 2', 11, null, 10, 5, 'STK'), ('MA6', 'Tilbud', 12, null, 10, 5, 'STK');
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari');
update innstill set in_mvasats = 25, in_oreavrunding = 1, in_av_ku_id = 100,
  in_velgkontaktkunde = 0, in_fast_va_id = null;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_fra_av_ku_id,
  or_dato, or_status, or_mvasats, or_mvaberegnes, or_autoarbeid, or_arbeid)
  values (10, 1010, 500, 500, 3, 100, localtimestamp, 2, 25, 1, 0, 0);
)";

// Opens either the main module alone or, with ordre set, the order modules too, which only the
// test with an order line needs. The destructor body closes the modules while prompt and ctx still
// exist, since members are destroyed after it.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    testsupport::OrdreTestContext ctx;
    testsupport::FriskProgramtilstand friskTilstand;
    explicit Fixture(bool ordre = false)
    {
        if (ordre)
            open(QString::fromUtf8(kRader), &ctx);
        else
            openMain(QString::fromUtf8(kRader));
    }
    ~Fixture()
    {
        close();
    }
    // Gives the stored table as one text, customer group/article group=discount, sorted by the two
    // keys. "3/5=10 4/5=12.5" is two rows. A cell without discount has no row and so does not
    // appear.
    QString rader()
    {
        QStringList out;
        QSqlQuery q = dm->dbMain->exec(QStringLiteral(
            "select rm_kg_id, rm_vg_id, rm_rabatt from rabattmatrise order by 1, 2"));
        while (q.next())
            out << QStringLiteral("%1/%2=%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toDouble());
        return out.join(QLatin1Char(' '));
    }
};

// Returns the first row with the name from row fra on, or -1 if there is none. Names are not
// unique, so the second Deler is found only with fra past the first.
int rad(const TfrmRabattmatrise &w, const QString &navn, int fra = 0)
{
    return int(w.Matrise().vgNavn.indexOf(navn, fra));
}
// The position depends on the filters in force: customer group 4 is column 1 among 3, 4 and 9, but
// column 0 when it is the only one shown. Look it up again after the matrix is rebuilt with
// another filter.
int kolonne(const TfrmRabattmatrise &w, int kgId)
{
    return int(w.Matrise().kgIds.indexOf(kgId));
}

using Filtre = QList<QPair<QString, QString>>; // objectName, text ("1"/"0" for a box)

} // namespace

// Has to stand outside the unnamed namespace. Without it the list type could not be used as a test
// data column.
Q_DECLARE_METATYPE(Filtre)

class tst_Rabattmatrise : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void cellsSaved_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("lagret");
        // Both customer groups have a discount on group 5 at the start, 4/5=20 and 3/5=10. Only
        // the first is edited, so 3/5=10 must come back in each row.
        QTest::newRow("0 deletes the row") << "0"
                                           << "3/5=10";
        QTest::newRow("an empty cell deletes the row") << ""
                                                       << "3/5=10";
        QTest::newRow("decimal comma") << "12,5"
                                       << "3/5=10 4/5=12.5";
        // Rounded, not cut: 7.256 becomes 7.26.
        QTest::newRow("decimal point, two decimals kept") << "7.256"
                                                          << "3/5=10 4/5=7.26";
    }
    void cellsSaved()
    {
        QFETCH(QString, tekst);
        QFETCH(QString, lagret);
        Fixture f;
        f.dm->dbMain->execScript(
            QStringLiteral("insert into rabattmatrise values (4, 5, 20), (3, 5, 10);"));
        TfrmRabattmatrise w;
        QCOMPARE(TfrmRabattmatrise::RabattMatriseCount, 1);
        w.ByggMatrise();
        const int r = rad(w, QStringLiteral("Deler"));
        QCOMPARE(w.Verdi(r, kolonne(w, 4)), 20.0);
        // Through the grid, as the clerk types it.
        QAbstractItemModel *m = w.tlRabattmatrise()->model();
        // The + 1 steps over the column of names. Going through the model includes the parsing of
        // the typed text, which may have a comma or a point.
        QVERIFY(m->setData(m->index(r, kolonne(w, 4) + 1), tekst, Qt::EditRole));
        // No to the question about closing keeps the window open, so its state can be checked
        // after the save.
        f.prompt.answer(platform::Button::No);
        w.btnLagreClick();
        QCOMPARE(f.prompt.texts(),
                 QStringList{"Data er nå lagret! Er du ferdig å redigere i rabattmatrisen og "
                             "ønsker å lukke vinduet?"});
        QCOMPARE(f.rader(), lagret);
        // The window counts as unchanged once the cells are stored; otherwise the same edits would
        // still look unsaved.
        QVERIFY(!w.Endret());
    }

    void badNumberIsRefusedInTheCell()
    {
        Fixture f;
        TfrmRabattmatrise w;
        w.ByggMatrise();
        QAbstractItemModel *m = w.tlRabattmatrise()->model();
        // setData() returns false and the cell keeps its value, so a text that is no number does
        // not reach the save. Grid column 1 is matrix column 0, which is read below.
        QVERIFY(!m->setData(m->index(0, 1), QStringLiteral("tolv"), Qt::EditRole));
        QCOMPARE(f.prompt.texts().size(), 1);
        QVERIFY(
            f.prompt.texts().at(0).startsWith(QStringLiteral("\"tolv\" er ikke en gyldig rabatt")));
        QCOMPARE(w.Verdi(0, 0), 0.0);
    }

    void savedDiscountReachesANewOrderLine()
    {
        // Needs the order modules, since the new line gets its discount from their code and not
        // from the matrix window.
        Fixture f(true);
        if (!f.om->LocateOrder(QStringLiteral("OR_ID"), 10))
            QFAIL("order 10 missing");
        TfrmRabattmatrise w;
        w.ByggMatrise();
        w.SettVerdi(rad(w, QStringLiteral("Dekk")), kolonne(w, 4), QStringLiteral("15"));
        f.prompt.answer(platform::Button::No);
        w.btnLagreClick();
        platform::Query &l = *f.om->qryOrdrelinje;
        l.append();
        // Setting the article is what fills in the discount: MA2 lies in group 6 and the customer
        // in group 4, so cell 4/6 applies. The 15 proves that the saved value is used without
        // reopening the order.
        l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(QStringLiteral("MA2"));
        QCOMPARE(l.fieldByName(QStringLiteral("OL_RABATTPROSENT")).asFloat(), 15.0);
        // The line was only needed for its discount; cancelling leaves no open edit for close().
        l.cancel();
    }

    // A cell the server refuses: nothing of the save is stored, the server's text is
    // shown and the typed values stay for another try.
    void refusedSaveChangesNothing()
    {
        Fixture f;
        // The trigger refuses a discount above 50 with a message of its own. The doubled % in the
        // function text is how plpgsql writes a single one.
        f.dm->dbMain->execScript(QStringLiteral(
            "insert into rabattmatrise values (3, 5, 10), (4, 6, 30);"
            "create function nekt_rabatt() returns trigger language plpgsql as $$"
            " begin if new.rm_rabatt > 50 then"
            "  raise exception 'Rabatten kan ikke være over 50 %%'; end if; return new; end $$;"
            "create trigger nekt_rabatt before insert or update on rabattmatrise"
            " for each row execute function nekt_rabatt();"));
        const QString før = f.rader();
        TfrmRabattmatrise w;
        w.ByggMatrise();
        // A deletion, a change from 30 to 35 and a new cell with 60. The first two are valid
        // alone, so they show whether the save is undone as a whole when the third is refused.
        w.SettVerdi(rad(w, QStringLiteral("Deler")), kolonne(w, 3), QStringLiteral("0"));
        w.SettVerdi(rad(w, QStringLiteral("Dekk")), kolonne(w, 4), QStringLiteral("35"));
        w.SettVerdi(rad(w, QStringLiteral("Dekk")), kolonne(w, 3), QStringLiteral("60"));
        w.btnLagreClick();
        QCOMPARE(f.rader(), før);
        QCOMPARE(f.prompt.texts().size(), 1);
        const QString t = f.prompt.texts().at(0);
        QVERIFY2(t.contains(QStringLiteral("Rabatten kan ikke være over 50 %")), qPrintable(t));
        // One message only: neither the confirmation nor the question about closing may follow a
        // refusal.
        QVERIFY(!t.contains(QStringLiteral("lagret!")));
        QVERIFY(w.Endret());
        QCOMPARE(w.Verdi(rad(w, QStringLiteral("Dekk")), kolonne(w, 3)), 60.0);
    }

    void filters_data()
    {
        QTest::addColumn<Filtre>("filtre");
        QTest::addColumn<QStringList>("rader");
        QTest::addColumn<QVector<int>>("kolonner");
        const QVector<int> alle{3, 4, 9};
        // Sorted by name and without groups 7 and 8, the retired one and the one with no articles.
        // Deler comes twice, as groups with the same name are not merged.
        const QStringList iBruk{"50%rabatt", "Bob's felger", "Dekk", "Deler", "Deler"};
        QTest::newRow("start: groups with articles, in use") << Filtre{} << iBruk << alle;
        QTest::newRow("retired groups too")
            << Filtre{{"cbSkjulUtgaatte", "0"}}
            << QStringList{"50%rabatt", "Bob's felger", "Dekk", "Deler", "Deler", "Utgått gruppe"}
            << alle;
        // The filter matches anywhere in the name and ignores case: EK finds Dekk.
        QTest::newRow("article group contains")
            << Filtre{{"edFilterVaregruppe", "EK"}} << QStringList{"Dekk"} << alle;
        QTest::newRow("apostrophe literally")
            << Filtre{{"edFilterVaregruppe", "B'S"}} << QStringList{"Bob's felger"} << alle;
        QTest::newRow("typed % is a wildcard")
            << Filtre{{"edFilterVaregruppe", "D%R"}} << QStringList{"Deler", "Deler"} << alle;
        QTest::newRow("typed _ is a wildcard")
            << Filtre{{"edFilterVaregruppe", "DE_K"}} << QStringList{"Dekk"} << alle;
        // This filter removes columns and leaves the rows alone; 'H is found only in O'Hara,
        // customer group 9.
        QTest::newRow("customer group columns")
            << Filtre{{"edFilterKundegruppe", "'H"}} << iBruk << QVector<int>{9};
        // A supplier filter works through the articles: supplier 72 delivers MA1 in group 5 and
        // MA4 in group 10, so those two groups remain.
        QTest::newRow("supplier") << Filtre{{"edFilterLeverandor", "OLSEN'S"}}
                                  << QStringList{"Bob's felger", "Deler"} << alle;
        QTest::newRow("nothing matches")
            << Filtre{{"edFilterVaregruppe", "XYZ"}} << QStringList{} << QVector<int>{};
        // The only stored discount is 9/6=5. It decides which rows are shown, while all the
        // columns stay, also those with no discount at all.
        QTest::newRow("only with discounts")
            << Filtre{{"cbVisKunMedRabatter", "1"}} << QStringList{"Dekk"} << alle;
    }
    void filters()
    {
        QFETCH(Filtre, filtre);
        QFETCH(QStringList, rader);
        QFETCH(QVector<int>, kolonner);
        Fixture f;
        f.dm->dbMain->execScript(QStringLiteral("insert into rabattmatrise values (9, 6, 5);"));
        TfrmRabattmatrise w;
        w.show();
        w.ByggMatrise();
        for (const auto &[name, value] : filtre) {
            // The name alone decides how a filter is set, as a text field or a box. A misspelt
            // name ends in QFAIL instead of passing as a filter without effect.
            if (auto *e = w.findChild<QLineEdit *>(name)) {
                e->setFocus();
                QTest::keyClicks(e, value);
                // Upper case as it is typed.
                QCOMPARE(e->text(), value.toUpper());
                // Return applies the filter; the test does not call ByggMatrise() again.
                QTest::keyClick(e, Qt::Key_Return);
            } else if (auto *b = w.findChild<QCheckBox *>(name)) {
                // A click flips the box, so it is clicked only when its state differs from the
                // wanted one.
                if (b->isChecked() != (value == QLatin1String("1")))
                    b->click();
            } else {
                QFAIL(qPrintable(name));
            }
        }
        QCOMPARE(w.Matrise().vgNavn, rader);
        // Without rows the customer groups are left out of the comparison; the grid's column count
        // below covers that case.
        QCOMPARE(w.Matrise().rader() ? w.Matrise().kgIds : QVector<int>{}, kolonner);
        // No rows: no columns either.
        QCOMPARE(w.tlRabattmatrise()->model()->columnCount(),
                 rader.isEmpty() ? 0 : int(kolonner.size()) + 1);
        QVERIFY(f.prompt.texts().isEmpty());
    }

    // A filter on customer group: saving touches only the columns shown.
    void savingFilteredColumnsOnly()
    {
        Fixture f;
        f.dm->dbMain->execScript(
            QStringLiteral("insert into rabattmatrise values (3, 5, 10), (4, 6, 30);"));
        TfrmRabattmatrise w;
        w.show();
        // setText() does not pass through the typing that makes letters upper case, so the text is
        // given that way and the matrix is rebuilt by hand.
        w.findChild<QLineEdit *>(QStringLiteral("edFilterKundegruppe"))
            ->setText(QStringLiteral("FLÅTE"));
        w.ByggMatrise();
        QCOMPARE(w.Matrise().kgIds, QVector<int>{4});
        // With only group 4 shown, its column is 0. One cell is added and one emptied, while
        // 3/5=10 sits in a hidden column and must survive the save.
        w.SettVerdi(rad(w, QStringLiteral("Deler")), 0, QStringLiteral("5"));
        w.SettVerdi(rad(w, QStringLiteral("Dekk")), 0, QString());
        f.prompt.answer(platform::Button::No);
        w.btnLagreClick();
        QCOMPARE(f.rader(), QStringLiteral("3/5=10 4/5=5"));
    }

    void manyCustomerGroupsSaveIntoTheirColumns()
    {
        Fixture f;
        f.dm->dbMain->execScript(
            QStringLiteral("insert into kundegruppe (kg_id, kg_navn)"
                           " select 1000 + g, 'Gruppe ' || g from generate_series(1, 300) g;"));
        TfrmRabattmatrise w;
        w.ByggMatrise();
        QCOMPARE(w.Matrise().kolonner(), 303);
        const int r = rad(w, QStringLiteral("Dekk"));
        // The value follows from the customer group's own id, so a discount stored in a
        // neighbouring column shows up as a mismatch. The remainder plus 1 runs from 1 to 97 and
        // avoids 0, which would delete the row instead of storing it.
        for (int k = 0; k < w.Matrise().kolonner(); ++k)
            w.SettVerdi(r, k, QString::number(w.Matrise().kgIds[k] % 97 + 1));
        f.prompt.answer(platform::Button::No);
        w.btnLagreClick();
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select count(*) from rabattmatrise where rm_vg_id = 6"
                                             " and rm_rabatt = rm_kg_id % 97 + 1"))
                     .toInt(),
                 303);
        // The total equals the count for group 6, so no cell was written to another article group.
        QCOMPARE(f.dm->dbMain->scalar(QStringLiteral("select count(*) from rabattmatrise")).toInt(),
                 303);
        // Read back into the same columns.
        w.ByggMatrise();
        const int k = kolonne(w, 1290);
        // 1290 = 13 x 97 + 29, so the cell must hold 30.
        QCOMPARE(w.Verdi(r, k), double(1290 % 97 + 1));
    }

    void resetAndRetire()
    {
        Fixture f;
        f.dm->dbMain->execScript(QStringLiteral(
            "insert into rabattmatrise values (4, 5, 20), (4, 11, 21), (4, 6, 22), (3, 5, 10);"));
        TfrmRabattmatrise w;
        w.show();
        w.ByggMatrise();
        // The groups the filter shows, for the focused cell's customer group.
        w.findChild<QLineEdit *>(QStringLiteral("edFilterVaregruppe"))
            ->setText(QStringLiteral("DELER"));
        w.ByggMatrise();
        QTableView *g = w.tlRabattmatrise();
        // The reset takes its customer group from the current cell, so the column chosen here
        // decides what is deleted: column 4 by id, not by position.
        g->setCurrentIndex(g->model()->index(0, kolonne(w, 4) + 1));
        f.prompt.answer(platform::Button::Yes);
        w.NullstillKundegruppe();
        QCOMPARE(f.prompt.texts(),
                 QStringList{"Er du sikker på at du vil nullstille alle rabatter i "
                             "varegruppeutvalget ditt for rabattavtale Flåte"});
        // 4/5 and 4/11 are gone. 4/6 stays because Dekk is outside the filter, and 3/5 because it
        // belongs to another customer group. Nothing was saved by button, so the reset itself
        // writes to the database.
        QCOMPARE(f.rader(), QStringLiteral("3/5=10 4/6=22"));
        // The second of two groups named "Deler" is retired, not the first.
        const int andre = rad(w, QStringLiteral("Deler"), 1);
        QCOMPARE(w.Matrise().vgIds[andre], 11);
        // Only the row matters for retiring; the column is just one that exists.
        g->setCurrentIndex(g->model()->index(andre, 1));
        w.MarkerVaregruppeUtgaatt();
        QCOMPARE(f.dm->dbMain
                     ->scalar(QStringLiteral("select string_agg(vg_id::text, ',' order by"
                                             " vg_id) from varegruppe where vg_skjul = 1"))
                     .toString(),
                 QStringLiteral("7,11"));
        // The matrix is read again after the change, so the retired group disappears at once and
        // only the first Deler remains.
        QCOMPARE(w.Matrise().vgIds, QVector<int>{5});
    }

    void countOfOpenWindows()
    {
        Fixture f;
        {
            TfrmRabattmatrise a;
            // The count goes up with the constructor and down with the destructor, so the inner
            // block is needed to see it fall back to 0, with the global window pointer null.
            QCOMPARE(TfrmRabattmatrise::RabattMatriseCount, 1);
        }
        QCOMPARE(TfrmRabattmatrise::RabattMatriseCount, 0);
        QVERIFY(!frmRabattmatrise);
    }
};

// Runs the tests on behalf of a caller and returns the number of failed ones, 0 when all pass. It
// creates no application object, and the tests open widgets, so the caller must have a
// QApplication first.
int runRabattmatrise(int argc, char **argv)
{
    tst_Rabattmatrise t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rabattmatrise.moc"
