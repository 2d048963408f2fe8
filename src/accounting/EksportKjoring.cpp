/*
 * Selects the invoices of an export run, reads them, turns them into postings and marks them as
 * exported. BuildExportSelection fills in the queries, LesRader runs one and returns its rows as
 * records, and TEksportDriver walks through them, telling the callback when a new order begins.
 * BuildInvoicePostings makes accounting entries from one such row and relies on that signal.
 * Skrevet collects order and customer ids in the form MarkerEksportert takes. The steps depend on
 * the rows of an order lying together, which both sort orders see to.
 */
#include "accounting/EksportKjoring.h"

#include "foundation/Installasjon.h"
#include "orders/OrdreBeregning.h"
#include "orders/OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/xlsx.h"

#include <QSqlField>
#include <QSqlQuery>

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// An integer array bound as one parameter: the text form "{1,2,3}" the server casts.
QString tabell(const QVector<int> &ids)
{
    // An empty list gives "{}", an array that matches no row.
    QStringList t;
    for (int i : ids)
        t << QString::number(i);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// Gives one row per order, product group, VAT code, object and project. A line of 2 at 500 with 10
// percent discount is 900 net; at 25 percent VAT it adds 1125 to gruppesum and 900 to
// gruppesumeksmva. Line joins are left joins, so an order without lines still gives a row with 0.
// min() around the lateral sums picks a value that is the same throughout the group. Paid amounts
// are 0 for credit terms. The slots vilkar and sortering must be filled before the query is run.
QString Pelo9OrdreSql()
{
    // Order-level values are the same on every row of an order (the order's key is
    // grouped, so its columns and its customer's come as they are); the sums over all the
    // order's lines and payments come from one lateral read each.
    return S(R"(select o.or_id, o.or_fakt_ref, o.or_ra_id, o.or_kunderef, o.or_an_id,
  o.or_ordrenummer, o.or_fakturadato, o.or_forfallsdato, o.or_fakturanr, o.or_dato,
  o.or_mvaberegnes,
  o.or_arbeid * f.faktor as or_arbeid, o.or_arbeid as or_arbeideksmva,
  o.or_sum_oreavr as or_oreavrunding,
  o.or_frakt * f.faktor as or_frakt, o.or_frakt as or_frakteksmva,
  o.or_rabatt * f.faktor as or_rabatt, o.or_rabatt as or_rabatteksmva,
  o.or_ku_id,
  min(t.sum_ol_rabatt) as sum_ol_rabatt,
  case when coalesce(bt.bt_dagerkreditt, 0) = 0 then min(p.betalt) else 0 end as or_betalt,
  case when coalesce(bt.bt_dagerkreditt, 0) = 0 then min(p.kontant) else 0 end as or_betalt_kontant,
  case when coalesce(bt.bt_dagerkreditt, 0) = 0 then min(p.kort) else 0 end as or_betalt_kort,
  bt.bt_dagerkreditt,
  case when coalesce(bt.bt_dagerkreditt, 0) = 0 then 'Kontant' else 'Kreditt' end as kontantellerkreditt,
  coalesce(ol.ol_mvakode, 0) as ol_mvakode,
  case when ol.ol_ob_id = 'WEBAVTALEBOK' then '' else ol.ol_ob_id::text end as ol_ob_id,
  ol.ol_pr_id,
  vg.vg_salgskonto::text as vg_salgskonto, vg.vg_salgskonto_fritt::text as vg_salgskonto_fritt,
  vg.vg_navn::text as vg_navn,
  coalesce(sum(n.netto * case when coalesce(ol.ol_mvakode, 0) >= 1 then f.faktor else 1 end), 0)
    as gruppesum,
  coalesce(sum(n.netto), 0) as gruppesumeksmva,
  min(t.varekost) as or_sum_varekost,
  min(t.pliktig) + case when o.or_mvaberegnes = 1 then o.or_arbeid - o.or_rabatt + o.or_frakt
    else 0 end as or_sum_mvapliktig,
  min(t.fritt) + case when o.or_mvaberegnes = 0 then o.or_arbeid - o.or_rabatt else 0 end
    + case when o.or_mvaberegnes = 1 then 0 else o.or_frakt end as or_sum_mvafritt,
  (min(t.pliktig) + f.ekstra_pliktig) * o.or_mvasats / 100 as or_mvasum,
  (min(t.pliktig) + f.ekstra_pliktig) * (1 + o.or_mvasats / 100) + min(t.fritt) + f.ekstra_fritt
    as ordresuminklmva,
  k.ku_id, k.ku_telefon::text as ku_telefon, k.ku_epost::text as ku_epost,
  k.ku_mobil::text as ku_mobil, k.ku_kontaktperson::text as ku_kontaktperson,
  k.ku_navn::text as ku_navn, k.ku_orgnr::text as ku_orgnr,
  k.ku_adresse1::text as ku_adresse1, k.ku_adresse2::text as ku_adresse2, k.ku_tilregnskap,
  k.ku_po_id::text as ku_postnummer, po.po_navn::text as poststed,
  rtrim(k.ku_po_id::text) || ' ' || coalesce(po.po_navn::text, '') as postnrogsted
from ordre o
  join kunde k on k.ku_id = o.or_ku_id
  join poststed po on po.po_id = k.ku_po_id
  join betalingsbetingelse bt on bt.bt_id = o.or_bt_id
  cross join lateral (select
      case when o.or_mvaberegnes >= 1 then 1 + o.or_mvasats / 100 else 1 end as faktor,
      case when o.or_mvaberegnes >= 1 then o.or_frakt + o.or_arbeid - o.or_rabatt else 0 end
        as ekstra_pliktig,
      case when o.or_mvaberegnes >= 1 then 0 else o.or_frakt + o.or_arbeid - o.or_rabatt end
        as ekstra_fritt) f
  cross join lateral (select
      coalesce(sum(coalesce(l.ol_levert, 0) * coalesce(l.ol_pris, 0)
        * coalesce(l.ol_rabattprosent, 0) / 100), 0) as sum_ol_rabatt,
      coalesce(sum(coalesce(l.ol_levert, 0) * coalesce(l.ol_kostpris, 0)), 0) as varekost,
      coalesce(sum(case when o.or_mvaberegnes >= 1 and coalesce(l.ol_mvakode, 0) >= 1
        then ln.netto end), 0) as pliktig,
      coalesce(sum(case when o.or_mvaberegnes >= 1 and coalesce(l.ol_mvakode, 0) >= 1
        then 0 else ln.netto end), 0) as fritt
    from ordrelinje l
      cross join lateral (select coalesce(l.ol_levert, 0) * coalesce(l.ol_pris, 0)
        * (100 - coalesce(l.ol_rabattprosent, 0)) / 100 as netto) ln
    where l.ol_or_id = o.or_id) t
  cross join lateral (select coalesce(sum(b.be_belop), 0) as betalt,
      coalesce(sum(case when b.be_bf_id = 1 then b.be_belop end), 0) as kontant,
      coalesce(sum(case when coalesce(b.be_bf_id, 0) <> 1 then b.be_belop end), 0) as kort
    from betaling b where b.be_or_id = o.or_id) p
  left join ordrelinje ol on ol.ol_or_id = o.or_id
  left join vare va on va.va_id = ol.ol_va_id
  left join varegruppe vg on vg.vg_id = va.va_vg_id
  left join lateral (select coalesce(ol.ol_levert, 0) * coalesce(ol.ol_pris, 0)
      * (100 - coalesce(ol.ol_rabattprosent, 0)) / 100 as netto) n on ol.ol_id is not null
where {{vilkar}}
group by kontantellerkreditt, o.or_fakturanr, o.or_id, vg.vg_id, coalesce(ol.ol_mvakode, 0),
  case when ol.ol_ob_id = 'WEBAVTALEBOK' then '' else ol.ol_ob_id::text end, ol.ol_pr_id,
  k.ku_id, po.po_id, bt.bt_id, f.faktor, f.ekstra_pliktig, f.ekstra_fritt
{{sortering}})");
}

// One row per customer, however many orders match. The payment terms are not joined here, so the
// condition put in the slot must not mention bt_dagerkreditt.
QString KunderSql()
{
    return S(R"(select distinct k.ku_id, k.ku_navn::text as ku_navn,
  k.ku_adresse1::text as ku_adresse1, k.ku_adresse2::text as ku_adresse2,
  k.ku_po_id::text as ku_po_id, max(po.po_navn::text) as po_navn,
  k.ku_telefon::text as ku_telefon, k.ku_telefaks::text as ku_telefaks,
  k.ku_mobil::text as ku_mobil, k.ku_epost::text as ku_epost, k.ku_orgnr::text as ku_orgnr
from kunde k
  join ordre o on o.or_ku_id = k.ku_id
  join poststed po on po.po_id = k.ku_po_id
where {{vilkar}}
group by k.ku_id, k.ku_navn, k.ku_adresse1, k.ku_adresse2, k.ku_po_id, k.ku_telefon,
  k.ku_telefaks, k.ku_mobil, k.ku_epost, k.ku_orgnr
order by ku_navn)");
}

// Prepares the queries without running them and returns the sentence that describes the choice.
// The customer query may be null when only the invoices are wanted.
QString BuildExportSelection(const TEksportValg &v, bool bAllCustomers,
                             platform::Query &qryPelo9Ordre, platform::Query *qryKunder)
{
    // 0 is new invoices by date, 1 all invoices by date and 2 invoices by number; values outside
    // are pulled to the nearest, so 5 acts as 2.
    const int rg = qBound(0, v.FakturaRG, 2);
    // The choice of new invoices has its own pair of dates; the other pair serves choice 1.
    const QDate fra = rg == 0 ? v.FakturaFraDato2 : v.FakturaFraDato3;
    const QDate til = rg == 0 ? v.FakturaTilDato2 : v.FakturaTilDato3;
    const QString fraTekst = fra.toString(S("dd.MM.yyyy"));
    const QString tilTekst = til.toString(S("dd.MM.yyyy"));
    const QString fraNr = QString::number(v.FakturaFraNr);
    const QString tilNr = QString::number(v.FakturaTilNr);
    // The whole last day counts: up to the start of the next.
    const QString datoer = S(" and or_fakturadato >= :fra and or_fakturadato < :til_neste_dag");
    // Both end numbers are included, unlike the date condition, whose upper limit is left out.
    const QString numre = S(" and or_fakturanr between :fra_nr and :til_nr");

    QString vilkar, beskrivelse;
    if (!v.cbInternfaktura) {
        if (rg == 0) {
            // Status 4 is the only whole number in this range. MarkerEksportert moves 4 to 5, so
            // an invoice that has been marked drops out of this choice but still appears under
            // "all", which takes 4 to 6.
            vilkar = S("or_fakturanr > 0 and or_status > 3 and or_status < 5") + datoer;
            beskrivelse = S("Alle nye fakturaer med fakturadato mellom %1 og %2");
        } else if (rg == 1) {
            vilkar = S("or_fakturanr > 0 and or_status > 3 and or_status < 7") + datoer;
            beskrivelse = S("Alle fakturaer med fakturadato mellom %1 og %2");
        } else {
            vilkar = S("or_status > 3 and or_status < 7") + numre;
            beskrivelse = S("Alle fakturaer med fakturanummer mellom %1 og %2");
        }
    } else {
        // Internal invoices are picked by status 7 alone, so choices 0 and 1 differ only in which
        // pair of dates they use.
        vilkar = S("or_status = 7") + (rg == 2 ? numre : datoer);
        beskrivelse = rg == 2 ? S("Alle internfakturaer med fakturanummer mellom %1 og %2")
                              : S("Alle internfakturaer med fakturadato mellom %1 og %2");
    }
    if (!bAllCustomers)
        vilkar += S(" and ku_tilregnskap = 1");
    // Copied before the credit and cash conditions are added, because the customer query has no
    // bt_dagerkreditt to test.
    const QString kundeVilkar = vilkar;
    if (v.cbKreditt) {
        vilkar += S(" and bt_dagerkreditt <> 0");
        beskrivelse = rg == 0   ? S("Alle nye kreditt fakturaer med fakturadato mellom %1 og %2")
                      : rg == 1 ? S("Alle kreditt fakturaer med fakturadato mellom %1 og %2")
                                : S("Alle kreditt fakturaer med fakturanummer mellom %1 og %2");
    }
    if (v.cbKontant) {
        vilkar += S(" and bt_dagerkreditt = 0");
        beskrivelse = rg == 0   ? S("Alle nye kontant fakturaer med fakturadato mellom %1 og %2")
                      : rg == 1 ? S("Alle kontant fakturaer med fakturadato mellom %1 og %2")
                                : S("Alle kontant fakturaer med fakturanummer mellom %1 og %2");
    }
    // Both orders keep the rows of one order next to each other, as TEksportDriver and the invoice
    // journal need. Sorting 1 puts cash sales first, since "Kontant" comes before "Kreditt", and
    // so gives the journal's type heading unbroken runs.
    const QString sortering =
        v.rgPelo9Sortering == 1
            ? S("order by case when bt_dagerkreditt = 0 then 'Kontant' else 'Kreditt' end, "
                "or_fakturanr, or_id, vg_id, ol_mvakode, ol_ob_id, ol_pr_id")
            : S("order by or_fakturanr, or_id, vg_id, ol_mvakode, ol_ob_id, ol_pr_id");

    auto bind = [&](platform::Query &q) {
        // A query may be used again with another choice. Without clearing, the dates of the last
        // run would remain beside the invoice numbers of this one.
        q.clearParams();
        if (rg == 2) {
            q.setParam(S("fra_nr"), v.FakturaFraNr, QMetaType(QMetaType::Int));
            q.setParam(S("til_nr"), v.FakturaTilNr, QMetaType(QMetaType::Int));
        } else {
            q.setParam(S("fra"), QDateTime(fra, QTime(0, 0)), QMetaType(QMetaType::QDateTime));
            // An end date of 31.01 is bound as 01.02 at 00:00, so an invoice stamped 31.01 at
            // 23:59 is included.
            q.setParam(S("til_neste_dag"), QDateTime(til.addDays(1), QTime(0, 0)),
                       QMetaType(QMetaType::QDateTime));
        }
    };
    // A query that already has its own SQL keeps it; that text must then contain the same slots
    // and parameter names.
    if (qryPelo9Ordre.sql().isEmpty())
        qryPelo9Ordre.setSql(Pelo9OrdreSql());
    qryPelo9Ordre.setSlot(S("vilkar"), vilkar);
    qryPelo9Ordre.setSlot(S("sortering"), sortering);
    bind(qryPelo9Ordre);
    if (qryKunder) {
        if (qryKunder->sql().isEmpty())
            qryKunder->setSql(KunderSql());
        qryKunder->setSlot(S("vilkar"), kundeVilkar);
        bind(*qryKunder);
    }
    return rg == 2 ? beskrivelse.arg(fraNr, tilNr) : beskrivelse.arg(fraTekst, tilTekst);
}

// Runs the prepared query and copies its rows into records that stay valid after the database
// cursor is gone. With `medKid` each record gets an extra field, kid, at the end.
std::vector<QSqlRecord> LesRader(platform::Connection &db, const platform::Query &q, bool medKid)
{
    QVariantMap p;
    for (const QString &n : q.paramNames())
        p.insert(n, q.param(n));
    QSqlQuery r = db.exec(q.expandedSql(), p);
    std::vector<QSqlRecord> rader;
    // The size is -1 when the driver cannot tell it, and that must not reach reserve.
    if (r.size() > 0)
        rader.reserve(size_t(r.size()));
    const bool egenDef = Installasjon().KidEgenDef;
    // The columns are the same on every row: the record is made once and each row fills
    // a copy of it.
    QSqlRecord mal;
    // kolonner below 0 means that no row has been seen yet. With an empty result the template is
    // never made.
    int kolonner = -1, kuIx = -1, nrIx = -1, kidIx = -1;
    while (r.next()) {
        if (kolonner < 0) {
            mal = r.record();
            kolonner = mal.count();
            if (medKid) {
                kuIx = mal.indexOf(S("or_ku_id"));
                nrIx = mal.indexOf(S("or_fakturanr"));
                // Added after the columns were counted: with 50 columns from the query, kolonner
                // stays 50 and the new field gets index 50. The copy loop below thus stops before
                // it and does not read past the query's columns.
                mal.append(QSqlField(S("kid"), QMetaType(QMetaType::QString)));
                kidIx = kolonner;
            }
        }
        QSqlRecord rec = mal;
        for (int i = 0; i < kolonner; ++i)
            rec.setValue(i, r.value(i));
        // The installation's own KID definition is used only when it is switched on and the order
        // module exists; otherwise the number comes from BeregnKID2. Both build on the customer id
        // and the invoice number, so rows of one order get the same inputs.
        if (medKid) {
            const int ku = rec.value(kuIx).toInt();
            const int nr = rec.value(nrIx).toInt();
            rec.setValue(kidIx, egenDef && OrdreDataModule
                                    ? OrdreDataModule->BeregnKIDEgenDef(QString::number(ku),
                                                                        QString::number(nr))
                                    : BeregnKID2(ku, nr));
        }
        rader.push_back(std::move(rec));
    }
    return rader;
}

// The column order of the worksheet, also used as its headings. The names are looked up in
// QSqlRecord, which ignores case, so "Gruppesum" finds gruppesum. A misspelt name would raise no
// error but give an invalid value.
QStringList GrunnlagKolonner()
{
    return S("or_id,or_ordrenummer,or_fakturadato,or_forfallsdato,or_fakturanr,or_dato,or_ku_id,"
             "or_rabatt,or_betalt,bt_dagerkreditt,ol_mvakode,vg_salgskonto,vg_salgskonto_fritt,"
             "Gruppesum,or_sum_mvapliktig,or_sum_mvafritt,Or_Mvasum,OrdresumInklMva,ku_id,"
             "ku_navn,ku_adresse1,ku_adresse2,PostnrOgSted,or_oreavrunding,or_mvaberegnes,"
             "or_arbeid,or_frakt,Sum_ol_rabatt,KontantEllerKreditt,or_arbeidEksMva,"
             "or_fraktEksMva,or_rabattEksMva,GruppesumEksMva,vg_navn,or_ra_id,Kid,ku_postnummer,"
             "PostSted,ku_telefon,or_fakt_ref,or_an_id,or_sum_varekost,ol_ob_id,ol_pr_id,"
             "or_kunderef,ku_epost,ku_mobil,ku_kontaktperson,ku_orgnr,ku_tilregnskap")
        .split(QLatin1Char(','));
}

void SkrivGrunnlag(const std::vector<QSqlRecord> &rader, const QString &fil)
{
    const QStringList kolonner = GrunnlagKolonner();
    platform::XlsxSheet ark(fil);
    ark.header(kolonner);
    // Row 0 holds the headings, so record 0 goes to row 1. The kid column has a value only if the
    // rows were read with medKid.
    for (size_t r = 0; r < rader.size(); ++r)
        for (int c = 0; c < kolonner.size(); ++c)
            ark.cell(int(r) + 1, c, rader[r].value(kolonner[c]));
    ark.close();
}

// Adds one posting per payment of the order, in the order of be_id. An order on credit terms gives
// no rows and therefore no postings.
void AddPaymentPostings(platform::Connection &db, int orId, QChar VatCode, TAccounts &accounts)
{
    QSqlQuery q = db.exec(S("select b.be_belop, bf.bf_konto::text, b.be_bf_id, "
                            "  coalesce(bf.bf_konto_tekst::text, bf.bf_navn::text), o.or_ra_id "
                            "from betaling b "
                            "  join betalingsform bf on bf.bf_id = b.be_bf_id "
                            "  join ordre o on o.or_id = b.be_or_id "
                            "  join betalingsbetingelse bt on bt.bt_id = o.or_bt_id "
                            "where b.be_or_id = :or_id and coalesce(bt.bt_dagerkreditt, 0) = 0 "
                            "order by b.be_id"),
                          {{S("or_id"), orId}});
    struct Betaling
    {
        double belop;
        QString konto, navn;
        int avdeling;
    };
    std::vector<Betaling> betalinger;
    while (q.next()) {
        QString konto = q.value(1).toString();
        // Only a null account falls back to the setup: form 1 takes the cash account and other
        // forms the card account. An account that is an empty text is kept as it is.
        if (q.value(1).isNull())
            konto = q.value(2).toInt() == 1 ? accounts.oppsett().Kontant : accounts.oppsett().Kort;
        betalinger.push_back(
            {q.value(0).toDouble(), konto, q.value(3).toString(), q.value(4).toInt()});
    }
    // The amount is passed both with and without VAT, so a payment shows no VAT difference.
    for (const Betaling &b : betalinger)
        accounts.AddToAccount(b.belop, b.belop, b.konto, b.navn, VatCode, atCash, b.avdeling, 0,
                              QString());
}

// Posts one row of the selection. Taking a credit order of 1250.40 with a rounding of -0.40: the
// debtor gets 1250.00 and the rounding 0.40 on debit, against sales of 1250.40 on credit.
// bFirstRecordInOrder must be true for exactly one row of each order, or the order's own amounts
// are missing or doubled.
void BuildInvoicePostings(platform::Connection &db, const QSqlRecord &rad, bool bFirstRecordInOrder,
                          TAccounts &accounts)
{
    const TKontoOppsett &k = accounts.oppsett();
    auto d = [&](const char *f) { return rad.value(S(f)).toDouble(); };
    auto i = [&](const char *f) { return rad.value(S(f)).toInt(); };
    const int avdeling = i("or_ra_id");
    const int prosjekt = i("ol_pr_id");
    const QString objekt = rad.value(S("ol_ob_id")).toString();
    const bool fritt = i("or_mvaberegnes") < 1;
    const QChar ordreMva = QString::number(i("or_mvaberegnes")).at(0);
    // These amounts belong to the order and are repeated on each of its rows, so they are posted
    // from the first row only.
    if (bFirstRecordInOrder) {
        // What is still owed: the total with rounding, less what was paid. A cash sale paid in
        // full leaves 0 here, and its payments below carry the debit instead.
        accounts.AddToAccount(d("ordresuminklmva") + d("or_oreavrunding") - d("or_betalt"), 0,
                              k.Debitorer, S("Debitorer"), QLatin1Char(' '), atCash, 0, 0,
                              QString());
        AddPaymentPostings(db, i("or_id"), QLatin1Char(' '), accounts);
        accounts.AddToAccount(d("or_oreavrunding"), 0, k.Oreavrunding, S("Øreavrunding"),
                              QLatin1Char('0'), atDecimalRounding, 0, 0, QString());
        // Work, freight and discount go to the VAT-free account when the order is without VAT.
        // They are skipped at 0, while the debtor and rounding amounts are handed over even then.
        if (d("or_arbeid") != 0)
            accounts.AddToAccount(d("or_arbeid"), d("or_arbeideksmva"),
                                  fritt ? k.VerkstedFritt : k.Verksted, S("Verkstedmateriell"),
                                  ordreMva, atSales, avdeling, prosjekt, objekt);
        if (d("or_frakt") != 0)
            accounts.AddToAccount(d("or_frakt"), d("or_frakteksmva"),
                                  fritt ? k.FraktFritt : k.Frakt, S("Frakt"), ordreMva, atSales,
                                  avdeling, prosjekt, objekt);
        // Negated because a discount reduces sales: 100 is posted as -100, which ErDebet places on
        // the debit side.
        if (d("or_rabatt") != 0)
            accounts.AddToAccount(-d("or_rabatt"), -d("or_rabatteksmva"),
                                  fritt ? k.RabattFritt : k.Rabatt, S("Rabatter"), ordreMva,
                                  atSales, avdeling, prosjekt, objekt);
    }
    // Runs for each row, not just the first, since each carries its own group sum. A VAT code
    // below 1 selects the group's VAT-free sales account.
    const int mvakode = i("ol_mvakode");
    const QString konto = mvakode < 1 ? rad.value(S("vg_salgskonto_fritt")).toString()
                                      : rad.value(S("vg_salgskonto")).toString();
    accounts.AddToAccount(d("gruppesum"), d("gruppesumeksmva"), konto.trimmed(), S("Salgskonto"),
                          QString::number(mvakode).at(0), atSales, avdeling, prosjekt, objekt);
}

// Calls perRad for each row in turn, with `forste` true when the order id differs from the row
// before. An exception from a callback ends the run at once, and etterSiste is then not called.
void TEksportDriver::Gjennomfor(const Rad &perRad,
                                const std::function<void(TEksportDriver &)> &etterSiste,
                                const std::function<void(int, int)> &fremdrift)
{
    // A start value that must not occur as an order id, or the first order would not be seen as
    // new.
    int forrige = -999;
    // Looked up once from the first row, which requires the records to share one column layout, as
    // those from LesRader do.
    const int orIx = m_rader.empty() ? -1 : m_rader.front().indexOf(S("or_id"));
    for (size_t n = 0; n < m_rader.size(); ++n) {
        if (fremdrift)
            fremdrift(int(n), int(m_rader.size()));
        const QSqlRecord &rad = m_rader[n];
        const int orId = rad.value(orIx).toInt();
        const bool forste = orId != forrige;
        // Counts orders, not rows: ids 7, 7, 8 give 2.
        if (forste)
            ++m_antall;
        forrige = orId;
        perRad(*this, rad, forste);
    }
    // Runs after the last row, and also when there were no rows at all.
    if (etterSiste)
        etterSiste(*this);
    // Reports completion after the closing step. With no rows this is the only call and both
    // numbers are 0, so the receiver must not divide by the total.
    if (fremdrift)
        fremdrift(int(m_rader.size()), int(m_rader.size()));
}

// Can be called for each row of an order: the sets filter out repeats, and the lists keep the ids
// in the order they were first written.
void TEksportDriver::Skrevet(int orId, int kuId)
{
    if (!m_ordreSett.contains(orId)) {
        m_ordreSett.insert(orId);
        m_ordrer.append(orId);
    }
    if (!m_kundeSett.contains(kuId)) {
        m_kundeSett.insert(kuId);
        m_kunder.append(kuId);
    }
}

void MarkerEksportert(platform::Connection &db, const QVector<int> &ordrer,
                      const QVector<int> &kunder)
{
    // Without orders nothing is updated, not even the customers.
    if (ordrer.isEmpty())
        return;
    try {
        // The three updates share one transaction, with the commit last, so that payments are not
        // marked while their orders remain new.
        platform::Transaction tx(db);
        const QVariantMap ids{{S("ids"), tabell(ordrer)}};
        db.exec(S("update betaling set be_statuskode = 1 "
                  "where be_statuskode = 0 and be_or_id = any(:ids::int[])"),
                ids);
        // Only status 4 moves on to 5. An invoice exported again with status 5 or 6, or an
        // internal one with status 7, keeps its status.
        db.exec(
            S("update ordre set or_status = 5 where or_id = any(:ids::int[]) and or_status = 4"),
            ids);
        // Clears the changed mark for the customers passed in and leaves the others waiting for a
        // later run.
        db.exec(S("update kunde set ku_ny_endret = 0 "
                  "where ku_ny_endret = 1 and ku_id = any(:kunder::int[])"),
                {{S("kunder"), tabell(kunder)}});
        tx.commit();
    } catch (const platform::Error &e) {
        // Adds to the database message what it means for the user: the marking did not take place.
        throw platform::Error(S("Fakturaene er ikke merket som eksportert: ") + e.message());
    }
}
