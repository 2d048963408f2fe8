/*
 * Sends one order, with its vehicle, phone number and lines, as a JSON document to a web service
 * and records success in the order's internal text. PostDigitalServiceBook takes the current
 * order's id from the shared order query and fetches the rest from the database, while Kommentar
 * and Linje build the two members that carry lists written as text with single quotes. The stored
 * note is also what a later call looks for before asking about a repeat, so the two texts belong
 * together. Failures and refusals go to the error log.
 */
#include "DigitalServicebok.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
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
#include "platform/utf8.h"

#include <QLocale>
#include <QSqlQuery>

using platform::net::Json;

namespace {

void logg(const QString &tekst)
{
    try {
        SharedDialogs::WriteToErrorLog(tekst);
    } catch (const std::exception &) {
        // Nothing is shown: the transfer's failures never reach the user.
    }
}

// Everything from the word on, when it stands after the first character.
QString kuttVed(const QString &s, const QString &ord)
{
    // The search starts at index 1, so a text that begins with the word is kept whole: "Service
    // BAX 12" gives "Service ", while "BAX 12" is unchanged.
    const qsizetype i = s.indexOf(ord, 1);
    return i > 0 ? s.left(i) : s;
}

QString utenApostrof(QString s)
{
    s.remove(QLatin1Char('\''));
    return s;
}

// The columns are read by position further down, so their order must stay. The left joins keep the
// order's row when customer, vehicle or model is missing; those fields are then null. The order's
// own SMS number goes before the customer's mobile.
const char *kHode = R"(
select o.or_bilregnr, mv.mv_understellsnr, o.or_kmstand, o.or_fakturanr, o.or_fakturadato,
       coalesce(nullif(trim(o.or_sms), ''), k.ku_mobil) as mobil, bm.bm_navn, tg.tg_modellnavn,
       o.or_faktfritekst
  from ordre o
  left join kunde k on k.ku_id = o.or_bileier_id
  left join motorvogn mv on mv.mv_regnr = o.or_bilregnr
  left join typegodkjenning tg on tg.tg_id = mv.mv_tg_id
  left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode
 where o.or_id = :id
 limit 1
)";

} // namespace

namespace digitalservicebok {

QString Kommentar(const QString &fritekst)
{
    QString t = kuttVed(kuttVed(fritekst.trimmed(), QStringLiteral("BAX")), QStringLiteral("Vipps"));
    t.remove(QLatin1Char('\''));
    t.remove(QLatin1Char('"'));
    QStringList linjer;
    QString linje;
    for (QChar c : std::as_const(t)) {
        // Line feeds are dropped and the carriage return does the splitting, through the
        // control-character test below: "A\r\nB" becomes 'A','B'. A tab splits too.
        if (c == QLatin1Char('\n'))
            continue;
        if (c == QChar(0x00A3)) {
            linje += QLatin1Char(' ');
            continue;
        }
        if (c.category() == QChar::Other_Control) {
            linjer << linje;
            linje.clear();
            continue;
        }
        linje += c;
    }
    linjer << linje;
    QStringList ut;
    for (const QString &l : std::as_const(linjer))
        if (!l.isEmpty())
            ut << QLatin1Char('\'') + l + QLatin1Char('\'');
    return ut.join(QLatin1Char(','));
}

QString Linje(const QString &varenr, const QString &navn, double levert)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Three texts in one arg() call are substituted in a single pass, so a "%2" inside an article
    // name stays as it is. The amount follows the default locale: 1.5 is "1,5000" where the
    // decimal sign is a comma.
    return QStringLiteral("{'partnumber':'%1','description':'%2','amount':'%3'}")
        .arg(utenApostrof(varenr.trimmed()), utenApostrof(navn.trimmed()),
             l.toString(levert, 'f', 4));
}

} // namespace digitalservicebok

bool PostDigitalServiceBook(bool bDoAskQuestion)
{
    if (!OrdreDataModule || !Maindatamodule || !Maindatamodule->dbMain)
        return false;
    platform::Connection &c = *Maindatamodule->dbMain;
    platform::Query &hode = *OrdreDataModule->tblOrdre;
    const int orId = hode.fieldByName(QStringLiteral("OR_ID")).asInteger();
    const QVariantMap id{{QStringLiteral("id"), orId}};
    const QString intern =
        c.scalar(QStringLiteral("select or_internfritekst from ordre where or_id = :id"), id)
            .toString();
    // Answering no returns false with nothing sent; without the flag a repeat goes through
    // unasked.
    if (bDoAskQuestion && intern.contains(QStringLiteral("Digital-Servicebok")) &&
        !platform::askYesNo(
            S("Denne ordren er alt markert overført til Digital Servicebok!") +
            QStringLiteral("\r\r") +
            S("Du kan overføre den på nytt dersom du enten har slettet den først i "
              "nettløsningen til Digital-Servicebok, eller at den ikke finnes der.")))
        return false;

    const QString firmaId = Innstill().IN_DIGITAL_SERVICE_ID().text().trimmed();
    QSqlQuery q = c.exec(QString::fromLatin1(kHode), id);
    if (!q.next())
        return false;
    auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
    Json doc;
    doc["vat"] = Innstill().IN_DIGITAL_SERVICE_VAT().text().trimmed();
    doc["unique_company_id"] = firmaId;
    doc["workshop_email"] = Innstill().IN_EPOST().text().trimmed();
    doc["vin_number"] = v(1);
    doc["license_plate"] = v(0);
    doc["country_code"] = "NO";
    doc["km"] = v(2);
    doc["invoice_number"] = v(3);
    // 5 March 2024 is sent as 050324; an order without an invoice date sends an empty text.
    doc["invoice_date"] =
        q.value(4).isNull() ? QString() : q.value(4).toDateTime().toString(QStringLiteral("ddMMyy"));
    doc["mobile_number"] = v(5);
    doc["next_date"] = "";
    doc["next_km"] = "";
    doc["brand"] = v(6);
    doc["model"] = v(7);
    doc["comment"] = QLatin1Char('[') + digitalservicebok::Kommentar(q.value(8).toString()) +
                     QLatin1Char(']');
    QStringList linjer;
    QSqlQuery l = c.exec(QStringLiteral("select ol_va_id, ol_navn, coalesce(ol_levert, 0) from "
                                        "ordrelinje where ol_or_id = :id order by ol_linjenr, ol_id"),
                         id);
    while (l.next())
        linjer << digitalservicebok::Linje(l.value(0).toString(), l.value(1).toString(),
                                           l.value(2).toDouble());
    doc["list"] = QLatin1Char('[') + linjer.join(QLatin1Char(',')) + QLatin1Char(']');
    const QByteArray body = platform::net::jsonBody(doc);

    platform::net::HttpRequest r;
    r.service = QStringLiteral("Digital-Servicebok");
    r.method = "POST";
    r.url = QUrl(Innstill().IN_DIGITAL_SERVICE_URL().text().trimmed());
    r.setHeader("Content-type", "application/json");
    r.body = body;
    if (!firmaId.isEmpty())
        r.secrets << firmaId;
    r.personalData = true;
    QString svar;
    try {
        platform::net::HttpClient klient(Maindatamodule->HTTP);
        svar = klient.send(r).text();
    } catch (const platform::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        logg(S("Overføring til Digital-Servicebok feilet! ") + platform::errorText(e));
        return false;
    }
    // "error" anywhere in the answer is a refusal.
    if (svar.contains(QStringLiteral("error"))) {
        // The masking is done on a copy, so the log gets the whole document except the company id.
        Json logget = doc;
        if (!firmaId.isEmpty())
            logget["unique_company_id"] = "*****";
        logg(QString::fromUtf8(platform::net::jsonBody(logget)));
        logg(svar);
        // The result tells that the service answered, not that it accepted; the order gets no
        // transfer note on this path.
        return true;
    }
    // The note goes in front of the existing text, newest first, and coalesce keeps a null text
    // from turning the whole concatenation null.
    c.exec(QStringLiteral("update ordre set or_internfritekst = :note || coalesce(or_internfritekst, "
                          "'') where or_id = :id"),
           {{QStringLiteral("note"),
             S("Overført til Digital-Servicebok den ") +
                 platform::ShopClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm")) +
                 QLatin1Char('\r')},
            {QStringLiteral("id"), orId}});
    // Re-reads the order so that its text includes the note, except while the order is being
    // edited.
    if (!hode.isEditing())
        hode.refreshRecord();
    return true;
}
