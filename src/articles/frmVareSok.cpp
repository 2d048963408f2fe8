#include "frmVareSok.h"

#include "FinnEan.h"
#include "ui_frmVareSok.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "platform/Conversions.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "services/EdiWheel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>

#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

std::function<void(const QString &, int)> TfrmVareSok::VisBeholdninger;
std::function<void(const QString &)> TfrmVareSok::GetAndShowCarModelsByItem;
std::function<bool(int)> TfrmVareSok::IsIntegratedSupplier;
std::function<void(const QString &)> TfrmVareSok::VisLevBeh;
std::function<QStringList(const TfrmVareSok::EdiWheelSettings &, const QString &, int)>
    TfrmVareSok::GetStockEdiWheel = EdiWheel::VareTilgjengelighet;
std::function<QString *()> TfrmVareSok::OrdreDirectSearch;

TfrmVareSok::THusket &TfrmVareSok::Husket()
{
    static THusket husket;
    return husket;
}

namespace {

// The chosen group and department stay for the whole program run.
int g_chosenGroup = -1;
int g_chosenDepartment = -1;

platform::Registry &registry()
{
    if (Installasjon().TheRegistry)
        return *Installasjon().TheRegistry;
    static platform::Registry own;
    return own;
}

const char *const kRememberedBoxes[] = {"cbUtgaatt", "cbSokFritekstVarenavn",
                                        "cbVarerMedBeholdning"};

// Digits and "-" kept, a decimal comma read as a point, as the dimension fields are typed.
QString cleanNumber(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit() || c == u'-' || c == u'.')
            out += c;
        else if (c == u',')
            out += u'.';
    }
    return out;
}

// A dimension as a number for the bound parameter; a text that is no number is refused
// with a message instead of reaching the server.
double dimension(const QString &clean, const QString &what)
{
    bool ok = false;
    const double v = clean.toDouble(&ok);
    if (!ok)
        throw platform::Error(QStringLiteral("%1 må være et tall.").arg(what));
    return v;
}

// A case-insensitive LIKE on the text the user typed. The user's own % and _ are
// wildcards; ESCAPE '' keeps a backslash a plain character, as every other one is.
QString like(const QString &column, const QString &param)
{
    return QStringLiteral("lower(%1::text) LIKE lower(:%2) ESCAPE ''").arg(column, param);
}

// The rows found are chosen first, already in their order, as one page; the figures of
// the page's rows are read for that page alone, so a grid that reads the first packet
// only pays for the rows it shows. The articles are chosen and put in order first and
// their stock rows joined to them one article at a time, so the server stops at the
// page's last article instead of joining the stock rows of every article found. The
// conditions on the articles are line 2, those on their stock rows line 4.
constexpr int kSourceLine = 1;
constexpr int kConditionLine = 2;
constexpr int kStockConditionLine = 4;

// The articles searched (line 1). A search by tyre dimension takes the tyres of the
// dimension first, in number order, and reads their articles one at a time from there,
// so that the page stops reading articles at its last one instead of reading every
// tyre's article to put them in order. `tyres` holds the conditions on those tyres.
QString source(const QString &tyres)
{
    QString from = QStringLiteral(
        "FROM (SELECT vare.va_id, vare.va_id2, vare.va_navn, vare.va_farge,"
        " vare.va_ostrivek, vare.va_prisut, vare.va_stdpris_ut, vare.va_lagerstyres,"
        " vare.va_prisinn, vare.va_mvakode, vare.va_fritekst, vare.va_tilleggsinfo,"
        " vare.va_minlager, vare.va_makslager, vare.va_vg_id, vare.va_le_id,"
        " lower(vare.va_id::text) AS va_sortkey FROM ");
    if (!tyres.isEmpty())
        from += QStringLiteral("(SELECT lower(de_va_id::text) AS de_sortkey FROM dekk WHERE true") +
                tyres +
                QStringLiteral(" ORDER BY 1 OFFSET 0) d"
                               " JOIN vare ON lower(vare.va_id::text) = d.de_sortkey ");
    else
        from += QStringLiteral("vare ");
    // Stock and tyre rows are joined on the lower-case number their indexes hold
    // (citext's own equality lower-cases both sides at every index step). Groups,
    // suppliers and departments are tests on lists read once (and their names are read
    // for the page's rows only): every table less to join here is planning time less on
    // every search.
    return from + QStringLiteral("LEFT JOIN dekk ON lower(de_va_id::text) = lower(vare.va_id::text)"
                                 " LEFT JOIN felg ON fe_va_id = vare.va_id");
}

QStringList statement()
{
    return {
        // The page is kept as it is read: its articles are then looked up once for all
        // of its rows by each figure below.
        QStringLiteral("WITH s AS MATERIALIZED (SELECT v.*, b.bh_lokasjon, b.bh_antall,"
                       " b.bh_av_ku_id"),
        source(QString()),
        QStringLiteral("where true"),
        QStringLiteral(
            " ORDER BY lower(vare.va_id::text)) v"
            " JOIN LATERAL (SELECT b.bh_lokasjon, b.bh_antall, b.bh_av_ku_id FROM beholdning b"
            " WHERE lower(b.bh_va_id::text) = v.va_sortkey"),
        QStringLiteral(""),
        // One page of rows: the server stops at its last row.
        QStringLiteral(") b ON true WHERE true {{packetafter}} ORDER BY v.va_sortkey, b.bh_av_ku_id"
                       " {{packetlimit}})"),
        QStringLiteral(
            "SELECT s.va_id, s.va_id2, s.va_navn, s.va_farge, s.va_ostrivek, s.va_prisut,"
            " s.va_stdpris_ut, s.va_lagerstyres, s.va_prisut - s.va_prisinn AS va_avanse,"
            " s.va_prisinn, vg.vg_navn,"
            " le.le_navn, le.le_id, le.le_web, s.bh_lokasjon, s.va_fritekst, s.va_tilleggsinfo,"
            " ku.ku_navn,"
            " lev.vr_alias AS levvaid,"
            " CASE WHEN s.va_mvakode = 1 THEN s.va_prisut * (1 + coalesce(i.in_mvasats, 0) / 100)"
            " ELSE s.va_prisut END AS prisutinklmva,"
            " s.va_minlager AS minlager, s.va_makslager AS makslager, s.bh_antall,"
            " coalesce(io.antall, 0) + coalesce(dh.antall, 0) AS iordre,"
            " coalesce(ib.antall, 0) AS ibestilling,"
            " coalesce(s.bh_antall, 0) - coalesce(io.antall, 0) - coalesce(dh.antall, 0)"
            " AS disponibelt, s.va_sortkey, s.bh_av_ku_id"
            " FROM s"
            // Joined, not read by a subselect per row: the few groups, suppliers and
            // departments of a page are each read once.
            " LEFT JOIN leverandor le ON le.le_id = s.va_le_id"
            " LEFT JOIN varegruppe vg ON vg.vg_id = s.va_vg_id"
            " LEFT JOIN kunde ku ON ku.ku_id = s.bh_av_ku_id"
            " LEFT JOIN LATERAL (SELECT in_mvasats FROM innstill LIMIT 1) i ON true"
            // The quantities on orders, in the tyre hotel and on purchase orders of the
            // page's stock-kept articles, summed per article and department in one
            // reading of each table (by its index on the article) instead of once for
            // every row of the page. The page's rows find their sums by the lower-case
            // number, which is citext's own equality.
            " LEFT JOIN (SELECT lower(ol_va_id::text) AS va_sortkey, or_fra_av_ku_id AS av_ku_id,"
            "  sum(ol_levert) AS antall FROM ordrelinje JOIN ordre ON or_id = ol_or_id"
            "  WHERE ol_va_id IN (SELECT va_id FROM s WHERE va_lagerstyres = 1)"
            "  AND or_status IN (2, 3) GROUP BY 1, 2) io"
            "  ON io.va_sortkey = s.va_sortkey AND io.av_ku_id = s.bh_av_ku_id"
            " LEFT JOIN (SELECT lower(dho_va_id::text) AS va_sortkey, dhr_av_ku_id AS av_ku_id,"
            "  sum(dho_antall) AS antall FROM dekkhotellordrelinje"
            "  JOIN dekkhotellreservasjon ON dhr_id = dho_dhr_id"
            "  WHERE dho_va_id IN (SELECT va_id FROM s WHERE va_lagerstyres = 1)"
            "  AND dhr_status < 3 GROUP BY 1, 2) dh"
            "  ON dh.va_sortkey = s.va_sortkey AND dh.av_ku_id = s.bh_av_ku_id"
            " LEFT JOIN (SELECT lower(bl_va_id::text) AS va_sortkey, be_av_ku_id AS av_ku_id,"
            "  sum(bl_bestilt - coalesce(bl_levert, 0)) AS antall"
            "  FROM bestillinglinje JOIN bestilling ON be_id = bl_be_id"
            "  WHERE bl_va_id IN (SELECT va_id FROM s WHERE va_lagerstyres = 1)"
            "  AND be_status < 3 GROUP BY 1, 2"
            "  HAVING sum(bl_bestilt - coalesce(bl_levert, 0)) > 0) ib"
            "  ON ib.va_sortkey = s.va_sortkey AND ib.av_ku_id = s.bh_av_ku_id"
            // The supplier's number of each article of the page: the first of its
            // numbers in their order.
            " LEFT JOIN (SELECT DISTINCT ON (lower(vr_va_id::text)) lower(vr_va_id::text)"
            "  AS va_sortkey, vr_alias FROM varealias"
            "  WHERE vr_va_id IN (SELECT va_id FROM s) AND vr_navn = 'LEVNR'"
            "  ORDER BY lower(vr_va_id::text), vr_alias) lev ON lev.va_sortkey = s.va_sortkey"
            " ORDER BY s.va_sortkey, s.bh_av_ku_id"),
    };
}

enum class Shown {
    Always,     // every mode
    Internal,   // never a grid column
    Central,    // only in centrally managed mode
    NotCentral, // not in centrally managed mode
};

struct Column
{
    const char *field;
    const char *label;
    Shown shown;
};

const Column kColumns[] = {
    {"va_id", "Varenr.", Shown::Always},
    {"va_id2", "Varenr. 2", Shown::NotCentral},
    {"va_navn", "Varenavn", Shown::Always},
    {"va_farge", "Farge", Shown::NotCentral},
    {"va_ostrivek", "VA_OSTRIVEK", Shown::Internal},
    {"va_prisut", "Pris eks.", Shown::Always},
    {"va_stdpris_ut", "VA_STDPRIS_UT", Shown::Central},
    {"va_lagerstyres", "Va_Lagerstyres", Shown::Internal},
    {"va_avanse", "-", Shown::NotCentral},
    {"va_prisinn", "Varekost", Shown::Always},
    {"vg_navn", "Varegruppe", Shown::Always},
    {"le_navn", "Leverandør", Shown::Always},
    {"le_id", "le_id", Shown::Internal},
    {"le_web", "Hjemmeside", Shown::NotCentral},
    {"bh_lokasjon", "Lokasjon", Shown::Always},
    {"va_fritekst", "Fritekst", Shown::Always},
    {"va_tilleggsinfo", "Tilleggsinfo", Shown::NotCentral},
    {"ku_navn", "Lager", Shown::NotCentral},
    {"levvaid", "Lev. varenr.", Shown::Central},
    {"prisutinklmva", "Pris inkl.", Shown::Always},
    {"minlager", "MinLager", Shown::NotCentral},
    {"makslager", "MaksLager", Shown::NotCentral},
    {"bh_antall", "Beholdning", Shown::Always},
    {"totbeh", "Egne avd.", Shown::Central},
    {"regionbeh", "Min region", Shown::Central},
    {"levbeh", "Beh. GC", Shown::Central},
    {"levnorgebeh", "Beh. Lev.", Shown::Central},
    {"levutlbeh", "Beh. Utland", Shown::Central},
    {"iordre", "I ordre", Shown::Always},
    {"ibestilling", "I bestilling", Shown::Always},
    {"disponibelt", "Disponibelt", Shown::Always},
    {"lbeh", "Lev., Beh.", Shown::Always},
};

// The centrally managed grid, in its own order.
const char *const kCentralOrder[] = {"va_id",         "va_navn",     "va_prisinn",  "va_prisut",
                                     "prisutinklmva", "vg_navn",     "le_navn",     "bh_antall",
                                     "bh_lokasjon",   "va_fritekst", "iordre",      "disponibelt",
                                     "ibestilling",   "totbeh",      "levbeh",      "va_stdpris_ut",
                                     "levvaid",       "regionbeh",   "levnorgebeh", "levutlbeh",
                                     "lbeh"};

// Stock figures whose 0 is not drawn, and the columns that open the other departments.
const QStringList kQuantityColumns{QStringLiteral("bh_antall"),   QStringLiteral("iordre"),
                                   QStringLiteral("ibestilling"), QStringLiteral("regionbeh"),
                                   QStringLiteral("totbeh"),      QStringLiteral("levbeh"),
                                   QStringLiteral("levnorgebeh"), QStringLiteral("levutlbeh")};
const QStringList kOtherStockColumns{QStringLiteral("totbeh"), QStringLiteral("regionbeh"),
                                     QStringLiteral("levbeh"), QStringLiteral("levnorgebeh"),
                                     QStringLiteral("levutlbeh")};

// Draws a result cell in the colours the search decides.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(TfrmVareSok *dlg) : QStyledItemDelegate(dlg), m_dlg(dlg) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        try {
            // A supplier with a stock lookup is marked with a tick.
            if (m_dlg->findModel->columnOf(QStringLiteral("lbeh")) == index.column()) {
                option->text.clear();
                platform::Field *f = m_dlg->qryFind->findField(QStringLiteral("lbeh"));
                if (f && m_dlg->qryFind->valueAt(index.row(), *f).toBool()) {
                    option->features |= QStyleOptionViewItem::HasCheckIndicator;
                    option->checkState = Qt::Checked;
                }
            }
            const TfrmVareSok::CellColors c = m_dlg->CellStyle(index.row(), index.column());
            if (c.text.isValid())
                option->palette.setColor(QPalette::Text, c.text);
            if (c.background.isValid())
                option->backgroundBrush = c.background;
        } catch (...) {
            // a colour is not worth an error inside painting
        }
    }

private:
    TfrmVareSok *m_dlg;
};

// The group tree's popup: any close but Escape takes the current group.
class GroupPopup : public QFrame
{
public:
    explicit GroupPopup(QWidget *parent) : QFrame(parent, Qt::Popup)
    {
        setFrameShape(QFrame::StyledPanel);
    }
    std::function<void(bool take)> onClose;
    bool cancelled = false;

protected:
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        if (onClose)
            platform::guarded([this] { onClose(!cancelled); });
        cancelled = false;
    }
};

QString fieldText(platform::Query &q, const char *name)
{
    platform::Field *f = q.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

} // namespace

TfrmVareSok::TfrmVareSok(QWidget *parent) : TfrmGenericSok(parent), crit(new Ui::frmVareSok)
{
    setObjectName(QStringLiteral("frmVareSok"));
    setWindowTitle(QStringLiteral("Søk etter vare"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("VA_ID"));
    qryFind->setSqlLines(statement());
    // A million articles: the grid reads the rows in packets as it scrolls.
    qryFind->setFetchOnDemand(true, 200);
    qryFind->setPacketKeys({{QStringLiteral("v.va_sortkey"), QStringLiteral("va_sortkey")},
                            {QStringLiteral("b.bh_av_ku_id"), QStringLiteral("bh_av_ku_id")}});
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    // Whether the article's supplier has a stock lookup: asked of the set of integrated
    // suppliers (in memory) for the rows the grid draws, and only while the column shows.
    qryFind->declareField(QStringLiteral("LBeh"), platform::FieldKind::Calculated,
                          QMetaType::fromType<bool>());
    // The stock of the own departments, the region and the wholesalers is the row's own
    // stock here: taken from it for the rows the grid draws instead of being read from the
    // server once more for each of them.
    for (const QString &name : kOtherStockColumns)
        qryFind->declareField(name, platform::FieldKind::Calculated, QMetaType::fromType<double>());
    qryFind->onCalcFields = [this](platform::Dataset &ds) {
        bool lbeh = false;
        if (IsIntegratedSupplier && LBehVisible()) {
            const QVariant le = ds.fieldByName(QStringLiteral("le_id")).value();
            lbeh = !le.isNull() && IsIntegratedSupplier(le.toInt());
        }
        ds.fieldByName(QStringLiteral("LBeh")).setValue(lbeh);
        const QVariant stock = ds.fieldByName(QStringLiteral("bh_antall")).value();
        for (const QString &name : kOtherStockColumns)
            ds.fieldByName(name).setValue(stock);
    };
    QTableView *grid = dbgResultsNyDBTableView1();
    // Too many columns to stretch into the window: they keep their width and scroll.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultSectionSize(90);
    grid->horizontalHeader()->setMinimumSectionSize(40);
    grid->setItemDelegate(new CellDelegate(this));
    qryFind->afterOpen = [](platform::Dataset &ds) {
        for (const Column &c : kColumns) {
            platform::Field *f = ds.findField(QString::fromLatin1(c.field));
            if (!f)
                continue;
            f->setDisplayLabel(QString::fromUtf8(c.label));
        }
    };

    // A double click on the figures of other departments opens them instead of picking.
    QObject::disconnect(grid, &QTableView::doubleClicked, this, nullptr);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        platform::guarded([&] { CellDoubleClicked(index.row(), index.column()); });
    });

    // Pop-up menu items before the base's export.
    QAction *exportAction = pmSokliste->actions().value(0);
    m_actTilgjengelighet = new QAction(QStringLiteral("Sjekk leverandørens tilgjengelighet"), this);
    m_actTilgjengelighet->setObjectName(QStringLiteral("actSjekkTilgjengelighet"));
    m_actBeholdninger =
        new QAction(QStringLiteral("Vis beholdninger andre Molvex databaser"), this);
    m_actBeholdninger->setObjectName(QStringLiteral("actVisBeholdninger"));
    m_actBilmodeller = new QAction(QStringLiteral("Vis hvilke bilmodeller delen passer til"), this);
    m_actBilmodeller->setObjectName(QStringLiteral("actVisBilmodeller"));
    pmSokliste->insertActions(exportAction,
                              {m_actTilgjengelighet, m_actBeholdninger, m_actBilmodeller});
    connect(pmSokliste, &QMenu::aboutToShow, this,
            [this] { platform::guarded([this] { pmSoklistePopup(); }); });
    connect(m_actBeholdninger, &QAction::triggered, this, [this] {
        platform::guarded([this] {
            if (VisBeholdninger && qryFind->isActive() && !qryFind->isEmpty())
                VisBeholdninger(fieldText(*qryFind, "va_id"), 0);
        });
    });
    connect(m_actBilmodeller, &QAction::triggered, this, [this] {
        platform::guarded([this] {
            if (GetAndShowCarModelsByItem && qryFind->isActive() && !qryFind->isEmpty())
                GetAndShowCarModelsByItem(fieldText(*qryFind, "va_id"));
        });
    });
    connect(m_actTilgjengelighet, &QAction::triggered, this,
            [this] { platform::guarded([this] { checkAvailability(); }); });

    // The group criterion: a read-only edit with the tree below it.
    QAction *pick = crit->peVaregruppe->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                  QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actVelgVaregruppe"));
    connect(pick, &QAction::triggered, this,
            [this] { platform::guarded([this] { OpenGroupTree(); }); });
    auto *popup = new GroupPopup(this);
    popup->setObjectName(QStringLiteral("pnlVaregruppePopup"));
    m_popup = popup;
    m_tree = new QTreeWidget(popup);
    m_tree->setObjectName(QStringLiteral("tlVaregruppe"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *lay = new QVBoxLayout(popup);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_tree);
    popup->onClose = [this](bool take) {
        if (!take)
            return;
        if (QTreeWidgetItem *item = m_tree->currentItem())
            SetGroup(item->data(0, Qt::UserRole).toInt(), item->text(0));
    };
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *, int) { CloseGroupTree(true); });
    // Leaves that are not selected are drawn in blue.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                if (previous && previous->childCount() == 0)
                    previous->setForeground(0, QColor(Qt::blue));
                if (current)
                    current->setForeground(0, QBrush());
            });
    m_tree->installEventFilter(this);
    crit->peVaregruppe->installEventFilter(this);
    crit->lcLager->installEventFilter(this);

    // Numbers and names are kept in upper case as they are typed.
    for (QLineEdit *e : {crit->edVarenummer, crit->edVarenavn}) {
        connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = e->cursorPosition();
                e->setText(upper);
                e->setCursorPosition(pos);
            }
        });
    }
    connect(crit->edBredde, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.size() >= 3)
            crit->edProfil->setFocus();
    });
    connect(crit->edProfil, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.size() >= 2)
            crit->edHoyde->setFocus();
    });

    // Leaving a from-field copies its value into the empty to-field.
    for (auto [from, to] :
         {std::pair{crit->edCB, crit->edCBtil}, std::pair{crit->edET, crit->edETtil}})
        connect(from, &QLineEdit::editingFinished, this, [from, to] {
            if (to->text().trimmed().isEmpty())
                to->setText(from->text());
        });

    // The three boxes as the user left them, each read on its own.
    for (const char *name : kRememberedBoxes) {
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(name));
        if (!box)
            continue;
        platform::guarded([&] {
            const auto stored = registry().readBool(RegistryKey(), QString::fromLatin1(name));
            if (stored)
                box->setChecked(*stored);
        });
    }

    const bool dekk = Driftsmodus().DekkInstalled;
    const bool central = centrallyManaged();
    // Every database has the tyre and rim tables the size criteria read, so the sizes can
    // be searched in every working mode; the tyre kind and retreading only with tyres.
    crit->rgDekk->setVisible(dekk);
    crit->pnlDekkFelg->setVisible(true);
    crit->pnlFelg->setVisible(true);
    crit->cbSokFritekstVarenavn->setVisible(!central);
    crit->cbRegummiert->setVisible(dekk);
    crit->pnlLast->setVisible(central);
    if (central) {
        crit->cbUtgaatt->setChecked(true);
        crit->cbVarerMedBeholdning->setChecked(!Husket().bVaresokBestilling);
    }
    if (crit->cbSokFritekstVarenavn->isHidden())
        crit->cbSokFritekstVarenavn->setChecked(false);
    applyColumns();

    platform::guarded([this] { fillDepartments(); });
    HookCriteria();
}

TfrmVareSok::~TfrmVareSok()
{
    delete crit;
}

bool TfrmVareSok::centrallyManaged() const
{
    return Driftsmodus().UlmaroStyrt;
}

void TfrmVareSok::applyColumns()
{
    const bool central = centrallyManaged();
    QStringList shown;
    if (central) {
        for (const char *f : kCentralOrder)
            shown << QString::fromLatin1(f);
    } else {
        for (const Column &c : kColumns)
            if (c.shown == Shown::Always || c.shown == Shown::NotCentral)
                shown << QString::fromLatin1(c.field);
    }
    // Widths that show the values whole; prices as amounts.
    static const std::map<QString, int> widths = {
        {QStringLiteral("va_id"), 110},       {QStringLiteral("va_id2"), 100},
        {QStringLiteral("va_navn"), 230},     {QStringLiteral("vg_navn"), 110},
        {QStringLiteral("le_navn"), 150},     {QStringLiteral("le_web"), 130},
        {QStringLiteral("va_fritekst"), 160}, {QStringLiteral("va_tilleggsinfo"), 130},
        {QStringLiteral("ku_navn"), 130},     {QStringLiteral("levvaid"), 110}};
    static const QStringList amounts{QStringLiteral("va_prisut"), QStringLiteral("va_prisinn"),
                                     QStringLiteral("prisutinklmva"),
                                     QStringLiteral("va_stdpris_ut")};
    std::vector<SokKolonne> columns;
    for (const QString &name : shown)
        for (const Column &c : kColumns)
            if (name == QLatin1String(c.field)) {
                const auto w = widths.find(name);
                columns.push_back({c.field, c.label, w == widths.end() ? 85 : w->second,
                                   amounts.contains(name) ? ",0.00" : ""});
            }
    SetResultColumns(columns);
}

void TfrmVareSok::setConnection(platform::Connection *connection)
{
    TfrmGenericSok::setConnection(connection);
    platform::guarded([this] { fillDepartments(); });
}

void TfrmVareSok::fillDepartments()
{
    crit->lcLager->clear();
    crit->lcLager->addItem(QString(), -1);
    platform::Connection *c = qryFind->connection();
    if (!c)
        return;
    QSqlQuery q = c->exec(
        QStringLiteral("SELECT av_ku_id, ku_navn FROM avdeling JOIN kunde ON ku_id = av_ku_id"
                       " WHERE av_aktiv = 1 ORDER BY ku_navn"));
    while (q.next())
        crit->lcLager->addItem(q.value(1).toString(), q.value(0).toInt());
    const bool several = crit->lcLager->count() > 2;
    crit->lcLager->setVisible(several);
    crit->lLager->setVisible(several);
}

int TfrmVareSok::ChosenDepartment() const
{
    const QVariant v = crit->lcLager->currentData();
    return v.isValid() ? v.toInt() : -1;
}

void TfrmVareSok::SetGroup(int vgId, const QString &name)
{
    m_vgId = vgId;
    g_chosenGroup = vgId;
    crit->peVaregruppe->setText(vgId == -1 ? QString() : name);
}

void TfrmVareSok::fillGroupTree()
{
    m_tree->clear();
    platform::Connection *c = qryFind->connection();
    if (!c)
        return;
    QSqlQuery q = c->exec(QStringLiteral("SELECT vg_id, vg_mor_vg_id, vg_navn FROM varegruppe"
                                         " ORDER BY coalesce(vg_mor_vg_id, 0), vg_navn"));
    struct Row
    {
        int id;
        QVariant parent;
        QString name;
    };
    QList<Row> rows;
    QHash<int, QTreeWidgetItem *> items;
    while (q.next()) {
        Row r{q.value(0).toInt(), q.value(1), q.value(2).toString()};
        auto *item = new QTreeWidgetItem(QStringList{r.name});
        item->setData(0, Qt::UserRole, r.id);
        items.insert(r.id, item);
        rows << r;
    }
    // The tree's root value is 255; a group whose parent is missing shows at the top
    // so that no group is out of reach.
    for (const Row &r : rows) {
        QTreeWidgetItem *item = items.value(r.id);
        QTreeWidgetItem *parent = nullptr;
        if (!r.parent.isNull() && r.parent.toInt() != 255 && r.parent.toInt() != r.id)
            parent = items.value(r.parent.toInt());
        // A cycle in the data would hide both groups: the second one goes to the top.
        for (QTreeWidgetItem *p = parent; p; p = p->parent())
            if (p == item) {
                parent = nullptr;
                break;
            }
        if (parent)
            parent->addChild(item);
        else
            m_tree->addTopLevelItem(item);
    }
    for (QTreeWidgetItem *item : std::as_const(items))
        if (item->childCount() == 0)
            item->setForeground(0, QColor(Qt::blue));
    m_tree->collapseAll();
}

void TfrmVareSok::OpenGroupTree()
{
    if (m_tree->topLevelItemCount() == 0)
        fillGroupTree();
    QLineEdit *ed = crit->peVaregruppe;
    int width = ed->width();
    if (Driftsmodus().DekkInstalled) {
        const int right = pnlSearchObjects()->width() - 20;
        width = std::max(width, right - ed->mapTo(pnlSearchObjects(), QPoint(0, 0)).x());
    }
    const int height = std::max(dbgResultsNyDBTableView1()->height(), 150);
    m_popup->resize(width, height);
    m_popup->move(ed->mapToGlobal(QPoint(0, ed->height())));
    if (m_vgId != -1) {
        const auto found =
            m_tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem *item : found)
            if (item->data(0, Qt::UserRole).toInt() == m_vgId)
                m_tree->setCurrentItem(item);
    }
    m_popup->show();
    m_tree->setFocus();
}

void TfrmVareSok::CloseGroupTree(bool take)
{
    static_cast<GroupPopup *>(m_popup)->cancelled = !take;
    if (m_popup->isVisible())
        m_popup->hide();
    else if (take && m_tree->currentItem())
        SetGroup(m_tree->currentItem()->data(0, Qt::UserRole).toInt(),
                 m_tree->currentItem()->text(0));
    static_cast<GroupPopup *>(m_popup)->cancelled = false;
}

bool TfrmVareSok::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_tree) {
            if (key->key() == Qt::Key_Escape) {
                CloseGroupTree(false);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CloseGroupTree(true);
                return true;
            }
            return false;
        }
        if (watched == crit->peVaregruppe) {
            if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
                SetGroup(-1, QString());
                return true;
            }
            if (key->key() == Qt::Key_F4 ||
                (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                platform::guarded([this] { OpenGroupTree(); });
                return true;
            }
        }
        if (watched == crit->lcLager && key->key() == Qt::Key_Delete) {
            crit->lcLager->setCurrentIndex(0);
            return true;
        }
    }
    return TfrmGenericSok::eventFilter(watched, event);
}

bool TfrmVareSok::anyCriterion() const
{
    for (QLineEdit *e : {crit->edVarenummer, crit->edVarenavn, crit->edLeverandor, crit->edLokasjon,
                         crit->edBredde, crit->edProfil, crit->edHoyde, crit->edBreddeFelg,
                         crit->edHoydeFelg, crit->edBolterFelg, crit->edSirkelFelg})
        if (!e->text().trimmed().isEmpty())
            return true;
    return m_vgId != -1;
}

void TfrmVareSok::PrepareSql()
{
    qryFind->clearParams();
    QString cond = QStringLiteral("where true");
    // Stock rows of active departments only.
    QString stock = QStringLiteral(
        " AND b.bh_av_ku_id = ANY (ARRAY(SELECT av_ku_id FROM avdeling"
        " JOIN kunde ON ku_id = av_ku_id WHERE av_aktiv = 1))");
    bool criterion = false;
    auto prefix = [](const QString &t) { return t + QStringLiteral("%"); };

    const QString nr = crit->edVarenummer->text().trimmed();
    if (!nr.isEmpty()) {
        criterion = true;
        // "ABC123" also finds "ABC 123": the blank after three characters is tried too.
        // Each branch can be read by its prefix index (the aliases as a list of numbers),
        // so the articles are read once, by the union of the four.
        const QString spaced = nr.left(3) + QStringLiteral(" ") + nr.mid(3);
        cond += QStringLiteral(" AND (") + like(QStringLiteral("vare.va_id"), QStringLiteral("nr")) +
                QStringLiteral(" OR ") + like(QStringLiteral("vare.va_id2"), QStringLiteral("nr")) +
                QStringLiteral(" OR ") + like(QStringLiteral("vare.va_id"), QStringLiteral("nr2")) +
                QStringLiteral(" OR lower(vare.va_id::text) = ANY (ARRAY("
                               "SELECT lower(vr_va_id::text) FROM varealias WHERE ") +
                like(QStringLiteral("vr_alias"), QStringLiteral("nr")) + QStringLiteral(")))");
        qryFind->setParam(QStringLiteral("nr"), prefix(nr));
        qryFind->setParam(QStringLiteral("nr2"), prefix(spaced));
    }
    const QString navn = crit->edVarenavn->text().trimmed();
    if (!navn.isEmpty()) {
        criterion = true;
        cond +=
            QStringLiteral(" AND (") +
            like(QStringLiteral("vare.va_navn"), QStringLiteral("navn")) + QStringLiteral(" OR ") +
            like(QStringLiteral("vare.va_fritekst"), QStringLiteral("navn")) + QStringLiteral(")");
        qryFind->setParam(QStringLiteral("navn"), prefix(navn));
    }
    const QString lev = crit->edLeverandor->text().trimmed();
    if (!lev.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" AND vare.va_le_id IN (SELECT le_id FROM leverandor WHERE ") +
                like(QStringLiteral("le_navn"), QStringLiteral("lev")) + QStringLiteral(")");
        qryFind->setParam(QStringLiteral("lev"), prefix(lev));
    }
    const QString lok = crit->edLokasjon->text().trimmed();
    if (!lok.isEmpty()) {
        criterion = true;
        stock +=
            QStringLiteral(" AND ") + like(QStringLiteral("b.bh_lokasjon"), QStringLiteral("lok"));
        qryFind->setParam(QStringLiteral("lok"), prefix(lok));
    }
    if (!crit->cbUtgaatt->isChecked())
        // Hidden groups and suppliers (a group or supplier that is not there hides nothing).
        cond += QStringLiteral(
            " AND vare.va_aktiv = 1 AND (vare.va_vg_id IS NULL OR vare.va_vg_id NOT IN"
            " (SELECT vg_id FROM varegruppe WHERE vg_skjul <> 0 AND vg_id IS NOT NULL))"
            " AND (vare.va_le_id IS NULL OR vare.va_le_id NOT IN"
            " (SELECT le_id FROM leverandor WHERE le_skjul <> 0 AND le_id IS NOT NULL))");
    if (m_vgId != -1) {
        criterion = true;
        cond += QStringLiteral(" AND vare.va_vg_id IN (SELECT item FROM FnExpand(:vgid))");
        qryFind->setParam(QStringLiteral("vgid"), m_vgId);
    }
    const int avKuId = ChosenDepartment();
    if (avKuId != -1) {
        criterion = true;
        stock += QStringLiteral(" AND b.bh_av_ku_id = :avkuid");
        qryFind->setParam(QStringLiteral("avkuid"), avKuId);
    }
    if (crit->cbVarerMedBeholdning->isChecked())
        stock += QStringLiteral(" AND (b.bh_antall > 0)");
    if (crit->cbSokIBest->isChecked())
        cond += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM bestillinglinje JOIN bestilling ON be_id = bl_be_id"
            " WHERE bl_va_id = vare.va_id AND be_status < 3"
            " AND coalesce(bl_levert, 0) < bl_bestilt)");

    if (crit->rbPigg->isChecked())
        cond += QStringLiteral(" AND (de_pigg = 1 OR de_pigg IS NULL)");
    else if (crit->rbPiggfritt->isChecked())
        cond += QStringLiteral(" AND (de_pigg = 0 OR de_pigg IS NULL) AND de_vinter = 1");
    else if (crit->rbSommer->isChecked())
        cond += QStringLiteral(" AND de_sommer = 1");
    else
        // "de_pigg > -1 OR de_pigg IS NULL" as a list read once on a partial index, so
        // that a search without tyre criteria does not read the tyre row of every article.
        cond += QStringLiteral(" AND lower(vare.va_id::text) NOT IN (SELECT lower(de_va_id::text)"
                               " FROM dekk WHERE de_pigg <= -1 AND de_va_id IS NOT NULL)");
    const std::pair<QCheckBox *, const char *> boxes[] = {
        {crit->cbRegummiert, " AND de_regummi = 1"},
        {crit->cbStyr, " AND de_styrehjul = 1"},
        {crit->cbDriv, " AND de_drivhjul = 1"},
        {crit->cbHenger, " AND de_henger = 1"},
        {crit->cbMS, " AND de_ms = 1"},
        {crit->cb3PMSF, " AND de_3pmsf = 1"}};
    for (const auto &[box, sql] : boxes)
        if (box->isChecked())
            cond += QString::fromLatin1(sql);

    QString tyres; // the dimension's conditions on the tyres searched
    const QString w = cleanNumber(crit->edBredde->text());
    const QString p = cleanNumber(crit->edProfil->text());
    const QString h = cleanNumber(crit->edHoyde->text());
    if (!w.isEmpty() || !p.isEmpty() || !h.isEmpty()) {
        criterion = true;
        QString exact;
        if (!w.isEmpty()) {
            exact += QStringLiteral(" AND de_bredde = :bredde");
            qryFind->setParam(QStringLiteral("bredde"), dimension(w, QStringLiteral("Bredde")));
        }
        if (!p.isEmpty()) {
            exact += QStringLiteral(" AND de_profil = :profil");
            qryFind->setParam(QStringLiteral("profil"), dimension(p, QStringLiteral("Profil")));
        }
        if (!h.isEmpty()) {
            exact += QStringLiteral(" AND de_hoyde = :hoyde");
            qryFind->setParam(QStringLiteral("hoyde"), dimension(h, QStringLiteral("Høyde")));
        }
        if (crit->cbSokFritekstVarenavn->isChecked()) {
            // One character (the R of 205/55R16) between profile and height in the name,
            // blanks removed on both forms so that "205 55 16" does not match. The
            // expression is the one the trigram index is built on.
            const QString pat = QStringLiteral("%") + w + QStringLiteral("%") + p +
                                QStringLiteral("_") + h + QStringLiteral("%");
            QString comma = h;
            comma.replace(u'.', u',');
            // The articles are collected by name (trigram index) and by tyre data
            // (dimension index) first, and then read by number.
            cond += QStringLiteral(" AND lower(vare.va_id::text) = ANY (ARRAY("
                                   "SELECT lower(va_id::text) FROM vare"
                                   " WHERE lower(replace(va_navn::text, ' ', '')) LIKE :dimpunkt"
                                   " OR lower(replace(va_navn::text, ' ', '')) LIKE :dimkomma"
                                   " UNION SELECT lower(de_va_id::text) FROM dekk WHERE true") +
                    exact + QStringLiteral("))");
            qryFind->setParam(QStringLiteral("dimpunkt"), pat);
            qryFind->setParam(QStringLiteral("dimkomma"),
                              QStringLiteral("%") + w + QStringLiteral("%") + p +
                                  QStringLiteral("_") + comma + QStringLiteral("%"));
        } else {
            tyres = exact;
        }
    }
    const QString feBredde = cleanNumber(crit->edBreddeFelg->text());
    if (!feBredde.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and fe_bredde = :febredde");
        qryFind->setParam(QStringLiteral("febredde"),
                          dimension(feBredde, QStringLiteral("Felgbredde")));
    }
    const QString feHoyde = cleanNumber(crit->edHoydeFelg->text());
    if (!feHoyde.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and fe_hoyde = :fehoyde");
        qryFind->setParam(QStringLiteral("fehoyde"),
                          dimension(feHoyde, QStringLiteral("Felghøyde")));
    }
    const QString bolter = crit->edBolterFelg->text().trimmed();
    if (!bolter.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and fe_bolter::text like :bolter ESCAPE ''");
        qryFind->setParam(QStringLiteral("bolter"),
                          QStringLiteral("%") + bolter + QStringLiteral("%"));
    }
    const QString sirkel = cleanNumber(crit->edSirkelFelg->text());
    if (!sirkel.isEmpty()) {
        criterion = true;
        cond += QStringLiteral(" and lower(fe_boltsirkel::text) = lower(:sirkel)");
        qryFind->setParam(QStringLiteral("sirkel"), sirkel);
    }
    // A range whose to-value is empty searches its from-value exactly.
    auto range = [&](QLineEdit *from, QLineEdit *to, const char *column, const QString &what) {
        const QString f = cleanNumber(from->text());
        if (f.isEmpty())
            return;
        criterion = true;
        QString t = cleanNumber(to->text());
        if (t.isEmpty())
            t = f;
        const QString c = QString::fromLatin1(column);
        cond += QStringLiteral(" and %1 between :%1fra and :%1til").arg(c);
        qryFind->setParam(c + QStringLiteral("fra"), dimension(f, what));
        qryFind->setParam(c + QStringLiteral("til"), dimension(t, what));
    };
    range(crit->edCB, crit->edCBtil, "fe_navopning", QStringLiteral("Navopning"));
    range(crit->edET, crit->edETtil, "fe_innpress", QStringLiteral("Innpress"));
    const QString kon = crit->edKon->text().trimmed();
    if (!kon.isEmpty()) {
        cond += QStringLiteral(" and lower(fe_kon::text) = lower(:kon)");
        qryFind->setParam(QStringLiteral("kon"), kon);
    }
    const QString minLoad = cleanNumber(crit->edMinLoad->text());
    if (!minLoad.isEmpty()) {
        cond += QStringLiteral(" and fe_load >= :minload");
        qryFind->setParam(QStringLiteral("minload"),
                          dimension(minLoad, QStringLiteral("Minimum load")));
    }

    // An empty search lists nothing unless it asks for every article in stock.
    if (!criterion && !crit->cbVarerMedBeholdning->isChecked())
        cond += QStringLiteral(" AND false");
    // The order (line 5) is that of va_id (citext: lower case in the database's
    // collation), by its lower-case text, then the department.
    qryFind->setSqlLine(kConditionLine, cond);
    qryFind->setSqlLine(kStockConditionLine, stock);
    qryFind->setSqlLine(kSourceLine, source(tyres));
}

TfrmVareSok::CellColors TfrmVareSok::CellStyle(int row, int column) const
{
    CellColors out;
    platform::Field *f = findModel->fieldAt(column);
    if (!f || !qryFind->isActive() || row < 0 || row >= qryFind->rowCount())
        return out;
    const QString name = f->name().toLower();
    const bool central = centrallyManaged();
    const QColor base = dbgResultsNyDBTableView1()->palette().color(QPalette::Base);
    if (name == QLatin1String("va_navn")) {
        platform::Field *farge = qryFind->findField(QStringLiteral("va_farge"));
        const QVariant v = farge ? qryFind->valueAt(row, *farge) : QVariant();
        if (!v.isNull() && v.isValid()) {
            out.background = Conversions::ColorFromValue(v.toInt());
            out.text = Conversions::InvertColor(out.background);
        }
        return out;
    }
    const bool quantity = kQuantityColumns.contains(name);
    const bool available = name == QLatin1String("disponibelt");
    if (!quantity && !available)
        return out;
    platform::Field *styres = qryFind->findField(QStringLiteral("va_lagerstyres"));
    const QVariant stock = styres ? qryFind->valueAt(row, *styres) : QVariant();
    const QVariant v = qryFind->valueAt(row, *f);
    if ((!stock.isNull() && stock.toInt() == 0) || v.isNull() || v.toDouble() == 0) {
        out.text = base; // drawn in the background colour: not seen
        return out;
    }
    if (central) {
        out.text = QColor(Qt::black);
        out.background = available ? QColor(Qt::yellow) : Conversions::ColorFromValue(15793151);
    }
    return out;
}

bool TfrmVareSok::LBehVisible() const
{
    const int column = findModel->columnOf(QStringLiteral("lbeh"));
    return column >= 0 && !dbgResultsNyDBTableView1()->isColumnHidden(column);
}

void TfrmVareSok::CellDoubleClicked(int row, int column)
{
    platform::Field *f = findModel->fieldAt(column);
    if (f && f->name().compare(QLatin1String("lbeh"), Qt::CaseInsensitive) == 0 &&
        qryFind->isActive() && row >= 0 && row < qryFind->rowCount() &&
        qryFind->valueAt(row, *f).toBool() && VisLevBeh) {
        platform::Field &id = qryFind->fieldByName(QStringLiteral("va_id"));
        VisLevBeh(qryFind->valueAt(row, id).toString());
        return;
    }
    if (f && kOtherStockColumns.contains(f->name().toLower()) && qryFind->isActive() && row >= 0 &&
        row < qryFind->rowCount()) {
        if (VisBeholdninger) {
            platform::Field &id = qryFind->fieldByName(QStringLiteral("va_id"));
            VisBeholdninger(qryFind->valueAt(row, id).toString(), 0);
        }
        return;
    }
    PickRow();
}

void TfrmVareSok::pmSoklistePopup()
{
    const QList<QAction *> items = pmSokliste->actions();
    if (!qryFind->isActive()) {
        m_actTilgjengelighet->setVisible(false);
        for (QAction *a : items)
            if (a != m_actTilgjengelighet)
                a->setEnabled(false);
        return;
    }
    for (QAction *a : items)
        a->setEnabled(true);
    m_edi = EdiWheelSettings();
    const QString leId = fieldText(*qryFind, "le_id");
    if (!qryFind->isEmpty() && !leId.isEmpty() && qryFind->connection())
        m_edi = LesEdiWheelInnstillinger(*qryFind->connection(), leId.toInt());
    m_actTilgjengelighet->setVisible(!m_edi.url.trimmed().isEmpty() &&
                                     !m_edi.user.trimmed().isEmpty() && !m_edi.password.isEmpty());
}

void TfrmVareSok::checkAvailability()
{
    if (!GetStockEdiWheel || !qryFind->isActive() || qryFind->isEmpty())
        return;
    const QString vaId = fieldText(*qryFind, "va_id");
    // The EAN: an alias named EAN..., else the second number, else the number itself.
    QString ean = vaId;
    if (platform::Connection *c = qryFind->connection())
        ean = FinnEan(*c, vaId);
    QString antall = QStringLiteral("4");
    if (!platform::prompts().inputText(QStringLiteral("Spørring på tilgjengelig beholdning"),
                                       QStringLiteral("Oppgi ønsket antall"), antall, false))
        return;
    bool ok = false;
    const int qty = antall.trimmed().toInt(&ok);
    if (!ok || qty <= 0) {
        platform::showError(QStringLiteral("Antallet må være et helt tall større enn 0."));
        return;
    }
    const QStringList lines = GetStockEdiWheel(m_edi, ean, qty);
    // A fixed-pitch font lines up the answer's columns.
    SharedDialogs::MolvexMessageDlgBareOkBtn(
        QStringLiteral("Tilgjengelighet av vare hos ") + m_edi.supplier,
        lines.join(QLatin1Char('\n')), TMsgDlgType::mtInformation, true,
        QStringLiteral("Courier New"), lines.size() > 20);
}

void TfrmVareSok::btnNyttSokClick()
{
    TfrmGenericSok::btnNyttSokClick();
    qryFind->close();
    for (QLineEdit *e : pnlSearchObjects()->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget()))
            e->clear();
    SetGroup(-1, QString());
    crit->lcLager->setCurrentIndex(0);
    if (centrallyManaged()) {
        crit->cbUtgaatt->setChecked(true);
        crit->cbVarerMedBeholdning->setChecked(!Husket().bVaresokBestilling);
    }
    crit->rbAlle->setChecked(true);
    for (QCheckBox *b : {crit->cbRegummiert, crit->cbStyr, crit->cbDriv, crit->cbHenger, crit->cbMS,
                         crit->cb3PMSF, crit->cbSokIBest})
        b->setChecked(false);
    crit->pnlLast->setVisible(centrallyManaged());
    platform::guarded([this] { fillGroupTree(); });
    // Clearing the criteria counts as a change; with none left there is nothing to run.
    bbtnOK()->setEnabled(false);
    if (Driftsmodus().DekkInstalled)
        crit->edVarenavn->setFocus();
    else
        crit->edVarenummer->setFocus();
}

void TfrmVareSok::FormShow()
{
    TfrmGenericSok::FormShow();
    QString *direct = OrdreDirectSearch ? OrdreDirectSearch() : nullptr;
    const bool pending = direct && !direct->trimmed().isEmpty();
    bool filled = false;
    bool remember = false;
    const QVariant v = Innstill(qryFind->connection()).IN_HUSK_VARESOK().value();
    remember = v.toInt() == 1;
    if (!pending && remember) {
        const std::pair<QLineEdit *, const QString *> texts[] = {
            {crit->edVarenummer, &Husket().sLastVaNr},
            {crit->edVarenavn, &Husket().sLastVaNavn},
            {crit->edLeverandor, &Husket().sLastVaLev},
            {crit->edLokasjon, &Husket().sLastLokasjon},
            {crit->edBredde, &Husket().sLastBredde},
            {crit->edHoyde, &Husket().sLastHoyde},
            {crit->edProfil, &Husket().sLastProfil},
            {crit->edBreddeFelg, &Husket().sFelgBredde},
            {crit->edHoydeFelg, &Husket().sFelgHoyde},
            {crit->edBolterFelg, &Husket().sFelgBolter},
            {crit->edSirkelFelg, &Husket().sFelgSirkel}};
        for (const auto &[edit, value] : texts)
            if (!value->isEmpty()) {
                edit->setText(*value);
                filled = true;
            }
        QRadioButton *radios[] = {crit->rbAlle, crit->rbPigg, crit->rbPiggfritt, crit->rbSommer};
        if (Husket().sLastTiryType >= 0 && Husket().sLastTiryType < 4)
            radios[Husket().sLastTiryType]->setChecked(true);
        if (Husket().sLastRubberType)
            crit->cbRegummiert->setChecked(true);
        const int group =
            Husket().sLastVaGruppe != -1 ? Husket().sLastVaGruppe : g_chosenGroup;
        if (group != -1 && qryFind->connection()) {
            const QVariant name = qryFind->connection()->scalar(
                QStringLiteral("SELECT vg_navn FROM varegruppe WHERE vg_id = :vg"),
                {{QStringLiteral("vg"), group}});
            if (name.isValid() && !name.isNull()) {
                SetGroup(group, name.toString());
                filled = true;
            }
        }
        const int dept =
            Husket().iLastAvKuId != -1 ? Husket().iLastAvKuId : g_chosenDepartment;
        if (dept != -1) {
            const int index = crit->lcLager->findData(dept);
            if (index > 0)
                crit->lcLager->setCurrentIndex(index);
        }
        if (Husket().bVaresokHusket) {
            crit->cbVarerMedBeholdning->setChecked(Husket().bLastBeholdning);
            crit->cbUtgaatt->setChecked(Husket().bLastUtgaatt);
            if (crit->cbSokFritekstVarenavn->isVisibleTo(this))
                crit->cbSokFritekstVarenavn->setChecked(Husket().bLastSokFritekst);
        }
    }
    if (pending) {
        btnNyttSokClick();
        crit->edVarenummer->setText(direct->trimmed());
        crit->edVarenummer->setFocus();
        crit->edVarenummer->setCursorPosition(int(crit->edVarenummer->text().size()));
        direct->clear();
        filled = true;
    }
    if (filled) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore
        {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        bbtnOK()->setEnabled(true);
        bbtnOK()->setText(QStringLiteral("&Søk"));
        bbtnOK()->click();
        const QString last = Husket().sLastVaId;
        if (qryFind->isActive() && qryFind->recordCount() > 10 && !last.isEmpty() &&
            qryFind->locate(QStringLiteral("va_id"), last, platform::LocateOption::CaseInsensitive))
            dbgResultsNyDBTableView1()->selectRow(qryFind->recNo());
        if (Driftsmodus().TovrikInstalled)
            crit->edVarenummer->setFocus();
        else if (!(OrdreDirectSearch && OrdreDirectSearch()))
            dbgResultsNyDBTableView1()->setFocus();
    } else if (Driftsmodus().DekkInstalled) {
        crit->edVarenavn->setFocus();
    }
}

void TfrmVareSok::FormClose()
{
    TfrmGenericSok::FormClose();
    g_chosenGroup = m_vgId;
    g_chosenDepartment = ChosenDepartment();
    THusket &h = Husket();
    h.bVaresokHusket = true;
    h.sLastVaNr = crit->edVarenummer->text();
    h.sLastVaNavn = crit->edVarenavn->text();
    h.sLastVaLev = crit->edLeverandor->text();
    h.sLastLokasjon = crit->edLokasjon->text();
    h.sLastBredde = crit->edBredde->text();
    h.sLastProfil = crit->edProfil->text();
    h.sLastHoyde = crit->edHoyde->text();
    h.sFelgBredde = crit->edBreddeFelg->text();
    h.sFelgHoyde = crit->edHoydeFelg->text();
    h.sFelgBolter = crit->edBolterFelg->text();
    h.sFelgSirkel = crit->edSirkelFelg->text();
    h.sLastVaGruppe = m_vgId;
    const int dept = ChosenDepartment();
    h.sLastLager = dept == -1 ? QString() : crit->lcLager->currentText();
    h.iLastAvKuId = dept;
    const QRadioButton *radios[] = {crit->rbAlle, crit->rbPigg, crit->rbPiggfritt,
                                    crit->rbSommer};
    h.sLastTiryType = -1;
    for (int i = 0; i < 4; ++i)
        if (radios[i]->isChecked())
            h.sLastTiryType = i;
    h.sLastRubberType = crit->cbRegummiert->isChecked();
    h.bLastBeholdning = crit->cbVarerMedBeholdning->isChecked();
    h.bLastUtgaatt = crit->cbUtgaatt->isChecked();
    h.bLastSokFritekst = crit->cbSokFritekstVarenavn->isChecked();
    if (qryFind->isActive() && !qryFind->isEmpty())
        h.sLastVaId = fieldText(*qryFind, "va_id");
    for (const char *name : kRememberedBoxes) {
        auto *box = findChild<QCheckBox *>(QString::fromLatin1(name));
        if (!box)
            continue;
        platform::guarded([&] {
            registry().writeBool(RegistryKey(), QString::fromLatin1(name), box->isChecked());
        });
    }
}
