#ifndef MOLVEX_PLATFORM_DATA_QUERY_H
#define MOLVEX_PLATFORM_DATA_QUERY_H

#include "dataset.h"
#include "platform/connection.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

namespace platform {

// SQL on a connection. The text is a template of lines ("line 4 becomes …" is
// setSqlLine(3, …)) with optional named slots "{{name}}" that code fills with SQL
// of its own; values always go in as parameters (":name"), bound, never spliced.
// A statement with parameters whose columns are all of the plain types (numbers, truth
// values, texts, bytes, days and times) is prepared and read through libpq itself, its
// rows in the server's binary form and converted as they arrive, into the values the
// driver would have given; any other goes through the driver.
class Query : public Dataset
{
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Query() override;

    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }

    // The template. Changing it closes an open query.
    void setSql(const QString &sql);
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    QStringList sqlLines() const { return m_lines; }
    void setSqlLines(const QStringList &lines);
    int sqlLineCount() const { return int(m_lines.size()); }
    QString sqlLine(int index) const { return m_lines.value(index); } // 0-based
    void setSqlLine(int index, const QString &text); // 0-based; pads with empty lines
    void addSqlLine(const QString &text);
    void setSlot(const QString &name, const QString &sqlText);
    QString slotText(const QString &name) const { return m_slots.value(name.toLower()); }
    // The statement as it is sent: the lines joined, the slots filled.
    QString expandedSql() const;

    // false: parameter parsing off, the text is sent unchanged (unprepared), so ':' is text
    void setParamCheck(bool on) { m_paramCheck = on; }
    bool paramCheck() const { return m_paramCheck; }
    void setParam(const QString &name, const QVariant &value);
    // Typed: a null goes to the server as a null of that type.
    void setParam(const QString &name, const QVariant &value, QMetaType type);
    QVariant param(const QString &name) const;
    QStringList paramNames() const; // the placeholders of the current text
    void clearParams() { m_params.clear(); }

    // Master-detail: parameters named like a field of the master take that field's
    // value; the query opens again when the master moves to another key.
    void setMasterSource(DataSource *master);
    DataSource *masterSource() const { return m_master; }

    // Writing back. Generated statements on `table` address the row by the old key,
    // so the key itself may change; only columns of that table are written, so
    // joined columns stay out. Explicit statements take ":FIELD" and ":OLD_FIELD".
    void setUpdateTable(const QString &table);
    QString updateTable() const { return m_updateTable; }
    void setKeyFields(const QString &fields)
    {
        m_keyFields = fields;
    } // "A;B"; default: the primary key
    QString keyFields() const;
    void setUpdateColumns(const QStringList &columns) { m_updateColumns = columns; }
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setModifySql(const QString &sql) { m_modifySql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    void setRefreshSql(const QString &sql) { m_refreshSql = sql; }
    // false: an update or delete that finds no row is not an error.
    void setRequireRowFound(bool on) { m_requireRow = on; }

    // Big result sets for grids: rows are read in packets from a connection of the
    // query's own, so the first screen shows at once. The rows wait in a server-side
    // cursor, so a close never waits for the rest; the connection stays open for the
    // next open, is set up as the query's connection is (parameters and connect hooks),
    // and signs in again when that one has, or when the server has ended it.
    void setFetchOnDemand(bool on, int packetRows = 200);
    bool fetchOnDemand() const { return m_onDemand; }

    // Pages instead of one cursor, for a statement that can say where a packet starts:
    // each packet is a statement of its own for the next rows after the last one read,
    // so the server stops at the packet's last row and nothing stays open between
    // packets. `expression` is the key as the statement computes it, `field` the result
    // column holding it; together the keys are unique and never null, in the order of
    // the statement's ORDER BY. The template places the page with the slots
    // {{packetafter}} (empty, or " AND (keys) > (the last row's)") and {{packetlimit}}.
    struct PacketKey
    {
        QString expression;
        QString field;
    };
    void setPacketKeys(const QList<PacketKey> &keys);

    // The rows are put in order on the client, ascending by the whole numbers of these
    // result columns (the first decides, then the next; nulls last, rows of equal keys as
    // the server sent them), once the statement has brought them all: for a long result
    // the server would otherwise sort wide rows. Not with fetch on demand. Given after the
    // statement: a new statement (setSql, setSqlLines) comes in the server's order.
    void setClientOrder(const QStringList &fields) { m_clientOrder = fields; }

    // Columns worked out on the workstation as each row is read, after the statement's
    // own: `prepare` is given the statement's column names once per open and returns
    // what fills a row (the statement's values first, then these, in order). Kept with
    // the row like the others, so grids, sums, orders and reports read them as they read
    // the rest; for values the server would otherwise work out and send for every row.
    // Given after the statement, like the client order.
    struct DerivedColumn
    {
        QString name;
        QMetaType type;
    };
    using RowFill = std::function<void(QVector<QVariant> &row)>;
    void setDerivedColumns(const QList<DerivedColumn> &columns,
                           std::function<RowFill(const QStringList &statementColumns)> prepare)
    {
        m_derived = columns;
        m_derive = std::move(prepare);
    }

    void execSql(); // runs a statement without a result set; raises DatabaseError
    int rowsAffected() const { return m_rowsAffected; }

    // Runs before the statement is composed; the handler may still change the
    // template (setSqlLine) or the parameters.
    std::function<void(Query &)> beforeExecute;

protected:
    void doOpen() override;
    void doClose() override;
    bool doFetchMore(int rows) override;
    void writeRow(UpdateKind kind, Row &row) override;
    bool rereadRow(Row &row) override;
    void applyRow(UpdateKind kind, Row &row) override;
    void beginApply() override;
    void endApply(bool ok) override;
    void masterChanged(DataSource *master, Field *field, bool wholeSet) override;

private:
    struct Param
    {
        QString name;
        QVariant value;
        QMetaType type;
    };
    Connection &requireConnection() const;
    QVariant paramValue(const QString &name) const;
    void takeMasterValues();
    QStringList linkParams() const;
    int readRows(QSqlQuery &q, int limit);
    const QSqlRecord &tableRecord();
    QStringList keyList();
    void columnsChanged();
    void dropCursor();
    void releaseReader();
    void bindResultColumns(const QSqlRecord &record);
    void bindResultColumns(const QStringList &names, const QVector<QMetaType> &types);
    bool openNative(Connection &c, const QString &sql, const QStringList &names);
    QVector<int> clientOrderColumns(const QStringList &statementColumns) const;
    void keepRow(QVector<QVariant> &&values);
    // The rows read, in the client order when `orderColumns` keys (two to a column, see
    // pushKeys) were taken for each.
    void keepRows(std::vector<QVector<QVariant>> &rows, const std::vector<qint64> &keys,
                  int orderColumns);
    Connection &reader(Connection &main);
    void declareCursor(Connection &reader, const QString &text);
    int fetchPacket(int rows, bool bind);
    void readPage(bool first);

    Connection *m_connection = nullptr;
    QStringList m_lines;
    QHash<QString, QString> m_slots;
    bool m_paramCheck = true;
    QHash<QString, Param> m_params; // by lower-case name
    int m_rowsAffected = -1;
    QPointer<DataSource> m_master;
    bool m_followingMaster = false;

    QString m_updateTable, m_keyFields;
    QStringList m_updateColumns;
    QString m_insertSql, m_modifySql, m_deleteSql, m_refreshSql;
    bool m_requireRow = true;
    QSqlRecord m_tableRecord;
    bool m_tableRecordRead = false;
    QStringList m_primaryKey;

    bool m_onDemand = false;
    int m_packet = 200;
    std::unique_ptr<Connection> m_reader; // taken from the query's connection's pool
    std::weak_ptr<ReaderPool> m_readerPool;  // where it goes back
    bool m_cursorOpen = false;               // a cursor with rows still to read
    int m_cursorColumns = 0;
    // The page statements prepared on the reader, the newest last: a search run again
    // reuses its statement, and the server may keep its plan.
    struct PreparedPage
    {
        QString text;
        std::unique_ptr<QSqlQuery> query;
    };
    std::vector<PreparedPage> m_prepared;
    QSqlQuery &preparedPage(const QString &text);
    QList<PacketKey> m_packetKeys;
    QStringList m_clientOrder;
    QList<DerivedColumn> m_derived;
    std::function<RowFill(const QStringList &)> m_derive;
    RowFill m_fill; // prepared for the statement being read
    QVector<int> m_keyColumns;       // the keys' columns in the result
    QVector<QVariant> m_lastKey;     // their values on the last row read
    bool m_morePages = false;

    std::unique_ptr<Transaction> m_applyTx;
};

// A column's place among a result's names, compared as the driver's record compares
// (case-insensitive); -1 when it has none of that name.
int columnIndex(const QStringList &names, const QString &name);
// The ":name" placeholders of a statement in order of first use, skipping quoted
// text, comments, dollar-quoted bodies and "::" casts.
QStringList parameterNames(const QString &sql);
// The statement with ":name" rewritten to "$1", "$2" … (one number per name) and
// the names in number order.
QString positionalSql(const QString &sql, QStringList *names);
// Values as the server expects them: bools as 0/1 (bit columns are smallint),
// timestamps as the shop's wall-clock time.
QVariant bindable(const QVariant &v);
// Prepares `sql` with its ":name" placeholders bound from `value`, and runs it.
// Raises DatabaseError.
QSqlQuery execBound(Connection &connection, const QString &sql,
                    const std::function<QVariant(const QString &)> &value, bool forwardOnly = true);

} // namespace platform

#endif // MOLVEX_PLATFORM_DATA_QUERY_H
