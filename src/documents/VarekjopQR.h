#pragma once
// "Varekjøp": what was bought in during a period, per article, from purchase orders and
// from goods receipts.

#include "documents/StdUtvalg.h"
#include "shared/GenericReportQR.h"

#include <functional>
#include <memory>

namespace platform {
class Query;
}

class TfrmVarekjopQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmVarekjopQR(QWidget *parent = nullptr);
    ~TfrmVarekjopQR() override;

    // The selection dialog with what does not apply hidden, then the query and the
    // preview; Cancel ends it without a word.
    void Execute() override;
    // The parameters and the subtitle from the dialog's choices, and the query opened.
    void Utvalg(const TStdUtvalgValg &valg);

    // The controls of the selection dialog this report has no use for.
    static QStringList SkjulteKontroller();

    std::unique_ptr<platform::Query> qryVarekjop;
    // Opens the preview; tests replace it.
    std::function<void(TfrmVarekjopQR &)> onPreview;

private:
    void byggRapport();
};

// The main window's "Varekjøp".
void actiVarekjopExecute();
