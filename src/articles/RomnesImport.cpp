/*
 * Carries supplier files through staging tables into the article and vehicle registers, on a
 * database connection of its own. Start opens the connection, takes a lock that admits one import
 * at a time and empties the staging tables; LastFil then loads files, SlaaSammen brings the
 * variant layouts into the common tables, and OpprettVaregrupper and Flett run the SQL scripts
 * that write to the registers. The steps hand data on only through the tables, so their order
 * matters. Avslutt empties the staging tables and lets go of the lock, and the destructor calls it
 * if the caller has not.
 */
#include "RomnesImport.h"

#include "RomnesImportLoader.h"
#include "foundation/DatabaseUpgrade.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "orders/frmMotorvogn.h"
#include "platform/errors.h"

#include <QAtomicInteger>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>

using RomnesImportFormat::Linjetype;

namespace {

// Qt identifies connections by name, and reusing a name replaces the earlier connection. The
// atomic counter gives each run in this process a name of its own.
QString nyttNavn()
{
    static QAtomicInteger<quint64> n;
    return QStringLiteral("molvex_vareimport_%1").arg(++n);
}

// Fetches one row at most, so the test stays cheap on a large staging table; no row comes back as
// a null value.
bool harRader(platform::Connection &c, const QString &tabell)
{
    // The table name is the program's own.
    return !c.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tabell)).isNull();
}

} // namespace

TRomnesImportKjoring::TRomnesImportKjoring(platform::Connection &shop) : m_shop(shop) {}

TRomnesImportKjoring::~TRomnesImportKjoring()
{
    // Avslutt raises when the clean-up fails, and an exception leaving a destructor would end the
    // program.
    try {
        Avslutt();
    } catch (...) {
        // The connection goes with the object; the lock with the session.
    }
}

// The other steps get the connection through here, so a call before Start or after Avslutt raises
// instead of following a null pointer.
platform::Connection &TRomnesImportKjoring::Forbindelse()
{
    if (!m_conn)
        throw platform::Error(QStringLiteral("Importen er ikke startet."));
    return *m_conn;
}

void TRomnesImportKjoring::Start()
{
    // The advisory lock belongs to the database session, so the import holds a session of its own
    // for as long as it runs. The try form answers at once instead of waiting for the other
    // import.
    m_conn = std::make_unique<platform::Connection>(nyttNavn());
    m_conn->openLike(m_shop);
    const bool got = m_conn
                         ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(:k::bigint)"),
                                  {{QStringLiteral("k"), LaasNokkel}})
                         .toBool();
    if (!got) {
        // Dropping the connection makes a later Avslutt do nothing. Otherwise the refused run
        // would truncate the staging tables the running import is using.
        m_conn->close();
        m_conn.reset();
        throw platform::Error(QStringLiteral(
            "En import av data pågår allerede (fra denne eller en annen arbeidsstasjon). "
            "Vent til den er ferdig, og prøv igjen."));
    }
    // Set before the clean-up, so that Avslutt still unlocks if emptying the tables raises.
    m_locked = true;
    // The clean-up's "if exists" notes are of no interest.
    m_conn->execScript(QStringLiteral("SET client_min_messages = warning"));
    // Must come after the lock is held. Rows left by an interrupted run would otherwise be merged
    // as if they came from this run's files.
    TomStaging();
}

// Used both at the start and at the end. The t_ tables are the working tables of the merge; they
// may not exist, hence IF EXISTS.
void TRomnesImportKjoring::TomStaging()
{
    QString sql = QStringLiteral("TRUNCATE TABLE ")
                  + RomnesImportFormat::AlleStagingtabeller().join(QStringLiteral(", "))
                  + QStringLiteral(";DROP TABLE IF EXISTS t_vareimport, t_vareimport_ny,"
                                   " t_dekkimport, t_importvarer;");
    m_conn->execScript(sql);
}

// Loads one file into the staging table of its type and returns the number of rows. It also
// records each article group name not yet in varegruppeimport, with this file's date, so a later
// file does not change the date. Rim groups are recorded as group, space and supplier, cut to 50
// characters, which is the name SlaaSammen gives them.
qint64 TRomnesImportKjoring::LastFil(const QString &path, Linjetype type, const QString &dato,
                                     const QByteArray &codepage,
                                     const std::function<void(qint64)> &mellom)
{
    platform::Connection &c = Forbindelse();
    const QString tabell = RomnesImportFormat::Tabell(type);
    if (tabell.isEmpty())
        throw platform::Error(QStringLiteral("Filen %1 er ikke en kjent importfil.").arg(path));
    const QVector<RomnesImportLoader::Kolonne> kolonner =
        RomnesImportLoader::LesKolonner(c, tabell, RomnesImportFormat::Kolonner(type));
    QFile f(path);
    RomnesImportFormat::AapneFil(f);
    QStringDecoder decoder = RomnesImportFormat::Dekoder(codepage);
    // The rows and the group names belong together: if either fails, nothing of this file remains.
    platform::Transaction t(c);
    const qint64 rows =
        RomnesImportLoader::LastFil(c, f, path, tabell, kolonner, decoder, mellom);
    // The date of the file that brings an article group first in this import.
    c.exec(QStringLiteral(
               "INSERT INTO varegruppeimport (vgi_navn, vgi_dato)"
               " SELECT s.navn, :dato FROM ("
               "  SELECT left(vi_varegruppe, 50)::citext AS navn FROM vareimport"
               "  UNION SELECT left(vi_varegruppe, 50)::citext FROM vareimport_ny"
               "  UNION SELECT left(di_varegruppe, 50)::citext FROM dekkimport"
               "  UNION SELECT left(di2_varegruppe, 50)::citext FROM dekkimport_ny"
               "  UNION SELECT left(di2_varegruppe, 50)::citext FROM dekkimport_label"
               "  UNION SELECT left(fi_varegruppe || ' ' || fi_leverandor, 50)::citext"
               "    FROM felgimport) s"
               " WHERE s.navn IS NOT NULL"
               "   AND NOT EXISTS (SELECT 1 FROM varegruppeimport i WHERE i.vgi_navn = s.navn)"),
           {{QStringLiteral("dato"), dato.left(15)}});
    // Gives the planner fresh row counts for the merge scripts. ANALYZE, unlike VACUUM, may run
    // inside a transaction and sees its uncommitted rows.
    c.execScript(QStringLiteral("ANALYZE ") + tabell);
    t.commit();
    return rows;
}

// Copies the newer tyre, label, rim and autodata layouts into the tables the merge reads. It does
// not empty the sources, so a second call would copy the rows again.
void TRomnesImportKjoring::SlaaSammen(const std::function<void(const QString &)> &feil)
{
    platform::Connection &c = Forbindelse();
    // A failing step is reported through feil and the next one still runs; an error from harRader
    // is not caught and ends the whole method.
    const auto run = [&](const QString &sql) {
        try {
            c.execScript(sql);
        } catch (const std::exception &e) {
            if (feil)
                feil(platform::errorText(e));
        }
    };
    const QStringList dekk = RomnesImportFormat::Kolonner(Linjetype::Dekkimport);
    // Columns are paired by position: the first 32 of the newer layout must match the dekkimport
    // list in number and order, or values land in the wrong column.
    const QStringList dekk2 = RomnesImportFormat::Kolonner(Linjetype::DekkimportNy).mid(0, 32);
    const QString til = dekk.join(QLatin1Char(','));
    const QString fra = dekk2.join(QLatin1Char(','));
    if (harRader(c, QStringLiteral("dekkimport_ny")))
        run(QStringLiteral("INSERT INTO dekkimport (%1) SELECT %2 FROM dekkimport_ny").arg(til, fra));
    if (harRader(c, QStringLiteral("dekkimport_label")))
        run(QStringLiteral("INSERT INTO dekkimport (%1) SELECT %2 FROM dekkimport_label")
                .arg(til, fra));
    // The rim price fills both cost and sales price. The INSERT builds the long group name itself,
    // so the UPDATE that stores this name in felgimport has to come after it; the other way round
    // the supplier would be added twice.
    if (harRader(c, QStringLiteral("felgimport")))
        run(QStringLiteral(
            "INSERT INTO vareimport (vi_va_id, vi_varegruppe, vi_leverandor, vi_navn, vi_prisinn,"
            " vi_prisut, vi_minlager, vi_makslager, vi_enhet, vi_lagerstyres, vi_fritekst,"
            " vi_monteringstid, vi_tilleggsinfo)"
            " SELECT fi_va_id, left(fi_varegruppe || ' ' || fi_leverandor, 50), fi_leverandor,"
            " fi_navn, fi_prisut, fi_prisut, 0.0, 0.0, fi_enhet, 1, fi_fritekst, 0.0,"
            " fi_tilleggsinfo FROM felgimport;"
            "UPDATE felgimport SET fi_varegruppe = left(fi_varegruppe || ' ' || fi_leverandor, 50)"));
    // Both tables use the same column names, so one list serves the INSERT and the SELECT.
    if (harRader(c, QStringLiteral("vareimport_autodata"))) {
        const QString k =
            RomnesImportFormat::Kolonner(Linjetype::VareimportNy).join(QLatin1Char(','));
        run(QStringLiteral("INSERT INTO vareimport_ny (%1) SELECT %1 FROM vareimport_autodata")
                .arg(k));
    }
}

void TRomnesImportKjoring::OpprettVaregrupper(bool standard)
{
    platform::Connection &c = Forbindelse();
    platform::Transaction t(c);
    KjorSkript(c, Skript(QStringLiteral("lbOpprettVaregrupper")));
    // The supplier groups are made only on request and only when article rows are staged. Rims
    // count here once SlaaSammen has copied them to vareimport.
    if (standard
        && (harRader(c, QStringLiteral("vareimport")) || harRader(c, QStringLiteral("vareimport_ny"))
            || harRader(c, QStringLiteral("vareimport_autodata"))))
        KjorSkript(c, Skript(QStringLiteral("lbLeverandorgrupper")));
    t.commit();
}

// An empty name falls back to MotorvognSkjema(). " Bil_Reg " gives "bil_reg", while "bil-reg"
// raises. Lower case matches how PostgreSQL folds unquoted names, and 63 characters is its usual
// limit for a name.
QString TRomnesImportKjoring::Registerskjema(const QString &register_)
{
    const QString s = register_.trimmed().isEmpty() ? MotorvognSkjema() : register_.trimmed();
    // The name comes from a setting and goes into SQL text (and into the scripts' literals
    // for to_regclass), so only a plain identifier is taken.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(s).hasMatch())
        throw platform::Error(
            QStringLiteral("Navnet på motorvognregisteret (%1) er ikke gyldig.").arg(s));
    return s.toLower();
}

QStringList TRomnesImportKjoring::Skript(const QString &navn, const QString &register_)
{
    QStringList lines =
        TDatabaseUpgrade::ReadScript(QStringLiteral(":/db/import/%1.sql").arg(navn));
    const QString slot = QStringLiteral("{{MotorvognDB}}");
    bool used = false;
    for (const QString &l : std::as_const(lines))
        used = used || l.contains(slot);
    // The register name is resolved only for scripts that mention it, so an invalid setting does
    // not stop the others.
    if (used) {
        const QString schema = Registerskjema(register_);
        for (QString &l : lines)
            l.replace(slot, schema);
    }
    return lines;
}

// Opens no transaction: the caller's covers all batches. The first batch that fails raises, and
// the rest are not run.
void TRomnesImportKjoring::KjorSkript(platform::Connection &c, const QStringList &lines)
{
    for (const QString &batch : TMaindatamodule::SplitSqlBatches(lines))
        c.execScript(batch);
}

void TRomnesImportKjoring::Flett(const Valg &valg)
{
    platform::Connection &c = Forbindelse();
    // Cleared first, so a merge that raises before its count does not show the figure of an
    // earlier one. The count goes over vare, so an article found in several files counts once.
    m_importerteVarer = 0;
    // Every script below runs in this transaction, so a failure in a late one also undoes the
    // price updates before it.
    platform::Transaction t(c);
    if (valg.OstrivekImport)
        KjorSkript(c, Skript(QStringLiteral("lbOstrivekCleanUp")));
    const QString reg = valg.Motorvognregister;
    KjorSkript(c, Skript(QStringLiteral("lbOppdater"), reg));
    if (valg.OppdaterKostpris)
        KjorSkript(c, Skript(QStringLiteral("lbOppdaterKostpris")));
    if (valg.Pakker)
        KjorSkript(c, Skript(QStringLiteral("lbOppdaterpakker")));
    // Type approvals are merged before the vehicles, whose rows carry a mvi_tg_id.
    if (harRader(c, QStringLiteral("typegodkjenning_import")))
        KjorSkript(c, Skript(QStringLiteral("lbTypegodkjenning"), reg));
    ImporterMotorvogner(reg, valg.Motorvognstatus);
    KjorSkript(c, Skript(QStringLiteral("lbTypegodTillegg"), reg));
    KjorSkript(c, Skript(QStringLiteral("lbMotorvognkode"), reg));
    if (valg.OstrivekImport)
        KjorSkript(c, Skript(QStringLiteral("lbOppdaterOstrivek")));
    // AlleValgtDekk has an effect only together with DekkCleanUp and when tyre rows are staged.
    if (valg.DekkCleanUp && harRader(c, QStringLiteral("dekkimport"))) {
        KjorSkript(c, Skript(QStringLiteral("lbDekkImportCleanUp")));
        // "Velg alle..": the wider clean-up goes on from the ordinary one.
        if (valg.AlleValgtDekk)
            KjorSkript(c, Skript(QStringLiteral("lbDekkImportCleanUpAll")));
    }
    // Kalkyle is SQL text from the caller, run as it stands; it is split into lines because
    // KjorSkript takes a script as lines. It comes after the scripts, so it works on the merged
    // prices.
    if (!valg.Kalkyle.trimmed().isEmpty())
        KjorSkript(c, valg.Kalkyle.split(QLatin1Char('\n')));
    // The articles the files carried into the register: those of the merge's own
    // selections (rims were added to the articles before) and of the older price file
    // that it was allowed to change, and those the newer price file priced by supplier.
    m_importerteVarer =
        c.scalar(QStringLiteral(
                     "SELECT count(*) FROM vare v"
                     " WHERE (coalesce(v.va_ikke_oppdater, 0) = 0 AND v.va_id IN"
                     "   (SELECT vi_va_id FROM t_vareimport UNION SELECT vi_va_id FROM"
                     "    t_vareimport_ny UNION SELECT di_va_id FROM t_dekkimport"
                     "    UNION SELECT pri_art_nr FROM prisimport))"
                     "    OR EXISTS (SELECT 1 FROM prisimport_ny p JOIN leverandor l"
                     "      ON l.le_navn = p.pri2_leverandor"
                     "     WHERE p.pri2_va_id = v.va_id AND v.va_le_id = l.le_id)"))
            .toLongLong();
    t.commit();
}

// Adds new vehicles and updates the type approval of known ones, block by block, so that status
// can be told the first registration number of each block. Returns the number of distinct
// registration numbers handled, including those that needed no change.
qint64 TRomnesImportKjoring::ImporterMotorvogner(
    const QString &register_, const std::function<void(const QString &)> &status, int blokk)
{
    platform::Connection &c = Forbindelse();
    if (!harRader(c, QStringLiteral("motorvogn_import")))
        return 0;
    const QString mv = Registerskjema(register_) + QStringLiteral(".motorvogn");
    platform::Transaction t(c);
    // One row per registration number (a number twice in the files takes its first row),
    // numbered into blocks in the order of the numbers. A row without a number is no
    // vehicle and is left out.
    c.execScript(QStringLiteral("DROP TABLE IF EXISTS t_motorvogn"));
    // CREATE TABLE AS cannot be prepared; the block size is the program's own number.
    c.execScript(QStringLiteral(
                     "CREATE TEMP TABLE t_motorvogn AS"
                     " SELECT s.*, (row_number() OVER (ORDER BY s.mvi_regnr) - 1) / %1 AS blokk"
                     "   FROM (SELECT DISTINCT ON (mvi_regnr) mvi_regnr, mvi_understellsnr,"
                     "                mvi_reg1gang, mvi_regaar, mvi_tg_id"
                     "           FROM motorvogn_import WHERE coalesce(mvi_regnr, '') <> ''"
                     "          ORDER BY mvi_regnr) s")
                     .arg(qMax(1, blokk)));
    // With a block size of 1000, 2500 numbers get blocks 0, 1 and 2, the last holding 500. Each
    // block is then picked out twice by its number, which the index serves.
    c.execScript(QStringLiteral("CREATE INDEX ON t_motorvogn (blokk); ANALYZE t_motorvogn"));
    // The list is read to its end before the updates begin, so no result set is open on the
    // connection meanwhile.
    QList<std::pair<int, QString>> blokker;
    {
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT blokk, min(mvi_regnr) FROM t_motorvogn GROUP BY blokk ORDER BY blokk"));
        while (q.next())
            blokker.append({q.value(0).toInt(), q.value(1).toString()});
    }
    // The table name is the program's own; the values come only from the rows.
    const QString update = QStringLiteral(
                               "UPDATE %1 m SET mv_tg_id = i.mvi_tg_id FROM t_motorvogn i"
                               " WHERE i.blokk = :b AND m.mv_regnr = i.mvi_regnr"
                               "   AND m.mv_tg_id IS DISTINCT FROM i.mvi_tg_id")
                               .arg(mv);
    // For a known vehicle only mv_tg_id is renewed, by the statement above; its other fields stay.
    // IS DISTINCT FROM there also compares nulls and leaves equal rows unwritten.
    const QString insert =
        QStringLiteral("INSERT INTO %1 (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar,"
                       " mv_tg_id) SELECT i.mvi_regnr, i.mvi_understellsnr, i.mvi_reg1gang,"
                       " i.mvi_regaar, i.mvi_tg_id FROM t_motorvogn i"
                       " WHERE i.blokk = :b"
                       "   AND NOT EXISTS (SELECT 1 FROM %1 m WHERE m.mv_regnr = i.mvi_regnr)")
            .arg(mv);
    qint64 rows = 0;
    for (const auto &[b, first] : std::as_const(blokker)) {
        if (status)
            status(first);
        const QVariantMap p{{QStringLiteral("b"), b}};
        // Updating first spares the rows about to be inserted, which already carry the right
        // value.
        c.exec(update, p);
        c.exec(insert, p);
    }
    rows = c.scalar(QStringLiteral("SELECT count(*) FROM t_motorvogn")).toLongLong();
    c.execScript(QStringLiteral("DROP TABLE IF EXISTS t_motorvogn"));
    t.commit();
    return rows;
}

// Lists the articles marked not to be updated that the files also contain: number, name, the two
// standard prices and the file's two prices. Tyres have one file price, given twice. UNION drops
// identical rows, but an article with different prices in two files appears once for each.
QList<QVariantList> TRomnesImportKjoring::BeskyttedeVarer()
{
    platform::Connection &c = Forbindelse();
    QSqlQuery q = c.exec(QStringLiteral(
        "SELECT v.va_id, v.va_navn, v.va_stdpris, v.va_stdpris_ut, i.vi_prisinn, i.vi_prisut"
        "  FROM vare v JOIN vareimport i ON i.vi_va_id = v.va_id WHERE v.va_ikke_oppdater = 1"
        " UNION SELECT v.va_id, v.va_navn, v.va_stdpris, v.va_stdpris_ut, i.vi_prisinn, i.vi_prisut"
        "  FROM vare v JOIN vareimport_ny i ON i.vi_va_id = v.va_id WHERE v.va_ikke_oppdater = 1"
        " UNION SELECT v.va_id, v.va_navn, v.va_stdpris, v.va_stdpris_ut, i.di_pris, i.di_pris"
        "  FROM vare v JOIN dekkimport i ON i.di_va_id = v.va_id WHERE v.va_ikke_oppdater = 1"
        " UNION SELECT v.va_id, v.va_navn, v.va_stdpris, v.va_stdpris_ut, i.di2_pris, i.di2_pris"
        "  FROM vare v JOIN dekkimport_ny i ON i.di2_va_id = v.va_id WHERE v.va_ikke_oppdater = 1"
        " ORDER BY 1"));
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < 6; ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

void TRomnesImportKjoring::Avslutt()
{
    // Makes a second call, or one without Start, harmless.
    if (!m_conn)
        return;
    // The error text is kept and raised last, so that the lock and the connection are released
    // even when the clean-up fails.
    QString failure;
    try {
        TomStaging();
    } catch (const std::exception &e) {
        failure = platform::errorText(e);
    }
    // Unlocked only after the staging tables are emptied, or the truncation could hit an import
    // that has just started. A failed unlock is ignored, since closing the session releases the
    // lock too.
    if (m_locked) {
        try {
            m_conn->exec(QStringLiteral("SELECT pg_advisory_unlock(:k::bigint)"),
                         {{QStringLiteral("k"), LaasNokkel}});
        } catch (...) {
        }
        m_locked = false;
    }
    m_conn->close();
    m_conn.reset();
    if (!failure.isEmpty())
        throw platform::Error(failure);
}
