/*
 * Edits a chain's discount agreements as one master list with two detail lists, one of discounts
 * by article group and one of net prices by article. Both detail queries take :rb_id from the
 * current agreement, so moving in the master grid changes what they show, and a new detail row is
 * given that agreement's key. Button clicks run through platform::guarded, and pending rows in the
 * three datasets are stored together before a new agreement or closing. A new agreement can copy a
 * customer group's local terms; the control step compares the two sides by name and writes
 * spreadsheets.
 */
#include "frmSentraleRabatter.h"
#include "ui_frmSentraleRabatter.h"
#include "ui_frmVelgKundegruppeRabatt.h"

#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "frmVareSok.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/databinders.h"
#include "platform/xlsx.h"

#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>

using platform::Dataset;
using platform::DatasetState;

namespace {

// The article-group cell: a fixed list of the groups that have articles, name and id,
// found by typing regardless of case; the cell keeps the id.
class VaregruppeDelegate : public QStyledItemDelegate
{
public:
    // The list is read once, when the dialog is built, and each editor is filled from it; a group
    // that gets its first article later turns up only in a new dialog.
    VaregruppeDelegate(platform::Connection &c, QObject *parent) : QStyledItemDelegate(parent)
    {
        QSqlQuery q = c.exec(QStringLiteral(
            "select vg_id, vg_navn from varegruppe vg"
            " where exists (select 1 from vare where va_vg_id = vg.vg_id) order by vg_navn"));
        while (q.next())
            m_grupper.append({q.value(0).toInt(), q.value(1).toString()});
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *cb = new QComboBox(parent);
        cb->setObjectName(QStringLiteral("cbVaregruppe"));
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        // Name and id go into one text, such as "Olje (12)", so two groups with the same name stay
        // apart when setModelData() looks the text up again. The id alone is the item's data.
        for (const auto &[id, navn] : m_grupper)
            cb->addItem(QStringLiteral("%1 (%2)").arg(navn).arg(id), id);
        if (QCompleter *c = cb->completer()) {
            c->setCaseSensitivity(Qt::CaseInsensitive);
            c->setFilterMode(Qt::MatchContains);
        }
        return cb;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *cb = static_cast<QComboBox *>(editor);
        cb->setCurrentIndex(cb->findData(index.data(Qt::EditRole).toInt()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *cb = static_cast<QComboBox *>(editor);
        // MatchFixedString compares the whole entry and ignores case: "olje (12)" finds "Olje
        // (12)", while "olj" gives -1 and the cell keeps the value it had.
        const int i = cb->findText(cb->currentText(), Qt::MatchFixedString);
        if (i >= 0)
            model->setData(index, cb->itemData(i), Qt::EditRole);
    }

private:
    QVector<QPair<int, QString>> m_grupper;
};

} // namespace

// ---------------------------------------------------------------- the group picker

TfrmVelgKundegruppeRabatt::TfrmVelgKundegruppeRabatt(platform::Connection &c, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVelgKundegruppeRabatt)
{
    ui->setupUi(this);
    // The blank first entry carries id 0, which KgId() returns when nothing is picked;
    // btnNyRabattavtaleClick() then copies nothing.
    ui->cbKundegruppe->addItem(QString(), 0);
    QSqlQuery q = c.exec(QStringLiteral("select kg_id, kg_navn from kundegruppe order by kg_navn"));
    while (q.next())
        ui->cbKundegruppe->addItem(q.value(1).toString(), q.value(0).toInt());
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmVelgKundegruppeRabatt::~TfrmVelgKundegruppeRabatt()
{
    delete ui;
}

int TfrmVelgKundegruppeRabatt::KgId() const
{
    return ui->cbKundegruppe->currentData().toInt();
}

QString TfrmVelgKundegruppeRabatt::KgNavn() const
{
    return KgId() ? ui->cbKundegruppe->currentText() : QString();
}

// ---------------------------------------------------------------- the agreements

TfrmSentraleRabatter::TfrmSentraleRabatter(QWidget *parent, platform::Connection *c)
    : QDialog(parent), ui(new Ui::frmSentraleRabatter),
      m_c(c ? c : (Maindatamodule ? Maindatamodule->dbMain.get() : nullptr))
{
    ui->setupUi(this);
    if (!m_c)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen."));
    PrivPath = Installasjon().PrivPath;

    tblRabattGruppe = new platform::Table(m_c, this);
    tblRabattGruppe->setObjectName(QStringLiteral("tblRabattGruppe"));
    tblRabattGruppe->setTableName(QStringLiteral("rabattgruppe"));
    tblRabattGruppe->setIndexFieldNames(QStringLiteral("RB_ID"));
    tblRabattGruppe->afterOpen = [](Dataset &d) {
        d.fieldByName(QStringLiteral("RB_ID")).setDisplayLabel(QStringLiteral("Rabattavtale Id"));
        d.fieldByName(QStringLiteral("RB_NAVN"))
            .setDisplayLabel(QStringLiteral("Rabattavtale Navn"));
    };
    dsRabattGruppe = new platform::DataSource(tblRabattGruppe, this);

    // Builds a detail query that follows the current agreement. The SQL must name its parameter
    // :rb_id after the master's key, since nothing here sets it by hand. Because the select also
    // fetches a name through a subquery, the table to write and its key fields are given
    // separately.
    auto detalj = [this](const char *name, const QString &sql, const char *table,
                         const char *keys) {
        auto *q = new platform::Query(m_c, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        q->setMasterSource(dsRabattGruppe);
        q->setUpdateTable(QString::fromLatin1(table));
        q->setKeyFields(QString::fromLatin1(keys));
        // The looked-up name comes with the row as stored.
        q->afterPost = [](Dataset &d) { d.refreshRecord(); };
        return q;
    };
    qryRabattgruppeVaregruppe = detalj(
        "qryRabattgruppeVaregruppe",
        QStringLiteral("select rvg_rb_id, rvg_vg_id, rvg_rabatt,"
                       " (select vg_navn from varegruppe where vg_id = rvg_vg_id) as vg_navn"
                       " from rabattgruppe_varegruppe where rvg_rb_id = :rb_id order by vg_navn"),
        "rabattgruppe_varegruppe", "RVG_RB_ID;RVG_VG_ID");
    // The key is not among the grid's columns, so a new row gets it here; without it the row would
    // belong to no agreement.
    qryRabattgruppeVaregruppe->onNewRecord = [this](Dataset &d) {
        d.fieldByName(QStringLiteral("RVG_RB_ID"))
            .setValue(tblRabattGruppe->fieldByName(QStringLiteral("RB_ID")).value());
    };
    qryRabattgruppeVaregruppe->afterOpen = [](Dataset &d) {
        d.fieldByName(QStringLiteral("RVG_VG_ID")).setDisplayLabel(QStringLiteral("Varegruppe"));
        d.fieldByName(QStringLiteral("VG_NAVN")).setDisplayLabel(QStringLiteral("Varegruppenavn"));
        d.fieldByName(QStringLiteral("VG_NAVN")).setReadOnly(true);
        d.fieldByName(QStringLiteral("RVG_RABATT")).setDisplayLabel(QStringLiteral("Rabatt"));
    };
    // RBVA_RABATT holds a price here, not a discount: it is captioned "Pris", and the copy from a
    // customer group fills it from vpkg_pris.
    qryNettopriser =
        detalj("qryNettopriser",
               QStringLiteral("select rbva_rb_id, rbva_va_id, rbva_rabatt,"
                              " (select va_navn from vare where va_id = rbva_va_id) as va_navn"
                              " from rabattgruppe_vare where rbva_rb_id = :rb_id"
                              " order by rbva_rb_id, rbva_va_id"),
               "rabattgruppe_vare", "RBVA_RB_ID;RBVA_VA_ID");
    qryNettopriser->onNewRecord = [this](Dataset &d) {
        d.fieldByName(QStringLiteral("RBVA_RB_ID"))
            .setValue(tblRabattGruppe->fieldByName(QStringLiteral("RB_ID")).value());
        d.fieldByName(QStringLiteral("RBVA_RABATT")).setValue(0);
    };
    qryNettopriser->afterOpen = [](Dataset &d) {
        d.fieldByName(QStringLiteral("RBVA_VA_ID")).setDisplayLabel(QStringLiteral("Varenr"));
        d.fieldByName(QStringLiteral("RBVA_RABATT")).setDisplayLabel(QStringLiteral("Pris"));
        d.fieldByName(QStringLiteral("RBVA_RABATT")).setDisplayFormat(QStringLiteral("0"));
        d.fieldByName(QStringLiteral("VA_NAVN")).setDisplayLabel(QStringLiteral("Varenavn"));
        d.fieldByName(QStringLiteral("VA_NAVN")).setReadOnly(true);
    };
    dsRabattgruppeVaregruppe = new platform::DataSource(qryRabattgruppeVaregruppe, this);
    dsNettopriser = new platform::DataSource(qryNettopriser, this);

    // Puts a dataset behind a view. The selection model exists only once setModel() has run, so
    // the connection comes last; it moves the dataset to the row the user picks, which for the
    // master also switches the details. An invalid index, as after a reset, is ignored.
    auto grid = [this](QTableView *v, platform::DataSource *s, const QStringList &cols) {
        auto *m = new platform::DatasetModel(s, this);
        m->setColumns(cols);
        v->setModel(m);
        v->verticalHeader()->hide();
        // The columns share the grid's width, so the discount or price never hides
        // behind a scroll bar.
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [m](const QModelIndex &i) {
                    if (i.isValid())
                        platform::guarded([&] { m->setCurrentRow(i.row()); });
                });
    };
    grid(ui->grdRabattGruppe, dsRabattGruppe, {QStringLiteral("RB_ID"), QStringLiteral("RB_NAVN")});
    grid(ui->grdRabattgruppeVaregruppe, dsRabattgruppeVaregruppe,
         {QStringLiteral("RVG_VG_ID"), QStringLiteral("VG_NAVN"), QStringLiteral("RVG_RABATT")});
    grid(ui->grdNettopriser, dsNettopriser,
         {QStringLiteral("RBVA_VA_ID"), QStringLiteral("RBVA_RABATT"), QStringLiteral("VA_NAVN")});
    // Column 0 is RVG_VG_ID in the list given above; changing the order of the columns means
    // moving the delegate too. The view does not own a delegate, hence the dialog as parent.
    ui->grdRabattgruppeVaregruppe->setItemDelegateForColumn(0, new VaregruppeDelegate(*m_c, this));
    platform::bindLineEdit(ui->edRB_ID, dsRabattGruppe, QStringLiteral("RB_ID"));
    platform::bindLineEdit(ui->edRB_NAVN, dsRabattGruppe, QStringLiteral("RB_NAVN"));

    // The buttons below are wired through this so that an exception ends in guarded() and does not
    // leave a Qt slot, which Qt does not support.
    auto knapp = [this](QPushButton *b, auto fn) {
        connect(b, &QPushButton::clicked, this, [this, fn] { platform::guarded([&] { fn(); }); });
    };
    knapp(ui->btnNyRabattavtale, [this] { btnNyRabattavtaleClick(); });
    knapp(ui->btnLagreRabattavtale, [this] { btnLagreRabattavtaleClick(); });
    knapp(ui->btnSlettRabattavtale, [this] { btnSlettRabattavtaleClick(); });
    knapp(ui->btnKontrollerAvtale, [this] { btnKontrollerAvtaleClick(); });
    knapp(ui->btnLukk, [this] { btnLukkClick(); });
    knapp(ui->btnNyVaregruppe, [this] {
        if (!tblRabattGruppe->isEmpty())
            qryRabattgruppeVaregruppe->append();
    });
    knapp(ui->btnNyNettopris, [this] {
        if (!tblRabattGruppe->isEmpty())
            qryNettopriser->append();
    });
    // The search is handed the field itself, so there must be a row to hold it: with no net prices
    // yet one is appended first, otherwise the current row is the target.
    knapp(ui->btnFinnVare, [this] {
        if (tblRabattGruppe->isEmpty())
            return;
        if (qryNettopriser->isEmpty())
            qryNettopriser->append();
        TfrmVareSok sok(this);
        sok.setConnection(m_c);
        sok.Execute(&qryNettopriser->fieldByName(QStringLiteral("RBVA_VA_ID")));
    });

    // The master opens first: the details take :rb_id from its current row.
    tblRabattGruppe->open();
    qryRabattgruppeVaregruppe->open();
    qryNettopriser->open();
}

TfrmSentraleRabatter::~TfrmSentraleRabatter()
{
    delete ui;
}

// Asks for a customer group, stores pending work, creates the agreement row and, if a group was
// chosen, copies that group's discounts and net prices into it with SQL. Cancelling the group
// dialog changes nothing.
void TfrmSentraleRabatter::btnNyRabattavtaleClick()
{
    TfrmVelgKundegruppeRabatt velg(*m_c, this);
    velg.setObjectName(QStringLiteral("frmVelgKundegruppeRabatt"));
    if (platform::prompts().execDialog(velg) != QDialog::Accepted)
        return;
    const QString kgNavn = velg.KgNavn();
    const int kgId = velg.KgId();

    postAlle();
    tblRabattGruppe->append();
    // The key is kept in a local variable because it is needed after the row is stored: to find
    // the agreement again once the table is reopened, and as :rb in both copies.
    const int rbId =
        Maindatamodule->GetID(QStringLiteral("RB_ID"), QStringLiteral("Rabattavtale Id"));
    tblRabattGruppe->fieldByName(QStringLiteral("RB_ID")).setValue(rbId);
    // btnKontrollerAvtaleClick() pairs agreement and customer group by this name, so the copied
    // name is what ties them together; after a renaming the comparison no longer finds the group's
    // local terms.
    tblRabattGruppe->fieldByName(QStringLiteral("RB_NAVN"))
        .setValue(kgNavn.isEmpty() ? QStringLiteral("<ny rabattavtale>") : kgNavn);
    tblRabattGruppe->post();
    tblRabattGruppe->close();
    tblRabattGruppe->open();
    tblRabattGruppe->locate(QStringLiteral("RB_ID"), rbId);
    ui->edRB_NAVN->setFocus();
    ui->edRB_NAVN->selectAll();

    if (kgId != 0) {
        // Each copy stands on its own: a failure is shown, and the agreement stays.
        const QVariantMap p{{QStringLiteral("rb"), rbId}, {QStringLiteral("kg"), kgId}};
        // The agreement must already be stored at this point, as both statements insert rows that
        // refer to its id. With group 7 and agreement 42, the matrix rows where rm_kg_id is 7
        // become rows with rvg_rb_id 42.
        for (const QString &sql :
             {QStringLiteral(
                  "insert into rabattgruppe_varegruppe (rvg_rb_id, rvg_vg_id, rvg_rabatt)"
                  " select :rb, rm_vg_id, rm_rabatt from rabattmatrise"
                  " where rm_kg_id = :kg"),
              QStringLiteral("insert into rabattgruppe_vare (rbva_rb_id, rbva_va_id, rbva_rabatt)"
                             " select :rb, vpkg_va_id, vpkg_pris from varepris_kundegruppe"
                             " where vpkg_kg_id = :kg")}) {
            try {
                m_c->exec(sql, p);
            } catch (const std::exception &e) {
                platform::showError(platform::errorText(e));
            }
        }
        qryRabattgruppeVaregruppe->close();
        qryRabattgruppeVaregruppe->open();
        qryNettopriser->close();
        qryNettopriser->open();
    }
}

// Stores pending rows, the master first so that an agreement exists before rows pointing to it. A
// post() that throws ends the loop, leaving later datasets in edit.
void TfrmSentraleRabatter::postAlle()
{
    for (Dataset *d : std::initializer_list<Dataset *>{tblRabattGruppe, qryRabattgruppeVaregruppe,
                                                       qryNettopriser})
        if (d->isEditing())
            d->post();
}

void TfrmSentraleRabatter::btnLagreRabattavtaleClick()
{
    postAlle();
}

void TfrmSentraleRabatter::btnSlettRabattavtaleClick()
{
    if (tblRabattGruppe->isEditing() || tblRabattGruppe->isEmpty())
        return;
    if (!platform::askYesNo(
            QStringLiteral("Vil du rabattavtalen til %1?").arg(ui->edRB_NAVN->text())))
        return;
    // The database takes the agreement's discounts and net prices with it.
    tblRabattGruppe->deleteRecord();
    tblRabattGruppe->close();
    tblRabattGruppe->open();
}

// Runs one comparison for the current agreement's name and writes it to a workbook. The columns in
// the SQL must stand in the order of the captions, as cells are filled by position. No rows means
// no file and an empty list.
QStringList TfrmSentraleRabatter::eksporter(const QString &sql, const QStringList &kolonner,
                                            const QString &fil)
{
    const QString navn = tblRabattGruppe->fieldByName(QStringLiteral("RB_NAVN")).asString();
    QSqlQuery q = m_c->exec(sql, {{QStringLiteral("navn"), navn}});
    if (!q.next())
        return {};
    const QString path = PrivPath + fil;
    platform::XlsxSheet sheet(path);
    sheet.header(kolonner);
    int row = 1;
    // The next() above already stands on the first record, so a plain while loop on next() would
    // drop it. Data starts at row 1, under the captions.
    do {
        for (int c = 0; c < kolonner.size(); ++c)
            sheet.cell(row, c, q.value(c));
        ++row;
    } while (q.next());
    sheet.close();
    platform::launcher().openDocument(path);
    return {path};
}

// Produces up to two files, discounts and net prices. The full join keeps rows found on one side
// only: a group with 10 locally and nothing centrally shows as 10 and 0. The citext cast makes the
// name match regardless of case.
QStringList TfrmSentraleRabatter::btnKontrollerAvtaleClick()
{
    if (tblRabattGruppe->isEmpty())
        return {};
    QStringList filer;
    // Every article group of either side, equal values too; 0 where a side has none.
    filer << eksporter(
        QStringLiteral(
            "with l as (select rm_vg_id as vg, rm_rabatt as r from rabattmatrise, kundegruppe"
            "            where kg_id = rm_kg_id and kg_navn = :navn::citext),"
            "     s as (select rvg_vg_id as vg, rvg_rabatt as r from rabattgruppe_varegruppe,"
            "            rabattgruppe where rb_id = rvg_rb_id and rb_navn = :navn::citext)"
            " select coalesce(l.vg, s.vg) as varegruppeid, vg.vg_navn as varegruppe,"
            "        coalesce(l.r, 0) as lokalt, coalesce(s.r, 0) as sentralt"
            "   from l full join s on s.vg = l.vg"
            "   left join varegruppe vg on vg.vg_id = coalesce(l.vg, s.vg)"
            "  order by vg.vg_navn, 1"),
        {QStringLiteral("VaregruppeId"), QStringLiteral("Varegruppe"), QStringLiteral("Lokalt"),
         QStringLiteral("Sentralt")},
        QStringLiteral("Sentrale_rabatter.xlsx"));
    filer << eksporter(
        QStringLiteral(
            "with l as (select vpkg_va_id as va, vpkg_pris as p from varepris_kundegruppe,"
            "            kundegruppe where kg_id = vpkg_kg_id and kg_navn = :navn::citext),"
            "     s as (select rbva_va_id as va, rbva_rabatt as p from rabattgruppe_vare,"
            "            rabattgruppe where rb_id = rbva_rb_id and rb_navn = :navn::citext)"
            " select coalesce(l.va, s.va) as varenummer, v.va_navn as varenavn,"
            "        coalesce(l.p, 0) as lokalt, coalesce(s.p, 0) as sentralt"
            "   from l full join s on s.va = l.va"
            "   left join vare v on v.va_id = coalesce(l.va, s.va)"
            "  order by 1"),
        {QStringLiteral("Varenummer"), QStringLiteral("Varenavn"), QStringLiteral("Lokalt"),
         QStringLiteral("Sentralt")},
        QStringLiteral("Sentrale_nettopriser.xlsx"));
    return filer;
}

// Stores first: if posting throws, neither the reminder nor accept() is reached and the dialog
// stays open. m_lukker is set before accept() so that a reject() during closing does not run all
// this a second time.
void TfrmSentraleRabatter::btnLukkClick()
{
    postAlle();
    platform::showMessage(QStringLiteral(
        "Husk å informere medlemmene i kjeden om ny/endret/slettet avtale, slik at de kan "
        "oppdatere lokalt hos seg!"));
    m_lukker = true;
    accept();
}

void TfrmSentraleRabatter::keyPressEvent(QKeyEvent *event)
{
    // QDialog turns Esc into reject(), which here would save and close, so the key is handled
    // before the base class sees it.
    if (event->key() == Qt::Key_Escape) {
        // Esc drops the agreement's unsaved change; it does not close the dialog.
        platform::guarded([this] {
            if (tblRabattGruppe->isEditing())
                tblRabattGruppe->cancel();
        });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Does not call QDialog::reject(): the dialog closes only through accept() in btnLukkClick(), so a
// failed save keeps it open.
void TfrmSentraleRabatter::reject()
{
    // The window's close box closes as "Lukk" does, so nothing typed is lost.
    if (!m_lukker)
        platform::guarded([this] { btnLukkClick(); });
}
