#pragma once

#include <QDialog>

namespace Ui {
class frmManuellBeholdning;
}
namespace platform {
class Connection;
class Field;
} // namespace platform

// A department's stock quantity and location of an article.
class TfrmManuellBeholdning : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmManuellBeholdning(QWidget *parent = nullptr);
    ~TfrmManuellBeholdning() override;

    void setConnection(platform::Connection *connection) { m_connection = connection; }
    // From the article window's stock row: shows the row's quantity and location and,
    // on OK, writes them (the quantity also as the new starting stock, now). False
    // when cancelled; nothing is changed then.
    bool ExecuteVD(platform::Field &va_id, platform::Field &av_ku_id,
                   platform::Field &bh_beholdning, platform::Field &bh_lokasjon);
    // From a purchase order: only the location; the caller reads edLokasjon.
    bool ExecuteFrabest(const QString &bh_lokasjon);

    Ui::frmManuellBeholdning *ui;

private:
    void OKBtnClick();
    bool quantityEditable() const;
    bool tovrik() const;

    platform::Connection *m_connection = nullptr;
    bool m_checkQuantity = false;
};
