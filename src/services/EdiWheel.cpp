/*
 * Asks a wholesaler over HTTPS for stock, or places an order there, and turns the XML answer into
 * Norwegian text lines. Both requests take the same path: a message is built from the account and
 * two parallel lists of article numbers and quantities, post sends it and parses the reply, and
 * lesLinje reads one order line at a time. A standard exception from sending does not reach the
 * caller; it travels as text in Svar and ends up as a line in the returned list. The only thing
 * left behind between calls is the last answer, saved to one file per message type.
 */
#include "EdiWheel.h"

#include "foundation/Filserver.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "shared/Nedlasting.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace EdiWheel {

namespace {

QString L(const char *s)
{
    // The literals must be decoded as UTF-8 because some hold letters such as ø, which Latin-1
    // decoding would garble.
    return QString::fromUtf8(s);
}

// Element text: the wholesaler's values never become markup.
QByteArray x(const QString &value)
{
    return value.toHtmlEscaped().toUtf8();
}

QByteArray header(const Konto &k)
{
    // An account without an agency code is sent with 91, so the element is never empty.
    const QString agency = k.agencyCode.isEmpty() ? L("91") : k.agencyCode;
    return "<BuyerParty><PartyID>" + x(k.customerNo) + "</PartyID><AgencyCode>" + x(agency) +
           "</AgencyCode></BuyerParty>";
}

QByteArray lines(const QStringList &ean, const QStringList &antall)
{
    QByteArray out;
    for (qsizetype i = 0; i < ean.size(); ++i)
        out += "<OrderLine><LineID>" + QByteArray::number(i + 1) +
               "</LineID><OrderedArticle><ArticleIdentification><EANUCCArticleID>" + x(ean.at(i)) +
               "</EANUCCArticleID></ArticleIdentification><RequestedQuantity><QuantityValue>" +
               x(antall.value(i)) +
               "</QuantityValue></RequestedQuantity></OrderedArticle></OrderLine>";
    return out;
}

// Looks among direct children only. A missing child, or a null parent, gives an empty string,
// which is why lookups can be chained without checks. Names are compared as written in the
// document, prefix included.
QString text(const QDomElement &parent, const char *name)
{
    return parent.firstChildElement(QString::fromLatin1(name)).text();
}

QString column(const QString &value, int width)
{
    return Conversions::FyllBlanke(width, L(" "), value, true);
}

// One answer line's values; what is missing stays empty.
struct Linje
{
    QString ean, beskrivelse, kode, feiltekst, tilgjengelighet, datoer, antall;
    bool harError = false;
};

// quantityElement: AvailableQuantity (inquiry) or ConfirmedQuantity (order).
Linje lesLinje(const QDomElement &orderLine, const char *quantityElement)
{
    Linje l;
    const QDomElement a = orderLine.firstChildElement(L("OrderedArticle"));
    l.tilgjengelighet = text(a, "Availability");
    l.ean = text(a.firstChildElement(L("ArticleIdentification")), "EANUCCArticleID");
    const QDomElement e = a.firstChildElement(L("Error"));
    l.kode = text(e, "ErrorCode");
    l.feiltekst = text(e, "ErrorText");
    // An article answered with 911 gets a fixed description, and the early return leaves dates and
    // quantity empty. The code and error text are already read, so nbFeil can still report them.
    if (l.kode == QLatin1String("911")) {
        l.beskrivelse = L("<ukjent vare, eller mangler EAN>");
        return l;
    }
    l.beskrivelse = text(a.firstChildElement(L("ArticleDescription")), "ArticleDescriptionText");
    // Several deliveries for one article are gathered in one string: quantities 4 and 6 become
    // "4stk / 6stk", with the dates joined the same way and in the same order.
    const auto join = [](QString &to, const QString &part) {
        to = to.isEmpty() ? part : to + L(" / ") + part;
    };
    for (QDomElement s = a.firstChildElement(L("ScheduleDetails")); !s.isNull();
         s = s.nextSiblingElement(L("ScheduleDetails"))) {
        join(l.datoer, text(s, "DeliveryDate"));
        join(l.antall,
             text(s.firstChildElement(QString::fromLatin1(quantityElement)), "QuantityValue") +
                 L("stk"));
    }
    return l;
}

QString start(const Linje &l)
{
    return column(l.ean, 15) + L(" ") + column(l.beskrivelse, 35);
}

QString nbFeil(const Linje &l)
{
    return L("    NB!! feilkode ") + l.kode + L(" - ") + l.feiltekst;
}

QString bestillingFeilet(const QString &kode)
{
    return L("Bestilling feilet. Feilkode ") + kode + L(". Kontakt leverandøren for mer info.");
}

// The answer of one message, or the reason there is none.
struct Svar
{
    QDomDocument doc;
    // Must be tested before doc is used, since a failed request leaves no usable document.
    QString feil; // empty: doc holds the answer
};

Svar post(const Konto &k, const QString &defaultResource, const QByteArray &message,
          const QString &answerFile)
{
    Svar svar;
    // A resource of only blanks counts as unset and gives way to the default of the calling
    // function.
    const QString resource =
        k.resource.trimmed().isEmpty() ? defaultResource : k.resource.trimmed();
    // Strict parsing makes a malformed address invalid instead of letting Qt repair it, so the
    // check below rejects it before any credentials are put in a request.
    const QUrl url(k.baseUrl.trimmed() + QLatin1Char('?') + resource, QUrl::StrictMode);
    // The password goes with every request: never over plain http.
    if (!url.isValid() || url.scheme().compare(L("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        svar.feil = L("Adressen til leverandørens EDIWheel-tjeneste må være en https-adresse.");
        return svar;
    }
    platform::net::HttpRequest req;
    req.service = L("EDIWheel");
    req.method = "POST";
    req.url = url;
    req.setHeader("Accept", "text/javascript");
    req.setHeader("Content-Type", "application/XML");
    req.setHeader("Content-Encoding", "utf-8");
    req.body = message;
    req.user = k.user;
    req.password = k.password;
    req.preemptiveAuthentication = true;
    // An error status carries the wholesaler's answer: it is read like any other.
    req.raiseOnErrorStatus = false;
    platform::net::HttpResponse r;
    try {
        // Built inside the try so that an exception while the proxy or client is set up also
        // becomes an error text. Without a Maindatamodule, default settings are used.
        platform::net::HttpClient client(Filserver::MedProxy(
            Maindatamodule ? Maindatamodule->HTTP : platform::HttpClientSettings()));
        r = client.send(req);
    } catch (const std::exception &e) {
        svar.feil = platform::errorText(e);
        return svar;
    }
    const QString fil = Nedlasting::PrivMappe() + answerFile;
    QString parseError;
    if (!svar.doc.setContent(r.body, &parseError) || svar.doc.documentElement().isNull()) {
        // An old answer must not pass for this one.
        QFile::remove(fil);
        // A status of 503 with an unreadable body is reported with its number; a 200 with such a
        // body gets the plain message about invalid XML.
        svar.feil = r.status >= 400 ? L("Leverandøren svarte med feil ") +
                                          QString::number(r.status) + L(" og uten gyldig XML.")
                                    : L("Svaret fra leverandøren er ikke gyldig XML.");
        return svar;
    }
    QDir().mkpath(QFileInfo(fil).absolutePath());
    // QSaveFile replaces the old file only at commit, so a short write cannot leave half an answer
    // on disk. A failed save does not affect the result: the caller still gets the parsed
    // document.
    QSaveFile f(fil);
    const QByteArray bytes = svar.doc.toByteArray(-1);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        f.commit();
    return svar;
}

} // namespace

QByteArray InquiryMessage(const Konto &konto, const QStringList &sProductId,
                          const QStringList &sAntall)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ew:inquiry_A2 xmlns:ew=\"" +
           QByteArray(Namespace) + "\"><DocumentID>A2</DocumentID><Variant>5</Variant>" +
           header(konto) + lines(sProductId, sAntall) + "</ew:inquiry_A2>";
}

// The order carries our own id in CustomerReference, so beId 123 is sent as MVX-123. The rest is
// built by the same helpers as the inquiry.
QByteArray OrderMessage(const Konto &konto, const QStringList &sProductId,
                        const QStringList &sAntall, const QString &beId)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ew:order_A2  xmlns:ew=\"" +
           QByteArray(Namespace) +
           "\"><DocumentID>A2</DocumentID><Variant>5</Variant><CustomerReference><DocumentID>" +
           x(L("MVX-") + beId) + "</DocumentID></CustomerReference>" + header(konto) +
           lines(sProductId, sAntall) + "</ew:order_A2>";
}

QStringList GetStockEdiWheel(const Konto &konto, bool bKunFeil, const QStringList &sProductId,
                             const QStringList &sAntall)
{
    // Hiding the available articles takes effect only above 15 articles: with 15 every available
    // one is still listed, with 16 they are left out and the heading changes to match.
    const bool kunFeil = bKunFeil && sProductId.size() > 15;
    QStringList out;
    out << (kunFeil ? L("Varer som ikke er tilgjengelig hos ")
                    : L("Tilgjengelighet av varer hos ")) +
               konto.levNavn + L(":")
        << QString();
    const Svar svar =
        post(konto, L("inquiry_A2"), InquiryMessage(konto, sProductId, sAntall), L("EDIWheel.xml"));
    if (!svar.feil.isEmpty()) {
        out << L("    NB!! Fikk ikke svar på forespørselen: ") + svar.feil;
        return out;
    }
    for (QDomElement c = svar.doc.documentElement().firstChildElement(); !c.isNull();
         c = c.nextSiblingElement()) {
        if (c.tagName() != QLatin1String("OrderLine"))
            continue;
        const Linje l = lesLinje(c, "AvailableQuantity");
        // Only an explicit "0" counts as success. A line without an Error element has an empty
        // code and is therefore listed as an error too.
        if (l.kode != QLatin1String("0")) {
            out << start(l) + nbFeil(l);
            continue;
        }
        // Only the first character of the availability decides. An empty value is turned into the
        // null character, which avoids at(0) on an empty string and falls through to default,
        // adding no line.
        switch ((l.tilgjengelighet.isEmpty() ? QChar() : l.tilgjengelighet.at(0)).unicode()) {
        case '0':
        case '3':
            out << start(l) + L("    Er IKKE tilgjengelig!!");
            break;
        case '1':
            if (!kunFeil)
                out << start(l) + L("    Er tilgjengelig i ønsket antall. Kan leveres den ") +
                           l.datoer;
            break;
        case '2':
            out << start(l) + L("    Er IKKE tilgjengelig i ønsket antall. Forventes inn ") +
                       l.antall + L(" den ") + l.datoer;
            break;
        default:
            break;
        }
    }
    return out;
}

QStringList PostOrderEdiWheel(const Konto &konto, bool bKunFeil, const QStringList &sProductId,
                              const QStringList &sAntall, const QStringList &sReferanse,
                              const QString &beId, QString &sOrderRef)
{
    (void)bKunFeil;
    (void)sReferanse;
    QStringList out;
    out << L("Resultat av sendt bestilling ") + konto.levNavn + L(":") << QString();
    // Cleared first so that a reference from an earlier order cannot survive in the caller's
    // variable.
    sOrderRef.clear();
    const Svar svar = post(konto, L("order_A2"), OrderMessage(konto, sProductId, sAntall, beId),
                           L("EDIWheelOrder.xml"));
    if (!svar.feil.isEmpty()) {
        // Not confirmed: the purchase order must not be marked as sent.
        sOrderRef = bestillingFeilet(L("ukjent (") + svar.feil + L(")"));
        out << sOrderRef;
        return out;
    }
    bool harHode = false;
    QString hode;
    for (QDomElement c = svar.doc.documentElement().firstChildElement(); !c.isNull();
         c = c.nextSiblingElement()) {
        const QString navn = c.tagName();
        if (navn == QLatin1String("ErrorHead")) {
            harHode = true;
            hode = text(c, "ErrorCode");
            // Set to the failure text even for code "0". Only a CustomerReference further down
            // replaces it, so an accepted head without a reference still leaves the failure text
            // in sOrderRef.
            sOrderRef = bestillingFeilet(hode);
            if (hode != QLatin1String("0"))
                out << sOrderRef;
            continue;
        }
        // The order of elements matters: whatever comes before ErrorHead is skipped, and after a
        // head code other than "0" neither reference nor lines are read.
        if (!harHode || hode != QLatin1String("0"))
            continue;
        if (navn == QLatin1String("CustomerReference")) {
            sOrderRef = text(c, "DocumentID");
        } else if (navn == QLatin1String("OrderLine") &&
                   !c.firstChildElement(L("OrderedArticle")).isNull()) {
            const Linje l = lesLinje(c, "ConfirmedQuantity");
            out << start(l) + (l.kode == QLatin1String("0")
                                   ? L("    Bekreftes levert ") + l.antall + L(" den ") + l.datoer
                                   : nbFeil(l));
        }
    }
    if (!harHode) {
        // Without a head code nothing says the order was taken.
        sOrderRef = bestillingFeilet(L("mangler i svaret"));
        out << sOrderRef;
    }
    return out;
}

// Checks a single article through the same inquiry as a whole list. With bKunFeil false an
// available article is always reported, and the result starts with the heading and a blank line.
// The supplier name is used only in that heading, hence the general word when it is empty.
QStringList VareTilgjengelighet(const TfrmVareSok::EdiWheelSettings &s, const QString &ean,
                                int antall)
{
    Konto k;
    k.baseUrl = s.url;
    k.resource = s.inquiry;
    k.agencyCode = s.agencyCode;
    k.user = s.user;
    k.password = s.password;
    k.customerNo = s.customerNo;
    k.levNavn = s.supplier.isEmpty() ? L("leverandør") : s.supplier;
    return GetStockEdiWheel(k, false, {ean}, {QString::number(antall)});
}

} // namespace EdiWheel
