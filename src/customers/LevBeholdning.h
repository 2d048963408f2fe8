#pragma once

// The supplier's stock and price of an article, asked directly of the supplier's own
// service: the wholesalers behind the AutoData gateway, GS Bildeler's web shop and
// Hellanor's SAP gateway (an order in simulation mode). The main window offers these
// operations; the article search marks the articles whose supplier can be asked.

#include "services/GSBildelerService.h"
#include "services/SAPGateWayV2Service.h"

#include <QString>

namespace LevBeholdning {

// Whether the supplier is integrated: one of the set read once from
// Maindatamodule.qryIntegratedSupplyers (opened on first use, not refreshed).
bool IsIntegratedSupplier(int LeId);

// Finds the article's supplier, asks it and shows its answer in a message box. A
// supplier that cannot be reached, refuses the login or answers with an error gets a
// message naming it first, then the default message; nothing raises.
void VisLevBeh(const QString &VaId);

// The gateway's answer text for the article at the wholesaler.
QString SjekkMotAutodataAPI(const QString &VaId, const QString &ADGrossist, const QString &ADIdent);
// GS Bildeler's item information (logs in once and keeps the token).
ArrayOfBasketItem SjekkMotGSAPI(const QString &VaId);
// Hellanor's answer to a simulated order of the article.
TZ_NF_SALESORDERV2_Response SjekkMotHellaAPI(const QString &VaId);

// Position 1: the first quantity of a Hellanor answer text ("label:qty;label:qty;"),
// position 2: the last one; 0 when there is none.
double GetQty(const QString &s, int position);

// Field n of a "|"-separated text: 0 the text before the first "|" (empty without one),
// n > 0 the text after the n-th "|" up to the next one or the end; empty when the text
// has fewer than n separators.
QString Felt(const QString &s, int n);

} // namespace LevBeholdning
