/*
 * Runs the article window: it binds the current article of the shared VareDatamodule to editors,
 * grids and pages, and carries the commands on it. The data stays in the module, which outlives
 * the window, so connections from it are kept and broken on destruction. FormCreate() builds
 * menus, binders and grids in that order; after that pcBottomChange() opens the datasets of the
 * shown page and closes several others. Services from outside come as callbacks in Tjenester, and
 * the commands check a callback before calling it. frmVare points to the window while it exists,
 * and actiVareExecute() reuses it.
 */
#include "frmVare.h"
#include "purchasing/frmVareMottak.h"
#include "orders/frmStatistikk.h"
#include "frmVareHistorikk.h"
#include "ui_frmVare.h"

#include "articles/VaregruppeTre.h"
#include "articles/frmVareRegler.h"
#include "articles/frmVareSide.h"
#include "articles/frmVareSok.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "shared/Nedlasting.h"
#include "shared/SharedDialogs.h"
#include "shared/frmKundeSok.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "platform/widgets/uppercasevalidator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>
#include <map>

using namespace platform;

// Set by the constructor and cleared by the destructor and by a constructor that fails;
// actiVareExecute() makes a window only while this is null.
TfrmVare *frmVare = nullptr;

namespace {

// For literals with Norwegian letters: the source text is read as UTF-8, where fromLatin1() would
// split such a letter into two characters.
QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// Access to the module that throws when it is missing, so callers can use the result unchecked.
// Code that must not throw, such as painting, tests VareDatamodule itself.
TVareDatamodule &vm()
{
    if (!VareDatamodule)
        throw Error(QStringLiteral("Varemodulen er ikke opprettet."));
    return *VareDatamodule;
}

// A field of the current article. It does not check that there is one, so callers test isActive()
// and isEmpty() where that matters.
Field &vare(const char *name)
{
    return vm().tblVare->fieldByName(QString::fromLatin1(name));
}

// The wait cursor of a database search, restored on every way out.
struct VenteMarkor
{
    VenteMarkor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~VenteMarkor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, and each set needs exactly one restore; a copied object would
    // restore twice.
    VenteMarkor(const VenteMarkor &) = delete;
    VenteMarkor &operator=(const VenteMarkor &) = delete;
};

// A grid's captions by field name, the colour of a row, and columns that write through
// a rule of their own (a calculated column that chooses the key behind it).
class GridKolonner : public QIdentityProxyModel
{
public:
    GridKolonner(DatasetModel *source, std::map<QString, QString> captions, QObject *parent)
        : QIdentityProxyModel(parent), m_model(source)
    {
        // Keys are stored in lower case because fieldName() answers in lower case; captions may
        // thus be given as VR_ALIAS or ku_navn alike.
        for (auto &[k, v] : captions)
            m_captions.insert(k.toLower(), v);
        setSourceModel(source);
    }
    std::function<QVariant(int row)> foreground;
    // Field name (lower case) -> writer of the value chosen in that column.
    QHash<QString, std::function<void(int row, const QVariant &value)>> writers;

    QString fieldName(int column) const
    {
        Field *f = m_model->fieldAt(column);
        return f ? f->name().toLower() : QString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            const auto it = m_captions.find(fieldName(section));
            if (it != m_captions.end())
                return *it;
        }
        return QIdentityProxyModel::headerData(section, o, role);
    }
    // Only the text colour is answered here, and only when a foreground function is set; other
    // roles come from the source model. An invalid variant leaves the view's normal colour.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && foreground) {
            // Painting must never meet an exception.
            try {
                return foreground(index.row());
            } catch (...) {
                return {};
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        // The lock wins over everything else. Otherwise a column with a writer becomes editable
        // even if the source model says it is not, which is what lets the user choose in a
        // calculated column.
        if (m_locked)
            return f & ~Qt::ItemIsEditable;
        if (writers.contains(fieldName(index.column())))
            f |= Qt::ItemIsEditable;
        return f;
    }
    // A column with a writer bypasses the source model and hands the value to the writer together
    // with the row. guarded() turns an exception into false, so the view is told the write failed.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const auto it = writers.find(fieldName(index.column()));
        if (it == writers.end())
            return QIdentityProxyModel::setData(index, value, role);
        const auto write = *it;
        return guarded([&] { write(index.row(), value); });
    }
    void setLocked(bool on) { m_locked = on; }
    int columnOf(const QString &field) const { return m_model->columnOf(field); }

private:
    DatasetModel *m_model;
    QHash<QString, QString> m_captions;
    bool m_locked = false;
};

// An editor with a search button at its end (the "Varenummer" and "Kunde" columns).
class SokDelegate : public QStyledItemDelegate
{
public:
    // The search function shows its own dialog and returns the text to display, or a null string
    // to leave the editor alone. The typing flag decides whether the user may also write in the
    // cell; with false the editor is read-only and setModelData() stores nothing.
    SokDelegate(std::function<QString()> search, bool typing, QObject *parent)
        : QStyledItemDelegate(parent), m_search(std::move(search)), m_typing(typing)
    {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("edSokCelle"));
        e->setReadOnly(!m_typing);
        if (m_typing)
            e->setValidator(new platform::UpperCaseValidator(e));
        QAction *a = e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                  QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("actiSokCelle"));
        a->setText(QStringLiteral("..."));
        const auto search = m_search;
        QObject::connect(a, &QAction::triggered, e, [e, search] {
            QString chosen;
            if (guarded([&] { chosen = search(); }) && !chosen.isNull())
                e->setText(chosen);
        });
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // A search has written its value already; only what the user typed goes in.
        if (!m_typing)
            return;
        // Unchanged text is not written, so opening and leaving a cell does not put the row into
        // edit. After a search the field already holds the shown number, and the comparison stops
        // a second write.
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

private:
    std::function<QString()> m_search;
    bool m_typing;
};

// The customer groups of the discount agreements, chosen by name, stored by id.
class KundegruppeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("cbKundegruppe"));
        // A failure here leaves an empty list rather than no editor. The rows are read by number
        // instead of stepping through the table, which other code shares.
        guarded([&] {
            Dataset *kg = Maindatamodule ? Maindatamodule->tblKundegruppe : nullptr;
            if (!kg)
                return;
            if (!kg->isActive())
                kg->open();
            Field &id = kg->fieldByName(QStringLiteral("KG_ID"));
            Field &navn = kg->fieldByName(QStringLiteral("KG_NAVN"));
            for (int r = 0; r < kg->rowCount(); ++r)
                c->addItem(kg->valueAt(r, navn).toString(), kg->valueAt(r, id));
        });
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        // The cell shows a name, so the entry is found by name; one that is not in the list gives
        // -1, and unless the user picks another, setModelData() writes nothing.
        c->setCurrentIndex(c->findText(index.data(Qt::DisplayRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        // currentData() is the KG_ID. It reaches the table through the "kundegruppe" writer of
        // GridKolonner, not through the displayed column, which is calculated.
        if (c->currentIndex() >= 0 && c->currentText() != index.data(Qt::DisplayRole).toString())
            model->setData(index, c->currentData(), Qt::EditRole);
    }
};

// The group chooser: shows the group's name, keeps the group's id in the field.
class VaregruppeBinder : public FieldBinder
{
public:
    VaregruppeBinder(QLineEdit *e, DataSource *s)
        : FieldBinder(e, s, QStringLiteral("VA_VG_ID")), m_edit(e)
    {
        // The first display waits until here: while the base constructor runs, this class's show()
        // and m_edit do not exist yet.
        refresh();
    }
    // A group picked in the tree: the article goes into edit and takes it.
    bool velg(const QVariant &vgId)
    {
        m_value = vgId;
        userEdited();
        return commit();
    }

protected:
    void show(Field *f) override
    {
        m_value = f ? f->value() : QVariant();
        m_edit->setText(navn(m_value));
    }
    QVariant read() const override { return m_value; }

public:
    // Looks the id up in the group query row by row and compares as text, so a number 12 and a
    // string "12" match. Gives an empty name for a null id, a closed query or an unknown group.
    static QString navn(const QVariant &vgId)
    {
        if (vgId.isNull() || !vgId.isValid() || !VareDatamodule)
            return {};
        Dataset *g = VareDatamodule->qryVaregruppeSok;
        if (!g->isActive())
            return {};
        Field &id = g->fieldByName(QStringLiteral("VG_ID"));
        Field &n = g->fieldByName(QStringLiteral("VG_NAVN"));
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->valueAt(r, id).toString() == vgId.toString())
                return g->valueAt(r, n).toString().trimmed();
        return {};
    }

private:
    QLineEdit *m_edit;
    QVariant m_value;
};

// The colour of the article, as the old colour value (blue in the high byte).
class FargeBinder : public FieldBinder
{
public:
    FargeBinder(QComboBox *c, DataSource *s)
        : FieldBinder(c, s, QStringLiteral("VA_FARGE")), m_combo(c)
    {
        // The activated signal comes only from the user's choice, not from setCurrentIndex() in
        // show(), so displaying an article does not mark it as edited.
        connect(c, &QComboBox::activated, this, [this] {
            userEdited();
            commit();
        });
        refresh();
    }
    // Red is the low byte: 255 is pure red, and 16711680, which is 255 shifted up 16 bits, is pure
    // blue.
    static QIcon swatch(int bgr)
    {
        QPixmap p(14, 14);
        p.fill(QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff));
        return QIcon(p);
    }

protected:
    void show(Field *f) override
    {
        if (!f || f->isNull()) {
            // A record without colour shows the first entry, "Ingen", which bindFields() must
            // therefore add first; with no record at all the box is blank.
            m_combo->setCurrentIndex(f ? 0 : -1);
            return;
        }
        const int v = f->asInteger();
        int at = m_combo->findData(v);
        // A stored colour outside the list gets an entry of its own. It stays in the list, so the
        // next article with the same value finds it and no second one is added.
        if (at < 0) {
            m_combo->addItem(swatch(v), QStringLiteral("Egendefinert"), v);
            at = m_combo->count() - 1;
        }
        m_combo->setCurrentIndex(at);
    }
    QVariant read() const override { return m_combo->currentData(); }

private:
    QComboBox *m_combo;
};

// Studded or not: "Pigg" stores 1, "Piggfritt" 0.
class PiggBinder : public FieldBinder
{
public:
    PiggBinder(QGroupBox *g, QRadioButton *pigg, QRadioButton *fritt, DataSource *s)
        : FieldBinder(g, s, QStringLiteral("DE_PIGG")), m_pigg(pigg), m_fritt(fritt)
    {
        for (QRadioButton *b : {pigg, fritt})
            connect(b, &QRadioButton::clicked, this, [this] {
                userEdited();
                commit();
            });
        refresh();
    }

protected:
    void show(Field *f) override
    {
        // While the buttons are exclusive Qt does not let the checked one be unchecked, so the
        // rule is lifted for the change. That allows the state with neither checked, shown when
        // the value is null or there is no row.
        m_pigg->setAutoExclusive(false);
        m_fritt->setAutoExclusive(false);
        m_pigg->setChecked(f && !f->isNull() && f->asBoolean());
        m_fritt->setChecked(f && !f->isNull() && !f->asBoolean());
        m_pigg->setAutoExclusive(true);
        m_fritt->setAutoExclusive(true);
    }
    QVariant read() const override { return m_pigg->isChecked() ? 1 : 0; }

private:
    QRadioButton *m_pigg;
    QRadioButton *m_fritt;
};

const char *kFarger[][2] = {
    {"Svart", "#000000"}, {"Rød", "#ff0000"},     {"Grønn", "#008000"}, {"Blå", "#0000ff"},
    {"Gul", "#ffff00"},   {"Oransje", "#ffa500"}, {"Lilla", "#800080"}, {"Grå", "#808080"},
    {"Hvit", "#ffffff"},  {"Turkis", "#00ffff"},  {"Rosa", "#ff00ff"},  {"Brun", "#a52a2a"},
};

} // namespace

struct TfrmVare::Private
{
    TVareVinduOppsett oppsett;
    bool redigerbart = false;
    // True when the article is kept at the head office: the alias and sub-article lists are then
    // read-only, and the commands that change sub-articles return at once.
    bool gridLaast = false;
    VaregruppeBinder *gruppeBinder = nullptr;
    QList<FieldBinder *> beregnet; // the calculated prices
    QStandardItemModel *leverandorModell = nullptr;
    FieldBinder *leverandorBinder = nullptr;
    QTreeWidget *tree = nullptr;
    GridKolonner *beholdning = nullptr;
    GridKolonner *alias = nullptr;
    GridKolonner *delvare = nullptr;
    GridKolonner *prisGruppe = nullptr;
    GridKolonner *prisKunde = nullptr;
    QWidget *forrigeSide = nullptr;
    TfrmStatistikk *statistikk = nullptr;
    TfrmVareHistorikk *historikk = nullptr;
    // Connections from the module's data sources, which outlive the window, to code using
    // this state; broken first on destruction (the closing window's focus-out still commits).
    QList<QMetaObject::Connection> kilder;
};

TfrmVare::TfrmVare(QWidget *parent, const TVareVinduOppsett *oppsett)
    : TfrmGeneric(parent), ui(new Ui::frmVare), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmVare"));
    setWindowTitle(QStringLiteral("Varer"));
    ui->setupUi(clientArea());
    if (oppsett) {
        d->oppsett = *oppsett;
    } else {
        d->oppsett.UlmaroStyrt = Driftsmodus().UlmaroStyrt;
        d->oppsett.TovrikInstalled = Driftsmodus().TovrikInstalled;
        d->oppsett.FormularPath = Installasjon().FormularPath;
        d->oppsett.ImagePath = Installasjon().ImagePath();
    }

    // The main window's services as far as they exist.
    Tjenester.FindItem = [this](const QString &idField) {
        // The search result is passed on as text; callers take "-1" and an empty text as nothing
        // chosen.
        TfrmVareSok sok(this);
        const QVariant v = sok.Execute(idField);
        return v.toString();
    };
    Tjenester.FindCustomer = [this](const QString &idField) {
        TfrmKundeSok sok(this);
        return sok.Execute(idField);
    };
    Tjenester.SystemPasswordOk = [](const QString &ekstra) {
        return SharedDialogs::SystemPasswordOk(ekstra);
    };
    Tjenester.ManuellBeholdning = [this](Field &va, Field &av, Field &antall, Field &lok) {
        return VareSide::EndreBeholdningOgLokasjon(va, av, antall, lok, this, vm().connection());
    };
    Tjenester.SjekkOmFinnesFtpOgLastNed = [](const QString &filNavn) {
        Nedlasting::SjekkOmFinnesFtpOgLastNed(filNavn);
    };
    // Stock in the chain's other databases, where the main window offers it.
    if (TfrmVareSok::VisBeholdninger)
        Tjenester.VisBeholdninger = TfrmVareSok::VisBeholdninger;
    // Runs a main-window action by name, but only while it is enabled, so a command here cannot
    // open what the main window has closed to the user. A name without an action does nothing.
    Tjenester.KjorHandling = [](const QString &name) {
        if (!Hovedvindu)
            return;
        if (QAction *a = Hovedvindu->action(name); a && a->isEnabled())
            a->trigger();
    };
    Tjenester.VisVaremottak = [](int vmId) {
        if (!Hovedvindu)
            return;
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiVaremottak")); a && a->isEnabled())
            ::VisVaremottak(vmId);
    };

    frmVare = this;
    try {
        FormCreate();
        TfrmGeneric::FormCreate();
    } catch (...) {
        // The destructor does not run for a constructor that raises: the globals must not
        // keep pointing at what is freed, or the next "Varer" reaches it.
        if (VareDatamodule && VareDatamodule->frmVare == this)
            VareDatamodule->frmVare = nullptr;
        frmVare = nullptr;
        delete ui;
        ui = nullptr;
        throw;
    }
}

TfrmVare::~TfrmVare()
{
    // These come first: the lambdas behind them use d and ui. d is destroyed with the members,
    // before QWidget deletes the child widgets, so a dataset signal at that stage would otherwise
    // reach freed state.
    for (const QMetaObject::Connection &c : std::as_const(d->kilder))
        disconnect(c);
    if (VareDatamodule && VareDatamodule->frmVare == this)
        VareDatamodule->frmVare = nullptr;
    if (frmVare == this)
        frmVare = nullptr;
    delete ui;
}

QWidget *TfrmVare::popupVaregruppe() const
{
    return d->tree;
}

TfrmVareHistorikk *TfrmVare::Historikk() const
{
    return d->historikk;
}

// Builds the window in an order that matters: the menus before the grids whose handlers trigger
// them, the grids before SentralstyrtOppsett() hides columns and locks them, and the controls
// before the module gets its pointer to the window.
void TfrmVare::FormCreate()
{
    TVareDatamodule &m = vm();
    dsourceMain = m.dsVare;
    PKFieldName = QStringLiteral("VA_ID");
    DisplayFieldName = QStringLiteral("VA_NAVN");

    for (QLineEdit *e : {ui->edVa_Id_Find, ui->dbedVa_Id})
        e->setValidator(new platform::UpperCaseValidator(e));
    ui->edVa_Id_Find->setMaxLength(30);
    ui->dbedVa_Id->setMaxLength(30);
    ui->cxDBPopupEdit1->setReadOnly(true);
    // The two calculated prices are read-only; a click on either is caught in eventFilter() and
    // opens the price question instead.
    ui->dbeInklMva->installEventFilter(this);
    ui->DBEdit18->installEventFilter(this);
    ui->dbeInklMva->setCursor(Qt::PointingHandCursor);
    ui->DBEdit18->setCursor(Qt::PointingHandCursor);
    ui->dbeVarenavn->installEventFilter(this);

    // The price column keeps its edits next to their labels; the names get the room.
    ui->layTopMidt->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                            2);
    ui->layTop->setColumnStretch(0, 3);
    ui->layTop->setColumnStretch(1, 2);

    setupMenus();
    bindFields();
    setupGrids();
    if (Maindatamodule)
        d->kilder << connect(
            Maindatamodule, &TMaindatamodule::referenceTableChanged, this,
            [this](const QString &table) { guarded([&] { referansetabellEndret(table); }); });
    d->historikk = new TfrmVareHistorikk(*ui, Tjenester, this);

    // Creation: number shown, second number outside the Tovrik mode, the hidden page,
    // the label button only with its print form.
    ui->edVa_Id_Find->setText(
        m.tblVare->isActive() && !m.tblVare->isEmpty() ? vare("VA_ID").asString() : QString());
    ui->dbeVarenr2->setVisible(!d->oppsett.TovrikInstalled);
    ui->lVarenr2->setVisible(!d->oppsett.TovrikInstalled);
    ui->pcBottom->setTabVisible(ui->pcBottom->indexOf(ui->tsPasserTil), false);
    ui->btnEtikett->setVisible(
        QFileInfo(d->oppsett.FormularPath + QStringLiteral("Vareetikett.VET")).isFile());
    if (d->oppsett.UlmaroStyrt)
        SentralstyrtOppsett();

    connect(ui->bBtnFind, &QPushButton::clicked, actiFindVa_Id, &QAction::trigger);
    connect(ui->edVa_Id_Find, &QLineEdit::returnPressed, actiFindVa_Id, &QAction::trigger);
    connect(ui->btnEtikett, &QPushButton::clicked, this,
            [this] { guarded([this] { btnEtikettClick(); }); });
    connect(ui->btnDelteDekkRecord, &QPushButton::clicked, this,
            [this] { guarded([this] { btnDelteDekkRecordClick(); }); });
    connect(ui->btnDeleteFelgRecord, &QPushButton::clicked, this,
            [this] { guarded([this] { btnDeleteFelgRecordClick(); }); });
    connect(ui->pcBottom, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { pcBottomChange(); }); });

    ui->pcBottom->setCurrentWidget(ui->tsBeholdning);
    d->forrigeSide = ui->tsBeholdning;
    m.frmVare = this;
    // The module may already stand on an article when the window is made. Its state is then shown
    // at once: the number in the search box, the edit mode, and the stock grid only when
    // VA_LAGERSTYRES is 1.
    guarded([this] {
        if (VareDatamodule->tblVare->isActive())
            VisVaredata(vare("VA_ID").asString(), VareDatamodule->tblVare->isEditing(),
                        d->oppsett.UlmaroStyrt, vare("VA_LAGERSTYRES").asInteger() == 1);
    });
    oppdaterMenyer();
}

void TfrmVare::setupMenus()
{
    // Makes a named action that calls a member function inside guarded(). The action belongs to
    // the window, so menus, buttons and double clicks can share it and its enabled state.
    auto action = [this](const char *name, const char *text, void (TfrmVare::*fn)()) {
        auto *a = new QAction(T(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
        return a;
    };
    actiFindVa_Id = action("actiFindVa_Id", "Finn", &TfrmVare::actiFindVa_IdExecute);
    addAction(actiFindVa_Id);

    pmVare = new QMenu(this);
    pmVare->setObjectName(QStringLiteral("pmVare"));
    pmiOpprettNyVare = action("pmiOpprettNyVare", "Opprett ny vare basert på denne varen",
                              &TfrmVare::OpprettNyVareBasertPaDenne);
    pmVare->addAction(pmiOpprettNyVare);
    // This menu replaces the edit's own context menu. Its state is brought up to date just before
    // it opens, since the article may have changed since the last time.
    ui->edVa_Id_Find->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->edVa_Id_Find, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        oppdaterMenyer();
        pmVare->popup(ui->edVa_Id_Find->mapToGlobal(p));
    });

    pmBeholdning = new QMenu(this);
    pmBeholdning->setObjectName(QStringLiteral("pmBeholdning"));
    pmiEndrebeholdning =
        action("pmiEndrebeholdning", "Endre beholdning /Lokasjon", &TfrmVare::EndreBeholdning);
    pmiVisBeholdningerAndre =
        action("pmiVisBeholdningerAndre", "Vis beholdninger andre Molvex databaser",
               &TfrmVare::VisBeholdningerAndreDatabaser);
    pmBeholdning->addAction(pmiEndrebeholdning);
    pmBeholdning->addAction(pmiVisBeholdningerAndre);
    connect(pmBeholdning, &QMenu::aboutToShow, this, [this] { oppdaterMenyer(); });
    connect(ui->dbgBeholdning, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        // For a table the position is given relative to its viewport, not to the widget with its
        // headers, so it must be mapped from there.
        pmBeholdning->popup(ui->dbgBeholdning->viewport()->mapToGlobal(p));
    });

    pmUndervare = new QMenu(this);
    pmUndervare->setObjectName(QStringLiteral("pmUndervare"));
    actiLeggTilUndervare = action("actiLeggTilUndervare", "Legg til", &TfrmVare::LeggTilUndervare);
    actiTaBortUndervare = action("actiTaBortUndervare", "Ta bort", &TfrmVare::TaBortUndervare);
    actiVisUndervare = action("actiVisUndervare", "Åpne vare", &TfrmVare::actiVisUndervareExecute);
    actiSettUndervareGruppe =
        action("actiSettUndervareGruppe", "Sett som undervare for hele varegruppen",
               &TfrmVare::SettUndervareForHeleVaregruppen);
    actiSlettUndervareGruppe =
        action("actiSlettUndervareGruppe", "Slett undervare for hele varegruppen",
               &TfrmVare::SlettUndervareForHeleVaregruppen);
    pmUndervare->addAction(actiLeggTilUndervare);
    pmUndervare->addAction(actiTaBortUndervare);
    pmUndervare->addSeparator();
    pmUndervare->addAction(actiVisUndervare);
    pmUndervare->addSeparator();
    pmUndervare->addAction(actiSettUndervareGruppe);
    pmUndervare->addAction(actiSlettUndervareGruppe);
    connect(ui->dbgDelvare, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { pmUndervare->popup(ui->dbgDelvare->viewport()->mapToGlobal(p)); });

    // The group tree drops down below the group chooser.
    QAction *nedtrekk = ui->cxDBPopupEdit1->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                      QLineEdit::TrailingPosition);
    nedtrekk->setObjectName(QStringLiteral("actiVisVaregruppePopup"));
    connect(nedtrekk, &QAction::triggered, this,
            [this] { guarded([this] { VisVaregruppePopup(); }); });
    ui->cxDBPopupEdit1->installEventFilter(this);
    d->tree = LagVaregruppePopup(this, QStringLiteral("popupVaregruppe"),
                                 [this](const QVariant &id, const QString &) { VelgVaregruppe(id); });
}

// Connects the editors to the fields of the article, tyre and rim sources. Lists that a binder
// searches must be filled before the binder is made, since it shows the current value at once, and
// the connection that locks fields again must come after the binders.
void TfrmVare::bindFields()
{
    TVareDatamodule &m = vm();
    DataSource *ds = m.dsVare;
    const std::pair<QLineEdit *, const char *> edits[] = {
        {ui->dbedVa_Id, "VA_ID"},
        {ui->DBEdit5, "VA_PRISINN"},
        {ui->DBEdit6, "VA_PRISUT"},
        {ui->dbeInklMva, "VA_PRIS_INKL_MVA"},
        {ui->DBEdit18, "VA_DB"},
        {ui->DBEdit21, "VA_STDPRIS"},
        {ui->DBEdit22, "VA_STDPRIS_UT"},
        {ui->DBEdit7, "VA_MINLAGER"},
        {ui->DBEdit8, "VA_MAKSLAGER"},
        {ui->DBEdit9, "VA_ENHET"},
        {ui->DBEdit11, "VA_MONTERINGSTID"},
        {ui->dbeVarenr2, "VA_ID2"},
        {ui->DBEdit28, "VA_BILDEFIL"},
    };
    for (const auto &[e, f] : edits) {
        FieldBinder *b = bindLineEdit(e, ds, QString::fromLatin1(f));
        // These two follow from other fields and get no change of their own, so they are
        // remembered and refreshed by hand below.
        if (e == ui->dbeInklMva || e == ui->DBEdit18)
            d->beregnet << b;
    }
    bindMemo(ui->dbeVarenavn, ds, QStringLiteral("VA_NAVN"));
    bindMemo(ui->DBMemo1, ds, QStringLiteral("VA_FRITEKST"));
    const std::pair<QCheckBox *, const char *> checks[] = {
        {ui->cbLagerstyres, "VA_LAGERSTYRES"},
        {ui->cbAktiv, "VA_AKTIV"},
        {ui->cbMoms, "VA_MVAKODE"},
        {ui->cbIkkeRabatt, "VA_IKKE_RABATT"},
        {ui->cbIkkeOppdater, "VA_IKKE_OPPDATER"},
        {ui->cbIkkeVerkstedmateriell, "VA_IKKE_VERKSTEDMATERIELL"},
        {ui->cbIkkeMiljoavgift, "VA_IKKE_MILJOAVGIFT"},
    };
    for (const auto &[c, f] : checks)
        bindCheckBox(c, ds, QString::fromLatin1(f));

    // Suppliers: number and name in the list, the name in the box, the number stored.
    auto *lev = new QStandardItemModel(0, 2, ui->DBLookupComboBox1);
    auto *levListe = new QTableView(ui->DBLookupComboBox1);
    levListe->setObjectName(QStringLiteral("DBLookupComboBox1Liste"));
    levListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    levListe->verticalHeader()->hide();
    levListe->horizontalHeader()->setStretchLastSection(true);
    ui->DBLookupComboBox1->setModel(lev);
    ui->DBLookupComboBox1->setView(levListe);
    // The list shows both columns but the closed box only the name. The box also takes its data
    // from this column, which is why fyllLeverandorer() puts the number on the name item.
    ui->DBLookupComboBox1->setModelColumn(1);
    levListe->setMinimumWidth(320);
    d->leverandorModell = lev;
    fyllLeverandorer();
    d->leverandorBinder = bindComboBox(ui->DBLookupComboBox1, ds, QStringLiteral("VA_LE_ID"));

    // Colours: none, then the common ones.
    ui->cxDBColorComboBox1->addItem(QStringLiteral("Ingen"), QVariant());
    for (const auto &c : kFarger) {
        const QColor q(QString::fromLatin1(c[1]));
        // Packs the colour with red lowest: #ffa500 is red 255, green 165 and blue 0, giving 255 +
        // 165 * 256 = 42495.
        const int bgr = q.red() | (q.green() << 8) | (q.blue() << 16);
        ui->cxDBColorComboBox1->addItem(FargeBinder::swatch(bgr), T(c[0]), bgr);
    }
    new FargeBinder(ui->cxDBColorComboBox1, ds);

    // The group name is looked up in this query, so it is opened before the binder shows its first
    // value. If it fails to open, the window still comes up, with no group name.
    guarded([&] {
        if (!m.qryVaregruppeSok->isActive())
            m.qryVaregruppeSok->open();
    });
    d->gruppeBinder = new VaregruppeBinder(ui->cxDBPopupEdit1, ds);
    // The tree may change under the chooser (a group stored elsewhere).
    d->kilder << connect(m.dsVaregruppeSok, &DataSource::dataChanged, this,
                         [this](Field *) { d->gruppeBinder->refresh(); });

    // Tyre and rim pages.
    DataSource *dekk = m.dsDekk;
    const std::pair<QLineEdit *, const char *> dekkFelt[] = {
        {ui->dbeDeHoyde, "DE_HOYDE"},
        {ui->dbeDeBredde, "DE_BREDDE"},
        {ui->dbeDeProfil, "DE_PROFIL"},
        {ui->dbeDeDimensjon, "DE_DIMENSJON"},
        {ui->dbeDeLoadindex, "DE_LOADINDEX"},
        {ui->dbeDeHastighet, "DE_HASTIGHET"},
        {ui->dbeDeInfo, "DE_INFO"},
        {ui->dbeDePris, "DE_PRIS"},
        {ui->dbeDePlyrating, "DE_PLYRATING"},
        {ui->dbeDeMonster, "DE_MONSTER"},
        {ui->dbeDeProdusent, "DE_PRODUSENT"},
        {ui->dbeDeRr, "DE_RR"},
        {ui->dbeDeDb, "DE_DB"},
        {ui->dbeDeWg, "DE_WG"},
    };
    for (const auto &[e, f] : dekkFelt)
        bindLineEdit(e, dekk, QString::fromLatin1(f));
    const std::pair<QCheckBox *, const char *> dekkValg[] = {
        {ui->cbDePersonbil, "DE_PERSONBIL"},
        {ui->cbDeVarebil, "DE_VAREBIL"},
        {ui->cbDe4x4, "DE_4X4"},
        {ui->cbDeLettlast, "DE_LETTLAST"},
        {ui->cbDeLast, "DE_LAST"},
        {ui->cbDeTruck, "DE_TRUCK"},
        {ui->cbDeAnlegg, "DE_ANLEGG"},
        {ui->cbDeLandbruk, "DE_LANDBRUK"},
        {ui->cbDeImplement, "DE_IMPLEMENT"},
        {ui->cbDeMc, "DE_MC"},
        {ui->cbDeSommer, "DE_SOMMER"},
        {ui->cbDeVinter, "DE_VINTER"},
        {ui->cbDeNytt, "DE_NYTT"},
        {ui->cbDeRegummi, "DE_REGUMMI"},
        {ui->cbDeSlange, "DE_SLANGE"},
        {ui->cbDeStyrehjul, "DE_STYREHJUL"},
        {ui->cbDeDrivhjul, "DE_DRIVHJUL"},
        {ui->cbDeRadial, "DE_RADIAL"},
        {ui->cbDeDiagonal, "DE_DIAGONAL"},
    };
    for (const auto &[c, f] : dekkValg)
        bindCheckBox(c, dekk, QString::fromLatin1(f));
    new PiggBinder(ui->rgPigg, ui->rbPigg, ui->rbPiggfritt, dekk);
    const std::pair<QLineEdit *, const char *> felgFelt[] = {
        {ui->dbeFeHoyde, "FE_HOYDE"},
        {ui->dbeFeBredde, "FE_BREDDE"},
        {ui->dbeFeNavn, "FE_NAVN"},
        {ui->dbeFeBolter, "FE_BOLTER"},
        {ui->dbeFeBoltsirkel, "FE_BOLTSIRKEL"},
        {ui->dbeFeInnpress, "FE_INNPRESS"},
        {ui->dbeFeNavopning, "FE_NAVOPNING"},
    };
    for (const auto &[e, f] : felgFelt)
        bindLineEdit(e, m.dsFelg, QString::fromLatin1(f));

    // The binders set the editors' read-only state on every refresh; the number and the
    // calculated prices are then locked again (connected after them, so run after them).
    d->kilder << connect(ds, &DataSource::dataChanged, this, [this](Field *f) {
        // The calculated prices follow every change of the prices and the VAT code.
        if (f && !f->isCalculated())
            for (FieldBinder *b : std::as_const(d->beregnet))
                b->refresh();
        // Runs last, because refreshing the calculated prices may have made their edits writable
        // again.
        oppdaterLaaste();
    });
    // A change between browsing and editing also resets the editors, so the locks are set again
    // here too.
    d->kilder << connect(ds, &DataSource::stateChanged, this, [this] { oppdaterLaaste(); });
    oppdaterLaaste();
}

// Fills the supplier list from the table and then refreshes the binder, because emptying the model
// loses the choice shown in the box.
void TfrmVare::fyllLeverandorer()
{
    // Read again at every activation, so that a supplier added elsewhere can be chosen.
    QStandardItemModel *lev = d->leverandorModell;
    lev->clear();
    lev->setHorizontalHeaderLabels({QStringLiteral("Lev.nr."), QStringLiteral("Navn")});
    guarded([&] {
        Dataset *t = vm().tblLeverandor;
        if (!t->isActive())
            t->open();
        else if (t->state() == DatasetState::Browse)
            t->refresh();
        Field &id = t->fieldByName(QStringLiteral("LE_ID"));
        Field &navn = t->fieldByName(QStringLiteral("LE_NAVN"));
        for (int r = 0; r < t->rowCount(); ++r) {
            auto *nr = new QStandardItem(t->valueAt(r, id).toString());
            auto *n = new QStandardItem(t->valueAt(r, navn).toString());
            n->setData(t->valueAt(r, id), Qt::UserRole);
            lev->appendRow({nr, n});
        }
    });
    if (d->leverandorBinder)
        d->leverandorBinder->refresh();
}

// Called when a reference table was stored elsewhere. The names are matched in upper case, and
// tables other than these two are ignored. Only what this window caches is renewed: the group
// query with its shown name, and the supplier list.
void TfrmVare::referansetabellEndret(const QString &table)
{
    TVareDatamodule &m = vm();
    if (table == QLatin1String("VAREGRUPPE")) {
        if (m.qryVaregruppeSok->isActive())
            m.qryVaregruppeSok->refresh();
        d->gruppeBinder->refresh();
    } else if (table == QLatin1String("LEVERANDOR")) {
        // The article's own supplier list, unless the change is its own.
        if (m.tblLeverandor->isActive() && m.tblLeverandor->state() == DatasetState::Browse)
            m.tblLeverandor->refresh();
        fyllLeverandorer();
    }
}

void TfrmVare::setupGrids()
{
    TVareDatamodule &m = vm();
    // Sets up one grid as view, GridKolonner, DatasetModel and dataset, and keeps the current row
    // equal in both directions. eventFilter() relies on this chain to find the dataset behind a
    // view, and the caller gets the proxy for colours, writers and locking.
    auto grid = [this](QTableView *view, DataSource *src, const QStringList &columns,
                       std::map<QString, QString> captions) {
        auto *model = new DatasetModel(src, view);
        model->setColumns(columns);
        auto *proxy = new GridKolonner(model, std::move(captions), view);
        view->setModel(proxy);
        view->verticalHeader()->hide();
        view->setWordWrap(false);
        view->horizontalHeader()->setStretchLastSection(true);
        view->horizontalHeader()->setDefaultSectionSize(110);
        view->installEventFilter(this);
        // The dataset follows the grid's row, and the grid the dataset's: a grid without a
        // current row would take the first one when it gets the focus, and leave a row
        // just appended.
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                [model](const QModelIndex &cur) {
                    // The comparison here and the one in follow keep the two directions from
                    // answering each other endlessly.
                    if (cur.isValid() && cur.row() != model->currentRow())
                        model->setCurrentRow(cur.row());
                });
        const auto follow = [view, proxy, model] {
            const int row = model->currentRow();
            // The dataset can be ahead of the proxy, with a row the proxy does not have yet, or
            // have no row at all; a later rowsInserted or modelReset calls this again.
            if (row < 0 || row >= proxy->rowCount())
                return;
            const int col = std::max(0, view->currentIndex().column());
            if (view->currentIndex().row() != row)
                view->selectionModel()->setCurrentIndex(proxy->index(row, col),
                                                        QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        };
        connect(model, &DatasetModel::currentRowChanged, view, follow);
        connect(proxy, &QAbstractItemModel::modelReset, view, follow);
        connect(proxy, &QAbstractItemModel::rowsInserted, view, follow);
        return proxy;
    };

    d->beholdning = grid(ui->dbgBeholdning, m.dsBeholdning,
                         {QStringLiteral("ku_navn"), QStringLiteral("ku_adresse1"),
                          QStringLiteral("bh_lokasjon"), QStringLiteral("bh_antall"),
                          QStringLiteral("ibestilling"), QStringLiteral("iordre"),
                          QStringLiteral("Disponibelt"), QStringLiteral("bh_siste_beholdning_dato"),
                          QStringLiteral("bh_siste_beholdning")},
                         {{QStringLiteral("ku_navn"), QStringLiteral("Avdeling")},
                          {QStringLiteral("ku_adresse1"), QStringLiteral("Avdelingsadresse")},
                          {QStringLiteral("bh_lokasjon"), QStringLiteral("Lokasjon")},
                          {QStringLiteral("bh_antall"), QStringLiteral("Beholdning")},
                          {QStringLiteral("ibestilling"), QStringLiteral("I bestilling")},
                          {QStringLiteral("iordre"), QStringLiteral("I ordre")},
                          {QStringLiteral("bh_siste_beholdning_dato"), QStringLiteral("Telt dato")},
                          {QStringLiteral("bh_siste_beholdning"), QStringLiteral("Telt ant.")}});
    // Stock is changed only through EndreBeholdning(), which first checks that the department is
    // active, so the cells themselves take no edits.
    d->beholdning->setLocked(true);
    ui->dbgBeholdning->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->dbgBeholdning->horizontalHeader()->setStretchLastSection(true);
    ui->dbgBeholdning->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Inactive departments in the colour of inactive captions.
    d->beholdning->foreground = [this](int row) -> QVariant {
        // Tests the module pointer instead of using vm(), as this runs during painting. A null
        // av_aktiv counts as active, as in EndreBeholdning().
        Dataset *q = VareDatamodule ? VareDatamodule->qryBeholdning : nullptr;
        Field *aktiv = q && q->isActive() ? q->findField(QStringLiteral("av_aktiv")) : nullptr;
        if (aktiv && row < q->rowCount()) {
            const QVariant v = q->valueAt(row, *aktiv);
            if (!v.isNull() && v.toInt() == 0)
                return palette().color(QPalette::Disabled, QPalette::WindowText);
        }
        return {};
    };
    connect(ui->dbgBeholdning, &QTableView::doubleClicked, this, [this] {
        if (pmiEndrebeholdning->isEnabled())
            pmiEndrebeholdning->trigger();
    });
    connect(ui->dbgBeholdning->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) {
                guarded([&] {
                    const QString f = d->beholdning->fieldName(section);
                    if (f == QLatin1String("ibestilling") && Tjenester.KjorHandling)
                        Tjenester.KjorHandling(QStringLiteral("actiBestilling"));
                    else if (f == QLatin1String("iordre") && Tjenester.KjorHandling)
                        Tjenester.KjorHandling(QStringLiteral("actiOrdreIkkeFakturert"));
                });
            });

    d->alias = grid(ui->dbgVarealias, m.dsVarealias,
                    {QStringLiteral("VR_ALIAS"), QStringLiteral("VR_NAVN")},
                    {{QStringLiteral("VR_ALIAS"), QStringLiteral("Alternativt varenummer")},
                     {QStringLiteral("VR_NAVN"), QStringLiteral("Type varenummer")}});
    ui->dbgVarealias->horizontalHeader()->resizeSection(0, 220);

    // A plain DatasetModel without the proxy, so this grid has none of the row following, keys or
    // locking of the others, and must not be cast to GridKolonner.
    ui->dbgModellvare->setModel(new DatasetModel(m.dsModellvare, ui->dbgModellvare));

    d->delvare = grid(ui->dbgDelvare, m.dsDelvare,
                      {QStringLiteral("DV_DATTER_VA_ID"), QStringLiteral("Navn"),
                       QStringLiteral("DV_ANTALL"), QStringLiteral("DV_PRIS")},
                      {{QStringLiteral("DV_DATTER_VA_ID"), QStringLiteral("Varenummer")},
                       {QStringLiteral("Navn"), QStringLiteral("Varenavn")},
                       {QStringLiteral("DV_ANTALL"), QStringLiteral("Antall")},
                       {QStringLiteral("DV_PRIS"), QStringLiteral("Pris")}});
    ui->dbgDelvare->horizontalHeader()->resizeSection(0, 160);
    ui->dbgDelvare->horizontalHeader()->resizeSection(1, 280);
    ui->dbgDelvare->setItemDelegateForColumn(
        0,
        new SokDelegate(
            [this]() -> QString {
                // FinnUndervare() writes the choice to the field itself. What is returned is read
                // back from the field, so the editor shows the value as it stands there, or the
                // old number when the search was cancelled.
                FinnUndervare();
                return vm().tblDelvare->fieldByName(QStringLiteral("DV_DATTER_VA_ID")).asString();
            },
            true, ui->dbgDelvare));

    d->prisGruppe = grid(ui->dbgVarePrisGruppe, m.dsVarePrisGruppe,
                         {QStringLiteral("Kundegruppe"), QStringLiteral("VPKG_PRIS")},
                         {{QStringLiteral("Kundegruppe"), QStringLiteral("Rabattavtale")},
                          {QStringLiteral("VPKG_PRIS"), QStringLiteral("Pris")}});
    // The value is the KG_ID from KundegruppeDelegate. Dataset rows and grid rows count from the
    // same start, and the table is moved to the edited row first, or the key would land on
    // whichever row was current.
    d->prisGruppe->writers.insert(QStringLiteral("kundegruppe"), [](int row, const QVariant &v) {
        Dataset *ds = vm().tblVarePrisGruppe;
        if (ds->recNo() != row && row < ds->rowCount())
            ds->setRecNo(row);
        ds->fieldByName(QStringLiteral("VPKG_KG_ID")).setValue(v);
    });
    ui->dbgVarePrisGruppe->setItemDelegateForColumn(0,
                                                    new KundegruppeDelegate(ui->dbgVarePrisGruppe));
    ui->dbgVarePrisGruppe->horizontalHeader()->resizeSection(0, 220);

    d->prisKunde = grid(ui->dbgVarePrisKunde, m.dsVarePrisKunde,
                        {QStringLiteral("Kunde"), QStringLiteral("VPKU_PRIS")},
                        {{QStringLiteral("Kunde"), QStringLiteral("Kunde")},
                         {QStringLiteral("VPKU_PRIS"), QStringLiteral("Pris")}});
    // The name is chosen through the customer search only.
    d->prisKunde->writers.insert(QStringLiteral("kunde"), [](int, const QVariant &) {});
    // The empty writer above makes the calculated name editable in flags(), so that this editor
    // can open. The customer itself is stored by FinnKundeForPris(), and with typing off
    // setModelData() adds nothing.
    ui->dbgVarePrisKunde->setItemDelegateForColumn(
        0, new SokDelegate(
               [this]() -> QString {
                   FinnKundeForPris();
                   return vm().tblVarePrisKunde->fieldByName(QStringLiteral("Kunde")).asString();
               },
               false, ui->dbgVarePrisKunde));
    ui->dbgVarePrisKunde->horizontalHeader()->resizeSection(0, 220);
}

// Turns the window into a reader for articles kept at the head office: pages and buttons are
// hidden, editors disabled and grids locked. It runs once, after menus and grids are made, and
// nothing here undoes it.
void TfrmVare::SentralstyrtOppsett()
{
    // The article is kept at the head office: the shop reads it.
    ui->pcBottom->setTabVisible(ui->pcBottom->indexOf(ui->tsBevegelser), false);
    ui->pcBottom->setTabVisible(ui->pcBottom->indexOf(ui->tsPriser), false);
    // The label button inside the top panel stays usable, so the panel's editors are
    // disabled one by one rather than the panel as a whole.
    for (QWidget *w : ui->pnlTop->findChildren<QWidget *>())
        if (w != ui->btnEtikett && !w->isWindow())
            w->setEnabled(false);
    for (const char *f : {"bh_siste_beholdning_dato", "bh_siste_beholdning"}) {
        const int c = d->beholdning->columnOf(QString::fromLatin1(f));
        if (c >= 0)
            ui->dbgBeholdning->setColumnHidden(c, true);
    }
    pmiEndrebeholdning->setText(QStringLiteral("Angi lokasjon"));
    // Black text on the disabled editors, check boxes and labels, to keep them readable.
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Push buttons are also QAbstractButtons and are taken out again, so a disabled one still
        // looks disabled.
        if (!(qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
              qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) ||
              qobject_cast<QComboBox *>(w)) ||
            qobject_cast<QPushButton *>(w))
            continue;
        QPalette p = w->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, Qt::black);
        w->setPalette(p);
    }
    ui->btnDelteDekkRecord->hide();
    ui->btnDeleteFelgRecord->hide();
    ui->bBtnFind->hide();
    ui->gbPasserTil->hide();
    for (QGroupBox *g : {ui->gbDekkDetaljer, ui->gbVinterdekk, ui->gbDekktype, ui->gbFelgDetaljer})
        g->setEnabled(false);
    d->gridLaast = true;
    // The cast holds because both views got their model from the grid function in setupGrids(); a
    // view with another model, such as dbgModellvare, must not be added here.
    for (QTableView *v : {ui->dbgVarealias, ui->dbgDelvare}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        static_cast<GridKolonner *>(v->model())->setLocked(true);
    }
}

// ---------------------------------------------------------------- state of the controls

void TfrmVare::oppdaterLaaste()
{
    // The binders set read-only from the dataset's state, so this has to run after each of their
    // refreshes. The number follows redigerbart; the two calculated prices are locked whatever the
    // state.
    ui->dbedVa_Id->setReadOnly(!d->redigerbart);
    ui->dbeInklMva->setReadOnly(true);
    ui->DBEdit18->setReadOnly(true);
}

// Works out which commands make sense now, from the open datasets, the available callbacks and the
// head-office lock. Called before the article and stock menus open and after a page or article
// change; a missing module counts as no data.
void TfrmVare::oppdaterMenyer()
{
    Dataset *beh = VareDatamodule ? VareDatamodule->qryBeholdning : nullptr;
    pmiEndrebeholdning->setEnabled(beh && beh->isActive() && !beh->isEmpty() &&
                                   static_cast<bool>(Tjenester.ManuellBeholdning));
    pmiVisBeholdningerAndre->setEnabled(static_cast<bool>(Tjenester.VisBeholdninger));
    Dataset *va = VareDatamodule ? VareDatamodule->tblVare : nullptr;
    pmiOpprettNyVare->setEnabled(va && va->isActive() && !va->isEmpty());
    const bool endre = !d->gridLaast;
    actiLeggTilUndervare->setEnabled(endre);
    actiTaBortUndervare->setEnabled(endre);
    actiSettUndervareGruppe->setEnabled(endre);
    actiSlettUndervareGruppe->setEnabled(endre);
    ui->btnEtikett->setEnabled(static_cast<bool>(Tjenester.PrintFormularet));
}

bool TfrmVare::ErAktivtVindu() const
{
    if (Hovedvindu)
        return Hovedvindu->AktivtDokkvindu() == this;
    return isVisible();
}

void TfrmVare::VisNyVare()
{
    // isVisibleTo(this) asks whether the field would show once the window does, so this also works
    // before the window is on screen.
    if (ui->dbedVa_Id->isEnabled() && ui->dbedVa_Id->isVisibleTo(this))
        ui->dbedVa_Id->setFocus(Qt::OtherFocusReason);
    ui->pcBottom->setCurrentWidget(ui->tsBeholdning);
}

void TfrmVare::SettVarenummerRedigerbart(bool on)
{
    d->redigerbart = on;
    oppdaterLaaste();
}

// Adapts the top of the window to the article. During an edit the search row is hidden and its
// text left alone, so the number of a half-entered article does not end up there. The find button
// shows only when the article is neither centrally kept nor being edited.
void TfrmVare::VisVaredata(const QString &vaId, bool redigerer, bool sentralstyrt, bool lagerstyres)
{
    if (!redigerer)
        ui->edVa_Id_Find->setText(vaId);
    ui->edVa_Id_Find->setVisible(!redigerer);
    ui->lVa_Id_Find->setVisible(!redigerer);
    ui->bBtnFind->setVisible(!sentralstyrt && !redigerer);
    ui->dbgBeholdning->setVisible(lagerstyres);
    oppdaterMenyer();
}

void TfrmVare::SettDekkFelgKnapper(bool harDekk, bool harFelg)
{
    ui->btnDelteDekkRecord->setEnabled(harDekk);
    ui->btnDeleteFelgRecord->setEnabled(harFelg);
}

// Suppliers are read again first, and pcBottomChange() runs last so that the datasets of the
// current page are open when the window comes forward.
void TfrmVare::FormActivate()
{
    TfrmGeneric::FormActivate();
    fyllLeverandorer();
    if (ui->edVa_Id_Find->isEnabled() && ui->edVa_Id_Find->isVisibleTo(this))
        ui->edVa_Id_Find->setFocus(Qt::OtherFocusReason);
    pcBottomChange();
}

// ---------------------------------------------------------------- pages

void TfrmVare::pcBottomChange()
{
    // A page change has two halves: first pending rows of the pages being left are stored, then
    // the datasets of the new page are opened and several others closed, so that hidden pages are
    // not read for each article. Datasets open only while the article table is open.
    TVareDatamodule &m = vm();
    QWidget *side = ui->pcBottom->currentWidget();
    // Pending tyre, rim or sub-article rows are stored before their page closes them;
    // a refused row keeps its page open, so that nothing typed is lost.
    const std::pair<QWidget *, Dataset *> detaljer[] = {
        {ui->tsDekk, m.tblDekk}, {ui->tsFelg, m.tblFelg}, {ui->tsDelVare, m.tblDelvare}};
    for (const auto &[s, ds] : detaljer) {
        if (s == side || !ds->isEditing())
            continue;
        // A post can fail by throwing or by leaving the dataset in edit; either way the user is
        // taken back to that page.
        if (!guarded([&] { ds->post(); }) || ds->isEditing()) {
            // Without the block, going back would send currentChanged and start this method again
            // inside itself.
            const QSignalBlocker block(ui->pcBottom);
            ui->pcBottom->setCurrentWidget(s);
            d->forrigeSide = s;
            return;
        }
    }
    d->forrigeSide = side;

    if (side == ui->tsStatistikk1) {
        // Made inside the page on first use and kept.
        if (!d->statistikk) {
            auto *heading = new QLabel(
                QStringLiteral(
                    "Tabellen nedenfor viser omsetning og dekningsbidrag for denne varen."),
                ui->tsStatistikk1);
            heading->setObjectName(QStringLiteral("lblStatistikk1"));
            ui->tsStatistikk1->layout()->addWidget(heading);
            d->statistikk = new TfrmStatistikk(ui->tsStatistikk1);
            d->statistikk->setObjectName(QStringLiteral("Statistikk"));
            ui->tsStatistikk1->layout()->addWidget(d->statistikk);
            heading->show();
            d->statistikk->show();
        }
        if (m.tblVare->isActive()) {
            // Closed and opened at each visit, so the figures are read anew for the current
            // article.
            m.qryStatistikk->close();
            m.qryStatistikk->open();
            d->statistikk->Execute(*m.qryStatistikk);
        }
    } else if (side != ui->tsStatistikk2 && m.qryStatistikk->isActive()) {
        // The query also stays open for tsStatistikk2, so it is closed only when neither of the
        // two pages is shown.
        m.qryStatistikk->close();
    }
    // The chart, the sales, purchase-order and movement pages.
    d->historikk->SideVist(side);

    if (side == ui->tsBeholdning) {
        if (!m.qryBeholdning->isActive() && m.tblVare->isActive())
            m.qryBeholdning->open();
    } else if (m.qryBeholdning->isActive()) {
        m.qryBeholdning->close();
    }

    if (side == ui->tsDekk) {
        // An article being edited is stored before its tyre data opens, so a new article has its
        // row by then.
        if (m.tblVare->isEditing())
            m.tblVare->post();
        if (!m.tblDekk->isActive() && m.tblVare->isActive())
            m.tblDekk->open();
        tblVareAfterScroll();
    } else if (m.tblDekk->isActive()) {
        m.tblDekk->close();
    }

    if (side == ui->tsFelg) {
        if (!m.tblFelg->isActive() && m.tblVare->isActive())
            m.tblFelg->open();
        lastFelgBilde();
    } else if (m.tblFelg->isActive()) {
        m.tblFelg->close();
    }

    if (side == ui->tsDelVare) {
        if (!m.tblDelvare->isActive() && m.tblVare->isActive())
            m.tblDelvare->open();
    } else if (m.tblDelvare->isActive()) {
        m.tblDelvare->close();
    }

    // The alias and price lists follow the article once the start-up has opened them.
    if (side == ui->tsVarealias && !m.qryVarealias->isActive() && m.tblVare->isActive())
        m.qryVarealias->open();
    // These lists are opened on first need and not closed when the page is left, unlike the ones
    // above.
    if (side == ui->tsPriser && m.tblVare->isActive()) {
        if (!m.tblVarePrisGruppe->isActive())
            m.tblVarePrisGruppe->open();
        if (!m.tblVarePrisKunde->isActive())
            m.tblVarePrisKunde->open();
    }
    // A row still being entered counts too, even while the table reports itself empty, because the
    // delete buttons can drop such a row as well.
    SettDekkFelgKnapper(m.tblDekk->isActive() && (!m.tblDekk->isEmpty() || m.tblDekk->isEditing()),
                        m.tblFelg->isActive() && (!m.tblFelg->isEmpty() || m.tblFelg->isEditing()));
    oppdaterMenyer();
}

void TfrmVare::tblVareAfterScroll()
{
    // Loads a picture only for the page in view; the other page gets its own when it is shown.
    QWidget *side = ui->pcBottom->currentWidget();
    if (side == ui->tsDekk)
        lastDekkBilde();
    else if (side == ui->tsFelg)
        lastFelgBilde();
}

namespace {

// Shows the file, or clears the label when the name is empty, the file is missing or it cannot be
// read, so a previous article's picture does not stay. The picture is scaled to fit within 220 by
// 220, or the label's smaller maximum: 800 by 400 becomes 220 by 110.
void visBilde(QLabel *label, const QString &fil)
{
    QPixmap p;
    if (!fil.isEmpty() && QFileInfo(fil).isFile() && p.load(fil))
        label->setPixmap(p.scaled(label->maximumSize().boundedTo(QSize(220, 220)),
                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->clear();
}

} // namespace

// Picks the tyre picture in steps: the article's own file name, else DE_MONSTER with .jpg, and if
// that file is missing the same base name as .bmp or .jpg. With none of them present visBilde()
// clears the label.
void TfrmVare::lastDekkBilde()
{
    TVareDatamodule &m = vm();
    if (!m.tblVare->isActive() || m.tblVare->isEmpty()) {
        ui->imgBilde->clear();
        return;
    }
    const QString base = d->oppsett.ImagePath;
    QString fil;
    const QString bildefil = vare("VA_BILDEFIL").asString().trimmed();
    if (!bildefil.isEmpty()) {
        fil = base + bildefil;
    } else {
        if (!m.tblDekk->isActive())
            m.tblDekk->open();
        const QString monster =
            m.tblDekk->isEmpty()
                ? QString()
                : m.tblDekk->fieldByName(QStringLiteral("DE_MONSTER")).asString().trimmed();
        fil = monster.isEmpty() ? QString() : base + monster + QStringLiteral(".jpg");
    }
    if (!fil.isEmpty() && !QFileInfo(fil).isFile()) {
        // The same name as a bitmap, then as a JPEG.
        const QFileInfo fi(fil);
        // completeBaseName() removes only the last extension: "A.15.png" gives "A.15", so
        // "A.15.bmp" and then "A.15.jpg" are tried.
        const QString stamme = fi.path() + QLatin1Char('/') + fi.completeBaseName();
        for (const char *ext : {".bmp", ".jpg"}) {
            const QString alt = stamme + QString::fromLatin1(ext);
            if (QFileInfo(alt).isFile()) {
                fil = alt;
                break;
            }
        }
    }
    visBilde(ui->imgBilde, fil);
}

// Unlike the tyre picture there is no fallback name. A file that is missing is first asked for
// through the callback, except in the head-office mode; visBilde() then checks again, so a failed
// download just leaves the label empty.
void TfrmVare::lastFelgBilde()
{
    TVareDatamodule &m = vm();
    if (!m.tblVare->isActive() || m.tblVare->isEmpty()) {
        ui->imgFelg->clear();
        return;
    }
    const QString bildefil = vare("VA_BILDEFIL").asString().trimmed();
    const QString fil = bildefil.isEmpty() ? QString() : d->oppsett.ImagePath + bildefil;
    if (!fil.isEmpty() && !QFileInfo(fil).isFile() && !d->oppsett.UlmaroStyrt &&
        Tjenester.SjekkOmFinnesFtpOgLastNed)
        guarded([&] { Tjenester.SjekkOmFinnesFtpOgLastNed(fil); });
    visBilde(ui->imgFelg, fil);
}

// ---------------------------------------------------------------- commands

void TfrmVare::Find()
{
    TfrmGeneric::Find();
    TVareDatamodule &m = vm();
    // Unsaved changes are settled before the search, as LocateVare() will leave the article.
    // Closing the question counts as Cancel, and a post() that throws ends the command before the
    // search opens.
    if (m.tblVare->isEditing()) {
        const Button b =
            messageDlg(T("Vil du lagre endringene på varen før du søker frem en ny ?"),
                       MessageKind::Confirmation, Button::Yes | Button::No | Button::Cancel);
        if (b == Button::Cancel || b == Button::None)
            return;
        if (b == Button::Yes)
            m.tblVare->post();
        else
            m.tblVare->cancel();
    }
    if (!Tjenester.FindItem)
        return;
    const QString vaId = Tjenester.FindItem(QStringLiteral("va_id"));
    // Both "-1" and an empty text mean that nothing was chosen; the current article then stays.
    if (vaId != QLatin1String("-1") && !vaId.isEmpty())
        m.LocateVare(vaId);
}

void TfrmVare::actiFindVa_IdExecute()
{
    TVareDatamodule &m = vm();
    const QString typed = ui->edVa_Id_Find->text();
    const VenteMarkor markor;
    // The article number is tried first and the second number only if that finds nothing, so a
    // text that is one article's number and another's second number leads to the first.
    if (m.LocateVare(typed) > 0)
        return;
    if (m.LocateVareId2(typed) > 0)
        return;
    showInformation(QStringLiteral("Finner ikke varenummer %1").arg(typed));
    ui->edVa_Id_Find->setText(m.tblVare->isEmpty() ? QString() : vare("VA_ID").asString());
}

// Lets the user enter the price with VAT, although the field written is VA_PRISUT, the price
// without it: the answer is converted with the article's VAT code and the rate in use. Setting the
// field triggers the refresh of the calculated prices in bindFields().
void TfrmVare::EndrePrisInklMva()
{
    TVareDatamodule &m = vm();
    // Without an article there is no price to change (an edit would begin a new one).
    if (!m.tblVare->isActive() || (m.tblVare->isEmpty() && !m.tblVare->isEditing()))
        return;
    const QString vist = ui->dbeInklMva->text();
    QString svar = vist;
    if (!prompts().inputText(QStringLiteral("Endre pris inkl. mva."), QStringLiteral("Ny pris: "),
                             svar, false))
        return;
    // Confirming the text unchanged stops here, so the article is not put into edit for nothing.
    if (svar == vist)
        return;
    bool ok = false;
    // Read by the default locale's rules: with Norwegian settings "99,50" is 99.5. Text that is
    // not a number is refused before the article is touched.
    const double ny = QLocale().toDouble(svar.trimmed(), &ok);
    if (!ok) {
        showMessage(QStringLiteral("Ugyldig tegn i angitt ny utpris."));
        return;
    }
    if (m.tblVare->state() != DatasetState::Insert && !m.tblVare->isEditing())
        m.tblVare->edit();
    vare("VA_PRISUT")
        .setValue(VareVinduRegler::PrisUtFraInklMva(ny, vare("VA_MVAKODE").asInteger(),
                                                    m.MvaSatsIBruk()));
}

void TfrmVare::btnEtikettClick()
{
    const QString fil = d->oppsett.FormularPath + QStringLiteral("Vareetikett.VET");
    if (!QFileInfo(fil).isFile())
        throw Error(QStringLiteral("Finner ikke filen %1").arg(fil));
    if (Tjenester.PrintFormularet)
        Tjenester.PrintFormularet(fil, QStringLiteral("Vareetikett"));
}

// Copies the article under a new number directly in the database and then moves the module to the
// copy. The old number is offered as a starting point; accepted unchanged it is caught by the
// check for existing numbers.
void TfrmVare::OpprettNyVareBasertPaDenne()
{
    TVareDatamodule &m = vm();
    if (!m.tblVare->isActive() || m.tblVare->isEmpty())
        return;
    const QString gml = vare("VA_ID").asString();
    if (gml.isEmpty())
        return;
    QString ny = gml;
    if (!prompts().inputText(T("Opprett ny vare basert på varenummer: ") + gml,
                             QStringLiteral("Oppgi nytt varenummer"), ny, false) ||
        ny.isEmpty())
        return;
    Connection *db = m.connection();
    if (!db)
        return;
    if (VareVinduRegler::VareFinnes(*db, ny)) {
        showMessage(T("Det finnes allerede et varenummer med de angitte nye varenummeret. Du må "
                      "bruke et annet varenummer!"));
        return;
    }
    // Numbers are kept in upper case, as the validators on the number fields ensure for typed
    // ones; LocateVare() below must get the same form that was stored.
    ny = ny.toUpper();
    // The server would refuse it with a text of its own.
    if (ny.size() > 30)
        throw Error(QStringLiteral("Varenummeret kan ikke være lengre enn 30 tegn"));
    VareVinduRegler::KopierVare(*db, gml, ny);
    // Stored once more unchanged, so that the rules after storing run for the copy.
    if (m.LocateVare(ny) == 1) {
        m.tblVare->edit();
        m.tblVare->post();
    }
}

// The gates come in order: a row, an active department, the password if that callback is set, then
// the dialog. The dialog gets the fields themselves; only when it reports a change is the query
// reopened to show the new figures.
void TfrmVare::EndreBeholdning()
{
    TVareDatamodule &m = vm();
    Dataset *q = m.qryBeholdning;
    if (!q->isActive() || q->isEmpty())
        return;
    const Field &aktiv = q->fieldByName(QStringLiteral("av_aktiv"));
    if (!aktiv.isNull() && !aktiv.asBoolean()) {
        showMessage(T("Du kan ikke endre beholdning eller lokasjon på et in-aktivt lager!"));
        return;
    }
    if (Tjenester.SystemPasswordOk &&
        !Tjenester.SystemPasswordOk(T(" for å endre beholdning og lokasjon")))
        return;
    if (!Tjenester.ManuellBeholdning)
        return;
    if (Tjenester.ManuellBeholdning(q->fieldByName(QStringLiteral("bh_va_id")),
                                    q->fieldByName(QStringLiteral("bh_av_ku_id")),
                                    q->fieldByName(QStringLiteral("bh_antall")),
                                    q->fieldByName(QStringLiteral("bh_lokasjon")))) {
        q->close();
        q->open();
    }
}

void TfrmVare::VisBeholdningerAndreDatabaser()
{
    if (Tjenester.VisBeholdninger && vm().tblVare->isActive() && !vm().tblVare->isEmpty())
        Tjenester.VisBeholdninger(vare("VA_ID").asString(), 2);
}

void TfrmVare::LeggTilUndervare()
{
    if (d->gridLaast)
        return;
    Dataset *ds = vm().tblDelvare;
    if (!ds->isActive())
        ds->open();
    // The new row reaches the grid through rowsInserted, where follow makes it current; the focus
    // then goes there so the user can type.
    ds->append();
    ui->dbgDelvare->setFocus(Qt::OtherFocusReason);
}

// Removes the current row without asking, unlike Ctrl+Delete in the grid. A row not yet stored is
// cancelled, since the database has nothing to delete.
void TfrmVare::TaBortUndervare()
{
    if (d->gridLaast)
        return;
    Dataset *ds = vm().tblDelvare;
    if (!ds->isActive())
        return;
    if (ds->state() == DatasetState::Insert)
        ds->cancel();
    else if (!ds->isEmpty())
        ds->deleteRecord();
}

// Runs from the search button in the cell. The choice goes into the current row, or into a new one
// if the list is empty; a row already being edited is used as it is, so its other values stay.
void TfrmVare::FinnUndervare()
{
    if (d->gridLaast || !Tjenester.FindItem)
        return;
    Dataset *ds = vm().tblDelvare;
    if (!ds->isActive())
        ds->open();
    const QString valgt = Tjenester.FindItem(QStringLiteral("va_id"));
    if (valgt == QLatin1String("-1") || valgt.isEmpty())
        return;
    if (!ds->isEditing()) {
        if (ds->isEmpty())
            ds->append();
        else
            ds->edit();
    }
    // The sub-article checks of the module run on the change.
    ds->fieldByName(QStringLiteral("DV_DATTER_VA_ID")).setValue(valgt);
}

void TfrmVare::actiVisUndervareExecute()
{
    Dataset *ds = vm().tblDelvare;
    if (!ds->isActive() || ds->isEmpty())
        return;
    // The number is copied out first, because moving to that article changes the list it came
    // from.
    const QString id = ds->fieldByName(QStringLiteral("DV_DATTER_VA_ID")).asString();
    if (id.isEmpty())
        return;
    ds->checkBrowseMode();
    vm().LocateVare(id);
    if (Tjenester.KjorHandling)
        Tjenester.KjorHandling(QStringLiteral("actiVare"));
}

// Gives the articles of the current article's group the selected sub-article with its quantity.
// The count is fetched before the question, so that the user sees how many articles are affected;
// the writing goes past the dataset, which is refreshed afterwards.
void TfrmVare::SettUndervareForHeleVaregruppen()
{
    TVareDatamodule &m = vm();
    Dataset *ds = m.tblDelvare;
    if (d->gridLaast || !ds->isActive() || ds->isEmpty() || !m.connection())
        return;
    const QString under = ds->fieldByName(QStringLiteral("DV_DATTER_VA_ID")).asString();
    if (under.isEmpty())
        return;
    ds->checkBrowseMode();
    const QVariant antall = ds->fieldByName(QStringLiteral("DV_ANTALL")).value();
    const QVariant vgId = vare("VA_VG_ID").value();
    const int n = VareVinduRegler::AntallVarerIGruppe(*m.connection(), vgId);
    if (!askYesNo(QStringLiteral("Vil du sette ") + under +
                  QStringLiteral(" som undervare for hele varegruppen: ") +
                  ui->cxDBPopupEdit1->text() + QStringLiteral("? Du vil i så fall oppdatere ") +
                  QString::number(n) + QStringLiteral(" varer!")))
        return;
    VareVinduRegler::SettUndervareForGruppe(*m.connection(), vgId, under, antall);
    ds->refresh();
}

void TfrmVare::SlettUndervareForHeleVaregruppen()
{
    TVareDatamodule &m = vm();
    Dataset *ds = m.tblDelvare;
    if (d->gridLaast || !ds->isActive() || ds->isEmpty() || !m.connection())
        return;
    const QString under = ds->fieldByName(QStringLiteral("DV_DATTER_VA_ID")).asString();
    if (under.isEmpty())
        return;
    ds->checkBrowseMode();
    const QVariant vgId = vare("VA_VG_ID").value();
    const int n = VareVinduRegler::AntallVarerIGruppe(*m.connection(), vgId);
    if (!askYesNo(QStringLiteral("Vil du slette ") + under +
                  QStringLiteral(" som undervare for hele varegruppen: ") +
                  ui->cxDBPopupEdit1->text() + QStringLiteral("? Du vil i så fall oppdatere ") +
                  QString::number(n) + QStringLiteral(" varer!")))
        return;
    VareVinduRegler::SlettUndervareForGruppe(*m.connection(), vgId, under);
    ds->refresh();
}

namespace {

// The tyre or rim row of the article goes after the question; a row not yet stored is
// simply dropped.
void slettDetaljrad(Dataset *ds, const QString &sporsmal)
{
    // A no must leave through abortSilently() without returning here, since nothing else stands
    // between the question and the deletion.
    if (!askYesNo(sporsmal))
        abortSilently();
    if (ds->state() == DatasetState::Insert)
        ds->cancel();
    else if (ds->isActive() && !ds->isEmpty())
        ds->deleteRecord();
}

} // namespace

void TfrmVare::btnDelteDekkRecordClick()
{
    slettDetaljrad(vm().tblDekk,
                   QStringLiteral("Vil du slette dekk informasjonen på denne varen ?\n"
                                  "(Varen blir da ikke tilgjengelig i Dekk søkemotoren)"));
}

void TfrmVare::btnDeleteFelgRecordClick()
{
    slettDetaljrad(vm().tblFelg,
                   QStringLiteral("Vil du slette felg informasjonen på denne varen ?\n"
                                  "(Varen blir da ikke tilgjengelig i Fekk søkemotoren)"));
}

// Puts a customer from the search into the price list, in the same way as FinnUndervare(): edit
// the current row, or append when there is none.
void TfrmVare::FinnKundeForPris()
{
    if (!Tjenester.FindCustomer)
        return;
    const QVariant kunde = Tjenester.FindCustomer(QStringLiteral("KU_ID"));
    if (!kunde.isValid() || kunde.isNull() || kunde.toString() == QLatin1String("-1"))
        return;
    Dataset *ds = vm().tblVarePrisKunde;
    if (!ds->isActive())
        ds->open();
    if (!ds->isEditing()) {
        if (ds->isEmpty())
            ds->append();
        else
            ds->edit();
    }
    ds->fieldByName(QStringLiteral("VPKU_KU_ID")).setValue(kunde);
    // The article's price is only a starting value; a price already agreed is kept when the
    // customer is changed.
    Field &pris = ds->fieldByName(QStringLiteral("VPKU_PRIS"));
    if (pris.isNull())
        pris.setValue(vare("VA_PRISUT").value());
}

void TfrmVare::VelgVaregruppe(const QVariant &vgId)
{
    TVareDatamodule &m = vm();
    // An empty table still counts while its first article is being entered. Otherwise choosing a
    // group without an article would begin a new one.
    if (!m.tblVare->isActive() || (m.tblVare->isEmpty() && !m.tblVare->isEditing()))
        return;
    if (!d->gruppeBinder->velg(vgId))
        return;
    // A new group of a stored article is stored at once; a new article waits for its save.
    if (m.tblVare->state() == DatasetState::Edit)
        m.tblVare->post();
}

void TfrmVare::VisVaregruppePopup()
{
    TVareDatamodule &m = vm();
    // The leading :: in the call below is needed: without it the name would mean this method,
    // which takes no arguments.
    if (!m.qryVaregruppeSok->isActive())
        m.qryVaregruppeSok->open();
    ::VisVaregruppePopup(d->tree, ui->cxDBPopupEdit1, *m.qryVaregruppeSok, vare("VA_VG_ID").value());
}

// ---------------------------------------------------------------- events

bool TfrmVare::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((watched == ui->dbeInklMva || watched == ui->DBEdit18) && t == QEvent::MouseButtonRelease) {
        guarded([this] { EndrePrisInklMva(); });
        return true;
    }
    if (watched == ui->cxDBPopupEdit1 && t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_F4 ||
            (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) {
            guarded([this] { VisVaregruppePopup(); });
            return true;
        }
    }
    // The selection waits for the event loop, because the edit handles the focus event only after
    // this filter, and a mouse click may place the cursor then.
    if (watched == ui->dbeVarenavn && t == QEvent::FocusIn &&
        ui->dbeVarenavn->toPlainText() == QLatin1String("<Ukjent>")) {
        // The name a new article starts with is there to be typed over.
        QTimer::singleShot(0, ui->dbeVarenavn, [e = ui->dbeVarenavn] { e->selectAll(); });
    }
    if (watched == ui->dbeVarenavn && t == QEvent::KeyPress) {
        // At most 100 characters, as the name column holds.
        auto *k = static_cast<QKeyEvent *>(event);
        // Only printable characters are stopped, so Backspace and the arrows work at the limit. A
        // selection lets the key through, as the character replaces it: with 100 characters and 5
        // selected the result is 96.
        if (!k->text().isEmpty() && k->text().at(0).isPrint() &&
            ui->dbeVarenavn->toPlainText().size() >= 100 &&
            !ui->dbeVarenavn->textCursor().hasSelection())
            return true;
    }
    if (watched == ui->dbgVarealias && t == QEvent::FocusIn && !d->gridLaast) {
        // Entering the list of an article without aliases starts its first one.
        guarded([] {
            TVareDatamodule &m = vm();
            Dataset *a = m.qryVarealias;
            // The list must be open, empty and idle, and the article must exist with a number the
            // alias can belong to, before a row is started.
            if (a->isActive() && a->isEmpty() && !a->isEditing() && m.tblVare->isActive() &&
                !m.tblVare->isEmpty() && !vare("VA_ID").isNull())
                a->append();
        });
    }
    // Common part of the grids. GridKolonner has no Q_OBJECT macro, so dynamic_cast is needed to
    // recognise it; a view with another model ends with ds null and falls through to the base
    // class.
    if (auto *view = qobject_cast<QTableView *>(watched)) {
        auto *proxy = dynamic_cast<GridKolonner *>(view->model());
        auto *model = proxy ? qobject_cast<DatasetModel *>(proxy->sourceModel()) : nullptr;
        Dataset *ds = model ? model->dataset() : nullptr;
        // The stock grid is not edited here, and in the head-office mode the alias and sub-article
        // grids are not either; the price grids have no lock of their own, but their page is then
        // hidden.
        const bool editable =
            ds && view != ui->dbgBeholdning &&
            !(d->gridLaast && (view == ui->dbgVarealias || view == ui->dbgDelvare));
        if (editable && t == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Insert) {
                guarded([ds] {
                    if (!ds->isActive())
                        ds->open();
                    ds->append();
                });
                return true;
            }
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                guarded([ds] {
                    if (ds->state() == DatasetState::Insert)
                        ds->cancel();
                    else if (ds->isActive() && !ds->isEmpty() && askYesNo(T("Slette posten?")))
                        ds->deleteRecord();
                });
                return true;
            }
        }
        if (editable && t == QEvent::FocusOut) {
            // Leaving the grid stores its pending row, as leaving the row does.
            // Only a move to another control of the window: not a pop-up (a cell's list
            // opening) and not the window losing the focus.
            QWidget *ny = QApplication::focusWidget();
            // The new focus widget is null when no widget of the program has the focus, and a cell
            // editor is a descendant of the view, so starting to edit does not post the row.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (ny && !view->isAncestorOf(ny) && reason != Qt::PopupFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                guarded([ds] {
                    if (ds->isEditing())
                        ds->post();
                });
        }
    }
    return TfrmGeneric::eventFilter(watched, event);
}

// ---------------------------------------------------------------- main window

void actiVareExecute()
{
    // Created without a parent: docking it reparents it into the dock, which it then fills.
    if (!frmVare)
        new TfrmVare(nullptr);
    // The constructor has set frmVare by now; had it thrown, this line would not be reached.
    // Without a main window there is no dock to pass. FormActivate() then loads the current page.
    frmVare->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    frmVare->FormActivate();
}
