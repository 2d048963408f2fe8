/*
 * Runs a modal search dialog: criteria on top, a result grid below and one button that first
 * searches and then picks. An Execute overload stores where the answer goes and opens the dialog;
 * Search lets OnPrepareSql set up qryFind and opens it, and PickRow delivers the chosen key
 * according to FFindMethod and accepts. Rows pass from qryFind through DatasetModel and
 * RowStyleModel to the grid, whose column widths ColumnFitter manages. Size, place and column
 * layout are read at the first show and the first successful search, and written in done().
 */
#include "GenericSok.h"
#include "ui_frmGenericSok.h"

#include "foundation/Maindatamodule.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "platform/widgets/textsizeheader.h"
#include "platform/xlsx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// These captions are also the dialog's state: bbtnOKClick compares the button's text with
// CaptionSok to decide between searching and picking. Text set elsewhere must match exactly,
// ampersand included.
const QString CaptionSok = QStringLiteral("&Søk");
const QString CaptionOK = QStringLiteral("&OK");

// The wait cursor for the length of a search, also when it fails.
struct WaitCursor
{
    // Qt stacks override cursors, so each set needs exactly one restore; tying the pair to a scope
    // guarantees it.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The main window's registry where it exists, else one of our own (headless use).
platform::Registry &registry()
{
    if (Hovedvindu && Installasjon().TheRegistry)
        return *Installasjon().TheRegistry;
    // Created at the first call that needs it and then shared for the rest of the run.
    static platform::Registry own;
    return own;
}

bool isEditing(const platform::Dataset &ds)
{
    return ds.state() == platform::DatasetState::Edit ||
           ds.state() == platform::DatasetState::Insert;
}

// The grid's view of the result: the rows as they are, coloured by the descendant.
class RowStyleModel : public QIdentityProxyModel
{
public:
    RowStyleModel(TfrmGenericSok *dialog) : QIdentityProxyModel(dialog), m_dialog(dialog) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Just the two colour roles are offered to RowStyle. An invalid answer falls through to
        // the source model, so a descendant can colour some rows and leave the rest alone. The
        // proxy keeps row order, so the row number is also the row in the result.
        if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && m_dialog->RowStyle &&
            index.isValid()) {
            QVariant v;
            try {
                v = m_dialog->RowStyle(index.row(), role);
            } catch (...) {
                v = QVariant(); // a colour is not worth an error inside painting
            }
            if (v.isValid())
                return v;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    TfrmGenericSok *m_dialog;
};

// Keeps a grid's columns at their designed widths, spreading what is left of the view's
// width over them in proportion. A column the user drags (or a restored layout) ends the
// spreading: from then on the widths are the user's, kept across searches.
class ColumnFitter : public QObject
{
public:
    // Needs a view that already has its final header and model, because it connects to both here.
    // The view owns the fitter through the QObject parent.
    ColumnFitter(QTableView *view, std::vector<int> widths)
        : QObject(view), m_view(view), m_widths(std::move(widths))
    {
        QHeaderView *header = view->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(false);
        header->setMinimumSectionSize(30);
        view->viewport()->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int index, int, int size) {
            // m_fitting marks size changes made by fit() or by a model reset. A change without it
            // is taken as the user's, or as a restored layout, and switches the spreading off for
            // good.
            if (m_fitting || index < 0)
                return;
            m_auto = false;
            if (size_t(index) >= m_widths.size())
                m_widths.resize(size_t(index) + 1, 0);
            m_widths[size_t(index)] = size;
        });
        QAbstractItemModel *model = view->model();
        // A reset makes the header drop and rebuild its sections, with size changes that nobody
        // asked for. The flag stays up from before the reset until after it; without it, a second
        // search would end the spreading.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { m_fitting = true; });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_fitting = false;
            fit();
        });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { fit(); });
        fit();
    }

    void fit()
    {
        QHeaderView *header = m_view->horizontalHeader();
        const int n = header->count();
        if (n == 0)
            return;
        std::vector<int> wanted(size_t(n), 0);
        int total = 0;
        for (int i = 0; i < n; ++i) {
            const int designed = size_t(i) < m_widths.size() && m_widths[size_t(i)] > 0
                                     ? m_widths[size_t(i)]
                                     : header->defaultSectionSize();
            // The caption always fits, whatever width was designed.
            wanted[size_t(i)] = m_auto ? std::max(designed, captionWidth(i)) : designed;
            if (!header->isSectionHidden(i))
                total += wanted[size_t(i)];
        }
        const int room = m_view->viewport()->width();
        m_fitting = true;
        int given = 0, lastVisible = -1;
        for (int i = 0; i < n; ++i)
            if (!header->isSectionHidden(i))
                lastVisible = i;
        for (int i = 0; i < n; ++i) {
            if (header->isSectionHidden(i))
                continue;
            int w = wanted[size_t(i)];
            // Spreads in proportion, with the last visible column taking the remainder so that
            // rounding leaves no gap: three columns of 100 in a room of 400 get 133, 133 and 134.
            // When the columns already fill the room they keep their widths and the grid scrolls.
            // The 64-bit product avoids overflow.
            if (m_auto && total > 0 && total < room)
                w = i == lastVisible ? room - given : int(qint64(w) * room / total);
            given += w;
            header->resizeSection(i, w);
        }
        m_fitting = false;
    }

protected:
    // A caption's width is measured once: a new search resets the model with the same
    // columns, and laying out every caption's text again costs more than its rows.
    int captionWidth(int section)
    {
        QHeaderView *header = m_view->horizontalHeader();
        QString caption =
            header->model() ? header->model()->headerData(section, Qt::Horizontal).toString()
                            : QString();
        // The marker character makes a separate cache entry for the sorted column, since the same
        // caption is wider with the arrow.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
            caption += QLatin1Char('\x01'); // with room for the sort arrow
        // The measured widths hold for one font; a new one makes them all stale.
        if (header->font() != m_captionFont) {
            m_captionFont = header->font();
            m_captionWidths.clear();
        }
        const auto known = m_captionWidths.constFind(caption);
        if (known != m_captionWidths.cend())
            return *known;
        const int width = header->sectionSizeHint(section);
        m_captionWidths.insert(caption, width);
        return width;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport is watched rather than the view, because its width is what the columns
        // really have once scroll bars and borders are taken off. The event still goes on to its
        // normal handling.
        if (event->type() == QEvent::Resize && watched == m_view->viewport())
            platform::guarded([this] { fit(); });
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *m_view;
    std::vector<int> m_widths;
    bool m_auto = true;
    bool m_fitting = false;
    QFont m_captionFont;
    QHash<QString, int> m_captionWidths;
};

} // namespace

// Declares the fields on the dataset, shows them in the model and then attaches a new fitter, in
// that order: the fitter sizes the columns as soon as it is made, so they must be there. The view
// needs its model set beforehand. The width given for a column serves both as the field's display
// width and as the designed width in pixels.
void SettSokKolonner(QTableView *view, platform::DatasetModel *model, platform::Dataset *ds,
                     const std::vector<SokKolonne> &columns)
{
    QStringList names;
    std::vector<int> widths;
    for (const SokKolonne &c : columns) {
        const QString name = QString::fromLatin1(c.field);
        platform::Field &f = ds->declareField(name);
        f.setDisplayLabel(QString::fromUtf8(c.caption));
        // A null or empty format leaves the field's display format untouched.
        if (c.format && *c.format)
            f.setDisplayFormat(QString::fromLatin1(c.format));
        f.setDisplayWidth(c.width);
        names << name;
        widths.push_back(c.width);
    }
    model->setColumns(names);
    const QString name = QStringLiteral("columnFitter");
    // Two fitters on one view would each react to the other's resizing, so the earlier one goes
    // before the new one is made. On the first call there is none, and deleting a null pointer
    // does nothing.
    delete view->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    (new ColumnFitter(view, std::move(widths)))->setObjectName(name);
}

TfrmGenericSok::TfrmGenericSok(QWidget *parent) : QDialog(parent), ui(new Ui::frmGenericSok)
{
    ui->setupUi(this);
    setModal(true);

    qryFind = new platform::Query(nullptr, this);
    qryFind->setObjectName(QStringLiteral("qryFind"));
    qryFind->setReadOnly(true);
    dsFind = new platform::DataSource(qryFind, this);
    dsFind->setObjectName(QStringLiteral("dsFind"));
    findModel = new platform::DatasetModel(dsFind, this);
    // Without the main data module the query has no connection until setConnection supplies one.
    if (Maindatamodule)
        qryFind->setConnection(Maindatamodule->dbMain.get());

    QTableView *grid = ui->dbgResultsNyDBTableView1;
    // Searched again and again: the captions are measured once.
    auto *header = new platform::TextSizeHeader(Qt::Horizontal, grid);
    // The replacement header does not inherit the settings of the one it displaces. A bare
    // QHeaderView is not clickable, so both settings are carried over first.
    header->setSectionsClickable(grid->horizontalHeader()->sectionsClickable());
    header->setHighlightSections(grid->horizontalHeader()->highlightSections());
    grid->setHorizontalHeader(header);
    auto *styled = new RowStyleModel(this);
    styled->setSourceModel(findModel);
    grid->setModel(styled);
    // Applies until SetResultColumns is called: the fitter then switches the header to interactive
    // widths.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    // One line per row: a long value runs out of its cell rather than doubling the row.
    grid->setWordWrap(false);
    grid->installEventFilter(this);
    // setModel creates the selection model, so this connection has to come after it. It keeps the
    // dataset's current record on the grid's current row, which is where PickRow reads the key.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    platform::guarded([&] { findModel->setCurrentRow(current.row()); });
            });
    connect(grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &) { platform::guarded([this] { PickRow(); }); });

    pmSokliste = new QMenu(this);
    pmSokliste->setObjectName(QStringLiteral("pmSokliste"));
    QAction *exportAction = pmSokliste->addAction(QStringLiteral("Eksporter til Excel"));
    exportAction->setObjectName(QStringLiteral("actEksporterTilExcel"));
    connect(exportAction, &QAction::triggered, this,
            [this] { platform::guarded([this] { ExportToExcel(); }); });
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
        // A scroll area reports the menu position in viewport coordinates, so the viewport must do
        // the mapping; the grid itself would be off by its headers.
        pmSokliste->popup(grid->viewport()->mapToGlobal(pos));
    });

    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(ui->sbBottom);
        // sbPanel finds the panels again by this name. Panel 0 holds the number of hits in at
        // least 170 pixels, and panel 1 stretches over the rest with the hint text.
        panel->setObjectName(QStringLiteral("sbBottomPanel%1").arg(i));
        ui->sbBottom->addWidget(panel, i == 0 ? 0 : 1);
        panel->setMinimumWidth(i == 0 ? 170 : 0);
    }

    connect(ui->bbtnOK, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { bbtnOKClick(); }); });
    connect(ui->bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnNyttSok, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            btnNyttSokClick();
            // The button goes through the same test as a criterion, so this arms a new search only
            // when the button lies inside the criteria box.
            InputHasChanged(ui->btnNyttSok);
        });
    });
}

TfrmGenericSok::~TfrmGenericSok()
{
    // Frees just the structure of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void TfrmGenericSok::setConnection(platform::Connection *connection)
{
    qryFind->setConnection(connection);
}

void TfrmGenericSok::SetResultColumns(const std::vector<SokKolonne> &columns)
{
    SettSokKolonner(ui->dbgResultsNyDBTableView1, findModel, qryFind, columns);
}

QWidget *TfrmGenericSok::pnlBaseTop() const
{
    return ui->pnlBaseTop;
}
QLabel *TfrmGenericSok::lblTitle() const
{
    return ui->lblTitle;
}
QPushButton *TfrmGenericSok::btnNyttSok() const
{
    return ui->btnNyttSok;
}
QPushButton *TfrmGenericSok::bbtnOK() const
{
    return ui->bbtnOK;
}
QPushButton *TfrmGenericSok::bbtnCancel() const
{
    return ui->bbtnCancel;
}
QGroupBox *TfrmGenericSok::pnlSearchObjects() const
{
    return ui->pnlSearchObjects;
}
QWidget *TfrmGenericSok::dbgResultsNy() const
{
    return ui->dbgResultsNy;
}
QTableView *TfrmGenericSok::dbgResultsNyDBTableView1() const
{
    return ui->dbgResultsNyDBTableView1;
}
QSplitter *TfrmGenericSok::spltResults() const
{
    return ui->spltResults;
}
QStatusBar *TfrmGenericSok::sbBottom() const
{
    return ui->sbBottom;
}
QLabel *TfrmGenericSok::sbPanel(int index) const
{
    // Gives null for an index other than 0 or 1.
    return ui->sbBottom->findChild<QLabel *>(QStringLiteral("sbBottomPanel%1").arg(index));
}

bool TfrmGenericSok::runModal()
{
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

bool TfrmGenericSok::Execute(QLineEdit *AnDBEdit)
{
    // Each overload sets the method and its target before the dialog runs, because PickRow reads
    // them while it is still open. The target is borrowed and must outlive the call.
    FFindMethod = TFindMethod::fmEdit;
    FDBEdit = AnDBEdit;
    return runModal();
}

bool TfrmGenericSok::Execute(platform::Field *AnIdField)
{
    FFindMethod = TFindMethod::fmField;
    FIdField = AnIdField;
    return runModal();
}

bool TfrmGenericSok::Execute(platform::Dataset *AnDataset, const QString &IdField)
{
    FFindMethod = TFindMethod::fmDataset;
    FDataset = AnDataset;
    FDatasetField = IdField;
    return runModal();
}

QVariant TfrmGenericSok::Execute(const QString &IdField)
{
    FFindMethod = TFindMethod::fmVariant;
    m_variantField = IdField;
    // Cleared first so that a cancelled search cannot return the pick of an earlier one.
    // Cancelling, or a result without the named field, gives -1.
    m_variantResult = QVariant();
    if (!runModal() || !m_variantResult.isValid())
        return -1;
    return m_variantResult;
}

// Meant to run once, since these lambda connections would pile up and fire twice after a second
// call; showEvent sees to that at the first show. Controls are found by searching the children, so
// one created later is not hooked.
void TfrmGenericSok::HookCriteria()
{
    QGroupBox *box = ui->pnlSearchObjects;
    for (QLineEdit *e : box->findChildren<QLineEdit *>()) {
        // Combo boxes and date edits contain a line edit of their own, and they report through
        // their own signals below.
        if (qobject_cast<QComboBox *>(e->parentWidget()) ||
            qobject_cast<QDateEdit *>(e->parentWidget()))
            continue;
        connect(e, &QLineEdit::textChanged, this, [this, e] { InputHasChanged(e); });
    }
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            connect(b, &QAbstractButton::toggled, this, [this, b] { InputHasChanged(b); });
    for (QDateEdit *d : box->findChildren<QDateEdit *>())
        connect(d, &QDateEdit::dateChanged, this, [this, d] { InputHasChanged(d); });
    // Combo boxes anywhere on the dialog; their own handlers were connected first.
    for (QComboBox *c : findChildren<QComboBox *>())
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { InputHasChanged(c); });
}

void TfrmGenericSok::InputHasChanged(QObject *Sender)
{
    auto *w = qobject_cast<QWidget *>(Sender);
    if (!w)
        return;
    // A criterion counts wherever it sits inside the criteria box, also in a panel of
    // its own there (the tyre-size fields); nothing outside the box does.
    if (!ui->pnlSearchObjects->isAncestorOf(w))
        return;
    // From here the button searches instead of picking, so OK cannot return a row that no longer
    // matches the criteria shown. The old rows stay in the grid until the next search.
    ui->bbtnOK->setText(CaptionSok);
    sbPanel(1)->setText(QStringLiteral("Klikk på søk knappen eller tast <Enter> for å søke."));
    ui->bbtnOK->setEnabled(true);
}

void TfrmGenericSok::bbtnOKClick()
{
    if (ui->bbtnOK->text() == CaptionSok)
        Search();
    else
        PickRow();
}

void TfrmGenericSok::btnNyttSokClick() {}

void TfrmGenericSok::Search()
{
    WaitCursor wait;
    // Lets the window repaint before the query blocks the thread.
    QCoreApplication::processEvents();
    // The query is closed before OnPrepareSql changes it, and the hook runs before the open below
    // so that its SQL is what gets executed.
    qryFind->close();
    if (OnPrepareSql)
        OnPrepareSql(*this);
    // Set after the hook, because a criterion changed in there would turn the caption back to the
    // search one through InputHasChanged.
    ui->bbtnOK->setText(CaptionOK);
    try {
        qryFind->open();
    } catch (...) {
        // A failed search leaves nothing to pick: the next click searches again.
        ui->bbtnOK->setText(CaptionSok);
        throw;
    }
    // The stored layout is applied after the first successful search, when the columns are in
    // place to match against. Doing it again on later searches would undo what the user has
    // changed in between.
    if (!m_layoutRestored) {
        m_layoutRestored = true;
        restoreResultLayout();
    }
    const int count = qryFind->recordCount();
    ui->bbtnOK->setEnabled(count > 0);
    sbPanel(0)->setText(QStringLiteral(" Det er funnet %1 poster.").arg(count));
    sbPanel(1)->setText(
        count > 0
            ? QStringLiteral("Klikk på OK, dobbelklikk eller tast <Enter> for å velge funnet post.")
            : QStringLiteral(
                  "Utfør nytt søk, eller klikk på avbryt eller tast <Esc> for å lukke vinduet."));
    // Selecting a row also moves the dataset to it through currentRowChanged, so Enter has
    // something to pick at once. A negative record number falls back to the first row.
    if (count > 0)
        ui->dbgResultsNyDBTableView1->selectRow(qryFind->recNo() < 0 ? 0 : qryFind->recNo());
}

void TfrmGenericSok::PickRow()
{
    // Nothing found, nothing to pick.
    if (!qryFind->isActive() || qryFind->isEmpty())
        return;
    // Read before anything is written: the key of the current record, which the edit, field and
    // dataset methods pass on. The variant method uses the field its caller named instead.
    const QVariant key = qryFind->fieldByName(m_primaryKey).value();
    switch (FFindMethod) {
    case TFindMethod::fmEdit:
        if (FDBEdit) {
            auto *binder =
                FDBEdit->findChild<platform::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly);
            platform::Field *f = binder ? binder->field() : nullptr;
            // The key goes in only when the dataset is already being edited or inserted into;
            // otherwise the dialog closes without writing. The binder is refreshed so the line
            // edit shows the new value.
            if (f && isEditing(f->dataset())) {
                f->setValue(key.toInt());
                binder->refresh();
            }
        }
        break;
    case TFindMethod::fmField:
        if (FIdField) {
            platform::Dataset &ds = FIdField->dataset();
            // Unlike the edit method, this one starts editing by itself. Nothing is posted here;
            // that stays with the caller.
            if (!isEditing(ds))
                ds.edit();
            FIdField->setValue(key);
        }
        break;
    case TFindMethod::fmDataset:
        if (FDataset && FDataset->isActive() && FDataset->findField(FDatasetField)) {
            // A row missing from the target may have been added after it was opened, so one
            // refresh and a second try follow. If that fails too, the dialog still accepts.
            if (!FDataset->locate(FDatasetField, key)) {
                FDataset->refresh();
                FDataset->locate(FDatasetField, key);
            }
        }
        break;
    case TFindMethod::fmVariant:
        if (platform::Field *f = qryFind->findField(m_variantField))
            m_variantResult = f->value();
        break;
    case TFindMethod::fmText:
        break;
    }
    // Leads through done(), which stores the layout before the dialog closes.
    accept();
}

QString TfrmGenericSok::RegistryKey() const
{
    // The same key form as WindowLayout::registryKey, but with other value names: "WindowWidth"
    // here, "Bredde" there.
    return QStringLiteral("Windows\\") + objectName();
}

void TfrmGenericSok::FormShow()
{
    platform::Registry &reg = registry();
    const QString key = RegistryKey();
    const QRect desk = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int w = reg.integerOr(key, QStringLiteral("WindowWidth"), 610);
    const int h = reg.integerOr(key, QStringLiteral("WindowHeight"), 400);
    // A size stored on a larger screen is ignored if either side exceeds the desktop: 1600 by 900
    // on a desktop 1280 wide keeps the designed size. A size that fits is still raised to the
    // dialog's minimum.
    if (w <= desk.width() && h <= desk.height())
        resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    const int left = reg.integerOr(key, QStringLiteral("WindowLeft"), 0);
    const int top = reg.integerOr(key, QStringLiteral("WindowTop"), 0);
    if (left <= desk.width() && top <= desk.height())
        move(left, top);
    // Noted before the window is maximised below, since size() and pos() may then describe the
    // maximised window.
    m_normalPos = pos();
    m_normalSize = size();
    // With nothing stored the dialog opens maximised.
    const int state = reg.integerOr(key, QStringLiteral("WindowState"), 2);
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
        // Without a window manager to honour it (or one that ignores it for dialogs)
        // the request leaves the small normal box: the dialog then takes the desktop.
        QTimer::singleShot(0, this, [this] {
            const QRect area = screen() ? screen()->availableGeometry() : QRect();
            // Runs once the event loop has had a chance to apply the request. On an area 1920 wide
            // the limit is 1728, so a frame still at 610 is enlarged while a properly maximised
            // one is left alone. The dialog may have been closed or restored meanwhile, hence the
            // first two tests.
            if (isVisible() && isMaximized() && area.isValid() &&
                frameGeometry().width() < area.width() * 9 / 10) {
                // setGeometry raises move and resize events; the flag keeps them from recording
                // the desktop's size as the normal one.
                m_keepNormal = true;
                setGeometry(area);
                m_keepNormal = false;
            }
        });
    } else {
        setWindowState(Qt::WindowNoState);
    }
    ui->lblTitle->setText(windowTitle());
}

void TfrmGenericSok::FormClose()
{
    platform::Registry &reg = registry();
    const QString key = RegistryKey();
    const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    // The normal size and place, also while maximised, so that the next normal opening
    // finds them.
    if (state == 0) {
        m_normalPos = pos();
        m_normalSize = size();
    }
    const std::pair<const char *, int> values[] = {{"WindowWidth", m_normalSize.width()},
                                                   {"WindowHeight", m_normalSize.height()},
                                                   {"WindowLeft", m_normalPos.x()},
                                                   {"WindowTop", m_normalPos.y()},
                                                   {"WindowState", state}};
    for (const auto &[name, value] : values)
        platform::guarded([&] { reg.writeInteger(key, QString::fromLatin1(name), value); });
    storeResultLayout();
}

void TfrmGenericSok::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // Follows the place while the window is normal, so the last one is still known after
    // maximising. Moves before the first show belong to construction and are not counted.
    if (m_shownOnce && !m_keepNormal && windowState() == Qt::WindowNoState)
        m_normalPos = pos();
}

void TfrmGenericSok::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_shownOnce && !m_keepNormal && windowState() == Qt::WindowNoState)
        m_normalSize = size();
}

// The result layout as text: the column count, then per column (in column order) its
// place, width and whether it is hidden: "6|0:0:70:0;1:1:230:0;…".
void TfrmGenericSok::restoreResultLayout()
{
    const auto state = registry().readString(RegistryKey() + QStringLiteral("\\dbgResultsNy"),
                                             QStringLiteral("Layout"));
    if (!state)
        return;
    QHeaderView *header = ui->dbgResultsNyDBTableView1->horizontalHeader();
    // For example "2|0:1:70:0;1:0:230:0" holds two columns: column 0 stands second and is 70 wide,
    // column 1 stands first and is 230 wide, and both are visible.
    const QStringList parts = state->split(QLatin1Char('|'));
    bool ok = parts.size() == 2;
    const int count = ok ? parts[0].toInt(&ok) : 0;
    // A layout stored for other columns than the grid has now is left alone.
    if (!ok || count != header->count())
        return;
    struct Section
    {
        int logical, visual, size;
        bool hidden;
    };
    // Everything is parsed and checked before the header is touched, so a damaged entry leaves the
    // grid as it was instead of half rearranged.
    std::vector<Section> sections;
    for (const QString &item : parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList v = item.split(QLatin1Char(':'));
        if (v.size() != 4)
            return;
        Section sec{};
        bool a = false, b = false, c = false, d = false;
        sec.logical = v[0].toInt(&a);
        sec.visual = v[1].toInt(&b);
        sec.size = v[2].toInt(&c);
        sec.hidden = v[3].toInt(&d) != 0;
        if (!a || !b || !c || !d || sec.logical < 0 || sec.logical >= count || sec.visual < 0 ||
            sec.visual >= count || sec.size < 0)
            return;
        sections.push_back(sec);
    }
    if (int(sections.size()) != count)
        return;
    // Places are filled from the left. Moving a section shifts those between its old and new
    // place, and in this order the ones already placed are never among them.
    std::sort(sections.begin(), sections.end(),
              [](const Section &x, const Section &y) { return x.visual < y.visual; });
    for (const Section &sec : sections) {
        header->moveSection(header->visualIndex(sec.logical), sec.visual);
        header->setSectionHidden(sec.logical, sec.hidden);
        // Qt reports 0 as the size of a hidden section, so there is no width to apply. Resizing a
        // visible one also tells ColumnFitter to stop spreading.
        if (!sec.hidden && sec.size > 0)
            header->resizeSection(sec.logical, sec.size);
    }
}

void TfrmGenericSok::storeResultLayout()
{
    if (!m_layoutRestored)
        return; // no columns yet: keep what was stored
    const QHeaderView *header = ui->dbgResultsNyDBTableView1->horizontalHeader();
    QStringList items;
    // Goes by logical index, the order of the model's columns, and records separately where the
    // user has moved each one. The leading count lets restoreResultLayout reject a layout made for
    // another set of columns.
    for (int i = 0; i < header->count(); ++i)
        items << QStringLiteral("%1:%2:%3:%4")
                     .arg(i)
                     .arg(header->visualIndex(i))
                     .arg(header->sectionSize(i))
                     .arg(header->isSectionHidden(i) ? 1 : 0);
    const QString layout =
        QString::number(header->count()) + QLatin1Char('|') + items.join(QLatin1Char(';'));
    platform::guarded([&] {
        registry().writeString(RegistryKey() + QStringLiteral("\\dbgResultsNy"),
                               QStringLiteral("Layout"), layout);
    });
}

void TfrmGenericSok::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before FormShow, so that moves and resizes made while restoring are already tracked as
    // the normal place and size.
    m_shownOnce = true;
    m_closed = false;
    HookCriteria();
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ui->dbgResultsNyDBTableView1 && !w->isWindow())
            w->installEventFilter(this);
    platform::guarded([this] { FormShow(); });
}

void TfrmGenericSok::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

// accept() and reject() both end here, which makes it the one place to store the layout. It is
// stored before the base class hides the dialog, and m_closed keeps a repeated call from storing
// again.
void TfrmGenericSok::done(int r)
{
    if (!m_closed) {
        m_closed = true;
        platform::guarded([this] { FormClose(); });
    }
    QDialog::done(r);
}

void TfrmGenericSok::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clicks the button rather than calling reject(), so handlers a descendant connects to the
        // button run as well, and a disabled button blocks Escape too.
        ui->bbtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmGenericSok::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QTableView *grid = ui->dbgResultsNyDBTableView1;
    if (watched == grid) {
        // Enter on the grid picks the row whatever the button's caption says. Returning true stops
        // the key here, so it does not also press the dialog's default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            platform::guarded([this] { PickRow(); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            ui->bbtnCancel->click();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Escape) {
        ui->bbtnCancel->click();
        return true;
    }
    // The down arrow leads from a criterion into the results when there are some. Combo boxes keep
    // it for changing their item, and so does the line edit inside an editable one, which is why
    // the parent is tested too.
    if (key->key() == Qt::Key_Down && !qobject_cast<QComboBox *>(watched) &&
        !qobject_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget()) &&
        grid->isEnabled() && grid->isVisible() && qryFind->isActive() && !qryFind->isEmpty()) {
        grid->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TfrmGenericSok::ExportToExcel()
{
    QString folder = Hovedvindu ? Installasjon().PrivPath : QString();
    // Without a main window, or with no private path set, the file goes to the user's home folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QDir(folder).filePath(QStringLiteral("search_result.xlsx"));
    platform::XlsxSheet sheet(path);
    // Follows the model's columns, not the header's, so a column the user has hidden or moved is
    // exported in its original place.
    const int columns = findModel->columnCount();
    for (int c = 0; c < columns; ++c)
        sheet.cell(0, c, findModel->headerData(c, Qt::Horizontal).toString());
    if (qryFind->isActive()) {
        // The query fetches rows in portions, so the rest is brought in, up to 1000 at a time,
        // before rowCount() is used as the end of the loop.
        while (qryFind->canFetchMore())
            qryFind->fetchMore(1000);
        for (int r = 0; r < qryFind->rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                platform::Field *f = findModel->fieldAt(c);
                // Row 0 of the sheet holds the captions, so result row 0 lands in sheet row 1.
                // Both the raw value and the display text are handed over.
                sheet.cell(r + 1, c, qryFind->valueAt(r, *f), qryFind->displayTextAt(r, *f));
            }
    }
    // The sheet is finished before the launcher opens the same path in another program.
    sheet.close();
    platform::launcher().openDocument(path);
    return path;
}
