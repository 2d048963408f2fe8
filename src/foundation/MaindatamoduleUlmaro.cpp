// The head office's database: the connection, its counters, and the calls for prices,
// agreements, credit and purchase checks. Every call goes through KallUlmaro, so the
// values always travel as bound parameters of the types the head office expects.
#include "Maindatamodule.h"
#include "MaindatamoduleSettings.h"
#include "foundation/Innstill.h"

#include "platform/Conversions.h"
#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <cmath>

using platform::Error;
using platform::MemoryTable;
using platform::Query;

namespace {

// The head office answers with a status first; "OK" is success.
bool svarOk(Query &q)
{
    // The status is read by position, whatever its column is called, and compared with case. An
    // answer without columns counts as a failure.
    return q.fieldCount() > 0 && q.field(0).asString().trimmed() == QLatin1String("OK");
}

// Looks the column up without demanding it, so an answer that lacks ErrorMessage gives an empty
// text instead of an error.
QString feilmelding(Query &q)
{
    platform::Field *f = q.findField(QStringLiteral("ErrorMessage"));
    return f ? f->asString() : QString();
}

// An empty customer, "-1" or "0" is the cash customer.
bool ingenKunde(const QString &s)
{
    // Spaces around the number are ignored, so " 0 " counts as none. Agreement numbers are tested
    // with the same rule.
    const QString t = s.trimmed();
    return t.isEmpty() || t == QLatin1String("-1") || t == QLatin1String("0");
}

// The limit is checked to the øre: a double's last bits must not decide a sale.
qint64 ore(double kroner)
{
    // As doubles 0.1 + 0.2 is greater than 0.3, but both become 30 øre and compare equal.
    return std::llround(kroner * 100.0);
}

} // namespace

// ---- the connection --------------------------------------------------------------------

void TMaindatamodule::dbUlmaroBeforeConnect(platform::Connection &c)
{
    // The sign-in values are read from the settings row of the main database on each call, so
    // changed settings apply from the next connect. The main database must therefore be reachable
    // before this one is opened.
    platform::ConnectionParameters p;
    ApplyServerName(Innstill(dbMain.get()).IN_SENTRAL_SERVER().text(), p);
    p.database = Innstill(dbMain.get()).IN_SENTRAL_DATABASE().text().trimmed();
    // An empty user signs in as the operating-system user, in place of Windows
    // authentication; the password then plays no part.
    p.user = Innstill(dbMain.get()).IN_SENTRAL_BRUKER().text().trimmed();
    p.password = p.user.isEmpty() ? QString() : Innstill(dbMain.get()).IN_SENTRAL_PASSORD();
    // The session runs in the shop's time zone, so times exchanged with the head office are read
    // as shop time.
    p.timeZone = QString::fromLatin1(platform::ShopClock::zone().id());
    c.setParameters(p);
}

// Reports its outcome through the state of dbUlmaro alone: nothing is returned or thrown when the
// open fails, so callers must test isOpen() afterwards.
void TMaindatamodule::ConnectUlmaro()
{
    // An existing connection is dropped first, so new settings are used. Without a server or a
    // database name it stays closed and no message is shown.
    dbUlmaro->close();
    if (Innstill(dbMain.get()).IN_SENTRAL_SERVER().text().trimmed().isEmpty() ||
        Innstill(dbMain.get()).IN_SENTRAL_DATABASE().text().trimmed().isEmpty())
        return;
    // Set before the open, so a failed attempt counts as tried too.
    m_ulmaroForsokt = true;
    try {
        dbUlmaro->open();
    } catch (const std::exception &) {
        // The server's text may name the login; the box tells where to look instead.
        dbUlmaro->close();
        platform::showInformation(
            S("Klarte ikke å koble til sentral Ulmaro database! Sjekk i Innstillinger under "
              "fane Sentralstyring at disse er korrekte."));
    }
}

void TMaindatamodule::createUlmaroDatasets()
{
    // The list owns the object and the caller gets a plain pointer to it, taken before the move
    // empties p.
    auto keep = [this](auto p) {
        auto *raw = p.get();
        raw->setParent(this);
        m_settingsObjects.objects.push_back(std::move(p));
        return raw;
    };
    // Holds copies of the head office's agreements, so the list remains readable after the shared
    // query has been used for another call.
    tblRabattavtaler = keep(std::make_unique<MemoryTable>());
    tblRabattavtaler->setObjectName(QStringLiteral("tblRabattavtaler"));
    tblRabattavtaler->addField(QStringLiteral("KG_ID"), QMetaType(QMetaType::Int));
    tblRabattavtaler->addField(QStringLiteral("KG_NAVN"), QMetaType(QMetaType::QString), 50);
    tblRabattavtaler->addField(QStringLiteral("KG_BT_ID"), QMetaType(QMetaType::Int));
    tblRabattavtaler->addField(QStringLiteral("KG_LB_ID"), QMetaType(QMetaType::Int));

    // The columns of the price answer that the order lines read, with its status.
    tblVarePris = keep(std::make_unique<MemoryTable>());
    tblVarePris->setObjectName(QStringLiteral("tblVarePris"));
    tblVarePris->addField(QStringLiteral("Status"), QMetaType(QMetaType::QString));
    tblVarePris->addField(QStringLiteral("ErrorMessage"), QMetaType(QMetaType::QString));
    for (const char *n : {"PriceBeforeDiscountExclVat", "DiscountPercentage", "AverageCostprice"})
        tblVarePris->addField(QString::fromLatin1(n), QMetaType(QMetaType::Double));

    // Has a query of its own, apart from the shared qryGeneralUlmaro, so the product list can stay
    // open for lookups while prices and credit are being asked for.
    qryCustAgreeProduct = keep(std::make_unique<Query>(dbUlmaro.get()));
    qryCustAgreeProduct->setObjectName(QStringLiteral("qryCustAgreeProduct"));
    qryCustAgreeProduct->setSql(
        QStringLiteral("select * from mvx_CustomerAgreementProductList(:Dep::int, :UId::text, "
                       ":AgrId::int)"));
}

// ---- arguments and the call ------------------------------------------------------------

TMaindatamodule::TUlmaroArgument TMaindatamodule::UlmaroHeltall(const QString &s)
{
    // Text that is not a whole number becomes a null of type int, not 0: " 15 " gives 15, while ""
    // and "12a" give null. The head office can thus tell a missing number from a real zero.
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return {ok ? QVariant(v) : QVariant(), QMetaType(QMetaType::Int)};
}

TMaindatamodule::TUlmaroArgument TMaindatamodule::UlmaroTekst(const QString &s)
{
    // Passed on as it stands, without trimming; an empty text is sent as text and is not turned
    // into a null here.
    return {s, QMetaType(QMetaType::QString)};
}

TMaindatamodule::TUlmaroArgument TMaindatamodule::UlmaroTall(const QString &s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return {ok && std::isfinite(v) ? QVariant(v) : QVariant(), QMetaType(QMetaType::Double)};
}

// Returns the number of rows, or -1 when the call failed; 0 is a valid but empty answer. With feil
// given, the error text goes there and no box is shown; otherwise the user sees it here. The open
// result stays in q, and since callers share qryGeneralUlmaro, what they need must be read before
// the next call.
int TMaindatamodule::KallUlmaro(Query &q, const QString &funksjon,
                                const QVector<TUlmaroArgument> &argumenter, QString *feil)
{
    // The cast follows the declared type of each argument, so the server picks the right function
    // even for nulls. The price call becomes mvx_PriceInfoGet(:p1::int, :p2::text, :p3::int,
    // :p4::int, :p5::text, :p6::float8). A type other than int or double is sent as text.
    QStringList plasser;
    for (int i = 0; i < argumenter.size(); ++i) {
        const char *cast = argumenter[i].type.id() == QMetaType::Int      ? "int"
                           : argumenter[i].type.id() == QMetaType::Double ? "float8"
                                                                          : "text";
        plasser << QStringLiteral(":p%1::%2").arg(i + 1).arg(QLatin1String(cast));
    }
    q.close();
    q.setConnection(dbUlmaro.get());
    q.setParamCheck(true);
    // The function name becomes part of the SQL itself and is not bound, so it must be a fixed
    // name from the code, as it is for the callers here, never typed input.
    q.setSql(QStringLiteral("select * from %1(%2)").arg(funksjon, plasser.join(QStringLiteral(", "))));
    // The query is reused, so parameters left from the previous call are removed before p1 and
    // onwards are set.
    q.clearParams();
    for (int i = 0; i < argumenter.size(); ++i)
        q.setParam(QStringLiteral("p%1").arg(i + 1), argumenter[i].verdi, argumenter[i].type);
    try {
        // Thrown inside the try so that a missing connection takes the same way out as a server
        // error. No connect is attempted here.
        if (!dbUlmaro->isOpen())
            throw Error(S("Ingen forbindelse til sentral database."));
        q.open();
        return q.recordCount();
    } catch (const std::exception &e) {
        q.close();
        if (feil) {
            *feil = platform::errorText(e);
        } else {
            platform::showMessage(platform::errorText(e));
            platform::Pause::wait(1000);
        }
        return -1;
    }
}

// ---- counters --------------------------------------------------------------------------

int TMaindatamodule::GetIDUlmaro(const QString &IdName)
{
    // These records are created at the head office alone. The check comes before the connection,
    // so the refusal is the same whether or not the head office can be reached.
    static const char *const nekt[][2] = {
        {"KG_ID", "rabattavtaler"},        {"KT_ID", "kundetyper"},
        {"AV_ID", "avdelinger"},           {"BF_ID", "betalingsformer"},
        {"BT_ID", "betalingsbetingelser"}, {"LB_ID", "leveringsbetingelser"},
        {"LE_ID", "leverandører"}};
    for (const auto &n : nekt)
        if (IdName == QLatin1String(n[0]))
            throw Error(S("Du har ikke lov til å opprette %1 i Molvex. Det må skje på "
                          "hovedkontor.")
                            .arg(S(n[1])));

    // Local keys whose central counter has another name. Some share a counter: OR_ORDRENUMMER and
    // BE_ID both draw from OR_ID, BL_ID and OL_ID from MVX_OL_ID, so numbers within such a pair do
    // not collide. A shared counter must stay shared.
    static const char *const navn[][2] = {
        {"KU_ID", "KU_ID_TYPE_1"},
        {"OR_ID", "MVX_TILBUD_ID"},
        {"OR_ORDRENUMMER", "OR_ID"},
        {"BE_ID", "OR_ID"},
        {"BL_ID", "MVX_OL_ID"},
        {"OL_ID", "MVX_OL_ID"},
        {"DO_ID", "D_ID"},
        {"IB_ID", "IB_ID"},
        {"IL_ID", "IL_ID"},
        {"AN_ID", "IKA_ID"},
        {"OR_KONTANTNR", "or_fakturanummer2"},
        {"OR_FAKTURANR", "or_fakturanummer2"},
        {"OR_INTERNFAKTURANR", "or_fakturanummer1"}};
    // A key outside the table gets the prefix: ST_ID would ask for MVX_ST_ID. The comparison is
    // case-sensitive, so a key in lower case would miss its entry.
    QString sentral = QStringLiteral("MVX_") + IdName;
    for (const auto &n : navn)
        if (IdName == QLatin1String(n[0]))
            sentral = QString::fromLatin1(n[1]);

    // Connects on demand, unlike the calls through KallUlmaro, because a record cannot be stored
    // without its key.
    if (!dbUlmaro->isOpen())
        ConnectUlmaro();
    if (!dbUlmaro->isOpen())
        throw Error(S("Ingen forbindelse til sentral database: fikk ikke nummer for %1.")
                        .arg(IdName));
    // The head office may answer 0 while it is busy; it is asked again at once.
    for (int forsok = 0; forsok < 3; ++forsok) {
        // A missing row and an answer of 0 or less are treated alike and use up one of the three
        // attempts. The first positive number is returned at once.
        QSqlQuery q = dbUlmaro->exec(QStringLiteral("select LI_NesteLedigeID from GetID(:Attributt)"),
                                     {{QStringLiteral("Attributt"), sentral}});
        const int nr = q.next() ? q.value(0).toInt() : 0;
        if (nr > 0)
            return nr;
    }
    // A key of 0 would be stored as if it were a number.
    throw Error(S("Hovedkontoret ga ikke noe nytt nummer for %1. Prøv igjen, eller ta kontakt "
                  "med hovedkontor.")
                    .arg(IdName));
}

// ---- prices and agreements -------------------------------------------------------------

bool TMaindatamodule::FinnKundePris(const QString &Avdeling, const QString &Bruker,
                                    const QString &KundeNr, const QString &KundeAvtale,
                                    const QString &Varenr, const QString &AntallEnh)
{
    // Blank input is replaced before the call: customer "0" becomes the cash customer of the
    // settings, agreement "-1" becomes "1", and an empty quantity becomes "1".
    const QString kunde =
        ingenKunde(KundeNr) ? Innstill(dbMain.get()).IN_KONTANT_KU_ID().text() : KundeNr;
    const QString avtale = ingenKunde(KundeAvtale) ? QStringLiteral("1") : KundeAvtale;
    const QString antall = AntallEnh.trimmed().isEmpty() ? QStringLiteral("1")
                                                         : Conversions::MakeFloat(AntallEnh);
    // A price of another article or customer must never stay behind for this line.
    tblVarePris->open();
    // Emptied before the call rather than after it, so each way out with false leaves the table
    // open and without rows.
    tblVarePris->emptyTable();
    Query &q = *qryGeneralUlmaro;
    const int rader =
        KallUlmaro(q, QStringLiteral("mvx_PriceInfoGet"),
                   {UlmaroHeltall(Avdeling), UlmaroTekst(Bruker), UlmaroHeltall(kunde),
                    UlmaroHeltall(avtale), UlmaroTekst(Varenr), UlmaroTall(antall)});
    // An error has already been shown by KallUlmaro; an empty answer gives false without a
    // message.
    if (rader <= 0)
        return false;
    q.first();
    if (!svarOk(q)) {
        platform::showMessage(feilmelding(q));
        return false;
    }
    // Copied out of the shared query, so the price outlives the next head office call.
    tblVarePris->appendFrom(q);
    tblVarePris->first();
    return true;
}

bool TMaindatamodule::FinnKundeAvtaler(const QString &Avdeling, const QString &Bruker,
                                       const QString &KundeNr)
{
    // Only an empty number becomes the cash customer here; "0" and "-1" are sent as they are,
    // unlike in the price lookup.
    const QString kunde =
        KundeNr.trimmed().isEmpty() ? Innstill(dbMain.get()).IN_KONTANT_KU_ID().text() : KundeNr;
    // The list must never offer the agreements of the customer asked about before.
    tblRabattavtaler->open();
    tblRabattavtaler->emptyTable();
    Query &q = *qryGeneralUlmaro;
    const int rader =
        KallUlmaro(q, QStringLiteral("mvx_CustomerAgreementList"),
                   {UlmaroHeltall(Avdeling), UlmaroTekst(Bruker), UlmaroHeltall(kunde)});
    if (rader < 0)
        return false;
    // A customer without agreements is a normal answer: the result is true and the list is empty.
    if (rader == 0)
        return true;
    q.first();
    if (!svarOk(q)) {
        platform::showMessage(feilmelding(q));
        return false;
    }
    MemoryTable &t = *tblRabattavtaler;
    // The status is tested on the first row, and that row is itself an agreement, so the copying
    // starts with it.
    for (; !q.eof(); q.next()) {
        t.append();
        t.fieldByName(QStringLiteral("KG_ID"))
            .setValue(q.fieldByName(QStringLiteral("CustomerAgreementId")).value());
        t.fieldByName(QStringLiteral("KG_NAVN"))
            .setValue(q.fieldByName(QStringLiteral("AgreementName")).value());
        // Terms the agreement does not set are left untouched in the new row, so they stay null
        // instead of turning into a term number.
        const QVariant bt = q.fieldByName(QStringLiteral("PaymentTermsID")).value();
        if (!bt.isNull())
            t.fieldByName(QStringLiteral("KG_BT_ID")).setValue(bt);
        const QVariant lb = q.fieldByName(QStringLiteral("DeliveryTermsID")).value();
        if (!lb.isNull())
            t.fieldByName(QStringLiteral("KG_LB_ID")).setValue(lb);
        t.post();
    }
    t.first();
    return true;
}

void TMaindatamodule::GetCustAgreeProductList(int Dep, int AgrId, const QString &UId)
{
    Query &q = *qryCustAgreeProduct;
    // Closed first, so that the early returns leave no list from an earlier agreement. A closed
    // query is how AvtaleproduktHarVare sees that there is nothing to search.
    q.close();
    if (!dbUlmaro->isOpen() || Dep <= 0 || AgrId <= 0 || UId.isEmpty())
        return;
    q.setParam(QStringLiteral("Dep"), Dep, QMetaType(QMetaType::Int));
    q.setParam(QStringLiteral("UId"), UId, QMetaType(QMetaType::QString));
    q.setParam(QStringLiteral("AgrId"), AgrId, QMetaType(QMetaType::Int));
    try {
        q.open();
    } catch (const std::exception &e) {
        q.close();
        platform::showMessage(platform::errorText(e));
        return;
    }
    // An empty list is closed as well, so an open query has at least one product.
    if (q.isEmpty())
        q.close();
}

// Needs GetCustAgreeProductList to have run for the agreement in question. A hit also moves the
// query to the product's row, so the caller can read its other columns; letter case in the article
// number does not matter.
bool TMaindatamodule::AvtaleproduktHarVare(const QString &vaId)
{
    Query &q = *qryCustAgreeProduct;
    if (!q.isActive() || !q.findField(QStringLiteral("SKU")))
        return false;
    return q.locate(QStringLiteral("SKU"), vaId, platform::LocateOption::CaseInsensitive);
}

// ---- credit ----------------------------------------------------------------------------

bool TMaindatamodule::SjekkKredittgrense(const QString &Avdeling, const QString &Bruker,
                                         const QString &KundeNr, double BelopReservert,
                                         int OrStatus, QString &sMessage)
{
    // There is no cash customer fallback here: credit needs a real customer, so a blank number is
    // refused before the head office is asked.
    if (ingenKunde(KundeNr)) {
        sMessage = S("Ugyldig kundenummer for kredittsjekk!");
        return false;
    }
    Query &q = *qryGeneralUlmaro;
    QString feil;
    // Passing feil keeps KallUlmaro from showing a box; the text is put into sMessage instead.
    const int rader =
        KallUlmaro(q, QStringLiteral("mvx_CustomerBalance"),
                   {UlmaroHeltall(Avdeling), UlmaroTekst(Bruker), UlmaroHeltall(KundeNr)}, &feil);
    const QString ikkeVerifisert =
        S("Kredittgrense til  kunde kunne ikke verifiseres! Feilmelding fra server: ");
    // A limit nobody could check must not let goods out on credit; the caller shows it.
    if (rader < 0) {
        sMessage = ikkeVerifisert + feil;
        return false;
    }
    if (rader == 0)
        return true;
    q.first();
    if (!svarOk(q)) {
        sMessage = ikkeVerifisert + feilmelding(q);
        return true;
    }
    const double tilgjengelig = q.fieldByName(QStringLiteral("AvailableCredit")).asFloat();
    // An amount equal to the available credit passes; one øre more is refused: 1000.01 against
    // 1000.00 compares 100001 with 100000.
    if (ore(BelopReservert) > ore(tilgjengelig)) {
        // Whole kroner for the message only; the decision above was made on øre, so the figures
        // shown can look equal to the amount refused.
        auto kr = [](double d) { return QString::number(std::round(d), 'f', 0); };
        sMessage = S("Kunden har kr. ") +
                   kr(q.fieldByName(QStringLiteral("CreditLimit")).asFloat()) +
                   S(" i kredittgrense. Tilgjengelig saldo av denne er kr. ") + kr(tilgjengelig) +
                   (OrStatus == 2
                        ? S(". Du vil få lov til å registrere ordren, men den kan ikke fullføres "
                            "som salg. NB! Ikke lever ut varer eller tjenester før dette er "
                            "ordnet opp i!")
                        : S(". Salget kan ikke fullføres! NB! Ikke lever ut varer eller "
                            "tjenester før dette er ordnet opp i!"));
        return false;
    }
    // Clears a text left from an earlier check, so the caller does not show it for an approved
    // sale.
    sMessage.clear();
    return true;
}

// Returns 0 when the call fails or the status is not OK, and then leaves Balance and
// OldestOpenInvoice as the caller set them. Callers should give both a starting value.
double TMaindatamodule::SjekkTilgjengeligKreditt(const QString &Avdeling, const QString &Bruker,
                                                 const QString &KundeNr, double &Balance,
                                                 QDateTime &OldestOpenInvoice)
{
    Query &q = *qryGeneralUlmaro;
    const int rader =
        KallUlmaro(q, QStringLiteral("mvx_CustomerBalance"),
                   {UlmaroHeltall(Avdeling), UlmaroTekst(Bruker), UlmaroHeltall(KundeNr)});
    if (rader <= 0)
        return 0;
    q.first();
    if (!svarOk(q))
        return 0;
    // The external balance is added to the debt and taken from the credit: balance 4000, external
    // 1500 and available 6000 give Balance 5500 and a result of 4500. The result can be negative.
    const double ekstern = q.fieldByName(QStringLiteral("BalanceExternal")).asFloat();
    Balance = q.fieldByName(QStringLiteral("Balance")).asFloat() + ekstern;
    const QVariant eldste = q.fieldByName(QStringLiteral("OldestOpenInvoice")).value();
    // Without an open invoice the caller's date is left alone.
    if (!eldste.isNull())
        OldestOpenInvoice = eldste.toDateTime();
    return q.fieldByName(QStringLiteral("AvailableCredit")).asFloat() - ekstern;
}

// ---- purchasing ------------------------------------------------------------------------

QString TMaindatamodule::SjekkOmKanLeveresInternt(const QString &Avdeling, const QString &Bruker,
                                                  const QString &BestNr)
{
    // An empty text stands for a failed call, an empty answer and a status other than OK alike; of
    // these only the failed call shows a message.
    Query &q = *qryGeneralUlmaro;
    const int rader =
        KallUlmaro(q, QStringLiteral("mvx_PurchaseVerification"),
                   {UlmaroHeltall(Avdeling), UlmaroTekst(Bruker), UlmaroHeltall(BestNr)});
    if (rader <= 0)
        return QString();
    q.first();
    if (!svarOk(q) || q.fieldCount() < 2)
        return QString();
    // The answer is taken by position, the column right after the status, hence the check for at
    // least two columns.
    return q.field(1).asString();
}

// Purchase lines draw their numbers from the same central counter as order lines, so the local
// BL_ID is looked up directly as Ol_ID at the head office.
double TMaindatamodule::GetDeliveredUlmaro(int BlId)
{
    Query &q = *qryGeneralUlmaro;
    // Reads a table rather than a function, so the shared query is prepared here in the same steps
    // as in KallUlmaro: closed, pointed at the head office, given new SQL and cleared of old
    // parameters.
    q.close();
    q.setConnection(dbUlmaro.get());
    q.setParamCheck(true);
    q.setSql(QStringLiteral("select OL_Levert from Ordrelinje where Ol_ID = :BlId"));
    q.clearParams();
    q.setParam(QStringLiteral("BlId"), BlId, QMetaType(QMetaType::Int));
    try {
        if (!dbUlmaro->isOpen())
            throw Error(S("Ingen forbindelse til sentral database."));
        q.open();
    } catch (const std::exception &e) {
        q.close();
        platform::showMessage(platform::errorText(e));
        platform::Pause::wait(1000);
        return 0;
    }
    // A line the head office does not have counts as 0 delivered, the same value as after an
    // error.
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}
