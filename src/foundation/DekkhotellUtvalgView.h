#pragma once

#include <QString>
#include <QVariantMap>

// The tyre hotel's current search on its report page, as the customer mail-out reads it:
// a fragment of conditions (beginning "and 1=1", each further one with " and") over the
// unqualified columns of agreements, periods and stored tyres, the values it binds
// (parameter names with a prefix of their own), and the ordering it would use.
struct TDekkhotellSqlUtvalg
{
    QString vilkar;
    QVariantMap verdier;
    QString rekkefolge;
    bool dekkPaaBilen = false; // cbDekkPaaBilen: the tyres are those on the car
};

// Registered by the tyre-hotel window as Maindatamodule->DekkhotellUtvalgView beside its
// TDekkhotellView while it exists; null otherwise, and the mail-out then offers no
// tyre-hotel selection.
class TDekkhotellUtvalgView
{
public:
    virtual ~TDekkhotellUtvalgView() = default;
    // MakeSqlSelection of the report page.
    virtual TDekkhotellSqlUtvalg MakeSqlSelection() = 0;
    // The report list's controls, disabled while a mail-out works on its rows.
    virtual void SetRapporterEnabled(bool on) = 0;
};
