#pragma once

#include <QDialog>

namespace Ui {
class frmVarealiasListe;
}
namespace platform {
class Connection;
class DataSource;
class DatasetModel;
class Query;
} // namespace platform

// The alternative numbers of an article, and every alias row equal to the number with
// the name of the article that owns it.
class TfrmVarealiasListe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVarealiasListe(QWidget *parent = nullptr);
    ~TfrmVarealiasListe() override;

    void setConnection(platform::Connection *connection);
    // Fills in the number, searches and shows the dialog; true when closed with "Lukk".
    bool Execute(const QString &va_id);
    // Runs qryData with the typed number; true when rows were found.
    bool Search();

    platform::Query *qryData = nullptr;
    platform::DataSource *dsData = nullptr;
    Ui::frmVarealiasListe *ui;

private:
    platform::DatasetModel *m_model = nullptr;
};
