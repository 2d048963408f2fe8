/*
 * Shows a modeless-capable progress dialog, without a close button hint, that the working code
 * advances step by step.
 */
#include "frmProgressBar.h"

#include "ui_frmProgressBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

TfrmProgressBar::TfrmProgressBar(QWidget *parent) : QDialog(parent), ui(new Ui::frmProgressBar)
{
    ui->setupUi(this);
    ProgressBar1 = ui->ProgressBar1;
    lProgress = ui->lProgress;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
}

TfrmProgressBar::~TfrmProgressBar()
{
    delete ui;
}

void TfrmProgressBar::StepIt()
{
    ProgressBar1->setValue(qMin(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    // Lets the bar repaint while the caller works, holding back clicks and keys meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
