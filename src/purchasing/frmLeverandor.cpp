/*
 * Shows supplier rows as an editable card. The constructor ties the input widgets to columns of
 * the supplier table, and from then on the data source carries values between widgets and the
 * current row, so moving that row, as Find does, is enough to show another supplier. The window is
 * one shared instance: actiLeverandorExecute creates it on first use and the destructor clears the
 * pointer. LeverandorDataModule has to exist before the constructor runs, or the fields are bound
 * to a null data source.
 */
#include "frmLeverandor.h"
#include "ui_frmLeverandor.h"

#include "LeverandorDataModule.h"
#include "foundation/Hovedvindu.h"
#include "foundation/SecretFieldBinder.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QUrl>

TfrmLeverandor *frmLeverandor = nullptr;
std::function<QVariant(const QString &)> TfrmLeverandor::FindVendor;

TfrmLeverandor::TfrmLeverandor(QWidget *parent) : TfrmGeneric(parent), ui(new Ui::frmLeverandor)
{
    setObjectName(QStringLiteral("frmLeverandor"));
    setWindowTitle(QStringLiteral("Leverandør"));
    ui->setupUi(clientArea());

    platform::DataSource *ds = LeverandorDataModule ? LeverandorDataModule->dsLeverandor : nullptr;
    dsourceMain = ds;
    PKFieldName = QStringLiteral("LE_ID");
    DisplayFieldName = QStringLiteral("LE_NAVN");

    // Every edit is named after its column; the password is kept encrypted in its row.
    for (QLineEdit *e : clientArea()->findChildren<QLineEdit *>()) {
        if (!e->objectName().startsWith(QLatin1String("dbe")))
            continue;
        // Drops the three letters dbe, so dbeLE_EPOST is bound to LE_EPOST. Renaming such an edit
        // in the form changes the column it is bound to.
        const QString column = e->objectName().mid(3);
        if (column == QLatin1String("LE_EDIWHEEL_PASSWORD"))
            bindSecretLineEdit(e, ds, column);
        else
            platform::bindLineEdit(e, ds, column);
    }
    ui->dbeLE_ID->setReadOnly(true);
    ui->dbeLE_ID->setFocusPolicy(Qt::NoFocus);
    platform::bindCheckBox(ui->dbcLE_SKJUL, ds, QStringLiteral("LE_SKJUL"));
    platform::bindMemo(ui->dbmLE_FRITEKST, ds, QStringLiteral("LE_FRITEKST"));
    connect(ui->btnLE_WEB, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { AapneHjemmeside(); }); });
    connect(ui->btnLE_EPOST, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { SkrivEpost(); }); });

    if (LeverandorDataModule && !LeverandorDataModule->tblLeverandor->isActive())
        LeverandorDataModule->tblLeverandor->open();
    FormCreate();
}

TfrmLeverandor::~TfrmLeverandor()
{
    // Cleared so that the next actiLeverandorExecute builds a new window instead of using a
    // deleted one.
    if (frmLeverandor == this)
        frmLeverandor = nullptr;
    delete ui;
}

void TfrmLeverandor::Find()
{
    if (!FindVendor || !LeverandorDataModule)
        return;
    const QVariant id = FindVendor(QStringLiteral("Le_Id"));
    // No supplier was picked, so the table stays on its current row.
    if (!id.isValid() || id.toInt() == -1)
        return;
    platform::Table *t = LeverandorDataModule->tblLeverandor;
    if (!t->locate(QStringLiteral("LE_ID"), id)) {
        // Made on another workstation since the table was read.
        t->refresh();
        t->locate(QStringLiteral("LE_ID"), id);
    }
}

void TfrmLeverandor::AapneHjemmeside()
{
    QString adresse = ui->dbeLE_WEB->text().trimmed();
    if (adresse.isEmpty())
        return;
    // QUrl reads an address without a scheme as a relative path, so http is put in front when none
    // was typed; an address that has a scheme keeps it.
    if (!adresse.contains(QLatin1String("://")))
        adresse.prepend(QLatin1String("http://"));
    platform::launcher().openUrl(QUrl(adresse));
}

void TfrmLeverandor::SkrivEpost()
{
    const QString adresse = ui->dbeLE_EPOST->text().trimmed();
    if (adresse.isEmpty())
        return;
    platform::launcher().openUrl(QUrl(QStringLiteral("mailto:") + adresse));
}

void actiLeverandorExecute()
{
    if (!frmLeverandor)
        frmLeverandor = new TfrmLeverandor(nullptr);
    frmLeverandor->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmLeverandor->FormActivate();
}
