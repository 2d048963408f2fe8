/*
 * Shows discounts as a grid with article groups down and customer groups across, and lets the user
 * edit and store them. m_matrise holds the data; the grid's Model reads from it and sends edits to
 * SettVerdi(), which sets m_endret when a value changes. ByggMatrise() replaces the matrix from
 * the database using the filters, and btnLagreClick() stores it. The menu actions work on the
 * current cell, write straight to the database where they change anything, and then build the
 * matrix again.
 */
#include "frmRabattmatrise.h"
#include "ui_frmRabattmatrise.h"

#include "foundation/Maindatamodule.h"
#include "frmVareSok.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/uppercasevalidator.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

TfrmRabattmatrise *frmRabattmatrise = nullptr;

// Gives the grid a view of the window's m_matrise without keeping a copy. Column 0 holds the group
// names, so grid column c stands for matrix column c - 1; each method that reaches a discount must
// make that shift.
class TfrmRabattmatrise::Model : public QAbstractTableModel
{
public:
    explicit Model(TfrmRabattmatrise *w) : QAbstractTableModel(w), m_w(w) {}

    void tilbakestill()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &p = {}) const override
    {
        // A valid parent is a cell, and cells in a flat table have no children.
        return p.isValid() ? 0 : m_w->m_matrise.rader();
    }
    int columnCount(const QModelIndex &p = {}) const override
    {
        // Without rows there are no columns either.
        return p.isValid() || m_w->m_matrise.rader() == 0 ? 0 : m_w->m_matrise.kolonner() + 1;
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return s == 0 ? QStringLiteral("Varegruppe") : m_w->m_matrise.kgNavn.value(s - 1);
        return QAbstractTableModel::headerData(s, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.isValid() && i.column() > 0)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid())
            return {};
        const auto &m = m_w->m_matrise;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (i.column() == 0)
                return m.vgNavn.value(i.row());
            // Written with the decimal sign of the locale and as few digits as the value needs:
            // 12.5 reads "12,5" in a Norwegian locale. The edit text is the same, and SettVerdi()
            // accepts the comma.
            return QLocale().toString(m.verdier[i.row()].value(i.column() - 1), 'f',
                                      QLocale::FloatingPointShortest);
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (role != Qt::EditRole || !i.isValid() || i.column() == 0)
            return false;
        bool ok = false;
        // SettVerdi() throws on text that is no number. ok is set only after it returns, so a
        // refused text gives false and no dataChanged.
        platform::guarded([&] {
            m_w->SettVerdi(i.row(), i.column() - 1, v.toString());
            ok = true;
        });
        if (ok)
            Q_EMIT dataChanged(i, i);
        return ok;
    }

private:
    TfrmRabattmatrise *m_w;
};

int TfrmRabattmatrise::RabattMatriseCount = 0;

TfrmRabattmatrise::TfrmRabattmatrise(QWidget *parent)
    : TfrmGeneric(parent), ui(new Ui::frmRabattmatrise)
{
    setObjectName(QStringLiteral("frmRabattmatrise"));
    setWindowTitle(QStringLiteral("Rabattmatrise"));
    ui->setupUi(clientArea());
    setFindEnabled(false);
    m_connection = Maindatamodule ? Maindatamodule->dbMain.get() : nullptr;
    // The global points at the window opened last; the destructor clears it only if it still
    // points at the one being destroyed.
    frmRabattmatrise = this;
    ++RabattMatriseCount;

    m_model = new Model(this);
    QTableView *g = ui->tlRabattmatrise;
    g->setModel(m_model);
    g->setSortingEnabled(false);
    g->horizontalHeader()->setSectionsMovable(false);
    g->verticalHeader()->hide();

    for (QLineEdit *e : {ui->edFilterVaregruppe, ui->edFilterKundegruppe, ui->edFilterLeverandor}) {
        e->setValidator(new platform::UpperCaseValidator(e));
        connect(e, &QLineEdit::returnPressed, this,
                [this] { platform::guarded([this] { ByggMatrise(); }); });
    }
    // clicked follows the user's own clicks, so setting a box from code does not reload the
    // matrix.
    for (QCheckBox *cb : {ui->cbSkjulUtgaatte, ui->cbVisKunMedRabatter})
        connect(cb, &QCheckBox::clicked, this,
                [this] { platform::guarded([this] { ByggMatrise(); }); });
    connect(ui->btnLagre, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnLagreClick(); }); });

    m_meny = new QMenu(this);
    m_meny->setObjectName(QStringLiteral("pmRabattmatrise"));
    // Adds a menu entry whose action calls the given member function inside guarded(), as the
    // other handlers of the window do.
    auto item = [this](const char *name, const char *text, void (TfrmRabattmatrise::*fn)()) {
        QAction *a = m_meny->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, fn] { platform::guarded([this, fn] { (this->*fn)(); }); });
    };
    item("pmiNullstill", "Nullstill rabatter i valgt kundegruppe",
         &TfrmRabattmatrise::NullstillKundegruppe);
    item("pmiVisVarer", "Vis varer i denne varegruppen", &TfrmRabattmatrise::VisVarerIVaregruppen);
    item("pmiMarkerUtgaatt", "Marker varegruppe som utgått",
         &TfrmRabattmatrise::MarkerVaregruppeUtgaatt);
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &p) {
        // The clicked cell is made current first, because the menu actions find their group
        // through fokusRad() and fokusKolonne(). A click outside the cells keeps the current one.
        const QModelIndex i = g->indexAt(p);
        if (i.isValid())
            g->setCurrentIndex(i);
        if (m_matrise.rader() > 0)
            m_meny->popup(g->viewport()->mapToGlobal(p));
    });
    FormCreate();
}

TfrmRabattmatrise::~TfrmRabattmatrise()
{
    if (frmRabattmatrise == this)
        frmRabattmatrise = nullptr;
    --RabattMatriseCount;
    // The grid asks its model while the base class tears the widgets down; the model
    // reads the matrix, which is gone by then.
    ui->tlRabattmatrise->setModel(nullptr);
    delete ui;
}

QTableView *TfrmRabattmatrise::tlRabattmatrise() const
{
    return ui->tlRabattmatrise;
}

platform::Connection &TfrmRabattmatrise::db() const
{
    if (!m_connection)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen."));
    return *m_connection;
}

Rabattmatrise::Filter TfrmRabattmatrise::filter() const
{
    Rabattmatrise::Filter f;
    f.varegruppe = ui->edFilterVaregruppe->text();
    f.kundegruppe = ui->edFilterKundegruppe->text();
    f.leverandor = ui->edFilterLeverandor->text();
    f.skjulUtgaatte = ui->cbSkjulUtgaatte->isChecked();
    f.kunMedRabatter = ui->cbVisKunMedRabatter->isChecked();
    return f;
}

void TfrmRabattmatrise::ByggMatrise()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back even when reading the matrix throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Read into a local first: if Les() throws, the grid keeps the old matrix and m_endret still
    // tells whether it has unsaved values.
    Rabattmatrise::Matrise ny = Rabattmatrise::Les(db(), filter());
    m_matrise = std::move(ny);
    m_endret = false;
    m_model->tilbakestill();
    QTableView *g = ui->tlRabattmatrise;
    if (m_model->columnCount() > 0) {
        // Widths are set after the reset, when the header has its new number of columns. An empty
        // matrix has no columns to size.
        g->setColumnWidth(0, 200);
        for (int c = 1; c < m_model->columnCount(); ++c)
            g->setColumnWidth(c, 100);
    }
}

// Reloads only when nothing unsaved would be lost; ByggMatrise() itself replaces typed values
// without asking.
void TfrmRabattmatrise::ByggHvisUendret()
{
    if (!m_endret)
        ByggMatrise();
}

// A position outside the matrix reads as 0 instead of failing.
double TfrmRabattmatrise::Verdi(int rad, int kolonne) const
{
    return m_matrise.verdier.value(rad).value(kolonne);
}

// Takes a discount as typed: " 12,5 %" becomes "12.5" once the blanks and the percent sign are
// gone. Empty text means 0. Positions outside the matrix are ignored, and text that is no number
// throws before anything is changed.
void TfrmRabattmatrise::SettVerdi(int rad, int kolonne, const QString &tekst)
{
    if (rad < 0 || rad >= m_matrise.rader() || kolonne < 0 || kolonne >= m_matrise.kolonner())
        return;
    QString t = tekst.trimmed();
    t.remove(QLatin1Char('%'));
    t.remove(QChar(0xA0));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    double v = 0;
    if (!t.isEmpty()) {
        bool ok = false;
        v = t.toDouble(&ok);
        if (!ok)
            throw platform::Error(
                QStringLiteral("\"%1\" er ikke en gyldig rabatt. Skriv rabatten som et tall, "
                               "for eksempel 12,5.")
                    .arg(tekst.trimmed()));
    }
    // Leaving a cell without changing its value must not mark the matrix as changed, or
    // ByggHvisUendret() would stop reloading.
    if (m_matrise.verdier[rad][kolonne] != v) {
        m_matrise.verdier[rad][kolonne] = v;
        m_endret = true;
    }
}

void TfrmRabattmatrise::btnLagreClick()
{
    // A cell still being typed in counts: its editor hands the text over on losing
    // the focus.
    ui->btnLagre->setFocus(Qt::OtherFocusReason);
    try {
        Rabattmatrise::Lagre(db(), m_matrise);
    } catch (const std::exception &e) {
        // Nothing of it is stored; the typed values stay in the grid for another try.
        platform::showError(QStringLiteral("Rabattmatrisen ble ikke lagret:\n") +
                            platform::errorText(e));
        return;
    }
    // Reached only after a successful store; after an error the flag keeps its value, so the typed
    // values are still protected from ByggHvisUendret().
    m_endret = false;
    if (platform::askYesNo(QStringLiteral("Data er nå lagret! Er du ferdig å redigere i "
                                          "rabattmatrisen og ønsker å lukke vinduet?")))
        close();
}

int TfrmRabattmatrise::fokusRad() const
{
    const QModelIndex i = ui->tlRabattmatrise->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Gives the matrix column, one less than the grid column. Both no current cell and the column of
// group names give -1.
int TfrmRabattmatrise::fokusKolonne() const
{
    const QModelIndex i = ui->tlRabattmatrise->currentIndex();
    return i.isValid() ? i.column() - 1 : -1;
}

void TfrmRabattmatrise::NullstillKundegruppe()
{
    const int k = fokusKolonne();
    // Also catches the -1 for the name column, where there is no customer group to reset.
    if (k < 0 || k >= m_matrise.kolonner())
        return;
    if (!platform::askYesNo(QStringLiteral("Er du sikker på at du vil nullstille alle rabatter i "
                                           "varegruppeutvalget ditt for rabattavtale ") +
                            m_matrise.kgNavn[k]))
        return;
    // Only the article groups in the matrix are reset, so the filters used when it was built limit
    // what is cleared. The change goes to the database at once, and the rebuild shows it.
    Rabattmatrise::Nullstill(db(), m_matrise.kgIds[k], m_matrise.vgIds);
    ByggMatrise();
}

void TfrmRabattmatrise::VisVarerIVaregruppen()
{
    const int r = fokusRad();
    if (r < 0)
        return;
    TfrmVareSok sok(this);
    sok.setConnection(&db());
    // The search is emptied before the group is set, so that no earlier criteria narrow it.
    // bbtnOKClick() is called before Execute() shows the window.
    sok.btnNyttSokClick();
    sok.SetGroup(m_matrise.vgIds[r], m_matrise.vgNavn[r]);
    sok.InputHasChanged(nullptr);
    sok.bbtnOKClick();
    // Only a look at the group's articles: the one picked is not used.
    sok.Execute(QStringLiteral("va_id"));
}

void TfrmRabattmatrise::MarkerVaregruppeUtgaatt()
{
    const int r = fokusRad();
    if (r < 0)
        return;
    // The row's own group: another group may carry the same name.
    Rabattmatrise::MarkerUtgaatt(db(), m_matrise.vgIds[r]);
    // Read again so that the grid follows the new mark; with the filter for hiding such groups on,
    // the filter is applied anew.
    ByggMatrise();
}
