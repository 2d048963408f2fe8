#pragma once
// "Oppgi ønskede utvalg": the criteria dialog of the sales reports. The turnover report
// uses all of it; a report that needs less hides the rest by name (SkjulKontroller).

#include "shared/GenericEmpty.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ui {
class frmStdUtvalg;
}
class QTreeWidget;

// What the dialog was closed with. A lookup left empty has a null id.
struct TStdUtvalgValg
{
    QDate FraDato, TilDato; // null when cleared
    QString Kundenummer;
    QString Varegruppe; // the group edit's text; empty: all groups
    int VgId = 0;
    QVariant RaId, PrId, KgId, AvKuId;
    QString RaNavn, PrBeskrivelse, KgNavn, Lagernavn;
    bool KunKreditt = false, VisVareKost = false, VisTotaler = false, KunIntern = false,
         KunEkstern = false, PrKunde = false, PrFakturamottaker = false, PrSelger = false,
         Disp = false, Regnr = false;
};

class TfrmStdUtvalg : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmStdUtvalg(QWidget *parent = nullptr);
    ~TfrmStdUtvalg() override;

    // Today in the to-date, then shown modally; true when closed with OK.
    bool Execute();
    // The choices as they stand.
    TStdUtvalgValg Valg() const;
    // Hides the controls of these object names, with the labels that name them.
    void SkjulKontroller(const QStringList &names);

    // The group last chosen in the drop-down; 0: none.
    int VgidStdUtv = 0;

    static QString RegistryKey();

    void btnOKClick();
    void peVaregruppeCloseUp(const QVariant &id, const QString &navn);
    void VisVaregruppePopup();

    Ui::frmStdUtvalg *form() const { return ui; }

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lesRegistry();
    void fyllOppslag();
    Ui::frmStdUtvalg *ui;
    QTreeWidget *tlVaregruppe = nullptr;
    bool m_skjult = false; // some controls hidden by SkjulKontroller
};
