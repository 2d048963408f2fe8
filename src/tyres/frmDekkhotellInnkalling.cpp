/*
 * Books recall appointments for tyre-hotel customers, lets the user prune the result, then saves
 * what is left and sends the SMS. KjorInnkalling drives it: qryInnkalling reads the candidates,
 * Bestill books slots as placeholders, and memInnkalling carries the rows into the list dialog.
 * The dialog only deletes rows from that shared table, and the run afterwards compares the table
 * with its own rows to see which were dropped. Placeholder ids stay registered until their row is
 * saved, so a cancelled or failed run gives its slots back. Saved rows go by channel to the merge
 * files and to the SMS and e-mail tables, which are worked through last.
 */
#include "tyres/frmDekkhotellInnkalling.h"
#include "ui_frmDekkhotellInnkalling.h"
#include "ui_frmDekkhotellinnkallingListe.h"

#include "documents/AutoSms.h"
#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "platform/connection.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/frmProgressBar.h"
#include "platform/idletime.h"
#include "platform/installation.h"
#include "platform/launcher.h"
#include "platform/pause.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/plannermodel.h"
#include "services/SmsKlient.h"
#include "shared/SharedDialogs.h"
#include "tyres/DekkhotellUtvalg.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTimer>

using namespace DekkhotellInnkalling;
using platform::Field;
using platform::MemoryTable;
using SharedDialogs::GetTempFile;
using SharedDialogs::GetTempFile2;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The program's own registry needs both the main window and the installation's registry object.
// Without them a function-local static is used, so reads and writes within one process still meet
// in the same object.
platform::Registry &registry()
{
    if (Hovedvindu && Installasjon().TheRegistry)
        return *Installasjon().TheRegistry;
    static platform::Registry own;
    return own;
}

// lesRegister and skrivRegister share this key; changing it makes the window start from its
// defaults again.
const QString kNokkel = QStringLiteral("Windows\\frmDekkhotellInnkalling");

// The main window's idle timer is held while the list is shown and started again on
// every way out, when it ran before.
class HoldTomgang
{
public:
    HoldTomgang()
    {
        // The timer is found by its object name, so renaming tAppOnIdle in the main window would
        // silently turn this hold into a no-op.
        if (QWidget *w = HovedvinduWidget())
            m_timer = w->findChild<QTimer *>(QStringLiteral("tAppOnIdle"));
        // Remembers whether the timer was running, so that a timer somebody else had stopped is
        // not started by the destructor.
        m_aktiv = m_timer && m_timer->isActive();
        if (m_aktiv)
            m_timer->stop();
    }
    ~HoldTomgang()
    {
        if (m_aktiv && m_timer)
            m_timer->start();
    }

private:
    // QPointer turns null if the main window deletes the timer while the dialog is open, which the
    // destructor checks before it starts it.
    QPointer<QTimer> m_timer;
    bool m_aktiv = false;
};

// This run's placeholders that are still there: deleted on every way out.
class Plassholdere
{
public:
    explicit Plassholdere(platform::Connection &c) : m_c(c) {}
    ~Plassholdere()
    {
        // An exception leaving a destructor would end the program, so a failed deletion is shown
        // to the user instead.
        try {
            slett();
        } catch (const std::exception &e) {
            platform::showException(e);
        }
    }
    void slett()
    {
        // The list is cleared only after the deletion has returned. If it throws, the ids are kept
        // and the destructor tries them once more.
        SlettPlassholdere(m_c, ider);
        ider.clear();
    }
    QList<int> ider;

private:
    // Held by reference: the connection must outlive this object.
    platform::Connection &m_c;
};

// Builds the table behind the recall list. The field names are the contract with fyllMem, with the
// columns of the list dialog and with the lookup of Reservasjonsnr in KjorInnkalling, so a rename
// has to be made in all of them.
void lagMem(MemoryTable &m)
{
    struct F
    {
        const char *navn;
        QMetaType type;
        int lengde;
        const char *tittel;
    };
    const QMetaType i = QMetaType::fromType<int>(), s = QMetaType::fromType<QString>();
    // Each entry is name, type, length and column title. Length 0 goes with the types that are not
    // text, and a null title leaves the field's display label as it is.
    const F felt[] = {{"Kundenr", i, 0, "Kundenr"},
                      {"Navn", s, 50, "Navn"},
                      {"Besoksadresse", s, 50, nullptr},
                      {"Postadresse", s, 50, nullptr},
                      {"Postnr", s, 10, nullptr},
                      {"Poststed", s, 30, nullptr},
                      {"Regnr", s, 13, "Regnr"},
                      {"Bilmerke", s, 50, "Bilmerke"},
                      {"Bilmodell", s, 20, "Bilmodell"},
                      {"Gruppe", i, 0, nullptr},
                      {"Lokasjon", s, 15, "Lokasjon"},
                      {"Reservasjonsnr", i, 0, nullptr},
                      {"Avtalenr", i, 0, nullptr},
                      {"KundeEier", i, 0, "Kunde eier"},
                      {"KundeEierNavn", s, 50, "Eiers navn"},
                      {"KundeEierAdr1", s, 50, nullptr},
                      {"KundeEierAdr2", s, 50, nullptr},
                      {"KundeEierPostnr", s, 10, nullptr},
                      {"KundeEierPoststed", s, 30, nullptr},
                      {"Ordrenummer", i, 0, nullptr},
                      {"SmsMobil", s, 8000, "Mobil"},
                      {"Epost", s, 1500, "E-post"},
                      {"InnkallingType", i, 0, nullptr},
                      {"Dagensdato", QMetaType::fromType<QDateTime>(), 0, nullptr},
                      {"AvtaleDato", QMetaType::fromType<QDate>(), 0, "Avtaledato"},
                      {"AvtaleTid", QMetaType::fromType<QTime>(), 0, "Avtaletid"},
                      {"InnkallingstypeTekst", s, 10, "Innkalling via"},
                      {"Avtalefritekst", s, 5000, nullptr},
                      {"RessursId", i, 0, nullptr},
                      {"RessursNavn", s, 30, "Ressurs"}};
    for (const F &f : felt) {
        Field &x = m.addField(QString::fromLatin1(f.navn), f.type, f.lengde);
        if (f.tittel)
            x.setDisplayLabel(S(f.tittel));
    }
    m.open();
}

void fyllMem(MemoryTable &m, const Rad &r)
{
    m.append();
    // Looks fields up by name, so the order of the calls below is free, but each name has to exist
    // in lagMem.
    auto sett = [&m](const char *navn, const QVariant &v) {
        m.fieldByName(QString::fromLatin1(navn)).setValue(v);
    };
    sett("Kundenr", r.Kundenr);
    sett("Navn", r.Navn);
    sett("Besoksadresse", r.Besoksadresse);
    sett("Postadresse", r.Postadresse);
    sett("Postnr", r.Postnr);
    sett("Poststed", r.Poststed);
    sett("Regnr", r.Regnr);
    sett("Bilmerke", r.Bilmerke);
    sett("Bilmodell", r.Bilmodell);
    sett("Gruppe", r.Gruppe);
    sett("Lokasjon", r.Lokasjon);
    sett("Reservasjonsnr", r.Reservasjonsnr);
    sett("Avtalenr", r.Avtalenr);
    sett("KundeEier", r.KundeEier);
    sett("KundeEierNavn", r.KundeEierNavn);
    sett("KundeEierAdr1", r.KundeEierAdr1);
    sett("KundeEierAdr2", r.KundeEierAdr2);
    sett("KundeEierPostnr", r.KundeEierPostnr);
    sett("KundeEierPoststed", r.KundeEierPoststed);
    sett("Ordrenummer", r.Ordrenummer);
    sett("SmsMobil", r.SmsMobil);
    sett("Epost", r.Epost);
    sett("InnkallingType", r.InnkallingType);
    sett("Dagensdato", r.Dagensdato);
    // The one date-and-time value of the row is split over two fields so that the list can show
    // date and time as separate columns.
    sett("AvtaleDato", r.Avtale.date());
    sett("AvtaleTid", r.Avtale.time());
    sett("InnkallingstypeTekst", KanalTekst(r.InnkallingType));
    sett("Avtalefritekst", r.Avtalefritekst);
    sett("RessursId", r.RessursId);
    // An id of 0 or less means no resource, and the name is then left blank whatever the row
    // holds.
    sett("RessursNavn", r.RessursId > 0 ? r.RessursNavn : QString());
    m.post();
}

void skrivFil(const QString &navn, const QByteArray &innhold, bool tilfoy)
{
    // With tilfoy the bytes are added at the end, otherwise the file starts over. QFile takes
    // Append alone as write access. A file that will not open and a short write both end in the
    // same exception, with the file's own error text.
    QFile f(navn);
    if (!f.open(tilfoy ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)) ||
        f.write(innhold) != innhold.size())
        throw platform::Error(S("Klarer ikke å skrive filen %1: %2").arg(navn, f.errorString()));
}

} // namespace

// ---- the recall list -------------------------------------------------------------------

TfrmDekkhotellinnkallingListe::TfrmDekkhotellinnkallingListe(MemoryTable &memInnkalling,
                                                             const QList<int> &plassholdere,
                                                             QWidget *parent)
    : TfrmGenericEmpty(parent), ui(new Ui::frmDekkhotellinnkallingListe), m_mem(memInnkalling),
      m_plassholdere(plassholdere)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDekkhotellinnkallingListe"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // The data source sits directly on the caller's table, not on a copy, which is how rows
    // deleted here become visible to KjorInnkalling.
    m_ds = std::make_unique<platform::DataSource>(&m_mem);
    m_model = new platform::DatasetModel(m_ds.get(), this);
    m_model->setColumns({QStringLiteral("Kundenr"), QStringLiteral("Navn"), QStringLiteral("Regnr"),
                         QStringLiteral("Bilmerke"), QStringLiteral("Bilmodell"),
                         QStringLiteral("Lokasjon"), QStringLiteral("KundeEier"),
                         QStringLiteral("KundeEierNavn"), QStringLiteral("SmsMobil"),
                         QStringLiteral("Epost"), QStringLiteral("InnkallingstypeTekst"),
                         QStringLiteral("RessursNavn"), QStringLiteral("AvtaleDato"),
                         QStringLiteral("AvtaleTid")});
    ui->dbgInnkalling->setModel(m_model);
    ui->dbgInnkalling->verticalHeader()->hide();
    ui->dbgInnkalling->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    planner = new platform::DayPlanner(ui->tsGrafisk);
    planner->setObjectName(QStringLiteral("ctMDay"));
    ui->lyGrafisk->addWidget(planner, 1);
    // The two arrays are paired by index: skala[n] is the number of minutes for knapper[n]. Both
    // need the same order and the six entries the loop counts on.
    const int skala[] = {60, 30, 20, 15, 10, 5};
    QRadioButton *knapper[] = {ui->rbVisning60, ui->rbVisning30, ui->rbVisning20,
                               ui->rbVisning15, ui->rbVisning10, ui->rbVisning5};
    for (int n = 0; n < 6; ++n)
        connect(knapper[n], &QRadioButton::toggled, this, [this, m = skala[n]](bool on) {
            // Switching from one radio button to another also fires toggled(false) on the old one;
            // only the button turned on may set the scale.
            if (!on)
                return;
            platform::guarded([this, m] {
                Visning = m;
                // The planner's lines are 5, 10, 15, 30 or 60 minutes; 20 is drawn on
                // the 10-minute lines, where every slot still starts on a line.
                planner->setTimeUnits(m == 60 ? 4 : m == 30 ? 3 : m == 15 ? 2 : m == 5 ? 0 : 1);
            });
        });
    // The day is read again each time the graphic tab comes to the front, so bookings made by
    // others meanwhile show up after a change of tab.
    connect(ui->pcInnkalling, &QTabWidget::currentChanged, this, [this](int) {
        if (ui->pcInnkalling->currentWidget() == ui->tsGrafisk)
            platform::guarded([this] { VisGrafisk(); });
    });
    connect(ui->btnFullfor, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDekkhotellinnkallingListe::~TfrmDekkhotellinnkallingListe()
{
    FormDestroy();
    delete ui;
}

void TfrmDekkhotellinnkallingListe::keyPressEvent(QKeyEvent *e)
{
    // Only Ctrl+Delete removes a row; a plain Delete and the other keys go on to the base class.
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        platform::guarded([this] { FjernMarkertRad(); });
        return;
    }
    TfrmGenericEmpty::keyPressEvent(e);
}

void TfrmDekkhotellinnkallingListe::FjernMarkertRad()
{
    // Removes the row from the memory table only. Its placeholder stays in avtalebok until the
    // dialog is accepted and KjorInnkalling finds the row gone, or until the whole run is
    // cancelled.
    const QModelIndex i = ui->dbgInnkalling->currentIndex();
    if (!i.isValid() || m_mem.isEmpty())
        return;
    // The grid shows the model without a sorting proxy between, so the view's row number can serve
    // as the record number. Adding sorting to the view would delete the wrong record here.
    m_mem.setRecNo(i.row());
    m_mem.deleteRecord();
}

void TfrmDekkhotellinnkallingListe::VisGrafisk()
{
    platform::Connection &c = *Maindatamodule->dbMain;
    platform::PlannerModel &m = *planner->model();
    // The model is cleared and filled between beginUpdate and endUpdate, so the planner is rebuilt
    // from the database each time rather than patched.
    m.beginUpdate();
    m.clear();
    m.clearHeaders();
    m.setColumnType(platform::PlannerModel::ResourceColumns);
    // One column per employee who is marked as a tyre-hotel resource, takes part in recalls and
    // has not left.
    QSqlQuery r = c.exec(QStringLiteral(
        "select an_id, an_navn from ansatt where an_dekkhotell_ressurs = 1 and "
        "an_dekkhotellinnkalling = 1 and an_sluttet = 0 order by an_id"));
    while (r.next())
        m.addHeader(r.value(0).toInt(), r.value(1).toString());
    // Only one day is drawn: the start date given by the recall window, or today when none is set.
    const QDate dag = StartDato.isValid() ? StartDato.date() : QDate::currentDate();
    m.setDate(dag);
    // Appointments that have already started are left out, which matters when the day drawn is
    // today: at 12:00 a booking from 11:30 is not shown.
    QSqlQuery a = c.exec(QStringLiteral(
        "select ab_id, ab_fra, ab_til, ab_an_id, ab_or_id from avtalebok\n"
        "where ab_fra >= statement_timestamp()::timestamp and ab_fra::date = :dag::date"),
        {{QStringLiteral("dag"), dag}});
    while (a.next()) {
        const QDateTime fra = a.value(1).toDateTime(), til = a.value(2).toDateTime();
        // The planner counts in minutes from midnight, so 11:30 becomes 11 * 60 + 30 = 690.
        const int idx = m.addItem(fra.time().msecsSinceStartOfDay() / 60000,
                                  til.time().msecsSinceStartOfDay() / 60000,
                                  a.value(0).toString(), QString(), fra.date());
        // Items are numbered from 1; index 0 means there is no item to colour or lock.
        if (idx == 0)
            continue;
        // The code is the employee's an_id, the same number the column headers were added with.
        m.setCode(idx, a.value(3).toInt());
        // A booking belongs to this run when its order id is the marker -10 and its id is among
        // the run's placeholders. Marker rows outside that list are drawn as already reserved. A
        // row just deleted from the list is still drawn as this run's, since its placeholder
        // exists until the dialog closes.
        const bool egen = a.value(4).toInt() == -10 && m_plassholdere.contains(a.value(0).toInt());
        m.setText(idx, egen ? S("Reservert for denne innkallingen.") : S("Allerede reservert avtale."));
        m.setBackColor(idx, platform::colorFromWinRgb(egen ? 6711039 : 11463876));
        // The planner is for looking only: nothing here writes a moved or resized item back to the
        // database.
        m.setReadOnly(idx, true);
        m.setLockTimes(idx, true);
    }
    m.endUpdate();
    // Opens on the first appointment of the day, else at the start of a working day.
    int topp = 7 * 60;
    // The first item replaces the 07:00 default and later ones can only lower it. With bookings at
    // 10:00 and 09:00 the value goes 420, 600, 540, so the view opens at 09:00.
    for (int i = 1; i <= m.count(); ++i)
        topp = i == 1 ? m.item(i).start : qMin(topp, m.item(i).start);
    planner->setTopTime(topp);
    planner->setHeaderBackColor(platform::colorFromWinRgb(14024703));
    // Visning starts as the appointment length, which need not have a button of its own; 45, for
    // example, falls through to the 30-minute button.
    QRadioButton *valgt = Visning == 60   ? ui->rbVisning60
                          : Visning == 20 ? ui->rbVisning20
                          : Visning == 15 ? ui->rbVisning15
                          : Visning == 10 ? ui->rbVisning10
                          : Visning == 5  ? ui->rbVisning5
                                          : ui->rbVisning30;
    valgt->setChecked(true);
}

// ---- the recall window -----------------------------------------------------------------

TfrmDekkhotellInnkalling::TfrmDekkhotellInnkalling(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmDekkhotellInnkalling)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDekkhotellInnkalling"));
    // The window can be built without the main data module; the query then has no connection, and
    // a run is not possible.
    qryInnkalling = new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryInnkalling->setObjectName(QStringLiteral("qryInnkalling"));
    qryInnkalling->setSql(InnkallingSql());
    memInnkalling = new MemoryTable(this);
    memInnkalling->setObjectName(QStringLiteral("memInnkalling"));
    lagMem(*memInnkalling);
    // The field order counts: KjorInnkalling fills the SMS and e-mail tables by index 0 to 4,
    // while sendSms reads by name. Date and time are kept as text in the form the message shows.
    dxmemSMS = new MemoryTable(this);
    dxmemSMS->setObjectName(QStringLiteral("dxmemSMS"));
    dxmemSMS->addField(QStringLiteral("mobil"), QMetaType::fromType<QString>(), 25);
    dxmemSMS->addField(QStringLiteral("dato"), QMetaType::fromType<QString>(), 15);
    dxmemSMS->addField(QStringLiteral("tid"), QMetaType::fromType<QString>(), 10);
    dxmemSMS->addField(QStringLiteral("regnr"), QMetaType::fromType<QString>(), 15);
    dxmemSMS->addField(QStringLiteral("kundenr"), QMetaType::fromType<int>());
    dxmemSMS->open();
    // Same order as dxmemSMS, with the e-mail address in place of the mobile number, so one piece
    // of code can fill either table.
    dxmemEpost = new MemoryTable(this);
    dxmemEpost->setObjectName(QStringLiteral("dxmemEpost"));
    dxmemEpost->addField(QStringLiteral("epost"), QMetaType::fromType<QString>(), 1500);
    dxmemEpost->addField(QStringLiteral("Dato"), QMetaType::fromType<QString>(), 15);
    dxmemEpost->addField(QStringLiteral("tid"), QMetaType::fromType<QString>(), 10);
    dxmemEpost->addField(QStringLiteral("regnr"), QMetaType::fromType<QString>(), 15);
    dxmemEpost->addField(QStringLiteral("kundenr"), QMetaType::fromType<int>());
    dxmemEpost->open();

    const QDate iDag = QDate::currentDate();
    for (QDateEdit *d : {ui->dtpFraDato, ui->dtpTilDato}) {
        // The lowest date stands for an empty field.
        d->setMinimumDate(iDag.addYears(-1));
        d->setSpecialValueText(QStringLiteral(" "));
    }
    // The period starts a week ahead by default. The end date is put on the minimum date, shown as
    // blank, and Parametre() turns that into a null date.
    ui->dtpFraDato->setDate(iDag.addDays(7));
    ui->dtpTilDato->setDate(ui->dtpTilDato->minimumDate());
    // Set before lesRegister, so that a stored length below 5 minutes is raised to 5 by the spin
    // box.
    ui->seVarighetNy->setMinimum(5);
    ui->gbUtvalg->hide();
    ui->btnOpprett->setEnabled(false);
    ui->cbDekkInfo->setChecked(true);
    ui->cbKjorerPigg->setChecked(true);
    ui->cbDekktype->setChecked(true);
    // In the centrally run mode orders are always made and the wheel information is always part of
    // the query, so neither is left to the user.
    if (Driftsmodus().UlmaroStyrt) {
        ui->cbDekkInfo->hide();
        ui->cbOpprettOrdrer->setChecked(true);
        ui->cbOpprettOrdrer->setEnabled(false);
    }
    // The letter merge and the template editors come with the letters; until then the
    // buttons wait.
    for (QPushButton *b : {ui->btnRedigerBrevmal, ui->btnRedigerSmsMal, ui->btnRedigerEpostMal}) {
        b->setEnabled(false);
        b->setToolTip(S("Ikke tilgjengelig ennå"));
    }
    // The season buttons and cbDekkInfo all lead to oppdaterPeriode, which works out the whole
    // state anew, so the order in which they fire does not matter.
    connect(ui->rbHost, &QRadioButton::toggled, this, [this] { oppdaterPeriode(); });
    connect(ui->rbVaar, &QRadioButton::toggled, this, [this] { oppdaterPeriode(); });
    connect(ui->cbDekkInfo, &QCheckBox::toggled, this, [this] { oppdaterPeriode(); });
    connect(ui->btnOpprett, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { btnOpprettClick(); }); });
    // The list is shown through a replaceable function; whatever takes its place must return
    // QDialog::Accepted for the run to go on.
    VisListe = [](TfrmDekkhotellinnkallingListe &l) { return platform::prompts().execDialog(l); };
    // Comes last because it overwrites the defaults set above with the stored values.
    lesRegister();
}

// The settings are saved however the window was closed. A failure to write them is swallowed,
// since an exception must not leave a destructor.
TfrmDekkhotellInnkalling::~TfrmDekkhotellInnkalling()
{
    try {
        skrivRegister();
    } catch (...) {
    }
    delete ui;
}

void TfrmDekkhotellInnkalling::lesRegister()
{
    platform::Registry &reg = registry();
    ui->seVarighetNy->setValue(reg.integerOr(kNokkel, QStringLiteral("seVarighet"), 30));
    ui->seIntervallNy->setValue(reg.integerOr(kNokkel, QStringLiteral("seIntervall"), 30));
    // A stored text that is not a valid hh:mm time is treated like a missing one: dtpFraKlokkeFri
    // holding "25:99" gives 11:30.
    auto tid = [&reg](const char *navn, const char *std) {
        const QTime t = QTime::fromString(
            reg.stringOr(kNokkel, QString::fromLatin1(navn), QString::fromLatin1(std)), QStringLiteral("hh:mm"));
        return t.isValid() ? t : QTime::fromString(QString::fromLatin1(std), QStringLiteral("hh:mm"));
    };
    ui->dtpFraKlokkeFri->setTime(tid("dtpFraKlokkeFri", "11:30"));
    ui->dtpTilKlokkeFri->setTime(tid("dtpTilKlokkeFri", "12:00"));
    ui->dtpFraKlokkeFri2->setTime(tid("dtpFraKlokkeFri2", "00:00"));
    ui->dtpTilKlokkeFri2->setTime(tid("dtpTilKlokkeFri2", "00:00"));
    // In the centrally run mode the box is locked on, so the stored choice must not untick it.
    if (!Driftsmodus().UlmaroStyrt)
        ui->cbOpprettOrdrer->setChecked(reg.boolOr(kNokkel, QStringLiteral("cbOpprettOrdrer"), true));
}

void TfrmDekkhotellInnkalling::skrivRegister()
{
    platform::Registry &reg = registry();
    reg.writeInteger(kNokkel, QStringLiteral("seVarighet"), ui->seVarighetNy->value());
    reg.writeInteger(kNokkel, QStringLiteral("seIntervall"), ui->seIntervallNy->value());
    reg.writeString(kNokkel, QStringLiteral("dtpFraKlokkeFri"), ui->dtpFraKlokkeFri->time().toString(QStringLiteral("hh:mm")));
    reg.writeString(kNokkel, QStringLiteral("dtpTilKlokkeFri"), ui->dtpTilKlokkeFri->time().toString(QStringLiteral("hh:mm")));
    reg.writeString(kNokkel, QStringLiteral("dtpFraKlokkeFri2"), ui->dtpFraKlokkeFri2->time().toString(QStringLiteral("hh:mm")));
    reg.writeString(kNokkel, QStringLiteral("dtpTilKlokkeFri2"), ui->dtpTilKlokkeFri2->time().toString(QStringLiteral("hh:mm")));
    // The forced tick of the centrally run mode is not saved, which keeps the user's own choice
    // for the ordinary mode.
    if (!Driftsmodus().UlmaroStyrt)
        reg.writeBool(kNokkel, QStringLiteral("cbOpprettOrdrer"), ui->cbOpprettOrdrer->isChecked());
}

void TfrmDekkhotellInnkalling::oppdaterPeriode()
{
    // Until a season is chosen the selection stays hidden and no run can be started.
    const bool valgt = ui->rbHost->isChecked() || ui->rbVaar->isChecked();
    ui->gbUtvalg->setVisible(valgt);
    ui->btnOpprett->setEnabled(valgt);
    const bool info = ui->cbDekkInfo->isChecked();
    // cbKjorerPigg belongs to rbVaar and cbDekktype to rbHost, and both depend on the wheel
    // information being included. The boxes are only disabled, so their ticks survive a change of
    // season.
    ui->cbKjorerPigg->setEnabled(ui->rbVaar->isChecked() && info);
    ui->cbDekktype->setEnabled(ui->rbHost->isChecked() && info);
}

DekkhotellInnkalling::Parametre TfrmDekkhotellInnkalling::Parametre() const
{
    DekkhotellInnkalling::Parametre p;
    // The minimum date is how the date fields show "empty", so it becomes a null QDate instead of
    // a real date a year back.
    auto dato = [](const QDateEdit *d) { return d->date() == d->minimumDate() ? QDate() : d->date(); };
    p.fraDato = dato(ui->dtpFraDato);
    p.tilDato = dato(ui->dtpTilDato);
    p.fraKlokke = ui->dtpFraKlokkeNy->time();
    p.tilKlokke = ui->dtpTilKlokkeNy->time();
    p.varighet = ui->seVarighetNy->value();
    p.pause = ui->seIntervallNy->value();
    p.fri1Fra = ui->dtpFraKlokkeFri->time();
    p.fri1Til = ui->dtpTilKlokkeFri->time();
    p.fri2Fra = ui->dtpFraKlokkeFri2->time();
    p.fri2Til = ui->dtpTilKlokkeFri2->time();
    return p;
}

int TfrmDekkhotellInnkalling::nyAvtaleId()
{
    // The number series for appointments depends on the mode. Bestill gets this method as a
    // callback, so the ids of the placeholders come from the right series.
    return Driftsmodus().UlmaroStyrt ? Maindatamodule->GetIDUlmaro(QStringLiteral("Mvx_AB_ID"))
                                     : Maindatamodule->GetID(QStringLiteral("AB_ID"), QStringLiteral("Avtalebok"));
}

// Needs qryInnkalling open. Walks through all candidates and demands an account only for the
// channels they use: a run with letters alone passes without any SMS or e-mail setup. The query is
// left at its end.
bool TfrmDekkhotellInnkalling::kontoerFinnes()
{
    bool sms = false, epost = false;
    for (qryInnkalling->first(); !qryInnkalling->eof(); qryInnkalling->next()) {
        const int t = qryInnkalling->fieldByName(QStringLiteral("InnkallingType")).asInteger();
        // InnkallingType 2 is SMS and 1 is e-mail.
        sms = sms || t == 2;
        epost = epost || t == 1;
    }
    const TInnstill i = Innstill();
    // The account as the SMS menu and the client judge it.
    if (sms && (i.IN_SMSURL().text().trimmed().isEmpty() || i.IN_SMSKUNDENR().text().trimmed().isEmpty() ||
                i.IN_SMSBRUKERNAVN().text().trimmed().isEmpty() || !i.IN_SMSPASSORD_Satt())) {
        platform::showMessage(
            S("Du har innkallinger som skal gå via SMS, men du har ingen SMS Konto! Innkallingen blir "
              "avbrutt, og du må enten flytte SMS innkallingene til en annen type eller opprette en SMS "
              "konto via SMS menyen i Molvex."));
        return false;
    }
    // Reached only when the SMS account is in order or not needed, so a run lacking both accounts
    // reports the SMS one first.
    if (epost && (i.IN_MAILHOST().text().trimmed().isEmpty() || i.IN_EPOST().text().trimmed().isEmpty())) {
        platform::showMessage(
            S("Du har innkallinger som skal gå via Epost, men du har ikke satt opp Epost Konto i Molvex! "
              "Innkallingen blir avbrutt, og du må enten flytte Epost innkallingene til en annen type eller "
              "legge inn innstillinger for Epost under Diverse fanen under Innstillinger i Molvex."));
        return false;
    }
    return true;
}

void TfrmDekkhotellInnkalling::btnOpprettClick()
{
    // After a cancelled or stopped run the window stays open, so the user can change the choices
    // and try again.
    if (!KjorInnkalling())
        return;
    // The list of the run beside the letters, and the offer to open it.
    const QString mappe = platform::installationPath(QStringLiteral("Dekkhotell"));
    QDir().mkpath(mappe);
    // DokumentNavn starts with twelve digits, four for the year and two each for month, day, hour
    // and minute. left(12) keeps those and drops ".DOC".
    const QString kopi = QDir(mappe).filePath(DokumentNavn.left(12) + QStringLiteral(".xls"));
    // QFile::copy refuses to overwrite, and a second run within the same minute gives the same
    // name, so an earlier copy has to go first.
    QFile::remove(kopi);
    if (!QFile::copy(GetTempFile2(), kopi))
        throw platform::Error(S("Klarer ikke å lage filen %1.").arg(kopi));
    if (platform::askYesNo(S("Vil du i tillegg generere et Excel dokument med liste over kunder for denne "
                             "utsendingen? Merk: Excel må være installert!")))
        platform::launcher().openDocument(kopi);
    accept();
}

// Returns true only when each kept row has been saved and the SMS step has finished. The accounts
// are checked before anything is booked, and the bookings are made before the user sees the list,
// so that the list shows real slots.
bool TfrmDekkhotellInnkalling::KjorInnkalling()
{
    platform::Connection &c = *Maindatamodule->dbMain;
    // 1. The candidates of the season, in the order of the result grid.
    DokumentNavn = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm")) + QStringLiteral(".DOC");
    qryInnkalling->close();
    // Anything but rbVaar counts as Host; btnOpprett is enabled only when one of the two is
    // chosen.
    qryInnkalling->setSql(InnkallingSql(ui->rbVaar->isChecked() ? Vaar : Host,
                                        ui->cbDekkInfo->isChecked() || Driftsmodus().UlmaroStyrt,
                                        SorterteFelt));
    // The periods go in as one comma-separated parameter: 12 and 15 become "12,15".
    QStringList ider;
    for (int id : Perioder)
        ider << QString::number(id);
    qryInnkalling->setParam(QStringLiteral("dhr_ider"), ider.join(QLatin1Char(',')));
    qryInnkalling->open();
    // 2. The accounts before anything is booked.
    if (!kontoerFinnes())
        return false;
    // 3. The recall's number; no candidates, no run.
    InnkallingsId = Maindatamodule->GetID(QStringLiteral("DH_AB_ID"), QStringLiteral("Dekkhotell Avtalebok Id"));
    // 0 is not accepted as a recall number at first; one more is drawn from the series.
    if (InnkallingsId == 0)
        InnkallingsId = Maindatamodule->GetID(QStringLiteral("DH_AB_ID"), QStringLiteral("Dekkhotell Avtalebok Id"));
    if (qryInnkalling->isEmpty()) {
        platform::showMessage(S("Ingen dekkhotell i ditt utvalg! Det må minst være et dekkhotell som "
                                "tilfredstiller ditt utvalg for innkalling eller redigering av mal!"));
        return false;
    }
    // Both files are started over with the header line, since the rows are appended one by one
    // later. The first gets the rows of channel 0, the second each saved row.
    skrivFil(GetTempFile(), FletteHode(), false);
    skrivFil(GetTempFile2(), FletteHode(), false);

    // 4. The slots, each as a placeholder that the next candidate's search sees.
    Plassholdere plass(c);
    QList<Rad> rader;
    {
        TfrmProgressBar progress(this);
        progress.setWindowTitle(S("Oppretter innkallinger - vennligst vent!"));
        progress.lProgress->setText(S("Oppretter innkallinger - vennligst vent!"));
        progress.ProgressBar1->setMaximum(qryInnkalling->rowCount());
        progress.show();
        // The window is disabled while slots are booked, so a second click cannot start another
        // run. Igjen enables it again when the block is left, also when Bestill throws.
        setEnabled(false);
        struct Igjen
        {
            QWidget *w;
            ~Igjen() { w->setEnabled(true); }
        } igjen{this};
        rader = Bestill(c, *qryInnkalling, Parametre(), QDate::currentDate(),
                        [this] { return nyAvtaleId(); }, [&progress] { progress.StepIt(); });
    }
    // From here the placeholders are registered with plass, and each later return or exception
    // deletes those still on its list.
    for (const Rad &r : rader)
        plass.ider << r.PlassholderId;
    // Clears the rows of an earlier run in the same window.
    memInnkalling->emptyTable();
    for (const Rad &r : rader)
        fyllMem(*memInnkalling, r);

    // 5. The user checks the bookings; the idle timer waits meanwhile.
    {
        // Declared before the dialog, so the timer starts again only after the dialog is
        // destroyed.
        HoldTomgang hold;
        TfrmDekkhotellinnkallingListe liste(*memInnkalling, plass.ider, this);
        liste.StartDato = QDateTime(Parametre().fraDato.isValid() ? Parametre().fraDato : QDate::currentDate(),
                                    QTime(0, 0));
        liste.Visning = ui->seVarighetNy->value();
        if (VisListe(liste) != QDialog::Accepted)
            return false; // the placeholders go with `plass`
    }
    // The rows the user removed give their slots back at once.
    QList<Rad> beholdt;
    // Starts with all placeholders and strikes out those whose row is still in the table; what
    // remains belongs to the deleted rows. With reservations 7, 8 and 9 and row 8 deleted, only
    // the placeholder of 8 is left.
    QList<int> fjernet = plass.ider;
    for (memInnkalling->first(); !memInnkalling->eof(); memInnkalling->next()) {
        const int dhr = memInnkalling->fieldByName(QStringLiteral("Reservasjonsnr")).asInteger();
        // The original row is kept, not read back from the table, because SkrivRad needs the whole
        // Rad. The match is on Reservasjonsnr, which therefore has to be unique within a run.
        for (const Rad &r : rader)
            if (r.Reservasjonsnr == dhr) {
                beholdt << r;
                fjernet.removeAll(r.PlassholderId);
            }
    }
    SlettPlassholdere(c, fjernet);
    // Taken off the list only after the deletion has succeeded; if that throws, plass still knows
    // the ids.
    for (int id : fjernet)
        plass.ider.removeAll(id);

    // 6.-8. Each kept row whole or not at all; a refused row stops the run.
    Skriving s;
    s.innkallingsId = InnkallingsId;
    s.opprettOrdrer = ui->cbOpprettOrdrer->isChecked();
    s.sentraltStyrt = Driftsmodus().UlmaroStyrt;
    s.autoSms = Innstill().IN_AUTO_SMS().intOr(0) == 1;
    // The order module is looked up when an order is actually to be made, so a missing module
    // raises its error inside SkrivRad and stops the run at that row.
    s.lagOrdre = [](const QString &tekst, int dhrId, int &nr) {
        if (!OrdreDataModule)
            throw platform::Error(S("Ordremodulen er ikke tilgjengelig."));
        return OrdreDataModule->LagTomDekkhotellOrdre(tekst, dhrId, nr);
    };
    dxmemSMS->emptyTable();
    dxmemEpost->emptyTable();
    int skrevet = 0;
    for (const Rad &r : beholdt) {
        try {
            SkrivRad(c, r, s);
        } catch (const std::exception &e) {
            // The remaining slots, the refused row's among them, are given back before the message
            // is shown, so they are not held while the user reads it.
            plass.slett();
            platform::showError(S("Innkallingen for %1 (reservasjon %2) ble ikke lagret, og innkallingen er "
                                  "stoppet. De %3 innkallingene før denne er lagret.\r\n%4")
                                    .arg(r.Regnr)
                                    .arg(r.Reservasjonsnr)
                                    .arg(skrevet)
                                    .arg(QString::fromUtf8(e.what())));
            return false;
        }
        // The row is saved, so its placeholder id must leave the list; otherwise plass would ask
        // for its deletion when the run ends.
        plass.ider.removeAll(r.PlassholderId);
        ++skrevet;
        const QByteArray linje = FletteLinje(r);
        const int kanal = Kanal(r);
        if (kanal == 0)
            skrivFil(GetTempFile(), linje, true);
        skrivFil(GetTempFile2(), linje, true);
        // Channel 2 goes to the SMS table and 1 to the e-mail table. Others get no table row, only
        // their lines in the files.
        MemoryTable *m = kanal == 2 ? dxmemSMS : kanal == 1 ? dxmemEpost : nullptr;
        if (m) {
            m->append();
            m->field(0).setValue(kanal == 2 ? r.SmsMobil : r.Epost);
            // sendSms parses these texts back with the same two formats, so a change here has to
            // be made there too.
            m->field(1).setValue(r.Avtale.toString(QStringLiteral("dd.MM.yyyy")));
            m->field(2).setValue(r.Avtale.toString(QStringLiteral("hh:mm")));
            m->field(3).setValue(r.Regnr);
            m->field(4).setValue(r.Kundenr);
            m->post();
        }
    }
    // 9. The SMS.
    sendSms();
    // 10. The e-mails are sent by the mail-out of the recall, which is not here yet.
    if (!dxmemEpost->isEmpty())
        platform::showMessage(S("%1 innkallinger via e-post er ikke sendt. Send disse kundene innkallingen "
                                "på annen måte.")
                                  .arg(dxmemEpost->rowCount()));
    return true;
}

void TfrmDekkhotellInnkalling::sendSms()
{
    // Comes before the service is asked for, so a run without SMS does not fail where the SMS
    // service is unavailable.
    if (dxmemSMS->isEmpty())
        return;
    TSmsUtsender *utsender = SmsUtsender();
    if (!utsender)
        throw platform::Error(S("SMS-tjenesten er ikke tilgjengelig."));
    // The template is fetched once for the whole batch; SmsTekst fills it in for each customer.
    const QString mal = TSmsKlient::GetSMSMal(Installasjon().ProgramPath, QStringLiteral("DEKKHOTELL"),
                                              QStringLiteral("SMS_Mal.txt"), Innstill().IN_TELEFON().text(),
                                              Innstill().IN_NAVN().text());
    TAutoSms sender(*Maindatamodule->dbMain, *utsender, mainTimersClock());
    const int n = dxmemSMS->rowCount();
    int i = 0;
    TfrmProgressBar progress(this);
    progress.setWindowTitle(S("Sender SMS"));
    progress.ProgressBar1->setMaximum(n);
    progress.show();
    for (dxmemSMS->first(); !dxmemSMS->eof(); dxmemSMS->next()) {
        ++i;
        // Only Regnr and Avtale are set, so SmsTekst can use nothing else from the row here. A new
        // merge field in the message needs its own column in dxmemSMS as well.
        Rad r;
        r.Regnr = dxmemSMS->fieldByName(QStringLiteral("regnr")).asString();
        r.Avtale = QDateTime(QDate::fromString(dxmemSMS->fieldByName(QStringLiteral("dato")).asString(),
                                               QStringLiteral("dd.MM.yyyy")),
                             QTime::fromString(dxmemSMS->fieldByName(QStringLiteral("tid")).asString(),
                                               QStringLiteral("hh:mm")));
        const QString mobil = dxmemSMS->fieldByName(QStringLiteral("mobil")).asString();
        // The code is worked out from the current time and the number, so it is made anew for each
        // message.
        const QString kode = DekkhotellUtvalg::VelkomstKode(mainTimersClock().now(), mobil);
        progress.lProgress->setText(S("Sender SMS %1 av %2").arg(i).arg(n));
        progress.StepIt();
        sender.SendEnDekkhotellSms(dxmemSMS->fieldByName(QStringLiteral("kundenr")).asInteger(), mobil,
                                   SmsTekst(mal, r, kode));
        // A pause of 250 ms follows each message, so 40 messages take at least 10 seconds, which
        // is why the progress window is shown.
        platform::Pause::wait(250);
    }
}
