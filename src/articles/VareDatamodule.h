#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

namespace VareHistorikk {
enum class Utvalg;
}
namespace platform {
class Connection;
class Dataset;
class DataSource;
class Field;
class Query;
class Table;
} // namespace platform

// What the article window offers the module while it exists; the module never touches
// its widgets itself. The window sets `frmVare` when it is created and clears it when it
// goes. Null in headless use.
class IVareVindu
{
public:
    virtual ~IVareVindu() = default;
    // Whether the article window is the active docked window.
    virtual bool ErAktivtVindu() const = 0;
    // A new article: the number edit takes the focus, the bottom shows the stock page.
    virtual void VisNyVare() = 0;
    // The number edit is editable only while the article is inserted or edited.
    virtual void SettVarenummerRedigerbart(bool on) = 0;
    // The bottom page follows another article (pcBottomChange).
    virtual void pcBottomChange() = 0;
    // Search edit, find button and stock grid after a change of the article's data.
    virtual void VisVaredata(const QString &vaId, bool redigerer, bool sentralstyrt,
                             bool lagerstyres) = 0;
    // After every scroll of tblVare (pictures and movements of the bottom pages).
    virtual void tblVareAfterScroll() = 0;
    // The tyre and rim delete buttons.
    virtual void SettDekkFelgKnapper(bool harDekk, bool harFelg) = 0;
};

// The article register's data module: the current article with its stock per
// department, sub-articles, aliases, car models, tyre and rim data and customer
// prices; the article groups; and the rules every article change must pass.
// Created on the data-module worker: the constructor opens nothing.
class TVareDatamodule : public QObject
{
    Q_OBJECT
public:
    explicit TVareDatamodule(QObject *parent = nullptr);
    ~TVareDatamodule() override;

    // The datasets bind to this connection (Maindatamodule->dbMain when there is one
    // at creation). Call before anything opens.
    void SetConnection(platform::Connection *connection);
    platform::Connection *connection() const { return m_db; }

    platform::Query *tblVare = nullptr;
    platform::DataSource *dsVare = nullptr;
    platform::Table *tblLeverandor = nullptr;
    platform::DataSource *dsLeverandor = nullptr;
    platform::Table *tblVaregruppe = nullptr;
    platform::DataSource *dsVaregruppe = nullptr;
    platform::Query *qryVaregruppeSok = nullptr;
    // Sales per invoice year, month and week of the current article, and of every
    // article of a group and its subgroups (parameter vg_id).
    platform::Query *qryStatistikk = nullptr;
    platform::Query *qryVaregruppeStatistikk = nullptr;
    platform::DataSource *dsVaregruppeSok = nullptr;
    platform::Query *qryBeholdning = nullptr;
    platform::DataSource *dsBeholdning = nullptr;
    platform::Query *qryInsertBeholdning = nullptr;
    platform::Query *tblDelvare = nullptr;
    platform::DataSource *dsDelvare = nullptr;
    platform::Query *tblDelvareOppslag = nullptr;
    platform::DataSource *dsDelvareOppslag = nullptr;
    platform::Query *qryVarealias = nullptr;
    platform::DataSource *dsVarealias = nullptr;
    platform::Query *qryModellvare = nullptr;
    platform::DataSource *dsModellvare = nullptr;
    platform::Table *tblBilmerke = nullptr;
    platform::DataSource *dsBilmerke = nullptr;
    platform::Table *tblBilmodell = nullptr;
    platform::DataSource *dsBilmodell = nullptr;
    platform::Table *tblDekk = nullptr;
    platform::DataSource *dsDekk = nullptr;
    platform::Table *tblFelg = nullptr;
    platform::DataSource *dsFelg = nullptr;
    platform::Query *tblVarePrisKunde = nullptr;
    platform::DataSource *dsVarePrisKunde = nullptr;
    platform::Query *tblVarePrisGruppe = nullptr;
    platform::DataSource *dsVarePrisGruppe = nullptr;
    // The history pages of the current article: who bought it (the selection fills the
    // conditions), its purchase orders and receipts, its stock movements in a department.
    platform::Query *qryVaresalg = nullptr;
    platform::DataSource *dsVareSalg = nullptr;
    platform::Query *qryBestillinger = nullptr;
    platform::DataSource *dsBestillinger = nullptr;
    platform::Query *qryBevegelser = nullptr;
    platform::DataSource *dsBevegelser = nullptr;
    // The sales budget per group and month of a year with the turnover achieved, and the
    // statistics over years (FraAar, TilAar) and per month of one year (Aar).
    platform::Query *tblSalgsbudsjett = nullptr;
    platform::DataSource *dsSalgsbudsjett = nullptr;
    platform::Query *qryOppdaterBudsjett = nullptr;
    platform::Query *qrySalgsstatistikk = nullptr;
    platform::Query *qrySeries1 = nullptr;
    platform::Query *qrySeries2 = nullptr;
    platform::Query *qrySeries3 = nullptr;
    platform::Query *qryOppdaterKontoer = nullptr;
    platform::Query *qryOppdaterMiljoavgift = nullptr;
    platform::Query *qrySlettMiljoavgift = nullptr;

    // The group's accounts as they were when editing of the group began.
    QString gmlKonto;
    QString gmlKontoFritt;

    // Overrides and the windows' hooks: centrally managed mode (by default the main
    // window's), the VAT rate (by default IN_MVASATS of the settings row), the article
    // window, and the settings window's SettNyAvgiftId (null while it does not exist).
    std::function<bool()> UlmaroStyrt;
    std::function<double()> MvaSats;
    IVareVindu *frmVare = nullptr;
    std::function<void(int vgId, const QVariant &nyAvgift)> SettNyAvgiftId;

    void InitiateDM();
    int LocateVare(const QString &sVaId);
    int LocateVareId2(const QString &sVaId);
    bool IsMonteringsvare(const QString &va_id);
    void LeggTilMiljoavgiftDelvare(const QString &vaId, const QVariant &vgId);
    // Gives the article a stock row in every department that has none (what storing
    // an article does after its post).
    void LagBeholdning(const QString &vaId);

    // The history pages' queries for the current article (closed without one).
    void VelgVaresalg(VareHistorikk::Utvalg u);
    void OpenVaresalg();
    void OpenBestillinger();
    // The movements of the current article in the department `lager` (AV_KU_ID).
    void qryVisBevegelser(const QVariant &lager);

    // A budget row (0 for every month) for each group with articles and none for the year;
    // returns the rows added.
    int OppdaterVaregrupperSalgsbudsjett(const QString &sAar);
    // Recalculates the turnover achieved in the year, in one transaction (on `db`: another
    // workstation's connection).
    void OppdaterBudsjett(int aar);
    static void OppdaterBudsjett(platform::Connection &db, int aar);
    // The calculated figures of the current budget row as seen on `idag`.
    struct Budsjettall
    {
        int totalt = 0;
        int oppnaddTotalt = 0;
        int hittil = 0;
    };
    static Budsjettall BeregnBudsjett(platform::Dataset &ds, const QDate &idag);

    // The VAT rate the calculated prices of the open article use (read when tblVare opens).
    double MvaSatsIBruk() const { return m_mvaSats; }

    // The VAT code of a new article that nobody gave one (the column's default in the
    // database is the same, for every insert that names none).
    static constexpr int StandardMvakode = 1;

    // The calculated fields, as plain rules.
    static double PrisInklMva(double prisUt, int mvaKode, double mvaSats);
    static double Dekningsbidrag(double prisInn, double prisUt);

private:
    void InitHistorikk();
    void InitSalgsbudsjett();
    void tblVareBeforeOpen(platform::Dataset &ds);
    void tblVareAfterOpen(platform::Dataset &ds);
    void tblVareNewRecord(platform::Dataset &ds);
    void tblVareBeforePost(platform::Dataset &ds);
    void tblVareAfterPost(platform::Dataset &ds);
    static void tblVarePostError(platform::Dataset &ds, const std::exception &e);
    void tblVareBeforeDelete(platform::Dataset &ds);
    void tblVareCalcFields(platform::Dataset &ds);
    void dsVareDataChange();
    void tblDelvareDV_DATTER_VA_IDChange(platform::Field &f);
    bool SjekkDelvareRekursjon(const QString &n);
    void tblDelvareCalcFields(platform::Dataset &ds);
    void tblVaregruppeNewRecord(platform::Dataset &ds);
    void tblVaregruppeBeforeEdit(platform::Dataset &ds);
    void tblVaregruppeBeforePost(platform::Dataset &ds);
    void tblVaregruppeAfterPost(platform::Dataset &ds);
    void tblDekkNewRecord(platform::Dataset &ds);
    void tblFelgNewRecord(platform::Dataset &ds);
    void VareTilRedigering(platform::Dataset &ds);
    void AvbrytDekk();
    bool sentralstyrt() const;
    QVariant scalar(const QString &sql, const QVariantMap &params);

    platform::Connection *m_db = nullptr;
    QString Prev_Va_Id = QStringLiteral("|");
    QStringList DelvareListe;
    bool MorVaregruppeEndret = false;
    double m_mvaSats = 0;
};

extern TVareDatamodule *VareDatamodule;
