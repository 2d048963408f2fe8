#pragma once

#include <QByteArray>
#include <QString>

// What the JSON clients of the outside services share.
namespace jsontjeneste {

// The answer as the services' ASCII reading gives it: every character outside ASCII
// becomes "?" (a cabinet named "Skap Bø" arrives as "Skap B?").
QByteArray somAscii(const QByteArray &body);

// A line of "errorlog.txt": failures of these services are the log's, never a message
// box; a log that cannot be written loses the line quietly.
void logg(const QString &tekst);

// The message of an exception: platform::Error's Norwegian text, else what() says.
QString feiltekst(const std::exception &e);

} // namespace jsontjeneste
