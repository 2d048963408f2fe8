#include "Samlefaktura.h"

#include "Fakturering.h"
#include "OrdreDataModule.h"
#include "OrdreFakturaAksjoner.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <optional>
#include <utility>

using namespace platform;

namespace {

constexpr int kLinjesteg = 10000;

// What a line copy carries over unchanged; with its key and its parent's key before
// them, the columns of the scratch table in its order.
const char *kKopikolonner = "OL_OR_ID,OL_VA_ID,OL_NAVN,OL_BESTILT,OL_LEVERT,OL_KOSTPRIS,OL_PRIS,"
                            "OL_RABATTPROSENT,OL_NETTOPRIS,OL_LINJENR,OL_MVAKODE,OL_ENHET,"
                            "OL_FASTPRISID,OL_OB_ID,OL_PR_ID,OL_PLUKKET";

QString linjekolonner()
{
    return S("OL_ID,OL_MOR_OL_ID,") + QString::fromLatin1(kKopikolonner);
}

Connection &db()
{
    return *Maindatamodule->dbMain;
}

// Keys as the text of an int array, bound as one parameter.
QString idListe(const QList<int> &ider)
{
    QStringList t;
    t.reserve(ider.size());
    for (int id : ider)
        t << QString::number(id);
    return t.join(QLatin1Char(','));
}

} // namespace

void EgenKladdetabell()
{
    // A temporary table of the same name hides the shared one for this session only.
    if (db().scalar(S("select to_regclass('pg_temp.ordrelinje_tmp') is not null")).toBool())
        return;
    db().execScript(S("create temporary table ordrelinje_tmp "
                      "(like public.ordrelinje_tmp including defaults)"));
}

struct TSamlefaktura::Ordre
{
    int id = 0;
    QString nummer, fritekst;
    double arbeid = 0, delsum = 0;
    QString overskrift;
};

TSamlefaktura::TSamlefaktura(TOrdreDataModule &om) : m_om(om) {}

QString TSamlefaktura::Overskrift(const QString &ordrenummer, const QString &kunderef,
                                  const QString &regnr, const QString &kmstand)
{
    QString s = S("Fra ordrenr: ") + ordrenummer;
    if (!kunderef.isEmpty())
        s += S(", Ref: ") + kunderef;
    if (!regnr.isEmpty())
        s += S(", Regnr: ") + regnr;
    // An empty mileage still names the field; only a mileage of 0 leaves it out.
    if (kmstand != QLatin1String("0"))
        s += S(", Km: ") + kmstand;
    return s;
}

QString TSamlefaktura::Delsum(const QString &ordrenummer, double belop)
{
    QString tall = QString::number(belop, 'f', 2);
    tall.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return S(" *** Delsum ordre %1 eks. mva. kr.: ").arg(ordrenummer) + tall;
}

void TSamlefaktura::Bygg(int kundeId)
{
    samlefakturaer.clear();
    m_linjenr = kLinjesteg;
    // Orders made while the build runs are left for the next one.
    const int maks = db().scalar(S("select max(or_id) from ordre")).toInt();

    Query &q = *Maindatamodule->qrySamlefaktura;
    q.close();
    q.setSlot(S("kunde"), kundeId > 0 ? S("and or_ku_id = :ku") : QString());
    q.setParam(S("maks"), maks);
    if (kundeId > 0)
        q.setParam(S("ku"), kundeId);
    q.open();
    // The groups with their customer, each its orders in the order the collector takes
    // them. The query gives one row per line; the lines are moved per order further down.
    QList<QPair<int, QList<int>>> grupper;
    int antallKunder = 0;
    {
        QVariantList gjeldende;
        int forrigeOrdre = 0;
        for (q.first(); !q.eof(); q.next()) {
            const QVariantList gruppe{q.fieldByName(S("OR_KU_ID")).value(),
                                      q.fieldByName(S("OR_FRA_AV_KU_ID")).value(),
                                      q.fieldByName(S("OR_RA_ID")).value()};
            if (grupper.isEmpty() || gruppe != gjeldende) {
                const int ku = gruppe.at(0).toInt();
                if (grupper.isEmpty() || grupper.last().first != ku)
                    ++antallKunder;
                grupper.append(qMakePair(ku, QList<int>()));
                gjeldende = gruppe;
                forrigeOrdre = 0;
            }
            const int orId = q.fieldByName(S("OR_ID")).asInteger();
            if (orId != forrigeOrdre)
                grupper.last().second.append(orId);
            forrigeOrdre = orId;
        }
    }
    q.close();
    if (grupper.isEmpty())
        return;

    EgenKladdetabell();
    OpprettFritekstVare();
    // The collectors are read again for their totals only.
    struct UtenIOrdre
    {
        TOrdreDataModule &om;
        explicit UtenIOrdre(TOrdreDataModule &m) : om(m) { om.SetLinjerUtenIOrdre(true); }
        ~UtenIOrdre()
        {
            try {
                om.SetLinjerUtenIOrdre(false);
            } catch (const Error &) {
                // The lines stay as read; the figures come with the next reading.
            }
        }
    } utenIOrdre(m_om);
    const QVariant start = m_om.tblOrdre->isActive() && !m_om.tblOrdre->isEmpty()
                               ? m_om.tblOrdre->fieldByName(S("OR_ID")).value()
                               : QVariant();
    // A collector is effectuated after it was read, and the next one takes its place as
    // the current order: only the last one made is read again, once, with its status.
    auto lesSisteIgjen = [this] {
        Query &hode = *m_om.tblOrdre;
        if (!samlefakturaer.isEmpty() && hode.isActive() && !hode.isEmpty() &&
            hode.fieldByName(S("OR_ID")).asInteger() == samlefakturaer.last())
            hode.refreshRecord();
    };
    int kunde = 0, forrigeKunde = -1;
    try {
        for (const auto &[ku, ordrer] : std::as_const(grupper)) {
            if (ku != forrigeKunde) {
                ++kunde;
                forrigeKunde = ku;
                if (fremdrift)
                    fremdrift(kunde, antallKunder);
            }
            byggSamlefaktura(ordrer);
        }
    } catch (const Error &) {
        // The collector rolled back may have been the current order: back to where the
        // user started, without hiding the failure.
        try {
            if (start.isValid())
                m_om.LocateOrder(S("OR_ID"), start);
            else
                lesSisteIgjen();
        } catch (const Error &) {
        }
        throw;
    }
    lesSisteIgjen();
}

void TSamlefaktura::byggSamlefaktura(const QList<int> &ordrer)
{
    Connection &c = db();
    Transaction tx(c);
    // Every order under its row lock (in key order, as every workstation takes them), its
    // status read again: an order another workstation has gathered meanwhile is left to
    // that one.
    QMap<int, Ordre> laast;
    {
        QSqlQuery &o = c.runKept(
            S("select or_id, or_status, or_ordrenummer, coalesce(or_faktfritekst, ''), "
              "coalesce(or_arbeid, 0), coalesce(or_arbeid, 0) + coalesce(or_sum_eks_mva, 0), "
              "coalesce(or_kunderef, ''), coalesce(or_bilregnr, ''), "
              "coalesce(or_kmstand::text, '') from ordre "
              "where or_id = any(string_to_array(:ider, ',')::int[]) order by or_id for update"),
            {{S("ider"), idListe(ordrer)}});
        while (o.next()) {
            if (o.value(1).toInt() != 3)
                continue;
            Ordre r;
            r.id = o.value(0).toInt();
            r.nummer = o.value(2).toString();
            r.fritekst = o.value(3).toString();
            r.arbeid = o.value(4).toDouble();
            r.delsum = o.value(5).toDouble();
            r.overskrift = Overskrift(r.nummer, o.value(6).toString(), o.value(7).toString(),
                                      o.value(8).toString());
            laast.insert(r.id, r);
        }
        o.finish();
    }
    QList<Ordre> samlet;
    QList<int> ider;
    for (int id : ordrer)
        if (laast.contains(id)) {
            samlet.append(laast.value(id));
            ider.append(id);
        }
    if (samlet.isEmpty())
        return;

    // The collector is filled before it is made current, so that it is read once, with
    // its lines and labour.
    int kopier = 0;
    if (!m_om.LagTomOrdre(samlet.first().id, [&](int samleId, int samleNr) {
            kopier = fyll(samleId, samleNr, samlet, ider);
        }))
        throw Error(S("Oppretting av samlefaktura feilet!"));
    Query &hode = *m_om.tblOrdre;
    const int samleId = hode.fieldByName(S("OR_ID")).asInteger();

    // Closing the collector: the invoice fee and the totals, then effectuated (the header
    // is read again with its status when the build ends, see Bygg).
    TFakturering(m_om).SjekkFakturagebyr();
    m_om.CalcTotals();
    c.exec(S("update ordre set or_status = 3 where or_id = :id"), {{S("id"), samleId}});

    // The scratch table was empty when the collector began (every collector empties it
    // or rolls back): what it holds now are this collector's copies. Their keys are drawn
    // last, after any line the closing added.
    KopierOrdrelinjerTilbake(kopier);
    tx.commit();
    samlefakturaer.append(samleId);
}

int TSamlefaktura::fyll(int samleId, int samleNr, const QList<Ordre> &samlet,
                        const QList<int> &ider)
{
    Connection &c = db();
    const QString idTekst = idListe(ider);

    // The copies first: exactly the lines copied are the ones moved, so a line added
    // meanwhile stays with its order rather than going missing.
    QHash<int, int> antall;
    int kopier = 0;
    {
        QSqlQuery &a = c.runKept(
            S("with k as (insert into pg_temp.ordrelinje_tmp (%1) select %1 from ordrelinje "
              "where ol_or_id = any(string_to_array(:ider, ',')::int[]) returning ol_or_id) "
              "select ol_or_id, count(*) from k group by ol_or_id")
                .arg(linjekolonner()),
            {{S("ider"), idTekst}});
        while (a.next()) {
            antall.insert(a.value(0).toInt(), a.value(1).toInt());
            kopier += a.value(1).toInt();
        }
        a.finish();
    }

    // One counter across the run: a heading, the order's lines, its subtotal.
    int nyLinje = Maindatamodule->GetIDs(S("OL_ID"), S("Ordrelinje"), 2 * int(samlet.size()));
    QJsonArray linjer;
    QStringList baser;
    auto fritekstlinje = [&](const QString &navn) {
        // The line's name holds 100 characters; a long reference is cut there.
        linjer.append(QJsonObject{{S("id"), nyLinje++}, {S("navn"), navn.left(100)},
                                  {S("nr"), m_linjenr}});
        m_linjenr += kLinjesteg;
    };
    QString fritekst;
    double arbeid = 0;
    for (const Ordre &r : samlet) {
        fritekstlinje(r.overskrift);
        baser << QString::number(m_linjenr);
        m_linjenr += kLinjesteg * antall.value(r.id);
        fritekstlinje(Delsum(r.nummer, r.delsum));
        if (!r.fritekst.isEmpty())
            fritekst += r.fritekst + S("\r\r----------------------\r");
        arbeid += r.arbeid;
    }

    // The headings and subtotals written, the lines moved under their numbers, the
    // gathered orders marked and the collector's labour and free text set: one statement.
    // Statements sent for every collector are kept prepared for the session.
    c.runKept(
         S("with v as (select * from jsonb_to_recordset(:linjer::jsonb) "
           "as v(id int, navn text, nr int)), "
           "h as (insert into ordrelinje (ol_id, ol_navn, ol_linjenr, ol_or_id, ol_va_id, "
           "ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_rabattprosent, ol_nettopris, "
           "ol_mvakode) select v.id, v.navn, v.nr, :samle::int, '-', 0, 0, 0, 0, 0, 0, 0 "
           "from v), "
           "b as (select * from unnest(string_to_array(:ider, ',')::int[], "
           "string_to_array(:baser, ',')::int[]) as b(id, fra)), "
           "n as (select t.ol_id, b.fra + :steg * (row_number() over (partition by t.ol_or_id "
           "order by t.ol_linjenr, t.ol_id) - 1) as nr "
           "from pg_temp.ordrelinje_tmp t join b on b.id = t.ol_or_id), "
           "m as (update ordrelinje l set ol_or_id = :samle, ol_linjenr = n.nr "
           "from n where l.ol_id = n.ol_id), "
           "g as (update ordre set or_fakturadato = statement_timestamp()::timestamp, "
           "or_status = 8, or_fakt_ref = :nr, or_faktfritekst = :merknad "
           "where or_id = any(string_to_array(:ider, ',')::int[])) "
           "update ordre set or_arbeid = :arbeid, or_faktfritekst = :tekst where or_id = :samle"),
         {{S("linjer"), QString::fromUtf8(QJsonDocument(linjer).toJson(QJsonDocument::Compact))},
          {S("samle"), samleId},
          {S("ider"), idTekst},
          {S("baser"), baser.join(QLatin1Char(','))},
          {S("steg"), kLinjesteg},
          {S("nr"), samleNr},
          {S("merknad"), S("Samlefakturert på ordrenr.: ") + QString::number(samleNr)},
          {S("arbeid"), arbeid},
          {S("tekst"),
           fritekst.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(fritekst)}})
        .finish();
    return kopier;
}

void KopierOrdrelinjerTilbake(int antall)
{
    Connection &c = db();
    if (antall < 0) {
        EgenKladdetabell();
        antall = c.scalar(S("select count(*) from pg_temp.ordrelinje_tmp")).toInt();
    }
    if (antall == 0)
        return;
    // In the caller's transaction when there is one (a collector's build), else its own.
    std::optional<Transaction> tx;
    if (!c.inTransaction())
        tx.emplace(c);
    const int forste = Maindatamodule->GetIDs(S("OL_ID"), S("Ordrelinje"), antall);
    // The copies get the keys from `forste` on, in the order of their old keys (a copied
    // sub-line points at its parent's copy), and go back to their orders in one insert.
    Maindatamodule->SetIdentityInsert(S("ORDRELINJE"), true);
    try {
        c.runKept(S("with ny as (select ol_id as gml, :forste + row_number() over (order by "
                    "ol_id) - 1 as id from pg_temp.ordrelinje_tmp) "
                    "insert into ordrelinje (%1) select n.id, coalesce(m.id, t.ol_mor_ol_id), %2 "
                    "from pg_temp.ordrelinje_tmp t join ny n on n.gml = t.ol_id "
                    "left join ny m on m.gml = t.ol_mor_ol_id order by n.id")
                      .arg(linjekolonner(), QString::fromLatin1(kKopikolonner)),
                  {{S("forste"), forste}})
            .finish();
    } catch (...) {
        // The insert's own error is the one to report; switching off after it may fail too.
        try {
            Maindatamodule->SetIdentityInsert(S("ORDRELINJE"), false);
        } catch (const Error &) {
        }
        throw;
    }
    Maindatamodule->SetIdentityInsert(S("ORDRELINJE"), false);
    // Truncated rather than deleted: a temporary table is never vacuumed, and the dead
    // rows of every collector would slow down the next ones.
    c.execScript(S("truncate table pg_temp.ordrelinje_tmp"));
    if (tx)
        tx->commit();
}
