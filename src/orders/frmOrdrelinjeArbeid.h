#pragma once

#include <QDialog>

class QLabel;
class QTableView;
namespace Ui {
class frmOrdrelinjeArbeid;
}
namespace platform {
class DataSource;
class DatasetModel;
class MemoryTable;
} // namespace platform

// "Spesifisering av arbeid": the hours of one labour line split between the mechanics,
// charged and actually spent. Works on the order module's memAnsattArbeid; the caller
// stores the split and the line's hours.
class TfrmOrdrelinjeArbeid : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrdrelinjeArbeid(QWidget *parent = nullptr);
    ~TfrmOrdrelinjeArbeid() override;

    int Ol_Id() const { return m_olId; }
    void setOl_Id(int olId) { m_olId = olId; }
    double Antall() const { return m_antall; }
    void setAntall(double antall);

    // Reads the mechanics and the line's split, shows the window modally; true after OK.
    bool Execute();

    platform::MemoryTable *memCurrentOrdrelinjeMekaniker = nullptr;
    QTableView *dbgAnsattArbeid = nullptr;
    QLabel *stAntall = nullptr;

    void FormCreate();
    void btnNullPaaAlleClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::frmOrdrelinjeArbeid *ui;
    int m_olId = -1;
    double m_antall = 0;
    bool m_editable = false;
    platform::DataSource *m_ds = nullptr;
    platform::DatasetModel *m_model = nullptr;
};
