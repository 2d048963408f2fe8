/*
 * Prompts for a user name and password and remembers the user name and a token per service between
 * runs. Execute fills the fields through lesLagret and hands the dialog to the prompt service; the
 * buttons then copy or clear the public strings, and the destructor writes the values back. The
 * caller must set sFromSource before Execute, since an empty one turns both reading and storing
 * off.
 */
#include "frmBrukerPassDlg.h"

#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/protect.h"
#include "platform/registry.h"
#include "ui_frmBrukerPassDlg.h"

#include <QPushButton>

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

TfrmBrukerPassDlg::TfrmBrukerPassDlg(QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmBrukerPassDlg)
{
    ui->setupUi(this);
    setObjectName(L("frmBrukerPassDlg"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    connect(ui->btnOk, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOkClick(); }); });
    connect(ui->btnAvbryt, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnAvbrytClick(); }); });
}

TfrmBrukerPassDlg::~TfrmBrukerPassDlg()
{
    // Each value on its own, so that one failed write does not stop the other.
    if (!sFromSource.isEmpty()) {
        try {
            platform::Registry().writeString(RegistryKey(), sFromSource + L("_Bruker"),
                                             ui->edBruker->text());
        } catch (const std::exception &) {
        }
        try {
            platform::Registry().writeString(
                RegistryKey(), sFromSource + L("_Token"),
                platform::protect::protectSecret(sFromSource + L("_Token"), sToken));
        } catch (const std::exception &) {
        }
    }
    delete ui;
}

QString TfrmBrukerPassDlg::RegistryKey()
{
    return L("Windows\\frmBrukerPassDlg");
}

int TfrmBrukerPassDlg::Execute()
{
    lesLagret();
    return platform::prompts().execDialog(*this);
}

void TfrmBrukerPassDlg::lesLagret()
{
    // Execute and FormShow both come here; the flag keeps the second call from overwriting the
    // fields.
    if (m_lest || sFromSource.isEmpty())
        return;
    m_lest = true;
    QString bruker;
    try {
        bruker = platform::Registry().stringOr(RegistryKey(), sFromSource + L("_Bruker"), QString());
    } catch (const std::exception &) {
        bruker.clear();
    }
    ui->edBruker->setText(bruker);
    try {
        // A value written in clear by an older installation reads as it stands.
        sToken = platform::protect::unprotectSecret(
            sFromSource + L("_Token"),
            platform::Registry().stringOr(RegistryKey(), sFromSource + L("_Token"), QString()));
    } catch (const std::exception &) {
        sToken.clear();
    }
}

void TfrmBrukerPassDlg::FormShow()
{
    TfrmGenericEmpty::FormShow();
    lesLagret();
    if (ui->edBruker->text().isEmpty())
        ui->edBruker->setFocus();
    else
        ui->edPassord->setFocus();
}

void TfrmBrukerPassDlg::btnOkClick()
{
    sBruker = ui->edBruker->text();
    sPassord = ui->edPassord->text();
    accept();
}

void TfrmBrukerPassDlg::btnAvbrytClick()
{
    // sToken is left alone, so the destructor still stores it.
    sBruker.clear();
    sPassord.clear();
    reject();
}
