/*
 * Builds the shop that the order panel tests run against: a main database filled from one SQL
 * script, the customer and order modules opened on it, and the order dataset placed on one order.
 * ShopFixture owns the customer module and takes the database and order module from its base,
 * while PanelContext and PanelOrderView stand in for the surroundings the order module asks or
 * reports to. A test adjusts the shop with extra SQL and then reads results through dataset
 * fields, direct SQL or the map kept by the view.
 */
#pragma once

#include "ordretestcontext.h"
#include "customers/KundeDataModule.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/data/query.h"
#include "scriptedprompt.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <memory>

// A shop with customers of their own terms and one open order (10) of Ola Nordmann with
// two lines, and one invoiced order (20) of Fritak AS.
inline const char *kShopRows = R"(
insert into poststed (po_id, po_navn) values ('0150', 'Oslo'), ('5003', 'Bergen') on conflict do nothing;
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt, bt_oppkrav, bt_fri_mnd) values
  (1, 'Kontant', 0, 0, 0), (3, '14 dager', 14, 0, 0), (4, '30 dager', 30, 0, 0),
  (5, 'Oppkrav', 0, 1, 0), (6, '30 dager fri mnd', 30, 0, 1), (10, 'Kreditt 30', 30, 0, 0)
  on conflict (bt_id) do update set bt_navn = excluded.bt_navn, bt_dagerkreditt = excluded.bt_dagerkreditt,
    bt_oppkrav = excluded.bt_oppkrav, bt_fri_mnd = excluded.bt_fri_mnd;
insert into leveringsbetingelse (lb_id, lb_navn) values (1, 'Hentes') on conflict do nothing;
insert into kundegruppe (kg_id, kg_navn, kg_bt_id, kg_lb_id) values (3, 'Standard', 3, 1), (4, 'Bedrift', 5, 1)
  on conflict (kg_id) do update set kg_bt_id = excluded.kg_bt_id, kg_lb_id = excluded.kg_lb_id;
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id) values (100, 'Avdeling Sentrum', '0150', 3, 1, 3);
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak, ku_internkunde,
  ku_adresse1, ku_telefon, ku_mobil, ku_epost, ku_orgnr)
  values (500, 'Ola Nordmann', '0150', 3, 1, 3, 0, 0, 'Storgata 1', '22001122', '90011223', 'ola@example.no', '');
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id, ku_mvafritak, ku_internkunde, ku_orgnr)
  values (600, 'Fritak AS', '5003', 5, 1, 4, 1, 0, '987654321');
insert into kunde (ku_id, ku_navn, ku_po_id, ku_bt_id, ku_lb_id, ku_kg_id, ku_mobil)
  values (700, 'Eier Bilsen', '0150', 3, 1, 3, null),
         (800, 'O''Brien Bil', '0150', 3, 1, 3, '41234567'),
         (801, 'OBrien Motor', '0150', 3, 1, 3, null),
         (802, 'Sperret Olsen', '0150', 3, 1, 3, null),
         (803, 'Ola Hansen', '0150', 3, 1, 3, null);
update kunde set ku_status = 1, ku_fakt_eier_id = ku_id, ku_eier_id = ku_id;
update kunde set ku_status = 0 where ku_id = 802;
update kunde set ku_fakt_eier_id = 600 where ku_id = 803;
-- An owner without an invoice recipient pays its own invoices.
update kunde set ku_fakt_eier_id = null where ku_id = 700;
insert into varegruppe (vg_id, vg_navn) values (5, 'Deler');
insert into vare (va_id, va_navn, va_vg_id, va_prisut, va_prisinn, va_enhet, va_mvakode) values
  ('A1', 'Dekk', 5, 100, 60, 'STK', 1), ('ARB', 'Arbeid', 5, 800, 0, 'TIM', 1);
insert into regnskapsavdeling (ra_id, ra_navn) values (1, 'Verksted') on conflict do nothing;
delete from ansatt;
insert into ansatt (an_id, an_navn, an_mekaniker, an_sluttet) values
  (7, 'Kari', 1, 0), (8, 'Lars', 1, 0), (9, 'Mona', 1, 1), (11, 'Per', 0, 0);
update innstill set in_mvasats = 25, in_oreavrunding = 1, in_av_ku_id = 100, in_velgkontaktkunde = 0,
  in_fast_va_id = null, in_kontakt_til_referanse = 0, in_kontant_ku_id = 700, in_auto_eniro = 0,
  in_store_bokstaver = 0, in_eniro_etternavn = 0;
insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('KU_ID', 9000, 'Kundenummer')
  on conflict (li_navn) do update set li_nesteid = 9000;
insert into ordre (or_id, or_ordrenummer, or_ku_id, or_bileier_id, or_bt_id, or_fra_av_ku_id,
  or_dato, or_status, or_mvasats, or_mvaberegnes, or_autoarbeid, or_arbeid, or_ku_kg_id,
  or_internfaktura, or_ra_id, or_lb_id, or_an_id, or_bilregnr)
  values (10, 1010, 500, 500, 3, 100, localtimestamp, 2, 25, 1, 0, 0, 3, 0, 1, 1, 7, 'AB12345'),
         (20, 1020, 600, 600, 3, 100, '2026-03-10', 4, 25, 1, 0, 0, 4, 0, 1, 1, 7, 'CD67890');
update ordre set or_fakturadato = '2026-03-15 10:30', or_forfallsdato = '2026-03-29' where or_id = 20;
insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_levert, ol_bestilt, ol_pris, ol_rabattprosent, ol_linjenr, ol_mvakode) values
  (1, 10, 'ARB', 2, 2, 800, 0, 5000, 1), (2, 10, 'A1', 1, 1, 100, 10, 10000, 1),
  (21, 20, 'ARB', 2, 2, 800, 0, 5000, 1);
insert into ordrelinjemekaniker (olm_ol_id, olm_an_id, olm_antall, olm_antall_faktisk) values (21, 9, 2, 2.5);
)";

// Gives fixed answers, so the outcome of a test does not hang on a login or a setup outside the
// fixture. The two credit figures are plain fields that a test sets before the call that reads
// them.
class PanelContext : public testsupport::OrdreTestContext
{
public:
    double tilgjengelig = 0, saldo = 0;
    bool FraVelgBil() const override { return false; }
    QString SentralDatabase() const override { return QString(); }
    int MaksDagerKreditt() const override { return 100000; }
    QString LoginAnNavn() const override { return QStringLiteral("Kari"); }
    // Returns tilgjengelig and hands saldo back through balance. The three strings are ignored and
    // the date stays as the caller had it, so the figures are the same whoever is asked about.
    double SjekkTilgjengeligKreditt(const QString &, const QString &, const QString &,
                                    double &balance, QDateTime &) override
    {
        balance = saldo;
        return tilgjengelig;
    }
};

class PanelOrderView : public TOrdreView
{
public:
    // Label texts by index. Hiding empties the map, so it holds what was shown since the last
    // hide, and a second text for an index replaces the first.
    QMap<int, QString> kreditt;
    void HideKredittLabels() override { kreditt.clear(); }
    void ShowKredittLabel(int index, const QString &text) override { kreditt[index] = text; }
};

struct ShopFixture : testsupport::OrdreTestModuler
{
    PanelContext ctx;
    std::unique_ptr<TKundeDataModule> km;
    testsupport::ScriptedPrompt prompt;
    // The extra SQL is appended to the shop rows and runs after them, so it can update what they
    // inserted. orId must be an order in the resulting rows, such as 10 or 20; otherwise qFatal
    // ends the whole run.
    explicit ShopFixture(const QString &extra = QString(), int orId = 10)
    {
        openMain(QString::fromUtf8(kShopRows) + extra);
        km = std::make_unique<TKundeDataModule>();
        // Set before openOrdre, so the global is in place for whatever the order module does while
        // it opens.
        KundeDataModule = km.get();
        openOrdre(&ctx);
        if (!om->LocateOrder(QStringLiteral("OR_ID"), orId))
            qFatal("order missing");
    }
    ~ShopFixture()
    {
        // om belongs to the base, whose members are destroyed after those of this struct, so
        // without this reset it would outlive ctx, whose address it was opened with. The order is
        // the reverse of the constructor, with the database closed last.
        om.reset();
        km.reset();
        KundeDataModule = nullptr;
        close();
    }
    // A field of the order the dataset stands on now, not of the orId given at construction if the
    // dataset has moved since.
    platform::Field &h(const char *name)
    {
        return om->tblOrdre->fieldByName(QString::fromLatin1(name));
    }
    // The same for the customer of the order. After a change made by direct SQL, qryOrdreKunde
    // needs a refresh() before the new value shows here.
    platform::Field &k(const char *name)
    {
        return om->qryOrdreKunde->fieldByName(QString::fromLatin1(name));
    }
    // Asks the database itself, past the datasets, and so shows what is really stored.
    QVariant sql(const QString &s) { return dm->dbMain->scalar(s); }
};
