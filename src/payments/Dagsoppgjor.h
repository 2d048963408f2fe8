#pragma once

// The daily cash settlement: the working rows of the settlement being prepared, the
// till payments it counts, and the approval that turns them into a numbered settlement.

#include <QDateTime>
#include <QString>
#include <QVector>
#include <cmath>

namespace platform {
class Connection;
}

// Till payments: payment forms below 7 or above 99 (cash, cards, Vipps, key locker).
inline bool ErKassebetalingsform(int bfId)
{
    return bfId < 7 || bfId > 99;
}

// One line of the settlement: a payment form with what was counted and what the system
// registered, in øre.
struct TDagsoppgjorLinje
{
    int bfId = 0;
    QString navn;
    qint64 opptalt = 0;
    qint64 teoretisk = 0;
};

// A till payment as the settlement counted it.
struct TDagsoppgjorBetaling
{
    int beId = 0;
    int orId = 0;
    int bfId = 0;
    qint64 ore = 0;
    int opId = 0; // the payment's settlement number when it was counted
};

// The settlement figures of one approved settlement, for reprints.
struct TOppgjor
{
    int opId = 0;
    QDateTime tidspunkt;
    int raId = 0;
    QString raNavn;
    QString ansatt;
    qint64 uttak = 0, ib = 0, ub = 0, bank = 0;
    QVector<TDagsoppgjorLinje> linjer;
};

class TDagsoppgjor
{
public:
    explicit TDagsoppgjor(platform::Connection &db);

    // The chosen accounting department; 0: all.
    int raId = 0;

    // Opening cash: the closing cash of the newest settlement of the chosen department,
    // or of the newest at all; with several departments and none chosen only when that
    // settlement covered all of them. 0 without any.
    qint64 InngaendeBeholdning(bool flereAvdelinger) const;

    // Recreates today's working rows of this SQL login, one per till payment form, with
    // the unsettled till payments as suggested counts. One transaction.
    void LagArbeidsrader();
    QVector<TDagsoppgjorLinje> linjer;
    // The system's cash of the running settlement (form 1).
    qint64 SumKontant() const;

    // The unsettled till payments of invoiced orders (status 4 or 5) of the department.
    QVector<TDagsoppgjorBetaling> Kassebetalinger() const;

    // Fixes what the X report counts: the payments as they stand now and the typed
    // figures, written into the working rows. `linjer` keeps the typed counts.
    void Beregn(qint64 uttak, qint64 ib, qint64 ub, qint64 bank);
    const QVector<TDagsoppgjorBetaling> &talt() const { return m_talt; }
    qint64 uttak = 0, ib = 0, ub = 0, bank = 0;

    // Posts the settlement counted by Beregn as one unit: the number from the counter,
    // the settlement with its lines, and exactly the counted payments and their orders
    // stamped. Raises platform::Error with the message for the user; nothing is written
    // then. Returns the settlement number.
    int Godkjenn(int anId, const QDateTime &tidspunkt);

    // The next settlement number as the counter holds it now (0 when missing).
    int NesteNummer() const;

    // An approved settlement; raises platform::Error when there is none of that number.
    static TOppgjor LesOppgjor(platform::Connection &db, int opId);
    // The shop's card terminal (IN_BANKTERMINAL; 0: none).
    static int Bankterminaltype(platform::Connection &db);

private:
    platform::Connection &m_db;
    QVector<TDagsoppgjorBetaling> m_talt;
};

// Ids as an int[] literal for a bound "= any(:ids::int[])" parameter.
QString DagsoppgjorIdListe(const QVector<int> &ids);

// Amounts to and from øre.
inline qint64 TilOre(double kr)
{
    return qint64(std::llround(kr * 100.0));
}
inline double TilKroner(qint64 ore)
{
    return double(ore) / 100.0;
}
