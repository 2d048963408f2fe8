// The tyre-hotel window's selection tab ("Utvalg / rapporter / innkalling"): the
// criteria into the result list, its reports and export, the follow-up marks and the
// recall switch; and the agreement's welcome SMS.
#include "tyres/frmDekkhotell.h"
#include "ui_frmDekkhotell.h"
#include "ui_frmDekkhotellUtvalg.h"

#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"
#include "tyres/DekkhotellRapportQR.h"
#include "tyres/DekkhotellUtvalg.h"
#include "tyres/frmDekkhotellInnkalling.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace platform;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Dereferences the global data module without a test, so code that calls this needs Maindatamodule
// to exist.
TMaindatamodule &dm()
{
    return *Maindatamodule;
}

// Gives a folder to write in: the installation's private path, or the home directory when that is
// empty. The folder is created when it is not there yet.
QString privMappe()
{
    QString folder = Installasjon().PrivPath;
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

// The list's first item stands for no condition.
const QString kAlle = QStringLiteral("<Alle>");

// Runs `f` on the events `hvilke` says, before the widget sees them; true from `f` eats it.
class Hendelsesfilter : public QObject
{
public:
    // The owner is passed on as QObject parent, so the filter is deleted together with the widget
    // it watches.
    Hendelsesfilter(QObject *eier, std::function<bool(QEvent *)> f) : QObject(eier), m_f(std::move(f)) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Starts as false and is changed only when m_f has returned, so an event whose handler was
        // cut short is not eaten.
        bool spist = false;
        guarded([&] { spist = m_f(e); });
        return spist;
    }

private:
    std::function<bool(QEvent *)> m_f;
};

// The result's captions: its column names, the few that are plain column names told
// as the clerk knows them.
class Overskrifter : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        // Only the horizontal display text is replaced; other roles and the row headers pass
        // through. Names not in the table come back as they are, and the lookup is case-sensitive,
        // so the keys must be spelled as the query delivers the column names.
        QVariant v = QIdentityProxyModel::headerData(s, o, role);
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return v;
        static const QHash<QString, QString> tekst = {
            {QStringLiteral("dhr_deres_ref"), S("Deres ref.")},
            {QStringLiteral("dhr_id"), S("Res.nr.")},
            {QStringLiteral("dhd_id"), S("Dekknr.")},
            {QStringLiteral("dhd_lettmetall"), S("Lettmetall")},
            {QStringLiteral("dhd_staal"), S("Stål")},
            {QStringLiteral("Besoksadresse"), S("Besøksadresse")},
            {QStringLiteral("Aarsmodell"), S("Årsmodell")},
            {QStringLiteral("SiteFaktura"), S("Siste faktura")}};
        return tekst.value(v.toString(), v.toString());
    }
};

// The active departments by name, after "<Alle>"; the choice kept when it is still there.
void fyllLagre(QComboBox *c)
{
    // The choice is remembered by its text, because the positions may shift when departments come
    // or go.
    const QString valgt = c->currentText();
    QStringList navn{kAlle};
    QSqlQuery q = dm().dbMain->exec(QStringLiteral(
        "select av_ku_id, ku_navn from avdeling, kunde where av_ku_id = ku_id and av_aktiv = 1 "
        "order by ku_navn"));
    while (q.next())
        navn << q.value(1).toString();
    // Refilling changes the current index several times; the blocker keeps those steps from being
    // signalled as choices.
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(navn);
    // indexOf gives -1 when the earlier department is gone, and max turns that into 0, which is
    // "<Alle>".
    c->setCurrentIndex(std::max(0, int(navn.indexOf(valgt))));
}

} // namespace

// Sets up the selection tab once: queries, choice lists, grid, signals and menus, then the hooks
// other windows use. uiUtvalg and qryRapporter must exist before the connections below, whose
// handlers use both.
void TfrmDekkhotell::byggUtvalg()
{
    uiUtvalg = new Ui::frmDekkhotellUtvalg;
    uiUtvalg->setupUi(ui->tsRapporter);
    auto &u = *uiUtvalg;

    qryRapporter = new Query(dm().dbMain.get(), this);
    qryRapporter->setObjectName(QStringLiteral("qryRapporter"));
    qryRapporter->setSql(DekkhotellUtvalg::RapporterSql(false, false));
    qryRapporter->setReadOnly(true);
    dsRapporter = new DataSource(qryRapporter, this);
    dsRapporter->setObjectName(QStringLiteral("dsRapporter"));
    qryDekkhotellordrelinje = new Query(dm().dbMain.get(), this);
    qryDekkhotellordrelinje->setObjectName(QStringLiteral("qryDekkhotellordrelinje"));
    qryDekkhotellordrelinje->setSql(DekkhotellUtvalg::OrdrelinjeSql());
    // Ties the order lines to the current row of the result, so the detail query follows as a
    // report walks through qryRapporter.
    qryDekkhotellordrelinje->setMasterSource(dsRapporter);

    // The lists.
    u.cbLager->addItem(kAlle);
    for (int i = 1; i <= 6; ++i)
        u.cbBiltype->addItem(TMaindatamodule::BiltypeTekst(i));
    // Put in front after the loop, so "<Alle>" has index 0 and the types have 1 to 6. Kriterier
    // subtracts 1, which makes "<Alle>" -1 and the types 0 to 5.
    u.cbBiltype->insertItem(0, kAlle);
    u.cbBiltype->setCurrentIndex(0);
    u.cbInnkallingstype->addItems({kAlle, S("Brev"), S("Epost"), S("SMS")});
    // The departments are read afresh just before the list can open: on a mouse press, F4 or a key
    // with Alt. The filter returns false so that the combo box still gets the event and opens as
    // usual.
    u.cbLager->installEventFilter(new Hendelsesfilter(u.cbLager, [c = u.cbLager](QEvent *e) {
        if (e->type() == QEvent::MouseButtonPress ||
            (e->type() == QEvent::KeyPress &&
             (static_cast<QKeyEvent *>(e)->key() == Qt::Key_F4 ||
              (static_cast<QKeyEvent *>(e)->modifiers() & Qt::AltModifier))))
            fyllLagre(c);
        return false;
    }));
    for (QComboBox *c : {u.cbLager, u.cbBiltype, u.cbInnkallingstype})
        c->setMinimumWidth(160);

    auto *modell = new DatasetModel(dsRapporter, this);
    auto *overskrifter = new Overskrifter(this);
    overskrifter->setSourceModel(modell);
    // The model must be set before selectionModel() is used further down, since setting a model
    // gives the view a new selection model.
    u.dbgRapporter->setModel(overskrifter);
    // Every caption readable: the columns as wide as their headings, at least 60.
    connect(overskrifter, &QAbstractItemModel::modelReset, u.dbgRapporter, [g = u.dbgRapporter, overskrifter] {
        // Deferred to the next turn of the event loop, so the view has handled the reset itself
        // before its columns are measured. With the grid as context, the call is dropped if the
        // grid is deleted first.
        QTimer::singleShot(0, g, [g, overskrifter] {
            const QFontMetrics fm(g->horizontalHeader()->font());
            g->resizeColumnsToContents();
            for (int i = 0; i < overskrifter->columnCount(); ++i) {
                const int tekst = fm.horizontalAdvance(
                                      overskrifter->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString()) + 24;
                // The contents decide the width within bounds, but the caption has the last word.
                // A caption needing 64 pixels gives bounds 64 and 300, so contents of 500 are cut
                // to 300; one needing 374 makes both bounds 374. The lower bound can never exceed
                // the upper, as std::clamp requires.
                g->setColumnWidth(i, std::clamp(g->columnWidth(i) + 8, std::max(60, tekst), std::max(300, tekst)));
            }
        });
    });
    u.dbgRapporter->setSelectionBehavior(QAbstractItemView::SelectRows);
    u.dbgRapporter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    u.dbgRapporter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    u.dbgRapporter->verticalHeader()->setDefaultSectionSize(21);
    u.dbgRapporter->verticalHeader()->hide();
    u.dbgRapporter->horizontalHeader()->setSectionsMovable(true);
    u.dbgRapporter->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 means no column carries the arrow, which fits the empty RapportSortering until a
    // heading is clicked.
    u.dbgRapporter->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    u.dbgRapporter->setProperty("standardOppsett", u.dbgRapporter->horizontalHeader()->saveState());
    // Enter opens the agreement as a double click does, and is eaten so that the grid does not act
    // on it too. Other keys go on to the grid.
    u.dbgRapporter->installEventFilter(new Hendelsesfilter(u.dbgRapporter, [this](QEvent *e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        dbgRapporterDblClick();
        return true;
    }));
    // Keeps the dataset's current record on the grid's current row. The double click, the marks
    // and the order lines all work from that record, not from the grid. The proxy leaves row
    // numbers unchanged, so the row can be passed on directly.
    connect(u.dbgRapporter->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [modell](const QModelIndex &cur, const QModelIndex &) {
                if (cur.isValid())
                    modell->setCurrentRow(cur.row());
            });
    connect(u.dbgRapporter, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &) { guarded([this] { dbgRapporterDblClick(); }); });
    // A click sorts by the column alone; with Ctrl the column is added to the sorting.
    connect(u.dbgRapporter->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, modell](int col) {
        guarded([this, modell, col] {
            Field *f = modell->fieldAt(col);
            if (!f)
                return;
            const bool legg = QApplication::keyboardModifiers() & Qt::ControlModifier;
            // A column not yet sorted starts ascending, and one already in the list is turned
            // round. The direction must be read before the list is cleared or the entry removed,
            // or a second click could never give descending order.
            bool synkende = false;
            for (const auto &s : RapportSortering)
                if (s.felt.compare(f->name(), Qt::CaseInsensitive) == 0)
                    synkende = !s.synkende;
            if (!legg)
                RapportSortering.clear();
            // The old entry goes before the new one is added, so a field stands in the list once.
            // With Ctrl on a column already sorted, it moves to the end and becomes the least
            // significant key.
            RapportSortering.removeIf([f](const DekkhotellUtvalg::Sortering &s) {
                return s.felt.compare(f->name(), Qt::CaseInsensitive) == 0;
            });
            RapportSortering.append({f->name(), synkende});
            VisData();
            uiUtvalg->dbgRapporter->horizontalHeader()->setSortIndicator(
                col, synkende ? Qt::DescendingOrder : Qt::AscendingOrder);
        });
    });

    auto knapp = [this](QAbstractButton *b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, [f] { guarded(f); });
    };
    knapp(u.btnVisData, [this] { VisData(); });
    knapp(u.btnEksporterExcel, [this] { EksporterRapportliste(); });
    knapp(u.btnEnkelRapport, [this] { SkrivRapport(false); });
    knapp(u.btnUtvidetRapport, [this] { SkrivRapport(true); });
    knapp(u.btnLagInnkalling, [this] { LagInnkallingMedAvtaler(); });
    // The button stands for the main window's mail-out action and does nothing when that action is
    // absent or disabled.
    knapp(u.btnSendSms, [] {
        if (QAction *a = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiKundebrev")) : nullptr)
            if (a->isEnabled())
                a->trigger();
    });

    // Every tick runs the selection again.
    for (QCheckBox *c : ui->tsRapporter->findChildren<QCheckBox *>())
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            guarded([this, c, on] {
                // Studded and stud-free are subdivisions of winter and are cleared with it. Their
                // signals are blocked so that one click runs the selection once, not up to three
                // times.
                if (c == uiUtvalg->cbVinter && !on) {
                    const QSignalBlocker b1(uiUtvalg->cbPigg), b2(uiUtvalg->cbPiggfritt);
                    uiUtvalg->cbPigg->setChecked(false);
                    uiUtvalg->cbPiggfritt->setChecked(false);
                }
                // These two ticks choose another SQL text with its own columns. Closing the result
                // first makes MakeSqlSelection find no columns, so the sorting is not checked
                // against those of the old text.
                if (c == uiUtvalg->cbVisMedDekk || c == uiUtvalg->cbDekkPaaBilen)
                    qryRapporter->close();
                oppdaterKriterier();
                VisData();
            });
        });
    for (QComboBox *c : {u.cbLager, u.cbBiltype, u.cbInnkallingstype})
        connect(c, &QComboBox::activated, this, [this](int) { guarded([this] { VisData(); }); });
    // In the text fields the selection runs on Enter, not on each letter typed.
    for (QLineEdit *e : ui->tsRapporter->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { guarded([this] { VisData(); }); });

    // The pop-up of the result.
    auto *meny = new QMenu(this);
    meny->setObjectName(QStringLiteral("pmRapporter"));
    QMenu *merk = meny->addMenu(S("Merk avtale med..."));
    merk->setObjectName(QStringLiteral("miMerketMed"));
    // The menu texts are captured by value, since the list they come from is gone when the action
    // is triggered. The true says that the mark belongs to the current row of the result.
    for (const QString &v : DekkhotellUtvalg::MerkeValg())
        connect(merk->addAction(v), &QAction::triggered, this,
                [this, v] { guarded([this, v] { MerketMed1Click(v, true); }); });
    QAction *av = meny->addAction(S("Slå av innkalling på markerte rader"));
    av->setObjectName(QStringLiteral("miInnkallingAv"));
    QAction *paa = meny->addAction(S("Slå på innkalling på markerte rader"));
    paa->setObjectName(QStringLiteral("miInnkallingPaa"));
    QAction *tilbake = meny->addAction(S("Tilbakestill visning av liste til standard visning"));
    tilbake->setObjectName(QStringLiteral("miTilbakestillVisning"));
    const bool standard = Driftsmodus().StandardInstalled;
    // In the standard installation the recall is not offered, so both switches are hidden here, as
    // are the recall controls on the tab further down.
    av->setVisible(!standard);
    paa->setVisible(!standard);
    connect(av, &QAction::triggered, this, [this] { guarded([this] { SettInnkallingMarkerte(false); }); });
    connect(paa, &QAction::triggered, this, [this] { guarded([this] { SettInnkallingMarkerte(true); }); });
    connect(tilbake, &QAction::triggered, this, [this] { guarded([this] { TilbakestillRapportvisning(); }); });
    connect(u.dbgRapporter, &QWidget::customContextMenuRequested, this, [this, meny](const QPoint &p) {
        meny->popup(uiUtvalg->dbgRapporter->viewport()->mapToGlobal(p));
    });
    // The marks from the period's free text too, below the text's own editing items.
    ui->dbmResFritekst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->dbmResFritekst, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu *meny = ui->dbmResFritekst->createStandardContextMenu();
        meny->setObjectName(QStringLiteral("pmResFritekst"));
        // A new menu is made for each request, so it must delete itself on closing or they would
        // gather until the text field is destroyed.
        meny->setAttribute(Qt::WA_DeleteOnClose);
        meny->addSeparator();
        QMenu *merk2 = meny->addMenu(S("Merk avtale med..."));
        for (const QString &v : DekkhotellUtvalg::MerkeValg())
            connect(merk2->addAction(v), &QAction::triggered, this,
                    [this, v] { guarded([this, v] { MerketMed1Click(v, false); }); });
        meny->popup(ui->dbmResFritekst->mapToGlobal(p));
    });

    // In the standard installation the recall's controls are not there.
    if (standard)
        for (QWidget *w : {static_cast<QWidget *>(u.btnLagInnkalling),
                           static_cast<QWidget *>(u.cbVisMedInnkalling),
                           static_cast<QWidget *>(u.cbVisUtenInnkalling),
                           static_cast<QWidget *>(u.cbInnkallingstype),
                           static_cast<QWidget *>(u.lblInnkallingstype)})
            w->hide();

    // Coming back to the tab refreshes the list, as agreements may have been changed on the other
    // pages meanwhile.
    connect(ui->pcDekkhotell, &QTabWidget::currentChanged, this, [this](int) {
        if (ui->pcDekkhotell->currentWidget() == ui->tsRapporter)
            guarded([this] { visUtvalgsside(); });
    });
    connect(ui->btnVelkomstmelding, &QPushButton::clicked, this,
            [this] { guarded([this] { btnVelkomstmeldingClick(); }); });

    // Held as replaceable functions, so that the report preview and the SMS window can be
    // exchanged without touching SkrivRapport or btnVelkomstmeldingClick, which skip the call when
    // none is set.
    VisRapport = [](TfrmGenericReportQR &r) { r.Preview(); };
    VisSmsDialog = [] {
        if (QAction *a = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiSensSms")) : nullptr)
            a->trigger();
    };
    dm().DekkhotellUtvalgView = this;
    // Lends the result to the customer module through a function that returns the query this
    // window owns, so the receiver must not delete it.
    if (KundeDataModule)
        KundeDataModule->DekkhotellRapporter = [this]() -> Dataset * { return qryRapporter; };
    // Brings visibility and enabled states in line with the initial ticks, since no signal has
    // fired yet. The buttons follow the result's state from then on.
    oppdaterKriterier();
    oppdaterUtvalgKnapper();
    connect(dsRapporter, &DataSource::stateChanged, this, [this] { oppdaterUtvalgKnapper(); });
}

// Tyre criteria can be changed only when tyres are shown, and the two stud choices also need
// winter ticked. Call it after any change to cbUtvalg, cbVisMedDekk or cbVinter.
void TfrmDekkhotell::oppdaterKriterier()
{
    auto &u = *uiUtvalg;
    u.pnlKriterier->setVisible(u.cbUtvalg->isChecked());
    const bool dekk = u.cbVisMedDekk->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             u.cbDekkPaaBilen, u.cbVinter, u.cbSommer, u.edMmFra, u.edMmTil, u.edBreddeFra,
             u.edBreddeTil, u.edProfilFra, u.edProfilTil, u.edHoydeFra, u.edHoydeTil, u.edMerke,
             u.lblMm, u.lblBredde, u.lblProfil, u.lblHoyde, u.lblMerke})
        w->setEnabled(dekk);
    u.cbPigg->setEnabled(dekk && u.cbVinter->isChecked());
    u.cbPiggfritt->setEnabled(dekk && u.cbVinter->isChecked());
}

// Export, reports and recall need an open result. The mail-out also needs its action in the main
// window to exist and be enabled, which is read only at the moment of the call.
void TfrmDekkhotell::oppdaterUtvalgKnapper()
{
    auto &u = *uiUtvalg;
    const bool aapen = qryRapporter->isActive();
    for (QWidget *w : {u.btnEksporterExcel, u.btnEnkelRapport, u.btnUtvidetRapport})
        w->setEnabled(aapen);
    // The mail-out is another window: its button waits for it.
    u.btnLagInnkalling->setEnabled(aapen);
    QAction *brev = Hovedvindu ? Hovedvindu->action(QStringLiteral("actiKundebrev")) : nullptr;
    u.btnSendSms->setEnabled(aapen && brev && brev->isEnabled());
}

// Takes a snapshot of the controls. A tick that depends on another is combined with it, so a
// disabled box that is still ticked does not count: cbPigg without cbVinter gives false.
DekkhotellUtvalg::Kriterier TfrmDekkhotell::Kriterier() const
{
    const auto &u = *uiUtvalg;
    DekkhotellUtvalg::Kriterier k;
    k.utvalg = u.cbUtvalg->isChecked();
    k.visMedDekk = u.cbVisMedDekk->isChecked();
    k.dekkPaaBilen = k.visMedDekk && u.cbDekkPaaBilen->isChecked();
    k.vinter = u.cbVinter->isChecked();
    k.pigg = k.vinter && u.cbPigg->isChecked();
    k.piggfritt = k.vinter && u.cbPiggfritt->isChecked();
    k.sommer = u.cbSommer->isChecked();
    k.mmFra = u.edMmFra->text();
    k.mmTil = u.edMmTil->text();
    k.breddeFra = u.edBreddeFra->text();
    k.breddeTil = u.edBreddeTil->text();
    k.profilFra = u.edProfilFra->text();
    k.profilTil = u.edProfilTil->text();
    k.hoydeFra = u.edHoydeFra->text();
    k.hoydeTil = u.edHoydeTil->text();
    k.merke = u.edMerke->text();
    k.lokasjon = u.edLokasjon->text();
    k.visPigg = u.cbVisPigg->isChecked();
    k.visUtenPigg = u.cbVisUtenPigg->isChecked();
    k.lager = u.cbLager->currentText();
    k.biltype = u.cbBiltype->currentIndex() - 1;
    k.loseDekk = u.cbVisMedLoseDekk->isChecked();
    // The list index less one, so "<Alle>" is -1 and "Brev" is 0. In the standard installation,
    // where the list is hidden, it is -1 as well and sets no condition.
    k.innkallingstype = u.cbInnkallingstype->isVisible() || !Driftsmodus().StandardInstalled
                            ? u.cbInnkallingstype->currentIndex() - 1
                            : -1;
    k.avbalansering = u.cbVisMedAvbalansering->isChecked();
    const bool innkalling = !Driftsmodus().StandardInstalled;
    k.medInnkalling = innkalling && u.cbVisMedInnkalling->isChecked();
    k.utenInnkalling = innkalling && u.cbVisUtenInnkalling->isChecked();
    k.tpms = u.cbTpms->isChecked();
    k.runflat = u.cbRunflat->isChecked();
    return k;
}

// Delivers the condition, its parameters and the sort order as separate parts, to be put into the
// SQL together. The order depends on the result that is open now, so call this before closing
// qryRapporter.
void TfrmDekkhotell::MakeSqlSelection(QString &sSelection, QString &sOrder, QVariantMap &params)
{
    const DekkhotellUtvalg::Kriterier k = Kriterier();
    const TTyreSqlCondition c = DekkhotellUtvalg::MakeSqlSelection(k, *dm().dbMain);
    sSelection = c.sql;
    params = c.params;
    QStringList kolonner;
    try {
        if (qryRapporter->isActive())
            for (int i = 0; i < qryRapporter->fieldCount(); ++i)
                kolonner << qryRapporter->field(i).name();
    } catch (...) {
        // A failure while reading the names leaves none rather than half a list; the order is then
        // made as if no result were open.
        kolonner.clear();
    }
    sOrder = DekkhotellUtvalg::MakeSqlOrder(RapportSortering, kolonner, k.visMedDekk);
}

// Bundles the same parts for use outside the tab, along with the tick that decides which SQL text
// they belong to.
TDekkhotellSqlUtvalg TfrmDekkhotell::MakeSqlSelection()
{
    TDekkhotellSqlUtvalg u;
    MakeSqlSelection(u.vilkar, u.rekkefolge, u.verdier);
    u.dekkPaaBilen = DekkPaaBilen();
    return u;
}

void TfrmDekkhotell::SetRapporterEnabled(bool on)
{
    ui->tsRapporter->setEnabled(on);
}

bool TfrmDekkhotell::DekkPaaBilen() const
{
    return uiUtvalg->cbVisMedDekk->isChecked() && uiUtvalg->cbDekkPaaBilen->isChecked();
}

// The one way a new selection is run: criteria are read, the SQL is chosen and filled, and the
// query is opened. It may be called whether or not a result is open.
void TfrmDekkhotell::VisData()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, also when the query fails with an exception; otherwise
    // the wait cursor would stay.
    const auto tilbake = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The columns of the last result decide which sorted fields still exist.
    QString sSelection, sOrder;
    QVariantMap params;
    // Must come before close(), since afterwards the column names could no longer be read.
    MakeSqlSelection(sSelection, sOrder, params);
    qryRapporter->close();
    const DekkhotellUtvalg::Kriterier k = Kriterier();
    // The text depends on whether tyres are shown and on whether those on the car are meant, so
    // the slots and parameters are filled again after each change of it.
    qryRapporter->setSql(DekkhotellUtvalg::RapporterSql(k.visMedDekk, k.dekkPaaBilen));
    qryRapporter->setSlot(QStringLiteral("utvalg"), sSelection);
    qryRapporter->setSlot(QStringLiteral("sortering"), sOrder);
    qryRapporter->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qryRapporter->setParam(it.key(), it.value());
    qryRapporter->open();
    oppdaterUtvalgKnapper();
}

void TfrmDekkhotell::visUtvalgsside()
{
    if (qryRapporter->isActive()) {
        // The row is remembered by position and restored only if the refreshed result is long
        // enough. Row 9 of 12 is set again, but not when just 8 rows remain.
        const int rad = qryRapporter->recNo();
        qryRapporter->refresh();
        if (rad >= 0 && rad < qryRapporter->rowCount())
            qryRapporter->setRecNo(rad);
    } else {
        VisData();
    }
    uiUtvalg->dbgRapporter->setFocus();
}

// Opens the agreement of the current record. An empty result or a row without an agreement number
// is passed over, so Enter in an empty grid does nothing.
void TfrmDekkhotell::dbgRapporterDblClick()
{
    if (!qryRapporter->isActive() || qryRapporter->isEmpty())
        return;
    const Field &nr = qryRapporter->fieldByName(QStringLiteral("Avtalenr"));
    if (nr.isNull())
        return;
    ApneAvtale(nr.asInteger());
    if (dm().tblDHReservasjon->isActive())
        dm().tblDHReservasjon->refresh();
    VisAvtaleside();
}

// Writes the result to dekkhotell.xlsx, opens it and returns the path. The name is fixed, so each
// export goes to the same file.
QString TfrmDekkhotell::EksporterRapportliste()
{
    const QString path = QDir(privMappe()).filePath(QStringLiteral("dekkhotell.xlsx"));
    Query &q = *qryRapporter;
    QStringList tekst;
    QList<int> kol;
    // The columns in the order and visibility the grid shows them.
    QHeaderView *h = uiUtvalg->dbgRapporter->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // v is the place on the screen and i the field index, which differ once columns are moved.
        // If the third field was dragged to the front, v = 0 gives i = 2. The test on fieldCount
        // keeps a stray heading from indexing past the fields.
        const int i = h->logicalIndex(v);
        if (h->isSectionHidden(i) || i >= q.fieldCount())
            continue;
        kol << i;
        tekst << q.field(i).name();
    }
    XlsxSheet sheet(path);
    sheet.header(tekst);
    // Rows are fetched as needed, so the rest must be brought in before rowCount can be used as
    // the limit; otherwise the file would hold only the rows loaded so far.
    while (q.canFetchMore())
        q.fetchMore(1000);
    for (int r = 0; r < q.rowCount(); ++r)
        for (int c = 0; c < kol.size(); ++c) {
            Field &f = q.field(kol[c]);
            // Row 0 holds the captions, hence r + 1. Both the raw value and its display text are
            // handed over for each cell.
            sheet.cell(r + 1, c, q.valueAt(r, f), q.displayTextAt(r, f));
        }
    sheet.close();
    launcher().openDocument(path);
    return path;
}

void TfrmDekkhotell::SkrivRapport(bool utvidet)
{
    // Runs the selection first, so the report matches the criteria on the screen and not an older
    // result. The order lines are then reopened against the new rows.
    VisData();
    qryDekkhotellordrelinje->close();
    qryDekkhotellordrelinje->open();
    const bool medDekk = uiUtvalg->cbVisMedDekk->isChecked();
    std::unique_ptr<TfrmDHRapportQR> r =
        utvidet ? std::make_unique<TfrmDHRapportStorQR>(qryRapporter, medDekk, this)
                : std::make_unique<TfrmDHRapportQR>(qryRapporter, medDekk, this);
    r->qrReport->setDataset(QStringLiteral("qryDekkhotellordrelinje"), qryDekkhotellordrelinje);
    if (VisRapport)
        VisRapport(*r);
}

// Marks one period: the current row of the result when fraUtvalg is true, otherwise the current
// period on the agreement page. Other selected rows are not touched. The chosen text is only a
// suggestion that the clerk can change in the prompt, and cancelling leaves the period as it was.
void TfrmDekkhotell::MerketMed1Click(const QString &valg, bool fraUtvalg)
{
    int dhrId = 0;
    if (fraUtvalg) {
        if (!qryRapporter->isActive() || qryRapporter->isEmpty())
            return;
        dhrId = qryRapporter->fieldByName(QStringLiteral("dhr_id")).asInteger();
    } else {
        Table &r = *dm().tblDHReservasjon;
        if (!r.isActive() || r.isEmpty())
            return;
        // Unsaved text is posted first, since the mark is written directly to the database and the
        // refresh afterwards reads the row from there.
        if (r.isEditing())
            r.post();
        dhrId = r.fieldByName(QStringLiteral("DHR_ID")).asInteger();
    }
    if (dhrId <= 0)
        return;
    QString tekst = valg;
    if (!prompts().inputText(S("Merk dekkhotell"), S("Merk Dekkhotell med:"), tekst, false))
        return;
    DekkhotellUtvalg::MerkPeriode(*dm().dbMain, dhrId, tekst);
    if (fraUtvalg) {
        // The refresh may move the current record, so the clerk is put back on the same row number
        // when it still exists.
        const int rad = qryRapporter->recNo();
        qryRapporter->refresh();
        if (rad >= 0 && rad < qryRapporter->rowCount())
            qryRapporter->setRecNo(rad);
    } else {
        dm().tblDHReservasjon->refresh();
    }
}

// Gives the agreement numbers of the selected rows, each once and without nulls. One agreement can
// fill several rows, for example one for each tyre. The list is empty when no result is open or it
// lacks the Avtalenr column.
QList<int> TfrmDekkhotell::MarkerteAvtaler() const
{
    QList<int> ider;
    if (!qryRapporter->isActive())
        return ider;
    Field *nr = qryRapporter->findField(QStringLiteral("Avtalenr"));
    if (!nr)
        return ider;
    const QModelIndexList rader = uiUtvalg->dbgRapporter->selectionModel()->selectedRows();
    for (const QModelIndex &i : rader) {
        const QVariant v = qryRapporter->valueAt(i.row(), *nr);
        if (!v.isNull() && !ider.contains(v.toInt()))
            ider << v.toInt();
    }
    return ider;
}

void TfrmDekkhotell::SettInnkallingMarkerte(bool paa)
{
    const int antall = uiUtvalg->dbgRapporter->selectionModel()->selectedRows().size();
    if (antall == 0)
        return;
    // The question counts selected rows, while the change is made per agreement: four rows of two
    // agreements ask about 4 and change 2.
    const QString sporsmal =
        (paa ? S("Du er i ferd med å slå på innkalling for ") : S("Du er i ferd med å slå av innkalling for ")) +
        QString::number(antall) + S(" rader. Vil du gjøre det?");
    if (!askYesNo(sporsmal))
        return;
    // The selection is read before VisData runs, because the rows are positions in the present
    // result and mean nothing in the next one.
    DekkhotellUtvalg::SettInnkalling(*dm().dbMain, MarkerteAvtaler(), paa);
    VisData();
    auto &a = *dm().tblDHAvtale;
    // The open agreement may be among those changed, so its record is read again, but not while
    // the clerk is editing it.
    if (a.isActive() && !a.isEmpty() && !a.isEditing())
        a.refreshRecord();
}

void TfrmDekkhotell::TilbakestillRapportvisning()
{
    QHeaderView *h = uiUtvalg->dbgRapporter->horizontalHeader();
    for (int i = 0; i < h->count(); ++i) {
        // Works from the left, so the places before i are already right. The order 2, 0, 1 becomes
        // 0, 2, 1 at i = 0 and 0, 1, 2 at i = 1.
        h->moveSection(h->visualIndex(i), i);
        h->setSectionHidden(i, false);
    }
    uiUtvalg->dbgRapporter->resizeColumnsToContents();
    RapportSortering.clear();
    h->setSortIndicator(-1, Qt::AscendingOrder);
    // With the sorting cleared, the rows must be read again to come in standard order; a closed
    // result is left closed.
    if (qryRapporter->isActive())
        VisData();
}

// ---- the welcome SMS ----------------------------------------------------------------------

void TfrmDekkhotell::btnVelkomstmeldingClick()
{
    auto &a = *dm().tblDHAvtale;
    if (!a.isActive() || a.isEmpty())
        return;
    // Pending changes are saved first, so the number and registration used in the message are
    // those stored on the agreement.
    if (a.isEditing())
        a.post();
    const QString regnr = a.fieldByName(QStringLiteral("DHA_REGNR")).asString().trimmed();
    const QString mobil = a.fieldByName(QStringLiteral("DHA_INNKALLING_MOBIL")).asString().trimmed();
    const QString kode = DekkhotellUtvalg::VelkomstKode(ShopClock::now(), mobil);
    // The text is laid ready here for SmsRegel to hand to the SMS window, so it must be set before
    // VisSmsDialog runs.
    sDefaultTekst = DekkhotellUtvalg::VelkomstTekst(
        Innstill().IN_DEKKHOTELL_VELKOMSTMELDING().text(), regnr, kode);
    // Reset before the window opens, or an earlier message would count as this one. Only the
    // callback from SmsRegel sets it to true.
    bSMS_Ble_Sendt = false;
    if (VisSmsDialog)
        VisSmsDialog();
    // Cleared also when nobody fetched it, so the welcome text does not turn up in a later,
    // ordinary SMS.
    sDefaultTekst.clear();
    if (!bSMS_Ble_Sendt)
        return;
    // The agreement is marked as welcomed only after the message was logged, and the button state
    // follows. The dataset may already be in edit mode after the dialog, and then edit() is not
    // called again.
    if (!a.isEditing())
        a.edit();
    a.fieldByName(QStringLiteral("DHA_VELKOMSTMELDING")).setValue(1);
    a.post();
    SetVelkomstmeldingVisible(false);
}

// Describes how the SMS window should start for the current agreement: customer, fixed number and
// standard text. A missing customer or an empty mobile number leaves that part of the rule at its
// default.
TSmsVindusregel TfrmDekkhotell::SmsRegel()
{
    TSmsVindusregel r;
    auto &a = *dm().tblDHAvtale;
    if (a.isActive() && !a.isEmpty()) {
        const QVariant ku = a.fieldByName(QStringLiteral("DHA_KU_ID")).value();
        if (!ku.isNull())
            r.kunde = ku.toInt();
        const QString mobil =
            a.fieldByName(QStringLiteral("DHA_INNKALLING_MOBIL")).asString().trimmed();
        if (!mobil.isEmpty())
            r.fastNummer = mobil;
    }
    r.standardtekst = sDefaultTekst;
    // The text is handed out once; a second call gets an empty one until the welcome button
    // prepares it again.
    sDefaultTekst.clear();
    // The callback captures this window, so it must not be called after the window is gone.
    r.logget = [this](bool logget) { bSMS_Ble_Sendt = logget; };
    return r;
}

void TfrmDekkhotell::LagInnkallingMedAvtaler()
{
    // The candidates are the periods of the result as it stands, in the grid's order.
    TfrmDekkhotellInnkalling w(this);
    QList<int> perioder;
    if (qryRapporter->isActive()) {
        // Walking through the result moves its current record, so the place is kept and restored
        // for the grid.
        const platform::Bookmark b = qryRapporter->bookmark();
        for (qryRapporter->first(); !qryRapporter->eof(); qryRapporter->next()) {
            const int id = qryRapporter->fieldByName(QStringLiteral("dhr_id")).asInteger();
            // A period can fill several rows; it is taken once, at its first place, which keeps
            // the order of the list.
            if (!perioder.contains(id))
                perioder << id;
        }
        qryRapporter->gotoBookmark(b);
    }
    w.Perioder = perioder;
    // Only the field names are passed on, in order of significance; the directions are not.
    for (const DekkhotellUtvalg::Sortering &s : RapportSortering)
        w.SorterteFelt << s.felt;
    SetRapporterEnabled(false);
    // The tab is locked while the dialog is open, so the result cannot change under it. The guard
    // unlocks it even if the dialog ends with an exception.
    const auto frigi = qScopeGuard([this] { SetRapporterEnabled(true); });
    platform::prompts().execDialog(w);
    // The dialog may have changed what the selection shows, so an open result is run again.
    if (qryRapporter->isActive())
        VisData();
}
