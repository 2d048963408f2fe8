#pragma once

#include <QDialog>

namespace Ui {
class frmOppgiGrunn;
}
class QScrollArea;

// The kinds of reason; the ordinal is GT_ID of GRUNNTYPE.
enum TGrunnType {
    gtUndefined = 0,
    gtCancelOrder = 1,
    gtOpenDrawer = 2,
    gtNewPrice = 3,
    gtAmountDiscount = 4,
    gtPercentDiscount = 5,
    gtKopiAvBong = 6,
    gtDeleteLine = 7,
    gtReturnOfGoods = 8,
    gtDeposit = 9,
    gtWorkGraterThanPlan = 10,
    gtStampWithCodeIll = 11,
};

// Asks the user to pick a reason of one kind: one button per active reason.
class TfrmOppgiGrunn : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOppgiGrunn(QWidget *parent = nullptr);
    ~TfrmOppgiGrunn() override;

    // The GR_ID of the reason clicked, or -1 when the user cancelled.
    int Execute(int Gt_Id);

    int Selected_Gr_Id = -1;
    int ButtonHeight = 40;
    int ButtonFontSize = 0;
    QString ButtonFontName;
    QScrollArea *AScrollBox = nullptr;

    Ui::frmOppgiGrunn *ui;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeControls();
};
