/*
 * Gives each copy test its own opened shop and the shortcuts to fill and inspect it. The
 * constructor opens the main module with the shop rows, then the order module with the two
 * contexts, and the destructor takes them down in reverse. Tests write source data with ordre and
 * linje straight into the database, make an order current with locate, and then read results two
 * ways. The scalar, count and column helpers ask the database, while h reads the order module's
 * current record, so a difference between the two shows a stale screen.
 */
#pragma once

#include "ordretestcontext.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <memory>

namespace copytest {

inline QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Two employees (7 signed in), two payment terms (3: 14 days, 8: cash), three articles.
inline const char *shopRows = R"(
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14)
  on conflict do nothing;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (8, 'Kontant', 0)
  on conflict do nothing;
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
insert into kundegruppe (kg_id) values (4) on conflict do nothing;
insert into kunde (ku_id, ku_navn, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak) values
  (500, 'Ola Nordmann', 3, 2, 4, 0);
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_lagerstyres, va_prisut) values
  ('A1', 'Dekk', 5, 1, 100), ('B2', 'Olje', 5, 0, 100), ('C3', 'Ventil', 5, 0, 10);
delete from ansatt;
insert into ansatt (an_id, an_navn) values (7, 'Kari'), (8, 'Per');
update innstill set in_mvasats = 25, in_av_ku_id = 100, in_slette_ordrer = 0,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_sjekk_kreditt = 0, in_oreavrunding = 0;
)";

class TestContext : public testsupport::OrdreTestContext
{
public:
};

using TestLagring = testsupport::OrdreLagringTestContext;

struct Fixture : testsupport::OrdreTestModuler
{
    // The order module receives pointers to ctx and lc, so they live here as members and outlast
    // the destructor's body, where om is released.
    TestContext ctx;
    TestLagring lc;
    testsupport::ScriptedPrompt prompt;
    Fixture()
    {
        openMain(T(shopRows));
        openOrdre(&ctx, &lc);
    }
    ~Fixture()
    {
        // The order module goes first, while the database connection and both contexts still
        // exist.
        om.reset();
        close();
    }
    platform::Connection &c() { return *dm->dbMain; }
    void sql(const QString &s) { dm->dbMain->execScript(s); }
    QVariant scalar(const QString &s) { return dm->dbMain->scalar(s); }
    // A null or missing value becomes 0 here, so a test that must tell null from zero uses scalar
    // and isNull.
    int count(const QString &s) { return scalar(s).toInt(); }
    platform::Field &h(const char *name)
    {
        return om->tblOrdre->fieldByName(QString::fromLatin1(name));
    }
    // An order of customer 500 written as another workstation leaves one; employee 8.
    void ordre(int id, int status, const QString &nummer = QString(), int bt = 3)
    {
        // The date lies three days back and the employee is 8, not the signed-in 7, so a copy that
        // inherits either is noticed. An empty nummer is written as SQL null.
        sql(QStringLiteral("insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, "
                           "or_bt_id, or_lb_id, or_fra_av_ku_id, or_dato, or_status, or_mvasats, "
                           "or_mvaberegnes, or_an_id, or_internfaktura, or_arbeid, or_frakt, "
                           "or_rabatt, or_oreavrunding, or_sum_mvafritt, or_sum_mvapliktig, "
                           "or_betalt, or_autoarbeid, or_vare_alltid_med) values "
                           "(%1, %2, 500, 500, %4, 2, 100, localtimestamp - interval '3 days', "
                           "%3, 25, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)")
                .arg(id)
                .arg(nummer.isEmpty() ? QStringLiteral("null") : nummer)
                .arg(status)
                .arg(bt));
    }
    void linje(int olId, int orId, const QString &va, const QString &navn, double antall,
               double pris, int linjenr, const QVariant &mor = QVariant())
    {
        // The one quantity fills both ol_bestilt and ol_levert. Without a mother line an integer
        // null is bound.
        dm->dbMain->exec(
            QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, "
                           "ol_bestilt, ol_levert, ol_pris, ol_rabattprosent, ol_mvakode, "
                           "ol_linjenr, ol_mor_ol_id) values (:id, :or, :va, :navn, :ant, :ant, "
                           ":pris, 0, 1, :nr, :mor)"),
            {{QStringLiteral("id"), olId},
             {QStringLiteral("or"), orId},
             {QStringLiteral("va"), va},
             {QStringLiteral("navn"), navn},
             {QStringLiteral("ant"), antall},
             {QStringLiteral("pris"), pris},
             {QStringLiteral("nr"), linjenr},
             {QStringLiteral("mor"), mor.isValid() ? mor : QVariant(QMetaType::fromType<int>())}});
    }
    bool locate(int id) { return om->LocateOrder(QStringLiteral("OR_ID"), id); }
    // Returns the first column as text in the query's order, so callers comparing several rows
    // need an order by. A null turns into an empty string.
    QStringList column(const QString &s)
    {
        QStringList out;
        QSqlQuery q = dm->dbMain->exec(s);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace copytest
