#pragma once

#include "platform/net/fileclient.h"

#include "shared/GenericEmpty.h"

#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The program's own update: the version file, the change list, and the archive that is
// only used once its detached signature matches the maker's key (Signatur.h).
namespace SelfUpdate {

constexpr const char *VersionFileName = "LastMolvexVersion.txt";
constexpr const char *ArchiveName = "Molvex.zip";
// The detached signature published beside the archive.
constexpr const char *SignatureName = "Molvex.zip.sig";

// The new program file inside the archive.
QString NewProgramName();
// The running program's version ("1.2.3.4").
QString RunningVersion();

// Compares versions as numbers part by part (2.0.2.9 < 2.0.2.10); a missing part counts
// as 0. Negative, zero or positive as a is older, equal or newer than b.
int CompareVersions(const QString &a, const QString &b);

// Reads the version file: true when its first line names a newer version than
// `runningVersion`. `changes` gets the key=value lines of every newer section, in the
// file's order (filled either way).
bool ReadVersionFile(const QString &fileName, const QString &runningVersion, QStringList &changes);

// Unpacks `archive` into `folder`, overwriting files of the same name. Entries that would
// land outside the folder are refused. Raises platform::Error with the reason.
void Unpack(const QString &archive, const QString &folder);

// Puts the unpacked new program in place of `programFile`, keeping the old one as
// programFile + ".OLD". A running program keeps its own file open, so the new one takes
// over at the next start. Raises platform::Error when a rename is refused.
void ReplaceProgram(const QString &programFolder, const QString &programFile);

} // namespace SelfUpdate

// The change list: true when closed with "Last ned".
class TfrmEndringsListe : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmEndringsListe(QWidget *parent = nullptr);
    bool Execute(const QStringList &Changes);
    void Button1Click();

    QString VersionFile; // opened by "Notepad..."
    QPlainTextEdit *memChanges;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *Button1;
};

// "Hent siste versjon av Molvex": checks the maker's file server for a newer program.
class TfrmHentMolvexFraNett : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmHentMolvexFraNett(QWidget *parent = nullptr);
    ~TfrmHentMolvexFraNett() override;

    void btnCheckForDownloadClick();
    void cbnCloseClick();

    // Where and what: the program folder (ending with a separator) and the running file.
    QString ProgramPath;
    QString ProgramFile;
    QString FileVersion;
    platform::net::FileServer Server;
    QString UpdateFolder;
    bool DekkInstalled = false;
    bool TovrikInstalled = false;
    bool IsTerminalServer = false;
    bool IsAsp = false;

    QPushButton *btnCheckForDownload;
    QPushButton *cbnClose;
    QProgressBar *pbarStatus;
    QLabel *stStatus;

    // The server of the maker's updates, from the workstation's settings.
    static platform::net::FileServer ServerFromSettings(QString *updateFolder);

protected:
    void reject() override;

private:
    void CheckAndUpdate();
    void Download(const QString &remoteName, const QString &localFile);

    qint64 FTransferSize = 0;
    qint64 FTransferProg = 0;
    qint64 FPrevCount = 0;
    bool m_transferring = false;
    bool m_abortRequested = false;
};
