#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QStandardItemModel;
namespace Ui {
class frmMotorvognManuell;
}
namespace platform {
class DataSource;
class FieldBinder;
} // namespace platform

// "Manuelt Bilregister": the data of a vehicle the register lacks. "Lukk && lagre"
// stores the row at once and stays open, with the reason, while required fields are
// missing; "Avbryt" and Escape leave it unstored.
class TfrmMotorvognManuell : public QDialog
{
    Q_OBJECT
public:
    TfrmMotorvognManuell(platform::DataSource *dsMotorvognManuell, platform::DataSource *dsBilmerke,
                         platform::DataSource *dsBilmodell, QWidget *parent = nullptr);
    ~TfrmMotorvognManuell() override;

    void accept() override;

    QLineEdit *dbeRegnr = nullptr;
    QComboBox *dblcMerke = nullptr;
    QComboBox *dblcModell = nullptr;
    QLineEdit *dbeTillegg = nullptr;
    QLineEdit *dbeSlagvolum = nullptr;
    QDateEdit *dbdReg1Gang = nullptr;
    QLineEdit *dbeRegAar = nullptr;
    QLineEdit *dbeChassinr = nullptr;
    QLineEdit *dbeDiverse = nullptr;

private:
    // The makes' list, and the models of the make now chosen.
    void fyllMerker();
    void fyllModeller();
    void merkeValgt();

    Ui::frmMotorvognManuell *ui;
    platform::DataSource *m_ds;
    platform::DataSource *m_merker;
    platform::DataSource *m_modeller;
    QStandardItemModel *m_merkeModell = nullptr;
    QStandardItemModel *m_modellModell = nullptr;
    platform::FieldBinder *m_modellBinder = nullptr;
    QList<platform::FieldBinder *> m_binders;
};
