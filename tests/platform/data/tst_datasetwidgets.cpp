#include "platform/data/datasetmodel.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/widgets/databinders.h"
#include "platform/widgets/groupedgrid.h"
#include "platform/widgets/textsizeheader.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

class tst_DatasetWidgets : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    // The header that measures each caption once gives the sizes a plain header gives,
    // after the rows were read again, for a caption that changed, and in a new font.
    void headerMeasuresAsThePlainOne()
    {
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("Varenr."), QStringLiteral("Varenavn"),
                                         QStringLiteral("Pris inkl. mva")});
        QTableView plain, cached;
        plain.setModel(&model);
        cached.setHorizontalHeader(new TextSizeHeader(Qt::Horizontal, &cached));
        cached.setModel(&model);
        const auto same = [&] {
            QCOMPARE(cached.horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
            for (int i = 0; i < model.columnCount(); ++i)
                QCOMPARE(cached.horizontalHeader()->sectionSizeHint(i),
                         plain.horizontalHeader()->sectionSizeHint(i));
        };
        same();
        model.setRowCount(0);
        model.setRowCount(5);
        same();
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Et mye lengre varenavn"));
        same();
        QFont big = plain.horizontalHeader()->font();
        big.setPointSize(big.pointSize() * 2);
        plain.horizontalHeader()->setFont(big);
        cached.horizontalHeader()->setFont(big);
        same();
        plain.setSortingEnabled(true);
        cached.setSortingEnabled(true);
        plain.sortByColumn(2, Qt::AscendingOrder);
        cached.sortByColumn(2, Qt::AscendingOrder);
        same();
    }

    void gridShowsAndEditsThroughTheFieldRules()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral(
            "create table xordrelinje (ol_id int primary key, ol_va_id text, ol_pris double "
            "precision,"
            " ol_rabatt double precision);"
            "insert into xordrelinje values (1, 'D-100', 1234.5, 0), (2, 'F-200', 99, 10)"));
        testsupport::ScriptedPrompt prompt;
        Query q(&c);
        q.setSql(QStringLiteral("select * from xordrelinje order by ol_id"));
        q.setUpdateTable(QStringLiteral("xordrelinje"));
        q.declareField(QStringLiteral("ol_pris")).setDisplayFormat(QStringLiteral("#,##0.00"));
        q.declareField(QStringLiteral("ol_pris")).setDisplayLabel(QStringLiteral("Pris"));
        q.declareField(QStringLiteral("ol_id")).setVisible(false);
        q.declareField(QStringLiteral("ol_pris")).onValidate = [](Field &f) {
            if (f.asFloat() < 0)
                throw Error(QStringLiteral("Prisen kan ikke være negativ"));
        };
        bool rabattChanged = false;
        q.declareField(QStringLiteral("ol_rabatt")).onChange = [&](Field &) {
            rabattChanged = true;
        };
        q.open();
        DataSource src(&q);
        DatasetModel model(&src);
        QTableView view;
        view.setObjectName(QStringLiteral("dbgOrdrelinje"));
        view.setModel(&model);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 2);
        const int pris = model.columnOf(QStringLiteral("OL_PRIS"));
        QCOMPARE(model.headerData(pris, Qt::Horizontal).toString(), QStringLiteral("Pris"));
        QCOMPARE(model.data(model.index(0, pris)).toString(), QString::fromUtf8("1\u00a0234,50"));
        QCOMPARE(model.data(model.index(0, pris), Qt::EditRole).toString(),
                 QStringLiteral("1234,5"));

        // A refused value is shown once and the cell keeps its value.
        QVERIFY(!model.setData(model.index(1, pris), QStringLiteral("-3")));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("Prisen kan ikke være negativ")});
        QCOMPARE(model.data(model.index(1, pris)).toString(), QStringLiteral("99,00"));
        QCOMPARE(q.recNo(), 1);

        const int rabatt = model.columnOf(QStringLiteral("ol_rabatt"));
        QVERIFY(model.setData(model.index(1, rabatt), QStringLiteral("12,5")));
        QVERIFY(rabattChanged);
        QCOMPARE(q.state(), DatasetState::Edit);
        // Leaving the row posts it.
        QVERIFY(model.setCurrentRow(0));
        QCOMPARE(c.scalar(QStringLiteral("select ol_rabatt from xordrelinje where ol_id = 2"))
                     .toDouble(),
                 12.5);

        // Rows appended through the dataset appear in the grid.
        q.append();
        q.fieldByName(QStringLiteral("ol_id")).setValue(3);
        q.post();
        QCOMPARE(model.rowCount(), 3);
        q.deleteRecord();
        QCOMPARE(model.rowCount(), 2);
    }

    void gridReadsBigQueriesAsItScrolls()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        Query q(&c);
        q.setSql(
            QStringLiteral("select g as id, 'rad ' || g as navn from generate_series(1, :n) g"));
        q.setParam(QStringLiteral("n"), 100000);
        q.setFetchOnDemand(true, 100);
        q.open();
        DataSource src(&q);
        DatasetModel model(&src);
        QCOMPARE(model.rowCount(), 100);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 300);
        // The main connection stays free while the grid's reader is open.
        QCOMPARE(c.scalar(QStringLiteral("select 41 + 1")).toInt(), 42);
        QVERIFY(q.locate(QStringLiteral("id"), 5000));
        QVERIFY(model.rowCount() >= 5000);
        q.last();
        QCOMPARE(q.recordCount(), 100000);
        QCOMPARE(model.rowCount(), 100000);
        QCOMPARE(q.fieldByName(QStringLiteral("navn")).asString(), QStringLiteral("rad 100000"));
        QVERIFY(!model.canFetchMore(QModelIndex()));
    }

    // A grid closed before its reader has read every row: the reader's statement is
    // freed on its own session (the driver otherwise logs "Unable to free statement:
    // connection pointer is NULL"), and the reader opens again.
    void closingAGridPartWayFreesItsStatement()
    {
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { warnings << m; });
        {
            testsupport::TestDatabase db;
            Query q(&db.connection());
            q.setSql(QStringLiteral("select g as id from generate_series(1, :n) g"));
            q.setParam(QStringLiteral("n"), 200000);
            q.setFetchOnDemand(true, 100);
            for (int round = 0; round < 3; ++round) {
                q.open();
                QCOMPARE(q.recordCount(), 100);
                q.close();
            }
            q.open();
            q.last();
            QCOMPARE(q.recordCount(), 200000);
            q.close();
        }
        qInstallMessageHandler(previous);
        QVERIFY2(warnings.filter(QStringLiteral("Unable to free statement")).isEmpty(),
                 qPrintable(warnings.join(u'\n')));
    }

    // A query whose beforeExecute fills a slot stays open through a refresh and shows
    // the rows as they are now.
    void refreshWithSlotsFilledBeforeExecute()
    {
        testsupport::TestDatabase db;
        Connection &c = db.connection();
        c.execScript(QStringLiteral("create table t (id int primary key, n int)"));
        c.execScript(QStringLiteral("insert into t values (1, 12)"));
        Query q(&c);
        q.setSql(QStringLiteral("select id, n from t where {{vilkar}}"));
        q.beforeExecute = [](Query &self) {
            self.setSlot(QStringLiteral("vilkar"), QStringLiteral("n >= 0"));
        };
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), 12);
        c.execScript(QStringLiteral("update t set n = 10"));
        q.refresh();
        QVERIFY(q.isActive());
        QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), 10);
        // Another text still closes the query, which then opens with it.
        q.setSlot(QStringLiteral("vilkar"), QStringLiteral("n > 100"));
        QVERIFY(!q.isActive());
    }

    // The grouped grid: groups in the order of their first row, each with its rows and a
    // footer of its sums; the grand total last; the rows as they were when read.
    void groupedGridGroupsSumsAndSelection()
    {
        const auto T = [](const char *s) { return QString::fromUtf8(s); };
        MemoryTable m;
        m.addField(T("ID"), QMetaType(QMetaType::Int));
        m.addField(T("GRUPPE"), QMetaType(QMetaType::QString));
        m.addField(T("NAVN"), QMetaType(QMetaType::QString));
        m.addField(T("BELOP"), QMetaType(QMetaType::Double));
        m.addField(T("DATO"), QMetaType(QMetaType::QDate));
        m.declareField(T("TEKST"), FieldKind::Calculated, QMetaType::fromType<QString>());
        m.onCalcFields = [](Dataset &d) {
            d.fieldByName(QStringLiteral("TEKST"))
                .setValue(QStringLiteral("nr %1").arg(d.fieldByName(QStringLiteral("ID")).asInteger()));
        };
        m.open();
        const struct
        {
            int id;
            const char *gruppe, *navn;
            double belop;
        } rows[] = {{1, "B", "Ås Dekk", 0.1},
                    {2, "A", "Berg", 100.005},
                    {3, "B", "Et langt navn på en kunde AS", 0.2},
                    {4, "C", "Li", -1234567.89},
                    {5, "A", "Aas", 2.675}};
        for (const auto &r : rows) {
            m.append();
            m.fieldByName(T("ID")).setValue(r.id);
            m.fieldByName(T("GRUPPE")).setValue(T(r.gruppe));
            m.fieldByName(T("NAVN")).setValue(T(r.navn));
            m.fieldByName(T("BELOP")).setValue(r.belop);
            m.fieldByName(T("DATO")).setValue(QDate(2026, 12, r.id));
            m.post();
        }
        GroupedGrid g;
        using K = GroupedGrid::Kind;
        g.setColumns({{T("id"), T("Nr"), K::Integer},
                      {T("navn"), T("Navn"), K::Text},
                      {T("dato"), T("Dato"), K::Date},
                      {T("belop"), T("Beløp"), K::Money, true},
                      {T("tekst"), T("Tekst"), K::Text}});
        g.setKeyField(T("id"));
        g.setGroupField(T("gruppe"));
        g.resize(800, 400);
        g.load(m, 20);

        QCOMPARE(g.rowsLoaded(), 5);
        QCOMPARE(g.keys(), (QVector<QVariant>{1, 2, 3, 4, 5}));
        QCOMPARE(g.groupCaptions(), (QStringList{T("B (2)"), T("A (2)"), T("C (1)")}));
        // Each amount counts in whole øre as shown: 100.005 is 100.00 here (the double
        // lies below), 2.675 is 2.67, the same way the rows show them.
        QCOMPARE(g.totalOre(T("BELOP")), qint64(10 + 10000 + 20 - 123456789 + 267));
        const QAbstractItemModel &mo = *g.model();
        QCOMPARE(mo.rowCount(), 4); // three groups and the grand total
        const QModelIndex b = mo.index(0, 0);
        QCOMPARE(mo.data(b).toString(), T("B (2)"));
        QCOMPARE(mo.rowCount(b), 3); // two rows and the footer
        QCOMPARE(mo.data(mo.index(1, 1, b)).toString(), T("Et langt navn på en kunde AS"));
        QCOMPARE(mo.data(mo.index(2, 0, b)).toString(), T("Sum"));
        QCOMPARE(mo.data(mo.index(2, 3, b)).toString(), T("0,30"));
        QCOMPARE(mo.data(mo.index(3, 0)).toString(), T("Totalt"));
        QCOMPARE(mo.data(mo.index(3, 3)).toString(), QLocale().toString(-1234464.92, 'f', 2));
        QVERIFY(!(mo.flags(b) & Qt::ItemIsSelectable));
        QVERIFY(!(mo.flags(mo.index(2, 0, b)) & Qt::ItemIsSelectable));
        QVERIFY(mo.flags(mo.index(0, 0, b)) & Qt::ItemIsSelectable);
        QCOMPARE(g.cellText(3, 2), T("04.12.2026"));
        QCOMPARE(g.cellText(4, 4), T("nr 5"));
        // Fewer rows than the limit: every group open.
        QVERIFY(g.isExpanded(b) && g.isExpanded(mo.index(2, 0)));

        // Every column fits its widest cell (folded away or not) and its caption.
        const QFontMetrics fm = g.fontMetrics();
        QVERIFY(g.columnWidth(1) > fm.horizontalAdvance(T("Et langt navn på en kunde AS")));
        QVERIFY(g.columnWidth(3) > fm.horizontalAdvance(QLocale().toString(-1234567.89, 'f', 2)));
        QVERIFY(g.columnWidth(0) > fm.horizontalAdvance(T("5")) + 2 * g.indentation() - 1);
        QVERIFY(g.columnWidth(2) > fm.horizontalAdvance(T("04.12.2026")));

        // Selecting by key: the row, its values (the group field and the calculated one).
        QSignalSpy changed(&g, &GroupedGrid::currentRowChanged);
        QVERIFY(g.selectKey(4));
        QCOMPARE(g.currentKey(), QVariant(4));
        QCOMPARE(g.currentValues().value(T("gruppe")).toString(), T("C"));
        QCOMPARE(g.currentValues().value(T("tekst")).toString(), T("nr 4"));
        QCOMPARE(changed.count(), 1);

        // The grid keeps the rows as read while the dataset changes them.
        m.first();
        m.fieldByName(T("NAVN")).setValue(T("Endret"));
        m.post();
        QCOMPARE(g.cellText(0, 1), T("Ås Dekk"));

        // After a reload without row 4: the row that followed it, else the last row.
        const QVector<QVariant> before = g.keys();
        m.locate(T("ID"), 4);
        m.deleteRecord();
        g.load(m, 3); // not fewer than 3 rows: the groups are folded
        QVERIFY(!g.isExpanded(mo.index(0, 0)));
        QVERIFY(g.selectKey(4, before));
        QCOMPARE(g.currentKey(), QVariant(5));
        QVERIFY(g.isExpanded(g.currentIndex().parent()));
        QVERIFY(!g.selectKey(QVariant()));
        m.locate(T("ID"), 5);
        m.deleteRecord();
        g.load(m, 3);
        QVERIFY(g.selectKey(5, before));
        QCOMPARE(g.currentKey(), QVariant(3));

        // Not grouped: the rows themselves at the top, then the grand total.
        g.setGroupField(QString());
        g.load(m, 20);
        QCOMPARE(mo.rowCount(), 4);
        QCOMPARE(g.groupCaptions(), QStringList());
        QCOMPARE(mo.data(mo.index(1, 1)).toString(), T("Berg"));
        QCOMPARE(mo.data(mo.index(3, 0)).toString(), T("Totalt"));
        QCOMPARE(mo.data(mo.index(3, 3)).toString(), T("100,30"));
        // A group or footer row has no key and no values.
        g.setCurrentIndex(mo.index(3, 0));
        QVERIFY(!g.currentKey().isValid());
        QVERIFY(g.currentValues().isEmpty());

        // Nothing found: no rows, no total, nothing to select.
        m.emptyTable();
        g.setGroupField(T("gruppe"));
        g.load(m, 20);
        QCOMPARE(mo.rowCount(), 0);
        QCOMPARE(g.rowsLoaded(), 0);
        QCOMPARE(g.totalOre(T("belop")), qint64(0));
        QVERIFY(!g.selectKey(3, before));
    }

    void bindersTieControlsToFields()
    {
        MemoryTable m;
        m.addField(QStringLiteral("KU_NAVN"), QMetaType(QMetaType::QString), 50);
        m.addField(QStringLiteral("KU_AKTIV"), QMetaType(QMetaType::Int));
        m.addField(QStringLiteral("KU_MVAFRITAK"), QMetaType(QMetaType::QString));
        m.addField(QStringLiteral("KU_DATO"), QMetaType(QMetaType::QDate));
        m.addField(QStringLiteral("KU_FRITEKST"), QMetaType(QMetaType::QString));
        m.open();
        m.append();
        m.fieldByName(QStringLiteral("KU_NAVN")).setValue(QStringLiteral("Ola"));
        m.fieldByName(QStringLiteral("KU_AKTIV")).setValue(1);
        m.fieldByName(QStringLiteral("KU_MVAFRITAK")).setValue(QStringLiteral("false"));
        m.fieldByName(QStringLiteral("KU_DATO")).setValue(QDate(2026, 5, 17));
        m.post();
        DataSource src(&m);
        QWidget form;
        auto *ed = new QLineEdit(&form);
        ed->setObjectName(QStringLiteral("dbedKU_NAVN"));
        auto *cb = new QCheckBox(&form);
        cb->setObjectName(QStringLiteral("cbKU_AKTIV"));
        auto *cbText = new QCheckBox(&form);
        cbText->setObjectName(QStringLiteral("cbKU_MVAFRITAK"));
        auto *de = new QDateEdit(&form);
        de->setObjectName(QStringLiteral("deKU_DATO"));
        auto *memo = new QPlainTextEdit(&form);
        memo->setObjectName(QStringLiteral("dbmKU_FRITEKST"));
        bindLineEdit(form.findChild<QLineEdit *>(QStringLiteral("dbedKU_NAVN")), &src,
                     QStringLiteral("ku_navn"));
        bindCheckBox(cb, &src, QStringLiteral("KU_AKTIV"));
        bindCheckBox(cbText, &src, QStringLiteral("KU_MVAFRITAK"), QStringLiteral("true"),
                     QStringLiteral("false"));
        bindDateEdit(de, &src, QStringLiteral("KU_DATO"));
        bindMemo(memo, &src, QStringLiteral("KU_FRITEKST"));
        QCOMPARE(ed->text(), QStringLiteral("Ola"));
        QCOMPARE(ed->maxLength(), 50);
        QVERIFY(cb->isChecked());
        QVERIFY(!cbText->isChecked());
        QCOMPARE(de->date(), QDate(2026, 5, 17));

        // The user types: the record goes into edit, and the value is written on leaving.
        ed->setFocus();
        QTest::keyClicks(ed, QStringLiteral(" Nordmann"));
        QCOMPARE(m.state(), DatasetState::Edit);
        cb->click();
        QCOMPARE(m.fieldByName(QStringLiteral("KU_AKTIV")).value(), QVariant(0));
        cbText->click();
        QCOMPARE(m.fieldByName(QStringLiteral("KU_MVAFRITAK")).asString(), QStringLiteral("true"));
        memo->setPlainText(QStringLiteral("Linje 1\nLinje 2"));
        m.post(); // controls hand over what they hold before the record is stored
        QCOMPARE(m.fieldByName(QStringLiteral("KU_NAVN")).asString(),
                 QStringLiteral("Ola Nordmann"));
        QCOMPARE(m.fieldByName(QStringLiteral("KU_FRITEKST")).asString(),
                 QStringLiteral("Linje 1\nLinje 2"));

        // A combo box whose items carry the stored values.
        auto *combo = new QComboBox(&form);
        combo->addItem(QStringLiteral("Aktiv"), 1);
        combo->addItem(QStringLiteral("Sluttet"), 0);
        bindComboBox(combo, &src, QStringLiteral("KU_AKTIV"));
        QCOMPARE(combo->currentText(), QStringLiteral("Sluttet"));
        combo->setCurrentIndex(0);
        Q_EMIT combo->activated(0);
        QCOMPARE(m.fieldByName(QStringLiteral("KU_AKTIV")).asInteger(), 1);
        QVERIFY(cb->isChecked());
        m.post();

        // The dataset changes: the controls follow.
        m.fieldByName(QStringLiteral("KU_NAVN")).setValue(QStringLiteral("Kari"));
        m.fieldByName(QStringLiteral("KU_AKTIV")).setValue(0);
        QCOMPARE(ed->text(), QStringLiteral("Kari"));
        QVERIFY(!cb->isChecked());
        QCOMPARE(combo->currentText(), QStringLiteral("Sluttet"));
        m.cancel();
        QCOMPARE(ed->text(), QStringLiteral("Ola Nordmann"));
        QVERIFY(cb->isChecked());
    }
};

QTEST_MAIN(tst_DatasetWidgets)
#include "tst_datasetwidgets.moc"
