#pragma once

#include "shared/Generic.h"

namespace Ui {
class frmHuthcard;
}
namespace platform {
class Connection;
class DataSource;
class Query;
} // namespace platform

// The measurement card window: one card of HUTHCARD by its number.
class TfrmHuthcard : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmHuthcard(QWidget *parent = nullptr);
    ~TfrmHuthcard() override;

    void setConnection(platform::Connection *connection);
    // Shows the card of the number typed in edHuthCard; an empty number is refused.
    void Find() override;

    platform::Query *qryHuthcard = nullptr;
    platform::DataSource *dsHuthcard = nullptr;
    Ui::frmHuthcard *ui;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmHuthcard *frmHuthcard;
