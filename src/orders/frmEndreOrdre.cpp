#include "frmEndreOrdre.h"

#include "OrdreDataModule.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace platform;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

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

TfrmEndreOrdre::TfrmEndreOrdre(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEndreOrdre"));
    setWindowTitle(S("Endring av ordre etter fakturert"));
    auto *v = new QVBoxLayout(this);
    auto *info = new QLabel(S("En ordre (faktura) kan normalt sett ikke endres etter at den\n"
                              "er skrevet ut. Feltene i dette skjermbildet kan likevel endres."),
                            this);
    v->addWidget(info);
    auto *f = new QFormLayout;
    edBilregnr = new QLineEdit(this);
    edBilregnr->setObjectName(QStringLiteral("edBilregnr"));
    edBilregnr->setMaxLength(10);
    connect(edBilregnr, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = edBilregnr->cursorPosition();
            edBilregnr->setText(t.toUpper());
            edBilregnr->setCursorPosition(pos);
        }
    });
    cbBetaling = new QComboBox(this);
    cbBetaling->setObjectName(QStringLiteral("cbBetaling"));
    f->addRow(S("Bilens reg.nr.:"), edBilregnr);
    f->addRow(S("Betaling"), cbBetaling);
    v->addLayout(f);
    auto *knapper = new QDialogButtonBox(this);
    auto *ok = knapper->addButton(S("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *avbryt = knapper->addButton(S("Avbryt"), QDialogButtonBox::RejectRole);
    avbryt->setObjectName(QStringLiteral("btnAvbryt"));
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(avbryt, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(knapper);

    Connection &c = *Maindatamodule->dbMain;
    QSqlQuery q =
        c.exec(QStringLiteral("select bt_id, bt_navn from betalingsbetingelse order by bt_navn"));
    while (q.next())
        cbBetaling->addItem(q.value(1).toString(), q.value(0));
    if (OrdreDataModule && OrdreDataModule->tblOrdre->isActive() &&
        !OrdreDataModule->tblOrdre->isEmpty()) {
        Query &h = *OrdreDataModule->tblOrdre;
        m_orId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();
        const int lengde = c.scalar(QStringLiteral("select character_maximum_length from "
                                                   "information_schema.columns where table_name = "
                                                   "'ordre' and column_name = 'or_bilregnr'"))
                               .toInt();
        if (lengde > 0)
            edBilregnr->setMaxLength(lengde);
        edBilregnr->setText(h.fieldByName(QStringLiteral("OR_BILREGNR")).asString());
        m_kreditt = h.fieldByName(QStringLiteral("ANTDAGER_KREDITT")).asInteger() > 0;
        const int i = cbBetaling->findData(h.fieldByName(QStringLiteral("OR_BT_ID")).asInteger());
        if (i >= 0)
            cbBetaling->setCurrentIndex(i);
    }
}

TfrmEndreOrdre::~TfrmEndreOrdre() = default;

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
    if (m_kreditt != (dager > 0)) {
        showMessage(S("Du kan ikke endre mellom kreditt og kontant!"));
        return;
    }
    // An invoice changes only for someone who knows the administrator password.
    if (!SharedDialogs::SystemPasswordOk(S(" for å endre fakturert ordre")))
        return;
    Transaction tx(c);
    c.exec(QString::fromLatin1(kEndreSql),
           {{QStringLiteral("or_bilregnr"), edBilregnr->text().trimmed()},
            {QStringLiteral("or_bt_id"), btId},
            {QStringLiteral("or_id"), m_orId}});
    tx.commit();
    accept();
}
