#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The INI files of outside drivers and tools. Sections and keys keep the order of the
// file (QSettings sorts them, and some drivers read a section as an ordered list);
// names compare case-insensitively, as the Windows profile functions do. Keys before
// the first section header belong to the section named "".
class IniFile
{
public:
    IniFile() = default;
    // Reads `fileName` when it exists; a missing file gives an empty one of that name.
    explicit IniFile(const QString &fileName);

    // Replaces the content with the file's; false when it cannot be read.
    bool load(const QString &fileName);
    // Writes the content to the file it was read from (or `fileName`); false on failure.
    bool save(const QString &fileName = QString());
    QString fileName() const { return m_fileName; }

    QStringList sections() const;
    bool sectionExists(const QString &section) const;
    QStringList keys(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Every entry of the section as "key=value", in file order.
    QStringList sectionValues(const QString &section) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // A whole number; a missing or ill-formed value gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // true/false, yes/no or a number; a missing or ill-formed value gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    struct Entry
    {
        QString key, value;
        bool bare = false; // a line without "=": kept as the line itself
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    const Section *find(const QString &section) const;
    Section &findOrAdd(const QString &section);

    QString m_fileName;
    QList<Section> m_sections;
};

} // namespace platform
