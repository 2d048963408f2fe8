#pragma once
// "Nøkkeltallsrapport": orders, parts per order, average order sum and stock value per
// article group for a period.

#include "documents/StdUtvalg.h"
#include "shared/GenericReportQR.h"

#include <functional>
#include <memory>

namespace platform {
class Query;
}

class TfrmNokkelTallQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmNokkelTallQR(QWidget *parent = nullptr);
    ~TfrmNokkelTallQR() override;

    // The selection dialog with what does not apply hidden, then the query and the
    // preview; Cancel ends it without a word.
    void Execute() override;
    // The parameters and the subtitle from the dialog's choices, and the query opened.
    void Utvalg(const TStdUtvalgValg &valg);

    // The controls of the selection dialog this report has no use for.
    static QStringList SkjulteKontroller();

    std::unique_ptr<platform::Query> qryNokkeltall;
    // Opens the preview; tests replace it.
    std::function<void(TfrmNokkelTallQR &)> onPreview;

private:
    void byggRapport();
};

// The main window's "Nøkkeltallsrapport".
void actiNokkeltallExecute();
