/*
 * Sets up datasets of the order module in one init step and fills their display texts through
 * calculated-field callbacks. The discount and tyre label queries are created here, while the
 * roadside-assistance and payment datasets are used through existing pointers, so those must be
 * created before the init runs. The callbacks read the current row of the dataset handed to them
 * and write one text field, and keep no state between rows.
 */
#include "OrdreDataModule.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/utf8.h"

using namespace platform;

// Datasets of the order module that other windows bind to: the discount lookup, the
// roadside-assistance registration's status, the tyre label and the payments' cache. A new
// registration is filled where it is made (the invoicing's roadside-assistance step).

namespace {

// The price sources of an article for a customer, each null when it has none.
const char *kDiscountSql = R"(select
  (select kp_pris from kundepris where kp_va_id = :va_id::citext and kp_ku_id = :ku_id and kp_kilde = 1) kundepris,
  (select kp_pris from kundepris where kp_va_id = :va_id::citext and kp_ku_id = :ku_id and kp_kilde = 2) kundegruppepris,
  (select krvg_rabatt from kunderabatt_varegruppe where krvg_ku_id = :ku_id and krvg_vg_id = :vg_id) gruppekunderabatt,
  (select va_prisut from vare where va_id = :va_id::citext) varepris,
  (select rm_rabatt from rabattmatrise, kunde
    where ku_id = :ku_id and rm_kg_id = ku_kg_id and rm_vg_id = :vg_id) rabattprosent)";

} // namespace

void TOrdreDataModule::initLagringDatasett()
{
    auto num = QMetaType::fromType<int>();
    auto str = QMetaType::fromType<QString>();

    qryDiscount = new Query(nullptr, this);
    qryDiscount->setObjectName(QStringLiteral("qryDiscount"));
    qryDiscount->setSql(S(kDiscountSql));
    // The parameters start as null, so the type is given beside each value. While they are null no
    // comparison in the subqueries matches, and the select, having no outer from clause, still
    // returns one row with all five prices null.
    qryDiscount->setParam(QStringLiteral("va_id"), QVariant(), str);
    qryDiscount->setParam(QStringLiteral("ku_id"), QVariant(), num);
    qryDiscount->setParam(QStringLiteral("vg_id"), QVariant(), num);
    qryDiscount->setReadOnly(true);
    // These names repeat the column aliases of the select, so an alias renamed there must be
    // renamed here too.
    for (const char *f :
         {"KundePris", "KundeGruppePris", "GruppeKundeRabatt", "VarePris", "RabattProsent"})
        qryDiscount->declareField(QString::fromLatin1(f), FieldKind::Data,
                                  QMetaType::fromType<double>());

    qryFalck->setUpdateTable(QStringLiteral("falck"));
    qryFalck->setKeyFields(QStringLiteral("FALCK_ID"));
    // The longest status text has 38 characters, which fits the size of 50.
    qryFalck->declareField(QStringLiteral("StatusTekst"), FieldKind::Calculated, str).setSize(50);
    qryFalck->onCalcFields = [this](Dataset &ds) { qryFalckCalcFields(ds); };

    qryDekkmerking = new Query(nullptr, this);
    qryDekkmerking->setObjectName(QStringLiteral("qryDekkmerking"));
    // A null fails the <> '' test just as an empty string does, so a tyre lacking any one of the
    // three values gives no row and therefore no label text.
    qryDekkmerking->setSql(QStringLiteral("select de_rr, de_db, de_wg\n"
                                          "from dekk\n"
                                          "where de_wg <> '' and de_rr <> '' and de_db <> '' and "
                                          "de_va_id = :ol_va_id::citext"));
    qryDekkmerking->setMasterSource(dsOrdrelinje);
    // The fixed wording of the label takes 52 of the 150 characters, leaving 98 for the three
    // values.
    qryDekkmerking->declareField(QStringLiteral("DekkmerkingTekst"), FieldKind::Calculated, str)
        .setSize(150);
    qryDekkmerking->onCalcFields = [this](Dataset &ds) { qryDekkmerkingCalcFields(ds); };

    // The payments are written where they are made; what is posted here is stored already.
    qryOrdreBetaling->afterPost = [](Dataset &ds) { ds.commitUpdates(); };
}

void TOrdreDataModule::qryFalckCalcFields(Dataset &ds)
{
    QString tekst;
    switch (ds.fieldByName(QStringLiteral("FALCK_STATUS")).asInteger()) {
    case 0:
        tekst = QStringLiteral("Ny registrering.");
        break;
    case 1:
        tekst = QStringLiteral("Registrert / ikke sendt inn.");
        break;
    case 2:
        tekst = S("Sendt inn, og låst for redigering her.");
        break;
    // A status other than 0, 1 or 2 leaves the text empty.
    default:
        break;
    }
    ds.fieldByName(QStringLiteral("StatusTekst")).setValue(tekst);
}

void TOrdreDataModule::qryDekkmerkingCalcFields(Dataset &ds)
{
    auto f = [&ds](const char *name) {
        return ds.fieldByName(QString::fromLatin1(name)).asString();
    };
    // With DE_RR "C ", DE_WG "B" and DE_DB "71" the text ends "Rullemotstand = C, Våt grep = B,
    // Støy = 71".
    ds.fieldByName(QStringLiteral("DekkmerkingTekst"))
        .setValue(S("Miljømerking: Rullemotstand = ") + f("DE_RR").trimmed() + S(", Våt grep = ") +
                  f("DE_WG").trimmed() + S(", Støy = ") + f("DE_DB"));
}
