/*
 * Works out the small values a vehicle search needs and builds the addresses that open catalogue
 * and shop sites for a registration number. The value rules depend on their arguments alone. The
 * functions that read settings or supplier logins do so through the global Maindatamodule and give
 * an empty QUrl, or -1 for the model lookup, when it is not set. Query parts are escaped one by
 * one in del and joined in medSporring, which turns down whatever is not https. The web shop
 * address is put together separately, because its query is not made of key=value pairs.
 */
#include "VelgBil.h"

#include "foundation/Formater.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/Adresser.h"
#include "platform/errors.h"

#include <QDate>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>

namespace VelgBil {

namespace {

QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// One value of a query, every reserved character escaped ("+" and "&" too).
QString del(const QString &nokkel, const QString &verdi)
{
    // A value such as "a+b&c" becomes "a%2Bb%26c"; left raw, the "&" would end the value and many
    // servers read "+" as a blank.
    return QString::fromLatin1(QUrl::toPercentEncoding(nokkel)) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(verdi));
}

QUrl medSporring(const QString &adresse, const QStringList &deler)
{
    QUrl url(adresse.trimmed());
    // An empty address is an invalid QUrl and ends here as well.
    if (!url.isValid() || url.scheme().compare(L("https"), Qt::CaseInsensitive) != 0)
        return QUrl();
    if (!deler.isEmpty())
        url.setQuery(deler.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QString side(const char *adresse, const char *sidenavn)
{
    QString a = Adresse(adresse).trimmed();
    // An empty address stays empty, so the result is the bare page name, which medSporring refuses
    // for want of a scheme.
    if (!a.isEmpty() && !a.endsWith(QLatin1Char('/')))
        a += QLatin1Char('/');
    return a + L(sidenavn);
}

} // namespace

int AvrundTilPar(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

QString LiterFraSlagvolum(const QString &slagvolum)
{
    bool ok = false;
    const double ccm = slagvolum.trimmed().toDouble(&ok);
    // Rounding is done on tenths of a litre: "1250" gives 12.5, the half goes to the even 12, and
    // the text becomes "1,2".
    const double tiendeler = ok ? std::nearbyint(ccm / 100.0) : 0.0;
    QString s = QString::number(tiendeler / 10.0, 'f', 1);
    if (s.size() > 1)
        s[1] = QLatin1Char(',');
    return s;
}

int Modellnavnlengde(const QString &modellnavn)
{
    // The search starts at the second character, so a leading blank does not end the name; "AB CD"
    // gives 2.
    const int blank = int(modellnavn.indexOf(QLatin1Char(' '), 1));
    int n = blank > 0 ? blank : int(modellnavn.size());
    if (n < 2 && QString::compare(modellnavn, L("0")) < 0)
        n = 0;
    return n;
}

int Aarsindeks(int regAar, const QString &reg1Gang, int iaar)
{
    int aar = regAar;
    if (aar == 0) {
        bool ok = false;
        // "2004-05-12" gives 2004; a text that does not begin with a whole number of four
        // characters, such as "12.05.2004", gives index 0.
        aar = reg1Gang.trimmed().left(4).toInt(&ok);
        if (!ok)
            return 0;
    }
    if (aar <= 0)
        return 0;
    // With iaar 2024, the year 2024 gives 1 and 1974 gives 51, while 1973 and 2025 fall outside
    // and give 0.
    const int alder = iaar - aar + 1;
    // The list holds this year and the fifty before it.
    return alder >= 1 && alder <= 51 ? alder : 0;
}

QString RegnrFraListe(const QString &tekst)
{
    const int i = int(tekst.indexOf(QLatin1Char('-')));
    if (i < 0)
        return tekst;
    // The character before the hyphen is dropped as the blank of " - ": in "AB12345 - X" the
    // hyphen stands at 8 and 7 characters are kept. qMax matters for a hyphen at the start, since
    // left(-1) would return the whole text.
    return tekst.left(qMax(0, i - 1)).trimmed();
}

int FinnKatalogBilnummer(const QString &regnr)
{
    if (!Maindatamodule)
        return -1;
    if (Innstill(Maindatamodule->dbMain.get()).IN_TECDOC_URL().text().trimmed().isEmpty())
        return -1;
    const QString svar = Maindatamodule
                             ->HentMotorvognTjeneste(L("gettecdocnr.asp?regnr=") +
                                                     TMaindatamodule::FiksOEUrl(regnr))
                             .trimmed();
    bool ok = false;
    // An answer that is not a whole number, an empty one included, counts as no model.
    const int id = svar.toInt(&ok);
    return ok ? id : -1;
}

QUrl AutoLoginAdresse(const QString &side, const QString &sidNokkel, const QString &sid,
                      const QString &bruker, const QString &passord, const QString &ref)
{
    return medSporring(side, {del(sidNokkel, sid), del(L("user"), bruker), del(L("pw"), passord),
                              del(L("ref"), ref)});
}

QUrl RomnesKatalogAdresse(const QString &regnr)
{
    if (!Maindatamodule)
        return QUrl();
    const TLeverandorkonto k = Maindatamodule->Leverandorkonto(TLeverandorportal::Romnes);
    return AutoLoginAdresse(side("Bildelkatalog", "loginh.aspx"), L("SID"),
                            Adresse("BildelkatalogGrossist"), k.bruker, k.passord,
                            regnr.trimmed());
}

QUrl NBKKatalogAdresse(const QString &regnr)
{
    if (!Maindatamodule)
        return QUrl();
    const TLeverandorkonto k = Maindatamodule->Leverandorkonto(TLeverandorportal::NBK);
    const bool fire = Innstill(Maindatamodule->dbMain.get()).IN_NBK_KATALOG().text().trimmed() ==
                      QLatin1String("4");
    return AutoLoginAdresse(side("Bildelkatalog", "loginh.aspx"), L("sid"),
                            Adresse(fire ? "BildelkatalogNBK4" : "BildelkatalogNBK"), k.bruker,
                            k.passord, regnr);
}

QUrl TolerancedataAdresse(const QString &regnr)
{
    if (!Maindatamodule)
        return QUrl();
    auto in = Innstill(Maindatamodule->dbMain.get());
    return medSporring(Adresse("Tolerancedata"),
                       {del(L("B"), in.IN_TOLERANCEDATA_BRUKER().text()),
                        del(L("P"), in.IN_TOLERANCEDATA_PASSORD()),
                        del(L("REGNO"), regnr.trimmed().toUpper())});
}

QUrl SmorekatalogAdresse(const QString &regnr)
{
    if (!Maindatamodule)
        return QUrl();
    QString orgnr = Innstill(Maindatamodule->dbMain.get()).IN_ORGNR().text();
    // Only the digits are sent: "123 456 789 MVA" becomes "123456789".
    orgnr.remove(QRegularExpression(L("[^0-9]")));
    return medSporring(side("Smorekatalog", "request.php"),
                       {del(L("orgnr"), orgnr), del(L("regnr"), regnr.trimmed())});
}

QUrl SmoreveilederAdresse(const QString &regnr)
{
    return medSporring(side("Smoreveileder", "Search.aspx"),
                       {del(L("Lang"), L("nor")), del(L("plate"), regnr.trimmed().toUpper())});
}

QUrl ChangemeToolAdresse()
{
    return medSporring(side("ChangemeTool", "login.php"), {});
}

QUrl AutoShopAdresse(const QString &regnr)
{
    if (!Maindatamodule)
        return QUrl();
    QString base = Adresse("AutoShop").trimmed();
    // All closing slashes go, so that both addresses below get exactly one after the host part.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl start(base + QLatin1Char('/'));
    if (!start.isValid() || start.scheme().compare(L("https"), Qt::CaseInsensitive) != 0)
        return QUrl();
    if (regnr.size() != Formater().RegnrLengde)
        return start;
    const TLeverandorkonto k = Maindatamodule->Leverandorkonto(TLeverandorportal::AutoShop);
    const auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QUrl url(base + L("/CGI-BIN/LANSAWEB"));
    // The plus signs, brackets and colons belong to the parameter syntax and stay raw; only the
    // inserted values are escaped.
    url.setQuery(L("PROCFUN+BUW005+BILWS01+HEL+NOR+FUNCPARMS+WWWWWPARM(A2550):"
                   "0000000HEL00000000000000000000+WWWWWREKN(A0160):") +
                     enc(regnr) + L("+WWWWLICNR(A0100):") + enc(regnr) +
                     L("+WWWWWUSER(A0100):") + enc(k.bruker) + L("+WPASSWORD(L0100):") +
                     enc(k.passord),
                 QUrl::StrictMode);
    return url;
}

} // namespace VelgBil
