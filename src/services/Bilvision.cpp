/*
 * Looks up a registration number at a remote service over https and turns the XML answer into a
 * type approval row and a vehicle row in the database. FinnRegnrBilvision drives the whole path:
 * it builds the address, has the answer saved to a file, decodes that file with svartekst and
 * reads the fields from the root element. Small functions without side effects convert the raw
 * texts into column values. Every conversion that can fail is checked before an id is drawn or a
 * row written, so a bad answer leaves no half-made vehicle.
 */
#include "Bilvision.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/Nedlasting.h"
#include "orders/frmMotorvogn.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/prompt.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSqlDriver>
#include <QUrlQuery>
#include <QVariant>

#include <optional>

namespace Bilvision {

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

void ikkeFunnet(const QString &regnr)
{
    platform::showMessage(L("Finner ikke %1 hos Bilvision, eller feil i tekniske data på bilen. "
                            "Sjekk at det er skrevet korrekt!")
                              .arg(regnr));
}

// A number as the service writes it; empty gives the default when there is one.
std::optional<QVariant> tall(const QString &tekst, std::optional<qlonglong> tom)
{
    // An empty text without a default becomes a null that still carries the integer type, which is
    // a value and not a failure.
    if (tekst.isEmpty())
        return tom ? QVariant(*tom) : QVariant(QMetaType::fromType<qlonglong>());
    bool ok = false;
    const qlonglong n = tekst.toLongLong(&ok);
    // No value at all means the text was there but is no whole number: "1200" passes, "12,5" does
    // not.
    if (!ok)
        return std::nullopt;
    return QVariant(n);
}

// The answer as text: in the charset its Content-Type names, else in the one its XML
// declaration names, else (a byte-order mark aside) in ISO-8859-1, which the service
// writes when it names none. The declaration goes, so that nothing reads it again.
QString svartekst(const QByteArray &svar, const QByteArray &contentType)
{
    // The quotes are optional: both charset=utf-8 and charset="utf-8" give utf-8.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression erklaering(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([^\"']+)[\"'][^>]*\\?>"));
    static const QRegularExpression enhver(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    QByteArray navn;
    if (const QRegularExpressionMatch m = charset.match(QString::fromLatin1(contentType));
        m.hasMatch())
        navn = m.captured(1).toLatin1();
    // Latin-1 maps every byte to one character, so the declaration can be searched before the real
    // charset is known. Only the first 200 bytes are looked at.
    if (navn.isEmpty())
        if (const QRegularExpressionMatch m = erklaering.match(QString::fromLatin1(svar.left(200)));
            m.hasMatch())
            navn = m.captured(1).toLatin1();
    std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(svar);
    QStringDecoder dekoder = navn.isEmpty()
                                 ? QStringDecoder(bom.value_or(QStringConverter::Latin1))
                                 : QStringDecoder(navn.constData());
    // A charset name that Qt does not know gives an invalid decoder; Latin-1 takes over, since it
    // can decode any bytes.
    if (!dekoder.isValid())
        dekoder = QStringDecoder(QStringConverter::Latin1);
    QString tekst = dekoder.decode(svar);
    // The pattern below is anchored at the start, so a mark left in front of the declaration would
    // keep it from matching.
    if (tekst.startsWith(QChar(0xFEFF)))
        tekst.remove(0, 1);
    tekst.remove(enhver);
    return tekst;
}

// A schema name cannot be bound as a parameter, so the driver quotes it. The table name is joined
// on unquoted and must therefore be a literal from the code.
QString tabell(platform::Connection &c, const char *navn)
{
    return c.database().driver()->escapeIdentifier(MotorvognSkjema(), QSqlDriver::TableName) +
           QLatin1Char('.') + QString::fromLatin1(navn);
}

} // namespace

// Drops the first word, the make, and keeps at most 20 characters of the rest; a text without a
// blank is kept whole. The text must come trimmed: a leading blank would be found at index 0 and
// the make would stay.
QString Modellnavn(const QString &fabrikat)
{
    const qsizetype blank = fabrikat.indexOf(QLatin1Char(' '));
    const QString fra = blank < 0 ? fabrikat : fabrikat.mid(blank);
    return fra.left(25).trimmed().left(20);
}

// Only the start of the text counts, and case matters. An empty or unknown kind ends as 801.
int Kjoretoyslag(const QString &fslag)
{
    if (fslag.startsWith(QLatin1String("PB")))
        return 101;
    if (fslag.startsWith(QLatin1String("LB")))
        return 320;
    if (fslag.startsWith(QLatin1String("BUSS")))
        return 211;
    return 801;
}

// Finds "BEN" anywhere and in any case, so "Bensin" gives 1. An empty text gives 2, like every
// other fuel.
int Drivstoffkode(const QString &drivmedel)
{
    return drivmedel.toUpper().contains(QLatin1String("BEN")) ? 1 : 2;
}

// Cuts a tyre text down to its size in steps that build on each other. Anything before the first
// digit goes, so a text without digits comes out empty. Blanks are removed only among the first
// nine characters, which leaves a blank before the load index for the last step to recognise.
QString Dekkdimensjon(const QString &dackbak)
{
    QString t = dackbak.trimmed();
    qsizetype siffer = 0;
    while (siffer < t.size() && !t.at(siffer).isDigit())
        ++siffer;
    t = t.mid(siffer);
    // "195/65 R15" and "195/65R15" are one size.
    t = t.left(9).remove(QLatin1Char(' ')) + t.mid(9);
    if (const qsizetype p = t.indexOf(QLatin1Char('(')); p >= 0)
        t = t.left(p + 2);
    // The character before "REIN" goes too: in "195/65R15 REINF" it is found at 10, and the first
    // 9 characters remain.
    if (const qsizetype r = t.indexOf(QLatin1String("REIN")); r >= 0)
        t = t.left(std::max<qsizetype>(0, r - 1));
    // A trailing comma or point has to go first, because the last step skips any text that
    // contains one.
    if (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // The load index and speed symbol go: three characters ("91H"), or four after a
    // blank, a dash or a load index of 100 and more.
    if (t.size() >= 11 && !t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('.'))) {
        // "195/65R15 91H" has a blank fourth from the end and loses four characters;
        // "195/65R1591H" has a 5 there and loses three; "215/65R16104T" has "10" there and loses
        // four. The bare size, with 9 characters, is too short to get here.
        const QChar fjerde = t.at(t.size() - 4);
        if (fjerde == QLatin1Char(' ') || fjerde == QLatin1Char('-') ||
            t.mid(t.size() - 4, 2) == QLatin1String("10"))
            t.chop(4);
        else
            t.chop(3);
    }
    return t.trimmed();
}

bool FinnRegnrBilvision(const QString &sRegnr, const QString &sDokType)
{
    // Without a main connection the lookup ends silently; the other failures below show a message.
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return false;
    platform::Connection &c = *Maindatamodule->dbMain;
    const QString regnr = sRegnr.trimmed();
    const QString base = Innstill().IN_URL_BILVISION().text().trimmed();
    const QString bruker = Innstill().IN_BRUKER_BILVISION().text();
    const QString passord = Innstill().IN_PASSORD_BILVISION();

    // The two parts are joined as they are, so any slash between them must come from one of them.
    // Strict mode makes a malformed address invalid instead of repairing it.
    QUrl url(base + sDokType, QUrl::StrictMode);
    if (base.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https")) {
        platform::showError(L("Url til Bilvision må være en gyldig https-adresse."));
        ikkeFunnet(regnr);
        return false;
    }
    // Each value encoded on its own: no character of the number or of a credential can
    // add to or change the query.
    const auto enc = [](const QString &s) {
        return QString::fromLatin1(QUrl::toPercentEncoding(s));
    };
    // All three values go into one arg call. In a chain of calls, a "%20" from an encoded value
    // could be taken for a place marker by the next call.
    url.setQuery(
        QStringLiteral("Regnr=%1&UserID=%2&Password=%3").arg(enc(regnr), enc(bruker), enc(passord)),
        QUrl::StrictMode);
    platform::net::HttpRequest request;
    request.service = L("Bilvision");
    request.url = url;
    // The password travels in the query: https only, masked in the error log.
    request.secrets << passord << enc(passord);

    QString fil;
    QByteArray innholdstype;
    // Stays false when the download throws, so that case leaves through the same exit as a refused
    // answer.
    bool svar = false;
    try {
        svar = Nedlasting::GetXmlDocument(request, L("bilvision.xml"), fil, &innholdstype);
    } catch (const std::exception &e) {
        platform::showException(e);
    }
    QDomDocument doc;
    QFile f(fil);
    // The order matters: the file is opened only after a successful download, and parsed only once
    // it is open.
    if (!svar || !f.open(QIODevice::ReadOnly) ||
        !doc.setContent(svartekst(f.readAll(), innholdstype))) {
        ikkeFunnet(regnr);
        return false;
    }
    const QDomElement rot = doc.documentElement();
    // Looks only at direct children of the root. A missing element reads as an empty text, just
    // like an empty one.
    const auto les = [&rot](const char *navn) {
        return rot.firstChildElement(QString::fromLatin1(navn)).text().trimmed();
    };
    const QString chassi = les("chassi");
    const QString modell = les("modell");
    // An error answer of the service is no vehicle.
    if (chassi.isEmpty() || modell.isEmpty()) {
        ikkeFunnet(regnr);
        return false;
    }

    // The first two characters of the model code select the make. The aggregate always returns one
    // row, and an unknown code gives 0.
    const QVariant merke = c.scalar(
        L("select coalesce(max(bm_typegodmerkeid), 0) from bilmerke where bm_bokstavkode = "
          ":kode::citext"),
        {{L("kode"), modell.left(2)}});
    const QString modellnavn = Modellnavn(les("fabrikat"));
    const QString effekt = les("effekt");
    bool effektOk = true;
    QString effekttekst = effekt.isEmpty() ? L("0.0") : effekt + L("00");
    const double motoreffekt =
        effekttekst.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&effektOk);
    const QString dekk = Dekkdimensjon(les("dackbak"));

    // An empty registration date is stored as null, while the numbers below fall back to 0.
    const auto reg1 = tall(les("registrbes"), std::nullopt);
    const auto aar = tall(les("armod"), 0);
    const auto bredde = tall(les("bredd"), 0);
    const auto lengde = tall(les("langd"), 0);
    const auto totalvekt = tall(les("totalvikt"), 0);
    const auto egenvekt = tall(les("tjenstevikt"), 0);
    // One unreadable number rejects the whole vehicle. The inserts dereference these values
    // without a further check, so this test must stay ahead of them.
    if (!effektOk || !reg1 || !aar || !bredde || !lengde || !totalvekt || !egenvekt) {
        ikkeFunnet(regnr);
        return false;
    }

    // The number is drawn whether or not rows are written.
    const QString tgId = Maindatamodule->sDatabase +
                         QString::number(Maindatamodule->GetID(L("TG_ID"), L("Typegodkjenning")));

    // A vehicle that already exists is left untouched: no second type approval is written, and the
    // number just drawn goes unused.
    if (c.scalar(L("select exists (select 1 from motorvogn where mv_regnr = :regnr::citext)"),
                 {{L("regnr"), regnr}})
            .toBool())
        return true;

    try {
        platform::Transaction tx(c);
        // The type approval goes in before the vehicle that refers to it. The answer's single tyre
        // size, from "dackbak", fills both the front and the rear column.
        c.exec(
            L("insert into ") + tabell(c, "typegodkjenning") +
                L(" (tg_id, tg_merkekode, tg_modellnavn, tg_typenavn, tg_mg_id,"
                  " tg_motoreffekt, tg_slagvolum, tg_drivstoffkode, tg_bredde, tg_lengde,"
                  " tg_stddekkforan, tg_stddekkbak, tg_stdfelgforan, tg_stdfelgbak,"
                  " tg_minliforan, tg_minlibak, tg_minhastforan, tg_minhastbak,"
                  " tg_mininnpressforan, tg_mininnpressbak, tg_makssporvforan,"
                  " tg_makssporvbak, tg_standdba, tg_omdreininger, tg_tillatttotalvekt,"
                  " tg_egenvekt, tg_tillforakselLast, tg_tillbakakselLast, tg_variant,"
                  " tg_versjon, tg_gyldigfraunr, tg_drivendehjul, tg_vognkortanm,"
                  " tg_identitetanm)"
                  " values (:tg, :merke, :modell, :typenavn, :mg, :effekt, '', :drivstoff,"
                  " :bredde, :lengde, :dekkforan, :dekkbak, '', '', '', '', '', '', '', '', '', '',"
                  " '', '', :totalvekt, :egenvekt, 0, 0, '', '', '', '', '', '')"),
            {{L("tg"), tgId},
             {L("merke"), merke.toInt()},
             {L("modell"), modellnavn},
             {L("typenavn"), modellnavn},
             {L("mg"), Kjoretoyslag(les("fslag"))},
             {L("effekt"), motoreffekt},
             {L("drivstoff"), Drivstoffkode(les("drivmedel"))},
             {L("bredde"), *bredde},
             {L("lengde"), *lengde},
             {L("dekkforan"), dekk},
             {L("dekkbak"), dekk},
             {L("totalvekt"), *totalvekt},
             {L("egenvekt"), *egenvekt}});
        // Carries the same tgId as the row above, which ties the vehicle to its own type approval.
        c.exec(L("insert into ") + tabell(c, "motorvogn") +
                   L(" (mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id)"
                     " values (:regnr, :chassi, :reg1, :aar, :tg)"),
               {{L("regnr"), regnr},
                {L("chassi"), chassi},
                {L("reg1"), *reg1},
                {L("aar"), *aar},
                {L("tg"), tgId}});
        // Reached only when both inserts succeeded; an exception from either one skips it.
        tx.commit();
    } catch (const std::exception &e) {
        platform::showException(e);
        ikkeFunnet(regnr);
        return false;
    }
    return true;
}

} // namespace Bilvision
