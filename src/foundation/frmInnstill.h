#pragma once

#include "mainwindow/Generic.h"

#include <memory>

namespace Ui {
class frmInnstill;
}
class QComboBox;
class QLineEdit;
class QTabWidget;
namespace platform {
class DataSource;
}

// The settings window: the site settings row and the small reference tables of the
// site, edited through controls bound to the main data module's datasets. Edits of the
// settings row stay pending until tblInnstill is posted.
class TfrmInnstill : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmInnstill(QWidget *parent = nullptr);
    ~TfrmInnstill() override;

    // Creates the settings row when the table has none, and shows the page in front.
    void FormShow();
    void pcMainChange();

    // The main-hours lists: entry i, or -1 for no choice (stores 0).
    void cbPrimeTimeStartChange(int index);
    void cbPrimeTimeEndChange(int index);

    QTabWidget *pcMain() const;

    // The integrated terminal chosen (IN_BANKTERMINAL): entry i, 0 for none.
    void rgIntegrertBankterminalClick(int index);

    // Centrally managed installation: whether the full set of settings is shown.
    bool bUlmaroStyrtVisning = false;
    void SettUlmaroStyrtVisning();
    void BeforeActivate(TfrmGeneric *WindowLosingFocus) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields(platform::DataSource *src);
    void fillPaymentTermLists();

    struct Private;
    Ui::frmInnstill *ui;
    std::unique_ptr<Private> d;
};

// Created once by the main window's settings action.
extern TfrmInnstill *frmInnstill;
