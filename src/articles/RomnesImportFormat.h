#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringDecoder>
#include <QVector>
#include <functional>

class QFile;
class QIODevice;

// The kinds of supplier import file, how a line's kind is told from its separators and
// its first characters, and the staging table and column order of each kind.
namespace RomnesImportFormat {

enum class Linjetype {
    TypegodkjenningImport,
    Dekkimport,
    DekkimportNy,
    DekkimportLabel,
    VareimportAutodata,
    VareimportNy,
    Pakkeimport,
    Vareimport,
    Kundeimport,
    KundeimportNy,
    Modellimport,
    Felgimport,
    BeholdningerImport,
    MotorvogngirImport,
    KalkyleImport,
    MotorvognImport,
    PoststedImport,
    TypegodtilleggBruktimport,
    BilderefImport,
    MotorvognkodeImport,
    BilmerkeImport,
    TypegodTilleggImport,
    BilmerkeImportNy,
    Menyimport,
    PrisimportNy,
    Prisimport,
    Ukjent,
};

// The kind of one line (the line without its end).
Linjetype FinnLinjetype(QStringView line);

// The staging table of a kind (lower case), empty for Ukjent.
QString Tabell(Linjetype kind);
// The staging table's columns in the file's field order.
const QStringList &Kolonner(Linjetype kind);
// Every staging table: the 26 that files are loaded into, then varegruppeimport.
const QStringList &AlleStagingtabeller();
// Every kind that a file can have.
QVector<Linjetype> AlleTyper();

// The code page a choice of the dialog reads files in ("ACP", "OEM", "850", "865");
// `oem` is the site's OEM code page. Unknown or empty: the first ("ACP").
QByteArray TegnsettNavn(const QString &valg, const QByteArray &oem = "IBM850");

// Splits a device into lines: a line feed ends a line and a carriage return before it is
// dropped; text after the last line feed is a last line, an empty remainder is none.
// Reads `chunkBytes` at a time, so a file is never held whole.
class LinjeLeser
{
public:
    explicit LinjeLeser(QIODevice &device, qint64 chunkBytes = 1 << 20);
    // The next line without its end; false at the end of the device.
    bool neste(QByteArray &line);
    qint64 linjenr() const { return m_linjenr; }   // of the line last returned, from 1
    qint64 bytesLest() const { return m_consumed; } // bytes of the lines returned so far

private:
    bool fyll();
    QIODevice &m_device;
    qint64 m_chunk;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_linjenr = 0;
    qint64 m_consumed = 0;
    bool m_eof = false;
};

// The result of FinnFiltype: the kind and, for a line not recognised, the message that
// names it ("Det er en feil på linje …").
struct Filtype
{
    Linjetype type = Linjetype::Ukjent;
    QString melding;
};

// The kind of a file by its first 30 lines (the kind of the last of them); a line not
// recognised gives Ukjent at once with its message, an empty file Ukjent without one.
// `decode` turns a line's bytes into text (for the message). `path` is named in it.
Filtype FinnFiltype(QIODevice &device, const QString &path,
                    const std::function<QString(const QByteArray &)> &decode);
// As above on a file; raises with the reason when it cannot be opened.
Filtype FinnFiltype(const QString &path, const QByteArray &codepage = "windows-1252");

// Opens an import file for reading, and the decoder of a code page by name; both raise
// with a message for the user.
void AapneFil(QFile &f);
QStringDecoder Dekoder(const QByteArray &codepage);

QString LinjeFeilmelding(qint64 linjenr, const QString &path, const QString &line);

} // namespace RomnesImportFormat
