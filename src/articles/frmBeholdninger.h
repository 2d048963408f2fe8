#pragma once

#include "Beholdninger.h"

#include <QDialog>
#include <functional>
#include <optional>

class QMenu;
class QAction;
namespace Ui {
class frmBeholdninger;
}

// The stock of one article in the chain's other shops, or, centrally managed, in every
// department of the chain, from where it can be ordered into this department.
class TfrmBeholdninger : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBeholdninger(QWidget *parent = nullptr);
    ~TfrmBeholdninger() override;

    // The article and the window that opened the dialog: 0 the order window or the
    // article search, 1 the tyre selection, 2 the article window.
    QString sVa_id;
    int iFraModul = 0;

    // Fills the grid from the shop databases or the head office.
    void LastGrid();
    // "Bestill fra denne avdelingen" for the selected row.
    void BestillFraDenneAvdelingen();

    const QVector<Beholdninger::Rad> &Rader() const { return m_rader; }
    bool Sentralstyrt() const;
    QMenu *pmBeholdninger() const { return m_meny; }
    Ui::frmBeholdninger *ui;

    // The purchase-order window: shown on the purchase order just made, and its send
    // button. Unset while that window does not exist; without a send, nothing is sent.
    static std::function<void(int beId)> VisBestilling;
    static std::function<void()> SendBestilling;
    // The tyre selection's registration number (empty when none is typed), or nothing
    // when that window does not exist.
    static std::function<std::optional<QString>()> VelgDekkRegnr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    class Model;
    void oppsett();
    int valgtRad() const;
    QString merketekst() const;

    Model *m_model = nullptr;
    QMenu *m_meny = nullptr;
    QAction *m_bestill = nullptr;
    QVector<Beholdninger::Rad> m_rader;
    bool m_lastet = false;
};
