#pragma once
// The tyre-change recall window ("Innkallingsbrev for dekkbytte på dekkhotell") and its
// recall list ("Dekkhotellinnkalling"), where the user checks the booked slots before
// anything is written.

#include "shared/GenericEmpty.h"
#include "tyres/DekkhotellInnkalling.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class frmDekkhotellInnkalling;
class frmDekkhotellinnkallingListe;
}
namespace platform {
class DataSource;
class DatasetModel;
class DayPlanner;
class MemoryTable;
class Query;
}

class TfrmDekkhotellinnkallingListe : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmDekkhotellinnkallingListe(platform::MemoryTable &memInnkalling,
                                          const QList<int> &plassholdere,
                                          QWidget *parent = nullptr);
    ~TfrmDekkhotellinnkallingListe() override;

    QDateTime StartDato;
    int Visning = 30;

    // Ctrl+Del: the marked row leaves the recall.
    void FjernMarkertRad();
    // The day view: resources, coming appointments, the time scale and the first day.
    void VisGrafisk();

    Ui::frmDekkhotellinnkallingListe *ui;
    platform::DayPlanner *planner = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    platform::MemoryTable &m_mem;
    QList<int> m_plassholdere;
    std::unique_ptr<platform::DataSource> m_ds;
    platform::DatasetModel *m_model = nullptr;
};

class TfrmDekkhotellInnkalling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDekkhotellInnkalling(QWidget *parent = nullptr);
    ~TfrmDekkhotellInnkalling() override;

    // The periods of the tyre-hotel result and the fields its grid is sorted by.
    QList<int> Perioder;
    QStringList SorterteFelt;

    void btnOpprettClick();
    // The run; false when it stopped or the user cancelled.
    bool KjorInnkalling();
    DekkhotellInnkalling::Parametre Parametre() const;

    // The recall list, shown modally; tests replace it to answer for the user.
    std::function<int(TfrmDekkhotellinnkallingListe &)> VisListe;

    Ui::frmDekkhotellInnkalling *ui;
    platform::Query *qryInnkalling = nullptr;
    platform::MemoryTable *memInnkalling = nullptr;
    platform::MemoryTable *dxmemSMS = nullptr;
    platform::MemoryTable *dxmemEpost = nullptr;
    int InnkallingsId = 0;
    QString DokumentNavn;

private:
    void lesRegister();
    void skrivRegister();
    void oppdaterPeriode();
    bool kontoerFinnes();
    void sendSms();
    int nyAvtaleId();
};
