/*
 * Takes the user's dunning choices and starts the dunning run. The constructor fills the controls
 * from the stored parameters; OK turns them into a selection, stores the parameters and closes,
 * and Execute then runs KjorPurring. Between these steps m_utvalg carries the selection from the
 * OK handler to the run, and m_kunDenneKunde carries the caller's wish into FormShow.
 * Maindatamodule must exist at construction, OrdreDataModule by the time the run starts.
 */
#include "frmPurringer.h"

#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "payments/Purringer.h"
#include "payments/frmReskontro.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/groupedgrid.h"
#include "ui_frmPurringer.h"
#include "platform/utf8.h"

#include <QAction>

namespace {

// Null when there is no main window, so callers test the result before using it.
QAction *rapportRedigering()
{
    return Hovedvindu ? Hovedvindu->action(S("actiRapportRedigering")) : nullptr;
}

} // namespace

TfrmPurringer::TfrmPurringer(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(std::make_unique<Ui::frmPurringer>())
{
    ui->setupUi(this);
    if (!Maindatamodule)
        throw platform::Error(S("Hoveddatamodulen er ikke opprettet."));
    const TPurreParametere p = LesPurreparametere(*Maindatamodule->dbMain);
    ui->dbeForfall1Purring->setValue(p.forfall1Purring);
    ui->dbe1Purring2Purring->setValue(p.purring1Purring2);
    ui->dbe2PurringInkasso->setValue(p.purring2Inkasso);
    ui->dbePurregebyr->setValue(p.purregebyr);
    ui->cbVarseltype->setCurrentIndex(int(TVarseltype::Paaminnelse));
    QAction *redigering = rapportRedigering();
    ui->btnRapportRedigering->setEnabled(redigering && redigering->isEnabled());
    connect(ui->btnOK, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOKClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnRapportRedigering, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnRapportRedigeringClick(); }); });
}

TfrmPurringer::~TfrmPurringer() = default;

int TfrmPurringer::Execute(TfrmReskontro *reskontro)
{
    m_reskontro = reskontro;
    m_kunDenneKunde = reskontro && reskontro->bKunDenneKunde;
    // The wish is cleared before the dialog shows, so Cancel uses it up as well and the next
    // opening starts without it.
    if (reskontro)
        reskontro->bKunDenneKunde = false;
    ui->cbKunDenneKunde->setChecked(m_kunDenneKunde);
    if (platform::prompts().execDialog(*this) != QDialog::Accepted)
        return 0;
    // By now btnOKClick has stored the parameters; they stay stored when this throws.
    if (!OrdreDataModule)
        throw platform::Error(S("Ordremodulen er ikke åpnet."));
    const int flyttet = KjorPurring(*OrdreDataModule, m_utvalg, Miljo);
    // When no invoice was moved on, the overview is left as it is, without a new search.
    if (reskontro && flyttet > 0)
        reskontro->LastPaaNytt(reskontro->FokusertOrId());
    return flyttet;
}

void TfrmPurringer::FormShow()
{
    TfrmGenericEmpty::FormShow();
    ui->cbVarseltype->setCurrentIndex(int(TVarseltype::Paaminnelse));
    ui->cbKunDenneKunde->setChecked(m_kunDenneKunde);
    ui->cbKunDetteBilaget->setChecked(false);
}

TPurreParametere TfrmPurringer::parametere() const
{
    TPurreParametere p;
    p.forfall1Purring = ui->dbeForfall1Purring->value();
    p.purring1Purring2 = ui->dbe1Purring2Purring->value();
    p.purring2Inkasso = ui->dbe2PurringInkasso->value();
    p.purregebyr = ui->dbePurregebyr->value();
    return p;
}

TPurreUtvalg TfrmPurringer::Utvalg() const
{
    // The combo box index is cast straight to the enum, so the items in the form must stand in the
    // order of TVarseltype.
    TPurreUtvalg u = PurreUtvalg(parametere(), TVarseltype(ui->cbVarseltype->currentIndex()));
    if (m_reskontro) {
        const QVariantMap rad = m_reskontro->grid()->currentValues();
        if (ui->cbKunDenneKunde->isChecked())
            u.kunde = rad.value(S("ku_id")).toInt();
        if (ui->cbKunDetteBilaget->isChecked())
            u.bilag = m_reskontro->FokusertOrId();
    }
    // A limit without a focused row would widen the run to everyone.
    if ((ui->cbKunDenneKunde->isChecked() && u.kunde <= 0) ||
        (ui->cbKunDetteBilaget->isChecked() && u.bilag <= 0))
        throw platform::Error(S("Velg en faktura i reskontrooversikten først."));
    return u;
}

void TfrmPurringer::btnOKClick()
{
    // Comes first because it throws when a ticked limit has no row: then nothing is stored and the
    // dialog is not accepted.
    m_utvalg = Utvalg();
    LagrePurreparametere(*Maindatamodule->dbMain, parametere());
    accept();
}

void TfrmPurringer::btnRapportRedigeringClick()
{
    // Looked up again at the click, since the action may have changed state after the constructor
    // set the button.
    if (QAction *a = rapportRedigering(); a && a->isEnabled())
        a->trigger();
}
