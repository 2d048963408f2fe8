/*
 * Works the report designer's window as a user would and checks the form file it saves, the texts
 * it asks and the paper the form prints. Fixture fills a test database, opens order 10 and
 * installs the standard forms in a temporary folder. A test first registers handlers for named
 * dialogs and queues answers with the scripted prompt, then calls EditReport, NewReport or
 * PreviewReport; the handler runs inside that call, works the widgets and returns the dialog's
 * result. Afterwards the saved file is loaded afresh and compared, or printed through the order's
 * print path to a PDF and read back as text.
 */
#include "documents/CustomPreview.h"
#include "documents/RapportDesigner.h"
#include "documents/StandardForms.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "ordretestcontext.h"
#include "pdftext.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/report/designcanvas.h"
#include "platform/report/expression.h"
#include "platform/report/report.h"
#include "platform/report/writer.h"
#include "reportdump.h"
#include "scriptedprompt.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

// The literals hold Norwegian letters and quotation marks as UTF-8 bytes, so they are decoded as
// such.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Customer 500 has order 10 with one line; customer 900 has nothing referring to it.
const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id) values (500, 'Ola Nordmann', 3);
insert into kunde (ku_id, ku_navn) values (900, 'Ingen Refererer');
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_mvakode) values
  ('A1', 'Vinterdekk Nokian', 5, 0, 1);
delete from ansatt;
insert into ansatt (an_id, an_navn, an_av_ku_id, an_ra_id) values (7, 'Kari', 100, null);
update innstill set in_navn = 'Berg Bil og Dekk AS', in_mvasats = 25, in_oreavrunding = 0,
  in_av_ku_id = 100, in_kontant_ku_id = 500;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura, or_vare_alltid_med,
  or_kmstand, or_bilregnr)
  values (10, 1010, 500, 3, 1, 100, localtimestamp, 1, 25, 1, 7, 0, 1, 187654, 'EL12345');
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, ol_levert, ol_pris,
  ol_rabattprosent, ol_mvakode, ol_enhet, ol_linjenr)
  values (90001, 10, 'A1', 'Vinterdekk Nokian', 1, 1, 361, 0, 1, 'STK', 1);
insert into poststed (po_id, po_navn) values ('3015', 'DRAMMEN') on conflict do nothing;
update kunde set ku_po_id = '3015' where ku_id = 500;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato,
  or_status, or_mvasats, or_mvaberegnes, or_an_id, or_internfaktura, or_fakturanr,
  or_fakturadato, or_forfallsdato, or_sum_inkl_mva, or_sum_oreavr, or_purrekode)
  values (11, 1011, 500, 3, 1, 100, localtimestamp - interval '40 days', 4, 25, 1, 7, 0, 4711,
  localtimestamp - interval '40 days', localtimestamp - interval '26 days', 451.25, 0, 0);
insert into purreparameter (pu_id, pu_forfall_1purring, pu_1purring_2purring, pu_2purring_inkasso)
  values (1, 10, 14, 14) on conflict (pu_id) do update set pu_forfall_1purring = 10;
)";

// dm and om come from the base class. Each test makes its own fixture, so a form edited in one
// test is not the file another test opens.
struct Fixture : testsupport::OrdreTestModuler
{
    testsupport::OrdreTestContext ctx;
    QTemporaryDir dir;
    QString forms;
    // Plays the user: it runs the handler registered for a dialog's name, gives the queued answers
    // and records the texts shown. An answer has to be queued before the step that asks for it.
    testsupport::ScriptedPrompt prompt;

    Fixture()
    {
        // The rows go in before the settings table is opened, so that it reads the updated
        // settings, such as 25 % VAT and department 100.
        openMain(T(shopRows));
        dm->tblInnstill->open();
        openOrdre(&ctx);
        forms = dir.filePath(QStringLiteral("Formular"));
        StandardForms::install(forms);
        // Throws because a failed QVERIFY merely returns from the function it stands in; the test
        // would then go on without its order.
        if (!om->LocateOrder(QStringLiteral("OR_ID"), 10))
            throw Error(QStringLiteral("order 10 not found"));
    }
    ~Fixture()
    {
        // om belongs to the base class and would otherwise be destroyed after ctx, whose address
        // openOrdre() was given. It is therefore released here, while ctx still lives, and before
        // close().
        om.reset();
        close();
    }
    // Gives a path without looking whether the file exists, so it also serves for forms a test is
    // about to write.
    QString form(const QString &name) const { return QDir(forms).filePath(name); }
    // A report file of the test's own.
    QString write(const QString &name, const QByteArray &xml)
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        // A short write counts as a failure too, hence the comparison with the size. The file is
        // closed on return, so the caller gets the path of a finished file.
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            throw Error(QStringLiteral("cannot write ") + file);
        return file;
    }
    // A file that cannot be opened gives an empty array instead of an error, which shows up as a
    // difference when compared with the content read earlier.
    QByteArray bytes(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The text of the form printed for order 10, as the order's print path renders it.
    QString printed(const QString &file)
    {
        // Successive calls share one PDF name, so the old file is removed first. Otherwise a print
        // that wrote nothing would return the text of the form before it.
        const QString pdf = dir.filePath(QStringLiteral("utskrift.pdf"));
        QFile::remove(pdf);
        TOrdreUtskrift(*om).EksportKopiTilPDF(file, pdf);
        // Kept for a look when a folder for pictures is named.
        if (const QString out = qEnvironmentVariable("MOLVEX_DESIGNER_GRAB"); !out.isEmpty())
            QFile::copy(pdf, out + '/' + QFileInfo(file).fileName() + QStringLiteral(".pdf"));
        return testsupport::pdfToText(pdf);
    }
    // Asks the server and not an open dataset, so a deleted customer shows as 0.
    int customers(int id)
    {
        return dm->dbMain
            ->scalar(QStringLiteral("select count(*) from kunde where ku_id = :id"),
                     {{QStringLiteral("id"), id}})
            .toInt();
    }
};

// A missing widget ends the whole program, since the steps that follow would use a null pointer.
// QVERIFY is no choice here: it returns without a value, which this function cannot do.
template <class W> W *child(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// Finds the action by its object name and fires it directly, without going through a menu, a
// button or a shortcut.
void trigger(QWidget &w, const char *action)
{
    child<QAction>(w, action)->trigger();
}

// Types into a line edit as a user does and leaves it with Return.
void typeInto(QLineEdit *e, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text. Real key presses are
    // sent because setText() would not emit textEdited, so anything that reacts while the user
    // types would stay untested.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Drags a field of the list onto the canvas at a point of a band, in millimetres.
void dropField(TfrmRapportDesigner &d, const QString &dataset, const QString &field, int band,
               QPointF mm)
{
    // The list has two levels, datasets with their fields beneath, and both names must match
    // exactly, including case.
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < d.tvFelter->topLevelItemCount(); ++i) {
        QTreeWidgetItem *ds = d.tvFelter->topLevelItem(i);
        if (ds->text(0) == dataset)
            for (int k = 0; k < ds->childCount(); ++k)
                if (ds->child(k)->text(0) == field)
                    item = ds->child(k);
    }
    if (!item)
        qFatal("field %s.%s not in the list", qPrintable(dataset), qPrintable(field));
    // mimeData() takes model indexes and not items, so the index is built from the field's row
    // under its dataset and the dataset's row at the top.
    const QModelIndex idx = d.tvFelter->model()->index(
        item->parent()->indexOfChild(item), 0,
        d.tvFelter->model()->index(d.tvFelter->indexOfTopLevelItem(item->parent()), 0));
    // The caller owns the mime data and the two events merely point to it, so it has to live until
    // both have been delivered.
    std::unique_ptr<QMimeData> mime(d.tvFelter->model()->mimeData({idx}));
    DesignCanvas *c = d.canvas();
    // Turns millimetres within the band into canvas pixels. At a scale of 3 pixels per millimetre
    // the point (112, 66.5) lies 336 pixels right of and 199.5 below the band's corner.
    const QPointF at = c->bandRect(band).topLeft() + mm * c->scale();
    // A drag enters the widget before it drops, so both events are sent in that order. sendEvent()
    // delivers them at once, so the drop has been handled when this function returns.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(c, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(c, &drop);
}

// The preview "Kjør" left open.
TfrmCustomPreview *shownPreview()
{
    // PreviewReport hands back no window, so it is looked for among the top-level ones. The
    // visibility test passes over a preview that is closed but not yet deleted. Without an open
    // preview the result is null, which the callers check.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TfrmCustomPreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// The result is a pair of positions, band and element, and goes out of date when bands or elements
// are added or removed. Look the element up by name again after such a step. An unknown name gives
// a default reference.
ElementRef refOf(const ReportDesign &d, const QString &name)
{
    const Report &r = d.report();
    for (int b = 0; b < int(r.bands.size()); ++b)
        for (int i = 0; i < int(r.bands[size_t(b)]->elements.size()); ++i)
            if (r.bands[size_t(b)]->elements[size_t(i)]->name == name)
                return {b, i};
    return {};
}

} // namespace

// The environment is shared by all tests of the class, so a test that writes settings has to clear
// them again; the forms folder is new in each fixture.
class tst_Designer : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useNorwegianShop();
        env = std::make_unique<testsupport::TestEnvironment>();
    }

    // Every standard form saves and loads again unchanged, and prints the same text.
    void standardFormsRoundTrip()
    {
        Fixture fx;
        for (const QString &name : StandardForms::names()) {
            const QString orig = fx.form(name);
            const QString copy = fx.dir.filePath(QStringLiteral("kopi_") + name);
            saveFile(*Report::loadFile(orig), copy);
            // The two files are compared as loaded reports and not byte for byte, so a mere
            // difference in how the XML is laid out does not count.
            QCOMPARE(testsupport::reportDump(*Report::loadFile(copy)),
                     testsupport::reportDump(*Report::loadFile(orig)));
            // The purchase order prints a purchase order, not the order bound here.
            if (name.endsWith(QLatin1String(".BES")))
                continue;
            // Holds the text itself, because printing the copy below writes over the same PDF.
            const QString before = fx.printed(orig);
            // Without this check two empty prints would count as equal.
            QVERIFY2(before.contains(T("Ola Nordmann")), qPrintable(name));
            QCOMPARE(fx.printed(copy), before);
        }
    }

    // The designer offers exactly the datasets printing binds.
    void printBindingNames()
    {
        Fixture fx;
        Report r;
        // The returned pointer is held so that whatever BindDatasett made for the report stays
        // alive while r is used.
        const std::shared_ptr<void> keep = TOrdreUtskrift(*fx.om).BindDatasett(r);
        TRapportDesigner designer;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        // First compared with what printing really binds, then with names written out: the first
        // check catches the two drifting apart, the second catches both changing together.
        QCOMPARE(designer.DatasetNames(), r.boundDatasets());
        QCOMPARE(designer.DatasetNames(),
                 (QStringList{"BELOP", "BETALING", "INNSTILL", "KUNDE", "ORDRE", "ORDRELINJE"}));
        designer.ClearDatasets();
        QVERIFY(designer.DatasetNames().isEmpty());
    }

    // The quote: the title moved 10 mm left with the keyboard, its text changed, the
    // mileage dropped in from the field list, saved; printed as designed. Undoing the
    // three steps gives back the form as it was.
    void editQuote()
    {
        Fixture fx;
        const QString file = fx.form(QStringLiteral("Tilbud.TIL"));
        // Taken as the XML of the loaded form and not as the file's bytes, because it is compared
        // below with toXml() of the form in the window.
        const QByteArray original = toXml(*Report::loadFile(file));
        TRapportDesigner designer;
        designer.DefaultOpenFolder = fx.forms;
        designer.DefaultSaveFolder = fx.forms;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        // The checks in the handler run only if the designer opens. This flag fails the test if it
        // does not.
        bool ran = false;
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            // The handler has to show the window itself; the clicks and keys below need a visible
            // canvas that has been laid out.
            dlg.show();
            ReportDesign &model = d.design();
            DesignCanvas *c = d.canvas();
            const ElementRef title = refOf(model, QStringLiteral("qrlblTitle"));
            QTest::mouseClick(c, Qt::LeftButton, {}, c->elementRect(title).center().toPoint());
            // A failed QCOMPARE leaves the enclosing function with a bare return, which a handler
            // returning int cannot contain. Inside a lambda of its own the failure is recorded and
            // the handler goes on, so the window is still closed properly.
            [&] { QCOMPARE(model.selection(), (QList<ElementRef>{title})); }();
            // Twenty presses of half a millimetre move the title from 110 to 100 mm. Together they
            // count as one undo step, which the three undos further down rely on.
            for (int i = 0; i < 20; ++i)
                QTest::keyClick(c, Qt::Key_Left);
            // The inner quotation marks make this a text constant of the expression language;
            // without them it would be read as a field name.
            typeInto(d.edUttrykk, T("'PRISTILBUD'"));
            dropField(d, QStringLiteral("ORDRE"), QStringLiteral("OR_KMSTAND"), title.band,
                      QPointF(112, 66.5));
            // Saved before the undos, so the file keeps the three edits while the window goes back
            // to the form as opened.
            trigger(dlg, "actLagre");
            ran = true;
            // Three steps back: the form as it was opened.
            for (int i = 0; i < 3; ++i)
                trigger(dlg, "actAngre");
            [&] {
                QCOMPARE(toXml(model.report()), original);
                QVERIFY(!child<QAction>(dlg, "actAngre")->isEnabled());
            }();
            // After the undos the window differs from the saved file, so closing asks. No keeps
            // the file with the edits, which is checked below.
            fx.prompt.answer(Button::No); // not saved again
            trigger(dlg, "actLukk");
            return int(QDialog::Accepted);
        });
        // A bare file name is looked for in DefaultOpenFolder; other tests pass a full path
        // instead.
        designer.EditReport(QStringLiteral("Tilbud.TIL"));
        QVERIFY(ran);
        QCOMPARE(fx.prompt.texts(),
                 QStringList{T("Formularet er endret. Vil du lagre endringene?")});
        // The datasets given to the designer last for one call of EditReport, so they have to be
        // set again before the next.
        QVERIFY(designer.DatasetNames().isEmpty());

        auto saved = Report::loadFile(file);
        const ReportElement *t = saved->element(QStringLiteral("qrlblTitle"));
        QCOMPARE(t->rect.x(), 100.0);
        QCOMPARE(t->expression, T("'PRISTILBUD'"));
        // The designer names a dropped field itself, from a prefix and the field's name, and
        // writes its expression as dataset and field.
        const ReportElement *km = saved->element(QStringLiteral("qrdbtOR_KMSTAND"));
        QVERIFY(km);
        QCOMPARE(km->expression, QStringLiteral("ORDRE.OR_KMSTAND"));
        QCOMPARE(km->rect.topLeft(), QPointF(112, 66.5));
        QCOMPARE(saved->bands.front()->name, QStringLiteral("qrbTitle"));
        // element() searches the whole report, so this makes sure that the field went into the
        // title band it was dropped on.
        QVERIFY(std::any_of(saved->bands.front()->elements.begin(),
                            saved->bands.front()->elements.end(),
                            [km](const auto &e) { return e.get() == km; }));
        const QString paper = fx.printed(file);
        QVERIFY2(paper.contains(T("PRISTILBUD")), qPrintable(paper));
        // Accepts the mileage 187654 with or without a blank between the thousands.
        QVERIFY2(QRegularExpression(T("187\\s?654")).match(paper).hasMatch(), qPrintable(paper));
    }

    // A form opened and closed without a change is not marked as changed, and closing
    // it asks nothing; the file stays as it was.
    void unchangedFormClosesWithoutAQuestion_data()
    {
        // Each standard form gets two rows, one with no settings and one with settings left by
        // another form, since filling the window from remembered values could also look like an
        // edit.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("remembered"); // the window's layout kept from an earlier use
        for (const QString &name : StandardForms::names())
            QTest::newRow(qPrintable(name)) << name << false;
        for (const QString &name : StandardForms::names())
            QTest::newRow(qPrintable(name + QStringLiteral(", opened before"))) << name << true;
        // Own reports with their own SQL over several lines.
        QTest::newRow("own SQL over several lines") << "Egen.QR2" << false;
        QTest::newRow("own SQL, opened before") << "Egen.QR2" << true;
        QTest::newRow("own SQL with the detail dataset in other case") << "Egen2.QR2" << true;
    }
    // Opening a form fills the panel's widgets, and their change signals must not be taken for
    // edits by the user.
    void unchangedFormClosesWithoutAQuestion()
    {
        QFETCH(QString, form);
        QFETCH(bool, remembered);
        Fixture fx;
        // Cleared here as well as at the end, because a row that fails returns early and would
        // leave its settings to the next.
        env->clearSettings();
        if (remembered) {
            // What the designer's window remembers of its last use: another form's detail
            // dataset and alignment, the element check boxes as they were left.
            Registry reg;
            // The values lie under the window's name, each with the name of its widget.
            const QString key = QStringLiteral("Windows\\frmRapportDesigner");
            reg.writeInteger(key, QStringLiteral("cbDetalj"), 2);
            reg.writeInteger(key, QStringLiteral("cbJustering"), 2);
            reg.writeBool(key, QStringLiteral("cbSynlig"), false);
            reg.writeBool(key, QStringLiteral("cbLinjebryting"), true);
            reg.writeBool(key, QStringLiteral("cbIngenFyll"), false);
            // Written out before the designer opens, so that the values are there when it restores
            // its layout.
            reg.sync();
        }
        const QString file = fx.form(form);
        // These forms are not among the installed ones, so they are built and saved before the
        // designer is asked to open them.
        if (form.startsWith(QLatin1String("Egen"))) {
            Report r;
            r.name = QFileInfo(file).completeBaseName();
            auto b = std::make_unique<ReportBand>();
            b->type = BandType::Detail;
            b->name = T("qrbDetail");
            b->height = 6;
            r.bands.push_back(std::move(b));
            // The CR LF line ends and the closing line break matter: a text edit gives its text
            // back with LF alone, and that difference must not mark the form as changed.
            r.setOwnSql(T("KUNDER"), T("select ku_id,\r\n  ku_navn\r\nfrom kunde\r\n"));
            // In the second form the detail dataset is "kunder" while the dataset itself is
            // KUNDER. The designer has to match them without regard to case and must not rewrite
            // the name.
            r.detailDataset = form == QLatin1String("Egen.QR2") ? T("KUNDER") : T("kunder");
            saveFile(r, file);
        }
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray before = in.readAll();
        in.close();
        TRapportDesigner designer;
        designer.DefaultOpenFolder = fx.forms;
        designer.DefaultSaveFolder = fx.forms;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        // Starts as false, so the test also fails if the designer never opens. Collecting the
        // result here and checking it later avoids a check macro inside the handler.
        bool unmarked = false;
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            dlg.show();
            // Lets queued events run before looking, so that a change signalled late is caught
            // too.
            QApplication::processEvents();
            // Three signs have to agree: the model is unmodified, the window's title has no mark
            // and there is nothing to undo.
            unmarked = !d.design().isModified() && !dlg.isWindowModified() &&
                       !child<QAction>(dlg, "actAngre")->isEnabled();
            trigger(dlg, "actLukk");
            return int(QDialog::Accepted);
        });
        designer.EditReport(form);
        QVERIFY(unmarked);
        QCOMPARE(fx.prompt.texts(), QStringList());
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Compared byte for byte here, since a form closed without a change must not be written at
        // all.
        QCOMPARE(in.readAll(), before);
        env->clearSettings();
    }

    // Every property of the panel reaches the element, each edit one step, and the form
    // saved holds them all.
    void propertyPanel()
    {
        Fixture fx;
        const QString file = fx.form(QStringLiteral("Tilbud.TIL"));
        const QByteArray original = toXml(*Report::loadFile(file));
        TRapportDesigner designer;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        // The colour and font dialogs open from button clicks inside the designer's handler, so
        // their own handlers are registered before the designer starts.
        fx.prompt.onDialog(QStringLiteral("dlgFarge"), [](QDialog &dlg) {
            static_cast<QColorDialog &>(dlg).setCurrentColor(QColor(0x12, 0x34, 0x56));
            return int(QDialog::Accepted);
        });
        fx.prompt.onDialog(QStringLiteral("dlgSkrift"), [](QDialog &dlg) {
            QFont f(QStringLiteral("Liberation Serif"));
            f.setPointSizeF(13);
            f.setItalic(true);
            static_cast<QFontDialog &>(dlg).setCurrentFont(f);
            return int(QDialog::Accepted);
        });
        int steps = 0;
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            dlg.show();
            const ElementRef title = refOf(d.design(), QStringLiteral("qrlblTitle"));
            d.design().select({title});
            // Each value from here on has to differ from the form's own, or the edit would leave
            // no undo step and the count of 15 would fall short.
            typeInto(d.edNavn, QStringLiteral("qrexTittel"));
            d.spX->setValue(101.5);
            d.spY->setValue(2);
            d.spBredde->setValue(60);
            d.spHoyde->setValue(12);
            typeInto(d.edTekst, QStringLiteral("Nr. "));
            typeInto(d.edFormat, QStringLiteral("@"));
            // Index 1 is centred, as the saved element shows.
            d.cbJustering->setCurrentIndex(1);
            d.cbLinjebryting->setChecked(true);
            d.cbSynlig->setChecked(false);
            // Turning off "no fill" gives the element a light grey fill, checked in the saved
            // file.
            d.cbIngenFyll->setChecked(false);
            d.btnFarge->click();
            d.btnSkrift->click();
            // The band: height and the condition it prints on.
            d.design().selectBand(title.band);
            d.spBandHoyde->setValue(80);
            typeInto(d.edSkrivNaar, QStringLiteral("ORDRE.OR_ID > 0"));
            // Undoing to the very beginning counts the steps and also shows that each one can be
            // reversed. The same number of redos then brings back all the edits before the form is
            // saved.
            while (d.design().canUndo()) {
                d.design().undo();
                ++steps;
            }
            [&] { QCOMPARE(toXml(d.design().report()), original); }();
            for (int i = 0; i < steps; ++i)
                d.design().redo();
            trigger(dlg, "actLagre");
            trigger(dlg, "actLukk");
            return int(QDialog::Accepted);
        });
        designer.EditReport(file);
        // Thirteen edits of the element and two of the band. Selecting an element or a band is not
        // a step.
        QCOMPARE(steps, 15);
        // No text was shown, so closing right after saving asked nothing.
        QVERIFY2(fx.prompt.texts().isEmpty(), qPrintable(fx.prompt.texts().join('|')));
        auto saved = Report::loadFile(file);
        const ReportElement *e = saved->element(QStringLiteral("qrexTittel"));
        QVERIFY(e);
        QCOMPARE(e->rect, QRectF(101.5, 2, 60, 12));
        QCOMPARE(e->text, QStringLiteral("Nr. "));
        QCOMPARE(e->format, QStringLiteral("@"));
        // The alignment also carries vertical flags, so the horizontal part is masked out before
        // comparing.
        QCOMPARE(e->alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
        QVERIFY(e->wordWrap);
        QVERIFY(!e->visible);
        QCOMPARE(e->fill, QColor(Qt::lightGray));
        QCOMPARE(e->color, QColor(0x12, 0x34, 0x56));
        QCOMPARE(e->font.family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(e->font.pointSizeF(), 13.0);
        QVERIFY(e->font.italic());
        QCOMPARE(saved->bands.front()->height, 80.0);
        QCOMPARE(saved->bands.front()->printWhen, QStringLiteral("ORDRE.OR_ID > 0"));
    }

    // Bands and groups from the toolbox: added where their type belongs, removed after
    // a question; copy and paste go through the clipboard.
    void bandsGroupsAndClipboard()
    {
        Fixture fx;
        TRapportDesigner designer;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            ReportDesign &m = d.design();
            // The number of bands at the start; the form has to come back to it after all
            // additions are removed.
            const int n = int(m.report().bands.size());
            // Queued before the action, which asks for the grouping expression while it runs.
            fx.prompt.answerInput(QStringLiteral("ORDRELINJE.OL_VA_ID"));
            trigger(dlg, "actNyGruppe");
            // A new group brings two bands, n + 2 in all, and its footer becomes the current band,
            // which is what this pointer holds.
            const ReportBand *header = m.band(m.currentBand());
            [&] {
                QCOMPARE(int(m.report().bands.size()), n + 2);
                QCOMPARE(m.report().groups.back()->expression, T("ORDRELINJE.OL_VA_ID"));
                QCOMPARE(header->type, BandType::GroupFooter);
            }();
            // The menu offers band types by name. The page header has to land at index 1, behind
            // the title, although the current band was the group's footer.
            QMenu *menu = child<QToolButton>(dlg, "btnNyttBand")->menu();
            for (QAction *a : menu->actions())
                if (a->text() == T("Sidehode"))
                    a->trigger();
            [&] {
                QCOMPARE(m.band(m.currentBand())->type, BandType::PageHeader);
                QCOMPARE(m.currentBand(), 1); // after the title
            }();
            // Copy the title and paste it into the new page header.
            m.select({refOf(m, QStringLiteral("qrlblTitle"))});
            trigger(dlg, "actKopier");
            // Pasting goes into the current band, so the page header is selected before the paste.
            m.selectBand(1);
            trigger(dlg, "actLimInn");
            [&] {
                QCOMPARE(int(m.band(1)->elements.size()), 1);
                // The original keeps its name, so the copy gets a number after it: qrlblTitle
                // becomes qrlblTitle1.
                QCOMPARE(m.band(1)->elements.front()->name, QStringLiteral("qrlblTitle1"));
            }();
            fx.prompt.answer(Button::Yes);
            // Band 1 is still the current one, so the page header goes together with the element
            // pasted into it.
            trigger(dlg, "actSlettBand");
            fx.prompt.answer(Button::Yes);
            // The group to delete is that of the current band, so one of its bands must be
            // selected. The loop does not stop at the first match and therefore ends on the
            // group's last band.
            m.selectBand(int(m.report().bands.size()) - 1);
            for (int b = 0; b < int(m.report().bands.size()); ++b)
                if (m.band(b)->group == int(m.report().groups.size()) - 1)
                    m.selectBand(b);
            trigger(dlg, "actSlettGruppe");
            [&] {
                QCOMPARE(int(m.report().bands.size()), n);
                QVERIFY(m.report().groups.empty());
                QVERIFY(!m.report().element(QStringLiteral("qrlblTitle1")));
                // The form counts as unchanged because its content equals what was opened, even
                // though several steps were taken to get there.
                QVERIFY(!m.isModified()); // back as it was: closing asks nothing
            }();
            trigger(dlg, "actLukk");
            return int(QDialog::Rejected);
        });
        designer.EditReport(fx.form(QStringLiteral("Tilbud.TIL")));
        // The texts are compared in the order they were asked: the grouping expression, the band,
        // the group.
        QCOMPARE(fx.prompt.texts(),
                 (QStringList{T("Grupper på (uttrykk)"),
                              T("Vil du slette båndet «qrbPageHeader» med alt som står i det?"),
                              T("Vil du slette gruppen med gruppehodet og gruppefoten?")}));
    }

    // A mistyped expression shows the engine's message as it is typed, and a form
    // holding it is not saved.
    void mistypedExpression()
    {
        Fixture fx;
        const QString file = fx.form(QStringLiteral("Faktura.FAK"));
        const QByteArray before = fx.bytes(file);
        QString engine;
        // The message is fetched from the expression engine by parsing the same text, so the test
        // does not depend on its wording. The missing closing bracket is enough to make the
        // constructor throw, and the resolver can return an empty reference.
        try {
            Expression x(T("IF(ORDRE.OR_ID > 0, 'a'"),
                         [](const QString &, const QString &) { return FieldRef(); });
        } catch (const Error &e) {
            engine = e.message();
        }
        // Needed because an empty string is contained in any text, which would make the later
        // checks pass whatever the message said.
        QVERIFY(!engine.isEmpty());
        TRapportDesigner designer;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            dlg.show();
            d.design().select({refOf(d.design(), QStringLiteral("qrlblTitle"))});
            d.edUttrykk->setFocus();
            d.edUttrykk->selectAll();
            QTest::keyClicks(d.edUttrykk, T("IF(ORDRE.OR_ID > 0, 'a'"));
            // Checked before Return is pressed, so the message has to follow the typing and not
            // wait for the edit to be finished.
            [&] { QCOMPARE(d.lblUttrykkFeil->text(), engine); }();
            QTest::keyClick(d.edUttrykk, Qt::Key_Return);
            // Forgets the earlier texts so that the count below covers the save alone.
            fx.prompt.clear();
            trigger(dlg, "actLagre");
            [&] {
                QCOMPARE(fx.prompt.texts().size(), 1);
                QVERIFY2(fx.prompt.texts().first().contains(engine),
                         qPrintable(fx.prompt.texts().first()));
                // The refusal also names the element, so the user can find the faulty expression
                // among many.
                QVERIFY(fx.prompt.texts().first().contains(QStringLiteral("qrlblTitle")));
            }();
            // The preview is refused the same way, and closing asks.
            fx.prompt.clear();
            trigger(dlg, "actForhandsvis");
            fx.prompt.answer(Button::Yes); // save? yes: refused again, the window stays
            trigger(dlg, "actLukk");
            [&] {
                // Three texts: the refused preview, the question whether to save, and the refusal
                // to save after answering yes.
                QCOMPARE(fx.prompt.texts().size(), 3);
                QVERIFY(dlg.isVisible());
            }();
            // Answering no throws the edit away, so the window can close and the file stays as it
            // was.
            fx.prompt.answer(Button::No);
            trigger(dlg, "actLukk");
            return int(QDialog::Rejected);
        });
        designer.EditReport(file);
        QCOMPARE(fx.bytes(file), before);
    }

    // A form's own SQL runs read-only: a delete inside a WITH is refused by the server,
    // nothing is rendered and no customer goes.
    void ownSqlCannotWrite()
    {
        Fixture fx;
        // The statement begins with WITH and ends as a SELECT, so its first word does not give the
        // delete away; the refusal has to come when the server runs it.
        const QString file =
            fx.write(QStringLiteral("Slett.QR2"), R"(<report name="Slett" detail="X">
              <dataset name="X"><sql>with x as (delete from kunde where ku_id = 900 returning *) select * from x</sql></dataset>
              <band type="detail" height="6"><field name="n" x="0" y="0" w="80" h="5" expr="X.KU_NAVN"/></band>
            </report>)");
        const QByteArray before = fx.bytes(file);
        TRapportDesigner designer;
        // Counts the preview windows opened; it has to stay 0, as a refused query renders nothing.
        int previews = 0;
        fx.prompt.onDialog(QStringLiteral("frmCustomPreview"), [&](QDialog &) {
            ++previews;
            return int(QDialog::Accepted);
        });
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            trigger(dlg, "actForhandsvis");
            d.btnProv->click();
            [&] { QCOMPARE(d.dbgProv->model()->rowCount(), 0); }();
            trigger(dlg, "actLukk");
            return int(QDialog::Rejected);
        });
        designer.EditReport(file);
        QCOMPARE(previews, 0);
        const QStringList shown = fx.prompt.texts();
        // One message from the preview and one from the trial run; closing the unchanged form adds
        // none.
        QCOMPARE(shown.size(), 2);
        for (const QString &s : shown)
            QVERIFY2(s.startsWith(T("Datasettet «X» prøver å endre data i databasen. Et formular "
                                    "kan bare lese data.")),
                     qPrintable(s));
        // Called directly, PreviewReport passes the error on to its caller instead of showing it.
        QVERIFY_THROWS_EXCEPTION(Error, designer.PreviewReport(file));
        // Customer 900 has no rows referring to it, so no foreign key would stop the delete. If
        // the customer is still there, the statement itself was refused.
        QCOMPARE(fx.customers(900), 1);
        QCOMPARE(fx.bytes(file), before);
    }

    // A new report with one SELECT and a detail band: tried, previewed with its rows,
    // saved and run from the file.
    void newOwnReport()
    {
        Fixture fx;
        const QString reports = fx.dir.filePath(QStringLiteral("Rapport"));
        QDir().mkpath(reports);
        TRapportDesigner designer;
        designer.DefaultSaveFolder = reports;
        designer.DefaultOpenFolder = reports;
        QStringList previewed;
        // Serves the preview opened from within the designer and gathers the texts of all its
        // pages for the check after NewReport.
        fx.prompt.onDialog(QStringLiteral("frmCustomPreview"), [&](QDialog &dlg) {
            const auto &p = static_cast<TfrmCustomPreview &>(dlg);
            for (const Page &pg : p.pages().pages)
                previewed << pg.texts();
            return int(QDialog::Accepted);
        });
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            dlg.show();
            fx.prompt.answerInput(QStringLiteral("kunder"));
            d.btnNyttDatasett->click();
            // Comparing with null is true for no row, so the trial gives an empty result instead
            // of an error for the missing value.
            d.memSql->setPlainText(
                T("select ku_id, ku_navn from kunde where ku_id >= :fra order by ku_id"));
            d.btnProv->click();
            [&] {
                QCOMPARE(d.dbgProv->model()->rowCount(), 0); // :fra is null when tried
                // The name was typed in lower case and is stored in upper case.
                QCOMPARE(d.design().report().ownDatasets(), QStringList{"KUNDER"});
            }();
            // Ends with a semicolon, which has to be accepted. Customers 500 and 900 match, while
            // 100 lies below the limit, hence two rows.
            d.memSql->setPlainText(T("select ku_id, ku_navn from kunde where ku_id >= 500 "
                                     "order by ku_id;"));
            d.btnProv->click();
            [&] {
                QCOMPARE(d.dbgProv->model()->rowCount(), 2);
                QCOMPARE(d.dbgProv->model()->index(1, 1).data().toString(), T("Ingen Refererer"));
            }();
            d.cbDetalj->setCurrentText(QStringLiteral("KUNDER"));
            // In the new report band 1 is the detail band; only the band index of this reference
            // is used.
            const ElementRef detail{1, -1};
            d.design().selectBand(detail.band);
            dropField(d, QStringLiteral("KUNDER"), QStringLiteral("KU_NAVN"), detail.band,
                      QPointF(20, 0.5));
            trigger(dlg, "actForhandsvis");
            // A logo from a file, embedded in the form.
            d.design().selectBand(0);
            // Opens the file dialog, whose handler is registered further down but still before
            // NewReport starts.
            trigger(dlg, "actNyttBilde");
            trigger(dlg, "actLagre");
            trigger(dlg, "actLukk");
            return int(QDialog::Accepted);
        });
        const QString logo = fx.dir.filePath(QStringLiteral("logo.png"));
        // Three times as wide as high: at a width of 40 mm the height would be 13.33 mm, which the
        // half-millimetre grid turns into 13.5.
        QImage pic(30, 10, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        QVERIFY(pic.save(logo));
        fx.prompt.onDialog(QStringLiteral("dlgBilde"), [&](QDialog &dlg) {
            static_cast<QFileDialog &>(dlg).selectFile(logo);
            return int(QDialog::Accepted);
        });
        designer.NewReport(QStringLiteral("Kundeliste.QR2"));
        // Just the two names, one detail band per row; the logo was added after this preview.
        QCOMPARE(previewed, (QStringList{T("Ola Nordmann"), T("Ingen Refererer")}));
        const QString file = QDir(reports).filePath(QStringLiteral("Kundeliste.QR2"));
        // The dataset's name is the one question asked, so the trials, the save and the closing
        // went through in silence.
        QCOMPARE(fx.prompt.texts(), QStringList{T("Navn på datasettet")});

        // "Kjør": the preview opens maximised, not modal, with the rows.
        designer.PreviewReport(QStringLiteral("Kundeliste.QR2"));
        TfrmCustomPreview *shown = shownPreview();
        QVERIFY(shown);
        QVERIFY(shown->isMaximized());
        QCOMPARE(shown->pages().pages.first().texts(),
                 (QStringList{T("Ola Nordmann"), T("Ingen Refererer")}));
        // PreviewReport has returned by now, so the window itself has to keep its dataset alive.
        QVERIFY(shown->dsReportScript->dataset());
        shown->close();
        // Closing leaves the deletion of the window to the event loop, which the test does not
        // return to. Sending the deferred deletes removes it now, while the fixture still lives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFile::exists(file));
        // The picture file is deleted before the form is loaded, so the image can only come from
        // the form itself.
        QFile::remove(logo);
        auto saved = Report::loadFile(file);
        const ReportElement *img = saved->bands.front()->elements.front().get();
        QCOMPARE(img->kind, ReportElement::Image);
        QCOMPARE(img->image.size(), QSize(30, 10));
        QCOMPARE(img->rect.size(), QSizeF(40, 13.5)); // the height on the snap
        QVERIFY(fx.bytes(file).contains("data:image/png;base64,"));
    }

    // "Kjør" asks for the values the report's SQL needs; a date is typed dd.mm.yyyy.
    void runAsksParameters()
    {
        Fixture fx;
        // The casts :dato::date and :fra::int have to be read as one parameter each; the type
        // after the double colon must not be asked for.
        const QString file = fx.write(QStringLiteral("Fra.QR2"), R"(<report name="Fra" detail="K">
              <dataset name="K"><sql>select ku_navn, to_char(:dato::date, 'YYYY-MM-DD') as dag
                from kunde where ku_id >= :fra::int order by ku_id</sql></dataset>
              <band type="detail" height="6"><field name="n" x="0" y="0" w="60" h="5" expr="KU_NAVN"/>
                <field name="d" x="60" y="0" w="30" h="5" expr="DAG"/></band>
            </report>)");
        TRapportDesigner designer;
        // The answers are queued in the order in which the parameters stand in the SQL, the date
        // first.
        fx.prompt.answerInput(QStringLiteral("24.12.2026"));
        fx.prompt.answerInput(QStringLiteral("900"));
        designer.PreviewReport(file);
        QCOMPARE(fx.prompt.texts(), (QStringList{"dato", "fra"}));
        TfrmCustomPreview *shown = shownPreview();
        QVERIFY(shown);
        // The date typed as 24.12.2026 reaches the server as a real date, which to_char turns
        // round, and the limit 900 leaves one customer.
        QCOMPARE(shown->pages().pages.first().texts(),
                 (QStringList{T("Ingen Refererer"), QStringLiteral("2026-12-24")}));
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cancelled: nothing runs and nothing is said.
        fx.prompt.clear();
        // The second argument says that the user cancelled. One answer is enough, since the run
        // stops at the first question.
        fx.prompt.answerInput(QString(), false);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, designer.PreviewReport(file));
    }

    // A picture of the designer on the invoice, for a look with the eyes
    // (MOLVEX_DESIGNER_GRAB names the folder; nothing is written without it).
    void grab()
    {
        const QString out = qEnvironmentVariable("MOLVEX_DESIGNER_GRAB");
        if (out.isEmpty())
            QSKIP("MOLVEX_DESIGNER_GRAB not set");
        Fixture fx;
        TRapportDesigner designer;
        designer.SetDatasets(TOrdreUtskrift::Formulardatasett());
        fx.prompt.onDialog(QStringLiteral("frmRapportDesigner"), [&](QDialog &dlg) {
            auto &d = static_cast<TfrmRapportDesigner &>(dlg);
            // A fixed size makes pictures from different runs comparable.
            dlg.resize(1366, 740);
            dlg.show();
            d.design().select({refOf(d.design(), QStringLiteral("qrlblTitle"))});
            // Lets the layout and the selection settle before the window is drawn into the
            // picture.
            QApplication::processEvents();
            dlg.grab().save(out + QStringLiteral("/designer-faktura.png"));
            d.design().selectBand(2);
            // Opens one dataset of the list, so that the second picture shows fields as well.
            d.tvFelter->topLevelItem(3)->setExpanded(true);
            QApplication::processEvents();
            dlg.grab().save(out + QStringLiteral("/designer-band.png"));
            return int(QDialog::Rejected);
        });
        designer.EditReport(fx.form(QStringLiteral("Faktura.FAK")));
    }
};

// The tests use widgets, so the main function made here has to set up a QApplication before the
// first of them is created.
QTEST_MAIN(tst_Designer)
#include "tst_designer.moc"
