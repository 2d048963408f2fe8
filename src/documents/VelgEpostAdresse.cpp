/*
 * Fills its fields from the registry when constructed and writes the lasting choices back when it
 * closes and when it is destroyed. Edits to the address and heading fields and clicks on the boxes
 * lead to UpdateOK, which keeps the OK button in step with the addresses. The cancel button,
 * Escape and the close box meet in CancelBtnClick; a confirmed cancel and OK both end in done,
 * where lagre stores the choices.
 */
#include "VelgEpostAdresse.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "shared/Beskjedmeny.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/shoplocale.h"
#include "ui_frmVelgEpostAdresse.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

// The stored values are set before the signals are connected, so loading them runs none of the
// handlers.
TfrmVelgEpostAdresse::TfrmVelgEpostAdresse(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmVelgEpostAdresse>())
{
    ui->setupUi(this);
    cbSendViaOutlook = ui->cbSendViaOutlook;
    cbLesebekreftelse = ui->cbLesebekreftelse;
    cbSendSMSVarsel = ui->cbSendSMSVarsel;
    edFromMailAddress = ui->edFromMailAddress;
    edMailAddress = ui->edMailAddress;
    edHeading = ui->edHeading;
    memMelding = ui->memMelding;
    KobleBeskjedmeny(memMelding);
    lbAttachments = ui->lbAttachments;
    btnVedlegg = ui->btnVedlegg;
    btnView = ui->btnView;
    OKBtn = ui->OKBtn;
    CancelBtn = ui->CancelBtn;
    cbSendSMSVarsel->setVisible(false);

    platform::Registry r;
    const QString key = registryKey();
    // Looked up once per dialog. The answer decides whether the Outlook box is shown and, in
    // lagre, whether its state is stored.
    m_epostprogram = !Epostprogram().isEmpty();
    cbSendViaOutlook->setVisible(m_epostprogram);
    cbSendViaOutlook->setChecked(m_epostprogram &&
                                 r.boolOr(key, QStringLiteral("cbSendViaOutlook"), false));
    cbLesebekreftelse->setChecked(r.boolOr(key, QStringLiteral("cbLesebekreftelse"), false));
    QString avsender = r.stringOr(key, QStringLiteral("edFromMailAddress"), QString());
    // A stored sender of blanks only counts as missing, and the address from the settings is
    // proposed instead.
    if (avsender.trimmed().isEmpty() && Maindatamodule)
        avsender = Innstill().IN_EPOST().text();
    edFromMailAddress->setText(avsender);

    // "clicked" comes from the user only. Code that ticks a box with setChecked must call
    // cbSendViaOutlookClick itself.
    for (QCheckBox *b : {cbSendViaOutlook, cbLesebekreftelse, cbSendSMSVarsel})
        connect(b, &QCheckBox::clicked, this, [this] { cbSendViaOutlookClick(); });
    for (QLineEdit *e : {edMailAddress, edFromMailAddress, edHeading})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(btnVedlegg, &QPushButton::clicked, this, [this] { btnVedleggClick(); });
    // AFileName is read at the click, so the caller may set it after construction.
    connect(btnView, &QPushButton::clicked, this, [this] {
        platform::guarded([this] { platform::launcher().openDocument(AFileName); });
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // Gives OK its first state. The sender field is not enabled or disabled here; that happens in
    // cbSendViaOutlookClick.
    UpdateOK();
}

// Stores once more, which also covers a dialog that was never shown or was changed after closing.
// The widgets still exist here, since the base class deletes them after this body.
TfrmVelgEpostAdresse::~TfrmVelgEpostAdresse()
{
    lagre();
}

QString TfrmVelgEpostAdresse::registryKey()
{
    return QStringLiteral("Windows\\frmVelgEpostAdresse");
}

// Searches the PATH; the result is empty when the program is not found.
QString TfrmVelgEpostAdresse::Epostprogram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

bool TfrmVelgEpostAdresse::Execute()
{
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}

// The box also changes what OK requires, hence the new check.
void TfrmVelgEpostAdresse::cbSendViaOutlookClick()
{
    edFromMailAddress->setEnabled(!cbSendViaOutlook->isChecked());
    UpdateOK();
}

void TfrmVelgEpostAdresse::UpdateOK()
{
    // Looks for an "@" in the trimmed text and nothing more; this is no check of address syntax.
    auto harAdresse = [](const QLineEdit *e) {
        const QString t = e->text().trimmed();
        return !t.isEmpty() && t.contains(QLatin1Char('@'));
    };
    bool ok = harAdresse(edMailAddress);
    if (!cbSendViaOutlook->isChecked())
        ok = ok && harAdresse(edFromMailAddress);
    OKBtn->setEnabled(ok);
}

// The list rows are the only store of the attachments: each row's text is the file path, returned
// in list order.
QStringList TfrmVelgEpostAdresse::Vedlegg() const
{
    QStringList out;
    for (int i = 0; i < lbAttachments->count(); ++i)
        out << lbAttachments->item(i)->text();
    return out;
}

// A cancelled file dialog gives an empty name and adds nothing. The same file chosen twice is
// listed twice.
void TfrmVelgEpostAdresse::btnVedleggClick()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Legg til vedlegg"),
                                                   platform::dialogStartFolder());
    if (!f.isEmpty())
        lbAttachments->addItem(f);
}

void TfrmVelgEpostAdresse::CancelBtnClick()
{
    // Calls done directly: reject is overridden to come back here, so calling it would ask the
    // question again and again.
    if (platform::askYesNo(QStringLiteral("Vil du avbryte sending av dokumenentet ?")))
        done(QDialog::Rejected);
}

// Escape and the window's close box cancel as "Avbryt" does: after the question.
void TfrmVelgEpostAdresse::reject()
{
    CancelBtnClick();
}

// QDialog::accept also ends here, so the choices are stored on OK as well as on cancel.
void TfrmVelgEpostAdresse::done(int result)
{
    lagre();
    QDialog::done(result);
}

// Recipient, heading, message and attachments belong to one sending and are not stored.
void TfrmVelgEpostAdresse::lagre()
{
    platform::Registry r;
    const QString key = registryKey();
    // A machine without the mail program keeps the choice made where it has one.
    if (m_epostprogram)
        r.writeBool(key, QStringLiteral("cbSendViaOutlook"), cbSendViaOutlook->isChecked());
    r.writeBool(key, QStringLiteral("cbLesebekreftelse"), cbLesebekreftelse->isChecked());
    r.writeString(key, QStringLiteral("edFromMailAddress"), edFromMailAddress->text());
}
