#pragma once

#include "purchasing/VareMottak.h"
#include "shared/Generic.h"

#include <functional>
#include <memory>

namespace Ui {
class frmVareMottak;
}
class QAction;
class QMenu;
class QObject;

// "Varemottak": the docked goods receipt window over the receipt documents and their
// lines; "Oppdater" books the shown document once.
class TfrmVareMottak : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmVareMottak(QWidget *parent = nullptr);
    ~TfrmVareMottak() override;

    TVareMottak *dm() const { return m_dm.get(); }
    platform::Table *tblVaretemottakhode = nullptr;
    platform::Query *tblVareMottakLinje = nullptr;

    // Ctrl+F in the line grid: the article search writes the line's number.
    void Find() override;
    void FormActivate();

    // The texts of a free receipt, or of a part delivery against a purchase order.
    void VisTekster(bool dellevering);

    void btnOppdaterClick();
    void actiAapneVareExecute();
    void LesInnFraHandterminal();
    // Article labels for every line: one each, or one per received item.
    void SkrivEtiketter(bool prMottatt);
    void KostprisDblClick();

    // The article search; "-1" or empty when nothing was picked.
    std::function<QString()> FindItem;
    // Where the label form lies (the print-form folder by default).
    std::function<QString()> Etikettfil;
    // Prints one label of the current article: copies, form file.
    std::function<void(int kopier, const QString &fil)> SkrivEtikett;

    QMenu *pmLinjer = nullptr;
    QAction *actiLesTerminal = nullptr;
    QAction *actiAapneVare = nullptr;
    QAction *actiEtikettPrLinje = nullptr;
    QAction *actiEtikettPrMottatt = nullptr;

    Ui::frmVareMottak *ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::unique_ptr<TVareMottak> m_dm;
    void setupGrid();
    void setupMenus();
    void visHode();
    void lagreLinje();
};

extern TfrmVareMottak *frmVareMottak;

// The main window's "Varemottak": sender is the purchase-order window for a part
// delivery, null (or anything else) from the menu.
void actiVaremottakExecute(QObject *sender = nullptr);
// The same from an article's movements: the receipt vmId.
void VisVaremottak(int vmId);
