#include "payments/gateway/frmApiWaitDialog.h"

#include "ui_frmApiWaitDialog.h"

#include <QPushButton>

TfrmApiWaitDialog::TfrmApiWaitDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmApiWaitDialog)
{
    ui->setupUi(this);
    // A fixed border without system buttons: the only way out is "Avbryt".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfrmApiWaitDialog::~TfrmApiWaitDialog()
{
    delete ui;
}
