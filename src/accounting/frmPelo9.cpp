/*
 * Runs the export dialog: the user picks invoices, accounts, file and addresses, and KjorEksport
 * carries out the run. Each export button hands it a TEksportFormat whose callbacks do the
 * format's own work, while selection, posting lists, progress, journals, marking and mail are
 * handled here. Accounts and AccountsVisma exist only during a run. FormCreate loads the settings
 * after the widgets are bound and connected, and done saves them, moving the period on only if
 * bKjoringFullfort was set.
 */
#include "accounting/frmPelo9.h"

#include "accounting/EksportJournal.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "ui_frmPelo9.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QPushButton>
#include <cmath>

// Points to the open dialog while Vis runs. The dialog lives on the stack there, and its
// destructor sets this back to null.
TfrmPelo9 *frmPelo9 = nullptr;
// Set by a run whose format has startsExport and cleared when a dialog is created. Until it is
// set, qryPelo9OrdreBeforeClose does not offer the Excel basis.
bool bExportStarted = false;
int ExportVoucherNumber = 0;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *kIkkeTilgjengelig = "Eksportformatet er ikke tilgjengelig ennå.";

const char *kNokkel = "Windows\\frmPelo9";
const char *kDatoformat = "yyyy-MM-dd";

// The account edits and the names their values had in the registry of older versions.
struct EldreKonto
{
    // In order: the object name of the edit, the name of the registry value and the column in the
    // settings row. The edit is found by name at run time, so renaming the widget silently drops
    // it from what is saved.
    const char *edit, *verdi, *kolonne;
};
const EldreKonto kEldreKontoer[] = {
    {"edDebitorHbok", "DebitorHbokKto", "IN_STDDEBITORER"},
    {"edKasseHbok", "KasseHbokKto", "IN_STDCASH"},
    {"edOreavrundingHbok", "OreAvrundingHbokKto", "IN_STDDESROUNDING"},
    {"edUtgMvaHbok", "UtgMvaHbokKto", "IN_STDUTGMVA"},
    {"edPliktigVerkstedMateriellHbok", "edPliktigVerkstedMateriellHbok", "IN_STDVERKSTED"},
    {"edFrittVerkstedMateriellHbok", "edFrittVerkstedMateriellHbok", "IN_STDVERKSTEDFRITT"},
    {"edPliktigFraktHbok", "edPliktigFraktHbok", "IN_STDFRAKT"},
    {"edFrittFraktHbok", "edFrittFraktHbok", "IN_STDFRAKTFRITT"},
    {"edPliktigRabattHbok", "edPliktigRabattHbok", "IN_STDRABATT"},
    {"edFrittRabattHbok", "edFrittRabattHbok", "IN_STDRABATTFRITT"},
};
// Each name is both the object name of the check box and the name of its registry value, so a
// renamed box also loses its stored state.
const char *const kAvkrysninger[] = {"cbFakturajournal", "cbPreview", "cbKreditt", "cbKontant",
                                     "cbEksporterMedOutlook"};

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

// The constructor does not read this list; it enables the buttons from its own two tables. A
// format that is added must therefore go into both places.
QStringList TfrmPelo9::FerdigeEksportknapper()
{
    return {S("btnTilRubicon"), S("btnVismaGlobal"), S("btnArgo"), S("btnVismaAvendo"),
            S("btnPelo9"),      S("btnScenario"),   S("btnZirius"),      S("btnTilDi"),
            S("btnInfoEasy")};
}

// The order matters: widgets first, then the bindings to the settings row, then the signals, and
// FormCreate last, since it sets values and relies on the handlers to react.
TfrmPelo9::TfrmPelo9(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmPelo9>())
{
    ui->setupUi(this);
    setModal(true);
    // Without a data module the query gets no connection, and the dialog can still be built; db()
    // throws when a run needs the database. The dialog is the parent and deletes the query.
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

    // Every export button starts out disabled with the notice, and the two tables below then
    // switch on those that have a handler. Buttons missing from the form are skipped.
    for (const QString &navn : Eksportknapper())
        if (QPushButton *b = findChild<QPushButton *>(navn)) {
            b->setEnabled(false);
            b->setToolTip(S(kIkkeTilgjengelig));
        }
    const std::pair<const char *, void (TfrmPelo9::*)()> ferdige[] = {
        {"btnVismaGlobal", &TfrmPelo9::btnVismaGlobalClick},
        {"btnVismaAvendo", &TfrmPelo9::btnVismaAvendoClick},
        {"btnTilRubicon", &TfrmPelo9::btnTilRubiconClick},
        {"btnArgo", &TfrmPelo9::btnArgoClick},
        {"btnPelo9", &TfrmPelo9::btnPelo9Click},
        {"btnTilDi", &TfrmPelo9::btnTilDiClick},
        {"btnInfoEasy", &TfrmPelo9::btnInfoEasyClick},
    };
    for (const auto &[navn, handler] : ferdige)
        if (QPushButton *b = findChild<QPushButton *>(QString::fromLatin1(navn))) {
            b->setEnabled(true);
            b->setToolTip(QString());
            // The handler is copied into the lambda under a new name, since it comes from a
            // structured binding of the loop. guarded keeps an exception from leaving the slot,
            // which Qt does not support.
            connect(b, &QPushButton::clicked, this,
                    [this, h = handler] { platform::guarded([&] { (this->*h)(); }); });
        }

    // Both buttons write the Visma Scenario file; the notices name the target pressed.
    const std::pair<const char *, const char *> scenario[] = {{"btnScenario", "Visma Scenario"},
                                                              {"btnZirius", "Zirius"}};
    for (const auto &[navn, program] : scenario)
        if (QPushButton *b = findChild<QPushButton *>(QString::fromLatin1(navn))) {
            b->setEnabled(true);
            b->setToolTip(QString());
            connect(b, &QPushButton::clicked, this, [this, p = S(program)] {
                platform::guarded([&] { btnScenarioClick(p); });
            });
        }

    // Connects a signal to a handler without parameters, dropping the signal's arguments, so the
    // handlers read the state from the widgets instead.
    auto on = [this](auto *sender, auto signal, void (TfrmPelo9::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { platform::guarded([&] { (this->*handler)(); }); });
    };
    // toggled comes both from the button that goes off and from the one that goes on, so one
    // change calls the handler twice. It works from Valg() alone and gives the same result both
    // times.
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

// Throws instead of handing out a null connection, so callers need no check of their own but must
// run where the exception is caught.
platform::Connection &TfrmPelo9::db() const
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(S("Ingen databaseforbindelse"));
    return *Maindatamodule->dbMain;
}

// The defaults are set first so that stored values can replace them. FakturaRGClick ticks the
// journal box and must therefore come before LoadExportSettings, which restores the user's choice;
// cbFakturajournalClick then brings the preview box into line with it.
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
    bJournalSkrevet = false;
    bKjoringFullfort = false;
    EksportfilPath = ui->ExportFilEdit->text();
    FakturaRGClick();
    LoadExportSettings();
    cbFakturajournalClick();
    FillOcrFileList();
}

void TfrmPelo9::LoadExportSettings()
{
    platform::Registry reg;
    const QString key = S(kNokkel);
    // Each value on its own: one that is missing or unreadable keeps its default.
    platform::guarded([&] {
        if (auto v = reg.readString(key, S("nyKonto")))
            sNyKonto = *v;
    });
    platform::guarded([&] {
        if (auto v = reg.readString(key, S("ExportFilEdit")))
            ui->ExportFilEdit->setText(*v);
        CheckExportFile();
        EksportfilPath = ui->ExportFilEdit->text();
    });
    platform::guarded([&] {
        if (auto v = reg.readFloat(key, S("FakturaTilNr"))) {
            // The stored number is the last one of the previous range, so the next run starts
            // after it: 1500 gives 1501 in both fields, and the user raises the upper one.
            const int neste = int(std::llround(*v)) + 1;
            ui->FakturaTilNr->setValue(neste);
            ui->FakturaFraNr->setValue(neste);
        }
    });
    for (const char *navn : kAvkrysninger)
        platform::guarded([&] {
            if (auto v = reg.readBool(key, QString::fromLatin1(navn)))
                if (QCheckBox *cb = findChild<QCheckBox *>(QString::fromLatin1(navn)))
                    cb->setChecked(*v);
        });
    // A missing or unreadable date gives an invalid QDate, which the callers below ignore, so the
    // default stays.
    auto dato = [&](const char *navn) {
        const auto v = reg.readString(key, QString::fromLatin1(navn));
        return v ? QDate::fromString(*v, QString::fromLatin1(kDatoformat)) : QDate();
    };
    // Despite its name the value holds the end date of the last run. With 2024-01-31 stored, the
    // new period starts on 2024-02-01, so no day is exported twice.
    platform::guarded([&] {
        const QDate d = dato("FakturaStartDato2");
        if (d.isValid())
            ui->FakturaFraDato2->setDate(d.addDays(1));
    });
    // The second period follows the first unless it has a stored date of its own, which is read
    // next.
    ui->FakturaFraDato3->setDate(ui->FakturaFraDato2->date());
    platform::guarded([&] {
        const QDate d = dato("FakturaStartDato3");
        if (d.isValid())
            ui->FakturaFraDato3->setDate(d.addDays(1));
    });
    // The addresses: the settings row, else the single address older versions kept.
    platform::guarded([&] {
        if (ui->edEpost->text().trimmed().isEmpty())
            if (auto v = reg.readString(key, S("edEpost")); v && !v->trimmed().isEmpty())
                ui->edEpost->setText(v->trimmed());
    });
    // The list must be taken out of edEpost before the combo box is filled: adding items changes
    // the current text, and cbEpostAdrChange then overwrites edEpost with a single address.
    const QStringList adresser = ui->edEpost->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ui->cbEpostAdr->clear();
    for (const QString &a : adresser)
        if (!a.trimmed().isEmpty())
            ui->cbEpostAdr->addItem(a.trimmed());
    int valgt = -1;
    if (ui->cbEpostAdr->count() == 1)
        valgt = 0;
    else if (ui->cbEpostAdr->count() > 1)
        platform::guarded([&] {
            // The stored index may be from a longer list, so one beyond the end is ignored. A
            // stored -1 passes and means that no address is chosen.
            if (auto v = reg.readInteger(key, S("cbEpostAdr")); v && *v < ui->cbEpostAdr->count())
                valgt = *v;
        });
    ui->cbEpostAdr->setCurrentIndex(valgt);
    // From here edEpost holds only the chosen address, and that is the text KjorEksport looks at
    // before it sends mail.
    ui->edEpost->setText(ui->cbEpostAdr->currentText());
    // Accounts older versions kept in the registry go into empty columns.
    platform::Table *innstill = Maindatamodule ? Maindatamodule->tblInnstill : nullptr;
    for (const EldreKonto &k : kEldreKontoer)
        platform::guarded([&] {
            if (!innstill || !innstill->isActive())
                return;
            platform::Field &f = innstill->fieldByName(QString::fromLatin1(k.kolonne));
            // A column with a value wins over the registry, so an account changed in the settings
            // is not set back the next time the dialog opens.
            if (!f.value().toString().trimmed().isEmpty())
                return;
            const auto v = reg.readString(key, QString::fromLatin1(k.verdi));
            if (!v || v->trimmed().isEmpty())
                return;
            // Several accounts can be filled in the same edit, which is begun at the first one and
            // posted by lagreKontoer after the loop.
            if (!innstill->isEditing())
                innstill->edit();
            f.setValue(v->trimmed());
        });
    platform::guarded([this] { lagreKontoer(); });
}

// Replaces an empty or unwritable file name with journal.txt in the program folder. A file that
// already exists is accepted without a write test, so its content is not touched.
void TfrmPelo9::CheckExportFile()
{
    // A name written with backslashes (c:\Pelo9\Molvex.txt) is a path too.
    const QString navn = QDir::fromNativeSeparators(ui->ExportFilEdit->text().trimmed())
                             .replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool ok = !navn.isEmpty();
    if (ok && !QFileInfo::exists(navn)) {
        // Made and removed again: only to learn that the place can be written.
        QFile f(navn);
        ok = f.open(QIODevice::WriteOnly);
        f.close();
        if (ok)
            f.remove();
    }
    if (!ok) {
        QString mappe = Installasjon().ProgramPath;
        if (mappe.isEmpty())
            mappe = QCoreApplication::applicationDirPath();
        // Setting the text also fires ExportFilEditChange once the signals are connected, so
        // EksportfilPath follows the new name.
        ui->ExportFilEdit->setText(QDir(QDir::fromNativeSeparators(mappe)).filePath(S("journal.txt")));
    }
}

// Called from done after lagreKontoer, so the settings table is normally out of edit mode when the
// row is updated directly and read again. medPeriode tells whether a run was completed.
void TfrmPelo9::SaveExportSettings(bool medPeriode)
{
    platform::Registry reg;
    const QString key = S(kNokkel);
    reg.writeString(key, S("nyKonto"), sNyKonto);
    reg.writeString(key, S("ExportFilEdit"), ui->ExportFilEdit->text());
    QStringList adresser;
    for (int i = 0; i < ui->cbEpostAdr->count(); ++i)
        if (!ui->cbEpostAdr->itemText(i).trimmed().isEmpty())
            adresser << ui->cbEpostAdr->itemText(i).trimmed();
    const QString liste = adresser.join(QLatin1Char(';'));
    const int valgt = ui->cbEpostAdr->currentIndex();
    if (Maindatamodule && Maindatamodule->dbMain) {
        db().exec(S("update innstill set in_mailtouser = :adr"), {{S("adr"), liste}});
        // The update goes past the open table, which would otherwise keep showing the old
        // addresses.
        if (Maindatamodule->tblInnstill && Maindatamodule->tblInnstill->isActive())
            Maindatamodule->tblInnstill->refresh();
    }
    ui->edEpost->setText(liste);
    reg.writeString(key, S("edEpost"), liste);
    reg.writeInteger(key, S("cbEpostAdr"), valgt);
    for (const EldreKonto &k : kEldreKontoer)
        if (QLineEdit *e = findChild<QLineEdit *>(QString::fromLatin1(k.edit)))
            reg.writeString(key, QString::fromLatin1(k.verdi), e->text());
    for (const char *navn : kAvkrysninger)
        if (QCheckBox *cb = findChild<QCheckBox *>(QString::fromLatin1(navn)))
            reg.writeBool(key, QString::fromLatin1(navn), cb->isChecked());
    // The period and the number range only after a run went through: a dialog closed
    // without one must not move the start past invoices not yet exported.
    if (medPeriode) {
        if (Valg().FakturaRG == 2) {
            reg.writeFloat(key, S("FakturaFraNr"), ui->FakturaFraNr->value());
            reg.writeFloat(key, S("FakturaTilNr"), ui->FakturaTilNr->value());
        }
        // FakturaRGClick enables only the fields of the chosen selection, so isEnabled tells which
        // period was used. The date of the other period keeps its stored value.
        if (ui->FakturaTilDato2->isEnabled())
            reg.writeString(key, S("FakturaStartDato2"),
                            ui->FakturaTilDato2->date().toString(QString::fromLatin1(kDatoformat)));
        if (ui->FakturaTilDato3->isEnabled())
            reg.writeString(key, S("FakturaStartDato3"),
                            ui->FakturaTilDato3->date().toString(QString::fromLatin1(kDatoformat)));
    }
    reg.sync();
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

// Opens the fields of the chosen selection and locks the others: 0 and 1 are the two date periods,
// 2 the number range. SaveExportSettings depends on this state when it stores the period.
void TfrmPelo9::FakturaRGClick()
{
    const int rg = Valg().FakturaRG;
    ui->FakturaFraDato2->setEnabled(rg == 0);
    ui->FakturaTilDato2->setEnabled(rg == 0);
    ui->FakturaFraDato3->setEnabled(rg == 1);
    ui->FakturaTilDato3->setEnabled(rg == 1);
    ui->FakturaFraNr->setEnabled(rg == 2);
    ui->FakturaTilNr->setEnabled(rg == 2);
    // FormCreate also comes here, before the dialog is shown, and then the focus is left alone.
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
    // Only a name without a suffix is extended: "salg" becomes "salg.txt", while "salg.csv" is
    // kept as chosen.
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
    // Set explicitly because the combo box sends no text change when the new address equals the
    // current one.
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

// Takes a snapshot of the choices so that the selection code does not need the widgets. When
// neither of the last two radio buttons is checked, the selection is 0.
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

// Reads the edits and not the settings row, so a run uses what is typed even before it is posted.
// Empty accounts stay empty here; a format may fill them through its kontoer callback.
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
    // The leading :: is needed: without it the name would find this method instead of the free
    // function. The text that comes back becomes the subtitle of both journals.
    FilterDescription = ::BuildExportSelection(Valg(), bAllCustomers, *qryPelo9Ordre, qryKunder);
}

// Carries out one run in a fixed order: accounts, selection, rows, file, journals, marking, Excel
// basis and mail. Errors are shown here and give false, so callers only decide whether to close
// the dialog.
bool TfrmPelo9::KjorEksport(const TEksportFormat &format)
{
    // The posting lists and the progress bar go on every way out.
    struct Opprydding
    {
        // Declared outside the try block, so it is destroyed after the catch has finished. Callers
        // must not use the posting lists once KjorEksport has returned.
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
        TKontoOppsett kontoer = KontoOppsett();
        // The format changes a local copy, so accounts it fills in apply to this run and are not
        // stored in the settings.
        if (format.kontoer)
            format.kontoer(kontoer);
        Accounts = std::make_unique<TAccounts>(kontoer, LesSalgskontoNavn(db()));
        // Both lists get the same setup and account names, so a format may look up an account in
        // either of them.
        AccountsVisma =
            std::make_unique<TAccounts>(Accounts->oppsett(), Accounts->salgskontoNavn());
        BuildExportSelection(format.bAllCustomers);
        setCursor(Qt::WaitCursor);
        rader = LesRader(db(), *qryPelo9Ordre, true);
        apnet = true;
        TEksportDriver driver(rader);
        // A QProgressBar with both minimum and maximum 0 shows a busy indicator, so an empty
        // selection gets 1 as its maximum.
        ui->pbEksport->setMaximum(qMax(1, int(driver.rader().size())));
        ui->pbEksport->setValue(0);
        ui->pbEksport->setVisible(true);
        // perRad is called without a test and must be set by the format; the flag passed along
        // tells whether the row is the first of its invoice.
        driver.Gjennomfor(
            [&](TEksportDriver &d, const QSqlRecord &rad, bool forste) {
                bFirstRecordInOrder = forste;
                format.perRad(d, rad, forste);
            },
            format.etterSiste, [this](int n, int) { ui->pbEksport->setValue(n); });
        ui->pbEksport->setVisible(false);
        // The file is committed after the last row and before anything is printed or marked. An
        // exception among the rows therefore skips the commit, and no invoice gets marked.
        if (format.commitFiler)
            format.commitFiler();
        setCursor(Qt::ArrowCursor);
        bJournalSkrevet = false;
        if (ui->cbFakturajournal->isChecked()) {
            // With journalSkrevne the journal lists only the orders the format reported: if 10 and
            // 12 of the orders 10, 11 and 12 were written, the rows of 11 are left out.
            if (format.journalSkrevne) {
                const QSet<int> ordrer(driver.SkrevneOrdrer().cbegin(),
                                       driver.SkrevneOrdrer().cend());
                std::vector<QSqlRecord> skrevne;
                for (const QSqlRecord &r : rader)
                    if (ordrer.contains(r.value(S("or_id")).toInt()))
                        skrevne.push_back(r);
                PrintExportJournals(skrevne);
            } else {
                PrintExportJournals(rader);
            }
        }
        platform::showInformation(S("Det er eksportert %1 fakturaer").arg(driver.Antall()));
        if (format.marks)
            MarkInvoicesExported(driver);
        // Cleared before the call, so that an exception in it does not make the catch block ask
        // the same question again.
        apnet = false;
        qryPelo9OrdreBeforeClose(rader);
        // The mail comes after the journals because PrintExportJournals makes the PDF that goes
        // with it.
        if (format.epost && ui->edEpost->text().contains(QLatin1Char('@')))
            format.epost();
        // Lets done store the period. It is set even when the user has declined to mark the
        // invoices.
        bKjoringFullfort = true;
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

QString TfrmPelo9::JournalPdfPath() const
{
    const QString fil = QDir::fromNativeSeparators(EksportfilPath.trimmed())
                            .replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int skille = int(fil.lastIndexOf(QLatin1Char('/')));
    if (skille < 0)
        return {};
    return fil.left(skille + 1) + S("journal.pdf");
}

// Prints the invoice journal from the rows and the posting journal from Accounts, so it must run
// while KjorEksport still holds the lists. Each report has its own block, and the first is gone
// before the second is built.
void TfrmPelo9::PrintExportJournals(const std::vector<QSqlRecord> &rader)
{
    setCursor(Qt::ArrowCursor);
    const bool forhandsvis = ui->cbPreview->isChecked();
    const bool medGruppe = Valg().rgPelo9Sortering == 1;
    {
        TfrmFakturajournalQR journal;
        journal.Fyll(rader, medGruppe, isSparebank1Factoring);
        journal.qrlblSubTitle->text = FilterDescription;
        journal.Execute(forhandsvis);
        // The journal once more, as the PDF the export mail takes along.
        const QString pdf = JournalPdfPath();
        if (!pdf.isEmpty()) {
            QFile::remove(pdf);
            journal.Prepare().exportPdf(pdf);
        }
    }
    QCoreApplication::processEvents();
    // Sorts the list itself and not a copy, which is why it waits until the rows have been
    // handled.
    if (Accounts && !Accounts->isEmpty())
        Accounts->SortCollection();
    {
        TfrmPosteringsjournalQR journal;
        if (Accounts)
            journal.Fyll(*Accounts);
        journal.qrlblSubTitle->text = FilterDescription;
        journal.Execute(forhandsvis);
    }
    QCoreApplication::processEvents();
    bJournalSkrevet = true;
}

// Internal invoices are passed over without a question. A database error is shown here and goes no
// further: the file is already committed, and the run still counts as completed.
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

// Runs the journals alone: the format has no file to commit and only builds postings.
void TfrmPelo9::OkBtnClick()
{
    TEksportFormat journal;
    journal.perRad = [this](TEksportDriver &d, const QSqlRecord &rad, bool forste) {
        BuildInvoicePostings(db(), rad, forste, *Accounts);
        // Reported on the first row only, so an order with several rows is entered once.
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
    // An edit that still has the focus may not have passed its text on yet, so the binders are
    // committed before the state of the table is tested.
    for (auto *b : findChildren<platform::FieldBinder *>())
        b->commit();
    if (Maindatamodule->tblInnstill->isEditing())
        Maindatamodule->tblInnstill->post();
}

// Both accept and reject end up here. Each step has its own guard, so a failed save does not keep
// the dialog open. The accounts are posted before SaveExportSettings, whose update of the address
// column then puts in the whole list, as edEpost may hold just the chosen address.
void TfrmPelo9::done(int r)
{
    // The account page edits the settings row: what was typed is kept.
    platform::guarded([this] { lagreKontoer(); });
    platform::guarded([this] { FormClose(); });
    platform::guarded([this] { SaveExportSettings(bKjoringFullfort); });
    TfrmGenericEmpty::done(r);
}
