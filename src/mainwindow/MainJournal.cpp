/*
 * Passes journal calls on to the global SkrivJournal; without the leading :: the method would call
 * itself.
 */
#include "frmMain.h"

#include "payments/InnbetalingJournal.h"

void TfrmMain::SkrivJournal(int FirstBeId, int BfId, int BuntNr, const QDate &StartDate,
                            const QDate &EndDate)
{
    ::SkrivJournal(FirstBeId, BfId, BuntNr, StartDate, EndDate);
}
