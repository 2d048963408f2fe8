#pragma once

#include <QDialog>

namespace Ui {
class frmBankterminalTransaction;
}

// The families of card terminal the status window can stand for.
enum TBankTerminalType {
    bttNone,
    bttBopos,
    bttPoint,
    bttSteriaPAY,
    bttBabsPaylink,
    bttAutoDetect,
    bttBaxi,
    bttBaxiDotNet
};

// "Bankterminal": the status window shown while the terminal works on a transaction.
// The driver writes the terminal's texts into it and closes it; the clerk cannot.
class TfrmBankterminalTransaction : public QDialog
{
    Q_OBJECT
public:
    // Where the window goes: set by the payment dialog while it exists (-1: centred).
    static int iOrdrebetalingTop;
    static int iOrdrebetalingLeft;

    // `bankterminal` is IN_BANKTERMINAL; the driver sets its own type afterwards.
    explicit TfrmBankterminalTransaction(int bankterminal = 0, QWidget *parent = nullptr);
    ~TfrmBankterminalTransaction() override;

    TBankTerminalType BankTerminalType = bttNone;
    bool Cancelled = false;

    // Shows the window without modality for a library call that blocks.
    void Vis();
    // Hides it again (the driver's close).
    void Skjul();
    void SettInfo(const QString &line1, const QString &line2);

    Ui::frmBankterminalTransaction *ui;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public Q_SLOTS:
    void reject() override;

private:
    void FormShow();
    bool m_driverLukker = false;
};
