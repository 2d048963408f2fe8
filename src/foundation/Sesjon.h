#pragma once

#include "foundation/LoginSettings.h"

#include <QString>

// The session: who is signed in where. The login fills it (the SQL login and the server
// type), the start-up the employee, department and workstation; tests set what they need.
class TSesjon
{
public:
    int LoginAnId = 0;
    int LoginRaId = 0;
    int LoginAvKuId = 0;
    QString LoginAnNavn;
    QString CurrentSqlLogin, CurrentSqlSpId;
    TServerType ServerType = stMSSQL;
    QString ComputerName, CurrentUser;
    // The signed-in employee's lunch break (hours as fractions of a day; 0: none).
    double fLunchStart = 0, fLunchSlutt = 0;
};

// The session of the running program.
TSesjon &Sesjon();
