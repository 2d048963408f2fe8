/*
 * Holds the program's two database connections, the shared queries on them and helpers for SQL and
 * URL text. On the main connection, the before-connect hook turns server name, database and user
 * into parameters, and the after-connect hook settles the shop's time zone for clock and session.
 * The PerformSQL methods each hand their own query to perform, which runs the statement, shows a
 * failure to the user and answers with a number. A result can then be read from that query until
 * it is used again.
 */
#include "Maindatamodule.h"

#include "platform/clock.h"
#include "platform/data/query.h"
#include "platform/localserver.h"
#include "platform/pause.h"
#include "platform/prompt.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <atomic>

// The constructor does not set this; the destructor clears it only when it still points to the
// module being destroyed.
TMaindatamodule *Maindatamodule = nullptr;

namespace {
std::atomic<int> g_instance{0};
}

TMaindatamodule::TMaindatamodule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Maindatamodule"));
    const int n = ++g_instance;
    // Connection names are process-wide; a second module (tests) gets its own.
    const QString suffix = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
    // The first module gets dbMain and the second dbMain-2. The counter never goes down, so a
    // destroyed module's name is not taken again.
    dbMain = std::make_unique<platform::Connection>(QStringLiteral("dbMain") + suffix);
    dbUlmaro = std::make_unique<platform::Connection>(QStringLiteral("dbUlmaro") + suffix);
    dbMain->beforeConnect = [this](platform::Connection &c) { dbMainBeforeConnect(c); };
    dbMain->afterConnect = [this](platform::Connection &c) { dbMainAfterConnect(c); };
    dbUlmaro->beforeConnect = [this](platform::Connection &c) { dbUlmaroBeforeConnect(c); };

    HTTP.followRedirects = true;
    HTTP.keepCookies = true;
    HTTP.contentType = QStringLiteral("text/html");
    HTTP.accept = QStringLiteral("text/html, */*");
    HTTP.userAgent = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
    HTTP.encodeParameters = true;

    // The queries on dbMain get finished SQL text. With the parameter check off, a colon in it, as
    // in a time or a ::text cast, is not taken for a parameter.
    auto scratch = [this](const char *name, platform::Connection *c, bool paramCheck) {
        auto *q = new platform::Query(c, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setParamCheck(paramCheck);
        return q;
    };
    qryGeneral = scratch("qryGeneral", dbMain.get(), false);
    qryGeneral2 = scratch("qryGeneral2", dbMain.get(), false);
    qryGeneral3 = scratch("qryGeneral3", dbMain.get(), false);
    qryGeneral4 = scratch("qryGeneral4", dbMain.get(), false);
    qryGeneral5 = scratch("qryGeneral5", dbMain.get(), false);
    qryGeneral6 = scratch("qryGeneral6", dbMain.get(), false);
    qryGeneralDuell = scratch("qryGeneralDuell", dbMain.get(), false);
    qryGeneralUlmaro = scratch("qryGeneralUlmaro", dbUlmaro.get(), true);
    createSettingsDatasets();
    createUlmaroDatasets();
    createMotorvognDatasets();
    createStemplingDatasets();
    createLeverandorDatasets();
    createSmsQueues();
    createDekkhotellDatasets();
}

TMaindatamodule::~TMaindatamodule()
{
    // The queries go before the connections they run on.
    for (auto *q : {qryGeneral, qryGeneral2, qryGeneral3, qryGeneral4, qryGeneral5, qryGeneral6,
                    qryGeneralDuell, qryGeneralUlmaro})
        delete q;
    if (Maindatamodule == this)
        Maindatamodule = nullptr;
    ClearMotorvognHooks();
}

// Sorts the server name into four forms: blank, (lokal) or (local) means the workstation's own
// server, started if needed and reached by its socket folder; a leading slash is a socket folder
// as given; a host may carry a port; anything else is a plain host.
void TMaindatamodule::ApplyServerName(const QString &server, platform::ConnectionParameters &p)
{
    const QString s = server.trimmed();
    // -1 means no port was named, and stays so in every form but host with port.
    p.port = -1;
    if (s.isEmpty() || s.compare(QLatin1String("(lokal)"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0) {
        platform::LocalServer local = platform::LocalServer::workstation();
        local.ensureRunning();
        p.host = local.socketDir();
        return;
    }
    if (s.startsWith(QLatin1Char('/'))) {
        p.host = s;
        return;
    }
    // Splits at the last colon or comma: both db1:5433 and db1,5433 give host db1 and port 5433.
    static const QRegularExpression withPort(QStringLiteral("^(.+)[:,]([0-9]{1,5})$"));
    const auto m = withPort.match(s);
    if (m.hasMatch()) {
        p.host = m.captured(1).trimmed();
        p.port = m.captured(2).toInt();
    } else {
        p.host = s;
    }
}


// Reads sServer, sDatabase, sUserName and sPassword at the moment of connecting, so they must be
// set before dbMain is opened.
void TMaindatamodule::dbMainBeforeConnect(platform::Connection &c)
{
    platform::ConnectionParameters p;
    ApplyServerName(sServer, p);
    p.database = sDatabase;
    // An empty user name signs in as the operating-system user (peer), in place of
    // Windows authentication; the password then plays no part.
    p.user = sUserName;
    p.password = sUserName.isEmpty() ? QString() : sPassword;
    // The server writes its timestamps in the shop's zone, as the program's clock does.
    p.timeZone = QString::fromLatin1(platform::ShopClock::zone().id());
    c.setParameters(p);
}

void TMaindatamodule::dbMainAfterConnect(platform::Connection &c)
{
    c.scalar(QStringLiteral("select version()"));
    IsSQL2000 = true;
    // The shop's own time zone, when its settings name one, for the clock and this session.
    QString zone;
    try {
        // Read by name from the row, so that a database not yet upgraded answers null.
        zone = c.scalar(QStringLiteral("select to_jsonb(i) ->> 'in_tidssone' from innstill i "
                                       "order by in_id limit 1"))
                   .toString()
                   .trimmed();
    } catch (const std::exception &) {
        return; // a database without settings yet (the set-up wizard's)
    }
    // A blank setting means the default zone, not the current one; otherwise a zone taken from a
    // database opened earlier would linger.
    if (zone.isEmpty())
        zone = QString::fromLatin1(platform::ShopClock::defaultZoneId());
    // The session was opened in the clock's zone, so nothing is sent when the setting agrees. The
    // session follows only after the name is accepted and the clock has taken it, which keeps the
    // two in step. The false makes the setting last beyond the current transaction.
    if (zone != QString::fromLatin1(platform::ShopClock::zone().id()) && GyldigTidssone(zone) &&
        platform::ShopClock::setZone(zone.toLatin1()))
        c.scalar(QStringLiteral("select set_config('TimeZone', :zone, false)"),
                 {{QStringLiteral("zone"), zone}});
}

// With a cursor the answer is the record count, and 0 on failure, the same as for an empty result.
// Without one it is 0 on success and failedStatementResult on failure: -1 from PerformSQL and
// PerformSQLUlmaro, 0 from the others.
int TMaindatamodule::perform(platform::Query *q, platform::Connection &c, const QString &sql,
                             bool cursor, int failedStatementResult)
{
    q->close();
    q->setSql(sql);
    try {
        if (cursor) {
            // Inside a transaction a failure must not abort the caller's work.
            if (c.inTransaction()) {
                platform::Transaction sp(c);
                q->open();
                sp.commit();
            } else {
                q->open();
            }
            return q->recordCount();
        }
        // PostgreSQL refuses further statements in a transaction after one fails; the savepoint
        // keeps the caller's transaction usable.
        platform::withSavepoint(c, [&] { q->execSql(); });
        return 0;
    } catch (const std::exception &e) {
        // The failure ends here: the user sees the message, the program waits a second, and the
        // caller learns of it only through the return value.
        q->close();
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
        return cursor ? 0 : failedStatementResult;
    }
}

// Each variant has its own query, so a loop over one result can run statements through another
// variant, while a second call to the same one closes the first result.
int TMaindatamodule::PerformSQL(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneral, *dbMain, sSql, ReturnCursor, -1);
}

int TMaindatamodule::PerformSQL2(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneral2, *dbMain, sSql, ReturnCursor, 0);
}

int TMaindatamodule::PerformSQL3(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneral3, *dbMain, sSql, ReturnCursor, 0);
}

int TMaindatamodule::PerformSQL4(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneral4, *dbMain, sSql, ReturnCursor, 0);
}

int TMaindatamodule::PerformSQL5(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneral5, *dbMain, sSql, ReturnCursor, 0);
}

int TMaindatamodule::PerformSQL6(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneral6, *dbMain, sSql, ReturnCursor, 0);
}

int TMaindatamodule::PerformSQLDuell(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneralDuell, *dbMain, sSql, ReturnCursor, 0);
}

// Runs on dbUlmaro, and its query is the one created with the parameter check on.
int TMaindatamodule::PerformSQLUlmaro(const QString &sSql, bool ReturnCursor)
{
    return perform(qryGeneralUlmaro, *dbUlmaro, sSql, ReturnCursor, -1);
}

// A batch ends at a line holding only GO, in either case. The lines "a", "GO", "", "GO", "b" give
// two batches, a and b: blank lines are dropped and an empty batch is not added. Kept lines retain
// their indentation.
QStringList TMaindatamodule::SplitSqlBatches(const QStringList &lines)
{
    QStringList batches;
    QStringList batch;
    auto flush = [&] {
        if (!batch.isEmpty())
            batches << batch.join(QLatin1Char('\n'));
        batch.clear();
    };
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            flush();
        else if (!t.isEmpty())
            batch << line;
    }
    // The last batch needs no closing GO.
    flush();
    return batches;
}

// Opens no transaction, so batches run before a failure are undone only if the caller has one
// open. The return value is true whenever the loop completes; a failure can show only as an
// exception.
bool TMaindatamodule::ExecuteMultipleSQL(const QStringList &AStringList)
{
    // Scripts run unprepared: their strings and function bodies may hold colons.
    for (const QString &batch : SplitSqlBatches(AStringList))
        dbMain->execScript(batch);
    return true;
}

// Call it with false after the explicit ids are written, since the sequences are set from the
// highest id present at that time. With 57 as the highest, setval(..., 58, false) makes the next
// id 58; an empty table starts at 1.
void TMaindatamodule::SetIdentityInsert(const QString &TableName, bool SetOn)
{
    // Happens for true as well, so a result opened by PerformSQL is lost either way.
    qryGeneral->close();
    if (SetOn)
        return; // explicit ids are always accepted
    // Set every identity sequence of the table past the ids written meanwhile. The
    // statements are made by the server from its own catalogue (quoted identifiers), as
    // one script; a table without an identity column gives none. Only an identity column
    // or one with a default (a serial's) can own a sequence.
    const QString statements =
        dbMain
            ->scalar(QStringLiteral(
                         "select string_agg(format('select setval(%L, coalesce((select max(%I) "
                         "from %s), 0) + 1, false)', pg_get_serial_sequence(c.oid::regclass::text, "
                         "a.attname), a.attname, c.oid::regclass), '; ' order by a.attnum) "
                         "from pg_class c join pg_attribute a on a.attrelid = c.oid "
                         "where c.oid = to_regclass(lower(:t)) and a.attnum > 0 and not a.attisdropped "
                         "and (a.attidentity <> '' or a.atthasdef) "
                         "and pg_get_serial_sequence(c.oid::regclass::text, a.attname) is not null"),
                     {{QStringLiteral("t"), TableName}})
            .toString();
    // Empty also when to_regclass finds no such table, so an unknown name does nothing.
    if (!statements.isEmpty())
        dbMain->execScript(statements);
}

// Keeps 15 significant digits, so 0.1 + 0.2 is written 0.3. QString::number ignores the locale,
// and large values come in exponent form, such as 1e+20.
QString TMaindatamodule::FloatToSqlStr(double d)
{
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// Removes apostrophes instead of doubling them: O'Hara becomes OHara.
QString TMaindatamodule::FiksFnutt(const QString &s)
{
    QString r = s;
    r.remove(QLatin1Char('\''));
    return r;
}

// Keeps digits, minus signs and the decimal symbol and drops the rest: with "," to ".", "kr 1
// 234,50" gives "1234.50". Each character is compared alone, so both symbols must be one character
// long.
QString TMaindatamodule::FiksDesSym(const QString &s, const QString &fraDesSym,
                                    const QString &tilDesSym)
{
    QString r;
    for (QChar c : s) {
        const QString ch(c);
        if (ch == fraDesSym || ch == tilDesSym)
            r += tilDesSym;
        else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            r += c;
    }
    return r;
}

QString TMaindatamodule::GetLocalDesSymbole()
{
    return QLocale().decimalPoint();
}

// Writes the Norwegian letters as their Latin-1 bytes, not as UTF-8: "blå bil" becomes
// "bl%E5%20bil". Tabs and line breaks also become %20. Other characters pass unchanged, a percent
// sign included, so text already encoded is not encoded twice.
QString TMaindatamodule::FiksOE(const QString &s)
{
    QString r;
    for (QChar c : s) {
        if (c.unicode() <= 32)
            r += QStringLiteral("%20");
        else if (c == QChar(0xC5))
            r += QStringLiteral("%C5");
        else if (c == QChar(0xC6))
            r += QStringLiteral("%C6");
        else if (c == QChar(0xD8))
            r += QStringLiteral("%D8");
        else if (c == QChar(0xE5))
            r += QStringLiteral("%E5");
        else if (c == QChar(0xE6))
            r += QStringLiteral("%E6");
        else if (c == QChar(0xF8))
            r += QStringLiteral("%F8");
        else
            r += c;
    }
    return r;
}
