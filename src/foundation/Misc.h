#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QFont;
class QObject;
class QLabel;

namespace platform {
class Connection;
}

// Small stateless routines shared by the login, the set-up wizard and many windows.
namespace Misc {

// The start of d's day, or (bStart false) its last second: for date ranges in SQL.
QDateTime DagGrense(bool bStart, const QDateTime &d);
// Shows the text of the last system error, when there is one.
void VisSisteSystemfeil();
// Size of the file in bytes; -1 when it does not exist.
qint64 FilStorrelse(const QString &fileName);
// The data folder of the database server (with a trailing separator).
QString FinnSqlDatakatalog(platform::Connection &c);
QString FinnServerversjon(platform::Connection &c);
// The folder for temporary files, with a trailing separator.
QString FinnTempkatalog();
bool ErAlleSiffer(const QString &s);
bool ErSiffer(QChar c);
// Whether a database of that name (any letter case) exists on the server; with
// bBareEgne only one of the program's own databases counts.
bool DatabaseFinnes(platform::Connection &c, const QString &name, bool bBareEgne);
// A program's own database holds the table TYPEGODKJENNING_IMPORT.
bool ErEgenDatabase(platform::Connection &c, const QString &name);
bool HentDatabaser(platform::Connection &c, QStringList &list, bool bBareEgne);
int TekstBredde(const QFont &font, const QString &text);
QString ErstattTekst(const QString &sFinn, const QString &sErstatt, const QString &s);
// Gives every floating-point field of the module's datasets the display format
// sFloatFormat and every date-time field sDateFormat; other fields keep theirs.
void SettVisningsformater(QObject &module, const QString &sFloatFormat, const QString &sDateFormat);
// Loads the program's JPEG picture of that name into the label; a missing picture
// leaves it as it was.
void LastJpegRessurs(const QString &name, QLabel *picture);

} // namespace Misc
