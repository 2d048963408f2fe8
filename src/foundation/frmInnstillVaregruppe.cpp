/*
 * Builds the settings page where product groups are shown as a tree, edited in a panel beside it
 * and summed up in a statistics tab. The table tblVaregruppe is the shared state: the panel is
 * bound to it, picking a tree item moves its cursor, and the commands act on the row it stands on.
 * Dropping groups on another group writes the new parent straight to the database, after which the
 * table is refreshed and the tree built again from its rows. buildVaregruppeTab must run first,
 * since it creates the widgets and connects the handlers.
 */
#include "foundation/frmInnstillVaregruppe.h"

#include "articles/VareDatamodule.h"
#include "articles/frmVareSok.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstillPrivate.h"
#include "orders/frmStatistikk.h"
#include "platform/data/query.h"
#include "platform/connection.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "ui_frmInnstill.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <set>

namespace InnstillVaregruppe {

// True when group is candidate itself or one of its ancestors, which means that placing group
// under candidate would close a circle. With 1 above 2 above 3, group 1 and candidate 3 collects
// 3, 2, 1 and gives true; group 3 and candidate 1 collects only 1 and gives false.
bool ErSelvEllerUnder(platform::Connection &c, int group, int candidate)
{
    // Walks up from the candidate; UNION stops on a circle already in the table.
    return c
        .scalar(QStringLiteral(
                    "with recursive opp(id) as (\n"
                    "  select :kandidat::int\n"
                    "  union\n"
                    "  select g.vg_mor_vg_id from varegruppe g join opp on g.vg_id = opp.id\n"
                    "   where g.vg_mor_vg_id is not null)\n"
                    "select exists (select 1 from opp where id = :gruppe::int)"),
                {{QStringLiteral("kandidat"), candidate}, {QStringLiteral("gruppe"), group}})
        .toBool();
}

// Makes target the parent of the moved groups, as one unit: commit is reached only when no group
// has been refused. A selected child of a selected group also gets target as its parent, so moving
// 5 and its child 6 to 9 puts both directly under 9.
void FlyttUnder(platform::Connection &c, const QList<int> &moved, int target)
{
    platform::Transaction tx(c);
    for (int id : moved) {
        // A group dropped on itself is skipped here, because the check below counts a group as
        // under itself and would refuse the whole move.
        if (id == target)
            continue;
        // The question is whether target lies under the group being moved, so id goes in as the
        // group and target as the candidate. Swapping them would refuse harmless moves and let
        // circles through.
        if (ErSelvEllerUnder(c, id, target)) {
            auto name = [&](int g) {
                return c
                    .scalar(
                        QStringLiteral("select vg_navn::text from varegruppe where vg_id = :id"),
                        {{QStringLiteral("id"), g}})
                    .toString();
            };
            throw platform::Error(
                QStringLiteral("Varegruppen \"%1\" kan ikke legges under \"%2\", som er en av "
                               "dens egne undergrupper.")
                    .arg(name(id), name(target)));
        }
        c.exec(QStringLiteral("update varegruppe set VG_MOR_VG_ID = :mor where vg_id = :id"),
               {{QStringLiteral("mor"), target}, {QStringLiteral("id"), id}});
    }
    tx.commit();
}

} // namespace InnstillVaregruppe

TVaregruppeTre::TVaregruppeTre(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove still lets Qt remove the dragged rows after a completed move, which is why
    // dropEvent changes the drop action.
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// The format compared is the first one the tree's own model offers, and the check for an empty
// list must stand before first().
bool TVaregruppeTre::ownDrag(const QDropEvent *event) const
{
    // Only the tree's own items are moved; a drag of this format without a source is
    // the same tree's (its source is not known to every platform's drag manager).
    return (event->source() == this || event->source() == nullptr) && event->mimeData() &&
           !mimeTypes().isEmpty() && event->mimeData()->hasFormat(mimeTypes().first());
}

void TVaregruppeTre::dragEnterEvent(QDragEnterEvent *event)
{
    if (ownDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVaregruppeTre::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class runs first for its scrolling and drop indicator, and its verdict is then
    // replaced. Only a position over an item is accepted, so dropping on empty space cannot turn a
    // group into a top-level one; btnIkkeUndergruppeClick does that.
    QTreeWidget::dragMoveEvent(event);
    if (ownDrag(event) && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVaregruppeTre::dropEvent(QDropEvent *event)
{
    if (!ownDrag(event)) {
        event->ignore();
        return;
    }
    // The ids are copied out of the items before onDrop is called, because that handler rebuilds
    // the tree and deletes the items.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QList<int> moved;
    for (QTreeWidgetItem *item : selectedItems())
        moved << item->data(0, IdRole).toInt();
    // The tree is rebuilt from the table: Qt's own move is never made.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!target || moved.isEmpty() || !onDrop)
        return;
    onDrop(moved, target->data(0, IdRole).toInt());
}

namespace {

using platform::guarded;

// Pairs a table field with its header text. The position in kTreeColumns is also the column number
// in the tree, and captions are UTF-8 because some hold Norwegian letters.
struct TreeColumn
{
    const char *field;
    const char *caption;
};
// The tree shows the columns of the edit panel.
const TreeColumn kTreeColumns[] = {
    {"VG_NAVN", "Varegruppe navn"},
    {"VG_SALGSKONTO", "Salgskonto pliktig"},
    {"VG_PAKKEFAKTOR", "Arbeidstid faktor"},
    {"VG_SALGSKONTO_FRITT", "Salgskonto fritt"},
    {"VG_INNPRISFAKTOR", "Innpris faktor"},
    {"VG_UTPRISFAKTOR", "Utpris faktor"},
    {"VG_ID", "Varegruppe id"},
    {"VG_VA_AVGIFT_ID", "Varenr. miljøavg./samlenr."},
    {"VG_SISTOPPDATERT", "Dato varefil sist oppdatert via import"},
};
// These are zero-based positions in kTreeColumns and must be changed along with it: VG_ID is the
// seventh entry, hence 6, and VG_VA_AVGIFT_ID the eighth, hence 7.
constexpr int kIdColumn = 6;
constexpr int kAvgiftColumn = 7;

} // namespace

// Creates the list and statistics tabs inside the existing page, reusing its layout if it has one.
// Without VareDatamodule the fields are still made, but stay unbound.
void TfrmInnstill::buildVaregruppeTab()
{
    QWidget *page = ui->tsVaregruppe;
    auto *l = qobject_cast<QVBoxLayout *>(page->layout());
    if (!l)
        l = new QVBoxLayout(page);
    auto *pc = new QTabWidget(page);
    pc->setObjectName(QStringLiteral("pcVaregruppe"));
    l->insertWidget(0, pc, 1);

    auto *liste = new QWidget(pc);
    liste->setObjectName(QStringLiteral("tsVaregruppeListe"));
    pc->addTab(liste, QStringLiteral("Varegruppe liste"));
    auto *stat = new QWidget(pc);
    stat->setObjectName(QStringLiteral("tsVaregruppeStatistikk"));
    pc->addTab(stat, QStringLiteral("Statistikk"));

    auto *split = new QSplitter(Qt::Horizontal, liste);
    (new QVBoxLayout(liste))->addWidget(split);
    auto *tree = new TVaregruppeTre(split);
    tree->setObjectName(QStringLiteral("tvVaregruppe"));
    QStringList headers;
    for (const TreeColumn &c : kTreeColumns)
        headers << QString::fromUtf8(c.caption);
    tree->setHeaderLabels(headers);
    tree->setColumnHidden(kIdColumn, true);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column as wide as its caption and values; the tree scrolls sideways instead.
    tree->header()->setStretchLastSection(false);
    split->addWidget(tree);
    d->varegruppeTre = tree;

    auto *vis = new QAction(QStringLiteral("Vis varene i denne varegruppen"), tree);
    vis->setObjectName(QStringLiteral("pmVisVarer"));
    auto *lag = new QAction(QStringLiteral("Lag statistikk"), tree);
    lag->setObjectName(QStringLiteral("pmLagStatistikk"));
    tree->addAction(vis);
    tree->addAction(lag);
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu command only switches tab; the change of tab then runs the statistics through the
    // handler below, so both ways in share one path.
    connect(lag, &QAction::triggered, this, [pc, stat] { pc->setCurrentWidget(stat); });
    connect(pc, &QTabWidget::currentChanged, this, [this, pc, stat] {
        if (pc->currentWidget() == stat)
            guarded([&] { LagVaregruppeStatistikk(); });
    });
    connect(vis, &QAction::triggered, this, [this] { guarded([&] { VisVarerIVaregruppe(); }); });

    auto *gb = new QGroupBox(split);
    gb->setObjectName(QStringLiteral("gbVaregruppe"));
    auto *form = new QFormLayout(gb);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    platform::DataSource *ds = VareDatamodule ? ownSource(VareDatamodule->tblVaregruppe) : nullptr;
    d->dsVaregruppe = ds;
    // Adds one form row with an edit named "ed" plus the field name, bound to that field when
    // there is a data source. A widget given as extra shares the row with the edit.
    auto line = [&](const char *field, const char *caption, int width, QWidget *extra = nullptr) {
        auto *e = new QLineEdit(gb);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        e->setFixedWidth(width);
        if (ds)
            platform::bindLineEdit(e, ds, QString::fromLatin1(field));
        if (extra) {
            auto *row = new QHBoxLayout;
            row->addWidget(e);
            row->addWidget(extra);
            form->addRow(QString::fromUtf8(caption), row);
        } else {
            form->addRow(QString::fromUtf8(caption), e);
        }
        return e;
    };
    auto btn = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), gb);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    line("VG_NAVN", "Varegruppe navn", 250);
    line("VG_SALGSKONTO", "Salgskonto pliktig", 100,
         btn("btnOppdaterKontoer", "Oppdater alle undergrupper"));
    line("VG_PAKKEFAKTOR", "Arbeidstid faktor (eks.: 0,5= 1/2 time)", 80,
         btn("btnNyFaktor", "Oppdater varer med ny faktor"));
    line("VG_SALGSKONTO_FRITT", "Salgskonto fritt", 100);
    line("VG_INNPRISFAKTOR", "Innpris faktor:", 80);
    line("VG_UTPRISFAKTOR", "Utpris faktor:", 80);
    line("VG_ID", "Varegruppe id:", 80);
    line("VG_VA_AVGIFT_ID", "Varenr. miljøavg./samlenr.", 150,
         btn("btnVarenrAvgift", "Oppdater varer alle undergrupper"));
    {
        auto *c = new QCheckBox(QStringLiteral("Skjul varer ved varesøk/oppslag"), gb);
        c->setObjectName(QStringLiteral("edVG_SKJUL"));
        if (ds)
            platform::bindCheckBox(c, ds, QStringLiteral("VG_SKJUL"));
        form->addRow(c);
    }
    line("VG_SISTOPPDATERT", "Dato varefil sist oppdatert via import:", 150)->setReadOnly(true);
    auto *ikke = btn("btnIkkeUndergruppe", "Ikke undergruppe");
    form->addRow(ikke);
    split->addWidget(gb);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);

    tree->onDrop = [this](const QList<int> &moved, int target) {
        guarded([&] { VaregruppeFlytt(moved, target); });
    };
    // Keeps the table's cursor on the chosen group, which the panel and the commands depend on.
    // While byggerTre is set the signal comes from the rebuild and not from the user, and must not
    // move the cursor.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        guarded([&] {
            if (item && VareDatamodule && !d->byggerTre)
                VareDatamodule->tblVaregruppe->locate(QStringLiteral("VG_ID"),
                                                      item->data(0, TVaregruppeTre::IdRole));
        });
    });
    connect(ikke, &QPushButton::clicked, this,
            [this] { guarded([&] { btnIkkeUndergruppeClick(); }); });
    // A return to Browse, such as after a saved edit, rebuilds the tree so that changed names and
    // parents show.
    if (ds)
        connect(ds, &platform::DataSource::stateChanged, this, [this] {
            guarded([&] {
                if (d->dsVaregruppe->state() == platform::DatasetState::Browse)
                    ByggVaregruppeTre();
            });
        });
}

// Rebuilds the tree in two passes: first an item for each row, then the links between them. One
// pass would not do, since a child's row may come before its parent's. Siblings keep the order of
// the table's rows.
void TfrmInnstill::ByggVaregruppeTre()
{
    TVaregruppeTre *tree = d->varegruppeTre;
    if (!tree || !VareDatamodule)
        return;
    platform::Table *t = VareDatamodule->tblVaregruppe;
    if (!t->isActive())
        t->open();
    // Remembered before the rebuild so that the same group can be selected again; it stays invalid
    // for an empty table.
    const QVariant current =
        t->isEmpty() ? QVariant() : t->fieldByName(QStringLiteral("VG_ID")).value();
    d->byggerTre = true;
    // Clears the flag on every way out, exceptions included. If it stayed set, selecting a group
    // would no longer move the table's cursor.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{d->byggerTre};
    tree->clear();
    std::map<int, QTreeWidgetItem *> items;
    std::map<int, QVariant> parents;
    std::vector<int> order;
    std::vector<const platform::Field *> fields;
    // findField may give null for a field the table lacks; that column is then left blank.
    for (const TreeColumn &c : kTreeColumns)
        fields.push_back(t->findField(QString::fromLatin1(c.field)));
    const platform::Field &idField = t->fieldByName(QStringLiteral("VG_ID"));
    const platform::Field &morField = t->fieldByName(QStringLiteral("VG_MOR_VG_ID"));
    for (int r = 0; r < t->rowCount(); ++r) {
        const int id = t->valueAt(r, idField).toInt();
        auto *item = new QTreeWidgetItem;
        item->setData(0, TVaregruppeTre::IdRole, id);
        for (size_t c = 0; c < fields.size(); ++c)
            if (fields[c])
                item->setText(int(c), t->displayTextAt(r, *fields[c]));
        items[id] = item;
        parents[id] = t->valueAt(r, morField);
        order.push_back(id);
    }
    for (int id : order) {
        QTreeWidgetItem *item = items[id];
        // A group whose parent is missing, or whose parents run in a circle (data from
        // before the check), is shown at the top so that it stays reachable.
        QTreeWidgetItem *parent = nullptr;
        const QVariant mor = parents[id];
        if (!mor.isNull() && items.count(mor.toInt())) {
            // Follows the parents upwards until they end or an id turns up twice. If 4 and 5 are
            // each other's parent, 4 visits 5 and meets 4 again. A group 6 under 4 visits 4 and 5
            // and then meets 4, so it too goes to the top. Linking 4 and 5 to each other would
            // leave both outside the tree.
            std::set<int> seen{id};
            int up = mor.toInt();
            bool circle = false;
            while (true) {
                if (!seen.insert(up).second) {
                    circle = true;
                    break;
                }
                const QVariant next = parents[up];
                if (next.isNull() || !items.count(next.toInt()))
                    break;
                up = next.toInt();
            }
            if (!circle)
                parent = items[mor.toInt()];
        }
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
    }
    tree->expandAll();
    tree->setColumnHidden(kAvgiftColumn, !d->modus.dekk);
    // Done while byggerTre is still set, so selecting the item does not trigger another locate.
    if (current.isValid() && items.count(current.toInt()))
        tree->setCurrentItem(items[current.toInt()]);
}

// The move bypasses the table object, so its rows must be refreshed before the tree is built from
// them. If FlyttUnder throws, neither happens and the tree stays as it was.
void TfrmInnstill::VaregruppeFlytt(const QList<int> &moved, int target)
{
    if (!Maindatamodule || !VareDatamodule)
        return;
    InnstillVaregruppe::FlyttUnder(*Maindatamodule->dbMain, moved, target);
    VareDatamodule->tblVaregruppe->refresh();
    ByggVaregruppeTre();
}

// Makes the table's current group a top-level one by emptying its parent. This covers that single
// row, even when several tree items are selected. The tree is not rebuilt here; that is left to
// the stateChanged handler.
void TfrmInnstill::btnIkkeUndergruppeClick()
{
    if (!VareDatamodule)
        return;
    platform::Table *t = VareDatamodule->tblVaregruppe;
    if (!t->isActive() || t->isEmpty())
        return;
    // An edit already under way in the panel is continued, so post saves those changes together
    // with the cleared parent.
    if (!t->isEditing())
        t->edit();
    t->fieldByName(QStringLiteral("VG_MOR_VG_ID")).clear();
    t->post();
}

void TfrmInnstill::VisVarerIVaregruppe()
{
    if (!VareDatamodule || !Maindatamodule)
        return;
    platform::Table *t = VareDatamodule->tblVaregruppe;
    if (!t->isActive() || t->isEmpty())
        return;
    // One search window, owned by this window and reused.
    if (!d->vareSok) {
        d->vareSok = new TfrmVareSok(this);
        d->vareSok->setConnection(Maindatamodule->dbMain.get());
    }
    // The group is set after btnNyttSokClick and before Search, so that the search runs with the
    // group chosen here.
    d->vareSok->btnNyttSokClick();
    d->vareSok->SetGroup(t->fieldByName(QStringLiteral("VG_ID")).asInteger(),
                         t->fieldByName(QStringLiteral("VG_NAVN")).asString());
    d->vareSok->Search();
    d->vareSok->show();
}

// Runs the statistics query for the table's current group and hands the result to a view that is
// created on first use and then kept. The page is found by the object name given in
// buildVaregruppeTab; if the two names differ, nothing is shown.
void TfrmInnstill::LagVaregruppeStatistikk()
{
    QWidget *stat = findChild<QWidget *>(QStringLiteral("tsVaregruppeStatistikk"));
    if (!stat || !VareDatamodule)
        return;
    if (!d->varegruppeStatistikk) {
        auto *l = stat->layout() ? stat->layout() : new QVBoxLayout(stat);
        d->varegruppeStatistikk = new TfrmStatistikk(stat);
        d->varegruppeStatistikk->setObjectName(QStringLiteral("frmVaregruppeStatistikk"));
        l->addWidget(d->varegruppeStatistikk);
        d->varegruppeStatistikk->show();
    }
    platform::Table *t = VareDatamodule->tblVaregruppe;
    if (!t->isActive() || t->isEmpty())
        return;
    platform::Query *q = VareDatamodule->qryVaregruppeStatistikk;
    // The query is closed before the new vg_id is set and then opened again, so that the result
    // belongs to the current group and not to the one shown last.
    q->close();
    q->setParam(QStringLiteral("vg_id"), t->fieldByName(QStringLiteral("VG_ID")).value());
    q->open();
    d->varegruppeStatistikk->Execute(*q);
}
