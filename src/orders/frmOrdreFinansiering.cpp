// The order window's financing button: the order sent to Instabank for the customer's
// approval, its status, the completion of an approved sale and the credit of a financed
// order by its credit note. The requests themselves are the main window's operations
// (payments/gateway/ConectoApi.h).

#include "frmOrdre.h"

#include "OrdreDataModule.h"
#include "OrdreFakturaAksjoner.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "payments/gateway/ConectoApi.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmOrdre.h"

#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const ReferanseTekst = "Instabank ordrereferanse: ";
const char *const KrediteringTekst = "Instabank kreditering: ";

// The box layout below `root` that holds `w`, or null.
QBoxLayout *layoutMed(QLayout *root, QWidget *w)
{
    if (!root)
        return nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(root); box && box->indexOf(w) >= 0)
        return box;
    for (int i = 0; i < root->count(); ++i)
        if (QBoxLayout *found = layoutMed(root->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

platform::Query &ordrehode()
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre->isActive() ||
        OrdreDataModule->tblOrdre->isEmpty())
        throw platform::Error(T("Det er ingen ordre i ordrebildet."));
    return *OrdreDataModule->tblOrdre;
}

QString fritekst()
{
    return ordrehode().fieldByName(T("OR_FRITEKST")).asString();
}

// The reference a sent order keeps in its free text (a credit note has it from the
// invoice it credits); empty when there is none.
QString referanse()
{
    const QString tekst = fritekst();
    const qsizetype at = tekst.lastIndexOf(T(ReferanseTekst));
    if (at < 0)
        return {};
    QString rest = tekst.mid(at + qsizetype(qstrlen(ReferanseTekst)));
    const qsizetype end = rest.indexOf(QLatin1Char('\n'));
    if (end >= 0)
        rest.truncate(end);
    return rest.trimmed();
}

QString referanseEllerStopp()
{
    const QString ref = referanse();
    if (ref.isEmpty())
        throw platform::Error(T("Ordren har ingen Instabank ordrereferanse i ordrefriteksten. "
                                "Send ordren til Instabank først."));
    return ref;
}

// Adds a line to the order's free text and stores the order.
void leggTilFritekst(const QString &linje)
{
    platform::Query &o = ordrehode();
    if (!o.isEditing())
        o.edit();
    platform::Field &f = o.fieldByName(T("OR_FRITEKST"));
    const QString tekst = f.asString();
    f.setValue(tekst.isEmpty() || tekst.endsWith(QLatin1Char('\n')) ? tekst + linje
                                                                    : tekst + T("\n") + linje);
    o.post();
}

int ordrestatus()
{
    return ordrehode().fieldByName(T("OR_STATUS")).asInteger();
}

// Stores a pending edit of the order before its figures go to the gateway.
void lagreOrdre()
{
    platform::Query &o = ordrehode();
    if (o.isEditing())
        o.post();
    if (OrdreDataModule->qryOrdrelinje && OrdreDataModule->qryOrdrelinje->isEditing())
        OrdreDataModule->qryOrdrelinje->post();
}

// The invoicing of a financed sale: the main window's invoice action with the financing
// flag set, which posts the sale with the financing payment form.
void fakturerFinansiert(TOrdreUtskriftMiljo *utskrift)
{
    struct Flagg
    {
        Flagg()
        {
            Driftsmodus().bConectoSalg = true;
        }
        ~Flagg()
        {
            Driftsmodus().bConectoSalg = false;
        }
    } flagg;
    TOrdreFakturaAksjoner(*OrdreDataModule, nullptr, utskrift).actiFakturaExecute(false);
}

} // namespace

void TfrmOrdre::LagFinansiering()
{
    btnInstabank = new QToolButton(this);
    btnInstabank->setObjectName(T("btnInstabank"));
    btnInstabank->setText(T("Instabank"));
    btnInstabank->setToolTip(T("Finansiering gjennom Instabank"));
    pmInstabank = new QMenu(btnInstabank);
    pmInstabank->setObjectName(T("pmInstabank"));
    const std::pair<const char *, const char *> valg[] = {
        {"miInstabankSend", "Send ordre til Instabank for godkjenning"},
        {"miInstabankStatus", "Sjekk status hos Instabank"},
        {"miInstabankFullfor", "Fullfør godkjent Instabank-salg"},
        {"miInstabankKrediter", "Krediter hos Instabank"},
    };
    void (TfrmOrdre::*handler[])() = {
        &TfrmOrdre::InstabankSendClick, &TfrmOrdre::InstabankStatusClick,
        &TfrmOrdre::InstabankFullforClick, &TfrmOrdre::InstabankKrediterClick};
    for (size_t i = 0; i < std::size(valg); ++i) {
        QAction *a = pmInstabank->addAction(T(valg[i].second));
        a->setObjectName(T(valg[i].first));
        connect(a, &QAction::triggered, this,
                [this, h = handler[i]] { platform::guarded([this, h] { (this->*h)(); }); });
    }
    btnInstabank->setMenu(pmInstabank);
    // Room for the caption beside the menu arrow.
    btnInstabank->setMinimumWidth(btnInstabank->fontMetrics().horizontalAdvance(T("Instabank")) +
                                  28);
    btnInstabank->setPopupMode(QToolButton::InstantPopup);
    // Beside the other order buttons of the header's bar.
    QBoxLayout *bar = ui->btnDH->parentWidget()
                          ? layoutMed(ui->btnDH->parentWidget()->layout(), ui->btnDH)
                          : nullptr;
    if (bar)
        bar->insertWidget(bar->indexOf(ui->btnDH), btnInstabank);
    else
        btnInstabank->setParent(ui->btnDH->parentWidget());
    bool vis = false;
    if (Maindatamodule && Maindatamodule->dbMain)
        platform::guarded(
            [&vis] { vis = !Innstill().IN_CONECTO_URL().text().trimmed().isEmpty(); });
    btnInstabank->setVisible(vis);
}

void TfrmOrdre::InstabankSendClick()
{
    lagreOrdre();
    if (ordrestatus() >= 4)
        throw platform::Error(T("Ordren er allerede fakturert og kan ikke sendes til Instabank."));
    // Instabank knows the sale by its order number, which a quote does not have yet.
    if (ordrehode().fieldByName(T("OR_ORDRENUMMER")).asString().trimmed().isEmpty())
        throw platform::Error(T("Et tilbud kan ikke sendes til Instabank. Gjør tilbudet om til "
                                "ordre først."));
    QString mobil;
    if (OrdreDataModule->qryOrdreKunde && OrdreDataModule->qryOrdreKunde->isActive() &&
        !OrdreDataModule->qryOrdreKunde->isEmpty())
        mobil = OrdreDataModule->qryOrdreKunde->fieldByName(T("KU_MOBIL")).asString().trimmed();
    // Instabank asks the customer by the mobile number: without one nobody can approve.
    if (mobil.isEmpty())
        throw platform::Error(T("Kunden på ordren mangler mobilnummer. Legg inn kundens "
                                "mobilnummer før ordren sendes til Instabank."));
    if (const QString tidligere = referanse();
        !tidligere.isEmpty() &&
        !platform::askYesNo(T("Ordren er allerede sendt til Instabank (ordrereferanse %1). "
                              "Vil du sende den på nytt?")
                                .arg(tidligere),
                            platform::Button::No))
        return;
    const QString ref = ConectoOrderRequest();
    if (ref.isEmpty())
        return;
    leggTilFritekst(T(ReferanseTekst) + ref);
    platform::showMessage(T("Ordren er sendt til Instabank. Kunden får en forespørsel på "
                            "mobilnummer %1. Ordrereferanse: %2")
                              .arg(mobil, ref));
}

void TfrmOrdre::InstabankStatusClick()
{
    const QString ref = referanseEllerStopp();
    QString sResultTekst;
    const QString status = ConectoOrderStatus(ref, sResultTekst);
    if (status.isEmpty())
        return;
    QString tekst = T("Status hos Instabank for ordrereferanse %1: %2").arg(ref, status);
    if (!sResultTekst.isEmpty())
        tekst += T("\n") + sResultTekst;
    platform::showMessage(tekst);
}

void TfrmOrdre::InstabankFullforClick()
{
    lagreOrdre();
    const QString ref = referanseEllerStopp();
    if (ordrestatus() >= 4)
        throw platform::Error(T("Ordren er allerede fakturert."));
    if (!platform::askYesNo(T("Er salget godkjent av Instabank (ordrereferanse %1)? Ordren "
                              "faktureres med betalingsform Instabank.")
                                .arg(ref)))
        return;
    fakturerFinansiert(FinansieringUtskrift);
}

void TfrmOrdre::InstabankKrediterClick()
{
    lagreOrdre();
    const QString ref = referanseEllerStopp();
    platform::Query &o = ordrehode();
    if (ordrestatus() >= 4 || o.fieldByName(T("OR_SUM_INKL_MVA")).asFloat() >= 0)
        throw platform::Error(T("Instabank krediteres fra en kreditnota som ikke er fakturert: "
                                "lag først en kreditnota av den finansierte fakturaen."));
    int ResultCode = ConectoIkkeKreditert;
    const QString tekst = ConectoCancelOrderRequest(ref, ResultCode);
    if (ResultCode == 0) {
        fakturerFinansiert(FinansieringUtskrift);
        return;
    }
    // A failed call has been shown and logged already; a refusal is kept with the credit
    // note.
    if (ResultCode == ConectoIkkeKreditert)
        return;
    const QString resultat = tekst.isEmpty() ? T("Kode: %1").arg(ResultCode) : tekst;
    leggTilFritekst(T(KrediteringTekst) + resultat);
    platform::showMessage(T("Instabank godtok ikke krediteringen.\n") + resultat);
}
