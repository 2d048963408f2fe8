#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace platform {
class Connection;
}

// The time clock's rules: clocking in and out, finishing the day and booking the clocked
// hours into the work order, on a given connection. The touch clock and the order-bound
// dialog drive them; they show no window of their own beyond the clock's questions.
//
// Job types (ST_TYPE_ID): 0 not billable (no order, ST_OR_ID -1), 1 billed by the hour,
// 2 fixed price (one unit, only when the order has no line of the article yet).
class TStempling
{
public:
    explicit TStempling(platform::Connection &connection);

    // The one clock of the time clock: the database server's time, read once per command.
    // Tests replace it.
    std::function<QDateTime()> ServerTid;
    // Counters of LEDIGID ("ST_ID", "OL_ID").
    std::function<int(const QString &name, const QString &display)> GetID;
    // After hours were booked on an order: the order module shows the order again with
    // its labour and totals worked out. Empty in a headless run without an order module.
    std::function<void(int ordrenr)> EtterBooking;

    // The chosen employee (-1: none), the stop time chosen at the end of the day, and
    // whether it applies to the next clock-out only.
    int iLastUsedAnId = -1;
    QDateTime dtStemplingstid;
    bool bFerdigForDagen = false;

    // Clocks employee anId in on the job (article vaId of job type jobbType) and, for a
    // billable job, on the order with number ordrenr (< 1: none). The open entry is closed
    // first. Missing choices raise errors with the clock's texts; nothing is written then.
    void btnStempleInnClick(int anId, const QString &vaId, int jobbType, int ordrenr);
    // Closes the employee's open entry (iLastUsedAnId), booking its time; true when there
    // was nothing to close or it was closed.
    bool StempleUtSisteJobb();
    // Books time on the order's line of the article: adds the hours to the delivered
    // quantity (add), or makes the line with the given quantity when the order has none.
    // Runs inside the caller's transaction; raises when the order can no longer change.
    void OverforTilOrdrelinje(int ordrenr, const QString &vaId, bool add, double timer);
    // Clocks the employee out for the day, after the question; an entry from an earlier
    // day gets a stop time the user picks (proposed: 16:00 of that day). True when closed.
    bool btnFerdigForDagenClick(int anId, const QString &navn);
    // The check when an employee is chosen: an entry open since an earlier day asks
    // whether the clock-out was forgotten; yes runs the end of the day. True when asked.
    bool AnsattKnappClick(int anId, const QString &navn);

    // The latest start among the employee's open entries (null: none).
    QDateTime SisteApneStart(int anId);

    // The order-bound dialog: the order of the employee's open entry (-1: none); a new
    // entry on the order at the server's time (none while one is open there); the stop at
    // the server's time on an open entry, followed by the booking of the order. False when
    // nothing was written.
    int ApenOrdre(int anId);
    bool btnInnClick(int anId, int ordrenr);
    bool btnUtClick(int stId);

    // The order-bound dialog's booking: employee anId's total hours on the order with
    // number ordrenr into the line of the employee's labour article. False when a message
    // stopped it (or the order is gone).
    bool btnOppdaterOrdreClick(int anId, int ordrenr);

    // Hours between two stored times, rounded to hundredths of an hour, ties to even.
    static double Timer(const QDateTime &start, const QDateTime &stopp);

private:
    struct Utstempling;
    bool stempleUt(int anId, const QDateTime &stopp, bool valgtStopp);
    Utstempling lukkApne(int anId, const QDateTime &stopp);
    void etterUtstempling(const Utstempling &ut);
    void lasAnsatt(int anId);
    platform::Connection &m_c;
};
