/*
 * Opens the helper dialogs of the article register and passes their answers back. The dialogs for
 * numbers, stock and location live for one call, whereas the card window is kept in a global and
 * reused.
 */
#include "frmVareSide.h"

#include "frmHuthcard.h"
#include "frmManuellBeholdning.h"
#include "frmVarealiasListe.h"
#include "ui_frmManuellBeholdning.h"

#include <QLabel>
#include <QLineEdit>

namespace VareSide {

bool VisAlternativeVarenumre(const QString &vaId, QWidget *parent,
                             platform::Connection *connection)
{
    TfrmVarealiasListe dlg(parent);
    if (connection)
        dlg.setConnection(connection);
    return dlg.Execute(vaId);
}

bool EndreBeholdningOgLokasjon(platform::Field &bh_va_id, platform::Field &bh_av_ku_id,
                               platform::Field &bh_antall, platform::Field &bh_lokasjon,
                               QWidget *parent, platform::Connection *connection)
{
    TfrmManuellBeholdning dlg(parent);
    if (connection)
        dlg.setConnection(connection);
    return dlg.ExecuteVD(bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon);
}

bool VelgLokasjon(QString &lokasjon, QWidget *parent)
{
    TfrmManuellBeholdning dlg(parent);
    // The stock dialog doubles as a location prompt once its quantity is hidden.
    dlg.ui->lBeholdning->hide();
    dlg.ui->edBeholdning->hide();
    if (!dlg.ExecuteFrabest(lokasjon))
        return false;
    // The dialog object outlives its closing, so the typed text can still be read.
    lokasjon = dlg.ui->edLokasjon->text();
    return true;
}

TfrmHuthcard *VisHuthcard(QWidget *dock, platform::Connection *connection)
{
    if (!frmHuthcard)
        frmHuthcard = new TfrmHuthcard(dock);
    if (connection)
        frmHuthcard->setConnection(connection);
    // The qualified name calls the base version even if Show is overridden.
    frmHuthcard->TfrmGeneric::Show(dock);
    return frmHuthcard;
}

} // namespace VareSide
