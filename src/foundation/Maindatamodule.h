#pragma once

#include "platform/connection.h"
#include "platform/httpsettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {
class Query;
}

// The process-wide main data module: the shop database connection `dbMain`, the
// central database connection `dbUlmaro`, the scratch queries of PerformSQL and its
// variants, the script runner, the counters, and the settings row and lookups.
class TMaindatamodule : public QObject
{
    Q_OBJECT
public:
    explicit TMaindatamodule(QObject *parent = nullptr);
    ~TMaindatamodule() override;

    // Set by the login before dbMain connects.
    QString sServer;
    QString sDatabase;
    QString sUserName; // empty: the operating-system user (in place of Windows authentication)
    QString sPassword;

    bool EndretAvbruker = true;
    bool LagStartbeholdning = false;
    bool bDMFtpChanged = false;
    bool bDoFindFromLocation = false;
    int iDHOrdrenr = 0;
    bool bNewSearchEngineRomnes = false;

    std::unique_ptr<platform::Connection> dbMain;
    std::unique_ptr<platform::Connection> dbUlmaro;

    // The shared HTTP client of the vehicle-register and supplier-gateway requests.
    // Callers copy the main window's proxy into it before each use (applyProxy).
    platform::HttpClientSettings HTTP;

    // Scratch queries; each keeps its own rows until its next statement.
    platform::Query *qryGeneral = nullptr;
    platform::Query *qryGeneral2 = nullptr;
    platform::Query *qryGeneral3 = nullptr;
    platform::Query *qryGeneral4 = nullptr;
    platform::Query *qryGeneral5 = nullptr;
    platform::Query *qryGeneral6 = nullptr;
    platform::Query *qryGeneralDuell = nullptr;
    platform::Query *qryGeneralUlmaro = nullptr;

    // One statement, sent unchanged; never raises. With ReturnCursor the rows stay in
    // qryGeneral and the result is their count; otherwise 0. A failure shows the
    // server's text, pauses 1000 ms and gives 0 for a query, -1 for a statement.
    int PerformSQL(const QString &sSql, bool ReturnCursor);
    // As PerformSQL on their own queries, but a failing statement gives 0.
    int PerformSQL2(const QString &sSql, bool ReturnCursor);
    int PerformSQL3(const QString &sSql, bool ReturnCursor);
    int PerformSQL4(const QString &sSql, bool ReturnCursor);
    int PerformSQL5(const QString &sSql, bool ReturnCursor);
    int PerformSQL6(const QString &sSql, bool ReturnCursor);
    int PerformSQLDuell(const QString &sSql, bool ReturnCursor);
    // As PerformSQL on the central database; parameters are parsed there.
    int PerformSQLUlmaro(const QString &sSql, bool ReturnCursor);

    // Runs a script given as lines; a line reading "GO" ends a batch. Raises on the
    // first failing batch (earlier batches stay done); always true otherwise.
    bool ExecuteMultipleSQL(const QStringList &AStringList);
    // The batches ExecuteMultipleSQL sends, in order.
    static QStringList SplitSqlBatches(const QStringList &lines);

    // Explicit ids need no switch on PostgreSQL; switching off sets the table's id
    // sequence past the ids written meanwhile.
    void SetIdentityInsert(const QString &TableName, bool SetOn);

    // The next number of a counter (LEDIGID); usable inside an open transaction. A new
    // counter is created with sDisplayname as its description.
    int GetID(const QString &sName, const QString &sDisplayname = QString());

    // Text functions.
    static QString FloatToSqlStr(double d);
    static QString FiksFnutt(const QString &s);
    static QString FiksDesSym(const QString &s, const QString &fraDesSym, const QString &tilDesSym);
    static QString GetLocalDesSymbole();
    static QString FiksOE(const QString &s);

private:
    int perform(platform::Query *q, platform::Connection &c, const QString &sql, bool cursor,
                int failedStatementResult);
    void dbMainBeforeConnect(platform::Connection &c);
    void dbMainAfterConnect(platform::Connection &c);
    void dbUlmaroBeforeConnect(platform::Connection &c);

    bool IsSQL2000 = false;
};

extern TMaindatamodule *Maindatamodule;
