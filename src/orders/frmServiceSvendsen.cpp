/*
 * Shows, stores and prints the service checklist of the current order. tovrik() decides which of
 * two it is: one record in qryServiceSvendsen, or a head in qryServicehode with points in
 * qryServiceLinjer. VisServiceSkjema checks the order, builds the window and calls FormShow, which
 * has the checklist created, with TfrmVelgService asking for a template when needed, before the
 * window is run. Binders tie the editors to the fields, so lagre must deliver their pending values
 * before it posts. Picking a date in the calendar also stores the checklist and then passes the
 * date on to ServiceSkjema.
 */
#include "frmServiceSvendsen.h"

#include "OrdreDataModule.h"
#include "OrdreUtskrift.h"
#include "ServiceSkjema.h"
#include "ServiceSvendsenQR.h"
#include "documents/CustomPreview.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"
#include "platform/widgets/databinders.h"
#include "ui_frmServiceSvendsen.h"
#include "ui_frmVelgService.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace platform;

namespace {

// The status of a template point as a tick: 1 is OK, as the points are copied.
class StatusSomAvkrysning : public QIdentityProxyModel
{
public:
    StatusSomAvkrysning(int kolonne, QObject *parent)
        : QIdentityProxyModel(parent), m_kolonne(kolonne)
    {
    }
    // Changes only the status column. Its number is hidden from display and editing so that the
    // cell shows a tick box alone.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() != m_kolonne)
            return QIdentityProxyModel::data(index, role);
        // Anything but 1 shows as not ticked, a null included.
        if (role == Qt::CheckStateRole)
            return QIdentityProxyModel::data(index, Qt::EditRole).toInt() == 1 ? Qt::Checked
                                                                               : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
        return QIdentityProxyModel::data(index, role);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (index.column() != m_kolonne)
            return QIdentityProxyModel::setData(index, value, role);
        if (role != Qt::CheckStateRole)
            return false;
        // The view sends a check state, the field holds a number: ticked is stored as 1 and
        // cleared as 0, through the edit role of the model below.
        return QIdentityProxyModel::setData(
            index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        // Without the editable flag a click toggles the box instead of opening an editor on the
        // number.
        if (index.column() == m_kolonne)
            f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        return f;
    }

private:
    int m_kolonne;
};

// Gives each choice its position as its value: 0 for the first, 1 for the second. Rearranging the
// choices in the form would therefore change which number goes with which choice.
void verdier(QComboBox *cb)
{
    for (int i = 0; i < cb->count(); ++i)
        cb->setItemData(i, i);
}

} // namespace

// ---- TfrmVelgService

TfrmVelgService::TfrmVelgService(QWidget *parent) : QDialog(parent), ui(new Ui::frmVelgService)
{
    ui->setupUi(this);
    if (Maindatamodule && Maindatamodule->qryServicer) {
        Query &q = *Maindatamodule->qryServicer;
        guarded([&q] {
            // Closed and opened again so that templates added since the last time are offered. If
            // that fails the list stays empty and OK cannot be pressed.
            q.close();
            q.open();
        });
        if (q.isActive()) {
            for (int r = 0; r < q.rowCount(); ++r)
                ui->dblcServicer->addItem(
                    q.valueAt(r, q.fieldByName(QStringLiteral("SE_NAVN"))).toString(),
                    q.valueAt(r, q.fieldByName(QStringLiteral("SE_ID"))));
        }
    }
    // Adding the first item to an empty combo box selects it, so the choice is cleared to make the
    // user pick a template.
    ui->dblcServicer->setCurrentIndex(-1);
    // Switched off directly, because the handler that follows the choice is connected only
    // afterwards.
    ui->btnOK->setEnabled(false);
    connect(ui->dblcServicer, &QComboBox::currentIndexChanged, this,
            [this](int i) { ui->btnOK->setEnabled(i >= 0); });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmVelgService::~TfrmVelgService()
{
    delete ui;
}

// Returns 0 when nothing is chosen, the same value FormShow uses for a cancelled choice.
int TfrmVelgService::ValgtMal() const
{
    const int i = ui->dblcServicer->currentIndex();
    return i >= 0 ? ui->dblcServicer->itemData(i).toInt() : 0;
}

// ---- TfrmServiceSvendsen

TfrmServiceSvendsen::TfrmServiceSvendsen(TOrdreDataModule &om, QWidget *parent)
    : QDialog(parent), ui(new Ui::frmServiceSvendsen), m_om(om)
{
    ui->setupUi(this);
    Ui::frmServiceSvendsen &u = *ui;
    // FormCreate: the checklist of the working mode.
    u.gbServiceSvendsen->setVisible(tovrik());
    u.gbServiceMolvex->setVisible(!tovrik());

    DataSource *sv = om.dsServiceSvendsen;
    for (QComboBox *cb : u.gbServiceSvendsen->findChildren<QComboBox *>()) {
        verdier(cb);
        // The field name is read from the widget's name after its two-letter prefix, as cbSH_ECU
        // would give SH_ECU. A widget renamed in the form thus loses its field. The values must be
        // set before the binding.
        m_binders.push_back(bindComboBox(cb, sv, cb->objectName().mid(2)));
    }
    for (QLineEdit *ed : u.gbServiceSvendsen->findChildren<QLineEdit *>()) {
        // findChildren also returns the line edits that Qt keeps inside other widgets such as date
        // editors; the prefix leaves them out.
        if (ed->objectName().startsWith(QLatin1String("edSSE_")))
            m_binders.push_back(bindLineEdit(ed, sv, ed->objectName().mid(2)));
    }
    m_binders.push_back(bindMemo(u.memSSE_MERKNAD, sv, QStringLiteral("SSE_MERKNAD")));
    m_binders.push_back(bindCheckBox(u.cbSSE_AUTO, sv, QStringLiteral("SSE_AUTO")));
    m_binders.push_back(bindDateEdit(u.NesteServiceDato, sv, QStringLiteral("SSE_NEST")));

    DataSource *sh = om.dsServicehode;
    verdier(u.cbSH_ECU);
    m_binders.push_back(bindComboBox(u.cbSH_ECU, sh, QStringLiteral("SH_ECU")));
    m_binders.push_back(bindMemo(u.memSH_MERKNAD, sh, QStringLiteral("SH_MERKNAD")));
    m_binders.push_back(bindCheckBox(u.cbSH_AUTO, sh, QStringLiteral("SH_AUTO")));
    m_binders.push_back(bindDateEdit(u.NesteServiceDatoMolvex, sh, QStringLiteral("SH_NEST")));

    Query &linjer = *om.qryServiceLinjer;
    linjer.declareField(QStringLiteral("SL_SERVICEPUNKT")).setDisplayLabel(S("Servicepunkt"));
    linjer.declareField(QStringLiteral("SL_STATUS")).setDisplayLabel(S("OK"));
    linjer.declareField(QStringLiteral("SL_MERKNAD")).setDisplayLabel(S("Merknad"));
    m_linjer = new DatasetModel(om.dsServiceLinjer, this);
    m_linjer->setColumns({QStringLiteral("SL_SERVICEPUNKT"), QStringLiteral("SL_STATUS"),
                          QStringLiteral("SL_MERKNAD")});
    // Column 1 is SL_STATUS in the list given to setColumns, and must follow if that order
    // changes.
    auto *proxy = new StatusSomAvkrysning(1, this);
    proxy->setSourceModel(m_linjer);
    u.dbgServiceLinjer->setModel(proxy);
    u.dbgServiceLinjer->verticalHeader()->hide();
    u.dbgServiceLinjer->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    u.dbgServiceLinjer->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    u.dbgServiceLinjer->horizontalHeader()->setStretchLastSection(true);

    // This date is only shown, so it has no binder; it is refreshed by hand and blanked when there
    // is no head record.
    auto pkk = [this] {
        guarded([this] {
            Query &h = *m_om.qryServicehode;
            ui->dbtSH_NESTE_PKK->setText(
                h.isActive() && !h.isEmpty()
                    ? h.fieldByName(QStringLiteral("SH_NESTE_PKK")).asString()
                    : QString());
        });
    };
    connect(sh, &DataSource::dataChanged, this, pkk);
    connect(sh, &DataSource::stateChanged, this, pkk);

    // Both buttons do the same: store and close.
    for (QPushButton *b : {u.cxButton1, u.cxButton4})
        connect(b, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
    connect(u.cxButton2, &QPushButton::clicked, this,
            [this] { guarded([this] { cxButton2Click(); }); });
    connect(u.cxButton3, &QPushButton::clicked, this,
            [this] { guarded([this] { cxButton3Click(); }); });
    for (QDateEdit *d : {u.NesteServiceDato, u.NesteServiceDatoMolvex}) {
        QCalendarWidget *kal = d->calendarWidget();
        // The filter sees the calendar being shown, which is when NesteServiceDatoPopup proposes a
        // date.
        kal->installEventFilter(this);
        // After the editor has taken the date and the calendar has closed.
        for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
            connect(
                kal, signal, this,
                [this](QDate dag) { guarded([this, dag] { NesteServiceDatoCloseUp(dag); }); },
                Qt::QueuedConnection);
    }
    // The hidden group takes no room, so the window shrinks to the checklist in use.
    adjustSize();
}

TfrmServiceSvendsen::~TfrmServiceSvendsen()
{
    // The data source belongs to the order module and not to this window, so the model lets go of
    // it first.
    for (DatasetModel *m : {m_linjer})
        m->setDataSource(nullptr);
    delete ui;
}

bool TfrmServiceSvendsen::tovrik() const
{
    return Driftsmodus().TovrikInstalled;
}

QDateEdit *TfrmServiceSvendsen::datoFelt() const
{
    return tovrik() ? ui->NesteServiceDato : ui->NesteServiceDatoMolvex;
}

// Must run before the window is shown. It returns false when the creation was cancelled, and the
// caller then shows nothing.
bool TfrmServiceSvendsen::FormShow()
{
    // The function is handed over and not called here: the template is asked for only if Opprett
    // calls it. A cancelled window gives 0 for no template.
    const ServiceSkjema::Opprettet r = ServiceSkjema::Opprett(m_om, [this] {
        TfrmVelgService velg(this);
        return prompts().execDialog(velg) == QDialog::Accepted ? velg.ValgtMal() : 0;
    });
    if (r == ServiceSkjema::Opprettet::Avbrutt)
        return false;
    if (tovrik()) {
        // A checklist of an order past status 2 is only read.
        const bool les = !m_om.qryServiceSvendsen->canModify();
        // Push buttons and labels stay enabled, so a checklist that can only be read can still be
        // printed and closed.
        for (QWidget *w : ui->gbServiceSvendsen->findChildren<QWidget *>())
            if (!qobject_cast<QPushButton *>(w) && !qobject_cast<QLabel *>(w))
                w->setEnabled(!les);
    }
    // The editors were bound in the constructor, before Opprett had run, so they now fetch the
    // values of the record at hand.
    for (FieldBinder *b : m_binders)
        b->refresh();
    return true;
}

// Stores what is in the window and does nothing when there are no changes. It is called before
// each step that reads the checklist from the datasets.
void TfrmServiceSvendsen::lagre()
{
    // Comes before the posting, since a value still waiting in an editor would otherwise be left
    // out of the record.
    for (FieldBinder *b : m_binders)
        if (b->pending())
            b->commit();
    Query &q = tovrik() ? *m_om.qryServiceSvendsen : *m_om.qryServicehode;
    if (q.isActive() && q.isEditing())
        q.post();
    // In the other mode the points are a dataset of their own, with an edit of their own to post.
    if (!tovrik() && m_om.qryServiceLinjer->isActive() && m_om.qryServiceLinjer->isEditing())
        m_om.qryServiceLinjer->post();
}

void TfrmServiceSvendsen::cxButton1Click()
{
    Query &q = tovrik() ? *m_om.qryServiceSvendsen : *m_om.qryServicehode;
    if (q.canModify())
        lagre();
    const QString felt = tovrik() ? QStringLiteral("SSE_NEST") : QStringLiteral("SH_NEST");
    // Checked after lagre, so that a date just typed counts. It is only a reminder; the window
    // closes either way.
    if (q.isActive() && !q.isEmpty() && q.fieldByName(felt).isNull())
        showMessage(S("NB! Du har ikke oppgitt noen dato for neste service. Det er da ikke lagt "
                      "inn noe fremtidig serviceordre på denne kunden/regnummer!"));
    accept();
}

void TfrmServiceSvendsen::cxButton2Click()
{
    if (m_om.qryServiceSvendsen->canModify())
        lagre();
    TfrmServiceSvendsenQR qr(m_om, this);
    // A caller that sets onPreview gets the report instead of the window. The report lives on the
    // stack, so it may be used only during the call.
    if (onPreview) {
        onPreview(qr);
        return;
    }
    // The preview takes input over this modal window, and the report stays while it is
    // open ("Etikett" prints it again).
    QPointer<TfrmCustomPreview> preview = new TfrmCustomPreview(qr.Prepare(), nullptr);
    // Closing the preview deletes it, and its destroyed signal is what ends the wait below.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setMasterReport(qr.qrReport.get());
    preview->setWindowModality(Qt::ApplicationModal);
    QEventLoop vent;
    connect(preview.data(), &QObject::destroyed, &vent, &QEventLoop::quit);
    preview->show();
    // The pointer is null if the preview was closed while being shown. Waiting then would never
    // end, as the signal has already come.
    if (preview)
        vent.exec();
}

void TfrmServiceSvendsen::cxButton3Click()
{
    // Values still waiting in the editors must reach the order module first, because the printout
    // is made from it.
    lagre();
    TOrdreUtskrift(m_om, Hovedvindu ? Hovedvindu->Utskriftsmiljo() : nullptr)
        .PrintFormularet(-1, 1, true, true, QStringLiteral("Service"),
                         Installasjon().FormularPath + QStringLiteral("service.srv"),
                         TOrdreUtskrift::Formulardatasett());
}

// Proposes a date a year ahead when the calendar opens on a checklist that can be changed. With
// DekkInstalled nothing is proposed.
void TfrmServiceSvendsen::NesteServiceDatoPopup()
{
    Query &q = tovrik() ? *m_om.qryServiceSvendsen : *m_om.qryServicehode;
    if (!q.isActive() || q.isEmpty() || !q.canModify() || Driftsmodus().DekkInstalled)
        return;
    Field &f = q.fieldByName(tovrik() ? QStringLiteral("SSE_NEST") : QStringLiteral("SH_NEST"));
    // With the Tovrik checklist a date already entered is left alone.
    if (tovrik() && !f.isNull())
        return;
    // Counts days, not a calendar year: 10 March 2025 gives 10 March 2026, but 1 March 2027 gives
    // 29 February 2028.
    f.setValue(ShopClock::now().addDays(365));
    // The calendar is already on its way to the screen, so it is moved to the proposed day
    // directly.
    datoFelt()->calendarWidget()->setSelectedDate(f.asDateTime().date());
}

// Runs when a day is picked in the calendar. A date typed in the field goes through its binder and
// is not sent on to NesteService from here.
void TfrmServiceSvendsen::NesteServiceDatoCloseUp(const QDate &dato)
{
    Query &q = tovrik() ? *m_om.qryServiceSvendsen : *m_om.qryServicehode;
    if (!q.isActive() || q.isEmpty() || !q.canModify() || !dato.isValid())
        return;
    Field &f = q.fieldByName(tovrik() ? QStringLiteral("SSE_NEST") : QStringLiteral("SH_NEST"));
    // The calendar gives only a day, so the time already in the field is kept: 10 March 14:30
    // moved to 2 April becomes 2 April 14:30. An empty field gives midnight.
    const QTime tid = f.isNull() ? QTime(0, 0) : f.asDateTime().time();
    const QDateTime valgt(dato, tid);
    f.setValue(valgt);
    // The checklist is stored first: a new service quote re-reads the order.
    lagre();
    ServiceSkjema::NesteService(m_om, valgt);
}

// Only listens: the event goes on to the base class, so the calendar opens as usual.
bool TfrmServiceSvendsen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show &&
        (watched == ui->NesteServiceDato->calendarWidget() ||
         watched == ui->NesteServiceDatoMolvex->calendarWidget()))
        guarded([this] { NesteServiceDatoPopup(); });
    return QDialog::eventFilter(watched, event);
}

void VisServiceSkjema(QWidget *parent)
{
    if (!OrdreDataModule || !Maindatamodule || !Maindatamodule->dbMain)
        return;
    TOrdreDataModule &om = *OrdreDataModule;
    bool ingen = false;
    // There are two ways to be refused: ingen ends without a word, while a text is shown to the
    // user as the reason.
    const QString nei = ServiceSkjema::Kontroller(om, &ingen);
    if (ingen)
        return;
    if (!nei.isEmpty()) {
        showMessage(nei);
        return;
    }
    TfrmServiceSvendsen w(om, parent);
    // Creates the checklist before the window is seen; if the user cancels the choice of template,
    // the window never appears.
    if (!w.FormShow())
        return;
    prompts().execDialog(w);
}
