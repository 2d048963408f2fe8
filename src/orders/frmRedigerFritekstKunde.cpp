/*
 * Edits one text in a modal window and returns the result, leaving it to the caller to store it.
 */
#include "frmRedigerFritekstKunde.h"

#include "platform/prompt.h"
#include "ui_frmRedigerFritekstKunde.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

TfrmRedigerFritekstKunde::TfrmRedigerFritekstKunde(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmRedigerFritekstKunde)
{
    ui->setupUi(this);
    dbmFritekst = ui->dbmFritekst;
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmRedigerFritekstKunde::~TfrmRedigerFritekstKunde()
{
    delete ui;
}

std::optional<QString> TfrmRedigerFritekstKunde::Execute(const QString &tekst)
{
    dbmFritekst->setPlainText(tekst);
    // Starts after the existing text, where an addition would go.
    dbmFritekst->moveCursor(QTextCursor::End);
    dbmFritekst->setFocus();
    if (platform::prompts().execDialog(*this) != QDialog::Accepted)
        return std::nullopt;
    // A text the user has emptied comes back as an empty string, not as nullopt.
    return dbmFritekst->toPlainText();
}
