/*
 * Drives the customer list from its selection boxes to the printed report and the spreadsheet,
 * over five customers and three orders whose values the expected lists depend on. The selection
 * tests fill boxes, press the print button and read the query that the button leaves open in the
 * customer data module; the report itself is replaced by a counter. The report test opens the
 * selection directly and catches the pages in the preview hook. Each Fixture sets the global
 * module pointers, so it has to exist before the window is made.
 */
#include "customers/KundeDataModule.h"
#include "customers/frmKundeliste.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "platform/registry.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmKundeliste.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using platform::Button;

// The customer list's selection, report and spreadsheet over real customers.
class tst_Kundeliste : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Declared first in each test, so it is destroyed last and the dialog never outlives the
    // modules it reads from.
    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule main;
        TKundeDataModule kunde;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        Fixture()
        {
            main.sServer = testsupport::TestDatabase::socketDir();
            main.sDatabase = db.name();
            main.dbMain->open();
            Maindatamodule = &main;
            KundeDataModule = &kunde;
            sql("insert into innstill (in_id) select 1 where not exists (select 1 from innstill)");
            // Only 0150 and 0999 lie within the postcode range tested below; 3001 and 5003 fall
            // outside it.
            sql("insert into poststed (po_id, po_navn) values ('0150', 'OSLO'), "
                "('0999', 'OSLO'), ('3001', 'DRAMMEN'), ('5003', 'BERGEN')");
            sql("insert into kundegruppe (kg_id, kg_navn) values (1, 'Standard'), "
                "(2, 'Storkunde')");
            // The names test Norwegian sorting: "Ø" comes after "O", and "Aa" sorts as "Å", so
            // number 15 is last by name. O'Brien carries an apostrophe through both storage and
            // search.
            sql("insert into kunde (ku_id, ku_navn, ku_po_id, ku_kg_id, ku_status) values "
                "(1, 'Øyvind Ørn', '0150', 1, 1), (2, 'Berit Bil', '3001', 2, 1), "
                "(3, 'Carl Dekk', '5003', 1, 1), (4, 'O''Brien Motor', '0999', 2, 1), "
                "(15, 'Aase Ås', '3001', 1, 1)");
            // Group 11 lies under 10, while 20 stands alone. No article belongs directly to group
            // 10, so a search on "Dekk" finds something only by way of its sub-group.
            sql("insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (10, 'Dekk', "
                "null), (11, 'Vinterdekk', 10), (20, 'Olje', null)");
            sql("insert into vare (va_id, va_navn, va_vg_id) values ('VD1', 'Vinterdekk 1', 11), "
                "('OL1', 'Olje 1', 20)");
            // Berit bought a winter tyre on 31 January in the afternoon; Carl oil in
            // February; Øyvind has only a quote.
            sql("insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, "
                "or_bileier_id, or_fakturadato) values "
                "(1, 2, '2026-01-31', 4, 2, 2, '2026-01-31 15:30'), "
                "(2, 3, '2026-02-01', 4, 3, 3, '2026-02-01 08:00'), "
                "(3, 1, '2026-01-10', 1, 1, 1, null)");
            // The quote, order 3, has the same tyre as Berit's order. Øyvind would therefore turn
            // up under "Dekk" if quotes counted as purchases.
            sql("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert) values "
                "(1, 1, 'VD1', 4), (2, 2, 'OL1', 1), (3, 3, 'VD1', 4)");
        }
        ~Fixture()
        {
            KundeDataModule = nullptr;
            // The pointer is left alone if it no longer refers to this fixture's module.
            if (Maindatamodule == &main)
                Maindatamodule = nullptr;
        }
        void sql(const char *s) { main.dbMain->execScript(QString::fromUtf8(s)); }
        QVariant scalar(const QString &s) { return main.dbMain->scalar(s); }
        // Customer numbers in the order of the query's rows, so comparing the list checks the
        // sorting as well as the selection.
        QList<int> rows()
        {
            QList<int> ids;
            platform::Query &q = *kunde.qryKundeDmDokument;
            for (int r = 0; r < q.rowCount(); ++r)
                ids << q.valueAt(r, q.fieldByName(QStringLiteral("Kundenummer"))).toInt();
            return ids;
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void selection_data()
    {
        QTest::addColumn<QStringList>("boxes"); // objectName=value
        QTest::addColumn<QList<int>>("expected");
        // Order by name is the default; the expected lists below follow it unless rbNummer is
        // chosen.
        QTest::newRow("everyone by name") << QStringList{} << QList<int>{2, 3, 4, 1, 15};
        QTest::newRow("by number") << QStringList{"rbNummer=1"} << QList<int>{1, 2, 3, 4, 15};
        // Both limits are included: O'Brien at 0999 is selected along with Øyvind at 0150.
        QTest::newRow("postcodes compare as text")
            << QStringList{"edFraPoId=0000", "edTilPoId=0999"} << QList<int>{4, 1};
        // A from-number without a to-number does not narrow the list, so customers 1 and 2 are
        // still there.
        QTest::newRow("only the from-number")
            << QStringList{"edFraKundenr=3"} << QList<int>{2, 3, 4, 1, 15};
        QTest::newRow("number range")
            << QStringList{"edFraKundenr=2", "edTilKundenr=4"} << QList<int>{2, 3, 4};
        // "b" and "CZ" enclose Berit and Carl despite the mixed case; "Carl Dekk" sorts before
        // "CZ".
        QTest::newRow("name range in any case")
            << QStringList{"edFraKundenavn=b", "edTilKundenavn=CZ"} << QList<int>{2, 3};
        QTest::newRow("apostrophe found literally")
            << QStringList{"edFraKundenavn=O'Brien", "edTilKundenavn=O'Brien Motor"}
            << QList<int>{4};
        QTest::newRow("agreement") << QStringList{"lcKundegruppe=Storkunde"} << QList<int>{2, 4};
        // Berit's invoice is from 15:30 on the last day. Comparing with 31 January at 00:00 would
        // lose it, while Carl's from 08:00 the next morning must stay out.
        QTest::newRow("period ends at the next midnight")
            << QStringList{"dtpFraDato=2026-01-01", "dtpTilDato=2026-01-31"} << QList<int>{2};
        // The open end is the current date, so the row expects to be run on 1 February 2026 or
        // later.
        QTest::newRow("only a from-date runs to today")
            << QStringList{"dtpFraDato=2026-02-01"} << QList<int>{3};
        // Berit bought VD1 from sub-group 11 and is found through the parent. Øyvind's quote for
        // the same article does not count.
        QTest::newRow("group with its sub-groups, no period")
            << QStringList{"tlVaregruppe=Dekk"} << QList<int>{2};
        // Both conditions must hold for the same purchase: Berit's tyre is from January and Carl's
        // February purchase is oil, so nobody is left.
        QTest::newRow("group and period")
            << QStringList{"tlVaregruppe=Dekk", "dtpFraDato=2026-02-01"} << QList<int>{};
        // The article number is found regardless of case: "ol1" matches OL1, which Carl bought.
        QTest::newRow("article") << QStringList{"dblcVare=ol1"} << QList<int>{3};
        // The whole text is taken as one article number, apostrophes included, and no article has
        // that number.
        QTest::newRow("article with apostrophe")
            << QStringList{"dblcVare=OL1' or '1'='1"} << QList<int>{};
    }
    void selection()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QList<int>, expected);
        Fixture fx;
        TfrmKundeliste dlg;
        dlg.show();
        int reports = 0;
        // Takes the place of the real report, so that the test can count the runs and then read
        // the query in peace.
        dlg.RunReport = [&reports] { ++reports; };
        for (const QString &b : boxes) {
            // Split at the first "=" only. The rest is kept whole, so the value "OL1' or '1'='1"
            // survives with its own equals sign.
            const QString name = b.section(QLatin1Char('='), 0, 0);
            const QString value = b.section(QLatin1Char('='), 1);
            QWidget *w = dlg.findChild<QWidget *>(name);
            QVERIFY2(w, qPrintable(name));
            // The kind of box decides how it is filled, so the data rows need only name it. Text
            // is typed key by key, as a user would enter it.
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                QTest::keyClicks(e, value);
            } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
                d->setDate(QDate::fromString(value, Qt::ISODate));
            } else if (auto *c = qobject_cast<QComboBox *>(w)) {
                c->setCurrentIndex(c->findText(value));
                // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so
                // the signal is sent by hand.
                Q_EMIT c->activated(c->currentIndex());
            } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
                r->click();
            } else if (auto *t = qobject_cast<QTreeWidget *>(w)) {
                // The button is pressed before the tree is searched, as groupTreeNestsSubGroups
                // also does before it counts the groups.
                dlg.ui->btnVaregruppe->click();
                // Recursive, so that a sub-group could be named too. The match must be unique, or
                // the choice would be uncertain.
                const auto items = t->findItems(value, Qt::MatchExactly | Qt::MatchRecursive);
                QCOMPARE(items.size(), 1);
                t->setCurrentItem(items.first());
                // A double-click is what chooses a group; making the item current is not enough.
                // The box then shows the group's name.
                Q_EMIT t->itemDoubleClicked(items.first(), 0);
                QCOMPARE(dlg.ui->peVaregruppe->text(), value);
            }
        }
        dlg.ui->btnSkriv->click();
        QCOMPARE(fx.prompt.texts(), QStringList());
        QCOMPARE(reports, 1);
        QCOMPARE(fx.rows(), expected);
        // All five customers are still there, whatever text was put in the boxes.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from kunde")).toInt(), 5);
    }

    void rememberedAgreementSelects()
    {
        Fixture fx;
        // The stored value is the agreement's kg_id, not its place in the list. It is written
        // before the window is made, so that the window can pick it up.
        platform::Registry().writeInteger(
            WindowLayout::registryKey(QStringLiteral("frmKundeliste")),
            QStringLiteral("lcKundegruppe"), 2);
        TfrmKundeliste dlg;
        dlg.RunReport = [] {};
        dlg.show();
        QCOMPARE(dlg.ui->lcKundegruppe->currentText(), QStringLiteral("Storkunde"));
        dlg.ui->btnSkriv->click();
        QCOMPARE(fx.rows(), (QList<int>{2, 4}));
        // Settings outlive the fixture, and the remembered agreement would narrow the selections
        // of later tests.
        env->clearSettings();
    }

    void groupTreeNestsSubGroups()
    {
        Fixture fx;
        TfrmKundeliste dlg;
        dlg.show();
        dlg.ui->btnVaregruppe->click();
        QTreeWidget *t = dlg.tlVaregruppe;
        // Three groups are stored but only two are at the top, since Vinterdekk belongs under
        // Dekk.
        QCOMPARE(t->topLevelItemCount(), 2);
        QCOMPARE(t->topLevelItem(0)->text(0), QStringLiteral("Dekk"));
        QCOMPARE(t->topLevelItem(0)->child(0)->text(0), QStringLiteral("Vinterdekk"));
        // Saving an image does not create the folder, so it has to be made first.
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(dlg.grab().save(QStringLiteral("shots/frmKundeliste.png")));
    }

    void dateBoxEmptiedByDelete()
    {
        Fixture fx;
        TfrmKundeliste dlg;
        dlg.show();
        dlg.ui->dtpFraDato->setDate(QDate(2026, 2, 1));
        QVERIFY(dlg.Utvalg().fraDato.isValid());
        // A QDateEdit always holds some date, so "no date" is the window's own state. Both sides
        // are checked: the selection gives an invalid date and the box shows no text.
        QTest::keyClick(dlg.ui->dtpFraDato, Qt::Key_Delete);
        QVERIFY(!dlg.Utvalg().fraDato.isValid());
        QCOMPARE(dlg.ui->dtpFraDato->text().trimmed(), QString());
    }

    void lettersInNumberBoxAreRefused()
    {
        Fixture fx;
        TfrmKundeliste dlg;
        dlg.show();
        int reports = 0;
        dlg.RunReport = [&reports] { ++reports; };
        QTest::keyClicks(dlg.ui->edFraKundenr, QStringLiteral("1"));
        // The box accepts the letters as typed; they are refused when the print button is pressed.
        // The message then comes instead of the report, and the window stays open for correction.
        QTest::keyClicks(dlg.ui->edTilKundenr, QStringLiteral("abc"));
        dlg.ui->btnSkriv->click();
        QCOMPARE(fx.prompt.texts(), QStringList{QStringLiteral("Kundenummer må være et tall.")});
        QCOMPARE(reports, 0);
        QVERIFY(dlg.isVisible());
    }

    void articleSearchFillsBox_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("picked") << "OL1"
                                << "OL1";
        // The search returns "-1" when nothing is chosen. It must not end up in the box as an
        // article number.
        QTest::newRow("cancelled") << "-1"
                                   << "";
    }
    void articleSearchFillsBox()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        Fixture fx;
        TfrmKundeliste dlg;
        // Text from before, so both rows show that the box is replaced: with OL1 when picked, with
        // nothing when cancelled.
        dlg.ui->dblcVare->setText(QStringLiteral("X"));
        dlg.FindItem = [chosen] { return chosen; };
        dlg.ui->btnVare->click();
        QCOMPARE(dlg.ui->dblcVare->text(), shown);
    }

    void reportAndSpreadsheet_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::newRow("no spreadsheet") << false;
        QTest::newRow("spreadsheet") << true;
    }
    void reportAndSpreadsheet()
    {
        QFETCH(bool, excel);
        Fixture fx;
        TfrmKundeliste dlg;
        // Opens the query without the print button; the report below takes its rows from it.
        QVERIFY(dlg.OpenSelection());
        TfrmKundelisteQR rep;
        int pages = 0;
        QStringList texts;
        bool landscape = false;
        // Called during Execute() in place of a preview on screen. It writes to the locals above
        // by reference, and they are checked once Execute() has returned.
        rep.onPreview = [&](TfrmKundelisteQR &r) {
            const platform::report::PageModel model = r.Prepare();
            pages = int(model.pages.size());
            texts = model.pages.value(0).texts();
            landscape = model.layout.orientation() == QPageLayout::Landscape;
            QImage img(1188, 840, QImage::Format_RGB32);
            // A new QImage has undefined contents, so the background is filled before painting.
            img.fill(Qt::white);
            QPainter painter(&img);
            model.paintPage(painter, 0);
            // Painting has to be finished before the image is saved.
            painter.end();
            QDir().mkpath(QStringLiteral("shots"));
            img.save(QStringLiteral("shots/Kundeliste_side1.png"));
        };
        // Queued ahead of Execute(), which asks the question about the spreadsheet along the way.
        fx.prompt.answer(excel ? Button::Yes : Button::No);
        rep.Execute();
        QCOMPARE(pages, 1);
        QVERIFY(landscape);
        // Besides the headings, the page must show a name with an apostrophe and a place name.
        // DRAMMEN is stored only in poststed, so it proves that the postal code was looked up.
        for (const char *expected :
             {"Kundeliste", "Kundenr.:", "Kundenavn:", "Adresse1:", "Adresse2:", "Postnr.:",
              "Poststed:", "Telefon:", "Telefaks:", "Mobil:", "O'Brien Motor", "DRAMMEN"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QCOMPARE(fx.prompt.texts(),
                 QStringList{QStringLiteral("Vil du ha rapportgrunnlaget over i Excel også?")});
        // The launcher records the documents it is asked to open: one after Yes, none after No.
        QCOMPARE(fx.launcher.documents.size(), excel ? 1 : 0);
        if (excel) {
            const QFileInfo file(fx.launcher.documents.first());
            QCOMPARE(file.fileName(), QStringLiteral("Kundeliste.xlsx"));
            // The file has to exist with contents by the time it is handed to the launcher.
            QVERIFY(file.size() > 0);
        }
    }
};

QTEST_MAIN(tst_Kundeliste)
#include "tst_kundeliste.moc"
