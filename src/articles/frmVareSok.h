#pragma once

#include "shared/GenericSok.h"

#include <QColor>
#include <functional>

class QFrame;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class frmVareSok;
}

// Article search (key VA_ID): one row per article and department stock row.
class TfrmVareSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmVareSok(QWidget *parent = nullptr);
    ~TfrmVareSok() override;

    void btnNyttSokClick() override;
    // The query builder: rewrites the condition line of qryFind with bound parameters.
    void PrepareSql();
    void setConnection(platform::Connection *connection) override;

    // The group criterion: the id shown in peVaregruppe (-1: none).
    int ChosenGroup() const { return m_vgId; }
    void SetGroup(int vgId, const QString &name);
    // The department criterion (AV_KU_ID, -1: none).
    int ChosenDepartment() const;

    // The group tree popup below peVaregruppe (tlVaregruppe); closing it takes the
    // current group.
    void OpenGroupTree();
    void CloseGroupTree(bool take);
    QTreeWidget *tlVaregruppe() const { return m_tree; }

    // Colours of a result cell (text, background); invalid colours keep the grid's own.
    struct CellColors
    {
        QColor text, background;
    };
    CellColors CellStyle(int row, int column) const;

    // A double click on a result cell: the stock figures of other departments open
    // their view, a marked "Lev., Beh." the supplier's stock, every other cell picks the
    // row.
    void CellDoubleClicked(int row, int column);

    // Fills pmSokliste's items for the current result (run when the menu opens).
    void pmSoklistePopup();

    // Hooks into windows that are not built yet (stock in other departments, the car
    // models of a part, the supplier's availability); unset, their items do nothing.
    static std::function<void(const QString &vaId, int module)> VisBeholdninger;
    static std::function<void(const QString &vaId)> GetAndShowCarModelsByItem;
    // The supplier's own stock lookup: whether the supplier has one (the column LBeh
    // "Lev., Beh."), and the lookup of the article's stock and price at it.
    static std::function<bool(int leId)> IsIntegratedSupplier;
    static std::function<void(const QString &vaId)> VisLevBeh;
    // Whether the column "Lev., Beh." is shown (its value is computed only then).
    bool LBehVisible() const;
    // The lines of the supplier's answer for the article's EAN and the quantity.
    struct EdiWheelSettings
    {
        QString url, inquiry, order, user, password, customerNo, agencyCode, supplier;
    };
    static std::function<QStringList(const EdiWheelSettings &, const QString &ean, int qty)>
        GetStockEdiWheel;
    // The order window's pending number to search at once (its DoDirectSearch), or
    // null when the order window does not exist.
    static std::function<QString *()> OrdreDirectSearch;

    // What the search left at its last close, restored at the next opening when the shop
    // remembers the article search (IN_HUSK_VARESOK); the main window clears part of it
    // when it is created. Tests reset it with Husket() = THusket().
    struct THusket
    {
        QString sLastVaId, sLastVaNr, sLastVaNavn, sLastVaLev, sLastLokasjon, sLastLager;
        int sLastVaGruppe = -1, sLastTiryType = -1, iLastAvKuId = -1;
        bool sLastRubberType = false;
        QString sLastBredde, sLastProfil, sLastHoyde, sFelgBredde, sFelgHoyde, sFelgBolter,
            sFelgSirkel;
        bool bLastBeholdning = false, bLastUtgaatt = false, bLastSokFritekst = false;
        // Whether a close has left its values here (the check boxes are then restored).
        bool bVaresokHusket = false;
        // The search is for a purchase order: in centrally managed mode the stock-only
        // box starts unticked.
        bool bVaresokBestilling = false;
        // The working mode asks for articles in stock.
        bool bVarerBeholdning = false;
    };
    static THusket &Husket();

    Ui::frmVareSok *crit;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillDepartments();
    void fillGroupTree();
    void applyColumns();
    void checkAvailability();
    bool anyCriterion() const;
    bool centrallyManaged() const;

    int m_vgId = -1;
    QFrame *m_popup = nullptr;
    QTreeWidget *m_tree = nullptr;
    QAction *m_actBeholdninger = nullptr;
    QAction *m_actBilmodeller = nullptr;
    QAction *m_actTilgjengelighet = nullptr;
    EdiWheelSettings m_edi;
};
