#pragma once

#include <QString>
#include <QVariant>

// A value of the settings row, with the readings the callers need. A null value (no
// row, a null column) gives the fallback.
class TInnstillingVerdi
{
public:
    TInnstillingVerdi() = default;
    explicit TInnstillingVerdi(QVariant v) : m_v(std::move(v)) {}

    const QVariant &value() const { return m_v; }
    bool isNull() const { return m_v.isNull(); }
    int intOr(int fallback) const { return m_v.isNull() ? fallback : m_v.toInt(); }
    double doubleOr(double fallback) const { return m_v.isNull() ? fallback : m_v.toDouble(); }
    // Read as a field reads a flag: a boolean, "1"/"true", or any number but 0.
    bool boolOr(bool fallback) const
    {
        if (m_v.isNull())
            return fallback;
        if (m_v.typeId() == QMetaType::Bool)
            return m_v.toBool();
        if (m_v.typeId() == QMetaType::QString) {
            const QString s = m_v.toString().trimmed();
            return s == QLatin1String("1") ||
                   s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        return m_v.toLongLong() != 0;
    }
    // Empty for null.
    QString text() const { return m_v.isNull() ? QString() : m_v.toString(); }

private:
    QVariant m_v;
};
