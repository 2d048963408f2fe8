#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QSaveFile;

// What the text files for outside receivers share: Windows code page, CRLF, amounts with
// the workstation's decimal separator, and the end of the period a sending covers.
namespace EksportFil {

// "0.00" with the given decimal separator; -0.00 is written 0.00.
QString Belop(double v, QChar desimaltegn);
// The workstation's decimal separator (the shop's locale).
QChar Desimaltegn();
// A text field as it may stand in a line: the separator and line breaks of the file
// would shift the receiver's fields, so they become `erstatning` and blanks.
QString Felt(const QString &s, QChar skilletegn, QChar erstatning);
// Writes the lines in Windows-1252, each ended by CR LF. Raises platform::Error when the
// file cannot be written.
void Skriv(const QString &fil, const QStringList &linjer);

// The 8-bit code pages of the receivers' files.
enum class Kodetabell { Windows1252, Oem850 };

// One character for every UTF-16 unit of the text: a character the code page lacks becomes
// "?" (also each half of a pair), so a fixed-width field keeps its width once encoded.
QByteArray Koder(const QString &tekst, Kodetabell tabell = Kodetabell::Windows1252);

// The line writer of one file: lines in the given code page, each ended by CR LF, into a
// save file that replaces the old one only on commit(), so a run that fails on the way
// leaves no half file. Raises platform::Error when the file cannot be opened, written or
// committed; a writer dropped without commit() leaves the file as it was.
class Linjeskriver
{
public:
    explicit Linjeskriver(const QString &fil, Kodetabell tabell = Kodetabell::Windows1252);
    ~Linjeskriver();
    Linjeskriver(const Linjeskriver &) = delete;
    Linjeskriver &operator=(const Linjeskriver &) = delete;

    void Linje(const QString &linje);
    // A line already encoded (parts in different code pages).
    void Linje(const QByteArray &linje);
    void commit();
    const QString &fil() const { return m_fil; }
    int antallLinjer() const { return m_linjer; }

private:
    [[noreturn]] void feil() const;
    QString m_fil;
    Kodetabell m_tabell;
    std::unique_ptr<QSaveFile> m_f;
    int m_linjer = 0;
};

// The end of the period of a sending, taken before its rows are selected: the shop's
// time, or the database server's when that is behind, so that no invoice stamped by the
// server after the selection falls inside a period already sent.
QDateTime Periodeslutt();
// Stores a settings-row time column by a bound statement and lets the open row follow.
void LagreTidspunkt(const char *kolonne, const QDateTime &t);

} // namespace EksportFil
