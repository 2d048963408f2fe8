/*
 * Runs the dialog over the shop's report folder. The folder is the only store: FyllListe rebuilds
 * the list from it, and each entry carries its real file name, from which ValgtFil makes the full
 * path again when a button is used. The steps run inside platform::guarded, since several of them
 * throw. Those that may change the folder refill the list through a scope guard, which also covers
 * early returns and exceptions.
 */
#include "frmRapport.h"

#include "documents/SignertNedlasting.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmRapport.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

using platform::Error;

namespace {

const QString kMaske = QStringLiteral("*.QR2");
// FyllListe cuts as many characters as this holds from each file name, so it must stay as long as
// the extension in the mask.
const QString kEndelse = QStringLiteral(".QR2");
// Each entry keeps its file's own name (the list shows it without the extension).
constexpr int FilRolle = Qt::UserRole + 1;

// The report files of a folder: "*.QR2", never a name that begins with ".".
QStringList rapportfiler(const QString &folder)
{
    // QDir matches the mask without regard to case, so "salg.qr2" is found too. Hidden files are
    // asked for and only names with a leading dot are dropped again, which keeps a file that
    // merely has the hidden attribute.
    QStringList out;
    for (const QString &f : QDir(folder).entryList({kMaske}, QDir::Files | QDir::Hidden,
                                                   QDir::Name | QDir::IgnoreCase))
        if (!f.startsWith(QLatin1Char('.')))
            out << f;
    return out;
}

} // namespace

TfrmRapport::TfrmRapport(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmRapport>())
{
    ui->setupUi(this);
    lbRapport = ui->lbRapport;
    btnKjor = ui->btnKjor;
    btnRediger = ui->btnRediger;
    btnNyRapport = ui->btnNyRapport;
    btnSlettRapport = ui->btnSlettRapport;
    btnHentFraInternett = ui->btnHentFraInternett;
    btnAvslutt = ui->btnAvslutt;
    lblDatoformat = ui->lblDatoformat;
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    rDesigner.DefaultOpenFolder = rapportPath();
    rDesigner.DefaultSaveFolder = rapportPath();
    // A centrally managed shop gets its reports from the head office.
    btnHentFraInternett->setVisible(!(Driftsmodus().UlmaroStyrt));

    // Turns a member function into a slot without parameters. Qt then drops the signal's own
    // arguments, so the same wrapper fits both clicked and itemDoubleClicked.
    auto guard = [this](void (TfrmRapport::*fn)()) {
        return [this, fn] { platform::guarded([&] { (this->*fn)(); }); };
    };
    connect(lbRapport, &QListWidget::currentRowChanged, this, [this] { oppdaterKnapper(); });
    connect(lbRapport, &QListWidget::itemDoubleClicked, this, guard(&TfrmRapport::btnKjorClick));
    connect(btnKjor, &QPushButton::clicked, this, guard(&TfrmRapport::btnKjorClick));
    connect(btnRediger, &QPushButton::clicked, this, guard(&TfrmRapport::btnRedigerClick));
    connect(btnNyRapport, &QPushButton::clicked, this, guard(&TfrmRapport::btnNyRapportClick));
    connect(btnSlettRapport, &QPushButton::clicked, this,
            guard(&TfrmRapport::btnSlettRapportClick));
    connect(btnHentFraInternett, &QPushButton::clicked, this,
            guard(&TfrmRapport::btnHentFraInternettClick));
    connect(btnAvslutt, &QPushButton::clicked, this, &QDialog::reject);
    FyllListe();
}

TfrmRapport::~TfrmRapport() = default;

QString TfrmRapport::rapportPath() const
{
    return Installasjon().RapportPath;
}

void TfrmRapport::FyllListe()
{
    // The selection is remembered by its text because clear() deletes the items. If that report is
    // gone afterwards, nothing is selected.
    const QString before = lbRapport->currentItem() ? lbRapport->currentItem()->text() : QString();
    lbRapport->clear();
    for (const QString &f : rapportfiler(rapportPath())) {
        // "Salg.QR2" has eight characters and is shown as the first four, "Salg". Passing the list
        // as parent also appends the item.
        auto *item = new QListWidgetItem(f.left(f.size() - kEndelse.size()), lbRapport);
        item->setData(FilRolle, f);
        if (item->text() == before)
            lbRapport->setCurrentItem(item);
    }
    // Needed even with the row signal connected: filling from an empty folder the first time
    // changes no row, so nothing else would set the buttons.
    oppdaterKnapper();
}

void TfrmRapport::oppdaterKnapper()
{
    const bool valgt = lbRapport->currentItem() != nullptr;
    btnKjor->setEnabled(valgt);
    btnRediger->setEnabled(valgt);
    btnSlettRapport->setEnabled(valgt);
}

QString TfrmRapport::ValgtFil() const
{
    const QListWidgetItem *item = lbRapport->currentItem();
    // Built from the stored name and not from the shown text, so a file called "salg.qr2" is
    // opened with its own spelling.
    return item ? QDir(rapportPath()).filePath(item->data(FilRolle).toString()) : QString();
}

QString TfrmRapport::eksisterende() const
{
    // The file may have been removed since the list was filled, so its presence is checked at each
    // use. With nothing selected the step stops through abortSilently, without the message about a
    // missing file.
    const QString file = ValgtFil();
    if (file.isEmpty())
        platform::abortSilently();
    if (!QFileInfo::exists(file))
        throw Error(S("Finner ikke filen %1").arg(QDir::toNativeSeparators(file)));
    return file;
}

void TfrmRapport::btnKjorClick()
{
    rDesigner.PreviewReport(eksisterende(), this);
}

void TfrmRapport::btnRedigerClick()
{
    rDesigner.EditReport(eksisterende(), this);
}

void TfrmRapport::btnNyRapportClick()
{
    // Goes in as the proposed text and comes back as the user's answer.
    QString navn = S("Navn på rapporten");
    if (!platform::prompts().inputText(S("Oppgi navn på ny rapport"), S("Rapportnavn"), navn,
                                       false))
        return;
    navn = navn.trimmed();
    // The name becomes a file in the report folder, and nowhere else.
    static const QRegularExpression plain(S("^[^/\\\\:*?\"<>|\\x00-\\x1f]+$"));
    // A name of blanks is empty after the trim. One with a leading dot would make a file that
    // rapportfiler skips, so the report would never appear in the list.
    if (navn.isEmpty() || navn.startsWith(QLatin1Char('.')) || !plain.match(navn).hasMatch()) {
        platform::showError(S("Rapportnavnet kan ikke være tomt, begynne med punktum eller "
                              "inneholde tegnene / \\ : * ? \" < > |."));
        return;
    }
    const QString file = QDir(rapportPath()).filePath(navn + kEndelse);
    // Two names that differ in case only are one file where the shop's users work.
    bool finnes = QFileInfo::exists(file);
    // With "Salg.qr2" in the folder, the answer "salg" becomes "salg.QR2". That equals the
    // existing name when case is ignored and is refused, even on a file system that could hold
    // both.
    for (const QString &f : rapportfiler(rapportPath()))
        finnes = finnes || f.compare(navn + kEndelse, Qt::CaseInsensitive) == 0;
    if (finnes) {
        platform::showError(S("Rapporten %1 eksisterer allerede. Bruk et annet navn på "
                              "rapporten.")
                                .arg(navn));
        return;
    }
    // The folder may still be missing here, because listing a missing folder just gives no files.
    // An existing one is left alone.
    QDir().mkpath(rapportPath());
    const auto fyll = qScopeGuard([this] { FyllListe(); });
    rDesigner.NewReport(file, this);
}

void TfrmRapport::btnSlettRapportClick()
{
    const QString file = ValgtFil();
    if (file.isEmpty())
        return;
    const auto fyll = qScopeGuard([this] { FyllListe(); });
    if (!platform::askYesNo(S("Vil du slette rapporten ") + QDir::toNativeSeparators(file) +
                            QLatin1Char('?')))
        return;
    // A file that is already gone counts as deleted; only a removal that fails raises the error.
    if (QFile::exists(file) && !QFile::remove(file))
        throw Error(S("Klarte ikke å slette rapporten %1.").arg(QDir::toNativeSeparators(file)));
}

void TfrmRapport::btnHentFraInternettClick()
{
    const QString remote = Installasjon().FtpRapportPath;
    // What was installed before a failure shows too.
    const auto fyll = qScopeGuard([this] { FyllListe(); });
    QStringList navn;
    for (const QString &n : SignertNedlasting::ListFraFilserver(remote, kMaske))
        if (!n.startsWith(QLatin1Char('.')))
            navn << n;
    const SignertNedlasting::Resultat r =
        SignertNedlasting::HentFraFilserver(remote, navn, rapportPath());
    // Any refused file replaces the success message with the text about the refusals, even if
    // other files were installed.
    if (const QString avvist = SignertNedlasting::Avvisninger(r); !avvist.isEmpty())
        platform::showError(avvist);
    else
        platform::showInformation(S("Standard rapporter er nå lastet ned. Sjekk for nye "
                                    "rapporter med jevne mellomrom!"));
}
