// The fixed-width accounting files: Pelo9 (one customer line per invoice and the run's
// postings summed at the end) and Visma Scenario / Zirius (a voucher per invoice). Each
// line is a table of fields (position by order, width, fill, source); a value longer
// than its field is cut, a shorter one filled.

#include "accounting/Fastbredde.h"

#include "accounting/Bilagsdriver.h"
#include "accounting/EksportFelt.h"
#include "accounting/frmPelo9.h"

#include "foundation/Maindatamodule.h"
#include "orders/EksportFil.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "ui_frmPelo9.h"

#include <cmath>
#include <optional>

namespace {

// Reads the literal as UTF-8, so the Norwegian letters in account names and messages such as
// "Øreavrunding" come out right. ErDebitorpost compares a name made here with one stored in a
// posting, so both have to be built from the same text.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One line of a fixed-width file: the side it books and the values of that side's group.
struct TFastLinje
{
    // Not owned, and read without a null check by the field sources. It has to be set, and the row
    // has to stay alive, until FastLinje has returned.
    const QSqlRecord *rad = nullptr; // the row the invoice fields come from
    // Picks which of the two groups is filled. The amount field is written without sign, so this
    // flag is what tells a debit from a credit in the line.
    bool debet = true;
    QString kundenr, konto;
    QChar mva = QLatin1Char(' ');
    QString avdeling, prosjekt;
    double belop = 0;
    QString bilagstype;
    // A line is a customer line when its customer number is not blank.
    bool kundelinje() const { return !kundenr.trimmed().isEmpty(); }
};

// One field: its width and fill ("0" in front, " " behind; '-' for a value that has its
// width by construction, filled with blanks all the same so the line keeps its width).
struct TFastFelt
{
    // The field's number in the layout, for the reader of the table. FastLinje places fields by
    // their order in the vector, so changing a number moves nothing, while inserting an entry
    // shifts every field after it.
    int nr = 0;
    int bredde = 0;
    char fyll = ' ';
    // Called for each line without a check, so every field needs a source, even one that returns
    // an empty text. An empty std::function would throw in the middle of a line.
    std::function<QString(const TFastLinje &)> kilde;
};
using TFastOppsett = std::vector<TFastFelt>;

// The sum of the widths is the length of the finished line: 191 characters for Pelo9Linje and 433
// for ScenarioLinje. Useful as a check after a change to a table.
int Bredde(const TFastOppsett &o)
{
    int n = 0;
    for (const TFastFelt &f : o)
        n += f.bredde;
    return n;
}

// Joins the fields in table order with no separator, so a position in the line depends on every
// width before it. A source that returns nothing still takes its full width: a missing due date
// gives an empty text and therefore blanks, and the fields behind it stay in place.
QString FastLinje(const TFastOppsett &oppsett, const TFastLinje &l)
{
    QString ut;
    ut.reserve(Bredde(oppsett));
    // The mark '-' is only a note in the table and must not reach the file, so it is turned into a
    // blank before padding.
    for (const TFastFelt &f : oppsett)
        ut += PadFieldByFill(f.bredde, QString(QLatin1Char(f.fyll == '-' ? ' ' : f.fyll)),
                             f.kilde(l));
    return ut;
}

// The width is taken from the text itself, so a constant such as "NOK" becomes three places wide.
// Changing the text to another length changes the length of the line. The text is copied into the
// source, since the tables live until the program ends.
TFastFelt Konst(int nr, const char *verdi)
{
    const QString v = S(verdi);
    return TFastFelt{nr, int(v.size()), '-', [v](const TFastLinje &) { return v; }};
}

TFastFelt Blank(int nr, int bredde)
{
    return TFastFelt{nr, bredde, ' ', [](const TFastLinje &) { return QString(); }};
}

// Looks the column up by name in the row. A name the row does not have gives an empty text rather
// than an error, so a misspelt column shows up as a field of fill characters.
QString verdi(const TFastLinje &l, const char *kolonne)
{
    return l.rad->value(S(kolonne)).toString();
}

// As verdi, but for dates: a null or unknown column gives an invalid date, and toString of that is
// empty.
QDate dato(const TFastLinje &l, const char *kolonne)
{
    return l.rad->value(S(kolonne)).toDate();
}

// A field of the customer block: the row's value on a customer line, else blanks.
TFastFelt Kundefelt(int nr, int bredde, const char *kolonne)
{
    // The source keeps the pointer to the column name, not a copy, and sits in a static table. The
    // name therefore has to be a string literal.
    return TFastFelt{nr, bredde, ' ', [kolonne](const TFastLinje &l) {
                         return l.kundelinje() ? verdi(l, kolonne) : QString();
                     }};
}

// The amount in hundredths or thousandths: the digits of it written with 2 or 3
// decimals, so without sign or separator.
QString Hundredeler(double v)
{
    // 1234.5 is written as "1234.50" and becomes "123450"; -1234.5 gives the same digits. Callers
    // must put the sign into the choice of debit or credit side.
    return DigitsOnly(FormatExportAmount(v));
}

QString Tusendeler(double v)
{
    // The same amount with three decimals: 1234.5 is written as "1234.500" and becomes "1234500".
    return DigitsOnly(FormatExportNumber(S("0.000"), v));
}

// The postings of one invoice as Pelo9 and Scenario build them: the debtor, the cash
// payments, the rounding, workshop material, freight and discount on the first row and
// the sales of every row, each with the invoice's department.
void FastbreddePosteringer(const std::vector<QSqlRecord> &rader, const TKolonner &c,
                           const TKontantbetalinger &betalinger, TAccounts &bilag)
{
    // The accounts come from the target's own setup, so the caller decides them by the TAccounts
    // it passes in.
    const TKontoOppsett &k = bilag.oppsett();
    // The rows must all belong to one invoice. Values of the order itself are repeated on each
    // row, so they are posted from the first one alone; an invoice with three article groups would
    // otherwise get its freight three times.
    for (size_t n = 0; n < rader.size(); ++n) {
        const QSqlRecord &rad = rader[n];
        auto d = [&](int f) { return rad.value(f).toDouble(); };
        auto i = [&](int f) { return rad.value(f).toInt(); };
        const int avdeling = i(c.or_ra_id);
        const int prosjekt = i(c.ol_pr_id);
        const QString objekt = rad.value(c.ol_ob_id).toString();
        if (n == 0) {
            // What the customer still owes: a total of 1000 with 0.40 in rounding and 400 paid
            // gives 600.40. The writers skip this posting, since they write the customer lines
            // themselves; ErDebitorpost recognises it by the account, or by type and name when the
            // account is blank.
            bilag.AddToAccount(d(c.ordresuminklmva) + d(c.or_oreavrunding) - d(c.or_betalt), 0,
                               k.Debitorer, S("Debitorer"), QLatin1Char(' '), atCash, avdeling, 0,
                               QString());
            betalinger.AddPaymentPostings(i(c.or_id), QLatin1Char(' '), bilag);
            bilag.AddToAccount(d(c.or_oreavrunding), 0, k.Oreavrunding, S("Øreavrunding"),
                               QLatin1Char('0'), atDecimalRounding, avdeling, 0, QString());
            // An order with a VAT code below 1 uses the VAT-free account for material, freight and
            // discount. Those three follow the order's code, while the sales further down follow
            // the code of each row.
            const bool fritt = i(c.or_mvaberegnes) < 1;
            const QChar ordreMva = QString::number(i(c.or_mvaberegnes)).at(0);
            if (d(c.or_arbeid) != 0)
                bilag.AddToAccount(d(c.or_arbeid), d(c.or_arbeideksmva),
                                   fritt ? k.VerkstedFritt : k.Verksted, S("Verkstedmateriell"),
                                   ordreMva, atSales, avdeling, prosjekt, objekt);
            if (d(c.or_frakt) != 0)
                bilag.AddToAccount(d(c.or_frakt), d(c.or_frakteksmva),
                                   fritt ? k.FraktFritt : k.Frakt, S("Frakt"), ordreMva, atSales,
                                   avdeling, prosjekt, objekt);
            // Posted with the opposite sign of the sales, so a discount of 100 becomes -100 and
            // lands on the debit side when the line is written.
            if (d(c.or_rabatt) != 0)
                bilag.AddToAccount(-d(c.or_rabatt), -d(c.or_rabatteksmva),
                                   fritt ? k.RabattFritt : k.Rabatt, S("Rabatter"), ordreMva,
                                   atSales, avdeling, prosjekt, objekt);
        }
        // The group's sum is the one amount that differs from row to row, so it is posted for each
        // row, the first included. Code 0 selects the VAT-free sales account of the article group
        // and code 3 the ordinary one, with '3' as the VAT character.
        const int mvakode = i(c.ol_mvakode);
        const QString konto = mvakode < 1 ? rad.value(c.vg_salgskonto_fritt).toString()
                                          : rad.value(c.vg_salgskonto).toString();
        bilag.AddToAccount(d(c.gruppesum), d(c.gruppesumeksmva), konto.trimmed(),
                           rad.value(c.vg_navn).toString(), QString::number(mvakode).at(0), atSales,
                           avdeling, prosjekt, objekt);
    }
}

// The file has five places for the customer number and the account: a longer one would
// be cut and booked on another customer or account, so the invoice is left out. The
// notice names the invoice and the value; empty when everything fits.
QString ForLangtFelt(const QString &fakturanr, const QString &kundenr, const TAccounts &bilag,
                     const QString &program)
{
    // Builds the one notice for both kinds of value; the word for the kind is used twice in it.
    auto melding = [&](const QString &hva, const QString &v) {
        return S("Fakturanr. ") + fakturanr + S(" har ") + hva + S(" ") + v +
               S(" med mer enn 5 siffer! Bilaget blir ikke eksportert, da ") + program +
               S(" kan maks ha 5 siffer i ") + hva +
               S("! Noter fakturanummeret, og før det "
                 "manuelt!");
    };
    // Lengths are counted without surrounding blanks: "10000" passes, "100000" is refused. The
    // first value that is too long ends the check, so a notice names one value even if several are
    // too long.
    if (kundenr.trimmed().size() > 5)
        return melding(S("kundenummer"), kundenr.trimmed());
    if (bilag.oppsett().Debitorer.trimmed().size() > 5)
        return melding(S("konto"), bilag.oppsett().Debitorer.trimmed());
    // Goes through the invoice's postings, so an account is tested only if this invoice really
    // books on it. The postings must be built before the check is made.
    for (const TAccountItem &p : bilag)
        if (p.fAccount.trimmed().size() > 5)
            return melding(S("konto"), p.fAccount.trimmed());
    return QString();
}

// ---- Pelo9

// The debit group (fields 7-11) or the credit group (12-16): the side the line books
// carries its values, the other the empty group.
std::vector<TFastFelt> Pelo9Gruppe(int forste, bool debetside)
{
    // Wraps a source so that it answers only for lines booking this group's side and gives the
    // empty text otherwise. Both groups can then stand in the same table, and exactly one of them
    // is filled for a given line.
    auto hvis = [debetside](const char *tom, std::function<QString(const TFastLinje &)> v) {
        const QString t = S(tom);
        return [debetside, t, v](const TFastLinje &l) { return l.debet == debetside ? v(l) : t; };
    };
    // Customer number before account here; ScenarioGruppe has them the other way round. The
    // sources cut to the field's width themselves, and an empty project or customer number is
    // filled to "00000".
    return {
        {forste, 5, '0', hvis("00000", [](const TFastLinje &l) { return l.kundenr.left(5); })},
        {forste + 1, 5, '0', hvis("00000", [](const TFastLinje &l) { return l.konto.left(5); })},
        {forste + 2, 1, ' ', hvis(" ", [](const TFastLinje &l) { return QString(l.mva); })},
        {forste + 3, 3, '0', hvis("000", [](const TFastLinje &l) { return l.avdeling.left(3); })},
        {forste + 4, 5, '0', hvis("00000", [](const TFastLinje &l) { return l.prosjekt.left(5); })},
    };
}

const TFastOppsett &Pelo9Linje()
{
    // Built at the first call and shared by every later line, so the sources must depend on
    // nothing but the TFastLinje they are handed.
    static const TFastOppsett oppsett = [] {
        TFastOppsett o{
            Konst(1, "00"),
            {2, 2, '-',
             [](const TFastLinje &l) { return dato(l, "or_fakturadato").toString(S("MM")); }},
            {3, 5, '0', [](const TFastLinje &l) { return verdi(l, "or_fakturanr"); }},
            {4, 6, '-',
             [](const TFastLinje &l) { return dato(l, "or_fakturadato").toString(S("ddMMyy")); }},
            {5, 2, '-',
             [](const TFastLinje &l) {
                 // Follows the total of the invoice the row belongs to, not the amount of the
                 // line: both customer lines of an invoice of 500 with a part payment get "1 ",
                 // and those of a credit note of -500 get "2 ".
                 return l.rad->value(S("ordresuminklmva")).toDouble() > 0 ? S("1 ") : S("2 ");
             }},
            {6, 6, '-',
             [](const TFastLinje &l) { return dato(l, "or_forfallsdato").toString(S("ddMMyy")); }},
        };
        // The two groups take the numbers 7 to 11 and 12 to 16, so the debit group has to be added
        // first for order and numbers to agree.
        for (auto &f : Pelo9Gruppe(7, true))
            o.push_back(f);
        for (auto &f : Pelo9Gruppe(12, false))
            o.push_back(f);
        o.push_back(Blank(17, 15));
        o.push_back({18, 10, '0', [](const TFastLinje &l) { return Hundredeler(l.belop); }});
        // Customer lines repeat their invoice number here. The summed postings stand for many
        // invoices and get zeros.
        o.push_back({19, 5, '0', [](const TFastLinje &l) {
                         return l.kundelinje() ? verdi(l, "or_fakturanr") : S("00000");
                     }});
        o.push_back(Konst(20, " "));
        o.push_back({21, 2, '-', [](const TFastLinje &l) {
                         return dato(l, "or_fakturadato").toString(S("yy"));
                     }});
        o.push_back(Kundefelt(22, 30, "ku_navn"));
        o.push_back(Kundefelt(23, 24, "ku_adresse1"));
        o.push_back(Kundefelt(24, 18, "ku_adresse2"));
        o.push_back(Kundefelt(25, 25, "postnrogsted"));
        return o;
    }();
    return oppsett;
}

// ---- Visma Scenario and Zirius

// The debit group (fields 7-13) or the credit group (14-20).
std::vector<TFastFelt> ScenarioGruppe(int forste, bool debetside)
{
    // The same switch as in Pelo9Gruppe. Department and project have an empty text on the unused
    // side, which the blank fill turns into ten spaces.
    auto hvis = [debetside](const char *tom, std::function<QString(const TFastLinje &)> v) {
        const QString t = S(tom);
        return [debetside, t, v](const TFastLinje &l) { return l.debet == debetside ? v(l) : t; };
    };
    return {
        {forste, 8, '0', hvis("00000000", [](const TFastLinje &l) { return l.konto.left(5); })},
        {forste + 1, 12, '0',
         hvis("000000000000", [](const TFastLinje &l) { return l.kundenr.left(5); })},
        {forste + 2, 1, ' ', hvis(" ", [](const TFastLinje &l) { return QString(l.mva); })},
        {forste + 3, 10, ' ', hvis("", [](const TFastLinje &l) { return l.avdeling.left(3); })},
        {forste + 4, 10, ' ', hvis("", [](const TFastLinje &l) { return l.prosjekt.left(5); })},
        Blank(forste + 5, 10),
        Blank(forste + 6, 10),
    };
}

const TFastOppsett &ScenarioLinje()
{
    static const TFastOppsett oppsett = [] {
        // Fields 2, 3 and 5 are the same invoice date in three formats. The format is held by
        // value, because the sources outlive this function.
        auto fdato = [](const char *format) {
            const QString f = S(format);
            return [f](const TFastLinje &l) { return dato(l, "or_fakturadato").toString(f); };
        };
        TFastOppsett o{
            Konst(1, "00000"),
            {2, 4, '-', fdato("yyyy")},
            {3, 2, '-', fdato("MM")},
            {4, 8, '0', [](const TFastLinje &l) { return verdi(l, "or_fakturanr"); }},
            {5, 8, '-', fdato("yyyyMMdd")},
            {6, 8, '-',
             [](const TFastLinje &l) {
                 return dato(l, "or_forfallsdato").toString(S("yyyyMMdd"));
             }},
        };
        for (auto &f : ScenarioGruppe(7, true))
            o.push_back(f);
        for (auto &f : ScenarioGruppe(14, false))
            o.push_back(f);
        o.push_back({21, 10, '0', [](const TFastLinje &l) { return verdi(l, "or_fakturanr"); }});
        o.push_back({22, 2, '0', [](const TFastLinje &l) { return l.bilagstype; }});
        o.push_back(Blank(23, 20));
        // Fields 24 and 26 carry the same amount in two scales: 250 gives "25000" here and
        // "250000" in field 26, each with zeros in front. Neither has a sign.
        o.push_back({24, 12, '0', [](const TFastLinje &l) { return Hundredeler(l.belop); }});
        // The empty text with zero fill comes out as eleven zeros.
        o.push_back({25, 11, '0', [](const TFastLinje &) { return QString(); }});
        o.push_back({26, 13, '0', [](const TFastLinje &l) { return Tusendeler(l.belop); }});
        o.push_back(Konst(27, "NOK"));
        o.push_back(Kundefelt(28, 25, "kid"));
        o.push_back(Konst(29, "00000"));
        o.push_back(Kundefelt(30, 35, "ku_navn"));
        o.push_back(Kundefelt(31, 35, "ku_adresse1"));
        o.push_back(Kundefelt(32, 35, "ku_adresse2"));
        o.push_back(Blank(33, 35));
        o.push_back(Kundefelt(34, 8, "ku_postnummer"));
        o.push_back(Kundefelt(35, 27, "poststed"));
        return o;
    }();
    return oppsett;
}

} // namespace

// Turns the row-by-row walk of the driver into one call per invoice. Rows are gathered until the
// first row of the next order arrives, then handed over together; the last invoice has no such row
// and is handed over after the walk. Both `start` and `slutt` may be empty.
void Fakturavis(TEksportFormat &format, const TFakturaRader &faktura,
                const std::function<void(TEksportDriver &)> &start,
                const std::function<void(TEksportDriver &)> &slutt)
{
    // Shared between the two callbacks set below, which go on living in the format after this
    // function has returned. It is not reset, so a format prepared here serves one run.
    struct Tilstand
    {
        std::vector<QSqlRecord> rader;
        std::optional<TKolonner> k;
        TKontantbetalinger betalinger;
        bool startet = false;
    };
    auto st = std::make_shared<Tilstand>();
    // Runs `start` once, from whichever callback comes first. A selection without rows reaches it
    // through etterSiste.
    auto begynn = [st, start](TEksportDriver &d) {
        if (st->startet)
            return;
        st->startet = true;
        if (start)
            start(d);
    };
    // Does nothing when no rows are waiting, which is the case at the very first order. The rows
    // are cleared after the call, so `faktura` must not keep references to them.
    auto tom = [st, faktura](TEksportDriver &d) {
        if (!st->rader.empty())
            faktura(d, st->rader, *st->k, st->betalinger);
        st->rader.clear();
    };
    format.perRad = [st, tom, begynn](TEksportDriver &d, const QSqlRecord &rad, bool forste) {
        // The column positions and the payments of all orders are read once, at the first row.
        // Later rows are read by position, so they must have the same columns as the first.
        // Without a database connection the payments stay empty.
        if (!st->k) {
            st->k = TKolonner::Fra(rad);
            if (Maindatamodule && Maindatamodule->dbMain)
                st->betalinger.Les(*Maindatamodule->dbMain, d.rader(), *st->k);
        }
        begynn(d);
        // The waiting invoice must be handed over before the new row is added, or that row would
        // be booked on the previous customer.
        if (forste)
            tom(d);
        st->rader.push_back(rad);
    };
    // The last invoice goes before `slutt`, since Pelo9 writes its sums there and would otherwise
    // leave that invoice out of them.
    format.etterSiste = [tom, begynn, slutt](TEksportDriver &d) {
        begynn(d);
        tom(d);
        if (slutt)
            slutt(d);
    };
}

// Tells the debtor posting from the others, so that the customer lines are not written a second
// time as a posting.
bool ErDebitorpost(const TAccountItem &p, const QString &debitor)
{
    if (p.fAccount != debitor)
        return false;
    // With no debtor account set, an article group without a sales account has the same blank
    // account. Type and name then decide: a blank posting of type atSales is kept, the atCash one
    // called "Debitorer" is skipped.
    return !debitor.trimmed().isEmpty() ||
           (p.AccountType == atCash && p.fAccountName == S("Debitorer"));
}

// Fills in accounts for the formats that post with BuildNegatedSalesPostings, changing the setup
// in place. An account that is already set is kept; one of blanks counts as not set. The debtor
// account is left as it is.
void NegertSalgKontoer(TKontoOppsett &k)
{
    auto std_ = [](QString &konto, const char *v) {
        if (konto.trimmed().isEmpty())
            konto = QString::fromLatin1(v);
    };
    std_(k.Kontant, "1910");
    std_(k.Kort, "1910");
    std_(k.Oreavrunding, "3099");
    std_(k.Verksted, "3050");
    std_(k.VerkstedFritt, "3050");
    std_(k.Frakt, "3090");
    std_(k.FraktFritt, "3090");
    std_(k.Rabatt, "3080");
    std_(k.RabattFritt, "3080");
    std_(k.SalgPliktig, "3010");
    std_(k.SalgFritt, "3010");
}

// Posts one row at a time with signs opposite to FastbreddePosteringer: a group of 1250 with VAT
// and 1000 without is booked as -1250 and -1000. It books no debtor posting. The flag must be true
// for just one row of each order, as the payments, rounding, material, freight and discount are
// added there.
void BuildNegatedSalesPostings(const QSqlRecord &rad, const TKolonner &c, bool bFirstRecordInOrder,
                               const TKontantbetalinger &betalinger, TAccounts &bilag)
{
    const TKontoOppsett &k = bilag.oppsett();
    auto d = [&](int f) { return rad.value(f).toDouble(); };
    auto i = [&](int f) { return rad.value(f).toInt(); };
    const int avdeling = i(c.or_ra_id);
    const int prosjekt = i(c.ol_pr_id);
    const QString objekt = rad.value(c.ol_ob_id).toString();
    if (bFirstRecordInOrder) {
        betalinger.AddPaymentPostings(i(c.or_id), QLatin1Char('0'), bilag);
        bilag.AddToAccount(-d(c.or_oreavrunding), -d(c.or_oreavrunding), k.Oreavrunding,
                           S("Øreavrunding"), QLatin1Char('0'), atDecimalRounding, avdeling,
                           prosjekt, objekt);
        const bool fritt = i(c.or_mvaberegnes) < 1;
        const QChar ordreMva = QString::number(i(c.or_mvaberegnes)).at(0);
        // Amounts of 0.1 or less, in either direction, are left out here, where
        // FastbreddePosteringer leaves out only an exact zero.
        if (std::fabs(d(c.or_arbeid)) > 0.1)
            bilag.AddToAccount(-d(c.or_arbeid), -d(c.or_arbeideksmva),
                               fritt ? k.VerkstedFritt : k.Verksted, S("Verkstedmateriell"),
                               ordreMva, atSales, avdeling, prosjekt, objekt);
        if (std::fabs(d(c.or_frakt)) > 0.1)
            bilag.AddToAccount(-d(c.or_frakt), -d(c.or_frakteksmva), fritt ? k.FraktFritt : k.Frakt,
                               S("Frakt"), ordreMva, atSales, avdeling, prosjekt, objekt);
        // The discount stands opposite to the sales.
        if (std::fabs(d(c.or_rabatt)) > 0.1)
            bilag.AddToAccount(d(c.or_rabatt), d(c.or_rabatteksmva),
                               fritt ? k.RabattFritt : k.Rabatt, S("Rabatter"), ordreMva, atSales,
                               avdeling, prosjekt, objekt);
    }
    const int mvakode = i(c.ol_mvakode);
    const QString konto = mvakode < 1 ? rad.value(c.vg_salgskonto_fritt).toString()
                                      : rad.value(c.vg_salgskonto).toString();
    // Posted without a name, and without the lower limit used above, so even a group of zero is
    // passed on.
    bilag.AddToAccount(-d(c.gruppesum), -d(c.gruppesumeksmva), konto.trimmed(), QString(),
                       QString::number(mvakode).at(0), atSales, avdeling, prosjekt, objekt);
}

// The amount's sign is lost in the line, so the caller must choose `debet` to match it. An empty
// customer number makes it a posting line, with the name and address fields blank.
void TfrmPelo9::WritePelo9Line(EksportFil::Linjeskriver &fil, const QSqlRecord &rad, bool debet,
                               const QString &kundenr, const QString &konto, QChar mva,
                               const QString &avdeling, const QString &prosjekt, double belop)
{
    TFastLinje l;
    l.rad = &rad;
    l.debet = debet;
    l.kundenr = kundenr;
    l.konto = konto;
    l.mva = mva;
    l.avdeling = avdeling;
    l.prosjekt = prosjekt;
    l.belop = belop;
    fil.Linje(FastLinje(Pelo9Linje(), l));
}

void TfrmPelo9::BuildPelo9Postings(EksportFil::Linjeskriver &fil, TEksportDriver &d,
                                   const std::vector<QSqlRecord> &rader, const TKolonner &k,
                                   const TKontantbetalinger &betalinger)
{
    const QSqlRecord &rad = rader.front();
    // A voucher of its own with the same accounts as the run's. The invoice can be checked and
    // balanced here before anything is added to Accounts.
    TAccounts bilag(Accounts->oppsett(), Accounts->salgskontoNavn());
    FastbreddePosteringer(rader, k, betalinger, bilag);
    const QString kundenr = rad.value(k.or_ku_id).toString();
    const QString fakturanr = rad.value(k.or_fakturanr).toString();
    const QString melding = ForLangtFelt(fakturanr, kundenr, bilag, S("Pelo9"));
    // Tested before the first line is written. A refused invoice leaves nothing in the file or in
    // the sums, and as it is not reported to the driver it is not marked as exported either.
    if (!melding.isEmpty()) {
        platform::showMessage(melding);
        return;
    }
    const double sum = rad.value(k.ordresuminklmva).toDouble();
    const double betalt = rad.value(k.or_betalt).toDouble();
    const QString debitor = Accounts->oppsett().Debitorer;
    const QString avdeling = rad.value(k.or_ra_id).toString();
    // An invoice of 1000 with 400 paid gives a debit line of 1000 and, below, a credit line of
    // 400. For a credit note the two sides change places. The payment has its own line, so this
    // one carries the whole total.
    WritePelo9Line(fil, rad, sum >= 0, kundenr, debitor, QLatin1Char(' '), avdeling, QString(),
                   sum + rad.value(k.or_oreavrunding).toDouble());
    if (betalt != 0)
        WritePelo9Line(fil, rad, !(sum >= 0), kundenr, debitor, QLatin1Char(' '), avdeling,
                       QString(), betalt);
    // The invoice's parts in whole øre adding up to its total, so the summed lines add up
    // to the customer lines.
    BalanceVoucherRounded(bilag, -(sum + rad.value(k.or_oreavrunding).toDouble()));
    // Must come after the balancing, since these are the amounts summed over the run. The debtor
    // posting goes along too and is skipped when the sums are written.
    for (const TAccountItem &p : bilag)
        Accounts->AddPosting(p);
    // Last, so that only an invoice whose lines and postings are in place is reported as written.
    d.Skrevet(rad.value(k.or_id).toInt(), rad.value(k.or_ku_id).toInt());
}

void TfrmPelo9::btnPelo9Click()
{
    // The file is made before anything is selected: one that cannot be made stops here.
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TEksportFormat f;
    // The file is shared by the callbacks below and is committed through the format, not here, so
    // its completion is left to the run.
    f.journalSkrevne = true;
    f.commitFiler = [fil] { fil->commit(); };
    Fakturavis(
        f,
        [this, fil](TEksportDriver &d, const std::vector<QSqlRecord> &rader, const TKolonner &k,
                    const TKontantbetalinger &b) { BuildPelo9Postings(*fil, d, rader, k, b); },
        {},
        [this, fil](TEksportDriver &d) {
            // An empty selection has no last row to take fields from; back() on an empty vector is
            // undefined.
            if (d.rader().empty())
                return;
            // The summed postings carry the invoice fields of the selection's last row.
            const QSqlRecord &siste = d.rader().back();
            const QString debitor = Accounts->oppsett().Debitorer;
            for (const TAccountItem &p : *Accounts) {
                if (ErDebitorpost(p, debitor))
                    continue;
                // Cash postings are debit when positive, the others when negative: 400 paid in
                // cash goes to debit, sales of 1000 to credit, and a discount of -100 to debit.
                const bool debet = p.AccountType == atCash ? p.fAmount >= 0 : p.fAmount < 0;
                WritePelo9Line(*fil, siste, debet, QString(), p.fAccount, p.fVatCode,
                               QString::number(p.fDepartment), QString::number(p.fProject),
                               p.fAmount);
            }
        });
    // Runs when the export calls it, so the check box is read then and not when the button is
    // pressed.
    f.epost = [this] {
        SendExportMail(EksportfilPath, ui->cbFakturajournal->isChecked(), true, QString());
    };
    // The dialog closes only when the run reports success; otherwise it stays open with the user's
    // choices.
    if (KjorEksport(f))
        accept();
}

// Account comes before customer number here, the reverse of WritePelo9Line. Both are QString, so
// swapped arguments compile and end up in each other's fields.
void TfrmPelo9::WriteScenarioLine(EksportFil::Linjeskriver &fil, const QSqlRecord &rad, bool debet,
                                  const QString &konto, const QString &kundenr, QChar mva,
                                  const QString &avdeling, const QString &bilagstype, double belop)
{
    TFastLinje l;
    l.rad = &rad;
    l.debet = debet;
    l.konto = konto;
    l.kundenr = kundenr;
    l.mva = mva;
    l.avdeling = avdeling;
    l.bilagstype = bilagstype;
    l.belop = belop;
    fil.Linje(FastLinje(ScenarioLinje(), l));
}

void TfrmPelo9::BuildScenarioPostings(EksportFil::Linjeskriver &fil, TEksportDriver &d,
                                      const std::vector<QSqlRecord> &rader, const TKolonner &k,
                                      const TKontantbetalinger &betalinger, const QString &program)
{
    const QSqlRecord &rad = rader.front();
    // AccountsVisma is a work area for one invoice at a time. It is cleared before use and on both
    // ways out, or the postings of one invoice would be written again with the next.
    AccountsVisma->Clear();
    FastbreddePosteringer(rader, k, betalinger, *AccountsVisma);
    const QString kundenr = rad.value(k.or_ku_id).toString();
    const QString melding =
        ForLangtFelt(rad.value(k.or_fakturanr).toString(), kundenr, *AccountsVisma, program);
    if (!melding.isEmpty()) {
        AccountsVisma->Clear();
        platform::showMessage(melding);
        return;
    }
    const double sum = rad.value(k.ordresuminklmva).toDouble();
    const double T = sum + rad.value(k.or_oreavrunding).toDouble();
    const double betalt = rad.value(k.or_betalt).toDouble();
    // The voucher type follows the invoice's total: "01" from zero upwards, "02" below. Customer
    // and sales lines share it, while cash postings get "06" further down.
    const QString type = sum < 0 ? S("02") : S("01");
    const QString debitor = AccountsVisma->oppsett().Debitorer;
    // The customer lines go straight to the file with the whole total and the paid amount. The
    // debtor posting in AccountsVisma, which holds only the difference, is skipped in the loop.
    WriteScenarioLine(fil, rad, sum >= 0, debitor, kundenr, QLatin1Char(' '), QString(), type, T);
    if (betalt != 0)
        WriteScenarioLine(fil, rad, !(sum >= 0), debitor, kundenr, QLatin1Char(' '), QString(),
                          type, betalt);
    // The voucher adds up to the invoice's total with its øre rounding.
    BalanceVoucherByText(*AccountsVisma, -T);
    const QString avdeling = rad.value(k.or_ra_id).toString();
    for (const TAccountItem &p : *AccountsVisma) {
        // Judged by the written form: 0.004 would appear as "0.00" and is skipped. This comes
        // after the balancing, which may still change the amounts.
        if (ErDebitorpost(p, debitor) || FormatExportAmount(std::fabs(p.fAmount)) == S("0.00"))
            continue;
        const bool kasse = p.AccountType == atCash;
        // The file gets '4' where a posting has VAT code '0'. The posting itself is not changed,
        // and the customer lines keep their blank code.
        const QChar mva = p.fVatCode == QLatin1Char('0') ? QLatin1Char('4') : p.fVatCode;
        WriteScenarioLine(fil, rad, kasse ? p.fAmount >= 0 : p.fAmount < 0, p.fAccount, QString(),
                          mva, avdeling, kasse ? S("06") : type, p.fAmount);
    }
    AccountsVisma->Clear();
    // Books the invoice once more in Accounts, the run's own postings, since AccountsVisma has
    // just been emptied. A refused invoice has returned before this and is in neither the file nor
    // Accounts.
    for (size_t n = 0; n < rader.size(); ++n)
        BuildInvoicePostings(*Maindatamodule->dbMain, rader[n], n == 0, *Accounts);
    d.Skrevet(rad.value(k.or_id).toInt(), rad.value(k.or_ku_id).toInt());
}

// Serves both programs that read this layout. The name is used only in the notice about values
// that are too long; the lines are the same.
void TfrmPelo9::btnScenarioClick(const QString &program)
{
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TEksportFormat f;
    f.journalSkrevne = true;
    f.commitFiler = [fil] { fil->commit(); };
    // Each invoice writes its own postings, so nothing is left for the end of the run and both the
    // opening and closing steps are empty.
    Fakturavis(f,
               [this, fil, program](TEksportDriver &d, const std::vector<QSqlRecord> &rader,
                                    const TKolonner &k, const TKontantbetalinger &b) {
                   BuildScenarioPostings(*fil, d, rader, k, b, program);
               },
               {}, {});
    f.epost = [this] {
        SendExportMail(EksportfilPath, ui->cbFakturajournal->isChecked(), true, QString());
    };
    if (KjorEksport(f))
        accept();
}
