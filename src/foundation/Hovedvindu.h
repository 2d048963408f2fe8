#pragma once

#include <QString>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QWidget;
class TOrdreUtskriftMiljo;

// What the subsystems ask of the main window itself (its actions, docked windows, bars
// and the lists it keeps), without knowing the window. The main window implements it
// and registers itself; headless code finds none (null) or a fake of its own.
class THovedvindu
{
public:
    virtual ~THovedvindu();

    // The window as a widget: the owner of the dialogs opened over it.
    virtual QWidget *Vindu() = 0;
    // The action named by objectName ("actiFind", "actiNewOrder"...), or null.
    virtual QAction *action(const QString &name) const = 0;
    // The docked window active in the dock panel, or null.
    virtual QWidget *AktivtDokkvindu() const = 0;
    // Where the working windows dock (pnlMainDock).
    virtual QWidget *DokkPanel() const = 0;
    // The text of a status-bar panel by name ("statusbarOrdrenr", "barbtnStatusbarCarInfo"...).
    virtual void SettStatustekst(const QString &panel, const QString &text) = 0;
    // The New button's drop-down menu: `menu` as its drop-down, or null to take back
    // `menu` when it is the one shown.
    virtual void SettNyMeny(QMenu *menu, bool nedtrekk) = 0;
    // The working mode chosen on the bar: 0 Standard, 1 Tovrik, 2 Dekk.
    virtual int Modus() const = 0;

    // The remembered lists of the customer-number form and the copy field.
    virtual QListWidget *FeltListe() const = 0;
    virtual QListWidget *VerdiListe() const = 0;
    virtual QListWidget *AntListe() const = 0;
    virtual QLineEdit *KopiTekst() const = 0;

    // While a document prints the window is disabled and its timers are held;
    // Gjenoppta gives both back and brings the window to the front.
    virtual void StansForUtskrift() = 0;
    virtual void GjenopptaEtterUtskrift() = 0;
    // Where documents print and preview that the window does not print itself (the
    // dunning letters); null: the printers and the preview window.
    virtual TOrdreUtskriftMiljo *Utskriftsmiljo() const { return nullptr; }

    // Commands of the navigation bar and the timers that others start.
    virtual void VisDekkhotell() = 0;
    virtual void SjekkInternOrdrerOgAvtaler() = 0;
};

// The main window of the running program; null when there is none (headless).
extern THovedvindu *Hovedvindu;

// The main window as the owner of a dialog; null without one.
inline QWidget *HovedvinduWidget()
{
    return Hovedvindu ? Hovedvindu->Vindu() : nullptr;
}
