// What the main data module's rules ask of the running program, answered by the main
// window and, while it is open, the settings window.
#include "MainDatamoduleView.h"

#include "foundation/Maindatamodule.h"
#include "foundation/MaindatamoduleSettings.h"
#include "foundation/frmInnstill.h"
#include "frmMain.h"
#include "mainwindow/Conversions.h"
#include "platform/data/table.h"

#include <QObject>

namespace {

class MainView : public QObject, public TMaindatamoduleView
{
public:
    explicit MainView(TfrmMain &w) : QObject(&w), m_w(w) {}
    ~MainView() override
    {
        if (Maindatamodule && Maindatamodule->View == this)
            Maindatamodule->View = nullptr;
    }

    bool UlmaroStyrt() const override { return m_w.UlmaroStyrt; }
    int MaksDagerKreditt() const override { return m_w.iMaksDagerKreditt; }
    void SetMaksDagerKreditt(int days) override { m_w.iMaksDagerKreditt = days; }
    QString LoginAnNavn() const override { return m_w.LoginAnNavn; }

    void InnstillPosted(const QString &divVaId) override
    {
        platform::Dataset *in = Maindatamodule ? Maindatamodule->tblInnstill : nullptr;
        if (in && in->isActive() && !in->isEmpty()) {
            const Conversions::TDisplayFormats formats =
                Conversions::SetFormats(in->fieldByName(QStringLiteral("IN_DATOFORMAT")).value(),
                                        in->fieldByName(QStringLiteral("IN_FLYTTALLFORMAT")).value());
            m_w.sDateFormat = formats.sDateFormat;
            m_w.sFloatFormat = formats.sFloatFormat;
            m_w.DateTimeFormatSql =
                formats.DateFormatSql + QLatin1Char(' ') + formats.LongTimeFormatSql;
        }
        m_w.sDivVaId = divVaId;
        // The main window's copy of the row follows what was stored, so that a changed
        // setting works at once and not first at the next start.
        m_w.LesInnstill();
    }

    bool SettingsFormOpen() const override { return frmInnstill != nullptr; }
    void TakeImagePathFromSettingsForm() override
    {
        if (frmInnstill)
            m_w.setImagePath(frmInnstill->BildestiFraSkjema());
    }
    void DoSaveAllTables() override
    {
        if (frmInnstill)
            frmInnstill->DoSaveAllTables();
    }

private:
    TfrmMain &m_w;
};

} // namespace

void RegisterMaindatamoduleView(TfrmMain &w)
{
    if (!Maindatamodule)
        return;
    Maindatamodule->View = new MainView(w); // owned by the window
}
