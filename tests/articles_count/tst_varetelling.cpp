/*
 * Qt Test suite that drives stock counts (TVaretelling), the terminal files, the printed lists and
 * the count window against a real PostgreSQL test database. A typical test builds a Fixture, which
 * opens the database, loads a small shop and creates the count object. It then queues prompt
 * answers in the order the questions will come and calls one operation. Results are checked in
 * three places: the texts the prompt showed, the rows read back with plain SQL, and the files or
 * PDF written. The program folder, the default locale and several global pointers are shared
 * between tests, so they are set up centrally or put back by scope guards.
 */
#include "articles/Tellelister.h"
#include "articles/VareDatamodule.h"
#include "articles/Varetelling.h"
#include "articles/frmVaretelling.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "pdftext.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmVaretelling.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace platform;
using testsupport::ScriptedPrompt;

namespace {

// Literals go through UTF-8 here because the texts contain Norwegian letters, which a Latin-1
// conversion would garble.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The stock figures below are only updates, so they depend on beholdning rows existing once
// departments and articles are inserted; keep the departments before the articles. The expected
// numbers in the tests come from here: B1, O1 and X1 have stock 4, 10 and 7 in department 100, N0
// has none, and ARB is the one article with va_lagerstyres 0. Group 8 lies below group 5.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord')
  on conflict do nothing;
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_mvasats = 25, in_av_ku_id = 100;
insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (5, 'Deler', null),
  (8, 'Bremser', 5), (9, 'Olje', null);
insert into leverandor (le_id, le_navn, le_telefon, le_epost)
  values (3, 'Grossist AS', '22 00 00 00', 'post@grossist.no');
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut, va_lagerstyres,
  va_aktiv, va_enhet, va_id2) values
  ('B1', 'Bremsekloss', 8, 3, 100, 200, 1, 1, 'STK', 'EAN-B1'),
  ('O1', 'Motorolje', 9, 3, 50, 80, 1, 1, 'LTR', null),
  ('N0', 'Uten beholdning', 5, 3, 10, 20, 1, 1, 'STK', null),
  ('X1', 'Skannet vare', 5, 3, 10, 20, 1, 1, 'STK', null),
  ('ARB', 'Arbeid', 5, 3, 0, 900, 0, 1, 'TIM', null);
update beholdning set bh_antall = 4, bh_lokasjon = 'A1' where bh_va_id = 'B1' and bh_av_ku_id = 100;
update beholdning set bh_antall = 10, bh_lokasjon = 'B2' where bh_va_id = 'O1' and bh_av_ku_id = 100;
update beholdning set bh_antall = 7, bh_lokasjon = 'C3' where bh_va_id = 'X1' and bh_av_ku_id = 100;
update beholdning set bh_antall = 3 where bh_va_id = 'B1' and bh_av_ku_id = 200;
)";

// The terminal's program, as the shop installs it: it leaves the data file behind.
class TerminalLauncher : public testsupport::RecordingLauncher
{
public:
    // Null and empty differ here: a null array means the program leaves no file, while an empty
    // one would still create an empty file.
    QByteArray datafil;
    // Must be set before the launch, since start() writes to this path without checking it.
    QString sti;
    bool start(const QString &program, const QStringList &arguments, const QString &folder,
               bool wait) override
    {
        // The base class records the call first, so a test can look up the program and its
        // arguments in `started` afterwards.
        RecordingLauncher::start(program, arguments, folder, wait);
        // Only the ending of the path is compared, so the program folder in front of it does not
        // matter, and launches of other programs write nothing.
        if (program.endsWith(QLatin1String("terminal.bat")) && !datafil.isNull()) {
            QFile f(sti);
            if (f.open(QIODevice::WriteOnly))
                f.write(datafil);
        }
        // Reports a successful start in every case, also when no data file was written.
        return true;
    }
};

// One shop per test. The database is declared first and is therefore destroyed last, after the
// data module whose connection uses it.
struct Fixture
{
    testsupport::TestDatabase db;
    TMaindatamodule dm;
    ScriptedPrompt prompt;
    std::unique_ptr<TVaretelling> t;
    // Read through the UlmaroStyrt callback each time it is asked, so a test can switch it on
    // after construction.
    bool sentral = false;

    // The order matters: the connection must be open before the shop is loaded, and both the rows
    // and the global Maindatamodule are in place before the count object is created and opened.
    Fixture()
    {
        dm.sServer = testsupport::TestDatabase::socketDir();
        dm.sDatabase = db.name();
        dm.dbMain->open();
        dm.dbMain->execScript(T(kButikk));
        Maindatamodule = &dm;
        t = std::make_unique<TVaretelling>(dm.dbMain.get());
        // The three callbacks replace what the running program would supply: whether the shop is
        // centrally run, the user name stamped on a used count, and the department a new count
        // belongs to.
        t->UlmaroStyrt = [this] { return sentral; };
        t->Bruker = [] { return QStringLiteral("teller"); };
        t->StandardAvdeling = [] { return 100; };
        t->Open();
    }
    ~Fixture()
    {
        // The count object works on dm's connection and may look at the global, so it goes first,
        // while both are still there.
        t.reset();
        Maindatamodule = nullptr;
    }
    Connection &c() { return *dm.dbMain; }
    QVariant verdi(const QString &sql) { return c().scalar(sql); }
    // The stock of an article in one department. A null quantity also reads as 0.0, so an expected
    // 0 does not by itself prove that a zero was written.
    double beholdning(const char *va, int av = 100)
    {
        return c().scalar(QStringLiteral("select bh_antall from beholdning where bh_va_id = :va "
                                         "and bh_av_ku_id = :av"),
                          {{QStringLiteral("va"), QString::fromLatin1(va)},
                           {QStringLiteral("av"), av}})
            .toDouble();
    }
    // A count of the department made `dagerSiden` days ago with the lines given as
    // (article, theoretical, counted, location) SQL values.
    int telling(const QString &linjer, double dagerSiden = 0, int av = 100)
    {
        // The age is turned into whole seconds and taken from the shop's clock: 3 days gives now
        // minus 259200 seconds, so the count keeps the present time of day.
        const int vh =
            c().scalar(QStringLiteral("insert into varetellinghode (vh_dato, vh_av_ku_id) values "
                                      "(:dato, :av) returning vh_id"),
                       {{QStringLiteral("dato"),
                         ShopClock::now().addSecs(qint64(-dagerSiden * 86400))},
                        {QStringLiteral("av"), av}})
                .toInt();
        // An empty string gives a header without lines. The name is looked up in vare and falls
        // back to the number itself, so a line can also be made for an article that does not
        // exist. The text goes into the SQL unquoted, so callers write complete value tuples.
        if (!linjer.isEmpty())
            c().execScript(QStringLiteral("insert into varetellinglinje (vl_va_id, vl_va_navn, "
                                          "vl_vh_id, vl_teoretisk_antall, vl_faktisk_antall, "
                                          "vl_lokasjon) select a, coalesce((select va_navn from vare "
                                          "where va_id = a), a), %1, b, c, d from (values %2) "
                                          "v(a, b, c, d)")
                               .arg(vh)
                               .arg(linjer));
        // The rows were written past the datasets, so these are closed and reopened to see them.
        // LocateTelling then makes the new count the current one, which the operations under test
        // work on.
        t->tblVaretellinghode->close();
        t->tblVaretellingLinje->close();
        t->Open();
        t->LocateTelling(vh);
        return vh;
    }
    // Writes the lines in the order they were created as number=counted@location, joined by
    // semicolons. A missing count shows as "null" and a missing location as nothing, so B1 with 4
    // on A1 followed by N0 with 0 and no location gives "B1=4@A1;N0=0@".
    QString linjer(int vh)
    {
        QSqlQuery q = c().exec(QStringLiteral("select vl_va_id, vl_faktisk_antall, vl_lokasjon "
                                              "from varetellinglinje where vl_vh_id = :vh "
                                              "order by vl_id"),
                               {{QStringLiteral("vh"), vh}});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1=%2@%3")
                       .arg(q.value(0).toString())
                       .arg(q.value(1).isNull() ? QStringLiteral("null") : q.value(1).toString())
                       .arg(q.value(2).toString());
        return out.join(QLatin1Char(';'));
    }
};

} // namespace

// Qt Test calls the private slots itself. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class tst_Varetelling : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Ends with a slash, so the tests put file names straight after it.
    QString prog;

private Q_SLOTS:
    // The test environment is created before the installation folder is asked for, and the global
    // paths are then pointed into that folder. The Norwegian default locale holds for the whole
    // run; terminalAntall changes it for a while and puts it back.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        testsupport::nullstillProgramtilstand();
        prog = platform::installationFolder() + QLatin1Char('/');
        QDir().mkpath(prog);
        Installasjon().ProgramPath = prog;
        Installasjon().DataFraTerminalOnlyPath = prog;
        Installasjon().DataFraTerminalPath = prog + T("Datafraterminal.txt");
    }
    void cleanupTestCase()
    {
    }
    // Runs before every test and every data row. Files left by an earlier one would disturb the
    // next, for example where exactly one .bak file is expected or where a .bat file decides what
    // is started.
    void init()
    {
        QDir d(prog);
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }

    // ---- making a count

    void lagTellingForAlleGrupper()
    {
        Fixture f;
        f.prompt.answer(Button::Yes); // all groups
        f.prompt.answer(Button::No);  // not only stock <> 0: the active articles
        // Four lines: B1, O1, X1 and N0. ARB is active too but has va_lagerstyres 0, so it is left
        // out.
        QCOMPARE(f.t->LagTelling(TTellingUtvalg{}), 4);
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Vil du lage en varetelling for alle varegrupper?"),
                              T("Vil du bare ha varer som har beholdning <> 0 ?"),
                              T("Det er lagt til 4 linjer")}));
        const int vh = f.t->CurrentVhId();
        // A new count starts with the counted quantity equal to the present stock. The lines
        // follow the location A1, B2, C3, and N0, which has none, comes last.
        QCOMPARE(f.linjer(vh), T("B1=4@A1;O1=10@B2;X1=7@C3;N0=0@"));
        QCOMPARE(f.t->tblVaretellingLinje->rowCount(), 4);
        QCOMPARE(f.verdi(QStringLiteral("select vh_av_ku_id from varetellinghode")).toInt(), 100);
    }

    void lagTellingForGruppeMedBeholdning()
    {
        Fixture f;
        TTellingUtvalg u;
        u.vgId = 5; // Deler with Bremser below it
        u.gruppeTekst = T("Deler");
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Yes); // only stock <> 0
        // Group 5 holds X1 and N0 itself and reaches B1 through its subgroup 8. N0 falls out
        // because its stock is 0, and O1 belongs to group 9, so two lines remain.
        QCOMPARE(f.t->LagTelling(u), 2);
        QCOMPARE(f.prompt.texts().value(0), T("Vil du lage en varetelling for varegruppen(e) \nDeler ?"));
        QCOMPARE(f.linjer(f.t->CurrentVhId()), T("B1=4@A1;X1=7@C3"));
        // Only the chosen group is kept on the header, not the subgroups that were included with
        // it.
        QCOMPARE(f.verdi(QStringLiteral("select vh_vg_id from varetellinghode")).toInt(), 5);
    }

    void lagTellingStoppes()
    {
        Fixture f;
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Abort);
        // Stopping at the second question gives -1 and leaves no header behind, unlike a No to the
        // later question about very many lines.
        QCOMPARE(f.t->LagTelling(TTellingUtvalg{}), -1);
        QCOMPARE(f.verdi(QStringLiteral("select count(*) from varetellinghode")).toInt(), 0);
    }

    // X-A3 is taken for A1 to A3 only when `inneholder` is set, and A3-X is not taken in either
    // case. With an empty start and B as the end, the article without a location comes in as well;
    // it sorts first, which is why that expected list begins with a comma.
    void lokasjonsregler_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        QTest::addColumn<bool>("inneholder");
        QTest::addColumn<QString>("tatt"); // the locations taken, sorted; or the error
        QTest::newRow("B to A") << "B" << "A" << true << "Lokasjon intervallet er feil";
        QTest::newRow("A1-A3 with the box") << "A1" << "A3" << true << "A1,A2,A3,X-A3";
        QTest::newRow("A1-A3 without") << "A1" << "A3" << false << "A1,A2,A3";
        QTest::newRow("from empty") << "" << "B" << true << ",A1,A2,A3,A3-X";
    }
    void lokasjonsregler()
    {
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(bool, inneholder);
        QFETCH(QString, tatt);
        Fixture f;
        // The statements must run in this order. Everything outside L1 to L6 is set to 0 first,
        // and N0 then gets stock 1 without a location, so it survives as the one article with an
        // empty location.
        f.c().execScript(T(R"(
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_aktiv) values
  ('L1', 'a', 5, 1, 1), ('L2', 'b', 5, 1, 1), ('L3', 'c', 5, 1, 1), ('L4', 'd', 5, 1, 1),
  ('L5', 'e', 5, 1, 1), ('L6', 'f', 5, 1, 1);
update beholdning set bh_antall = 1, bh_lokasjon = case bh_va_id when 'L1' then 'A1'
  when 'L2' then 'A2' when 'L3' then 'A3' when 'L4' then 'X-A3' when 'L5' then 'A3-X'
  else 'C9' end where bh_va_id like 'L%' and bh_av_ku_id = 100;
update beholdning set bh_antall = 0 where bh_va_id not like 'L%';
update beholdning set bh_antall = 1, bh_lokasjon = null where bh_va_id = 'N0' and bh_av_ku_id = 100;
)"));
        TTellingUtvalg u;
        u.fraLokasjon = fra;
        u.tilLokasjon = til;
        u.inneholder = inneholder;
        f.prompt.answer(Button::Yes);
        // This Yes keeps only articles with stock, which removes the seeded articles that were
        // just set to 0.
        f.prompt.answer(Button::Yes);
        // One path serves both kinds of row. If the reversed interval did not throw, the location
        // list would be compared with the error text and fail; if a valid interval threw, its
        // message would be compared with a location list and fail too.
        try {
            f.t->LagTelling(u);
        } catch (const Error &e) {
            QCOMPARE(e.message(), tatt);
            QCOMPARE(f.verdi(QStringLiteral("select count(*) from varetellinghode")).toInt(), 0);
            return;
        }
        // The coalesce is needed because string_agg skips nulls, and the article without a
        // location would then vanish from the result.
        QCOMPARE(f.verdi(QStringLiteral("select string_agg(coalesce(vl_lokasjon, ''), ',' order "
                                        "by coalesce(vl_lokasjon, '')) from varetellinglinje"))
                     .toString(),
                 tatt);
    }

    void femtusenLinjerSporres()
    {
        Fixture f;
        // 5001 new articles plus the four seeded ones that are stock-controlled give the 5005
        // lines named in the question.
        f.c().execScript(T("insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_aktiv) "
                           "select 'M' || i, 'Mange', 5, 1, 1 from generate_series(1, 5001) i;"));
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::No); // not that many
        QCOMPARE(f.t->LagTelling(TTellingUtvalg{}), -1);
        QVERIFY(f.prompt.texts().value(2).startsWith(
            T("Denne varetellingen vil føre til 5005 varetellingslinjer! Er du sikker")));
        // The header stays without lines, and can be deleted.
        QCOMPARE(f.verdi(QStringLiteral("select count(*) from varetellinglinje")).toInt(), 0);
        f.prompt.answer(Button::Yes);
        f.t->tblVaretellinghode->deleteRecord();
        QCOMPARE(f.verdi(QStringLiteral("select count(*) from varetellinghode")).toInt(), 0);
    }

    // ---- typing and using a count

    void uendretTellingBeholderLager()
    {
        Fixture f;
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Yes);
        f.t->LagTelling(TTellingUtvalg{});
        // Clears the date of the last stock figure, so that a date found afterwards must come from
        // the update under test.
        f.c().exec(QStringLiteral("update beholdning set bh_siste_beholdning_dato = null"));
        f.prompt.clear();
        f.prompt.answer(Button::Yes);
        f.t->OppdaterBeholdning();
        QCOMPARE(f.prompt.texts().last(), T("De nye beholdningene er lagt inn"));
        QCOMPARE(f.beholdning("B1"), 4.0);
        QCOMPARE(f.beholdning("O1"), 10.0);
        QCOMPARE(f.beholdning("B1", 200), 3.0); // another department
        // Counts the rows that were not stamped properly: those with stock but no date, or with a
        // last figure that differs from the stock. The expected number is therefore 0, although no
        // quantity changed.
        QCOMPARE(f.verdi(QStringLiteral("select count(*) from beholdning where bh_av_ku_id = 100 "
                                        "and bh_antall <> 0 and (bh_siste_beholdning_dato is "
                                        "null or bh_siste_beholdning <> bh_antall)"))
                     .toInt(),
                 0);
        // Joins the used flag and the user name into one value, 1 and teller. If either were null
        // the whole expression would be null and the comparison would fail.
        QCOMPARE(f.verdi(QStringLiteral("select vh_oppdatert || vh_bruker from varetellinghode"))
                     .toString(),
                 T("1teller"));
        // Used once: refused the second time, and its lines are locked.
        f.prompt.clear();
        // No answer is queued, because the refusal has to come before the question about updating.
        f.t->OppdaterBeholdning();
        QCOMPARE(f.prompt.texts(), QStringList{T("Denne varetellingen er allerede brukt til "
                                                 "oppdatering, og kan ikke brukes igjen!")});
        f.prompt.clear();
        f.t->tblVaretellingLinje->first();
        // Changing the field is allowed; it is the post that is refused. Afterwards the dataset
        // must have left edit mode, or the rejected 99 would still be waiting and stop the next
        // move.
        f.t->tblVaretellingLinje->fieldByName(QStringLiteral("VL_FAKTISK_ANTALL")).setValue(99);
        try {
            f.t->tblVaretellingLinje->post();
        } catch (const SilentAbort &) {
        }
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Denne varetellingen er brukt til oppdatering, og kan ikke enders!")});
        QVERIFY(!f.t->tblVaretellingLinje->isEditing());
        QCOMPARE(f.verdi(QStringLiteral("select count(*) from varetellinglinje where "
                                        "vl_faktisk_antall = 99"))
                     .toInt(),
                 0);
        // A used count cannot be deleted.
        f.prompt.clear();
        // Refused with SilentAbort, which means the user has already been told, and the header
        // must still be there.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, f.t->tblVaretellinghode->deleteRecord());
        QCOMPARE(f.verdi(QStringLiteral("select count(*) from varetellinghode")).toInt(), 1);
    }

    void toLokasjonerOgTomtAntall()
    {
        Fixture f;
        // B1 stands on two shelves. The counted quantities are added, 3 + 2 = 5, while the
        // location is taken from the later line, B2.
        f.telling(T("('B1', 4.0, 3.0, 'A1'), ('B1', 0.0, 2.0, 'B2'), ('O1', 10.0, 10.0, 'B2')"));
        // "Faktisk antall" emptied in the grid.
        Dataset &l = *f.t->tblVaretellingLinje;
        QVERIFY(l.locate(QStringLiteral("VL_VA_ID"), T("O1")));
        // A null count, as an emptied cell leaves it, is used as 0 by the update. That differs
        // from an article without any line, such as X1, whose stock is left alone.
        l.fieldByName(QStringLiteral("VL_FAKTISK_ANTALL")).setValue(QVariant());
        l.post();
        f.prompt.answer(Button::Yes);
        f.t->OppdaterBeholdning();
        QCOMPARE(f.beholdning("B1"), 5.0);
        QCOMPARE(f.verdi(QStringLiteral("select bh_lokasjon from beholdning where bh_va_id = 'B1' "
                                        "and bh_av_ku_id = 100"))
                     .toString(),
                 T("B2"));
        QCOMPARE(f.beholdning("O1"), 0.0);
        QCOMPARE(f.beholdning("X1"), 7.0); // not in the count
    }

    void nyLinjeSkrives()
    {
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 4.0, 'A1')"));
        f.t->NyLinje();
        Dataset &l = *f.t->tblVaretellingLinje;
        // By the second number: the article's own number takes its place.
        l.fieldByName(QStringLiteral("VL_VA_ID")).setValue(T("ean-b1"));
        QCOMPARE(l.fieldByName(QStringLiteral("VL_VA_ID")).asString(), T("B1"));
        QCOMPARE(l.fieldByName(QStringLiteral("VL_TEORETISK_ANTALL")).asFloat(), 4.0);
        l.fieldByName(QStringLiteral("VL_FAKTISK_ANTALL")).setValue(2);
        l.post();
        QCOMPARE(f.linjer(vh), T("B1=4@A1;B1=2@A1"));
        // An unknown number is refused and told.
        f.t->NyLinje();
        // The unknown number is refused while the field is being set, before any post, so the new
        // line is left without a number.
        QVERIFY_THROWS_EXCEPTION(
            SilentAbort, l.fieldByName(QStringLiteral("VL_VA_ID")).setValue(T("FINNES-IKKE")));
        QCOMPARE(f.prompt.texts().last(),
                 T("Varenummer FINNES-IKKE finnes ikke i databasen.\nDu må registrere varen i "
                   "varearkivet før du bruker den på en ordre"));
        f.t->PostVentendeLinje(); // without a number it is dropped
        QCOMPARE(f.linjer(vh), T("B1=4@A1;B1=2@A1"));
    }

    void nullValg()
    {
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 4.0, 'A1'), ('O1', -2.0, 5.0, 'B2')"));
        // With true, B1 has theoretical 4 and keeps its count, while O1 with theoretical -2 goes
        // from 5 to 0. With false, B1 is set to 0 as well.
        f.t->SettFaktiskNull(true);
        QCOMPARE(f.linjer(vh), T("B1=4@A1;O1=0@B2"));
        f.t->SettFaktiskNull(false);
        QCOMPARE(f.linjer(vh), T("B1=0@A1;O1=0@B2"));
    }

    // Two workstations use the same count at once. The first keeps its transaction open until the
    // second is seen waiting in the database, so the test does not depend on lucky timing.
    void toForbindelserEnVinner()
    {
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 6.0, 'A1')"));
        Connection a(QStringLiteral("teller_a"));
        a.setParameters(f.db.parameters());
        a.open();
        // Atomic because the main thread reads it while the other thread is still running. `andre`
        // needs no such protection, as it is read only after join().
        std::atomic<bool> ferdig = false;
        QString andre;
        {
            Transaction tx(a);
            TVaretelling::BrukTelling(a, vh, false, T("a"));
            // The second workstation waits for the first, then finds the count used.
            std::thread t([&] {
                // Created, used and closed inside the thread, since Qt allows a database
                // connection to be used only in the thread that made it.
                Connection b(QStringLiteral("teller_b"));
                b.setParameters(f.db.parameters());
                try {
                    b.open();
                    TVaretelling::BrukTelling(b, vh, false, T("b"));
                    // Reached only if the second use went through; the comparison with the refusal
                    // text below would then fail.
                    andre = T("brukt");
                } catch (const Error &e) {
                    andre = e.message();
                }
                b.close();
                ferdig = true;
            });
            // Asks on the fixture's own connection, a third one, until one session is waiting for
            // a lock. The filter on the database name keeps out sessions in other databases on the
            // same server.
            QTRY_VERIFY(f.verdi(QStringLiteral("select count(*) from pg_stat_activity where "
                                               "wait_event_type = 'Lock' and datname = "
                                               "current_database()"))
                            .toInt() == 1);
            // Proves that the second use is held back until the first commits, and has not already
            // been turned away or let through.
            QVERIFY(!ferdig);
            tx.commit();
            t.join();
        }
        QCOMPARE(andre, T("Denne varetellingen er allerede brukt til oppdatering, og kan ikke "
                          "brukes igjen!"));
        // The 6 and the user "a" come from the first connection; the second one changed neither.
        QCOMPARE(f.beholdning("B1"), 6.0);
        QCOMPARE(f.verdi(QStringLiteral("select vh_bruker from varetellinghode")).toString(),
                 T("a"));
    }

    void avvistLagerLarTellingenStaa()
    {
        Fixture f;
        f.telling(T("('B1', 4.0, 9.0, 'A1')"));
        // The trigger makes the database itself reject any change of stock, so the update fails
        // part way through instead of being stopped by a question.
        f.c().execScript(T("create function stopp_lager() returns trigger language plpgsql as $$ "
                           "begin raise exception 'Lageret er stengt'; end $$;\n"
                           "create trigger stopp_lager before update on beholdning for each row "
                           "execute function stopp_lager();"));
        f.prompt.answer(Button::Yes);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.t->OppdaterBeholdning());
        QVERIFY(!f.prompt.texts().contains(T("De nye beholdningene er lagt inn")));
        QCOMPARE(f.beholdning("B1"), 4.0);
        // Marking the count as used and writing the stock must succeed or fail together. After the
        // failure the flag is still unset, so the count can be used again once the stock accepts
        // changes. The coalesce covers a flag that was never written.
        QCOMPARE(f.verdi(QStringLiteral("select coalesce(vh_oppdatert, 0) from varetellinghode"))
                     .toInt(),
                 0);
        QVERIFY(!f.t->ErLaast());
    }

    void overforTilHK()
    {
        Fixture f;
        // Set before the call, because this transfer is tested for a centrally run shop.
        f.sentral = true;
        f.telling(T("('B1', 4.0, 1.0, 'H7')"));
        f.prompt.answer(Button::Yes);
        f.t->OverforTilHK();
        QCOMPARE(f.prompt.texts().last(),
                 T("Varetelling er overført til hovedkontor, og låst for videre redigering her."));
        // The line counted 1 but the stock stays at 4; only the location H7 is carried over to the
        // article, and the count is locked.
        QCOMPARE(f.beholdning("B1"), 4.0); // quantities are the head office's business
        QCOMPARE(f.verdi(QStringLiteral("select bh_lokasjon from beholdning where bh_va_id = 'B1' "
                                        "and bh_av_ku_id = 100"))
                     .toString(),
                 T("H7"));
        QVERIFY(f.t->ErLaast());
    }

    // The text does not simply round. 0.375 days is nine hours before midnight, or 15:00 the day
    // before, and gives "1 dag" rather than 0. 1.9 gives "1 dag" as well, while 2.6 becomes 3.
    void alder_data()
    {
        QTest::addColumn<double>("dager"); // today's midnight minus the count's time
        QTest::addColumn<QString>("tekst");
        QTest::newRow("yesterday afternoon") << 0.375 << "1 dag";
        QTest::newRow("1.9 days") << 1.9 << "1 dag";
        QTest::newRow("2.6 days") << 2.6 << "3 dager";
        QTest::newRow("10 days") << 10.0 << "10 dager";
    }
    void alder()
    {
        QFETCH(double, dager);
        QFETCH(QString, tekst);
        // A fixed date is passed in, so the result does not depend on the day the test is run.
        const QDate iDag(2026, 12, 17);
        const QDateTime laget = QDateTime(iDag, QTime(0, 0)).addSecs(qint64(-dager * 86400));
        QCOMPARE(TellingAlderDager(iDag, laget), dager);
        QCOMPARE(TellingAlderTekst(TellingAlderDager(iDag, laget)), tekst);
    }

    void alderSporres()
    {
        Fixture f;
        // Made today: nothing asked but the update itself.
        f.telling(T("('B1', 4.0, 4.0, 'A1')"));
        f.prompt.answer(Button::No);
        f.t->OppdaterBeholdning();
        QCOMPARE(f.prompt.texts(),
                 QStringList{T("Vil du oppdatere beholdningen på varelageret med de verdiene som "
                               "du har lagt inn i denne tellelisten?")});
        // Made three days ago.
        f.prompt.clear();
        f.telling(T("('B1', 4.0, 4.0, 'A1')"), 3);
        // This No answers the question about the age, so the update stops with SilentAbort before
        // its own question is reached. In the first half the No answered the update question, and
        // the call returned normally.
        f.prompt.answer(Button::No);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, f.t->OppdaterBeholdning());
        // The number between the two parts is left out on purpose. The age runs from the count to
        // today's midnight, so a count made three days ago is 2.75 days old at 06:00 but 2.25 at
        // 18:00, and the number shown can vary.
        QVERIFY(f.prompt.texts().value(0).startsWith(T("Varetellingen ble opprettet for ")));
        QVERIFY(f.prompt.texts().value(0).contains(T(" dager siden. Dersom det er bevegelser")));
    }

    void lokasjonerKopieres_data()
    {
        QTest::addColumn<int>("dager");
        QTest::addColumn<bool>("spurt");
        QTest::newRow("10 days") << 10 << false;
        QTest::newRow("11 days") << 11 << true;
    }
    void lokasjonerKopieres()
    {
        QFETCH(int, dager);
        QFETCH(bool, spurt);
        Fixture f;
        // Made at noon that many days ago.
        const int vh = f.telling(T("('B1', 4.0, 4.0, 'Q5')"));
        // The time is fixed at noon to make the age independent of the hour: 11 days back gives
        // 10.5 days to today's midnight, shown as 11, and 10 days back gives 9.5. The count is
        // also marked as used, which does not prevent copying its locations.
        f.c().exec(QStringLiteral("update varetellinghode set vh_dato = (current_date - :d::int) + time "
                                  "'12:00', vh_oppdatert = 1 where vh_id = :vh"),
                   {{QStringLiteral("d"), dager}, {QStringLiteral("vh"), vh}});
        // The header was changed with SQL behind the dataset, which would otherwise go on with the
        // old date.
        f.t->tblVaretellinghode->refresh();
        f.prompt.answer(Button::Yes);
        f.t->OppdaterLokasjoner();
        // The closing "Ferdig!" counts as one text, so 2 means that the age was asked about first.
        // At 10 days that question does not come and the queued Yes is left over.
        QCOMPARE(f.prompt.texts().size(), spurt ? 2 : 1);
        if (spurt)
            QCOMPARE(f.prompt.texts().value(0),
                     QStringLiteral("Varetellingen ble opprettet for %1 dager siden. Vil du "
                                    "fortsatt oppdatere lokasjoner fra denne tellingen over til "
                                    "varearkivet ditt?")
                         .arg(dager));
        QCOMPARE(f.prompt.texts().last(), T("Ferdig!"));
        QCOMPARE(f.verdi(QStringLiteral("select bh_lokasjon from beholdning where bh_va_id = 'B1' "
                                        "and bh_av_ku_id = 100"))
                     .toString(),
                 T("Q5"));
    }

    void nullstillLager()
    {
        Fixture f;
        f.t->NullstillLager(0, QString(), 0, QString(), {});
        QVERIFY(f.prompt.texts().isEmpty()); // no department chosen: nothing
        f.prompt.answer(Button::Yes);
        f.prompt.answer(Button::Yes);
        // Only articles of group 8 in department 100 are set to 0. O1 in group 9 and the same B1
        // in department 200 keep their stock. The function passed last answers true, which lets
        // the reset go ahead.
        f.t->NullstillLager(100, T("Avdeling Sentrum"), 8, T("Bremser"),
                            [](const QString &) { return true; });
        QCOMPARE(f.prompt.texts().value(0),
                 T("Denne rutinen vil sette alle beholdninger til 0 for lager: Avdeling Sentrum, "
                   "og varegruppe: Bremser!!! Vil du fortsette?"));
        QCOMPARE(f.beholdning("B1"), 0.0);
        QCOMPARE(f.beholdning("O1"), 10.0);
        QCOMPARE(f.beholdning("B1", 200), 3.0);
    }

    // ---- the hand-held terminal

    void terminalLesesInn()
    {
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 0.0, 'A10')"));
        TerminalLauncher l;
        l.sti = Installasjon().DataFraTerminalPath;
        // Covers the kinds of line a terminal can send: an unknown number, the same article on two
        // shelves, an article by its second number, and lines without a location or even without a
        // quantity.
        l.datafil = "NOPE,1\r\nX1,2,A1\r\nX1,3,B2\r\nB1,1,A1\r\nEAN-B1,1\r\nX1\r\n";
        // The batch file may be empty, as TerminalLauncher reacts to its name and delivers the
        // data file itself.
        QFile bat(prog + T("terminal.bat"));
        QVERIFY(bat.open(QIODevice::WriteOnly));
        bat.close();
        // All six lines are counted as read, including the unknown NOPE and the last X1, which has
        // no quantity.
        QCOMPARE(f.t->LesInnFraHandterminal(), 6);
        QCOMPARE(l.started.value(0).program, prog + T("terminal.bat"));
        // X1 was not counted: a new line with its stock; A1 is not in "A10".
        QCOMPARE(f.linjer(vh), T("B1=2@A10, A1;X1=5@A1, B2"));
        QCOMPARE(f.verdi(QStringLiteral("select vl_teoretisk_antall from varetellinglinje where "
                                        "vl_va_id = 'X1'"))
                     .toDouble(),
                 7.0);
        // The unknown number in the error file, before anything was found.
        QFile feil(prog + T("Varenummer.txt"));
        QVERIFY(feil.open(QIODevice::ReadOnly));
        // The error file is written in windows-1252, so the Norwegian letters only come out right
        // when decoded that way.
        QStringDecoder cp1252("windows-1252");
        const QStringList rader = QString(cp1252.decode(feil.readAll())).split(T("\r\n"));
        QCOMPARE(rader.value(0), T("Fant ikke følgende varenummer! "));
        QCOMPARE(rader.value(3), T("Første varenummer").leftJustified(30) + QLatin1Char('\t') +
                                     T("Første varenummer").leftJustified(20) + T("\tNOPE"));
        // The error file is also opened for the user, which the launcher records as a document.
        QCOMPARE(l.documents, QStringList{prog + T("Varenummer.txt")});
        // The file was consumed; a second reading adds nothing.
        QVERIFY(!QFile::exists(Installasjon().DataFraTerminalPath));
        QCOMPARE(QDir(prog).entryList({T("Datafraterminal.txt*.bak")}).size(), 1);
        // A null array makes the launcher leave no file, so this second reading has nothing to add
        // and the lines must stay as they were.
        l.datafil = QByteArray();
        f.t->LesInnFraHandterminal();
        QCOMPARE(f.linjer(vh), T("B1=2@A10, A1;X1=5@A1, B2"));
    }

    // Runs under two locales because nb_NO writes decimals with a comma, while the terminal file
    // uses a point and keeps the comma as separator.
    void terminalAntall_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("nb_NO") << "nb_NO";
    }
    void terminalAntall()
    {
        QFETCH(QString, locale);
        // A default-constructed QLocale is a copy of the current default, so this must come before
        // the new one is set.
        const QLocale forrige;
        QLocale::setDefault(QLocale(locale));
        // A failed QCOMPARE returns from the function at once; the guard restores the locale then
        // too, so later tests are not affected.
        const auto tilbake = qScopeGuard([forrige] { QLocale::setDefault(forrige); });
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 0.0, null), ('O1', 1.0, 0.0, null), "
                                   "('X1', 1.0, 0.0, null)"));
        QFile d(prog + T("terminaldata.txt"));
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("B1,2.5\nO1,-3\nX1,x\n");
        d.close();
        f.t->LesTerminalfil(prog + T("terminaldata.txt"));
        // 2.5 is read the same way under both locales, -3 is counted as 3, and the unreadable
        // quantity "x" counts as nothing.
        QCOMPARE(f.linjer(vh), T("B1=2.5@;O1=3@;X1=0@"));
    }

    // Numbers read from the terminal that would change a statement or a pattern name no
    // article of the count: they count nothing, and the known line beside them is read.
    void terminalFiendtligeNumre()
    {
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 0.0, null), ('O1', 1.0, 0.0, null)"));
        QFile d(prog + T("terminaldata.txt"));
        QVERIFY(d.open(QIODevice::WriteOnly));
        // In a LIKE pattern % would match both lines and O_ would match O1, so O1 staying at 0
        // shows that the numbers are compared as plain text. The quotes and the backslash must not
        // end or alter the statement either, and B1 on the last line still gets its 5.
        d.write("x';update varetellinglinje set vl_antall=9--,1\n%,2\nO_,3\nB\\1',4\nB1,5\n");
        d.close();
        f.t->LesTerminalfil(prog + T("terminaldata.txt"));
        QCOMPARE(f.linjer(vh), T("B1=5@;O1=0@"));
    }

    void terminalFeilerMidtveis()
    {
        Fixture f;
        const int vh = f.telling(T("('B1', 4.0, 0.0, null), ('O1', 1.0, 0.0, null)"));
        // The trigger lets B1 through and fails on O1, so the error comes after the first line has
        // been counted.
        f.c().execScript(T("create function stopp_linje() returns trigger language plpgsql as $$ "
                           "begin if new.vl_va_id = 'O1' then raise exception 'Avbrutt'; end if; "
                           "return new; end $$;\n"
                           "create trigger stopp_linje before update on varetellinglinje for each "
                           "row execute function stopp_linje();"));
        const QString fil = Installasjon().DataFraTerminalPath;
        QFile d(fil);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("B1,2\nO1,1\n");
        d.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.t->LesTerminalfil(fil));
        // The reading is all or nothing: the 2 already added to B1 is undone. The file stays where
        // it is, so that it can be read again without counting anything twice.
        QCOMPARE(f.linjer(vh), T("B1=0@;O1=0@"));
        QVERIFY(QFile::exists(fil));
    }

    void varefilTilTerminal()
    {
        Fixture f;
        // Puts a line break inside the name. It has to come out as a single space, or one article
        // would be spread over two lines of the fixed-width file.
        f.c().exec(QStringLiteral("update vare set va_navn = E'Bremse\\r\\nkloss bæ' where va_id "
                                  "= 'B1'"));
        f.telling(T("('B1', 4.0, 0.0, null), ('O1', 1.0, 0.0, null)"));
        testsupport::RecordingLauncher l;
        QFile bat(prog + T("vare.bat"));
        QVERIFY(bat.open(QIODevice::WriteOnly));
        bat.close();
        // Yes to the first question takes the articles of the current count, which is why X1 is
        // not in the file.
        f.prompt.answer(Button::Yes);
        f.t->SkrivVarerTilHandterminal();
        QFile v(prog + T("vare.txt"));
        QVERIFY(v.open(QIODevice::ReadOnly));
        // A record is 30 + 30 + 10 + 20 characters and a line break, with only the price
        // right-aligned.
        auto linje = [](const char *nr, const char *navn, const char *pris, const char *lok) {
            return T(nr).leftJustified(30) + T(navn).leftJustified(30) +
                   T(pris).rightJustified(10) + T(lok).leftJustified(20) + T("\r\n");
        };
        QStringEncoder cp1252("windows-1252");
        // B1 appears twice, once for each of its numbers, so that the terminal recognises both.
        // Prices include the 25 percent VAT from the settings: 200 becomes 250,00 and 80 becomes
        // 100,00. The encoding gives æ one byte, which keeps the columns in place.
        const QByteArray forventet = cp1252.encode(
            linje("B1", "Bremse kloss bæ", "250,00", "A1") +
            linje("EAN-B1", "Bremse kloss bæ", "250,00", "A1") +
            linje("O1", "Motorolje", "100,00", "B2"));
        QCOMPARE(v.readAll(), forventet);
        QCOMPARE(l.started.value(0).program, prog + T("vare.bat"));
        // The transfer program is started without waiting for it to finish.
        QCOMPARE(l.started.value(0).wait, false);
        // Both questions No: an empty file, nothing started.
        l.started.clear();
        f.prompt.answer(Button::No);
        f.prompt.answer(Button::No);
        f.t->SkrivVarerTilHandterminal();
        QCOMPARE(QFile(prog + T("vare.txt")).size(), 0);
        QVERIFY(l.started.isEmpty());
    }

    // ---- the lists

    void undertitler()
    {
        const QDateTime d(QDate(2026, 12, 1), QTime(9, 30));
        // The heading depends on both the kind of list and the group. The stock list names stock
        // values only when it covers all groups; with a group chosen it says just "Beholdninger".
        QCOMPARE(TellelisteUndertittel(false, 7, d, QString()),
                 T("Telling nr. 7 opprettet 01.12.2026 09:30, for alle varegrupper"));
        QCOMPARE(TellelisteUndertittel(false, 7, d, T("Bremser")),
                 T("Telling nr. 7 opprettet 01.12.2026 09:30, varegruppe: Bremser"));
        QCOMPARE(TellelisteUndertittel(true, 7, d, QString()),
                 T("Beholdninger/lagerverdier fra telling nr. 7 pr. 01.12.2026 09:30, for alle "
                   "varegrupper"));
        QCOMPARE(TellelisteUndertittel(true, 7, d, T("Bremser")),
                 T("Beholdninger fra telling nr. 7 pr. 01.12.2026 09:30, varegruppe: Bremser"));
    }

    // `med` holds texts that must be in the PDF and `uten` texts that must not. Motorolje
    // separates the two lists: its theoretical quantity is 10 but 0 were counted, so it belongs in
    // the count list and not in the stock list.
    void lister_data()
    {
        QTest::addColumn<bool>("beholdningsliste");
        QTest::addColumn<QStringList>("med");
        QTest::addColumn<QStringList>("uten");
        QTest::newRow("count list") << false << QStringList{"Bremsekloss", "Motorolje", "Telleliste"}
                                    << QStringList{"Uten beholdning", "Faktisk sum"};
        QTest::newRow("stock list")
            << true << QStringList{"Bremsekloss", "Totaler:", "Beholdning-/lagerverdi liste"}
            << QStringList{"Uten beholdning", "Motorolje"};
    }
    void lister()
    {
        QFETCH(bool, beholdningsliste);
        QFETCH(QStringList, med);
        QFETCH(QStringList, uten);
        Fixture f;
        f.telling(T("('B1', 4.0, 4.0, 'A1'), ('N0', 0.0, 0.0, null), ('O1', 10.0, 0.0, 'B2')"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("liste.pdf"));
        // Takes the place of the normal display of the report and writes it to a PDF, whose text
        // can be searched.
        TellelisteVisning = [&](TfrmGenericReportQR &r) { r.Prepare().exportPdf(pdf); };
        // The function above refers to local variables, so it has to be removed before they go out
        // of scope, also when a check fails.
        const auto ut = qScopeGuard([] { TellelisteVisning = nullptr; });
        f.prompt.answer(Button::No);  // not the lines without stock
        f.prompt.answer(Button::Yes); // per group
        f.prompt.answer(Button::Yes); // by name
        SkrivTellingsliste(*f.t, beholdningsliste, nullptr);
        // The question names the button the clerk sees.
        QVERIFY(f.prompt.texts().contains(
            T("Vil du gruppere rapporten pr. varegruppe, trykk Ja, ellers gruppert pr. lokasjon.")));
        const QString tekst = testsupport::pdfToText(pdf);
        for (const QString &m : med)
            QVERIFY2(tekst.contains(m), qPrintable(m + T(" mangler i:\n") + tekst));
        for (const QString &u : uten)
            QVERIFY2(!tekst.contains(u), qPrintable(u + T(" skulle ikke vært med i:\n") + tekst));
        QVERIFY(tekst.contains(beholdningsliste ? T("Beholdninger/lagerverdier fra telling nr.")
                                                : T("for alle varegrupper")));
        if (beholdningsliste)
            QVERIFY2(tekst.contains(T("400,00")), qPrintable(tekst)); // 4 × 100 at cost
    }

    void mankoliste()
    {
        Fixture f;
        // Three orders differ only in status and quantity, so the sum shows which were included.
        // The stock is set to 2 again at the end, so the figures below start from 2 whatever the
        // inserts did to it.
        f.c().execScript(T(R"(
update beholdning set bh_antall = 2 where bh_va_id = 'B1' and bh_av_ku_id = 100;
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) values
  (1, 100, localtimestamp, 2), (2, 100, localtimestamp, 1), (3, 100, localtimestamp, 4);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert) values
  (1, 1, 'B1', 3), (2, 2, 'B1', 5), (3, 3, 'B1', 9);
insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status) values
  (1, 100, 3, localtimestamp, 1), (2, 200, 3, localtimestamp, 1);
insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert) values
  (1, 1, 'B1', 4, 0), (2, 2, 'B1', 6, 0);
update beholdning set bh_antall = 2 where bh_va_id = 'B1' and bh_av_ku_id = 100;
)"));
        TfrmMankoListeQR r(f.dm.dbMain.get());
        // From status 2 on, only the order for 3 counts; the one with status 4 is left out.
        r.Apne(2);
        Dataset &q = *r.qryData;
        QCOMPARE(q.rowCount(), 1); // the second department has no orders
        QCOMPARE(q.fieldByName(QStringLiteral("bh_av_ku_id")).asInteger(), 100);
        QCOMPARE(q.fieldByName(QStringLiteral("iordre")).asFloat(), 3.0);
        QCOMPARE(q.fieldByName(QStringLiteral("ibest")).asFloat(), 4.0);
        // Stock 2 minus 3 on order gives -1, and the 4 on their way from the supplier bring it to
        // 3. The purchase of 6 belongs to department 200 and is not mixed in.
        QCOMPARE(q.fieldByName(QStringLiteral("manko")).asFloat(), -1.0 + 4.0);
        // From status 1 the quote for 5 is added to the 3, which gives 8. The order with status 4
        // is still not included.
        r.Apne(1); // quotes too
        QCOMPARE(r.qryData->fieldByName(QStringLiteral("iordre")).asFloat(), 8.0);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(T("manko.pdf"));
        TellelisteVisning = [&](TfrmGenericReportQR &rep) { rep.Prepare().exportPdf(pdf); };
        const auto ut = qScopeGuard([] { TellelisteVisning = nullptr; });
        f.prompt.answer(Button::No);
        r.Execute();
        QVERIFY(f.prompt.texts().contains(
            T("Trykk Ja dersom du også vil ha med tilbud i rapportgrunnlaget.")));
        const QString tekst = testsupport::pdfToText(pdf);
        for (const char *m : {"Mankoliste", "Varer som mangler for leveranse fremover",
                              "Leverandør:", "Grossist AS", "Bremsekloss", "Manko",
                              "NB! Varer på ordre uten avtale kommer i tillegg"})
            QVERIFY2(tekst.contains(T(m)), qPrintable(T(m) + T(" mangler i:\n") + tekst));
    }

    // The free-text article carries no stock, whatever its group or flags say: it is in
    // no count and no shortage list, though the orders use it.
    void fritekstvarenErIkkeMed_data()
    {
        QTest::addColumn<bool>("lagerstyrtForsok");
        QTest::newRow("as shipped") << false;
        QTest::newRow("marked stock-controlled in a group of parts") << true;
    }
    void fritekstvarenErIkkeMed()
    {
        QFETCH(bool, lagerstyrtForsok);
        Fixture f;
        f.c().execScript(T(R"(
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut, va_lagerstyres,
  va_aktiv, va_enhet) values ('-', 'Fritekst', 8, 3, 0, 0, 0, 1, ' ');
update beholdning set bh_lokasjon = 'A0' where bh_va_id = '-';
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) values (1, 100, localtimestamp, 2);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert) values (1, 1, '-', 3);
)"));
        // Tries to turn the article into an ordinary stock article with stock 2. The changes are
        // sent as plain SQL, so it is the database that has to keep both values at 0, as the next
        // two checks require.
        if (lagerstyrtForsok)
            f.c().execScript(T("update vare set va_lagerstyres = 1, va_minlager = 5 "
                               "where va_id = '-'; update beholdning set bh_antall = 2 "
                               "where bh_va_id = '-'"));
        QCOMPARE(f.verdi(T("select va_lagerstyres from vare where va_id = '-'")).toInt(), 0);
        QCOMPARE(f.verdi(T("select count(*) from beholdning where bh_va_id = '-' and "
                           "bh_antall <> 0")).toInt(), 0);
        f.prompt.answer(Button::Yes); // all groups
        f.prompt.answer(Button::No);  // every active article, stock or not
        // The same four lines as without the free-text article.
        QCOMPARE(f.t->LagTelling(TTellingUtvalg{}), 4);
        // Looks for the number followed by the equals sign that linjer() puts after it, since a
        // lone hyphen could also be part of a location.
        QVERIFY(!f.linjer(f.t->CurrentVhId()).contains(T("-=")));
        TfrmMankoListeQR r(f.dm.dbMain.get());
        // Opened with quotes included, the widest selection used here. The only order is for the
        // free-text article, so the list must be empty.
        r.Apne(1);
        QVERIFY(!r.qryData->locate(QStringLiteral("va_id"), T("-")));
        QCOMPARE(r.qryData->rowCount(), 0);
    }

    // ---- the window

    void vindu()
    {
        Fixture f;
        TVareDatamodule vm;
        VareDatamodule = &vm;
        // Declared before the window and therefore run after it is destroyed, so the window has
        // the global pointer for its whole life.
        const auto ut = qScopeGuard([] { VareDatamodule = nullptr; });
        f.telling(T("('B1', 4.0, 4.0, 'A1')"));
        TfrmVaretelling w;
        w.resize(1200, 700);
        w.show();
        QTableView *g = w.ui->dbgVaretellingLinje;
        QCOMPARE(g->model()->rowCount(), 1);
        // The column numbers are positions in the model, where hidden columns count too. 6 is
        // shown but cannot be edited, and 7 is the one the counter types in.
        QVERIFY(g->isColumnHidden(1));
        QVERIFY(!g->isColumnHidden(6));
        QCOMPARE(g->model()->headerData(7, Qt::Horizontal).toString(), T("Faktisk antall"));
        QVERIFY(!(g->model()->flags(g->model()->index(0, 6)) & Qt::ItemIsEditable));
        // The count typed in the grid is stored at once.
        QVERIFY(g->model()->setData(g->model()->index(0, 7), T("6")));
        w.tblVaretellingLinje->post();
        QCOMPARE(f.verdi(QStringLiteral("select vl_faktisk_antall from varetellinglinje"))
                     .toDouble(),
                 6.0);
        // Typed as a counter types: the figure, Enter, and on to the next line's figure.
        // (Three lines, so that a second move on the same Enter would show.)
        f.c().exec(QStringLiteral("insert into varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id, "
                                  "vl_teoretisk_antall, vl_faktisk_antall) select v.id, 'x', "
                                  "vh_id, 1, 1 from varetellinghode, (values ('O1'), ('X1')) "
                                  "v(id)"));
        // The two lines were inserted with SQL, so the dataset is reopened to bring them into the
        // grid.
        w.tblVaretellingLinje->close();
        w.tblVaretellingLinje->open();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 7));
        QTest::keyClicks(g, T("8"));
        // The key opened the cell's editor, which has the figure typed so far.
        QWidget *editor = g->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits for the move instead of checking at once, as it may come through the event loop.
        QTRY_COMPARE(g->currentIndex().row(), 1);
        QCOMPARE(g->currentIndex().column(), 7);
        // Gives a possible second move time to happen before the row is checked again.
        QTest::qWait(50);
        QCOMPARE(g->currentIndex().row(), 1);
        // Enter on a closed cell goes on as well.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->currentIndex().row(), 2);
        // Moving on with Enter was enough to store the 8; nothing in the test posts it.
        QCOMPARE(f.verdi(QStringLiteral("select vl_faktisk_antall from varetellinglinje where "
                                        "vl_va_id = 'B1'"))
                     .toDouble(),
                 8.0);
        w.dm()->OppdaterBeholdningPanel();
        QVERIFY(!w.ui->dbtIOrdre->text().isEmpty());
        // A new count from the window's button.
        f.prompt.answer(Button::Yes);
        // The second Yes keeps only articles with stock: B1, O1 and X1, hence three lines. The
        // earlier count was never used, so it has not changed the stock.
        f.prompt.answer(Button::Yes);
        w.ui->btnLagTelling->click();
        QCOMPARE(f.prompt.texts().last(), T("Det er lagt til 3 linjer"));
        QCOMPARE(g->model()->rowCount(), 3);
        // The grid has been filled anew for the new count, and the hidden column must not come
        // back with it.
        QVERIFY(g->isColumnHidden(1));
        QVERIFY(w.ui->dbtVH_ID->text().startsWith(QString::number(w.dm()->CurrentVhId())));
    }
};

// Starts a QApplication, which the window test needs. As the Q_OBJECT class is declared in this
// source file and not in a header, the moc output has to be included at the end.
QTEST_MAIN(tst_Varetelling)
#include "tst_varetelling.moc"
