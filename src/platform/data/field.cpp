#include "field.h"

#include "dataset.h"

namespace platform {

Field::Field(Dataset *dataset, QString name, QMetaType type, int index)
    : m_dataset(dataset), m_name(std::move(name)), m_type(type), m_index(index)
{
}

QVariant Field::value() const
{
    return m_dataset->fieldValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    return v.isNull() ? QString() : v.toString();
}

int Field::asInteger() const
{
    return value().toInt();
}

double Field::asFloat() const
{
    return value().toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return v.toLongLong() != 0;
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

void Field::setValue(const QVariant &v)
{
    m_dataset->setFieldValue(m_index, v);
}

} // namespace platform
