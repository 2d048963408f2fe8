/*
 * Checks four reports on clocked working time by running the real program against one small
 * database and comparing both the query rows and the text of the printed PDF. initTestCase starts
 * the program with the rows of kShop and the tests share it, so a test that adds rows takes them
 * out again. A selection from valg goes to Utvalg or LagRapport, the rows are read through rader
 * and the print is turned into text through pdfAv. The first two tests go through the selection
 * dialog instead, with a handler registered on prompt before the dialog is opened.
 */
#include "programvert.h"
#include "testlocale.h"
#include "documents/CustomPreview.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/frmMain.h"
#include "pdftext.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "ui_frmMain.h"
#include "ui_frmStemplingRappUtv.h"
#include "workshop/StemplingRapport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected texts hold letters such as the å of "Pål", so literals are read as UTF-8; read as
// Latin-1 they would not match.
QString T(const char *s) { return QString::fromUtf8(s); }

// Two mechanics in two departments and two managers; orders 7001 (invoiced), 7002 (open)
// and 7003 (cash sale); a week of entries around the new year of 2027, one of them
// corrected, one open, one without an article of its number, one with stop equal to
// start, and non-billable time at the edges of the period.
const char *const kShop = R"(
update innstill set in_navn = 'Verksted Test AS', in_orgnr = '987654321';
insert into regnskapsavdeling (ra_id, ra_navn) values (1, 'Verksted'), (2, 'Dekk');
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling'), (700, 'Kari Kunde');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into ansatt (an_id, an_navn, an_mekaniker, an_selger, an_administrasjon, an_sluttet,
  an_ra_id, an_fodselsnr, an_dagligleder) values
  (21, 'Per', 1, 0, 0, 0, 1, '01017012345', 0), (22, 'Pål', 1, 0, 0, 0, 2, '02028054321', 0),
  (23, 'Anne Leder', 0, 0, 1, 0, null, '03036011111', 1),
  (24, 'Dagny Leder', 0, 0, 1, 0, null, '04046022222', 1);
insert into vare (va_id, va_navn, va_prisinn, va_prisut, va_enhet, va_lagerstyres, va_monteringstid)
  values ('ARB', 'Arbeid', 0, 1000, 'TIM', 0, 0), ('MONT', 'Montering', 0, 400, 'STK', 0, 1.5),
         ('DEL', 'Bremsekloss', 100, 250, 'STK', 0, 0), ('21', 'Arbeid Per', 0, 900, 'TIM', 0, 0);
alter table ordre disable trigger all;
alter table ordrelinje disable trigger all;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, or_dato,
  or_fakturadato, or_status) values
  (70, 7001, 700, 700, 100, '2026-12-20', '2026-12-30 15:00', 4),
  (71, 7002, 700, 700, 100, '2026-12-29', null, 2),
  (72, 7003, 700, 700, 100, '2026-12-31', '2026-12-31 10:00', 9);
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_levert, ol_pris, ol_rabattprosent,
  ol_enhet) values
  (1, 70, 'ARB', 'Arbeid', 3, 1000, 0, 'TIM'), (2, 70, 'DEL', 'Bremsekloss', 2, 250, 10, 'STK'),
  (3, 70, 'MONT', 'Montering', 2, 400, null, 'STK'), (4, 71, 'ARB', 'Arbeid', 1, 1000, 0, 'TIM'),
  (5, 72, 'ARB', 'Arbeid', 1, 900, 0, 'TIM');
alter table ordre enable trigger all;
alter table ordrelinje enable trigger all;
insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id, st_va_id) values
  (1, 7001, 21, '2026-12-28 08:00', '2026-12-28 10:00', 1, 'ARB'),
  (2, 7001, 22, '2026-12-28 10:00', '2026-12-28 11:00', 1, 'ARB'),
  (3, 7002, 21, '2026-12-29 08:00', '2026-12-29 09:30', 1, 'ARB'),
  (4, -1, 21, '2026-12-29 12:00', '2026-12-29 12:30', 0, '21'),
  (5, 7001, 22, '2026-12-30 08:00', '2026-12-30 09:00', 1, '22'),
  (6, 7003, 21, '2026-12-31 09:00', '2026-12-31 09:00', 1, 'ARB'),
  (7, -1, 21, '2026-12-31 23:50', '2027-01-01 00:20', 0, '21'),
  (8, -1, 21, '2027-01-01 00:00', '2027-01-01 01:00', 0, '21'),
  (9, 7001, 22, '2026-12-31 13:00', null, 1, 'ARB'),
  (10, 7001, 21, '2026-12-30 10:00', '2026-12-30 11:00', 1, 'MONT'),
  (11, -1, 21, '2027-01-04 08:00', '2027-01-04 09:00', 0, '21');
update stempling set st_start_org = '2026-12-29 07:45', st_stopp_org = '2026-12-29 09:15',
  st_endret_av = 'Dagny Leder', st_endret_av_tidspunkt = '2026-12-30 14:00' where st_id = 3;
)";

// Monday to Thursday, both included in full. Entry 7 starts on 31 December at 23:50 and belongs to
// the period although it stops the next day; entry 8 starts at midnight and does not. The expected
// sums rest on these dates: Per has 2 + 1.5 + 0.5 + 1 + 0 + 0.5 = 5.5 hours and Pål 1 + 1 = 2, his
// open entry adding nothing.
const QDate kFra(2026, 12, 28), kTil(2026, 12, 31);

// Sets only the dates and the report number; the rest keeps the defaults of the struct, and tests
// change single fields afterwards. Report 0 is the entries per employee, 1 the efficiency per
// article, 2 the efficiency per order and 3 the personnel list.
TStemplingRappValg valg(int rapport, QDate fra = kFra, QDate til = kTil)
{
    TStemplingRappValg v;
    v.FraDato = fra;
    v.TilDato = til;
    v.Rapport = rapport;
    return v;
}

// The rows of a query, one text per row of the named fields joined by "|"; numbers
// rounded to hundredths.
QStringList rader(platform::Query &q, const QStringList &felt)
{
    QStringList out;
    // Starts with first(), so the cursor may stand anywhere before the call, and leaves the query
    // at its end. Tests that print after reading the rows hand the report over in that state.
    for (q.first(); !q.eof(); q.next()) {
        QStringList r;
        for (const QString &f : felt) {
            const QVariant v = q.fieldByName(f).value();
            bool tall = false;
            // Whatever reads as a number is rounded, also when it comes as text: two thirds as a
            // percentage becomes 66.67, and the article number "21" stays 21. Expected rows thus
            // need no trailing zeros or long fractions.
            const double d = v.toString().toDouble(&tall);
            // Null becomes "-" and an empty text nothing, so an expected row can tell them apart:
            // the open entry 9 has "-" for its stop and hours, while entry 5 has an empty article
            // name after its last "|".
            r << (v.isNull() ? T("-") : tall ? QString::number(std::round(d * 100) / 100) : v.toString());
        }
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

QString pdfAv(TfrmGenericReportQR &r, const QTemporaryDir &dir, const QString &navn)
{
    // The file lies in the temporary directory of the test object and goes away with it. Data rows
    // that use the same name write over the file of the row before.
    const QString pdf = dir.filePath(navn + T(".pdf"));
    r.Prepare().exportPdf(pdf);
    return testsupport::pdfToText(pdf);
}

// The text between two markers of a report's text.
QString mellom(const QString &text, const QString &fra, const QString &til)
{
    // The result begins with the first marker itself and stops before the second, which is looked
    // for only after the first. An empty second marker, or one that does not occur, takes the rest
    // of the text.
    const auto a = text.indexOf(fra);
    // A missing start gives an empty text, on which a check that something is absent would pass by
    // itself. Such a check needs one before it for something that must be there.
    if (a < 0)
        return QString();
    const auto b = til.isEmpty() ? text.size() : text.indexOf(til, a + fra.size());
    return text.mid(a, (b < 0 ? text.size() : b) - a);
}

} // namespace

// QObject has to be the first base for moc. The second base supplies the running program with
// main, prompt, startProgram and stopProgram.
class tst_StemplingRapport : public QObject, public testsupport::ProgramIHovedvindu
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the program starts; the expected texts have Norwegian month names, a
        // decimal comma and dates such as 28.12.2026.
        testsupport::useNorwegianShop();
        startProgram(kShop, 1366, 768);
    }
    void cleanupTestCase() { stopProgram(); }
    // Qt Test calls init before each test function and each data row, so prompt->texts() holds
    // only the messages of the test at hand.
    void init() { prompt->clear(); }

    // ---- the selection

    // " Ra&pporter " → "Rapporter fra stempling": today in both dates, each report with
    // only its own controls, and OK previews the chosen report.
    void selectionFromTheMenu()
    {
        QAction *item = nullptr;
        for (QAction *a : main->ui->mmiRapporter->actions())
            if (a->text() == T("Rapporter fra stempling"))
                item = a;
        QVERIFY(item);
        QCOMPARE(main->ui->mmiRapporter->title(), T(" Ra&pporter "));
        QVERIFY(item->isEnabled());
        // Set inside the handler, so that a dialog that never opened fails the test; the checks in
        // the handler would otherwise just not have run.
        bool vist = false;
        prompt->onDialog(T("frmStemplingRappUtv"), [&](QDialog &d) {
            vist = true;
            // A child widget reports isVisible() as false while its window is hidden, so the
            // dialog is shown before the visibility checks below.
            d.show();
            auto &u = static_cast<TfrmStemplingRappUtv &>(d);
            Ui::frmStemplingRappUtv *ui = u.form();
            // The checks sit in a lambda of their own because a failing QCOMPARE or QVERIFY does a
            // plain return, which the handler, having to return a result, cannot do. A failure
            // then leaves only the inner lambda, and the click on OK still follows.
            [&] {
                QCOMPARE(d.windowTitle(), T("Utvalg Stempling rapport"));
                QCOMPARE(ui->deFra->date(), platform::ShopClock::today());
                QCOMPARE(ui->deTil->date(), platform::ShopClock::today());
                QVERIFY(ui->rbRapport0->isChecked());
                QVERIFY(ui->rbGruppering0->isChecked());
                QVERIFY(ui->cbDetaljer->isChecked());
                QVERIFY(!ui->cbFraOrdre->isChecked());
                QVERIFY(!ui->cbInernfaktura->isChecked());
                QCOMPARE(ui->lcAvdeling->currentText(), QString());
                // One blank row and the two departments of the shop.
                QCOMPARE(ui->lcAvdeling->count(), 3);
                struct Vis
                {
                    QRadioButton *rb;
                    bool gruppering, fraOrdre, intern, avdeling;
                };
                // What each choice shows. The grouping and the details box go together, and so do
                // the department list and its label; report 3 shows none of these controls.
                for (const Vis &v : {Vis{ui->rbRapport0, true, false, false, true},
                                     Vis{ui->rbRapport1, false, true, true, true},
                                     Vis{ui->rbRapport2, false, false, true, false},
                                     Vis{ui->rbRapport3, false, false, false, false}}) {
                    v.rb->click();
                    QCOMPARE(ui->rgGruppering->isVisible(), v.gruppering);
                    QCOMPARE(ui->cbDetaljer->isVisible(), v.gruppering);
                    QCOMPARE(ui->cbFraOrdre->isVisible(), v.fraOrdre);
                    QCOMPARE(ui->cbInernfaktura->isVisible(), v.intern);
                    QCOMPARE(ui->lcAvdeling->isVisible(), v.avdeling);
                    QCOMPARE(ui->lblAvdeling->isVisible(), v.avdeling);
                }
                // Delete clears the department.
                ui->rbRapport0->click();
                // Report 0 is chosen again first because the loop ended on report 3, where the
                // department list is hidden and could not take the focus. Index 1 is the first
                // department, index 0 the blank row.
                ui->lcAvdeling->setCurrentIndex(1);
                ui->lcAvdeling->setFocus();
                QTest::keyClick(ui->lcAvdeling, Qt::Key_Delete);
                QCOMPARE(ui->lcAvdeling->currentIndex(), 0);
                ui->rbRapport3->click();
                // The dates stood at today, while the entries lie around the new year, so the
                // preview is asked for the period of the shop's data.
                ui->deFra->setDate(kFra);
                ui->deTil->setDate(kTil);
            }();
            ui->btnOK->click();
            return d.result();
        });
        item->trigger();
        QVERIFY(vist);
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(T("\n"))));
        TfrmCustomPreview *preview = nullptr;
        // The preview is still open after trigger() has returned, as a window of its own, so it is
        // looked up among the top-level widgets. It is closed at the end because
        // cancelPrintsNothing goes through the same list and fails on a visible preview.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible())
                preview = p;
        QVERIFY(preview);
        const QString pdf = dir.filePath(T("vindu.pdf"));
        // Exporting the preview's own pages shows that the choice made in the dialog reached the
        // report: the title belongs to report 3, which prints Dagny Leder as manager.
        preview->pages().exportPdf(pdf);
        const QString text = testsupport::pdfToText(pdf);
        QVERIFY2(text.contains(T("Personalliste")), qPrintable(text));
        QVERIFY2(text.contains(T("Dagny Leder")), qPrintable(text));
        preview->close();
    }

    void cancelPrintsNothing()
    {
        prompt->onDialog(T("frmStemplingRappUtv"), [](QDialog &d) {
            static_cast<TfrmStemplingRappUtv &>(d).form()->btnAvbryt->click();
            return d.result();
        });
        main->action(T("actiStemplingRapp"))->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<TfrmCustomPreview *>(w) && w->isVisible()));
    }

    // ---- report 0

    // The entries of the period, the one of 23:50 on the last day in, the one at midnight
    // after it out; the entry whose article does not exist with its number and no name;
    // the open entry without hours or stop.
    void entriesPerEmployee()
    {
        TfrmStemplingQR r;
        r.Utvalg(valg(0));
        // Rows come by employee and then by start, which puts entry 10 of 30 December before
        // entries 6 and 7 of the 31st. Entry 7 runs from 23:50 to 00:20 and counts 0.5 hours, so
        // the length comes from the full timestamps and not from the times of day.
        QCOMPARE(rader(*r.qryData, {T("st_id"), T("st_an_id"), T("smnd"), T("uke"), T("start"),
                                    T("stopp"), T("tid"), T("st_va_id"), T("va_navn")}),
                 (QStringList{T("1|21|Desember|53|28.12 kl. 08:00|28.12 kl. 10:00|2|ARB|Arbeid"),
                              T("3|21|Desember|53|29.12 kl. 08:00|29.12 kl. 09:30|1.5|ARB|Arbeid"),
                              T("4|21|Desember|53|29.12 kl. 12:00|29.12 kl. 12:30|0.5|21|Arbeid Per"),
                              T("10|21|Desember|53|30.12 kl. 10:00|30.12 kl. 11:00|1|MONT|Montering"),
                              T("6|21|Desember|53|31.12 kl. 09:00|31.12 kl. 09:00|0|ARB|Arbeid"),
                              T("7|21|Desember|53|31.12 kl. 23:50|01.01 kl. 00:20|0.5|21|Arbeid Per"),
                              T("2|22|Desember|53|28.12 kl. 10:00|28.12 kl. 11:00|1|ARB|Arbeid"),
                              T("5|22|Desember|53|30.12 kl. 08:00|30.12 kl. 09:00|1|22|"),
                              T("9|22|Desember|53|31.12 kl. 13:00|-|-|ARB|Arbeid")}));
        const QString text = pdfAv(r, dir, T("rapport0"));
        QVERIFY2(text.contains(T("Rapport fra stemplingsmodul")), qPrintable(text));
        QVERIFY(text.contains(T("Fra og med 28.12.2026 til og med 31.12.2026")));
        QVERIFY(text.contains(T("987654321")));
        QVERIFY(text.contains(T("Personnr: 01017012345")));
        QVERIFY2(text.contains(QRegularExpression(T("Sum uke: 53\\s+5,50"))), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(T("Sum mnd: Desember\\s+5,50"))));
        QVERIFY(text.contains(QRegularExpression(T("Sum: Per\\s+5,50"))));
        QVERIFY(text.contains(QRegularExpression(T("Sum: Pål\\s+2,00"))));
        // Only white space stands between the article number 22 and the hours: the name is
        // missing, but the entry is printed and counted all the same.
        QVERIFY(text.contains(QRegularExpression(T("30.12 kl. 08:00\\s+30.12 kl. 09:00\\s+22\\s+1,00"))));
        // The open entry: its start, no stop and no hours.
        QVERIFY2(text.contains(QRegularExpression(T("31.12 kl. 13:00\\s+ARB\\s+Arbeid\\s+Ordrenr.:"))),
                 qPrintable(text));
        // The stop of entry 8. Looking for "01.01" alone would not do, since entry 7 rightly
        // prints 01.01 kl. 00:20 as its stop.
        QVERIFY(!text.contains(T("01.01 kl. 01:00")));
    }

    // "Uke:" is the ISO week: Thursday 31 December 2026 and Friday 1 January 2027 are both
    // week 53, in their own months; Monday 4 January is week 1.
    void isoWeekAcrossTheNewYear()
    {
        TfrmStemplingQR r;
        // The four extra days bring in entries 8 and 11, one hour each.
        r.Utvalg(valg(0, kFra, QDate(2027, 1, 4)));
        const QString text = pdfAv(r, dir, T("rapport0_nyttar"));
        const QString per = mellom(text, T("Per"), T("Sum: Per"));
        QVERIFY2(per.contains(QRegularExpression(T("Desember\\s+Uke:\\s+53"))), qPrintable(per));
        // The month breaks the week, so week 53 is summed twice: 5.5 hours under December and the
        // one hour of 1 January under January. Only white space may stand between the week sum and
        // the month sum.
        QVERIFY(per.contains(QRegularExpression(T("Sum uke: 53\\s+5,50\\s+Sum mnd: Desember\\s+5,50"))));
        // The option lets .* run over line ends, since entry lines stand between a heading and its
        // sum. The \s after "Uke: 1" keeps the pattern from matching a two-digit week that starts
        // with 1. January comes to 1 + 1 = 2 hours and Per to 5.5 + 2 = 7.5.
        QVERIFY2(per.contains(QRegularExpression(T("Januar\\s+Uke:\\s+53.*Sum uke: 53\\s+1,00\\s+Uke:\\s+1\\s.*Sum uke: 1\\s+1,00\\s+Sum mnd: Januar\\s+2,00"),
                                                 QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(per));
        QVERIFY(text.contains(QRegularExpression(T("Sum: Per\\s+7,50"))));
    }

    // Without details only the sums print.
    void sumsOnlyWithoutDetails()
    {
        TfrmStemplingQR r;
        TStemplingRappValg v = valg(0);
        v.Detaljer = false;
        r.Utvalg(v);
        const QString text = pdfAv(r, dir, T("rapport0_sum"));
        QVERIFY(text.contains(QRegularExpression(T("Sum uke: 53\\s+5,50"))));
        QVERIFY(text.contains(QRegularExpression(T("Sum: Pål\\s+2,00"))));
        // Times and order numbers belong to the entry lines, so their absence shows that those
        // lines are gone, while the sums keep the values they have with details.
        QVERIFY2(!text.contains(T("kl. 08:00")) && !text.contains(T("Ordrenr.:")), qPrintable(text));
    }

    // By job type and article: the type texts and the article names with their sums.
    void groupedByJob()
    {
        TfrmStemplingQR r;
        TStemplingRappValg v = valg(0);
        v.Gruppering = 1;
        r.Utvalg(v);
        const QString text = pdfAv(r, dir, T("rapport0_jobb"));
        // Cut from Per's number to his sum, so that lines of Pål cannot satisfy the patterns.
        const QString per = mellom(text, T("Personnr: 01017012345"), T("Sum: Per"));
        // Entries 4 and 7, 0.5 hours each, make up the non-billable hour.
        QVERIFY2(per.contains(QRegularExpression(T("Ikke fakturerbart arbeid\\s+21 +Arbeid Per.*Sum: Arbeid Per\\s+1,00\\s+Sum: Ikke fakturerbart arbeid\\s+1,00"),
                                                 QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(per));
        // ARB is 2 + 1.5 + 0 = 3.5 hours, the entry of no length on 7003 included, and MONT adds 1
        // to make 4.5.
        QVERIFY(per.contains(QRegularExpression(T("Timebasert fakturerbart arbeid\\s+ARB +Arbeid.*Sum: Arbeid\\s+3,50.*Sum: Montering\\s+1,00\\s+Sum: Timebasert fakturerbart arbeid\\s+4,50"),
                                                QRegularExpression::DotMatchesEverythingOption)));
        // Job types take the place of the weeks here. The patterns above have already shown that
        // the cut text is not empty.
        QVERIFY(!per.contains(T("Uke:")));
    }

    // A department restricts to its employees; a period without entries, or a from-date
    // after the to-date, prints the titles and no rows.
    void departmentAndEmptyPeriods_data()
    {
        QTest::addColumn<QDate>("fra");
        QTest::addColumn<QDate>("til");
        QTest::addColumn<QVariant>("raId");
        QTest::addColumn<int>("rows");
        // The last column is the row count of report 0: Pål is alone in department 2 with entries
        // 2, 5 and 9, and Per in department 1 with six. A null department means no restriction.
        QTest::newRow("avdeling 2") << kFra << kTil << QVariant(2) << 3;
        QTest::newRow("avdeling 1") << kFra << kTil << QVariant(1) << 6;
        QTest::newRow("uten stempling") << QDate(2026, 11, 1) << QDate(2026, 11, 30) << QVariant() << 0;
        QTest::newRow("fra etter til") << kTil << kFra << QVariant() << 0;
    }
    void departmentAndEmptyPeriods()
    {
        QFETCH(QDate, fra);
        QFETCH(QDate, til);
        QFETCH(QVariant, raId);
        QFETCH(int, rows);
        // All four reports get the same selection, so those whose dialog hides the department list
        // are given one here too; they have to print something. For an empty period each of them
        // must come out with no rows and no sums.
        for (int rapport = 0; rapport < 4; ++rapport) {
            auto v = valg(rapport, fra, til);
            v.RaId = raId;
            const auto r = TfrmStemplingRappUtv::LagRapport(v);
            if (rapport == 0)
                QCOMPARE(r->qryData->rowCount(), rows);
            const QString text = pdfAv(*r, dir, T("tom%1").arg(rapport));
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(rapport)));
            if (rows == 0) {
                QCOMPARE(r->qryData->rowCount(), 0);
                QVERIFY2(!text.contains(T("01017012345")) && !text.contains(T("Sum:")),
                         qPrintable(text));
            }
        }
    }

    // ---- report 1

    // Two employees on the same order and article share its delivered quantity in
    // proportion to their hours and name each other; the mounting time counts; an order
    // whose entries have no hours prints an empty efficiency. Open orders only when asked.
    void efficiencyPerArticle_data()
    {
        QTest::addColumn<bool>("fraOrdre");
        QTest::addColumn<QStringList>("rows");
        // After the article come own hours, hours of all, delivered, own share, difference,
        // percent, full and shared amount. On 7001, 3 hours of ARB are delivered and 3 clocked, 2
        // by Per and 1 by Pål: Per gets 3 × 2 / 3 = 2, difference 2 - 2 = 0, 100 % and 2000 of the
        // 3000. MONT is 2 pieces of 1.5 hours, so 3 against 1 clocked, 300 %. Article 22 is not on
        // the order: nothing delivered and a difference of -1.
        const QStringList felles{
            T("21|7001|ARB|2|3|3|2|0|100|3000|2000|Pål|Fakturert"),
            T("21|7001|MONT|1|1|3|3|2|300|800|800||Fakturert"),
            T("21|7003|ARB|0|0|1|-|-|-|900|-||Fakturert"),
            T("22|7001|22|1|1|0|0|-1|0|0|0||Fakturert"),
            T("22|7001|ARB|1|3|3|1|0|100|3000|1000|Per|Fakturert")};
        QTest::newRow("fakturert") << false << felles;
        QStringList med = felles;
        // Goes in at index 2 because an employee's rows are sorted by order number, which puts
        // 7002 between 7001 and 7003. One hour delivered against 1.5 clocked gives 1 / 1.5 = 66.67
        // %.
        med.insert(2, T("21|7002|ARB|1.5|1.5|1|1|-0.5|66.67|1000|1000||Ordre"));
        QTest::newRow("med åpne ordrer") << true << med;
    }
    void efficiencyPerArticle()
    {
        QFETCH(bool, fraOrdre);
        QFETCH(QStringList, rows);
        TfrmStemplingEffektivitetQR r;
        auto v = valg(1);
        v.FraOrdre = fraOrdre;
        r.Utvalg(v);
        QCOMPARE(rader(*r.qryData, {T("st_an_id"), T("st_or_id"), T("st_va_id"), T("tottiddec"),
                                    T("sumallesteplinger"), T("levertant"), T("justertlevert"),
                                    T("differanse"), T("effektivitet"), T("levertsum"),
                                    T("justertsum"), T("flere"), T("statustekst")}),
                 rows);
        const QString text = pdfAv(r, dir, T("rapport1"));
        QVERIFY2(text.contains(T("Molvex 2000")), qPrintable(text));
        QVERIFY(text.contains(T("Verksted Test AS")));
        QVERIFY(text.contains(T("Flere som har stemplet")));
        QVERIFY(text.contains(T("på samme ordre og vare")));
        QVERIFY(text.contains(T("Effektivitet")));
        QVERIFY2(text.contains(QRegularExpression(T("ARB\\s+02:00\\s+2,00\\s+7001\\s+3,00\\s+0,00\\s+Pål\\s+100,00 %"))),
                 qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(T("MONT\\s+01:00\\s+1,00\\s+7001\\s+3,00\\s+2,00\\s+300,00 %"))));
        // No hours: no efficiency, no adjusted figures.
        QVERIFY(text.contains(QRegularExpression(T("ARB\\s+00:00\\s+0,00\\s+7003\\s+1,00\\s+900,00\\s+Fakturert"))));
        // Only without open orders, since the 1.5 hours on 7002 would change the sums. The
        // percentage is worked out from the sums and is no average of the rows: shared hours 2 + 3
        // = 5 over clocked hours 2 + 1 + 0 = 3 gives 166.67 %. Delivered is 3 + 3 + 1 = 7, so the
        // order without clocked hours counts there.
        if (!fraOrdre)
            QVERIFY2(text.contains(QRegularExpression(T("Sum: Per\\s+3,00\\s+7,00\\s+2,00\\s+166,67 %\\s+5,00\\s+2 ?800,00\\s+4 ?700,00"))),
                     qPrintable(text));
        QVERIFY(text.contains(T("Datagrunnlag forutsetter at varenummer man har stemplet på eksisterer i ordren.")));
        QVERIFY(text.contains(T("NB! Husk at når flere har stemplet på samme ordre på samme varenummer")));
        QVERIFY(text.contains(T("Justert tid og kr. på ordre er kalkulert ut fra totalt stemplet på tvers")));
    }

    // Clocked time over a day prints as hours and minutes, not as a time of day.
    void efficiencyClockedTimeOverADay()
    {
        // One entry of 24 + 1.5 = 25.5 hours; as a time of day it would read 01:30.
        Maindatamodule->dbMain->exec(
            T("insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id, "
              "st_va_id) values (90, 7001, 21, '2026-11-02 08:00', '2026-11-03 09:30', 1, 'ARB')"));
        // Runs also when a check returns early. The shop has no entries in November, and the data
        // row "uten stempling" relies on that.
        const auto bort = qScopeGuard(
            [] { Maindatamodule->dbMain->exec(T("delete from stempling where st_id = 90")); });
        TfrmStemplingEffektivitetQR r;
        // Order 7001 was invoiced on 30 December, outside these dates, and its row is still
        // expected: the period applies to the clocked time and not to the invoice date.
        r.Utvalg(valg(1, QDate(2026, 11, 1), QDate(2026, 11, 30)));
        QCOMPARE(rader(*r.qryData, {T("st_or_id"), T("tottid"), T("tottiddec")}),
                 (QStringList{T("7001|25:30|25.5")}));
    }

    // An internal invoice (status 7) counts in both efficiency reports only with "Ta også
    // med internfaktura".
    void internalInvoicesOnlyWhenAsked_data()
    {
        // The same two reports for which the dialog shows the box for internal invoices.
        QTest::addColumn<int>("rapport");
        QTest::newRow("pr. vare") << 1;
        QTest::newRow("pr. ordre") << 2;
    }
    void internalInvoicesOnlyWhenAsked()
    {
        QFETCH(int, rapport);
        platform::Connection &c = *Maindatamodule->dbMain;
        // The order is written directly with status 7 and its invoice date, so the triggers of the
        // table are off during the insert and on again before the entry is added.
        c.exec(T("alter table ordre disable trigger all"));
        c.exec(T("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_fra_av_ku_id, "
                 "or_dato, or_fakturadato, or_status) values (73, 7004, 700, 700, 100, "
                 "'2026-12-30', '2026-12-30 16:00', 7)"));
        c.exec(T("alter table ordre enable trigger all"));
        c.exec(T("insert into stempling (st_id, st_or_id, st_an_id, st_start, st_stopp, st_type_id, "
                 "st_va_id) values (91, 7004, 22, '2026-12-30 12:00', '2026-12-30 13:00', 1, 'ARB')"));
        // Undoes both inserts however the function is left, also after a failed QCOMPARE in the
        // loop. The function runs once per data row with the same ids, and an entry of 30 December
        // left behind would lie in the period that later tests use.
        const auto bort = qScopeGuard([&c] {
            c.exec(T("delete from stempling where st_id = 91"));
            c.exec(T("alter table ordre disable trigger all"));
            c.exec(T("delete from ordre where or_id = 73"));
            c.exec(T("alter table ordre enable trigger all"));
        });
        for (const bool intern : {false, true}) {
            auto v = valg(rapport);
            v.Internfaktura = intern;
            const auto r = TfrmStemplingRappUtv::LagRapport(v);
            // Comparing with intern covers both cases: 7004 must be missing when not asked for and
            // present when asked for.
            QCOMPARE(rader(*r->qryData, {T("st_or_id")}).contains(T("7004")), intern);
        }
    }

    // ---- report 2

    // Per employee and order: "TIM" lines and a mounting time of 1.5 as sold time, a part
    // as parts, shared by the hours clocked; the factor; the employee's non-billable time
    // of the period; an order without clocked hours prints an empty efficiency.
    void efficiencyPerOrder()
    {
        TfrmStemplingEffektivitet2QR r;
        r.Utvalg(valg(2));
        // Order 7001 sells 3 hours of ARB plus 2 × 1.5 of MONT, 6 in all, against 5 clocked, 3 by
        // Per and 2 by Pål. Per gets 6 × 3 / 5 = 3.6 hours, and 3.6 / 3 is 120 %. Parts are 2 ×
        // 250 less 10 %, so 450, his share 270; labour is 3000 + 800 = 3800, his share 2280; the
        // factor is 270 / 2280 = 0.12. On 7003 there are no hours to divide by, so the figures are
        // null. The open order 7002 is left out.
        QCOMPARE(rader(*r.qryData, {T("st_an_id"), T("st_or_id"), T("stemplettid"), T("solgttid"),
                                    T("effektivitet"), T("solgdelerkr"), T("solgtidkr"),
                                    T("faktor"), T("statustekst"), T("ikkefakturerbar")}),
                 (QStringList{T("21|7001|3|3.6|120|270|2280|0.12|Fakturert|1"),
                              T("21|7003|0|-|-|-|-|-|Kasse|1"),
                              T("22|7001|2|2.4|120|180|1520|0.12|Fakturert|0")}));
        const QString text = pdfAv(r, dir, T("rapport2"));
        QVERIFY2(text.contains(T("Rapport fra stemplingsmodul")), qPrintable(text));
        for (const char *h : {"Stemplet tid", "Solgt tid", "Effektivitet i %", "Salg deler",
                              "Salg arbeid", "Deleomsetningsfaktor"})
            QVERIFY2(text.contains(T(h)), h);
        QVERIFY2(text.contains(QRegularExpression(T("30.12.2026\\s+7001\\s+3,00\\s+3,60\\s+120,00\\s+270,00\\s+2 ?280,00\\s+0,12\\s+Fakturert"))),
                 qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(T("31.12.2026\\s+7003\\s+0,00\\s+Kasse"))));
        QVERIFY(text.contains(QRegularExpression(T("Sum: Per\\s+3,00\\s+3,60\\s+120,00\\s+270,00\\s+2 ?280,00\\s+0,12"))));
        // Entries 4 and 7 give Per 0.5 hours each. Pål has none, and his line is printed with zero
        // rather than dropped.
        QVERIFY(text.contains(QRegularExpression(T("Sum stemplet \"ikke fakturerbar tid\".\\s+1,00"))));
        QVERIFY(text.contains(QRegularExpression(T("Sum stemplet \"ikke fakturerbar tid\".\\s+0,00"))));
    }

    // ---- report 3

    // First start and last entry's stop per day, empty while open; the correction block
    // under its own day only; the manager with the highest name.
    void personnelList()
    {
        TfrmPersonalliste r;
        r.Utvalg(valg(3));
        const QString text = pdfAv(r, dir, T("rapport3"));
        QVERIFY2(text.contains(T("Personalliste")), qPrintable(text));
        QVERIFY(text.contains(T("Verksted Test AS")));
        QVERIFY(text.contains(T("987654321")));
        // The shop has two managers, Anne and Dagny; name and number must come from the same one.
        QVERIFY(text.contains(QRegularExpression(T("Daglig leder:\\s+Dagny Leder"))));
        QVERIFY(text.contains(QRegularExpression(T("Personnr:\\s+04046022222"))));
        for (const char *h : {"Dato", "Ansatt", "Personnummer", "Inn", "Ut"})
            QVERIFY2(text.contains(T(h)), h);
        QVERIFY(text.contains(QRegularExpression(T("28.12.2026\\s+Per\\s+01017012345\\s+08:00\\s+10:00"))));
        QVERIFY(text.contains(QRegularExpression(T("28.12.2026\\s+Pål\\s+02028054321\\s+10:00\\s+11:00"))));
        // Start of entry 3 and stop of entry 4; the gap from 09:30 to 12:00 does not show. On 31
        // December Per's last entry stops after midnight, and its 00:20 is printed under the day
        // it began.
        QVERIFY(text.contains(QRegularExpression(T("29.12.2026\\s+Per\\s+01017012345\\s+08:00\\s+12:30"))));
        QVERIFY(text.contains(QRegularExpression(T("31.12.2026\\s+Per\\s+01017012345\\s+09:00\\s+00:20"))));
        // The line has to end after 13:00, so no stop can follow the start.
        QVERIFY2(text.contains(QRegularExpression(T("31.12.2026\\s+Pål\\s+02028054321\\s+13:00\\s*\\n"))),
                 qPrintable(text));
        // Entry 3 was moved by 15 minutes, from 07:45 - 09:15 to 08:00 - 09:30. The [^\n]* stays
        // on Per's own line, which ties the block to the row right above it.
        QVERIFY2(text.contains(QRegularExpression(T("29.12.2026\\s+Per[^\\n]*\\n\\s*Original\\s+07:45 - 09:15\\s+Korreksjon\\s+08:00 - 09:30\\s+Korreksjon gjort av:\\s+Dagny Leder\\s+tidspunkt\\s+30.12.2026 14:00"))),
                 qPrintable(text));
        // One corrected entry gives one block; the uncorrected entry 4 of the same day must not
        // add another.
        QCOMPARE(text.count(T("Korreksjon gjort av:")), 1);
        QVERIFY(text.contains(T("Eventuelle korreksjoner er spesifisert pr. stempling")));
        QVERIFY(!text.contains(T("01.01.2027")));
    }
};

// Supplies a main with a QApplication, which the windows need. The .moc include follows because a
// class with Q_OBJECT is defined in a .cpp.
QTEST_MAIN(tst_StemplingRapport)
#include "tst_stemplingrapport.moc"
