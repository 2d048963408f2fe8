#pragma once

#include <QString>
#include <QVector>

namespace platform {
class Connection;
}

// The unread messages of one employee and their confirmation, as the main window's check
// and the time clock both show them.
struct TBeskjed
{
    int id = 0;
    int fraAnId = 0;
    QString avsender;
    QString melding;
};

namespace Beskjeder {

// Every unread message of the employee, read in full before any is shown (no other
// statement may run on the connection while a forward-only result is being walked).
QVector<TBeskjed> Uleste(platform::Connection &c, int anId);
// Marks the message read at the server's time, in a savepoint; raises when it fails.
void MarkerLest(platform::Connection &c, int bskId);
// "Fra: " + sender, two line breaks and the message.
QString Tekst(const TBeskjed &b);

} // namespace Beskjeder
