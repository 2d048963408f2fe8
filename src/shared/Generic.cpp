/*
 * Gives each docked window its common behaviour: coming to the front, keeping the keyboard,
 * cancelling edits and remembering its layout. Show is the centre: it hands the window to the
 * host, refreshes the head band, rebinds the shared commands and places the focus, and closing a
 * window runs it for the next one in the dock. The host is a single global pointer that may be
 * null, so each use tests it first. Cancelling and the data-set actions agree on their target
 * through ActionDataset. FormCreate loads the layout and the destructor saves it, both keyed by
 * object names, so names and tags must be set before FormCreate runs.
 */
#include "Generic.h"
#include "workshop/frmAvtale.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/Hovedvindu.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "ui_frmGeneric.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

TGenericHost::~TGenericHost() = default;

namespace {

TGenericHost *g_host = nullptr;

TGenericHost *host()
{
    return g_host;
}

// A missing or non-numeric "tag" counts as 0, which keeps the control out of the registry memory.
int tagOf(const QObject *o)
{
    bool ok = false;
    const int t = o->property("tag").toInt(&ok);
    return ok ? t : 0;
}

// The header holds the column widths and order, so its state is what is stored for a grid. Null
// means the widget is no grid.
QHeaderView *gridHeader(QWidget *w)
{
    if (auto *t = qobject_cast<QTableView *>(w))
        return t->horizontalHeader();
    if (auto *t = qobject_cast<QTreeView *>(w))
        return t->header();
    return nullptr;
}

// The position in this list is what the registry stores for a radio group. It follows the order of
// the children, so reordering the buttons changes what a saved number selects.
QList<QRadioButton *> radioItems(QGroupBox *box)
{
    return box->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

bool isRadioGroup(QWidget *w)
{
    auto *g = qobject_cast<QGroupBox *>(w);
    return g && !radioItems(g).isEmpty();
}

// A binder is a direct child of the control it serves; searching deeper would make a panel with
// bound fields count as bound itself.
bool hasFieldBinder(const QWidget *w)
{
    return w->findChild<platform::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

TGenericHost *genericHost()
{
    return host();
}

void setGenericHost(TGenericHost *h)
{
    g_host = h;
}

TfrmGeneric::TfrmGeneric(QWidget *parent) : QWidget(parent), ui(new Ui::frmGeneric)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Docked windows lie on top of each other in the dock panel; each paints its own
    // background so that the one in front never shows the one behind.
    setAutoFillBackground(true);
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    pmPrint2 = new QMenu(this);
    pmPrint2->setObjectName(QStringLiteral("pmPrint2"));
    // A label has no click signal, so eventFilter turns the mouse release into lDatabaseClick.
    ui->lDatabase->installEventFilter(this);
}

TfrmGeneric::~TfrmGeneric()
{
    // FormDestroy; the child widgets are still there until QObject frees them.
    if (!m_saved) {
        m_saved = true;
        // An exception leaving a destructor would end the program, so a layout that cannot be
        // saved is given up silently.
        try {
            SaveRegistry();
        } catch (...) {
        }
    }
    // The descendant's part is already destroyed here: a virtual call the host makes on this
    // window reaches only the version of this base class.
    if (TGenericHost *h = host())
        h->GenericWindowGone(this);
    delete ui;
}

QWidget *TfrmGeneric::clientArea() const
{
    return ui->pnlGenericClient;
}
QFrame *TfrmGeneric::pnlBaseTop() const
{
    return ui->pnlBaseTop;
}
QLabel *TfrmGeneric::lblTitle() const
{
    return ui->lblTitle;
}
QLabel *TfrmGeneric::dbtFirmanavn() const
{
    return ui->dbtFirmanavn;
}
QLabel *TfrmGeneric::lDatabase() const
{
    return ui->lDatabase;
}

void TfrmGeneric::setFindEnabled(bool enabled)
{
    // Kept as well as passed on, because the button is shared by all windows and Show must put
    // this window's state back.
    m_findEnabled = enabled;
    if (TGenericHost *h = host())
        h->SetFindButtonEnabled(enabled);
}

void TfrmGeneric::FormCreate()
{
    IsDirty = false;
    m_findEnabled = true;
    ui->lblTitle->setText(QStringLiteral("  ") + windowTitle());
    // The shop's name follows the settings row (IN_NAVN through dsInnstill).
    const auto showShopName = [this] {
        platform::DataSource *src = Maindatamodule ? Maindatamodule->dsInnstill : nullptr;
        platform::Dataset *ds = src ? src->dataset() : nullptr;
        if (ds && ds->isActive() && !ds->isEmpty())
            ui->dbtFirmanavn->setText(Innstill().IN_NAVN().text().trimmed());
        else if (TGenericHost *h = host())
            ui->dbtFirmanavn->setText(h->ShopName());
    };
    // The window is the context object of the connection, so it ends with the window and the
    // lambda never runs on a dead one.
    if (Maindatamodule && Maindatamodule->dsInnstill)
        connect(Maindatamodule->dsInnstill, &platform::DataSource::dataChanged, this,
                [showShopName](platform::Field *) { platform::guarded(showShopName); });
    platform::guarded(showShopName);
    try {
        LoadRegistry();
    } catch (...) {
        // A layout that cannot be read never keeps the window from opening.
    }
}

void TfrmGeneric::Show(QWidget *ParentControl)
{
    if (parentWidget() != ParentControl) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        // setParent hides the widget even if it was visible; the Show() below makes it visible
        // again.
        setParent(ParentControl, Qt::Widget);
        // Client alignment: the windows of the dock lie on top of each other, each
        // filling it, and follow its size.
        if (ParentControl)
            ParentControl->installEventFilter(this);
    }
    Show();
}

void TfrmGeneric::Show()
{
    // The one place a window comes to the front: it becomes the window the main window's
    // New, Delete, Find, Print and data-set actions work on, whoever asked for it.
    TGenericHost *h = host();
    if (h) {
        // The host enables Find when it records the active window, so the window's own Find state
        // has to be set after it.
        h->SetActiveGenericWindow(this);
        h->SetFindButtonEnabled(m_findEnabled);
    }
    // The head band and main caption are rebuilt at each show, since another window may have set
    // the caption meanwhile.
    FormActivate();
    if (h)
        h->BindNewAndDelete(IsVehicleSelection() || BindsNewAndDelete());
    // The appointment book's reload timer: on while it is shown, off otherwise.
    if (frmAvtale)
        frmAvtale->SettAktiv(this == frmAvtale);
    // A docked window takes the size of its parent before it becomes visible; a top-level one
    // keeps its own geometry.
    if (QWidget *dock = isWindow() ? nullptr : parentWidget())
        setGeometry(dock->contentsRect());
    setVisible(true);
    raise();
    if (h) {
        h->SetPrintMenu(pmPrint);
        h->SetDatasetActionsSource(dsourceMain);
        // Has to come after BindNewAndDelete, which would undo a Delete the window takes over
        // here.
        BindOwnCommands(*h);
    }
    const auto editors = findChildren<QWidget *>();
    // Only the first line edit with a binder is considered. If it cannot take the focus, no later
    // one is tried and the focus stays where it was. Visibility is asked relative to this window,
    // so the answer does not depend on the dock being shown.
    for (QWidget *w : editors) {
        const bool textEditor = qobject_cast<QLineEdit *>(w) != nullptr;
        if (textEditor && hasFieldBinder(w)) {
            if (w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus)
                w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    // The keyboard never stays with a window now behind this one.
    QWidget *focus = QApplication::focusWidget();
    QWidget *dock = isWindow() ? nullptr : parentWidget();
    // Acts only when the focus sits in the same dock but outside this window; a focus elsewhere in
    // the main window, such as in a toolbar, is left alone.
    if (focus && dock && dock->isAncestorOf(focus) && !isAncestorOf(focus))
        if (QWidget *first = nextFocusable(this, true))
            first->setFocus(Qt::OtherFocusReason);
}

// Walks Qt's focus chain, which is a ring through the whole top-level window, and so meets
// controls of the other docked windows too; those are skipped. Returning to the start means
// nothing else qualifies. Controls with a focus proxy are passed over, since they would hand the
// focus to another widget.
QWidget *TfrmGeneric::nextFocusable(QWidget *from, bool next) const
{
    QWidget *w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w != this && isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    }
}

bool TfrmGeneric::focusNextPrevChild(bool next)
{
    // The docked windows lie on top of each other in one top-level window: Tab keeps to
    // the window in front instead of wandering into the ones behind it.
    QWidget *focus = QApplication::focusWidget();
    // Top-level windows, and a focus outside this window, get Qt's ordinary Tab handling.
    if (isWindow() || !focus || !isAncestorOf(focus))
        return QWidget::focusNextPrevChild(next);
    if (QWidget *w = nextFocusable(focus, next)) {
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

platform::Dataset *TfrmGeneric::ActionDataset() const
{
    // Comes first so that the question, the check and the discarding in CancelChanges all see the
    // same dataset, wherever the focus is by then.
    if (m_cancelling)
        return m_cancelling;
    if (dsourceMain)
        return dsourceMain->dataset();
    return DatasetOfFocusedControl(this, true);
}

platform::Dataset *DatasetOfFocusedControl(const QWidget *top, bool insideOnly)
{
    // Climbs from the focused widget because the focus is often on an inner part, such as a cell
    // editor inside a grid, while the model or binder belongs to a widget further up. The nearest
    // match wins, and `top` itself is not examined.
    for (QWidget *w = QApplication::focusWidget(); w && w != top; w = w->parentWidget()) {
        if (insideOnly && !top->isAncestorOf(w))
            break;
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            if (auto *m = qobject_cast<platform::DatasetModel *>(view->model()))
                return m->dataset();
        if (auto *b = w->findChild<platform::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly))
            if (platform::Field *f = b->field())
                return &f->dataset();
    }
    return nullptr;
}

bool TfrmGeneric::HasTypedChanges(const platform::Dataset *ds) const
{
    if (!ds || !ds->isEditing())
        return false;
    // The record's own modified flag settles it without looking at the controls.
    if (ds->isModified())
        return true;
    // Text typed into a bound control is the clerk's change even before it is left.
    const auto binders = findChildren<platform::FieldBinder *>();
    for (const platform::FieldBinder *b : binders)
        if (b->pending())
            if (const platform::Field *f = b->field(); f && &f->dataset() == ds)
                return true;
    return false;
}

bool TfrmGeneric::HasUnsavedChanges() const
{
    return HasTypedChanges(ActionDataset());
}

// Cancels the whole record being edited, not single fields. Without a dataset there is nothing to
// do.
void TfrmGeneric::DiscardChanges()
{
    if (platform::Dataset *ds = ActionDataset())
        ds->cancel();
}

bool TfrmGeneric::CancelChanges()
{
    // The focus leaves for the question and may not be back when it is answered: the
    // dataset it pointed to when "Avbryt" was chosen is the one discarded.
    m_cancelling = ActionDataset();
    // Clears the pointer on every way out, a refusal and an exception included; left set, it would
    // pin all later data-set actions to this dataset.
    const auto reset = qScopeGuard([this] { m_cancelling = nullptr; });
    // The question is put only when there is something to lose, and No is the default button, so a
    // hasty Enter keeps the changes.
    if (HasUnsavedChanges() &&
        !platform::askYesNo(QStringLiteral("Vil du forkaste endringene?"), platform::Button::No))
        return false;
    DiscardChanges();
    return true;
}

void TfrmGeneric::FormActivate()
{
    // The employee table is shared through the data module, so a filter left by another window
    // would hide employees here.
    if (Maindatamodule && Maindatamodule->tblAnsatt) {
        Maindatamodule->tblAnsatt->setFiltered(false);
        Maindatamodule->tblAnsatt->setFilter(QString());
    }
    TGenericHost *h = host();
    if (!h)
        return;
    if (h->IsUlmaroStyrt())
        h->SetMainCaption(QStringLiteral("Molvex - ") + ui->dbtFirmanavn->text() +
                          QStringLiteral(" - ") + windowTitle());
    else
        h->SetMainCaption(QStringLiteral("Molvex - ") + windowTitle());
    if (h->IsSentralstyrtDekkInstalled())
        ui->lDatabase->setText(QStringLiteral("(") + h->DatabaseName() + QStringLiteral(" - ") +
                               h->SqlLogin() + QStringLiteral(" - ") + h->EmployeeName() +
                               QStringLiteral(")"));
    else
        ui->lDatabase->clear();
}

void TfrmGeneric::lDatabaseClick()
{
    if (TGenericHost *h = host())
        h->LoggInnMedAnsattkode(
            QStringLiteral("Scan eller skriv inn ansattkode for å låse opp Molvex"));
    // The unlock may have changed the employee, whose name is part of the text in the head band.
    FormActivate();
}

void TfrmGeneric::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A descendant or the base may refuse the close; the window then stays as it is.
    if (!event->isAccepted())
        return;
    // Deletion waits for the event loop, so this window is still alive while the next one is shown
    // below and the host may pass it on as the one losing focus.
    deleteLater();
    // The window shown last before this one comes to the front again.
    QWidget *dock = isWindow() ? nullptr : parentWidget();
    if (!dock)
        return;
    TfrmGeneric *next = nullptr;
    for (TfrmGeneric *other : dock->findChildren<TfrmGeneric *>(Qt::FindDirectChildrenOnly))
        if (other != this && !other->isWindow())
            next = other; // children keep their stacking order, the front one last
    // Guarded because an exception must not escape from a Qt event handler.
    if (next)
        platform::guarded([next, dock] { next->Show(dock); });
}

bool TfrmGeneric::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isWindow()) {
        setGeometry(parentWidget()->contentsRect());
        // The resize is only observed; false lets the dock handle it as well.
        return false;
    }
    if (watched == ui->lDatabase && event->type() == QEvent::MouseButtonRelease) {
        platform::guarded([this] { lDatabaseClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmGeneric::LoadRegistry()
{
    // Without a name the window has no key of its own, and unnamed windows would share one.
    if (objectName().isEmpty())
        return;
    platform::Registry reg;
    const QString key = QStringLiteral("Windows\\") + objectName();
    const auto children = findChildren<QWidget *>();
    for (QWidget *c : children) {
        // The search also finds inner parts of composite controls, such as the line edit of an
        // editable combo box; having no tag, they are skipped here.
        if (tagOf(c) <= 0 || c->objectName().isEmpty())
            continue;
        const QString n = c->objectName();
        if (auto *e = qobject_cast<QLineEdit *>(c)) {
            if (const auto v = reg.readString(key, n))
                e->setText(*v);
        } else if (auto *cb = qobject_cast<QCheckBox *>(c)) {
            // A missing value unticks the box, whereas a line edit without a stored value keeps
            // its text.
            cb->setChecked(reg.readBool(key, n).value_or(false));
        } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
            const int i = reg.readInteger(key, n).value_or(0);
            // A stored index outside the list, -1 included, falls back to the first entry; an
            // empty list gets -1, meaning no selection.
            combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : (combo->count() ? 0 : -1));
        } else if (isRadioGroup(c)) {
            const auto items = radioItems(static_cast<QGroupBox *>(c));
            int i = reg.readInteger(key, n).value_or(0);
            // SaveRegistry stores -1 when no button was checked, so such a group comes back with
            // its first button checked.
            if (i < 0 || i >= items.size())
                i = 0;
            items.at(i)->setChecked(true);
        } else if (auto *sp = qobject_cast<QSplitter *>(c)) {
            const auto left = reg.readInteger(key, n);
            const auto top = reg.readInteger(key, n + QStringLiteral("_Top"));
            if (left && top && sp->count() >= 2) {
                const int pos = sp->orientation() == Qt::Horizontal ? *left : *top;
                QList<int> sizes = sp->sizes();
                int total = 0;
                for (int s : sizes)
                    total += s;
                // The panes can all report size 0 before the first layout; the splitter's own
                // extent then stands in for their sum.
                if (total <= 0)
                    total = sp->orientation() == Qt::Horizontal ? sp->width() : sp->height();
                sizes[0] = pos;
                // The second pane absorbs the change and the later panes keep their sizes. With
                // panes of 100, 200 and 300 and a stored position of 150, the total is 600, so the
                // second gets 600 - 150 = 450, less 300 for the third, which leaves 150.
                sizes[1] = std::max(0, total - pos);
                for (int k = 2; k < sizes.size(); ++k)
                    sizes[1] -= sizes[k];
                sp->setSizes(sizes);
            }
        } else if (QHeaderView *hv = gridHeader(c)) {
            // A grid has a subkey of its own, where the others are plain values under the window's
            // key. The binary header state is kept as Base64 text.
            const QString sub = key + QLatin1Char('\\') + n;
            if (const auto v = reg.readString(sub, QStringLiteral("Layout")))
                hv->restoreState(QByteArray::fromBase64(v->toLatin1()));
        } else if (auto *pc = qobject_cast<QTabWidget *>(c)) {
            if (const auto v = reg.readInteger(key, n))
                pc->resize(pc->width(), *v);
        }
    }
}

// Mirrors LoadRegistry: the tests stand in the same order and use the same names and value types,
// so a control type added to one must be added to the other.
void TfrmGeneric::SaveRegistry()
{
    if (objectName().isEmpty())
        return;
    platform::Registry reg;
    const QString key = QStringLiteral("Windows\\") + objectName();
    const auto children = findChildren<QWidget *>();
    for (QWidget *c : children) {
        if (tagOf(c) <= 0 || c->objectName().isEmpty())
            continue;
        const QString n = c->objectName();
        if (auto *e = qobject_cast<QLineEdit *>(c)) {
            reg.writeString(key, n, e->text());
        } else if (auto *cb = qobject_cast<QCheckBox *>(c)) {
            reg.writeBool(key, n, cb->isChecked());
        } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
            reg.writeInteger(key, n, combo->currentIndex());
        } else if (isRadioGroup(c)) {
            const auto items = radioItems(static_cast<QGroupBox *>(c));
            int checked = -1;
            for (int k = 0; k < items.size(); ++k)
                if (items.at(k)->isChecked())
                    checked = k;
            reg.writeInteger(key, n, checked);
        } else if (auto *sp = qobject_cast<QSplitter *>(c)) {
            if (sp->count() >= 2) {
                // Handle 0 lies before the first pane and is never shown; handle 1 is the bar
                // between the first two panes. Both coordinates are written, and loading picks x
                // or y by the orientation.
                const QSplitterHandle *handle = sp->handle(1);
                reg.writeInteger(key, n, handle->x());
                reg.writeInteger(key, n + QStringLiteral("_Top"), handle->y());
            }
        } else if (QHeaderView *hv = gridHeader(c)) {
            const QString sub = key + QLatin1Char('\\') + n;
            reg.writeString(sub, QStringLiteral("Layout"),
                            QString::fromLatin1(hv->saveState().toBase64()));
        } else if (auto *pc = qobject_cast<QTabWidget *>(c)) {
            // Only the height of a tab control is remembered, not the page in front.
            reg.writeInteger(key, n, pc->height());
        }
    }
    reg.sync();
}
