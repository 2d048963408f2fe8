/*
 * Shows the stock of one article, sVa_id, at other departments and lets the user order it from one
 * of them. The first show and each click on a checkbox run LastGrid, which fills m_rader from the
 * central database or from the shops' databases and gives the model a pointer to it. Sentralstyrt
 * makes that choice anew at each call, and also decides which columns show and whether an order
 * can be started. BestillFraDenneAvdelingen asks for quantity and marking, stores purchase order
 * and line in one transaction, may then mark the work order, and closes the dialog.
 */
#include "frmBeholdninger.h"
#include "ui_frmBeholdninger.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "purchasing/BestillingDataModule.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>

using Beholdninger::Rad;

// Called with the BE_ID of the new purchase order once it is committed; while unset, that step is
// skipped.
std::function<void(int)> TfrmBeholdninger::VisBestilling;
std::function<void()> TfrmBeholdninger::SendBestilling;
// Asked only when iFraModul is 1. No value leaves the proposed marking empty, while an empty
// string gives the text for an order without a registration number.
std::function<std::optional<QString>()> TfrmBeholdninger::VelgDekkRegnr;

namespace {

// Shared by the constructor, which reads the size, and done, which writes it.
const QString kRegKey = QStringLiteral("Windows\\frmBeholdninger");

// The values are the model's column numbers. data aligns the range kBeholdning to kIBest as
// figures, so those three must stay next to each other; kAntall comes last because it serves as
// the column count.
enum Kolonne {
    kRegion,
    kFirma,
    kLager,
    kTelefon,
    kTelefaks,
    kBeholdning,
    kDisponibelt,
    kIBest,
    kLokasjon,
    kHkDisponibelt,
    kVentetInn,
    kAntall
};

QString antall(double v)
{
    return QLocale().toString(v, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// Read-only view of the dialog's rows. It holds no copy, so the vector given to sett must live as
// long as the grid uses the model.
class TfrmBeholdninger::Model : public QAbstractTableModel
{
public:
    explicit Model(QObject *parent) : QAbstractTableModel(parent) {}

    void sett(const QVector<Rad> *rader, bool sentralt, bool disponibelt)
    {
        // The reset makes the grid read everything again, including the headings that depend on
        // the mode. It also drops the current row, which is why LastGrid selects one afterwards.
        beginResetModel();
        m_rader = rader;
        m_sentralt = sentralt;
        m_disponibelt = disponibelt;
        endResetModel();
    }
    int rowCount(const QModelIndex &p = {}) const override
    {
        // Zero below a valid parent, since a table has no child rows, and zero until sett has been
        // called.
        return p.isValid() || !m_rader ? 0 : int(m_rader->size());
    }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : kAntall; }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (s) {
        case kRegion:
            return QStringLiteral("Region");
        case kFirma:
            return QStringLiteral("Firma");
        case kLager:
            return QStringLiteral("Lager");
        case kTelefon:
            return QStringLiteral("Telefon");
        case kTelefaks:
            // Both modes show in_telefax in this column; only the heading differs.
            return m_sentralt ? QStringLiteral("E-post") : QStringLiteral("Telefaks");
        case kBeholdning:
            return QStringLiteral("Beholdning");
        case kDisponibelt:
            return QStringLiteral("Disponibelt");
        case kIBest:
            return QStringLiteral("I Best");
        case kLokasjon:
            return QStringLiteral("Lokasjon");
        // Same heading as kDisponibelt, but the two are not seen together: this column is hidden
        // in shop mode and the other one in central mode.
        case kHkDisponibelt:
            return QStringLiteral("Disponibelt");
        case kVentetInn:
            return QStringLiteral("Ventet inn");
        }
        return {};
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || !m_rader || i.row() >= m_rader->size())
            return {};
        const Rad &r = m_rader->at(i.row());
        // A department that did not answer has no figures to show, not zeros.
        if (role == Qt::DisplayRole && r.SvarerIkke &&
            (i.column() == kBeholdning || i.column() == kDisponibelt || i.column() == kIBest))
            return QString();
        if (role == Qt::DisplayRole) {
            switch (i.column()) {
            case kRegion:
                return r.Region;
            case kFirma:
                return r.in_navn;
            case kLager:
                return r.ku_navn;
            case kTelefon:
                return r.in_telefon;
            case kTelefaks:
                return r.in_telefax;
            case kBeholdning:
                return antall(r.bh_antall);
            case kDisponibelt:
                // Stock less what is on order: 10 in stock with 3 in IOrdre shows 7. Empty unless
                // the availability checkbox was on when the rows were read.
                return m_disponibelt ? antall(r.bh_antall - r.IOrdre) : QString();
            case kIBest:
                return antall(r.IOrdre);
            case kLokasjon:
                return r.bh_lokasjon;
            case kHkDisponibelt:
                // Null means the figure is not known, which is different from 0; the font, colour
                // and alignment below make the same distinction.
                return r.HK_Disponibelt.isNull() ? QStringLiteral("<ukjent>")
                                                 : antall(r.HK_Disponibelt.toDouble());
            case kVentetInn:
                return r.FirstExpectedDeliveryDate.isValid()
                           ? r.FirstExpectedDeliveryDate.toString(QStringLiteral("dd.MM.yyyy"))
                           : QString();
            }
        } else if (role == Qt::TextAlignmentRole) {
            if (i.column() >= kBeholdning && i.column() <= kIBest)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (i.column() == kHkDisponibelt && !r.HK_Disponibelt.isNull())
                return int(Qt::AlignRight | Qt::AlignVCenter);
        } else if (role == Qt::FontRole) {
            // In shop mode the stock figure stands out, bold and 1.3 times the application's size:
            // 10 points becomes 13.
            if (i.column() == kBeholdning && !m_sentralt) {
                QFont f = QApplication::font();
                f.setBold(true);
                f.setPointSizeF(f.pointSizeF() * 1.3);
                return f;
            }
            if (i.column() == kHkDisponibelt && r.HK_Disponibelt.isNull()) {
                QFont f = QApplication::font();
                f.setPointSize(8);
                return f;
            }
        } else if (role == Qt::ForegroundRole) {
            if (i.column() == kHkDisponibelt && r.HK_Disponibelt.isNull())
                return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
        } else if (role == Qt::BackgroundRole) {
            // The selected row keeps the selection's colour over this.
            if (i.column() == kHkDisponibelt && !r.HK_Disponibelt.isNull())
                return QColor(Qt::yellow);
        }
        // An empty value leaves the view to its own default for the role.
        return {};
    }

private:
    const QVector<Rad> *m_rader = nullptr;
    bool m_sentralt = false;
    bool m_disponibelt = false;
};

TfrmBeholdninger::TfrmBeholdninger(QWidget *parent) : QDialog(parent), ui(new Ui::frmBeholdninger)
{
    ui->setupUi(this);
    m_model = new Model(this);
    ui->grdBeholdninger->setModel(m_model);
    ui->grdBeholdninger->verticalHeader()->hide();
    ui->grdBeholdninger->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->grdBeholdninger->horizontalHeader()->setStretchLastSection(true);
    // Grid rows must keep the order of m_rader, because valgtRad uses the grid's row number as an
    // index into it.
    ui->grdBeholdninger->setSortingEnabled(false);

    m_meny = new QMenu(this);
    m_meny->setObjectName(QStringLiteral("pmBeholdninger"));
    m_bestill = m_meny->addAction(QStringLiteral("Bestill fra denne avdelingen"));
    m_bestill->setObjectName(QStringLiteral("pmiBestillFraAvdeling"));
    connect(m_bestill, &QAction::triggered, this,
            [this] { platform::guarded([this] { BestillFraDenneAvdelingen(); }); });
    // For a scroll area such as the grid the position is in the viewport's coordinates, so the
    // viewport does the mapping. Outside central mode there is no menu.
    connect(ui->grdBeholdninger, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) {
                if (Sentralstyrt())
                    m_meny->popup(ui->grdBeholdninger->viewport()->mapToGlobal(p));
            });
    connect(ui->grdBeholdninger, &QAbstractItemView::doubleClicked, this, [this] {
        if (Sentralstyrt())
            platform::guarded([this] { BestillFraDenneAvdelingen(); });
    });
    // clicked comes only from the user, so setting a checkbox from code does not read the stock
    // again.
    for (QCheckBox *cb : {ui->cbKunMedBeholdning, ui->cbVisDisponibelt})
        connect(cb, &QCheckBox::clicked, this,
                [this] { platform::guarded([this] { LastGrid(); }); });
    connect(ui->btnLukk, &QPushButton::clicked, this, &QDialog::reject);

    // The size the user left it at, when it still fits on the desktop.
    const platform::Registry reg;
    const int w = reg.integerOr(kRegKey, QStringLiteral("WindowWidth"), 0);
    const int h = reg.integerOr(kRegKey, QStringLiteral("WindowHeight"), 0);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableGeometry() : QRect();
    // A stored 1200 x 800 is dropped on a 1024 x 768 desktop and the designed size stays, as it
    // does when nothing was stored (0). Without a screen to measure, the stored size is used.
    if (w > 0 && h > 0 && (desk.isNull() || (w <= desk.width() && h <= desk.height())))
        resize(w, h);
}

TfrmBeholdninger::~TfrmBeholdninger()
{
    // The model reads the rows, which go before the grid does.
    ui->grdBeholdninger->setModel(nullptr);
    // Frees only the struct with the pointers; the widgets are children of the dialog and are
    // deleted by its base class.
    delete ui;
}

// Needs both the setting and an open central connection. It is evaluated at each call, so if that
// connection closes, the dialog behaves as in shop mode from the next call on.
bool TfrmBeholdninger::Sentralstyrt() const
{
    return Driftsmodus().UlmaroStyrt && Maindatamodule && Maindatamodule->dbUlmaro &&
           Maindatamodule->dbUlmaro->isOpen();
}

// Shows the columns of the current mode: order, central availability, expected delivery and region
// when centrally managed, else location and warehouse. LastGrid decides afterwards about
// kDisponibelt.
void TfrmBeholdninger::oppsett()
{
    const bool s = Sentralstyrt();
    QTableView *g = ui->grdBeholdninger;
    for (int c : {kIBest, kHkDisponibelt, kVentetInn, kRegion})
        g->setColumnHidden(c, !s);
    for (int c : {kDisponibelt, kLokasjon, kLager})
        g->setColumnHidden(c, s);
    ui->cbVisDisponibelt->setVisible(!s);
    g->setColumnWidth(kFirma, 180);
    g->setColumnWidth(kLager, 150);
}

void TfrmBeholdninger::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set before the reading, so a later show does not start it again even if it failed; a click
    // on a checkbox does.
    if (!m_lastet) {
        m_lastet = true;
        platform::guarded([this] { LastGrid(); });
    }
}

// accept and reject both end here, so the size is stored whichever way the dialog is closed.
void TfrmBeholdninger::done(int r)
{
    platform::Registry reg;
    reg.writeInteger(kRegKey, QStringLiteral("WindowWidth"), width());
    reg.writeInteger(kRegKey, QStringLiteral("WindowHeight"), height());
    QDialog::done(r);
}

// Reads the rows again from scratch. The columns are set up first each time because the mode may
// have changed since the last reading.
void TfrmBeholdninger::LastGrid()
{
    oppsett();
    // The old rows are cleared and the model reset before the message, so the grid does not show
    // another article's stock behind it.
    if (sVa_id.trimmed().isEmpty()) {
        m_rader.clear();
        m_model->sett(&m_rader, Sentralstyrt(), false);
        platform::showMessage(QStringLiteral("Du kan ikke spørre på et tomt varenummer!"));
        return;
    }
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(QStringLiteral("Ingen forbindelse til databasen."));
    TMaindatamodule &m = *Maindatamodule;
    // The server's databases, read once and kept for the rest of the program's run.
    if (!m.qryDatabases->isActive())
        m.qryDatabases->open();
    QStringList databaser;
    for (int i = 0; i < m.qryDatabases->rowCount(); ++i)
        databaser << m.qryDatabases->valueAt(i, m.qryDatabases->field(0)).toString();

    const bool sentralt = Sentralstyrt();
    const bool disponibelt = !sentralt && ui->cbVisDisponibelt->isChecked();
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor even when a reading throws. The block ends before the messages
        // below, so they appear with the normal cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (sentralt) {
            m_rader = Beholdninger::LesSentralt(*m.dbUlmaro, m.dbMain->parameters(), databaser,
                                                sVa_id, ui->cbKunMedBeholdning->isChecked());
        } else {
            Beholdninger::Valg valg;
            valg.kunMedBeholdning = ui->cbKunMedBeholdning->isChecked();
            valg.visDisponibelt = disponibelt;
            m_rader = Beholdninger::LesButikker(m.dbMain->parameters(), databaser, sVa_id, valg);
        }
        m_model->sett(&m_rader, sentralt, disponibelt);
    }
    // The shop's availability column shows only when it was asked for: empty, it reads
    // as nothing available.
    ui->grdBeholdninger->setColumnHidden(kDisponibelt, !disponibelt);
    if (!m_rader.isEmpty())
        ui->grdBeholdninger->selectRow(0);
    // In central mode an empty result is shown as an empty grid without a message.
    if (!sentralt && m_rader.isEmpty())
        platform::showMessage(QStringLiteral(
            "Ingen andre avdelinger/Molvex databaser med beholdninger på denne varen!"));
}

// The current row, else the first one, or -1 when there are no rows. The result is a valid index
// into m_rader only until the next LastGrid.
int TfrmBeholdninger::valgtRad() const
{
    const QModelIndex i = ui->grdBeholdninger->currentIndex();
    return i.isValid() ? i.row() : (m_rader.isEmpty() ? -1 : 0);
}

// Proposes the marking of the purchase order: number and registration of the open work order when
// iFraModul is 0, the answer of VelgDekkRegnr when it is 1, otherwise empty. The user can still
// change it.
QString TfrmBeholdninger::merketekst() const
{
    if (iFraModul == 0) {
        TOrdreDataModule *o = OrdreDataModule;
        if (o && o->tblOrdre && o->tblOrdre->isActive() && !o->tblOrdre->isEmpty())
            return QStringLiteral("Ordrenr.: ") +
                   o->tblOrdre->fieldByName(QStringLiteral("OR_ORDRENUMMER")).asString() +
                   QStringLiteral(" - ") +
                   o->tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString();
        return QString();
    }
    if (iFraModul == 1 && VelgDekkRegnr) {
        if (const std::optional<QString> regnr = VelgDekkRegnr()) {
            return regnr->isEmpty()
                       ? QStringLiteral("Bestilt fra Velg Bil bildet uten angitt regnummer!")
                       : QStringLiteral("Bestilt fra Velg Bil bildet med regnummer: ") + *regnr;
        }
    }
    return QString();
}

// All questions and checks come before the first write, so stopping at any of them leaves nothing
// stored. After the commit the purchase order stands, whatever happens to the steps that follow.
void TfrmBeholdninger::BestillFraDenneAvdelingen()
{
    const int rad = valgtRad();
    if (rad < 0)
        return;
    // A copy, so the steps after the prompts do not depend on m_rader, which LastGrid replaces.
    const Rad r = m_rader.at(rad);
    const int egen = Innstill().IN_AV_KU_ID().intOr(0);
    if (r.ik_ku_id == egen) {
        platform::showMessage(QStringLiteral("Du kan ikke bestille varer fra egen avdeling!"));
        return;
    }
    // An unknown availability does not stop the order; both this check and the one on the quantity
    // apply only to a known figure.
    const bool kjent = !r.HK_Disponibelt.isNull();
    if (kjent && r.HK_Disponibelt.toDouble() < 1) {
        platform::showMessage(QStringLiteral("Varen må være diponibel for å kunne bestille den!"));
        return;
    }
    // The work order is left alone until the purchase order exists: a cancel below
    // must not have turned a quote into an order.
    QString antallTekst = QStringLiteral("4");
    if (!platform::prompts().inputText(QStringLiteral("Bestilling av vare"),
                                       QStringLiteral("Angi antall du vil bestille: "), antallTekst,
                                       false))
        return;
    QString merking = merketekst();
    if (!platform::prompts().inputText(QStringLiteral("Bestilling av vare"),
                                       QStringLiteral("Angi hva bestillingen skal merkes med"),
                                       merking, false))
        return;
    bool ok = false;
    int antall = antallTekst.trimmed().toInt(&ok);
    if (!ok)
        antall = 0;
    // With 3 available, asking for 4 stops here, while 3 goes through.
    if (kjent && antall > r.HK_Disponibelt.toDouble()) {
        platform::showMessage(QStringLiteral(
            "Avdelingen du bestiller fra har ikke nok disponibelt av varen du forsøker å "
            "bestille. Bestillingen avbrytes!"));
        return;
    }
    // Noted before the quantity is raised to 0: an entry of -2 is stored as 0, and the question
    // about sending at the end is left out.
    const bool kanSendes = antall >= 0;
    antall = std::max(antall, 0);

    if (!BestillingDataModule)
        throw platform::Error(QStringLiteral("Bestillingsmodulen er ikke opprettet."));
    TBestillingDataModule &b = *BestillingDataModule;
    platform::Table &best = *b.tblBestilling;
    platform::Table &linje = *b.tblBestillinglinje;
    int beId = 0;
    {
        // The purchase order and its line are stored together or not at all.
        platform::Transaction tx(*Maindatamodule->dbMain);
        try {
            if (!best.isActive())
                best.open();
            best.append();
            best.fieldByName(QStringLiteral("BE_AV_KU_ID")).setValue(egen);
            best.fieldByName(QStringLiteral("BE_LE_ID")).setValue(r.ik_ku_id);
            best.fieldByName(QStringLiteral("BE_FRITEKST")).setValue(merking);
            // Read before post, so append must already have given the row its number. The line,
            // the work order's text and VisBestilling all use it.
            beId = best.fieldByName(QStringLiteral("BE_ID")).asInteger();
            best.post();
            if (!linje.isActive())
                linje.open();
            linje.append();
            linje.fieldByName(QStringLiteral("BL_BE_ID")).setValue(beId);
            linje.fieldByName(QStringLiteral("BL_VA_ID")).setValue(sVa_id);
            linje.fieldByName(QStringLiteral("BL_BESTILT")).setValue(antall);
            linje.post();
            // A new line puts its order in editing (to be saved as a whole): done here.
            best.checkBrowseMode();
            tx.commit();
        } catch (...) {
            // Pending edits are cancelled, the line before its order, so that the datasets can be
            // closed. The rethrow skips the work order and the sending below.
            if (linje.isEditing())
                linje.cancel();
            if (best.isEditing())
                best.cancel();
            // What the datasets hold no longer matches the database after the rollback.
            best.close();
            linje.close();
            throw;
        }
    }

    // Runs after the commit and outside the transaction, so an error here cannot undo the purchase
    // order.
    if (iFraModul == 0) {
        TOrdreDataModule *o = OrdreDataModule;
        if (o && o->tblOrdre && o->tblOrdre->isActive() && !o->tblOrdre->isEmpty()) {
            platform::Dataset &ordre = *o->tblOrdre;
            try {
                ordre.edit();
                // Only status 1 is moved, to 2; a work order in another status keeps it and just
                // gets the text.
                if (ordre.fieldByName(QStringLiteral("OR_STATUS")).asInteger() == 1)
                    ordre.fieldByName(QStringLiteral("OR_STATUS")).setValue(2);
                platform::Field &fri = ordre.fieldByName(QStringLiteral("OR_FRITEKST"));
                // The new text goes on top: for order 1207 the first line ends in "via
                // Bestillingsnr.: 1207" and the earlier text follows on the next line.
                fri.setValue(QStringLiteral("Internbestilt fra: ") + r.in_navn +
                             QStringLiteral(" via Bestillingsnr.: ") + QString::number(beId) +
                             QStringLiteral("\r\n") + fri.asString());
                ordre.post();
            } catch (const std::exception &e) {
                // The purchase order stands; the work order's mark did not get stored.
                platform::showException(e);
            }
        }
    }

    if (VisBestilling)
        VisBestilling(beId);
    // Takes the dialog off the screen before the question about sending. accept is still needed:
    // it sets the result and, through done, stores the size.
    hide();
    // The order of the conditions matters: the user is asked only when there is a handler to send
    // with and the quantity was not negative.
    if (SendBestilling && kanSendes &&
        platform::askYesNo(QStringLiteral("Vil du sende bestillingen med en gang?")))
        SendBestilling();
    accept();
}
