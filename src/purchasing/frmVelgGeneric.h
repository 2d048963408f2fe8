#pragma once

#include "shared/Generic.h"

#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TfrmVelgOrdrekunde;
namespace Ui {
class frmVelgGeneric;
}
namespace platform {
class DataSource;
class Query;
} // namespace platform

// The base of the windows in which a new order starts from a vehicle: the registration
// number brings the vehicle from the register, the owners the shop knows from its orders
// and tyre-hotel agreements, and the customer of the new order. Docked, created once.
//
// The chosen customer travels in two ids that the descendants and the order code read:
// cbRegnrTag is the customer (KU_ID), edKundeTag the invoice customer; both 0 after a
// clean window and -1 when no owner was found or the customer field was emptied.
class TfrmVelgGeneric : public TfrmGeneric
{
    Q_OBJECT
public:
    using TOnCarSearchedEvent = std::function<void(bool Found, const QString &RegNo)>;
    using TOnSearchModeChangeEvent = std::function<void(bool UseRegNo)>;

    explicit TfrmVelgGeneric(QWidget *parent = nullptr);
    ~TfrmVelgGeneric() override;

    bool IsVehicleSelection() const override { return true; }

    // Called at the end of every lookup of a complete registration number.
    TOnCarSearchedEvent OnCarSearched;
    TOnSearchModeChangeEvent OnSearchModeChanged;

    bool UseRegNo() const { return FUseRegNo; }
    // Tells OnSearchModeChanged of a change; false also empties cbRegnr.
    void setUseRegNo(bool value);

    int cbRegnrTag = 0;
    int edKundeTag = 0;

    platform::Query *qryMotorvogn = nullptr;
    platform::DataSource *dsMotorvogn = nullptr;
    platform::Query *qryKunde = nullptr;
    platform::Query *qryKundeBilregnr = nullptr;
    platform::Query *qryRegnrBilmodell = nullptr;

    TfrmVelgOrdrekunde *AVelgOrdrekunde() const { return m_velgKunde.get(); }

    QComboBox *cbRegnr() const;
    QLineEdit *edKunde() const;
    QComboBox *cbAar() const;
    QToolButton *sbMotorvognTillegg() const;
    QToolButton *sbtnFindCustomer() const;
    QToolButton *btnKobleKundeRegnr() const;
    QToolButton *btnKobleFraKundeRegnr() const;
    QLabel *lNestePKK() const;
    QLabel *lOpneTilbudOrdrer() const;
    QTabWidget *pgcBilInfo() const;
    // A vehicle data label by its field ("Mv_Understellsnr"), or null.
    QLabel *Bildata(const QString &felt) const;

    // The registration number typed, trimmed.
    QString RegNr() const;
    // The number has the shop's length (RegnrLengde).
    bool RegnrKomplett() const;

    void CleanWindow() override;
    void Find() override;

    // Handlers the descendants call as inherited.
    virtual void cbRegnrChange();
    void sbtnFindCustomerClick();
    void edKundePropertiesPopup();
    void edKundePropertiesCloseUp();
    void edKundeTextEdited(const QString &text);
    void btnKobleKundeRegnrClick();
    void btnKobleFraKundeRegnrClick();
    void OpprettKundeFraRegnr();
    void sbMotorvognTilleggClick();
    void dbtEgenvektClick();
    void lOpneTilbudOrdrerClick();
    void lNestePKKClick();
    void LimInn();
    void cbRegnrPopup();
    void VelgFraBilliste(const QString &tekst);
    void SettKoblingsknapper();
    void FormActivate();

    // The statement of qryMotorvogn: the register's vehicle, else the hand-kept one.
    // medKatalogmodell: a hand-kept vehicle brings its catalogue model as TT_BD_ID and
    // the model's engine text as Tg_Typenavn.
    static QString MotorvognSql(bool medKatalogmodell);
    // The Swedish register's lookup (Dekk mode); replaced in tests.
    std::function<bool(const QString &regnr, const QString &dokumenttype)> FinnRegnrBilvision;

protected:
    // Where a descendant lays out what it adds below the vehicle.
    QVBoxLayout *layInnhold() const;
    QWidget *pnlInnhold() const;
    QFrame *pnlTop() const;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookup(bool igjen);
    void visBildata();
    void visKunde();
    void fyllAarsliste();
    Ui::frmVelgGeneric *ui;
    std::unique_ptr<TfrmVelgOrdrekunde> m_velgKunde;
    bool FUseRegNo = true;
    bool m_iOppslag = false;
    QLabel *sCompSender = nullptr;
};
