#include "accounting/frmPelo9.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "ui_frmPelo9.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QPushButton>

TfrmPelo9 *frmPelo9 = nullptr;
bool bExportStarted = false;
int ExportVoucherNumber = 0;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *kIkkeTilgjengelig = "Eksportformatet er ikke tilgjengelig ennå.";

} // namespace

QStringList TfrmPelo9::Eksportknapper()
{
    return {S("btnPelo9"),       S("btnVisma"),       S("btnPoweroffice"), S("btnTilNavision"),
            S("btnTilMamut"),    S("btnTilXledger"),  S("btnTilRubicon"),  S("btnTilDi"),
            S("btnTilUni"),      S("btnInfoEasy"),    S("btnTilDuettWin"), S("btnVismaGlobal"),
            S("btnArgo"),        S("btnVismaAvendo"), S("btnScenario"),    S("btnZirius"),
            S("btnTilEconomic"), S("btnTripletex"),   S("btnCredit1"),     S("btnNordea"),
            S("btnHokas"),       S("btnDnBNor"),      S("btnSveaFinans"),  S("btnSGFinans"),
            S("btnSparebank1")};
}

TfrmPelo9::TfrmPelo9(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmPelo9>())
{
    ui->setupUi(this);
    setModal(true);
    qryPelo9Ordre =
        new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryPelo9Ordre->setObjectName(S("qryPelo9Ordre"));
    qryPelo9Ordre->setSql(Pelo9OrdreSql());
    qryKunder = new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryKunder->setObjectName(S("qryKunder"));
    qryKunder->setSql(KunderSql());

    // The account page edits the settings row itself, so the run reads what is typed.
    if (Maindatamodule && Maindatamodule->tblInnstill && Maindatamodule->dsInnstill) {
        if (!Maindatamodule->tblInnstill->isActive())
            Maindatamodule->tblInnstill->open();
        platform::DataSource *ds = Maindatamodule->dsInnstill;
        const std::pair<QLineEdit *, const char *> kontoer[] = {
            {ui->edDebitorHbok, "IN_STDDEBITORER"},
            {ui->edKasseHbok, "IN_STDCASH"},
            {ui->edKortHbok, "IN_STDCARD"},
            {ui->edOreavrundingHbok, "IN_STDDESROUNDING"},
            {ui->edUtgMvaHbok, "IN_STDUTGMVA"},
            {ui->dbeStdKontoPliktig, "IN_STDACCOUNTSALESVAT"},
            {ui->dbeStdKontoFritt, "IN_STDACCOUNTSALESVATFREE"},
            {ui->edPliktigVerkstedMateriellHbok, "IN_STDVERKSTED"},
            {ui->edFrittVerkstedMateriellHbok, "IN_STDVERKSTEDFRITT"},
            {ui->edPliktigFraktHbok, "IN_STDFRAKT"},
            {ui->edFrittFraktHbok, "IN_STDFRAKTFRITT"},
            {ui->edPliktigRabattHbok, "IN_STDRABATT"},
            {ui->edFrittRabattHbok, "IN_STDRABATTFRITT"},
            {ui->edEpost, "IN_MAILTOUSER"},
        };
        for (const auto &[edit, kolonne] : kontoer)
            platform::bindLineEdit(edit, ds, QString::fromLatin1(kolonne));
        platform::bindCheckBox(ui->cbNyttFormat, ds, S("IN_NYTT_SAFT_FORMAT"));
    }

    for (const QString &navn : Eksportknapper())
        if (QPushButton *b = findChild<QPushButton *>(navn)) {
            b->setEnabled(false);
            b->setToolTip(S(kIkkeTilgjengelig));
        }

    auto on = [this](auto *sender, auto signal, void (TfrmPelo9::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { platform::guarded([&] { (this->*handler)(); }); });
    };
    for (QRadioButton *rb : {ui->FakturaRG_0, ui->FakturaRG_1, ui->FakturaRG_2})
        on(rb, &QRadioButton::toggled, &TfrmPelo9::FakturaRGClick);
    on(ui->cbFakturajournal, &QCheckBox::toggled, &TfrmPelo9::cbFakturajournalClick);
    on(ui->OpenDlgSB, &QPushButton::clicked, &TfrmPelo9::OpenDlgSBClick);
    on(ui->ExportFilEdit, &QLineEdit::textChanged, &TfrmPelo9::ExportFilEditChange);
    on(ui->cbEpostAdr, &QComboBox::currentTextChanged, &TfrmPelo9::cbEpostAdrChange);
    on(ui->sbLeggTilAdr, &QPushButton::clicked, &TfrmPelo9::sbLeggTilAdrClick);
    on(ui->sbSlettAdr, &QPushButton::clicked, &TfrmPelo9::sbSlettAdrClick);
    on(ui->OkBtn, &QPushButton::clicked, &TfrmPelo9::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

TfrmPelo9::~TfrmPelo9()
{
    FormDestroy();
    if (frmPelo9 == this)
        frmPelo9 = nullptr;
}

void TfrmPelo9::Vis(QWidget *parent)
{
    TfrmPelo9 dlg(parent);
    frmPelo9 = &dlg;
    platform::prompts().execDialog(dlg);
}

platform::Connection &TfrmPelo9::db() const
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(S("Ingen databaseforbindelse"));
    return *Maindatamodule->dbMain;
}

void TfrmPelo9::FormCreate()
{
    const QDate idag = platform::ShopClock::today();
    ui->FakturaTilDato2->setDate(idag);
    ui->FakturaTilDato3->setDate(idag);
    ui->FakturaFraDato2->setDate(QDate(idag.year(), 1, 1));
    ui->FakturaFraDato3->setDate(ui->FakturaFraDato2->date());
    ui->FakturaFraNr->setValue(1);
    ui->FakturaTilNr->setValue(999999);
    bExportStarted = false;
    isSparebank1Factoring = false;
    EksportfilPath = ui->ExportFilEdit->text();
    // The address list from the settings row: addresses joined by ";".
    const QStringList adresser = ui->edEpost->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ui->cbEpostAdr->clear();
    for (const QString &a : adresser)
        ui->cbEpostAdr->addItem(a.trimmed());
    ui->cbEpostAdr->setCurrentIndex(adresser.size() == 1 ? 0 : -1);
    FakturaRGClick();
    cbFakturajournalClick();
    FillOcrFileList();
}

void TfrmPelo9::FillOcrFileList()
{
    ui->cblbFileList->clear();
    const QString mappe = Installasjon().OcrFilPathNew;
    if (mappe.isEmpty())
        return;
    const QDir dir(QDir::fromNativeSeparators(mappe));
    for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
        auto *it = new QListWidgetItem(f, ui->cblbFileList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
}

void TfrmPelo9::FakturaRGClick()
{
    const int rg = Valg().FakturaRG;
    ui->FakturaFraDato2->setEnabled(rg == 0);
    ui->FakturaTilDato2->setEnabled(rg == 0);
    ui->FakturaFraDato3->setEnabled(rg == 1);
    ui->FakturaTilDato3->setEnabled(rg == 1);
    ui->FakturaFraNr->setEnabled(rg == 2);
    ui->FakturaTilNr->setEnabled(rg == 2);
    if (rg == 2 && ui->FakturaFraNr->isVisible())
        ui->FakturaFraNr->setFocus();
    ui->cbFakturajournal->setChecked(true);
}

void TfrmPelo9::cbFakturajournalClick()
{
    ui->cbPreview->setEnabled(ui->cbFakturajournal->isChecked());
}

void TfrmPelo9::OpenDlgSBClick()
{
    const QString fil =
        QFileDialog::getSaveFileName(this, S("Plassering/Navn på eksportfil"),
                                     ui->ExportFilEdit->text(), S("Tekstfiler (*.TXT *.txt)"));
    if (fil.isEmpty())
        return;
    ui->ExportFilEdit->setText(QFileInfo(fil).suffix().isEmpty() ? fil + S(".txt") : fil);
}

void TfrmPelo9::ExportFilEditChange()
{
    EksportfilPath = ui->ExportFilEdit->text();
}

void TfrmPelo9::cbEpostAdrChange()
{
    ui->edEpost->setText(ui->cbEpostAdr->currentText());
}

void TfrmPelo9::sbLeggTilAdrClick()
{
    QString adr;
    if (!platform::prompts().inputText(S("Oppgi ny e-post adresse du ønsker å legge til i listen"),
                                       S("Ny e-post adresse:"), adr, false))
        return;
    if (!adr.contains(QLatin1Char('@'))) {
        platform::showMessage(S("Ugyldig e-post adresse! Prøv på nytt."));
        return;
    }
    ui->cbEpostAdr->addItem(adr.trimmed());
    ui->cbEpostAdr->setCurrentIndex(ui->cbEpostAdr->count() - 1);
    ui->edEpost->setText(ui->cbEpostAdr->currentText());
}

void TfrmPelo9::sbSlettAdrClick()
{
    const int i = ui->cbEpostAdr->currentIndex();
    if (i < 0)
        return;
    if (!platform::askYesNo(S("Vil du slette e-post adresse: ") + ui->cbEpostAdr->itemText(i) +
                            S(" fra listen?")))
        return;
    ui->cbEpostAdr->removeItem(i);
    ui->edEpost->setText(ui->cbEpostAdr->currentText());
}

TEksportValg TfrmPelo9::Valg() const
{
    TEksportValg v;
    v.FakturaRG = ui->FakturaRG_2->isChecked() ? 2 : ui->FakturaRG_1->isChecked() ? 1 : 0;
    v.FakturaFraDato2 = ui->FakturaFraDato2->date();
    v.FakturaTilDato2 = ui->FakturaTilDato2->date();
    v.FakturaFraDato3 = ui->FakturaFraDato3->date();
    v.FakturaTilDato3 = ui->FakturaTilDato3->date();
    v.FakturaFraNr = ui->FakturaFraNr->value();
    v.FakturaTilNr = ui->FakturaTilNr->value();
    v.cbInternfaktura = ui->cbInternfaktura->isChecked();
    v.cbKreditt = ui->cbKreditt->isChecked();
    v.cbKontant = ui->cbKontant->isChecked();
    v.rgPelo9Sortering = ui->rgPelo9Sortering_1->isChecked() ? 1 : 0;
    return v;
}

TKontoOppsett TfrmPelo9::KontoOppsett() const
{
    TKontoOppsett k;
    auto t = [](const QLineEdit *e) { return e->text().trimmed(); };
    k.Debitorer = t(ui->edDebitorHbok);
    k.Kontant = t(ui->edKasseHbok);
    k.Kort = t(ui->edKortHbok);
    k.Oreavrunding = t(ui->edOreavrundingHbok);
    k.UtgMva = t(ui->edUtgMvaHbok);
    k.SalgPliktig = t(ui->dbeStdKontoPliktig);
    k.SalgFritt = t(ui->dbeStdKontoFritt);
    k.Verksted = t(ui->edPliktigVerkstedMateriellHbok);
    k.VerkstedFritt = t(ui->edFrittVerkstedMateriellHbok);
    k.Frakt = t(ui->edPliktigFraktHbok);
    k.FraktFritt = t(ui->edFrittFraktHbok);
    k.Rabatt = t(ui->edPliktigRabattHbok);
    k.RabattFritt = t(ui->edFrittRabattHbok);
    return k;
}

void TfrmPelo9::BuildExportSelection(bool bAllCustomers)
{
    FilterDescription = ::BuildExportSelection(Valg(), bAllCustomers, *qryPelo9Ordre, qryKunder);
}

bool TfrmPelo9::KjorEksport(const TEksportFormat &format)
{
    // The posting lists and the progress bar go on every way out.
    struct Opprydding
    {
        TfrmPelo9 &f;
        ~Opprydding()
        {
            f.Accounts.reset();
            f.AccountsVisma.reset();
            f.ui->pbEksport->setVisible(false);
            f.setCursor(Qt::ArrowCursor);
        }
    } opprydding{*this};
    std::vector<QSqlRecord> rader;
    bool apnet = false; // the selection was read: closing it offers its basis
    try {
        if (format.startsExport)
            bExportStarted = true;
        ExportVoucherNumber = 0;
        Accounts = std::make_unique<TAccounts>(KontoOppsett(), LesSalgskontoNavn(db()));
        AccountsVisma =
            std::make_unique<TAccounts>(Accounts->oppsett(), Accounts->salgskontoNavn());
        BuildExportSelection(format.bAllCustomers);
        setCursor(Qt::WaitCursor);
        rader = LesRader(db(), *qryPelo9Ordre, true);
        apnet = true;
        TEksportDriver driver(rader);
        ui->pbEksport->setMaximum(qMax(1, int(driver.rader().size())));
        ui->pbEksport->setValue(0);
        ui->pbEksport->setVisible(true);
        driver.Gjennomfor(
            [&](TEksportDriver &d, const QSqlRecord &rad, bool forste) {
                bFirstRecordInOrder = forste;
                format.perRad(d, rad, forste);
            },
            format.etterSiste, [this](int n, int) { ui->pbEksport->setValue(n); });
        ui->pbEksport->setVisible(false);
        if (format.commitFiler)
            format.commitFiler();
        setCursor(Qt::ArrowCursor);
        platform::showInformation(S("Det er eksportert %1 fakturaer").arg(driver.Antall()));
        if (format.marks)
            MarkInvoicesExported(driver);
        apnet = false;
        qryPelo9OrdreBeforeClose(rader);
        return true;
    } catch (const std::exception &e) {
        setCursor(Qt::ArrowCursor);
        // The selection closes on every way out, and offers its basis then too.
        if (apnet)
            platform::guarded([&] { qryPelo9OrdreBeforeClose(rader); });
        platform::showException(e);
        return false;
    }
}

void TfrmPelo9::qryPelo9OrdreBeforeClose(const std::vector<QSqlRecord> &rader)
{
    if (!(Driftsmodus().StandardInstalled || Driftsmodus().DekkInstalled) || !bExportStarted)
        return;
    if (!platform::askYesNo(S("Vil du ha grunnlaget for fakturajournalen og "
                              "posteringsjournalen over i Excel?")))
        return;
    QString mappe = Installasjon().PrivPath;
    if (mappe.isEmpty())
        mappe = QDir::homePath();
    QDir().mkpath(mappe);
    // The spreadsheet writer makes the workbook format of today's spreadsheets.
    const QString fil = QDir(mappe).filePath(S("Journal.xlsx"));
    QFile::remove(fil);
    SkrivGrunnlag(rader, fil);
    platform::launcher().openDocument(fil);
}

void TfrmPelo9::MarkInvoicesExported(const TEksportDriver &driver)
{
    if (ui->cbInternfaktura->isChecked())
        return;
    if (platform::messageDlg(S("Vil du oppdatere status, slik at eksporterte fakturaer markeres "
                               "som journalført/eksportert til regnskap ?"),
                             platform::MessageKind::Confirmation,
                             platform::Button::Yes | platform::Button::No,
                             platform::Button::Yes) != platform::Button::Yes)
        return;
    try {
        MarkerEksportert(db(), driver.SkrevneOrdrer(), driver.SkrevneKunder());
    } catch (const platform::Error &e) {
        platform::showError(e.message());
    }
}

void TfrmPelo9::OkBtnClick()
{
    TEksportFormat journal;
    journal.perRad = [this](TEksportDriver &d, const QSqlRecord &rad, bool forste) {
        BuildInvoicePostings(db(), rad, forste, *Accounts);
        if (forste)
            d.Skrevet(rad.value(S("or_id")).toInt(), rad.value(S("or_ku_id")).toInt());
    };
    if (KjorEksport(journal))
        accept();
}

void TfrmPelo9::lagreKontoer()
{
    if (!Maindatamodule || !Maindatamodule->tblInnstill)
        return;
    for (auto *b : findChildren<platform::FieldBinder *>())
        b->commit();
    if (Maindatamodule->tblInnstill->isEditing())
        Maindatamodule->tblInnstill->post();
}

void TfrmPelo9::done(int r)
{
    // The account page edits the settings row: what was typed is kept.
    platform::guarded([this] { lagreKontoer(); });
    TfrmGenericEmpty::done(r);
}
