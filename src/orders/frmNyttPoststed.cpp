/*
 * Adds a postal code and place name to the table poststed from a small dialog, which closes as
 * accepted only after the insert has gone through; a missing value throws an Error before the
 * database is touched.
 */
#include "frmNyttPoststed.h"

#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmNyttPoststed.h"

#include <QLineEdit>
#include <QPushButton>

using namespace platform;

TfrmNyttPoststed::TfrmNyttPoststed(QWidget *parent) : QDialog(parent), ui(new Ui::frmNyttPoststed)
{
    ui->setupUi(this);
    edPo_Id = ui->edPo_Id;
    edPo_Navn = ui->edPo_Navn;
    edPo_Navn->selectAll();
    // textEdited fires for typing but not for setText, so the change to upper case doesn't trigger
    // itself. setText moves the cursor to the end, hence the saved position.
    connect(edPo_Navn, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = edPo_Navn->cursorPosition();
            edPo_Navn->setText(t.toUpper());
            edPo_Navn->setCursorPosition(pos);
        }
    });
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    edPo_Navn->setFocus();
}

TfrmNyttPoststed::~TfrmNyttPoststed()
{
    delete ui;
}

void TfrmNyttPoststed::btnOkClick()
{
    const QString kode = edPo_Id->text().trimmed();
    const QString navn = edPo_Navn->text().trimmed();
    if (kode.isEmpty())
        throw Error(QStringLiteral("Du må tate inn et postnummer"));
    if (navn.isEmpty())
        throw Error(QStringLiteral("Du må taste inn et navn"));
    // An existing code is refused by the table's key and reported; the window stays.
    Maindatamodule->dbMain->exec(
        QStringLiteral("insert into poststed (po_id, po_navn) values (:po, :navn)"),
        {{QStringLiteral("po"), kode}, {QStringLiteral("navn"), navn}});
    // Reached only when both values were given and the insert didn't throw.
    accept();
}
