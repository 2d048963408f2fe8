/*
 * Lets the user divide the hours of one order line in a scratch table with a row for each
 * mechanic, and puts the result back in memAnsattArbeid on OK. The caller sets Ol_Id and Antall
 * before Execute, which has FormCreate fill the scratch table from the line's stored split or,
 * failing that, from the mechanics booked on the order. The grid edits only the scratch table, so
 * cancelling leaves the order's data as it was. btnOkClick compares the sum with Antall and then
 * replaces the line's rows; the caller reads Antall again afterwards, as it may have changed.
 */
#include "frmOrdrelinjeArbeid.h"

#include "OrdreDataModule.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmOrdrelinjeArbeid.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>

using namespace platform;

namespace {

// Hours already given to a mechanic show green, except in the row being worked on.
class GronnTimerDelegate : public QStyledItemDelegate
{
public:
    // The view is both the parent, which deletes the delegate, and the source of the current row
    // asked for while painting.
    GronnTimerDelegate(QTableView *view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 1 is Olm_Antall. The edit role gives the number itself, where the display role
        // would give text formatted as "0.00".
        if (index.column() == 1 && index.row() != m_view->currentIndex().row() &&
            index.data(Qt::EditRole).toDouble() > 0)
            option->backgroundBrush = QColor(0, 255, 0);
    }

private:
    QTableView *m_view;
};

} // namespace

// Builds the scratch table and binds the grid to it, with no rows yet. The column numbers used in
// the delegate, the widths and setCurrentIndex follow the order given to setColumns.
TfrmOrdrelinjeArbeid::TfrmOrdrelinjeArbeid(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmOrdrelinjeArbeid)
{
    ui->setupUi(this);
    stAntall = ui->stAntall;
    memCurrentOrdrelinjeMekaniker = new MemoryTable(this);
    memCurrentOrdrelinjeMekaniker->setObjectName(QStringLiteral("memCurrentOrdrelinjeMekaniker"));
    // Not shown, but it is the key by which FormCreate finds a mechanic's row and btnOkClick
    // writes it back.
    memCurrentOrdrelinjeMekaniker->addField(QStringLiteral("An_Id"), QMetaType::fromType<int>())
        .setVisible(false);
    Field &navn = memCurrentOrdrelinjeMekaniker->addField(QStringLiteral("An_Navn"),
                                                          QMetaType::fromType<QString>(), 30);
    navn.setDisplayLabel(QStringLiteral("Mekaniker"));
    Field &antall = memCurrentOrdrelinjeMekaniker->addField(QStringLiteral("Olm_Antall"),
                                                            QMetaType::fromType<double>());
    antall.setDisplayLabel(QStringLiteral("Antall timer"));
    Field &faktisk = memCurrentOrdrelinjeMekaniker->addField(QStringLiteral("Olm_Antall_Faktisk"),
                                                             QMetaType::fromType<double>());
    faktisk.setDisplayLabel(QStringLiteral("Ant. tim. faktisk"));
    for (Field *f : {&antall, &faktisk})
        f->setDisplayFormat(QStringLiteral("0.00"));
    // Hours typed for a mechanic count as spent too until told otherwise.
    antall.onChange = [](Field &f) {
        // Only a zero is filled in. Typing 2.5 charged hours with 0 spent gives 2.5 spent;
        // changing the charged hours to 3 afterwards leaves the spent hours at 2.5.
        Field &fakt = f.dataset().fieldByName(QStringLiteral("Olm_Antall_Faktisk"));
        if (fakt.asFloat() == 0)
            fakt.setValue(f.value());
    };
    memCurrentOrdrelinjeMekaniker->open();
    m_ds = new DataSource(memCurrentOrdrelinjeMekaniker, this);
    m_model = new DatasetModel(m_ds, this);
    m_model->setColumns({QStringLiteral("An_Navn"), QStringLiteral("Olm_Antall"),
                         QStringLiteral("Olm_Antall_Faktisk")});
    dbgAnsattArbeid = ui->dbgAnsattArbeid;
    dbgAnsattArbeid->setModel(m_model);
    // A view does not take ownership of its delegate, so the delegate is given the view as parent.
    dbgAnsattArbeid->setItemDelegate(new GronnTimerDelegate(dbgAnsattArbeid));
    dbgAnsattArbeid->verticalHeader()->hide();
    dbgAnsattArbeid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    dbgAnsattArbeid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    dbgAnsattArbeid->setColumnWidth(1, 100);
    dbgAnsattArbeid->setColumnWidth(2, 110);
    // Any click or key press opens the cell, so hours can be typed down the column without a
    // double click.
    dbgAnsattArbeid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    dbgAnsattArbeid->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(dbgAnsattArbeid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                // The dataset follows the grid, so that an edit lands in the mechanic's row the
                // user stands in.
                if (cur.isValid())
                    guarded([this, cur] { m_model->setCurrentRow(cur.row()); });
                // The green depends on which row is current, so both the row left and the row
                // entered need painting again.
                dbgAnsattArbeid->viewport()->update();
            });

    QPushButton *null = ui->btnNullPaaAlle;
    QPushButton *ok = ui->btnOk;
    QPushButton *avbryt = ui->btnAvbryt;
    connect(null, &QPushButton::clicked, this,
            [this] { guarded([this] { btnNullPaaAlleClick(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    // Cancelling has nothing to undo, since only the scratch table has been touched.
    connect(avbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOrdrelinjeArbeid::~TfrmOrdrelinjeArbeid()
{
    delete ui;
}

// Keeps the hours that btnOkClick compares the split with, and shows them. Group separators are
// left out, so 1234.5 is shown as 1234.50, with the decimal sign of the locale.
void TfrmOrdrelinjeArbeid::setAntall(double antall)
{
    m_antall = antall;
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    stAntall->setText(l.toString(antall, 'f', 2));
}

// The rows are read again at each call, so Ol_Id must be set before it.
bool TfrmOrdrelinjeArbeid::Execute()
{
    FormCreate();
    return prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmOrdrelinjeArbeid::FormCreate()
{
    MemoryTable &mem = *memCurrentOrdrelinjeMekaniker;
    Field &navn = mem.fieldByName(QStringLiteral("An_Navn"));
    // An earlier run ends with the names read-only; they must be opened again before the rows
    // below can be written.
    navn.setReadOnly(false);
    mem.emptyTable();
    TOrdreDataModule &om = *OrdreDataModule;
    Connection &c = *Maindatamodule->dbMain;
    const int status = om.tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger();
    // An invoiced order shows whoever did the work, also those who have left since.
    QSqlQuery q = c.exec(status > 2 ? QStringLiteral("select * from ansatt")
                                    : QStringLiteral("select * from ansatt where an_sluttet = 0"));
    while (q.next()) {
        // A null here reads as 0, so an employee not marked as mechanic is left out.
        if (q.value(QStringLiteral("an_mekaniker")).toInt() != 1)
            continue;
        mem.append();
        mem.fieldByName(QStringLiteral("An_Id")).setValue(q.value(QStringLiteral("an_id")).toInt());
        mem.fieldByName(QStringLiteral("An_Navn")).setValue(q.value(QStringLiteral("an_navn")));
        mem.fieldByName(QStringLiteral("Olm_Antall_Faktisk")).setValue(0.0);
        mem.fieldByName(QStringLiteral("Olm_Antall")).setValue(0.0);
        mem.post();
    }

    // Becomes true at the first stored row for this line, also when its mechanic is not in the
    // list. A line that has been split is therefore never overwritten by the proposal further
    // down.
    bool harSplitt = false;
    MemoryTable &arbeid = *om.memAnsattArbeid;
    if (arbeid.isActive()) {
        const Field &ol = arbeid.fieldByName(QStringLiteral("Ol_Id"));
        const Field &an = arbeid.fieldByName(QStringLiteral("An_Id"));
        const Field &ant = arbeid.fieldByName(QStringLiteral("An_Antall"));
        const Field &fak = arbeid.fieldByName(QStringLiteral("An_Faktisk"));
        // Reads by row number, since memAnsattArbeid holds the rows of other lines as well and its
        // current record belongs to the order module.
        for (int r = 0; r < arbeid.rowCount(); ++r) {
            if (arbeid.valueAt(r, ol).toInt() != m_olId)
                continue;
            harSplitt = true;
            // A mechanic can be missing from the list, for instance one who has left while the
            // order's status is 2 or lower.
            if (!mem.locate(QStringLiteral("An_Id"), arbeid.valueAt(r, an).toInt()))
                continue;
            mem.edit();
            mem.fieldByName(QStringLiteral("Olm_Antall_Faktisk"))
                .setValue(arbeid.valueAt(r, fak).toDouble());
            mem.fieldByName(QStringLiteral("Olm_Antall"))
                .setValue(arbeid.valueAt(r, ant).toDouble());
            mem.post();
        }
    }
    // Each booked mechanic gets all the hours, not a share. With 3 delivered hours and two
    // mechanics the rows add up to 6, so if Antall is 3, OK will ask which number to use.
    if (!harSplitt && om.qryAvtale->isActive()) {
        // Every mechanic booked on the order is proposed with the line's full hours.
        const double levert =
            om.qryOrdrelinje->isActive() && !om.qryOrdrelinje->isEmpty()
                ? om.qryOrdrelinje->fieldByName(QStringLiteral("OL_LEVERT")).asFloat()
                : 0;
        const Field &abAn = om.qryAvtale->fieldByName(QStringLiteral("AB_AN_ID"));
        for (int r = 0; r < om.qryAvtale->rowCount(); ++r) {
            const QVariant an = om.qryAvtale->valueAt(r, abAn);
            // Bookings without a mechanic are passed over. Two bookings of the same mechanic set
            // the same hours twice and do not add up.
            if (an.isNull() || !mem.locate(QStringLiteral("An_Id"), an.toInt()))
                continue;
            mem.edit();
            mem.fieldByName(QStringLiteral("Olm_Antall_Faktisk")).setValue(levert);
            mem.fieldByName(QStringLiteral("Olm_Antall")).setValue(levert);
            mem.post();
        }
    }
    // The names are the employees' own; only the hours are typed here.
    navn.setReadOnly(true);
    mem.first();
    // Decided after the rows are filled, because a read-only table could not have taken them.
    // btnNullPaaAlleClick and btnOkClick look at the same flag before they change anything.
    m_editable = om.IsOrdreEditable(true);
    mem.setReadOnly(!m_editable);
    if (!m_editable)
        dbgAnsattArbeid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts in the hours of the first mechanic, as the name column cannot be typed in.
    if (!mem.isEmpty())
        dbgAnsattArbeid->setCurrentIndex(m_model->index(0, 1));
}

void TfrmOrdrelinjeArbeid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    dbgAnsattArbeid->setFocus();
}

void TfrmOrdrelinjeArbeid::btnNullPaaAlleClick()
{
    MemoryTable &mem = *memCurrentOrdrelinjeMekaniker;
    if (!m_editable)
        return;
    // An edit still open in one row is settled before the loop begins to move through the table.
    mem.checkBrowseMode();
    for (mem.first(); !mem.eof(); mem.next()) {
        mem.edit();
        mem.fieldByName(QStringLiteral("Olm_Antall_Faktisk")).setValue(0.0);
        mem.fieldByName(QStringLiteral("Olm_Antall")).setValue(0.0);
        mem.post();
    }
    mem.first();
    if (!mem.isEmpty())
        dbgAnsattArbeid->setCurrentIndex(m_model->index(0, 1));
}

// The order matters: the open editor delivers its value, the sum is checked, and then the line's
// old rows are replaced by the new ones. On an order that cannot be edited it just closes the
// window.
void TfrmOrdrelinjeArbeid::btnOkClick()
{
    // An open cell editor hands its value over first.
    if (QWidget *f = QApplication::focusWidget(); f && dbgAnsattArbeid->isAncestorOf(f))
        dbgAnsattArbeid->setFocus();
    MemoryTable &mem = *memCurrentOrdrelinjeMekaniker;
    mem.checkBrowseMode();
    const Field &ant = mem.fieldByName(QStringLiteral("Olm_Antall"));
    const Field &fak = mem.fieldByName(QStringLiteral("Olm_Antall_Faktisk"));
    double sum = 0;
    for (int r = 0; r < mem.rowCount(); ++r)
        sum += mem.valueAt(r, ant).toDouble();
    // The tolerance absorbs rounding in the sum: 0.1 + 0.2 is not exactly 0.3 as a double, yet
    // must not raise the question. Answering no keeps Antall, but the split is still stored as
    // typed.
    if (m_editable && std::abs(sum - m_antall) > 1e-9 &&
        askYesNo(S("Det spesifiserte antallet er forskjellig fra det opprinnelige.") +
                 QStringLiteral("\r\n") + S("Vil du bruke det nye antallet ?")))
        setAntall(sum);
    if (m_editable) {
        MemoryTable &arbeid = *OrdreDataModule->memAnsattArbeid;
        if (!arbeid.isActive())
            arbeid.open();
        arbeid.first();
        while (!arbeid.eof()) {
            // Deleting makes the following record current, so next() is called only when a row is
            // kept; calling it after a deletion would skip one.
            if (arbeid.fieldByName(QStringLiteral("Ol_Id")).asInteger() == m_olId)
                arbeid.deleteRecord();
            else
                arbeid.next();
        }
        for (int r = 0; r < mem.rowCount(); ++r) {
            const double a = mem.valueAt(r, ant).toDouble();
            const double f = mem.valueAt(r, fak).toDouble();
            // Mechanics without hours get no row, but one with 0 charged and 1.5 spent does. If
            // everybody is at zero the line has no split, and the next opening proposes the booked
            // mechanics again.
            if (a == 0 && f == 0)
                continue;
            arbeid.append();
            arbeid.fieldByName(QStringLiteral("An_Id"))
                .setValue(mem.valueAt(r, mem.fieldByName(QStringLiteral("An_Id"))));
            arbeid.fieldByName(QStringLiteral("An_Navn"))
                .setValue(mem.valueAt(r, mem.fieldByName(QStringLiteral("An_Navn"))));
            arbeid.fieldByName(QStringLiteral("An_Antall")).setValue(a);
            arbeid.fieldByName(QStringLiteral("An_Faktisk")).setValue(f);
            // Ties the row to its line; both FormCreate and the deletion above find the split by
            // this value.
            arbeid.fieldByName(QStringLiteral("Ol_Id")).setValue(m_olId);
            arbeid.post();
        }
    }
    accept();
}
