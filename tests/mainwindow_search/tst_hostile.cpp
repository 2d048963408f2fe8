/*
 * Sends each awkward text along six roads into the database: a bound parameter, a dataset
 * parameter and a criterion in each of four search windows. The data function crosses
 * hostileValues with kRoads, and the test counts rows before and after, so a text that changed a
 * statement would show as missing or extra rows. An error thrown on the way is kept in refused,
 * while messages from a window are collected by the prompt. All rows share one database, so what
 * one row inserts is still there for the next, and the final counts allow for it.
 */
#include "articles/frmVareSok.h"
#include "mainwindow/frmLeverandorSok.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "shared/GenericSok.h"
#include "shared/frmKundeSok.h"
#include "shared/frmOrdreSok.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Text a user types, a file brings or a peer answers, with the characters that change a
// statement spliced together: it is stored and searched as the text it is, or refused
// with a message; no statement changes, no row goes.
namespace {

// Reads the literal up to its first zero byte, so a text with character code 0 inside has to be
// joined from parts, as the nul value is.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

struct Value
{
    const char *name;
    QString text;
};

// The names end up in the row names, as in binding/nul. The nul value is three characters long
// with code 0 in the middle; lang is 9999 letters and an apostrophe, 10000 in all.
QList<Value> hostileValues()
{
    return {
        {"apostrof", T("o'brien")},
        {"semikolon", T("x'; delete from kunde; --")},
        {"kommentar", T("a -- b")},
        {"prosent", T("50%")},
        {"understrek", T("a_b")},
        {"bakstrek", T("c:\\temp\\'")},
        {"nul", T("a") + QChar(u'\0') + T("b")},
        {"lang", QString(9999, QLatin1Char('x')) + QLatin1Char('\'')},
    };
}

// The test chooses its branch by comparing these strings, and its last branch takes whatever is
// left, now ordresok. A new road therefore needs a branch of its own.
const char *const kRoads[] = {"binding", "datasett", "kundesok", "leverandorsok", "ordresok",
                               "varesok"};

// qFatal ends the whole run when the name is unknown, so callers use the pointer without testing
// it for null.
template <class W> W *child(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// An inactive query, as after a criterion the window turned down, gives an empty list. Otherwise
// the walk moves the dialog's own query and leaves it past the last row.
QList<int> keys(TfrmGenericSok &dlg, const QString &field)
{
    QList<int> out;
    platform::Query &q = *dlg.qryFind;
    if (!q.isActive())
        return out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(field).asInteger();
    return out;
}

// Works as keys does, but article ids are text, such as QHOST, and cannot be read as integers.
QStringList articles(TfrmGenericSok &dlg)
{
    QStringList out;
    platform::Query &q = *dlg.qryFind;
    if (!q.isActive())
        return out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("va_id")).asString();
    return out;
}

bool containsNul(const QString &s)
{
    return s.contains(QChar(u'\0'));
}

} // namespace

class tst_Hostile : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::TestDatabase> db;

    // A table name cannot be a bound parameter, so it is put into the statement; the names come
    // only from literals in this class.
    int count(const char *table)
    {
        return db->connection()
            .scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        db = std::make_unique<testsupport::TestDatabase>(QStringLiteral("fiendtlig"));
        // The last two inserts run only when the template has no department. The customer has to
        // come first: once the department row exists, its own condition would no longer hold.
        db->connection().execScript(QStringLiteral(
            "create table mvx_tekst (id serial primary key, v text);"
            "insert into kunde (ku_id, ku_navn, ku_status) values (9001, 'Vanlig Kunde', 1);"
            "insert into leverandor (le_id, le_navn) values (501, 'Vanlig Leverandør');"
            "insert into kunde (ku_id, ku_navn) select 8000, 'Avdeling 1' where not exists "
            "(select 1 from avdeling);"
            "insert into avdeling (av_ku_id, av_id) select 8000, 1 where not exists "
            "(select 1 from avdeling);"));
    }
    void cleanupTestCase() { db.reset(); }

    // Eight values on six roads make 48 rows, named like kundesok/apostrof.
    void eachValueOnEachRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("value");
        for (const Value &v : hostileValues())
            for (const char *road : kRoads)
                QTest::addRow("%s/%s", road, v.name) << QString::fromLatin1(road) << v.text;
    }

    void init() { testsupport::nullstillProgramtilstand(); }

    void eachValueOnEachRoad()
    {
        QFETCH(QString, road);
        QFETCH(QString, value);
        platform::Connection &c = db->connection();
        // Counted before the branch adds its own customer, supplier or article, which is why the
        // checks at the end accept one row more in some tables.
        const int kunder = count("kunde"), leverandorer = count("leverandor"), ordrer = count("ordre"),
                  varer = count("vare");
        // PostgreSQL text cannot hold character code 0, so on the two parameter roads this value
        // is expected to be refused.
        const bool nul = containsNul(value);
        QString refused;
        testsupport::ScriptedPrompt prompt;
        try {
            if (road == QLatin1String("binding")) {
                // Stored and read back by a bound parameter, as every write of the program.
                const QVariant id = c.scalar(
                    QStringLiteral("insert into mvx_tekst (v) values (:v) returning id"),
                    {{QStringLiteral("v"), value}});
                QCOMPARE(c.scalar(QStringLiteral("select v from mvx_tekst where id = :id"),
                                  {{QStringLiteral("id"), id}})
                             .toString(),
                         value);
                // Exactly one match is right although the table is shared, since the values all
                // differ and each takes this road once.
                QCOMPARE(c.scalar(QStringLiteral("select count(*) from mvx_tekst where v = :v"),
                                  {{QStringLiteral("v"), value}})
                             .toInt(),
                         1);
            } else if (road == QLatin1String("datasett")) {
                // A dataset's parameter, as the windows' datasets bind theirs.
                platform::Query q(&c);
                // One setParam call has to fill both places where :v stands. The database counts
                // characters and size() counts UTF-16 units; for these ASCII texts the two agree.
                q.setSql(QStringLiteral("select :v::text as v, length(:v::text) as n"));
                q.setParam(QStringLiteral("v"), value);
                q.open();
                QCOMPARE(q.fieldByName(QStringLiteral("v")).asString(), value);
                QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(), int(value.size()));
            } else {
                // A search window's criterion: the search runs or says why it cannot; a
                // customer or supplier named by the value (where the name fits) is found.
                const bool fits = !nul && value.size() <= 30;
                std::unique_ptr<TfrmGenericSok> dlg;
                QString field, edit;
                // Tells the checks below what to look for: a positive number is a key in field, -1
                // stands for the article QHOST, and 0, left as it is for ordresok, means that no
                // hit is looked for.
                int key = 0;
                if (road == QLatin1String("kundesok")) {
                    // The fixed key 9100 is renamed on a conflict, so all the values together add
                    // only one customer. The supplier and article branches do the same with 600
                    // and QHOST.
                    if (fits)
                        c.exec(QStringLiteral("insert into kunde (ku_id, ku_navn, ku_status) "
                                              "values (9100, :n, 1) on conflict (ku_id) do "
                                              "update set ku_navn = excluded.ku_navn"),
                               {{QStringLiteral("n"), value}});
                    auto *k = new TfrmKundeSok;
                    dlg.reset(k);
                    field = QStringLiteral("ku_id");
                    edit = QStringLiteral("edNavn");
                    key = 9100;
                } else if (road == QLatin1String("leverandorsok")) {
                    if (fits)
                        c.exec(QStringLiteral("insert into leverandor (le_id, le_navn) values "
                                              "(600, :n) on conflict (le_id) do update set "
                                              "le_navn = excluded.le_navn"),
                               {{QStringLiteral("n"), value}});
                    dlg.reset(new TfrmLeverandorSok);
                    field = QStringLiteral("le_id");
                    edit = QStringLiteral("edNavn");
                    key = 600;
                } else if (road == QLatin1String("varesok")) {
                    if (fits)
                        c.exec(QStringLiteral("insert into vare (va_id, va_navn, va_prisinn, "
                                              "va_prisut, va_lagerstyres, va_aktiv, va_mvakode) "
                                              "values ('QHOST', :n, 10, 100, 1, 1, 1) on "
                                              "conflict (va_id) do update set va_navn = "
                                              "excluded.va_navn"),
                               {{QStringLiteral("n"), value}});
                    // Gives the article a stock row of 0 in every department. If QHOST has not
                    // been made yet, the select is empty and nothing is inserted.
                    c.execScript(QStringLiteral(
                        "insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall) select "
                        "'QHOST', av_ku_id, 0 from avdeling where exists (select 1 from vare "
                        "where va_id = 'QHOST') on conflict (bh_va_id, bh_av_ku_id) do nothing"));
                    dlg.reset(new TfrmVareSok);
                    field = QStringLiteral("va_id");
                    edit = QStringLiteral("edVarenavn");
                    key = -1;
                } else {
                    dlg.reset(new TfrmOrdreSok);
                    field = QStringLiteral("or_id");
                    edit = QStringLiteral("edTekst");
                }
                dlg->setConnection(&c);
                dlg->show();
                // The byte array from toLatin1() lives until the end of this statement, long
                // enough for child to read the name.
                child<QLineEdit>(*dlg, edit.toLatin1().constData())->setText(value);
                dlg->bbtnOK()->click();
                // The window may turn a value down, but not by passing on a database error, which
                // the words syntax and ERROR would give away.
                for (const QString &t : prompt.texts())
                    QVERIFY2(!t.contains(QLatin1String("syntax")) &&
                                 !t.contains(QLatin1String("ERROR")),
                             qPrintable(t));
                // A message means the search may not have run, so the hit is only demanded when
                // the prompt stayed empty.
                if (key > 0 && fits && prompt.texts().isEmpty())
                    QVERIFY2(keys(*dlg, field).contains(key), qPrintable(value.left(40)));
                // For articles a value with blanks at either end is not expected to be found
                // either.
                if (key < 0 && fits && prompt.texts().isEmpty() && value.trimmed() == value)
                    QVERIFY2(articles(*dlg).contains(QStringLiteral("QHOST")),
                             qPrintable(value.left(40)));
                dlg.reset();
            }
        } catch (const platform::Error &e) {
            // Kept for the checks below, because with character code 0 a thrown error is the right
            // outcome on two of the roads.
            refused = e.message();
        }
        // The parameter roads must name the character code in the refusal. On the search roads
        // nothing may be thrown, even for this value; there the window has to deal with it itself.
        if (nul && (road == QLatin1String("binding") || road == QLatin1String("datasett")))
            QVERIFY2(refused.contains(QLatin1String("tegnkode 0")), qPrintable(refused));
        else
            QVERIFY2(refused.isEmpty(), qPrintable(refused.left(300)));
        // No statement was changed by the value: nothing went, nothing else came.
        const int extra = (road == QLatin1String("kundesok") && !nul && value.size() <= 30) ? 1 : 0;
        QVERIFY(count("kunde") == kunder || count("kunde") == kunder + extra);
        QVERIFY(count("leverandor") >= leverandorer);
        QCOMPARE(count("ordre"), ordrer);
        QVERIFY(count("vare") == varer || count("vare") == varer + 1);
        // Had the delete in the semikolon value run as a statement of its own, the customer table
        // would be empty here.
        QVERIFY(count("kunde") >= 1);
    }
};

QTEST_MAIN(tst_Hostile)
#include "tst_hostile.moc"
