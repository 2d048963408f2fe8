/*
 * Searches for orders by the criteria the user fills in, and shows the text and lines of the
 * current order below the result. The constructor sets up the statement as separate lines and
 * hands PrepareSql to the base class as a callback; PrepareSql then replaces the line holding the
 * conditions and binds their values. Opening the result or moving in it leads to showCurrentOrder,
 * which reruns the line query for that order. The criteria outlive the dialog in the static
 * Husket, written by the destructor and read by the constructor when cbHuskSiste is ticked, while
 * two of the ticks are written to the registry.
 */
#include "frmOrdreSok.h"
#include "ui_frmOrdreSok.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>

namespace {

// Uses the main window's registry when there is one; otherwise a single instance, created on first
// need, serves every later call.
platform::Registry &registry()
{
    if (Hovedvindu && Installasjon().TheRegistry)
        return *Installasjon().TheRegistry;
    static platform::Registry own;
    return own;
}

// First bound of a whole day, as text that the statement casts to timestamp. Together with dayEnd
// it covers 00:00:00 to 23:59:59, both included by BETWEEN.
QString dayStart(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}
QString dayEnd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

// Turns a number criterion into an int, or throws an error naming the field. Text such as 12a
// fails, and so does 3000000000, which does not fit an int. Callers pass only text that is not
// empty, as an empty string would fail too.
int number(const QString &text, const QString &caption)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw platform::Error(QStringLiteral("%1 må være et tall.").arg(caption));
    return n;
}

} // namespace

// One instance for the whole process, created at the first call, so its values survive the dialogs
// that write them.
TfrmOrdreSok::THusket &TfrmOrdreSok::Husket()
{
    static THusket husket;
    return husket;
}

TfrmOrdreSok::TfrmOrdreSok(QWidget *parent) : TfrmGenericSok(parent), crit(new Ui::frmOrdreSok)
{
    setObjectName(QStringLiteral("frmOrdreSok"));
    setWindowTitle(QStringLiteral("Søk etter ordre"));
    crit->setupUi(pnlSearchObjects());
    // Without a main window the mode stays off, and the Driftsmodus call is not reached.
    UlmaroStyrt = Hovedvindu && Driftsmodus().UlmaroStyrt;
    setPrimaryKey(QStringLiteral("OR_ID"));
    // PrepareSql finds the condition line as the last but one, so it must stay directly before
    // ORDER BY. The left joins keep orders that lack a customer, a postal place or a department.
    // Avtaledato covers only appointments that start from now on, taking the earliest start and
    // the earliest end; with none, min gives null and the whole text becomes null.
    qryFind->setSqlLines({
        QStringLiteral(
            // The total as charged: a cash sale shows its rounding to whole kroner.
            "SELECT or_id, or_ordrenummer, or_fakt_ref, or_status,"
            " or_sum_inkl_mva + coalesce(or_sum_oreavr, 0) AS or_sum_inkl_mva, or_dato,"
            " left(or_fritekst, 1000) AS OrdreFritekst, or_fakturanr, or_fakturadato, or_bilregnr,"
            " or_kunderef, K1.ku_navn,"
            " rtrim(K1.ku_po_id::text) || ' ' || coalesce(P.po_navn::text, '') AS PostnrOgSted,"
            " K2.ku_navn AS Lager, ra_navn,"
            " (SELECT to_char(min(ab_fra), 'DD') || '. ' ||"
            "   (ARRAY['jan','feb','mar','apr','mai','jun','jul','aug','sep','okt','nov','des'])"
            "   [extract(month FROM min(ab_fra))::int] || ' ' || to_char(min(ab_fra), 'YYYY') || ' "
            "' ||"
            "   to_char(min(ab_fra), 'HH24:MI') || '-' || to_char(min(ab_til), 'HH24:MI')"
            "  FROM avtalebok WHERE ab_or_id = or_id AND ab_fra >= localtimestamp) AS Avtaledato"),
        QStringLiteral("FROM ordre LEFT JOIN kunde K1 ON K1.ku_id = or_bileier_id"
                       " LEFT JOIN poststed P ON P.po_id = K1.ku_po_id"
                       " LEFT JOIN kunde K2 ON K2.ku_id = or_fra_av_ku_id"
                       " LEFT JOIN regnskapsavdeling ON ra_id = or_ra_id"),
        QStringLiteral("WHERE or_id IS NOT NULL"),
        QStringLiteral(" AND 1=1"),
        QStringLiteral("ORDER BY or_id DESC"),
    });
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    // Colours the text of a result row; other roles get no value and keep their default look. The
    // sum is tested before the status, so an order of -100 with status 6 is red and not gray. If
    // either field is absent from the result, no colour is set.
    RowStyle = [this](int row, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        platform::Field *sum = qryFind->findField(QStringLiteral("or_sum_inkl_mva"));
        platform::Field *status = qryFind->findField(QStringLiteral("or_status"));
        if (!sum || !status)
            return {};
        if (qryFind->valueAt(row, *sum).toDouble() < 0)
            return QColor(Qt::red);
        const int st = qryFind->valueAt(row, *status).toInt();
        if (st == 6)
            return QColor(Qt::gray);
        if (st == 8)
            return QColor(Qt::blue);
        return {};
    };

    // Below the result: the order's text and its lines.
    memFritekst = new QPlainTextEdit(spltResults());
    memFritekst->setObjectName(QStringLiteral("memFritekst"));
    memFritekst->setReadOnly(true);
    spltResults()->addWidget(memFritekst);
    qryOrdrelinjer = new platform::Query(qryFind->connection(), this);
    qryOrdrelinjer->setObjectName(QStringLiteral("qryOrdrelinjer"));
    qryOrdrelinjer->setReadOnly(true);
    // bh_antall is null unless va_lagerstyres is 1, and Disponibelt is then null as well. IOrdre
    // adds order lines in status 2 or 3 to dekkhotell reservations with status below 3, both for
    // the same or_fra_av_ku_id: with 10 in stock, 3 on orders and 2 reserved, IOrdre is 5 and
    // Disponibelt 5. The current order's own lines count too when its status is 2 or 3.
    // Ibestilling is left empty rather than shown as zero or below. The join to beholdning is an
    // inner one, so a line appears only if its item has a row there.
    qryOrdrelinjer->setSql(QStringLiteral(
        "SELECT l.ol_va_id AS Varenr, l.ol_navn AS Varenavn, l.ol_levert AS Antall, l.ol_pris AS "
        "Pris,"
        " l.ol_rabattprosent AS Rabattprosent, s.bh_antall, s.IOrdre,"
        " CASE WHEN s.best > 0 THEN s.best END AS Ibestilling, s.bh_antall - s.IOrdre AS "
        "Disponibelt\n"
        "FROM ordrelinje l JOIN ordre o ON o.or_id = l.ol_or_id\n"
        "JOIN beholdning b ON b.bh_va_id = l.ol_va_id AND b.bh_av_ku_id = o.or_fra_av_ku_id\n"
        "LEFT JOIN vare v ON v.va_id = l.ol_va_id\n"
        "CROSS JOIN LATERAL (SELECT CASE WHEN v.va_lagerstyres = 1 THEN b.bh_antall END AS "
        "bh_antall,"
        "  coalesce((SELECT sum(l2.ol_levert) FROM ordrelinje l2 JOIN ordre o2 ON o2.or_id = "
        "l2.ol_or_id"
        "   WHERE l2.ol_va_id = l.ol_va_id AND o2.or_status IN (2, 3)"
        "   AND o2.or_fra_av_ku_id = o.or_fra_av_ku_id), 0) +"
        "  coalesce((SELECT sum(dho_antall) FROM dekkhotellordrelinje"
        "   JOIN dekkhotellreservasjon ON dhr_id = dho_dhr_id WHERE dho_va_id = l.ol_va_id"
        "   AND dhr_status < 3 AND dhr_av_ku_id = o.or_fra_av_ku_id), 0) AS IOrdre,"
        "  coalesce((SELECT sum(coalesce(bl_bestilt, 0) - coalesce(bl_levert, 0)) FROM "
        "bestillinglinje"
        "   JOIN bestilling ON be_id = bl_be_id WHERE bl_va_id = l.ol_va_id AND be_status < 3"
        "   AND be_av_ku_id = o.or_fra_av_ku_id), 0) AS best) s\n"
        "WHERE l.ol_or_id = :or_id ORDER BY l.ol_linjenr, l.ol_id"));
    auto *dsLinjer = new platform::DataSource(qryOrdrelinjer, this);
    auto *linjeModel = new platform::DatasetModel(dsLinjer, this);
    cxGrid1 = new QTableView(spltResults());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(linjeModel);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    // Quantities with two decimals.
    SettSokKolonner(cxGrid1, linjeModel, qryOrdrelinjer,
                    {{"Varenr", "Varenr.", 110},
                     {"Varenavn", "Varenavn", 220},
                     {"Antall", "Antall", 70, "0.00"},
                     {"Pris", "Pris", 85, ",0.00"},
                     {"Rabattprosent", "Rab. %", 60, "0.00"},
                     {"bh_antall", "Beholdning", 80, "0.00"},
                     {"IOrdre", "I ordre", 70, "0.00"},
                     {"Ibestilling", "I bestilling", 80, "0.00"},
                     {"Disponibelt", "Disponibelt", 80, "0.00"}});
    spltResults()->addWidget(cxGrid1);
    connect(qryFind, &platform::Dataset::currentRowChanged, this,
            [this](int) { platform::guarded([this] { showCurrentOrder(); }); });
    // Without this the lower part would go on showing an order from a result that is no longer
    // there.
    qryFind->afterClose = [this](platform::Dataset &) {
        qryOrdrelinjer->close();
        memFritekst->clear();
    };
    // Fills the lower part for the row that is current right after opening, without waiting for a
    // row change.
    qryFind->afterOpen = [this](platform::Dataset &) { showCurrentOrder(); };
    // The status shows as the row's colour, the text in the memo below.
    SetResultColumns({{"or_id", "Tilbudnr.", 70},
                      {"or_ordrenummer", "Ordrenr.", 70},
                      {"or_fakturanr", "Fakturanr.", 75},
                      {"or_dato", "Ordredato", 80, "dd.mm.yyyy"},
                      {"or_fakturadato", "Fakturadato", 85, "dd.mm.yyyy"},
                      {"or_bilregnr", "Reg.nr.", 75},
                      {"ku_navn", "Navn", 160},
                      {"PostnrOgSted", "Postnr./Sted", 120},
                      {"or_kunderef", "Kundens ref.", 100},
                      {"or_sum_inkl_mva", "Sum inkl. mva", 100, ",0.00"},
                      {"Lager", "Lager", 135},
                      {"ra_navn", "Avdeling", 90},
                      {"Avtaledato", "Avtale", 160}});

    // Criteria that tick or untick "Ikke fakturerte".
    connect(crit->edFaktnr, &QLineEdit::textEdited, this,
            [this] { crit->cbIkkeFakturert->setChecked(false); });
    // textEdited fires for typing only, so filling or clearing these fields in code leaves the
    // tick alone.
    for (QLineEdit *e : {crit->edOrdrenr, crit->edTilbudnr})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (UlmaroStyrt)
                crit->cbIkkeFakturert->setChecked(true);
        });
    // Unlike textEdited, dateChanged and toggled fire on changes made in code too. Code that sets
    // the invoice date or its tick must therefore set cbIkkeFakturert afterwards.
    connect(crit->deFakturadato, &QDateEdit::dateChanged, this,
            [this] { crit->cbIkkeFakturert->setChecked(false); });
    connect(crit->cbFakturadato, &QCheckBox::toggled, this,
            [this](bool on) { crit->cbIkkeFakturert->setChecked(!on); });

    // Today is the starting value of both dates; a date takes part in the search only when its own
    // check box is ticked.
    crit->deOrdreDato->setDate(platform::ShopClock::today());
    crit->deFakturadato->setDate(platform::ShopClock::today());
    crit->cbHuskSiste->setChecked(
        registry().boolOr(RegistryKey(), QStringLiteral("cbHuskSiste"), false));
    if (crit->cbHuskSiste->isChecked())
        restoreLastSearch();
}

// Stores the criteria whether or not cbHuskSiste is ticked, since the tick is tested when they are
// read back. The catch ends before keepLastSearch, so a failed registry write does not lose them,
// and no exception of that kind leaves the destructor. crit is deleted last because both steps
// read its fields.
TfrmOrdreSok::~TfrmOrdreSok()
{
    try {
        registry().writeBool(RegistryKey(), QStringLiteral("cbHuskSiste"),
                             crit->cbHuskSiste->isChecked());
    } catch (const std::exception &) {
        // Remembering the tick is a convenience only.
    }
    keepLastSearch();
    delete crit;
}

// The line query belongs to this class, so it has to be moved along with the base class's own;
// otherwise the lines would be read over the previous connection.
void TfrmOrdreSok::setConnection(platform::Connection *connection)
{
    TfrmGenericSok::setConnection(connection);
    qryOrdrelinjer->setConnection(connection);
}

// Fills the memo and the line grid from the current result row. The line query is closed first so
// that it can be reopened with the new or_id, and it stays closed when the result is closed or
// empty. The memo holds at most the first 1000 characters, as the select cuts the text there.
void TfrmOrdreSok::showCurrentOrder()
{
    qryOrdrelinjer->close();
    if (!qryFind->isActive() || qryFind->isEmpty()) {
        memFritekst->clear();
        return;
    }
    memFritekst->setPlainText(qryFind->fieldByName(QStringLiteral("OrdreFritekst")).asString());
    qryOrdrelinjer->setParam(QStringLiteral("or_id"),
                             qryFind->fieldByName(QStringLiteral("or_id")).asInteger());
    qryOrdrelinjer->open();
}

// Builds the condition line anew from the criteria fields, so nothing carries over from the
// previous search. The old parameters are cleared first, since the new text may lack their
// placeholders. A field left empty adds no condition, and those filled in are joined with AND. An
// invalid number throws before the statement is changed, though parameters have by then been
// cleared.
void TfrmOrdreSok::PrepareSql()
{
    QString cond = QStringLiteral(" AND 1=1");
    qryFind->clearParams();
    auto text = [](QLineEdit *e) { return e->text().trimmed(); };
    // Appends one condition and binds its value; the clause must use a placeholder with the same
    // name as param. The user's text goes in as a parameter value and never becomes part of the
    // SQL.
    auto add = [&](const QString &clause, const QString &param, const QVariant &value) {
        cond += QStringLiteral(" AND ") + clause;
        qryFind->setParam(param, value);
    };
    // One field searches both the name and the two phone numbers; the three comparisons share a
    // single parameter. The parentheses keep the OR from loosening the conditions around it.
    if (const QString v = text(crit->edNavn); !v.isEmpty())
        add(QStringLiteral("(") +
                SokSql::like(QStringLiteral("K1.ku_navn"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("K1.ku_telefon"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("K1.ku_mobil"), QStringLiteral("navn")) +
                QStringLiteral(")"),
            QStringLiteral("navn"), QStringLiteral("%") + v + QStringLiteral("%"));
    if (const QString v = text(crit->edRef); !v.isEmpty())
        add(SokSql::like(QStringLiteral("or_kunderef"), QStringLiteral("ref")),
            QStringLiteral("ref"), QStringLiteral("%") + v + QStringLiteral("%"));
    // An order whose own texts match is found also when it has no lines.
    if (const QString v = text(crit->edTekst); !v.isEmpty())
        add(QStringLiteral("(") +
                SokSql::like(QStringLiteral("or_fritekst"), QStringLiteral("tekst")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("or_faktfritekst"), QStringLiteral("tekst")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("or_tilbudfritekst"), QStringLiteral("tekst")) +
                QStringLiteral(" OR EXISTS (SELECT 1 FROM ordrelinje WHERE ol_or_id = or_id AND ") +
                SokSql::like(QStringLiteral("ol_navn"), QStringLiteral("tekst")) +
                QStringLiteral("))"),
            QStringLiteral("tekst"), QStringLiteral("%") + v + QStringLiteral("%"));
    // Only a trailing wildcard, so the text must match the start of the registration number: AB1
    // finds AB12345 but not XAB1.
    if (const QString v = text(crit->edRegNr); !v.isEmpty())
        add(SokSql::like(QStringLiteral("or_bilregnr"), QStringLiteral("regnr")),
            QStringLiteral("regnr"), v + QStringLiteral("%"));
    const QString faktnr = text(crit->edFaktnr);
    const QString ordrenr = text(crit->edOrdrenr);
    const QString tilbudnr = text(crit->edTilbudnr);
    // The numbers must match exactly, and if several are filled in the order has to satisfy all of
    // them.
    if (!faktnr.isEmpty())
        add(QStringLiteral("or_fakturanr = :faktnr"), QStringLiteral("faktnr"),
            number(faktnr, QStringLiteral("Fakturanr.")));
    if (!ordrenr.isEmpty())
        add(QStringLiteral("or_ordrenummer = :ordrenr"), QStringLiteral("ordrenr"),
            number(ordrenr, QStringLiteral("Ordrenr.")));
    if (!tilbudnr.isEmpty())
        add(QStringLiteral("or_id = :tilbudnr"), QStringLiteral("tilbudnr"),
            number(tilbudnr, QStringLiteral("Tilbudnr.")));
    const QDate today = platform::ShopClock::today();
    // EXISTS keeps an order with several appointments today to a single row in the result.
    if (crit->cbAvtaleIDag->isChecked()) {
        cond +=
            QStringLiteral(" AND EXISTS (SELECT 1 FROM avtalebok WHERE ab_or_id = or_id"
                           " AND ab_fra BETWEEN :avtalefra::timestamp AND :avtaletil::timestamp)");
        qryFind->setParam(QStringLiteral("avtalefra"), dayStart(today));
        qryFind->setParam(QStringLiteral("avtaletil"), dayEnd(today));
    }
    if (crit->cbOrdreDato->isChecked()) {
        cond +=
            QStringLiteral(" AND or_dato BETWEEN :ordrefra::timestamp AND :ordretil::timestamp");
        qryFind->setParam(QStringLiteral("ordrefra"), dayStart(crit->deOrdreDato->date()));
        qryFind->setParam(QStringLiteral("ordretil"), dayEnd(crit->deOrdreDato->date()));
    }
    if (crit->cbFakturadato->isChecked()) {
        cond += QStringLiteral(
            " AND or_fakturadato BETWEEN :faktfra::timestamp AND :fakttil::timestamp");
        qryFind->setParam(QStringLiteral("faktfra"), dayStart(crit->deFakturadato->date()));
        qryFind->setParam(QStringLiteral("fakttil"), dayEnd(crit->deFakturadato->date()));
    }

    // Picks one status condition, and the first case that applies wins. A typed number sets aside
    // cbIkkeFakturert and cbSkjulTilbud, so the order is found whether invoiced or not. Without a
    // number, cbTaMedSlettede shows status 6 alone and not in addition to the rest. For example,
    // with UlmaroStyrt off and only cbIkkeFakturert ticked the condition is or_status < 4; ticking
    // cbSkjulTilbud narrows it to 2 and 3, so an order with status 1 drops out. Every case
    // compares or_status, so an order where it is null is not found.
    const bool anyNumber = !faktnr.isEmpty() || !ordrenr.isEmpty() || !tilbudnr.isEmpty();
    const bool slettede = crit->cbTaMedSlettede->isChecked();
    QString status;
    if (anyNumber)
        status = UlmaroStyrt ? (slettede ? QStringLiteral("or_status <= 6")
                                         : QStringLiteral("or_status < 6"))
                             : QStringLiteral("or_status <= 9");
    else if (slettede)
        status = QStringLiteral("or_status = 6");
    else if (crit->cbIkkeFakturert->isChecked())
        status =
            crit->cbSkjulTilbud->isChecked()
                ? (UlmaroStyrt ? QStringLiteral("or_status = 2")
                               : QStringLiteral("or_status BETWEEN 2 AND 3"))
                : (UlmaroStyrt ? QStringLiteral("or_status < 3") : QStringLiteral("or_status < 4"));
    else
        status = UlmaroStyrt ? QStringLiteral("or_status > 2") : QStringLiteral("or_status > 3");
    cond += QStringLiteral(" AND ") + status;
    // Lines count from zero: of the five set in the constructor, 5 - 2 = 3 is the one between
    // WHERE and ORDER BY.
    qryFind->setSqlLine(qryFind->sqlLineCount() - 2, cond);
}

// Empties the criteria without searching. cbIkkeFakturert comes last because unticking
// cbFakturadato changes it through its signal. The two dates, cbSkjulTilbud and cbHuskSiste keep
// their values.
void TfrmOrdreSok::btnNyttSokClick()
{
    for (QLineEdit *e : {crit->edNavn, crit->edRef, crit->edTekst, crit->edRegNr, crit->edFaktnr,
                         crit->edOrdrenr, crit->edTilbudnr})
        e->clear();
    crit->cbOrdreDato->setChecked(false);
    crit->cbFakturadato->setChecked(false);
    crit->cbAvtaleIDag->setChecked(false);
    crit->cbTaMedSlettede->setChecked(false);
    crit->cbIkkeFakturert->setChecked(true);
}

// Sets the ticks before Search, because PrepareSql reads the status condition from them.
void TfrmOrdreSok::FormShow()
{
    TfrmGenericSok::FormShow();
    crit->cbIkkeFakturert->setChecked(true);
    // A request for one opening only: the flag is cleared once used, so the next opening leaves
    // the focus alone.
    if (Hovedvindu && Husket().bOrderNoSearch) {
        crit->edOrdrenr->setFocus();
        Husket().bOrderNoSearch = false;
    }
    crit->cbSkjulTilbud->setChecked(
        registry().boolOr(RegistryKey(), QStringLiteral("cbSkjulTilbud"), false));
    Search();
}

// Saves cbSkjulTilbud at each close, for the next FormShow to read. A failed write is swallowed so
// that closing goes on.
void TfrmOrdreSok::FormClose()
{
    TfrmGenericSok::FormClose();
    try {
        registry().writeBool(RegistryKey(), QStringLiteral("cbSkjulTilbud"),
                             crit->cbSkjulTilbud->isChecked());
    } catch (const std::exception &) {
        // Remembering the tick is a convenience only.
    }
}

// Puts the values from keepLastSearch back into the fields; the two methods must cover the same
// set.
void TfrmOrdreSok::restoreLastSearch()
{
    crit->edNavn->setText(Husket().sOrdreSokNavn);
    crit->edRef->setText(Husket().sOrdreSokRef);
    crit->edRegNr->setText(Husket().sOrdreSokRegnr);
    crit->edTekst->setText(Husket().sOrdreSokTekst);
    crit->edFaktnr->setText(Husket().sOrdreSokFaktNr);
    crit->edOrdrenr->setText(Husket().sOrdreSokOrdreNr);
    crit->edTilbudnr->setText(Husket().sOrdreSokTilbudNr);
    crit->cbOrdreDato->setChecked(Husket().bOrdreSokOrdreDato);
    crit->cbFakturadato->setChecked(Husket().bOrdreSokFakturaDato);
    // When nothing is stored the string gives an invalid date, and the field keeps the date of
    // today from the constructor.
    const QDate od = QDate::fromString(Husket().sOrdreSokOrdreDato, Qt::ISODate);
    const QDate fd = QDate::fromString(Husket().sOrdreSokFakturaDato, Qt::ISODate);
    if (od.isValid())
        crit->deOrdreDato->setDate(od);
    if (fd.isValid())
        crit->deFakturadato->setDate(fd);
    // Must follow the invoice date and its tick, whose signals would otherwise overwrite the
    // restored value.
    crit->cbIkkeFakturert->setChecked(Husket().bOrdreSokFakturert);
    crit->cbAvtaleIDag->setChecked(Husket().bOrdreSokAvtaleIDag);
    crit->cbTaMedSlettede->setChecked(Husket().bOrdreSokSlettede);
    crit->cbSkjulTilbud->setChecked(Husket().bOrdreSokSkjulTilbud);
    m_restored = true;
}

// Copies the criteria as typed, untrimmed, since PrepareSql trims them on use. The dates are
// stored as ISO text, the format restoreLastSearch parses.
void TfrmOrdreSok::keepLastSearch()
{
    Husket().sOrdreSokNavn = crit->edNavn->text();
    Husket().sOrdreSokRef = crit->edRef->text();
    Husket().sOrdreSokRegnr = crit->edRegNr->text();
    Husket().sOrdreSokTekst = crit->edTekst->text();
    Husket().sOrdreSokFaktNr = crit->edFaktnr->text();
    Husket().sOrdreSokOrdreNr = crit->edOrdrenr->text();
    Husket().sOrdreSokTilbudNr = crit->edTilbudnr->text();
    Husket().bOrdreSokOrdreDato = crit->cbOrdreDato->isChecked();
    Husket().bOrdreSokFakturaDato = crit->cbFakturadato->isChecked();
    Husket().sOrdreSokOrdreDato = crit->deOrdreDato->date().toString(Qt::ISODate);
    Husket().sOrdreSokFakturaDato = crit->deFakturadato->date().toString(Qt::ISODate);
    Husket().bOrdreSokFakturert = crit->cbIkkeFakturert->isChecked();
    Husket().bOrdreSokAvtaleIDag = crit->cbAvtaleIDag->isChecked();
    Husket().bOrdreSokSlettede = crit->cbTaMedSlettede->isChecked();
    Husket().bOrdreSokSkjulTilbud = crit->cbSkjulTilbud->isChecked();
}
