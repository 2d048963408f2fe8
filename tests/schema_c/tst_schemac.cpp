// The payments, documents and purchasing tables of the shop database as the upgrade
// leaves them: tables and key columns, seed rows, the purchase-order triggers that move
// stock and guard parents, and the data steps that rewrite rows.
#include "platform/connection.h"
#include "platform/errors.h"
#include "schemakatalog.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace platform;

namespace {

// Inserts one row, giving every required column without a default a neutral value, so
// that a fixture does not depend on the columns other areas' tables require.
void insertRow(Connection &c, const QString &table, QVariantMap values)
{
    // The query picks out columns that are not null, have no default and are not identity columns,
    // so everything else is left to the table. For a column whose type is a domain, data_type
    // gives the base type beneath it, so the type tests below work for domain columns too. The
    // table name is compared as stored in the catalogue, so callers pass it in lower case; a name
    // that matches nothing adds no columns.
    QSqlQuery q = c.exec(QStringLiteral(
                             "select column_name::text, data_type::text from information_schema.columns "
                             "where table_schema = current_schema() and table_name = :t "
                             "and is_nullable = 'NO' and column_default is null and is_identity = 'NO'"),
                         {{QStringLiteral("t"), table}});
    // Keys are folded to lower case because the catalogue returns unquoted names that way; without
    // this a value given as BE_ID would not be recognised and the column would be listed twice.
    QVariantMap lower;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lower.insert(it.key().toLower(), it.value());
    while (q.next()) {
        const QString col = q.value(0).toString();
        // A value from the caller wins over the neutral one, whatever its type.
        if (lower.contains(col))
            continue;
        const QString type = q.value(1).toString();
        // The prefix test covers timestamps both with and without time zone.
        if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date"))
            lower.insert(col, QDateTime::currentDateTime());
        else if (type == QLatin1String("integer") || type == QLatin1String("smallint")
                 || type == QLatin1String("bigint") || type == QLatin1String("double precision")
                 || type == QLatin1String("numeric") || type == QLatin1String("real"))
            lower.insert(col, 0);
        else if (type == QLatin1String("boolean"))
            lower.insert(col, false);
        else
            lower.insert(col, QString());
    }
    // Names and placeholders are built in one pass over one map, so the n-th column stands
    // opposite the n-th placeholder. The first key gives the placeholder :p0 in the text and the
    // entry p0, without the colon, in bound.
    QStringList cols, params;
    QVariantMap bound;
    int i = 0;
    for (auto it = lower.cbegin(); it != lower.cend(); ++it, ++i) {
        cols << it.key();
        const QString p = QStringLiteral("p%1").arg(i);
        params << QLatin1Char(':') + p;
        bound.insert(p, it.value());
    }
    // A placeholder can stand only for a value, so table and column names are put into the text
    // itself while the values are bound. The three-argument form of arg replaces all markers at
    // once, so a percent sign in one part is not taken for a marker. A table without required
    // columns needs at least one value from the caller, since an empty column list is not valid
    // SQL.
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)")
               .arg(table, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
           bound);
}

// The domain name comes before the base type, so a text column answers with a name such as vc50
// and a plain column with a name such as integer. A text column declared without its domain would
// therefore fail the comparison even if its width were the same. A column that does not exist
// gives no row and matches none of the expected types.
QString typeOf(Connection &c, const QString &table, const QString &column)
{
    return c.scalar(QStringLiteral(
                        "select coalesce(domain_name::text, data_type::text) from information_schema.columns "
                        "where table_schema = current_schema() and table_name = :t and column_name = :c"),
                    {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
        .toString();
}

// Stock of one article in one department, as text ("" when the row is missing).
QString stock(Connection &c, const QString &article, int department)
{
    return c.scalar(QStringLiteral("select bh_antall::text from beholdning where bh_va_id = :a and bh_av_ku_id = :d"),
                    {{QStringLiteral("a"), article}, {QStringLiteral("d"), department}})
        .toString();
}

// Two departments (customers 100 and 200), three articles with stock 10 in both,
// suppliers 5 (articles and an order), 6 (an article only) and 7 (nothing), order 1 of
// department 100 with line 1 (A1, 2 delivered) and line 2 (A2, nothing delivered),
// order 2 without lines.
void purchasingFixture(Connection &c)
{
    // The customer row goes in before the department that refers to it. The department's own
    // number is derived from the customer: 100 gives av_id 1 and 200 gives av_id 2.
    for (int ku : {100, 200}) {
        insertRow(c, QStringLiteral("kunde"), {{QStringLiteral("ku_id"), ku}, {QStringLiteral("ku_navn"), QStringLiteral("Avdeling %1").arg(ku)}});
        insertRow(c, QStringLiteral("avdeling"), {{QStringLiteral("av_ku_id"), ku}, {QStringLiteral("av_id"), ku / 100}});
    }
    for (int le : {5, 6, 7})
        insertRow(c, QStringLiteral("leverandor"), {{QStringLiteral("le_id"), le}, {QStringLiteral("le_navn"), QStringLiteral("Leverandør %1").arg(le)}});
    const QList<std::pair<QString, int>> articles = {
        {QStringLiteral("A1"), 5}, {QStringLiteral("A2"), 5}, {QStringLiteral("A3"), 6}};
    for (const auto &[va, le] : articles) {
        insertRow(c, QStringLiteral("vare"), {{QStringLiteral("va_id"), va}, {QStringLiteral("va_navn"), va}, {QStringLiteral("va_le_id"), le}});
        for (int ku : {100, 200}) {
            // The stock row is inserted only when the pair has none, so the fixture works whether
            // or not inserting the article has already made one, and a pair does not end up with
            // two rows.
            if (stock(c, va, ku).isEmpty())
                insertRow(c, QStringLiteral("beholdning"), {{QStringLiteral("bh_va_id"), va}, {QStringLiteral("bh_av_ku_id"), ku}});
        }
    }
    // Without a where clause this gives every stock row the same start, so each expected figure in
    // the trigger tests can be worked out from 10.
    c.exec(QStringLiteral("update beholdning set bh_antall = 10"));
    insertRow(c, QStringLiteral("bestilling"), {{QStringLiteral("be_id"), 1}, {QStringLiteral("be_av_ku_id"), 100}, {QStringLiteral("be_le_id"), 5}, {QStringLiteral("be_status"), 0}});
    insertRow(c, QStringLiteral("bestilling"), {{QStringLiteral("be_id"), 2}, {QStringLiteral("be_av_ku_id"), 100}, {QStringLiteral("be_le_id"), 5}, {QStringLiteral("be_status"), 0}});
    // The 2 delivered here is the quantity the trigger cases move about. The stock stays at 10
    // after this insert, as the cases that expect untouched stock show, so a new line is not
    // itself counted as a delivery.
    insertRow(c, QStringLiteral("bestillinglinje"), {{QStringLiteral("bl_id"), 1}, {QStringLiteral("bl_be_id"), 1}, {QStringLiteral("bl_va_id"), QStringLiteral("A1")}, {QStringLiteral("bl_bestilt"), 5}, {QStringLiteral("bl_levert"), 2}});
    insertRow(c, QStringLiteral("bestillinglinje"), {{QStringLiteral("bl_id"), 2}, {QStringLiteral("bl_be_id"), 1}, {QStringLiteral("bl_va_id"), QStringLiteral("A2")}, {QStringLiteral("bl_bestilt"), 3}, {QStringLiteral("bl_levert"), 0}});
}

// Gives the stock of A1 and A2 as one line, for example "A1@100=10 A1@200=10 A2@100=10 A2@200=10".
// The order inside the aggregate fixes the sequence, which a plain text comparison needs. A3 is
// left out because no order line uses it.
const char *kStockProbe =
    "select string_agg(bh_va_id || '@' || bh_av_ku_id || '=' || bh_antall, ' ' order by bh_va_id, bh_av_ku_id) "
    "from beholdning where bh_va_id in ('A1', 'A2')";

} // namespace

// Runs the schema checks as Qt Test slots, where a slot ending in _data supplies the rows for the
// slot of the same name. The column and key checks only read and borrow the database behind
// katalog, while the other tests open a TestDatabase of their own. A new test that writes should
// do the same, or its rows could show up in the checks that share a database.
class tst_SchemaC : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    // Declared after env, so it is destroyed before it. It is built together with the test object,
    // when env is still empty, and is therefore called only from within tests.
    testsupport::SchemaKatalog katalog;

private Q_SLOTS:
    // Qt Test runs this once before the first test and its data, so the environment is in place
    // before a database is asked for. It lives until the test object is destroyed.
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void tablesAndColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        // Each row is named table.column, so a failure tells which column is wrong and a single
        // one can be run by that name.
        auto row = [](const char *t, const char *c, const char *ty) {
            QTest::addRow("%s.%s", t, c) << QString::fromLatin1(t) << QString::fromLatin1(c) << QString::fromLatin1(ty);
        };
        // Payments and receivables
        row("betaling", "be_id", "integer");
        row("betaling", "be_or_id", "integer");
        row("betaling", "be_bf_id", "integer");
        row("betaling", "be_belop", "double precision");
        row("betaling", "be_dato", "timestamp without time zone");
        row("betaling", "be_statuskode", "integer");
        row("betaling", "be_il_id", "integer");
        // The types starting with vc are domain names as typeOf returns them, so these rows check
        // the declared width as well as the kind of column.
        row("betaling", "be_tekst", "vc255");
        row("betaling", "be_op_id", "integer");
        row("betaling", "be_ko_id", "integer");
        row("innbetaling", "ib_id", "integer");
        row("innbetaling", "ib_manuell_sum", "double precision");
        row("innbetaling", "ib_bf_id", "integer");
        row("innbetalinglinje", "il_id", "integer");
        row("innbetalinglinje", "il_ib_id", "integer");
        row("innbetalinglinje", "il_fakturanr", "integer");
        row("innbetalinglinje", "il_belop", "double precision");
        row("purreparameter", "pu_id", "integer");
        row("purreparameter", "pu_forfall_1purring", "integer");
        row("purreparameter", "pu_1purring_2purring", "integer");
        row("purreparameter", "pu_2purring_inkasso", "integer");
        row("purreparameter", "pu_purregebyr", "double precision");
        // Daily settlement
        row("dagsoppgjor", "do_bf_id", "integer");
        row("dagsoppgjor", "do_dato", "timestamp without time zone");
        row("dagsoppgjor", "do_serverbrukernavn", "vc128");
        row("dagsoppgjor", "do_inntastetbelop", "double precision");
        row("dagsoppgjor", "do_molvexbelop", "double precision");
        row("dagsoppgjor", "do_kontantuttak", "double precision");
        row("dagsoppgjor", "do_ib", "double precision");
        row("dagsoppgjor", "do_ub", "double precision");
        row("dagsoppgjor", "do_bank", "double precision");
        row("oppgjor", "op_id", "integer");
        row("oppgjor", "op_an_id", "integer");
        row("oppgjor", "op_tidspunkt", "timestamp without time zone");
        row("oppgjor", "op_ra_id", "integer");
        row("oppgjor", "op_sum_uttak", "double precision");
        row("oppgjor", "op_ib", "double precision");
        row("oppgjor", "op_ub", "double precision");
        row("oppgjor", "op_bank", "double precision");
        row("oppgjor", "op_status", "integer");
        row("oppgjorbetaling", "ob_op_id", "integer");
        row("oppgjorbetaling", "ob_bf_id", "integer");
        row("oppgjorbetaling", "ob_belop", "double precision");
        row("oppgjorbetaling", "ob_opptalt", "double precision");
        row("ordre", "or_op_id", "integer");
        // Documents
        row("dokument", "do_id", "integer");
        // The prefix do_ is used by both dagsoppgjor and dokument, and do_dato exists in both, so
        // a column name says nothing without its table.
        row("dokument", "do_ku_id", "integer");
        row("dokument", "do_dk_id", "integer");
        row("dokument", "do_beskrivelse", "vc50");
        row("dokument", "do_dato", "timestamp without time zone");
        row("dokument", "do_filnavn", "vc255");
        row("dokument", "do_or_id", "integer");
        row("dokumentkategori", "dk_id", "integer");
        row("dokumentkategori", "dk_beskrivelse", "vc50");
        row("ekskluderpkkregnr", "epr_regnr", "vc30");
        // Purchasing
        row("leverandor", "le_id", "integer");
        row("leverandor", "le_navn", "vc50");
        row("leverandor", "le_adresse3", "vc50");
        row("leverandor", "le_orgnr", "vc20");
        row("leverandor", "le_ku_id", "integer");
        row("leverandor", "le_skjul", "smallint");
        row("leverandor", "le_url", "vc255");
        row("leverandor", "le_ediwheel_url", "vc500");
        row("leverandor", "le_ediwheel_inquiry", "vc100");
        row("leverandor", "le_ediwheel_order", "vc100");
        row("leverandor", "le_ediwheel_user", "vc100");
        row("leverandor", "le_ediwheel_password", "vc255");
        row("leverandor", "le_ediwheel_kundenr", "vc100");
        row("leverandor", "le_ediwheel_agencycode", "vc100");
        // The prefix be_ belongs to betaling as well, and be_id is a key in both tables; a query
        // that joins the two has to qualify it.
        row("bestilling", "be_id", "integer");
        row("bestilling", "be_av_ku_id", "integer");
        row("bestilling", "be_le_id", "integer");
        row("bestilling", "be_dato", "timestamp without time zone");
        row("bestilling", "be_status", "integer");
        row("bestilling", "be_fritekst", "vc255");
        row("bestilling", "be_pono", "integer");
        row("bestillinglinje", "bl_id", "integer");
        row("bestillinglinje", "bl_be_id", "integer");
        row("bestillinglinje", "bl_va_id", "vc30");
        row("bestillinglinje", "bl_navn", "vc100");
        row("bestillinglinje", "bl_bestilt", "double precision");
        row("bestillinglinje", "bl_levert", "double precision");
        row("bestillinglinje", "bl_pris", "double precision");
        row("bestillinglinje", "bl_status", "integer");
        // This reference is text, while be_or_id in betaling and do_or_id in dokument are
        // integers, so comparing them needs a cast.
        row("bestillinglinje", "bl_or_id", "vc30");
        row("varemottakhode", "vm_id", "integer");
        row("varemottakhode", "vm_status", "integer");
        row("varemottakhode", "vm_be_id", "integer");
        row("varemottakhode", "vm_dato", "timestamp without time zone");
        row("varemottakhode", "vm_av_ku_id", "integer");
        row("varemottaklinje", "vml_id", "integer");
        row("varemottaklinje", "vml_va_id", "vc30");
        row("varemottaklinje", "vml_vm_id", "integer");
        row("varemottaklinje", "vml_mottak_antall", "double precision");
        row("autodata_leverandor", "adl_le_id", "integer");
        row("autodata_leverandor", "adl_navn", "vc50");
        // Text, not a number, because the data step for these customer numbers pads them with
        // leading zeros, as in 0012, and an integer column would lose them.
        row("autodata_leverandor", "adl_autodata_ku_id", "vc10");
        row("autodata_leverandor", "adl_molvex_le_id", "integer");
        row("autodata_bestilling", "ad_id", "integer");
        row("autodata_bestilling", "ad_va_alfa", "vc3");
        row("autodata_bestilling", "ad_va_id", "vc30");
        row("autodata_bestilling", "ad_ku_id", "vc10");
        row("autodata_bestilling", "ad_le_id", "integer");
        row("autodata_bestilling", "ad_merknad", "vc150");
        row("autodata_bestilling", "ad_status", "integer");
        row("autodata_bestilling", "ad_antall", "double precision");
        row("autodata_bestilling", "ad_referanse", "vc30");
        row("autodata_bestilling", "ad_antallromnes", "double precision");
        row("autodata_bestilling", "ad_an_id", "integer");
        row("regnr_bilmodell", "rb_regnr", "vc10");
        row("regnr_bilmodell", "rb_bilmodell", "integer");
        row("typegod_tillegg", "tt_tg_id", "vc80");
        row("typegod_tillegg", "tt_bd_id", "integer");
        // Settings the purchasing steps add
        row("innstill", "in_autodata_ku_id", "integer");
        row("innstill", "in_autodata_ku_ident", "vc50");
        row("innstill", "in_proxy_server", "vc150");
        row("innstill", "in_proxy_username", "vc30");
        row("innstill", "in_proxy_password", "vc255");
        row("innstill", "in_proxy_authent", "smallint");
        row("innstill", "in_proxy_port", "integer");
        row("innstill", "in_gsbildeler_bruker", "vc100");
    }

    void tablesAndColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        testsupport::TestDatabase &tdb = katalog();
        QCOMPARE(typeOf(tdb.connection(), table, column), type);
    }

    // The key is written as its columns in constraint order, separated by commas without spaces.
    // An empty key means that the table must exist but have no primary key.
    void primaryKeys_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("betaling") << "betaling" << "be_id";
        QTest::newRow("innbetaling") << "innbetaling" << "ib_id";
        QTest::newRow("innbetalinglinje") << "innbetalinglinje" << "il_id";
        QTest::newRow("purreparameter") << "purreparameter" << "pu_id";
        QTest::newRow("oppgjor") << "oppgjor" << "op_id";
        // The order of the columns counts: a key declared as ob_bf_id, ob_op_id would fail, since
        // the sequence also decides which lookups its index serves well.
        QTest::newRow("oppgjorbetaling") << "oppgjorbetaling" << "ob_op_id,ob_bf_id";
        QTest::newRow("dokument") << "dokument" << "do_id";
        QTest::newRow("dokumentkategori") << "dokumentkategori" << "dk_id";
        QTest::newRow("leverandor") << "leverandor" << "le_id";
        QTest::newRow("bestilling") << "bestilling" << "be_id";
        QTest::newRow("bestillinglinje") << "bestillinglinje" << "bl_id";
        QTest::newRow("varemottakhode") << "varemottakhode" << "vm_id";
        QTest::newRow("varemottaklinje") << "varemottaklinje" << "vml_id";
        QTest::newRow("autodata_bestilling") << "autodata_bestilling" << "ad_id";
        // The key spans supplier and customer number, so one supplier may have several rows as
        // long as the customer numbers differ.
        QTest::newRow("autodata_leverandor") << "autodata_leverandor" << "adl_le_id,adl_autodata_ku_id";
        QTest::newRow("regnr_bilmodell") << "regnr_bilmodell" << "rb_regnr";
        QTest::newRow("ekskluderpkkregnr has none") << "ekskluderpkkregnr" << "";
        QTest::newRow("dagsoppgjor has none") << "dagsoppgjor" << "";
    }

    void primaryKeys()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        testsupport::TestDatabase &tdb = katalog();
        Connection &c = tdb.connection();
        // Asked first because the key query gives an empty text for a table that does not exist,
        // and the rows that expect no key would then pass. to_regclass gives null for an unknown
        // name instead of raising an error.
        QVERIFY2(c.scalar(QStringLiteral("select to_regclass(:t) is not null"), {{QStringLiteral("t"), table}}).toBool(),
                 qPrintable(table));
        // conkey holds the key's column numbers as an array. Unnesting it with ordinality keeps
        // each position, so the names come out in key order and not in table order. Over no rows
        // string_agg gives null, which coalesce turns into the empty text used for tables without
        // a key.
        const QString got = c.scalar(QStringLiteral(
                                         "select coalesce(string_agg(a.attname::text, ',' order by k.ord), '') "
                                         "from pg_constraint p cross join unnest(p.conkey) with ordinality k(att, ord) "
                                         "join pg_attribute a on a.attrelid = p.conrelid and a.attnum = k.att "
                                         "where p.conrelid = to_regclass(:t) and p.contype = 'p'"),
                                     {{QStringLiteral("t"), table}})
                                .toString();
        QCOMPARE(got, key);
    }

    void identityAndDefaults()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // A payment written as the order module writes it takes its key from the table
        // and counts as new and not yet settled.
        c.exec(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values (1, 1, 100, localtimestamp)"));
        c.exec(QStringLiteral("insert into betaling (be_or_id, be_bf_id, be_belop, be_dato) values (1, 2, 50, localtimestamp)"));
        // Both inserts leave out be_id. Counting distinct values shows that the table hands out a
        // new number each time; a fixed default would give 1 here.
        QCOMPARE(c.scalar(QStringLiteral("select count(distinct be_id) from betaling")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from betaling where be_op_id = 0 and be_statuskode = 0")).toInt(), 2);
        // A new batch has payment form 2 and status 0 unless told otherwise.
        c.exec(QStringLiteral("insert into innbetaling (ib_id, ib_dato) values (1, localtimestamp)"));
        // Only the key and the date are given, so both figures in the result come from column
        // defaults.
        QCOMPARE(c.scalar(QStringLiteral("select ib_bf_id || '/' || ib_status from innbetaling")).toString(), QStringLiteral("2/0"));
        // A new supplier is not hidden; the dunning fee defaults to 50.
        c.exec(QStringLiteral("insert into leverandor (le_id, le_navn) values (1, 'X')"));
        QCOMPARE(c.scalar(QStringLiteral("select le_skjul from leverandor")).toInt(), 0);
        c.exec(QStringLiteral("insert into purreparameter (pu_id) values (1)"));
        QCOMPARE(c.scalar(QStringLiteral("select pu_purregebyr from purreparameter")).toDouble(), 50.0);
        // A basket row gets its number from the table; a supplier its customer number 0.
        c.exec(QStringLiteral("insert into autodata_bestilling (ad_va_id, ad_antall) values ('X1', 1)"));
        // Only a positive number is asked for, so the test does not depend on where the numbering
        // starts.
        QVERIFY(c.scalar(QStringLiteral("select ad_id from autodata_bestilling")).toInt() > 0);
        // The table already holds seeded suppliers, so the test uses a number that is not among
        // them and reads back just that row.
        c.exec(QStringLiteral("insert into autodata_leverandor (adl_le_id, adl_navn) values (1234, 'Ny')"));
        QCOMPARE(c.scalar(QStringLiteral("select adl_autodata_ku_id from autodata_leverandor where adl_le_id = 1234")).toString(),
                 QStringLiteral("0"));
    }

    void textColumnsAreCaseInsensitiveWithWidth()
    {
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        // Stored in upper case and looked up in lower case below; the count of 1 shows that the
        // column's own comparison ignores case, as the query does no folding itself.
        c.exec(QStringLiteral("insert into ekskluderpkkregnr (epr_regnr) values ('AB12345')"));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from ekskluderpkkregnr where epr_regnr = :r"),
                          {{QStringLiteral("r"), QStringLiteral("ab12345")}})
                     .toInt(),
                 1);
        // The empty handler is the passing path. If the insert succeeds, QFAIL reports it and
        // returns from the test; an exception of another type is not caught here and does not
        // count as a pass.
        try {
            // 31 characters is one more than the 30 the column holds. A value cut to fit would be
            // stored without an error and so fail the test.
            c.exec(QStringLiteral("insert into ekskluderpkkregnr (epr_regnr) values (:r)"),
                   {{QStringLiteral("r"), QString(31, QLatin1Char('X'))}});
            QFAIL("a registration number longer than 30 characters was stored");
        } catch (const DatabaseError &) {
        }
    }

    // Each query folds its rows into a single text value, sorted inside the aggregate, so one
    // comparison catches a missing, extra or changed row.
    void seedRows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document categories")
            << "select string_agg(dk_id || ' ' || dk_beskrivelse, '; ' order by dk_id) from dokumentkategori"
            << "1 PKK; 2 Kundebrev; 3 Diverse; 4 SMS; 5 E-post; 6 Ordrebilde";
        QTest::newRow("AutoData suppliers")
            << "select string_agg(adl_le_id || ' ' || adl_navn, '; ' order by adl_le_id) from autodata_leverandor"
            << "2999 GS Bildeler; 6041 Bilvarehuset Anker; 7381 Romnes Trondheim; 9121 Romnes Oslo; "
               "9501 Hafnor; 9631 Romnes; 9901 Bilmateriell";
        // The counter stands at 1 while oppgjor is still empty, which the next row checks; the two
        // belong together, since a counter behind the stored numbers would hand out one already in
        // use.
        QTest::newRow("settlement counter")
            << "select li_nesteid || ' ' || li_forklaring from ledigid where lower(li_navn::text) = 'or_op_id'"
            << "1 Oppgjørsnummer";
        QTest::newRow("no settlement yet") << "select count(*)::text from oppgjor" << "0";
    }

    void seedRows()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // A database of its own, so that rows written by other tests cannot be mistaken for seed
        // rows.
        testsupport::TestDatabase tdb;
        QCOMPARE(tdb.connection().scalar(query).toString(), expected);
    }

    // Each case starts from purchasingFixture, runs setup, then tries action. A number of 0 means
    // the action must succeed; otherwise the error must carry exactly that number and message. The
    // probe is read afterwards in both cases, so a refusal must also show that nothing changed.
    void purchaseTriggers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        // The values are streamed in the order in which the columns were added above, and with the
        // same types; Qt Test checks this only when the test runs.
        auto add = [](const char *name, const QString &setup, const QString &action, int number,
                      const QString &message, const QString &probe, const QString &expected) {
            QTest::newRow(name) << setup << action << number << message << probe << expected;
        };
        const QString stockProbe = QString::fromLatin1(kStockProbe);
        const QString untouched = QStringLiteral("A1@100=10 A1@200=10 A2@100=10 A2@200=10");
        const QString orders = QStringLiteral("select string_agg(be_id::text, ',' order by be_id) from bestilling");
        const QString suppliers = QStringLiteral("select count(*)::text from leverandor");
        const QString receipt = QStringLiteral(
            "insert into varemottakhode (vm_id, vm_status, vm_be_id, vm_dato, vm_av_ku_id) values (1, 0, %1, localtimestamp, 100)");
        const QString noVare = QStringLiteral("\"VARE\" does not exist. Cannot modify child in \"BESTILLINGLINJE\".");

        // Stock moves by the difference and not by the new figure: 5 delivered against 2 before
        // adds 3, so 10 becomes 13. Only department 100, which owns the order, is affected.
        add("more delivered raises the order's department", "",
            "update bestillinglinje set bl_levert = 5 where bl_id = 1", 0, "", stockProbe,
            "A1@100=13 A1@200=10 A2@100=10 A2@200=10");
        add("less delivered lowers it", "", "update bestillinglinje set bl_levert = 0 where bl_id = 1", 0, "",
            stockProbe, "A1@100=8 A1@200=10 A2@100=10 A2@200=10");
        add("other column leaves stock alone", "", "update bestillinglinje set bl_pris = 99 where bl_id = 1", 0, "",
            stockProbe, untouched);
        // The 2 delivered leave A1 (10 to 8) and go to A2 (10 to 12). The article is given as a2
        // and still finds A2, so the match ignores case.
        add("article changed moves the delivered quantity", "",
            "update bestillinglinje set bl_va_id = 'a2' where bl_id = 1", 0, "", stockProbe,
            "A1@100=8 A1@200=10 A2@100=12 A2@200=10");
        // Order 2 has no lines when setup gives it to department 200, so setup moves no stock. The
        // action then takes 2 from department 100 and adds 2 to department 200.
        add("delivered quantity moved to another order's department",
            "update bestilling set be_av_ku_id = 200 where be_id = 2",
            "update bestillinglinje set bl_be_id = 2 where bl_id = 1", 0, "", stockProbe,
            "A1@100=8 A1@200=12 A2@100=10 A2@200=10");
        // Both lines of order 1 change in one statement, and each article must rise by 1 to 11. A
        // trigger that handled just one row would leave the other article at 10.
        add("several lines in one statement", "",
            "update bestillinglinje set bl_levert = coalesce(bl_levert, 0) + 1 where bl_be_id = 1", 0, "", stockProbe,
            "A1@100=11 A1@200=10 A2@100=11 A2@200=10");
        add("unknown article refused", "",
            "update bestillinglinje set bl_va_id = 'FINNESIKKE', bl_levert = 4 where bl_id = 1", 30003, noVare,
            stockProbe, untouched);
        add("unknown purchase order refused", "", "update bestillinglinje set bl_be_id = 99 where bl_id = 1", 30003,
            "\"BESTILLING\" does not exist. Cannot modify child in \"BESTILLINGLINJE\".",
            "select bl_be_id::text from bestillinglinje where bl_id = 1", "1");
        add("one bad row refuses the whole statement", "",
            "update bestillinglinje set bl_levert = 3, "
            "bl_va_id = case bl_id when 2 then 'FINNESIKKE' else bl_va_id end",
            30003, noVare, stockProbe, untouched);
        // Deleting the line takes back its 2 delivered, so A1 falls from 10 to 8. This differs
        // from deleting the whole order, further down, which leaves the stock alone.
        add("deleted line takes its delivery out", "", "delete from bestillinglinje where bl_id = 1", 0, "",
            stockProbe, "A1@100=8 A1@200=10 A2@100=10 A2@200=10");
        // With 1 in stock and 2 to take out the result would be -1; it stops at 0.
        add("deleted line never leaves negative stock",
            "update beholdning set bh_antall = 1 where bh_va_id = 'A1' and bh_av_ku_id = 100",
            "delete from bestillinglinje where bl_id = 1", 0, "", stockProbe,
            "A1@100=0 A1@200=10 A2@100=10 A2@200=10");
        // Only what has been delivered follows the order: 2 of A1 move from department 100 to 200,
        // while A2, with nothing delivered, stays as it was.
        add("new department takes over the deliveries", "",
            "update bestilling set be_av_ku_id = 200 where be_id = 1", 0, "", stockProbe,
            "A1@100=8 A1@200=12 A2@100=10 A2@200=10");
        add("order number with lines refused", "", "update bestilling set be_id = 9 where be_id = 1", 30005,
            "Children still exist in \"BESTILLINGLINJE\". Cannot modify parent code in \"BESTILLING\".", orders,
            "1,2");
        add("order number without lines changes", "", "update bestilling set be_id = 9 where be_id = 2", 0, "",
            orders, "1,9");
        // The lines disappear with their order, yet A1 stays at 10 and not 8. The rule for a
        // single deleted line must therefore not take effect when the deletion comes from the
        // order.
        add("deleted order takes its lines, stock stays", "", "delete from bestilling where be_id = 1", 0, "",
            QStringLiteral("select (select count(*) from bestillinglinje) || ' ' || (%1)").arg(stockProbe),
            "0 A1@100=10 A1@200=10 A2@100=10 A2@200=10");
        // Supplier 5 has both purchase orders and articles. The message names BESTILLING, so the
        // orders are checked before the articles, and changing that order would change the
        // message.
        add("supplier with purchase orders kept", "", "delete from leverandor where le_id = 5", 30006,
            "Children still exist in \"BESTILLING\". Cannot delete parent \"LEVERANDOR\".", suppliers, "3");
        add("supplier with articles kept", "", "delete from leverandor where le_id = 6", 30006,
            "Children still exist in \"VARE\". Cannot delete parent \"LEVERANDOR\".", suppliers, "3");
        // The count falls from 3 to 2, which holds because the fixture's three suppliers are the
        // only ones in the table.
        add("supplier without either deleted", "", "delete from leverandor where le_id = 7", 0, "", suppliers, "2");
        // Both 0 and null mean a receipt without an order and skip the parent check; the third row
        // refers to an order that exists. All three go in as one statement, so a mix of the kinds
        // must pass.
        add("free receipts with 0 or no order", "",
            "insert into varemottakhode (vm_id, vm_status, vm_be_id, vm_dato, vm_av_ku_id) values "
            "(1, 0, 0, localtimestamp, 100), (2, 0, null, localtimestamp, 100), (3, 0, 1, localtimestamp, 100)",
            0, "", "select count(*)::text from varemottakhode", "3");
        // The number depends on the operation: 30002 for inserting a child without its parent,
        // 30003 for updating a child to a missing parent, 30005 for changing the key of a parent
        // with children and 30006 for deleting such a parent.
        add("receipt against an unknown order refused", "", receipt.arg(77), 30002,
            "Parent does not exist in \"BESTILLING\". Cannot create child in \"VAREMOTTAKHODE\".",
            "select count(*)::text from varemottakhode", "0");
        add("receipt moved to an unknown order refused", receipt.arg(1), "update varemottakhode set vm_be_id = 77",
            30003, "\"BESTILLING\" does not exist. Cannot modify child in \"VAREMOTTAKHODE\".",
            "select vm_be_id::text from varemottakhode", "1");
        // Setup makes a receipt without an order so that the lines have a parent. The first line
        // is valid, as a1 matches A1, but the unknown article on the second refuses both and the
        // count stays at 0.
        add("receipt line of an unknown article refused", receipt.arg(0),
            "insert into varemottaklinje (vml_id, vml_va_id, vml_vm_id) values (1, 'a1', 1), (2, 'FINNESIKKE', 1)",
            30002, "Parent does not exist in \"VARE\". Cannot create child in \"VAREMOTTAKLINJE\".",
            "select count(*)::text from varemottaklinje", "0");
    }

    void purchaseTriggers()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(int, number);
        QFETCH(QString, message);
        QFETCH(QString, probe);
        QFETCH(QString, expected);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        purchasingFixture(c);
        // Run outside the try block, so an error in the preparation is not mistaken for the
        // refusal the case expects.
        if (!setup.isEmpty())
            c.execScript(setup);
        // The commit is inside the block, so an error raised there is caught as well. When the
        // action throws, tx goes out of scope before the handler runs, and the probe below reads
        // the database after that transaction has ended.
        try {
            Transaction tx(c);
            c.execScript(action);
            tx.commit();
            QVERIFY2(number == 0, "the change was not refused");
        } catch (const DatabaseError &e) {
            // For a case that should succeed, the database's own message is reported, which says
            // more than a mismatch of numbers.
            if (number == 0)
                QFAIL(qPrintable(e.message()));
            QCOMPARE(e.number(), number);
            QCOMPARE(e.message(), message);
        }
        // A refused change leaves nothing behind.
        QCOMPARE(c.scalar(probe).toString(), expected);
    }

    // The data steps rewrite rows by their rules; run again here on rows of a database
    // that has them.
    void dataSteps_data()
    {
        // The script is the file name of an upgrade step. Setup puts rows into the finished
        // database, the step runs on them, and the probe shows the result as one text.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        // Order 1 has both lines delivered in full and goes from 1 to 3. Order 2 has 4 of 5 and
        // stays at 1. Order 3 is fully delivered but has status 0, which the step leaves alone.
        // Order 4 has no lines and must not count as delivered just because no line is short.
        QTest::newRow("fully delivered orders are delivered")
            << "170_lbOppdaterStatuser.sql"
            << "insert into bestilling (be_id, be_av_ku_id, be_le_id, be_dato, be_status) values "
               "(1, 1, 1, localtimestamp, 1), (2, 1, 1, localtimestamp, 1), (3, 1, 1, localtimestamp, 0), (4, 1, 1, localtimestamp, 1); "
               "insert into bestillinglinje (bl_id, bl_be_id, bl_va_id, bl_bestilt, bl_levert) values "
               "(1, 1, 'X', 5, 5), (2, 1, 'Y', 2, 2), (3, 2, 'X', 5, 4), (4, 3, 'X', 1, 1)"
            << "select string_agg(be_id || ':' || be_status, ' ' order by be_id) from bestilling"
            << "1:3 2:1 3:0 4:1";
        // Shorter numbers are filled with zeros from the left: 12 becomes 0012, 7 becomes 0007 and
        // an empty one 0000. 12345 is already longer and must not be cut. The limit of 10 on the
        // supplier number keeps the seeded suppliers, which start at 2999, out of the result.
        QTest::newRow("customer numbers at AutoData get four digits")
            << "146_lbAutoDataKuId.sql"
            << "insert into autodata_leverandor (adl_le_id, adl_navn, adl_autodata_ku_id) values "
               "(1, 'a', '12'), (2, 'b', ''), (3, 'c', '12345'); "
               "insert into autodata_bestilling (ad_va_id, ad_ku_id) values ('X', '7')"
            << "select string_agg(adl_autodata_ku_id, ' ' order by adl_le_id) || ' ' || "
               "(select string_agg(ad_ku_id, ' ') from autodata_bestilling) from autodata_leverandor where adl_le_id < 10"
            << "0012 0000 12345 0007";
        // Setup needs no rows, so it is a statement without effect. The column already has its
        // final width of 100, and running this step again must not set it back to a smaller one.
        QTest::newRow("widening never narrows")
            << "063_lbBestillingslinjer.sql" << "select 1"
            << "select coalesce(domain_name::text, data_type::text) from information_schema.columns "
               "where table_name = 'bestillinglinje' and column_name = 'bl_navn'"
            << "vc100";
        // The counter is moved on to 7 first. Afterwards there must still be one row and it must
        // still say 7; a second row would make the count 2, and a reset would hand out settlement
        // numbers already used.
        QTest::newRow("settlement counter not doubled")
            << "200_lbOppgjorId.sql" << "update ledigid set li_nesteid = 7 where lower(li_navn::text) = 'or_op_id'"
            << "select count(*) || ' ' || max(li_nesteid) from ledigid where lower(li_navn::text) = 'or_op_id'"
            << "1 7";
    }

    void dataSteps()
    {
        QFETCH(QString, script);
        QFETCH(QString, setup);
        QFETCH(QString, probe);
        QFETCH(QString, expected);
        testsupport::TestDatabase tdb;
        Connection &c = tdb.connection();
        const QString text = testsupport::stepScriptText(script);
        // An empty script would run without doing anything, and the cases that expect no change
        // would then pass without having tested the step.
        QVERIFY2(!text.isEmpty(), qPrintable(script));
        c.execScript(setup);
        c.execScript(text);
        QCOMPARE(c.scalar(probe).toString(), expected);
    }
};

// Supplies main, which creates the application object before the test object. The moc include
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_SchemaC)
#include "tst_schemac.moc"
