// The season change of the tyre hotel and the transfer of a storage period to the order
// module.
#include "tyres/DekkhotellSesong.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/MaindatamoduleDekkhotell.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QSqlQuery>
#include <QStringList>
#include <vector>

using platform::Dataset;
using platform::Field;

namespace DekkhotellSesong {
namespace {

// Decodes the literal as UTF-8, which the Norwegian letters in the messages need.
QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// When this is true, a copied period gets no free text, transferred lines carry no prices or names
// from the hotel, and the reset of a whole recall is not offered.
bool sentralt()
{
    return Driftsmodus().UlmaroStyrt;
}

// The program's own changes pass the status locks; on again on every way out.
class Systemendring
{
public:
    // The destructor sets the flag to true instead of restoring its former value, so two of these
    // must not overlap on the same module: the inner one would end the outer one's effect.
    explicit Systemendring(TMaindatamodule &m) : m_m(m) { m_m.EndretAvbruker = false; }
    ~Systemendring() { m_m.EndretAvbruker = true; }
    Systemendring(const Systemendring &) = delete;
    Systemendring &operator=(const Systemendring &) = delete;

private:
    TMaindatamodule &m_m;
};

// The order module's questions off for the transfer, on again on every way out.
class UtenSporsmal
{
public:
    explicit UtenSporsmal(TOrdreDataModule &om) : m_om(om) { m_om.Context()->SetAskQuestion(false); }
    ~UtenSporsmal()
    {
        // Runs on exceptions and early returns too. The quantity is cleared with it because
        // leggTilLinjer sets it anew for each line and leaves the last one standing.
        m_om.Context()->SetAskQuestion(true);
        m_om.UnderVarerAntall = 0;
    }
    UtenSporsmal(const UtenSporsmal &) = delete;
    UtenSporsmal &operator=(const UtenSporsmal &) = delete;

private:
    TOrdreDataModule &m_om;
};

// Reads the current record, so the answer changes when the table moves or is refreshed. Callers
// that need a number after a copy take it into a variable first.
Field &rf(TMaindatamodule &m, const char *n)
{
    return m.tblDHReservasjon->fieldByName(QString::fromLatin1(n));
}
Field &af(TMaindatamodule &m, const char *n)
{
    return m.tblDHAvtale->fieldByName(QString::fromLatin1(n));
}

// The precondition for rf and af: both tables open and with a row. The public functions that start
// from the screen's period check it before they touch a field.
bool harPeriode(TMaindatamodule &m)
{
    Dataset &r = *m.tblDHReservasjon;
    return m.tblDHAvtale->isActive() && !m.tblDHAvtale->isEmpty() && r.isActive() && !r.isEmpty();
}

// Pending edits have to be in the database before the copies and updates here, which work by SQL
// on the stored row and would not see them.
void lagrePeriode(TMaindatamodule &m)
{
    if (m.tblDHReservasjon->isEditing())
        m.tblDHReservasjon->post();
}

// The agreement's period numbered highest below `dhrId`; null when there is none.
QVariant forrigePeriode(TMaindatamodule &m, int dhaId, int dhrId)
{
    // With the periods 10, 14 and 19, a dhrId of 19 gives 14 and a dhrId of 10 gives null, since
    // max over no rows is null.
    return m.dbMain->scalar(QStringLiteral("select max(dhr_id) from dekkhotellreservasjon "
                                           "where dhr_dha_id = :dha and dhr_id < :dhr"),
                            {{QStringLiteral("dha"), dhaId}, {QStringLiteral("dhr"), dhrId}});
}

// Gives the current period a new status as the program's change, and saves it.
void settStatus(TMaindatamodule &m, int status, bool utlevert)
{
    // Must live until after the post, which is where the change is saved.
    Systemendring s(m);
    Dataset &r = *m.tblDHReservasjon;
    r.edit();
    // The status is only raised: a period at 4 asked to become 3 stays at 4.
    if (rf(m, "DHR_STATUS").asInteger() < status)
        rf(m, "DHR_STATUS").setValue(status);
    // A date of delivery already entered is kept; a missing one is taken from the database
    // server's clock, not the workstation's.
    if (utlevert && rf(m, "DHR_DATO_UT").isNull())
        rf(m, "DHR_DATO_UT").setValue(
            m.dbMain->scalar(QStringLiteral("select statement_timestamp()::timestamp")));
    r.post();
}

// The period shown again after a copy: the newest of the agreement.
void visPerioder(TMaindatamodule &m, int visId)
{
    // New periods are inserted by SQL, so the open table knows them only after a refresh. A number
    // that is not found leaves the last row current.
    Dataset &r = *m.tblDHReservasjon;
    r.refresh();
    if (!r.locate(QStringLiteral("DHR_ID"), visId))
        r.last();
    if (m.qryReservasjoner->isActive())
        m.qryReservasjoner->refresh();
}

void avsluttAvtale(TMaindatamodule &m)
{
    // Only SilentAbort is swallowed; any other error from the delete reaches the caller.
    try {
        m.tblDHAvtale->deleteRecord();
    } catch (const platform::SilentAbort &) {
        // The agreement is closed, never removed: its delete ends this way.
    }
}

// Copies one period as newly received, with status 1 and the server's time. An empty :lokasjon
// becomes null and so falls back to the source's location, while "A5" replaces it. The free text
// is cut to 500 characters and is null without :medTekst. The order number, the delivery date and
// the recall marks are not in the column list, so they do not follow the copy. A :kilde that does
// not exist inserts nothing.
const char *const kNyPeriode = R"(insert into dekkhotellreservasjon (dhr_id, dhr_dha_id,
  dhr_dato_inn, dhr_status, dhr_dhl_id, dhr_deres_ref, dhr_pigg, dhr_av_ku_id, dhr_tpms,
  dhr_runflat, dhr_fritekst)
select :ny, r.dhr_dha_id, statement_timestamp(), 1, coalesce(nullif(:lokasjon, ''), r.dhr_dhl_id),
  r.dhr_deres_ref, r.dhr_pigg, r.dhr_av_ku_id, r.dhr_tpms, r.dhr_runflat,
  case when :medTekst then nullif(left(r.dhr_fritekst, 500), '') end
from dekkhotellreservasjon r where r.dhr_id = :kilde)";

// Copies one wheel to the period :periode. Its tread depth follows only when the wheel's own
// period has dhr_monster_oppdatert other than 0 or a dhr_dekk_oppdatert; with neither, a stored
// depth of 6 becomes 0 in the copy.
const char *const kNyttHjul = R"(insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde,
  dhd_hoyde, dhd_profil, dhd_merke, dhd_type, dhd_monster, dhd_sommer, dhd_pigg, dhd_lettmetall,
  dhd_staal, dhd_kommentar, dhd_plassering, dhd_produsert, dhd_tpms_ok, dhd_skade,
  dhd_hastighetskode, dhd_loadindeks)
select :ny, :periode, d.dhd_bredde, d.dhd_hoyde, d.dhd_profil, d.dhd_merke, d.dhd_type,
  case when coalesce(r.dhr_monster_oppdatert, 0) = 0 and r.dhr_dekk_oppdatert is null then 0
       else d.dhd_monster end,
  d.dhd_sommer, d.dhd_pigg, d.dhd_lettmetall, d.dhd_staal, d.dhd_kommentar, d.dhd_plassering,
  d.dhd_produsert, d.dhd_tpms_ok, d.dhd_skade, d.dhd_hastighetskode, d.dhd_loadindeks
from dekkhotelldekk d join dekkhotellreservasjon r on r.dhr_id = d.dhd_dhr_id
where d.dhd_id = :hjul)";

// Price, discount and cost are taken as they stand on the source line, not looked up again from
// the article.
const char *const kNyLinje = R"(insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id,
  dho_betegnelse, dho_antall, dho_pris, dho_sesongvare, dho_rabattsats, dho_kostpris)
select :ny, :periode, o.dho_va_id, o.dho_betegnelse, o.dho_antall, o.dho_pris, o.dho_sesongvare,
  o.dho_rabattsats, o.dho_kostpris
from dekkhotellordrelinje o where o.dho_id = :linje)";

// Reads the first column in full before returning, so that the caller inserts into the same table
// while walking a finished list. The query must take :periode.
std::vector<int> ider(TMaindatamodule &m, const QString &sql, int periode)
{
    std::vector<int> v;
    QSqlQuery q = m.dbMain->exec(sql, {{QStringLiteral("periode"), periode}});
    while (q.next())
        v.push_back(q.value(0).toInt());
    return v;
}

} // namespace

// Creates a new period from k.kilde, with the wheels if k.hjul is set and the order lines the
// setting allows, makes it the current one and returns its number. k.hjul and k.lokasjon are left
// as they were, so the caller sets them before each call.
int KopierReservasjon(TMaindatamodule &m, Kopitilstand &k)
{
    // "-1" means the period on the screen; other text is the number itself, "14" giving 14. The
    // source is then set back to "-1", so that a later call does not copy from an old choice.
    const int kilde = k.kilde == QLatin1String("-1") ? rf(m, "DHR_ID").asInteger() : k.kilde.toInt();
    k.kilde = QStringLiteral("-1");
    // With the setting at 1 every line of the source is copied, otherwise only those with
    // dho_sesongvare = 1.
    const bool alleLinjer = Innstill(m.dbMain.get()).IN_DEKKHOTELL_ORDRELINJE_KOPI().value().toInt() == 1;
    int ny = 0;
    {
        // Period, wheels and lines are kept together or not at all: an exception before the commit
        // leaves no half copy.
        platform::Transaction t(*m.dbMain);
        ny = m.GetID(QStringLiteral("DHR_ID"), QStringLiteral("Dekkhotell reservajonsid"));
        m.dbMain->exec(QString::fromUtf8(kNyPeriode),
                       {{QStringLiteral("ny"), ny},
                        {QStringLiteral("lokasjon"), k.lokasjon.trimmed()},
                        {QStringLiteral("medTekst"), !sentralt()},
                        {QStringLiteral("kilde"), kilde}});
        if (k.hjul)
            for (int hjul : ider(m,
                                 QStringLiteral("select dhd_id from dekkhotelldekk "
                                                "where dhd_dhr_id = :periode order by dhd_id"),
                                 kilde))
                m.dbMain->exec(QString::fromUtf8(kNyttHjul),
                               {{QStringLiteral("ny"),
                                 m.GetID(QStringLiteral("DHD_ID"), QStringLiteral("Dekkhotell dekkid"))},
                                {QStringLiteral("periode"), ny},
                                {QStringLiteral("hjul"), hjul}});
        // Read in number order, so the new numbers are drawn in the same order as the source's
        // lines.
        for (int linje :
             ider(m,
                  alleLinjer ? QStringLiteral("select dho_id from dekkhotellordrelinje "
                                              "where dho_dhr_id = :periode order by dho_id")
                             : QStringLiteral("select dho_id from dekkhotellordrelinje where "
                                              "dho_dhr_id = :periode and dho_sesongvare = 1 "
                                              "order by dho_id"),
                  kilde))
            m.dbMain->exec(QString::fromUtf8(kNyLinje),
                           {{QStringLiteral("ny"), m.GetID(QStringLiteral("DHO_ID"),
                                                          QStringLiteral("Dekkhotell ordrelinjeid"))},
                            {QStringLiteral("periode"), ny},
                            {QStringLiteral("linje"), linje}});
        t.commit();
    }
    // Comes after the commit and before the central update of the order lines, so that the new
    // period is the current record by then.
    visPerioder(m, ny);
    if (sentralt())
        m.OppdterDekkhotellOrdrelinjer();
    return ny;
}

// Ends the current period without an order, then either copies a period for the next season or
// closes the agreement. It returns false, with nothing changed, when there is no period or the
// first question is answered no. A no to the second question is not a cancellation: the period is
// ended, the agreement is closed and the result is true.
bool AvsluttUtenOrdre(TMaindatamodule &m, Kopitilstand &k, Avslutning hva)
{
    if (!harPeriode(m))
        return false;
    // ByttUtenOverfor asks nothing here; the other two need a yes before anything is saved.
    if (hva != Avslutning::ByttUtenOverfor) {
        const QString sporsmal =
            Driftsmodus().DekkInstalled && hva == Avslutning::AvsluttUtenOverfor
                ? L("Vil du avslutte dette dekkhotellet uten å overføre det til fakturering?")
                : L("Vil du avslutte eller bytte sesong på dette dekkhotellet?");
        if (!platform::askYesNo(sporsmal))
            return false;
    }
    lagrePeriode(m);
    // Number and location are taken now, because a copy makes another record current. The ended
    // period is also the source to copy from when the agreement has no earlier one.
    const int avsluttet = rf(m, "DHR_ID").asInteger();
    k.kilde = QString::number(avsluttet);
    k.lokasjon = rf(m, "DHR_DHL_ID").asString();
    settStatus(m, 3, true);
    // The ended period's wheels have just been marked as delivered, so a copy made from it must
    // not bring them along.
    k.hjul = false;

    bool bytt = hva == Avslutning::ByttUtenOverfor;
    if (hva == Avslutning::AvsluttEllerBytt)
        bytt = platform::askYesNo(L("Vil du bytte sesong på dette dekkhotellet?"));
    int ny = 0;
    if (bytt) {
        // A change of season fetches the set from the period before: with 10 and 14, ending 14
        // copies 10 and its wheels. With 14 alone, 14 itself is copied, without wheels.
        const QVariant forrige = forrigePeriode(m, af(m, "DHA_ID").asInteger(), avsluttet);
        if (!forrige.isNull()) {
            k.kilde = forrige.toString();
            k.hjul = true;
        }
        ny = KopierReservasjon(m, k);
    } else {
        avsluttAvtale(m);
    }
    // The ended period is invoiced as far as the hotel is concerned.
    m.dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_status = 4 "
                                  "where dhr_id = :id and coalesce(dhr_status, 0) < 4"),
                   {{QStringLiteral("id"), avsluttet}});
    // Asked again because closing the agreement may have left the table without a row. Without a
    // copy, ny is 0 and the display falls back to the last period. The refresh also brings in the
    // status written by SQL just above.
    if (m.tblDHAvtale->isActive() && !m.tblDHAvtale->isEmpty()) {
        visPerioder(m, ny);
        m.ApneForrigeSesong();
    }
    if (m.DekkhotellView)
        m.DekkhotellView->OppdaterAvtaleliste(m.DhaCurrentId);
    return true;
}

namespace {

// Goes through the rows by index and does not move the query's current row. Case and surrounding
// blanks do not count: " dekk1 " matches "DEKK1". A closed query has no articles.
bool harVare(platform::Query &l, const QString &vaId)
{
    if (!l.isActive())
        return false;
    Field &va = l.fieldByName(QStringLiteral("OL_VA_ID"));
    for (int r = 0; r < l.rowCount(); ++r)
        if (l.valueAt(r, va).toString().trimmed().compare(vaId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The period's lines appended to the order; `bareManglende` skips the articles the order
// has already.
void leggTilLinjer(TMaindatamodule &m, TOrdreDataModule &om, bool bareManglende)
{
    // The lines are read from the database by the current period's number, so that period must be
    // saved already.
    platform::Query &l = *om.qryOrdrelinje;
    QSqlQuery q = m.dbMain->exec(
        QStringLiteral("select upper(dho_va_id), dho_antall, dho_kostpris, dho_pris, "
                       "dho_rabattsats, dho_betegnelse from dekkhotellordrelinje "
                       "where dho_dhr_id = :id order by dho_id"),
        {{QStringLiteral("id"), rf(m, "DHR_ID").value()}});
    while (q.next()) {
        const QString vaId = q.value(0).toString().trimmed();
        // A line without an article is skipped in both modes. An order that has DEKK1, given a
        // period with DEKK1 and HJUL, gets only HJUL; the quantity on its DEKK1 line is not
        // changed.
        if (vaId.isEmpty() || (bareManglende && harVare(l, vaId)))
            continue;
        const double antall = q.value(1).toDouble();
        // Set before the append, so that the order module has the quantity while the line's fields
        // are being filled.
        om.UnderVarerAntall = antall;
        l.append();
        l.fieldByName(QStringLiteral("OL_BESTILT")).setValue(antall);
        l.fieldByName(QStringLiteral("OL_LEVERT")).setValue(antall);
        l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(vaId);
        // The period's own figures are written after the article number, so they are the values
        // that stand when the line is posted. An empty name leaves OL_NAVN as it is.
        if (!sentralt()) {
            l.fieldByName(QStringLiteral("OL_KOSTPRIS")).setValue(q.value(2));
            l.fieldByName(QStringLiteral("OL_PRIS")).setValue(q.value(3));
            l.fieldByName(QStringLiteral("OL_RABATTPROSENT")).setValue(q.value(4));
            if (!q.value(5).toString().trimmed().isEmpty())
                l.fieldByName(QStringLiteral("OL_NAVN")).setValue(q.value(5));
        }
        l.post();
    }
}

// Stores the order with its lines; false, after the order module's message, when it
// refused.
bool lagreOrdre(TOrdreDataModule &om)
{
    // The open line is posted first, then the order itself, and only then are the held-back line
    // changes sent to the database, so the order is stored before its lines.
    try {
        platform::Query &l = *om.qryOrdrelinje;
        if (l.isActive() && l.isEditing())
            l.post();
        if (om.tblOrdre->isEditing())
            om.tblOrdre->post();
        if (l.isActive() && l.updatesPending()) {
            l.applyUpdates();
            l.commitUpdates();
        }
        // An order still in edit after the post counts as refused, even when no exception was
        // raised.
        return !om.tblOrdre->isEditing();
    } catch (const platform::SilentAbort &) {
        // No message here: SilentAbort means the stop needs no further text. Other errors are
        // shown before false is returned.
        return false;
    } catch (const std::exception &e) {
        platform::showMessage(platform::errorText(e));
        return false;
    }
}

} // namespace

// Moves the period to the order module. modus 0 makes an offer, 1 transfers the period and may
// start the next one, and 2 creates or opens an order. With sporsmal false the user is not asked
// about the transfer, about using the active order or about a new period. A false result means no
// period, a refusal, or in modus 1 an order that could not be stored.
bool OverforTilOrdre(TMaindatamodule &m, TOrdreDataModule &om, Kopitilstand &k, int modus,
                     bool sporsmal, const std::function<void()> &visOrdre)
{
    if (!harPeriode(m))
        return false;
    // 1.
    lagrePeriode(m);
    // 2.
    if (sporsmal) {
        const char *tekst =
            modus == 0 ? "Vil du lage et tilbud ut fra ordrelinjene i denne reservasjonen?"
            : modus == 1
                ? "Vil du overføre denne reservasjonen til Ordremodulen? Reservasjonen på "
                  "dekkhotellet vil da bli låst for videre redigering. Ordren i Ordremodulen kan "
                  "redigeres før endelig fakturering!?"
                : "Vil du opprette eller gå til ordre på denne kunden?";
        if (!platform::askYesNo(L(tekst)))
            return false;
    }
    // Kept as plain numbers, since the steps below refresh the period's record.
    const int dhaId = af(m, "DHA_ID").asInteger();
    const int dhrId = rf(m, "DHR_ID").asInteger();
    // 4.
    k.kilde = QStringLiteral("-1");
    // The source is the agreement's second newest period, found by first taking the highest number
    // and then the highest below it: 10, 14 and 19 give 14. With a single period the source stays
    // "-1" until it is settled further down.
    if (modus == 1) {
        k.hjul = true;
        const QVariant forrige = forrigePeriode(
            m, dhaId,
            m.dbMain
                ->scalar(QStringLiteral("select max(dhr_id) from dekkhotellreservasjon where "
                                        "dhr_dha_id = :dha"),
                         {{QStringLiteral("dha"), dhaId}})
                .toInt());
        if (!forrige.isNull())
            k.kilde = forrige.toString();
    }
    Dataset &o = *om.tblOrdre;
    auto h = [&o](const char *n) -> Field & { return o.fieldByName(QString::fromLatin1(n)); };
    // Only modus 1 depends on the result, so the other modes keep true. It is declared outside the
    // block because the block's end is what turns the order module's questions on again.
    bool lagret = true;
    {
        // 5.
        UtenSporsmal uten(om);
        // 6.
        bool ny = true;
        // A period without an order number may go on the order now open, if that has status 1 or 2
        // and the user agrees. A period with a number continues on its own order if it is found
        // with one of those statuses. In the remaining cases a new order is made.
        const QVariant ordrenr = rf(m, "DHR_OR_ORDRENR").value();
        if (ordrenr.isNull() || ordrenr.toInt() == 0) {
            if (o.isActive() && !o.isEmpty() && (h("OR_STATUS").asInteger() == 1 || h("OR_STATUS").asInteger() == 2) &&
                sporsmal) {
                const QString eier =
                    m.dbMain
                        ->scalar(QStringLiteral("select ku_navn from kunde where ku_id = :ku"),
                                 {{QStringLiteral("ku"), h("OR_BILEIER_ID").value()}})
                        .toString();
                // Only Yes uses the active order; closing the dialog counts as No.
                ny = platform::messageDlg(
                         L("Vil du overføre Dekkhotellet til aktiv ordre på: %1 (Yes), eller "
                           "opprette en ny ordre (No)?")
                             .arg(eier),
                         platform::MessageKind::Confirmation,
                         platform::Button::Yes | platform::Button::No) != platform::Button::Yes;
            }
        } else if (om.LocateOrder(QStringLiteral("OR_ORDRENUMMER"), ordrenr) &&
                   (h("OR_STATUS").asInteger() == 1 || h("OR_STATUS").asInteger() == 2)) {
            ny = false;
        }
        // 7. and 8.
        if (ny) {
            om.NyOrdre();
            h("OR_STATUS").setValue(modus == 0 ? 1 : 2);
            h("OR_TOVRIKSYSTEMID").setValue(QStringLiteral("ONLINE"));
            // The invoice goes to FakturaEier when the agreement has one, otherwise to the
            // agreement's customer, who is the car's owner on the order in both cases.
            h("OR_KU_ID").setValue(af(m, "FakturaEier").isNull() ? af(m, "DHA_KU_ID").value()
                                                                 : af(m, "FakturaEier").value());
            h("OR_BILEIER_ID").setValue(af(m, "DHA_KU_ID").value());
            h("OR_FRITEKST").setValue(
                L("Fra dekkhotellavtale %1, reservasjon %2 og lokasjon %3")
                    .arg(dhaId)
                    .arg(dhrId)
                    .arg(rf(m, "DHR_DHL_ID").asString()) +
                QStringLiteral("\r\n") + af(m, "DHA_FRITEKST").asString());
            h("OR_BILREGNR").setValue(af(m, "DHA_REGNR").value());
            h("OR_SMS").setValue(af(m, "DHA_INNKALLING_MOBIL").value());
            h("OR_EPOST").setValue(af(m, "DHA_INNKALLING_EPOST").value());
            // The period's own reference goes before the agreement's, and at most 50 characters of
            // it are used.
            QString ref = rf(m, "DHR_DERES_REF").asString();
            if (ref.trimmed().isEmpty())
                ref = af(m, "DHA_DERES_REF").asString();
            h("OR_KUNDEREF").setValue(ref.left(50));
            // Called by hand once the customer is set. Or_Bd_Id is cleared after it, so that the
            // field ends empty whatever the handler did.
            if (om.qryOrdreKunde && om.qryOrdreKunde->isActive())
                om.qryOrdreKundeAfterScroll(*om.qryOrdreKunde);
            h("Or_Bd_Id").clear();
            // Links an order that already has its number at once. The open period table still
            // shows the old number until refreshRecord below.
            if (!h("OR_ORDRENUMMER").isNull() && h("OR_ORDRENUMMER").asInteger() > 0)
                m.dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_or_ordrenr = "
                                              ":nr where dhr_id = :id"),
                               {{QStringLiteral("nr"), h("OR_ORDRENUMMER").value()},
                                {QStringLiteral("id"), dhrId}});
            // 9.
            if (modus != 2)
                leggTilLinjer(m, om, false);
        } else {
            // An existing order gets the missing lines in every mode, while a new one made in
            // modus 2 gets none.
            if (!o.isEditing())
                o.edit();
            // 10.
            leggTilLinjer(m, om, true);
        }
        // 11. when `uten` goes; 12.
        if (modus == 2 && (h("OR_ORDRENUMMER").isNull() || h("OR_ORDRENUMMER").asInteger() <= 0)) {
            if (!o.isEditing())
                o.edit();
            // The number is fetched here so that the period can be linked to the order even when
            // the order is not complete enough to be stored yet.
            h("OR_ORDRENUMMER").setValue(
                m.GetID(QStringLiteral("OR_ORDRENUMMER"), QStringLiteral("Ordrenummer")));
            if (h("OR_KU_ID").asInteger() > 0 && h("OR_AN_ID").asInteger() > 0)
                lagreOrdre(om);
        }
        // In a season change the fee is invoiced through this order: it must be stored
        // before the period counts as invoiced.
        if (modus == 1)
            lagret = lagreOrdre(om);
        if (modus == 2 || (modus == 1 && lagret)) {
            const QVariant nr = h("OR_ORDRENUMMER").value();
            // Compares with the number in the open table, which the early link did not change. A
            // new order therefore passes here too, and its period's record is read again.
            if (!nr.isNull() && nr.toInt() > 0 && nr.toInt() != rf(m, "DHR_OR_ORDRENR").asInteger()) {
                m.dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_or_ordrenr = "
                                              ":nr where dhr_id = :id"),
                               {{QStringLiteral("nr"), nr}, {QStringLiteral("id"), dhrId}});
                m.tblDHReservasjon->refreshRecord();
            }
        }
    }
    // 13.
    if (visOrdre)
        visOrdre();
    // 14.
    const QString regnr = h("OR_BILREGNR").asString().trimmed();
    // A warning only: it lists other orders with status 2 on the same registration number and
    // leaves them alone. This order is left out by its OR_ID.
    if (!regnr.isEmpty()) {
        QStringList andre;
        QSqlQuery q = m.dbMain->exec(
            QStringLiteral("select or_ordrenummer from ordre where or_bilregnr = :regnr and "
                           "or_status = 2 and or_id <> :id order by or_ordrenummer"),
            {{QStringLiteral("regnr"), regnr}, {QStringLiteral("id"), h("OR_ID").value()}});
        while (q.next())
            andre << q.value(0).toString();
        if (!andre.isEmpty())
            SharedDialogs::MolvexMessageDlgBareOkBtn(
                L("Flere åpne ordrer på dette registreringsnummeret"),
                L("Det er åpne ordre(r) mot ") + regnr + QStringLiteral(":\n") +
                    andre.join(QStringLiteral(", ")),
                TMsgDlgType::mtWarning, true, QString(), false);
    }
    // Offers and opened orders end here, with the period's status unchanged.
    if (modus != 1)
        return true;
    // 15.
    if (!lagret)
        return false;
    // There was no earlier period, so the one being transferred becomes the source by its own
    // number.
    if (k.kilde == QLatin1String("-1"))
        k.kilde = QString::number(dhrId);
    // The new period takes the place of the one being ended, not the source's: copying 14 from B2
    // while 19 stands at A5 puts the new period at A5.
    k.lokasjon = rf(m, "DHR_DHL_ID").asString();
    // Done before the copy, while the transferred period is still the current record. Unlike
    // AvsluttUtenOrdre, it sets no delivery date.
    settStatus(m, 4, false);
    // A no to the new period leads to the question of closing the agreement; a no to that as well
    // leaves the agreement open without a new period.
    if (!sporsmal ||
        platform::askYesNo(L("Vil du opprette en ny reservasjon for denne kunden på samme lokasjon?"))) {
        KopierReservasjon(m, k);
    } else if (platform::askYesNo(L("Vil du i tillegg avslutte dekkhotellavtalen på denne kunden?"))) {
        avsluttAvtale(m);
    }
    m.ApneForrigeSesong();
    return true;
}

// Adds the articles and quantities of the nearest earlier period to the current one. Prices and
// names are not carried over, unlike in KopierReservasjon. Lines already on the period are not
// compared, so the copies come in addition to them.
void KopierForrigeOrdrelinjer(TMaindatamodule &m)
{
    if (!harPeriode(m))
        return;
    const QVariant forrige =
        forrigePeriode(m, af(m, "DHA_ID").asInteger(), rf(m, "DHR_ID").asInteger());
    std::vector<std::pair<QString, QVariant>> linjer;
    if (!forrige.isNull()) {
        QSqlQuery q = m.dbMain->exec(QStringLiteral("select dho_va_id, dho_antall from "
                                                    "dekkhotellordrelinje where dho_dhr_id = "
                                                    ":id order by dho_id"),
                                     {{QStringLiteral("id"), forrige}});
        while (q.next())
            linjer.emplace_back(q.value(0).toString(), q.value(1));
    }
    // No earlier period and an earlier period without lines end in the same message.
    if (linjer.empty()) {
        platform::showMessage(L("Finner ingen ordrelinjer på forrige dekkhotell på denne reservasjonen!"));
        return;
    }
    Dataset &l = *m.tblDHOrdrelinje;
    for (const auto &[vaId, antall] : linjer) {
        l.append();
        l.fieldByName(QStringLiteral("DHO_VA_ID")).setValue(vaId);
        l.fieldByName(QStringLiteral("DHO_ANTALL")).setValue(antall);
        l.post();
    }
}

// Removes the coming appointments and the recall marks of this period, or of the whole recall it
// belongs to, so that it can be recalled again. Appointments that have already started are kept.
void TilbakestillInnkalling(TMaindatamodule &m)
{
    if (!harPeriode(m))
        return;
    if (!platform::askYesNo(L("Vil du nullstille/tilbakestille avtalen som hører til dette "
                              "dekkhotellet, slik at dekkhotellet kan komme med på ny innkalling?")))
        return;
    lagrePeriode(m);
    const QVariant id = rf(m, "DHR_INNKALLINGS_ID").value();
    // The second question is put only when the period has a recall number other than -1 and the
    // installation is not centrally run; otherwise just this period is reset.
    const bool alle =
        !id.isNull() && id.toInt() != -1 && !sentralt() &&
        SharedDialogs::EgenDefinertAdvarsel(
            L("Tilbakestille innkallinger"),
            L("Vil du i tillegg nullstille/tilbakestille alle avtaler som har dette "
              "innkallingsnummeret? NB dette kan ikke reverseres!"));
    {
        platform::Transaction t(*m.dbMain);
        if (alle) {
            const QVariantMap p{{QStringLiteral("innkalling"), id}};
            // The appointments must go first: they are found through dhr_innkallings_id, which the
            // next statement clears.
            m.dbMain->exec(QStringLiteral(
                               "delete from avtalebok where ab_fra >= statement_timestamp() and "
                               "ab_or_id in (select o.or_id from ordre o join dekkhotellreservasjon r "
                               "on r.dhr_or_ordrenr = o.or_ordrenummer where r.dhr_innkallings_id = "
                               ":innkalling)"),
                           p);
            m.dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkallings_id = "
                                          "null, dhr_innkalling_tid = null where "
                                          "dhr_innkallings_id = :innkalling"),
                           p);
        } else {
            const QVariantMap p{{QStringLiteral("ordre"), rf(m, "DHR_OR_ORDRENR").value()},
                                {QStringLiteral("id"), rf(m, "DHR_ID").value()}};
            // A period without an order number matches no order here, so only its marks are
            // cleared.
            m.dbMain->exec(QStringLiteral("delete from avtalebok where ab_fra >= "
                                          "statement_timestamp() and ab_or_id in (select or_id "
                                          "from ordre where or_ordrenummer = :ordre)"),
                           p);
            m.dbMain->exec(QStringLiteral("update dekkhotellreservasjon set dhr_innkallings_id = "
                                          "null, dhr_innkalling_tid = null where dhr_id = :id"),
                           p);
        }
        t.commit();
    }
    // The number is read before the refresh, so the same period is current again afterwards, now
    // with its marks gone.
    visPerioder(m, rf(m, "DHR_ID").asInteger());
}

} // namespace DekkhotellSesong
