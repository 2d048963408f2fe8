#include "documents/CustomPreview.h"
#include "documents/StandardForms.h"
#include "programtilstand.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "payments/Purringer.h"
#include "payments/frmPurringer.h"
#include "payments/frmReskontro.h"
#include "pdftext.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "platform/widgets/groupedgrid.h"
#include "printjobs.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmPurringer.h"
#include "ui_frmReskontro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Customer 500 is dunned, 501 has dunning stopped, 502 has a postal code the register
// lacks; reminders after 10 days, the notice and the collection list 14 days after the
// step before, a fee of 50.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into poststed (po_id, po_navn) values ('3015', 'DRAMMEN') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_adresse1, ku_po_id, ku_bt_id, ku_stopp_purring) values
  (500, 'Ola Nordmann', 'Storgata 5', '3015', 3, 0),
  (501, 'Kari Stopp', 'Torget 1', '3015', 3, 1),
  (502, 'Per Ukjentpost', 'Veien 2', '0001', 3, 0);
insert into purreparameter (pu_id, pu_forfall_1purring, pu_1purring_2purring,
  pu_2purring_inkasso, pu_purregebyr) values (1, 10, 14, 14, 50)
  on conflict (pu_id) do update set pu_forfall_1purring = 10, pu_1purring_2purring = 14,
  pu_2purring_inkasso = 14, pu_purregebyr = 50;
update innstill set in_navn = 'Berg Bil og Dekk AS', in_adresse1 = 'Industriveien 12',
  in_adresse3 = '3050 MJØNDALEN', in_bankkonto = '1503.12.34567';
)";

// Every print of a run becomes a PDF, read back as text.
class TestMiljo : public TOrdreUtskriftMiljo
{
public:
    QString mappe, formularer;
    TFormularListe *liste = nullptr;
    QStringList tekster;
    QVector<QPair<int, int>> fremdrift;
    std::function<void()> underUtskrift; // runs while the printout is on the screen

    TFormularListe *FormularListe() const override { return liste; }
    void Suspender(bool) override {}
    void Gjenopprett() override {}
    void lagre(const report::PageModel &sider)
    {
        const QString fil = mappe + QStringLiteral("/brev%1.pdf").arg(tekster.size());
        sider.exportPdf(fil);
        tekster << testsupport::pdfToText(fil).replace(QChar(0xA0), QLatin1Char(' '));
        if (const QString ut = qEnvironmentVariable("MOLVEX_FORM_PNG"); !ut.isEmpty())
            QFile::copy(fil, ut + QStringLiteral("/purring%1.pdf").arg(tekster.size()));
        if (underUtskrift)
            underUtskrift();
    }
    bool skriver = true; // the machine has a printer
    bool HarSkriver() const override { return skriver; }
    // "skriv" per printed copy; "vis" per preview, with "epost" when the preview would
    // open the mail dialog by itself.
    QStringList veier;
    void Skriv(const report::PageModel &sider, const QString &, int) override
    {
        veier << QStringLiteral("skriv");
        lagre(sider);
    }
    QList<int> dokumenttyper; // of the previews' mail
    void ForhandsvisOgVent(const report::PageModel &sider, const QString &,
                           const TDokumentEpostValg &epost) override
    {
        const TfrmCustomPreview preview(sider, nullptr, epost);
        dokumenttyper << preview.EpostGrunnlag.iDocumentType;
        veier << (preview.EpostGrunnlag.bSendByEmail ? QStringLiteral("vis epost")
                                                     : QStringLiteral("vis"));
        lagre(sider);
    }
    void Fremdrift(const QString &, int n, int av) override { fremdrift << qMakePair(n, av); }
};

struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::ScriptedPrompt prompt;
    testsupport::OrdreTestContext ctx;
    QTemporaryDir dir;
    // The program's print jobs, for the run and the windows alike.
    TFormularListe &liste = [] () -> TFormularListe & {
        SettFormularListe(std::make_unique<TFormularListe>());
        return *FormularListe();
    }();
    TestMiljo miljo;

    Fixture()
    {
        open(T(shopRows), &ctx);
        dm->tblInnstill->open();
        testsupport::nullstillProgramtilstand();
        miljo.mappe = dir.path();
        miljo.formularer = dir.filePath(QStringLiteral("Formular")) + QLatin1Char('/');
        StandardForms::install(miljo.formularer);
        Installasjon().FormularPath = miljo.formularer;
        const QString folder = miljo.formularer;
        liste.formularPath = [folder] { return folder; };
        testsupport::leggTilUtskriftsjobb(liste, "Påminnelse", "PAA", "Påminnelse.PAA");
        testsupport::leggTilUtskriftsjobb(liste, "Inkassovarsel", "INK", "Inkassovarsel.INK");
        miljo.liste = &liste;
        Installasjon().FormularPath = folder;
        // The print dialog is confirmed as it stands.
        prompt.onDialog(QStringLiteral("frmPrintDialog"),
                        [](QDialog &) { return int(QDialog::Accepted); });
    }
    ~Fixture()
    {
        close();
        SettFormularListe(nullptr);
    }
    Connection &c() { return *dm->dbMain; }
    void sql(const QString &s) { c().execScript(s); }
    QVariant scalar(const QString &s) { return c().scalar(s); }
    // An invoice of customer `kunde` with the total given, due `forfall` ago (an
    // interval), at dunning code `kode` with the dunning date `purret` ago (none: null).
    void faktura(int orId, double total, const char *forfall, int kunde = 500, int kode = 0,
                 const char *purret = nullptr, const char *ekstra = "")
    {
        sql(QStringLiteral(
                "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_an_id, or_internfaktura, "
                "or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr, "
                "or_purrekode, or_purredato) values (%1, %1 + 1000, %2, 3, 1, 100, "
                "localtimestamp - interval '40 days', 4, 25, null, 0, %1 + 5000, "
                "localtimestamp - interval '40 days', "
                "statement_timestamp()::timestamp - interval '%3', %4, 0, %5, %6); %7")
                .arg(orId)
                .arg(kunde)
                .arg(QString::fromUtf8(forfall))
                .arg(total, 0, 'f', 2)
                .arg(kode)
                .arg(purret ? QStringLiteral("statement_timestamp()::timestamp - interval '%1'")
                                  .arg(QString::fromUtf8(purret))
                            : QStringLiteral("null"))
                .arg(QString::fromUtf8(ekstra)));
    }
    void betaling(int orId, double belop, int bf = 7)
    {
        sql(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, "
                           "be_statuskode) values (%1, %2, %3, localtimestamp, 1)")
                .arg(orId)
                .arg(bf)
                .arg(belop, 0, 'f', 2));
    }
    TPurreUtvalg utvalg(TVarseltype t) { return PurreUtvalg(LesPurreparametere(c()), t); }
    QVector<int> valgt(TVarseltype t)
    {
        om->ApnePurringer(utvalg(t));
        QVector<int> ider = om->PurringerIder();
        std::sort(ider.begin(), ider.end());
        return ider;
    }
    int kode(int orId)
    {
        return scalar(QStringLiteral("select or_purrekode from ordre where or_id = %1").arg(orId))
            .toInt();
    }
    bool purredatoNull(int orId)
    {
        return scalar(QStringLiteral("select or_purredato is null from ordre where or_id = %1")
                          .arg(orId))
            .toBool();
    }
};

double ore(const Field &f)
{
    return double(std::llround(f.asFloat() * 100)) / 100;
}

} // namespace

class tst_Purringer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // 1 000.00 due 11 days ago with 400.00 paid: one reminder of 600.00 + 50.00; Yes moves
    // it to code 1 at the time of the answer, and the same level then finds nothing.
    void paaminnelseOgJa()
    {
        Fixture fx;
        fx.faktura(10, 1000, "11 days");
        fx.betaling(10, 400);
        fx.prompt.answer(Button::Yes);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo), 1);

        Query &q = *fx.om->qryPurringer;
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(ore(q.fieldByName(T("Saldo"))), 600.00);
        QCOMPARE(ore(q.fieldByName(T("SumBetalt"))), 400.00);
        QCOMPARE(ore(q.fieldByName(T("Gebyr"))), 50.00);
        QCOMPARE(ore(q.fieldByName(T("SaldoInklGebyr"))), 650.00);
        QCOMPARE(q.fieldByName(T("Kronepart")).asString(), T("650"));
        QVERIFY(!q.fieldByName(T("KID")).asString().isEmpty());
        QCOMPARE(q.fieldByName(T("PO_NAVN")).asString(), T("DRAMMEN"));

        QCOMPARE(fx.miljo.tekster.size(), 1);
        const QString brev = fx.miljo.tekster.first();
        QVERIFY2(brev.contains(T("PÅMINNELSE")), qPrintable(brev));
        QVERIFY(brev.contains(T("Ola Nordmann")));
        QVERIFY(brev.contains(T("3015 DRAMMEN")));
        QVERIFY(brev.contains(T("5010 ")) && !brev.contains(T("5010,00")));
        QVERIFY(brev.contains(T("600,00")));
        QVERIFY(brev.contains(T("50,00")));
        QVERIFY(brev.contains(T("650,00")));
        QVERIFY(brev.contains(q.fieldByName(T("KID")).asString()));
        QVERIFY(brev.contains(T("1503.12.34567")));
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Skal purrestatus oppdateres på utskrevne varsel?")});
        QCOMPARE(fx.miljo.fremdrift.last(), qMakePair(1, 1));

        QCOMPARE(fx.kode(10), 1);
        // Now, and to the millisecond.
        QVERIFY(fx.scalar(T("select abs(extract(epoch from statement_timestamp()::timestamp - "
                            "or_purredato)) < 60 and date_trunc('milliseconds', or_purredato) = "
                            "or_purredato from ordre where or_id = 10"))
                    .toBool());

        fx.prompt.clear();
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo), 0);
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Ingen påminnelser/inkassoer å skrive i utvalget ditt!")});
        QCOMPARE(fx.miljo.tekster.size(), 1);
        QCOMPARE(fx.kode(10), 1);
    }

    // The letters go where the print dialog sends them; on a machine without a printer
    // "Skriv ut" opens the preview (which saves and mails), and only the e-mail button
    // has the preview open the mail dialog by itself.
    void brevetsVei_data()
    {
        QTest::addColumn<bool>("skriver");
        QTest::addColumn<bool>("forhandsvis");
        QTest::addColumn<QString>("knapp");
        QTest::addColumn<QStringList>("veier");
        QTest::newRow("printer") << true << false << T("btnOK") << QStringList{T("skriv")};
        QTest::newRow("printer, preview") << true << true << T("btnOK") << QStringList{T("vis")};
        QTest::newRow("printer, e-mail") << true << false << T("btnEpost")
                                         << QStringList{T("vis epost")};
        QTest::newRow("no printer") << false << false << T("btnOK") << QStringList{T("vis")};
        QTest::newRow("no printer, preview") << false << true << T("btnOK")
                                             << QStringList{T("vis")};
        QTest::newRow("no printer, e-mail") << false << false << T("btnEpost")
                                            << QStringList{T("vis epost")};
    }
    void brevetsVei()
    {
        QFETCH(bool, skriver);
        QFETCH(bool, forhandsvis);
        QFETCH(QString, knapp);
        Fixture fx;
        fx.miljo.skriver = skriver;
        fx.faktura(10, 1000, "11 days");
        fx.prompt.onDialog(QStringLiteral("frmPrintDialog"), [forhandsvis, knapp](QDialog &d) {
            d.show();
            d.findChild<QCheckBox *>(T("cbPreview"))->setChecked(forhandsvis);
            d.findChild<QPushButton *>(knapp)->click();
            const int r = d.result();
            d.hide();
            return r;
        });
        fx.prompt.answer(Button::No);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo), 0);
        QTEST(fx.miljo.veier, "veier");
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Skal purrestatus oppdateres på utskrevne varsel?")});
        QVERIFY2(fx.miljo.tekster.value(0).contains(T("PÅMINNELSE")),
                 qPrintable(fx.miljo.tekster.value(0)));
        // A preview mails its letters as dunning letters.
        const qsizetype viste = fx.miljo.veier.size() - fx.miljo.veier.count(T("skriv"));
        QCOMPARE(fx.miljo.dokumenttyper, QList<int>(viste, 30));
    }

    // No leaves code and date as they were; a cancelled print dialog asks nothing.
    void neiOgAvbrutt()
    {
        Fixture fx;
        fx.faktura(10, 1000, "11 days");
        fx.faktura(11, 800, "20 days", 500, 1, "15 days");
        const QVariant dato11 = fx.scalar(T("select or_purredato from ordre where or_id = 11"));
        fx.prompt.answer(Button::No);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo), 0);
        QCOMPARE(fx.miljo.tekster.size(), 1);
        QCOMPARE(fx.kode(10), 0);
        QVERIFY(fx.purredatoNull(10));
        fx.prompt.answer(Button::No);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Inkassovarsel), &fx.miljo), 0);
        QCOMPARE(fx.kode(11), 1);
        QCOMPARE(fx.scalar(T("select or_purredato from ordre where or_id = 11")), dato11);

        fx.prompt.clear();
        fx.prompt.onDialog(QStringLiteral("frmPrintDialog"),
                           [](QDialog &) { return int(QDialog::Rejected); });
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo), 0);
        QVERIFY(fx.prompt.texts().isEmpty());
        QCOMPARE(fx.kode(10), 0);
    }

    // Which invoices each level selects.
    void utvalg()
    {
        Fixture fx;
        struct Rad
        {
            int orId;
            const char *hva;
            QVector<TVarseltype> niva; // the levels that select it
        };
        using V = TVarseltype;
        // Due 10 days ago to the minute: not yet; 10 days and a minute: yes.
        fx.faktura(20, 1000, "10 days -30 seconds");
        fx.faktura(21, 1000, "10 days 1 minute");
        // Dunning stopped, at every level.
        fx.faktura(22, 1000, "60 days", 501);
        fx.faktura(23, 1000, "60 days", 501, 1, "20 days");
        fx.faktura(24, 1000, "60 days", 501, 2, "20 days");
        // Paid except 0.50.
        fx.faktura(25, 1000, "20 days");
        fx.betaling(25, 999.50);
        // Unpaid, with a payment and its refund: the whole 1 000.00 is owed.
        fx.faktura(26, 1000, "20 days");
        fx.betaling(26, 500);
        fx.betaling(26, -500);
        // An internal invoice, a customer whose postal code is unknown.
        fx.faktura(27, 1000, "20 days", 500, 0, nullptr,
                   "update ordre set or_internfaktura = 1, or_status = 7 where or_id = 27;");
        fx.faktura(28, 1000, "20 days", 502);
        // A postal code written in another case than the register's is found all the same.
        fx.sql(T("insert into poststed (po_id, po_navn) values ('SE-11122', 'STOCKHOLM'); "
                 "insert into kunde (ku_id, ku_navn, ku_po_id, ku_stopp_purring) "
                 "values (504, 'Sven Svensk', 'se-11122', 0);"));
        fx.faktura(35, 1000, "20 days", 504);
        // An invoice whose customer record is gone.
        fx.faktura(36, 1000, "20 days", 599);
        // The later levels: 15 days after the reminder, and after the notice.
        fx.faktura(29, 1000, "40 days", 500, 1, "15 days");
        fx.faktura(30, 1000, "60 days", 500, 2, "15 days");
        fx.faktura(31, 1000, "40 days", 500, 1, "13 days");
        // Only the fee paid (form 9) still owes the whole invoice.
        fx.faktura(32, 1000, "20 days");
        fx.betaling(32, 1000, 9);
        // Credited in full by the order its reference points to.
        fx.faktura(33, 1000, "20 days");
        fx.sql(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, "
                 "or_status, or_fakturanr, or_forfallsdato, or_sum_inkl_mva, or_purrekode) values "
                 "(34, 1034, 500, 100, localtimestamp, 4, 5034, localtimestamp - interval '20 "
                 "days', -1000, 0); update ordre set or_fakt_ref = 1034 where or_id = 33;"));
        const Rad rader[] = {
            {20, "due 10 days ago to the minute", {}},
            {21, "due 10 days and a minute ago", {V::Paaminnelse}},
            {22, "dunning stopped, reminder", {}},
            {23, "dunning stopped, notice", {}},
            {24, "dunning stopped, collection", {}},
            {25, "paid but 0.50", {}},
            {26, "a payment and its refund", {V::Paaminnelse}},
            {27, "internal invoice", {}},
            {28, "postal code not found", {}},
            {29, "code 1 dunned 15 days ago", {V::Inkassovarsel}},
            {30, "code 2 dunned 15 days ago", {V::Inkasso}},
            {31, "code 1 dunned 13 days ago", {}},
            {32, "only a fee paid", {V::Paaminnelse}},
            {33, "credited by its reference", {}},
            {34, "a credit note", {}},
            {35, "postal code in another case", {V::Paaminnelse}},
            {36, "customer record missing", {}},
        };
        QMap<V, QVector<int>> gitt;
        for (V v : {V::Paaminnelse, V::Inkassovarsel, V::Inkasso})
            gitt[v] = fx.valgt(v);
        for (const Rad &r : rader)
            for (V v : {V::Paaminnelse, V::Inkassovarsel, V::Inkasso})
                QVERIFY2(gitt[v].contains(r.orId) == r.niva.contains(v),
                         qPrintable(QStringLiteral("%1 at %2").arg(T(r.hva), VarseltypeTekst(v))));

        // The refunded payment leaves the whole invoice on the letter.
        fx.om->ApnePurringer(fx.utvalg(V::Paaminnelse));
        QVERIFY(fx.om->qryPurringer->locate(T("OR_ID"), 26));
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("Saldo"))), 1000.00);
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("SaldoInklGebyr"))), 1050.00);
        // Both invoices of the customer on one letter, with their sum.
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("KundeSaldoInklGebyr"))), 3150.00);

        // The collection list prints on the notice's job.
        fx.prompt.answer(Button::Yes);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(V::Inkasso), &fx.miljo), 1);
        QVERIFY2(fx.miljo.tekster.last().contains(T("INKASSO")),
                 qPrintable(fx.miljo.tekster.last()));
        QVERIFY(fx.miljo.tekster.last().contains(T("Kravet sendes til inkasso")));
        QCOMPARE(fx.kode(30), 3);
        fx.prompt.answer(Button::Yes);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(V::Inkassovarsel), &fx.miljo), 1);
        QVERIFY(fx.miljo.tekster.last().contains(T("INKASSOVARSEL")));
        QVERIFY(fx.miljo.tekster.last().contains(T("Varsel om inkasso")));
        QCOMPARE(fx.kode(29), 2);
    }

    // An invoice that falls due while the letters are on the screen was not printed and
    // keeps its code.
    void forfallerUnderUtskrift()
    {
        Fixture fx;
        fx.faktura(10, 1000, "11 days");
        fx.faktura(11, 700, "2 days");
        fx.miljo.underUtskrift = [&fx] {
            fx.sql(T("update ordre set or_forfallsdato = localtimestamp - interval '30 days' "
                     "where or_id = 11"));
        };
        fx.prompt.answer(Button::Yes);
        QCOMPARE(KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo), 1);
        QCOMPARE(fx.kode(10), 1);
        QCOMPARE(fx.kode(11), 0);
        QVERIFY(fx.purredatoNull(11));
    }

    // Amounts with a part of an øre: each is rounded to two decimals half away from zero,
    // as numeric rounds it, before the balance is taken; a total of 10 million or more and
    // an invoice mixing whole øre with parts of one likewise. The balances agree with the
    // rule computed straight in numeric, also when the run is limited to a customer or to
    // one invoice.
    void oreDeler()
    {
        Fixture fx;
        fx.sql(T("insert into kunde (ku_id, ku_navn, ku_po_id, ku_stopp_purring) "
                 "values (503, 'Anne Annen', '3015', 0)"));
        struct Rad
        {
            int orId;
            const char *total;
            QStringList betalt;
            double saldo; // -1: no letter
        };
        const Rad rader[] = {
            {40, "1000", {T("999.495")}, -1},               // 999.50 paid: 0.50 left
            {41, "1000", {T("999.494")}, 0.51},             // 999.49 paid
            {42, "1000.004", {}, 1000.00},                  // the total rounds down
            {43, "1.005", {}, 1.01},                        // above 1 once rounded up
            {44, "1000", {T("0.125"), T("999.355")}, 0.51}, // 0.13 + 999.36
            {45, "1000", {T("1.15"), T("1.15"), T("1.15")}, 996.55},
            {46, "20000000", {T("19999999.49")}, 0.51},
            // A payment of 20 million or more beside a smaller one.
            {49, "30000000", {T("20000000"), T("9999999.49")}, 0.51},
            {47, "1000", {T("500"), T("499.494")}, 0.51},
            {48, "0.495", {}, -1}, // 0.50 is not above 1
        };
        for (const Rad &r : rader) {
            fx.faktura(r.orId, 0, "20 days", r.orId == 47 ? 503 : 500);
            fx.sql(QStringLiteral("update ordre set or_sum_inkl_mva = %1 where or_id = %2")
                       .arg(QString::fromLatin1(r.total))
                       .arg(r.orId));
            for (const QString &b : r.betalt)
                fx.sql(
                    QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, "
                                   "be_dato, be_statuskode) values (%1, 7, %2, localtimestamp, 1)")
                        .arg(r.orId)
                        .arg(b));
        }
        // The balance as the rule states it, every amount in numeric.
        auto regel = [&fx](int orId) {
            return fx
                .scalar(
                    QStringLiteral(
                        "select (round((o.or_sum_inkl_mva + o.or_sum_oreavr)::numeric, 2) - "
                        "coalesce((select sum(round(b.be_belop::numeric, 2)) from betaling b "
                        "where b.be_or_id = o.or_id and b.be_bf_id <> 9), 0))::double precision "
                        "from ordre o where o.or_id = %1")
                        .arg(orId))
                .toDouble();
        };
        auto sjekk = [&](TPurreUtvalg u, const QVector<int> &ventet) {
            fx.om->ApnePurringer(u);
            QVector<int> ider = fx.om->PurringerIder();
            std::sort(ider.begin(), ider.end());
            QCOMPARE(ider, ventet);
            for (const Rad &r : rader) {
                if (!ventet.contains(r.orId))
                    continue;
                QVERIFY(fx.om->qryPurringer->locate(T("OR_ID"), r.orId));
                const double saldo = fx.om->qryPurringer->fieldByName(T("Saldo")).asFloat();
                QVERIFY2(saldo == r.saldo && saldo == regel(r.orId),
                         qPrintable(QStringLiteral("%1: %2").arg(r.orId).arg(saldo, 0, 'f', 6)));
                QCOMPARE(fx.om->qryPurringer->fieldByName(T("SaldoInklGebyr")).asFloat(),
                         double(std::llround(r.saldo * 100 + 5000)) / 100);
            }
        };
        TPurreUtvalg u = fx.utvalg(TVarseltype::Paaminnelse);
        sjekk(u, {41, 42, 43, 44, 45, 46, 47, 49});
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("KundeSaldoInklGebyr"))), 50.51);
        u.kunde = 503;
        sjekk(u, {47});
        u.kunde = 0;
        u.bilag = 44;
        sjekk(u, {44});
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("SumBetalt"))), 999.49);
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("OrdresumInklMva"))), 1000.00);
    }

    // Two customers get a letter each, on pages of their own, each with its own sum; the
    // amounts to the øre.
    void etBrevPerKunde()
    {
        Fixture fx;
        fx.sql(T("insert into kunde (ku_id, ku_navn, ku_adresse1, ku_po_id, ku_stopp_purring) "
                 "values (503, 'Anne Annen', 'Bakken 3', '3015', 0)"));
        fx.faktura(10, 1234.56, "30 days");
        fx.faktura(11, 99.99, "12 days");
        fx.faktura(12, 451.25, "15 days", 503);
        fx.prompt.answer(Button::No);
        KjorPurring(*fx.om, fx.utvalg(TVarseltype::Paaminnelse), &fx.miljo);
        const QString brev = fx.miljo.tekster.last();
        const QStringList sider = brev.split(QChar(0x0C), Qt::SkipEmptyParts);
        QCOMPARE(sider.size(), 2);
        QVERIFY(sider.at(0).contains(T("Anne Annen")) && !sider.at(0).contains(T("Ola Nordmann")));
        QVERIFY(sider.at(0).contains(T("501,25")));
        QVERIFY(sider.at(1).contains(T("1 284,56")));
        QVERIFY(sider.at(1).contains(T("149,99")));
        // 1 234.56 + 99.99 + 2 x 50
        QVERIFY2(sider.at(1).contains(T("1 434,55")), qPrintable(sider.at(1)));
    }

    // The dialog: parameters stored on OK, the row created when missing, the limits to
    // the receivables window's focused customer and invoice.
    void dialog()
    {
        Fixture fx;
        fx.sql(T("delete from purreparameter"));
        fx.faktura(10, 1000, "20 days");
        fx.faktura(11, 500, "20 days");
        {
            TfrmPurringer dlg;
            Ui::frmPurringer &ui = *dlg.form();
            QCOMPARE(dlg.windowTitle(), T("Utskrift av purringer"));
            QCOMPARE(ui.cbVarseltype->currentText(), T("Påminnelse"));
            QCOMPARE(fx.scalar(T("select count(*) from purreparameter where pu_id = 1")).toInt(),
                     1);
            QVERIFY(!ui.btnRapportRedigering->isEnabled()); // no main window here
            // Whatever the remembered layout holds, a run starts at the reminder.
            ui.cbVarseltype->setCurrentIndex(2);
            ui.cbKunDetteBilaget->setChecked(true);
            dlg.show();
            QCOMPARE(ui.cbVarseltype->currentText(), T("Påminnelse"));
            QVERIFY(!ui.cbKunDetteBilaget->isChecked());
        }
        fx.sql(T("update purreparameter set pu_forfall_1purring = 10, pu_1purring_2purring = 14, "
                 "pu_2purring_inkasso = 14, pu_purregebyr = 50"));

        TfrmReskontro w;
        w.form()->cbBareApne->setChecked(true);
        w.Sok();
        QVERIFY(w.grid()->selectKey(11));
        // "Skriv påminnelse for denne kunden", and with it only the focused invoice; the
        // print dialog is cancelled, so the letters are what the run selected.
        fx.prompt.onDialog(QStringLiteral("frmPurringer"), [](QDialog &d) {
            auto &ui = *static_cast<TfrmPurringer &>(d).form();
            if (!ui.cbKunDenneKunde->isChecked())
                return int(QDialog::Rejected);
            ui.cbKunDetteBilaget->setChecked(true);
            ui.dbePurregebyr->setValue(75);
            ui.btnOK->click();
            return d.result();
        });
        fx.prompt.onDialog(QStringLiteral("frmPrintDialog"),
                           [](QDialog &) { return int(QDialog::Rejected); });
        w.UtskriftPurringerClick(true);
        QVERIFY(!w.bKunDenneKunde);
        QCOMPARE(fx.om->PurringerIder(), QVector<int>{11});
        QCOMPARE(ore(fx.om->qryPurringer->fieldByName(T("Gebyr"))), 75.00);
        QCOMPARE(
            fx.scalar(T("select pu_purregebyr from purreparameter where pu_id = 1")).toDouble(),
            75.0);

        // The focused invoice that does not qualify gives no letter.
        fx.sql(T("update ordre set or_forfallsdato = localtimestamp where or_id = 11"));
        w.Sok();
        QVERIFY(w.grid()->selectKey(11));
        w.UtskriftPurringerClick(true);
        QCOMPARE(fx.prompt.texts().last(),
                 T("Ingen påminnelser/inkassoer å skrive i utvalget ditt!"));
    }
};

QTEST_MAIN(tst_Purringer)
#include "tst_purringer.moc"
