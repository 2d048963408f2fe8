#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <vector>

class TMaindatamodule;

// What the login window shows while the schema is brought up to date (the notice
// panel lOppdater). The upgrade calls it when a window registered one; tests pass null.
struct TDatabaseUpgradeView
{
    virtual ~TDatabaseUpgradeView() = default;
    virtual void showNotice() = 0;
    virtual void hideNotice() = 0;
};

// Brings the shop database to the version this program knows, one numbered step at a
// time inside one transaction, then runs the scripts of every login.
class TDatabaseUpgrade
{
public:
    static constexpr int TargetVersion = 445;
    static constexpr int BaseVersion = 32; // the version of a database made of the base alone
    static constexpr int NoReset = INT_MIN;

    enum class StepKind {
        Script,             // the step's script, batches split at "GO" lines
        SingleStatement,    // the step's script sent as one statement
        ScriptThenView,     // the script, then the vehicle-register view where none is a table
        RegistryThenScript, // a stored layout deleted in two named databases, then the script
        Statement,          // one statement of its own
        Counter,            // a counter row created through GetID
        Registry,           // a stored layout deleted from the user's settings
        ProgramFolderPaths, // the import paths set to the program folder
        VersionOnly,        // nothing but the version write
    };

    struct Step
    {
        int number;
        const char *script; // base name of db/steps/NNN_<script>.sql, or null
        StepKind kind;
        const char *text; // statement, counter name or settings key, by kind
        int resetMenues;  // the value the step gives ResetMenues, or NoReset
    };

    // Every step, in ascending order.
    static const std::vector<Step> &Steps();
    // The resource path of a step's script (":/db/steps/NNN_<script>.sql").
    static QString ScriptPath(const Step &step);
    static QString LoginScriptPath(const QString &name);
    // The lines of a script; raises naming the file when it is missing.
    static QStringList ReadScript(const QString &path);

    TDatabaseUpgrade(TMaindatamodule &dm, TDatabaseUpgradeView *view);

    // Set by the caller before the upgrade.
    bool StandardInstalled = false;
    bool DekkInstalled = false;
    QString ProgramFolder; // ends with a path separator
    // Told after every step that ran (its number); may be empty.
    std::function<void(int step)> StepDone;

    // Read by the caller afterwards.
    double CurrentDbVersion = 0;
    int ResetMenues = -2;
    bool AskForDownload = false;
    bool TerminateRequested = false;

    // Raises when a step fails (after telling the user and rolling back) and when the
    // database has no settings row.
    void UpgradeDatabase();

    // The steps the last run performed, in order.
    const QList<int> &StepsRun() const { return m_stepsRun; }

private:
    void RunStatement(const QString &sql);
    void RunStep(const Step &step);
    void RunLoginScripts();
    bool CentrallyManaged();

    TMaindatamodule &m_dm;
    TDatabaseUpgradeView *m_view;
    QList<int> m_stepsRun;
};
