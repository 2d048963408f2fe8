/*
 * Sets new cost and sales prices in the table vare, from a fixed-width file or for a tree of
 * article groups. The file path reads a line, takes it apart, gathers lines into batches and sends
 * each batch as one UPDATE, all inside one transaction that is committed after the last batch. The
 * group functions need one statement each. Factors travel as decimal text and are cast to numeric
 * on the server, so no price passes through a binary floating-point value here.
 */
#include "PrisEndring.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVariantMap>

namespace PrisEndring {

// Can be changed at run time; OppdaterFraFil reads it once at its start and raises a value below
// 20 to 20.
int LinjerPerSetning = 500;

namespace {

// Reads the price file line by line as the supplier writes it (Windows-1252).
class PrisFil
{
public:
    explicit PrisFil(const QString &fil) : m_file(fil), m_decode("windows-1252")
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw platform::Error(
                S("Kan ikke lese filen %1: %2").arg(fil, m_file.errorString()));
    }
    bool neste(QString &linje)
    {
        if (m_file.atEnd())
            return false;
        QByteArray b = m_file.readLine();
        // readLine keeps the line ending, so both "\n" and "\r\n" are taken off here.
        while (b.endsWith('\n') || b.endsWith('\r'))
            b.chop(1);
        // Windows-1252 has one byte per character, so the column positions of the file hold in the
        // decoded string too.
        linje = m_decode(b);
        return true;
    }

private:
    QFile m_file;
    QStringDecoder m_decode;
};

// The statement of one batch: the lines as bound values, the prices worked out by the
// server in numeric, so that the rounding is that of the decimal value.
QString batchSql(int rader)
{
    QString values;
    for (int i = 0; i < rader; ++i) {
        if (i)
            values += QLatin1Char(',');
        // The casts in the first row give the columns of VALUES their types, and the later rows
        // follow them. Two lines become "(cast(:v0 as text), cast(:p0 as bigint)),(:v1, :p1)".
        values += i == 0 ? QStringLiteral("(cast(:v0 as text), cast(:p0 as bigint))")
                         : QStringLiteral("(:v%1, :p%1)").arg(i);
    }
    // Price 10025 with factor 0.8 and two decimals is 100.25 * 0.8 = 80.20. RETURNING gives a row
    // only for articles that exist, which is how the caller counts them.
    return QStringLiteral(
               "update vare v set va_prisinn = round(x.p::numeric / 100 * cast(:kf as numeric), "
               ":n::int), va_prisut = round(x.p::numeric / 100 * cast(:sf as numeric), :n::int) "
               "from (values %1) x(id, p) where v.va_id = x.id::citext returning v.va_id")
        .arg(values);
}

} // namespace

QString Varenr(const QString &linje)
{
    return linje.left(20).trimmed();
}

std::optional<Linje> LesLinje(const QString &linje, QString *feil)
{
    // A line shorter than 21 characters gives an empty string here and is refused as having no
    // price. Digits alone are accepted, at most ten of them, so toLongLong cannot overflow.
    const QString pris = linje.mid(20, 10).trimmed();
    static const QRegularExpression siffer(QStringLiteral("^[0-9]+$"));
    if (!siffer.match(pris).hasMatch()) {
        if (feil)
            *feil = pris.isEmpty() ? S("Linjen har ingen pris på plass 21 til 30.")
                                   : S("'%1' er ikke en gyldig pris.").arg(pris);
        return std::nullopt;
    }
    return Linje{Varenr(linje), pris.toLongLong()};
}

QStringList LesEksempel(const QString &fil, int antall)
{
    PrisFil f(fil);
    QStringList linjer;
    QString l;
    // The count is tested first, so a blank line after the sample is not noticed.
    while (linjer.size() < antall && f.neste(l)) {
        if (l.trimmed().isEmpty())
            throw platform::Error(
                S("Filen inneholder blanke linjer. Disse må fjernes før oppdatering."));
        linjer << l;
    }
    return linjer;
}

std::optional<QString> LesFaktor(const QString &tekst)
{
    // Takes "5", "5,", ",5" and "+1.5"; refuses an empty text, "1e3" and "1.000,5", since one
    // separator at most is allowed.
    static const QRegularExpression tall(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    QString t = tekst.trimmed();
    if (!tall.match(t).hasMatch())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

std::optional<FilResultat> OppdaterFraFil(platform::Connection &db, const QString &fil,
                                          const Faktorer &f, const std::function<bool()> &stopp)
{
    const int perSetning = std::max(LinjerPerSetning, 20);
    // Opened before the transaction starts, so an unreadable file raises without touching the
    // database.
    PrisFil pf(fil);
    FilResultat res;
    platform::Transaction tx(db);

    // One batch's lines, the last line of an article number winning as it would when the
    // lines were applied one by one.
    QList<Linje> batch;
    // Maps the lower-cased article number to its index in the batch. The server compares va_id as
    // citext, so "ab1" and "AB1" are one article; twice in the same VALUES list, either row's
    // price could win.
    QHash<QString, int> plass;
    QSet<QString> oppdatert;
    QString sqlFull;
    const auto send = [&] {
        if (batch.isEmpty())
            return;
        QVariantMap p{{QStringLiteral("kf"), f.kostpris},
                      {QStringLiteral("sf"), f.salgspris},
                      {QStringLiteral("n"), f.desimaler}};
        for (int i = 0; i < batch.size(); ++i) {
            p.insert(QStringLiteral("v%1").arg(i), batch[i].varenr);
            p.insert(QStringLiteral("p%1").arg(i), batch[i].ore);
        }
        // The text for a full batch is built once and reused; a shorter last batch gets a text of
        // its own size.
        if (batch.size() == perSetning && sqlFull.isEmpty())
            sqlFull = batchSql(perSetning);
        QSqlQuery q =
            db.exec(batch.size() == perSetning ? sqlFull : batchSql(int(batch.size())), p);
        // An article in two batches is one article updated.
        while (q.next())
            oppdatert.insert(q.value(0).toString().toLower());
        // Counts the batch after duplicates are merged: three lines for one article in the same
        // batch count as one.
        res.linjer += int(batch.size());
        batch.clear();
        plass.clear();
    };

    QString l;
    int nr = 0;
    while (pf.neste(l)) {
        // Blank lines are counted too, so the numbers reported in uleselige match the lines of the
        // file.
        ++nr;
        if (!l.trimmed().isEmpty()) {
            if (std::optional<Linje> linje = LesLinje(l)) {
                const QString nokkel = linje->varenr.toLower();
                const auto it = plass.constFind(nokkel);
                if (it != plass.constEnd()) {
                    batch[*it] = *linje;
                } else {
                    plass.insert(nokkel, int(batch.size()));
                    batch << *linje;
                }
            } else {
                res.uleselige << nr;
            }
        }
        // The batch grows by at most one line per turn, so it is sent at exactly perSetning lines
        // and the prepared full text fits.
        if (batch.size() >= perSetning)
            send();
        if (stopp && stopp())
            return std::nullopt; // the transaction rolls back
    }
    // Sends what is left after the last full batch; does nothing when the batch is empty.
    send();
    tx.commit();
    res.varer = int(oppdatert.size());
    return res;
}

// The factors apply to the prices now stored, so running it twice multiplies twice: 100 with
// factor 1.1 becomes 110, then 121.
int OppdaterGruppe(platform::Connection &db, int vgId, const Faktorer &f)
{
    platform::Transaction tx(db);
    QSqlQuery q = db.exec(
        QStringLiteral("update vare set va_prisinn = round(va_prisinn::numeric * "
                       "cast(:kf as numeric), :n::int), va_prisut = round(va_prisut::numeric * "
                       "cast(:sf as numeric), :n::int) where va_vg_id in (select item from "
                       "fnexpand(:vg::int))"),
        {{QStringLiteral("kf"), f.kostpris},
         {QStringLiteral("sf"), f.salgspris},
         {QStringLiteral("n"), f.desimaler},
         {QStringLiteral("vg"), vgId}});
    const int n = q.numRowsAffected();
    tx.commit();
    return n;
}

// The prices are copied as stored, without factor or rounding, and the overwritten price is not
// kept. Being one statement, it needs no Transaction of its own.
int SettPrisLik(platform::Connection &db, int vgId, bool utprisLikKostpris)
{
    const QString sql =
        utprisLikKostpris
            ? QStringLiteral("update vare set va_prisut = va_prisinn where va_vg_id in "
                             "(select item from fnexpand(:vg::int))")
            : QStringLiteral("update vare set va_prisinn = va_prisut where va_vg_id in "
                             "(select item from fnexpand(:vg::int))");
    return db.exec(sql, {{QStringLiteral("vg"), vgId}}).numRowsAffected();
}

QString OppdaterteTekst(int varer)
{
    return varer == 1 ? S("Oppdaterte 1 vare") : S("Oppdaterte %1 varer").arg(varer);
}

QString UleseligeTekst(const QList<int> &linjer)
{
    if (linjer.isEmpty())
        return QString();
    // A long list helps nobody on screen: the first hundred and how many more.
    constexpr int vist = 100;
    QStringList nr;
    // With 103 skipped lines the first 100 numbers are listed, followed by " og 3 til".
    for (int i = 0; i < linjer.size() && i < vist; ++i)
        nr << QString::number(linjer[i]);
    QString t = S("Linjer som ikke kunne leses og ble hoppet over: %1").arg(nr.join(S(", ")));
    if (linjer.size() > vist)
        t += S(" og %1 til").arg(linjer.size() - vist);
    return t + QLatin1Char('.');
}

} // namespace PrisEndring
