/*
 * Drives the receivables page as a user would, through its widgets and click handlers, over a
 * seeded PostgreSQL shop, and checks both what the page shows and what ends up in the tables. The
 * fixture seeds the rows, opens the page on a fixed day and runs a first search, so a test starts
 * with 20 invoices in the grid. Message boxes and the password dialog are answered by a scripted
 * prompt that also keeps the texts shown. An answer has to be set before the click that needs it,
 * because the dialog comes and goes within that call.
 */
#include "ordretestcontext.h"
#include "payments/ReskontroQR.h"
#include "payments/frmReskontro.h"
#include "pdftext.h"
#include "platform/connection.h"
#include "platform/widgets/groupedgrid.h"
#include "scriptedprompt.h"
#include "testenv.h"
#include "ui_frmReskontro.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Decodes the literal as UTF-8, so the Norwegian letters in the SQL and in the expected texts
// compare as characters and not as bytes.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Twenty invoices of 1 000 kr due from D+5 back to D-90, each part paid; one of them,
// 5007, settled but for the øre of a card payment.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_stopp_purring) values (500, 'Ola Nordmann', 0),
  (501, 'Kari Hansen', 0), (502, 'Per Olsen Bil AS', 0);
insert into purreparameter (pu_id, pu_forfall_1purring, pu_1purring_2purring, pu_2purring_inkasso)
  values (1, 14, 14, 14);
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_fra_av_ku_id, or_dato, or_status,
  or_fakturanr, or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr,
  or_internfaktura, or_purrekode)
select 200 + i, 2200 + i, 500 + i % 3, 100, '2025-12-01', 4, 5000 + i, '2025-12-01',
  date '2026-03-12' + 5 - i * 5, 1000, 0, 0, 0
from generate_series(0, 19) i;
insert into betaling (be_or_id, be_bf_id, be_belop, be_dato, be_statuskode)
select 200 + i, 7, 100 * (i % 4), '2026-03-01', 1 from generate_series(0, 19) i where i % 4 > 0;
update betaling set be_belop = 999.75, be_bf_id = 3 where be_or_id = 207;
update innstill set in_adm_passord = 'hemmelig';
)";

// The day the page is set to. Ages and balances are worked out for this day, so the expected
// groups do not shift with the date of the run.
const QDate kD(2026, 3, 12);

struct Fixture : testsupport::OrdreTestModuler
{
    // Declared before the form and so destroyed after it: the prompt is there for as long as the
    // form can ask something.
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TfrmReskontro> w;
    Fixture()
    {
        open(T(shopRows));
        w = std::make_unique<TfrmReskontro>();
        w->resize(1300, 720);
        w->show();
        // Both dates are set before the search reads them. The from-date is earlier than the
        // invoice date 2025-12-01, so it keeps out none of the 20 invoices.
        w->form()->deDato->setDate(kD);
        w->form()->deFraDato->setDate(QDate(2025, 1, 1));
        w->Sok();
    }
    ~Fixture()
    {
        // The form goes first, the reverse of the constructor. Left to the unique_ptr it would
        // outlive close(), since members are destroyed after the destructor body.
        w.reset();
        close();
    }
    Ui::frmReskontro &ui() { return *w->form(); }
    // Answers the administrator password prompt with `entry`.
    void passord(const QString &entry)
    {
        // The text is captured by value, as the handler runs after this method has returned. It
        // accepts the dialog whatever the text is, so the page itself has to judge the password.
        prompt.onDialog(QStringLiteral("PasswordInputBox"), [entry](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(entry);
            return int(QDialog::Accepted);
        });
    }
    Connection &c() { return *dm->dbMain; }
    int count(const QString &sql) { return c().scalar(sql).toInt(); }
};

} // namespace

class tst_FrmReskontro : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // Grouped by age, every group open (under 20 rows would be), footers with sums.
    void oversikt()
    {
        Fixture f;
        GroupedGrid &g = *f.ui().grdOversikt;
        QCOMPARE(g.rowsLoaded(), 20);
        // Invoice i is due on D + 5 - 5i. Only i = 0 is not yet due, while i = 13 to 19 are due 60
        // days or more before D, which makes the seven of the last group.
        QCOMPARE(g.groupCaptions().first(), T("Ikke forfalt (1)"));
        QCOMPARE(g.groupCaptions().last(), T("Over 60 dager (7)"));
        // Sums are in øre: 20 invoices of 1 000 kr are 2 000 000.
        QCOMPARE(g.totalOre(T("ordresuminklmva")), 2000000);
        QCOMPARE(g.totalOre(T("saldo")), 2000000 - g.totalOre(T("or_betalt")));
        QVERIFY(!f.ui().btnAapneFaktura->isEnabled());
        const QString png = QDir::temp().filePath(T("reskontro-oversikt.png"));
        g.expandGroups();
        f.w->grab().save(png);
        qInfo("grabbed %s", qPrintable(png));

        // Fewer than 20 rows: all groups expanded.
        f.ui().edNavn->setText(T("ola"));
        // The name is matched without regard to case. Customer 500 has i = 0, 3, 6 and so on to
        // 18, seven invoices.
        f.w->Sok();
        QVERIFY(g.rowsLoaded() < 20);
        QVERIFY(g.isExpanded(g.model()->index(0, 0)));
        // The customer grouping.
        f.ui().edNavn->clear();
        // Choosing a grouping reloads without a call to Sok and takes the cleared name along: 7 +
        // 7 + 6 is all 20 invoices again.
        f.ui().rbKunde->setChecked(true);
        QCOMPARE(g.groupCaptions(), (QStringList{T("Kari Hansen (501) (7)"),
                                                 T("Ola Nordmann (500) (7)"),
                                                 T("Per Olsen Bil AS (502) (6)")}));
        // The upcoming dunning grouping ticks open items only.
        f.ui().rbKommendePurring->setChecked(true);
        QVERIFY(f.ui().cbBareApne->isChecked());
        QVERIFY(!f.ui().deFraDato->isEnabled());
        // 5007 has 0.25 kr left, too little to count as open, so 19 of the 20 remain.
        QCOMPARE(g.rowsLoaded(), 19);
        // A search by hand returns to the age grouping.
        f.w->Sok();
        QVERIFY(f.ui().rbAlder->isChecked());
        QCOMPARE(g.groupField(), T("alder"));
    }

    // After a reload the same invoice is focused again, or the next when it left.
    void velgIgjen()
    {
        Fixture f;
        GroupedGrid &g = *f.ui().grdOversikt;
        const QVector<QVariant> keys = g.keys();
        QCOMPARE(keys.size(), 20);
        QVERIFY(g.selectKey(keys.at(3)));
        QVERIFY(f.ui().btnAapneFaktura->isEnabled());
        f.w->LastPaaNytt(keys.at(3).toInt());
        QCOMPARE(g.currentKey(), keys.at(3));
        // Status 6 takes the invoice out of the overview. The key asked for is then gone, and the
        // row that followed it in the old order gets the focus.
        f.c().exec(T("update ordre set or_status = 6 where or_id = :id"), {{T("id"), keys.at(3)}});
        f.w->LastPaaNytt(keys.at(3).toInt());
        QCOMPARE(g.currentKey(), keys.at(4));
    }

    // Zeroing asks the administrator password; a wrong one changes nothing.
    void nullstill()
    {
        Fixture f;
        const int foer = f.count(T("select count(*) from betaling"));
        f.prompt.answer(Button::Yes);
        f.passord(T("feil"));
        f.w->btnNullstillClick();
        QVERIFY(f.prompt.texts().contains(T("Feil passord!")));
        QCOMPARE(f.count(T("select count(*) from betaling")), foer);

        f.prompt.clear();
        f.prompt.answer(Button::Yes);
        f.passord(T("hemmelig"));
        f.w->btnNullstillClick();
        QCOMPARE(f.prompt.texts().first(),
                 T("Denne rutinen vil sette alle aktive bilag i utvalget du har laget til "
                   "innbetalt! Vil du fortsette?"));
        // All 20 invoices have something open, so 20 payments are added. For 5007 it is 1000 -
        // 999.75 = 0.25, and be_bf_id = 7 picks the new row because the seeded one was given 3.
        QCOMPARE(f.count(T("select count(*) from betaling")), foer + 20);
        QCOMPARE(f.ui().lblOppdatert->text(), T("Oppdatert 20 av 20"));
        QCOMPARE(f.c().scalar(T("select be_belop from betaling where be_or_id = 207 and be_bf_id = 7"))
                     .toDouble(),
                 0.25);
        QCOMPARE(f.ui().grdOversikt->totalOre(T("saldo")), 0);
        // Status 1 belongs to the 15 seeded payments, as i % 4 > 0 leaves out 5 of 20. An
        // unchanged count shows that the added ones carry another status.
        QCOMPARE(f.count(T("select count(*) from betaling where be_statuskode = 1")), 15);
    }

    // The report prints the overview; the totals alone give the same sums.
    void rapport()
    {
        Fixture f;
        f.ui().edNavn->setText(T("Ola"));
        f.ui().cbBareApne->setChecked(true);
        f.w->Sok();
        QCOMPARE(TfrmReskontroQR::Undertittel(true, f.ui().edNavn->text(), QString(),
                                              kD.toString(T("dd.MM.yyyy"))),
                 T("Åpne poster og navn begynner med Ola pr. 12.03.2026"));
        QCOMPARE(TfrmReskontroQR::Undertittel(false, QString(), T("5003"), QString()),
                 T("Alle poster og fakturanummer = 5003"));
        QTemporaryDir dir;
        const auto tekst = [&](bool kunTotaler) {
            // The report reads the page's own query, so it prints the rows of the last search.
            // KunTotaler is set before Forbered lays out the report.
            TfrmReskontroQR r(*f.w->qryOversikt(), true);
            r.KunTotaler = kunTotaler;
            r.Forbered(T("Åpne poster og navn begynner med Ola pr. 12.03.2026"));
            const QString pdf = dir.filePath(kunTotaler ? T("t.pdf") : T("f.pdf"));
            r.Prepare().exportPdf(pdf);
            return testsupport::pdfToText(pdf);
        };
        const QString full = tekst(false), totaler = tekst(true);
        QVERIFY(full.contains(T("Oversikt over reskontro")));
        QVERIFY(full.contains(T("Åpne poster og navn begynner med Ola pr. 12.03.2026")));
        QVERIFY(full.contains(T("5003")));
        QVERIFY(!totaler.contains(T("5003")));
        // The detail amounts print to the øre as the sums do, not in the shop's float format.
        const auto linje = [&](const QString &nr) {
            for (const QString &l : full.split(QLatin1Char('\n')))
                if (l.contains(nr))
                    return l.simplified();
            return QString();
        };
        const QLocale l;
        // 5003 is i = 3, with 300 of 1 000 paid and 700 left. simplified() turns the no-break
        // space between the thousands into a plain one, here as in linje, so the two sides can be
        // compared.
        QVERIFY2(linje(T("5003")).endsWith(l.toString(1000.0, 'f', 2).simplified() + T(" ") +
                                           l.toString(700.0, 'f', 2).simplified() + T(" ") +
                                           l.toString(300.0, 'f', 2)),
                 qPrintable(linje(T("5003"))));
        const auto summer = [](const QString &t) {
            QStringList out;
            const QStringList lines = t.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (lines.at(i).contains(T("Totalt denne rapport:")) || lines.at(i).contains(T("Sum:")))
                    out << lines.at(i).simplified();
            return out;
        };
        QVERIFY(!summer(full).isEmpty());
        QCOMPARE(summer(totaler), summer(full));
        // Customer 500 has 1 100 kr paid on seven invoices, so the last sum line must hold 5
        // 900.00.
        const qint64 saldo = f.ui().grdOversikt->totalOre(T("saldo"));
        QVERIFY2(summer(full).last().contains(QLocale().toString(double(saldo) / 100, 'f', 2).simplified()),
                 qPrintable(summer(full).last()));
    }

    // A batch through the page: a wrong invoice number is refused, journalling asks
    // and makes the payments.
    void bunt()
    {
        Fixture f;
        f.ui().pcReskontro->setCurrentIndex(1);
        f.ui().btnNyBunt->click();
        QVERIFY(!f.ui().edBuntnr->text().isEmpty());
        QCOMPARE(f.ui().edStatus->text(), T("Registrert"));
        f.ui().edLinjeFakturanr->setText(T("77777"));
        f.ui().edLinjeBelop->setText(T("100"));
        f.ui().btnLeggTilLinje->click();
        QCOMPARE(f.prompt.texts().last(), T("Du må skrive inn et gyldig fakturanummer"));
        f.ui().edLinjeFakturanr->setText(T("5001"));
        f.ui().edLinjeBelop->setText(T("150,50"));
        // The labels follow the typing, before the line is added. 5001 has 100 paid of 1 000, and
        // the 150.50 just typed leaves 749.50.
        QCOMPARE(f.ui().lblFakturabelop->text(), T("1 000,00").replace(QLatin1Char(' '), QChar(0xA0)));
        QCOMPARE(f.ui().lblSaldo->text(), T("749,50"));
        f.ui().btnLeggTilLinje->click();
        QCOMPARE(f.ui().grdLinjer->rowCount(), 1);
        // A No leaves the batch open, so the same batch can be journalled below. Seeded payments
        // have no be_il_id, so the counts take in journalled lines only.
        f.prompt.answer(Button::No);
        f.ui().btnJournalfor->click();
        QCOMPARE(f.prompt.texts().last(),
                 T("Journalføring av innbetalingene ble avbrutt, innbetalingene er ikke postert!"));
        QCOMPARE(f.count(T("select count(*) from betaling where be_il_id is not null")), 0);
        f.prompt.answer(Button::Yes);
        f.ui().btnJournalfor->click();
        QCOMPARE(f.count(T("select count(*) from betaling where be_il_id is not null")), 1);
        QCOMPARE(f.ui().edStatus->text(), T("Journalført"));
        QVERIFY(!f.ui().btnJournalfor->isEnabled());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc code has to be included below it.
QTEST_MAIN(tst_FrmReskontro)
#include "tst_frmreskontro.moc"
