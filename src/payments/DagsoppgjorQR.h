#pragma once

// The printed daily settlement: the summary per payment form (X before approval, Z
// after) and the details of each sale of the settlement.

#include "shared/GenericReportQR.h"
#include "payments/Dagsoppgjor.h"

#include <QPointer>

namespace platform {
class Connection;
class MemoryTable;
class Query;
} // namespace platform
class TfrmCustomPreview;

// The Z subtitle: time, department when one was chosen, number and employee.
QString DagsoppgjorZUndertittel(const QDateTime &tidspunkt, const QString &avdeling, int opId,
                                const QString &ansatt);
extern const char *const kDagsoppgjorXUndertittel;

class TfrmDagsoppgjorQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmDagsoppgjorQR(QWidget *parent = nullptr);
    ~TfrmDagsoppgjorQR() override;

    // The rows of the report and the cash figures below them (øre).
    struct Tall
    {
        QVector<TDagsoppgjorLinje> linjer;
        qint64 uttak = 0, bank = 0, ib = 0, ub = 0;
    };
    // An X report of the counted figures (subtitle in red), or a Z report with its subtitle.
    void VelgX(const Tall &tall);
    void VelgZ(const Tall &tall, const QString &undertittel);
    // The band with the form for entering the day by hand.
    void VisManuell(bool vis);

    platform::MemoryTable *tblLinjer = nullptr;
    platform::report::ReportBand *qrbManuell = nullptr;

    // Previews; the report goes with its preview.
    TfrmCustomPreview *Vis();

private:
    void fyll(const Tall &tall);
    platform::report::ReportBand *m_summary = nullptr;
    platform::report::ReportElement *m_uttak = nullptr, *m_bank = nullptr, *m_ib = nullptr,
                                    *m_ub = nullptr;
};

class TfrmDagsoppgjorDetaljer : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmDagsoppgjorDetaljer(platform::Connection &db, QWidget *parent = nullptr);
    ~TfrmDagsoppgjorDetaljer() override;

    // The unsettled sales (X; opId 0) or those of settlement opId (Z), of department raId
    // (0: all). `undertittel` as on the summary.
    void Velg(int opId, int raId, const QString &undertittel);

    platform::Query *qryOrdrer = nullptr;
    // "Fordeling pr. betalingsform:" and its lines, as printed.
    QString FordelingBetalingsform() const { return m_betalingsform; }
    QString FordelingVaregruppe() const { return m_varegruppe; }

    TfrmCustomPreview *Vis();

private:
    platform::Connection &m_db;
    QString m_betalingsform, m_varegruppe;
    platform::report::ReportElement *m_lblBetalingsform = nullptr, *m_lblVaregruppe = nullptr;
    platform::report::ReportBand *m_summary = nullptr;
};

// One line of the distributions: the name padded to 25, ": ", the sum as "0.00" padded
// to 12, and a carriage return.
QString DagsoppgjorFordelingslinje(const QString &navn, qint64 ore);
