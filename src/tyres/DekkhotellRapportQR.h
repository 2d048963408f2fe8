#pragma once
// The tyre hotel's two reports over the selection's result: "Rapport fra Dekkhotell",
// A4 landscape, grouped by storage period, one wheel band per stored wheel.

#include "shared/GenericReportQR.h"

namespace platform {
class Dataset;
}

class TfrmDHRapportQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    // `rapporter`: the result (qryRapporter); `medDekk`: the wheel band 6 mm high, else
    // none at all.
    TfrmDHRapportQR(platform::Dataset *rapporter, bool medDekk, QWidget *parent = nullptr);

protected:
    // The extended report's face: no telephone, the two dates, the tread depth headed
    // in millimetres.
    TfrmDHRapportQR(platform::Dataset *rapporter, bool medDekk, bool utvidet, QWidget *parent);

private:
    void byggRapport(platform::Dataset *rapporter, bool medDekk, bool utvidet);
};

class TfrmDHRapportStorQR : public TfrmDHRapportQR
{
    Q_OBJECT
public:
    TfrmDHRapportStorQR(platform::Dataset *rapporter, bool medDekk, QWidget *parent = nullptr);
};
