// The article, stock and customer tables of the shop database as the upgrade builds
// them: tables and key columns, column types, the stock-row trigger of new articles,
// the rules of the keys between the tables, seed rows and the schema helpers.
#include "foundation/ShopDatabase.h"
#include "platform/connection.h"
#include "schemakatalog.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace platform;

namespace {

// Reads the names through information_schema, which lists the columns of views as well as of
// tables. An unknown table gives an empty list, not an error, and callers use that as the sign
// that it is missing. The query has no order by, so use the result for membership or size, not for
// position.
QStringList columnsOf(Connection &c, const QString &table)
{
    QSqlQuery q = c.exec(QStringLiteral("select column_name::text from information_schema.columns "
                                        "where table_schema = current_schema() and table_name = :t"),
                         {{QStringLiteral("t"), table}});
    QStringList cols;
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

// Gives the key columns joined by commas in the order of the index, not of the table, because
// array_position looks up each column's place in indkey. A table without a primary key, a view and
// an unknown name give the same empty string: string_agg over no rows is null, which toString
// turns into an empty text. Check that the table exists before trusting an empty answer.
QString primaryKeyOf(Connection &c, const QString &table)
{
    return c.scalar(QStringLiteral(
                        "select string_agg(a.attname::text, ',' order by array_position(i.indkey, a.attnum)) "
                        "from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                        "and a.attnum = any (i.indkey) "
                        "where i.indrelid = to_regclass(:t) and i.indisprimary"),
                    {{QStringLiteral("t"), table}})
        .toString();
}

// Asks the catalogue for the type as PostgreSQL would print it, so a column declared with a named
// type such as vc30 is reported under that name and not as its base type. A missing table or
// column gives an empty string, because to_regclass returns null for an unknown name instead of
// raising an error.
QString typeOf(Connection &c, const QString &table, const QString &column)
{
    return c.scalar(QStringLiteral("select format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                                   "where a.attrelid = to_regclass(:t) and a.attname = :c "
                                   "and not a.attisdropped"),
                    {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
        .toString();
}

// Expects a query that gives a single number. A null result becomes 0, so a sum over no rows and a
// true zero look the same here.
int count(Connection &c, const QString &sql)
{
    return c.scalar(sql).toInt();
}

// Departments are customer rows listed in AVDELING.
void addDepartments(Connection &c, int n)
{
    // Department i becomes customer 900 + i, so two departments are customers 901 and 902, numbers
    // that renumberedArticleKeepsItsRows relies on. The numbers are fixed, so a second call on the
    // same database would collide with the keys of the first. With n = 0 nothing is added.
    for (int i = 1; i <= n; ++i) {
        c.exec(QStringLiteral("insert into kunde (ku_id, ku_navn) values (:k, :n)"),
               {{QStringLiteral("k"), 900 + i}, {QStringLiteral("n"), QStringLiteral("Avdeling %1").arg(i)}});
        c.exec(QStringLiteral("insert into avdeling (av_ku_id, av_id) values (:k, :i)"),
               {{QStringLiteral("k"), 900 + i}, {QStringLiteral("i"), i}});
    }
}

// The text of one upgrade step's script, as the program holds it.
QString stepScript(const QString &name)
{
    // The step is looked up by the name after its prefix, so a test need not know the prefix. The
    // folder listing only settles the file name; the text itself comes from stepScriptText.
    const QStringList found = QDir(QStringLiteral(MOLVEX_SOURCE_DIR "/db/steps"))
                                  .entryList({QStringLiteral("*_%1.sql").arg(name)}, QDir::Files);
    // No match and several matches are treated alike, so an ambiguous name never picks a script by
    // chance. The caller must test for the empty string, as dataStep does.
    if (found.size() != 1)
        return QString();
    return testsupport::stepScriptText(found.first());
}

// Turns success and refusal into one comparable value: the SQLSTATE of the error, or an empty
// string when the script ran. The PostgreSQL codes expected in these tests include 23502 for a
// null in a required column, 23503 for a broken reference and 23514 for a failed check. A script
// that succeeds keeps its effect, so later counts see it. Exceptions other than DatabaseError pass
// through.
QString sqlState(Connection &c, const QString &sql)
{
    try {
        c.execScript(sql);
    } catch (const DatabaseError &e) {
        return e.code();
    }
    return QString();
}

} // namespace

// Qt Test runs each slot once per row of the function with the same name and the suffix _data, or
// once if there is none. Tests that only read the catalogue get their database from katalog. Tests
// that write create a TestDatabase of their own on the stack, so fixed numbers such as customer 10
// or article X1 can be reused from row to row without meeting earlier data.
class tst_SchemaB : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Declared after env because members are destroyed in reverse order: the catalogue goes first,
    // while the environment still exists.
    testsupport::SchemaKatalog katalog;

private Q_SLOTS:
    // Qt Test calls this before the first test. Until then env is null, so nothing that needs the
    // environment may run in the constructor.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // An empty key is an expectation too: the table must have no primary key. The column lists
    // name what must be present and need not be complete, so an extra column in the database does
    // not fail a row.
    void tableHasKeyAndColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("columns");
        // Names the row after its table, so a failure shows which one it was. The lists are split
        // at blanks, which is why a literal continued on the next line must end with a blank:
        // without it the last name of one line and the first of the next would fuse into one.
        // SkipEmptyParts turns an empty text into an empty list.
        auto row = [](const char *t, const char *key, const QString &cols) {
            QTest::newRow(t) << QString::fromLatin1(t) << QString::fromLatin1(key)
                             << cols.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        // The key column is left out of the list since the test adds the columns of the key to
        // those it looks for.
        row("vare", "va_id",
            "va_vg_id va_le_id va_navn va_prisinn va_prisut va_minlager va_makslager va_enhet "
            "va_lagerstyres va_fritekst va_monteringstid va_tilleggsinfo va_aktiv va_mvakode va_id2 "
            "va_ostrivek va_stdpris va_stdpris_ut va_ikke_rabatt va_ikke_oppdater va_bildefil va_farge "
            "va_kartongantall va_ikke_verkstedmateriell va_ikke_miljoavgift va_ekstern_id");
        row("varegruppe", "vg_id",
            "vg_navn vg_mor_vg_id vg_salgskonto vg_salgskonto_fritt vg_pakkefaktor vg_innprisfaktor "
            "vg_utprisfaktor vg_ostrivek vg_beskyttet vg_va_avgift_id vg_skjul vg_sistoppdatert "
            "vg_ekstern_id vg_ekstern_account_id");
        // For a key of several columns the order counts: the text is compared with the index
        // order, so the same two columns the other way round would fail.
        row("beholdning", "bh_va_id,bh_av_ku_id",
            "bh_antall bh_lokasjon bh_siste_beholdning bh_siste_beholdning_dato");
        row("delvare", "dv_mor_va_id,dv_datter_va_id", "dv_antall dv_pris");
        row("varealias", "vr_va_id,vr_alias", "vr_navn");
        // Only the key is checked here, and its three columns are looked up through the key text.
        row("modellvare", "mv_va_id,mv_bd_id,mv_periode", "");
        row("dekk", "de_va_id",
            "de_sommer de_vinter de_nytt de_regummi de_personbil de_varebil de_4x4 de_lettlast de_last "
            "de_truck de_anlegg de_landbruk de_implement de_mc de_pigg de_slange de_styrehjul de_drivhjul "
            "de_radial de_diagonal de_bredde de_profil de_hoyde de_dimensjon de_loadindex de_hastighet "
            "de_info de_pris de_plyrating de_monster de_produsent de_rr de_db de_wg de_ms de_henger de_3pmsf");
        row("felg", "fe_va_id",
            "fe_navn fe_bredde fe_hoyde fe_bolter fe_boltsirkel fe_innpress fe_navopning fe_farge fe_kon fe_load");
        row("varepris_kunde", "vpku_va_id,vpku_ku_id", "vpku_pris");
        row("varepris_kundegruppe", "vpkg_va_id,vpkg_kg_id", "vpkg_pris");
        row("kunderabatt_varegruppe", "krvg_ku_id,krvg_vg_id", "krvg_rabatt");
        row("rabattmatrise", "rm_kg_id,rm_vg_id", "rm_rabatt");
        row("rabattgruppe", "rb_id", "rb_navn");
        row("rabattgruppe_varegruppe", "rvg_rb_id,rvg_vg_id", "rvg_rabatt");
        row("rabattgruppe_vare", "rbva_rb_id,rbva_va_id", "rbva_rabatt");
        // The list is a sample: of the columns sb_jan to sb_des only the two ends are named, so a
        // change between them would not show here.
        row("salgsbudsjett", "sb_vg_id,sb_aar",
            "sb_omsetning sb_jan sb_des sb_oppn_jan sb_oppn_des sb_sistoppdatert");
        row("tempstatistikk", "", "tes_vg_id tes_jan tes_des");
        row("huthcard", "", "hu_id2 hu_make1 hu_make7 hu_head7 hu_total_leng hu_total_len2 hu_dob hu_remarks10");
        row("varetellinghode", "vh_id",
            "vh_vg_id vh_dato vh_av_ku_id vh_oppdatert vh_dato_oppdatert vh_bruker");
        row("varetellinglinje", "vl_id",
            "vl_va_id vl_va_navn vl_vh_id vl_teoretisk_antall vl_faktisk_antall vl_lokasjon vl_va_id2 vl_sortering");
        row("kunde", "ku_id",
            "ku_po_id ku_kg_id ku_bt_id ku_lb_id ku_navn ku_adresse1 ku_adresse2 ku_kontaktperson "
            "ku_levadresse1 ku_levadresse2 ku_fritekst ku_tilregnskap ku_mvafritak ku_telefon ku_telefaks "
            "ku_mobil ku_web ku_epost ku_status ku_status_dato ku_stop_dm ku_stop_pkk ku_bruker_navn "
            "ku_bruker_adr1 ku_bruker_adr2 ku_bruker_telefon ku_bruker_telefaks ku_bruker_mobil "
            "ku_bruker_web ku_bruker_epost ku_bruker_po_id ku_internkunde ku_ikke_bileier ku_eier_id "
            "ku_fakt_eier_id ku_samlefaktura ku_orgnr ku_ny_endret ku_kredittgrense ku_stopp_purring "
            "ku_std_prosjekt ku_fakturaformular ku_fakt_advarsel ku_stopp_fakturagebyr ku_faktura_epost "
            "ku_efaktura_adr ku_eksport_dm ku_kt_id ku_samtykke_pkk_sms ku_samtykke_pkk_epost "
            "ku_samtykke_serv_sms ku_samtykke_serv_epost ku_samtykke_nyh_sms ku_samtykke_nyh_epost "
            "ku_samtykke_some ku_ekstern_id ku_ehf_kunderefid");
        row("kundetype", "kt_id", "kt_navn kt_samtykke");
        row("kundekundetype", "kkt_ku_id,kkt_kt_id", "");
        // Staging tables of the supplier file import.
        row("typegodkjenning_import", "", "tgi_id tgi_merkekode tgi_mg_id tgi_vognkortanm tgi_identitetanm");
        row("dekkimport", "", "di_va_id di_pris di_leverandor di_monster di_hastighet di_radial di_pigg");
        row("dekkimport_ny", "", "di2_va_id di2_leverandor di2_hastighet di2_pigg di2_ean_id");
        // This table and dekkimport_ny share the prefix di2_, but their lists differ, so a column
        // added to one is not thereby expected in the other.
        row("dekkimport_label", "", "di2_va_id di2_pris di2_pigg di2_ean_id di2_rr di2_db di2_wg");
        row("vareimport", "", "vi_va_id vi_navn vi_prisinn vi_tilleggsinfo");
        row("vareimport_ny", "", "vi_va_id vi_tilleggsinfo vi_filler vi_ean");
        row("vareimport_autodata", "", "vi_va_id vi_ean vi_avgift vi_avgiftkode");
        row("pakkeimport", "", "pi_momentnr pi_modellnr pi_prod_aar pi_alf pi_art_nr pi_antall pi_tid pi_v");
        row("kundeimport", "", "ki_id ki_navn ki_po_id ki_web ki_dummy");
        row("kundeimport_ny", "", "kin_id kin_kundegruppe kin_samlefaktura kin_eier_id kin_fakt_eier_id");
        row("modellimport", "", "moi_modellnr moi_bilmodell moi_type moi_ccm moi_produsert moi_effekt "
                                "moi_serie moi_motorkode");
        row("felgimport", "", "fi_va_id fi_navn fi_innpress fi_bildefilnavn fi_ean");
        row("beholdninger_import", "", "beh_type beh_va_id beh_beholdning beh_minlager beh_maxlager beh_lokasjon");
        row("motorvogngir_import", "", "mvgi_dummy1 mvgi_dummy4 mvgi_tg_id mvgi_gir");
        row("kalkyle_import", "", "kki_filtype kki_vg_navn kki_vg_pakkefaktor kki_vg_innprisfaktor kki_vg_utprisfaktor");
        row("motorvogn_import", "", "mvi_regnr mvi_understellsnr mvi_reg1gang mvi_regaar mvi_tg_id");
        row("poststed_import", "", "poi_type poi_po_id poi_sted");
        row("typegodtillegg_bruktimport", "", "ttbi_tekst ttbi_bd_id ttbi_regnr");
        row("bilderef_import", "", "bri_type bri_va_id bri_filnavn");
        row("motorvognkode_import", "", "mvki_dummy mvki_tg_id mvki_motorkode");
        row("bilmerke_import", "", "bmi_merkekode bmi_navn");
        row("typegod_tillegg_import", "", "tti_tg_id tti_bd_id");
        row("bilmerke_import_ny", "", "bmi_type bmi_bm_typegod_id bmi_bm_merkekode bmi_merke");
        row("menyimport", "", "mei_verdi mei_momentnr");
        row("prisimport_ny", "", "pri2_filtype pri2_leverandor pri2_va_id pri2_pris");
        row("prisimport", "", "pri_alf pri_art_nr pri_pris pri_betegnelse");
        row("varegruppeimport", "", "vgi_navn vgi_dato");
        // Views.
        row("kundepris", "", "kp_va_id kp_ku_id kp_pris kp_kilde");
        // A view has no primary key, so the key stays empty, while its columns are found like
        // those of a table. One dataStep row replaces this view with a table of the same name.
        row("typegodkjenning", "", "tg_id tg_motorkode tg_gir");
    }

    void tableHasKeyAndColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, columns);
        testsupport::TestDatabase &tdb = katalog();
        Connection &c = tdb.connection();
        // Fetched first because existence must be settled before the key is compared. For a row
        // with an empty key, a misspelt table would otherwise pass that comparison, as
        // primaryKeyOf also answers with an empty string.
        const QStringList have = columnsOf(c, table);
        QVERIFY2(!have.isEmpty(), qPrintable(QStringLiteral("no table %1").arg(table)));
        QCOMPARE(primaryKeyOf(c, table), key);
        // Looks for the key columns and the listed ones in one pass: varealias gives vr_va_id,
        // vr_alias and vr_navn. An empty key adds no name because empty parts are skipped. The
        // first missing column ends the row, so one run may not report them all.
        for (const QString &col : key.split(QLatin1Char(','), Qt::SkipEmptyParts) + columns)
            QVERIFY2(have.contains(col), qPrintable(QStringLiteral("%1.%2 missing").arg(table, col)));
    }

    // Widths and types as they stand at the current version, whichever step set them last.
    void columnHasType_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        // The type is compared as exact text, so it must be spelt as format_type prints it: the
        // type's own name for vc30, but "double precision" in full.
        QTest::newRow("article number") << "vare" << "va_id" << "vc30";
        QTest::newRow("article name") << "vare" << "va_navn" << "vc100";
        QTest::newRow("picture file") << "vare" << "va_bildefil" << "vc255";
        QTest::newRow("cost price") << "vare" << "va_prisinn" << "double precision";
        // The same type as va_id in vare. A reference with a narrower type could not hold the
        // longest article number.
        QTest::newRow("stock reference") << "beholdning" << "bh_va_id" << "vc30";
        QTest::newRow("alias") << "varealias" << "vr_alias" << "vc40";
        QTest::newRow("tyre width") << "dekk" << "de_bredde" << "double precision";
        QTest::newRow("speed code") << "dekk" << "de_hastighet" << "vc5";
        QTest::newRow("noise") << "dekk" << "de_db" << "vc5";
        QTest::newRow("rim offset") << "felg" << "fe_innpress" << "double precision";
        QTest::newRow("customer name") << "kunde" << "ku_navn" << "vc50";
        QTest::newRow("postcode") << "kunde" << "ku_po_id" << "vc10";
        QTest::newRow("e-invoice address") << "kunde" << "ku_efaktura_adr" << "vc100";
        QTest::newRow("count article name") << "varetellinglinje" << "vl_va_navn" << "vc50";
        QTest::newRow("count group") << "varetellinghode" << "vh_vg_id" << "integer";
        QTest::newRow("model name import") << "modellimport" << "moi_bilmodell" << "vc150";
        QTest::newRow("model type import") << "modellimport" << "moi_type" << "vc150";
        QTest::newRow("label noise import") << "dekkimport_label" << "di2_db" << "vc5";
        QTest::newRow("rim offset import") << "felgimport" << "fi_innpress" << "double precision";
        QTest::newRow("model series") << "bilmodell" << "bd_serie" << "vc150";
        QTest::newRow("model produced") << "bilmodell" << "bd_produsert" << "vc15";
    }

    void columnHasType()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        testsupport::TestDatabase &tdb = katalog();
        // A missing table or column gives an empty string from typeOf, so it fails here as a type
        // mismatch with nothing on the actual side.
        QCOMPARE(typeOf(tdb.connection(), table, column), type);
    }

    // Checks both rules of the article number through plain inserts and reads, so it holds
    // whatever the type uses to enforce them.
    void numbersAreCaseInsensitiveAndBounded()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The number holds æ, ø and å because folding only the letters a to z would pass a test
        // with plain ASCII and still miss Norwegian article numbers.
        c.exec(QStringLiteral("insert into vare (va_id, va_navn) values (:id, 'Olje')"),
               {{QStringLiteral("id"), QStringLiteral("abc-æøå")}});
        QCOMPARE(c.scalar(QStringLiteral("select va_navn from vare where va_id = :id"),
                          {{QStringLiteral("id"), QStringLiteral("ABC-ÆØÅ")}})
                     .toString(),
                 QStringLiteral("Olje"));
        // One character over the limit. The expected state is 23514, a failed check, and not the
        // 22001 that a varchar(30) would raise.
        QCOMPARE(sqlState(c, QStringLiteral("insert into vare (va_id) values ('%1')")
                                 .arg(QString(31, QLatin1Char('x')))),
                 QStringLiteral("23514"));
        // Exactly 30 characters must be accepted, so the two cases together pin the limit from
        // both sides.
        QCOMPARE(sqlState(c, QStringLiteral("insert into vare (va_id) values ('%1')")
                                 .arg(QString(30, QLatin1Char('y')))),
                 QString());
    }

    // A new article gets one stock row per department, quantity 0, last count 0 now.
    void newArticleGetsStockRowPerDepartment_data()
    {
        QTest::addColumn<int>("departments");
        QTest::addColumn<int>("articles");
        // With no department added the insert must still succeed, even if that means no stock rows
        // at all.
        QTest::newRow("no department") << 0 << 1;
        QTest::newRow("one department, one article") << 1 << 1;
        QTest::newRow("three departments, one article") << 3 << 1;
        // One insert with two rows: with three departments in total, six stock rows are due. A
        // trigger that handled only one row per statement would leave three.
        QTest::newRow("three departments, two articles in one statement") << 3 << 2;
    }

    void newArticleGetsStockRowPerDepartment()
    {
        QFETCH(int, departments);
        QFETCH(int, articles);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addDepartments(c, departments);
        // The template may hold departments of its own; every one of them counts.
        departments = count(c, QStringLiteral("select count(*) from avdeling"));
        // Taken after the departments and before the articles, so stock rows that already exist
        // cancel out in the comparison of totals below.
        const int before = count(c, QStringLiteral("select count(*) from beholdning"));
        // Builds a single values list, for two articles ('NY-0', 'Ny vare'),('NY-1', 'Ny vare').
        // The comma comes before each entry except the first. The prefix NY- is what the counts
        // below search for.
        QString values;
        for (int i = 0; i < articles; ++i)
            values += QStringLiteral("%1('NY-%2', 'Ny vare')").arg(i ? QStringLiteral(",") : QString()).arg(i);
        c.execScript(QStringLiteral("insert into vare (va_id, va_navn) values ") + values);
        QCOMPARE(count(c, QStringLiteral("select count(*) from beholdning where bh_va_id like 'NY-%'")),
                 departments * articles);
        // The count above sees only the new numbers. This total also catches rows made for
        // articles that were there before.
        QCOMPARE(count(c, QStringLiteral("select count(*) from beholdning")), before + departments * articles);
        // Counts the rows that break one of the defaults, so a single comparison with 0 covers
        // quantity, location, last count and its date.
        QCOMPARE(count(c, QStringLiteral("select count(*) from beholdning where bh_va_id like 'NY-%' and "
                                         "(bh_antall <> 0 or bh_lokasjon is not null or bh_siste_beholdning <> 0 "
                                         "or bh_siste_beholdning_dato is null)")),
                 0);
        // Checks the spread and not just the sum: six rows for two articles in three departments
        // must give NY-0 three different departments.
        QCOMPARE(count(c, QStringLiteral("select count(distinct bh_av_ku_id) from beholdning "
                                         "where bh_va_id = 'NY-0'")),
                 departments);
    }

    // The older trigger of the same work is dropped at every login: one row per
    // department, not two.
    void onlyOneStockTriggerRemains()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The trigger is looked up by table as well as name, since a trigger name is unique only
        // within its table.
        QCOMPARE(count(c, QStringLiteral("select count(*) from pg_trigger where tgrelid = 'vare'::regclass "
                                         "and tgname = 'ti_vare'")),
                 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from pg_trigger where tgrelid = 'vare'::regclass "
                                         "and tgname = 'i_vare'")),
                 0);
    }

    // Renumbering an article carries its stock, sub-article, alias, tyre, rim and price rows.
    void renumberedArticleKeepsItsRows()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // Must come before the articles: the stock rows followed through the renumbering are the
        // ones the insert trigger makes for the departments that exist at that moment.
        addDepartments(c, 2);
        // Both ends of the delvare row are renumbered, GML as the main article and DEL as the
        // part, and the rim hangs on DEL so that the second update has a row of its own to carry.
        // The updates touch va_id alone, so the dependent rows have to follow through the rules of
        // the schema. Customer 901 is the first department from addDepartments.
        c.execScript(QStringLiteral(
            "insert into vare (va_id, va_navn) values ('GML', 'Dekk'), ('DEL', 'Ventil');"
            "insert into delvare (dv_mor_va_id, dv_datter_va_id, dv_antall) values ('GML', 'DEL', 4);"
            "insert into varealias (vr_va_id, vr_alias, vr_navn) values ('GML', 'LEV-1', 'LEVNR');"
            "insert into dekk (de_va_id, de_dimensjon, de_pris, de_plyrating) values ('GML', '205/55R16', 900, 0);"
            "insert into felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde) values ('DEL', 'Felg', 7, 16);"
            "insert into varepris_kunde (vpku_va_id, vpku_ku_id, vpku_pris) values ('GML', 901, 800);"
            "update vare set va_id = 'NY' where va_id = 'GML';"
            "update vare set va_id = 'NYDEL' where va_id = 'DEL'"));
        // Compared with the number of departments and not with 2, because the database may hold
        // departments besides the two added here.
        QCOMPARE(count(c, QStringLiteral("select count(*) from beholdning where bh_va_id = 'NY'")),
                 count(c, QStringLiteral("select count(*) from avdeling")));
        QCOMPARE(count(c, QStringLiteral("select count(*) from delvare where dv_mor_va_id = 'NY' "
                                         "and dv_datter_va_id = 'NYDEL'")),
                 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from varealias where vr_va_id = 'NY'")), 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from dekk where de_va_id = 'NY'")), 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from felg where fe_va_id = 'NYDEL'")), 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from varepris_kunde where vpku_va_id = 'NY'")), 1);
        // Closes the other side: no stock may stay behind under the old numbers, which a copy
        // instead of a move would leave.
        QCOMPARE(count(c, QStringLiteral("select count(*) from beholdning where bh_va_id in ('GML', 'DEL')")), 0);
    }

    // Removing an article: rows that are only about the article go with it; stock, tyre,
    // rim and sub-article rows must be removed first (the article window does so, and
    // rim data is removed by the user), so the article is refused while they exist.
    void removingAnArticle_data()
    {
        // The three columns are a script that makes one dependent row for X1, the SQLSTATE
        // expected from the delete, and a count that must then be 0. An empty state means the
        // delete succeeds, and an empty count means there is nothing more to check.
        QTest::addColumn<QString>("dependent");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("nothing") << QString() << QString() << QString();
        QTest::newRow("alias goes with it")
            << "insert into varealias (vr_va_id, vr_alias) values ('X1', 'A')" << QString()
            << "select count(*) from varealias";
        QTest::newRow("customer price goes with it")
            << "insert into varepris_kunde values ('X1', 1, 10)" << QString() << "select count(*) from varepris_kunde";
        QTest::newRow("group price goes with it")
            << "insert into varepris_kundegruppe values ('X1', 1, 10)" << QString()
            << "select count(*) from varepris_kundegruppe";
        QTest::newRow("rim data refuses")
            << "insert into felg (fe_va_id, fe_navn, fe_bredde, fe_hoyde) values ('X1', 'F', 7, 16)"
            << "23503" << QString();
        QTest::newRow("tyre data refuses")
            << "insert into dekk (de_va_id, de_dimensjon, de_pris, de_plyrating) values ('X1', 'D', 1, 0)"
            << "23503" << QString();
        QTest::newRow("stock row refuses")
            << "insert into beholdning (bh_va_id, bh_av_ku_id) values ('X1', 77)" << "23503" << QString();
        // X1 is the part and X2 the main article, so the refusal comes from the second column of
        // delvare. X2 is needed only as the other end of the row.
        QTest::newRow("sub-article refuses")
            << "insert into vare (va_id) values ('X2'); insert into delvare values ('X2', 'X1', 1)" << "23503"
            << QString();
        // The count gets its number from the database, so the line reads it back with max(vh_id).
        // The line points to both the count and X1, and it is the link to X1 that must stop the
        // delete.
        QTest::newRow("count line refuses")
            << "insert into varetellinghode (vh_dato, vh_av_ku_id) values (localtimestamp, 1);"
               "insert into varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id, vl_teoretisk_antall) "
               "select 'X1', 'x', max(vh_id), 0 from varetellinghode"
            << "23503" << QString();
    }

    void removingAnArticle()
    {
        QFETCH(QString, dependent);
        QFETCH(QString, state);
        QFETCH(QString, remaining);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The insert trigger may already have made stock rows for X1, and such rows alone refuse
        // the delete. They are cleared so that the outcome depends only on the row under test,
        // which also leaves the stock case free to insert its own.
        c.execScript(QStringLiteral("insert into vare (va_id, va_navn) values ('X1', 'Vare');"
                                    "delete from beholdning where bh_va_id = 'X1'"));
        if (!dependent.isEmpty())
            c.execScript(dependent);
        QCOMPARE(sqlState(c, QStringLiteral("delete from vare where va_id = 'X1'")), state);
        // A refused delete must leave the article in place and a successful one must remove it, so
        // the state and the actual effect are checked separately.
        QCOMPARE(count(c, QStringLiteral("select count(*) from vare where va_id = 'X1'")), state.isEmpty() ? 0 : 1);
        if (!remaining.isEmpty())
            QCOMPARE(count(c, remaining), 0);
    }

    // A count's lines go with the count.
    void removingACountRemovesItsLines()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The count is given number 5 so that its lines can name it in the same script. Two lines
        // for one article in one count are allowed, and both must go when the count is deleted.
        c.execScript(QStringLiteral(
            "insert into vare (va_id, va_navn) values ('T1', 'Vare');"
            "insert into varetellinghode (vh_id, vh_dato, vh_av_ku_id) values (5, localtimestamp, 1);"
            "insert into varetellinglinje (vl_va_id, vl_va_navn, vl_vh_id, vl_teoretisk_antall, vl_faktisk_antall) "
            "values ('T1', 'Vare', 5, 3, 2), ('T1', 'Vare', 5, 0, 1);"
            "delete from varetellinghode where vh_id = 5"));
        // Counts the whole table, not just count 5, which works because the database is the test's
        // own and starts without count lines.
        QCOMPARE(count(c, QStringLiteral("select count(*) from varetellinglinje")), 0);
    }

    // Each statement fills in the other columns it needs and leaves out the one in the row's name,
    // so the refusal can be traced to that column. Article R1 is made by the test before the
    // statement runs.
    void requiredColumnsRefuseNull_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("customer without name") << "insert into kunde (ku_id) values (1)";
        QTest::newRow("tyre without dimension")
            << "insert into dekk (de_va_id, de_pris, de_plyrating) values ('R1', 1, 0)";
        QTest::newRow("tyre without price")
            << "insert into dekk (de_va_id, de_dimensjon, de_plyrating) values ('R1', 'D', 0)";
        QTest::newRow("tyre without ply rating")
            << "insert into dekk (de_va_id, de_dimensjon, de_pris) values ('R1', 'D', 1)";
        QTest::newRow("rim without name") << "insert into felg (fe_va_id, fe_bredde, fe_hoyde) values ('R1', 7, 16)";
        QTest::newRow("rim without height") << "insert into felg (fe_va_id, fe_navn, fe_bredde) values ('R1', 'F', 7)";
        QTest::newRow("count without date") << "insert into varetellinghode (vh_av_ku_id) values (1)";
        // PostgreSQL tests for nulls as it writes the row and checks references only after the
        // statement, so the missing price is reported first whether or not customer 1 exists.
        QTest::newRow("customer price without price") << "insert into varepris_kunde (vpku_va_id, vpku_ku_id) values ('R1', 1)";
        QTest::newRow("customer type without name") << "insert into kundetype (kt_id) values (5)";
        // The first statement of this script must succeed, since only the second lacks a value. If
        // the customer insert failed for a null of its own, the row would pass for the wrong
        // reason.
        QTest::newRow("group discount without rate")
            << "insert into kunde (ku_id, ku_navn) values (1, 'K'); "
               "insert into kunderabatt_varegruppe (krvg_ku_id, krvg_vg_id) values (1, 1)";
    }

    void requiredColumnsRefuseNull()
    {
        QFETCH(QString, statement);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral("insert into vare (va_id, va_navn) values ('R1', 'Vare')"));
        QCOMPARE(sqlState(c, statement), QStringLiteral("23502"));
    }

    // A customer's own rows go with it; its type must exist.
    void customerKeys()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The last insert links customer 10 to every type in kundetype, so the cascade is tried on
        // several rows and without naming their numbers.
        c.execScript(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (10, 'Kari');"
            "insert into kunderabatt_varegruppe values (10, 3, 12.5);"
            "insert into kundekundetype select 10, kt_id from kundetype"));
        // 999999 is meant to be a type number that does not exist. The refused update leaves the
        // customer as it was, so the delete that follows still has its rows to take along.
        QCOMPARE(sqlState(c, QStringLiteral("update kunde set ku_kt_id = 999999 where ku_id = 10")),
                 QStringLiteral("23503"));
        c.execScript(QStringLiteral("delete from kunde where ku_id = 10"));
        QCOMPARE(count(c, QStringLiteral("select count(*) from kunderabatt_varegruppe")), 0);
        QCOMPARE(count(c, QStringLiteral("select count(*) from kundekundetype")), 0);
    }

    void newCustomerHasDefaults()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral("insert into kunde (ku_id, ku_navn) values (11, 'Ola')"));
        // The order of the columns matters: the checks below go by position, with the status at 0
        // and the ten columns that default to 0 at 1 to 10.
        QSqlQuery q = c.exec(QStringLiteral(
            "select ku_status, ku_stop_dm, ku_stop_pkk, ku_ehf_kunderefid, ku_samtykke_pkk_sms, ku_samtykke_pkk_epost, "
            "ku_samtykke_serv_sms, ku_samtykke_serv_epost, ku_samtykke_nyh_sms, ku_samtykke_nyh_epost, "
            "ku_samtykke_some from kunde where ku_id = 11"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The null test is needed because a null value converts to 0 with toInt, so a column
        // without a default would pass on the number alone. The bound 11 is the number of selected
        // columns and must grow with the list. A failure prints the position, not the name.
        for (int i = 1; i < 11; ++i)
            QVERIFY2(!q.value(i).isNull() && q.value(i).toInt() == 0, qPrintable(QString::number(i)));
    }

    // Name and postcodes were blank-padded texts: stored trimmed, they compare equal.
    void customerNameAndPostcodesAreTrimmed()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The three values carry different amounts of padding, one of them a single blank, and are
        // bound as parameters so that they reach the server exactly as written.
        c.exec(QStringLiteral("insert into kunde (ku_id, ku_navn, ku_po_id, ku_bruker_po_id) values (12, :n, :p, :b)"),
               {{QStringLiteral("n"), QStringLiteral("Ola Nordmann   ")},
                {QStringLiteral("p"), QStringLiteral("5003      ")},
                {QStringLiteral("b"), QStringLiteral("0150 ")}});
        // The bars make leftover blanks visible at the end of each value, the last excepted, where
        // the exact comparison shows them. A null in any of the three would make the whole text
        // null and so fail as well.
        QCOMPARE(c.scalar(QStringLiteral("select ku_navn || '|' || ku_po_id || '|' || ku_bruker_po_id from kunde "
                                         "where ku_id = 12"))
                     .toString(),
                 QStringLiteral("Ola Nordmann|5003|0150"));
        // Trimming must work on update as well as on insert, and only at the end: ' 5004  '
        // becomes ' 5004', with the leading blank kept.
        c.execScript(QStringLiteral("update kunde set ku_po_id = ' 5004  ' where ku_id = 12"));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from kunde where ku_po_id = ' 5004'")).toInt(), 1);
    }

    void customerTypesAreSeeded()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        QCOMPARE(c.scalar(QStringLiteral("select kt_samtykke from kundetype where kt_navn = 'Privatkunde'")).toInt(), 1);
        // A missing row would also read as 0 here. That the type exists is proved further down,
        // where its number must be 2001.
        QCOMPARE(c.scalar(QStringLiteral("select kt_samtykke from kundetype where kt_navn = 'Bedriftskunde'")).toInt(), 0);
        // Exactly two, so a further seeded type fails the test even if both names above are right.
        QCOMPARE(count(c, QStringLiteral("select count(*) from kundetype")), 2);
        // The first is numbered 1001 in an empty table, the second 1000 above it.
        QCOMPARE(c.scalar(QStringLiteral("select kt_id from kundetype where kt_navn = 'Privatkunde'")).toInt(), 1001);
        QCOMPARE(c.scalar(QStringLiteral("select kt_id from kundetype where kt_navn = 'Bedriftskunde'")).toInt(), 2001);
        // A new type needs no consent unless told.
        c.execScript(QStringLiteral("insert into kundetype (kt_id, kt_navn) values (3001, 'Leasing')"));
        QCOMPARE(c.scalar(QStringLiteral("select kt_samtykke from kundetype where kt_id = 3001")).toInt(), 0);
    }

    // The customer's own net price wins over the price of its group.
    void customerPricePrefersOwnPrice()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // Customers 20 and 21 share group 4, and only 20 has a price of its own, for P1 alone.
        // That gives one case where both prices exist, one with just the group price for another
        // customer, and one with just the group price for another article.
        c.execScript(QStringLiteral(
            "insert into vare (va_id, va_navn) values ('P1', 'Olje'), ('P2', 'Filter');"
            "insert into kunde (ku_id, ku_navn, ku_kg_id) values (20, 'A', 4), (21, 'B', 4);"
            "insert into varepris_kundegruppe values ('P1', 4, 100), ('P2', 4, 50);"
            "insert into varepris_kunde values ('P1', 20, 90)"));
        // Joins every row the view gives for the pair as price/source, so a view that returned
        // both prices would show as "90/1,100/2" and not pass by luck of the row order. No row
        // gives a null and so an empty string.
        auto price = [&](int ku, const char *va) {
            return c.scalar(QStringLiteral("select string_agg(kp_pris::text || '/' || kp_kilde, ',') from kundepris "
                                           "where kp_ku_id = :k and kp_va_id = :v"),
                            {{QStringLiteral("k"), ku}, {QStringLiteral("v"), QString::fromLatin1(va)}})
                .toString();
        };
        // Source 1 is the customer's own price and source 2 the group's. Customer 20 pays 90 for
        // P1 despite the group price of 100, customer 21 pays 100, and P2 falls back to 50 for
        // customer 20.
        QCOMPARE(price(20, "P1"), QStringLiteral("90/1"));
        QCOMPARE(price(21, "P1"), QStringLiteral("100/2"));
        QCOMPARE(price(20, "P2"), QStringLiteral("50/2"));
        // Customer 22 does not exist, so no group can be found and the view has no row for it.
        QCOMPARE(price(22, "P1"), QString());
    }

    // The steps that change rows, run again on a database that holds rows: each does its
    // work and nothing more, and meets its own objects without harm.
    void dataStep_data()
    {
        // Setup puts the database in the state the step should meet, step names the script, and
        // probe folds the outcome into one text to compare with expected. The same setup is reused
        // with different steps to show how they differ.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        // Four owner states: customer 1 owns itself, 2 belongs to 1, 3 has neither owner, and 4
        // has the first but not the second. The last two tell filling a gap apart from
        // overwriting.
        const QString customers = QStringLiteral(
            "insert into kunde (ku_id, ku_navn, ku_eier_id, ku_fakt_eier_id) values "
            "(1, 'Eier', 1, 1), (2, 'Datter', 1, 1), (3, 'Uten', null, null), (4, 'Halv', 1, null);");
        // Order 10 has an owner that is not its customer and order 11 has none, so a step that
        // overwrites and a step that only fills give different results.
        const QString orders = QStringLiteral(
            "insert into ordre (or_id, or_ku_id, or_fra_av_ku_id, or_dato, or_status, or_bileier_id) values "
            "(10, 2, 1, localtimestamp, 2, 1), (11, 3, 1, localtimestamp, 2, null);");
        // Prints number:owner/invoice owner for the four customers in order. The coalesce is
        // needed because joining a null makes the whole text null, and string_agg would then drop
        // that customer silently instead of showing the gap.
        const QString owners = QStringLiteral(
            "select string_agg(ku_id || ':' || coalesce(ku_eier_id::text, '-') || '/' || "
            "coalesce(ku_fakt_eier_id::text, '-'), ' ' order by ku_id) from kunde where ku_id < 5");
        // This step overwrites: customer 2 goes from 1/1 to 2/2 although both owners were set.
        QTest::newRow("every customer owns itself")
            << customers << "lbOppdaterKundenummer" << owners << "1:1/1 2:2/2 3:3/3 4:4/4";
        QTest::newRow("every order's owner is its customer")
            << customers + orders << "lbOppdaterKundenummer"
            << "select string_agg(or_id || ':' || or_bileier_id, ' ' order by or_id) from ordre"
            << "10:2 11:3";
        // This step only fills gaps, column by column: customer 2 keeps 1/1, 3 becomes 3/3, and 4
        // keeps its first owner and gets itself as the second, 1/4.
        QTest::newRow("missing owners are filled, others kept")
            << customers << "lbOppdaterKundeEier" << owners << "1:1/1 2:1/1 3:3/3 4:1/4";
        // Order 10 keeps owner 1, where the step lbOppdaterKundenummer would have made it 2. Order
        // 11 had none and gets its customer, 3.
        QTest::newRow("missing vehicle owners are filled, others kept")
            << customers + orders << "lbOppdaterKundeEier"
            << "select string_agg(or_id || ':' || or_bileier_id, ' ' order by or_id) from ordre"
            << "10:1 11:3";
        QTest::newRow("unmarked customers are vehicle owners")
            << "insert into kunde (ku_id, ku_navn, ku_ikke_bileier) values (1, 'A', null), (2, 'B', 1);"
            << "lbIkkeBilerierOppdatering"
            << "select string_agg(ku_id || ':' || ku_ikke_bileier, ' ' order by ku_id) from kunde" << "1:0 2:1";
        // The server field is set to null outright so that the outcome does not depend on what the
        // database held. Customer 2 shows that a type already chosen is kept.
        QTest::newRow("customers without type become private customers")
            << "update innstill set in_sentral_server = null;"
               "insert into kunde (ku_id, ku_navn, ku_kt_id) values (1, 'A', null), "
               "(2, 'B', (select kt_id from kundetype where kt_navn = 'Bedriftskunde'));"
            << "lbSamtykkeKunde"
            << "select string_agg(ku_id || ':' || kt_navn, ' ' order by ku_id) from kunde join kundetype on kt_id = ku_kt_id"
            << "1:Privatkunde 2:Bedriftskunde";
        // With a value in in_sentral_server the step must leave the type null, shown as "-". The
        // probe names no customer, so it relies on this one being the only row.
        QTest::newRow("centrally managed customers keep no type")
            << "update innstill set in_sentral_server = 'hk';"
               "insert into kunde (ku_id, ku_navn) values (1, 'A');"
            << "lbSamtykkeKunde" << "select coalesce(ku_kt_id::text, '-') from kunde" << "-";
        // No setup is needed: the two types are there from the start, and running the step again
        // must add none and leave numbers and consent flags unchanged.
        QTest::newRow("customer types are not added twice")
            << QString() << "lbSamtykkeKunde"
            << "select string_agg(kt_id || ':' || kt_navn || ':' || kt_samtykke, ' ' order by kt_id) from kundetype"
            << "1001:Privatkunde:1 2001:Bedriftskunde:0";
        // One null and one 1 in the same row show that only the empty consent is changed.
        QTest::newRow("consents left empty become 0")
            << "insert into kunde (ku_id, ku_navn, ku_samtykke_some, ku_samtykke_pkk_sms) values (1, 'A', null, 1);"
            << "lbSamtykkeKunde" << "select ku_samtykke_some || '/' || ku_samtykke_pkk_sms from kunde" << "0/1";
        // The user triggers are switched off while S1 and S2 are inserted, otherwise the stock
        // rows would be made at once and nothing would be missing. They are switched on again
        // before the step runs. The one row added by hand, 7 pieces at H1, is there to show that
        // existing stock is not touched.
        const QString stock = QStringLiteral(
            "alter table vare disable trigger user;"
            "insert into kunde (ku_id, ku_navn) values (901, 'Lager 1'), (902, 'Lager 2');"
            "insert into avdeling (av_ku_id, av_id) values (901, 1), (902, 2);"
            "insert into vare (va_id, va_navn) values ('S1', 'A'), ('S2', 'B');"
            "alter table vare enable trigger user;"
            "insert into beholdning (bh_va_id, bh_av_ku_id, bh_antall, bh_lokasjon) values ('S1', 901, 7, 'H1');");
        // Prints article@department=quantity followed by the location, so S1@901=7H1 is 7 pieces
        // at H1. The filter on 901 and 902 keeps other departments in the database out of the
        // text.
        const QString stockProbe = QStringLiteral(
            "select string_agg(bh_va_id || '@' || bh_av_ku_id || '=' || bh_antall || coalesce(bh_lokasjon, ''), ' ' "
            "order by bh_va_id, bh_av_ku_id) from beholdning where bh_av_ku_id in (901, 902)");
        QTest::newRow("missing stock rows are made")
            << stock << "lbFiksBeholdningRecord" << stockProbe << "S1@901=7H1 S1@902=0 S2@901=0 S2@902=0";
        // The step that makes the trigger also fills in the past: three missing rows appear with
        // quantity 0, while S1 in 901 keeps its 7.
        QTest::newRow("missing stock rows are made with the trigger")
            << stock << "lbVareInsertTrigger" << stockProbe << "S1@901=7H1 S1@902=0 S2@901=0 S2@902=0";
        // The probe searches for the older name too, so the expected text proves both that the
        // trigger survives a second run and that the older one has not come back.
        QTest::newRow("the trigger is made once")
            << stock << "lbVareInsertTrigger"
            << "select string_agg(tgname::text, ' ') from pg_trigger where tgrelid = 'vare'::regclass "
               "and tgname in ('ti_vare', 'i_vare')" << "ti_vare";
        // The columns are narrowed first because they already have the final type, and the step
        // would otherwise have nothing to do. One is a staging column and the other part of a key,
        // so both kinds are tried.
        QTest::newRow("narrower article numbers are widened")
            << "alter table dekkimport alter column di_va_id type vc20;"
               "alter table varealias alter column vr_va_id type vc20;"
            << "lbVarenummerUtv"
            << "select string_agg(format_type(atttypid, atttypmod), ',' order by attrelid::regclass::text) "
               "from pg_attribute where (attrelid, attname) in "
               "(('dekkimport'::regclass, 'di_va_id'), ('varealias'::regclass, 'vr_va_id'))"
            << "vc30,vc30";
        // The view has to go before a table can take its name, and cascade removes what depends on
        // it. The table starts with tg_id alone, and ordering by position shows that the two new
        // columns come after it.
        QTest::newRow("a local type-approval table gets the engine codes")
            << "drop view typegodkjenning cascade; create table typegodkjenning (tg_id vc11);"
            << "lbMotorvognkoder"
            << "select string_agg(column_name::text, ',' order by ordinal_position) from information_schema.columns "
               "where table_schema = current_schema() and table_name = 'typegodkjenning'"
            << "tg_id,tg_motorkode,tg_gir";
        // Form 7 is renamed and 8 and 9 are deleted, so the expected text shows both rules at
        // once: the changed name survives and the two missing rows return.
        QTest::newRow("payment forms kept, missing added")
            << "delete from betalingsform where bf_id in (8, 9); update betalingsform set bf_navn = 'Bank' where bf_id = 7;"
            << "lbKundeDmPkk"
            << "select string_agg(bf_id || ':' || bf_navn, ' ' order by bf_id) from betalingsform where bf_id between 7 and 9"
            << "7:Bank 8:Tap 9:Gebyr";
    }

    void dataStep()
    {
        QFETCH(QString, setup);
        QFETCH(QString, step);
        QFETCH(QString, probe);
        QFETCH(QString, expected);
        // Looked up before the database is made, so a misspelt or ambiguous step name fails at
        // once and is reported by name.
        const QString script = stepScript(step);
        QVERIFY2(!script.isEmpty(), qPrintable(step));
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        if (!setup.isEmpty())
            c.execScript(setup);
        c.execScript(script);
        QCOMPARE(c.scalar(probe).toString(), expected);
    }

    // The head office's stock objects that the shops read: one row per department and
    // article with the department's own database.
    void centralStockViews()
    {
        // The process number in the name keeps two runs on the same server from using one
        // database.
        const QString name = QStringLiteral("mvx_central_b_%1").arg(QCoreApplication::applicationPid());
        auto admin = testsupport::TestDatabase::admin(QStringLiteral("central-b-admin"));
        // Clears what an earlier run with the same process number may have left. WITH (FORCE) ends
        // sessions still connected, which would otherwise block the drop.
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        // Sent in a call of its own because PostgreSQL refuses CREATE DATABASE inside a
        // transaction, and several statements sent together run as one.
        admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
        // Drops the database when the test is left in any way, including the early return that a
        // failed QCOMPARE makes. It is declared after admin and so destroyed before it, while the
        // connection it refers to is still there.
        struct Drop
        {
            Connection &admin;
            QString name;
            ~Drop() { admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)); }
        } drop{*admin, name};
        {
            // Lives in an inner block so that the connection is gone before drop runs at the end
            // of the test.
            Connection c(QStringLiteral("central-b"));
            ConnectionParameters p;
            p.host = testsupport::TestDatabase::socketDir();
            p.database = name;
            c.setParameters(p);
            c.open();
            CreateCentralDatabase(c);
            // Numbers 10 and 11 have a database in internkundekasse and 12 has none. The article
            // number is written abc for one and ABC for the other, and the quantities include a
            // negative one, so matching and filtering both have something to get wrong.
            c.execScript(QStringLiteral(
                "insert into internkundekasse values (10, 1, 'no110'), (11, 0, 'no111');"
                "insert into mvx_lagerstatus (departmentid, departmentname, skuid, skuname, qty, vendororderqty, "
                "regionname) values (10, 'Bergen', 'abc', 'Olje', 4, 2, 'Vest'), (11, 'Voss', 'ABC', 'Olje', -1, 0, 'Vest'), "
                "(12, 'Oslo', 'XYZ', 'Filter', 3, 0, 'Øst')"));
            // The search with 'Abc' must find both spellings. The negative quantity stays in this
            // view, so a caller that wants only positive stock has to filter. A missing database
            // would show as "-".
            QCOMPARE(c.scalar(QStringLiteral(
                                  "select string_agg(departmentid || ':' || coalesce(ikk_database::text, '-') || ':' || qty, "
                                  "' ' order by departmentid) from mvx_v_stockavailable where skuid = 'Abc'"))
                         .toString(),
                     QStringLiteral("10:no110:4 11:no111:-1"));
            // Only the 4 counts. Without the condition on qty, the -1 would bring the sum down to
            // 3.
            QCOMPARE(c.scalar(QStringLiteral("select sum(qty) from mvx_v_stock where skuid = 'abc' and qty > 0")).toInt(), 4);
            // The stock of the chain's own shops, as the article search sums it.
            c.execScript(QStringLiteral(
                "insert into vare (va_id, va_navn) values ('ABC', 'Olje');"
                "insert into internkunde (ik_ku_id, ik_butikktype, shopconseptid, ik_properties) values "
                "(10, 0, null, 0), (11, 3, 1, 0);"
                "update mvx_lagerstatus set regionid = 2"));
            // Department 10 meets all three conditions on internkunde and 11 fails on its type and
            // its concept, so the sum is 4. Had 11 been let in, it would be 3.
            QCOMPARE(c.scalar(QStringLiteral(
                                  "select sum(s.qty) from vare hk_vare join mvx_v_stock s on s.skuid = hk_vare.va_id "
                                  "join internkunde on ik_ku_id = s.departmentid and ik_butikktype = 0 "
                                  "and shopconseptid is null and ik_properties = 0 where hk_vare.va_id = 'abc'"))
                         .toInt(),
                     4);
            // The view must carry the region and give all three rows, including that of department
            // 12, which has no database in internkundekasse.
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from mvx_v_stock where regionid = 2")).toInt(), 3);
            // The number of columns is fixed, so adding or dropping one in this view means
            // changing this line as well.
            QCOMPARE(columnsOf(c, QStringLiteral("mvx_v_stockavailable")).size(), 12);
            c.close();
        }
    }

    // The step scripts hold several statements each: a failure in any of them, not only
    // the first, must stop the upgrade with the server's error.
    void scriptReportsFailureOfAnyStatement_data()
    {
        // The last column is the number of rows left in sk afterwards. It is 0 for every failing
        // script, since a failure must also undo the statements that ran before it.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("rows");
        QTest::newRow("all succeed") << "insert into sk values (1); insert into sk values (2)" << QString() << 2;
        QTest::newRow("first fails") << "insert into sk values (null); insert into sk values (2)" << "23502" << 0;
        // The first insert is valid and has already run when the second fails, so the 0 shows that
        // it was rolled back.
        QTest::newRow("last fails") << "insert into sk values (1); insert into sk values (null)" << "23502" << 0;
        // The failure sits inside a block and a harmless select follows it, so reading only the
        // first or only the last result would miss the error.
        QTest::newRow("middle fails in a DO block")
            << "insert into sk values (1); do $$ begin insert into sk values (null); end $$; select 1"
            << "23502" << 0;
        // The error code is one of the program's own and not a PostgreSQL one. It must come
        // through unchanged, and the test then looks at the number and text made from it.
        QTest::newRow("trigger refusal keeps its number")
            << "insert into sk values (1); do $$ begin raise exception using errcode = 'M3002', "
               "message = 'Nei'; end $$"
            << "M3002" << 0;
    }

    void scriptReportsFailureOfAnyStatement()
    {
        QFETCH(QString, script);
        QFETCH(QString, state);
        QFETCH(int, rows);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // Created in a separate call, so the rollback of a failing script does not take the table
        // with it and the rows can still be counted.
        c.execScript(QStringLiteral("create table sk (i int not null)"));
        QCOMPARE(sqlState(c, script), state);
        QCOMPARE(count(c, QStringLiteral("select count(*) from sk")), rows);
        if (state == QLatin1String("M3002")) {
            try {
                // Run again because sqlState hands back only the code, and the number and message
                // need the exception itself. That the script throws is already settled by the
                // comparison above. The code M3002 must read as number 30002, and the message must
                // be the raised text with nothing added.
                c.execScript(script);
            } catch (const DatabaseError &e) {
                QCOMPARE(e.number(), 30002);
                QCOMPARE(e.message(), QStringLiteral("Nei"));
            }
        }
    }

    // The retyping helper of the steps changes only what differs.
    void retypeColumnChangesOnlyWhatDiffers()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The view is the detector: PostgreSQL refuses to change the type of a column that a view
        // uses, so the first call can succeed only if the helper sees that the types agree and
        // skips the change.
        c.execScript(QStringLiteral("create table rt (a vc10, b integer);"
                                    "create view rtv as select a from rt;"
                                    "insert into rt values ('x', 1)"));
        // Same type: left alone, although a view reads the column.
        c.execScript(QStringLiteral("select retype_column('rt', 'a', 'vc10')"));
        // The names are given in capitals although the table and column are stored in small
        // letters, so the helper must fold them itself. Column b is free of the view and holds a
        // row, so its value is converted too.
        c.execScript(QStringLiteral("select retype_column('RT', 'B', 'double precision')"));
        QCOMPARE(typeOf(c, QStringLiteral("rt"), QStringLiteral("b")), QStringLiteral("double precision"));
        QCOMPARE(typeOf(c, QStringLiteral("rt"), QStringLiteral("a")), QStringLiteral("vc10"));
        // A missing column is an error raised by the helper, P0001 being the code of a plain raise
        // exception. With true as the fourth argument the same call passes silently.
        QCOMPARE(sqlState(c, QStringLiteral("select retype_column('rt', 'c', 'vc10')")), QStringLiteral("P0001"));
        QCOMPARE(sqlState(c, QStringLiteral("select retype_column('rt', 'c', 'vc10', true)")), QString());
        // An unknown type name is refused with the same code, while the column b itself exists, so
        // the refusal is about the type.
        QCOMPARE(sqlState(c, QStringLiteral("select retype_column('rt', 'b', 'vc10x')")), QStringLiteral("P0001"));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc text has to
// be included here, after the definition it refers to.
QTEST_MAIN(tst_SchemaB)
#include "tst_schema_b.moc"
