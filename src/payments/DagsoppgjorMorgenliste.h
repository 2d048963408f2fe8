#pragma once

// The morning list of a Tovrik shop: tomorrow's appointments with their orders and
// lines, as a spreadsheet in the document folder, mailed to the shop when its mail
// settings are complete.

#include <QString>
#include <QStringList>

namespace platform {
class Connection;
}

// Writes the sheet and, with In_MailHost, In_MailUserAccount, In_MailPassword and
// In_Epost filled in, mails it to In_Epost. Returns the sheet's path. A failed mail is
// shown to the user and is no error here.
QString SendMorgenliste(platform::Connection &db);

// The overview of the appointments that end from now until `dager` days on: `sql` (with
// the slots :naa and :slutt bound) gives one column per heading of `kolonner`. The sheet
// goes to DokPath + "AvtalerOrdrer" + today as dd-mm-yyyy + ".xlsx"; `antall` tells the
// rows. With `tomtArk` false no sheet is written when there are none (the path is empty).
QString SkrivAvtaleoversikt(platform::Connection &db, const QString &sql,
                            const QStringList &kolonner, int dager, bool tomtArk,
                            int *antall = nullptr);
// The overview mailed to the shop itself (In_Epost), with tomorrow's date in the subject.
// False when it was not sent (the user has been told why).
bool SendAvtaleoversiktEpost(platform::Connection &db, const QString &fil, bool html);
