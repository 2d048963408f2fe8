#pragma once
// "Oversikt over reskontro": what the receivables window's overview shows, grouped by
// age or by customer, with group and report sums; or those sums alone.

#include "shared/GenericReportQR.h"

namespace platform {
class Query;
}
class TfrmCustomPreview;

class TfrmReskontroQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    // `oversikt` is the window's open overview; it is read, not moved.
    explicit TfrmReskontroQR(platform::Query &oversikt, bool grupperPaaAlder,
                             QWidget *parent = nullptr);
    ~TfrmReskontroQR() override;

    // Only the group sums and the totals ("Utskrift av reskontro totaler").
    bool KunTotaler = false;

    // "Åpne poster"/"Alle poster", then the name, the invoice number and the date when
    // given.
    static QString Undertittel(bool bareApne, const QString &navn, const QString &fakturanr,
                               const QString &dato);

    // The subtitle, and the detail band folded away for the totals.
    void Forbered(const QString &undertittel);
    // Forbered, then renders and previews.
    TfrmCustomPreview *Vis(const QString &undertittel);

private:
    platform::report::ReportBand *m_detail = nullptr;
};
