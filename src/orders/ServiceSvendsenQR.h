#pragma once
// "Serviceskjema": the fixed chain checklist of an order on paper, an "X" under OK, NB or
// Stop for each item.

#include "shared/GenericReportQR.h"

class TOrdreDataModule;

class TfrmServiceSvendsenQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmServiceSvendsenQR(TOrdreDataModule &om, QWidget *parent = nullptr);
    ~TfrmServiceSvendsenQR() override;

    // The items of the checklist with their captions, in the order they print.
    struct Punkt
    {
        const char *felt;
        const char *tekst;
        bool toVerdier; // 0 OK, 1 Stop (the diagnosis receipt and the call-in choice)
    };
    static const std::vector<Punkt> &Punkter();

private:
    // Switches the marks on by the values of the current checklist.
    void qrServiceSkjemaBeforePrint(platform::report::Report &r);
    TOrdreDataModule &m_om;
};
