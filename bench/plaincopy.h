#pragma once

// The yardstick of the file-writing benchmarks: a plain COPY of a query to a file,
// straight from libpq.
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace bench {

inline void plainCopyToFile(benchmark::State &state, pg_conn *c, const QByteArray &query,
                            const QString &file)
{
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QByteArray copy = "copy (" + query + ") to stdout";
    PGresult *r = PQexec(c, copy.constData());
    if (PQresultStatus(r) != PGRES_COPY_OUT)
        state.SkipWithError(PQerrorMessage(c));
    PQclear(r);
    char *buf = nullptr;
    int n;
    while ((n = PQgetCopyData(c, &buf, 0)) > 0) {
        out.write(buf, n);
        PQfreemem(buf);
    }
    while ((r = PQgetResult(c)) != nullptr)
        PQclear(r);
}

} // namespace bench
