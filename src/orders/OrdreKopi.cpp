/*
 * Copies the current order to a new order, quote or credit note, or to a service order with its
 * appointment, and starts the move of chosen lines to a new order. A copy is one transaction of
 * SQL on the stored rows: ids are drawn from the counters, then header, lines, mother links and
 * appointments are inserted, and the totals are written before the commit. EtterKopi makes the
 * source order current again on every way out. A move only opens the new header; FlyttVakt waits
 * in the header's afterPost and afterCancel hooks and brings the source up to date once lines have
 * left it.
 */
#include "OrdreKopi.h"

#include "Fakturering.h"
#include "OrdreDataModule.h"
#include "OrdreHusket.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "shared/frmConfirmDialog.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QSet>
#include <QSqlQuery>
#include <memory>

using namespace platform;

namespace {

// A null that still carries the type int, for binding where coalesce(:anid::int, or_an_id) must
// fall back to the source's employee.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// The header copied from the stored source row. The slots take fixed SQL only: the
// order date, the quote text, and the two optional text columns.
const char *kHodeSql =
    R"(insert into ordre (or_id, or_ordrenummer, or_lb_id, or_ku_id, or_bt_id, or_fra_av_ku_id,
  or_dato, or_vare_alltid_med, or_levdato, or_mvaberegnes, or_fakturanr, or_fakturadato,
  or_forfallsdato, or_levadresse1, or_levadresse2, or_levadresse3, or_oreavrunding, or_status,
  or_bilregnr, or_kunderef, or_motreferanse, or_rekvnr, or_arbeid, or_frakt, or_rabatt,
  or_internfaktura, or_autoarbeid, or_tilbudfritekst, {{tekstkolonner}} or_mvasats, or_bd_id,
  or_tovriksystemid, or_sum_mvafritt, or_sum_mvapliktig, or_betalt, or_oppkrav, or_an_id,
  or_kmstand, or_bileier_id, or_ra_id, or_fakt_ref, or_for_kunde_id, or_pr_id, or_ob_id,
  or_ku_kg_id)
select :nyid, null, or_lb_id, or_ku_id, or_bt_id, or_fra_av_ku_id, {{dato}}, or_vare_alltid_med,
  null, or_mvaberegnes, null, null, null, or_levadresse1, or_levadresse2, or_levadresse3,
  or_oreavrunding * :s, :status, or_bilregnr, or_kunderef, null, or_rekvnr, or_arbeid * :s,
  or_frakt * :s, or_rabatt * :s, or_internfaktura, or_autoarbeid, {{tilbudtekst}}
  {{tekstverdier}} or_mvasats, or_bd_id, or_tovriksystemid, or_sum_mvafritt * :s,
  or_sum_mvapliktig * :s, or_betalt * :s, or_oppkrav, coalesce(:anid::int, or_an_id),
  or_kmstand, or_bileier_id, or_ra_id, case when :faktref::int = 1 then or_fakturanr end,
  or_for_kunde_id, or_pr_id, or_ob_id, or_ku_kg_id
from ordre where or_id = :fra)";

// The factor :s is 1 for a copy and -1 for a credit note. It is applied to the quantities only: 3
// pieces at 100 become -3 at 100, so the amount turns while price, cost and discount stay as they
// were. The mother id is first copied as it stands, and kMorSql corrects it later.
const char *kLinjeSql =
    R"(insert into ordrelinje (ol_id, ol_mor_ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt,
  ol_levert, ol_kostpris, ol_pris, ol_rabattprosent, ol_nettopris, ol_linjenr, ol_mvakode,
  ol_enhet, ol_fastprisid, ol_ob_id, ol_pr_id)
select :nyolid, ol_mor_ol_id, :nyid, ol_va_id, ol_navn, ol_bestilt * :s, ol_levert * :s,
  ol_kostpris, ol_pris, ol_rabattprosent, ol_nettopris, ol_linjenr, ol_mvakode, ol_enhet,
  ol_fastprisid, ol_ob_id, ol_pr_id
from ordrelinje where ol_id = :fraolid)";

// Hours of the mechanics' split, rounded to two decimals as they have always been copied.
const char *kMekanikerSql =
    R"(insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall, olm_antall_faktisk)
select :nyolid, olm_an_id, round((coalesce(olm_antall, 0) * :s)::numeric, 2)::double precision,
  round((coalesce(olm_antall_faktisk, 0) * :s)::numeric, 2)::double precision
from ordrelinjemekaniker where olm_ol_id = :fraolid
order by olm_an_id)";

// A sub-line of the copy belongs to the copy of its mother line, not to a line of the
// source order (the insert trigger wants the mother to exist, hence afterwards).
const char *kMorSql =
    R"(update ordrelinje n set ol_mor_ol_id = k.ny
from (select unnest(string_to_array(:fra, ',')::int[]) fra,
             unnest(string_to_array(:ny, ',')::int[]) ny) k
where n.ol_or_id = :nyid and n.ol_mor_ol_id = k.fra)";

// Gives the ids as "10,11", the form string_to_array takes in the SQL. The order is kept, since
// kMorSql pairs two such lists by position.
QString join(const QVector<int> &ids)
{
    QStringList l;
    for (int id : ids)
        l << QString::number(id);
    return l.join(QLatin1Char(','));
}

// Identity insert off and the current header row read again, on every way out. Writing
// the copy's totals locates it for a moment: after a failure the source is made current
// again, since the copy is gone with the rollback.
struct EtterKopi
{
    // The destructor does the work, so an instance is declared before the Transaction: locals are
    // destroyed in reverse order, and the transaction has then ended before the header is read
    // again.
    TOrdreDataModule &om;
    int fraId;
    ~EtterKopi()
    {
        // The two steps have a try block each, so a failure in the first does not skip the second.
        // An exception leaving a destructor would end the program, so it stops here.
        try {
            if (Maindatamodule)
                Maindatamodule->SetIdentityInsert(QStringLiteral("ordrelinje"), false);
        } catch (const std::exception &) {
            // The sequence is only advisory here: every id comes from the counters.
        }
        // When another order, or none, is current, the source is located again. When the source is
        // still current its row is just read anew, but not during an edit, which would lose what
        // was typed.
        try {
            Query &h = *om.tblOrdre;
            if (!h.isActive() || h.isEmpty() ||
                h.fieldByName(QStringLiteral("OR_ID")).asInteger() != fraId)
                om.LocateOrder(QStringLiteral("OR_ID"), fraId);
            else if (!h.isEditing())
                h.refreshRecord();
        } catch (const std::exception &) {
        }
    }
};

} // namespace



TOrdreKopi::TOrdreKopi(TOrdreDataModule &om, Connection &c)
    : m_om(om), m_c(c)
{}

// Matches the action's name exactly, upper and lower case included. Every name but the two tested
// gives a plain copy.
TOrdreKopiType TOrdreKopi::KopiTypeForAction(const QString &actionName)
{
    if (actionName == QLatin1String("actiLagKreditnota"))
        return TOrdreKopiType::Kreditnota;
    if (actionName == QLatin1String("actiKopierTilNyttTilbud"))
        return TOrdreKopiType::Tilbud;
    return TOrdreKopiType::Kopi;
}

// The dialogue around Kopier. Returns the new order's id, or 0 when there is no current order, a
// rule forbids the copy or the user declines; nothing has been copied in those cases.
int TOrdreKopi::actiKopierOrdreExecute(TOrdreKopiType type)
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return 0;
    // Pending edits are stored before the questions are asked, so they stay stored even when the
    // user then answers no.
    if (h.isEditing())
        h.post();
    const int fraId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();
    const bool kreditnota = type == TOrdreKopiType::Kreditnota;

    if (kreditnota) {
        // The stored reference: another workstation may have credited it meanwhile.
        const QVariant ref =
            m_c.scalar(QStringLiteral("select or_fakt_ref from ordre where or_id = :id"),
                       {{QStringLiteral("id"), fraId}});
        // The question is asked only for an order with a positive total and a reference already
        // set. An order with a negative total, such as a credit note, goes straight on. No is the
        // default button, so a hasty Enter does not credit twice.
        if (m_om.Totals().SUM_INKL_MVA > 0 && ref.toInt() != 0 &&
            !askYesNo(S("Denne fakturaen er allerede kreditert på ordrenummer: ") + ref.toString() +
                          S(" Vil du kreditere den en gang til?"),
                      Button::No))
            return 0;
        if (m_om.Context()->UlmaroStyrt() &&
            h.fieldByName(QStringLiteral("OR_INTERNFAKTURA")).asInteger() == 1) {
            showWarning(S("Det er ikke lov å kreditere internordrer!"));
            return 0;
        }
    }
    if (!askYesNo(kreditnota ? S("Vil du lage en kreditnota (evt. faktura hvis kreditnota) av "
                                 "den du har på skjermen ?")
                             : S("Vil du kopiere ordren du har på skjermen?"),
                  Button::No))
        return 0;

    // Stays 0 when the new order gets no order number; the messages below then name it by its id.
    int nr = 0;
    const int nyId = Kopier(type, &nr);

    QString tekst;
    if (kreditnota)
        tekst = S("Kreditnota er laget, og har ordrenummer %1\nVil du se den på skjermen nå ?")
                    .arg(nr != 0 ? nr : nyId);
    else if (nr != 0)
        tekst =
            S("Ordren er kopiert, og har ordrenummer %1\nVil du se den på skjermen nå ?").arg(nr);
    else
        tekst = S("Kopiert til tilbud %1\nVil du se det på skjermen nå ?").arg(nyId);
    if (messageDlg(tekst, MessageKind::Information, Button::Yes | Button::No, Button::Yes) ==
        Button::Yes) {
        // The copy was inserted by SQL and not through this data set, so the rows are read again
        // before the copy is located.
        if (!h.isEditing())
            h.refresh();
        m_om.LocateOrder(QStringLiteral("OR_ID"), nyId);
    }
    return nyId;
}

// Makes the copy without asking anything and returns its OR_ID. Throws when there is no order to
// copy. The caller's nyttOrdrenummer may be null; otherwise it receives the order number, or 0
// when none was given. The source order is current again afterwards, also after a success.
int TOrdreKopi::Kopier(TOrdreKopiType type, int *nyttOrdrenummer)
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        throw Error(S("Det finnes ingen ordre å kopiere."));
    // The copy is made from the stored rows, and its totals are written by locating it:
    // pending header edits are stored first rather than lost.
    if (h.isEditing())
        h.post();
    const int fraId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();
    const bool kreditnota = type == TOrdreKopiType::Kreditnota;
    const int s = kreditnota ? -1 : 1;
    // Decides whether the credit note's or_fakt_ref takes the source's invoice number. With a
    // total of zero or less the reference stays null.
    const bool kreditererFaktura = kreditnota && m_om.Totals().SUM_INKL_MVA > 0;
    const bool bankterminal = Driftsmodus().bBankterminalActive;
    const int anId = m_om.Context()->LoginAnId();

    EtterKopi etter{m_om, fraId};
    if (Maindatamodule)
        Maindatamodule->SetIdentityInsert(QStringLiteral("ordrelinje"), true);

    // Everything from here to the commit stands or falls together. The "for update" below locks
    // the source's header row, so its status cannot change on another workstation while the copy
    // is made.
    Transaction tx(m_c);
    // The stored status decides, as the rows copied are the stored ones.
    const QVariant fraStatus =
        m_c.scalar(QStringLiteral("select or_status from ordre where or_id = :id for update"),
                   {{QStringLiteral("id"), fraId}});
    if (!fraStatus.isValid())
        throw Error(S("Ordren finnes ikke lenger, og kan ikke kopieres."));
    const int status = fraStatus.toInt();
    int nyStatus = 1;
    bool medNummer = false;
    // A plain copy of status 0 or 1 becomes status 1 without a number; from status 2 and up, say
    // 4, it becomes status 2 with a new number. A quote is status 1 and unnumbered whatever the
    // source was. A credit note is status 2, with a number only when the source had reached status
    // 2.
    switch (type) {
    case TOrdreKopiType::Kopi:
        nyStatus = status < 2 ? 1 : 2;
        medNummer = status >= 2;
        break;
    case TOrdreKopiType::Tilbud:
        break;
    case TOrdreKopiType::Kreditnota:
        nyStatus = 2;
        medNummer = status >= 2;
        break;
    }

    // The numbers first, by the locking counter statement.
    QVector<int> fraLinjer;
    {
        // The position in this list ties a source line to its copy: nyeLinjer gets one new id for
        // each entry, in the same order. Sorting by ol_id as well settles lines with equal line
        // numbers.
        QSqlQuery q = m_c.exec(QStringLiteral("select ol_id from ordrelinje where ol_or_id = :id "
                                              "order by ol_linjenr, ol_id"),
                               {{QStringLiteral("id"), fraId}});
        while (q.next())
            fraLinjer << q.value(0).toInt();
    }
    QVector<int> fraAvtaler;
    if (kreditnota) {
        QSqlQuery q = m_c.exec(QStringLiteral("select ab_id from avtalebok where ab_or_id = :id "
                                              "order by ab_fra, ab_id"),
                               {{QStringLiteral("id"), fraId}});
        while (q.next())
            fraAvtaler << q.value(0).toInt();
    }
    // The counters are taken in the same order here and in KopierTilServiceOrdre: order id, line
    // ids, appointment ids. Keep them alike, so two copies running at once do not wait for each
    // other crosswise.
    const int nyId = NesteTellerverdi(m_c, QStringLiteral("OR_ID"), S("Ordreid"));
    QVector<int> nyeLinjer;
    for (int i = 0; i < fraLinjer.size(); ++i)
        nyeLinjer << NesteTellerverdi(m_c, QStringLiteral("OL_ID"), S("Ordrelinje"));
    QVector<int> nyeAvtaler;
    for (int i = 0; i < fraAvtaler.size(); ++i)
        nyeAvtaler << NesteTellerverdi(m_c, QStringLiteral("Ab_ID"), S("Avtalebok"));
    const int nr =
        medNummer ? NesteTellerverdi(m_c, QStringLiteral("OR_ORDRENUMMER"), S("Ordrenummer")) : 0;

    QString sql = S(kHodeSql);
    // The two strings must get the same columns in the same order, because insert matches columns
    // and values by position. Each piece ends with its own comma, so the statement stays valid
    // when neither is added. A column left out gets the table's default in the copy.
    QString kolonner, verdier;
    if (!bankterminal) {
        kolonner += QStringLiteral("or_faktfritekst, ");
        verdier += QStringLiteral("or_faktfritekst, ");
    }
    if (kreditnota) {
        kolonner += QStringLiteral("or_fritekst, ");
        verdier += QStringLiteral("or_fritekst, ");
    }
    sql.replace(QStringLiteral("{{tekstkolonner}}"), kolonner);
    sql.replace(QStringLiteral("{{tekstverdier}}"), verdier);
    sql.replace(QStringLiteral("{{dato}}"), QStringLiteral("statement_timestamp()::timestamp"));
    sql.replace(QStringLiteral("{{tilbudtekst}}"), QStringLiteral("or_tilbudfritekst,"));
    // A login employee id below 1 is sent as null, and the copy then keeps the source's employee.
    // The order number is null at this point and is set further down.
    m_c.exec(sql, {{QStringLiteral("nyid"), nyId},
                   {QStringLiteral("s"), s},
                   {QStringLiteral("status"), nyStatus},
                   {QStringLiteral("anid"), anId >= 1 ? QVariant(anId) : nullInt()},
                   {QStringLiteral("faktref"), kreditererFaktura ? 1 : 0},
                   {QStringLiteral("fra"), fraId}});

    for (int i = 0; i < fraLinjer.size(); ++i) {
        const QVariantMap p{{QStringLiteral("nyolid"), nyeLinjer[i]},
                            {QStringLiteral("nyid"), nyId},
                            {QStringLiteral("s"), s},
                            {QStringLiteral("fraolid"), fraLinjer[i]}};
        // The line must exist before the mechanics' rows that refer to it. For a credit note 1.5
        // hours become -1.5, and missing hours are stored as 0.
        m_c.exec(S(kLinjeSql), p);
        m_c.exec(S(kMekanikerSql), {{QStringLiteral("nyolid"), nyeLinjer[i]},
                                    {QStringLiteral("s"), s},
                                    {QStringLiteral("fraolid"), fraLinjer[i]}});
    }
    // Runs after all lines are in, when every mother's new id exists. With source ids 10,11 and
    // new ids 50,51, a copy that still names mother 10 is changed to 50. A mother outside the list
    // is left alone.
    if (!fraLinjer.isEmpty())
        m_c.exec(S(kMorSql), {{QStringLiteral("fra"), join(fraLinjer)},
                              {QStringLiteral("ny"), join(nyeLinjer)},
                              {QStringLiteral("nyid"), nyId}});

    // A credit note keeps the appointments' employee and times; no alarm, white.
    for (int i = 0; i < fraAvtaler.size(); ++i)
        m_c.exec(QStringLiteral("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, "
                                "ab_alarm, ab_farge) "
                                "select :nyabid, ab_an_id, :nyid, ab_fra, ab_til, 0, 16777215 "
                                "from avtalebok where ab_id = :fraabid"),
                 {{QStringLiteral("nyabid"), nyeAvtaler[i]},
                  {QStringLiteral("nyid"), nyId},
                  {QStringLiteral("fraabid"), fraAvtaler[i]}});

    // The two orders point at each other with different numbers: the source's or_fakt_ref gets the
    // credit note's order number, while the credit note's own holds the source's invoice number. A
    // first credit note 5001 stays the source's reference when a second, 5002, is made.
    if (nr != 0) {
        // The credited order points at its credit note, unless it already points at one.
        if (kreditnota)
            m_c.exec(QStringLiteral("update ordre set or_fakt_ref = :nr "
                                    "where or_id = :fra and or_fakt_ref is null"),
                     {{QStringLiteral("nr"), nr}, {QStringLiteral("fra"), fraId}});
        m_c.exec(QStringLiteral("update ordre set or_ordrenummer = :nr where or_id = :id"),
                 {{QStringLiteral("nr"), nr}, {QStringLiteral("id"), nyId}});
    }

    // The copy's stored totals belong to the same unit of work.
    m_om.FiksReskontroGeneral(nyId);
    // The caller's variable is filled only after the commit, so it never receives the number of a
    // copy that was rolled back.
    tx.commit();
    if (nyttOrdrenummer)
        *nyttOrdrenummer = nr;
    return nyId;
}

namespace {

// Waits for the new header to be stored: storing moves the chosen lines, and then the
// source order's workshop material and stored totals are brought up to date. Undone
// when the new header is cancelled.
struct FlyttVakt
{
    // Filled in by Flyttmarkerteordrelinjertilnyordre1Click before installer runs. The hooks hold
    // it by shared pointer, so it outlives that call and waits while the user works on the new
    // header.
    TOrdreDataModule *om = nullptr;
    Connection *c = nullptr;
    int fraId = 0;
    QVector<int> linjer;
    Dataset::Event forrigePost, forrigeCancel;

    // Keeps the handlers that were there and calls them from its own, so what they did still
    // happens. For a post the earlier handler comes first, and only then is it checked whether the
    // lines have moved.
    static void installer(const std::shared_ptr<FlyttVakt> &v)
    {
        Query *h = v->om->tblOrdre;
        v->forrigePost = h->afterPost;
        v->forrigeCancel = h->afterCancel;
        h->afterPost = [v](Dataset &ds) {
            if (v->forrigePost)
                v->forrigePost(ds);
            // A post that moved nothing leaves the hooks in place, and the wait goes on.
            if (!v->flyttet())
                return;
            v->fjern();
            v->rettKilde(ds.fieldByName(QStringLiteral("OR_ID")).asInteger());
        };
        h->afterCancel = [v](Dataset &ds) {
            auto hold = v; // the closure goes with the hooks
            hold->fjern();
            // A new order given up takes no lines: the next one stored must not either.
            OrdreHusket().sValgteOrdrelinjer.clear();
            if (hold->forrigeCancel)
                hold->forrigeCancel(ds);
        };
    }
    void fjern()
    {
        Query *h = om->tblOrdre;
        h->afterPost = forrigePost;
        h->afterCancel = forrigeCancel;
    }
    bool flyttet() const
    {
        return c->scalar(
                    QStringLiteral("select count(*) from ordrelinje where ol_id = "
                                   "any(string_to_array(:ids, ',')::int[]) and ol_or_id <> :fra"),
                    {{QStringLiteral("ids"), join(linjer)}, {QStringLiteral("fra"), fraId}})
                   .toInt() > 0;
    }
    // The calculations here take no order id and work on the current order, so the source is made
    // current first and the new order again at the end. If the source cannot be located, nothing
    // is recalculated.
    void rettKilde(int nyId)
    {
        if (!om->LocateOrder(QStringLiteral("OR_ID"), fraId))
            return;
        Field &arbeid = om->tblOrdre->fieldByName(QStringLiteral("OR_ARBEID"));
        const double ny = om->CalcMountingParts();
        // The amount is written only when removing the lines changed it, rounded to six decimals.
        // The row is then read again so that CalcTotals sees the stored value.
        if (ny != arbeid.asFloat()) {
            c->exec(QStringLiteral("update ordre set or_arbeid = :a where or_id = :id"),
                    {{QStringLiteral("a"), QString::number(ny, 'f', 6).toDouble()},
                     {QStringLiteral("id"), fraId}});
            om->tblOrdre->refreshRecord();
            om->CalcTotals();
        }
        om->FiksReskontro();
        om->LocateOrder(QStringLiteral("OR_ID"), nyId);
    }
};

} // namespace

// True means that the new order's header has been opened, not that lines have moved; that happens
// when it is stored. False means that the order or the choice was refused, or the user declined,
// and no new order was begun.
bool TOrdreKopi::Flyttmarkerteordrelinjertilnyordre1Click(const QVector<TValgtOrdrelinje> &valgte)
{
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return false;
    if (h.isEditing()) {
        showMessage(S("Ordren/endringer i ordren må lagres før du kan starte overføring av "
                      "ordrelinjer til ny ordre!"));
        return false;
    }
    if (h.fieldByName(QStringLiteral("OR_STATUS")).asInteger() != 2) {
        showMessage(S("Ordren må være i status \"Ordre\" for å kunne overføre ordrelinjer til ny "
                      "ordre!"));
        return false;
    }
    if (valgte.isEmpty()) {
        showMessage(S("Du må minst velge en ordrelinje for overføring til ny ordre!"));
        return false;
    }
    const int fraId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();

    // Sub-lines go with their mother line: left behind they would belong to a line of
    // another order. Only lines of this order are taken.
    QString tekst = S("Vil du flytte følgende ordrelinjer fra denne ordren til en ny en?\r\r");
    QVector<int> ids;
    QSet<int> sett;
    for (const TValgtOrdrelinje &l : valgte) {
        // A line chosen twice is listed and moved once.
        if (sett.contains(l.OlId))
            continue;
        sett.insert(l.OlId);
        ids << l.OlId;
        tekst += QStringLiteral(" - ") + l.Navn + QLatin1Char('\r');
    }
    // The list grows while it is walked, so sub-lines of sub-lines are found too: 10 brings in 11,
    // and 11 then brings in 12. The set keeps an id from being added twice, which also ends the
    // loop if lines should refer to each other in a ring.
    for (int i = 0; i < ids.size(); ++i) {
        QSqlQuery q = m_c.exec(QStringLiteral("select ol_id, ol_navn from ordrelinje "
                                              "where ol_mor_ol_id = :mor and ol_or_id = :or "
                                              "order by ol_linjenr, ol_id"),
                               {{QStringLiteral("mor"), ids[i]}, {QStringLiteral("or"), fraId}});
        while (q.next()) {
            const int id = q.value(0).toInt();
            if (sett.contains(id))
                continue;
            sett.insert(id);
            ids << id;
            tekst += QStringLiteral(" - ") + q.value(1).toString() + QLatin1Char('\r');
        }
    }

    // Emptied before the question, so that a no leaves no lines from an earlier attempt for the
    // next order stored.
    OrdreHusket().sValgteOrdrelinjer.clear();
    if (!SharedDialogs::MolvexMessageDlg(S("Flytting av ordrelinjer"), tekst,
                                         TMsgDlgType::mtConfirmation))
        return false;
    QStringList liste;
    for (int id : ids)
        liste << QString::number(id);
    // Both the list and the hooks are in place before NyOrdre, so a store or cancel of the new
    // header finds them whenever it comes.
    OrdreHusket().sValgteOrdrelinjer = liste;

    auto vakt = std::make_shared<FlyttVakt>();
    vakt->om = &m_om;
    vakt->c = &m_c;
    vakt->fraId = fraId;
    vakt->linjer = ids;
    FlyttVakt::installer(vakt);
    // If the new order cannot be opened, the earlier handlers are put back and the list is
    // emptied; otherwise the next order stored would take these lines. The caller still gets the
    // exception.
    try {
        m_om.NyOrdre();
    } catch (...) {
        vakt->fjern();
        OrdreHusket().sValgteOrdrelinjer.clear();
        throw;
    }
    return true;
}

// Copies the order as status 0 without an order number, dated at the start of the period, and
// books an appointment from fra to til. Returns the new OR_ID and throws on an invalid period; til
// equal to fra is accepted. Unlike in Kopier, the login employee is not used and the mechanics'
// hours are not copied.
int TOrdreKopi::KopierTilServiceOrdre(const QDateTime &ServiceDato, const QDateTime &fra,
                                      const QDateTime &til)
{
    (void)ServiceDato;
    Query &h = *m_om.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        throw Error(S("Det finnes ingen ordre å kopiere."));
    if (!fra.isValid() || !til.isValid() || til < fra)
        throw Error(S("Ugyldig tidsrom for serviceavtalen."));
    if (h.isEditing())
        h.post();
    const int fraId = h.fieldByName(QStringLiteral("OR_ID")).asInteger();

    // Declared before the transaction for the same reason as in Kopier.
    EtterKopi etter{m_om, fraId};
    if (Maindatamodule)
        Maindatamodule->SetIdentityInsert(QStringLiteral("ordrelinje"), true);

    Transaction tx(m_c);
    QVector<int> fraLinjer;
    {
        QSqlQuery q = m_c.exec(QStringLiteral("select ol_id from ordrelinje where ol_or_id = :id "
                                              "order by ol_linjenr, ol_id"),
                               {{QStringLiteral("id"), fraId}});
        while (q.next())
            fraLinjer << q.value(0).toInt();
    }
    const int nyId = NesteTellerverdi(m_c, QStringLiteral("OR_ID"), S("Ordreid"));
    QVector<int> nyeLinjer;
    for (int i = 0; i < fraLinjer.size(); ++i)
        nyeLinjer << NesteTellerverdi(m_c, QStringLiteral("OL_ID"), S("Ordrelinje"));
    const int abId = NesteTellerverdi(m_c, QStringLiteral("Ab_ID"), S("Avtalebok"));
    // A missing setting counts as 0. Only the value 1 turns on the appointment's alarm and SMS,
    // which share one parameter below.
    const int sms = InnstillLagret(&m_c).IN_SMS_ALLE_AVTALER().intOr(0);

    // The same header statement as in Kopier with other fillings: the free text and the quote text
    // become null, and the date is a bound parameter instead of the server's clock.
    QString sql = S(kHodeSql);
    sql.replace(QStringLiteral("{{tekstkolonner}}"), QStringLiteral("or_fritekst, "));
    sql.replace(QStringLiteral("{{tekstverdier}}"), QStringLiteral("null, "));
    sql.replace(QStringLiteral("{{dato}}"), QStringLiteral(":dato"));
    sql.replace(QStringLiteral("{{tilbudtekst}}"), QStringLiteral("null,"));
    QSqlQuery ins = m_c.exec(sql, {{QStringLiteral("nyid"), nyId},
                                   {QStringLiteral("s"), 1},
                                   {QStringLiteral("status"), 0},
                                   {QStringLiteral("dato"), fra},
                                   {QStringLiteral("anid"), nullInt()},
                                   {QStringLiteral("faktref"), 0},
                                   {QStringLiteral("fra"), fraId}});
    // The source row is not read beforehand here. If it has been deleted, the select finds nothing
    // and no row is inserted, so the row count reveals it before any lines are copied.
    if (ins.numRowsAffected() < 1)
        throw Error(S("Ordren finnes ikke lenger, og kan ikke kopieres."));
    for (int i = 0; i < fraLinjer.size(); ++i)
        m_c.exec(S(kLinjeSql), {{QStringLiteral("nyolid"), nyeLinjer[i]},
                                {QStringLiteral("nyid"), nyId},
                                {QStringLiteral("s"), 1},
                                {QStringLiteral("fraolid"), fraLinjer[i]}});
    if (!fraLinjer.isEmpty())
        m_c.exec(S(kMorSql), {{QStringLiteral("fra"), join(fraLinjer)},
                              {QStringLiteral("ny"), join(nyeLinjer)},
                              {QStringLiteral("nyid"), nyId}});
    // The order's employee is the appointment's resource; the reminder follows the
    // shop's setting for every appointment.
    m_c.exec(QStringLiteral("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, "
                            "ab_alarm, ab_sms, ab_farge) "
                            "select :abid, or_an_id, :nyid, :fradato, :tildato, :varsel, :varsel, "
                            "12615935 from ordre where or_id = :fra"),
             {{QStringLiteral("abid"), abId},
              {QStringLiteral("nyid"), nyId},
              {QStringLiteral("fradato"), fra},
              {QStringLiteral("tildato"), til},
              {QStringLiteral("varsel"), sms == 1 ? 1 : 0},
              {QStringLiteral("fra"), fraId}});
    // Called before the commit, so the order, its appointment and its totals are stored together
    // or not at all.
    m_om.FiksReskontroGeneral(nyId);
    tx.commit();
    return nyId;
}
