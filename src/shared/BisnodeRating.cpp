/*
 * Runs one credit check from start to end: works out the service address, sends the organisation
 * number, reads the answer and asks the user to confirm. The answer XML is loaded into one
 * document shared through BisnodeDMXMLDoc, from which the name, limit and zone are read. The value
 * -1 travels through the whole check as the sign of failure, and the confirmation dialog is shown
 * for a failed check too, carrying the error text. Only a missing address, an unknown kind of
 * answer or a failing call leaves by exception, before any dialog.
 */
#include "BisnodeRating.h"

#include "platform/Conversions.h"
#include "foundation/Sesjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "frmConfirmDialog.h"
#include "platform/errors.h"
#include "platform/net/httpclient.h"
#include "platform/registry.h"
#include "services/BisnodeInfoXml.h"
#include "services/DecisionMakerWebServices3.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QCursor>
#include <QLocale>

namespace {

// The wait cursor for the whole check, taken down on every way out.
struct VenteMarkor
{
    VenteMarkor()
    {
        // Override cursors form a stack in Qt, so this push needs exactly the one restore in the
        // destructor. Events are processed at once because the call that follows blocks the event
        // loop that would show the cursor.
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QApplication::processEvents();
    }
    ~VenteMarkor()
    {
        QApplication::restoreOverrideCursor();
        QApplication::processEvents();
    }
};

const char *kIkkeAutomatisk =
    "Dette firmaet kan ikke kredittsjekkes automatisk. Hovedkontor må gjøre denne vurderingen!";

} // namespace

QDomDocument &BisnodeDMXMLDoc()
{
    // Created at the first call and kept until the program ends. It is loaded only for an
    // information answer, so after an error answer it still holds what an earlier check left
    // there.
    static QDomDocument doc;
    return doc;
}

namespace bisnode {

QString TjenesteAdresse(const QString &innstilling)
{
    // A setting that is more than blanks wins and is used as it stands; the service path is added
    // only to the test host below.
    if (!innstilling.trimmed().isEmpty())
        return innstilling.trimmed();
    QString vert = platform::Registry()
                       .stringOr(S(TestAdresseNokkel), S(TestAdresseNavn), QString())
                       .trimmed();
    if (vert.isEmpty())
        return {};
    // However many slashes end the host, they all go: "host//" and "host" give the same address.
    while (vert.endsWith(QLatin1Char('/')))
        vert.chop(1);
    return vert + S(decisionmaker::TjenesteSti);
}

} // namespace bisnode

double GetBisnodeRating(const QString &sOrgnr, int &iRating)
{
    const QString adresse =
        bisnode::TjenesteAdresse(Innstill().IN_BIZNODE_DM_URL().text().trimmed());
    if (adresse.isEmpty())
        throw platform::Error(S("Adressen til kredittsjekken (Url til webservice) er ikke satt "
                                "opp i innstillingene."));
    platform::net::HttpClient http(Maindatamodule ? Maindatamodule->HTTP
                                                  : platform::HttpClientSettings());
    DecisionMakerWebServices3 tjeneste(adresse, http);
    const VenteMarkor markor;

    DmWSApplicant soker;
    soker.ssn = Conversions::MakeOrgNr(sOrgnr);
    soker.type_ = S("F");
    soker.nationality = S("no");

    // User and password from the settings row at every call; the password is stored
    // protected.
    const QString passord = Innstill().IN_BIZNODE_DM_PASSWORD();
    const std::optional<DmWSResponse> svar = tjeneste.getInformation(
        Innstill().IN_BIZNODE_DM_USER().text().trimmed(), passord, Sesjon().CurrentUser, QString(),
        soker, S("alpha:products(ho,cr,lm):xml:server"));

    // -1 marks a failed check and is also what the caller gets; 0 only means "no error so far"
    // until the limit replaces it.
    double resultat = 0;
    QString tekst;
    QString dokument;
    // An answer without responses counts as an error without a message.
    if (!svar || !svar->responses || svar->responses->isEmpty()) {
        resultat = -1;
    } else {
        // Only the first response counts; further ones are ignored.
        const DmWSSingleResponse &forste = svar->responses->constFirst();
        if (forste.isInformationResponse()) {
            dokument = forste.informationResult.value_or(QString());
        } else if (forste.isError()) {
            resultat = -1;
            tekst = forste.errorMessage.value_or(QString());
        } else {
            // Raised outside the try below, so it reaches the caller instead of becoming a -1 with
            // a dialog.
            throw platform::Error(
                S("Kredittsjekken svarte med en ukjent svartype (%1).").arg(forste.Type));
        }
    }

    if (resultat != -1) {
        try {
            QDomDocument &doc = BisnodeDMXMLDoc();
            LoadInfoXml(doc, dokument);
            const IXMLInfoType info = GetInfoBinding(doc);
            const IXMLAlphaType alpha = info.Exti().Alpha();
            const QString navn = alpha.Ho().CompanyInfo().Name().Value();
            const QLocale norsk(QLocale::NorwegianBokmal, QLocale::Norway);
            bool ok = false;
            // Read by Norwegian rules whatever the machine's locale is, with a decimal comma:
            // "1250,5" gives 1250.5.
            const double grense = norsk.toDouble(
                Conversions::MakeFloatDelphi(alpha.Lm().Limit().Limit().Value()), &ok);
            if (!ok)
                throw platform::Error(S("Kredittgrensen kan ikke leses."));
            const int sone =
                Conversions::MakeIntString(alpha.Cr().Rating3().CreditZone().Value()).toInt(&ok);
            if (!ok)
                throw platform::Error(S("Kredittsonen kan ikke leses."));
            // Both numbers are assigned only after both could be read, so an unreadable zone
            // leaves iRating as the caller set it.
            resultat = grense;
            iRating = sone;
            tekst = S("Vil du kredittsjekke: ") + navn;
        } catch (const platform::Error &) {
            resultat = -1;
            tekst = S(kIkkeAutomatisk);
        }
    }

    TfrmConfirmDialog dlg(Hovedvindu ? Hovedvindu->Vindu() : QApplication::activeWindow());
    const bool bekreftet = dlg.Execute(S("Kredittsjekk"), tekst, QString(), mrNone,
                                       TMsgDlgType::mtConfirmation, true, false, false);
    // A refusal changes the result but not iRating. With limit 50000 and zone 3, yes returns 50000
    // and no returns -1, while iRating is 3 both times, so callers must test the result first.
    if (!bekreftet)
        resultat = -1;
    return resultat;
}
