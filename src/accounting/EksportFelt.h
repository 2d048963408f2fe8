#pragma once

#include <QByteArray>
#include <QString>

// The field routines of the accounting and factoring files: fixed-width fields, amounts
// with a decimal point whatever the workstation's number format, and cleaned texts.
// Plain functions without state; each returns a new text.

// Separators that the formats end their fields with.
inline const QString sFnutt = QStringLiteral("\"");
inline const QString sFnuttTekst = QStringLiteral("\"\"");
inline const QString sBlankFnutt = QStringLiteral(" \"");
inline const QString sTab = QStringLiteral("\t");
inline const QString sSemikolon = QStringLiteral(";");
inline const QString sKomma = QStringLiteral(",");

// The value trimmed (blanks and control characters), cut to `width` and padded with
// `fill` to the width: behind it when `fillBehind`, else in front. A fill of several
// characters is added whole for every missing position.
QString PadField(int width, const QString &fill, const QString &value, bool fillBehind);
// The value as given cut to `width` and padded by its own length; a fill with a digit goes
// in front (numbers), any other behind (texts).
QString PadFieldByFill(int width, const QString &fill, const QString &value);
// "0.00" with a point, rounded half away from zero: -0.005 gives -0.01.
QString FormatExportAmount(double amount);
// The amount in a number format of the "0.00" / "#,##0.00" kind, every comma a point.
QString FormatExportNumber(const QString &format, double amount);
// Rounded to whole cents with ties to even (0.125 gives 0.12), then as FormatExportAmount.
QString FormatExportAmountRounded(double amount);
QString ReplaceWithDash(const QString &character, const QString &text);
QString CommaToDash(const QString &text);
QString PointToComma(const QString &text);
QString DigitsOnly(const QString &text);
// Read as an integer and written back ("007" gives "7"); empty when it is none.
QString NormalizeInteger(const QString &text);
// The text in the OEM code page (IBM850) for receivers that read DOS text, one byte per
// character, "?" where the code page lacks one.
QByteArray ToOemText(const QString &text);

// Rounding on the decimal value of a double (what it shows with 15 significant digits),
// so 0.125 and 1.005 round as written and not as their nearest binary value.
double RoundHalfAwayFromZero(double v, int decimals);
double RoundHalfToEven(double v, int decimals);
