/*
 * Checks a freshly built PostgreSQL schema: its tables and columns, seeded rows, the triggers that
 * guard and cascade, the order total calculation and the stored functions. Qt Test runs each
 * private slot as a test, and a slot ending in _data first fills the table of cases that the slot
 * of the same name then fetches row by row. Checks that only read go through one shared database
 * made on first use, while tests that insert, update or delete build a SchemaFixture of their own
 * per case. Expected values are mostly compared as text that PostgreSQL has formatted, so spacing,
 * order and number format in the queries matter.
 */
#include "foundation/Innstill.h"
#include "platform/errors.h"
#include "schemafixture.h"
#include "testenv.h"

#include <QTest>

namespace {

// A shop with one department, one customer, one article, an employee and an order with
// one line, for the trigger cases.
const char *kShop = "insert into kunde (ku_id, ku_navn) values (500, 'Avdeling'), (10, 'Kunde'); "
                    "insert into avdeling (av_ku_id, av_id) values (500, 1); "
                    "insert into vare (va_id, va_navn) values ('V1', 'Vare'); "
                    "insert into ansatt (an_id, an_navn) values (1, 'Ola'), (2, 'Kari'); "
                    "insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) values "
                    "  (1, 2, '1899-12-30 08:00', '1899-12-30 16:00'); "
                    "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_ku_id) "
                    "values (1, 500, now(), 2, 10); "
                    "insert into ordrelinje (ol_id, ol_or_id, ol_va_id) values (1, 1, 'V1')";

} // namespace

// The two members depend on declaration order: C++ destroys members in reverse, so the shared
// database goes away before the environment. Keep env first. The private slots form the test list,
// so a helper such as lesing() has to stay outside that section, or Qt Test would look at it as a
// test.
class tst_Tables : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // One database for the checks that only read: a clone per data row costs more than
    // the check.
    std::unique_ptr<SchemaFixture> m_lesing;
    // Hands out the shared database by reference. A caller must leave it unchanged: the seed row
    // checks expect fresh content, and which test touches the database first depends on what is
    // run, since single tests can be chosen on the command line.
    SchemaFixture &lesing()
    {
        // Built on first use and not in the constructor, because the test object exists before
        // initTestCase has set up env. A run that only selects writing tests never pays for this
        // database.
        if (!m_lesing)
            m_lesing = std::make_unique<SchemaFixture>();
        return *m_lesing;
    }

private Q_SLOTS:
    // Qt Test calls this slot by its name before the first test function, so env exists before any
    // SchemaFixture is made.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // Lists tables with the columns that must be there. The check goes one way: a further column
    // in the database does not fail, but a name listed here and absent there does.
    void tablesHoldTheirKeyColumns_data()
    {
        // Names and types given here must match the QFETCH lines of the test slot, QString for the
        // table and QStringList for the columns, or Qt Test stops the run.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The table name doubles as the tag of the row, so one table can be run alone. The split
        // keeps empty parts: two spaces in a row or a trailing space would yield an empty column
        // name, which no table has, and the row would fail.
        auto row = [](const char *t, const char *cols) {
            QTest::newRow(t) << QString::fromLatin1(t)
                             << QString::fromLatin1(cols).split(QLatin1Char(' '));
        };
        // Adjacent literals are joined with nothing between them, so each piece but the last has
        // to end in a space. Without it, "in_vipps_url" and "in_vipps_user" would become one
        // unknown name.
        row("innstill",
            "in_id in_dbversion in_navn in_mvasats in_ku_bt_id in_sqlserver_level in_use_tecdoc "
            "in_sentral_server in_sentral_database in_sentral_ik_ku_id in_adm_passord in_vipps_url "
            "in_vipps_user in_vipps_password in_stdcard in_smtp_port in_smtp_tls in_auto_sms_tekst "
            "in_vareimport_kalkyle in_mekonomen_shop_url in_mamut_bilagsnr_type "
            "in_sti_lokale_varer "
            "in_master in_is_master in_autodata_ku_ident");
        // Holds the number counters, one row per counter name with its next number;
        // seedRowsAreInPlace reads some of them.
        row("ledigid", "li_navn li_nesteid li_forklaring");
        row("ansatt",
            "an_id an_navn an_ra_id an_av_ku_id an_sql_login an_sluttet an_sortering an_web "
            "an_stempling "
            "an_kode an_fodselsnr an_dagligleder an_dekkhotell_ressurs an_dekkhotellinnkalling "
            "an_dekkhotell_slottid an_nbk_passord an_romnes_kundenr an_meca_passord "
            "an_nds_passord");
        row("arbeidstid", "at_an_id at_dag at_start at_slutt");
        row("avdeling", "av_ku_id av_id av_aktiv");
        row("regnskapsavdeling", "ra_id ra_navn ra_aktiv");
        row("prosjekt", "pr_id pr_beskrivelse");
        row("objekt", "ob_id ob_beskrivelse");
        row("kundegruppe", "kg_id kg_navn kg_bt_id kg_lb_id");
        row("betalingsbetingelse",
            "bt_id bt_navn bt_formular bt_dagerkreditt bt_oppkrav bt_fri_mnd");
        row("leveringsbetingelse", "lb_id lb_navn");
        row("betalingsform", "bf_id bf_navn bf_konto bf_konto_tekst");
        row("kortutsteder", "ko_id ko_navn ko_bf_id");
        row("salgskonto", "sk_konto sk_navn sk_vatcode sk_vatpercent");
        row("poststed", "po_id po_navn");
        row("verkstedmeny", "vm_navn vm_type vm_fra vm_til vm_symbolindeks vm_varenavn vm_lokal");
        row("monteringsvare",
            "mo_va_id mo_nr mo_navn mo_vis_stempling mo_vis_dekkhotell mo_farge mo_web mo_webtid "
            "mo_samlenavn mo_oppgi_antall mo_default_antall mo_knappenavn_web");
        row("servicer", "se_id se_navn");
        row("service_punkter", "sp_id sp_navn sp_sortering sp_se_id");
        row("beskjed", "bs_beskjed bs_mor_id bs_datter_id");
        row("link", "li_id li_url li_friendlyname li_sortorder");
        row("grunntype", "gt_id gt_navn");
        row("grunn", "gr_id gr_gt_id gr_navn gr_utskriftsflagg gr_aktiv");
        row("ordregrunn", "og_gr_id og_or_id");
        row("ordrelinjegrunn", "olg_gr_id olg_ol_id");
        row("innlogget_ansatt", "ia_an_id ia_domain_user ia_login_time ia_spid");
        row("motorvogn",
            "mv_regnr mv_understellsnr mv_reg1gang mv_regaar mv_tg_id mv_siste_eu mv_neste_eu");
        row("typegodkjenning",
            "tg_id tg_merkekode tg_modellnavn tg_mg_id tg_stddekkforan tg_motorkode tg_gir");
        row("motorvogngrp", "mg_id mg_navn");
        row("bilmerke", "bm_id bm_navn bm_typegodmerkeid bm_bokstavkode");
        row("bilmodell", "bd_id bd_bm_id bd_navn bd_produsert bd_effekt bd_serie bd_motorkode");
        row("motorvogn_manuell", "mom_regnr mom_merke mom_modell mom_reg1gang mom_regaar");
        row("motorvogn_tillegg", "mot_regnr mot_info");
        row("ordre",
            "or_id or_ordrenummer or_fra_av_ku_id or_dato or_status or_sum_eks_mva or_sum_mva "
            "or_sum_inkl_mva or_sum_oreavr or_ra_id or_autoarbeid or_internfaktura "
            "or_tilbudfritekst "
            "or_bileier_id or_vare_alltid_med or_fakt_ref or_for_kunde_id or_pr_id or_ob_id "
            "or_op_id "
            "or_fastpris_arbeid or_internfritekst or_ku_kg_id or_epost or_sms or_ekstern_id "
            "or_an_id_fullfort");
        row("ordrelinje",
            "ol_id ol_mor_ol_id ol_or_id ol_va_id ol_navn ol_levert ol_pris ol_rabattprosent "
            "ol_mvakode ol_enhet ol_fastprisid ol_ob_id ol_pr_id ol_plukket");
        row("ordrelinjemekaniker", "olm_ol_id olm_an_id olm_antall olm_antall_faktisk");
        // Uses the same ol_ prefix as ordrelinje, so the same column name is looked up in both
        // tables; the table name in the query keeps the two apart.
        row("ordrelinje_tmp", "ol_id ol_or_id ol_va_id ol_plukket");
        row("ordreimport",
            "ori_id ori_ordrenummer ori_ku_navn ori_forhandler ori_ob_id ori_for_kunde_id");
        row("ordrelinjeimport", "oli_id oli_ordrenummer oli_va_id oli_kostpris_master "
                                "oli_pris_master oli_rabattprosent_master oli_forhandler");
        row("sentralfaktura_sendt", "sfs_or_id sfs_sendt");
        row("service_hode", "sh_id sh_or_id sh_dato sh_merknad sh_ecu sh_nest sh_auto");
        row("service_linjer", "sl_id sl_sh_id sl_sortering sl_servicepunkt sl_status sl_merknad");
        row("service_svendsen",
            "sse_id sse_or_id sse_dato sse_olje sse_front_txt sse_dekk_vb_trykk sse_auto");
        row("falck",
            "falck_id falck_or_id falck_dato_opprettet falck_status falck_partner falck_remarks");
        row("validworkordernumbers", "workorder");
        row("madetransactiontable", "workordernumber partnumber dispensedvolume");
        // Selected from in orderTotals, which inserts only orders and lines and still gets sums
        // back. information_schema.columns covers views as well as tables, so a view is checked
        // here just like a table. The names are in lower case because PostgreSQL folds unquoted
        // identifiers, vOrdreTotal becoming vordretotal.
        row("vordretotal",
            "or_id ordresumarbeidinklmva ordresumdelerinklmva ordresumarbeideksmva "
            "ordresumarbeidlevert ordresumdelereksmva or_sum_mvapliktig or_sum_mvafritt or_mvasum "
            "ordresuminklmva");
        row("vordrevarekost", "or_id ordresumvarekost");
    }
    // Reads the column names of one table from the catalogue and looks for each expected name
    // among them. It stops at the first one missing, so a row reports one column at a time.
    void tablesHoldTheirKeyColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        SchemaFixture &f = lesing();
        // The cast to text turns the catalogue's own identifier type into a plain string for the
        // driver. The table name is bound as a parameter and compared as stored, so it must be
        // written in lower case in the data rows.
        QSqlQuery q =
            f.c().exec(QStringLiteral("select column_name::text from information_schema.columns "
                                      "where table_schema = 'public' and table_name = :t"),
                       {{QStringLiteral("t"), table}});
        QStringList present;
        while (q.next())
            present << q.value(0).toString();
        // An unknown table gives no rows rather than an error. Testing for that first makes the
        // message name the table alone, while a missing column is reported as table.column.
        QVERIFY2(!present.isEmpty(), qPrintable(table));
        for (const QString &c : columns)
            QVERIFY2(present.contains(c), qPrintable(table + QLatin1Char('.') + c));
    }

    // Every column of the settings row, whichever step adds it.
    void settingsRowHoldsEveryColumn()
    {
        // Kept as one long literal and split on spaces. The last piece ends in a space too, which
        // is why empty parts are skipped here, unlike in the row helper above.
        const QStringList expected =
            QString::fromLatin1(
                "in_av_ku_id in_leveringskontroll in_ku_bt_id in_sti_lokale_varer "
                "in_sti_sentrale_varer "
                "in_is_master in_master in_sti_felleskatalog in_diverse_va_id in_adm_passord "
                "in_bildesti "
                "in_mvasats in_kontant_ku_id in_datoformat in_flyttallformat in_materialsats "
                "in_kunenhurtigvare "
                "in_fast_va_id in_velgkontaktkunde in_autoordrelinjemekaniker "
                "in_vis_pris_hurtigknapp "
                "in_lagerstyr_internfaktura in_timevare_med_i_fastpris in_store_bokstaver "
                "in_landkode "
                "in_husk_varesok in_bare_versaler in_maks_arbeid in_sjekk_kreditt "
                "in_kontakt_til_referanse "
                "in_ku_fakt_advarsel in_lager_avd_advarsel_faktura in_vis_ordrebetaling "
                "in_miljo_auto "
                "in_miljo_va_id in_faktfritekst_advarsel in_auto_eniro in_eniro_etternavn "
                "in_lunch_start "
                "in_lunch_minutter in_elektronisk_kopi in_avtalefarge_oppdater_alle "
                "in_fakturagebyr "
                "in_fakturagebyr_innslag in_fakturagebyr_va_id in_slette_ordrer in_fjern_avg_p "
                "in_enternyordrelinje in_fjern_avg_c in_dekkhotell_ordrelinje_kopi "
                "in_oppdater_beholdning "
                "in_sms_melding_faktura in_oreavrunding in_fakturagebyr_alle in_stempling_oppdater "
                "in_miljo_avgift in_miljo_maks in_adresse1 in_adresse2 in_adresse3 in_bank "
                "in_bankkonto in_orgnr "
                "in_postkonto in_telefon in_telefax in_epost in_navn in_mailhost "
                "in_mailuseraccount "
                "in_mailpassword in_mailtouser in_smtp_port in_smtp_tls in_stdaccountsalesvat "
                "in_stdaccountsalesvatfree in_stddebitorer in_stdcash in_stddesrounding "
                "in_stdutgmva "
                "in_stdverksted in_stdverkstedfritt in_stdfraktfritt in_stdfrakt in_stdrabatt "
                "in_stdrabattfritt "
                "in_stdcard in_smskundenr in_smsbrukernavn in_smspassord in_smsurl in_smsprefix "
                "in_auto_sms "
                "in_sms_skjulreferanse in_auto_sms_vistid in_sms_alle_avtaler in_hktopl in_hmktopl "
                "in_hktofri "
                "in_hmktofri in_mvakode_pliktig in_mvakode_fritt in_navision_ku_id in_mamut_format "
                "in_mamut_mvakode in_mamut_mvakode_fri in_mamut_bilagsnr_type in_sti_terminal "
                "in_fil_terminal "
                "in_autodata_passord in_tolerancedata_bruker in_tolerancedata_passord "
                "in_bilutstyr_bruker "
                "in_bilutstyr_passord in_autoutstyr_bruker in_autoutstyr_passord "
                "in_autoshop_bruker "
                "in_autoshop_passord in_autodata_ku_ident in_autodata_ku_passord "
                "in_euromek_ku_bruker "
                "in_euromek_ku_passord in_euromek_ku_id in_nbk_bruker in_nbk_passord in_nbk_sti "
                "in_nbk_versjon "
                "in_nbk_katalog in_mekonomen_user_id in_mekonomen_password in_mekonomen_cart_path "
                "in_mekonomen_only in_mekonomen_registry_root in_mekonomen_registry_path "
                "in_gsbildeler_bruker "
                "in_gsbildeler_passord in_meca_user in_meca_password in_meca_url in_meca_cart_url "
                "in_hafnor "
                "in_navision_adr in_sjekkpunktbruker in_sjekkpunktpassord in_resursbankbruker "
                "in_resursbankpassord in_mekonomen_web_user in_mekonomen_web_password "
                "in_mekonomen_url "
                "in_mekonomen_cart_url in_mekonomen_shop_url in_mekonomen_web_warehousecode "
                "in_romnes_bruker "
                "in_romnes_passord in_romnes_kundenr in_klientnr in_klientkode in_factoring_tekst "
                "in_proxy_server in_proxy_port in_proxy_username in_proxy_password "
                "in_proxy_authent "
                "in_tecdoc_url in_use_tecdoc in_prisavtale in_uparts_bruker in_uparts_passord "
                "in_sentralfaktura_ku_id in_sentralfaktura_ftp_adr in_sentralfaktura_ftp_bruker "
                "in_sentralfaktura_ftp_passord in_dm_ftp_bruker in_dm_ftp_passord in_dm_ftp_adr "
                "in_dm_ftp_mappe "
                "in_dm_ftp_intervall in_dm_ftp_sistedato in_dm_format in_efaktura_ftp_adr "
                "in_efaktura_ftp_bruker "
                "in_efaktura_ftp_passord in_efaktura_fil_format in_efaktura_ftp_mappe "
                "in_vis_smorekatalog_total "
                "in_vis_smorekatalog_gulf in_vis_smorekatalog_eni in_vis_smorekatalog_valvoline "
                "in_shell_olje "
                "in_bisnode_bruker in_bisnode_passord in_digital_service_url "
                "in_digital_service_vat "
                "in_digital_service_id in_url_bilvision in_bruker_bilvision in_passord_bilvision "
                "in_passord_michelin in_bruker_michelin in_url_michelin in_kundenr_michelin "
                "in_kundenrtype_michelin in_hella_bruker in_hella_passord in_hella_kundenr "
                "in_valvoline_bruker "
                "in_valvoline_passord in_flexip in_flexip_ip in_flexip_port in_bankterminal "
                "in_vipps_url "
                "in_vipps_user in_vipps_password in_conecto_url in_conecto_bruker "
                "in_conecto_passord "
                "in_sharebox_url in_sharebox_user in_sharebox_password in_sharebox_session_id "
                "in_sharebox_paymenttype in_avtale_epost in_avtale_epost_bekreft "
                "in_auto_mail_tekst "
                "in_auto_sms_tekst in_auto_sms_service_dager in_auto_sms_service "
                "in_auto_sms_service_tekst "
                "in_sentral_server in_sentral_database in_sentral_bruker in_sentral_passord "
                "in_sentral_ik_ku_id "
                "in_ant_sek_autoutlogging in_biznode_dm_url in_biznode_dm_user "
                "in_biznode_dm_password "
                "in_biznode_dm_min_credit in_biznode_dm_manualcheck_mail in_kassasystem "
                "in_kassasystem_bruker "
                "in_kassasystem_adr in_kasasystem_klientnr in_autodata_ku_id in_auto_sms_start "
                "in_auto_sms_timer "
                "in_avtalebok_bakgrunnsfarge in_dbversion in_dekkhotell_kapasitet "
                "in_dekkhotell_velkomstmelding "
                "in_hokas_login in_id in_kasasystem_passord in_max_sentral_vg_id in_motorvogndb "
                "in_nytt_saft_format in_primetime_end in_primetime_start in_samtykke_dato "
                "in_sist_oppdatert "
                "in_sqlserver_level in_stdfakturatekst in_synkdato in_synk_aktiv "
                "in_vareimport_kalkyle "
                "in_vipps_merchant_id in_webversjon in_wheelsize_api_key ")
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Guards the list itself: a lost space between two pieces would fuse two names and give
        // 268. Adding or removing a column in the list means changing this number as well.
        QCOMPARE(expected.size(), 269);
        SchemaFixture f;
        QSqlQuery q =
            f.c().exec(QStringLiteral("select column_name::text from information_schema.columns "
                                      "where table_schema = 'public' and table_name = 'innstill'"));
        QStringList present;
        while (q.next())
            present << q.value(0).toString();
        // Gathers every absent name before failing, so one run shows the whole gap and not just
        // the first column.
        QStringList missing;
        for (const QString &c : expected)
            if (!present.contains(c))
                missing << c;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // The settings accessor has a getter only for a column the settings row has: every
    // name of its list is a column of a fresh database, and every getter of a value reads
    // its column from the stored row.
    void accessorNamesColumnsOfTheSettingsRow()
    {
        // Both sides are turned to lower case before they are compared, since the accessor writes
        // its names in capitals, as in IN_LANDKODE, while PostgreSQL stores unquoted names in
        // lower case.
        QSqlQuery q = lesing().c().exec(
            QStringLiteral("select column_name::text from information_schema.columns "
                           "where table_schema = 'public' and table_name = 'innstill'"));
        QStringList present;
        while (q.next())
            present << q.value(0).toString().toLower();
        QVERIFY(!present.isEmpty());
        // With an empty list the loop below would find nothing missing and pass without having
        // checked a single name.
        QVERIFY(!TInnstill::Kolonner().isEmpty());
        QStringList missing;
        for (const QString &c : TInnstill::Kolonner())
            if (!present.contains(c.toLower()))
                missing << c;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));

        // Loads the settings from the shared database once; the getters below are then tried on
        // this one object.
        const TInnstill stored = InnstillLagret(&lesing().c());
        QStringList unread;
// Calls one getter and throws the value away: what counts is that no exception comes out. The
// failing getter's name is noted and the next one is tried, so the message lists them together.
// The catch covers std::exception and types derived from it; anything else would leave the test.
#define MOLVEX_LES_VERDI(kolonne)                                                                  \
    try {                                                                                          \
        (void)stored.kolonne();                                                                    \
    } catch (const std::exception &) {                                                             \
        unread << QStringLiteral(#kolonne);                                                        \
    }
// Expands to nothing, so the columns that the list hands to its second argument are not read here.
#define MOLVEX_HOPP_OVER_HEMMELIG(kolonne)
        // The list macro applies one of the two macros to each column, which yields a try block
        // per value. A column added to the list is therefore covered without a change in this
        // test. The helper macros are undefined right after, so they do not reach the rest of the
        // code.
        MOLVEX_INNSTILL_KOLONNER(MOLVEX_LES_VERDI, MOLVEX_HOPP_OVER_HEMMELIG)
#undef MOLVEX_LES_VERDI
#undef MOLVEX_HOPP_OVER_HEMMELIG
        QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char(' '))));
        // The stored row of a fresh database answers through the getters.
        QCOMPARE(stored.IN_LANDKODE().text(), QStringLiteral("NO"));
    }

    // Each query must give a single value, since the test slot reads one scalar and compares it as
    // text. Where several rows are checked at once, string_agg with an order by joins them in a
    // fixed order; without the order by the text could vary between runs.
    void seedRowsAreInPlace_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Only numbers from 7 up are compared, so a change to lower ones passes this row. The
        // texts are C strings stored in a QString column, which Qt Test decodes as UTF-8; letters
        // such as ø need the source to be saved in that encoding.
        QTest::newRow("betalingsformer") << "select string_agg(bf_id || ' ' || bf_navn, ', ' order "
                                            "by bf_id) from betalingsform where bf_id >= 7"
                                         << "7 Bank/Post, 8 Tap, 9 Gebyr, 10 OCR/Kid, 11 Trekk "
                                            "lønn ansatt, 12 Renteintekter, 100 Vipps, 120 "
                                            "Instabank, 200 Betales via Sharebox";
        // Reads as count, lowest and highest number, and how many are named 'Ukjent'. 91 rows from
        // 1 to 91 leave no gap as long as the numbers are unique.
        QTest::newRow("kortutstedere")
            << "select count(*) || ' ' || min(ko_id) || '-' || max(ko_id) || ' ' || count(*) "
               "filter (where ko_navn = 'Ukjent') from kortutsteder"
            << "91 1-91 50";
        // Each card issuer must name a payment form, so the number of rows without one is zero.
        // That the named form exists is not looked at here.
        QTest::newRow("kortutsteder uten form")
            << "select count(*) from kortutsteder where ko_bf_id is null"
            << "0";
        // Twenty points sorted from 100 to 2000, with 1 as the lowest service number. That number
        // is the 'Standard service' row checked further down.
        QTest::newRow("servicepunkter")
            << "select count(*) || ' ' || min(sp_sortering) || ' ' || max(sp_sortering) || ' ' || "
               "min(sp_se_id) from service_punkter"
            << "20 100 2000 1";
        QTest::newRow("første servicepunkt")
            << "select sp_navn from service_punkter order by sp_sortering limit 1"
            << "Lys";
        QTest::newRow("servicer") << "select se_navn from servicer where se_id = 1"
                                  << "Standard service";
        // The counter has to stand past the seeded rows: service 1 is in place, so the next number
        // is 2. Seeding another service means moving the counter too, or the next one created from
        // it would collide.
        QTest::newRow("teller SE_ID")
            << "select li_nesteid || ' ' || li_forklaring from ledigid where li_navn = 'SE_ID'"
            << "2 Servicer";
        QTest::newRow("teller OR_INTERNFAKTURANR")
            << "select li_forklaring from ledigid where li_navn = 'OR_INTERNFAKTURANR'"
            << "Internfakturanr";
        QTest::newRow("teller MA_BILAGSNUMMER") << "select li_nesteid || ' ' || li_forklaring from "
                                                   "ledigid where li_navn = 'MA_BILAGSNUMMER'"
                                                << "1 Mamut - Neste bilagsnummer";
        QTest::newRow("faste tekster") << "select count(*) from beskjed"
                                       << "2";
        // Two fixed employees that are marked an_sluttet = 1 and sort at 999 and 9999. The
        // aggregate covers the whole table, so another seeded employee would also fail this row.
        // The other tests use numbers 1, 2 and 7 for employees, which stay clear of these.
        QTest::newRow("ansatte")
            << "select string_agg(an_id || ' ' || an_navn || ' ' || an_sluttet || ' ' || "
               "an_sortering, ', ' order by an_id) from ansatt"
            << "1000 Venteordrer 1 999, 1100 Oppfølging 1 9999";
        QTest::newRow("kjøretøygrupper") << "select count(*) from motorvogngrp"
                                         << "60";
        // The double space is part of the stored name and must be kept in the expected text.
        QTest::newRow("gruppe 509") << "select mg_navn from motorvogngrp where mg_id = 509"
                                    << "M.REDSKAP  ANNEN";
        QTest::newRow("lenke")
            << "select string_agg(li_friendlyname, ', ' order by li_sortorder) from link"
            << "Eco/online, Vegvesen EU kontrollfrist";
        // concat_ws leaves out nulls together with their separator. A setting without a value
        // would therefore shorten the text, for instance to five ones, and fail the comparison.
        QTest::newRow("standard på")
            << "select concat_ws(',', in_sms_alle_avtaler, in_husk_varesok, in_store_bokstaver, "
               "in_oreavrunding, in_avtalefarge_oppdater_alle, in_mamut_bilagsnr_type) from "
               "innstill"
            << "1,1,1,1,1,1";
        // Numbers and texts are joined in the order of the select, so in_landkode is NO and
        // in_smtp_port is 25. A new default has to go in at the same place in both.
        QTest::newRow("standardverdier")
            << "select concat_ws(',', in_landkode, in_mvakode_pliktig, in_mvakode_fritt, "
               "in_mamut_mvakode, in_flexip_ip, in_flexip_port, in_max_sentral_vg_id, "
               "in_ant_sek_autoutlogging, in_smtp_port) from innstill"
            << "NO,3,4,353,127.0.0.1,2000,9999,30,25";
        // Formatted down to hours and minutes, so the date part that the column may carry does not
        // matter.
        QTest::newRow("lunsj")
            << "select to_char(in_lunch_start, 'HH24:MI') || ' ' || in_lunch_minutter from innstill"
            << "11:30 30";
        // Takes the first run of digits in the printed type of each column, which is its length,
        // and keeps the smallest. The answer 500 means that none of the measured columns is
        // narrower; if one shrank to 100, the minimum would become 100 and the row would fail.
        QTest::newRow("hemmeligheter er brede nok")
            << "select min(d.x) from (select (regexp_match(format_type(atttypid, atttypmod), "
               "'[0-9]+'))[1]::int x from pg_attribute where attrelid = 'innstill'::regclass and "
               "attname in ('in_mailpassword', 'in_smspassord', 'in_sentral_passord', "
               "'in_vipps_password', 'in_sharebox_session_id', 'in_wheelsize_api_key')) d"
            << "500";
        // Compares the type as PostgreSQL prints it. vc255 is not a built-in name, so it is a type
        // the schema defines itself, and renaming that type breaks this row even if the length
        // stays the same.
        QTest::newRow("systempassord rommer en hash")
            << "select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
               "'innstill'::regclass and attname = 'in_adm_passord'"
            << "vc255";
    }
    // Runs on the shared database, so the queries in the data rows must only read.
    void seedRowsAreInPlace()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        SchemaFixture &f = lesing();
        QCOMPARE(f.scalar(sql).toString(), expected);
    }

    // Each row holds statements, parted by semicolons, of which the last must be refused with
    // exactly this number and message. In the rows below, 30002 goes with inserting a child
    // without a parent, 30003 with pointing a child at an unknown parent, 30005 with changing a
    // key that still has children, 30006 with a refused delete and 30007 with too many children.
    void triggersRefuse_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("linje uten ordre")
            << "insert into ordrelinje (ol_id, ol_or_id, ol_va_id) values (2, 99, 'V1')" << 30002
            << "Parent does not exist in \"ORDRE\". Cannot create child in \"ORDRELINJE\".";
        QTest::newRow("linje uten vare")
            << "insert into ordrelinje (ol_id, ol_or_id, ol_va_id) values (2, 1, 'X9')" << 30002
            << "Parent does not exist in \"VARE\". Cannot create child in \"ORDRELINJE\".";
        // The mother line lives in the same table, so ORDRELINJE appears as both parent and child
        // in the message. A null mother is allowed, as triggersCarryAndCascade shows.
        QTest::newRow("linje uten morlinje")
            << "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_mor_ol_id) values (2, 1, "
               "'V1', 77)"
            << 30002
            << "Parent does not exist in \"ORDRELINJE\". Cannot create child in \"ORDRELINJE\".";
        QTest::newRow("en av flere linjer uten ordre")
            << "insert into ordrelinje (ol_id, ol_or_id, ol_va_id) values (2, 1, 'V1'), (3, 99, "
               "'V1')"
            << 30002
            << "Parent does not exist in \"ORDRE\". Cannot create child in \"ORDRELINJE\".";
        QTest::newRow("linje flyttes til ukjent ordre")
            << "update ordrelinje set ol_or_id = 99" << 30003
            << "\"ORDRE\" does not exist. Cannot modify child in \"ORDRELINJE\".";
        QTest::newRow("linje får ukjent vare")
            << "update ordrelinje set ol_va_id = 'X9'" << 30003
            << "\"VARE\" does not exist. Cannot modify child in \"ORDRELINJE\".";
        QTest::newRow("linje får ukjent morlinje")
            << "update ordrelinje set ol_mor_ol_id = 55" << 30003
            << "\"ORDRELINJE\" does not exist. Cannot modify child in \"ORDRELINJE\".";
        QTest::newRow("linjenr med underlinjer")
            << "insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_mor_ol_id) values (2, 1, "
               "'V1', 1); update ordrelinje set ol_id = 9 where ol_id = 1"
            << 30005
            << "Children still exist in \"ORDRELINJE\". Cannot modify parent code in "
               "\"ORDRELINJE\".";
        QTest::newRow("linjenr med mekanikere")
            << "insert into ordrelinjemekaniker (olm_ol_id, olm_an_id) values (1, 1); update "
               "ordrelinje set ol_id = 9"
            << 30005
            << "Children still exist in \"ORDRELINJEMEKANIKER\". Cannot modify parent code in "
               "\"ORDRELINJE\".";
        // Setting the order to status 3 goes through, and only the delete is refused. With status
        // 2, which the shop data gives the order, the same kind of delete is allowed in
        // triggersCarryAndCascade.
        QTest::newRow("linje på effektuert ordre")
            << "update ordre set or_status = 3; delete from ordrelinje where ol_id = 1" << 30006
            << "Ordrelinje kan ikke slettes fordi ordren enten alt er slettet, effektuert eller "
               "fakturert.";
        QTest::newRow("ordre får ukjent leveringsbetingelse")
            << "update ordre set or_lb_id = 4" << 30003
            << "\"LEVERINGSBETINGELSE\" does not exist. Cannot modify child in \"ORDRE\".";
        QTest::newRow("ordre får ukjent kunde")
            << "update ordre set or_ku_id = 4" << 30003
            << "\"KUNDE\" does not exist. Cannot modify child in \"ORDRE\".";
        QTest::newRow("ordre får ukjent betalingsbetingelse")
            << "update ordre set or_bt_id = 4" << 30003
            << "\"BETALINGSBETINGELSE\" does not exist. Cannot modify child in \"ORDRE\".";
        // Customer 10 exists but has no row in avdeling, so this row proves that the check looks
        // in avdeling and not merely in kunde.
        QTest::newRow("ordre får ukjent avdeling")
            << "update ordre set or_fra_av_ku_id = 10" << 30003
            << "\"AVDELING\" does not exist. Cannot modify child in \"ORDRE\".";
        QTest::newRow("ordre får ukjent bilmodell")
            << "update ordre set or_bd_id = 4" << 30003
            << "\"BILMODELL\" does not exist. Cannot modify child in \"ORDRE\".";
        // Payments hold the order number in place, whereas lines and appointments follow a new
        // number along.
        QTest::newRow("ordrenr med betalinger")
            << "insert into betaling (be_or_id) values (1); update ordre set or_id = 5" << 30005
            << "Children still exist in \"BETALING\". Cannot modify parent code in \"ORDRE\".";
        QTest::newRow("ordre med betalinger slettes")
            << "insert into betaling (be_or_id) values (1); delete from ordre" << 30006
            << "Children still exist in \"BETALING\". Cannot delete parent \"ORDRE\".";
        // Appointments block a new employee number, while working hours are carried along.
        // Employee 1 also has working hours in the shop data, so the refusal comes from the
        // appointment.
        QTest::newRow("ansattnr med avtaler")
            << "insert into avtalebok (ab_id, ab_an_id, ab_or_id) values (1, 1, 1); update ansatt "
               "set an_id = 7 where an_id = 1"
            << 30005
            << "Children still exist in \"AVTALEBOK\". Cannot modify parent code in \"ANSATT\".";
        QTest::newRow("ansatt med avtaler slettes")
            << "insert into avtalebok (ab_id, ab_an_id, ab_or_id) values (1, 1, 1); delete from "
               "ansatt where an_id = 1"
            << 30006 << "Children still exist in \"AVTALEBOK\". Cannot delete parent \"ANSATT\".";
        QTest::newRow("arbeidstid uten ansatt")
            << "insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) values (8, 1, now(), "
               "now())"
            << 30002
            << "Parent does not exist in \"ANSATT\". Cannot create child in \"ARBEIDSTID\".";
        QTest::newRow("arbeidstid til ukjent ansatt")
            << "update arbeidstid set at_an_id = 8" << 30003
            << "\"ANSATT\" does not exist. Cannot modify child in \"ARBEIDSTID\".";
        QTest::newRow("avdeling uten kunde")
            << "insert into avdeling (av_ku_id, av_id) values (77, 2)" << 30002
            << "Parent does not exist in \"KUNDE\". Cannot create child in \"AVDELING\".";
        // Customer 500 already has its department from the shop data, and a customer can have only
        // one.
        QTest::newRow("to avdelinger for en kunde")
            << "insert into avdeling (av_ku_id, av_id) values (500, 2)" << 30007
            << "The maximum cardinality of a child has been exceeded!. Cannot create child in "
               "\"AVDELING\".";
        // Customer 10 has no department beforehand, so the clash lies between the two new rows. A
        // check that only looked at rows stored before the statement would let both in.
        QTest::newRow("to avdelinger i en setning")
            << "insert into avdeling (av_ku_id, av_id) values (10, 2), (10, 3)" << 30007
            << "The maximum cardinality of a child has been exceeded!. Cannot create child in "
               "\"AVDELING\".";
    }
    // Builds a database per row, runs the statements in one transaction and expects a
    // DatabaseError. Both the number and the whole message are compared, so a changed wording in a
    // trigger has to be changed in the data rows too.
    void triggersRefuse()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QFETCH(QString, message);
        SchemaFixture f;
        // The shop rows are inserted parents first, customer before department, employee before
        // working hours, article and order before the line, since the triggers under test are
        // already active and would refuse a child that came earlier.
        f.exec(QString::fromLatin1(kShop));
        const int lines = f.scalar(QStringLiteral("select count(*) from ordrelinje")).toInt();
        try {
            // The transaction is declared inside the try block, so it is destroyed while the
            // exception unwinds, before the catch body runs. Moved outside, it would still be open
            // when the lines are counted at the end.
            platform::Transaction tx(f.c());
            // A plain split on semicolons, so none of the statements may have one inside a quoted
            // text, and a trailing one would send an empty statement.
            for (const QString &s : sql.split(QLatin1Char(';')))
                f.exec(s);
            // Reached only when each statement has gone through. QFAIL records the failure and
            // leaves the slot, so the count below is not compared in that case.
            QFAIL("not refused");
        } catch (const platform::DatabaseError &e) {
            QCOMPARE(e.number(), number);
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ordrelinje")).toInt(), lines);
    }

    // The counterpart of triggersRefuse: changes the triggers must allow, and what they have to do
    // to the child rows. The steps build on each other in one database, so moving one changes what
    // the later ones find.
    void triggersCarryAndCascade()
    {
        SchemaFixture f;
        f.exec(QString::fromLatin1(kShop));
        // A line of an open order may go; a line without parent line needs none.
        f.exec(QStringLiteral("insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_mor_ol_id) "
                              "values (2, 1, 'V1', null); "
                              "delete from ordrelinje where ol_id = 2"));
        // A new employee number takes the working hours along.
        f.exec(QStringLiteral("update ansatt set an_id = 7 where an_id = 1"));
        // The shop data gives employee 1 a single row of working hours, which must now be found
        // under 7.
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from arbeidstid where at_an_id = 7")).toInt(),
            1);
        // Employee 7 has no appointments, which would have blocked the delete. Employee 2 is left
        // for the appointment made in the next step.
        f.exec(QStringLiteral("delete from ansatt where an_id = 7"));
        // Counts the whole table, not just employee 7. Zero therefore also means that no working
        // hours were seeded with the schema.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from arbeidstid")).toInt(), 0);
        // A new order number takes lines and appointments along.
        f.exec(QStringLiteral("insert into avtalebok (ab_id, ab_an_id, ab_or_id) values (1, 2, 1); "
                              "update ordre set or_id = 5 where or_id = 1"));
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from ordrelinje where ol_or_id = 5")).toInt(),
            1);
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from avtalebok where ab_or_id = 5")).toInt(),
            1);
        // Deleting an invoiced order without payments takes its lines and appointments.
        f.exec(QStringLiteral("update ordre set or_status = 4; delete from ordre"));
        // The lines go with their order at status 4, although deleting a line directly is refused
        // once the order is at status 3, as triggersRefuse checks. The cascade has to get past
        // that guard.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ordrelinje")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from avtalebok")).toInt(), 0);
    }

    // The expected text holds nine figures: labour with VAT, parts with VAT, labour without VAT,
    // labour quantity delivered, parts without VAT, taxable sum, tax-free sum, VAT, and total.
    // Each line reads number, article, delivered, price, discount percent, VAT code, unit.
    void orderTotals_data()
    {
        // Goes into or_mvaberegnes: with 1 VAT is worked out, with 0 the sums end up in the
        // tax-free figure.
        QTest::addColumn<int>("mva");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("expected");
        // Header: labour 100, discount 20, freight 10, VAT 25 %.
        QTest::newRow("uten linjer, med mva") << 1 << QString() << "0|0|0|0|0|90|0|22.5|112.5";
        // The header alone gives 100 - 20 + 10 = 90. With VAT that is 90 taxable, 22.5 VAT and
        // 112.5 in total; without VAT the same 90 moves to the tax-free figure and is also the
        // total.
        QTest::newRow("uten linjer, uten mva") << 0 << QString() << "0|0|0|0|0|0|90|0|90";
        QTest::newRow("deler og arbeid") << 1
                                         << "(1, 'V1', 2, 100, 10, 1, 'STK'), (2, 'V1', 1.5, 200, "
                                            "0, 1, 'Timep'), (3, 'V1', 1, 40, 0, 0, 'STK')"
                                         << "375|265|300|1.5|220|570|40|142.5|752.5";
        // Both lines carry VAT code 1, yet the order's own setting wins: taxable and VAT are 0,
        // and 90 + 180 + 50 = 320 is tax-free. The unit TIM counts as labour here, just as Timep
        // does above.
        QTest::newRow("ordre uten mva")
            << 0 << "(1, 'V1', 2, 100, 10, 1, 'STK'), (2, 'V1', 1, 50, 0, 1, 'TIM')"
            << "50|180|50|1|180|0|320|0|320";
    }
    // Creates one order with fixed header amounts, adds the lines of the row and reads the totals
    // back as one text. Order 1 goes in without a row in avdeling for 500; the department check in
    // triggersRefuse concerns updates.
    void orderTotals()
    {
        QFETCH(int, mva);
        QFETCH(QString, lines);
        QFETCH(QString, expected);
        SchemaFixture f;
        f.exec(
            QStringLiteral(
                "insert into kunde (ku_id, ku_navn) values (500, 'Avdeling'); "
                "insert into vare (va_id, va_navn) values ('V1', 'Vare'); "
                "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status, or_mvaberegnes, "
                "or_arbeid, "
                "or_rabatt, or_frakt, or_mvasats) values (1, 500, now(), 2, %1, 100, 20, 10, 25)")
                .arg(mva));
        // Without this test the row without lines would produce "values " with nothing after it,
        // which is a syntax error. The fixed 1 behind v.* fills ol_or_id, which is why that column
        // stands last in the insert list although it comes earlier in the other tests.
        if (!lines.isEmpty())
            f.exec(
                QStringLiteral("insert into ordrelinje (ol_id, ol_va_id, ol_levert, ol_pris, "
                               "ol_rabattprosent, "
                               "ol_mvakode, ol_enhet, ol_or_id) select v.*, 1 from (values %1) v")
                    .arg(lines));
        // Rounding to four decimals removes floating point noise, and the cast back to float8
        // drops the trailing zeros that numeric would print: 112.5000 becomes 112.5. A null figure
        // would vanish from concat_ws and shift the rest, so each sum must be a number even
        // without lines.
        const QString got =
            f.scalar(QStringLiteral(
                         "select concat_ws('|', round(OrdresumArbeidInklMva::numeric, 4)::float8, "
                         "round(OrdresumDelerInklMva::numeric, 4)::float8, "
                         "round(OrdresumArbeidEksMva::numeric, 4)::float8, OrdresumArbeidLevert, "
                         "round(OrdresumDelerEksMva::numeric, 4)::float8, "
                         "round(or_sum_mvapliktig::numeric, 4)::float8, "
                         "round(or_sum_mvafritt::numeric, 4)::float8, "
                         "round(Or_Mvasum::numeric, 4)::float8, round(OrdresumInklMva::numeric, "
                         "4)::float8) from vOrdreTotal where or_id = 1"))
                .toString();
        QCOMPARE(got, expected);
    }

    // The queries run against the small data set inserted by functions(). A row may have several
    // statements; the value of the last is what counts.
    void functions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // These rows fix how the number is read: digits from the start up to the first other
        // character, so '121/119' gives 121. Leading blanks are skipped, while a text that starts
        // with a letter, or is empty, gives 0.
        QTest::newRow("FnMakeLI 91T") << "select FnMakeLI('91T')"
                                      << "91";
        QTest::newRow("FnMakeLI 121/119") << "select FnMakeLI('121/119')"
                                          << "121";
        QTest::newRow("FnMakeLI T91") << "select FnMakeLI('T91')"
                                      << "0";
        QTest::newRow("FnMakeLI tom") << "select FnMakeLI('')"
                                      << "0";
        QTest::newRow("FnMakeLI blank først") << "select FnMakeLI(' 104/102')"
                                              << "104";
        // 1 January 2021 was a Friday and belongs to week 53 of 2020, while 31 December 2024 was a
        // Tuesday and belongs to week 1 of 2025. A plain count of weeks from New Year would get
        // both wrong.
        QTest::newRow("ISOweek 1.1.2021") << "select ISOweek('2021-01-01')"
                                          << "53";
        QTest::newRow("ISOweek 31.12.2024") << "select ISOweek('2024-12-31')"
                                            << "1";
        // Letters and blanks are dropped wherever they stand, both in front of, between and behind
        // the digits.
        QTest::newRow("org.nr.") << "select RemoveNonNumberCharacters('NO 987 654 321 MVA')"
                                 << "987654321";
        // Level 1 is the group asked for, so a group without subgroups still gives one row:
        // itself.
        QTest::newRow("FnExpand uten undergrupper")
            << "select string_agg(item || ':' || level, ',') from FnExpand(3)"
            << "3:1";
        QTest::newRow("FnExpand tre")
            << "select string_agg(item || ':' || level, ',' order by level, item) from FnExpand(1)"
            << "1:1,2:2,3:3";
        // Group 1 is placed under group 3, which closes the ring 1, 2, 3, 1. The function must
        // stop when it meets a group again and give the same three rows as for the plain tree.
        QTest::newRow("FnExpand sirkel")
            << "update varegruppe set vg_mor_vg_id = 3 where vg_id = 1; select string_agg(item || "
               "':' || level, ',' order by level, item) from FnExpand(1)"
            << "1:1,2:2,3:3";
        QTest::newRow("Duell toppgruppe") << "select FnVaregruppeNavnDuell(1)"
                                          << "A";
        // Follows the mother groups upwards from C and writes the names from the top down. Group 1
        // is stored as ' A ' with blanks around it, so both rows for this function also show that
        // the names are trimmed.
        QTest::newRow("Duell sti") << "select FnVaregruppeNavnDuell(3)"
                                   << "A > B > C";
        // Customer 10 is registered as its own owner in ku_eier_id. It must come out once, at
        // level 1, and not again among the customers it owns.
        QTest::newRow("FnCustomer eier seg selv") << "select string_agg(item || ':' || level, ',' "
                                                     "order by level, item) from FnCustomer(10)"
                                                  << "10:1,11:2";
        // Follows ku_fakt_eier_id instead, where 11 is the owner of both itself and 10. The result
        // is the reverse of the row above, which shows that the two functions read different
        // columns.
        QTest::newRow("FnInvCustomer") << "select string_agg(item || ':' || level, ',' order by "
                                          "level, item) from FnInvCustomer(11)"
                                       << "11:1,10:2";
        // M consists of D1 and D2, and D1 of D2 and D3. D2 is reached by two ways and is listed at
        // both level 2 and level 3, so repeated parts are kept here, unlike the repeated groups in
        // the circle above.
        QTest::newRow("FnGetDelVare to nivå") << "select string_agg(item || ':' || level, ',' "
                                                 "order by level, item) from FnGetDelVare('M')"
                                              << "M:1,D1:2,D2:2,D2:3,D3:3";
        // 4 to 10 March 2024 runs from Monday to Sunday. Days 1 and 7 are stored with 00:00 as
        // both start and end, which counts as closed, so five of the seven days are left.
        QTest::newRow("åpningstider en uke")
            << "select count(*) from spGetDayOpeningHours('2024-03-04', '2024-03-10', 1)"
            << "5";
        // Friday the 8th keeps its ordinary hours, Saturday the 9th is closed by the ordinary
        // hours but opened by the deviation, and Sunday the 10th falls out. The column name date
        // is quoted, and the backslashes only serve the C++ literal.
        QTest::newRow("avvik på lørdag")
            << "insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values (1, "
               "'2024-03-09 10:00', '2024-03-09 14:00'); "
               "select string_agg(to_char(\"date\", 'DD') || ' ' || opens || '-' || closes, ',' "
               "order by \"date\") from spGetDayOpeningHours('2024-03-08', '2024-03-10', 1)"
            << "08 08:00:00-16:00:00,09 10:00:00-14:00:00";
    }
    // Sets up groups, customers, articles and working hours once per row, in a database of its
    // own, because some rows change the data before they ask.
    void functions()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        SchemaFixture f;
        f.exec(QStringLiteral("insert into varegruppe (vg_id, vg_navn, vg_mor_vg_id) values (1, ' "
                              "A ', null), (2, 'B', 1), (3, 'C', 2); "
                              "insert into kunde (ku_id, ku_navn, ku_eier_id, ku_fakt_eier_id) "
                              "values (10, 'Eier', 10, 11), (11, 'Eid', 10, 11); "
                              "insert into vare (va_id, va_navn) values ('M', 'm'), ('D1', 'd'), "
                              "('D2', 'd'), ('D3', 'd'); "
                              "insert into delvare (dv_mor_va_id, dv_datter_va_id) values ('M', "
                              "'D1'), ('M', 'D2'), ('D1', 'D2'), ('D1', 'D3'); "
                              "insert into ansatt (an_id, an_navn) values (1, 'Ola'); "
                              "insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) "
                              "  select 1, d, case when d in (1, 7) then '1899-12-30 00:00' else "
                              "'1899-12-30 08:00' end::timestamp, "
                              "         case when d in (1, 7) then '1899-12-30 00:00' else "
                              "'1899-12-30 16:00' end::timestamp "
                              "    from generate_series(1, 7) d"));
        // Each part goes through scalar, also an update that has no value to give, and only the
        // last answer is kept. The query with the expected value must therefore stand last, with
        // no semicolon after it.
        QString last;
        for (const QString &s : sql.split(QLatin1Char(';')))
            last = f.scalar(s).toString();
        QCOMPARE(last, expected);
    }
};

// Makes the main function that creates the test object and runs its slots. The class has Q_OBJECT
// in a .cpp file, so the moc file must be included below it; without that include its meta-object
// would be undefined when linking.
QTEST_MAIN(tst_Tables)
#include "tst_tables.moc"
