#ifndef MOLVEX_PLATFORM_DATA_TABLE_H
#define MOLVEX_PLATFORM_DATA_TABLE_H

#include "query.h"

namespace platform {

// A whole table (or the rows of it that follow a master), written back by its
// primary key: "select * from <table> [where <detail> = <master>] [order by …]".
class Table : public Query
{
    Q_OBJECT
public:
    explicit Table(Connection *connection = nullptr, QObject *parent = nullptr);

    void setTableName(const QString &table);
    QString tableName() const { return m_table; }
    // Sort order, "A;B".
    void setIndexFieldNames(const QString &fields);
    // Detail rows whose `detailFields` equal the master's `masterFields` ("A;B" each;
    // the detail names default to the master's). A new row gets the master's values.
    void setMasterFields(DataSource *master, const QString &masterFields,
                         const QString &detailFields = QString());

protected:
    // A new detail row takes its master's key.
    QVariantMap newRowValues() const override;

private:
    void rebuild();
    QString m_table, m_index, m_masterFields, m_detailFields;
};

} // namespace platform

#endif // MOLVEX_PLATFORM_DATA_TABLE_H
