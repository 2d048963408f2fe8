/*
 * Runs the import dialog for supplier files on the GUI thread, along with a small tree window of
 * article group dates. btnOKClick drives a run: it creates m_run, has the marked files loaded,
 * lets the user confirm the factors, merges, reports and finally calls Avslutt. Stopping is done
 * by throwing, so a refusal, a confirmed cancel and a database error all end in the same cleanup.
 * Since the work blocks the event loop, the status and progress helpers pump events themselves.
 * That is how a cancel click gets through, and why m_loading and m_busy decide what closing the
 * dialog may do at each stage.
 */
#include "frmRomnesImport.h"
#include "ui_frmRomnesImport.h"
#include "ui_frmVisVaregruppedato.h"

#include "ImportOppsett.h"
#include "RomnesImport.h"
#include "frmRomnesImport2.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"
#include "foundation/Maindatamodule.h"
#include "shared/Nedlasting.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/xlsx.h"
#include "purchasing/LeverandorDataModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringDecoder>

using RomnesImportFormat::Linjetype;

using ImportOppsett::Installert;
using ImportOppsett::Mappe;

// The constructor, the destructor, Tegnsett and FilSti share this key; with another one the values
// stored on users' machines are no longer found.
QString TfrmRomnesImport::RegistryKey()
{
    return QStringLiteral("Windows\\frmRomnesImport");
}

// Handlers are connected before the stored values are read, so setting the path already lists the
// folder. A registry failure is swallowed, and the dialog then opens on the first character set.
TfrmRomnesImport::TfrmRomnesImport(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmRomnesImport)
{
    ui->setupUi(this);
    resize(585, 500);
    const bool dekk = Installert(&TDriftsmodus::DekkInstalled);
    ui->btnVisNyeFiler->setVisible(dekk);
    ui->btnVisAlleFiler->setVisible(dekk);
    ui->btnVisDato->setVisible(dekk);
    ui->btnOK->setEnabled(false);
    // The bar is there while files are read.
    ui->pbProgress->setVisible(false);

    // Several handlers throw to stop, and Qt does not support exceptions passing through its
    // signal delivery, so the handlers connected with a click or a path change run inside
    // platform::guarded.
    connect(ui->edFilePath, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { edFilePathChange(); }); });
    connect(ui->sbtnSelectDirectory, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { sbtnSelectDirectoryClick(); }); });
    connect(ui->btnVelgAlle, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnVelgAlleClick(); }); });
    connect(ui->btnAdvanced, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnAdvancedClick(); }); });
    connect(ui->btnVisDato, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnVisDatoClick(); }); });
    connect(ui->btnVisNyeFiler, &QPushButton::clicked, this,
            [] { platform::guarded([] { Nedlasting::VisEndringerVarefilerMolvexDekk(); }); });
    connect(ui->btnVisAlleFiler, &QPushButton::clicked, this,
            [] { platform::guarded([] { Nedlasting::VisAlleVarefilerMolvexDekk(); }); });
    connect(ui->btnOK, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnCancelClick(); }); });
    // Marking a file by hand undoes "Velg alle..".
    connect(ui->cblbFileList, &QListWidget::itemChanged, this, [this] { AlleValgtDekk = false; });

    FyllLeverandorer();
    try {
        platform::Registry registry;
        const QString path = registry.stringOr(RegistryKey(), QStringLiteral("Path"), QString());
        const QString cp = registry.stringOr(RegistryKey(), QStringLiteral("Codepage"), QString());
        // findText gives -1 for a name not in the list, for instance on first use; the first entry
        // is then chosen rather than none.
        const int i = ui->cbTegnsett->findText(cp);
        ui->cbTegnsett->setCurrentIndex(i < 0 ? 0 : i);
        ui->edFilePath->setText(path);
    } catch (...) {
        ui->cbTegnsett->setCurrentIndex(0);
    }
    // textChanged is not emitted when the text stays the same, as with no stored path, so the list
    // and the OK button are brought into step here once more.
    edFilePathChange();
}

// The registry is written first because the values come from the widgets, which are gone after
// delete ui. Exceptions are swallowed since one leaving a destructor ends the program. The
// destructor must stay in this source file: m_run needs the full type of TRomnesImportKjoring,
// which the header only declares.
TfrmRomnesImport::~TfrmRomnesImport()
{
    try {
        platform::Registry registry;
        registry.writeString(RegistryKey(), QStringLiteral("Path"), ui->edFilePath->text());
        registry.writeString(RegistryKey(), QStringLiteral("Codepage"),
                             ui->cbTegnsett->currentText());
    } catch (...) {
    }
    m_run.reset();
    FormDestroy();
    delete ui;
}

// Walks the shared supplier data set from start to end, opening it if needed; it is left open and
// past its last row. Names are collected first and added together, so an error halfway adds none
// of them.
void TfrmRomnesImport::FyllLeverandorer()
{
    ui->dblcLeverandor->clear();
    if (!LeverandorDataModule || !LeverandorDataModule->dsLeverandor)
        return;
    platform::Dataset *ds = LeverandorDataModule->dsLeverandor->dataset();
    if (!ds)
        return;
    try {
        if (!ds->isActive())
            ds->open();
        QStringList names;
        for (ds->first(); !ds->eof(); ds->next())
            names << ds->fieldByName(QStringLiteral("LE_NAVN")).asString();
        ui->dblcLeverandor->addItems(names);
    } catch (const std::exception &) {
        // Without the list the user types the name.
    }
    // A combo box selects its first item when an empty list is filled. Clearing the choice makes
    // the user pick a supplier, as btnOKClick refuses an empty name.
    ui->dblcLeverandor->setCurrentIndex(-1);
    ui->dblcLeverandor->setEditText(QString());
}

// Runs on each change of the text, so a half-typed path that is no folder simply empties the list.
// While m_busy is set, OK stays disabled even if the list has files.
void TfrmRomnesImport::edFilePathChange()
{
    const QString dir = ui->edFilePath->text();
    if (!dir.trimmed().isEmpty() && QFileInfo(Mappe(dir)).isDir())
        LesFilListe();
    else
        ui->cblbFileList->clear();
    ui->btnOK->setEnabled(ui->cblbFileList->count() > 0 && !m_busy);
}

// Rebuilds the list from the folder in edFilePath, so earlier marks are lost. It also sets sDir,
// which from here on ends in a separator, so that others can append a file name directly.
void TfrmRomnesImport::LesFilListe()
{
    // Without the block, itemChanged would fire while the items are set up and clear
    // AlleValgtDekk.
    const QSignalBlocker block(ui->cblbFileList);
    ui->cblbFileList->clear();
    sDir = ui->edFilePath->text();
    // The folder's own separator: a path typed with "/" goes on with "/".
    if (!sDir.endsWith(QLatin1Char('\\')) && !sDir.endsWith(QLatin1Char('/')))
        sDir += sDir.contains(QLatin1Char('/')) && !sDir.contains(QLatin1Char('\\'))
                    ? QLatin1Char('/')
                    : QLatin1Char('\\');
    const QDir dir(Mappe(sDir));
    const QFileInfoList entries =
        dir.entryInfoList(QStringList{QStringLiteral("*")},
                          QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                          QDir::Unsorted);
    for (const QFileInfo &fi : entries) {
        if (fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        // LastFilerTilServer takes the name and the date back out of this text, "name,
        // (dd.MM.yyyy)", so the format here and the parsing there must change together. The item
        // belongs to the list through its parent argument.
        auto *item = new QListWidgetItem(
            fi.fileName() + QStringLiteral(", (")
                + fi.lastModified().toLocalTime().toString(QStringLiteral("dd.MM.yyyy"))
                + QLatin1Char(')'),
            ui->cblbFileList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

int TfrmRomnesImport::AntallValgteFiler() const
{
    int n = 0;
    for (int i = 0; i < ui->cblbFileList->count(); ++i)
        if (ui->cblbFileList->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

// Opens at the current path if it is a folder, otherwise at the program's own. Setting the text
// triggers edFilePathChange, which reads the list; a cancelled choice gives an empty string and
// changes nothing.
void TfrmRomnesImport::sbtnSelectDirectoryClick()
{
    QString start = Mappe(ui->edFilePath->text());
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = Mappe(Installasjon().ProgramPath);
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Velg mappe"), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!dir.isEmpty())
        ui->edFilePath->setText(QDir::toNativeSeparators(dir));
}

// Marks the matching files and leaves marks on others as they are. The comparison is done in upper
// case, so "varer.sdv" is marked while "Arbeidspriser.sdv" is not.
void TfrmRomnesImport::btnVelgAlleClick()
{
    // Setting a check mark emits itemChanged, whose handler sets AlleValgtDekk to false;
    // unblocked, the first marked file would undo the flag set below.
    const QSignalBlocker block(ui->cblbFileList);
    AlleValgtDekk = true;
    for (int i = 0; i < ui->cblbFileList->count(); ++i) {
        QListWidgetItem *item = ui->cblbFileList->item(i);
        const QString t = item->text().toUpper();
        // A contains test rather than an ending, because the item text goes on with the date after
        // the file name.
        if (t.contains(QLatin1String(".SDV")) && !t.contains(QLatin1String("ARBEIDSPRISER")))
            item->setCheckState(Qt::Checked);
    }
}

// The button's caption is the only record of whether the panel is open, so a changed caption must
// be changed in the comparison too.
void TfrmRomnesImport::btnAdvancedClick()
{
    if (ui->btnAdvanced->text() == QLatin1String("Flere valg")) {
        ui->btnAdvanced->setText(QStringLiteral("Færre valg"));
        m_collapsedHeight = 510;
        ui->gbFlereValg->setVisible(true);
        resize(width(), height() + 100);
    } else {
        ui->btnAdvanced->setText(QStringLiteral("Flere valg"));
        ui->gbFlereValg->setVisible(false);
        resize(width(), m_collapsedHeight);
    }
}

void TfrmRomnesImport::btnVisDatoClick()
{
    TfrmVisVaregruppedato d(this);
    platform::prompts().execDialog(d);
}

// IBM850 stands in when the registry has no OemCodepage or cannot be read; TegnsettNavn then
// combines it with the choice in the combo box.
QByteArray TfrmRomnesImport::Tegnsett() const
{
    QByteArray oem = "IBM850";
    try {
        platform::Registry registry;
        oem = registry.stringOr(RegistryKey(), QStringLiteral("OemCodepage"), QStringLiteral("IBM850"))
                  .toLatin1();
    } catch (...) {
    }
    return RomnesImportFormat::TegnsettNavn(ui->cbTegnsett->currentText(), oem);
}

// The first rule that fits wins, so their order matters. With ConfirmImport and a centrally run
// installation, an ordinary login reads from the local folder. The administrator or SA falls past
// that rule, and past the next two, which need ConfirmImport off, so cbLokalstyrt decides between
// the local folder and sDir. Names are joined to the folder settings as they stand, so those must
// bring their own trailing separator.
QString TfrmRomnesImport::FilSti(const QString &name) const
{
    const bool sentral = Installert(&TDriftsmodus::SentralstyrtDekkInstalled);
    // Both names are put in upper case so that the comparison below ignores case.
    const QString login = Sesjon().CurrentSqlLogin.toUpper();
    QString admin;
    try {
        platform::Registry registry;
        admin = registry.stringOr(RegistryKey(), QStringLiteral("KjedeAdministrator"), QString())
                    .trimmed()
                    .toUpper();
    } catch (...) {
    }
    const QString lokale = Innstill().IN_STI_LOKALE_VARER().text();
    const QString sentrale = Innstill().IN_STI_SENTRALE_VARER().text();
    QString path;
    if (LesFraMappe)
        path = sDir + name;
    else if (!ConfirmImport && sentral)
        path = sentrale + name;
    else if (ConfirmImport && sentral && login != admin && login != QLatin1String("SA"))
        path = lokale + name;
    else if (!ConfirmImport && Installert(&TDriftsmodus::TovrikInstalled))
        path = lokale + name;
    else if (!ConfirmImport && Installert(&TDriftsmodus::StandardInstalled))
        path = sentrale + name;
    else if (ui->cbLokalstyrt->isChecked())
        path = lokale + name;
    else
        path = sDir + name;
    return Mappe(path);
}

// Only shows the message and passes the kind on; LastFilerTilServer decides what happens with
// Ukjent.
Linjetype TfrmRomnesImport::FinnFiltype(const QString &path)
{
    const RomnesImportFormat::Filtype t = RomnesImportFormat::FinnFiltype(path, Tegnsett());
    if (!t.melding.isEmpty())
        platform::showMessage(t.melding);
    return t.type;
}

// The import holds the GUI thread, so the label is painted at once and waiting events are handled
// here. Clicks are among those events, so code calling this must cope with bCancel being set
// meanwhile.
void TfrmRomnesImport::VisStatus(const QString &text)
{
    ui->lblCurrentProgess->setText(text);
    ui->lblCurrentProgess->repaint();
    QCoreApplication::processEvents();
}

// Takes kilobytes despite the parameter's name, as the bar's range is in kilobytes. It may throw
// through SjekkAvbrudd, which is how a load is stopped in the middle of a file.
void TfrmRomnesImport::Mellom(qint64 bytes)
{
    ui->pbProgress->setValue(int(qMin<qint64>(bytes, ui->pbProgress->maximum())));
    QCoreApplication::processEvents();
    SjekkAvbrudd();
}

void TfrmRomnesImport::SjekkAvbrudd()
{
    if (bCancel) {
        if (platform::askYesNo(QStringLiteral("Vil du avbryte importen ?")))
            throw platform::Error(QStringLiteral("Importen er avbrutt."));
        // Cleared when the user chooses to go on; otherwise the next progress step would ask the
        // same question again.
        bCancel = false;
    }
}

// Start must come before the first LastFil, since it clears what the previous import left, and
// SlaaSammen after the last. Failure and cancelling are reported by exception, so the return value
// is true whenever there is one.
bool TfrmRomnesImport::LastFilerTilServer()
{
    VisStatus(QStringLiteral("Sletter midlertidige data fra forrige import..."));
    m_run->Start();
    const QByteArray codepage = Tegnsett();
    for (int i = 0; i < ui->cblbFileList->count(); ++i) {
        QListWidgetItem *item = ui->cblbFileList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Events are handled first, so that a cancel click waiting since the previous file is seen
        // by the check that follows.
        QCoreApplication::processEvents();
        SjekkAvbrudd();
        const QString text = item->text();
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        const QString name = comma < 0 ? text : text.left(comma);
        // The date starts three characters after the comma, past the comma, the space and the
        // bracket. For "VARER.SDV, (dd.MM.yyyy)" the comma is at 9, and the ten characters from 12
        // are the date.
        const QString dato = comma < 0 ? QString() : text.mid(comma + 3, 10);
        const QString path = FilSti(name);
        const Linjetype type = FinnFiltype(Mappe(sDir + name));
        // An unrecognised file is skipped if the user agrees; a no abandons the whole import,
        // including files already loaded.
        if (type == Linjetype::Ukjent) {
            if (!platform::askYesNo(QStringLiteral("Vil du fortsette importen ?")))
                throw platform::Error(QStringLiteral("Importen er avbrutt."));
            continue;
        }
        VisStatus(QStringLiteral("Importerer filen ") + sDir + name
                  + QStringLiteral(" til serveren..."));
        const qint64 size = QFileInfo(path).size();
        // The bar counts kilobytes, so that a big file stays within its range.
        ui->pbProgress->setRange(0, int(qMax<qint64>(size / 1024, 1)));
        ui->pbProgress->setValue(0);
        ui->pbProgress->setVisible(true);
        m_run->LastFil(path, type, dato, codepage, [this](qint64 bytes) { Mellom(bytes / 1024); });
        // Division rounds down, so a file under 1024 bytes reports 0 throughout; the bar is filled
        // here instead.
        ui->pbProgress->setValue(ui->pbProgress->maximum());
    }
    // The callback shows the error and returns without throwing, so it does not itself stop the
    // import.
    m_run->SlaaSammen([](const QString &feil) { platform::showError(feil); });
    return true;
}

// The dialog works on the run held by m_run, so the files must be loaded first. Closing it in any
// way other than accepting counts as a refusal, and btnOKClick then abandons the import.
bool TfrmRomnesImport::VisRabattDialog()
{
    TfrmRomnesImport2 d(*m_run, Installert(&TDriftsmodus::StandardInstalled), this);
    return platform::prompts().execDialog(d) == QDialog::Accepted;
}

// Needs m_run, so it must be called before btnOKClick resets it. The headings match the column
// order of BeskyttedeVarer by position only; a change to one must follow in the other.
void TfrmRomnesImport::RapporterBeskyttede()
{
    const QList<QVariantList> rows = m_run->BeskyttedeVarer();
    if (rows.isEmpty())
        return;
    if (!platform::askYesNo(QStringLiteral(
            "Det finnes varer i importfilen(e) dine som i ditt varearkiv er merket med at de "
            "ikke skal oppdateres! Vil du se en oversikt over disse varene i Excel nå?")))
        return;
    QString dir = Installasjon().PrivPath;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    const QString file = Mappe(dir) + QStringLiteral("VarerIkkeOppdatert.xlsx");
    {
        platform::XlsxSheet sheet(file);
        sheet.header({QStringLiteral("Varenr"), QStringLiteral("Beskrivelse"),
                      QStringLiteral("Innpris før kalkyle"), QStringLiteral("Utpris før kalkyle"),
                      QStringLiteral("Ny innpris før kalkyle"),
                      QStringLiteral("Ny utpris før kalkyle")});
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                sheet.cell(r + 1, c, rows[r][c]);
        sheet.close();
    }
    // Opened after the block above, so that the sheet object is closed and destroyed before
    // another program reads the file.
    platform::launcher().openDocument(file);
}

// Serves both as OK and, after a run, as "Lukk". The checks throw before anything is changed, so
// the dialog can be corrected and tried again. From the try block on, errors are caught here
// instead, because the cursor, the flags and the buttons must be put back however the run ends.
void TfrmRomnesImport::btnOKClick()
{
    if (ui->btnOK->text() == QLatin1String("Lukk")) {
        accept();
        return;
    }
    if (ui->dblcLeverandor->currentText().trimmed().isEmpty()) {
        if (ui->dblcLeverandor->isEnabled() && ui->dblcLeverandor->isVisible())
            ui->dblcLeverandor->setFocus();
        throw platform::Error(QStringLiteral("Du må velge en leverandør"));
    }
    const int n = AntallValgteFiler();
    if (n == 0)
        throw platform::Error(QStringLiteral("Du må velge minst èn fil som skal importeres"));
    if (ConfirmImport
        && !platform::askYesNo(
            QStringLiteral("Vil du importere de %1 filene som er merket for import ?").arg(n)))
        platform::abortSilently();

    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Programmet er ikke koblet til databasen."));
    bCancel = false;
    // Set for the whole run to keep the dialog from closing while events are pumped; m_loading
    // covers only the part the user can cancel.
    m_busy = true;
    ui->cblbFileList->setEnabled(false);
    ui->btnOK->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_run = std::make_unique<TRomnesImportKjoring>(*Maindatamodule->dbMain);
    bool fullfort = false;
    try {
        m_loading = true;
        {
            // Clears m_loading also when loading throws. Left set, it would make a later cancel
            // click just raise bCancel.
            const auto endLoading = qScopeGuard([this] { m_loading = false; });
            LastFilerTilServer();
        }
        if (!VisRabattDialog())
            throw platform::Error(QStringLiteral("Importen blir ikke utført"));
        VisStatus(QStringLiteral("Oppdaterer tabeller (kan ta lang tid)..."));
        ui->pbProgress->setVisible(false);
        TRomnesImportKjoring::Valg valg;
        valg.OstrivekImport = OstrivekImport;
        valg.OppdaterKostpris = ui->cbOppdaterKostpris->isChecked();
        valg.AlleValgtDekk = AlleValgtDekk;
        valg.Kalkyle = Innstill().IN_VAREIMPORT_KALKYLE().text();
        valg.Pakker = !ConfirmImport;
        // Motorvognstatus overwrites the label for each registration number, so the text is kept
        // and put back after the merge.
        const QString foer = ui->lblCurrentProgess->text();
        valg.Motorvognstatus = [this](const QString &regnr) {
            // An import started by code shows the dialog once there is something to show.
            if (!isVisible())
                show();
            VisStatus(QStringLiteral("Behandler regnr.: ") + regnr);
        };
        m_run->Flett(valg);
        VisStatus(foer);
        // Set as soon as the merge has returned, so an error while reporting is shown but does not
        // make a finished import read as not carried out.
        fullfort = true;
        // An import the catalogue download starts is reported by the download's own
        // closing message.
        if (ConfirmImport) {
            const qint64 varer = m_run->ImporterteVarer();
            platform::showInformation(varer == 1
                                          ? QStringLiteral("Importerte 1 vare")
                                          : QStringLiteral("Importerte %1 varer").arg(varer));
        }
        RapporterBeskyttede();
    } catch (const platform::SilentAbort &) {
    } catch (const std::exception &e) {
        const QString text = platform::errorText(e);
        platform::showMessage(text);
        // Logging has its own try: the user has already seen the message, and a failing log must
        // not skip the cleanup below.
        try {
            SharedDialogs::WriteToErrorLog(QStringLiteral("Vareimport: ") + text);
        } catch (...) {
        }
    }
    // Override cursors are stacked in Qt, so each setOverrideCursor needs exactly one restore.
    QApplication::restoreOverrideCursor();
    try {
        // Called after success and failure alike, and before m_run is released. Its errors are
        // caught separately so that the dialog still leaves its busy state.
        m_run->Avslutt();
    } catch (const std::exception &e) {
        platform::showError(platform::errorText(e));
    }
    m_run.reset();
    m_busy = false;
    // The list stays disabled and the button becomes "Lukk": one dialog carries out one import,
    // and another needs a new dialog.
    ui->cblbFileList->setEnabled(false);
    ui->pbProgress->setVisible(false);
    // A failed import says so where the user looks last, not "Fullført".
    ui->lblCurrentProgess->setText(fullfort ? QStringLiteral("Fullført")
                                            : QStringLiteral("Importen ble ikke utført"));
    ui->btnOK->setText(QStringLiteral("Lukk"));
    ui->btnOK->setEnabled(true);
    ui->btnCancel->setVisible(false);
}

// While files load, a click only raises bCancel, and SjekkAvbrudd asks at its next call. During
// the factor dialog and the merge it does nothing; with no import running the dialog closes.
void TfrmRomnesImport::btnCancelClick()
{
    if (m_loading) {
        bCancel = true;
        return;
    }
    if (!m_busy)
        QDialog::reject();
}

void TfrmRomnesImport::reject()
{
    // Escape and the window's close button wait while an import runs.
    if (m_loading)
        bCancel = true;
    else if (!m_busy)
        QDialog::reject();
}

// Ignoring the event keeps the window open during a run; during loading the attempt also counts as
// a cancel click.
void TfrmRomnesImport::closeEvent(QCloseEvent *e)
{
    if (m_busy) {
        if (m_loading)
            bCancel = true;
        e->ignore();
        return;
    }
    TfrmGenericEmpty::closeEvent(e);
}

// Uses the given connection, or else the main one; with neither, the window opens with an empty
// tree. The query starts from the articles, so a group is listed under a supplier only if an
// article links the two, and DISTINCT reduces many such articles to one row.
TfrmVisVaregruppedato::TfrmVisVaregruppedato(QWidget *parent, platform::Connection *connection)
    : TfrmGenericEmpty(parent), ui(new Ui::frmVisVaregruppedato)
{
    ui->setupUi(this);
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::accept);
    platform::Connection *c =
        connection ? connection : (Maindatamodule ? Maindatamodule->dbMain.get() : nullptr);
    if (!c)
        return;
    QSqlQuery q = c->exec(QStringLiteral(
        "SELECT DISTINCT l.le_navn, g.vg_navn, g.vg_sistoppdatert"
        "  FROM vare v JOIN varegruppe g ON g.vg_id = v.va_vg_id"
        "  JOIN leverandor l ON l.le_id = v.va_le_id"
        " WHERE coalesce(l.le_navn, '') <> ''"
        " ORDER BY 1, 2, 3"));
    QTreeWidgetItem *supplier = nullptr;
    while (q.next()) {
        const QString le = q.value(0).toString();
        // Works because the rows are ordered by supplier name: a new top node starts when the name
        // differs from the previous row's. Rows A/x, A/y and B/z give two nodes, A with two
        // children and B with one. Suppliers with the same name share a node.
        if (!supplier || supplier->text(0) != le) {
            supplier = new QTreeWidgetItem(ui->grdDato, QStringList{le});
            supplier->setExpanded(true);
        }
        // The first column is left empty, since the supplier's name stands there on the parent
        // row. The tree owns the items through their parents.
        new QTreeWidgetItem(supplier, QStringList{QString(), q.value(1).toString(),
                                                  q.value(2).toString()});
    }
    ui->grdDato->expandAll();
    // Done after filling and expanding, as the width is measured from the contents.
    ui->grdDato->resizeColumnToContents(0);
    ui->grdDato->resizeColumnToContents(1);
}

TfrmVisVaregruppedato::~TfrmVisVaregruppedato()
{
    FormDestroy();
    delete ui;
}

// The creator's flags keep their defaults here, so the user is asked before the import starts and
// told the number of articles afterwards.
void actiDataImportExecute()
{
    TfrmRomnesImport d(QApplication::activeWindow());
    platform::prompts().execDialog(d);
}
