// The grid tabs of the settings window, their special controls and the visibility of
// tabs and controls by the working mode of the installation.

#include "SecretFieldBinder.h"
#include "articles/VareDatamodule.h"
#include "articles/frmVareSok.h"
#include "customers/KundeDataModule.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/InnstillSftpNokkel.h"
#include "foundation/Maindatamodule.h"
#include "foundation/frmInnstillGrid.h"
#include "foundation/frmInnstillPrivate.h"
#include "shared/frmKundeSok.h"
#include "platform/clock.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/shoplocale.h"
#include "platform/widgets/databinders.h"
#include "ui_frmInnstill.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

using InnstillUi::GridColumn;
using InnstillUi::makeGrid;
using platform::DataSource;

namespace {

using platform::guarded;

// Gives the page's vertical layout, or installs a new one on a page that has none. A page must
// come with a vertical layout or with no layout at all, because a QWidget keeps the first layout
// it was given and a second one is not installed. Callers insert at index 0 or 1, so grids built
// in code land above whatever the page already holds.
QVBoxLayout *pageLayout(QWidget *page)
{
    auto *l = qobject_cast<QVBoxLayout *>(page->layout());
    return l ? l : new QVBoxLayout(page);
}

// The object name matters as much as the caption, because findChild and the name-based code in
// this window reach a button through it. It must be plain Latin-1.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Maximum stops the button at its natural width. Without it, a button put straight into a
    // vertical layout would stretch across the whole page.
    b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return b;
}

// The registry key of the window's workstation values.
const QString kWindowKey = QStringLiteral("Windows\\frmInnstill");

} // namespace

// Each call makes a new source, even for a dataset that already has one. The window is its parent
// and deletes it, so callers keep no reference for cleanup. A null dataset gives a null source,
// which is what a grid gets when the data module does not exist.
DataSource *TfrmInnstill::ownSource(platform::Dataset *ds)
{
    if (!ds)
        return nullptr;
    auto *src = new DataSource(ds, this);
    return src;
}

// Builds the grid pages once, on top of pages that ui must already have set up. Nothing here
// checks for an earlier call, so a second one would insert a second set of grids. Without a data
// module the same widgets are still made, with null sources, so later lookups by object name find
// them either way.
void TfrmInnstill::buildTabs()
{
    TMaindatamodule *m = Maindatamodule;
    // The test on m also covers datasets that do not come from the data module, such as d->ledigId
    // below: without the data module they get no source either.
    auto src = [&](platform::Dataset *ds) { return m ? ownSource(ds) : nullptr; };

    // Payment terms: a new one with no credit days is a cash payment (the data
    // module's before-post rule says so).
    {
        QVBoxLayout *l = pageLayout(ui->tsBetalingsbetingelse);
        l->insertWidget(0, makeGrid(ui->tsBetalingsbetingelse,
                                    QStringLiteral("dbgBetalingsbetingelse"),
                                    src(m ? m->tblBetalingsbetingelse : nullptr),
                                    {{"BT_NAVN", "Navn"},
                                     {"BT_DAGERKREDITT", "Ant. dager kreditt"},
                                     {"BT_OPPKRAV", "Oppkrav", true},
                                     {"BT_FRI_MND", "Fri lev. mnd.", true}}));
    }
    pageLayout(ui->tsLeveringsbetingelse)
        ->insertWidget(0,
                       makeGrid(ui->tsLeveringsbetingelse, QStringLiteral("dbgLeveringsbetingelse"),
                                src(m ? m->tblLeveringsbetingelse : nullptr),
                                {{"LB_NAVN", "Leveringsbetingelse"}}));
    {
        QWidget *page = ui->tsPoststed;
        QVBoxLayout *l = pageLayout(page);
        auto *row = new QHBoxLayout;
        auto *postnr = new QLineEdit(page);
        postnr->setObjectName(QStringLiteral("edSokPostnr"));
        postnr->setFixedWidth(100);
        auto *sted = new QLineEdit(page);
        sted->setObjectName(QStringLiteral("edSokPoststed"));
        sted->setFixedWidth(250);
        auto *sok = button(page, "btnSokPoststed", QStringLiteral("&Søk"));
        row->addWidget(postnr);
        row->addWidget(sted);
        row->addWidget(sok);
        row->addStretch(1);
        l->insertLayout(0, row);
        l->insertWidget(1, makeGrid(page, QStringLiteral("dbgPoststed"),
                                    src(m ? m->tblPoststed : nullptr),
                                    {{"PO_ID", "Postnummer"}, {"PO_NAVN", "Poststed"}}));
        // textEdited reports typing but not setText, and both boxes write the same pair of values,
        // so the box typed in last decides the search. Typing 0150 in the number box and then Oslo
        // in the name box leaves PO_NAVN and Oslo. Nothing is searched until the button runs
        // btnSokPoststedClick.
        connect(postnr, &QLineEdit::textEdited, this, [this](const QString &t) {
            d->postSokFelt = QStringLiteral("PO_ID");
            d->postSokTekst = t;
        });
        connect(sted, &QLineEdit::textEdited, this, [this](const QString &t) {
            d->postSokFelt = QStringLiteral("PO_NAVN");
            d->postSokTekst = t;
        });
        connect(sok, &QPushButton::clicked, this,
                [this] { guarded([&] { btnSokPoststedClick(); }); });
    }
    {
        QWidget *page = ui->tsBetalingsform;
        QVBoxLayout *l = pageLayout(page);
        auto *split = new QSplitter(Qt::Horizontal, page);
        split->addWidget(makeGrid(split, QStringLiteral("dbgBetalingsform"),
                                  src(m ? m->tblBetalingsform : nullptr),
                                  {{"BF_ID", "Nr."},
                                   {"BF_NAVN", "Betalingsform"},
                                   {"BF_KONTO", "Konto"},
                                   {"BF_KONTO_TEKST", "Kontotekst"}}));
        // KO_BF_ID holds the key of a payment form. The lookup members name the dataset to search,
        // its key column and the column to display, so a card whose KO_BF_ID is 3 is presented by
        // the BF_NAVN of the row with BF_ID 3.
        split->addWidget(makeGrid(split, QStringLiteral("dbgKortutstedere"),
                                  src(m ? m->qryKortutstder : nullptr),
                                  {{"KO_ID", "Kortnr."},
                                   {"KO_NAVN", "Kortnavn"},
                                   {.field = "KO_BF_ID",
                                    .caption = "Betalingsform",
                                    .lookup = m ? m->tblBetalingsform : nullptr,
                                    .lookupKey = "BF_ID",
                                    .lookupName = "BF_NAVN"}}));
        // The stretch of 1 gives the splitter the spare height of the page; the grids inside it
        // share the width.
        l->insertWidget(0, split, 1);
    }
    pageLayout(ui->tsNummerSerier)
        ->insertWidget(0,
                       makeGrid(ui->tsNummerSerier, QStringLiteral("dbgLedigID"), src(d->ledigId),
                                {{"LI_FORKLARING", "Nummerserie"},
                                 {"LI_NESTEID", "Neste ledige nr"},
                                 {"LI_NAVN", "ID Navn (primærnøkkel,bør ikke endres)"}}));
    // This builder creates the page tsAnsattStatistikk and leaves it empty for the chart code, so
    // keep it ahead of the builders that follow.
    buildAnsattTab();
    buildStatistikk();
    buildVaregruppeTab();
    buildKidTab();
    pageLayout(ui->tsKundetyper)
        ->insertWidget(0,
                       makeGrid(ui->tsKundetyper, QStringLiteral("dbgKundetyper"),
                                KundeDataModule ? KundeDataModule->dsKundetyper : nullptr,
                                {{"KT_NAVN", "Kundetype"}, {"KT_SAMTYKKE", "Personvern", true}}));
    {
        auto *grid = makeGrid(ui->tsKundegruppe, QStringLiteral("dbgKundegruppe"),
                              src(m ? m->tblKundegruppe : nullptr),
                              {{"KG_NAVN", "Rabattavtale"},
                               {.field = "KG_BT_ID",
                                .caption = "Betalingsbetingelse",
                                .lookup = m ? m->qryBetalingsbetingelse : nullptr,
                                .lookupKey = "BT_ID",
                                .lookupName = "BT_NAVN"},
                               {.field = "KG_LB_ID",
                                .caption = "Leveringsbetingelse",
                                .lookup = m ? m->tblLeveringsbetingelse : nullptr,
                                .lookupKey = "LB_ID",
                                .lookupName = "LB_NAVN"}});
        pageLayout(ui->tsKundegruppe)->insertWidget(0, grid);
        // The central agreements, offered in the tyre mode only (SettModus).
        for (const auto &[name, caption] :
             {std::pair{"pmLesinnsentralrabattavtale", "Les inn sentral rabattavtale..."},
              {"pmSlettsentralrabattavtale", "Slett sentral rabattavtale..."}}) {
            // The action is only attached to the grid here. Qt turns a widget's actions into a
            // context menu when its policy is ActionsContextMenu, which SettModus sets or takes
            // away, so the actions themselves need no visibility of their own.
            auto *a = new QAction(QString::fromUtf8(caption), grid);
            a->setObjectName(QString::fromLatin1(name));
            grid->addAction(a);
        }
    }
    {
        // The article of the current mounting button, picked in the article search.
        auto *velg =
            button(ui->tsMonteringsvare, "btnVelgMO_VA_ID", QStringLiteral("Varenummer..."));
        pageLayout(ui->tsMonteringsvare)->insertWidget(0, velg);
        connect(velg, &QPushButton::clicked, this, [this] {
            guarded([&] {
                TMaindatamodule *dm = Maindatamodule;
                // A closed query has no row that could receive an article, so the click does
                // nothing.
                if (!dm || !dm->qryMonteringsvare->isActive())
                    return;
                TfrmVareSok sok(this);
                sok.setConnection(dm->dbMain.get());
                // With no mounting button registered there is no current row to hold the choice,
                // so one is started before the field is handed to the search. When rows exist, the
                // article goes into the current one and replaces what it had.
                if (dm->qryMonteringsvare->isEmpty())
                    dm->qryMonteringsvare->append();
                // The search gets the field itself and not a copy of its value, so the dataset
                // must be standing on the right row before this call.
                sok.Execute(&dm->qryMonteringsvare->fieldByName(QStringLiteral("MO_VA_ID")));
            });
        });
    }
    // Index 1 because the article button was inserted at 0 just above. The two insertions must
    // stay in this order for the button to end up over the grid.
    pageLayout(ui->tsMonteringsvare)
        ->insertWidget(1, makeGrid(ui->tsMonteringsvare, QStringLiteral("dbgMonteringsvare"),
                                   src(m ? m->qryMonteringsvare : nullptr),
                                   {{"MO_VA_ID", "Varenummer"},
                                    {"VA_NAVN", "Varenavn", false, true},
                                    {"MO_NR", "Sorteringsnr"},
                                    {"MO_FARGE", "Knappefarge"},
                                    {"MO_VIS_STEMPLING", "Vis i stempling", true},
                                    {"MO_VIS_DEKKHOTELL", "Vis i dekkhotell", true},
                                    {"MO_NAVN", "Knappenavn"},
                                    {"MO_WEB", "Vis på web", true},
                                    {"MO_SAMLENAVN", "Gruppenavn på web"},
                                    {"MO_KNAPPENAVN_WEB", "Knappenavn på web"},
                                    {"MO_WEBTID", "Ant. min. web"},
                                    {"MO_OPPGI_ANTALL", "Kunne oppgi antall på web", true},
                                    {"MO_DEFAULT_ANTALL", "Standard antal på web"}}));
    pageLayout(ui->tsVerkstedmeny)
        ->insertWidget(0, makeGrid(ui->tsVerkstedmeny, QStringLiteral("dbgVerkstedmeny"),
                                   src(m ? m->tblVerkstedmeny : nullptr),
                                   {{"VM_NAVN", "Verkstedmeny navn"},
                                    {"VM_TYPE", "Type"},
                                    {"VM_FRA", "F.o.m. moment nr"},
                                    {"VM_TIL", "T.o.m. momentnr."},
                                    {"VM_SYMBOLINDEKS", "Symbol indeks"},
                                    {"VM_VARENAVN", "Varenavn ved import"}}));
    pageLayout(ui->tsAvdelinger)
        ->insertWidget(0, makeGrid(ui->tsAvdelinger, QStringLiteral("dbgRegnskapsavdeling"),
                                   src(m ? m->tblRegnskapsavdeling : nullptr),
                                   {{"RA_ID", "Avdelingsnummer"},
                                    {"RA_NAVN", "Navn"},
                                    {"RA_AKTIV", "Aktiv", true}}));
    {
        QWidget *page = ui->tsLager;
        QVBoxLayout *l = pageLayout(page);
        auto *inaktive = new QCheckBox(QStringLiteral("Vis også inaktive lager"), page);
        inaktive->setObjectName(QStringLiteral("cbVisInaktiveLager"));
        l->insertWidget(0, inaktive);
        l->insertWidget(1,
                        makeGrid(page, QStringLiteral("dbgAvdeling"), m ? m->dsAvdeling : nullptr,
                                 {{"AV_ID", "Lagernr. "},
                                  {"AV_KU_ID", "Kundenr."},
                                  {"KUNDENAVN", "Lagernavn (kundenavnet)", false, true},
                                  {"AV_AKTIV", "Aktivt", true}}));
        // toggled fires on a change, not when the box is created, so until the user touches it the
        // filter stays as the data module left it. Ticking the box lifts the filter and clearing
        // it puts the filter back.
        connect(inaktive, &QCheckBox::toggled, this, [this](bool on) {
            guarded([&] {
                if (Maindatamodule)
                    Maindatamodule->qryAvdeling->setFiltered(!on);
            });
        });
    }
    {
        QWidget *page = ui->tsAutodata;
        auto *grid =
            makeGrid(page, QStringLiteral("dbgAutodataLev"), src(m ? m->tblAutodataLev : nullptr),
                     {{"ADL_LE_ID", "Lev.nr."},
                      {"ADL_NAVN", "Navn"},
                      {"ADL_AUTODATA_KU_ID", "Autodata kundenr."},
                      {.field = "ADL_MOLVEX_LE_ID",
                       .caption = "Leverandør",
                       .lookup = m ? m->tblLeverandor : nullptr,
                       .lookupKey = "LE_ID",
                       .lookupName = "LE_NAVN"}});
        // The height is capped so the other controls on the page keep their room below the grid.
        grid->setMaximumHeight(180);
        pageLayout(page)->insertWidget(0, grid);
        // Grids in this list have their pending row posted by DoSaveAllTables. The list holds
        // plain pointers to widgets that their pages own, so a grid must not be deleted while the
        // window can still save.
        d->saveAllGrids.push_back(grid);
    }
    {
        QWidget *page = ui->tsBeskjeder;
        QVBoxLayout *l = pageLayout(page);
        auto *row = new QHBoxLayout;
        row->addWidget(button(page, "btnVisStandardBeskjedstruktur",
                              QStringLiteral("Vis standard beskjedstruktur")));
        row->addWidget(button(page, "BitBtn1", QStringLiteral("Les inn standard beskjedoppsett")));
        row->addStretch(1);
        l->insertLayout(0, row);
        // The texts as a tree (a text's BS_DATTER_ID names the text it sits under) beside
        // the grid that edits them; the tree takes half the page control's width.
        auto *split = new QSplitter(Qt::Horizontal, page);
        split->setObjectName(QStringLiteral("splBeskjeder"));
        auto *tree = new QTreeWidget(split);
        tree->setObjectName(QStringLiteral("tvBeskjeder"));
        tree->setHeaderHidden(true);
        split->addWidget(tree);
        // Kept in a variable because the grid and the rebuild of the tree below must follow the
        // same source.
        DataSource *beskjeder = src(m ? m->tblBeskjeder : nullptr);
        split->addWidget(makeGrid(split, QStringLiteral("dbgBeskjeder"), beskjeder,
                                  {{"BS_BESKJED", "Beskjed"}}));
        l->insertWidget(1, split, 1);
        // Selecting a text moves the table to the row whose BS_MOR_ID was stored in the item by
        // ByggBeskjedTre, and the grid follows. Clearing and refilling the tree also changes the
        // current item, so byggerBeskjeder holds this back during a rebuild; otherwise the table
        // would jump while its rows are being read. The item is null when the tree becomes empty.
        connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            guarded([&] {
                if (item && Maindatamodule && !d->byggerBeskjeder)
                    Maindatamodule->tblBeskjeder->locate(QStringLiteral("BS_MOR_ID"),
                                                         item->data(0, Qt::UserRole));
            });
        });
        // The tree is a copy of the table and does not follow it by itself. It is rebuilt when the
        // source is back in Browse, as after a stored or cancelled change, and left alone in the
        // editing states so it does not change under a row being typed.
        if (beskjeder)
            connect(beskjeder, &DataSource::stateChanged, this, [this, beskjeder] {
                guarded([&] {
                    if (beskjeder->state() == platform::DatasetState::Browse)
                        ByggBeskjedTre();
                });
            });
    }
    {
        auto *grid = makeGrid(ui->tsSalgskontoer, QStringLiteral("dbgSalgskonto"),
                              src(m ? m->tblSalgskonto : nullptr),
                              {{"SK_KONTO", "Konto"},
                               {"SK_NAVN", "Navn"},
                               {"SK_VATCODE", "Momskode"},
                               {"SK_VATPERCENT", "Mva prosentsats"}});
        pageLayout(ui->tsSalgskontoer)->insertWidget(0, grid);
        // Registered so that a row still being edited here is posted with the settings row.
        d->saveAllGrids.push_back(grid);
    }
    {
        QWidget *page = ui->tsProsjektObjekt;
        auto *split = new QSplitter(Qt::Horizontal, page);
        split->addWidget(
            makeGrid(split, QStringLiteral("dbgProsjekt"), src(m ? m->tblProsjekt : nullptr),
                     {{"PR_ID", "Prosjektnummer"}, {"PR_BESKRIVELSE", "Beskrivelse"}}));
        split->addWidget(makeGrid(split, QStringLiteral("dbgObjekt"),
                                  src(m ? m->tblObjekt : nullptr),
                                  {{"OB_ID", "Objekt"}, {"OB_BESKRIVELSE", "Objektnavn"}}));
        pageLayout(page)->insertWidget(0, split, 1);
    }
    {
        auto *grid = makeGrid(ui->tsAvtalefarger, QStringLiteral("dbgAvtalefarger"),
                              src(m ? m->qryAvtalefargerEdit : nullptr),
                              {{"AF_BESKRIVELSE", "Fargebeskrivelse"},
                               {"AF_FARGEKODE", "Fargekode"},
                               {"AF_FARGENAVN", "Fargenavn"},
                               {"AF_SORTERING", "Sortering"},
                               {"AF_SMS", "Standard SMS varsel tekst"}});
        grid->setMaximumHeight(200);
        pageLayout(ui->tsAvtalefarger)->insertWidget(0, grid);
    }
    {
        QWidget *page = ui->tsServicePunkter;
        auto *split = new QSplitter(Qt::Horizontal, page);
        split->addWidget(makeGrid(split, QStringLiteral("dbgServicer"), m ? m->dsServicer : nullptr,
                                  {{"SE_ID", "Id"}, {"SE_NAVN", "Navn"}}));
        auto *punkter = makeGrid(split, QStringLiteral("dbgServicePunkter"),
                                 src(m ? m->qryServicePunkter : nullptr),
                                 {{"SP_NAVN", "Servicepunkt"}, {"SP_SORTERING", "Sortering"}});
        split->addWidget(punkter);
        split->setMaximumHeight(260);
        // The grid height is limited through the splitter, so both grids stop at the same 260
        // pixels.
        pageLayout(page)->insertWidget(0, split);
        // Entering the service-point grid while it has no row starts one.
        punkter->installEventFilter(this);
    }
    {
        auto *grid =
            makeGrid(ui->tsLinker, QStringLiteral("dbgLinker"), src(m ? m->qryLinker : nullptr),
                     {{"LI_URL", "Adresse"},
                      {"LI_FRIENDLYNAME", "Visningsnavn"},
                      {"LI_SORTORDER", "Rekkefølge"}});
        pageLayout(ui->tsLinker)->insertWidget(0, grid);
        d->saveAllGrids.push_back(grid);
    }
    // Last, because it looks up its groups and fields by object name and adds controls to them.
    buildSpecialControls();
}

// The grid on the left and the edit fields on the right share the data module's dsAnsatt, so the
// fields show the employee selected in the grid and no code has to copy values between them. The
// two combo boxes are only created here; fillAnsattLookups fills and binds them, and must run
// before they are of use.
void TfrmInnstill::buildAnsattTab()
{
    TMaindatamodule *m = Maindatamodule;
    QWidget *page = ui->tsAnsatt;
    QVBoxLayout *l = pageLayout(page);
    auto *split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("splAnsatt"));
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *lagLogin = button(left, "btnLagSqlLogin", QStringLiteral("Lag ny sql login..."));
    leftLayout->addWidget(lagLogin);
    QTableView *ansattGrid = nullptr;
    leftLayout->addWidget(ansattGrid =
                              makeGrid(left, QStringLiteral("dbgAnsatt"), m ? m->dsAnsatt : nullptr,
                                       {{"AN_NAVN", "Navn"},
                                        {"AN_MEKANIKER", "Mekaniker", true},
                                        {"AN_SELGER", "Selger", true},
                                        {"AN_ADMINISTRASJON", "Adm", true},
                                        {"AN_DAGLIGLEDER", "Daglig leder", true},
                                        {"AN_STEMPLING", "Stempling", true},
                                        {"AN_WEB", "Webavtale", true},
                                        {"AN_SORTERING", "Sorteringsnr"},
                                        {"AN_SLUTTET", "Sluttet", true}}));
    split->addWidget(left);
    // The chart follows the employee clicked or moved to by key.
    connect(ansattGrid, &QTableView::clicked, this,
            [this] { guarded([&] { TegnStatistikkForAnsatt(); }); });
    // clicked covers the mouse only. Moving through the rows with the arrow keys does not emit it,
    // so the window also watches the grid's events.
    ansattGrid->installEventFilter(this);

    auto *pc = new QTabWidget(split);
    pc->setObjectName(QStringLiteral("pcAnsatt"));
    split->addWidget(pc);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    l->insertWidget(0, split, 1);

    // The edit panel and the working hours.
    auto *panel = new QWidget(pc);
    panel->setObjectName(QStringLiteral("tsAnsattOpplysninger"));
    pc->addTab(panel, QStringLiteral("Ansatt"));
    auto *panelLayout = new QHBoxLayout(panel);
    auto *gb = new QGroupBox(panel);
    gb->setObjectName(QStringLiteral("gbAnsatt"));
    auto *form = new QFormLayout(gb);
    // Keeps each field at its own size; the default policy on some platforms would stretch the
    // fields with the window.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    DataSource *ds = m ? m->dsAnsatt : nullptr;
    // Makes one text field, names it after its column and adds it as a form row, so AN_NAVN
    // becomes edAN_NAVN. SettModus and other lookups by name depend on that prefix. The form and
    // the group are parameters because the supplier logins use this helper with a layout of their
    // own.
    auto line = [&](QFormLayout *f, QGroupBox *g, const char *field, const char *caption,
                    bool masked = false, int width = 200) {
        auto *e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        e->setFixedWidth(width);
        // masked has two effects: the characters are hidden, and the field is bound through
        // bindSecretLineEdit below. Pass true only for a column whose stored value is meant to be
        // encrypted. AN_KODE is handled this way as well as the supplier passwords.
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        // The suppliers' passwords are kept encrypted in the employee's row.
        if (ds && masked)
            bindSecretLineEdit(e, ds, QString::fromLatin1(field));
        else if (ds)
            platform::bindLineEdit(e, ds, QString::fromLatin1(field));
        f->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    // Unlike the text helper, this one is tied to the employee group and its form. Captions are
    // read as UTF-8 because they may hold Norwegian letters, while column names are plain ASCII.
    auto check = [&](const char *field, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), gb);
        c->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        if (ds)
            platform::bindCheckBox(c, ds, QString::fromLatin1(field));
        form->addRow(c);
        return c;
    };
    // The box is left empty and unbound. Its choices come from other tables that may not be open
    // yet, so it is put in ansattLookups for fillAnsattLookups, which recovers the column from the
    // object name. The prefix of two letters must therefore stay.
    auto lookup = [&](const char *field, const char *caption) {
        auto *c = new QComboBox(gb);
        c->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        c->setFixedWidth(200);
        form->addRow(QString::fromUtf8(caption), c);
        d->ansattLookups.push_back(c);
        return c;
    };
    // The form shows its rows in the order of these calls, so moving a call moves the field on the
    // screen and in the tab order.
    line(form, gb, "AN_NAVN", "Navn");
    check("AN_MEKANIKER", "&Mekaniker (vise i avtalebok)");
    check("AN_SELGER", "&Selger");
    check("AN_ADMINISTRASJON", "&Administrasjon");
    line(form, gb, "AN_TELEFON", "Telefon nr.", false, 150);
    {
        // Built by hand and not with the text helper, because the field shares its row with a
        // button. The name still follows the same pattern.
        auto *e = new QLineEdit(gb);
        e->setObjectName(QStringLiteral("edAN_SQL_LOGIN"));
        e->setFixedWidth(150);
        if (ds)
            platform::bindLineEdit(e, ds, QStringLiteral("AN_SQL_LOGIN"));
        auto *mitt = button(gb, "btnMittSqlNavn", QStringLiteral("Mitt sql navn..."));
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(mitt);
        form->addRow(QStringLiteral("Sql login-navn:"), row);
        connect(mitt, &QPushButton::clicked, this,
                [this] { guarded([&] { btnMittSqlNavnClick(); }); });
    }
    check("AN_SLUTTET", "S&luttet");
    line(form, gb, "AN_SORTERING", "Sorteringsnr.:", false, 80);
    check("AN_WEB", "Vis i web-avtalebok");
    check("AN_STEMPLING", "Vis i stemplingsbilde");
    lookup("AN_RA_ID", "Regnsk.avd:");
    lookup("AN_AV_KU_ID", "Lagerlokasjon:");
    line(form, gb, "AN_KODE", "Kode ved salg:", true, 150);
    line(form, gb, "AN_FODSELSNR", "Fødselsnummer", false, 150);
    {
        auto *e = new QDateTimeEdit(gb);
        e->setObjectName(QStringLiteral("edAN_FDATO"));
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        e->setFixedWidth(150);
        if (ds)
            platform::bindDateEdit(e, ds, QStringLiteral("AN_FDATO"));
        form->addRow(QStringLiteral("Fødselsdato"), e);
    }
    line(form, gb, "AN_ANSATTDATO", "Ansatt dato", false, 150);
    check("AN_DAGLIGLEDER", "Daglig leder");
    panelLayout->addWidget(gb);

    auto *right = new QVBoxLayout;
    auto *logins = new QGroupBox(panel);
    logins->setObjectName(QStringLiteral("gbAnsattLeverandorLogin"));
    auto *lf = new QFormLayout(logins);
    line(lf, logins, "AN_NBK_IDENT", "NBK Ident:", false, 150);
    line(lf, logins, "AN_NBK_PASSORD", "NBK Passord:", true, 150);
    line(lf, logins, "AN_ROMNES_BRUKER", "Romnes bruker:", false, 150);
    line(lf, logins, "AN_ROMNES_PASSORD", "Romnes Passord:", true, 150);
    line(lf, logins, "AN_MECA_BRUKER", "Meca bruker:", false, 150);
    line(lf, logins, "AN_MECA_PASSORD", "Meca Passord:", true, 150);
    line(lf, logins, "AN_ROMNES_KUNDENR", "Grossist-/kundenr:", false, 150);
    line(lf, logins, "AN_NDS_BRUKER", "NDS bruker:", false, 150);
    line(lf, logins, "AN_NDS_PASSORD", "NDS Passord:", true, 150);
    right->addWidget(logins);
    auto *hours =
        makeGrid(panel, QStringLiteral("dbgArbeidstid"), m ? ownSource(m->tblArbeidstid) : nullptr,
                 {{"DAGNAVN", "Ukedag", false, true},
                  {"AT_START", "Start kl", false, false, true},
                  {"AT_SLUTT", "Slutt kl", false, false, true}});
    // At least 184 pixels (7 * 22 + 30), so the logins above cannot squeeze the working hours when
    // the window is low.
    hours->setMinimumHeight(7 * 22 + 30);
    right->addWidget(hours, 1);
    panelLayout->addLayout(right, 1);

    // The statistics page is filled by the chart code.
    auto *stat = new QWidget(pc);
    stat->setObjectName(QStringLiteral("tsAnsattStatistikk"));
    pc->addTab(stat, QStringLiteral("Statistikk"));
    auto *timer = new QWidget(pc);
    timer->setObjectName(QStringLiteral("tsAnsattTimer"));
    pc->addTab(timer, QStringLiteral("Timer"));
    (new QVBoxLayout(timer))
        ->addWidget(makeGrid(timer, QStringLiteral("dbgStemplinger"),
                             m ? ownSource(m->qryAnsattStemplinger) : nullptr,
                             {{"ST_OR_ID", "Ordrenummer"},
                              {"ST_START", "Start"},
                              {"ST_STOPP", "Stopp"},
                              {"ST_VA_ID", "Varenummer"},
                              {"VA_NAVN", "Vare", false, true},
                              {"KU_NAVN", "Kunde", false, true},
                              {"ST_START_ORG", "Korrigert fra start", false, true},
                              {"ST_STOPP_ORG", "Korrigert fra stopp", false, true},
                              {"ST_ENDRET_AV", "Korrigert av", false, true},
                              {"ST_ENDRET_AV_TIDSPUNKT", "Korrigert tidspunkt", false, true}}));
    auto *meld = new QWidget(pc);
    meld->setObjectName(QStringLiteral("tsAnsattMeldinger"));
    pc->addTab(meld, QStringLiteral("Meldinger"));
    (new QVBoxLayout(meld))
        ->addWidget(makeGrid(meld, QStringLiteral("dbgAnsattMeldinger"),
                             m ? ownSource(m->qryAnsattMeldinger) : nullptr,
                             {{"BSK_ID", "Id", false, true},
                              {"MOTTAKER", "Mottaker", false, true},
                              {"BSK_SENDT", "Sendt dato", false, true},
                              {"BSK_MOTTATT", "Mottatt dato", false, true},
                              {"BSK_MELDING", "Melding", false, true}}));
    // The messages are fetched again each time their page is brought forward, since closing and
    // reopening the query is what runs it anew. The page is compared as a widget and not by index,
    // so tabs can be added or reordered without touching this.
    connect(pc, &QTabWidget::currentChanged, this, [this, pc, meld] {
        guarded([&] {
            if (pc->currentWidget() == meld && Maindatamodule) {
                Maindatamodule->qryAnsattMeldinger->close();
                Maindatamodule->qryAnsattMeldinger->open();
            }
        });
    });
}

// These two hooks let other modules open their windows without this one depending on them, and
// they start out empty. buildSpecialControls looks at them once to enable or disable the buttons,
// so they must be assigned before the window is built; assigned later, the button stays disabled.
std::function<void()> TfrmInnstill::VisDekkhotellOppsett;
std::function<void(int, int)> TfrmInnstill::SmsShow;

// Adds what the form itself cannot express: pickers, test buttons, workstation values and
// dependencies between fields. Groups are found by object name, and where one is not found its
// controls are passed over, so a renamed group makes its buttons disappear without an error.
void TfrmInnstill::buildSpecialControls()
{
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("gbtilleggsinfo2"))) {
        auto *flere = button(g, "btnFlereInnstillinger", QStringLiteral("Flere innstillinger..."));
        InnstillUi::formOf(g)->addRow(flere);
        // The tyre hotel's own settings come with the tyre hotel.
        flere->setEnabled(bool(VisDekkhotellOppsett));
        // The hook is tested again at the click because it is a shared static that may have been
        // emptied since the button was made.
        connect(flere, &QPushButton::clicked, this, [] {
            guarded([] {
                if (VisDekkhotellOppsett)
                    VisDekkhotellOppsett();
            });
        });
    }
    // Accounts of the settings row that the window carries but does not show.
    for (const char *column :
         {"In_StdFraktFritt", "In_StdFrakt", "In_StdRabatt", "In_StdRabattFritt"})
        InnstillUi::setRowShown(
            findChild<QWidget *>(QStringLiteral("ed") + QString::fromLatin1(column)), false);

    // The pickers beside the fields that name an article, a customer, a folder or a file.
    for (const char *column : {"IN_FAST_VA_ID", "IN_DIVERSE_VA_ID", "IN_FAKTURAGEBYR_VA_ID",
                               "IN_KONTANT_KU_ID", "IN_SENTRALFAKTURA_KU_ID", "IN_BILDESTI",
                               "IN_STI_LOKALE_VARER", "IN_STI_TERMINAL", "IN_FIL_TERMINAL"})
        if (auto *b =
                findChild<QToolButton *>(QStringLiteral("btnVelg") + QString::fromLatin1(column)))
            connect(b, &QToolButton::clicked, this,
                    [this, column] { guarded([&] { VelgForFelt(QString::fromLatin1(column)); }); });
    // These two store null, not an empty text, when cleared.
    for (const char *column : {"IN_FAST_VA_ID", "IN_DIVERSE_VA_ID"})
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("ed") + QString::fromLatin1(column)))
            connect(e, &QLineEdit::editingFinished, this, [e, column] {
                guarded([&] {
                    // Text that is not blank is left to the field's ordinary binding. A field
                    // holding nothing but spaces counts as cleared.
                    if (!e->text().trimmed().isEmpty() || !Maindatamodule)
                        return;
                    platform::Field &f =
                        Maindatamodule->tblInnstill->fieldByName(QString::fromLatin1(column));
                    // editingFinished also comes when the user just tabs through the field.
                    // Leaving here when the column is already null keeps that from putting the
                    // settings row in edit mode.
                    if (f.isNull())
                        return;
                    if (!Maindatamodule->tblInnstill->isEditing())
                        Maindatamodule->tblInnstill->edit();
                    // The row is left in edit mode with the null in it; storing it is up to the
                    // normal save of the settings.
                    f.clear();
                });
            });

    // The external till: the commands refuse a switch they cannot allow.
    if (auto *rg = findChild<QComboBox *>(QStringLiteral("rgKassasystem")))
        connect(rg, &QComboBox::currentIndexChanged, this,
                [this](int i) { guarded([&] { SettDuellSynlig(i == 1); }); });
    // The group is shown and hidden as a whole by SettDuellSynlig, so controls added to it need no
    // visibility code of their own.
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("gbDuell"))) {
        auto *row = new QHBoxLayout;
        row->addWidget(button(g, "btnTestDuell", QStringLiteral("Test kommunikasjon")));
        row->addWidget(
            button(g, "btnDuellKontoplan", QStringLiteral("Overfør/oppdater kontoplan")));
        row->addStretch(1);
        InnstillUi::formOf(g)->addRow(row);
    }
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("gbBilvision")))
        InnstillUi::formOf(g)->addRow(
            button(g, "btnTestBilvision", QStringLiteral("Test dine innstillinger")));
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("gbMichelin")))
        InnstillUi::formOf(g)->addRow(
            button(g, "btnOppdaterMichelin", QStringLiteral("Oppdater innstillinger")));
    // The first host key of an SFTP server, admitted behind the administrator password.
    for (const auto &[group, name, handler] :
         {std::tuple{"gbEfaktura", InnstillSftpNokkel::KnappEfaktura,
                     &InnstillSftpNokkel::GodkjennEfaktura},
          std::tuple{"gbDMFtp", InnstillSftpNokkel::KnappDM, &InnstillSftpNokkel::GodkjennDM}})
        if (auto *g = findChild<QGroupBox *>(QString::fromLatin1(group))) {
            QPushButton *b = button(g, name, QString::fromUtf8(InnstillSftpNokkel::Knappetekst));
            InnstillUi::formOf(g)->addRow(b);
            // The function pointer is copied into the lambda, because the loop variable no longer
            // exists when the button is clicked.
            connect(b, &QPushButton::clicked, this, [f = handler] { guarded([&] { f(); }); });
        }

    // Point Flex over TCP/IP: the box shows its address group.
    if (auto *flex = findChild<QCheckBox *>(QStringLiteral("edIN_FLEXIP")))
        connect(flex, &QCheckBox::toggled, this, [this](bool on) {
            // toggled also fires when the box is set by code, for instance by its binding as the
            // settings row is loaded, so the working mode and the address group follow the stored
            // value as well as a click. The mode is updated at once, before the row is saved.
            guarded([&] {
                Driftsmodus().bFlexIP = on;
                SettFlexIPSynlig();
            });
        });

    // Mamut / Xledger: the VAT codes apply to the new format only.
    for (const char *name : {"edIN_MAMUT_FORMAT", "edIN_MAMUT_BILAGSNR_TYPE"})
        if (auto *box = findChild<QCheckBox *>(QString::fromLatin1(name)))
            connect(box, &QCheckBox::toggled, this, [this] { SettMamutFelter(); });

    // The reminder start time of the SMS reminders, edited as a time of day.
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("gbSMS"))) {
        // This field is not bound to its column. The text is only a clock time while the column
        // takes a date and time, so edAutoSmsStartExit converts it by hand.
        auto *e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("edAutoSmsStart"));
        // Two places for the hour and two for the minutes, with the colon fixed and an underscore
        // as the blank. Since text() leaves out blanks but keeps the colon, an untouched field
        // reads as a lone colon and not as an empty string.
        e->setInputMask(QStringLiteral("90:00;_"));
        e->setFixedWidth(60);
        InnstillUi::formOf(g)->addRow(QStringLiteral("Start kl."), e);
        connect(e, &QLineEdit::editingFinished, this,
                [this] { guarded([&] { edAutoSmsStartExit(); }); });
        auto *sms = button(g, "btnVisSMSKonto", QStringLiteral("Vis SMS konto"));
        InnstillUi::formOf(g)->addRow(sms);
        // The SMS account window comes with the SMS service.
        sms->setEnabled(bool(SmsShow));
        connect(sms, &QPushButton::clicked, this, [] {
            guarded([] {
                if (SmsShow)
                    SmsShow(0, -1);
            });
        });
    }

    // The cash drawer of this workstation, kept in the registry.
    if (QWidget *page = ui->tsDiverse) {
        QWidget *host = page->findChild<QGroupBox *>(QStringLiteral("gbHandterminal"));
        QVBoxLayout *column = nullptr;
        // Created without a parent, because its place is not known yet. The layout that receives
        // it further down also makes it a child of the page, so one of the two insertions must
        // happen.
        auto *g = new QGroupBox(QStringLiteral("Oppsett for kasseskuff"));
        g->setObjectName(QStringLiteral("gbKasseskuff"));
        auto *f = new QFormLayout(g);
        f->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        auto *port = new QLineEdit(g);
        port->setObjectName(QStringLiteral("edComPort"));
        port->setFixedWidth(100);
        f->addRow(QStringLiteral("Com-port for kasseskuff:"), port);
        auto *folder = new QLineEdit(g);
        folder->setObjectName(QStringLiteral("edKasseSkuff"));
        folder->setFixedWidth(300);
        auto *pick = new QToolButton(g);
        pick->setObjectName(QStringLiteral("btnVelgKasseSkuff"));
        pick->setText(QStringLiteral("..."));
        auto *row = new QHBoxLayout;
        row->addWidget(folder);
        row->addWidget(pick);
        row->addStretch(1);
        f->addRow(QStringLiteral("Katalog for kasseskuff:"), row);
        // In the same column as the hand-terminal group, just below it.
        column = nullptr;
        // The hand-terminal group is expected in a row of vertical columns. The loop looks for the
        // column that holds it and inserts the new group at the next index, so a host at index 2
        // puts this one at 3. Items that are not vertical layouts give null and are skipped, and
        // setting column both ends the loop and records the success.
        if (auto *row =
                host ? qobject_cast<QHBoxLayout *>(host->parentWidget()->layout()) : nullptr)
            for (int i = 0; i < row->count() && !column; ++i)
                if (auto *vl = qobject_cast<QVBoxLayout *>(row->itemAt(i)->layout());
                    vl && vl->indexOf(host) >= 0) {
                    vl->insertWidget(vl->indexOf(host) + 1, g);
                    column = vl;
                }
        // Reached when the hand-terminal group is absent or the page is laid out in another way.
        // The group then goes to the bottom of the page, so it is still available.
        if (!column)
            pageLayout(page)->addWidget(g);
        // The value is written at each keystroke, without waiting for the settings to be saved.
        // textEdited is used so that filling the field from code does not write the value back.
        connect(port, &QLineEdit::textEdited, this, [this](const QString &t) {
            guarded([&] { KasseskuffEndret(QStringLiteral("edComPort"), t); });
        });
        connect(folder, &QLineEdit::textEdited, this, [this](const QString &t) {
            guarded([&] { KasseskuffEndret(QStringLiteral("edKasseSkuff"), t); });
        });
        connect(pick, &QToolButton::clicked, this, [this, folder] {
            guarded([&] {
                // The user points at a file, but only its folder is kept: choosing
                // C:/kasse/skuff.txt gives C:/kasse. A cancelled dialog returns an empty name and
                // changes nothing.
                const QString file = QFileDialog::getOpenFileName(
                    this, QString(), platform::dialogStartFolder(d->kasseskuffMappe));
                if (file.isEmpty())
                    return;
                d->kasseskuffMappe = QFileInfo(file).absolutePath();
                folder->setText(d->kasseskuffMappe);
                // setText does not emit textEdited, so the connection above does not see the new
                // folder and it has to be stored here.
                KasseskuffEndret(QStringLiteral("edKasseSkuff"), d->kasseskuffMappe);
            });
        });
    }

    // The marketing transfer: a new FTP user clears the date of the last transfer
    // when the row is next stored.
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("edIN_DM_FTP_BRUKER")))
        connect(e, &QLineEdit::textEdited, this, [] {
            // Typing alone sets the flag. Text that the binding puts in the field when a row is
            // loaded does not count as a new user.
            if (Maindatamodule)
                Maindatamodule->bDMFtpChanged = true;
        });

    // Factoring: one group per firm, the chosen firm's shown; the choice is not stored.
    {
        QWidget *page = ui->tsFactoring;
        auto *rg = new QGroupBox(QStringLiteral("Factoring selskap"), page);
        rg->setObjectName(QStringLiteral("rgFactoring"));
        auto *rl = new QHBoxLayout(rg);
        // The button ids are 0 to 5 in the order of the names below, and rgFactoringClick uses the
        // id as an index into kFactoringGroups. The two lists must be kept in the same order, and
        // a new firm also needs both loop limits raised.
        auto *bg = new QButtonGroup(rg);
        const char *const firms[] = {"Nordea Finans", "Høkas Kreditadministrasjon",
                                     "SG-Finans",     "Sparebank1",
                                     "Svea Finans",   "Dnb Nor Finans"};
        for (int i = 0; i < 6; ++i) {
            auto *r = new QRadioButton(QString::fromUtf8(firms[i]), rg);
            r->setObjectName(QStringLiteral("rbFactoring%1").arg(i));
            bg->addButton(r, i);
            rl->addWidget(r);
        }
        rl->addStretch(1);
        pageLayout(page)->insertWidget(0, rg);
        // No button is checked at the start, so the groups are all hidden until a firm is clicked.
        for (const char *name : kFactoringGroups)
            if (QWidget *g = page->findChild<QWidget *>(QString::fromLatin1(name)))
                g->setVisible(false);
        connect(bg, &QButtonGroup::idClicked, this, [this](int id) { rgFactoringClick(id); });
    }

    // The background colour of the appointment book.
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("gbHovedtid"))) {
        auto *form = InnstillUi::formOf(g);
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        ui->cbPrimeTimeStart->setFixedWidth(100);
        ui->cbPrimeTimeEnd->setFixedWidth(100);
        // The button carries no text yet; visBakgrunnsfarge gives it its caption and colour. It is
        // not bound to the column either, since SettBakgrunnsfarge stores the choice itself.
        auto *color = new QPushButton(g);
        color->setObjectName(QStringLiteral("cbBakgrunnsfarge"));
        color->setFixedWidth(200);
        InnstillUi::formOf(g)->addRow(QStringLiteral("Bakgrunnsfarge"), color);
        connect(color, &QPushButton::clicked, this,
                [this] { guarded([&] { cbBakgrunnsfargeClick(); }); });
    }
}

// ---- visibility by mode -----------------------------------------------------------------

TfrmInnstill::Modus TfrmInnstill::ModusFraHovedvindu()
{
    // Takes a snapshot of the global mode as a plain value. Later changes in Driftsmodus do not
    // reach it, so a new snapshot must be passed to SettModus for the window to follow. Keeping
    // the reading apart from the applying also lets SettModus be run with any combination of
    // modes.
    Modus m;
    m.dekk = Driftsmodus().DekkInstalled;
    m.standard = Driftsmodus().StandardInstalled;
    m.sokemotor = Driftsmodus().TovrikInstalled;
    m.sentralstyrtDekk = Driftsmodus().SentralstyrtDekkInstalled;
    m.masterDatabase = Driftsmodus().IsMasterDatabase;
    m.eksternKasseType = Driftsmodus().EksternKasseType;
    m.bankterminalActive = Driftsmodus().bBankterminalActive;
    return m;
}

// Applies a mode to the window and may be called repeatedly: controls that depend on the mode are
// given their state in both directions, so a new call undoes the previous one. The grids and
// fields must have been built first, as they are found by name. The country code is read from the
// settings row during the call, so a changed country needs a new call.
void TfrmInnstill::SettModus(const Modus &m)
{
    d->modus = m;
    // The tab is hidden and not removed, so it keeps its position and its contents and can come
    // back on a later call.
    auto tab = [this](QWidget *page, bool shown) {
        ui->pcMain->setTabVisible(ui->pcMain->indexOf(page), shown);
    };
    auto widget = [this](const char *name, bool shown) {
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(shown);
    };
    // Form fields go through setRowShown instead of setVisible, because the caption of such a
    // field is a separate widget that has to disappear with it.
    auto row = [this](const char *name, bool shown) {
        InnstillUi::setRowShown(findChild<QWidget *>(QString::fromLatin1(name)), shown);
    };

    // The cash customer belongs to an external till.
    row("edIN_KONTANT_KU_ID", m.eksternKasseType != 0);
    row("edIN_VELGKONTAKTKUNDE", m.eksternKasseType != 0);
    widget("btnAvstemBankterminal", true);
    // The button stays visible in all modes; only its use depends on an active bank terminal.
    if (QWidget *b = findChild<QWidget *>(QStringLiteral("btnAvstemBankterminal")))
        b->setEnabled(m.bankterminalActive);

    tab(ui->tsAutodata, !m.dekk);
    if (auto *grid = findChild<QTableView *>(QStringLiteral("dbgKundegruppe")))
        grid->setContextMenuPolicy(m.dekk ? Qt::ActionsContextMenu : Qt::NoContextMenu);
    row("edVG_VA_AVGIFT_ID", m.dekk);
    widget("btnVarenrAvgift", m.dekk);
    // The column is looked up by field name, so columns can be added or moved in buildTabs without
    // changing this. The column is hidden, not taken out of the model, and its values remain with
    // the row.
    if (auto *grid = findChild<QTableView *>(QStringLiteral("dbgMonteringsvare")))
        if (auto *model = InnstillUi::gridModel(grid))
            grid->setColumnHidden(model->columnOf(QStringLiteral("MO_VIS_DEKKHOTELL")), !m.dekk);
    row("edAN_WEB", m.dekk);
    widget("gbAnsattLeverandorLogin", m.standard || m.sokemotor);
    tab(ui->tsLager, m.dekk || m.standard);
    tab(ui->tsProsjektObjekt, m.dekk || m.standard);
    tab(ui->tsVerkstedmeny, m.standard);
    tab(ui->tsServicePunkter, m.standard);
    tab(ui->tsSentralstyring, m.sentralstyrtDekk);
    QString land;
    // The field can only be read with an open table that has a row. In the other cases the country
    // stays empty, and the test below hides the Bilvision tab.
    if (Maindatamodule && Maindatamodule->tblInnstill->isActive() &&
        !Maindatamodule->tblInnstill->isEmpty())
        land = Innstill().IN_LANDKODE().text();
    // Both conditions must hold: tyre mode and a Swedish installation. Spaces and case are
    // ignored, so a stored value of se with a trailing space matches, while NO does not.
    tab(ui->tsBilvision,
        m.dekk && land.trimmed().compare(QLatin1String("SE"), Qt::CaseInsensitive) == 0);
    tab(ui->tsBestilling, m.dekk || m.sokemotor || m.standard);
    widget("gbMichelin", m.dekk);
    widget("gbHellanor", m.sokemotor || m.standard);
    widget("gbValvoline", false);
    row("edIN_DIVERSE_VA_ID", m.masterDatabase);
    row("edIN_MILJO_VA_ID", m.standard);
    row("edIN_MILJO_AUTO", m.standard);
}

// ---- grids posted with the settings row -------------------------------------------------

void TfrmInnstill::DoSaveAllTables()
{
    // A table posted when it is not being edited has nothing to store, so datasets in other states
    // are skipped, as are grids without a model or dataset. If a post throws, the loop stops
    // there: the error goes to the caller and the grids after it remain unposted.
    for (QTableView *grid : d->saveAllGrids)
        if (auto *model = InnstillUi::gridModel(grid))
            if (platform::Dataset *ds = model->dataset(); ds && ds->isEditing())
                ds->post();
}

// Returns what stands in the field at this moment, which may differ from the stored row. An empty
// result means either an empty field or that the field was not found.
QString TfrmInnstill::BildestiFraSkjema() const
{
    auto *e = findChild<QLineEdit *>(QStringLiteral("edIN_BILDESTI"));
    return e ? e->text() : QString();
}

// ---- handlers -------------------------------------------------------------------------

void TfrmInnstill::btnSokPoststedClick()
{
    // The search column is empty until something has been typed in one of the two boxes, so a
    // click before that does nothing.
    if (!Maindatamodule || d->postSokFelt.isEmpty())
        return;
    platform::Table *t = Maindatamodule->tblPoststed;
    // The table is sorted on the searched column first, so the hit appears among its neighbours: a
    // search on the name gives an alphabetical list, one on the number a list by number. The order
    // remains after the search.
    t->setIndexFieldNames(d->postSokFelt);
    if (!t->isActive())
        t->open();
    // A partial, case-insensitive match: osl is enough to find OSLO, and 01 finds a postal code
    // that begins with those digits.
    t->locate(d->postSokFelt, d->postSokTekst,
              platform::LocateOption::CaseInsensitive | platform::LocateOption::PartialKey);
    if (QWidget *grid = findChild<QWidget *>(QStringLiteral("dbgPoststed")))
        grid->setFocus();
}

void TfrmInnstill::btnMittSqlNavnClick()
{
    if (!Maindatamodule)
        return;
    platform::Table *t = Maindatamodule->tblAnsatt;
    // Without a current employee there is no row to write the login name to.
    if (!t->isActive() || t->isEmpty())
        return;
    // session_user is the name the connection logged in with. PostgreSQL keeps it unchanged when
    // the role is switched, whereas current_user would follow the switch.
    const QString login =
        Maindatamodule->dbMain->scalar(QStringLiteral("select session_user::text")).toString();
    if (!t->isEditing())
        t->edit();
    t->fieldByName(QStringLiteral("AN_SQL_LOGIN")).setValue(login);
    // Stored at once. The post covers the whole row, so other changes the user had begun on this
    // employee are stored with it.
    t->post();
}

void TfrmInnstill::edAutoSmsStartExit()
{
    auto *e = findChild<QLineEdit *>(QStringLiteral("edAutoSmsStart"));
    if (!e || !Maindatamodule)
        return;
    // The colon from the input mask has to go before the text can be tested for being empty.
    QString digits = e->text();
    digits.remove(QLatin1Char(':'));
    if (digits.trimmed().isEmpty())
        return; // the empty mask leaves the start time as it was
    // The hour may have one digit, so 8:30 is accepted. 24:00, or an hour without minutes, is not
    // a valid time, and then the message is shown and the row is left untouched.
    const QTime time = QTime::fromString(e->text(), QStringLiteral("H:mm"));
    if (!time.isValid()) {
        platform::showMessage(QStringLiteral("%1 er ikke et gyldig klokkeslett.").arg(e->text()));
        return;
    }
    platform::Table *t = Maindatamodule->tblInnstill;
    if (!t->isEditing())
        t->edit();
    // The column takes a date and time, so the clock time is joined to today's date from the shop
    // clock: 8:30 is stored as today at 08:30. The row is left in edit mode and saved with the
    // other settings.
    t->fieldByName(QStringLiteral("IN_AUTO_SMS_START"))
        .setValue(QDateTime(platform::ShopClock::today(), time));
}

// The id of the clicked button is the index of the group to show, so id 2 shows
// kFactoringGroups[2] and hides the other five. An id outside 0 to 5 would hide them all.
void TfrmInnstill::rgFactoringClick(int firm)
{
    for (int i = 0; i < 6; ++i)
        if (QWidget *g =
                ui->tsFactoring->findChild<QWidget *>(QString::fromLatin1(kFactoringGroups[i])))
            g->setVisible(i == firm);
}

// Fills the combo boxes that buildAnsattTab collected and binds them on the first run. It can be
// called again when departments or warehouses have changed: the lists are rebuilt, and the boxes
// then show the employee's value once more.
void TfrmInnstill::fillAnsattLookups()
{
    TMaindatamodule *m = Maindatamodule;
    if (!m)
        return;
    for (QComboBox *combo : d->ansattLookups) {
        // The object name decides the source, and any box other than edAN_RA_ID is treated as the
        // warehouse box. A third lookup would need its own case here.
        const bool ra = combo->objectName() == QLatin1String("edAN_RA_ID");
        // The two datasets are of different classes, and the conditional operator needs a common
        // type, hence the casts to the base class.
        platform::Dataset *ds = ra ? static_cast<platform::Dataset *>(m->tblRegnskapsavdeling)
                                   : static_cast<platform::Dataset *>(m->qryAvdeling);
        if (!ds->isActive())
            ds->open();
        // Clearing and refilling a combo box changes its current index. The signals are held back
        // so that a binding from an earlier run does not take this for a choice by the user and
        // write it to the employee.
        const QSignalBlocker block(combo);
        combo->clear();
        // The first item has no text and a null value, so an employee can be without a department
        // or warehouse.
        combo->addItem(QString(), QVariant());
        const platform::Field &name =
            ds->fieldByName(ra ? QStringLiteral("RA_NAVN") : QStringLiteral("KUNDENAVN"));
        const platform::Field &id =
            ds->fieldByName(ra ? QStringLiteral("RA_ID") : QStringLiteral("AV_KU_ID"));
        // The text shown is the name and the item's data is the key. Rows are read by number, so
        // this loop does not step the dataset's current row.
        for (int r = 0; r < ds->rowCount(); ++r)
            combo->addItem(ds->valueAt(r, name).toString(), ds->valueAt(r, id));
        // The property marks a box that is already bound, so repeated calls do not add a second
        // binder. Binding waits until the items exist, because the value of the row must be found
        // among them. mid(2) drops the prefix: edAN_RA_ID becomes AN_RA_ID.
        if (!combo->property("bound").toBool()) {
            platform::bindComboBox(combo, m->dsAnsatt, combo->objectName().mid(2));
            combo->setProperty("bound", true);
        } else if (auto *b = combo->findChild<platform::FieldBinder *>()) {
            // Clearing the list also dropped the selection, so the binder has to fetch the value
            // of the current employee again.
            b->refresh();
        }
    }
}

// Called with true when the till system is number 1 in the rgKassasystem list, counted from 0.
void TfrmInnstill::SettDuellSynlig(bool shown)
{
    if (QWidget *g = findChild<QWidget *>(QStringLiteral("gbDuell")))
        g->setVisible(shown);
}

// The visibility has two steps: the TCP/IP box appears when entry 1 of the terminal list is
// chosen, and the address group needs the box to be ticked as well. The state is read from the
// widgets and not from Driftsmodus, so the function can be called after a change in either of
// them.
void TfrmInnstill::SettFlexIPSynlig()
{
    auto *rg = findChild<QComboBox *>(QStringLiteral("rgIntegrertBankterminal"));
    auto *flex = findChild<QCheckBox *>(QStringLiteral("edIN_FLEXIP"));
    const bool pointFlex = rg && rg->currentIndex() == 1;
    if (flex)
        InnstillUi::setRowShown(flex, pointFlex);
    // The terminal choice is tested again, because a hidden box keeps its tick and would otherwise
    // leave the address group showing for another terminal.
    if (QWidget *g = findChild<QWidget *>(QStringLiteral("gbFlexIP")))
        g->setVisible(pointFlex && flex && flex->isChecked());
}

void TfrmInnstill::SettMamutFelter()
{
    auto *old = findChild<QCheckBox *>(QStringLiteral("edIN_MAMUT_FORMAT"));
    // Without the format box the new format is assumed, and the VAT codes remain open for input.
    // Ticking the box means the old format and disables them; their contents are kept.
    const bool nytt = !(old && old->isChecked());
    for (const char *name : {"edIN_MAMUT_MVAKODE", "edIN_MAMUT_MVAKODE_FRI"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setEnabled(nytt);
}

// The name has two uses: it is the value name under the window's registry key and it selects the
// member of Installasjon to update. Changing the object names used by the callers would therefore
// lose the values already stored on the workstation.
void TfrmInnstill::KasseskuffEndret(const QString &name, const QString &value)
{
    platform::Registry reg;
    reg.writeString(kWindowKey, name, value);
    // The running program reads the new value from Installasjon without a restart. Names other
    // than edComPort go to sKasseSkuff, so a third value would need a branch of its own.
    if (name == QLatin1String("edComPort"))
        Installasjon().sComPort = value;
    else
        Installasjon().sKasseSkuff = value;
}

namespace {
// The appointment book's default background ("Standard bakgrunnsfarge"), a colour
// value with red in the low byte.
constexpr int kStandardBakgrunn = 8454143;

// Splits the number into bytes, red lowest. The default 8454143 is 0x80FFFF, which gives red 255,
// green 255 and blue 128, a light yellow. QColor's own integer form has red and blue the other way
// round, so the number cannot be passed to it directly.
QColor fromColourValue(int v)
{
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}
// The inverse of fromColourValue: red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023.
// Transparency is not carried over.
int toColourValue(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}
} // namespace

void TfrmInnstill::visBakgrunnsfarge()
{
    auto *b = findChild<QPushButton *>(QStringLiteral("cbBakgrunnsfarge"));
    if (!b || !Maindatamodule)
        return;
    // A null column and a stored 0 are treated alike: both mean the standard colour, which is
    // shown by its name instead of a colour code.
    const int v = Innstill().IN_AVTALEBOK_BAKGRUNNSFARGE().intOr(0);
    const QColor c = fromColourValue(v == 0 ? kStandardBakgrunn : v);
    b->setText(v == 0 ? QStringLiteral("Standard bakgrunnsfarge") : c.name());
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

void TfrmInnstill::cbBakgrunnsfargeClick()
{
    const int v = Innstill().IN_AVTALEBOK_BAKGRUNNSFARGE().intOr(0);
    // The dialog opens on the colour the button shows, with the same rule for 0. When it is
    // cancelled it returns an invalid colour, and the stored value remains.
    const QColor c = QColorDialog::getColor(fromColourValue(v == 0 ? kStandardBakgrunn : v), this);
    if (c.isValid())
        SettBakgrunnsfarge(toColourValue(c));
}

void TfrmInnstill::SettBakgrunnsfarge(int colour)
{
    if (!Maindatamodule)
        return;
    // Written directly to the database, without putting the settings row in edit mode, so the
    // colour takes effect without a save. The statement has no where clause and relies on the
    // table holding a single settings row.
    Maindatamodule->dbMain->exec(
        QStringLiteral("update innstill set IN_AVTALEBOK_BAKGRUNNSFARGE = :c"),
        {{QStringLiteral("c"), colour}});
    // The update went past the open table, so it must be read again before visBakgrunnsfarge,
    // which takes the colour from that table. In the opposite order the button would show the old
    // colour.
    Maindatamodule->tblInnstill->refresh();
    visBakgrunnsfarge();
}

void TfrmInnstill::BeforeDeactivate(TfrmGeneric *WindowGettingFocus)
{
    TfrmGeneric::BeforeDeactivate(WindowGettingFocus);
    guarded([&] {
        // tblAnsatt belongs to the shared data module, so its filter is switched on when this
        // window gives way to another. Other users of the table then do not meet it unfiltered. A
        // closed table is left alone.
        if (Maindatamodule && Maindatamodule->tblAnsatt->isActive())
            Maindatamodule->tblAnsatt->setFiltered(true);
    });
}

// ---- pickers --------------------------------------------------------------------------

void TfrmInnstill::VelgForFelt(const QString &column)
{
    // The ending of the column name selects the kind of picker: _VA_ID opens the article search
    // and _KU_ID the customer search, so another column with one of these endings works without a
    // new branch. The two folders are matched by full name, and whatever is left is treated as the
    // hand-terminal file.
    TMaindatamodule *m = Maindatamodule;
    if (!m)
        return;
    platform::Table *t = m->tblInnstill;
    // A field can be written only while its row is being edited. Calling edit just when needed
    // leaves a change already in progress as it is.
    auto editRow = [t] {
        if (!t->isEditing())
            t->edit();
    };
    if (column.endsWith(QLatin1String("_VA_ID"))) {
        TfrmVareSok sok(this);
        sok.setConnection(m->dbMain.get());
        // Edit mode comes first because the search is given the field to write to. The row is not
        // posted here, so the choice is stored with the rest of the settings.
        editRow();
        sok.Execute(&t->fieldByName(column));
    } else if (column.endsWith(QLatin1String("_KU_ID"))) {
        TfrmKundeSok sok(this);
        sok.setConnection(m->dbMain.get());
        editRow();
        sok.Execute(&t->fieldByName(column));
    } else if (column == QLatin1String("IN_BILDESTI")) {
        editRow();
        const QString start = Installasjon().ImagePath();
        const QString dir =
            QFileDialog::getExistingDirectory(this, QString(), platform::dialogStartFolder(start));
        // Cancelling leaves the field, the installation value and the column as they were.
        if (dir.isEmpty())
            return;
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edIN_BILDESTI")))
            e->setText(dir);
        // The folder goes to three places: the visible field, Installasjon, where the running
        // program sees it at once, and the column. There is no post here, so the column is stored
        // with the other settings.
        Installasjon().setImagePath(dir);
        t->fieldByName(column).setValue(dir);
    } else if (column == QLatin1String("IN_STI_LOKALE_VARER")) {
        editRow();
        QString dir = QFileDialog::getExistingDirectory(
            this, QString(), platform::dialogStartFolder(t->fieldByName(column).asString()));
        if (dir.isEmpty())
            return;
        // The stored path is to end in a separator. C:/varer gets one added, while a drive root
        // such as C:/ already has it.
        if (!dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('\\');
        t->fieldByName(column).setValue(dir);
        // Posted at once, unlike the image folder, and together with any other pending change in
        // the settings row.
        t->post();
    } else {
        // The hand-terminal file: its folder and its name, each in its own column.
        const QString file =
            QFileDialog::getOpenFileName(this, QString(),
                                         QDir(platform::dialogStartFolder(d->terminalMappe))
                                             .filePath(QStringLiteral("datafraterminal.txt")));
        if (file.isEmpty())
            return;
        const QFileInfo info(file);
        // The edit starts after the dialog, so a cancelled choice does not touch the row.
        editRow();
        // The buttons for both the folder and the file lead here, and either one sets both columns
        // so they cannot describe different files. Choosing C:/data/datafraterminal.txt gives
        // C:/data and datafraterminal.txt.
        t->fieldByName(QStringLiteral("IN_STI_TERMINAL")).setValue(info.absolutePath());
        t->fieldByName(QStringLiteral("IN_FIL_TERMINAL")).setValue(info.fileName());
        t->post();
        // Remembered as the start folder for the next time, once the row has been posted.
        d->terminalMappe = info.absolutePath();
    }
}

// Rebuilds the whole tree from the table in two passes. The first makes an item for each row and
// the second hangs the items under each other, because a text may come before the one it belongs
// under. The selection and any collapsed branches are lost in the process.
void TfrmInnstill::ByggBeskjedTre()
{
    auto *tree = findChild<QTreeWidget *>(QStringLiteral("tvBeskjeder"));
    if (!tree || !Maindatamodule)
        return;
    platform::Table *t = Maindatamodule->tblBeskjeder;
    if (!t->isActive())
        t->open();
    d->byggerBeskjeder = true;
    // Resets the flag when the function is left, also by an exception. If it stayed set, clicks in
    // the tree would no longer move the table.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{d->byggerBeskjeder};
    // Deletes the old items. This can change the current item, so the flag must be set by now.
    tree->clear();
    const platform::Field &id = t->fieldByName(QStringLiteral("BS_MOR_ID"));
    const platform::Field &under = t->fieldByName(QStringLiteral("BS_DATTER_ID"));
    const platform::Field &tekst = t->fieldByName(QStringLiteral("BS_BESKJED"));
    std::map<int, QTreeWidgetItem *> items;
    std::vector<std::pair<QTreeWidgetItem *, QVariant>> parents;
    for (int r = 0; r < t->rowCount(); ++r) {
        auto *item = new QTreeWidgetItem(QStringList{t->valueAt(r, tekst).toString()});
        const int key = t->valueAt(r, id).toInt();
        item->setData(0, Qt::UserRole, key);
        // If two rows share a key, the later one becomes the parent for texts that refer to it.
        // Both are still in the parents list, so both appear in the tree.
        items[key] = item;
        parents.emplace_back(item, t->valueAt(r, under));
    }
    for (auto &[item, p] : parents) {
        const int key = item->data(0, Qt::UserRole).toInt();
        QTreeWidgetItem *parent = nullptr;
        // A text goes to the top level when it names no parent, names itself, or names a key that
        // is not among the rows read.
        if (!p.isNull() && p.toInt() != key && items.count(p.toInt())) {
            // The walk upwards uses the links made so far. If 1 lies under 2 and 2 under 1, text 1
            // is hung under 2 first; for text 2 the walk goes from 1 to 2, meets the item itself
            // and sends it to the top. The result is 2 with 1 beneath it, not a ring that would be
            // missing from the tree.
            parent = items[p.toInt()];
            // A text never sits under one of its own: such a row goes to the top.
            for (QTreeWidgetItem *up = parent; up; up = up->parent())
                if (up == item) {
                    parent = nullptr;
                    break;
                }
        }
        // Each item ends up either under another one or at the top level. That also gives it an
        // owner, so the next clear deletes it.
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
    }
    // New items start collapsed, so the branches are opened after each rebuild to keep the texts
    // in view.
    tree->expandAll();
}
