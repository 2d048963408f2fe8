#pragma once
// The reports of the time clock: the entries per employee by month and week or by job,
// the efficiency of clocked time against the order lines (per article and per order),
// and the personnel list of who was at work each day with the corrections made.

#include "shared/GenericReportQR.h"

#include <QDate>
#include <QDialog>
#include <QVariant>
#include <functional>
#include <memory>

namespace Ui {
class frmStemplingRappUtv;
}
namespace platform {
class Query;
}

// What the reports are run for. The period runs from FraDato 00:00 to the midnight after
// TilDato.
struct TStemplingRappValg
{
    QDate FraDato, TilDato;
    int Rapport = 0;    // 0 per employee, 1 efficiency per article, 2 per order, 3 personnel list
    int Gruppering = 0; // report 0: 0 month and week, 1 job type and article
    bool Detaljer = true;
    bool FraOrdre = false;      // "Ta også med åpne ordrer"
    bool Internfaktura = false; // "Ta også med internfaktura"
    QVariant RaId;              // the department; null: every department
};

// The common part of the four reports: one query over the period, the title and the
// subtitle.
class TfrmStemplingRapportBase : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmStemplingRapportBase(QWidget *parent = nullptr);
    ~TfrmStemplingRapportBase() override;

    // Binds the choices and opens the query.
    virtual void Utvalg(const TStemplingRappValg &valg);

    std::unique_ptr<platform::Query> qryData;

protected:
    // The status range of the efficiency reports as parameters of the query.
    void statusParametre(const TStemplingRappValg &valg);
    // A field or expression on a band, right-aligned when it has a number format.
    platform::report::ReportElement *felt(platform::report::ReportBand *band,
                                          const QString &navn, const QString &uttrykk, double x,
                                          double w, const QString &format = QString(),
                                          bool fet = false, bool uttrykkEr = false);
    platform::report::ReportElement *tekst(platform::report::ReportBand *band,
                                           const QString &navn, const QString &text, double x,
                                           double w, bool fet = false, bool hoyre = false);
};

// "Rapport fra stempling": every entry per employee by month and ISO week, or by job type
// and article, with or without the entries themselves.
class TfrmStemplingQR : public TfrmStemplingRapportBase
{
    Q_OBJECT
public:
    explicit TfrmStemplingQR(QWidget *parent = nullptr);
    ~TfrmStemplingQR() override;
    void Utvalg(const TStemplingRappValg &valg) override;

private:
    struct Baand;
    std::unique_ptr<Baand> b;
};

// "Effektivitet på stempling mot ordrelinjer": per employee, order, job type and article,
// the hours clocked against what the order's lines of the article delivered.
class TfrmStemplingEffektivitetQR : public TfrmStemplingRapportBase
{
    Q_OBJECT
public:
    explicit TfrmStemplingEffektivitetQR(QWidget *parent = nullptr);
    void Utvalg(const TStemplingRappValg &valg) override;
};

// "Effektivitetsrapport": per employee and order, the hours clocked against the time and
// parts sold on the order.
class TfrmStemplingEffektivitet2QR : public TfrmStemplingRapportBase
{
    Q_OBJECT
public:
    explicit TfrmStemplingEffektivitet2QR(QWidget *parent = nullptr);
    void Utvalg(const TStemplingRappValg &valg) override;
};

// "Personalliste": who was at work each day, first clock-in and last clock-out, with the
// corrections made to that day's entries.
class TfrmPersonalliste : public TfrmStemplingRapportBase
{
    Q_OBJECT
public:
    explicit TfrmPersonalliste(QWidget *parent = nullptr);
    void Utvalg(const TStemplingRappValg &valg) override;

    std::unique_ptr<platform::Query> qryLeder;
};

// "Utvalg Stempling rapport": the period, the report and its choices; OK previews it.
class TfrmStemplingRappUtv : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStemplingRappUtv(QWidget *parent = nullptr);
    ~TfrmStemplingRappUtv() override;

    TStemplingRappValg Valg() const;
    // Shows the controls of the chosen report only.
    void VisKontroller();
    void btnOKClick();
    // The chosen report, ready to print.
    static std::unique_ptr<TfrmStemplingRapportBase> LagRapport(const TStemplingRappValg &valg);

    Ui::frmStemplingRappUtv *form() const { return ui; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::frmStemplingRappUtv *ui;
};

// The main window's "Rapporter fra stempling".
void actiStemplingRappExecute();
