#include "Maindatamodule.h"
#include "SmsKoer.h"

#include "platform/data/query.h"
#include "platform/errors.h"

#include <QSqlQuery>

using platform::Query;

namespace {

// Each queue is one statement, so a workstation's claim and its answer cannot be
// separated: the lowest pending key that no other workstation holds is locked (SKIP
// LOCKED lets the others pass to the next one instead of waiting), its flag goes from 1
// to 0 only while it is 1, and the row of that key is returned. The choice applies
// every filter of the answer, so a claimed row always comes back and a reader that
// gets nothing knows that nothing is due.
//
// The appointments' pending rows of the window (the partial index on the flag) are
// sorted by key and then checked one at a time, so a claim reads the order and the
// employee of the first few only, and locks only the row it takes (rows that fail the
// checks are passed over by every workstation alike). The fence (offset 0) keeps the
// checks out of the sorted list and the key order through to the limit. The recalls
// are few: their choice is sorted after the checks; "+ 0" keeps the planner from walking
// every reservation in key order instead.
//
// The window of the appointment and tyre-hotel queues is tomorrow; on a Friday it runs
// to the end of Monday, so the weekend's reminders go out with Monday's. Half-open, so
// no fraction of a second at midnight falls between two days.
const char *const kNaaOgVindu = R"(with nu as (select coalesce(:nu::timestamp, statement_timestamp()::timestamp) t),
vindu as (select date_trunc('day', t) + interval '1 day' fra,
                 date_trunc('day', t) + case when extract(isodow from t) = 5
                                             then interval '4 days' else interval '2 days' end til,
                 t nu
          from nu),
)";

// The appointment and service queues; {{status}} and {{vindu}} differ.
const char *const kAvtaleSql = R"(valgt as (
  select kand.ab_id
  from (select ab.ab_id, ab.ab_or_id, ab.ab_an_id from avtalebok ab cross join vindu
        where ab.ab_sms = 1 and {{vindu}}
        order by ab.ab_id
        offset 0) kand
  where (select o.or_status from ordre o where o.or_id = kand.ab_or_id) = {{status}}
    and (select left(upper(an.an_navn::text), 10) from ansatt an where an.an_id = kand.ab_an_id)
        not in ('VENTEORDRE', 'OPPFØLGING')
  limit 1
  for update of kand skip locked),
tatt as (
  update avtalebok a set ab_sms = 0 from valgt
  where a.ab_id = valgt.ab_id and a.ab_sms = 1
  returning a.ab_id, a.ab_or_id, a.ab_an_id, a.ab_fra, a.ab_til)
select tatt.ab_id AB_ID, o.or_bileier_id ku_id, o.or_bilregnr::text or_bilregnr, o.or_id,
  an.an_navn::text an_navn, tatt.ab_fra AB_FRA, tatt.ab_til AB_TIL,
  {{mobil}}
from tatt
join ordre o on o.or_id = tatt.ab_or_id
join ansatt an on an.an_id = tatt.ab_an_id
left join kunde k on k.ku_id = o.or_bileier_id)";

// The order's own text-message number goes before the owner's numbers.
const char *const kAvtaleMobil =
    R"(case when coalesce(trim(o.or_sms::text), '') <> '' then o.or_sms::text else k.ku_bruker_mobil::text end BrukerMobil,
  case when coalesce(trim(o.or_sms::text), '') <> '' then o.or_sms::text else k.ku_mobil::text end Mobil)";
const char *const kServiceMobil =
    R"(k.ku_bruker_mobil::text BrukerMobil, k.ku_mobil::text Mobil)";

// A reservation whose order already has an alarmed appointment is reminded by it.
const char *const kDekkhotellSql = R"(valgt as (
  select dhr.dhr_id from dekkhotellreservasjon dhr
  join dekkhotellavtale dha on dha.dha_id = dhr.dhr_dha_id
  cross join vindu
  where dhr.dhr_innkalling_sms = 1
    and dhr.dhr_innkalling_tid >= vindu.fra and dhr.dhr_innkalling_tid < vindu.til
    and dhr.dhr_status < 3
    and coalesce(trim(dha.dha_innkalling_mobil::text), '') <> ''
    and not exists (select 1 from ordre o join avtalebok ab on ab.ab_or_id = o.or_id
                    where o.or_ordrenummer = dhr.dhr_or_ordrenr and ab.ab_alarm = 1)
  order by dhr.dhr_id + 0
  limit 1
  for update of dhr skip locked),
tatt as (
  update dekkhotellreservasjon r set dhr_innkalling_sms = 0 from valgt
  where r.dhr_id = valgt.dhr_id and r.dhr_innkalling_sms = 1
  returning r.dhr_id, r.dhr_dha_id, r.dhr_innkalling_tid)
select tatt.dhr_id AB_ID, dha.dha_ku_id ku_id, dha.dha_regnr::text or_bilregnr, tatt.dhr_id or_id,
  ''::text an_navn, tatt.dhr_innkalling_tid AB_FRA, tatt.dhr_innkalling_tid AB_TIL,
  dha.dha_innkalling_mobil::text BrukerMobil, dha.dha_innkalling_mobil::text Mobil
from tatt
join dekkhotellavtale dha on dha.dha_id = tatt.dhr_dha_id)";

} // namespace

std::unique_ptr<Query> LagSmsKo(SmsKo ko, platform::Connection *c)
{
    auto q = std::make_unique<Query>(c);
    const QString avtale = QString::fromUtf8(kAvtaleSql);
    switch (ko) {
    case SmsKo::Avtale:
        q->setObjectName(QStringLiteral("qryNesteAvtaleSms"));
        q->setSql(QString::fromUtf8(kNaaOgVindu) + avtale);
        q->setSlot(QStringLiteral("status"), QStringLiteral("2"));
        q->setSlot(QStringLiteral("vindu"),
                   QStringLiteral("ab.ab_fra >= vindu.fra and ab.ab_fra < vindu.til"));
        q->setSlot(QStringLiteral("mobil"), QString::fromUtf8(kAvtaleMobil));
        break;
    case SmsKo::Service:
        // Service offers are reminded from now until the shop's number of days ahead.
        q->setObjectName(QStringLiteral("qryNesteServiceSMS"));
        q->setSql(QString::fromUtf8(kNaaOgVindu) + avtale);
        q->setSlot(QStringLiteral("status"), QStringLiteral("0"));
        q->setSlot(QStringLiteral("vindu"),
                   QStringLiteral("ab.ab_fra > vindu.nu and ab.ab_fra < vindu.nu + "
                                  "make_interval(days => "
                                  "(select in_auto_sms_service_dager from innstill limit 1))"));
        q->setSlot(QStringLiteral("mobil"), QString::fromUtf8(kServiceMobil));
        break;
    case SmsKo::Dekkhotell:
        q->setObjectName(QStringLiteral("qryNesteDekkhotellSms"));
        q->setSql(QString::fromUtf8(kNaaOgVindu) + QString::fromUtf8(kDekkhotellSql));
        break;
    }
    q->setParam(QStringLiteral("nu"), QVariant(), QMetaType::fromType<QDateTime>());
    return q;
}

void TMaindatamodule::createSmsQueues()
{
    auto queue = [this](SmsKo ko) {
        std::unique_ptr<Query> p = LagSmsKo(ko, dbMain.get());
        Query *q = p.get();
        q->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return q;
    };
    qryNesteAvtaleSms = queue(SmsKo::Avtale);
    qryNesteServiceSMS = queue(SmsKo::Service);
    qryNesteDekkhotellSms = queue(SmsKo::Dekkhotell);
}

bool TMaindatamodule::FrigiSmsPaaminnelse(Query *queue, int id)
{
    if (queue == qryNesteAvtaleSms)
        return ::FrigiSmsPaaminnelse(*dbMain, SmsKo::Avtale, id);
    if (queue == qryNesteServiceSMS)
        return ::FrigiSmsPaaminnelse(*dbMain, SmsKo::Service, id);
    if (queue == qryNesteDekkhotellSms)
        return ::FrigiSmsPaaminnelse(*dbMain, SmsKo::Dekkhotell, id);
    throw platform::Error(QStringLiteral("Ukjent påminnelseskø."));
}

bool FrigiSmsPaaminnelse(platform::Connection &c, SmsKo ko, int id)
{
    const QString sql =
        ko == SmsKo::Dekkhotell
            ? QStringLiteral("update dekkhotellreservasjon set dhr_innkalling_sms = 1 "
                             "where dhr_id = :id and dhr_innkalling_sms = 0")
            : QStringLiteral("update avtalebok set ab_sms = 1 where ab_id = :id and ab_sms = 0");
    QSqlQuery q = c.exec(sql, {{QStringLiteral("id"), id}});
    return q.numRowsAffected() > 0;
}
