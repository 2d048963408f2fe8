#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QTableView;
namespace Ui {
class frmVareIOrdreOversikt;
}
namespace platform {
class DataSource;
class DatasetModel;
class Query;
} // namespace platform

// "Oversikt over når varen skal leveres/monteres": the open orders and tyre-hotel
// reservations that hold an article, by mounting date.
class TfrmVareIOrdreOversikt : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVareIOrdreOversikt(QWidget *parent = nullptr);
    ~TfrmVareIOrdreOversikt() override;

    void Execute(const QString &va_id);
    // Opens the query for the article without showing the window.
    void Apne(const QString &va_id);

    // The tyre hotel on an agreement; unset: the main window's tyre-hotel window.
    std::function<void(int dhaId)> VisDekkhotell;
    // The order window on the current order; unset: the main window's order action.
    std::function<void()> VisOrdrevindu;

    platform::Query *qryVareIOrdre = nullptr;
    QTableView *dbgVareIOrdre = nullptr;
    QCheckBox *cbKunMedAvtale = nullptr;
    QPushButton *btnVisOrdre = nullptr;

    void cbKunMedAvtaleClick();
    void btnVisOrdreClick();

private:
    Ui::frmVareIOrdreOversikt *ui;
    QString m_vaId;
    platform::DataSource *m_ds = nullptr;
    platform::DatasetModel *m_model = nullptr;
};
