/*
 * Sends rows to the server through libpq's COPY inside a transaction: copyIn() starts the
 * statement, passes on each piece that `next` fills, ends the copy and commits once the result
 * reports success. A refused or interrupted load leaves by exception before the commit. collect()
 * reads results until none remain, which libpq requires before another command, and refuse() turns
 * a failed result into the exception that Connection::translate makes.
 */
#include "copyin.h"

#include "connection.h"
#include "errors.h"

#include <QSqlError>
#include <libpq-fe.h>
#include <memory>

namespace platform {

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

[[noreturn]] void refuse(PGconn *conn, PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    throw Connection::translate(
        QSqlError(QStringLiteral("Unable to copy"),
                  QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)),
                  QSqlError::StatementError, state ? QString::fromLatin1(state) : QString()));
}

// The final result of the statement sent last, the others drained.
ResultPtr collect(PGconn *conn)
{
    // The first result is kept unless a later one is a fatal error, which then replaces it.
    ResultPtr last(nullptr, &PQclear);
    while (PGresult *r = PQgetResult(conn))
        if (!last || PQresultStatus(r) == PGRES_FATAL_ERROR)
            last.reset(r);
        else
            PQclear(r);
    return last;
}

} // namespace

void copyIn(Connection &connection, const QString &copyStatement,
            const std::function<bool(QByteArray &rows)> &next)
{
    Transaction tx(connection);
    PGconn *conn = connection.nativeHandle();
    if (!conn)
        throw Error(QStringLiteral("Ingen forbindelse til databasen"));
    {
        ResultPtr r(PQexec(conn, copyStatement.toUtf8().constData()), &PQclear);
        if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN)
            refuse(conn, r.get());
    }
    QByteArray rows;
    bool sent = true;
    try {
        while (sent && next(rows)) {
            if (!rows.isEmpty())
                sent = PQputCopyData(conn, rows.constData(), int(rows.size())) == 1;
            rows.clear();
        }
    } catch (...) {
        // End the copy so the session is usable again; the transaction rolls it back.
        PQputCopyEnd(conn, "avbrutt");
        collect(conn);
        throw;
    }
    // An error text here makes the server fail the statement, so a piece that could not be sent
    // ends in refuse() below.
    PQputCopyEnd(conn, sent ? nullptr : "avbrutt");
    ResultPtr r = collect(conn);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        refuse(conn, r.get());
    tx.commit();
}

} // namespace platform
