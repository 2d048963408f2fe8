#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

// Small pure conversions that the main window offers to every subsystem: number texts,
// phone and article numbers, fixed-width export fields, URL query values, SQL date
// literals, month and day names and a readable text colour. None of them raises.
namespace Conversions {

QString MakeFloat(const QString &s);          // decimal point, for number texts in SQL
QString MakeFloatDelphi(const QString &s);    // decimal comma, for the program's own parsing
QString MakeDouble(const QString &sDouble);   // hand-terminal quantities
QString MakeIntString(const QString &aString);
QString MakeValidIntString(const QString &aString);
QString MakeOrgNr(const QString &s);
QString MakeValidPhoneNo(const QString &aString);
QString MakeValidPhoneNoWithCountryCode(const QString &aString);
QString FiksvareId(const QString &s);
QString FiksBilInfo(const QString &s);
QString StrippSpesialTegn(const QString &s);
QString StrippLinjeskift(const QString &s);
QString StrippLinjeskiftNyttTegn(const QString &s, QChar tegn);
QString StrippEtTegn(QChar t, const QString &s);
QString KasseTekst(const QString &s);
QString FyllBlanke(int Lengde, const QString &Tegn, const QString &Verdi, bool VJustering);
QString MakeUrl(const QString &s);
// "'yyyymmdd 00:00:00'" (or 23:59:59 with EndOfDay); the time of aDate is dropped.
QString DateToSQLStr(const QDateTime &aDate, bool EndOfDay);
QString ShortMonthNames(int i);
QString LongDayNames(int i); // 1 is Sunday
// Colours as the stored colour values (0x00BBGGRR).
int InvertColor(int Color);
QColor InvertColor(const QColor &background);
QColor ColorFromValue(int value);
int ColorToValue(const QColor &c);

// The display formats of the installation, from the settings row.
struct TDisplayFormats
{
    QString sDateFormat = QStringLiteral("dd.mm.yyyy");
    QString sFloatFormat;
    // Formats that turn dates into SQL texts.
    QString DateFormatSql = QStringLiteral("yyyy-mm-dd");
    QString ShortTimeFormatSql = QStringLiteral("hh:mm");
    QString LongTimeFormatSql = QStringLiteral("hh:mm:ss");
};
TDisplayFormats SetFormats(const QVariant &IN_DATOFORMAT, const QVariant &IN_FLYTTALLFORMAT);

} // namespace Conversions
