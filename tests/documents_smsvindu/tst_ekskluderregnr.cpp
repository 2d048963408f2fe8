#include "documents/frmEkskluderRegnrPkk.h"
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The list of registration numbers left out of the mail-outs, worked in its window.
class tst_EkskluderRegnr : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::OrdreTestModuler mods;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;

    QStringList lagret()
    {
        QStringList r;
        QSqlQuery q = mods.dm->dbMain->exec(
            QStringLiteral("select epr_regnr::text from ekskluderpkkregnr order by 1"));
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    void fyll(const QStringList &regnr)
    {
        mods.dm->dbMain->execScript(QStringLiteral("delete from ekskluderpkkregnr"));
        for (const QString &r : regnr)
            mods.dm->dbMain->exec(QStringLiteral("insert into ekskluderpkkregnr values (:r)"),
                                  {{QStringLiteral("r"), r}});
    }
    // The window shown and active, as a user has it.
    std::unique_ptr<TfrmEkskluderRegnrPkk> apne()
    {
        auto w = std::make_unique<TfrmEkskluderRegnrPkk>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }
    // Types into the grid's editor of the current row and leaves it open.
    static void skriv(TfrmEkskluderRegnrPkk &w, const QString &tekst)
    {
        w.dbgRegnr->setFocus();
        w.dbgRegnr->edit(w.dbgRegnr->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.dbgRegnr);
        QTest::keyClicks(editor, tekst);
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        mods.openMain(T("insert into innstill (in_dbversion) select 408 "
                        "where not exists (select * from innstill);"));
    }
    void cleanupTestCase()
    {
        mods.close();
        prompt.reset();
    }
    void init() { prompt->clear(); }

    // Entering the grid of an empty list starts a row; a number typed in lower case
    // and the window closed while typing is stored in capitals.
    void newRowTypedAndClosed()
    {
        fyll({});
        auto w = apne();
        QCOMPARE(w->windowTitle(), T("Liste over regnr som ikke skal være med i PKK/DM innkalling"));
        QCOMPARE(w->dbgRegnr->model()->headerData(0, Qt::Horizontal).toString(), T("Regnr"));
        QCOMPARE(QApplication::focusWidget(), w->edRegnr);
        w->dbgRegnr->setFocus();
        QCOMPARE(w->qry->state(), platform::DatasetState::Insert);
        QCOMPARE(w->dbgRegnr->model()->rowCount(), 1);
        skriv(*w, T("ab12345"));
        w->btnLukk->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(lagret(), QStringList{T("AB12345")});
        QVERIFY(prompt->texts().isEmpty());
    }

    // An empty new row is dropped on closing, not stored.
    void emptyRowDropped()
    {
        fyll({});
        auto w = apne();
        w->dbgRegnr->setFocus();
        QCOMPARE(w->qry->state(), platform::DatasetState::Insert);
        w->btnLukk->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(lagret(), QStringList());
    }

    // The first three characters, in either case, find the number.
    void search_data()
    {
        QTest::addColumn<QString>("sok");
        QTest::addColumn<QString>("funnet");
        QTest::addColumn<QStringList>("vist");
        QTest::newRow("store") << "CD1" << "CD12345" << QStringList();
        QTest::newRow("små") << "cd1" << "CD12345" << QStringList();
        QTest::newRow("ingen") << "ZZ" << "AB12345"
                               << QStringList{T("Finner ingen regnr i listen som samsvarer med "
                                                "ditt søk!")};
    }
    void search()
    {
        QFETCH(QString, sok);
        fyll({T("AB12345"), T("CD12345"), T("EF12345")});
        auto w = apne();
        w->edRegnr->setFocus();
        QTest::keyClicks(w->edRegnr, sok);
        QCOMPARE(w->edRegnr->text(), sok.toUpper());
        QTest::keyClick(w->edRegnr, Qt::Key_Return);
        QTEST(prompt->texts(), "vist");
        QTEST(w->qry->fieldByName(QStringLiteral("EPR_REGNR")).asString(), "funnet");
        QCOMPARE(w->dbgRegnr->currentIndex().data().toString(),
                 w->qry->fieldByName(QStringLiteral("EPR_REGNR")).asString());
    }

    // A number already listed is not stored again; the list stands on it.
    void duplicateNotStored()
    {
        fyll({T("AB12345"), T("CD12345")});
        auto w = apne();
        w->dbgRegnr->setFocus();
        QTest::keyClick(w->dbgRegnr, Qt::Key_Insert);
        QCOMPARE(w->qry->state(), platform::DatasetState::Insert);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w->dbgRegnr);
        QTest::keyClicks(editor, T("cd12345"));
        w->btnLukk->click();
        QCOMPARE(lagret(), (QStringList{T("AB12345"), T("CD12345")}));
        // Editing a number into one already listed leaves both as they were.
        fyll({T("AB12345"), T("CD12345")});
        auto v = apne();
        QVERIFY(v->qry->locate(QStringLiteral("EPR_REGNR"), T("AB12345")));
        v->qry->edit();
        v->qry->fieldByName(QStringLiteral("EPR_REGNR")).setValue(T("CD12345"));
        v->qry->post();
        QCOMPARE(v->qry->fieldByName(QStringLiteral("EPR_REGNR")).asString(), T("CD12345"));
        QCOMPARE(lagret(), (QStringList{T("AB12345"), T("CD12345")}));
        v->btnLukk->click();
        // A number an older version listed twice: a change or a delete takes one copy.
        fyll({T("GH12345"), T("GH12345")});
        auto u = apne();
        QVERIFY(u->qry->locate(QStringLiteral("EPR_REGNR"), T("GH12345")));
        u->qry->edit();
        u->qry->fieldByName(QStringLiteral("EPR_REGNR")).setValue(T("IJ12345"));
        u->qry->post();
        QCOMPARE(lagret(), (QStringList{T("GH12345"), T("IJ12345")}));
        QVERIFY(u->qry->locate(QStringLiteral("EPR_REGNR"), T("GH12345")));
        u->qry->deleteRecord();
        QCOMPARE(lagret(), QStringList{T("IJ12345")});
        u->btnLukk->click();
    }

    // 31 characters: the error is shown and the window stays open on the row.
    void tooLongKeepsWindowOpen()
    {
        fyll({});
        auto w = apne();
        w->dbgRegnr->setFocus();
        skriv(*w, QString(31, QLatin1Char('a')));
        w->btnLukk->click();
        QVERIFY(w->isVisible());
        QCOMPARE(prompt->texts(),
                 QStringList{T("Regnr kan ha høyst 30 tegn: %1 har 31.").arg(QString(31, QLatin1Char('A')))});
        QVERIFY(w->qry->isEditing());
        QCOMPARE(lagret(), QStringList());
        // Mended, it is stored.
        w->qry->fieldByName(QStringLiteral("EPR_REGNR")).setValue(QString(30, QLatin1Char('b')));
        w->btnLukk->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(lagret(), QStringList{QString(30, QLatin1Char('B'))});
    }
};

QTEST_MAIN(tst_EkskluderRegnr)
#include "tst_ekskluderregnr.moc"
