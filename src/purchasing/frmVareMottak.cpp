/*
 * Registers received goods: a header document, its lines in a grid, and a button that books the
 * document through the data module. Typed cells go into the line dataset, and lagreLinje is the
 * common gate that posts a pending line before the window navigates, books, prints labels or adds
 * a line. Header changes come back through the data source callbacks to visHode, which refreshes
 * the texts and locks the window once the document status is above 0. The window is a single
 * instance that registers itself in frmVareMottak; actiVaremottakExecute and VisVaremottak create
 * it when needed, choose the document and dock it.
 */
#include "purchasing/frmVareMottak.h"
#include "ui_frmVareMottak.h"

#include "articles/VareDatamodule.h"
#include "articles/frmVareSok.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/uppercasevalidator.h"
#include "purchasing/frmBestilling.h"
#include "shared/Handterminal.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

using namespace platform;

TfrmVareMottak *frmVareMottak = nullptr;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Column numbers of the grid. They index kKolonner and the model columns built from it, so the
// enum and the table must be kept in the same order; kAntallKolonner stays last because it is the
// count.
enum Kol { kVarenummer, kVare, kAktiv, kIOrdre, kAltMottatt, kAntall, kLokasjon, kAntallKolonner };

// One grid column: dataset field, header text, whether it may be edited, and width in pixels.
struct Kolonne
{
    const char *felt;
    const char *tekst;
    bool redigerbar;
    int bredde;
};

const Kolonne kKolonner[kAntallKolonner] = {
    {"VML_VA_ID", "Varenummer", true, 140},
    {"Vare", "Vare", false, 380},
    {"va_aktiv", "Aktiv", false, 50},
    {"IOrdre", "I Ordre", false, 70},
    {"AltMottatt", "Sum tidligere mottatt", false, 140},
    {"VML_MOTTAK_ANTALL", "Antall mottatt", true, 130},
    {"Lokasjon", "Lokasjon", true, 100},
};

// What may be typed in (nothing on a booked document) and the big bold quantity.
class Linjekolonner : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Set by visHode when the shown document is booked; the grid then refuses editing in every
    // column.
    bool laast = false;
    // The grid's own font, from which the larger quantity font is derived.
    QFont grunn;
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        // The range test comes before the table lookup, so a column outside kKolonner is read-only
        // and never indexes past the array.
        if (laast || index.column() < 0 || index.column() >= kAntallKolonner ||
            !kKolonner[index.column()].redigerbar)
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole && index.column() == kAntall) {
            QFont font = grunn;
            // A font sized in pixels reports a point size of -1. It is left at its size and only
            // made bold; a 9 point font becomes 12 point bold.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() + 3);
            font.setBold(true);
            return font;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

class StoreBokstaver : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // The limits apply to the article number alone: the validator deals with capitals and the
        // text stops at 30 characters. Other columns keep the standard editor.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && index.column() == kVarenummer) {
            e->setValidator(new UpperCaseValidator(e));
            e->setMaxLength(30);
        }
        return w;
    }
};

} // namespace

// Grid helpers kept out of the header. The model and the proxy are children of the window and are
// deleted by Qt, not by this struct.
struct TfrmVareMottak::Private
{
    DatasetModel *model = nullptr;
    Linjekolonner *kolonner = nullptr;
    QString lokasjonFoer;
};

TfrmVareMottak::TfrmVareMottak(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmVareMottak), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmVareMottak"));
    setWindowTitle(S("Varemottak"));
    ui->setupUi(clientArea());
    // The data module must exist before the lines below, which copy its dataset pointers. Those
    // pointers are borrowed and end with m_dm.
    m_dm = std::make_unique<TVareMottak>();
    tblVaretemottakhode = m_dm->tblVaretemottakhode;
    tblVareMottakLinje = m_dm->tblVareMottakLinje;
    dsourceMain = m_dm->dsVareMottakLinje;
    PKFieldName = QStringLiteral("VML_ID");
    DisplayFieldName = QStringLiteral("VML_ID");

    // Default article search. It is a replaceable function, and Find treats "-1" or an empty text
    // from it as no choice.
    FindItem = [this] {
        TfrmVareSok sok(this);
        return sok.Execute(QStringLiteral("VA_ID")).toString();
    };
    Etikettfil = [] { return Installasjon().FormularPath + QStringLiteral("Vareetikett.VET"); };

    // The departments, by name.
    if (Maindatamodule && Maindatamodule->qryAvdeling) {
        Dataset *a = Maindatamodule->qryAvdeling;
        if (!a->isActive())
            guarded([a] { a->open(); });
        if (a->isActive()) {
            Field *id = a->findField(QStringLiteral("AV_KU_ID"));
            Field *navn = a->findField(QStringLiteral("Kundenavn"));
            // Without an id field the loop ends at once and the list stays empty. Without a name
            // field the id itself is shown; the id is in both cases the item data that visHode
            // searches for.
            for (int r = 0; id && r < a->rowCount(); ++r)
                ui->lcLager->addItem(navn ? a->valueAt(r, *navn).toString().trimmed()
                                          : a->valueAt(r, *id).toString(),
                                     a->valueAt(r, *id));
        }
    }
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so showing
    // another document does not write its department back. The header is posted before the lines
    // are read again, so that they are read against the stored department.
    connect(ui->lcLager, &QComboBox::activated, this, [this](int i) {
        guarded([&] {
            Dataset *h = tblVaretemottakhode;
            if (!h->isActive() || h->isEmpty() || m_dm->Status() > 0)
                return;
            if (!h->isEditing())
                h->edit();
            h->fieldByName(QStringLiteral("VM_AV_KU_ID")).setValue(ui->lcLager->itemData(i));
            h->post();
            tblVareMottakLinje->refresh();
        });
    });
    connect(ui->btnOppdater, &QPushButton::clicked, this, [this] { guarded([this] { btnOppdaterClick(); }); });
    // Wraps a navigation button. The pending line and then the header are posted before the step
    // f. If a post throws, the lambda is left before f runs and the window stays on the same
    // document.
    auto nav = [this](QAbstractButton *b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, [this, f] {
            guarded([&] {
                lagreLinje();
                if (tblVaretemottakhode->isEditing())
                    tblVaretemottakhode->post();
                f();
            });
        });
    };
    nav(ui->nbFirst, [this] { tblVaretemottakhode->first(); });
    nav(ui->nbPrior, [this] { tblVaretemottakhode->prior(); });
    nav(ui->nbNext, [this] { tblVaretemottakhode->next(); });
    nav(ui->nbLast, [this] { tblVaretemottakhode->last(); });
    nav(ui->nbDelete, [this] {
        if (!tblVaretemottakhode->isEmpty())
            tblVaretemottakhode->deleteRecord();
    });

    // The lines take the room the header does not need.
    ui->layMain->setStretchFactor(ui->dbgTellelinjeNy, 1);
    // An empty extra row below the header fields takes the spare height, which keeps the fields
    // together at the top.
    ui->layHode->setRowStretch(ui->layHode->rowCount(), 1);

    setupGrid();
    setupMenus();
    VisTekster(false);

    // Installed before Open, so the header is also refreshed by the first load and by the later
    // moves between documents.
    m_dm->dsVaretemottakhode->onDataChange = [this](DataSource &, Field *) { visHode(); };
    m_dm->dsVaretemottakhode->onStateChange = [this](DataSource &) { visHode(); };

    frmVareMottak = this;
    // When a constructor throws, its destructor does not run, so the global pointer and ui are
    // cleaned up here. Setting ui to null matters too: m_dm is destroyed afterwards with its
    // callbacks still set, and visHode returns at once on a null ui.
    try {
        m_dm->Open();
        tblVaretemottakhode->last();
        visHode();
        TfrmGeneric::FormCreate();
    } catch (...) {
        frmVareMottak = nullptr;
        delete ui;
        ui = nullptr;
        throw;
    }
}

TfrmVareMottak::~TfrmVareMottak()
{
    if (frmVareMottak == this)
        frmVareMottak = nullptr;
    // Taking down goes in order: the grid signals and the header callbacks are cut first, then the
    // data module goes, and ui last. Otherwise closing the datasets could call back into widgets
    // that are being deleted.
    if (d->kolonner)
        d->kolonner->disconnect(this);
    if (m_dm) {
        m_dm->dsVaretemottakhode->onDataChange = nullptr;
        m_dm->dsVaretemottakhode->onStateChange = nullptr;
    }
    d->model = nullptr;
    m_dm.reset();
    delete ui;
}

// Builds the chain from line dataset to grid: DatasetModel gives the rows, Linjekolonner adds the
// editing rules and the quantity font, and StoreBokstaver makes the editors. Needs m_dm and ui to
// be in place.
void TfrmVareMottak::setupGrid()
{
    QTableView *g = ui->dbgTellelinjeNy;
    d->model = new DatasetModel(m_dm->dsVareMottakLinje, this);
    QStringList felt;
    for (const Kolonne &k : kKolonner)
        felt << QString::fromLatin1(k.felt);
    // The fields go in kKolonner's order, which is what makes the enum values valid as column
    // numbers.
    d->model->setColumns(felt);
    for (const Kolonne &k : kKolonner)
        tblVareMottakLinje->declareField(QString::fromLatin1(k.felt))
            .setDisplayLabel(QString::fromUtf8(k.tekst));
    d->kolonner = new Linjekolonner(this);
    d->kolonner->grunn = g->font();
    d->kolonner->setSourceModel(d->model);
    g->setModel(d->kolonner);
    g->setItemDelegate(new StoreBokstaver(g));
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    g->verticalHeader()->setDefaultSectionSize(24);
    g->verticalHeader()->hide();
    // Sets widths and hides the earlier-received column for a document without a purchase order.
    // It runs once now and again after each model reset. It does nothing while the header has
    // fewer sections than the enum names.
    auto bredder = [this] {
        if (!ui)
            return;
        QTableView *g = ui->dbgTellelinjeNy;
        if (g->horizontalHeader()->count() < kAntallKolonner)
            return;
        for (int i = 0; i < kAntallKolonner; ++i)
            g->setColumnWidth(i, kKolonner[i].bredde);
        g->setColumnHidden(kAltMottatt, m_dm->BeId() <= 0);
    };
    bredder();
    connect(d->kolonner, &QAbstractItemModel::modelReset, this, bredder);
    g->installEventFilter(this);
    connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // This hint means that the edit was abandoned, so there is nothing to store.
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    return;
                // The save waits for the event loop, so the view has finished closing the editor
                // before the line is posted and perhaps read again.
                QTimer::singleShot(0, this, [this] { guarded([this] { lagreLinje(); }); });
            });
    // Makes the dataset's current row follow the grid cursor. The methods that read fields from
    // tblVareMottakLinje depend on this to act on the marked line.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                guarded([&] {
                    if (cur.isValid())
                        d->model->setCurrentRow(cur.row());
                });
            });
    connect(g, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // The name column is not editable, so the double click is free to open the cost price
        // dialog here.
        if (i.column() == kVare)
            guarded([this] { KostprisDblClick(); });
    });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // For a scroll area the point is given in viewport coordinates, so it is mapped from the
        // viewport and not from the grid.
        guarded([&] { pmLinjer->popup(ui->dbgTellelinjeNy->viewport()->mapToGlobal(p)); });
    });
}

void TfrmVareMottak::setupMenus()
{
    pmLinjer = new QMenu(this);
    pmLinjer->setObjectName(QStringLiteral("pmLinjer"));
    // Adds one action to the line menu. The action is passed as a reference to the member pointer,
    // so the members are filled here and visHode can later enable or disable the terminal import.
    auto add = [this](QAction *&a, const char *name, const char *tekst, std::function<void()> f) {
        a = pmLinjer->addAction(QString::fromUtf8(tekst));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [f] { guarded(f); });
    };
    add(actiLesTerminal, "actiLesTerminal", "Les inn fra Casio DTX5 handterminal",
        [this] { LesInnFraHandterminal(); });
    add(actiAapneVare, "actiAapneVare", "Åpne Varen i varekartoteket",
        [this] { actiAapneVareExecute(); });
    add(actiEtikettPrLinje, "actiEtikettPrLinje", "Skriv ut en vareetikett pr. linje",
        [this] { SkrivEtiketter(false); });
    add(actiEtikettPrMottatt, "actiEtikettPrMottatt",
        "Skriv ut en vareetikett pr. mottatt pr. linje", [this] { SkrivEtiketter(true); });
}

void TfrmVareMottak::VisTekster(bool dellevering)
{
    if (dellevering) {
        ui->Label1->setText(S("Legg inn dellevering på det du ha mottatt nå."));
        // The part delivery text fits on one label, so the other three are emptied rather than
        // left with the text of a free receipt.
        for (QLabel *l : {ui->Label2, ui->Label3, ui->Label5})
            l->setText(QString());
    } else {
        ui->Label1->setText(S("Dersom du valgte varemottak fra en bestilling, vil"));
        ui->Label2->setText(S("levert feltet oppdateres ut fra varemottaket. Dersom"));
        ui->Label3->setText(S("du valgte varemottak fra menylinjen, vil varemottaket"));
        ui->Label5->setText(S("oppdatere beholdningen direkte på varen."));
    }
    tblVareMottakLinje->declareField(QStringLiteral("VML_MOTTAK_ANTALL"))
        .setDisplayLabel(dellevering ? S("Antall mottatt nå") : S("Antall mottatt"));
    // In part delivery mode the column is shown even before the document has a purchase order
    // number. visHode sets it again from BeId alone.
    ui->dbgTellelinjeNy->setColumnHidden(kAltMottatt, !dellevering && m_dm->BeId() <= 0);
    // The label was changed on the field, not through the model, so the grid header has to be told
    // to read it again.
    if (d->kolonner)
        Q_EMIT d->kolonner->headerDataChanged(Qt::Horizontal, kAntall, kAntall);
}

// Brings the whole header into step with the current document: texts, order number, button
// caption, department and lock. It may be called at any time; without a document the texts are
// empty and the button and the department list are disabled.
void TfrmVareMottak::visHode()
{
    if (!ui)
        return;
    Dataset *h = tblVaretemottakhode;
    const bool har = h->isActive() && !h->isEmpty();
    auto tekst = [&](const char *f) {
        return har ? h->fieldByName(QString::fromLatin1(f)).displayText() : QString();
    };
    ui->dbtVM_ID->setText(tekst("VM_ID"));
    ui->dbtVM_DATO->setText(tekst("VM_DATO"));
    ui->dbtVM_STATUS_TEKST->setText(tekst("VM_STATUS_TEKST"));
    ui->dbtVM_BE_ID->setText(tekst("VM_BE_ID"));
    const bool motBestilling = m_dm->BeId() > 0;
    ui->lblMotBestilling->setVisible(motBestilling);
    ui->dbtVM_BE_ID->setVisible(motBestilling);
    ui->btnOppdater->setText(motBestilling ? S("Oppdater bestilling") : S("Oppdater beholdning"));
    if (har) {
        // Signals are held back while the list is set from the document. A department that is not
        // in the list gives index -1, which shows no choice.
        const QSignalBlocker b(ui->lcLager);
        ui->lcLager->setCurrentIndex(
            ui->lcLager->findData(h->fieldByName(QStringLiteral("VM_AV_KU_ID")).value()));
    }
    // A status above 0 means booked. The button, the department list, the grid and the terminal
    // import are locked together from this one value.
    const bool laast = har && m_dm->Status() > 0;
    ui->btnOppdater->setEnabled(har && !laast);
    ui->lcLager->setEnabled(har && !laast);
    // The flag changes what the proxy answers without any model signal, so the grid is repainted
    // by hand, and only when the lock really changed.
    if (d->kolonner && d->kolonner->laast != laast) {
        d->kolonner->laast = laast;
        ui->dbgTellelinjeNy->viewport()->update();
    }
    ui->dbgTellelinjeNy->setColumnHidden(kAltMottatt, !motBestilling);
    for (QAction *a : {actiLesTerminal})
        if (a)
            a->setEnabled(har && !laast);
}

void TfrmVareMottak::FormActivate()
{
    Dataset *l = tblVareMottakLinje;
    // An empty document gets its first line, and the grid the focus.
    if (tblVaretemottakhode->isActive() && !tblVaretemottakhode->isEmpty() && m_dm->Status() == 0 &&
        l->isActive() && l->isEmpty() && !l->isEditing())
        l->append();
    ui->dbgTellelinjeNy->setFocus();
    // currentRow can be negative when the dataset has no current row; qMax then selects the first
    // line. The cursor is put in the article number column, ready for typing.
    if (d->kolonner->rowCount() > 0)
        ui->dbgTellelinjeNy->setCurrentIndex(
            d->kolonner->index(qMax(0, d->model->currentRow()), kVarenummer));
}

// Posts the line being written and decides what follows. NewRecord is the signal from the data
// module during post: false with SilentAbort leaves the line as it is, true means that the line is
// to be discarded. Any other Error shows the message for the document's kind and is treated as a
// discard too. After a discard a new empty line is open, so callers must test isEditing before
// they append.
void TfrmVareMottak::lagreLinje()
{
    Dataset &l = *tblVareMottakLinje;
    if (!l.isEditing())
        return;
    // A line without an article is no line.
    if (l.state() == DatasetState::Insert &&
        l.fieldByName(QStringLiteral("VML_VA_ID")).asString().trimmed().isEmpty())
        return;
    // Location and article number are read before post, so SettLokasjon gets what was typed even
    // if posting changes the current line's fields.
    const QString lokasjon = l.fieldByName(QStringLiteral("Lokasjon")).asString();
    const QString va = l.fieldByName(QStringLiteral("VML_VA_ID")).asString();
    // Cleared first, so that a value left from an earlier post is not mistaken for an answer to
    // this one.
    m_dm->NewRecord = false;
    try {
        l.post();
    } catch (const SilentAbort &) {
        if (!m_dm->NewRecord)
            return;
    } catch (const Error &) {
        // Any other refusal of the line: the message for the document's kind.
        showMessage(m_dm->LinjeFeiltekst());
        m_dm->NewRecord = true;
    }
    if (m_dm->NewRecord) {
        // The refused line goes, a fresh one follows.
        m_dm->NewRecord = false;
        // The refused line may still be in edit state; it has to be cancelled before append, which
        // would otherwise meet the same unfinished line.
        if (l.isEditing())
            l.cancel();
        l.append();
        return;
    }
    // The location is not part of what post handles here; it is stored separately for the article,
    // and only after the line itself was accepted.
    if (!lokasjon.isEmpty() && lokasjon != d->lokasjonFoer)
        m_dm->SettLokasjon(va, lokasjon);
    m_dm->LesLinjeIgjen();
}

void TfrmVareMottak::Find()
{
    Dataset &l = *tblVareMottakLinje;
    // Requires the grid itself to have the focus. While a cell editor is open the editor has it,
    // and the search does not start.
    if (!ui->dbgTellelinjeNy->hasFocus() || m_dm->Status() > 0 || !FindItem)
        return;
    const QString nr = FindItem();
    if (nr == QLatin1String("-1") || nr.isEmpty())
        return;
    // The chosen number goes into the current line, or into a first line when there is none. It is
    // not posted here; the line stays pending until lagreLinje runs.
    if (!l.isEditing()) {
        if (l.isEmpty())
            l.append();
        else
            l.edit();
    }
    l.fieldByName(QStringLiteral("VML_VA_ID")).setValue(nr);
}

bool TfrmVareMottak::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->dbgTellelinjeNy && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_F && k->modifiers() == Qt::ControlModifier) {
            guarded([this] { Find(); });
            return true;
        }
        // Down on the last line: a new line, while the document is open.
        if (k->key() == Qt::Key_Down && m_dm->Status() == 0 &&
            ui->dbgTellelinjeNy->currentIndex().row() == d->kolonner->rowCount() - 1) {
            guarded([this] {
                lagreLinje();
                // After a refused line, or one without an article, lagreLinje leaves the dataset
                // in edit state. A second append is then skipped.
                if (!tblVareMottakLinje->isEditing())
                    tblVareMottakLinje->append();
            });
            return true;
        }
    }
    return TfrmGeneric::eventFilter(watched, event);
}

void TfrmVareMottak::btnOppdaterClick()
{
    // The line being written must be posted first, or it would be missing from the booking.
    lagreLinje();
    try {
        m_dm->Oppdater();
    } catch (const SilentAbort &) {
        // Passed on to the guarded call around the click, so none of the messages below is shown
        // for it.
        throw;
    } catch (const Error &e) {
        // The case is recognised by its message text, so this string must stay identical to the
        // one the data module throws. The window then shows the document as it is now stored;
        // other errors get the general message.
        if (e.message() == S("Varemottaket er allerede oppdatert.")) {
            showMessage(e.message());
            tblVaretemottakhode->refresh();
            visHode();
            return;
        }
        showMessage(S("Ukjent feil ved oppdatering av bestilling/beholdning! Logg ut av Molvex og "
                      "inn igjen, og forsøk på nytt!"));
        return;
    }
    visHode();
    const int beId = m_dm->BeId();
    // A document tied to a purchase order also refreshes that order, if its table is open, and
    // brings its window forward. A free receipt ends here.
    if (beId > 0) {
        // The purchase order shows what was booked.
        if (BestillingDataModule && BestillingDataModule->tblBestilling->isActive()) {
            BestillingDataModule->tblBestilling->refresh();
        }
        if (Hovedvindu)
            VisBestilling(beId);
    }
}

void TfrmVareMottak::actiAapneVareExecute()
{
    Dataset *l = tblVareMottakLinje;
    if (!l->isActive() || l->isEmpty() || !VareDatamodule)
        return;
    // The article is located first, because the action then opens the article window on the
    // article module's current record.
    VareDatamodule->LocateVare(l->fieldByName(QStringLiteral("VML_VA_ID")).asString());
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiVare")); a && a->isEnabled())
            a->trigger();
}

void TfrmVareMottak::KostprisDblClick()
{
    Dataset &l = *tblVareMottakLinje;
    if (m_dm->Sentralstyrt() || !l.isActive() || l.isEmpty())
        return;
    // A new line is posted first so that the price is changed for a line that exists. If the line
    // is refused, an empty one takes its place and the test below ends the method.
    if (l.state() == DatasetState::Insert)
        lagreLinje();
    const QString va = l.fieldByName(QStringLiteral("VML_VA_ID")).asString();
    if (va.trimmed().isEmpty())
        return;
    QLocale loc;
    // Without group separators the number can be edited and read back more simply: under a
    // Norwegian locale 1234.5 is offered as 1234,50.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString svar = loc.toString(l.fieldByName(QStringLiteral("Pris")).asFloat(), 'f', 2);
    if (!prompts().inputText(S("Endre kostpris på vare"), S("Angi ny kostpris"), svar, false))
        return;
    if (m_dm->EndreKostpris(va, svar)) {
        // The refresh reads the new price but may lose the position, so the line's id is kept and
        // looked up afterwards.
        const QVariant id = l.fieldByName(QStringLiteral("VML_ID")).value();
        l.refresh();
        l.locate(QStringLiteral("VML_ID"), id);
    }
}

void TfrmVareMottak::SkrivEtiketter(bool prMottatt)
{
    const QString fil = Etikettfil ? Etikettfil() : QString();
    // Checked before the line is saved and before any label is printed, so a missing form stops
    // the job with nothing done.
    if (!QFileInfo(fil).isFile())
        throw Error(S("Finner ikke filen %1").arg(fil));
    lagreLinje();
    Dataset &l = *tblVareMottakLinje;
    if (!l.isActive())
        return;
    // Rows are read by index with valueAt, so printing does not move the line the user is on.
    for (int r = 0; r < l.rowCount(); ++r) {
        const QString va = l.valueAt(r, l.fieldByName(QStringLiteral("VML_VA_ID"))).toString();
        const int kopier = TVareMottak::Etikettkopier(
            l.valueAt(r, l.fieldByName(QStringLiteral("VML_MOTTAK_ANTALL"))).toDouble(),
            prMottatt);
        // Lines with no copies to print or without an article are passed over and the rest are
        // still printed.
        if (kopier <= 0 || va.isEmpty())
            continue;
        // SkrivEtikett receives the number of copies and the form but no article, so the article
        // has to be made current first.
        if (VareDatamodule)
            VareDatamodule->LocateVare(va);
        if (SkrivEtikett)
            SkrivEtikett(kopier, fil);
    }
}

// Imports a file from the hand terminal in a fixed order: start the terminal, settle the pending
// line, store the file's lines, then clean up and report article numbers that were not found.
// Leaving at an earlier step keeps the file.
void TfrmVareMottak::LesInnFraHandterminal()
{
    if (!Handterminal::StartTerminal())
        return;
    // The line being written: kept when it names an article, else dropped.
    Dataset &l = *tblVareMottakLinje;
    if (l.isEditing()) {
        if (l.fieldByName(QStringLiteral("VML_VA_ID")).asString().trimmed().isEmpty()) {
            l.cancel();
        } else {
            // Posted directly instead of through lagreLinje, which would open a new empty line
            // after a refusal. Here a refused line is dropped, so the import starts with no line
            // in edit state.
            try {
                l.post();
            } catch (...) {
                if (l.isEditing())
                    l.cancel();
            }
        }
    }
    const QString fil = Installasjon().DataFraTerminalPath;
    if (fil.isEmpty() || !QFileInfo::exists(fil))
        return;
    QStringList ukjente;
    if (!m_dm->LesTerminalfil(fil, ukjente))
        return;
    // Only a reading that was stored consumes the file; a failed one can be read again.
    Handterminal::CleanUpFile();
    // The numbers go into one text, a heading followed by one number per line.
    if (!ukjente.isEmpty())
        Handterminal::MakeVaIdErrorFile(S("Følgende varenummer fines ikke i varearkivet:") +
                                        QStringLiteral("\r\n") +
                                        ukjente.join(QStringLiteral("\r\n")));
}

// ---------------------------------------------------------------- main window

namespace {

void lagVindu()
{
    // The result of new is not stored here, since the constructor sets frmVareMottak itself and
    // takes it back if opening the data fails.
    if (!frmVareMottak)
        new TfrmVareMottak(nullptr);
}

// Requires lagVindu to have run. The document is chosen before this call, so FormActivate can give
// an empty open document its first line.
void dokk()
{
    frmVareMottak->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmVareMottak->FormActivate();
}

} // namespace

void actiVaremottakExecute(QObject *sender)
{
    // A part delivery is recognised by the type of the sender. It creates a new receipt without
    // asking, while the menu asks first and shows the last receipt when the answer is no.
    const bool fraBestilling = sender && qobject_cast<TfrmBestilling *>(sender);
    lagVindu();
    TVareMottak &m = *frmVareMottak->dm();
    if (fraBestilling) {
        frmVareMottak->VisTekster(true);
        m.NyttMottak();
    } else {
        frmVareMottak->VisTekster(false);
        if (askYesNo(S("Vil du opprette et nytt varemottak?")))
            m.NyttMottak();
        else
            m.tblVaretemottakhode->last();
    }
    dokk();
}

void VisVaremottak(int vmId)
{
    lagVindu();
    // The texts are reset to those of a free receipt, since the shared window may still carry the
    // ones from a part delivery.
    frmVareMottak->VisTekster(false);
    frmVareMottak->dm()->Locate(vmId);
    dokk();
}
