#pragma once

#include "GenericEmpty.h"

#include <QString>

namespace Ui {
class frmBrukerPassDlg;
}

// Asks for the user name and password of an outside service. The last user name and
// the last token of the service (named by sFromSource) are kept per user; the password
// never is.
class TfrmBrukerPassDlg : public TfrmGenericEmpty
{
    Q_OBJECT
public:
    explicit TfrmBrukerPassDlg(QWidget *parent = nullptr);
    ~TfrmBrukerPassDlg() override;

    // Reads the stored values and shows the dialog modally (through the prompt service).
    int Execute();

    QString sFromSource;
    QString sBruker;
    QString sPassord;
    QString sToken;

    Ui::frmBrukerPassDlg *ui;

    // The registry key of the stored values.
    static QString RegistryKey();

protected:
    void FormShow() override;

private:
    void lesLagret();
    void btnOkClick();
    void btnAvbrytClick();
    bool m_lest = false;
};
