#pragma once

#include "Rabattmatrise.h"
#include "shared/Generic.h"

class QMenu;
class QTableView;
namespace Ui {
class frmRabattmatrise;
}
namespace platform {
class Connection;
}

// The discount matrix: one row per article group, one column per customer group, the
// discount in percent in each cell; typed values live in the grid until "&Lagre".
class TfrmRabattmatrise : public TfrmGeneric
{
    Q_OBJECT
public:
    explicit TfrmRabattmatrise(QWidget *parent = nullptr);
    ~TfrmRabattmatrise() override;

    void setConnection(platform::Connection *connection) { m_connection = connection; }

    // The matrix windows that exist (the main window opens a second one only when none
    // does).
    static int RabattMatriseCount;

    // Reads the matrix again with the filter (values typed and not saved are dropped).
    void ByggMatrise();
    // Builds it unless the grid holds values not yet saved.
    void ByggHvisUendret();
    // "&Lagre": every cell in one transaction; a refusal changes nothing and is shown.
    void btnLagreClick();
    // The grid menu, for the focused cell.
    void NullstillKundegruppe();
    void VisVarerIVaregruppen();
    void MarkerVaregruppeUtgaatt();

    // The cell's value as the grid holds it (row: article group, column: customer
    // group, both from 0), and typing one in.
    double Verdi(int rad, int kolonne) const;
    void SettVerdi(int rad, int kolonne, const QString &tekst);
    const Rabattmatrise::Matrise &Matrise() const { return m_matrise; }
    bool Endret() const { return m_endret; }

    QMenu *pmRabattmatrise() const { return m_meny; }
    QTableView *tlRabattmatrise() const;
    Ui::frmRabattmatrise *ui;

private:
    class Model;
    platform::Connection &db() const;
    Rabattmatrise::Filter filter() const;
    int fokusRad() const;
    int fokusKolonne() const;

    platform::Connection *m_connection = nullptr;
    Rabattmatrise::Matrise m_matrise;
    Model *m_model = nullptr;
    QMenu *m_meny = nullptr;
    bool m_endret = false;
};

extern TfrmRabattmatrise *frmRabattmatrise;
