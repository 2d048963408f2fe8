/*
 * Builds a context menu of canned texts from the table beskjed and pastes the chosen one into the
 * field it was opened on. KobleBeskjedmeny ties a field's context menu request to ByggBeskjedmeny,
 * which keeps one menu per window and has pmBeskjedPopup rebuild it at each opening. That step
 * also records the field and its form, and the later clicks look the pair up in kMaal to learn
 * whether the field is a target and what to do before pasting. The text travels by the clipboard.
 */
#include "shared/Beskjedmeny.h"

#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTextEdit>

#include <functional>
#include <vector>

namespace {

// What must happen before the paste: the first two put a table into edit mode, the third moves the
// cursor to the start, the last does nothing.
enum class Forberedelse { Ordre, MotorvognInfo, MarkorForrest, Ingen };

struct Maal
{
    const char *form;
    const char *control;
    Forberedelse forberedelse;
};

// The fields the canned texts are pasted into, and what is done first.
const Maal kMaal[] = {
    {"frmOrdre", "dbmTekstFaktura", Forberedelse::Ordre},
    {"frmOrdre", "dbmTekstOrdre", Forberedelse::Ordre},
    {"frmOrdre", "dbmTekstTilbud", Forberedelse::Ordre},
    {"frmOrdre", "dbmTekstIntern", Forberedelse::Ordre},
    {"frmRedigerAvtale", "dbmFritekst", Forberedelse::Ordre},
    {"frmMotorvognDetaljer", "dbmInfo", Forberedelse::MotorvognInfo},
    {"frmMotorvognTillegg", "dbmInfo", Forberedelse::MotorvognInfo},
    {"frmNySMS", "mMelding", Forberedelse::MarkorForrest},
    {"frmVelgEpostAdresse", "memMelding", Forberedelse::Ingen},
};

const Maal *finnMaal(const QString &form, const QString &control)
{
    for (const Maal &m : kMaal)
        if (form == QLatin1String(m.form) && control == QLatin1String(m.control))
            return &m;
    return nullptr;
}

// Here mor is the row's own id and datter the id of the row it hangs under: a row with mor 7 and
// datter 5 is a child of the row with mor 5.
struct Rad
{
    int mor = 0;
    QVariant datter;
    QString tekst;
};

std::vector<Rad> lesBeskjeder()
{
    std::vector<Rad> rader;
    // Without a database the list is empty, and the menu then holds just the copy and paste
    // entries.
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return rader;
    QSqlQuery q = Maindatamodule->dbMain->exec(QStringLiteral(
        "select bs_mor_id, bs_datter_id, bs_beskjed from beskjed order by bs_mor_id"));
    while (q.next())
        rader.push_back({q.value(0).toInt(), q.value(1), q.value(2).toString()});
    return rader;
}

bool toppniva(const Rad &r)
{
    // A row that names no parent, or names itself, stands at the top. The lookup of children
    // leaves out the self-reference, so such a row is not placed under itself as well.
    return r.datter.isNull() || r.datter.toInt() == r.mor;
}

// The three editor classes share no base class with these editing calls, so op is a generic
// callable that must compile for all of them. Other widgets, and null, are passed over.
template <typename F> void medTekstfelt(QWidget *w, F &&op)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        op(p);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        op(t);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        op(e);
}

void markorForrest(QWidget *w)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->moveCursor(QTextCursor::Start);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->moveCursor(QTextCursor::Start);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setCursorPosition(0);
}

void tilRedigering(platform::Dataset *d)
{
    // An open table that has a row and is not yet being edited is switched; a new order in the
    // middle of its entry is left in its state.
    if (d && d->isActive() && !d->isEmpty() && !d->isEditing())
        d->edit();
}

} // namespace

TpmBeskjed::TpmBeskjed(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("pmBeskjed"));
}

QString TpmBeskjed::EierSkjema(const QWidget *control)
{
    // The search starts at the parent, so the field's own name does not count, and the nearest
    // ancestor named "frm..." wins.
    for (const QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("frm")))
            return w->objectName();
    return QString();
}

bool TpmBeskjed::ErMaal(const QString &form, const QString &control)
{
    return finnMaal(form, control) != nullptr;
}

bool TpmBeskjed::senderIsTarget() const
{
    return sComponentSender && ErMaal(sComponentOwner, sComponentSender->objectName());
}

QString TpmBeskjed::FyllInn(const QString &tekst)
{
    QString s = tekst;
    TOrdreDataModule *o = OrdreDataModule;
    if (!o)
        return s;
    // With no current row the placeholder stays in the text as written, and the same holds for
    // <REGNR> below.
    if (o->memOrdreTotal && o->memOrdreTotal->isActive() && !o->memOrdreTotal->isEmpty()) {
        // "0.00" with the decimal separator of the shop's number format, no grouping.
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        // A total of 1234.5 is written as "1234,50" where the locale has a decimal comma.
        const double total =
            o->memOrdreTotal->fieldByName(QStringLiteral("SUM_INKL_MVA")).asFloat();
        s.replace(QStringLiteral("<ordretotal>"), loc.toString(total, 'f', 2), Qt::CaseInsensitive);
    }
    if (o->tblOrdre && o->tblOrdre->isActive() && !o->tblOrdre->isEmpty())
        s.replace(QStringLiteral("<REGNR>"),
                  o->tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString(),
                  Qt::CaseInsensitive);
    return s;
}

void TpmBeskjed::pmBeskjedPopup(QWidget *sender)
{
    // Both are set before the entries are built, since the click handlers read them later to find
    // the target.
    sComponentSender = sender;
    sComponentOwner = EierSkjema(sender);
    clear();
    const std::vector<Rad> rader = lesBeskjeder();
    // Children: the rows whose parent is the row, never the row itself.
    auto barn = [&](const Rad &r) {
        std::vector<const Rad *> out;
        for (const Rad &b : rader)
            if (!b.datter.isNull() && b.datter.toInt() == r.mor && b.mor != r.mor)
                out.push_back(&b);
        return out;
    };
    std::function<void(QMenu *, const Rad &, int)> leggTil = [&](QMenu *meny, const Rad &r,
                                                                 int niva) {
        const QString tekst = FyllInn(r.tekst);
        QString caption = tekst;
        // A single "&" in a menu caption marks a shortcut key and would not be shown. The text to
        // paste keeps its single sign.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The menu goes three levels deep. A row at level 3 becomes a plain entry even if it has
        // children, which also bounds the recursion whatever the rows refer to.
        const std::vector<const Rad *> under = niva < 3 ? barn(r) : std::vector<const Rad *>();
        if (under.empty()) {
            QAction *a = meny->addAction(caption);
            a->setData(tekst);
            // The text is captured by value, because the rows are gone when the entry is clicked.
            connect(a, &QAction::triggered, this,
                    [this, tekst] { platform::guarded([&] { pmBeskjedItemClick(tekst); }); });
            return;
        }
        // A row with children becomes a submenu and cannot itself be chosen.
        QMenu *sub = meny->addMenu(caption);
        for (const Rad *b : under)
            leggTil(sub, *b, niva + 1);
    };
    for (const Rad &r : rader)
        if (toppniva(r))
            leggTil(this, r, 1);
    addSeparator();
    QAction *kopier = addAction(QStringLiteral("Kopier"));
    kopier->setObjectName(QStringLiteral("pmBeskjedKopier"));
    connect(kopier, &QAction::triggered, this,
            [this] { platform::guarded([this] { pmBeskjedKopierClick(); }); });
    QAction *limInn = addAction(QStringLiteral("Lim inn"));
    limInn->setObjectName(QStringLiteral("pmBeskjedLimInn"));
    connect(limInn, &QAction::triggered, this,
            [this] { platform::guarded([this] { pmBeskjedLimInnClick(); }); });
}

void TpmBeskjed::pmBeskjedItemClick(const QString &tekst)
{
    // "Hei" goes to the clipboard as "Hei", a blank and a line break, so a following text starts
    // on a new line. This happens before the target check: where the field is no target, the text
    // is still there for pasting by hand.
    QGuiApplication::clipboard()->setText(tekst + QStringLiteral(" \n"));
    const Maal *m =
        sComponentSender ? finnMaal(sComponentOwner, sComponentSender->objectName()) : nullptr;
    if (m) {
        switch (m->forberedelse) {
        case Forberedelse::Ordre:
            if (OrdreDataModule)
                tilRedigering(OrdreDataModule->tblOrdre);
            break;
        // The vehicle table stays in edit mode afterwards, as the storing at the end concerns the
        // order table alone.
        case Forberedelse::MotorvognInfo:
            if (Maindatamodule)
                tilRedigering(Maindatamodule->tblMotorvognInfo);
            break;
        // Puts the canned text in front of what is already written, not at the clerk's cursor.
        case Forberedelse::MarkorForrest:
            markorForrest(sComponentSender);
            break;
        case Forberedelse::Ingen:
            break;
        }
        medTekstfelt(sComponentSender, [](auto *f) { f->paste(); });
    }
    platform::Dataset *ordre = OrdreDataModule ? OrdreDataModule->tblOrdre : nullptr;
    // Does not depend on the target: an order already being edited is also stored after a choice
    // made in another field.
    if (!ordre || !ordre->isEditing())
        return;
    // A new order without a customer cannot be stored yet: storing it now would drop the
    // untouched inquiry, text and all, or refuse it. It stays open for the clerk.
    const platform::Field &kunde = ordre->fieldByName(QStringLiteral("OR_KU_ID"));
    if (ordre->state() == platform::DatasetState::Insert &&
        (kunde.isNull() || kunde.asInteger() < 1))
        return;
    ordre->post();
}

void TpmBeskjed::pmBeskjedKopierClick()
{
    if (!senderIsTarget())
        return;
    // Takes the whole text whatever part was marked, and leaves all of it marked.
    medTekstfelt(sComponentSender, [](auto *f) {
        f->selectAll();
        f->copy();
    });
}

void TpmBeskjed::pmBeskjedLimInnClick()
{
    // Pastes at the cursor, without the preparation and storing that a canned text gets.
    if (senderIsTarget())
        medTekstfelt(sComponentSender, [](auto *f) { f->paste(); });
}

TpmBeskjed *ByggBeskjedmeny(QWidget *tekstfelt)
{
    if (!tekstfelt)
        return nullptr;
    // The menu belongs to the window and goes with it. Fields of one window share it, so its
    // recorded field is the one it was last opened on. The name searched for must match the one
    // set in the constructor.
    QWidget *vindu = tekstfelt->window();
    auto *meny =
        vindu->findChild<TpmBeskjed *>(QStringLiteral("pmBeskjed"), Qt::FindDirectChildrenOnly);
    if (!meny)
        meny = new TpmBeskjed(vindu);
    meny->pmBeskjedPopup(tekstfelt);
    return meny;
}

void KobleBeskjedmeny(QWidget *tekstfelt)
{
    if (!tekstfelt)
        return;
    tekstfelt->setContextMenuPolicy(Qt::CustomContextMenu);
    // The field is also the context of the connection, which therefore ends with it, and the
    // captured pointer is not used afterwards. Call this once per field, as a second call would
    // add a second connection.
    QObject::connect(tekstfelt, &QWidget::customContextMenuRequested, tekstfelt, [tekstfelt] {
        platform::guarded([&] {
            if (TpmBeskjed *m = ByggBeskjedmeny(tekstfelt))
                m->popup(QCursor::pos());
        });
    });
}
