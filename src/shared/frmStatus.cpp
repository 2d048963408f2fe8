/*
 * Shows the progress of a long run that works in the same thread as the window. Each change of
 * text or bar repaints and then processes pending events, which is how a click on btnAvbryt gets
 * through to set CancelPressed. The flag stops nothing by itself: the run has to read it.
 */
#include "frmStatus.h"
#include "ui_frmStatus.h"

#include "platform/errors.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QPushButton>

TfrmStatus *frmStatus = nullptr;

TfrmStatus::TfrmStatus(QWidget *parent) : QDialog(parent), ui(new Ui::frmStatus)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // A range of 0 to 0 makes the bar show activity without a position until SetMaximum gives it
    // an end.
    ui->pbFremdrift->setRange(0, 0);
    ui->pbFremdrift->setValue(0);
    connect(ui->btnAvbryt, &QPushButton::clicked, this, [this] { CancelPressed = true; });
    CancelPressed = false;
    SetCanCancel(false);
}

TfrmStatus::~TfrmStatus()
{
    // Only the instance the global points to may clear it.
    if (frmStatus == this)
        frmStatus = nullptr;
    delete ui;
}

void TfrmStatus::oppdater()
{
    repaint();
    QApplication::processEvents();
}

void TfrmStatus::SetCanCancel(bool on)
{
    m_canCancel = on;
    ui->btnAvbryt->setEnabled(on);
    ui->btnAvbryt->repaint();
    QApplication::processEvents();
}

void TfrmStatus::SetInfoText(const QString &s)
{
    ui->stInfo->setText(s);
    oppdater();
}

void TfrmStatus::SetMaximum(int max)
{
    ui->pbFremdrift->setRange(0, std::max(max, 0));
    ui->pbFremdrift->setValue(0);
    oppdater();
}

void TfrmStatus::Progress(int steg)
{
    // Capped because QProgressBar ignores values past its maximum: at 9 of 10, a step of 3 gives
    // 10.
    ui->pbFremdrift->setValue(std::min(ui->pbFremdrift->value() + steg, ui->pbFremdrift->maximum()));
    oppdater();
}

int TfrmStatus::Posisjon() const
{
    return ui->pbFremdrift->value();
}

bool TfrmStatus::AskForCancel(const QString &s)
{
    const bool ja = platform::askYesNo(s);
    ResetCancel();
    return ja;
}

void TfrmStatus::reject()
{
    // Esc and the close box are a press of "Avbryt" while it may be pressed; the run
    // closes the dialog itself.
    if (m_canCancel)
        CancelPressed = true;
}
