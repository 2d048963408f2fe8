#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmBetaling;
}
class TBetalingModel;

// "Innbetalinger": the payments of one invoice, registered, corrected and deleted by
// hand.
class TfrmBetaling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBetaling(QWidget *parent = nullptr);
    ~TfrmBetaling() override;

    // Loads the invoice and its payments, proposes a new payment and shows the dialog
    // modally. True when the user posted.
    bool Execute(int orId);

    TBetalingModel &model() const { return *m_model; }

    void btnSlettLinjeClick();
    void btnPosterOgLukkClick();
    void btnAvbrytClick();

protected:
    void reject() override;

private:
    void visSummer();
    void oppdaterKnapper();
    struct Private;
    std::unique_ptr<Private> d;
    std::unique_ptr<Ui::frmBetaling> ui;
    TBetalingModel *m_model;
};
