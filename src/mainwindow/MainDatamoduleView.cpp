// What the main data module's rules ask of the running program, answered by the main
// window and, while it is open, the settings window.
#include "MainDatamoduleView.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Sesjon.h"

#include "foundation/Maindatamodule.h"
#include "foundation/MaindatamoduleSettings.h"
#include "foundation/frmInnstill.h"
#include "frmMain.h"
#include "platform/Conversions.h"
#include "shared/ErrorLog.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreHusket.h"
#include "orders/frmOrdre.h"
#include "platform/data/table.h"
#include "platform/prompt.h"

#include <QObject>

namespace {

// Keeps no state of its own: each answer is read from, or written to, the shared objects at the
// moment of the call. The QObject base gives it the window as parent and lets it serve as context
// for a signal connection.
class MainView : public QObject, public TMaindatamoduleView
{
public:
    explicit MainView(TfrmMain &w) : QObject(&w) {}
    ~MainView() override
    {
        // Clears the pointer only while it still refers to this view, so destroying an older view
        // leaves a later registration in place.
        if (Maindatamodule && Maindatamodule->View == this)
            Maindatamodule->View = nullptr;
    }

    bool UlmaroStyrt() const override { return Driftsmodus().UlmaroStyrt; }
    int MaksDagerKreditt() const override { return OrdreHusket().iMaksDagerKreditt; }
    void SetMaksDagerKreditt(int days) override { OrdreHusket().iMaksDagerKreditt = days; }
    QString LoginAnNavn() const override { return Sesjon().LoginAnNavn; }

    void InnstillPosted(const QString &divVaId) override
    {
        platform::Dataset *in = Maindatamodule ? Maindatamodule->tblInnstill : nullptr;
        // Without a current settings row the formats keep their previous values; the id below is
        // stored either way.
        if (in && in->isActive() && !in->isEmpty()) {
            const Conversions::TDisplayFormats formats = Conversions::SetFormats(
                Innstill().IN_DATOFORMAT().value(), Innstill().IN_FLYTTALLFORMAT().value());
            Formater().sDateFormat = formats.sDateFormat;
            Formater().sFloatFormat = formats.sFloatFormat;
            Formater().DateTimeFormatSql =
                formats.DateFormatSql + QLatin1Char(' ') + formats.LongTimeFormatSql;
        }
        Driftsmodus().sDivVaId = divVaId;
    }
    void InnstillLest(const QString &secret) override { ErrorLog::registerSecret(secret); }

    bool SettingsFormOpen() const override { return frmInnstill != nullptr; }
    void TakeImagePathFromSettingsForm() override
    {
        // With the settings window closed, the image path stays as it was.
        if (frmInnstill)
            Installasjon().setImagePath(frmInnstill->BildestiFraSkjema());
    }
    void DoSaveAllTables() override
    {
        if (frmInnstill)
            frmInnstill->DoSaveAllTables();
    }

    void OrdreRegnrPaaNytt() override
    {
        platform::Dataset *o = OrdreDataModule ? OrdreDataModule->tblOrdre : nullptr;
        // Reruns the order window's own change handler with the registration number of the current
        // row; without the window or a row, nothing happens.
        if (frmOrdre && o && o->isActive() && !o->isEmpty())
            frmOrdre->dbedKundensRefChange(
                o->fieldByName(QStringLiteral("OR_BILREGNR")).asString());
    }

private:
};

} // namespace

// Needs the data module to exist already, otherwise no view is set and no signal connected. The
// flags are not read here, only when settingsChanged fires.
void RegisterMaindatamoduleView(TfrmMain &w)
{
    if (!Maindatamodule)
        return;
    auto *view = new MainView(w); // owned by the window
    Maindatamodule->View = view;
    // With the view as context, the connection ends when the view is destroyed.
    QObject::connect(Maindatamodule, &TMaindatamodule::settingsChanged, view,
                     [] { platform::guarded([] { LesInnstillingsflagg(); }); });
}

void LesInnstillingsflagg()
{
    if (!Maindatamodule)
        return;
    // Text that is empty or not a number converts to 0, thus off; "-1" is off here but on for
    // bFlexIP, which tests for nonzero.
    Driftsmodus().bBankterminalActive = Innstill().IN_BANKTERMINAL().text().toInt() > 0;
    Driftsmodus().bVippsActive =
        !Innstill().IN_VIPPS_URL().text().isEmpty() && !Innstill().IN_VIPPS_USER().text().isEmpty();
    Driftsmodus().bFlexIP = Innstill().IN_FLEXIP().text().toInt() != 0;
}
