/*
 * Changes article prices in bulk, either from a price file or for an article group, with a factor
 * for the cost price and one for the sales price. SetReadyState() decides from the current tab,
 * the factors and m_running what can be clicked, and btnStartClick() then runs the update for that
 * tab and closes the dialog with its result. A file update calls StoppOnsket() along the way,
 * which lets clicks through and picks up the stop request that reject() leaves in bCancelled. The
 * two copy buttons work on the chosen group at once, without the factors, and leave the dialog
 * open.
 */
#include "frmPrisEndring.h"
#include "ui_frmPrisEndring.h"

#include "PrisEndring.h"
#include "VareDatamodule.h"
#include "VaregruppeTre.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QStyle>

using namespace platform;

namespace {

Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(S("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

// The factors and decimals as typed; "Start" is enabled only while both factors read.
PrisEndring::Faktorer faktorer(const Ui::frmPrisEndring &ui)
{
    return {*PrisEndring::LesFaktor(ui.dbedKostpris->text()),
            *PrisEndring::LesFaktor(ui.dbedSalgspris->text()), ui.edDesimaler->value()};
}

} // namespace

TfrmPrisEndring::TfrmPrisEndring(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmPrisEndring)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmPrisEndring"));
    QFont fast(QStringLiteral("Courier New"));
    fast.setStyleHint(QFont::TypeWriter);
    ui->lbExampleData->setFont(fast);

    VelgFil = [this] {
        return QFileDialog::getOpenFileName(this, S("Velg filen som skal importeres"), QString(),
                                            S("Tekst filer (*.txt *.TXT);;Alle filer (*)"));
    };

    // The group drop-down: the shared tree of all groups below the field.
    QAction *nedtrekk = ui->peVaregruppe->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                    QLineEdit::TrailingPosition);
    nedtrekk->setObjectName(QStringLiteral("actiVisVaregruppePopup"));
    connect(nedtrekk, &QAction::triggered, this, [this] { guarded([this] { VisVaregruppePopup(); }); });
    // The filter makes a click in the field itself open the group tree, just as the arrow does.
    ui->peVaregruppe->installEventFilter(this);
    m_tree = LagVaregruppePopup(this, QStringLiteral("tlVaregruppe"),
                                [this](const QVariant &id, const QString &navn) {
                                    VelgVaregruppe(id.toInt(), navn);
                                });

    connect(ui->btnVelgFil, &QPushButton::clicked, this, [this] { guarded([this] { btnVelgFilClick(); }); });
    connect(ui->lbExampleData, &QListWidget::currentRowChanged, this,
            [this] { guarded([this] { lbExampleDataClick(); }); });
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { guarded([this] { btnStartClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, [this] { guarded([this] { reject(); }); });
    connect(ui->btnKostprisLikUtpris, &QPushButton::clicked, this,
            [this] { guarded([this] { btnKostprisLikUtprisClick(); }); });
    connect(ui->btnUtprisLikKostpris, &QPushButton::clicked, this,
            [this] { guarded([this] { btnUtprisLikKostprisClick(); }); });
    connect(ui->pcPrisEndring, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { SetReadyState(); }); });
    for (QLineEdit *e : {ui->dbedKostpris, ui->dbedSalgspris}) {
        connect(e, &QLineEdit::editingFinished, this, [this] { guarded([this] { SetReadyState(); }); });
        // While typing, the button follows the text (the fields are on the group tab,
        // where the ready state moves no focus).
        connect(e, &QLineEdit::textEdited, this, [this] { guarded([this] { SetReadyState(); }); });
    }
    // setText() does not emit textEdited, so the state has to be worked out explicitly afterwards.
    ui->dbedKostpris->setText(QStringLiteral("1"));
    ui->dbedSalgspris->setText(QStringLiteral("1"));
    SetReadyState();
}

TfrmPrisEndring::~TfrmPrisEndring()
{
    FormDestroy();
    delete ui;
}

bool TfrmPrisEndring::eventFilter(QObject *o, QEvent *e)
{
    if (o == ui->peVaregruppe && e->type() == QEvent::MouseButtonRelease)
        guarded([this] { VisVaregruppePopup(); });
    return TfrmGenericEmpty::eventFilter(o, e);
}

// The file name from an earlier run stays in m_fil, but with bFileOK false it cannot be started
// until a file is chosen again. The chosen group is kept.
bool TfrmPrisEndring::Execute()
{
    ui->dbedKostpris->setText(QStringLiteral("1"));
    ui->dbedSalgspris->setText(QStringLiteral("1"));
    bFileOK = false;
    bCancelled = false;
    SetReadyState();
    return prompts().execDialog(*this) == QDialog::Accepted;
}

bool TfrmPrisEndring::PaFilfanen() const
{
    return ui->pcPrisEndring->currentWidget() == ui->tsFil;
}

void TfrmPrisEndring::SetReadyState()
{
    // Both factors must read on either tab, because faktorer() dereferences the results of
    // LesFaktor() without checking them.
    const bool faktorer = PrisEndring::LesFaktor(ui->dbedKostpris->text()) &&
                          PrisEndring::LesFaktor(ui->dbedSalgspris->text());
    bool start = false;
    if (PaFilfanen()) {
        start = bFileOK;
    } else {
        // Group ids count from 1 here; 0 means that no group is chosen. The copy buttons need the
        // group but no valid factors, so they are set before the factors are taken into account.
        start = m_vgId > 0;
        ui->btnKostprisLikUtpris->setEnabled(start && !m_running);
        ui->btnUtprisLikKostpris->setEnabled(start && !m_running);
    }
    start = start && faktorer && !m_running;
    ui->btnStart->setEnabled(start);
    // Focus moves only on the file tab; on the group tab it would jump out of the factor field in
    // the middle of typing.
    if (start && PaFilfanen() && isVisible())
        ui->btnStart->setFocus();
}

void TfrmPrisEndring::btnVelgFilClick()
{
    const QString fil = VelgFil ? VelgFil() : QString();
    if (fil.isEmpty())
        return;
    // A refused file leaves the choice as it was.
    const QStringList linjer = PrisEndring::LesEksempel(fil);
    ui->lbExampleData->clear();
    ui->lbExampleData->addItems(linjer);
    m_fil = fil;
    bFileOK = true;
    ui->stSelectedFile->setText(QDir::toNativeSeparators(fil));
    ui->stSelectedFile->setToolTip(QFileInfo(fil).absoluteFilePath());
    // Selecting the first row fires currentRowChanged, and lbExampleDataClick() then fills the
    // article number and the price.
    if (!linjer.isEmpty())
        ui->lbExampleData->setCurrentRow(0);
    SetReadyState();
}

void TfrmPrisEndring::lbExampleDataClick()
{
    const QListWidgetItem *it = ui->lbExampleData->currentItem();
    // Clearing the list can leave no current row; the fields are then emptied instead of showing
    // the line of the previous file.
    if (!it) {
        ui->edVarenr->clear();
        ui->edPris->clear();
        return;
    }
    const QString linje = it->text();
    ui->edVarenr->setText(PrisEndring::Varenr(linje));
    QString feil;
    if (const auto l = PrisEndring::LesLinje(linje, &feil)) {
        // The line holds the price in hundredths: 12550 is shown as 125.50, with the decimal sign
        // of the locale.
        ui->edPris->setText(QLocale().toString(double(l->ore) / 100.0, 'f', 2));
    } else {
        ui->edPris->clear();
        showError(S("Det er feil i dataene.\n") + feil);
    }
}

// Called by the file update to ask whether it should stop; true ends it. Events are handled on
// every 20th call only, so a click on "Avbryt" is noticed at the latest 20 calls later.
bool TfrmPrisEndring::StoppOnsket()
{
    // The clicks on "Avbryt" arrive between lines.
    if (++m_linjerSidenHendelser >= 20) {
        m_linjerSidenHendelser = 0;
        QCoreApplication::processEvents();
    }
    if (!bCancelled)
        return false;
    // Reset before the question, so that answering no lets the import go on and a later click asks
    // again.
    bCancelled = false;
    return askYesNo(S("Vil du stoppe importen ?"), Button::No);
}

bool TfrmPrisEndring::FilOppdatering()
{
    const PrisEndring::Faktorer f = faktorer(*ui);
    try {
        const auto r =
            PrisEndring::OppdaterFraFil(db(), m_fil, f, [this] { return StoppOnsket(); });
        // An empty result means that the update did not go through, and btnStartClick() then
        // reports it as not carried out.
        if (!r)
            return false;
        m_uleselige = PrisEndring::UleseligeTekst(r->uleselige);
        m_oppdaterte = r->varer;
        // Database errors are shown here and turned into false. Other exceptions pass on to
        // btnStartClick(), which closes the dialog and throws them further.
        return true;
    } catch (const DatabaseError &e) {
        showError(e.message());
        return false;
    }
}

bool TfrmPrisEndring::GruppeOppdatering()
{
    const PrisEndring::Faktorer f = faktorer(*ui);
    try {
        m_oppdaterte = PrisEndring::OppdaterGruppe(db(), m_vgId, f);
        return true;
    } catch (const DatabaseError &e) {
        showError(e.message());
        return false;
    }
}

void TfrmPrisEndring::btnStartClick()
{
    // The state is worked out afresh, so a call that does not come from the button is also stopped
    // when the file, the group or a factor is missing.
    SetReadyState();
    if (!ui->btnStart->isEnabled())
        return;
    if (!askYesNo(S("Vil du starte oppdatering av priser ?")))
        return;
    // Set before SetReadyState() so that the start and copy buttons are off while StoppOnsket()
    // handles events. Otherwise a click could start a second update inside the first.
    m_running = true;
    bCancelled = false;
    // GruppeOppdatering() never sets this text, so without clearing it the unreadable lines of an
    // earlier file could appear in a group's result.
    m_uleselige.clear();
    m_oppdaterte = 0;
    SetReadyState();
    bool ok = false;
    try {
        ok = PaFilfanen() ? FilOppdatering() : GruppeOppdatering();
    } catch (...) {
        // Cleared before the dialog is closed, because reject() only notes a stop request while it
        // is set.
        m_running = false;
        showError(S("Oppdatering av priser ble IKKE utført!"));
        done(QDialog::Rejected);
        throw;
    }
    m_running = false;
    if (ok) {
        const QString gjort = PrisEndring::OppdaterteTekst(m_oppdaterte);
        showInformation(m_uleselige.isEmpty() ? gjort : gjort + S("\n\n") + m_uleselige);
        done(QDialog::Accepted);
    } else {
        showError(S("Oppdatering av priser ble IKKE utført!"));
        done(QDialog::Rejected);
    }
}

void TfrmPrisEndring::btnKostprisLikUtprisClick()
{
    if (m_vgId <= 0 ||
        !askYesNo(S("Vil du sette kostprisen på alle varene i denne varegruppen lik utprisen?")))
        return;
    // The last argument picks the price that is overwritten: false sets the cost price from the
    // sales price, true in btnUtprisLikKostprisClick() goes the other way.
    showInformation(PrisEndring::OppdaterteTekst(PrisEndring::SettPrisLik(db(), m_vgId, false)));
}

void TfrmPrisEndring::btnUtprisLikKostprisClick()
{
    if (m_vgId <= 0 ||
        !askYesNo(S("Vil du sette utprisen på alle varene i denne varegruppen lik kostprisen?")))
        return;
    showInformation(PrisEndring::OppdaterteTekst(PrisEndring::SettPrisLik(db(), m_vgId, true)));
}

void TfrmPrisEndring::VelgVaregruppe(int vgId, const QString &navn)
{
    m_vgId = vgId;
    ui->peVaregruppe->setText(navn.trimmed());
    SetReadyState();
}

void TfrmPrisEndring::VisVaregruppePopup()
{
    // The group cannot be changed while an update is running.
    if (!VareDatamodule || m_running)
        return;
    Dataset *g = VareDatamodule->qryVaregruppeSok;
    // The group dataset is opened on first use and left open for the next time.
    if (!g->isActive())
        g->open();
    ::VisVaregruppePopup(m_tree, ui->peVaregruppe, *g,
                         m_vgId > 0 ? QVariant(m_vgId) : QVariant());
}

void TfrmPrisEndring::reject()
{
    // During a file update "Avbryt" (and Esc, and closing) asks for a stop.
    if (m_running) {
        // The dialog must stay open here, since the update is still running further up the call
        // stack. StoppOnsket() picks the flag up and asks the user.
        bCancelled = true;
        return;
    }
    TfrmGenericEmpty::reject();
}

void actiPrisEndringExecute()
{
    TfrmPrisEndring d(QApplication::activeWindow());
    // After a cancelled or failed run the article window is left alone.
    if (!d.Execute())
        return;
    // The article window shows the new prices of its article.
    if (VareDatamodule && VareDatamodule->tblVare->isActive() &&
        !VareDatamodule->tblVare->isEditing() && !VareDatamodule->tblVare->isEmpty())
        guarded([] { VareDatamodule->tblVare->refreshRecord(); });
}
