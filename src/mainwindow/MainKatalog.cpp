// New customers from the outside services: the vehicle-owner search and the chooser over
// the phone directory's hits.

#include "frmMain.h"

#include "customers/frmVelgEniroKunde.h"
#include "services/EniroSearch.h"

TBisnodeKunde TfrmMain::FinnBisNodeKunde(const QString &sRegNr)
{
    return BisnodeBileier::FinnBisNodeKunde(sRegNr);
}

void TfrmMain::OpprettBisNodeKunde(const QString &Regnr)
{
    BisnodeKunde = BisnodeBileier::OpprettBisNodeKunde(Regnr);
}

int TfrmMain::ValgtVCardNo(const TEniroSearch &eniroSearch)
{
    return ::ValgtVCardNo(eniroSearch);
}
