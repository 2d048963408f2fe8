/*
 * Runs a search, shows the rows and hands the chosen key back to the caller. An Execute overload
 * records where the key is to go and runs the dialog; Search lets OnPrepareSql set up qryFind and
 * opens it, and PickRow delivers from the query's current record and accepts. The button bbtnOK
 * serves both steps, and its caption is the state that tells which one comes next. Window
 * placement is read from the registry at the first show, the column layout after the first search,
 * and done stores both.
 */
#include "GenericSok.h"
#include "ui_frmGenericSok.h"

#include "foundation/Maindatamodule.h"
#include "frmMain.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "platform/xlsx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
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


namespace {

// These captions are more than text: bbtnOKClick compares the button's text with CaptionSok to
// choose between searching and picking. A button text set anywhere else must be one of these two,
// ampersand included.
const QString CaptionSok = QStringLiteral("&Søk");
const QString CaptionOK = QStringLiteral("&OK");

// The wait cursor for the length of a search, also when it fails.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each one set needs its own restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The main window's registry where it exists, else one of our own (headless use).
platform::Registry &registry()
{
    // The main window is asked at each call, so its registry takes over as soon as it exists; the
    // static one is made only at the first call without it.
    if (frmMain && frmMain->TheRegistry)
        return *frmMain->TheRegistry;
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
        // An identity proxy keeps the row order, so index.row() is also the row of the result. An
        // invalid value from RowStyle means the row keeps its normal colour.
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

} // namespace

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
    // Without a data module the query has no connection until setConnection gives it one.
    if (Maindatamodule)
        qryFind->setConnection(Maindatamodule->dbMain.get());

    QTableView *grid = ui->dbgResultsNyDBTableView1;
    auto *styled = new RowStyleModel(this);
    styled->setSourceModel(findModel);
    grid->setModel(styled);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    grid->installEventFilter(this);
    // Keeps the query's current record on the grid's current row; PickRow reads the key from that
    // record and not from the selection. The selection model exists only after setModel, and a
    // later setModel would bring a new one without this connection.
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
        pmSokliste->popup(grid->viewport()->mapToGlobal(pos));
    });

    // Panel 0 holds the record count and is at least 170 wide; panel 1 stretches and holds the
    // hint. sbPanel finds them again by these object names, so the names must match there.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(ui->sbBottom);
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
            InputHasChanged(ui->btnNyttSok);
        });
    });
}

TfrmGenericSok::~TfrmGenericSok()
{
    delete ui;
}

void TfrmGenericSok::setConnection(platform::Connection *connection)
{
    qryFind->setConnection(connection);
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
    return ui->sbBottom->findChild<QLabel *>(QStringLiteral("sbBottomPanel%1").arg(index));
}

bool TfrmGenericSok::runModal()
{
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

// The edit only leads to the target: PickRow looks up the FieldBinder directly below it and writes
// to the bound field.
bool TfrmGenericSok::Execute(QLineEdit *AnDBEdit)
{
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

// Changes no value in AnDataset; a pick moves it to the row whose IdField equals the chosen key.
bool TfrmGenericSok::Execute(platform::Dataset *AnDataset, const QString &IdField)
{
    FFindMethod = TFindMethod::fmDataset;
    FDataset = AnDataset;
    FDatasetField = IdField;
    return runModal();
}

// Returns -1 when the dialog is cancelled or the result has no field IdField. The member is
// cleared first, so a choice from an earlier call cannot come back.
QVariant TfrmGenericSok::Execute(const QString &IdField)
{
    FFindMethod = TFindMethod::fmVariant;
    m_variantField = IdField;
    m_variantResult = QVariant();
    if (!runModal() || !m_variantResult.isValid())
        return -1;
    return m_variantResult;
}

// Runs once, at the first show, so the criteria must be in the box by then; widgets added later
// are not watched.
void TfrmGenericSok::HookCriteria()
{
    QGroupBox *box = ui->pnlSearchObjects;
    for (QLineEdit *e : box->findChildren<QLineEdit *>()) {
        // The line edit inside a combo box or date edit is a part of that widget, which is hooked
        // through its own signal further down.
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
    ui->bbtnOK->setText(CaptionSok);
    sbPanel(1)->setText(QStringLiteral("Klikk på søk knappen eller tast <Enter> for å søke."));
    // A search without rows has disabled the button; a changed criterion makes it usable again.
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
    // Lets the cursor change and waiting repaints through before the query holds up the window.
    // Waiting input is delivered here as well.
    QCoreApplication::processEvents();
    // Closed before OnPrepareSql, so the SQL is changed on an inactive query. If the preparation
    // raises, the query stays closed and PickRow has nothing to pick.
    qryFind->close();
    if (OnPrepareSql)
        OnPrepareSql(*this);
    ui->bbtnOK->setText(CaptionOK);
    try {
        qryFind->open();
    } catch (...) {
        // A failed search leaves nothing to pick: the next click searches again.
        ui->bbtnOK->setText(CaptionSok);
        throw;
    }
    // The header has no columns to arrange before the first result, so the stored layout waits
    // until now. The flag also tells storeResultLayout that there is a layout worth saving.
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
    // Grid rows count from 0 and recNo() is used as such: record 4 selects row 4, and a negative
    // value falls back to the first row.
    if (count > 0)
        ui->dbgResultsNyDBTableView1->selectRow(qryFind->recNo() < 0 ? 0 : qryFind->recNo());
}

// Delivers the key in the way the Execute overload chose, then accepts. A target that is missing
// or not ready is passed over and the dialog still closes as accepted; an exception on the way
// skips accept() and leaves it open.
void TfrmGenericSok::PickRow()
{
    // Nothing found, nothing to pick.
    if (!qryFind->isActive() || qryFind->isEmpty())
        return;
    const QVariant key = qryFind->fieldByName(m_primaryKey).value();
    switch (FFindMethod) {
    case TFindMethod::fmEdit:
        if (FDBEdit) {
            auto *binder =
                FDBEdit->findChild<platform::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly);
            platform::Field *f = binder ? binder->field() : nullptr;
            // Written only while the dataset is already in Edit or Insert; unlike fmField, this
            // way does not start an edit. The binder is refreshed so that the edit shows the new
            // value.
            if (f && isEditing(f->dataset())) {
                f->setValue(key.toInt());
                binder->refresh();
            }
        }
        break;
    case TFindMethod::fmField:
        if (FIdField) {
            platform::Dataset &ds = FIdField->dataset();
            // Starts an edit when none is under way and leaves the posting to the caller.
            if (!isEditing(ds))
                ds.edit();
            FIdField->setValue(key);
        }
        break;
    case TFindMethod::fmDataset:
        if (FDataset && FDataset->isActive() && FDataset->findField(FDatasetField)) {
            // The key may belong to a row added after the dataset was opened, so a miss leads to
            // one refresh and a second try. The outcome of that try is not reported.
            if (!FDataset->locate(FDatasetField, key)) {
                FDataset->refresh();
                FDataset->locate(FDatasetField, key);
            }
        }
        break;
    case TFindMethod::fmVariant:
        // Takes the field the caller named, not the primary key. Without such a field the result
        // stays invalid and Execute returns -1.
        if (platform::Field *f = qryFind->findField(m_variantField))
            m_variantResult = f->value();
        break;
    case TFindMethod::fmText:
        break;
    }
    accept();
}

QString TfrmGenericSok::RegistryKey() const
{
    return QStringLiteral("Windows\\") + objectName();
}

void TfrmGenericSok::FormShow()
{
    platform::Registry &reg = registry();
    const QString key = RegistryKey();
    const QRect desk = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int w = reg.integerOr(key, QStringLiteral("WindowWidth"), 610);
    const int h = reg.integerOr(key, QStringLiteral("WindowHeight"), 400);
    // Width and height are used together or not at all: with 2560 x 900 stored and a desktop 1920
    // wide, neither is applied and the dialog keeps its designed size. Position is treated the
    // same way below.
    if (w <= desk.width() && h <= desk.height())
        resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    const int left = reg.integerOr(key, QStringLiteral("WindowLeft"), 0);
    const int top = reg.integerOr(key, QStringLiteral("WindowTop"), 0);
    if (left <= desk.width() && top <= desk.height())
        move(left, top);
    // FormClose stores 2 for maximized, 1 for minimized and 0 for normal. Only 2 is brought back,
    // so a dialog closed while minimized opens as a normal window; with nothing stored it opens
    // maximized.
    const int state = reg.integerOr(key, QStringLiteral("WindowState"), 2);
    setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    ui->lblTitle->setText(windowTitle());
}

void TfrmGenericSok::FormClose()
{
    platform::Registry &reg = registry();
    const QString key = RegistryKey();
    // The size the window returns to when it is no longer maximized; geometry() of a maximized
    // window would store the screen's size as the dialog's own.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    const std::pair<const char *, int> values[] = {{"WindowWidth", g.width()},
                                                   {"WindowHeight", g.height()},
                                                   {"WindowLeft", g.x()},
                                                   {"WindowTop", g.y()},
                                                   {"WindowState", state}};
    // Each write has its own guard, so trouble with one value need not cost the others.
    for (const auto &[name, value] : values)
        platform::guarded([&] { reg.writeInteger(key, QString::fromLatin1(name), value); });
    storeResultLayout();
}

void TfrmGenericSok::restoreResultLayout()
{
    const auto state = registry().readString(RegistryKey() + QStringLiteral("\\dbgResultsNy"),
                                             QStringLiteral("Layout"));
    if (state)
        ui->dbgResultsNyDBTableView1->horizontalHeader()->restoreState(
            QByteArray::fromBase64(state->toLatin1()));
}

void TfrmGenericSok::storeResultLayout()
{
    if (!m_layoutRestored)
        return; // no columns yet: keep what was stored
    // The header state is binary, so it is stored as base64 text; restoreResultLayout decodes it
    // the same way.
    const QByteArray state = ui->dbgResultsNyDBTableView1->horizontalHeader()->saveState();
    platform::guarded([&] {
        registry().writeString(RegistryKey() + QStringLiteral("\\dbgResultsNy"),
                               QStringLiteral("Layout"), QString::fromLatin1(state.toBase64()));
    });
}

void TfrmGenericSok::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A second pass would connect every criterion twice, so the hooks and the stored placement
    // belong to the first show only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_closed = false;
    HookCriteria();
    // With the filter on the child widgets, Escape and Down are seen here before the focused
    // control handles them. The grid got its filter in the constructor, and child windows such as
    // the popup menu are left out so that they handle their own keys.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ui->dbgResultsNyDBTableView1 && !w->isWindow())
            w->installEventFilter(this);
    platform::guarded([this] { FormShow(); });
}

void TfrmGenericSok::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

void TfrmGenericSok::done(int r)
{
    // Accepting, rejecting and closing the window all end in done, which makes it the one place to
    // store the placement. The flag keeps FormClose from running twice.
    if (!m_closed) {
        m_closed = true;
        platform::guarded([this] { FormClose(); });
    }
    QDialog::done(r);
}

void TfrmGenericSok::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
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
        // Enter in the grid picks the current row without looking at the button's caption, so a
        // row of the shown result can be taken even after a criterion was changed. Returning true
        // keeps the key from the dialog's default button.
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
    // Down leads from a criterion into the result list, provided the list has rows. Combo boxes
    // and their inner edits keep the key, since there it changes the choice. The cast holds
    // because the filter is installed on widgets only.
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
    QString folder = frmMain ? frmMain->PrivPath : QString();
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QDir(folder).filePath(QStringLiteral("search_result.xlsx"));
    platform::XlsxSheet sheet(path);
    const int columns = findModel->columnCount();
    for (int c = 0; c < columns; ++c)
        sheet.cell(0, c, findModel->headerData(c, Qt::Horizontal).toString());
    if (qryFind->isActive()) {
        // The query loads its rows in steps, so the rest is fetched first, 1000 at a time;
        // otherwise rowCount() would cover only what has been loaded so far.
        while (qryFind->canFetchMore())
            qryFind->fetchMore(1000);
        for (int r = 0; r < qryFind->rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                platform::Field *f = findModel->fieldAt(c);
                // Row 0 holds the headings, so record 0 goes to sheet row 1. The sheet gets both
                // the raw value and the text as displayed. With an inactive query this part is
                // skipped and no records are written.
                sheet.cell(r + 1, c, qryFind->valueAt(r, *f), qryFind->displayTextAt(r, *f));
            }
    }
    sheet.close();
    platform::launcher().openDocument(path);
    return path;
}
