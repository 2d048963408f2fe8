#pragma once

#include <QDialog>
#include <QVariant>

namespace Ui {
class frmBestillingsforslag;
}
class QTreeWidget;

// "Bestillingsforslag": all article groups, or one group with its sub-groups, for the
// purchase proposal. The caller reads rbAlle and, when it is off, Gruppe().
class TfrmBestillingsforslag : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBestillingsforslag(QWidget *parent = nullptr);
    ~TfrmBestillingsforslag() override;

    // The VG_ID chosen in the tree; invalid when none is.
    QVariant Gruppe() const { return m_vgId; }
    // Sets the chosen group as a pick in the tree does.
    void VelgGruppe(const QVariant &vgId, const QString &navn);
    void VisVaregruppePopup();

    Ui::frmBestillingsforslag *ui;
    QTreeWidget *tlVaregruppe = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QVariant m_vgId;
    void rbClick();
    void btnOKClick();
};
