#include "RomnesImport.h"

#include "RomnesImportLoader.h"
#include "foundation/DatabaseUpgrade.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <QAtomicInteger>
#include <QFile>
#include <QSqlQuery>
#include <QStringDecoder>

using RomnesImportFormat::Linjetype;

namespace {

QString nyttNavn()
{
    static QAtomicInteger<quint64> n;
    return QStringLiteral("molvex_vareimport_%1").arg(++n);
}

bool harRader(platform::Connection &c, const QString &tabell)
{
    // The table name is the program's own.
    return !c.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tabell)).isNull();
}

} // namespace

TRomnesImportKjoring::TRomnesImportKjoring(platform::Connection &shop) : m_shop(shop) {}

TRomnesImportKjoring::~TRomnesImportKjoring()
{
    try {
        Avslutt();
    } catch (...) {
        // The connection goes with the object; the lock with the session.
    }
}

platform::Connection &TRomnesImportKjoring::Forbindelse()
{
    if (!m_conn)
        throw platform::Error(QStringLiteral("Importen er ikke startet."));
    return *m_conn;
}

void TRomnesImportKjoring::Start()
{
    m_conn = std::make_unique<platform::Connection>(nyttNavn());
    m_conn->openLike(m_shop);
    const bool got = m_conn
                         ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(:k::bigint)"),
                                  {{QStringLiteral("k"), LaasNokkel}})
                         .toBool();
    if (!got) {
        m_conn->close();
        m_conn.reset();
        throw platform::Error(QStringLiteral(
            "En import av data pågår allerede (fra denne eller en annen arbeidsstasjon). "
            "Vent til den er ferdig, og prøv igjen."));
    }
    m_locked = true;
    // The clean-up's "if exists" notes are of no interest.
    m_conn->execScript(QStringLiteral("SET client_min_messages = warning"));
    TomStaging();
}

void TRomnesImportKjoring::TomStaging()
{
    QString sql = QStringLiteral("TRUNCATE TABLE ")
                  + RomnesImportFormat::AlleStagingtabeller().join(QStringLiteral(", "))
                  + QStringLiteral(";DROP TABLE IF EXISTS t_vareimport, t_vareimport_ny,"
                                   " t_dekkimport, t_importvarer;");
    m_conn->execScript(sql);
}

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
    c.execScript(QStringLiteral("ANALYZE ") + tabell);
    t.commit();
    return rows;
}

void TRomnesImportKjoring::SlaaSammen(const std::function<void(const QString &)> &feil)
{
    platform::Connection &c = Forbindelse();
    const auto run = [&](const QString &sql) {
        try {
            c.execScript(sql);
        } catch (const std::exception &e) {
            if (feil)
                feil(platform::errorText(e));
        }
    };
    const QStringList dekk = RomnesImportFormat::Kolonner(Linjetype::Dekkimport);
    const QStringList dekk2 = RomnesImportFormat::Kolonner(Linjetype::DekkimportNy).mid(0, 32);
    const QString til = dekk.join(QLatin1Char(','));
    const QString fra = dekk2.join(QLatin1Char(','));
    if (harRader(c, QStringLiteral("dekkimport_ny")))
        run(QStringLiteral("INSERT INTO dekkimport (%1) SELECT %2 FROM dekkimport_ny").arg(til, fra));
    if (harRader(c, QStringLiteral("dekkimport_label")))
        run(QStringLiteral("INSERT INTO dekkimport (%1) SELECT %2 FROM dekkimport_label")
                .arg(til, fra));
    if (harRader(c, QStringLiteral("felgimport")))
        run(QStringLiteral(
            "INSERT INTO vareimport (vi_va_id, vi_varegruppe, vi_leverandor, vi_navn, vi_prisinn,"
            " vi_prisut, vi_minlager, vi_makslager, vi_enhet, vi_lagerstyres, vi_fritekst,"
            " vi_monteringstid, vi_tilleggsinfo)"
            " SELECT fi_va_id, left(fi_varegruppe || ' ' || fi_leverandor, 50), fi_leverandor,"
            " fi_navn, fi_prisut, fi_prisut, 0.0, 0.0, fi_enhet, 1, fi_fritekst, 0.0,"
            " fi_tilleggsinfo FROM felgimport;"
            "UPDATE felgimport SET fi_varegruppe = left(fi_varegruppe || ' ' || fi_leverandor, 50)"));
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
    if (standard
        && (harRader(c, QStringLiteral("vareimport")) || harRader(c, QStringLiteral("vareimport_ny"))
            || harRader(c, QStringLiteral("vareimport_autodata"))))
        KjorSkript(c, Skript(QStringLiteral("lbLeverandorgrupper")));
    t.commit();
}

QStringList TRomnesImportKjoring::Skript(const QString &navn)
{
    return TDatabaseUpgrade::ReadScript(QStringLiteral(":/db/import/%1.sql").arg(navn));
}

void TRomnesImportKjoring::KjorSkript(platform::Connection &c, const QStringList &lines)
{
    for (const QString &batch : TMaindatamodule::SplitSqlBatches(lines))
        c.execScript(batch);
}

void TRomnesImportKjoring::Flett(const Valg &valg)
{
    platform::Connection &c = Forbindelse();
    platform::Transaction t(c);
    if (valg.OstrivekImport)
        KjorSkript(c, Skript(QStringLiteral("lbOstrivekCleanUp")));
    KjorSkript(c, Skript(QStringLiteral("lbOppdater")));
    if (valg.OppdaterKostpris)
        KjorSkript(c, Skript(QStringLiteral("lbOppdaterKostpris")));
    if (valg.OstrivekImport)
        KjorSkript(c, Skript(QStringLiteral("lbOppdaterOstrivek")));
    if (valg.DekkCleanUp && harRader(c, QStringLiteral("dekkimport")))
        KjorSkript(c, Skript(valg.AlleValgtDekk ? QStringLiteral("lbDekkImportCleanUpAll")
                                                 : QStringLiteral("lbDekkImportCleanUp")));
    if (!valg.Kalkyle.trimmed().isEmpty())
        KjorSkript(c, valg.Kalkyle.split(QLatin1Char('\n')));
    t.commit();
}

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
    if (!m_conn)
        return;
    QString failure;
    try {
        TomStaging();
    } catch (const std::exception &e) {
        failure = platform::errorText(e);
    }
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
