// The order-line grid's further menu items (the article window, the supplier's
// availability, moving marked lines to a new order) and the timer that creates an
// article the line rules asked for.

#include "frmOrdre.h"

#include "OrdreDataModule.h"
#include "OrdreKopi.h"
#include "articles/FinnEan.h"
#include "articles/VareDatamodule.h"
#include "articles/frmVare.h"
#include "articles/frmVareSok.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmOrdre.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>

using platform::Dataset;

namespace {

// The supplier settings the menu read when it last opened.
TfrmVareSok::EdiWheelSettings g_edi;

// Null until the order data module exists, so the helpers below test the pointer before using it.
Dataset *linjer()
{
    return OrdreDataModule ? OrdreDataModule->qryOrdrelinje : nullptr;
}

// A true result also proves that linjer() is not null, which SjekkTilgjengelighet relies on when
// it dereferences it for the quantity.
bool harLinje()
{
    Dataset *l = linjer();
    return l && l->isActive() && !l->isEmpty();
}

// A missing module and an unknown field both give an empty string, so a caller cannot tell them
// from a blank value. Callers check harLinje() first, because an open dataset is not tested here.
QString linjeTekst(const char *field)
{
    Dataset *l = linjer();
    platform::Field *f = l ? l->findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

} // namespace

// Must run before FlereLinjevalgPopup, which uses the miSjekkTilgjengelighet pointer set here
// without testing it.
void TfrmOrdre::LagFlereLinjevalg(QMenu *meny)
{
    // The member pointer is captured by value because the connection outlives this call.
    auto koble = [this](QAction *a, void (TfrmOrdre::*run)()) {
        connect(a, &QAction::triggered, this,
                [this, run] { platform::guarded([&] { (this->*run)(); }); });
    };
    actiOpenItem = new QAction(QStringLiteral("Åpne vare"), this);
    actiOpenItem->setObjectName(QStringLiteral("actiOpenItem"));
    actiOpenItem->setToolTip(QStringLiteral("Åpne varen i varevinduet"));
    koble(actiOpenItem, &TfrmOrdre::actiOpenItemExecute);
    // In the menu after "Ny" and "Slett".
    const QList<QAction *> items = meny->actions();
    // With three or more entries the action goes in front of the third. With fewer, the null
    // position makes Qt append it instead.
    meny->insertAction(items.size() > 2 ? items.at(2) : nullptr, actiOpenItem);

    miSjekkTilgjengelighet = meny->addAction(QStringLiteral("Sjekk leverandørens tilgjengelighet"));
    miSjekkTilgjengelighet->setObjectName(QStringLiteral("miSjekkTilgjengelighet"));
    koble(miSjekkTilgjengelighet, &TfrmOrdre::SjekkTilgjengelighet);
    miFlyttLinjer = meny->addAction(QStringLiteral("Flytt markerte ordrelinjer til ny ordre..."));
    miFlyttLinjer->setObjectName(QStringLiteral("miFlyttLinjer"));
    koble(miFlyttLinjer, &TfrmOrdre::FlyttMarkerteLinjer);

}

void TfrmOrdre::FlereLinjevalgPopup()
{
    // Cleared first, so a line without a readable supplier number hides the item instead of
    // keeping the previous line's settings.
    g_edi = {};
    bool ok = false;
    // Without a line toInt is not called and ok stays false; blank or non-numeric text also leaves
    // it false, so 0 is not looked up as a supplier by mistake.
    const int leId = harLinje() ? linjeTekst("va_le_id").toInt(&ok) : 0;
    if (ok && Maindatamodule && Maindatamodule->dbMain)
        g_edi = LesEdiWheelInnstillinger(*Maindatamodule->dbMain, leId);
    // Blanks around address and user count as nothing, but the password is tested untrimmed since
    // spaces may belong to it.
    miSjekkTilgjengelighet->setVisible(!g_edi.url.trimmed().isEmpty() &&
                                       !g_edi.user.trimmed().isEmpty() &&
                                       !g_edi.password.isEmpty());
}

void TfrmOrdre::actiOpenItemExecute()
{
    if (!harLinje() || !VareDatamodule)
        return;
    const QString vaId = linjeTekst("OL_VA_ID");
    if (vaId.isEmpty())
        return;
    // The article is located before its window opens, the opposite order of OpprettVare, which
    // opens the window first and then appends.
    VareDatamodule->LocateVare(vaId);
    if (Hovedvindu)
        Hovedvindu->action(QStringLiteral("actiVare"))->trigger();
    else
        actiVareExecute();
}

void TfrmOrdre::SjekkTilgjengelighet()
{
    if (!harLinje() || !Maindatamodule || !Maindatamodule->dbMain)
        return;
    const QString vaId = linjeTekst("OL_VA_ID");
    if (vaId.isEmpty())
        return;
    // The lookup is a callable that may be unset, so it is tested before the call and the user is
    // told when there is none.
    if (!TfrmVareSok::GetStockEdiWheel) {
        platform::showError(
            QStringLiteral("Leverandørens tilgjengelighet kan ikke sjekkes: tjenesten er ikke "
                           "tilgjengelig."));
        return;
    }
    // Works on a copy, so the label set here does not alter what the popup read. The settings are
    // those of the line that was current when the menu opened, while article and quantity are read
    // now.
    TfrmVareSok::EdiWheelSettings edi = g_edi;
    edi.supplier = QStringLiteral("leverandør");
    const QString ean = FinnEan(*Maindatamodule->dbMain, vaId);
    // Rounded to whole pieces with halves away from zero: 2.4 asks for 2 and 2.5 asks for 3.
    const int antall =
        int(std::lround(linjer()->fieldByName(QStringLiteral("OL_LEVERT")).asFloat()));
    const QStringList svar = TfrmVareSok::GetStockEdiWheel(edi, ean, antall);
    SharedDialogs::MolvexMessageDlgBareOkBtn(
        QStringLiteral("Tilgjengelighet av vare hos leverandør"), svar.join(QLatin1Char('\n')),
        TMsgDlgType::mtInformation, true, QStringLiteral("Courier New"), svar.size() > 20);
}

QVector<TValgtOrdrelinje> TfrmOrdre::MarkerteLinjer() const
{
    QVector<TValgtOrdrelinje> valgte;
    Dataset *l = linjer();
    QTableView *view = dbgOrdrelinjeNy();
    if (!l || !l->isActive() || !view->selectionModel())
        return valgte;
    // The view's row numbers are used directly as dataset rows, which holds only while the grid
    // shows the rows in the dataset's own order. Sorting makes the result follow the grid and not
    // the order in which the lines were marked.
    QList<int> rader;
    for (const QModelIndex &i : view->selectionModel()->selectedRows())
        rader << i.row();
    std::sort(rader.begin(), rader.end());
    const platform::Field &id = l->fieldByName(QStringLiteral("OL_ID"));
    const platform::Field &navn = l->fieldByName(QStringLiteral("OL_NAVN"));
    for (int r : rader) {
        // A row without an id is left out, since the id is what identifies the line to move.
        const QVariant v = l->valueAt(r, id);
        if (!v.isNull())
            valgte.push_back({v.toInt(), l->valueAt(r, navn).toString()});
    }
    return valgte;
}

void TfrmOrdre::FlyttMarkerteLinjer()
{
    if (!OrdreDataModule || !Maindatamodule || !Maindatamodule->dbMain)
        return;
    Dataset &l = *OrdreDataModule->qryOrdrelinje;
    // A new line not yet begun is no line to move.
    if (l.state() == platform::DatasetState::Insert &&
        l.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
        l.cancel();
    // The marked lines are read after the cancel above, so the abandoned row is not among them.
    TOrdreKopi(*OrdreDataModule, *Maindatamodule->dbMain)
        .Flyttmarkerteordrelinjertilnyordre1Click(MarkerteLinjer());
}

void TfrmOrdre::OpprettVare()
{
    if (!OrdreDataModule || OrdreDataModule->OpprettVaId.isEmpty())
        return;
    // A copy, independent of the module's field, which is emptied when this method ends.
    const QString vaId = OrdreDataModule->OpprettVaId;
    // Cleared however the creation ends.
    struct Igjen
    {
        // Runs on the early return and on an exception too, so a failed creation does not leave
        // the number waiting for another attempt. The module is tested again because it may have
        // gone in the meantime.
        ~Igjen()
        {
            if (OrdreDataModule)
                OrdreDataModule->OpprettVaId.clear();
        }
    } igjen;
    if (!VareDatamodule)
        return;
    if (Hovedvindu)
        Hovedvindu->action(QStringLiteral("actiVare"))->trigger();
    else
        actiVareExecute();
    // The register is opened on the new number (no row yet) and the article appended.
    VareDatamodule->LocateVare(vaId);
    Dataset &v = *VareDatamodule->tblVare;
    v.append();
    v.fieldByName(QStringLiteral("VA_ID")).setValue(vaId);
    // The number is put in the edit box as well as in the field, so both agree before the row is
    // posted.
    if (frmVare) {
        if (auto *nr = frmVare->findChild<QLineEdit *>(QStringLiteral("dbedVa_Id")))
            nr->setText(vaId);
    }
    v.post();
    // Focus moves to the name last, once the row is saved with its number, ready for the user to
    // fill in the rest.
    if (frmVare) {
        if (auto *navn = frmVare->findChild<QWidget *>(QStringLiteral("dbeVarenavn")))
            navn->setFocus();
    }
}
