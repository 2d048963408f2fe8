// The InfoEasy file: a customer record "8J" of 1279 characters per invoice, then per
// invoice its customer lines and posting lines, records "7" of 1075 characters, all in one
// batch. The customer texts of "8J" are in the OEM code page, everything else in
// Windows-1252, so a record is encoded field by field.

#include "accounting/Bilagsdriver.h"
#include "accounting/EksportFelt.h"
#include "accounting/Fastbredde.h"
#include "accounting/frmPelo9.h"

#include "foundation/Maindatamodule.h"
#include "orders/EksportFil.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "ui_frmPelo9.h"

#include <cmath>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One field: where it starts (from 1), its width, how it is filled ('l' left-aligned, 'r'
// right-aligned, 'k' a constant of exactly its width, blanks kept), whether it is written
// in the OEM code page, and its value.
struct TIeFelt
{
    // Counted in bytes of the finished record, from 1. IeRecord compares it with what has been
    // written so far, so when a field is moved or widened the positions after it must move too.
    int pos;
    int bredde;
    char justering;
    bool oem;
    QString verdi;
};

TIeFelt Tom(int pos, int bredde)
{
    return {pos, bredde, 'l', false, QString()};
}

TIeFelt Null(int pos, int bredde)
{
    return {pos, bredde, 'r', false, S("0")};
}

// The width comes from the literal itself, blanks included: "1" at 371 makes the next field start
// at 372. One blank more or less in a long constant shifts the rest of the record, and IeRecord
// then throws at the next field.
TIeFelt Konstant(int pos, const char *v)
{
    const QString t = S(v);
    return {pos, int(t.size()), 'k', false, t};
}

// Encodes the fields in the order of the list, without sorting them, so they must stand in rising
// position with no gap or overlap. Stretches without a value need a Tom field of their own.
QByteArray IeRecord(const std::vector<TIeFelt> &felter, int bredde)
{
    QByteArray ut;
    ut.reserve(bredde);
    for (const TIeFelt &f : felter) {
        // Checked before each field is added: after "8J" the record holds 2 bytes, so the next
        // field must say 3. A value whose encoded length differs from its width is thus caught at
        // the field after it.
        if (ut.size() + 1 != f.pos)
            throw platform::Error(S("InfoEasy: feltet i posisjon %1 står i posisjon %2")
                                      .arg(f.pos)
                                      .arg(ut.size() + 1));
        const QString v = f.justering == 'k'
                              ? f.verdi.leftJustified(f.bredde, QLatin1Char(' '), true)
                              : PadField(f.bredde, S(" "), f.verdi, f.justering == 'l');
        ut += f.oem ? ToOemText(v) : EksportFil::Koder(v);
    }
    // The last field has none after it to expose a wrong length, so the total is checked too. For
    // the customer record, the last field at 1030 with width 250 ends at 1279.
    if (ut.size() != bredde)
        throw platform::Error(S("InfoEasy: en post har %1 tegn").arg(ut.size()));
    return ut;
}

// A customer number or account of more than six characters would be cut: the short
// field is left blank (the value stands in full in its long field).
QString Seks(const QString &v)
{
    const QString t = v.trimmed();
    // Six characters still fit: "123456" is kept, while "1234567" gives an empty string and so a
    // blank field.
    return t.size() > 6 ? QString() : t;
}

} // namespace

// Writes one record per order, not per customer: two invoices to the same customer give two "8J"
// records.
void TfrmPelo9::WriteInfoEasyCustomers(EksportFil::Linjeskriver &fil,
                                       const std::vector<QSqlRecord> &rader)
{
    // Only the previous or_id is remembered, so the rows of an order must lie next to each other.
    // With the ids 7, 7, 9 the second row is passed over and two records are written; -999 stands
    // for no order yet.
    int forrige = -999;
    for (const QSqlRecord &r : rader) {
        const int orId = r.value(S("or_id")).toInt();
        if (orId == forrige)
            continue;
        forrige = orId;
        auto v = [&](const char *k) { return r.value(S(k)).toString(); };
        // The customer's texts with every comma a dash, in the OEM code page.
        auto oem = [&](int pos, int bredde, const char *k) {
            return TIeFelt{pos, bredde, 'l', true, CommaToDash(v(k))};
        };
        const QString kunde = v("or_ku_id");
        fil.Linje(IeRecord(
            {
                Konstant(1, "8J"),
                {3, 6, 'r', true, Seks(kunde)},
                oem(9, 15, "ku_navn"),
                oem(24, 30, "ku_navn"),
                oem(54, 30, "or_kunderef"),
                oem(84, 30, "ku_adresse1"),
                oem(114, 30, "ku_adresse2"),
                oem(144, 6, "ku_postnummer"),
                oem(150, 23, "poststed"),
                {173, 23, 'l', false, S("NOR")},
                oem(196, 13, "ku_telefon"),
                Tom(209, 13),
                Tom(222, 13),
                Tom(235, 13),
                Tom(248, 50),
                Tom(298, 4),
                Tom(302, 45),
                Tom(347, 18),
                Null(365, 6),
                Konstant(371, "1"),
                Tom(372, 13),
                Tom(385, 35),
                Konstant(420, "0          0   0 0     0J  .0002 0  .00     0"),
                Tom(465, 25),
                Null(490, 9),
                {499, 14, 'r', false, S(".00")},
                {513, 9, 'r', false, kunde},
                Null(522, 9),
                Tom(531, 2),
                Tom(533, 13),
                Tom(546, 50),
                Tom(596, 50),
                Tom(646, 50),
                Tom(696, 50),
                Tom(746, 15),
                Tom(761, 100),
                Tom(861, 50),
                Tom(911, 14),
                Tom(925, 34),
                Tom(959, 11),
                Null(970, 9),
                Konstant(979, "0"),
                Tom(980, 50),
                {1030, 250, 'l', false, v("ku_epost")},
            },
            1279));
    }
}

// Customer lines and ordinary postings share this layout, and kundelinje makes the difference: a
// customer line repeats the invoice number at 22, has the due date at 39 and "R" at 50. A posting
// leaves the first two blank and has "H".
void TfrmPelo9::WriteInfoEasyLine(EksportFil::Linjeskriver &fil, int bunt, double belop,
                                  bool kundelinje, const QDate &fakturadato, QChar mva,
                                  const QString &avdeling, const QString &fakturanr,
                                  const QString &bilagstype, const QString &konto,
                                  const QDate &forfall, const QString &tekst)
{
    // The same text goes in at 101 and 128. The sign is taken as it comes, so the caller must
    // already have negated what is to be a credit.
    const QString beloep = FormatExportAmount(belop);
    const QString m(mva);
    // For 5 March 2024 the date fields get "2024", "3" and "20240305"; the month is given without
    // a leading zero.
    fil.Linje(IeRecord(
        {
            Konstant(1, "7"),
            {2, 5, 'r', false, QString::number(bunt)},
            {7, 4, 'l', false, fakturadato.toString(S("yyyy"))},
            {11, 2, 'r', false, QString::number(fakturadato.month())},
            {13, 9, 'r', false, fakturanr},
            {22, 9, 'r', false, kundelinje ? fakturanr : QString()},
            {31, 8, 'l', false, fakturadato.toString(S("yyyyMMdd"))},
            {39, 8, 'l', false, kundelinje ? forfall.toString(S("yyyyMMdd")) : QString()},
            {47, 2, 'l', false, bilagstype},
            {49, 1, 'l', false, m},
            {50, 1, 'l', false, kundelinje ? S("R") : S("H")},
            {51, 6, 'r', false, Seks(konto)},
            {57, 3, 'r', false, avdeling},
            Konstant(60, "     0     0     0                      0"),
            {101, 14, 'r', false, beloep},
            Konstant(115, "NOK   100.000"),
            {128, 14, 'r', false, beloep},
            Konstant(142, "Fra Molvex       0     0        0      .00     0  0    .00 0"),
            Tom(202, 14),
            {216, 32, 'l', false, tekst},
            Tom(248, 6),
            Konstant(254, "0"),
            Null(255, 6),
            Null(261, 3),
            Null(264, 6),
            Null(270, 6),
            Null(276, 6),
            Tom(282, 14),
            Null(296, 6),
            Null(302, 6),
            Null(308, 9),
            Tom(317, 190),
            Tom(507, 18),
            Konstant(525, "0"),
            Konstant(526, " "),
            Konstant(527, "0"),
            Tom(528, 18),
            Tom(546, 50),
            Tom(596, 100),
            Null(696, 7),
            Null(703, 6),
            Tom(709, 50),
            {759, 3, 'r', false, m},
            {762, 3, 'r', false, m},
            Tom(765, 20),
            Tom(785, 20),
            Null(805, 9),
            Null(814, 9),
            Null(823, 9),
            Null(832, 9),
            {841, 9, 'r', false, konto},
            {850, 9, 'r', false, avdeling},
            Null(859, 9),
            Null(868, 9),
            Null(877, 9),
            Null(886, 9),
            Null(895, 9),
            Null(904, 9),
            Null(913, 9),
            Null(922, 9),
            Null(931, 9),
            {940, 15, 'r', false, S(".00")},
            Tom(955, 20),
            Tom(975, 12),
            {987, 9, 'r', false, S("100.00")},
            Tom(996, 20),
            Tom(1016, 20),
            Tom(1036, 20),
            Tom(1056, 20),
        },
        1075));
}

// Writes the customer lines straight away, then gathers the other postings in AccountsVisma,
// balances them and writes what is left after the filter. Needs at least one row, since the
// figures for the whole invoice are read from the first.
void TfrmPelo9::BuildInfoEasyPostings(EksportFil::Linjeskriver &fil, TEksportDriver &d, int bunt,
                                      const std::vector<QSqlRecord> &rader, const TKolonner &k,
                                      const TKontantbetalinger &betalinger)
{
    const QSqlRecord &rad = rader.front();
    auto v = [&](int f) { return rad.value(f).toString(); };
    const double T =
        rad.value(k.ordresuminklmva).toDouble() + rad.value(k.or_oreavrunding).toDouble();
    const double betalt = rad.value(k.or_betalt).toDouble();
    // The sign of the total decides the type for all lines of the invoice, the payment line
    // included. A total of exactly 0 gets "03".
    const QString type = T < 0 ? S("04") : S("03");
    const QDate fdato = rad.value(k.or_fakturadato).toDate();
    const QDate forfall = rad.value(k.or_forfallsdato).toDate();
    const QString fakturanr = v(k.or_fakturanr);
    const QString kunde = v(k.or_ku_id);
    const QString avdeling = v(k.or_ra_id);
    WriteInfoEasyLine(fil, bunt, T, true, fdato, QLatin1Char('0'), avdeling, fakturanr, type, kunde,
                      forfall, v(k.kid));
    // A payment is a second customer line with the sign turned: an invoice of 1250 paid in full
    // gives 1250 and -1250. The absolute value is tested so that a negative payment is written
    // too.
    if (std::fabs(betalt) > 0.1)
        WriteInfoEasyLine(fil, bunt, -betalt, true, fdato, QLatin1Char('0'), avdeling, fakturanr,
                          type, kunde, forfall, QString());
    // AccountsVisma holds one invoice at a time. Postings left in it would be balanced and written
    // again with the next invoice.
    AccountsVisma->Clear();
    // The output VAT of the invoice, in the voucher only; it is not written.
    const double mva = rad.value(k.or_mvasum).toDouble();
    for (size_t n = 0; n < rader.size(); ++n) {
        BuildNegatedSalesPostings(rader[n], k, n == 0, betalinger, *AccountsVisma);
        // or_mvasum covers the whole invoice, so it is added on the first row only; once per row
        // would multiply it. The type atOther is what makes the writing loop below pass it over.
        if (n == 0)
            AccountsVisma->AddToAccount(-mva, -mva, AccountsVisma->oppsett().UtgMva, S("Mva"),
                                        QLatin1Char('0'), atOther, rad.value(k.or_ra_id).toInt(),
                                        rad.value(k.ol_pr_id).toInt(),
                                        rad.value(k.ol_ob_id).toString());
        // Accounts grows through the whole run and is what PrintExportJournals prints afterwards.
        // It is built separately from the lines of the file, so a change to one does not reach the
        // other.
        BuildInvoicePostings(*Maindatamodule->dbMain, rader[n], n == 0, *Accounts);
    }
    // T is the total of the whole invoice, so the rows and the VAT must be in first. With sales of
    // 1000 and VAT of 250 the list holds -1000 and -250 against a T of 1250.
    BalanceVoucherByText(*AccountsVisma, T);
    const QString debitor = Accounts->oppsett().Debitorer;
    for (const TAccountItem &p : *AccountsVisma) {
        if (p.AccountType == atOther || p.fAmount == 0 || ErDebitorpost(p, debitor))
            continue;
        WriteInfoEasyLine(fil, bunt, p.fAmount, false, fdato, p.fVatCode,
                          p.fDepartment > 0 ? QString::number(p.fDepartment) : QString(), fakturanr,
                          type, p.fAccount, forfall, QString());
    }
    AccountsVisma->Clear();
    // Reported once per invoice, after its lines. KjorEksport reads the written orders back from
    // the driver to choose the journal rows, and MarkInvoicesExported uses them with the
    // customers.
    d.Skrevet(rad.value(k.or_id).toInt(), rad.value(k.or_ku_id).toInt());
}

void TfrmPelo9::btnInfoEasyClick()
{
    // One batch number per run, taken before the file is made (also when nothing is
    // selected or the file cannot be made).
    const int bunt = Maindatamodule->GetID(S("RA_BUNT"), S("Regnskap buntnr."));
    // Shared because the callbacks below each hold on to the file. It is created before
    // KjorEksport, so a failure here goes to the guard around the button click and no run is
    // started.
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TEksportFormat f;
    f.journalSkrevne = true;
    // Cash and card must get "1900" before NegertSalgKontoer is called, as that puts "1910" into
    // those still empty. Accounts the user has filled in are left alone.
    f.kontoer = [](TKontoOppsett &k) {
        if (k.Kontant.trimmed().isEmpty())
            k.Kontant = S("1900");
        if (k.Kort.trimmed().isEmpty())
            k.Kort = S("1900");
        if (k.UtgMva.trimmed().isEmpty())
            k.UtgMva = S("2700");
        NegertSalgKontoer(k);
    };
    f.commitFiler = [fil] { fil->commit(); };
    // The customer records are written in the start callback, from the rows of the whole
    // selection, so they stand ahead of the first posting line in the file.
    Fakturavis(
        f,
        [this, fil, bunt](TEksportDriver &d, const std::vector<QSqlRecord> &rader,
                          const TKolonner &k, const TKontantbetalinger &b) {
            BuildInfoEasyPostings(*fil, d, bunt, rader, k, b);
        },
        [this, fil](TEksportDriver &d) { WriteInfoEasyCustomers(*fil, d.rader()); }, {});
    f.epost = [this] {
        SendExportMail(EksportfilPath, ui->cbFakturajournal->isChecked(), true, QString());
    };
    // The dialog closes only after a completed run; after an error it stays open so that the user
    // can try again.
    if (KjorEksport(f))
        accept();
}
