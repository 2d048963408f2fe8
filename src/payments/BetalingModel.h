#pragma once

// The payments of one invoice as the payment dialog edits them: the open payments in
// memory until they are posted together, the journalled ones read-only, and the
// invoice's total, sum paid and balance in øre.

#include <QDateTime>
#include <QObject>
#include <functional>

namespace platform {
class Connection;
class Dataset;
class Query;
} // namespace platform

class TBetalingModel : public QObject
{
    Q_OBJECT
public:
    explicit TBetalingModel(platform::Connection &db, QObject *parent = nullptr);
    ~TBetalingModel() override;

    // The open payments (status not 1), cached: written by Poster in one transaction.
    platform::Query *qryBetaling;
    // The journalled payments (status 1), read-only.
    platform::Query *qryJournalfort;
    // The payment forms, for the list and the grid's names.
    platform::Query *qryBetalingsform;

    int OrId = 0;
    int Fakturanr = 0;
    QDateTime Forfall;
    qint64 TotalOre = 0;  // or_sum_inkl_mva + or_sum_oreavr
    // Open and journalled together, by the receivables overview's rule (no fee or interest).
    qint64 BetaltOre = 0;
    qint64 SaldoOre() const { return TotalOre - BetaltOre; }
    // The total and the sum paid differ by less than 10 øre.
    bool FulltBetalt = false;

    // Reads the invoice and its payments; raises platform::Error when it is not there.
    void Open(int orId);
    // Sum paid, balance and the fully-paid flag from what the datasets hold now.
    void Beregn();
    // Appends the proposed payment: form 7, the balance, today or the due date once due,
    // at the time it is typed.
    void NyBetaling();
    // Posts a payment being edited and writes every change in one transaction.
    void Poster();
    // Drops every change not yet written.
    void Avbryt();
    // "&Slett linje" on the current open payment: asks, and deletes it from the
    // database at once. True when it was deleted.
    bool SlettLinje();

    // Told after the sums changed.
    std::function<void()> onBeregnet;

private:
    void qryBetalingBeforePost(platform::Dataset &ds);
    void qryBetalingNewRecord(platform::Dataset &ds);
    platform::Connection &m_db;
};
