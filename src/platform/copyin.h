#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

class Connection;

// Bulk loads through COPY … FROM STDIN on the connection's libpq handle, in COPY's text
// format (the caller escapes backslash, tab and line ends of text values). `copyStatement` is the
// program's own text (never input). `next` fills the next piece of rows and answers false when
// there are no more. Runs in a transaction (a savepoint inside an open one); raises DatabaseError
// with the server's refusal, and nothing of the load stays.
void copyIn(Connection &connection, const QString &copyStatement,
            const std::function<bool(QByteArray &rows)> &next);

} // namespace platform
