#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QMenu;
class QFrame;
namespace Ui {
class frmGeneric;
}
namespace platform {
class DataSource;
class Dataset;
class Registry;
} // namespace platform
class TfrmGeneric;

// What an entity window asks of the main window it is docked in. The main window
// (TfrmMain) implements it and registers itself with setGenericHost; without a host
// (headless tests) a window still shows, and the main-window steps are skipped.
class TGenericHost
{
public:
    virtual ~TGenericHost();

    // Calls window->BeforeActivate with the window active until now, records `window`
    // as ActiveGenericWindow and enables the Find action.
    virtual void SetActiveGenericWindow(TfrmGeneric *window) = 0;
    // The window is going: no longer the active one if it was.
    virtual void GenericWindowGone(TfrmGeneric *window) = 0;
    // tbtnFind enabled or not.
    virtual void SetFindButtonEnabled(bool enabled) = 0;
    // vehicleSelection: tBtnNew/mmiNew lose their action, are enabled and run
    // tbtnNewClick; tbtnDelete/mmiDelete lose their action and are disabled. Otherwise
    // New and Delete are bound to actiInsert and actiDelete.
    virtual void BindNewAndDelete(bool vehicleSelection) = 0;
    // Until the next BindNewAndDelete, Delete (tbtnDelete, actiDelete) runs the active
    // window's DeleteRecord in place of the data-set delete, enabled as `enabled`.
    virtual void TakeOverDelete(bool enabled) { (void)enabled; }
    // With New and Delete bound to the window (BindNewAndDelete(true)): Delete enabled or
    // not.
    virtual void SetDeleteEnabled(bool enabled) { (void)enabled; }
    // tbtnPrint's drop-down menu; actiPrint enabled only when the menu has entries.
    virtual void SetPrintMenu(QMenu *menu) = 0;
    // Every data-set action of alMain acts on `source`.
    virtual void SetDatasetActionsSource(platform::DataSource *source) = 0;
    virtual void SetMainCaption(const QString &caption) = 0;

    // Application context read by the head band.
    virtual bool IsUlmaroStyrt() const = 0;
    virtual bool IsSentralstyrtDekkInstalled() const = 0;
    virtual QString ShopName() const = 0;     // IN_NAVN of the settings row
    virtual QString DatabaseName() const = 0; // of the shop connection
    virtual QString SqlLogin() const = 0;     // CurrentSqlLogin
    virtual QString EmployeeName() const = 0; // LoginAnNavn

    // The employee-code unlock (TfrmAnsattkode) with its prompt.
    virtual void LoggInnMedAnsattkode(const QString &prompt) = 0;
};

TGenericHost *genericHost();
// Not owned; nullptr when the main window goes.
void setGenericHost(TGenericHost *host);

// The dataset of the focused grid or bound control, looking from the focus up to `top`
// (only inside it when `insideOnly`): what the data-set actions work on in a window
// without a main data source.
platform::Dataset *DatasetOfFocusedControl(const QWidget *top, bool insideOnly);

// The base of every working window docked in the main window's pnlMainDock: the head
// band (pnlBaseTop with imgLogo, lblTitle, dbtFirmanavn, lDatabase), the rebinding of
// the main window's New, Delete, Find and Print commands and data-set actions on every
// show, six overridable operations, and registry memory of the components whose "tag"
// property (a dynamic property in the .ui, as the designer's Tag) is above 0. The form's
// caption is its windowTitle; the data-aware editors are those with a field binder.
//
// A descendant builds its layout into clientArea(), sets dsourceMain, PKFieldName and
// DisplayFieldName, and calls FormCreate() at the end of its constructor. It is created
// once, kept in a global named after the form, and shown again with Show(pnlMainDock).
class TfrmGeneric : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmGeneric(QWidget *parent = nullptr);
    ~TfrmGeneric() override;

    platform::DataSource *dsourceMain = nullptr;
    bool IsDirty = false;

    bool FindEnabled() const { return m_findEnabled; }
    void setFindEnabled(bool enabled);
    QString PKFieldName;
    QString DisplayFieldName;

    // Overridable operations, each empty in the base.
    virtual void Find() {}
    virtual void PrintIt() {}
    virtual void CleanWindow() {}
    virtual void DeleteRecord() {}
    virtual void BeforeDeactivate(TfrmGeneric *WindowGettingFocus) { (void)WindowGettingFocus; }
    virtual void BeforeActivate(TfrmGeneric *WindowLosingFocus) { (void)WindowLosingFocus; }
    // Run at the end of every Show with the main window: a window that handles one of the
    // main window's commands itself takes it over here.
    virtual void BindOwnCommands(TGenericHost &host) { (void)host; }

    // Docked show: into ParentControl, then Show().
    void Show(QWidget *ParentControl);
    // In front and active: active window, Find, FormActivate, New/Delete, the appointment
    // book's reload timer, fill the parent, visible and raised, Print menu, data-set
    // actions, focus to the first data-aware editor. Every way a window comes to the
    // front goes through here.
    void Show();

    // "Avbryt" (the main window's Esc): typed changes are thrown away only when the clerk
    // says so; a record without changes is cancelled silently. Returns false when the
    // clerk chose to keep the changes.
    bool CancelChanges();
    // Whether the window holds changes the clerk typed that cancelling would throw away:
    // by default a new or edited record of the dataset the data-set actions work on.
    virtual bool HasUnsavedChanges() const;
    // Throws those changes away; afterwards every control shows what is stored.
    virtual void DiscardChanges();
    // The dataset the main window's data-set actions work on: that of dsourceMain, or
    // for a window without one, that of the focused grid or bound control of the window.
    platform::Dataset *ActionDataset() const;
    // Whether `ds` holds a new or edited record with changes, typed into its fields or
    // into one of this window's bound controls.
    bool HasTypedChanges(const platform::Dataset *ds) const;

    // A vehicle selection window (TfrmVelgGeneric and its descendants) says so.
    virtual bool IsVehicleSelection() const { return false; }
    // A window whose New and Delete run its own CleanWindow and DeleteRecord (through the
    // main window's tbtnNewClick and tbtnDeleteClick) says so; Delete then starts disabled
    // and the window enables it through the host's SetDeleteEnabled.
    virtual bool BindsNewAndDelete() const { return false; }

    void FormActivate();
    void lDatabaseClick();

    // The registry memory of the tagged components (loaded by FormCreate, saved by the
    // destructor); public so that the main window can save before it frees windows.
    void LoadRegistry();
    void SaveRegistry();

    QWidget *clientArea() const;
    QMenu *pmPrint = nullptr;
    QMenu *pmPrint2 = nullptr;

    // Head band.
    QFrame *pnlBaseTop() const;
    QLabel *lblTitle() const;
    QLabel *dbtFirmanavn() const;
    QLabel *lDatabase() const;

protected:
    // Run at the end of every descendant's constructor.
    void FormCreate();
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The next (or previous) control of this window that Tab may reach, or null.
    QWidget *nextFocusable(QWidget *from, bool next) const;
    Ui::frmGeneric *ui;
    bool m_findEnabled = true;
    bool m_saved = false;
    // While "Avbryt" asks: the dataset the clerk typed into (the question takes the focus
    // that pointed to it).
    platform::Dataset *m_cancelling = nullptr;
};
