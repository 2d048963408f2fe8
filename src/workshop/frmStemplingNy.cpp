/*
 * Runs a clock-in window with three inputs: employee, job and order. Buttons, grid clicks and
 * scanned digits all write into the same inputs, whose change handlers look the text up and fill a
 * label beside it; an empty label means the input was not recognised. Clocking in or out reads
 * those labels together with m_ordrenr, the employee id kept in m_regler and the job type kept as
 * a property on lJobb, hands them to m_regler, and then clears the inputs. Two settings shape the
 * layout: StempleKnappeJobber chooses job buttons or order lines, and Driftsmodus().UlmaroStyrt
 * reduces the window to employees and non-billable work.
 */
#include "frmStemplingNy.h"
#include "ui_frmStemplingNy.h"

#include "Beskjeder.h"
#include "Stempling.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "shared/SharedDialogs.h"
#include "shared/frmConfirmDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>

namespace {

// The literals hold Norwegian letters such as Ø and å, so they must be decoded as UTF-8; Latin-1
// would garble them.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Throws rather than returning a null connection. The constructor calls it in its initialiser
// list, so without a database the dialog is never constructed.
platform::Connection &db()
{
    if (!Maindatamodule || !Maindatamodule->dbMain)
        throw platform::Error(S("Ingen forbindelse til databasen."));
    return *Maindatamodule->dbMain;
}

// showEvent reads the window size and state under this key and done writes them back.
const char *const kRegistryKey = "Windows\\frmStemplingNy";
// How long the employee input must stay unchanged before the employee counts as chosen:
// a scanner types digit by digit.
const int kAvklarMs = 600;
// The same number is written out in kQryOpneOrdrer and the two must stay equal. An order with
// appointment 57 today gets dagensavt 100000000057, above the limit, while order 12345 without one
// keeps 12345, below it.
const qint64 kDagensAvt = 100000000000LL;

// The employees shown at the clock, each with its open entry (the latest, should there be
// more) and that entry's article.
const char *const kQryAnsatt =
    "select a.an_id, a.an_navn, s.st_start, s.st_va_id, s.st_or_id, a.an_ra_id, v.va_navn "
    "from ansatt a "
    "left join lateral (select st_start, st_va_id, st_or_id from stempling "
    "  where st_an_id = a.an_id and st_stopp is null order by st_start desc, st_id desc "
    "  limit 1) s on true "
    "left join vare v on v.va_id = s.st_va_id "
    "where coalesce(a.an_sluttet, 0) = 0 "
    "  and (a.an_stempling = 1 or coalesce(a.an_kode, '') <> '') "
    "  and (:ra::int is null or a.an_ra_id = :ra::int) "
    "order by a.an_navn";
// lagJobbKnapper reads the columns by position: article number, article name, button text. The
// three job queries must keep that order.
const char *const kQryArbVarer =
    "select v.va_id, v.va_navn, m.mo_navn from monteringsvare m join vare v on v.va_id = m.mo_va_id "
    "where m.mo_vis_stempling = 1 and upper(v.va_enhet::text) in ('TIM', 'TIMER') "
    "order by m.mo_nr, v.va_prisut";
const char *const kQryJobber =
    "select v.va_id, v.va_navn, m.mo_navn from monteringsvare m join vare v on v.va_id = m.mo_va_id "
    "where m.mo_vis_stempling = 1 and upper(v.va_enhet::text) = 'STK' "
    "order by m.mo_nr, v.va_prisut";
// These articles have no row in monteringsvare to take a button text from, so the third column is
// null and the button falls back to the article name.
const char *const kQryJobbIkkeFakt =
    "select v.va_id, v.va_navn, null::text from vare v where upper(v.va_enhet::text) = 'INT' "
    "order by v.va_navn, v.va_prisut";

// Orders with an appointment today come first, the latest appointment first.
const char *const kQryOpneOrdrer =
    "select o.or_id, o.or_ordrenummer, o.or_bilregnr, k.ku_navn, "
    "  coalesce((select max(ab.ab_id) from avtalebok ab join ansatt a on a.an_id = ab.ab_an_id "
    "    where ab.ab_or_id = o.or_id and ab.ab_fra >= :idag and ab.ab_fra < :imorgen "
    "      and upper(a.an_navn::text) not like 'VENTEORDRE%' "
    "      and upper(a.an_navn::text) not like 'OPPFØLGING%')::bigint + 100000000000, "
    "    o.or_ordrenummer::bigint) as dagensavt "
    "from ordre o left join kunde k on k.ku_id = o.or_bileier_id "
    "where o.or_status < 3 and o.or_ordrenummer is not null "
    "order by dagensavt desc, o.or_ordrenummer";

// The order list shows today's appointments on the info colour, the rest on money green.
class OrdreModell : public platform::DatasetModel
{
public:
    OrdreModell(platform::DataSource *ds, platform::Query *q, QObject *parent)
        : platform::DatasetModel(ds, parent), m_q(q)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the order number and registration columns are coloured; the customer column and the
        // other roles go to the base model.
        if (role == Qt::BackgroundRole && index.isValid() && index.column() < 2) {
            const platform::Field *f = m_q->findField(QStringLiteral("dagensavt"));
            if (!f)
                return {};
            const qint64 v = m_q->valueAt(index.row(), *f).toLongLong();
            if (v > kDagensAvt)
                return QPalette().color(QPalette::ToolTipBase);
            return QColor(0xC0, 0xDC, 0xC0);
        }
        return platform::DatasetModel::data(index, role);
    }

private:
    // Borrowed from the dialog, which creates it. It must be the query behind the data source
    // given to the constructor, since rows are looked up in it by the model's row number.
    platform::Query *m_q;
};

// Deletes only direct children marked with the stemplingsknapp property, so other widgets placed
// in the same group survive a rebuild. Code that creates such buttons must set the property, or
// they pile up.
void tomKnapper(QWidget *eier)
{
    const auto knapper = eier->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton *b : knapper)
        if (b->property("stemplingsknapp").toBool())
            delete b;
}

} // namespace

TfrmStemplingNy::TfrmStemplingNy(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmStemplingNy), m_regler(std::make_unique<TStempling>(db()))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStemplingNy"));
    // The tag property is the job type: 0 non-billable, 1 hours, 2 fixed price. JobbType reads it
    // back when clocking in.
    ui->lJobb->setProperty("tag", 0);

    qryOpneOrdrer = new platform::Query(&db(), this);
    qryOpneOrdrer->setObjectName(QStringLiteral("qryOpneOrdrer"));
    qryOpneOrdrer->setSql(QString::fromUtf8(kQryOpneOrdrer));
    qryOpneOrdrer->setReadOnly(true);
    // The labels are set in afterOpen because lastOrdrer closes and reopens the query; each
    // opening gives the grid its headings again.
    qryOpneOrdrer->afterOpen = [](platform::Dataset &ds) {
        const std::pair<const char *, const char *> labels[] = {
            {"or_ordrenummer", "Ordrenr."}, {"or_bilregnr", "Regnr."}, {"ku_navn", "Kunde"}};
        for (const auto &[name, label] : labels)
            if (platform::Field *f = ds.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(S(label));
    };
    dsOpneOrdrer = new platform::DataSource(qryOpneOrdrer, this);
    m_ordreModell = new OrdreModell(dsOpneOrdrer, qryOpneOrdrer, this);
    m_ordreModell->setColumns({QStringLiteral("or_ordrenummer"), QStringLiteral("or_bilregnr"),
                               QStringLiteral("ku_navn")});
    ui->dbgOrdrer->setModel(m_ordreModell);
    ui->dbgOrdrer->verticalHeader()->hide();
    ui->dbgOrdrer->horizontalHeader()->setStretchLastSection(true);

    qryOrdrelinje = new platform::Query(&db(), this);
    qryOrdrelinje->setObjectName(QStringLiteral("qryOrdrelinje"));
    qryOrdrelinje->setSql(
        QStringLiteral("select ol_va_id, ol_navn from ordrelinje where ol_or_id = :or_id"));
    qryOrdrelinje->setReadOnly(true);
    qryOrdrelinje->afterOpen = [](platform::Dataset &ds) {
        if (platform::Field *f = ds.findField(QStringLiteral("ol_va_id")))
            f->setDisplayLabel(S("Varenr."));
        if (platform::Field *f = ds.findField(QStringLiteral("ol_navn")))
            f->setDisplayLabel(S("Tekst"));
    };
    dsOrdrelinje = new platform::DataSource(qryOrdrelinje, this);
    m_linjeModell = new platform::DatasetModel(dsOrdrelinje, this);
    m_linjeModell->setColumns({QStringLiteral("ol_va_id"), QStringLiteral("ol_navn")});
    ui->dbgOrdrelinje->setModel(m_linjeModell);
    ui->dbgOrdrelinje->verticalHeader()->hide();
    ui->dbgOrdrelinje->horizontalHeader()->setStretchLastSection(true);

    tLoadAnsatt = new QTimer(this);
    tLoadAnsatt->setObjectName(QStringLiteral("tLoadAnsatt"));
    // Refreshes the lists every 30 seconds, but oppdaterTimer lets it run only while the three
    // inputs are empty.
    tLoadAnsatt->setInterval(30000);
    connect(tLoadAnsatt, &QTimer::timeout, this,
            [this] { platform::guarded([this] { tLoadAnsattTimer(); }); });
    // Restarted when an edit finds an employee and stopped at the start of each edit, so it fires
    // only after the digits have stopped coming.
    m_avklar = new QTimer(this);
    m_avklar->setSingleShot(true);
    connect(m_avklar, &QTimer::timeout, this,
            [this] { platform::guarded([this] { ansattAvklart(); }); });
    // Same idea for the job input: the focus moves to the order once a recognised article has
    // stood unchanged.
    m_jobbAvklar = new QTimer(this);
    m_jobbAvklar->setSingleShot(true);
    connect(m_jobbAvklar, &QTimer::timeout, this, [this] {
        if (!ui->lJobb->text().isEmpty())
            ui->edOrdre->setFocus();
    });

    connect(ui->edAnsatt, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { edAnsattChange(); }); });
    // Enter settles the employee at once. The timer is stopped first so that it does not settle
    // the same input a second time.
    connect(ui->edAnsatt, &QLineEdit::returnPressed, this, [this] {
        platform::guarded([this] {
            m_avklar->stop();
            ansattAvklart();
        });
    });
    connect(ui->edJobb, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { edJobbChange(); }); });
    connect(ui->edJobb, &QLineEdit::returnPressed, this, [this] {
        m_jobbAvklar->stop();
        if (!ui->lJobb->text().isEmpty())
            ui->edOrdre->setFocus();
    });
    connect(ui->edOrdre, &QLineEdit::textChanged, this,
            [this] { platform::guarded([this] { edOrdreChange(); }); });
    // Selecting the text after Enter lets the next scanned number replace the old one instead of
    // being appended to it.
    connect(ui->edOrdre, &QLineEdit::returnPressed, ui->edOrdre, &QLineEdit::selectAll);
    connect(ui->btnStempleInn, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnStempleInnClick(); }); });
    connect(ui->btnFerdigForDagen, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnFerdigForDagenClick(); }); });
    // The click only fills in the order number; edOrdreChange then does the lookup, just as for a
    // typed number.
    connect(ui->dbgOrdrer, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        platform::guarded([&] {
            if (!i.isValid())
                return;
            const platform::Field &f = qryOpneOrdrer->fieldByName(QStringLiteral("or_ordrenummer"));
            ui->edOrdre->setText(qryOpneOrdrer->valueAt(i.row(), f).toString());
        });
    });
    connect(ui->dbgOrdrelinje, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        platform::guarded([&] {
            if (!i.isValid())
                return;
            const QString va = qryOrdrelinje->valueAt(
                i.row(), qryOrdrelinje->fieldByName(QStringLiteral("ol_va_id"))).toString();
            const QString navn = qryOrdrelinje->valueAt(
                i.row(), qryOrdrelinje->fieldByName(QStringLiteral("ol_navn"))).toString();
            // The article number must be set first: it triggers edJobbChange, which clears lJobb
            // and resets the job type. The line's own text and type 2 are written afterwards so
            // that they win.
            ui->edJobb->setText(va);
            ui->lJobb->setText(navn);
            // A line of the order is booked as fixed price: its quantity is the order's.
            ui->lJobb->setProperty("tag", 2);
        });
    });
    // activated fires for the user's choice only, not for setCurrentIndex, so the button that
    // removes the filter has to reset m_raId and rebuild the employees itself.
    connect(ui->lcAvdeling, &QComboBox::activated, this, [this] {
        platform::guarded([this] {
            // The blank first entry carries no data, which gives -1, meaning employees from every
            // department.
            m_raId = ui->lcAvdeling->currentData().isValid() ? ui->lcAvdeling->currentData().toInt()
                                                             : -1;
            LagAnsattKnapper();
        });
    });
    connect(ui->btnFjernAvdeling, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            ui->lcAvdeling->setCurrentIndex(0);
            m_raId = -1;
            LagAnsattKnapper();
        });
    });
    ui->lcAvdeling->installEventFilter(this);

    if (Driftsmodus().UlmaroStyrt) {
        // Centrally managed: the employees scan their code and pick the kind of work.
        for (QWidget *w : {static_cast<QWidget *>(ui->gbTimevarer),
                           static_cast<QWidget *>(ui->gbFastpris), ui->pnlOrdre, ui->pnlOrdreScan,
                           ui->pnlJobbScan, ui->pnlAvdeling})
            w->hide();
        ui->gbAnsatte->setTitle(S(" Ansatte på jobb "));
        ui->gbIkkeFakt->setTitle(S(" Jobb type "));
        ui->gbIkkeFakt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    platform::guarded([this] { lastAvdelinger(); });
}

TfrmStemplingNy::~TfrmStemplingNy()
{
    delete ui;
}

// edAnsattChange sets this to -1 on every edit and to an id only when the lookup finds an
// employee.
int TfrmStemplingNy::iLastUsedAnId() const
{
    return m_regler->iLastUsedAnId;
}

int TfrmStemplingNy::JobbType() const
{
    return ui->lJobb->property("tag").toInt();
}

// Uses isHidden rather than isVisible, because a child widget is not visible before its window is
// shown even when the panel is meant to be there.
bool TfrmStemplingNy::AvdelingsfilterVist() const
{
    return !ui->pnlAvdeling->isHidden();
}

// Accepts ASCII digits only, not digits of other scripts. Empty text also gives true, so callers
// test for it themselves.
bool TfrmStemplingNy::KunSiffer(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Fills the department filter with a blank entry followed by the active departments. The panel
// appears only with two or more of them, since one department leaves nothing to filter.
void TfrmStemplingNy::lastAvdelinger()
{
    ui->lcAvdeling->clear();
    ui->lcAvdeling->addItem(QString());
    QSqlQuery q = db().exec(
        QStringLiteral("select ra_id, ra_navn from regnskapsavdeling where ra_aktiv = 1 "
                       "order by ra_navn"));
    int n = 0;
    while (q.next()) {
        ui->lcAvdeling->addItem(q.value(1).toString(), q.value(0));
        ++n;
    }
    ui->pnlAvdeling->setVisible(n > 1 && !Driftsmodus().UlmaroStyrt);
}

// Lets the Delete key in the department list do the same as the remove button. Returning true
// keeps the key from reaching the combo box.
bool TfrmStemplingNy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lcAvdeling && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        ui->btnFjernAvdeling->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Zero or a negative number empties the input. The text change runs edOrdreChange, which finds the
// order and sets m_orId and m_ordrenr.
void TfrmStemplingNy::VelgOrdre(int ordrenr)
{
    ui->edOrdre->setText(ordrenr > 0 ? QString::number(ordrenr) : QString());
}

void TfrmStemplingNy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_vist)
        return;
    // Set before the work below, so the set-up is done once even if it fails, and so that
    // resizeEvent starts to react to the resize a few lines further down.
    m_vist = true;
    platform::guarded([this] {
        platform::Registry reg;
        const QString key = QString::fromLatin1(kRegistryKey);
        const QRect desk = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
        const int w = reg.integerOr(key, QStringLiteral("WindowWidth"), 1024);
        const int h = reg.integerOr(key, QStringLiteral("WindowHeight"), 730);
        // A saved size is used only if it fits the present screen: a width of 1900 saved on a
        // large screen is ignored on one 1366 wide.
        if (!isMaximized() && w <= desk.width() && h <= desk.height())
            resize(w, h);
        // The value 2 is what done writes for a maximised window.
        if (reg.integerOr(key, QStringLiteral("WindowState"), 0) == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
        if (isMaximized()) {
            // Without a window manager to honour it the request leaves the normal box: the
            // clock then takes the desktop.
            QTimer::singleShot(0, this, [this] {
                // Runs from the event loop, after the maximise request has been sent. On a 1920
                // wide area a frame narrower than 1728 counts as not maximised and is given the
                // whole area.
                const QRect area = screen() ? screen()->availableGeometry() : QRect();
                if (isVisible() && isMaximized() && area.isValid() &&
                    frameGeometry().width() < area.width() * 9 / 10)
                    setGeometry(area);
            });
        }
        // The layout comes first, because it also fills in the employee and job buttons. The timer
        // is considered last, when an order filled in beforehand already counts as input.
        SettOppJobbvisning();
        lastOrdrer();
        oppdaterTimer();
        // When the window was opened from an order and the number is filled in, the focus is left
        // alone.
        if (ui->edOrdre->text().isEmpty() || !FraOrdre)
            ui->edAnsatt->setFocus();
    });
}

// Button positions are computed from the group sizes, so a resize rebuilds them, which also
// queries the database. Before the first show there is nothing to place; showEvent does it.
void TfrmStemplingNy::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_vist)
        platform::guarded([this] { SettOppJobbvisning(); });
}

// QDialog sends accept, reject and closing the window through here, so the size is saved whichever
// way the dialog ends.
void TfrmStemplingNy::done(int r)
{
    platform::guarded([this] {
        platform::Registry reg;
        const QString key = QString::fromLatin1(kRegistryKey);
        reg.writeInteger(key, QStringLiteral("WindowState"), isMaximized() ? 2 : 0);
        // A maximised window leaves the saved width and height untouched, so the last normal size
        // is still there next time.
        if (!isMaximized()) {
            reg.writeInteger(key, QStringLiteral("WindowWidth"), width());
            reg.writeInteger(key, QStringLiteral("WindowHeight"), height());
        }
    });
    tLoadAnsatt->stop();
    m_avklar->stop();
    QDialog::done(r);
}

// Applies the two layout settings and then rebuilds the buttons. Visibility and sizes have to be
// settled before the buttons are made, as their positions are calculated from the group sizes.
void TfrmStemplingNy::SettOppJobbvisning()
{
    const bool sentral = Driftsmodus().UlmaroStyrt;
    const bool knapper = StempleKnappeJobber;
    ui->gbTimevarer->setVisible(knapper && !sentral);
    ui->gbFastpris->setVisible(knapper && !sentral);
    ui->gbOrdrelinjer->setVisible(!knapper && !sentral);
    ui->dbgOrdrelinje->setVisible(!ui->edOrdre->text().isEmpty() && m_orId > 0);
    ui->pnlHjelp->setVisible(knapper);
    // The order panel stands beside the employees in the order-lines layout, on the right
    // of the jobs otherwise.
    const int ordrePlass = ui->layBody->indexOf(ui->pnlOrdre);
    const int onsket = knapper ? 2 : 0;
    if (ordrePlass != onsket) {
        ui->layBody->removeWidget(ui->pnlOrdre);
        ui->layBody->insertWidget(onsket, ui->pnlOrdre);
        // Only pnlJobber gets a stretch, so it takes the spare width while its neighbours keep
        // theirs. The move changes the positions, so the stretches are set again for the whole
        // row.
        for (int i = 0; i < ui->layBody->count(); ++i)
            ui->layBody->setStretch(i, ui->layBody->itemAt(i)->widget() == ui->pnlJobber ? 1 : 0);
    }
    if (!knapper) {
        ui->gbAnsatte->setFixedWidth(280);
        ui->pnlOrdre->setFixedWidth(280);
    }
    // The non-billable group takes the rows its buttons need; the hour and fixed-price
    // groups share what is left.
    if (!sentral) {
        // The floor of 300 gives a usable row calculation while the panel is still narrower than
        // that.
        const int bredde = std::max(ui->pnlJobber->width(), 300);
        const int antall = db().scalar(QStringLiteral("select count(*) from vare where "
                                                      "upper(va_enhet::text) = 'INT'"))
                               .toInt();
        // With a width of 700 the buttons are 200 wide, so 692 / 202 gives 3 per row. Seven
        // articles then need (7 + 2) / 3 = 3 rows and a height of 24 + 3 * 43 = 153. No articles
        // still give one row, and more than nine do not raise the height further.
        const int perRad = std::max(1, (bredde - 8) / (KnappBredde(bredde, 0) + 2));
        const int rader = std::clamp((antall + perRad - 1) / perRad, 1, 3);
        ui->gbIkkeFakt->setFixedHeight(24 + rader * 43);
    }
    // Makes the new visibility and fixed sizes take effect now. Without it the job buttons would
    // be placed by the groups' old width and height.
    layout()->activate();
    LagAnsattKnapper();
    LagIkkeFakturerbareKnapper();
    if (knapper && !sentral) {
        LagTimevareKnapper();
        LagFastprisKnapper();
    }
}

// Deletes and recreates the employee buttons from the database, so button pointers must not be
// kept across a call. Each button has the name on its first line and, for an employee who is
// clocked in, the open entry on the second.
void TfrmStemplingNy::LagAnsattKnapper()
{
    tomKnapper(ui->wAnsatte);
    const bool sentral = Driftsmodus().UlmaroStyrt;
    // A null department switches the filter in the query off.
    QSqlQuery q = db().exec(QString::fromUtf8(kQryAnsatt),
                            {{QStringLiteral("ra"), m_raId > 0 ? QVariant(m_raId) : QVariant()}});
    int y = 0;
    while (q.next()) {
        const int anId = q.value(0).toInt();
        const QString navn = q.value(1).toString().trimmed();
        const QDateTime start = q.value(2).toDateTime();
        const bool inne = !q.value(2).isNull();
        // Under central management the list shows only those who are clocked in; the others
        // identify themselves by code.
        if (sentral && !inne)
            continue;
        QString tekst = navn;
        if (inne) {
            tekst += QLatin1Char('\n') + start.toString(QStringLiteral("hh:mm")) +
                     QStringLiteral(" - ");
            // The second line is start time, article and order, or the article's name under
            // central management. The name must stay alone on the first line, because
            // AnsattKnappClick and OppdaterAnsattKnapp cut the text at the line break.
            tekst += sentral ? q.value(6).toString()
                             : q.value(3).toString() + QStringLiteral(" - ") + q.value(4).toString();
        }
        auto *b = new QPushButton(tekst, ui->wAnsatte);
        // OppdaterAnsattKnapp finds the button by this name.
        b->setObjectName(QStringLiteral("btnAnsatt%1").arg(anId));
        b->setProperty("stemplingsknapp", true);
        b->setProperty("tag", anId);
        b->setToolTip(QString::number(anId) + QStringLiteral(" - ") + navn);
        // Keeps Enter, which a scanner may send, from pressing a button; the no-focus policy below
        // keeps the typing in the inputs after a mouse click.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(0, y, 262, 40);
        b->show();
        connect(b, &QPushButton::clicked, this,
                [this, b] { platform::guarded([&] { AnsattKnappClick(b); }); });
        y += 43;
    }
    // The buttons are not in a layout, so the widget holding them is sized by hand: three
    // employees give a height of 129, none gives 40.
    ui->wAnsatte->resize(266, std::max(y, 40));
}

// A third of the group less 10, held between a minimum and 200. A group 540 wide gives 170, which
// fixed-price buttons raise to their minimum of 180; a group 900 wide gives 200.
int TfrmStemplingNy::KnappBredde(int gruppeBredde, int jobbType)
{
    const int b = gruppeBredde / 3 - 10;
    if (b > 200)
        return 200;
    const int minst = jobbType == 2 ? 180 : 150;
    return b < minst ? minst : b;
}

// Places buttons from left to right in rows 43 apart. In a group 500 wide with job type 0 the
// width is 156, so buttons start at 6, 164 and 322; a fourth would end at 636, past 496, and moves
// down if the group is at least 103 high. When there is no room for another row, the rest continue
// to the right on the last one.
QVector<QRect> TfrmStemplingNy::KnappPlassering(int antall, int gruppeBredde, int gruppeHoyde,
                                                int jobbType)
{
    const int bredde = KnappBredde(gruppeBredde, jobbType);
    const int venstre = 6;
    int x = venstre;
    int y = 20;
    QVector<QRect> ut;
    for (int i = 0; i < antall; ++i) {
        // A new row when this button would stick out and the group has room for a row.
        if (x > venstre && x + bredde > gruppeBredde - 4 && y + 43 + 40 <= gruppeHoyde) {
            x = venstre;
            y += 43;
        }
        ut << QRect(x, y, bredde, 40);
        x += bredde + 2;
    }
    return ut;
}

// Expects article number, article name and an optional button text as the first three columns of
// the query. The rows are collected before any button is made, because the placement needs their
// number.
void TfrmStemplingNy::lagJobbKnapper(QGroupBox *gruppe, const QString &sql, int jobbType)
{
    tomKnapper(gruppe);
    struct Jobb
    {
        QString va, navn;
    };
    QVector<Jobb> jobber;
    {
        QSqlQuery q = db().exec(sql);
        while (q.next()) {
            // A blank button text gives way to the article's name.
            const QString knapp = q.value(2).toString().trimmed();
            jobber.push_back({q.value(0).toString(),
                              (knapp.isEmpty() ? q.value(1).toString() : knapp).trimmed()});
        }
    }
    const QVector<QRect> plass =
        KnappPlassering(int(jobber.size()), gruppe->width(), gruppe->height(), jobbType);
    QFont font(QStringLiteral("Arial Narrow"), 11);
    const QColor farge = jobbType == 1   ? QColor(Qt::red)
                         : jobbType == 0 ? QColor(0, 128, 0)
                                         : palette().color(QPalette::Highlight);
    for (int i = 0; i < jobber.size(); ++i) {
        const Jobb &j = jobber.at(i);
        // The button shows at most 25 characters; the hjelp property keeps the whole text, which
        // JobbKnappClick puts in lJobb.
        auto *b = new QPushButton(j.navn.left(25), gruppe);
        b->setObjectName(QStringLiteral("btnJobb%1_%2").arg(jobbType).arg(i));
        b->setProperty("stemplingsknapp", true);
        b->setProperty("tag", jobbType);
        b->setProperty("varenr", j.va);
        b->setProperty("hjelp", j.navn);
        b->setToolTip(j.va);
        b->setFont(font);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, farge);
        b->setPalette(p);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(plass.at(i));
        b->show();
        connect(b, &QPushButton::clicked, this,
                [this, b] { platform::guarded([&] { JobbKnappClick(b); }); });
    }
}

void TfrmStemplingNy::LagTimevareKnapper()
{
    lagJobbKnapper(ui->gbTimevarer, QString::fromUtf8(kQryArbVarer), 1);
}

void TfrmStemplingNy::LagFastprisKnapper()
{
    lagJobbKnapper(ui->gbFastpris, QString::fromUtf8(kQryJobber), 2);
}

void TfrmStemplingNy::LagIkkeFakturerbareKnapper()
{
    lagJobbKnapper(ui->gbIkkeFakt, QString::fromUtf8(kQryJobbIkkeFakt), 0);
}

void TfrmStemplingNy::AnsattKnappClick(QPushButton *knapp)
{
    const int anId = knapp->property("tag").toInt();
    // edAnsattChange searches by an_kode under central management and by an_id otherwise, so the
    // id is translated to the code here to be found again.
    QString inn = QString::number(anId);
    if (Driftsmodus().UlmaroStyrt)
        inn = db().scalar(QStringLiteral("select an_kode from ansatt where an_id = :an"),
                          {{QStringLiteral("an"), anId}})
                  .toString()
                  .trimmed();
    // Setting the text runs edAnsattChange, which looks the employee up and starts the settling
    // timer that is stopped below.
    ui->edAnsatt->setText(inn);
    ui->lAnsatt->setText(knapp->text().section(QLatin1Char('\n'), 0, 0));
    // Chosen by a button: the employee is settled at once.
    m_avklar->stop();
    ansattAvklart();
    // The rules are called only if the lookup accepted this very employee; otherwise the id in
    // m_regler is -1.
    if (m_regler->iLastUsedAnId == anId)
        m_regler->AnsattKnappClick(anId, ui->lAnsatt->text());
    if (Driftsmodus().UlmaroStyrt)
        LagAnsattKnapper();
}

void TfrmStemplingNy::JobbKnappClick(QPushButton *knapp)
{
    // Stored before the text is set, because edJobbChange gives lJobb the type of the last job
    // button.
    m_sisteJobbType = knapp->property("tag").toInt();
    ui->edJobb->setText(knapp->property("varenr").toString());
    // Written after edJobbChange has put the article's name there, so the button's text wins. The
    // type is set again because the same article chosen twice raises no text change, and an order
    // line may have set it to 2 in between.
    ui->lJobb->setText(knapp->property("hjelp").toString());
    ui->lJobb->setProperty("tag", m_sisteJobbType);
    m_jobbAvklar->stop();
    if (!ui->lJobb->text().isEmpty())
        ui->edOrdre->setFocus();
}

// Stops the refresh as soon as an input holds text, so the lists are not rebuilt in the middle of
// a choice. A running timer is left alone, since starting it again would begin the 30 seconds
// anew.
void TfrmStemplingNy::oppdaterTimer()
{
    const bool tomme = ui->edAnsatt->text().isEmpty() && ui->edJobb->text().isEmpty() &&
                       ui->edOrdre->text().isEmpty();
    if (!tomme)
        tLoadAnsatt->stop();
    else if (!tLoadAnsatt->isActive())
        tLoadAnsatt->start();
}

// Forgets the previous employee before looking up the new text, so a failed lookup cannot leave
// the old one to be clocked.
void TfrmStemplingNy::edAnsattChange()
{
    oppdaterTimer();
    m_avklar->stop();
    // New input lets the messages be shown again, even for the same employee.
    m_meldingerVist = -1;
    const QString inn = ui->edAnsatt->text();
    m_regler->iLastUsedAnId = -1;
    ui->lAnsatt->clear();
    if (inn.isEmpty())
        return;
    // One character that is not a digit empties the whole input. Clearing it runs this method
    // again with empty text.
    if (!KunSiffer(inn)) {
        ui->edAnsatt->clear();
        return;
    }
    // An id above 2147483647 does not fit an int, so 3000000000 is searched for as -1 instead.
    QSqlQuery q = Driftsmodus().UlmaroStyrt
                      ? db().exec(QStringLiteral("select an_navn, an_id from ansatt where "
                                                 "coalesce(an_sluttet, 0) = 0 and an_kode = :kode"),
                                  {{QStringLiteral("kode"), inn}})
                      : db().exec(QStringLiteral("select an_navn, an_id from ansatt where "
                                                 "an_stempling = 1 and coalesce(an_sluttet, 0) = 0 "
                                                 "and an_id = :an"),
                                  {{QStringLiteral("an"), inn.toLongLong() > 2147483647
                                                              ? QVariant(-1)
                                                              : QVariant(inn.toInt())}});
    if (!q.next())
        return;
    // While 123 is typed, 1 and 12 may each match an employee too. The match is shown at once, but
    // only the one that remains until the timer fires is acted on.
    ui->lAnsatt->setText(q.value(0).toString().trimmed());
    m_regler->iLastUsedAnId = q.value(1).toInt();
    q.finish();
    // The scanner may still be typing: the rest waits until the input has settled.
    m_avklar->start(std::max(0, int(kAvklarMs * platform::Pause::scale())));
}

// The employee in the input is the one meant: the focus moves on and the messages left
// for the employee are shown, once.
void TfrmStemplingNy::ansattAvklart()
{
    // Reached from the timer, from Enter and from an employee button. Without a recognised
    // employee it does nothing, so Enter on an unknown number leaves the focus where it is.
    const int anId = m_regler->iLastUsedAnId;
    if (anId < 1 || ui->lAnsatt->text().isEmpty())
        return;
    if (!StempleKnappeJobber) {
        lastOrdrer();
        ui->edOrdre->setFocus();
    } else {
        ui->edJobb->setFocus();
        ui->edJobb->selectAll();
    }
    if (m_meldingerVist == anId)
        return;
    // Set before the messages are shown, so that another settling of the same employee while they
    // are up does not show them twice.
    m_meldingerVist = anId;
    visMeldinger(anId);
}

void TfrmStemplingNy::visMeldinger(int anId)
{
    // Whoever stands at the clock sees the messages: the clock has no sign-in. A failure
    // here must not stop the clocking.
    try {
        platform::Connection &c = db();
        QVector<TBeskjed> rows;
        // In PostgreSQL a failed statement spoils the open transaction; the savepoint confines
        // such a failure to this read.
        platform::withSavepoint(c, [&] { rows = Beskjeder::Uleste(c, anId); });
        for (const TBeskjed &m : rows) {
            bool bekreftet = false;
            {
                TfrmConfirmDialog dlg(this);
                bekreftet = dlg.Execute(S("Bekreft melding?"), Beskjeder::Tekst(m), QString(),
                                        mrNone, TMsgDlgType::mtInformation, true, true, false);
            }
            // A message that is not confirmed is not marked as read.
            if (bekreftet)
                Beskjeder::MarkerLest(c, m.id);
        }
    } catch (const platform::SilentAbort &) {
    } catch (const std::exception &e) {
        // Writing to the log may fail as well, and that must not stop the clocking either.
        try {
            SharedDialogs::WriteToErrorLog(platform::errorText(e));
        } catch (const std::exception &) {
        }
    }
}

void TfrmStemplingNy::edJobbChange()
{
    oppdaterTimer();
    m_jobbAvklar->stop();
    const QString inn = ui->edJobb->text().trimmed();
    ui->lJobb->clear();
    // A typed or scanned job is of the kind of the last job button pressed.
    ui->lJobb->setProperty("tag", m_sisteJobbType);
    if (inn.isEmpty())
        return;
    const QVariantMap p{{QStringLiteral("va"), inn}};
    // The article number is tried first and va_id2 only when it finds nothing. The citext casts
    // make upper and lower case equal.
    QVariant navn = db().scalar(
        QStringLiteral("select va_navn from vare where va_id = :va::citext"), p);
    if (!navn.isValid())
        navn = db().scalar(
            QStringLiteral("select va_navn from vare where va_id2 = :va::citext limit 1"), p);
    if (!navn.isValid())
        return;
    // A filled label marks the article as recognised; btnStempleInnClick passes on an empty
    // article number while it is empty.
    ui->lJobb->setText(navn.toString().trimmed());
    m_jobbAvklar->start(std::max(0, int(kAvklarMs * platform::Pause::scale())));
    if (StempleKnappeJobber)
        lastOrdrer();
}

void TfrmStemplingNy::edOrdreChange()
{
    oppdaterTimer();
    const QString inn = ui->edOrdre->text();
    ui->lOrdre->clear();
    // Both are reset before the lookup, so an unknown or half-typed number never keeps the
    // previous order.
    m_ordrenr = -1;
    m_orId = -1;
    if (!KunSiffer(inn)) {
        ui->edOrdre->clear();
        return;
    }
    // At most nine digits are looked up: 999999999 fits an int, while ten digits may not.
    if (!inn.isEmpty() && inn.size() < 10) {
        QSqlQuery q = db().exec(
            QStringLiteral("select o.or_id, o.or_ordrenummer, k.ku_navn from ordre o "
                           "left join kunde k on k.ku_id = o.or_bileier_id where o.or_status < 3 "
                           "and o.or_ordrenummer is not null and o.or_ordrenummer = :nr"),
            {{QStringLiteral("nr"), inn.toInt()}});
        if (q.next()) {
            m_orId = q.value(0).toInt();
            m_ordrenr = q.value(1).toInt();
            ui->lOrdre->setText(q.value(2).toString().trimmed());
            // An order without a customer name shows its number instead, because
            // btnStempleInnClick takes an empty label to mean no order.
            if (ui->lOrdre->text().isEmpty())
                ui->lOrdre->setText(QString::number(m_ordrenr));
        }
    }
    if (!StempleKnappeJobber)
        visOrdrelinjer();
}

// Selects the current order in the order list, if it is there, and loads its lines. Without an
// order m_orId is -1 and the line grid is hidden.
void TfrmStemplingNy::visOrdrelinjer()
{
    if (qryOpneOrdrer->isActive() && m_ordrenr > 0 &&
        qryOpneOrdrer->locate(QStringLiteral("or_ordrenummer"), m_ordrenr))
        ui->dbgOrdrer->selectRow(qryOpneOrdrer->recNo());
    qryOrdrelinje->close();
    qryOrdrelinje->setParam(QStringLiteral("or_id"), m_orId);
    qryOrdrelinje->open();
    ui->dbgOrdrelinje->setVisible(!ui->edOrdre->text().isEmpty() && m_orId > 0);
}

void TfrmStemplingNy::lastOrdrer()
{
    // The order panels are hidden under central management, so the query is not run.
    if (Driftsmodus().UlmaroStyrt)
        return;
    // Today is the server's date, so a wrong clock on this machine does not change which orders
    // come first.
    const QDate idag = m_regler->ServerTid().date();
    qryOpneOrdrer->close();
    // The day runs from midnight up to, but not including, the next midnight: an appointment at
    // 00:00 tomorrow is not today's.
    qryOpneOrdrer->setParam(QStringLiteral("idag"), QDateTime(idag, QTime(0, 0)));
    qryOpneOrdrer->setParam(QStringLiteral("imorgen"), QDateTime(idag.addDays(1), QTime(0, 0)));
    qryOpneOrdrer->open();
    QHeaderView *kolonner = ui->dbgOrdrer->horizontalHeader();
    for (int i = 0; i < kolonner->count(); ++i)
        kolonner->setSectionResizeMode(i, i + 1 < kolonner->count() ? QHeaderView::ResizeToContents
                                                                  : QHeaderView::Stretch);
    // Reopening the list loses the selected row, so the current order is selected again.
    if (!StempleKnappeJobber)
        visOrdrelinjer();
}

// Changes the text of one button without rebuilding the list. It reads the employee, job and order
// still in the window, so it must run before NullstillValg. If the department filter has left the
// employee out there is no button, and nothing happens.
void TfrmStemplingNy::OppdaterAnsattKnapp(bool kunNavn)
{
    const int anId = m_regler->iLastUsedAnId;
    auto *b = ui->wAnsatte->findChild<QPushButton *>(QStringLiteral("btnAnsatt%1").arg(anId));
    if (!b)
        return;
    QString tekst = b->text().section(QLatin1Char('\n'), 0, 0);
    if (!kunNavn) {
        // The start as stored, on the server's clock.
        QDateTime start = db().scalar(QStringLiteral("select max(st_start) from stempling where "
                                                     "st_an_id = :an and st_stopp is null"),
                                      {{QStringLiteral("an"), anId}})
                              .toDateTime();
        // Falls back to the shop clock when no open entry is found.
        if (!start.isValid())
            start = platform::ShopClock::now();
        tekst += QLatin1Char('\n') + start.toString(QStringLiteral("hh:mm")) +
                 QStringLiteral(" - ") + ui->edJobb->text().trimmed() + QStringLiteral(" - ") +
                 QString::number(JobbType() == 0 ? -1 : m_ordrenr);
    }
    b->setText(tekst);
}

// Clearing the inputs runs their change handlers, which empty the labels and reset the employee
// and the order. Callers must have read what they need before this.
void TfrmStemplingNy::NullstillValg()
{
    ui->edAnsatt->clear();
    ui->edJobb->clear();
    ui->edOrdre->clear();
    ui->dbgOrdrer->clearSelection();
    // Set explicitly because an input that is already empty raises no change, and edJobbChange
    // would then not restore the type.
    ui->lJobb->setProperty("tag", m_sisteJobbType);
    ui->edAnsatt->setFocus();
}

void TfrmStemplingNy::btnStempleInnClick()
{
    // An empty label turns the employee into -1, the article into an empty string and the order
    // into -1; what is missing is left to the rules to judge.
    const int anId = ui->lAnsatt->text().isEmpty() ? -1 : m_regler->iLastUsedAnId;
    const QString vaId = ui->lJobb->text().isEmpty() ? QString() : ui->edJobb->text().trimmed();
    const int type = JobbType();
    const int ordrenr = ui->lOrdre->text().isEmpty() ? -1 : m_ordrenr;
    m_regler->btnStempleInnClick(anId, vaId, type, ordrenr);
    // The rules tell a failed clock-out themselves; the window shows what the table holds.
    const bool inne =
        db().scalar(QStringLiteral("select 1 from stempling where st_an_id = :an and st_stopp "
                                   "is null and st_va_id = :va::citext limit 1"),
                    {{QStringLiteral("an"), anId}, {QStringLiteral("va"), vaId}})
            .isValid();
    // The button is updated while the inputs still hold the job and the order.
    if (inne)
        OppdaterAnsattKnapp(false);
    NullstillValg();
    oppdaterTimer();
    // Under central management the list shows only those clocked in, so a new arrival needs a new
    // button, not just a new text.
    if (Driftsmodus().UlmaroStyrt)
        LagAnsattKnapper();
    // A window opened from an order closes once the employee is clocked in on the article, and
    // stays open for another try otherwise.
    if (FraOrdre && inne)
        accept();
}

void TfrmStemplingNy::btnFerdigForDagenClick()
{
    const int anId = ui->lAnsatt->text().isEmpty() ? -1 : m_regler->iLastUsedAnId;
    // When the rules report success the button goes back to the name alone. The name is passed on
    // before NullstillValg clears the label.
    if (m_regler->btnFerdigForDagenClick(anId, ui->lAnsatt->text()))
        OppdaterAnsattKnapp(true);
    NullstillValg();
    if (Driftsmodus().UlmaroStyrt)
        LagAnsattKnapper();
    oppdaterTimer();
    // Unlike clocking in, this closes a window opened from an order whatever the rules answered.
    if (FraOrdre)
        accept();
}

// Picks up entries and orders changed elsewhere while nobody is using the window. Rebuilding is
// harmless to a choice because oppdaterTimer stops the timer once an input has text.
void TfrmStemplingNy::tLoadAnsattTimer()
{
    LagAnsattKnapper();
    lastOrdrer();
}
