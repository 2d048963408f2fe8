#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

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

// The end of the period of a sending, taken before its rows are selected: the shop's
// time, or the database server's when that is behind, so that no invoice stamped by the
// server after the selection falls inside a period already sent.
QDateTime Periodeslutt();
// Stores a settings-row time column by a bound statement and lets the open row follow.
void LagreTidspunkt(const char *kolonne, const QDateTime &t);

} // namespace EksportFil
