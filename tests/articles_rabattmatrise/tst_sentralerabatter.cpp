/*
 * Drives the window TfrmSentraleRabatter, where central discount agreements are made, compared,
 * edited and deleted, against a test database. A Fixture opens the database with the kMaster rows,
 * scripts the customer-group picker and records the documents the window launches. The cases then
 * compare the database tables, the window's datasets and the prompt texts with what the seed rows
 * lead to. In each case the Fixture is declared before the window, so the window is destroyed
 * first, while the database is still open. main runs a second suite ahead of this one and adds up
 * both failure counts.
 */
#include "articles/frmSentraleRabatter.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "ordretestcontext.h"
#include "platform/data/table.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmSentraleRabatter.h"
#include "ui_frmVelgKundegruppeRabatt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Called from main before the cases of this file; its return value counts as a number of failures.
int runRabattmatrise(int argc, char **argv);

namespace {

// The cases rest on these rows. Group 4, Flåte, has 20 on article group 5, 30 on group 6 and a net
// price of 800 on SA2. Group 3, Standard, has rows of its own (10 and 90), so a copy that took in
// other customer groups would show up in the comparisons.
const char *kMaster = R"(
delete from kundegruppe;
insert into kundegruppe (kg_id, kg_navn) values (3, 'Standard'), (4, 'Flåte'), (5, 'Taxi');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler'), (6, 'Dekk');
insert into vare (va_id, va_navn, va_vg_id, va_prisut) values ('SA1', 'Bremser', 5, 100),
  ('SA2', 'Vinterdekk', 6, 1000);
insert into rabattmatrise values (4, 5, 20), (4, 6, 30), (3, 5, 10);
insert into varepris_kundegruppe values ('SA2', 4, 800), ('SA1', 3, 90);
update innstill set in_is_master = 1;
)";

// Flattens a result into one string, columns joined by a slash and rows by a blank, so two rows of
// three columns read "7/5/20 7/6/30". An empty result gives an empty string. The row order is the
// statement's own, so a query that can return several rows needs an order by.
QString rows(platform::Connection &c, const QString &sql)
{
    QStringList out;
    QSqlQuery q = c.exec(sql);
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
        out << r.join(QLatin1Char('/'));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class tst_SentraleRabatter : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // Members are constructed before the constructor body runs, so prompt and launcher are already
    // there when openMain is called. The destructor calls close() while the temporary folder still
    // exists.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        testsupport::FriskProgramtilstand friskTilstand;
        QTemporaryDir priv;
        Fixture()
        {
            // The trailing slash belongs to the value here; the comparison case expects its file
            // names as the folder, one slash and the name.
            Installasjon().PrivPath = priv.path() + QLatin1Char('/');
            openMain(QString::fromUtf8(kMaster));
        }
        ~Fixture()
        {
            close();
        }
        // "Ny Rabattavtale" based on the customer group named `navn` (empty: none).
        void ny(TfrmSentraleRabatter &d, const QString &navn)
        {
            // The answer must be registered before the click, because the click opens the picker
            // and waits for it. findText gives -1 for a name not in the list, and index -1 leaves
            // the combo box without a choice, so a misspelt group name acts like choosing none.
            prompt.onDialog(QStringLiteral("frmVelgKundegruppeRabatt"), [navn](QDialog &v) {
                auto *cb = v.findChild<QComboBox *>(QStringLiteral("cbKundegruppe"));
                cb->setCurrentIndex(cb->findText(navn));
                return int(QDialog::Accepted);
            });
            d.btnNyRabattavtaleClick();
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void basedOnAGroupCopiesIt()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QStringLiteral("Flåte"));
        platform::Connection &c = *f.dm->dbMain;
        // The key is read back instead of assumed. The table holds just the new agreement, as the
        // next check shows, so max gives its key.
        const QString rb =
            c.scalar(QStringLiteral("select max(rb_id) from rabattgruppe")).toString();
        QCOMPARE(rows(c, QStringLiteral("select rb_navn from rabattgruppe")),
                 QStringLiteral("Flåte"));
        // Both discounts of Flåte are copied under the new key; the 10 of Standard stays out.
        QCOMPARE(rows(c, QStringLiteral("select rvg_rb_id, rvg_vg_id, rvg_rabatt from"
                                        " rabattgruppe_varegruppe order by 2")),
                 QStringLiteral("%1/5/20 %1/6/30").arg(rb));
        QCOMPARE(rows(c, QStringLiteral("select rbva_rb_id, rbva_va_id, rbva_rabatt from"
                                        " rabattgruppe_vare order by 2")),
                 QStringLiteral("%1/SA2/800").arg(rb));
        // The window shows the copy at once, with the group names looked up.
        QCOMPARE(d.qryRabattgruppeVaregruppe->recordCount(), 2);
        // The current row is group 6, Dekk, not group 5, Deler.
        QCOMPARE(d.qryRabattgruppeVaregruppe->fieldByName(QStringLiteral("VG_NAVN")).asString(),
                 QStringLiteral("Dekk"));
        QCOMPARE(d.ui->edRB_NAVN->text(), QStringLiteral("Flåte"));
        QVERIFY(f.prompt.texts().isEmpty());
    }

    void basedOnNothingIsEmpty()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QString());
        platform::Connection &c = *f.dm->dbMain;
        QCOMPARE(rows(c, QStringLiteral("select rb_navn from rabattgruppe")),
                 QStringLiteral("<ny rabattavtale>"));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from rabattgruppe_varegruppe")).toInt(),
                 0);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from rabattgruppe_vare")).toInt(), 0);
        // An empty comparison writes no file.
        QCOMPARE(d.btnKontrollerAvtaleClick(), QStringList{});
        QVERIFY(QDir(f.priv.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(f.launcher.documents.isEmpty());
    }

    // Rejecting the picker must end the action before a row is inserted.
    void cancelledPickerMakesNothing()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.prompt.onDialog(QStringLiteral("frmVelgKundegruppeRabatt"),
                          [](QDialog &) { return int(QDialog::Rejected); });
        d.btnNyRabattavtaleClick();
        QCOMPARE(f.dm->dbMain->scalar(QStringLiteral("select count(*) from rabattgruppe")).toInt(),
                 0);
    }

    // After the update group 6 has 25 in the agreement against 30 in rabattmatrise, and group 5 is
    // found only in rabattmatrise. The net price is still 800 on both sides, yet its workbook is
    // written too.
    void comparisonWritesBothSheets()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QStringLiteral("Flåte"));
        // The agreement changes centrally; the local matrix stays.
        f.dm->dbMain->execScript(
            QStringLiteral("update rabattgruppe_varegruppe set rvg_rabatt = 25 where rvg_vg_id = 6;"
                           "delete from rabattgruppe_varegruppe where rvg_vg_id = 5;"));
        const QStringList filer = d.btnKontrollerAvtaleClick();
        QCOMPARE(filer,
                 (QStringList{f.priv.path() + QStringLiteral("/Sentrale_rabatter.xlsx"),
                              f.priv.path() + QStringLiteral("/Sentrale_nettopriser.xlsx")}));
        // QFile::size gives 0 for a file that does not exist, so this also checks that the file
        // was made.
        for (const QString &fil : filer)
            QVERIFY(QFile(fil).size() > 0);
        QCOMPARE(f.launcher.documents, filer);
    }

    void deleteTakesItsRowsAlong()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QStringLiteral("Flåte"));
        // Not while the name is being edited.
        d.tblRabattGruppe->edit();
        // No answer is queued yet: in edit state the click must return without asking, which the
        // empty prompt list confirms.
        d.btnSlettRabattavtaleClick();
        QVERIFY(f.prompt.texts().isEmpty());
        d.tblRabattGruppe->cancel();
        // Queued before the second click, since that click asks and needs the answer at once. Yes
        // then removes the agreement with its rows in both detail tables.
        f.prompt.answer(platform::Button::Yes);
        d.btnSlettRabattavtaleClick();
        QCOMPARE(f.prompt.texts(), QStringList{"Vil du rabattavtalen til Flåte?"});
        platform::Connection &c = *f.dm->dbMain;
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from rabattgruppe")).toInt(), 0);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from rabattgruppe_varegruppe")).toInt(),
                 0);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from rabattgruppe_vare")).toInt(), 0);
    }

    // A discount row added in the grid: the group from the list of groups with articles.
    void articleGroupChosenFromTheList()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QString());
        d.ui->btnNyVaregruppe->click();
        QTableView *g = d.ui->grdRabattgruppeVaregruppe;
        // The agreement is based on nothing, so the row just added is the only one and has index
        // 0.
        const QModelIndex cell = g->model()->index(0, 0);
        QAbstractItemDelegate *del = g->itemDelegateForColumn(0);
        QVERIFY(del);
        // Calls the delegate directly instead of opening the editor through the view. The view
        // does not manage this widget, so the unique_ptr owns it and deletes it before the window
        // goes.
        std::unique_ptr<QWidget> ed(del->createEditor(g->viewport(), QStyleOptionViewItem(), cell));
        auto *cb = qobject_cast<QComboBox *>(ed.get());
        QVERIFY(cb);
        QStringList items;
        for (int i = 0; i < cb->count(); ++i)
            items << cb->itemText(i);
        QCOMPARE(items, (QStringList{"Dekk (6)", "Deler (5)"}));
        // Given in lower case on purpose: the saved 6/12 shows that the choice is still taken as
        // group 6.
        cb->setCurrentText(QStringLiteral("dekk (6)"));
        del->setModelData(cb, g->model(), cell);
        // Set through the dataset while the row is unsaved; the save button then stores group and
        // discount together.
        d.qryRabattgruppeVaregruppe->fieldByName(QStringLiteral("RVG_RABATT")).setValue(12);
        d.btnLagreRabattavtaleClick();
        QCOMPARE(rows(*f.dm->dbMain, QStringLiteral("select rvg_vg_id, rvg_rabatt from"
                                                    " rabattgruppe_varegruppe")),
                 QStringLiteral("6/12"));
        QCOMPARE(d.qryRabattgruppeVaregruppe->fieldByName(QStringLiteral("VG_NAVN")).asString(),
                 QStringLiteral("Dekk"));
    }

    // The agreement's discounts show as stored, their decimals kept.
    void discountShowsItsDecimals_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half") << 12.5 << QStringLiteral("12,5");
        QTest::newRow("two decimals") << 7.25 << QStringLiteral("7,25");
        QTest::newRow("whole") << 30.0 << QStringLiteral("30");
        QTest::newRow("below one") << 0.5 << QStringLiteral("0,5");
    }
    void discountShowsItsDecimals()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        // The decimal comma of the expected texts comes from the locale, so it is fixed here
        // instead of taken from the machine. The setting holds for the whole process.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QStringLiteral("Flåte"));
        platform::Connection &c = *f.dm->dbMain;
        c.exec(QStringLiteral(
                   "update rabattgruppe_varegruppe set rvg_rabatt = :r where rvg_vg_id = 5"),
               {{QStringLiteral("r"), stored}});
        // The update went straight to the table, past the dataset, which shows the new value only
        // after a refresh.
        d.qryRabattgruppeVaregruppe->refresh();
        QVERIFY(d.qryRabattgruppeVaregruppe->locate(QStringLiteral("RVG_VG_ID"), 5));
        QTableView *g = d.ui->grdRabattgruppeVaregruppe;
        int col = -1;
        // Finds the column by its heading, so the case does not depend on the column order; col
        // stays -1 if no heading matches.
        for (int i = 0; i < g->model()->columnCount(); ++i)
            if (g->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Rabatt"))
                col = i;
        QVERIFY(col >= 0);
        const int row = d.qryRabattgruppeVaregruppe->recNo();
        QCOMPARE(g->model()->index(row, col).data().toString(), shown);
    }

    // The edit is left open on purpose: closing has to store the new name itself and then show the
    // reminder.
    void closeSavesAndReminds()
    {
        Fixture f;
        TfrmSentraleRabatter d;
        f.ny(d, QString());
        d.tblRabattGruppe->edit();
        d.tblRabattGruppe->fieldByName(QStringLiteral("RB_NAVN")).setValue(QStringLiteral("Buss"));
        d.btnLukkClick();
        QCOMPARE(f.prompt.texts(),
                 QStringList{"Husk å informere medlemmene i kjeden om ny/endret/slettet avtale, "
                             "slik at de kan oppdatere lokalt hos seg!"});
        QCOMPARE(
            f.dm->dbMain->scalar(QStringLiteral("select rb_navn from rabattgruppe")).toString(),
            QStringLiteral("Buss"));
    }
};

// Written out because two suites share one QApplication. The exit code is the sum of their
// failures, so it is 0 when both pass.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int fails = runRabattmatrise(argc, argv);
    tst_SentraleRabatter t;
    fails += QTest::qExec(&t, argc, argv);
    return fails;
}

#include "tst_sentralerabatter.moc"
