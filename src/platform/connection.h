#ifndef MOLVEX_PLATFORM_CONNECTION_H
#define MOLVEX_PLATFORM_CONNECTION_H

#include "errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QByteArrayView>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace platform {

struct ReaderPool;

struct ConnectionParameters
{
    QString host;     // a host name, or a folder holding the server's Unix socket
    int port = -1;    // -1: the default
    QString database;
    QString user;     // empty: sign in as the operating-system user (peer)
    QString password;
    // The session's TimeZone (an IANA name), set on every open; empty: the server's.
    QString timeZone;
};

// A connection to a PostgreSQL database through Qt SQL's QPSQL driver. The
// QSqlDatabase itself is made on the first open, in the thread that opens it,
// so objects owning a Connection may be created on another thread.
class Connection
{
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &name() const { return m_name; }
    void setParameters(const ConnectionParameters &p) { m_params = p; }
    const ConnectionParameters &parameters() const { return m_params; }

    // Runs beforeConnect, opens, runs afterConnect. Raises DatabaseError.
    void open();
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    // libpq's handle of the session, for what the driver lacks; null when closed, but
    // there for a session the server has ended (which the driver reports as not open).
    pg_conn *nativeHandle() const;
    // True when the session was open and libpq has seen the server end it.
    bool isBroken() const;
    // Tells this connection's sessions apart: a new value on every successful open,
    // unique in the process (0 before the first), so a connection set up like this one
    // can tell when this one has signed in again (new parameters, new session settings),
    // even where another connection has since taken its place at the same address.
    quint64 generation() const { return m_generation; }

    // Takes over `main`'s parameters and connect hooks and signs in, unless it is still
    // open on what `main`'s current session set up. Raises DatabaseError.
    void openLike(const Connection &main);
    // Open on what `main`'s current session set up (openLike would keep it as it is).
    bool isLike(const Connection &main) const;

    // Connections for readers that keep rows waiting on the server (big grids): each
    // reader has one of its own while it lives, and gives it back when done, so the next
    // reader (a new search window) finds it signed in, with the server's caches warm.
    std::unique_ptr<Connection> takeReader();
    // The pool outlives this connection as long as a reader holds it.
    std::weak_ptr<ReaderPool> readerPool() const { return m_readers; }
    static void giveBackReader(const std::weak_ptr<ReaderPool> &pool,
                               std::unique_ptr<Connection> reader);

    // One statement with named parameters (":name"), prepared. Raises DatabaseError.
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {});
    // The first column of the first row, or an invalid QVariant without rows.
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // Runs a plain write (see isPlainWrite) on a statement this connection keeps prepared
    // for its session, bound by `bind`. The query returned shares that statement's result
    // (its count of rows, its error) until the next run of the same text.
    // Raises DatabaseError.
    QSqlQuery execKept(const QString &sql, const std::function<void(QSqlQuery &)> &bind);
    // An INSERT, UPDATE or DELETE that returns no rows.
    static bool isPlainWrite(const QString &sql);
    // Runs `sql` on a statement kept prepared for this session, bound by `bind`,
    // prepared again once when the server finds it stale. For a statement whose result
    // is read at once, before anything else runs on the connection (the next run of the
    // same text replaces it); finish() the query when done. Raises DatabaseError.
    QSqlQuery &runKept(const QString &sql, const std::function<void(QSqlQuery &)> &bind);
    // The same with named parameters (":name"), bound as exec() binds them.
    QSqlQuery &runKept(const QString &sql, const QVariantMap &params);
    // A statement ("$1" placeholders) prepared on this session through libpq itself, with
    // what the server says it returns: for rows read without the driver. Kept like
    // runKept's. Raises DatabaseError.
    struct NativeStatement
    {
        QByteArray name;
        int params = 0;
        QStringList columns;
        std::vector<unsigned int> types; // the columns' type numbers
    };
    const NativeStatement &keptNative(const QString &sql);
    // Forgets one the server no longer takes (a table changed under it), so that the
    // next keptNative() prepares it afresh.
    void dropNative(const QString &sql);
    // Text sent as it stands, without parameter handling: scripts, DO blocks and
    // function bodies, where the driver's placeholder rewriting would break ":x" in strings.
    void execScript(const QString &sql);
    // Streams rows into a table: `copySql` is the program's own "COPY … FROM STDIN"
    // statement; `next` fills `chunk` with the next piece of the data in the format the
    // statement names (UTF-8) and returns false when there is no more. A raise from
    // `next` ends the COPY unfinished (the server keeps none of its rows) and passes on.
    // Raises DatabaseError. Returns the number of rows the server took.
    qint64 copyIn(const QString &copySql, const std::function<bool(QByteArray &chunk)> &next);

    int transactionDepth() const { return m_depth; }
    bool inTransaction() const { return m_depth > 0; }

    // Hooks run around open (the data modules' BeforeConnect/AfterConnect).
    std::function<void(Connection &)> beforeConnect;
    std::function<void(Connection &)> afterConnect;

    // Turns a driver error into our error type with the server's text, cleaned of the
    // driver's decorations, and the SQLSTATE with its error number.
    static DatabaseError translate(const QSqlError &error);
    // libpq's error of `result`, or the connection's when there is none, translated.
    static DatabaseError nativeError(pg_conn *conn, const pg_result *result);
    static QString cleanServerText(const QString &text);
    // "M3006" → 30006; 0 for the server's own codes.
    static int errorNumber(const QString &sqlState);

private:
    friend class Transaction;
    void begin();
    void commit();
    void rollback();

    QString m_name;
    ConnectionParameters m_params;
    int m_depth = 0;
    bool m_created = false;
    quint64 m_generation = 0;
    quint64 m_likeGeneration = 0; // what openLike() was last set up from
    std::shared_ptr<ReaderPool> m_readers;
    // Statements kept prepared on this session by their text (scalar reads and plain
    // writes): settings, counters, sums and row writes sent again and again are prepared
    // once and then only run.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_kept;
    std::unordered_map<QString, NativeStatement> m_native;
    quint64 m_nativeCount = 0;
    void dropKept();
};

// Idle reader connections of one main connection.
struct ReaderPool
{
    QString baseName;
    std::vector<std::unique_ptr<Connection>> idle;
};

// A value as the statements bind it: a date-time as the wall-clock text it holds, whether
// marked local or UTC (the columns are timestamps without zone in the shop's time), a date as
// its day; anything else unchanged.
QVariant wallClockBindable(const QVariant &v);

// One unit of work: leaving the scope without commit() rolls back. Nested units
// become savepoints, since the driver's transactions do not nest.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();   // raises when the server refuses the commit
    void rollback();
    bool isOpen() const { return m_open; }

private:
    Connection &m_connection;
    int m_level;
    bool m_open = true;
};

// One row of streamRows: the values as the server's text, unconverted.
class RawRow
{
public:
    RawRow(const void *result, int row) : m_result(result), m_row(row) {}
    bool isNull(int column) const;
    QByteArrayView value(int column) const; // empty for null

private:
    const void *m_result;
    int m_row;
};

// Walks the rows of `sql` through a server-side cursor, `packetRows` at a time, so
// that a big result never sits in memory whole and no value goes through QVariant.
// `sql` is the program's own text without parameters. Runs in a transaction (a
// savepoint inside an open one); raises DatabaseError, or what `row` raises.
void streamRows(Connection &connection, const QString &sql, int packetRows,
                const std::function<void(const RawRow &)> &row);

// A statement that may fail without ending the surrounding work: inside a
// transaction it runs in a savepoint, since PostgreSQL otherwise aborts the whole
// transaction on the first error. Raises as `f` does, after rolling the savepoint back.
void withSavepoint(Connection &connection, const std::function<void()> &f);

} // namespace platform

#endif // MOLVEX_PLATFORM_CONNECTION_H
