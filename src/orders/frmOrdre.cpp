/*
 * Runs the order window: header fields, line grid, totals panel and text pages over the datasets
 * of OrdreDataModule. What the user does goes from a widget or the cell delegate into a method
 * that changes tblOrdre or qryOrdrelinje; dataset signals, and calls the module can make through
 * its View pointer, bring the result back to the labels and the grid. OrdrelinjeKolonner stands
 * between the line dataset and the view, with columns addressed by their place in kKolonner. The
 * module must exist before the window does. FormDestroy stores the layout and sets the flag that
 * keeps later view calls off the widgets.
 */
#include "frmOrdre.h"
#include "Kasseskuff.h"

#include "Formular.h"
#include "OrdreHusket.h"
#include "OrdreSharebox.h"
#include "OrdreDataModule.h"
#include "OrdreHodeKommando.h"
#include "OrdreKopi.h"
#include "OrdreKunde.h"
#include "OrdreStatus.h"
#include "articles/frmVareSok.h"
#include "articles/frmVarealiasListe.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Credentials.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Maindatamodule.h"
#include "frmFastPris.h"
#include "frmOrdrekunde.h"
#include "frmOrdrelinjeArbeid.h"
#include "shared/Beskjedmeny.h"
#include "platform/Conversions.h"
#include "shared/SharedDialogs.h"
#include "shared/frmOrdreSok.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/databinders.h"
#include "platform/widgets/uppercasevalidator.h"
#include "services/GSBildelerService.h"
#include "ui_frmOrdre.h"
#include "purchasing/BestillingDataModule.h"
#include "purchasing/frmLeggIBestilling.h"
#include "platform/utf8.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <functional>

using platform::Dataset;
using platform::DatasetState;
using platform::Field;

// Set by the constructor and cleared by the destructor if it still points to that window.
// actiOrdreExecute takes null to mean that a window has to be made first.
TfrmOrdre *frmOrdre = nullptr;

namespace {

// Registry key of the panel heights that lesHoyder reads and skrivHoyder writes.
const QString kWindowsKey = QStringLiteral("Windows\\frmOrdre");
// Registry key of the grid header's saved state, kept apart from the heights; see lesGridLayout
// and skrivGridLayout.
const QString kGridKey = QStringLiteral("Windows\\frmOrdre\\dbgOrdrelinjeNy");
const QString kMoney = QStringLiteral("#,##0.00");
// What a dragged order line carries: its OL_ID.
const char kLinjeMime[] = "application/x-molvex-ordrelinje";

// The grid's columns in display order: component name, field, caption, shown by default,
// can take the focus.
struct Kolonne
{
    // What kolonneNr and the cell rules compare with. It is not interchangeable with the field:
    // LinjeNr stands for OL_LINJENR and va_enhet1 for OL_ENHET.
    const char *name;
    // mapColumns looks this up in the line query; a field the query lacks leaves the column in
    // place with empty cells.
    const char *field;
    const char *caption;
    // The starting state only. A restored layout, the header's menu and the centrally managed mode
    // can each show or hide the column afterwards.
    bool shown;
    // When false, flags() takes editing away from the column, and nesteCelle therefore passes it
    // by when Enter looks for the next cell.
    bool focusable;
};

// clang-format off
const Kolonne kKolonner[] = {
    {"OL_VA_ID1", "OL_VA_ID", "Varenummer", true, true},
    {"OL_NAVN1", "OL_NAVN", "Varenavn", true, true},
    {"OL_LEVERT1", "OL_LEVERT", "Antall", true, true},
    {"OL_PRIS1", "OL_PRIS", "Pris", true, true},
    {"bh_antall1", "bh_antall", "På lager", true, false},
    {"Disponibelt1", "Disponibelt", "Disp.", true, false},
    {"Ibestilling1", "Ibestilling", "I best.", true, false},
    {"bh_lokasjon1", "bh_lokasjon", "Lokasjon", true, false},
    {"OL_RABATTPROSENT1", "OL_RABATTPROSENT", "Rabatt %", true, true},
    {"LINJESUM1", "LINJESUM", "Sum eks.", true, false},
    {"OL_MVAKODE1", "OL_MVAKODE", "Mva", true, true},
    {"va_enhet1", "OL_ENHET", "Vare Enh.", false, true},
    {"OL_KOSTPRIS1", "OL_KOSTPRIS", "K", true, true},
    {"Margin1", "Margin", "M", true, false},
    {"MarginProsent1", "MarginProsent", "% M", true, false},
    {"LINJESUM_INKL_MVA1", "LINJESUM_INKL_MVA", "Sum Inkl.", true, false},
    {"OL_ID1", "OL_ID", "Ordrelinje ID", false, false},
    {"InfoBilde1", "InfoBilde", "Beh. Grossist", false, false},
    {"va_id21", "va_id2", "", false, true},
    {"va_fritekst1", "va_fritekst", "Fritekst", false, true},
    {"OL_PLUKKET1", "OL_PLUKKET", "", false, true},
    {"VareAktiv1", "VareAktiv", "", false, false},
    {"OL_OB_ID1", "OL_OB_ID", "ObjektId", false, true},
    {"OL_PR_ID1", "OL_PR_ID", "Prosjekt", false, true},
    {"OL_BESTILT1", "OL_BESTILT", "Bestilt", false, true},
    {"FargeKode1", "FargeKode", "", false, false},
    {"OL_FASTPRISID1", "OL_FASTPRISID", "FastprisId", false, false},
    {"va_monteringstid1", "va_monteringstid", "Vare mont.tid", false, false},
    {"va_lagerstyres1", "va_lagerstyres", "Vare lagerst.", false, false},
    {"va_ostrivek1", "va_ostrivek", "", false, false},
    {"LinjeNr", "OL_LINJENR", "Linjenr", false, true},
    {"VeilEks", "va_stdpris_ut", "Veil. eks.", false, false},
    {"VeilInkl", "va_stdpris_inkl", "Veil. inkl.", false, false},
    {"LevVaId1", "LevVaId", "Lev. Varenr.", false, true},
    {"VgNavn", "VgNavn", "Varegruppe", true, true},
    {"OL_OR_ID1", "OL_OR_ID", "", false, false},
};
// clang-format on
constexpr int kKolonneAntall = int(sizeof(kKolonner) / sizeof(kKolonner[0]));
// Amount columns, shown with two decimals.
const QStringList kBelop = {QStringLiteral("OL_PRIS1"),
                            QStringLiteral("LINJESUM1"),
                            QStringLiteral("OL_KOSTPRIS1"),
                            QStringLiteral("Margin1"),
                            QStringLiteral("LINJESUM_INKL_MVA1"),
                            QStringLiteral("VeilEks"),
                            QStringLiteral("VeilInkl")};

// Turns a column name into its place in kKolonner, which is also the model's column and the
// header's logical index; it stays the same when the user moves columns. "OL_LEVERT1" gives 2, and
// an unknown name gives -1, so a misspelt name in a caller does not show up as a compile error.
int kolonneNr(const char *name)
{
    for (int i = 0; i < kKolonneAntall; ++i)
        if (qstrcmp(kKolonner[i].name, name) == 0)
            return i;
    return -1;
}

// The grid's fixed columns over the line dataset: every column of the table keeps its
// place whether or not the line query carries its field, so that the remembered layout
// and the column rules never shift.
class OrdrelinjeKolonner : public QAbstractTableModel
{
public:
    // Relays the source model's signals, since a view on this model hears nothing from the source
    // itself. Rows are passed on with unchanged numbers because both models have the same rows;
    // only the columns differ.
    OrdrelinjeKolonner(platform::DatasetModel *source, QObject *parent)
        : QAbstractTableModel(parent), m_src(source)
    {
        // The reset has to begin before the source drops its rows, so that the view gives up its
        // indexes while they still mean something.
        connect(m_src, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        // The map is rebuilt before endResetModel, because the view reads cells as soon as the
        // reset ends and a reopened query may have its fields in other places.
        connect(m_src, &QAbstractItemModel::modelReset, this, [this] {
            mapColumns();
            endResetModel();
        });
        connect(m_src, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int a, int b) { beginInsertRows({}, a, b); });
        connect(m_src, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(m_src, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int a, int b) { beginRemoveRows({}, a, b); });
        connect(m_src, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        // A change in one field is passed on as a change of the whole row: colours and check marks
        // are worked out from other fields than the cell's own. A new margin, for instance, can
        // turn the price cell red.
        connect(m_src, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &a, const QModelIndex &b) {
                    Q_EMIT dataChanged(index(a.row(), 0), index(b.row(), kKolonneAntall - 1));
                });
        mapColumns();
    }
    // Builds one entry for each row of kKolonner, holding the source column of its field. A
    // negative entry means that the query does not carry the field, and sourceIndex then answers
    // with an invalid index.
    void mapColumns()
    {
        m_map.clear();
        for (const Kolonne &k : kKolonner)
            m_map << m_src->columnOf(QString::fromLatin1(k.field));
    }
    platform::DatasetModel *source() const { return m_src; }
    int rowCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() ? 0 : m_src->rowCount();
    }
    int columnCount(const QModelIndex &p = QModelIndex()) const override
    {
        return p.isValid() ? 0 : kKolonneAntall;
    }
    // Same row, mapped column. The result is invalid for a field missing from the query, and data,
    // setData and flags take that as a cell that is empty and cannot be changed.
    QModelIndex sourceIndex(const QModelIndex &i) const
    {
        if (!i.isValid() || i.column() >= m_map.size() || m_map[i.column()] < 0)
            return {};
        return m_src->index(i.row(), m_map[i.column()]);
    }
    // The special columns are answered first, then the colour rules, and what is left goes to the
    // source model. EditRole of an amount is left to the source, so the editor does not start from
    // the text formatted here.
    QVariant data(const QModelIndex &i, int role) const override
    {
        const QModelIndex s = sourceIndex(i);
        if (!s.isValid())
            return {};
        const int c = i.column();
        const QString name = QString::fromLatin1(kKolonner[c].name);
        // The VAT code is shown as a check box: code 1 is ticked, other values and null are not.
        // The display text is blanked so that the digit does not stand beside the box.
        if (c == kolonneNr("OL_MVAKODE1")) {
            if (role == Qt::CheckStateRole)
                return verdi(i.row(), "OL_MVAKODE").toInt() == 1 ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        // Formatted from the raw value, with null left blank so that a missing amount is not taken
        // for 0,00.
        if (role == Qt::DisplayRole && kBelop.contains(name)) {
            const QVariant v = verdi(i.row(), kKolonner[c].field);
            return v.isNull() ? QVariant() : QVariant(platform::formatValue(v.toDouble(), kMoney));
        }
        // The wholesaler-stock picture where the article's supplier is at the gateway.
        if (name == QLatin1String("InfoBilde1")) {
            if (role == Qt::DecorationRole && verdi(i.row(), "InfoBilde").toInt() == 2)
                return QIcon(QStringLiteral(":/icons/16/package-x-generic.png"));
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
            if (role == Qt::ToolTipRole && verdi(i.row(), "InfoBilde").toInt() == 2)
                return QStringLiteral("Beholdning hos grossist");
        }
        if (role == Qt::DisplayRole && name == QLatin1String("MarginProsent1")) {
            const QVariant v = verdi(i.row(), "MarginProsent");
            return v.isNull()
                       ? QVariant()
                       : QVariant(platform::formatValue(v.toDouble(), QStringLiteral("0.0")));
        }
        // An invalid answer from farge means that no rule applies, and the cell falls through to
        // the lines below.
        if (role == Qt::FontRole || role == Qt::ForegroundRole || role == Qt::BackgroundRole) {
            const QVariant v = farge(i.row(), c, role);
            if (v.isValid())
                return v;
        }
        // The sums get a white background only after the rules have had their say, so a line with
        // a fixed price keeps its tint in these columns too.
        if (role == Qt::BackgroundRole &&
            (c == kolonneNr("LINJESUM1") || c == kolonneNr("LINJESUM_INKL_MVA1")))
            return QColor(Qt::white);
        return m_src->data(s, role);
    }
    // The cell rules, in the order they are applied; the focused line keeps the
    // grid's own colours except where a rule says every line.
    QVariant farge(int row, int c, int role) const
    {
        // Works out font, text colour and background together and returns the one the role asks
        // for. Later rules overwrite earlier ones, so the order of the blocks is their priority.
        const QString name = QString::fromLatin1(kKolonner[c].name);
        const bool fokus = row == m_src->currentRow();
        QVariant font, fg, bg;
        // The article number and name stand in bold where EnhetMedTimer accepts the line's unit,
        // the same test that opens the labour split in the line menu.
        if (name == QLatin1String("OL_VA_ID1") || name == QLatin1String("OL_NAVN1")) {
            QFont f;
            f.setBold(EnhetMedTimer(verdi(row, "OL_ENHET").toString()));
            font = f;
        }
        // Reads a field as a number, first from its text with a decimal point and then by the
        // variant's own conversion. It answers false for null and for text that is no number, so a
        // rule such as "at most 0" does not catch an empty field.
        auto tall = [this, row](const char *field, double &out) {
            bool ok = false;
            out = verdi(row, field).toString().trimmed().toDouble(&ok);
            const QVariant v = verdi(row, field);
            if (!ok && !v.isNull())
                out = v.toDouble(&ok);
            return ok && !v.isNull();
        };
        double n = 0;
        // Zero counts as sold out as well as a negative figure. The focused line is skipped, as
        // red text would be lost on the selection colour.
        if (name == QLatin1String("Disponibelt1") && !fokus && tall("Disponibelt", n) && n <= 0) {
            QFont f;
            f.setBold(true);
            font = f;
            fg = QColor(255, 0, 0);
        }
        // Lines with a fixed price get a light background, except the focused one.
        if (!fokus && verdi(row, "OL_FASTPRISID").toString().trimmed() == QLatin1String("1"))
            bg = QColor(0xff, 0xff, 0xe1);
        if (!fokus) {
            // The colour number holds red in its lowest byte: 255 becomes pure red and 65280 pure
            // green. A null or blank code leaves the text colour alone.
            const QVariant kode = verdi(row, "FargeKode");
            if (!kode.isNull() && !kode.toString().trimmed().isEmpty()) {
                const int k = kode.toInt();
                const QColor farge(k & 0xff, (k >> 8) & 0xff, (k >> 16) & 0xff);
                fg = farge;
            }
            // An article whose state is not recorded counts as active.
            const QVariant va = verdi(row, "VareAktiv");
            // The empty string for null matches neither "0" nor "false" below. An inactive
            // article's grey replaces the colour code, since it is set later.
            const QString aktiv = va.isNull() ? QString() : va.toString().trimmed();
            if (aktiv == QLatin1String("0") ||
                aktiv.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                fg = QColor(0x43, 0x4e, 0x54);
        }
        // Stock figures of an article that is not stock-controlled do not show.
        if ((name == QLatin1String("Disponibelt1") || name == QLatin1String("Ibestilling1") ||
             name == QLatin1String("bh_lokasjon1") || name == QLatin1String("bh_antall1")) &&
            verdi(row, "va_lagerstyres").toString().trimmed() == QLatin1String("0"))
            fg = QColor(Qt::transparent);
        // Last of the rules and without the focus test, so a price that gives a negative margin is
        // red on the current line too, whatever colour the rules above chose.
        if (name == QLatin1String("OL_PRIS1") && tall("Margin", n) && n < 0)
            fg = QColor(255, 0, 0);
        return role == Qt::FontRole ? font : role == Qt::ForegroundRole ? fg : bg;
    }
    // Reads any field of a row straight from the dataset, without going through the column map, so
    // that a rule can use fields whose column is hidden. A missing dataset or field gives an
    // invalid value, which the rules read as null.
    QVariant verdi(int row, const char *field) const
    {
        Dataset *ds = m_src->dataset();
        if (!ds)
            return {};
        Field *f = ds->findField(QString::fromLatin1(field));
        return f ? ds->valueAt(row, *f) : QVariant();
    }
    // A tick in the VAT column reaches the source as an ordinary edit of the field with the value
    // 1 or 0; the source model is not asked to handle check states.
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        const QModelIndex s = sourceIndex(i);
        if (s.isValid() && role == Qt::CheckStateRole && i.column() == kolonneNr("OL_MVAKODE1"))
            return m_src->setData(s, v.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
        return s.isValid() && m_src->setData(s, v, role);
    }
    // Every line's colours follow the focused line.
    void allChanged()
    {
        // An empty grid has no first and last cell to name in the signal, hence the test.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kKolonneAntall - 1));
    }
    // Starts from the source model's answer, so a dataset that refuses editing is respected, and
    // then only takes editing away.
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        const QModelIndex s = sourceIndex(i);
        if (!s.isValid())
            return Qt::ItemIsEnabled;
        Qt::ItemFlags f = m_src->flags(s);
        // m_laast holds column numbers, not names; laasSentralt fills it for the price and the
        // discount.
        if (!kKolonner[i.column()].focusable || m_laast.contains(i.column()))
            f &= ~Qt::ItemIsEditable;
        // Editable is exchanged for checkable, so that a click flips the box and no text editor
        // opens. nesteCelle accepts either flag when it looks for the next cell.
        if (i.column() == kolonneNr("OL_MVAKODE1") && (f & Qt::ItemIsEditable))
            f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        // Drag and drop is offered on each cell with a field behind it. Whether a given line may
        // receive the drop is decided later by canDropOn.
        return f | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }
    // A line dragged onto another line of the same grid: the window renumbers it.
    std::function<int()> onDragStart;       // the dragged line's OL_ID, -1 when none
    std::function<bool(int row)> canDropOn; // a drop on this row is taken
    std::function<bool(int row)> onDrop;
    QStringList mimeTypes() const override { return {QString::fromLatin1(kLinjeMime)}; }
    // The indexes from the view are ignored, because the line moved is the dataset's current one,
    // which onDragStart reads. Returning null makes the view give up the drag.
    QMimeData *mimeData(const QModelIndexList &) const override
    {
        const int id = onDragStart ? onDragStart() : -1;
        if (id < 0)
            return nullptr;
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(kLinjeMime), QByteArray::number(id));
        return data;
    }
    // Copy and not move: after a move the view would itself remove the dragged rows, while here
    // the line is renumbered in the database and the query is read again.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                         const QModelIndex &parent) const override
    {
        // A drop on a cell carries the line in parent, and a drop between lines carries it in row.
        // Where neither names a line the target is negative and the drop is refused.
        const int target = parent.isValid() ? parent.row() : row;
        return data && data->hasFormat(QString::fromLatin1(kLinjeMime)) && target >= 0 &&
               canDropOn && canDropOn(target);
    }
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override
    {
        // The same test as while hovering is made again at the drop, since the order may have
        // changed in between.
        if (!canDropMimeData(data, action, row, column, parent) || !onDrop)
            return false;
        return onDrop(parent.isValid() ? parent.row() : row);
    }
    // The captions hold Norwegian letters and are stored as UTF-8, so they must not be read as
    // Latin-1 like the names. The row header is blanked to show no line numbers.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kKolonneAntall)
            return QString::fromUtf8(kKolonner[section].caption);
        if (o == Qt::Vertical && role == Qt::DisplayRole)
            return QString();
        return QAbstractTableModel::headerData(section, o, role);
    }
    // Columns that are changed by dialog only (centrally managed mode).
    QSet<int> m_laast;

private:
    // Not owned here; the window is the parent of this model.
    platform::DatasetModel *m_src;
    // Source column for each place in kKolonner, negative where the field is missing. It is valid
    // until the next reset of the source.
    QVector<int> m_map;
};

// Enter in a cell editor stores the value and moves on, as the clerk types a line from
// left to right: to the next cell, or to the next line from the quantity and discount
// columns (and from the article number when the shop asks so).
class LinjeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The delegate passes false; nesteCelle then decides from the column whether Enter means the
    // next line.
    std::function<void(bool nextLine)> onEnter;
    // A value typed into a cell has reached the line.
    std::function<void()> onCommitted;
    // Like onF10, called once the typed value has been committed and the editor closed, so the
    // search sees what the clerk has just typed.
    std::function<void()> onF2;
    std::function<void()> onF10;
    // The delivered-quantity button, drawn at the right end of every quantity cell.
    std::function<void()> onLevert;
    // -1 matches no column, and the delegate then draws no button and takes no clicks.
    int levertKolonne = -1;
    // The column typed in capitals only, when the shop asks for it; -1 for none.
    int versalKolonne = -1;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *e = QStyledItemDelegate::createEditor(parent, option, index);
        // The validator is a child of the editor and disappears with it. Editors that are not line
        // edits are left as they are.
        if (index.column() == versalKolonne && versalKolonne >= 0)
            if (auto *le = qobject_cast<QLineEdit *>(e))
                le->setValidator(new platform::UpperCaseValidator(le));
        return e;
    }
    // The place of the button inside a cell, shared by painting and clicking so that the two
    // cannot drift apart. A cell at x 100, y 40, 60 wide and 20 high has its right edge at 159,
    // which gives a button from x 144, y 41, 15 wide and 18 high.
    static QRect knappRect(const QRect &cell)
    {
        return QRect(cell.right() - 15, cell.top() + 1, 15, cell.height() - 2);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Other columns are painted as usual; what follows concerns the delivered quantity alone.
        if (index.column() != levertKolonne) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        // The text area ends just left of the button: with a right edge of 159 it stops at 143 and
        // the button starts at 144. Without this a right-aligned quantity would lie under the
        // button.
        cell.rect.setRight(option.rect.right() - 16);
        QStyledItemDelegate::paint(painter, cell, index);
        QStyleOptionButton b;
        b.rect = knappRect(option.rect);
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.text = QStringLiteral("±");
        // The view's own style is preferred, so that the drawn button looks like the real buttons
        // of the window.
        QStyle *st = option.widget ? option.widget->style() : QApplication::style();
        st->drawControl(QStyle::CE_PushButton, &b, painter, option.widget);
    }
    // Presses, releases and double clicks on the button are all swallowed, as a press let through
    // could select or open the cell's editor. The action itself runs on the release, so a double
    // click does not depend on its second press.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (index.column() == levertKolonne && onLevert &&
            (event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonRelease ||
             event->type() == QEvent::MouseButtonDblClick)) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton &&
                knappRect(option.rect).contains(me->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonRelease)
                    onLevert();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // The value goes into the model first and onCommitted is told afterwards; the window uses that
    // moment to store the line.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        if (onCommitted)
            onCommitted();
    }

protected:
    // Sees the keys of an open editor. Enter, F10 and F2 without modifiers are handled here, and
    // the rest, such as Tab and Escape, keep their usual meaning.
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            auto *w = qobject_cast<QWidget *>(editor);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                k->modifiers() == Qt::NoModifier && w && onEnter) {
                // The order matters: commitData must read the editor before closeEditor disposes
                // of it, and the callback must come last to find the value stored. NoHint keeps
                // the view from moving on by itself, which would compete with nesteCelle.
                Q_EMIT commitData(w);
                Q_EMIT closeEditor(w, QAbstractItemDelegate::NoHint);
                onEnter(false);
                // The key stops here, or the base class would commit and close a second time.
                return true;
            }
            // The price dialog reads the line's stored price, so a value still in the editor has
            // to be committed first.
            if (k->key() == Qt::Key_F10 && k->modifiers() == Qt::NoModifier && w && onF10) {
                Q_EMIT commitData(w);
                Q_EMIT closeEditor(w, QAbstractItemDelegate::NoHint);
                onF10();
                return true;
            }
            // The article search starts from the text in the number cell, which has to be in the
            // dataset before vareSok looks at it.
            if (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier && w && onF2) {
                Q_EMIT commitData(w);
                Q_EMIT closeEditor(w, QAbstractItemDelegate::NoHint);
                onF2();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

// A flag of the settings row as the order window reads it: 1 or "true".
bool paa(const TInnstillingVerdi &innstilling)
{
    // Null and blank read as off, and so does any number other than 1.
    const QVariant &v = innstilling.value();
    return v.toInt() == 1 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A value of the current header row, null when there is none.
Field *hode(const char *name)
{
    // The tests go from the module inwards, so this can be called before an order is open. The
    // result can be null, and callers have to test it; it belongs to the dataset and should not be
    // kept past a change of order.
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !OrdreDataModule->tblOrdre->isActive() ||
        OrdreDataModule->tblOrdre->isEmpty())
        return nullptr;
    return OrdreDataModule->tblOrdre->findField(QString::fromLatin1(name));
}

// Gives an empty string for a missing header, a missing field and null alike, so that labels can
// be set without further tests.
QString hodeTekst(const char *name)
{
    Field *f = hode(name);
    return f && !f->isNull() ? f->displayText().trimmed() : QString();
}

// Fills a bound look-up combo from a look-up dataset and shows the field's value again.
void fyllOppslag(QComboBox *combo, Dataset *list, const char *key, const char *text)
{
    // A look-up that does not exist leaves the combo as it was.
    if (!list)
        return;
    platform::guarded([&] {
        if (!list->isActive())
            list->open();
        // Clearing and filling change the combo's current entry. Unblocked, those signals could
        // make the binder take the passing entry for the user's choice and write it to the order.
        const QSignalBlocker block(combo);
        combo->clear();
        // The first entry is empty with a null key. The Delete key relies on it standing at index
        // 0; see eventFilter.
        combo->addItem(QString(), QVariant());
        Field &k = list->fieldByName(QString::fromLatin1(key));
        Field &t = list->fieldByName(QString::fromLatin1(text));
        for (int r = 0; r < list->rowCount(); ++r)
            combo->addItem(list->displayTextAt(r, t).trimmed(), list->valueAt(r, k));
        // The binder sits as a direct child of the combo. Refilling lost the selection, and the
        // refresh finds the entry of the field's present value again.
        if (auto *b =
                combo->findChild<platform::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly))
            b->refresh();
    });
}

// Set except while activation refreshes the text pages, so that only a page the user
// chooses offers to copy a text.
bool g_tekstVakt = false;

// The order window is the docked window shown last.
bool erAktiv(const TfrmGeneric *w)
{
    // Without a main window there is nothing to compete with, and the window counts as active.
    return !Hovedvindu || Hovedvindu->AktivtDokkvindu() == w;
}

} // namespace

struct TfrmOrdre::Private
{
    // Back pointer to the window, set first of all in the constructor because the other members
    // reach the widgets through it.
    TfrmOrdre *q = nullptr;
    // Model of the line dataset in its own field order; the grid sees it through kolonner, never
    // directly.
    platform::DatasetModel *linjeModell = nullptr;
    OrdrelinjeKolonner *kolonner = nullptr;
    QList<QAction *> preview;
    QAction *actiNewOrderlinje = nullptr;
    QAction *actiSettInnLinje = nullptr;
    QAction *actiDeleteOrderLine = nullptr;
    // Article numbers by button position: the button with number 3 sells entry 3. SetMountingBtns
    // rebuilds the list and the buttons together.
    QStringList MountingList;
    // Runs parallel to the entries of miSistbruktevarer, oldest first; AddToLastUsedVare trims
    // both at the front.
    QStringList LastUsedVare;
    // OL_ID of the line monteringKlikk is making, so that it can be found again afterwards; -1
    // when there is none.
    int OlLineId = -1;
    // Holds the OL_ID of the line being dragged, in spite of its name. It is set when a drag
    // starts and goes back to -1 when the line is dropped.
    int iFraOrId = -1;
    int pgcTeksterHeig = 0;
    // Set by the first FormShow. Until then resizing builds no buttons and the panel heights are
    // not written.
    bool shownOnce = false;
    bool bildeSide = true;
    // Set by FormDestroy. Datasets can still signal after that, and the display methods return at
    // once when they see it.
    bool destroyed = false;
    QPointer<QToolButton> lagretNyKnapp;

    Ui::frmOrdre &ui() const { return *q->ui; }
    TOrdreDataModule *om() const { return OrdreDataModule; }
    // Null while there is no module; the mode tests below then answer false.
    TOrdreContext *ctx() const { return OrdreDataModule ? OrdreDataModule->Context() : nullptr; }
    bool standard() const { return ctx() && ctx()->StandardInstalled(); }
    bool dekk() const { return ctx() && ctx()->DekkInstalled(); }
    bool tovrik() const { return ctx() && ctx()->TovrikInstalled(); }
    bool ulmaro() const { return ctx() && ctx()->UlmaroStyrt(); }

    void bind();
    void lagGrid();
    void lagHandlinger();
    void synlighet();
    void laasSentralt();
    void visHode();
    void visAvtale();
    void fyllOppslagene();
    void sokOrdre();
    bool locateByNumber(const QString &number);
    void settNyKnapp(bool dropDown);
    void linjeHandling(bool settInn);
    // Enter in the grid: the next cell of the line, or the next line.
    void nesteCelle(bool nesteLinje);
    // A committed price, discount, quantity or article is stored in the line at once, so
    // that the totals follow it before the line is left.
    void lagreEndretLinje();
    // The article search into the current line's article number (the cell's button or F2).
    void vareSok();
    // Entering the grid of an order without lines starts its first line; queued, since
    // the focus may come while the header itself is being appended.
    void forsteLinje()
    {
        // The condition is tested twice, now and again when the queued call runs, because a line
        // may have been added or the query closed in the meantime. Two focus events in a row
        // therefore still give one line.
        Dataset &l = *om()->qryOrdrelinje;
        if (l.isActive() && l.isEmpty() && !l.isEditing())
            QMetaObject::invokeMethod(
                q,
                [this] {
                    platform::guarded([this] {
                        Dataset &l = *om()->qryOrdrelinje;
                        if (l.isActive() && l.isEmpty() && !l.isEditing())
                            linjeHandling(false);
                    });
                },
                Qt::QueuedConnection);
    }
    void slettLinje();
    // Dragging a line onto another puts it just above that line.
    bool flyttLinje(int targetRow);
    bool kanSlippePaa(int targetRow) const;
    // Makes the line of this OL_ID current; false when it is not among the lines.
    bool finnLinje(int olId);
    // A mounting quick button's article as a new line.
    void monteringKlikk(int pos);
    // The delivered-quantity button of the current line.
    void levertKlikk();
    // A click on "Beh. Grossist": the wholesaler's stock for the line's quantity.
    void behGrossist();
    // The quick-customisation menu of the grid's header: which columns show.
    void kolonneValg(const QPoint &pos);
    // The labour split between the mechanics of the current line.
    void mekanikerDialog();
    void lagLinjeMeny();
    void pmOrdrelinjePopup();
    QMenu *pmOrdrelinje = nullptr;
    QAction *pmiOrdrelinjeArbeid = nullptr;
    void lesHoyder();
    void skrivHoyder();
    void lesGridLayout();
    void skrivGridLayout();
};

TfrmOrdre::TfrmOrdre(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmOrdre), d(std::make_unique<Private>())
{
    // Has to come before the first use of d, whose methods go through q.
    d->q = this;
    frmOrdre = this;
    setObjectName(QStringLiteral("frmOrdre"));
    setWindowTitle(S("Prisforespørsel/Ordre/Faktura"));
    ui->setupUi(clientArea());
    // What follows uses the module without testing for it, so the window refuses to be made
    // without one.
    if (!OrdreDataModule)
        throw platform::Error(S("Ordremodulen er ikke opprettet."));
    TOrdreDataModule &m = *OrdreDataModule;

    // The quick search and the for-customer field live in the base's head band.
    if (QLayout *band = pnlBaseTop()->layout())
        band->addWidget(ui->pnlHurtigsok);
    ui->layMain->removeWidget(ui->pnlHurtigsok);

    // 1. Base creation; nothing searched yet.
    bIsOrderSearch = false;
    ui->lLokasjon->clear();
    ui->pcOrdrehode->setCurrentWidget(ui->tsOrdrehodeStandard);
    ui->pcTop->setCurrentWidget(ui->tsOrdrehode);
    ui->pgcTekster->setCurrentWidget(ui->tsOrdre);
    ui->pnlBottomRight->setAttribute(Qt::WA_StyledBackground);
    // The grid takes what the header and the bottom panel leave.
    ui->splTop->setStretchFactor(0, 0);
    ui->splTop->setStretchFactor(1, 1);
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    // The same 38 pixels are the lower limit in lesHoyder; the two have to be changed together.
    ui->pnlBottom->setMinimumHeight(38);
    // The remembered header height holds even where its fields need more.
    ui->pcOrdrehode->setMinimumHeight(60);
    // The totals are read at a glance: never squeezed by the mounting buttons.
    ui->pnlBottomRight->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui->pscrlBottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ui->pscrlBottom->setMinimumWidth(60);
    ui->layBottomRight->setVerticalSpacing(0);
    // Room for the longest texts these labels take, so that the panel keeps its width.
    {
        // The widths are measured with a bold copy of the font, so that the text fits in bold as
        // well, plus a few pixels of margin.
        QFont fet = ui->lSumInklMva->font();
        fet.setBold(true);
        ui->lSumInklMva->setMinimumWidth(QFontMetrics(fet).horizontalAdvance(S("Sum inkl mva")) +
                                         6);
        ui->lArbeid->setMinimumWidth(
            ui->lArbeid->fontMetrics().horizontalAdvance(S("Arbeid (000,00):")) + 6);
        QFont sum = ui->dbtSumInklMva->font();
        sum.setBold(true);
        sum.setPixelSize(13);
        ui->dbtSumInklMva->setMinimumWidth(QFontMetrics(sum).horizontalAdvance(S("000 000,00")) +
                                           6);
    }
    ui->layBottom->setStretch(0, 1);
    ui->layBottom->setStretch(1, 0);
    ui->layFakturering->setColumnStretch(1, 3);
    ui->layFakturering->setColumnStretch(3, 2);
    ui->pnlOrdreKunde->setMinimumWidth(430);
    ui->pnlOrdreKunde->setMaximumWidth(480);
    // The numbers and dates need no more; the billing panel beside it does.
    ui->pnlOrdreHodeInfo->setMinimumWidth(205);
    ui->pgcTekster->setMinimumHeight(40);

    // The article search used by vareSok: it shows the search dialog and returns the chosen value
    // of the named field as text. An empty answer and "-1" are both taken as nothing chosen.
    FindItem = [this](const QString &idField) {
        TfrmVareSok sok(this);
        return sok.Execute(idField).toString();
    };
    // The order is fixed: lagLinjeMeny puts actions and the submenu made by lagHandlinger into its
    // menu, and the grid must have its model before the visibility, layout and locking steps
    // further down address its columns.
    d->lagHandlinger();
    d->bind();
    d->lagGrid();
    d->lagLinjeMeny();
    lagHodeKontroller();
    LagSider();
    LagFinansiering();

    // 3. The article-list query returns nothing until a search fills it.
    // 4. What the installation offers.
    d->synlighet();

    // 5. Own state and the base's keys.
    DoDirectSearch.clear();
    dsourceMain = m.dsOrdre;
    PKFieldName = QStringLiteral("OR_ID");
    DisplayFieldName = QStringLiteral("OR_DISPLAYINFO");
    m.bOrdrelinjeCancel = false;
    d->OlLineId = -1;

    // 6. The grid's layout.
    d->lesGridLayout();
    d->MountingList.clear();

    // 7. The employees are needed by the reference look-up.
    if (Maindatamodule && Maindatamodule->tblAnsatt && !Maindatamodule->tblAnsatt->isActive())
        platform::guarded([] { Maindatamodule->tblAnsatt->open(); });

    // Set before a new order is started below, so that view calls made during that start can reach
    // this window.
    m.View = this;
    // The article the line rules ask for is made once the line's own editing has unwound.
    m.onOpprettVare = [w = QPointer<TfrmOrdre>(this)](const QString &) {
        // The module can outlive the window. The QPointer turns null when the window goes, and w
        // as the timer's context drops a call that is still waiting.
        if (w)
            QTimer::singleShot(0, w, [w] { platform::guarded([w] { w->OpprettVare(); }); });
    };
    // 8. A window made while no order is being edited starts on a new one.
    platform::guarded([&m] {
        // This leaves a new order current in place of the one that was open; actiOrdreExecute
        // remembers that one and brings it back.
        if (!m.tblOrdre->isEditing())
            m.NyOrdre();
    });

    // 9. The text-page guard.
    g_tekstVakt = true;

    // 11. The cash drawer's batch file.
    platform::guarded([this] { SkrivKasseBat(); });

    // 12. Centrally managed mode: the head office decides prices, dates and groups.
    if (d->ulmaro())
        d->laasSentralt();

    setFocusPolicy(Qt::StrongFocus);
    // These widgets send their focus, key and mouse events through eventFilter, which gives the
    // grid its F2, F10 and Enter while no cell editor is open.
    ui->edordrenr->installEventFilter(this);
    dbgOrdrelinjeNy()->installEventFilter(this);
    ui->lOrdrenummer->installEventFilter(this);
    FormCreate();
    d->visHode();
}

TfrmOrdre::~TfrmOrdre()
{
    fjernHodeKontroller();
    // A bound control that has the focus writes what was typed while the window is whole:
    // losing the focus inside its own destruction would show the value on a half-gone box.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    // Runs while the widgets still exist, since it reads the panel heights and the header's state
    // from them.
    platform::guarded([this] { FormDestroy(); });
    // The order-customer panel belongs to the application, not to the dock it sits in.
    if (frmOrdrekunde && isAncestorOf(frmOrdrekunde))
        frmOrdrekunde->setParent(nullptr);
    // Another window may have taken over as the module's view in the meantime; its registration
    // must not be removed.
    if (OrdreDataModule && OrdreDataModule->View == this) {
        OrdreDataModule->View = nullptr;
        OrdreDataModule->onOpprettVare = nullptr;
    }
    if (frmOrdre == this)
        frmOrdre = nullptr;
    // Last, because the steps above still go through ui.
    delete ui;
}

QTableView *TfrmOrdre::dbgOrdrelinjeNy() const
{
    return ui->dbgOrdrelinjeNy;
}

// Set from the line menu and shared by all windows of the run. While it is true lesGridLayout
// restores nothing, so a window made later starts with the built-in columns and stores those when
// it closes.
bool TfrmOrdre::bResetColumns = false;

QStringList TfrmOrdre::ColumnNames()
{
    QStringList names;
    for (const Kolonne &k : kKolonner)
        names << QString::fromLatin1(k.name);
    return names;
}

// ---------------------------------------------------------------- creation

void TfrmOrdre::Private::lagHandlinger()
{
    Ui::frmOrdre &u = ui();
    // Makes a named action. A shortcut works only if the action is added to a widget, so those
    // with keys are added to the window, and the context limits them to it and its children; other
    // docked windows can use the same keys.
    auto action = [this](const char *name, const QString &text, const QString &hint,
                         const QString &keys) {
        auto *a = new QAction(text, q);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        if (!keys.isEmpty()) {
            a->setShortcut(QKeySequence(keys));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            q->addAction(a);
        }
        return a;
    };
    actiNewOrderlinje =
        action("actiNewOrderlinje", S("Ny"), S("Setter inn en ny linje over den du står på"), {});
    actiSettInnLinje = action("actiSettInnLinje", S("Sett inn"), QString(), S("Shift+Ins"));
    actiDeleteOrderLine =
        action("actiDeleteOrderLine", S("Slett"), S("Sletter linjen du står på"), S("Ctrl+Del"));
    connect(actiNewOrderlinje, &QAction::triggered, q,
            [this] { platform::guarded([this] { linjeHandling(false); }); });
    connect(actiSettInnLinje, &QAction::triggered, q,
            [this] { platform::guarded([this] { linjeHandling(true); }); });
    connect(actiDeleteOrderLine, &QAction::triggered, q,
            [this] { platform::guarded([this] { slettLinje(); }); });
    // Kept as a member of the window because BestillEnabled reads its enabled state.
    q->actiBestillLinje = action("actiBestillLinje", S("Bestill"), QString(), {});
    connect(q->actiBestillLinje, &QAction::triggered, q,
            [this] { platform::guarded([this] { q->actiBestillLinjeExecute(); }); });
    // The buttons trigger the actions instead of calling the methods, so button, menu and shortcut
    // share one handler and one enabled state.
    connect(u.sbBestill, &QToolButton::clicked, q->actiBestillLinje, &QAction::trigger);
    connect(u.sbSettInn, &QToolButton::clicked, actiSettInnLinje, &QAction::trigger);
    connect(u.sbNyOrdrelinje, &QToolButton::clicked, actiNewOrderlinje, &QAction::trigger);
    connect(u.sbtnSlettLinje, &QToolButton::clicked, actiDeleteOrderLine, &QAction::trigger);
    connect(u.sbtnFastpris, &QToolButton::clicked, q,
            [this] { platform::guarded([this] { q->FastPris(); }); });
    // Labels send no click signals; the filter catches the mouse release and opens the fixed-price
    // dialog.
    u.dbtSumInklMva->installEventFilter(q);
    // Numbers and dates the clerk passes on: a click copies them (the invoice number by a
    // double click).
    for (QLabel *l :
         {u.dbtOrdredato, u.dbtOrdrenr, u.dbtForfallsdato, u.dbtTilbudsnr, u.dbtFakturanr})
        l->installEventFilter(q);
    // The due date's menu.
    auto *pm = new QMenu(q);
    pm->setObjectName(QStringLiteral("pmEndreForfallsdato"));
    QAction *endre = pm->addAction(S("Endre betalingsbetingelse"));
    endre->setObjectName(QStringLiteral("miEndrebetalingsbetingelse"));
    u.dbtForfallsdato->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u.dbtForfallsdato, &QWidget::customContextMenuRequested, q,
            [this, pm, endre](const QPoint &p) {
                platform::guarded([&] {
                    // Decided each time the menu opens: the payment terms can be changed for a
                    // status above 3, and not while the header is being edited.
                    Field *st = hode("OR_STATUS");
                    endre->setEnabled(st && st->asInteger() > 3 && !om()->tblOrdre->isEditing());
                    pm->popup(ui().dbtForfallsdato->mapToGlobal(p));
                });
            });
    connect(endre, &QAction::triggered, q, [this] {
        platform::guarded([this] {
            TOrdreDataModule &m = *om();
            m.EditOrdreAfterInvoice();
            // Reads the row again to show what the module changed. It is skipped while the header
            // is being edited, where a fresh read would meet values not yet stored.
            if (m.tblOrdre->isActive() && !m.tblOrdre->isEmpty() && !m.tblOrdre->isEditing())
                m.tblOrdre->refreshRecord();
        });
    });
    u.lSumInklMva->installEventFilter(q);
    u.dbtSumInklMva->setCursor(Qt::PointingHandCursor);
    u.dbtSumInklMva->setToolTip(S("Gi ordren en fast totalsum"));

    // 2. The preview switches follow the print jobs of their names.
    const std::pair<const char *, const char *> previews[] = {
        {"actiPreviewFaktura", "Faktura"},
        {"actiPreviewTilbud", "Tilbud"},
        {"actiPrevievPakkseddel", "Pakkseddel"},
        {"actiPreviewArbeidsseddel", "Arbeidsseddel"}};
    for (const auto &[name, caption] : previews) {
        QAction *a = action(name, S(caption), QString(), {});
        a->setCheckable(true);
        const QString job = S(caption);
        // A job that does not exist leaves the switch off. The toggled handler is connected after
        // this, so setting the switch from the stored flag does not write the flag back.
        TFormularListe *jobs = ::FormularListe();
        if (jobs && jobs->GetFormular(job))
            a->setChecked(jobs->GetPreview(job));
        // The switch is the print job's own preview flag.
        connect(a, &QAction::toggled, q, [job](bool on) {
            platform::guarded([&] {
                if (TFormularListe *jobs = ::FormularListe(); jobs && jobs->GetFormular(job))
                    jobs->SetPreview(job, on);
            });
        });
        preview << a;
    }

    // The New button's drop-down while the window is active.
    q->pmNew = new QMenu(q);
    q->pmNew->setObjectName(QStringLiteral("pmNew"));
    // The main window's own action is put in the menu, so both places share its state.
    if (Hovedvindu)
        if (QAction *a = Hovedvindu->action(QStringLiteral("actiNewOrder")))
            q->pmNew->addAction(a);
    for (const auto &[name, caption] :
         {std::pair{"actiKopierOrdre", "Kopier ordre..."},
          std::pair{"actiLagKreditnota", "Lag kreditnota (evt faktura hvis kreditnota)..."},
          std::pair{"actiKopierTilNyttTilbud", "Kopier til nytt tilbud"}}) {
        QAction *a = action(name, S(caption), QString(), {});
        // The kind of copy follows from the action's name, so a renamed action also needs a change
        // in KopiTypeForAction.
        const TOrdreKopiType type = TOrdreKopi::KopiTypeForAction(QString::fromLatin1(name));
        connect(a, &QAction::triggered, q, [type] {
            platform::guarded([type] {
                if (!OrdreDataModule || !Maindatamodule)
                    return;
                TOrdreKopi(*OrdreDataModule, *Maindatamodule->dbMain).actiKopierOrdreExecute(type);
            });
        });
        q->pmNew->addAction(a);
    }
    // Made here although it is filled later: lagLinjeMeny hangs it into the line menu, and
    // AddToLastUsedVare adds the entries.
    q->miSistbruktevarer = new QMenu(S("Sist brukte varer"), q);
    q->miSistbruktevarer->setObjectName(QStringLiteral("miSistbruktevarer"));

    connect(u.edordrenr, &QLineEdit::returnPressed, q,
            [this] { platform::guarded([this] { q->edordrenrEnter(); }); });

    // The status line's menu: restoring a deleted order and de-effectuation are made
    // here; effectuation and quote to order are the main window's actions.
    q->pmEditStatus = new QMenu(q);
    q->pmEditStatus->setObjectName(QStringLiteral("pmEditStatus"));
    QAction *gjenopprett =
        q->pmEditStatus->addAction(S("Endre fra slettet tilbud/ordre til vanlig tilbud/ordre"));
    gjenopprett->setObjectName(QStringLiteral("pmiFromDeletedToActiveOrder"));
    QAction *effektuer =
        q->pmEditStatus->addAction(S("Effektuer ordre - klargjør for fakturering"));
    effektuer->setObjectName(QStringLiteral("miEffektuer"));
    QAction *deeffektuer =
        q->pmEditStatus->addAction(S("De-effektuer ordre - Sett tilbake til ordrestatus."));
    deeffektuer->setObjectName(QStringLiteral("miDeEffektuer"));
    QAction *tilOrdre = q->pmEditStatus->addAction(S("Gjør om fra tilbud til ordre"));
    tilOrdre->setObjectName(QStringLiteral("miGjromtilordre"));
    // Makes a new command object for each call from the modules of that moment, so nothing stale
    // is kept. Both modules have to exist when it is called.
    auto status = [] { return TOrdreStatus(*OrdreDataModule, *Maindatamodule->dbMain); };
    // The four choices depend on the order's status, so they are worked out as the menu opens and
    // not when it is built. The centrally managed mode hides the two that move an order backwards.
    connect(q->pmEditStatus, &QMenu::aboutToShow, q, [=] {
        platform::guarded([&] {
            TStatusMenyValg valg;
            if (!OrdreDataModule || !Maindatamodule || !status().pmEditStatusPopup(valg))
                return;
            gjenopprett->setEnabled(valg.pmiFromDeletedToActiveOrder);
            effektuer->setEnabled(valg.miEffektuer);
            deeffektuer->setEnabled(valg.miDeEffektuer);
            tilOrdre->setEnabled(valg.miGjromtilordre);
            const bool sentral = OrdreDataModule->Context()->UlmaroStyrt();
            gjenopprett->setVisible(!sentral);
            deeffektuer->setVisible(!sentral);
        });
    });
    connect(gjenopprett, &QAction::triggered, q,
            [=] { platform::guarded([&] { status().pmiFromDeletedToActiveOrderClick(); }); });
    connect(deeffektuer, &QAction::triggered, q,
            [=] { platform::guarded([&] { status().miDeEffektuerClick(); }); });
    // These two have no handler of their own: the main window's action of that name is looked up
    // at the click and triggered, with whatever enabled state it has then.
    for (const auto &[item, name] :
         {std::pair{effektuer, "actiEffektuer"}, std::pair{tilOrdre, "actiTilbutTilOrdre"}}) {
        connect(item, &QAction::triggered, q, [name = name] {
            if (Hovedvindu)
                if (QAction *a = Hovedvindu->action(QString::fromLatin1(name)))
                    a->trigger();
        });
    }
    u.DBText13->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(u.DBText13, &QWidget::customContextMenuRequested, q,
            [this, label = u.DBText13](const QPoint &pos) {
                q->pmEditStatus->popup(label->mapToGlobal(pos));
            });

    // The history of this vehicle or this customer.
    auto hode = [] { return TOrdreHodeKommando(*OrdreDataModule, *Maindatamodule->dbMain); };
    // From here to the end of this function hode means the command maker declared just above, not
    // the header field look-up that the due date menu uses.
    connect(u.tbtnKunde, &QToolButton::clicked, q, [=] {
        platform::guarded([&] {
            if (OrdreDataModule && Maindatamodule)
                hode().tbtnKundeClick();
        });
    });
    connect(u.tbtnRegNr, &QToolButton::clicked, q, [=] {
        platform::guarded([&] {
            if (OrdreDataModule && Maindatamodule)
                hode().tbtnRegNrClick();
        });
    });
    connect(u.btnOpneKasseskuff, &QPushButton::clicked, q,
            [this] { platform::guarded([this] { q->btnOpneKasseskuffClick(); }); });
    // Fires for page changes made by code as well as by the user; g_tekstVakt tells them apart.
    connect(u.pgcTekster, &QTabWidget::currentChanged, q,
            [this](int i) { platform::guarded([this, i] { q->pgcTeksterChange(i); }); });
    q->pmSiste20 = new QMenu(q);
    q->pmSiste20->setObjectName(QStringLiteral("pmSiste20"));
    q->pmLinks = new QMenu(q);
    q->pmLinks->setObjectName(QStringLiteral("pmLinks"));
    u.btnLinks->setMenu(q->pmLinks);
    u.btnLinks->setPopupMode(QToolButton::InstantPopup);
    // Filled at each opening, because the addresses contain the current order's registration
    // number.
    connect(q->pmLinks, &QMenu::aboutToShow, q,
            [this] { platform::guarded([this] { q->pmLinksPopup(); }); });
    u.btnSiste20->setMenu(q->pmSiste20);
    u.btnSiste20->setPopupMode(QToolButton::InstantPopup);
    connect(q->pmSiste20, &QMenu::aboutToShow, q,
            [this] { platform::guarded([this] { q->pmSiste20Popup(); }); });
    // The row of buttons is built again when the user changes the height of the bottom panel;
    // resizeEvent does the same for the window.
    connect(u.Splitter1, &QSplitter::splitterMoved, q,
            [this] { platform::guarded([this] { q->SetMountingBtns(); }); });
}

void TfrmOrdre::Private::bind()
{
    Ui::frmOrdre &u = ui();
    TOrdreDataModule &m = *om();
    platform::DataSource *src = m.dsOrdre;
    const std::pair<QLineEdit *, const char *> edits[] = {
        {u.dbedOR_KUNDEREF, "OR_KUNDEREF"}, {u.dbeKm, "OR_KMSTAND"},
        {u.dbeRefFakt, "OR_FAKT_REF"},      {u.dbeArbeid, "OR_ARBEID"},
        {u.dbeForKunde, "OR_FOR_KUNDE_ID"},
    };
    // From here on the binders move values between fields and widgets in both directions; visHode
    // fills only the plain labels.
    for (const auto &[e, f] : edits)
        platform::bindLineEdit(e, src, QString::fromLatin1(f));
    const std::pair<QCheckBox *, const char *> checks[] = {
        {u.dbcbMvaPliktig, "OR_MVABEREGNES"},          {u.cbInternfaktura, "OR_INTERNFAKTURA"},
        {u.dbcbSettInnAutoVare, "OR_VARE_ALLTID_MED"}, {u.dbcbAutoArbeid, "OR_AUTOARBEID"},
        {u.cbFastprisArbeid, "OR_FASTPRIS_ARBEID"},
    };
    for (const auto &[b, f] : checks)
        platform::bindCheckBox(b, src, QString::fromLatin1(f));
    platform::bindDateEdit(u.dbeFakturadato, src, QStringLiteral("OR_FAKTURADATO"));
    // Two date boxes are bound to OR_LEVDATO, this one and the one below, so a date entered in
    // either is the same delivery date.
    platform::bindDateEdit(u.dbeLevdato, src, QStringLiteral("OR_LEVDATO"));
    platform::bindDateEdit(u.dbdtLevTidspunkt, src, QStringLiteral("OR_LEVDATO"));
    platform::bindComboBox(u.dbedKundensRef, src, QStringLiteral("OR_BILREGNR"));
    platform::bindComboBox(u.dblcOR_AN_ID, src, QStringLiteral("OR_AN_ID"));
    platform::bindComboBox(u.dblcAvdeling, src, QStringLiteral("OR_RA_ID"));
    platform::bindComboBox(u.dblcLager, src, QStringLiteral("OR_FRA_AV_KU_ID"));
    platform::bindComboBox(u.dblcProsjekt, src, QStringLiteral("OR_PR_ID"));
    platform::bindComboBox(u.dblcObjekt, src, QStringLiteral("OR_OB_ID"));
    platform::bindMemo(u.dbmTekstTilbud, src, QStringLiteral("or_tilbudfritekst"));
    platform::bindMemo(u.dbmTekstOrdre, src, QStringLiteral("OR_FRITEKST"));
    platform::bindMemo(u.dbmTekstFaktura, src, QStringLiteral("OR_FAKTFRITEKST"));
    platform::bindMemo(u.dbmTekstIntern, src, QStringLiteral("OR_INTERNFRITEKST"));
    for (QPlainTextEdit *m :
         {u.dbmTekstTilbud, u.dbmTekstOrdre, u.dbmTekstFaktura, u.dbmTekstIntern})
        KobleBeskjedmeny(m);
    // The limit is set on the inner line edit, since the length of typed text is decided there.
    u.dbedKundensRef->lineEdit()->setMaxLength(20);
    connect(u.dbedKundensRef->lineEdit(), &QLineEdit::textEdited, u.dbedKundensRef,
            [&u](const QString &t) {
                // The registration number is always upper case.
                if (t != t.toUpper()) {
                    // setText moves the cursor to the end, so its place is put back; otherwise
                    // correcting a letter in the middle would throw the clerk to the end. setText
                    // does not emit textEdited, so this handler does not call itself.
                    const int pos = u.dbedKundensRef->lineEdit()->cursorPosition();
                    u.dbedKundensRef->lineEdit()->setText(t.toUpper());
                    u.dbedKundensRef->lineEdit()->setCursorPosition(pos);
                }
            });
    for (QComboBox *c :
         {u.dblcOR_AN_ID, u.dblcAvdeling, u.dblcLager, u.dblcProsjekt, u.dblcObjekt}) {
        // The width no longer follows the longest entry, so a long project name cannot push the
        // header panel wider.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMaxVisibleItems(12);
    }
    // Delete empties the look-ups that may be empty.
    for (QComboBox *c : {u.dblcAvdeling, u.dblcProsjekt, u.dblcObjekt})
        c->installEventFilter(q);
    u.dbdtLevTidspunkt->installEventFilter(q);

    // A change of a field and a change of the dataset's state both redraw the labels; the second
    // covers starting, storing and cancelling an order.
    connect(m.dsOrdre, &platform::DataSource::dataChanged, q,
            [this](Field *) { platform::guarded([this] { visHode(); }); });
    connect(m.dsOrdre, &platform::DataSource::stateChanged, q,
            [this] { platform::guarded([this] { visHode(); }); });
    if (m.qryAvtale)
        connect(m.qryAvtale, &Dataset::rowsReset, q,
                [this] { platform::guarded([this] { visAvtale(); }); });
}

void TfrmOrdre::Private::lagGrid()
{
    QTableView *view = q->dbgOrdrelinjeNy();
    // The grid's data passes two models: DatasetModel follows the dataset, and OrdrelinjeKolonner
    // lays the fixed columns over it.
    linjeModell = new platform::DatasetModel(om()->dsOrdrelinje, q);
    kolonner = new OrdrelinjeKolonner(linjeModell, view);
    view->setModel(kolonner);
    auto *delegate = new LinjeDelegate(view);
    // Queued, because the callback comes from inside the editor's own event handling; moving the
    // current cell right away would happen before the editor is gone. The other delegate callbacks
    // wait for the same reason.
    delegate->onEnter = [this](bool neste) {
        QMetaObject::invokeMethod(
            q, [this, neste] { platform::guarded([this, neste] { nesteCelle(neste); }); },
            Qt::QueuedConnection);
    };
    // Storing the line can change rows and values of the model, which should not happen while the
    // delegate is still inside setModelData.
    delegate->onCommitted = [this] {
        QMetaObject::invokeMethod(
            q, [this] { platform::guarded([this] { lagreEndretLinje(); }); }, Qt::QueuedConnection);
    };
    delegate->onF2 = [this] {
        QMetaObject::invokeMethod(
            q, [this] { platform::guarded([this] { vareSok(); }); }, Qt::QueuedConnection);
    };
    delegate->onF10 = [this] {
        QMetaObject::invokeMethod(
            q,
            [this] {
                platform::guarded([this] { q->EndreLinje(TfrmOrdre::LinjeDialog::PrisInklMva); });
            },
            Qt::QueuedConnection);
    };
    delegate->levertKolonne = kolonneNr("OL_LEVERT1");
    // 10. Article names in capitals only where the shop's setting says so.
    delegate->versalKolonne = paa(Innstill().IN_BARE_VERSALER()) ? kolonneNr("OL_NAVN1") : -1;
    delegate->onLevert = [this] {
        QMetaObject::invokeMethod(
            q, [this] { platform::guarded([this] { levertKlikk(); }); }, Qt::QueuedConnection);
    };
    view->setItemDelegate(delegate);
    // Lines are reordered by dragging one onto another.
    kolonner->onDragStart = [this] {
        int id = -1;
        // The id stays -1 for an empty order, a line without an id and the centrally managed mode,
        // and mimeData then gives the view nothing to drag.
        platform::guarded([this, &id] {
            Dataset &l = *om()->qryOrdrelinje;
            if (!ulmaro() && l.isActive() && !l.isEmpty() &&
                !l.fieldByName(QStringLiteral("OL_ID")).isNull())
                id = l.fieldByName(QStringLiteral("OL_ID")).asInteger();
        });
        // Kept for kanSlippePaa, which is asked again and again while the mouse moves and needs to
        // know that a line is under way.
        iFraOrId = id;
        return id;
    };
    kolonner->canDropOn = [this](int row) { return kanSlippePaa(row); };
    kolonner->onDrop = [this](int row) {
        bool ok = false;
        platform::guarded([this, row, &ok] { ok = flyttLinje(row); });
        // The drag is over whatever flyttLinje answered, so no later drop can use the old id.
        iFraOrId = -1;
        return ok;
    };
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    // Overwrite mode makes drops land on a line and not between two, and on a line is where "just
    // above that line" has a clear meaning.
    view->setDragDropOverwriteMode(true);
    view->setDefaultDropAction(Qt::CopyAction);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->setFixedWidth(15);
    view->horizontalHeader()->setDefaultSectionSize(70);
    view->horizontalHeader()->setSectionsMovable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    const std::pair<const char *, int> widths[] = {
        {"OL_VA_ID1", 110},   {"OL_NAVN1", 260},      {"OL_LEVERT1", 60},
        {"OL_PRIS1", 80},     {"bh_antall1", 58},     {"Disponibelt1", 48},
        {"Ibestilling1", 48}, {"bh_lokasjon1", 70},   {"OL_RABATTPROSENT1", 58},
        {"LINJESUM1", 86},    {"OL_MVAKODE1", 34},    {"OL_KOSTPRIS1", 70},
        {"Margin1", 70},      {"MarginProsent1", 48}, {"LINJESUM_INKL_MVA1", 90},
        {"VgNavn", 110},      {"InfoBilde1", 90}};
    for (const auto &[name, w] : widths)
        view->setColumnWidth(kolonneNr(name), w);
    // Widths and visibility set here are the defaults. The constructor restores the saved layout
    // afterwards, which can replace both.
    for (int i = 0; i < kKolonneAntall; ++i)
        view->setColumnHidden(i, !kKolonner[i].shown);
    // The name column takes the space the others leave, so its width in the table above matters
    // only if this mode is lifted.
    view->horizontalHeader()->setSectionResizeMode(kolonneNr("OL_NAVN1"), QHeaderView::Stretch);

    // The dataset follows the grid's row and the grid the dataset's.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, linjeModell,
            [this](const QModelIndex &cur) {
                // The row test breaks the circle: moving the dataset makes it report its new row,
                // follow runs, finds the grid already there and does nothing.
                if (cur.isValid() && cur.row() != linjeModell->currentRow())
                    linjeModell->setCurrentRow(cur.row());
            });
    // Brings the grid to the dataset's row and keeps the column the clerk was in, or takes column
    // 0 when there is no current cell. A row outside the grid is left alone, as happens with an
    // empty query.
    const auto follow = [this, view] {
        const int row = linjeModell->currentRow();
        if (row < 0 || row >= kolonner->rowCount())
            return;
        const int col = std::max(0, view->currentIndex().column());
        if (view->currentIndex().row() != row)
            view->selectionModel()->setCurrentIndex(kolonner->index(row, col),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    };
    connect(linjeModell, &platform::DatasetModel::currentRowChanged, view, follow);
    // The colour rules treat the focused line differently, so both the line left and the line
    // entered have to be painted again.
    connect(linjeModell, &platform::DatasetModel::currentRowChanged, kolonner,
            [this] { kolonner->allChanged(); });
    // A reset takes the view's current cell away, and this gives it back; the insert below may
    // have shifted the current row.
    connect(kolonner, &QAbstractItemModel::modelReset, view, follow);
    connect(kolonner, &QAbstractItemModel::rowsInserted, view, follow);

    connect(view, &QAbstractItemView::clicked, q, [this](const QModelIndex &i) {
        if (i.column() == kolonneNr("InfoBilde1"))
            QMetaObject::invokeMethod(
                q, [this] { platform::guarded([this] { behGrossist(); }); },
                Qt::QueuedConnection);
    });
    view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->horizontalHeader(), &QWidget::customContextMenuRequested, q,
            [this](const QPoint &pos) { platform::guarded([this, pos] { kolonneValg(pos); }); });
}

void TfrmOrdre::Private::behGrossist()
{
    // Does something only where the picture is shown: 2 is the same value that draws the icon in
    // data(). The line's quantity goes along, as the question is whether that many can be had.
    Dataset &l = *om()->qryOrdrelinje;
    if (!l.isActive() || l.isEmpty() || l.fieldByName(QStringLiteral("InfoBilde")).asInteger() != 2)
        return;
    Maindatamodule->SjekkBeholdningPris(l.fieldByName(QStringLiteral("OL_VA_ID")).asString(),
                                        l.fieldByName(QStringLiteral("OL_LEVERT")).asFloat());
}

void TfrmOrdre::Private::kolonneValg(const QPoint &pos)
{
    // Centrally managed shops keep the columns the head office chose.
    if (ulmaro())
        return;
    QTableView *view = q->dbgOrdrelinjeNy();
    QMenu menu(view);
    menu.setObjectName(QStringLiteral("mnuKolonner"));
    for (int i = 0; i < kKolonneAntall; ++i) {
        const char *name = kKolonner[i].name;
        // These three are not offered for choice, whatever their present state.
        if (qstrcmp(name, "OL_ID1") == 0 || qstrcmp(name, "LevVaId1") == 0 ||
            qstrcmp(name, "OL_OR_ID1") == 0)
            continue;
        // A column without a caption would show an empty header: nothing to choose by.
        const QString caption = QString::fromUtf8(kKolonner[i].caption);
        if (caption.isEmpty())
            continue;
        QAction *a = menu.addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(!view->isColumnHidden(i));
        // The captured i is the logical column, which stays valid when the user has moved columns
        // about.
        connect(a, &QAction::toggled, view, [view, i](bool on) { view->setColumnHidden(i, !on); });
    }
    menu.exec(view->horizontalHeader()->mapToGlobal(pos));
}

// What the installation offers; "set" means a setting that is not empty.
void TfrmOrdre::Private::synlighet()
{
    // Sets what depends on the installation and its settings, once per window. What depends on the
    // order is set again and again by SetVisibleProp and CurrentOrderChanged.
    Ui::frmOrdre &u = ui();
    const bool st = standard(), dk = dekk(), tv = tovrik();
    u.dbcbSettInnAutoVare->setVisible(st);
    for (QWidget *w : std::initializer_list<QWidget *>{u.btnDH, u.edordrenr, u.lOrdrenummer,
                                                       u.lLager, u.dblcLager, u.dblcProsjekt,
                                                       u.dblcObjekt, u.lObjekt, u.lProsjekt})
        w->setVisible(dk || st);
    // The employee's accounts at the suppliers' web shops (or the shop's).
    const auto konto = [](TLeverandorportal portal) {
        // Without the main data module the account is empty, and the buttons that ask for a user
        // name stay hidden.
        return Maindatamodule ? Maindatamodule->Leverandorkonto(portal) : TLeverandorkonto();
    };
    const TLeverandorkonto romnes = konto(TLeverandorportal::Romnes);
    // Both user name and password must be set; blanks alone count as not set.
    u.btnRomnesKatalog->setVisible(st && !romnes.bruker.trimmed().isEmpty() &&
                                   !romnes.passord.trimmed().isEmpty());
    u.sbADBestill->setVisible(st || tv);
    bool ad = false;
    if (Maindatamodule && Maindatamodule->dbMain)
        platform::guarded([&ad] {
            // max() returns a row even for an empty table, with null in it, so an empty result
            // shows as null or blank text. If the query fails, ad is still false and the button
            // stays disabled.
            const QVariant v = Maindatamodule->dbMain->scalar(
                QStringLiteral("select max(adl_autodata_ku_id) from autodata_leverandor"));
            ad = !v.isNull() && !v.toString().trimmed().isEmpty();
        });
    u.sbADBestill->setEnabled(ad);
    // The part picture's page (the header's pages show no tabs).
    bildeSide = !tv;
    for (QWidget *w : std::initializer_list<QWidget *>{
             u.sbRapporter, u.sbOrilink, u.sbNBK, u.btnBus, u.btnServiceMolvex, u.lNestePKK,
             u.dbtDeler, u.dbtArbeid, u.dbtVerk, u.lDeler, u.lArbeid, u.lVerk})
        w->setVisible(st);
    u.sbNBKwb->setVisible(st);
    u.sbNBKwb->setEnabled(false);
    u.sbTolerancedata->setVisible(st &&
                                  !Innstill().IN_TOLERANCEDATA_BRUKER().text().trimmed().isEmpty());
    // As with the other web logins, the button appears only when both halves of the login are
    // filled in.
    u.btnSjekkpunkt->setVisible(st &&
                                !Innstill().IN_SJEKKPUNKTBRUKER().text().trimmed().isEmpty() &&
                                !Innstill().IN_SJEKKPUNKTPASSORD().trimmed().isEmpty());
    u.btnAutofrontal->setVisible(!Installasjon().sAutoFrontalExeFile.trimmed().isEmpty());
    u.sbMeca->setVisible(st && !konto(TLeverandorportal::Meca).bruker.trimmed().isEmpty());
    u.sbMekonomen->setVisible(!Innstill().IN_MEKONOMEN_WEB_USER().text().trimmed().isEmpty() &&
                              !Innstill().IN_MEKONOMEN_WEB_PASSWORD().trimmed().isEmpty());
    u.btnHella->setVisible(st && !konto(TLeverandorportal::AutoShop).bruker.trimmed().isEmpty());
    u.sbGSBildeler->setVisible(st && !gsbildeler::Bruker().trimmed().isEmpty());
    for (QWidget *w : {u.sbSvendsen, u.btnServiceSvendsen, u.btnMorrisOil})
        w->setVisible(tv);
    u.btnOpneKasseskuff->setVisible(!Installasjon().sKasseSkuff.trimmed().isEmpty());
    u.btnRiis->setVisible(false);
    u.btnExide->setVisible(!tv);
    u.btnValvoline->setVisible(st && paa(Innstill().IN_VIS_SMOREKATALOG_VALVOLINE()));
    u.btnTotal->setVisible(paa(Innstill().IN_VIS_SMOREKATALOG_TOTAL()));
    u.btnGulf->setVisible(paa(Innstill().IN_VIS_SMOREKATALOG_GULF()));
    u.btnEni->setVisible(paa(Innstill().IN_VIS_SMOREKATALOG_ENI()));
    u.btnShell->setVisible(paa(Innstill().IN_SHELL_OLJE()));
    u.btnRessursbank->setVisible(st &&
                                 !Innstill().IN_RESURSBANKBRUKER().text().trimmed().isEmpty() &&
                                 !Innstill().IN_RESURSBANKPASSORD().trimmed().isEmpty());
    // With an empty list the menu would open empty. CurrentOrderChanged repeats the test, since
    // the list grows as orders are used.
    u.btnSiste20->setVisible(!OrdreHusket().sRecentOrderList.isEmpty());
    // Pages that are never shown.
    u.pgcTekster->setTabVisible(u.pgcTekster->indexOf(u.tsStemplinger), false);
}

void TfrmOrdre::Private::laasSentralt()
{
    // Called late in the constructor on purpose: it has the last word over synlighet and over the
    // column layout read from the registry.
    Ui::frmOrdre &u = ui();
    u.dbeFakturadato->setReadOnly(true);
    u.cbInternfaktura->setEnabled(false);
    for (QWidget *w :
         std::initializer_list<QWidget *>{u.btnExide, u.btnAutofrontal, u.btnMelding, u.btnLinks,
                                          u.lProsjekt, u.lObjekt, u.dblcProsjekt, u.dblcObjekt})
        w->setVisible(false);
    for (QWidget *w : {u.dblcOR_AN_ID, u.dblcAvdeling, u.dblcLager})
        w->setEnabled(false);
    u.sbBestill->setText(S("Bestill ekst."));
    u.sbBestill->setFixedWidth(75);
    u.btnBestillInternt->setVisible(true);
    QTableView *view = q->dbgOrdrelinjeNy();
    // These columns are shown and the next group hidden regardless of what the saved layout said,
    // so a shop that changes mode gets the right columns at once.
    for (const char *name : {"VeilEks", "VeilInkl", "LevVaId1", "VgNavn"})
        view->setColumnHidden(kolonneNr(name), false);
    for (const char *name :
         {"OL_BESTILT1", "FargeKode1", "OL_FASTPRISID1", "va_monteringstid1", "va_lagerstyres1",
          "va_enhet1", "va_ostrivek1", "OL_PR_ID1", "OL_OB_ID1", "VareAktiv1", "OL_PLUKKET1",
          "va_fritekst1", "va_id21", "InfoBilde1", "OL_ID1", "LinjeNr", "OL_MVAKODE1"})
        view->setColumnHidden(kolonneNr(name), true);
    // Together with kolonneValg, which returns at once in this mode, this keeps the user from
    // changing the order or the choice of columns.
    view->horizontalHeader()->setSectionsMovable(false);
    // Prices and discounts are changed by dialog only, with a reason.
    for (const char *name : {"OL_PRIS1", "OL_RABATTPROSENT1"})
        kolonner->m_laast.insert(kolonneNr(name));
}

bool TfrmOrdre::SkrivKasseBat()
{
    return Kasseskuff::SkrivKasseBat();
}

void TfrmOrdre::btnOpneKasseskuffClick()
{
    Kasseskuff::Apne();
}

// ---------------------------------------------------------------- header display

void TfrmOrdre::Private::visHode()
{
    // The datasets' signals are still connected after FormDestroy, and the widgets must not be
    // written to then.
    if (destroyed)
        return;
    Ui::frmOrdre &u = ui();
    u.DBText13->setText(hodeTekst("StatusTekst"));
    u.dbtOrdrenr->setText(hodeTekst("OR_ORDRENUMMER"));
    u.dbtTilbudsnr->setText(hodeTekst("OR_ID"));
    u.dbtFakturanr->setText(hodeTekst("OR_FAKTURANR"));
    // A missing or null date gives blank text, so an order without an invoice shows no due date.
    auto dato = [](const char *name) {
        Field *f = hode(name);
        return f && !f->isNull() ? f->asDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                                 : QString();
    };
    u.dbtOrdredato->setText(dato("OR_DATO"));
    u.dbtForfallsdato->setText(dato("OR_FORFALLSDATO"));
    u.dbtBilEierNavn->setText(hodeTekst("BilEierNavn"));
    u.dbtRegnr->setText(hodeTekst("OR_BILREGNR"));
    // The working mode chosen on this workstation counts, not the installation's.
    const bool standardModus = Hovedvindu ? Hovedvindu->Modus() == 0 : standard();
    // An amount in OR_ARBEID keeps the panel visible in the other modes as well, so that a sum
    // that counts in the order is not hidden.
    const bool arbeid = standardModus || (hode("OR_ARBEID") && hode("OR_ARBEID")->asFloat() != 0);
    u.pnlVerkstedMateriell->setVisible(arbeid);
}

void TfrmOrdre::Private::visAvtale()
{
    Ui::frmOrdre &u = ui();
    Dataset *a = om()->qryAvtale;
    // With no appointment the three labels are set blank, or they would go on showing the previous
    // order's appointment.
    const bool har = a && a->isActive() && !a->isEmpty();
    auto tekst = [a, har](const char *name) {
        if (!har)
            return QString();
        Field *f = a->findField(QString::fromLatin1(name));
        return f ? f->displayText().trimmed() : QString();
    };
    QString dato;
    // The date is written with Norwegian day and month names whatever the system's language, and
    // without the year.
    if (har)
        if (Field *f = a->findField(QStringLiteral("AB_FRA")); f && !f->isNull())
            dato = QLocale(QLocale::NorwegianBokmal)
                       .toString(f->asDateTime().date(), QStringLiteral("ddd dd MMMM"));
    u.dbtAvtaledato->setText(dato);
    u.dbtTidsrom->setText(tekst("tidsrom"));
    u.dbtAn_Navn->setText(tekst("an_navn"));
}

void TfrmOrdre::Private::fyllOppslagene()
{
    // The first column of each pair is the key that bind() stores in the header, such as AN_ID for
    // OR_AN_ID; the second is what the clerk sees. A wrong key would show blank and store a value
    // of another kind.
    if (!Maindatamodule)
        return;
    Ui::frmOrdre &u = ui();
    fyllOppslag(u.dblcOR_AN_ID, Maindatamodule->tblAnsatt, "AN_ID", "AN_NAVN");
    fyllOppslag(u.dblcAvdeling, Maindatamodule->tblRegnskapsavdeling, "RA_ID", "RA_NAVN");
    fyllOppslag(u.dblcLager, Maindatamodule->qryAvdeling, "AV_KU_ID", "Kundenavn");
    fyllOppslag(u.dblcProsjekt, Maindatamodule->tblProsjekt, "PR_ID", "PR_BESKRIVELSE");
    fyllOppslag(u.dblcObjekt, Maindatamodule->tblObjekt, "OB_ID", "OB_BESKRIVELSE");
}

void TfrmOrdre::SetVisibleProp()
{
    // Brings buttons, pages and the window's caption in line with the current order. It runs after
    // new totals, after a change of order and on activation, so it must not depend on which of
    // them came first.
    Ui::frmOrdre &u = *ui;
    const double sum = OrdreDataModule ? OrdreDataModule->Totals().SUM_INKL_MVA : 0;
    // A negative total means a credit note, and only then is there an invoice to refer to.
    u.lRefFakt->setVisible(sum < 0);
    u.dbeRefFakt->setVisible(sum < 0);
    Field *status = hode("OR_STATUS");
    u.sbNBK->setEnabled(status && status->asInteger() < 3);
    // The page for clocked time shows once there are rows for it; until then its tab stays hidden.
    Dataset *st = OrdreDataModule ? OrdreDataModule->qryStemplinger : nullptr;
    u.pgcTekster->setTabVisible(u.pgcTekster->indexOf(u.tsStemplinger),
                                st && st->isActive() && !st->isEmpty());
    // The key tag needs its report or print form.
    const bool tag =
        (QFileInfo::exists(QDir(Installasjon().RapportPath).filePath(S("NokkelTag.QR2"))) ||
         QFileInfo::exists(QDir(Installasjon().FormularPath).filePath(S("NokkelTag.NT2"))));
    // The tag also needs an order that has been stored, so a header still being inserted hides the
    // button.
    u.sbNokkelTag->setVisible(tag && OrdreDataModule &&
                              OrdreDataModule->tblOrdre->state() != DatasetState::Insert);
    if (TGenericHost *h = genericHost()) {
        // An order number above 0 makes it an order; otherwise it is a quote and shown by its
        // OR_ID. Registration number and owner are added when they are filled in.
        const int ordrenr = hode("OR_ORDRENUMMER") ? hode("OR_ORDRENUMMER")->asInteger() : 0;
        QString c = S("Molvex - ") + (ordrenr > 0 ? S("Ordre: ") + QString::number(ordrenr)
                                                  : S("Tilbud: ") + hodeTekst("OR_ID"));
        if (!hodeTekst("OR_BILREGNR").isEmpty())
            c += S(", ") + hodeTekst("OR_BILREGNR");
        if (!hodeTekst("BilEierNavn").isEmpty())
            c += S(", ") + hodeTekst("BilEierNavn");
        // The caption is shared by the docked windows, so one that lies behind another must not
        // write to it.
        if (erAktiv(this))
            h->SetMainCaption(c);
    }
    u.imgOrdreBildeNy->clear();
    // Pages that hold text carry a mark.
    const std::pair<QWidget *, const char *> marks[] = {{u.tsOrdre, "OR_FRITEKST"},
                                                        {u.tsTilbud, "or_tilbudfritekst"},
                                                        {u.tsFaktura, "OR_FAKTFRITEKST"},
                                                        {u.tsInternt, "OR_INTERNFRITEKST"}};
    // The icon follows the stored field and not the memo, so text just typed is marked the next
    // time this runs after the value has reached the field.
    for (const auto &[page, field] : marks)
        u.pgcTekster->setTabIcon(u.pgcTekster->indexOf(page),
                                 hodeTekst(field).isEmpty()
                                     ? QIcon()
                                     : style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}

// ---------------------------------------------------------------- totals

void TfrmOrdre::TotalsChanged(double hours)
{
    // Fills the totals panel from the module's sums; hours is the invoiced labour time. Can be
    // called while the window is closing, hence the test.
    if (d->destroyed || !OrdreDataModule)
        return;
    Ui::frmOrdre &u = *ui;
    const TOrdreTotal t = OrdreDataModule->Totals();
    auto kr = [](double v) { return platform::formatValue(v, kMoney); };
    u.dbtSumInklMva->setText(kr(t.SUM_INKL_MVA));
    u.dbtEksMva->setText(kr(t.SUM_EKS_MVA));
    u.dbtMva->setText(kr(t.SUM_MVA_BELOP));
    u.dbtDeler->setText(kr(t.SumDeler));
    u.dbtArbeid->setText(kr(t.SumArbeid));
    Field *arbeid = hode("OR_ARBEID");
    u.dbtVerk->setText(kr(arbeid ? arbeid->asFloat() : 0));
    // Contribution and margin; the margin is taken of the total rounded to whole kroner
    // (halves to even), and is 0 while that is 0.
    const double bidrag = t.SUM_EKS_MVA - t.SUM_KOSTPRIS;
    // With a total of 1000,40 and a cost of 750,40 the contribution is 250, the rounded total 1000
    // and the margin 25,0. A total of 0,50 rounds to 0, and the margin is set to 0 to avoid
    // dividing by it.
    const double r = std::nearbyint(t.SUM_EKS_MVA);
    const double margin = r == 0 ? 0 : bidrag * 100 / r;
    u.dbtBidrag->setText(kr(bidrag));
    u.dbtMargin->setText(platform::formatValue(margin, QStringLiteral("0.0")));
    // Zero counts as not negative and gets the blue colour.
    for (const auto &[label, v] : {std::pair{u.dbtBidrag, bidrag}, std::pair{u.dbtMargin, margin}})
        label->setStyleSheet(v < 0 ? S("color: #ff0000;") : S("color: #000080;"));

    const QString timer = platform::formatValue(hours, QStringLiteral("0.00"));
    u.lArbeid->setText(hours != 0 ? S("Arbeid (") + timer + S("):") : S("Arbeid:"));
    u.lFakturertTimer->setText(timer);
    QString farge;
    // Green is the colour for invoiced hours when no clocked time is found to compare with; no
    // hours leave the label's normal colour.
    if (hours != 0)
        farge = S("color: #008000;");
    Dataset *stempling = OrdreDataModule->qryTotStemplingOrdre;
    if (stempling && stempling->isActive() && !stempling->isEmpty())
        if (Field *tot = stempling->findField(QStringLiteral("TotTid"));
            tot && tot->asFloat() != 0) {
            // Invoiced hours against clocked hours. With 8 hours clocked, 8 invoiced or more is
            // green, 6 gives 0,75 and orange, and 5 gives 0,625 and red. Absolute values let a
            // credit note with negative hours be judged the same way.
            const double ratio = std::fabs(hours) / std::fabs(tot->asFloat());
            farge = ratio >= 1      ? S("color: #008000;")
                    : ratio <= 0.69 ? S("color: #ff0000;")
                                    : S("color: #f1980e;");
        }
    u.lFakturertTimer->setStyleSheet(farge);
    // Comes after the totals because the reference field and other parts depend on them.
    SetVisibleProp();
}

// ---------------------------------------------------------------- the order module's view

void TfrmOrdre::NewOrderStarted()
{
    // Puts the clerk where typing starts on a new order. A window lying behind another does
    // nothing, since it would pull the focus away from the one in use.
    if (d->destroyed || !erAktiv(this))
        return;
    ui->lLokasjon->clear();
    ui->pgcTekster->setCurrentWidget(ui->tsOrdre);
    TOrdreDataModule &m = *OrdreDataModule;
    const bool harKunde = hode("OR_KU_ID") && !hode("OR_KU_ID")->isNull();
    // Three cases: a standard installation starts in the customer field, a tyre installation does
    // so when no customer is set yet, and the rest go straight to the article column.
    if (d->standard() && !d->tovrik() && m.OrdrekundeView) {
        m.OrdrekundeView->FocusControl(QStringLiteral("dblcOrdreKunde"));
    } else if (d->dekk() && !harKunde && m.OrdrekundeView) {
        m.OrdrekundeView->FocusControl(QStringLiteral("dblcOrdreKunde"));
        // The picker drops down once the new header is in place.
        if (frmOrdrekunde && m.OrdrekundeView == frmOrdrekunde)
            QMetaObject::invokeMethod(
                frmOrdrekunde,
                [] {
                    // Tested again when the queued call runs, because the panel can be closed or
                    // hidden between the request and the popup.
                    platform::guarded([] {
                        if (frmOrdrekunde && frmOrdrekunde->isVisible())
                            frmOrdrekunde->dblcOrdreKundePropertiesInitPopup();
                    });
                },
                Qt::QueuedConnection);
    } else {
        FocusArticleColumn();
    }
}

void TfrmOrdre::CurrentOrderChanged()
{
    // Refreshes everything that belongs to the order as a whole when another one becomes current;
    // the sums come separately through TotalsChanged.
    if (d->destroyed)
        return;
    d->visHode();
    Field *status = hode("OR_STATUS");
    // -1 stands for no order and fails the status tests below, so the clocking widgets are hidden.
    const int st = status ? status->asInteger() : -1;
    const bool linjer =
        OrdreDataModule->qryOrdrelinje->isActive() && !OrdreDataModule->qryOrdrelinje->isEmpty();
    // Clocking in is offered at status 2 alone, while the clocked total stays visible from 2
    // upwards.
    ui->sbStempling->setVisible(st == 2 && d->standard() && linjer);
    ui->dbtTotStempling->setVisible(st >= 2 && d->standard() && linjer);
    ui->btnSiste20->setVisible(!OrdreHusket().sRecentOrderList.isEmpty());
    ui->btnSharebox->setVisible(OrdreSharebox::Synlig(st));
    d->visAvtale();
    SetVisibleProp();
    VisDokumenter();
    LaasNettordre();
}

int TfrmOrdre::HeaderPanelColor() const
{
    // The reverse of what SetAvtalePanel does: a panel of colour #102030 is returned as 0x302010,
    // with red in the lowest byte.
    const QColor c = ui->pnlOrdreHodeInfo->palette().color(QPalette::Window);
    // Delphi colours are $BBGGRR.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void TfrmOrdre::SetAvtalePanel(bool headerSkin, int color)
{
    QWidget *p = ui->pnlAvtaleFarge;
    // An empty style sheet gives the panel back the look of its surroundings; the colour is then
    // ignored.
    if (headerSkin) {
        p->setStyleSheet(QString());
        return;
    }
    const QColor c(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
    // The selector names the panel, so its children do not take over the background and the frame.
    p->setStyleSheet(
        S("#pnlAvtaleFarge { background-color: %1; border: 1px solid #808080; }").arg(c.name()));
}

bool TfrmOrdre::BestiltColumnHidden() const
{
    return dbgOrdrelinjeNy()->isColumnHidden(kolonneNr("OL_BESTILT1"));
}

void TfrmOrdre::FocusArticleColumn()
{
    QTableView *view = dbgOrdrelinjeNy();
    // A hidden or disabled grid cannot take the focus, and starting a line in it would add one the
    // clerk does not see.
    if (!view->isVisible() || !view->isEnabled())
        return;
    view->setFocus(Qt::OtherFocusReason);
    // On an empty order the line is only queued here, so there may still be no row for the index
    // below; the row test covers that. When the line comes, linjeHandling calls this method again.
    d->forsteLinje();
    const int row = std::max(0, d->linjeModell->currentRow());
    if (row < d->kolonner->rowCount())
        view->setCurrentIndex(d->kolonner->index(row, kolonneNr("OL_VA_ID1")));
}

void TfrmOrdre::HideKredittLabels()
{
    for (QLabel *l : {ui->lTIlgengeligKreditt2, ui->lTIlgengeligKreditt3, ui->lTIlgengeligKreditt4})
        l->setVisible(false);
}

void TfrmOrdre::ShowKredittLabel(int index, const QString &text)
{
    // Index 0, 1 and 2 stand for the labels numbered 2, 3 and 4; other values are ignored.
    QLabel *labels[] = {ui->lTIlgengeligKreditt2, ui->lTIlgengeligKreditt3,
                        ui->lTIlgengeligKreditt4};
    if (index < 0 || index > 2)
        return;
    labels[index]->setText(text);
    labels[index]->setVisible(true);
}

// ---------------------------------------------------------------- lines

void TfrmOrdre::Private::linjeHandling(bool settInn)
{
    // Starts a new line, either inserted at the current place or appended at the end, and opens
    // its number cell so that the clerk can type at once.
    TOrdreDataModule &m = *om();
    Dataset &l = *m.qryOrdrelinje;
    if (!l.isActive())
        return;
    if (settInn) {
        // Both flags are set before insert(), so that whatever the insert sets off already finds
        // them.
        m.InsertLine = true;
        m.AppendLine = false;
        l.insert();
    } else {
        l.append();
    }
    q->FocusArticleColumn();
    QTableView *view = q->dbgOrdrelinjeNy();
    // The editor opens only if the grid really got the focus. FocusArticleColumn may have
    // declined, and an editor in a hidden grid would take the typing.
    if (view->hasFocus() && view->currentIndex().isValid())
        view->edit(view->currentIndex());
}

void TfrmOrdre::Private::slettLinje()
{
    Dataset &l = *om()->qryOrdrelinje;
    if (!l.isActive() || l.isEmpty())
        return;
    // If an edit is still open after the delete, it is given up, so that no half-entered line is
    // stored later.
    l.deleteRecord();
    if (l.isEditing())
        l.cancel();
}

bool TfrmOrdre::Private::kanSlippePaa(int targetRow) const
{
    // Asked repeatedly while the mouse moves, so it reads nothing itself from the database. The
    // dragged line is the dataset's current one, which is why a drop on the current row is
    // refused.
    Dataset &l = *om()->qryOrdrelinje;
    return iFraOrId >= 0 && !ulmaro() && l.isActive() && targetRow >= 0 &&
           targetRow < l.rowCount() && targetRow != l.recNo() && om()->IsOrdreEditable(true);
}

bool TfrmOrdre::Private::finnLinje(int olId)
{
    Dataset &l = *om()->qryOrdrelinje;
    if (!l.isActive() || olId < 0)
        return false;
    // Searches row by row by value and moves the dataset only on a hit; on false the current row
    // is unchanged.
    const Field &id = l.fieldByName(QStringLiteral("OL_ID"));
    for (int r = 0;; ++r) {
        // The query may hold just its first rows. When the search reaches the last loaded row
        // another 500 are read, and it ends when there are no more.
        if (r >= l.rowCount() && l.canFetchMore())
            l.fetchMore(500);
        if (r >= l.rowCount())
            break;
        const QVariant v = l.valueAt(r, id);
        if (!v.isNull() && v.toInt() == olId) {
            l.setRecNo(r);
            return true;
        }
    }
    return false;
}

bool TfrmOrdre::Private::flyttLinje(int targetRow)
{
    // Taken over and cleared at once, so that each return below leaves no drag behind.
    const int fra = iFraOrId;
    iFraOrId = -1;
    TOrdreDataModule &m = *om();
    Dataset &l = *m.qryOrdrelinje;
    if (fra < 0 || ulmaro() || !l.isActive() || targetRow < 0 || targetRow >= l.rowCount())
        return false;
    // A drop of the line on itself is refused, as is a target not yet stored, which has no id to
    // number by.
    const QVariant til = l.valueAt(targetRow, l.fieldByName(QStringLiteral("OL_ID")));
    if (til.isNull() || til.toInt() == fra)
        return false;
    // The number is written straight to the stored line; lines not stored yet would be
    // written over by the order's own store, and an invoiced order keeps its lines.
    if (!m.IsOrdreEditable(true))
        return false;
    // The clerk is told why, unlike in the other refusals, because storing the order is all that
    // is needed to make the move possible.
    if (l.isEditing() || l.updatesPending()) {
        platform::showMessage(S("Lagre ordren før du flytter ordrelinjer."));
        return false;
    }
    Field *orId = hode("OR_ID");
    if (!orId || orId->isNull())
        return false;
    platform::Connection &db = *Maindatamodule->dbMain;
    const QVariant nr = db.scalar(
        S("select (o1.ol_linjenr + (select coalesce(max(o2.ol_linjenr), 0) from ordrelinje o2 "
          "where o2.ol_linjenr < o1.ol_linjenr and o2.ol_or_id = o1.ol_or_id)) / 2 "
          "from ordrelinje o1 where o1.ol_or_id = :or and o1.ol_id = :id"),
        {{QStringLiteral("or"), orId->value()}, {QStringLiteral("id"), til}});
    if (!nr.isValid() || nr.isNull())
        return false;
    // The order's id is part of the condition, so an id from a drag begun in another order changes
    // nothing.
    const QSqlQuery upd =
        db.exec(S("update ordrelinje set ol_linjenr = :nr where ol_id = :id and ol_or_id = :or"),
                {{QStringLiteral("nr"), nr},
                 {QStringLiteral("id"), fra},
                 {QStringLiteral("or"), orId->value()}});
    // Anything but one changed row means the line is no longer there, and the grid is left as it
    // is.
    if (upd.numRowsAffected() != 1)
        return false;
    // Read again in the new order; the dragged line stays the current one.
    l.close();
    // Only a new run of the query sorts the lines by the new number. It also loses the current
    // row, which finnLinje then finds again by id.
    l.open();
    finnLinje(fra);
    return true;
}

void TfrmOrdre::Private::monteringKlikk(int pos)
{
    // The position comes from the button; it is checked because the list is emptied and built
    // again whenever the buttons are.
    if (pos < 0 || pos >= MountingList.size())
        return;
    TOrdreDataModule &m = *om();
    Dataset &l = *m.qryOrdrelinje;
    if (!l.isActive())
        return;
    // Keeps the grid still while the line is added and filled in. The guard below matches it with
    // enableControls on every way out, exceptions included.
    l.disableControls();
    // The grid's controls and position come back however storing the line ends.
    const auto tilbake = qScopeGuard([this, &l] {
        platform::guarded([this] { finnLinje(OlLineId); });
        OlLineId = -1;
        l.enableControls();
        QTableView *view = q->dbgOrdrelinjeNy();
        if (view->isVisible() && view->isEnabled())
            view->setFocus();
    });
    m.InsertLine = false;
    m.AppendLine = true;
    // A new line already begun is used instead of adding another one after it.
    if (l.state() != DatasetState::Insert)
        l.append();
    // Read while the line is new: after the post the current row may be another, and the id is
    // what leads back.
    OlLineId = l.fieldByName(QStringLiteral("OL_ID")).asInteger();
    l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(MountingList.at(pos));
    // In these two modes the article goes in with quantity 1 and is stored at once, so one click
    // is a finished line. In the others the line stays open for the quantity. The first test
    // covers the case where setting the article has already ended the edit.
    if (l.isEditing() && (tovrik() || dekk())) {
        l.fieldByName(QStringLiteral("OL_BESTILT")).setValue(1);
        l.fieldByName(QStringLiteral("OL_LEVERT")).setValue(1);
        l.post();
    }
}

void TfrmOrdre::Private::lagLinjeMeny()
{
    pmOrdrelinje = new QMenu(q);
    pmOrdrelinje->setObjectName(QStringLiteral("pmOrdrelinje"));
    // Adds a named entry whose code runs guarded. The object name matters: pmOrdrelinjePopup finds
    // entries by it.
    auto item = [this](const char *name, const char *text, std::function<void()> run) {
        QAction *a = pmOrdrelinje->addAction(S(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, q,
                [run = std::move(run)] { platform::guarded([&run] { run(); }); });
        return a;
    };
    pmOrdrelinje->addAction(actiNewOrderlinje);
    pmOrdrelinje->addAction(actiDeleteOrderLine);
    item("miVisAlternative", "Vis alternative varenummer", [this] {
        Dataset &l = *om()->qryOrdrelinje;
        if (l.isActive() && !l.isEmpty())
            TfrmVarealiasListe(q).Execute(l.fieldByName(QStringLiteral("OL_VA_ID")).asString());
    });
    // The car model look-up is a hook that may not be set, so it is tested before the call.
    item("miBilmodeller", "Vis hvilke bilmodeller delen passer til", [this] {
        Dataset &l = *om()->qryOrdrelinje;
        if (l.isActive() && !l.isEmpty() && TfrmVareSok::GetAndShowCarModelsByItem)
            TfrmVareSok::GetAndShowCarModelsByItem(
                l.fieldByName(QStringLiteral("OL_VA_ID")).asString());
    });
    pmiOrdrelinjeArbeid = item("pmiOrdrelinjeArbeid", "Spesifisering av arbeid pr. mekaniker",
                               [this] { mekanikerDialog(); });
    item("miTilbakestillVisning", "Tilbakstill visning av ordrelinjer", [] {
        // Changes nothing in the open grid; the flag is read when the next window is made.
        TfrmOrdre::bResetColumns = true;
        platform::showMessage(S("Du må logge ut og inn igjen i Molvex for at oppfriskning av "
                                "tabell skal vise!"));
    });
    pmOrdrelinje->addMenu(q->miSistbruktevarer);
    // Kept as a named function because the menu entry and the button of the centrally managed
    // shops both use it.
    auto visBeholdninger = [this] {
        Dataset &l = *om()->qryOrdrelinje;
        if (l.isActive() && !l.isEmpty() && TfrmVareSok::VisBeholdninger)
            TfrmVareSok::VisBeholdninger(l.fieldByName(QStringLiteral("OL_VA_ID")).asString(), 0);
    };
    item("miVisBeholdninger", "Vis beholdninger andre Molvex databaser", visBeholdninger);
    // "Bestill int." of a centrally managed shop: the same, from the line's button.
    connect(ui().btnBestillInternt, &QAbstractButton::clicked, q,
            [visBeholdninger] { platform::guarded(visBeholdninger); });
    q->LagFlereLinjevalg(pmOrdrelinje);
    QTableView *view = q->dbgOrdrelinjeNy();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, q, [this, view](const QPoint &p) {
        // Entries are enabled and shown for the current line before the menu appears, not after.
        platform::guarded([&] {
            pmOrdrelinjePopup();
            pmOrdrelinje->popup(view->viewport()->mapToGlobal(p));
        });
    });
}

void TfrmOrdre::Private::pmOrdrelinjePopup()
{
    Dataset &l = *om()->qryOrdrelinje;
    const bool linje = l.isActive() && !l.isEmpty();
    // The labour split makes sense only for units that EnhetMedTimer accepts.
    pmiOrdrelinjeArbeid->setEnabled(
        linje && EnhetMedTimer(l.fieldByName(QStringLiteral("OL_ENHET")).asString()));
    // Which entries show depends on the installation; they are found by object name, as no
    // pointers to them are kept.
    for (QAction *a : pmOrdrelinje->actions()) {
        if (a->objectName() == QLatin1String("miVisAlternative"))
            a->setVisible(tovrik());
        else if (a->objectName() == QLatin1String("miBilmodeller"))
            a->setVisible(standard());
    }
    q->FlereLinjevalgPopup();
}

void TfrmOrdre::Private::levertKlikk()
{
    TOrdreDataModule &m = *om();
    Dataset &l = *m.qryOrdrelinje;
    if (!l.isActive() || l.isEmpty())
        return;
    if (!l.isEditing())
        l.edit();
    // Works as a switch and not a counter: 0 becomes 1, and any other quantity, such as 3, becomes
    // 0.
    Field &levert = l.fieldByName(QStringLiteral("OL_LEVERT"));
    levert.setValue(levert.asFloat() == 0 ? 1 : 0);
    // The line is not stored here, so the totals are worked out at once to follow the click.
    if (m.IsOrdreEditable(true))
        m.CalcTotals();
    // With the setting on, a labour line goes straight on to the split between the mechanics; this
    // also happens when the click has set the quantity to 0.
    if (paa(Innstill().IN_AUTOORDRELINJEMEKANIKER()) &&
        EnhetMedTimer(l.fieldByName(QStringLiteral("OL_ENHET")).asString()))
        mekanikerDialog();
}

void TfrmOrdre::Private::mekanikerDialog()
{
    TOrdreDataModule &m = *om();
    Dataset &l = *m.qryOrdrelinje;
    if (!l.isActive() || l.isEmpty())
        return;
    // The split is read before the dialog is made, so that it opens with what is already recorded
    // for the line.
    m.LoadOrdrelinjeMekaniker();
    TfrmOrdrelinjeArbeid dlg(q);
    dlg.setAntall(l.fieldByName(QStringLiteral("OL_LEVERT")).asFloat());
    dlg.setOl_Id(l.fieldByName(QStringLiteral("OL_ID")).asInteger());
    if (!dlg.Execute())
        return;
    // The dialog's sum becomes the line's quantity only while the order can be changed; the split
    // itself is stored in either case.
    if (m.IsOrdreEditable(true)) {
        if (!l.isEditing())
            l.edit();
        l.fieldByName(QStringLiteral("OL_LEVERT")).setValue(dlg.Antall());
    }
    // An open header edit is stored before the split, so that the split does not get ahead of the
    // order it belongs to.
    if (m.tblOrdre->isEditing())
        m.tblOrdre->post();
    m.PostOrdrelinjeMekaniker();
}

bool TfrmOrdre::BestillEnabled() const
{
    return actiBestillLinje && actiBestillLinje->isEnabled();
}

void TfrmOrdre::BestillLinje()
{
    actiBestillLinjeExecute();
}

// "Bestill": the line's article, or all lines, into a purchase order of the article's
// supplier (or the one the clerk chooses); the order text tells which.
void TfrmOrdre::actiBestillLinjeExecute()
{
    TOrdreDataModule *m = OrdreDataModule;
    // Quietly does nothing unless there are an order, a line and the purchasing module.
    if (!m || !BestillingDataModule || !m->tblOrdre->isActive() || m->tblOrdre->isEmpty() ||
        !m->qryOrdrelinje->isActive() || m->qryOrdrelinje->isEmpty())
        return;
    Dataset &h = *m->tblOrdre;
    Dataset &l = *m->qryOrdrelinje;
    // What the clerk has typed in the line must be stored before it is ordered from.
    if (l.isEditing())
        l.post();
    // Emptied first, so that a cancelled dialog does not leave the number of an earlier purchase
    // order.
    MolvexBestNr.clear();
    const QString vaId = l.fieldByName(QStringLiteral("OL_VA_ID")).asString();
    TfrmLeggIBestilling dlg(this);
    const bool sentral = d->ulmaro();
    // Yes means this line only and No means all lines, hence the negation. In the centrally
    // managed mode the question is skipped and the one line is ordered.
    const bool alle =
        !sentral && !platform::askYesNo(S("Trykk på \"Yes\" dersom du kun vil bestille ") + vaId +
                              S("? Eller trykk på \"No\" dersom du vil bestille alle varelinjer!"));
    dlg.iFraLager = h.fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).asInteger();
    if (alle)
        dlg.VisSomHelOrdre();
    // The join leaves out a supplier number without a supplier behind it, in which case the clerk
    // chooses one in the dialog. The cast to citext makes the comparison ignore upper and lower
    // case.
    const QVariant le = Maindatamodule->dbMain->scalar(
        QStringLiteral("select va_le_id from vare join leverandor on le_id = va_le_id"
                       " where va_id = :va::citext"),
        {{QStringLiteral("va"), vaId}});
    // Asked separately, because the query above is also empty for an article that exists but has
    // no supplier.
    const bool finnes = Maindatamodule->dbMain
                            ->scalar(QStringLiteral("select 1 from vare where va_id = :va::citext"),
                                     {{QStringLiteral("va"), vaId}})
                            .isValid();
    if (le.isValid() && !le.isNull())
        dlg.SetLeverandor(le.toInt());
    Field &status = h.fieldByName(QStringLiteral("OR_STATUS"));
    // A quote that is ordered for is an order, made one as "Ordre" makes it (with its
    // order number, which the purchase order's text names).
    if (status.asInteger() == 1 && !m->IsReadyForOrder())
        return;
    // An article number not in the register, such as free text, cannot be ordered, and the dialog
    // is not shown.
    if (!finnes || platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return;
    MolvexBestNr = QString::number(dlg.BeId);
    // Status 1 and 2 get the note in the order text, and 1 becomes 2; from 3 upwards the header is
    // not touched.
    if (status.asInteger() == 1 || status.asInteger() == 2) {
        m->EnsureOrdreEdit(h);
        Field &tekst = h.fieldByName(QStringLiteral("OR_FRITEKST"));
        const QString linje = S("Ordre bestillt via Bestillingsnr.: ") + MolvexBestNr;
        // A text that is already there is kept, and the note goes on a line of its own after it.
        tekst.setValue(tekst.asString().isEmpty() ? linje
                                                  : tekst.asString() + QStringLiteral("\r\n") + linje);
        if (status.asInteger() == 1)
            status.setValue(2);
        h.post();
    }
}

void TfrmOrdre::AddToLastUsedVare(const QString &vaId)
{
    if (vaId.trimmed().isEmpty() || d->destroyed)
        return;
    for (QAction *a : miSistbruktevarer->actions())
        if (a->text().remove(QLatin1Char('&')) == vaId)
            return;
    // Stands as the hint when the article is not in the register.
    QString navn = S("Ukjent vare");
    if (Maindatamodule && Maindatamodule->dbMain) {
        const QVariant v = Maindatamodule->dbMain->scalar(
            QStringLiteral("select va_navn from vare where va_id = :va"),
            {{QStringLiteral("va"), vaId}});
        if (v.isValid() && !v.isNull())
            navn = v.toString();
    }
    // A single ampersand in a menu text would be swallowed and underline the next letter; doubled
    // it shows as itself.
    QAction *a = miSistbruktevarer->addAction(QString(vaId).replace(QLatin1Char('&'), S("&&")));
    a->setToolTip(navn);
    a->setStatusTip(navn);
    connect(a, &QAction::triggered, this, [vaId] {
        platform::guarded([&vaId] {
            // Looked up at the click, since the module and the order may be others than when the
            // entry was made. The line is left open for the quantity.
            TOrdreDataModule *m = OrdreDataModule;
            if (!m || !m->IsOrdreEditable(true))
                return;
            m->qryOrdrelinje->append();
            m->qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).setValue(vaId);
        });
    });
    d->LastUsedVare << vaId;
    // At most ten entries: when the eleventh is added, the oldest goes from the menu and the list
    // alike. deleteLater is used because the action may still be in use by the menu.
    while (miSistbruktevarer->actions().size() > 10) {
        QAction *first = miSistbruktevarer->actions().first();
        miSistbruktevarer->removeAction(first);
        first->deleteLater();
        d->LastUsedVare.removeFirst();
    }
}

void TfrmOrdre::Private::nesteCelle(bool nesteLinje)
{
    // Used both from an open editor, through the delegate, and from the grid itself. Decides in
    // three steps: columns that end a line, the jump from the article number to the quantity, and
    // last the next cell to the right.
    QTableView *view = q->dbgOrdrelinjeNy();
    const QModelIndex cur = view->currentIndex();
    if (!cur.isValid())
        return;
    const QString kolonne = QString::fromLatin1(kKolonner[cur.column()].name);
    // The discount and the quantity always end a line, and the article number does so when the
    // setting asks for it.
    if (kolonne == QLatin1String("OL_RABATTPROSENT1") || kolonne == QLatin1String("OL_LEVERT1") ||
        (kolonne == QLatin1String("OL_VA_ID1") && paa(Innstill().IN_ENTERNYORDRELINJE())))
        nesteLinje = true;
    if (nesteLinje) {
        // Moves straight down in the same column. On the last line the cell stays where it is, and
        // no new line is made.
        if (cur.row() + 1 < kolonner->rowCount())
            view->setCurrentIndex(kolonner->index(cur.row() + 1, cur.column()));
        return;
    }
    // A found article has its name: the clerk types the quantity next, and the name is
    // kept. The free-text article's name is what the clerk writes there.
    if (kolonne == QLatin1String("OL_VA_ID1") && cur.row() == linjeModell->currentRow()) {
        // The fields can be read directly because the row was just seen to be the dataset's
        // current one.
        Dataset &l = *om()->qryOrdrelinje;
        const QString vaId = l.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed();
        const QString navn = l.fieldByName(QStringLiteral("OL_NAVN")).asString().trimmed();
        const int antall = kolonneNr("OL_LEVERT1");
        const QModelIndex i = kolonner->index(cur.row(), antall);
        // An article "-" is free text, and an article without a name was not found; both go on to
        // the name cell by the search below. A hidden or locked quantity column does too.
        if (!vaId.isEmpty() && vaId != QLatin1String("-") && !navn.isEmpty() &&
            !view->isColumnHidden(antall) && (kolonner->flags(i) & Qt::ItemIsEditable)) {
            view->setCurrentIndex(i);
            return;
        }
    }
    // The next visible cell that can be edited, in the order the columns stand.
    QHeaderView *h = view->horizontalHeader();
    // Walks in visual order, since the user may have moved the columns, and turns each place back
    // into a logical column. With the default layout Enter in the price skips the four stock
    // columns and stops at the discount.
    for (int v = h->visualIndex(cur.column()) + 1; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (view->isColumnHidden(c))
            continue;
        const QModelIndex i = kolonner->index(cur.row(), c);
        if (kolonner->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) {
            view->setCurrentIndex(i);
            return;
        }
    }
    // Nothing editable is left on this line, so the next one starts at its article number.
    if (cur.row() + 1 < kolonner->rowCount())
        view->setCurrentIndex(kolonner->index(cur.row() + 1, kolonneNr("OL_VA_ID1")));
}

void TfrmOrdre::Private::lagreEndretLinje()
{
    // Runs queued after a cell is committed. A line without an article number is left open, since
    // the clerk is still filling it in; posting the others brings the totals up to date.
    TOrdreDataModule &m = *om();
    Dataset &l = *m.qryOrdrelinje;
    // A line stored meanwhile (the order saved while the cell was left) stays as it is.
    if (!m.bOlHasChanged || !l.isActive() || !l.isEditing() ||
        l.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty() ||
        !m.IsOrdreEditable(true))
        return;
    l.post();
}

void TfrmOrdre::Private::vareSok()
{
    Dataset &l = *om()->qryOrdrelinje;
    if (!l.isActive() || !q->FindItem)
        return;
    // The text typed into an empty line's number cell starts the search.
    q->DoDirectSearch.clear();
    // A number with no name beside it is text that matched no article, and it becomes the search
    // text. With a name in place the search starts blank.
    if (!l.isEmpty()) {
        Field *navn = l.findField(QStringLiteral("OL_NAVN"));
        if (!navn || navn->asString().trimmed().isEmpty())
            q->DoDirectSearch = l.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed();
    }
    const QString vaId = q->FindItem(QStringLiteral("va_id")).trimmed();
    // Empty and "-1" are a cancelled search and leave the line untouched.
    if (!vaId.isEmpty() && vaId != QLatin1String("-1")) {
        // The found article goes into the current line, or into a new one if the order has none.
        if (l.isEmpty())
            l.append();
        else if (!l.isEditing())
            l.edit();
        l.fieldByName(QStringLiteral("OL_VA_ID")).setValue(vaId);
    }
    q->FocusArticleColumn();
}

void TfrmOrdre::EndreLinje(LinjeDialog hva)
{
    TOrdreDataModule &m = *OrdreDataModule;
    Dataset &l = *m.qryOrdrelinje;
    if (!l.isActive() || l.isEmpty())
        return;
    Field &pris = l.fieldByName(QStringLiteral("OL_PRIS"));
    Field &rabatt = l.fieldByName(QStringLiteral("OL_RABATTPROSENT"));
    // Price, price with VAT and discount share this dialog. A VAT rate of 25 gives the factor
    // 1,25, and an order without a rate gives 1, so both prices are then the same.
    Field *sats = hode("OR_MVASATS");
    const double faktor = 1 + (sats ? sats->asFloat() : 0) / 100;
    const bool medMva = l.fieldByName(QStringLiteral("OL_MVAKODE")).asInteger() == 1;
    QString caption, prompt, feil;
    double naa = 0;
    switch (hva) {
    case LinjeDialog::PrisInklMva:
        caption = S("Pris inkl. mva.");
        prompt = S("Angi ny pris pr. stk. inkl. mva.: ");
        // The stored price is without VAT: 100 is offered as 125,00 for a line with VAT, and as
        // 100,00 for one without.
        naa = medMva ? pris.asFloat() * faktor : pris.asFloat();
        feil = S("Prisen må være et tall.");
        break;
    case LinjeDialog::PrisEksMva:
        caption = S("Pris eks. mva.");
        prompt = S("Angi ny pris pr. stk. eks. mva.: ");
        naa = pris.asFloat();
        feil = S("Prisen må være et tall.");
        break;
    case LinjeDialog::Rabatt:
        caption = S("Rabattprosent");
        prompt = S("Oppgi rabattprosent du vil gi på denne ordrelinjen: ");
        naa = rabatt.asFloat();
        feil = S("Rabattprosenten må være et tall.");
        break;
    }
    QString svar = platform::formatValue(naa, QStringLiteral("0.00"));
    // Cancelling keeps the line as it was: the prefilled text is rounded to two decimals
    // and would otherwise replace the stored price, and the discount would be lost.
    if (!platform::prompts().inputText(caption, prompt, svar, false))
        return;
    bool ok = false;
    // Spaces and hard spaces are taken out, as they serve as thousands separators: "1 250,00"
    // reads as 1250.
    const QString t = svar.trimmed().remove(QLatin1Char(' ')).remove(QChar(0xa0));
    // The user's own number format is tried first and the decimal point second, so that on a
    // Norwegian system both "99,50" and "99.50" are understood.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        // A text that is no number is refused: taking it as 0 would give the line away.
        platform::showError(feil);
        return;
    }
    // The head office wants a reason for every price the shop sets itself.
    if (d->ulmaro() && v != naa &&
        SharedDialogs::OppgiOrdrelinjeGrunn(
            gtNewPrice, l.fieldByName(QStringLiteral("OL_ID")).asInteger()) == -1)
        return;
    if (!l.isEditing())
        l.edit();
    switch (hva) {
    case LinjeDialog::PrisInklMva:
        // Turned back to a price without VAT: 150 entered at 25 percent is stored as 120. The
        // discount is set to 0, as the clerk named the price to pay and an old discount would
        // lower it again.
        pris.setValue(medMva ? v / faktor : v);
        rabatt.setValue(0.0);
        break;
    case LinjeDialog::PrisEksMva:
        pris.setValue(v);
        rabatt.setValue(0.0);
        break;
    case LinjeDialog::Rabatt:
        rabatt.setValue(v);
        break;
    }
    // Stored at once, like a price typed in the grid, and not left open for a later step to
    // finish.
    l.post();
}

void TfrmOrdre::FastPris()
{
    // Gives the whole order an agreed total. The sum is only asked for here; spreading it is left
    // to the module's SetFixedPrice.
    TOrdreDataModule &m = *OrdreDataModule;
    Dataset &h = *m.tblOrdre;
    if (!h.isActive() || h.isEmpty())
        return;
    // A header still being inserted has to be stored first, and the clerk is told so.
    if (h.state() == DatasetState::Insert) {
        platform::showError(S("Tilbudet/Ordren må lagres før du kan gi en fastpris!"));
        return;
    }
    // Pending typing is stored, or else the row is read afresh, so that the status test and the
    // totals below do not rest on old values.
    if (h.isEditing())
        h.post();
    else
        h.refreshRecord();
    // From status 3 upwards the price is settled, and nothing happens.
    if (h.fieldByName(QStringLiteral("OR_STATUS")).asInteger() >= 3)
        return;
    const TOrdreTotal t = m.Totals();
    TfrmFastPris dlg(this);
    const double ny = dlg.Execute(t.SUM_INKL_MVA, t.SUM_EKS_MVA,
                                  h.fieldByName(QStringLiteral("OR_MVASATS")).asFloat());
    // IngenPris means that the dialog was cancelled; a total of 0 is not the same and goes
    // through.
    if (ny == TfrmFastPris::IngenPris)
        return;
    // In the centrally managed mode a discount on the total needs a reason, and -1 from the dialog
    // stops it.
    if (d->ulmaro() &&
        SharedDialogs::OppgiOrdreGrunn(gtAmountDiscount,
                                       h.fieldByName(QStringLiteral("OR_ID")).asInteger()) == -1)
        return;
    m.SetFixedPrice(ny);
}

void TfrmOrdre::lSumInklMvaDblClick()
{
    TOrdreDataModule &m = *OrdreDataModule;
    // The module works on the stored data, so the header row is read again afterwards, unless an
    // edit is open that the fresh read would disturb.
    m.FiksReskontro();
    if (m.tblOrdre->isActive() && !m.tblOrdre->isEmpty() && !m.tblOrdre->isEditing())
        m.tblOrdre->refreshRecord();
}

void TfrmOrdre::pgcTeksterChange(int index)
{
    // The document part follows each change of page, also while the copy question is held back by
    // the guard.
    if (OrdreDataModule)
        pgcTeksterDokumenter(index);
    if (!g_tekstVakt || !d->standard() || !OrdreDataModule)
        return;
    Field *status = hode("OR_STATUS");
    // The texts of an order at status 3 or above are no longer offered for copying.
    if (!status || status->asInteger() >= 3)
        return;
    // Takes the marked text if there is any, otherwise the whole text. A selection separates
    // paragraphs with U+2029, which would end up as an odd character in the field, so it is made a
    // line break.
    auto utvalg = [](QPlainTextEdit *memo) {
        const QString valgt = memo->textCursor().selectedText();
        return valgt.isEmpty() ? memo->toPlainText()
                               : QString(valgt).replace(QChar(0x2029), QLatin1Char('\n'));
    };
    struct Kopi
    {
        QWidget *side;
        const char *til, *fra;
        QPlainTextEdit *memo;
        const char *sporsmal;
    };
    // Each row says: on entering this page, with this field empty, offer the text of that field.
    // The text follows the order's way from quote to order to invoice.
    const Kopi kopier[] = {{ui->tsFaktura, "OR_FAKTFRITEKST", "OR_FRITEKST", ui->dbmTekstOrdre,
                            "Vil du kopiere med deg ordre friteksten til faktura friteksten?"},
                           {ui->tsOrdre, "OR_FRITEKST", "or_tilbudfritekst", ui->dbmTekstTilbud,
                            "Vil du kopiere med deg tilbud friteksten til ordre friteksten?"}};
    for (const Kopi &k : kopier) {
        if (ui->pgcTekster->widget(index) != k.side)
            continue;
        // A page that already has text is never overwritten, and an empty source is not worth a
        // question.
        if (!hodeTekst(k.til).isEmpty() || hodeTekst(k.fra).isEmpty())
            return;
        if (!platform::askYesNo(S(k.sporsmal)))
            return;
        // The memo's pending typing first, so that the selection is of what is shown.
        const QString tekst = utvalg(k.memo);
        Dataset &h = *OrdreDataModule->tblOrdre;
        // The header is left in edit, so the copied text is stored or dropped with the rest of the
        // order.
        if (!h.isEditing())
            h.edit();
        h.fieldByName(QString::fromLatin1(k.til)).setValue(tekst);
        return;
    }
}

void TfrmOrdre::pmSiste20Popup()
{
    // Built anew at each opening, so names and registration numbers are those of today.
    pmSiste20->clear();
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return;
    // The orders newest first, read by one query and shown in the list's order.
    QVector<int> ids;
    QStringList idTekst;
    const QStringList liste = OrdreHusket().sRecentOrderList;
    // The list has the newest order last, so it is walked backwards. Entries that are not numbers
    // are passed over.
    for (auto it = liste.crbegin(); it != liste.crend(); ++it) {
        bool ok = false;
        const int orId = it->trimmed().toInt(&ok);
        if (!ok)
            continue;
        ids << orId;
        idTekst << QString::number(orId);
    }
    if (ids.isEmpty())
        return;
    QHash<int, QString> tekster;
    // The ids go as one text parameter, "12,15" for two orders, which the database splits into an
    // array; one query then serves the whole list.
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select or_id, or_bilregnr, k1.ku_navn bruker, k2.ku_navn fakturamottaker "
          "from ordre, kunde k1, kunde k2 "
          "where or_ku_id = k2.ku_id and or_bileier_id = k1.ku_id "
          "and or_id = any(string_to_array(:ids, ',')::int[])"),
        {{QStringLiteral("ids"), idTekst.join(QLatin1Char(','))}});
    while (q.next()) {
        const QString regnr = q.value(1).toString().trimmed();
        const QString bruker = q.value(2).toString().trimmed();
        const QString mottaker = q.value(3).toString().trimmed();
        // When user and invoice recipient have the same name it is shown once, otherwise the
        // recipient comes first.
        tekster.insert(q.value(0).toInt(), bruker == mottaker
                                               ? regnr + S(" - ") + bruker
                                               : regnr + S(" - ") + mottaker + S(" / ") + bruker);
    }
    for (const int orId : std::as_const(ids)) {
        const auto funnet = tekster.constFind(orId);
        // The query returns rows in no fixed order, so the list decides the order here. An order
        // that was not found gets no entry.
        if (funnet == tekster.cend())
            continue;
        const QString &tekst = *funnet;
        QAction *a = pmSiste20->addAction(QString(tekst).replace(QLatin1Char('&'), S("&&")));
        a->setData(orId);
        connect(a, &QAction::triggered, this, [orId] {
            platform::guarded([orId] {
                TOrdreDataModule *m = OrdreDataModule;
                // The order being left is dealt with first; a true answer keeps the clerk on it.
                if (!m || m->SjekkOmOrdreSkalKanselleres())
                    return;
                m->LocateOrder(QStringLiteral("OR_ID"), orId);
            });
        });
    }
}

void TfrmOrdre::pmLinksPopup()
{
    // Emptied before the tests, so that without a connection the menu is empty and not out of
    // date.
    pmLinks->clear();
    if (!Maindatamodule || !Maindatamodule->dbMain)
        return;
    // The registration number goes into the address encoded, so that it cannot add
    // parts of its own to it.
    const QString regnr = QString::fromLatin1(QUrl::toPercentEncoding(hodeTekst("OR_BILREGNR")));
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select li_id, li_url, li_friendlyname from link order by li_sortorder"));
    while (q.next()) {
        QString url = q.value(1).toString().trimmed();
        // Either placeholder is replaced, in capitals or small letters. With no registration
        // number it is replaced by nothing.
        for (const char *plass : {"<regnr>", "<AA00000>"})
            url.replace(QString::fromLatin1(plass), regnr, Qt::CaseInsensitive);
        QAction *a = pmLinks->addAction(q.value(2).toString().replace(QLatin1Char('&'), S("&&")));
        a->setToolTip(url);
        // The full address shows as a hint, so the clerk sees where the entry leads before
        // choosing it.
        a->setStatusTip(url);
        connect(a, &QAction::triggered, this, [url] {
            if (!url.isEmpty())
                platform::launcher().openUrl(QUrl(url));
        });
    }
}

void TfrmOrdre::SetMountingBtns()
{
    Ui::frmOrdre &u = *ui;
    // Deleted at once and not later, so the old buttons are out of the layout before the new ones
    // are put in. It runs from resizing, the splitter and the first showing, not from a click on
    // one of these buttons.
    for (QToolButton *b : u.pnlMonteringBtns->findChildren<QToolButton *>())
        delete b;
    d->MountingList.clear();
    if (!Maindatamodule || !Maindatamodule->dbMain || !Maindatamodule->dbMain->isOpen())
        return;
    struct Knapp
    {
        QString vaId, moNavn, vaNavn;
        QVariant farge;
    };
    QVector<Knapp> knapper;
    {
        // Read to the end first: the prices below are statements of their own on the same
        // connection, which would cut a forward-only walk short.
        QSqlQuery q = Maindatamodule->dbMain->exec(
            S("select mo_va_id, mo_navn, mo_farge, va_prisut, va_navn, va_id from monteringsvare, vare "
              "where (upper(va_enhet) <> 'INTERN') and (upper(va_enhet) <> 'INT') and mo_va_id = va_id "
              "order by mo_nr, va_prisut"));
        while (q.next())
            knapper.append({q.value(0).toString(), q.value(1).toString().trimmed(),
                            q.value(4).toString(), q.value(2)});
    }
    auto *lay = static_cast<QHBoxLayout *>(u.layMontering);
    // The setting decides where the price goes: with 1 it stands in the hint, otherwise it can
    // serve as the button's own text.
    const bool medPris = Innstill().IN_VIS_PRIS_HURTIGKNAPP().value().toInt() == 1;
    int pos = 0;
    for (const Knapp &k : knapper) {
        const QString &vaId = k.vaId;
        const QString &moNavn = k.moNavn;
        const QString &vaNavn = k.vaNavn;
        // A package shows its price with its sub-articles.
        const QString pris =
            platform::formatValue(Maindatamodule->Getsum(vaId), QStringLiteral("0.0"));
        auto *b = new QToolButton(u.pnlMonteringBtns);
        b->setObjectName(QStringLiteral("btnMontering%1").arg(pos));
        // The given name comes first. A button without one shows the article number when the price
        // is in the hint, and the price when it is not.
        b->setText(!moNavn.isEmpty() ? moNavn : (medPris ? vaId : pris));
        b->setToolTip(medPris ? vaNavn + S(", kr. ") + pris : vaNavn);
        b->setFixedHeight(21);
        if (!k.farge.isNull()) {
            // Red is in the lowest byte, and the text gets the opposite colour: 255 gives a red
            // button, (255, 0, 0), with text in (0, 255, 255).
            const int c = k.farge.toInt();
            const QColor bg(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
            const QColor fg(255 - bg.red(), 255 - bg.green(), 255 - bg.blue());
            b->setStyleSheet(S("background-color: %1; color: %2;").arg(bg.name(), fg.name()));
        }
        b->setProperty("tag", pos);
        connect(b, &QToolButton::clicked, this,
                [this, pos] { platform::guarded([this, pos] { d->monteringKlikk(pos); }); });
        // Goes in before the layout's last item, so that item stays at the end and the buttons
        // keep the query's order.
        lay->insertWidget(lay->count() - 1, b);
        // Must be appended in step with pos, as monteringKlikk uses the button's number as the
        // index here.
        d->MountingList << vaId;
        ++pos;
    }
}

// ---------------------------------------------------------------- searching

bool TfrmOrdre::Private::locateByNumber(const QString &number)
{
    return om()->LocateOrder(QStringLiteral("OR_ORDRENUMMER"), number);
}

void TfrmOrdre::edordrenrEnter()
{
    // Text that leaves no number after the clean-up does nothing, and the question about the
    // current order is not asked.
    const QString nr = Conversions::MakeIntString(ui->edordrenr->text());
    if (nr.isEmpty())
        return;
    TOrdreDataModule &m = *OrdreDataModule;
    if (m.SjekkOmOrdreSkalKanselleres())
        return;
    // The field is emptied only when the order was found; a number that was not found stays there
    // to be corrected.
    if (d->locateByNumber(nr))
        ui->edordrenr->clear();
}

void TfrmOrdre::Private::sokOrdre()
{
    TOrdreDataModule &m = *om();
    // Asked before the search opens, so the clerk does not pick an order and then find that the
    // current one holds it back.
    if (m.SjekkOmOrdreSkalKanselleres())
        return;
    TfrmOrdreSok sok(q);
    if (Maindatamodule && Maindatamodule->dbMain)
        sok.setConnection(Maindatamodule->dbMain.get());
    const QVariant id = sok.Execute(QStringLiteral("or_id"));
    // An invalid answer, null and -1 all mean that nothing was chosen.
    if (id.isValid() && !id.isNull() && id.toInt() != -1)
        m.LocateOrder(QStringLiteral("OR_ID"), id.toInt());
}

void TfrmOrdre::Find()
{
    TfrmGeneric::Find();
    // The flag asks for one order search and is cleared however this ends, or the next Find in the
    // grid would search for orders too.
    const auto slutt = qScopeGuard([this] { bIsOrderSearch = false; });
    if (bIsOrderSearch) {
        d->sokOrdre();
        return;
    }
    QTableView *view = dbgOrdrelinjeNy();
    // With the focus in the grid or in an open cell editor, Find means an article for the line;
    // elsewhere it means an order.
    if (SharedDialogs::IscxGridFocused() &&
        (view->hasFocus() || view->isAncestorOf(focusWidget()))) {
        d->vareSok();
        return;
    }
    d->sokOrdre();
}

bool TfrmOrdre::HasUnsavedChanges() const
{
    TOrdreDataModule *m = OrdreDataModule;
    if (!m || !m->tblOrdre || !m->tblOrdre->isActive())
        return false;
    // Three sources count: typing in the header, typing in the lines, and rows that the module
    // holds but has not stored.
    return HasTypedChanges(m->tblOrdre) || HasTypedChanges(m->qryOrdrelinje) ||
           m->HarUlagredeRader();
}

void TfrmOrdre::DiscardChanges()
{
    if (OrdreDataModule)
        OrdreDataModule->ForkastEndringer();
}

// ---------------------------------------------------------------- showing and activation

void TfrmOrdre::Private::lesHoyder()
{
    Ui::frmOrdre &u = ui();
    platform::Registry r;
    // The default of 28 lies below the limit and is raised to 38 just after, the same as the
    // panel's minimum height.
    int bunn = r.integerOr(kWindowsKey, QStringLiteral("pnlBottom"), 28);
    const int topp = r.integerOr(kWindowsKey, QStringLiteral("pnlTop"), 275);
    if (bunn < 38) {
        bunn = 38;
    } else {
        // The grid keeps at least 75 pixels.
        const int rest =
            q->height() - q->pnlBaseTop()->height() - topp - u.tbarOrdrelinje->height();
        // Example: 600 high, 40 for the head band, 275 for the header and 25 for the toolbar leave
        // 260. A stored 220 would give the grid 40, so the bottom becomes 260 - 75 = 185, though
        // never under 38.
        if (rest - bunn < 75)
            bunn = std::max(38, rest - 75);
    }
    // Before the first layout the splitter can still be lower than the stored header, so room for
    // at least 200 more is assumed; otherwise the lower part would get a negative size.
    const int total = std::max(u.splTop->height(), topp + 200);
    u.splTop->setSizes({topp, std::max(100, total - topp)});
    const int linjer = std::max(u.Splitter1->height(), bunn + 100);
    u.Splitter1->setSizes({std::max(75, linjer - bunn), bunn});
    u.pnlBottom->setProperty("lestHoyde", bunn);
}

void TfrmOrdre::Private::skrivHoyder()
{
    Ui::frmOrdre &u = ui();
    // A window never shown has not been laid out, and its heights would overwrite the good ones
    // from last time.
    if (!shownOnce)
        return;
    platform::Registry r;
    r.writeInteger(kWindowsKey, QStringLiteral("pnlBottom"), u.pnlBottom->height());
    r.writeInteger(kWindowsKey, QStringLiteral("pnlTop"), u.pcOrdrehode->height());
}

void TfrmOrdre::Private::lesGridLayout()
{
    if (TfrmOrdre::bResetColumns)
        return;
    // The header's state is binary and is kept as base64 text. With nothing stored the columns
    // keep the defaults from lagGrid.
    const std::optional<QString> state =
        platform::Registry().readString(kGridKey, QStringLiteral("Layout"));
    if (state && !state->isEmpty())
        q->dbgOrdrelinjeNy()->horizontalHeader()->restoreState(
            QByteArray::fromBase64(state->toLatin1()));
}

void TfrmOrdre::Private::skrivGridLayout()
{
    // Written also after the user has asked for a reset, since the window then holds the default
    // columns.
    platform::Registry().writeString(
        kGridKey, QStringLiteral("Layout"),
        QString::fromLatin1(q->dbgOrdrelinjeNy()->horizontalHeader()->saveState().toBase64()));
}

void TfrmOrdre::FormShow()
{
    // The heights are read before shownOnce is set, so a resize they cause does not build the
    // buttons an extra time before the call below.
    d->lesHoyder();
    d->shownOnce = true;
    SetMountingBtns();
}

void TfrmOrdre::FormActivate()
{
    // Brings a window that comes to the front up to date, since the order, the look-ups and the
    // appointment may have changed behind another window.
    TfrmGeneric::FormActivate();
    TOrdreDataModule &m = *OrdreDataModule;
    // The employee list's filter while it is open.
    if (Maindatamodule)
        TOrdreHodeKommando(m, *Maindatamodule->dbMain).dblcOR_AN_IDCloseUp();
    // The look-ups are filled before the row is read again below, so the binders find entries for
    // its values.
    d->fyllOppslagene();
    d->visHode();
    // 3. The order-customer panel, owned by the application, docked into its place.
    if (!frmOrdrekunde)
        frmOrdrekunde = new TfrmOrdrekunde(nullptr);
    // Shown again only when it sits elsewhere; the panel is shared, and moving it for nothing
    // would disturb what the clerk is doing in it.
    if (frmOrdrekunde->parentWidget() != ui->pnlOrdreKunde)
        frmOrdrekunde->Show(ui->pnlOrdreKunde);
    // 4. The New button as it was, until step 7 gives it the order's menu.
    d->settNyKnapp(false);
    platform::guarded([&m] {
        if (m.tblOrdre->isActive() && !m.tblOrdre->isEmpty() && !m.tblOrdre->isEditing())
            m.tblOrdre->refreshRecord();
    });
    // 5. The text pages as if the page had changed, asking nothing.
    g_tekstVakt = false;
    // The call refreshes the documents of the page, while the guard, off around it, holds back the
    // question about copying a text.
    platform::guarded([this] { pgcTeksterChange(ui->pgcTekster->currentIndex()); });
    g_tekstVakt = true;
    d->settNyKnapp(true);
    platform::guarded([&m] {
        if (m.qryAvtale && m.qryAvtale->isActive())
            m.qryAvtale->refresh();
        m.UpdateAvtPnlColor();
    });
    d->visAvtale();
    SetVisibleProp();
    // Also runs SetVisibleProp at its end, with the totals in place.
    TotalsChanged(m.Totals().SumArbeidTimer);
    d->pgcTeksterHeig = ui->pgcTekster->height();
}

void TfrmOrdre::Private::settNyKnapp(bool dropDown)
{
    if (Hovedvindu)
        Hovedvindu->SettNyMeny(q->pmNew, dropDown);
}

void TfrmOrdre::BeforeActivate(TfrmGeneric *WindowLosingFocus)
{
    TfrmGeneric::BeforeActivate(WindowLosingFocus);
    // The New button belongs to the main window, so the order's menu is hung on it while this
    // window is in front and taken off in BeforeDeactivate.
    d->settNyKnapp(true);
}

void TfrmOrdre::BeforeDeactivate(TfrmGeneric *WindowGettingFocus)
{
    TfrmGeneric::BeforeDeactivate(WindowGettingFocus);
    d->settNyKnapp(false);
    platform::guarded([] {
        // forsteLinje starts a line merely because the grid gets the focus. If no article was
        // entered it is dropped on leaving, so it does not count as something unsaved.
        Dataset &l = *OrdreDataModule->qryOrdrelinje;
        if (l.state() == DatasetState::Insert &&
            l.fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
            l.cancel();
    });
}

void TfrmOrdre::FormDestroy()
{
    // The destructor calls this too, so a second call must not write the layout again or touch the
    // button.
    if (d->destroyed)
        return;
    d->skrivHoyder();
    d->skrivGridLayout();
    d->settNyKnapp(false);
    // Set after the layout has been written; from here on the display methods do nothing.
    d->destroyed = true;
}

void TfrmOrdre::showEvent(QShowEvent *event)
{
    TfrmGeneric::showEvent(event);
    // FormShow runs once per window. Later showings keep the heights the user has set since.
    if (!d->shownOnce)
        platform::guarded([this] { FormShow(); });
}

void TfrmOrdre::resizeEvent(QResizeEvent *event)
{
    TfrmGeneric::resizeEvent(event);
    // Resizing before the first showing is ignored, as FormShow builds the buttons anyway.
    if (d->shownOnce)
        platform::guarded([this] { SetMountingBtns(); });
}

// Handles events of the widgets that installed it. Only the keys dealt with below are kept from
// the widget; focus and mouse events are acted on and then passed along.
bool TfrmOrdre::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    platform::guarded([&] {
        Ui::frmOrdre &u = *ui;
        if (event->type() == QEvent::FocusIn && watched == u.dbgOrdrelinjeNy) {
            d->forsteLinje();
        } else if (event->type() == QEvent::FocusIn && watched == u.edordrenr) {
            // Queued, because the mouse press that gave the focus is handled after this and would
            // set the cursor and undo the selection.
            QMetaObject::invokeMethod(u.edordrenr, &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if ((event->type() == QEvent::MouseButtonRelease &&
                    (watched == u.dbtOrdredato || watched == u.dbtOrdrenr ||
                     watched == u.dbtForfallsdato || watched == u.dbtTilbudsnr)) ||
                   (event->type() == QEvent::MouseButtonDblClick && watched == u.dbtFakturanr)) {
            const QString tekst = static_cast<QLabel *>(watched)->text();
            // The text goes through the main window's copy field when there is one, so the clerk
            // can see what was copied; otherwise straight to the clipboard.
            if (Hovedvindu && Hovedvindu->KopiTekst()) {
                Hovedvindu->KopiTekst()->setText(tekst);
                Hovedvindu->KopiTekst()->selectAll();
                Hovedvindu->KopiTekst()->copy();
            } else {
                QGuiApplication::clipboard()->setText(tekst);
            }
        } else if (event->type() == QEvent::MouseButtonRelease && watched == u.dbtSumInklMva &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            FastPris();
        } else if (event->type() == QEvent::MouseButtonDblClick && watched == u.lSumInklMva) {
            lSumInklMvaDblClick();
        } else if (event->type() == QEvent::MouseButtonPress && watched == u.lOrdrenummer) {
            u.edordrenr->setFocus(Qt::MouseFocusReason);
            u.edordrenr->selectAll();
        } else if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // These keys arrive here while the grid itself has the focus. With a cell editor open,
            // LinjeDelegate sees them first and commits the value.
            if (watched == u.dbgOrdrelinjeNy && k->modifiers() == Qt::NoModifier &&
                k->key() == Qt::Key_F10) {
                EndreLinje(LinjeDialog::PrisInklMva);
                handled = true;
            } else if (watched == u.dbgOrdrelinjeNy && k->modifiers() == Qt::NoModifier &&
                       k->key() == Qt::Key_F2) {
                d->vareSok();
                handled = true;
            } else if (watched == u.dbgOrdrelinjeNy && k->modifiers() == Qt::NoModifier &&
                       (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                d->nesteCelle(false);
                handled = true;
            } else if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
                if (auto *c = qobject_cast<QComboBox *>(watched)) {
                    // Index 0 is the empty entry from fyllOppslag. setCurrentIndex does not send
                    // activated, so the signal is sent by hand to make it count as the user's own
                    // choice.
                    c->setCurrentIndex(0);
                    Q_EMIT c->activated(0);
                    handled = true;
                }
            }
        }
    });
    return handled || TfrmGeneric::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the main window's action

void actiOrdreExecute()
{
    // Opens the order window, or brings the existing one forward; nothing happens until the module
    // exists.
    TOrdreDataModule *m = OrdreDataModule;
    if (!m)
        return;
    if (!frmOrdre) {
        // A window made now appends a new order; the order current before comes back.
        const bool varApen = m->tblOrdre->isActive() && !m->tblOrdre->isEmpty();
        const QVariant forrige =
            varApen ? m->tblOrdre->fieldByName(QStringLiteral("OR_ID")).value() : QVariant();
        // The constructor puts the window into frmOrdre, so the pointer is not kept here.
        new TfrmOrdre(nullptr);
        if (varApen && !forrige.isNull() &&
            m->tblOrdre->fieldByName(QStringLiteral("OR_ID")).value() != forrige) {
            // The new order that the constructor began is dropped before the old one is fetched;
            // left open, it would stand as an unfinished edit in the way of the look-up. If the
            // constructor kept the old order, the ids are equal and none of this runs.
            m->tblOrdre->cancel();
            m->LocateOrder(QStringLiteral("OR_ID"), forrige);
        }
    }
    frmOrdre->Show(Hovedvindu ? Hovedvindu->DokkPanel() : nullptr);
    // Called outright after showing, so that look-ups, the customer panel and totals are filled
    // also for a window that was already in front.
    frmOrdre->FormActivate();
}

TSmsVindusregel TfrmOrdre::SmsRegel()
{
    TSmsVindusregel r;
    r.ordreSms = true;
    // In this method hode is the header dataset and not the field look-up of the same name.
    platform::Query *hode = OrdreDataModule ? OrdreDataModule->tblOrdre : nullptr;
    // A header being inserted counts although the dataset may still call itself empty. Without an
    // owner r.kunde keeps its default.
    if (hode && hode->isActive() && (!hode->isEmpty() || hode->isEditing())) {
        const QVariant eier = hode->fieldByName(QStringLiteral("OR_BILEIER_ID")).value();
        if (!eier.isNull())
            r.kunde = eier.toInt();
    }
    return r;
}
