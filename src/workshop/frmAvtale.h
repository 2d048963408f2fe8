#pragma once

#include "documents/SmsKilde.h"
#include "shared/Generic.h"
#include "workshop/Avtalebok.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>

class QTimer;
class QMenu;
class QLabel;
class QAction;
class TOrdreUtskriftMiljo;
namespace Ui {
class frmAvtale;
}
namespace Avtalebok {
struct Avdelingsfilter;
}
namespace platform {
class DayPlanner;
class WeekView;
class Connection;
} // namespace platform

// The working hours of one employee as the employee box carries them: for AT_DAG 1 to 7
// (Sunday to Saturday) the start and end, in minutes since midnight (-1: none).
struct TEmployeeColumn
{
    int AN_ID = 0;
    int Start[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int Slutt[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The appointment book: the day of every employee (one column each) or the week of one,
// the clock-ins beside them, the week overview, the side panel with its department filter
// and the counts of the centrally managed mode, and the service offers to follow up.
// It reloads itself when another workstation books or clocks in.
class TfrmAvtale : public TfrmGeneric, public TSmsKilde
{
    Q_OBJECT
public:
    explicit TfrmAvtale(QWidget *parent = nullptr);
    ~TfrmAvtale() override;

    // The search of the main window: the AB_ID found, or an invalid value.
    static std::function<QVariant(const QString &field)> FindAppointment;

    // Window state.
    int iSelStart = 0, iSelEnd = 0;
    int CurrentCol = 0;
    int CurrentEmp = 0;
    QString CurrentAppId;
    QString CurrentApp;
    int CurrentSmsStatus = -1;
    int CurrentAppEmp = 0;
    QString CutAppId = QStringLiteral("-1");
    QString sFoundAbId;
    bool bFromOrder = true;
    bool bOrderApp = false;
    bool bAllDep = true;
    QStringList sDepIdSelection; // the department names chosen in the side panel
    bool bDoTopTime = false;
    bool bFromRightClickApp = false;
    int iStartHKlikk = 0, iEndHKlikk = 0, HoyreKlikkTidsIntervall = 0;
    Avtalebok::Endringssignal Signal; // iMaksAbId, iMaksStId
    int tCurrentTime = -1;
    QDateTime ukeEventDate;
    int ukeEventId = -1;
    bool bDoLokasjonSok = false;
    bool bBilde1 = false;
    QString sDefaultTekst;
    int iRemembered = 16777215; // the colour of the selected appointment
    bool bFargeValgt = false;   // a colour was chosen from the menu since the last move
    QString sCutHint;           // what the cut appointment showed

    // Booking and moving.
    void actNewAppointmentExecute();
    void AvtalerTimeSelect(int nStart, int nEnd, int nColumn);
    void AvtalerAppChanged(int nIndex, const QString &cKeyID, int nStart, int nEnd, int nColumn);
    void AvtalerAppDblClick(int nIndex);
    void AvtalerDblClick();
    bool CanMoveApp(const QString &AbId, bool CheckStart, QDateTime &Start, QDateTime &End,
                    const QDateTime &NewStart);
    void ConfirmApp(const QString &AbId);
    void SendEnAvtaleViaEpost(const QString &OrId, const QString &AbId, const QDateTime &FraTid,
                              const QDateTime &TilTid);
    void miFlyttTilDatoClick();
    void miKlippUtClick();
    void miKopierFremoverClick();
    void miKnyttAvtaleTilOrdreClick();
    void miArbeidstidClick();
    // The employee and day of a column of the planner (numbered from 1).
    int AnsattAvKolonne(int nColumn) const;
    QDate DatoAvKolonne(int nColumn) const;
    QAction *miFlyttTilDato = nullptr;
    QAction *miKlippUt = nullptr;
    QAction *miKopierFremover = nullptr;
    QAction *miKnyttAvtaleTilOrdre = nullptr;
    QAction *miArbeidstid = nullptr;
    QMenu *pmUkeoversikt = nullptr;
    QAction *miUkeNyAvtale = nullptr;

    // The commands on one appointment or employee.
    void FargeClick(int farge);
    void miSmsVarslingClick();
    void miSlettInnkallingClick();
    // kind: Avtalebok::Fravaer
    void AddAbsenceDays(int kind);
    // Opening the order of an appointment (a double click on it).
    void AapneOrdre(int orId);
    // Printing and export.
    void SettUtskrift(); // the planner's print settings and title from its view
    void PrintIt() override;
    void SkrivUtUkeoversikt();
    void SkrivArbeidsordre();
    void SkrivDagensArbeidsordrer();
    // dokument: DekkhotellUtskrift::Dokument
    void SkrivDagensDekkhotell(int dokument);
    void EksporterTilExcel();
    QString SisteEksport; // the file the last export wrote
    // The main window's SMS dialog (SmsShow with the button and the order).
    static std::function<void(int btn, int orId)> SmsShow;
    // Where the work orders and tyre-hotel documents print; null: the main window's.
    TOrdreUtskriftMiljo *Utskriftsmiljo = nullptr;
    QAction *miSmsVarsling = nullptr;
    QAction *miArbSeddelDag = nullptr;
    QAction *miArbSeddelEn = nullptr;
    QAction *miSlettInnkalling = nullptr;
    QAction *sepDekkhotellDokumenter = nullptr;
    QAction *miDHMottak = nullptr;
    QAction *miDHUtlevering = nullptr;
    QAction *miDHMerkelapper = nullptr;
    QAction *sepDekkhotell = nullptr;
    QAction *miEksporter = nullptr;
    QAction *miTilleggsfarge[4] = {nullptr, nullptr, nullptr, nullptr};
    QAction *miFeriedager = nullptr;
    QAction *miSykedager = nullptr;
    QAction *miKursdager = nullptr;
    QAction *miArbSeddelDagFri = nullptr;
    QAction *miEksporterFri = nullptr;
    QAction *miUkeSkrivUt = nullptr;

    void LoadEmployees();
    void LoadApps();
    void GotoDate(const QDate &AnDate);
    bool HighLightCurrentOrder(const QString &Or_Id);
    bool IsOrderLoaded(int Or_Id) const;
    void HiglightFoundApp(const QString &sAbId);
    void StoppTimerAndResetColor();
    void SetPrimeTimeAndColors();
    void tLoadDataTimer();
    void tMarkedAppTimer();
    void LesServicetilbud();
    void OppdaterAntall();

    void Find() override;
    void CleanWindow() override;
    void DeleteRecord() override;
    bool BindsNewAndDelete() const override { return true; }
    TSmsVindusregel SmsRegel() override;

    // The rows loaded, in the order the planner numbers them (index - 1).
    const QList<Avtalebok::AvtaleRad> &Rader() const { return m_rader; }
    QDate ShownDate() const;
    bool AlleValgt() const;
    const TEmployeeColumn *Ansattkolonne(int anId) const;
    QString GetAppId(int index) const;

    platform::DayPlanner *Avtaler = nullptr;
    platform::WeekView *schUkeoversikt = nullptr;
    QMenu *pmKalenderFunksjoner = nullptr;
    QMenu *pmAvtaleFarger = nullptr;
    QLabel *lVisValgTid = nullptr;
    QTimer *tLoadData = nullptr;
    QTimer *tMarkedApp = nullptr;
    QLabel *sbPanel[3] = {nullptr, nullptr, nullptr};
    Ui::frmAvtale *ui;

    // Called by the window base: the reload check runs only while the book is in front.
    void SettAktiv(bool aktiv);
    void FormActivateAvtale();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void byggSkjema();
    void koble();
    void fyllAvdelinger();
    Avtalebok::Visning visning() const;
    void leggTil(const Avtalebok::AvtaleRad &r);
    void merkede(const std::function<void(int index)> &f) const;
    void byggBookingMenyer();
    void menyOpner(int index);
    void byggKommandoMenyer();
    void kommandoMenyOpner(int index);
    const Avtalebok::AvtaleRad *valgtRad() const;
    QDate valgtAvtalesDag() const;
    Avtalebok::Avdelingsfilter avdelingsfilter() const;
    TOrdreUtskriftMiljo *utskriftsmiljo() const;
    bool skrivArbeidsseddel(bool visDialog);
    void nyAvtale(bool fraArbeidstid);
    void lesOrdrensAvtalerIgjen();
    bool m_musSlipp = false; // the span now reported was released with the mouse
    void visBlinkfarge(bool blink);
    void itemSelected(int index);
    void itemUnselected();
    QStringList valgteAvdelinger() const;
    bool harAvdelingsfilter() const;
    bool harDb() const;
    platform::Connection &db() const;

    QList<Avtalebok::AvtaleRad> m_rader;
    QList<TEmployeeColumn> m_ansatte; // per cbAnsatt item after "<Alle>"
    QString m_merkOrdre; // the order whose appointments blink
    QColor m_savedColor;
    bool m_blink = false;
    bool m_loading = false;
};

// The appointment book of the program; created once by "Avtale".
extern TfrmAvtale *frmAvtale;

// "Avtale" (F7): the book in front, clock-ins unticked.
void actiAvtaleExecute();
// "Finn avtale" (Ctrl+F6): the book, then its search.
void actiFindAppointmentExecute();
