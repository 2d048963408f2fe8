#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <vector>

namespace Ui {
class frmFalck;
}
namespace platform {
class DataSource;
class FieldBinder;
class Query;
} // namespace platform

// The installation's settings for the partner's registration page: its address and
// the pass phrase (kept protected in the workstation's settings, never in clear).
struct TVikingOppsett
{
    QString Adresse;
    QString Passfrase;
};
TVikingOppsett LesVikingOppsett();
void LagreVikingOppsett(const TVikingOppsett &oppsett);

// The registration page's address for the values of one registration row, or an empty
// URL and the reason when the settings cannot be used.
QUrl VikingRegistreringsside(const TVikingOppsett &oppsett, platform::Query &falck,
                             QString *feil = nullptr);

// The roadside-assistance registration ("Viking") on the current row of qryFalck:
// completed here, then sent by opening the partner's page with the data filled in.
// Accepted means the page was opened now or the row had been sent before.
class TfrmFalck : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFalck(platform::Query &qryFalck, QWidget *parent = nullptr);
    ~TfrmFalck() override;

    void btnSendClick();
    void btnAvbrytClick();
    void btnSlettClick();

    Ui::frmFalck *ui;

private:
    void FormShow();
    bool sendt() const;

    platform::Query &m_falck;
    platform::DataSource *dsFalck;
    std::vector<platform::FieldBinder *> m_binders;
};

// Shows the dialog modally through the prompt service; true on OK.
bool VisFalckDialog(platform::Query &qryFalck, QWidget *parent = nullptr);
