#pragma once

#include "articles/Varetelling.h"
#include "shared/Generic.h"

#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class frmVaretelling;
}
class QAction;
class QMenu;
namespace platform {
class Dataset;
class DataSource;
class Query;
class Table;
} // namespace platform

// The docked stock count window: the counts of the shop's departments, the lines of the
// one shown with the counted quantities, and the commands that make, print, read and
// apply a count.
class TfrmVaretelling : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmVaretelling(QWidget *parent = nullptr);
    ~TfrmVaretelling() override;

    // The rules and datasets of the counts.
    TVaretelling *dm() const { return m_dm.get(); }
    platform::Table *tblVaretellinghode = nullptr;
    platform::Query *tblVaretellingLinje = nullptr;
    platform::DataSource *dsVaretellinghode = nullptr;

    // Ctrl+F in the article number column of a new line: the article search.
    void Find() override;
    void FormActivate();

    // Commands of the window.
    void btnLagTellingClick();
    void btnOppdaterClick();
    void btnOppdaterLokasjonerClick();
    void btnNullstillClick();
    void actiNewBestillingLinjeExecute();
    void actiDeleteBestillingLinjeExecute();
    void actiOpenItemExecute();
    void LagreSomExcel();
    void SkrivVarerTilHandterminal();
    void LesInnFraHandterminal();
    // The print menu.
    void Utskriftavtelleliste1Click();
    void Utskriftavbeholdningsliste1Click();

    // The group chosen in the tree (0: none) and the group text.
    int VaregruppeTag = 0;
    void VelgVaregruppe(int vgId, const QString &navn);
    void VisVaregruppePopup();

    // The article search for the number column; "-1" when nothing was chosen.
    std::function<QString()> FindItem;
    // The administrator password with its extra text.
    std::function<bool(const QString &)> SystemPasswordOk;
    // Where the spreadsheet is saved (a save dialog by default); empty: none chosen.
    std::function<QString()> VelgExcelFil;

    QMenu *pmLinjer = nullptr;
    QAction *actiNewBestillingLinje = nullptr;
    QAction *actiDeleteBestillingLinje = nullptr;
    QAction *actiOpenItem = nullptr;
    QAction *actiExcel = nullptr;
    QAction *actiSkrivTerminal = nullptr;
    QAction *actiLesTerminal = nullptr;
    QAction *actiNegativNull = nullptr;
    QAction *actiAlleNull = nullptr;
    QAction *barBtnTelleliste = nullptr;
    QAction *dxbbBeholdning = nullptr;

    Ui::frmVaretelling *ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::unique_ptr<TVaretelling> m_dm;
    void setupGrid();
    void setupMenus();
    void nesteCelle();
    void visHode();
    void visBeholdning();
    void oppdaterMeny();
    TTellingUtvalg utvalg() const;
};

extern TfrmVaretelling *frmVaretelling;

// The main window's "Varetelling (telleliste)": after the administrator password, the
// window created once and shown docked, at the last count.
void actiVaretellingExecute();
// The same, moved to the count of a stock movement (from the article's movements).
void VisVaretelling(int vhId);
