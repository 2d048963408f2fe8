#include "articles/frmVareSok.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

int department(platform::Connection &c)
{
    const QVariant v = c.scalar(QStringLiteral("SELECT min(av_ku_id) FROM avdeling"));
    if (!v.isNull()) {
        c.exec(QStringLiteral("UPDATE avdeling SET av_aktiv = 1 WHERE av_ku_id = :av"),
               {{QStringLiteral("av"), v.toInt()}});
        return v.toInt();
    }
    c.execScript(
        QStringLiteral("INSERT INTO kunde (ku_id, ku_navn) VALUES (8000, 'Avdeling 1');"
                       "INSERT INTO avdeling (av_ku_id, av_id, av_aktiv) VALUES (8000, 1, 1);"));
    return 8000;
}

// Articles of the cases, all beginning with "Q" so that the template's own stay out.
void seed(platform::Connection &c)
{
    const int av = department(c);
    c.execScript(QStringLiteral(
        "INSERT INTO vare (va_id, va_id2, va_navn, va_prisinn, va_prisut, va_lagerstyres,"
        " va_aktiv, va_mvakode) VALUES"
        " ('QBC123', NULL, 'QVENTIL', 10, 100, 1, 1, 1),"
        " ('QBC 1234', NULL, 'QSLANGE', 10, 100, 1, 1, 1),"
        " ('QZZ9', 'QBC123X', 'QANDRE', 10, 100, 1, 1, 1),"
        " ('QYY8', NULL, 'QALIAS', 10, 100, 1, 1, 1),"
        " ('QFRI', NULL, 'QMVAFRI', 10, 200, 1, 1, 0),"
        " ('QD1', NULL, 'QDEKK A', 10, 100, 1, 1, 1),"
        " ('QD2', NULL, 'QDEKK 205/55R16', 10, 100, 1, 1, 1),"
        " ('QD3', NULL, 'QDEKK 205/55 R 16', 10, 100, 1, 1, 1),"
        " ('QD4', NULL, 'QDEKK 205 55 16', 10, 100, 1, 1, 1),"
        " ('QO''B', NULL, 'QO''BRIEN', 10, 100, 1, 1, 1),"
        " ('Q%X', NULL, 'QPROSENT', 10, 100, 1, 1, 1),"
        " ('QUT', NULL, 'QUTGAATT', 10, 100, 1, 0, 1),"
        " ('QF1', NULL, 'QFELG 35', 10, 100, 1, 1, 1),"
        " ('QF2', NULL, 'QFELG 40', 10, 100, 1, 1, 1);"
        "INSERT INTO felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde, fe_bolter, fe_boltsirkel,"
        " fe_innpress, fe_navopning) VALUES ('QF1', 'QFELG 35', 7, 16, 5, '112', 35, 57.1),"
        " ('QF2', 'QFELG 40', 7.5, 17, 4, '100', 40, 60.1);"
        "INSERT INTO varealias (vr_va_id, vr_alias, vr_navn) VALUES ('QYY8', 'QBC123-ALT', 'X');"
        "INSERT INTO dekk (de_va_id, de_dimensjon, de_pris, de_plyrating, de_bredde, de_profil,"
        " de_hoyde, de_pigg, de_vinter) VALUES ('QD1', '205/55R16', 100, 4, 205, 55, 16, 1, 1);"));
    c.exec(QStringLiteral(
               "INSERT INTO bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status) VALUES"
               " (9101, :av, 1, localtimestamp, 0), (9102, :av, 1, localtimestamp, 3)"),
           {{QStringLiteral("av"), av}});
    c.execScript(QStringLiteral(
        "INSERT INTO bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert) VALUES"
        " (91011, 9101, 'QD2', 4, 0), (91012, 9101, 'QD3', 4, 4), (91021, 9102, 'QD4', 4, 0);"));
    c.exec(QStringLiteral("INSERT INTO beholdning (bh_va_id, bh_av_ku_id, bh_antall)"
                          " SELECT va_id, :av, CASE WHEN va_id IN ('QBC123', 'QFRI') THEN 4"
                          " ELSE 0 END FROM vare WHERE va_id LIKE 'Q%'"
                          " ON CONFLICT (bh_va_id, bh_av_ku_id)"
                          " DO UPDATE SET bh_antall = excluded.bh_antall"),
           {{QStringLiteral("av"), av}});
}

template <class T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

QStringList found(TfrmGenericSok &dlg)
{
    QStringList out;
    platform::Query &q = *dlg.qryFind;
    if (!q.isActive())
        return out;
    for (q.first(); !q.eof(); q.next()) {
        const QString id = q.fieldByName(QStringLiteral("va_id")).asString();
        if (id.startsWith(u'Q'))
            out << id;
    }
    out.sort();
    return out;
}

using Criteria = QList<QPair<QString, QString>>; // objectName, text ("1" ticks a box)

void applyCriteria(TfrmVareSok &dlg, const Criteria &criteria)
{
    for (const auto &[name, value] : criteria) {
        QObject *o = dlg.findChild<QObject *>(name);
        if (!o)
            qFatal("no child %s", qPrintable(name));
        if (auto *e = qobject_cast<QLineEdit *>(o))
            e->setText(value);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setChecked(value == QLatin1String("1"));
    }
}

} // namespace

Q_DECLARE_METATYPE(Criteria)

class tst_VareSok : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init() { env->clearSettings(); }

    void finds_data();
    void finds();
    void vatExemptShowsEqualPrices();
    void numberTypedInUpperCase();
    void badDimensionIsRefused();
    void newSearchClearsCriteria();
    void checkBoxesRemembered();
    void picture();

private:
    std::unique_ptr<testsupport::TestEnvironment> env;
};

void tst_VareSok::finds_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    const QString w = QStringLiteral("edBredde"), p = QStringLiteral("edProfil"),
                  h = QStringLiteral("edHoyde");
    QTest::newRow("empty lists nothing") << Criteria{} << QStringList{};
    QTest::newRow("empty with stock lists every article in stock")
        << Criteria{{"cbVarerMedBeholdning", "1"}} << QStringList{"QBC123", "QFRI"};
    QTest::newRow("number, blank after three, second number and alias")
        << Criteria{{"edVarenummer", "QBC123"}}
        << QStringList{"QBC 1234", "QBC123", "QYY8", "QZZ9"};
    QTest::newRow("number in lower case") << Criteria{{"edVarenummer", "qbc123"}}
                                          << QStringList{"QBC 1234", "QBC123", "QYY8", "QZZ9"};
    QTest::newRow("name prefix") << Criteria{{"edVarenavn", "qdekk 205"}}
                                 << QStringList{"QD2", "QD3", "QD4"};
    QTest::newRow("apostrophe found literally")
        << Criteria{{"edVarenavn", "QO'B"}} << QStringList{"QO'B"};
    QTest::newRow("apostrophe in the number")
        << Criteria{{"edVarenummer", "QO'"}} << QStringList{"QO'B"};
    QTest::newRow("typed wildcard")
        << Criteria{{"edVarenavn", "Q%ENT"}} << QStringList{"Q%X", "QBC123"};
    QTest::newRow("typed underscore")
        << Criteria{{"edVarenummer", "QD_"}} << QStringList{"QD1", "QD2", "QD3", "QD4"};
    QTest::newRow("open purchase orders not fully delivered")
        << Criteria{{"edVarenavn", "QDEKK"}, {"cbSokIBest", "1"}} << QStringList{"QD2"};
    QTest::newRow("offset from with empty to is exact")
        << Criteria{{"edET", "35"}} << QStringList{"QF1"};
    QTest::newRow("offset range") << Criteria{{"edET", "30"}, {"edETtil", "45"}}
                                  << QStringList{"QF1", "QF2"};
    QTest::newRow("centre bore with comma") << Criteria{{"edCB", "60,1"}} << QStringList{"QF2"};
    QTest::newRow("rim width and height")
        << Criteria{{"edBreddeFelg", "7,5"}, {"edHoydeFelg", "17"}} << QStringList{"QF2"};
    QTest::newRow("bolts and circle")
        << Criteria{{"edBolterFelg", "5"}, {"edSirkelFelg", "112"}} << QStringList{"QF1"};
    QTest::newRow("inactive left out") << Criteria{{"edVarenavn", "QUT"}} << QStringList{};
    QTest::newRow("inactive with the tick")
        << Criteria{{"edVarenavn", "QUT"}, {"cbUtgaatt", "1"}} << QStringList{"QUT"};
    QTest::newRow("dimension in tyre data only")
        << Criteria{{w, "205"}, {p, "55"}, {h, "16"}} << QStringList{"QD1"};
    QTest::newRow("dimension also in the name")
        << Criteria{{w, "205"}, {p, "55"}, {h, "16"}, {"cbSokFritekstVarenavn", "1"}}
        << QStringList{"QD1", "QD2", "QD3"};
    QTest::newRow("decimal comma cleaned")
        << Criteria{{w, "205,0"}, {p, "55"}} << QStringList{"QD1"};
    QTest::newRow("pigg also without tyre data")
        << Criteria{{"edVarenavn", "QDEKK"}, {"rbPigg", "1"}}
        << QStringList{"QD1", "QD2", "QD3", "QD4"};
    QTest::newRow("sommer needs tyre data")
        << Criteria{{"edVarenavn", "QDEKK"}, {"rbSommer", "1"}} << QStringList{};
    QTest::newRow("piggfritt leaves studded out")
        << Criteria{{"edVarenavn", "QDEKK"}, {"rbPiggfritt", "1"}} << QStringList{};
}

void tst_VareSok::finds()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, expected);
    testsupport::TestDatabase db;
    seed(db.connection());
    const int before = db.connection().scalar(QStringLiteral("SELECT count(*) FROM vare")).toInt();
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    applyCriteria(dlg, criteria);
    dlg.bbtnOK()->click();
    QVERIFY2(prompt.texts().isEmpty(), qPrintable(prompt.texts().join('\n')));
    QCOMPARE(found(dlg), expected);
    QCOMPARE(db.connection().scalar(QStringLiteral("SELECT count(*) FROM vare")).toInt(), before);
}

void tst_VareSok::vatExemptShowsEqualPrices()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    child<QLineEdit>(dlg, "edVarenummer")->setText(QStringLiteral("QFRI"));
    dlg.bbtnOK()->click();
    QCOMPARE(found(dlg), QStringList{"QFRI"});
    platform::Query &q = *dlg.qryFind;
    q.first();
    QCOMPARE(q.fieldByName(QStringLiteral("prisutinklmva")).asFloat(), 200.0);
    QCOMPARE(q.fieldByName(QStringLiteral("va_prisut")).asFloat(), 200.0);
    QCOMPARE(q.fieldByName(QStringLiteral("bh_antall")).asFloat(), 4.0);
    QCOMPARE(q.fieldByName(QStringLiteral("disponibelt")).asFloat(), 4.0);
}

void tst_VareSok::numberTypedInUpperCase()
{
    TfrmVareSok dlg;
    dlg.show();
    QLineEdit *ed = child<QLineEdit>(dlg, "edVarenummer");
    ed->setFocus();
    QTest::keyClicks(ed, QStringLiteral("abc1"));
    QCOMPARE(ed->text(), QStringLiteral("ABC1"));
}

void tst_VareSok::badDimensionIsRefused()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    child<QLineEdit>(dlg, "edBredde")->setText(QStringLiteral("2-0-5"));
    dlg.bbtnOK()->click();
    QCOMPARE(prompt.texts().size(), 1);
    QVERIFY2(prompt.texts().first().contains(QStringLiteral("Bredde må være et tall.")),
             qPrintable(prompt.texts().first()));
}

void tst_VareSok::newSearchClearsCriteria()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    applyCriteria(
        dlg,
        {{"edVarenummer", "QBC"}, {"edBredde", "205"}, {"rbSommer", "1"}, {"cbSokIBest", "1"}});
    dlg.bbtnOK()->click();
    dlg.btnNyttSok()->click();
    QVERIFY(child<QLineEdit>(dlg, "edVarenummer")->text().isEmpty());
    QVERIFY(child<QLineEdit>(dlg, "edBredde")->text().isEmpty());
    QVERIFY(child<QRadioButton>(dlg, "rbAlle")->isChecked());
    QVERIFY(!child<QCheckBox>(dlg, "cbSokIBest")->isChecked());
    QVERIFY(!dlg.bbtnOK()->isEnabled());
}

void tst_VareSok::checkBoxesRemembered()
{
    testsupport::TestDatabase db;
    {
        TfrmVareSok dlg;
        dlg.setConnection(&db.connection());
        dlg.show();
        child<QCheckBox>(dlg, "cbUtgaatt")->setChecked(true);
        child<QCheckBox>(dlg, "cbVarerMedBeholdning")->setChecked(true);
        dlg.reject();
    }
    TfrmVareSok again;
    again.setConnection(&db.connection());
    again.show();
    QVERIFY(child<QCheckBox>(again, "cbUtgaatt")->isChecked());
    QVERIFY(child<QCheckBox>(again, "cbVarerMedBeholdning")->isChecked());
    QVERIFY(!child<QCheckBox>(again, "cbSokIBest")->isChecked());
}

void tst_VareSok::picture()
{
    testsupport::TestDatabase db;
    seed(db.connection());
    testsupport::ScriptedPrompt prompt;
    TfrmVareSok dlg;
    dlg.setConnection(&db.connection());
    dlg.show();
    dlg.resize(1000, 650);
    child<QLineEdit>(dlg, "edVarenavn")->setText(QStringLiteral("Q"));
    dlg.bbtnOK()->click();
    const QImage img = dlg.grab().toImage();
    QVERIFY(!img.isNull());
    const QString folder = qEnvironmentVariable("MOLVEX_PICTURES");
    if (!folder.isEmpty())
        QVERIFY(img.save(QDir(folder).filePath(QStringLiteral("frmVareSok.png"))));
}

QTEST_MAIN(tst_VareSok)
#include "tst_varesok.moc"
