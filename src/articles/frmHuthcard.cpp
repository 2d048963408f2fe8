/*
 * Shows one row of the huthcard table, found by the number typed in the number field. The
 * constructor binds the card's edits to a read-only query through a data source, so opening the
 * query is all it takes to fill them. Enter in the number field runs Find(), which reopens the
 * query with the new number; setConnection() points it at another database.
 */
#include "frmHuthcard.h"
#include "ui_frmHuthcard.h"

#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"

#include <QLineEdit>

TfrmHuthcard *frmHuthcard = nullptr;

TfrmHuthcard::TfrmHuthcard(QWidget *parent) : TfrmGeneric(parent), ui(new Ui::frmHuthcard)
{
    setObjectName(QStringLiteral("frmHuthcard"));
    setWindowTitle(QStringLiteral("Huthcard"));
    ui->setupUi(clientArea());

    qryHuthcard = new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryHuthcard->setObjectName(QStringLiteral("qryHuthcard"));
    qryHuthcard->setReadOnly(true);
    qryHuthcard->setSqlLines({QStringLiteral("select * from huthcard"),
                              QStringLiteral("where hu_id2 = :hu_id2::citext")});
    dsHuthcard = new platform::DataSource(qryHuthcard, this);
    dsHuthcard->setObjectName(QStringLiteral("dsHuthcard"));
    dsourceMain = dsHuthcard;

    // Every card edit is named after its column.
    for (QLineEdit *e : ui->pnlCard->findChildren<QLineEdit *>()) {
        // The first two letters of the object name are cut off to get the column, so an edit
        // called edhu_id2 would show hu_id2. Renaming an edit in the form therefore changes its
        // binding.
        const QString column = e->objectName().mid(2);
        // The cards come from outside the system: shown, not edited, and out of the
        // focus chain so that the number field keeps it.
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        platform::bindLineEdit(e, dsHuthcard, column);
    }
    // textEdited comes from typing and not from setText(), so the replacement below does not call
    // this handler again. setText() moves the cursor to the end, hence the saved position.
    connect(ui->edHuthCard, &QLineEdit::textEdited, ui->edHuthCard, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = ui->edHuthCard->cursorPosition();
            ui->edHuthCard->setText(upper);
            ui->edHuthCard->setCursorPosition(pos);
        }
    });
    connect(ui->edHuthCard, &QLineEdit::returnPressed, this,
            [this] { platform::guarded([this] { Find(); }); });
    FormCreate();
}

TfrmHuthcard::~TfrmHuthcard()
{
    if (frmHuthcard == this)
        frmHuthcard = nullptr;
    delete ui;
}

void TfrmHuthcard::setConnection(platform::Connection *connection)
{
    qryHuthcard->close();
    qryHuthcard->setConnection(connection);
}

void TfrmHuthcard::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
    if (ui->edHuthCard->isEnabled())
        ui->edHuthCard->setFocus();
}

void TfrmHuthcard::Find()
{
    TfrmGeneric::Find();
    const QString nr = ui->edHuthCard->text().trimmed();
    if (nr.isEmpty())
        throw platform::Error(QStringLiteral("Du må først taste inn nummeret på kortet du vil vise"));
    // Closed first so that open() runs the select again with the new number.
    qryHuthcard->close();
    qryHuthcard->setParam(QStringLiteral("hu_id2"), nr);
    qryHuthcard->open();
}
