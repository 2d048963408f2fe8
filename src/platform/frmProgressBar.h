#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
namespace Ui {
class frmProgressBar;
}

// "Progress": the shared progress window of long runs; the caller sets the text and
// the bar's maximum, and steps the bar once per unit of work.
class TfrmProgressBar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgressBar(QWidget *parent = nullptr);
    ~TfrmProgressBar() override;

    // One step further, painted at once (the work runs on the user-interface thread).
    void StepIt();

    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lProgress = nullptr;

private:
    Ui::frmProgressBar *ui;
};
