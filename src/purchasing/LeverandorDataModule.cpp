#include "LeverandorDataModule.h"

#include "foundation/Maindatamodule.h"
#include "platform/data/dataset.h"
#include "platform/data/table.h"

TLeverandorDataModule *LeverandorDataModule = nullptr;

TLeverandorDataModule::TLeverandorDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LeverandorDataModule"));
    tblLeverandor =
        new platform::Table(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    tblLeverandor->setObjectName(QStringLiteral("tblLeverandor"));
    tblLeverandor->setTableName(QStringLiteral("LEVERANDOR"));
    tblLeverandor->setIndexFieldNames(QStringLiteral("LE_NAVN"));
    dsLeverandor = new platform::DataSource(tblLeverandor, this);
    dsLeverandor->setObjectName(QStringLiteral("dsLeverandor"));
    if (Maindatamodule)
        Maindatamodule->FolgReferansetabell(tblLeverandor, QStringLiteral("LEVERANDOR"));
}

TLeverandorDataModule::~TLeverandorDataModule()
{
    if (LeverandorDataModule == this)
        LeverandorDataModule = nullptr;
}
