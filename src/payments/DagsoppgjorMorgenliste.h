#pragma once

// The morning list of a Tovrik shop: tomorrow's appointments with their orders and
// lines, as a spreadsheet in the document folder, mailed to the shop when its mail
// settings are complete.

#include <QString>

namespace platform {
class Connection;
}

// Writes the sheet and, with In_MailHost, In_MailUserAccount, In_MailPassword and
// In_Epost filled in, mails it to In_Epost. Returns the sheet's path. A failed mail is
// shown to the user and is no error here.
QString SendMorgenliste(platform::Connection &db);
