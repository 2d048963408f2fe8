#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class frmFakturamottak;
}
namespace platform {
class Field;
}

// The invoices received from the chain's dealers: listed, completed with the shop's
// customer, department, employee and prices, and transferred into an ordinary order.
class TfrmFakturamottak : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmFakturamottak(QWidget *parent = nullptr);
    ~TfrmFakturamottak() override;

    void FormCreate();
    void miVisdetaljerClick();
    void dbgFakturaMottakDBTableView1DblClick();
    void pcFakturamotakChange();
    void miOverforClick();
    void miSlettClick();
    void sbLagreClick();
    void sbForKundeClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void pgcTeksterChange();
    void dxdbgFakturamottaklinjeNyDBTableView1OLI_VA_ID1PropertiesButtonClick();
    // The check and the transfer of the received invoice of this dealer and order number.
    bool KontrollerFakturamottak(int ordrenummer, const QString &forhandler);
    void OverforFakturamottakTilOrdre();

    // The main window's searches; they put the chosen key into the field and say whether
    // one was chosen.
    std::function<bool(platform::Field &)> FindCustomer;
    std::function<bool(platform::Field &)> FindItem;

    Ui::frmFakturamottak *ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Created once by the main window and shown there, not modally.
extern TfrmFakturamottak *frmFakturamottak;
