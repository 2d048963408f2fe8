#pragma once

#include "field.h"

#include <QObject>
#include <QVector>
#include <memory>
#include <vector>

namespace platform {

// Rows held on the client with a current record; the common base of queries,
// tables and the memory tables.
class Dataset : public QObject
{
    Q_OBJECT
public:
    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    void open();
    void close();
    bool isActive() const { return m_active; }

    int recordCount() const;
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    Field &fieldByName(const QString &name); // raises platform::Error when missing
    Field *findField(const QString &name);
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) { return *m_fields.at(size_t(i)); }

protected:
    struct Row
    {
        QVector<QVariant> values;
    };
    // Fills the field list and the rows; raises on failure.
    virtual void doOpen() = 0;
    virtual void doClose() {}

    Field &addField(const QString &name, QMetaType type);
    void clearFields();
    std::vector<Row> m_rows;

private:
    friend class Field;
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant &v);
    void setCurrent(int row);

    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_active = false;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace platform
