/*
 * Clocks employees in and out of jobs and carries the hours to the lines of the order. One path
 * closes every open entry of the employee through lukkApne, which books each entry through
 * OverforTilOrdrelinje; the other, btnInnClick and btnUtClick, handles one entry on one order and
 * leaves the hours to btnOppdaterOrdreClick. Writes happen in a transaction, and messages about
 * bookings wait until it is committed. iLastUsedAnId, bFerdigForDagen and dtStemplingstid carry
 * the employee and a chosen stop time from one call to the next. In stempling, st_or_id holds the
 * order number, not or_id.
 */
#include "Stempling.h"

#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "foundation/SmsKoer.h"
#include "orders/OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "shared/frmConfirmDialog.h"
#include "ui_frmConfirmDialog.h"

#include <QDateTimeEdit>
#include <QSqlQuery>
#include <cmath>
#include <utility>
#include <vector>

using platform::Error;
using platform::Transaction;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Rounds to hundredths with halves away from zero, so 0.125 becomes 0.13. Timer rounds its halves
// to the even hundredth instead.
double toore(double v)
{
    return std::round(v * 100.0) / 100.0;
}

const char *const kFeiletInn =
    "Utstempling fra siste jobb feilet! Prøv igjen, men dersom det fortsatt feiler, så sjekk "
    "med andre brukere om de er inne på ordren og holder den opptatt.";
const char *const kFeiletDagen =
    "Utstempling fra siste jobb feilet! Prøv igjen dersom du  fortsatt står som innstemplet.";
const char *const kEffektuert = "Ordren er i mellomtiden blitt effektuert, fakturert eller "
                                "slettet, og kan ikke oppdateres mer!";

// An open entry copied out of the result, so that the result can be closed before lukkApne runs
// its updates and bookings.
struct Apen
{
    int id = 0;
    QDateTime start;
    int type = 0;
    QString vaId;
    int ordrenr = -1;
};

void dbFeil(const std::exception &e)
{
    platform::showMessage(platform::errorText(e));
    platform::Pause::wait(1000);
}

// The order module shows the order the hours went to with its labour and totals again.
void visOrdreIgjen(int ordrenr)
{
    TOrdreDataModule *o = OrdreDataModule;
    if (!o || !o->tblOrdre)
        return;
    // Without this return the lines below would edit whichever order the module happens to stand
    // on.
    if (!o->LocateOrder(QStringLiteral("OR_ORDRENUMMER"), ordrenr))
        return;
    platform::Field &arbeid = o->tblOrdre->fieldByName(QStringLiteral("OR_ARBEID"));
    const double nyttArbeid = toore(o->CalcMountingParts());
    // Both sides are amounts in hundredths held as doubles; the margin keeps a mere rounding
    // difference from causing an edit and a post.
    if (std::abs(nyttArbeid - arbeid.asFloat()) > 0.001) {
        o->tblOrdre->edit();
        arbeid.setValue(nyttArbeid);
        o->tblOrdre->post();
    }
    o->CalcTotals();
    // A query that was never opened stays closed; only those already showing rows are read again.
    for (platform::Query *q : {o->qryStemplinger, o->qryTotStemplingOrdre})
        if (q && q->isActive())
            q->refresh();
}

} // namespace

// What one clock-out did: the orders that got hours, and why others did not.
struct TStempling::Utstempling
{
    // Order numbers, one for each booking that raised nothing, so an order with two closed entries
    // stands here twice.
    QList<int> booketOrdrer;
    // Error texts, kept until the clock-out is committed and shown by etterUtstempling.
    QStringList feil;
};

// Fills the three function members the methods call: the server's time, the next key and the
// refresh after a booking. The last two look at whether this connection is the main data module's
// own; on another connection the key comes from NesteLedigId and the order module is left alone.
TStempling::TStempling(platform::Connection &connection) : m_c(connection)
{
    ServerTid = [this] {
        return m_c.scalar(QStringLiteral("select statement_timestamp()::timestamp")).toDateTime();
    };
    GetID = [this](const QString &name, const QString &display) {
        // The program's own counters (a chain's head office among them) on its connection.
        if (Maindatamodule && Maindatamodule->dbMain.get() == &m_c)
            return Maindatamodule->GetID(name, display);
        return NesteLedigId(m_c, name, display);
    };
    EtterBooking = [this](int ordrenr) {
        if (Maindatamodule && Maindatamodule->dbMain.get() == &m_c)
            visOrdreIgjen(ordrenr);
    };
}

// Hours in hundredths, with a tie going to the even one. 54 seconds are 54000 ms: q is 1, the rest
// 18000 is exactly half and 1 is odd, so the result is 0.02. One hour and 18 seconds gives q 100
// with the same rest, and stays 1.00.
double TStempling::Timer(const QDateTime &start, const QDateTime &stopp)
{
    // Hundredths of an hour are 36 000 ms: whole numbers, so a tie is a tie.
    const qint64 ms = start.msecsTo(stopp);
    // The rounding works on the absolute value and the sign is put back last, so a negative span
    // rounds as its positive twin does.
    const qint64 n = ms < 0 ? -ms : ms;
    qint64 q = n / 36000;
    const qint64 r = n % 36000;
    if (2 * r > 36000 || (2 * r == 36000 && (q % 2) == 1))
        ++q;
    return double(ms < 0 ? -q : q) / 100.0;
}

// Has to run inside the caller's transaction, since the row lock lasts until that ends. Callers
// take it before they read the clock or look for open entries.
void TStempling::lasAnsatt(int anId)
{
    // Two workstations clocking the same mechanic meet here, so the open entry one of
    // them closes is the one the other made (a lock on the open entry cannot hold back
    // two inserts when there is none yet).
    if (!m_c.scalar(QStringLiteral("select an_id from ansatt where an_id = :an for update"),
                    {{QStringLiteral("an"), anId}})
             .isValid())
        throw Error(S("Ansatt %1 finnes ikke.").arg(anId));
}

// With several entries open this is the latest start; with none the result is an invalid
// QDateTime, which callers test with isValid.
QDateTime TStempling::SisteApneStart(int anId)
{
    return m_c
        .scalar(QStringLiteral("select max(st_start) from stempling where st_an_id = :an "
                               "and st_start is not null and st_stopp is null"),
                {{QStringLiteral("an"), anId}})
        .toDateTime();
}

// Closes every open entry of the employee at `stopp` and books each; inside the caller's
// transaction, with the employee's row locked. A booking that fails is undone alone: its
// entry stays closed and unmarked, and the failure is handed back.
TStempling::Utstempling TStempling::lukkApne(int anId, const QDateTime &stopp)
{
    platform::Connection &c = m_c;
    // The open entries are read to the end first, because each pass of the loop below runs further
    // statements on the same connection.
    std::vector<Apen> apne;
    {
        QSqlQuery q = c.exec(QStringLiteral("select st_id, st_start, st_type_id, st_va_id, st_or_id "
                                            "from stempling where st_an_id = :an and st_stopp is null "
                                            "order by st_start, st_id"),
                             {{QStringLiteral("an"), anId}});
        while (q.next())
            apne.push_back({q.value(0).toInt(), q.value(1).toDateTime(), q.value(2).toInt(),
                            q.value(3).toString(), q.value(4).toInt()});
    }
    Utstempling ut;
    // When this setting is on, entries are closed but nothing is carried to the orders.
    const bool ikkeOppdater = Innstill(&c).IN_STEMPLING_OPPDATER().boolOr(false);
    for (const Apen &a : apne) {
        // Raises out of the loop, and the callers then leave without a commit, so entries closed
        // earlier in the loop are not kept either. A stop equal to the start is accepted and gives
        // 0 hours.
        if (a.start.isValid() && stopp < a.start)
            throw Error(S("Utstemplingen (%1) kan ikke være før innstemplingen (%2).")
                            .arg(stopp.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                 a.start.toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
        QSqlQuery u = c.exec(QStringLiteral("update stempling set st_stopp = :stopp where st_id = :id "
                                            "returning st_start, st_stopp"),
                             {{QStringLiteral("stopp"), stopp}, {QStringLiteral("id"), a.id}});
        u.next();
        // The hours of the times as stored.
        const double timer = TStempling::Timer(u.value(0).toDateTime(), u.value(1).toDateTime());
        // Ends the result before the next statement runs on the connection.
        u.finish();

        // k is how the entry is booked: 1 adds its hours to the order line, 2 only sees to it that
        // a line exists, other values book nothing. It starts as the entry's type and can be
        // changed by the setting and by a fixed price.
        int k = a.type;
        if (k > 0 && ikkeOppdater)
            k = 0;
        if (k == 1) {
            const QVariantMap nr{{QStringLiteral("nr"), a.ordrenr}};
            const QVariant fast = c.scalar(
                QStringLiteral("select max(ol.ol_fastprisid) from ordrelinje ol join ordre o "
                               "on o.or_id = ol.ol_or_id where o.or_ordrenummer = :nr"),
                nr);
            // An order with a fixed price line, or with or_fastpris_arbeid 1, turns a booking by
            // hours into kind 2, so the time spent does not change the quantity on a line that is
            // already there.
            if (fast.isValid() && !fast.isNull() && fast.toInt() == 1)
                k = 2;
            else if (c.scalar(QStringLiteral("select 1 from ordre where or_ordrenummer = :nr "
                                             "and coalesce(or_fastpris_arbeid, 0) = 1 limit 1"),
                              nr)
                         .isValid())
                k = 2;
        }
        // Stays true when there is nothing to book, so such an entry is marked with 1 as well;
        // only a booking that raised leaves 0.
        bool bokfort = true;
        if (k == 1 || k == 2) {
            try {
                // An inner transaction around one booking: when it raises, commit is not reached,
                // while the outer transaction goes on with the closed entry.
                Transaction sp(c);
                // Kind 1 passes the hours to be added. Kind 2 passes 1.0, which is used only when
                // a new line has to be made.
                OverforTilOrdrelinje(a.ordrenr, a.vaId, k == 1, k == 1 ? timer : 1.0);
                sp.commit();
                ut.booketOrdrer << a.ordrenr;
            } catch (const platform::SilentAbort &) {
                // SilentAbort is not a failed booking: it ends the whole clock-out instead of
                // being collected in feil.
                throw;
            } catch (const std::exception &e) {
                bokfort = false;
                ut.feil << platform::errorText(e);
            }
        }
        c.exec(QStringLiteral("update stempling set st_oppdatert = :o where st_id = :id"),
               {{QStringLiteral("o"), bokfort ? 1 : 0}, {QStringLiteral("id"), a.id}});
    }
    return ut;
}

// Puts hours on one order line. If the order already has a line of the article, add decides
// whether timer is added to ol_levert or the line is left alone; otherwise a new line is made with
// timer as its quantity, whatever add says. An order past status 2 is refused with an error, which
// lukkApne collects.
void TStempling::OverforTilOrdrelinje(int ordrenr, const QString &vaId, bool add, double timer)
{
    // The lock keeps the status read here valid until the line is written, and makes two bookings
    // on one order wait for each other, so they do not both find the line lacking and insert it.
    QSqlQuery o = m_c.exec(QStringLiteral("select or_id, or_status, or_bileier_id from ordre "
                                          "where or_ordrenummer = :nr for update"),
                           {{QStringLiteral("nr"), ordrenr}});
    if (!o.next())
        return;
    const int orId = o.value(0).toInt();
    const int status = o.value(1).toInt();
    const QVariant eier = o.value(2);
    o.finish();
    // An effectuated or invoiced order keeps the lines it was billed with.
    if (status > 2)
        throw Error(S(kEffektuert));
    // One line takes the hours: the first of that article on the order.
    const QVariant linje =
        m_c.scalar(QStringLiteral("select min(ol_id) from ordrelinje where ol_or_id = :or "
                                  "and ol_va_id = :va::citext"),
                   {{QStringLiteral("or"), orId}, {QStringLiteral("va"), vaId}});
    if (linje.isValid() && !linje.isNull()) {
        // 1.25 already on the line and 0.50 from this entry make 1.75; a null ol_levert counts as
        // 0.
        if (add)
            m_c.exec(QStringLiteral("update ordrelinje set ol_levert = coalesce(ol_levert, 0) + "
                                    ":timer where ol_id = :ol"),
                     {{QStringLiteral("timer"), toore(timer)}, {QStringLiteral("ol"), linje}});
        return;
    }
    // The article is found regardless of upper and lower case; the new line then takes va_id as
    // vare spells it.
    QSqlQuery v = m_c.exec(QStringLiteral("select va_id, va_navn, va_prisinn, va_prisut, va_enhet, "
                                          "va_vg_id from vare where va_id = :va::citext"),
                           {{QStringLiteral("va"), vaId}});
    if (!v.next())
        return;
    const QString id = v.value(0).toString();
    const QVariant navn = v.value(1);
    const double kost = v.value(2).toDouble();
    // The article's ordinary price, which stands unless one of the first two lookups below finds
    // another.
    double pris = v.value(3).toDouble();
    const QVariant enhet = v.value(4);
    const QVariant vg = v.value(5);
    v.finish();
    double rabatt = 0;
    // The vehicle owner's prices: own net price, the customer group's price, the discount
    // on the article group, the discount matrix; the first that exists.
    const QVariant kg = m_c.scalar(QStringLiteral("select ku_kg_id from kunde where ku_id = :ku"),
                                   {{QStringLiteral("ku"), eier}});
    // One set of values serves all four lookups. An order without an owner leaves the keys null,
    // which equal nothing, so the chain falls through to the ordinary price with no discount.
    const QVariantMap p{{QStringLiteral("va"), id},
                        {QStringLiteral("ku"), eier},
                        {QStringLiteral("kg"), kg},
                        {QStringLiteral("vg"), vg}};
    // Turns a null result into an invalid QVariant, so that the chain below goes on to the next
    // source; a price or discount of 0 is valid and ends it.
    auto finn = [&](const char *sql) {
        const QVariant r = m_c.scalar(QString::fromLatin1(sql), p);
        return r.isValid() && !r.isNull() ? r : QVariant();
    };
    // Price and discount are never combined from two sources. With an ordinary price of 800, an
    // own price of 650 gives 650 and discount 0; without own and group prices, a discount of 10
    // gives 800 and 10.
    if (QVariant r = finn("select vpku_pris from varepris_kunde where vpku_va_id = :va::citext "
                          "and vpku_ku_id = :ku::int");
        r.isValid())
        pris = r.toDouble();
    else if (QVariant r = finn("select vpkg_pris from varepris_kundegruppe where vpkg_va_id = "
                               ":va::citext and vpkg_kg_id = :kg::int");
             r.isValid())
        pris = r.toDouble();
    else if (QVariant r = finn("select krvg_rabatt from kunderabatt_varegruppe where krvg_ku_id = "
                               ":ku::int and krvg_vg_id = :vg::int");
             r.isValid())
        rabatt = r.toDouble();
    else if (QVariant r = finn("select rm_rabatt from rabattmatrise where rm_kg_id = :kg::int "
                               "and rm_vg_id = :vg::int");
             r.isValid())
        rabatt = r.toDouble();
    // Goes into both ol_bestilt and ol_levert of the new line.
    const double antall = toore(timer);
    // The key from the counter, as every other writer of order lines takes it.
    const int olId = GetID(QStringLiteral("OL_ID"), QStringLiteral("Ordrelinje"));
    m_c.exec(QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_bestilt, "
                            "ol_levert, ol_kostpris, ol_pris, ol_mvakode, ol_rabattprosent, "
                            "ol_nettopris, ol_enhet, ol_fastprisid) values (:ol, :or, :va, :navn, "
                            ":antall, :antall, :kost, :pris, 1, :rabatt, 0, :enhet, 0)"),
             {{QStringLiteral("ol"), olId},
              {QStringLiteral("or"), orId},
              {QStringLiteral("va"), id},
              {QStringLiteral("navn"), navn},
              {QStringLiteral("antall"), antall},
              {QStringLiteral("kost"), toore(kost)},
              {QStringLiteral("pris"), toore(pris)},
              {QStringLiteral("rabatt"), toore(rabatt)},
              {QStringLiteral("enhet"), enhet}});
}

// The failures of the bookings are told once the clock-out is stored; the orders that
// got hours are shown again.
void TStempling::etterUtstempling(const Utstempling &ut)
{
    // A failed booking is only told of here; its entry remains closed with st_oppdatert 0.
    for (const QString &f : ut.feil)
        platform::showMessage(f);
    for (int nr : ut.booketOrdrer) {
        if (!EtterBooking)
            continue;
        // The hours are already committed, so an error while the order is shown again is reported
        // and the next order still gets its turn.
        try {
            EtterBooking(nr);
        } catch (const platform::SilentAbort &) {
        } catch (const std::exception &e) {
            platform::showMessage(platform::errorText(e));
        }
    }
}

// Starts a new job and in the same transaction ends whatever the employee has open, so the book
// never shows the old job closed without the new one begun. Missing choices raise before anything
// is written. If the closing fails, a message is shown and no new entry is made.
void TStempling::btnStempleInnClick(int anId, const QString &vaId, int jobbType, int ordrenr)
{
    if (anId < 1)
        throw Error(S("Du må velge en ansatt før du kan stemple inn!"));
    if (vaId.trimmed().isEmpty())
        throw Error(S("Du må velge en jobb før du kan stemple inn!"));
    // Job type 0 needs no order; its entry is stored with order number -1 further down.
    if (jobbType > 0 && ordrenr < 1)
        throw Error(S("Du må velge en ordre på denne type jobb før du kan stemple inn!"));
    iLastUsedAnId = anId;
    // Reads the flag and clears it in one step, so a chosen stop time serves one clock-out and
    // cannot slip into a later one.
    const bool valgt = std::exchange(bFerdigForDagen, false);
    Utstempling ut;
    {
        Transaction tx(m_c);
        lasAnsatt(anId);
        // Read after the lock: had the call waited for another workstation, a time taken earlier
        // could lie before the start of the entry that one made.
        const QDateTime naa = ServerTid();
        try {
            // The open entries end at the chosen time if there is one, while the new entry starts
            // now: a job ended yesterday at 16:00 is not stretched into this morning.
            ut = lukkApne(anId, valgt ? dtStemplingstid : naa);
        } catch (const platform::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            dbFeil(e);
            platform::showMessage(S(kFeiletInn));
            return;
        }
        const int stId = GetID(QStringLiteral("ST_ID"), QStringLiteral("Stempling ansatt/ordre"));
        m_c.exec(QStringLiteral("insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, "
                                "st_start, st_type_id, st_va_id) values (:id, :nr, :an, 0, :start, "
                                ":type, :va)"),
                 {{QStringLiteral("id"), stId},
                  {QStringLiteral("nr"), jobbType == 0 ? -1 : ordrenr},
                  {QStringLiteral("an"), anId},
                  {QStringLiteral("start"), naa},
                  {QStringLiteral("type"), jobbType},
                  {QStringLiteral("va"), vaId.trimmed()}});
        tx.commit();
    }
    // Outside the block, so that no lock is held while a message waits for an answer.
    etterUtstempling(ut);
}

// Acts on iLastUsedAnId, so a method that sets it, such as btnFerdigForDagenClick, must have run
// first.
bool TStempling::StempleUtSisteJobb()
{
    const bool valgt = std::exchange(bFerdigForDagen, false);
    return stempleUt(iLastUsedAnId, valgt ? dtStemplingstid : QDateTime(), valgt);
}

// Returns false only when the closing itself failed and nothing was stored. Bookings that failed
// are shown by etterUtstempling and still give true.
bool TStempling::stempleUt(int anId, const QDateTime &stopp, bool valgtStopp)
{
    Utstempling ut;
    try {
        Transaction tx(m_c);
        lasAnsatt(anId);
        ut = lukkApne(anId, valgtStopp ? stopp : ServerTid());
        tx.commit();
    } catch (const platform::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        dbFeil(e);
        return false;
    }
    etterUtstempling(ut);
    return true;
}

// Asks for confirmation and closes the employee's open entries. When the latest open entry began
// on another date, the dialog also lets the user pick the stop time; otherwise the server's time
// is used. Returns false when the user declines or the closing fails.
bool TStempling::btnFerdigForDagenClick(int anId, const QString &navn)
{
    if (anId < 1) {
        platform::showWarning(S("Du må velge en ansatt før du kan stemple ut!"));
        return false;
    }
    iLastUsedAnId = anId;
    const QDateTime start = SisteApneStart(anId);
    const bool velgTid = start.isValid() && start.date() != ServerTid().date();
    TfrmConfirmDialog dlg(HovedvinduWidget());
    if (velgTid) {
        // The time proposed is 16:00 on the day the entry began: an entry from Monday 07:30 opens
        // the dialog at Monday 16:00.
        dlg.ui->dtpDatoTid->setDateTime(QDateTime(start.date(), QTime(16, 0)));
        dlg.ui->dtpDatoTid->setVisible(true);
    }
    const QString tekst = S("Vil du stemple ut %1 for dagen?").arg(navn).trimmed().left(100);
    if (!dlg.Execute(S("Bekreft"), tekst, QString(), mrNone, TMsgDlgType::mtConfirmation, true,
                     false, false))
        return false;
    if (velgTid) {
        // Handed over through the members, because StempleUtSisteJobb takes no arguments; it
        // clears the flag again at once.
        dtStemplingstid = dlg.SelectedDateTime;
        bFerdigForDagen = true;
    }
    const bool ok = StempleUtSisteJobb();
    if (!ok)
        platform::showMessage(S(kFeiletDagen));
    return ok;
}

// True means that an entry from another date was found, whatever the user answered and whether or
// not the clock-out went through; false means there was nothing to ask about.
bool TStempling::AnsattKnappClick(int anId, const QString &navn)
{
    iLastUsedAnId = anId;
    const QDateTime start = SisteApneStart(anId);
    // The date, not the day of the month: an entry left open a month ago counts too.
    if (!start.isValid() || start.date() == ServerTid().date())
        return false;
    if (platform::prompts().message(
            platform::MessageKind::Warning,
            S("Du har tilsynelatende glemt å stemple ut i går. Dersom dette stemmer, trykker du "
              "ja, så får du mulighet for å stemple ut med rett dato og klokkeslett før du "
              "stempler inn på ny jobb!"),
            platform::Button::Yes | platform::Button::No, platform::Button::Yes,
            S("Advarsel")) == platform::Button::Yes)
        btnFerdigForDagenClick(anId, navn);
    return true;
}

// Gives -1 both when nothing is open and when the open job has no order, since such an entry is
// stored with -1. With several open it is the highest order number, not the latest start.
int TStempling::ApenOrdre(int anId)
{
    const QVariant nr = m_c.scalar(
        QStringLiteral("select max(st_or_id) from stempling where st_an_id = :an "
                       "and st_start is not null and st_stopp is null"),
        {{QStringLiteral("an"), anId}});
    return nr.isValid() && !nr.isNull() ? nr.toInt() : -1;
}

// Unlike btnStempleInnClick this leaves the employee's entries on other orders open. The entry
// gets type 1 and the employee's number as its article, the same number btnOppdaterOrdreClick
// looks up in vare.
bool TStempling::btnInnClick(int anId, int ordrenr)
{
    if (anId < 1 || ordrenr < 1)
        return false;
    Transaction tx(m_c);
    // Before the check below, so that of two presses at once the second waits and then sees the
    // entry the first one made.
    lasAnsatt(anId);
    // One open entry per employee and order, also when two workstations press at once.
    if (m_c.scalar(QStringLiteral("select 1 from stempling where st_an_id = :an and st_or_id = :nr "
                                  "and st_stopp is null limit 1"),
                   {{QStringLiteral("an"), anId}, {QStringLiteral("nr"), ordrenr}})
            .isValid())
        return false;
    const QDateTime naa = ServerTid();
    const int stId = GetID(QStringLiteral("ST_ID"), QStringLiteral("Stempling ansatt/ordre"));
    m_c.exec(QStringLiteral("insert into stempling (st_id, st_or_id, st_an_id, st_oppdatert, st_start, "
                            "st_type_id, st_va_id) values (:id, :nr, :an, 0, :start, 1, :va)"),
             {{QStringLiteral("id"), stId},
              {QStringLiteral("nr"), ordrenr},
              {QStringLiteral("an"), anId},
              {QStringLiteral("start"), naa},
              {QStringLiteral("va"), QString::number(anId)}});
    tx.commit();
    return true;
}

bool TStempling::btnUtClick(int stId)
{
    int anId = 0;
    int ordrenr = 0;
    {
        Transaction tx(m_c);
        // The condition on st_stopp makes a second press on the same entry return false and keeps
        // the first stop time; the lock holds the row until the update.
        QSqlQuery q = m_c.exec(QStringLiteral("select st_an_id, st_or_id from stempling "
                                              "where st_id = :id and st_stopp is null for update"),
                               {{QStringLiteral("id"), stId}});
        if (!q.next())
            return false;
        anId = q.value(0).toInt();
        ordrenr = q.value(1).toInt();
        q.finish();
        const QDateTime naa = ServerTid();
        m_c.exec(QStringLiteral("update stempling set st_stopp = :stopp where st_id = :id"),
                 {{QStringLiteral("stopp"), naa}, {QStringLiteral("id"), stId}});
        tx.commit();
    }
    // Runs after the commit and its result is not used: the entry stays closed even if the order
    // cannot be updated, and the order can be brought up to date later by the same method.
    btnOppdaterOrdreClick(anId, ordrenr);
    return true;
}

// Brings the order's line for this employee in step with the entries. The checks go from the
// entries to the article, the order's status and the line; each one that fails ends the method
// with false before anything is changed, some with a message.
bool TStempling::btnOppdaterOrdreClick(int anId, int ordrenr)
{
    const QVariantMap p{{QStringLiteral("an"), anId}, {QStringLiteral("nr"), ordrenr}};
    if (m_c.scalar(QStringLiteral("select 1 from stempling where st_an_id = :an and st_or_id = :nr "
                                  "and st_stopp is null limit 1"),
                   p)
            .isValid()) {
        platform::showMessage(S("Det finnes stemplinger på denne ordren som ikke er stemplet ut! "
                                "Dette må rettes først!"));
        return false;
    }
    const bool harStemplinger =
        m_c.scalar(QStringLiteral("select 1 from stempling where st_an_id = :an and st_or_id = :nr "
                                  "limit 1"),
                   p)
            .isValid();
    // The employee's number serves as article number: employee 17 is booked on article "17".
    const QString vaId = QString::number(anId);
    // The article is demanded only when there are entries to carry; a line left without entries
    // goes on without it.
    if (harStemplinger &&
        !m_c.scalar(QStringLiteral("select 1 from vare where va_id = :va::citext"),
                    {{QStringLiteral("va"), vaId}})
             .isValid()) {
        const QString navn = m_c.scalar(QStringLiteral("select an_navn from ansatt where an_id = :an"),
                                        p)
                                 .toString()
                                 .trimmed();
        platform::showMessage(S("Det er ikke opprettet noen vare på %1 i varekartoteket (varenummer "
                                "= ansattnummer)! Det må opprettes først!")
                                  .arg(navn + S(" (") + vaId + S(")")));
        return false;
    }
    QSqlQuery o = m_c.exec(QStringLiteral("select or_id, or_status from ordre where or_ordrenummer = :nr"),
                           p);
    if (!o.next())
        return false;
    const int orId = o.value(0).toInt();
    const int status = o.value(1).toInt();
    o.finish();
    if (status > 2) {
        platform::showMessage(S(kEffektuert));
        return false;
    }
    const QVariant linje =
        m_c.scalar(QStringLiteral("select min(ol_id) from ordrelinje where ol_or_id = :or "
                                  "and ol_va_id = :va::citext"),
                   {{QStringLiteral("or"), orId}, {QStringLiteral("va"), vaId}});
    const bool harLinje = linje.isValid() && !linje.isNull();
    // Without entries and without a line there is nothing to carry.
    if (!harLinje && !harStemplinger)
        return false;
    if (!Maindatamodule)
        throw Error(S("Ingen forbindelse til databasen."));
    // Here -1 stands for an order that has no line of this article yet.
    Maindatamodule->UpdateStemplingTotals(harLinje ? linje.toInt() : -1, ordrenr, vaId);
    // The totals are already handed on, so an error in the refresh is shown but the method still
    // returns true.
    if (EtterBooking) {
        try {
            EtterBooking(ordrenr);
        } catch (const platform::SilentAbort &) {
        } catch (const std::exception &e) {
            platform::showMessage(platform::errorText(e));
        }
    }
    return true;
}
