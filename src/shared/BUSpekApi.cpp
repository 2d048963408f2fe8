/*
 * Keeps one login token for the program's run and makes the customer and inspection calls on the
 * BUSpek service. GyldigToken sends the held token through BUSpekApiGetValidToken, which returns
 * it, renews it or asks the user to log in, and then holds whatever came back. The customer and
 * inspection functions take their token from the caller and write the salt into it before sending.
 * Calls go through a short-lived Klient, whose construction throws when no address is set.
 */
#include "BUSpekApi.h"

#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmBrukerPassDlg.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

QString salt()
{
    return buspek::Salt();
}

// The token of the program's run; empty until the first login at the service.
std::shared_ptr<BUSSecurityToken2> &holdtToken()
{
    static std::shared_ptr<BUSSecurityToken2> token;
    return token;
}

// One client per call, on the program's HTTP settings.
struct Klient
{
    Klient()
        : http(Maindatamodule ? Maindatamodule->HTTP : platform::HttpClientSettings()),
          tjeneste(adresse(), http)
    {
    }
    static QString adresse()
    {
        const QString url = buspek::TjenesteAdresse(Innstill().IN_BUS_URL().text().trimmed());
        if (url.isEmpty())
            throw platform::Error(QString::fromUtf8(
                "Adressen til BUSpek er ikke satt opp i innstillingene (Url til BUSpek)."));
        return url;
    }
    // Must stay declared ahead of tjeneste, which is constructed from it; members are initialised
    // in the order of declaration.
    platform::net::HttpClient http;
    IBUSlink2Service tjeneste;
};

// Whether the current time has passed the token's end of validity. A time with a zone
// is compared as an instant; one without is the shop's wall clock.
bool utlopt(const BUSSecurityToken2 &t)
{
    // A token with no usable end time counts as expired, so it is renewed and not trusted for
    // ever.
    if (!t.ValidTo || !t.ValidTo->isValid())
        return true;
    const QDateTime slutt = t.ValidTo->timeSpec() == Qt::LocalTime
                                ? *t.ValidTo
                                : platform::ShopClock::toShopTime(*t.ValidTo);
    return platform::ShopClock::now() > slutt;
}

} // namespace

namespace buspek {

QString TjenesteAdresse(const QString &innstilling)
{
    QString url = innstilling.trimmed();
    // An empty setting stays empty for Klient::adresse to refuse. One naming a .svc file is used
    // as it stands; "host/bus" becomes "host/bus/" plus the service's path.
    if (url.isEmpty() || url.contains(L(".svc"), Qt::CaseInsensitive))
        return url;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url + L(buslink2::TjenesteSti);
}

QString Salt()
{
    QString s = Innstill().IN_NAVN().text();
    s.remove(QLatin1Char(' '));
    return s;
}

std::shared_ptr<BUSSecurityToken2> GyldigToken()
{
    // Replaces the held token with any result, also an empty one or that of a cancelled login;
    // neither has a customer name, so the next call asks for a login again. If the call throws,
    // the old token stays.
    holdtToken() = BUSpekApiGetValidToken(holdtToken());
    return holdtToken();
}

std::shared_ptr<BUSSecurityToken2> Token()
{
    return holdtToken();
}

void SettToken(std::shared_ptr<BUSSecurityToken2> token)
{
    holdtToken() = std::move(token);
}

void GlemToken()
{
    holdtToken().reset();
}

} // namespace buspek

std::shared_ptr<BUSSecurityToken2>
BUSpekApiGetValidToken(std::shared_ptr<BUSSecurityToken2> sOldBUSToken)
{
    auto resultat = std::make_shared<BUSSecurityToken2>();
    resultat->CustomerName = QString();
    if (!sOldBUSToken) {
        sOldBUSToken = std::make_shared<BUSSecurityToken2>();
        sOldBUSToken->CustomerName = QString();
    }

    // The customer name marks a token that came from a login. Without it there is nothing to check
    // or renew, and the login dialog follows.
    if (!sOldBUSToken->CustomerName.value_or(QString()).isEmpty()) {
        if (!utlopt(*sOldBUSToken))
            return sOldBUSToken;
        sOldBUSToken->Salt = salt();
        Klient k;
        std::optional<BUSSecurityToken2> fornyet = k.tjeneste.RenewToken(*sOldBUSToken);
        // A renewal that answers nothing gives an empty pointer; it does not fall through to the
        // login dialog.
        return fornyet ? std::make_shared<BUSSecurityToken2>(std::move(*fornyet)) : nullptr;
    }

    // Without the service's address a login would be asked for in vain.
    Klient::adresse();
    TfrmBrukerPassDlg dlg(Hovedvindu ? Hovedvindu->Vindu() : QApplication::activeWindow());
    dlg.sFromSource = L("BUS");
    dlg.setWindowTitle(L("Brukernavn og passord inn mot BUSpek"));
    if (dlg.Execute() == QDialog::Accepted) {
        Klient k;
        std::optional<BUSSecurityToken2> ny =
            k.tjeneste.Authenticate(dlg.sBruker, dlg.sPassord, salt());
        if (!ny)
            return nullptr;
        // Kept when the dialog goes.
        dlg.sToken = ny->Signature.value_or(QString());
        return std::make_shared<BUSSecurityToken2>(std::move(*ny));
    }
    // Reached when the dialog was not accepted. The caller can tell this from a login the service
    // gave no token for, which returns an empty pointer above.
    resultat->Salt = L("Avbrutt");
    return resultat;
}

std::optional<BUSlink2CustomerData2> BUSpekApiGetCustomer(BUSSecurityToken2 &sBUSToken,
                                                          const QString &KundeNr)
{
    // Written into the caller's own token, where it remains after the call.
    sBUSToken.Salt = salt();
    Klient k;
    if (std::optional<BUSlink2CustomerData2> c = k.tjeneste.GetCustomer(KundeNr, sBUSToken))
        return c;

    // The service does not have the customer. A number that is not a whole number cannot be a
    // KU_ID, so the local search is skipped.
    bool tall = false;
    const qlonglong kuId = KundeNr.trimmed().toLongLong(&tall);
    if (!tall || !Maindatamodule || !Maindatamodule->dbMain)
        return std::nullopt;
    // The join needs a matching POSTSTED row: a customer whose KU_PO_ID is not found there counts
    // as missing.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        L("select ku_navn, KU_ADRESSE1, KU_ADRESSE2, KU_PO_ID, PO_NAVN, KU_EPOST, KU_TELEFAKS, "
          "KU_TELEFON, KU_MOBIL from KUNDE, POSTSTED where KU_PO_ID = PO_ID and KU_ID = :ku"),
        {{L("ku"), kuId}});
    if (!q.next())
        return std::nullopt;
    // QSqlQuery finds columns by name without regard to case, so lower-case names match the
    // upper-case ones selected.
    auto tekst = [&q](const char *kolonne) { return q.value(L(kolonne)).toString(); };
    BUSlink2CustomerData2 data;
    data.CustomerNo = KundeNr;
    data.Name_ = tekst("ku_navn");
    data.Address1 = tekst("ku_adresse1");
    data.Address2 = tekst("ku_adresse2");
    data.ZipCode = tekst("ku_po_id");
    data.City = tekst("po_navn");
    data.Email = tekst("ku_epost");
    data.Fax = tekst("ku_telefaks");
    data.WorkPhone = tekst("ku_telefon");
    data.MobilePhone = tekst("ku_mobil");
    // The query reads nothing that tells a person from a company, so a customer created here is
    // sent as a company.
    data.IsCompany = true;
    return k.tjeneste.SaveCustomer(data, sBUSToken);
}

std::optional<BUSlink2InspectionData2>
BUSpekApiCreateInspection(BUSSecurityToken2 &sBUSToken, const QString &KundeNr,
                          const QString &Regnr, const QString &Vin)
{
    sBUSToken.Salt = salt();
    const QString vin = Vin.trimmed();
    BUSlink2InspectionData2 data;
    data.CustomerNo = KundeNr;
    data.RegNo = Regnr;
    // Sends the last four characters: "ABC1234567" gives "4567", while a text of four or fewer
    // goes whole.
    data.VIN = vin.size() > 4 ? vin.right(4) : vin;
    Klient k;
    return k.tjeneste.SaveInspection(data, sBUSToken);
}
