#pragma once

#include "shared/GenericEmpty.h"

#include <QString>
#include <functional>

namespace Ui {
class frmPrisEndring;
}
class QTreeWidget;

// The price change: the prices of the articles of a price file, or of an article group
// and the groups below it by factors; and the copying of one price into the other for a
// group. Opened, run and closed by the main window's "Prisendringer...".
class TfrmPrisEndring : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmPrisEndring(QWidget *parent = nullptr);
    ~TfrmPrisEndring() override;

    // Shows the dialog modally with factors 1 and no file; true when it closed with OK.
    bool Execute();
    // Enables "Start oppdatering" (and the group buttons) for what the tab needs.
    void SetReadyState();

    Ui::frmPrisEndring *ui;

    // The open dialog of "Velg fil..." (tests choose the file here); empty: none chosen.
    std::function<QString()> VelgFil;

    bool bFileOK = false;
    bool bCancelled = false;

    void btnVelgFilClick();
    void lbExampleDataClick();
    void btnStartClick();
    void btnKostprisLikUtprisClick();
    void btnUtprisLikKostprisClick();
    void VelgVaregruppe(int vgId, const QString &navn);
    void VisVaregruppePopup();
    int ValgtVaregruppe() const { return m_vgId; }
    bool Oppdaterer() const { return m_running; }

    void reject() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool FilOppdatering();
    bool GruppeOppdatering();
    bool StoppOnsket();
    bool PaFilfanen() const;

    QString m_fil;
    int m_vgId = 0;
    bool m_running = false;
    int m_linjerSidenHendelser = 0;
    QString m_uleselige;
    int m_oppdaterte = 0; // articles the last update changed
    QTreeWidget *m_tree = nullptr;
};

// The main window's "Prisendringer...".
void actiPrisEndringExecute();
