#include "connection.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QThread>
#include <libpq-fe.h>
#include <ctime>
#include <memory>

namespace platform {

namespace {
QAtomicInteger<quint64> g_sessions;

#ifndef Q_OS_WIN
// Every timestamp the driver reads becomes a local time, and with TZ unset the C library
// looks at /etc/localtime again for each conversion (a file lookup per date, several per
// row of a big list). Naming the same file in TZ keeps the zone it would have read and
// lets the library keep it. Done while the library loads, before any thread exists.
// Not on Windows: there TZ is a zone rule, and a file name in it would mean UTC.
void keepLocalZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
Q_CONSTRUCTOR_FUNCTION(keepLocalZone)
#endif

// Idle readers kept signed in per main connection; more go.
constexpr size_t kIdleReaders = 2;
} // namespace

Connection::Connection(QString name)
    : m_name(std::move(name)), m_readers(std::make_shared<ReaderPool>())
{
    m_readers->baseName = m_name + QStringLiteral(".reader");
}

Connection::~Connection()
{
    dropKept();
    if (m_created) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::open()
{
    if (beforeConnect)
        beforeConnect(*this);
    if (!m_created) {
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_created = true;
    }
    dropKept(); // prepared on the session that ends here
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    db.setHostName(m_params.host);
    db.setPort(m_params.port);
    db.setDatabaseName(m_params.database);
    db.setUserName(m_params.user);
    db.setPassword(m_params.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=15;application_name=Molvex"));
    if (!db.open())
        throw translate(db.lastError());
    m_depth = 0;
    if (!m_params.timeZone.isEmpty()) {
        // The server's timestamps (now(), localtimestamp, current_date) are the shop's
        // local time whatever zone the server itself runs in.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select set_config('TimeZone', ?, false)"));
        q.addBindValue(m_params.timeZone);
        if (!q.exec()) {
            const QSqlError err = q.lastError();
            db.close();
            throw translate(err);
        }
    }
    if (afterConnect)
        afterConnect(*this);
    m_generation = ++g_sessions;
}

bool Connection::isLike(const Connection &main) const
{
    return isOpen() && m_likeGeneration != 0 && m_likeGeneration == main.generation();
}

void Connection::openLike(const Connection &main)
{
    if (isLike(main))
        return;
    setParameters(main.parameters());
    beforeConnect = main.beforeConnect;
    afterConnect = main.afterConnect;
    open();
    m_likeGeneration = main.generation();
}

std::unique_ptr<Connection> Connection::takeReader()
{
    ReaderPool &pool = *m_readers;
    if (!pool.idle.empty()) {
        std::unique_ptr<Connection> r = std::move(pool.idle.back());
        pool.idle.pop_back();
        return r;
    }
    // Numbered for the whole process: a reader may outlive a connection of its name.
    static QAtomicInteger<quint64> made;
    return std::make_unique<Connection>(pool.baseName + QString::number(++made));
}

void Connection::giveBackReader(const std::weak_ptr<ReaderPool> &pool,
                                std::unique_ptr<Connection> reader)
{
    const std::shared_ptr<ReaderPool> p = pool.lock();
    // A reader still in a transaction (a reading it could not end) is not handed on.
    if (!p || !reader || !reader->isOpen() || p->idle.size() >= kIdleReaders)
        return;
    if (PGconn *conn = reader->nativeHandle(); !conn || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return;
    p->idle.push_back(std::move(reader));
}

void Connection::close()
{
    dropKept();
    if (!m_created)
        return;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    m_depth = 0;
}

void Connection::dropKept()
{
    m_kept.clear();
    m_native.clear(); // they end with the session
}

pg_conn *Connection::nativeHandle() const
{
    if (!m_created)
        return nullptr;
    // Not through isOpen(): the driver reports a session the server has ended as closed,
    // and it is that session's state that is asked for.
    QSqlDatabase db = database();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

bool Connection::isBroken() const
{
    PGconn *conn = nativeHandle();
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

bool Connection::isOpen() const
{
    return m_created && database().isOpen();
}

namespace {

// A kept statement still holds the last run's values: every placeholder is emptied
// first, so one that this run leaves out is null, as on a fresh statement.
void bindNamed(QSqlQuery &q, const QVariantMap &params)
{
    for (qsizetype i = 0, n = q.boundValues().size(); i < n; ++i)
        q.bindValue(int(i), QVariant());
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString key =
            it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(key, wallClockBindable(it.value()));
    }
}

} // namespace

QSqlQuery Connection::exec(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(database());
    if (params.isEmpty()) {
        // Nothing to bind: sent as it stands, one round trip instead of a statement
        // prepared, run and deallocated.
        if (!q.exec(sql))
            throw translate(q.lastError());
        return q;
    }
    // A write reads nothing back but its count: its statement is kept for the next one.
    if (isPlainWrite(sql))
        return execKept(sql, [&](QSqlQuery &k) { bindNamed(k, params); });
    if (!q.prepare(sql))
        throw translate(q.lastError());
    bindNamed(q, params);
    if (!q.exec())
        throw translate(q.lastError());
    return q;
}

QVariant wallClockBindable(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        // Wall-clock text: the columns are timestamps without zone in the shop's time,
        // and the driver would otherwise send the value with the workstation's offset.
        if (v.isNull())
            return QVariant(QMetaType(QMetaType::QString));
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QDate:
        if (v.isNull())
            return QVariant(QMetaType(QMetaType::QString));
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QString:
        // The server keeps no NUL in a text, and the driver would cut the value there
        // without a word: refused, so that nothing is stored other than it was typed.
        if (v.toString().contains(QChar(u'\0')))
            throw Error(QStringLiteral("Teksten inneholder et tegn som ikke kan lagres "
                                       "(tegnkode 0). Fjern tegnet og prøv igjen."));
        return v;
    default:
        return v;
    }
}

bool Connection::isPlainWrite(const QString &sql)
{
    const QStringView head = QStringView(sql).trimmed().left(6);
    const bool write = head.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0 ||
                       head.compare(QLatin1String("update"), Qt::CaseInsensitive) == 0 ||
                       head.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    return write && !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive);
}

QSqlQuery &Connection::runKept(const QString &sql, const std::function<void(QSqlQuery &)> &bind)
{
    auto found = m_kept.find(sql);
    const bool reused = found != m_kept.end();
    if (!reused) {
        // A bound on what one session keeps; a text built with values in it (which no
        // caller should send) would otherwise grow the list without end.
        constexpr size_t kKept = 200;
        if (m_kept.size() >= kKept)
            m_kept.clear();
        found = m_kept.emplace(sql, nullptr).first;
    }
    std::unique_ptr<QSqlQuery> &kept = found->second;
    const auto prepare = [&] {
        kept = std::make_unique<QSqlQuery>(database());
        // The rows come as one result (the driver's row-by-row mode costs a result of
        // its own per row), read once and released; numbers as doubles.
        kept->setForwardOnly(false);
        kept->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!kept->prepare(sql)) {
            const QSqlError error = kept->lastError();
            m_kept.erase(sql);
            throw translate(error);
        }
    };
    const auto run = [&] {
        bind(*kept);
        return kept->exec();
    };
    if (!reused)
        prepare();
    bool ok = run();
    if (!ok && reused) {
        // Stale on the server (a table's columns changed under it, the statement gone):
        // prepared afresh once. Any other failure is the statement's own.
        const QString state = kept->lastError().nativeErrorCode();
        if (state == QLatin1String("0A000") || state == QLatin1String("26000")) {
            prepare();
            ok = run();
        }
    }
    if (!ok) {
        const QSqlError error = kept->lastError();
        m_kept.erase(sql);
        throw translate(error);
    }
    return *kept;
}

QSqlQuery &Connection::runKept(const QString &sql, const QVariantMap &params)
{
    return runKept(sql, [&](QSqlQuery &k) { bindNamed(k, params); });
}

QSqlQuery Connection::execKept(const QString &sql,
                               const std::function<void(QSqlQuery &)> &bind)
{
    Q_ASSERT(isPlainWrite(sql));
    QSqlQuery &kept = runKept(sql, bind);
    // The caller reads the write's count and error from the statement kept here; a
    // copy shares that result, which is what is wanted (nothing else reads it).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QSqlQuery(kept);
    QT_WARNING_POP
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &params)
{
    if (params.isEmpty()) {
        QSqlQuery q = exec(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }
    QSqlQuery &q = runKept(sql, params);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

void Connection::execScript(const QString &sql)
{
    // The driver looks only at the first result of a text of several statements, so a
    // later statement's failure would pass as success. libpq's PQexec on the driver's
    // handle stops at the first failing statement and returns its error.
    QSqlDatabase db = database();
    PGconn *conn = nativeHandle();
    // While a forward-only query is still being walked a command is in progress on the
    // connection; the driver's own path finishes that query first.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw translate(q.lastError());
        return;
    }
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(conn, sql.toUtf8().constData()), &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return;
    throw nativeError(conn, result.get());
}

DatabaseError Connection::nativeError(pg_conn *conn, const pg_result *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    return translate(QSqlError(QStringLiteral("Unable to execute statement"), text,
                               QSqlError::StatementError,
                               state ? QString::fromLatin1(state) : QString()));
}

// Gives a statement prepared through libpq back to the server.
static void deallocate(PGconn *conn, const QByteArray &name)
{
    PQclear(PQexec(conn, QByteArray("DEALLOCATE " + name).constData()));
}

const Connection::NativeStatement &Connection::keptNative(const QString &sql)
{
    if (const auto found = m_native.find(sql); found != m_native.end())
        return found->second;
    PGconn *conn = nativeHandle();
    if (!conn)
        throw nativeError(nullptr, nullptr);
    using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;
    // The same bound as runKept's, the statements given back to the server.
    constexpr size_t kKept = 200;
    if (m_native.size() >= kKept) {
        for (const auto &[text, st] : m_native)
            deallocate(conn, st.name);
        m_native.clear();
    }
    NativeStatement st;
    st.name = "mvx_s" + QByteArray::number(++m_nativeCount);
    const QByteArray text = sql.toUtf8();
    ResultPtr prepared(PQprepare(conn, st.name.constData(), text.constData(), 0, nullptr),
                       &PQclear);
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        throw nativeError(conn, prepared.get());
    ResultPtr described(PQdescribePrepared(conn, st.name.constData()), &PQclear);
    if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
        DatabaseError error = nativeError(conn, described.get());
        deallocate(conn, st.name);
        throw error;
    }
    st.params = PQnparams(described.get());
    for (int i = 0; i < PQnfields(described.get()); ++i) {
        st.columns << QString::fromUtf8(PQfname(described.get(), i));
        st.types.push_back(PQftype(described.get(), i));
    }
    return m_native.emplace(sql, std::move(st)).first->second;
}

void Connection::dropNative(const QString &sql)
{
    const auto found = m_native.find(sql);
    if (found == m_native.end())
        return;
    if (PGconn *conn = nativeHandle(); conn && PQtransactionStatus(conn) == PQTRANS_IDLE)
        deallocate(conn, found->second.name);
    m_native.erase(found);
}

qint64 Connection::copyIn(const QString &copySql,
                          const std::function<bool(QByteArray &chunk)> &next)
{
    PGconn *conn = nativeHandle();
    if (!conn)
        throw translate(QSqlError(QStringLiteral("Unable to copy"),
                                  QStringLiteral("Forbindelsen til databasen er ikke åpen."),
                                  QSqlError::ConnectionError));
    using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;
    const auto fail = [](PGresult *r, PGconn *c) {
        const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        return translate(QSqlError(QStringLiteral("Unable to copy"),
                                   QString::fromUtf8(r ? PQresultErrorMessage(r)
                                                       : PQerrorMessage(c)),
                                   QSqlError::StatementError,
                                   state ? QString::fromLatin1(state) : QString()));
    };
    // Every result of the statement is read, so the session is idle again afterwards.
    const auto finish = [&]() -> ResultPtr {
        ResultPtr last(nullptr, &PQclear);
        while (PGresult *r = PQgetResult(conn)) {
            if (!last || PQresultStatus(r) != PGRES_COMMAND_OK)
                last.reset(r);
            else
                PQclear(r);
        }
        return last;
    };
    {
        ResultPtr start(PQexec(conn, copySql.toUtf8().constData()), &PQclear);
        if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN)
            throw fail(start.get(), conn);
    }
    QByteArray chunk;
    try {
        for (;;) {
            chunk.clear();
            const bool more = next(chunk);
            if (!chunk.isEmpty()
                && PQputCopyData(conn, chunk.constData(), int(chunk.size())) != 1) {
                finish();
                throw fail(nullptr, conn);
            }
            if (!more)
                break;
        }
    } catch (...) {
        // Ended unfinished: the server rolls the statement back.
        PQputCopyEnd(conn, "avbrutt av programmet");
        finish();
        throw;
    }
    if (PQputCopyEnd(conn, nullptr) != 1) {
        finish();
        throw fail(nullptr, conn);
    }
    ResultPtr last = finish();
    if (!last || PQresultStatus(last.get()) != PGRES_COMMAND_OK)
        throw fail(last.get(), conn);
    return QByteArray(PQcmdTuples(last.get())).toLongLong();
}

void Connection::begin()
{
    if (m_depth == 0) {
        if (!database().transaction())
            throw translate(database().lastError());
    } else {
        execScript(QStringLiteral("SAVEPOINT mvx_sp_%1").arg(m_depth));
    }
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1) {
        QSqlDatabase db = database();
        const bool ok = db.commit();
        m_depth = 0;
        if (!ok)
            throw translate(db.lastError());
    } else {
        --m_depth;
        execScript(QStringLiteral("RELEASE SAVEPOINT mvx_sp_%1").arg(m_depth));
    }
}

void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1) {
        m_depth = 0;
        database().rollback();
    } else {
        --m_depth;
        QSqlQuery q(database());
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT mvx_sp_%1").arg(m_depth));
        q.exec(QStringLiteral("RELEASE SAVEPOINT mvx_sp_%1").arg(m_depth));
    }
}

int Connection::errorNumber(const QString &sqlState)
{
    static const QRegularExpression own(QStringLiteral("^M([0-9])([0-9]{3})$"));
    const auto m = own.match(sqlState);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toInt() * 10000 + m.captured(2).toInt();
}

QString Connection::cleanServerText(const QString &text)
{
    QStringList kept;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression severity(
        QStringLiteral("^(ERROR|FATAL|PANIC|WARNING|NOTICE):\\s+"));
    for (QString line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        // Context, position and query echo lines are for developers, not for users.
        if (t.startsWith(QLatin1String("CONTEXT:")) || t.startsWith(QLatin1String("LINE ")) ||
            t.startsWith(QLatin1String("QUERY:")) || t.startsWith(QLatin1String("HINT:")) ||
            t.startsWith(QLatin1String("PL/pgSQL")) || t.startsWith(QLatin1String("SQL ")) ||
            t.startsWith(QLatin1Char('^')))
            continue;
        if (!kept.isEmpty() && t.startsWith(QLatin1String("DETAIL:")))
            continue;
        line = t;
        line.remove(severity);
        kept << line;
        break; // the primary message is the first line that remains
    }
    QString result = kept.join(QLatin1Char('\n'));
    // The driver adds the SQLSTATE in brackets at the end ("… (M3006)").
    static const QRegularExpression bracket(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    result.remove(bracket);
    return result.trimmed();
}

DatabaseError Connection::translate(const QSqlError &error)
{
    QString server = error.databaseText();
    if (server.trimmed().isEmpty())
        server = error.driverText();
    const QString clean = cleanServerText(server);
    const QString state = error.nativeErrorCode();
    return DatabaseError(clean.isEmpty() ? error.text() : clean, state, server,
                         errorNumber(state));
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection), m_level(connection.transactionDepth())
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

void Transaction::commit()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.commit();
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // A reconnect or an outer rollback may already have ended us.
    if (m_connection.transactionDepth() > m_level)
        m_connection.rollback();
}

void withSavepoint(Connection &connection, const std::function<void()> &f)
{
    if (!connection.inTransaction()) {
        f();
        return;
    }
    Transaction sp(connection);
    f();
    sp.commit();
}

bool RawRow::isNull(int column) const
{
    return PQgetisnull(static_cast<const PGresult *>(m_result), m_row, column) != 0;
}

QByteArrayView RawRow::value(int column) const
{
    const auto *r = static_cast<const PGresult *>(m_result);
    return QByteArrayView(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column));
}

void streamRows(Connection &connection, const QString &sql, int packetRows,
                const std::function<void(const RawRow &)> &row)
{
    using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;
    Transaction tx(connection);
    PGconn *conn = connection.nativeHandle();
    if (!conn)
        throw Error(QStringLiteral("Ingen forbindelse til databasen"));
    auto check = [conn](const ResultPtr &r) {
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            return;
        const char *state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        throw Connection::translate(QSqlError(
            QStringLiteral("Unable to execute statement"),
            QString::fromUtf8(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn)),
            QSqlError::StatementError, state ? QString::fromLatin1(state) : QString()));
    };
    const QByteArray declare =
        "DECLARE molvex_strom NO SCROLL CURSOR FOR " + sql.trimmed().toUtf8();
    check(ResultPtr(PQexec(conn, declare.constData()), &PQclear));
    const int packet = std::max(1, packetRows);
    const QByteArray fetch =
        "FETCH FORWARD " + QByteArray::number(packet) + " FROM molvex_strom";
    // The answer of the statement sent last; one statement gives one result.
    auto collect = [conn] {
        ResultPtr last(nullptr, &PQclear);
        while (PGresult *r = PQgetResult(conn))
            if (!last)
                last.reset(r);
            else
                PQclear(r);
        return last;
    };
    ResultPtr r(PQexec(conn, fetch.constData()), &PQclear);
    check(r);
    for (;;) {
        const int n = PQntuples(r.get());
        const bool more = n == packet;
        // The server reads the next packet while this one is handed on.
        const bool sent = more && PQsendQuery(conn, fetch.constData()) == 1;
        if (more && !sent)
            check(ResultPtr(nullptr, &PQclear));
        try {
            for (int i = 0; i < n; ++i)
                row(RawRow(r.get(), i));
        } catch (...) {
            if (sent)
                collect();
            throw;
        }
        if (!more)
            break;
        r = collect();
        check(r);
    }
    check(ResultPtr(PQexec(conn, "CLOSE molvex_strom"), &PQclear));
    tx.commit();
}

} // namespace platform
