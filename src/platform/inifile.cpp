/*
 * Reads an INI file into an ordered list of sections, each with an ordered list of entries, and
 * writes it back from there. Lookups go through find and changes through findOrAdd, which keeps
 * section names unique without regard to case. The typed readers and writers are built on
 * readString and writeString. Changes stay in memory until save is called. Comment lines and the
 * quotes around values are not stored, so a saved file does not have them.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Windows tools write their files in the ANSI code page, newer ones in UTF-8.
QString decode(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Assigning to a QString is what runs the decoder; hasError below means nothing before that.
    // Example: in the bytes "b", E6, "r" the E6 opens a three-byte sequence that "r" does not
    // continue, so the text is read again as windows-1252 and gives "bær".
    QString text = utf8.decode(b);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    // Qt may be built without that code page; Latin-1 then stands in and gives the same Norwegian
    // letters.
    return ansi.isValid() ? QString(ansi.decode(b)) : QString::fromLatin1(b);
}

// The profile functions drop one pair of quotes around a value.
QString unquote(const QString &v)
{
    // The length test keeps a lone quote character from counting as both ends of a pair.
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                          (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    if (QFile::exists(fileName))
        load(fileName);
}

bool IniFile::load(const QString &fileName)
{
    // Name and content are replaced before the file is opened. After a failed load the object is
    // therefore empty, and a plain save writes to the new name.
    m_fileName = fileName;
    m_sections.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = decode(f.readAll());
    Section *current = nullptr;
    // Trimming each line also takes off the carriage return of a Windows line end.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header that comes a second time continues the first section. The pointer leads
            // into m_sections and holds only until the next findOrAdd, which may move the list;
            // here each such call also renews it.
            current = &findOrAdd(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!current)
            current = &findOrAdd(QString());
        // The first "=" divides the line: "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Entry e;
        if (eq < 0) {
            e.key = line;
            e.bare = true;
        } else {
            e.key = line.left(eq).trimmed();
            e.value = unquote(line.mid(eq + 1).trimmed());
        }
        current->entries.append(e);
    }
    return true;
}

bool IniFile::save(const QString &fileName)
{
    if (!fileName.isEmpty())
        m_fileName = fileName;
    // QSaveFile writes beside the target and replaces it in commit, so a failed save leaves the
    // old file in place.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString out;
    for (const Section &s : m_sections) {
        // findOrAdd keeps the unnamed section in front, where its entries need no header.
        if (!s.name.isEmpty() || &s != &m_sections.first())
            out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry &e : s.entries)
            out += (e.bare ? e.key : e.key + QLatin1Char('=') + e.value) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    f.write(out.toUtf8());
    // A failed write is remembered by QSaveFile and makes commit return false, so the result of
    // write need not be tested.
    return f.commit();
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : m_sections)
        if (same(s.name, section))
            return &s;
    return nullptr;
}

// The reference is valid until the next section is added or removed.
IniFile::Section &IniFile::findOrAdd(const QString &section)
{
    for (Section &s : m_sections)
        if (same(s.name, section))
            return s;
    // Keys without a section stay in front of every section.
    if (section.isEmpty()) {
        m_sections.prepend(Section{section, {}});
        return m_sections.first();
    }
    m_sections.append(Section{section, {}});
    return m_sections.last();
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    return find(section) != nullptr;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            out << e.key;
    return out;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (same(e.key, key))
                return true;
    return false;
}

QStringList IniFile::sectionValues(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            out << (e.bare ? e.key : e.key + QLatin1Char('=') + e.value);
    return out;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    // The first of several equal keys wins. A key that is there with an empty value, or as a bare
    // line, gives an empty string and not the default.
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (same(e.key, key))
                return e.value;
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // "0x1F" gives 31. A missing key reads as an empty string, which fails the conversion and so
    // gives the default, as does a number too large for an int.
    QString v = readString(section, key).trimmed();
    bool ok = false;
    int n = 0;
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString v = readString(section, key).trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    // Any number but zero is true, so "2" is true; a word such as "on" gives the default.
    return ok ? n != 0 : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Creates the section if needed. An existing key keeps its place and spelling, and a bare line
    // becomes "key=value".
    Section &s = findOrAdd(section);
    for (Entry &e : s.entries)
        if (same(e.key, key)) {
            e.value = value;
            e.bare = false;
            return;
        }
    s.entries.append(Entry{key, value, false});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    // Removes each entry of that name, duplicates included; a section that is not there is not
    // created.
    for (Section &s : m_sections)
        if (same(s.name, section))
            s.entries.removeIf([&](const Entry &e) { return same(e.key, key); });
}

void IniFile::eraseSection(const QString &section)
{
    m_sections.removeIf([&](const Section &s) { return same(s.name, section); });
}

} // namespace platform
