/*
 * Opens, creates, previews and edits report forms. TRapportDesigner is the entry point: it
 * resolves the file name, binds the caller's datasets, and either renders the form into a preview
 * or opens the editing window. In the window, changes go through ReportDesign, whose signals
 * refresh the property panel and the actions, while m_updating keeps those refreshes from being
 * taken for user edits. The SQL editor is the exception: its text reaches the report in
 * commitSql(), which must run before saving, previewing or closing. Previews and trial runs work
 * on a bound copy, not on the edited report.
 */
#include "RapportDesigner.h"

#include "CustomPreview.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/report/designcanvas.h"
#include "platform/report/expression.h"
#include "platform/report/writer.h"
#include "platform/utf8.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace platform;
using namespace platform::report;

namespace {

// The fields of a dataset the binding gave a report; opened first when it is closed.
QStringList fieldsOf(Dataset *ds)
{
    // A null dataset gives an empty list. The names are put in upper case, the same form ProvSql()
    // uses for the fields of the report's own datasets.
    QStringList out;
    if (!ds)
        return out;
    if (!ds->isActive())
        ds->open();
    for (int i = 0; i < ds->fieldCount(); ++i)
        out << ds->field(i).name().toUpper();
    return out;
}

// Dragging a field out of the list carries "DATASET.FIELD".
class FieldTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        // Top-level items are datasets and have no parent. For them no data is returned, and Qt
        // then starts no drag, so a dataset name cannot be dropped as if it were a field.
        if (items.isEmpty() || !items.first()->parent())
            return nullptr;
        auto *m = new QMimeData;
        const QString ref = items.first()->parent()->text(0) + '.' + items.first()->text(0);
        m->setData(QLatin1String(DesignCanvas::fieldMimeType), ref.toUtf8());
        m->setText(ref);
        return m;
    }
    QStringList mimeTypes() const override { return {QLatin1String(DesignCanvas::fieldMimeType)}; }
};

// Keeps a report and what its binding made alive as long as a preview shows it.
class PreviewHolder : public QObject
{
public:
    // The holder is made a child of the preview window. Qt deletes children in the QObject base
    // destructor, after the window's own destructor has run, so the report is still there while
    // the window is torn down.
    PreviewHolder(std::unique_ptr<Report> r, std::shared_ptr<void> keep, QObject *parent)
        : QObject(parent), report(std::move(r)), keep(std::move(keep))
    {}
    std::unique_ptr<Report> report;
    std::shared_ptr<void> keep;
};

// The report, its datasets bound; the caller keeps `keep` while it renders.
std::unique_ptr<Report> bindReport(std::unique_ptr<Report> r, const DatasetBinding &bind,
                                   Connection *connection, std::shared_ptr<void> &keep)
{
    // Without a binding, keep stays as the caller passed it and the report has just its own SQL
    // datasets to work with. What the binding returns has to stay alive for as long as the report
    // reads its datasets.
    if (bind)
        keep = bind(*r);
    r->setConnection(connection);
    return r;
}

// An explicit connection wins; otherwise the main data module's database is used. The result is
// null when there is no data module either, so a caller cannot count on getting a connection.
Connection *defaultConnection(Connection *c)
{
    if (c)
        return c;
    return Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;
}

// Reduces a weight to two steps. chooseFont() passes QFont::bold() through here, so a semi-bold
// choice is stored as plain bold.
QFont::Weight boldOf(bool b)
{
    return b ? QFont::Bold : QFont::Normal;
}

} // namespace

// ---- the component

void TRapportDesigner::SetDatasets(DatasetBinding bind)
{
    // The binding is run once on a scratch report just to learn the dataset names. The scratch
    // report and what the binding made for it are released on return; the stored function is
    // called again for the report that is really shown or edited.
    m_bind = std::move(bind);
    m_names.clear();
    if (!m_bind)
        return;
    Report scratch;
    const std::shared_ptr<void> keep = m_bind(scratch);
    m_names = scratch.boundDatasets();
}

void TRapportDesigner::ClearDatasets()
{
    m_bind = nullptr;
    m_names.clear();
}

QString TRapportDesigner::resolve(const QString &fileName, const QString &folder) const
{
    // An absolute name, or a missing folder, leaves the name as it is. Otherwise a relative name
    // is placed in the folder: "faktura.xml" with folder "/forms" gives "/forms/faktura.xml".
    if (QFileInfo(fileName).isAbsolute() || folder.isEmpty())
        return fileName;
    return QDir(folder).filePath(fileName);
}

namespace {
// The refusal of a value typed for a date, empty when it is none: a value written as a
// date (digits and points) must be a real day, and so must the value of a parameter
// that its name marks as a date ("fradato", "dato_til").
QString dateRefusal(const QString &parameter, const QString &value, const QDate &parsed)
{
    // The pattern accepts two to four digits for the year, while the parsing in askParameters()
    // wants four. So "01.03.24" looks like a date, does not parse, and is refused instead of being
    // bound as text; "31.02.2024" is refused because there is no such day.
    static const QRegularExpression looksLikeDate(S("^\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}$"));
    // The name alone is enough to demand a date: "mars" is refused for "fradato" but accepted for
    // a parameter called "KUNDE". An empty value for a date parameter is refused too.
    const bool dateNamed = parameter.contains(S("dato"), Qt::CaseInsensitive);
    if (parsed.isValid() || (!dateNamed && !looksLikeDate.match(value).hasMatch()))
        return {};
    return S("«%1» er ikke en gyldig dato for %2. Skriv datoen i formatet dd.mm.yyyy, for "
             "eksempel 01.03.2024.")
        .arg(value, parameter);
}

// The values of the parameters the report's own SQL asks for and nobody bound, asked of
// the user one by one; a date typed as dd.mm.yyyy is bound as a date, and a date that
// is no day is refused and asked again before anything runs. Cancelling ends the run
// without a message.
void askParameters(Report &r)
{
    for (const QString &p : r.ownParameters()) {
        if (r.hasParameter(p))
            continue;
        // Declared outside the retry loop, so a refused value is handed to the next prompt and the
        // user can correct it instead of starting over.
        QString value;
        for (;;) {
            if (!prompts().inputText(S("Rapportparameter"), p, value, false))
                abortSilently();
            value = value.trimmed();
            QDate d = QDate::fromString(value, S("dd.MM.yyyy"));
            // The second pattern takes days and months written without a leading zero, such as
            // 1.3.2024. If both fail, d is invalid and the value is bound as text, provided
            // dateRefusal() lets it through.
            if (!d.isValid())
                d = QDate::fromString(value, S("d.M.yyyy"));
            if (const QString refusal = dateRefusal(p, value, d); !refusal.isEmpty()) {
                showError(refusal);
                continue;
            }
            r.setParameter(p, d.isValid() ? QVariant(d) : QVariant(value));
            break;
        }
    }
}

// Clears the designer's datasets on every way out of an editing or a run.
struct ClearAfter
{
    TRapportDesigner &d;
    ~ClearAfter() { d.ClearDatasets(); }
};
} // namespace

// Looks in DefaultOpenFolder and throws with the resolved path when the file is absent, so the
// message shows where the search was made. EditReport() and PreviewReport() go through here;
// NewReport() does not, since it resolves against the save folder.
QString TRapportDesigner::existing(const QString &fileName) const
{
    const QString file = resolve(fileName, DefaultOpenFolder);
    if (!QFileInfo::exists(file))
        throw Error(S("Finner ikke filen %1").arg(file));
    return file;
}

void TRapportDesigner::edit(const QString &file, QWidget *parent)
{
    // The window gets its own copy of the binding and reads the form from disk. The call is modal,
    // so the datasets are cleared by the caller's ClearAfter after the window has closed.
    TfrmRapportDesigner dlg(Report::loadFile(file), file, m_bind, connection, parent);
    dlg.saveFolder = DefaultSaveFolder;
    prompts().execDialog(dlg);
}

void TRapportDesigner::EditReport(const QString &fileName, QWidget *parent)
{
    // Stands first so that the datasets are also cleared when existing() throws for a missing
    // file. A binding therefore serves one call: SetDatasets() has to be called again before the
    // next edit or preview.
    ClearAfter clear{*this};
    edit(existing(fileName), parent);
}

void TRapportDesigner::NewReport(const QString &fileName, QWidget *parent)
{
    ClearAfter clear{*this};
    const QString file = resolve(fileName, DefaultSaveFolder);
    auto r = std::make_unique<Report>();
    r->name = QFileInfo(file).completeBaseName();
    r->title = r->name;
    // A new form starts with a title band 15 mm high and a detail band 6 mm high, so there is
    // somewhere to put the first elements.
    for (BandType t : {BandType::Title, BandType::Detail}) {
        auto b = std::make_unique<ReportBand>();
        b->type = t;
        b->name = t == BandType::Title ? S("qrbTitle") : S("qrbDetail");
        b->height = t == BandType::Title ? 15 : 6;
        r->bands.push_back(std::move(b));
    }
    // The starter form is written before the window opens because edit() loads from the file. It
    // stays on disk even if the user closes the window without saving anything.
    saveFile(*r, file);
    edit(file, parent);
}

void TRapportDesigner::PreviewReport(const QString &fileName, QWidget *parent)
{
    ClearAfter clear{*this};
    const QString file = existing(fileName);
    // Declared before the report so that, if asking or rendering throws, the report is destroyed
    // first and what the binding made goes after it.
    std::shared_ptr<void> keep;
    std::unique_ptr<Report> r =
        bindReport(Report::loadFile(file), m_bind, defaultConnection(connection), keep);
    // The parameters must be in place before render() runs the queries that use them. An exception
    // here leaves before a preview window has been created.
    askParameters(*r);
    PageModel pages = r->render();
    auto *preview = new TfrmCustomPreview(std::move(pages), parent);
    // This preview is not modal: the method returns while the window is still open, and the window
    // deletes itself when closed. The report must therefore be handed over to it below.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->sJobName = QFileInfo(file).completeBaseName();
    // Moving the unique_ptr into the holder leaves the Report object at the same address, so this
    // pointer and the dataset taken from it remain valid after r itself is empty.
    Report *live = r.get();
    preview->dsReportScript->setDataset(live->dataset(live->detailDataset));
    auto *holder = new PreviewHolder(std::move(r), std::move(keep), preview);
    preview->setMasterReport(holder->report.get());
    preview->showMaximized();
}

// ---- the window

TfrmRapportDesigner::TfrmRapportDesigner(std::unique_ptr<Report> report, const QString &fileName,
                                         DatasetBinding bind, Connection *connection,
                                         QWidget *parent)
    : TfrmGenericEmpty(parent), m_bind(std::move(bind)), m_connection(defaultConnection(connection))
{
    setObjectName(S("frmRapportDesigner"));
    setWindowTitle(S("Rapportdesigner - %1[*]").arg(QFileInfo(fileName).fileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The design has to exist before buildUi(), because byggSide() hands it to the canvas.
    m_design = new ReportDesign(std::move(report), fileName, this);
    buildUi();

    // The fields the caller's datasets have, learned from binding a scratch report.
    if (m_bind) {
        // The scratch report stays alive in m_sample, together with what the binding made, since
        // sampleText() reads live values from it while the window is open. If binding or opening
        // fails, the sample is dropped and the reason goes to the status line; the form can still
        // be edited, and the page shows expressions instead of values.
        try {
            m_sample = std::make_unique<Report>();
            m_sampleKeep = m_bind(*m_sample);
            for (const QString &n : m_sample->boundDatasets())
                m_boundFields.insert(n, fieldsOf(m_sample->dataset(n)));
        } catch (const std::exception &e) {
            m_sample.reset();
            lblStatus->setText(S("Datasettene kunne ikke åpnes: %1").arg(errorText(e)));
        }
    }
    m_design->setFieldLists(m_boundFields);
    m_canvas->sampleText = [this](const ReportElement &e) { return sampleText(e); };
    m_canvas->refresh();
    // Both signals lead to the same refresh, because a change can alter the shown values and the
    // undo state while a new selection alters which element and band the panel describes. Handlers
    // that edit through m_design thus need no refresh of their own for the panel.
    connect(m_design, &ReportDesign::changed, this, [this] {
        refreshPanel();
        refreshActions();
    });
    connect(m_design, &ReportDesign::selectionChanged, this, [this] {
        refreshPanel();
        refreshActions();
    });
    refreshFieldList();
    refreshDatasets();
    refreshPanel();
    refreshActions();
    // The window takes at most 1400 x 950 and no more than the screen, less 16 x 40. A 1366 x 768
    // area gives 1350 x 728, and a 1920 x 1080 area gives 1384 x 910.
    const QSize room = screen() ? screen()->availableGeometry().size() : QSize(1366, 768);
    resize(room.boundedTo(QSize(1400, 950)) - QSize(16, 40));
}

TfrmRapportDesigner::~TfrmRapportDesigner() = default;

// An action of one of the tool bars, also reachable by its shortcut anywhere in the window.
template <typename Slot>
QAction *TfrmRapportDesigner::handling(QToolBar *bar, const char *name, const char *text,
                                       QKeySequence key, Slot slot)
{
    auto *a = new QAction(S(text), this);
    a->setObjectName(S(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(S(text) + S(" (") + key.toString(QKeySequence::NativeText) + ')');
    }
    // Slots such as addKind() and paste() refuse by throwing Error. The guarded() call stands
    // between them and Qt's signal delivery, through which an exception must not pass. The slot is
    // copied into the lambda because it outlives this call.
    connect(a, &QAction::triggered, this, [slot] { platform::guarded(slot); });
    bar->addAction(a);
    addAction(a);
    return a;
}

// A length in millimetres on the property panel.
QDoubleSpinBox *TfrmRapportDesigner::mmFelt(const char *name, double min)
{
    // pnlElement must already exist when this is called; byggElementpanel() creates it before the
    // first field.
    auto *s = new QDoubleSpinBox(pnlElement);
    s->setObjectName(S(name));
    // One decimal means the box rounds what it is given: a stored 12.34 is shown as 12.3. Such
    // rounding during a refresh is not written back to the element, since m_updating is set then.
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setRange(min, 2000);
    s->setSuffix(S(" mm"));
    // Without keyboard tracking, typing 125 reports one value when the entry is finished, not 1,
    // 12 and 125 in turn. Each report becomes an edit of the design, so the history would
    // otherwise fill with half-typed numbers.
    s->setKeyboardTracking(false);
    return s;
}

void TfrmRapportDesigner::buildUi()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(3);

    // The tool bar actions refer to m_canvas and to fields created further down. That works
    // because their slots read the members when triggered, not when they are connected.
    byggVerktoylinje(main);
    byggVerktoykasse(main);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(S("splDesigner"));
    main->addWidget(split, 1);

    auto *tabs = byggFeltliste(split);
    byggDatasettside(tabs);
    byggSide(split);
    auto *props = byggEgenskaper(split);

    split->addWidget(tabs);
    split->addWidget(sbSide);
    split->addWidget(props);
    // Index 1 is the page, so extra window width goes to it while the side columns keep theirs.
    // The index depends on the order of the three addWidget() calls above.
    split->setStretchFactor(1, 1);
    // The properties keep their column when nothing is selected, so the page stays put.
    props->setMinimumWidth(220);
    tabs->setMinimumWidth(250);
    split->setSizes({250, 830, 220});

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(S("lblStatus"));
    main->addWidget(lblStatus);

    // The handlers are connected last, when the widgets of both property panels exist.
    kobleElementfelter();
    kobleBandfelter();
}

// The tool bar: saving, the history, the clipboard, the zoom and closing.
void TfrmRapportDesigner::byggVerktoylinje(QVBoxLayout *main)
{
    auto *tools = new QToolBar(this);
    tools->setObjectName(S("tbDesigner"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actLagre = handling(tools, "actLagre", "Lagre", QKeySequence::Save, [this] { Lagre(); });
    handling(tools, "actLagreSom", "Lagre som...", QKeySequence(), [this] {
        QFileDialog dlg(this, S("Lagre formularet som"),
                        saveFolder.isEmpty() ? QFileInfo(m_design->fileName()).absolutePath()
                                             : saveFolder);
        dlg.setObjectName(S("dlgLagreSom"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.selectFile(QFileInfo(m_design->fileName()).fileName());
        if (prompts().execDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return;
        // Lagre() writes to the design's current file name, so the new name is set first and the
        // old one put back if the save fails. The title is then built from whichever name
        // remained.
        const QString old = m_design->fileName();
        m_design->setFileName(dlg.selectedFiles().first());
        if (!Lagre())
            m_design->setFileName(old);
        setWindowTitle(
            S("Rapportdesigner - %1[*]").arg(QFileInfo(m_design->fileName()).fileName()));
    });
    actForhandsvis = handling(tools, "actForhandsvis", "Forhåndsvis", QKeySequence(Qt::Key_F9),
                              [this] { Forhandsvis(); });
    tools->addSeparator();
    // The history may take a dataset or its SQL back: the dataset page follows it.
    actAngre = handling(tools, "actAngre", "Angre", QKeySequence::Undo, [this] {
        // SQL still sitting in the editor is first made a step of its own, so that undo takes back
        // exactly that text. If the SQL is refused, nothing is undone and the text stays for
        // correction.
        if (!commitSql())
            return;
        m_design->undo();
        refreshDatasets();
    });
    actGjorOm = handling(tools, "actGjorOm", "Gjør om", QKeySequence::Redo, [this] {
        m_design->redo();
        refreshDatasets();
    });
    tools->addSeparator();
    actKlippUt = handling(tools, "actKlippUt", "Klipp ut", QKeySequence::Cut, [this] {
        // Copying comes first, as deleting removes the very elements the clipboard data is made
        // from.
        copy();
        m_design->deleteSelection();
    });
    actKopier = handling(tools, "actKopier", "Kopier", QKeySequence::Copy, [this] { copy(); });
    actLimInn = handling(tools, "actLimInn", "Lim inn", QKeySequence::Paste, [this] { paste(); });
    actSlett = handling(tools, "actSlett", "Slett", QKeySequence(),
                        [this] { m_design->deleteSelection(); });
    tools->addSeparator();
    using D = ReportDesign;
    handling(tools, "actJusterVenstre", "Venstre", QKeySequence(),
             [this] { m_design->alignSelection(D::AlignLeft); });
    handling(tools, "actJusterHoyre", "Høyre", QKeySequence(),
             [this] { m_design->alignSelection(D::AlignRight); });
    handling(tools, "actJusterTopp", "Topp", QKeySequence(),
             [this] { m_design->alignSelection(D::AlignTop); });
    handling(tools, "actJusterBunn", "Bunn", QKeySequence(),
             [this] { m_design->alignSelection(D::AlignBottom); });
    handling(tools, "actLikBredde", "Lik bredde", QKeySequence(),
             [this] { m_design->alignSelection(D::SameWidth); });
    handling(tools, "actLikHoyde", "Lik høyde", QKeySequence(),
             [this] { m_design->alignSelection(D::SameHeight); });
    tools->addSeparator();
    handling(tools, "actZoomUt", "Zoom -", QKeySequence::ZoomOut,
             [this] { m_canvas->setZoom(m_canvas->zoom() - 25); });
    handling(tools, "actZoomInn", "Zoom +", QKeySequence::ZoomIn,
             [this] { m_canvas->setZoom(m_canvas->zoom() + 25); });
    actVisVerdier = handling(tools, "actVisVerdier", "Vis verdier", QKeySequence(),
                             [this] { m_canvas->refresh(); });
    actVisVerdier->setCheckable(true);
    // setChecked() emits toggled() but not triggered(), which is what handling() connects to. The
    // slot is therefore not run here, where m_canvas has not been created yet.
    actVisVerdier->setChecked(true);
    actVisVerdier->setToolTip(S("Feltene viser verdiene fra ordren du står på, eller uttrykkene"));
    tools->addSeparator();
    handling(tools, "actLukk", "Lukk", QKeySequence(), [this] { reject(); });
    main->addWidget(tools);
}

void TfrmRapportDesigner::byggVerktoykasse(QVBoxLayout *main)
{
    // The toolbox of element kinds, and the bands and groups.
    auto *box = new QToolBar(this);
    box->setObjectName(S("tbVerktoy"));
    box->setToolButtonStyle(Qt::ToolButtonTextOnly);
    using K = ReportElement;
    // Each row gives the action's object name, its caption and the element kind it adds. A kind
    // that needs no question before it is inserted can be added as one more row; pictures have
    // their own action because a file must be chosen first.
    const struct
    {
        const char *name, *text;
        ReportElement::Kind kind;
    } kinds[] = {{"actNyTekst", "Tekst", K::Label},
                 {"actNyttFelt", "Felt", K::DataField},
                 {"actNyttUttrykk", "Uttrykk", K::Expr},
                 {"actNyFormatertTekst", "Formatert tekst", K::RichText},
                 {"actNyLinje", "Linje", K::Line},
                 {"actNyRamme", "Rektangel", K::Rect},
                 {"actNyEllipse", "Ellipse", K::Ellipse},
                 {"actNyttSidenr", "Sidenummer", K::PageNumber},
                 {"actNyUtskriftstid", "Utskriftstid", K::PrintTime}};
    for (const auto &k : kinds) {
        // The kind is copied out of the table because the slot runs long after this local array is
        // gone.
        const ReportElement::Kind kind = k.kind;
        handling(box, k.name, k.text, QKeySequence(), [this, kind] { addKind(kind); });
    }
    handling(box, "actNyttBilde", "Bilde...", QKeySequence(), [this] { addImage(); });
    box->addSeparator();
    auto *bandMenu = new QMenu(this);
    // The menu offers the bands that stand on their own. A group's header and footer are not
    // listed here, as they belong to a group and come through the group action.
    for (BandType t : {BandType::Title, BandType::PageHeader, BandType::ColumnHeader,
                       BandType::Detail, BandType::Summary, BandType::PageFooter}) {
        QAction *a = bandMenu->addAction(ReportDesign::bandTypeCaption(t));
        connect(a, &QAction::triggered, this,
                [this, t] { platform::guarded([&] { addBandOfType(t); }); });
    }
    auto *btnBand = new QToolButton(this);
    btnBand->setObjectName(S("btnNyttBand"));
    btnBand->setText(S("Nytt bånd"));
    btnBand->setMenu(bandMenu);
    btnBand->setPopupMode(QToolButton::InstantPopup);
    box->addWidget(btnBand);
    actSlettBand = handling(box, "actSlettBand", "Slett bånd", QKeySequence(), [this] {
        // The index is taken before the question and tested against -1, so the band named in the
        // question is the one removed. The default answer is No because everything in the band
        // goes with it.
        const int b = targetBand();
        if (b >= 0 &&
            askYesNo(
                S("Vil du slette båndet «%1» med alt som står i det?").arg(m_design->band(b)->name),
                Button::No))
            m_design->removeBand(b);
    });
    handling(box, "actNyGruppe", "Ny gruppe...", QKeySequence(), [this] { addGroupAsked(); });
    actSlettGruppe = handling(box, "actSlettGruppe", "Slett gruppe", QKeySequence(), [this] {
        const ReportBand *b = m_design->band(targetBand());
        // A negative group number marks a band that belongs to no group. From either the header or
        // the footer the whole group is removed, so both bands disappear together.
        if (b && b->group >= 0 &&
            askYesNo(S("Vil du slette gruppen med gruppehodet og gruppefoten?"), Button::No))
            m_design->removeGroup(b->group);
    });
    main->addWidget(box);
}

QTabWidget *TfrmRapportDesigner::byggFeltliste(QSplitter *split)
{
    // Left: the fields per dataset, and the form's own SQL.
    auto *tabs = new QTabWidget(split);
    tabs->setObjectName(S("pcVenstre"));
    tvFelter = new FieldTree(tabs);
    tvFelter->setObjectName(S("tvFelter"));
    tvFelter->setHeaderHidden(true);
    tvFelter->setDragEnabled(true);
    tvFelter->setDragDropMode(QAbstractItemView::DragOnly);
    tvFelter->setToolTip(S("Dra et felt inn i et bånd, eller dobbelklikk for å legge det i "
                           "båndet du står i."));
    connect(tvFelter, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it, int) {
        platform::guarded([&] {
            // Dataset rows have no parent and are ignored. For a field row, the expression is
            // built as "DATASET.FIELD", the same text a drag carries, and the element is placed in
            // the top left corner of the target band.
            if (!it || !it->parent())
                return;
            const int b = targetBand();
            if (b < 0)
                throw Error(S("Velg et bånd å legge feltet i."));
            m_design->addElement(b, ReportElement::DataField, QPointF(0, 0),
                                 it->parent()->text(0) + '.' + it->text(0));
        });
    });
    tabs->addTab(tvFelter, S("Felt"));
    return tabs;
}

// The form's own datasets: the detail dataset, the SQL and its trial run.
void TfrmRapportDesigner::byggDatasettside(QTabWidget *tabs)
{
    auto *dsPage = new QWidget(tabs);
    auto *dsLay = new QVBoxLayout(dsPage);
    dsLay->setContentsMargins(3, 3, 3, 3);
    auto *detLay = new QFormLayout;
    cbDetalj = new QComboBox(dsPage);
    cbDetalj->setObjectName(S("cbDetalj"));
    cbDetalj->setToolTip(S("Datasettet detaljbåndet skriver én gang per rad"));
    detLay->addRow(S("Detaljdatasett:"), cbDetalj);
    dsLay->addLayout(detLay);
    lbDatasett = new QListWidget(dsPage);
    lbDatasett->setObjectName(S("lbDatasett"));
    lbDatasett->setMaximumHeight(90);
    dsLay->addWidget(new QLabel(S("Egne datasett (SQL):"), dsPage));
    dsLay->addWidget(lbDatasett);
    auto *dsButtons = new QHBoxLayout;
    btnNyttDatasett = new QPushButton(S("Nytt datasett..."), dsPage);
    btnNyttDatasett->setObjectName(S("btnNyttDatasett"));
    btnSlettDatasett = new QPushButton(S("Slett datasett"), dsPage);
    btnSlettDatasett->setObjectName(S("btnSlettDatasett"));
    btnProv = new QPushButton(S("Prøv"), dsPage);
    btnProv->setObjectName(S("btnProv"));
    dsButtons->addWidget(btnNyttDatasett);
    dsButtons->addWidget(btnSlettDatasett);
    dsButtons->addStretch();
    dsLay->addLayout(dsButtons);
    memSql = new QPlainTextEdit(dsPage);
    memSql->setObjectName(S("memSql"));
    memSql->setPlaceholderText(S("select ... from ... where ... = :PARAMETER"));
    QFont mono(S("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    memSql->setFont(mono);
    dsLay->addWidget(memSql, 2);
    auto *tryRow = new QHBoxLayout;
    tryRow->addStretch();
    tryRow->addWidget(btnProv);
    dsLay->addLayout(tryRow);
    dbgProv = new QTableView(dsPage);
    dbgProv->setObjectName(S("dbgProv"));
    // The result table's model belongs to the window and is reused: ProvSql() clears and refills
    // it for each trial run.
    m_provModel = new QStandardItemModel(this);
    dbgProv->setModel(m_provModel);
    dbgProv->verticalHeader()->setDefaultSectionSize(18);
    dsLay->addWidget(dbgProv, 2);
    tabs->addTab(dsPage, S("Datasett"));
    connect(btnProv, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { ProvSql(); }); });
    connect(btnNyttDatasett, &QPushButton::clicked, this, [this] {
        platform::guarded([&] {
            // The editor's text belongs to the dataset shown now. It must be stored before
            // m_sqlShown changes to the new name, and a refused SQL stops the creation.
            if (!commitSql())
                return;
            // The suggestion counts the existing datasets: with two of them it is SQL3. It may
            // already be taken after a deletion, which the check below catches like a typed name.
            QString name = S("SQL%1").arg(m_design->report().ownDatasets().size() + 1);
            if (!prompts().inputText(S("Nytt datasett"), S("Navn på datasettet"), name, false) ||
                name.trimmed().isEmpty())
                return;
            name = name.trimmed().toUpper();
            // The comparison covers the caller's datasets as well as the report's own, since a
            // field reference such as "ORDRE.OR_STATUS" tells them apart by name alone. Case is
            // ignored.
            for (const QString &n : m_design->fieldLists().keys())
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    throw Error(S("Datasettet «%1» finnes allerede.").arg(name));
            // A small valid query is stored at once, because setting an empty SQL is how the
            // delete button removes a dataset.
            m_design->edit([&] { m_design->report().setOwnSql(name, S("select 1 as nr")); });
            m_sqlShown = name;
            refreshDatasets();
        });
    });
    connect(btnSlettDatasett, &QPushButton::clicked, this, [this] {
        platform::guarded([&] {
            if (m_sqlShown.isEmpty() ||
                !askYesNo(S("Vil du slette datasettet «%1»?").arg(m_sqlShown), Button::No))
                return;
            // The name is kept aside and m_sqlShown cleared before the edit, so that a later
            // commitSql() cannot write the editor's old text back under the deleted name.
            // refreshDatasets() then shows the first dataset left, if there is one.
            const QString name = m_sqlShown;
            m_sqlShown.clear();
            m_design->edit([&] { m_design->report().setOwnSql(name, QString()); });
            refreshDatasets();
        });
    });
    connect(lbDatasett, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        // Filling the list in refreshDatasets() also fires this signal; m_updating filters that
        // out, and picking the dataset already shown needs no work.
        if (m_updating || name == m_sqlShown)
            return;
        platform::guarded([&] {
            // Must come before m_sqlShown changes: commitSql() stores the editor's text under that
            // name, so in the other order the old text would land in the newly chosen dataset.
            if (!commitSql()) {
                return;
            }
            m_sqlShown = name;
            m_updating = true;
            memSql->setPlainText(m_design->report().ownSql(name));
            m_updating = false;
        });
    });
    connect(cbDetalj, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // The empty first entry means no detail dataset. Comparing with the stored name keeps a
        // choice that changes nothing out of the history.
        if (m_updating || t == m_design->report().detailDataset)
            return;
        platform::guarded([&] { m_design->edit([&] { m_design->report().detailDataset = t; }); });
    });
}

void TfrmRapportDesigner::byggSide(QSplitter *split)
{
    // Middle: the page.
    sbSide = new QScrollArea(split);
    sbSide->setObjectName(S("sbSide"));
    sbSide->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sbSide->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget() makes the scroll area its owner.
    m_canvas = new DesignCanvas;
    m_canvas->setObjectName(S("canvas"));
    m_canvas->setDesign(m_design);
    sbSide->setWidget(m_canvas);
}

QWidget *TfrmRapportDesigner::byggEgenskaper(QSplitter *split)
{
    // Right: the properties of the selection, or of the band.
    auto *props = new QWidget(split);
    props->setObjectName(S("pnlEgenskaper"));
    auto *propsLay = new QVBoxLayout(props);
    propsLay->setContentsMargins(3, 3, 3, 3);
    // The two panels and the hint share this column, and refreshPanel() decides which are visible.
    // With an element selected both panels show, because the element's band is then the target
    // band.
    byggElementpanel(props, propsLay);
    byggBandpanel(props, propsLay);
    lblIngenValgt = new QLabel(S("Klikk på et element eller på stripen over et bånd for å se "
                                 "og endre egenskapene. Felt fra listen til venstre kan dras "
                                 "inn i et bånd."),
                               props);
    lblIngenValgt->setObjectName(S("lblIngenValgt"));
    lblIngenValgt->setWordWrap(true);
    propsLay->addWidget(lblIngenValgt);
    propsLay->addStretch();
    return props;
}

// The panel of the selected elements.
void TfrmRapportDesigner::byggElementpanel(QWidget *props, QVBoxLayout *propsLay)
{
    // Has to be made before the mmFelt() calls below, which use it as parent.
    pnlElement = new QWidget(props);
    pnlElement->setObjectName(S("pnlElement"));
    auto *f = new QFormLayout(pnlElement);
    f->setContentsMargins(0, 0, 0, 0);
    f->setVerticalSpacing(3);
    edNavn = new QLineEdit(pnlElement);
    edNavn->setObjectName(S("edNavn"));
    f->addRow(S("Navn:"), edNavn);
    // The lower limit is -2000 for all four, so a negative position or size in a form is displayed
    // as it is and not clamped to zero.
    spX = mmFelt("spX", -2000);
    spY = mmFelt("spY", -2000);
    spBredde = mmFelt("spBredde", -2000);
    spHoyde = mmFelt("spHoyde", -2000);
    f->addRow(S("Venstre:"), spX);
    f->addRow(S("Topp:"), spY);
    f->addRow(S("Bredde:"), spBredde);
    f->addRow(S("Høyde:"), spHoyde);
    edTekst = new QLineEdit(pnlElement);
    edTekst->setObjectName(S("edTekst"));
    f->addRow(S("Tekst:"), edTekst);
    edUttrykk = new QLineEdit(pnlElement);
    edUttrykk->setObjectName(S("edUttrykk"));
    edUttrykk->setToolTip(S("Et felt (DATASETT.FELT) eller et uttrykk, f.eks. "
                            "IF(ORDRE.OR_STATUS = 4, 'FAKTURA', 'ORDRE')"));
    f->addRow(S("Uttrykk:"), edUttrykk);
    lblUttrykkFeil = new QLabel(pnlElement);
    lblUttrykkFeil->setObjectName(S("lblUttrykkFeil"));
    lblUttrykkFeil->setWordWrap(true);
    lblUttrykkFeil->setStyleSheet(S("color: #b00000"));
    f->addRow(QString(), lblUttrykkFeil);
    edFormat = new QLineEdit(pnlElement);
    edFormat->setObjectName(S("edFormat"));
    edFormat->setToolTip(S("Visningsformat, f.eks. ### ##0.00 eller dd.mm.yyyy"));
    f->addRow(S("Format:"), edFormat);
    btnSkrift = new QPushButton(pnlElement);
    btnSkrift->setObjectName(S("btnSkrift"));
    f->addRow(S("Skrift:"), btnSkrift);
    cbJustering = new QComboBox(pnlElement);
    cbJustering->setObjectName(S("cbJustering"));
    // The order of the entries is a contract: kobleElementfelter() maps index 0, 1 and 2 to left,
    // centre and right, and refreshPanel() maps them back the same way.
    cbJustering->addItems({S("Venstre"), S("Midtstilt"), S("Høyre")});
    f->addRow(S("Justering:"), cbJustering);
    cbLinjebryting = new QCheckBox(S("Linjebryting"), pnlElement);
    cbLinjebryting->setObjectName(S("cbLinjebryting"));
    f->addRow(QString(), cbLinjebryting);
    btnFarge = new QPushButton(pnlElement);
    btnFarge->setObjectName(S("btnFarge"));
    f->addRow(S("Farge:"), btnFarge);
    auto *fillRow = new QHBoxLayout;
    btnFyll = new QPushButton(pnlElement);
    btnFyll->setObjectName(S("btnFyll"));
    cbIngenFyll = new QCheckBox(S("Ingen"), pnlElement);
    cbIngenFyll->setObjectName(S("cbIngenFyll"));
    fillRow->addWidget(btnFyll, 1);
    fillRow->addWidget(cbIngenFyll);
    f->addRow(S("Fyll:"), fillRow);
    cbSynlig = new QCheckBox(S("Synlig"), pnlElement);
    cbSynlig->setObjectName(S("cbSynlig"));
    f->addRow(QString(), cbSynlig);
    propsLay->addWidget(pnlElement);
}

// The panel of the band.
void TfrmRapportDesigner::byggBandpanel(QWidget *props, QVBoxLayout *propsLay)
{
    pnlBand = new QWidget(props);
    pnlBand->setObjectName(S("pnlBand"));
    auto *bf = new QFormLayout(pnlBand);
    bf->setContentsMargins(0, 0, 0, 0);
    lblBandType = new QLabel(pnlBand);
    lblBandType->setObjectName(S("lblBandType"));
    bf->addRow(S("Bånd:"), lblBandType);
    edBandNavn = new QLineEdit(pnlBand);
    edBandNavn->setObjectName(S("edBandNavn"));
    bf->addRow(S("Navn:"), edBandNavn);
    spBandHoyde = mmFelt("spBandHoyde", 0);
    // mmFelt() creates its spin box as a child of pnlElement. This one belongs to the band, which
    // is shown also when no element is selected, so it is moved to the band's panel.
    spBandHoyde->setParent(pnlBand);
    bf->addRow(S("Høyde:"), spBandHoyde);
    edSkrivNaar = new QLineEdit(pnlBand);
    edSkrivNaar->setObjectName(S("edSkrivNaar"));
    edSkrivNaar->setToolTip(S("Uttrykk: båndet skrives bare når det er sant (tomt: alltid)"));
    bf->addRow(S("Skriv når:"), edSkrivNaar);
    edGruppeUttrykk = new QLineEdit(pnlBand);
    edGruppeUttrykk->setObjectName(S("edGruppeUttrykk"));
    edGruppeUttrykk->setToolTip(S("Gruppen skifter når verdien av uttrykket skifter"));
    bf->addRow(S("Gruppe på:"), edGruppeUttrykk);
    propsLay->addWidget(pnlBand);
}

void TfrmRapportDesigner::kobleElementfelter()
{
    // Edits of the property panel; each finished edit is one step of the history.
    connect(edNavn, &QLineEdit::editingFinished, this, [this] {
        const QString n = edNavn->text().trimmed();
        // A name identifies one element, so it can be changed only with exactly one selected.
        if (m_design->selection().size() != 1)
            return;
        ReportElement *e = m_design->element(m_design->selection().first());
        // editingFinished also fires when the field merely loses focus, so an unchanged name must
        // not become a step in the history.
        if (!e || e->name == n)
            return;
        // Names in use are refused and the old one is put back in the field. An empty name is let
        // through and may occur on several elements.
        if (!n.isEmpty() && m_design->report().element(n)) {
            showError(S("Navnet «%1» er allerede i bruk.").arg(n));
            edNavn->setText(e->name);
            return;
        }
        m_design->edit([&] { e->name = n; });
    });
    // The number selects the side: 0 left, 1 top, 2 width, 3 height. moveLeft() and moveTop()
    // shift the rectangle and keep its size. With several elements selected all get the same
    // value, so typing 10 in the first field lines their left edges up at 10 mm.
    auto geometry = [this](int which, double v) {
        applyElement([&](ReportElement &e) {
            QRectF &g = e.rect;
            switch (which) {
            case 0:
                g.moveLeft(v);
                break;
            case 1:
                g.moveTop(v);
                break;
            case 2:
                g.setWidth(v);
                break;
            default:
                g.setHeight(v);
                break;
            }
        });
    };
    connect(spX, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(0, v); });
    connect(spY, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(1, v); });
    connect(spBredde, &QDoubleSpinBox::valueChanged, this,
            [geometry](double v) { geometry(2, v); });
    connect(spHoyde, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(3, v); });
    connect(edTekst, &QLineEdit::editingFinished, this, [this] {
        const QString t = edTekst->text();
        applyElement([&](ReportElement &e) { e.text = t; });
    });
    // While the user types, the expression is checked but not stored; storing waits until the
    // entry is finished and so makes a single step. The stored text may still be faulty, and then
    // the message stays visible.
    connect(edUttrykk, &QLineEdit::textEdited, this, [this] { checkExpressionField(); });
    connect(edUttrykk, &QLineEdit::editingFinished, this, [this] {
        const QString t = edUttrykk->text().trimmed();
        applyElement([&](ReportElement &e) { e.expression = t; });
        checkExpressionField();
    });
    connect(edFormat, &QLineEdit::editingFinished, this, [this] {
        const QString t = edFormat->text();
        applyElement([&](ReportElement &e) { e.format = t; });
    });
    connect(btnSkrift, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { chooseFont(); }); });
    connect(cbJustering, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const int h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        applyElement([&](ReportElement &e) {
            // Only the horizontal part is replaced. An element aligned left and vertically centred
            // that is set to index 2 becomes right aligned and stays vertically centred. The bound
            // maps the index -1 of an empty selection to left.
            e.alignment = (e.alignment & Qt::AlignVertical_Mask) | h[qBound(0, i, 2)];
        });
    });
    connect(cbLinjebryting, &QCheckBox::toggled, this,
            [this](bool on) { applyElement([&](ReportElement &e) { e.wordWrap = on; }); });
    connect(cbSynlig, &QCheckBox::toggled, this,
            [this](bool on) { applyElement([&](ReportElement &e) { e.visible = on; }); });
    connect(btnFarge, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { chooseColor(false); }); });
    connect(btnFyll, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { chooseColor(true); }); });
    connect(cbIngenFyll, &QCheckBox::toggled, this, [this](bool none) {
        applyElement([&](ReportElement &e) {
            // An invalid colour stands for no fill. Clearing the box gives light grey just to
            // elements without a fill, so in a mixed selection those that have a colour keep it.
            if (none)
                e.fill = QColor();
            else if (!e.fill.isValid())
                e.fill = QColor(Qt::lightGray);
        });
    });
}

// Edits of the band panel.
void TfrmRapportDesigner::kobleBandfelter()
{
    connect(edBandNavn, &QLineEdit::editingFinished, this, [this] {
        const QString n = edBandNavn->text().trimmed();
        applyBand([&](ReportBand &b) { b.name = n; });
    });
    connect(spBandHoyde, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { applyBand([&](ReportBand &b) { b.height = v; }); });
    connect(edSkrivNaar, &QLineEdit::editingFinished, this, [this] {
        const QString t = edSkrivNaar->text().trimmed();
        // The condition is stored even if it is faulty; the fault appears on the status line, and
        // Forhandsvis() refuses to run until the expressions are usable. An empty condition is not
        // checked, as it means the band is always printed.
        applyBand([&](ReportBand &b) { b.printWhen = t; });
        const QString m = t.isEmpty() ? QString() : m_design->checkExpression(t);
        lblStatus->setText(m);
    });
    connect(edGruppeUttrykk, &QLineEdit::editingFinished, this, [this] {
        const QString t = edGruppeUttrykk->text().trimmed();
        const ReportBand *b = m_design->band(targetBand());
        // An empty group expression is ignored and not stored, since a group needs a value whose
        // change starts the next one.
        if (m_updating || !b || b->group < 0 || t.isEmpty())
            return;
        // The expression is kept in the group, not in the band, so an edit made from the header
        // also applies to the footer.
        ReportGroup &g = *m_design->report().groups[size_t(b->group)];
        if (g.expression != t)
            m_design->edit([&] { g.expression = t; });
        lblStatus->setText(m_design->checkExpression(t));
    });
}

// Works out what the canvas shows in an element by evaluating its expression against the open
// sample datasets. An empty result tells the canvas to fall back to the expression, which is also
// the outcome without a sample or with the values switched off.
QString TfrmRapportDesigner::sampleText(const ReportElement &e) const
{
    if (!m_sample || !actVisVerdier->isChecked())
        return QString();
    const Field *field = nullptr;
    const FieldResolver resolve = [&](const QString &ds, const QString &name) {
        // A field written without a dataset name is looked up in the detail dataset chosen in the
        // edited report. The sample holds just what the binding supplied, so fields from the
        // form's own SQL are not found here and show as expressions.
        Dataset *d = m_sample->dataset(ds.isEmpty() ? m_design->report().detailDataset : ds);
        if (!d)
            refuseField(FieldFault::UnknownDataset, ds, name);
        Field *f = &d->fieldByName(name);
        // Remembers the field last resolved. It is handed to displayText() below only if the
        // element is a data field whose expression is a bare reference; for anything composed, one
        // field's formatting would not fit the result.
        field = f;
        FieldRef ref;
        ref.live = [f] { return f->value(); };
        return ref;
    };
    // The current order's own values (its first line for the detail band), as printing
    // formats them; what cannot be worked out shows its expression.
    class NoRow : public ExpressionContext
    {
    public:
        // No rows are run through on the design page, so a request for a detail row's value gets
        // an invalid variant.
        QVariant detailValue(int) const override { return QVariant(); }
    };
    try {
        const Expression x(e.expression, resolve);
        const QString t = m_sample->displayText(
            e, x.evaluate(NoRow()),
            e.kind == ReportElement::DataField && x.isFieldReference() ? field : nullptr);
        return t.isEmpty() ? QString() : t;
    } catch (const std::exception &) {
        return QString();
    }
}

// The band that commands act on: that of the first selected element, otherwise the current band.
// It is negative when there is neither, and callers must test for that or for a null result from
// band().
int TfrmRapportDesigner::targetBand() const
{
    if (!m_design->selection().isEmpty())
        return m_design->selection().first().band;
    return m_design->currentBand();
}

void TfrmRapportDesigner::applyElement(const std::function<void(ReportElement &)> &change)
{
    // refreshPanel() fills the fields with setValue() and setChecked(), which fire the same
    // signals as the user does. Without this test, selecting an element would write its displayed
    // values back and record an edit.
    if (m_updating || m_design->selection().isEmpty())
        return;
    platform::guarded([&] {
        // The loop is inside a single edit, so a change to five selected elements is undone in one
        // step. References that no longer lead to an element are skipped.
        m_design->edit([&] {
            for (const ElementRef &r : m_design->selection())
                if (ReportElement *e = m_design->element(r))
                    change(*e);
        });
    });
}

void TfrmRapportDesigner::applyBand(const std::function<void(ReportBand &)> &change)
{
    if (m_updating)
        return;
    // The band is looked up when the change is applied, not when the handler is connected, because
    // the target band follows the selection.
    ReportBand *b = m_design->band(targetBand());
    if (!b)
        return;
    platform::guarded([&] { m_design->edit([&] { change(*b); }); });
}

// Checks the text as it stands in the field, which may not have been stored yet, against the first
// selected element. Kinds without an expression leave the message empty, which also clears a fault
// left from an element selected earlier.
void TfrmRapportDesigner::checkExpressionField()
{
    const ReportElement *e = m_design->selection().isEmpty()
                                 ? nullptr
                                 : m_design->element(m_design->selection().first());
    QString m;
    if (e && (e->kind == ReportElement::DataField || e->kind == ReportElement::Expr))
        m = m_design->checkExpression(edUttrykk->text().trimmed(),
                                      e->kind == ReportElement::DataField);
    lblUttrykkFeil->setText(m);
    lblUttrykkFeil->setVisible(!m.isEmpty());
    edUttrykk->setStyleSheet(m.isEmpty() ? QString() : S("color: #b00000"));
}

void TfrmRapportDesigner::refreshFieldList()
{
    tvFelter->clear();
    const QMap<QString, QStringList> lists = m_design->fieldLists();
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        auto *ds = new QTreeWidgetItem(tvFelter, {it.key()});
        // Dataset rows are enabled but neither selectable nor draggable; they serve as headings
        // for their fields.
        ds->setFlags(Qt::ItemIsEnabled);
        for (const QString &fld : it.value())
            new QTreeWidgetItem(ds, {fld});
    }
    tvFelter->expandAll();
    // A single dataset is shown open. With two or more the tree is collapsed so that the dataset
    // names can be seen together.
    if (tvFelter->topLevelItemCount() > 1)
        for (int i = 0; i < tvFelter->topLevelItemCount(); ++i)
            tvFelter->topLevelItem(i)->setExpanded(false);
}

void TfrmRapportDesigner::refreshDatasets()
{
    // Clearing and filling the list and the combo box fires their change signals. The flag keeps
    // those from committing SQL or changing the detail dataset halfway through.
    m_updating = true;
    const Report &r = m_design->report();
    lbDatasett->clear();
    lbDatasett->addItems(r.ownDatasets());
    // Picks the first dataset if none was shown. A name that undo has just removed is cleared
    // instead, which leaves the editor empty and disabled until a dataset is picked or the next
    // refresh.
    if (m_sqlShown.isEmpty() && !r.ownDatasets().isEmpty())
        m_sqlShown = r.ownDatasets().first();
    if (!r.ownDatasets().contains(m_sqlShown))
        m_sqlShown.clear();
    const auto found = lbDatasett->findItems(m_sqlShown, Qt::MatchExactly);
    if (!found.isEmpty())
        lbDatasett->setCurrentItem(found.first());
    // The editor is overwritten with the stored SQL, so text that has not been through commitSql()
    // is lost here.
    memSql->setPlainText(m_sqlShown.isEmpty() ? QString() : r.ownSql(m_sqlShown));
    memSql->setEnabled(!m_sqlShown.isEmpty());
    btnProv->setEnabled(!m_sqlShown.isEmpty());
    btnSlettDatasett->setEnabled(!m_sqlShown.isEmpty());
    cbDetalj->clear();
    cbDetalj->addItem(QString());
    cbDetalj->addItems(m_design->fieldLists().keys());
    // A detail dataset that is not among the known names leaves the empty entry showing. The name
    // in the report is untouched, as the combo box handler ignores changes during the refresh.
    cbDetalj->setCurrentText(r.detailDataset);
    m_updating = false;
    refreshFieldList();
}

// Moves the editor's text into the report. False means the SQL was refused and the user has been
// told; callers then stop, so that the text is neither lost nor replaced. With no dataset shown
// there is nothing to store, and the answer is true.
bool TfrmRapportDesigner::commitSql()
{
    if (m_sqlShown.isEmpty())
        return true;
    const QString text = memSql->toPlainText();
    Report &r = m_design->report();
    QString checked;
    try {
        checked = Report::checkedSelect(m_sqlShown, text);
    } catch (const Error &e) {
        showError(e.message());
        return false;
    }
    // The checked form is compared with the stored one, so calling this often, as saving,
    // previewing and closing do, adds no step to the history while the SQL is unchanged.
    if (checked != r.ownSql(m_sqlShown)) {
        const QString name = m_sqlShown;
        m_design->edit([&] { r.setOwnSql(name, text); });
    }
    return true;
}

void TfrmRapportDesigner::ProvSql()
{
    if (!commitSql() || m_sqlShown.isEmpty())
        return;
    m_provModel->clear();
    // The query runs on a bound copy, so the trial does not touch the edited report. The order of
    // the three declarations matters: the query is destroyed first, then the report, then what the
    // binding made.
    std::shared_ptr<void> keep;
    std::unique_ptr<Report> r = BoundCopy(keep);
    std::unique_ptr<Query> q = r->openOwnDataset(m_sqlShown, true);
    QStringList fields;
    for (int i = 0; i < q->fieldCount(); ++i)
        fields << q->field(i).name().toUpper();
    m_provModel->setHorizontalHeaderLabels(fields);
    int rows = 0;
    // At most 50 rows are fetched. A query with 200 rows stops after 50 and the status line says
    // 50, while one with 3 rows shows 3.
    for (q->first(); !q->eof() && rows < 50; q->next(), ++rows) {
        QList<QStandardItem *> row;
        for (int i = 0; i < q->fieldCount(); ++i)
            row << new QStandardItem(q->field(i).asString());
        m_provModel->appendRow(row);
    }
    lblStatus->setText(S("%1: %2 rader vist").arg(m_sqlShown).arg(rows));
    // The trial run is also how the designer learns which fields the SQL returns; from here on
    // they appear in the field list and can be dragged onto the page.
    m_design->setOwnFields(m_sqlShown, fields);
    refreshFieldList();
}

// Copies the report by writing it to XML and reading it back, so edits that are not saved yet are
// included and the copy shares nothing with the design. The caller must hold keep at least as long
// as the returned report.
std::unique_ptr<Report> TfrmRapportDesigner::BoundCopy(std::shared_ptr<void> &keep) const
{
    return bindReport(Report::fromXml(toXml(m_design->report()), m_design->fileName()), m_bind,
                      m_connection, keep);
}

void TfrmRapportDesigner::refreshPanel()
{
    // Set until the end of the method: the calls below fire the panel's change signals, and
    // applyElement() and applyBand() must ignore them.
    m_updating = true;
    const QList<ElementRef> sel = m_design->selection();
    // With several elements selected the panel shows the values of the first, although an edit is
    // applied to the whole selection. Only the name is locked then.
    const ReportElement *e = sel.isEmpty() ? nullptr : m_design->element(sel.first());
    pnlElement->setVisible(e != nullptr);
    if (e) {
        using K = ReportElement;
        edNavn->setText(e->name);
        edNavn->setEnabled(sel.size() == 1);
        const QRectF g = e->rect;
        spX->setValue(g.x());
        spY->setValue(g.y());
        spBredde->setValue(g.width());
        spHoyde->setValue(g.height());
        // The kinds fall into two groups: those that print text, and shapes and pictures, for
        // which font, alignment and word wrap are switched off. Expressions are open to data
        // fields and expressions alone, while the format also applies to the print time.
        const bool text = e->kind == K::Label || e->kind == K::RichText ||
                          e->kind == K::PageNumber || e->kind == K::PrintTime ||
                          e->kind == K::DataField || e->kind == K::Expr;
        const bool shape = e->kind == K::Line || e->kind == K::Rect || e->kind == K::Ellipse ||
                           e->kind == K::Image;
        edTekst->setEnabled(text);
        edTekst->setText(e->text);
        edTekst->setToolTip(e->kind == K::Label || e->kind == K::RichText
                                ? S("Teksten som skrives")
                                : S("Skrives foran verdien"));
        const bool expr = e->kind == K::DataField || e->kind == K::Expr;
        edUttrykk->setEnabled(expr);
        edUttrykk->setText(e->expression);
        edFormat->setEnabled(expr || e->kind == K::PrintTime);
        edFormat->setText(e->format);
        btnSkrift->setEnabled(!shape);
        // The button doubles as a display of the font: a bold 10 point Arial reads "Arial 10 fet".
        btnSkrift->setText(S("%1 %2%3%4")
                               .arg(e->font.family())
                               .arg(e->font.pointSizeF())
                               .arg(e->font.bold() ? S(" fet") : QString(),
                                    e->font.italic() ? S(" kursiv") : QString()));
        const int h = e->alignment & Qt::AlignHorizontal_Mask;
        cbJustering->setEnabled(!shape);
        // Right is tested first, then centre; everything else, including an alignment without a
        // horizontal flag, shows as left.
        cbJustering->setCurrentIndex(h & Qt::AlignRight ? 2 : (h & Qt::AlignHCenter ? 1 : 0));
        cbLinjebryting->setEnabled(!shape);
        cbLinjebryting->setChecked(e->wordWrap);
        btnFarge->setText(e->color.name());
        btnFarge->setStyleSheet(S("color: %1").arg(e->color.name()));
        btnFyll->setText(e->fill.isValid() ? e->fill.name() : S("(ingen)"));
        cbIngenFyll->setChecked(!e->fill.isValid());
        cbSynlig->setChecked(e->visible);
        checkExpressionField();
    }
    const int bi = targetBand();
    const ReportBand *b = m_design->band(bi);
    pnlBand->setVisible(b != nullptr);
    if (b) {
        QString type = ReportDesign::bandTypeCaption(b->type);
        // Groups are numbered from 0 inside the report and from 1 on screen, so group 0 reads
        // "gruppe 1".
        if (b->group >= 0)
            type += S(" (gruppe %1)").arg(b->group + 1);
        lblBandType->setText(type);
        edBandNavn->setText(b->name);
        spBandHoyde->setValue(b->height);
        edSkrivNaar->setText(b->printWhen);
        // The group number is tested against the list before it is used as an index, so a band
        // outside the groups gets an empty, disabled field.
        const bool group = b->group >= 0 && b->group < int(m_design->report().groups.size());
        edGruppeUttrykk->setEnabled(group);
        edGruppeUttrykk->setText(group ? m_design->report().groups[size_t(b->group)]->expression
                                       : QString());
    }
    lblIngenValgt->setVisible(!e && !b);
    // Long expressions are read from their start.
    for (QLineEdit *ed :
         {edNavn, edTekst, edUttrykk, edFormat, edBandNavn, edSkrivNaar, edGruppeUttrykk})
        ed->setCursorPosition(0);
    m_updating = false;
}

void TfrmRapportDesigner::refreshActions()
{
    const bool sel = !m_design->selection().isEmpty();
    actAngre->setEnabled(m_design->canUndo());
    actGjorOm->setEnabled(m_design->canRedo());
    actKlippUt->setEnabled(sel);
    actKopier->setEnabled(sel);
    actSlett->setEnabled(sel);
    // Pasting depends on a band to paste into, not on what the clipboard holds; paste() looks at
    // the contents itself.
    actLimInn->setEnabled(targetBand() >= 0);
    actSlettBand->setEnabled(targetBand() >= 0);
    const ReportBand *b = m_design->band(targetBand());
    actSlettGruppe->setEnabled(b && b->group >= 0);
    // The window title contains "[*]", which Qt shows as an asterisk while the window is marked as
    // modified.
    setWindowModified(m_design->isModified());
}

void TfrmRapportDesigner::addKind(ReportElement::Kind kind)
{
    int b = targetBand();
    // Without a target band the first band is used, so a click in the toolbox works directly after
    // opening a form. Only a form with no bands at all is refused.
    if (b < 0)
        b = m_design->report().bands.empty() ? -1 : 0;
    if (b < 0)
        throw Error(S("Formularet har ingen bånd. Legg til et bånd først."));
    // Data fields and expressions start with a quoted empty text as their expression, a literal
    // that the user then replaces in the panel.
    const QString expr =
        kind == ReportElement::DataField || kind == ReportElement::Expr ? S("''") : QString();
    ElementRef r = m_design->addElement(b, kind, QPointF(0, 0), expr);
    if (kind == ReportElement::RichText)
        m_design->edit([&] { m_design->element(r)->text = S("<b>Tekst</b>"); });
    // Moves the keyboard from the tool bar or a panel field to the page, where the new element is.
    m_canvas->setFocus();
}

void TfrmRapportDesigner::addImage()
{
    // Unlike addKind(), this does not fall back to the first band: the user has to choose one
    // before the file dialog opens.
    int b = targetBand();
    if (b < 0)
        throw Error(S("Velg et bånd å legge bildet i."));
    QFileDialog dlg(this, S("Velg bilde"), saveFolder,
                    S("Bilder (*.png *.jpg *.jpeg *.bmp *.gif)"));
    dlg.setObjectName(S("dlgBilde"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (prompts().execDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString file = dlg.selectedFiles().first();
    QImage img;
    // The picture is read before the step begins, so an unreadable file leaves both the report and
    // the history as they were.
    if (!img.load(file))
        throw Error(S("Bildet «%1» kan ikke leses.").arg(file));
    // Adding the element, storing the picture and sizing it form one undo step. The step must also
    // be closed when something throws, or later edits would be gathered into it; hence the catch
    // that ends it and passes the exception on.
    m_design->beginStep();
    try {
        ElementRef r = m_design->addElement(b, ReportElement::Image, QPointF(0, 0));
        ReportElement *e = m_design->element(r);
        e->image = img;
        e->source.clear(); // embedded: the form carries its picture wherever it goes
        // Pictures start 40 mm wide with the height following the proportions: 800 x 600 pixels
        // gives 40 * 600 / 800 = 30 mm before snapping. The height of 20 guards against dividing
        // by a width of zero.
        const double w = 40;
        e->rect.setSize(
            QSizeF(w, img.width() > 0 ? ReportDesign::snap(w * img.height() / img.width()) : 20));
    } catch (...) {
        m_design->endStep();
        throw;
    }
    m_design->endStep();
}

void TfrmRapportDesigner::addBandOfType(BandType type)
{
    m_design->addBand(type);
}

void TfrmRapportDesigner::addGroupAsked()
{
    QString expr;
    // Cancelling and an expression of blanks both end quietly without a group.
    if (!prompts().inputText(S("Ny gruppe"), S("Grupper på (uttrykk)"), expr, false) ||
        expr.trimmed().isEmpty())
        return;
    m_design->addGroup(expr.trimmed());
}

void TfrmRapportDesigner::chooseFont()
{
    if (m_design->selection().isEmpty())
        return;
    QFontDialog dlg(m_design->element(m_design->selection().first())->font, this);
    dlg.setObjectName(S("dlgSkrift"));
    if (prompts().execDialog(dlg) != QDialog::Accepted)
        return;
    // The dialog starts from the first element's font, but the choice is given to the whole
    // selection. Family, size, weight, italic and underline are copied one by one, so other
    // attributes of each element's font are kept.
    const QFont chosen = dlg.currentFont();
    applyElement([&](ReportElement &e) {
        e.font.setFamily(chosen.family());
        e.font.setPointSizeF(chosen.pointSizeF());
        e.font.setWeight(boldOf(chosen.bold()));
        e.font.setItalic(chosen.italic());
        e.font.setUnderline(chosen.underline());
    });
}

void TfrmRapportDesigner::chooseColor(bool fill)
{
    if (m_design->selection().isEmpty())
        return;
    const ReportElement *e = m_design->element(m_design->selection().first());
    // The dialog opens with the present colour. For an element without a fill it starts from the
    // element's own colour, as an invalid colour is nothing to start from.
    QColorDialog dlg(fill && e->fill.isValid() ? e->fill : e->color, this);
    dlg.setObjectName(S("dlgFarge"));
    if (prompts().execDialog(dlg) != QDialog::Accepted)
        return;
    const QColor c = dlg.currentColor();
    if (!c.isValid())
        return;
    // The conditional yields the member itself, not a copy, so the assignment goes to either the
    // fill or the colour of each selected element.
    applyElement([&](ReportElement &el) { (fill ? el.fill : el.color) = c; });
}

void TfrmRapportDesigner::copy()
{
    if (m_design->selection().isEmpty())
        return;
    auto *m = new QMimeData;
    // The elements are stored under a format of their own and no plain text is added, so other
    // programs find no text to paste. The clipboard takes ownership of the data object.
    m->setData(S("application/x-molvex-report-elements"), m_design->copySelection());
    QApplication::clipboard()->setMimeData(m);
}

void TfrmRapportDesigner::paste()
{
    const QMimeData *m = QApplication::clipboard()->mimeData();
    // Anything else on the clipboard is ignored without a message. The band is asked for
    // afterwards, so the error appears only when there really are elements to paste.
    if (!m || !m->hasFormat(S("application/x-molvex-report-elements")))
        return;
    const int b = targetBand();
    if (b < 0)
        throw Error(S("Velg et bånd å lime inn i."));
    m_design->paste(m->data(S("application/x-molvex-report-elements")), b);
}

bool TfrmRapportDesigner::Lagre()
{
    // Without this the file would be written with the SQL as it was before the latest typing. The
    // result matters to the callers: "Lagre som" puts the old file name back and reject() keeps
    // the window open when it is false.
    if (!commitSql())
        return false;
    try {
        m_design->save();
    } catch (const Error &e) {
        showError(e.message());
        return false;
    }
    lblStatus->setText(S("Lagret %1").arg(m_design->fileName()));
    refreshActions();
    return true;
}

void TfrmRapportDesigner::Forhandsvis()
{
    if (!commitSql())
        return;
    // Faulty expressions are stopped here, before the user is asked for parameters and before a
    // query is run.
    if (const QString fault = m_design->firstError(); !fault.isEmpty())
        throw Error(S("Et uttrykk kan ikke brukes:\n%1").arg(fault));
    std::shared_ptr<void> keep;
    std::unique_ptr<Report> r = BoundCopy(keep);
    askParameters(*r);
    PageModel pages = r->render();
    // This preview is modal, so the report and its datasets can be locals. It is declared after
    // them and is thus destroyed before them; PreviewReport(), whose window stays open after the
    // call, needs a PreviewHolder instead.
    TfrmCustomPreview preview(std::move(pages), this);
    preview.sJobName = QFileInfo(m_design->fileName()).completeBaseName();
    preview.dsReportScript->setDataset(r->dataset(r->detailDataset));
    preview.setMasterReport(r.get());
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    prompts().execDialog(preview);
}

void TfrmRapportDesigner::FormShow()
{
    // The window keeps its place and size, but the editors show the form opened: the
    // detail dataset and the element's settings remembered from another form would be
    // changes the user never made.
    m_updating = true;
    TfrmGenericEmpty::FormShow();
    m_updating = false;
    // These must follow the base class call, so that the values of the opened form replace
    // whatever it put into the fields.
    refreshDatasets();
    refreshPanel();
    refreshActions();
}

void TfrmRapportDesigner::reject()
{
    platform::guarded([&] {
        // Runs before the question because storing the SQL can itself make the form modified. A
        // refused SQL keeps the window open, so the text can be corrected.
        if (!commitSql())
            return;
        if (m_design->isModified()) {
            const Button b = messageDlg(S("Formularet er endret. Vil du lagre endringene?"),
                                        MessageKind::Confirmation,
                                        Button::Yes | Button::No | Button::Cancel, Button::Yes);
            if (b == Button::Cancel)
                return;
            // The window closes after a successful save or after No. Cancel and a failed save
            // return early and leave it open with the changes intact.
            if (b == Button::Yes && !Lagre())
                return;
        }
        TfrmGenericEmpty::reject();
    });
}
