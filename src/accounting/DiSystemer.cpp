// The DI-Systemer file: records of 80 characters. Three customer records per selection
// row, the batch header, and per invoice the customer posting pair followed by a pair for
// each of its postings. Each record is a table of (position, width, fill, value).

#include "accounting/Bilagsdriver.h"
#include "accounting/EksportFelt.h"
#include "accounting/Fastbredde.h"
#include "accounting/frmPelo9.h"

#include "foundation/Maindatamodule.h"
#include "orders/EksportFil.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmPelo9.h"

#include <QSet>
#include <cmath>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One field of a record: where it starts (counted from 1), its width, its fill ('0'
// numbers right-aligned, ' ' texts left-aligned, 'h' texts right-aligned) and its value.
struct TDiFelt
{
    int pos;
    int bredde;
    char fyll;
    QString verdi;
};

// Builds one record by laying the fields end to end. Before each field the length so far plus one
// must equal its stated position, so after {1, 8} the next field must say 9. A gap, an overlap or
// a wrong width throws instead of shifting the columns that follow.
QString DiRecord(std::initializer_list<TDiFelt> felter)
{
    QString ut;
    ut.reserve(80);
    for (const TDiFelt &f : felter) {
        if (ut.size() + 1 != f.pos)
            throw platform::Error(S("DI-Systemer: feltet i posisjon %1 står i posisjon %2")
                                      .arg(f.pos)
                                      .arg(ut.size() + 1));
        if (f.fyll == '0')
            ut += PadField(f.bredde, S("0"), f.verdi, false);
        else
            ut += PadField(f.bredde, S(" "), f.verdi, f.fyll == ' ');
    }
    // The position test looks at what comes before a field, so the width of the last one is
    // checked here. Hence the blank filler that ends each record, such as {62, 19}: 61 + 19 = 80.
    if (ut.size() != 80)
        throw platform::Error(S("DI-Systemer: en post har %1 tegn").arg(ut.size()));
    return ut;
}

// Whole øre of the absolute value, rounded, in eleven digits.
qint64 Ore(double v)
{
    return std::llround(RoundHalfAwayFromZero(std::fabs(v), 2) * 100.0);
}

// Takes øre and drops the sign, so -125050 becomes "00000125050". The caller has to show the sign
// in another way, as WriteDiPosting does with its debit and credit columns.
QString DiBelop(qint64 ore)
{
    return QString::number(std::llabs(ore)).rightJustified(11, QLatin1Char('0'));
}

// 7 March 2024 becomes "240307". A null or invalid date gives an empty text, which leaves the
// field blank.
QString DiDato(const QVariant &v)
{
    return v.toDate().toString(S("yyMMdd"));
}

// The VAT code of a posting record.
QString DiMva(const QString &kode)
{
    if (kode == S("0"))
        return S("09");
    if (kode == S("3"))
        return S("01");
    return kode;
}

// These texts are both printed and compared: WriteDiPosting recognises a credit note by
// kKreditnota. The text field is 15 wide, and "Utg. kreditnota" fills it exactly.
const char *const kFaktura = "Utg. faktura";
const char *const kKreditnota = "Utg. kreditnota";

} // namespace

// Writes the same three records for each row of the selection, so a customer is repeated when an
// invoice has several rows or the customer has several invoices. Rows of invoices in utelatte are
// passed over, which keeps customers without postings out of the file unless another invoice
// brings them in.
void TfrmPelo9::WriteDiCustomers(EksportFil::Linjeskriver &fil,
                                 const std::vector<QSqlRecord> &rader, const QSet<int> &utelatte)
{
    for (const QSqlRecord &r : rader) {
        if (utelatte.contains(r.value(S("or_id")).toInt()))
            continue;
        auto v = [&](const char *k) { return r.value(S(k)).toString(); };
        fil.Linje(DiRecord({{1, 8, ' ', S("31111001")},
                            {9, 8, '0', v("or_ku_id")},
                            {17, 5, ' ', S("00000")},
                            {22, 30, ' ', v("ku_navn")},
                            {52, 10, ' ', S("000000000+")},
                            {62, 19, ' ', QString()}}));
        fil.Linje(DiRecord({{1, 8, ' ', S("31111010")},
                            {9, 30, ' ', QString()},
                            {39, 3, ' ', S("000")},
                            {42, 30, ' ', v("ku_adresse1")},
                            {72, 9, ' ', QString()}}));
        fil.Linje(DiRecord({{1, 8, ' ', S("31111011")},
                            {9, 30, ' ', v("ku_adresse2")},
                            {39, 30, ' ', v("postnrogsted")},
                            {69, 12, ' ', QString()}}));
    }
}

void TfrmPelo9::WriteDiBatchHeader(EksportFil::Linjeskriver &fil,
                                   const std::vector<QSqlRecord> &rader, const QSet<int> &utelatte)
{
    // The period ends on the last day of the month of the latest invoice date.
    QDate siste;
    qint64 total = 0;
    // Holds the order id of the previous row. Skipping repeats this way relies on the rows of an
    // invoice standing next to each other in the selection; if they were scattered, the invoice
    // would be added to the total more than once.
    int forrige = -999;
    for (const QSqlRecord &r : rader) {
        const QDate d = r.value(S("or_fakturadato")).toDate();
        // Dates are read before the two skips below, so each row takes part in finding the latest
        // one.
        if (d.isValid() && (!siste.isValid() || d > siste))
            siste = d;
        const int orId = r.value(S("or_id")).toInt();
        if (orId == forrige)
            continue;
        forrige = orId;
        if (utelatte.contains(orId))
            continue;
        // The total of the customer pairs as written: each invoice's T + R in øre, signed.
        const double T =
            r.value(S("ordresuminklmva")).toDouble() + r.value(S("or_oreavrunding")).toDouble();
        // Ore drops the sign, so it is put back here. An invoice of 1250.00 and a credit note of
        // -250.00 give 125000 - 25000 = 100000. Rounding each invoice before adding keeps the
        // total equal to the sum of the written amounts.
        total += (T < 0 ? -1 : 1) * Ore(T);
    }
    // A latest date of 10 February 2024 gives "2402" and 29 days, thus "240229". With no valid
    // date in the selection the fixed "991231" is used.
    const QString periode =
        siste.isValid()
            ? siste.toString(S("yyMM")) +
                  QString::number(siste.daysInMonth()).rightJustified(2, QLatin1Char('0'))
            : S("991231");
    // The same total goes into both amount fields, without its sign.
    fil.Linje(DiRecord({{1, 8, ' ', S("11119901")},
                        {9, 6, ' ', periode},
                        {15, 5, ' ', S("00000")},
                        {20, 6, ' ', platform::ShopClock::today().toString(S("yyMMdd"))},
                        {26, 2, ' ', S("01")},
                        {28, 15, ' ', S("Fra Molvex")},
                        {43, 11, '0', DiBelop(total)},
                        {54, 11, '0', DiBelop(total)},
                        {65, 16, ' ', QString()}}));
}

// Writes one posting as two records: the first carries the voucher details, the second the account
// and amount. belop is signed, positive for debit. With kundepar set, the department is left as
// zeros and the VAT code is "09" whatever the caller passes.
void TfrmPelo9::WriteDiPosting(EksportFil::Linjeskriver &fil, const QString &avdeling, double belop,
                               const QString &fakturanr, const QString &fakturadato,
                               const QString &tekst, const QString &konto, const QString &mva,
                               const QString &forfall, const QString &kid, bool kundepar)
{
    const TKontoOppsett &k = Accounts->oppsett();
    // The credit note text is tested first. Types "04" and "03" need both the text "Innbetaling"
    // and the card or cash account from the setup, so the customer side of a payment, whose konto
    // is the customer number, normally stays "01".
    QString type = S("01");
    if (tekst == S(kKreditnota))
        type = S("02");
    else if (!kundepar && tekst == S("Innbetaling") && konto == k.Kort)
        type = S("04");
    else if (!kundepar && tekst == S("Innbetaling") && konto == k.Kontant)
        type = S("03");
    fil.Linje(DiRecord({{1, 8, ' ', S("11119902")},
                        {9, 2, ' ', type},
                        {11, 6, '0', fakturanr},
                        {17, 6, ' ', fakturadato},
                        {23, 6, ' ', forfall},
                        {29, 2, '0', kundepar ? S("09") : mva},
                        {31, 15, ' ', tekst},
                        {46, 9, ' ', S("000000000")},
                        {55, 25, 'h', kid},
                        {80, 1, ' ', QString()}}));
    // The amount is written unsigned, so the column of the account tells the side. -1000.00 on
    // account 3000 leaves the debit account as zeros, puts "00003000" in the credit account and
    // writes 00000100000. Zero counts as credit.
    const bool debet = belop > 0;
    fil.Linje(DiRecord({{1, 8, ' ', S("11119903")},
                        {9, 5, '0', kundepar ? QString() : avdeling},
                        {14, 8, '0', debet ? konto : QString()},
                        {22, 8, '0', debet ? QString() : konto},
                        {30, 11, '0', DiBelop(Ore(belop))},
                        {41, 40, ' ', QString()}}));
}

// The customer's own posting for an invoice: konto is the customer number and belop the invoice
// total including rounding.
void TfrmPelo9::WriteDiInvoicePosting(EksportFil::Linjeskriver &fil, double belop,
                                      const QString &fakturanr, const QString &fakturadato,
                                      const QString &tekst, const QString &konto,
                                      const QString &forfall, const QString &kid)
{
    WriteDiPosting(fil, QString(), belop, fakturanr, fakturadato, tekst, konto, S("09"), forfall,
                   kid, true);
}

// Writes one invoice; rader holds its rows and must not be empty, since the voucher details come
// from the first. A sale of 1250.00 gives the customer +1250.00, then for instance -1000.00 sales
// and -250.00 VAT, so that the voucher sums to zero.
void TfrmPelo9::BuildDiPostings(EksportFil::Linjeskriver &fil, TEksportDriver &d,
                                const std::vector<QSqlRecord> &rader, const TKolonner &k,
                                const TKontantbetalinger &betalinger)
{
    const QSqlRecord &rad = rader.front();
    auto v = [&](int f) { return rad.value(f).toString(); };
    const double sum = rad.value(k.ordresuminklmva).toDouble();
    const double T = sum + rad.value(k.or_oreavrunding).toDouble();
    // The text follows the sum before øre rounding; a sum of zero counts as an invoice.
    const QString tekst = sum < 0 ? S(kKreditnota) : S(kFaktura);
    const QString fakturanr = v(k.or_fakturanr);
    const QString fdato = DiDato(rad.value(k.or_fakturadato));
    const QString forfall = DiDato(rad.value(k.or_forfallsdato));
    const QString kid = v(k.kid);
    const QString kunde = v(k.or_ku_id);
    WriteDiInvoicePosting(fil, T, fakturanr, fdato, tekst, kunde, forfall, kid);
    // AccountsVisma is shared by the form, so it is emptied before and after use; leftovers would
    // be written on the wrong invoice.
    AccountsVisma->Clear();
    for (size_t n = 0; n < rader.size(); ++n) {
        // Both calls are told which row is the first. AccountsVisma is what this file is written
        // from, while Accounts is filled alongside and is not cleared here.
        BuildNegatedSalesPostings(rader[n], k, n == 0, betalinger, *AccountsVisma);
        BuildInvoicePostings(*Maindatamodule->dbMain, rader[n], n == 0, *Accounts);
    }
    // The sales are credits: their rounded parts must give -T.
    BalanceVoucherRounded(*AccountsVisma, T);
    const QString debitor = Accounts->oppsett().Debitorer;
    for (const TAccountItem &p : *AccountsVisma) {
        // The customer side was written from T above, so debtor postings are skipped to avoid
        // counting it twice. Payments wait for the next loop, and zero amounts give no records.
        if (p.AccountType == atCash || p.fAmount == 0 || ErDebitorpost(p, debitor))
            continue;
        WriteDiPosting(fil, p.fDepartment > 0 ? QString::number(p.fDepartment) : QString(),
                       p.fAmount, fakturanr, fdato, tekst, p.fAccount, DiMva(QString(p.fVatCode)),
                       forfall, kid, false);
    }
    for (const TAccountItem &p : *AccountsVisma) {
        if (p.AccountType != atCash || p.fAmount == 0 || ErDebitorpost(p, debitor))
            continue;
        // A payment becomes two postings that cancel each other: 500.00 in cash credits the
        // customer with -500.00 and debits the payment account with +500.00. The invoice postings
        // above therefore balance without it.
        WriteDiPosting(fil, QString(), -p.fAmount, fakturanr, fdato, p.fAccountName, kunde, S("09"),
                       forfall, kid, false);
        WriteDiPosting(fil, QString(), p.fAmount, fakturanr, fdato, p.fAccountName, p.fAccount,
                       S("09"), forfall, kid, false);
    }
    AccountsVisma->Clear();
    // Reached after the invoice's records have been written without an exception. Invoices in
    // utelatte do not get this far.
    d.Skrevet(rad.value(k.or_id).toInt(), rad.value(k.or_ku_id).toInt());
}

// The invoices the file cannot take: an invoice number of more than six digits would be
// cut and land on another voucher, a customer number of more than eight on another
// customer. Each is named once.
QSet<int> TfrmPelo9::DiUtelatte(const std::vector<QSqlRecord> &rader)
{
    QSet<int> ut;
    int forrige = -999;
    for (const QSqlRecord &r : rader) {
        const int orId = r.value(S("or_id")).toInt();
        if (orId == forrige)
            continue;
        forrige = orId;
        // Lengths are measured on trimmed text, so surrounding spaces do not count. "123456"
        // passes and "1234567" is left out. An invoice that fails both tests gets the message
        // about the invoice number.
        const QString nr = r.value(S("or_fakturanr")).toString().trimmed();
        const QString kunde = r.value(S("or_ku_id")).toString().trimmed();
        QString melding;
        if (nr.size() > 6)
            melding = S("Fakturanr. ") + nr +
                      S(" har et fakturanummer på mer enn 6 siffer! Bilaget blir ikke "
                        "eksportert, da DI-Systemer kan maks ha 6 siffer i fakturanummer! Noter "
                        "fakturanummeret, og før det manuelt!");
        else if (kunde.size() > 8)
            melding = S("Fakturanr. ") + nr +
                      S(" har et kundenummer på mer enn 8 siffer! Bilaget blir ikke eksportert, "
                        "da DI-Systemer kan maks ha 8 siffer i kundenummer! Noter "
                        "fakturanummeret, og før det manuelt!");
        if (melding.isEmpty())
            continue;
        // Stored by order id, the key that the customer records, the batch header and the invoice
        // callback look up. All three must use the same set, or the header total would differ from
        // the postings.
        ut.insert(orId);
        platform::showMessage(melding);
    }
    return ut;
}

void TfrmPelo9::btnTilDiClick()
{
    // The file and the set are held by shared pointers because several callbacks stored in f work
    // on the same objects.
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    auto utelatte = std::make_shared<QSet<int>>();
    TEksportFormat f;
    f.journalSkrevne = true;
    f.kontoer = NegertSalgKontoer;
    f.commitFiler = [fil] { fil->commit(); };
    Fakturavis(
        f,
        [this, fil, utelatte](TEksportDriver &d, const std::vector<QSqlRecord> &rader,
                              const TKolonner &k, const TKontantbetalinger &b) {
            // The set has to be filled by the callback below before this test means anything;
            // until then it is empty and lets each invoice through.
            if (!utelatte->contains(rader.front().value(k.or_id).toInt()))
                BuildDiPostings(*fil, d, rader, k, b);
        },
        [this, fil, utelatte](TEksportDriver &d) {
            *utelatte = DiUtelatte(d.rader());
            // The customer records come first and the batch header after them, ahead of the
            // invoice postings.
            WriteDiCustomers(*fil, d.rader(), *utelatte);
            WriteDiBatchHeader(*fil, d.rader(), *utelatte);
        },
        {});
    f.epost = [this] {
        SendExportMail(EksportfilPath, ui->cbFakturajournal->isChecked(), true, QString());
    };
    // The dialog closes when the export reports success and otherwise stays open.
    if (KjorEksport(f))
        accept();
}
