#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstill.h"
#include "foundation/frmInnstillFields.h"
#include "platform/data/table.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QSet>
#include <QTest>

namespace {

// The main window's side, as far as the settings window asks it.
struct FakeHost : TGenericHost
{
    bool central = false;
    void SetActiveGenericWindow(TfrmGeneric *) override {}
    void SetFindButtonEnabled(bool) override {}
    void BindNewAndDelete(bool) override {}
    void SetPrintMenu(QMenu *) override {}
    void SetDatasetActionsSource(platform::DataSource *) override {}
    void SetMainCaption(const QString &) override {}
    bool IsUlmaroStyrt() const override { return central; }
    bool IsSentralstyrtDekkInstalled() const override { return false; }
    QString ShopName() const override { return {}; }
    QString DatabaseName() const override { return {}; }
    QString SqlLogin() const override { return {}; }
    QString EmployeeName() const override { return {}; }
    void LoggInnMedAnsattkode(const QString &) override {}
};

bool tabShown(TfrmInnstill &w, const char *name)
{
    return w.pcMain()->isTabVisible(
        w.pcMain()->indexOf(w.findChild<QWidget *>(QString::fromLatin1(name))));
}

} // namespace

// The settings window over the settings row of a database of its own.
class tst_Innstill : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    struct Fixture
    {
        testsupport::TestDatabase db;
        TMaindatamodule dm;
        testsupport::ScriptedPrompt prompt;
        std::unique_ptr<TfrmInnstill> form;
        Fixture()
        {
            dm.sServer = testsupport::TestDatabase::socketDir();
            dm.sDatabase = db.name();
            dm.dbMain->open();
            Maindatamodule = &dm;
        }
        ~Fixture()
        {
            form.reset();
            Maindatamodule = nullptr;
        }
        TfrmInnstill &open()
        {
            form = std::make_unique<TfrmInnstill>();
            form->resize(1000, 700);
            form->show();
            return *form;
        }
        QVariant scalar(const QString &s) { return db.connection().scalar(s); }
        void exec(const QString &s) { db.connection().exec(s); }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void fieldTableMatchesSchema()
    {
        Fixture f;
        const QSqlRecord rec = f.db.connection().database().record(QStringLiteral("innstill"));
        for (const InnstillFields::Def &def : InnstillFields::All()) {
            const QString column = QString::fromLatin1(def.column);
            QVERIFY2(rec.indexOf(column.toLower()) >= 0, qPrintable(column));
            QCOMPARE(def.kind == InnstillFields::Kind::Secret, Credentials::IsSecretColumn(column));
        }
    }

    void emptyTableGetsRowOne()
    {
        Fixture f;
        f.exec(QStringLiteral("delete from innstill"));
        TfrmInnstill &w = f.open();
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_id from innstill")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select in_navn from innstill")).toString(),
                 QStringLiteral("Ditt firmanavn"));
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Ditt firmanavn"));
        QCOMPARE(w.pcMain()->currentWidget()->objectName(), QStringLiteral("tsGenerelt"));
    }

    void everyFieldIsBuilt()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        QSet<QString> names;
        for (const InnstillFields::Def &def : InnstillFields::All()) {
            const QString name = InnstillFields::EditorName(def);
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            QWidget *ed = w.findChild<QWidget *>(name);
            QVERIFY2(ed, qPrintable(name));
            QCOMPARE(ed->parentWidget()->objectName(), QString::fromLatin1(def.group));
            QVERIFY2(!static_cast<QGroupBox *>(ed->parentWidget())->title().isEmpty(), def.group);
            QVERIFY(
                w.pcMain()->findChild<QWidget *>(QString::fromLatin1(def.tab))->isAncestorOf(ed));
            const bool masked = def.kind == InnstillFields::Kind::Secret ||
                                def.kind == InnstillFields::Kind::Masked ||
                                def.kind == InnstillFields::Kind::AdminPassword;
            if (masked)
                QCOMPARE(static_cast<QLineEdit *>(ed)->echoMode(), QLineEdit::Password);
            // Every field whose name says it holds a password is masked.
            if (QByteArray(def.column).toUpper().contains("PASS"))
                QVERIFY2(masked, def.column);
        }
        // Every plain column of the row has its editor.
        QSet<QString> columns;
        for (const InnstillFields::Def &def : InnstillFields::All())
            columns.insert(QString::fromLatin1(def.column).toLower());
        QCOMPARE(columns.size(), 242);
        QDir().mkpath(QStringLiteral("shots"));
        for (int i = 0; i < w.pcMain()->count(); ++i) {
            w.pcMain()->setCurrentIndex(i);
            QCoreApplication::processEvents(); // lays the page out
            QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-%1.png")
                                      .arg(w.pcMain()->widget(i)->objectName())));
        }
    }

    void typedFieldIsPosted()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_TELEFON"));
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("22334455"));
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("edIN_SJEKK_KREDITT"));
        box->setFocus();
        box->click();
        ed->setFocus();
        f.dm.tblInnstill->post();
        QCOMPARE(f.scalar(QStringLiteral("select in_telefon from innstill")).toString(),
                 QStringLiteral("22334455"));
        QCOMPARE(f.scalar(QStringLiteral("select in_sjekk_kreditt from innstill")).toInt(), 1);
    }

    void credentialIsStoredEncrypted()
    {
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *ed = w.findChild<QLineEdit *>(QStringLiteral("edIN_PASSORD_BILVISION"));
        QCOMPARE(ed->text(), QString());
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral("hemmelig"));
        Q_EMIT ed->editingFinished();
        f.dm.tblInnstill->post();
        const QString stored =
            f.scalar(QStringLiteral("select in_passord_bilvision from innstill")).toString();
        QVERIFY(Credentials::IsEncrypted(stored));
        QVERIFY(!stored.contains(QStringLiteral("hemmelig")));
        QCOMPARE(f.dm.GetCredential(QStringLiteral("IN_PASSORD_BILVISION")),
                 QStringLiteral("hemmelig"));

        // Shown again masked, in clear only to the editor.
        f.form.reset();
        TfrmInnstill &again = f.open();
        auto *ed2 = again.findChild<QLineEdit *>(QStringLiteral("edIN_PASSORD_BILVISION"));
        QCOMPARE(ed2->echoMode(), QLineEdit::Password);
        QCOMPARE(ed2->text(), QStringLiteral("hemmelig"));
    }

    void centralView()
    {
        Fixture f;
        FakeHost host;
        host.central = true;
        setGenericHost(&host);
        TfrmInnstill &w = f.open();
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(name->isReadOnly());
        const QString before = name->text();
        name->setReadOnly(false); // as a refresh of its binder leaves it
        QTest::keyClicks(name, QStringLiteral("x"));
        QCOMPARE(name->text(), before);
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("edIN_TELEFON"))->isEnabled());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("gbtilleggsinfo1"))->isVisible());
        QVERIFY(!tabShown(w, "tsAnsatt"));
        QVERIFY(!tabShown(w, "tsSentralstyring"));
        QVERIFY(tabShown(w, "tsDiverse"));
        QVERIFY(!tabShown(w, "tsLinker"));

        QTest::keyClick(name, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.bUlmaroStyrtVisning);
        QVERIFY(!name->isReadOnly());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("edIN_TELEFON"))->isEnabled());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("gbtilleggsinfo1"))->isVisible());
        QVERIFY(tabShown(w, "tsAnsatt"));
        QVERIFY(!tabShown(w, "tsLinker"));
        // Secrets stay masked in the full view.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("edIN_SENTRAL_PASSORD"))->echoMode(),
                 QLineEdit::Password);

        // The next activation hides them again.
        w.BeforeActivate(nullptr);
        QVERIFY(!w.bUlmaroStyrtVisning);
        QVERIFY(!tabShown(w, "tsAnsatt"));
        f.form.reset();
        setGenericHost(nullptr);
    }

    void notCentralShowsAll()
    {
        Fixture f;
        FakeHost host;
        setGenericHost(&host);
        TfrmInnstill &w = f.open();
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("edIN_NAVN"));
        QVERIFY(!name->isReadOnly());
        QVERIFY(tabShown(w, "tsAnsatt"));
        QTest::keyClick(name, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!w.bUlmaroStyrtVisning);
        f.form.reset();
        setGenericHost(nullptr);
    }

    void terminalChoice_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("button");
        QTest::newRow("Nets (Baxi)") << 3 << 0 << 1 << true;
        QTest::newRow("PointWare (Flex)") << 1 << 0 << 1 << true;
        QTest::newRow("Ingen keeps off") << 0 << 0 << 0 << false;
        QTest::newRow("Ingen keeps on") << 0 << 1 << 1 << false;
    }

    void terminalChoice()
    {
        QFETCH(int, entry);
        QFETCH(int, before);
        QFETCH(int, shown);
        QFETCH(bool, button);
        Fixture f;
        f.exec(QStringLiteral("update innstill set in_vis_ordrebetaling = %1").arg(before));
        TfrmInnstill &w = f.open();
        auto *rg = w.findChild<QComboBox *>(QStringLiteral("rgIntegrertBankterminal"));
        QVERIFY(rg);
        rg->setFocus();
        rg->setCurrentIndex(entry);
        Q_EMIT rg->activated(entry);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("btnAvstemBankterminal"))->isEnabled(),
                 button);
        w.pcMain()->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("tsBankterminal")));
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(w.grab().save(QStringLiteral("shots/frmInnstill-bankterminal.png")));
        QCOMPARE(w.findChild<QCheckBox *>(QStringLiteral("edIN_VIS_ORDREBETALING"))->isChecked(),
                 shown == 1);
        w.findChild<QWidget *>(QStringLiteral("edIN_NAVN"))->setFocus();
        if (!f.dm.tblInnstill->isEditing())
            f.dm.tblInnstill->edit();
        f.dm.tblInnstill->post();
        QCOMPARE(f.scalar(QStringLiteral("select in_vis_ordrebetaling from innstill")).toInt(),
                 shown);
        QCOMPARE(f.scalar(QStringLiteral("select in_bankterminal from innstill")).toInt(), entry);
    }

    void mainHours_data()
    {
        QTest::addColumn<bool>("end");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        QTest::newRow("start 5:00") << false << "5:00" << 300;
        QTest::newRow("start 9:30") << false << "9:30" << 570;
        QTest::newRow("end 15:00") << true << "15:00" << 900;
        QTest::newRow("end 23:30") << true << "23:30" << 1410;
    }

    void mainHours()
    {
        QFETCH(bool, end);
        QFETCH(QString, entry);
        QFETCH(int, stored);
        Fixture f;
        TfrmInnstill &w = f.open();
        auto *cb = w.findChild<QComboBox *>(end ? QStringLiteral("cbPrimeTimeEnd")
                                                : QStringLiteral("cbPrimeTimeStart"));
        const int i = cb->findText(entry);
        QVERIFY(i >= 0);
        if (end)
            w.cbPrimeTimeEndChange(i);
        else
            w.cbPrimeTimeStartChange(i);
        const QString col =
            end ? QStringLiteral("in_primetime_end") : QStringLiteral("in_primetime_start");
        QCOMPARE(
            f.scalar(QStringLiteral("select ") + col + QStringLiteral(" from innstill")).toInt(),
            stored);

        // The page shows it back; clearing stores 0 and leaves the other list alone.
        auto *other = w.findChild<QComboBox *>(end ? QStringLiteral("cbPrimeTimeStart")
                                                   : QStringLiteral("cbPrimeTimeEnd"));
        w.pcMain()->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("tsAvtalefarger")));
        QCOMPARE(cb->currentText(), entry);
        const int otherIndex = other->currentIndex();
        if (end)
            w.cbPrimeTimeEndChange(-1);
        else
            w.cbPrimeTimeStartChange(-1);
        QCOMPARE(
            f.scalar(QStringLiteral("select ") + col + QStringLiteral(" from innstill")).toInt(),
            0);
        w.pcMainChange();
        QCOMPARE(cb->currentIndex(), -1);
        QCOMPARE(other->currentIndex(), otherIndex);
    }
};

QTEST_MAIN(tst_Innstill)
#include "tst_innstill.moc"
