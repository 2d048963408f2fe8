#pragma once

#include <QString>

// What the rules of the settings row and the lookups need of the running program:
// the application context of the main window and the settings form when it is open.
// The main window registers one as Maindatamodule->View.
class TMaindatamoduleView
{
public:
    virtual ~TMaindatamoduleView() = default;

    // Centrally managed installation (UlmaroStyrt).
    virtual bool UlmaroStyrt() const = 0;
    // Payment terms with more credit days than this are hidden (iMaksDagerKreditt).
    virtual int MaksDagerKreditt() const = 0;
    virtual void SetMaksDagerKreditt(int days) = 0;
    // The employee signed in; empty when none.
    virtual QString LoginAnNavn() const = 0;
    // After the settings row was stored: display formats again (SetFormats) and the
    // miscellaneous-article number (sDivVaId).
    virtual void InnstillPosted(const QString &divVaId) = 0;
    // A secret of the settings row as read again: it must never reach a log in clear.
    virtual void InnstillLest(const QString &secret) { (void)secret; }

    // The settings form, when it is open.
    virtual bool SettingsFormOpen() const { return false; }
    // The form's picture-folder field, handed to the main window's ImagePath.
    virtual void TakeImagePathFromSettingsForm() {}
    // Posts every grid of the form whose dataset is being edited (DoSaveAllTables).
    virtual void DoSaveAllTables() {}

    // When an order is open in the order window: its registration-number handler runs
    // again (a tyre-hotel agreement of that vehicle may have come or gone).
    virtual void OrdreRegnrPaaNytt() {}
};
