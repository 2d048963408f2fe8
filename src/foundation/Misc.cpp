/*
 * Helper routines with no common state beyond a counter that names connections. The database part
 * builds on one list of names from pg_database: DatabaseFinnes and HentDatabaser walk it and, when
 * asked for the program's own databases, open each candidate through ErEgenDatabase. The rest
 * answers small questions about days, files, digits and text widths, or changes the display of
 * datasets and labels handed in by the caller.
 */
#include "Misc.h"

#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QSqlQuery>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace Misc {

// For a d at 14:30 this gives 00:00:00 or 23:59:59 of the same day. The end is found by stepping
// one calendar day ahead and one second back, so it does not rely on a day having 24 hours.
QDateTime DagGrense(bool bStart, const QDateTime &d)
{
    const QDateTime start(d.date(), QTime(0, 0));
    return bStart ? start : start.addDays(1).addSecs(-1);
}

void VisSisteSystemfeil()
{
    // errno is copied before anything else runs, since later library calls may overwrite it.
    const int code = errno;
    if (code == 0)
        return;
    const QString text = QString::fromLocal8Bit(std::strerror(code)).trimmed();
    if (!text.isEmpty())
        platform::showError(text);
}

qint64 FilStorrelse(const QString &fileName)
{
    QFileInfo fi(fileName);
    // A folder also gives -1, while an existing empty file gives 0, so callers must test for a
    // negative value and not for zero.
    if (!fi.exists() || !fi.isFile())
        return -1;
    return fi.size();
}

QString FinnSqlDatakatalog(platform::Connection &c)
{
    // PostgreSQL shows data_directory only to superusers and roles with the right to read all
    // settings, so the connection's user matters here.
    QString dir = c.scalar(QStringLiteral("select current_setting('data_directory')")).toString();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// PostgreSQL answers with a whole sentence that also names the platform, not a bare number that
// could be compared.
QString FinnServerversjon(platform::Connection &c)
{
    return c.scalar(QStringLiteral("select version()")).toString();
}

QString FinnTempkatalog()
{
    const QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        throw platform::Error(QStringLiteral("Klarer ikke å finne katalogen for temporære filer"));
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// Only ASCII 0 to 9 count; QChar::isDigit would also accept the digits of other scripts.
bool ErSiffer(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "007" passes, while "-5", "1.2" and the empty string do not.
bool ErAlleSiffer(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!ErSiffer(c))
            return false;
    return true;
}

namespace {

// Templates and databases that refuse connections are left out, because ErEgenDatabase has to
// connect to what is listed here.
QStringList databaseNames(platform::Connection &c)
{
    QStringList names;
    QSqlQuery q = c.exec(QStringLiteral(
        "select datname from pg_database where datallowconn and not datistemplate order by datname"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

bool ErEgenDatabase(platform::Connection &c, const QString &name)
{
    // The catalogue of another database is only seen from a connection to it.
    static std::atomic<int> counter{0};
    // Each call takes a new number, also across threads, so two checks never share a connection
    // name.
    platform::Connection other(QStringLiteral("ErEgenDatabase-%1").arg(++counter));
    platform::ConnectionParameters p = c.parameters();
    p.database = name;
    other.setParameters(p);
    try {
        other.open();
        // The name is lowered before comparing, so the table is found whether it was created in
        // upper or lower case.
        return other
            .scalar(QStringLiteral("select count(*) from information_schema.tables "
                                   "where lower(table_name) = 'typegodkjenning_import'"))
            .toInt() > 0;
    } catch (const platform::DatabaseError &) {
        // A database that cannot be opened or queried counts as not the program's own, so one
        // closed database does not stop a walk through the list.
        return false;
    }
}

bool DatabaseFinnes(platform::Connection &c, const QString &name, bool bBareEgne)
{
    // The name is compared first, so a connection is opened only for a match. The loop goes on
    // after a match that is not the program's own, as PostgreSQL can hold both "Shop" and "shop".
    for (const QString &db : databaseNames(c))
        if (db.compare(name, Qt::CaseInsensitive) == 0 && (!bBareEgne || ErEgenDatabase(c, db)))
            return true;
    return false;
}

bool HentDatabaser(platform::Connection &c, QStringList &list, bool bBareEgne)
{
    list.clear();
    // With bBareEgne this opens one connection for each database on the server, which takes time
    // when there are many.
    for (const QString &db : databaseNames(c))
        if (!bBareEgne || ErEgenDatabase(c, db))
            list << db;
    return true;
}

int TekstBredde(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

QString ErstattTekst(const QString &sFinn, const QString &sErstatt, const QString &s)
{
    // An empty search text is found at position 0 every time, so the loop below would not end.
    if (sFinn.isEmpty())
        return s;
    QString result = s;
    // Searching again from the start would never end when the replacement holds the
    // searched text itself; then each occurrence is replaced once.
    const bool selfContaining = sErstatt.contains(sFinn);
    qsizetype from = 0;
    for (;;) {
        // Starting over from 0 also catches matches that a replacement creates: removing "ab" from
        // "aabb" leaves "ab", which is then removed too.
        const qsizetype pos = result.indexOf(sFinn, selfContaining ? from : 0);
        if (pos < 0)
            break;
        result = result.left(pos) + sErstatt + result.mid(pos + sFinn.size(), 500);
        from = pos + sErstatt.size();
    }
    return result;
}

void SettVisningsformater(QObject &module, const QString &sFloatFormat, const QString &sDateFormat)
{
    // findChildren searches the whole tree below module, so datasets nested in child objects are
    // reached as well.
    for (platform::Dataset *ds : module.findChildren<platform::Dataset *>()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            platform::Field &f = ds->field(i);
            const int type = f.type().id();
            if (type == QMetaType::Double || type == QMetaType::Float) {
                // Without the shop's own number format a field keeps the one it was
                // given, so a computed ratio never shows as a raw double.
                if (!sFloatFormat.isEmpty() || f.displayFormat().isEmpty())
                    f.setDisplayFormat(sFloatFormat);
            } else if (type == QMetaType::QDateTime)
                f.setDisplayFormat(sDateFormat);
        }
    }
}

void LastJpegRessurs(const QString &name, QLabel *picture)
{
    if (!picture)
        return;
    // The picture is loaded into a local pixmap first, so the label is touched only after a
    // successful load.
    QPixmap pm;
    if (!pm.load(QStringLiteral(":/images/%1.jpg").arg(name), "JPG") || pm.isNull())
        return;
    picture->setPixmap(pm);
}

} // namespace Misc
