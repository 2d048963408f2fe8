/*
 * Takes card data from the clerk and keeps the OK button in step with what is typed. A change in
 * one of the edits runs EditChange(), which asks GyldigPeriode() about the expiry. The getters
 * read the edits directly, trimmed, so call them after Execute() has returned true and before the
 * dialog is destroyed.
 */
#include "frmManualCardData.h"

#include "platform/prompt.h"
#include "ui_frmManualCardData.h"

#include <QLineEdit>
#include <QPushButton>

TfrmManualCardData::TfrmManualCardData(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmManualCardData)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmManualCardData"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (QLineEdit *e : {ui->meKortNummer, ui->meGyldigTil, ui->meCVC})
        connect(e, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The signals were connected after setupUi(), so this call gives the button and error label
    // their starting state.
    EditChange();
}

TfrmManualCardData::~TfrmManualCardData()
{
    delete ui;
}

bool TfrmManualCardData::GyldigPeriode(const QString &gyldigTil)
{
    const QString t = gyldigTil.trimmed();
    if (t.isEmpty())
        return true;
    if (t.size() < 2)
        return false;
    bool ok = false;
    const int maaned = t.left(2).toInt(&ok);
    // toInt() alone would take "+5" as month 5, hence the digit tests. "1227" passes with month
    // 12, "1327" fails; the year is not checked.
    return ok && t.at(0).isDigit() && t.at(1).isDigit() && maaned >= 1 && maaned <= 12;
}

void TfrmManualCardData::EditChange()
{
    const bool periode = GyldigPeriode(ui->meGyldigTil->text());
    ui->lblPeriodeFeil->setText(periode ? QString() : QStringLiteral("Ugyldig periode oppgitt"));
    // The CVC does not hold OK back.
    ui->OKBtn->setEnabled(!ui->meKortNummer->text().trimmed().isEmpty() && periode);
}

bool TfrmManualCardData::Execute()
{
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

QString TfrmManualCardData::KortNummer() const
{
    return ui->meKortNummer->text().trimmed();
}

QString TfrmManualCardData::GyldigTil() const
{
    return ui->meGyldigTil->text().trimmed();
}

QString TfrmManualCardData::CVC() const
{
    return ui->meCVC->text().trimmed();
}
