#pragma once

#include <QDialog>
#include <QString>

namespace platform {
class Registry;
}

// Per-user memory of an ordinary window's place and size, under
// "Windows\" + the form's objectName: "VinduStorrelse" (0 normal, 1 minimised,
// 2 maximised), "Venstre", "Topp", "Hoyde", "Bredde", every panel's and group box's
// name + "_Hoyde"/"_Bredde", every check box's ticked state and every combo box's item
// index. Each value is its own guarded step: one that cannot be read keeps the design.
// Usable by any top-level widget (the main window keeps its own top edge out of it).
namespace WindowLayout {

struct Options
{
    bool top = true; // load and save "Topp"
    // load and save the check boxes' and combo boxes' values; a form that keeps its
    // choices under its own rules turns it off
    bool controls = true;
};

QString registryKey(const QString &formName);
void load(QWidget &form, platform::Registry &registry, const Options &options = {});
void save(const QWidget &form, platform::Registry &registry, const Options &options = {});

} // namespace WindowLayout

// The base of the program's ordinary (not docked) windows and dialogs that remember,
// per user, where they were and how large: the layout is loaded each time the form is
// shown and saved when it is destroyed, but only while the main window exists.
class TfrmGenericEmpty : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGenericEmpty(QWidget *parent = nullptr);
    ~TfrmGenericEmpty() override;

    // Whether a destroyed dialog saves its layout; by default while frmMain exists.
    static bool mainWindowExists();

protected:
    // Loads the remembered layout; descendants with their own show handling run this
    // first (showEvent does it for them).
    virtual void FormShow();
    // Saves the layout; run by the destructor while the form's children still exist.
    void FormDestroy();

    void showEvent(QShowEvent *event) override;

    // What the remembered layout covers; descendants set it in their constructor.
    WindowLayout::Options layoutOptions;

private:
    bool m_destroyed = false;
};
