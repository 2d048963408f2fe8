/*
 * Lets the user go through the price factors of the article groups named by staged import rows and
 * writes them to varegruppe. The constructor has m_run create the missing groups, then LesGrupper
 * fills the grid; from there an edited factor is gathered in m_changed by group id, and
 * LagreEndringer turns the gathered pairs into updates. Saving runs at a refresh, in accept, in
 * done and in the destructor; repeating it is harmless, since written entries leave m_changed. The
 * work package factor is stored by accept alone. m_run is held by reference and must outlive the
 * dialog.
 */
#include "frmRomnesImport2.h"
#include "ui_frmRomnesImport2.h"

#include "RomnesImport.h"
#include "platform/Conversions.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <optional>

namespace {

// Holds vg_id on the item in ColVaregruppe. Edits and the refresh identify a group by it, because
// its row number can change when the list is read again.
constexpr int IdRole = Qt::UserRole + 1;

QString tallTekst(const QVariant &v)
{
    // Null becomes an empty text, which lesFaktor turns back into null, so a missing factor
    // survives being opened and closed in the editor.
    if (v.isNull())
        return QString();
    return QLocale().toString(v.toDouble(), 'g', 15);
}

// A factor typed with a decimal comma or point; an empty text is no factor.
std::optional<QVariant> lesFaktor(const QString &text)
{
    QString t = text.trimmed();
    // A null double is a valid answer here and clears the factor; std::nullopt is kept for text
    // that cannot be read as a number.
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    // With the comma replaced, the C locale reads the text whatever the user's locale is: "1,25"
    // becomes "1.25" and gives 1.25. A thousands point next to a decimal comma is refused, as
    // "1.234,5" becomes "1.234.5".
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return QVariant(d);
}

// Edits a factor as text, so that the user types it as written, to any number of decimals.
class FaktorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        // Qt's standard editor for a double is a spin box with two decimals, which would round a
        // factor such as 1.125. The casts in the two methods below rely on this type.
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(tallTekst(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        const std::optional<QVariant> v = lesFaktor(text);
        // Tests the optional, not the value in it, so a cleared cell passes as null. Refused text
        // leaves the model untouched: the old factor stays and no itemChanged is sent.
        if (!v) {
            platform::guarded([&] {
                platform::showError(
                    QStringLiteral("\"%1\" er ikke en gyldig faktor.").arg(text.trimmed()));
            });
            return;
        }
        model->setData(index, *v, Qt::EditRole);
    }
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return tallTekst(value);
    }
};

} // namespace

TfrmRomnesImport2::TfrmRomnesImport2(TRomnesImportKjoring &run, bool standard, QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmRomnesImport2), m_run(run), m_standard(standard)
{
    ui->setupUi(this);
    model = new QStandardItemModel(0, 4, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Leverandør"), QStringLiteral("Varegruppe"),
                                      QStringLiteral("Innprisfaktor"),
                                      QStringLiteral("Utprisfaktor")});
    ui->grdVaregrupper->setModel(model);
    auto *delegate = new FaktorDelegate(ui->grdVaregrupper);
    ui->grdVaregrupper->setItemDelegateForColumn(ColInnpris, delegate);
    ui->grdVaregrupper->setItemDelegateForColumn(ColUtpris, delegate);
    ui->grdVaregrupper->verticalHeader()->setVisible(false);
    ui->grdVaregrupper->horizontalHeader()->setSectionResizeMode(ColVaregruppe,
                                                                 QHeaderView::Stretch);
    ui->grdVaregrupper->setColumnWidth(ColLeverandor, 170);
    ui->lArbFaktor->setVisible(m_standard);
    ui->tArbFaktor->setVisible(m_standard);

    // Both factors of the row are kept even if one changed, since the update writes both columns.
    // A second edit of the same group replaces its pair, so it still costs one statement.
    // m_reading keeps out changes made while LesGrupper fills the model.
    connect(model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (m_reading || (item->column() != ColInnpris && item->column() != ColUtpris))
            return;
        const int row = item->row();
        const int id = model->item(row, ColVaregruppe)->data(IdRole).toInt();
        m_changed[id] = {model->item(row, ColInnpris)->data(Qt::EditRole),
                         model->item(row, ColUtpris)->data(Qt::EditRole)};
    });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { platform::guarded([this] { accept(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { platform::guarded([this] { reject(); }); });
    connect(ui->btnRefresh, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            const QModelIndex cur = ui->grdVaregrupper->currentIndex();
            // The row is found again by group id after the reload. With no current row the id is
            // -1, and the selection is left alone unless a group has that id.
            const int id = cur.isValid()
                               ? model->item(cur.row(), ColVaregruppe)->data(IdRole).toInt()
                               : -1;
            // Must come before LesGrupper, which shows what the database holds and would otherwise
            // bring back the old factors.
            LagreEndringer();
            LesGrupper();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->item(r, ColVaregruppe)->data(IdRole).toInt() == id)
                    ui->grdVaregrupper->setCurrentIndex(model->index(r, ColInnpris));
        });
    });

    // Groups the files name that are missing: a refusal ends the import.
    m_run.OpprettVaregrupper(m_standard);
    LesGrupper();

    // Stays "1" when varegruppe is empty, when no group has a vg_pakkefaktor, or when the query
    // fails; the dialog opens in each case.
    QString arb = QStringLiteral("1");
    try {
        const QVariant v = m_run.Forbindelse().scalar(
            QStringLiteral("SELECT max(vg_pakkefaktor) FROM varegruppe"));
        if (!v.isNull())
            arb = tallTekst(v);
    } catch (const std::exception &) {
    }
    ui->tArbFaktor->setText(arb);
}

TfrmRomnesImport2::~TfrmRomnesImport2()
{
    // Catches edits left when the dialog is destroyed without passing through done. An exception
    // must not leave a destructor.
    try {
        LagreEndringer();
    } catch (...) {
    }
    FormDestroy();
    delete ui;
}

void TfrmRomnesImport2::LesGrupper()
{
    m_reading = true;
    model->removeRows(0, model->rowCount());
    // The staging tables are tried in turn for a supplier, and max picks one name when several
    // suppliers share a group, so each group gives one row. Groups known only from pakkeimport or
    // prisimport end up under the fallback text. Rows are sorted by supplier, group name and id.
    QSqlQuery q = m_run.Forbindelse().exec(QStringLiteral(
        "SELECT g.vg_id, g.vg_navn, g.vg_innprisfaktor, g.vg_utprisfaktor,"
        "       coalesce((SELECT max(di_leverandor) FROM dekkimport WHERE di_varegruppe = g.vg_navn),"
        "                (SELECT max(vi_leverandor) FROM vareimport WHERE vi_varegruppe = g.vg_navn),"
        "                (SELECT max(vi_leverandor) FROM vareimport_ny WHERE vi_varegruppe = g.vg_navn),"
        "                (SELECT max(fi_leverandor) FROM felgimport WHERE fi_varegruppe = g.vg_navn),"
        "                '<Ukjent Leverandør>') AS leverandor"
        "  FROM varegruppe g"
        " WHERE g.vg_navn IN (SELECT di_varegruppe FROM dekkimport"
        "                     UNION SELECT vi_varegruppe FROM vareimport"
        "                     UNION SELECT vi_varegruppe FROM vareimport_ny"
        "                     UNION SELECT pi_alf FROM pakkeimport"
        "                     UNION SELECT pri_alf FROM prisimport)"
        " ORDER BY 5, 2, 1"));
    while (q.next()) {
        auto *le = new QStandardItem(q.value(4).toString());
        le->setEditable(false);
        auto *vg = new QStandardItem(q.value(1).toString());
        vg->setEditable(false);
        vg->setData(q.value(0).toInt(), IdRole);
        auto *inn = new QStandardItem;
        inn->setData(q.value(2), Qt::EditRole);
        auto *ut = new QStandardItem;
        ut->setData(q.value(3), Qt::EditRole);
        model->appendRow({le, vg, inn, ut});
    }
    m_reading = false;
}

void TfrmRomnesImport2::LagreEndringer()
{
    platform::Connection &c = m_run.Forbindelse();
    for (auto it = m_changed.begin(); it != m_changed.end();) {
        c.exec(QStringLiteral("UPDATE varegruppe SET vg_innprisfaktor = :i::float8,"
                              " vg_utprisfaktor = :u::float8 WHERE vg_id = :id"),
               {{QStringLiteral("i"), it.value().first},
                {QStringLiteral("u"), it.value().second},
                {QStringLiteral("id"), it.key()}});
        // Erased only after its update succeeded. If exec throws, this entry and the ones not yet
        // reached stay in m_changed for the next call.
        it = m_changed.erase(it);
    }
}

void TfrmRomnesImport2::accept()
{
    // An edit in progress is posted first: the editor gives its text up as it loses focus.
    ui->btnOK->setFocus();
    // Outside the try block: a failure here leaves accept before QDialog::accept, so the dialog
    // stays open with the edits still gathered.
    LagreEndringer();
    platform::Connection &c = m_run.Forbindelse();
    try {
        // The order matters: every group is first set to 1.0, then those whose name starts with
        // ARB in any case, such as "Arbeid", get the typed factor. Where the field is hidden, the
        // text loaded by the constructor is written back.
        c.execScript(QStringLiteral("UPDATE varegruppe SET vg_pakkefaktor = 1.0"));
        c.exec(QStringLiteral("UPDATE varegruppe SET vg_pakkefaktor = :f::float8"
                              " WHERE upper(vg_navn::text) LIKE 'ARB%'"),
               {{QStringLiteral("f"), Conversions::MakeFloat(ui->tArbFaktor->text()).toDouble()}});
    } catch (const std::exception &e) {
        platform::showError(platform::errorText(e));
    }
    QDialog::accept();
}

void TfrmRomnesImport2::done(int r)
{
    // QDialog::accept and reject both end here, so Cancel stores the factors too. After accept the
    // list is normally empty already. A failure is shown, but the dialog closes all the same.
    try {
        LagreEndringer();
    } catch (const std::exception &e) {
        platform::showError(platform::errorText(e));
    }
    QDialog::done(r);
}
