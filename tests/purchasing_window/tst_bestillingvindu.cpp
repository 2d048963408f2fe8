/*
 * Drives the purchase order window against a real test database and checks both what the window
 * shows and what ends up stored. A test builds a Fixture, which loads the shop data, creates the
 * supplier and order modules and publishes them through global pointers, then inserts orders and
 * opens the window on one. Dialog answers are queued before the action that asks for them, and the
 * texts shown are compared afterwards. Started programs, opened documents and prints go to
 * recording classes. The fixtures share global pointers and the mode flag, so one must be torn
 * down before the next is built.
 */
#include "documents/StandardForms.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "ordretestcontext.h"
#include "orders/Formular.h"
#include "orders/OrdreUtskrift.h"
#include "pdftext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/report/pages.h"
#include "platform/zip.h"
#include "printjobs.h"
#include "programtilstand.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/LeverandorDataModule.h"
#include "purchasing/frmBestilling.h"
#include "orders/frmOrdre.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"
#include "ui_frmBestilling.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using platform::Button;

namespace {

// Reads the literal as UTF-8, so that the Norwegian letters in expected texts compare equal to
// what the window shows.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The shop that the expected numbers rest on: two departments, with 100 as the current one, two
// suppliers and three articles costing 100, 10.5 and 55. A1 also has a second number, A1-2, which
// the tests use to look it up. The "on conflict" clauses let the script pass where a customer or
// department with that id is already there.
const char *kButikk = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Egen avdeling'), (200, 'Lager 2')
  on conflict do nothing;
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1)
  on conflict do nothing;
update innstill set in_av_ku_id = 100, in_navn = 'Berg Bil AS';
insert into leverandor (le_id, le_navn, le_skjul) values (40, 'Hafnor AS', 0),
  (41, 'Norgesdekk Drammen', 0);
insert into varegruppe (vg_id, vg_navn, vg_innprisfaktor) values (5, 'Deler', 1);
insert into vare (va_id, va_navn, va_vg_id, va_le_id, va_prisinn, va_prisut, va_stdpris,
  va_lagerstyres, va_aktiv, va_id2) values
  ('A1', 'BREMSEKLOSS', 5, 40, 100, 200, 0, 1, 1, 'A1-2'),
  ('B1', 'VISKER KORT', 5, 40, 10.5, 20, 0, 1, 1, null),
  ('C1', 'OLJEFILTER', 5, 40, 55, 90, 0, 1, 1, null);
)";

// The terminal's program: it leaves the data file behind.
class TerminalLauncher : public testsupport::RecordingLauncher
{
public:
    // Null means that no file is written. An empty but non-null array would still create an empty
    // file.
    QByteArray datafil;
    QString sti;
    // The base class records the call first, so the tests can look it up in started. The file is
    // written before start returns, because the caller may read it right after. The base's own
    // result is dropped and true is returned, so a start counts as successful whatever the
    // program.
    bool start(const QString &program, const QStringList &arguments, const QString &folder,
               bool wait) override
    {
        RecordingLauncher::start(program, arguments, folder, wait);
        if (program.endsWith(QLatin1String("terminal.bat")) && !datafil.isNull()) {
            QFile f(sti);
            if (f.open(QIODevice::WriteOnly))
                f.write(datafil);
        }
        return true;
    }
};

// Every print becomes a PDF, read back as text.
class PdfMiljo : public TOrdreUtskriftMiljo
{
public:
    QString mappe;
    // Borrowed from the global form list. The test sets it after that list is installed and keeps
    // the list alive while printing.
    TFormularListe *liste = nullptr;
    // One text per print, in print order. Its size also numbers the PDF files.
    QStringList tekster;
    TFormularListe *FormularListe() const override { return liste; }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    bool HarSkriver() const override { return true; }
    // The size is read before the text is appended, so the first PDF is bestilling0.pdf. The
    // optional copy is named after the append and starts at bestilling1.pdf. Non-breaking spaces
    // become ordinary ones, so that a search text typed with plain spaces matches.
    void lagre(const platform::report::PageModel &sider)
    {
        const QString fil = mappe + QStringLiteral("/bestilling%1.pdf").arg(tekster.size());
        sider.exportPdf(fil);
        tekster << testsupport::pdfToText(fil).replace(QChar(0xA0), QLatin1Char(' '));
        if (const QString ut = qEnvironmentVariable("MOLVEX_FORM_PNG"); !ut.isEmpty())
            QFile::copy(fil, ut + QStringLiteral("/bestilling%1.pdf").arg(tekster.size()));
    }
    // Printing and previewing both end in lagre, so a test sees the same text whichever of the two
    // the program chooses.
    void Skriv(const platform::report::PageModel &sider, const QString &, int) override
    {
        lagre(sider);
    }
    void ForhandsvisOgVent(const platform::report::PageModel &sider, const QString &,
                           const TDokumentEpostValg &) override
    {
        lagre(sider);
    }
};

// The database, the modules and the window for one test. The base class brings the database
// connection and the order module; this struct adds the purchasing side and helpers that read
// stored rows past the window.
struct Fixture : testsupport::OrdreTestModuler
{
    // Answers dialogs from a queue and keeps the texts shown. Comparing texts() with an empty list
    // therefore proves that nothing was asked or reported.
    testsupport::ScriptedPrompt prompt;
    testsupport::FriskProgramtilstand friskTilstand;
    std::unique_ptr<TLeverandorDataModule> lm;
    std::unique_ptr<TBestillingDataModule> bm;
    // Empty until vindu() is called, so a test can prepare orders and triggers before the window
    // loads anything.
    std::unique_ptr<TfrmBestilling> w;
    // The order matters: the database is opened with the shop data and the test's extra SQL, then
    // the settings table, then the mode is set, and the modules come last. Triggers and orders
    // passed in ekstra are thus in place before a module or window exists. Each module is
    // published through its global pointer as soon as it is made.
    explicit Fixture(bool sentral = false, const QString &ekstra = QString())
    {
        open(QString::fromUtf8(kButikk) + ekstra);
        dm->tblInnstill->open();
        Driftsmodus().UlmaroStyrt = sentral;
        lm = std::make_unique<TLeverandorDataModule>();
        LeverandorDataModule = lm.get();
        bm = std::make_unique<TBestillingDataModule>();
        BestillingDataModule = bm.get();
    }
    // Takes down in reverse: the window goes first since it works on the modules, and each global
    // pointer is cleared before its module is destroyed, so no one can reach a dead module through
    // it. The mode flag is global and would otherwise carry over into the next test. The database
    // closes last, when its users are gone.
    ~Fixture()
    {
        w.reset();
        BestillingDataModule = nullptr;
        bm.reset();
        LeverandorDataModule = nullptr;
        lm.reset();
        Driftsmodus().UlmaroStyrt = false;
        close();
    }
    platform::Connection &c() { return *dm->dbMain; }
    QVariant verdi(const QString &sql) { return c().scalar(sql); }
    // An order of supplier `le` in department 100 with its lines (article, ordered,
    // delivered).
    void ordre(int beId, int status, const QList<std::tuple<const char *, double, double>> &linjer,
               const QString &fritekst = QString(), int le = 40)
    {
        // The department is fixed to 100 and the date is the server's current time. Status is
        // written directly, so a test can start from a state without walking through the steps
        // that lead to it.
        c().exec(QStringLiteral("insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato,"
                                " be_status, be_fritekst) values (:be, 100, :le, localtimestamp,"
                                " :st, :fri)"),
                 {{QStringLiteral("be"), beId},
                  {QStringLiteral("le"), le},
                  {QStringLiteral("st"), status},
                  {QStringLiteral("fri"), fritekst}});
        // Numbers the lines within the order: order 10 gets the ids 1001, 1002 and so on, which
        // makes sorting by bl_id the same as insertion order. An order with more than 100 lines
        // runs into the id range of the next order number, so a long order must be alone in its
        // database. The price is 10 on each line whatever the article costs, which keeps the sums
        // easy to follow.
        int n = 0;
        for (const auto &[va, bestilt, levert] : linjer)
            c().exec(QStringLiteral("insert into bestillinglinje (bl_id, bl_be_id, bl_va_id,"
                                    " bl_navn, bl_bestilt, bl_levert, bl_pris, bl_status) values"
                                    " (:id, :be, :va, :va, :b, :l, 10, 0)"),
                     {{QStringLiteral("id"), beId * 100 + ++n},
                      {QStringLiteral("be"), beId},
                      {QStringLiteral("va"), QString::fromLatin1(va)},
                      {QStringLiteral("b"), bestilt},
                      {QStringLiteral("l"), levert}});
    }
    // The window on order beId.
    TfrmBestilling &vindu(int beId = 0)
    {
        // The window must exist before VisBestilling is called. With beId 0 it is left without an
        // order, which is the starting point for entering a new one.
        w = std::make_unique<TfrmBestilling>();
        w->show();
        if (beId)
            VisBestilling(beId);
        return *w;
    }
    // Reads the lines from the database, not from the window's dataset, so a comparison proves
    // what was saved. The form is article=ordered/delivered in id order, as in "B1=3/0;A1=1/0",
    // and an order without lines gives an empty string.
    QString linjer(int beId)
    {
        QSqlQuery q = c().exec(QStringLiteral("select bl_va_id, bl_bestilt, bl_levert from"
                                              " bestillinglinje where bl_be_id = :be order by bl_id"),
                               {{QStringLiteral("be"), beId}});
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString() +
                     QLatin1Char('/') + q.value(2).toString();
        return r.join(QLatin1Char(';'));
    }
    // The stored status, which can differ from the one the window has loaded.
    int status(int beId)
    {
        return verdi(QStringLiteral("select be_status from bestilling where be_id = %1").arg(beId))
            .toInt();
    }
};

// The editable columns of the grid as letters: V number, N name, P price, B ordered,
// L delivered, R reference.
QString redigerbare(TfrmBestilling &w)
{
    // Asks the model for the flags of row 0, so the order needs at least one line for the answer
    // to mean anything.
    QAbstractItemModel *m = w.ui->dbgBestillingLinje->model();
    // The position here decides the order of the letters in the result, and the expected strings
    // in the test data must follow it. Columns left out of this list, such as 2 and 6, are not
    // looked at.
    const QList<QPair<int, char>> kol = {{0, 'V'}, {1, 'N'}, {3, 'P'}, {4, 'B'}, {5, 'L'}, {7, 'R'}};
    QString r;
    for (const auto &[i, c] : kol)
        if (m->flags(m->index(0, i)) & Qt::ItemIsEditable)
            r += QLatin1Char(c);
    return r;
}

} // namespace

// Qt Test runs init before each data row and calls a slot ending in _data to supply the rows for
// the slot of the same name. The environment lives for the whole run, while the tests build their
// own Fixture and so start from fresh data.
class tst_BestillingVindu : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // The installation folder with a trailing slash, so that file names can be appended directly.
    QString prog;

private Q_SLOTS:
    // The Norwegian locale must be set before a window is made, since the tests expect and type a
    // decimal comma, as in "BEST 0,00" and "12,5". The program folder is created here because
    // later tests write files into it.
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        testsupport::nullstillProgramtilstand();
        prog = platform::installationFolder() + QLatin1Char('/');
        QDir().mkpath(prog);
    }
    // The program's folders (the fixture starts from a fresh program state).
    void stier()
    {
        Installasjon().ProgramPath = prog;
        Installasjon().DataFraTerminalOnlyPath = prog;
        // The terminal tests hand this same path to their launcher, so the file is written exactly
        // where the window looks for it.
        Installasjon().DataFraTerminalPath = prog + T("Datafraterminal.txt");
    }
    // Removes what an earlier test left in the program folder. The terminal tests count .bak files
    // and check that Varenummer.txt is absent, so a leftover would give a wrong answer. Subfolders
    // are kept.
    void init()
    {
        QDir d(prog);
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }

    // What the grid lets the buyer change for each status, in both modes.
    void editingOptions_data()
    {
        // kolonner uses the letters of redigerbare in its order. L occurs in no row, so the
        // delivered quantity is not editable in the grid at these statuses, and new lines are
        // allowed at status 0 alone.
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kolonner");
        QTest::addColumn<bool>("nyLinje");
        QTest::newRow("0") << false << 0 << "VNPBR" << true;
        QTest::newRow("1") << false << 1 << "PBR" << false;
        QTest::newRow("2") << false << 2 << "PBR" << false;
        QTest::newRow("3") << false << 3 << "BR" << false;
        QTest::newRow("42") << false << 42 << "BR" << false;
        QTest::newRow("sentral 0") << true << 0 << "VNPBR" << true;
        QTest::newRow("sentral 1") << true << 1 << "" << false;
        // In centrally managed mode a sent order keeps price and reference open but locks the
        // quantity, unlike the same status in standard mode.
        QTest::newRow("sentral 2") << true << 2 << "PR" << false;
        QTest::newRow("sentral 3") << true << 3 << "" << false;
        QTest::newRow("sentral 42") << true << 42 << "" << false;
    }
    void editingOptions()
    {
        QFETCH(bool, sentral);
        QFETCH(int, status);
        QFETCH(QString, kolonner);
        QFETCH(bool, nyLinje);
        Fixture f(sentral);
        // One line is enough, and needed, because redigerbare looks at the first row.
        f.ordre(10, status, {{"A1", 2, 0}});
        TfrmBestilling &w = f.vindu(10);
        QCOMPARE(redigerbare(w), kolonner);
        QCOMPARE(w.ui->btnNyLinje->isEnabled(), nyLinje);
        // The rule is also asked directly, so the module's answer and the window's button cannot
        // drift apart unnoticed.
        QCOMPARE(TBestillingDataModule::RedigeringsValg(status, sentral, false).linjer, nyLinje);
        if (status != 2)
            return;
        // The refusals of a sent order: no new line, no other article.
        f.prompt.clear();
        // A refusal shows its message and then throws SilentAbort, which ends the action without a
        // second message. The call is made directly, not through the action, so that the exception
        // reaches the test.
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, w.actiNyLinjeExecute());
        // Find runs with the grid in focus. The second text below shows that it was then taken as
        // an attempt to change the article.
        w.ui->dbgBestillingLinje->setFocus();
        QVERIFY_THROWS_EXCEPTION(platform::SilentAbort, w.Find());
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Du kan ikke legge til nye linjer på en bestilling som er sendt "
                                "eller begynt varemottak på!"),
                              T("Du kan ikke endre på varenummer på en bestilling som er sendt "
                                "eller begynt varemottak på!")}));
        // Neither refused action left a trace in the stored lines.
        QCOMPARE(f.linjer(10), T("A1=2/0"));
    }

    // A new order with lines typed into the grid: name and cost from the article, the
    // footer sums, numbers from the counters.
    void newOrderWithLines()
    {
        Fixture f;
        TfrmBestilling &w = f.vindu();
        QVERIFY(f.bm->tblBestilling->isEmpty());
        QCOMPARE(w.Bunntekst(0), T("BEST 0,00"));
        // The order record must be in insert state before a supplier is chosen, since the choice
        // is written into it.
        f.bm->tblBestilling->append();
        w.ui->dblcLeverandor->setCurrentIndex(w.ui->dblcLeverandor->findText(T("Hafnor AS")));
        // QComboBox emits activated when a user picks an item, not when setCurrentIndex is called,
        // so the test emits it to play the user's part.
        Q_EMIT w.ui->dblcLeverandor->activated(w.ui->dblcLeverandor->currentIndex());
        w.actiNyLinjeExecute();
        QAbstractItemModel *m = w.ui->dbgBestillingLinje->model();
        QVERIFY(m->setData(m->index(0, 0), T("B1"), Qt::EditRole));
        QVERIFY(m->setData(m->index(0, 4), T("3"), Qt::EditRole));
        w.actiNyLinjeExecute();
        // The second number is typed here, yet the line is stored under the article's main number,
        // as the A1 in the comparison below shows.
        QVERIFY(m->setData(m->index(1, 0), T("A1-2"), Qt::EditRole));
        QVERIFY(m->setData(m->index(1, 4), T("1"), Qt::EditRole));
        f.bm->tblBestilling->post();
        QCOMPARE(f.prompt.texts(), QStringList());
        const int be = f.bm->CurrentBeId();
        QCOMPARE(f.linjer(be), T("B1=3/0;A1=1/0"));
        // The costs come from the articles, not from the test: 10.5 for B1 plus 100 for A1.
        QCOMPARE(f.verdi(T("select sum(bl_pris) from bestillinglinje")).toDouble(), 110.5);
        QCOMPARE(f.verdi(T("select be_le_id from bestilling")).toInt(), 40);
        // The counter holds the next free number, so one less is the number the new order was
        // given.
        QCOMPARE(f.verdi(T("select li_nesteid - 1 from ledigid where li_navn = 'BE_ID'")).toInt(),
                 be);
        // The lines show their article's group once they are stored.
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(T("vg_navn")).asString(), T("Deler"));
        // Ordered is 3 + 1 = 4, the total is 3 × 10.5 + 1 × 100 = 131.50, and nothing has been
        // delivered yet.
        QCOMPARE(w.Bunntekst(0), T("BEST 4,00"));
        QCOMPARE(w.Bunntekst(1), T("TOTAL 131,50"));
        QCOMPARE(w.Bunntekst(2), T("LEV 0,00"));
    }

    // The free text's reference to a customer order shows "..." only for an order that
    // exists, written as the order window writes it.
    void customerOrderReference_data()
    {
        QTest::addColumn<QString>("fritekst");
        QTest::addColumn<QString>("nr");
        // Two things can fail separately. Without " - " no number is found in the text, while 999
        // is well formed but matches no stored order.
        QTest::newRow("ordre") << T("Ordrenr.: 1234 - AB12345") << T("1234");
        QTest::newRow("uten strek") << T("Ordrenr.: 1234 AB12345") << QString();
        QTest::newRow("ukjent ordre") << T("Ordrenr.: 999 - AB12345") << QString();
        QTest::newRow("ingen") << T("Levering fredag") << QString();
    }
    void customerOrderReference()
    {
        QFETCH(QString, fritekst);
        QFETCH(QString, nr);
        Fixture f(false, T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato,"
                           " or_status) values (7, '1234', 100, 100, localtimestamp, 0);"));
        f.ordre(10, 0, {}, fritekst);
        TfrmBestilling &w = f.vindu(10);
        QCOMPARE(w.RefOrdrenr(), nr);
        QCOMPARE(w.ui->btnOpenOrder->isVisibleTo(&w), !nr.isEmpty());
        // OrdrenrIFritekst parses the text without looking up the order, so it finds a number for
        // 999 too. RefOrdrenr stays empty in that case because the order does not exist.
        QCOMPARE(TBestillingDataModule::OrdrenrIFritekst(fritekst).isEmpty(),
                 !fritekst.contains(T(" - ")));
    }

    // "..." opens the customer order the free text names; the line's reference finds its
    // order or says why not.
    void openTheCustomerOrder()
    {
        Fixture f(false, T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id,"
                           " or_dato, or_status) values (7, 1234, 100, 100, localtimestamp, 0),"
                           " (8, 1300, 100, 100, localtimestamp, 0);"));
        f.ordre(10, 0, {{"A1", 1, 0}}, T("Ordrenr.: 1234 - AB12345"));
        TfrmBestilling &w = f.vindu(10);
        // The click below creates the order window, which the fixture does not own. The guard is
        // declared after the fixture and therefore deletes that window while the modules still
        // exist.
        const auto lukk = qScopeGuard([] { delete frmOrdre; });
        w.ui->btnOpenOrder->click();
        QCOMPARE(f.om->tblOrdre->fieldByName(T("OR_ORDRENUMMER")).asInteger(), 1234);
        QVERIFY(frmOrdre);
        // The line's reference.
        f.prompt.clear();
        platform::Table *l = f.bm->tblBestillinglinje;
        // The line has no reference yet, which gives the first of the two messages compared at the
        // end.
        w.RefOrdrenrClick();
        l->edit();
        // The reference may hold words around the number: "Ordre 1300" finds order 1300 without a
        // message. The bare 77 further down is read as a number but matches no order.
        l->fieldByName(T("BL_OR_ID")).setValue(T("Ordre 1300"));
        l->post();
        w.RefOrdrenrClick();
        QCOMPARE(f.om->tblOrdre->fieldByName(T("OR_ORDRENUMMER")).asInteger(), 1300);
        l->edit();
        l->fieldByName(T("BL_OR_ID")).setValue(T("77"));
        l->post();
        w.RefOrdrenrClick();
        QCOMPARE(f.prompt.texts(),
                 (QStringList{T("Du kan ikke søke etter ordre uten at ordrenummer er angitt her!"),
                              T("Finner ikke noe ordre med ordrenummer 77!")}));
    }

    // The article's minimum and maximum stock from the hidden columns' input boxes.
    void minAndMaxStock()
    {
        Fixture f;
        f.ordre(10, 0, {{"A1", 1, 0}});
        TfrmBestilling &w = f.vindu(10);
        // The answer has to be queued before the call, which opens the input box and waits for it.
        // False asks for the minimum and true for the maximum.
        f.prompt.answerInput(T("4"));
        w.MinMaksDblClick(false);
        f.prompt.answerInput(T("12,5"));
        w.MinMaksDblClick(true);
        // The limits are stored on the article, not on the order line, and the typed "12,5" has
        // become the number 12.5.
        QCOMPARE(f.verdi(T("select va_minlager || '/' || va_makslager from vare where va_id = 'A1'"))
                     .toString(),
                 T("4/12.5"));
        // The loaded line shows the new maximum without the test reopening the table.
        QCOMPARE(f.bm->tblBestillinglinje->fieldByName(T("va_makslager")).asFloat(), 12.5);
    }

    // "Sett som levert" only at status 1: ordered becomes delivered and the order is done.
    void setAsDelivered_data()
    {
        QTest::addColumn<int>("status");
        for (int s : {0, 1, 2, 3, 42})
            QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void setAsDelivered()
    {
        QFETCH(int, status);
        Fixture f;
        // A1 is partly delivered and B1 in full, so the test covers a line that must change and
        // one that must stay.
        f.ordre(10, status, {{"A1", 5, 2}, {"B1", 3, 3}});
        TfrmBestilling &w = f.vindu(10);
        QCOMPARE(w.actiSettSomLevert->isEnabled(), status == 1);
        if (status != 1)
            return;
        w.actiSettSomLevert->trigger();
        QCOMPARE(f.prompt.texts(), QStringList());
        // The ordered quantity is lowered to what has arrived, 5 to 2 for A1. The delivered
        // quantity is not raised. B1 already matches.
        QCOMPARE(f.linjer(10), T("A1=2/2;B1=3/3"));
        QCOMPARE(f.status(10), 3);
        QCOMPARE(w.ui->DBEdit2->text(), T("Levert"));
        QVERIFY(!w.actiSettSomLevert->isEnabled());
    }

    // A save the database refuses leaves the lines and the status as they were.
    void setAsDeliveredRefusedSave()
    {
        // The trigger refuses updates of the order header but not of its lines. Line changes made
        // in the same save must therefore be undone for the check of "A1=5/2" to hold.
        Fixture f(false, T("create function tst_nekt() returns trigger language plpgsql as"
                           " $$ begin raise exception 'Bestillingen er sperret'; end $$;"
                           "create trigger tst_nekt before update on bestilling for each row"
                           " execute function tst_nekt();"));
        f.ordre(10, 1, {{"A1", 5, 2}});
        TfrmBestilling &w = f.vindu(10);
        QVERIFY(w.actiSettSomLevert->isEnabled());
        w.actiSettSomLevert->trigger();
        QCOMPARE(f.prompt.texts().size(), 1);
        QVERIFY2(f.prompt.texts().value(0).contains(T("Bestillingen er sperret")),
                 qPrintable(f.prompt.texts().join('|')));
        QCOMPARE(f.linjer(10), T("A1=5/2"));
        QCOMPARE(f.status(10), 1);
        // The dataset must not be left in edit state with the refused status, or a later save
        // would try it again.
        QCOMPARE(f.bm->tblBestilling->state(), platform::DatasetState::Browse);
        QCOMPARE(w.ui->DBEdit2->text(), T("Delvis levert"));
    }

    // "Lukk bestillingen" in centrally managed mode: asked first, status 3.
    void closeOrder_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("etter");
        QTest::newRow("sendt, ok") << 2 << true << 3;
        QTest::newRow("delvis, ok") << 1 << true << 3;
        QTest::newRow("sendt, avbryt") << 2 << false << 2;
    }
    void closeOrder()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(int, etter);
        // The closing button is hidden outside centrally managed mode, so the fixture is built
        // with the mode on.
        Fixture f(true);
        f.ordre(10, status, {{"A1", 5, 2}});
        TfrmBestilling &w = f.vindu(10);
        QVERIFY(!w.ui->btnLukkBestilling->isHidden());
        QVERIFY(w.ui->btnLukkBestilling->isEnabled());
        f.prompt.answer(ok ? Button::Ok : Button::Cancel);
        w.ui->btnLukkBestilling->click();
        // The question comes whatever the answer is. The confirmation follows only after OK, and a
        // cancelled order keeps both its status and its enabled button.
        QStringList texts{T("Dette vil lukke bestillingen for videre mottak! Du er altså sikker "
                            "på at det ikke kommer flere varer på denne bestillingen!")};
        if (ok)
            texts << T("Bestilling er nå lukket!");
        QCOMPARE(f.prompt.texts(), texts);
        QCOMPARE(f.status(10), etter);
        QCOMPARE(w.ui->btnLukkBestilling->isEnabled(), !ok);
    }

    // An order received to the end on another workstation meanwhile is not closed again.
    void closeOrderThatMovedOn()
    {
        Fixture f(true);
        f.ordre(10, 2, {{"A1", 5, 2}});
        TfrmBestilling &w = f.vindu(10);
        // Changes the row behind the window's back, so the window still holds status 2 and offers
        // the button.
        f.c().exec(T("update bestilling set be_status = 4 where be_id = 10"));
        f.prompt.answer(Button::Ok);
        w.ui->btnLukkBestilling->click();
        // The single text is the question. No confirmation follows, which shows that the stored
        // status is checked after the answer and not just the loaded one.
        QCOMPARE(f.prompt.texts().size(), 1);
        QCOMPARE(f.status(10), 4);
        // The window has picked up the stored status 4 instead of keeping the one it had loaded.
        QCOMPARE(w.ui->DBEdit2->text(), T("Slettet"));
    }

    // The window with a long order in each mode, for a look (MOLVEX_FORM_PNG names the
    // folder).
    void longOrderInEachMode_data()
    {
        QTest::addColumn<bool>("sentral");
        QTest::newRow("standard") << false;
        QTest::newRow("sentral") << true;
    }
    void longOrderInEachMode()
    {
        QFETCH(bool, sentral);
        Fixture f(sentral);
        QList<std::tuple<const char *, double, double>> linjer;
        // The quantities repeat 1, 2, 3, 4, so 200 lines make 50 rounds of 10, which is 500
        // pieces. At the fixed price of 10 the total is 5000.
        for (int i = 0; i < 200; ++i)
            linjer << std::tuple<const char *, double, double>{i % 2 ? "A1" : "B1", 1 + i % 4, 0};
        f.ordre(10, 0, linjer);
        TfrmBestilling &w = f.vindu(10);
        w.resize(1366, 700);
        QCOMPARE(f.bm->tblBestillinglinje->rowCount(), 200);
        QCOMPARE(w.Bunntekst(0), T("BEST 500,00"));
        QCOMPARE(w.Bunntekst(1), T("TOTAL 5000,00"));
        // The two modes swap columns: the reference in column 7 is shown in standard mode, column
        // 17 in centrally managed mode.
        QCOMPARE(w.ui->dbgBestillingLinje->isColumnHidden(7), sentral);
        QCOMPARE(w.ui->dbgBestillingLinje->isColumnHidden(17), !sentral);
        if (const QString ut = qEnvironmentVariable("MOLVEX_FORM_PNG"); !ut.isEmpty())
            w.grab().save(ut + (sentral ? T("/bestilling_sentral.png") : T("/bestilling.png")));
    }

    // A registered order cannot be closed; outside centrally managed mode there is no
    // such button.
    void closeOrderOnlyWhenSentOrReceiving()
    {
        {
            // The block destroys this fixture before the next is built. Both set the same global
            // pointers and mode flag, so their lifetimes must not overlap.
            Fixture f(true);
            f.ordre(10, 0, {{"A1", 5, 0}});
            TfrmBestilling &w = f.vindu(10);
            QVERIFY(!w.ui->btnLukkBestilling->isEnabled());
        }
        Fixture f;
        f.ordre(10, 2, {{"A1", 5, 0}});
        TfrmBestilling &w = f.vindu(10);
        QVERIFY(w.ui->btnLukkBestilling->isHidden());
        QVERIFY(w.ui->btnVisOrdrer->isHidden());
    }

    // With lines, neither the supplier nor the department may change.
    void headerChangeWithLinesRefused_data()
    {
        QTest::addColumn<QString>("boks");
        QTest::addColumn<QString>("tekst");
        // boks is the object name that findChild looks up, so it must match the name in the
        // window's form.
        QTest::newRow("leverandør")
            << T("dblcLeverandor")
            << T("Du kan ikke endre leverandør etter at du har lagt inn varer i bestillingen.");
        QTest::newRow("avdeling")
            << T("DBLookupComboBox2")
            << T("Du kan ikke endre lager etter at du har lagt inn varer i bestillingen.");
    }
    void headerChangeWithLinesRefused()
    {
        QFETCH(QString, boks);
        QFETCH(QString, tekst);
        Fixture f;
        f.ordre(10, 0, {{"A1", 5, 0}});
        f.ordre(11, 0, {});
        TfrmBestilling &w = f.vindu(10);
        auto *c = w.findChild<QComboBox *>(boks);
        QVERIFY(c);
        const QString foer = c->currentText();
        QTest::mouseClick(c, Qt::LeftButton);
        QTest::keyClick(c, Qt::Key_Down);
        // The mouse click and the arrow key are refused separately, hence the same text twice.
        // Stopping just one of them would leave the other way open to change the header.
        QCOMPARE(f.prompt.texts(), (QStringList{tekst, tekst}));
        QCOMPARE(c->currentText(), foer);
        QCOMPARE(f.bm->tblBestilling->state(), platform::DatasetState::Browse);
        // An order without lines takes another supplier.
        f.prompt.clear();
        // Moves the open window to the order without lines, so the combo box pointer found earlier
        // is still valid.
        VisBestilling(11);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(f.prompt.texts(), QStringList());
    }

    // Norgesdekk's button for its orders, opening the web shop.
    void norgesdekkButton()
    {
        Fixture f;
        // The two orders differ in supplier alone, so the button's visibility can depend on
        // nothing else in them.
        f.ordre(10, 0, {}, QString(), 40);
        f.ordre(11, 0, {}, QString(), 41);
        testsupport::RecordingLauncher l;
        TfrmBestilling &w = f.vindu(10);
        QVERIFY(w.ui->btnNorgesdekk->isHidden());
        VisBestilling(11);
        QVERIFY(!w.ui->btnNorgesdekk->isHidden());
        w.ui->btnNorgesdekk->click();
        // The web address goes to the recording launcher instead of a browser, and its host is the
        // part that is compared.
        QCOMPARE(l.urls.size(), 1);
        QCOMPARE(l.urls.value(0).host(), T("bedrift.norgesdekk.no"));
    }

    // The terminal's reading: known numbers (also by the second number) become lines in
    // one go, the unknown are listed, and the file is moved aside.
    void terminalReading()
    {
        Fixture f;
        f.ordre(10, 0, {});
        TfrmBestilling &w = f.vindu(10);
        stier();
        TerminalLauncher l;
        l.sti = Installasjon().DataFraTerminalPath;
        // Covers the kinds of line in turn. "A1,2" and "A1-2,3" reach the same article but stay
        // two lines, NOPE is unknown, ",4" has no number and adds nothing, and 1.5 is read with a
        // decimal point despite the Norwegian locale.
        l.datafil = "A1,2\r\nNOPE,1\r\nA1-2,3\r\n,4\r\nC1,1.5\r\n";
        QFile bat(prog + T("terminal.bat"));
        QVERIFY(bat.open(QIODevice::WriteOnly));
        bat.close();
        w.actiLesTerminal->trigger();
        QCOMPARE(l.started.value(0).program, prog + T("terminal.bat"));
        QCOMPARE(f.linjer(10), T("A1=2/0;A1=3/0;C1=1.5/0"));
        // Name and price are taken from the article, not from the file, which holds just number
        // and quantity.
        QCOMPARE(f.verdi(T("select string_agg(bl_navn || ':' || bl_pris, ',' order by bl_id)"
                           " from bestillinglinje"))
                     .toString(),
                 T("BREMSEKLOSS:100,BREMSEKLOSS:100,OLJEFILTER:55"));
        QCOMPARE(f.bm->tblBestillinglinje->rowCount(), 3);
        QFile feil(prog + T("Varenummer.txt"));
        QVERIFY(feil.open(QIODevice::ReadOnly));
        // The list of unknown numbers is written in windows-1252, so reading it as UTF-8 would
        // garble the ø in the expected text.
        QStringDecoder cp1252("windows-1252");
        const QString tekst = cp1252.decode(feil.readAll());
        QVERIFY2(tekst.contains(T("Følgende varenummer fines ikke i varearkivet:\r\nNOPE")),
                 qPrintable(tekst));
        QCOMPARE(l.documents, QStringList{prog + T("Varenummer.txt")});
        // Moving the file aside keeps a second reading from adding the same lines again. The copy
        // is found by a pattern because its name has something between .txt and .bak.
        QVERIFY(!QFile::exists(Installasjon().DataFraTerminalPath));
        QCOMPARE(QDir(prog).entryList({T("Datafraterminal.txt*.bak")}).size(), 1);
    }

    // A reading the database refuses midway adds nothing and leaves the file to be read
    // again.
    void terminalReadingRefusedMidway()
    {
        // The trigger stops C1 alone. It has to return new for the other rows, since a before
        // trigger that returns null makes PostgreSQL skip the row silently.
        Fixture f(false, T("create function tst_nekt() returns trigger language plpgsql as"
                           " $$ begin if new.bl_va_id = 'C1' then raise exception"
                           " 'Linjen er sperret'; end if; return new; end $$;"
                           "create trigger tst_nekt before insert on bestillinglinje for each"
                           " row execute function tst_nekt();"));
        f.ordre(10, 0, {});
        TfrmBestilling &w = f.vindu(10);
        stier();
        TerminalLauncher l;
        l.sti = Installasjon().DataFraTerminalPath;
        // A1 and B1 are accepted before C1 fails, so an empty result afterwards proves that they
        // were rolled back with it.
        l.datafil = "A1,2\r\nB1,1\r\nC1,1\r\nNOPE,1\r\n";
        QFile bat(prog + T("terminal.bat"));
        QVERIFY(bat.open(QIODevice::WriteOnly));
        bat.close();
        w.actiLesTerminal->trigger();
        QVERIFY2(f.prompt.texts().join('|').contains(T("Linjen er sperret")),
                 qPrintable(f.prompt.texts().join('|')));
        QCOMPARE(f.linjer(10), QString());
        QVERIFY(QFile::exists(Installasjon().DataFraTerminalPath));
        // NOPE is unknown, yet no list is written: the reading reports unknown numbers only when
        // the whole of it succeeds.
        QVERIFY(!QFile::exists(prog + T("Varenummer.txt")));
        QCOMPARE(QDir(prog).entryList({T("Datafraterminal.txt*.bak")}).size(), 0);
    }

    // The spreadsheet holds the grid's columns and rows.
    void spreadsheet()
    {
        Fixture f;
        f.ordre(10, 0, {{"A1", 2, 0}, {"B1", 3, 1}});
        TfrmBestilling &w = f.vindu(10);
        QTemporaryDir dir;
        const QString fil = dir.filePath(T("Bestillingslinjer.xlsx"));
        // Replaces the question for a file name, so the test does not wait on a file dialog.
        w.VelgExcelFil = [fil] { return fil; };
        testsupport::RecordingLauncher l;
        f.prompt.answer(Button::Yes);
        w.actiExcel->trigger();
        QCOMPARE(f.prompt.texts(), QStringList{T("Vil du åpne filen i Excel nå ?")});
        QCOMPARE(l.documents, QStringList{fil});
        // The sheet's shared strings hold the captions and the texts of the rows.
        auto del = [&dir, &fil](const char *navn) {
            // An xlsx file is a zip archive of XML parts. The part is extracted to a scratch file
            // and read back, and a name that is not in the archive gives an empty string, which
            // makes the checks on its content fail.
            platform::ZipReader z(fil);
            for (int i = 0; i < z.count(); ++i)
                if (z.name(i) == QLatin1String(navn)) {
                    const QString ut = dir.filePath(T("del.xml"));
                    z.extract(i, ut);
                    QFile f(ut);
                    f.open(QIODevice::ReadOnly);
                    return QString::fromUtf8(f.readAll());
                }
            return QString();
        };
        const QString strenger = del("xl/sharedStrings.xml");
        for (const char *s : {"Varenummer", "Varenavn", "Sum bestilt", "Ref. ordrenr", "A1", "B1"})
            QVERIFY2(strenger.contains(T(s)), s);
        // A column hidden in the grid is left out of the spreadsheet too.
        QVERIFY(!strenger.contains(T("Min. lager")));
        const QString xml = del("xl/worksheets/sheet1.xml");
        // One row of captions and two order lines. The space after "<row" keeps other tags that
        // begin with the same letters out of the count.
        QCOMPARE(xml.count(T("<row ")), 3);
    }

    // The print: the order, the supplier and the lines by article; a centrally managed
    // order that was not sent is refused.
    void print_data()
    {
        QTest::addColumn<bool>("sentral");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("etter");
        // Printing moves an order from status 1 to 2 but leaves a registered one at 0. The
        // centrally managed order is refused, so its status stays as well.
        QTest::newRow("registrert") << false << 0 << 0;
        QTest::newRow("delvis levert") << false << 1 << 2;
        QTest::newRow("sentral ikke sendt") << true << 0 << 0;
    }
    void print()
    {
        QFETCH(bool, sentral);
        QFETCH(int, status);
        QFETCH(int, etter);
        Fixture f(sentral);
        QTemporaryDir dir;
        // The form list is global, so the guard below removes it when the test ends, also when a
        // comparison fails and returns early.
        SettFormularListe(std::make_unique<TFormularListe>());
        const auto tilbake = qScopeGuard([] { SettFormularListe(nullptr); });
        PdfMiljo miljo;
        miljo.mappe = dir.path();
        // The standard forms are installed into the temporary folder, and both the installation
        // and the form list are pointed there, so the print does not depend on forms on the
        // machine. The trailing slash is part of the path the program expects.
        const QString formularer = dir.filePath(T("Formular")) + QLatin1Char('/');
        StandardForms::install(formularer);
        Installasjon().FormularPath = formularer;
        FormularListe()->formularPath = [formularer] { return formularer; };
        testsupport::leggTilUtskriftsjobb(*FormularListe(), "Bestilling", "BES", "Bestilling.BES");
        miljo.liste = FormularListe();
        // The print dialog is accepted at once, which lets SkrivUtBestilling run to its end
        // without a user.
        f.prompt.onDialog(T("frmPrintDialog"), [](QDialog &) { return int(QDialog::Accepted); });
        // The lines are stored as C1, A1, B1 on purpose. The print must come out as A1, B1, C1, so
        // it cannot pass by following the stored order.
        f.ordre(10, status, {{"C1", 2, status ? 1 : 0}, {"A1", 1, 0}, {"B1", 3, 0}});
        TfrmBestilling &w = f.vindu(10);
        (void)w;
        f.bm->SkrivUtBestilling(&miljo);
        QCOMPARE(f.status(10), etter);
        if (sentral) {
            QCOMPARE(f.prompt.texts(), QStringList{T("Du kan ikke skrive ut en bestilling før du "
                                                     "har trykket Send bestilling knappen!")});
            QCOMPARE(miljo.tekster.size(), 0);
            return;
        }
        QCOMPARE(f.prompt.texts(), QStringList());
        QCOMPARE(miljo.tekster.size(), 1);
        const QString papir = miljo.tekster.value(0);
        QVERIFY2(papir.contains(T("BESTILLING")) && papir.contains(T("Hafnor AS")) &&
                     papir.contains(T("Berg Bil AS")),
                 qPrintable(papir));
        QVERIFY2(papir.contains(T("Bestillingsnr.:")) && papir.contains(T("10")), qPrintable(papir));
        const qsizetype a = papir.indexOf(T("A1")), b = papir.indexOf(T("B1")),
                        c = papir.indexOf(T("C1"));
        // indexOf gives -1 for a missing text. With A1 required at 0 or later and each position
        // above the one before, the test also proves that B1 and C1 are on the paper.
        QVERIFY2(a >= 0 && a < b && b < c, qPrintable(papir));
        // 2 × 10 + 1 × 10 + 3 × 10 as the program summed it.
        QVERIFY2(papir.contains(T("60,00")), qPrintable(papir));
    }
};

// Supplies main with an application object and runs the slots. The moc include after it is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_BestillingVindu)
#include "tst_bestillingvindu.moc"
