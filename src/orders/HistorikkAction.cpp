#include "HistorikkAction.h"

#include "OrdreDataModule.h"
#include "foundation/Hovedvindu.h"
#include "frmHistorikk.h"
#include "platform/data/field.h"
#include "platform/data/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

QString textOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text().trimmed();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText().trimmed();
    return QString();
}

// The registration number the active window shows: the tyre or parts selection's
// cbRegnr, the tyre hotel's dbeRegnr2, the order window's dbedKundensRef.
QString regnrFraAktivtVindu()
{
    TfrmGeneric *w =
        Hovedvindu ? qobject_cast<TfrmGeneric *>(Hovedvindu->AktivtDokkvindu()) : nullptr;
    if (!w)
        return QString();
    for (const char *name : {"cbRegnr", "dbeRegnr2", "dbedKundensRef"}) {
        const QString t = textOf(w->findChild<QWidget *>(QString::fromLatin1(name)));
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

void fokusRegnr(TfrmHistorikk &h)
{
    if (h.edRegnr()->isVisible() && h.edRegnr()->isEnabled()) {
        h.edRegnr()->setFocus();
        h.edRegnr()->selectAll();
    }
}

void tomKriterier(TfrmHistorikk &h)
{
    for (QLineEdit *e : {h.edPoststed(), h.edMerke(), h.edModell(), h.edRegnr(), h.edOrdrenummer(),
                         h.edFakturanr(), h.edKundenr(), h.edKundeNavn()})
        e->clear();
    h.cbVisTilbudOrdrer()->setChecked(false);
}

} // namespace

TfrmHistorikk &VisHistorikkVindu()
{
    // Created without a parent: docking reparents it into the dock.
    if (!frmHistorikk)
        frmHistorikk = new TfrmHistorikk(nullptr);
    TfrmHistorikk &h = *frmHistorikk;
    h.Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    h.FormActivate();
    fokusRegnr(h);
    return h;
}

void SokHistorikk(TfrmHistorikk &h, bool kunde, const QString &verdi)
{
    tomKriterier(h);
    (kunde ? h.edKundenr() : h.edRegnr())->setText(verdi);
    h.Find();
}

void actiHistorikkExecute()
{
    const QString regnr = regnrFraAktivtVindu();
    TfrmHistorikk &h = VisHistorikkVindu();
    if (!regnr.isEmpty()) {
        SokHistorikk(h, false, regnr);
        fokusRegnr(h); // the number stays selected for the next search
    }
}

void actiBilHistorikkExecute()
{
    QString regnr;
    if (OrdreDataModule && OrdreDataModule->tblOrdre->isActive() &&
        !OrdreDataModule->tblOrdre->isEmpty())
        regnr = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR"))
                    .asString()
                    .trimmed();
    // With no vehicle on the order the command is the plain history command.
    if (regnr.isEmpty()) {
        actiHistorikkExecute();
        return;
    }
    TfrmHistorikk &h = VisHistorikkVindu();
    tomKriterier(h);
    h.edRegnr()->setText(regnr);
    h.Display(QStringLiteral("OR_BILREGNR"), regnr);
}
