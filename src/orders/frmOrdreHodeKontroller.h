#pragma once

#include "OrdreHodeKommando.h"


class QWidget;

// What the order window's header commands call: the vehicle dialogs, the road
// authority's page, the customer search and the main window's actions. Windows that
// are not part of this program yet (appointment book, time clock, tyre hotel,
// catalogues and inspection services) say so when asked for. The vehicle register
// lookups are the main data module's.
class TOrdreVinduTjenester : public TOrdreHodeTjenester
{
public:
    explicit TOrdreVinduTjenester(QWidget *vindu) : m_vindu(vindu) {}

    void LastNedOgOpprettMV(const QString &regnr, bool tvingOppdatering) override;
    void FinnRegnrBilvision(const QString &regnr, const QString &dokumenttype) override;
    QString FinnPkk(const QString &regnr, bool &rod) override;
    void OpneVegvesenData(const QString &regnr) override;
    bool VisVognkort(const QString &regnr, QString &merknad) override;
    void VisMotorvognDetaljer(const QString &regnr, QString &merknad) override;
    void VisAvtalebok(const QDate &dato, int orId) override;
    void VisStempling() override;
    QVariant FinnKunde() override;
    void VisDekkhotell(int aktivAvtale, const QString &regnr, int bileierId) override;
    void AutoFrontal(const QString &regnr) override;
    void NorskBildelkatalog(const QString &regnr) override;
    void AutoDataPkk(const QString &regnr) override;
    void BusPekNyKontroll(const QString &regnr) override;
    void EuroMekPkk(const QString &regnr) override;
    void SokIBestillinger(const QString &regnr) override;
    void PostDigitalServiceBook(bool visFeil) override;

    // The road authority's inspection-deadline page of a number.

private:
    QWidget *m_vindu;
};
