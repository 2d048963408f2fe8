#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace platform {
class Connection;
class Dataset;
class DataSource;
class Field;
class Query;
class Table;
} // namespace platform

// What a new count takes from the department's stock.
struct TTellingUtvalg
{
    int avKuId = 0;
    // The group chosen in the tree (with every group below it); 0: none.
    int vgId = 0;
    // Typed group text, used when no group was chosen in the tree; empty: all groups.
    QString gruppeTekst;
    QString fraLokasjon;
    QString tilLokasjon = QStringLiteral("ZZZZZZZZZZZZZZZZ");
    // "Ta også med lokasjoner som inneholder utvalget".
    bool inneholder = true;
    // Only rows with stock <> 0 (else only active articles).
    bool bareBeholdning = false;
    bool sentralstyrt = false;
};

// The conditions of the stock rows a count takes (beholdning b, vare v, varegruppe g),
// with their values in `params`; raises platform::Error "Lokasjon intervallet er feil"
// when the to-location sorts before the from-location.
QString TellingUtvalgSql(const TTellingUtvalg &u, QVariantMap &params);

// The age of a count as the questions say it: "1 dag" below two days, else the whole
// days + " dager"; the days are today (from midnight) minus the time it was made.
double TellingAlderDager(const QDate &iDag, const QDateTime &opprettet);
QString TellingAlderTekst(double dager);

// Where `lokasjon` already is one of the comma-separated entries of `lokasjoner`.
bool LokasjonFinnes(const QString &lokasjoner, const QString &lokasjon);

// Stock counts of one department: the headers, the lines of the current header with
// what is reserved on orders, the "I ordre"/"I bestilling" figures of the current line,
// and the operations of the count window. Every operation that changes stock or a
// count's state is one unit of work on the server. Prompts go through the prompt
// service, so the rules run without the window.
class TVaretelling : public QObject
{
    Q_OBJECT
public:
    explicit TVaretelling(platform::Connection *db = nullptr, QObject *parent = nullptr);
    ~TVaretelling() override;

    platform::Connection *connection() const { return m_db; }

    platform::Table *tblVaretellinghode = nullptr;
    platform::DataSource *dsVaretellinghode = nullptr;
    platform::Query *tblVaretellingLinje = nullptr;
    platform::DataSource *dsVaretellingLinje = nullptr;
    platform::Query *qryBeholdning = nullptr;
    platform::DataSource *dsBeholdning = nullptr;

    // What the rules read of the running program; by default the program's context.
    std::function<bool()> UlmaroStyrt;
    std::function<QString()> Bruker;       // the SQL login that uses a count
    std::function<int()> StandardAvdeling; // the login's department, else the site's
    // Runs after the lines were read again (the window restores its grid).
    std::function<void()> EtterLinjerLest;

    bool Sentralstyrt() const;
    void Open();
    // Moves to the count; false when there is none with that number.
    bool LocateTelling(int vhId);
    int CurrentVhId();
    bool ErLaast(); // the current count is used

    // "Lag ny telling": the questions, the header and its lines. Returns the lines made,
    // -1 when the user stopped it.
    int LagTelling(TTellingUtvalg u);
    // "Oppdater beholdning" / "Overfør til HK" as the mode says.
    void OppdaterBeholdning();
    void OverforTilHK();
    // "Oppdater lokasjoner".
    void OppdaterLokasjoner();
    // "Nullstill lager" of a department (with the group and its sub-groups, or all).
    void NullstillLager(int avKuId, const QString &avNavn, int vgId, const QString &gruppeTekst,
                        const std::function<bool(const QString &)> &passordOk);
    // The two zero entries of the line menu.
    void SettFaktiskNull(bool bareNegative);
    // A new line for typing at the end (VL_ID one above the largest, so it sorts last).
    void NyLinje();
    // The panel's figures for the current line.
    void OppdaterBeholdningPanel();
    // Posts a pending line; cancels one without article number or that cannot be posted.
    void PostVentendeLinje();

    // The terminal exchange.
    void SkrivVarerTilHandterminal();
    // Reads the terminal's data file into the current count. Returns the scans counted.
    int LesInnFraHandterminal(const std::function<void(int)> &fremdrift = {});
    // The data file (without starting the terminal): for the reading above and its tests.
    int LesTerminalfil(const QString &fil, const std::function<void(int)> &fremdrift = {});

    // The stock statement, the marking and (centrally managed) the locations, one unit of
    // work with the header locked; raises platform::Error when the count is already used.
    static void BrukTelling(platform::Connection &c, int vhId, bool sentralstyrt,
                            const QString &bruker);

private:
    void lagDatasett();
    void linjeBeforePost(platform::Dataset &ds);
    void linjeNewRecord(platform::Dataset &ds);
    void linjeVaIdValidate(platform::Field &f);
    void linjeVaIdChange(platform::Field &f);
    void hodeBeforeEdit(platform::Dataset &ds);
    void hodeBeforeDelete(platform::Dataset &ds);
    void sjekkAlder(const QString &tekst);
    // Applying or handing over: the shared checks, the question, the unit of work.
    void bruk(bool tilHK, const QString &spoersmaal, const QString &ferdig);
    void lesLinjer();
    QString iOrdreVilkaar() const;
    int avdelingAvTelling();

    platform::Connection *m_db = nullptr;
    // The panel waits while a count is made or a terminal file is exchanged.
    int m_panelPause = 0;
    bool m_setterVaId = false;
};
