// The order's invoice customer and vehicle owner: their datasets, what the order takes
// over when its customer or agreement changes, a customer created from the order, the
// panel's edit and show modes, and the head office's credit figures.

#include "OrdreKunde.h"

#include "OrdreDataModule.h"
#include "customers/KundeDataModule.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QPointer>
#include <QSqlQuery>

using namespace platform;

namespace {

// Outer joins: a customer whose postal code or payment terms are missing from their
// tables is still the order's customer, and its own terms still reach the order.
const char *kOrdreKundeSql =
    "select kunde.*, rtrim(ku_po_id) || ' ' || po_navn postnrogsted, po_navn poststed, bt_oppkrav\n"
    "from kunde left join poststed on po_id = ku_po_id\n"
    "  left join betalingsbetingelse on bt_id = ku_bt_id\n"
    "where ku_id = :or_ku_id";

// The customer columns written from the order. KU_EKSPORT_DM is among them, since
// storing a customer here marks it for export again.
const char *kKundeKolonner[] = {"ku_id",
                                "ku_po_id",
                                "ku_kg_id",
                                "ku_bt_id",
                                "ku_lb_id",
                                "ku_navn",
                                "ku_adresse1",
                                "ku_adresse2",
                                "ku_kontaktperson",
                                "ku_levadresse1",
                                "ku_levadresse2",
                                "ku_fritekst",
                                "ku_tilregnskap",
                                "ku_mvafritak",
                                "ku_telefon",
                                "ku_telefaks",
                                "ku_web",
                                "ku_epost",
                                "ku_status",
                                "ku_status_dato",
                                "ku_mobil",
                                "ku_stop_dm",
                                "ku_stop_pkk",
                                "ku_bruker_navn",
                                "ku_bruker_adr1",
                                "ku_bruker_adr2",
                                "ku_bruker_telefon",
                                "ku_bruker_telefaks",
                                "ku_bruker_web",
                                "ku_bruker_epost",
                                "ku_bruker_po_id",
                                "ku_bruker_mobil",
                                "ku_internkunde",
                                "ku_ikke_bileier",
                                "ku_fakt_eier_id",
                                "ku_eier_id",
                                "ku_samlefaktura",
                                "ku_orgnr",
                                "ku_ny_endret",
                                "ku_kredittgrense",
                                "ku_stopp_purring",
                                "ku_std_prosjekt",
                                "ku_fakturaformular",
                                "ku_fakt_advarsel",
                                "ku_stopp_fakturagebyr",
                                "ku_faktura_epost",
                                "ku_efaktura_adr",
                                "ku_kt_id",
                                "ku_eksport_dm"};

// The owner row is read with the columns the order shows or takes over. Its update columns, set in
// installOrdreKundeRules, hold ku_fritekst alone, so a value changed in another column here is not
// written back through this dataset.
const char *kOrdreBileierSql =
    "select ku_id, ku_navn, ku_adresse1, ku_adresse2, ku_po_id, ku_kg_id, ku_fritekst,\n"
    "  ku_kontaktperson, ku_telefon, ku_mobil, ku_orgnr, ku_epost, ku_stop_dm, ku_stop_pkk,\n"
    "  ku_fakt_advarsel, ku_ny_endret\n"
    "from kunde where ku_id = :or_bileier_id";

// The customer's own value and the vehicle user's field that copies it.
const std::pair<const char *, const char *> kBrukerFelt[] = {
    {"KU_NAVN", "KU_BRUKER_NAVN"},         {"KU_ADRESSE1", "KU_BRUKER_ADR1"},
    {"KU_ADRESSE2", "KU_BRUKER_ADR2"},     {"KU_TELEFON", "KU_BRUKER_TELEFON"},
    {"KU_TELEFAKS", "KU_BRUKER_TELEFAKS"}, {"KU_WEB", "KU_BRUKER_WEB"},
    {"KU_EPOST", "KU_BRUKER_EPOST"},       {"KU_PO_ID", "KU_BRUKER_PO_ID"},
    {"KU_MOBIL", "KU_BRUKER_MOBIL"},
};

// Yes means keep: skalLinjerPrises turns the answer into false, so a Yes leaves the lines as they
// are and a No prices them again.
const QString kBeholdRabatter =
    S("Trykk Ja dersom du ønsker å beholde eventuelle rabatter som er gitt på ordrelinjene, "
      "selv om det eventuelt ligger andre betingelser på valgt kunde/rabattavtale!");

// Edit mode shows the name edit and the customer's own terms; show mode the look-up
// and the order's terms.
void redigeringsmodus(TOrdrekundeView &v, bool edit)
{
    // The two lists are counterparts: name edit against look-up, customer terms against order
    // terms. A control added to one list needs its partner in the other, or both modes show it.
    for (const char *n : {"dbedKundeNavn", "dblcKundeBt", "dblcKundeLb"})
        v.SetControlVisible(QString::fromLatin1(n), edit);
    for (const char *n : {"dblcOrdreKunde", "dblcOrdreBt", "dblcOrdreLb"})
        v.SetControlVisible(QString::fromLatin1(n), !edit);
}

// Points a customer query at another id and runs it again. A null id is bound as a typed null,
// which matches no ku_id, so the dataset ends up open and empty, not closed. Changes still being
// edited in the dataset are not posted first, so the caller must see to them.
void apneFor(Query &q, const char *param, const QVariant &id)
{
    q.close();
    q.setParam(QString::fromLatin1(param), id, QMetaType::fromType<int>());
    q.open();
}

} // namespace

// The handlers keep the module by reference, so the datasets must not fire events after the module
// is gone. Everything an order needs to know about its customer goes through these two queries,
// which ApneOrdreKunde and the customer change reopen for each header.
void installOrdreKundeRules(TOrdreDataModule &m)
{
    auto *k = new Query(nullptr, &m);
    k->setObjectName(QStringLiteral("qryOrdreKunde"));
    k->setSql(S(kOrdreKundeSql));
    // Declared as a typed null, so the query has its int parameter before an order has been
    // opened.
    k->setParam(QStringLiteral("or_ku_id"), QVariant(), QMetaType::fromType<int>());
    // The select joins three tables, so the table and key to write to are named here. The joined
    // columns for postal place and payment terms are not in the update columns and are read only.
    k->setUpdateTable(QStringLiteral("kunde"));
    k->setKeyFields(QStringLiteral("KU_ID"));
    QStringList kolonner;
    for (const char *c : kKundeKolonner)
        kolonner << QString::fromLatin1(c);
    k->setUpdateColumns(kolonner);
    // A post only changes the cache. qryOrdreKundeAfterPost writes it to the database, which is
    // why that handler must run after deletions too.
    k->setCachedUpdates(true);
    k->declareField(QStringLiteral("PostnrOgSted")).setSize(41);
    k->declareField(QStringLiteral("PostSted")).setSize(30);
    k->onNewRecord = [&m](Dataset &ds) { m.qryOrdreKundeNewRecord(ds); };
    k->beforeEdit = [&m](Dataset &ds) { m.qryOrdreKundeBeforeEdit(ds); };
    // Insert shares the edit handler, since both need the panel in edit mode.
    k->beforeInsert = [&m](Dataset &ds) { m.qryOrdreKundeBeforeEdit(ds); };
    k->afterInsert = [&m](Dataset &ds) { m.qryOrdreKundeAfterInsert(ds); };
    k->afterCancel = [&m](Dataset &ds) { m.qryOrdreKundeAfterCancel(ds); };
    k->afterScroll = [&m](Dataset &ds) { m.qryOrdreKundeAfterScroll(ds); };
    k->beforePost = [&m](Dataset &ds) { m.qryOrdreKundeBeforePost(ds); };
    k->afterPost = [&m](Dataset &ds) { m.qryOrdreKundeAfterPost(ds); };
    // A deleted customer is no new customer of the order, whatever was posted last.
    k->afterDelete = [&m](Dataset &ds) {
        // Were Insert still standing here from an earlier post, the after-post handler would put
        // LastCustomerNumber on the order as customer and vehicle owner.
        m.LastState = DatasetState::Browse;
        m.qryOrdreKundeAfterPost(ds);
    };
    k->declareField(QStringLiteral("KU_KG_ID")).onChange = [&m](Field &f) {
        m.qryOrdreKundeKU_KG_IDChange(f);
    };
    // Checked before the value is taken, so an emptied code keeps the one before.
    k->declareField(QStringLiteral("KU_PO_ID")).onValidate = [&m](Field &f) {
        m.qryOrdreKundeKU_PO_IDChange(f);
    };
    // Set before the data source is made. The module's handlers reach the customer through this
    // pointer.
    m.qryOrdreKunde = k;
    m.dsOrdreKunde = new DataSource(k, &m);
    m.dsOrdreKunde->setObjectName(QStringLiteral("dsOrdreKunde"));
    m.dsOrdreKunde->onStateChange = [&m](DataSource &s) { m.dsOrdreKundeStateChange(s); };

    auto *b = new Query(nullptr, &m);
    b->setObjectName(QStringLiteral("qryOrdreBileier"));
    b->setSql(S(kOrdreBileierSql));
    b->setParam(QStringLiteral("or_bileier_id"), QVariant(), QMetaType::fromType<int>());
    b->setUpdateTable(QStringLiteral("kunde"));
    b->setKeyFields(QStringLiteral("KU_ID"));
    b->setUpdateColumns({QStringLiteral("ku_fritekst")});
    b->setCachedUpdates(true);
    // The owner's free text is written as soon as it is posted and does not wait for the order to
    // be stored. applyUpdates writes the row, then commitUpdates clears the cache of what was
    // written.
    b->afterPost = [](Dataset &ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };
    m.qryOrdreBileier = b;
    m.dsOrdreBileier = new DataSource(b, &m);
    m.dsOrdreBileier->setObjectName(QStringLiteral("dsOrdreBileier"));

    // The payment-term limits of the main module read the order's customer.
    if (Maindatamodule) {
        // The callback is kept by the main module and can be called after this module is
        // destroyed. The guarded pointer is then null, and the callback answers with an invalid
        // value.
        QPointer<TOrdreDataModule> om(&m);
        Maindatamodule->OrdreKundeBtId = [om]() -> QVariant {
            if (!om || !om->qryOrdreKunde || !om->qryOrdreKunde->isActive())
                return QVariant();
            // The row is read again only in browse state with nothing pending, so that asking for
            // the terms does not disturb a customer being edited. In that case the value typed so
            // far is returned.
            Query &q = *om->qryOrdreKunde;
            if (q.state() == DatasetState::Browse && !q.updatesPending())
                q.refresh();
            if (q.isEmpty())
                return QVariant();
            return q.fieldByName(QStringLiteral("KU_BT_ID")).value();
        };
    }
}

// ---- following the header

void TOrdreDataModule::ApneOrdreKunde()
{
    db();
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // Both queries follow the header's ids. An order without a vehicle owner gets an empty owner
    // dataset, which later code tests with isEmpty.
    apneFor(*qryOrdreKunde, "or_ku_id", h("OR_KU_ID").value());
    apneFor(*qryOrdreBileier, "or_bileier_id", h("OR_BILEIER_ID").value());
    // In the centrally managed mode the agreement's product list depends on department and
    // customer group, so it is fetched anew for each header opened.
    if (m_context->UlmaroStyrt())
        m_context->GetCustAgreeProductList(h("OR_FRA_AV_KU_ID").asInteger(),
                                           h("OR_KU_KG_ID").asInteger(), m_context->LoginAnNavn());
    VisSkjulSentralstyrtKreditt();
}

// True when the lines are to be priced again for the new customer or agreement. Lines
// already priced keep their prices and discounts when the customer came with a vehicle,
// in the centrally managed mode, without an agreement (kgTest), or when the user says so;
// the head office's prices always replace them.
bool TOrdreDataModule::skalLinjerPrises(bool kgTest)
{
    // Without lines there are no given prices to protect, so the first expression below is true
    // and no question is asked.
    const bool harLinjer = qryOrdrelinje->isActive() && !qryOrdrelinje->isEmpty();
    // The order of the tests matters: askYesNo stands last, so the user is asked only when none of
    // the earlier reasons already keeps the prices.
    bool pris =
        !(harLinjer &&
          (m_context->FraVelgBil() || m_context->UlmaroStyrt() ||
           (kgTest && tblOrdre->fieldByName(QStringLiteral("OR_KU_KG_ID")).asInteger() < 1) ||
           askYesNo(kBeholdRabatter)));
    // With lines in the centrally managed mode the expression above has given false without a
    // question. A non-blank central database name turns that to true, so this test must come after
    // it.
    if (m_context->UlmaroStyrt() && !m_context->SentralDatabase().trimmed().isEmpty())
        pris = true;
    return pris;
}

// Takes over what follows from a new customer: terms, VAT, internal flag, owner and prices. The
// customer row is reopened first because the rest is read from it, and the owner row is reopened
// last because both branches can change the owner's id.
void TOrdreDataModule::tblOrdreOR_KU_IDChange(Field &f)
{
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    auto k = [this](const char *name) -> Field & {
        return qryOrdreKunde->fieldByName(QString::fromLatin1(name));
    };
    db();
    // An internal order in the centrally managed mode keeps its customer. The old value is put
    // back without a new change event, which would otherwise lead straight into this handler
    // again.
    if (m_context->UlmaroStyrt() && h("OR_INTERNFAKTURA").asInteger() == 1) {
        SharedDialogs::MolvexMessageDlg(S("Bytte kunde på internordre"),
                                        S("Du kan ikke bytte kunde på en internordre!"),
                                        TMsgDlgType::mtError);
        // The stored customer stays, and its row is read again.
        f.setValueSilently(f.oldValue());
        // The field holds the old id again by now, so this brings back the row that belongs to it.
        // The silent abort then ends the change, since the user has already been told.
        apneFor(*qryOrdreKunde, "or_ku_id", f.value());
        abortSilently();
    }

    // While the customer row is being edited it must not be reopened, as that would close the
    // dataset under the user's typing. Terms and prices are therefore left alone in this branch.
    if (qryOrdreKunde->isEditing()) {
        // A customer is being created from the order: it owns the vehicle as well.
        h("OR_BILEIER_ID").setValue(f.value());
    } else {
        apneFor(*qryOrdreKunde, "or_ku_id", f.value());
        // Comes after the reopening, since the limits of the main module read KU_BT_ID from the
        // row just opened.
        Maindatamodule->SettGyldigeBetalingsbetingelser();

        // From the joined payment terms: null when the customer's terms are not found in their
        // table.
        h("OR_OPPKRAV").setValue(k("BT_OPPKRAV").value());
        h("OR_LB_ID").setValue(k("KU_LB_ID").value());
        // In the centrally managed mode the customer's own terms count only with more than 9
        // credit days: 10 days gives KU_BT_ID, 9 days gives term 1. Outside that mode the
        // customer's terms are used whatever the limit.
        if (!m_context->UlmaroStyrt() || m_context->MaksDagerKreditt() > 9)
            h("OR_BT_ID").setValue(k("KU_BT_ID").value());
        else
            h("OR_BT_ID").setValue(1);

        // A reference already typed is kept. The setting must be on, and the name comes from the
        // vehicle owner's row, not from the invoice customer's.
        if (Innstill().IN_KONTAKT_TIL_REFERANSE().value().toBool() &&
            h("OR_KUNDEREF").asString().trimmed().isEmpty() && qryOrdreBileier->isActive() &&
            !qryOrdreBileier->isEmpty()) {
            const QString kontakt =
                qryOrdreBileier->fieldByName(QStringLiteral("ku_kontaktperson")).asString();
            if (!kontakt.trimmed().isEmpty())
                h("OR_KUNDEREF").setValue(kontakt);
        }

        // The two fields are opposites, so equal values contradict each other. Exempt 1 with VAT 1
        // gives VAT 0, and exempt 0 with VAT 0 gives VAT 1. The pairs 1/0 and 0/1 already agree
        // and are left untouched.
        const int fritak = k("KU_MVAFRITAK").asInteger();
        if (fritak == h("OR_MVABEREGNES").asInteger())
            h("OR_MVABEREGNES").setValue(fritak == 1 ? 0 : 1);

        h("OR_INTERNFAKTURA").setValue(k("KU_INTERNKUNDE").asInteger());
        // An owner already on the order is kept, so the invoice customer can be changed without
        // changing whose vehicle it is.
        if (h("OR_BILEIER_ID").asInteger() < 1)
            h("OR_BILEIER_ID").setValue(f.value());

        // Remembered before the lines are priced, so that a change event for the same group
        // returns early in tblOrdreOR_KU_KG_IDChange and the lines are not priced twice. It also
        // replaces the -1 of a new order.
        iLastKuKgId = h("OR_KU_KG_ID").asInteger();
        if (skalLinjerPrises(true))
            OppdaterPriserOrdrelinjer();
    }

    apneFor(*qryOrdreBileier, "or_bileier_id", h("OR_BILEIER_ID").value());
    // The appointment book is marked for renewal only when it holds this order.
    if (m_context->AvtalebokHarOrdre(h("OR_ID").asInteger()))
        m_context->AvtalebokIsDirty();
}

void TOrdreDataModule::tblOrdreOR_KU_KG_IDChange(Field &f)
{
    if (!m_context->UlmaroStyrt())
        return;
    const int kg = f.asInteger();
    // -1 is what tblOrdreAfterInsert sets: no customer has been taken over yet, and the group is
    // not acted on. With 3 remembered, a change to 5 prices the lines and fetches the list, while
    // setting 5 once more does nothing.
    if (iLastKuKgId == -1 || kg == iLastKuKgId)
        return;
    // Stored before the pricing, so a repeated event for this group during the work stops at the
    // test above.
    iLastKuKgId = kg;
    OppdaterPriserOrdrelinjer();
    m_context->GetCustAgreeProductList(
        tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).asInteger(), kg,
        m_context->LoginAnNavn());
}

// ---- a customer created or changed from the order

void TOrdreDataModule::qryOrdreKundeNewRecord(Dataset &ds)
{
    Connection &c = db();
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    // The number comes on post; until then the row is its own owner by the empty id.
    const int id = f("KU_ID").asInteger();
    // qryOrdreKundeBeforePost replaces these two and LastCustomerNumber once the real number is
    // known.
    f("KU_EIER_ID").setValue(id);
    f("KU_FAKT_EIER_ID").setValue(id);
    LastCustomerNumber = id;
    f("KU_TILREGNSKAP").setValue(1);
    f("KU_NY_ENDRET").setAsBoolean(true);
    f("KU_MVAFRITAK").setValue(0);
    // The lowest group is the default. min() over an empty table still returns a row, holding
    // null, so the test is for null and the field then stays empty.
    const QVariant kg = c.scalar(QStringLiteral("select min(kg_id) from kundegruppe"));
    if (!kg.isNull())
        f("KU_KG_ID").setValue(kg);
    f("KU_NAVN").setValue(DefaultCustomerName);
    if (OrdrekundeView)
        OrdrekundeView->FocusControl(QStringLiteral("dbedKundeNavn"));
    // A setting of 0 or less means no default, and the payment terms are left unset.
    const QVariant bt = Innstill().IN_KU_BT_ID().value();
    if (bt.toInt() > 0)
        f("KU_BT_ID").setValue(bt.toInt());
    const QVariant lb = c.scalar(QStringLiteral("select min(lb_id) from leveringsbetingelse"));
    if (!lb.isNull())
        f("KU_LB_ID").setValue(lb);
    for (const char *n : {"KU_STOP_DM", "KU_INTERNKUNDE", "KU_STOP_PKK"})
        f(n).setValue(0);
    f("KU_STATUS").setValue(1);
    for (const char *n :
         {"KU_SAMLEFAKTURA", "KU_STOPP_PURRING", "KU_IKKE_BILEIER", "KU_STOPP_FAKTURAGEBYR"})
        f(n).setAsBoolean(false);
    // The blank code is left out because it would sort lowest, and qryOrdreKundeKU_PO_IDChange
    // refuses a blank postal code with an error.
    const QVariant po =
        c.scalar(QStringLiteral("select min(po_id) from poststed where po_id <> ''"));
    if (!po.isNull())
        f("KU_PO_ID").setValue(po);
}

// Checks the row, marks it, and completes a new one with its number and user fields. The order
// counts: the duplicate question comes before the number is taken, so a declined customer uses up
// none.
void TOrdreDataModule::qryOrdreKundeBeforePost(Dataset &ds)
{
    // Without the customer module the check is skipped, and the row is posted on the checks below
    // alone.
    if (KundeDataModule && !KundeDataModule->CustomerDataValid(ds))
        abortSilently();
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    f("KU_NY_ENDRET").setAsBoolean(true);
    f("KU_EKSPORT_DM").setAsBoolean(true);
    if (ds.state() == DatasetState::Insert) {
        // False means the user did not want another customer like an existing one. The insert is
        // cancelled first, which puts the panel back in show mode, and then the post is stopped
        // without a message.
        if (!SharedDialogs::SjekkOmKundeIkkeEksistererManuell(f("KU_NAVN").asString(),
                                                              f("KU_PO_ID").asString(), &ds)) {
            ds.cancel();
            abortSilently();
        }
        // A number already in the row is kept. -1 means none could be given, and the error stops
        // the post.
        if (f("KU_ID").isNull()) {
            const int id =
                Maindatamodule->GetID(QStringLiteral("KU_ID"), QStringLiteral("Kundenummer"));
            if (id == -1)
                throw Error(QStringLiteral("Klarte ikke å tildele id."));
            f("KU_ID").setValue(id);
        }
        // A new customer owns its vehicles and receives its own invoices.
        f("KU_EIER_ID").setValue(f("KU_ID").value());
        f("KU_FAKT_EIER_ID").setValue(f("KU_ID").value());
        // Carries the number to qryOrdreKundeAfterPost, which puts it on the order.
        LastCustomerNumber = f("KU_ID").asInteger();
        // For a new customer only blank user fields are filled, so a user typed separately from
        // the customer stays.
        for (const auto &[egen, bruker] : kBrukerFelt)
            if (f(bruker).asString().trimmed().isEmpty())
                f(bruker).setValue(f(egen).value());
        // Cleared so that the block below does not overwrite the user fields that were just kept.
        OppdaterBrukerIOrdre = false;
    }
    // For an existing customer the flag asks for a full copy: KU_MOBIL replaces KU_BRUKER_MOBIL
    // even when that is filled in. The flag serves one post and is then cleared.
    if (OppdaterBrukerIOrdre && m_context->StandardInstalled()) {
        for (const auto &[egen, bruker] : kBrukerFelt)
            f(bruker).setValue(f(egen).value());
        OppdaterBrukerIOrdre = false;
    }
    // Kept because the dataset has left insert state by the time the after-post handler must know
    // whether the customer was new.
    LastState = ds.state();
}

void TOrdreDataModule::qryOrdreKundeAfterPost(Dataset &ds)
{
    if (OrdrekundeView)
        redigeringsmodus(*OrdrekundeView, false);
    // Written before the order is touched: setting OR_KU_ID below can run the customer query
    // again, and it must then find the new row in the table.
    ds.applyUpdates();
    ds.commitUpdates();

    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // There must be a header to write to: an open row, or a new one still being edited.
    const bool harHode = tblOrdre->isActive() && (tblOrdre->isEditing() || !tblOrdre->isEmpty());
    if (LastState == DatasetState::Insert && harHode) {
        // A customer made on the order is its invoice customer and vehicle owner.
        EnsureOrdreEdit(*tblOrdre);
        // Both ids are set explicitly. The customer change fills the owner only when it is empty,
        // so an order with another owner would keep that one.
        const int nr = LastCustomerNumber;
        h("OR_KU_ID").setValue(nr);
        h("OR_BILEIER_ID").setValue(nr);
    }
    // The customer edited may be the owner as well, and the owner dataset holds its own copy of
    // the row.
    if (harHode)
        apneFor(*qryOrdreBileier, "or_bileier_id", h("OR_BILEIER_ID").value());
    // The tyre hotel is told only of a changed mobile number. The flag is cleared even when nobody
    // is there to receive it, so the change is not reported by a later post.
    if (bMobilChanged) {
        if (KundeDataModule && KundeDataModule->SjekkOmMobilSkalOppdateresDekkhotell)
            KundeDataModule->SjekkOmMobilSkalOppdateresDekkhotell(
                ds.fieldByName(QStringLiteral("KU_ID")).asInteger(),
                ds.fieldByName(QStringLiteral("KU_MOBIL")).asString());
        bMobilChanged = false;
    }
    // Also after a plain edit of the customer, the header is left in edit mode when the order
    // allows it.
    if (IsOrdreEditable(true))
        EnsureOrdreEdit(*tblOrdre);
}

void TOrdreDataModule::qryOrdreKundeKU_KG_IDChange(Field &f)
{
    Dataset &ds = f.dataset();
    // Outside the centrally managed mode a group brings its own payment and delivery terms. An
    // unknown group returns no row, and the customer's terms stay.
    if (!m_context->UlmaroStyrt()) {
        QSqlQuery g = db().exec(
            QStringLiteral("select kg_bt_id, kg_lb_id from kundegruppe where kg_id = :kg"),
            {{QStringLiteral("kg"), f.value()}});
        if (g.next()) {
            ds.fieldByName(QStringLiteral("KU_BT_ID")).setValue(g.value(0));
            ds.fieldByName(QStringLiteral("KU_LB_ID")).setValue(g.value(1));
        }
    }
    // Nothing is priced yet for a new order or customer. For a new customer the pricing comes when
    // its number is put on the order.
    if (tblOrdre->state() == DatasetState::Insert || ds.state() == DatasetState::Insert)
        return;
    // With false, a missing agreement on the order is no reason of its own to keep the prices, so
    // the user is asked instead.
    if (skalLinjerPrises(false))
        OppdaterPriserOrdrelinjer();
}

// ---- the panel's modes

void TOrdreDataModule::qryOrdreKundeBeforeEdit(Dataset &)
{
    if (OrdrekundeView)
        redigeringsmodus(*OrdrekundeView, true);
}

void TOrdreDataModule::qryOrdreKundeAfterCancel(Dataset &)
{
    if (OrdrekundeView)
        redigeringsmodus(*OrdrekundeView, false);
    // The new mobile number was dropped with the edit, so a later post must not report it.
    bMobilChanged = false;
}

void TOrdreDataModule::qryOrdreKundeAfterInsert(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("KU_ADRESSE1")).clear();
    // The directory lookup starts by itself only when the setting is on and the row was not
    // already filled by the credit-information service.
    if (OrdrekundeView && !OrdrekundeView->BisnodeKunde() &&
        Innstill().IN_AUTO_ENIRO().value().toBool())
        OrdrekundeView->bbnEniroClick();
}

void TOrdreDataModule::qryOrdreKundeAfterScroll(Dataset &ds)
{
    if (OrdrekundeView)
        OrdrekundeView->ShowCustomerName(ds.fieldByName(QStringLiteral("KU_NAVN")).asString());
}

void TOrdreDataModule::dsOrdreKundeStateChange(DataSource &src)
{
    // Works beside redigeringsmodus: name edit and look-up are set in both places with the same
    // result, while the buttons and the recipient panel are set here alone.
    if (!OrdrekundeView)
        return;
    TOrdrekundeView &v = *OrdrekundeView;
    const DatasetState st = src.state();
    const bool redigerer = st == DatasetState::Edit || st == DatasetState::Insert;
    // Without an order the status counts as 0, so the buttons for a new customer and for finding
    // one stay available. From status 3 they are hidden.
    const int status = tblOrdre->isActive() && !tblOrdre->isEmpty()
                           ? tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger()
                           : 0;
    auto vis = [&v](const char *name, bool on) {
        v.SetControlVisible(QString::fromLatin1(name), on);
    };
    for (const char *n : {"bbtnSaveCustomer", "bbnEniro", "btnBisnodeKunde", "bbtnCancelCustomer"})
        vis(n, redigerer);
    for (const char *n : {"sbtnNewCustomer", "sbtnFindCustomer"})
        vis(n, !redigerer && status <= 2);
    for (const char *n : {"sbtnEditCustomer", "dblcOrdreKunde", "pnlKunde"})
        vis(n, !redigerer);
    vis("dbedKundeNavn", redigerer);
    vis("pnlFakturamottaker", redigerer);
}

void TOrdreDataModule::qryOrdreKundeKU_PO_IDChange(Field &f)
{
    // An error thrown here refuses the value, while a plain return accepts it.
    const QString kode = f.asString();
    if (kode.trimmed().isEmpty())
        throw Error(S("Du må taste inn et postnummer før du kan lagre kunden"));
    // Trailing blanks are cut for the look-up alone: "0150 " is looked up as "0150". The message
    // and the dialog get the code as typed.
    QString nokkel = kode;
    while (nokkel.endsWith(QLatin1Char(' ')))
        nokkel.chop(1);
    const bool finnes =
        db().scalar(QStringLiteral("select 1 from poststed where po_id = :po::citext"),
                    {{QStringLiteral("po"), nokkel}})
            .isValid();
    if (finnes)
        return;
    // A No still accepts the unknown code. The customer query joins the postal table with an outer
    // join, so the customer is found all the same.
    if (!askYesNo(QStringLiteral("Postnummer %1 eksisterer ikke i postnummer tabellen.").arg(kode) +
                  QStringLiteral("\r\n") + S("Vil du registrere dette nå ?")))
        return;
    if (OrdrekundeView && OrdrekundeView->NyttPoststed(kode) && Maindatamodule &&
        Maindatamodule->tblPoststed && Maindatamodule->tblPoststed->isActive())
        Maindatamodule->tblPoststed->refresh();
}

// ---- credit figures of the head office

void TOrdreDataModule::VisSkjulSentralstyrtKreditt()
{
    if (!View)
        return;
    // Hidden before the tests, so that each early return leaves no figures from the order shown
    // before.
    View->HideKredittLabels();
    if (!m_context->UlmaroStyrt() || !tblOrdre->isActive() || tblOrdre->isEmpty())
        return;
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    // No figures for internal orders, from status 3 on, without credit days or without a customer.
    if (h("OR_INTERNFAKTURA").asInteger() == 1 || h("OR_STATUS").asInteger() >= 3 ||
        h("ANTDAGER_KREDITT").asInteger() <= 0 || h("OR_KU_ID").asInteger() <= 0)
        return;
    double saldo = 0;
    QDateTime eldste;
    // Returns the available credit, and fills in the balance and the oldest due date through the
    // last two arguments.
    const double tilgjengelig = m_context->SjekkTilgjengeligKreditt(
        h("OR_FRA_AV_KU_ID").asString(), m_context->LoginAnNavn(), h("OR_BILEIER_ID").asString(),
        saldo, eldste);
    const QString fmt = QStringLiteral("#,##0.00");
    View->ShowKredittLabel(0, QStringLiteral("Tilgjengelig: ") + formatValue(tilgjengelig, fmt));
    View->ShowKredittLabel(1, S("Tot. utestående: ") + formatValue(saldo, fmt));
    // Day 100 of the old date count: anything earlier means no due date was given.
    if (eldste.isValid() && QDate(1899, 12, 30).daysTo(eldste.date()) > 100)
        View->ShowKredittLabel(2, QStringLiteral("Eldste forfall: ") +
                                      eldste.toString(QStringLiteral("dd.MM.yyyy")));
}
