/*
 * Fetches a supplier's catalogue archive from the file server, unpacks it in the import folder and
 * hands the .sdv files to the import dialog. The button handler takes a code from the visible
 * panel, KatalogFor turns it into an archive name and a supplier text, and HentKatalog runs the
 * listing, emptying, download, unpacking and import in that order. The work runs from the window's
 * own event handling, so clicks can arrive in the middle of it. m_busy, m_client and m_avbrutt
 * tell those clicks whether a transfer can be cancelled, must be waited for, or nothing is
 * running.
 */
#include "frmHentVarerPriserInternett.h"
#include "ui_frmHentVarerPriserInternett.h"
#include "ui_frmRomnesImport.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Endringsliste.h"
#include "foundation/Filserver.h"
#include "ImportOppsett.h"
#include "frmRomnesImport.h"
#include "shared/Nedlasting.h"
#include "platform/errors.h"
#include "platform/net/fileclient.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/zip.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <thread>

using platform::net::FileClient;
using platform::net::FileServer;

// Both factories may be left empty: HentKatalog then makes a plain FileClient and takes the server
// from Filserver::FraInnstillinger().
std::function<std::unique_ptr<FileClient>()> TfrmHentVarerPriserInternett::fileClientFactory;
std::function<FileServer()> TfrmHentVarerPriserInternett::serverFactory;

namespace {

// A folder as the file system takes it, ending with its separator.
QString mappe(QString s)
{
    s = ImportOppsett::Mappe(s);
    // An empty folder stays empty, since adding a separator would turn it into the root "/".
    // "C:/imp" becomes "C:/imp/", while a name that already ends in either kind of slash is kept.
    if (!s.isEmpty() && !s.endsWith(QLatin1Char('/')) && !s.endsWith(QLatin1Char('\\')))
        s += QLatin1Char('/');
    return s;
}

// The setting is read again at each call. Callers append a file name directly, as in importmappe()
// + archive, and so depend on the closing separator.
QString importmappe()
{
    return mappe(Installasjon().ImportPath);
}

// The tyre chain's catalogue by the country code; none for another country.
QString kjedearkiv(const QString &landkode)
{
    // Spaces and case are ignored, so " no " counts as "NO". The empty result for another country
    // travels through KatalogFor to HentKatalog, which then returns without fetching anything.
    const QString k = landkode.trimmed().toUpper();
    if (k == QLatin1String("NO"))
        return QStringLiteral("Ostrivek.zip");
    if (k == QLatin1String("SE"))
        return QStringLiteral("Ostrivek_se.zip");
    if (k == QLatin1String("SF"))
        return QStringLiteral("Ostrivek_sf.zip");
    return {};
}

// Calls `then` each time `w` has been shown (after the show has been handled).
class ShowHook : public QObject
{
public:
    // Works as an event filter on the widget, which must be alive when the hook is made.
    // StartImport keeps the hook on the stack, declared after the dialog, so the filter is gone
    // before the dialog is.
    ShowHook(QWidget &w, std::function<void()> then) : m_then(std::move(then))
    {
        w.installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A filter sees the event before the widget does, so calling directly would run ahead of
        // the widget's own showEvent. The queued call waits until that is over. It carries its own
        // copy of the function and is dropped if the widget is destroyed first.
        if (e->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                o, [f = m_then] { platform::guarded([&f] { f(); }); }, Qt::QueuedConnection);
        // False lets the event go on to the widget; true would swallow the show event.
        return false;
    }

private:
    std::function<void()> m_then;
};

// Told when StartImport finds no .sdv file in the import folder.
const QString kFeilet = QStringLiteral("Oppdateringen feilet! Logg ut av Molvex, og prøv igjen.");

} // namespace

// The position in this list is the code given to KatalogFor, the id of the radio button and the
// number saved in the registry. Entry i must therefore match entry i of kFirmaTekster: position 6
// is "KCL" there and KCL.zip here. Inserting in the middle shifts users' saved choices, so a new
// supplier belongs at the end of both lists.
const QList<TfrmHentVarerPriserInternett::Katalog> &TfrmHentVarerPriserInternett::Leverandorer()
{
    // Position, caption (the radio button), archive, supplier text.
    static const QList<Katalog> k{
        {"RomnesBergen.zip", "ROMNES BERGEN"},
        {"Autoutstyr.zip", "AUTOUTSTYR"},
        {"Hellanor.zip", "HELLANOR AS"},
        {"RomnesHaugesund.zip", "ROMNES HAUGESUND AS"},
        {"Bilutstyr.zip", "BILUTSTYR"},
        {"BilvarehusetAnker.zip", "BILVAREHUSET ANKER"},
        {"KCL.zip", "Kolberg Caspary Lautom AS"},
        {"Romnes.zip", "ROMNES"},
        {"RomnesOslo.zip", "ROMNES OSLO"},
        {"RomnesTrondheim.zip", "ROMNES TRONDHEIM"},
        {"RomnesKristiansand.zip", "ROMNES KRISTIANSAND"},
        {"RomnesRogaland.zip", "ROMNES ROGALAND"},
        {"Mekonomen.zip", "Mekonomen"},
        {"Meca.zip", "MECA"},
        {"Wuerth.zip", QStringLiteral("Würth Norge AS")},
        {"GSBildeler.zip", "GS BILDELER AS"},
        {"Sorensen.zip", QStringLiteral("AS SØRENSEN OG BALCHEN")},
        {"Bema.zip", "BEMA A/S"},
        {"Bildeler.zip", QStringLiteral("BILDELER ÅLESUND AS")},
        {"RomnesSarpsborg.zip", "ROMNES SARPSBORG"},
        {"VarekatalogMD.zip", "Dekk og Felg"},
        {"Veng.zip", "Veng Norge AS"},
        {"RomnesArendal.zip", "Romnes Arendal AS"},
        {"RomnesTonsberg.zip", QStringLiteral("Romnes Tønsberg AS")},
    };
    return k;
}

namespace {

const QStringList kFirmaTekster{
    "Romnes Bergen", "Autoutstyr", "NDS Group", "Romnes Haugesund", "Bilutstyr", "Romnes Hamar",
    "KCL", "Romnes Skien", "Romnes Oslo", "Romnes Trondheim", "Romnes Kristiansand",
    "Romnes Rogaland", "Mekonomen", "MECA", QStringLiteral("Würth"), "GS Bildeler",
    QStringLiteral("Sørensen og Balchen"), "BEMA", QStringLiteral("Bildeler Ålesund"),
    "Romnes Sarpsborg", "Dekk og felg", "Veng Norge", "Romnes Arendal",
    QStringLiteral("Romnes Tønsberg")};
const QStringList kTovrikTekster{QStringLiteral("Sørensen og Balchen"), "SE Engros", "Hellanor",
                                 "Romnes", "Veng"};
// Position of "Dekk og Felg" in Leverandorer(). StartImport compares supplier texts with that
// entry, so the number must follow if the list is reordered.
constexpr int kDekkOgFelg = 20;

} // namespace

// Same order as kTovrikTekster, since the radio button's id is the position here. The ids are
// turned into codes by subtracting them from KodeTovrik.
const QList<TfrmHentVarerPriserInternett::Katalog> &
TfrmHentVarerPriserInternett::TovrikKataloger()
{
    static const QList<Katalog> k{
        {"SorensenBalchen.zip", QStringLiteral("SØRENSEN & BALCHEN")},
        {"SEEngros.zip", "SE ENGROS AS"},
        {"SEHellanor.zip", "Hellanor AS"},
        {"SERomnes.zip", "Romnes AS"},
        {"SEVeng.zip", "Veng Norge AS"},
    };
    return k;
}

// Translates a code into archive and supplier text. A code that matches nothing gives an empty
// Katalog, which HentKatalog takes as nothing to do.
TfrmHentVarerPriserInternett::Katalog TfrmHentVarerPriserInternett::KatalogFor(int kode)
{
    if (kode == KodeBilmodeller)
        return {QStringLiteral("Bilmodeller.zip"), QStringLiteral("ROMNES")};
    if (kode == KodeDekk) {
        // With central management the archive depends on the country, and an unknown country
        // leaves both fields empty. Otherwise the common tyre catalogue is used.
        if (ImportOppsett::Installert(&TDriftsmodus::SentralstyrtDekkInstalled)) {
            const QString a = kjedearkiv(Innstill().IN_LANDKODE().text());
            return {a, a.isEmpty() ? QString() : QStringLiteral("OSTRIVEK")};
        }
        return {QStringLiteral("VarekatalogMD.zip"), QStringLiteral("LEVERANDØR")};
    }
    if (kode <= KodeTovrik) {
        // These codes count downwards from KodeTovrik: KodeTovrik - 3 gives i = 3, SERomnes.zip.
        // KodeTovrik - 5 gives i = 5, past the five entries, and so an empty Katalog.
        const int i = KodeTovrik - kode;
        return i < TovrikKataloger().size() ? TovrikKataloger().at(i) : Katalog{};
    }
    return kode >= 0 && kode < Leverandorer().size() ? Leverandorer().at(kode) : Katalog{};
}

QString TfrmHentVarerPriserInternett::Servermappe()
{
    // Has no closing slash; callers put one in before the file name.
    return QStringLiteral("/wwwroot/molvex2000/grossist");
}

QString TfrmHentVarerPriserInternett::RegistryKey()
{
    return QStringLiteral("Windows\\frmHentVarerPriserInternett");
}

TfrmHentVarerPriserInternett::TfrmHentVarerPriserInternett(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmHentVarerPriserInternett), ExtractTimer(new QTimer(this)),
      m_firma(new QButtonGroup(this)), m_tovrik(new QButtonGroup(this))
{
    ui->setupUi(this);
    ExtractTimer->setObjectName(QStringLiteral("ExtractTimer"));
    // One minute. PakkUt starts the timer before unpacking and stops it afterwards, so the notice
    // appears only when unpacking is slow. It informs the user but does not stop the unpacking.
    ExtractTimer->setInterval(60000);
    ExtractTimer->setSingleShot(true);
    connect(ExtractTimer, &QTimer::timeout, this, [this] {
        platform::guarded([this] {
            ExtractTimer->stop();
            platform::showMessage(QStringLiteral(
                "Det har oppstått problemer med utpakking av nedlastet fil! Sjekk at du har nok "
                "ledig diskplass, og skriverettigheter til Molvex programkatalog!"));
        });
    });

    // Three columns of suppliers, filled down each column.
    auto *grid = static_cast<QGridLayout *>(ui->rgFirma->layout());
    // Rounds up so that all the buttons fit in three columns: 24 captions give 26 / 3 = 8 rows.
    // Button 9 then lands in row 9 % 8 = 1, column 9 / 8 = 1.
    const int rows = int((kFirmaTekster.size() + 2) / 3);
    for (int i = 0; i < kFirmaTekster.size(); ++i) {
        auto *rb = new QRadioButton(kFirmaTekster.at(i), ui->rgFirma);
        rb->setObjectName(QStringLiteral("rbFirma%1").arg(i));
        m_firma->addButton(rb, i);
        grid->addWidget(rb, i % rows, i / rows);
    }
    for (int i = 0; i < kTovrikTekster.size(); ++i) {
        auto *rb = new QRadioButton(kTovrikTekster.at(i), ui->rgTovrik);
        rb->setObjectName(QStringLiteral("rbTovrik%1").arg(i));
        m_tovrik->addButton(rb, i);
        ui->rgTovrik->layout()->addWidget(rb);
    }
    // One button must be checked from the start: with none, checkedId() is -1 and KodeValgt would
    // return KodeTovrik + 1.
    m_tovrik->button(0)->setChecked(true);

    int firma = 7;
    bool passive = true;
    // An unreadable registry must not keep the dialog from opening; the defaults set above then
    // stand.
    try {
        platform::Registry r;
        firma = r.integerOr(RegistryKey(), QStringLiteral("rgFirma"), 7);
        passive = r.boolOr(RegistryKey(), QStringLiteral("cbPassive"), true);
    } catch (...) {
    }
    // The saved number may lie outside the list, 30 or -1 for instance. button() then returns
    // null, which the next call would dereference.
    if (!m_firma->button(firma))
        firma = 7;
    m_firma->button(firma)->setChecked(true);
    ui->cbPassive->setChecked(passive);
    // Hidden, but still in force: HentKatalog copies its state to the server's passive setting and
    // the destructor saves it.
    ui->cbPassive->setVisible(false);
    ui->pbarStatus->setVisible(false);

    // Default receivers for the transfer's progress. A maximum of -1 means the range is kept, and
    // 0 with 0 puts the bar back to its start. HentKatalog tests each hook before calling it, so
    // they may be replaced or emptied.
    onWorkBegin = [this](qint64 max) { VisOverforing(0, max); };
    onWork = [this](qint64 n) { VisOverforing(n, -1); };
    onWorkEnd = [this] { VisOverforing(0, 0); };

    // The car model catalogue takes the place of the supplier choice, as KodeValgt also has it, so
    // the buttons are disabled while it is checked.
    connect(ui->cbBilmodell, &QCheckBox::toggled, this,
            [this](bool on) { ui->rgFirma->setEnabled(!on); });
    connect(ui->btnOppdater, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOppdaterClick(); }); });
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { Button1Click(); }); });
    connect(ui->btnVisNyeFiler, &QPushButton::clicked, this,
            [] { platform::guarded([] { Nedlasting::VisEndringerVarefilerMolvexDekk(); }); });
    connect(ui->btnVisAlleFiler, &QPushButton::clicked, this,
            [] { platform::guarded([] { Nedlasting::VisAlleVarefilerMolvexDekk(); }); });
    VisPanel();
}

TfrmHentVarerPriserInternett::~TfrmHentVarerPriserInternett()
{
    // The choices are read from the widgets, so this must come before ui is deleted. Exceptions
    // are swallowed because none may leave a destructor.
    try {
        platform::Registry r;
        r.writeInteger(RegistryKey(), QStringLiteral("rgFirma"), m_firma->checkedId());
        r.writeBool(RegistryKey(), QStringLiteral("cbPassive"), ui->cbPassive->isChecked());
    } catch (...) {
    }
    delete ui;
}

// Shows exactly one of the three panels, with tyres ahead of tovrik when both are installed. The
// choice matters beyond looks: KodeValgt, StartImport and btnOppdaterClick read the mode from
// which panel is visible.
void TfrmHentVarerPriserInternett::VisPanel()
{
    const bool dekk = ImportOppsett::Installert(&TDriftsmodus::SentralstyrtDekkInstalled)
                      || ImportOppsett::Installert(&TDriftsmodus::DekkInstalled);
    const bool tovrik = !dekk && ImportOppsett::Installert(&TDriftsmodus::TovrikInstalled);
    ui->pnlOstrivek->setVisible(dekk);
    ui->pnlTovrik->setVisible(tovrik);
    ui->pnlRomnes->setVisible(!dekk && !tovrik);
}

int TfrmHentVarerPriserInternett::KodeValgt() const
{
    // isVisibleTo tells whether the panel would show along with the dialog, so the answer holds
    // even while the dialog itself is hidden, where isVisible would be false.
    if (ui->pnlOstrivek->isVisibleTo(this))
        return KodeDekk;
    if (ui->pnlTovrik->isVisibleTo(this))
        return KodeTovrik - m_tovrik->checkedId();
    return ui->cbBilmodell->isChecked() ? KodeBilmodeller : m_firma->checkedId();
}

void TfrmHentVarerPriserInternett::VisStatus(const QString &text)
{
    ui->stStatus->setText(text);
    ui->stStatus->repaint();
    // Lets the text appear although the work holds the event loop. It also delivers waiting
    // clicks, so a "Lukk" can be handled in here and m_avbrutt may have changed on return.
    QCoreApplication::processEvents();
}

void TfrmHentVarerPriserInternett::VisOverforing(qint64 position, qint64 maximum)
{
    if (maximum == 0 && position == 0) {
        ui->pbarStatus->setValue(0);
        return;
    }
    // The bar counts kilobytes, so that a big archive stays within its range.
    if (maximum >= 0)
        ui->pbarStatus->setRange(0, int(qMax<qint64>(maximum / 1024, 1)));
    // Capped at the end of the range, in case more arrives than was announced. A maximum of 10240
    // bytes gives the range 0 to 10; position 5120 shows 5 and position 20480 is held at 10. The
    // range is at least 1, since Qt draws 0 to 0 as a bar without a known end.
    ui->pbarStatus->setValue(int(qMin<qint64>(position / 1024, ui->pbarStatus->maximum())));
}

// Removes earlier downloads directly in the folder, leaving subfolders alone. What stayed behind
// would be listed and imported together with the new files.
void TfrmHentVarerPriserInternett::TomImportmappe(const QString &folder)
{
    const QString dir = mappe(folder);
    // Creates the folder if needed. An empty name fails here as well, which matters because
    // QDir("") is the current directory and its files would be deleted below.
    if (!QDir().mkpath(dir))
        return;
    const QDir d(dir);
    // "*.sdv" and "*.zip" without regard to case, as on the shops' file systems. Names
    // beginning with "." are not the downloads' and stay; a one-letter name such as
    // "x.sdv" is an import file like any other and goes, so that it is never imported twice.
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden)) {
        const QString lower = name.toLower();
        if (!(lower.endsWith(QLatin1String(".sdv")) || lower.endsWith(QLatin1String(".zip"))))
            continue;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        QFile::remove(d.filePath(name));
    }
}

// Unpacks the archive flat into the folder and returns whether all of it succeeded. On failure the
// user has already been told and the extracted files are removed. HentKatalog goes on in both
// cases and lets StartImport find out whether there is anything to import.
bool TfrmHentVarerPriserInternett::PakkUt(const QString &folder, const QString &archive)
{
    const QString dir = mappe(folder);
    const QString path = dir + archive;
    // Looks again for as long as the user answers yes; a no goes on to the unpacking with the path
    // as it is.
    while (!QFile::exists(path)
           && platform::askYesNo(QStringLiteral("Finner ikke filen: ") + path
                                 + QStringLiteral(". Skal Molvex prøve å lete på nytt?"))) {
    }
    // Runs on success and failure alike, after the error message has been closed. Stopping the
    // timer here keeps the disk space notice from appearing after the unpacking has ended.
    const auto always = qScopeGuard([this] {
        ExtractTimer->stop();
        repaint();
        QCoreApplication::processEvents();
        platform::Pause::wait(2500);
        repaint();
        QCoreApplication::processEvents();
    });
    ExtractTimer->start();
    // On a worker, so that the window (and the watchdog's notice) stays alive.
    std::atomic<bool> done{false};
    QString failure;
    QStringList written;
    // The worker shares failure and written with this function without a lock. That holds because
    // they are read only after join(); the atomic done is the one thing looked at while it runs.
    // Both catches are needed, since an exception leaving a thread function ends the program.
    std::thread worker([&] {
        try {
            platform::ZipReader zip(path);
            for (int i = 0; i < zip.count(); ++i) {
                QString name = zip.name(i);
                if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
                    continue;
                // Flat, by the entry's own name only: an entry's folders (and any "..")
                // never lead outside the import folder.
                name.replace(QLatin1Char('\\'), QLatin1Char('/'));
                // An entry "a\..\b\x.sdv" becomes "x.sdv". Entries with the same name in different
                // folders therefore get the same target path.
                name = name.section(QLatin1Char('/'), -1);
                if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
                    continue;
                zip.extract(i, dir + name);
                written << dir + name;
            }
        } catch (const std::exception &e) {
            failure = platform::errorText(e);
        } catch (...) {
            failure = QStringLiteral("Ukjent feil");
        }
        // Set after the handlers, so it is reached on failure too; otherwise the wait below would
        // not end.
        done = true;
    });
    // Keeps handling events while waiting, which is what lets ExtractTimer fire.
    platform::Pause::processUntil([&] { return done.load(); });
    worker.join();
    if (failure.isEmpty())
        return true;
    // Nothing of a damaged archive is imported: what came out of it goes again.
    for (const QString &f : std::as_const(written))
        QFile::remove(f);
    platform::showError(QStringLiteral("Feil ved utpakking av filen %1").arg(path)
                        + QLatin1Char('\n') + failure);
    return false;
}

// Opens the import dialog on the unpacked files, running it at once or leaving the choices to the
// user. False means only that no .sdv file was listed; true does not mean that the import
// succeeded.
bool TfrmHentVarerPriserInternett::StartImport(const QString &folder, const QString &supplier)
{
    const bool sentral = ImportOppsett::Installert(&TDriftsmodus::SentralstyrtDekkInstalled);
    const bool dekk = ImportOppsett::Installert(&TDriftsmodus::DekkInstalled);
    // Central management wins when both tyre modes are installed.
    const bool lokalDekk = dekk && !sentral;
    // The same supplier text counts only from the ordinary supplier panel, hence the two panel
    // tests.
    const bool dekkOgFelg = supplier == Leverandorer().at(kDekkOgFelg).leverandor
                            && !ui->pnlOstrivek->isVisibleTo(this)
                            && !ui->pnlTovrik->isVisibleTo(this);

    TfrmRomnesImport d(this);
    // The files were just unpacked here, and the program reads them itself: the server
    // paths of the settings are not where they are.
    d.LesFraMappe = true;
    d.ui->edFilePath->setText(QDir::toNativeSeparators(mappe(folder)));
    // The supplier and the options; applied again once the dialog is shown, since showing
    // it brings back the user's last check boxes and choices.
    const auto valg = [&d, supplier, dekk, sentral] {
        d.ui->dblcLeverandor->setEditText(supplier);
        // Everything but locally managed tyres updates cost prices. For local tyres the folder is
        // locked, the supplier is hidden, and the local option is set before it is hidden so that
        // it cannot be changed.
        if (!dekk || sentral) {
            d.ui->cbOppdaterKostpris->setChecked(true);
        } else {
            d.ui->edFilePath->setEnabled(false);
            d.ui->sbtnSelectDirectory->setEnabled(false);
            d.ui->lLeverandor->setVisible(false);
            d.ui->dblcLeverandor->setVisible(false);
            d.ui->cbLokalstyrt->setChecked(true);
            d.ui->cbLokalstyrt->setVisible(false);
            d.ui->btnVelgAlle->setVisible(true);
        }
    };
    valg();
    bool any = false;
    {
        // Checking the items one by one would otherwise send the list's change signals for each
        // file.
        const QSignalBlocker block(d.ui->cblbFileList);
        for (int i = 0; i < d.ui->cblbFileList->count(); ++i) {
            QListWidgetItem *item = d.ui->cblbFileList->item(i);
            if (!item->text().toUpper().contains(QLatin1String(".SDV")))
                continue;
            any = true;
            // For "Dekk og Felg" and local tyres the files are left unchecked, so that the user
            // picks them in the dialog.
            if (!dekkOgFelg && !lokalDekk)
                item->setCheckState(Qt::Checked);
        }
    }
    if (!any) {
        // Leaves by the dialog's own cancel button; the false result makes HentKatalog show
        // kFeilet.
        d.ui->btnCancel->click();
        return false;
    }
    d.ConfirmImport = lokalDekk;
    d.OstrivekImport = sentral;
    // Central tyres and ordinary suppliers run by themselves. Local tyres and "Dekk og Felg" go to
    // the modal dialog below, where the user decides.
    if (sentral || !(dekk || dekkOgFelg)) {
        // Shown over this dialog while it runs: the user follows the files and the merge,
        // and the factor dialog opens over it rather than in a corner of the screen.
        d.show();
        // Puts the two centres together: with this window's centre at (500, 400) and a dialog of
        // 300 x 200, whose rect centre is (149, 99), the corner goes to (351, 301).
        d.move(frameGeometry().center() - d.rect().center());
        QCoreApplication::processEvents();
        valg();
        // The result label is read straight afterwards, so this depends on the import having
        // finished when click() returns.
        d.ui->btnOK->click();
        // The import dialog goes with this call, so its "Fullført" would hardly be seen; a
        // failure has been told already.
        if (d.ui->lblCurrentProgess->text() == QStringLiteral("Fullført"))
            platform::showMessage(QStringLiteral("Varer og priser er oppdatert fra %1.").arg(supplier));
    } else {
        // Once shown (and its remembered choices loaded), the options are set again.
        ShowHook hook(d, valg);
        // The dialog is shown inside this call, so the hook has to be in place before it.
        platform::prompts().execDialog(d);
    }
    return true;
}

void TfrmHentVarerPriserInternett::LastNed(FileClient &client, const FileServer &server,
                                           const QString &archive)
{
    // A download starts afresh, so a "Lukk" from before it (the listing, the sizes)
    // is honoured here.
    if (!m_avbrutt)
        client.download(server, Servermappe() + QLatin1Char('/') + archive,
                        importmappe() + archive);
    // Tested after the transfer too, however it ended. The exception skips the remaining archives
    // and the import, and HentKatalog drops it without a message because m_avbrutt is set.
    if (m_avbrutt)
        throw platform::Error(QStringLiteral("Nedlastingen er avbrutt."));
}

// Runs the whole update for one code. Once the guard below is in place, the dialog is closed with
// accept() however the function ends, by success, failure or cancelling; only an empty catalogue
// leaves it open.
void TfrmHentVarerPriserInternett::HentKatalog(int kode)
{
    const Katalog k = KatalogFor(kode);
    if (k.arkiv.isEmpty())
        return; // nothing to fetch: the dialog stays as it is
    m_busy = true;
    m_avbrutt = false;
    std::unique_ptr<FileClient> client =
        fileClientFactory ? fileClientFactory() : std::make_unique<FileClient>();
    // "Lukk" can still be pressed while a transfer runs; Oppdater cannot.
    client->holdInput = false;
    // A server that does not tell a file's size shows the size of the whole download.
    client->onBegin = [this](qint64 m) {
        if (onWorkBegin)
            onWorkBegin(m > 0 ? m : m_bytesToTransfer);
    };
    client->onWork = [this](qint64 n) {
        if (onWork)
            onWork(n);
    };
    client->onEnd = [this] {
        m_bytesToTransfer = 0;
        if (onWorkEnd)
            onWorkEnd();
    };
    // Declared after client and so run before client is destroyed: m_client is cleared while the
    // object it points to still exists.
    const auto always = qScopeGuard([this] {
        m_client = nullptr;
        m_busy = false;
        ui->pbarStatus->setVisible(false);
        ui->btnOppdater->setEnabled(true);
        ui->stStatus->setText(QStringLiteral("<Ferdig>"));
        accept();
    });
    ui->btnOppdater->setEnabled(false);
    ui->pbarStatus->setValue(0);
    ui->pbarStatus->setVisible(true);
    const QString prisavtale = Innstill().IN_PRISAVTALE().text().trimmed();

    FileServer server = serverFactory ? serverFactory() : Filserver::FraInnstillinger();
    server.passive = ui->cbPassive->isChecked();
    // Connecting and reaching the folder: a failure here is not the archive's and goes on
    // to the caller.
    m_client = client.get();
    client->list(server, Servermappe(), QStringLiteral("*"));
    if (m_avbrutt)
        return;
    // Emptied only after the server has answered, so a failed connection leaves the earlier files
    // in place.
    TomImportmappe(importmappe());
    try {
        QStringList arkiver{k.arkiv};
        const bool lokalDekk = kode == KodeDekk && ImportOppsett::Installert(&TDriftsmodus::DekkInstalled)
                               && !ImportOppsett::Installert(&TDriftsmodus::SentralstyrtDekkInstalled);
        if (lokalDekk && !prisavtale.isEmpty()) {
            // A price agreement adds a second archive: agreement "12" gives VarekatalogMD12.zip.
            // It is taken only if the server lists exactly that name, since one missing file would
            // otherwise fail the whole update.
            const QString andre = QStringLiteral("VarekatalogMD") + prisavtale + QStringLiteral(".zip");
            if (client->list(server, Servermappe(), QStringLiteral("Varekatalog*.zip")).contains(andre))
                arkiver << andre;
        }
        VisStatus(QStringLiteral("Laster ned filen %1...").arg(k.arkiv));
        qint64 bytes = 0;
        // A negative size counts as zero: sizes of -1 and 5000 add up to 5000, not 4999.
        for (const QString &a : std::as_const(arkiver))
            bytes += qMax<qint64>(0, client->size(server, Servermappe() + QLatin1Char('/') + a));
        m_bytesToTransfer = bytes;
        for (const QString &a : std::as_const(arkiver))
            LastNed(*client, server, a);
        // The transfers are over and there is nothing left to abort. During unpacking and import
        // "Lukk" finds no client but m_busy still set, and does nothing.
        m_client = nullptr;
        for (const QString &a : std::as_const(arkiver)) {
            VisStatus(QStringLiteral("Pakker ut filen %1").arg(importmappe() + a));
            PakkUt(importmappe(), a);
        }
        ui->pbarStatus->setVisible(false);
        // The archives go before the import dialog opens on the same folder, leaving it the
        // unpacked files.
        for (const QString &a : std::as_const(arkiver))
            QFile::remove(importmappe() + a);
        VisStatus(QStringLiteral("Oppdaterer varer og priser..."));
        if (!StartImport(importmappe(), k.leverandor))
            platform::showMessage(kFeilet);
    } catch (const platform::SilentAbort &) {
        // Passed on to the caller without the message below, which is why this handler stands
        // before the general one.
        throw;
    } catch (const std::exception &e) {
        // The user cancelled, so the error is the expected result and is not reported.
        if (m_avbrutt)
            return;
        platform::showMessage(QStringLiteral("Oppdatering av fil feilet! Enten har ikke leverandør "
                                             "lagt ut fil, eller så er inneholdet i filen feil.")
                              + QStringLiteral("\r\r") + platform::errorText(e));
    }
}

void TfrmHentVarerPriserInternett::btnOppdaterClick()
{
    // Events are handled during an update, so a second start must be turned away here.
    if (m_busy)
        return;
    if (ui->pnlOstrivek->isVisibleTo(this)) {
        if (ui->rbVarekatalog->isChecked())
            HentKatalog(KodeDekk);
        TEndringsliste &liste = Endringsliste();
        if (ImportOppsett::Installert(&TDriftsmodus::DekkInstalled)
            && QFile::exists(liste.UpdateFile)) {
            // QFile::copy does not overwrite an existing file, so the old local copy has to go
            // first. The list is copied even when the catalogue was not chosen.
            QFile::remove(liste.UpdateFileLocal);
            QFile::copy(liste.UpdateFile, liste.UpdateFileLocal);
            liste.Change.clear();
        }
    } else if (ui->pnlTovrik->isVisibleTo(this)) {
        HentKatalog(KodeValgt());
    } else {
        if (!platform::askYesNo(QStringLiteral(
                "Følgende forutseninger må være til stede for denne oppdateringen: \n"
                " - Rutinen må kjøres på den PC'en som er databaseserver\n"
                " - PC'en må være koblet til internett\n"
                " - Du må ha skriverettigheter på PC'en eller serveren\n"
                "\nVil du fortsette?")))
            return;
        HentKatalog(KodeValgt());
        TEndringsliste &liste = Endringsliste();
        if (QFile::exists(liste.UpdateFile)) {
            QFile::remove(liste.UpdateFileLocal);
            QFile::copy(liste.UpdateFile, liste.UpdateFileLocal);
        }
    }
    // HentKatalog ends with accept() and the text "<Ferdig>". Without that result nothing was
    // fetched, and the status goes back to ready.
    if (result() != QDialog::Accepted)
        ui->stStatus->setText(QStringLiteral("<Klar>"));
}

// Has three cases: with a transfer running it asks and aborts, while unpacking or importing it
// does nothing, and when idle it closes the dialog.
void TfrmHentVarerPriserInternett::Button1Click()
{
    if (m_client) {
        if (!platform::askYesNo(QStringLiteral("Vil du avbryte nedlastingen ?")))
            return;
        // Set before abort(), so that the code the abort wakes up already sees a cancellation
        // rather than a failure.
        m_avbrutt = true;
        m_client->abort();
        return; // the transfer ends, and HentKatalog closes the dialog
    }
    // Calls the base class directly, because this class's own reject() leads back here and would
    // recurse without end.
    if (!m_busy)
        QDialog::reject();
}

void TfrmHentVarerPriserInternett::reject()
{
    // Escape and the window's button go the way of "Lukk".
    platform::guarded([this] { Button1Click(); });
}

void TfrmHentVarerPriserInternett::closeEvent(QCloseEvent *e)
{
    // Closing now would take the window away under the running update. The event is refused and
    // handled as "Lukk"; HentKatalog closes the dialog when it ends.
    if (m_busy) {
        e->ignore();
        platform::guarded([this] { Button1Click(); });
        return;
    }
    QDialog::closeEvent(e);
}
