/*
 * Runs the order print path end to end and checks what reaches the paper, the database and the
 * prompts. A Fixture seeds the shop, opens the data modules, installs the standard forms in a
 * temporary folder and gives TOrdreUtskrift a TestMiljo, which exports what would be printed to
 * PDF and reads the text back. A test then inserts an order, calls PrintFormularet and compares
 * the result with figures worked out by hand. Settings are switched by SQL and need a refresh of
 * tblInnstill afterwards, because the fixture has already opened that table. Orders changed by SQL
 * are likewise located or refreshed again before they are printed.
 */
#include "documents/Printers.h"
#include "documents/StandardForms.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/Fakturering.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "printjobs.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/report/pages.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <ctime>

using namespace platform;

namespace {

// Decodes a literal as UTF-8, so the Norwegian letters in captions, messages and seed SQL arrive
// as single characters. Read as Latin-1, each such letter would become two characters and no
// comparison with the printed text would match.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// A1 is stock-managed with 2 in stock; customer 500 buys on 14 days' credit, 510 is a
// collective-invoice customer.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (1, 'Kontant', 0), (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3);
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_samlefaktura) values (510, 'Samle AS', 3, 1);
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
  in_vis_ordrebetaling = 0;
delete from ledigid where li_navn in ('OR_FAKTURANR', 'OR_KONTANTNR');
insert into ledigid (li_navn, li_nesteid) values ('OR_FAKTURANR', 700);
)";

// The headless order context, with the administrator password never given.
class TestContext : public testsupport::OrdreTestContext
{
public:
    bool SystemPasswordOk(const QString &) override { return false; }
};

using testsupport::pdfToText;

// Articles at list price for the orders built line by line, and what an invoice must show
// of the seller. T1 is labour (5 % workshop material on it), F1 carries no VAT, N1 is
// never discounted.
const char *belopRows = R"(
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode, va_prisut, va_enhet,
                  va_ikke_rabatt) values
  ('D1', 'Vinterdekk', 5, 0, 1, 361, 'STK', 0),
  ('K1', 'Vindusviskere', 5, 0, 1, 179.52, 'STK', 0),
  ('F1', 'Gebyr uten MVA', 5, 0, 0, 100, 'STK', 0),
  ('T1', 'Dekkskift', 5, 0, 1, 600, 'TIMER', 0),
  ('P1', 'Bremseklosser', 5, 0, 1, 400, 'STK', 0),
  ('N1', 'Kontrollgebyr', 5, 0, 1, 200, 'STK', 1);
insert into poststed (po_id, po_navn) values ('3015', 'DRAMMEN') on conflict do nothing;
update kunde set ku_adresse1 = 'Storgata 5', ku_adresse2 = 'Postboks 77', ku_po_id = '3015'
 where ku_id = 500;
update innstill set in_materialsats = 5, in_orgnr = '987654321', in_adresse1 = 'Industriveien 12',
  in_adresse2 = 'Postboks 4', in_adresse3 = '3050 MJØNDALEN', in_bankkonto = '1503.12.34567';
)";

// The text of a printed form with the Norwegian minus as a plain one.
QString utskriftstekst(const QString &t)
{
    QString s = t;
    // belopEtter knows only the ASCII hyphen. With U+2212 left in, the sign would stand between
    // the caption and the digits, the pattern would not match and a negative amount would come
    // back as NaN.
    return s.replace(QChar(0x2212), QLatin1Char('-'));
}

// The amount printed right after a caption on the same line; NaN when there is none.
double belopEtter(const QString &tekst, const QString &ledetekst)
{
    // The caption is escaped because captions hold dots and other pattern characters. The amount
    // is one to three digits, then groups of three after a single space, a comma and exactly two
    // decimals; the lookahead refuses a third decimal. "1 181,00" is thus taken whole, while
    // "12,345" is not an amount.
    const QRegularExpression re(QRegularExpression::escape(ledetekst) +
                                QStringLiteral("\\s+(-?\\d{1,3}(?: \\d{3})*,\\d{2})(?!\\d)"));
    const QRegularExpressionMatch m = re.match(tekst);
    if (!m.hasMatch())
        return std::nan("");
    QString t = m.captured(1);
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// Amounts are compared as whole øre, so the binary fraction of a double cannot decide a test.
// llround takes halves away from zero: 100.125 gives 10012.5 and then 10013, and -100.125 gives
// -10013. NaN has no defined result here, so a caption that may be missing is tested with isnan
// first.
qint64 ore(double v)
{
    return std::llround(v * 100);
}

// One order of the table: how it is made and paid, and the figures worked out by hand.
struct Belopsordre
{
    // Doubles as the name of the test row, so it is what a failure report shows.
    const char *navn;
    int bt;         // 1: cash sale (receipt), 3: 14 days' credit (invoice)
    bool avrunding; // IN_OREAVRUNDING
    // Typed through the order module's line dataset, not inserted by SQL; price, unit and VAT code
    // are not given here but come with the article. A negative quantity makes the order a credit
    // note.
    QVector<QPair<const char *, double>> linjer; // article and quantity, typed line by line
    // Both are amounts before VAT: 361 + 100 - 61 = 400, and the 25 % is taken of the 400.
    double frakt = 0, rabatt = 0;                // on the header
    double fastpris = 0;                         // "Gi fastpris...", 0: none
    // Ingen leaves a credit order unpaid, and Direkte lets the print path take the full payment
    // without the dialog. The other three go through the real payment dialog: 500 typed as cash,
    // the button for all in cash, and the button for all on card.
    enum Betaling { Ingen, Direkte, Kontant500, KontantAlt, Kort } betaling = Ingen;
    // By hand:
    double total;      // the totals record the order window shows (SUM_INKL_MVA)
    // The sum before rounding. Together with lagretAvr it gives what is to be paid: 224.40 - 0.40
    // = 224.00.
    double lagretInkl; // OR_SUM_INKL_MVA
    // Signed, and added to the sum: -0.40 brings 224.40 down to 224.00, while a credit note of
    // -224.40 needs +0.40 to become -224.00.
    double lagretAvr;  // OR_SUM_OREAVR
    // Net of change, so 500.00 received and 49.00 handed back count as 451.00. Negative when money
    // is paid back to the customer.
    double betalt;     // the sum of the order's payments
    // Must equal lagretInkl + lagretAvr - betalt, which the test also checks on the stored
    // figures: 451.25 - 0.25 - 451.00 = 0.
    double saldo;      // the balance shown
    double trykt;      // the total printed ("TOTALT", "Å betale", "Til gode")
    // On a receipt a missing "Saldo" line counts as 0; an invoice or credit note must print the
    // figure even when it equals trykt.
    double tryktRest;  // the amount still due on paper: the invoice's, the receipt's balance
    const char *dokument;
    QStringList tekster = {}; // further lines the paper shows
    // Effectuated while rounding was off, then paid with it on: the whole kroner taken
    // bring their own rounding.
    bool effektuertUtenAvrunding = false;
};

// The table is built on the first call and lives until the program ends, so a test may keep a
// reference to one of its rows. The struct is an aggregate: the initialisers follow the
// declaration order, and a new field in the middle would shift the figures after it.
const QVector<Belopsordre> &belopsordrer()
{
    using B = Belopsordre;
    // One order per entry, its figures in the order of the struct.
    // clang-format off
    static const QVector<Belopsordre> t = {
        // 179.52 + 25 % = 224.40, to whole kroner 224.00; paid 224 in cash.
        {"cash, rounding on", 1, true, {{"K1", 1}}, 0, 0, 0, B::Direkte,
         224.00, 224.40, -0.40, 224.00, 0, 224.00, 0, "KVITTERING",
         {T("Øreavrunding -0,40"), T("Kontant mottatt 224,00")}},
        // Without rounding the cash is taken to the øre.
        {"cash, rounding off", 1, false, {{"D1", 1}}, 0, 0, 0, B::Direkte,
         451.25, 451.25, 0, 451.25, 0, 451.25, 0, "KVITTERING", {T("Kontant mottatt 451,25")}},
        // 451.25 paid with 500: the change is 49 in whole kroner, the 0.25 the rounding.
        {"cash 500 through the dialog, rounding off", 1, false, {{"D1", 1}}, 0, 0, 0,
         B::Kontant500, 451.00, 451.25, -0.25, 451.00, 0, 451.00, 0, "KVITTERING",
         {T("Øreavrunding -0,25"), T("Kontant mottatt 500,00"), T("Tilbake 49,00")}},
        {"cash 500 through the dialog, rounding on", 1, true, {{"D1", 1}}, 0, 0, 0,
         B::Kontant500, 451.00, 451.25, -0.25, 451.00, 0, 451.00, 0, "KVITTERING",
         {T("Kontant mottatt 500,00"), T("Tilbake 49,00")}},
        // "Betal kr. 451,25 kontant.": 451 in whole kroner, the 0.25 the rounding.
        {"all in cash through the dialog, rounding off", 1, false, {{"D1", 1}}, 0, 0, 0,
         B::KontantAlt, 451.00, 451.25, -0.25, 451.00, 0, 451.00, 0, "KVITTERING",
         {T("Øreavrunding -0,25"), T("Kontant mottatt 451,00")}},
        // A card keeps its øre.
        {"card through the dialog", 1, false, {{"D1", 1}}, 0, 0, 0, B::Kort,
         451.25, 451.25, 0, 451.25, 0, 451.25, 0, "KVITTERING", {T("Bankkort 451,25")}},
        // 361 + 25 % and 100 without VAT.
        {"credit, a VAT-free line", 3, false, {{"D1", 1}, {"F1", 1}}, 0, 0, 0, B::Ingen,
         551.25, 551.25, 0, 0, 551.25, 551.25, 551.25, "FAKTURA",
         {T("Grunnlag MVA 25 % 361,00"), T("MVA 25 % 90,25"), T("Grunnlag uten MVA 100,00")}},
        // 1.5 h at 600 = 900 and 5 % workshop material 45: 945 + 25 % = 1 181.25, 1 181.00.
        {"credit, workshop material, rounding on", 3, true, {{"T1", 1.5}}, 0, 0, 0, B::Ingen,
         1181.00, 1181.25, -0.25, 0, 1181.00, 1181.00, 1181.00, "FAKTURA",
         {T("Verkstedmateriell 45,00"), T("Sum eks. MVA 945,00"), T("MVA 25 % 236,25")}},
        // 361 + freight 100 - discount 61 = 400, + 25 % = 500.
        {"credit, freight and header discount", 3, false, {{"D1", 1}}, 100, 61, 0, B::Ingen,
         500.00, 500.00, 0, 0, 500.00, 500.00, 500.00, "FAKTURA",
         {T("Frakt 100,00"), T("Rabatt -61,00"), T("Sum eks. MVA 400,00")}},
        // 2 x 400 + 200 never discounted = 1 250 with VAT; at 1 100 the 800 get 15 %.
        {"cash, fixed price with a never-discounted line", 1, true, {{"P1", 2}, {"N1", 1}}, 0,
         0, 1100, B::Direkte, 1100.00, 1100.00, 0, 1100.00, 0, 1100.00, 0, "KVITTERING",
         {T("2 x 400,00 -15 %"), T("1 x 200,00 200,00")}},
        {"cash, effectuated without rounding, paid with it", 1, true, {{"K1", 1}}, 0, 0, 0,
         B::Direkte, 224.00, 224.40, -0.40, 224.00, 0, 224.00, 0, "KVITTERING",
         {T("Øreavrunding -0,40"), T("Kontant mottatt 224,00")}, true},
        {"credit note", 3, false, {{"D1", -1}}, 0, 0, 0, B::Ingen,
         -451.25, -451.25, 0, 0, -451.25, -451.25, -451.25, "KREDITNOTA", {}},
        // -224.40 to whole kroner is -224.00; 224 paid back in cash.
        {"cash credit note, rounding on", 1, true, {{"K1", -1}}, 0, 0, 0, B::Direkte,
         -224.00, -224.40, 0.40, -224.00, 0, -224.00, 0, "KREDITNOTA",
         {T("Øreavrunding 0,40")}},
    };
    // clang-format on
    return t;
}

// Every print call renders to a PDF of its own; the text, printer and tray are kept.
class TestMiljo : public TOrdreUtskriftMiljo
{
public:
    struct Utskrift
    {
        // skriver stays empty for a preview, which has no printer. tekst is what was extracted
        // from the PDF, so columns may be set apart by several spaces.
        QString tekst, skriver;
        int skuff = 0;
        bool forhandsvist = false;
    };
    // mappe receives the PDFs. formularer must end in a slash, because the tests append file names
    // to it directly.
    QString mappe, formularer;
    // Not owned: it points at the list inside the Fixture, which has to outlive the TOrdreUtskrift
    // using it.
    TFormularListe *liste = nullptr;
    int betaling = QDialog::Rejected, betalingVist = 0, suspendert = 0, gjenopprettet = 0;
    // The tests expect 4 for the first copy and 7 for the later ones, which are the entries at
    // index 1 and 2. The three values differ, so a mix-up of trays shows.
    QVector<int> bins{15, 4, 7};
    QList<Utskrift> utskrifter;
    TFormularListe *FormularListe() const override { return liste; }
    QVector<int> BinNumbers() const override { return bins; }
    bool ekteBetaling = false; // the real payment dialog
    // What the stand-in dialog takes, "form amount", stored as the dialog stores it.
    QStringList dialogBetalinger;
    int VisOrdrebetaling(TOrdreDataModule &om) override
    {
        ++betalingVist;
        if (ekteBetaling)
            return TOrdreUtskriftMiljo::VisOrdrebetaling(om);
        // The order is taken from the current record of the module handed in, so the payments land
        // on the order being printed.
        const int orId = om.tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger();
        for (const QString &b : std::as_const(dialogBetalinger))
            om.PostPaymentFromOrdreBetaling(b.section(QLatin1Char(' '), 1).toDouble(), orId,
                                            b.section(QLatin1Char(' '), 0, 0).toInt(), -1);
        return betaling;
    }
    // Suspender and Gjenopprett only count. The tests compare the counts to see that the state is
    // given back after a finished print, a failed check, a cancelled payment and a thrown error
    // alike.
    void Suspender(bool) override { ++suspendert; }
    void Gjenopprett() override { ++gjenopprettet; }
    // Shared by printing and preview. The file is numbered by the prints kept so far, so the first
    // is u0.pdf, the name the PNG steps further down use. The append must come last: it needs the
    // finished file, and it moves the number on.
    void lagre(const report::PageModel &sider, const QString &skriver, int skuff, bool vis)
    {
        const QString fil = mappe + QStringLiteral("/u%1.pdf").arg(utskrifter.size());
        sider.exportPdf(fil);
        utskrifter.append({pdfToText(fil), skriver, skuff, vis});
    }
    // The step is noted before the PDF is made and once per call, so three copies leave three
    // "print" steps.
    void Skriv(const report::PageModel &sider, const QString &skriver, int skuff) override
    {
        steg << QStringLiteral("print");
        lagre(sider, skriver, skuff, false);
    }
    // Kept with an empty printer, tray 0 and the preview mark, and without a "print" step, so a
    // preview cannot be taken for a printed copy.
    void Forhandsvis(const report::PageModel &sider, const QString &,
                     const TDokumentEpostValg &) override
    {
        lagre(sider, QString(), 0, true);
    }
    // The delivery steps, in the order they ran ("print" for each printed copy).
    QStringList steg;
    // Handed back by Leveringstilbud. The print path takes it off the number of copies, so 1 with
    // a single copy ordered leaves nothing to print.
    int levert = 0; // invoices the delivery offers send
    // The flag is written as 1 or 0. The expected lists have 1 when the order was invoiced by this
    // very call and 0 when an invoiced order is printed again.
    void Kasseskuff(bool naa) override { steg << QStringLiteral("skuff %1").arg(naa); }
    // Answers with the job name itself as the file name, so nothing depends on a date or a folder.
    QString MailFilnavn(const QString &j) override
    {
        steg << QStringLiteral("mail ") + j;
        return j;
    }
    void ElektroniskKopi(const QString &j, const QString &) override
    {
        steg << QStringLiteral("kopi ") + j;
    }
    void Kvitteringsfil(const QString &, bool naa) override
    {
        steg << QStringLiteral("kvittering %1").arg(naa);
    }
    // Notes the job and the flag for newly invoiced; the last argument is left unnamed and is not
    // part of the step.
    int Leveringstilbud(const QString &j, bool naa, bool) override
    {
        steg << QStringLiteral("levering %1 %2").arg(j).arg(naa);
        return levert;
    }
    void MotregnKreditnota() override { steg << QStringLiteral("kreditnota"); }
};

// One shop, one order module and one printer per test. ctx, miljo and liste are declared before u,
// since the printer works through them for as long as it lives; the prompt stands ready for
// questions and dialogs raised during a print.
struct Fixture : testsupport::OrdreTestModuler
{
    TestContext ctx;
    TestMiljo miljo;
    TFormularListe liste;
    QTemporaryDir dir;
    std::unique_ptr<TOrdreUtskrift> u;
    testsupport::ScriptedPrompt prompt;

    // The order of the steps matters: the database is seeded before the settings table is opened,
    // the forms are installed before a job can look for them, and the printer is made last, when
    // the order module and the environment it works on are complete.
    Fixture()
    {
        // The seed SQL must run before tblInnstill is opened, or the open table would still hold
        // the settings from before the update.
        openMain(T(shopRows));
        dm->tblInnstill->open();
        openOrdre(&ctx);
        miljo.mappe = dir.path();
        miljo.formularer = dir.filePath(QStringLiteral("Formular")) + QLatin1Char('/');
        StandardForms::install(miljo.formularer);
        // These settings belong to the process and not to the fixture. Tests switch UlmaroStyrt
        // and bConectoSalg on, so each fixture sets them back here; a test that wants another
        // value must set it after making its Fixture.
        Installasjon().FormularPath = miljo.formularer;
        Driftsmodus().UlmaroStyrt = false;
        Driftsmodus().bConectoSalg = false;
        // Copied into the lambda, so the form list does not reach back into miljo for its path.
        const QString folder = miljo.formularer;
        liste.formularPath = [folder] { return folder; };
        // Job name, form extension and form file. The job name is what the tests pass to skriv;
        // the packing slip is not among these and is added by the test that needs it.
        struct Jobb
        {
            const char *navn, *ext, *fil;
        };
        for (const Jobb &j :
             {Jobb{"Faktura", "FAK", "Faktura.FAK"},
              Jobb{"Kassekvittering", "KAS", "Kassekvittering.KAS"},
              Jobb{"Tilbud", "TIL", "Tilbud.TIL"}, Jobb{"Arbeidsseddel", "ARB", "Arbeidsordre.ARB"},
              Jobb{"Ordrebekreftelse", "ORD", "Ordrebekreftelse.ORD"}})
            testsupport::leggTilUtskriftsjobb(liste, j.navn, j.ext, j.fil);
        // Set before the printer is made, because FormularListe hands out this pointer and it is
        // null until now.
        miljo.liste = &liste;
        u = std::make_unique<TOrdreUtskrift>(*om, &miljo);
    }
    // Taken down in reverse: the printer refers to the order module, and the order module works on
    // the database. Resetting om first would leave u with a dangling reference, and closing first
    // would take the connection from under both.
    ~Fixture()
    {
        u.reset();
        om.reset();
        close();
    }
    // Takes a script of several statements; an empty one is skipped, so a caller may pass text
    // that is only sometimes there.
    void sql(const QString &s)
    {
        if (!s.isEmpty())
            dm->dbMain->execScript(s);
    }
    QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
    // Order id 10 (number 1010) with one tyre at 361.00 (451.25 with VAT).
    void ordre(int status, int kunde = 500, int btId = 3)
    {
        // The arg calls fill the lowest number first: %1 is the customer, %2 the terms of payment,
        // %3 the status. Ordered and delivered are both 1, so the order can be delivered in full
        // from the 2 in stock.
        sql(QStringLiteral(
                "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                "or_internfaktura, or_vare_alltid_med) values "
                "(10, 1010, %1, %2, 1, 100, localtimestamp, %3, 25, 1, 7, 0, 1);"
                "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) values "
                "(90001, 10, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);")
                .arg(kunde)
                .arg(btId)
                .arg(status));
        // The row was inserted past the module, so it has to be located before anything prints;
        // the print path works on the module's current order.
        QVERIFY(om->LocateOrder(QStringLiteral("OR_ID"), 10));
    }
    // Read from the database rather than the module's dataset, so it tells what was stored and not
    // what the open record happens to hold.
    int status()
    {
        return scalar(QStringLiteral("select or_status from ordre where or_id = 10")).toInt();
    }
    // Prints the current order with no explicit form and no print dialog. The tests that answer
    // frmPrintDialog call PrintFormularet themselves with true as the fourth argument.
    bool skriv(const QString &jobb, int kopier = 1)
    {
        return u->PrintFormularet(-1, kopier, false, false, jobb, QString());
    }
};

} // namespace

// The environment is shared by the whole run, while each test makes its own Fixture. The tests
// reuse the same order ids, mostly 10, so each fixture must start without the rows of the one
// before.
class tst_Utskrift : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
        // Two made-up printers replace those of the machine, with "Skranke" as the default, so the
        // printer a test expects does not depend on where it runs.
        Printers::setInstalledForTesting({QStringLiteral("Skranke"), QStringLiteral("Verksted")},
                                         QStringLiteral("Skranke"));
    }
    // Settings written by one test, such as the preview switch for the quote, would otherwise
    // reach the next one.
    void init() { env->clearSettings(); }

    // What may not print is refused before the dialog; other jobs of the order print.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kunde");
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<QString>("feil"); // empty: it prints

        const QString samlet = T("Denne ordren er overført til en samlefaktura. Du må gå til "
                                 "ordren som er referert til i faktura fritekstfeltet for å "
                                 "kjøre ut utskrifter!");
        const QString samleKunde =
            T("Denne kunden er satt opp med samlefakturering. Samlefakturering gjelder kun for "
              "effektuerte ordrer. Effektuer ordren før du forsøker å fakturere!");
        // Status 8 is an order taken over into a collective invoice. Invoice and receipt are
        // refused with the same message, while the work order, which asks for no money, still
        // prints.
        QTest::newRow("collected, invoice") << 8 << 500 << T("Faktura") << samlet;
        QTest::newRow("collected, cash receipt") << 8 << 500 << T("Kassekvittering") << samlet;
        QTest::newRow("collected, work order") << 8 << 500 << T("Arbeidsseddel") << QString();
        // Status 2 is an order that is not effectuated yet. Customer 510 is invoiced collectively
        // and only from effectuated orders, so the invoice is refused here, while a quote for the
        // same customer is not.
        QTest::newRow("collective customer, order") << 2 << 510 << T("Faktura") << samleKunde;
        QTest::newRow("collective customer, quote") << 0 << 510 << T("Tilbud") << QString();
    }
    // Success and refusal run through the same checks: without an error gitt stays empty and
    // equals the empty expected text. A refusal must come before the state is suspended, so both
    // counters are then 0; otherwise both are 1. The status is unchanged in either case.
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(int, kunde);
        QFETCH(QString, jobb);
        QFETCH(QString, feil);
        Fixture fx;
        fx.ordre(status, kunde);
        QString gitt;
        try {
            QVERIFY(fx.skriv(jobb));
        } catch (const Error &e) {
            gitt = e.message();
        }
        QCOMPARE(gitt, feil);
        QCOMPARE(fx.miljo.utskrifter.size(), feil.isEmpty() ? 1 : 0);
        QCOMPARE(fx.status(), status);
        QCOMPARE(fx.miljo.suspendert, feil.isEmpty() ? 1 : 0);
        QCOMPARE(fx.miljo.gjenopprettet, fx.miljo.suspendert);
    }

    void offers_data()
    {
        // What may be chosen besides the current order depends on job, status, customer and mode.
        // The rows expect range for a confirmation and for an order already invoiced, but not for
        // a quote of the same order; bulk belongs to an effectuated order.
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kunde");
        QTest::addColumn<bool>("ulmaro");
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<bool>("samleEn");
        QTest::newRow("confirmation")
            << T("Ordrebekreftelse") << 1 << 500 << false << true << false << false;
        QTest::newRow("invoice of an order")
            << T("Faktura") << 2 << 500 << false << false << false << false;
        QTest::newRow("effectuated") << T("Faktura") << 3 << 500 << false << false << true << false;
        // samleEn is expected only here: an effectuated order of a collective customer. The next
        // row has the same customer and status with UlmaroStyrt on, and there neither bulk nor
        // samleEn is offered.
        QTest::newRow("effectuated, collective")
            << T("Kassekvittering") << 3 << 510 << false << false << true << true;
        QTest::newRow("effectuated, central")
            << T("Faktura") << 3 << 510 << true << false << false << false;
        QTest::newRow("invoiced") << T("Kassekvittering") << 4 << 500 << false << true << false
                                  << false;
        QTest::newRow("quote of an invoiced order")
            << T("Tilbud") << 4 << 500 << false << false << false << false;
    }
    // Asks Tilbudt directly, so no dialog opens and nothing prints; only the three choices are
    // compared.
    void offers()
    {
        QFETCH(QString, jobb);
        QFETCH(int, status);
        QFETCH(int, kunde);
        QFETCH(bool, ulmaro);
        Fixture fx;
        // Must follow the Fixture, whose constructor switches this off.
        Driftsmodus().UlmaroStyrt = ulmaro;
        fx.ordre(status, kunde);
        const TOrdreUtskrift::Tilbud t = fx.u->Tilbudt(jobb);
        QTEST(t.range, "range");
        QTEST(t.bulk, "bulk");
        QTEST(t.samleEn, "samleEn");
    }

    // The main road: an order becomes an invoice with the next number, a due date and
    // KID, the stock goes down, and the printed form shows it.
    void invoicePrintsAfterInvoicing()
    {
        Fixture fx;
        fx.ordre(2);
        QVERIFY(fx.skriv(T("Faktura")));
        QCOMPARE(fx.status(), 4);
        // 700 is the next free number seeded in ledigid for OR_FAKTURANR.
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).toInt(),
            700);
        // Both are cast to dates so the time of day falls away and the difference is whole days:
        // the 14 days of credit of payment terms 3.
        QCOMPARE(fx.scalar(QStringLiteral("select or_forfallsdato::date - or_fakturadato::date "
                                          "from ordre where or_id = 10"))
                     .toInt(),
                 14);
        // 2 in stock less the 1 delivered. The stock is kept per department, so the query names
        // department 100 as well as the article.
        QCOMPARE(fx.scalar(QStringLiteral("select bh_antall from beholdning where bh_va_id = 'A1' "
                                          "and bh_av_ku_id = 100"))
                     .toDouble(),
                 1.0);
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = fx.miljo.utskrifter.at(0).tekst;
        QVERIFY2(tekst.contains(QStringLiteral("FAKTURA")), qPrintable(tekst));
        QVERIFY2(tekst.contains(QStringLiteral("700")), qPrintable(tekst));
        QVERIFY2(tekst.contains(QStringLiteral("451,25")), qPrintable(tekst));
        // Read after the print, since the order has no KID to show until it is invoiced. The check
        // for an empty one must come before the search, because a text contains the empty string
        // anywhere.
        const QString kid = fx.om->tblOrdre->fieldByName(QStringLiteral("KID")).asString();
        QVERIFY(!kid.isEmpty());
        QVERIFY2(tekst.contains(kid), qPrintable(tekst));
        QCOMPARE(fx.miljo.utskrifter.at(0).skriver, QStringLiteral("Skranke"));
        // The first copy takes the entry at index 1 of bins, which is 4.
        QCOMPARE(fx.miljo.utskrifter.at(0).skuff, 4);
        QCOMPARE(fx.miljo.gjenopprettet, 1);
        // The quantity check must be on again after printing, or later edits in the same module
        // would go through without it.
        QVERIFY(fx.om->bCheckQty);
        // Printed again: no new number.
        QVERIFY(fx.skriv(T("Faktura")));
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).toInt(),
            700);
    }

    // An order that fails the invoicing check keeps its status and nothing prints: the
    // call fails.
    void refusedCheckPrintsNothing()
    {
        Fixture fx;
        // Turns the delivery check on; the seed has it off, and without it a missing quantity
        // would not stop the invoice.
        fx.sql(QStringLiteral("update innstill set in_leveringskontroll = 1;"));
        fx.dm->tblInnstill->refresh();
        fx.ordre(2);
        // Three are ordered and marked delivered with only 2 in stock, so the order cannot be
        // delivered in full.
        fx.sql(QStringLiteral(
            "update ordrelinje set ol_levert = 3, ol_bestilt = 3 where ol_id = 90001;"));
        // The line was changed behind the module's back. Locating the order again and refreshing
        // its record makes the check see 3 and not the 1 it was inserted with.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        fx.om->tblOrdre->refreshRecord();
        QVERIFY(!fx.skriv(T("Faktura")));
        // Anything from 3 up would mean that the check had let the order through to effectuated or
        // invoiced.
        QVERIFY(fx.status() < 3);
        QVERIFY(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).isNull());
        QCOMPARE(fx.miljo.utskrifter.size(), 0);
        QCOMPARE(fx.miljo.gjenopprettet, 1);
        QVERIFY(fx.prompt.texts().contains(
            T("Ordren kan ikke faktureres, fordi alle varene kan ikke leveres")));
    }

    // A cash sale without the payment dialog is paid in full, invoiced and printed; a
    // reprint takes no payment and carries "KOPI".
    void cashReceiptAndReprint()
    {
        Fixture fx;
        // Terms of payment 1 is cash. The seed has the payment dialog off, so the print path has
        // to post the payment itself.
        fx.ordre(2, 500, 1);
        QVERIFY(fx.skriv(T("Kassekvittering")));
        QCOMPARE(fx.status(), 4);
        // Payment form 1 is cash; one row means that the full amount was taken in a single
        // payment.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from betaling where be_or_id = 10 "
                                          "and be_bf_id = 1"))
                     .toInt(),
                 1);
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        QVERIFY2(fx.miljo.utskrifter.at(0).tekst.contains(QStringLiteral("KVITTERING")),
                 qPrintable(fx.miljo.utskrifter.at(0).tekst));
        QVERIFY(!fx.miljo.utskrifter.at(0).tekst.contains(QStringLiteral("KOPI")));
        // The copy mark must not be left on after a first receipt, or the next document would
        // print as a copy.
        QVERIFY(!fx.u->bAssignCopyText);

        QVERIFY(fx.skriv(T("Kassekvittering")));
        // Counts payments of any form, so the reprint may not have added one under another form
        // either.
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from betaling where be_or_id = 10")).toInt(),
            1);
        QCOMPARE(fx.miljo.utskrifter.size(), 2);
        QVERIFY2(fx.miljo.utskrifter.at(1).tekst.contains(QStringLiteral("KOPI")),
                 qPrintable(fx.miljo.utskrifter.at(1).tekst));
        QCOMPARE(fx.miljo.betalingVist, 0);
    }

    // With the payment dialog: cancelling it leaves the order unpaid and unprinted.
    void cashReceiptThroughThePaymentDialog_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<bool>("resultat");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("utskrifter");
        QTest::newRow("ok") << int(QDialog::Accepted) << true << 4 << 1;
        // The status is 3 and not 2: the order has passed the check and become effectuated before
        // the dialog opens. Cancelling stops it there, before it is invoiced.
        QTest::newRow("cancelled") << int(QDialog::Rejected) << false << 3 << 0;
    }
    void cashReceiptThroughThePaymentDialog()
    {
        QFETCH(int, svar);
        Fixture fx;
        fx.sql(QStringLiteral("update innstill set in_vis_ordrebetaling = 1;"));
        fx.dm->tblInnstill->refresh();
        fx.miljo.betaling = svar;
        fx.ordre(2, 500, 1);
        QTEST(fx.skriv(T("Kassekvittering")), "resultat");
        QCOMPARE(fx.miljo.betalingVist, 1);
        QTEST(fx.status(), "status");
        QTEST(int(fx.miljo.utskrifter.size()), "utskrifter");
        QCOMPARE(fx.miljo.gjenopprettet, 1);
    }

    // The payment dialog itself: 451.25 paid with 500 asks about the change, posts the
    // 500 and the change as cash is stored (whole kroner), and the receipt prints.
    void cashPaidWithChangeThroughTheDialog()
    {
        Fixture fx;
        fx.sql(QStringLiteral("update innstill set in_vis_ordrebetaling = 1;"));
        fx.dm->tblInnstill->refresh();
        fx.miljo.ekteBetaling = true;
        fx.ordre(2, 500, 1);
        // Answers the question about paying out the change. It is queued beforehand because the
        // question comes while the print call is still running.
        fx.prompt.answer(Button::Yes);
        // Runs in place of the modal loop and returns the dialog's result. -1 is neither Accepted
        // nor Rejected and marks that the dialog did not get through.
        fx.prompt.onDialog(QStringLiteral("frmOrdrebetaling"), [](QDialog &d) {
            d.show();
            auto *kontant = d.findChild<QLineEdit *>(QStringLiteral("Bet2Belop"));
            if (!kontant)
                return -1;
            // With the whole content selected, the typed digits replace the amount already in the
            // field instead of being added to it.
            kontant->setFocus();
            kontant->selectAll();
            QTest::keyClicks(kontant, QStringLiteral("500"));
            QTest::keyClick(kontant, Qt::Key_Return);
            // Return is expected to close the dialog when the payment is taken. If it is still
            // visible its result means nothing yet, so -1 goes back; hide comes after the result
            // has been read.
            const int r = d.isVisible() ? -1 : d.result();
            d.hide();
            return r;
        });
        QVERIFY(fx.skriv(T("Kassekvittering")));
        // Cash is due in whole kroner: 451.25 becomes 451, and 500 - 451 = 49, not 48.75.
        QVERIFY(fx.prompt.texts().contains(T("Vil du utbetale kr. 49,00 i kontanter til kunde?")));
        QStringList betalt;
        // Ordered by id, so the list follows the order of posting: the money received first, then
        // the change.
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select be_bf_id, be_belop from betaling where be_or_id = 10 order by be_id"));
        while (q.next())
            betalt << QStringLiteral("%1 %2")
                          .arg(q.value(0).toInt())
                          .arg(q.value(1).toDouble(), 0, 'f', 2);
        // The change is a payment of its own with a negative amount, so the sum is 500 - 49 =
        // 451.00.
        QCOMPARE(betalt, (QStringList{QStringLiteral("1 500.00"), QStringLiteral("1 -49.00")}));
        QCOMPARE(fx.status(), 4);
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        QVERIFY(!fx.miljo.utskrifter.at(0).tekst.contains(QStringLiteral("KOPI")));
    }

    // A cash receipt names every payment that is not cash by its payment form, each on a
    // line of its own with its stored amount; cash prints as received and given back.
    // What the paper shows of the payments adds up to the stored total, to the øre.
    void receiptNamesEachPayment_data()
    {
        QTest::addColumn<bool>("finansiert");
        // Payments "form amount" the payment dialog takes; none: the print path
        // takes the full payment itself (form 1, or 120 for a financed sale).
        QTest::addColumn<QStringList>("betalinger");
        // The payment lines on paper, "caption amount", "Tilbake" counting against.
        QTest::addColumn<QStringList>("linjer");
        // Each row's payments come to 451.25, the one tyre with VAT and without rounding, so no
        // balance is left in any of them. A new row has to keep to that sum.
        QTest::newRow("cash only") << false << QStringList{}
                                   << QStringList{T("Kontant mottatt 451,25")};
        QTest::newRow("card only") << false << QStringList{T("2 451.25")}
                                   << QStringList{T("Bankkort 451,25")};
        QTest::newRow("financed") << true << QStringList{} << QStringList{T("Instabank 451,25")};
        QTest::newRow("cash and card")
            << false << QStringList{T("2 251.25"), T("1 200")}
            << QStringList{T("Bankkort 251,25"), T("Kontant mottatt 200,00")};
        // Cash received and change are two lines on paper: 201.25 + 300 - 50 = 451.25. Netted into
        // one cash line of 250 the sum would still be right, but the row would fail on its
        // captions.
        QTest::newRow("card, cash and change")
            << false << QStringList{T("2 201.25"), T("1 300"), T("1 -50")}
            << QStringList{T("Bankkort 201,25"), T("Kontant mottatt 300,00"),
                           T("Tilbake 50,00")};
        // Payment forms 3, 4 and 200: 100.10 + 100.15 + 251.00 = 451.25. The two cards must not be
        // merged, though both are cards.
        QTest::newRow("two cards and a key-cabinet payment")
            << false << QStringList{T("3 100.10"), T("4 100.15"), T("200 251")}
            << QStringList{T("Visa 100,10"), T("MasterCard 100,15"),
                           T("Betales via Sharebox 251,00")};
    }
    // Follows each payment from posting to paper: the captions must be there once with their
    // amount, unused payment forms must be absent, and the paper's sum must equal both the stored
    // payments and the stored total.
    void receiptNamesEachPayment()
    {
        QFETCH(bool, finansiert);
        QFETCH(QStringList, betalinger);
        QFETCH(QStringList, linjer);
        Fixture fx;
        // The dialog is switched on only for rows that list payments. The others show that the
        // print path picks the form itself, and that the dialog then stays away.
        fx.sql(QStringLiteral("update innstill set in_vis_ordrebetaling = %1;")
                   .arg(betalinger.isEmpty() ? 0 : 1));
        fx.dm->tblInnstill->refresh();
        Driftsmodus().bConectoSalg = finansiert; // a financed sale is being completed
        fx.miljo.betaling = QDialog::Accepted;
        fx.miljo.dialogBetalinger = betalinger;
        fx.ordre(2, 500, 1);
        QVERIFY(fx.skriv(T("Kassekvittering")));
        QCOMPARE(fx.status(), 4);
        QCOMPARE(fx.miljo.betalingVist, betalinger.isEmpty() ? 0 : 1);
        // Form and amount are joined into one text, so a second payment or a wrong form fails the
        // same comparison. A financed sale must be posted on form 120, a plain one on form 1.
        if (betalinger.isEmpty())
            QCOMPARE(fx.scalar(QStringLiteral("select string_agg(be_bf_id || ' ' || be_belop, "
                                              "',') from betaling where be_or_id = 10"))
                         .toString(),
                     finansiert ? T("120 451.25") : T("1 451.25"));

        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = utskriftstekst(fx.miljo.utskrifter.at(0).tekst);
        // The standard receipt names the forms one by one, so the common caption may not appear on
        // it.
        QVERIFY2(!tekst.contains(T("Kort / annet")), qPrintable(tekst));
        qint64 paPapiret = 0;
        QStringList ledetekster;
        for (const QString &l : std::as_const(linjer)) {
            // The amount follows the last space; captions hold spaces themselves, as in "Kontant
            // mottatt 200,00". An expected amount of 1 000 or more would be cut at its grouping
            // space, and this table has none.
            const int mellom = int(l.lastIndexOf(QLatin1Char(' ')));
            const QString ledetekst = l.left(mellom);
            ledetekster << ledetekst;
            const double belop = belopEtter(tekst, ledetekst);
            QVERIFY2(!std::isnan(belop), qPrintable(l + QStringLiteral(" in\n") + tekst));
            // The expected line goes through the same parser as the paper, so both are read by the
            // same rules.
            QCOMPARE(ore(belop), ore(belopEtter(l, ledetekst)));
            // A caption printed twice would mean that one payment was shown twice, which the
            // lookup above would miss, since it takes the first match.
            QCOMPARE(int(tekst.count(ledetekst)), 1);
            // Change prints as a positive amount under its own caption, so it has to be
            // subtracted: 201.25 + 300.00 - 50.00.
            paPapiret += ledetekst == T("Tilbake") ? -ore(belop) : ore(belop);
        }
        // No payment form prints that was not used.
        QSqlQuery f = fx.dm->dbMain->exec(QStringLiteral("select bf_navn from betalingsform"));
        // Goes through the payment forms in the database and not a fixed list, so a form added to
        // the seed data is covered too.
        while (f.next()) {
            const QString navn = f.value(0).toString();
            bool brukt = false;
            for (const QString &l : std::as_const(ledetekster))
                brukt = brukt || l == navn;
            // Only a name at the start of a line with a number right after it counts as a payment
            // line. That keeps a form's name elsewhere in the text from failing the test, as when
            // it merely begins a longer caption.
            if (!brukt && !navn.isEmpty())
                QVERIFY2(!QRegularExpression(QStringLiteral("(^|\\n)") +
                                             QRegularExpression::escape(navn) +
                                             QStringLiteral("\\s+-?\\d"))
                              .match(tekst)
                              .hasMatch(),
                         qPrintable(navn + QStringLiteral(" in\n") + tekst));
        }
        // The payments on paper add up to the stored payments and the stored total.
        const qint64 lagretTotal = ore(
            fx.scalar(QStringLiteral("select or_sum_inkl_mva + or_sum_oreavr from ordre "
                                     "where or_id = 10"))
                .toDouble());
        // Includes the negative rows for change, so the sum is what the shop kept.
        const qint64 lagretBetalt = ore(
            fx.scalar(QStringLiteral("select sum(be_belop) from betaling where be_or_id = 10"))
                .toDouble());
        QCOMPARE(paPapiret, lagretBetalt);
        QCOMPARE(paPapiret, lagretTotal);
        QCOMPARE(ore(belopEtter(tekst, T("TOTALT"))), lagretTotal);
        // NaN means that the caption has no amount after it: a receipt paid in full prints no
        // balance.
        QVERIFY(std::isnan(belopEtter(tekst, T("Saldo"))));
    }

    // A shop's own receipt that still prints every payment but cash under one common
    // caption keeps doing so, a financed sale included.
    void ownReceiptWithTheCommonCaption()
    {
        Fixture fx;
        // The fixture has just installed the standard receipt under this name. It is rewritten in
        // place before the print, so the job finds it as its usual form.
        const QString fil = fx.miljo.formularer + QStringLiteral("Kassekvittering.KAS");
        QFile inn(fil);
        QVERIFY(inn.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(inn.readAll());
        inn.close();
        // The dot must match line breaks because the band spans several lines, and the match is
        // lazy so that it ends at the first closing tag instead of swallowing the bands that
        // follow.
        const QRegularExpression band(
            QStringLiteral("<band type=\"summary\" name=\"qrbBetaling\".*?</band>"),
            QRegularExpression::DotMatchesEverythingOption);
        // Without this check a renamed band would make the replacement do nothing, and the test
        // would go on with the standard form.
        QVERIFY(band.match(xml).hasMatch());
        // The new band prints one sum for every payment but cash, and only when it is not 0. The
        // comparison sign is escaped because it stands in an XML attribute.
        xml.replace(band,
                    T("<band type=\"summary\" name=\"qrbAnnet\" height=\"5\" "
                      "printWhen=\"BELOP.ANNET &lt;&gt; 0\">"
                      "<label x=\"0\" y=\"0.5\" w=\"40\" h=\"4.5\">Kort / annet</label>"
                      "<expr x=\"40\" y=\"0.5\" w=\"32\" h=\"4.5\" align=\"right\" "
                      "expr=\"BELOP.ANNET\" format=\"#,##0.00\"/></band>"));
        // Truncated, since the new text may be shorter than the old and a leftover tail would
        // spoil the XML.
        QFile ut(fil);
        QVERIFY(ut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ut.write(xml.toUtf8());
        ut.close();
        // A financed sale is posted on payment form 120, which is not cash and so belongs under
        // the common caption.
        Driftsmodus().bConectoSalg = true;
        fx.ordre(2, 500, 1);
        QVERIFY(fx.skriv(T("Kassekvittering")));
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = utskriftstekst(fx.miljo.utskrifter.at(0).tekst);
        QCOMPARE(ore(belopEtter(tekst, T("Kort / annet"))), ore(451.25));
        // The name of the payment form would be on the paper if the standard band were still in
        // use or printed beside the replaced one.
        QVERIFY2(!tekst.contains(T("Instabank")), qPrintable(tekst));
    }

    // Every order of the table, made line by line as the clerk makes it, paid as it says and
    // printed: the order window's totals, the stored sums, the payments and the paper agree
    // with the figures worked out by hand, to the øre.
    void paperAgreesWithTheOrder_data()
    {
        QTest::addColumn<int>("rad");
        // Only the index travels through the test data, so the struct needs no metatype
        // registration; the test looks the row up again.
        for (int i = 0; i < belopsordrer().size(); ++i)
            QTest::newRow(belopsordrer().at(i).navn) << i;
    }
    void paperAgreesWithTheOrder()
    {
        QFETCH(int, rad);
        const Belopsordre &o = belopsordrer().at(rad);
        Fixture fx;
        fx.sql(T(belopRows));
        // The dialog is on for the three ways of paying that go through it and off for the others.
        // belopRows must run first, since it brings the articles and the material rate, and the
        // refresh below picks up both updates at once.
        fx.sql(
            QStringLiteral("update innstill set in_oreavrunding = %1, in_vis_ordrebetaling = %2;")
                .arg(o.avrunding ? 1 : 0)
                .arg(o.betaling == Belopsordre::Direkte || o.betaling == Belopsordre::Ingen ? 0
                                                                                            : 1));
        fx.dm->tblInnstill->refresh();
        fx.sql(QStringLiteral(
                   "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                   "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                   "or_internfaktura, or_vare_alltid_med) values "
                   "(10, 1010, 500, %1, 1, 100, localtimestamp, 2, 25, 1, 7, 0, 1);")
                   .arg(o.bt));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        // The lines are entered through the dataset the order window uses, so prices and totals
        // come from the order module. Inserting them by SQL would pass by the very calculation
        // under test.
        Query &l = *fx.om->qryOrdrelinje;
        for (const auto &[va, antall] : o.linjer) {
            l.append();
            l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(QString::fromLatin1(va));
            l.fieldByName(QStringLiteral("OL_BESTILT")).setValue(antall);
            l.fieldByName(QStringLiteral("OL_LEVERT")).setValue(antall);
            l.post();
        }
        // EnsureOrdreEdit puts the order in edit mode before its fields are set, and CalcTotals
        // then works the new freight and discount into the totals.
        if (o.frakt != 0 || o.rabatt != 0) {
            fx.om->EnsureOrdreEdit(*fx.om->tblOrdre);
            fx.om->tblOrdre->fieldByName(QStringLiteral("OR_FRAKT")).setValue(o.frakt);
            fx.om->tblOrdre->fieldByName(QStringLiteral("OR_RABATT")).setValue(o.rabatt);
            fx.om->CalcTotals();
        }
        // Comes after the lines, because the price is spread over them as discount. 1100 with VAT
        // is 880 without; less the 200 that is never discounted, 680 is left for goods of 800,
        // which is 15 %.
        if (o.fastpris != 0)
            fx.om->SetFixedPrice(o.fastpris);
        // Takes the order to effectuated with rounding off, then switches rounding on before the
        // payment. The order thus enters the print call with a stored rounding of 0 and must leave
        // it with -0.40.
        if (o.effektuertUtenAvrunding) {
            fx.sql(QStringLiteral("update innstill set in_oreavrunding = 0;"));
            fx.dm->tblInnstill->refresh();
            TFakturering fakt(*fx.om);
            // Besides checking the order this moves it to effectuated, which the next line
            // confirms.
            QVERIFY(fakt.IsReadyForInvoicing());
            QCOMPARE(fx.status(), 3);
            QCOMPARE(fx.scalar(QStringLiteral("select or_sum_oreavr from ordre where or_id = 10"))
                         .toDouble(),
                     0.0);
            fx.sql(QStringLiteral("update innstill set in_oreavrunding = 1;"));
            fx.dm->tblInnstill->refresh();
            // An effectuated order offers the bulk run first: this order alone is printed.
            fx.prompt.onDialog(QStringLiteral("frmPrintDialog"), [](QDialog &d) {
                d.show();
                d.findChild<QRadioButton *>(QStringLiteral("cbCurrent"))->click();
                d.hide();
                return int(QDialog::Accepted);
            });
        }

        const bool dialog = o.betaling == Belopsordre::Kontant500 ||
                            o.betaling == Belopsordre::KontantAlt ||
                            o.betaling == Belopsordre::Kort;
        if (dialog) {
            fx.miljo.ekteBetaling = true;
            // Kontant500 has no button: its amount is typed into the cash field, and a null knapp
            // tells the handler so.
            const char *knapp = o.betaling == Belopsordre::Kort         ? "btnBetalAltKort"
                                : o.betaling == Belopsordre::KontantAlt ? "btnBetalAltKontant"
                                                                        : nullptr;
            // Queued only for the 500, the one way of paying here that gives change and so raises
            // the question.
            if (!knapp)
                fx.prompt.answer(Button::Yes); // the change is paid out
            // The handler runs later, inside PrintFormularet, so the button name is captured by
            // value.
            fx.prompt.onDialog(QStringLiteral("frmOrdrebetaling"), [knapp](QDialog &d) {
                d.show();
                if (knapp) {
                    d.findChild<QPushButton *>(QString::fromLatin1(knapp))->click();
                } else {
                    auto *kontant = d.findChild<QLineEdit *>(QStringLiteral("Bet2Belop"));
                    kontant->setFocus();
                    kontant->selectAll();
                    QTest::keyClicks(kontant, QStringLiteral("500"));
                    // The picture is taken after the amount is typed and before Return, because
                    // Return closes the dialog. Without the variable set nothing is saved.
                    const QString png = qEnvironmentVariable("MOLVEX_FORM_PNG");
                    if (!png.isEmpty()) // to look at what the clerk sees
                        d.grab().save(png + QStringLiteral("_betaling.png"));
                    QTest::keyClick(kontant, Qt::Key_Return);
                }
                // A dialog that is still open has not taken the payment, and -1 goes back instead
                // of a stale result.
                const int r = d.isVisible() ? -1 : d.result();
                d.hide();
                return r;
            });
        }
        // The fourth argument brings up the print dialog answered above, needed only when the
        // order is already effectuated. The job follows the terms of payment: 1 gives a receipt,
        // the others an invoice.
        QVERIFY(fx.u->PrintFormularet(-1, 1, false, o.effektuertUtenAvrunding,
                                      o.bt == 1 ? T("Kassekvittering") : T("Faktura"), QString()));
        QCOMPARE(fx.status(), 4);

        // The order window.
        auto total = [&fx](const char *f) {
            // memOrdreTotal is the module's own totals record, so this checks what the order
            // window shows apart from what the database holds.
            return fx.om->memOrdreTotal->fieldByName(QString::fromLatin1(f)).asFloat();
        };
        QCOMPARE(ore(total("SUM_INKL_MVA")), ore(o.total));
        QCOMPARE(ore(total("SALDO")), ore(o.saldo));
        // The database.
        QSqlQuery q = fx.dm->dbMain->exec(QStringLiteral(
            "select or_sum_inkl_mva, or_sum_oreavr, "
            "(select coalesce(sum(be_belop), 0) from betaling where be_or_id = or_id) "
            "from ordre where or_id = 10"));
        QVERIFY(q.next());
        QCOMPARE(ore(q.value(0).toDouble()), ore(o.lagretInkl));
        QCOMPARE(ore(q.value(1).toDouble()), ore(o.lagretAvr));
        QCOMPARE(ore(q.value(2).toDouble()), ore(o.betalt));
        // The stored figures must give the balance by themselves: 224.40 - 0.40 - 224.00 = 0, or
        // 1181.25 - 0.25 - 0 = 1181.00 for an unpaid invoice.
        QCOMPARE(ore(q.value(0).toDouble() + q.value(1).toDouble() - q.value(2).toDouble()),
                 ore(o.saldo));
        // The paper.
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = utskriftstekst(fx.miljo.utskrifter.at(0).tekst);
        QVERIFY2(tekst.contains(QString::fromLatin1(o.dokument)), qPrintable(tekst));
        if (o.bt == 1) {
            QCOMPARE(ore(belopEtter(tekst, T("TOTALT"))), ore(o.trykt));
            // A receipt that is paid in full prints no balance line. NaN is turned into 0 before
            // the conversion, as ore cannot take it.
            const double rest = belopEtter(tekst, T("Saldo"));
            QCOMPARE(ore(std::isnan(rest) ? 0 : rest), ore(o.tryktRest));
        } else {
            // The caption follows the sign: a credit note prints what the customer has to his
            // credit, an invoice what he has to pay. The amount keeps its minus under both.
            const QString ledetekst = o.trykt < 0 ? T("Til gode") : T("Å betale");
            QCOMPARE(ore(belopEtter(tekst, ledetekst)), ore(o.trykt));
            // With the colon these are other captions than those above: the amount due is printed
            // in a second place and must agree there too.
            QCOMPARE(ore(belopEtter(tekst, o.trykt < 0 ? T("Til gode:") : T("Beløp:"))),
                     ore(o.tryktRest));
        }
        for (const QString &t : o.tekster) {
            // Split at the last space so that the gap before the final part may have any width,
            // since the PDF text pads its columns. "2 x 400,00 -15 %" is split before the percent
            // sign and still matches.
            const int mellom = int(t.lastIndexOf(QLatin1Char(' ')));
            const QRegularExpression re(QRegularExpression::escape(t.left(mellom)) +
                                        QStringLiteral("\\s+") +
                                        QRegularExpression::escape(t.mid(mellom + 1)));
            QVERIFY2(re.match(tekst).hasMatch(), qPrintable(t + QStringLiteral(" in\n") + tekst));
        }
        // The goods carry the whole discount and the never-discounted line none; the totals alone
        // would not show a discount spread over both.
        if (o.fastpris != 0) {
            QStringList rabatter;
            for (int r = 0; r < l.rowCount(); ++r)
                rabatter << QString::number(
                    l.valueAt(r, l.fieldByName(QStringLiteral("OL_RABATTPROSENT"))).toDouble());
            QCOMPARE(rabatter, (QStringList{T("15"), T("0")}));
        }
        const QString png = qEnvironmentVariable("MOLVEX_FORM_PNG");
        // u0.pdf is the only print of this test. The row number in the picture's name keeps the
        // rows from overwriting each other.
        if (!png.isEmpty()) // to look at the printed form
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                               fx.miljo.mappe + QStringLiteral("/u0.pdf"),
                               png + QLatin1Char('_') + QString::number(rad)});
    }

    // A quote and an order confirmation print the order's totals as the order window
    // shows them: 179.52 + freight 20 = 199.52, + 25 % = 249.40, to whole kroner 249.00.
    void quoteAndConfirmationPrintTheOrdersTotals_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<int>("status");
        QTest::newRow("quote") << T("Tilbud") << 1;
        QTest::newRow("order confirmation") << T("Ordrebekreftelse") << 2;
    }
    // Starts with SQL rows including freight, prints, and checks the totals record before the
    // paper, so a wrong calculation can be told from a wrong form. The status must be the same
    // after the print, as neither document invoices.
    void quoteAndConfirmationPrintTheOrdersTotals()
    {
        QFETCH(QString, jobb);
        QFETCH(int, status);
        Fixture fx;
        fx.sql(T(belopRows));
        fx.sql(QStringLiteral("update innstill set in_oreavrunding = 1;"));
        fx.dm->tblInnstill->refresh();
        fx.sql(QStringLiteral(
                   "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                   "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                   "or_internfaktura, or_frakt) values "
                   "(10, 1010, 500, 3, 1, 100, localtimestamp, %1, 25, 1, 7, 0, 20);"
                   "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                   "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                   "values (90001, 10, 'K1', 'Vindusviskere', 1, 1, 179.52, 0, 1, 'STK', 1);")
                   .arg(status));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        QVERIFY(fx.skriv(jobb));
        QCOMPARE(fx.status(), status);
        // 199.52 + 25 % = 249.40, to whole kroner 249.00, that is 24900 øre.
        QCOMPARE(ore(fx.om->Totals().SUM_INKL_MVA), 24900);
        const QString tekst = utskriftstekst(fx.miljo.utskrifter.at(0).tekst);
        QCOMPARE(ore(belopEtter(tekst, T("Sum inkl. MVA"))), 24900);
        QCOMPARE(ore(belopEtter(tekst, T("Frakt"))), 2000);
        QCOMPARE(ore(belopEtter(tekst, T("Sum eks. MVA"))), 19952);
        // The rounding prints with its sign: 249.00 - 249.40 = -0.40.
        QCOMPARE(ore(belopEtter(tekst, T("Øreavrunding"))), -40);
    }

    // What a Norwegian invoice must carry: the seller with organisation number, "MVA" and
    // (when registered there) "Foretaksregisteret", the buyer's full address, number and
    // dates, the lines, VAT, the amount due and KID; the odometer only for a vehicle.
    void invoiceCarriesTheLegalLines_data()
    {
        QTest::addColumn<bool>("bil");
        QTest::addColumn<bool>("foretak");
        QTest::addColumn<bool>("mva"); // the shop charges VAT
        QTest::newRow("vehicle, registered") << true << true << true;
        QTest::newRow("no vehicle, not registered") << false << false << true;
        // Here the shop's rate is 0 while the order keeps the 25 it was made with, so the VAT
        // lines are still expected and only the "MVA" after the organisation number goes.
        QTest::newRow("not VAT-registered") << false << false << false;
    }
    void invoiceCarriesTheLegalLines()
    {
        QFETCH(bool, bil);
        QFETCH(bool, foretak);
        QFETCH(bool, mva);
        Fixture fx;
        fx.sql(T(belopRows));
        // A VAT rate of 0 in the settings is what makes the shop count as not VAT-registered.
        if (!mva)
            fx.sql(QStringLiteral("update innstill set in_mvasats = 0;"));
        // Off unless the shop says so.
        if (foretak)
            fx.sql(QStringLiteral("update innstill set in_foretaksregisteret = 1;"));
        fx.dm->tblInnstill->refresh();
        fx.ordre(2);
        // The odometer is set with and without a vehicle, so its absence in the rows without a
        // registration number shows that the form holds it back and not that there was nothing to
        // print. The value goes in with its quotes, as null must stand without them.
        fx.sql(QStringLiteral("update ordre set or_levdato = '2026-12-14', or_bilregnr = %1, "
                              "or_kmstand = 84500 where or_id = 10;")
                   .arg(bil ? QStringLiteral("'EL 12345'") : QStringLiteral("null")));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        // The dates and the vehicle were written by SQL after the order was located, so the open
        // record has to be read again.
        fx.om->tblOrdre->refreshRecord();
        QVERIFY(fx.skriv(T("Faktura")));
        const QString tekst = utskriftstekst(fx.miljo.utskrifter.at(0).tekst);
        const QString kid = fx.om->tblOrdre->fieldByName(QStringLiteral("KID")).asString();
        const QString idag = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString forfall =
            QDate::currentDate().addDays(14).toString(QStringLiteral("dd.MM.yyyy"));
        // The lines wanted in every row of the table. Only the organisation number depends on the
        // row; the due date is today and the 14 days of credit.
        const QStringList maa = {T("Berg Bil og Dekk AS"),
                                 T("Industriveien 12"),
                                 T("3050 MJØNDALEN"),
                                 mva ? T("Org.nr. 987 654 321 MVA") : T("Org.nr. 987 654 321"),
                                 T("Ola Nordmann"),
                                 T("Storgata 5"),
                                 T("Postboks 77"),
                                 T("3015 DRAMMEN"),
                                 T("Fakturanr.:"),
                                 T("Fakturadato:"),
                                 T("Leveringsdato:"),
                                 T("14.12.2026"),
                                 T("Forfallsdato:"),
                                 forfall,
                                 idag,
                                 T("Vinterdekk Nokian"),
                                 T("361,00"),
                                 T("Grunnlag MVA 25 %"),
                                 T("MVA 25 % 90,25"),
                                 T("Å betale"),
                                 T("451,25"),
                                 T("KID: ") + kid,
                                 T("1503.12.34567")};
        // Runs of spaces are folded to one before the search, since the columns in the PDF text
        // are padded. It is done on a copy, as a later check needs the wide gaps.
        for (const QString &m : maa)
            QVERIFY2(QString(tekst)
                         .replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral(" "))
                         .contains(m),
                     qPrintable(m + QStringLiteral(" in\n") + tekst));
        // The plain search for the caption does not tie the number to it; here 700 must follow it
        // directly.
        QVERIFY2(tekst.contains(QRegularExpression(QStringLiteral("Fakturanr\\.:\\s+700"))),
                 qPrintable(tekst));
        QVERIFY(!kid.isEmpty());
        // Comparing with the flag tests both ways: the line must be there when the row says so and
        // must be gone when it does not.
        QCOMPARE(tekst.contains(T("Km-stand")), bil);
        QCOMPARE(tekst.contains(T("84500")), bil);
        QCOMPARE(tekst.contains(T("EL 12345")), bil);
        QCOMPARE(tekst.contains(T("Foretaksregisteret")), foretak);
        QCOMPARE(tekst.contains(T("987 654 321 MVA")), mva);
        // The column captions stand apart.
        QVERIFY2(tekst.contains(QRegularExpression(QStringLiteral("Pris\\s{2,}Rab\\. %"))),
                 qPrintable(tekst));
        const QString png = qEnvironmentVariable("MOLVEX_FORM_PNG");
        if (!png.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                               fx.miljo.mappe + QStringLiteral("/u0.pdf"),
                               png + QStringLiteral("_legal_") + QString::number(bil)});
    }

    // The work order and the packing slip print the seller's organisation number by the
    // invoice's rule: "MVA" after it only for a VAT-registered shop. The work order's form
    // prints under either of its names.
    void workOrderAndPackingSlipOrgNr_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<bool>("mva");
        QTest::addColumn<QString>("fil"); // the work order's form in the forms folder
        const QString seddel = T("Arbeidsseddel.ARB"), ordre = T("Arbeidsordre.ARB");
        QTest::newRow("work order, registered") << T("Arbeidsseddel") << true << seddel;
        QTest::newRow("work order, not registered") << T("Arbeidsseddel") << false << seddel;
        QTest::newRow("work order, older form name") << T("Arbeidsseddel") << false << ordre;
        QTest::newRow("packing slip, registered") << T("Pakkseddel") << true << seddel;
        QTest::newRow("packing slip, not registered") << T("Pakkseddel") << false << seddel;
    }
    // Both forms carry the organisation number whatever the VAT registration, so it is checked in
    // each row, and the "MVA" behind it follows the flag.
    void workOrderAndPackingSlipOrgNr()
    {
        QFETCH(QString, jobb);
        QFETCH(bool, mva);
        QFETCH(QString, fil);
        Fixture fx;
        fx.sql(T(belopRows));
        if (!mva)
            fx.sql(QStringLiteral("update innstill set in_mvasats = 0;"));
        fx.dm->tblInnstill->refresh();
        // The form is installed as Arbeidsseddel.ARB. The row with the other name renames it, so
        // only that one file is left for the job to find.
        if (fil != T("Arbeidsseddel.ARB"))
            QVERIFY(QFile::rename(fx.miljo.formularer + T("Arbeidsseddel.ARB"),
                                  fx.miljo.formularer + fil));
        // With no preferred file left, the job has to find its form in the folder by itself, under
        // whichever of the two names is there.
        fx.liste.GetFormular(T("Arbeidsseddel"))->UserPreferredFileName.clear();
        // The fixture registers no packing slip, so the job has to be added before it can print.
        testsupport::leggTilUtskriftsjobb(fx.liste, "Pakkseddel", "PAK", "");
        fx.ordre(2);
        QVERIFY(fx.skriv(jobb));
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = QString(fx.miljo.utskrifter.at(0).tekst)
                                  .replace(QRegularExpression(QStringLiteral(" {2,}")), T(" "));
        QVERIFY2(tekst.contains(jobb == T("Pakkseddel") ? T("PAKKSEDDEL") : T("ARBEIDSORDRE")),
                 qPrintable(tekst));
        QVERIFY2(tekst.contains(T("Org.nr. 987 654 321")), qPrintable(tekst));
        QCOMPARE(tekst.contains(T("987 654 321 MVA")), mva);
        // Without registration the word may not follow a space anywhere on the paper, in case it
        // is printed somewhere other than right after the number.
        QVERIFY2(!tekst.contains(T(" MVA")) || mva, qPrintable(tekst));
    }

    // Every line is rounded to the øre on its own while the totals are not, so the
    // rounded lines may miss the order's sum by an øre: the paper's lines add up to the
    // printed "Sum eks. MVA" (the stored total), the last line that carries an amount
    // taking the øre, on every form that prints line amounts.
    void lineAmountsAddUp_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bt");
        QTest::addColumn<int>("mvaberegnes");
        QTest::addColumn<QVector<double>>("priser"); // one line of quantity `antall` each
        QTest::addColumn<double>("antall");
        QTest::addColumn<QVector<int>>("mvakoder");
        QTest::addColumn<int>("bom"); // øre the lines rounded one by one are over the sum
        const QVector<double> over{100.125, 100.125, 100.125};  // 3 x 100,13 against 300,38
        const QVector<double> under{100.002, 100.002, 100.002}; // 3 x 100,00 against 300,01
        const QVector<double> hele{361, 179.52, 20};
        // In blandet the middle line has VAT code 0, so the øre has to be settled across lines
        // with and without VAT.
        const QVector<int> mva3{1, 1, 1}, blandet{1, 0, 1};
        // The lines come to 300,39 when rounded one by one, against a stored 300,38, so the last
        // line must print as 100,12.
        QTest::newRow("invoice, one øre over") << T("Faktura") << 2 << 3 << 1 << over << 1.0
                                               << mva3 << 1;
        // The other way round: 300,00 against 300,01, so the last line goes up to 100,01.
        QTest::newRow("invoice, one øre under") << T("Faktura") << 2 << 3 << 1 << under << 1.0
                                                << mva3 << -1;
        QTest::newRow("invoice, whole øre") << T("Faktura") << 2 << 3 << 1 << hele << 1.0
                                            << mva3 << 0;
        QTest::newRow("invoice without VAT") << T("Faktura") << 2 << 3 << 0 << over << 1.0
                                             << mva3 << 1;
        QTest::newRow("invoice, VAT-free line") << T("Faktura") << 2 << 3 << 1 << under << 1.0
                                                << blandet << -1;
        // With a single line there is nothing to settle: 100.125 rounds to 100,13 both as line and
        // as sum.
        QTest::newRow("invoice, a single line")
            << T("Faktura") << 2 << 3 << 1 << QVector<double>{100.125} << 1.0
            << QVector<int>{1} << 0;
        // Halves round away from zero, so the lines are -100,13 each and -300,39 in all against
        // -300,38. The difference changes sign, and the last line prints as -100,12.
        QTest::newRow("credit note") << T("Faktura") << 2 << 3 << 1 << over << -1.0 << mva3
                                     << -1;
        QTest::newRow("cash receipt") << T("Kassekvittering") << 2 << 1 << 1 << over << 1.0
                                      << mva3 << 1;
        QTest::newRow("quote") << T("Tilbud") << 1 << 3 << 1 << under << 1.0 << mva3 << -1;
        QTest::newRow("order confirmation") << T("Ordrebekreftelse") << 2 << 3 << 1 << over
                                            << 1.0 << mva3 << 1;
    }
    // Compares three things in øre: the sum the order has, the lines rounded one by one, and the
    // amounts read off the paper. The paper must add up to the first, and differ from the second
    // only in its last line.
    void lineAmountsAddUp()
    {
        QFETCH(QString, jobb);
        QFETCH(int, status);
        QFETCH(int, bt);
        QFETCH(int, mvaberegnes);
        QFETCH(QVector<double>, priser);
        QFETCH(double, antall);
        QFETCH(QVector<int>, mvakoder);
        QFETCH(int, bom);
        Fixture fx;
        fx.sql(T(belopRows));
        fx.sql(QStringLiteral(
                   "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
                   "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_mvaberegnes, or_an_id, "
                   "or_internfaktura, or_vare_alltid_med) values "
                   "(10, 1010, 500, %1, 1, 100, localtimestamp, %2, 25, %3, 7, 0, 1);")
                   .arg(bt)
                   .arg(status)
                   .arg(mvaberegnes));
        // The prices are bound as values and not written into the SQL text, so the third decimal
        // that causes the difference is kept. The names are numbered to let each line be found
        // again on paper.
        for (int i = 0; i < priser.size(); ++i)
            fx.dm->dbMain->exec(
                QStringLiteral(
                    "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                    "ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr) "
                    "values (:id, 10, 'B1', :navn, :antall, :antall, :pris, 0, :mva, 'STK', :nr)"),
                {{T("id"), 90001 + i},
                 {T("navn"), QStringLiteral("Linje nummer %1").arg(i + 1)},
                 {T("antall"), antall},
                 {T("pris"), priser.at(i)},
                 {T("mva"), mvakoder.at(i)},
                 {T("nr"), i + 1}});
        // Located only now, when the lines are in, so the module loads the order complete.
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        QVERIFY(fx.skriv(jobb));
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = utskriftstekst(fx.miljo.utskrifter.at(0).tekst);

        // The stored total: what an invoice or receipt was stored with; a quote or an
        // order confirmation prints its totals record.
        const bool fakturert = jobb == T("Faktura") || jobb == T("Kassekvittering");
        if (fakturert)
            QCOMPARE(fx.status(), 4);
        // Invoice and receipt are measured against the stored sum, the other two against the
        // module's totals, since they do not take the order on to invoiced.
        const qint64 lagret =
            fakturert
                ? ore(fx.scalar(QStringLiteral("select or_sum_eks_mva from ordre where or_id = 10"))
                          .toDouble())
                : ore(fx.om->Totals().SUM_EKS_MVA);
        // The lines rounded one by one, as they were printed before.
        qint64 hverForSeg = 0;
        for (double p : std::as_const(priser))
            hverForSeg += ore(p * antall);
        // Tests the row itself: if the prices did not give the stated difference, the checks below
        // would prove nothing about the last line.
        QCOMPARE(hverForSeg - lagret, qint64(bom));

        // The paper: each line's amount is the last amount on its line (on the cash
        // receipt, on the line below its name).
        const QStringList rader = tekst.split(QLatin1Char('\n'));
        // Anchored to the end of the line, so quantity and unit price earlier on the same line are
        // not taken for the line's amount.
        const QRegularExpression belop(QStringLiteral("(-?\\d{1,3}(?: \\d{3})*,\\d{2})\\s*$"));
        QVector<qint64> trykt;
        for (int i = 0; i < priser.size(); ++i) {
            const QString navn = QStringLiteral("Linje nummer %1").arg(i + 1);
            qsizetype rad = -1;
            // Keeps the last row that has the name; -1 is left when the line was not printed at
            // all.
            for (qsizetype r = 0; r < rader.size(); ++r)
                if (rader.at(r).contains(navn))
                    rad = r;
            QVERIFY2(rad >= 0, qPrintable(navn + T(" in\n") + tekst));
            // A receipt prints the name on one line and the figures below it, so the next row is
            // tried when the first one does not end in an amount.
            QRegularExpressionMatch m = belop.match(rader.at(rad));
            if (!m.hasMatch() && rad + 1 < rader.size())
                m = belop.match(rader.at(rad + 1));
            QVERIFY2(m.hasMatch(), qPrintable(navn + T(" in\n") + tekst));
            QString t = m.captured(1).remove(QLatin1Char(' ')).replace(QLatin1Char(','), '.');
            trykt << ore(t.toDouble());
        }
        qint64 sum = 0;
        for (qint64 t : std::as_const(trykt))
            sum += t;
        // Summed in whole øre, so the comparison is exact, and checked against the stored sum
        // before the caption on the paper.
        QCOMPARE(sum, lagret);
        QCOMPARE(ore(belopEtter(tekst, T("Sum eks. MVA"))), lagret);
        // Every line but the last as it was rounded; the last takes the øre.
        for (int i = 0; i < priser.size(); ++i)
            QCOMPARE(trykt.at(i), ore(priser.at(i) * antall) - (i == priser.size() - 1 ? bom : 0));
    }

    // A range of invoice numbers prints each invoice found on its own job's form,
    // skipping the numbers that do not exist; a range upside down prints nothing.
    void invoiceRange_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        QTest::addColumn<QStringList>("titler");
        QTest::addColumn<QString>("egenForm"); // the customer's own invoice form
        // Only 700 and 701 exist. 699 and 702 lie at the ends of the range, so a missing number
        // neither stops the run nor prints an empty form.
        QTest::newRow("both and a gap")
            << T("699") << T("702") << QStringList{T("FAKTURA"), T("KVITTERING")} << QString();
        QTest::newRow("one") << T("701") << T("701") << QStringList{T("KVITTERING")} << QString();
        QTest::newRow("upside down") << T("702") << T("699") << QStringList() << QString();
        QTest::newRow("customer's own form")
            << T("700") << T("700") << QStringList{T("FAKTURA giro")} << T("Faktura_med_giro.FAK");
    }
    // Asks for the invoice job throughout, yet order 12 with cash terms must come out as a
    // receipt: each order's own terms decide the form, not the job chosen in the dialog.
    void invoiceRange()
    {
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(QStringList, titler);
        QFETCH(QString, egenForm);
        Fixture fx;
        // Set before the orders are located. In most rows the name is empty and the customer
        // counts as having no form of its own.
        fx.dm->dbMain->exec(
            QStringLiteral("update kunde set ku_fakturaformular = :f where ku_id = 500"),
            {{QStringLiteral("f"), egenForm}});
        // Both orders go in as already invoiced, status 4 with number and date, so the run only
        // prints again. Order 11 is on credit and order 12 is a cash sale.
        fx.sql(QStringLiteral(
            "insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, "
            "or_fra_av_ku_id, or_dato, or_status, or_mvasats, or_an_id, or_internfaktura, "
            "or_fakturanr, or_fakturadato) values "
            "(11, 1011, 500, 3, 1, 100, localtimestamp, 4, 25, 7, 0, 700, localtimestamp),"
            "(12, 1012, 500, 1, 1, 100, localtimestamp, 4, 25, 7, 0, 701, localtimestamp);"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 11));
        // Capturing by reference is enough, as the dialog opens and closes within the
        // PrintFormularet call below while fra and til are in scope.
        fx.prompt.onDialog(QStringLiteral("frmPrintDialog"), [&](QDialog &d) {
            d.show();
            d.findChild<QRadioButton *>(QStringLiteral("cbRange"))->click();
            d.findChild<QLineEdit *>(QStringLiteral("edFra"))->setText(fra);
            d.findChild<QLineEdit *>(QStringLiteral("edTil"))->setText(til);
            d.hide();
            return int(QDialog::Accepted);
        });
        QVERIFY(fx.u->PrintFormularet(-1, 1, false, true, T("Faktura"), QString()));
        QStringList gitt;
        // The giro form also has the word FAKTURA, so that is tested first and the word giro, in
        // any case, then tells the two apart. Anything without FAKTURA is taken for the receipt.
        for (const auto &u : fx.miljo.utskrifter)
            gitt << (u.tekst.contains(QStringLiteral("FAKTURA"))
                         ? (u.tekst.toLower().contains(QStringLiteral("giro")) ? T("FAKTURA giro")
                                                                               : T("FAKTURA"))
                         : T("KVITTERING"));
        QCOMPARE(gitt, titler);
        // Order 12 is a cash sale with no payment stored; printing it again as part of a range
        // must not take one.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from betaling")).toInt(), 0);
        QCOMPARE(fx.miljo.gjenopprettet, 1);
    }

    // The preview shows the form once, whatever the copies.
    void previewShowsOnce()
    {
        Fixture fx;
        // The preview switch is stored per job, so only the quote is affected. init clears it
        // before the next test.
        Registry().writeBool(QStringLiteral("Printjob\\Tilbud"), QStringLiteral("Preview"), true);
        fx.ordre(0);
        QVERIFY(fx.skriv(T("Tilbud"), 3));
        // Three copies are asked for, and one page view is kept.
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        QVERIFY(fx.miljo.utskrifter.at(0).forhandsvist);
    }

    // A fault while printing passes to the caller after the state is restored; the
    // invoice made before it stays invoiced.
    void faultWhilePrintingKeepsTheInvoice()
    {
        Fixture fx;
        // All invoice forms go, not just the standard one, so the job cannot fall back on another
        // and must fail when it loads its form.
        for (const QString &f : QDir(fx.miljo.formularer).entryList({QStringLiteral("*.FAK")}))
            QVERIFY(QFile::remove(fx.miljo.formularer + f));
        fx.ordre(2);
        bool feilet = false;
        // The error has to come out of the call; the flag keeps the checks below outside the try
        // block, where they look at the state after it has passed through.
        try {
            fx.skriv(T("Faktura"));
        } catch (const Error &) {
            feilet = true;
        }
        QVERIFY(feilet);
        // The invoicing is finished and stored before the form is loaded, so a missing form does
        // not undo it. The number stays used, and the order can be printed again later.
        QCOMPARE(fx.status(), 4);
        QCOMPARE(fx.miljo.utskrifter.size(), 0);
        QCOMPARE(fx.miljo.gjenopprettet, 1);
        QVERIFY(fx.om->bCheckQty);
    }

    // An effectuated order preselects "Alle effektuerte": the run invoices every
    // effectuated credit order and prints each once.
    void bulkRunInvoicesTheEffectuatedOrders()
    {
        Fixture fx;
        // Status 3 is what makes the bulk run the preselected choice; the order is invoiced
        // although no dialog is answered here.
        fx.ordre(3);
        QVERIFY(fx.skriv(T("Faktura")));
        QCOMPARE(fx.status(), 4);
        QCOMPARE(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).toInt(),
            700);
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        QVERIFY2(fx.miljo.utskrifter.at(0).tekst.contains(QStringLiteral("FAKTURA")),
                 qPrintable(fx.miljo.utskrifter.at(0).tekst));
        // The bulk run uses the same tray for the first copy as a single print does.
        QCOMPARE(fx.miljo.utskrifter.at(0).skuff, 4);
        QCOMPARE(fx.miljo.gjenopprettet, 1);
    }

    // A quote prints without touching the order.
    void quotePrintsWithoutChangingStatus()
    {
        Fixture fx;
        fx.ordre(0);
        QVERIFY(fx.skriv(T("Tilbud")));
        QCOMPARE(fx.status(), 0);
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        QVERIFY(
            fx.scalar(QStringLiteral("select or_fakturanr from ordre where or_id = 10")).isNull());
    }

    // One copy per print call: the first on tray 1, the rest on tray 2; every further
    // copy of a cash receipt carries the copy mark.
    void copiesPrintOneByOne_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<int>("bt");
        QTest::newRow("invoice") << T("Faktura") << 3;
        QTest::newRow("cash receipt") << T("Kassekvittering") << 1;
    }
    // Looks at tray and copy mark of each print by itself. An invoice never gets the mark here, so
    // the same three copies must behave differently for the two jobs.
    void copiesPrintOneByOne()
    {
        QFETCH(QString, jobb);
        QFETCH(int, bt);
        Fixture fx;
        fx.ordre(2, 500, bt);
        QVERIFY(fx.skriv(jobb, 3));
        QCOMPARE(fx.miljo.utskrifter.size(), 3);
        // The entries at index 1 and 2 of bins: 4 for the first copy, 7 for both later ones.
        QCOMPARE(fx.miljo.utskrifter.at(0).skuff, 4);
        QCOMPARE(fx.miljo.utskrifter.at(1).skuff, 7);
        QCOMPARE(fx.miljo.utskrifter.at(2).skuff, 7);
        const bool kasse = jobb == QLatin1String("Kassekvittering");
        QVERIFY(!fx.miljo.utskrifter.at(0).tekst.contains(QStringLiteral("KOPI")));
        QCOMPARE(fx.miljo.utskrifter.at(1).tekst.contains(QStringLiteral("KOPI")), kasse);
        QCOMPARE(fx.miljo.utskrifter.at(2).tekst.contains(QStringLiteral("KOPI")), kasse);
    }

    // The delivery steps run in their order around the printing of one document; an
    // invoice sent by the delivery offers takes one copy off the paper.
    void deliverySteps_data()
    {
        QTest::addColumn<QString>("jobb");
        QTest::addColumn<int>("bt");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kopier");
        QTest::addColumn<int>("levert");
        QTest::addColumn<QStringList>("steg");
        // The steps run before the paper: drawer, mail file, electronic copy, receipt file and
        // delivery offer, then the print. The drawer step belongs to the cash receipt alone.
        QTest::newRow("cash receipt") << T("Kassekvittering") << 1 << 2 << 1 << 0
                                      << QStringList{T("skuff 1"), T("mail Kassekvittering"),
                                                     T("kopi Kassekvittering"), T("kvittering 1"),
                                                     T("levering Kassekvittering 1"), T("print")};
        QTest::newRow("reprinted cash receipt")
            << T("Kassekvittering") << 1 << 4 << 1 << 0
            << QStringList{T("skuff 0"), T("mail Kassekvittering"), T("kopi Kassekvittering"),
                           T("kvittering 0"), T("levering Kassekvittering 0"), T("print")};
        // Two copies give two prints, and the offsetting of credit notes comes once, after the
        // last of them. It is expected only when the invoice was made by this call, not in the
        // reprint row.
        QTest::newRow("invoice, two copies")
            << T("Faktura") << 3 << 2 << 2 << 0
            << QStringList{T("mail Faktura"), T("kopi Faktura"), T("kvittering 1"),
                           T("levering Faktura 1"), T("print"), T("print"), T("kreditnota")};
        // One copy ordered and one invoice sent electronically: 1 - 1 = 0, so nothing prints, but
        // the credit notes are still offset.
        QTest::newRow("invoice sent as e-invoice")
            << T("Faktura") << 3 << 2 << 1 << 1
            << QStringList{T("mail Faktura"), T("kopi Faktura"), T("kvittering 1"),
                           T("levering Faktura 1"), T("kreditnota")};
        QTest::newRow("reprinted invoice")
            << T("Faktura") << 3 << 4 << 1 << 0
            << QStringList{T("mail Faktura"), T("kopi Faktura"), T("kvittering 0"),
                           T("levering Faktura 0"), T("print")};
        QTest::newRow("work order") << T("Arbeidsseddel") << 3 << 2 << 1 << 0
                                    << QStringList{T("mail Arbeidsseddel"), T("kopi Arbeidsseddel"),
                                                   T("kvittering 0"),
                                                   T("levering Arbeidsseddel 0"), T("print")};
    }
    // The whole list of steps is compared at once, so a step that is missing, doubled or out of
    // place fails the row.
    void deliverySteps()
    {
        QFETCH(QString, jobb);
        QFETCH(int, bt);
        QFETCH(int, status);
        QFETCH(int, kopier);
        QFETCH(int, levert);
        Fixture fx;
        fx.miljo.levert = levert;
        fx.ordre(status, 500, bt);
        // An order inserted straight into status 4 has not been through invoicing, so it lacks the
        // number and dates a reprint needs; they are put in by hand.
        if (status == 4)
            fx.sql(QStringLiteral("update ordre set or_fakturanr = 650, or_fakturadato = "
                                  "localtimestamp, or_forfallsdato = localtimestamp where or_id = 10;"));
        QVERIFY(fx.om->LocateOrder(QStringLiteral("OR_ID"), 10));
        QVERIFY(fx.skriv(jobb, kopier));
        QTEST(fx.miljo.steg, "steg");
        // Each invoice sent takes exactly one copy off the paper.
        QCOMPARE(int(fx.miljo.utskrifter.size()), kopier - levert);
    }

    // The customer's own invoice form wins over the dialog's; one naming a missing file
    // is ignored.
    void customersOwnInvoiceForm_data()
    {
        QTest::addColumn<QString>("formular");
        QTest::addColumn<bool>("giro");
        QTest::newRow("own form") << T("Faktura_med_giro.FAK") << true;
        QTest::newRow("missing form") << T("Borte.FAK") << false;
        QTest::newRow("none") << QString() << false;
    }
    // The form is recognised by the word giro in the text, searched in lower case. The missing
    // file must lead back to the standard invoice without an error, so in all three rows exactly
    // one document prints.
    void customersOwnInvoiceForm()
    {
        QFETCH(QString, formular);
        QFETCH(bool, giro);
        Fixture fx;
        fx.dm->dbMain->exec(
            QStringLiteral("update kunde set ku_fakturaformular = :f where ku_id = 500"),
            {{QStringLiteral("f"), formular}});
        fx.ordre(2);
        QVERIFY(fx.skriv(T("Faktura")));
        QCOMPARE(fx.miljo.utskrifter.size(), 1);
        const QString tekst = fx.miljo.utskrifter.at(0).tekst.toLower();
        QVERIFY2(tekst.contains(QStringLiteral("giro")) == giro, qPrintable(tekst));
    }

    // The work copy of order lines is this session's own: printing empties it and leaves
    // the table other workstations see alone.
    void scratchTableIsOurOwn()
    {
        Fixture fx;
        fx.ordre(0);
        // No temporary table exists in this session yet, so the plain name reaches the shared
        // table in the public schema. The row stands for one that belongs to another workstation.
        fx.sql(QStringLiteral("insert into ordrelinje_tmp (ol_id, ol_or_id) values (1, 99);"));
        QVERIFY(fx.skriv(T("Tilbud")));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from public.ordrelinje_tmp")).toInt(),
                 1);
        // After the first print the plain name means the session's temporary table, which
        // PostgreSQL looks up before public. This count is 0 while the row in public is still
        // there.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje_tmp")).toInt(), 0);
        // The same statement now lands in the session's own table. The row is a leftover with this
        // order's id, which the next print has to clear away.
        fx.sql(QStringLiteral("insert into ordrelinje_tmp (ol_id, ol_or_id) values (2, 10);"));
        QVERIFY(fx.skriv(T("Tilbud")));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from ordrelinje_tmp")).toInt(), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from public.ordrelinje_tmp")).toInt(),
                 1);
    }
};

// With Qt Widgets in use this makes a QApplication, which the dialogs and typed keys need. The
// .moc file is included below because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_MAIN(tst_Utskrift)
#include "tst_utskrift.moc"
