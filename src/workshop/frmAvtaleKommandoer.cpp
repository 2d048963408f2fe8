// The commands of the appointment book on one appointment or one employee: colours with
// their SMS, the reminder switch, deleting (with the order), deleting a recall, absence
// days, opening the order; and what the book prints and exports: the planner, the week
// overview, the work orders of an appointment or a day, the day's tyre-hotel documents
// and the spreadsheet of the loaded appointments.
#include "frmAvtale.h"
#include "ui_frmAvtale.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Formater.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "documents/CustomPreview.h"
#include "orders/Formular.h"
#include "orders/OrdreDataModule.h"
#include "orders/OrdreUtskrift.h"
#include "orders/frmOrdre.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/frmProgressBar.h"
#include "platform/launcher.h"
#include "platform/prompt.h"
#include "platform/widgets/dayplanner.h"
#include "platform/widgets/weekview.h"
#include "platform/xlsx.h"
#include "shared/SharedDialogs.h"
#include "shared/frmConfirmDialog.h"
#include "tyres/DekkhotellUtskrift.h"
#include "workshop/AvtaleBooking.h"
#include "workshop/AvtaleKommandoer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>

using namespace Avtalebok;

// Static hook, empty until something assigns it, so FargeClick tests it before calling. With no
// hook set a colour change is still saved and the message text still prepared, but no send dialog
// appears.
std::function<void(int btn, int orId)> TfrmAvtale::SmsShow;

namespace {

QString L(const char *s) { return QString::fromUtf8(s); }

// Pads with zeros to at least two digits and never cuts: 7 becomes "07", while 123 stays "123".
QString toSifre(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Takes minutes since midnight: 450 gives 450 / 60 = 7 and 450 % 60 = 30, so "07:30".
// AddAbsenceDays uses it to pre-fill its time prompts.
QString klokke(int minutt)
{
    return toSifre(minutt / 60) + L(":") + toSifre(minutt % 60);
}

// The menu becomes the parent and so deletes the action with itself. Repeated calls with the same
// foran put the entries in call order, because each new one lands directly before foran and after
// the earlier ones.
QAction *nyHandling(QMenu *meny, QAction *foran, const QString &tekst, const char *navn)
{
    auto *a = new QAction(tekst, meny);
    a->setObjectName(QString::fromLatin1(navn));
    meny->insertAction(foran, a);
    return a;
}

// Ownership and placement are as in nyHandling. The pointer is returned because a separator can
// itself serve as a later insertion point or be hidden with its group.
QAction *nySkille(QMenu *meny, QAction *foran)
{
    auto *a = new QAction(meny);
    a->setSeparator(true);
    meny->insertAction(foran, a);
    return a;
}

// Gives the order query only when it is open and has a row, so callers can read fields after one
// null check. The data module keeps ownership.
platform::Query *gjeldende()
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre || !OrdreDataModule->tblOrdre->isActive() ||
        OrdreDataModule->tblOrdre->isEmpty())
        return nullptr;
    return OrdreDataModule->tblOrdre;
}

} // namespace

// ---- menus

void TfrmAvtale::byggKommandoMenyer()
{
    // Wraps a handler so that it runs through platform::guarded. The callable is captured by value
    // because the connection outlives this function.
    auto g = [](auto f) { return [f] { platform::guarded(f); }; };
    QMenu *m = pmAvtaleFarger;

    // The colour entries made at creation come first; one of them is the chosen one.
    auto *farger = new QActionGroup(this);
    // The first separator ends the colour group. Entries after it must not become checkable or be
    // wired to FargeClick, so the colours have to stay in one unbroken run at the top of the menu.
    for (QAction *a : m->actions()) {
        if (a->isSeparator())
            break;
        // A QActionGroup is exclusive by default, so checking one colour clears the mark on the
        // previous one.
        a->setCheckable(true);
        farger->addAction(a);
        // The colour value is read from the action now and copied into the handler; changing the
        // action's data later would not change what a click sends.
        const int farge = a->data().toInt();
        connect(a, &QAction::triggered, this, [this, farge] { platform::guarded([&] { FargeClick(farge); }); });
    }

    // Between the colours and the moving entries: the reminder.
    miSmsVarsling = nyHandling(m, miFlyttTilDato, L("Aktiver SMS varsling på denne avtalen"), "miSmsVarsling");
    nySkille(m, miFlyttTilDato);

    // After the moving entries: the work orders, the recall, the tyre-hotel documents;
    // the separator before the link entry is the tyre mode's.
    const QList<QAction *> alle = m->actions();
    const int iKnytt = int(alle.indexOf(miKnyttAvtaleTilOrdre));
    // The test covers both a missing link entry (-1) and one at the very top (0), where no entry
    // precedes it. This separator is the insertion point for the block below, so it must be
    // settled before those entries are added.
    sepDekkhotell = iKnytt > 0 ? alle.at(iKnytt - 1) : nySkille(m, miKnyttAvtaleTilOrdre);
    // Everything down to the labels entry is inserted before sepDekkhotell, so the menu order is
    // the order of the calls here. Moving a call moves its entry.
    nySkille(m, sepDekkhotell);
    miArbSeddelDag = nyHandling(m, sepDekkhotell, L("Skriv ut arbeidsseddel på alle avtaler denne dagen."),
                                "miArbSeddelDag");
    miArbSeddelEn = nyHandling(m, sepDekkhotell, L("Skriv ut arbeidsseddel på denne avtalen."), "miArbSeddelEn");
    miSlettInnkalling = nyHandling(m, sepDekkhotell, L("Slett alle avtaler med samme Innkallings Id"),
                                   "miSlettInnkalling");
    sepDekkhotellDokumenter = nySkille(m, sepDekkhotell);
    miDHMottak = nyHandling(m, sepDekkhotell,
                            L("Skriv ut dekkhotell mottakskvittering for alle avtaler denne dagen."), "miDHMottak");
    miDHUtlevering = nyHandling(m, sepDekkhotell,
                                L("Skriv ut dekkhotell utleveringskvittering for alle avtaler denne dagen."),
                                "miDHUtlevering");
    miDHMerkelapper = nyHandling(m, sepDekkhotell, L("Skriv ut dekkhotell merkelapper for alle avtaler denne dagen"),
                                 "miDHMerkelapper");
    miEksporter = m->addAction(L("Eksporter til Excel"));
    miEksporter->setObjectName(QStringLiteral("miEksporter"));
    const char *tillegg[4][2] = {{"Tilleggsfarge 1", "miTilleggsfarge1"},
                                 {"Tilleggsfarge 2", "miTilleggsfarge2"},
                                 {"Tilleggsfarge 3", "miTilleggsfarge3"},
                                 {"Ingen Tilleggsfarge", "miIngenTilleggsfarge"}};
    for (int i = 0; i < 4; ++i) {
        miTilleggsfarge[i] = m->addAction(L(tillegg[i][0]));
        miTilleggsfarge[i]->setObjectName(QString::fromLatin1(tillegg[i][1]));
        miTilleggsfarge[i]->setVisible(false);
        connect(miTilleggsfarge[i], &QAction::triggered, this, g([this, i] {
                    // The first turns the clock pictures on, the others off.
                    bBilde1 = i == 0;
                    LoadApps();
                }));
    }

    // The free-time menu: absence, the hidden copy of the day's work orders, the export.
    QMenu *f = pmKalenderFunksjoner;
    miFeriedager = nyHandling(f, miArbeidstid, L("Legg inn feriedager for valgt ansatt..."), "miFeriedager");
    miSykedager = nyHandling(f, miArbeidstid, L("Legg inn sykedager for valgt ansatt..."), "miSykedager");
    miKursdager = nyHandling(f, miArbeidstid, L("Legg inn kurs/annet fritak for valgt ansatt..."), "miKursdager");
    miArbSeddelDagFri = nyHandling(f, miArbeidstid, L("Skriv ut arbeidsseddel på alle avtaler denne dagen."),
                                   "miArbSeddelDagFri");
    miArbSeddelDagFri->setVisible(false);
    miEksporterFri = nyHandling(f, miArbeidstid, L("Eksporter til Excel"), "miEksporterFri");

    connect(miSmsVarsling, &QAction::triggered, this, g([this] { miSmsVarslingClick(); }));
    connect(miArbSeddelDag, &QAction::triggered, this, g([this] { SkrivDagensArbeidsordrer(); }));
    connect(miArbSeddelDagFri, &QAction::triggered, this, g([this] { SkrivDagensArbeidsordrer(); }));
    connect(miArbSeddelEn, &QAction::triggered, this, g([this] { SkrivArbeidsordre(); }));
    connect(miSlettInnkalling, &QAction::triggered, this, g([this] { miSlettInnkallingClick(); }));
    // The document kind travels as an int and is cast back to the enum in SkrivDagensDekkhotell.
    connect(miDHMottak, &QAction::triggered, this,
            g([this] { SkrivDagensDekkhotell(int(DekkhotellUtskrift::Dokument::Mottak)); }));
    connect(miDHUtlevering, &QAction::triggered, this,
            g([this] { SkrivDagensDekkhotell(int(DekkhotellUtskrift::Dokument::Utlevering)); }));
    connect(miDHMerkelapper, &QAction::triggered, this,
            g([this] { SkrivDagensDekkhotell(int(DekkhotellUtskrift::Dokument::Merkelapper)); }));
    connect(miEksporter, &QAction::triggered, this, g([this] { EksporterTilExcel(); }));
    connect(miEksporterFri, &QAction::triggered, this, g([this] { EksporterTilExcel(); }));
    connect(miFeriedager, &QAction::triggered, this, g([this] { AddAbsenceDays(int(Fravaer::Ferie)); }));
    connect(miSykedager, &QAction::triggered, this, g([this] { AddAbsenceDays(int(Fravaer::Syk)); }));
    connect(miKursdager, &QAction::triggered, this, g([this] { AddAbsenceDays(int(Fravaer::Kurs)); }));

    // The main window's Print button: the planner ("Avtaler" of the print menu).
    QAction *avtaler = Hovedvindu ? Hovedvindu->action(QStringLiteral("barBtnAvtalebok")) : nullptr;
    // Just this fallback action is connected to PrintIt here. An action found on the main window
    // is reused with the connections it already has, since connecting it again could print twice.
    if (!avtaler) {
        avtaler = new QAction(L("Avtaler"), this);
        avtaler->setObjectName(QStringLiteral("pmiAvtaler"));
        connect(avtaler, &QAction::triggered, this, g([this] { PrintIt(); }));
    }
    // Adding an existing action to a menu does not transfer ownership, so the action stays with
    // the main window or with this form.
    pmPrint->addAction(avtaler);

    // The week overview prints as shown.
    miUkeSkrivUt = pmUkeoversikt->addAction(L("Skriv ut..."));
    miUkeSkrivUt->setObjectName(QStringLiteral("miUkeSkrivUt"));
    connect(miUkeSkrivUt, &QAction::triggered, this, g([this] { SkrivUtUkeoversikt(); }));
}

// Refreshes captions, enabled states and visibility for the menu about to open: index 0 is the
// free-time menu, other values the appointment menu. It uses the action pointers without checks,
// so byggKommandoMenyer must have run first.
void TfrmAvtale::kommandoMenyOpner(int index)
{
    if (index == 0) {
        QString navn;
        // Searches the employee list from item 1, leaving out the first entry. Without a match
        // navn stays empty and the captions fall back to the general wording, while the enabled
        // state depends on CurrentEmp alone.
        if (CurrentEmp > 0)
            for (int i = 1; i < ui->cbAnsatt->count(); ++i)
                if (ui->cbAnsatt->itemData(i).toInt() == CurrentEmp)
                    navn = ui->cbAnsatt->itemText(i);
        miFeriedager->setEnabled(CurrentEmp > 0);
        miSykedager->setEnabled(CurrentEmp > 0);
        miFeriedager->setText(navn.isEmpty() ? L("Legg inn feriedager for valgt ansatt...")
                                             : L("Legg inn feriedager for %1").arg(navn));
        miSykedager->setText(navn.isEmpty() ? L("Legg inn sykedager for valgt ansatt...")
                                            : L("Legg inn sykedager for %1").arg(navn));
        return;
    }
    // One entry serves as a toggle, so its caption names the opposite of the current state: with a
    // status other than 0 it offers to deactivate.
    miSmsVarsling->setText(CurrentSmsStatus != 0 ? L("De-aktiver SMS varsling på denne avtalen")
                                                 : L("Aktiver SMS varsling på denne avtalen"));
    // The tyre entries need the tyre module and are also hidden when UlmaroStyrt is set. Their
    // separator is switched along with them.
    const bool dekk = Driftsmodus().DekkInstalled && !Driftsmodus().UlmaroStyrt;
    for (QAction *a : {miSlettInnkalling, miDHMottak, miDHUtlevering, miDHMerkelapper, sepDekkhotell})
        a->setVisible(dekk);
}

// The planner counts its items from 1 and m_rader from 0, so selection 1 is row 0; anything
// outside 1 to size gives null. The pointer refers into m_rader and is good only until the rows
// are loaded again, which is why callers that reload take a copy first.
const AvtaleRad *TfrmAvtale::valgtRad() const
{
    const int i = Avtaler->selectedIndex();
    if (i < 1 || i > m_rader.size())
        return nullptr;
    return &m_rader.at(i - 1);
}

// ---- colour

void TfrmAvtale::FargeClick(int farge)
{
    // Remembered before the selection is checked, so picking a colour with no appointment selected
    // still records the choice even though nothing is saved.
    iRemembered = farge;
    bFargeValgt = true;
    const AvtaleRad *valgt = valgtRad();
    if (!valgt || !harDb())
        return;
    // A copy, because the reload at the end of the scope can replace the rows that valgt points
    // into.
    const AvtaleRad r = *valgt;
    // Reloads the book on each way out from here, also when a step below throws. The guarded call
    // matters because this runs in a destructor, where an escaping exception would end the
    // program.
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    const bool ordre = r.orId > 0;
    // The last argument is true only if the appointment has an order and the setting is other than
    // 0; an unset setting counts as 0. A free-text appointment therefore never asks for the wider
    // update.
    SettFarge(db(), r.abId, farge, ordre && Innstill().IN_AVTALEFARGE_OPPDATER_ALLE().intOr(0) != 0);
    lesOrdrensAvtalerIgjen();

    // LocateOrder also makes the order current in the data module. The totals, the registration
    // number and the status check below read that current order, so this has to come before them.
    const bool funnet = ordre && OrdreDataModule && OrdreDataModule->LocateOrder(QStringLiteral("OR_ID"), r.orId);
    // A blank template means the colour has no message. Otherwise the raw template is stored first
    // and replaced by the filled text only when the order was found.
    const QString mal = FargeSms(db(), farge);
    if (!mal.trimmed().isEmpty()) {
        sDefaultTekst = mal;
        if (funnet) {
            platform::Query *o = gjeldende();
            double total = 0;
            // The total starts at 0 and is fetched under its own guard, so a failing sum leaves 0
            // in the message instead of stopping the colour change.
            platform::guarded([&] { total = OrdreDataModule->Totals().SUM_INKL_MVA; });
            const QString regnr = o ? o->fieldByName(QStringLiteral("OR_BILREGNR")).asString() : QString();
            // The search starts at midnight of the day shown, not at the present time, so an 08:00
            // appointment on that day is still within range in the afternoon.
            const QDateTime neste = NesteAvtale(db(), r.orId, QDateTime(ShownDate(), QTime(0, 0)));
            sDefaultTekst = FyllAvtaleMal(mal, total, regnr, neste, true);
            // The send dialog takes CurrentApp and the text from the window.
            if (SmsShow)
                SmsShow(4, r.orId);
        }
    }
    // A service offer coloured white becomes an order.
    if (funnet && farge == 16777215 && (Driftsmodus().StandardInstalled || Driftsmodus().TovrikInstalled)) {
        // Only an order with status 0 is converted. The refresh must follow IsReadyForOrder and
        // precede UpdateAvtPnlColor, so that the panel is coloured from the stored row and not
        // from the old one.
        platform::Query *o = gjeldende();
        if (o && o->fieldByName(QStringLiteral("OR_STATUS")).asInteger() == 0) {
            OrdreDataModule->IsReadyForOrder();
            o->refresh();
            OrdreDataModule->UpdateAvtPnlColor();
        }
    }
}

// ---- reminder

void TfrmAvtale::miSmsVarslingClick()
{
    if (CurrentAppId.isEmpty() || !harDb())
        return;
    // The id is held locally so that the update and the confirmation concern the same appointment,
    // whatever happens to the window's current selection meanwhile.
    const QString id = CurrentAppId;
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    // Any value other than 0 turns into 0, and 0 turns into 1, so a status of 2 also counts as
    // switched on and is switched off.
    CurrentSmsStatus = CurrentSmsStatus != 0 ? 0 : 1;
    SettSmsVarsling(db(), id.toInt(), CurrentSmsStatus == 1);
    ConfirmApp(id);
}

// ---- delete

void TfrmAvtale::DeleteRecord()
{
    const AvtaleRad *valgt = valgtRad();
    if (!valgt || !harDb())
        return;
    const AvtaleRad r = *valgt;
    // Collects the answers to the questions below. Nothing is deleted until SlettAvtale receives
    // it, so the first question can still be declined without effect.
    Sletting s;
    s.abId = r.abId;
    s.orId = r.orId;
    QString kunde;
    {
        // The left joins keep the row for a free-text appointment that has no order. The customer
        // is the vehicle owner if the order has one, otherwise the order's own customer.
        QSqlQuery q = db().exec(QStringLiteral("select a.ab_tekst::text, o.or_ordrenummer, k.ku_navn::text, "
                                               "coalesce(o.or_bileier_id, o.or_ku_id) from avtalebok a "
                                               "left join ordre o on o.or_id = a.ab_or_id left join kunde k on "
                                               "k.ku_id = coalesce(o.or_bileier_id, o.or_ku_id) where a.ab_id = :id"),
                                {{QStringLiteral("id"), r.abId}});
        // No row means the appointment is already gone from the database, and the command ends
        // before asking anything.
        if (!q.next())
            return;
        s.tekst = q.value(0).toString();
        s.ordrenummer = q.value(1).isNull() ? 0 : q.value(1).toInt();
        // Without a customer id kunde stays a null string, and the isNull test below then picks
        // the free-text question even if there is an order.
        if (!q.value(3).isNull())
            kunde = q.value(2).toString();
    }
    if (s.orId > 0 && OrdreDataModule)
        OrdreDataModule->IsOrdreEditable(s.orId, false);
    const bool kundeavtale = s.orId > 0 && !kunde.isNull();
    if (!platform::askYesNo(kundeavtale ? L("Vil du slette den markerte kundeavtalen på kunde ") + kunde + L("?")
                                        : L("Vil du slette den markerte fritekstavtalen ?")))
        return;
    if (s.orId > 0) {
        // Counted in the database rather than among the loaded rows, since the order can have
        // appointments on days or employees that are not shown.
        const int antall = db().scalar(QStringLiteral("select count(*) from avtalebok where ab_or_id = :o"),
                                       {{QStringLiteral("o"), s.orId}})
                               .toInt();
        // With fewer than two appointments the answer is given and the question is skipped: a
        // count of 1 sets the flag at once, a count of 3 asks.
        s.alleOrdrensAvtaler = antall < 2 ||
                               platform::askYesNo(L("Denne ordren har %1 avtaler.").arg(antall) + L("\r") +
                                                  L("Vil du slette alle avtalene ?"));
        // Deleting the order is offered only when its appointments all go, otherwise the remaining
        // ones would belong to a deleted order. If the setting is other than 0 the system password
        // is required; failing it keeps the order, but the appointments are still deleted.
        if (s.alleOrdrensAvtaler && platform::askYesNo(L("Vil du slette ordren også?")))
            s.slettOrdre = Innstill().IN_SLETTE_ORDRER().intOr(0) == 0 ||
                           SharedDialogs::SystemPasswordOk(L(" for å slette ordre"));
    }
    // Set up after the questions, so that declining the deletion leaves the book as it is without
    // a reload.
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    SlettAvtale(db(), s);
    if (s.slettOrdre)
        platform::showInformation(L("Ordren er markert som slettet"));
    if (OrdreDataModule && OrdreDataModule->qryAvtale && OrdreDataModule->qryAvtale->isActive())
        lesOrdrensAvtalerIgjen();
    // The order open in the data module may be the one just changed, so its row is read again.
    if (platform::Query *o = gjeldende())
        platform::guarded([o] { o->refresh(); });
    // The id must not outlive the appointment, since the reminder switch and valgtAvtalesDag act
    // on it.
    CurrentAppId.clear();
    if (TGenericHost *h = genericHost())
        h->SetDeleteEnabled(false);
}

// ---- recall

void TfrmAvtale::miSlettInnkallingClick()
{
    QString svar;
    if (!platform::prompts().inputText(L("Sletting av dekkhotell innkallingsavtaler"), L("Angi Id"), svar, false))
        return;
    // Blank input is treated like a cancelled prompt and ends silently; text that does not parse
    // as an id gets a message.
    if (svar.trimmed().isEmpty())
        return;
    const std::optional<int> id = Innkallingsid(svar);
    if (!id) {
        platform::showMessage(L("Angi et gyldig innkallings Id"));
        return;
    }
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    SlettInnkalling(db(), *id);
}

// ---- absence

void TfrmAvtale::AddAbsenceDays(int kind)
{
    if (CurrentEmp <= 0 || !harDb())
        return;
    const int an = CurrentEmp;
    // Minutes since midnight for the employee's working day. They pre-fill both prompts and later
    // bound the absence rows: 480 and 960 would suggest 08:00 and 16:00 on the day shown.
    int start = 0, slutt = 0;
    Arbeidsdag(db(), an, start, slutt);
    const QString dag = ShownDate().toString(QStringLiteral("dd.MM.yyyy"));
    QString fra = dag + L(" ") + klokke(start);
    if (!platform::prompts().inputText(L("Angi fra dato og klokkeslett"), L("Angi fra dato og klokkeslett"), fra,
                                       false))
        return;
    QString til = dag + L(" ") + klokke(slutt);
    if (!platform::prompts().inputText(L("Angi til dato og klokkeslett"), L("Angi til dato og klokkeslett"), til,
                                       false))
        return;
    // Both texts are parsed before either is judged, so one message covers an error in the first,
    // the second or both.
    const QDateTime f = LesDatoKlokke(fra), t = LesDatoKlokke(til);
    if (!f.isValid() || !t.isValid()) {
        platform::showMessage(L("Det er angitt ugyldige dato og/eller klokkeslett!"));
        return;
    }
    // Splits the period into rows using the same working hours as the prompts. An empty result
    // writes nothing, but the book is still reloaded.
    const QList<Fravaersrad> rader = Fravaersdager(f, t, start, slutt);
    const auto reload = qScopeGuard([this] { platform::guarded([this] { LoadApps(); }); });
    if (!rader.isEmpty())
        SkrivFravaer(db(), an, Fravaer(kind), rader);
}

// ---- opening the order

void TfrmAvtale::AapneOrdre(int orId)
{
    if (!OrdreDataModule || orId < 1)
        return;
    // An order already open gets its say first: if SjekkOmOrdreSkalKanselleres returns true, the
    // current order stays and the new one is not opened.
    if (OrdreDataModule->tblOrdre && OrdreDataModule->tblOrdre->isActive() &&
        OrdreDataModule->SjekkOmOrdreSkalKanselleres())
        return;
    // Runs before LocateOrder, so that the requested order is the last one positioned and remains
    // current.
    actiOrdreExecute();
    OrdreDataModule->LocateOrder(QStringLiteral("OR_ID"), orId);
}

// ---- printing

void TfrmAvtale::SettUtskrift()
{
    // Printing follows the screen: the same prime time, columns and time units. The column count
    // also goes into the title, so page and heading agree on the number of columns.
    Avtaler->setPrintTimeRange(Avtaler->primeTimeStart(), Avtaler->primeTimeEnd());
    const int kolonner = Avtaler->model()->displayColumns();
    Avtaler->setPrintColsPerPage(kolonner);
    Avtaler->setPrintTimeUnits(Avtaler->timeUnits());
    QWidget *hoved = HovedvinduWidget();
    Avtaler->setPrintSubTitle(hoved ? hoved->windowTitle() : QString());
    Avtaler->setPrintTitle(Utskriftstittel(AlleValgt(), ui->cbAnsatt->currentText(), ShownDate(), kolonner));
}

void TfrmAvtale::PrintIt()
{
    // Must come before printPages, which lays out the pages from these settings.
    SettUtskrift();
    auto *p = new TfrmCustomPreview(Avtaler->printPages(), nullptr);
    // The preview has no parent and deletes itself when closed. The connection below closes it
    // when the book is destroyed, so it does not stay open on its own.
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->sJobName = L("Avtalebok");
    connect(this, &QObject::destroyed, p, &QWidget::close);
    p->show();
}

void TfrmAvtale::SkrivUtUkeoversikt()
{
    QPrinter printer(QPrinter::HighResolution);
    const QPageLayout::Orientation var = printer.pageLayout().orientation();
    // Declared after the printer, so it runs before the printer is destroyed, on cancel and on
    // error as well.
    const auto tilbake = qScopeGuard([&] { printer.setPageOrientation(var); });
    // Set before the dialog opens, so landscape is what the user starts from and can still change.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dlg(&printer, HovedvinduWidget());
    dlg.setObjectName(QStringLiteral("dlgUkeSkrivUt"));
    if (platform::prompts().execDialog(dlg) != QDialog::Accepted)
        return;
    QPainter p;
    if (!p.begin(&printer))
        throw platform::Error(L("Kan ikke skrive ut på ") + printer.printerName());
    // The overview as shown, scaled to the page.
    const QPixmap bilde = schUkeoversikt->grab();
    // Read after the dialog, so the chosen paper, orientation and resolution count.
    const QRect side = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller scale wins: a 1000 x 500 picture on a 6000 x 4000 area could grow 6 times in
    // width or 8 in height, so it becomes 6000 x 3000.
    const QSize mål = bilde.size().scaled(side.size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint(0, 0), mål), bilde);
    p.end();
}

// The form's own environment takes precedence over the main window's. The result can be null, and
// skrivArbeidsseddel then uses the general form list.
TOrdreUtskriftMiljo *TfrmAvtale::utskriftsmiljo() const
{
    if (Utskriftsmiljo)
        return Utskriftsmiljo;
    return Hovedvindu ? Hovedvindu->Utskriftsmiljo() : nullptr;
}

// Prints for whichever order is current in OrdreDataModule, so callers must have checked the
// module and located the order. The result tells the day's run whether to go on printing.
bool TfrmAvtale::skrivArbeidsseddel(bool visDialog)
{
    TFormularListe *liste = utskriftsmiljo() ? utskriftsmiljo()->FormularListe() : FormularListe();
    const QString fil = liste ? liste->GetFileToUse(L("Arbeidsseddel")) : QString();
    TOrdreUtskrift u(*OrdreDataModule, utskriftsmiljo());
    return u.PrintFormularet(-1, 1, true, visDialog, L("Arbeidsseddel"), fil);
}

void TfrmAvtale::SkrivArbeidsordre()
{
    const AvtaleRad *valgt = valgtRad();
    if (!valgt || !harDb() || !OrdreDataModule)
        return;
    // The link is read afresh, so an order attached since the book was loaded is found. A missing
    // link becomes -1, which the existence check below is meant to reject.
    const int orId = db().scalar(QStringLiteral("select coalesce(ab_or_id, -1) from avtalebok where ab_id = :id"),
                                 {{QStringLiteral("id"), valgt->abId}})
                         .toInt();
    const QDate dato = ShownDate();
    // Locating and printing an order can disturb what the book shows, so the day is put back
    // before the reload. The date is captured by value, as it was at the start.
    const auto tilbake = qScopeGuard([this, dato] {
        platform::guarded([this, dato] {
            ui->dtpDato->setDate(dato);
            LoadApps();
        });
    });
    const bool finnes = db().scalar(QStringLiteral("select count(*) from ordre where or_id = :id"),
                                    {{QStringLiteral("id"), orId}})
                            .toInt() > 0;
    if (!finnes || !OrdreDataModule->LocateOrder(QStringLiteral("OR_ID"), orId))
        return;
    skrivArbeidsseddel(true);
}

// Both of the day's print runs use this, so they cover the same departments. The names are filled
// in only when alle is false; an empty list with alle true means no restriction.
Avdelingsfilter TfrmAvtale::avdelingsfilter() const
{
    Avdelingsfilter f;
    f.alle = bAllDep || !harAvdelingsfilter();
    if (!f.alle)
        f.navn = valgteAvdelinger();
    return f;
}

// An invalid date stands for no selection, no database, a vanished row or an empty start time.
// Callers treat it differently: the work orders fall back to the day shown, the tyre documents
// stop.
QDate TfrmAvtale::valgtAvtalesDag() const
{
    if (CurrentAppId.isEmpty() || !harDb())
        return QDate();
    const QVariant v = db().scalar(QStringLiteral("select ab_fra from avtalebok where ab_id = :id"),
                                   {{QStringLiteral("id"), CurrentAppId.toInt()}});
    return v.isValid() && !v.isNull() ? v.toDateTime().date() : QDate();
}

void TfrmAvtale::SkrivDagensArbeidsordrer()
{
    if (!harDb() || !OrdreDataModule)
        return;
    QDate dag = valgtAvtalesDag();
    if (!dag.isValid())
        dag = ShownDate();
    const QDate vist = ShownDate();
    // Restores the day, the rows and the cursor on each way out. The cursor call lies outside the
    // guarded part, so it also runs when the reload fails.
    const auto tilbake = qScopeGuard([this, vist] {
        platform::guarded([this, vist] {
            ui->dtpDato->setDate(vist);
            LoadApps();
        });
        QApplication::restoreOverrideCursor();
    });
    // Qt stacks override cursors, so this one call must be matched by exactly one restore, the one
    // in the guard above.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<int> ordrer = DagensArbeidsordrer(db(), dag, avdelingsfilter());
    if (ordrer.isEmpty())
        return;
    TfrmProgressBar fremdrift(HovedvinduWidget());
    fremdrift.setObjectName(QStringLiteral("frmProgressBar"));
    fremdrift.lProgress->setText(L("Skriver arbeidsseddler - vennligst vent!"));
    fremdrift.ProgressBar1->setMaximum(int(ordrer.size()));
    fremdrift.show();
    const QString vert = Innstill().IN_VERTSSERVER().text().trimmed();
    // The emptiness test is needed because contains returns true for an empty search text, which
    // would make any server count as the host.
    const bool vertsserver = !vert.isEmpty() && Maindatamodule->sServer.contains(vert, Qt::CaseInsensitive);
    bool skriv = true, forste = true;
    for (const int orId : ordrer) {
        if (!OrdreDataModule->LocateOrder(QStringLiteral("OR_ID"), orId))
            continue;
        const QString regnr =
            OrdreDataModule->tblOrdre->fieldByName(QStringLiteral("OR_BILREGNR")).asString().trimmed();
        // Looks up vehicle data only for a registration number of exactly the configured length,
        // and not on the host server. It has its own guard, so a failed lookup does not keep the
        // sheet from being printed.
        if (regnr.length() == Formater().RegnrLengde && !vertsserver)
            platform::guarded([&] { Maindatamodule->LastNedOgOpprettMV(regnr, false); });
        // Comes after the lookup and before the print, so the sheet can show vehicle data that was
        // just fetched.
        if (OrdreDataModule->qryBilInfo && OrdreDataModule->qryBilInfo->isActive())
            platform::guarded([] { OrdreDataModule->qryBilInfo->refresh(); });
        fremdrift.StepIt();
        if (skriv) {
            // A failed print stops the printing; the rest are still stepped through.
            bool ok = false;
            // ok stays false if printing throws, so an error and a declined dialog have the same
            // effect. The dialog is shown for the first sheet printed, and later ones go without
            // it.
            platform::guarded([&] { ok = skrivArbeidsseddel(forste); });
            skriv = ok;
            forste = false;
        }
    }
    fremdrift.close();
}

void TfrmAvtale::SkrivDagensDekkhotell(int dokument)
{
    using DekkhotellUtskrift::Dokument;
    if (!harDb() || !OrdreDataModule || !Maindatamodule)
        return;
    const Dokument d = Dokument(dokument);
    const QDate vist = ShownDate();
    // Unlike the work orders, this needs a selected appointment and does not fall back to the day
    // shown.
    const QDate dag = valgtAvtalesDag();
    if (!dag.isValid())
        return;
    const auto tilbake = qScopeGuard([this, vist] {
        platform::guarded([this, vist] {
            ui->dtpDato->setDate(vist);
            LoadApps();
        });
    });
    const QList<DekkhotellPar> par = DagensDekkhotell(db(), dag, avdelingsfilter());
    if (par.isEmpty())
        return;
    const QString n = QString::number(par.size());
    QString tekst, fremdriftTekst;
    switch (d) {
    case Dokument::Merkelapper:
        tekst = L("Dekkhotellmerkelapper for avtaler som er knyttet til ordre og som videre er knyttet til "
                  "dekkhotell vil bli skrevet ut! \nVil du skrive ut dekkhotellmerkelapper for ") +
                n + L(" dekkhotell?");
        fremdriftTekst = L("Skriver dekkhotellmerkelapper - vennligst vent!");
        break;
    case Dokument::Mottak:
        tekst = L("Mottakskvitteringer for avtaler som er knyttet til ordre og som videre er knyttet til "
                  "dekkhotell vil bli skrevet ut! \nVil du skrive ut ") +
                n + L(" dekkhotellmottakskvitteringer?");
        fremdriftTekst = L("Skriver mottakskvitteringer - vennligst vent!");
        break;
    // Covers the handover receipt, the remaining one of the three kinds the menu sends.
    default:
        tekst = L("Utleveringskvittering for avtaler som er knyttet til ordre og som videre er knyttet til "
                  "dekkhotell vil bli skrevet ut! \nVil du skrive ut ") +
                n + L(" dekkhotellutleveringskvitteringer?");
        fremdriftTekst = L("Skriver utleveringskvitteringer - vennligst vent!");
        break;
    }
    if (!SharedDialogs::MolvexMessageDlg(L("Bekreft"), tekst, TMsgDlgType::mtConfirmation))
        return;
    if (d == Dokument::Utlevering)
        SharedDialogs::MolvexMessageDlgBareOkBtn(L("Til informasjon!"),
                                  L("Denne utskriften vil ikke markere det enkelte dekkhotell som utlevert! "
                                    "Selve utleveringen av dekkhotellet skjer først når du enten bytter sesong "
                                    "eller avslutter det enkelte dekkhotell!"),
                                  TMsgDlgType::mtInformation, true, QString(), false);
    TfrmProgressBar fremdrift(HovedvinduWidget());
    fremdrift.setObjectName(QStringLiteral("frmProgressBar"));
    fremdrift.lProgress->setText(fremdriftTekst);
    fremdrift.ProgressBar1->setMaximum(int(par.size()));
    fremdrift.show();
    // Without a form for this document skriv starts false, and the loop then only moves the
    // progress bar.
    bool skriv = DekkhotellUtskrift::HarFormular(d), forste = true;
    for (const DekkhotellPar &p : par) {
        fremdrift.StepIt();
        if (!skriv)
            continue;
        // The document through the form only, with the dialog for the first; a declined
        // dialog stops the rest.
        skriv = DekkhotellUtskrift::SkrivFor(*Maindatamodule, *OrdreDataModule, p.dhaId, p.dhrId, d, true,
                                             utskriftsmiljo(), forste);
        forste = false;
    }
    fremdrift.close();
}

// ---- export

void TfrmAvtale::EksporterTilExcel()
{
    if (!harDb())
        return;
    // Switched on before LoadApps and off again on each way out, also after an error, so that
    // ordinary loads run without the location search. The location ends up in the last column.
    bDoLokasjonSok = true;
    const auto av = qScopeGuard([this] { bDoLokasjonSok = false; });
    LoadApps();
    // Sorted as a copy, because valgtRad finds the selected appointment by its position in
    // m_rader. The stable sort keeps the loaded order for appointments that start at the same
    // time.
    QList<AvtaleRad> rader = m_rader;
    std::stable_sort(rader.begin(), rader.end(),
                     [](const AvtaleRad &a, const AvtaleRad &b) { return a.fra < b.fra; });
    const QString mappe = Installasjon().PrivPath.isEmpty() ? QDir::tempPath() : Installasjon().PrivPath;
    QDir().mkpath(mappe);
    // Named after the shop clock down to the second: 5 March 2024 at 14:07:09 gives
    // 05032024140709.xlsx.
    const QString fil =
        QDir(mappe).filePath(platform::ShopClock::now().toString(QStringLiteral("ddMMyyyyHHmmss")) + L(".xlsx"));
    platform::XlsxSheet ark(fil);
    ark.header({L("Fra"), L("Til"), L("Ansatt nr."), L("Ansatt navn"), L("Avtaletekst"), L("Ordrenummer"),
                L("Fakturanr fra ordre"), L("Kunde fra ordre"), L("Regnr fra ordre"), L("or_Fritekst"),
                L("BilInfo fra ordre"), L("Info")});
    // Row 0 holds the headings, so the appointments start at row 1.
    int rad = 1;
    for (const AvtaleRad &r : rader) {
        const QString tid = QStringLiteral("dd.MM.yyyy HH:mm");
        ark.cell(rad, 0, r.fra.toString(tid));
        ark.cell(rad, 1, r.til.toString(tid));
        ark.cell(rad, 2, r.anId);
        ark.cell(rad, 3, r.anNavn);
        ark.cell(rad, 4, r.tekst);
        // A missing order number gives an empty cell, not 0; otherwise the text is converted, so
        // the sheet holds a number that can be sorted.
        ark.cell(rad, 5, r.ordrenummer.isEmpty() ? QVariant() : QVariant(r.ordrenummer.toInt()));
        ark.cell(rad, 6, r.fakturanr);
        ark.cell(rad, 7, r.kuNavn);
        ark.cell(rad, 8, r.regnr);
        ark.cell(rad, 9, r.fritekst);
        ark.cell(rad, 10, r.bilInfo);
        ark.cell(rad, 11, r.lokasjon);
        ++rad;
    }
    // The file must be finished before the launcher hands it to another program.
    ark.close();
    SisteEksport = fil;
    platform::launcher().openDocument(fil);
}
