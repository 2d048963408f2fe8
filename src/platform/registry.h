#ifndef MOLVEX_PLATFORM_REGISTRY_H
#define MOLVEX_PLATFORM_REGISTRY_H

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace platform {

// The per-user settings of the workstation ("the registry"). On Windows this is
// HKEY_CURRENT_USER\Software\Trevask\<application>, elsewhere a settings file.
// Keys are paths such as "Security" or "Windows\\frmMain" (either separator).
// Every read is its own guarded step: a value that is missing or cannot be read as
// the asked type gives no value, and the caller keeps its default.
class Registry
{
public:
    static constexpr const char *Organisation = "Trevask";
    static constexpr const char *Application = "Molvex";
    static constexpr const char *OldApplication = "Molvex 2000";

    explicit Registry(const QString &application = QString::fromLatin1(Application));
    ~Registry();

    bool keyExists(const QString &key) const;
    bool valueExists(const QString &key, const QString &name) const;
    QStringList valueNames(const QString &key) const;
    QStringList subKeys(const QString &key) const;

    std::optional<QString> readString(const QString &key, const QString &name) const;
    std::optional<int> readInteger(const QString &key, const QString &name) const;
    std::optional<double> readFloat(const QString &key, const QString &name) const;
    std::optional<bool> readBool(const QString &key, const QString &name) const;

    QString stringOr(const QString &key, const QString &name, const QString &def) const;
    int integerOr(const QString &key, const QString &name, int def) const;
    double floatOr(const QString &key, const QString &name, double def) const;
    bool boolOr(const QString &key, const QString &name, bool def) const;

    void writeString(const QString &key, const QString &name, const QString &value);
    void writeInteger(const QString &key, const QString &name, int value);
    void writeFloat(const QString &key, const QString &name, double value);
    void writeBool(const QString &key, const QString &name, bool value);

    void deleteValue(const QString &key, const QString &name);
    // Deletes the key with all its values and sub-keys.
    void deleteKey(const QString &key);
    void sync();

    // Strict parsers used by the reads, exposed for the settings of other files.
    static std::optional<int> parseInteger(const QVariant &v);
    static std::optional<double> parseFloat(const QVariant &v);
    static std::optional<bool> parseBool(const QVariant &v);

private:
    static QString path(const QString &key, const QString &name = QString());
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform

#endif // MOLVEX_PLATFORM_REGISTRY_H
