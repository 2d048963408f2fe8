#pragma once

#include "foundation/Driftsmodus.h"
#include "mainwindowhost.h"
#include "orders/OrdreDataModule.h"
#include "orders/frmOrdre.h"
#include "orders/frmOrdrekunde.h"

#include <QString>

#include <memory>

namespace testsupport {

// The shop the order window's tests start from: Norwegian settings without a central
// database and without the credit check, department 100 "Avdeling Sentrum", payment
// term 3 "14 dager" and delivery term 2 "Hentes". The settings name customer 900 the
// cash customer; the test makes it, with the rest of its own rows.
inline QString ordreverkstedRader()
{
    return QString::fromUtf8(R"(
insert into innstill (in_dbversion) select 408 where not exists (select * from innstill);
update innstill set in_landkode = 'NO', in_sentral_database = null, in_sentral_server = null,
  in_sentral_ik_ku_id = null, in_bildesti = null, in_navn = 'Testverkstedet AS',
  in_mvasats = 25, in_oreavrunding = 0, in_av_ku_id = 100, in_kontant_ku_id = 900,
  in_velgkontaktkunde = 0, in_fast_va_id = null, in_sjekk_kreditt = 0;
insert into kunde (ku_id, ku_navn) values (100, 'Avdeling Sentrum');
insert into avdeling (av_ku_id, av_id, av_aktiv) values (100, 1, 1);
insert into betalingsbetingelse (bt_id, bt_navn, bt_dagerkreditt) values (3, '14 dager', 14);
insert into leveringsbetingelse (lb_id, lb_navn) values (2, 'Hentes') on conflict do nothing;
)");
}

// The main window over the test's order modules, as startMainWindow makes it, in the
// standard working mode: no tyre hotel, no two-wheeler module.
inline std::unique_ptr<TfrmMain> startOrdreHovedvindu()
{
    std::unique_ptr<TfrmMain> main = startMainWindow();
    Driftsmodus().StandardInstalled = true;
    Driftsmodus().DekkInstalled = false;
    Driftsmodus().TovrikInstalled = false;
    return main;
}

// Closes the order windows the test left open, then the main window; the modules stay.
inline void stopOrdreHovedvindu(std::unique_ptr<TfrmMain> &main, TOrdreDataModule &om)
{
    delete frmOrdre;
    delete frmOrdrekunde;
    om.OrdrekundeView = nullptr;
    stopMainWindow(main);
}

} // namespace testsupport
