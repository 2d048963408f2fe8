#pragma once

#include "GenericSok.h"

class QPlainTextEdit;
namespace Ui {
class frmOrdreSok;
}

// Order search (key OR_ID), with the current order's text and lines below the result.
class TfrmOrdreSok : public TfrmGenericSok
{
    Q_OBJECT
public:
    explicit TfrmOrdreSok(QWidget *parent = nullptr);
    ~TfrmOrdreSok() override;

    void btnNyttSokClick() override;
    void PrepareSql();
    void setConnection(platform::Connection *connection) override;

    // Centrally managed mode; taken from the main window at creation.
    bool UlmaroStyrt = false;

    // The criteria of the last search, shown again at the next opening when "Husk siste"
    // is ticked, and the requests the main window leaves for the next opening: the order
    // number field takes the focus, or a status-bar counter asks for its orders. The main
    // window clears them when it is created. Tests reset it with Husket() = THusket().
    struct THusket
    {
        QString sOrdreSokNavn, sOrdreSokRef, sOrdreSokRegnr, sOrdreSokTekst, sOrdreSokFaktNr,
            sOrdreSokOrdreNr, sOrdreSokTilbudNr, sOrdreSokOrdreDato, sOrdreSokFakturaDato;
        bool bOrdreSokOrdreDato = false, bOrdreSokFakturaDato = false, bOrdreSokFakturert = false,
             bOrdreSokAvtaleIDag = false, bOrdreSokSlettede = false, bOrdreSokSkjulTilbud = false;
        bool bOrderNoSearch = false, bDoInternordreSok = false, bDoTilbudSok = false,
             bDoNettordreSok = false;
    };
    static THusket &Husket();

    Ui::frmOrdreSok *crit;
    QPlainTextEdit *memFritekst = nullptr;
    QTableView *cxGrid1 = nullptr;
    platform::Query *qryOrdrelinjer = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void showCurrentOrder();
    void restoreLastSearch();
    void keepLastSearch();
    bool m_restored = false;
};
