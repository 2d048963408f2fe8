/*
 * Runs the SQL for looking up, copying and counting articles and for giving a whole group a
 * sub-article, and takes VAT out of a price. No state is kept between calls: the functions work on
 * the connection they are handed, and the set-based statements leave the looping to the server.
 * KopierVare catches a failing statement itself and answers false, while the other queries have no
 * handler, so an exception from the connection reaches their caller.
 */
#include "frmVareRegler.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"

namespace VareVinduRegler {

namespace {

// The copy of the article row; the two workshop flags take their defaults.
const char *kKopierVare = R"(insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_prisinn,
  va_prisut, va_minlager, va_makslager, va_enhet, va_lagerstyres, va_fritekst,
  va_monteringstid, va_tilleggsinfo, va_aktiv, va_mvakode, va_id2, va_ostrivek, va_stdpris,
  va_stdpris_ut, va_ikke_rabatt, va_ikke_oppdater, va_bildefil, va_farge, va_kartongantall)
select :ny::citext, va_vg_id, va_le_id, va_navn, va_prisinn, va_prisut, va_minlager,
  va_makslager, va_enhet, va_lagerstyres, va_fritekst, va_monteringstid, va_tilleggsinfo,
  va_aktiv, va_mvakode, va_id2, va_ostrivek, va_stdpris, va_stdpris_ut, va_ikke_rabatt,
  va_ikke_oppdater, va_bildefil, va_farge, va_kartongantall
  from vare where va_id = :gml::citext)";

// The price of a sub-article inside the article is not copied.
const char *kKopierDelvare = R"(insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)
select :ny::citext, dv_datter_va_id, dv_antall from delvare where dv_mor_va_id = :gml::citext)";

// Insert and select pair their columns by position, so a column added to one list must go in the
// same place in the other. An article without a tyre row selects nothing, which inserts nothing
// and still counts as success.
const char *kKopierDekk = R"(insert into dekk (de_va_id, de_hoyde, de_bredde, de_profil,
  de_dimensjon, de_loadindex, de_hastighet, de_info, de_pris, de_plyrating, de_vinter,
  de_sommer, de_regummi, de_nytt, de_personbil, de_varebil, de_4x4, de_lettlast, de_last,
  de_truck, de_anlegg, de_landbruk, de_implement, de_mc, de_monster, de_styrehjul,
  de_drivhjul, de_radial, de_diagonal, de_pigg, de_slange, de_produsent)
select :ny::citext, de_hoyde, de_bredde, de_profil, de_dimensjon, de_loadindex, de_hastighet,
  de_info, de_pris, de_plyrating, de_vinter, de_sommer, de_regummi, de_nytt, de_personbil,
  de_varebil, de_4x4, de_lettlast, de_last, de_truck, de_anlegg, de_landbruk, de_implement,
  de_mc, de_monster, de_styrehjul, de_drivhjul, de_radial, de_diagonal, de_pigg, de_slange,
  de_produsent
  from dekk where de_va_id = :gml::citext)";

const char *kKopierFelg = R"(insert into felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde, fe_bolter,
  fe_boltsirkel, fe_innpress, fe_navopning)
select :ny::citext, fe_navn, fe_bredde, fe_hoyde, fe_bolter, fe_boltsirkel, fe_innpress,
  fe_navopning
  from felg where fe_va_id = :gml::citext)";

} // namespace

bool VareFinnes(platform::Connection &db, const QString &vaId)
{
    // The query yields a value only when a row matches, so the validity of the result is the
    // answer, not its content.
    return db
        .scalar(QStringLiteral("select 1 from vare where va_id = :id::citext"),
                {{QStringLiteral("id"), vaId}})
        .isValid();
}

bool KopierVare(platform::Connection &db, const QString &gml, const QString &ny)
{
    const QVariantMap p{{QStringLiteral("gml"), gml}, {QStringLiteral("ny"), ny}};
    // The article row comes first, so the new number exists before the rows that carry it as their
    // key.
    for (const char *sql : {kKopierVare, kKopierDelvare, kKopierDekk, kKopierFelg}) {
        try {
            // In PostgreSQL a failed statement aborts the whole transaction; a savepoint around
            // each one limits the rollback to that statement, so the connection stays usable and
            // the earlier inserts survive.
            platform::withSavepoint(db, [&] { db.exec(QString::fromUtf8(sql), p); });
        } catch (const std::exception &e) {
            // As the scratch statements tell a failure: the server's text, then a pause.
            platform::showMessage(platform::errorText(e));
            platform::Pause::wait(1000);
            return false;
        }
    }
    return true;
}

int AntallVarerIGruppe(platform::Connection &db, const QVariant &vgId)
{
    // Inactive articles count too, as nothing filters on va_aktiv.
    return db
        .scalar(QStringLiteral("select count(va_id) from vare where va_vg_id = :vg"),
                {{QStringLiteral("vg"), vgId}})
        .toInt();
}

void SettUndervareForGruppe(platform::Connection &db, const QVariant &vgId,
                            const QString &undervare, const QVariant &antall)
{
    // An unknown sub-article makes the join empty and inserts nothing. Articles that already have
    // it keep their quantity: in a group of five where one is the sub-article itself and two have
    // it, two rows are added. The conflict clause covers a pair that another session inserts
    // meanwhile.
    db.exec(
        QStringLiteral("insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall)\n"
                       "select v.va_id, u.va_id, :antall::double precision\n"
                       "  from vare v join vare u on u.va_id = :undervare::citext\n"
                       " where v.va_vg_id = :vg and v.va_id <> u.va_id\n"
                       "   and not exists (select 1 from delvare d where d.dv_mor_va_id = v.va_id\n"
                       "                      and d.dv_datter_va_id = u.va_id)\n"
                       "on conflict (dv_mor_va_id, dv_datter_va_id) do nothing"),
        {{QStringLiteral("vg"), vgId},
         {QStringLiteral("undervare"), undervare},
         {QStringLiteral("antall"), antall}});
}

void SlettUndervareForGruppe(platform::Connection &db, const QVariant &vgId,
                             const QString &undervare)
{
    // Links go whatever their quantity, including those that existed before SettUndervareForGruppe
    // ran, so this is not an exact undo of it.
    db.exec(QStringLiteral("delete from delvare where dv_datter_va_id = :undervare::citext\n"
                           "   and dv_mor_va_id in (select va_id from vare where va_vg_id = :vg)"),
            {{QStringLiteral("vg"), vgId}, {QStringLiteral("undervare"), undervare}});
}

double PrisUtFraInklMva(double inklMva, int mvaKode, double mvaSats)
{
    // Only code 1 carries VAT here; a price with another code is returned unchanged.
    if (mvaKode != 1)
        return inklMva;
    // The rate is a percentage: 125 at 25 gives 125 / 1.25 = 100.
    return inklMva / (1 + mvaSats / 100);
}

} // namespace VareVinduRegler
