/*
 * Decides whether an order may have a service checklist, makes it, and books the car's next
 * service. The installation mode selects the query used throughout: qryServiceSvendsen, where the
 * checklist is a single row, or qryServicehode, a head whose points are copied into
 * service_linjer. Kontroller gives the query a connection when it lacks one and reopens it for the
 * current order, so it belongs before Opprett, which appends only when that query is empty.
 * NesteService reads the call-in flag from the open checklist and then either copies the order
 * into a new booking or moves the one that exists.
 */
#include "ServiceSkjema.h"

#include "OrdreDataModule.h"
#include "OrdreKopi.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QGuiApplication>
#include <QSqlQuery>

using namespace platform;

namespace ServiceSkjema {

namespace {

// Throws instead of returning null, so callers can use the reference without a test of their own.
Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(S("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

int status(TOrdreDataModule &om)
{
    return om.tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger();
}

// The hourglass while the booking is looked up and written; back on every way out.
struct Timeglass
{
    bool paa = false;
    void sett()
    {
        // A process without a GUI application has no cursor to change. Override cursors are
        // stacked in Qt, so the flag keeps one restore for each set, even when sett or fjern is
        // called twice.
        if (!paa && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            paa = true;
        }
    }
    void fjern()
    {
        if (paa) {
            QGuiApplication::restoreOverrideCursor();
            paa = false;
        }
    }
    ~Timeglass() { fjern(); }
};

// The template a new checklist copies: the shop's only template without asking, else the
// user's choice (0: cancelled).
int malId(const std::function<int()> &velgMal)
{
    // Two rows are enough to tell none, one and several templates apart.
    QSqlQuery q = db().exec(QStringLiteral("select se_id from servicer order by se_id limit 2"));
    QList<int> ider;
    while (q.next())
        ider << q.value(0).toInt();
    // With no template at all the answer is 1, because 0 would be read as a cancelled choice. The
    // checklist then gets its head, and points only if service_punkter has rows for key 1.
    if (ider.size() < 2)
        return ider.isEmpty() ? 1 : ider.first();
    // Without a way to ask, several templates count as a cancelled choice.
    return velgMal ? velgMal() : 0;
}

void gjenapne(Query &q)
{
    q.close();
    q.open();
}

} // namespace

Query *Skjemaquery(TOrdreDataModule &om)
{
    // Tovrik is tested first and wins if both modes are set.
    if (Driftsmodus().TovrikInstalled)
        return om.qryServiceSvendsen;
    if (Driftsmodus().StandardInstalled)
        return om.qryServicehode;
    return nullptr;
}

QString Kontroller(TOrdreDataModule &om, bool *ingen)
{
    if (ingen)
        *ingen = false;
    Query *q = Skjemaquery(om);
    Query &h = *om.tblOrdre;
    // The returned text is empty here just as when the window may open, so a caller has to look at
    // ingen to tell the two apart. An inactive or empty order dataset is reported the same way as
    // an installation without a checklist.
    if (!q || !h.isActive() || h.isEmpty()) {
        if (ingen)
            *ingen = true;
        return {};
    }
    if (!q->connection())
        q->setConnection(&db());
    gjenapne(*q);
    const int st = status(om);
    // Only a new checklist is refused above status 2. An order at status 4 that already has one
    // passes this test and can still be opened.
    if (q->isEmpty() && st > 2)
        return S("Du kan ikke opprette et service skjema på en ordre som er effektuert eller "
                 "fakturert!");
    if (h.fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed().isEmpty())
        return S("Det må være angitt et regnr på ordren før du kan opprette et service skjema!");
    // Accepts statuses 2 to 5, and only Browse or Edit: an order still being inserted has no saved
    // row for the checklist to belong to.
    if (st < 2 || st > 5 ||
        (h.state() != DatasetState::Browse && h.state() != DatasetState::Edit))
        return S("Ordren må ha status \"Ordre\", og være lagret før du kan opprette eller "
                 "redigere et service-skjema på den!");
    return {};
}

Opprettet Opprett(TOrdreDataModule &om, const std::function<int()> &velgMal)
{
    const int st = status(om);
    if (Driftsmodus().TovrikInstalled) {
        Query &q = *om.qryServiceSvendsen;
        // An earlier order may have left the query read-only, so the lock is lifted before
        // anything is appended and set again below when the status calls for it.
        q.setReadOnly(false);
        if (!q.isActive())
            q.open();
        Opprettet svar = Opprettet::Fantes;
        if (q.isEmpty() && st == 2) {
            q.append();
            q.post();
            // Read again after the post, so that the dataset shows the row as the database stored
            // it.
            gjenapne(q);
            svar = Opprettet::Ny;
        }
        if (q.recordCount() == 1 && st > 2)
            q.setReadOnly(true);
        return svar;
    }

    Query &h = *om.qryServicehode;
    if (!h.isActive())
        h.open();
    // Also taken when the order has no checklist but its status is not 2; Fantes then means only
    // that nothing was written.
    if (!h.isEmpty() || st != 2)
        return Opprettet::Fantes;
    // The template is chosen before anything is written, so a cancelled choice leaves
    // nothing behind and no transaction waits on the user.
    const int mal = malId(velgMal);
    if (mal == 0)
        return Opprettet::Avbrutt;
    Connection &c = db();
    try {
        // Lives inside the try block, so it is rolled back before the catch part runs. The
        // reopening there would otherwise meet a failed transaction, in which PostgreSQL refuses
        // further queries.
        Transaction tx(c);
        // The head is posted first because each copied point needs its SH_ID.
        h.append();
        h.post();
        const QVariant shId = h.fieldByName(QStringLiteral("SH_ID")).value();
        // One statement copies all the template's points, each starting with status 1 and no
        // remark. Later changes to the template do not reach the copied rows.
        c.exec(QStringLiteral("insert into service_linjer (sl_sh_id, sl_sortering, "
                              "sl_servicepunkt, sl_status, sl_merknad) "
                              "select :sh_id, sp_sortering, sp_navn, 1, null from service_punkter "
                              "where sp_se_id = :se_id order by sp_sortering, sp_id"),
               {{QStringLiteral("sh_id"), shId}, {QStringLiteral("se_id"), mal}});
        tx.commit();
    } catch (...) {
        // What the dataset kept of the head was rolled back with it.
        if (h.isEditing())
            h.cancel();
        gjenapne(h);
        throw;
    }
    gjenapne(h);
    return Opprettet::Ny;
}

std::optional<Serviceavtale> KommendeServiceavtale(Connection &c, const QString &regnr)
{
    // The comparison with now uses the server's clock, not the workstation's. The cast to citext
    // ignores case, so ab12345 finds AB12345, and two bookings at the same time are settled by the
    // lower order key.
    QSqlQuery q = c.exec(
        QStringLiteral("select o.or_id, ab.ab_fra from ordre o, avtalebok ab "
                       "where ab.ab_or_id = o.or_id and o.or_status = 0 "
                       "and ab.ab_fra > statement_timestamp()::timestamp "
                       "and o.or_bilregnr = :regnr::citext order by ab.ab_fra, o.or_id limit 1"),
        {{QStringLiteral("regnr"), regnr}});
    if (!q.next())
        return std::nullopt;
    return Serviceavtale{q.value(0).toInt(), q.value(1).toDateTime()};
}

void FlyttServiceavtale(Connection &c, const Serviceavtale &avtale, const QDateTime &fra,
                        const QDateTime &til)
{
    // The old start is compared with a tolerance because PostgreSQL keeps microseconds and
    // QDateTime milliseconds. A start stored as 10:00:00.123456 is read as .123; the difference of
    // 0.000456 s is below 0.001 and still matches, while a booking moved by a minute does not.
    Transaction tx(c);
    // Only the booking as it was read: another workstation may have moved or deleted it
    // meanwhile, or turned the quote into an order.
    QSqlQuery q = c.exec(
        QStringLiteral("update avtalebok ab set ab_fra = :fra, ab_til = :til "
                       "from ordre o where ab.ab_or_id = :or_id "
                       "and o.or_id = ab.ab_or_id and o.or_status = 0 "
                       "and abs(extract(epoch from ab.ab_fra - :gammel::timestamp)) < 0.001"),
                         {{QStringLiteral("fra"), fra},
                          {QStringLiteral("til"), til},
                          {QStringLiteral("or_id"), avtale.orId},
                          {QStringLiteral("gammel"), avtale.fra}});
    // No row matched, so the booking is no longer the one that was read. The exception leaves
    // before the commit.
    if (q.numRowsAffected() < 1)
        throw Error(S("Serviceavtalen er endret av en annen bruker."));
    tx.commit();
}

bool NesteService(TOrdreDataModule &om, const QDateTime &dato)
{
    const bool tovrik = Driftsmodus().TovrikInstalled;
    Query *q = tovrik ? om.qryServiceSvendsen : om.qryServicehode;
    // Needs an open checklist with a row, since the call-in flag is read from it, and a valid
    // date.
    if (!q || !q->isActive() || q->isEmpty() || !dato.isValid())
        return false;
    if (q->fieldByName(tovrik ? QStringLiteral("SSE_AUTO") : QStringLiteral("SH_AUTO"))
            .asInteger() > 0) {
        showMessage(tovrik
                        ? S("Du har krysset av for at kunden ikke vil ha innkalling til neste "
                            "service. Det blir da ikke opprettet noe servicetilbud på dato "
                            "angitt for neste service.")
                        : S("Du har krysset av for at kunden IKKE vil ha innkalling til neste "
                            "service. Det blir da IKKE opprettet noe servicetilbud på dato "
                            "angitt for neste service."));
        return false;
    }
    if (!askYesNo(S("Du har krysste av for at kunden vil ha innkalling til neste service. Det "
                    "blir da opprettet et servicetilbud på angitt dato, eller eventuell "
                    "eksisterende servicetilbud blir flyttet til angitt dato.")))
        return false;
    Timeglass t;
    t.sett();
    // To the minute, as the appointment book shows it.
    const QDateTime fra(dato.date(), QTime(dato.time().hour(), dato.time().minute()));
    const QDateTime til = fra.addSecs(3600);
    Connection &c = db();
    const QString regnr =
        om.tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed();
    const std::optional<Serviceavtale> avtale = KommendeServiceavtale(c, regnr);
    if (!avtale) {
        TOrdreKopi(om, c).KopierTilServiceOrdre(dato, fra, til);
        return true;
    }
    // The hourglass is taken away while the user answers, and set again before the write.
    t.fjern();
    if (!askYesNo(S("Det ligger alt en fremtidig serviceavtale på denne bilen den ") +
                  avtale->fra.toString(QStringLiteral("dd.MM.yyyy")) +
                  S(". Vil du flytte den til angitt dato?")))
        return false;
    t.sett();
    // Passes the booking as it was read before the question, so a change made by someone else
    // while the question stood open raises an error instead of being overwritten.
    FlyttServiceavtale(c, *avtale, fra, til);
    return true;
}

} // namespace ServiceSkjema
