// Rules of the order header's fields: a change is carried on to other columns, to the
// lines and to the list of open work orders, whether it comes from the window or from code.

#include "OrdreHode.h"

#include "OrdreDataModule.h"
#include "OrdreKunde.h"
#include "foundation/Innstill.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

using namespace platform;

namespace {

// Walks the lines with the grid quiet and the totals left alone, and returns to the
// line the user stood on, whatever way the walk ends.
struct LinjeVandring
{
    // The dataset and the flag are held by reference, so a walk must stay a local variable inside
    // the method that owns the loop.
    Dataset &ds;
    bool &deleting;
    Bookmark bm = 0;
    LinjeVandring(Dataset &d, bool &deletingItems) : ds(d), deleting(deletingItems)
    {
        // A line still being edited is posted before anything else is touched. If that post
        // throws, no destructor runs, and none is needed: the grid is still live and the flag
        // unchanged.
        if (ds.isEditing())
            ds.post();
        bm = ds.bookmark();
        ds.disableControls();
        deleting = true;
    }
    ~LinjeVandring()
    {
        deleting = false;
        // A bookmark of 0 or one that is no longer valid leaves the cursor where the loop ended.
        // The controls are enabled last, so the grid sees the final position and not the jump back
        // to it.
        if (bm && ds.bookmarkValid(bm))
            ds.gotoBookmark(bm);
        ds.enableControls();
    }
    LinjeVandring(const LinjeVandring &) = delete;
    LinjeVandring &operator=(const LinjeVandring &) = delete;
};

} // namespace

void installOrdreHodeRules(TOrdreDataModule &m)
{
    // The header dataset must exist by now, since the rules are hung on its fields here.
    Query &h = *m.tblOrdre;
    using Handler = void (TOrdreDataModule::*)(Field &);
    auto on = [&h, &m](const char *name, Handler handler) {
        // The module is captured by reference and the handler by value, so the module must live
        // for as long as these fields can change.
        h.declareField(QString::fromLatin1(name)).onChange = [&m, handler](Field &f) {
            (m.*handler)(f);
        };
    };
    on("OR_KU_ID", &TOrdreDataModule::tblOrdreOR_KU_IDChange);
    on("OR_KU_KG_ID", &TOrdreDataModule::tblOrdreOR_KU_KG_IDChange);
    on("OR_MVABEREGNES", &TOrdreDataModule::tblOrdreOR_MVABEREGNESChange);
    on("OR_AUTOARBEID", &TOrdreDataModule::tblOrdreOR_AUTOARBEIDChange);
    on("OR_AN_ID", &TOrdreDataModule::tblOrdreOR_AN_IDChange);
    on("OR_BILEIER_ID", &TOrdreDataModule::tblOrdreOR_BILEIER_IDChange);
    on("OR_PR_ID", &TOrdreDataModule::tblOrdreOR_PR_IDChange);
    on("OR_ORDRENUMMER", &TOrdreDataModule::tblOrdreOR_ORDRENUMMERChange);
    on("OR_STATUS", &TOrdreDataModule::tblOrdreOR_STATUSChange);
    on("OR_BD_ID", &TOrdreDataModule::tblOrdreOR_BD_IDChange);
    // Shares the rule of OR_BD_ID. That works because the handler ignores which field it was
    // called for and just calls settBilInfoModus.
    on("OR_TOVRIKSYSTEMID", &TOrdreDataModule::tblOrdreOR_BD_IDChange);
    installOrdreKundeRules(m);
}

// ---- VAT

void TOrdreDataModule::tblOrdreOR_MVABEREGNESChange(Field &f)
{
    // The new value is read once, before the question, and is what the lines get at the end.
    const int ny = f.asInteger();
    if (tblOrdre->fieldByName(QStringLiteral("OR_INTERNFAKTURA")).asInteger() != 1 && ny == 0) {
        const bool fritak =
            qryOrdreKunde && qryOrdreKunde->isActive() && !qryOrdreKunde->isEmpty() &&
            qryOrdreKunde->fieldByName(QStringLiteral("KU_MVAFRITAK")).asInteger() != 0;
        // The question is put only for an ordinary order being set to no VAT. An internal invoice
        // (OR_INTERNFAKTURA 1) or a customer with KU_MVAFRITAK set passes without it, and so does
        // switching VAT on.
        if (!fritak && messageDlg(S("Skal denne ordren være uten merverdiavgift ?"),
                                  MessageKind::Warning, Button::Yes | Button::No) != Button::Yes) {
            // Not confirmed: the order keeps its VAT.
            f.setValueSilently(1);
            // ny still holds 0 here, so the rule must be left at this point; going on would take
            // the VAT off the lines while the header says 1.
            abortSilently();
        }
    }
    UpdateVatCode(ny);
    CalcTotals();
}

void TOrdreDataModule::UpdateVatCode(int kode)
{
    Dataset &ds = *qryOrdrelinje;
    if (!ds.isActive() || ds.isEmpty() ||
        ds.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
        return;
    // Declared after the early return, so the grid is not disturbed when there is nothing to walk.
    LinjeVandring walk(ds, DeletingItems);
    Field &mva = ds.fieldByName(QStringLiteral("OL_MVAKODE"));
    Field &vareMva = ds.fieldByName(QStringLiteral("va_mvakode"));
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        // An article without VAT stays at 0 whatever the header says. With kode 1, a line whose
        // va_mvakode is 3 gets 1 and a line whose va_mvakode is 0 gets 0; with kode 0 both get 0.
        mva.setValue(vareMva.asInteger() != 0 ? kode : 0);
        ds.post();
    }
}

// ---- labour, employee, vehicle information

void TOrdreDataModule::tblOrdreOR_AUTOARBEIDChange(Field &)
{
    // The labour amount is written before the totals are recalculated, so the order matters.
    tblOrdre->fieldByName(QStringLiteral("OR_ARBEID")).setValue(CalcMountingParts());
    CalcTotals();
}

void TOrdreDataModule::tblOrdreOR_AN_IDChange(Field &f)
{
    // The head office decides a centrally managed order's departments.
    if (m_context->UlmaroStyrt() || f.isNull())
        return;
    Connection &c = db();
    const QVariantMap id{{QStringLiteral("an"), f.asInteger()}};
    const int ra =
        c.scalar(QStringLiteral("select an_ra_id from ansatt where an_id = :an"), id).toInt();
    // An unknown employee or an empty column reads as 0, and the order then keeps the department
    // it had. The same holds for OR_FRA_AV_KU_ID below.
    if (ra > 0)
        tblOrdre->fieldByName(QStringLiteral("OR_RA_ID")).setValue(ra);
    const int av =
        c.scalar(QStringLiteral("select an_av_ku_id from ansatt where an_id = :an"), id).toInt();
    if (av > 0)
        tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).setValue(av);
}

void TOrdreDataModule::tblOrdreOR_BD_IDChange(Field &)
{
    settBilInfoModus();
}

// ---- vehicle owner and project

void TOrdreDataModule::tblOrdreOR_BILEIER_IDChange(Field &f)
{
    Connection &c = db();
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    auto standardProsjekt = [&c](const QVariant &kuId) {
        return c.scalar(QStringLiteral("select ku_std_prosjekt from kunde where ku_id = :ku"),
                        {{QStringLiteral("ku"), kuId.toInt()}});
    };
    // The vehicle owner's standard project goes first and the customer's is the fallback, also
    // when the owner exists but has no standard project. If neither has one, OR_PR_ID is left as
    // it is.
    QVariant prosjekt;
    if (!f.isNull())
        prosjekt = standardProsjekt(f.value());
    if (prosjekt.isNull() && !h("OR_KU_ID").isNull())
        prosjekt = standardProsjekt(h("OR_KU_ID").value());
    // This runs the project rule in turn, which may ask whether the lines should follow.
    if (!prosjekt.isNull())
        h("OR_PR_ID").setValue(prosjekt);

    qryOrdreBileier->close();
    // The type is given explicitly because a cleared owner arrives as a null, which must still be
    // bound as an integer.
    qryOrdreBileier->setParam(QStringLiteral("or_bileier_id"), f.value(),
                              QMetaType::fromType<int>());
    qryOrdreBileier->open();

    // No owner row gives a null value instead of a read from an empty dataset.
    auto eier = [this](const char *name) {
        return qryOrdreBileier->isEmpty()
                   ? QVariant()
                   : qryOrdreBileier->fieldByName(QString::fromLatin1(name)).value();
    };
    const QString kontakt = eier("ku_kontaktperson").toString();
    // The contact person is filled in only where the reference is blank, so a reference already
    // typed is kept.
    if (Innstill().IN_KONTAKT_TIL_REFERANSE().value().toBool() &&
        h("OR_KUNDEREF").asString().trimmed().isEmpty() && !kontakt.trimmed().isEmpty())
        h("OR_KUNDEREF").setValue(kontakt);

    // Without an owner the customer group is cleared. iLastKuKgId is taken from the field
    // afterwards, so it matches what the field holds once its own change rule has run.
    h("OR_KU_KG_ID").setValue(eier("ku_kg_id"));
    iLastKuKgId = h("OR_KU_KG_ID").asInteger();
}

void TOrdreDataModule::tblOrdreOR_PR_IDChange(Field &f)
{
    auto h = [this](const char *name) -> Field & {
        return tblOrdre->fieldByName(QString::fromLatin1(name));
    };
    const int status = h("OR_STATUS").asInteger();
    // Lines are offered the new project only while the order has status 1 or 2, and clearing the
    // project never touches them.
    if ((status != 1 && status != 2) || f.isNull())
        return;
    Connection &c = db();
    const int prosjekt = f.asInteger();
    const int orId = h("OR_ID").asInteger();

    // Lines not yet stored count as much as the stored ones.
    bool annet = c.scalar(QStringLiteral("select 1 from ordrelinje where ol_or_id = :or "
                                         "and ol_pr_id <> :pr limit 1"),
                          {{QStringLiteral("or"), orId}, {QStringLiteral("pr"), prosjekt}})
                     .isValid();
    Dataset &ds = *qryOrdrelinje;
    if (!annet && ds.isActive()) {
        Field &olPr = ds.fieldByName(QStringLiteral("OL_PR_ID"));
        // Rows are read by number, without walking the cursor. A line with no project does not
        // count as different, just as a null fails the <> test in the query above.
        for (int r = 0; r < ds.rowCount() && !annet; ++r) {
            const QVariant v = ds.valueAt(r, olPr);
            annet = !v.isNull() && v.toInt() != prosjekt;
        }
    }
    if (!annet || !askYesNo(S("Vil du også endre prosjektkoden på alle ordrelinjene?")))
        return;

    c.exec(QStringLiteral("update ordrelinje set ol_pr_id = :pr where ol_or_id = :or"),
           {{QStringLiteral("pr"), prosjekt}, {QStringLiteral("or"), orId}});
    // The cached lines too, so that storing them later cannot bring the old code back.
    if (ds.isActive() && !ds.isEmpty()) {
        LinjeVandring walk(ds, DeletingItems);
        Field &olPr = ds.fieldByName(QStringLiteral("OL_PR_ID"));
        for (ds.first(); !ds.eof(); ds.next()) {
            // Lines that already have the project are not edited again. Lines with no project do
            // get it, though they alone would not have raised the question.
            if (!olPr.isNull() && olPr.asInteger() == prosjekt)
                continue;
            ds.edit();
            olPr.setValue(prosjekt);
            ds.post();
        }
    }
    // Only a header in Edit is posted; one still being inserted is left for the user to store.
    if (tblOrdre->state() == DatasetState::Edit)
        tblOrdre->post();
}

// ---- open work orders

void TOrdreDataModule::tblOrdreOR_ORDRENUMMERChange(Field &f)
{
    // A blank number never reaches the list.
    if (f.isNull() || f.asString().trimmed().isEmpty())
        return;
    // The insert does nothing when the number is already there. The comparison is made as citext,
    // so upper and lower case count as the same number.
    db().exec(
        QStringLiteral("insert into validworkordernumbers (workorder)\n"
                       "select :nr::text where not exists\n"
                       "  (select 1 from validworkordernumbers where workorder = :nr::citext)"),
        {{QStringLiteral("nr"), f.asString().trimmed()}});
}

void TOrdreDataModule::tblOrdreOR_STATUSChange(Field &)
{
    OppdaterValidWorkOrders();
}

void TOrdreDataModule::OppdaterValidWorkOrders()
{
    if (!tblOrdre->isActive() || tblOrdre->isEmpty())
        return;
    const int nr = tblOrdre->fieldByName(QStringLiteral("OR_ORDRENUMMER")).asInteger();
    // An order that has no number yet has nothing to add or remove.
    if (nr <= 0)
        return;
    const QVariantMap p{{QStringLiteral("nr"), QString::number(nr)}};
    // Status 2 alone belongs on the list. Order 1045 going from 2 to 3 has '1045' deleted, and
    // going back to 2 inserts it again. Both statements can be repeated without effect, so this
    // may be called at any time.
    if (tblOrdre->fieldByName(QStringLiteral("OR_STATUS")).asInteger() == 2)
        db().exec(
            QStringLiteral("insert into validworkordernumbers (workorder)\n"
                           "select :nr::text where not exists\n"
                           "  (select 1 from validworkordernumbers where workorder = :nr::citext)"),
            p);
    else
        db().exec(QStringLiteral("delete from validworkordernumbers where workorder = :nr::citext"),
                  p);
}
