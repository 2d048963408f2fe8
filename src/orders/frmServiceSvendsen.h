#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <vector>

namespace Ui {
class frmServiceSvendsen;
class frmVelgService;
} // namespace Ui
namespace platform {
class FieldBinder;
class DatasetModel;
} // namespace platform

class TOrdreDataModule;
class TfrmServiceSvendsenQR;
class QDateEdit;

// "Velg service mal å ta utgangspunkt i": one of the shop's service templates
// (Maindatamodule's dsServicer); OK is enabled once one is chosen.
class TfrmVelgService : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgService(QWidget *parent = nullptr);
    ~TfrmVelgService() override;
    // The SE_ID chosen; 0 when none.
    int ValgtMal() const;
    Ui::frmVelgService *ui;
};

// "Serviceskjema": the service checklist of the current order of OrdreDataModule, the
// fixed chain checklist (gbServiceSvendsen) in the Tovrik mode and the template
// checklist (gbServiceMolvex) otherwise, with the booking of the next service.
class TfrmServiceSvendsen : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmServiceSvendsen(TOrdreDataModule &om, QWidget *parent = nullptr);
    ~TfrmServiceSvendsen() override;

    // Makes the order's checklist when it has none; false when the template choice was
    // cancelled (the window is then not shown).
    bool FormShow();
    // "Lukk && Lagre": stores the checklist and closes.
    void cxButton1Click();
    // "Skriv ut" of the fixed checklist: its report in the preview.
    void cxButton2Click();
    // "Skriv ut" of the template checklist: the print form "service.srv", job "Service".
    void cxButton3Click();
    // The next-service calendar opens: its default date by the working mode.
    void NesteServiceDatoPopup();
    // A next-service date was chosen in the calendar: stored, then booked.
    void NesteServiceDatoCloseUp(const QDate &dato);

    Ui::frmServiceSvendsen *ui;
    // Opens the preview of the fixed checklist's report; tests replace it.
    std::function<void(TfrmServiceSvendsenQR &)> onPreview;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool tovrik() const;
    // Stores what the user changed in the visible checklist.
    void lagre();
    QDateEdit *datoFelt() const;

    TOrdreDataModule &m_om;
    std::vector<platform::FieldBinder *> m_binders;
    platform::DatasetModel *m_linjer = nullptr;
};

// The order window's "Service skjema" (btnServiceMolvex, btnServiceSvendsen): refuses with
// its messages, otherwise shows the checklist window modally.
void VisServiceSkjema(QWidget *parent);
