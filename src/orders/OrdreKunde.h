#pragma once

#include <QString>

class TOrdreDataModule;

// What the order module asks of the order-customer panel (frmOrdrekunde) while it
// exists; the panel registers itself as OrdreDataModule->OrdrekundeView. Controls are
// named by their objectName.
class TOrdrekundeView
{
public:
    virtual ~TOrdrekundeView() = default;
    virtual void SetControlVisible(const QString &objectName, bool visible) = 0;
    // Focus to the control when it is visible and can take it.
    virtual void FocusControl(const QString &objectName) = 0;
    // The customer look-up dblcOrdreKunde shows this name.
    virtual void ShowCustomerName(const QString &name) = 0;
    // The customer row was taken from the credit-information service (bBisnodeKunde).
    virtual bool BisnodeKunde() const = 0;
    // The panel's phone-directory lookup of the customer being created.
    virtual void bbnEniroClick() = 0;
    // The new-postal-code dialog with the code filled in; true when it was confirmed.
    virtual bool NyttPoststed(const QString &poId) = 0;
};

// Creates the customer and vehicle-owner datasets of the order module with their rules.
void installOrdreKundeRules(TOrdreDataModule &m);
