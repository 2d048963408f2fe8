#pragma once

#include <QString>

// The shop's formats: how dates and amounts are shown, how timestamps are written into
// SQL texts, and the length of a registration number. Set from the settings row at
// start-up.
class TFormater
{
public:
    QString sDateFormat = QStringLiteral("dd.MM.yyyy");
    QString sFloatFormat = QStringLiteral("0.00");
    QString DateTimeFormatSql = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    int RegnrLengde = 7;
};

// The formats of the running program.
TFormater &Formater();
