/*
 * Changes the registration number and payment terms of the order that is current in the order data
 * module, and moves the due date in the same update. The constructor copies the order's key,
 * number and terms into the form and notes whether it was sold on credit. btnOkClick then checks
 * the choice, asks for the password and writes straight to the table in one transaction. The open
 * dataset is only read here, never edited.
 */
#include "frmEndreOrdre.h"

#include "OrdreDataModule.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmEndreOrdre.h"
#include "platform/utf8.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace platform;

namespace {

// The due date from the terms: credit days after the invoice date, or with the current
// month free, counted from the first day of the next month.
const char *kEndreSql = "update ordre set or_bilregnr = :or_bilregnr, or_bt_id = :or_bt_id,\n"
                        "  or_forfallsdato = case when coalesce(bt.bt_fri_mnd, 0) > 0\n"
                        "    then (date_trunc('month', coalesce(or_fakturadato, "
                        "localtimestamp)::date) + interval '1 month')::date\n"
                        "         + (coalesce(bt.bt_dagerkreditt, 0) - 1)\n"
                        "    else coalesce(or_fakturadato, localtimestamp)::date + "
                        "coalesce(bt.bt_dagerkreditt, 0) end\n"
                        "from betalingsbetingelse bt\n"
                        "where bt.bt_id = :or_bt_id and or_id = :or_id";

} // namespace

TfrmEndreOrdre::TfrmEndreOrdre(QWidget *parent) : QDialog(parent), ui(new Ui::frmEndreOrdre)
{
    ui->setupUi(this);
    edBilregnr = ui->edBilregnr;
    cbBetaling = ui->cbBetaling;
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: a letter typed in the middle
    // of the number leaves the cursor just after it.
    connect(edBilregnr, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = edBilregnr->cursorPosition();
            edBilregnr->setText(t.toUpper());
            edBilregnr->setCursorPosition(pos);
        }
    });
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);

    Connection &c = *Maindatamodule->dbMain;
    QSqlQuery q =
        c.exec(QStringLiteral("select bt_id, bt_navn from betalingsbetingelse order by bt_navn"));
    while (q.next())
        cbBetaling->addItem(q.value(1).toString(), q.value(0));
    // Without an open order m_orId stays -1, and btnOkClick then returns without writing.
    if (OrdreDataModule && OrdreDataModule->tblOrdre->isActive() &&
        !OrdreDataModule->tblOrdre->isEmpty()) {
        Query &h = *OrdreDataModule->tblOrdre;
        m_orId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();
        // Typing is limited to what the column holds. A column type without a length gives null,
        // read as 0, and the edit keeps its own limit.
        const int lengde = c.scalar(QStringLiteral("select character_maximum_length from "
                                                   "information_schema.columns where table_name = "
                                                   "'ordre' and column_name = 'or_bilregnr'"))
                               .toInt();
        if (lengde > 0)
            edBilregnr->setMaxLength(lengde);
        edBilregnr->setText(h.fieldByName(QStringLiteral("OR_BILREGNR")).asString());
        // Taken once from the order as it was opened; btnOkClick holds the new terms up against
        // it.
        m_kreditt = h.fieldByName(QStringLiteral("ANTDAGER_KREDITT")).asInteger() > 0;
        const int i = cbBetaling->findData(h.fieldByName(QStringLiteral("OR_BT_ID")).asInteger());
        if (i >= 0)
            cbBetaling->setCurrentIndex(i);
    }
}

TfrmEndreOrdre::~TfrmEndreOrdre()
{
    delete ui;
}

bool TfrmEndreOrdre::Execute(QWidget *parent)
{
    TfrmEndreOrdre dlg(parent);
    return prompts().execDialog(dlg) == QDialog::Accepted;
}

void TfrmEndreOrdre::btnOkClick()
{
    if (m_orId < 0 || cbBetaling->currentIndex() < 0)
        return;
    Connection &c = *Maindatamodule->dbMain;
    const int btId = cbBetaling->currentData().toInt();
    const int dager =
        c.scalar(
             QStringLiteral("select bt_dagerkreditt from betalingsbetingelse where bt_id = :id"),
             {{QStringLiteral("id"), btId}})
            .toInt();
    // Terms may change only within the same kind. An order on 14 days can go to 30, since both
    // count as credit, but going to 0 is refused. Terms with no days registered read as 0 and
    // count as cash.
    if (m_kreditt != (dager > 0)) {
        showMessage(S("Du kan ikke endre mellom kreditt og kontant!"));
        return;
    }
    // An invoice changes only for someone who knows the administrator password.
    if (!SharedDialogs::SystemPasswordOk(S(" for å endre fakturert ordre")))
        return;
    Transaction tx(c);
    // Without a free month, 14 days from 10 March give 24 March. With one, the count starts at 1
    // April and adds 13, giving 14 April. An order with no invoice date counts from today.
    c.exec(QString::fromLatin1(kEndreSql),
           {{QStringLiteral("or_bilregnr"), edBilregnr->text().trimmed()},
            {QStringLiteral("or_bt_id"), btId},
            {QStringLiteral("or_id"), m_orId}});
    tx.commit();
    // Reached only after the commit, so Execute cannot return true for an update that failed.
    accept();
}
