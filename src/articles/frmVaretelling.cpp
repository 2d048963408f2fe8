/*
 * Runs the stock counting window: it shows a count, lets its lines be edited in a grid and starts
 * the commands on it. The data work sits in the TVaretelling object that the constructor creates;
 * the window borrows its datasets, whose handlers call visHode, visBeholdning and oppdaterMeny to
 * redraw. Lines reach the grid through a DatasetModel and the Linjekolonner proxy, and closing a
 * cell editor posts the line. Printing, export and new lines first post a line still being edited.
 * One window at a time is held in frmVaretelling, and both entry functions ask for the system
 * password before showing it.
 */
#include "articles/frmVaretelling.h"
#include "ui_frmVaretelling.h"

#include "articles/Tellelister.h"
#include "articles/VareDatamodule.h"
#include "articles/VaregruppeTre.h"
#include "articles/frmVareSok.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "shared/SharedDialogs.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/uppercasevalidator.h"
#include "platform/xlsx.h"
#include "platform/utf8.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QTimer>

using namespace platform;

// The window now open, or null. The constructor sets it and the destructor clears it; visVindu
// creates a window only when it is null.
TfrmVaretelling *frmVaretelling = nullptr;

namespace {

// One grid column: the dataset field, its heading in UTF-8, whether the counter may edit it, and
// its width in pixels.
struct Kolonne
{
    const char *felt;
    const char *tekst;
    bool redigerbar;
    int bredde;
};

// The position in this table is the column number in the grid, and the code below uses those
// numbers directly: 0 for the article number, 7 for the counted figure, and 1, 5, 6 and 8 for the
// columns that setupGrid hides. Moving or inserting a row here means changing those numbers too.
const Kolonne kKolonner[] = {
    {"VL_VA_ID", "Varenummer", true, 140},
    {"VL_VA_ID2", "Lev. varenr.", false, 110},
    {"VL_VA_NAVN", "Varenavn", true, 280},
    {"VG_NAVN", "Varegruppe", false, 140},
    {"VL_LOKASJON", "Lokasjon", true, 110},
    {"IOrdre", "I Ordre", false, 70},
    {"VL_TEORETISK_ANTALL", "Teoretisk antall", false, 110},
    {"VL_FAKTISK_ANTALL", "Faktisk antall", true, 120},
    {"VL_SORTERING", "Linjenr", false, 70},
};

// Which columns the counter may change, the bold big counted figure and the bold line
// in focus; numbers and locations are upper case as typed.
class Linjekolonner : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The row drawn in bold, -1 for none. The currentChanged handler in setupGrid sets it and then
    // repaints, since the proxy signals no change itself.
    int fokusRad = -1;
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        // The flag is only ever taken away, so a cell the source model holds read-only stays so.
        // nesteCelle reads the same flag to find its next stop.
        if (index.column() >= 0 && index.column() < int(std::size(kKolonner)) &&
            !kKolonner[index.column()].redigerbar)
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    // The grid's own font, which the style sheet of the program decides.
    QFont grunn;
    // Answers the font role itself and passes every other role on. An empty answer for an ordinary
    // cell lets the view use its own font.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole) {
            const bool faktisk = index.column() == 7;
            const bool fokus = index.row() == fokusRad;
            if (!faktisk && !fokus)
                return QVariant();
            QFont font = grunn;
            if (faktisk) {
                // A font sized in pixels has a point size of -1, so each unit has its own step: 9
                // points become 11, and 12 pixels become 15.
                if (font.pointSizeF() > 0)
                    font.setPointSizeF(font.pointSizeF() + 2);
                else if (font.pixelSize() > 0)
                    font.setPixelSize(font.pixelSize() + 3);
            }
            font.setBold(true);
            return font;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Editor factory for the grid that forces upper case in text editors and counts the open ones. The
// event filter casts the grid's delegate to this type, so setupGrid must install this one.
class StoreBokstaver : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setValidator(new UpperCaseValidator(e));
            // The article number in column 0 may have 30 characters, a text editor in another
            // column 20.
            e->setMaxLength(index.column() == 0 ? 30 : 20);
        }
        // Must stay paired with the decrement in destroyEditor. A count that never returned to 0
        // would stop Enter from moving between closed cells.
        ++aapne;
        return w;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        --aapne;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // Editors open now: Enter that the open cell's editor passes on is not Enter on a
    // closed cell.
    mutable int aapne = 0;
};

} // namespace

// The models behind the grid and the group tree. Data flows from the dataset through model to
// kolonner and then to the view, so selection rows are rows of kolonner.
struct TfrmVaretelling::Private
{
    DatasetModel *model = nullptr;
    Linjekolonner *kolonner = nullptr;
    QTreeWidget *tree = nullptr;
    bool fyllerLager = false;
};

// Builds the window in dependent steps: the data module first, then the widgets that show its
// datasets, then the handlers, and the opening of the data last, so that the first read already
// fills the header and the menu.
TfrmVaretelling::TfrmVaretelling(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmVaretelling), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmVaretelling"));
    setWindowTitle(QStringLiteral("Varetelling"));
    ui->setupUi(clientArea());
    m_dm = std::make_unique<TVaretelling>();
    // These dataset pointers are borrowed from m_dm and are dead once it is reset.
    tblVaretellinghode = m_dm->tblVaretellinghode;
    tblVaretellingLinje = m_dm->tblVaretellingLinje;
    dsVaretellinghode = m_dm->dsVaretellinghode;
    dsourceMain = dsVaretellinghode;
    PKFieldName = QStringLiteral("VH_ID");
    DisplayFieldName = QStringLiteral("VH_ID");

    // The password check, the file choice and this article search are function members, so a
    // caller can replace the dialogs. Find takes an empty answer or "-1" as no choice.
    FindItem = [this] {
        TfrmVareSok sok(this);
        return sok.Execute(QStringLiteral("VA_ID")).toString();
    };
    SystemPasswordOk = [](const QString &ekstra) {
        return SharedDialogs::SystemPasswordOk(ekstra);
    };
    VelgExcelFil = [this] {
        return QFileDialog::getSaveFileName(this, S("Lagre statistikk i Excel format"),
                                            S("Varetelling.xlsx"), S("Excel (*.xlsx)"));
    };

    for (QLineEdit *e : {ui->edFraLokasjon, ui->edTilLokasjon})
        e->setValidator(new UpperCaseValidator(e));
    // The department list; the choice is the department of the next count, and it
    // follows the count shown.
    if (Maindatamodule && Maindatamodule->qryAvdeling) {
        Dataset *a = Maindatamodule->qryAvdeling;
        if (!a->isActive())
            guarded([a] { a->open(); });
        if (a->isActive()) {
            // The first entry is blank with id 0. The others carry AV_KU_ID as item data, which
            // visHode searches for and utvalg reads. Without that field the loop adds nothing and
            // only the blank entry remains.
            ui->lcLager->addItem(QString(), 0);
            Field *id = a->findField(QStringLiteral("AV_KU_ID"));
            Field *navn = a->findField(QStringLiteral("Kundenavn"));
            for (int r = 0; id && r < a->rowCount(); ++r)
                ui->lcLager->addItem(navn ? a->valueAt(r, *navn).toString()
                                          : a->valueAt(r, *id).toString(),
                                     a->valueAt(r, *id));
        }
    }

    // The group: typed text, or a group of the tree below the box.
    QAction *nedtrekk = ui->edVaregruppe->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                    QLineEdit::TrailingPosition);
    nedtrekk->setObjectName(QStringLiteral("actiVisVaregruppePopup"));
    connect(nedtrekk, &QAction::triggered, this, [this] { guarded([this] { VisVaregruppePopup(); }); });
    d->tree = LagVaregruppePopup(this, QStringLiteral("tlVaregruppe"),
                                 [this](const QVariant &id, const QString &navn) {
                                     VelgVaregruppe(id.toInt(), navn);
                                 });
    // textEdited comes from typing and not from setText, so the name that VelgVaregruppe writes
    // into the box leaves the group id it has just set.
    connect(ui->edVaregruppe, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Typing leaves the tree's group; an empty text is all groups.
        if (t.isEmpty() || VaregruppeTag > 0)
            VaregruppeTag = 0;
    });

    connect(ui->btnLagTelling, &QPushButton::clicked, this, [this] { guarded([this] { btnLagTellingClick(); }); });
    connect(ui->btnOppdater, &QPushButton::clicked, this, [this] { guarded([this] { btnOppdaterClick(); }); });
    connect(ui->btnOppdaterLokasjoner, &QPushButton::clicked, this,
            [this] { guarded([this] { btnOppdaterLokasjonerClick(); }); });
    connect(ui->btnNullstill, &QPushButton::clicked, this, [this] { guarded([this] { btnNullstillClick(); }); });

    setupGrid();
    setupMenus();

    // Central management is read once here for the button text and visibility; btnOppdaterClick
    // asks again when it chooses between the two actions.
    const bool sentral = m_dm->Sentralstyrt();
    ui->btnOppdater->setText(sentral ? S("Overfør til HK") : S("Oppdater beholdning"));
    ui->btnNullstill->setVisible(!sentral);

    // A state change alone, such as a close, must also redraw the header, so both events lead to
    // visHode.
    dsVaretellinghode->onDataChange = [this](DataSource &, Field *) { visHode(); };
    dsVaretellinghode->onStateChange = [this](DataSource &) { visHode(); };
    m_dm->dsBeholdning->onDataChange = [this](DataSource &, Field *) { visBeholdning(); };
    m_dm->dsBeholdning->onStateChange = [this](DataSource &) { visBeholdning(); };
    m_dm->EtterLinjerLest = [this] { oppdaterMeny(); };

    frmVaretelling = this;
    try {
        m_dm->Open();
        tblVaretellinghode->last();
        visHode();
        TfrmGeneric::FormCreate();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws. The global pointer
        // and ui, which no smart pointer owns, are therefore cleaned up here; otherwise visVindu
        // would later show a destroyed window.
        frmVaretelling = nullptr;
        delete ui;
        ui = nullptr;
        throw;
    }
}

TfrmVaretelling::~TfrmVaretelling()
{
    if (frmVaretelling == this)
        frmVaretelling = nullptr;
    // The datasets go before the widgets that show them, and tell the grid nothing more.
    if (d->kolonner)
        d->kolonner->disconnect(this);
    d->model = nullptr;
    // The handlers of the datasets write to the labels in ui, so the data module has to go while
    // ui still exists.
    m_dm.reset();
    delete ui;
}

// Chains the line dataset to the grid, sets up the columns for the working mode and connects
// editing, selection and the context menu.
void TfrmVaretelling::setupGrid()
{
    QTableView *g = ui->dbgVaretellingLinje;
    d->model = new DatasetModel(m_dm->dsVaretellingLinje, this);
    QStringList felt;
    for (const Kolonne &k : kKolonner)
        felt << QString::fromLatin1(k.felt);
    d->model->setColumns(felt);
    for (const Kolonne &k : kKolonner)
        tblVaretellingLinje->declareField(QString::fromLatin1(k.felt))
            .setDisplayLabel(QString::fromUtf8(k.tekst));
    d->kolonner = new Linjekolonner(this);
    // The proxy builds its bold fonts from this copy, taken once.
    d->kolonner->grunn = g->font();
    d->kolonner->setSourceModel(d->model);
    g->setModel(d->kolonner);
    g->setItemDelegate(new StoreBokstaver(g));
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(false);
    // A reset of the lines (another count, reading them again) resets the header too.
    auto kolonner = [this] {
        // The catch block of the constructor clears ui while the models still live, so a reset
        // arriving after that stops here.
        if (!m_dm || !ui)
            return;
        QTableView *g = ui->dbgVaretellingLinje;
        // Before the lines are first read the grid has no columns yet.
        if (g->horizontalHeader()->count() < int(std::size(kKolonner)))
            return;
        for (int i = 0; i < int(std::size(kKolonner)); ++i)
            g->setColumnWidth(i, kKolonner[i].bredde);
        // Central mode shows the supplier number and line number (1 and 8) and hides the ordered
        // and theoretical quantities (5 and 6); the other mode does the reverse. Seven of the nine
        // columns are visible either way.
        const bool sentral = m_dm->Sentralstyrt();
        g->setColumnHidden(1, !sentral);
        g->setColumnHidden(8, !sentral);
        g->setColumnHidden(5, sentral);
        g->setColumnHidden(6, sentral);
        // In a centrally managed shop the lines keep the order of the paper list.
        g->horizontalHeader()->setSectionsClickable(!sentral);
    };
    // The call now takes effect only if the grid already has its columns; otherwise the first
    // model reset does the work.
    kolonner();
    connect(d->kolonner, &QAbstractItemModel::modelReset, this, kolonner);
    g->installEventFilter(this);
    // Enter in a cell stores it and goes on.
    connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // This hint means the edit was abandoned, as with Esc, so there is nothing to
                // store.
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    return;
                // Every change of a line is stored at once; Enter goes on.
                QTimer::singleShot(0, this, [this, hint] {
                    // The zero timer lets the view finish closing the editor before the line is
                    // posted. Posting can change the rows under the grid, which should not happen
                    // in the middle of the close.
                    guarded([this] { m_dm->PostVentendeLinje(); });
                    // Enter gives this hint. Tab and loss of focus give others, so they store the
                    // line without the extra move.
                    if (hint == QAbstractItemDelegate::SubmitModelCache)
                        guarded([this] { nesteCelle(); });
                });
            });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) {
                guarded([&] {
                    if (!cur.isValid())
                        return;
                    d->model->setCurrentRow(cur.row());
                    d->kolonner->fokusRad = cur.row();
                    // The whole viewport is repainted because two rows change: the old one loses
                    // its bold type and the new one gets it.
                    ui->dbgVaretellingLinje->viewport()->update();
                });
            });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        guarded([&] {
            oppdaterMeny();
            // A scroll area reports this position in viewport coordinates, so the viewport does
            // the mapping, not the grid itself.
            pmLinjer->popup(ui->dbgVaretellingLinje->viewport()->mapToGlobal(p));
        });
    });
}

void TfrmVaretelling::setupMenus()
{
    pmLinjer = new QMenu(this);
    pmLinjer->setObjectName(QStringLiteral("pmLinjer"));
    // The action member is passed by reference and filled in here, so oppdaterMeny can use it
    // later. Each command runs through guarded.
    auto add = [this](QAction *&a, const char *name, const char *tekst, const char *hint,
                      std::function<void()> f) {
        a = pmLinjer->addAction(QString::fromUtf8(tekst));
        a->setObjectName(QString::fromLatin1(name));
        if (hint)
            a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, [f] { guarded(f); });
    };
    add(actiNewBestillingLinje, "actiNewBestillingLinje", "Ny linje",
        "Setter inn en ny linje over den du står på", [this] { actiNewBestillingLinjeExecute(); });
    add(actiDeleteBestillingLinje, "actiDeleteBestillingLinje", "Slett linje",
        "Sletter linjen du står på", [this] { actiDeleteBestillingLinjeExecute(); });
    add(actiOpenItem, "actiOpenItem", "Åpne vare", nullptr, [this] { actiOpenItemExecute(); });
    pmLinjer->addSeparator();
    add(actiExcel, "actiExcel", "Lagre som Microsoft Excel ark...", nullptr,
        [this] { LagreSomExcel(); });
    pmLinjer->addSeparator();
    add(actiSkrivTerminal, "actiSkrivTerminal", "Skriv varer til håndterminal", nullptr,
        [this] { SkrivVarerTilHandterminal(); });
    add(actiLesTerminal, "actiLesTerminal", "Les inn fra håndterminal", nullptr,
        [this] { LesInnFraHandterminal(); });
    pmLinjer->addSeparator();
    // The flag limits the change to articles with negative stock; the next item passes false to
    // take every article in the count.
    add(actiNegativNull, "actiNegativNull",
        "Sett alle varer med negativ beholdning til 0 i Faktisk antall", nullptr,
        [this] { m_dm->SettFaktiskNull(true); });
    add(actiAlleNull, "actiAlleNull", "Sett alle varer i tellingen til 0 i Faktisk antall",
        nullptr, [this] { m_dm->SettFaktiskNull(false); });

    // The main window's print button offers the two lists while this window is in front.
    barBtnTelleliste = pmPrint->addAction(S("Telleliste"));
    barBtnTelleliste->setObjectName(QStringLiteral("pmiTelleliste"));
    connect(barBtnTelleliste, &QAction::triggered, this,
            [this] { guarded([this] { Utskriftavtelleliste1Click(); }); });
    dxbbBeholdning = pmPrint->addAction(S("Beholdning-/lagerverdi liste"));
    dxbbBeholdning->setObjectName(QStringLiteral("pmiBeholdning"));
    connect(dxbbBeholdning, &QAction::triggered, this,
            [this] { guarded([this] { Utskriftavbeholdningsliste1Click(); }); });
    dxbbBeholdning->setVisible(!m_dm->Sentralstyrt());
}

// Hides the three items that would fill in counted figures when the current count is locked. With
// no count chosen nothing is locked and they stay visible.
void TfrmVaretelling::oppdaterMeny()
{
    const bool laast = m_dm->CurrentVhId() && m_dm->ErLaast();
    for (QAction *a : {actiLesTerminal, actiNegativNull, actiAlleNull})
        a->setVisible(!laast);
}

// Redraws the header from the current count, or blanks it when there is none. It rebuilds every
// text from the fields, so it can run any number of times.
void TfrmVaretelling::visHode()
{
    Dataset *h = tblVaretellinghode;
    const bool har = h->isActive() && !h->isEmpty();
    auto tekst = [&](const char *f) {
        return har ? h->fieldByName(QString::fromLatin1(f)).displayText() : QString();
    };
    ui->dbtVH_ID->setText(tekst("VH_ID"));
    ui->dbtVH_DATO->setText(tekst("VH_DATO"));
    ui->dbtVH_DATO_OPPDATERT->setText(tekst("VH_DATO_OPPDATERT"));
    ui->dbtVH_BRUKER->setText(tekst("VH_BRUKER"));
    if (har) {
        const int av = h->fieldByName(QStringLiteral("VH_AV_KU_ID")).asInteger();
        const int i = ui->lcLager->findData(av);
        // A department missing from the list gives -1, and the user's present choice is then kept.
        if (i >= 0)
            ui->lcLager->setCurrentIndex(i);
    }
    // VH_OPPDATERT equal to 1 marks a locked count: number 42 is shown in red as "42 (låst)". The
    // suffix cannot pile up, as the plain number was set again above.
    const bool laast = har && h->fieldByName(QStringLiteral("VH_OPPDATERT")).asInteger() == 1;
    ui->dbtVH_ID->setStyleSheet(laast ? S("color: red; font-weight: bold;") : QString());
    if (laast)
        ui->dbtVH_ID->setText(ui->dbtVH_ID->text() + S(" (låst)"));
}

void TfrmVaretelling::visBeholdning()
{
    Dataset *b = m_dm->qryBeholdning;
    const bool har = b->isActive() && !b->isEmpty();
    ui->dbtIOrdre->setText(har ? b->fieldByName(QStringLiteral("iordre")).displayText()
                               : QString());
    ui->dbtIBestilling->setText(har ? b->fieldByName(QStringLiteral("ibestilling")).displayText()
                                    : QString());
}

TTellingUtvalg TfrmVaretelling::utvalg() const
{
    TTellingUtvalg u;
    // The blank entry and an empty list both give 0 here.
    u.avKuId = ui->lcLager->currentData().toInt();
    u.vgId = VaregruppeTag;
    // The group id and the text travel together: after a choice in the tree the id is set, after
    // typing the id is 0 and only the text says what is wanted.
    u.gruppeTekst = ui->edVaregruppe->text().trimmed();
    u.fraLokasjon = ui->edFraLokasjon->text().trimmed();
    u.tilLokasjon = ui->edTilLokasjon->text().trimmed();
    u.inneholder = ui->cbInneholder->isChecked();
    return u;
}

// visVindu calls this straight after the constructor as well, so Open runs twice for a new window
// and must tolerate that.
void TfrmVaretelling::FormActivate()
{
    m_dm->Open();
    oppdaterMeny();
}

// Fills in the article number from the search, but only on a new line with the cursor in column 0;
// an existing line keeps its article.
void TfrmVaretelling::Find()
{
    QTableView *g = ui->dbgVaretellingLinje;
    if (g->currentIndex().column() == 0 &&
        tblVaretellingLinje->state() == DatasetState::Insert && FindItem) {
        const QString nr = FindItem();
        if (nr != QLatin1String("-1") && !nr.isEmpty())
            tblVaretellingLinje->fieldByName(QStringLiteral("VL_VA_ID")).setValue(nr);
    }
}

// Handles the grid's shortcut keys; returning true keeps the key from the grid, which would
// otherwise act on it or start an edit. Everything else goes on to the base class.
bool TfrmVaretelling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->dbgVaretellingLinje && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_F && k->modifiers() == Qt::ControlModifier) {
            guarded([this] { Find(); });
            return true;
        }
        if (k->key() == Qt::Key_Insert) {
            guarded([this] { actiNewBestillingLinjeExecute(); });
            return true;
        }
        // Only the true last line starts a new one: while more rows can be fetched, Down keeps its
        // normal meaning. In an empty list the current row is -1, which equals 0 - 1, so Down
        // starts the first line.
        if (k->key() == Qt::Key_Down && tblVaretellingLinje->isActive() &&
            ui->dbgVaretellingLinje->currentIndex().row() == tblVaretellingLinje->rowCount() - 1 &&
            !tblVaretellingLinje->canFetchMore()) {
            // Appending in the grid: below the last line a new one starts.
            guarded([this] {
                // The old line is posted before the new one is made, and the cursor then goes to
                // the article number, where typing and Ctrl+F both work.
                m_dm->PostVentendeLinje();
                m_dm->NyLinje();
                ui->dbgVaretellingLinje->setCurrentIndex(
                    d->kolonner->index(tblVaretellingLinje->rowCount() - 1, 0));
            });
            return true;
        }
        // Enter on a closed cell goes on; the Enter that closes an open cell moves once,
        // when the cell is stored.
        auto *delegat = static_cast<StoreBokstaver *>(ui->dbgVaretellingLinje->itemDelegate());
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && delegat->aapne == 0) {
            nesteCelle();
            return true;
        }
    }
    return TfrmGeneric::eventFilter(watched, event);
}

void TfrmVaretelling::nesteCelle()
{
    // Enter goes on to the next cell the counter may fill in; past the counted figure,
    // to the counted figure of the next line, as the counter works down the list.
    QTableView *g = ui->dbgVaretellingLinje;
    // Outside central mode the stops from column 0 are 2, 4 and 7. From 7 the search passes the
    // hidden column 8 and runs out, so row 3 continues at column 7 of row 4. On the last row the
    // new row equals the row count and the cursor stays. With no current cell the column is -1, so
    // the search starts at column 0 of row 0.
    const QModelIndex i = g->currentIndex();
    int col = i.column() + 1;
    int row = std::max(i.row(), 0);
    while (col < d->kolonner->columnCount() &&
           (g->isColumnHidden(col) ||
            !(d->kolonner->flags(d->kolonner->index(row, col)) & Qt::ItemIsEditable)))
        ++col;
    if (col >= d->kolonner->columnCount()) {
        col = 7;
        ++row;
    }
    if (row < d->kolonner->rowCount())
        g->setCurrentIndex(d->kolonner->index(row, col));
}

// ---- commands

void TfrmVaretelling::btnLagTellingClick()
{
    m_dm->LagTelling(utvalg());
    visHode();
    oppdaterMeny();
    // Making a count can leave a new line in insert state; the grid then takes the focus so the
    // counter can type at once.
    if (tblVaretellingLinje->isActive() && tblVaretellingLinje->state() == DatasetState::Insert)
        ui->dbgVaretellingLinje->setFocus();
}

void TfrmVaretelling::btnOppdaterClick()
{
    if (m_dm->Sentralstyrt())
        m_dm->OverforTilHK();
    else
        m_dm->OppdaterBeholdning();
    // The command may have changed the count's lock, which both the header and the menu depend on.
    visHode();
    oppdaterMeny();
}

void TfrmVaretelling::btnOppdaterLokasjonerClick()
{
    m_dm->OppdaterLokasjoner();
}

void TfrmVaretelling::btnNullstillClick()
{
    // The password check is handed over as a function, so the data module decides when to ask for
    // it.
    m_dm->NullstillLager(ui->lcLager->currentData().toInt(), ui->lcLager->currentText(),
                         VaregruppeTag, ui->edVaregruppe->text().trimmed(), SystemPasswordOk);
}

void TfrmVaretelling::actiNewBestillingLinjeExecute()
{
    if (!m_dm->CurrentVhId())
        return;
    // The pending line is posted before the lock is tested and the new line is inserted, so its
    // values are not mixed up with the new one.
    m_dm->PostVentendeLinje();
    if (m_dm->ErLaast()) {
        showMessage(S("Denne varetellingen er brukt til oppdatering, og kan ikke enders!"));
        return;
    }
    tblVaretellingLinje->insert();
    const int r = tblVaretellingLinje->recNo();
    // The record number serves as the grid row, and a negative one falls back to row 0.
    ui->dbgVaretellingLinje->setCurrentIndex(d->kolonner->index(std::max(r, 0), 0));
    ui->dbgVaretellingLinje->setFocus();
}

void TfrmVaretelling::actiDeleteBestillingLinjeExecute()
{
    Dataset *l = tblVaretellingLinje;
    if (!l->isActive() || l->isEmpty())
        return;
    // A line not yet stored is simply dropped, which needs no lock test because nothing in the
    // count changes.
    if (l->state() == DatasetState::Insert) {
        l->cancel();
        return;
    }
    if (m_dm->ErLaast()) {
        showMessage(S("Denne varetellingen er brukt til oppdatering, og kan ikke enders!"));
        return;
    }
    l->deleteRecord();
}

void TfrmVaretelling::actiOpenItemExecute()
{
    Dataset *l = tblVaretellingLinje;
    if (!l->isActive() || l->isEmpty() || !VareDatamodule)
        return;
    // The article is located before the action is triggered, so the article window opens on it. A
    // disabled action leaves the window closed.
    VareDatamodule->LocateVare(l->fieldByName(QStringLiteral("VL_VA_ID")).asString());
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiVare")); a && a->isEnabled())
            a->trigger();
}

void TfrmVaretelling::LagreSomExcel()
{
    // The file is chosen first, so cancelling leaves the lines as they are.
    const QString fil = VelgExcelFil ? VelgExcelFil() : QString();
    if (fil.isEmpty())
        return;
    m_dm->PostVentendeLinje();
    Dataset &l = *tblVaretellingLinje;
    // Row access covers only the rows fetched so far; without this loop a long count would be cut
    // short in the sheet.
    while (l.canFetchMore())
        l.fetchMore(1000);
    XlsxSheet sheet(fil);
    QStringList overskrift;
    QList<Field *> felt;
    for (int i = 0; i < int(std::size(kKolonner)); ++i) {
        // Hidden columns are left out and the rest move together. In central mode 5 and 6 are
        // hidden, so the counted figure, grid column 7, lands in sheet column 5.
        if (ui->dbgVaretellingLinje->isColumnHidden(i))
            continue;
        overskrift << QString::fromUtf8(kKolonner[i].tekst);
        felt << &l.fieldByName(QString::fromLatin1(kKolonner[i].felt));
    }
    sheet.header(overskrift);
    // Row 0 of the sheet holds the headings, so dataset row r goes to sheet row r + 1.
    for (int r = 0; r < l.rowCount(); ++r)
        for (int c = 0; c < felt.size(); ++c)
            sheet.cell(r + 1, c, l.valueAt(r, *felt[c]), l.displayTextAt(r, *felt[c]));
    // The sheet is closed before the question, so the file is complete when it is opened.
    sheet.close();
    if (askYesNo(S("Vil du åpne filen i Excel nå ?")))
        launcher().openDocument(fil);
}

void TfrmVaretelling::SkrivVarerTilHandterminal()
{
    m_dm->PostVentendeLinje();
    m_dm->SkrivVarerTilHandterminal();
}

void TfrmVaretelling::LesInnFraHandterminal()
{
    // The callback shows the running number while the reading keeps the event loop busy. Events
    // are processed so the label is repainted, but without user input, so no key or click can
    // start another command halfway.
    m_dm->LesInnFraHandterminal([this](int n) {
        ui->lInnlesingvarenr->setText(QString::number(n));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void TfrmVaretelling::Utskriftavtelleliste1Click()
{
    m_dm->PostVentendeLinje();
    // Both lists come from the same function; the flag selects the stock value list instead of the
    // counting list.
    SkrivTellingsliste(*m_dm, false, this);
}

void TfrmVaretelling::Utskriftavbeholdningsliste1Click()
{
    m_dm->PostVentendeLinje();
    SkrivTellingsliste(*m_dm, true, this);
}

void TfrmVaretelling::VelgVaregruppe(int vgId, const QString &navn)
{
    VaregruppeTag = vgId;
    ui->edVaregruppe->setText(navn.trimmed());
}

// Opens the group query on first use and marks the chosen group in the tree, if any. The leading
// :: is needed because this method hides the free function of the same name.
void TfrmVaretelling::VisVaregruppePopup()
{
    if (!VareDatamodule)
        return;
    Dataset *g = VareDatamodule->qryVaregruppeSok;
    if (!g->isActive())
        g->open();
    ::VisVaregruppePopup(d->tree, ui->edVaregruppe, *g,
                         VaregruppeTag > 0 ? QVariant(VaregruppeTag) : QVariant());
}

// ---------------------------------------------------------------- main window

namespace {

// The constructor stores itself in frmVaretelling, which is why the result of new is not kept
// here. Without a main window it is shown with no panel.
void visVindu()
{
    if (!frmVaretelling)
        new TfrmVaretelling(nullptr);
    frmVaretelling->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmVaretelling->FormActivate();
}

} // namespace

void actiVaretellingExecute()
{
    if (!SharedDialogs::SystemPasswordOk(S(" for varetelling")))
        return;
    // Noted before visVindu creates the window: the constructor has already gone to the last
    // count, so only an existing window has to be moved there.
    const bool ny = !frmVaretelling;
    visVindu();
    // Each activation shows the last count.
    if (!ny)
        frmVaretelling->tblVaretellinghode->last();
}

void VisVaretelling(int vhId)
{
    if (!SharedDialogs::SystemPasswordOk(S(" for varetelling")))
        return;
    visVindu();
    // The count is located after visVindu, since the datasets are open only then and opening a new
    // window goes to the last count.
    frmVaretelling->dm()->LocateTelling(vhId);
}
