/*
 * Clocks mechanics in and out on orders and lets their entries be corrected or deleted in a grid.
 * The chosen employee and order number select the rows, and the grid's current row decides whether
 * In or Out is enabled. TStempling does the clocking and the booking on the order; after each such
 * step nullstill reloads the lists and clears the choices. Code that changes the boxes itself sets
 * m_laster meanwhile, so that the change handlers do not react. Storing or deleting a row leads to
 * booking through the query's afterPost and afterDelete hooks.
 */
#include "frmStempling.h"
#include "ui_frmStempling.h"

#include "Stempling.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>

using platform::Dataset;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Throws instead of returning null. The constructor calls it in its initialiser list, outside
// platform::guarded, so creating the dialog without a connection throws to the caller.
platform::Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(S("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

} // namespace

TfrmStempling::TfrmStempling(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmStempling), m_regler(std::make_unique<TStempling>(db()))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStempling"));

    // The entries of one employee on one order (by its number), kept in the grid until
    // stored; a change of a time clears the mark, since that time is not in the order.
    qryStemplinger = new platform::Query(&db(), this);
    qryStemplinger->setObjectName(QStringLiteral("qryStemplinger"));
    qryStemplinger->setSql(QStringLiteral(
        "select st_id, st_or_id, st_an_id, st_start, st_stopp, st_oppdatert, st_type_id, st_va_id "
        "from stempling where st_an_id = :an_id and st_or_id = :or_id order by st_start, st_id"));
    qryStemplinger->setUpdateTable(QStringLiteral("STEMPLING"));
    qryStemplinger->setKeyFields(QStringLiteral("ST_ID"));
    // A post or delete stays in the cache until applyUpdates and commitUpdates are called, which
    // the afterPost and afterDelete hooks below do in that order.
    qryStemplinger->setCachedUpdates(true);
    // Runs at every open, and visStemplinger reopens the query for each new choice, so labels,
    // formats and change handlers are set on the fields each time.
    qryStemplinger->afterOpen = [](Dataset &ds) {
        const std::pair<const char *, const char *> labels[] = {
            {"st_start", "Inn"}, {"st_stopp", "Ut"}, {"st_oppdatert", "Oppdatert"}};
        for (const auto &[name, label] : labels)
            if (platform::Field *f = ds.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(S(label));
        for (const char *name : {"st_start", "st_stopp"})
            if (platform::Field *f = ds.findField(QString::fromLatin1(name))) {
                f->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm"));
                f->onChange = [&ds](platform::Field &) {
                    ds.fieldByName(QStringLiteral("ST_OPPDATERT")).setValueSilently(0);
                };
            }
    };
    qryStemplinger->afterPost = [this](Dataset &ds) {
        // Read first, because the booking below ends in nullstill, which closes this query. An
        // entry without an end time is stored but not booked.
        const bool stopp = !ds.fieldByName(QStringLiteral("ST_STOPP")).isNull();
        ds.applyUpdates();
        ds.commitUpdates();
        if (stopp)
            btnOppdaterOrdreClick();
    };
    // Unlike afterPost, this books whether or not the entry had an end time. The boxes still hold
    // the employee and order at this point, which btnOppdaterOrdreClick needs.
    qryStemplinger->afterDelete = [this](Dataset &ds) {
        ds.applyUpdates();
        ds.commitUpdates();
        btnOppdaterOrdreClick();
    };
    dsStemplinger = new platform::DataSource(qryStemplinger, this);
    m_model = new platform::DatasetModel(dsStemplinger, this);
    m_model->setColumns({QStringLiteral("st_start"), QStringLiteral("st_stopp"),
                         QStringLiteral("st_oppdatert")});
    ui->dbgStemplinger->setModel(m_model);
    ui->dbgStemplinger->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->dbgStemplinger->verticalHeader()->hide();
    ui->dbgStemplinger->installEventFilter(this);
    ui->lcAnsatt->installEventFilter(this);
    // Must come after setModel, which gives the view a new selection model. The handler moves the
    // dataset to the clicked row before settKnapper reads that row.
    connect(ui->dbgStemplinger->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                platform::guarded([&] {
                    if (!m_laster && i.isValid())
                        m_model->setCurrentRow(i.row());
                    settKnapper();
                });
            });

    // The order is found by its number, its registration number or its customer.
    ui->lcOrdre->setEditable(true);
    // Enter on free text would otherwise add a line that has no order number.
    ui->lcOrdre->setInsertPolicy(QComboBox::NoInsert);
    // completer() returns null until the box is editable, so these calls must follow setEditable.
    ui->lcOrdre->completer()->setCompletionMode(QCompleter::PopupCompletion);
    ui->lcOrdre->completer()->setFilterMode(Qt::MatchContains);
    ui->lcOrdre->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(ui->lcAnsatt, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { lcAnsattChange(); }); });
    connect(ui->lcOrdre, &QComboBox::currentTextChanged, this,
            [this] { platform::guarded([this] { lcOrdreChange(); }); });
    connect(ui->btnInn, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnInnClick(); }); });
    connect(ui->btnUt, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnUtClick(); }); });
    connect(ui->btnOppdaterOrdre, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOppdaterOrdreClick(); }); });
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);

    // Last, since loading the lists ends in visStemplinger, which uses the query, the model and
    // the grid set up above.
    platform::guarded([this] { lastLister(); });
}

TfrmStempling::~TfrmStempling()
{
    delete ui;
}

int TfrmStempling::ValgtAnsatt() const
{
    return ui->lcAnsatt->currentIndex() < 0 ? -1 : ui->lcAnsatt->currentData().toInt();
}

// Goes by the text rather than currentIndex, which may still point at the previous order while the
// user types. The whole line must match, ignoring case; part of it, such as the number alone,
// gives -1.
int TfrmStempling::ValgtOrdre() const
{
    // The order whose line the text names; text typed that names none chooses none.
    const int i = ui->lcOrdre->findText(ui->lcOrdre->currentText(), Qt::MatchFixedString);
    return i < 0 ? -1 : ui->lcOrdre->itemData(i).toInt();
}

void TfrmStempling::VelgAnsatt(int anId)
{
    ui->lcAnsatt->setCurrentIndex(ui->lcAnsatt->findData(anId));
}

void TfrmStempling::VelgOrdre(int ordrenr)
{
    const int i = ui->lcOrdre->findData(ordrenr);
    ui->lcOrdre->setCurrentIndex(i);
    // When the index is already -1, setCurrentIndex changes nothing and leaves typed text
    // standing, so it is cleared separately.
    if (i < 0)
        ui->lcOrdre->clearEditText();
}

void TfrmStempling::lastLister()
{
    m_laster = true;
    // Resets the flag if a query throws; otherwise the change handlers would stay silent for the
    // rest of the dialog's life.
    const auto ferdig = qScopeGuard([this] { m_laster = false; });
    ui->lcAnsatt->clear();
    ui->lcOrdre->clear();
    QSqlQuery a = db().exec(QStringLiteral("select an_id, an_navn from ansatt where an_mekaniker = 1 "
                                           "and coalesce(an_sluttet, 0) = 0 order by an_navn"));
    while (a.next())
        ui->lcAnsatt->addItem(a.value(1).toString().trimmed(), a.value(0).toInt());
    a.finish();
    QSqlQuery o = db().exec(QStringLiteral(
        "select o.or_ordrenummer, o.or_bilregnr, k.ku_navn from ordre o "
        "left join kunde k on k.ku_id = o.or_ku_id "
        "where o.or_status < 3 and o.or_ordrenummer is not null order by o.or_ordrenummer"));
    // Builds the searchable line and skips blank parts: order 1042 with registration AB12345 and
    // no customer becomes "1042 - AB12345". The item data is the order number, the value that
    // st_or_id is compared with.
    while (o.next()) {
        QStringList deler{o.value(0).toString()};
        for (int i : {1, 2})
            if (const QString t = o.value(i).toString().trimmed(); !t.isEmpty())
                deler << t;
        ui->lcOrdre->addItem(deler.join(QStringLiteral(" - ")), o.value(0).toInt());
    }
    // A combo box selects its first item when filled from empty, so the choice has to be removed
    // explicitly.
    ui->lcAnsatt->setCurrentIndex(-1);
    ui->lcOrdre->setCurrentIndex(-1);
    ui->lcOrdre->clearEditText();
    // Cleared before the guard does it, so that visStemplinger runs with the handlers active
    // again.
    m_laster = false;
    visStemplinger();
}

void TfrmStempling::lcAnsattChange()
{
    if (m_laster)
        return;
    // The lookup is made only when no order is chosen, so an order already picked is kept when the
    // employee changes.
    if (ValgtAnsatt() > 0 && ValgtOrdre() < 0) {
        // The order the mechanic is clocked in on, when there is one.
        const int nr = m_regler->ApenOrdre(ValgtAnsatt());
        if (nr > 0) {
            // Keeps VelgOrdre from loading the grid through lcOrdreChange; it is loaded once at
            // the end of this method.
            m_laster = true;
            VelgOrdre(nr);
            m_laster = false;
        }
        ui->lcOrdre->setFocus();
    }
    visStemplinger();
}

void TfrmStempling::lcOrdreChange()
{
    if (!m_laster)
        visStemplinger();
}

void TfrmStempling::visStemplinger()
{
    // Closed first, so that an incomplete choice shows an empty grid and not the rows of the
    // previous one.
    qryStemplinger->close();
    const int an = ValgtAnsatt();
    const int nr = ValgtOrdre();
    if (an > 0 && nr > 0) {
        qryStemplinger->setParam(QStringLiteral("an_id"), an);
        qryStemplinger->setParam(QStringLiteral("or_id"), nr);
        qryStemplinger->open();
        // Rows are sorted by start time, so the last is the newest, and settKnapper judges by that
        // one until another row is selected.
        qryStemplinger->last();
        if (!qryStemplinger->isEmpty())
            ui->dbgStemplinger->setCurrentIndex(m_model->index(qryStemplinger->recNo(), 0));
    }
    settKnapper();
}

// Only the current row counts. With both choices made, no rows or a row with an end time enables
// In, and a row without an end time enables Out. An incomplete choice disables all three buttons.
void TfrmStempling::settKnapper()
{
    const bool valgt = ValgtAnsatt() > 0 && ValgtOrdre() > 0;
    ui->btnOppdaterOrdre->setEnabled(valgt);
    const bool rader = qryStemplinger->isActive() && !qryStemplinger->isEmpty();
    const bool apen = rader && qryStemplinger->fieldByName(QStringLiteral("ST_STOPP")).isNull();
    ui->btnInn->setEnabled(valgt && !apen);
    ui->btnUt->setEnabled(valgt && apen);
}

// Leaves no employee or order chosen, so a new choice is needed before the next clocking. The
// reload also picks up orders that have been added or have changed status.
void TfrmStempling::nullstill()
{
    lastLister();
    ui->btnInn->setEnabled(false);
    ui->btnUt->setEnabled(false);
}

void TfrmStempling::btnInnClick()
{
    // If this throws, nullstill is not reached and the choices stay for another attempt.
    m_regler->btnInnClick(ValgtAnsatt(), ValgtOrdre());
    nullstill();
}

void TfrmStempling::btnUtClick()
{
    if (!qryStemplinger->isActive() || qryStemplinger->isEmpty())
        return;
    // A correction still being typed is stored before the entry is clocked out by its id.
    if (qryStemplinger->isEditing())
        qryStemplinger->post();
    m_regler->btnUtClick(qryStemplinger->fieldByName(QStringLiteral("ST_ID")).asInteger());
    nullstill();
}

void TfrmStempling::btnOppdaterOrdreClick()
{
    const int an = ValgtAnsatt();
    const int nr = ValgtOrdre();
    if (an < 1 || nr < 1)
        return;
    // An entry being corrected is stored first; storing it books the order.
    if (qryStemplinger->isActive() && qryStemplinger->isEditing()) {
        // For an entry with an end time, afterPost calls this method again and that call does the
        // booking. Returning here avoids booking twice.
        qryStemplinger->post();
        return;
    }
    m_regler->btnOppdaterOrdreClick(an, nr);
    nullstill();
}

// Only removes the row; afterDelete then stores the deletion and books the order again.
void TfrmStempling::slettStempling()
{
    if (qryStemplinger->isActive() && !qryStemplinger->isEmpty())
        qryStemplinger->deleteRecord();
}

void TfrmStempling::keyPressEvent(QKeyEvent *event)
{
    // Typing anywhere else starts with the employee.
    if (!ui->lcAnsatt->hasFocus() && !ui->lcOrdre->hasFocus() && !event->text().isEmpty() &&
        event->text().at(0).isPrint()) {
        // The key itself is used up: it opens the list but is not passed on as a search. Escape
        // and Enter are not printable, so they go to QDialog as usual.
        ui->lcAnsatt->setFocus();
        ui->lcAnsatt->showPopup();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmStempling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->dbgStemplinger && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            platform::guarded([this] { slettStempling(); });
            // The key stops here and does not reach the grid.
            return true;
        }
    }
    // Opening the employee list starts a new choice.
    if (watched == ui->lcAnsatt && event->type() == QEvent::MouseButtonPress && !m_laster) {
        platform::guarded([this] {
            // Both calls below can change the order text, and the flag keeps lcOrdreChange from
            // reloading for each. With the order cleared, lcAnsattChange will look up the open
            // order of the employee picked next.
            m_laster = true;
            ui->lcOrdre->setCurrentIndex(-1);
            ui->lcOrdre->clearEditText();
            m_laster = false;
            visStemplinger();
        });
    }
    // The mouse press is passed on, so the list still opens after the order has been cleared.
    return QDialog::eventFilter(watched, event);
}
