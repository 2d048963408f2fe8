#pragma once
// Accounts receivable: the overview of invoices with their age, balance and dunning
// state, the payment batches and their journalling, and the zeroing of balances.
// Amounts are summed as numeric on the server, so they agree to the øre.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

namespace platform {
class Connection;
class Query;
} // namespace platform

// The grouping radios of the overview.
enum class TReskontroGruppering { Alder, Kunde, KommendePurring, NaavaerendePurring };

// The search fields of the overview.
struct TReskontroValg
{
    QString navn;       // contained in the customer name
    QString kundenr;    // ku_id, when a whole number
    QString fakturanr;  // or_fakturanr, when a whole number
    QString belop;      // comma or point; matched on whole kroner
    QDate fraDato;      // not used for open items only
    QDate dato;         // the chosen date; C is the day after
    bool bareApne = false;
    bool visInternfaktura = false;
    TReskontroGruppering gruppering = TReskontroGruppering::Alder;
};

// The amount field as a number; false when it is no number (or empty).
bool ReskontroBelop(const QString &text, double *belop);

// Sets the overview's statement and parameters on `q` (not opened). Every value typed
// by the user is a bound parameter.
void ByggOversikt(platform::Query &q, const TReskontroValg &valg);

QString BuntStatusTekst(int status);

// The three texts of the SMS reminder, amounts "0.00" in the shop's locale.
QString ReskontroSmsTekst(int fakturanr, double total, double saldo);

// ---- payment batches

// A new batch: the next "IB_ID", the date given, status 0 and payment form 2.
int NyBunt(platform::Connection &db, const QDate &dato);
// A line on a batch for the invoice with that number; raises platform::Error with the
// user's message for an unknown invoice or a batch no longer open for edits.
int NyBuntLinje(platform::Connection &db, int ibId, int fakturanr, double belop,
                const QDateTime &dato = QDateTime());
// Deletes a line; refused like NyBuntLinje when the batch is closed.
void SlettBuntLinje(platform::Connection &db, int ilId);
// Raises the refusal when the batch's status is above 1.
void SjekkBuntKanEndres(platform::Connection &db, int ibId);

// What the information box shows for an invoice (by number), in kroner.
struct TBuntLinjeInfo
{
    bool funnet = false;
    int orId = 0;
    double fakturabelop = 0; // the total rounded to whole kroner
    double postert = 0;      // its payments
    double ikkePostert = 0;  // its lines in batches with status below 2
    double saldo = 0;
};
TBuntLinjeInfo BuntLinjeInfo(platform::Connection &db, int fakturanr, double nyttBelop = 0);

// Journals a batch: every line becomes a payment (the batch's form, status 1, the
// line as BE_IL_ID) and the batch gets status 2, all in one transaction with the
// batch row locked. False, with nothing written, when the batch was journalled
// already (by this or another workstation); raises on a failure, nothing stored.
bool JournalforBunt(platform::Connection &db, int ibId);

// ---- zeroing

struct TNullstillResultat
{
    int oppdatert = 0; // invoices that got a payment
    int antall = 0;    // invoices looked at
};
// Every invoice of `orIds` whose balance as of `dato` lies outside ±0.01 gets one
// payment of form 7 for exactly that balance, dated `dato`; earlier payments stay. One
// transaction. `fremdrift` hears (n, count) every ten invoices and at the end.
TNullstillResultat NullstillSaldo(platform::Connection &db, const QVector<int> &orIds,
                                  const QDate &dato,
                                  const std::function<void(int, int)> &fremdrift = {});

// ---- dunning dates

// Adds `dager` days to the invoice's dunning date.
void FlyttPurredato(platform::Connection &db, int orId, int dager);
// One invoice: code lowered by one and the dunning date set to the due date, only when
// its code is above 0. Returns the rows changed.
int TilbakestillPurring(platform::Connection &db, int orId);
// Every invoice with the same code and dunning date (to the millisecond).
int TilbakestillPurringAlle(platform::Connection &db, int purrekode, const QDateTime &purredato);
