/*
 * Edits a list of registration numbers in a grid that works directly on a query of the main data
 * module. The grid's current row and the query's record are kept in step both ways, with
 * velgGjeldende carrying the query's position to the grid. Keys in the grid and the search field
 * arrive through eventFilter. A row being typed is stored by lagreRedigering before a new one is
 * started and before the window closes, and a failed store stops the closing. The query outlives
 * the window, so done and the destructor close it.
 */
#include "frmEkskluderRegnrPkk.h"

#include "foundation/Maindatamodule.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/uppercasevalidator.h"
#include "ui_frmEkskluderRegnrPkk.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kRegnr = QStringLiteral("EPR_REGNR");

// The grid's open cell editor hands its text over before the window closes (the view's
// own slots, as when the editor loses focus).
void lagreCelle(QTableView *view)
{
    // A focused widget inside the view, other than the view itself, is taken as the open editor;
    // with no such widget there is nothing to hand over.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || editor == view || !view->isAncestorOf(editor))
        return;
    // Called by name because these slots are protected in the view. The text must be committed
    // before the editor is closed, or it would be lost, and the direct call has it in the field
    // before this function returns.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint,
                                    QAbstractItemDelegate::NoHint));
}

} // namespace

TfrmEkskluderRegnrPkk::TfrmEkskluderRegnrPkk(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmEkskluderRegnrPkk)
{
    ui->setupUi(this);
    dbgRegnr = ui->dbgRegnr;
    edRegnr = ui->edRegnr;
    btnLukk = ui->btnLukk;
    edRegnr->setValidator(new platform::UpperCaseValidator(edRegnr));

    if (!Maindatamodule)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen"));
    qry = Maindatamodule->qryEkskluderPkkRegnr;
    // The query is shared and may have been left open; closing it first makes the open read the
    // list afresh.
    qry->close();
    qry->open();
    qry->fieldByName(kRegnr).setDisplayLabel(QStringLiteral("Regnr"));

    // The data source and the model belong to the window and go with it, while the query stays
    // with the data module.
    m_model = new platform::DatasetModel(new platform::DataSource(qry, this), this);
    m_model->setColumns({kRegnr});
    dbgRegnr->setModel(m_model);
    dbgRegnr->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRegnr->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRegnr->verticalHeader()->hide();
    dbgRegnr->horizontalHeader()->setStretchLastSection(true);
    dbgRegnr->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    // From grid to query. When velgGjeldende has moved the grid, the row already equals recNo and
    // the comparison ends the exchange there.
    connect(dbgRegnr->selectionModel(), &QItemSelectionModel::currentRowChanged, m_model,
            [this](const QModelIndex &cur) {
                if (cur.isValid() && cur.row() != qry->recNo())
                    m_model->setCurrentRow(cur.row());
            });
    // From query to grid. A model reset drops the view's current row, so that signal also has to
    // set it again.
    connect(m_model, &platform::DatasetModel::currentRowChanged, this, [this] { velgGjeldende(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { velgGjeldende(); });
    dbgRegnr->installEventFilter(this);
    edRegnr->installEventFilter(this);
    connect(btnLukk, &QPushButton::clicked, this, &QDialog::accept);
    velgGjeldende();
}

// The window can be destroyed without passing done, so a row still being edited is dropped before
// the query is closed.
TfrmEkskluderRegnrPkk::~TfrmEkskluderRegnrPkk()
{
    if (qry && qry->isActive() && qry->isEditing())
        qry->cancel();
    if (qry)
        qry->close();
    FormDestroy();
    delete ui;
}

void TfrmEkskluderRegnrPkk::FormShow()
{
    TfrmGenericEmpty::FormShow();
    if (edRegnr->isEnabled())
        edRegnr->setFocus();
}

// Does nothing while the query is closed or empty, or when its record number lies outside the
// model's rows. An index that is already right is left alone, which keeps the two directions from
// calling each other.
void TfrmEkskluderRegnrPkk::velgGjeldende()
{
    if (!qry->isActive() || qry->isEmpty())
        return;
    const int rad = qry->recNo();
    if (rad >= 0 && rad < m_model->rowCount() && dbgRegnr->currentIndex().row() != rad)
        dbgRegnr->setCurrentIndex(m_model->index(rad, 0));
}

void TfrmEkskluderRegnrPkk::dbgRegnrEnter()
{
    // The isEditing test keeps focus that returns to the grid, for instance from a cell editor,
    // from adding another row while the first is still being typed.
    if (qry->isActive() && qry->isEmpty() && !qry->isEditing()) {
        qry->append();
        dbgRegnr->setCurrentIndex(m_model->index(0, 0));
    }
}

void TfrmEkskluderRegnrPkk::edRegnrKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    const QString tekst = edRegnr->text().trimmed();
    if (tekst.isEmpty())
        return;
    // Searching for "ab1" stops at AB12345: case is ignored and the beginning is enough. A hit
    // moves the query's record, and velgGjeldende then moves the grid to it.
    if (!qry->locate(kRegnr, tekst,
                     platform::LocateOption::CaseInsensitive | platform::LocateOption::PartialKey)) {
        platform::showMessage(
            QString::fromUtf8("Finner ingen regnr i listen som samsvarer med ditt søk!"));
        return;
    }
    velgGjeldende();
}

// The editor's text has to reach the field first; otherwise the test for an empty new row would
// see the old value and could cancel a typed number. An error from post goes on to the caller.
void TfrmEkskluderRegnrPkk::lagreRedigering()
{
    lagreCelle(dbgRegnr);
    if (!qry->isActive() || !qry->isEditing())
        return;
    // A new row left empty is no number to store.
    if (qry->state() == platform::DatasetState::Insert &&
        qry->fieldByName(kRegnr).asString().trimmed().isEmpty()) {
        qry->cancel();
        return;
    }
    qry->post();
}

// Turns the outcome of storing into a yes or no for done. A SilentAbort keeps the window open
// without a message; other errors are shown first.
bool TfrmEkskluderRegnrPkk::FormClose()
{
    try {
        lagreRedigering();
        return true;
    } catch (const platform::SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        platform::showException(e);
        return false;
    }
}

void TfrmEkskluderRegnrPkk::done(int result)
{
    // A number that cannot be stored keeps the window open on it.
    if (!FormClose())
        return;
    // Closed only after the row is stored, since FormClose works on the open query.
    qry->close();
    TfrmGenericEmpty::done(result);
}

bool TfrmEkskluderRegnrPkk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbgRegnr && event->type() == QEvent::FocusIn) {
        platform::guarded([&] { dbgRegnrEnter(); });
    } else if (watched == dbgRegnr && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // (An open cell editor has the keys itself.)
        if (k->key() == Qt::Key_Insert) {
            // The row being typed is stored first. If that throws, the append is not reached and
            // the user stays on the row that failed.
            platform::guarded([&] {
                lagreRedigering();
                qry->append();
                velgGjeldende();
                dbgRegnr->edit(dbgRegnr->currentIndex());
            });
            return true;
        }
        // Delete without Ctrl is left to the grid. A new row not yet stored is simply cancelled; a
        // stored one is deleted after the question.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            platform::guarded([&] {
                if (qry->isEmpty())
                    return;
                if (qry->state() == platform::DatasetState::Insert) {
                    qry->cancel();
                    return;
                }
                const QString regnr = qry->fieldByName(kRegnr).asString();
                if (platform::askYesNo(QString::fromUtf8("Slette %1 fra listen?").arg(regnr),
                                       platform::Button::No))
                    qry->deleteRecord();
            });
            return true;
        }
    } else if (watched == edRegnr && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            platform::guarded([&] { edRegnrKeyDown(k); });
            // Enter stops here. Passed on, it would reach the dialog, where it can press a default
            // button and close the window.
            return true;
        }
    }
    // The FocusIn case also comes here, so the grid still handles its own focus.
    return TfrmGenericEmpty::eventFilter(watched, event);
}
