#include "dataset.h"

#include "platform/errors.h"

namespace platform {

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::open()
{
    if (m_active)
        return;
    m_rows.clear();
    doOpen();
    m_active = true;
    setCurrent(m_rows.empty() ? -1 : 0);
    m_bof = true;
}

void Dataset::close()
{
    if (!m_active)
        return;
    doClose();
    m_rows.clear();
    m_active = false;
    m_current = -1;
    m_eof = m_bof = true;
}

int Dataset::recordCount() const
{
    return m_active ? int(m_rows.size()) : 0;
}

void Dataset::setCurrent(int row)
{
    m_current = row;
    m_eof = m_bof = m_rows.empty();
}

void Dataset::first()
{
    setCurrent(m_rows.empty() ? -1 : 0);
    m_bof = true;
}

void Dataset::last()
{
    setCurrent(int(m_rows.size()) - 1);
    m_eof = true;
}

void Dataset::next()
{
    if (m_current + 1 >= int(m_rows.size())) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
}

void Dataset::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_current - 1);
}

Field *Dataset::findField(const QString &name)
{
    for (auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &Dataset::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw Error(QStringLiteral("%1: Feltet '%2' finnes ikke").arg(objectName(), name));
}

Field &Dataset::addField(const QString &name, QMetaType type)
{
    m_fields.push_back(std::make_unique<Field>(this, name, type, int(m_fields.size())));
    return *m_fields.back();
}

void Dataset::clearFields()
{
    m_fields.clear();
}

QVariant Dataset::fieldValue(int index) const
{
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return QVariant();
    return m_rows[size_t(m_current)].values.value(index);
}

void Dataset::setFieldValue(int index, const QVariant &v)
{
    if (!m_active || m_current < 0)
        throw Error(QStringLiteral("%1: Ingen gjeldende post").arg(objectName()));
    m_rows[size_t(m_current)].values[index] = v;
}

} // namespace platform
