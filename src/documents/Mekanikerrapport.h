#pragma once
// "Mekanikerrapporter": the hours and labour each mechanic delivered in a period, from
// the hours distributed on the order lines, the appointments of the order, or the
// order's own employee; in three levels of detail and, on request, as a spreadsheet.

#include "shared/GenericEmpty.h"
#include "shared/GenericReportQR.h"

#include <QDate>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class frmMekanikerrapport;
}
namespace platform {
class Query;
}

// What the report is run for.
struct TMekanikerValg
{
    QDate FraDato, TilDato;
    QString Mekaniker; // the mechanic's name; empty: every mechanic
    int Detaljgrad = 1; // 1 only the sums, 2 the rows, 3 the rows per article number
};

class TfrmMekanikerRapportQR : public TfrmGenericReportQR
{
    Q_OBJECT
public:
    explicit TfrmMekanikerRapportQR(QWidget *parent = nullptr);
    ~TfrmMekanikerRapportQR() override;

    // The query, the bands of the level and the subtitle.
    void Utvalg(const TMekanikerValg &valg);
    // Every field of the report's rows as "Mekanikerrapport.xlsx" in the user's folder,
    // opened with the shell; returns the file written.
    QString ExportToExcel();

    std::unique_ptr<platform::Query> qryData;

private:
    void byggRapport();
    struct Baand;
    std::unique_ptr<Baand> b;
};

class TfrmMekanikerrapport : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmMekanikerrapport(QWidget *parent = nullptr);
    ~TfrmMekanikerrapport() override;

    TMekanikerValg Valg() const;
    void btnOkClick();

    // Shows the report; tests replace it.
    std::function<void(TfrmMekanikerRapportQR &)> onPreview;

    Ui::frmMekanikerrapport *form() const { return ui; }

private:
    void fyllMekanikere();
    Ui::frmMekanikerrapport *ui;
};

// The one window, while it is open.
extern QPointer<TfrmMekanikerrapport> frmMekanikerrapport;

// The main window's "Mekaniker rapport".
void actiMekanikerRappExecute();
