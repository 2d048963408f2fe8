#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

class Dataset;

// One column of a dataset, read and written at the dataset's current record.
class Field
{
public:
    Field(Dataset *dataset, QString name, QMetaType type, int index);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    Dataset &dataset() const { return *m_dataset; }
    QString name() const { return m_name; }
    int index() const { return m_index; }
    QMetaType type() const { return m_type; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const; // 1/0 and true/false
    QDateTime asDateTime() const;

    // Puts the dataset into edit first where it browses; fires OnValidate and OnChange.
    void setValue(const QVariant &v);

private:
    Dataset *m_dataset;
    QString m_name;
    QMetaType m_type;
    int m_index;
};

} // namespace platform
