#pragma once

#include <QString>

// The main window's commands on the customer window's document list (letters and merge
// documents filed as files, and the log rows of the SMS and e-mails sent): open, delete,
// copy and paste. They work on the current row of KundeDataModule->qryDokument.
//
// A row names its file by a full path. Only an existing regular file inside the
// installation folder is ever opened, deleted or copied: a row holding a message text,
// or a path that leads elsewhere, is never handed to the shell or to file deletion.
namespace KundeDokumenter {

// The row's file as a path of this machine when it lies inside the installation folder
// (whether it exists or not); empty otherwise.
QString FilIProgramkatalog(const QString &DO_FILNAVN);

void actiAapneDokumentExecute();
void actiSlettDokumentExecute();
void actiKopierDokumentExecute();
void actiLimInnDokumentExecute();

} // namespace KundeDokumenter
