// The tyre-hotel window's setup tab ("Oppsett / innstillinger"): the lifts and bays that
// wheel changes are booked on, their normal and deviating hours, and the tyre hotel's
// settings of the shop's row.
#include "tyres/frmDekkhotell.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellOppsett.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QAbstractProxyModel>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>

using namespace platform;

namespace {

// Turns a literal into text as UTF-8, which the Norwegian letters in captions and messages need.
// Field names are plain ASCII and are read with `fromLatin1` instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Dereferences the global data module without a test, so callers must run while it exists. Code
// that may run later from the event loop checks `Maindatamodule` first.
TMaindatamodule &dm()
{
    return *Maindatamodule;
}

// A column of a setup grid: its field, caption, width and how it edits.
enum class Art { Les, Tekst, Kryss, Tid, DatoTid };
// The position in a list of these is also the column number in the model, the proxy and the view.
// Moving an entry therefore moves what a fixed index such as `setColumnHidden(0, true)` refers to.
struct Kolonne
{
    const char *felt;
    const char *tekst;
    Art art;
    int bredde;
};

// The stored value behind a cell of a setup grid (the models show texts).
QVariant lagretVerdi(const QAbstractProxyModel *proxy, const QModelIndex &i)
{
    // The proxy keeps rows and columns one to one, so its index can be used directly on the
    // dataset. A missing field or a row outside the dataset gives an invalid value, which callers
    // turn into an empty text or a default time.
    auto *m = qobject_cast<DatasetModel *>(proxy->sourceModel());
    Field *f = m ? m->fieldAt(i.column()) : nullptr;
    if (!f || !m->dataset() || i.row() < 0 || i.row() >= m->dataset()->rowCount())
        return QVariant();
    return m->dataset()->valueAt(i.row(), *f);
}

// The grids' face: captions, check boxes for the flags, read-only columns.
class Kolonnemodell : public QIdentityProxyModel
{
public:
    Kolonnemodell(std::vector<Kolonne> k, QObject *eier) : QIdentityProxyModel(eier), kol(std::move(k)) {}
    std::vector<Kolonne> kol;
    // Called after a tick has been written to the dataset. `kobleGrid` sets it to post the row,
    // and while it is empty the tick just stays in the edited row.
    std::function<void()> etterKryss;

    // A column outside the list counts as `Art::Les`, so an unknown column can never be edited.
    Art art(int c) const { return c >= 0 && c < int(kol.size()) ? kol[size_t(c)].art : Art::Les; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Day names in the shop's language.
        if (role == Qt::DisplayRole && art(i.column()) == Art::DatoTid) {
            const QDateTime v = lagretVerdi(this, i).toDateTime();
            return v.isValid() ? QLocale().toString(v, QStringLiteral("ddd dd.MM.yyyy HH:mm")) : QString();
        }
        // A flag column shows no text, only its box. The stored number 1 is ticked, while 0, null
        // and other numbers are unticked.
        if (art(i.column()) == Art::Kryss) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
            if (role == Qt::CheckStateRole)
                return QIdentityProxyModel::data(i, Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        }
        return QIdentityProxyModel::data(i, role);
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        // The view hands over a check state, but the field stores 1 or 0, so the value is
        // converted and written under the edit role. The post waits for the event loop so that the
        // view is done with the click before the row changes under it, and it is dropped if this
        // model is gone by then.
        if (art(i.column()) == Art::Kryss && role == Qt::CheckStateRole) {
            const bool ok = QIdentityProxyModel::setData(i, v.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
            if (ok && etterKryss)
                QTimer::singleShot(0, this, [this] { guarded(etterKryss); });
            return ok;
        }
        return QIdentityProxyModel::setData(i, v, role);
    }
    // Flag columns lose the editable flag so that a double click or a key opens no text editor
    // over the box; they change through the check state alone. The remaining kinds are made
    // editable whatever the source model says.
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(i);
        switch (art(i.column())) {
        case Art::Les:
            return f & ~Qt::ItemIsEditable;
        case Art::Kryss:
            return (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        default:
            return f | Qt::ItemIsEditable;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < int(kol.size()))
            return S(kol[size_t(s)].tekst);
        return QIdentityProxyModel::headerData(s, o, role);
    }
};

// Times typed as hours and minutes: a working day's times sit on the day 30.12.1899,
// a deviating row's start keeps its date.
class TidDelegate : public QStyledItemDelegate
{
public:
    // The delegate needs the same proxy that the view shows, since it looks up both the column's
    // kind and the stored value by the view's index.
    TidDelegate(Kolonnemodell *m, QObject *eier) : QStyledItemDelegate(eier), modell(m) {}
    Kolonnemodell *modell;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        const Art a = modell->art(i.column());
        if (a == Art::Tid) {
            auto *e = new QTimeEdit(parent);
            e->setDisplayFormat(QStringLiteral("HH:mm"));
            return e;
        }
        if (a == Art::DatoTid) {
            auto *e = new QDateTimeEdit(parent);
            e->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
            e->setCalendarPopup(true);
            return e;
        }
        return QStyledItemDelegate::createEditor(parent, o, i);
    }
    // `QTimeEdit` is a subclass of `QDateTimeEdit`, so it must be tested first here and in
    // `setModelData`. In the other order a time cell would take the date branch. An empty value
    // starts at 00:00, for a date cell on today's date.
    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        const QDateTime v = lagretVerdi(modell, i).toDateTime();
        if (auto *t = qobject_cast<QTimeEdit *>(editor))
            t->setTime(v.isValid() ? v.time() : QTime(0, 0));
        else if (auto *d = qobject_cast<QDateTimeEdit *>(editor))
            d->setDateTime(v.isValid() ? v : QDateTime(QDate::currentDate(), QTime(0, 0)));
        else
            QStyledItemDelegate::setEditorData(editor, i);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *m, const QModelIndex &i) const override
    {
        if (auto *t = qobject_cast<QTimeEdit *>(editor)) {
            // Only the time is typed, so the date comes from the stored value. A working day
            // starting 30.12.1899 08:00 and changed to 07:30 becomes 30.12.1899 07:30. An empty
            // cell also gets that base day, and for a deviating row's end `beforePost` then moves
            // it to the day of the start.
            const QDateTime gammel = lagretVerdi(modell, i).toDateTime();
            const QDate dag = gammel.isValid() ? gammel.date() : QDate(1899, 12, 30);
            m->setData(i, QDateTime(dag, t->time()), Qt::EditRole);
        } else if (auto *d = qobject_cast<QDateTimeEdit *>(editor)) {
            m->setData(i, d->dateTime(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, m, i);
        }
    }
};

const std::vector<Kolonne> kAlleRes = {{"an_navn", "Navn", Art::Les, 220}};

// The slot time is absent here because it is edited in its own box below the same query.
// `Avdeling` must stay first, as `byggOppsett` hides column 0 in one operating mode.
const std::vector<Kolonne> kDHRessurs = {
    {"Avdeling", "Avdeling", Art::Les, 110},
    {"an_navn", "Navn", Art::Tekst, 150},
    {"an_mekaniker", "Vis i avtaleboken", Art::Kryss, 115},
    {"an_web", "Kan booke på web", Art::Kryss, 115},
    {"an_dekkhotellinnkalling", "Bruk på innkalling", Art::Kryss, 115},
    {"an_dekkhotell_person", "Person", Art::Kryss, 50},
    {"an_dekkhotell_vare_suv", "Vare/SUV", Art::Kryss, 60},
    {"an_dekkhotell_vare_bobil", "Vare/Bobil", Art::Kryss, 65},
    {"an_dekkhotell_last", "Last/Buss", Art::Kryss, 60},
    {"an_dekkhotell_anlegg", "Anlegg", Art::Kryss, 50},
    {"an_dekkhotell_annet", "Annet", Art::Kryss, 50},
    {"an_sortering", "Sortering", Art::Tekst, 60},
};

const std::vector<Kolonne> kArbeidstid = {
    {"Dagnavn", "Dagnavn", Art::Les, 90},
    {"at_start", "Fra kl.", Art::Tid, 70},
    {"at_slutt", "Til kl.", Art::Tid, 70},
};

const std::vector<Kolonne> kAvvikende = {
    {"aat_tid_fra", "Dato / fra kl.", Art::DatoTid, 150},
    {"aat_tid_til", "Til  kl.", Art::Tid, 70},
};

// Stacks the grid as dataset, `DatasetModel`, `Kolonnemodell` and view, then keeps the current row
// in step both ways and posts edits as cells are left. `src` must already have its dataset,
// because the pointer is captured here and used by later callbacks. The models belong to `eier`,
// the delegate to the grid.
Kolonnemodell *kobleGrid(QTableView *g, DataSource *src, const std::vector<Kolonne> &kol, QObject *eier)
{
    auto *m = new DatasetModel(src, eier);
    QStringList felt;
    for (const Kolonne &k : kol)
        felt << QString::fromLatin1(k.felt);
    m->setColumns(felt);
    auto *k = new Kolonnemodell(kol, eier);
    k->setSourceModel(m);
    g->setModel(k);
    g->setItemDelegate(new TidDelegate(k, g));
    g->verticalHeader()->setDefaultSectionSize(21);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    for (int i = 0; i < int(kol.size()); ++i)
        g->setColumnWidth(i, kol[size_t(i)].bredde);
    // A model reset makes the header set up its columns anew, so the widths are applied again each
    // time.
    QObject::connect(k, &QAbstractItemModel::modelReset, g, [g, kol] {
        for (int i = 0; i < int(kol.size()); ++i)
            g->setColumnWidth(i, kol[size_t(i)].bredde);
    });
    // This must come after `setModel`, which gives the view a new selection model; a connection
    // made earlier would listen to the old one. Choosing a row here moves the dataset, which in
    // turn opens the details of that row.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentChanged, g,
                     [m](const QModelIndex &cur, const QModelIndex &) {
                         if (cur.isValid())
                             m->setCurrentRow(cur.row());
                     });
    // The opposite direction, from dataset to grid. Comparing rows stops the two handlers from
    // answering each other, and keeping the current column leaves the user in the same cell
    // column. Without a current cell the column is -1, which `std::max` turns into 0.
    QObject::connect(m, &DatasetModel::currentRowChanged, g, [g, k](int row) {
        if (row < 0 || row >= k->rowCount())
            return;
        const QModelIndex cur = g->currentIndex();
        if (!cur.isValid() || cur.row() != row)
            g->setCurrentIndex(k->index(row, std::max(0, cur.column())));
    });
    // A cell left is stored at once.
    Dataset *ds = src->dataset();
    // Leaving an editor with Escape gives `RevertModelCache`, and then nothing is posted.
    // Otherwise the post waits until the view has finished closing the editor, and the editing
    // state is tested at that point because something else may have posted the row meanwhile.
    QObject::connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, g,
                     [g, ds](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint == QAbstractItemDelegate::RevertModelCache)
                             return;
                         QTimer::singleShot(0, g, [ds] {
                             guarded([ds] {
                                 if (ds->isEditing())
                                     ds->post();
                             });
                         });
                     });
    // No delay is needed here, since `Kolonnemodell::setData` already calls this from the event
    // loop.
    k->etterKryss = [ds] {
        if (ds->isEditing())
            ds->post();
    };
    return k;
}

// Runs `f` on a widget's events before the widget sees them.
class Hendelsesfilter : public QObject
{
public:
    Hendelsesfilter(QObject *eier, std::function<void(QEvent *)> f) : QObject(eier), m_f(std::move(f)) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        guarded([&] { m_f(e); });
        // Returning false lets the widget handle the event as usual; the callback can react to it
        // but not swallow it.
        return false;
    }

private:
    std::function<void(QEvent *)> m_f;
};

// Returns 0 for a closed or empty dataset, and callers take 0 or less to mean that no row is
// chosen.
int gjeldendeId(Dataset *ds, const char *felt)
{
    if (!ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(felt)).asInteger();
}

} // namespace

// Creates the queries first, then the grids on them, then the signals. Nothing is opened here: the
// tab opens the two resource lists when it is shown, and the hooks on `qryDHRessurs` open the
// hours that belong to its current row.
void TfrmDekkhotell::byggOppsett()
{
    uiOppsett = new Ui::frmDekkhotellOppsett;
    uiOppsett->setupUi(ui->tsOppsettInnstillinger);
    auto &u = *uiOppsett;
    Connection *c = dm().dbMain.get();

    qryAlleRes = new Query(c, this);
    qryAlleRes->setObjectName(QStringLiteral("qryAlleRes"));
    qryAlleRes->setSql(DekkhotellUtvalg::AlleResSql(Driftsmodus().UlmaroStyrt));
    qryAlleRes->setReadOnly(true);
    dsAlleRes = new DataSource(qryAlleRes, this);

    qryDHRessurs = new Query(c, this);
    qryDHRessurs->setObjectName(QStringLiteral("qryDHRessurs"));
    qryDHRessurs->setSql(DekkhotellUtvalg::DHRessursSql());
    // Edits go to `ansatt` by `AN_ID`, limited to the listed columns. A new editable column in
    // `kDHRessurs` must be added to this list as well.
    qryDHRessurs->setUpdateTable(QStringLiteral("ansatt"));
    qryDHRessurs->setKeyFields(QStringLiteral("AN_ID"));
    qryDHRessurs->setUpdateColumns(
        {QStringLiteral("an_navn"), QStringLiteral("an_mekaniker"), QStringLiteral("an_web"),
         QStringLiteral("an_dekkhotellinnkalling"), QStringLiteral("an_dekkhotell_person"),
         QStringLiteral("an_dekkhotell_vare_suv"), QStringLiteral("an_dekkhotell_vare_bobil"),
         QStringLiteral("an_dekkhotell_last"), QStringLiteral("an_dekkhotell_anlegg"),
         QStringLiteral("an_dekkhotell_annet"), QStringLiteral("an_sortering"),
         QStringLiteral("an_dekkhotell_slottid")});
    dsDHRessurs = new DataSource(qryDHRessurs, this);
    // `LagreRessurs` refreshes this same query, so it has to wait until the post that triggers it
    // has finished.
    qryDHRessurs->afterPost = [this](Dataset &) {
        QTimer::singleShot(0, this, [this] { guarded([this] { LagreRessurs(); }); });
    };
    // Scrolling, opening and refreshing can each change which resource is current, so all three
    // lead to `ApneRessurser`. It leaves the hours alone when the id is unchanged, which makes the
    // repeated calls cheap.
    qryDHRessurs->afterScroll = [this](Dataset &) { guarded([this] { ApneRessurser(); }); };
    qryDHRessurs->afterOpen = [this](Dataset &) { guarded([this] { ApneRessurser(); }); };
    qryDHRessurs->afterRefresh = [this](Dataset &) { guarded([this] { ApneRessurser(); }); };

    qryArbeidstid = new Query(c, this);
    qryArbeidstid->setObjectName(QStringLiteral("qryArbeidstid"));
    qryArbeidstid->setSql(S("select at_an_id, at_dag, at_start, at_slutt from arbeidstid\n"
                            "where at_an_id = :an_id order by at_dag"));
    qryArbeidstid->setUpdateTable(QStringLiteral("arbeidstid"));
    // A working week has one row per day, so employee and day together form the key. The day name
    // is calculated from `at_dag` and is not among the columns written back.
    qryArbeidstid->setKeyFields(QStringLiteral("AT_AN_ID;AT_DAG"));
    qryArbeidstid->setUpdateColumns({QStringLiteral("at_start"), QStringLiteral("at_slutt")});
    qryArbeidstid->declareField(QStringLiteral("Dagnavn"), FieldKind::Calculated);
    qryArbeidstid->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("Dagnavn"))
            .setValue(DekkhotellUtvalg::Dagnavn(ds.fieldByName(QStringLiteral("at_dag")).value()));
    };
    for (const char *f : {"at_start", "at_slutt"})
        qryArbeidstid->declareField(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral("hh:nn"));
    dsArbeidstid = new DataSource(qryArbeidstid, this);

    qryAvvikende = new Query(c, this);
    qryAvvikende->setObjectName(QStringLiteral("qryAvvikende"));
    // Deviating hours that began more than 60 days ago stay in the table but are not listed. There
    // is no upper limit, so everything ahead is shown.
    qryAvvikende->setSql(S("select aat_id, aat_an_id, aat_tid_fra, aat_tid_til from avvikendearbeidstid\n"
                           "where aat_an_id = :an_id\n"
                           "  and aat_tid_fra >= statement_timestamp()::timestamp - interval '60 days'\n"
                           "order by aat_tid_fra"));
    qryAvvikende->setUpdateTable(QStringLiteral("avvikendearbeidstid"));
    qryAvvikende->setKeyFields(QStringLiteral("AAT_ID"));
    // `aat_an_id` is included because a new row must store its owner. `aat_id` is not, and
    // `KopierDagerFremoverClick` fetches it when a fresh row still lacks it.
    qryAvvikende->setUpdateColumns(
        {QStringLiteral("aat_an_id"), QStringLiteral("aat_tid_fra"), QStringLiteral("aat_tid_til")});
    qryAvvikende->declareField(QStringLiteral("aat_tid_fra")).setDisplayFormat(QStringLiteral("ddd dd.mm.yyyy hh:nn"));
    qryAvvikende->declareField(QStringLiteral("aat_tid_til")).setDisplayFormat(QStringLiteral("hh:nn"));
    // A new row belongs to the resource that is current in the other grid. Start and end are both
    // set to midnight today, so the user only has to correct the date and the times.
    qryAvvikende->onNewRecord = [this](Dataset &ds) {
        ds.fieldByName(QStringLiteral("aat_an_id")).setValue(gjeldendeId(qryDHRessurs, "an_id"));
        const QDateTime midnatt(QDate::currentDate(), QTime(0, 0));
        ds.fieldByName(QStringLiteral("aat_tid_fra")).setValue(midnatt);
        ds.fieldByName(QStringLiteral("aat_tid_til")).setValue(midnatt);
    };
    // A row never spans midnight: its end is on the day of its start.
    qryAvvikende->beforePost = [](Dataset &ds) {
        Field &fra = ds.fieldByName(QStringLiteral("aat_tid_fra"));
        Field &til = ds.fieldByName(QStringLiteral("aat_tid_til"));
        // Throwing before the post keeps a row without a start from being stored, as the end below
        // is worked out from the start's date.
        if (fra.isNull())
            throw Error(S("Angi dato og fra-tid for den avvikende åpningstiden."));
        // Only the time of the end is kept. A start on Friday 08:00 with the end typed as 12:00 is
        // stored as Friday 12:00, whatever day the end carried before. An empty end becomes 00:00
        // on the day of the start.
        const QTime t = til.isNull() ? QTime(0, 0) : til.asDateTime().time();
        til.setValue(QDateTime(fra.asDateTime().date(), t));
    };
    dsAvvikende = new DataSource(qryAvvikende, this);

    kobleGrid(u.dbgAlleRes, dsAlleRes, kAlleRes, this);
    kobleGrid(u.dbgDHRessurs, dsDHRessurs, kDHRessurs, this);
    kobleGrid(u.dbgArbeidstid, dsArbeidstid, kArbeidstid, this);
    kobleGrid(u.dbgAvvikende, dsAvvikende, kAvvikende, this);
    u.dbgAlleRes->horizontalHeader()->setStretchLastSection(true);
    u.dbgAlleRes->setMinimumWidth(240);
    u.dbgDHRessurs->setMinimumWidth(600);

    auto knapp = [this](QAbstractButton *b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, [f] { guarded(f); });
    };
    knapp(u.btnNyRessurs, [this] { btnNyRessursClick(); });
    knapp(u.btnFjernRessurs, [this] { btnFjernRessursClick(); });
    knapp(u.btnOppdaterRessurser, [this] {
        qryAlleRes->refresh();
        qryDHRessurs->refresh();
    });
    // The list's only column is read-only, so a double click opens no editor and can be used to
    // switch the resource.
    connect(u.dbgAlleRes, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &) { guarded([this] { dbgAlleResDblClick(); }); });
    connect(u.dbgDHRessurs, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &) { guarded([this] { dbgDHRessursClick(); }); });
    // The slot time of the current resource, stored as it is left.
    connect(u.edSlottid, &QSpinBox::editingFinished, this, [this] {
        guarded([this] {
            if (!qryDHRessurs->isActive() || qryDHRessurs->isEmpty())
                return;
            Field &f = qryDHRessurs->fieldByName(QStringLiteral("an_dekkhotell_slottid"));
            const int minutter = uiOppsett->edSlottid->value();
            // `editingFinished` also fires when the box is merely left. Skipping an unchanged
            // value avoids a post, which would set off `LagreRessurs` and a refresh of both lists.
            // A null field is written whatever number the box shows.
            if (!f.isNull() && f.asInteger() == minutter)
                return;
            qryDHRessurs->edit();
            f.setValue(minutter);
            qryDHRessurs->post();
        });
    });
    // Carries the current row's slot time into the box, with its signals blocked so that a change
    // coming from the data is not taken for typing. Without a row the box is disabled and shows 0.
    connect(dsDHRessurs, &DataSource::dataChanged, this, [this](Field *) {
        const bool har = qryDHRessurs->isActive() && !qryDHRessurs->isEmpty();
        const QSignalBlocker b(uiOppsett->edSlottid);
        uiOppsett->edSlottid->setEnabled(har);
        uiOppsett->edSlottid->setValue(
            har ? qryDHRessurs->fieldByName(QStringLiteral("an_dekkhotell_slottid")).asInteger() : 0);
    });

    // Entering the deviating hours of a resource without any starts a row.
    u.dbgAvvikende->installEventFilter(new Hendelsesfilter(u.dbgAvvikende, [this](QEvent *e) {
        // A resource must be current, since `onNewRecord` would otherwise give the row owner 0.
        // The editing test prevents a second append while a new row is already open.
        if (e->type() == QEvent::FocusIn && qryAvvikende->isActive() && qryAvvikende->isEmpty() &&
            !qryAvvikende->isEditing() && gjeldendeId(qryDHRessurs, "an_id") > 0)
            qryAvvikende->append();
    }));
    auto *meny = new QMenu(this);
    meny->setObjectName(QStringLiteral("pmAvvikende"));
    QAction *dager = meny->addAction(S("Kopier denne X antall dager fremover..."));
    dager->setObjectName(QStringLiteral("miKopierDager"));
    QAction *annen = meny->addAction(S("Kopier avvikende åpningstid til annen ressurs"));
    annen->setObjectName(QStringLiteral("miKopierAnnenRessurs"));
    connect(dager, &QAction::triggered, this, [this] { guarded([this] { KopierDagerFremoverClick(); }); });
    connect(annen, &QAction::triggered, this, [this] { guarded([this] { KopierTilAnnenRessursClick(); }); });
    connect(u.dbgAvvikende, &QWidget::customContextMenuRequested, this, [this, meny](const QPoint &p) {
        // A scroll area reports the menu position relative to its viewport, so it is the viewport
        // that maps it to the screen.
        meny->popup(uiOppsett->dbgAvvikende->viewport()->mapToGlobal(p));
    });

    // The tyre hotel's settings in the shop's row, stored as they are left.
    if (dm().tblInnstill && dm().dsInnstill) {
        bindMemo(u.dbmVelkomstmelding, dm().dsInnstill, QStringLiteral("IN_DEKKHOTELL_VELKOMSTMELDING"));
        bindLineEdit(u.dbeKapasitet, dm().dsInnstill, QStringLiteral("IN_DEKKHOTELL_KAPASITET"));
        // `QPlainTextEdit` has no `editingFinished` signal, so losing focus serves instead. The
        // filter sees the event before the memo does, and the delay lets the memo and its binding
        // handle it before the row is posted.
        u.dbmVelkomstmelding->installEventFilter(new Hendelsesfilter(u.dbmVelkomstmelding, [](QEvent *e) {
            if (e->type() == QEvent::FocusOut)
                QTimer::singleShot(0, [] {
                    guarded([] {
                        // This timer is tied to no object and may fire after the window has
                        // closed, so the data module is tested before use.
                        if (Maindatamodule && dm().tblInnstill->isEditing())
                            dm().tblInnstill->post();
                    });
                });
        }));
        connect(u.dbeKapasitet, &QLineEdit::editingFinished, this, [] {
            guarded([] {
                if (dm().tblInnstill->isEditing())
                    dm().tblInnstill->post();
            });
        });
    }

    if (Driftsmodus().StandardInstalled) {
        u.gbRessurser->setTitle(S(" Tilgjengelige ressurser "));
        u.gbDHInnstillinger->hide();
        u.pnlSlottid->hide();
    }
    if (Driftsmodus().UlmaroStyrt)
        u.dbgDHRessurs->setColumnHidden(0, true);

    // Entering the tab opens the lists on the first visit and drops a copy that was begun but not
    // finished. A change to another tab posts settings that are still being edited.
    connect(ui->pcDekkhotell, &QTabWidget::currentChanged, this, [this](int) {
        guarded([this] {
            if (ui->pcDekkhotell->currentWidget() == ui->tsOppsettInnstillinger) {
                KopierFraRessurs = 0;
                if (!qryAlleRes->isActive())
                    qryAlleRes->open();
                if (!qryDHRessurs->isActive())
                    qryDHRessurs->open();
            } else if (dm().tblInnstill && dm().tblInnstill->isEditing()) {
                dm().tblInnstill->post();
            }
        });
    });
}

// `currentChanged` is not emitted when the tab is already the current one, so the same steps are
// repeated here. If the signal did run, the `isActive` tests make the opening do nothing more.
void TfrmDekkhotell::VisOppsett()
{
    ui->pcDekkhotell->setCurrentWidget(ui->tsOppsettInnstillinger);
    KopierFraRessurs = 0;
    if (!qryAlleRes->isActive())
        qryAlleRes->open();
    if (!qryDHRessurs->isActive())
        qryDHRessurs->open();
}

void TfrmDekkhotell::ApneRessurser()
{
    const int anId = gjeldendeId(qryDHRessurs, "an_id");
    // The parameter still holds the id that was opened last, so the default week is seen to only
    // when the resource changes. It has to happen before the loop below, which reads the week.
    if (anId > 0 && qryArbeidstid->param(QStringLiteral("an_id")).toInt() != anId) {
        // The default week of an employee that has none yet.
        Table &ansatt = *dm().tblAnsatt;
        if (ansatt.isActive())
            ansatt.locate(QStringLiteral("AN_ID"), anId);
        dm().CreateAnsattArbeidstid(anId);
    }
    for (Query *q : {qryArbeidstid, qryAvvikende}) {
        // A pending edit belongs to the previous resource and is posted before the query closes.
        // If the post fails, the exception leaves before that query's id is changed, so the
        // unsaved row stays with its own resource.
        if (q->isEditing())
            q->post();
        // Going from resource 12 to 15 closes the query, sets 15 and opens it again. A later
        // refresh with 15 still current skips it, so the hours are not reloaded and the grid keeps
        // its place. With no resource the id is 0, which takes the previous resource's rows off
        // the screen.
        if (q->isActive() && q->param(QStringLiteral("an_id")).toInt() == anId)
            continue;
        q->close();
        q->setParam(QStringLiteral("an_id"), anId);
        q->open();
    }
}

void TfrmDekkhotell::dbgAlleResDblClick()
{
    const int anId = gjeldendeId(qryAlleRes, "an_id");
    if (anId <= 0)
        return;
    DekkhotellUtvalg::VendRessurs(*dm().dbMain, anId);
    qryAlleRes->refresh();
    qryDHRessurs->refresh();
}

// Runs from the event loop after a resource is posted, so the query may have been closed or
// emptied by then. It passes the slot time on together with the shop's `IN_AV_KU_ID`. The
// refreshes do not post, so this does not start itself again.
void TfrmDekkhotell::LagreRessurs()
{
    if (!qryDHRessurs->isActive() || qryDHRessurs->isEmpty())
        return;
    DekkhotellUtvalg::LagreSlottid(*dm().dbMain,
                                   qryDHRessurs->fieldByName(QStringLiteral("an_dekkhotell_slottid")).value(),
                                   Innstill().IN_AV_KU_ID().value());
    qryAlleRes->refresh();
    qryDHRessurs->refresh();
}

void TfrmDekkhotell::btnNyRessursClick()
{
    Table &a = *dm().tblAnsatt;
    if (!a.isActive())
        a.open();
    a.append();
    // The row is added through the shared employee table, not the grid's query. It starts with
    // `AN_DEKKHOTELL_RESSURS` 0, and only the list of all resources is read again afterwards.
    const std::pair<const char *, QVariant> verdier[] = {
        {"AN_NAVN", S("<dobbeltklikk på meg>")},
        {"AN_STEMPLING", 0},
        {"AN_DEKKHOTELL_RESSURS", 0},
        {"AN_DEKKHOTELL_PERSON", 1},
        {"AN_DEKKHOTELL_VARE_SUV", 1},
        {"AN_DEKKHOTELL_LAST", 0},
        {"AN_DEKKHOTELL_ANLEGG", 0},
        {"AN_DEKKHOTELL_VARE_BOBIL", 1},
        {"AN_DEKKHOTELL_ANNET", 0},
        {"AN_AV_KU_ID", Innstill().IN_AV_KU_ID().value()},
        {"AN_KODE", QString()},
        {"AN_SLUTTET", 0},
        {"AN_SORTERING", 0},
    };
    // If a field or the post fails, the half-filled row is cancelled so that the shared table is
    // not left in editing, and the error goes on to the caller.
    try {
        for (const auto &[felt, v] : verdier)
            a.fieldByName(QString::fromLatin1(felt)).setValue(v);
        a.post();
    } catch (...) {
        if (a.isEditing())
            a.cancel();
        throw;
    }
    if (!qryAlleRes->isActive())
        qryAlleRes->open();
    else
        qryAlleRes->refresh();
}

void TfrmDekkhotell::btnFjernRessursClick()
{
    const int anId = gjeldendeId(qryAlleRes, "an_id");
    if (anId <= 0)
        return;
    // Coming appointments stop the removal before the user is asked anything; the message is built
    // from their times.
    const QList<QDateTime> avtaler = DekkhotellUtvalg::FremtidigeAvtaler(*dm().dbMain, anId);
    if (!avtaler.isEmpty()) {
        showMessage(DekkhotellUtvalg::FremtidigeAvtalerMelding(avtaler));
        return;
    }
    const QString navn = qryAlleRes->fieldByName(QStringLiteral("an_navn")).asString();
    if (!SharedDialogs::MolvexMessageDlg(S("Fjerne dekkhotell ressurs"),
                                         S("Vil du virkelig fjerne denne ressursen/ansatte helt (") +
                                             navn + S(")?"),
                                         TMsgDlgType::mtConfirmation))
        return;
    DekkhotellUtvalg::FjernRessurs(*dm().dbMain, anId);
    qryAlleRes->refresh();
    qryDHRessurs->refresh();
}

void TfrmDekkhotell::KopierDagerFremoverClick()
{
    Query &q = *qryAvvikende;
    if (!q.isActive() || q.isEmpty())
        return;
    // The copy is made in the database from the row's id, so what is typed must be stored first. A
    // newly added row may still lack its id here, and `refreshRecord` fetches it.
    if (q.isEditing())
        q.post();
    if (q.fieldByName(QStringLiteral("aat_id")).isNull())
        q.refreshRecord();
    const int aatId = q.fieldByName(QStringLiteral("aat_id")).asInteger();
    const QDateTime fra = q.fieldByName(QStringLiteral("aat_tid_fra")).asDateTime();
    const QDateTime til = q.fieldByName(QStringLiteral("aat_tid_til")).asDateTime();
    // The suggested answer is 0, so accepting it unchanged copies nothing, just as cancelling
    // does.
    QString svar = QStringLiteral("0");
    const QString tekst =
        S("Angi antall dager fremover du vil kopiere den avvikende åpningstiden: ") +
        QLocale().toString(fra, QStringLiteral("ddd dd.MM.yyyy HH:mm")) + S(" - ") +
        QLocale().toString(til, QStringLiteral("HH:mm"));
    if (!prompts().inputText(S("Kopier avvikende åpningstid"), tekst, svar, false))
        return;
    const int dager = Conversions::MakeIntString(svar).toInt();
    if (dager <= 0)
        return;
    DekkhotellUtvalg::KopierDagerFremover(*dm().dbMain, aatId, dager);
    // The copies appear only after a refresh, and the row they came from is then found by its id
    // so that the user stays on it.
    q.refresh();
    q.locate(QStringLiteral("aat_id"), aatId);
}

// First of two steps: the source is remembered here, and the next click in the resource grid
// completes the copy in `dbgDHRessursClick`. With no current resource the value becomes 0, which
// also cancels an earlier choice.
void TfrmDekkhotell::KopierTilAnnenRessursClick()
{
    KopierFraRessurs = gjeldendeId(qryDHRessurs, "an_id");
    if (KopierFraRessurs > 0)
        showMessage(S("Klikk på den ressursen i listen over som du vil kopiere de avvikende "
                      "arbeidstidene til."));
}

void TfrmDekkhotell::dbgDHRessursClick()
{
    if (KopierFraRessurs <= 0)
        return;
    // The remembered source is cleared before the question is asked, so one menu choice leads to
    // at most one question. Answering no means choosing from the menu again.
    const int fra = KopierFraRessurs;
    KopierFraRessurs = 0;
    // Pressing the mouse has already moved the current row by the time `clicked` arrives, so this
    // is the resource that was clicked.
    const int til = gjeldendeId(qryDHRessurs, "an_id");
    if (til <= 0)
        return;
    if (!askYesNo(S("Vil du kopiere de avvikende arbeidstidene til denne ressursen?")))
        return;
    DekkhotellUtvalg::KopierTilAnnenRessurs(*dm().dbMain, fra, til);
    // The clicked resource's hours are already open, and `ApneRessurser` skips a query that is
    // active for the same id. Closing it first forces the read that brings in the copied rows.
    qryAvvikende->close();
    ApneRessurser();
}
