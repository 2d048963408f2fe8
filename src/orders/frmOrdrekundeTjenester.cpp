// The customer panel's outside services: the phone directory and the credit-information
// service for a new customer, the head office's credit check and consent requests.

#include "OrdreHusket.h"
#include "frmOrdrekunde.h"

#include "OrdreDataModule.h"
#include "customers/frmKunde.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Sesjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>

using namespace platform;

namespace {

// "912 34 567" is a number as well: the blanks are only grouping.
bool erHeltall(QString s)
{
    // `s` is the function's own copy, so the caller's text keeps its blanks. An empty string does
    // not convert and so counts as a name, not a number.
    s.remove(QLatin1Char(' '));
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

} // namespace

// ---- the phone directory

void TfrmOrdrekunde::bbnEniroClick()
{
    // Nothing is written to the customer row until a card is chosen and the duplicate check has
    // passed. Each earlier return leaves the order and the customer row as they were.
    if (!OrdreDataModule)
        return;
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    // The remembered text is the prompt's suggestion and is cleared before the prompt opens. A
    // cancelled prompt therefore does not bring it back next time.
    QString svar = OrdreHusket().sNyOrdreKunde;
    OrdreHusket().sNyOrdreKunde.clear();
    const QString tekst =
        S("Skriv inn telefon-, mobilnummeret eller navnet til kunden du vil opprette");
    if (!prompts().inputText(tekst, tekst, svar, false))
        return;
    svar = svar.trimmed();
    if (svar.isEmpty())
        return;

    // This one decision is used twice: it tells the directory how to search, and further down it
    // decides whether the typed text itself is stored as a phone number.
    const bool nummer = erHeltall(svar);
    QList<TKatalogKort> treff;
    try {
        if (EniroSok)
            treff = EniroSok(svar, nummer);
    } catch (const Error &e) {
        // A failed request is told as such, not as a number that found no one.
        showMessage(e.message());
        return;
    }
    if (treff.isEmpty()) {
        showMessage(S("Finner ingen navn på nummer: ") + svar +
                    S(", sjekk at nummer er skrevet rett!"));
        return;
    }
    int valgt = 0;
    // A single hit is taken without asking. With several, an unset chooser, a -1 or an index
    // outside the list ends the request before anything is changed.
    if (treff.size() > 1) {
        valgt = VelgKort ? VelgKort(treff) : -1;
        if (valgt < 0 || valgt >= treff.size())
            return;
    }
    const TKatalogKort &kort = treff.at(valgt);

    int funnet = -1;
    // False means that this customer is not to be created. A `funnet` above 0 is then the id of an
    // existing customer, which the order takes instead.
    if (!SharedDialogs::SjekkOmKundeIkkeEksisterer(kort.Card, &kunde, QStringLiteral("KU_NAVN"),
                                                   svar, funnet)) {
        // Only a row that was being inserted is dropped here; a row in any other state is left
        // alone by this step.
        if (kunde.state() == DatasetState::Insert)
            kunde.cancel();
        if (funnet > 0) {
            bbtnCancelCustomerClick();
            Query &hode = *OrdreDataModule->tblOrdre;
            // Invoice customer and vehicle owner both become the found customer, but only when the
            // order header is already open for editing. This path does not open it.
            if (hode.isEditing()) {
                hode.fieldByName(QStringLiteral("OR_KU_ID")).setValue(funnet);
                hode.fieldByName(QStringLiteral("OR_BILEIER_ID")).setValue(funnet);
                // The customer is set either way; a refused store leaves the header for the
                // user to finish.
                try {
                    hode.post();
                } catch (const std::exception &) {
                }
            }
        }
        return;
    }
    // The directory only fills a row that is already open for editing, whereas the
    // credit-information lookup appends one itself.
    if (!kunde.isEditing())
        return;

    const bool store = Innstill().IN_STORE_BOKSTAVER().value().toBool();
    // Every value written through `sett` is trimmed, and put in capitals when the setting is on,
    // so " Ola Nordmann " is stored as "OLA NORDMANN".
    auto tekstverdi = [store](const QString &s) {
        return store ? s.trimmed().toUpper() : s.trimmed();
    };
    auto sett = [&kunde, &tekstverdi](const char *felt, const QString &verdi) {
        kunde.fieldByName(QString::fromLatin1(felt)).setValue(tekstverdi(verdi));
    };
    // A card without a first name gives the surname alone, with no leading blank. Otherwise the
    // setting chooses between "Nordmann Ola" and "Ola Nordmann". If the surname is missing, the
    // blank left at the end is trimmed by `sett`.
    const QString fornavn = kort.Card.FirstName.trimmed();
    const QString etternavn = kort.Card.SurName.trimmed();
    QString navn;
    if (fornavn.isEmpty())
        navn = etternavn;
    else if (Innstill().IN_ENIRO_ETTERNAVN().value().toBool())
        navn = etternavn + QLatin1Char(' ') + fornavn;
    else
        navn = fornavn + QLatin1Char(' ') + etternavn;
    sett("KU_NAVN", navn);
    // Only the card's first address is used. Without one the postal code becomes "0000" and the
    // two address lines keep what they held.
    if (!kort.Card.Addresses.isEmpty()) {
        sett("KU_ADRESSE1", kort.Street);
        sett("KU_ADRESSE2", kort.PostOfficeBox);
        sett("KU_PO_ID", kort.Card.Addresses.first().PostalCode);
    } else {
        sett("KU_PO_ID", QStringLiteral("0000"));
    }
    // A typed number starting with 4 or 9 counts as mobile, any other as a fixed line: "912 34
    // 567" goes to KU_MOBIL and "22 33 44 55" to KU_TELEFON. After a search by name both flags are
    // false, so both fields are left to the card.
    const bool mobilSvar =
        nummer && (svar.startsWith(QLatin1Char('4')) || svar.startsWith(QLatin1Char('9')));
    const bool fastSvar = nummer && !mobilSvar;
    if (fastSvar)
        sett("KU_TELEFON", svar);
    if (mobilSvar)
        sett("KU_MOBIL", Conversions::MakeValidPhoneNo(svar));
    // The typed number wins over the card for the field it filled. The loop does not stop at a
    // match, so with several suitable entries the last one stays, and one entry can fill more than
    // one field if it carries several flags.
    for (const TKatalogTelefon &t : kort.Phones) {
        if (!fastSvar && ((t.Home && t.Preferred) || (t.Work && t.Preferred) || t.Voice))
            sett("KU_TELEFON", t.Number);
        if (t.Fax)
            sett("KU_TELEFAKS", t.Number);
        if (!mobilSvar && t.Cellular)
            sett("KU_MOBIL", Conversions::MakeValidPhoneNo(t.Number));
    }
    if (!kort.Emails.isEmpty())
        sett("KU_EPOST", kort.Emails.first());
    // The name is read back from the field because `sett` may have trimmed it or changed its case;
    // the panel then shows what the row really holds.
    ShowCustomerName(kunde.fieldByName(QStringLiteral("KU_NAVN")).asString());
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("dbedKundeNavn")))
        e->setText(kunde.fieldByName(QStringLiteral("KU_NAVN")).asString());
}

// ---- a customer from the credit-information service

void TfrmOrdrekunde::btnBisnodeKundeClick()
{
    // The lookup runs on the registration number in the order header and fills the customer row
    // without posting it, so the row stays open for editing afterwards.
    if (!OrdreDataModule)
        return;
    const QString regnr =
        OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed();
    if (regnr.isEmpty())
        throw Error(S("Du må ha angitt en registreringsnummer på ordren før du kan bruke denne "
                      "funksjonen!"));
    TBisnodeKunde funnet;
    // An unset service, a failed request and an answer without a name all end in the same message,
    // before the customer row is touched.
    const bool ok = OpprettBisNodeKunde && OpprettBisNodeKunde(regnr, funnet);
    if (!ok || funnet.KU_MOLVEXNAVN.trimmed().isEmpty()) {
        showMessage(S("Finner ingen navn på regnummernummer: ") + regnr + QStringLiteral("!"));
        return;
    }
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    // A row already being edited is reused and its fields are overwritten; otherwise a new one is
    // appended.
    if (!kunde.isEditing())
        kunde.append();
    // Unlike the directory's `sett`, this one stores the values as the service gave them, without
    // trimming or capitals.
    auto sett = [&kunde](const char *felt, const QString &verdi) {
        kunde.fieldByName(QString::fromLatin1(felt)).setValue(verdi);
    };
    sett("KU_NAVN", funnet.KU_MOLVEXNAVN);
    sett("KU_ADRESSE1", funnet.KU_ADDRESSE1);
    // The service gives one address line, so the second is emptied to keep text from an earlier
    // entry from staying beside the new address.
    sett("KU_ADRESSE2", QString());
    sett("KU_PO_ID",
         funnet.KU_PO_ID.trimmed().isEmpty() ? QStringLiteral("0000") : funnet.KU_PO_ID);
    sett("KU_TELEFON", funnet.KU_TELEFON);
    sett("KU_MOBIL", funnet.KU_MOBIL);
    sett("KU_ORGNR", funnet.KU_ORGANISASJONSNUMBER);
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("dbedKundeNavn")))
        e->setText(funnet.KU_MOLVEXNAVN);
}

// ---- the head office's credit check

void TfrmOrdrekunde::btnKredittsjekkClick()
{
    // The check runs in stages: the service's answer is weighed against the wanted amount, then
    // the case either goes to manual handling by mail or to the head office's limit update. The
    // local database is changed only after that update has answered "OK".
    if (!OrdreDataModule)
        return;
    Query &kunde = *OrdreDataModule->qryOrdreKunde;
    Query &hode = *OrdreDataModule->tblOrdre;
    if (!kunde.isActive() || kunde.isEmpty())
        return;
    auto k = [&kunde](const char *n) -> Field & {
        return kunde.fieldByName(QString::fromLatin1(n));
    };
    if (k("KU_STATUS").asInteger() == 0)
        throw Error(S("Denne kunden er sperret! Eventuell kredittvurdering må gjøres manuelt via "
                      "hovedkontor!"));
    // The stored number is the suggestion. The text as typed is kept for the mail and the update's
    // comment, while the normalised form goes to the rating service and must be nine characters
    // long.
    QString orgTekst = k("KU_ORGNR").asString();
    if (!prompts().inputText(S("Oppgi organisasjonsnummer"), S("Organisasjonsnummer"), orgTekst,
                             false))
        return;
    const QString orgnr = Conversions::MakeOrgNr(orgTekst);
    if (orgnr.size() != 9)
        throw Error(S("Organisasjonsnummer du har oppgitt er ugyldig!"));

    // -1 stands for no answer, and also for no service set. The check then ends without a message
    // or a mail. `rating` starts at 0, so a service that leaves it unset sends the case to manual
    // handling.
    int rating = 0;
    double tillatt = GetBisnodeRating ? GetBisnodeRating(orgnr, rating) : -1;
    if (tillatt == -1)
        return;

    // The configured minimum has two roles: it is the suggested amount, and it is the floor for
    // both the allowed and the wanted credit below.
    const double minKreditt = Innstill().IN_BIZNODE_DM_MIN_CREDIT().value().toDouble();
    QString onsketTekst = Innstill().IN_BIZNODE_DM_MIN_CREDIT().value().toString();
    if (!prompts().inputText(S("Oppgi ønsket kreditt"), S("Ønsket kreditt"), onsketTekst, false))
        return;
    bool ok = false;
    // The amount is parsed by Norwegian rules, with a comma as the decimal mark. Text that is no
    // number, zero and negative amounts are refused.
    double onsket = QLocale(QLocale::NorwegianBokmal, QLocale::Norway)
                        .toDouble(Conversions::MakeFloatDelphi(onsketTekst), &ok);
    if (!ok || onsket < 1)
        throw Error(S("Du har oppgitt et ugyldig tall for ønsket kredittgrense! Prøv på nytt."));
    // The allowance is never lower than the configured minimum. With a minimum of 10000 and an
    // answer of 4000, a wish for 10000 can still pass, while 15000 goes to manual handling.
    if (minKreditt > tillatt)
        tillatt = minKreditt;

    const QString ansatt = OrdreDataModule->Context()->LoginAnNavn();
    const QString kuId = hode.fieldByName(QStringLiteral("OR_KU_ID")).asString();
    // A rating below 2 means manual handling whatever the amount. This branch sends a mail and
    // returns, and leaves the customer and the order unchanged.
    if (rating < 2 || onsket > tillatt) {
        const QString cr = QStringLiteral("\r");
        const QString tekst =
            S("Denne kredittsjekken gikk ikke igjennom den automatiske prosessen, vennligst "
              "sjekk manuelt.") +
            cr + cr + S("Kundenummer: ") + kuId + cr + S("Kundenavn: ") + k("KU_NAVN").asString() +
            cr + S("Org. nr.: ") + orgTekst + cr + S("Ønsket kreditt: ") +
            QString::number(onsket, 'f', 2) + cr + cr + S("Hilsen, ") + ansatt + S(" - ") +
            Innstill().IN_NAVN().value().toString();
        // An unset mail routine is reported in the same way as a failed sending, so the user knows
        // to make contact directly.
        if (SendKredittsjekkEpost && SendKredittsjekkEpost(tekst))
            showMessage(S("Denne kredittsjekken gikk ikke igjennom den automatiske prosessen, "
                          "saken er videresendt økonomiavdelingen for manuell sjekk. En "
                          "tilbakemelding vil foreligge innen 24 timer."));
        else
            showMessage(S("Denne kredittsjekken gikk ikke igjennom den automatiske prosessen, og "
                          "feilet på innsending til manuell sjekk på økonomiavdelingen! Ta "
                          "kontakt med de for videre kredittsjekk."));
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out from here, including the early returns
    // and the exceptions.
    struct Cursor
    {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    // A wish of 3000 with a minimum of 10000 becomes 10000. This cannot exceed the allowance,
    // which was raised to at least the same minimum before the comparison.
    if (minKreditt > onsket)
        onsket = minKreditt;
    const double grense = k("KU_KREDITTGRENSE").asFloat();
    // A limit that is already high enough ends the check here, so the update is never asked to
    // lower it.
    if (grense >= onsket) {
        showMessage(S("Kunden har allerede en kredittgrense på kr. ") +
                    QString::number(grense, 'f', 2) + QStringLiteral("!"));
        return;
    }
    // The order is a contract: `CreditLimitUpdate` receives the list as it is, and the procedure
    // call pairs it by position with the names in `navn`. The limit is rounded to a whole number
    // because the procedure takes an int.
    const QVariantList args{hode.fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).value(),
                            Sesjon().CurrentSqlLogin,
                            hode.fieldByName(QStringLiteral("OR_KU_ID")).value(),
                            qRound64(onsket),
                            QStringLiteral("Bisnode"),
                            ansatt + S(" har kredittsjekket med org.nr: ") + orgTekst};
    QString svar;
    if (CreditLimitUpdate) {
        svar = CreditLimitUpdate(args);
    } else {
        // Only the direct procedure call needs the central connection; a `CreditLimitUpdate` that
        // is set is used without this test.
        if (!Maindatamodule->dbUlmaro || !Maindatamodule->dbUlmaro->isOpen())
            throw Error(S("Sentral database er ikke tilgjengelig."));
        QVariantMap p;
        const char *navn[] = {"avd", "bruker", "kunde", "grense", "kilde", "kommentar"};
        for (int i = 0; i < 6; ++i)
            p.insert(QString::fromLatin1(navn[i]), args.at(i));
        QSqlQuery q = Maindatamodule->dbUlmaro->exec(
            QStringLiteral("select * from mvx_creditlimitupdate(:avd, :bruker, :kunde, "
                           ":grense::int, :kilde, :kommentar)"),
            p);
        if (q.next())
            svar = q.value(0).toString();
    }
    // Anything but "OK" is shown as the reason, and the local customer and order stay unchanged. A
    // call that returns no row leaves `svar` empty and ends here too.
    if (svar != QLatin1String("OK")) {
        showMessage(svar);
        return;
    }
    Connection &c = *Maindatamodule->dbMain;
    const int kunId = hode.fieldByName(QStringLiteral("OR_KU_ID")).asInteger();
    // The condition on the current value keeps payment terms that were set to something other than
    // 1.
    c.exec(QStringLiteral("update kunde set ku_bt_id = 10 where ku_id = :id and ku_bt_id = 1"),
           {{QStringLiteral("id"), kunId}});
    // A null limit counts as 0 and is filled in; a limit already stored on the customer is kept.
    c.exec(QStringLiteral("update kunde set ku_kredittgrense = :g where ku_id = :id and "
                          "coalesce(ku_kredittgrense, 0) = 0"),
           {{QStringLiteral("g"), onsket}, {QStringLiteral("id"), kunId}});
    // The order follows the customer's payment terms only while it still has 1 itself and its
    // status is 1 or 2. The customer's value is read back from the database, as the update above
    // may have changed it to 10 or left another value in place.
    const int status = hode.fieldByName(QStringLiteral("OR_STATUS")).asInteger();
    if (hode.fieldByName(QStringLiteral("OR_BT_ID")).asInteger() == 1 &&
        (status == 1 || status == 2)) {
        const QVariant bt = c.scalar(QStringLiteral("select ku_bt_id from kunde where ku_id = :id"),
                                     {{QStringLiteral("id"), kunId}});
        OrdreDataModule->EnsureOrdreEdit(hode);
        if (bt.toInt() > 1)
            hode.fieldByName(QStringLiteral("OR_BT_ID")).setValue(bt.toInt());
        // The header is posted only if it is in edit state; a header still being inserted is not
        // stored by this step.
        if (hode.state() == DatasetState::Edit)
            hode.post();
    }
    // The row is re-read to show the new terms and limit, but only when nothing is being edited or
    // waiting to be stored, so the user's own changes are not disturbed.
    if (kunde.state() == DatasetState::Browse && !kunde.updatesPending())
        kunde.refreshRecord();
    OrdreDataModule->VisSkjulSentralstyrtKreditt();
}

// ---- consent

void TfrmOrdrekunde::btnSamtykkeClick(bool owner)
{
    if (!OrdreDataModule)
        return;
    if (!(Driftsmodus().bSMSAccount))
        throw Error(S("Du må ha integrert SMS konto i Molvex for å gjøre dette!"));
    // The same steps serve the vehicle owner and the invoice customer; only the owner's question
    // also lists the present consents.
    Query &q = owner ? *OrdreDataModule->qryOrdreBileier : *OrdreDataModule->qryOrdreKunde;
    // A closed or empty dataset gives id 0 and blank texts, so one test below covers both a
    // missing customer and an incomplete one.
    const bool har = q.isActive() && !q.isEmpty();
    const int id = har ? q.fieldByName(QStringLiteral("ku_id")).asInteger() : 0;
    const QString mobil =
        har ? q.fieldByName(QStringLiteral("ku_mobil")).asString().trimmed() : QString();
    const QString navn =
        har ? q.fieldByName(QStringLiteral("ku_navn")).asString().trimmed() : QString();
    if (id <= 0 || mobil.isEmpty() || navn.isEmpty())
        throw Error(S("Kunden må lagres og få tildelt kundenummer, kundenavn og mobilnummer før du "
                      "kan be om samtykke!"));
    QString sporsmal;
    if (owner) {
        const QString cr = QStringLiteral("\r");
        sporsmal = S("Nåværende samtykker:") + cr;
        // The labels pair with the columns of the select below by position, so a new consent must
        // be added at the same place in both, and the loop's count raised.
        const std::pair<const char *, const char *> samtykker[] = {
            {"KU_SAMTYKKE_PKK_SMS", "PKK via SMS: "},
            {"KU_SAMTYKKE_PKK_EPOST", "PKK via e-post: "},
            {"KU_SAMTYKKE_SERV_SMS", "Service via SMS: "},
            {"KU_SAMTYKKE_SERV_EPOST", "Service via e-post: "},
            {"KU_SAMTYKKE_NYH_SMS", "Nyhetsbrev via SMS: "},
            {"KU_SAMTYKKE_NYH_EPOST", "Nyhetsbrev via e-post: "},
            {"KU_SAMTYKKE_SOME", "Sosiale medier: "}};
        // The owner's row holds no consents: they are read from the customer itself.
        QSqlQuery r = Maindatamodule->dbMain->exec(
            QStringLiteral("select ku_samtykke_pkk_sms, ku_samtykke_pkk_epost, "
                           "ku_samtykke_serv_sms, ku_samtykke_serv_epost, ku_samtykke_nyh_sms, "
                           "ku_samtykke_nyh_epost, ku_samtykke_some from kunde where ku_id = :id"),
            {{QStringLiteral("id"), id}});
        // Only a stored 1 reads as JA. A null, any other value or a customer row that was not
        // found reads as NEI.
        const bool les = r.next();
        for (int i = 0; i < 7; ++i)
            sporsmal +=
                S(samtykker[i].second) +
                (les && r.value(i).toInt() == 1 ? QStringLiteral("JA") : QStringLiteral("NEI")) +
                cr;
        sporsmal += cr;
    }
    sporsmal += S("Vil du sende forespørsel via SMS om revidering av samtykker til ") + navn +
                S(" på mobil ") + mobil;
    if (!askYesNo(sporsmal))
        return;
    // The consent service as the customer window reaches it, unless given here.
    auto be = BeOmKundeSamtykke;
    // The customer window's service is borrowed only if that window exists. With neither set, the
    // request is reported as failed.
    if (!be && frmKunde)
        be = frmKunde->BeOmKundeSamtykke;
    if (be && be(id, mobil, navn))
        showMessage(S("Forespørsel ble sendt!"));
    else
        showMessage(S("Sending av forespørsel feilet! Sjekk at telefonnummer er korrekt og at du "
                      "har internettforbindelse!"));
}
