/*
 * Stores an order's header and lines as one unit of work and carries out what follows from a
 * stored order. The handlers are hooked up in initLagring: before the post the header is checked,
 * completed and given its sums, or refused; after it lagreHodeOgLinjer writes the cached rows, the
 * header is read again, and the follow-up steps run on the reloaded row. Most of those steps are
 * guarded so that their failure leaves the order stored. The windows are reached through
 * TOrdreLagringContext, which finds them by name and copes with their absence, and OrdreHusket
 * carries state from one store to the next.
 */
#include "OrdreLagring.h"

#include "OrdreDataModule.h"
#include "OrdreHusket.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/Conversions.h"
#include "shared/Generic.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/memorytable.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QWidget>
#include <functional>

using namespace platform;

namespace {

// A number as "0.00" shows it: two decimals in the user's notation, no grouping.
QString tall2(double v)
{
    // With Norwegian settings 12345.678 becomes "12345,68".
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2);
}

// The text of a refusal for a missing part of the header; the order window's own
// wording when the user is looking at it.
QString mangler(bool iOrdrevinduet, const QString &hva)
{
    return (iOrdrevinduet
                ? S("Du har en påbegynt ordre som ikke kan lagres fordi den er mangelfullt utfylt "
                    "(")
                : S("Du har en påbegynt ordre i ordrebildet som ikke kan lagres fordi den er "
                    "mangelfullt utfylt (")) +
           hva +
           S("). Du må enten lagre eller avbryte denne før du kan lage eller se på en ny ordre!");
}

// Finds a widget by objectName among all the application's widgets, hidden ones included, and
// returns the first match.
QWidget *toppvindu(const char *name)
{
    const QString n = QString::fromLatin1(name);
    // Widgets exist only under a QApplication. Without one the answer is null, and the storing
    // rules run as if no window were open.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == n)
            return w;
    return nullptr;
}

// Null when the window is missing, or when it has no child with that name and type, so callers
// test the result. Children are searched at every depth.
template <class T> T *kontroll(const char *window, const char *name)
{
    if (QWidget *w = toppvindu(window))
        return w->findChild<T *>(QString::fromLatin1(name));
    return nullptr;
}

bool kanFokuseres(const QWidget *w)
{
    // isVisible is false when a parent is hidden, so a control on a tab that is not showing does
    // not count as focusable.
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// Sets a flag for the scope.
struct Flagg
{
    // The scope's end sets false, not the earlier value, so two scopes on the same flag must not
    // be nested.
    bool &b;
    explicit Flagg(bool &x) : b(x) { b = true; }
    ~Flagg() { b = false; }
    Flagg(const Flagg &) = delete;
    Flagg &operator=(const Flagg &) = delete;
};

// Runs an after-post statement as the shared SQL service does: a failure is shown and
// the routine goes on, since the order itself is stored by then. Inside a caller's
// transaction it runs in a savepoint, so that a failure does not end that transaction.
void visFeilOgFortsett(Connection &c, const std::function<void()> &f)
{
    // A SilentAbort ends the step without a message and an Error is shown, while other exceptions
    // pass on. The caller is not told of a failure, so a later step must not depend on this one
    // having worked.
    try {
        withSavepoint(c, f);
    } catch (const SilentAbort &) {
    } catch (const Error &e) {
        showError(e.message());
    }
}

} // namespace

// ---- the application context of storing

bool TOrdreLagringContext::OrdrevinduAktivt() const
{
    // Whether the order window is the active one, which decides the wording of refusals.
    // OrdrevinduFinnes only asks whether it exists, and decides whether its controls are used.
    if (!Hovedvindu)
        return false;
    const QWidget *w = Hovedvindu->AktivtDokkvindu();
    return w && w->objectName() == QLatin1String("frmOrdre");
}

bool TOrdreLagringContext::OrdrevinduFinnes() const
{
    return toppvindu("frmOrdre") != nullptr;
}

void TOrdreLagringContext::VisOrdrehode()
{
    if (auto *pc = kontroll<QTabWidget>("frmOrdre", "pcTop"))
        if (auto *ts = pc->findChild<QWidget *>(QStringLiteral("tsOrdrehode")))
            pc->setCurrentWidget(ts);
}

bool TOrdreLagringContext::AnsattfeltKanFokuseres() const
{
    return kanFokuseres(kontroll<QWidget>("frmOrdre", "dblcOR_AN_ID"));
}

void TOrdreLagringContext::TeksterNormalStorrelse() {}

void TOrdreLagringContext::OppdaterDekkhotellReservasjon()
{
    // The period the order was linked to shows its order number where it is open.
    platform::Dataset *r = Maindatamodule ? Maindatamodule->tblDHReservasjon : nullptr;
    // Read again only in browse state, so that a reservation being edited is left alone.
    if (r && r->isActive() && !r->isEmpty() && r->state() == platform::DatasetState::Browse)
        r->refreshRecord();
}

void TOrdreLagringContext::SetStemplingSynlig(bool knapp, bool total)
{
    if (auto *b = kontroll<QWidget>("frmOrdre", "sbStempling"))
        b->setVisible(knapp);
    if (auto *t = kontroll<QWidget>("frmOrdre", "dbtTotStempling"))
        t->setVisible(total);
}

bool TOrdreLagringContext::KundepanelFinnes() const
{
    return toppvindu("frmOrdrekunde") != nullptr;
}

QString TOrdreLagringContext::KundefeltTekst() const
{
    // The text is read by property name, so the control's exact class does not matter: currentText
    // for a combo box, otherwise text.
    if (QWidget *w = kontroll<QWidget>("frmOrdrekunde", "dblcOrdreKunde")) {
        const QVariant t = w->property("currentText");
        return t.isValid() ? t.toString() : w->property("text").toString();
    }
    return QString();
}

void TOrdreLagringContext::FokuserKundefelt()
{
    QWidget *w = kontroll<QWidget>("frmOrdrekunde", "dblcOrdreKunde");
    if (kanFokuseres(w))
        w->setFocus();
}








void TOrdreLagringContext::SetStatusOrdrenr(const QString &text)
{
    if (Hovedvindu)
        Hovedvindu->SettStatustekst(QStringLiteral("statusbarOrdrenr"), text);
}

void TOrdreLagringContext::SetStatusBil(const QString &text)
{
    if (Hovedvindu)
        Hovedvindu->SettStatustekst(QStringLiteral("barbtnStatusbarCarInfo"), text);
}

bool TOrdreLagringContext::SjekkKredittgrense(const QString &avdeling, const QString &bruker,
                                              const QString &kundeNr, double belop, int status,
                                              QString &melding)
{
    // Without the main module the check counts as passed and the message is left as it was.
    return !Maindatamodule ||
           Maindatamodule->SjekkKredittgrense(avdeling, bruker, kundeNr, belop, status, melding);
}

void TOrdreLagringContext::VisKredittsjekk(const QString &melding, bool feil)
{
    SharedDialogs::MolvexMessageDlgBareOkBtn(QStringLiteral("Kredittsjekk"), melding,
                                             feil ? TMsgDlgType::mtError : TMsgDlgType::mtWarning,
                                             true, QString(), false);
}

void TOrdreLagringContext::VisApnePoster(int)
{
    if (!Hovedvindu)
        return;
    // The receivables window takes the customer's open items from the action itself.
    if (QAction *a = Hovedvindu->action(QStringLiteral("actiReskontro")))
        a->trigger();
}

void TOrdreLagringContext::SjekkInternOrdrerOgAvtaler()
{
    if (Hovedvindu)
        Hovedvindu->SjekkInternOrdrerOgAvtaler();
}

// ---- the module's storing rules

void TOrdreDataModule::SetLagringContext(TOrdreLagringContext *context)
{
    // Null brings back the built-in context, so m_lagring can be used without a test once it is
    // set here. The pointer is kept, and a context given must live as long as it is in use.
    m_lagring = context ? context : &m_defaultLagring;
}

int TOrdreDataModule::ReservasjonsnrFraFritekst(const QString &fritekst)
{
    // Takes the number between the two phrases. In "reservasjon 123 og lokasjon A" the first
    // phrase is 12 characters long, so the number starts at 12, "og lokasjon" starts at 16, and
    // the four characters "123 " are converted to 123.
    const QString fra = QStringLiteral("reservasjon ");
    const int start = fritekst.indexOf(fra);
    if (start < 0)
        return 0;
    const int begynn = start + fra.size();
    // A missing end phrase gives -1, which is below the start and so returns 0. The caller reads 0
    // as no reservation.
    const int slutt = fritekst.indexOf(QStringLiteral("og lokasjon"));
    if (slutt < begynn)
        return 0;
    return Conversions::MakeValidIntString(fritekst.mid(begynn, slutt - begynn)).toInt();
}

void TOrdreDataModule::initLagring()
{
    // The header's row is written together with its lines when it is posted, so it is
    // cached like them: a failure in either leaves both as they were.
    tblOrdre->setCachedUpdates(true);
    // From here a post runs the checks first and the writing afterwards, all on the cached row.
    tblOrdre->beforeInsert = [this](Dataset &ds) { tblOrdreBeforeInsert(ds); };
    tblOrdre->afterInsert = [this](Dataset &ds) { tblOrdreAfterInsert(ds); };
    tblOrdre->beforeEdit = [this](Dataset &ds) { tblOrdreBeforeEdit(ds); };
    tblOrdre->beforePost = [this](Dataset &ds) { tblOrdreBeforePost(ds); };
    tblOrdre->afterPost = [this](Dataset &ds) { tblOrdreAfterPost(ds); };
    // A deletion is cached like a post and is written by the same handler.
    tblOrdre->afterDelete = [this](Dataset &ds) { tblOrdreAfterPost(ds); };
    // The customer window's order list follows a stored order.
    if (Maindatamodule)
        Maindatamodule->FolgReferansetabell(tblOrdre, QStringLiteral("ORDRE"), true);
    tblOrdre->afterCancel = [this](Dataset &ds) { tblOrdreAfterCancel(ds); };
    tblOrdre->afterRefresh = [this](Dataset &ds) { tblOrdreAfterRefresh(ds); };
    tblOrdre->beforeScroll = [this](Dataset &ds) { tblOrdreBeforeScroll(ds); };
    initLagringDatasett();
    initFakturamottak();
}

void TOrdreDataModule::tblOrdreBeforeInsert(Dataset &)
{
    // Raised before each insert in the centrally managed mode. tblOrdreAfterInsert lowers it once
    // the fixed item line has been dealt with.
    bAddFastVaId = m_context->UlmaroStyrt();
}

void TOrdreDataModule::tblOrdreAfterInsert(Dataset &ds)
{
    // The new row already has its OR_ID here, and the line check below needs it.
    Prev_Or_Id = ds.fieldByName(QStringLiteral("OR_ID")).asInteger();
    // No customer group has been taken over yet. Until a customer is chosen,
    // tblOrdreOR_KU_KG_IDChange sees -1 and prices nothing.
    iLastKuKgId = -1;
    if (!m_context->UlmaroStyrt() || !bAddFastVaId)
        return;
    const QString fast = Innstill().IN_FAST_VA_ID().value().toString();
    if (fast.isEmpty())
        return;
    // Looks for the fixed item among the order's stored lines, ignoring case. An invalid value
    // means no row was found.
    const QVariant finnes = db().scalar(
        QStringLiteral("select ol_id from ordrelinje where ol_va_id = :va::citext and ol_or_id = "
                       ":or limit 1"),
        {{QStringLiteral("va"), fast}, {QStringLiteral("or"), Prev_Or_Id}});
    if (!finnes.isValid() && !fast.trimmed().isEmpty()) {
        // The line goes through the normal append and post, so the line dataset's own rules apply
        // to it. tblOrdreBeforePost later treats an order holding just this line as untouched.
        qryOrdrelinje->append();
        qryOrdrelinje->fieldByName(QStringLiteral("Ol_Bestilt")).setValue(1);
        qryOrdrelinje->fieldByName(QStringLiteral("Ol_Levert")).setValue(1);
        qryOrdrelinje->fieldByName(QStringLiteral("Ol_Va_Id")).setValue(fast.trimmed());
        qryOrdrelinje->post();
    }
    bAddFastVaId = false;
}

void TOrdreDataModule::tblOrdreBeforeEdit(Dataset &ds)
{
    // Putting the header back in edit after a failed store is no new edit.
    if (m_gjenoppretter)
        return;
    // Looks for a change by another workstation first, so the question whether the order may be
    // edited is not put to an outdated row.
    const int orId = ds.fieldByName(QStringLiteral("OR_ID")).asInteger();
    if (SjekkOppdatertAvAnnenBruker(QString::number(orId),
                                    ds.fieldByName(QStringLiteral("OR_STATUS")).asInteger()))
        abortSilently();
    if (!IsOrdreEditable(false))
        abortSilently();
    // Reached only when the edit was allowed.
    LastWorkOrder = orId;
}

void TOrdreDataModule::tblOrdreBeforeScroll(Dataset &) {}

void TOrdreDataModule::tblOrdreBeforePost(Dataset &ds)
{
    // The numbered steps depend on their order: the customer is stored before it is required, the
    // lines before the sums are taken, and the sums before the credit check. A refusal leaves by
    // abortSilently when the user has been told, or by an Error carrying the text.
    auto h = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    TOrdreLagringContext &lc = *m_lagring;
    Connection &c = db();
    const bool iOrdrevinduet = lc.OrdrevinduAktivt();
    // Taken before the steps below, several of which treat a new order differently.
    const bool nytt = ds.state() == DatasetState::Insert;
    // Reads one column of the order's present customer. No such customer gives an invalid value,
    // an empty column gives null, and callers have to allow for both.
    auto kunde = [&c, &h](const char *column) {
        // The column name is one of ours; the customer goes in bound.
        return c.scalar(QStringLiteral("select %1 from kunde where ku_id = :ku")
                            .arg(QString::fromLatin1(column)),
                        {{QStringLiteral("ku"), h("OR_KU_ID").asInteger()}});
    };
    auto postHvisEndres = [](Dataset *d) {
        if (d && d->isActive() && d->isEditing())
            d->post();
    };

    // 1. Moved on by another workstation meanwhile: that routine has told the user.
    if (SjekkOppdatertAvAnnenBruker(h("OR_ID").asString(), h("OR_STATUS").asInteger()))
        abortSilently();

    // 2. An open order follows the current VAT rate.
    const double mvasats = Innstill().IN_MVASATS().value().toDouble();
    // From status 3 the stored rate stays. An order at status 2 with 24 is moved to 25 when the
    // setting says 25, after the user has been told.
    if (h("OR_STATUS").asInteger() < 3 && h("OR_MVASATS").asFloat() != mvasats) {
        showMessage(S("Denne ordren er registrert med ") + tall2(h("OR_MVASATS").asFloat()) +
                    S("% mva sats. Den vil nå bli oppdatert til ") + tall2(mvasats) +
                    S("% mva sats!"));
        h("OR_MVASATS").setValue(mvasats);
    }

    // 3.
    postHvisEndres(qryOrdreKunde);

    // 4. An untouched new inquiry simply disappears.
    const int linjer = qryOrdrelinje->isActive() ? qryOrdrelinje->rowCount() : 0;
    // Comes after step 3, since posting a customer created on the order fills in OR_KU_ID, and the
    // order is then no longer untouched.
    if (nytt && h("OR_STATUS").asInteger() < 2 && h("OR_KU_ID").isNull()) {
        bool urort = linjer == 0;
        // A single line counts as untouched when its item is the fixed one that
        // tblOrdreAfterInsert adds.
        if (linjer == 1) {
            const QString fast = Innstill().IN_FAST_VA_ID().value().toString().trimmed();
            const QString va =
                qryOrdrelinje->valueAt(0, qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")))
                    .toString()
                    .trimmed();
            // Case and outer blanks do not count. Two blanks are equal as well, so a lone line
            // without an item is also untouched when no fixed item is set.
            urort = va.compare(fast, Qt::CaseInsensitive) == 0;
        }
        // The cancel drops the new header and, through tblOrdreAfterCancel, its lines. The abort
        // then stops the post that was under way.
        if (urort) {
            ds.cancel();
            abortSilently();
        }
    }

    // 5. A customer is needed. An emptied customer field leaves -1, which is no customer
    // either.
    if (h("OR_KU_ID").isNull() || h("OR_KU_ID").asInteger() < 1) {
        showMessage(
            iOrdrevinduet
                ? S("Du har en påbegynt ordre som ikke kan lagres fordi den er mangelfullt "
                    "utfylt (kunde mangler). Du må enten lagre eller avbryte denne før du kan "
                    "lage eller se på en ny ordre!")
                : S("Du har en påbegynt ordre i ordrebildet som ikke kan lagres fordi den er "
                    "mangelfullt utfylt (kunde mangler). Du må enten lagre eller avbryte denne "
                    "før du kan lage eller se på en ny ordre!"));
        // The header tab comes first, since a control that is not visible is refused the focus.
        if (lc.OrdrevinduFinnes())
            lc.VisOrdrehode();
        if (lc.KundepanelFinnes())
            lc.FokuserKundefelt();
        abortSilently();
    }

    // 6.
    if (nytt && h("OR_INTERNFAKTURA").asInteger() != 1 && h("OR_MVABEREGNES").asInteger() == 0 &&
        kunde("coalesce(ku_mvafritak, 0)").toInt() == 0 &&
        messageDlg(S("Skal denne ordren være uten merverdiavgift ?"), MessageKind::Warning,
                   Button::Yes | Button::No) != Button::Yes)
        abortSilently();

    // 7. and 8.
    if (h("OR_LB_ID").isNull() || h("OR_LB_ID").asInteger() < 0)
        throw Error(mangler(iOrdrevinduet, S("leveringsbetingelse mangler")));
    // Null and negative ids count as missing here, while 0 passes.
    if (h("OR_BT_ID").isNull() || h("OR_BT_ID").asInteger() < 0)
        throw Error(mangler(iOrdrevinduet, S("betalingsbetingelse mangler")));

    // 9.
    if (!h("OR_FRA_AV_KU_ID").isNull() &&
        h("OR_KU_ID").asInteger() == h("OR_FRA_AV_KU_ID").asInteger())
        throw Error(S("Du kan ikke registrere en ordre på samme kundenummer som din egen "
                      "avdeling!"));

    // 10. and 11.
    if (qryOrdrelinje->isActive() && qryOrdrelinje->state() == DatasetState::Insert &&
        qryOrdrelinje->fieldByName(QStringLiteral("OL_VA_ID")).asString().trimmed().isEmpty())
        qryOrdrelinje->cancel();
    postHvisEndres(qryOrdreKunde);
    // Either way the totals record must be up to date before step 12 copies it, so CalcTotals is
    // called directly when there is no line to post.
    if (qryOrdrelinje->isActive() && qryOrdrelinje->isEditing())
        qryOrdrelinje->post();
    else
        CalcTotals();

    // 12. The stored sums from the totals record.
    auto total = [this](const char *name) {
        // Without a totals row each sum is stored as 0.
        if (!memOrdreTotal->isActive() || memOrdreTotal->isEmpty())
            return 0.0;
        return memOrdreTotal->fieldByName(QString::fromLatin1(name)).asFloat();
    };
    h("OR_SUM_EKS_MVA").setValue(total("SUM_EKS_MVA"));
    h("OR_SUM_MVA").setValue(total("SUM_MVA_BELOP"));
    // The rounding is taken out of the total and stored beside it. A total of 1000.00 with 0.40
    // rounding is stored as 999.60 and 0.40, and sjekkLokalKredittgrense adds the two again to get
    // 1000.00.
    h("OR_SUM_INKL_MVA").setValue(total("SUM_INKL_MVA") - total("OREAVRUNDING"));
    h("OR_SUM_OREAVR").setValue(total("OREAVRUNDING"));

    // 13.
    if (h("OR_KU_KG_ID").isNull()) {
        // A missing customer and an empty group both leave the order without a group.
        const QVariant kg = kunde("ku_kg_id");
        if (kg.isValid() && !kg.isNull())
            h("OR_KU_KG_ID").setValue(kg);
    }
    if (h("OR_KMSTAND").isNull())
        h("OR_KMSTAND").setValue(0);
    if (h("OR_STATUS").asInteger() < 1)
        h("OR_STATUS").setValue(1);

    // 14. An order gets its number the first time it is stored as one.
    const int status = h("OR_STATUS").asInteger();
    // Status 1 and status 6 get no number, and a number already given is kept, so storing an order
    // again takes nothing from the counter.
    if (status >= 2 && status != 6 && h("OR_ORDRENUMMER").isNull())
        h("OR_ORDRENUMMER")
            .setValue(Maindatamodule->GetID(QStringLiteral("OR_ORDRENUMMER"),
                                            QStringLiteral("Ordrenummer")));

    // 15. Without the order window a missing reference is accepted.
    if (h("OR_AN_ID").isNull() && lc.OrdrevinduFinnes() && lc.AnsattfeltKanFokuseres())
        throw Error(mangler(iOrdrevinduet, S("Vår ref. mangler")));

    // 16.
    if (h("OR_RA_ID").isNull() && !h("OR_AN_ID").isNull()) {
        const QVariant ra =
            c.scalar(QStringLiteral("select an_ra_id from ansatt where an_id = :an"),
                     {{QStringLiteral("an"), h("OR_AN_ID").asInteger()}});
        if (ra.isValid() && !ra.isNull())
            h("OR_RA_ID").setValue(ra);
    }

    // 17. Vehicle owner and invoice recipient, asked once per pair.
    if (h("OR_BILEIER_ID").isNull())
        h("OR_BILEIER_ID").setValue(h("OR_KU_ID").value());
    // Holds when the pair is the one last stored. With customer 10 and owner 20 the question comes
    // at the first store and not at the next one, but owner 21 brings it back.
    const bool sammePar = h("OR_KU_ID").asInteger() == OrdreHusket().iLastOrKuId &&
                          h("OR_BILEIER_ID").asInteger() == OrdreHusket().iLastOrBileierId;
    if (!sammePar && lc.KundepanelFinnes() &&
        h("OR_BILEIER_ID").asInteger() != h("OR_KU_ID").asInteger()) {
        // With the standard module the user decides. Without it, and without the tyre module, the
        // owner simply follows the customer. With the tyre module alone both ids stay as they are.
        if (m_context->StandardInstalled()) {
            // A No makes the vehicle owner the invoice customer.
            if (messageDlg(S("Vil du benytte ") + lc.KundefeltTekst() + S(" som fakturamottaker?"),
                           MessageKind::Confirmation, Button::Yes | Button::No) != Button::Yes)
                h("OR_KU_ID").setValue(h("OR_BILEIER_ID").value());
        } else if (!m_context->DekkInstalled()) {
            h("OR_BILEIER_ID").setValue(h("OR_KU_ID").value());
        }
    }

    // 18. The head office's credit limit.
    if (m_context->UlmaroStyrt() && h("OR_INTERNFAKTURA").asInteger() == 0 &&
        h("ANTDAGER_KREDITT").asInteger() > 0 && h("OR_KU_ID").asInteger() > 0) {
        QString melding;
        // Uses the sum stored in step 12. False means the limit does not allow the order.
        if (!lc.SjekkKredittgrense(h("OR_FRA_AV_KU_ID").asString(), m_context->LoginAnNavn(),
                                   h("OR_BILEIER_ID").asString(), h("OR_SUM_INKL_MVA").asFloat(),
                                   status, melding)) {
            // Status 2 only warns and the storing goes on. Status 3 is refused, and other statuses
            // pass without a message.
            if (status == 2) {
                lc.VisKredittsjekk(melding, false);
            } else if (status == 3) {
                lc.VisKredittsjekk(melding, true);
                abortSilently();
            }
        }
    }

    // 19.
    OrdreHusket().iLastOrKuId = h("OR_KU_ID").asInteger();
    // Remembered at the very end, so a store refused above does not count as having been asked.
    OrdreHusket().iLastOrBileierId = h("OR_BILEIER_ID").asInteger();
    if (lc.OrdrevinduFinnes())
        VisSkjulSentralstyrtKreditt();
}

void TOrdreDataModule::lagreHodeOgLinjer()
{
    Connection &c = db();
    const bool linjer = qryOrdrelinje->isActive();
    try {
        // The header, the mechanics' split and the lines as one unit of work: the header
        // is never stored without its lines.
        Transaction tx(c);
        // applyUpdates sends the rows but leaves them in the caches. After a rollback they are
        // therefore still pending and can be sent again.
        tblOrdre->applyUpdates();
        PostOrdrelinjeMekaniker();
        if (linjer)
            qryOrdrelinje->applyUpdates();
        tx.commit();
    } catch (...) {
        // Nothing was written: the header goes back to editing with what the user typed,
        // and the lines keep their changes, so that the order can be stored again or
        // cancelled.
        Flagg gjenoppretter(m_gjenoppretter);
        // The transaction has been rolled back by now, as it was left when the error was thrown.
        // The edit is let through by the flag, without the checks of tblOrdreBeforeEdit.
        if (tblOrdre->isActive() && !tblOrdre->isEditing() && !tblOrdre->isEmpty())
            tblOrdre->edit();
        // Passed on so that tblOrdreAfterPost stops here: none of its later steps may run for an
        // order that was not stored.
        throw;
    }
    // The caches are cleared only after the commit has succeeded. Done earlier, a failed commit
    // would lose what the user typed.
    tblOrdre->commitUpdates();
    if (linjer)
        qryOrdrelinje->commitUpdates();
}

void TOrdreDataModule::tblOrdreAfterPost(Dataset &ds)
{
    auto h = [&ds](const char *name) -> Field & {
        return ds.fieldByName(QString::fromLatin1(name));
    };
    TOrdreLagringContext &lc = *m_lagring;
    Connection &c = db();

    // 1. Header and lines together.
    lagreHodeOgLinjer();
    // Taken before the header is reopened. The steps below use this id and not the current row.
    const int orId = h("OR_ID").asInteger();

    // 2. Lines chosen in another order move here.
    const QStringList valgte = OrdreHusket().sValgteOrdrelinjer;
    if (!valgte.isEmpty()) {
        // The list is taken first: converting the order below stores it again.
        OrdreHusket().sValgteOrdrelinjer.clear();
        // Only whole numbers are let through: " 12 ", "x" and "7" become "12,7". The list is then
        // bound as one parameter and split by the database.
        QStringList ids;
        for (const QString &v : valgte) {
            bool ok = false;
            const int id = v.trimmed().toInt(&ok);
            if (ok)
                ids << QString::number(id);
        }
        if (!ids.isEmpty()) {
            // The order is stored already, so a failed move costs only the move. The savepoint
            // undoes the statement, and the emptied id list skips the recalculation below.
            try {
                withSavepoint(c, [&] {
                    c.exec(QStringLiteral("update ordrelinje set ol_or_id = :or where ol_id = "
                                          "any(string_to_array(:ids, ',')::int[])"),
                           {{QStringLiteral("or"), orId},
                            {QStringLiteral("ids"), ids.join(QLatin1Char(','))}});
                });
            } catch (const Error &) {
                showMessage(S("Overføring av ordrelinjer feilet! Prøv igjen, og pass på at "
                              "linjer er markert, og at ny ordre er valgt mned kunde og lagret."));
                ids.clear();
            }
        }
        if (!ids.isEmpty()) {
            // Recalculates the workshop material and writes it only when it differs from the
            // header's value. It goes straight to the table, so the open header shows it after the
            // next read.
            auto verkstedmateriell = [&] {
                const double arbeid = CalcMountingParts();
                if (arbeid != h("OR_ARBEID").asFloat())
                    visFeilOgFortsett(c, [&] {
                        c.exec(QStringLiteral("update ordre set or_arbeid = :a where or_id = :or"),
                               {{QStringLiteral("a"), QString::number(arbeid, 'f', 6).toDouble()},
                                {QStringLiteral("or"), orId}});
                    });
            };
            // The header is read first because the lines are opened with its department.
            lesHodeIgjen(orId);
            // The moved lines are read with the order they now belong to.
            apneOrdrelinjer(orId, h("OR_FRA_AV_KU_ID").value());
            verkstedmateriell();
            CalcTotals();
            LocateOrder(QStringLiteral("OR_ID"), orId);
            // Once more after the totals and after the order has been located again. When the
            // value already agrees with the header, nothing is written.
            verkstedmateriell();
            IsReadyForOrder();
        }
    }

    // 3. Reload.
    lesHodeIgjen(orId);
    // Nothing is found after a deletion, and the remaining steps need an order.
    if (tblOrdre->isEmpty())
        return;
    Dataset &o = *tblOrdre;
    auto f = [&o](const char *name) -> Field & { return o.fieldByName(QString::fromLatin1(name)); };
    const int status = f("OR_STATUS").asInteger();

    // 4. to 6.
    if (status < 4)
        visFeilOgFortsett(c, [&] { DeletePayment(); });
    // From here the steps read the reloaded header, so values set by the database while storing
    // are seen.
    lc.SetStatusOrdrenr(QStringLiteral("Ordre nr.: ") + f("OR_ORDRENUMMER").asString());
    visFeilOgFortsett(c, [&] { FiksReskontro(); });

    // 7. The shop's own credit limit.
    if (!m_context->UlmaroStyrt() && status == 2 && f("ANTDAGER_KREDITT").asInteger() > 0 &&
        Innstill().IN_SJEKK_KREDITT().value().toInt() != 0)
        visFeilOgFortsett(c, [&] { sjekkLokalKredittgrense(f("OR_KU_ID").asInteger()); });

    // 8. The registration number on the list left out of the inspection reminders.
    const QString regnr = f("OR_BILREGNR").asString().trimmed().toUpper();
    // Asked only for orders at status 2 with a registration number, and only with the standard
    // module.
    if (m_context->StandardInstalled() && status == 2 && !regnr.isEmpty())
        visFeilOgFortsett(c, [&] {
            // The mark is read from the table itself. An order already marked is not asked about
            // again.
            const QVariant sys =
                c.scalar(QStringLiteral("select or_tovriksystemid from ordre where or_id = :or"),
                         {{QStringLiteral("or"), orId}});
            if (!sys.isValid() || sys.toString().toUpper() == QLatin1String("EKSKLUDERT"))
                return;
            const QVariant paListen =
                c.scalar(QStringLiteral("select epr_regnr from ekskluderpkkregnr where "
                                        "upper(epr_regnr::text) = :r limit 1"),
                         {{QStringLiteral("r"), regnr}});
            if (!paListen.isValid())
                return;
            // Yes takes the number off the list. No marks this order instead, so the question is
            // not repeated each time the order is stored.
            if (askYesNo(S("Regnummeret i denne ordren ligger i din liste over ekskluderte regnr "
                           "ved innkalling til PKK! Vil du at regnummeret skal fjernes fra denne "
                           "listen?"))) {
                c.exec(QStringLiteral(
                           "delete from ekskluderpkkregnr where upper(epr_regnr::text) = :r"),
                       {{QStringLiteral("r"), regnr}});
            } else {
                c.exec(QStringLiteral("update ordre set or_tovriksystemid = 'EKSKLUDERT' where "
                                      "or_id = :or"),
                       {{QStringLiteral("or"), orId}});
                // The header holds the mark too, or its next store would write it away.
                tblOrdre->refreshRecord();
            }
        });

    // 9.
    if (lc.OrdrevinduFinnes()) {
        // The clocking button needs exactly status 2, while the clocked total stays from status 2
        // upwards. At status 3 the button is gone and the total still shows. Both need order
        // lines.
        const bool harLinjer = qryOrdrelinje->isActive() && !qryOrdrelinje->isEmpty();
        const bool standard = m_context->StandardInstalled();
        lc.SetStemplingSynlig(status == 2 && standard && harLinjer,
                              status >= 2 && standard && harLinjer);
    }

    // 10. A tyre-hotel booking made on line learns its order number.
    const QString fritekst = f("OR_FRITEKST").asString();
    if (f("OR_ORDRENUMMER").asInteger() > 0 && fritekst.contains(QStringLiteral("reservasjon ")) &&
        status == 2 && f("OR_TOVRIKSYSTEMID").asString() == QLatin1String("ONLINE")) {
        // 0 means the text held no readable reservation number, and nothing is updated.
        const int res = ReservasjonsnrFraFritekst(fritekst);
        if (res != 0)
            visFeilOgFortsett(c, [&] {
                // A reservation that already has an order number is not changed, so storing the
                // order again has no effect here.
                c.exec(QStringLiteral("update dekkhotellreservasjon set dhr_or_ordrenr = :nr "
                                      "where coalesce(dhr_or_ordrenr, 0) = 0 and dhr_id = :res"),
                       {{QStringLiteral("nr"), f("OR_ORDRENUMMER").asInteger()},
                        {QStringLiteral("res"), res}});
                lc.OppdaterDekkhotellReservasjon();
            });
    }

    // 11.
    if (m_context->UlmaroStyrt() && (f("OR_INTERNFAKTURA").asInteger() == 1 || status == 6))
        lc.SjekkInternOrdrerOgAvtaler();

    // 12.
    LastWorkOrder = orId;
    if (m_context->StandardInstalled() && lc.OrdrevinduFinnes())
        lc.TeksterNormalStorrelse();

    // 13. The recent orders, at most 20.
    QStringList siste = OrdreHusket().sRecentOrderList;
    const QString id = QString::number(orId);
    // An order already on the list keeps its place. With 20 ids and a new one the list grows to
    // 21, and the oldest at the front is removed.
    if (!siste.contains(id)) {
        siste << id;
        while (siste.size() > 20)
            siste.removeFirst();
        OrdreHusket().sRecentOrderList = siste;
    }
}

// The header read again; one opened by another criterion (a new order) is opened by its id.
void TOrdreDataModule::lesHodeIgjen(int orId)
{
    // The header is already opened by this id, so a plain refresh will do.
    if (tblOrdre->param(QStringLiteral("or_id")).toInt() == orId) {
        tblOrdre->refresh();
        return;
    }
    tblOrdre->close();
    // The last line of the header's SQL must be its where clause, as it is the one replaced. A
    // condition placed after it would break the statement.
    tblOrdre->setSqlLine(tblOrdre->sqlLineCount() - 1, QStringLiteral("where or_id = :or_id"));
    tblOrdre->setParam(QStringLiteral("or_id"), orId, QMetaType::fromType<int>());
    tblOrdre->open();
}

void TOrdreDataModule::sjekkLokalKredittgrense(int kuId)
{
    Connection &c = db();
    const QVariant grense =
        c.scalar(QStringLiteral("select ku_kredittgrense from kunde where ku_id = :ku"),
                 {{QStringLiteral("ku"), kuId}});
    // An empty limit means no check at all, the reminder question included. A limit of 0 is a
    // limit, and any amount owed exceeds it.
    if (!grense.isValid() || grense.isNull())
        return;
    // The balance counts invoiced orders only, so the total of the order just stored is added
    // separately.
    const double denne = m_totals.SUM_INKL_MVA;
    // Each sum counts as 0 when there is nothing to add: a customer who never paid
    // still owes what was invoiced.
    const QVariant saldo = c.scalar(
        QStringLiteral(
            "select coalesce((select sum(or_sum_inkl_mva + or_sum_oreavr) from ordre\n"
            "                  where or_ku_id = :ku and or_fakturanr is not null), 0)\n"
            "     - coalesce((select sum(be_belop) from betaling, ordre\n"
            "                  where be_or_id = or_id and or_fakturanr is not null\n"
            "                    and or_ku_id = :ku and be_bf_id <> 9 and be_bf_id <> 12), 0)"),
        {{QStringLiteral("ku"), kuId}});
    // With a limit of 10000, a balance of 8000 and an order of 2500, the sum of 10500 brings the
    // message. A sum equal to the limit passes.
    if (saldo.isValid() && grense.toDouble() < saldo.toDouble() + denne) {
        showMessage(S("Kunden overskrider sin kredittgrense! Kredittgrensen er: %1, og samlet "
                      "utesående inkl. denne ordren er: %2")
                        .arg(tall2(grense.toDouble()), tall2(saldo.toDouble() + denne)));
        // The user gets one message at most: the question about reminded items comes only when the
        // limit holds.
        return;
    }
    // Gives two balances, one for invoices whose reminder date has passed and one for all
    // invoices. An invoice without a reminder date fails the date test and counts only in the
    // second.
    QSqlQuery q = c.exec(
        QStringLiteral(
            "select coalesce((select sum(or_sum_inkl_mva + or_sum_oreavr) from ordre\n"
            "                  where or_ku_id = :ku and or_fakturanr is not null\n"
            "                    and or_purredato < statement_timestamp()::timestamp), 0)\n"
            "     - coalesce((select sum(be_belop) from betaling, ordre\n"
            "                  where be_or_id = or_id and or_fakturanr is not null\n"
            "                    and or_purredato < statement_timestamp()::timestamp\n"
            "                    and or_ku_id = :ku and be_bf_id <> 9 and be_bf_id <> 12), 0)\n"
            "       saldoforfalt,\n"
            "       coalesce((select sum(or_sum_inkl_mva + or_sum_oreavr) from ordre\n"
            "                  where or_ku_id = :ku and or_fakturanr is not null), 0)\n"
            "     - coalesce((select sum(be_belop) from betaling, ordre\n"
            "                  where be_or_id = or_id and or_fakturanr is not null\n"
            "                    and or_ku_id = :ku and be_bf_id <> 9 and be_bf_id <> 12), 0)\n"
            "       saldototalt"),
        {{QStringLiteral("ku"), kuId}});
    if (!q.next())
        return;
    const double forfalt = q.value(0).toDouble();
    const double totalt = q.value(1).toDouble();
    // The reminded amount is shown without this order, the total with it. A balance paid up or in
    // credit asks nothing.
    if (forfalt > 0 &&
        askYesNo(S("Kunden har ubetalte poster som er purret på tilsammen kr.: %1, og samlet "
                   "utesående saldo inkl. denne ordren er kr.: %2! Vil du se detaljert liste "
                   "over åpne poster?")
                     .arg(tall2(forfalt), tall2(totalt + denne))))
        m_lagring->VisApnePoster(kuId);
}

void TOrdreDataModule::tblOrdreAfterCancel(Dataset &ds)
{
    // What was posted but not stored (a store that failed) is dropped with the rest.
    if (ds.updatesPending())
        ds.cancelUpdates();
    // The lines have a cache of their own, and changes left there would be written with the next
    // order stored.
    if (qryOrdrelinje->isActive())
        qryOrdrelinje->cancelUpdates();
    // Cancelling a new order leaves no header, so the order with the highest id is shown instead.
    // max() over an empty table gives null, and then there is nothing to locate.
    if (ds.isEmpty()) {
        const QVariant sist = db().scalar(QStringLiteral("select max(or_id) from ordre"));
        if (sist.isValid() && !sist.isNull())
            LocateOrder(QStringLiteral("OR_ID"), sist.toInt());
    }
    // Tested again, since the search above may have found an order.
    if (ds.isEmpty())
        visIngenOrdre();
    CalcTotals();
}

void TOrdreDataModule::tblOrdreAfterRefresh(Dataset &)
{
    // The datasets below serve the order window, so without it they are not read again.
    if (!m_lagring->OrdrevinduFinnes() || tblOrdre->isEmpty())
        return;
    auto igjen = [](Dataset *d) {
        // Closing and opening runs the query with its present parameters. A dataset that was
        // closed is opened by this too.
        if (d) {
            d->close();
            d->open();
        }
    };
    igjen(qryOrdreKunde);
    // The lines take their order and department from the header just refreshed.
    apneOrdrelinjer(tblOrdre->fieldByName(QStringLiteral("OR_ID")).value(),
                    tblOrdre->fieldByName(QStringLiteral("OR_FRA_AV_KU_ID")).value());
    igjen(qryStemplinger);
    // Found by name, as it may not have been created. A null is skipped.
    igjen(findChild<Dataset *>(QStringLiteral("qryOrdreDokument")));
    igjen(findChild<Dataset *>(QStringLiteral("qryOrdreSms")));
    // Last, because the totals are made from the lines just reopened.
    CalcTotals();
}
