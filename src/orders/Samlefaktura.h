#pragma once

#include <QList>
#include <QString>
#include <functional>

class TOrdreDataModule;

// Gathers the effectuated credit orders of customers invoiced collectively into one new
// order, the collector, per customer, selling department and accounting department. The
// gathered orders keep copies of their lines, go to status 8 and point to the collector;
// the collector ends effectuated (status 3) for the bulk run to invoice.
//
// Each collector is one unit of work with its gathered orders, moved lines and line
// copies: a failure rolls that collector back whole and ends the build; those made
// before stay complete. Only this collector's counter rows and orders are held while it
// is built, so other workstations go on making orders meanwhile.
class TSamlefaktura
{
public:
    explicit TSamlefaktura(TOrdreDataModule &om);

    // kundeId > 0: only that customer's orders; 0: every customer invoiced collectively.
    // Orders with a key above the largest one at the start are never gathered. Raises
    // platform::Error with the server's or the check's message on a failure.
    void Bygg(int kundeId);

    // Before each customer: its number in the run and the count of customers.
    std::function<void(int n, int av)> fremdrift;

    // The collectors made (OR_ID), in the order they were made.
    QList<int> samlefakturaer;

    // The heading line of a gathered order.
    static QString Overskrift(const QString &ordrenummer, const QString &kunderef,
                              const QString &regnr, const QString &kmstand);
    // The subtotal line: the amount as "0.00" with the workstation's decimal separator.
    static QString Delsum(const QString &ordrenummer, double belop);

private:
    struct Ordre;
    void byggSamlefaktura(const QList<int> &ordrer);
    // Writes the gathered orders' lines into the new collector; the number of line copies
    // waiting in the scratch table.
    int fyll(int samleId, int samleNr, const QList<Ordre> &samlet, const QList<int> &ider);

    TOrdreDataModule &m_om;
    int m_linjenr = 10000;
};

// Makes this session's own scratch table of line copies, when it has none yet.
void EgenKladdetabell();

// The line copies waiting in this session's scratch table get new keys (the copy of a
// sub-line points at its parent's copy) and are written back to their orders in one
// statement; the scratch table is empty afterwards. In the caller's transaction, or a
// transaction of its own when there is none. `antall`: how many copies wait there,
// when the caller knows it (else the table is made when missing and counted).
void KopierOrdrelinjerTilbake(int antall = -1);
