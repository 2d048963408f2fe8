/*
 * Transfers an order to an external cash register over HTTP, together with the customer, article
 * groups, sales accounts and articles it refers to. RadsettSql supplies a statement per kind of
 * data, its rows become JSON members named after the column aliases, and the ids in the answers
 * are written back to the shop's tables. Later statements read those ids, so customer and groups
 * must be stored before articles, and articles before the order. The group, article and order
 * calls send whatever rows qryGeneral2 holds, so the matching row set must be opened first. The
 * calls share one cached access token.
 */
#include "DuellKasse.h"

#include "foundation/Filserver.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "shared/SharedDialogs.h"
#include "orders/OrdreDataModule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/json.h"
#include "platform/prompt.h"
#include "platform/secrets.h"
#include "platform/utf8.h"

#include <QLocale>
#include <QSqlQuery>

using platform::Error;
using platform::Field;
using platform::Query;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::Json;

namespace {

const char *kService = "Duell";

// The sales account of a group: its own, else the shop's standard one, else 3000.
const char *kKonto = "coalesce(nullif(trim(vg.vg_salgskonto), ''), "
                     "nullif(trim((select in_stdaccountsalesvat from innstill limit 1)), ''), "
                     "'3000')";
// A subquery in parentheses, so it can stand inside the price expressions as a single number.
const char *kMvaSats = "(select in_mvasats from innstill limit 1)";

// The articles on the order's lines.
const char *kOrdrevarer = "select ol.ol_va_id from ordrelinje ol where ol.ol_or_id = :id";

// A null that still has the type int, so an absent key or id is bound as an integer parameter.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Raises instead of returning null, so callers can use the result directly. Inside kall() that
// becomes a message; outside it the error reaches the caller.
platform::Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw Error(S("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

QString baseAdresse()
{
    return Innstill().IN_KASSASYSTEM_ADR().text().trimmed();
}

platform::HttpClientSettings httpInnstillinger()
{
    // The settings are gathered anew for each request, so a change takes effect at the next call.
    // Without the data module the defaults are used, and the proxy step is applied in both cases.
    platform::HttpClientSettings s = Maindatamodule ? Maindatamodule->HTTP
                                                    : platform::HttpClientSettings();
    return Filserver::MedProxy(s);
}

HttpResponse send(const HttpRequest &r)
{
    platform::net::HttpClient client(httpInnstillinger());
    return client.send(r);
}

QUrl adresse(const QString &tekst)
{
    // The query parts are encoded by the callers (MakeUrl); the rest is taken as typed.
    return QUrl(tekst, QUrl::TolerantMode);
}

// The common form of every call but the token request.
HttpRequest foresporsel(const QByteArray &metode, const QString &url, const QString &token)
{
    HttpRequest r;
    r.service = QString::fromLatin1(kService);
    r.method = metode;
    r.url = adresse(url);
    r.setHeader("Content-Type", "application/x-www-form-urlencoded");
    r.setHeader("Accept", "application/x-www-form-urlencoded");
    r.setHeader("User-Agent", "Duell Api Documentation");
    r.setHeader("Authorization", "Bearer " + token.toUtf8());
    // The token is listed as secret only when there is one; an empty text would be a meaningless
    // entry.
    if (!token.isEmpty())
        r.secrets << token;
    r.personalData = true;
    return r;
}

// The answer as a JSON object; the text is UTF-8 whatever the header says.
Json svarObjekt(const HttpResponse &svar)
{
    Json j = platform::net::parseJson(svar.body, QString::fromLatin1(kService));
    // An array or a bare value is valid JSON too, but the lookups by member name that follow need
    // an object.
    if (!j.is_object())
        throw Error(S("Svaret fra Duell er ikke et JSON-objekt."));
    return j;
}

QString kode(const Json &j)
{
    // A missing code is an unusable answer and raises, while a code other than "200" is a refusal
    // that callers report with the service's own message.
    if (!j.contains("code"))
        throw Error(S("Svaret fra Duell mangler \"code\"."));
    return platform::net::jsonText(j, "code").trimmed();
}

QString melding(const Json &j)
{
    return platform::net::jsonText(j, "message");
}

const Json &objekter(const Json &j, const char *medlem)
{
    // The whole array is checked before it is handed out, so a stray non-object element stops the
    // call before the first id is written back. The result refers into j, which must outlive the
    // loop over it. An empty array is accepted.
    auto it = j.find(medlem);
    if (it == j.end() || !it->is_array())
        throw Error(S("Svaret fra Duell mangler \"%1\".").arg(QString::fromLatin1(medlem)));
    for (const Json &o : *it)
        if (!o.is_object())
            throw Error(S("Svaret fra Duell har et ugyldig \"%1\".").arg(QString::fromLatin1(medlem)));
    return *it;
}

QString tekst(const Json &o, const char *medlem)
{
    // The member must exist, but its text may be empty; callers that need content test for that
    // themselves.
    if (!o.contains(medlem))
        throw Error(S("Svaret fra Duell mangler \"%1\".").arg(QString::fromLatin1(medlem)));
    return platform::net::jsonText(o, medlem).trimmed();
}

// An id handed out by the service, for an integer column.
int idFra(const Json &o, const char *medlem)
{
    // The entire text must be a number in the int range: "42" gives 42, while "42a" and an empty
    // text raise and so never reach the database as 0.
    bool ok = false;
    const int v = tekst(o, medlem).toInt(&ok);
    if (!ok)
        throw Error(S("Svaret fra Duell har et ugyldig \"%1\".").arg(QString::fromLatin1(medlem)));
    return v;
}

// Runs one call; a failure of the request or an unreadable answer shows the call's
// text followed by the failure's.
template <typename F> bool kall(const QString &feiltekst, F &&f)
{
    // The function passed in returns false after showing a refusal itself, so the user gets one
    // message, not two. Code placed before kall() is outside this net, and its exceptions go on to
    // the caller.
    try {
        return f();
    } catch (const platform::SilentAbort &) {
        // An abort must leave silently, so it is passed on before the general handler could show
        // it as an error.
        throw;
    } catch (const std::exception &e) {
        platform::showMessage(feiltekst + platform::errorText(e));
        return false;
    }
}

// A float column as the data set renders it: the shop's decimal separator, no
// thousands separator, and no binary noise of the last digits.
QString flyttall(double v)
{
    // Going through 15 significant digits removes the noise: 0.30000000000000004 becomes "0.3" and
    // then 0.3. The shortest form then writes no padding zeros, so 1234.5 is "1234,5" in a locale
    // with a decimal comma.
    const double rundet = QString::number(v, 'g', 15).toDouble();
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(rundet, 'f', QLocale::FloatingPointShortest);
}

QString feltTekst(const Field &f)
{
    // Null becomes an empty text, so the member is still sent, as "". Floating-point columns take
    // the locale's format, while columns the statement has already turned into text pass
    // unchanged.
    const QVariant v = f.value();
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return flyttall(v.toDouble());
    return f.asString();
}

QString jsonStreng(const QString &s)
{
    // The JSON library adds the surrounding quotes and escapes what lies between them: a"b comes
    // out as "a\"b".
    return QString::fromStdString(Json(s.toStdString()).dump());
}

// The statement's own columns: a scratch query keeps the fields of earlier statements
// (unbound) after them.
int kolonner(platform::Dataset &q)
{
    // Counting stops at the first field that is not a bound data column, which is where the
    // leftovers begin. Without this an earlier, wider statement would add its columns to the JSON
    // and shift the position of the key.
    int n = 0;
    while (n < q.fieldCount() && q.field(n).kind() == platform::FieldKind::Data &&
           q.field(n).isBound())
        ++n;
    return n;
}

// The last column: the shop's own key of the row.
Field &nokkel(platform::Dataset &q)
{
    // Relies on the statement selecting the key last; a column added after it in RadsettSql would
    // be taken for the key and written back against.
    const int n = kolonner(q);
    if (n == 0)
        throw Error(S("Spørringen har ingen kolonner."));
    return q.field(n - 1);
}

QByteArray kropp(const char *start, const QString &objekter)
{
    // Closes one array and one object, so the start text must leave exactly those two open. With
    // no rows the array is simply empty.
    return (QString::fromLatin1(start) + objekter + QStringLiteral("]}")).toUtf8();
}

} // namespace

// ---------------------------------------------------------------- row sets

QString TDuellKasse::RadsettSql(Radsett radsett)
{
    // Aliases in these statements are the member names the service receives, and the last column
    // is held back from the JSON. New members therefore go before the last column.
    const QString konto = QString::fromLatin1(kKonto);
    const QString mva = QString::fromLatin1(kMvaSats);
    const QString ordrevarer = QString::fromLatin1(kOrdrevarer);
    // VAT code 0 leaves the price as it is; other codes add the shop's rate, so 80 at a rate of 25
    // becomes 80 * 1.25 = 100.
    const QString prisInkl =
        QStringLiteral("case when va.va_mvakode = 0 then va.va_prisut "
                       "else va.va_prisut * (1 + %1 / 100) end")
            .arg(mva);
    const QString sats =
        QStringLiteral("case when va.va_mvakode = 0 then 0::double precision else %1 end").arg(mva);
    switch (radsett) {
    // Groups of the order's articles that already have an id at the service, sent again so that
    // name and account follow the shop's.
    case Radsett::KjenteVaregrupper:
        return QStringLiteral(
                   "select vg.vg_ekstern_id as category_id, fnvaregruppenavnduell(vg.vg_id) as "
                   "category_name, 'product'::text as category_type, 'true'::text as is_active, "
                   "'false'::text as is_deleted, %1 as comments, vg.vg_id\n"
                   "from varegruppe vg\n"
                   "where vg.vg_ekstern_id > 0 and vg.vg_id in (select va.va_vg_id from vare va "
                   "where va.va_id in (%2))\n"
                   "order by vg.vg_id")
            .arg(konto, ordrevarer);
    // The group of article VM is included even when no line uses it, because the order's work
    // amount is sent as a line on that article.
    case Radsett::NyeVaregrupper:
        // A group or article whose id is 0 is as unknown to the service as a null one.
        return QStringLiteral(
                   "select fnvaregruppenavnduell(vg.vg_id) as category_name, 'product'::text as "
                   "category_type, %1 as comments, 'true'::text as is_active, 'false'::text as "
                   "is_deleted, vg.vg_id\n"
                   "from varegruppe vg\n"
                   "where coalesce(vg.vg_ekstern_id, 0) = 0 and vg.vg_id in (select va.va_vg_id "
                   "from vare va where va.va_id in (%2) or va.va_id = 'VM')\n"
                   "order by vg.vg_id")
            .arg(konto, ordrevarer);
    // Here the shop's key is not sent; the service finds the article by product_id. The group's id
    // comes from varegruppe, so it is null until the group has been stored.
    case Radsett::KjenteVarer:
        return QStringLiteral(
                   "select va.va_ekstern_id as product_id, trim(va.va_navn) as product_name, "
                   "va.va_prisinn as cost_price, %1 as price_inc_vat, vg.vg_ekstern_id as "
                   "category_id, %2 as vatrate_percent, 'false'::text as is_deleted, va.va_id\n"
                   "from vare va left join varegruppe vg on vg.vg_id = va.va_vg_id\n"
                   "where va.va_ekstern_id > 0 and (va.va_id in (%3) or va.va_id = 'VM')\n"
                   "order by va.va_id")
            .arg(prisInkl, sats, ordrevarer);
    // The article number goes out as product_number, and the answer is matched by it in
    // PostProducts. Groups must have their ids first, since category_id is read from them here.
    case Radsett::NyeVarer:
        return QStringLiteral(
                   "select trim(va.va_navn) as product_name, trim(va.va_id) as product_number, "
                   "trim(va.va_id2) as supplier_code, vg.vg_ekstern_id as category_id, "
                   "va.va_prisinn as cost_price, %1 as price_inc_vat, %2 as vatrate_percent, "
                   "va.va_id\n"
                   "from vare va left join varegruppe vg on vg.vg_id = va.va_vg_id\n"
                   "where coalesce(va.va_ekstern_id, 0) = 0 and (va.va_id in (%3) or "
                   "va.va_id = 'VM')\n"
                   "order by va.va_id")
            .arg(prisInkl, sats, ordrevarer);
    // The order number travels as reference_order_number and comes back in the answer, where
    // PostWorkorder uses it to find the order. The outer trim keeps a lone registration number or
    // reference from getting a stray blank.
    case Radsett::Ordrehode:
        return QStringLiteral(
            "select k.ku_ekstern_id as customer_id, o.or_faktfritekst as comments, "
            "trim(trim(coalesce(o.or_bilregnr, '')) || ' ' || trim(coalesce(o.or_kunderef, ''))) "
            "as reference_comment, o.or_ordrenummer as reference_order_number, "
            "to_char(o.or_dato, 'YYYY-MM-DD HH24:MI:SS') as order_date, 'true'::text as is_pos, "
            "o.or_id\n"
            "from ordre o left join kunde k on k.ku_id = o.or_ku_id\n"
            "where o.or_id = :id");
    // Lines whose article has no id at the service fall out through the join and the test, so the
    // articles must be stored first. The work amount becomes a last line on article VM, with the
    // sign moved to the quantity: -400 with VAT at 25 gives price 500.00 and quantity -1.00. An
    // amount of 0 adds no line. The line number is the last column, so it sorts the rows but is
    // not sent.
    case Radsett::Ordrelinjer:
        // Numbers as the database writes them: two decimals, a decimal point, rounded
        // half away from zero (numeric rounding).
        return QStringLiteral(
            "select * from (\n"
            "select 'product'::text as entity_type, va.va_ekstern_id as product_id,\n"
            "  round((case when ol.ol_mvakode = 1 then ol.ol_pris * (1 + o.or_mvasats / 100)\n"
            "    else ol.ol_pris end)::numeric, 2)::text as price_inc_vat,\n"
            "  round(coalesce(ol.ol_levert, 0)::numeric, 2)::text as quantity,\n"
            "  round((case when ol.ol_mvakode = 1 then o.or_mvasats else 0 end)::numeric, 2)::text\n"
            "    as vatrate_percent,\n"
            "  round(coalesce(ol.ol_rabattprosent, 0)::numeric, 2)::text as discount_percentage,\n"
            "  ol.ol_navn::text as comments, coalesce(ol.ol_linjenr, 0) as ol_linjenr\n"
            "from ordrelinje ol join ordre o on o.or_id = ol.ol_or_id\n"
            "  join vare va on va.va_id = ol.ol_va_id\n"
            "where ol.ol_or_id = :id and va.va_ekstern_id > 0\n"
            "union all\n"
            "select 'product'::text, vm.va_ekstern_id,\n"
            "  round((abs(o.or_arbeid) * case when o.or_mvaberegnes = 1\n"
            "    then 1 + o.or_mvasats / 100 else 1 end)::numeric, 2)::text,\n"
            "  case when o.or_arbeid >= 0 then '1.00' else '-1.00' end,\n"
            "  round((case when o.or_mvaberegnes = 1 then o.or_mvasats else 0 end)::numeric, 2)::text,\n"
            "  '0.00', 'Verkstedmateriell', 99999999\n"
            "from ordre o left join vare vm on vm.va_id = 'VM'\n"
            "where o.or_id = :id and o.or_arbeid <> 0\n"
            ") l order by ol_linjenr");
    // A null :ekstern selects all groups known to the service, a value only that group. The casts
    // give the parameter a type even when it is null. Groups whose account is not in salgskonto
    // are left out by the join.
    case Radsett::VaregruppeKontoer:
        return QStringLiteral(
                   "select 'product'::text as category_type, vg.vg_ekstern_id as category_id, "
                   "%1 as account_code, sk.sk_vatcode as vat_code, sk.sk_vatpercent as "
                   "vatrate_percent, vg.vg_id\n"
                   "from varegruppe vg join salgskonto sk on sk.sk_konto = %1\n"
                   "where (:ekstern::int is null and vg.vg_ekstern_id > 0) or "
                   "vg.vg_ekstern_id = :ekstern::int\n"
                   "order by vg.vg_id")
            .arg(konto);
    // Takes the groups whose account has been stored at the service before; key_id is the id that
    // PostProductCategoriesAccounts saved from the answer.
    case Radsett::KjenteVaregruppeKontoer:
        return QStringLiteral(
                   "select vg.vg_ekstern_account_id as key_id, %1 as account_code, sk.sk_vatcode "
                   "as vat_code, sk.sk_vatpercent as vatrate_percent, vg.vg_id\n"
                   "from varegruppe vg join salgskonto sk on sk.sk_konto = %1\n"
                   "where vg.vg_ekstern_account_id > 0\n"
                   "order by vg.vg_id")
            .arg(konto);
    }
    return QString();
}

int TDuellKasse::AapneMedVerdier(Query &q, const QString &sql, const QVariantMap &verdier)
{
    // The scratch queries send their text unchanged; these statements bind their values,
    // and the query is left as the other callers expect it.
    q.close();
    // Must come before setSql(), since the parameters are picked out of the text when it is set.
    q.setParamCheck(true);
    // The destructor turns the parameter check off again on every way out, including an exception
    // from open().
    struct Tilbake
    {
        Query &q;
        ~Tilbake() { q.setParamCheck(false); }
    } tilbake{q};
    q.setSql(sql);
    // A value the statement has no parameter for is passed over, so AapneRadsett can hand over the
    // order id for all row sets, including those that do not use it.
    for (auto it = verdier.begin(); it != verdier.end(); ++it)
        if (q.paramNames().contains(it.key(), Qt::CaseInsensitive))
            q.setParam(it.key(), it.value());
    q.open();
    return q.recordCount();
}

// The rows land in qryGeneral2 and replace what was there, which is where QueryToJson and the
// sending methods look for them. The result is the number of rows, so 0 tells that there is
// nothing to send.
int TDuellKasse::AapneRadsett(Radsett radsett, int orId)
{
    return AapneMedVerdier(*Maindatamodule->qryGeneral2, RadsettSql(radsett),
                           {{QStringLiteral("id"), orId}});
}

// ---------------------------------------------------------------- JSON

QString TDuellKasse::JsonObjekter(platform::Dataset &q)
{
    QStringList ut;
    // A closed query and one without rows give the same empty text, which the callers place
    // between the brackets of an array.
    if (!q.isActive())
        return QString();
    // Walks all rows from the first and leaves the query at its end, so those who search the rows
    // afterwards must start with first() again.
    q.first();
    while (!q.eof()) {
        QStringList medlemmer;
        // The last column is the shop's own key, used for the write-back only.
        for (int i = 0, n = kolonner(q); i < n - 1; ++i) {
            const Field &f = q.field(i);
            const QString v = Conversions::KasseTekst(feltTekst(f)).trimmed();
            QString verdi;
            // The words true and false become JSON booleans; other values go as quoted text,
            // numbers included, so 125 is sent as "125".
            if (v == QLatin1String("true") || v == QLatin1String("false"))
                verdi = v;
            else
                verdi = jsonStreng(v);
            medlemmer << QLatin1Char('"') + f.name() + QStringLiteral("\": ") + verdi;
        }
        ut << QLatin1Char('{') + medlemmer.join(QLatin1Char(',')) + QLatin1Char('}');
        q.next();
    }
    return ut.join(QLatin1Char(','));
}

QString TDuellKasse::QueryToJson()
{
    return JsonObjekter(*Maindatamodule->qryGeneral2);
}

// Accounts use a query of their own because they are posted while PostProductCategories is still
// searching its rows in qryGeneral2.
QString TDuellKasse::DuellQueryToJson()
{
    return JsonObjekter(*Maindatamodule->qryGeneralDuell);
}

// ---------------------------------------------------------------- token

void TDuellKasse::NullstillToken()
{
    // Either an empty token or an invalid time is enough to make GetValidDuellToken ask for a new
    // one; both are reset so that they keep matching.
    m_token.clear();
    m_tokenTid = QDateTime();
}

// The time given decides how long the token is reused, so it should be when the token was
// obtained, not when it is set.
void TDuellKasse::SettToken(const QString &token, const QDateTime &hentet)
{
    m_token = token;
    m_tokenTid = hentet;
}

QString TDuellKasse::GetValidDuellToken()
{
    // A token is reused for less than two days: one from Monday 10:00 still serves on Wednesday at
    // 09:59, but at 10:00 a new one is requested.
    const QDateTime naa = platform::ShopClock::now();
    if (!m_token.isEmpty() && m_tokenTid.isValid() && naa.addDays(-2) < m_tokenTid)
        return m_token;
    QString token;
    // A failed request leaves the old token as it was; a refusal empties it.
    if (hentToken(token))
        m_token = token;
    return token;
}

QString TDuellKasse::GetDuellToken()
{
    QString token;
    hentToken(token);
    return token;
}

bool TDuellKasse::hentToken(QString &token)
{
    // True means that the service gave a usable answer, which includes a refusal: its message is
    // then shown and the token stays empty. False means that no such answer came. The caller
    // decides whether to keep the token.
    token.clear();
    if (!Maindatamodule)
        return false;
    // Taken before the request, so the token's age counts from the asking and a slow answer cannot
    // make it look younger.
    m_tokenTid = platform::ShopClock::now();
    try {
        const QString klient = Innstill().IN_KASSASYSTEM_BRUKER();
        HttpRequest r;
        r.service = QString::fromLatin1(kService);
        r.method = "POST";
        r.url = adresse(baseAdresse() + QStringLiteral("getaccesstokens"));
        r.setFormBody({{QStringLiteral("client_number"), Innstill().IN_KASASYSTEM_KLIENTNR().text().trimmed()},
                       {QStringLiteral("client_token"), klient}});
        r.setHeader("Content-Type", "application/x-www-form-urlencoded");
        r.setHeader("Accept", "application/x-www-form-urlencoded");
        r.setHeader("User-Agent", "Duell Api Documentation");
        if (!klient.isEmpty())
            r.secrets << klient;
        const Json j = svarObjekt(send(r));
        auto status = j.find("status");
        // Checked before it is read as a boolean, so another type gives this message and not the
        // JSON library's own type error.
        if (status == j.end() || !status->is_boolean())
            throw Error(S("Svaret fra Duell mangler \"status\"."));
        if (!status->get<bool>()) {
            platform::showMessage(melding(j));
            return true;
        }
        token = tekst(j, "token");
        // A positive status without a token is treated as a failure and ends in the handler below,
        // so an empty token is not cached as a success.
        if (token.isEmpty())
            throw Error(S("Svaret fra Duell mangler \"token\"."));
        // Registered as soon as it is known, before any request carries it.
        platform::registerSecret(token);
        return true;
    } catch (const platform::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        token.clear();
        const QString t = S("Autentisering mot eksternt kassasystem feilet! Du vil ikke kunne "
                            "overføre kontantordrer til kasse!\r\r") +
                          platform::errorText(e);
        try {
            SharedDialogs::WriteToErrorLog(t);
        } catch (const std::exception &) {
            // The message below still tells the user.
        }
        platform::showMessage(t);
        // With the time invalid, the next GetValidDuellToken requests again even if an older token
        // is still stored.
        m_tokenTid = QDateTime();
        return false;
    }
}

// ---------------------------------------------------------------- customer

bool TDuellKasse::PutDuellCustomer()
{
    using Conversions::KasseTekst;
    using Conversions::MakeUrl;
    const QVariant kuId = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_KU_ID")).value();
    // An order without a customer binds a null key, which equals no row, so it ends in the same
    // message as a customer that is not found.
    QSqlQuery k = db().exec(
        S("select k.ku_id, k.ku_navn, k.ku_adresse1, k.ku_adresse2, k.ku_po_id, p.po_navn, "
          "coalesce(k.ku_ekstern_id, 0), k.ku_mobil, k.ku_epost "
          "from kunde k left join poststed p on p.po_id = k.ku_po_id where k.ku_id = :ku"),
        {{QStringLiteral("ku"), kuId.isNull() ? nullInt() : kuId}});
    if (!k.next()) {
        platform::showMessage(S("Ordren har ingen kunde."));
        return false;
    }
    const int id = k.value(0).toInt();
    // The second address line is used only when the first is blank; the two are not joined.
    QString adr = k.value(2).toString().trimmed();
    if (adr.isEmpty())
        adr = k.value(3).toString().trimmed();
    const int ekstern = k.value(6).toInt();
    QString url = baseAdresse() + QStringLiteral("customer") + QStringLiteral("?customer_name=") +
                  MakeUrl(KasseTekst(k.value(1).toString())) +
                  QStringLiteral("&primary_address=") + MakeUrl(KasseTekst(adr)) +
                  QStringLiteral("&primary_zip=") + MakeUrl(k.value(4).toString()) +
                  QStringLiteral("&city=") + MakeUrl(KasseTekst(k.value(5).toString())) +
                  QStringLiteral("&checkbox_marketing_status=false") +
                  QStringLiteral("&checkbox_privacy_status=false") +
                  QStringLiteral("&checkbox_terms_status=false");
    // The fallback request leaves out phone and email. A customer with id 7 is first sent with
    // customer_id=7, phone and email, then with customer_id=7 alone. A customer without an id has
    // neither in the first place, so there the second attempt repeats the same request.
    QString reserve = url;
    if (ekstern > 0) {
        reserve = url + QStringLiteral("&customer_id=") + QString::number(ekstern);
        url = reserve + QStringLiteral("&phone=") +
              MakeUrl(Conversions::MakeValidPhoneNo(KasseTekst(k.value(7).toString()))) +
              QStringLiteral("&email=") + MakeUrl(KasseTekst(k.value(8).toString()));
    }
    const QString token = GetValidDuellToken();
    HttpResponse svar;
    try {
        svar = send(foresporsel("PUT", url, token));
    } catch (const platform::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        // Only a request that raises leads here. An answer that carries a refusal is not retried;
        // it is reported further down.
        try {
            svar = send(foresporsel("PUT", reserve, GetValidDuellToken()));
        } catch (const platform::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            platform::showMessage(platform::errorText(e));
            return false;
        }
    }
    // The text is empty because the user should see just the reason for the failure.
    return kall(QString(), [&] {
        const Json j = svarObjekt(svar);
        if (kode(j) != QLatin1String("200")) {
            platform::showMessage(melding(j));
            return false;
        }
        // The id is stored after creating and updating alike. The order head reads it as
        // customer_id, so this must be done before that row set is opened.
        db().exec(QStringLiteral("update kunde set ku_ekstern_id = :ekstern where ku_id = :ku"),
                  {{QStringLiteral("ekstern"), idFra(j, "customers")}, {QStringLiteral("ku"), id}});
        return true;
    });
}

// ---------------------------------------------------------------- groups and accounts

bool TDuellKasse::UpdateProductCategories()
{
    return kall(S("Oppdatering av varegrupper på ekstern kasse feilet! Overføring av ordre kan "
                  "ikke gjennomføres!''"),
                [&] {
                    // Expects the known groups in qryGeneral2. Only a request that raises gives
                    // false, since the content of the answer is not read and there are no new ids
                    // to store.
                    HttpRequest r = foresporsel("POST", baseAdresse() +
                                                            QStringLiteral("product/category/save"),
                                                GetValidDuellToken());
                    r.body = kropp("{\"category_data\": [", QueryToJson());
                    send(r);
                    return true;
                });
}

bool TDuellKasse::PostProductCategories()
{
    Query &rader = *Maindatamodule->qryGeneral2;
    return kall(
        S("Oppretting av varegrupper på ekstern kasse feilet! Overføring av ordre kan ikke "
          "gjennomføres!''"),
        [&] {
            // Expects the new groups in qryGeneral2. Those rows are needed again after the answer,
            // to find which group each id belongs to.
            HttpRequest r = foresporsel(
                "POST", baseAdresse() + QStringLiteral("product/category/save"), GetValidDuellToken());
            r.body = kropp("{\"category_data\": [", QueryToJson());
            const Json j = svarObjekt(send(r));
            if (kode(j) != QLatin1String("200")) {
                platform::showMessage(melding(j));
                return false;
            }
            for (const Json &o : objekter(j, "data")) {
                const int kategori = idFra(o, "category_id");
                const QString navn = tekst(o, "category_name");
                int vgId = 0;
                bool funnet = false;
                // The answer does not carry the shop's key, so the row is found by name and the
                // key is then taken from its last column.
                for (rader.first(); !rader.eof(); rader.next())
                    if (rader.fieldByName(QStringLiteral("category_name")).asString().trimmed() ==
                        navn) {
                        vgId = nokkel(rader).asInteger();
                        funnet = true;
                        break;
                    }
                // An entry whose name matches none of the rows is passed over and does not fail
                // the others.
                if (!funnet)
                    continue;
                db().exec(QStringLiteral(
                              "update varegruppe set vg_ekstern_id = :ekstern where vg_id = :vg"),
                          {{QStringLiteral("ekstern"), kategori}, {QStringLiteral("vg"), vgId}});
                // Follows the update because the account statement selects the group by the id
                // just stored. Its result is not used: a group counts as created even when its
                // account was not.
                PostProductCategoriesAccounts(QString::number(kategori));
            }
            return true;
        });
}

bool TDuellKasse::PostProductCategoriesAccounts(const QString &EksternId)
{
    Query &rader = *Maindatamodule->qryGeneralDuell;
    // An empty text leaves the value null, which selects all known groups; "12" selects group 12;
    // a text that is not a number returns false before anything is sent.
    QVariant ekstern = nullInt();
    if (!EksternId.trimmed().isEmpty()) {
        bool ok = false;
        const int v = EksternId.trimmed().toInt(&ok);
        if (!ok)
            return false;
        ekstern = v;
    }
    // No rows means that no chosen group has an account in salgskonto. That gives false without a
    // message or a request.
    if (AapneMedVerdier(rader, RadsettSql(Radsett::VaregruppeKontoer),
                        {{QStringLiteral("ekstern"), ekstern}}) == 0)
        return false;
    return kall(S("Oppretting av salgskontoer på ekstern kasse feilet!''"), [&] {
        HttpRequest r = foresporsel("POST", baseAdresse() + QStringLiteral("accountcode/save"),
                                    GetValidDuellToken());
        r.body = kropp("{ \"department\": \"1\", \"category_data\": [", DuellQueryToJson());
        const Json j = svarObjekt(send(r));
        if (kode(j) != QLatin1String("200")) {
            platform::showMessage(melding(j));
            return false;
        }
        for (const Json &o : objekter(j, "data")) {
            const QString kategori = tekst(o, "category_id");
            // This local hides the function of the same name, so the shop's key is read below by
            // its column name.
            const int nokkel = idFra(o, "key_id");
            for (rader.first(); !rader.eof(); rader.next())
                if (rader.fieldByName(QStringLiteral("category_id")).asString().trimmed() ==
                    kategori) {
                    db().exec(QStringLiteral("update varegruppe set vg_ekstern_account_id = :k "
                                             "where vg_id = :vg"),
                              {{QStringLiteral("k"), nokkel},
                               {QStringLiteral("vg"),
                                rader.fieldByName(QStringLiteral("vg_id")).asInteger()}});
                    break;
                }
        }
        return true;
    });
}

bool TDuellKasse::UpdateProductCategoriesAccounts()
{
    // Opens its own rows in qryGeneral2 and so replaces those of the caller; a row set waiting to
    // be sent must be opened again afterwards.
    if (AapneMedVerdier(*Maindatamodule->qryGeneral2, RadsettSql(Radsett::KjenteVaregruppeKontoer),
                        {}) == 0)
        return false;
    return kall(S("Oppdatering av salgskontoer på ekstern kasse feilet!''"), [&] {
        HttpRequest r = foresporsel("POST", baseAdresse() + QStringLiteral("accountcode/save"),
                                    GetValidDuellToken());
        r.body = kropp("{ \"department\": \"1\", \"category_data\": [", QueryToJson());
        const Json j = svarObjekt(send(r));
        if (kode(j) != QLatin1String("200")) {
            platform::showMessage(melding(j));
            return false;
        }
        // Nothing is written back, since the rows were chosen for already having their key_id.
        return true;
    });
}

// ---------------------------------------------------------------- articles

bool TDuellKasse::SetAllPruductsActive()
{
    return kall(S("Oppdatering av varer på ekstern kasse feilet. Overføring av ordre kan ikke "
                  "gjennomføres!''"),
                [&] {
                    // Expects the known articles in qryGeneral2. Each row carries is_deleted as
                    // false along with the current name, prices, group and VAT rate, so the call
                    // updates those as well.
                    HttpRequest r = foresporsel(
                        "POST", baseAdresse() + QStringLiteral("product/save"), GetValidDuellToken());
                    r.body = kropp("{\"product_data\": [", QueryToJson());
                    send(r);
                    return true;
                });
}

bool TDuellKasse::UpdateProductVa_Eksternid()
{
    Query &rader = *Maindatamodule->qryGeneral2;
    // Read first: the stores below must not move the query being walked.
    QStringList nummer;
    for (rader.first(); !rader.eof(); rader.next())
        nummer << rader.fieldByName(QStringLiteral("product_number")).asString();
    for (const QString &nr : std::as_const(nummer)) {
        // The handler sits inside the loop, so one article that fails does not keep the rest from
        // being looked up.
        try {
            const HttpResponse svar = send(foresporsel(
                "GET",
                baseAdresse() + QStringLiteral("product/list?start=0") +
                    QStringLiteral("&filter[product_number]=") +
                    Conversions::MakeUrl(Conversions::KasseTekst(nr)),
                GetValidDuellToken()));
            const Json j = svarObjekt(svar);
            if (kode(j) != QLatin1String("200")) {
                platform::showMessage(melding(j));
                continue;
            }
            // Stays invalid when the list is empty or has no ids. With several hits, the last
            // one's id is kept.
            QVariant funnet;
            for (const Json &o : objekter(j, "products"))
                if (o.contains("product_id"))
                    funnet = idFra(o, "product_id");
            if (!funnet.isValid())
                continue;
            // From here on the article counts as known, which keeps it out of the new articles
            // when that row set is opened again.
            db().exec(QStringLiteral("update vare set va_ekstern_id = :ekstern where va_id = "
                                     ":va::citext"),
                      {{QStringLiteral("ekstern"), funnet}, {QStringLiteral("va"), nr}});
        } catch (const platform::SilentAbort &) {
            throw;
        } catch (const std::exception &) {
            // The article keeps its state and is created below.
        }
    }
    // True even when some lookups failed. The rows in qryGeneral2 are still those read at the
    // start, so the new articles must be selected again before PostProducts, or the ones just
    // found would be sent as new.
    return true;
}

bool TDuellKasse::PostProducts()
{
    Query &rader = *Maindatamodule->qryGeneral2;
    return kall(
        S("Oppretting av varer på ekstern kasse feilet. Overføring av ordre kan ikke "
          "gjennomføres!''"),
        [&] {
            // Expects the new articles in qryGeneral2, and searches the same rows again for each
            // entry of the answer.
            HttpRequest r = foresporsel("POST", baseAdresse() + QStringLiteral("product/save"),
                                        GetValidDuellToken());
            r.body = kropp("{\"product_data\": [", QueryToJson());
            const Json j = svarObjekt(send(r));
            if (kode(j) != QLatin1String("200")) {
                platform::showMessage(melding(j));
                return false;
            }
            for (const Json &o : objekter(j, "data")) {
                const int produkt = idFra(o, "product_id");
                const QString nr = tekst(o, "product_number");
                for (rader.first(); !rader.eof(); rader.next())
                    if (rader.fieldByName(QStringLiteral("product_number")).asString() == nr) {
                        // The sent number is trimmed, so the update uses the key column, which
                        // holds va_id as the database has it.
                        db().exec(QStringLiteral("update vare set va_ekstern_id = :ekstern where "
                                                 "va_id = :va::citext"),
                                  {{QStringLiteral("ekstern"), produkt},
                                   {QStringLiteral("va"),
                                    nokkel(rader).asString()}});
                        break;
                    }
            }
            return true;
        });
}

// ---------------------------------------------------------------- work order

bool TDuellKasse::PostWorkorder()
{
    const int orId = OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_ID")).asInteger();
    // Expects the order head in qryGeneral2 and must turn it into text now, because opening the
    // lines below replaces it in the same query.
    QString body = QStringLiteral("{\"orders\": [ {\"order_data\":") + QueryToJson() +
                   QLatin1Char(',');
    const int linjer = AapneRadsett(Radsett::Ordrelinjer, orId);
    // An order without lines is still sent, with an empty product list.
    body += QStringLiteral("\"product_data\": [") + (linjer > 0 ? QueryToJson() : QString()) +
            QStringLiteral("]}]}");
    return kall(
        S("Oppretting av ordre på ekstern kasse feilet. Overføring av ordre kan ikke "
          "gjennomføres!''"),
        [&] {
            HttpRequest r = foresporsel("POST", baseAdresse() + QStringLiteral("work/orders/save"),
                                        GetValidDuellToken());
            r.body = body.toUtf8();
            const Json j = svarObjekt(send(r));
            if (kode(j) != QLatin1String("200")) {
                platform::showMessage(melding(j));
                return false;
            }
            // Set only when an update has hit a row, so an accepted answer that names no order of
            // the shop's gives false.
            bool lagret = false;
            for (const Json &o : objekter(j, "data")) {
                const int ordre = idFra(o, "order_id");
                bool ok = false;
                const int nr = tekst(o, "reference_order_number").toInt(&ok);
                // An order number that is not numeric skips the entry, while an unusable order_id
                // raises and ends the whole call.
                if (!ok)
                    continue;
                QSqlQuery u = db().exec(QStringLiteral("update ordre set or_ekstern_id = :ekstern "
                                                       "where or_ordrenummer = :nr"),
                                        {{QStringLiteral("ekstern"), ordre},
                                         {QStringLiteral("nr"), nr}});
                if (u.numRowsAffected() > 0)
                    lagret = true;
            }
            return lagret;
        });
}

TDuellKasse &DuellKasse()
{
    // Created at the first call and kept for the rest of the run, so all callers share one token
    // and its time.
    static TDuellKasse kasse;
    return kasse;
}
