// Booking and moving appointments in the appointment book: a new appointment for the
// current order or as free text, dragging and resizing, cut and paste, moving to a typed
// date, copying forward, linking to the current order, editing a free-text appointment
// and the appointment sized by the order's working time.
#include "frmAvtale.h"
#include "ui_frmAvtale.h"
#include "ui_frmRedigerAvtale.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreEpost.h"
#include "orders/frmOrdrekunde.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/weekview.h"
#include "workshop/AvtaleBooking.h"
#include "workshop/frmAngiDatoKlokke.h"
#include "workshop/frmRedigerAvtale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QSqlQuery>

#include <cmath>

using namespace Avtalebok;

namespace {

QString L(const char *s) { return QString::fromUtf8(s); }

// The width of 2 is a minimum, so 7 gives "07" while 125 stays "125".
QString toSifre(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Minutes since midnight, or a plain duration, as hours and minutes: 495 gives "08:15". Nothing
// wraps at a day, so 1440 gives "24:00".
QString klokke(int minutt)
{
    return toSifre(minutt / 60) + L(":") + toSifre(minutt % 60);
}

// Counts on from midnight instead of building a QTime, which cannot hold 24:00. Minute 1440
// therefore lands on the next day's midnight. The multiplication is done in 64 bits, the type
// addSecs takes.
QDateTime paaDag(const QDate &d, int minutt)
{
    return QDateTime(d, QTime(0, 0)).addSecs(qint64(minutt) * 60);
}

// Null unless the order dataset is open and stands on a row; callers read null as "no current
// order". The query belongs to OrdreDataModule and must not be deleted here.
platform::Query *gjeldendeOrdre()
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !OrdreDataModule->tblOrdre->isActive() ||
        OrdreDataModule->tblOrdre->isEmpty())
        return nullptr;
    return OrdreDataModule->tblOrdre;
}

// A missing order gives an empty string, so menu texts can be built without checking for an order
// first.
QString felt(platform::Query *o, const char *navn)
{
    return o ? o->fieldByName(QString::fromLatin1(navn)).asString() : QString();
}

// The fallback covers both a missing order and a NULL field. Callers pass -1 where a missing id
// must not look like a number, and leave it at 0 where "unset" and 0 mean the same.
int heltall(platform::Query *o, const char *navn, int ellers = 0)
{
    if (!o)
        return ellers;
    const QVariant v = o->fieldByName(QString::fromLatin1(navn)).value();
    return v.isNull() ? ellers : v.toInt();
}

bool innstillingPaa(int v) { return v != 0; }

} // namespace

// ---- menus

void TfrmAvtale::byggBookingMenyer()
{
    // Wraps a handler in platform::guarded, because an exception must not escape from a slot into
    // Qt's event loop. The lambda it returns takes no arguments, so the checked flag of triggered
    // is dropped.
    auto g = [](auto f) { return [f] { platform::guarded(f); }; };
    pmAvtaleFarger->addSeparator();
    miFlyttTilDato = pmAvtaleFarger->addAction(L("Flytt avtale til gitt dato/klokkeslett...."));
    miFlyttTilDato->setObjectName(QStringLiteral("miFlyttTilDato"));
    miKlippUt = pmAvtaleFarger->addAction(L("Klipp ut avtale"));
    miKlippUt->setObjectName(QStringLiteral("miKlippUt"));
    miKopierFremover = pmAvtaleFarger->addAction(L("Kopier avtale x antall dager fremover...."));
    miKopierFremover->setObjectName(QStringLiteral("miKopierFremover"));
    pmAvtaleFarger->addSeparator();
    // The text ends in an open colon because menyOpner writes it anew, with the current order
    // number, each time the menu opens on an appointment.
    miKnyttAvtaleTilOrdre = pmAvtaleFarger->addAction(L("Knytt avtalen mot gjeldende ordrenummer: "));
    miKnyttAvtaleTilOrdre->setObjectName(QStringLiteral("miKnyttAvtaleTilOrdre"));
    miArbeidstid = pmKalenderFunksjoner->addAction(L("Legg inn avtale baser på beregnet arbeidstid i ordre"));
    miArbeidstid->setObjectName(QStringLiteral("miArbeidstid"));
    connect(miFlyttTilDato, &QAction::triggered, this, g([this] { miFlyttTilDatoClick(); }));
    connect(miKlippUt, &QAction::triggered, this, g([this] { miKlippUtClick(); }));
    connect(miKopierFremover, &QAction::triggered, this, g([this] { miKopierFremoverClick(); }));
    connect(miKnyttAvtaleTilOrdre, &QAction::triggered, this, g([this] { miKnyttAvtaleTilOrdreClick(); }));
    connect(miArbeidstid, &QAction::triggered, this, g([this] { miArbeidstidClick(); }));

    pmUkeoversikt = new QMenu(this);
    pmUkeoversikt->setObjectName(QStringLiteral("pmUkeoversikt"));
    miUkeNyAvtale = pmUkeoversikt->addAction(L("Ny avtale"));
    miUkeNyAvtale->setObjectName(QStringLiteral("miUkeNyAvtale"));
    schUkeoversikt->setMenu(pmUkeoversikt);
    connect(miUkeNyAvtale, &QAction::triggered, this, g([this] { actNewAppointmentExecute(); }));
    connect(schUkeoversikt, &platform::WeekView::contextMenuRequested, this,
            [this](int, const QPoint &) { miUkeNyAvtale->setEnabled(schUkeoversikt->hasSelection()); });
    // Dragging in the week overview books at once, but only over free time and only when the span
    // is longer than two steps of the time scale. With a 30-minute scale, 60 minutes does nothing
    // and 90 minutes opens the dialog, so a click or a small drag is left alone.
    connect(schUkeoversikt, &platform::WeekView::spanSelected, this,
            [this](const QDateTime &s, const QDateTime &e, int) {
                platform::guarded([&] {
                    if (schUkeoversikt->selectedEventId() == -1 &&
                        s.secsTo(e) > qint64(2) * schUkeoversikt->timeScale() * 60)
                        actNewAppointmentExecute();
                });
            });

    connect(Avtaler, &platform::DayPlanner::contextMenuRequested, this,
            [this](int index, const QPoint &) { platform::guarded([&] { menyOpner(index); }); });
    connect(Avtaler, &platform::DayPlanner::itemMoved, this,
            [this](int index, const QString &key, int s, int e, int c) {
                platform::guarded([&] { AvtalerAppChanged(index, key, s, e, c); });
            });
    connect(Avtaler, &platform::DayPlanner::itemDoubleClicked, this,
            [this](int index) { platform::guarded([&] { AvtalerAppDblClick(index); }); });
    // A double click reports just a minute, so the span is made up here before AvtalerDblClick
    // uses it. At minute 600 with 15-minute units the end becomes at least 615; an iSelEnd that
    // already lies later is kept, so a marked span of 600 to 660 survives the double click.
    connect(Avtaler, &platform::DayPlanner::doubleClicked, this, [this](int column, int minute) {
        platform::guarded([&] {
            iSelStart = minute;
            iSelEnd = std::max(iSelEnd, minute + Avtaler->unitMinutes());
            if (iSelEnd <= iSelStart)
                iSelEnd = iSelStart + Avtaler->unitMinutes();
            CurrentCol = column;
            // Only in the view with one column per employee does the column decide the employee.
            // When the columns are days, CurrentEmp keeps its value, and AvtalerDblClick pastes to
            // that employee.
            if (Avtaler->model()->columnType() == platform::PlannerModel::ResourceColumns)
                CurrentEmp = AnsattAvKolonne(column);
            AvtalerDblClick();
        });
    });
    connect(Avtaler, &platform::DayPlanner::enterPressed, this, g([this] { actNewAppointmentExecute(); }));
    // The typed character is not passed on; any key the planner reports simply starts a new
    // appointment.
    connect(Avtaler, &platform::DayPlanner::keyTyped, this,
            [this](const QString &) { platform::guarded([this] { actNewAppointmentExecute(); }); });
}

// Prepares the menu just before it shows. Index 0 means free time, other values an appointment.
// The free-time branch also stores the clicked minute, column and employee, which
// miArbeidstidClick and nyAvtale read once the command is chosen.
void TfrmAvtale::menyOpner(int index)
{
    if (index == 0) {
        // The free-time menu: the start is the line right-clicked.
        iStartHKlikk = Avtaler->cursorMinute();
        CurrentCol = Avtaler->cursorColumn();
        if (Avtaler->model()->columnType() == platform::PlannerModel::ResourceColumns)
            CurrentEmp = AnsattAvKolonne(CurrentCol);
        // GetMountingTime counts in days, hence the factor 1440: 0.0625 becomes 90 minutes and
        // shows as "01:30". Without a current order the time stays 0 and the command is disabled.
        double tid = 0;
        if (gjeldendeOrdre())
            platform::guarded([&] { tid = OrdreDataModule->GetMountingTime(); });
        const int minutter = int(std::lround(tid * 1440));
        // A negative start means the cursor is on no line, so there is nowhere to place the
        // appointment.
        miArbeidstid->setEnabled(minutter != 0 && iStartHKlikk >= 0);
        miArbeidstid->setText(minutter != 0 ? L("Legg inn avtale baser på beregnet arbeidstid i ordre (") +
                                                  klokke(minutter) + L(")")
                                            : L("Legg inn avtale baser på beregnet arbeidstid i ordre"));
        kommandoMenyOpner(index);
        return;
    }
    kommandoMenyOpner(index);
    platform::Query *o = gjeldendeOrdre();
    miKnyttAvtaleTilOrdre->setText(L("Knytt avtalen mot gjeldende ordrenummer: ") + felt(o, "OR_ORDRENUMMER"));
    // Linking is offered only when CurrentApp is empty and the current order has status 2 or
    // higher; nyAvtale treats a lower status as a quote. The check on o comes before its status is
    // read.
    miKnyttAvtaleTilOrdre->setVisible(CurrentApp.isEmpty() && o && heltall(o, "OR_STATUS") >= 2);
}

// ---- the planner's columns

int TfrmAvtale::AnsattAvKolonne(int nColumn) const
{
    // Planner columns count from 1 and the headers from 0, hence the -1. With employee columns the
    // header's code is the employee id, and a column outside the headers falls back to CurrentEmp.
    // With day columns all of them belong to the employee chosen in the box.
    platform::PlannerModel *m = Avtaler->model();
    if (m->columnType() == platform::PlannerModel::ResourceColumns) {
        if (nColumn >= 1 && nColumn <= m->headers().size())
            return m->headers().at(nColumn - 1).code;
        return CurrentEmp;
    }
    return ui->cbAnsatt->currentData().toInt();
}

// With employee columns every column shows the same day. With day columns, column 1 is the shown
// date and column 3 two days later; a column of 0 or less counts as the first.
QDate TfrmAvtale::DatoAvKolonne(int nColumn) const
{
    platform::PlannerModel *m = Avtaler->model();
    if (m->columnType() == platform::PlannerModel::ResourceColumns)
        return ShownDate();
    return ShownDate().addDays(std::max(1, nColumn) - 1);
}

// Remembers the marked span, which nyAvtale takes as its suggested time, and shows it in a
// floating label, for example "08:00-10:00" for 480 to 600 followed by the hours.
void TfrmAvtale::AvtalerTimeSelect(int nStart, int nEnd, int nColumn)
{
    iSelStart = nStart;
    iSelEnd = nEnd;
    CurrentCol = nColumn;
    lVisValgTid->setText(klokke(nStart) + L("-") + klokke(nEnd) + L("  ") +
                         AvtaleTimerTekst(nStart, nEnd, LunchStart(), LunchSlutt()) + L(" timer"));
    lVisValgTid->adjustSize();
    // The label sits 75 pixels up and left of the mouse so the pointer does not cover it. Near the
    // top or left edge it is held at 0, as it would otherwise slide out of view.
    QPoint p = Avtaler->viewport()->mapFromGlobal(QCursor::pos()) - QPoint(75, 75);
    p.setX(std::max(0, p.x()));
    p.setY(std::max(0, p.y()));
    lVisValgTid->move(p);
    lVisValgTid->show();
    lVisValgTid->raise();
}

// ---- new appointment

void TfrmAvtale::lesOrdrensAvtalerIgjen()
{
    // Does nothing while the order's appointment query is closed, so callers need not check
    // whether an order is open. Prev_Ab_Id has to be reset before the refresh, since the refresh
    // is what brings the rows in again.
    if (OrdreDataModule && OrdreDataModule->qryAvtale && OrdreDataModule->qryAvtale->isActive())
        platform::guarded([] {
            // The same appointment with new times: the status bar writes it again.
            OrdreDataModule->Prev_Ab_Id = -1;
            OrdreDataModule->qryAvtale->refresh();
        });
}

// Books the span marked in the planner; miArbeidstidClick passes true instead to book the span it
// has calculated from the right-clicked line.
void TfrmAvtale::actNewAppointmentExecute()
{
    nyAvtale(false);
}

// Runs in fixed steps: choose between order and free text, check the order, fill the dialog, write
// the rows, then offer SMS and e-mail. Nothing is inserted before the dialog is accepted, so
// leaving it earlier adds no appointment.
void TfrmAvtale::nyAvtale(bool fraArbeidstid)
{
    if (!harDb())
        return;
    // Reloads the book on every way out from here, including a cancel or an exception. The inner
    // guarded matters because a scope guard runs in a destructor, and an exception leaving it
    // would end the program.
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    platform::Query *o = gjeldendeOrdre();
    // A new order with neither number nor customer is nothing to book for yet.
    if (o && heltall(o, "OR_ORDRENUMMER") == 0 && heltall(o, "OR_KU_ID") == 0 &&
        heltall(o, "OR_BILEIER_ID") == 0)
        o = nullptr;

    // 1. The kind.
    bool ordreAvtale = false;
    // With TovrikInstalled set, an appointment always goes to the current order and the question
    // is skipped.
    if (o && Driftsmodus().TovrikInstalled) {
        ordreAvtale = true;
    } else if (o) {
        const QString nr = felt(o, "OR_ORDRENUMMER");
        QString q;
        // An order without a number cannot be named by it, so the question names the customer
        // instead.
        if (!nr.isEmpty() && nr != L("0")) {
            q = L("Vil du opprette en avtale mot ordrenummer: ") + nr;
        } else {
            const QVariant navn = db().scalar(QStringLiteral("select ku_navn::text from kunde where ku_id = :id"),
                                              {{QStringLiteral("id"), heltall(o, "OR_KU_ID", -1)}});
            q = L("Vil du opprette en avtale på kunde: ") + navn.toString();
        }
        q += L("? (hvis ikke blir avtalen ikke knyttet opp mot noen ordre!)");
        const platform::Button b = platform::messageDlg(
            q, platform::MessageKind::Confirmation,
            platform::Button::Yes | platform::Button::No | platform::Button::Cancel);
        // Closing the box without an answer counts as Cancel. No is different: it continues, but
        // as a free-text appointment without any order.
        if (b == platform::Button::Cancel || b == platform::Button::None)
            return;
        ordreAvtale = b == platform::Button::Yes;
    }

    // 2. The order must be open for changes; a second appointment is asked for.
    bool ekstra = false;
    if (ordreAvtale) {
        // The result is not used, so an order closed for changes can stop the booking only by an
        // exception. That is why this call comes before the dialog and the inserts.
        OrdreDataModule->IsOrdreEditable(false);
        const int orId = heltall(o, "OR_ID", -1);
        const QDateTime forste = orId > 0 ? FirstAppointmentOfOrder(db(), orId) : QDateTime();
        if (forste.isValid()) {
            const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
            const bool ja = platform::askYesNo(L("Ordrenr. ") + felt(o, "OR_ORDRENUMMER") +
                                               L(" har allerede en avtale ") +
                                               nb.toString(forste.date(), QStringLiteral("dddd d MMMM yyyy")) +
                                               L("\rVil du legge inn en til ?"));
            // Declining a second appointment moves the book to the day of the first one, and the
            // reload guard then loads that day.
            if (!ja) {
                GotoDate(forste.date());
                return;
            }
            // Remembered because the automatic alarm is pre-ticked only for an order's first
            // appointment.
            ekstra = true;
        }
    }

    // 3. The dialog's hidden fields.
    const bool medKundepanel = ordreAvtale && frmOrdrekunde;
    TfrmRedigerAvtale dlg(ordreAvtale, medKundepanel, HovedvinduWidget());
    QList<QPair<int, QString>> ansatte;
    // Starts at 1 because item 0 is "<Alle>", which is not an employee one can book.
    for (int i = 1; i < ui->cbAnsatt->count(); ++i)
        ansatte << qMakePair(ui->cbAnsatt->itemData(i).toInt(), ui->cbAnsatt->itemText(i));
    int fra = iSelStart, til = iSelEnd;
    if (fraArbeidstid) {
        fra = iStartHKlikk;
        til = iEndHKlikk;
    }
    // An empty or reversed span is replaced by one planner unit at the cursor, or at the start of
    // the prime time when there is no cursor line. With the cursor at 540 and 15-minute units the
    // suggestion is 540 to 555.
    if (til <= fra) {
        fra = Avtaler->cursorMinute() >= 0 ? Avtaler->cursorMinute() : Avtaler->primeTimeStart();
        til = fra + Avtaler->unitMinutes();
    }
    // Minute 1440 would be midnight of the next day; capped at 1439, the appointment ends at 23:59
    // on its own day.
    til = std::min(til, 24 * 60 - 1);
    const int kolonne = CurrentCol >= 1 ? CurrentCol : Avtaler->cursorColumn();
    int ansatt = AnsattAvKolonne(kolonne);
    QDate forsteDag = DatoAvKolonne(kolonne), sisteDag = forsteDag;
    // A selection in the week overview replaces the planner's times, days and employee, as it can
    // span several days.
    if (ui->cbUke->isChecked() && schUkeoversikt->hasSelection()) {
        const QDateTime s = schUkeoversikt->selectionStart(), e = schUkeoversikt->selectionEnd();
        fra = s.time().hour() * 60 + s.time().minute();
        til = e.time().hour() * 60 + e.time().minute();
        // An end at exactly midnight belongs to the day before. Monday 00:00 to Wednesday 00:00
        // becomes 0 to 1439 with Tuesday as the last day; without this step Wednesday would get an
        // appointment too.
        if (e.time() == QTime(0, 0) && e.date() > s.date()) {
            til = 24 * 60 - 1;
            sisteDag = e.date().addDays(-1);
        } else {
            sisteDag = e.date();
        }
        forsteDag = s.date();
        // The overview's resources are matched to the employee box by name, so the two must show
        // the same text. A name not found gives -1, raised to 0, which is the "<Alle>" item.
        for (const platform::WeekResource &r : schUkeoversikt->resources())
            if (r.id == schUkeoversikt->selectionResource())
                ansatt = ui->cbAnsatt->itemData(std::max(0, ui->cbAnsatt->findText(r.name))).toInt();
    }
    dlg.SettAnsatte(ansatte, ansatt);
    dlg.SettTider(fra, til, forsteDag, sisteDag);
    if (ordreAvtale && !ekstra && innstillingPaa(Innstill().IN_SMS_ALLE_AVTALER().intOr(0)))
        dlg.ui->cbAutoAlarm->setChecked(true);

    // 4. The dialog.
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return;

    // 5. The rows.
    if (ordreAvtale && (o->isEditing()))
        o->post();
    // Read only after pending edits are posted, so the appointment refers to the order as stored.
    // -1 stands for no order and keeps the storage periods below from being booked.
    const int orId = ordreAvtale ? heltall(o, "OR_ID", -1) : -1;
    const int ordrenr = ordreAvtale ? heltall(o, "OR_ORDRENUMMER", 0) : 0;
    QDate d = dlg.FraDato();
    // An order gets one appointment, on the first day only. Free text gets a row for each day: the
    // 3rd to the 5th gives three. A last day before the first is raised to it, so at least one row
    // is written.
    const QDate sist = ordreAvtale ? d : std::max(d, dlg.TilDato());
    for (; d <= sist; d = d.addDays(1)) {
        if (ordreAvtale)
            CurrentApp = felt(o, "OR_BILEIER_ID");
        NyAvtale a;
        a.anId = dlg.Ansatt();
        a.fra = paaDag(d, dlg.FraMinutt());
        a.til = paaDag(d, dlg.TilMinutt());
        if (ordreAvtale) {
            a.orId = orId;
            a.alarm = dlg.AutoAlarm() ? 1 : 0;
            a.sms = a.alarm;
        } else {
            a.tekst = dlg.Tekst();
        }
        int abId = 0;
        {
            // The appointment and the order's storage periods are stored together or not at all.
            // Each day has its own transaction, so a failure on the third day leaves the first two
            // in place.
            platform::Transaction t(db());
            abId = SettInnAvtale(db(), a);
            if (ordreAvtale && orId > 0)
                BookLagringsperioder(db(), ordrenr, a.fra);
            t.commit();
        }
        if (!ordreAvtale)
            continue;
        // c. The white colour's SMS, filled from the order's next appointment.
        const QString mal = db().scalar(QStringLiteral("select coalesce(af_sms::text, '') from avtalefarger "
                                                       "where af_fargekode = 16777215 limit 1"))
                                .toString();
        if (!mal.trimmed().isEmpty()) {
            // Searches from the day the book shows, not from the appointment just made. If the
            // book shows the 3rd and the order has the 4th and the 9th, the text uses the 4th even
            // when the 9th was just booked.
            const QVariant neste = db().scalar(
                QStringLiteral("select min(ab_fra) from avtalebok where ab_or_id = :or and ab_fra >= :fra"),
                {{QStringLiteral("or"), orId}, {QStringLiteral("fra"), QDateTime(ShownDate(), QTime(0, 0))}});
            // min() over no rows still returns a row, holding NULL, so the null check is what
            // catches an order without a coming appointment.
            if (neste.isValid() && !neste.isNull()) {
                const double total = OrdreDataModule ? OrdreDataModule->Totals().SUM_INKL_MVA : 0;
                // Has to be filled before StandardSmsShow is called, which is given only the
                // button and the order, not the text.
                sDefaultTekst = FyllAvtaleMal(mal, total, felt(o, "OR_BILREGNR"), neste.toDateTime(), false);
                if (TfrmOrdrekunde::StandardSmsShow)
                    TfrmOrdrekunde::StandardSmsShow(4, orId);
            }
        }
        // d. The e-mail offer.
        SendEnAvtaleViaEpost(QString::number(orId), QString::number(abId), a.fra, a.til);
    }

    // 6. The order's appointments again; a quote may become an order.
    lesOrdrensAvtalerIgjen();
    // Asked once after all rows are written, and only while the status is below 2. The question
    // comes last in the condition so that it is not shown for free text or for an order already
    // past the quote stage.
    if (ordreAvtale && heltall(o, "OR_STATUS") < 2 &&
        platform::askYesNo(L("Vil du endre staus på registreringen fra tilbud til ordre?")))
        OrdreDataModule->IsReadyForOrder();
}

// ---- the e-mail offer

void TfrmAvtale::SendEnAvtaleViaEpost(const QString &OrId, const QString &AbId, const QDateTime &FraTid,
                                      const QDateTime &TilTid)
{
    // Callers may pass 0 or -1 for an appointment without an order; it ends here silently. After
    // that the address must contain an "@" and IN_AVTALE_EPOST must be on.
    if (!harDb() || OrId.toInt() < 1)
        return;
    const QString adr = AvtaleEpostadresse(db(), OrId.toInt());
    if (!adr.contains(QLatin1Char('@')) || !innstillingPaa(Innstill().IN_AVTALE_EPOST().intOr(0)))
        return;
    // A nonzero IN_AVTALE_EPOST_BEKREFT sends without asking; with 0 or no value the user has to
    // say yes first.
    if (!innstillingPaa(Innstill().IN_AVTALE_EPOST_BEKREFT().intOr(0)) &&
        !platform::askYesNo(L("Vil du sende denne avtalen på e-post ") + adr + L("?")))
        return;
    const QString regnr = db().scalar(QStringLiteral("select coalesce(or_bilregnr::text, '') from ordre "
                                                     "where or_id = :id"),
                                      {{QStringLiteral("id"), OrId.toInt()}})
                              .toString();
    OrdreEpost::SendEnAvtaleEpost(AbId.toInt(), adr.trimmed(), regnr, FraTid, TilTid);
}

// ---- the move guard and the confirmation

bool TfrmAvtale::CanMoveApp(const QString &AbId, bool CheckStart, QDateTime &Start, QDateTime &End,
                            const QDateTime &NewStart)
{
    // Start and End receive the stored times even when the move is refused: AvtalerAppChanged puts
    // them back after a false, and miFlyttTilDatoClick shows Start in its dialog.
    return Avtalebok::CanMoveApp(db(), AbId.toInt(), CheckStart, Start, End, NewStart);
}

void TfrmAvtale::ConfirmApp(const QString &AbId)
{
    Avtalebok::ConfirmApp(db(), AbId.toInt());
}

// ---- dragging and resizing

void TfrmAvtale::AvtalerAppChanged(int nIndex, const QString &cKeyID, int nStart, int nEnd, int nColumn)
{
    // Handles both a drag to a new place and a resize. The planner has already moved the item on
    // screen, so each way out after this check ends in a reload that shows what the database
    // holds.
    if (!harDb())
        return;
    // The key identifies the appointment, not the index. If the item at nIndex has another key,
    // the index is looked up again, so the wrong row is not moved.
    int i = nIndex;
    if (!Avtaler->model()->isValidIndex(i) || Avtaler->model()->item(i).key != cKeyID)
        i = Avtaler->model()->indexOfKey(cKeyID);
    // Also runs on the early returns below. Clearing bFargeValgt here makes a chosen colour count
    // for one change only; the next plain drag keeps the row's own colour.
    const auto slutt = qScopeGuard([this] {
        platform::guarded([this] {
            if (harDb())
                Maindatamodule->GetID(QStringLiteral("AB_ID"), QStringLiteral("Avtalebok"));
        });
        platform::guarded([this] { LoadApps(); });
        bFargeValgt = false;
        lesOrdrensAvtalerIgjen();
    });
    if (i < 1 || i > m_rader.size())
        return;
    // Planner indexes count from 1, the rows from 0. The row is copied because a reload while a
    // question is open would replace the list under a reference.
    const AvtaleRad r = m_rader.at(i - 1);
    // 1. An order that can no longer be changed: the appointment snaps back.
    try {
        // Only SilentAbort is treated as "leave it where it was"; other exceptions pass on to the
        // caller. Free-text appointments have no order to check.
        if (r.orId > 0 && OrdreDataModule)
            OrdreDataModule->IsOrdreEditable(r.orId, true);
    } catch (const platform::SilentAbort &) {
        return;
    }
    // 2. The new place, within the guard.
    Flytting f;
    f.abId = r.abId;
    // With day columns a drag changes the day but not the employee, so the row's own employee is
    // kept.
    f.anId = Avtaler->model()->columnType() == platform::PlannerModel::ResourceColumns
                 ? AnsattAvKolonne(nColumn)
                 : r.anId;
    const QDate dag = DatoAvKolonne(nColumn);
    f.fra = paaDag(dag, nStart);
    f.til = paaDag(dag, nEnd);
    QDateTime gammelFra, gammelTil;
    // A refusal puts back only the times. The employee, colour and SMS value are still written by
    // the update below.
    if (!CanMoveApp(cKeyID, true, gammelFra, gammelTil, f.fra)) {
        f.fra = gammelFra;
        f.til = gammelTil;
    }
    // 3. The reminder.
    f.sms = r.sms;
    // Asked only when reminders are automatic, the row's value is 1 and no colour was just chosen.
    // Yes writes 1 and No writes 0; without the question the old value stays.
    if (Driftsmodus().AutoSms == 1 && r.sms == 1 && !bFargeValgt)
        f.sms = platform::askYesNo(L("Vil du tilbakestille status for automatisk utsendelse av SMS, slik at "
                                     "påminnelse blir sendt på nytt?"))
                    ? 1
                    : 0;
    // 4.-8. One update with what follows, then the e-mail offer.
    f.farge = bFargeValgt ? iRemembered : r.farge;
    f.fargeTilAlle = r.orId > 0 && innstillingPaa(Innstill().IN_AVTALEFARGE_OPPDATER_ALLE().intOr(0));
    SkrivFlytting(db(), f);
    // A new employee or colour alone sends no e-mail; only changed times do. The times are read
    // back so the message shows what was stored, and copied out before finish(), which discards
    // the row.
    if (f.fra != gammelFra || f.til != gammelTil) {
        QSqlQuery q = db().exec(QStringLiteral("select ab_fra, ab_til from avtalebok where ab_id = :id"),
                                {{QStringLiteral("id"), r.abId}});
        if (q.next()) {
            const QDateTime fra = q.value(0).toDateTime(), til = q.value(1).toDateTime();
            q.finish();
            SendEnAvtaleViaEpost(QString::number(r.orId), cKeyID, fra, til);
        }
    }
}

// ---- double clicks: paste, new, edit

void TfrmAvtale::AvtalerDblClick()
{
    // With an appointment cut, the double click is an attempt to paste it; otherwise it books a
    // new one on free time.
    if (!harDb())
        return;
    if (CutAppId != L("-1")) {
        const QString abId = CutAppId;
        // The cut ends whichever answer is given, so a No means cutting again. abId is copied
        // above because the guard resets CutAppId.
        const auto slutt = qScopeGuard([this] {
            CutAppId = QStringLiteral("-1");
            sCutHint.clear();
            platform::guarded([this] { LoadApps(); });
            lesOrdrensAvtalerIgjen();
        });
        if (platform::askYesNo(L("Vil du flytte avtale: ") + sCutHint + L(" hit?"))) {
            const int ansatt = Avtaler->model()->columnType() == platform::PlannerModel::ResourceColumns
                                   ? AnsattAvKolonne(CurrentCol)
                                   : CurrentEmp;
            QDateTime fra, til;
            // LimInn fills fra and til, which the e-mail then uses. No message is offered if it
            // returns false or the appointment has no order.
            if (LimInn(db(), abId.toInt(), ansatt, paaDag(DatoAvKolonne(CurrentCol), iSelStart), fra, til)) {
                const int orId = db().scalar(QStringLiteral("select coalesce(ab_or_id, -1) from avtalebok "
                                                            "where ab_id = :id"),
                                             {{QStringLiteral("id"), abId.toInt()}})
                                     .toInt();
                if (orId > 0)
                    SendEnAvtaleViaEpost(QString::number(orId), abId, fra, til);
            }
        } else {
            // Answering No leaves the time as it was, but the confirmation and the storage
            // follow-up are still written, in one transaction.
            platform::Transaction t(db());
            ConfirmApp(abId);
            Lagringsoppfolging(db(), abId.toInt());
            t.commit();
        }
        return;
    }
    if (Avtaler->selectedIndex() == 0)
        actNewAppointmentExecute();
}

// An appointment with an order opens that order; one without is edited as text here. The reload
// guard is set only for the second case.
void TfrmAvtale::AvtalerAppDblClick(int nIndex)
{
    if (!harDb() || nIndex < 1 || nIndex > m_rader.size())
        return;
    const AvtaleRad r = m_rader.at(nIndex - 1);
    if (r.orId >= 1) {
        AapneOrdre(r.orId);
        return;
    }
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    TfrmRedigerAvtale dlg(false, false, HovedvinduWidget());
    QList<QPair<int, QString>> ansatte;
    for (int i = 1; i < ui->cbAnsatt->count(); ++i)
        ansatte << qMakePair(ui->cbAnsatt->itemData(i).toInt(), ui->cbAnsatt->itemText(i));
    dlg.SettAnsatte(ansatte, r.anId);
    // An appointment running past midnight is shown ending at 23:59 on its first day: 22:00 to
    // 00:00 gives 1320 to 1439. The end's own clock time, 0, would lie before the start.
    const int til = r.til.date() > r.fra.date() ? 24 * 60 - 1 : r.til.time().hour() * 60 + r.til.time().minute();
    dlg.SettTider(r.fra.time().hour() * 60 + r.fra.time().minute(), til, r.fra.date(), r.fra.date());
    // The full text comes from the database; the planner's display text is used only if the query
    // gives no valid value.
    const QVariant tekst = db().scalar(QStringLiteral("select ab_tekst::text from avtalebok where ab_id = :id"),
                                       {{QStringLiteral("id"), r.abId}});
    dlg.SettTekst(tekst.isValid() ? tekst.toString() : Avtaler->model()->item(nIndex).text);
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return;
    // Only the text is saved; the times and the employee are there to fill the dialog.
    SkrivTekst(db(), r.abId, dlg.Tekst());
    lesOrdrensAvtalerIgjen();
}

// ---- the appointment menu

void TfrmAvtale::miKlippUtClick()
{
    // Cutting writes nothing to the database. It keeps the id and a text for the question, and the
    // move itself happens in AvtalerDblClick, so the appointment stays in place until pasted.
    const int i = Avtaler->selectedIndex();
    if (i < 1 || CurrentAppId.isEmpty())
        return;
    QDateTime s, e;
    if (!CanMoveApp(CurrentAppId, false, s, e, QDateTime()))
        return;
    CutAppId = CurrentAppId;
    const platform::PlannerItem &it = Avtaler->model()->item(i);
    sCutHint = it.hint.isEmpty() ? it.text : it.hint;
}

void TfrmAvtale::miFlyttTilDatoClick()
{
    if (Avtaler->selectedIndex() < 1 || CurrentAppId.isEmpty())
        return;
    QDateTime s, e;
    if (!CanMoveApp(CurrentAppId, false, s, e, QDateTime()))
        return;
    TfrmAngiDatoKlokke dlg(HovedvinduWidget());
    // s was filled by CanMoveApp above, so the dialog starts at the present time of the
    // appointment.
    dlg.SettDatoKlokke(s);
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return;
    const QDateTime ny = dlg.DatoKlokke();
    if (!ny.isValid())
        return;
    const QString id = CurrentAppId;
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    // Built from hour and minute alone, so seconds from the dialog are dropped: 10:30:45 becomes
    // 10:30:00.
    FlyttTil(db(), id.toInt(), QDateTime(ny.date(), QTime(ny.time().hour(), ny.time().minute())));
    lesOrdrensAvtalerIgjen();
}

void TfrmAvtale::miKopierFremoverClick()
{
    if (Avtaler->selectedIndex() < 1 || CurrentAppId.isEmpty())
        return;
    QString svar;
    if (!platform::prompts().inputText(L("Angi antall dager avtalen skal kopieres"), L("Antall dager"), svar,
                                       false))
        return;
    bool ok = false;
    const int n = svar.trimmed().toInt(&ok);
    // Text that is not a whole number, zero and negative numbers all end here without a message.
    if (!ok || n <= 0)
        return;
    const QString id = CurrentAppId;
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    KopierFremover(db(), id.toInt(), n);
}

void TfrmAvtale::miKnyttAvtaleTilOrdreClick()
{
    platform::Query *o = gjeldendeOrdre();
    const int i = Avtaler->selectedIndex();
    if (!o || i < 1 || i > m_rader.size())
        return;
    const AvtaleRad r = m_rader.at(i - 1);
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    const QString tekst = db().scalar(QStringLiteral("select coalesce(ab_tekst::text, '') from avtalebok "
                                                     "where ab_id = :id"),
                                      {{QStringLiteral("id"), r.abId}})
                              .toString();
    const QString fritekst = felt(o, "OR_FRITEKST");
    // Tells whether the order was already being edited. If the post fails, only an edit begun here
    // is cancelled, so the user's own unsaved changes are not thrown away.
    const bool varRedigert = o->isEditing();
    if (!varRedigert)
        o->edit();
    // The appointment's text is added after the order's own: "A" and "B" become "A", a carriage
    // return and "B". An empty field takes the text alone.
    o->fieldByName(QStringLiteral("OR_FRITEKST")).setValue(fritekst.isEmpty() ? tekst : fritekst + L("\r") + tekst);
    try {
        o->post();
    } catch (...) {
        // An order that cannot be stored keeps what it had; the appointment stays free.
        if (!varRedigert && o->isEditing())
            o->cancel();
        throw;
    }
    // Reached only when the order was stored, because the catch throws again. In the other order a
    // failed post would leave an appointment linked to an order that lacks its text.
    KnyttTilOrdre(db(), r.abId, heltall(o, "OR_ID", -1), heltall(o, "OR_ORDRENUMMER", 0));
    lesOrdrensAvtalerIgjen();
}

// ---- the working-time appointment

void TfrmAvtale::miArbeidstidClick()
{
    // Relies on menyOpner having stored the right-clicked line in iStartHKlikk; a negative value
    // means there was none.
    if (!gjeldendeOrdre() || iStartHKlikk < 0)
        return;
    // Calculated again instead of taken from the menu text. Rounding matters because a fraction of
    // a day seldom multiplies out exactly: 89.9999 must become 90, not 89.
    const int minutter = int(std::lround(OrdreDataModule->GetMountingTime() * 1440));
    if (minutter == 0)
        return;
    // Has to be set before nyAvtale(true), which reads iStartHKlikk and iEndHKlikk instead of the
    // marked span.
    iEndHKlikk = ArbeidstidSlutt(iStartHKlikk, minutter, LunchStart(), LunchSlutt());
    nyAvtale(true);
}
