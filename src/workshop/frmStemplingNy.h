#pragma once

#include <QDialog>
#include <QRect>
#include <QVector>
#include <memory>

namespace Ui {
class frmStemplingNy;
}
namespace platform {
class Query;
class DataSource;
class DatasetModel;
} // namespace platform
class QGroupBox;
class QPushButton;
class QTimer;
class TStempling;

// "Molvex - Stempling ": the time clock for a touch screen, a bar-code scanner or a
// keyboard. The mechanic picks or scans an employee, a job and, for billable work, an
// order, and clocks in or finishes the day. Two layouts: job buttons, or the lines of the
// order typed. The clocking itself is TStempling's.
class TfrmStemplingNy : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStemplingNy(QWidget *parent = nullptr);
    ~TfrmStemplingNy() override;

    // Set before the window is shown.
    bool StempleKnappeJobber = true;
    bool FraOrdre = false;
    // The order the window opens on (the order window's clock); -1 none.
    void VelgOrdre(int ordrenr);

    void SettOppJobbvisning();
    void LagAnsattKnapper();
    void LagTimevareKnapper();
    void LagFastprisKnapper();
    void LagIkkeFakturerbareKnapper();
    void AnsattKnappClick(QPushButton *knapp);
    void JobbKnappClick(QPushButton *knapp);
    static bool KunSiffer(const QString &s);
    void OppdaterAnsattKnapp(bool kunNavn);
    void NullstillValg();
    void btnStempleInnClick();
    void btnFerdigForDagenClick();
    void tLoadAnsattTimer();

    // The width of a job button in a group of the given width, and where each of n such
    // buttons stands in a group of the given size.
    static int KnappBredde(int gruppeBredde, int jobbType);
    static QVector<QRect> KnappPlassering(int antall, int gruppeBredde, int gruppeHoyde,
                                          int jobbType);

    int iLastUsedAnId() const;
    // The job type of the job chosen (the tag of lJobb).
    int JobbType() const;
    int ValgtOrdre() const { return m_ordrenr; }
    bool AvdelingsfilterVist() const;
    TStempling &Regler() { return *m_regler; }
    platform::Query *qryOpneOrdrer = nullptr;
    platform::Query *qryOrdrelinje = nullptr;
    QTimer *tLoadAnsatt = nullptr;
    Ui::frmStemplingNy *ui;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edAnsattChange();
    void edJobbChange();
    void edOrdreChange();
    void ansattAvklart();
    void visMeldinger(int anId);
    void lastOrdrer();
    void visOrdrelinjer();
    void lagJobbKnapper(QGroupBox *gruppe, const QString &sql, int jobbType);
    void oppdaterTimer();
    void lastAvdelinger();
    std::unique_ptr<TStempling> m_regler;
    platform::DataSource *dsOpneOrdrer = nullptr;
    platform::DataSource *dsOrdrelinje = nullptr;
    platform::DatasetModel *m_ordreModell = nullptr;
    platform::DatasetModel *m_linjeModell = nullptr;
    QTimer *m_avklar = nullptr;
    QTimer *m_jobbAvklar = nullptr;
    int m_ordrenr = -1;
    int m_orId = -1;
    int m_sisteJobbType = 0;
    int m_raId = -1;
    int m_meldingerVist = -1;
    bool m_vist = false;
};
