/*
 * Asks a supplier's own service for the stock and price of one article and shows the reply in a
 * message box. VisLevBeh leads the way: it reads the supplier from the database, picks the service
 * by the supplier's name or by its gateway customer id, and cuts the reply into text with GetQty
 * or Felt. Trouble with one service is caught beside its call, so the default message can still
 * follow. The set of integrated suppliers is kept in one static object that VisLevBeh and
 * IsIntegratedSupplier share.
 */
#include "LevBeholdning.h"

#include "foundation/Filserver.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "services/AutoDataGateway.h"
#include "platform/utf8.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

namespace LevBeholdning {

namespace {

// For ASCII texts; a Norwegian letter stored as UTF-8 would come out as two characters.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The pair the gateway needs besides the article number; stored just for suppliers whose ident is
// not empty.
struct AutodataIdent
{
    QString grossist, ident;
};

// The integrated suppliers as read once from qryIntegratedSupplyers: the article search
// asks for every row it draws, so the answer comes from memory.
struct Integrerte
{
    // The query the sets were read from. A QPointer turns null when that query is destroyed, so a
    // later query at the same address is not mistaken for it.
    QPointer<platform::Query> fra;
    QSet<int> ids;
    QHash<int, AutodataIdent> autodata; // the suppliers with a customer id at the gateway
};

// Returns the sets from memory while the module's query is the same one and still open. Closing
// that query is what makes the next call read again. Raises when there is no database module.
Integrerte &integrerte()
{
    static Integrerte one;
    if (!Maindatamodule || !Maindatamodule->qryIntegratedSupplyers)
        throw platform::Error(S("Leverandøroppslagene er ikke tilgjengelige uten database."));
    platform::Query *q = Maindatamodule->qryIntegratedSupplyers;
    if (one.fra == q && q->isActive())
        return one;
    // The query may already have been opened elsewhere; then its present rows are read as they
    // are.
    if (!q->isActive())
        q->open();
    one.ids.clear();
    one.autodata.clear();
    platform::Field &id = q->fieldByName(L("LevId"));
    platform::Field &grossist = q->fieldByName(L("GrossistID"));
    platform::Field &ident = q->fieldByName(L("AutodataIdent"));
    for (int row = 0; row < q->rowCount(); ++row) {
        const QVariant v = q->valueAt(row, id);
        // A null id would turn into supplier 0 through toInt, so such a row is skipped.
        if (v.isNull())
            continue;
        one.ids.insert(v.toInt());
        // A supplier without an ident still counts as integrated, but is not asked through the
        // gateway.
        const QString i = q->valueAt(row, ident).toString();
        if (!i.isEmpty())
            one.autodata.insert(v.toInt(), {q->valueAt(row, grossist).toString(), i});
    }
    // Set after the last row, so a first reading that raises halfway is not taken for a finished
    // one.
    one.fra = q;
    return one;
}

QString tall(double v)
{
    return platform::formatValue(v, L("0.00"));
}

// A number text with either decimal mark; 0 when it holds no number.
double lesTall(const QString &s)
{
    return Conversions::MakeFloat(s).toDouble();
}

// VisLevBeh starts with this text and replaces it when a service gives a usable answer.
QString standardMelding(const QString &VaId, const QString &leNavn)
{
    return S("Det finnes dessverre ikke direkte oppslag til beholdning på varenummer \"") + VaId +
           S("\" for leverandør ") + leNavn + L(".");
}

// The one message of a supplier that did not answer as it should.
void visFeil(const QString &leNavn, const std::exception &e)
{
    // Both texts go into one arg call, so a "%2" inside the supplier's name is not filled in by
    // mistake.
    platform::showMessage(
        S("Beholdningsoppslaget hos %1 feilet.\n%2").arg(leNavn, platform::errorText(e)));
}

} // namespace

// Raises, like the reading behind it, when there is no database.
bool IsIntegratedSupplier(int LeId)
{
    return integrerte().ids.contains(LeId);
}

// Skips n separators and returns what stands up to the next. From "12|349,00|R5" field 0 is "12",
// field 1 "349,00" and field 2 "R5".
QString Felt(const QString &s, int n)
{
    if (n < 0)
        return QString();
    qsizetype start = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype bar = s.indexOf(QLatin1Char('|'), start);
        if (bar < 0)
            return QString();
        start = bar + 1;
    }
    const qsizetype end = s.indexOf(QLatin1Char('|'), start);
    // No further separator: the last field runs to the end of the text. For n = 0 it means there
    // is no separator at all, and such a text is not read as a field.
    if (end < 0)
        return n == 0 ? QString() : s.mid(start);
    return s.mid(start, end - start);
}

// Gathers digits and points between a ":" and the following ";" and skips the other signs, so a
// unit after the number does no harm. From "A:5;B:12 stk;" position 1 gives 5 and position 2 gives
// 12. Other positions give 0.
double GetQty(const QString &s, int position)
{
    const auto antallTegn = [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); };
    QString samlet;
    if (position == 1) {
        const qsizetype kolon = s.indexOf(QLatin1Char(':'));
        if (kolon < 0)
            return 0;
        for (qsizetype i = kolon + 1; i < s.size() && s.at(i) != QLatin1Char(';'); ++i)
            if (antallTegn(s.at(i)))
                samlet += s.at(i);
    } else if (position == 2) {
        // The last quantity is what follows the last ":", up to its ";" or the end of the
        // text when the closing ";" is missing.
        const qsizetype kolon = s.lastIndexOf(QLatin1Char(':'));
        if (kolon < 0)
            return 0;
        for (qsizetype i = kolon + 1; i < s.size() && s.at(i) != QLatin1Char(';'); ++i)
            if (antallTegn(s.at(i)))
                samlet += s.at(i);
    } else {
        return 0;
    }
    // A label with no digits after its colon counts as quantity 0.
    if (samlet.isEmpty())
        return 0;
    return lesTall(samlet);
}

// The answer comes back as raw text; VisLevBeh looks for an error in it before it is split with
// Felt.
QString SjekkMotAutodataAPI(const QString &VaId, const QString &ADGrossist, const QString &ADIdent)
{
    // The settings row's proxy, as every call of the gateway has it.
    return AutoDataGateway::get(AutoDataGateway::stockQuery(VaId, ADGrossist, ADIdent),
                                Filserver::MedProxy(platform::HttpClientSettings()));
}

ArrayOfBasketItem SjekkMotGSAPI(const QString &VaId)
{
    // Declared before the service that is built on it, so it is destroyed after the service.
    platform::net::HttpClient http;
    const std::unique_ptr<ServiceSoap> service = GetServiceSoap(gsbildeler::ShopUrl(), http);
    // The service knows the number after the article number's prefix, nothing else.
    const std::optional<qint64> itemid = gsbildeler::Varenummer(VaId);
    // Tested before the login, so an article number the shop cannot know costs no call to it.
    if (!itemid)
        throw platform::Error(
            S("Varenummeret \"%1\" har ikke noe varenummer hos GS Bildeler (tallene etter "
              "prefikset, som i \"GSB-123\"), og kan ikke slås opp der.")
                .arg(VaId));
    TGSBildelerInnlogging &login = TGSBildelerInnlogging::instance();
    const QString token = login.LoginGS(*service);
    try {
        // The call takes a double, which holds whole numbers exactly up to 2 to the power of 53.
        return service->GetItemInfoById(token, double(*itemid));
    } catch (...) {
        // A token the service no longer takes is not kept: the next lookup logs in anew.
        login.Glem();
        throw;
    }
}

// Builds the request field by field on top of an empty structure, sends it as a simulation with
// one item line, and returns the answer unread. Needs the database module for the item number
// drawn by GetID, and raises without it.
TZ_NF_SALESORDERV2_Response SjekkMotHellaAPI(const QString &VaId)
{
    if (!Maindatamodule)
        throw platform::Error(S("Hellanor kan ikke spørres uten database."));
    TMaindatamodule &dm = *Maindatamodule;
    platform::net::HttpClient http;
    const std::unique_ptr<SAPGateWayV2ServicePortType> port = GetSAPGateWayV2ServicePortType(
        sapgateway::TjenesteUrl(platform::Registry().stringOr(
            L(sapgateway::RegistryKey), L(sapgateway::RegistryValue), L(sapgateway::DefaultHost))),
        http);
    port->endpoint().user = Innstill().IN_HELLA_BRUKER().text();
    port->endpoint().password = Innstill().IN_HELLA_PASSORD();

    using platform::net::SoapValue;
    SoapValue r = SAPGateWayV2ServicePortType::Tom(L("Z_NF_SALESORDERV2"));
    // A new id for each request, so that two lookups of the same article do not carry the same
    // one.
    r[L("ID")] = L("MVX-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    r[L("REQUEST_TYPE")] = L("1");
    r[L("SIMULATION")] = L("X");
    SoapValue &h = r[L("ORDER_HEADER_IN")];
    h[L("DOC_TYPE")] = L("ZEH");
    h[L("SALES_ORG")] = L("0001");
    h[L("DISTR_CHAN")] = L("01");
    h[L("DIVISION")] = L("01");
    // Five zeros are put in front of the stored customer number: "12345" is sent as "0000012345".
    h[L("PARTN_NUMB")] = L("00000") + Innstill().IN_HELLA_KUNDENR().text();
    SoapValue item = SAPGateWayV2ServicePortType::Tom(L("ZNF_VPSOIIV2"));
    item[L("MATERIAL")] = VaId.trimmed();
    item[L("PO_ITM_NO")] = QString::number(dm.GetID(L("HE_ID"), S("Hellanor spørre Id")));
    item[L("REQ_QTY")] = L("1000");
    item[L("SALES_UNIT")] = L("PCE");
    item[L("REQ_DATE")][L("genericDateValue")] =
        platform::ShopClock::today().toString(QStringLiteral("yyyyMMdd"));
    // The item is sent inside a list, although there is just one.
    SoapValue items = SoapValue::list();
    items.append(item);
    r[L("ORDER_ITEMS_IN")] = items;
    return port->SALESORDER(r);
}

// One message text is carried through the blocks below, each of which may replace it. The
// suppliers are recognised by a part of their name in capitals, and the gateway check is made in
// addition, so the last usable answer is the one shown.
void VisLevBeh(const QString &VaId)
{
    QString melding;
    try {
        if (!Maindatamodule)
            throw platform::Error(S("Leverandøroppslagene er ikke tilgjengelige uten database."));
        QSqlQuery q = Maindatamodule->dbMain->exec(
            L("select le_navn, le_id from leverandor, vare where va_le_id = le_id"
              " and va_id = :va::citext"),
            {{L("va"), VaId}});
        // No row also means that the article number is unknown or that the article has no
        // supplier.
        if (!q.next()) {
            melding = S("Finner ikke leverandøren til denne varen!");
        } else {
            const QString leNavn = q.value(0).toString();
            const int leId = q.value(1).toInt();
            const QString navn = leNavn.toUpper();
            melding = standardMelding(VaId, leNavn);

            if (navn.contains(L("GS BILDELER"))) {
                // Caught here and not further out, so a failing service gives its own message and
                // the default text is still shown afterwards.
                try {
                    const ArrayOfBasketItem items = SjekkMotGSAPI(VaId);
                    // An empty answer leaves the default message; otherwise the first item is
                    // used.
                    if (!items.isEmpty())
                        melding = leNavn + L("\n\nBeholdning: ") + tall(items[0].ItemStockCount) +
                                  L("\nPris: ") + tall(items[0].ItemCost);
                } catch (const std::exception &e) {
                    visFeil(leNavn, e);
                }
            }

            if (navn.contains(L("HELLANOR"))) {
                try {
                    const TZ_NF_SALESORDERV2_Response svar = SjekkMotHellaAPI(VaId);
                    if (!svar.ORDER_ITEMS_OUT.isEmpty() &&
                        !svar.ORDER_ITEMS_OUT[0].RESPONSE_PAR1.isEmpty()) {
                        const TZNF_VPSOIOV2 &i = svar.ORDER_ITEMS_OUT[0];
                        // The answer text holds the shop's own branch as its last quantity and the
                        // head office as its first, hence position 2 before position 1.
                        melding = leNavn + S("\n\nBeholdning min Hellanor avdeling: ") +
                                  tall(GetQty(i.RESPONSE_PAR1, 2)) +
                                  S("\nBeholdning Hellanor hovedkontor: ") +
                                  tall(GetQty(i.RESPONSE_PAR1, 1)) + L("\nPris: ") +
                                  tall(lesTall(i.NET_VALUE) / 100);
                    }
                } catch (const std::exception &e) {
                    visFeil(leNavn, e);
                }
            }

            const Integrerte &sett = integrerte();
            const auto ad = sett.autodata.constFind(leId);
            if (ad != sett.autodata.cend()) {
                try {
                    const QString svar = SjekkMotAutodataAPI(VaId, ad->grossist, ad->ident);
                    // The gateway reports errors inside an ordinary answer text. The error is
                    // shown here, and the default message follows at the end.
                    if (svar.contains(L("FEIL"))) {
                        platform::showMessage(
                            S("Feil på spørring mot Auto Data! Du spør enten mot en grossist du "
                              "ikke kan spørre mot, eller har feil grossist-/kunde nummer, eller "
                              "så er spørredatabasen til Auto Data midlertidig ute av drift!") +
                            S("\nFeilmelding: ") + svar);
                    } else {
                        // The third field may carry a second stock figure behind an "R": "R5" adds
                        // a line with 5, while a bare "R" or a missing field adds none.
                        const QString skien = Felt(svar, 2);
                        melding = leNavn + L("\n\nBeholdning: ") + Felt(svar, 0);
                        if (skien.contains(QLatin1Char('R')) && skien.size() > 1)
                            melding += L("\nBeholdning Romnes Skien: ") + skien.mid(1);
                        melding += L("\nPris: ") + Felt(svar, 1);
                    }
                } catch (const std::exception &e) {
                    visFeil(leNavn, e);
                }
            }
        }
    } catch (const std::exception &e) {
        // Errors outside the single services end up here, such as a failed database query. The
        // lookup stops, with no second message.
        platform::showError(platform::errorText(e));
        return;
    }
    platform::showMessage(melding);
}

} // namespace LevBeholdning
