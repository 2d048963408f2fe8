#pragma once

// The formats that write one voucher per invoice share one walk over the selection: the
// invoice's values are taken from its first row, its postings are built row by row into
// the voucher's list (and the run's list for the posting journal), and after its last
// row the voucher is balanced, written and emptied. A format gives the layout of its
// lines as a table of fields and the few rules that are its own.

#include "accounting/Accounts.h"
#include "accounting/EksportKjoring.h"

#include <QDate>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Connection;
}
namespace EksportFil {
class Linjeskriver;
}
struct TEksportFormat;

// Where the columns the voucher formats read stand in the rows of the selection (the same
// in every row), so a run of many rows does not look each name up on each row.
struct TKolonner
{
    int or_id, or_ku_id, or_fakturanr, or_fakturadato, or_forfallsdato, ordresuminklmva,
        or_oreavrunding, or_betalt, kid, kontantellerkreditt, ku_tilregnskap, ku_navn, ku_adresse1,
        ku_adresse2, ku_postnummer, poststed, ku_telefon, or_ra_id, ol_pr_id, ol_ob_id,
        or_mvaberegnes, or_arbeid, or_arbeideksmva, or_frakt, or_frakteksmva, or_rabatt,
        or_rabatteksmva, ol_mvakode, vg_salgskonto, vg_salgskonto_fritt, gruppesum, gruppesumeksmva,
        vg_navn, bt_dagerkreditt, or_mvasum;
    static TKolonner Fra(const QSqlRecord &rad);
};

// The cash payments of the run's cash sales, read in one statement before the first
// invoice, so a run of many invoices does not ask once per invoice.
class TKontantbetalinger
{
public:
    void Les(platform::Connection &db, const std::vector<QSqlRecord> &rader, const TKolonner &k);
    // As AddPaymentPostings: one atCash posting per payment of the order.
    void AddPaymentPostings(int orId, QChar VatCode, TAccounts &accounts) const;

private:
    struct Betaling
    {
        double belop;
        QString konto; // the payment form's account; empty: cash or card by the form
        bool kontant;  // payment form 1
        QString navn;
        int avdeling;
    };
    QHash<int, std::vector<Betaling>> m_betalinger;
};

// One invoice of the run, from the first row of its order.
struct TBilag
{
    QSqlRecord rad;
    TKolonner k{};
    int orId = 0;
    int avdeling = 0;     // or_ra_id
    int dagerKreditt = 0; // bt_dagerkreditt
    int kuId = 0;
    QString fakturanr;
    QDate fakturadato, forfallsdato;
    // The two dates as the format writes them (TBilagsformat::datoformat).
    QString fakturadatoTekst, forfallTekst;
    double sumInklMva = 0; // OrdresumInklMva
    double T = 0;          // OrdresumInklMva + or_oreavrunding
    double betalt = 0;
    bool factoring = false; // a credit sale to a customer whose claims go to the factoring company
    // The customer as the customer and payment lines name it: the factoring company's
    // account and name for a factored invoice, the customer's own otherwise.
    QString kundekonto, navn, adresse1, adresse2, postnummer, poststed, telefon;
    QString kid;
    // The accounts of the run, with the defaults the format put into empty ones.
    TKontoOppsett kontoer;
    // The payments of the run's cash sales.
    std::shared_ptr<const TKontantbetalinger> betalinger;
    // The format's own values of the invoice (Agro's line counter).
    int teller = 0;
};

enum class TLinjetype { Kunde, Betaling, Postering };

struct TBilagslinje
{
    TLinjetype type = TLinjetype::Kunde;
    const TBilag *bilag = nullptr;
    const TAccountItem *post = nullptr; // posting lines only
};

// One field of a line: a fixed width (0: as it is) filled with `fyll` in front when it is
// "0" (numbers) or behind otherwise (texts), quoted or bare, and its value.
struct TFelt
{
    int nr = 0;
    int bredde = 0;
    char fyll = ' ';
    bool fnutt = false;
    std::function<QString(const TBilagslinje &)> kilde;
};
using TLinjeoppsett = std::vector<TFelt>;

// A constant field.
TFelt Fast(int nr, const char *verdi, bool fnutt = false, int bredde = 0, char fyll = ' ');

// The line of a layout: the fields in order, joined by "," (none after the last). A quoted
// value is cleaned first: a double quote inside would end the field and shift every later
// column, so it becomes an apostrophe, and line breaks become blanks; a comma inside the
// quotes stays. A comma in a bare field becomes a blank for the same reason. With a width
// the value is trimmed, cut and filled (PadField).
QString BilagsLinje(const TLinjeoppsett &oppsett, const TBilagslinje &linje);

// The options of the shared builder where the formats differ.
struct TPositivSalg
{
    bool debitorNetto = false;      // the debtor's amount without VAT is its amount
    bool debitorAvdeling = false;   // the debtor on the invoice's department
    bool avrundingNetto = false;    // the rounding's amount without VAT is its amount
    bool avrundingAvdeling = false; // the rounding on the invoice's department
    bool salgGruppenavn = true;     // the article group's name, else "Salgskonto"
};

// The postings of one row with positive sales: on the first row the debtor (journal only),
// the cash payments, the rounding and, when above 0.10 in absolute value, workshop
// material, freight and order discount; on every row the sales of the row's article group.
// Everything but the debtor goes into both lists.
// The payments come from `betalinger` when given, else from the database.
void BuildPositiveSalesPostings(platform::Connection &db, const QSqlRecord &rad, const TKolonner &k,
                                bool bFirstRecordInOrder, const TPositivSalg &valg,
                                TAccounts &journal, TAccounts &bilag,
                                const TKontantbetalinger *betalinger = nullptr);

// The rules of one voucher format.
struct TBilagsformat
{
    // The accounting program named in the notice of an invoice that is left out.
    QString program;
    // The factoring company's account and its name (IN_KLIENTKODE, IN_NAVISION_ADR); a
    // credit sale to a customer marked for transfer is posted on it when it is set.
    QString klientkode, klientnavn;
    // How the format writes the invoice and due dates.
    QString datoformat;
    // An invoice the format cannot take: the notice, empty when it can. The customer
    // number of more than 9 characters is checked for every format.
    std::function<QString(const TBilag &)> hoppOver;
    // Every row of an invoice that is written; the first writes the customer lines.
    std::function<void(TBilag &, const QSqlRecord &rad, bool forste)> rad;
    // After the invoice's last row: balancing and the posting lines; the voucher list is
    // emptied afterwards by the driver.
    std::function<void(TBilag &)> avslutt;
};

// The invoice's values from its first row; a factored invoice when `klientkode` is set.
TBilag LesBilag(const QSqlRecord &rad, const TKolonner &k, const QString &klientkode,
                const QString &klientnavn);

// "Fakturanr. … har et kundenummer på mer enn 9 siffer! …" naming the program.
QString KundenummerForLangt(const QString &fakturanr, const QString &program);

// The run of a voucher format: the frame's per-row and after-last hooks. An invoice left
// out is counted but has nothing in the file, the postings or the journal, and is not
// reported as written, so it is never marked.
void Bilagsvis(TEksportFormat &format, const TBilagsformat &bilagsformat,
               const std::function<TAccounts &()> &bilagsliste);
