#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

namespace Ui {
class frmConfirmDialog;
}
class QTimer;

// The kinds of message of the system's message dialogs.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Modal results as the dialogs hand them out.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The confirmation and message dialog behind MolvexMessageDlg: a picture by kind, the
// message (or a scrolling memo), "Ja"/"Nei" or a single "Ok", an optional automatic
// answer after 600 seconds, and a hidden date-and-time editor a caller may show.
class TfrmConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfirmDialog(QWidget *parent = nullptr);
    ~TfrmConfirmDialog() override;

    // True when the user answered with the OK button.
    bool Execute(const QString &ACaption, const QString &AMessage, const QString &AFontName,
                 int AutoTimeoutResult, TMsgDlgType DlgType, bool AutoSize, bool bUseMemo,
                 bool bShowOkBtn);
    // A plain message with one OK button; true when closed with it.
    bool ExecuteMsg(const QString &AMessage, TMsgDlgType DlgType);

    // After OK: the date and time of dtpDatoTid.
    QDateTime SelectedDateTime;
    QDateTime AutoTimeoutResultTime;
    int AAutoTimeoutResult = mrNone;
    QTimer *aTimer = nullptr;

    // One tick of the time-out: the countdown text, and the answer once it is due.
    void aTimerTimer();

    Ui::frmConfirmDialog *ui;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setPicture(TMsgDlgType DlgType);
    void placeControls();
    int measureOneLine(const QString &text) const;
    bool m_singleButton = false;
};
