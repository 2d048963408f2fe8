/*
 * Fetches JSON lists over HTTP and turns them into rows of memory tables. The four Get methods
 * differ in table, path, query and row builder; they clear the last error and hand the rest to
 * last, which empties the table, runs hent, parses the answer and lets slugRader or hjulRader
 * build rows for fyll. An exception from fetching, parsing or building ends in feil, which keeps
 * the text for LastError and shows it. The table is filled after all rows are built, so a failure
 * on the way leaves no half list.
 */
#include "WheelSize.h"

#include "JsonTjeneste.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/utf8.h"

#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::Json;
using jsontjeneste::somAscii;

namespace {

const QString kTjeneste = S("Wheel-Size");

QString tekst(const Json &o, const char *navn)
{
    // Anything but an object gives a null text. hjulRader relies on this for the generation, power
    // and rim members, whose shape it does not check first.
    return o.is_object() ? platform::net::jsonText(o, navn) : QString();
}

double tall(const QString &s)
{
    bool ok = false;
    // A decimal comma counts as a point: "57,1" gives 57.1. Text that is no number gives 0.0, as
    // does "1.234,5", which turns into "1.234.5"; a caller cannot tell these from a real zero.
    const double d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// One row to be: field name and value, in the order the answer gave them.
using Rad = std::vector<std::pair<const char *, QVariant>>;

void settFelt(Rad &r, const char *navn, const QVariant &v)
{
    // Names are compared by content, and a name set twice keeps its place and takes the later
    // value. The row stores the bare pointer, so the name must outlive the row, as a literal does.
    for (auto &[n, verdi] : r)
        if (qstrcmp(n, navn) == 0) {
            verdi = v;
            return;
        }
    r.emplace_back(navn, v);
}

// Fills the table with the rows, or leaves it empty when there are none; the first row
// current.
void fyll(platform::MemoryTable &t, const std::vector<Rad> &rader)
{
    t.close();
    t.open();
    for (const Rad &r : rader) {
        t.append();
        // An invalid value is passed over and its field stays as append left it. That is how a
        // vehicle with a single rim offset gets no minimum.
        for (const auto &[navn, v] : r)
            if (!v.isNull())
                t.fieldByName(QString::fromLatin1(navn)).setValue(v);
        t.post();
    }
    t.first();
}

// Makes, models and variants: a slug begins a row, a name names it.
std::vector<Rad> slugRader(const Json &a)
{
    std::vector<Rad> rader;
    for (const Json &o : a) {
        if (!o.is_object())
            continue;
        for (auto it = o.begin(); it != o.end(); ++it) {
            // The slug has to come ahead of the name within an object, because a name goes into
            // the row opened last. A name met before the first slug is dropped.
            if (it.key() == "slug") {
                rader.emplace_back();
                settFelt(rader.back(), "slug", tekst(o, "slug"));
            } else if (it.key() == "name" && !rader.empty()) {
                settFelt(rader.back(), "name", tekst(o, "name"));
            }
        }
    }
    return rader;
}

// Builds one row for each generation member, out of the members that follow it up to and including
// wheels. The order within the vehicle therefore matters: what comes before generation or after
// wheels is skipped, and a vehicle without a generation gives no row.
std::vector<Rad> hjulRader(const Json &a)
{
    std::vector<Rad> rader;
    for (const Json &bil : a) {
        if (!bil.is_object())
            continue;
        bool aapen = false;
        for (auto it = bil.begin(); it != bil.end(); ++it) {
            const std::string &k = it.key();
            const Json &v = it.value();
            if (k == "generation") {
                rader.emplace_back();
                aapen = true;
                Rad &r = rader.back();
                settFelt(r, "generation", tekst(v, "name"));
                settFelt(r, "start_year", tekst(v, "start_year"));
                settFelt(r, "end_year", tekst(v, "end_year"));
                continue;
            }
            if (!aapen)
                continue;
            Rad &r = rader.back();
            if (k == "stud_holes") {
                bool ok = false;
                // Text that is no whole number is stored as 0, not left empty.
                const int n = tekst(bil, "stud_holes").toInt(&ok);
                settFelt(r, "stud_holes", ok ? n : 0);
            } else if (k == "pcd") {
                settFelt(r, "bolt_sirkel", tall(tekst(bil, "pcd")));
            } else if (k == "centre_bore") {
                settFelt(r, "centre_bore", tall(tekst(bil, "centre_bore")));
            } else if (k == "lock_type" || k == "lock_text" || k == "bolt_pattern") {
                // The matching literal from this list is used instead of k, whose text belongs to
                // the parsed answer. That answer is gone by the time last hands the rows to fyll.
                static const char *const navn[] = {"lock_type", "lock_text", "bolt_pattern"};
                for (const char *n : navn)
                    if (k == n)
                        settFelt(r, n, tekst(bil, n));
            } else if (k == "power") {
                settFelt(r, "hestekrefter", tekst(v, "PS"));
            } else if (k == "wheels") {
                QStringList innpress;
                if (v.is_array())
                    for (const Json &hjul : v)
                        for (const char *side : {"front", "rear"})
                            if (hjul.is_object() && hjul.contains(side)) {
                                const QString t = tekst(hjul.at(side), "rim_offset").trimmed();
                                // The word "null" is sorted out here because tall would read it as
                                // the offset 0 and so shift the minimum.
                                if (!t.isEmpty() && t != QLatin1String("null"))
                                    innpress << t;
                            }
                const TWheelSize::Innpress i = TWheelSize::RimOffsets(innpress);
                settFelt(r, "rim_offset", i.tekst);
                settFelt(r, "rim_offset_min", i.min);
                settFelt(r, "rim_offset_maks", i.maks);
                aapen = false; // later members of this vehicle are not its wheel data
            }
        }
    }
    return rader;
}

} // namespace

QByteArray TWheelSize::Verdi(const QString &s)
{
    // Blanks are exempted from the encoding and then become "+", while a plus sign in the value
    // has already become %2B, so the two stay apart: "A +" gives "A+%2B".
    return QUrl::toPercentEncoding(s, " ").replace(' ', '+');
}

TWheelSize::Innpress TWheelSize::RimOffsets(const QStringList &verdier)
{
    // As numbers: 9 before 10, and 40 and 40.0 are one offset.
    QStringList v;
    for (const QString &s : verdier)
        if (!s.trimmed().isEmpty())
            v << s.trimmed();
    // Equal numbers keep their given order, so the first spelling survives the pass below: 40, 9
    // and 40.0 give the text "9/40", minimum 9 and maximum 40.
    std::stable_sort(v.begin(), v.end(),
                     [](const QString &a, const QString &b) { return tall(a) < tall(b); });
    QStringList unike;
    for (const QString &s : v)
        if (unike.isEmpty() || tall(unike.last()) != tall(s))
            unike << s;
    Innpress r;
    r.tekst = unike.join(QLatin1Char('/'));
    // A single offset counts as the maximum: "35" alone gives maximum 35 and no minimum.
    if (!unike.isEmpty())
        r.maks = tall(unike.last());
    if (unike.size() > 1)
        r.min = tall(unike.first());
    return r;
}

bool TWheelSize::feil(const QString &tekst)
{
    // The text is stored before the message goes out. The fixed false lets last return this call
    // directly as its own result.
    m_feil = tekst;
    platform::prompts().message(platform::MessageKind::Error,
                                S("Henting av hjuldata fra Wheel-Size feilet: ") + tekst,
                                platform::Button::Ok, platform::Button::Ok, kTjeneste);
    return false;
}

QByteArray TWheelSize::hent(const QByteArray &resource, const QByteArray &query)
{
    QString base = platform::Registry().stringOr(S(RegistryKey), S(RegistryValue), S(DefaultUrl));
    // The paths handed in, such as "v1/makes/", have no leading slash, so the base must end in
    // one.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString nokkel = Innstill().IN_WHEELSIZE_API_KEY();
    if (nokkel.trimmed().isEmpty())
        throw platform::Error(S("Nøkkelen til Wheel-Size er ikke satt opp i innstillingene."));
    HttpRequest r;
    r.service = kTjeneste;
    r.url = QUrl(base + QString::fromLatin1(resource));
    // An address typed without its scheme can still be a valid QUrl, but all of it is then path
    // and the host is empty; hence both tests.
    if (!r.url.isValid() || r.url.host().isEmpty())
        throw platform::Error(S("Adressen til Wheel-Size er ugyldig."));
    // The callers' query is already encoded and is either empty or begins with "&", so it can
    // follow the key directly.
    r.wireQuery = "user_key=" + Verdi(nokkel) + query;
    r.secrets << nokkel;
    r.caFile = m_caFile;
    r.setHeader("Accept-Encoding", "UTF8");
    r.connectTimeout = std::chrono::seconds(15);
    r.timeout = std::chrono::seconds(60);
    platform::HttpClientSettings s;
    // Without the main data module the request goes out on default settings, with no proxy
    // applied.
    if (Maindatamodule)
        s.applyProxy(Maindatamodule->HTTP);
    HttpClient http(s);
    return http.send(r).body;
}

namespace {

bool last(platform::MemoryTable *t, const std::function<QByteArray()> &hent,
          const std::function<std::vector<Rad>(const Json &)> &rader,
          const std::function<bool(const QString &)> &feil)
{
    // With no table to fill, no request is sent and no message shown; the caller gets false while
    // LastError stays empty.
    if (!t)
        return false;
    // Reopened before the request, so that rows from an earlier choice do not remain if this one
    // fails.
    t->close();
    t->open();
    std::vector<Rad> r;
    try {
        const Json a = platform::net::parseJson(somAscii(hent()), kTjeneste);
        if (!a.is_array())
            throw platform::Error(S("Svaret fra Wheel-Size er ikke en liste."));
        r = rader(a);
    } catch (const std::exception &e) {
        return feil(jsontjeneste::feiltekst(e));
    }
    // Stands outside the try block: an error while filling the table goes on to the caller and is
    // not reported as a failed fetch.
    fyll(*t, r);
    return true;
}

} // namespace

bool TWheelSize::GetWheelSizeMake()
{
    m_feil.clear();
    return last(
        Maindatamodule ? Maindatamodule->memWheelSizeMake : nullptr,
        [this] { return hent("v1/makes/", {}); }, slugRader,
        [this](const QString &t) { return feil(t); });
}

bool TWheelSize::GetWheelSizeModels(const QString &sYear, const QString &sMake)
{
    m_feil.clear();
    // The lambda holds the arguments by reference, which works because last runs it before
    // returning.
    return last(
        Maindatamodule ? Maindatamodule->memWheelSizeModels : nullptr,
        [&] { return hent("v1/models/", "&make=" + Verdi(sMake) + "&year=" + Verdi(sYear)); },
        slugRader, [this](const QString &t) { return feil(t); });
}

bool TWheelSize::GetWheelSizeTrim(const QString &sYear, const QString &sMake,
                                  const QString &sModel)
{
    m_feil.clear();
    return last(
        Maindatamodule ? Maindatamodule->memWheelSizeTrim : nullptr,
        [&] {
            return hent("v1/trims/", "&make=" + Verdi(sMake) + "&model=" + Verdi(sModel) +
                                         "&year=" + Verdi(sYear));
        },
        slugRader, [this](const QString &t) { return feil(t); });
}

bool TWheelSize::GetWheelSizeRim(const QString &sYear, const QString &sMake,
                                 const QString &sModel, const QString &sTrim)
{
    m_feil.clear();
    return last(
        Maindatamodule ? Maindatamodule->memWheelSizeRim : nullptr,
        [&] {
            return hent("v1/vehicles/", "&make=" + Verdi(sMake) + "&model=" + Verdi(sModel) +
                                            "&year=" + Verdi(sYear) + "&trim=" + Verdi(sTrim));
        },
        hjulRader, [this](const QString &t) { return feil(t); });
}

TWheelSize &WheelSize()
{
    // Created at the first call and shared by all callers, so LastError tells of the latest call,
    // whoever made it.
    static TWheelSize klient;
    return klient;
}
