#include "Beholdninger.h"

#include "foundation/Innstill.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>
#include <memory>

namespace Beholdninger {

bool Rad::operator==(const Rad &o) const
{
    return ik_ku_id == o.ik_ku_id && in_navn == o.in_navn && in_telefon == o.in_telefon &&
           in_telefax == o.in_telefax && va_id == o.va_id && va_navn == o.va_navn &&
           bh_antall == o.bh_antall && bh_lokasjon == o.bh_lokasjon && ku_navn == o.ku_navn &&
           IOrdre == o.IOrdre && FraDB == o.FraDB && Region == o.Region &&
           SvarerIkke == o.SvarerIkke;
}

namespace {

// A connection of its own to another database of the server, closed and removed
// when it goes; the shop's own connection never switches database.
class AnnenDatabase
{
public:
    AnnenDatabase(const platform::ConnectionParameters &login, const QString &database)
        : m_c(QStringLiteral("beholdning-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        platform::ConnectionParameters p = login;
        p.database = database;
        m_c.setParameters(p);
        m_c.open();
    }
    platform::Connection &operator*() { return m_c; }
    platform::Connection *operator->() { return &m_c; }

private:
    platform::Connection m_c;
};

QString tekst(const QSqlQuery &q, const char *col)
{
    return q.value(QString::fromLatin1(col)).toString();
}

double tall(const QSqlQuery &q, const char *col)
{
    return q.value(QString::fromLatin1(col)).toDouble();
}

// The reserved quantity of the department of the stock row: what its open orders
// deliver and what the tyre hotel holds back for it.
const char *kReservert =
    "coalesce((select sum(ol_levert) from ordre, ordrelinje"
    " where ol_or_id = or_id and ol_va_id = v.va_id and or_status between 2 and 3"
    " and or_fra_av_ku_id = b.bh_av_ku_id), 0)"
    " + coalesce((select sum(dho_antall) from dekkhotellordrelinje, dekkhotellreservasjon"
    " where dho_dhr_id = dhr_id and dho_va_id = v.va_id and dhr_status < 3"
    " and dhr_av_ku_id = b.bh_av_ku_id), 0)";

QString butikkSql(const Valg &valg)
{
    return QStringLiteral(
               "select i.in_navn, i.in_telefon, i.in_telefax, v.va_id, v.va_navn, b.bh_antall,"
               " b.bh_lokasjon, k.ku_navn, %1 as iordre"
               " from innstill i, vare v, beholdning b, kunde k"
               " where v.va_id = :va::citext and b.bh_va_id = v.va_id and b.bh_av_ku_id = "
               "k.ku_id%2")
        .arg(valg.visDisponibelt ? QString::fromLatin1(kReservert) : QStringLiteral("0.0"),
             valg.kunMedBeholdning ? QStringLiteral(" and b.bh_antall > 0") : QString());
}

bool erButikkdatabase(platform::Connection &c)
{
    return c.scalar(QStringLiteral("select to_regclass('salgskonto') is not null")).toBool();
}

// A refusal that says this login has no business there (as a database the login has no
// access to was never listed), or that the database is gone: not a department of ours.
bool ingenTilgang(const std::exception &e)
{
    const auto *db = dynamic_cast<const platform::DatabaseError *>(&e);
    return db && platform::classifyConnectFailure(*db) != platform::ConnectFailure::Other;
}

// Whether the database is still there to answer: one dropped (or being dropped, which
// marks it invalid) while the list was read has gone, it did not fail. Asked of the
// shop's own database; when even that cannot say, it counts as there.
bool finnesFortsatt(const platform::ConnectionParameters &login, const QString &navn)
{
    try {
        AnnenDatabase egen(login, login.database);
        return egen
            ->scalar(QStringLiteral("select exists (select 1 from pg_database"
                                    " where datname = :n and datconnlimit <> -2)"),
                     {{QStringLiteral("n"), navn}})
            .toBool();
    } catch (const std::exception &) {
        return true;
    }
}

Rad svarerIkke(const QString &navn, const QDateTime &naa)
{
    Rad r;
    r.in_navn = navn;
    r.ku_navn = QStringLiteral("svarer ikke");
    r.SvarerIkke = true;
    r.FirstExpectedDeliveryDate = naa;
    return r;
}

} // namespace

void Sorter(QVector<Rad> &rader)
{
    QCollator coll(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rader.begin(), rader.end(), [&coll](const Rad &a, const Rad &b) {
        if (const int r = coll.compare(a.Region, b.Region))
            return r < 0;
        return coll.compare(a.in_navn, b.in_navn) < 0;
    });
}

namespace {

// What one database of the server gave: its rows, nothing (not a shop of ours), or no
// answer (named by the shop's company name when that much was read).
struct Svar
{
    enum { Rader, Ingenting, SvarerIkke } utfall = Ingenting;
    QVector<Rad> rader;
    QString navn;
};

Svar lesButikk(const platform::ConnectionParameters &login, const QString &navn,
               const QString &sql, const QString &vaId, const QDateTime &naa)
{
    Svar svar;
    std::unique_ptr<AnnenDatabase> db;
    try {
        db = std::make_unique<AnnenDatabase>(login, navn);
    } catch (const std::exception &e) {
        // Listed as one this login may connect to, yet it did not let us in.
        if (!ingenTilgang(e))
            svar.utfall = Svar::SvarerIkke;
        svar.navn = navn;
        return svar;
    }
    try {
        if (!erButikkdatabase(**db))
            return svar;
    } catch (const std::exception &) {
        // A database of another kind that will not even say what it is.
        return svar;
    }
    try {
        QSqlQuery q = (*db)->exec(sql, {{QStringLiteral("va"), vaId}});
        while (q.next()) {
            Rad r;
            r.in_navn = tekst(q, "in_navn");
            r.in_telefon = tekst(q, "in_telefon");
            r.in_telefax = tekst(q, "in_telefax");
            r.va_id = tekst(q, "va_id");
            r.va_navn = tekst(q, "va_navn");
            r.bh_antall = tall(q, "bh_antall");
            r.bh_lokasjon = tekst(q, "bh_lokasjon");
            r.ku_navn = tekst(q, "ku_navn");
            r.IOrdre = tall(q, "iordre");
            r.FirstExpectedDeliveryDate = naa;
            svar.rader << r;
        }
        svar.utfall = Svar::Rader;
    } catch (const std::exception &) {
        // A shop whose stock cannot be read; its rows count only when all were read.
        svar.rader.clear();
        svar.utfall = Svar::SvarerIkke;
        svar.navn = navn;
        try {
            const QString n = InnstillLagret(&**db).IN_NAVN().text().trimmed();
            if (!n.isEmpty())
                svar.navn = n;
        } catch (const std::exception &) {
        }
    }
    return svar;
}

} // namespace

QVector<Rad> LesButikker(const platform::ConnectionParameters &login, const QStringList &databaser,
                         const QString &vaId, const Valg &valg)
{
    QVector<Rad> rader;
    const QString sql = butikkSql(valg);
    const QDateTime naa = platform::ShopClock::now();
    for (const QString &navn : databaser) {
        Svar svar = lesButikk(login, navn, sql, vaId, naa);
        // Asked once more before it is reported: a moment's failure, or a database that
        // was being dropped while the list was read, is no department missing.
        if (svar.utfall == Svar::SvarerIkke && finnesFortsatt(login, navn))
            svar = lesButikk(login, navn, sql, vaId, naa);
        if (svar.utfall == Svar::SvarerIkke && finnesFortsatt(login, navn))
            rader << svarerIkke(svar.navn, naa);
        for (const Rad &r : std::as_const(svar.rader))
            if (!rader.contains(r))
                rader << r;
    }
    Sorter(rader);
    return rader;
}

QVector<Rad> LesSentralt(platform::Connection &sentral, const platform::ConnectionParameters &login,
                         const QStringList &databaser, const QString &vaId, bool kunMedBeholdning)
{
    QString sql = QStringLiteral(
        "select s.departmentid, s.departmentname, s.phonenumber, s.email, s.skuid, s.skuname,"
        " s.qty, s.storename, s.vendororderqty, k.ikk_database, s.regionname,"
        " s.firstexpecteddeliverydate"
        " from mvx_v_stockavailable s"
        " left outer join internkundekasse k on k.ikk_ik_ku_id = s.departmentid and k.ikk_aktiv = 1"
        " where s.skuid = :va::citext");
    if (kunMedBeholdning)
        sql += QStringLiteral(" and (s.qty <> 0 or s.vendororderqty <> 0)");
    QVector<Rad> rader;
    QSqlQuery q = sentral.exec(sql, {{QStringLiteral("va"), vaId}});
    while (q.next()) {
        Rad r;
        r.ik_ku_id = q.value(0).toInt();
        r.in_navn = q.value(1).toString();
        r.in_telefon = q.value(2).toString();
        r.in_telefax = q.value(3).toString();
        r.va_id = q.value(4).toString();
        r.va_navn = q.value(5).toString();
        r.bh_antall = q.value(6).toDouble();
        r.ku_navn = q.value(7).toString();
        r.IOrdre = q.value(8).toDouble();
        r.FraDB = q.value(9).toString().trimmed();
        r.Region = q.value(10).toString();
        r.FirstExpectedDeliveryDate = q.value(11).toDateTime();
        if (!rader.contains(r))
            rader << r;
    }

    // What each department's own open orders hold: its database is reached by name,
    // and only a name the server lists is connected to.
    QHash<QString, std::shared_ptr<AnnenDatabase>> aapne;
    for (Rad &r : rader) {
        if (r.FraDB.isEmpty() || !databaser.contains(r.FraDB, Qt::CaseInsensitive))
            continue;
        try {
            auto &db = aapne[r.FraDB.toLower()];
            if (!db)
                db = std::make_shared<AnnenDatabase>(login, r.FraDB);
            r.HK_IOrdre =
                (*db)
                    ->scalar(
                        QStringLiteral("select coalesce(sum(ol_levert), 0) from ordre, ordrelinje"
                                       " where ol_or_id = or_id and or_status = 2"
                                       " and ol_va_id = :va::citext"),
                        {{QStringLiteral("va"), vaId}})
                    .toDouble();
            r.HK_Disponibelt = r.bh_antall - r.HK_IOrdre;
        } catch (const std::exception &) {
            aapne.remove(r.FraDB.toLower());
            r.HK_IOrdre = 0;
        }
    }
    Sorter(rader);
    return rader;
}

} // namespace Beholdninger
