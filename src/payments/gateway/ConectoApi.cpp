/*
 * Sends the current order to the payment gateway for financing, asks for its status and credits
 * it. Each call reads the settings, builds its input, starts a worker and waits for the answer,
 * whose result code decides what the caller gets. Errors inside the try blocks are logged and
 * shown and end in an ordinary return, but SilentAbort passes through, and whatever fails before
 * the try reaches the caller. The order comes from the shared OrdreDataModule, which must be open
 * on the right record.
 */
#include "payments/gateway/ConectoApi.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/ErrorLog.h"
#include "shared/SharedDialogs.h"
#include "orders/OrdreDataModule.h"
#include "payments/gateway/ConectoThreads.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QSqlQuery>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// ---- the order total in decimal

// Wide enough for any amount's digits at any scale met here.
__extension__ typedef __int128 Bred;

// A decimal number as mantissa × 10^-scale.
struct Desimal
{
    // Carries the sign; 12.5 is mantissa 125 with scale 1.
    Bred mantissa = 0;
    int scale = 0;
};

// The shortest decimal that reads back as `value`; false when it is too large or too
// small for the arithmetic here (never an amount).
bool somDesimal(double value, Desimal &out)
{
    if (!std::isfinite(value))
        return false;
    char buf[64];
    // Without a format argument to_chars picks plain or scientific notation, whichever is shorter,
    // so the loop below has to understand both.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc())
        return false;
    const std::string text(buf, res.ptr);
    bool negative = false;
    Bred m = 0;
    int scale = 0, exponent = 0, digits = 0;
    bool fraction = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            fraction = true;
        } else if (c == 'e' || c == 'E') {
            exponent = std::atoi(text.c_str() + i + 1);
            break;
        } else if (c >= '0' && c <= '9') {
            // Thirty digits stay well inside 128 bits. Leading zeros count too, so 0.05 uses
            // three.
            if (++digits > 30)
                return false;
            m = m * 10 + (c - '0');
            if (fraction)
                ++scale;
        }
    }
    // "1.5e-7" has mantissa 15, scale 1 and exponent -7, which makes scale 8.
    scale -= exponent;
    // Brings a negative scale up to 0, as ConectoOrdreTotal expects: "1e+22" starts at scale -22
    // and gets 22 zeros on its mantissa.
    while (scale < 0) {
        if (++digits > 30)
            return false;
        m *= 10;
        ++scale;
    }
    if (scale > 30)
        return false;
    out.mantissa = negative ? -m : m;
    out.scale = scale;
    return true;
}

// Gives 1 for n = 0. The result fits up to n = 38; the callers stay at 30 or below.
Bred tiIPotens(int n)
{
    Bred p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

double ConectoOrdreTotal(double sumInklMva, double oreAvrunding)
{
    Desimal a, b;
    if (!somDesimal(sumInklMva, a) || !somDesimal(oreAvrunding, b)) {
        // Out of the range of any amount: rounded as a binary number.
        return std::nearbyint((sumInklMva + oreAvrunding) * 100.0) / 100.0;
    }
    // At least 2, so that the divisor below is never less than 1. For 100.5 and -0.5 the scale is
    // 2 and the sum 10050 - 50 = 10000, which is 100.00.
    const int scale = std::max({a.scale, b.scale, 2});
    const Bred sum =
        a.mantissa * tiIPotens(scale - a.scale) + b.mantissa * tiIPotens(scale - b.scale);
    const Bred divisor = tiIPotens(scale - 2);
    // Rounded on the magnitude, so that a credit mirrors its order, and because % gives -1 for odd
    // negative numbers and would miss the tie test.
    const bool negative = sum < 0;
    const Bred magnitude = negative ? -sum : sum;
    Bred cents = magnitude / divisor;
    // 1.015 gives 1015 / 10 = 101 with rest 5, a tie on an odd number, so 102 and 1.02. 1.005
    // gives 100 with rest 5 and stays at 1.00.
    const Bred rest = magnitude % divisor;
    // Halves to the even neighbour.
    if (rest * 2 > divisor || (rest * 2 == divisor && cents % 2 == 1))
        ++cents;
    const double value = double(cents) / 100.0;
    return negative ? -value : value;
}

namespace {

// ---- failures: shown and logged, the password never among them

void loggFeil(const QString &text)
{
    try {
        SharedDialogs::WriteToErrorLog(text);
    } catch (const std::exception &) {
        // The log cannot be written: the message itself still reaches the clerk.
    }
}

// Logged first, so the entry is already written while the message stands on the screen.
void visOgLogg(const QString &text)
{
    loggFeil(text);
    platform::showMessage(text);
}

QString feiltekst(const std::exception &e)
{
    const QString text = platform::errorText(e);
    return text.isEmpty() ? S("Ukjent feil i kallet til betalingstjenesten") : text;
}

// "7: Kunden er ikke godkjent": the code and its description (read as a value).
template <class R> QString feillinje(const R &result)
{
    return QString::number(result.ResultCode()) + S(": ") + result.ResultCodeDescription().Value();
}

// Called inside the try blocks below, so the clerk sees this as an ordinary failure message.
[[noreturn]] void manglerResultat()
{
    throw platform::Error(S("Svaret fra betalingstjenesten mangler resultatet."));
}

TOrdreDataModule &ordre()
{
    // Each test guards the next one, so the order of the conditions matters.
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !OrdreDataModule->tblOrdre->isActive() ||
        OrdreDataModule->tblOrdre->isEmpty())
        throw platform::Error(S("Det er ingen ordre å sende til finansiering."));
    return *OrdreDataModule;
}

// Shared by the order and its credit, so both round the same two fields in the same way.
double ordreTotal(TOrdreDataModule &om)
{
    platform::Query &o = *om.tblOrdre;
    return ConectoOrdreTotal(o.fieldByName(S("OR_SUM_INKL_MVA")).asFloat(),
                             o.fieldByName(S("OR_SUM_OREAVR")).asFloat());
}

} // namespace

TpaymentClientSettings ConectoSettings()
{
    if (!Maindatamodule)
        throw platform::Error(S("Innstillingene er ikke lest."));
    TpaymentClientSettings s;
    s.BaseUrl = Innstill().IN_CONECTO_URL().text();
    s.Username = Innstill().IN_CONECTO_BRUKER().text();
    s.Password = Innstill().IN_CONECTO_PASSORD();
    // Done before the settings leave this function, and so before any call that uses the password
    // can fail and be logged.
    ErrorLog::registerSecret(s.Password);
    return s;
}

// Returns the order reference only when the result code is 0. A refusal or an error has already
// been shown when the empty result comes back.
QString ConectoOrderRequest()
{
    QString result;
    const TpaymentClientSettings settings = ConectoSettings();
    TOrdreDataModule &om = ordre();
    platform::Query &o = *om.tblOrdre;
    const double total = ordreTotal(om);
    const QString ordrenr = o.fieldByName(S("OR_ORDRENUMMER")).asString();

    auto customer = TapiConectoInitiateOrderRequestOrderCustomerDTO::Create();
    // Stays empty when no customer record is open; the order is sent all the same.
    QString mobil;
    if (om.qryOrdreKunde && om.qryOrdreKunde->isActive() && !om.qryOrdreKunde->isEmpty())
        mobil = om.qryOrdreKunde->fieldByName(S("KU_MOBIL")).asString();
    customer->SetMobileNumber(mobil);

    auto lines = std::make_unique<TapiList<IapiConectoInitiateOrderRequestOrderOrderLineDTO>>();
    {
        // This line carries the whole amount and the goods lines after it cost 0, so the lines add
        // up to the order total exactly once: 499.90 + 0 + 0 = 499.90.
        auto sum = TapiConectoInitiateOrderRequestOrderOrderLineDTO::Create();
        sum->SetItemNumber(S("-"));
        sum->SetDescription(Innstill().IN_NAVN().text() + S(", fra ordrenr. ") + ordrenr);
        sum->SetQuantity(1);
        sum->SetItemUnit(S("STK"));
        sum->SetItemPrice(total);
        sum->SetGrossAmount(total);
        sum->SetVatPercent(o.fieldByName(S("OR_MVASATS")).asFloat());
        lines->push_back(std::move(sum));
    }
    // Runs outside the try below, so a database error goes to the caller and nothing is sent.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select ol_va_id, ol_navn, ol_levert from ordrelinje where ol_or_id = :id "
          "order by ol_id"),
        {{S("id"), o.fieldByName(S("OR_ID")).asInteger()}});
    while (q.next()) {
        auto line = TapiConectoInitiateOrderRequestOrderOrderLineDTO::Create();
        line->SetItemNumber(q.value(0).toString());
        line->SetDescription(q.value(1).toString());
        line->SetQuantity(q.value(2).toDouble());
        line->SetItemUnit(S("STK"));
        line->SetItemPrice(0);
        line->SetGrossAmount(0);
        line->SetVatPercent(0);
        lines->push_back(std::move(line));
    }

    auto order = TapiConectoInitiateOrderRequestOrderDTO::Create();
    order->SetCustomer(customer);
    order->SetTotalOrderAmount(total);
    order->SetOrderNumber(ordrenr);
    // Hands the list over; lines is null from here on.
    order->SetOrderLines(std::move(lines));
    auto request = TapiConectoInitiateOrderRequestDTO::Create();
    request->SetOrder(order);

    try {
        // The request is written on the worker thread, so it must be complete here and left alone
        // afterwards.
        auto worker = TapiBaseThread<>::Create<TapiConectoInitiateOrderThread>(settings, request);
        const auto answer = worker->WaitWithDialog();
        const auto res = answer->Result();
        if (!res)
            manglerResultat();
        if (res->ResultCode() != 0)
            visOgLogg(feillinje(*res));
        else
            result = answer->OrderReference().Value();
    } catch (const platform::SilentAbort &) {
        // Caught ahead of the general handler, so an abort is neither logged nor shown here.
        throw;
    } catch (const std::exception &e) {
        visOgLogg(feiltekst(e));
        result.clear();
    }
    return result;
}

QString ConectoOrderStatus(const QString &OrdrerReferanceNumber, QString &sResultTekst)
{
    QString result;
    const TpaymentClientSettings settings = ConectoSettings();
    try {
        auto worker = TapiBaseThread<>::Create<TapiConectoGetOrderStatusThread>(
            settings, TNullable<QString>(OrdrerReferanceNumber));
        const auto answer = worker->WaitWithDialog();
        // Read before the result is checked, so a status that came without a result is still
        // returned after the error message.
        result = answer->OrderStatus().Value();
        const auto res = answer->Result();
        if (!res)
            manglerResultat();
        // Without a description the caller's text keeps its old content, so it should be cleared
        // before the call.
        if (res->ResultCodeDescription().HasValue())
            sResultTekst = res->ResultCodeDescription().Value();
        // Only logged, since the description already goes back to the caller; ConectoOrderRequest
        // shows a refusal itself.
        if (res->ResultCode() != 0)
            loggFeil(feillinje(*res));
    } catch (const platform::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        visOgLogg(feiltekst(e));
    }
    return result;
}

QString ConectoCancelOrderRequest(const QString &OrderReferanceCode, int &ResultCode)
{
    QString result;
    // Until the gateway has answered with a code, the credit is not accepted.
    ResultCode = ConectoIkkeKreditert;
    const TpaymentClientSettings settings = ConectoSettings();
    try {
        auto request = TapiConectoRefundOrderRequestDTO::Create();
        request->SetOrderNumber(OrderReferanceCode);
        // A credit is sent as a negative amount, 250.00 as -250.00. It is taken from the order
        // open in the data module, not looked up by OrderReferanceCode, so the two must belong
        // together.
        request->SetTotalReturnGrossAmount(-ordreTotal(ordre()));
        auto worker = TapiBaseThread<>::Create<TapiConectoRefundOrderThread>(settings, request);
        const auto answer = worker->WaitWithDialog();
        const auto res = answer->Result();
        if (!res)
            manglerResultat();
        const int code = res->ResultCode();
        if (res->ResultCodeDescription().HasValue())
            result = S("Kode: ") + QString::number(code) + S(" - ") +
                     res->ResultCodeDescription().Value();
        if (code != 0)
            loggFeil(feillinje(*res));
        // Set last, so an error on the way here leaves the credit as not accepted. An unreadable
        // code arrives as -1, which is not success either.
        ResultCode = code;
    } catch (const platform::SilentAbort &) {
        // ResultCode still says not credited when the abort reaches the caller.
        throw;
    } catch (const std::exception &e) {
        visOgLogg(feiltekst(e));
        ResultCode = ConectoIkkeKreditert;
    }
    return result;
}
