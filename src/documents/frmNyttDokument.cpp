/*
 * Lets the user pick customers and send them a letter, an SMS or an e-mail. One of three radio
 * buttons picks the kind of mailing. LagDokumentButtonClick gathers the visible fields into a
 * selection record, KundeDataModule turns it into a dataset, and Kanal passes that on to the send
 * list, the print house, the merge or an Excel sheet. Widget signals lead back to VisGrupper and
 * OppdaterKnapper, which derive what is shown and enabled from the current ticks. Both grids show
 * the same in-memory send list, and a number corrected there is stored on the customer when the
 * row is posted.
 */
#include "frmNyttDokument.h"

#include "articles/VareDatamodule.h"
#include "articles/VaregruppeTre.h"
#include "articles/frmVareSok.h"
#include "customers/KundeDataModule.h"
#include "customers/KundeUtvalg.h"
#include "foundation/DekkhotellUtvalgView.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/xlsx.h"
#include "ui_frmNyttDokument.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QListWidget>
#include <QStyle>
#include <QTreeWidget>
#include <utility>

using platform::Dataset;
using platform::Field;

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// LesRegister and SkrivRegister must use the same key, otherwise the left-out group and article
// are not found again at the next opening.
const QString kRegistryKey = QStringLiteral("Windows\\frmNyttDokument");

// Position 0 is January, while the combo in FormCreate stores position + 1 as its item data, so
// "Mars" at position 2 becomes month 3.
const char *const kMaaneder[] = {"Januar", "Februar", "Mars",     "April",   "Mai",      "Juni",
                                 "Juli",   "August",  "September", "Oktober", "November", "Desember"};

QString naa()
{
    return platform::ShopClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

// The grid's open cell editor hands its text over first (the view's own slots, as when
// the editor loses focus).
void lagreCelle(QAbstractItemView *view)
{
    // An open cell editor holds the keyboard focus and is a descendant of the grid. If the focus
    // is on the grid itself or somewhere else, there is no text to hand over and nothing is done.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || editor == view || !view->isAncestorOf(editor))
        return;
    // The two slots are protected in QAbstractItemView and therefore called by name. The direct
    // connection makes the text reach the model before this function returns, and the commit has
    // to come before the close, which would otherwise discard what was typed.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint,
                                    QAbstractItemDelegate::NoHint));
}

// A combo's chosen id (the item data), -1 for the empty first item.
int valgtId(const QComboBox *c)
{
    // The empty first item carries an invalid QVariant, so toInt sets ok to false. The index test
    // also rejects a combo with nothing chosen (index -1).
    bool ok = false;
    const int id = c->currentData().toInt(&ok);
    return ok && c->currentIndex() > 0 ? id : -1;
}

// A combo of an empty first item and the rows of `ds` (id, name).
void fyllValg(QComboBox *c, Dataset *ds, const char *id, const char *navn)
{
    c->clear();
    c->addItem(QString(), QVariant());
    if (!ds)
        return;
    if (!ds->isActive())
        ds->open();
    // The dataset belongs to a data module and is not this window's own, so its current row is
    // noted and put back after the loop. The rows themselves are read by number.
    const int keep = ds->recNo();
    for (int r = 0; r < ds->rowCount(); ++r)
        c->addItem(ds->valueAt(r, ds->fieldByName(S(navn))).toString().trimmed(),
                   ds->valueAt(r, ds->fieldByName(S(id))));
    if (keep >= 0 && keep < ds->rowCount())
        ds->setRecNo(keep);
}

} // namespace

// State that the widgets cannot hold by themselves. The two flags about the tyre hotel and the
// first showing decide what VisGrupper and FormShow do, so they must be set before those methods
// run.
struct TfrmNyttDokument::Private
{
    // Both models read the same data source, so the SMS grid and the e-mail grid show the same
    // rows; only the page that is in front differs.
    platform::DatasetModel *smsModel = nullptr;
    platform::DatasetModel *epostModel = nullptr;
    QTreeWidget *gruppeTre = nullptr;
    QLineEdit *gruppeFelt = nullptr; // the group field the tree drops down below
    int handletVgId = -1;            // the letter's "Handlet i varegruppe:"
    // 0 means that no number has been fetched yet. FormShow fetches it once, and
    // LagDokumentButtonClick builds the document's file name from it.
    int dokumentId = 0;
    bool epost = false; // the send list holds e-mail addresses
    bool vist = false;
    bool dekkhotell = false; // narrowed to the tyre hotel
};

TfrmNyttDokument::TfrmNyttDokument(QWidget *parent)
    : TfrmGenericEmpty(parent), d(std::make_unique<Private>()), ui(new Ui::frmNyttDokument)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmNyttDokument"));
    layoutOptions.controls = false;
    FormCreate();
}

// FormDestroy runs before ui is deleted, so it can still reach the widgets through ui.
TfrmNyttDokument::~TfrmNyttDokument()
{
    FormDestroy();
    delete ui;
}

// Builds the list, connects the signals and only then sets the starting values, so the defaults
// pass through the same handlers as the user's clicks. Values that depend on the data modules or
// the installation wait until FormShow.
void TfrmNyttDokument::FormCreate()
{
    // The send list.
    dxMemSMSUtsendelse = new platform::MemoryTable(this);
    dxMemSMSUtsendelse->setObjectName(QStringLiteral("dxMemSMSUtsendelse"));
    dxMemSMSUtsendelse->addField(QStringLiteral("Kundenavn"), QMetaType(QMetaType::QString), 50)
        .setReadOnly(true);
    dxMemSMSUtsendelse->addField(QStringLiteral("KundeMobil"), QMetaType(QMetaType::QString), 80);
    dxMemSMSUtsendelse->addField(QStringLiteral("KundeRegnr"), QMetaType(QMetaType::QString), 10)
        .setReadOnly(true);
    dxMemSMSUtsendelse->addField(QStringLiteral("Kundenr"), QMetaType(QMetaType::Int))
        .setReadOnly(true);
    dxMemSMSUtsendelse->fieldByName(QStringLiteral("KundeMobil")).setDisplayLabel(S("Mobil"));
    dxMemSMSUtsendelse->fieldByName(QStringLiteral("KundeRegnr")).setDisplayLabel(S("Regnr"));
    dxMemSMSUtsendelse->fieldByName(QStringLiteral("Kundenr")).setDisplayLabel(S("Kundenr"));
    dxMemSMSUtsendelse->open();
    // Called at each post. The handler acts only on edited rows, and FyllUtsendelsesliste takes
    // the hook away while it fills the list.
    dxMemSMSUtsendelse->beforePost = [this](Dataset &ds) { dxMemSMSUtsendelseBeforePost(ds); };
    auto *kilde = new platform::DataSource(dxMemSMSUtsendelse, this);
    const QStringList kolonner{QStringLiteral("Kundenavn"), QStringLiteral("KundeMobil"),
                               QStringLiteral("KundeRegnr"), QStringLiteral("Kundenr")};
    d->smsModel = new platform::DatasetModel(kilde, this);
    d->smsModel->setColumns(kolonner);
    d->epostModel = new platform::DatasetModel(kilde, this);
    d->epostModel->setColumns(kolonner);
    for (auto [grid, model] : {std::pair{ui->dbgSMSUtsendelse, d->smsModel},
                               std::pair{ui->dbgEpostUtsendelse, d->epostModel}}) {
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setColumnWidth(0, 300);
        grid->setColumnWidth(1, 300);
        grid->setColumnWidth(2, 110);
        grid->installEventFilter(this);
        // Selecting a row in the grid moves the dataset to it, because SlettUtsendelsesrad and the
        // posting work on the dataset's current row. The comparison with recNo leaves the dataset
        // alone when it already stands there.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, model = model](const QModelIndex &i) {
                    platform::guarded([&] {
                        if (i.isValid() && dxMemSMSUtsendelse->recNo() != i.row())
                            model->setCurrentRow(i.row());
                    });
                });
    }

    // The kinds and the channels keep each other consistent.
    for (QRadioButton *rb : {ui->rbPkk, ui->rbKundebrev, ui->rbDiverse})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // Choosing another kind emits toggled twice, once for the button that goes off and
            // once for the one that comes on. Only the latter needs to refresh the groups.
            if (on)
                platform::guarded([this] { VisGrupper(); });
        });
    connect(ui->rbDiverse, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        // This connection was made after the one in the loop above, so VisGrupper has already run
        // when the description is written. Ticking SMS goes through cbSendSMSClick, which takes
        // the tick away again if no account is set up.
        platform::guarded([this] {
            ui->BeskrivelseEdit->setText(S("Samtykkeforespørsel ") + naa());
            OppdaterTittel();
            ui->cbSendSMS->setChecked(true);
        });
    });
    connect(ui->cbSendSMS, &QCheckBox::toggled, this,
            [this] { platform::guarded([this] { cbSendSMSClick(); }); });
    connect(ui->cbSendEpost, &QCheckBox::toggled, this,
            [this] { platform::guarded([this] { cbSendEpostClick(); }); });
    connect(ui->cbThureTrykk, &QCheckBox::toggled, this,
            [this] { platform::guarded([this] { cbThureTrykkClick(); }); });
    connect(ui->cbSendKunUtenMobil, &QCheckBox::toggled, this,
            [this] { platform::guarded([this] { cbSendKunUtenMobilClick(); }); });
    connect(ui->BeskrivelseEdit, &QLineEdit::editingFinished, this,
            [this] { platform::guarded([this] { BeskrivelseEditExit(); }); });
    connect(ui->BeskrivelseEdit, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { OppdaterTittel(); }); });
    connect(ui->gbUtvalgKundebrev, &QTabWidget::currentChanged, this,
            [this] { platform::guarded([this] { VisGrupper(); }); });
    connect(ui->cbFraDekkhotell, &QCheckBox::toggled, this,
            [this] { platform::guarded([this] { OppdaterKnapper(); }); });
    connect(ui->lvMaler, &QListWidget::currentRowChanged, this,
            [this] { platform::guarded([this] { OppdaterKnapper(); }); });
    connect(ui->btnRedigerMal, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnRedigerMalClick(); }); });
    connect(ui->btnHentMaler, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            // The callback is supplied from outside and may be empty. FormShow disables the button
            // in that case. After a fetch the list is read again so that new templates appear.
            if (HentStandardmaler) {
                HentStandardmaler(*this);
                LesMaler();
            }
        });
    });
    connect(ui->LagDokumentButton, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { LagDokumentButtonClick(); }); });
    connect(ui->btnLukk, &QPushButton::clicked, this, [this] { reject(); });
    for (QPushButton *b : {ui->btnLagreSMSListe, ui->btnLagreEpostListe})
        connect(b, &QPushButton::clicked, this,
                [this] { platform::guarded([this] { LagreEndringerIListen(); }); });
    for (QPushButton *b : {ui->btnVisSMSIExcel, ui->btnVisEpostIExcel})
        connect(b, &QPushButton::clicked, this,
                [this] { platform::guarded([this] { VisUtsendelseIExcel(); }); });
    for (auto [b, epost] : {std::pair{ui->btnSendSMS, false}, std::pair{ui->btnSendEpost, true}})
        connect(b, &QPushButton::clicked, this, [this, epost = epost] {
            platform::guarded([&] {
                // Save first, so that a number still being typed in a cell is part of the list
                // when the sending starts.
                LagreEndringerIListen();
                if (SendUtsendelse)
                    SendUtsendelse(*this, epost);
            });
        });
    connect(ui->cbBilmerke, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { cbBilmerkeChange(); }); });

    // The group fields drop the shared tree of article groups down; the article fields
    // open the article search.
    for (QLineEdit *felt : {ui->dblcVaregrpUtelukk, ui->dblcHandletVaregruppe}) {
        QAction *ned = felt->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                       QLineEdit::TrailingPosition);
        ned->setObjectName(QStringLiteral("actiVis") + felt->objectName());
        connect(ned, &QAction::triggered, this,
                [this, felt] { platform::guarded([&] { VisVaregruppePopup(felt); }); });
        felt->setReadOnly(true);
        felt->installEventFilter(this);
        // Emptied: no group.
        connect(felt, &QLineEdit::textChanged, this, [this, felt](const QString &t) {
            // The name in the field and the id belong together. Whatever empties the field resets
            // the id to -1 here, whether it is a key press, the tree or the code.
            if (!t.isEmpty())
                return;
            if (felt == ui->dblcVaregrpUtelukk)
                VgidStdUtv = -1;
            else
                d->handletVgId = -1;
        });
    }
    // One tree serves both group fields. d->gruppeFelt, set by VisVaregruppePopup just before the
    // tree opens, tells which field and which id the choice goes to.
    d->gruppeTre = LagVaregruppePopup(this, QStringLiteral("tlVaregruppe"),
                                      [this](const QVariant &id, const QString &navn) {
                                          if (!d->gruppeFelt)
                                              return;
                                          // The text is set before the id. An empty name would
                                          // trigger the textChanged handler, which sets the id to
                                          // -1, and that would overwrite an id stored earlier.
                                          d->gruppeFelt->setText(navn.trimmed());
                                          if (d->gruppeFelt == ui->dblcVaregrpUtelukk)
                                              VgidStdUtv = id.isNull() ? -1 : id.toInt();
                                          else
                                              d->handletVgId = id.isNull() ? -1 : id.toInt();
                                      });
    for (QLineEdit *felt : {ui->edVarenrUtelukk, ui->edHandletVare}) {
        QAction *finn = felt->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                        QLineEdit::TrailingPosition);
        finn->setObjectName(QStringLiteral("actiFinn") + felt->objectName());
        connect(finn, &QAction::triggered, this,
                [this, felt] { platform::guarded([&] { VelgVare(felt); }); });
        felt->setReadOnly(true);
        felt->installEventFilter(this);
    }

    // The empty item has data 0 and index 0, and LagPkkUtvalg refuses to go on while it is chosen.
    ui->cbMaaned->addItem(QString(), 0);
    for (int m = 0; m < 12; ++m)
        ui->cbMaaned->addItem(S(kMaaneder[m]), m + 1);
    // The limits are text and not numbers. In text order "ZZZZ" comes after every four-digit code,
    // so the starting range "0000" to "ZZZZ" also takes in codes with letters.
    for (QLineEdit *e : {ui->edPostnrFraPkk, ui->edPostnrFra})
        e->setText(QStringLiteral("0000"));
    for (QLineEdit *e : {ui->edPostnrTilPkk, ui->edPostnrTil})
        e->setText(QStringLiteral("ZZZZ"));
    for (QLineEdit *e :
         {ui->edPostnrFraPkk, ui->edPostnrFra, ui->edPostnrTilPkk, ui->edPostnrTil})
        e->setMaxLength(10);
    // deHarHandletPkk is left out here because FormShow gives it a date of its own, about three
    // years back.
    const QDate idag = platform::ShopClock::today();
    for (QDateEdit *de : {ui->deHandletFra, ui->deHandletTil, ui->deHarHandletSa})
        de->setDate(idag);
    // A date can be edited only while its box is ticked. The selection methods follow the same
    // rule and read the date only when the box is ticked.
    for (auto [cb, de] : {std::pair{ui->cbHarHandletPkk, ui->deHarHandletPkk},
                          std::pair{ui->cbHarHandletSa, ui->deHarHandletSa}}) {
        de->setEnabled(false);
        connect(cb, &QCheckBox::toggled, de, &QWidget::setEnabled);
    }
    for (QDateEdit *de : {ui->deHandletFra, ui->deHandletTil}) {
        de->setEnabled(false);
        connect(ui->cbHandletIPeriode, &QCheckBox::toggled, de, &QWidget::setEnabled);
    }
    ui->lyRoot->setStretch(1, 1);
    ui->lvMaler->setMinimumHeight(90);
    // If the button was off, this emits toggled and runs VisGrupper. If the form already had it
    // checked there is no signal, so VisGrupper is called directly afterwards as well.
    ui->rbPkk->setChecked(true);
    VisGrupper();
}

void TfrmNyttDokument::FormShow()
{
    TfrmGenericEmpty::FormShow();
    // The rest is done at the first showing only. A later showing keeps the user's choices and the
    // document number already fetched.
    if (d->vist)
        return;
    d->vist = true;
    const QDate idag = platform::ShopClock::today();
    // 1: the templates of the documents' template folder.
    LesMaler();
    // 2: model years and the inspection's "Har handlet siden:".
    ui->seAarFra->setValue(idag.year() - 50);
    ui->seAarTil->setValue(idag.year());
    // 1095 days are 3 × 365, so a leap day in between moves the date by one: from 1 June 2024 the
    // result is 2 June 2021.
    ui->deHarHandletPkk->setDate(idag.addDays(-1095));
    // 3: what the installation offers.
    const TDriftsmodus &m = Driftsmodus();
    ui->btnHentMaler->setVisible(!m.SentralstyrtDekkInstalled);
    ui->btnHentMaler->setEnabled(bool(HentStandardmaler));
    if (m.SentralstyrtDekkInstalled)
        ui->rbDiverse->hide();
    // The page also stays visible when BegrensTilDekkhotell was called before the window was
    // shown, whatever the installation offers.
    ui->gbUtvalgKundebrev->setTabVisible(ui->gbUtvalgKundebrev->indexOf(ui->tsDekkhotell),
                                         m.DekkInstalled || d->dekkhotell);
    // Hiding a radio button does not uncheck it. Without the switch to rbKundebrev the hidden
    // inspection kind would remain the chosen one, and Kategori would still return 1.
    if (m.UlmaroStyrt) {
        ui->rbPkk->hide();
        if (ui->rbPkk->isChecked())
            ui->rbKundebrev->setChecked(true);
    }
    if (!m.StandardInstalled) {
        ui->cbSamtykke1->setText(S("Tilbud/kampanjer via SMS"));
        ui->cbSamtykke2->setText(S("Tilbud/kampanjer via epost"));
        ui->cbSamtykke3->setText(S("<ikke i bruk>"));
        ui->cbSamtykke4->setText(S("<ikke i bruk>"));
    }
    // 4: the remembered left-out group and article.
    LesRegister();
    // 5: the log number that names the merged document.
    if (Maindatamodule && !d->dokumentId)
        d->dokumentId = Maindatamodule->GetID(QStringLiteral("DO_ID"), QStringLiteral("Dokument"));
    // 6: this year and the next five.
    ui->cbAar->clear();
    // The year is stored as item data, which LagPkkUtvalg reads. In 2024 the list holds the six
    // years 2024 to 2029, with the current one chosen.
    for (int y = idag.year(); y <= idag.year() + 5; ++y)
        ui->cbAar->addItem(QString::number(y), y);
    ui->cbAar->setCurrentIndex(0);
    // The lists of the selection pages.
    if (KundeDataModule) {
        Dataset *grupper = KundeDataModule->tblKundegruppe;
        for (QComboBox *c : {ui->cbRabattavtalePkk, ui->cbKundegruppe, ui->cbSaKundegruppe})
            fyllValg(c, grupper, "KG_ID", "KG_NAVN");
        fyllValg(ui->cbSaKundetype, KundeDataModule->qryKundeTyper, "KT_ID", "KT_NAVN");
    }
    if (Maindatamodule && Maindatamodule->qryBilmerke)
        fyllValg(ui->cbBilmerke, Maindatamodule->qryBilmerke, "BM_ID", "BM_NAVN");
    // The tyre hotel's search is there only while its window is.
    const bool dekkhotell = Maindatamodule && Maindatamodule->DekkhotellUtvalgView;
    // With the search window closed there is no selection to fetch, so the box is both disabled
    // and unticked, and LagKundebrevUtvalg then uses the ordinary fields.
    ui->cbFraDekkhotell->setEnabled(dekkhotell);
    if (!dekkhotell)
        ui->cbFraDekkhotell->setChecked(false);
    // 7: the groups of the kind; from the tyre hotel by SMS.
    if (bFraDekkhotell) {
        // bFraDekkhotell is set by BegrensTilDekkhotell, which therefore has to be called before
        // the first showing for SMS to be preselected here.
        ui->cbThureTrykk->hide();
        ui->cbEnPrKunde->hide();
        // The consent request has ticked it already (and said so when there is no account).
        if (!ui->rbDiverse->isChecked())
            ui->cbSendSMS->setChecked(true);
    }
    VisGrupper();
}

// A QDialog ends here whether it is accepted or rejected, so the clean-up is placed here and not
// on the close button. The base class comes last, after the list and the remembered fields are
// saved.
void TfrmNyttDokument::done(int result)
{
    platform::guarded([this] {
        LagreEndringerIListen();
        if (KundeDataModule)
            KundeDataModule->qryKundeDmDokument->setFiltered(false);
        // LagKundebrevUtvalg switches the search window's reports off when it takes its selection
        // from there. They are switched on again here, also when no such selection was made.
        if (Maindatamodule && Maindatamodule->DekkhotellUtvalgView)
            Maindatamodule->DekkhotellUtvalgView->SetRapporterEnabled(true);
        SkrivRegister();
    });
    TfrmGenericEmpty::done(result);
}

// Handles keys and clicks for the two grids and the four read-only fields. Keys handled here
// return true and go no further, while a mouse click is also passed on to the base class.
bool TfrmNyttDokument::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == ui->dbgSMSUtsendelse || watched == ui->dbgEpostUtsendelse) &&
        event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            platform::guarded([this] { SlettUtsendelsesrad(); });
            return true;
        }
    }
    // The group fields are chosen from the tree; Delete or Backspace empties them.
    if ((watched == ui->dblcVaregrpUtelukk || watched == ui->dblcHandletVaregruppe) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // The field is read-only and would ignore the key by itself. clear() emits
            // textChanged, and that handler sets the matching id to -1.
            static_cast<QLineEdit *>(watched)->clear();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->dblcVaregrpUtelukk || watched == ui->dblcHandletVaregruppe) {
            auto *felt = static_cast<QLineEdit *>(watched);
            platform::guarded([&] { VisVaregruppePopup(felt); });
        } else if (watched == ui->edVarenrUtelukk || watched == ui->edHandletVare) {
            auto *felt = static_cast<QLineEdit *>(watched);
            platform::guarded([&] { VelgVare(felt); });
        }
    }
    return TfrmGenericEmpty::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the kinds

void TfrmNyttDokument::VelgPkk()
{
    // Only the button is set; its toggled signal does the rest through VisGrupper. If the button
    // is already checked, no signal comes and nothing changes.
    ui->rbPkk->setChecked(true);
}

void TfrmNyttDokument::VelgKundebrev()
{
    ui->rbKundebrev->setChecked(true);
}

void TfrmNyttDokument::VelgSamtykke()
{
    ui->rbDiverse->setChecked(true);
}

void TfrmNyttDokument::BegrensTilDekkhotell(bool samtykke)
{
    // Must be set before the kind is chosen, because choosing it runs VisGrupper, which reads this
    // flag to decide what stays hidden.
    d->dekkhotell = true;
    if (samtykke)
        VelgSamtykke();
    else
        VelgKundebrev();
    QTabWidget *sider = ui->gbUtvalgKundebrev;
    sider->setTabVisible(sider->indexOf(ui->tsDekkhotell), true);
    sider->setCurrentWidget(ui->tsDekkhotell);
    // Written after the kind is chosen, since choosing the consent request puts its own text in
    // the description and would replace this one.
    const QString tekst =
        (samtykke ? S("Kundesamtykke fra dekkhotell ") : S("Fra dekkhotell ")) + naa();
    ui->BeskrivelseEdit->setText(tekst);
    ui->OverskriftEdit->setText(tekst);
    for (QWidget *w : {static_cast<QWidget *>(ui->cbThureTrykk), static_cast<QWidget *>(ui->rbKundebrev),
                       static_cast<QWidget *>(ui->rbPkk), static_cast<QWidget *>(ui->rbDiverse),
                       static_cast<QWidget *>(ui->cbSendKunUtenMobil),
                       static_cast<QWidget *>(ui->lDokOverskrift),
                       static_cast<QWidget *>(ui->OverskriftEdit),
                       static_cast<QWidget *>(ui->MottakerGroup)})
        w->hide();
    for (QWidget *side : {ui->tsStandardUtv, ui->tsBilmodellUtv, ui->tsKundegruppe})
        sider->setTabVisible(sider->indexOf(side), false);
    ui->rbAlleKunder->setText(QString());
    // Not the same as d->dekkhotell: this one makes VisGrupper hide the one-per-customer box and
    // makes FormShow tick SMS.
    bFraDekkhotell = true;
    if (Maindatamodule && Maindatamodule->DekkhotellUtvalgView)
        ui->cbFraDekkhotell->setChecked(true);
    OppdaterTittel();
}

int TfrmNyttDokument::Kategori() const
{
    // The numbers are the same as those the three selection methods hand to Kanal: 1 for the
    // inspection, 2 for the customer letter and 3 for the consent request.
    if (ui->rbPkk->isChecked())
        return 1;
    if (ui->rbKundebrev->isChecked())
        return 2;
    return 3;
}

// Sets visibility from the ticks alone, so it can be called at any time and as often as needed.
// Boxes that get hidden are also unticked where a forgotten tick would affect the selection or the
// channel.
void TfrmNyttDokument::VisGrupper()
{
    const bool pkk = ui->rbPkk->isChecked();
    const bool brev = ui->rbKundebrev->isChecked();
    const bool samtykke = ui->rbDiverse->isChecked();
    ui->gbUtvalgPkk->setVisible(pkk);
    ui->gbUtvalgKundebrev->setVisible(brev);
    ui->gbUtvalgSamtykke->setVisible(samtykke);
    // The consent request goes to each customer: no recipient choice, print house,
    // one-per-customer or heading.
    ui->MottakerGroup->setVisible(!samtykke && !d->dekkhotell);
    ui->cbEnPrKunde->setVisible(brev && !bFraDekkhotell);
    ui->cbThureTrykk->setVisible(brev && !bFraDekkhotell && !d->dekkhotell);
    // isVisibleTo asks whether the box would show if the window did. isVisible would be false for
    // every widget while the window is not yet open, as when FormCreate calls this method.
    if (!ui->cbThureTrykk->isVisibleTo(this))
        ui->cbThureTrykk->setChecked(false);
    ui->lDokOverskrift->setVisible(!samtykke && !d->dekkhotell);
    ui->OverskriftEdit->setVisible(!samtykke && !d->dekkhotell);
    ui->cbSendKunUtenMobil->setVisible(pkk && !d->dekkhotell);
    // Unticking runs cbSendKunUtenMobilClick, which calls this method again. It stops there,
    // because the second time the box is already unticked and emits nothing.
    if (!pkk)
        ui->cbSendKunUtenMobil->setChecked(false);
    // A letter only to customers without mobile and e-mail cannot go by either channel, so both
    // channel boxes disappear.
    const bool kunBrev = ui->cbSendKunUtenMobil->isChecked();
    ui->cbSendSMS->setVisible(!kunBrev);
    ui->cbSendEpost->setVisible(!kunBrev);
    OppdaterKnapper();
}

void TfrmNyttDokument::OppdaterKnapper()
{
    const bool sms = ui->cbSendSMS->isChecked();
    const bool epost = ui->cbSendEpost->isChecked();
    const bool trykk = ui->cbThureTrykk->isChecked();
    // The consent boxes with SMS or e-mail, not on the tyre hotel's page and not for the
    // consent request itself.
    const bool dekkhotellSide = ui->gbUtvalgKundebrev->isVisibleTo(this) &&
                                ui->gbUtvalgKundebrev->currentWidget() == ui->tsDekkhotell;
    ui->cbSamtykke->setVisible((sms || epost) && !dekkhotellSide && !ui->rbDiverse->isChecked());
    // SMS is tested first, then e-mail, and the template page is what remains. The button text
    // below follows the same order, so page and text agree.
    ui->pcKanal->setCurrentWidget(sms ? ui->tsSMS : epost ? ui->tsEpost : ui->tsMal);
    ui->LagDokumentButton->setText(sms     ? S("&Lag SMS liste")
                                   : epost ? S("&Lag e-post liste")
                                           : S("&Lag dokument"));
    // The file is looked up on disk each time, because a template can have been moved or deleted
    // since LesMaler filled the list.
    bool mal = false;
    if (QListWidgetItem *i = ui->lvMaler->currentItem())
        mal = QFileInfo(i->data(Qt::UserRole).toString()).isFile();
    ui->btnRedigerMal->setEnabled(mal);
    // The SMS list, the e-mail list and the print house need no template; only a merged document
    // does.
    ui->LagDokumentButton->setEnabled(sms || epost || trykk || mal);
    ui->btnSendSMS->setEnabled(bool(SendUtsendelse));
    ui->btnSendEpost->setEnabled(bool(SendUtsendelse));
}

void TfrmNyttDokument::OppdaterTittel()
{
    const QString b = ui->BeskrivelseEdit->text().trimmed();
    setWindowTitle(b.isEmpty() ? S("Nytt dokument") : S("Nytt dokument: ") + b);
}

void TfrmNyttDokument::BeskrivelseEditExit()
{
    // The heading takes over the description only while it is empty, so a heading the user has
    // written is kept.
    if (ui->OverskriftEdit->text().trimmed().isEmpty())
        ui->OverskriftEdit->setText(ui->BeskrivelseEdit->text());
    OppdaterTittel();
}

void TfrmNyttDokument::cbSendSMSClick()
{
    if (ui->cbSendSMS->isChecked()) {
        const TInnstill inn = Innstill();
        // Customer number, user name, password and address must all be set. If one is missing, the
        // message is shown and the tick is removed.
        if (inn.IN_SMSKUNDENR().text().trimmed().isEmpty() ||
            inn.IN_SMSBRUKERNAVN().text().trimmed().isEmpty() || !inn.IN_SMSPASSORD_Satt() ||
            inn.IN_SMSURL().text().trimmed().isEmpty()) {
            platform::showMessage(S("Du har ingen SMS Konto! Du må først opprette en SMS konto "
                                    "via SMS menyen i Molvex for å kunne sende via SMS."));
            // The blocker keeps the unticking from calling this handler again. The buttons are
            // still refreshed, by the call at the end.
            const QSignalBlocker b(ui->cbSendSMS);
            ui->cbSendSMS->setChecked(false);
        } else {
            // At most one channel may be ticked. Each box unticked here runs its own handler,
            // which then finds itself off and only refreshes the buttons.
            ui->cbSendEpost->setChecked(false);
            ui->cbThureTrykk->setChecked(false);
        }
    }
    OppdaterKnapper();
}

void TfrmNyttDokument::cbSendEpostClick()
{
    if (ui->cbSendEpost->isChecked()) {
        // Only the mail server is required. The further course is as for SMS: refused with the
        // signal blocked, or accepted with the other two channels unticked.
        if (Innstill().IN_MAILHOST().text().trimmed().isEmpty()) {
            platform::showMessage(
                S("Du har ikke satt opp noen utgående e-post server under Innstillinger og "
                  "fanen Diverse. Dette må gjøres før du kan sende ut PKK innkalling via "
                  "e-post!"));
            const QSignalBlocker b(ui->cbSendEpost);
            ui->cbSendEpost->setChecked(false);
        } else {
            ui->cbSendSMS->setChecked(false);
            ui->cbThureTrykk->setChecked(false);
        }
    }
    OppdaterKnapper();
}

void TfrmNyttDokument::cbThureTrykkClick()
{
    if (ui->cbThureTrykk->isChecked()) {
        ui->cbSendSMS->setChecked(false);
        ui->cbSendEpost->setChecked(false);
    }
    OppdaterKnapper();
}

void TfrmNyttDokument::cbSendKunUtenMobilClick()
{
    if (ui->cbSendKunUtenMobil->isChecked()) {
        ui->cbSendSMS->setChecked(false);
        ui->cbSendEpost->setChecked(false);
    }
    // VisGrupper and not just OppdaterKnapper, since the SMS and e-mail boxes have to be hidden or
    // shown again.
    VisGrupper();
}

// ---------------------------------------------------------------- fields

void TfrmNyttDokument::VisVaregruppePopup(QLineEdit *felt)
{
    if (!VareDatamodule)
        return;
    Dataset *g = VareDatamodule->qryVaregruppeSok;
    if (!g->isActive())
        g->open();
    // Remembered for the tree's callback, which is shared by both fields and writes the choice to
    // this one.
    d->gruppeFelt = felt;
    // The group chosen earlier is passed along as the tree's starting point. An id of -1 becomes
    // an empty QVariant, meaning that no group is chosen.
    const int id = felt == ui->dblcVaregrpUtelukk ? VgidStdUtv : d->handletVgId;
    ::VisVaregruppePopup(d->gruppeTre, felt, *g, id > 0 ? QVariant(id) : QVariant());
}

void TfrmNyttDokument::VelgVare(QLineEdit *felt)
{
    TfrmVareSok sok(this);
    // A cancelled pick empties the field.
    felt->setText(sok.Execute(QStringLiteral("VA_ID")).toString().trimmed());
}

void TfrmNyttDokument::cbBilmerkeChange()
{
    ui->cbBilmodell->clear();
    // The signal also comes while fyllValg clears and fills the makes. valgtId then gives -1 for
    // the empty item, and the model list simply stays empty.
    const int bmId = valgtId(ui->cbBilmerke);
    if (bmId < 0 || !KundeDataModule)
        return;
    // The blank first item lets the user pick a make without a model; LagKundebrevUtvalg then
    // passes on an empty model name.
    ui->cbBilmodell->addItem(QString());
    ui->cbBilmodell->addItems(KundeDataModule->BilmodellNavn(bmId));
}

void TfrmNyttDokument::LesMaler()
{
    ui->lvMaler->clear();
    const QString mappe = Installasjon().DokMalPath;
    if (mappe.isEmpty())
        return;
    const QFileInfoList filer = QDir(mappe).entryInfoList(
        {QStringLiteral("*.doc"), QStringLiteral("*.docx"), QStringLiteral("*.dot"),
         QStringLiteral("*.dotx"), QStringLiteral("*.DOC"), QStringLiteral("*.DOT"),
         QStringLiteral("*.DOCX"), QStringLiteral("*.DOTX")},
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : filer) {
        auto *i = new QListWidgetItem(f.fileName(), ui->lvMaler);
        // The list shows only the file name. The full path lies in the item data, where
        // OppdaterKnapper, btnRedigerMalClick and LagDokumentButtonClick fetch it.
        i->setData(Qt::UserRole, f.absoluteFilePath());
    }
    OppdaterKnapper();
}

void TfrmNyttDokument::btnRedigerMalClick()
{
    if (QListWidgetItem *i = ui->lvMaler->currentItem())
        platform::launcher().openDocument(i->data(Qt::UserRole).toString());
}

void TfrmNyttDokument::LesRegister()
{
    const platform::Registry reg;
    ui->edVarenrUtelukk->setText(
        reg.readString(kRegistryKey, QStringLiteral("edVarenrUtelukk")).value_or(QString()));
    const QString gruppe =
        reg.readString(kRegistryKey, QStringLiteral("dblcVaregrpUtelukk")).value_or(QString());
    // The text must come before the id: if it empties the field, the textChanged handler sets
    // VgidStdUtv to -1, and a value read earlier would be lost.
    ui->dblcVaregrpUtelukk->setText(gruppe);
    VgidStdUtv = reg.readInteger(kRegistryKey, QStringLiteral("VgidStdUtv")).value_or(-1);
    // If the name is remembered without an id, the id is looked up from the name, so that
    // LagPkkUtvalg can leave the group out.
    if (!gruppe.trimmed().isEmpty() && VgidStdUtv < 0 && KundeDataModule)
        VgidStdUtv = KundeDataModule->VaregruppeId(gruppe.trimmed());
}

void TfrmNyttDokument::SkrivRegister()
{
    platform::Registry reg;
    reg.writeString(kRegistryKey, QStringLiteral("edVarenrUtelukk"), ui->edVarenrUtelukk->text());
    reg.writeString(kRegistryKey, QStringLiteral("dblcVaregrpUtelukk"),
                    ui->dblcVaregrpUtelukk->text());
    reg.writeInteger(kRegistryKey, QStringLiteral("VgidStdUtv"), VgidStdUtv);
}

// ---------------------------------------------------------------- the selections

void TfrmNyttDokument::LagDokumentButtonClick()
{
    // A description of blanks only counts as missing. The check comes before anything is fetched
    // from the database.
    if (ui->BeskrivelseEdit->text().trimmed().isEmpty()) {
        platform::showMessage(S("Du må fylle inn en beskrivelse."));
        ui->BeskrivelseEdit->setFocus();
        return;
    }
    // The selection methods called below use KundeDataModule without testing it themselves, so
    // this check must stay ahead of them.
    if (!KundeDataModule)
        throw platform::Error(S("Ingen forbindelse til databasen"));
    // The ending follows the template's format. With document number 4711, "Brev.dotx" gives
    // "4711.docx", while "Brev.dot" or no template at all gives "4711.DOC".
    QString ext = QStringLiteral(".DOC");
    if (QListWidgetItem *i = ui->lvMaler->currentItem()) {
        DokumentMalNavn = i->data(Qt::UserRole).toString();
        const QString suffix = QFileInfo(DokumentMalNavn).suffix().toLower();
        if (suffix == QLatin1String("docx") || suffix == QLatin1String("dotx"))
            ext = QStringLiteral(".docx");
    }
    DokumentNavn = QString::number(d->dokumentId) + ext;
    if (ui->rbPkk->isChecked())
        LagPkkUtvalg();
    else if (ui->rbKundebrev->isChecked())
        LagKundebrevUtvalg();
    else
        LagSamtykkeUtvalg();
}

namespace {

// The consent the chosen channel needs, when the consent box is ticked and shown.
TUtsendelseSamtykke samtykkeAv(const Ui::frmNyttDokument *ui, const QWidget *form)
{
    // A box that is ticked but hidden does not count. OppdaterKnapper hides it on the tyre hotel's
    // page and for the consent request, and the tick may remain from before.
    if (!ui->cbSamtykke->isChecked() || !ui->cbSamtykke->isVisibleTo(form))
        return TUtsendelseSamtykke::Ingen;
    if (ui->cbSendSMS->isChecked())
        return TUtsendelseSamtykke::Sms;
    if (ui->cbSendEpost->isChecked())
        return TUtsendelseSamtykke::Epost;
    return TUtsendelseSamtykke::Ingen;
}

// The customer window's customer for "Kunden du står på"; none finds nobody.
int gjeldendeKunde()
{
    Dataset *k = KundeDataModule ? KundeDataModule->tblKunde : nullptr;
    if (!k || !k->isActive() || k->isEmpty())
        return 0;
    const Field &id = k->fieldByName(QStringLiteral("KU_ID"));
    return id.isNull() ? 0 : id.asInteger();
}

} // namespace

void TfrmNyttDokument::LagPkkUtvalg()
{
    if (ui->cbMaaned->currentIndex() <= 0) {
        platform::showMessage(S("Du må velge en kontrollmåned før du kan fortsette!"));
        return;
    }
    // The inspection dates first, except on the hosted server, whose register is kept
    // there.
    if (Maindatamodule) {
        const QString vert = Innstill().IN_VERTSSERVER().text().trimmed();
        if (vert.isEmpty() || vert.compare(Maindatamodule->sServer.trimmed(),
                                           Qt::CaseInsensitive) != 0)
            Maindatamodule->OppdaterEuAlleRegnr();
    }
    TPkkUtvalg u;
    u.aar = ui->cbAar->currentData().toInt();
    u.maaned = ui->cbMaaned->currentData().toInt();
    u.tung = ui->rbTungeKjoretoy->isChecked();
    // The recipient choice counts only while its group is shown, so a choice left over in a hidden
    // group does not narrow the selection.
    if (ui->rbKundenDuStaarPaa->isChecked() && ui->MottakerGroup->isVisibleTo(this))
        u.kunKuId = gjeldendeKunde();
    // The text in the field decides whether a group is left out; the id is only used when the user
    // can see a name there.
    if (!ui->dblcVaregrpUtelukk->text().trimmed().isEmpty())
        u.utelukkVgId = VgidStdUtv;
    const QString varenr = ui->edVarenrUtelukk->text().trimmed();
    // The article number may have been remembered from an earlier session. One that is no longer
    // found is passed over and leaves the selection as it is.
    if (!varenr.isEmpty() && KundeDataModule->VareFinnes(varenr))
        u.utelukkVarenr = varenr;
    if (ui->cbHarHandletPkk->isChecked())
        u.handletSiden = ui->deHarHandletPkk->date();
    u.kgId = valgtId(ui->cbRabattavtalePkk);
    u.kunUtenMobilEpost = ui->cbSendKunUtenMobil->isChecked();
    u.postFra = ui->edPostnrFraPkk->text();
    u.postTil = ui->edPostnrTilPkk->text();
    u.samtykke = samtykkeAv(ui, this);
    // The dataset is not copied: Kanal gets a reference to the one KundeDataModule returns.
    Kanal(*KundeDataModule->LagPkkUtvalg(u), 1);
}

void TfrmNyttDokument::LagKundebrevUtvalg()
{
    TKundebrevUtvalg u;
    u.enPrKunde = ui->cbEnPrKunde->isChecked();
    TDekkhotellUtvalgView *dh = Maindatamodule ? Maindatamodule->DekkhotellUtvalgView : nullptr;
    // All three are needed: the search window is open, its page is in front and the box is ticked.
    // Otherwise the fields of the other pages are used, and the search window's selection is
    // ignored.
    if (dh && ui->gbUtvalgKundebrev->currentWidget() == ui->tsDekkhotell &&
        ui->cbFraDekkhotell->isChecked()) {
        u.fraDekkhotell = true;
        u.dekkhotell = dh->MakeSqlSelection();
        // A setting shared by the whole program, not just this window. It is the opposite of
        // one-per-customer: ticked gives false, unticked gives true.
        Driftsmodus().bKundeOgRegnr = !u.enPrKunde;
        // Stays off after the selection is made; done() switches the reports on again when the
        // window closes.
        dh->SetRapporterEnabled(false);
    } else {
        if (ui->rbKundenDuStaarPaa->isChecked() && ui->MottakerGroup->isVisibleTo(this))
            u.kunKuId = gjeldendeKunde();
        u.postFra = ui->edPostnrFra->text();
        u.postTil = ui->edPostnrTil->text();
        u.kgId = valgtId(ui->cbKundegruppe);
        if (ui->cbHandletIPeriode->isChecked()) {
            u.handletFra = ui->deHandletFra->date();
            u.handletTil = ui->deHandletTil->date();
        }
        // The group goes by name here, whereas the inspection's left-out group goes by id.
        // d->handletVgId is only used to show the earlier choice in the tree.
        u.varegruppe = ui->dblcHandletVaregruppe->text().trimmed();
        u.varenr = ui->edHandletVare->text().trimmed();
        u.ikkeHandlet = ui->cbIkkeHandlet->isChecked();
        u.bmId = valgtId(ui->cbBilmerke);
        u.modell = ui->cbBilmodell->currentText().trimmed();
        u.aarFra = ui->seAarFra->value();
        u.aarTil = ui->seAarTil->value();
        u.samtykke = samtykkeAv(ui, this);
    }
    Kanal(*KundeDataModule->LagKundebrevUtvalg(u), 2);
}

void TfrmNyttDokument::LagSamtykkeUtvalg()
{
    TSamtykkeUtvalg u;
    // The order matters: position 0 is cbSamtykke1 and position 6 is cbSamtykke7, and the
    // selection knows the consents only by position.
    const QCheckBox *bokser[7] = {ui->cbSamtykke1, ui->cbSamtykke2, ui->cbSamtykke3,
                                  ui->cbSamtykke4, ui->cbSamtykke5, ui->cbSamtykke6,
                                  ui->cbSamtykke7};
    for (int i = 0; i < 7; ++i)
        u.mangler[i] = bokser[i]->isChecked();
    if (ui->cbHarHandletSa->isChecked())
        u.handletSiden = ui->deHarHandletSa->date();
    u.kgId = valgtId(ui->cbSaKundegruppe);
    u.ktId = valgtId(ui->cbSaKundetype);
    u.kunUtenEpost = ui->cbKunUtenEpost->isChecked();
    Kanal(*KundeDataModule->LagSamtykkeUtvalg(u), 3);
}

// ---------------------------------------------------------------- the channels

void TfrmNyttDokument::Kanal(Dataset &utvalg, int kategori)
{
    // The first channel that applies takes the selection and ends the method. Without a channel it
    // goes to the merge, and if no merge is supplied, only the Excel question remains.
    if (ui->cbSendSMS->isChecked()) {
        FyllUtsendelsesliste(utvalg, true);
        return;
    }
    if (ui->cbSendEpost->isChecked()) {
        FyllUtsendelsesliste(utvalg, false);
        return;
    }
    if (ui->cbThureTrykk->isChecked() && ui->cbThureTrykk->isVisibleTo(this)) {
        // With a print house callback, its return value decides whether Excel is offered, and a
        // false result gives no message here. Without one, an empty selection gives the message
        // and any other leads to the question.
        if (LagTrykkeriliste ? LagTrykkeriliste(*this, utvalg) : !utvalg.isEmpty())
            ExcelSporsmal(utvalg);
        else if (!LagTrykkeriliste)
            platform::showMessage(S("Ingen kunder/biler i ditt utvalg!"));
        return;
    }
    if (FletteDokument) {
        // The merge tells by its return value whether it went through. Only then is the customer
        // list offered as well.
        if (FletteDokument(*this, utvalg, kategori))
            ExcelSporsmal(utvalg);
        return;
    }
    if (utvalg.isEmpty()) {
        platform::showMessage(S("Ingen kunder/biler i ditt utvalg!"));
        return;
    }
    ExcelSporsmal(utvalg);
}

void TfrmNyttDokument::ExcelSporsmal(Dataset &utvalg)
{
    if (!platform::askYesNo(S("Vil du i tillegg generere et Excel dokument med liste over "
                              "kunder for denne utsendingen? Merk: Excel må være installert!")))
        return;
    // Falls back to the user's home folder when no private folder is set. The file name is the
    // same each time.
    const QString sti = QDir(Installasjon().PrivPath.isEmpty() ? QDir::homePath()
                                                                : Installasjon().PrivPath)
                            .filePath(QStringLiteral("DokUtsendelse.xlsx"));
    platform::XlsxSheet ark(sti);
    QStringList titler;
    for (int c = 0; c < utvalg.fieldCount(); ++c)
        titler << utvalg.field(c).name();
    ark.header(titler);
    // Row 0 holds the field names, so dataset row r is written to sheet row r + 1.
    for (int r = 0; r < utvalg.rowCount(); ++r)
        for (int c = 0; c < utvalg.fieldCount(); ++c)
            ark.cell(r + 1, c, utvalg.valueAt(r, utvalg.field(c)));
    ark.close();
    platform::launcher().openDocument(sti);
}

void TfrmNyttDokument::FyllUtsendelsesliste(Dataset &utvalg, bool mobil)
{
    Dataset &liste = *dxMemSMSUtsendelse;
    // A half-finished correction is dropped and not posted, since the rows are about to be
    // replaced.
    if (liste.isEditing())
        liste.cancel();
    // Decides from here on where a corrected contact is stored, and which name and heading the
    // Excel list gets.
    d->epost = !mobil;
    liste.fieldByName(QStringLiteral("KundeMobil"))
        .setDisplayLabel(mobil ? S("Mobil") : S("E-post"));
    liste.disableControls();
    // Scope guards run in reverse order, also on an exception: first the fixed columns are locked,
    // then beforePost is put back, and the grids are switched on last.
    const auto gjenopprett = qScopeGuard([&] { liste.enableControls(); });
    // The rows are the selection's: nothing is written back while the list is filled.
    const auto fyll = std::exchange(liste.beforePost, nullptr);
    const auto tilbake = qScopeGuard([&] { liste.beforePost = fyll; });
    dxMemSMSUtsendelse->emptyTable();
    // Name, registration number and customer are the selection's; only the number is
    // corrected in the grid.
    const QStringList fast{QStringLiteral("Kundenavn"), QStringLiteral("KundeRegnr"),
                           QStringLiteral("Kundenr")};
    for (const QString &f : fast)
        liste.fieldByName(f).setReadOnly(false);
    const auto laas = qScopeGuard([&] {
        for (const QString &f : fast)
            liste.fieldByName(f).setReadOnly(true);
    });
    const bool sentralt = Driftsmodus().UlmaroStyrt;
    const Field &navn = utvalg.fieldByName(QStringLiteral("Kundenavn"));
    const Field &nummer =
        utvalg.fieldByName(mobil ? QStringLiteral("Mobiltelefon") : QStringLiteral("Epostadresse"));
    const Field &regnr = utvalg.fieldByName(QStringLiteral("Regnr"));
    const Field &kundenr = utvalg.fieldByName(QStringLiteral("Kundenummer"));
    // Only a repeat of the last non-empty value is skipped. In a centrally managed shop the values
    // A, A, blank, A, B leave the rows A, blank and B, while A, B, A keeps all three.
    QString forrige;
    for (int r = 0; r < utvalg.rowCount(); ++r) {
        const QString verdi = utvalg.valueAt(r, nummer).toString().trimmed();
        // A centrally managed shop's lists repeat a customer's number on his vehicles.
        if (sentralt && !verdi.isEmpty() && verdi == forrige)
            continue;
        // A blank value does not replace the remembered one, so a customer's number is still
        // recognised after a row without one.
        if (!verdi.isEmpty())
            forrige = verdi;
        liste.append();
        // The values are cut to the lengths the fields were given in FormCreate: 50 for the name,
        // 80 for the number or address and 10 for the registration number.
        liste.fieldByName(QStringLiteral("Kundenavn"))
            .setValue(utvalg.valueAt(r, navn).toString().left(50));
        liste.fieldByName(QStringLiteral("KundeMobil")).setValue(verdi.left(80));
        liste.fieldByName(QStringLiteral("KundeRegnr"))
            .setValue(utvalg.valueAt(r, regnr).toString().trimmed().left(10));
        liste.fieldByName(QStringLiteral("Kundenr")).setValue(utvalg.valueAt(r, kundenr));
        liste.post();
    }
    liste.first();
}

void TfrmNyttDokument::dxMemSMSUtsendelseBeforePost(Dataset &ds)
{
    // A corrected number goes back to the customer, except in a centrally managed
    // shop, whose customers the head office keeps.
    if (ds.state() != platform::DatasetState::Edit || Driftsmodus().UlmaroStyrt ||
        !KundeDataModule)
        return;
    const Field &kunde = ds.fieldByName(QStringLiteral("Kundenr"));
    // A row without a customer number has no customer to store the correction on; it changes in
    // the list only.
    if (kunde.isNull())
        return;
    // The one field KundeMobil holds either a mobile number or an e-mail address. d->epost, set
    // when the list was filled, tells which of them is stored.
    KundeDataModule->LagreUtsendelseKontakt(
        kunde.asInteger(), ds.fieldByName(QStringLiteral("KundeMobil")).asString().trimmed(),
        d->epost);
}

void TfrmNyttDokument::LagreEndringerIListen()
{
    // At most one of the grids has an open editor, and the call does nothing for the other. The
    // text must reach the dataset before the post below, which then runs the beforePost handler.
    lagreCelle(ui->dbgSMSUtsendelse);
    lagreCelle(ui->dbgEpostUtsendelse);
    if (dxMemSMSUtsendelse->isEditing())
        dxMemSMSUtsendelse->post();
}

void TfrmNyttDokument::SlettUtsendelsesrad()
{
    Dataset &liste = *dxMemSMSUtsendelse;
    if (liste.isEmpty())
        return;
    // The row is going away, so an unfinished correction is cancelled and does not reach the
    // customer.
    if (liste.isEditing())
        liste.cancel();
    const Field &kunde = liste.fieldByName(QStringLiteral("Kundenr"));
    const int kuId = kunde.isNull() ? -1 : kunde.asInteger();
    if (kuId >= 0 && KundeDataModule) {
        // The second argument picks the mark: true for "Stopp PKK", false for "Stopp DM". The
        // consent request has no such mark and asks nothing.
        if (ui->rbPkk->isChecked()) {
            if (platform::askYesNo(
                    S("Vil du i tillegg merke kunden med \"Stopp PKK\" for fremtiden?")))
                KundeDataModule->StoppUtsendelse(kuId, true);
        } else if (ui->rbKundebrev->isChecked()) {
            if (platform::askYesNo(
                    S("Vil du i tillegg merke kunden med \"Stopp DM\" for fremtiden?")))
                KundeDataModule->StoppUtsendelse(kuId, false);
        }
    }
    // The row is removed whatever the answer was; the question only concerns future mailings.
    liste.deleteRecord();
}

QString TfrmNyttDokument::VisUtsendelseIExcel()
{
    // Puts a cell still being edited into the list first, so the sheet shows the same as the grid.
    LagreEndringerIListen();
    const QString sti =
        QDir(Installasjon().PrivPath.isEmpty() ? QDir::homePath() : Installasjon().PrivPath)
            .filePath(d->epost ? QStringLiteral("EpostUtsendelse.xlsx")
                               : QStringLiteral("SMSUtsendelse.xlsx"));
    Dataset &liste = *dxMemSMSUtsendelse;
    platform::XlsxSheet ark(sti);
    const QStringList felt{QStringLiteral("Kundenavn"), QStringLiteral("KundeMobil"),
                           QStringLiteral("KundeRegnr"), QStringLiteral("Kundenr")};
    // The second heading follows the channel, although the field underneath is KundeMobil in both
    // cases. The headings must stand in the same order as the names in felt.
    ark.header({S("Kundenavn"), d->epost ? S("E-post") : S("Mobil"), S("Regnr"), S("Kundenr")});
    for (int r = 0; r < liste.rowCount(); ++r)
        for (int c = 0; c < felt.size(); ++c)
            ark.cell(r + 1, c, liste.valueAt(r, liste.fieldByName(felt[c])));
    ark.close();
    platform::launcher().openDocument(sti);
    return sti;
}
