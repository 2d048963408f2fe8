#pragma once

#include "frmConfirmDialog.h"
#include "frmOppgiGrunn.h"

#include <QList>
#include <QString>

class QComboBox;
namespace platform {
class Dataset;
}

// A card from the phone directory, as the duplicate-customer check reads it.
struct TVCardAddress
{
    QString PostalCode;
};
struct TVCard
{
    QString FirstName;
    QString SurName;
    QList<TVCardAddress> Addresses;
};

// Operations of the main window that every subsystem calls: message dialogs, password
// prompts, reason prompts, duplicate-customer checks, the error log and small services.
// Each dialog is created, shown modally and freed on every way out.
namespace SharedDialogs {

// Message dialogs (TfrmConfirmDialog, caption sHeading); true when the user confirmed.
bool MolvexMessageDlg(const QString &sHeading, const QString &sMelding, TMsgDlgType DlgType);
bool MolvexMessageDlgBareOkBtn(const QString &sHeading, const QString &sMelding,
                               TMsgDlgType DlgType, bool bOkBtn, const QString &sFontName,
                               bool bUseMemo);
bool EgenDefinertAdvarsel(const QString &sHeading, const QString &sMelding);

// The administrator password: true without a prompt when none is set. The stored value
// is a salted hash; a clear value of an older installation is compared directly and,
// after a match, replaced by its hash.
bool SystemPasswordOk(const QString &sEkstraMelding);
// The AutoData order password.
bool AutoDataPasswordOk();
// A password prompt (characters shown as "*"): the entry after OK, else ADefault.
QString PasswordInputBox(const QString &ACaption, const QString &APrompt, const QString &ADefault);

// The reason of an order or an order line: the chosen reason replaces any earlier one
// and is returned; cancelling returns -1 and leaves the reason tables unchanged.
// OR_ID / OL_ID: the current order's and order line's ids.
int OppgiOrdreGrunn(TGrunnType GrType, int OR_ID);
int OppgiOrdrelinjeGrunn(TGrunnType GrType, int OL_ID);

// True when the caller may go on storing the customer.
bool SjekkOmKundeIkkeEksisterer(const TVCard &vCard, platform::Dataset *KundeDataset,
                                const QString &KundeNavnFelt, const QString &sTelefonNr,
                                int &FunnetKundeId);
bool SjekkOmKundeIkkeEksistererManuell(const QString &sNyKunde, const QString &sNyPostnummer,
                                       platform::Dataset *KundeDataset);

// Appends one line to "errorlog.txt" (see ErrorLog); raises the file error.
void WriteToErrorLog(const QString &sMessage);

// Index of the first printer whose name contains SkriverNavn (cut before " ("), or -1.
int FinnSkriverUtFraNavn(const QString &SkriverNavn);
// Printer names in the order FinnSkriverUtFraNavn indexes them.
QStringList PrinterNames();
// The paper bins of the current printer; the combo box is left as it is without names.
void FillBinLists(QComboBox &combo);

// "select " + Felt + " from ansatt where " + Where: both built by the calling code,
// never typed by a user. The first column of the first row, 0 when null.
int FinnAnsattVerdi(const QString &Felt, const QString &Where);
// Deletes a key below the current user's root with all its sub-keys.
void SlettRegistryKey(const QString &RegKey);
// True when the focused control is a grid, or an editor placed on a grid.
bool IscxGridFocused();
// Work files of the Word mail merge in the installation folder.
QString GetTempFile();
QString GetTempFile2();

// Shows a picture file modally in the picture viewer; nothing when the file is missing.
// X and Y play no part.
void VisBilde(const QString &ImageFileName, int X = 0, int Y = 0);

} // namespace SharedDialogs
