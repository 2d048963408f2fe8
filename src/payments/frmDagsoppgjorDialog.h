#pragma once

// "Utskrift av dagsoppgjør": count the till per payment form, print the X report,
// approve it into a numbered settlement (Z report), or reprint an old settlement.

#include "shared/GenericEmpty.h"
#include "payments/Dagsoppgjor.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace platform {
class Connection;
}
namespace Ui {
class frmDagsoppgjorDialog;
}
class QLineEdit;
class QTableWidgetItem;
class TfrmDagsoppgjorQR;
class TfrmDagsoppgjorDetaljer;

class TfrmDagsoppgjorDialog : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    // `bareKopi`: the outside till makes the settlement, so only reprints are offered.
    explicit TfrmDagsoppgjorDialog(platform::Connection &db, bool bareKopi = false,
                                   QWidget *parent = nullptr);
    ~TfrmDagsoppgjorDialog() override;

    // Shows the dialog modally; true when it closed with OK.
    bool Execute();

    // Handlers.
    void OKBtnClick();
    void btnVisSalgClick();
    void btnZoppgjorBanktermClick();
    void rgUtvalgClick();
    void peAvdelingChange();

    // Loads the settlement of the chosen department: opening cash, working rows, counts.
    void LastOppgjor();

    TDagsoppgjor &oppgjor() { return m_oppgjor; }
    // The system's cash of the running settlement.
    qint64 fSumKontant = 0;

    // The reports printed last (they live with their previews), for whoever looks.
    QPointer<TfrmDagsoppgjorQR> sammendrag;
    QPointer<TfrmDagsoppgjorDetaljer> detaljer;
    // The settlement number approved last (0: none).
    int godkjentNummer = 0;

protected:
    void FormShow() override;

private:
    void beregnUB();
    void dbgBetalingEndret(QTableWidgetItem *item);
    void visLinjer();
    bool lesLinjer();
    void visDetaljer(int opId, const QString &undertittel);
    void morgenliste();
    std::optional<qint64> belop(QLineEdit *e) const;

    std::unique_ptr<Ui::frmDagsoppgjorDialog> ui;
    platform::Connection &m_db;
    TDagsoppgjor m_oppgjor;
    bool m_bareKopi = false;
    bool m_flereAvdelinger = false;
    bool m_laster = false;
};
