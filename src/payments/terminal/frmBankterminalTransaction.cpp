#include "frmBankterminalTransaction.h"

#include "ui_frmBankterminalTransaction.h"

int TfrmBankterminalTransaction::iOrdrebetalingTop = -1;
int TfrmBankterminalTransaction::iOrdrebetalingLeft = -1;

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

TfrmBankterminalTransaction::TfrmBankterminalTransaction(int bankterminal, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmBankterminalTransaction)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmBankterminalTransaction"));
    // No system buttons; above the payment dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    BankTerminalType = bankterminal == 1 ? bttBopos : bankterminal == 2 ? bttSteriaPAY : bttNone;
    Cancelled = false;
    connect(ui->CancelBtn, &QPushButton::clicked, this, [this] { Cancelled = true; });
}

TfrmBankterminalTransaction::~TfrmBankterminalTransaction()
{
    delete ui;
}

void TfrmBankterminalTransaction::Vis()
{
    show();
    raise();
    QCoreApplication::processEvents();
}

void TfrmBankterminalTransaction::Skjul()
{
    m_driverLukker = true;
    hide();
    m_driverLukker = false;
}

void TfrmBankterminalTransaction::SettInfo(const QString &line1, const QString &line2)
{
    ui->lblInfo->setText(line1);
    ui->lblInfo2->setText(line2);
}

void TfrmBankterminalTransaction::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmBankterminalTransaction::FormShow()
{
    Cancelled = false;
    ui->aniComputer->setRange(0, 0); // the busy indicator runs while shown
    ui->lblInfo->setText(QStringLiteral("Vent til transaksjonen er ferdig..."));
    ui->lblInfo2->clear();
    QCoreApplication::processEvents();
    // Below and to the right of the payment dialog's corner, where it says.
    if (iOrdrebetalingTop != -1 && iOrdrebetalingLeft != -1)
        move(iOrdrebetalingLeft, iOrdrebetalingTop);
}

void TfrmBankterminalTransaction::hideEvent(QHideEvent *event)
{
    ui->aniComputer->setRange(0, 1); // stops the indicator
    QDialog::hideEvent(event);
}

void TfrmBankterminalTransaction::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the window manager's close are swallowed: only the driver closes it.
    if (m_driverLukker)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TfrmBankterminalTransaction::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBankterminalTransaction::reject()
{
    // Escape does not close it either; a modal driver ends it with done().
    if (m_driverLukker)
        QDialog::reject();
}
