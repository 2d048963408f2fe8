#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// The shop's language and formats: Norwegian Bokmål (nb-NO) whatever the machine's
// locale, for the program's own texts and numbers and for Qt's dialogs.
QLocale shopLocale();
// Qt's own widgets (the file dialog's dates and sizes) format with the system locale,
// which Qt reads from the environment once, at its first use: this makes it the shop's
// and puts the environment back at once, so the C library and the programs the shop
// starts keep the machine's settings. Call first thing, before the application object.
void pinSystemLocale();
// Makes the shop's locale Qt's default and installs the Bokmål translation of Qt's own
// texts (file and print dialogs, the print preview, standard buttons). Call once after
// the application object exists.
void installShopLocale();

// The folder a file dialog starts in: `preferred` when it names an existing folder (or a
// file in one), else the installation folder, never the process's current folder.
QString dialogStartFolder(const QString &preferred = QString());

} // namespace platform
