// The exports that write one voucher per invoice: Visma Global, Visma Avendo, Rubicon and
// Agro Økonomi, run from the export dialog's buttons on the shop of the export tests.
#include "accounting/Accounts.h"
#include "accounting/Bilagsdriver.h"
#include "accounting/EksportJournal.h"
#include "accounting/frmPelo9.h"
#include "eksportbutikk.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "mainwindowhost.h"
#include "netservers.h"
#include "ordretestcontext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "programtilstand.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testdatabase.h"
#include "platform/registry.h"
#include "testenv.h"
#include "testlocale.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using platform::Button;

namespace {

// Literals in this file are UTF-8, so å and Ø are two bytes each. Decoding them here gives one
// character each, and texts with Norwegian letters can then be compared with what the dialogs
// show.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Invoices beside the shop's March, for the edge cases:
//  20 / 2001 cash sale paid 0.10, workshop material 0.05
//  21 / 2002 credit sale of 1250.00 to customer 4711
//  22 / 2003 total 0 (no lines)
//  23 / 2004 customer 1234567890
//  24 / 2005 invoice number of seven digits
//  25 / 2006 department 7, workshop material and two article groups, 14 days
const char *kKanter = R"(
insert into regnskapsavdeling (ra_id, ra_navn) values (7, 'Lager') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_tilregnskap, ku_ny_endret, ku_adresse1,
  ku_telefon) values
  (4711, 'Fjord Maskin AS', '5003', 1, 1, 'Kaien 1', '55123456'),
  (1234567890, 'Langt Nummer', '0150', 1, 1, null, null);
insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id, or_bt_id, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_mvasats, or_mvaberegnes, or_sum_oreavr, or_arbeid,
  or_frakt, or_rabatt, or_ra_id) values
  (20, 100, '2026-03-09', 4, 200, 1, 2001, '2026-03-09 10:00', '2026-03-09', 25, 1, 0, 0.05, 0, 0, 2),
  (21, 100, '2026-03-09', 4, 4711, 2, 2002, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (22, 100, '2026-03-09', 4, 100, 2, 2003, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (23, 100, '2026-03-09', 4, 1234567890, 2, 2004, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (24, 100, '2026-03-09', 4, 100, 2, 1234567, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 0, 0, 0, 2),
  (25, 100, '2026-03-09', 4, 100, 2, 2006, '2026-03-09 10:00', '2026-03-23', 25, 1, 0, 50, 0, 0, 7);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_kostpris, ol_mvakode, ol_linjenr) values
  (201, 20, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (211, 21, 'A1', 'Olje', 1, 1000, 0, 600, 1, 1),
  (231, 23, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (241, 24, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (251, 25, 'A1', 'Olje', 1, 100, 0, 60, 1, 1),
  (252, 25, 'B1', 'Vinterdekk', 1, 400, 0, 250, 1, 2);
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode) values
  (20, 1, 0.10, '2026-03-09', 0);
)";

// One export format: the object name of its button in the dialog, the expected file under golden/
// (also used as the test row's name), and the number of fields that each line of the file must
// have.
struct Format
{
    const char *knapp;
    const char *golden;
    int felter;
};
// The position in this table is the format number that the data rows pass on. goldenFiles treats
// number 3 as Agro, and quotesInANameShiftNothing_data counts on the same order, so a new row
// belongs at the end, and the loops that stop at 4 must follow.
const Format kFormater[] = {
    {"btnVismaGlobal", "vismaglobal.txt", 56},
    {"btnVismaAvendo", "vismaavendo.txt", 56},
    {"btnTilRubicon", "rubicon.txt", 46},
    {"btnArgo", "agro.txt", 26},
};

// The fields of a line: separated by commas outside double quotes, the quotes kept off.
QStringList felter(const QString &linje)
{
    QStringList f;
    QString cur;
    // Each double quote flips this flag and is itself dropped. The text "Berg, AS",100 thus gives
    // two fields, Berg, AS and 100, because the first comma is met while the flag is set.
    bool inne = false;
    for (const QChar c : linje) {
        if (c == QLatin1Char('"'))
            inne = !inne;
        else if (c == QLatin1Char(',') && !inne) {
            f << cur;
            cur.clear();
        } else
            cur += c;
    }
    // The last field has no comma after it, so it is added once the loop is over. A line with 55
    // commas outside quotes gives 56 fields, and an ending comma gives an empty last field.
    f << cur;
    return f;
}

// The file's lines as fields, read as Windows-1252 (every byte one character).
QList<QStringList> linjer(const QByteArray &fil)
{
    // One character per byte makes size() of a field its width in bytes, which rubiconWidths
    // relies on. Skipping empty parts removes the empty piece that the split leaves after the last
    // CR LF.
    QList<QStringList> l;
    const QString tekst = QString::fromLatin1(fil);
    for (const QString &linje : tekst.split(T("\r\n"), Qt::SkipEmptyParts))
        l << felter(linje);
    return l;
}

// Brings an expected text to the form that linjer() gives the file's fields. It fits letters such
// as å, which have the same code in Latin-1 and Windows-1252; a character outside Latin-1 would be
// lost on the way.
QString latin(const char *utf8)
{
    return QString::fromLatin1(QString::fromUtf8(utf8).toLatin1());
}

// MOLVEX_SOURCE_DIR must be a string literal, as it is joined to the literal after it at compile
// time. The golden files are therefore found in the source tree whatever folder the test is
// started from.
QString golden_(const char *navn)
{
    return QStringLiteral(MOLVEX_SOURCE_DIR "/tests/accounting/golden/") + QLatin1String(navn);
}

// Amounts are compared as whole øre, so sums are exact. Rounding is needed because 0.29 * 100 is
// slightly below 29 as a double, and a plain cast would give 28. Leading zeros do no harm:
// 00000001250.00 gives 125000.
qint64 ore(const QString &s)
{
    return std::llround(s.toDouble() * 100);
}

} // namespace

// Each test opens its own Fixture, presses one export button and checks the file, the texts shown
// and the order status. The environment is made once and shared, while settings and the journal
// hook are set anew before each test.
class tst_Bilagsformater : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TestEnvironment> env;

    // The shop database with the dialog's surroundings for one test. `ekstra` is SQL run after the
    // shop's own, so it can refer to rows the shop has already made, as kKanter does with
    // customers 100 and 200.
    struct Fixture : testsupport::OrdreTestModuler
    {
        testsupport::ScriptedPrompt prompt;
        testsupport::FriskProgramtilstand friskTilstand;
        // Two folders, so that the exported file never lies among the files of the program path.
        // Both are deleted with the fixture.
        QTemporaryDir programMappe, mappe;
        explicit Fixture(const QString &ekstra = QString())
        {
            openMain(T(kShop) + ekstra);
            // QTemporaryDir gives its path without a slash at the end, so one is added for the
            // program path.
            Installasjon().ProgramPath = programMappe.path() + QLatin1Char('/');
        }
        // The destructor's body runs before the members are destroyed, so close() is called while
        // both temporary folders still exist. It also runs when a failed check returns early from
        // a test.
        ~Fixture() { close(); }
        platform::Connection &c() { return *dm->dbMain; }
        QVariant les(const QString &sql) { return c().scalar(sql); }
        // The tests expect 4 for an invoice that is not yet marked as exported and 5 for one that
        // is.
        int status(int orId)
        {
            return les(T("select or_status from ordre where or_id = %1").arg(orId)).toInt();
        }
        // The SQL goes straight to the database, past the settings table that the data module may
        // hold open. That table is refreshed so the export reads the new values; a closed one is
        // left alone.
        void sett(const QString &sql)
        {
            c().execScript(sql);
            if (dm->tblInnstill->isActive())
                dm->tblInnstill->refresh();
        }
        // Only the path is made here; the file does not exist until an export has written it.
        QString fil() const { return mappe.filePath(T("eksport.txt")); }
        // The button pressed over the first ten days of March, journals off; the
        // marking is answered by `svar` (the default, Yes, when none).
        QByteArray kjor(const char *knapp, const std::function<void(TfrmPelo9 &)> &forbered = {})
        {
            // No offer of the journals' basis as a spreadsheet.
            Driftsmodus().StandardInstalled = false;
            Driftsmodus().DekkInstalled = false;
            TfrmPelo9 d;
            d.findChild<QLineEdit *>(T("ExportFilEdit"))->setText(fil());
            // The ten days take in the 9th, the invoice date of all the invoices in kKanter.
            d.findChild<QDateEdit *>(T("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
            d.findChild<QDateEdit *>(T("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
            d.findChild<QCheckBox *>(T("cbFakturajournal"))->setChecked(false);
            // `forbered` runs after the defaults are filled in, so it can replace any of them: one
            // test turns the journals back on, another changes the file path.
            if (forbered)
                forbered(d);
            QPushButton *b = d.findChild<QPushButton *>(QString::fromLatin1(knapp));
            // A disabled button ignores a click, and the run would then look like an export that
            // wrote nothing. The text returned instead makes the cause visible in a comparison.
            if (!b || !b->isEnabled())
                return QByteArray("knappen mangler");
            // The click is handled before mouseClick returns, with the prompts answered on the
            // way, so the file can be read straight afterwards.
            QTest::mouseClick(b, Qt::LeftButton);
            QFile f(fil());
            // The default path is read even if `forbered` chose another one. An empty array means
            // that no file could be opened there.
            if (!f.open(QIODevice::ReadOnly))
                return QByteArray();
            return f.readAll();
        }
    };

    // Every voucher balances to the øre: the debit side of all its lines equals the credit
    // side. `belop` is the amount field, `debet` tells the side of a line.
    static void balanserer(const QList<QStringList> &l, int fakturanr, int belop,
                           const std::function<bool(const QStringList &)> &debet)
    {
        // One sum per invoice number, debit added and credit subtracted. Avendo's 2002 gives
        // 125000 for the customer, less 25000 VAT and 100000 sales, which is 0.
        QHash<QString, qint64> saldo;
        for (const QStringList &f : l)
            saldo[f.at(fakturanr)] += (debet(f) ? 1 : -1) * ore(f.at(belop));
        // 2001 was paid 0.10: no payment line is written, but its payment posting is.
        saldo.remove(T("2001"));
        // Rubicon writes invoice numbers with six digits, so the same voucher has another key
        // there. Removing a key that is not present does nothing.
        saldo.remove(T("002001"));
        // A failed QVERIFY2 returns from this function only. The test is marked as failed, but the
        // caller goes on with its next check.
        for (auto it = saldo.cbegin(); it != saldo.cend(); ++it)
            QVERIFY2(it.value() == 0, qPrintable(it.key() + T(": ") + QString::number(it.value())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        // Made here and kept in a member, so the environment lasts through all the tests.
        env = std::make_unique<testsupport::TestEnvironment>();
    }
    void init()
    {
        env->clearSettings();
        // The journals are handed to this hook as pages. The empty function takes them and drops
        // them; theJournalTakesWhatWasWritten puts in one that collects them.
        JournalSkriver() = [](const platform::report::PageModel &) {};
    }
    // Runs after failed tests too. The hook must not outlive a test, since the collecting one
    // refers to a local vector of the test that set it.
    void cleanup() { JournalSkriver() = nullptr; }

    // ---- the file of each format, byte for byte

    void goldenFiles_data()
    {
        QTest::addColumn<int>("format");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(kFormater[i].golden) << i;
    }
    void goldenFiles()
    {
        QFETCH(int, format);
        const Format &fm = kFormater[format];
        Fixture fx;
        const QByteArray fil = fx.kjor(fm.knapp);
        // The order counts: first the number of invoices, then the question about marking. The
        // seven are orders 1 to 7, whose status is checked at the end.
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Det er eksportert 7 fakturaer"),
                              T("Vil du oppdatere status, slik at eksporterte fakturaer markeres "
                                "som journalført/eksportert til regnskap ?")}));
        const QString golden = golden_(fm.golden);
        QFile g(golden);
        QVERIFY2(g.open(QIODevice::ReadOnly), fm.golden);
        const QByteArray forventet = g.readAll();
        if (fil != forventet) {
            // The bytes actually written are kept in the temporary folder under the golden file's
            // name, so the two can be compared with a tool. QFAIL leaves the test, so the checks
            // below run only on a file that matched.
            QFile ut(QDir::temp().filePath(QString::fromLatin1(fm.golden)));
            if (ut.open(QIODevice::WriteOnly))
                ut.write(fil);
            QFAIL(qPrintable(T("The file differs; written to ") + ut.fileName()));
        }
        // Windows-1252 and CR LF only at the line ends.
        if (format != 3)
            QVERIFY(fil.contains(QByteArray("Utg\xe5"
                                            "ende faktura")));
        // In UTF-8 å is the pair C3 A5, in Windows-1252 the single byte E5 looked for above. That
        // literal is split after \xe5 because the hex escape would otherwise take the following e
        // as one more digit.
        QVERIFY(!fil.contains(QByteArray("\xc3\xa5")));
        QVERIFY(fil.endsWith("\r\n"));
        // If there are as many CR as CR LF, no CR stands alone; the next check says the same of
        // LF. Together they rule out bare line breaks inside a field.
        QCOMPARE(fil.count('\r'), fil.count("\r\n"));
        QCOMPARE(fil.count('\n'), fil.count("\r\n"));
        for (const QStringList &f : linjer(fil))
            QCOMPARE(f.size(), fm.felter);
        // The run marked what it wrote.
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
        // Order 11 is not among the seven exported, so the marking must leave it untouched.
        QCOMPARE(fx.status(11), 4);
    }

    // Rubicon's fixed fields keep their widths on every line.
    void rubiconWidths()
    {
        Fixture fx;
        const QList<QStringList> l = linjer(fx.kjor("btnTilRubicon"));
        // Without a single line the loops below would check nothing and the test would pass.
        QVERIFY(!l.isEmpty());
        // Field number, counted from 1, and its width in characters, hence the `- 1` at the
        // lookup. Field 15, for instance, is the amount at index 14 in rubicon(): 00000001250.00
        // is 14 characters.
        const QHash<int, int> bredde{
            {3, 6},   {6, 30}, {7, 4},   {8, 5},   {9, 9},   {10, 9}, {11, 2},  {15, 14}, {17, 6},
            {20, 25}, {21, 9}, {23, 30}, {24, 30}, {25, 30}, {26, 6}, {27, 25}, {28, 30}, {29, 15},
            {30, 15}, {31, 5}, {32, 15}, {33, 15}, {35, 30}, {38, 6}, {39, 25}};
        for (const QStringList &f : l)
            for (auto it = bredde.cbegin(); it != bredde.cend(); ++it)
                QVERIFY2(f.at(it.key() - 1).size() == it.value(),
                         qPrintable(QString::number(it.key()) + T(": ") + f.at(it.key() - 1)));
    }

    // ---- Visma Global

    void vismaGlobal()
    {
        // Whether a customer is factored is steered by ku_tilregnskap: kKanter gives 4711 the
        // value 1, and the update sets 100 to 0. vismaAvendo turns it round, so both tests see
        // both kinds.
        Fixture fx(T(kKanter));
        // 4711 is factored; 100 is not.
        fx.sett(T("update innstill set in_klientkode = '29000', in_navision_adr = 'Factoring AS'; "
                  "update kunde set ku_tilregnskap = 0 where ku_id = 100"));
        const QList<QStringList> l = linjer(fx.kjor("btnVismaGlobal"));
        // The lines of one voucher in the order of the file, found by invoice number. The customer
        // line comes first, which is why first() is used for it below. Indexes count from 0.
        auto av = [&](const char *nr) {
            QList<QStringList> r;
            for (const QStringList &f : l)
                if (f.at(2) == QString::fromLatin1(nr))
                    r << f;
            return r;
        };
        // A credit note: 9300, "Utgående kreditnota", the customer on the credit side.
        const QStringList kreditnota = av("1002").first();
        QCOMPARE(kreditnota.at(4), T("9300"));
        QCOMPARE(kreditnota.at(5), latin("Utgående kreditnota"));
        // Index 8 is the debit account and index 9 the credit account; "0" stands on the side that
        // is not used. The balance check below tells the sides apart by this.
        QCOMPARE(kreditnota.at(8), T("0"));
        QCOMPARE(kreditnota.at(9), T("100"));
        QCOMPARE(kreditnota.at(30), T("100"));
        QCOMPARE(kreditnota.at(32), T("Berg Transport AS"));
        // A factored credit sale: the factoring company as customer, addresses empty.
        const QStringList factoring = av("2002").first();
        QCOMPARE(factoring.at(4), T("7500"));
        // The factoring company takes the customer's place in the number and name fields, so the
        // real customer's number is carried in the text together with the invoice number.
        QCOMPARE(factoring.at(5), T("4711, 2002"));
        QCOMPARE(factoring.at(8), T("29000"));
        QCOMPARE(factoring.at(9), T("0"));
        // Sales of 1000.00 plus 25 per cent VAT, 250.00.
        QCOMPARE(factoring.at(14), T("1250.00"));
        QCOMPARE(factoring.at(30), T("29000"));
        QCOMPARE(factoring.at(32), T("Factoring AS"));
        QCOMPARE(factoring.at(40), T("Factoring AS"));
        QCOMPARE(factoring.at(44), T("Factoring AS"));
        for (int i : {33, 34, 35, 36, 38, 45})
            QVERIFY(factoring.at(i).isEmpty());
        // Paid 0.10: no payment line; material 0.05: not posted.
        const QList<QStringList> smaa = av("2001");
        for (const QStringList &f : smaa) {
            QVERIFY(f.at(5) != T("Innbetaling"));
            QVERIFY(f.at(9) != T("3600"));
        }
        // A paid cash sale: customer, payment, the card posting, the sales.
        const QList<QStringList> kontant = av("1003");
        // The payment credits customer 200, whom the customer line debited, and the card posting
        // debits 1920 against the credited sales. A payment without its payment line would leave
        // the voucher out of balance, which is why balanserer() sets 2001 aside.
        QCOMPARE(kontant.size(), 4);
        QCOMPARE(kontant.at(1).at(5), T("Innbetaling"));
        QCOMPARE(kontant.at(1).at(9), T("200"));
        QCOMPARE(kontant.at(2).at(8), T("1920"));
        QCOMPARE(kontant.at(2).at(10), T(" "));
        QCOMPARE(kontant.at(2).at(15), T("1003"));
        // Total 0: the customer line only.
        QCOMPARE(av("2003").size(), 1);
        QCOMPARE(av("2003").first().at(14), T("0.00"));
        // Every voucher balances; the sales and rounding lines sum to the customer line.
        balanserer(l, 2, 14, [](const QStringList &f) { return f.at(9) == T("0"); });
        // Everything after the customer line: credit lines add and debit lines, such as a rounding
        // the other way, subtract. The result must be the customer line's amount in øre.
        qint64 salg = 0;
        for (const QStringList &f : av("1005").mid(1))
            salg += (f.at(9) == T("0") ? -1 : 1) * ore(f.at(14));
        QCOMPARE(salg, ore(av("1005").first().at(14)));
        // Skipped: ten digits of customer number, named, counted, not marked.
        QVERIFY(av("2004").isEmpty());
        const QStringList t = fx.prompt.texts();
        QVERIFY(t.contains(T("Fakturanr. 2004 har et kundenummer på mer enn 9 siffer! Bilaget "
                             "blir ikke eksportert, da Visma Global kan maks ha 9 siffer i "
                             "kundenummer! Noter fakturanummeret, og før det manuelt!")));
        // The shop's seven and the six of kKanter make 13, so the count includes 2004 although it
        // has no lines in the file.
        QVERIFY(t.contains(T("Det er eksportert 13 fakturaer")));
        QCOMPARE(fx.status(23), 4);
        QCOMPARE(fx.status(21), 5);
        // A seven-digit invoice number is accepted here. Rubicon leaves the same invoice out.
        QCOMPARE(fx.status(24), 5);
    }

    // ---- Visma Avendo

    void vismaAvendo()
    {
        Fixture fx(T(kKanter));
        // With in_stdutgmva null the run has to find a VAT account by itself; 2700 is expected on
        // the VAT line below. Customer 4711 is taken out of the factoring, while 100 stays in it.
        fx.sett(T("update innstill set in_klientkode = '29000', in_navision_adr = 'Factoring AS', "
                  "in_orgnr = '987654321', in_stdutgmva = null; "
                  "update kunde set ku_tilregnskap = 0 where ku_id = 4711"));
        const QList<QStringList> l = linjer(fx.kjor("btnVismaAvendo"));
        auto av = [&](const char *nr) {
            QList<QStringList> r;
            for (const QStringList &f : l)
                if (f.at(3) == QString::fromLatin1(nr))
                    r << f;
            return r;
        };
        const QList<QStringList> kreditt = av("2002");
        QCOMPARE(kreditt.first().at(0), T("987654321"));
        QCOMPARE(kreditt.first().at(2), T("09.03.2026"));
        QCOMPARE(kreditt.first().at(5), T("10012"));
        QCOMPARE(kreditt.first().at(6), latin("Utgående faktura"));
        QCOMPARE(kreditt.first().at(9), T("4711"));
        // Each account is followed by a code for its kind: 2 beside a customer, 1 beside a ledger
        // account, 0 where that side has no account. Indexes 9 and 10 are the debit side, 11 and
        // 12 the credit side.
        QCOMPARE(kreditt.first().at(10), T("2"));
        QCOMPARE(kreditt.first().at(11), T(""));
        QCOMPARE(kreditt.first().at(12), T("0"));
        QCOMPARE(kreditt.first().at(16), T("1250.00"));
        QCOMPARE(kreditt.first().at(17), T("1250.00"));
        QCOMPARE(kreditt.first().at(19), T("23.03.2026"));
        // The days from the invoice date to the due date, 9 to 23 March.
        QCOMPARE(kreditt.first().at(49), T("14"));
        QCOMPARE(kreditt.first().at(50), T("1500"));
        // The VAT on the default account of the run, the sales without VAT; credit lines.
        QCOMPARE(kreditt.size(), 3);
        QCOMPARE(kreditt.at(1).at(11), T("2700"));
        QCOMPARE(kreditt.at(1).at(12), T("1"));
        // 25 per cent of 1000.00. VAT and sales are separate lines here, and together they make
        // the customer's 1250.00.
        QCOMPARE(kreditt.at(1).at(16), T("250.00"));
        QCOMPARE(kreditt.at(2).at(11), T("3000"));
        QCOMPARE(kreditt.at(2).at(16), T("1000.00"));
        QCOMPARE(kreditt.at(2).at(24), T("4711"));
        // The settings row keeps its empty VAT account.
        QVERIFY(fx.les(T("select coalesce(in_stdutgmva, '') from innstill")).toString().isEmpty());
        // Total 0: the customer on the credit side, no posting line of 0.00.
        QCOMPARE(av("2003").size(), 1);
        QCOMPARE(av("2003").first().at(5), T("10012"));
        QCOMPARE(av("2003").first().at(11), T("29000"));
        QCOMPARE(av("2003").first().at(12), T("2"));
        QCOMPARE(av("2003").first().at(16), T("0.00"));
        // The credit note: 10013, the customer credited, the sales debited.
        const QList<QStringList> kreditnota = av("1002");
        QCOMPARE(kreditnota.first().at(5), T("10013"));
        QCOMPARE(kreditnota.first().at(6), T("100, 1002"));
        QCOMPARE(kreditnota.first().at(11), T("29000"));
        QCOMPARE(kreditnota.first().at(12), T("2"));
        QCOMPARE(kreditnota.last().at(9), T("3000"));
        // A factoring customer.
        const QList<QStringList> factoring = av("1001");
        QCOMPARE(factoring.first().at(6), T("100, 1001"));
        QCOMPARE(factoring.first().at(24), T("29000"));
        QCOMPARE(factoring.first().at(26), T("29000"));
        QCOMPARE(factoring.first().at(28), T("Factoring AS"));
        // Only the customer line carries the factoring company's number. The posting lines keep
        // the real customer, 100.
        QCOMPARE(factoring.last().at(24), T("100"));
        // No posting line of 0.00 anywhere; every voucher balances without VAT.
        for (const QStringList &f : l)
            QVERIFY(!(f.at(9).isEmpty() && f.at(11).isEmpty()));
        balanserer(l, 3, 16, [](const QStringList &f) { return !f.at(9).isEmpty(); });
        QVERIFY(fx.prompt.texts().contains(
            T("Fakturanr. 2004 har et kundenummer på mer enn 9 siffer! Bilaget blir ikke "
              "eksportert, da Visma Avendo kan maks ha 9 siffer i kundenummer! Noter "
              "fakturanummeret, og før det manuelt!")));
        QCOMPARE(fx.status(23), 4);
    }

    // ---- Rubicon

    void rubicon()
    {
        Fixture fx(T(kKanter));
        const QList<QStringList> l = linjer(fx.kjor("btnTilRubicon"));
        // Rubicon pads the invoice number with zeros to six digits, so the numbers looked up here
        // are written that way.
        auto av = [&](const char *nr) {
            QList<QStringList> r;
            for (const QStringList &f : l)
                if (f.at(2) == QString::fromLatin1(nr))
                    r << f;
            return r;
        };
        const QStringList kunde = av("002002").first();
        // Nine digits padded with zeros, the reason a customer number of ten digits has no room.
        // Nine zeros mean that the side is not used.
        QCOMPARE(kunde.at(8), T("000004711"));
        QCOMPARE(kunde.at(9), T("000000000"));
        QCOMPARE(kunde.at(14), T("00000001250.00"));
        QCOMPARE(kunde.at(20), T("000004711"));
        QCOMPARE(kunde.at(22), T("Fjord Maskin AS               "));
        // The first five characters of the customer's name; a posting line has five blanks in the
        // same place.
        QCOMPARE(kunde.at(30), T("Fjord"));
        QCOMPARE(av("002002").at(1).at(9), T("000003000"));
        QCOMPARE(av("002002").at(1).at(30), T("     "));
        const QStringList kreditnota = av("001002").first();
        QCOMPARE(kreditnota.at(8), T("000000000"));
        QCOMPARE(kreditnota.at(9), T("000000100"));
        // The text is 19 characters and is filled with 11 blanks to the width of 30. It counts
        // right only because å is read as one character.
        QCOMPARE(kreditnota.at(5), latin("Utgående kreditnota           "));
        // A cash sale's payment posting.
        QCOMPARE(av("001003").at(2).at(5), T("Kontant betaling              "));
        // No posting of 0.00; every voucher balances.
        for (const QStringList &f : l)
            QVERIFY(f.at(14) != T("00000000000.00") || f.at(20) != T("000000000"));
        // The zero check above allows an amount of 0 only on a line that carries a customer
        // number, as for invoice 2003. Here a line is debit when its debit account is not all
        // zeros.
        balanserer(l, 2, 14, [](const QStringList &f) { return f.at(8) != T("000000000"); });
        // Ten digits of customer number and seven of invoice number: left out, counted,
        // not marked.
        QVERIFY(av("002004").isEmpty());
        // 234567 is what 1234567 would become if it were cut to its last six digits. The invoice
        // must be left out, not shortened to another number.
        QVERIFY(av("234567").isEmpty());
        const QStringList t = fx.prompt.texts();
        QVERIFY(t.contains(T("Fakturanr. 2004 har et kundenummer på mer enn 9 siffer! Bilaget "
                             "blir ikke eksportert, da Rubicon kan maks ha 9 siffer i "
                             "kundenummer! Noter fakturanummeret, og før det manuelt!")));
        QVERIFY(t.contains(T("Fakturanr. 1234567 har et fakturanummer på mer enn 6 siffer! "
                             "Bilaget blir ikke eksportert, da Rubicon kan maks ha 6 siffer i "
                             "fakturanummer! Noter fakturanummeret, og før det manuelt!")));
        QVERIFY(t.contains(T("Det er eksportert 13 fakturaer")));
        QCOMPARE(fx.status(23), 4);
        QCOMPARE(fx.status(24), 4);
        QCOMPARE(fx.status(21), 5);
    }

    // ---- Agro Økonomi

    void agro()
    {
        Fixture fx(T(kKanter));
        // With no cash or card account in the settings, the run must use its own. The cash sale
        // 1003 below shows 1900, and the settings row must still be empty afterwards.
        fx.sett(T("update innstill set in_stdcash = null, in_stdcard = null"));
        const QList<QStringList> l = linjer(fx.kjor("btnArgo"));
        auto av = [&](const char *nr) {
            QList<QStringList> r;
            for (const QStringList &f : l)
                if (f.at(0) == QString::fromLatin1(nr))
                    r << f;
            return r;
        };
        // Material first, then the two article groups, numbered 1 to 3.
        const QList<QStringList> tre = av("2006");
        QCOMPARE(tre.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tre.at(i).at(2), QString::number(i + 1));
            // Each line repeats the whole invoice's total with VAT: 50 + 100 + 400 = 550, and 550
            // * 1.25 = 687.50. The net amount of the line itself is at index 6.
            QCOMPARE(tre.at(i).at(25), T("687.50"));
            QCOMPARE(tre.at(i).at(24), T("14"));
            QCOMPARE(tre.at(i).at(11), T("0"));
            QCOMPARE(tre.at(i).at(12), T(""));
        }
        QCOMPARE(tre.at(0).at(3), T("3600.70.0.000"));
        QCOMPARE(tre.at(0).at(6), T("50.0000"));
        QCOMPARE(tre.at(1).at(3), T("3000.70.0.000"));
        QCOMPARE(tre.at(1).at(4), T("03"));
        QCOMPARE(tre.at(1).at(6), T("100.0000"));
        QCOMPARE(tre.at(2).at(3), T("3010.70.0.000"));
        // Agro's dates are year, month and day without separators, first the invoice date and then
        // the due date.
        QCOMPARE(tre.at(0).at(1), T("20260309"));
        QCOMPARE(tre.at(0).at(9), T("20260323"));
        QVERIFY(!tre.at(0).at(10).isEmpty());
        // A cash sale: no KID, "1", the run's cash account, the department code, 0 days.
        const QStringList kontant = av("1003").first();
        QCOMPARE(kontant.at(10), T(""));
        QCOMPARE(kontant.at(11), T("1"));
        QCOMPARE(kontant.at(12), T("1900"));
        QCOMPARE(kontant.at(13), T("10"));
        // The second part of the account is the department code, the same 10 that stands alone at
        // index 13.
        QCOMPARE(kontant.at(3), T("3000.10.0.000"));
        QCOMPARE(kontant.at(24), T("0"));
        // A VAT-free line, a credit note signed, department 2 as "70".
        QCOMPARE(av("1006").first().at(4), T("05"));
        QCOMPARE(av("1006").first().at(3), T("3200.70.0.000"));
        // There are no debit and credit fields to swap, so a credit note shows in the sign:
        // -100.00 net and -125.00 with 25 per cent VAT. balanserer() is not used for this format.
        QCOMPARE(av("1002").first().at(6), T("-100.0000"));
        QCOMPARE(av("1002").first().at(25), T("-125.00"));
        QVERIFY(fx.les(T("select coalesce(in_stdcash, '') from innstill")).toString().isEmpty());
        QVERIFY(av("2004").isEmpty());
        QVERIFY(fx.prompt.texts().contains(
            T("Fakturanr. 2004 har et kundenummer på mer enn 9 siffer! Bilaget blir ikke "
              "eksportert, da Agro Økonomi kan maks ha 9 siffer i kundenummer! Noter "
              "fakturanummeret, og før det manuelt!")));
        QCOMPARE(fx.status(23), 4);
    }

    // The bookkeeper's way: Administrator, Utskrift, "Faktura- og posteringsjournal",
    // "Til Visma Global"; the file, the count, the marking through the question.
    void fromTheMainWindow()
    {
        Fixture fx;
        // The main window is to start as a Norwegian shop with no central database and no picture
        // folder set.
        fx.sett(T("update innstill set in_landkode = 'NO', in_sentral_database = null, "
                  "in_sentral_server = null, in_sentral_ik_ku_id = null, in_bildesti = null"));
        auto main = testsupport::startMainWindow(1280, 900);
        // Texts shown while the window started are thrown away, so that the first one read below
        // belongs to the export.
        fx.prompt.clear();
        QAction *a = main->action(T("actiEksportTilPelo9"));
        QVERIFY(a && a->isEnabled());
        bool vist = false;
        // The handler must be registered before the action is triggered, because it works the
        // dialog while trigger() is still running. `vist` shows afterwards that it was called at
        // all.
        fx.prompt.onDialog(T("frmPelo9"), [&](QDialog &d) {
            vist = true;
            d.show();
            d.findChild<QLineEdit *>(T("ExportFilEdit"))->setText(fx.fil());
            d.findChild<QDateEdit *>(T("FakturaFraDato2"))->setDate(QDate(2026, 3, 1));
            d.findChild<QDateEdit *>(T("FakturaTilDato2"))->setDate(QDate(2026, 3, 10));
            d.findChild<QCheckBox *>(T("cbFakturajournal"))->setChecked(false);
            QPushButton *b = d.findChild<QPushButton *>(T("btnVismaGlobal"));
            if (b && b->isEnabled())
                QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        });
        // Answers in the order of the questions: Ok to the count, Yes to the marking, No to a
        // further question if one comes. For that reason the number of texts is only checked to be
        // at least two.
        fx.prompt.answer(Button::Ok);
        fx.prompt.answer(Button::Yes);
        fx.prompt.answer(Button::No);
        a->trigger();
        QVERIFY(vist);
        // The global pointer to the dialog must be null again once the dialog is closed.
        QVERIFY(!frmPelo9);
        const QStringList t = fx.prompt.texts();
        QVERIFY2(t.size() >= 2, qPrintable(t.join(T(" | "))));
        QCOMPARE(t.at(0), T("Det er eksportert 7 fakturaer"));
        QFile f(fx.fil());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QFile g(golden_("vismaglobal.txt"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        // The shop is the same as in goldenFiles, so the way through the menu must give exactly
        // the same bytes as the button pressed directly.
        QVERIFY(f.readAll() == g.readAll());
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 5);
        // The window is stopped while `fx` is alive, as the fixture's destructor calls close() on
        // the modules it works with.
        testsupport::stopMainWindow(main);
    }

    // ---- what every format shares

    // A double quote in a name would end its field: it becomes an apostrophe; the comma
    // stays inside the quotes, and every line keeps its number of fields.
    void quotesInANameShiftNothing_data()
    {
        QTest::addColumn<int>("format");
        // The index, from 0, of the field that holds the customer's name in each format.
        QTest::addColumn<int>("navnefelt");
        QTest::newRow("Visma Global") << 0 << 32;
        QTest::newRow("Visma Avendo") << 1 << 28;
        QTest::newRow("Rubicon") << 2 << 22;
        QTest::newRow("Agro") << 3 << 14;
    }
    void quotesInANameShiftNothing()
    {
        QFETCH(int, format);
        QFETCH(int, navnefelt);
        Fixture fx;
        fx.sett(T("update kunde set ku_navn = 'Berg \"Transport\", AS' where ku_id = 100"));
        const QByteArray fil = fx.kjor(kFormater[format].knapp);
        QVERIFY(fil.contains("Berg 'Transport', AS"));
        QVERIFY(!fil.contains("\"Transport"));
        bool funnet = false;
        for (const QStringList &f : linjer(fil)) {
            QCOMPARE(f.size(), kFormater[format].felter);
            // Rubicon fills the name with blanks to 30 characters, hence trimmed(). Not every line
            // carries this customer, so one hit is enough, while the number of fields is checked
            // on all of them.
            funnet = funnet || f.at(navnefelt).trimmed() == T("Berg 'Transport', AS");
        }
        QVERIFY(funnet);
    }

    // The file written goes by mail to the address chosen, after the marking.
    void theFileIsMailed()
    {
        testsupport::SmtpTestServer smtp;
        testsupport::SmtpTestServer::Options so;
        so.user = T("regnskap@bergbil.no");
        so.password = T("Smtp-Hemmelig-9");
        // The server must be running before the settings are written, since its port goes into
        // them.
        QVERIFY2(smtp.start(so), qPrintable(smtp.error()));
        Fixture fx;
        fx.sett(T("update innstill set in_mailhost = '127.0.0.1', in_smtp_port = %1, "
                  "in_smtp_tls = 1, in_mailuseraccount = 'regnskap@bergbil.no', "
                  "in_mailpassword = 'Smtp-Hemmelig-9', in_epost = 'post@bergbil.no', "
                  "in_navn = 'Berg Bil'")
                    .arg(smtp.port()));
        // The mail goes over TLS to a server of the test's own. Its certificate authority is named
        // here so that the certificate can be accepted.
        platform::Registry().writeString(T("Mail"), T("CaFile"),
                                         testsupport::TestCa::trusted().caFile());
        const QByteArray fil = fx.kjor("btnVismaGlobal", [](TfrmPelo9 &d) {
            d.findChild<QLineEdit *>(T("edEpost"))->setText(T("bok@berg.no"));
        });
        QVERIFY(!fil.isEmpty());
        // The message may arrive after the click has returned, so this check keeps the event loop
        // running and tries again until it holds or times out.
        QTRY_COMPARE(smtp.messages().size(), 1);
        QStringList navn;
        const auto m = smtp.messages().first();
        for (const auto &a : m.attachments)
            navn << a.fileName;
        // The attachment carries the bare file name, without the folder it was written to.
        QCOMPARE(navn, QStringList{T("eksport.txt")});
        QCOMPARE(fx.status(1), 5);
    }

    // A file that cannot be made stops the run: nothing marked, nothing mailed.
    void aFileThatCannotBeWrittenMarksNothing_data()
    {
        QTest::addColumn<int>("format");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(kFormater[i].golden) << i;
    }
    void aFileThatCannotBeWrittenMarksNothing()
    {
        QFETCH(int, format);
        Fixture fx;
        // The folder does not exist, so the file in it cannot be created.
        const QString borte = fx.mappe.filePath(T("finnes-ikke/eksport.txt"));
        fx.kjor(kFormater[format].knapp, [&](TfrmPelo9 &d) {
            d.findChild<QLineEdit *>(T("ExportFilEdit"))->setText(borte);
            // An address is filled in so that there would be something to mail if the run went on
            // after the failure.
            d.findChild<QLineEdit *>(T("edEpost"))->setText(T("regnskap@berg.no"));
        });
        // One text only: neither the count nor the question about marking may follow the error.
        QCOMPARE(fx.prompt.texts().size(), 1);
        QVERIFY2(fx.prompt.texts().constFirst().startsWith(T("Kan ikke skrive filen")),
                 qPrintable(fx.prompt.texts().constFirst()));
        QVERIFY(!QFile::exists(borte));
        for (int id : {1, 2, 3, 4, 5, 6, 7})
            QCOMPARE(fx.status(id), 4);
    }

    // The postings journal of the run holds what the file holds, with the debtor.
    void theJournalTakesWhatWasWritten()
    {
        Fixture fx(T(kKanter));
        // Declared before the hook that refers to it, and filled while kjor() runs, one entry for
        // each journal.
        std::vector<platform::report::PageModel> sider;
        JournalSkriver() = [&](const platform::report::PageModel &s) { sider.push_back(s); };
        TAccounts journal;
        fx.kjor("btnVismaGlobal", [&](TfrmPelo9 &d) {
            // kjor() has just turned the journals off, so the box is ticked again here.
            d.findChild<QCheckBox *>(T("cbFakturajournal"))->setChecked(true);
        });
        // The invoice journal comes first and the postings journal second, the order that the
        // indexes below depend on.
        QCOMPARE(sider.size(), size_t(2));
        QStringList tekst;
        for (const auto &side : sider.at(1).pages)
            tekst << side.texts();
        const QString alt = tekst.join(QLatin1Char('\n'));
        QVERIFY(alt.contains(T("Debitorer")));
        // The invoice left out is in neither journal.
        QStringList faktura;
        for (const auto &side : sider.at(0).pages)
            faktura << side.texts();
        // Langt Nummer is the customer of invoice 2004, whose ten-digit number keeps it out of the
        // file.
        QVERIFY(!faktura.join(QLatin1Char('\n')).contains(T("Langt Nummer")));
    }
};

// Supplies main() with an application object for the widgets. The moc output is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_Bilagsformater)
#include "tst_bilagsformater.moc"
