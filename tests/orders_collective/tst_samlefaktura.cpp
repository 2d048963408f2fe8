/*
 * Drives TOrdreUtskrift end to end against a PostgreSQL test database: gathering a customer's
 * effectuated orders into collective invoices, and the bulk run that then invoices them. Nearly
 * every test builds a Fixture, which loads SQL rows, opens the data modules and connects the
 * printing code to a recording environment, a scripted prompt and a launcher. The test then starts
 * a run through PrintFormularet and reads the outcome back from order rows, line rows, rendered
 * PDF text, progress texts and messages. The FTP and SMTP servers live as long as the test class,
 * so tests that count files or mails compare with a count taken beforehand. Changes that must
 * happen in the middle of a run come in through the progress hook, a database trigger or a second
 * thread.
 */
#include "documents/Printers.h"
#include "documents/StandardForms.h"
#include "programtilstand.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "netservers.h"
#include "orders/Efaktura.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "orders/Samlefaktura.h"
#include "ordretestcontext.h"
#include "printjobs.h"
#include "pdftext.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/registry.h"
#include "platform/report/pages.h"
#include "recordinglauncher.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <tuple>

using namespace platform;

namespace {

// Literals go through fromUtf8 because several expected messages hold Norwegian letters; these
// must match the program's texts character for character.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two departments; customer 500 buys on credit, 510 is invoiced collectively. Order 21
// (1001) has a tyre and a valve under it, 22 (1002) a valve and no mileage; both were
// sold from department 100 and are effectuated.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum'), (200, 'Avdeling Nord');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1), (200, 2, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into poststed (po_id, po_navn) values ('3015', 'DRAMMEN') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_orgnr, ku_adresse1, ku_po_id) values
  (500, 'Ola Nordmann AS', 3, '911 222 333', 'Storgata 5', '3015');
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_samlefaktura, ku_adresse1, ku_po_id) values
  (510, 'Samle AS', 3, 1, 'Bakken 1', '3015');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values
  ('A1', 'Vinterdekk Nokian', 5, 1, 1), ('B1', 'Ventil', 5, 0, 1);
update beholdning set bh_antall = 2 where bh_av_ku_id = 100;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null);
update innstill set in_navn = 'Berg Bil og Dekk AS', in_mvasats = 25, in_oreavrunding = 0,
  in_av_ku_id = 100, in_kontant_ku_id = 500, in_velgkontaktkunde = 0, in_fast_va_id = null,
  in_leveringskontroll = 0, in_lager_avd_advarsel_faktura = 0, in_ku_fakt_advarsel = 0,
  in_slette_ordrer = 0, in_miljo_va_id = null, in_miljo_avgift = 0, in_fakturagebyr = 0,
  in_vis_ordrebetaling = 0, in_elektronisk_kopi = 0;
delete from ledigid where li_navn in ('OR_FAKTURANR', 'OR_KONTANTNR');
insert into ledigid (li_navn, li_nesteid) values ('OR_FAKTURANR', 700);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_kunderef, or_bilregnr, or_kmstand, or_arbeid, or_sum_eks_mva,
  or_faktfritekst) values
  (21, 1001, 510, 510, 3, 1, 100, localtimestamp, 3, 25, 1, 7, 0, 1, 'Per', 'AB12345', 12000,
   100, 361.5, 'Rekvisisjon 55'),
  (22, 1002, 510, 510, 3, 1, 100, localtimestamp, 3, 25, 1, 7, 0, 1, null, null, null,
   0, 50, null);
insert into ordrelinje (ol_id, ol_mor_ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert,
  ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (9101, null, 21, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1),
  (9102, 9101, 21, 'B1', 'Ventil', 1, 1, 0.5, 0, 1, 'STK', 2),
  (9201, null, 22, 'B1', 'Ventil', 1, 1, 50, 0, 1, 'STK', 1);
)";

// Order 23 (1003) of the same customer, sold from department 200, mileage 0.
const char *nordRows = R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_kmstand, or_arbeid, or_sum_eks_mva) values
  (23, 1003, 510, 510, 3, 1, 200, localtimestamp, 3, 25, 1, 7, 0, 1, 0, 0, 50);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (9301, 23, 'B1', 'Ventil', 1, 1, 50, 0, 1, 'STK', 1);
)";

// Orders 31 (1031) and 32 (1032) of customer 500, effectuated on credit.
const char *kredittRows = R"(
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_arbeid) values
  (31, 1031, 500, 500, 3, 1, 100, localtimestamp, 3, 25, 1, 7, 0, 1, 0),
  (32, 1032, 500, 500, 3, 1, 100, localtimestamp, 3, 25, 1, 7, 0, 1, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (9311, 31, 'B1', 'Ventil', 1, 1, 50, 0, 1, 'STK', 1),
  (9321, 32, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);
)";

class TestContext : public testsupport::OrdreTestContext
{
public:
    bool SystemPasswordOk(const QString &) override { return false; }
};

// Prints are rendered and kept with their tray; the progress is recorded.
class TestMiljo : public TOrdreUtskriftMiljo
{
public:
    // One print as the tests see it: the text pulled back out of the rendered PDF, and the tray it
    // was sent to.
    struct Utskrift
    {
        QString tekst;
        int skuff = 0;
    };
    // mappe has no trailing slash and Skriv adds one; formularer is set with its slash already on.
    QString mappe, formularer;
    // Not owned. It points at the liste member of the same Fixture, which is set before
    // TOrdreUtskrift is created.
    TFormularListe *liste = nullptr;
    QList<Utskrift> utskrifter;
    QStringList fremdrift;
    // Called synchronously from inside the run, so a test can change the database at a known point
    // between two steps of it. Left empty, it does nothing.
    std::function<void(const QString &)> vedFremdrift;

    bool skriver = true; // the machine has a printer
    bool HarSkriver() const override { return skriver; }
    TFormularListe *FormularListe() const override { return liste; }
    // With these bins the tests expect the first copy of an invoice in tray 4 and the second in
    // tray 7.
    QVector<int> BinNumbers() const override { return {15, 4, 7}; }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    // Exports the pages to a real PDF and reads the text back, so the checks cover what ends up on
    // paper. The file is numbered by the prints kept so far, u0.pdf and then u1.pdf, which is why
    // the name is made before the append.
    void Skriv(const report::PageModel &sider, const QString &, int skuff) override
    {
        const QString fil = mappe + QStringLiteral("/u%1.pdf").arg(utskrifter.size());
        sider.exportPdf(fil);
        utskrifter.append({testsupport::pdfToText(fil), skuff});
    }
    void Forhandsvis(const report::PageModel &, const QString &, const TDokumentEpostValg &) override
    {
    }
    // The text is stored before the hook runs, so it stays recorded even if the hook's SQL throws.
    void Fremdrift(const QString &tekst, int, int) override
    {
        fremdrift << tekst;
        if (vedFremdrift)
            vedFremdrift(tekst);
    }
};

// An order line cut down to what the tests compare: number, item and text. Prices and keys are
// left out and checked by separate queries where they matter.
struct Linje
{
    int nr;
    QString vare, navn;
    bool operator==(const Linje &o) const
    {
        return nr == o.nr && vare == o.vare && navn == o.navn;
    }
};

} // namespace

namespace QTest {
// Lets QCOMPARE print both lines when they differ. Qt Test frees the returned text with delete[],
// so it has to be allocated with qstrdup.
template <> inline char *toString(const Linje &l)
{
    return qstrdup(qPrintable(QStringLiteral("%1 %2 %3").arg(l.nr).arg(l.vare, l.navn)));
}
} // namespace QTest

// The environment and the two servers are shared by all tests of the class; database content,
// folders and recorded output belong to the Fixture that each test makes for itself.
class tst_Samlefaktura : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::FtpTestServer ftp;
    testsupport::SmtpTestServer smtp;

    // Everything one run needs, built anew per test. The members u refers to (miljo and, through
    // it, liste) are declared before it and so outlive it.
    struct Fixture : testsupport::OrdreTestModuler
    {
        TestContext ctx;
        TestMiljo miljo;
        TFormularListe liste;
        QTemporaryDir dir;
        std::unique_ptr<TOrdreUtskrift> u;
        testsupport::ScriptedPrompt prompt;
        testsupport::RecordingLauncher launcher;
        QString dok, priv;

        // The order of the steps matters: rows first, then the settings table, then the order
        // module, and last TOrdreUtskrift, which needs both the order module and a finished
        // environment. ekstra is run together with the shop's rows, so triggers and extra orders
        // are in place before a table is opened.
        explicit Fixture(const QString &ekstra = QString())
        {
            openMain(T(shopRows) + ekstra);
            dm->tblInnstill->open();
            openOrdre(&ctx);
            miljo.mappe = dir.path();
            miljo.formularer = dir.filePath(T("Formular")) + QLatin1Char('/');
            dok = dir.filePath(T("Dokumenter")) + QLatin1Char('/');
            priv = dir.filePath(T("Privat")) + QLatin1Char('/');
            QDir().mkpath(dok);
            QDir().mkpath(priv);
            ctx.dokPath = dok;
            // Installasjon and Driftsmodus are program-wide state. Each Fixture overwrites the
            // paths and the e-invoice flag, so values from the previous test do not leak into this
            // one.
            Installasjon().DokPath = dok;
            Installasjon().PrivPath = priv;
            StandardForms::install(miljo.formularer);
            Installasjon().FormularPath = miljo.formularer;
            // Electronic invoicing is off unless a test turns it on, and that has to be done after
            // the Fixture is built or it is reset here.
            Driftsmodus().bEInvoceSettingsOk = false;
            // The folder is copied into the lambda, so the form list holds its own value and no
            // reference to miljo.
            const QString folder = miljo.formularer;
            liste.formularPath = [folder] { return folder; };
            testsupport::leggTilUtskriftsjobb(liste, "Faktura", "FAK", "Faktura.FAK");
            testsupport::leggTilUtskriftsjobb(liste, "Kassekvittering", "KAS",
                                              "Kassekvittering.KAS");
            miljo.liste = &liste;
            u = std::make_unique<TOrdreUtskrift>(*om, &miljo);
        }
        // u works on the order module, so it goes before close() shuts the modules down. Left to
        // the member destructors, it would outlive them.
        ~Fixture()
        {
            u.reset();
            close();
        }
        void sql(const QString &s) { dm->dbMain->execScript(s); }
        QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
        // A null result turns into 0 here. Tests that must tell null from 0 use
        // scalar(...).isNull() or put the null test in the SQL; an SQL true comes back as 1.
        int tall(const QString &s) { return scalar(s).toInt(); }
        // The collective run of the dialog for the current customer (or every one).
        void samle(int orId, bool alle = false, const QString &jobb = T("Faktura"))
        {
            // A failing QVERIFY in this helper records the failure but returns only from the
            // helper; the calling test goes on with its own checks.
            QVERIFY(om->LocateOrder(T("OR_ID"), orId));
            // Tests change rows by plain SQL behind the table's back, so the located record is
            // read again before the run uses it.
            om->tblOrdre->refreshRecord();
            // Registered ahead of the call because the dialog opens inside PrintFormularet. The
            // handler stands in for the user: it picks one of the two collective choices with a
            // real click, so the button's signals fire, and returns Accepted.
            prompt.onDialog(T("frmPrintDialog"), [alle](QDialog &d) {
                d.show();
                d.findChild<QRadioButton *>(alle ? T("cbSamleFakturaAlle")
                                                 : T("cbSamleFakturaEn"))
                    ->click();
                d.hide();
                return int(QDialog::Accepted);
            });
            QVERIFY(u->PrintFormularet(-1, 1, false, true, jobb, QString()));
        }
        // "Alle effektuerte", preselected for an effectuated order, without the dialog.
        bool alleEffektuerte(int orId, int kopier, const QString &jobb = T("Faktura"))
        {
            // Returned as false and not checked with QVERIFY, since that macro leaves with a plain
            // return and cannot be used in a function that returns a value. Callers compare the
            // result themselves.
            if (!om->LocateOrder(T("OR_ID"), orId))
                return false;
            om->tblOrdre->refreshRecord();
            return u->PrintFormularet(-1, kopier, false, false, jobb, QString());
        }
        // Sorted by line number and then by key, so lines that share a number still come in a
        // fixed order and whole lists can be compared.
        QList<Linje> linjer(int orId)
        {
            QList<Linje> l;
            QSqlQuery q = dm->dbMain->exec(
                T("select ol_linjenr, ol_va_id, ol_navn from ordrelinje where ol_or_id = :id "
                  "order by ol_linjenr, ol_id"),
                {{T("id"), orId}});
            while (q.next())
                l << Linje{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
            return l;
        }
        // The collectors made: orders of customer 510 beyond the test's own.
        QList<int> samlefakturaer()
        {
            // The list excludes the ids the tests insert themselves: 21 to 23, the late order 900
            // and the other workstation's 990. A new test that adds an order for customer 510 must
            // add its id here, or the order counts as a collector. Sorting by id lets
            // twoDepartmentsAndALateOrder treat the first entry as the first collector.
            QList<int> l;
            QSqlQuery q = dm->dbMain->exec(
                T("select or_id from ordre where or_ku_id = 510 and or_id not in (21, 22, 23, 900, 990) "
                  "order by or_id"));
            while (q.next())
                l << q.value(0).toInt();
            return l;
        }
    };

private Q_SLOTS:
    // Runs once, before all tests. The servers must be up before their ports are used: the FTP
    // port is handed to Efaktura here, and the SMTP port is written into the settings by the test
    // that mails.
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        testsupport::nullstillProgramtilstand();
        Pause::setScale(0);
        QVERIFY2(ftp.start(T("efaktura"), T("Ftp-Hemmelig-7")), qPrintable(ftp.error()));
        testsupport::SmtpTestServer::Options o;
        o.user = T("verksted@eksempel.no");
        o.password = T("Smtp-Hemmelig-9");
        QVERIFY2(smtp.start(o), qPrintable(smtp.error()));
        // The upload folder has to exist on the server; bulkRunPrints names the same folder in its
        // settings and counts the files in it.
        QDir().mkpath(ftp.folder() + T("/ut"));
        Efaktura::opplasting().ftpPort = ftp.port();
        Printers::setInstalledForTesting({T("Skranke")}, T("Skranke"));
    }
    // Runs before each test. Clearing wipes the mail CA file setting as well, so it is written
    // again afterwards; the SMTP test sends over TLS and needs the test CA.
    void init()
    {
        env->clearSettings();
        Registry().writeString(T("Mail"), T("CaFile"), testsupport::TestCa::trusted().caFile());
    }

    // One customer, one department: one collector with a heading, the lines and a subtotal
    // per order, numbered on from 10000; the orders point to it and keep copies of their
    // lines; the bulk run then invoices the collector.
    void oneCollector()
    {
        // Only the shop's own rows are loaded, so orders 21 and 22 are the whole input and one
        // department gives one collector.
        Fixture fx;
        fx.samle(21);
        const QList<int> samle = fx.samlefakturaer();
        QCOMPARE(samle.size(), 1);
        const int id = samle.first();
        // The gathered orders refer to their collector by its order number, not its id, so both
        // are fetched.
        const int nr = fx.tall(T("select or_ordrenummer from ordre where or_id = %1").arg(id));
        const QString km = T("Fra ordrenr: 1001, Ref: Per, Regnr: AB12345, Km: 12000");
        QCOMPARE(fx.linjer(id),
                 (QList<Linje>{{10000, T("-"), km},
                               {20000, T("A1"), T("Vinterdekk Nokian")},
                               {30000, T("B1"), T("Ventil")},
                               {40000, T("-"), T(" *** Delsum ordre 1001 eks. mva. kr.: 461,50")},
                               // No mileage at all still names the field.
                               {50000, T("-"), T("Fra ordrenr: 1002, Km: ")},
                               {60000, T("B1"), T("Ventil")},
                               {70000, T("-"), T(" *** Delsum ordre 1002 eks. mva. kr.: 50,00")}}));
        // The moved lines are the originals; the sub-line still hangs under its parent.
        QCOMPARE(fx.tall(T("select ol_or_id from ordrelinje where ol_id = 9102")), id);
        // Lines move by getting a new order id and keep their own keys, which is why the parent
        // link 9101 remains valid without being rewritten.
        QCOMPARE(fx.tall(T("select ol_mor_ol_id from ordrelinje where ol_id = 9102")), 9101);
        // Both source orders end in status 8 with the collector's number as reference. The free
        // text is replaced too: the text order 21 had is expected on the collector further down.
        for (int o : {21, 22}) {
            QSqlQuery q = fx.dm->dbMain->exec(
                T("select or_status, or_fakt_ref, or_faktfritekst, or_fakturadato is not null "
                  "from ordre where or_id = :id"),
                {{T("id"), o}});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 8);
            QCOMPARE(q.value(1).toInt(), nr);
            QCOMPARE(q.value(2).toString(), T("Samlefakturert på ordrenr.: %1").arg(nr));
            QVERIFY(q.value(3).toBool());
        }
        // The copies: new keys, the old numbers, the copied sub-line under the parent's copy.
        QCOMPARE(fx.linjer(21), (QList<Linje>{{1, T("A1"), T("Vinterdekk Nokian")},
                                              {2, T("B1"), T("Ventil")}}));
        QCOMPARE(fx.linjer(22), (QList<Linje>{{1, T("B1"), T("Ventil")}}));
        // The original keys must be gone from the source orders. Finding one there would mean that
        // a line was copied to the collector instead of moved.
        QCOMPARE(fx.tall(T("select count(*) from ordrelinje where ol_or_id in (21, 22) "
                           "and ol_id in (9101, 9102, 9201)")),
                 0);
        // Joining the lines to themselves shows that the copied valve hangs under a tyre line of
        // order 21 as well. Had the copy kept the old parent key 9101, the parent would belong to
        // the collector and the count would be 0.
        QCOMPARE(fx.tall(T("select count(*) from ordrelinje c join ordrelinje p "
                           "on c.ol_mor_ol_id = p.ol_id where c.ol_or_id = 21 and "
                           "p.ol_or_id = 21 and p.ol_va_id = 'A1'")),
                 1);
        // The collector: the free texts joined, the labour summed, then invoiced on credit.
        QSqlQuery c = fx.dm->dbMain->exec(
            T("select or_status, or_fakturanr, or_faktfritekst, or_arbeid, or_sum_eks_mva "
              "from ordre where or_id = :id"),
            {{T("id"), id}});
        QVERIFY(c.next());
        // Status 4 and number 700, the next free number seeded in ledigid, show that the bulk run
        // invoiced the collector in the same call.
        QCOMPARE(c.value(0).toInt(), 4);
        QCOMPARE(c.value(1).toInt(), 700);
        // Order 22 has a null free text, so only the text of order 21 appears, followed by a
        // single separator.
        QCOMPARE(c.value(2).toString(), T("Rekvisisjon 55\r\r----------------------\r"));
        QCOMPARE(c.value(3).toDouble(), 100.0);
        // The scratch table used while lines are copied must be left empty, or leftovers could end
        // up in the next collector.
        QCOMPARE(fx.tall(T("select count(*) from ordrelinje_tmp")), 0);
        // Its paper shows the headings and subtotals.
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString papir = fx.miljo.utskrifter.first().tekst;
        QVERIFY2(papir.contains(T("Fra ordrenr: 1001")), qPrintable(papir));
        QVERIFY2(papir.contains(T("Delsum ordre 1002 eks. mva. kr.: 50,00")), qPrintable(papir));
        // Both progress texts are expected because the run has two phases, gathering per customer
        // and then invoicing per order.
        QVERIFY(fx.miljo.fremdrift.contains(T("Samlefaktura: kunde 1 av 1")));
        QVERIFY(fx.miljo.fremdrift.contains(T("Faktura 1 av 1")));
    }

    // Two departments give two collectors, each gathered order marked with the one that
    // holds its lines, one line counter across both; an order made after the start of the
    // build stays out of it.
    void twoDepartmentsAndALateOrder()
    {
        Fixture fx(T(nordRows));
        // The hook is called for each progress text, but order 900 can be inserted only once; a
        // second insert would break on its key.
        bool laget = false;
        // Captures by reference, which holds because fx and laget both outlive the call to samle.
        fx.miljo.vedFremdrift = [&](const QString &t) {
            if (laget || !t.startsWith(T("Samlefaktura")))
                return;
            laget = true;
            // Order 900 fits the collector in every visible respect: same customer and department,
            // credit terms, status 3. What keeps it out is only that it appeared after the build
            // had started.
            fx.sql(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                     "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_an_id, or_internfaktura) "
                     "values (900, 1900, 510, 3, 1, 100, localtimestamp, 3, 25, 7, 0);"
                     "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                     "ol_levert, ol_pris, ol_mvakode, ol_linjenr) values "
                     "(9901, 900, 'B1', 'Ventil', 1, 1, 50, 1, 1);"));
        };
        fx.samle(21);
        // Proves that the hook fired, so the checks on order 900 below concern an order that was
        // really made during the run.
        QVERIFY(laget);
        const QList<int> samle = fx.samlefakturaer();
        QCOMPARE(samle.size(), 2);
        // Orders 21 and 22 belong to department 100 and 23 to department 200, so the holder is the
        // first or the second collector. The heading is matched by order number, which is the id
        // plus 980: 21 gives 1001 and 23 gives 1003.
        for (int o : {21, 22, 23}) {
            const int holder = o == 23 ? samle.at(1) : samle.at(0);
            QCOMPARE(fx.tall(T("select or_fakt_ref from ordre where or_id = %1").arg(o)),
                     fx.tall(T("select or_ordrenummer from ordre where or_id = %1").arg(holder)));
            QCOMPARE(fx.tall(T("select count(*) from ordrelinje where ol_or_id = %1 and "
                               "ol_navn like 'Fra ordrenr: %2%'")
                                 .arg(holder)
                                 .arg(o + 980)),
                     1);
        }
        // Mileage 0 gives no mileage; the counter goes on from the first collector.
        QCOMPARE(fx.linjer(samle.at(1)).first(), (Linje{80000, T("-"), T("Fra ordrenr: 1003")}));
        // The status is only required to differ from 8. The bulk query for the current customer
        // takes effectuated credit orders whenever they were made, so order 900 may be invoiced by
        // itself in the same run; what it may not be is gathered.
        QCOMPARE(fx.tall(T("select or_fakt_ref is null and or_status <> 8 from ordre "
                           "where or_id = 900")),
                 1);
        // Its line must stay with it too; a line moved without its order would be invoiced on the
        // collector.
        QCOMPARE(fx.tall(T("select ol_or_id from ordrelinje where ol_id = 9901")), 900);
    }

    // "Samlefaktura for alle kunder": a collector for every customer invoiced
    // collectively, then every effectuated credit order invoiced, the others' too.
    void allCustomers()
    {
        // Three kinds of customer meet here: 510 with two orders, 520 with one, both invoiced
        // collectively, and 500 with two ordinary credit orders.
        Fixture fx(T(kredittRows) + T(R"(
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_samlefaktura) values (520, 'Annen Samle AS', 3, 1);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_lb_id,
  or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura,
  or_vare_alltid_med, or_arbeid) values
  (24, 1004, 520, 520, 3, 1, 100, localtimestamp, 3, 25, 1, 7, 0, 1, 0);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values
  (9401, 24, 'B1', 'Ventil', 1, 1, 50, 0, 1, 'STK', 1);
)"));
        fx.samle(21, true);
        // The three gathered orders are 21, 22 and 24.
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_status = 8")), 3);
        // Nothing is left effectuated: the source orders went to 8, while the collectors and
        // customer 500's orders went on to 4.
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_status = 3")), 0);
        // Two collectors and the two orders of customer 500, each with its invoice.
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_status = 4 and "
                           "or_fakturanr is not null")),
                 4);
        QCOMPARE(fx.miljo.utskrifter.size(), 4);
        // The gathering phase counts only the collective customers, 510 and 520, whereas the
        // invoicing phase counts four orders.
        QVERIFY(fx.miljo.fremdrift.contains(T("Samlefaktura: kunde 2 av 2")));
        QVERIFY(fx.miljo.fremdrift.contains(T("Faktura 4 av 4")));
    }

    // A fault in the second collector rolls it back whole and ends the run with its
    // message; the first stays complete.
    void faultInTheSecondCollector()
    {
        // The trigger raises when order 23 is marked as gathered. That order is the only one from
        // department 200, so the fault strikes in the second collector, after the first is
        // finished.
        Fixture fx(T(nordRows) + T(R"(
create function test_feil() returns trigger language plpgsql as $$
begin
  if new.or_id = 23 and new.or_status = 8 then
    raise exception 'Testfeil i samlefakturaen';
  end if;
  return new;
end $$;
create trigger test_feil before update on ordre for each row execute function test_feil();
)"));
        // Counted before the run, for the sum checked at the end. The first collector adds four
        // text lines (two headings, two subtotals) and three copied lines; the second must add
        // none once it is rolled back.
        const int linjerFor = fx.tall(T("select count(*) from ordrelinje"));
        QString feil;
        // The error is expected to travel out through PrintFormularet and samle as an exception,
        // so it is caught here and its text checked afterwards.
        try {
            fx.samle(21);
        } catch (const Error &e) {
            feil = e.message();
        }
        QVERIFY2(feil.contains(T("Testfeil i samlefakturaen")), qPrintable(feil));
        const QList<int> samle = fx.samlefakturaer();
        QCOMPARE(samle.size(), 1);
        // The collector that succeeded is still effectuated and not invoiced, because the error
        // ended the run before the invoicing phase. A later bulk run can pick it up.
        QCOMPARE(fx.tall(T("select or_status from ordre where or_id = %1").arg(samle.first())), 3);
        QCOMPARE(fx.linjer(samle.first()).size(), 7);
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_id in (21, 22) and or_status = 8")),
                 2);
        // The second group's order as it was, its line included.
        QCOMPARE(fx.tall(T("select or_status from ordre where or_id = 23")), 3);
        // Read with scalar because tall would show a null reference as 0.
        QVERIFY(fx.scalar(T("select or_fakt_ref from ordre where or_id = 23")).isNull());
        QCOMPARE(fx.linjer(23), (QList<Linje>{{1, T("B1"), T("Ventil")}}));
        QCOMPARE(fx.tall(T("select ol_or_id from ordrelinje where ol_id = 9301")), 23);
        // The first collector's copies and nothing else were added.
        QCOMPARE(fx.tall(T("select count(*) from ordrelinje")), linjerFor + 4 + 3);
        QCOMPARE(fx.tall(T("select count(*) from ordrelinje_tmp")), 0);
        // No paper at all, not even for the first collector: invoicing starts only after the
        // gathering is done.
        QCOMPARE(fx.miljo.utskrifter.size(), 0);
    }

    // Another workstation gathers order 1002 while this one builds: it waits for that
    // order's lock, finds it gathered and leaves it; every order is gathered once and no
    // line is lost, though the other one empties its own scratch table meanwhile.
    void twoWorkstationsAtOnce()
    {
        // Order 990 plays the other workstation's collector. It has status 2, not 3, so this
        // workstation's run does not gather it as one of the customer's effectuated orders.
        Fixture fx(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                     "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_an_id, "
                     "or_internfaktura) values (990, 1990, 510, 3, 1, 100, localtimestamp, 2, "
                     "25, 7, 0);"));
        // The flags are atomic because two threads use them. annenFeil is a plain string and is
        // read only after join.
        std::atomic<bool> laast{false}, ferdig{false};
        QString annenFeil;
        // Copied out before the thread starts, so the other thread never touches the Fixture's
        // connection.
        const ConnectionParameters p = fx.db.parameters();
        // The second workstation. It opens its own connection inside the thread, since a Qt
        // database connection may only be used in the thread that created it.
        std::thread annen([&] {
            try {
                Connection c(T("annen_arbeidsstasjon"));
                c.setParameters(p);
                c.open();
                // PostgreSQL looks up temporary tables first, so in this session the plain name
                // ordrelinje_tmp means a private table. Its truncate therefore cannot empty the
                // scratch table of the other session.
                c.execScript(T("create temporary table ordrelinje_tmp "
                               "(like public.ordrelinje_tmp including defaults)"));
                Transaction tx(c);
                // Takes the row lock on order 22 and keeps it until the commit. laast is set only
                // after this returns, so the main thread cannot start its run before the lock is
                // held.
                c.exec(T("select or_status from ordre where or_id = 22 for update"));
                laast = true;
                // Gathers order 22 by hand in one transaction: saves its line in scratch, moves
                // the original to 990, marks the order, then puts a copy back. The sleep holds the
                // lock for half a second so that the main run meets it. Adding 80000 gives the
                // copy a free key, 9201 becoming 89201. The last insert uses select *, so its
                // column list must follow the scratch table's column order.
                c.execScript(T(
                    "truncate table ordrelinje_tmp;"
                    "insert into ordrelinje_tmp select ol_id, ol_mor_ol_id, ol_or_id, ol_va_id, "
                    "ol_navn, ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_rabattprosent, "
                    "ol_nettopris, ol_linjenr, ol_mvakode, ol_enhet, ol_fastprisid, ol_ob_id, "
                    "ol_pr_id, ol_plukket from ordrelinje where ol_or_id = 22;"
                    "update ordrelinje set ol_or_id = 990 where ol_or_id = 22;"
                    "update ordre set or_status = 8, or_fakt_ref = 1990 where or_id = 22;"
                    "select pg_sleep(0.5);"
                    "update ordrelinje_tmp set ol_id = ol_id + 80000;"
                    "insert into ordrelinje (ol_id, ol_mor_ol_id, ol_or_id, ol_va_id, ol_navn, "
                    "ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_rabattprosent, "
                    "ol_nettopris, ol_linjenr, ol_mvakode, ol_enhet, ol_fastprisid, ol_ob_id, "
                    "ol_pr_id, ol_plukket) select * from ordrelinje_tmp;"
                    "truncate table ordrelinje_tmp;"));
                tx.commit();
            } catch (const Error &e) {
                // laast is set on failure as well, otherwise the main thread would wait forever
                // for a lock that was never taken.
                annenFeil = e.message();
                laast = true;
            }
            ferdig = true;
        });
        // Holds the run back until order 22 is locked; started earlier, it could gather the order
        // first and the conflict would not occur.
        while (!laast)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fx.samle(21);
        // Joined before annenFeil is read and before the results are checked, so the other
        // transaction has ended by then.
        annen.join();
        QVERIFY2(annenFeil.isEmpty(), qPrintable(annenFeil));
        const QList<int> samle = fx.samlefakturaer();
        QCOMPARE(samle.size(), 1);
        const int nr = fx.tall(T("select or_ordrenummer from ordre where or_id = %1").arg(samle.first()));
        QCOMPARE(fx.tall(T("select or_fakt_ref from ordre where or_id = 21")), nr);
        // 1990 is the other workstation's order number. The run here must not overwrite it with
        // its own.
        QCOMPARE(fx.tall(T("select or_fakt_ref from ordre where or_id = 22")), 1990);
        // Each original line once, in the collector that took its order.
        QCOMPARE(fx.tall(T("select ol_or_id from ordrelinje where ol_id = 9201")), 990);
        QCOMPARE(fx.tall(T("select count(*) from ordrelinje where ol_id in (9101, 9102) "
                           "and ol_or_id = %1").arg(samle.first())),
                 2);
        // Four lines: heading, tyre, valve and subtotal of order 1001. Nothing from order 1002 may
        // be there, not even a heading.
        QCOMPARE(fx.linjer(samle.first()).size(), 4);
        QCOMPARE(fx.linjer(21).size(), 2);
        // Exactly one line: the copy made by the other workstation. Two would mean that the order
        // was copied twice.
        QCOMPARE(fx.linjer(22).size(), 1);
    }

    // The selection of the bulk run, by run, working mode and sort box.
    void bulkSelection_data()
    {
        // The mode travels as an int because enum columns would need a metatype declaration;
        // bulkSelection casts it back.
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<bool>("sorter");
        QTest::addColumn<QString>("slutt");
        using M = TOrdreUtskrift::Masse;
        // Compared as text, so the spaces count. The credit condition is shared by all the modes;
        // only orders with more than 0 days' credit and status 3 are taken.
        const QString kreditt = T(" OR_BT_ID = BT_ID and BT_DAGERKREDITT > 0 and or_status = 3");
        const QString navn = T(" order by ku_navn, or_ordrenummer");
        const QString nummer = T(" order by or_ordrenummer");
        // The sort box means different things. For all customers it gives order by number, except
        // in Dekk mode, where it gives order by name; without the box the order is by name.
        QTest::newRow("all customers, Dekk, sorted") << int(M::SamleAlle) << true << true
                                                     << kreditt + navn;
        QTest::newRow("all customers, sorted") << int(M::SamleAlle) << false << true
                                               << kreditt + nummer;
        QTest::newRow("all customers") << int(M::SamleAlle) << false << false << kreditt + navn;
        // For one customer the box has no effect and the name order stays. The customer is bound
        // as :ku and not written into the text.
        QTest::newRow("current customer, sorted")
            << int(M::SamleKunde) << false << true << kreditt + T(" and or_ku_id = :ku") + navn;
        // Only "Alle effektuerte" leaves out customers invoiced collectively. The collective runs
        // must not have this condition, or they would skip the collectors they have just made. A
        // null flag counts as not collective.
        const QString vanlig = T(" (ku_samlefaktura is null or ku_samlefaktura = 0) and") + kreditt;
        QTest::newRow("all effectuated, sorted") << int(M::AlleEffektuerte) << true << true
                                                 << vanlig + nummer;
        QTest::newRow("all effectuated") << int(M::AlleEffektuerte) << false << false
                                         << vanlig + navn;
    }
    void bulkSelection()
    {
        QFETCH(int, modus);
        QFETCH(bool, dekk);
        QFETCH(bool, sorter);
        QFETCH(QString, slutt);
        // The query text is built by a static function, so this test needs neither a Fixture nor a
        // database.
        QCOMPARE(TOrdreUtskrift::MasseSporring(TOrdreUtskrift::Masse::Modus(modus), dekk, sorter),
                 T("select or_id from ordre, kunde, BETALINGSBETINGELSE where or_ku_id = ku_id "
                   "and") + slutt);
    }

    // Copies, trays and the e-invoice of "Alle effektuerte": what each order prints.
    void bulkRunPrints_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<int>("kopier");
        QTest::addColumn<bool>("efaktura");
        QTest::addColumn<QList<int>>("skuffer");
        QTest::addColumn<int>("efakturaer");
        // Two orders with two copies each: 4 and 7 for the first, then 4 and 7 for the second, so
        // the copies of an invoice stay together.
        QTest::newRow("two copies") << T("Faktura") << 2 << false << QList<int>{4, 7, 4, 7} << 0;
        // A sent e-invoice replaces the single paper copy: two uploads and no print.
        QTest::newRow("one copy, e-invoiced") << T("Faktura") << 1 << true << QList<int>{} << 2;
        // The same settings with another job: e-invoicing applies only to "Faktura", so both
        // receipts go to paper and nothing is uploaded.
        QTest::newRow("cash receipt job") << T("Kassekvittering") << 1 << true << QList<int>{4, 4}
                                          << 0;
    }
    void bulkRunPrints()
    {
        QFETCH(QString, jobb);
        QFETCH(int, kopier);
        QFETCH(bool, efaktura);
        QFETCH(QList<int>, skuffer);
        Fixture fx(T(kredittRows));
        fx.sql(T("update innstill set in_elektronisk_kopi = 1, in_efaktura_ftp_adr = '127.0.0.1', "
                 "in_orgnr = '987 654 321', in_adresse2 = 'Postboks 4', "
                 "in_adresse3 = '3050 MJØNDALEN', in_bankkonto = '1503.12.34567', "
                 "in_efaktura_ftp_bruker = 'efaktura', in_efaktura_ftp_passord = 'Ftp-Hemmelig-7', "
                 "in_efaktura_ftp_mappe = 'ut';"
                 "update kunde set ku_efaktura_adr = '9908 1234 5' where ku_id = 500;"));
        // The settings table was opened when the Fixture was built and still holds the old row, so
        // the SQL update takes effect only after this refresh.
        fx.dm->tblInnstill->refresh();
        // Set after the Fixture, whose constructor turns it off.
        Driftsmodus().bEInvoceSettingsOk = efaktura;
        // The server folder is shared by the rows of this test, so only the files added by this
        // run are counted.
        const int filerFor = int(QDir(ftp.folder() + T("/ut")).entryList(QDir::Files).size());
        QVERIFY(fx.alleEffektuerte(31, kopier, jobb));
        QList<int> gitt;
        for (const auto &u : fx.miljo.utskrifter)
            gitt << u.skuff;
        // The prompt texts are shown on failure, since a message from the run usually explains a
        // missing print.
        QVERIFY2(gitt == skuffer, qPrintable(fx.prompt.texts().join(T(" | "))));
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_id in (31, 32) and or_status = 4")),
                 2);
        QTEST(int(QDir(ftp.folder() + T("/ut")).entryList(QDir::Files).size()) - filerFor,
              "efakturaer");
        // The copies carry the run's job and each invoice's own number.
        for (int o : {31, 32}) {
            // The PDF is named after the job and the invoice number, so a receipt run gives
            // Kassekvittering_ files where an invoice run gives Faktura_ files.
            const QString nr = fx.scalar(T("select or_fakturanr from ordre where or_id = %1").arg(o))
                                   .toString();
            QVERIFY2(QFile::exists(fx.dok + jobb + T("_") + nr + T(".pdf")), qPrintable(nr));
        }
        // The summary has one line per invoice sent, not per customer, so the same customer
        // appears twice.
        if (efaktura && jobb == QLatin1String("Faktura"))
            QCOMPARE(fx.prompt.texts().last(),
                     T("eFaktura er sendt til følgende kunder:\r\nOla Nordmann AS - 9908 1234 5\r\n"
                       "Ola Nordmann AS - 9908 1234 5\r\n"));
    }

    // On a machine without a printer the run says so before it starts: No invoices
    // nothing; Yes runs it with every invoice in a PDF file of the documents folder.
    void bulkRunWithoutAPrinter_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::addColumn<bool>("samle");
        QTest::newRow("all effectuated, no") << false << false;
        QTest::newRow("all effectuated, yes") << true << false;
        QTest::newRow("collective for all, no") << false << true;
        QTest::newRow("collective for all, yes") << true << true;
    }
    void bulkRunWithoutAPrinter()
    {
        QFETCH(bool, ja);
        QFETCH(bool, samle);
        // The Fixture leaves in_elektronisk_kopi at 0, so a PDF found in the documents folder
        // comes from the missing printer and not from the electronic copy setting.
        Fixture fx(T(kredittRows));
        fx.miljo.skriver = false;
        // The answer is given in advance, because the question is asked inside PrintFormularet.
        fx.prompt.answer(ja ? Button::Yes : Button::No);
        // The path is shown without its trailing slash and in the platform's own notation, so the
        // expected text puts dok through the same two conversions.
        const QString sporsmal =
            T("Det er ingen skriver på denne maskinen, så fakturaene kan ikke skrives ut.\r\n"
              "Vil du lagre dem som PDF-filer i %1 i stedet?\r\n"
              "(Svarer du Nei, blir ingen ordrer fakturert.)")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(fx.dok)));
        // Invoice numbers in use, in ascending order. Read before and after the run, the
        // difference gives the invoices the run made.
        auto fakturaer = [&fx] {
            QStringList nr;
            QSqlQuery q = fx.dm->dbMain->exec(
                T("select or_fakturanr from ordre where or_fakturanr is not null "
                  "order by or_fakturanr"));
            while (q.next())
                nr << q.value(0).toString();
            return nr;
        };
        const QStringList for_ = fakturaer();
        const int effektuert = fx.tall(T("select count(*) from ordre where or_status = 3"));
        const int ordrer = fx.tall(T("select count(*) from ordre"));
        // The dialog is driven here and not through samle, because that helper requires the run to
        // return true, while a No must give false.
        if (samle) {
            QVERIFY(fx.om->LocateOrder(T("OR_ID"), 31));
            fx.om->tblOrdre->refreshRecord();
            fx.prompt.onDialog(T("frmPrintDialog"), [](QDialog &d) {
                d.show();
                d.findChild<QRadioButton *>(T("cbSamleFakturaAlle"))->click();
                d.hide();
                return int(QDialog::Accepted);
            });
            QCOMPARE(fx.u->PrintFormularet(-1, 1, false, true, T("Faktura"), QString()), ja);
        } else {
            // Asks for two copies on purpose: a file is written once per invoice however many
            // copies are wanted.
            QCOMPARE(fx.alleEffektuerte(31, 2), ja);
        }
        // The question must be the first message, before anything has been invoiced or saved.
        QVERIFY2(!fx.prompt.texts().isEmpty() && fx.prompt.texts().first() == sporsmal,
                 qPrintable(fx.prompt.texts().join(T(" | "))));
        QVERIFY(fx.miljo.utskrifter.isEmpty());
        if (!ja) {
            // After No the question is the only message, and nothing may have changed.
            QCOMPARE(fx.prompt.texts(), QStringList{sporsmal});
            QCOMPARE(fakturaer(), for_);
            QCOMPARE(fx.tall(T("select count(*) from ordre where or_status = 3")), effektuert);
            // An unchanged number of orders shows that no collector was built: the question comes
            // before the gathering, not merely before the invoicing.
            QCOMPARE(fx.tall(T("select count(*) from ordre")), ordrer);
            QVERIFY(QDir(fx.dok).entryList({T("*.pdf")}).isEmpty());
            return;
        }
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_id in (31, 32) and or_status = 4")),
                 2);
        // One file per invoice of the run, though two copies were asked for.
        QStringList filer;
        // Numbers that existed before the run are skipped. Each remaining one must have its own
        // file, with the heading and that number in its text.
        for (const QString &nr : fakturaer()) {
            if (for_.contains(nr))
                continue;
            const QString fil = T("Faktura_") + nr + T(".pdf");
            filer << fil;
            const QString tekst = testsupport::pdfToText(fx.dok + fil);
            QVERIFY2(tekst.contains(T("FAKTURA")) && tekst.contains(nr), qPrintable(tekst));
        }
        // The collective run gives three: one collector for orders 21 and 22 plus orders 31 and
        // 32. The ordinary run gives two, because it leaves customer 510 out.
        QCOMPARE(filer.size(), samle ? 3 : 2);
        filer.sort();
        // Compares the whole folder, so a surplus file, such as one for a second copy, fails the
        // test too. Both lists are sorted by name.
        QCOMPARE(QDir(fx.dok).entryList({T("*.pdf")}, QDir::Files, QDir::Name), filer);
        QVERIFY2(fx.prompt.texts().contains(
                     T("Fakturaene er lagret som PDF-filer i %1:\r\n")
                         .arg(QDir::toNativeSeparators(QDir::cleanPath(fx.dok))) +
                     QStringList(filer).join(T("\r\n"))),
                 qPrintable(fx.prompt.texts().join(T(" | "))));
    }

    // An order the checks refuse (another workstation took it on meanwhile) is listed,
    // neither printed nor mailed, and gets no copy; a failed mail goes into the error file,
    // which opens.
    void refusedOrderAndFailedMail()
    {
        Fixture fx(T(kredittRows));
        fx.sql(T("update innstill set in_elektronisk_kopi = 1, "
                 "in_mailhost = '127.0.0.1', in_smtp_port = %1, in_smtp_tls = 1, "
                 "in_mailuseraccount = 'verksted@eksempel.no', in_mailpassword = 'Smtp-Hemmelig-9', "
                 "in_epost = 'post@bergbil.no';"
                 "update kunde set ku_faktura_epost = 'avvist@kunde.no' where ku_id = 500;")
                   .arg(smtp.port()));
        // Rereads the settings row changed by the SQL above; the table was opened before it.
        fx.dm->tblInnstill->refresh();
        // Order 32 is already in the run's list when its progress text comes. Changing its status
        // at that moment imitates another workstation, and the run has to discover it when it
        // checks the order again.
        fx.miljo.vedFremdrift = [&fx](const QString &t) {
            if (t == QLatin1String("Faktura 2 av 2"))
                fx.sql(T("update ordre set or_status = 4 where or_id = 32;"));
        };
        // The mail server is shared by the whole class, so only the difference counts.
        const qsizetype meldinger = smtp.messages().size();
        QVERIFY(fx.alleEffektuerte(31, 2));
        QCOMPARE(fx.tall(T("select or_status from ordre where or_id = 31")), 4);
        QVERIFY(fx.scalar(T("select or_fakturanr from ordre where or_id = 32")).isNull());
        // The failed mail leaves both copies on paper, for 31 only.
        QCOMPARE(fx.miljo.utskrifter.size(), 2);
        QCOMPARE(fx.miljo.utskrifter.at(0).skuff, 4);
        QCOMPARE(fx.miljo.utskrifter.at(1).skuff, 7);
        // The server must have taken in no new message, neither for the failed mail nor for the
        // refused order.
        QCOMPARE(smtp.messages().size(), meldinger);
        // Only invoice 700, for order 31, has a copy. A file for order 32 would belong to an
        // invoice that does not exist.
        QCOMPARE(QDir(fx.dok).entryList({T("Faktura_*.pdf")}),
                 QStringList{T("Faktura_700.pdf")});
        const QString logg = T("Faktura er sendt på e-post til følgende kunder:\r\n"
                               "Ola Nordmann AS - avvist@kunde.no. FEILET!!!\r\n");
        // The same text is expected in three places: the error file in the private folder, the
        // document opened through the launcher, and the clipboard.
        QFile fil(fx.priv + T("faktura_error.txt"));
        QVERIFY(fil.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(fil.readAll()), logg);
        QCOMPARE(fx.launcher.documents, QStringList{fx.priv + T("faktura_error.txt")});
        QCOMPARE(QGuiApplication::clipboard()->text(), logg);
        // The refused order is reported by order number and customer, since it has no invoice
        // number to show.
        QVERIFY2(fx.prompt.texts().contains(
                     T("Disse ordrene ble ikke fakturert, og er verken skrevet ut eller sendt:\r\n"
                       "Ordrenr. 1032 - Ola Nordmann AS")),
                 qPrintable(fx.prompt.texts().join(T(" | "))));
    }

    // Nothing to invoice: said so, in the tyre shop's words there.
    void nothingToInvoice_data()
    {
        // dekk switches the context to the tyre shop, where the message also points to the
        // collective routine.
        QTest::addColumn<bool>("dekk");
        QTest::addColumn<QString>("melding");
        QTest::newRow("workshop") << false << T("Ingen effektuerte ordrer i utvalget!");
        QTest::newRow("tyres") << true
                               << T("Ingen effektuerte ordrer i utvalget! Dersom du likevel har "
                                    "effektuerte ordrer, så tilhører de kunder som skal ha "
                                    "samlefaktura. Kjør samlefaktura rutine i stedet!");
    }
    void nothingToInvoice()
    {
        QFETCH(bool, dekk);
        QFETCH(QString, melding);
        // No extra rows: the effectuated orders are 21 and 22, and their customer is invoiced
        // collectively.
        Fixture fx;
        // Set after the Fixture is built but before the run that picks the message.
        fx.ctx.dekk = dekk;
        // Only the collective customer's orders are effectuated: "Alle effektuerte" leaves them.
        QVERIFY(fx.om->LocateOrder(T("OR_ID"), 21));
        fx.om->tblOrdre->refreshRecord();
        fx.prompt.onDialog(T("frmPrintDialog"), [](QDialog &d) {
            d.show();
            d.findChild<QRadioButton *>(T("cbGivenStatus"))->click();
            d.hide();
            return int(QDialog::Accepted);
        });
        // Finding nothing still counts as a completed run: the call returns true and the user gets
        // a message.
        QVERIFY(fx.u->PrintFormularet(-1, 1, false, true, T("Faktura"), QString()));
        QCOMPARE(fx.prompt.texts(), QStringList{melding});
        // Both orders stay effectuated, ready for the collective run the tyre shop's message
        // points to.
        QCOMPARE(fx.tall(T("select count(*) from ordre where or_status = 3")), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class, for its slots to be found as tests.
QTEST_MAIN(tst_Samlefaktura)
#include "tst_samlefaktura.moc"
