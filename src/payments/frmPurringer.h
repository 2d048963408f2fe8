#pragma once
// "Utskrift av purringer": the dunning parameters, the level to print and the limits
// to the focused customer or invoice of the receivables window; OK runs the level.

#include "shared/GenericEmpty.h"
#include "orders/OrdrePurringer.h"

#include <memory>

namespace Ui {
class frmPurringer;
}
class TfrmReskontro;
class TOrdreUtskriftMiljo;

class TfrmPurringer : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmPurringer(QWidget *parent = nullptr);
    ~TfrmPurringer() override;

    // Shows the dialog modally for the receivables window (may be null): ticks "Kjør
    // kun på kunden du står på." when it asked for it, and clears that wish. After OK
    // the dialog closes and the chosen level runs, so that its preview can be used.
    // Returns the invoices moved on.
    int Execute(TfrmReskontro *reskontro);

    // OK: stores the parameters and takes the selection; the dialog closes.
    void btnOKClick();
    void btnRapportRedigeringClick();
    // The selection of the controls, with the receivables window's focused row.
    TPurreUtvalg Utvalg() const;

    Ui::frmPurringer *form() const { return ui.get(); }
    // The print environment of the run; the main window's when null (tests set it).
    TOrdreUtskriftMiljo *Miljo = nullptr;

protected:
    // After the remembered layout: every run starts at "Påminnelse", limited only as
    // asked.
    void FormShow() override;

private:
    TPurreParametere parametere() const;
    std::unique_ptr<Ui::frmPurringer> ui;
    TfrmReskontro *m_reskontro = nullptr;
    TPurreUtvalg m_utvalg;
    bool m_kunDenneKunde = false;
};
