#include "BestillingDataModule.h"

#include "foundation/Innstill.h"
#include "foundation/Sesjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/table.h"
#include "platform/errors.h"

using platform::Dataset;
using platform::DataSource;
using platform::Field;
using platform::Table;

TBestillingDataModule *BestillingDataModule = nullptr;

TBestillingDataModule::TBestillingDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BestillingDataModule"));
    // The datasets meet the shared connection when they open: the module is made on
    // the worker thread before dbMain is connected.
    auto table = [this](const char *name, const char *tableName) {
        auto *t = new Table(nullptr, this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTableName(QString::fromLatin1(tableName));
        t->beforeOpen = [this](Dataset &d) { static_cast<Table &>(d).setConnection(&db()); };
        return t;
    };
    tblBestilling = table("tblBestilling", "bestilling");
    tblBestilling->setIndexFieldNames(QStringLiteral("BE_ID"));
    tblBestilling->onNewRecord = [this](Dataset &d) { tblBestillingNewRecord(d); };
    dsBestilling = new DataSource(tblBestilling, this);
    dsBestilling->setObjectName(QStringLiteral("dsBestilling"));

    tblBestillinglinje = table("tblBestillinglinje", "bestillinglinje");
    tblBestillinglinje->setMasterFields(dsBestilling, QStringLiteral("BE_ID"),
                                        QStringLiteral("BL_BE_ID"));
    tblBestillinglinje->setIndexFieldNames(QStringLiteral("BL_BE_ID;BL_ID"));
    tblBestillinglinje->onNewRecord = [this](Dataset &d) { tblBestillinglinjeNewRecord(d); };
    tblBestillinglinje->declareField(QStringLiteral("BL_VA_ID")).onChange = [this](Field &) {
        BL_VA_IDChange(*tblBestillinglinje);
    };
    dsBestillinglinje = new DataSource(tblBestillinglinje, this);
    dsBestillinglinje->setObjectName(QStringLiteral("dsBestillinglinje"));
}

TBestillingDataModule::~TBestillingDataModule()
{
    if (BestillingDataModule == this)
        BestillingDataModule = nullptr;
}

platform::Connection &TBestillingDataModule::db() const
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Hoveddatamodulen er ikke opprettet."));
    return *Maindatamodule->dbMain;
}

void TBestillingDataModule::tblBestillingNewRecord(Dataset &ds)
{
    Field &id = ds.fieldByName(QStringLiteral("BE_ID"));
    if (id.isNull() || id.asInteger() == 0)
        id.setValue(Maindatamodule->GetID(QStringLiteral("BE_ID"), QStringLiteral("Bestilling")));
    ds.fieldByName(QStringLiteral("BE_DATO")).setValue(platform::ShopClock::now());
    int avdeling = Sesjon().LoginAvKuId;
    if (avdeling <= 0)
        avdeling = Innstill().IN_AV_KU_ID().intOr(0);
    ds.fieldByName(QStringLiteral("BE_AV_KU_ID")).setValue(avdeling);
    ds.fieldByName(QStringLiteral("BE_STATUS")).setValue(0);
}

void TBestillingDataModule::tblBestillinglinjeNewRecord(Dataset &ds)
{
    ds.fieldByName(QStringLiteral("BL_ID"))
        .setValue(
            Maindatamodule->GetID(QStringLiteral("BL_ID"), QStringLiteral("Bestillingslinje")));
    if (tblBestilling->isActive() && !tblBestilling->isEmpty())
        ds.fieldByName(QStringLiteral("BL_BE_ID"))
            .setValue(tblBestilling->fieldByName(QStringLiteral("BE_ID")).value());
    ds.fieldByName(QStringLiteral("BL_BESTILT")).setValue(0);
    ds.fieldByName(QStringLiteral("BL_LEVERT")).setValue(0);
    ds.fieldByName(QStringLiteral("BL_STATUS")).setValue(0);
}

void TBestillingDataModule::BL_VA_IDChange(Dataset &ds)
{
    if (!ds.isEditing())
        return;
    const QString vaId = ds.fieldByName(QStringLiteral("BL_VA_ID")).asString();
    if (vaId.isEmpty())
        return;
    QSqlQuery q = db().exec(
        QStringLiteral("select left(va_navn, 40), va_prisinn from vare where va_id = :va::citext"),
        {{QStringLiteral("va"), vaId}});
    if (!q.next())
        return;
    ds.fieldByName(QStringLiteral("BL_NAVN")).setValue(q.value(0));
    ds.fieldByName(QStringLiteral("BL_PRIS")).setValue(q.value(1));
}
