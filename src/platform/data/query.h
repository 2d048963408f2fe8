#pragma once

#include "dataset.h"
#include "platform/connection.h"

#include <QVariantMap>

namespace platform {

// SQL on a connection. Parameters are ":name" in the text and always bound.
class Query : public Dataset
{
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Query() override;

    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    // false: parameter parsing off, the text is sent unchanged (unprepared), so ':' is text
    void setParamCheck(bool on) { m_paramCheck = on; }
    bool paramCheck() const { return m_paramCheck; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    void execSql(); // runs a statement without a result set; raises DatabaseError
    int rowsAffected() const { return m_rowsAffected; }

protected:
    void doOpen() override;

private:
    QSqlQuery run(bool forwardOnly);

    Connection *m_connection = nullptr;
    QString m_sql;
    bool m_paramCheck = true;
    QVariantMap m_params; // keys lower-case, without ':'
    int m_rowsAffected = -1;
};

// The ":name" placeholders of a statement in order of first use, skipping quoted
// text, comments, dollar-quoted bodies and "::" casts.
QStringList parameterNames(const QString &sql);
// Values as the server expects them: bools as 0/1 (bit columns are smallint).
QVariant bindable(const QVariant &v);

} // namespace platform
