// The customer picker: searching as the user types, and what a pick hands back.

#include "OrdreHusket.h"
#include "frmOrdrekunde.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmVelgOrdrekunde.h"
#include "platform/utf8.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace platform;

namespace {

// The joins are outer, so that a customer whose postal code or terms are missing from
// their tables is still found. Every typed value is a parameter.
const char *kKundeSql =
    "select kunde.*, rtrim(ku_po_id) || ' ' || coalesce(po_navn, '') postnrogsted, bt_oppkrav,\n"
    "  case when coalesce(ku_telefon, '') <> '' then 'Telefon: ' || ku_telefon || ' ' else '' end "
    "||\n"
    "  case when coalesce(ku_fritekst, '') <> '' then 'Info: ' || ku_fritekst else '' end preview\n"
    "from kunde left join poststed on po_id = ku_po_id\n"
    "  left join betalingsbetingelse on bt_id = ku_bt_id\n"
    "where (ku_navn like :ku_navn::citext or ku_mobil like :ku_navn::citext\n"
    "  or ku_id::text like :ku_navn or ku_telefon like :ku_navn::citext) and ku_status = 1\n"
    "{{regnr}}\n"
    "order by ku_navn";

// Fills the {{regnr}} slot of kKundeSql only when a full registration number is typed. Being an
// exists test rather than a join, it lists a customer once however many orders carry the number.
const char *kRegnrLinje = "and exists (select 1 from ordre where or_bilregnr = :regnr::citext "
                          "and or_ku_id = ku_fakt_eier_id)";

} // namespace

// The window is a Qt::Popup, so Qt hides it by itself when the user clicks outside. The query is
// only prepared here; BuildCustomerList is what opens it.
TfrmVelgOrdrekunde::TfrmVelgOrdrekunde(QWidget *parent)
    : QFrame(parent, Qt::Popup), ui(new Ui::frmVelgOrdrekunde)
{
    ui->setupUi(this);
    edNavn = ui->edNavn;
    edRegNr = ui->edRegNr;
    dbgKunde = ui->dbgKunde;
    sbBottom = ui->sbBottom;
    sbtnCancel = ui->sbtnCancel;
    sBtnVelgKontantKunde = ui->sBtnVelgKontantKunde;
    sbtnVelg = ui->sbtnVelg;
    sbtnNy = ui->sbtnNy;
    actiPickCustomer = ui->actiPickCustomer;
    actiNewCustomer = ui->actiNewCustomer;
    addAction(actiNewCustomer);
    // Each button follows its action, so enabling or disabling actiPickCustomer is enough to
    // switch sbtnVelg as well.
    sbtnVelg->setDefaultAction(actiPickCustomer);
    sbtnNy->setDefaultAction(actiNewCustomer);

    // Without a Maindatamodule the query starts with no connection, and BuildCustomerList supplies
    // one at the first search after the module exists.
    qryKunde = new Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryKunde->setObjectName(QStringLiteral("qryKunde"));
    qryKunde->setSql(S(kKundeSql));
    qryKunde->setReadOnly(true);
    qryKunde->declareField(QStringLiteral("KU_ID")).setDisplayLabel(QStringLiteral("Nr"));
    qryKunde->declareField(QStringLiteral("KU_NAVN")).setDisplayLabel(QStringLiteral("Navn"));
    qryKunde->declareField(QStringLiteral("KU_ADRESSE1"))
        .setDisplayLabel(QStringLiteral("Adresse"));
    // This is the alias that kKundeSql builds from ku_po_id and po_navn, not a column of kunde.
    qryKunde->declareField(QStringLiteral("PostnrOgSted"))
        .setDisplayLabel(QStringLiteral("Postnr/Sted"));
    dsKunde = new DataSource(qryKunde, this);
    m_model = new DatasetModel(dsKunde, this);
    m_model->setColumns({QStringLiteral("KU_ID"), QStringLiteral("KU_NAVN"),
                         QStringLiteral("KU_ADRESSE1"), QStringLiteral("PostnrOgSted")});
    dbgKunde->setModel(m_model);
    dbgKunde->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    dbgKunde->setColumnWidth(0, 60);
    dbgKunde->setColumnWidth(1, 200);
    dbgKunde->setColumnWidth(2, 160);
    sBtnVelgKontantKunde->setVisible(Driftsmodus().EksternKasseType > 0);
    // Nothing has been found yet; BuildCustomerList turns the action on when a search gives rows.
    actiPickCustomer->setEnabled(false);

    timSearch = new QTimer(this);
    timSearch->setObjectName(QStringLiteral("timSearch"));
    // Ticks come every half second and are not restarted by a key press. A search needs two of
    // them, so it starts between 500 and 1000 ms after the last change.
    timSearch->setInterval(500);
    connect(timSearch, &QTimer::timeout, this, [this] { guarded([this] { timSearchTimer(); }); });

    connect(actiPickCustomer, &QAction::triggered, this,
            [this] { guarded([this] { actiPickCustomerExecute(); }); });
    connect(actiNewCustomer, &QAction::triggered, this,
            [this] { guarded([this] { actiNewCustomerExecute(); }); });
    connect(sbtnCancel, &QToolButton::clicked, this,
            [this] { guarded([this] { sbtnCancelClick(); }); });
    connect(sBtnVelgKontantKunde, &QToolButton::clicked, this,
            [this] { guarded([this] { sBtnVelgKontantKundeClick(); }); });
    // A double click goes straight to the method and not through the action, which is why the
    // method tests for an empty list itself.
    connect(dbgKunde, &QTableView::doubleClicked, this,
            [this] { guarded([this] { actiPickCustomerExecute(); }); });
    connect(edNavn, &QLineEdit::textChanged, this,
            [this] { guarded([this] { searchChanged(); }); });
    connect(edRegNr, &QLineEdit::textChanged, this,
            [this] { guarded([this] { searchChanged(); }); });
    // Registration numbers are typed in upper case.
    connect(edRegNr, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText emits textChanged but not textEdited, so this handler does not call itself. It
        // also moves the cursor to the end, hence the saved position: without it, a letter typed
        // in the middle would throw the user to the end of the number.
        if (t != t.toUpper()) {
            const int pos = edRegNr->cursorPosition();
            edRegNr->setText(t.toUpper());
            edRegNr->setCursorPosition(pos);
        }
    });
    // The selection model exists only after setModel, so this must stay below that call. It makes
    // the dataset follow the grid, because a pick reads the query's current record and not the
    // grid's selection.
    connect(dbgKunde->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid())
                    m_model->setCurrentRow(cur.row());
            });
    // Both fields send their keys through eventFilter, so the list can be steered without leaving
    // the text being typed.
    for (QLineEdit *e : {edNavn, edRegNr})
        e->installEventFilter(this);
}

TfrmVelgOrdrekunde::~TfrmVelgOrdrekunde()
{
    delete ui;
}

// Places the picker under the anchor, starts the search clock and returns at once. The outcome is
// read from DisplayResult and the SelectedCustomer values when closed() is emitted.
void TfrmVelgOrdrekunde::Popup(QWidget *anchor)
{
    if (anchor) {
        QPoint p = anchor->mapToGlobal(QPoint(0, anchor->height()));
        if (const QScreen *s = anchor->screen()) {
            const QRect r = s->availableGeometry();
            // Keeps the window within the screen sideways. With a right edge of 1919, a width of
            // 500 and an anchor at 1600, x becomes 1419. The left edge wins if the window is wider
            // than the screen.
            p.setX(std::max(r.left(), std::min(p.x(), r.right() - width())));
            // With no room below, the window goes above the anchor, its lower edge at the anchor's
            // top.
            if (p.y() + height() > r.bottom())
                p.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        }
        move(p);
        resize(std::max(width(), anchor->width()), height());
    }
    // Set before show(), since hideEvent and CloseUp report a closing only while this is true.
    m_open = true;
    show();
    edNavn->setFocus();
    timSearch->start();
}

// Callers set DisplayResult and the SelectedCustomer values before calling this, because closed()
// is emitted before it returns. The second branch serves a picker that is open but not on screen,
// where hide() would give no hideEvent to report it.
void TfrmVelgOrdrekunde::CloseUp()
{
    if (isVisible())
        hide(); // hideEvent reports it
    else if (m_open) {
        m_open = false;
        timSearch->stop();
        Q_EMIT closed();
    }
}

// Also reached when Qt closes the popup itself. Clearing m_open before the signal makes each
// opening give one closed(), even if a listener calls CloseUp again.
void TfrmVelgOrdrekunde::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (!m_open)
        return;
    m_open = false;
    timSearch->stop();
    Q_EMIT closed();
}

// With OverrideTimer each change searches at once; otherwise the count starts over at 0. The
// trailing % makes the text match from the start of a name or number.
void TfrmVelgOrdrekunde::searchChanged()
{
    if (OverrideTimer)
        BuildCustomerList(edNavn->text() + QLatin1Char('%'));
    else
        TimeSinceKeypress = 0;
}

// Two ticks after the last change, so that a fast typist is not slowed by searches.
void TfrmVelgOrdrekunde::timSearchTimer()
{
    // -1 means that no change is waiting, and it stays so until searchChanged sets 0. After a
    // change the ticks count 1, then 2, and the second one searches.
    if (TimeSinceKeypress != -1)
        ++TimeSinceKeypress;
    if (TimeSinceKeypress > 1) {
        // The clock rests while the query runs, and the count goes back to -1 afterwards so that
        // the same text is not searched again at the next ticks.
        timSearch->stop();
        BuildCustomerList(edNavn->text() + QLatin1Char('%'));
        TimeSinceKeypress = -1;
        timSearch->start();
    }
}

// Searches by name or number, by registration number, or by both. With too little typed in either
// field it leaves the list closed and shows a hint instead.
void TfrmVelgOrdrekunde::BuildCustomerList(const QString &sNavn)
{
    if (!qryKunde->connection() && Maindatamodule)
        qryKunde->setConnection(Maindatamodule->dbMain.get());
    qryKunde->close();
    bool apne = true;
    QString navn = sNavn;
    // The length includes the % added by the callers, so two letters are enough: "Ol%" is 3 and
    // searches, "O%" is 2 and does not. A short text becomes a bare %, which lets a registration
    // number search alone.
    if (sNavn.trimmed().size() < 3) {
        navn = QStringLiteral("%");
        apne = false;
    }
    qryKunde->setParam(QStringLiteral("ku_navn"), navn, QMetaType::fromType<QString>());
    const QString regnr = edRegNr->text().trimmed();
    // Only a number of exactly seven characters counts. It then opens the list even when the name
    // is too short.
    if (regnr.size() == 7) {
        qryKunde->setSlot(QStringLiteral("regnr"), QString::fromLatin1(kRegnrLinje));
        qryKunde->setParam(QStringLiteral("regnr"), regnr, QMetaType::fromType<QString>());
        apne = true;
    } else {
        // An empty slot takes away the condition left by an earlier search; the :regnr parameter
        // belongs to that condition.
        qryKunde->setSlot(QStringLiteral("regnr"), QString());
    }
    if (apne) {
        qryKunde->open();
        sbBottom->setText(QStringLiteral("Det er funnet %1 kunder").arg(qryKunde->recordCount()));
        // The customer picked last stays the current one if the new search still finds it.
        if (SelectedCustomerID > 0)
            qryKunde->locate(QStringLiteral("KU_ID"), SelectedCustomerID);
        syncGridRow();
    } else {
        sbBottom->setText(QStringLiteral("Tast inn kundenavn og/eller reg.nr"));
    }
    // Covers both outcomes: a query left closed and a search without hits both disable the pick.
    actiPickCustomer->setEnabled(qryKunde->isActive() && !qryKunde->isEmpty());
}

// Moves the grid to the query's current record, on the name column. The currentRowChanged handler
// then sets the same row in the model, so the two agree.
void TfrmVelgOrdrekunde::syncGridRow()
{
    if (qryKunde->isActive() && qryKunde->recNo() >= 0)
        dbgKunde->setCurrentIndex(m_model->index(qryKunde->recNo(), 1));
}

void TfrmVelgOrdrekunde::actiPickCustomerExecute()
{
    // Reached by a double click or the action; Return in the search fields is stopped earlier when
    // the list is empty. An id of 0 or less is not accepted as a customer.
    if (!qryKunde->isActive() || qryKunde->isEmpty() ||
        qryKunde->fieldByName(QStringLiteral("KU_ID")).asInteger() <= 0) {
        showMessage(S("Du må søke frem en kunde først"));
        return;
    }
    SelectedCustomerID = qryKunde->fieldByName(QStringLiteral("KU_ID")).asInteger();
    // A customer without an invoice recipient receives its own invoices.
    const Field &eier = qryKunde->fieldByName(QStringLiteral("KU_FAKT_EIER_ID"));
    // Customer 12 with recipient 40 gives 40; with a recipient that is null or 0 it gives 12.
    SelectedCustomerInvoiceID =
        eier.isNull() || eier.asInteger() <= 0 ? SelectedCustomerID : eier.asInteger();
    // The name handed back is the invoice recipient's, who need not be among the rows found, so it
    // is looked up by id.
    const QVariant navn = qryKunde->connection()->scalar(
        QStringLiteral("select ku_navn from kunde where ku_id = :id"),
        {{QStringLiteral("id"), SelectedCustomerInvoiceID}});
    SelectedCustomerName = navn.toString();
    DisplayResult = drSelected;
    CloseUp();
}

// Hands back the typed name with both ids at -1, there being no customer row yet. The name is also
// left in OrdreHusket.
void TfrmVelgOrdrekunde::actiNewCustomerExecute()
{
    OrdreHusket().sNyOrdreKunde = edNavn->text();
    SelectedCustomerID = -1;
    SelectedCustomerInvoiceID = -1;
    SelectedCustomerName = edNavn->text();
    DisplayResult = drNew;
    CloseUp();
}

void TfrmVelgOrdrekunde::sbtnCancelClick()
{
    SelectedCustomerID = -1;
    SelectedCustomerInvoiceID = -1;
    SelectedCustomerName.clear();
    DisplayResult = drCancel;
    CloseUp();
}

void TfrmVelgOrdrekunde::sBtnVelgKontantKundeClick()
{
    Connection *c = qryKunde->connection();
    // A missing connection gives a null value, which ends in the same message as a setting that
    // was never filled in.
    const QVariant kontant = c ? InnstillLagret(c).IN_KONTANT_KU_ID().value() : QVariant();
    if (kontant.isNull() || kontant.toString().trimmed().isEmpty()) {
        showMessage(S("Du må velge hvilken kunde som skal være kontantkunde. Dette gjøres under "
                      "Innstillinger på Fil->Administrator->Innstillinger menyen"));
        return;
    }
    QSqlQuery q = c->exec(
        QStringLiteral("select ku_id, ku_fakt_eier_id, ku_navn from kunde where ku_id = :id"),
        {{QStringLiteral("id"), kontant.toInt()}});
    // If no customer has the id in the setting, nothing is chosen and the picker stays open.
    if (!q.next())
        return;
    SelectedCustomerID = q.value(0).toInt();
    // A null recipient reads as 0 and so falls back to the customer itself, the same rule as for a
    // pick from the list.
    SelectedCustomerInvoiceID = q.value(1).toInt() > 0 ? q.value(1).toInt() : SelectedCustomerID;
    SelectedCustomerName = q.value(2).toString();
    DisplayResult = drSelected;
    CloseUp();
}

// Return, Escape and the arrows act on the list while the cursor stays in the search field. They
// are answered with true so that the field does not see them; other keys go on and become text.
bool TfrmVelgOrdrekunde::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != edNavn && watched != edRegNr))
        return QFrame::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested first so that Return on an empty list does nothing, rather than bringing up the
        // message in actiPickCustomerExecute.
        if (qryKunde->isActive() && !qryKunde->isEmpty() && actiPickCustomer->isEnabled())
            guarded([this] { actiPickCustomerExecute(); });
        return true;
    case Qt::Key_Escape:
        if (sbtnCancel->isEnabled())
            guarded([this] { sbtnCancelClick(); });
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (qryKunde->isActive() && !qryKunde->isEmpty()) {
            guarded([this, k] {
                if (k->key() == Qt::Key_Up)
                    qryKunde->prior();
                else
                    qryKunde->next();
                // The arrows move the dataset first and the grid after it, the opposite way of a
                // mouse click.
                syncGridRow();
            });
        }
        return true;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
