/*
 * Finds out whether the file server has a newer program and, if the user agrees, puts it in place
 * of the running one. The dialog downloads a small version file, shows the changes since the
 * running version, then fetches the archive and its signature. Only an archive whose signature is
 * accepted is unpacked, and the new program is then renamed into the running program's place.
 * Closing during a transfer only sets a flag, which is tested after each download, so every new
 * download step needs the same test.
 */
#include "SelfUpdate.h"
#include "Filserver.h"
#include "Signatur.h"

#include "Program.h"
#include "frmLogin.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

using platform::Error;

namespace SelfUpdate {

// The archive brings the new program under this name, so unpacking does not touch the running
// file. ReplaceProgram later gives it the running program's own name.
QString NewProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("MolvexNy.exe");
#else
    return QStringLiteral("MolvexNy");
#endif
}

QString RunningVersion()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("1.0") : v;
}

// The first differing part decides, and parts are compared as numbers: "2.10" is newer than "2.9"
// because 10 is greater than 9. A missing part counts as 0, so "2.1" equals "2.1.0". When either
// part is not a number, both are compared as text.
int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa.at(i).trimmed() : QStringLiteral("0");
        const QString y = i < pb.size() ? pb.at(i).trimmed() : QStringLiteral("0");
        bool okX = false, okY = false;
        const qulonglong nx = x.toULongLong(&okX);
        const qulonglong ny = y.toULongLong(&okY);
        if (okX && okY) {
            if (nx != ny)
                return nx < ny ? -1 : 1;
        } else if (const int c = x.compare(y); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

// The first line holds the offered version; after it come sections headed by a version in
// brackets, with name=value lines. With 2.1 running, a first line of 2.3 gives true, and changes
// gets the lines under [2.3] and [2.2] but not those under [2.1].
bool ReadVersionFile(const QString &fileName, const QString &runningVersion, QStringList &changes)
{
    changes.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(
            QStringLiteral("Klarte ikke å lese filen %1").arg(QDir::toNativeSeparators(fileName)));
    QTextStream in(&f);
    const QString first = in.readLine().trimmed();
    // An empty first line counts as nothing newer, whatever the sections say.
    const bool newer = !first.isEmpty() && CompareVersions(first, runningVersion) > 0;
    // Lines ahead of the first section heading belong to no version and are skipped.
    bool take = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            take = CompareVersions(line.mid(1, line.size() - 2), runningVersion) > 0;
            continue;
        }
        // The split is at the first equals sign, so the text after it may contain more of them.
        // Lines without a name before the sign are dropped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (take && eq > 0)
            changes << line.left(eq).trimmed() + QLatin1Char('=') + line.mid(eq + 1).trimmed();
    }
    return newer;
}

// An entry that would land outside folder stops the unpacking with an Error.
void Unpack(const QString &archive, const QString &folder)
{
    const platform::ZipReader zip(archive);
    const QDir target(folder);
    // The closing slash matters: without it, "/opt/app2/x" would pass as lying inside "/opt/app".
    const QString root = QDir::cleanPath(target.absolutePath()) + QLatin1Char('/');
    for (int i = 0; i < zip.count(); ++i) {
        const QString name = zip.name(i);
        // Cleaning resolves the ".." parts before the comparison, so "../app2/x" under "/opt/app"
        // becomes "/opt/app2/x" and is refused.
        const QString path = QDir::cleanPath(target.absoluteFilePath(name));
        if (name.startsWith(QLatin1Char('/')) || !path.startsWith(root))
            throw Error(
                QStringLiteral("Arkivet inneholder en fil utenfor programmappen: %1").arg(name));
        // Folder entries are recognised by the name in the archive, because cleanPath has already
        // removed the closing slash from path.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        // An archive need not list its folders, so the parent is created for each file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        zip.extract(i, path);
    }
}

// Works by renaming, since Windows lets a running program's file be renamed but not overwritten.
// The new program must already lie in programFolder under NewProgramName.
void ReplaceProgram(const QString &programFolder, const QString &programFile)
{
    const QString staged = QDir(programFolder).filePath(NewProgramName());
    const QString old = programFile + QStringLiteral(".OLD");
    // QFile::rename does not overwrite an existing file, so an .OLD left by an earlier update has
    // to go first.
    if (QFileInfo::exists(old))
        QFile::remove(old);
    // Adds read and execute rights to those the file already has; on Unix the program could not be
    // started without the execute bit.
    QFile::setPermissions(staged, QFile::permissions(staged) | QFile::ExeOwner | QFile::ExeGroup |
                                      QFile::ExeOther | QFile::ReadOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    if (QFileInfo::exists(programFile) && !QFile::rename(programFile, old))
        throw Error(QStringLiteral("Klarte ikke å flytte %1 til %2.")
                        .arg(QDir::toNativeSeparators(programFile), QDir::toNativeSeparators(old)));
    if (!QFile::rename(staged, programFile)) {
        // The old program goes back, so that the workstation still starts.
        QFile::rename(old, programFile);
        throw Error(
            QStringLiteral("Klarte ikke å flytte %1 til %2.")
                .arg(QDir::toNativeSeparators(staged), QDir::toNativeSeparators(programFile)));
    }
}

} // namespace SelfUpdate

// ---------------------------------------------------------------- change list

TfrmEndringsListe::TfrmEndringsListe(QWidget *parent) : TfrmGenericEmpty(parent)
{
    setObjectName(QStringLiteral("frmEndringsListe"));
    setWindowTitle(QStringLiteral("Oversikt over endringer i Molvex"));
    auto *v = new QVBoxLayout(this);
    for (const char *text : {"Nedenfor ser du en liste over forandringer i Molvex.",
                             "Forandringene som vises er forskjellen mellom den versjonen ",
                             "du har nå, og den som er tilgjengelig på Internett."})
        v->addWidget(new QLabel(QString::fromUtf8(text), this));
    memChanges = new QPlainTextEdit(this);
    memChanges->setObjectName(QStringLiteral("memChanges"));
    memChanges->setReadOnly(true);
    v->addWidget(memChanges);
    auto *h = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Notepad..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    OKBtn = new QPushButton(QStringLiteral("Last ned"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Avbryt"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    h->addWidget(Button1);
    h->addStretch();
    h->addWidget(OKBtn);
    h->addWidget(CancelBtn);
    v->addLayout(h);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Exceptions must not travel through Qt's signal delivery, so the handler runs inside guarded,
    // as do the other button handlers that do work.
    connect(Button1, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { Button1Click(); }); });
    resize(480, 360);
}

// Returns true only when the user chose to download. VersionFile must be set before the call,
// because the Notepad button opens it while the dialog is showing.
bool TfrmEndringsListe::Execute(const QStringList &Changes)
{
    memChanges->setPlainText(Changes.join(QLatin1Char('\n')));
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

void TfrmEndringsListe::Button1Click()
{
    // Opens the version file as downloaded, with all its sections, while the list above holds only
    // those newer than the running program.
    platform::launcher().openDocument(VersionFile);
}

// ---------------------------------------------------------------- update dialog

platform::net::FileServer TfrmHentMolvexFraNett::ServerFromSettings(QString *updateFolder)
{
    // The same file server as the program's other downloads; the update folder is a
    // setting of its own.
    if (updateFolder)
        *updateFolder = platform::Registry().stringOr(
            QStringLiteral("FileServer"), QStringLiteral("UpdateFolder"),
            QStringLiteral("/wwwroot/molvex2000/oppdatering"));
    return Filserver::FraInnstillinger();
}

// Besides building the window, this collects what a later check needs: the program's own path and
// version, the server, the update folder and the working mode. These are read once, so changed
// settings take effect in the next dialog.
TfrmHentMolvexFraNett::TfrmHentMolvexFraNett(QWidget *parent) : TfrmGenericEmpty(parent)
{
    setObjectName(QStringLiteral("frmHentMolvexFraNett"));
    setWindowTitle(QStringLiteral("Hent siste versjon av Molvex"));
    auto *v = new QVBoxLayout(this);
    for (const char *text :
         {"Denne funksjonen sjekker om du har siste versjonen",
          "av Molvex. Hvis det er tilgjengelig en nyere versjon på",
          "Trevask sin hjemmeside, så får du spørsmål om du vil", "laste ned og bruke denne."})
        v->addWidget(new QLabel(QString::fromUtf8(text), this));
    for (const char *text : {"Har du Windows 7, Server 2008 eller nyere må Molvex",
                             "være startet som Administrator for å kunne oppdateres."}) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        v->addWidget(l);
    }
    btnCheckForDownload =
        new QPushButton(QStringLiteral("Finn ut om det finnes en nyere versjon"), this);
    btnCheckForDownload->setObjectName(QStringLiteral("btnCheckForDownload"));
    cbnClose = new QPushButton(QStringLiteral("Lukk"), this);
    cbnClose->setObjectName(QStringLiteral("cbnClose"));
    auto *h = new QHBoxLayout;
    h->addWidget(btnCheckForDownload);
    h->addStretch();
    h->addWidget(cbnClose);
    v->addLayout(h);
    pbarStatus = new QProgressBar(this);
    pbarStatus->setObjectName(QStringLiteral("pbarStatus"));
    pbarStatus->hide();
    v->addWidget(pbarStatus);
    stStatus = new QLabel(QStringLiteral("<Klar>"), this);
    stStatus->setObjectName(QStringLiteral("stStatus"));
    // Plain text keeps "<Klar>" from being taken for a markup tag, which would leave the label
    // blank.
    stStatus->setTextFormat(Qt::PlainText);
    v->addWidget(stStatus);
    setFixedSize(sizeHint());

    connect(btnCheckForDownload, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnCheckForDownloadClick(); }); });
    connect(cbnClose, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { cbnCloseClick(); }); });

    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // Ends in a slash; Unpack and ReplaceProgram get this folder as their target.
    ProgramPath = exe.absolutePath() + QLatin1Char('/');
    ProgramFile = exe.absoluteFilePath();
    FileVersion = SelfUpdate::RunningVersion();
    Server = ServerFromSettings(&UpdateFolder);
    const TWorkingMode mode = TWorkingMode::FromRegistry();
    DekkInstalled = mode.DekkInstalled;
    TovrikInstalled = mode.TovrikInstalled;
    // Without a login form both flags keep their initial values.
    if (frmLogin) {
        IsTerminalServer = frmLogin->IsTerminalServer;
        IsAsp = frmLogin->IsAsp;
    }
}

TfrmHentMolvexFraNett::~TfrmHentMolvexFraNett() = default;

// Fetches one file from the update folder and moves the progress bar as data arrives. Errors go on
// to the caller, who decides whether the file can be done without.
void TfrmHentMolvexFraNett::Download(const QString &remoteName, const QString &localFile)
{
    platform::net::FileClient client;
    client.onBegin = [this](qint64 max) {
        // The server may not tell the size. The bar's range is then left alone, and its value
        // moves only if a size is known.
        if (max > 0) {
            FTransferSize = max;
            // The bar counts in int, so a size above 2147483647 bytes is capped to that.
            pbarStatus->setMaximum(int(std::min<qint64>(max, INT_MAX)));
        }
    };
    client.onWork = [this](qint64 count) {
        FTransferProg = count;
        if (FTransferSize > 0)
            pbarStatus->setValue(int(std::min(count, FTransferSize)));
        FPrevCount = count;
    };
    m_transferring = true;
    // The destructor clears the flag also when the download throws; otherwise cbnCloseClick would
    // go on believing that a transfer is running and never close the window.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_transferring};
    QString folder = UpdateFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    client.download(Server, folder + remoteName, localFile);
}

void TfrmHentMolvexFraNett::btnCheckForDownloadClick()
{
    if (!platform::askYesNo(
            QStringLiteral(
                "Vil du sjekke om det finnes en nyere versjon av Molvex tilgjengelig på ") +
            QLatin1Char('\n') + QStringLiteral("Internett ?")))
        return;
    // Refused before anything is downloaded or any button is disabled.
    if (DekkInstalled && IsTerminalServer) {
        platform::showMessage(QStringLiteral("Du kjører Molvex på en Terminalserver, og den må da "
                                             "oppdateres av en administrator via "
                                             "lokalt skrivebord fra den serveren!"));
        return;
    }
    FTransferSize = FTransferProg = FPrevCount = 0;
    // Cleared for each check, so an earlier cancel does not stop this one at its first test.
    m_abortRequested = false;
    pbarStatus->setValue(0);
    pbarStatus->show();
    btnCheckForDownload->setEnabled(false);
    // Puts the window back to its idle state on every way out, including an exception from
    // CheckAndUpdate.
    struct Cleanup
    {
        TfrmHentMolvexFraNett *w;
        ~Cleanup()
        {
            w->pbarStatus->hide();
            w->btnCheckForDownload->setEnabled(true);
            w->stStatus->setText(QStringLiteral("<Klar>"));
        }
    } cleanup{this};
    CheckAndUpdate();
    // The window closes only now, after CheckAndUpdate has returned. The base class's reject is
    // called directly, because the override would go back to cbnCloseClick.
    if (m_abortRequested)
        TfrmGenericEmpty::reject();
}

// Each return ends the update at that stage. Before ReplaceProgram runs, the running program's own
// file has not been renamed.
void TfrmHentMolvexFraNett::CheckAndUpdate()
{
    const QDir folder(ProgramPath);
    const QString versionFile = folder.filePath(QString::fromLatin1(SelfUpdate::VersionFileName));
    // The old version file is removed first, so what is read below can only come from this
    // download.
    if (QFileInfo::exists(versionFile) && !QFile::remove(versionFile))
        throw Error(QStringLiteral("Klarte ikke å slette filen %1. Prøv å slett den manuelt")
                        .arg(QDir::toNativeSeparators(versionFile)));
    Download(QString::fromLatin1(SelfUpdate::VersionFileName), versionFile);
    if (m_abortRequested)
        return;

    QStringList changes;
    if (!SelfUpdate::ReadVersionFile(versionFile, FileVersion, changes)) {
        pbarStatus->hide();
        platform::showMessage(QStringLiteral("Du har allerede siste versjon"));
        return;
    }
    {
        // The inner block destroys the list dialog before the long download starts.
        TfrmEndringsListe list(this);
        list.VersionFile = versionFile;
        if (!list.Execute(changes))
            return;
    }
    // Tovrik workstations may see the list of changes, but go no further unless IsAsp is set.
    if (TovrikInstalled && !IsAsp) {
        platform::showMessage(QStringLiteral(
            "Du kan dessverre ikke oppdatere til denne versjonen når du benytter Tovrik søkemotor! "
            "Den kan kun benyttes på sentral server og kjøres via internett!"));
        return;
    }

    const QString archive = folder.filePath(QString::fromLatin1(SelfUpdate::ArchiveName));
    const QString signature = folder.filePath(QString::fromLatin1(SelfUpdate::SignatureName));
    stStatus->setText(
        QStringLiteral("Laster ned filen %1...").arg(QString::fromLatin1(SelfUpdate::ArchiveName)));
    // A signature left from an earlier attempt must not be used if the download below fails.
    QFile::remove(signature);
    Download(QString::fromLatin1(SelfUpdate::ArchiveName), archive);
    if (m_abortRequested)
        return;
    // Without a signature nothing is used: the check below then refuses the archive.
    try {
        Download(QString::fromLatin1(SelfUpdate::SignatureName), signature);
    } catch (const Error &) {
    }
    if (m_abortRequested)
        return;

    // Nothing of the archive is used before its signature matches the built-in key.
    QString reason;
    const bool valid = Signatur::VerifySignature(archive, signature, &reason);
    // The signature has served its purpose whichever way the check went; the archive is removed
    // only when it was refused.
    QFile::remove(signature);
    if (!valid) {
        QFile::remove(archive);
        platform::showError(
            QStringLiteral("Den nedlastede filen %1 kunne ikke godkjennes (%2), og er "
                           "slettet. Ingenting er oppdatert.")
                .arg(QString::fromLatin1(SelfUpdate::ArchiveName), reason));
        return;
    }

    stStatus->setText(QStringLiteral("Pakker ut filen %1").arg(QDir::toNativeSeparators(archive)));
    platform::Pause::wait(5000);
    // Asks again for as long as the archive cannot be seen and the user wants to keep looking.
    while (!QFileInfo::exists(archive)) {
        if (!platform::askYesNo(QStringLiteral("Finner ikke filen: ") +
                                QDir::toNativeSeparators(archive) +
                                QStringLiteral(". Skal Molvex prøve å lete på nytt?")))
            break;
    }
    const QString staged = folder.filePath(SelfUpdate::NewProgramName());
    QFile::remove(staged); // only what this archive brings counts below
    try {
        SelfUpdate::Unpack(archive, ProgramPath);
    } catch (const Error &e) {
        platform::showError(QStringLiteral("Feil ved utpakking av filen %1")
                                .arg(QDir::toNativeSeparators(archive)) +
                            QLatin1Char('\n') + e.message());
    }

    // Unpack returns nothing, so the presence of this file shows whether the archive brought a new
    // program.
    if (QFileInfo::exists(staged)) {
        try {
            SelfUpdate::ReplaceProgram(ProgramPath, ProgramFile);
        } catch (const Error &e) {
            platform::showError(e.message());
            // The window stays open after a failed replacement, so the user can start the check
            // again.
            return;
        }
        platform::messageDlg(
            QStringLiteral("Siste versjon er lastet ned. Du må nå foreta en omstart av "
                           "maskinen for at den nye versjonen skal aktiveres."),
            platform::MessageKind::Information, platform::Button::Yes);
        platform::messageDlg(QStringLiteral("Sjekk at også andre maskiner er logget ut av Molvex"),
                             platform::MessageKind::Information, platform::Button::Ok);
    } else {
        platform::showMessage(
            QStringLiteral("Oppdateringen feilet! Logg ut av Molvex, og prøv igjen."));
    }
    // No transfer is running at this point, so this closes the window without a question.
    cbnCloseClick();
}

// While a transfer runs, a yes only notes the wish: CheckAndUpdate stops at its next test, and
// btnCheckForDownloadClick then closes the window. A no lets the download continue.
void TfrmHentMolvexFraNett::cbnCloseClick()
{
    if (m_transferring) {
        // The transfer cannot be cut off midway; what it brings is left unused.
        if (platform::askYesNo(QStringLiteral("Vil du avbryte nedlastingen ?")))
            m_abortRequested = true;
        return;
    }
    // Calling the override here instead would lead straight back into this method without end.
    TfrmGenericEmpty::reject();
}

// Qt calls reject for Escape and for the window's close button, so these ask the same question
// during a transfer as the Lukk button does.
void TfrmHentMolvexFraNett::reject()
{
    platform::guarded([this] { cbnCloseClick(); });
}
