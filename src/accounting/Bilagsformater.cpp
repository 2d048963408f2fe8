// The voucher files of Visma Global, Visma Avendo, Rubicon and Agro Økonomi: per invoice a
// customer line, a payment line for a paid cash sale and a line per posting (Agro: a line
// per sales and rounding posting carrying the invoice's header). The layouts are the
// tables below, one entry per field.

#include "accounting/Bilagsdriver.h"
#include "accounting/EksportFelt.h"
#include "accounting/frmPelo9.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "orders/EksportFil.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "ui_frmPelo9.h"

#include <QDir>
#include <cmath>
#include <optional>

namespace {

// Literals are read as UTF-8, so the Norwegian letters in texts such as "Øreavrunding" survive;
// the source must stay saved in that encoding.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

using L = const TBilagslinje &;

// Guards every use of l.post in lines that can be of more than one type: the pointer is set on
// posting lines only and is null on the customer and payment lines.
bool erPost(L l)
{
    return l.type == TLinjetype::Postering;
}

// The line's account stands on the debit side: the customer when the invoice total is
// above 0, the payment line opposite to it, a payment posting when positive and any
// other posting when not.
bool debet(L l)
{
    // The customer and payment lines are decided by the invoice total after rounding, not by their
    // own amounts. With T = 1250 the customer is debit and the payment credit; with T = 0 or below
    // the two change places, so they can never land on the same side.
    switch (l.type) {
    case TLinjetype::Kunde:
        return l.bilag->T > 0;
    case TLinjetype::Betaling:
        return !(l.bilag->T > 0);
    case TLinjetype::Postering:
        break;
    }
    // The stored sign has opposite meanings for the two kinds: a cash posting of 1250 is debit,
    // while a sales posting of 1000 is credit and a rounding of -0.40 debit. An amount of 0 makes
    // a cash posting credit and the others debit.
    return l.post->AccountType == atCash ? l.post->fAmount > 0 : !(l.post->fAmount > 0);
}

QString konto(L l)
{
    return erPost(l) ? l.post->fAccount : l.bilag->kundekonto;
}

// A factored invoice stands on the factoring company's account, so the text carries the customer's
// own number and the invoice number, such as "1042, 20311". Otherwise the sum before rounding
// decides between invoice and credit note, and a sum of 0 reads as an invoice.
QString fakturatekst(const TBilag &b)
{
    if (b.factoring)
        return QString::number(b.kuId) + S(", ") + b.fakturanr;
    return b.sumInklMva < 0 ? S("Utgående kreditnota") : S("Utgående faktura");
}

// The text of an invoice's own lines (its customer line and its payment); a posting's
// text is the format's own.
std::optional<QString> bilagstekst(L l)
{
    // No value means a posting line, which differs from an empty text. Callers rely on this: once
    // this has returned nothing, l.post is set and may be read.
    switch (l.type) {
    case TLinjetype::Kunde:
        return fakturatekst(*l.bilag);
    case TLinjetype::Betaling:
        return S("Innbetaling");
    case TLinjetype::Postering:
        break;
    }
    return std::nullopt;
}

// The sign is dropped because these layouts show the side by the column the account stands in. An
// amount written with this must therefore go together with debet(), or a credit would look like a
// debit.
QString belop(double v)
{
    return FormatExportAmount(std::fabs(v));
}

// The customer's field on the customer and payment lines, empty on posting lines.
TFelt Kunde(int nr, QString TBilag::*felt, bool fnutt = true, int bredde = 0)
{
    // The pointer to member is captured by value and applied to the line's invoice when the line
    // is written, so one table entry serves all invoices.
    return TFelt{nr, bredde, ' ', fnutt,
                 [felt](L l) { return erPost(l) ? QString() : l.bilag->*felt; }};
}

// The value source comes before quoting and width here, while TFelt holds it last.
TFelt Felt(int nr, std::function<QString(L)> kilde, bool fnutt = false, int bredde = 0,
           char fyll = ' ')
{
    return TFelt{nr, bredde, fyll, fnutt, std::move(kilde)};
}

// ---- Visma Global

const TLinjeoppsett &VismaGlobalLinje()
{
    // Built once, on first use, and kept for later runs. The entries must therefore capture
    // nothing from an invoice or a run, and take everything from the line they are given. Each
    // number must also equal the field's place in the table, since Posteringslinjer finds the
    // amount field by its number less one.
    static const TLinjeoppsett oppsett = [] {
        auto dato = [](L l) { return l.bilag->fakturadatoTekst; };
        TLinjeoppsett o{
            Fast(1, "97"),
            Felt(2, dato),
            Felt(3, [](L l) { return l.bilag->fakturanr; }),
            Felt(4, dato),
            Felt(5, [](L l) { return l.bilag->T >= 0 ? S("7500") : S("9300"); }),
            Felt(
                6,
                [](L l) {
                    // The invoice's own lines must be handled first, because the switch below
                    // reads l.post, which is null on them.
                    if (const std::optional<QString> t = bilagstekst(l))
                        return *t;
                    switch (l.post->AccountType) {
                    case atCash:
                        return l.post->fAccountName;
                    case atDecimalRounding:
                        return S("Øreavrunding");
                    case atSales:
                        return S("Molvex faktura");
                    case atOther:
                        break;
                    }
                    return QString();
                },
                true),
            Felt(7,
                 [](L l) {
                     return QString::number(erPost(l) ? l.post->fDepartment : l.bilag->avdeling);
                 }),
            Fast(8, "0"),
            Felt(9, [](L l) { return debet(l) ? konto(l) : S("0"); }),
            Felt(10, [](L l) { return debet(l) ? S("0") : konto(l); }),
            Felt(11,
                 [](L l) {
                     // Cash postings get a blank before their VAT code is looked at. For the rest,
                     // code '0' gives "0", '3' gives "1" and any other code "01"; the last two are
                     // different texts, so they cannot be merged into one number.
                     if (!erPost(l))
                         return S("0");
                     if (l.post->AccountType == atCash)
                         return S(" ");
                     const QChar m = l.post->fVatCode;
                     return m == QLatin1Char('0')   ? S("0")
                            : m == QLatin1Char('3') ? S("1")
                                                    : S("01");
                 }),
            Fast(12, "0"),
            Fast(13, "0"),
            Fast(14, "0"),
            Felt(15,
                 [](L l) {
                     switch (l.type) {
                     case TLinjetype::Kunde:
                         return belop(l.bilag->T);
                     case TLinjetype::Betaling:
                         return belop(l.bilag->betalt);
                     case TLinjetype::Postering:
                         break;
                     }
                     return belop(l.post->fAmount);
                 }),
            Felt(16,
                 [](L l) {
                     // Lines that settle the invoice, the payment line and the cash postings,
                     // repeat the invoice number from field 3 as their reference; all other lines
                     // have "0" here.
                     const bool referanse = l.type == TLinjetype::Betaling ||
                                            (erPost(l) && l.post->AccountType == atCash);
                     return referanse ? l.bilag->fakturanr : S("0");
                 }),
            Felt(17, [](L l) { return l.bilag->forfallTekst; }),
            Fast(18, "0"),
            Fast(19, "0"),
            Felt(
                20, [](L l) { return l.type == TLinjetype::Kunde ? l.bilag->kid : QString(); },
                true),
            Fast(21, "1"),
            Fast(22, "0"),
            Fast(23, "", true),
        };
        // From here on the fields are appended one by one, and the calls must stay in number
        // order, as the place in the table decides the column in the file.
        for (int nr = 24; nr <= 30; ++nr)
            o.push_back(Fast(nr, "0"));
        // The account is written bare, unlike the name and address fields after it. On posting
        // lines all of these are empty, but their commas are still written, so the number of
        // columns is the same on every line.
        o.push_back(Kunde(31, &TBilag::kundekonto, false));
        o.push_back(Fast(32, "0"));
        o.push_back(Kunde(33, &TBilag::navn));
        o.push_back(Kunde(34, &TBilag::adresse1));
        o.push_back(Kunde(35, &TBilag::adresse2));
        o.push_back(Kunde(36, &TBilag::postnummer));
        o.push_back(Kunde(37, &TBilag::poststed));
        o.push_back(Fast(38, "", true));
        o.push_back(Kunde(39, &TBilag::telefon));
        o.push_back(Fast(40, "", true));
        o.push_back(Kunde(41, &TBilag::navn));
        o.push_back(Fast(42, "", true));
        o.push_back(Fast(43, "", true));
        o.push_back(Fast(44, "99999999999"));
        o.push_back(Kunde(45, &TBilag::navn));
        o.push_back(Kunde(46, &TBilag::adresse1));
        o.push_back(Kunde(47, &TBilag::adresse2));
        o.push_back(Kunde(48, &TBilag::postnummer));
        o.push_back(Kunde(49, &TBilag::poststed));
        // Fields 50 to 56. The loop's limit and the length of this list must be changed together.
        const char *slutt[] = {"1", "0", "1", "0", "1", "0", "1"};
        for (int i = 0; i < 7; ++i)
            o.push_back(Fast(50 + i, slutt[i]));
        return o;
    }();
    return oppsett;
}

// ---- Visma Avendo

const TLinjeoppsett &AvendoLinje()
{
    static const TLinjeoppsett oppsett = [] {
        auto dato = [](L l) { return l.bilag->fakturadatoTekst; };
        // Makes the four account columns from two flags: which side the column belongs to, and
        // whether it holds the account or the kind of account. A customer line on account 1042
        // with T above 0 gives "1042" and 2 in fields 10 and 11, then an empty text and 0 in
        // fields 12 and 13.
        auto side = [](bool debetside, bool verdi) {
            return [debetside, verdi](L l) {
                // The side not in use still needs both its columns filled: an empty account and
                // kind 0.
                if (debet(l) != debetside)
                    return verdi ? QString() : S("0");
                if (verdi)
                    return konto(l);
                // Kind 1 goes with the account of a posting, kind 2 with the account of the
                // customer or payment line.
                return erPost(l) ? S("1") : S("2");
            };
        };
        // Postings are written without VAT because the invoice's VAT has a posting of its own in
        // this format. A sale of 1250 with 250 in VAT gives a line of 1000 beside the VAT line of
        // 250; writing the full amount would count the VAT twice.
        auto beloep = [](L l) {
            switch (l.type) {
            case TLinjetype::Kunde:
                return belop(l.bilag->T);
            case TLinjetype::Betaling:
                return belop(l.bilag->betalt);
            case TLinjetype::Postering:
                break;
            }
            return belop(l.post->fEksVatAmount);
        };
        // Posting lines name the customer by number, while the customer and payment lines use the
        // account they are posted on, which is the factoring company's for a factored invoice.
        auto kundenr = [](L l) {
            return erPost(l) ? QString::number(l.bilag->kuId) : l.bilag->kundekonto;
        };
        // The organisation number in field 1 is fetched from the settings each time a line is
        // written. Reading it while the table is built would freeze the first value for as long as
        // the program runs.
        TLinjeoppsett o{
            Felt(
                1, [](L) { return Innstill().IN_ORGNR().text(); }, true),
            Fast(2, "97"),
            Felt(3, dato),
            Felt(4, [](L l) { return l.bilag->fakturanr; }),
            Felt(5, dato),
            Felt(6, [](L l) { return l.bilag->T >= 0 ? S("10012") : S("10013"); }),
            Felt(
                7,
                [](L l) {
                    if (const std::optional<QString> t = bilagstekst(l))
                        return *t;
                    return l.post->AccountType == atCash ? l.post->fAccountName : QString();
                },
                true),
            Felt(
                8,
                [](L l) {
                    // Department 0 is left empty on a posting line, but is written as 0 on the
                    // customer and payment lines.
                    if (!erPost(l))
                        return QString::number(l.bilag->avdeling);
                    return l.post->fDepartment == 0 ? QString()
                                                    : QString::number(l.post->fDepartment);
                },
                true),
            Fast(9, "", true),
            Felt(10, side(true, true), true),
            Felt(11, side(true, false)),
            Felt(12, side(false, true), true),
            Felt(13, side(false, false)),
            Felt(14,
                 [](L l) {
                     // The VAT code alone decides here, so a cash posting is not singled out as it
                     // is in the Visma Global layout.
                     return erPost(l) && l.post->fVatCode != QLatin1Char('0') ? S("1") : S("0");
                 }),
            Fast(15, "578"),
            Fast(16, "1.000000"),
            Felt(17, beloep),
            Felt(18, beloep),
            Fast(19, "0"),
            Felt(20, [](L l) { return l.bilag->forfallTekst; }),
            Fast(21, "0"),
            Fast(22, "0.000000"),
            Felt(
                23, [](L l) { return l.type == TLinjetype::Kunde ? l.bilag->kid : QString(); },
                true),
            Fast(24, "1"),
            Felt(25, kundenr, true),
            Fast(26, "0"),
            Felt(27, kundenr, true),
            Fast(28, "0"),
            Kunde(29, &TBilag::navn),
            Kunde(30, &TBilag::adresse1),
            Kunde(31, &TBilag::adresse2),
            Kunde(32, &TBilag::postnummer),
            Kunde(33, &TBilag::poststed),
            Fast(34, "578"),
            Fast(35, "", true),
            Kunde(36, &TBilag::telefon),
            Fast(37, "", true),
            Kunde(38, &TBilag::navn),
            Fast(39, "", true),
            Fast(40, "", true),
            Fast(41, "99999999.99"),
            Kunde(42, &TBilag::navn),
            Kunde(43, &TBilag::adresse1),
            Kunde(44, &TBilag::adresse2),
            Kunde(45, &TBilag::postnummer),
            Kunde(46, &TBilag::poststed),
            Fast(47, "578"),
            Fast(48, "0"),
            Fast(49, "0"),
            Felt(50, [](L l) { return QString::number(l.bilag->dagerKreditt); }),
            Felt(51, [](L l) { return l.bilag->kontoer.Debitorer; }),
            Fast(52, "KUNDF", true),
            Fast(53, "0"),
            Fast(54, "0"),
            Fast(55, "3"),
            Fast(56, "578"),
        };
        return o;
    }();
    return oppsett;
}

// ---- Rubicon

const TLinjeoppsett &RubiconLinje()
{
    // Most fields here have a fixed width. Numbers are filled with zeros in front, so invoice
    // number 4711 becomes 004711, and texts with blanks behind. The constants without a width are
    // typed out at full length, so a change to one must keep its number of characters.
    static const TLinjeoppsett oppsett = [] {
        auto dato = [](L l) { return l.bilag->fakturadatoTekst; };
        // Narrower than the shared Kunde(): the payment line leaves these fields blank too, and
        // only the customer line fills them.
        auto kunde = [](QString TBilag::*felt) {
            return [felt](L l) { return l.type == TLinjetype::Kunde ? l.bilag->*felt : QString(); };
        };
        TLinjeoppsett o{
            Fast(1, "97"),
            Felt(2, dato),
            Felt(
                3, [](L l) { return l.bilag->fakturanr; }, false, 6, '0'),
            Felt(4, dato),
            Fast(5, "9300"),
            Felt(
                6,
                [](L l) {
                    if (const std::optional<QString> t = bilagstekst(l))
                        return *t;
                    return l.post->AccountType == atCash ? S("Kontant betaling") : QString();
                },
                true, 30),
            Felt(
                7,
                [](L l) {
                    return QString::number(erPost(l) ? l.post->fDepartment : l.bilag->avdeling);
                },
                false, 4, '0'),
            Fast(8, "00000"),
            Felt(
                9, [](L l) { return debet(l) ? konto(l) : QString(); }, false, 9, '0'),
            Felt(
                10, [](L l) { return debet(l) ? QString() : konto(l); }, false, 9, '0'),
            Felt(11,
                 [](L l) {
                     return erPost(l) && l.post->fVatCode != QLatin1Char('0') ? S("01") : S("00");
                 }),
            Fast(12, "000"),
            Fast(13, "000000.0000"),
            Fast(14, "00000000000.00"),
            Felt(
                15,
                [](L l) {
                    // Filled to 14 places, so 1250.00 is written as 00000001250.00. The text for a
                    // zero amount that btnTilRubiconClick passes to Posteringslinjer has this same
                    // width, and the two must be changed together.
                    switch (l.type) {
                    case TLinjetype::Kunde:
                        return belop(l.bilag->T);
                    case TLinjetype::Betaling:
                        return belop(l.bilag->betalt);
                    case TLinjetype::Postering:
                        break;
                    }
                    return belop(l.post->fAmount);
                },
                false, 14, '0'),
            Fast(16, "000000"),
            Felt(17, [](L l) { return l.bilag->forfallTekst; }),
            Fast(18, "0000000000"),
            Fast(19, "00000000.00"),
            Felt(20, kunde(&TBilag::kid), true, 25),
            Felt(
                21,
                [](L l) {
                    // On the other lines the empty value is still filled, so they show nine zeros.
                    return l.type == TLinjetype::Kunde ? QString::number(l.bilag->kuId) : QString();
                },
                false, 9, '0'),
            Fast(22, "000000"),
            Felt(23, kunde(&TBilag::navn), true, 30),
            Felt(24, kunde(&TBilag::adresse1), true, 30),
            Felt(25, kunde(&TBilag::adresse2), true, 30),
            Felt(26, kunde(&TBilag::postnummer), true, 6),
            Felt(27, kunde(&TBilag::poststed), true, 25),
            Fast(28, "", true, 30),
            Fast(29, "", true, 15),
            Fast(30, "", true, 15),
            // The first five characters of field 23 as written.
            Felt(
                31,
                [](L l) {
                    // The name is padded before it is cut, so a name of two letters gives those
                    // letters and three blanks.
                    return l.type == TLinjetype::Kunde
                               ? PadField(30, S(" "), l.bilag->navn, true).left(5)
                               : QString();
                },
                true, 5),
            Fast(32, "", true, 15),
            Fast(33, "", true, 15),
            Fast(34, "00000000.00"),
            Fast(35, "", true, 30),
            Fast(36, "", true, 30),
            Fast(37, "", true, 30),
            Fast(38, "", true, 6),
            Fast(39, "", true, 25),
            Fast(40, "000"),
            Fast(41, "0000"),
            Fast(42, "0000"),
            Fast(43, "00"),
            Fast(44, "001"),
            Fast(45, "00"),
            Fast(46, "01"),
        };
        return o;
    }();
    return oppsett;
}

// ---- Agro Økonomi

QString AgroAvdeling(const TBilag &b)
{
    // Only departments of two digits are used as they are: 12 gives "12", while 0, 7 and 100 all
    // give "70".
    const int avd = b.avdeling;
    return avd >= 10 && avd <= 99 ? QString::number(avd) : S("70");
}

// Cash is judged by the dates alone, not by what has been paid. Two missing dates also compare
// equal and so count as cash.
bool AgroKontant(const TBilag &b)
{
    return b.forfallsdato == b.fakturadato;
}

// Used for posting lines only, so its fields read l.post without a test; giving it a customer or
// payment line would follow a null pointer. There are no debit and credit columns, so the amounts
// in fields 7 and 26 keep their sign.
const TLinjeoppsett &AgroLinje()
{
    static const TLinjeoppsett oppsett = [] {
        // Reads by column name from the invoice's first row, since some of these columns, such as
        // ku_mobil and ku_epost, have no place in TKolonner. A name that is not in the selection
        // gives an empty field rather than an error.
        auto kunde = [](const char *kolonne) {
            const QString k = QString::fromUtf8(kolonne);
            return [k](L l) { return l.bilag->rad.value(k).toString(); };
        };
        // Wraps a source so that it is asked for cash invoices only and the field is empty for the
        // rest.
        auto kontant = [](std::function<QString(L)> ja) {
            return [ja](L l) { return AgroKontant(*l.bilag) ? ja(l) : QString(); };
        };
        TLinjeoppsett o{
            Felt(1, [](L l) { return l.bilag->fakturanr; }),
            Felt(2, [](L l) { return l.bilag->fakturadatoTekst; }),
            Felt(3, [](L l) { return QString::number(l.bilag->teller); }),
            Felt(
                4,
                [](L l) {
                    // The account is joined with the department and two fixed parts: account 3000
                    // in department 7 becomes 3000.70.0.000.
                    return l.post->fAccount + QLatin1Char('.') + AgroAvdeling(*l.bilag) +
                           S(".0.000");
                },
                true),
            Felt(
                5,
                [](L l) {
                    const QChar m = l.post->fVatCode;
                    return m == QLatin1Char('0')   ? S("05")
                           : m == QLatin1Char('3') ? S("03")
                                                   : S("01");
                },
                true),
            Fast(6, "", true),
            Felt(7, [](L l) { return FormatExportNumber(S("0.0000"), l.post->fEksVatAmount); }),
            Fast(8, "0.00"),
            Felt(9, [](L l) { return QString::number(l.bilag->kuId); }),
            Felt(10, [](L l) { return l.bilag->forfallTekst; }),
            Felt(11, [](L l) { return AgroKontant(*l.bilag) ? QString() : l.bilag->kid; }),
            Felt(12, [](L l) { return AgroKontant(*l.bilag) ? S("1") : S("0"); }),
            Felt(13, kontant([](L l) { return l.bilag->kontoer.Kontant; })),
            Felt(14, kontant([](L l) { return AgroAvdeling(*l.bilag); })),
            Felt(15, kunde("ku_navn"), true),
            Fast(16, "", true),
            Felt(17, kunde("ku_adresse1"), true),
            Felt(18, kunde("ku_adresse2"), true),
            Felt(19, kunde("ku_postnummer"), true),
            Felt(20, kunde("poststed"), true),
            Felt(21, kunde("ku_telefon"), true),
            Felt(22, kunde("ku_mobil"), true),
            Felt(23, kunde("ku_epost"), true),
            Felt(24, kunde("ku_kontaktperson"), true),
            Felt(25,
                 [](L l) {
                     // Days of credit counted from the dates, not taken from dagerKreditt: 1 March
                     // to 15 March gives 14, and a cash invoice gives 0.
                     return QString::number(l.bilag->fakturadato.daysTo(l.bilag->forfallsdato));
                 }),
            Felt(26, [](L l) { return FormatExportAmount(l.bilag->T); }),
        };
        return o;
    }();
    return oppsett;
}

void Linje(EksportFil::Linjeskriver &fil, const TLinjeoppsett &oppsett, TLinjetype type,
           const TBilag &b, const TAccountItem *post = nullptr)
{
    // The line object holds bare pointers to the invoice and the posting, which is enough because
    // the text is finished before this call returns.
    fil.Linje(BilagsLinje(oppsett, TBilagslinje{type, &b, post}));
}

// The customer line and, for a paid cash sale, the payment line.
void Kundelinjer(EksportFil::Linjeskriver &fil, const TLinjeoppsett &oppsett, const TBilag &b)
{
    Linje(fil, oppsett, TLinjetype::Kunde, b);
    // The absolute value lets a repayment of -500 have its line too, while a remainder such as
    // 0.05 gives none.
    if (std::fabs(b.betalt) > 0.1)
        Linje(fil, oppsett, TLinjetype::Betaling, b);
}

// Fills empty accounts only, so an account chosen in the settings is kept.
void StandardKasseKort(TKontoOppsett &k)
{
    if (k.Kontant.isEmpty())
        k.Kontant = S("1900");
    if (k.Kort.isEmpty())
        k.Kort = S("1900");
}

// The postings of one row of each format.
void BuildVismaGlobalPostings(TfrmPelo9 &f, EksportFil::Linjeskriver &fil, const TBilag &b,
                              const QSqlRecord &rad, bool forste)
{
    // The customer lines go to the file at once, while the postings gather in the list until
    // avslutt. That puts the customer and payment lines ahead of the posting lines in each
    // voucher.
    if (forste)
        Kundelinjer(fil, VismaGlobalLinje(), b);
    // The journal's list comes before the voucher's. Both have the same type, so swapping them
    // would compile and send the debtor posting into the voucher file.
    BuildPositiveSalesPostings(*Maindatamodule->dbMain, rad, b.k, forste, TPositivSalg{},
                               *f.Accounts, *f.AccountsVisma, b.betalinger.get());
}

void BuildRubiconPostings(TfrmPelo9 &f, EksportFil::Linjeskriver &fil, const TBilag &b,
                          const QSqlRecord &rad, bool forste)
{
    if (forste)
        Kundelinjer(fil, RubiconLinje(), b);
    // Puts the debtor and the rounding on the invoice's department instead of leaving them without
    // it.
    TPositivSalg valg;
    valg.debitorAvdeling = true;
    valg.avrundingAvdeling = true;
    BuildPositiveSalesPostings(*Maindatamodule->dbMain, rad, b.k, forste, valg, *f.Accounts,
                               *f.AccountsVisma, b.betalinger.get());
}

void BuildAvendoPostings(TfrmPelo9 &f, EksportFil::Linjeskriver &fil, const TBilag &b,
                         const QSqlRecord &rad, bool forste)
{
    if (forste) {
        Kundelinjer(fil, AvendoLinje(), b);
        // The output VAT of the invoice on its own posting, in the voucher only.
        const double mva = rad.value(b.k.or_mvasum).toDouble();
        // Done on the first row only, because or_mvasum covers the whole invoice and would be
        // added again for each row. The sum is passed twice, with and without VAT alike, since the
        // Avendo line writes the amount without VAT and a 0 there would drop the posting.
        f.AccountsVisma->AddToAccount(
            mva, mva, f.AccountsVisma->oppsett().UtgMva, S("Mva"), QLatin1Char('0'), atOther,
            b.avdeling, rad.value(b.k.ol_pr_id).toInt(), rad.value(b.k.ol_ob_id).toString());
    }
    // The net options give the debtor and the rounding an amount without VAT equal to their
    // amount. The rounding needs this to reach the file, as the amount field reads the net value.
    TPositivSalg valg;
    valg.debitorNetto = true;
    valg.avrundingNetto = true;
    valg.salgGruppenavn = false;
    BuildPositiveSalesPostings(*Maindatamodule->dbMain, rad, b.k, forste, valg, *f.Accounts,
                               *f.AccountsVisma, b.betalinger.get());
}

// Nothing is written to the file here; the lines are made after the last row, when the voucher has
// been balanced.
void BuildAgroPostings(TfrmPelo9 &f, const TBilag &b, const QSqlRecord &rad, bool forste)
{
    TPositivSalg valg;
    // The Agro line writes the amount without VAT and leaves out postings where it comes to zero,
    // so without this the rounding could be lost.
    valg.avrundingNetto = true;
    BuildPositiveSalesPostings(*Maindatamodule->dbMain, rad, b.k, forste, valg, *f.Accounts,
                               *f.AccountsVisma, b.betalinger.get());
}

// The posting lines of a voucher, in list order, but none whose amount field would read
// `null`.
void Posteringslinjer(EksportFil::Linjeskriver &fil, const TLinjeoppsett &oppsett, const TBilag &b,
                      const TAccounts &bilag, int belopFelt, const QString &null)
{
    // belopFelt is the field's number in the layout, counted from 1.
    const TFelt &felt = oppsett[size_t(belopFelt - 1)];
    for (const TAccountItem &p : bilag) {
        const TBilagslinje l{TLinjetype::Postering, &b, &p};
        QString v = felt.kilde(l);
        // The value is filled just as BilagsLinje will fill it, so that the test below compares
        // the text that would stand in the file.
        if (felt.bredde > 0)
            v = PadField(felt.bredde, QString(QLatin1Char(felt.fyll)), v, felt.fyll != '0');
        // Comparing text rather than numbers also drops amounts that only become zero when rounded
        // for writing, such as 0.004.
        if (v == null)
            continue;
        fil.Linje(BilagsLinje(oppsett, l));
    }
}

void WriteAgroLine(EksportFil::Linjeskriver &fil, const TBilag &b, const TAccountItem &p)
{
    Linje(fil, AgroLinje(), TLinjetype::Postering, b, &p);
}

} // namespace

QString TfrmPelo9::EksportfilNavn() const
{
    // Qt's conversion changes backslashes only on Windows; the replacement afterwards does the
    // same for a Windows path on other systems.
    return QDir::fromNativeSeparators(EksportfilPath.trimmed())
        .replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Shared end of the four buttons. The caller gives the format's rules, its account defaults, which
// may be absent, and the action that commits the file; that action is handed on to the run and not
// called here.
void TfrmPelo9::KjorBilagsformat(const TBilagsformat &bilagsformat,
                                 const std::function<void(TKontoOppsett &)> &kontoer,
                                 const std::function<void()> &commitFil)
{
    TEksportFormat f;
    f.kontoer = kontoer;
    f.commitFiler = commitFil;
    f.journalSkrevne = true;
    // The list is handed over by reference, so the driver empties the very list that the format's
    // hooks fill. A copy would let one invoice's postings run on into the next.
    Bilagsvis(f, bilagsformat, [this]() -> TAccounts & { return *AccountsVisma; });
    f.epost = [this] {
        SendExportMail(EksportfilPath, ui->cbFakturajournal->isChecked(), true, QString());
    };
    // The dialog closes only when the run reports success; otherwise it stays open with its
    // choices.
    if (KjorEksport(f))
        accept();
}

namespace {

// Gives the parts the formats share. The date format and the rad and avslutt hooks must be added
// by the caller, and hoppOver stays unset except for Rubicon.
TBilagsformat Grunnformat(const char *program)
{
    TBilagsformat bf;
    bf.program = QString::fromUtf8(program);
    const TInnstill in = Innstill();
    // Trimmed, so a setting of blanks alone counts as empty and turns factoring off.
    bf.klientkode = in.IN_KLIENTKODE().text().trimmed();
    bf.klientnavn = in.IN_NAVISION_ADR().text();
    return bf;
}

} // namespace

void TfrmPelo9::btnVismaGlobalClick()
{
    // The file is made before anything is selected: one that cannot be made stops here.
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TBilagsformat bf = Grunnformat("Visma Global");
    bf.datoformat = S("ddMMyy");
    // The hooks and the commit action share ownership of the file writer, which keeps it alive
    // after this function's own variable is out of use and lets the hooks be copied.
    bf.rad = [this, fil](TBilag &b, const QSqlRecord &rad, bool forste) {
        BuildVismaGlobalPostings(*this, *fil, b, rad, forste);
    };
    bf.avslutt = [this, fil](TBilag &b) {
        // Balancing must come before the lines are written, since it works on the list they are
        // made from. The voucher's list has no debtor posting, so the invoice total is passed in.
        BalanceVoucherByText(*AccountsVisma, -b.T);
        Posteringslinjer(*fil, VismaGlobalLinje(), b, *AccountsVisma, 15, S("0.00"));
    };
    KjorBilagsformat(
        bf, [](TKontoOppsett &k) { StandardKasseKort(k); }, [fil] { fil->commit(); });
}

void TfrmPelo9::btnVismaAvendoClick()
{
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TBilagsformat bf = Grunnformat("Visma Avendo");
    bf.datoformat = S("dd.MM.yyyy");
    bf.rad = [this, fil](TBilag &b, const QSqlRecord &rad, bool forste) {
        BuildAvendoPostings(*this, *fil, b, rad, forste);
    };
    bf.avslutt = [this, fil](TBilag &b) {
        // Balanced on the amounts without VAT, because those are what field 17 writes; the VAT is
        // already in the list as its own posting.
        BalanceVoucherNet(*AccountsVisma, -b.T);
        Posteringslinjer(*fil, AvendoLinje(), b, *AccountsVisma, 17, S("0.00"));
    };
    KjorBilagsformat(
        bf,
        [](TKontoOppsett &k) {
            StandardKasseKort(k);
            // The VAT posting takes its account from here, so an empty setting must be filled
            // before the first invoice is built.
            if (k.UtgMva.isEmpty())
                k.UtgMva = S("2700");
        },
        [fil] { fil->commit(); });
}

void TfrmPelo9::btnTilRubiconClick()
{
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TBilagsformat bf = Grunnformat("Rubicon");
    bf.datoformat = S("ddMMyy");
    bf.klientkode.clear(); // no factoring account in this format
    // The invoice number has six places; a longer one would be cut and booked on
    // another voucher.
    bf.hoppOver = [](const TBilag &b) {
        // Six characters pass and seven are refused: 123456 is exported, 1234567 is left out with
        // the notice below.
        if (b.fakturanr.size() <= 6)
            return QString();
        return S("Fakturanr. ") + b.fakturanr +
               S(" har et fakturanummer på mer enn 6 siffer! Bilaget blir ikke eksportert, da "
                 "Rubicon kan maks ha 6 siffer i fakturanummer! Noter fakturanummeret, og før "
                 "det manuelt!");
    };
    bf.rad = [this, fil](TBilag &b, const QSqlRecord &rad, bool forste) {
        BuildRubiconPostings(*this, *fil, b, rad, forste);
    };
    bf.avslutt = [this, fil](TBilag &b) {
        BalanceVoucherByText(*AccountsVisma, -b.T);
        Posteringslinjer(*fil, RubiconLinje(), b, *AccountsVisma, 15, S("00000000000.00"));
    };
    // No account defaults are given, unlike in the other three formats, so 1900 is not put in for
    // an empty cash or card account.
    KjorBilagsformat(bf, {}, [fil] { fil->commit(); });
}

void TfrmPelo9::btnArgoClick()
{
    auto fil = std::make_shared<EksportFil::Linjeskriver>(EksportfilNavn());
    TBilagsformat bf = Grunnformat("Agro Økonomi");
    bf.datoformat = S("yyyyMMdd");
    bf.klientkode.clear(); // no factoring account in this format
    bf.rad = [this](TBilag &b, const QSqlRecord &rad, bool forste) {
        // The line counter starts again at 1 for each invoice. It lives in the invoice object,
        // which must be the same one from the first row until avslutt.
        if (forste)
            b.teller = 1;
        BuildAgroPostings(*this, b, rad, forste);
    };
    bf.avslutt = [this, fil](TBilag &b) {
        // Balanced with VAT; the lines carry the postings' own amounts without VAT.
        BalanceVoucherByText(*AccountsVisma, -b.T);
        for (const TAccountItem &p : *AccountsVisma) {
            // Payments are not lines of their own in this format; a cash invoice shows its cash
            // account in field 13 instead.
            if (p.AccountType != atSales && p.AccountType != atDecimalRounding)
                continue;
            // Nothing left of it once written (a remainder of the sums of the lines).
            if (FormatExportNumber(S("0.0000"), p.fEksVatAmount) == S("0.0000"))
                continue;
            WriteAgroLine(*fil, b, p);
            // Counted up after the line is written, because field 3 reads the counter. Skipped
            // postings use no number, so three written lines are numbered 1, 2 and 3 without gaps.
            ++b.teller;
        }
    };
    KjorBilagsformat(
        bf, [](TKontoOppsett &k) { StandardKasseKort(k); }, [fil] { fil->commit(); });
}
