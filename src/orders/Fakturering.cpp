/*
 * Checks an order, adds fee lines, numbers it as an invoice and makes back orders, working on the
 * order and line datasets of the order module. The fee and VAT checks act only below status 3, so
 * they must come before IsReadyForInvoicing, which sets 3. UpdateInvoiceData then runs a numbering
 * batch, which accepts only an unnumbered order at status 3 and writes stock, number, dates and
 * final status in one transaction. Open edits must be stored with LagreOrdre before SQL reads the
 * order, and the datasets read again after SQL has written it.
 */
#include "Fakturering.h"

#include "OrdreDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmFalck.h"
#include "frmOrdre.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "services/DigitalServicebok.h"
#include "platform/utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>

using namespace platform;

namespace {

// A null that still carries the type int, for binding to integer columns. In SQL a comparison with
// null is not true, so a lookup by this value finds no row.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// ---- the batches

enum class Datoer { Faktura, Intern, EksternKasse };
// Which order lines draw on the stock: Alle takes every article that has a stock row, Lagerstyrte
// only those with va_lagerstyres = 1, and Ingen skips the stock step altogether.
enum class Lager { Alle, Lagerstyrte, Ingen };

// What sets one kind of invoice apart from another; kjorBunt does the rest alike for them. teller
// is the li_navn of the counter row in ledigid, forklaring the text stored if that row has to be
// created, and status the value the order ends with.
struct Bunt
{
    const char *teller;
    const char *forklaring;
    int status;
    Datoer datoer;
    Lager lager;
};

// The invoice date is the one the order carries, else now; the due date follows the
// payment term. With free month the credit days count from the first of next month.
const char *kDatoerFaktura =
    R"(or_fakturadato = coalesce(o.or_fakturadato, statement_timestamp()::timestamp),
  or_forfallsdato = case when coalesce(bt.bt_fri_mnd, 0) > 0
    then date_trunc('month', coalesce(o.or_fakturadato, statement_timestamp()::timestamp))
         + interval '1 month' + (bt.bt_dagerkreditt - 1) * interval '1 day'
    else coalesce(o.or_fakturadato, statement_timestamp()::timestamp)
         + bt.bt_dagerkreditt * interval '1 day' end)";
// The same dates without the free month rule. With invoice date 10 March and 14 credit days this
// gives 24 March, while kDatoerFaktura with free month gives 1 April plus 13 days, 14 April.
const char *kDatoerIntern =
    R"(or_fakturadato = coalesce(o.or_fakturadato, statement_timestamp()::timestamp),
  or_forfallsdato = coalesce(o.or_fakturadato + bt.bt_dagerkreditt * interval '1 day',
    statement_timestamp()::timestamp + bt.bt_dagerkreditt * interval '1 day'))";
// Overwrites a date the order already carries, unlike the other two. statement_timestamp is fixed
// within a statement, so both columns get the same instant and the sale is due at once.
const char *kDatoerEkstern = R"(or_fakturadato = statement_timestamp()::timestamp,
  or_forfallsdato = statement_timestamp()::timestamp)";

// Numbers one order and returns the number, or 0 if the order did not qualify. The locked select
// is the gate: wrong status, an existing number or a payment term that is not found gives no row.
// A throw on the way skips the commit, so stock, counter and order change together or not at all.
int kjorBunt(Connection &c, int orId, const Bunt &b)
{
    const QVariantMap id{{QStringLiteral("id"), orId}};
    Transaction tx(c);
    // The order row is locked first, so a second workstation invoicing the same order
    // waits here and then finds it numbered.
    QSqlQuery q = c.exec(S(R"(select o.or_fra_av_ku_id from ordre o
  join betalingsbetingelse bt on bt.bt_id = o.or_bt_id
where o.or_id = :id and o.or_fakturanr is null and o.or_status = 3
for update of o)"),
                         id);
    if (!q.next())
        return 0; // not ready or already numbered: nothing changes, no number is used
    // The stock is taken from the department on the order, not from that of the logged-in
    // employee.
    const QVariant avdeling = q.value(0);

    // Lines are summed per article because an update with a from clause changes a target row once,
    // even when several source rows match it. Two lines delivering 2 and 3 of an article with 10
    // in stock must leave 5. A negative delivered quantity adds to the stock.
    if (b.lager != Lager::Ingen) {
        // This join goes into both the locking select and the update, so the rows locked are the
        // rows changed. If only one of them were altered, the lock order would no longer cover the
        // update.
        const QString lagerstyrt = b.lager == Lager::Lagerstyrte
                                       ? QStringLiteral(" join vare va on va.va_id = ol.ol_va_id"
                                                        " and va.va_lagerstyres = 1")
                                       : QString();
        const QVariantMap p{{QStringLiteral("id"), orId}, {QStringLiteral("avd"), avdeling}};
        // Stock rows are locked in article order, so batches of different counters that
        // sell the same articles cannot wait on each other in a circle.
        c.exec(
            QStringLiteral("select 1 from beholdning bh\n"
                           "where bh.bh_av_ku_id = :avd and bh.bh_va_id in\n"
                           "  (select ol.ol_va_id from ordrelinje ol%1 where ol.ol_or_id = :id)\n"
                           "order by bh.bh_va_id for update of bh")
                .arg(lagerstyrt),
            p);
        // Articles without a stock row in the department are skipped.
        c.exec(QStringLiteral("update beholdning bh set bh_antall = bh.bh_antall - s.levert\n"
                              "from (select ol.ol_va_id, sum(coalesce(ol.ol_levert, 0)) levert\n"
                              "      from ordrelinje ol%1 where ol.ol_or_id = :id\n"
                              "      group by ol.ol_va_id) s\n"
                              "where bh.bh_va_id = s.ol_va_id and bh.bh_av_ku_id = :avd")
                   .arg(lagerstyrt),
               p);
    }
    // The counter comes last, so its row (which every workstation needs) stays locked
    // only for the last statement and the commit. Every batch takes its locks in the
    // same order: the order, its stock rows, the counter.
    const int nr =
        NesteTellerverdi(c, QString::fromLatin1(b.teller), QString::fromUtf8(b.forklaring));
    // Only these fixed SQL fragments are pasted into the statement; the number, the status and the
    // order id are bound as parameters.
    const char *datoer = b.datoer == Datoer::Faktura  ? kDatoerFaktura
                         : b.datoer == Datoer::Intern ? kDatoerIntern
                                                      : kDatoerEkstern;
    // Status and missing number are not tested again, since the row has been locked since the
    // first select.
    QSqlQuery u =
        c.exec(QStringLiteral("update ordre o set or_fakturanr = :nr, or_status = :status,\n"
                              "  %1\n"
                              "from betalingsbetingelse bt\n"
                              "where bt.bt_id = o.or_bt_id and o.or_id = :id")
                   .arg(QString::fromLatin1(datoer)),
               {{QStringLiteral("nr"), nr},
                {QStringLiteral("status"), b.status},
                {QStringLiteral("id"), orId}});
    // Throwing here leaves the transaction uncommitted, so the stock change and the drawn number
    // do not stand without an invoice.
    if (u.numRowsAffected() != 1)
        throw Error(QStringLiteral("Ordren %1 ble ikke fakturert.").arg(orId));

    tx.commit();
    return nr;
}

} // namespace

// Draws the next number of a named counter; li_nesteid holds the next free one. The first call
// inserts 2 and returns 2 - 1 = 1, the second raises it to 3 and returns 2. The series stays
// without gaps only if the caller draws the number in the same transaction as the row that uses
// it. The explanation is cut to 50 characters and is stored only when the row is created.
int NesteTellerverdi(Connection &c, const QString &navn, const QString &forklaring)
{
    // The same statement as GetID: it takes the row's lock until the transaction ends,
    // and two workstations creating the row at once meet in the conflict clause.
    QSqlQuery q = c.exec(
        QStringLiteral("insert into ledigid (li_navn, li_nesteid, li_forklaring) "
                       "values (:navn, 2, :forklaring) "
                       "on conflict (li_navn) do update set li_nesteid = ledigid.li_nesteid + 1 "
                       "returning li_nesteid - 1"),
        {{QStringLiteral("navn"), navn}, {QStringLiteral("forklaring"), forklaring.left(50)}});
    // A counter row whose li_nesteid is null stays null after the addition, and must not pass as
    // number 0.
    if (!q.next() || q.value(0).isNull())
        throw Error(QStringLiteral("Telleren %1 ga ikke noe nummer.").arg(navn));
    return q.value(0).toInt();
}

// The ordinary invoice: status 4, free month rule, stock drawn for all articles. Like the other
// four it returns 0 when nothing was numbered, so callers must test the result.
int qryMakeInvoice(Connection &c, int orId)
{
    return kjorBunt(c, orId, {"OR_FAKTURANR", "Fakturanummer", 4, Datoer::Faktura, Lager::Alle});
}

// An internal invoice ends at status 7 and has its own number series. This one leaves the stock
// untouched.
int qryMakeInternalInvoice(Connection &c, int orId)
{
    return kjorBunt(c, orId,
                    {"OR_INTERNFAKTURANR", "Internfakturanummer", 7, Datoer::Intern, Lager::Ingen});
}

// Shares counter and status with qryMakeInternalInvoice, so switching between the two keeps one
// series; the difference is that stock-controlled articles are drawn from the stock.
int qryMakeInternalInvoice2(Connection &c, int orId)
{
    return kjorBunt(
        c, orId,
        {"OR_INTERNFAKTURANR", "Internfakturanummer", 7, Datoer::Intern, Lager::Lagerstyrte});
}

// A cash sale ends at status 4 like an ordinary invoice but counts in its own series, and its due
// date skips the free month rule.
int qryMakeKontantInvoice(Connection &c, int orId)
{
    return kjorBunt(c, orId, {"OR_KONTANTNR", "Kontantsalg", 4, Datoer::Intern, Lager::Alle});
}

// Status 9 marks a sale registered for the outside cash register. The number goes into
// or_fakturanr as in the other batches; OR_EKSTERN_ID is here the name of a counter, and the
// column or_ekstern_id is not written.
int qryMakeKontantEksternKasse(Connection &c, int orId)
{
    return kjorBunt(
        c, orId,
        {"OR_EKSTERN_ID", "Kontantsalg ekstern kasse", 9, Datoer::EksternKasse, Lager::Alle});
}

// A maximum of 0 or less means no limit: 120 with maximum 100 gives 100, but 120 with maximum 0
// stays 120.
double BegrensMiljoavgift(double belop, double maks)
{
    return maks > 0 && belop > maks ? maks : belop;
}

// ---- the main window's side


void TFaktureringMiljo::PostDigitalServiceBook(bool spor)
{
    ::PostDigitalServiceBook(spor);
}

// Reads the choice from the open order form. Without the form or the checkbox the answer is false,
// and the order is invoiced as an ordinary one.
bool TFaktureringMiljo::InternfakturaValgt() const
{
    if (!frmOrdre)
        return false;
    // Found by object name, so renaming the checkbox in the form turns this into a constant false
    // without a compile error.
    const auto *cb = frmOrdre->findChild<QCheckBox *>(QStringLiteral("cbInternfaktura"));
    return cb && cb->isChecked();
}

// Triggers the main window's own action, looked up by name; with no window or no such action
// nothing happens.
void TFaktureringMiljo::StemplingTouch()
{
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiStemplingTouch")))
            a->trigger();
}

void TFaktureringMiljo::Stempling()
{
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiStempling")))
            a->trigger();
}

// Without a main window the answer is false, which RegistrerFalckRecord treats like a cancelled
// dialog.
bool TFaktureringMiljo::VisFalckRegistrering(Query &qryFalck)
{
    return Hovedvindu && VisFalckDialog(qryFalck, Hovedvindu->Vindu());
}

// ---- the checks

TFakturering::TFakturering(TOrdreDataModule &om, TFaktureringMiljo *miljo)
    : m_om(om), m_miljo(miljo ? miljo : &m_standardMiljo)
{}

// Besides giving the connection, this attaches qryFalck to it the first time. Code that opens
// qryFalck must therefore have called db() before.
Connection &TFakturering::db() const
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(QStringLiteral("Ingen forbindelse til databasen."));
    Connection *c = Maindatamodule->dbMain.get();
    if (!m_om.qryFalck->connection())
        m_om.qryFalck->setConnection(c);
    return *c;
}

// Writes open edits to the database, where the SQL in this class reads them. It can be called at
// any time, since it does nothing when there is nothing to store.
void TFakturering::LagreOrdre()
{
    Query &linjer = *m_om.qryOrdrelinje;
    // The line first: its post may put the header into edit (the labour amount).
    if (linjer.isActive() && linjer.isEditing())
        linjer.post();
    // Tested after the line is posted, so an edit that the posting opened on the header is stored
    // as well.
    if (m_om.tblOrdre->isEditing())
        m_om.tblOrdre->post();
    // Posting a line may leave it pending in the dataset; applyUpdates sends pending rows to the
    // database, and commitUpdates then clears the pending state so they are not sent twice.
    if (linjer.isActive() && linjer.updatesPending()) {
        linjer.applyUpdates();
        linjer.commitUpdates();
    }
}

// Searches the lines in the open dataset, so unsaved ones count too. Case and surrounding blanks
// in the line's article number are ignored, but vaId itself must come trimmed. A closed dataset
// answers false.
bool TFakturering::harLinjeMedVare(const QString &vaId)
{
    Query &l = *m_om.qryOrdrelinje;
    if (!l.isActive())
        return false;
    Field &va = l.fieldByName(QStringLiteral("OL_VA_ID"));
    for (int r = 0; r < l.rowCount(); ++r)
        if (l.valueAt(r, va).toString().trimmed().compare(vaId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds one piece of an article and stores it. An invalid pris keeps the price the article brought;
// a valid one, 0 included, replaces it. Callers test with harLinjeMedVare first, as a duplicate is
// not refused here.
void TFakturering::leggTilLinje(const QString &vaId, const QVariant &pris)
{
    Query &l = *m_om.qryOrdrelinje;
    l.append();
    // The article fills name, price and VAT code (the line rules); the quantities and
    // a given price come after, as they are meant.
    l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(vaId);
    l.fieldByName(QStringLiteral("OL_BESTILT")).setValue(1);
    l.fieldByName(QStringLiteral("OL_LEVERT")).setValue(1);
    if (pris.isValid())
        l.fieldByName(QStringLiteral("OL_PRIS")).setValue(pris);
    l.post();
    LagreOrdre();
}

// Compares what the order delivers with the stock of its department. It reads the database, so the
// lines must be stored first. IN_LEVERINGSKONTROLL 0 skips the check, 2 lets the user decide, and
// other values refuse.
bool TFakturering::CanDeliverAllItems(int or_id)
{
    const int kontroll = Innstill().IN_LEVERINGSKONTROLL().value().toInt();
    if (kontroll == 0)
        return true;
    // The quantity is summed over the lines of the same article: two lines of 3 against a stock of
    // 5 give 6 > 5 and count as short, though each line alone would fit. Exactly 5 against 5 is
    // enough. Articles without stock control or without a stock row in the department are left out
    // by the joins.
    const int antall = db().scalar(S(R"(select count(*)
from ordrelinje ol
join vare va on va.va_id = ol.ol_va_id
join ordre o on o.or_id = ol.ol_or_id
join beholdning bh on bh.bh_va_id = ol.ol_va_id and bh.bh_av_ku_id = o.or_fra_av_ku_id
where ol.ol_or_id = :id and va.va_lagerstyres = 1
  and (select sum(l2.ol_levert) from ordrelinje l2
        where l2.ol_or_id = ol.ol_or_id and l2.ol_va_id = ol.ol_va_id) > bh.bh_antall)"),
                                   {{QStringLiteral("id"), or_id}})
                           .toInt();
    if (antall == 0)
        return true;
    if (kontroll == 2)
        return askYesNo(QStringLiteral("Noen av varene finnes ikke på lager. Vil du fakturere "
                                       "likevel ?"));
    return false;
}

// The gate before invoicing: true means the order stands at status 3 or higher and is stored. The
// steps run in order and the first refusal ends them, so the status is written last, when nothing
// can refuse any more. Calling it again on an effectuated order returns at step 3 without
// repeating the questions. Step 15 leaves by abortSilently instead of returning false.
bool TFakturering::IsReadyForInvoicing()
{
    Connection &c = db();
    TOrdreContext &ctx = *m_om.Context();
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *name) -> Field & {
        return hode.fieldByName(QString::fromLatin1(name));
    };
    // Cleared so that a code typed in an earlier call cannot set the employee in step 16 of this
    // one.
    m_kodeAnId = 0;
    const int id = h("OR_ID").asInteger();
    const QVariantMap idParam{{QStringLiteral("id"), id}};

    // 1. An order another workstation has moved on is read again.
    if (m_om.SjekkOppdatertAvAnnenBruker(QString::number(id), h("OR_STATUS").asInteger()))
        return false;
    // 2.
    LagreOrdre();
    // 3. Effectuated already: nothing more is checked or changed.
    if (h("OR_STATUS").asInteger() >= 3)
        return true;
    // 4.
    if (!CanDeliverAllItems(id)) {
        showMessage(
            QStringLiteral("Ordren kan ikke faktureres, fordi alle varene kan ikke leveres"));
        return false;
    }
    // 5. Another department than the employee's.
    if (Innstill().IN_LAGER_AVD_ADVARSEL_FAKTURA().value().toInt() != 0) {
        QSqlQuery a = c.exec(
            QStringLiteral("select an_ra_id, an_av_ku_id from ansatt where an_id = :an"),
            {{QStringLiteral("an"), h("OR_AN_ID").isNull() ? nullInt() : h("OR_AN_ID").value()}});
        // An unknown or missing employee gives 0 for both, so an order with a department other
        // than 0 raises the question.
        const bool funnet = a.next();
        const int raId = funnet ? a.value(0).toInt() : 0;
        const int avKuId = funnet ? a.value(1).toInt() : 0;
        if ((h("OR_FRA_AV_KU_ID").asInteger() != avKuId || h("OR_RA_ID").asInteger() != raId) &&
            !askYesNo(QStringLiteral("Denne ordren er registrert på et annet lager/avdeling enn "
                                     "den som er logget inn er knyttet mot! Vil du fortsette?")))
            return false;
    }
    // 6. Invoice warnings of the customer and of a vehicle owner who is someone else.
    if (Innstill().IN_KU_FAKT_ADVARSEL().value().toInt() != 0) {
        // Holds an owner only if it differs from the customer: customer 17 with owner 17 is asked
        // about once, customer 17 with owner 23 about both.
        QVector<int> kunder;
        if (!h("OR_KU_ID").isNull())
            kunder << h("OR_KU_ID").asInteger();
        if (!h("OR_BILEIER_ID").isNull() && !kunder.contains(h("OR_BILEIER_ID").asInteger()))
            kunder << h("OR_BILEIER_ID").asInteger();
        for (int ku : kunder) {
            const QString advarsel =
                c.scalar(QStringLiteral("select ku_fakt_advarsel from kunde where ku_id = :ku"),
                         {{QStringLiteral("ku"), ku}})
                    .toString();
            if (!advarsel.trimmed().isEmpty() &&
                !askYesNo(advarsel + QLatin1Char('\r') + QStringLiteral("Vil du fortsette?")))
                return false;
        }
    }
    const QVariant ordrenr = h("OR_ORDRENUMMER").isNull() ? nullInt() : h("OR_ORDRENUMMER").value();
    // 7. Running time-clock stamps.
    {
        // st_or_id is compared with the order number here, not with OR_ID. An order without a
        // number binds null and finds no stamps.
        const QVariant navn =
            c.scalar(S("select an_navn from stempling, ansatt where st_stopp is null and "
                       "st_oppdatert = 0 and st_an_id = an_id and st_or_id = :nr"),
                     {{QStringLiteral("nr"), ordrenr}});
        if (navn.isValid()) {
            showMessage(S("Det ligger stemplinger på %1 som ikke er avsluttet! Dette må "
                          "oppdateres før du kan fortsette!")
                            .arg(navn.toString()));
            const Button svar = messageDlg(
                S("Trykk Ja dersom du vil oppdatere dette via Touch-skjerm stemplingsystem, "
                  "trykk Nei dersom du vil oppdatere via Stemplingsystem ansatt/ordre, eller "
                  "trykk Avbryt dersom ingen av delene"),
                MessageKind::Confirmation, Button::Yes | Button::No | Button::Cancel);
            // Both choices open a screen where the stamps can be ended, but the check still
            // returns false. The user starts again, and the query above then decides anew.
            if (svar == Button::Yes)
                m_miljo->StemplingTouch();
            else if (svar == Button::No)
                m_miljo->Stempling();
            return false;
        }
    }
    // 8. Dispensed volumes not yet on the order.
    if (c.scalar(QStringLiteral("select workordernumber from madetransactiontable "
                                "where workordernumber = :nr::citext limit 1"),
                 {{QStringLiteral("nr"), ordrenr.isNull() ? QVariant(QMetaType::fromType<QString>())
                                                          : QVariant(ordrenr.toString())}})
            .isValid()) {
        messageDlg(S("Denne ordren har data i OriLink som ikke er oppdatert på ordren. Oppdater "
                     "ordren før du kan effektuere/fakturere!"),
                   MessageKind::Warning, Button::Yes);
        return false;
    }
    // 9.
    const QString regnr = h("OR_BILREGNR").asString().trimmed();
    // A missing reading counts as 0 and raises the question, but only when the order has a
    // vehicle.
    if (ctx.StandardInstalled() && !regnr.isEmpty() && h("OR_KMSTAND").asInteger() < 1 &&
        !askYesNo(S("Det er ikke fylt ut kilometerstand på denne ordren! Vil du fortsette?")))
        return false;
    // 10. Roadside assistance sold on the order.
    if (c.scalar(QStringLiteral("select ol_id from ordrelinje where ol_va_id = 'SJE SPMOB' and "
                                "ol_or_id = :id limit 1"),
                 idParam)
            .isValid()) {
        // The registration number is copied to the assistance record by nyFalckRad, so it has to
        // be there before the record is made.
        if (regnr.isEmpty()) {
            showMessage(S("Det må ligge et registreringsnummer på ordren for å fullføre den med "
                          "vare \"SJE SPMOB\"!"));
            return false;
        }
        if (!RegistrerFalckRecord())
            return false;
    }
    // 11. The fixed article.
    if (!ctx.UlmaroStyrt()) {
        // Added for ordinary orders when no outside cash register is in use or the customer has
        // credit. With EksternKasseType 1, an order with 0 credit days is passed over and one with
        // 14 gets the line. harLinjeMedVare keeps a second attempt from adding it again.
        const QString fast = Innstill().IN_FAST_VA_ID().value().toString().trimmed();
        if (h("OR_INTERNFAKTURA").asInteger() == 0 &&
            (Driftsmodus().EksternKasseType == 0 || h("ANTDAGER_KREDITT").asInteger() >= 1) &&
            h("OR_VARE_ALLTID_MED").asBoolean() && !fast.isEmpty() &&
            c.scalar(QStringLiteral("select va_id from vare where va_id = :va::citext"),
                     {{QStringLiteral("va"), fast}})
                .isValid() &&
            !harLinjeMedVare(fast))
            leggTilLinje(fast, QVariant());
    }
    // 12. Appointments on hold (booked on pseudo-employees of those names).
    if (c.scalar(S("select or_id from ordre, avtalebok, ansatt where or_id = ab_or_id and "
                   "ab_an_id = an_id and (upper(an_navn) like '%VENTEORDRE%' or "
                   "upper(an_navn) like '%OPPFØLGING%') and or_id = :id limit 1"),
                 idParam)
            .isValid()) {
        messageDlg(S("Denne ordren har en avtale i avtaleboken som ligger på Venteordre eller "
                     "Oppfølging. Ordren kan ikke effektueres eller faktureres før denne "
                     "avtalen er slettet eller flyttet til en ansatt!"),
                   MessageKind::Warning, Button::Yes);
        return false;
    }
    // 13. Back order of what is not fully delivered.
    if (m_om.View && !m_om.View->BestiltColumnHidden() && h("OR_SUM_INKL_MVA").asFloat() > 0) {
        // The largest shortfall of any line: ordered 5 and delivered 3 gives 2, and one such line
        // is enough for the question. No lines give null, read as 0.
        const double rest =
            c.scalar(QStringLiteral("select max(ol_bestilt - ol_levert) from ordrelinje, ordre "
                                    "where ol_or_id = or_id and or_id = :id"),
                     idParam)
                .toDouble();
        if (rest > 0 && askYesNo(S("Denne ordren er ikke fullt levert. Vil du opprette en "
                                   "restordre på de varelinjene som ikke er fullt levert?"))) {
            // LagRestordre appends a text beginning with Restordre to the order, and that text is
            // what is recognised here.
            if (h("OR_FRITEKST").asString().contains(QLatin1String("Restordre")))
                showMessage(S("NB! Det ligger referanse til en tidligere restordre knyttet mot "
                              "denne ordren i ordrefritekstfeltet.") +
                            QLatin1Char('\r') +
                            S("Denne vil da bli liggende i tillegg til den nye dersom du ikke "
                              "gjør, eller har gjort noe med den!"));
            LagRestordre();
        }
    }
    // 14. The employee code, typed masked.
    if (!ctx.UlmaroStyrt() && m_om.View &&
        !c.scalar(QStringLiteral("select max(an_kode) from ansatt")).toString().isEmpty()) {
        QString kode;
        // kode starts empty, so a dialog that leaves it untouched is refused in the same way as a
        // blank code.
        prompts().inputText(QStringLiteral("Ansattkode"), QStringLiteral("Oppgi ansattkode"), kode,
                            true);
        if (kode.isEmpty()) {
            showMessage(QStringLiteral("Du kan ikke angi en blank kode!"));
            return false;
        }
        const QVariant an = c.scalar(
            QStringLiteral("select an_id from ansatt where an_kode = :kode::citext limit 1"),
            {{QStringLiteral("kode"), kode}});
        if (!an.isValid() || an.isNull()) {
            showMessage(QStringLiteral("Feil kode!"));
            return false;
        }
        // Kept until step 16, since the credit note check can still stop the order before the
        // employee is changed.
        m_kodeAnId = an.toInt();
    }
    // 15. A credit note needs the system password.
    if (h("OR_SUM_INKL_MVA").asFloat() < 0 && Innstill().IN_SLETTE_ORDRER().value().toInt() != 0 &&
        !ctx.SystemPasswordOk(S(" for å kreditere ordre")))
        abortSilently();
    // 16. Effectuated.
    m_om.EnsureOrdreEdit(hode);
    // The employee becomes the logged-in one when UlmaroStyrt, otherwise the owner of the typed
    // code. With no code asked for, m_kodeAnId is still 0 and the order keeps its employee.
    if (ctx.UlmaroStyrt()) {
        if (h("OR_AN_ID").asInteger() != ctx.LoginAnId())
            h("OR_AN_ID").setValue(ctx.LoginAnId());
    } else if (m_kodeAnId > 0) {
        h("OR_AN_ID").setValue(m_kodeAnId);
    }
    // The batches accept an order at exactly this status, and from here on the VAT and fee checks
    // leave it alone.
    h("OR_STATUS").setValue(3);
    LagreOrdre();
    m_om.CalcTotals();
    return true;
}

// ---- roadside assistance

void TFakturering::nyFalckRad(Dataset &ds)
{
    // Fills a row that is already in append state and does not post it; RegistrerFalckRecord does
    // that after the dialog, so a cancelled dialog leaves nothing behind.
    Query &hode = *m_om.tblOrdre;
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    f("FALCK_OR_ID").setValue(hode.fieldByName(QStringLiteral("OR_ID")).value());
    f("FALCK_DATO_OPPRETTET").setValue(platform::ShopClock::now());
    f("FALCK_STATUS").setValue(0);
    f("Falck_Partner").setValue(QStringLiteral("SjekkPunkt"));
    f("Falck_RegistrationNumber").setValue(hode.fieldByName(QStringLiteral("OR_BILREGNR")).value());
    f("Falck_HomeDealerName").setValue(Innstill().IN_NAVN().value());
    // Stored both as text and as a number. toInt gives 0 when the text is not a plain integer
    // within range.
    const QString orgnr = Conversions::MakeOrgNr(Innstill().IN_ORGNR().value().toString());
    f("Falck_HomeDealerOrgId").setValue(orgnr);
    f("Falck_OrgId").setValue(orgnr.toInt());
    f("Falck_WarrantyPeriod").setValue(1);

    QSqlQuery k = db().exec(
        QStringLiteral("select ku_navn, ku_adresse1, ku_adresse2, ku_po_id, ku_mobil, po_navn "
                       "from kunde left join poststed on po_id = ku_po_id where ku_id = :ku"),
        {{QStringLiteral("ku"), hode.fieldByName(QStringLiteral("OR_KU_ID")).isNull()
                                    ? nullInt()
                                    : hode.fieldByName(QStringLiteral("OR_KU_ID")).value()}});
    QString fornavn, etternavn;
    if (k.next()) {
        const QString navn = k.value(0).toString().trimmed();
        if (Innstill().IN_ENIRO_ETTERNAVN().value().toInt() != 0) {
            // Names stored surname first.
            const int blank = navn.indexOf(QLatin1Char(' '));
            // The blank is kept at the end here and trimmed off below. The name "A B C" becomes
            // surname "A" and first name "B C". Without a blank the index is -1, left(0) is empty
            // and the whole name ends up as first name.
            etternavn = navn.left(blank + 1);
            fornavn = navn.mid(blank + 1).trimmed().left(99);
        } else {
            // Split at the last blank instead: "A B C" gives first name "A B" and surname "C", and
            // a single word becomes the surname.
            const int blank = navn.lastIndexOf(QLatin1Char(' '));
            fornavn = navn.left(blank + 1);
            etternavn = navn.mid(blank + 1).trimmed().left(99);
        }
        const QString adr1 = k.value(1).toString();
        // The second address line is used only when the first is blank.
        f("Falck_AddressInsured").setValue(adr1.trimmed().isEmpty() ? k.value(2) : k.value(1));
        f("Falck_ZipInsured").setValue(k.value(3));
        f("Falck_PlaceInsured").setValue(k.value(5));
        f("Falck_PhoneInsured").setValue(k.value(4));
    }
    // Set outside the customer lookup, so an order without a customer gets empty names rather than
    // unset fields.
    f("Falck_Firstname").setValue(fornavn.trimmed());
    f("Falck_LastName").setValue(etternavn.trimmed());
}

// Finds the order's assistance record or starts a new one, and lets the user complete it. False
// means the dialog was not accepted, and step 10 then stops the invoicing.
bool TFakturering::RegistrerFalckRecord()
{
    // Called for its side effect: it gives qryFalck a connection before the query is opened.
    db();
    Query &q = *m_om.qryFalck;
    q.setUpdateTable(QStringLiteral("falck"));
    q.setKeyFields(QStringLiteral("FALCK_ID"));
    q.close();
    q.setParam(QStringLiteral("or_id"), m_om.tblOrdre->fieldByName(QStringLiteral("OR_ID")).value(),
               QMetaType::fromType<int>());
    q.open();
    // An existing record is shown again instead of a second one being added. A handler in
    // onNewRecord takes over the filling, so the defaults are set here only without one.
    if (q.isEmpty()) {
        q.append();
        if (!q.onNewRecord)
            nyFalckRad(q);
    }
    if (!m_miljo->VisFalckRegistrering(q)) {
        // Drops a new row or unsaved changes; a record stored earlier stays as it was.
        if (q.isEditing())
            q.cancel();
        return false;
    }
    if (q.isEditing())
        q.post();
    return true;
}

// ---- VAT rate and fees

void TFakturering::SjekkMvaSats()
{
    Query &hode = *m_om.tblOrdre;
    // From status 3 the order keeps the rate it was effectuated with, even if the setting has
    // changed since.
    if (hode.fieldByName(QStringLiteral("OR_STATUS")).asInteger() >= 3)
        return;
    Field &sats = hode.fieldByName(QStringLiteral("OR_MVASATS"));
    const double ny = Innstill().IN_MVASATS().value().toDouble();
    // Compared as whole millionths, so rounding noise in a double does not trigger the message: 25
    // and 25.0000001 both become 25000000.
    if (qRound64(sats.asFloat() * 1e6) == qRound64(ny * 1e6))
        return;
    const QLocale l;
    showMessage(QStringLiteral("Denne ordren er registrert med ") +
                l.toString(sats.asFloat(), 'f', 2) +
                QStringLiteral("% mva sats. Den vil nå bli oppdatert til ") +
                l.toString(ny, 'f', 2) + QStringLiteral("% mva sats!"));
    m_om.EnsureOrdreEdit(hode);
    sats.setValue(ny);
    LagreOrdre();
}

// The lines of an effectuated order are final, so a fee line is only added before.
void TFakturering::SjekkMiljoavgift()
{
    Connection &c = db();
    if (m_om.tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger() >= 3)
        return;
    const QString vaId = Innstill().IN_MILJO_VA_ID().value().toString().trimmed();
    // IN_MILJO_AVGIFT only switches the fee on here; the amount is worked out from the parts
    // further down.
    if (vaId.isEmpty() || Innstill().IN_MILJO_AVGIFT().value().toDouble() <= 0 ||
        harLinjeMedVare(vaId))
        return;
    if (!c.scalar(QStringLiteral("select va_id from vare where va_id = :va::citext"),
                  {{QStringLiteral("va"), vaId}})
             .isValid())
        return;
    // With the value 1 the fee is added without asking.
    if (Innstill().IN_MILJO_AUTO().value().toInt() != 1 &&
        !askYesNo(S("Vil du legge til miljø-/emballasjeavgift på ordren ut fra delene som er "
                    "solgt?")))
        return;
    // The basis is what CalcParts gives, limited by IN_MILJO_MAKS, where 0 means no limit.
    const double avgift =
        BegrensMiljoavgift(m_om.CalcParts(), Innstill().IN_MILJO_MAKS().value().toDouble());
    // Rounded to hundredths first, so 0.004 becomes 0 and no empty fee line is added. A negative
    // amount does pass this test.
    if (qRound64(avgift * 100) == 0)
        return;
    leggTilLinje(vaId, avgift);
}

// Adds the invoice fee line if a chain of conditions holds; the first that fails ends it quietly.
// The cheap tests on the order and the settings come first, and the totals are calculated only for
// customers who can be charged. Run it before the order is effectuated.
void TFakturering::SjekkFakturagebyr()
{
    Connection &c = db();
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *name) -> Field & {
        return hode.fieldByName(QString::fromLatin1(name));
    };
    // Orders without credit days are cash sales and carry no invoice fee, nor do internal ones.
    if (h("OR_STATUS").asInteger() >= 3 || h("OR_INTERNFAKTURA").asInteger() != 0 ||
        h("ANTDAGER_KREDITT").asInteger() <= 0)
        return;
    const double gebyr = Innstill().IN_FAKTURAGEBYR().value().toDouble();
    const QString vaId = Innstill().IN_FAKTURAGEBYR_VA_ID().value().toString().trimmed();
    if (gebyr <= 0 || vaId.isEmpty())
        return;
    QSqlQuery k = c.exec(
        QStringLiteral("select ku_faktura_epost, ku_efaktura_adr, "
                       "coalesce(ku_stopp_fakturagebyr, 0) from kunde "
                       "where ku_id = :ku"),
        {{QStringLiteral("ku"), h("OR_KU_ID").isNull() ? nullInt() : h("OR_KU_ID").value()}});
    // An order without a customer binds null above, finds no row and gets no fee.
    if (!k.next())
        return;
    // Paper is assumed when the e-mail field has no @ and there is no e-invoice address. One of
    // the two is enough to count as electronic.
    const bool papir = !k.value(0).toString().contains(QLatin1Char('@')) &&
                       k.value(1).toString().trimmed().isEmpty();
    if (!papir && Innstill().IN_FAKTURAGEBYR_ALLE().value().toInt() == 0)
        return;
    // An exempt customer is spared even when IN_FAKTURAGEBYR_ALLE extends the fee to electronic
    // invoices.
    if (k.value(2).toInt() != 0)
        return;
    // Totals() is read right after, so the sums must first be brought up to date with the lines.
    m_om.CalcTotals();
    const double eksMva = m_om.Totals().SUM_EKS_MVA;
    // Both limits are exclusive. With a threshold of 500, an order of 499.99 gets the fee, while
    // 500 does not, nor does a zero or negative total.
    if (!(eksMva > 0 && eksMva < Innstill().IN_FAKTURAGEBYR_INNSLAG().value().toDouble()))
        return;
    if (!c.scalar(QStringLiteral("select va_id from vare where va_id = :va::citext"),
                  {{QStringLiteral("va"), vaId}})
             .isValid() ||
        harLinjeMedVare(vaId))
        return;
    leggTilLinje(vaId, gebyr);
}

// ---- invoice data

void TFakturering::UpdateInvoiceData(const QString &JobName)
{
    // Numbers the order if that has not been done and brings the datasets up to date. For an order
    // already at status 4 or higher the batch finds nothing to number and returns 0, which is
    // accepted, so it can be printed again under its old number.
    Connection &c = db();
    TOrdreContext &ctx = *m_om.Context();
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *name) -> Field & {
        return hode.fieldByName(QString::fromLatin1(name));
    };
    const int id = h("OR_ID").asInteger();
    const QVariantMap idParam{{QStringLiteral("id"), id}};
    // Taken before the batch runs, because afterwards a new invoice and a reprint look the same.
    const bool already = h("OR_STATUS").asInteger() >= 4;
    const bool kassekvittering = JobName == QLatin1String("Kassekvittering");

    // Stays false when UlmaroStyrt and the job is not a cash receipt; then nothing is numbered and
    // the datasets are left as they are.
    bool ran = false;
    int nr = 0;
    {
        // Holds the batch, the status updates and FiksReskontro together. The error below is
        // thrown before the commit, so a refused order keeps none of them.
        Transaction tx(c);
        if (ctx.UlmaroStyrt()) {
            // Invoices are made centrally; only the cash note is numbered here.
            if (kassekvittering) {
                nr = qryMakeKontantInvoice(c, id);
                c.exec(QStringLiteral("update ordre set or_status = 4 where or_status < 4 and "
                                      "or_fakturanr > 0 and or_id = :id"),
                       idParam);
                // Only at the first invoicing, so a reprint does not reset a value that
                // or_purrekode has been given later.
                if (!already)
                    c.exec(QStringLiteral("update ordre set or_purrekode = -1 where "
                                          "or_status = 4 and or_id = :id"),
                           idParam);
                ran = true;
            }
        } else if (m_miljo->InternfakturaValgt()) {
            // IN_LAGERSTYR_INTERNFAKTURA decides whether internal use is drawn from the stock;
            // both variants number from the same series.
            nr = Innstill().IN_LAGERSTYR_INTERNFAKTURA().value().toInt() != 0
                     ? qryMakeInternalInvoice2(c, id)
                     : qryMakeInternalInvoice(c, id);
            c.exec(QStringLiteral("update ordre set or_status = 7 where or_status < 7 and "
                                  "or_fakturanr is not null and or_id = :id"),
                   idParam);
            ran = true;
        } else {
            // The cash series is used here only if its counter row exists already.
            // NesteTellerverdi would create a missing row, so without this test a shop that
            // numbers cash sales as ordinary invoices would start a new series at 1.
            const bool kontantSerie =
                c.scalar(QStringLiteral("select li_navn from ledigid where li_navn = "
                                        "'OR_KONTANTNR'"))
                    .isValid();
            nr = kontantSerie && kassekvittering ? qryMakeKontantInvoice(c, id)
                                                 : qryMakeInvoice(c, id);
            c.exec(QStringLiteral("update ordre set or_status = 4 where or_status < 4 and "
                                  "or_fakturanr is not null and or_id = :id"),
                   idParam);
            ran = true;
        }
        // An order that was not numbered must not be printed as an invoice.
        if (ran && nr == 0 && !already)
            throw Error(S("Ordren ble ikke fakturert: den er ikke effektuert, er fakturert fra "
                          "før, eller mangler betalingsbetingelse."));
        if (ran)
            m_om.FiksReskontro();
        tx.commit();
    }
    if (!ran)
        return;
    // Number, dates and status were written by SQL, and the open header does not show them until
    // it is read again.
    hode.refreshRecord();
    // Invoicing moved the stock: the lines are read again with what is left now, on the
    // line the user was on.
    if (Query &linjer = *m_om.qryOrdrelinje;
        linjer.isActive() && !linjer.isEditing() && !linjer.updatesPending()) {
        // Remembered by OL_ID, as closing the dataset loses the position. It stays invalid for an
        // order without lines, and locate is then skipped.
        const QVariant olId =
            linjer.isEmpty() ? QVariant() : linjer.fieldByName(QStringLiteral("OL_ID")).value();
        linjer.close();
        linjer.open();
        if (olId.isValid())
            linjer.locate(QStringLiteral("OL_ID"), olId);
    }
    // Reported only the first time, and after the commit, so a failure here does not undo the
    // invoice. Vehicle, mileage and the three service settings must all be filled in.
    if (!already && !Innstill().IN_DIGITAL_SERVICE_URL().value().toString().trimmed().isEmpty() &&
        !Innstill().IN_DIGITAL_SERVICE_VAT().value().toString().trimmed().isEmpty() &&
        !Innstill().IN_DIGITAL_SERVICE_ID().value().toString().trimmed().isEmpty() &&
        !h("OR_BILREGNR").asString().trimmed().isEmpty() && h("OR_KMSTAND").asInteger() > 0)
        m_miljo->PostDigitalServiceBook(false);
}

// ---- back order

int TFakturering::LagRestordre()
{
    // Copies the order with what was not delivered into a new order and returns its id. The rows
    // are written in one transaction, and both orders get a text that refers to the other.
    Connection &c = db();
    // The copying is done by SQL from the database, so open edits on the header and lines must be
    // stored first.
    LagreOrdre();
    Query &hode = *m_om.tblOrdre;
    const int orId = hode.fieldByName(QStringLiteral("OR_ID")).asInteger();
    const QVariant gammelNr = hode.fieldByName(QStringLiteral("OR_ORDRENUMMER")).value();
    int nyId = 0;
    int nyNr = 0;
    try {
        Transaction tx(c);
        // The new order gets its id at once but its order number only after the lines. The copy
        // starts at status 2 without invoice number and dates, and drops or_faktfritekst when a
        // card terminal is active. Its or_fritekst is copied before the references are added, so
        // neither order gets the other's.
        nyId = Maindatamodule->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid"));
        // The header amounts stay with the first order (factor 0): the back order's
        // totals come from its own lines when it is next stored, and what was paid
        // belongs to the order it was paid on.
        c.exec(S(R"(insert into ordre (or_id, or_ordrenummer, or_lb_id, or_ku_id, or_bt_id,
  or_fra_av_ku_id, or_vare_alltid_med, or_fritekst, or_mvaberegnes, or_levadresse1,
  or_levadresse2, or_levadresse3, or_bilregnr, or_kunderef, or_rekvnr, or_internfaktura,
  or_autoarbeid, or_tilbudfritekst, or_mvasats, or_bd_id, or_tovriksystemid, or_oppkrav,
  or_an_id, or_kmstand, or_bileier_id, or_ra_id, or_for_kunde_id, or_pr_id, or_ob_id,
  or_ku_kg_id, or_faktfritekst, or_dato, or_status, or_fakturanr, or_fakturadato,
  or_forfallsdato, or_levdato, or_motreferanse, or_fakt_ref, or_oreavrunding, or_arbeid,
  or_frakt, or_rabatt, or_sum_mvafritt, or_sum_mvapliktig, or_betalt)
select :nyid, null, or_lb_id, or_ku_id, or_bt_id, or_fra_av_ku_id, or_vare_alltid_med,
  or_fritekst, or_mvaberegnes, or_levadresse1, or_levadresse2, or_levadresse3, or_bilregnr,
  or_kunderef, or_rekvnr, or_internfaktura, or_autoarbeid, or_tilbudfritekst, or_mvasats,
  or_bd_id, or_tovriksystemid, or_oppkrav, or_an_id, or_kmstand, or_bileier_id, or_ra_id,
  or_for_kunde_id, or_pr_id, or_ob_id, or_ku_kg_id,
  case when :kort = 1 then null else or_faktfritekst end,
  statement_timestamp()::timestamp, 2, null, null, null, null, null, null,
  or_oreavrunding * 0, or_arbeid * 0, or_frakt * 0, or_rabatt * 0,
  coalesce(or_sum_mvafritt, 0) * 0, coalesce(or_sum_mvapliktig, 0) * 0, or_betalt * 0
from ordre where or_id = :id)"),
               {{QStringLiteral("nyid"), nyId},
                {QStringLiteral("kort"), m_miljo->KortterminalAktiv() ? 1 : 0},
                {QStringLiteral("id"), orId}});
        // The ids are collected before any line is inserted, and the reading query goes out of
        // scope before the connection is used for the copies.
        QVector<int> linjer;
        {
            QSqlQuery l = c.exec(
                QStringLiteral("select ol_id from ordrelinje where ol_or_id = :id order by ol_id"),
                {{QStringLiteral("id"), orId}});
            while (l.next())
                linjer << l.value(0).toInt();
        }
        for (int olId : linjer) {
            const int nyOlId =
                Maindatamodule->GetID(QStringLiteral("OL_ID"), QStringLiteral("Ordrelinje"));
            // Ordered becomes the undelivered rest and delivered starts at 0: 5 ordered and 3
            // delivered gives a line with 2 ordered. A fully delivered line is copied with 0 and
            // removed by the delete below.
            c.exec(S(R"(insert into ordrelinje (ol_id, ol_or_id, ol_mor_ol_id, ol_va_id, ol_navn,
  ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_rabattprosent, ol_nettopris, ol_linjenr,
  ol_mvakode, ol_enhet, ol_fastprisid, ol_ob_id, ol_pr_id)
select :nyolid, :nyid, ol_mor_ol_id, ol_va_id, ol_navn, ol_bestilt - ol_levert, 0.00,
  ol_kostpris, ol_pris, ol_rabattprosent, ol_nettopris, ol_linjenr, ol_mvakode, ol_enhet,
  ol_fastprisid, ol_ob_id, ol_pr_id
from ordrelinje where ol_id = :olid)"),
                   {{QStringLiteral("nyolid"), nyOlId},
                    {QStringLiteral("nyid"), nyId},
                    {QStringLiteral("olid"), olId}});
        }
        // Drawn after the lines have been copied, so the counter row for order numbers is locked
        // for fewer statements.
        nyNr =
            Maindatamodule->GetID(QStringLiteral("OR_ORDRENUMMER"), QStringLiteral("Ordrenummer"));
        c.exec(QStringLiteral("update ordre set or_ordrenummer = :nr where or_id = :id"),
               {{QStringLiteral("nr"), nyNr}, {QStringLiteral("id"), nyId}});
        // Lines that were fully delivered do not stay on the back order.
        c.exec(QStringLiteral("delete from ordrelinje where ol_bestilt = 0 and ol_or_id = :id"),
               {{QStringLiteral("id"), nyId}});
        // The coalesce is needed because joining a text to null gives null in SQL, and the
        // reference would be lost on an order without free text. Step 13 of IsReadyForInvoicing
        // looks for this text.
        c.exec(S("update ordre set or_fritekst = coalesce(or_fritekst, '') || :tekst "
                 "where or_id = :id"),
               {{QStringLiteral("tekst"), QLatin1Char('\r') +
                                              S("Restordre er opprettet på ordrenummer ") +
                                              QString::number(nyNr)},
                {QStringLiteral("id"), orId}});
        c.exec(QStringLiteral("update ordre set or_fritekst = coalesce(or_fritekst, '') || :tekst "
                              "where or_id = :id"),
               {{QStringLiteral("tekst"), QLatin1Char('\r') +
                                              QStringLiteral("Restordre fra ordrenummer ") +
                                              gammelNr.toString()},
                {QStringLiteral("id"), nyId}});
        tx.commit();
    } catch (const DatabaseError &) {
        // Only database errors get this wording; other exceptions pass on unchanged. The
        // transaction was left without a commit, so no half-made back order remains.
        throw Error(S("Klarte ikke å opprette restordre fra denne ordren! Den må lages manuelt!"));
    }
    showMessage(S("Restordre er opprettet på ordrenummer %1.").arg(nyNr));
    m_om.FiksReskontroGeneral(nyId);
    // Brings the added text into the open header before it is edited again, as IsReadyForInvoicing
    // does when it sets the status. A row in edit is left alone, since reading it again would lose
    // the changes.
    if (!hode.isEditing())
        hode.refreshRecord();
    return nyId;
}
