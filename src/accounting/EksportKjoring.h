#pragma once

#include "accounting/Accounts.h"

#include <QDate>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

namespace platform {
class Connection;
class Query;
} // namespace platform

// What the page "Utvalgskriterier" chooses.
struct TEksportValg
{
    int FakturaRG = 0; // 0 new in a date range, 1 all in a date range, 2 a number range
    QDate FakturaFraDato2, FakturaTilDato2, FakturaFraDato3, FakturaTilDato3;
    int FakturaFraNr = 1, FakturaTilNr = 999999;
    bool cbInternfaktura = false, cbKreditt = false, cbKontant = false;
    int rgPelo9Sortering = 0; // 0 by invoice number, 1 cash sales first
};

// The selection every target reads: one row per order, cash/credit kind, invoice number,
// article group, VAT code, object and project. The condition and the sort are slots.
QString Pelo9OrdreSql();
// The customers of the selected orders, for formats that write a customer file.
QString KunderSql();

// Writes the condition and the sort into the two queries, every value bound, and returns
// the description of the selection. Without bAllCustomers only customers marked for
// transfer (ku_tilregnskap) are taken.
QString BuildExportSelection(const TEksportValg &valg, bool bAllCustomers,
                             platform::Query &qryPelo9Ordre, platform::Query *qryKunder);

// The rows of a query, read once (the formats look ahead and step back); for the
// selection each row also carries its payment reference "Kid".
std::vector<QSqlRecord> LesRader(platform::Connection &db, const platform::Query &q,
                                 bool medKid = false);

// The basis of the journals as a spreadsheet: the selection's columns in the journal's order.
QStringList GrunnlagKolonner();
void SkrivGrunnlag(const std::vector<QSqlRecord> &rader, const QString &fil);

// The cash payments of one order (cash sales only) as atCash postings.
void AddPaymentPostings(platform::Connection &db, int orId, QChar VatCode, TAccounts &accounts);
// The postings of one row of the selection.
void BuildInvoicePostings(platform::Connection &db, const QSqlRecord &rad, bool bFirstRecordInOrder,
                          TAccounts &accounts);

// The frame of every run: walks the rows, tells each order's first row (an order starts
// where or_id differs from the previous row's, -999 before the first), counts the orders,
// and keeps what the format reports as written: only that is marked afterwards.
class TEksportDriver
{
public:
    using Rad = std::function<void(TEksportDriver &, const QSqlRecord &, bool bFirstRecordInOrder)>;

    explicit TEksportDriver(std::vector<QSqlRecord> rader) : m_rader(std::move(rader)) {}

    // `fremdrift` is told the row number before each row.
    void Gjennomfor(const Rad &perRad, const std::function<void(TEksportDriver &)> &etterSiste = {},
                    const std::function<void(int, int)> &fremdrift = {});
    // The format wrote (or posted) this invoice of this customer.
    void Skrevet(int orId, int kuId);

    const std::vector<QSqlRecord> &rader() const { return m_rader; }
    int Antall() const { return m_antall; }
    const QVector<int> &SkrevneOrdrer() const { return m_ordrer; }
    const QVector<int> &SkrevneKunder() const { return m_kunder; }

private:
    std::vector<QSqlRecord> m_rader;
    int m_antall = 0;
    QVector<int> m_ordrer, m_kunder;
    QSet<int> m_ordreSett, m_kundeSett; // what the lists hold, for a run of many invoices
};

// Marks the invoices a run wrote as exported, in one transaction: their payments get
// BE_STATUSKODE 1, those of status 4 get status 5, their customers lose the mark of new
// or changed. A refusal rolls all back and raises platform::Error with
// "Fakturaene er ikke merket som eksportert: " + the reason.
void MarkerEksportert(platform::Connection &db, const QVector<int> &ordrer,
                      const QVector<int> &kunder);
