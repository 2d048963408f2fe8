/*
 * Lets the user change the stock location, and where allowed the quantity, of one article in one
 * department. ExecuteVD() fills the dialog from the row's fields, runs it modally and writes the
 * BEHOLDNING row itself after OK. ExecuteFrabest() runs the same dialog for the location alone and
 * writes nothing. With TovrikInstalled set, the quantity is neither editable nor written.
 */
#include "frmManuellBeholdning.h"
#include "ui_frmManuellBeholdning.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QLineEdit>
#include <QPushButton>

TfrmManuellBeholdning::TfrmManuellBeholdning(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmManuellBeholdning)
{
    ui->setupUi(this);
    setFixedSize(size());
    m_connection = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;
    connect(ui->OKBtn, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { OKBtnClick(); }); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmManuellBeholdning::~TfrmManuellBeholdning()
{
    delete ui;
}

bool TfrmManuellBeholdning::tovrik() const
{
    return Driftsmodus().TovrikInstalled;
}

bool TfrmManuellBeholdning::quantityEditable() const
{
    if (tovrik())
        return false;
    // The setting in Innstill() counts first; when it is null, the stored one is read through the
    // connection. If both are null, toInt() gives 0 and the quantity stays locked.
    QVariant v = Innstill().IN_OPPDATER_BEHOLDNING().value();
    if (v.isNull() && m_connection)
        v = InnstillLagret(m_connection).IN_OPPDATER_BEHOLDNING().value();
    return v.toInt() == 1;
}

void TfrmManuellBeholdning::OKBtnClick()
{
    // A quantity that is no number is refused here, with the dialog still open, so
    // that neither the typed values nor the stock row are lost.
    if (m_checkQuantity && !tovrik()) {
        // This only tests the text; ExecuteVD() converts it again with the same trimming and comma
        // replacement, so the two must stay alike. "12,5" becomes "12.5" and passes, while an
        // empty field fails.
        bool ok = false;
        QString text = ui->edBeholdning->text().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        text.toDouble(&ok);
        if (!ok) {
            platform::showError(QStringLiteral("Ny beholdning må være et tall."));
            ui->edBeholdning->setFocus();
            return;
        }
    }
    accept();
}

bool TfrmManuellBeholdning::ExecuteVD(platform::Field &va_id, platform::Field &av_ku_id,
                                      platform::Field &bh_beholdning, platform::Field &bh_lokasjon)
{
    ui->edLokasjon->setText(bh_lokasjon.asString());
    ui->edBeholdning->setText(bh_beholdning.isNull() ? QString() : bh_beholdning.asString());
    const bool editable = quantityEditable();
    ui->edBeholdning->setEnabled(editable);
    (editable ? ui->edBeholdning : ui->edLokasjon)->setFocus();
    // Set only while this method's dialog is open, so that OK in ExecuteFrabest() is not held back
    // by the quantity field.
    m_checkQuantity = true;
    const int result = platform::prompts().execDialog(*this);
    m_checkQuantity = false;
    if (result != QDialog::Accepted)
        return false;
    if (!m_connection)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen."));
    // The article and the department together pick the row in both updates; the values are taken
    // from the fields once the dialog has closed.
    const QVariantMap key{{QStringLiteral("va"), va_id.asString()},
                          {QStringLiteral("av"), av_ku_id.value()}};
    QVariantMap params = key;
    params.insert(QStringLiteral("lok"), ui->edLokasjon->text());
    QSqlQuery q;
    // Only the location is written here, so the quantity and the starting stock with its date keep
    // their values.
    if (tovrik()) {
        q = m_connection->exec(
            QStringLiteral("update BEHOLDNING set bh_lokasjon = :lok"
                           " where bh_va_id = :va::citext and bh_av_ku_id = :av"),
            params);
    } else {
        QString antall = ui->edBeholdning->text().trimmed();
        antall.replace(QLatin1Char(','), QLatin1Char('.'));
        params.insert(QStringLiteral("antall"), antall.toDouble());
        q = m_connection->exec(
            QStringLiteral("update BEHOLDNING set bh_antall = :antall,"
                           " bh_siste_beholdning = :antall,"
                           " bh_siste_beholdning_dato = statement_timestamp()::timestamp,"
                           " bh_lokasjon = :lok"
                           " where bh_va_id = :va::citext and bh_av_ku_id = :av"),
            params);
    }
    // The update never inserts, so a missing row shows up as zero affected rows. Throwing keeps
    // the caller from taking true for a stored change.
    if (q.numRowsAffected() == 0)
        throw platform::Error(QStringLiteral("Fant ikke lagerraden for varen %1 i avdelingen.")
                                  .arg(va_id.asString()));
    return true;
}

bool TfrmManuellBeholdning::ExecuteFrabest(const QString &bh_lokasjon)
{
    ui->edLokasjon->setText(bh_lokasjon);
    ui->edLokasjon->setFocus();
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}
