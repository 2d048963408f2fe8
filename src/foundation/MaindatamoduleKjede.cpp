// The chain master of a centrally controlled tyre chain: the daily synchronisation of
// reference data between the shop and the master, and the master's price file for the
// accounting system.

#include "Maindatamodule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"

#include "KjedeMaster.h"
#include "shared/ErrorLog.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

using platform::Connection;

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The customer ids the chain hands out; a shop's own customers lie outside.
constexpr int kKjedeKundeFra = 8000000;
constexpr int kKjedeKundeTil = 8999999;

// The columns `table` has both in the shop and in the master, quoted, in the shop's
// order: "all their columns" of a row copied over, whatever the master's upgrade left.
QStringList fellesKolonner(Connection &c, const QString &master, const char *table)
{
    QSqlQuery q = c.exec(
        L("select quote_ident(l.column_name::text) from information_schema.columns l join "
          "information_schema.columns m on m.table_schema = lower(:m::text) and m.table_name = "
          "l.table_name and m.column_name = l.column_name where l.table_schema = current_schema() "
          "and l.table_name = :t order by l.ordinal_position"),
        {{L("m"), master.trimmed()}, {L("t"), L(table)}});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Inserts the master's rows of `table` whose `key` the shop lacks, with every shared
// column; `where` narrows the master's rows (the program's own text).
void kopierManglende(Connection &c, const QString &m, const QString &master, const char *table,
                     const char *key, const QString &where = QString())
{
    const QStringList cols = fellesKolonner(c, master, table);
    if (cols.isEmpty())
        throw platform::Error(S("Tabellen %1 finnes ikke i sentral database.").arg(L(table)));
    QStringList fra;
    for (const QString &col : cols)
        fra << L("x.") + col;
    c.exec(L("insert into %1 (%2) select %3 from %4.%1 x where not exists (select 1 from %1 y "
             "where y.%5 = x.%5)%6")
               .arg(L(table), cols.join(L(", ")), fra.join(L(", ")), m, L(key),
                    where.isEmpty() ? QString() : L(" and ") + where));
}

// A counter set to a value, by the counter's own upsert (the name compares without case).
void settTeller(Connection &c, const char *navn, const QString &verdi)
{
    c.exec(L("insert into ledigid (li_navn, li_nesteid) select :n, (%1) on conflict (li_navn) "
             "do update set li_nesteid = excluded.li_nesteid")
               .arg(verdi),
           {{L("n"), L(navn)}});
}

// ---------------------------------------------------------------- the price file

// The file's values: a double quote, the value, a double quote and a blank. Text goes in
// the Windows code page. Lines gather in a buffer of our own, written out in large blocks.
class VismaSkriver
{
public:
    explicit VismaSkriver(QIODevice &out) : m_out(out), m_buf(1 << 18) {}

    void linje(const char *tekst)
    {
        raa(tekst);
        slutt();
    }
    void raa(const char *tekst)
    {
        const size_t n = std::strlen(tekst);
        plass(n);
        legg(tekst, n);
    }
    void verdi(QByteArrayView v, bool escaped)
    {
        // An escaped quote takes two bytes; the quotes and the blank three more.
        plass(size_t(v.size()) * 2 + 3);
        m_buf[m_n++] = '"';
        tekst(v, escaped);
        legg("\" ", 2);
    }
    void tom() { raa("\"\" "); }
    // Rounded to a whole number, halves away from zero; null is 0.
    void tall(const platform::RawRow &r, int col)
    {
        double d = 0;
        if (!r.isNull(col)) {
            const QByteArrayView v = r.value(col);
            std::from_chars(v.data(), v.data() + v.size(), d);
        }
        plass(32);
        m_buf[m_n++] = '"';
        m_n = size_t(std::to_chars(&m_buf[m_n], &m_buf[m_n] + 24, std::llround(d)).ptr -
                     m_buf.data());
        legg("\" ", 2);
    }
    void slutt()
    {
        plass(2);
        legg("\r\n", 2);
    }
    void flush()
    {
        if (m_n > 0 && m_out.write(m_buf.data(), qint64(m_n)) != qint64(m_n))
            throw platform::Error(S("Kunne ikke skrive TilVisma.txt: %1").arg(m_out.errorString()));
        m_n = 0;
    }

private:
    // Room for n more bytes.
    void plass(size_t n)
    {
        if (m_n + n <= m_buf.size())
            return;
        flush();
        if (n > m_buf.size())
            m_buf.resize(n);
    }
    void legg(const char *p, size_t n)
    {
        std::memcpy(m_buf.data() + m_n, p, n);
        m_n += n;
    }
    // The server's UTF-8 as the Windows code page: ASCII and the Latin-1 letters (æ, ø, å …)
    // byte by byte, anything else through the encoder. Room for twice the value is there.
    void tekst(QByteArrayView v, bool escaped)
    {
        const size_t start = m_n;
        const char *p = v.data();
        const qsizetype size = v.size();
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = uchar(p[i]);
            if (b < 0x80) {
                if (b == '"' && escaped) {
                    // The import reads a double quote as the value's end.
                    m_buf[m_n++] = '\'';
                    m_buf[m_n++] = '\'';
                } else {
                    m_buf[m_n++] = char(b);
                }
                continue;
            }
            if ((b == 0xC2 || b == 0xC3) && i + 1 < size && (uchar(p[i + 1]) & 0xC0) == 0x80) {
                const uint cp = ((b & 0x1Fu) << 6) | (uchar(p[i + 1]) & 0x3Fu);
                if (cp >= 0xA0) {
                    m_buf[m_n++] = char(cp);
                    ++i;
                    continue;
                }
            }
            m_n = start;
            QByteArray e = m_enc(QString::fromUtf8(v));
            if (escaped)
                e.replace('"', "''");
            const size_t n = size_t(e.size());
            if (m_n + n + 2 > m_buf.size()) {
                // The opening quote goes out with what came before.
                flush();
                m_buf.resize(std::max(m_buf.size(), n + 2));
            }
            legg(e.constData(), n);
            return;
        }
    }

    QIODevice &m_out;
    std::vector<char> m_buf;
    size_t m_n = 0;
    QStringEncoder m_enc{"windows-1252"};
};

int heltall(QByteArrayView v)
{
    int i = 0;
    std::from_chars(v.data(), v.data() + v.size(), i);
    return i;
}

// The packet of rows each fetch of the cursor brings.
constexpr int kVismaPakke = 20000;

} // namespace

// ---------------------------------------------------------------- synchronisation

bool TMaindatamodule::TaDagensSynkronisering()
{
    // Of the workstations starting at once the server lets one statement through.
    return dbMain
               ->exec(L("update innstill set in_synkdato = localtimestamp::date where "
                        "in_synk_aktiv = 1 and (in_synkdato is null or in_synkdato < "
                        "localtimestamp - interval '1 day')"))
               .numRowsAffected() > 0;
}

void TMaindatamodule::SynkroniserDatabase(bool bAll)
{
    Connection &c = *dbMain;
    const QString master = Driftsmodus().MasterDatabase.trimmed();
    // No master named reads the shop's own tables, as the master itself does.
    if (master.isEmpty())
        return;
    if (c.scalar(L("select current_database()")).toString().compare(master, Qt::CaseInsensitive) ==
        0)
        return;
    const QString m = masterSchema(c, master);
    const bool erMaster = Driftsmodus().IsMasterDatabase;

    if (erMaster) {
        platform::Transaction tx(c);
        kopierManglende(c, m, master, "betalingsbetingelse", "bt_id");
        kopierManglende(c, m, master, "leveringsbetingelse", "lb_id");
        kopierManglende(c, m, master, "kundegruppe", "kg_id");
        c.exec(L("update kundegruppe k set kg_bt_id = x.kg_bt_id, kg_lb_id = x.kg_lb_id, kg_navn = "
                 "x.kg_navn from %1.kundegruppe x where x.kg_id = k.kg_id")
                   .arg(m));
        tx.commit();
    }

    if (bAll && !erMaster) {
        // Each part is one unit of work: a failure leaves the shop's discounts and groups
        // as they were, never deleted without their replacement.
        auto del = [&c](const char *melding, const std::function<void()> &steg) {
            try {
                platform::Transaction tx(c);
                steg();
                tx.commit();
            } catch (const std::exception &e) {
                try {
                    ErrorLog::write(S(melding) + L(" ") + platform::errorText(e));
                } catch (...) {
                    // The message below still tells the user.
                }
                platform::showMessage(S(melding) + L(" ") + S("Ta kontakt med systemansvarlig!"));
            }
        };
        const char *rabattFeil = "Feil ved oppretting av rabattavtaler fra sentral database!";
        del(rabattFeil, [&] {
            c.exec(L("insert into kundegruppe (kg_id, kg_bt_id, kg_lb_id, kg_navn) select "
                     "(select coalesce(max(kg_id), 0) from kundegruppe) + rb.rb_id, 1, 1, "
                     "rb.rb_navn from %1.rabattgruppe rb where not exists (select 1 from "
                     "kundegruppe k where k.kg_navn = rb.rb_navn::citext)")
                       .arg(m));
            settTeller(c, "KG_ID", L("select coalesce(max(kg_id), 0) + 1 from kundegruppe"));
        });
        del("Feil ved oppretting av varegrupper fra sentral database!", [&] {
            c.exec(L("insert into varegruppe (vg_id, vg_mor_vg_id, vg_navn, vg_ostrivek, "
                     "vg_beskyttet) select x.vg_id, x.vg_mor_vg_id, x.vg_navn, 1, 1 from "
                     "%1.varegruppe x where x.vg_id < 9990 and not exists (select 1 from "
                     "varegruppe y where y.vg_id = x.vg_id)")
                       .arg(m));
            c.exec(L("update varegruppe v set vg_va_avgift_id = p.vg_va_avgift_id from varegruppe "
                     "p where p.vg_id = v.vg_mor_vg_id and (v.vg_va_avgift_id is null or "
                     "v.vg_va_avgift_id = '')"));
        });
        del(rabattFeil, [&] {
            // The shop's group of a discount group is the lowest with its name.
            const QString gruppe = L("(select min(k.kg_id) from kundegruppe k where k.kg_navn = "
                                     "rb.rb_navn::citext)");
            const QString kjedegrupper = L("(select k.kg_id from kundegruppe k join "
                                           "%1.rabattgruppe rb on k.kg_navn = rb.rb_navn::citext)")
                                             .arg(m);
            c.exec(L("delete from rabattmatrise where rm_kg_id in ") + kjedegrupper);
            c.exec(L("insert into rabattmatrise (rm_kg_id, rm_vg_id, rm_rabatt) select %2, "
                     "rvg.rvg_vg_id, rvg.rvg_rabatt from %1.rabattgruppe_varegruppe rvg join "
                     "%1.rabattgruppe rb on rb.rb_id = rvg.rvg_rb_id where exists (select 1 "
                     "from varegruppe v where v.vg_id = rvg.rvg_vg_id) and %2 is not null")
                       .arg(m, gruppe));
            c.exec(L("delete from varepris_kundegruppe where vpkg_kg_id in ") + kjedegrupper);
            c.exec(L("insert into varepris_kundegruppe (vpkg_va_id, vpkg_kg_id, vpkg_pris) select "
                     "rbva.rbva_va_id, %2, rbva.rbva_rabatt from %1.rabattgruppe_vare rbva join "
                     "%1.rabattgruppe rb on rb.rb_id = rbva.rbva_rb_id where exists (select 1 "
                     "from vare v where v.va_id = rbva.rbva_va_id::citext) and %2 is not null")
                       .arg(m, gruppe));
            kopierManglende(c, m, master, "prosjekt", "pr_id");
            settTeller(c, "PR_ID",
                       L("select coalesce(max(pr_id), 0) + 1000 from %1.prosjekt").arg(m));
        });
    }

    if (erMaster && c.scalar(L("select count(*) from pg_namespace where nspname = lower(:m::text)"),
                             {{L("m"), master}})
                            .toInt() > 0) {
        const QString kjede =
            L("x.ku_id between %1 and %2").arg(kKjedeKundeFra).arg(kKjedeKundeTil);
        kopierManglende(c, m, master, "kunde", "ku_id", kjede);

        static const char *const kKundefelt[] = {
            "ku_navn",          "ku_adresse1",       "ku_adresse2",
            "ku_kontaktperson", "ku_levadresse1",    "ku_levadresse2",
            "ku_fritekst",      "ku_tilregnskap",    "ku_mvafritak",
            "ku_telefon",       "ku_telefaks",       "ku_web",
            "ku_epost",         "ku_status",         "ku_status_dato",
            "ku_mobil",         "ku_bruker_navn",    "ku_bruker_adr1",
            "ku_bruker_adr2",   "ku_bruker_telefon", "ku_bruker_telefaks",
            "ku_bruker_web",    "ku_bruker_epost",   "ku_bruker_po_id",
            "ku_bruker_mobil",  "ku_internkunde",    "ku_ikke_bileier",
            "ku_fakt_eier_id",  "ku_eier_id",        "ku_samlefaktura",
            "ku_stopp_purring", "ku_orgnr"};
        const QStringList felles = fellesKolonner(c, master, "kunde");
        QStringList sett{L("ku_po_id = x.ku_po_id")};
        // Group and terms by name: the lowest id here with the master's name, else 1.
        struct Oppslag
        {
            const char *kolonne, *tabell, *id, *navn;
        };
        for (const Oppslag &o : {Oppslag{"ku_kg_id", "kundegruppe", "kg_id", "kg_navn"},
                                 Oppslag{"ku_bt_id", "betalingsbetingelse", "bt_id", "bt_navn"},
                                 Oppslag{"ku_lb_id", "leveringsbetingelse", "lb_id", "lb_navn"}})
            sett << L("%1 = coalesce((select min(l.%3) from %2 l join %5.%2 ml on ml.%4 = l.%4 "
                      "where ml.%3 = x.%1), 1)")
                        .arg(L(o.kolonne), L(o.tabell), L(o.id), L(o.navn), m);
        for (const char *f : kKundefelt)
            if (felles.contains(L(f)))
                sett << L("%1 = x.%1").arg(L(f));
        c.exec(L("update kunde k set %1 from %2.kunde x where x.ku_id = k.ku_id and k.ku_id "
                 "between %3 and %4")
                   .arg(sett.join(L(", ")), m)
                   .arg(kKjedeKundeFra)
                   .arg(kKjedeKundeTil));

        kopierManglende(c, m, master, "poststed", "po_id");
        c.exec(L("update poststed p set po_navn = x.po_navn from %1.poststed x where x.po_id = "
                 "p.po_id")
                   .arg(m));
    }
}

// ---------------------------------------------------------------- the price file

void TMaindatamodule::MakeVismaFiles()
{
    const QString mappe = Installasjon().VismaFilePath;
    if (mappe.isEmpty())
        throw platform::Error(S("Mappen for TilVisma.txt er ikke satt."));
    if (!QDir().mkpath(mappe))
        throw platform::Error(
            S("Kunne ikke opprette mappen %1.").arg(QDir::toNativeSeparators(mappe)));
    const QString fil = QDir(mappe).filePath(L("TilVisma.txt"));
    // The accounting import sees the old file or the whole new one, never half a file.
    QSaveFile out(fil);
    if (!out.open(QIODevice::WriteOnly))
        throw platform::Error(
            S("Kunne ikke skrive %1: %2").arg(QDir::toNativeSeparators(fil), out.errorString()));
    SkrivVismaFil(out);
    if (!out.commit())
        throw platform::Error(
            S("Kunne ikke skrive %1: %2").arg(QDir::toNativeSeparators(fil), out.errorString()));
}

void TMaindatamodule::SkrivVismaFil(QIODevice &out)
{
    Connection &c = *dbMain;
    VismaSkriver w(out);
    using platform::RawRow;

    w.linje("@Actor (=CustNo, CustPrG2, CAcSet)");
    platform::streamRows(c, L("select ku_id, ku_kg_id from kunde"), kVismaPakke,
                         [&w](const RawRow &r) {
                             w.verdi(r.value(0), false);
                             w.verdi(r.value(1), false);
                             w.raa("\"1\"");
                             w.slutt();
                         });

    w.linje("@Prod (=ProdNo, ProdPrG2, Descr, ProdGr, ProcMt, ExcPrint, EditPref, Free1)");
    {
        // The groups' sales accounts looked up here, so that the articles stream in the
        // order of a plain scan, as in the other sections. The articles are read once for
        // both their sections: the prices' section waits in a temporary file meanwhile.
        const QByteArray standard = InnstillLagret(&c).IN_STDACCOUNTSALESVAT().text().toUtf8();
        QHash<int, QByteArray> konto;
        platform::streamRows(c, L("select vg_id, vg_salgskonto from varegruppe"), kVismaPakke,
                             [&konto](const RawRow &r) {
                                 if (!r.isNull(1) && !r.value(1).isEmpty())
                                     konto.insert(heltall(r.value(0)), r.value(1).toByteArray());
                             });
        QTemporaryFile priser;
        if (!priser.open())
            throw platform::Error(
                S("Kunne ikke skrive TilVisma.txt: %1").arg(priser.errorString()));
        VismaSkriver p(priser);
        p.linje("@PrDcMat (=ProdNo, =CustPrG2, SalePr)");
        platform::streamRows(
            c, L("select va_id, va_vg_id, va_navn, va_prisut from vare"), kVismaPakke,
            [&](const RawRow &r) {
                w.verdi(r.value(0), true);
                w.verdi(r.value(1), false);
                w.verdi(r.value(2), true);
                const auto k = r.isNull(1) ? konto.cend() : konto.constFind(heltall(r.value(1)));
                w.verdi(k == konto.cend() ? QByteArrayView(standard) : QByteArrayView(*k), true);
                w.raa("\"8192\" \"16384\" \"1024\" ");
                w.tall(r, 3);
                w.slutt();

                p.verdi(r.value(0), true);
                p.tom();
                p.tall(r, 3);
                p.slutt();
            });
        p.flush();
        w.flush();
        priser.seek(0);
        while (!priser.atEnd()) {
            const QByteArray del = priser.read(1 << 20);
            if (del.isEmpty() || out.write(del) != del.size())
                throw platform::Error(
                    S("Kunne ikke skrive TilVisma.txt: %1").arg(out.errorString()));
        }
    }

    w.linje("@PrDcMat (=CustPrG2, =ProdPrG2, SaleDcP)");
    platform::streamRows(c, L("select rm_kg_id, rm_vg_id, rm_rabatt from rabattmatrise"),
                         kVismaPakke, [&w](const RawRow &r) {
                             w.verdi(r.value(0), false);
                             w.verdi(r.value(1), false);
                             w.tall(r, 2);
                             w.slutt();
                         });

    w.linje("@PrDcMat (=ProdNo, =CustPrG2, SalePr, Fixed)");
    platform::streamRows(c, L("select vpkg_va_id, vpkg_kg_id, vpkg_pris from varepris_kundegruppe"),
                         kVismaPakke, [&w](const RawRow &r) {
                             w.verdi(r.value(0), true);
                             w.verdi(r.value(1), false);
                             w.tall(r, 2);
                             w.raa("\"3\"");
                             w.slutt();
                         });
    w.flush();
}
