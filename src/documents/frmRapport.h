#pragma once

#include "documents/RapportDesigner.h"
#include "shared/GenericEmpty.h"

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
namespace Ui {
class frmRapport;
}

// The shop's own reports: the report files "*.QR2" of the report folder, run into the
// preview, edited in the designer, made, deleted, or fetched from the maker's file
// server. Modal.
class TfrmRapport : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmRapport(QWidget *parent = nullptr);
    ~TfrmRapport() override;

    // Refills the list from the report folder.
    void FyllListe();
    // The steps behind the buttons.
    void btnKjorClick();
    void btnRedigerClick();
    void btnNyRapportClick();
    void btnSlettRapportClick();
    void btnHentFraInternettClick();
    // The full name of the selected report's file; empty when none is selected.
    QString ValgtFil() const;

    QListWidget *lbRapport;
    QPushButton *btnKjor, *btnRediger, *btnNyRapport, *btnSlettRapport, *btnHentFraInternett,
        *btnAvslutt;
    QLabel *lblDatoformat;
    TRapportDesigner rDesigner;

private:
    QString rapportPath() const;
    QString eksisterende() const; // the selected file; raises "Finner ikke filen %s"
    void oppdaterKnapper();
    std::unique_ptr<Ui::frmRapport> ui;
};
