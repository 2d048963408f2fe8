/*
 * Lets the user pick a skin and a kind of look, and keeps the choice in a controller that
 * announces each change. The dialog's handlers pass the selection to the controller, whose setters
 * store it before emitting changed, so a listener reads the new values. The dialog does not own
 * the controller, which may be null but must otherwise outlive it.
 */
#include "frmVelgSkin.h"

#include "platform/prompt.h"
#include "ui_frmVelgSkin.h"

#include <QRadioButton>

void TLookAndFeelController::setSkin(const QString &name)
{
    NativeStyle = false;
    SkinName = name;
    Q_EMIT changed();
}

void TLookAndFeelController::setKind(Kind kind)
{
    LookKind = kind;
    Q_EMIT changed();
}

void TLookAndFeelController::Reset()
{
    SkinName.clear();
    LookKind = lfUltraFlat;
    NativeStyle = false;
    Q_EMIT changed();
}

TfrmVelgSkin::TfrmVelgSkin(TLookAndFeelController *controller, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVelgSkin), m_controller(controller)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmVelgSkin"));
    setFixedSize(size());
    m_loading = true;
    // Index -1 leaves the list without a choice when no skin is stored; cbSkinNameChange ignores
    // that index.
    ui->cbSkinName->setCurrentIndex(-1);
    if (m_controller && !m_controller->SkinName.isEmpty())
        ui->cbSkinName->setCurrentText(m_controller->SkinName);
    m_loading = false;
    connect(ui->cbSkinName, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { cbSkinNameChange(); }); });
    // The clicked signal comes from the button the user picks, whereas toggled would also come
    // from the one being switched off.
    for (QRadioButton *b : {ui->rbStandard, ui->rbFlat, ui->rbUltraFlat, ui->rbOffice11})
        connect(b, &QRadioButton::clicked, this,
                [this] { platform::guarded([this] { rgUtseendeClick(); }); });
    connect(ui->btnTilbakestill, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnTilbakestillClick(); }); });
    // OK only closes the dialog. The choices have already reached the controller, and closing it
    // another way does not undo them.
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmVelgSkin::~TfrmVelgSkin()
{
    delete ui;
}

void TfrmVelgSkin::cbSkinNameChange()
{
    if (m_loading || !m_controller || ui->cbSkinName->currentIndex() < 0)
        return;
    m_controller->setSkin(ui->cbSkinName->currentText());
}

void TfrmVelgSkin::rgUtseendeClick()
{
    if (!m_controller)
        return;
    if (ui->rbStandard->isChecked())
        m_controller->setKind(TLookAndFeelController::lfStandard);
    else if (ui->rbFlat->isChecked())
        m_controller->setKind(TLookAndFeelController::lfFlat);
    else if (ui->rbUltraFlat->isChecked())
        m_controller->setKind(TLookAndFeelController::lfUltraFlat);
    else if (ui->rbOffice11->isChecked())
        m_controller->setKind(TLookAndFeelController::lfOffice11);
}

void TfrmVelgSkin::btnTilbakestillClick()
{
    if (m_controller)
        m_controller->Reset();
}
