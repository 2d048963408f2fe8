/*
 * Sets up two views of the supplier table: one for editing, sorted by name, and a query over the
 * suppliers that are not hidden, each with its own data source. The constructor hangs the rules on
 * the table's events: a new row gets its number, a delete needs a yes, and a refusal with the
 * trigger's code is explained to the user. A saved row makes the query read again, so that both
 * views agree after an edit.
 */
#include "LeverandorDataModule.h"

#include "foundation/Maindatamodule.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"

using platform::Dataset;

TLeverandorDataModule *LeverandorDataModule = nullptr;

namespace {

// The code the supplier table's delete trigger refuses with while rows refer to it.
const QString kRelatertData = QStringLiteral("M3006");

} // namespace

TLeverandorDataModule::TLeverandorDataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LeverandorDataModule"));
    tblLeverandor =
        new platform::Table(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    tblLeverandor->setObjectName(QStringLiteral("tblLeverandor"));
    tblLeverandor->setTableName(QStringLiteral("LEVERANDOR"));
    tblLeverandor->setIndexFieldNames(QStringLiteral("LE_NAVN"));
    tblLeverandor->onNewRecord = [this](Dataset &d) { tblLeverandorNewRecord(d); };
    tblLeverandor->afterPost = [this](Dataset &d) { tblLeverandorAfterPost(d); };
    tblLeverandor->beforeDelete = [this](Dataset &d) { tblLeverandorBeforeDelete(d); };
    // Only a DatabaseError carrying the trigger's code is handled here. For other errors the
    // action is left as it came in, so they are not mistaken for related data.
    tblLeverandor->onDeleteError = [](Dataset &d, const std::exception &e,
                                      platform::ErrorAction &action) {
        const auto *de = dynamic_cast<const platform::DatabaseError *>(&e);
        if (!de || de->code() != kRelatertData)
            return;
        platform::showMessage(
            QStringLiteral("Kan ikke slette leverandor %1, fordi det er registrert relatert "
                           "data mot han!")
                .arg(d.fieldByName(QStringLiteral("LE_NAVN")).asString().trimmed()));
        action = platform::ErrorAction::Abort;
    };
    dsLeverandor = new platform::DataSource(tblLeverandor, this);
    dsLeverandor->setObjectName(QStringLiteral("dsLeverandor"));
    if (Maindatamodule)
        Maindatamodule->FolgReferansetabell(tblLeverandor, QStringLiteral("LEVERANDOR"));

    qryLeverandor =
        new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryLeverandor->setObjectName(QStringLiteral("qryLeverandor"));
    // The coalesce makes a supplier with no LE_SKJUL value count as visible, the same as the 0 a
    // new record gets.
    qryLeverandor->setSql(QStringLiteral(
        "select * from leverandor where coalesce(le_skjul, 0) = 0 order by le_navn"));
    dsLeverandorAktiv = new platform::DataSource(qryLeverandor, this);
    dsLeverandorAktiv->setObjectName(QStringLiteral("dsLeverandorAktiv"));
}

TLeverandorDataModule::~TLeverandorDataModule()
{
    // The global is cleared only when it points at this object, so destroying a second instance
    // leaves the first one reachable.
    if (LeverandorDataModule == this)
        LeverandorDataModule = nullptr;
}

void TLeverandorDataModule::tblLeverandorNewRecord(Dataset &ds)
{
    // In a centrally managed shop the head office refuses this counter with its own
    // text: suppliers are made there.
    ds.fieldByName(QStringLiteral("LE_ID"))
        .setValue(
            Maindatamodule->GetID(QStringLiteral("LE_ID"), QStringLiteral("Leverandørnummer")));
    ds.fieldByName(QStringLiteral("LE_SKJUL")).setValue(0);
}

void TLeverandorDataModule::tblLeverandorAfterPost(Dataset &)
{
    // A save may come before the query was ever opened; then it is opened instead of refreshed.
    if (qryLeverandor->isActive())
        qryLeverandor->refresh();
    else
        qryLeverandor->open();
}

void TLeverandorDataModule::tblLeverandorBeforeDelete(Dataset &ds)
{
    // No is the preset button, and every answer but yes aborts before the row is touched.
    if (!platform::askYesNo(
            QStringLiteral("Vil du slette leverandør %1 ?")
                .arg(ds.fieldByName(QStringLiteral("LE_NAVN")).asString().trimmed()),
            platform::Button::No))
        platform::abortSilently();
}
