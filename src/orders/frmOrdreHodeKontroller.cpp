// The order window's header controls: the registration number and its lookups, the
// vehicle information, the number's pop-up menu, appointments, the switches and the
// buttons to the time clock, the customer search and the tyre hotel.

#include "frmOrdreHodeKontroller.h"
#include "ui_frmAvtale.h"
#include "workshop/frmAvtale.h"
#include "workshop/frmStemplingNy.h"

#include "OrdreBusPek.h"
#include "OrdreDataModule.h"
#include "OrdreFakturaAksjoner.h"
#include "OrdreHusket.h"
#include "OrdreSharebox.h"
#include "frmServiceSvendsen.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "frmMotorvogn.h"
#include "frmOrdre.h"
#include "shared/frmKundeSok.h"
#include "tyres/frmDekkhotell.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/uppercasevalidator.h"
#include "services/Bilvision.h"
#include "services/DigitalServicebok.h"
#include "ui_frmOrdre.h"
#include "platform/utf8.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <functional>

using platform::Field;

namespace {

// Each byte becomes one character, so this suits the plain ASCII names and captions passed to it;
// texts with Norwegian letters go through S() instead.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The service methods that end here ignore the registration number they are given: the user gets
// the message and nothing else changes.
void ikkeTilgjengelig(const QString &hva)
{
    platform::showInformation(hva + S(" er ikke tilgjengelig i denne versjonen."));
}

// One event filter for the header's controls; exceptions stop here.
class HodeFilter : public QObject
{
public:
    using QObject::QObject;
    // Empty until lagHodeKontroller has built all the closures it needs. Until then the filter
    // lets each event through, so it can be installed on the controls beforehand.
    std::function<bool(QObject *, QEvent *)> fn;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        bool handled = false;
        // If fn throws, handled keeps its false, and the event still goes on to the control as if
        // it had not been filtered.
        platform::guarded([&] { handled = fn && fn(watched, event); });
        return handled;
    }
};

// A press that opens a combo box's list: the mouse, F4, Alt+Down or Alt+Up.
bool aapnerListe(QEvent *e)
{
    // Only the left button counts; a right click on the box must not refill its list.
    if (e->type() == QEvent::MouseButtonPress)
        return static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<QKeyEvent *>(e);
    // The modifiers are compared for equality, so F4 with Shift, or Alt+Down with Ctrl held as
    // well, is not taken as opening the list.
    return (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) ||
           ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) &&
            k->modifiers() == Qt::AltModifier);
}

// The test to make before kommando(), which dereferences the order module and the main connection
// unchecked. The handlers ask at each signal, since the modules can come and go while the window's
// connections stay.
bool klar()
{
    return OrdreDataModule && Maindatamodule && Maindatamodule->dbMain;
}

// True while dbedKundensRefChange runs. It is one flag for the whole program, not one per window,
// so a nested call through another window object is dropped too.
bool iRegnrHandler = false;

} // namespace

// ---------------------------------------------------------------- the window's services

void TOrdreVinduTjenester::LastNedOgOpprettMV(const QString &regnr, bool tvingOppdatering)
{
    Maindatamodule->LastNedOgOpprettMV(regnr, tvingOppdatering);
}

void TOrdreVinduTjenester::FinnRegnrBilvision(const QString &regnr, const QString &dokumenttype)
{
    Bilvision::FinnRegnrBilvision(regnr, dokumenttype);
}

QString TOrdreVinduTjenester::FinnPkk(const QString &regnr, bool &rod)
{
    QColor farge;
    const QString tekst = Maindatamodule->FinnPkk(regnr, farge);
    // The colour is the only sign of a warning, and it must match exactly: (255, 0, 0) gives true,
    // (254, 0, 0) gives false, and a colour that FinnPkk leaves unset gives false as well.
    rod = farge == QColor(255, 0, 0);
    return tekst;
}

// The leading :: in the body is needed: without it the name would find this method first and the
// call would recurse without end. The number is trimmed here because the caller passes the field's
// text as typed.
void TOrdreVinduTjenester::OpneVegvesenData(const QString &regnr)
{
    ::OpneVegvesenData(regnr.trimmed());
}

bool TOrdreVinduTjenester::VisVognkort(const QString &regnr, QString &merknad)
{
    return TfrmMotorvogn_Komplett::Execute(*Maindatamodule->dbMain, regnr, merknad, m_vindu);
}

void TOrdreVinduTjenester::VisMotorvognDetaljer(const QString &regnr, QString &merknad)
{
    TfrmMotorvognDetaljer::Execute(*Maindatamodule->dbMain, regnr, merknad, m_vindu);
}

void TOrdreVinduTjenester::VisAvtalebok(const QDate &dato, int orId)
{
    // Opens the appointment book, or brings it up, and the window is then reached through the
    // global frmAvtale. When that is still null there is nothing to set up.
    actiAvtaleExecute();
    if (!frmAvtale)
        return;
    frmAvtale->ui->cbVisStempling->setChecked(false);
    // A null date opens the book at today. The order is highlighted after the move to the date, so
    // the highlight applies to the day now shown.
    frmAvtale->GotoDate(dato.isNull() ? QDate::currentDate() : dato);
    frmAvtale->HighLightCurrentOrder(QString::number(orId));
}

void TOrdreVinduTjenester::VisStempling()
{
    // The clock on the order's lines, closing once the mechanic has clocked in.
    const int ordrenr =
        OrdreDataModule->tblOrdre->fieldByName(L("OR_ORDRENUMMER")).asInteger();
    // The dialog lives on the stack, so its flags and order must be set before execDialog, and
    // nothing of it remains once the call returns.
    TfrmStemplingNy dlg(m_vindu);
    dlg.StempleKnappeJobber = false;
    dlg.FraOrdre = true;
    dlg.VelgOrdre(ordrenr);
    platform::prompts().execDialog(dlg);
}

QVariant TOrdreVinduTjenester::FinnKunde()
{
    TfrmKundeSok sok(m_vindu);
    const QVariant v = sok.Execute(L("KU_ID"));
    // Both a null value and -1 mean that no customer was chosen. They are folded into one null
    // QVariant, so the caller has a single case to test: 57 comes back as 57, -1 as null.
    return v.isNull() || v.toInt() == -1 ? QVariant() : v;
}

void TOrdreVinduTjenester::VisDekkhotell(int aktivAvtale, const QString &regnr, int bileierId)
{
    VisDekkhotellVindu().VisFraOrdre(aktivAvtale, regnr, bileierId);
}

void TOrdreVinduTjenester::AutoFrontal(const QString &)
{
    ikkeTilgjengelig(L("Auto Frontal"));
}

void TOrdreVinduTjenester::NorskBildelkatalog(const QString &)
{
    ikkeTilgjengelig(L("Norsk Bildelkatalog"));
}

void TOrdreVinduTjenester::AutoDataPkk(const QString &)
{
    ikkeTilgjengelig(L("Auto Data PKK"));
}

void TOrdreVinduTjenester::BusPekNyKontroll(const QString &regnr)
{
    OrdreBusPekNyKontroll(regnr);
}

void TOrdreVinduTjenester::EuroMekPkk(const QString &)
{
    ikkeTilgjengelig(L("EuroMek PKK"));
}

void TOrdreVinduTjenester::SokIBestillinger(const QString &regnr)
{
    // Nothing more when the purchase orders did not open.
    QAction *a = Hovedvindu ? Hovedvindu->action(L("actiBestilling")) : nullptr;
    // A disabled action would ignore trigger(), so the method stops before the number is stored
    // for a window that will not open.
    if (!a || !a->isEnabled())
        return;
    a->trigger();
    // trigger() cannot carry an argument, so the number is handed over through the shared
    // OrdreHusket state, and only after the action has run.
    OrdreHusket().RegNrSokFraOrdreTilBestilling = regnr;
}

// As with OpneVegvesenData, the :: in the body selects the free function of the same name rather
// than this method itself.
void TOrdreVinduTjenester::PostDigitalServiceBook(bool spor)
{
    ::PostDigitalServiceBook(spor);
}

// ---------------------------------------------------------------- the window's controls

namespace {

// Built anew for each action, so it works on the order module and connection of that moment. It
// gets the services as a bare pointer that the window owns, so a command must not be kept beyond
// the window. Call klar() first.
TOrdreHodeKommando kommando(TfrmOrdre *w)
{
    return TOrdreHodeKommando(*OrdreDataModule, *Maindatamodule->dbMain, w->HodeTjenester.get());
}

// An item of a menu built at each opening: a command of the current order.
QAction *kommandoPunkt(TfrmOrdre *w, QMenu *m, const QString &tekst,
                       std::function<void(TOrdreHodeKommando &)> fn)
{
    QAction *a = m->addAction(tekst);
    // The window is the connection's context, so the handler goes when the window goes. klar() is
    // asked when the item is chosen, not when the menu was built, as the two can lie apart in
    // time.
    QObject::connect(a, &QAction::triggered, w, [w, fn = std::move(fn)] {
        platform::guarded([&] {
            if (!klar())
                return;
            TOrdreHodeKommando k = kommando(w);
            fn(k);
        });
    });
    // Returned so that the caller can put more on the item, as the colour menu does with setData.
    return a;
}

void visTilstand(Ui::frmOrdre &u, const TRegnrTilstand &t)
{
    u.sbBilInfo->setText(t.BilInfoTekst);
    // An empty style sheet takes the button back to its normal look; without it the red warning of
    // one vehicle would stay for the next.
    u.sbBilInfo->setStyleSheet(
        t.BilInfoVarsel
            ? L("QToolButton#sbBilInfo { font-weight: bold; color: white; background-color: red; }")
            : QString());
    // Without a lookup the inspection text and its colour stay as they are, while the button, the
    // tyre hotel and the location are set on each call.
    if (t.Oppslag) {
        u.lNestePKK->setText(t.NestePkk);
        u.lNestePKK->setStyleSheet(t.PkkRod ? L("QLabel#lNestePKK { color: red; }")
                                            : L("QLabel#lNestePKK { color: navy; }"));
    }
    u.btnDH->setEnabled(t.DekkhotellAktiv);
    u.btnDH->setStyleSheet(t.DekkhotellRod ? L("QToolButton#btnDH { color: red; }")
                                           : L("QToolButton#btnDH { color: black; }"));
    u.lLokasjon->setText(t.Lokasjon);
}

// Workshop material computed by the program is read-only, on the button face.
void visArbeid(Ui::frmOrdre &u)
{
    const bool auto_ = u.dbcbAutoArbeid->isChecked();
    u.dbeArbeid->setReadOnly(auto_);
    QPalette p = u.dbeArbeid->palette();
    // Both colours come from the style's standard palette, not from the field's current one.
    // Switching back therefore needs no remembered colour, and repeated calls give the same
    // result.
    p.setColor(QPalette::Base, u.dbeArbeid->style()->standardPalette().color(
                                   auto_ ? QPalette::Button : QPalette::Base));
    u.dbeArbeid->setPalette(p);
}

} // namespace

void TfrmOrdre::fjernHodeKontroller()
{
    // The filter is found by the object name lagHodeKontroller gave it. Deleting it also takes it
    // off the controls it watches, and when there is none, findChild gives null and the delete
    // does nothing.
    delete findChild<QObject *>(L("hodeFilter"), Qt::FindDirectChildrenOnly);
    // Clearing or destroying the box can change its text, which would otherwise start the lookups
    // on a window being taken down.
    disconnect(ui->dbedKundensRef, &QComboBox::editTextChanged, this, nullptr);
}

void TfrmOrdre::dbedKundensRefChange(const QString &regnr)
{
    // A text change raised while the lookups run, for instance by a command that rewrites the
    // number, comes back here and is dropped; otherwise the handler would call itself.
    if (!klar() || iRegnrHandler)
        return;
    iRegnrHandler = true;
    // The destructor clears the flag on each way out, exceptions included. Were it left set, later
    // changes of the number would be ignored for the rest of the session.
    struct Slutt
    {
        ~Slutt() { iRegnrHandler = false; }
    } slutt;
    visTilstand(*ui, kommando(this).dbedKundensRefChange(regnr));
}

void TfrmOrdre::sbBilInfoClick()
{
    if (!klar())
        return;
    const TRegnrTilstand t = kommando(this).sbBilInfoClick();
    visTilstand(*ui, t);
    // Focus moves only after the command has returned and its state is shown; if the command
    // throws, it stays where it was.
    ui->dbeKm->setFocus(Qt::OtherFocusReason);
}

// To be run once per window, since a second run would add another filter, another set of menus and
// a second connection for each signal. The order module should exist by then: the connections to
// its data source are made only here.
void TfrmOrdre::lagHodeKontroller()
{
    Ui::frmOrdre &u = *ui;
    // Services put in beforehand are kept. Handlers read HodeTjenester when they run, so it can
    // also be replaced afterwards.
    if (!HodeTjenester)
        HodeTjenester = std::make_unique<TOrdreVinduTjenester>(this);
    auto *filter = new HodeFilter(this);
    filter->setObjectName(L("hodeFilter"));
    // A command of the current order, from a control's signal.
    auto kjor = [this](void (TOrdreHodeKommando::*fn)()) {
        // Turns a command method into a slot. Only the method pointer and the window are stored;
        // the command itself is made at each signal.
        return [this, fn] {
            platform::guarded([&] {
                if (!klar())
                    return;
                TOrdreHodeKommando k = kommando(this);
                (k.*fn)();
            });
        };
    };

    // The registration number.
    QComboBox *regnr = u.dbedKundensRef;
    // Upper case while typing, so that the number's handler sees each text once.
    regnr->lineEdit()->setValidator(new platform::UpperCaseValidator(regnr));
    // Enter in the field must not add the typed text to the list, which is meant to hold the
    // customer's vehicles alone.
    regnr->setInsertPolicy(QComboBox::NoInsert);
    connect(regnr, &QComboBox::editTextChanged, this,
            [this](const QString &t) { platform::guarded([&] { dbedKundensRefChange(t); }); });
    // The list holds the customer's vehicles while it is open; the item's data is the
    // number alone, which is what the field takes.
    auto fyllRegnr = [this, regnr] {
        // With the list already open, a further press must not empty and refill it under the user.
        if (!klar() || regnr->view()->isVisible())
            return;
        // The vehicles are fetched before the box is touched, so an exception here leaves both
        // text and list as they were.
        const QStringList biler = kommando(this).KundeBilregnr();
        const QString tekst = regnr->currentText();
        // clear, addItem and setCurrentIndex all change the edit text. With signals blocked and
        // the text put back at the end, merely opening the list starts no lookup. The text must be
        // restored last, because index -1 empties the field.
        const QSignalBlocker stille(regnr);
        regnr->clear();
        for (const QString &b : biler)
            regnr->addItem(b, TOrdreHodeKommando::RegnrFraListe(b));
        regnr->setCurrentIndex(-1);
        regnr->setEditText(tekst);
    };
    auto lukkRegnr = [regnr] {
        // An empty list means there is nothing to tidy up, so the text is left alone.
        if (regnr->count() == 0)
            return;
        const QString tekst = regnr->currentText();
        const QString nr = TOrdreHodeKommando::RegnrFraListe(tekst);
        {
            // Emptying the list is kept silent, and the text is put back before signals are let
            // through again.
            const QSignalBlocker stille(regnr);
            regnr->clear();
            regnr->setEditText(tekst);
        }
        // Set with signals on, so that dbedKundensRefChange runs with the number alone in place of
        // the longer list text. When the two are equal nothing is set and no extra lookup follows.
        if (nr != tekst)
            regnr->setEditText(nr);
    };
    // The view's parent is the pop-up frame of the list; its Hide event tells that the list has
    // closed, whether by a choice or by Escape.
    QWidget *regnrListe = regnr->view()->parentWidget();
    regnr->installEventFilter(filter);
    regnrListe->installEventFilter(filter);

    // The employee list offers only those who have not left while it is open.
    QComboBox *ansatt = u.dblcOR_AN_ID;
    auto aapneAnsatt = [this, ansatt] {
        if (!klar() || ansatt->view()->isVisible())
            return;
        // Run before tblAnsatt is read, as the rows found there afterwards decide who is offered.
        kommando(this).dblcOR_AN_IDDropDown();
        QSet<QString> aktive;
        if (platform::Dataset *t = Maindatamodule->tblAnsatt; t && t->isActive()) {
            Field &id = t->fieldByName(L("AN_ID"));
            for (int r = 0; r < t->rowCount(); ++r)
                aktive.insert(t->valueAt(r, id).toString());
        }
        if (auto *lv = qobject_cast<QListView *>(ansatt->view()))
            for (int i = 0; i < ansatt->count(); ++i) {
                const QVariant v = ansatt->itemData(i);
                // Rows are hidden, not removed, so an order whose employee has left still shows
                // the name. With the ids 3 and 7 in the table, the item with 5 is hidden, 7 stays,
                // and so does a blank item without an id. Ids are compared as text, so a
                // difference in number type does not matter.
                lv->setRowHidden(i, v.isValid() && !v.isNull() && !aktive.contains(v.toString()));
            }
    };
    auto lukkAnsatt = [this, ansatt] {
        if (klar())
            kommando(this).dblcOR_AN_IDCloseUp();
        // The rows are shown again even when klar() is false, so no item stays hidden after the
        // list has closed.
        if (auto *lv = qobject_cast<QListView *>(ansatt->view()))
            for (int i = 0; i < ansatt->count(); ++i)
                lv->setRowHidden(i, false);
    };
    QWidget *ansattListe = ansatt->view()->parentWidget();
    ansatt->installEventFilter(filter);
    ansattListe->installEventFilter(filter);

    // The next inspection: a click opens the road authority's page.
    u.lNestePKK->setCursor(Qt::PointingHandCursor);
    u.lNestePKK->installEventFilter(filter);
    // The appointment button's hint lists the order's appointments.
    u.tbtnAvtale->installEventFilter(filter);

    // The filter sees an event before the control does, so a list is filled or narrowed before the
    // box opens it. The widgets are captured by value, while u refers to the window's own ui
    // object, not to a local copy.
    filter->fn = [=, this, &u](QObject *w, QEvent *e) {
        if (w == regnr && aapnerListe(e)) {
            fyllRegnr();
        } else if (w == regnrListe && e->type() == QEvent::Hide) {
            // After the choice, which the box reports once its list is closed.
            QMetaObject::invokeMethod(
                this, [lukkRegnr] { platform::guarded(lukkRegnr); }, Qt::QueuedConnection);
        } else if (w == ansatt && aapnerListe(e)) {
            aapneAnsatt();
        } else if (w == ansattListe && e->type() == QEvent::Hide) {
            lukkAnsatt();
        } else if (w == u.lNestePKK && e->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            HodeTjenester->OpneVegvesenData(regnr->currentText());
        } else if (w == u.tbtnAvtale && e->type() == QEvent::Enter && klar()) {
            // Worked out as the pointer enters, before Qt shows the tip, so the hint follows the
            // order now in the window.
            u.tbtnAvtale->setToolTip(kommando(this).tbtnAvtaleHint());
        }
        // No event is consumed; the controls must still open their lists and handle their clicks.
        return false;
    };

    connect(u.sbBilInfo, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { sbBilInfoClick(); }); });

    // The pop-up menu of the number and the mileage.
    pmEndreOrdre = new QMenu(this);
    pmEndreOrdre->setObjectName(L("pmEndreOrdre"));
    auto punkt = [this](const char *name, const QString &text) {
        QAction *a = pmEndreOrdre->addAction(text);
        a->setObjectName(L(name));
        return a;
    };
    QAction *endreRegnr = punkt("miEndreRegnr", L("Endre regnr"));
    QAction *autoFrontal = punkt("pmiAutoFrontal", L("Auto Frontal..."));
    QAction *nbk = punkt("pmiNBK", L("Norsk Bildelkatalog..."));
    QAction *autoData = punkt("pmiPkk", L("Auto Data PKK"));
    QAction *busPek = punkt("pmiBUSpek", L("BUSPek ny kontroll"));
    QAction *euroMek = punkt("EuroMekPKK1", L("EuroMek PKK"));
    QAction *kopier = punkt("miKopierRegnr", L("Kopier regnr"));
    QAction *sokBest = punkt("mSokIBest", S("Søk i bestillinger på:"));
    auto *kundeRegnr = new QMenu(S("Regnr. på denne kunden"), pmEndreOrdre);
    kundeRegnr->setObjectName(L("miRegnrKunde"));
    // The submenu's entry is an action of its own: that action is shown or hidden, while the items
    // are put into kundeRegnr.
    QAction *kundeRegnrPunkt = pmEndreOrdre->addMenu(kundeRegnr);
    kundeRegnrPunkt->setObjectName(L("miRegnrPaaKunden"));
    QAction *servicebok = punkt("miSendTilServicebok", L("Send til Elektronisk serivebok"));

    connect(pmEndreOrdre, &QMenu::aboutToShow, this, [=, this] {
        platform::guarded([&] {
            if (!klar())
                return;
            const QString exe = Installasjon().sAutoFrontalExeFile.trimmed();
            // The command decides from two facts it is given: that the configured program file
            // exists and that the parts catalogue is ready. An empty path is tested first and
            // counts as no program.
            const TEndreOrdreMeny m =
                kommando(this).pmEndreOrdreMeny(!exe.isEmpty() && QFileInfo::exists(exe),
                                                Maindatamodule && Maindatamodule->NBKKatalogKlar());
            endreRegnr->setVisible(m.EndreRegnrSynlig);
            endreRegnr->setEnabled(m.EndreRegnrAktiv);
            for (QAction *a : {autoFrontal, nbk, autoData, busPek, euroMek})
                a->setVisible(m.VerkstedtjenesterSynlig);
            autoFrontal->setEnabled(m.AutoFrontalAktiv);
            nbk->setEnabled(m.NbkAktiv);
            autoData->setEnabled(m.AutoDataPkkAktiv);
            busPek->setEnabled(m.BusPekAktiv);
            euroMek->setEnabled(m.EuroMekAktiv);
            sokBest->setVisible(m.SokBestillingerSynlig);
            sokBest->setText(m.SokBestillingerTekst);
            // clear() also deletes the items the menu owns, and their handlers with them, so
            // reopening does not pile up old numbers.
            kundeRegnr->clear();
            // Each item captures its own copy of the text, because m is gone by the time the user
            // chooses.
            for (const QString &c : m.RegnrKunde) {
                kommandoPunkt(this, kundeRegnr, c,
                              [c](TOrdreHodeKommando &k) { k.RegnrKundeValgt(c); });
            }
            kundeRegnrPunkt->setVisible(m.RegnrKundeSynlig);
        });
    });
    // Read at the click, so the services get the number then in the field, stored or not.
    auto tekst = [regnr] { return regnr->currentText(); };
    connect(endreRegnr, &QAction::triggered, this, [] {
        platform::guarded([] {
            if (!klar())
                return;
            TOrdreDataModule &m = *OrdreDataModule;
            m.EditOrdreAfterInvoice();
            // A row left in edit mode is not read again, so that edit stays as it is.
            if (m.tblOrdre->isActive() && !m.tblOrdre->isEmpty() && !m.tblOrdre->isEditing())
                m.tblOrdre->refreshRecord();
        });
    });
    const std::pair<QAction *, void (TOrdreHodeTjenester::*)(const QString &)> tjenester[] = {
        {autoFrontal, &TOrdreHodeTjenester::AutoFrontal},
        {nbk, &TOrdreHodeTjenester::NorskBildelkatalog},
        {autoData, &TOrdreHodeTjenester::AutoDataPkk},
        {busPek, &TOrdreHodeTjenester::BusPekNyKontroll},
        {euroMek, &TOrdreHodeTjenester::EuroMekPkk},
        {sokBest, &TOrdreHodeTjenester::SokIBestillinger}};
    // The method pointer is copied into the handler, since the table is a local that is gone when
    // an item is chosen. The call goes through the interface, so replaced services are reached as
    // well.
    for (const auto &[a, fn] : tjenester)
        connect(a, &QAction::triggered, this, [this, tekst, fn = fn] {
            platform::guarded([&] { (HodeTjenester.get()->*fn)(tekst()); });
        });
    // The tool bar's inspection button runs the menu item's handler.
    connect(u.btnBus, &QToolButton::clicked, this, [this, tekst] {
        platform::guarded([&] {
            if (klar())
                HodeTjenester->BusPekNyKontroll(tekst());
        });
    });
    // The service checklist: one handler for both buttons, the installation decides.
    for (QToolButton *b : {u.btnServiceSvendsen, u.btnServiceMolvex}) {
        b->setToolTip(S("Service skjema"));
        connect(b, &QToolButton::clicked, this, [this] {
            platform::guarded([this] {
                if (klar())
                    VisServiceSkjema(this);
            });
        });
    }
    connect(kopier, &QAction::triggered, this, [regnr] {
        platform::guarded([&] {
            // The selection only shows the user what was taken; the clipboard gets the whole text
            // whatever was marked before.
            regnr->lineEdit()->selectAll();
            QApplication::clipboard()->setText(regnr->currentText());
        });
    });
    connect(servicebok, &QAction::triggered, this,
            [this] { platform::guarded([this] { HodeTjenester->PostDigitalServiceBook(true); }); });
    // The line edit inside the box gets its own right clicks and would otherwise show the standard
    // edit menu, so it is set up beside the box.
    for (QWidget *w : std::initializer_list<QWidget *>{regnr, regnr->lineEdit(), u.dbeKm}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position is relative to the widget that was clicked, hence the mapping through w and
        // not through the window.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { pmEndreOrdre->popup(w->mapToGlobal(p)); });
    }

    // Appointments: the book, the list of the order's appointments and their colour.
    connect(u.tbtnAvtale, &QToolButton::clicked, this, kjor(&TOrdreHodeKommando::tbtnAvtaleClick));
    pmAlleAvtaler = new QMenu(this);
    pmAlleAvtaler->setObjectName(L("pmAlleAvtaler"));
    connect(pmAlleAvtaler, &QMenu::aboutToShow, this, [this] {
        platform::guarded([this] {
            // Emptied before klar() is asked, so without an order module the menu shows no
            // appointments from an earlier opening.
            pmAlleAvtaler->clear();
            if (!klar())
                return;
            for (const QString &c : kommando(this).AlleAvtaler()) {
                kommandoPunkt(this, pmAlleAvtaler, c,
                              [c](TOrdreHodeKommando &k) { k.AvtaleValgt(c); });
            }
        });
    });
    for (QWidget *w : std::initializer_list<QWidget *>{u.tbtnAvtale, u.dbtAvtaledato}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { pmAlleAvtaler->popup(w->mapToGlobal(p)); });
    }
    pmAvtaleFarger = new QMenu(this);
    pmAvtaleFarger->setObjectName(L("pmAvtaleFarger"));
    connect(pmAvtaleFarger, &QMenu::aboutToShow, this, [this] {
        platform::guarded([this] {
            pmAvtaleFarger->clear();
            if (!klar())
                return;
            for (const TAvtaleFarge &f : kommando(this).AvtaleFarger()) {
                // Copied out of the list element, which does not outlive the loop. The handler
                // uses this copy; the same code is also put on the item as its data.
                const int kode = f.Fargekode;
                kommandoPunkt(this, pmAvtaleFarger, f.Fargetekst, [kode](TOrdreHodeKommando &k) {
                    k.AvtaleFargeValgt(kode);
                })->setData(kode);
            }
        });
    });
    u.pnlAvtaleFarge->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u.pnlAvtaleFarge, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmAvtaleFarger->popup(ui->pnlAvtaleFarge->mapToGlobal(p)); });
    u.pnlAvtaleFarge->setToolTip(S("Høyreklikk for å velge farge på ordrens avtaler"));

    // The switches.
    connect(u.cbInternfaktura, &QCheckBox::clicked, this, [this](bool ticked) {
        // The clicked signal comes from the user alone, so showing another order, which sets the
        // box by program, does not run the command.
        platform::guarded([&] {
            if (klar())
                kommando(this).cbInternfakturaClick(ticked);
        });
    });
    // After the field's own binding has shown the record (it sets the read-only state).
    auto arbeid = [this] { platform::guarded([this] { visArbeid(*ui); }); };
    // Here toggled is used instead of clicked, because the field's state must follow the box also
    // when the program changes it.
    connect(u.dbcbAutoArbeid, &QCheckBox::toggled, this, arbeid);
    // Slots run in the order they were connected, so the field's own binding must be connected
    // before these two, or it would set the read-only state last.
    if (OrdreDataModule) {
        connect(OrdreDataModule->dsOrdre, &platform::DataSource::dataChanged, this, arbeid);
        connect(OrdreDataModule->dsOrdre, &platform::DataSource::stateChanged, this, arbeid);
    }
    // Sets the field for the state at start, before any signal has come.
    visArbeid(u);
    // The signal comes on Enter as well as when the field loses focus, so the command can run
    // while the cursor is still in the field.
    connect(u.dbeArbeid, &QLineEdit::editingFinished, this,
            kjor(&TOrdreHodeKommando::dbeArbeidExit));

    // The time clock, the for-customer search and the tyre hotel.
    connect(u.sbStempling, &QToolButton::clicked, this,
            kjor(&TOrdreHodeKommando::sbStemplingClick));
    connect(u.sbForKunde, &QToolButton::clicked, this, kjor(&TOrdreHodeKommando::sbForKundeClick));
    // Reached only while visTilstand has the button enabled, that is, when the last state shown
    // had DekkhotellAktiv set.
    connect(u.btnDH, &QToolButton::clicked, this, kjor(&TOrdreHodeKommando::btnDHClick));

    // The key cabinet: the left button reserves a drawer, the right one releases one.
    u.btnSharebox->setIcon(OrdreSharebox::Ikon());
    connect(u.btnSharebox, &QToolButton::clicked, this, [] {
        platform::guarded([] {
            if (klar())
                OrdreSharebox::Reserver();
        });
    });
    // A right click does not emit clicked; with this policy it arrives as
    // customContextMenuRequested, which keeps reserving and releasing apart.
    u.btnSharebox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u.btnSharebox, &QWidget::customContextMenuRequested, this,
            [] { platform::guarded([] { OrdreSharebox::Tilbakestill(); }); });
}
