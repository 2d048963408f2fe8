/*
 * Offers QSettings as a tree of keys with named values, in the manner of the Windows registry. Key
 * and name are joined into one settings path. The typed readers pass what they find to a parser
 * that answers nullopt for a missing or unusable value, and the methods ending in Or put the
 * caller's default in its place. Writes go to the same QSettings object, so they can be read back
 * at once, before they reach the disk.
 */
#include "registry.h"

#include <QLocale>

namespace platform {

Registry::Registry(const QString &application)
    : m_settings(std::make_unique<QSettings>(QString::fromLatin1(Organisation), application))
{
}

Registry::~Registry() = default;

// Joins key and name in the form QSettings expects. "\WebServices\" with "CaFile" becomes
// "WebServices/CaFile". Without a name the result is the key alone, and without a key it is the
// name alone, which lies at the root.
QString Registry::path(const QString &key, const QString &name)
{
    QString p = key;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (name.isEmpty())
        return p;
    return p.isEmpty() ? name : p + QLatin1Char('/') + name;
}

bool Registry::keyExists(const QString &key) const
{
    const QString p = path(key);
    // The empty key is the root, which exists as soon as any setting does.
    if (p.isEmpty())
        return !m_settings->allKeys().isEmpty();
    m_settings->beginGroup(p);
    // QSettings stores no empty groups, so a key exists only while it has a value or a subkey.
    const bool any = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    m_settings->endGroup();
    return any;
}

bool Registry::valueExists(const QString &key, const QString &name) const
{
    return m_settings->contains(path(key, name));
}

QStringList Registry::valueNames(const QString &key) const
{
    // The group is state of the shared QSettings object, even in a const method. It must be closed
    // again, or later paths would be looked up beneath this key.
    m_settings->beginGroup(path(key));
    QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    return names;
}

QStringList Registry::subKeys(const QString &key) const
{
    m_settings->beginGroup(path(key));
    QStringList names = m_settings->childGroups();
    m_settings->endGroup();
    return names;
}

// Takes a stored number as it is and otherwise parses the text, which is needed because INI files
// give numbers back as strings. " 42 " gives 42; "4.5", an empty text or a number too large for
// int gives nullopt.
std::optional<int> Registry::parseInteger(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::UInt)
        return v.toInt();
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

std::optional<double> Registry::parseFloat(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever language the user runs, so "1.5" reads
    // the same everywhere.
    const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<bool> Registry::parseBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Numbers come through here as text too: 1 becomes "1" and gives true, while 2 or "yes" gives
    // nullopt and so the caller's default in boolOr.
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QString> Registry::readString(const QString &key, const QString &name) const
{
    const QVariant v = m_settings->value(path(key, name));
    if (!v.isValid())
        return std::nullopt;
    // A list or a map written by something else is not a text value.
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList ||
        v.typeId() == QMetaType::QVariantMap)
        return std::nullopt;
    return v.toString();
}

std::optional<int> Registry::readInteger(const QString &key, const QString &name) const
{
    return parseInteger(m_settings->value(path(key, name)));
}

std::optional<double> Registry::readFloat(const QString &key, const QString &name) const
{
    return parseFloat(m_settings->value(path(key, name)));
}

std::optional<bool> Registry::readBool(const QString &key, const QString &name) const
{
    return parseBool(m_settings->value(path(key, name)));
}

QString Registry::stringOr(const QString &key, const QString &name, const QString &def) const
{
    // The default stands in only for a missing or non-text value; a stored empty string is
    // returned as empty.
    return readString(key, name).value_or(def);
}

int Registry::integerOr(const QString &key, const QString &name, int def) const
{
    // Here text that is not a whole number also gives the default, so the caller cannot tell it
    // from a missing value.
    return readInteger(key, name).value_or(def);
}

double Registry::floatOr(const QString &key, const QString &name, double def) const
{
    return readFloat(key, name).value_or(def);
}

bool Registry::boolOr(const QString &key, const QString &name, bool def) const
{
    return readBool(key, name).value_or(def);
}

void Registry::writeString(const QString &key, const QString &name, const QString &value)
{
    m_settings->setValue(path(key, name), value);
}

void Registry::writeInteger(const QString &key, const QString &name, int value)
{
    m_settings->setValue(path(key, name), value);
}

void Registry::writeFloat(const QString &key, const QString &name, double value)
{
    m_settings->setValue(path(key, name), value);
}

void Registry::writeBool(const QString &key, const QString &name, bool value)
{
    m_settings->setValue(path(key, name), value);
}

void Registry::deleteValue(const QString &key, const QString &name)
{
    m_settings->remove(path(key, name));
}

void Registry::deleteKey(const QString &key)
{
    const QString p = path(key);
    // The empty key means the root, so this branch removes all settings of the application.
    // Otherwise the key goes with its values and subkeys.
    if (p.isEmpty())
        m_settings->clear();
    else
        m_settings->remove(p);
}

void Registry::sync()
{
    // Writes pending changes to disk and also picks up what other programs have changed there
    // meanwhile.
    m_settings->sync();
}

} // namespace platform
