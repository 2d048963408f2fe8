/*
 * Turns the rows of an invoice export into vouchers. Bilagsvis hangs itself on the callbacks of
 * the export format, follows which invoice is in hand and passes its rows, and at the end the
 * whole voucher, to the callbacks of the particular target format. Column positions and cash
 * payments are read once, at the first row, and used for the rest of the run.
 * BuildPositiveSalesPostings spreads a row's amounts over a journal and a voucher list, and
 * BilagsLinje writes a voucher line as comma-separated fields. The rows of an invoice must follow
 * each other, since the first row of the next one completes the voucher before it.
 */
#include "accounting/Bilagsdriver.h"

#include "accounting/EksportFelt.h"
#include "accounting/frmPelo9.h"
#include "foundation/Maindatamodule.h"
#include "orders/EksportFil.h"
#include "platform/connection.h"
#include "platform/prompt.h"

#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A value holding its field's end or a line break (most hold none: a quick look first).
bool trengerRens(const QString &v, bool fnutt)
{
    const QChar slutt = fnutt ? QLatin1Char('"') : QLatin1Char(',');
    for (const QChar c : v)
        if (c == slutt || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

} // namespace

// The text is converted at once and held by the lambda, so `verdi` need not outlive the call. The
// field gives the same text for every line.
TFelt Fast(int nr, const char *verdi, bool fnutt, int bredde, char fyll)
{
    const QString v = QString::fromUtf8(verdi);
    return TFelt{nr, bredde, fyll, fnutt, [v](const TBilagslinje &) { return v; }};
}

QString BilagsLinje(const TLinjeoppsett &oppsett, const TBilagslinje &linje)
{
    QString ut;
    ut.reserve(512);
    for (size_t i = 0; i < oppsett.size(); ++i) {
        const TFelt &f = oppsett[i];
        QString v = f.kilde(linje);
        // Cleaning comes before padding and quoting, so the quotes and commas added below are not
        // themselves taken for part of the value.
        if (trengerRens(v, f.fnutt))
            v = f.fnutt ? EksportFil::Felt(v, QLatin1Char('"'), QLatin1Char('\''))
                        : EksportFil::Felt(v, QLatin1Char(','), QLatin1Char(' '));
        // Width 0 means no padding. The last argument is false only for the fill '0'.
        if (f.bredde > 0)
            v = PadField(f.bredde, QString(QLatin1Char(f.fyll)), v, f.fyll != '0');
        if (f.fnutt) {
            ut += QLatin1Char('"');
            ut += v;
            ut += QLatin1Char('"');
        } else {
            ut += v;
        }
        // Commas stand between fields only: three fields give two commas and none at the end.
        if (i + 1 < oppsett.size())
            ut += QLatin1Char(',');
    }
    return ut;
}

// Looks the names up once, so that each row can be read by position. The positions hold for
// records with the same column order. A missing column gives -1, and reading it yields an invalid
// value, which becomes 0 or an empty text.
TKolonner TKolonner::Fra(const QSqlRecord &r)
{
    auto i = [&](const char *navn) { return r.indexOf(QString::fromLatin1(navn)); };
    TKolonner k;
    k.or_id = i("or_id");
    k.or_ku_id = i("or_ku_id");
    k.or_fakturanr = i("or_fakturanr");
    k.or_fakturadato = i("or_fakturadato");
    k.or_forfallsdato = i("or_forfallsdato");
    k.ordresuminklmva = i("ordresuminklmva");
    k.or_oreavrunding = i("or_oreavrunding");
    k.or_betalt = i("or_betalt");
    k.kid = i("kid");
    k.kontantellerkreditt = i("kontantellerkreditt");
    k.ku_tilregnskap = i("ku_tilregnskap");
    k.ku_navn = i("ku_navn");
    k.ku_adresse1 = i("ku_adresse1");
    k.ku_adresse2 = i("ku_adresse2");
    k.ku_postnummer = i("ku_postnummer");
    k.poststed = i("poststed");
    k.ku_telefon = i("ku_telefon");
    k.or_ra_id = i("or_ra_id");
    k.ol_pr_id = i("ol_pr_id");
    k.ol_ob_id = i("ol_ob_id");
    k.or_mvaberegnes = i("or_mvaberegnes");
    k.or_arbeid = i("or_arbeid");
    k.or_arbeideksmva = i("or_arbeideksmva");
    k.or_frakt = i("or_frakt");
    k.or_frakteksmva = i("or_frakteksmva");
    k.or_rabatt = i("or_rabatt");
    k.or_rabatteksmva = i("or_rabatteksmva");
    k.ol_mvakode = i("ol_mvakode");
    k.vg_salgskonto = i("vg_salgskonto");
    k.vg_salgskonto_fritt = i("vg_salgskonto_fritt");
    k.gruppesum = i("gruppesum");
    k.gruppesumeksmva = i("gruppesumeksmva");
    k.vg_navn = i("vg_navn");
    k.bt_dagerkreditt = i("bt_dagerkreditt");
    k.or_mvasum = i("or_mvasum");
    return k;
}

// Fetches the payments of all cash orders in one query, replacing what an earlier call had read.
void TKontantbetalinger::Les(platform::Connection &db, const std::vector<QSqlRecord> &rader,
                             const TKolonner &k)
{
    m_betalinger.clear();
    QStringList ids;
    int forrige = -999;
    for (const QSqlRecord &r : rader) {
        const int orId = r.value(k.or_id).toInt();
        // Compares with the row before only, which is enough where an order's rows lie together.
        // An id listed twice would do no harm, since any() still matches each payment once.
        if (orId == forrige)
            continue;
        forrige = orId;
        // No credit days means a cash order; a null counts as 0 here, as the coalesce in the query
        // does.
        if (r.value(k.bt_dagerkreditt).toInt() == 0)
            ids << QString::number(orId);
    }
    if (ids.isEmpty())
        return;
    QSqlQuery q =
        db.exec(S("select b.be_or_id, b.be_belop, bf.bf_konto::text, b.be_bf_id, "
                  "  coalesce(bf.bf_konto_tekst::text, bf.bf_navn::text), o.or_ra_id "
                  "from betaling b "
                  "  join betalingsform bf on bf.bf_id = b.be_bf_id "
                  "  join ordre o on o.or_id = b.be_or_id "
                  "  join betalingsbetingelse bt on bt.bt_id = o.or_bt_id "
                  "where b.be_or_id = any(:ids::int[]) "
                  "  and coalesce(bt.bt_dagerkreditt, 0) = 0 "
                  "order by b.be_or_id, b.be_id"),
                {{S("ids"), QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')}});
    // The query's order keeps each order's payments sorted by be_id. A null account is kept as a
    // null string, because AddPaymentPostings tells it from an empty one.
    while (q.next())
        m_betalinger[q.value(0).toInt()].push_back(
            {q.value(1).toDouble(), q.value(2).isNull() ? QString() : q.value(2).toString(),
             q.value(3).toInt() == 1, q.value(4).toString(), q.value(5).toInt()});
}

// An order without payments read by Les, such as one on credit, adds nothing.
void TKontantbetalinger::AddPaymentPostings(int orId, QChar VatCode, TAccounts &accounts) const
{
    const auto it = m_betalinger.constFind(orId);
    if (it == m_betalinger.cend())
        return;
    for (const Betaling &b : *it) {
        // The payment form's own account comes first. Without one, form 1 goes to the cash account
        // and the other forms to the card account.
        const QString konto = !b.konto.isNull() ? b.konto
                              : b.kontant       ? accounts.oppsett().Kontant
                                                : accounts.oppsett().Kort;
        // The amount is passed both with and without VAT, as a payment has no VAT part. The kind
        // atCash keeps it out of the sums when the voucher is balanced.
        accounts.AddToAccount(b.belop, b.belop, konto, b.navn, VatCode, atCash, b.avdeling, 0,
                              QString());
    }
}

// Called once per row. An invoice has one row for each group sum, while the order's own amounts
// are repeated on them and so are posted from the first row only.
void BuildPositiveSalesPostings(platform::Connection &db, const QSqlRecord &rad, const TKolonner &c,
                                bool bFirstRecordInOrder, const TPositivSalg &valg,
                                TAccounts &journal, TAccounts &bilag,
                                const TKontantbetalinger *betalinger)
{
    const TKontoOppsett &k = journal.oppsett();
    auto d = [&](int f) { return rad.value(f).toDouble(); };
    auto i = [&](int f) { return rad.value(f).toInt(); };
    const int avdeling = i(c.or_ra_id);
    const int prosjekt = i(c.ol_pr_id);
    const QString objekt = rad.value(c.ol_ob_id).toString();
    // Posts the same amount to both lists; the debtor below is the one posting that goes to the
    // journal alone.
    auto begge = [&](double belop, double netto, const QString &konto, const QString &navn,
                     QChar mva, TAccountType type, int avd, int pro, const QString &obj) {
        journal.AddToAccount(belop, netto, konto, navn, mva, type, avd, pro, obj);
        bilag.AddToAccount(belop, netto, konto, navn, mva, type, avd, pro, obj);
    };
    if (bFirstRecordInOrder) {
        // What the customer still owes: a total of 1000.40 with rounding -0.40 and 200 paid gives
        // 800.
        const double debitor = d(c.ordresuminklmva) + d(c.or_oreavrunding) - d(c.or_betalt);
        journal.AddToAccount(debitor, valg.debitorNetto ? debitor : 0, k.Debitorer, S("Debitorer"),
                             QLatin1Char(' '), atCash, valg.debitorAvdeling ? avdeling : 0, 0,
                             QString());
        // With payments read beforehand no query is needed here; without them the database is
        // asked twice for this order, once per list.
        if (betalinger) {
            betalinger->AddPaymentPostings(i(c.or_id), QLatin1Char('0'), journal);
            betalinger->AddPaymentPostings(i(c.or_id), QLatin1Char('0'), bilag);
        } else {
            AddPaymentPostings(db, i(c.or_id), QLatin1Char('0'), journal);
            AddPaymentPostings(db, i(c.or_id), QLatin1Char('0'), bilag);
        }
        const double avrunding = d(c.or_oreavrunding);
        begge(avrunding, valg.avrundingNetto ? avrunding : 0, k.Oreavrunding, S("Øreavrunding"),
              QLatin1Char('0'), atDecimalRounding, valg.avrundingAvdeling ? avdeling : 0, 0,
              QString());
        const bool fritt = i(c.or_mvaberegnes) < 1;
        // The code is the first character of the number: 1 gives '1', which AddToAccount turns
        // into '3', and 0 stays '0'.
        const QChar ordreMva = QString::number(i(c.or_mvaberegnes)).at(0);
        // Small remainders of material, freight and discount are not posted.
        if (std::fabs(d(c.or_arbeid)) > 0.1)
            begge(d(c.or_arbeid), d(c.or_arbeideksmva), fritt ? k.VerkstedFritt : k.Verksted,
                  S("Verkstedmateriell"), ordreMva, atSales, avdeling, prosjekt, objekt);
        if (std::fabs(d(c.or_frakt)) > 0.1)
            begge(d(c.or_frakt), d(c.or_frakteksmva), fritt ? k.FraktFritt : k.Frakt, S("Frakt"),
                  ordreMva, atSales, avdeling, prosjekt, objekt);
        // A discount is stored as a positive amount but lowers the sales, so both its amounts
        // change sign.
        if (std::fabs(d(c.or_rabatt)) > 0.1)
            begge(-d(c.or_rabatt), -d(c.or_rabatteksmva), fritt ? k.RabattFritt : k.Rabatt,
                  S("Rabatter"), ordreMva, atSales, avdeling, prosjekt, objekt);
    }
    // From here on every row counts, the first included. The line's own VAT code picks the
    // account, not the order's setting used above.
    const int mvakode = i(c.ol_mvakode);
    const QString konto = mvakode < 1 ? rad.value(c.vg_salgskonto_fritt).toString()
                                      : rad.value(c.vg_salgskonto).toString();
    // An account that is empty after trimming is replaced in AddToAccount by the standard sales
    // account for the VAT code, since the kind is atSales.
    begge(d(c.gruppesum), d(c.gruppesumeksmva), konto.trimmed(),
          valg.salgGruppenavn ? rad.value(c.vg_navn).toString() : S("Salgskonto"),
          QString::number(mvakode).at(0), atSales, avdeling, prosjekt, objekt);
}

// Copies what the formats need out of an invoice's first row and keeps the row and its column
// positions for anything else.
TBilag LesBilag(const QSqlRecord &rad, const TKolonner &k, const QString &klientkode,
                const QString &klientnavn)
{
    TBilag b;
    b.rad = rad;
    b.k = k;
    auto t = [&](int f) { return rad.value(f).toString(); };
    b.orId = rad.value(k.or_id).toInt();
    b.kuId = rad.value(k.or_ku_id).toInt();
    b.avdeling = rad.value(k.or_ra_id).toInt();
    b.dagerKreditt = rad.value(k.bt_dagerkreditt).toInt();
    b.fakturanr = t(k.or_fakturanr);
    b.fakturadato = rad.value(k.or_fakturadato).toDate();
    b.forfallsdato = rad.value(k.or_forfallsdato).toDate();
    b.sumInklMva = rad.value(k.ordresuminklmva).toDouble();
    // The total to be paid, rounding included: 999.60 with a rounding of 0.40 gives 1000.00.
    b.T = b.sumInklMva + rad.value(k.or_oreavrunding).toDouble();
    b.betalt = rad.value(k.or_betalt).toDouble();
    b.kid = t(k.kid);
    // All three must hold: a credit invoice, a customer marked with 1 in ku_tilregnskap and a
    // client code given. The claim is then booked on the client instead of the customer, and the
    // address fields are not filled.
    b.factoring = t(k.kontantellerkreditt) == S("Kreditt") &&
                  rad.value(k.ku_tilregnskap).toInt() == 1 && !klientkode.isEmpty();
    if (b.factoring) {
        b.kundekonto = klientkode;
        b.navn = klientnavn;
    } else {
        b.kundekonto = t(k.or_ku_id);
        b.navn = t(k.ku_navn);
        b.adresse1 = t(k.ku_adresse1);
        b.adresse2 = t(k.ku_adresse2);
        b.postnummer = t(k.ku_postnummer);
        b.poststed = t(k.poststed);
        b.telefon = t(k.ku_telefon);
    }
    return b;
}

QString KundenummerForLangt(const QString &fakturanr, const QString &program)
{
    return S("Fakturanr. ") + fakturanr +
           S(" har et kundenummer på mer enn 9 siffer! Bilaget blir ikke eksportert, da ") +
           program +
           S(" kan maks ha 9 siffer i kundenummer! Noter fakturanummeret, og før det manuelt!");
}

// Sets perRad and etterSiste on `format`. Both hold copies of `bf` and `bilagsliste`, so these may
// go out of scope, but the list that `bilagsliste` returns must live as long as the export.
void Bilagsvis(TEksportFormat &format, const TBilagsformat &bf,
               const std::function<TAccounts &()> &bilagsliste)
{
    // The invoice in hand; its voucher is completed once its last row has been read.
    struct Tilstand
    {
        TBilag bilag;
        // True from an invoice's first row until its voucher is completed.
        bool iGang = false;
        // False for an invoice that was refused; its rows are passed over.
        bool skrives = false;
        std::shared_ptr<TKontantbetalinger> betalinger;
        std::optional<TKolonner> k;
    };
    // Shared, because the callbacks run after this function has returned and must see the same
    // state.
    auto tilstand = std::make_shared<Tilstand>();
    // Writes the voucher before emptying its list, which leaves the list ready for the next
    // invoice. Calling it with no invoice in hand does nothing, so the very first row may call it
    // too.
    auto fullfor = [tilstand, bf, bilagsliste] {
        if (tilstand->iGang && tilstand->skrives) {
            bf.avslutt(tilstand->bilag);
            bilagsliste().Clear();
        }
        tilstand->iGang = false;
    };
    format.perRad = [tilstand, bf, fullfor, bilagsliste](TEksportDriver &d, const QSqlRecord &rad,
                                                         bool forste) {
        // The columns are known only when a row arrives. The payments are read for all rows of the
        // run at once; without a database connection they stay empty, and no payments are posted
        // from them.
        if (!tilstand->k) {
            tilstand->k = TKolonner::Fra(rad);
            tilstand->betalinger = std::make_shared<TKontantbetalinger>();
            if (Maindatamodule && Maindatamodule->dbMain)
                tilstand->betalinger->Les(*Maindatamodule->dbMain, d.rader(), *tilstand->k);
        }
        if (forste) {
            // Must come before the next line, which overwrites the voucher that is being
            // completed.
            fullfor();
            tilstand->bilag = LesBilag(rad, *tilstand->k, bf.klientkode, bf.klientnavn);
            tilstand->bilag.kontoer = bilagsliste().oppsett();
            // Without a date format both texts are left unset, and the dates themselves are still
            // there in the voucher.
            if (!bf.datoformat.isEmpty()) {
                tilstand->bilag.fakturadatoTekst =
                    tilstand->bilag.fakturadato.toString(bf.datoformat);
                tilstand->bilag.forfallTekst = tilstand->bilag.forfallsdato.toString(bf.datoformat);
            }
            tilstand->bilag.betalinger = tilstand->betalinger;
            tilstand->iGang = true;
            const TBilag &b = tilstand->bilag;
            QString melding;
            // Counts characters: 123456789 passes, 1234567890 does not. The format's own test is
            // asked only when the length is fine.
            if (rad.value(tilstand->k->or_ku_id).toString().size() > 9)
                melding = KundenummerForLangt(b.fakturanr, bf.program);
            else if (bf.hoppOver)
                melding = bf.hoppOver(b);
            // An empty message means that the voucher is written. Otherwise the user is told why,
            // and the invoice is not reported to the driver as written.
            tilstand->skrives = melding.isEmpty();
            if (!tilstand->skrives)
                platform::showMessage(melding);
            else
                d.Skrevet(b.orId, b.kuId);
        }
        // Runs for the first row as well, after the voucher has been set up.
        if (tilstand->skrives)
            bf.rad(tilstand->bilag, rad, forste);
    };
    // No further invoice follows the last one to complete it, so the end of the run does.
    format.etterSiste = [fullfor](TEksportDriver &) { fullfor(); };
}
