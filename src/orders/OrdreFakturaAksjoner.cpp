/*
 * Takes an order from quote to order, to ready for invoicing and to the printed document.
 * OR_STATUS steers the actions: 1 is a quote, 2 an order, 3 ready for invoicing, 6 deleted and 9
 * exported to an external cash register, while a status below 4 is treated as not yet completed.
 * An action tests the current row of tblOrdre, asks the user, lets TFakturering check fees and
 * rates and then changes the status or prints. Printing goes through SkrivOrdreDokument, which
 * stores pending edits before TOrdreUtskrift reads the order. Steps tied to the main window go
 * through TOrdreAksjonMiljo, which a caller can replace. The free functions at the end create
 * special articles and open a vehicle inspection page.
 */
#include "OrdreFakturaAksjoner.h"

#include "EksternKasse.h"
#include "Fakturering.h"
#include "Formular.h"
#include "OrdreDataModule.h"
#include "OrdreHusket.h"
#include "OrdreUtskrift.h"
#include "Sentralfaktura.h"
#include "articles/VareDatamodule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Sesjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "frmOrdre.h"
#include "shared/frmConfirmDialog.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/utf8.h"

#include <QCheckBox>
#include <QDate>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

using namespace platform;

namespace {

const char *kUtenRegnr = "Du har ikke fyllt ut bilens registreringsnummer på ordren, vil du "
                         "likevel fortsette med å fullføre den?";
const char *kUtenFakturatekst =
    "Du har ikke fyllt ut noe tekst i Faktura fritekst feltet, vil du fortsette?";

// Only an order for a car has a mileage to fill in; a counter sale has none.
bool harBil(Query &hode)
{
    return !hode.fieldByName(S("OR_BILREGNR")).asString().trimmed().isEmpty();
}

// Sets OR_STATUS of one order by a bound statement.
void settStatus(int orId, int status)
{
    // This goes straight to the database, past tblOrdre, so a caller must run refreshRecord before
    // it reads OR_STATUS from the dataset again.
    Maindatamodule->dbMain->exec(S("update ordre set or_status = :status where or_id = :id"),
                                 {{S("status"), status}, {S("id"), orId}});
}

// Makes sure that the article exists and has stock rows. It can be repeated: the insert does
// nothing when the id is there, and the stock part is skipped when qryBeholdning has rows.
void opprettSpesialvare(const QString &vaId, const QString &navn)
{
    try {
        // The article gets the lowest group and supplier ids, zero prices and the active flag.
        // With an empty group or supplier table min() gives null, which the branch further down
        // handles.
        Maindatamodule->dbMain->exec(
            S("insert into vare (va_id, va_vg_id, va_le_id, va_navn, va_stdpris, va_stdpris_ut, "
              "va_prisinn, va_prisut, va_minlager, va_makslager, va_enhet, va_lagerstyres, "
              "va_fritekst, va_monteringstid, va_tilleggsinfo, va_aktiv) "
              "select distinct :va_id::citext, (select min(vg_id) from varegruppe), "
              "(select min(le_id) from leverandor), :navn, 0, 0, 0, 0, 0, 0, ' ', 1, '', 0, "
              "'0', 1 where not exists (select va_id from vare where va_id = :va_id::citext)"),
            {{S("va_id"), vaId}, {S("navn"), navn}});
    } catch (const Error &e) {
        // Shown as the scratch statements show their failures; the caller goes on.
        showError(e.message());
        return;
    }
    TVareDatamodule *vm = VareDatamodule;
    if (!vm)
        return;
    // LocateVare must come first: it makes the article current, and the tests on qryBeholdning and
    // tblVare concern that article.
    if (vm->LocateVare(vaId) > 0 && vm->qryBeholdning->isEmpty()) {
        if (vm->tblVare->fieldByName(S("VA_LE_ID")).isNull() ||
            vm->tblVare->fieldByName(S("VA_VG_ID")).isNull()) {
            // A database without suppliers or groups yet: the post would be refused
            // ("Varen må ha en leverandør") and the item would stay without stock rows,
            // so that no order could use it. Its stock rows are made directly.
            vm->LagBeholdning(vaId);
            vm->LocateVare(vaId);
        } else {
            // Posting the article unchanged makes its stock rows.
            vm->tblVare->edit();
            vm->tblVare->post();
        }
    }
}

} // namespace

// ---- the default environment: the main window




bool TOrdreAksjonMiljo::FinansiertSalg() const
{
    return Driftsmodus().bConectoSalg;
}




bool TOrdreAksjonMiljo::InternfakturaValgt() const
{
    // This asks a TFaktureringMiljo created on the spot, not the one handed to
    // TOrdreFakturaAksjoner. A caller with its own environment has to override this method too.
    return TFaktureringMiljo().InternfakturaValgt();
}

void TOrdreAksjonMiljo::VisAlleBetalingsbetingelser()
{
    // The limit is raised before the refresh, so the reload runs with the new value. It is not put
    // back here, and a closed table is not opened.
    OrdreHusket().iMaksDagerKreditt = 100000;
    if (Table *t = Maindatamodule->tblBetalingsbetingelse; t && t->isActive())
        t->refresh();
}

void TOrdreAksjonMiljo::EksporterSentralfaktura()
{
    ::EksporterSentralfaktura();
}

void TOrdreAksjonMiljo::OverforTilEksternKasse()
{
    if (OrdreDataModule)
        TEksternKasse(*OrdreDataModule).OverforTilEksternKasse();
}

bool TOrdreAksjonMiljo::VisMelding(const QString &tekst, bool advarsel)
{
    // The result says how the dialog was closed. The actions below ignore it and stop in either
    // case.
    TfrmConfirmDialog dlg(HovedvinduWidget());
    return dlg.ExecuteMsg(tekst, advarsel ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation);
}

// ---- the actions

TOrdreFakturaAksjoner::TOrdreFakturaAksjoner(TOrdreDataModule &om, TOrdreAksjonMiljo *miljo,
                                             TOrdreUtskriftMiljo *utskrift,
                                             TFaktureringMiljo *fakturering)
    : m_om(om), m_miljo(miljo ? miljo : &m_standard), m_utskrift(utskrift),
      m_fakturering(fakturering)
{}

bool TOrdreFakturaAksjoner::fortsettUtenRegnr() const
{
    return askYesNo(S(kUtenRegnr));
}

void TOrdreFakturaAksjoner::actiTilbutTilOrdreExecute()
{
    if (!askYesNo(S("Vil du gjøre om dette tilbudet til en ordre?")))
        return;
    // IsReadyForOrder is more than a test: it can turn the quote into an order, as
    // actiEffektuerExecute also relies on. The row is therefore reread before the panel colour is
    // updated.
    if (!m_om.IsReadyForOrder())
        return;
    Maindatamodule->qryGeneral->close();
    m_om.tblOrdre->refreshRecord();
    m_om.UpdateAvtPnlColor();
}

void TOrdreFakturaAksjoner::actiEffektuerExecute()
{
    Query &hode = *m_om.tblOrdre;
    // `h` looks the field up at each call and so gives the present value. `status` below is a
    // snapshot for the first test; later tests read OR_STATUS anew, since LocateOrder and
    // IsReadyForOrder come in between.
    auto h = [&hode](const char *n) -> Field & { return hode.fieldByName(QString::fromLatin1(n)); };
    // An order with unsaved edits is left alone without a message.
    if (!hode.isActive() || hode.isEmpty() || hode.isEditing())
        return;
    const int status = h("OR_STATUS").asInteger();
    // Cash sales are invoiced at once, never effectuated.
    if ((status != 1 && status != 2) || h("ANTDAGER_KREDITT").asInteger() == 0)
        return;
    if (!askYesNo(S("Vil du effektuere ordren slik at den er klar for fakturering?")))
        return;
    m_om.LocateOrder(S("OR_ID"), h("OR_ID").value());
    // The question stands last in the condition, so it is asked when all the other parts hold. A
    // mileage of 0 asks, 1 does not.
    if (Driftsmodus().StandardInstalled && harBil(hode) && h("OR_KMSTAND").asFloat() < 1 &&
        h("OR_STATUS").asInteger() < 4 &&
        !askYesNo(S("Du har ikke fylt ut kilometerstand på denne ordren! Vil du likevel "
                    "fortsette å effektuere den og klargjøre den for fakturering?")))
        return;
    // Where UlmaroStyrt is set, a missing registration number needs a confirmation, but internal
    // orders are exempt.
    if (Driftsmodus().UlmaroStyrt && h("OR_STATUS").asInteger() < 3 &&
        h("OR_INTERNFAKTURA").asInteger() == 0 && h("OR_BILREGNR").asString().trimmed().isEmpty() &&
        !fortsettUtenRegnr())
        return;
    TFakturering fakt(m_om, m_fakturering);
    // Customers with KU_SAMLEFAKTURA skip the invoice fee check. Without an open customer row
    // `samle` is false and the check runs.
    const bool samle = m_om.qryOrdreKunde && m_om.qryOrdreKunde->isActive() &&
                       !m_om.qryOrdreKunde->isEmpty() &&
                       m_om.qryOrdreKunde->fieldByName(S("KU_SAMLEFAKTURA")).asBoolean();
    if (!samle)
        fakt.SjekkFakturagebyr();
    fakt.SjekkMiljoavgift();
    if (Innstill().IN_FAKTFRITEKST_ADVARSEL().boolOr(false) &&
        h("OR_FAKTFRITEKST").asString().trimmed().isEmpty() && !askYesNo(S(kUtenFakturatekst)))
        return;
    // Two separate tests, not an else: a quote that IsReadyForOrder lifts from 1 to 2 goes on to 3
    // in the same run. If it stays at 1, nothing more happens.
    if (h("OR_STATUS").asInteger() == 1)
        m_om.IsReadyForOrder();
    if (h("OR_STATUS").asInteger() == 2 && fakt.IsReadyForInvoicing()) {
        // The refresh follows the direct update, since tblOrdre would otherwise still show status
        // 2 when the colour and the list of valid work orders are updated.
        settStatus(h("OR_ID").asInteger(), 3);
        m_om.FiksReskontro();
        hode.refreshRecord();
        m_om.UpdateAvtPnlColor();
        m_om.OppdaterValidWorkOrders();
    }
}

// Invoices the current order or prints its cash receipt. The tests form a chain in which a refusal
// ends the action before printing, and several apply below status 4 alone, so that a completed
// order can be printed again. Missing data that must be corrected first is thrown as an Error.
// `fraHandling` matters just for the test on a financing reference in the free text.
void TOrdreFakturaAksjoner::actiFakturaExecute(bool fraHandling)
{
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *n) -> Field & { return hode.fieldByName(QString::fromLatin1(n)); };
    if (!hode.isActive() || hode.isEmpty())
        return;
    // A row being edited is not refreshed, as that would put the user's unsaved values at risk; it
    // is posted further down instead.
    if (!hode.isEditing())
        hode.refreshRecord();

    // The export needs a customer id above 0 and the FTP address, user and password all set. It
    // does not depend on the status of the current order.
    if (Innstill().IN_SENTRALFAKTURA_KU_ID().intOr(0) > 0 &&
        !Innstill().IN_SENTRALFAKTURA_FTP_ADR().text().trimmed().isEmpty() &&
        !Innstill().IN_SENTRALFAKTURA_FTP_BRUKER().text().trimmed().isEmpty() &&
        Innstill().IN_SENTRALFAKTURA_FTP_PASSORD_Satt())
        m_miljo->EksporterSentralfaktura();

    const bool finansiert = m_miljo->FinansiertSalg();
    const bool ulmaro = Driftsmodus().UlmaroStyrt;
    // Read through a lambda because posting, refreshing and IsReadyForOrder can change the status
    // along the way.
    auto status = [&h] { return h("OR_STATUS").asInteger(); };
    if (fraHandling && status() < 4 &&
        h("OR_FRITEKST").asString().contains(S("Instabank ordrereferanse")))
        throw Error(S("Denne ordren har referanse til Instabank og må fullføres med Instabank "
                      "knappen! Hvis ordren skal fullføres på annen måte, må du først fjerne all "
                      "tekst referanse til Instabank i ordrefriteksten!"));
    if (!finansiert && ulmaro && status() < 3 && h("OR_INTERNFAKTURA").asInteger() == 0 &&
        h("OR_BILREGNR").asString().trimmed().isEmpty() && !fortsettUtenRegnr())
        return;
    // Tested before the post, so an incomplete row stays in edit mode and the user can complete or
    // cancel it.
    if (h("OR_AN_ID").isNull())
        throw Error(S("Du har en påbegynt ordre som ikke kan lagres fordi den er mangelfullt "
                      "utfylt (Vår ref. mangler). Du må enten lagre eller avbryte denne før du "
                      "kan lage eller se på en ny ordre!"));
    // The row must be stored by now: ErUgyldigKunde reads the order's customer from the database
    // by OR_ID, not from the dataset.
    if (hode.isEditing())
        hode.post();

    TFakturering fakt(m_om, m_fakturering);
    const bool samle = m_om.qryOrdreKunde && m_om.qryOrdreKunde->isActive() &&
                       !m_om.qryOrdreKunde->isEmpty() &&
                       m_om.qryOrdreKunde->fieldByName(S("KU_SAMLEFAKTURA")).asBoolean();
    if (!samle)
        fakt.SjekkFakturagebyr();
    fakt.SjekkMiljoavgift();
    fakt.SjekkMvaSats();

    if (!finansiert && status() < 4 && Innstill().IN_FAKTFRITEKST_ADVARSEL().boolOr(false) &&
        h("OR_FAKTFRITEKST").asString().trimmed().isEmpty() && !askYesNo(S(kUtenFakturatekst)))
        return;

    // Zero credit days means a cash sale. This also picks the document below: 0 gives
    // Kassekvittering, 14 gives Faktura.
    const bool kontant = h("ANTDAGER_KREDITT").asInteger() == 0;
    // With an external cash register, an open cash order ends here whatever the answer: Yes
    // transfers it, No leaves it as it is, and no receipt is printed. From status 4 the action
    // goes on.
    if (kontant && Driftsmodus().EksternKasseType > 0 && status() < 4) {
        if (askYesNo(S("Vil du overføre denne kontantordren til ekstern kasse?"), Button::Yes))
            m_miljo->OverforTilEksternKasse();
        return;
    }
    if (status() == 9) {
        m_miljo->VisMelding(
            S("Ordren er allerede eksportert til eksternt kassasystem og er dermed låst for "
              "videre behandling her! Skriv eventuelt ut Ordrebekreftelse dersom kunde trenger "
              "utfyllende informasjon utover kassekvittering fra eksternt system."),
            false);
        return;
    }
    // Anonymous cash customers are stopped while the order is open. A completed one is not tested
    // again, so its receipt can be reprinted.
    if (kontant && status() < 4) {
        QString melding;
        if (ErUgyldigKunde(h("OR_ID").asInteger(), melding, ulmaro)) {
            // Such an order cannot be completed since 1 January 2019, nor when centrally
            // managed; a warning closed without OK is no leave to go on either.
            m_miljo->VisMelding(melding, true);
            return;
        }
    }
    // An internal order in a centrally managed shop is locked at status 3, and below that the user
    // must confirm that the goods are packed. Elsewhere a plain confirmation is enough.
    if (status() < 4 && m_miljo->InternfakturaValgt()) {
        if (ulmaro) {
            if (status() == 3) {
                m_miljo->VisMelding(S("Denne internordren er alt merket som pakket og "
                                      "sendt/klar for sending, og er da låst for videre "
                                      "redigering!"),
                                    true);
                return;
            }
            if (!askYesNo(S("Er varene pakket og sendt/klar for sending?")))
                return;
        } else if (!askYesNo(S("Det er krysset av for internfaktura! Vil du fortsette?"))) {
            return;
        }
    }
    if (status() == 6) {
        showMessage(S("Ordren er markert som slettet"));
        return;
    }
    if (Driftsmodus().StandardInstalled && !finansiert && harBil(hode) &&
        h("OR_KMSTAND").asFloat() < 1 && status() < 4 &&
        !askYesNo(S("Du har ikke fylt ut kilometerstand på denne ordren! Vil du likevel "
                    "fortsette å fakturere den?")))
        return;

    m_miljo->VisAlleBetalingsbetingelser();

    const QString jobb = kontant ? S("Kassekvittering") : S("Faktura");
    TFormularListe *liste = FormularListe();
    if (!liste)
        throw Error(S("Utskriftsjobbene er ikke lastet."));
    const QString fil = liste->GetFileToUse(jobb);

    if (!m_om.IsReadyForOrder())
        return;

    // In a centrally managed shop this action prints no invoice. At status 1 or 2 the order can be
    // locked at 3 for the head office, and above that there is just a message. A cash receipt goes
    // on to printing unless the order is internal.
    if (ulmaro && (jobb == QLatin1String("Faktura") || h("OR_INTERNFAKTURA").asInteger() == 1)) {
        if (status() > 2) {
            showMessage(S("Faktura kan kun skrives ut fra Ulmaro på hovedkontor! Ønskes kopi av "
                          "faktura, må den bestilles derfra."));
        } else if (askYesNo(S("Ordren vil låses for videre redigering, og legges klar for "
                              "fakturering fra hovedkontor! Er du sikker på at ordren er helt "
                              "klar for fakturering?"),
                            Button::Yes)) {
            // Set through the dataset, unlike settStatus, so the row is up to date without a
            // refresh. The logged-in user replaces the earlier OR_AN_ID.
            hode.edit();
            h("OR_AN_ID").setValue(Sesjon().LoginAnId);
            h("OR_STATUS").setValue(3);
            hode.post();
        }
        return;
    }

    bool skrevet = false;
    // Runs after printing, whether that succeeded, was declined or threw. The refresh comes first,
    // because the test needs the status as stored after the print attempt. Example: OR_BT_ID 1,
    // not internal, status 3 and no printout gives 2; with a printout the status is left alone.
    auto etterpaa = [&] {
        hode.refreshRecord();
        // A cash order on cash terms that reached status 3 and did not print is an order
        // again.
        if (!skrevet && h("OR_INTERNFAKTURA").asInteger() == 0 && h("OR_BT_ID").asInteger() == 1 &&
            status() == 3) {
            settStatus(h("OR_ID").asInteger(), 2);
            hode.refreshRecord();
        }
    };
    try {
        // Type 4 covers both the invoice and the cash receipt. If this throws, `skrevet` is still
        // false, so etterpaa treats the document as not printed.
        skrevet = SkrivOrdreDokument(jobb, fil, 4);
    } catch (...) {
        etterpaa();
        throw;
    }
    etterpaa();
}

bool TOrdreFakturaAksjoner::SkrivOrdredokumentFraHandling(const QString &jobb)
{
    // Quote 1, order confirmation 2, packing slip 3; the work order has none.
    const int type = jobb == QLatin1String("Tilbud")             ? 1
                     : jobb == QLatin1String("Ordrebekreftelse") ? 2
                     : jobb == QLatin1String("Pakkseddel")       ? 3
                                                                 : -1;

    Query &hode = *m_om.tblOrdre;
    TFakturering(m_om, m_fakturering).SjekkMvaSats();
    // A new row without OR_ID has nothing to be reread from, and a row under edit keeps its
    // unsaved values.
    if (!hode.isEditing() && !hode.fieldByName(S("OR_ID")).isNull())
        hode.refreshRecord();
    // A quote skips this call, which could otherwise turn it into an order just because it was
    // printed.
    if (type != 1 && !m_om.IsReadyForOrder())
        return false;
    TFormularListe *liste = FormularListe();
    if (!liste)
        throw Error(S("Utskriftsjobbene er ikke lastet."));
    const bool skrevet = SkrivOrdreDokument(jobb, liste->GetFileToUse(jobb), type);
    // With DekkInstalled, a packing slip leads on to effectuating the order, with the questions
    // and tests of that action. The return value still tells about the slip alone.
    if (type == 3 && Driftsmodus().DekkInstalled &&
        hode.fieldByName(S("OR_STATUS")).asInteger() < 3)
        actiEffektuerExecute();
    return skrevet;
}

bool TOrdreFakturaAksjoner::SkrivOrdreDokument(const QString &JobName, const QString &FileName,
                                               int iDocumentType)
{
    Query &hode = *m_om.tblOrdre;
    auto h = [&hode](const char *n) -> Field & { return hode.fieldByName(QString::fromLatin1(n)); };
    Query *kunde = m_om.qryOrdreKunde;
    // Customer and seller are tested before anything is stored, so a refusal leaves pending edits
    // untouched. These cases show a message and return false, while missing print jobs throw.
    if (!kunde || !kunde->isActive() || kunde->isEmpty() ||
        kunde->fieldByName(S("KU_ID")).isNull()) {
        showMessage(S("Du må gi ordren en kunde og lagre før du kan fortsette!"));
        return false;
    }
    if (h("OR_AN_ID").isNull()) {
        showMessage(S("Du må angi en selger og lagre før du kan fortsette!"));
        return false;
    }
    if (hode.isEditing()) {
        // A quote printed before it is stored stays a quote.
        if (JobName == QLatin1String("Tilbud") && h("OR_ORDRENUMMER").isNull())
            h("OR_STATUS").setValue(1);
        hode.post();
    }
    if (Query *linjer = m_om.qryOrdrelinje; linjer && linjer->isActive()) {
        if (linjer->state() == DatasetState::Insert) {
            if (linjer->fieldByName(S("OL_VA_ID")).asString().trimmed().isEmpty())
                linjer->cancel();
        } else if (linjer->state() == DatasetState::Edit) {
            linjer->post();
        }
    }
    TFormularListe *liste = FormularListe();
    if (!liste)
        throw Error(S("Utskriftsjobbene er ikke lastet."));
    // A copy count of 0 or less is raised to 1.
    const int kopier = std::max(1, liste->GetCopies(JobName));
    const int skriver = liste->GetPrinterNo(JobName);
    const bool finansiert = m_miljo->FinansiertSalg();
    TOrdreUtskrift utskrift(m_om, m_utskrift, m_fakturering);
    return utskrift.PrintFormularet(skriver, kopier, finansiert, !finansiert, JobName, FileName,
                                    iDocumentType);
}

// Tells whether the customer is too anonymous for a cash order. `s` gets the explanation when the
// answer is true and is otherwise left unchanged.
bool TOrdreFakturaAksjoner::ErUgyldigKunde(int OrId, QString &s, bool ulmaroStyrt)
{
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select ku_navn, ku_po_id, ku_mobil, ku_telefon from kunde, ordre "
          "where or_ku_id = ku_id and or_id = :id"),
        {{S("id"), OrId}});
    // Starts as true, so an order without a matching customer row counts as invalid.
    bool ugyldig = true;
    if (q.next()) {
        const QString navn = q.value(0).toString();
        const QString stor = navn.toUpper();
        const QString postnr = q.value(1).toString();
        ugyldig = false;
        // Searched anywhere in the upper-cased name: "Kontantsalg" contains KONTANT and is
        // refused.
        for (const char *ord : {"KONTANT", "DIVERSE", "UKEJNT", "DROPIN", "KONTAKTKUNDE"})
            if (stor.contains(QLatin1String(ord)))
                ugyldig = true;
        // "KUNDE" has five letters and would pass the length test, so it is compared on its own,
        // and as a whole name. A four-letter name such as "Kari" is refused. The postal code is
        // compared as text: an empty one and "0000" sort before "0001", while "0150" passes.
        if (stor == QLatin1String("KUNDE") || navn.trimmed().size() < 5 ||
            postnr.compare(QLatin1String("0001")) < 0)
            ugyldig = true;
        // One of the two numbers is enough; the demand applies to centrally managed shops alone.
        if (ulmaroStyrt && q.value(2).toString().trimmed().isEmpty() &&
            q.value(3).toString().trimmed().isEmpty())
            ugyldig = true;
    }
    if (ugyldig)
        s = ulmaroStyrt
                ? S("Kontantordren kan ikke fullføres pga. mangelfulle kundeopplysninger. "
                    "Kundenavn, poststed og mobil/telefon må minimum være fylt ut med reelle "
                    "data!")
                : S("For å fullføre en \"anonym\" kontantordre må man ha et produkterklært "
                    "kassasystem, ellers må kontantordren identifiseres med en reell person "
                    "eller et firma! Molvex er ikke et kassasystem men et ordre/faktura "
                    "system, så en slik ordre vil ikke kunne fullføres i Molvex etter "
                    "01.01.2019!");
    return ugyldig;
}

// ---- the special items and the inspection page

void OpprettFritekstVare()
{
    opprettSpesialvare(S("-"), S("Fritekst"));
}

void OpprettVerkstedmateriellVare()
{
    opprettSpesialvare(S("VM"), S("Verkstedmateriell"));
}

void OpneVegvesenData(const QString &RegNr)
{
    if (RegNr.isEmpty())
        return;
    // The registry value can replace the default address. Its path and query are overwritten
    // below, so the scheme and host are what matter in it.
    QUrl url(Registry().stringOr(S("Adresser"), S("Vegvesen"), S("https://www.vegvesen.no")));
    url.setPath(S("/kjoretoy/eie-og-vedlikeholde/eu-kontroll/kontrollfrist/"));
    QUrlQuery query;
    query.addQueryItem(S("registreringsnummer"), RegNr);
    url.setQuery(query);
    launcher().openUrl(url);
}
