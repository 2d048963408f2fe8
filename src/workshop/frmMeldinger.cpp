/*
 * Sends one text message from one employee to another by inserting a row in beskjeder. The
 * constructor fills both employee lists, fetches the message number and preselects the logged-in
 * employee as sender. Send checks sender, recipient and text in turn, and a failed check throws
 * before the insert, so the dialog stays open. The button handlers run inside platform::guarded.
 */
#include "frmMeldinger.h"

#include "foundation/Sesjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmMeldinger.h"

#include <QComboBox>
#include <QDateTime>
#include <QSqlQuery>

namespace {

// The query must give the id in column 0 and the name in column 1. The blank first row has id 0,
// which btnSendClick rejects as no choice; it is added before the connection test, so the box has
// it even without a database.
void fill(QComboBox *box, const QString &sql)
{
    box->clear();
    box->addItem(QString(), 0);
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return;
    QSqlQuery q = Maindatamodule->dbMain->exec(sql);
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0).toInt());
}

void select(QComboBox *box, int anId)
{
    // findData gives -1 for an id that is not in the list, such as a recipient who has left; the
    // blank row is chosen instead.
    const int i = box->findData(anId);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

TfrmMeldinger::TfrmMeldinger(QWidget *parent) : QDialog(parent), ui(new Ui::frmMeldinger)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmMeldinger"));
    connect(ui->btnSend, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnSendClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnAvbrytClick(); }); });
    platform::guarded([this] {
        // Any employee may send; only those who clock in and have not left receive.
        fill(ui->cbFra, QStringLiteral("select an_id, an_navn from ansatt order by an_navn"));
        fill(ui->cbTil, QStringLiteral("select an_id, an_navn from ansatt where an_stempling = 1 "
                                       "and coalesce(an_sluttet, 0) = 0 order by an_navn"));
        if (Maindatamodule && Maindatamodule->dbMain)
            m_bskId = Maindatamodule->GetID(QStringLiteral("BSK_ID"), QStringLiteral("MeldingsId"));
        ui->dbtBskId->setText(QString::number(m_bskId));
        if (Sesjon().LoginAnId > 0)
            select(ui->cbFra, Sesjon().LoginAnId);
    });
}

TfrmMeldinger::~TfrmMeldinger()
{
    delete ui;
}

void TfrmMeldinger::SetMottaker(int anId)
{
    select(ui->cbTil, anId);
}

int TfrmMeldinger::Mottaker() const
{
    return ui->cbTil->currentData().toInt();
}

int TfrmMeldinger::Avsender() const
{
    return ui->cbFra->currentData().toInt();
}

void TfrmMeldinger::btnSendClick()
{
    if (Avsender() <= 0)
        throw platform::Error(
            QStringLiteral("Du må angi en avsender før du kan sende en melding!"));
    if (Mottaker() <= 0)
        throw platform::Error(
            QStringLiteral("Du må angi en mottaker før du kan sende en melding!"));
    const QString text = ui->mMelding->toPlainText();
    if (text.isEmpty())
        throw platform::Error(QStringLiteral("Du kan ikke sende en tom melding!"));
    // With no connection when the dialog was built, the lists hold only the blank row, so the
    // sender check above has already thrown. accept() comes last, so an exception from the insert
    // leaves the dialog open with its text.
    Maindatamodule->dbMain->exec(
        QStringLiteral("insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, "
                       "bsk_melding) values (:id, :fra, :til, :sendt, :melding)"),
        {{QStringLiteral("id"), m_bskId},
         {QStringLiteral("fra"), Avsender()},
         {QStringLiteral("til"), Mottaker()},
         {QStringLiteral("sendt"), platform::ShopClock::now()},
         {QStringLiteral("melding"), text}});
    accept();
}

void TfrmMeldinger::btnAvbrytClick()
{
    reject();
}
