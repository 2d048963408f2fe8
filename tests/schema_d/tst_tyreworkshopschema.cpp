// The tables of the tyre hotel, the appointment book, the time clock and the employee
// messages as the upgrade builds them, their integrity, the seed rows, and the
// opening-hour, slot-booking and counter functions of the shop database.
#include "platform/connection.h"
#include "platform/errors.h"
#include "schemakatalog.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace platform;

namespace {

// Builds the named parameters for a statement: key "t" fills the placeholder :t, so keys are
// written without the colon. Keys must be plain Latin-1, and a key given twice keeps its last
// value, because insert() replaces an earlier entry.
QVariantMap P(std::initializer_list<std::pair<const char *, QVariant>> l)
{
    QVariantMap m;
    for (const auto &[k, v] : l)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// The SQLSTATE of the statement's failure; empty when it succeeded.
QString failure(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    try {
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back to a savepoint. Running the statement inside one lets a test provoke several
        // failures in a row on the same connection and still go on to read and change its rows.
        withSavepoint(c, [&] { c.exec(sql, params); });
    } catch (const DatabaseError &e) {
        // Only database errors are turned into a result. Another exception passes through and
        // fails the test, so it cannot be mistaken for an expected refusal.
        return e.code();
    }
    // The null string compares equal to an empty one in QCOMPARE, which is how the data rows with
    // QString() as their expected state say that the statement must go through.
    return QString();
}

// Reads the first value of a query as text, so counts and flags are compared as strings such as
// "10". A database NULL comes back as an empty string. In SQL, NULL also swallows a whole ||
// chain, so queries that expect a NULL spell it out with coalesce(..., '-').
QString text(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    return c.scalar(sql, params).toString();
}

// Two tyre-hotel resources of department 100 (passenger cars; the second also vans),
// a mechanic that is no resource, Monday to Friday 08:00-16:00, weekends closed.
void addResources(Connection &c)
{
    // Days are numbered 1 to 7 with 1 and 7 as the weekend, so day 2 is Monday. A closed day is a
    // row whose start and end are both 00:00, not a missing row. The date part is the same in all
    // rows; the time of day carries the meaning. Employee 3 has every vehicle flag set but
    // an_dekkhotell_ressurs 0, so if he turns up in a result, it is the resource flag that was
    // ignored.
    c.execScript(QStringLiteral(
        "insert into ansatt (an_id, an_navn, an_sluttet, an_dekkhotell_ressurs, "
        "  an_dekkhotellinnkalling, an_av_ku_id, an_dekkhotell_person, an_dekkhotell_vare_suv, "
        "  an_dekkhotell_last, an_dekkhotell_vare_bobil, an_dekkhotell_anlegg, an_dekkhotell_annet) values "
        " (1, 'Løft 1', 0, 1, 1, 100, 1, 0, 0, 0, 0, 0),"
        " (2, 'Løft 2', 0, 1, 1, 100, 1, 1, 0, 0, 0, 0),"
        " (3, 'Mekaniker', 0, 0, 0, 100, 1, 1, 1, 1, 1, 1);"
        "insert into arbeidstid (at_an_id, at_dag, at_start, at_slutt) "
        " select a, d, case when d in (1, 7) then '1899-12-30 00:00' else '1899-12-30 08:00' end::timestamp,"
        "              case when d in (1, 7) then '1899-12-30 00:00' else '1899-12-30 16:00' end::timestamp"
        "   from (values (1), (2), (3)) x(a), generate_series(1, 7) d"));
}

// Asks the database for the first free slot of one resource. Length and pause are minutes, and the
// from and to texts carry both a date and a time of day. Only the first break can be given here;
// the second is passed as null throughout. The result is cut to the minute, for example
// "2027-01-04 08:00".
QString slot(Connection &c, int resource, const QString &from, const QString &to, int length, int pause,
             const QVariant &b1s = QVariant(), const QVariant &b1e = QVariant())
{
    // A break that was not given arrives as an invalid QVariant, which has no type. It is replaced
    // by a null of type string, so the placeholder is bound as a NULL that the ::time cast
    // accepts.
    const QVariant v = c.scalar(
        QStringLiteral("select to_char(spgetavailableslot(:f::timestamp, :t::timestamp, :r, :l, :p, "
                       ":b1s::time, :b1e::time, null::time, null::time), 'YYYY-MM-DD HH24:MI')"),
        P({{"f", from}, {"t", to}, {"r", resource}, {"l", length}, {"p", pause},
           {"b1s", b1s.isValid() ? b1s : QVariant(QMetaType(QMetaType::QString))},
           {"b1e", b1e.isValid() ? b1e : QVariant(QMetaType(QMetaType::QString))}}));
    // No free slot is a NULL from the function. The dash makes that an explicit expected value in
    // the data rows instead of an empty string.
    return v.isNull() ? QStringLiteral("-") : v.toString();
}

// Writes an appointment straight into the book under an id chosen by the caller, without drawing
// on the AB_ID counter, so ids have to differ within a test. Order -1 stands for an appointment
// that belongs to no order.
void appointment(Connection &c, int id, int resource, const QString &from, const QString &to, int order = -1)
{
    c.exec(QStringLiteral("insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) "
                          "values (:i, :r, :o, :f::timestamp, :t::timestamp)"),
           P({{"i", id}, {"r", resource}, {"o", order}, {"f", from}, {"t", to}}));
}

// The slot rule read literally: every 5-minute step from the opening, each tested
// against every appointment of the resource. The database's function must agree.
const char *kReferenceSlot = R"SQL(
CREATE FUNCTION reference_slot(fromdate timestamp, todate timestamp, resourceid int, length int,
  pause int, break1start time, break1end time, break2start time, break2end time)
RETURNS timestamp LANGUAGE plpgsql AS $$
DECLARE
  day record; opens time; closes time; s timestamp; e timestamp;
  p interval := make_interval(mins => pause);
  b1e time := break1end - interval '1 second';
  b2e time := break2end - interval '1 second';
  ms3 interval := interval '3 milliseconds';
  taken boolean;
BEGIN
  FOR day IN SELECT h.date AS d, h.opens AS o, h.closes AS c
               FROM spgetdayopeninghours(fromdate::date, todate::date, resourceid) h ORDER BY h.date LOOP
    opens := day.o; closes := day.c;
    IF opens < fromdate::time THEN opens := fromdate::time; END IF;
    IF closes > todate::time THEN closes := todate::time; END IF;
    CONTINUE WHEN opens IS NULL OR closes IS NULL OR opens = closes;
    IF closes = time '00:00' THEN closes := time '23:59:59'; END IF;
    s := day.d + opens;
    e := s + make_interval(mins => length);
    WHILE e::time <= closes AND e::date = day.d LOOP
      taken := EXISTS (SELECT 1 FROM avtalebok a WHERE a.ab_an_id = resourceid
                         AND ((a.ab_fra BETWEEN s - p AND e + p) OR (a.ab_til > s - p AND a.ab_fra <= e + p)));
      IF NOT taken AND break1start IS NOT NULL AND b1e IS NOT NULL THEN
        taken := s::time BETWEEN break1start AND b1e - ms3 OR e::time BETWEEN break1start + ms3 AND b1e
              OR break1start BETWEEN s::time AND e::time - ms3 OR b1e BETWEEN s::time + ms3 AND e::time;
      END IF;
      IF NOT taken AND break2start IS NOT NULL AND b2e IS NOT NULL THEN
        taken := s::time BETWEEN break2start AND b2e - ms3 OR e::time BETWEEN break2start + ms3 AND b2e
              OR break2start BETWEEN s::time AND e::time - ms3 OR b2e BETWEEN s::time + ms3 AND e::time;
      END IF;
      IF NOT taken THEN RETURN s; END IF;
      s := s + interval '5 minutes';
      e := s + make_interval(mins => length);
    END LOOP;
  END LOOP;
  RETURN NULL;
END $$)SQL";

// Runs a script of the source tree as the upgrade does: batches end at "GO" lines.
void runScript(Connection &c, const QString &path)
{
    // The path serves as the failure message, so a renamed or missing step file shows up by name.
    // In that case none of its batches are run.
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    // A separator is a line holding nothing but GO, in either case and with blanks around it.
    // Multiline mode makes ^ and $ match at each line, so the letters "go" inside a statement do
    // not split it. "a;", "GO", "b;" on three lines give two batches.
    const QStringList batches = QString::fromUtf8(f.readAll())
                                    .split(QRegularExpression(QStringLiteral("^\\s*GO\\s*$"),
                                                              QRegularExpression::MultilineOption |
                                                                  QRegularExpression::CaseInsensitiveOption));
    // A GO on the last line leaves a blank piece behind it, and two separators in a row leave one
    // between them. Such pieces are skipped; the others run in file order, which matters because a
    // later batch may use what an earlier one created.
    for (const QString &b : batches)
        if (!b.trimmed().isEmpty())
            c.execScript(b);
}

} // namespace

// Each private slot is a test of its own, and a slot ending in _data feeds the one of the same
// name row by row. The catalogue checks for columns, defaults and indexes share one database and
// only read from it. Tests that insert or alter create a database of their own, so their rows,
// dropped columns and counter values cannot influence another test or another data row.
class tst_TyreWorkshopSchema : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Calling this object yields the database shared by the catalogue tests. It must stay
    // unmodified: a test that writes needs its own TestDatabase, otherwise its result depends on
    // the order in which the tests run.
    testsupport::SchemaKatalog katalog;

private Q_SLOTS:
    // Qt Test runs this slot once before the other tests. The environment is held by the test
    // object, so it outlives the databases that the individual tests create and destroy.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    // The expected type is the domain's name where the column uses a domain (vc10, vc50) and
    // otherwise PostgreSQL's internal type name (int4, int2, float8, timestamp). The last field
    // tells whether the column accepts NULL.
    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("nullable");
        struct C { const char *t, *c, *type; bool n; };
        // The check goes from this list to the database and not the other way round. A column
        // added by a new upgrade step is therefore not tested until it gets a row here, while a
        // column that is dropped or renamed fails at once.
        const C cols[] = {
            {"dekkhotellavtale", "dha_id", "int4", false},
            {"dekkhotellavtale", "dha_ku_id", "int4", false},
            {"dekkhotellavtale", "dha_regnr", "vc10", false},
            {"dekkhotellavtale", "dha_dato", "timestamp", false},
            {"dekkhotellavtale", "dha_dato_endret", "timestamp", true},
            {"dekkhotellavtale", "dha_dato_skrevet", "timestamp", true},
            {"dekkhotellavtale", "dha_status", "int2", false},
            {"dekkhotellavtale", "dha_fritekst", "citext", true},
            {"dekkhotellavtale", "dha_deres_ref", "vc100", true},
            {"dekkhotellavtale", "dha_innkalling", "int2", true},
            {"dekkhotellavtale", "dha_biltype", "int4", true},
            {"dekkhotellavtale", "dha_pigg", "int2", true},
            {"dekkhotellavtale", "dha_innkallingtype", "int2", true},
            {"dekkhotellavtale", "dha_innkalling_mobil", "vc50", true},
            {"dekkhotellavtale", "dha_innkalling_epost", "citext", true},
            {"dekkhotellavtale", "dha_avbalansering", "int2", true},
            {"dekkhotellavtale", "dha_velkomstmelding", "int2", true},
            {"dekkhotellreservasjon", "dhr_id", "int4", false},
            {"dekkhotellreservasjon", "dhr_dha_id", "int4", false},
            {"dekkhotellreservasjon", "dhr_dato_inn", "timestamp", false},
            {"dekkhotellreservasjon", "dhr_dato_ut", "timestamp", true},
            {"dekkhotellreservasjon", "dhr_status", "int2", true},
            {"dekkhotellreservasjon", "dhr_or_ordrenr", "int4", true},
            {"dekkhotellreservasjon", "dhr_dhl_id", "vc15", false},
            {"dekkhotellreservasjon", "dhr_fritekst", "citext", true},
            {"dekkhotellreservasjon", "dhr_pigg", "int2", true},
            {"dekkhotellreservasjon", "dhr_deres_ref", "vc100", true},
            {"dekkhotellreservasjon", "dhr_av_ku_id", "int4", false},
            {"dekkhotellreservasjon", "dhr_losedekk", "int4", true},
            {"dekkhotellreservasjon", "dhr_innkallings_id", "int4", true},
            {"dekkhotellreservasjon", "dhr_innkalling_tid", "timestamp", true},
            {"dekkhotellreservasjon", "dhr_innkalling_sms", "int4", true},
            {"dekkhotellreservasjon", "dhr_tpms", "int2", true},
            {"dekkhotellreservasjon", "dhr_runflat", "int2", true},
            {"dekkhotellreservasjon", "dhr_merket_med", "vc255", true},
            {"dekkhotellreservasjon", "dhr_monster_oppdatert", "int2", true},
            {"dekkhotellreservasjon", "dhr_dekk_oppdatert", "timestamp", true},
            {"dekkhotelldekk", "dhd_id", "int4", false},
            {"dekkhotelldekk", "dhd_dhr_id", "int4", false},
            {"dekkhotelldekk", "dhd_bredde", "float8", false},
            {"dekkhotelldekk", "dhd_hoyde", "float8", false},
            {"dekkhotelldekk", "dhd_profil", "float8", false},
            {"dekkhotelldekk", "dhd_merke", "vc50", false},
            {"dekkhotelldekk", "dhd_monster", "float8", false},
            {"dekkhotelldekk", "dhd_sommer", "int2", false},
            {"dekkhotelldekk", "dhd_pigg", "int2", false},
            {"dekkhotelldekk", "dhd_type", "vc50", false},
            {"dekkhotelldekk", "dhd_lettmetall", "int2", true},
            {"dekkhotelldekk", "dhd_staal", "int2", true},
            {"dekkhotelldekk", "dhd_kommentar", "vc150", true},
            {"dekkhotelldekk", "dhd_tpms_ok", "int2", true},
            {"dekkhotelldekk", "dhd_plassering", "vc50", true},
            {"dekkhotelldekk", "dhd_produsert", "int4", true},
            {"dekkhotelldekk", "dhd_skade", "int2", true},
            {"dekkhotelldekk", "dhd_hastighetskode", "vc5", true},
            {"dekkhotelldekk", "dhd_loadindeks", "vc5", true},
            {"dekkhotellordrelinje", "dho_id", "int4", false},
            {"dekkhotellordrelinje", "dho_dhr_id", "int4", false},
            {"dekkhotellordrelinje", "dho_va_id", "vc30", false},
            {"dekkhotellordrelinje", "dho_betegnelse", "vc100", true},
            {"dekkhotellordrelinje", "dho_antall", "float8", true},
            {"dekkhotellordrelinje", "dho_pris", "float8", true},
            {"dekkhotellordrelinje", "dho_sesongvare", "int2", true},
            {"dekkhotellordrelinje", "dho_rabattsats", "float8", true},
            {"dekkhotellordrelinje", "dho_kostpris", "float8", true},
            {"dekkhotellokasjon", "dhl_id", "vc15", false},
            {"dekkhotellokasjon", "dhl_navn", "vc50", true},
            {"avvikendearbeidstid", "aat_id", "int4", false},
            {"avvikendearbeidstid", "aat_an_id", "int4", true},
            {"avvikendearbeidstid", "aat_tid_fra", "timestamp", true},
            {"avvikendearbeidstid", "aat_tid_til", "timestamp", true},
            {"avtalebok", "ab_id", "int4", false},
            {"avtalebok", "ab_an_id", "int4", true},
            {"avtalebok", "ab_or_id", "int4", true},
            {"avtalebok", "ab_fra", "timestamp", true},
            {"avtalebok", "ab_til", "timestamp", true},
            {"avtalebok", "ab_alarm", "int2", true},
            {"avtalebok", "ab_tekst", "vc255", true},
            {"avtalebok", "ab_sms", "int4", true},
            {"avtalebok", "ab_farge", "int4", true},
            {"avtalebok", "ab_opprettetdato", "timestamp", true},
            {"avtalefarger", "af_fargekode", "int4", false},
            {"avtalefarger", "af_sortering", "int4", false},
            {"avtalefarger", "af_fargenavn", "vc30", false},
            {"avtalefarger", "af_beskrivelse", "vc50", false},
            {"avtalefarger", "af_sms", "vc255", true},
            {"stempling", "st_id", "int4", false},
            {"stempling", "st_or_id", "int4", false},
            {"stempling", "st_an_id", "int4", false},
            {"stempling", "st_oppdatert", "int2", true},
            {"stempling", "st_start", "timestamp", false},
            {"stempling", "st_stopp", "timestamp", true},
            {"stempling", "st_type_id", "int4", true},
            {"stempling", "st_va_id", "vc30", true},
            {"stempling", "st_start_org", "timestamp", true},
            {"stempling", "st_stopp_org", "timestamp", true},
            {"stempling", "st_endret_av", "vc30", true},
            {"stempling", "st_endret_av_tidspunkt", "timestamp", true},
            {"beskjeder", "bsk_id", "int4", false},
            {"beskjeder", "bsk_fra_an_id", "int4", false},
            {"beskjeder", "bsk_til_an_id", "int4", false},
            {"beskjeder", "bsk_sendt", "timestamp", false},
            {"beskjeder", "bsk_mottatt", "timestamp", true},
            {"beskjeder", "bsk_melding", "text", true},
            // Columns of other areas' tables that the tyre hotel and the time clock own.
            {"ansatt", "an_dekkhotell_ressurs", "int2", true},
            {"ansatt", "an_dekkhotellinnkalling", "int2", true},
            {"ansatt", "an_dekkhotell_person", "int2", true},
            {"ansatt", "an_dekkhotell_vare_suv", "int2", true},
            {"ansatt", "an_dekkhotell_last", "int2", true},
            {"ansatt", "an_dekkhotell_vare_bobil", "int2", true},
            {"ansatt", "an_dekkhotell_anlegg", "int2", true},
            {"ansatt", "an_dekkhotell_annet", "int2", true},
            {"ansatt", "an_dekkhotell_slottid", "int4", true},
            {"innstill", "in_dekkhotell_ordrelinje_kopi", "int2", true},
            {"innstill", "in_dekkhotell_kapasitet", "int4", true},
            {"innstill", "in_dekkhotell_velkomstmelding", "vc640", true},
            {"innstill", "in_stempling_oppdater", "int2", true},
            {"innstill", "in_sjekk_kreditt", "int2", true},
            {"innstill", "in_adm_passord", "vc255", true},
            {"innstill", "in_oreavrunding", "int2", true},
            {"innstill", "in_hokas_login", "vc255", true},
            {"monteringsvare", "mo_vis_dekkhotell", "int2", true},
            {"kunde", "ku_kredittgrense", "float8", true},
            {"bestilling", "be_pono", "int4", true},
        };
        // The row name is formed as table.column, which keeps it unique and lets a failure, or a
        // run limited to one row, point at a single column.
        for (const C &c : cols)
            QTest::addRow("%s.%s", c.t, c.c) << QString::fromLatin1(c.t) << QString::fromLatin1(c.c)
                                             << QString::fromLatin1(c.type) << c.n;
    }

    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, nullable);
        testsupport::TestDatabase &tdb = katalog();
        // For a column with a domain the catalogue reports the underlying type as udt_name, so
        // domain_name is asked first: a vc10 column gives "vc10", whereas a plain int4 column has
        // no domain and falls back to "int4". Restricting the query to current_schema() keeps a
        // table of the same name in another schema out of the answer.
        QSqlQuery q = tdb.connection().exec(
            QStringLiteral("select coalesce(domain_name::text, udt_name::text), is_nullable = 'YES' "
                           "from information_schema.columns where table_schema = current_schema() "
                           "and table_name = :t and column_name = :c"),
            P({{"t", table}, {"c", column}}));
        // next() both moves to the row that the comparisons below read and reveals a missing
        // column, for which the query returns no row.
        QVERIFY2(q.next(), qPrintable(table + QLatin1Char('.') + column + QStringLiteral(" mangler")));
        if (type == QLatin1String("vc640")) // no domain of that width: a checked citext
            QVERIFY(q.value(0).toString() == type || q.value(0).toString() == QLatin1String("citext"));
        else
            QCOMPARE(q.value(0).toString(), type);
        QCOMPARE(q.value(1).toBool(), nullable);
    }

    // The expected value is the text of the default expression in the catalogue, not an inserted
    // value. A default of 0 is reported as "0", while one declared as a quoted and cast literal
    // would be reported with its quotes and cast, and would not match.
    void defaults_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("dhr_tpms") << "dekkhotellreservasjon" << "dhr_tpms" << "0";
        QTest::newRow("dhr_runflat") << "dekkhotellreservasjon" << "dhr_runflat" << "0";
        QTest::newRow("dhr_monster_oppdatert") << "dekkhotellreservasjon" << "dhr_monster_oppdatert" << "0";
        QTest::newRow("dhd_tpms_ok") << "dekkhotelldekk" << "dhd_tpms_ok" << "1";
        QTest::newRow("dho_sesongvare") << "dekkhotellordrelinje" << "dho_sesongvare" << "1";
        QTest::newRow("in_sjekk_kreditt") << "innstill" << "in_sjekk_kreditt" << "0";
        QTest::newRow("in_oreavrunding") << "innstill" << "in_oreavrunding" << "1";
    }

    void defaults()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        testsupport::TestDatabase &tdb = katalog();
        // A column without a default has NULL here, which text() turns into an empty string, so a
        // lost default fails the comparison too. The effect of some of these defaults on real rows
        // is tested in tyreHotelIntegrity().
        QCOMPARE(text(tdb.connection(),
                      QStringLiteral("select column_default from information_schema.columns "
                                     "where table_schema = current_schema() and table_name = :t "
                                     "and column_name = :c"),
                      P({{"t", table}, {"c", column}})),
                 value);
    }

    // The row names are labels for the report; the test does not look at index names. What counts
    // is the exact column list in index order, so "st_or_id,st_an_id" is not satisfied by an index
    // on the same two columns the other way round.
    void indexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("DEKKHOTELLAVTALE_REGNR_STATUS") << "dekkhotellavtale" << "dha_regnr,dha_status";
        QTest::newRow("DEKKHOTELLRESERVASJON_STATUS") << "dekkhotellreservasjon" << "dhr_status";
        QTest::newRow("IX_STEMPLING") << "stempling" << "st_or_id,st_an_id";
        QTest::newRow("appointments per employee") << "avtalebok" << "ab_an_id,ab_fra";
    }

    void indexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        testsupport::TestDatabase &tdb = katalog();
        // indkey lists the column numbers of an index. Unnesting it with ordinality keeps each
        // column's position, and the names are joined in that position's order. An index part that
        // is an expression has column number 0, finds no partner in pg_attribute and drops out of
        // the list. The equality also rejects an index that has further columns behind the wanted
        // ones.
        const QVariant found = tdb.connection().scalar(
            QStringLiteral("select 1 from pg_index i join pg_class t on t.oid = i.indrelid "
                           "where t.relname = :t and (select string_agg(a.attname, ',' order by k.n) "
                           "  from unnest(i.indkey) with ordinality k(attnum, n) "
                           "  join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum) = :c"),
            P({{"t", table}, {"c", columns}}));
        // The query selects a constant because only the existence of a row matters. Without a
        // matching index the scalar is invalid, and the message names the table and the columns
        // looked for.
        QVERIFY2(found.isValid(), qPrintable(table + QLatin1Char('(') + columns + QLatin1Char(')')));
    }

    void registrationPrefixSearchUsesAnIndex()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The planner weighs an index against reading the whole table, so the table needs enough
        // rows to make the index pay, and ANALYZE to give it current statistics. With a handful of
        // rows or without statistics a sequential scan could win although the index is there.
        c.execScript(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (10, 'Ola');"
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
            " select i, 10, 'AB' || lpad(i::text, 5, '0'), localtimestamp, 1 from generate_series(1, 2000) i;"
            "analyze dekkhotellavtale"));
        // EXPLAIN cannot be prepared; the plan of the literal is the one that matters.
        QSqlQuery q(c.database());
        // The form of the condition is part of what is tested. An index on an expression can serve
        // a search only if the query uses the same expression, so rewriting lower(dha_regnr::text)
        // here, or in a search that relies on the index, can cost the index scan.
        QVERIFY(q.exec(QStringLiteral(
            "explain select dha_id from dekkhotellavtale where lower(dha_regnr::text) like 'ab0012%'")));
        // EXPLAIN returns one row per line of the plan. They are joined so that the index name can
        // be found on whichever line it stands, and so that a failure prints the whole plan.
        QString plan;
        while (q.next())
            plan += q.value(0).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(QLatin1String("ix_dekkhotellavtale_regnr_prefix")), qPrintable(plan));
        // The numbers are padded to five digits, so the prefix 0012 covers 00120 to 00129, ten
        // rows. AB00012 has one more zero in front and does not match. This confirms that the
        // search finds the right rows as well as using the index.
        QCOMPARE(text(c, QStringLiteral("select count(*) from dekkhotellavtale where lower(dha_regnr::text) like 'ab0012%'")),
                 QStringLiteral("10"));
    }

    void seedRows()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // Joining all rows in sort order checks the content, the number and the order of the
        // colours in one comparison: a missing, additional or moved row changes the text. The
        // order matters beyond display, since step 238 translates old colour places into these
        // codes.
        QCOMPARE(text(c, QStringLiteral(
                     "select string_agg(af_fargekode || ' ' || af_fargenavn || ' ' || af_beskrivelse, '|' "
                     "order by af_sortering) from avtalefarger")),
                 QStringLiteral("16777215 Hvit Normal tidsbestemt avtale|"
                                "15780518 Blå Bilen står utenfor|"
                                "255 Rød Bilen er påbegynt i hallen|"
                                "65535 Gul Venter på deler / deler i bestilling|"
                                "65280 Lime Bil ferdig, men ikke hentet/fakturert|"
                                "12632256 Sølvgrå Varer klare for plukking|"
                                "4158897 Brun Kunde står i butikken og venter"));
        QCOMPARE(text(c, QStringLiteral("select dk_beskrivelse from dokumentkategori where dk_id = 5")),
                 QStringLiteral("E-post"));
        // The pattern leaves the start of the address open and fixes the path and the query.
        // <REGNR> is literal text in the stored row, not something this test fills in. The count
        // must be exactly one, so a link seeded twice fails as well.
        QCOMPARE(text(c, QStringLiteral("select count(*) from link where li_friendlyname = "
                                        "'Vegvesen EU kontrollfrist' and li_url like "
                                        "'%/kjoretoy/Eie+og+vedlikeholde/EU-kontroll/Kontrollfrist?"
                                        "registreringsnummer=<REGNR>'")),
                 QStringLiteral("1"));
    }

    // Periods, wheels and lines hang together as the foreign keys say: wheels and
    // lines go with their period, a period keeps its agreement and its location.
    void tyreHotelIntegrity()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // Parents are inserted before their children: customer, article and location, then the
        // agreement, the period, and last the wheel and the line. The period refers to 'a-01' and
        // the line to 'dh-lager' although the parents are stored in capitals, so the script itself
        // fails if the foreign keys compare case. The columns dhd_tpms_ok, dho_sesongvare and
        // dhr_tpms are left out on purpose, for the defaults to fill.
        c.execScript(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (10, 'Ola Nordmann');"
            "insert into vare (va_id) values ('DH-LAGER');"
            "insert into dekkhotellokasjon (dhl_id, dhl_navn) values ('A-01', 'Reol A');"
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
            "  values (1, 10, 'AB12345', localtimestamp, 1);"
            "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_status, dhr_dhl_id, dhr_av_ku_id) "
            "  values (5, 1, localtimestamp, 1, 'a-01', 100);"
            "insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, dhd_profil, dhd_merke, "
            "  dhd_monster, dhd_sommer, dhd_pigg, dhd_type) values (7, 5, 205, 16, 55, '-', 0, 1, 0, '-');"
            "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_antall, dho_pris) "
            "  values (8, 5, 'dh-lager', 1, 400);"));
        // Location codes and article numbers compare without regard to case.
        QCOMPARE(text(c, QStringLiteral("select dhd_tpms_ok || '/' || dho_sesongvare || '/' || dhr_tpms "
                                        "from dekkhotelldekk, dekkhotellordrelinje, dekkhotellreservasjon "
                                        "where dhd_id = 7 and dho_id = 8 and dhr_id = 5")),
                 QStringLiteral("1/1/0"));

        // 23503 is PostgreSQL's code for a foreign key violation. Comparing the code and not
        // merely the fact of a failure makes sure that the statement was refused for this reason,
        // and not for a missing column or a NULL. These checks need period 5 and its agreement in
        // place, so they come before the period is renumbered and deleted.
        const QString fk = QStringLiteral("23503");
        QCOMPARE(failure(c, QStringLiteral("delete from dekkhotellokasjon where dhl_id = 'A-01'")), fk);
        QCOMPARE(failure(c, QStringLiteral("delete from dekkhotellavtale where dha_id = 1")), fk);
        QCOMPARE(failure(c, QStringLiteral("update dekkhotellreservasjon set dhr_dhl_id = 'B-99' where dhr_id = 5")), fk);
        // There is no period 99. All the other columns are given values, so that the foreign key
        // is the only rule the row breaks.
        QCOMPARE(failure(c, QStringLiteral("insert into dekkhotelldekk (dhd_id, dhd_dhr_id, dhd_bredde, dhd_hoyde, "
                                           "dhd_profil, dhd_merke, dhd_monster, dhd_sommer, dhd_pigg, dhd_type) "
                                           "values (9, 99, 1, 1, 1, '-', 0, 1, 0, '-')")), fk);
        // A missing location or receipt date is refused by the database.
        QCOMPARE(failure(c, QStringLiteral("insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, "
                                           "dhr_av_ku_id) values (6, 1, localtimestamp, 100)")),
                 QStringLiteral("23502"));

        // Renumbering a period carries its wheels and lines; deleting it removes them.
        c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_id = 50 where dhr_id = 5"));
        // Both children followed the parent from 5 to 50 without being updated themselves, which
        // shows that the keys cascade on update. Contrast the keys to customers, articles and
        // employees in crossAreaKeys(), where a renumbering is refused.
        QCOMPARE(text(c, QStringLiteral("select (select dhd_dhr_id from dekkhotelldekk where dhd_id = 7) || ',' || "
                                        "(select dho_dhr_id from dekkhotellordrelinje where dho_id = 8)")),
                 QStringLiteral("50,50"));
        c.exec(QStringLiteral("delete from dekkhotellreservasjon where dhr_id = 50"));
        // Each table held one row before the delete. As counts cannot be negative, a sum of 0
        // proves that both tables are empty.
        QCOMPARE(text(c, QStringLiteral("select (select count(*) from dekkhotelldekk) + "
                                        "(select count(*) from dekkhotellordrelinje)")),
                 QStringLiteral("0"));
    }

    // Keys into other areas' tables behave as foreign keys: no child without its
    // parent, no parent removed or renumbered under its children.
    void crossAreaKeys_data()
    {
        // Each row is one statement and the SQLSTATE it must end with; an empty state means that
        // it must succeed. The statements rely on the rows that crossAreaKeys() inserts: customer
        // 10, article DH-LAGER and employees 1 and 2 are in use, customer 11, article ANNEN and
        // employee 3 are not, and id 99 does not exist. Refusals are paired with permitted
        // counterparts, so that a rule that blocks too much is noticed too.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("state");
        const QString fk = QStringLiteral("23503");
        QTest::newRow("agreement of an unknown customer")
            << "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
               "values (2, 99, '-', localtimestamp, 0)" << fk;
        // A foreign key does not check a NULL, so this case is caught by the NOT NULL rule and has
        // 23502 instead of 23503.
        QTest::newRow("agreement without a customer")
            << "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
               "values (2, null, '-', localtimestamp, 0)" << "23502";
        QTest::newRow("agreement moved to an unknown customer")
            << "update dekkhotellavtale set dha_ku_id = 99 where dha_id = 1" << fk;
        QTest::newRow("agreement moved to another customer")
            << "update dekkhotellavtale set dha_ku_id = 11 where dha_id = 1" << QString();
        QTest::newRow("customer with an agreement deleted") << "delete from kunde where ku_id = 10" << fk;
        QTest::newRow("customer with an agreement renumbered")
            << "update kunde set ku_id = 12 where ku_id = 10" << fk;
        // The row has children, but the update leaves its key alone. It must pass, otherwise no
        // customer with an agreement could be edited.
        QTest::newRow("customer with an agreement renamed")
            << "update kunde set ku_navn = 'Kari' where ku_id = 10" << QString();
        QTest::newRow("customer without agreements deleted") << "delete from kunde where ku_id = 11" << QString();
        QTest::newRow("line of an unknown article")
            << "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id) values (9, 5, 'FINNES-IKKE')" << fk;
        // The stored article is 'DH-LAGER'. The reference must be accepted in lower case, as
        // article numbers are compared without regard to case across the area boundary as well.
        QTest::newRow("line of an article in another case")
            << "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id) values (9, 5, 'dh-lager')"
            << QString();
        QTest::newRow("article on a line deleted") << "delete from vare where va_id = 'DH-LAGER'" << fk;
        QTest::newRow("article on a line renumbered")
            << "update vare set va_id = 'DH-NY' where va_id = 'DH-LAGER'" << fk;
        QTest::newRow("article without lines deleted") << "delete from vare where va_id = 'ANNEN'" << QString();
        QTest::newRow("message from an unknown employee")
            << "insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt) values (2, 99, 1, localtimestamp)"
            << fk;
        QTest::newRow("message to an unknown employee")
            << "insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt) values (2, 1, 99, localtimestamp)"
            << fk;
        QTest::newRow("message without a recipient")
            << "insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt) values (2, 1, null, localtimestamp)"
            << "23502";
        // Employee 2 is the sender and employee 1 the recipient of the one message, so this row
        // and the next test the two keys of the message table separately.
        QTest::newRow("sender of a message deleted") << "delete from ansatt where an_id = 2" << fk;
        QTest::newRow("recipient of a message renumbered") << "update ansatt set an_id = 20 where an_id = 1" << fk;
        QTest::newRow("employee without messages deleted") << "delete from ansatt where an_id = 3" << QString();
    }

    void crossAreaKeys()
    {
        QFETCH(QString, statement);
        QFETCH(QString, state);
        // A fresh database for each row is needed because several of the statements succeed and
        // change the rows that the other cases depend on.
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral(
            "insert into kunde (ku_id, ku_navn) values (10, 'Ola'), (11, 'Per');"
            "insert into vare (va_id) values ('DH-LAGER'), ('ANNEN');"
            "insert into ansatt (an_id, an_navn) values (1, 'Anne'), (2, 'Bjørn'), (3, 'Cato');"
            "insert into dekkhotellokasjon (dhl_id) values ('A-01');"
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) "
            "  values (1, 10, 'AB12345', localtimestamp, 1);"
            "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, dhr_av_ku_id) "
            "  values (5, 1, localtimestamp, 'A-01', 100);"
            "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id) values (8, 5, 'DH-LAGER');"
            "insert into beskjeder (bsk_id, bsk_fra_an_id, bsk_til_an_id, bsk_sendt, bsk_melding) "
            "  values (1, 2, 1, localtimestamp, 'Ring kunden');"));
        QCOMPARE(failure(c, statement), state);
    }

    // What the steps do to the rows of a database that is older than they are: each
    // case takes a table back to before its step, with rows, and runs the step again.
    void upgradeOfExistingRows_data()
    {
        // A case consists of the SQL that takes a finished database back, the step files to run
        // (without .sql), a query that returns one text, and the text expected. The rows have to
        // be in the table before the step runs, because what is tested is the value the step gives
        // to existing rows, not the default for later ones.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        // Common start for the cases that need an agreement. The customer's mobile number and
        // e-mail address are there for step 222, which copies them to the agreement.
        const QString agreements = QStringLiteral(
            "insert into kunde (ku_id, ku_navn, ku_mobil, ku_epost) values (10, 'Ola', '91234567', 'ola@example.no');"
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status) values "
            " (1, 10, 'AB12345', localtimestamp, 1);");
        // With the three columns dropped, the agreement looks as it did before the step.
        // Afterwards recall and vehicle kind are both 1, while dha_pigg stays NULL; the query
        // shows it as a dash, since a NULL would otherwise blank the whole text.
        QTest::newRow("201 recall on, passenger car")
            << QString(agreements + QStringLiteral(
                   "alter table dekkhotellavtale drop column dha_innkalling, drop column dha_biltype, drop column dha_pigg;"))
            << QStringList{QStringLiteral("201_lbBiltypeInnkalling")}
            << "select dha_innkalling || ' ' || dha_biltype || ' ' || coalesce(dha_pigg::text, '-') from dekkhotellavtale"
            << "1 1 -";
        // The steps must run in this order: 222 brings the dropped columns back and fills them
        // from the customer, and the two later ones run on its result. The number and address have
        // to survive all three, and the call-in type of the old agreement ends as 0.
        QTest::newRow("222 letter, the customer's number and address")
            << QString(agreements + QStringLiteral(
                   "alter table dekkhotellavtale drop column dha_innkallingtype, drop column dha_innkalling_mobil,"
                   " drop column dha_innkalling_epost, drop column dha_avbalansering;"))
            << QStringList{QStringLiteral("222_lbDHInnkallingTypeEtc"),
                           QStringLiteral("282_lbDekkhotellDekkKommentarOgUtvidEpost"),
                           QStringLiteral("298_lbDekkhotellEpost")}
            << "select dha_innkallingtype || ' ' || dha_innkalling_mobil || ' ' || dha_innkalling_epost from dekkhotellavtale"
            << "0 91234567 ola@example.no";
        // The period is inserted after the column has been dropped, since the finished table would
        // refuse it without a department. The step then has to add the column, fill it from
        // in_av_ku_id (300 here) and forbid NULL, in that order, because NOT NULL cannot be set
        // while a row is still empty. The check reads both the value and is_nullable, hence "300
        // NO".
        QTest::newRow("185 the shop's lowest department")
            << QString(agreements + QStringLiteral(
                   "insert into dekkhotellokasjon (dhl_id) values ('A-01');"
                   "alter table dekkhotellreservasjon drop column dhr_av_ku_id;"
                   "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id) "
                   " values (5, 1, localtimestamp, 'A-01');"
                   "update innstill set in_av_ku_id = 300;"))
            << QStringList{QStringLiteral("185_lbLagerDekkhotellKredittgrense")}
            << "select dhr_av_ku_id || ' ' || (select is_nullable from information_schema.columns "
               "where table_name = 'dekkhotellreservasjon' and column_name = 'dhr_av_ku_id') from dekkhotellreservasjon"
            << "300 NO";
        QTest::newRow("319 lines below 750 are seasonal")
            << QString(agreements + QStringLiteral(
                   "insert into vare (va_id) values ('LAGER'), ('FELG');"
                   "insert into dekkhotellokasjon (dhl_id) values ('A-01');"
                   "insert into dekkhotellreservasjon (dhr_id, dhr_dha_id, dhr_dato_inn, dhr_dhl_id, dhr_av_ku_id) "
                   " values (5, 1, localtimestamp, 'A-01', 100);"
                   "alter table dekkhotellordrelinje drop column dho_sesongvare;"
                   "insert into dekkhotellordrelinje (dho_id, dho_dhr_id, dho_va_id, dho_pris) values "
                   " (1, 5, 'LAGER', 500), (2, 5, 'FELG', 750);"))
            << QStringList{QStringLiteral("319_lbDH_TPMS_Plass_Prod")}
            << "select string_agg(dho_id || '=' || coalesce(dho_sesongvare::text, '-'), ' ' order by dho_id) || ' ' || "
               "(select column_default from information_schema.columns where table_name = 'dekkhotellordrelinje' "
               "and column_name = 'dho_sesongvare') from dekkhotellordrelinje"
            << "1=1 2=- 1";
        // The clock-in is inserted while both columns are missing, as an older shop would have it.
        // The query has no coalesce: if either column were still NULL after the three steps, the
        // joined text would be NULL and the comparison would fail.
        QTest::newRow("229-232 job type and article of older clock-ins")
            << QStringLiteral("alter table stempling drop column st_type_id, drop column st_va_id;"
                              "insert into stempling (st_id, st_or_id, st_an_id, st_start) values (1, 500, 7, localtimestamp);")
            << QStringList{QStringLiteral("229_lbDokKatEpostOgStempling"), QStringLiteral("231_lbStemplingVaId"),
                           QStringLiteral("232_lbFiksStemplingTypeId")}
            << "select st_type_id || ' ' || st_va_id from stempling"
            << "1 7";
        // Older appointments hold the place of a colour in the list, counted from 0. Place 0
        // becomes 16777215, 1 becomes 15780518, 4 becomes 65280 and 6 becomes 4158897, the first,
        // second, fifth and seventh colour of the seed rows. An appointment without a colour gets
        // the first one. The 7 at the end is the number of rows in the rebuilt colour table.
        QTest::newRow("238 colour places become colours")
            << QStringLiteral("drop table avtalefarger;"
                              "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_farge) values "
                              " (1, 1, -1, localtimestamp, localtimestamp, 0), (2, 1, -1, localtimestamp, localtimestamp, null),"
                              " (3, 1, -1, localtimestamp, localtimestamp, 1), (4, 1, -1, localtimestamp, localtimestamp, 4),"
                              " (5, 1, -1, localtimestamp, localtimestamp, 6);")
            << QStringList{QStringLiteral("238_lbAvtaleFarger"), QStringLiteral("275_lbAvtaleFargeSMS")}
            << "select string_agg(ab_farge::text, ' ' order by ab_id) || ' ' || (select count(*) from avtalefarger) "
               "from avtalebok"
            << "16777215 16777215 15780518 65280 4158897 7";
        // One appointment meets all conditions and the others miss one each: order 2 lies in the
        // past, order 3 has status 2, and appointment 4 has no order. Only appointment 1 gets the
        // alarm and an ab_sms of 1. The two days of distance keep the result independent of the
        // time at which the test runs.
        QTest::newRow("107 reminders of coming service offers")
            << QStringLiteral("alter table avtalebok drop column ab_sms;"
                              "insert into ordre (or_id, or_fra_av_ku_id, or_dato, or_status) values "
                              " (1, 100, localtimestamp + interval '2 days', 0), (2, 100, localtimestamp - interval '2 days', 0),"
                              " (3, 100, localtimestamp + interval '2 days', 2);"
                              "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til, ab_alarm) values "
                              " (1, 1, 1, localtimestamp, localtimestamp, 0), (2, 1, 2, localtimestamp, localtimestamp, 0),"
                              " (3, 1, 3, localtimestamp, localtimestamp, 0), (4, 1, -1, localtimestamp, localtimestamp, 0);")
            << QStringList{QStringLiteral("107_lbSMSAvtaleFiks")}
            << "select string_agg(ab_id || '=' || ab_alarm || '/' || coalesce(ab_sms::text, '-'), ' ' order by ab_id) "
               "from avtalebok"
            << "1=1/1 2=0/- 3=0/- 4=0/-";
        // CASCADE lets the column go even if other database objects depend on it. The step then
        // takes its value from the resource flag: employee 1 is a resource and gets 1, employee 2
        // is not and gets 0. The query is limited to the two employees inserted here.
        QTest::newRow("349 existing resources take recall bookings")
            << QStringLiteral("alter table ansatt drop column an_dekkhotellinnkalling cascade;"
                              "insert into ansatt (an_id, an_navn, an_dekkhotell_ressurs) values (1, 'Løft', 1), (2, 'Mek', 0);")
            << QStringList{QStringLiteral("349_lbAnsattDekkhotellinnkalling")}
            << "select string_agg(an_id || '=' || an_dekkhotellinnkalling, ' ' order by an_id) from ansatt where an_id < 3"
            << "1=1 2=0";
    }

    void upgradeOfExistingRows()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // The database starts out fully upgraded, and this script removes just what the step under
        // test is to add. The remainder of the step file therefore meets objects that already
        // exist, so a step used here has to tolerate being run a second time.
        c.execScript(before);
        const QDir dir(QStringLiteral(MOLVEX_SOURCE_DIR "/db/steps"));
        // The files are read from the source tree and run in the order of the list, which is the
        // order of their numbers. A step that throws ends the test before the check.
        for (const QString &step : steps)
            runScript(c, dir.filePath(step + QStringLiteral(".sql")));
        QCOMPARE(text(c, check), expected);
    }

    void recallEmailWidth()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        c.execScript(QStringLiteral("insert into kunde (ku_id, ku_navn) values (10, 'Ola')"));
        // The address is generated in the database with repeat(), so the same statement can test
        // both sides of the limit by changing :n. The ids differ, so the second insert cannot fail
        // on a duplicate agreement.
        const QString insert = QStringLiteral(
            "insert into dekkhotellavtale (dha_id, dha_ku_id, dha_regnr, dha_dato, dha_status, dha_innkalling_epost) "
            "values (:id, 10, '-', localtimestamp, 0, repeat('a', :n))");
        // 1500 characters are the longest address accepted and 1501 the first refused. The code
        // 23514 is a check violation: the limit is a check constraint on the column, not the
        // length of a varchar type, which would report another code.
        QCOMPARE(failure(c, insert, P({{"id", 1}, {"n", 1500}})), QString());
        QCOMPARE(failure(c, insert, P({{"id", 2}, {"n", 1501}})), QStringLiteral("23514"));
    }

    void counter()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // A name that has not been used before gets its own counter, starting at 1. The second
        // call writes the name in lower case and leaves out the description, and must continue the
        // same counter with 2.
        QCOMPARE(c.scalar(QStringLiteral("select spgetid('DHX_TEST', 'Prøve')")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select spgetid('dhx_test')")).toInt(), 2);
        // li_nesteid holds the number to be handed out next, not the last one used: after 1 and 2
        // it is 3. Name and description are still those of the call that created the counter.
        QCOMPARE(text(c, QStringLiteral("select li_navn || ' ' || li_nesteid || ' ' || li_forklaring "
                                        "from ledigid where li_navn = 'DHX_TEST'")),
                 QStringLiteral("DHX_TEST 3 Prøve"));
        // The recall and the appointment book share one appointment counter.
        c.exec(QStringLiteral("insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('AB_ID', 40, 'Avtalebok') "
                              "on conflict (li_navn) do update set li_nesteid = 40"));
        // The stored 40 is itself handed out and then raised to 41. A function that raised first
        // and returned afterwards would skip a number here.
        QCOMPARE(c.scalar(QStringLiteral("select spgetid('ab_id')")).toInt(), 40);
        QCOMPARE(c.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = 'AB_ID'")).toInt(), 41);
    }

    // The expected lists follow from the flags set in addResources(). Both resources take
    // passenger cars (kind 1), only resource 2 takes vans (kind 2), and neither takes lorries
    // (kind 3). A kind without a flag, such as 7, must give an empty list and not an error.
    void resources_data()
    {
        QTest::addColumn<int>("carType");
        QTest::addColumn<int>("department");
        QTest::addColumn<QString>("resources");
        QTest::newRow("passenger car") << 1 << 100 << "1,2";
        QTest::newRow("van / SUV") << 2 << 100 << "2";
        QTest::newRow("lorry: nobody") << 3 << 100 << "";
        QTest::newRow("other department") << 1 << 200 << "";
        QTest::newRow("kind outside 1-6") << 7 << 100 << "";
    }

    void resources()
    {
        QFETCH(int, carType);
        QFETCH(int, department);
        QFETCH(QString, resources);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // Employee 4 has left (an_sluttet 1) and employee 5 does not take recalls
        // (an_dekkhotellinnkalling 0). Apart from that both would qualify for a passenger car in
        // department 100, so each tests one condition alone.
        c.execScript(QStringLiteral(
            "insert into ansatt (an_id, an_navn, an_sluttet, an_dekkhotell_ressurs, an_dekkhotellinnkalling, "
            "  an_av_ku_id, an_dekkhotell_person) values (4, 'Sluttet', 1, 1, 1, 100, 1), "
            "  (5, 'Ikke innkalling', 0, 1, 0, 100, 1)"));
        // The ids are joined without an ORDER BY, so the expected "1,2" also pins the order in
        // which getresources returns them. The coalesce turns the NULL that string_agg gives for
        // no rows into the empty text of the data rows.
        QCOMPARE(text(c, QStringLiteral("select coalesce(string_agg(an_id::text, ','), '') from getresources(:k, :d)"),
                      P({{"k", carType}, {"d", department}})),
                 resources);
    }

    void openingHours()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // Each open day becomes a piece such as "04 08:00-16:00". A closed day has no row in the
        // function's result, so it is simply absent from the text: the weekend of 9 and 10 January
        // does not appear at first.
        const QString days = QStringLiteral(
            "select string_agg(to_char(date, 'DD') || ' ' || to_char(opens, 'HH24:MI') || '-' || "
            "to_char(closes, 'HH24:MI'), ', ' order by date) from spgetdayopeninghours('2027-01-04', '2027-01-10', 1)");
        // 4 January 2027 is a Monday.
        QCOMPARE(text(c, days), QStringLiteral("04 08:00-16:00, 05 08:00-16:00, 06 08:00-16:00, "
                                               "07 08:00-16:00, 08 08:00-16:00"));
        // Five days of eight hours make 40; the closed weekend adds nothing.
        QCOMPARE(c.scalar(QStringLiteral("select spgettotalworkhours('2027-01-04', '2027-01-10', 1)")).toDouble(), 40.0);
        // A deviating Saturday opens the day; a closed Wednesday (a holiday) drops it.
        c.execScript(QStringLiteral(
            "insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values "
            " (1, '2027-01-09 10:00', '2027-01-09 14:00'), (1, '2027-01-06 00:00', '2027-01-06 00:00'),"
            " (2, '2027-01-05 09:00', '2027-01-05 12:00')"));
        // The deviating hours replace the weekly ones for their date. Wednesday the 6th, with
        // start and end both 00:00, disappears, and Saturday the 9th appears with its own times.
        // The shorter Tuesday belongs to employee 2 and must not touch the 5th of employee 1.
        QCOMPARE(text(c, days), QStringLiteral("04 08:00-16:00, 05 08:00-16:00, 07 08:00-16:00, "
                                               "08 08:00-16:00, 09 10:00-14:00"));
        // 40 hours less the 8 of Wednesday plus the 4 of Saturday make 36.
        QCOMPARE(c.scalar(QStringLiteral("select spgettotalworkhours('2027-01-04', '2027-01-10', 1)")).toDouble(), 36.0);
        // An employee without working hours has days without times, which no slot uses.
        QCOMPARE(text(c, QStringLiteral("select count(*) || ' ' || count(opens) from "
                                        "spgetdayopeninghours('2027-01-04', '2027-01-10', 9)")),
                 QStringLiteral("7 0"));
        QCOMPARE(c.scalar(QStringLiteral("select spgettotalworkhours('2027-01-04', '2027-01-10', 9)")).toDouble(), 0.0);
        // The range covers the whole week, so only the missing times can be the reason that there
        // is no slot. The search has to treat a day with NULL times as unusable instead of as open
        // all day.
        QCOMPARE(slot(c, 9, QStringLiteral("2027-01-04 00:00"), QStringLiteral("2027-01-10 23:45"), 30, -1),
                 QStringLiteral("-"));
        // Both ends of the range belong to the result: 1 January to 31 December of a year without
        // a leap day gives 365 dates. A range whose end precedes its start gives no dates and no
        // error.
        QCOMPARE(text(c, QStringLiteral("select count(*) from getdates('2027-01-01', '2027-12-31')")),
                 QStringLiteral("365"));
        QCOMPARE(text(c, QStringLiteral("select count(*) from getdates('2027-01-02', '2027-01-01')")),
                 QStringLiteral("0"));
    }

    // The cases walk along the edges of the slot rule. An appointment blocks a slot from S to E
    // with pause p if it ends after S - p and starts no later than E + p. A pause of -1 shrinks
    // the tested span by a minute at both ends, which is what allows a slot to touch its
    // neighbour.
    void availableSlot_data()
    {
        QTest::addColumn<QString>("appointments"); // "from-to;from-to" on Monday 4 January 2027
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pause");
        QTest::addColumn<QString>("breakStart");
        QTest::addColumn<QString>("breakEnd");
        QTest::addColumn<QString>("expected");
        // The time of day in both limits also narrows every single day. 00:00 and 23:45 lie
        // outside the opening hours of 08:00 to 16:00, so with these two values only the dates
        // have an effect.
        const QString mon = QStringLiteral("2027-01-04 00:00");
        const QString week = QStringLiteral("2027-01-10 23:45");
        QTest::newRow("empty day: opening") << "" << mon << week << 30 << 30 << "" << "" << "2027-01-04 08:00";
        // At 08:55 the appointment still ends after 08:56 and blocks. At 09:00 it would have to
        // end after 09:01 to block, so 09:00 is the first free step.
        QTest::newRow("pause -1: touching an appointment that ends at S")
            << "08:00-09:00" << mon << week << 30 << -1 << "" << "" << "2027-01-04 09:00";
        QTest::newRow("pause -1: touching one that starts at E")
            << "08:30-09:00" << mon << week << 30 << -1 << "" << "" << "2027-01-04 08:00";
        // The slot 08:00 to 08:30 fails because the appointment starts at 08:30, which is not
        // later than E + 0. The next free start is 09:00, since an appointment ending at S does
        // not end after S. With pause 0 touching is thus refused at the slot's end but accepted at
        // its start.
        QTest::newRow("pause 0: one that starts at E blocks")
            << "08:30-09:00" << mon << week << 30 << 0 << "" << "" << "2027-01-04 09:00";
        // The appointment's end at 09:00 must not be later than S - 15 minutes, which first holds
        // at 09:15.
        QTest::newRow("pause around appointments")
            << "08:00-09:00" << mon << week << 30 << 15 << "" << "" << "2027-01-04 09:15";
        // From 11:20 the slot would run to 11:40 and into the break that starts at 11:30. Later
        // steps before noon begin or end inside the break, so the search arrives at 12:00: the end
        // of the break is itself a permitted start.
        QTest::newRow("slot never straddles a break")
            << "08:00-11:20" << mon << week << 20 << -1 << "11:30" << "12:00" << "2027-01-04 12:00";
        // 11:10 plus 20 minutes is exactly 11:30. The slot and the break share only that instant,
        // which does not count as an overlap.
        QTest::newRow("slot may end at the break")
            << "08:00-11:10" << mon << week << 20 << -1 << "11:30" << "12:00" << "2027-01-04 11:10";
        QTest::newRow("full day moves to the next")
            << "08:00-16:00" << mon << week << 30 << -1 << "" << "" << "2027-01-05 08:00";
        // 15:40 plus 30 minutes would be 16:10, after closing. The next case moves the
        // appointment's end to 15:30, where the slot ends exactly at 16:00 and is still accepted.
        QTest::newRow("slot must end by closing time")
            << "08:00-15:40" << mon << week << 30 << -1 << "" << "" << "2027-01-05 08:00";
        QTest::newRow("last slot of the day")
            << "08:00-15:30" << mon << week << 30 << -1 << "" << "" << "2027-01-04 15:30";
        // Monday is full, and Tuesday opens at 08:00, but the 10:00 of the start limit applies to
        // Tuesday too. The search does not treat the limit as one point in time after which
        // everything is open.
        QTest::newRow("time of day of the start limits every day")
            << "08:00-16:00" << "2027-01-04 10:00" << week << 30 << -1 << "" << "" << "2027-01-05 10:00";
        // The end limit of 09:00 leaves the hour from 08:00 to 09:00 on each day. That is shorter
        // than the 90 minutes asked for, so there is no slot even on the empty days of the range.
        QTest::newRow("time of day of the end limits every day")
            << "08:00-16:00" << mon << "2027-01-10 09:00" << 90 << -1 << "" << "" << "-";
        QTest::newRow("weekend is closed")
            << "" << "2027-01-09 00:00" << "2027-01-10 23:45" << 30 << -1 << "" << "" << "-";
    }

    void availableSlot()
    {
        QFETCH(QString, appointments);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, length);
        QFETCH(int, pause);
        QFETCH(QString, breakStart);
        QFETCH(QString, breakEnd);
        QFETCH(QString, expected);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // Ids are raised before use and so start at 101, which keeps them clear of the fixed id 99
        // of the other resource's appointment.
        int id = 100;
        // Skipping empty parts makes an empty text mean no appointments at all. Each part is split
        // at the hyphen, so it can hold times only; a date with its own hyphens would break it
        // apart.
        for (const QString &a : appointments.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList ft = a.split(QLatin1Char('-'));
            appointment(c, ++id, 1, QStringLiteral("2027-01-04 ") + ft[0], QStringLiteral("2027-01-04 ") + ft[1]);
        }
        // Another resource's appointment never blocks.
        appointment(c, 99, 2, QStringLiteral("2027-01-04 08:00"), QStringLiteral("2027-01-04 16:00"));
        // An empty break text must become an invalid QVariant for slot() to pass NULL. Handed on
        // as it is, the empty string would reach the ::time cast, which rejects it.
        QCOMPARE(slot(c, 1, from, to, length, pause, breakStart.isEmpty() ? QVariant() : QVariant(breakStart),
                      breakEnd.isEmpty() ? QVariant() : QVariant(breakEnd)),
                 expected);
    }

    // Random appointments (overlapping, touching, crossing the day's edges), deviating
    // days, pauses and breaks: the search agrees with the rule read literally.
    void availableSlotAgreesWithTheRule()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        c.execScript(QString::fromUtf8(kReferenceSlot));
        // The seed makes the sequence of random numbers repeatable and must come first in the same
        // session. Appointments start at any minute, not only on the 5-minute steps, and last 0 to
        // 120 minutes. The cases are stored in a table, so a reported case number can be looked up
        // again. A search starts no later than 12:00 on its first day and ends no earlier than
        // 12:00 on its last, so the end never precedes the start.
        c.execScript(QStringLiteral(
            "select setseed(0.42);"
            "insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) values "
            " (1, '2027-03-06 09:00', '2027-03-06 13:00'), (1, '2027-03-03 00:00', '2027-03-03 00:00'),"
            " (1, '2027-03-05 07:00', '2027-03-05 23:00');"
            "insert into avtalebok (ab_id, ab_an_id, ab_or_id, ab_fra, ab_til) "
            " select i, 1, -1, t, t + (random() * 120)::int * interval '1 minute' from "
            " (select i, timestamp '2027-03-01 06:00' + (random() * 6 * 24 * 60)::int * interval '1 minute' t "
            "    from generate_series(1, 120) i) x;"
            "create temp table cases as select c,"
            " (array[10, 20, 30, 45, 60, 90])[1 + floor(random() * 6)::int] len,"
            " (array[-1, 0, 5, 15])[1 + floor(random() * 4)::int] pz,"
            " timestamp '2027-03-01' + (random() * 5)::int * interval '1 day' + (random() * 720)::int * interval '1 minute' f,"
            " case when random() < 0.3 then null else time '10:00' + (random() * 240)::int * interval '1 minute' end b1,"
            " (random() * 60)::int b1len,"
            " case when random() < 0.6 then null else time '13:00' + (random() * 120)::int * interval '1 minute' end b2,"
            " (random() * 45)::int b2len, (random() * 6)::int days, (random() * 600)::int endmins"
            " from generate_series(1, 300) c"));
        // Both functions receive identical arguments from the same row. The coalesce turns a
        // missing slot into a dash on either side, so "no slot" is compared like any other answer,
        // and a difference between NULL and a time is reported.
        QSqlQuery q = c.exec(QStringLiteral(
            "select c, coalesce(a::text, '-'), coalesce(b::text, '-') from (select c, "
            " spgetavailableslot(f, f::date + days + interval '12 hours' + endmins * interval '1 minute', 1, len, pz,"
            "   b1, b1 + b1len * interval '1 minute', b2, b2 + b2len * interval '1 minute') a,"
            " reference_slot(f, f::date + days + interval '12 hours' + endmins * interval '1 minute', 1, len, pz,"
            "   b1, b1 + b1len * interval '1 minute', b2, b2 + b2len * interval '1 minute') b from cases) r"));
        int cases = 0, found = 0;
        while (q.next()) {
            ++cases;
            QCOMPARE(q.value(1).toString(), q.value(2).toString());
            if (q.value(1).toString() != QLatin1String("-"))
                ++found;
        }
        // The comparisons sit inside the loop and prove nothing if it runs too few times. This
        // makes sure that all 300 generated cases were compared.
        QCOMPARE(cases, 300);
        QVERIFY(found > 100 && found < 300); // both outcomes are exercised
    }

    void closedHolidayHasNoSlot()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // A deviating row with start and end both at 00:00 closes an otherwise open Monday for
        // resource 1.
        c.execScript(QStringLiteral("insert into avvikendearbeidstid (aat_an_id, aat_tid_fra, aat_tid_til) "
                                    "values (1, '2027-01-04 00:00', '2027-01-04 00:00')"));
        // The range is that Monday alone, so the answer must be that there is no slot. Extending
        // the range by one day must then give Tuesday's opening, which shows that the closed day
        // is passed over and does not end the search.
        QCOMPARE(slot(c, 1, QStringLiteral("2027-01-04 00:00"), QStringLiteral("2027-01-04 23:45"), 30, -1),
                 QStringLiteral("-"));
        QCOMPARE(slot(c, 1, QStringLiteral("2027-01-04 00:00"), QStringLiteral("2027-01-05 23:45"), 30, -1),
                 QStringLiteral("2027-01-05 08:00"));
    }

    void firstSlotOverResources()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // The function searches over all resources of department 100 that take vehicle kind :k and
        // returns the earliest start together with its resource. Only :k varies between the calls,
        // so the changing results stem from the kind and from the appointment added in between.
        const QString first = QStringLiteral(
            "select coalesce(to_char(slotstart, 'YYYY-MM-DD HH24:MI'), '-') || ' ' || coalesce(resourceid::text, '-') "
            "from spgetfirstslot('2027-01-04 00:00', '2027-01-10 23:45', 30, -1, null, null, null, null, :k, 100)");
        // A tie keeps the resource found first.
        QCOMPARE(text(c, first, P({{"k", 1}})), QStringLiteral("2027-01-04 08:00 1"));
        appointment(c, 101, 1, QStringLiteral("2027-01-04 08:00"), QStringLiteral("2027-01-04 09:00"));
        // Resource 1 is now free from 09:00, but resource 2 still has 08:00. The earlier time must
        // win over the resource found first.
        QCOMPARE(text(c, first, P({{"k", 1}})), QStringLiteral("2027-01-04 08:00 2"));
        // When no resource takes the kind, the start is the far-off date 2099-01-01 and not NULL.
        // A caller therefore has to test resourceid to learn whether a slot was found. The
        // reservation function behaves differently and returns NULL for both, as the next test
        // shows.
        QCOMPARE(text(c, first, P({{"k", 3}})), QStringLiteral("2099-01-01 00:00 -"));
    }

    void reservationBooksPlaceholders()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // The counter is set to 1 whether or not its row exists already, so that the appointment
        // numbers checked below are known exactly.
        c.exec(QStringLiteral("insert into ledigid (li_navn, li_nesteid, li_forklaring) values ('AB_ID', 1, 'Avtalebok') "
                              "on conflict (li_navn) do update set li_nesteid = 1"));
        // Running this query has a side effect: it finds the slot and books it in one go. Two runs
        // with the same parameters therefore give different answers.
        const QString book = QStringLiteral(
            "select coalesce(to_char(slotstart, 'YYYY-MM-DD HH24:MI'), '-') || ' ' || coalesce(resourceid::text, '-') "
            "from spcreatetirehotelreservation('2027-01-04 00:00', '2027-01-10 23:45', 20, -1, "
            "'11:30', '12:00', null, null, :k, 100)");
        // Two van candidates: only resource 2 takes vans; the second lands on the next step.
        QCOMPARE(text(c, book, P({{"k", 2}})), QStringLiteral("2027-01-04 08:00 2"));
        // The first placeholder occupies 08:00 to 08:20. With pause -1 the next one may start
        // right at its end, so the second call gets 08:20.
        QCOMPARE(text(c, book, P({{"k", 2}})), QStringLiteral("2027-01-04 08:20 2"));
        // A kind that no resource takes yields NULL for both start and resource, and must leave no
        // appointment behind, which the next comparison confirms.
        QCOMPARE(text(c, book, P({{"k", 7}})), QStringLiteral("- -"));
        // Placeholders are recognised by order number -10 and their fixed text, unlike the -1 of
        // an ordinary appointment without an order. Exactly two rows are expected, both for
        // resource 2.
        QCOMPARE(text(c, QStringLiteral(
                     "select string_agg(ab_an_id || ' ' || to_char(ab_fra, 'HH24:MI') || '-' || to_char(ab_til, 'HH24:MI') "
                     "|| ' ' || ab_or_id || ' ' || ab_tekst, '|' order by ab_fra) from avtalebok")),
                 QStringLiteral("2 08:00-08:20 -10 Reservert dekkhotellinnkalling|"
                                "2 08:20-08:40 -10 Reservert dekkhotellinnkalling"));
        // The numbers come from the appointment counter of the book.
        QCOMPARE(text(c, QStringLiteral("select string_agg(ab_id::text, ',' order by ab_id) from avtalebok")),
                 QStringLiteral("1,2"));
        // Two bookings used the numbers 1 and 2, so 3 is next. The unsuccessful call in between
        // the checks has not used up a number.
        QCOMPARE(c.scalar(QStringLiteral("select li_nesteid from ledigid where li_navn = 'AB_ID'")).toInt(), 3);
    }

    void centralShopPassesTheNumber()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // Once a central database is named in the settings, the appointment number no longer comes
        // from the shop's own counter, and the caller must supply it.
        c.exec(QStringLiteral("update innstill set in_sentral_database = 'ul_dekk1'"));
        // The counter may have no row yet; the coalesce gives that state the value 0, so it can be
        // compared before and after.
        const QString counter = QStringLiteral("select coalesce((select li_nesteid from ledigid where li_navn = 'AB_ID'), 0)");
        const QString before = text(c, counter);
        // %1 stands where the optional last argument goes. Replaced by nothing it gives a call
        // without a number, replaced by ", 7001" a call with one.
        const QString book = QStringLiteral(
            "select to_char(slotstart, 'HH24:MI') from spcreatetirehotelreservation('2027-01-04 00:00', "
            "'2027-01-10 23:45', 20, -1, null, null, null, null, 1, 100 %1)");
        // 22023 is PostgreSQL's code for an invalid parameter value. The refused call must not
        // leave a booking, and the next call confirms that by still getting the opening time
        // 08:00.
        QCOMPARE(failure(c, book.arg(QString())), QStringLiteral("22023"));
        QCOMPARE(text(c, book.arg(QStringLiteral(", 7001"))), QStringLiteral("08:00"));
        QCOMPARE(text(c, QStringLiteral("select ab_id from avtalebok")), QStringLiteral("7001"));
        // Neither the refused nor the successful call may draw on the local counter, otherwise the
        // shop and the central database would both be handing out numbers.
        QCOMPARE(text(c, counter), before);
    }

    // The head office hands out the recall's appointment numbers of a chain.
    void centralCounter()
    {
        // The process id keeps test runs that go on at the same time apart. The name consists of
        // lower-case letters, digits and underscores, so it can be put into the SQL without
        // quotes.
        const QString name = QStringLiteral("mvx_central_d_%1").arg(QCoreApplication::applicationPid());
        auto admin = testsupport::TestDatabase::admin(QStringLiteral("central-d-admin"));
        // Removes what an earlier run with the same process id may have left. DROP DATABASE and
        // CREATE DATABASE cannot run inside a transaction block, which is why they are sent as
        // separate scripts.
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin->execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
        // Drops the database however the test ends, since a failed QCOMPARE returns from the
        // middle of the function and an exception leaves it as well. It is declared after the
        // admin connection it refers to and is thus destroyed before it. FORCE ends sessions that
        // are still connected to the database.
        struct Drop
        {
            Connection &admin;
            QString name;
            ~Drop() { admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)); }
        } drop{*admin, name};
        Connection c(QStringLiteral("central-d"));
        ConnectionParameters p;
        p.host = testsupport::TestDatabase::socketDir();
        p.database = name;
        c.setParameters(p);
        c.open();
        const QString src = QStringLiteral(MOLVEX_SOURCE_DIR);
        // The extensions and then the domains come first, because the scripts after them may use
        // those types.
        runScript(c, src + QStringLiteral("/db/base/00_extensions.sql"));
        runScript(c, src + QStringLiteral("/db/base/01_domains.sql"));
        const QDir central(src + QStringLiteral("/db/central"));
        // The scripts are sorted by name, so the file names decide the order in which they run. A
        // new central script must sort after the ones it builds on.
        for (const QString &f : central.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            runScript(c, central.filePath(f));
        // A counter starts at 1 and goes up by one per call. The third call writes the name in
        // capitals and still gets 3, so case does not open a second counter, whereas Mvx_AN_ID has
        // its own and starts at 1 again.
        QCOMPARE(c.scalar(QStringLiteral("select getspid('Mvx_AB_ID')")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select getspid('Mvx_AB_ID')")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("select id from getspid('MVX_AB_ID')")).toInt(), 3);
        QCOMPARE(c.scalar(QStringLiteral("select getspid('Mvx_AN_ID')")).toInt(), 1);
        c.close();
    }

    void appointmentOfOrderGoesWithIt()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        addResources(c);
        // The appointment belongs to employee 1 and to no order, so it is the employee's
        // appointment that must stop the delete below.
        appointment(c, 1, 1, QStringLiteral("2027-01-04 08:00"), QStringLiteral("2027-01-04 09:00"));
        // An employee with appointments cannot be deleted (the employee's trigger).
        try {
            // Should the delete go through, QFAIL ends the test here. The savepoint confines the
            // refused delete to itself.
            withSavepoint(c, [&] { c.exec(QStringLiteral("delete from ansatt where an_id = 1")); });
            QFAIL("deleted");
        } catch (const DatabaseError &e) {
            // The trigger's own error number is compared here, not an SQLSTATE as in failure().
            // This tells the trigger's refusal apart from a foreign key that would stop the delete
            // for another reason.
            QCOMPARE(e.number(), 30006);
        }
    }
};

// Generates main(), which creates the application object before the test object. The .moc include
// below is needed because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_TyreWorkshopSchema)
#include "tst_tyreworkshopschema.moc"
