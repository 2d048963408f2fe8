#include "OrdreDataModule.h"
#include "foundation/Maindatamodule.h"
#include "mainwindow/Conversions.h"
#include "platform/data/query.h"
#include "platform/errors.h"

#include <QDateTime>

using namespace platform;

// Datasets of the order module that other windows bind to: the discount lookup, the
// roadside-assistance registration, the tyre label and the payments' cache.

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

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
    qryDiscount->setParam(QStringLiteral("va_id"), QVariant(), str);
    qryDiscount->setParam(QStringLiteral("ku_id"), QVariant(), num);
    qryDiscount->setParam(QStringLiteral("vg_id"), QVariant(), num);
    qryDiscount->setReadOnly(true);
    for (const char *f :
         {"KundePris", "KundeGruppePris", "GruppeKundeRabatt", "VarePris", "RabattProsent"})
        qryDiscount->declareField(QString::fromLatin1(f), FieldKind::Data,
                                  QMetaType::fromType<double>());

    qryFalck->setUpdateTable(QStringLiteral("falck"));
    qryFalck->setKeyFields(QStringLiteral("FALCK_ID"));
    qryFalck->declareField(QStringLiteral("StatusTekst"), FieldKind::Calculated, str).setSize(50);
    qryFalck->onNewRecord = [this](Dataset &ds) { qryFalckNewRecord(ds); };
    qryFalck->onCalcFields = [this](Dataset &ds) { qryFalckCalcFields(ds); };

    qryDekkmerking = new Query(nullptr, this);
    qryDekkmerking->setObjectName(QStringLiteral("qryDekkmerking"));
    qryDekkmerking->setSql(QStringLiteral("select de_rr, de_db, de_wg\n"
                                          "from dekk\n"
                                          "where de_wg <> '' and de_rr <> '' and de_db <> '' and "
                                          "de_va_id = :ol_va_id::citext"));
    qryDekkmerking->setMasterSource(dsOrdrelinje);
    qryDekkmerking->declareField(QStringLiteral("DekkmerkingTekst"), FieldKind::Calculated, str)
        .setSize(150);
    qryDekkmerking->onCalcFields = [this](Dataset &ds) { qryDekkmerkingCalcFields(ds); };

    // The payments are written where they are made; what is posted here is stored already.
    qryOrdreBetaling->afterPost = [](Dataset &ds) { ds.commitUpdates(); };
}

void TOrdreDataModule::DelFalckNavn(const QString &navn, bool etternavnForst, QString &fornavn,
                                    QString &etternavn)
{
    const QString n = navn.trimmed();
    if (etternavnForst) {
        const int blank = n.indexOf(QLatin1Char(' '));
        etternavn = n.left(blank + 1);
        fornavn = n.mid(blank + 1).trimmed().left(99);
    } else {
        const int blank = n.lastIndexOf(QLatin1Char(' '));
        fornavn = n.left(blank + 1);
        etternavn = n.mid(blank + 1).trimmed().left(99);
    }
}

void TOrdreDataModule::qryFalckNewRecord(Dataset &ds)
{
    auto f = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    auto hode = [this](const char *name) {
        return tblOrdre->isActive() && !tblOrdre->isEmpty()
                   ? tblOrdre->fieldByName(QString::fromLatin1(name)).value()
                   : QVariant();
    };
    f("FALCK_OR_ID").setValue(hode("OR_ID"));
    f("FALCK_DATO_OPPRETTET").setValue(QDateTime::currentDateTime());
    f("FALCK_STATUS").setValue(0);
    f("Falck_Partner").setValue(QStringLiteral("SjekkPunkt"));
    f("Falck_RegistrationNumber").setValue(hode("OR_BILREGNR"));
    if (qryBilInfo && qryBilInfo->isActive() && !qryBilInfo->isEmpty()) {
        if (Field *merke = qryBilInfo->findField(QStringLiteral("bm_navn")))
            f("Falck_CarBrand").setValue(merke->value());
        Field *modell = qryBilInfo->findField(QStringLiteral("TG_MODELLNAVN"));
        if (!modell)
            modell = qryBilInfo->findField(QStringLiteral("bd_navn"));
        if (modell)
            f("Falck_CarModel").setValue(modell->value());
    }
    f("Falck_HomeDealerName").setValue(innstilling("IN_NAVN"));
    const QString orgnr = Conversions::MakeOrgNr(innstilling("IN_ORGNR").toString());
    f("Falck_HomeDealerOrgId").setValue(orgnr);
    f("Falck_OrgId").setValue(orgnr.isEmpty() ? QVariant() : QVariant(orgnr));
    f("Falck_WarrantyPeriod").setValue(1);

    Dataset *k = qryOrdreKunde;
    if (!k || !k->isActive() || k->isEmpty())
        return;
    auto ku = [k](const char *name) { return k->fieldByName(QString::fromLatin1(name)).value(); };
    const QString adresse1 = ku("KU_ADRESSE1").toString();
    f("Falck_AddressInsured").setValue(adresse1.isEmpty() ? ku("KU_ADRESSE2") : adresse1);
    f("Falck_ZipInsured").setValue(ku("KU_PO_ID"));
    f("Falck_PlaceInsured").setValue(ku("PostSted"));
    f("Falck_PhoneInsured").setValue(ku("KU_MOBIL"));
    QString fornavn, etternavn;
    DelFalckNavn(ku("KU_NAVN").toString(), innstilling("IN_ENIRO_ETTERNAVN").toInt() == 1, fornavn,
                 etternavn);
    f("Falck_Firstname").setValue(fornavn);
    f("Falck_LastName").setValue(etternavn);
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
    ds.fieldByName(QStringLiteral("DekkmerkingTekst"))
        .setValue(S("Miljømerking: Rullemotstand = ") + f("DE_RR").trimmed() + S(", Våt grep = ") +
                  f("DE_WG").trimmed() + S(", Støy = ") + f("DE_DB"));
}
