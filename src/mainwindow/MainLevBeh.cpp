#include "MainLevBeh.h"

#include "articles/frmVareSok.h"
#include "customers/LevBeholdning.h"
#include "frmMain.h"

#include <QPointer>

void InstallLevBeh(TfrmMain &w)
{
    // Asked for every row the search draws: the answer comes from memory, and a failure
    // (no database yet) leaves the row unmarked rather than raising into the paint.
    // The hooks outlive no window: once it is gone they do nothing.
    const QPointer<TfrmMain> main(&w);
    TfrmVareSok::IsIntegratedSupplier = [main](int leId) {
        bool integrert = false;
        try {
            integrert = main && main->IsIntegratedSupplier(leId);
        } catch (...) {
        }
        return integrert;
    };
    TfrmVareSok::VisLevBeh = [main](const QString &vaId) {
        if (main)
            main->guard([&] { main->VisLevBeh(vaId); });
    };
}

bool TfrmMain::IsIntegratedSupplier(int LeId)
{
    return LevBeholdning::IsIntegratedSupplier(LeId);
}

void TfrmMain::VisLevBeh(const QString &VaId)
{
    LevBeholdning::VisLevBeh(VaId);
}

QString TfrmMain::SjekkMotAutodataAPI(const QString &VaId, const QString &ADGrossist,
                                      const QString &ADIdent)
{
    return LevBeholdning::SjekkMotAutodataAPI(VaId, ADGrossist, ADIdent);
}

ArrayOfBasketItem TfrmMain::SjekkMotGSAPI(const QString &VaId)
{
    return LevBeholdning::SjekkMotGSAPI(VaId);
}

TZ_NF_SALESORDERV2_Response TfrmMain::SjekkMotHellaAPI(const QString &VaId)
{
    return LevBeholdning::SjekkMotHellaAPI(VaId);
}

double TfrmMain::GetQty(const QString &s, int position)
{
    return LevBeholdning::GetQty(s, position);
}
