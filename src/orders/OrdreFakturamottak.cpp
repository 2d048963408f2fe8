/*
 * Received invoices pass through here from list to order. A header dataset and the line dataset
 * that follows it are opened, the header is completed from the customer register and the signed-in
 * user, and the lines are priced by the discount query. Change handlers carry a choice in the
 * header on to the lines. The transfer first stores pending edits, since both the check and the
 * inserts read the tables and not the datasets, then creates the order and removes the received
 * rows in one transaction. Header edits wait in a cache until they are applied, while some line
 * updates go straight to the database.
 */
#include "OrdreDataModule.h"

#include "foundation/Innstill.h"
#include "foundation/Maindatamodule.h"
#include "platform/connection.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/utf8.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QVector>
#include <iterator>

using namespace platform;

// The invoices that dealers of the chain send to the head shop (ORDREIMPORT with its lines
// in ORDRELINJEIMPORT): completed here with the shop's own customer, department, employee
// and prices, then turned into an ordinary order.

namespace {

// The date is formatted by the server into an extra column beside the table's own, so it cannot be
// written back. Sorting on ori_id last keeps the order stable when a dealer's invoice number
// occurs twice.
const char *kFakturamottakSql =
    R"(select to_char(ori_fakturadato, 'DD.MM.YYYY') faktdato, ordreimport.*
from ordreimport
order by ori_forhandler, ori_fakturanr, ori_id)";

// Both parameters carry the names of header columns, which is how the master source supplies them
// when the current header changes. Lines without a dealer are shown by their number alone, as in
// kLinjerAv, and the two conditions must stay alike so that the lines shown are the lines priced,
// moved and deleted.
const char *kFakturalinjeSql = R"(select *
from ordrelinjeimport
where oli_ordrenummer = :ori_ordrenummer
  and (oli_forhandler = :ori_forhandler or oli_forhandler is null)
order by oli_id)";

// The new order from the received invoice: terms of the invoice receiver, the receiver's
// customer group (as an empty order takes it), the shop's VAT rate, status 2.
const char *kNyOrdreSql = R"(insert into ordre (or_id, or_ordrenummer, or_ku_id, or_lb_id, or_bt_id,
  or_fra_av_ku_id, or_fritekst, or_bilregnr, or_kunderef, or_motreferanse, or_faktfritekst,
  or_an_id, or_kmstand, or_ra_id, or_tilbudfritekst, or_bileier_id, or_fakt_ref, or_for_kunde_id,
  or_pr_id, or_ob_id, or_dato, or_mvaberegnes, or_status, or_mvasats, or_oppkrav, or_purrekode,
  or_autoarbeid, or_internfaktura, or_vare_alltid_med, or_betalt, or_rabatt, or_frakt, or_arbeid,
  or_oreavrunding, or_ku_kg_id)
select :or_id, :ordrenummer, ori.ori_ku_id, k.ku_lb_id, k.ku_bt_id,
  ori.ori_fra_av_ku_id, ori.ori_fritekst, ori.ori_bilregnr, ori.ori_kunderef, ori.ori_motreferanse,
  ori.ori_faktfritekst, ori.ori_an_id, ori.ori_kmstand, ori.ori_ra_id, ori.ori_tilbudfritekst,
  ori.ori_bileier_id, ori.ori_fakt_ref, ori.ori_for_kunde_id, ori.ori_pr_id, ori.ori_ob_id,
  statement_timestamp()::timestamp, 1, 2, :mvasats, 0, 0,
  1, 0, 1, 0.0, 0.0, 0.0, 0.0, 0.0, k.ku_kg_id
from ordreimport ori
left join kunde k on k.ku_id = ori.ori_ku_id
where ori.ori_id = :ori_id)";

// Price and discount come from the MASTER columns, which hold the shop's own terms, and the cost
// price is read from the article at the moment of transfer. The delivered quantity fills both
// ordered and delivered. The inner join inserts nothing for an article outside the register, so
// the check must come first. Line number 0 is a placeholder that the transfer replaces.
const char *kNyLinjeSql = R"(insert into ordrelinje (ol_id, ol_or_id, ol_va_id, ol_navn, ol_mvakode,
  ol_enhet, ol_ob_id, ol_pr_id, ol_bestilt, ol_levert, ol_kostpris, ol_pris, ol_rabattprosent,
  ol_nettopris, ol_linjenr, ol_fastprisid)
select :ol_id, :or_id, oli.oli_va_id, oli.oli_navn, oli.oli_mvakode, oli.oli_enhet, oli.oli_ob_id,
  oli.oli_pr_id, oli.oli_levert, oli.oli_levert, va.va_prisinn, oli.oli_pris_master,
  oli.oli_rabattprosent_master, 0, 0, 0
from ordrelinjeimport oli
join vare va on va.va_id = oli.oli_va_id
where oli.oli_id = :oli_id)";

// The received lines of one dealer's order number: two dealers may use the same number.
// A line from before lines named their dealer is known by its number alone.
const char *kLinjerAv = "oli_ordrenummer = :nr and (oli_forhandler = :forhandler or "
                        "oli_forhandler is null)";

// Puts the shared condition in place of %1, so a caller must bind both :nr and :forhandler. The
// alternatives in kLinjerAv stand in parentheses, which lets a caller add "and oli_pr_id is null"
// after it without changing what the "or" covers.
QString linjerAv(const char *sql)
{
    return QString::fromUtf8(sql).arg(QString::fromLatin1(kLinjerAv));
}

// LIKE takes the text as it stands: its wildcards and the escape character are escaped.
QString likePrefix(const QString &text)
{
    QString out;
    out.reserve(text.size() + 1);
    for (QChar ch : text) {
        // The backslash is escaped as well, since it is the escape character named in the query.
        // "AB_1" becomes "AB\_1%" and matches names starting with exactly AB_1, not ABX1.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out + QLatin1Char('%');
}

// Works on its own copy. When n is at least the length, the result is empty, which
// FinnKundeMedNavnstart answers with no customer.
QString dropLast(QString s, int n)
{
    s.chop(n);
    return s;
}

} // namespace

// Creates the header and line datasets with their data sources and connects the handlers. The
// header's source must exist before the lines are tied to it as their master.
void TOrdreDataModule::initFakturamottak()
{
    auto num = QMetaType::fromType<int>();
    auto dbl = QMetaType::fromType<double>();
    auto str = QMetaType::fromType<QString>();

    qryFakturamottak = new Query(nullptr, this);
    qryFakturamottak->setObjectName(QStringLiteral("qryFakturamottak"));
    qryFakturamottak->setSql(S(kFakturamottakSql));
    qryFakturamottak->setUpdateTable(QStringLiteral("ordreimport"));
    qryFakturamottak->setKeyFields(QStringLiteral("ORI_ID"));
    // A posted header stays in memory until applyUpdates writes it. Code that reads ordreimport by
    // SQL must therefore apply first, as LagreFakturamottak does.
    qryFakturamottak->setCachedUpdates(true);
    qryFakturamottak->declareField(QStringLiteral("FaktDato")).setReadOnly(true);
    for (const char *f : {"KundeNavn", "FakturaEierNavn", "Forhandler"})
        qryFakturamottak->declareField(QString::fromLatin1(f), FieldKind::Calculated, str)
            .setSize(50);
    qryFakturamottak->onCalcFields = [this](Dataset &ds) { qryFakturamottakCalcFields(ds); };
    qryFakturamottak->declareField(QStringLiteral("ORI_KU_ID")).onChange = [this](Field &f) {
        qryFakturamottakORI_KU_IDChange(f);
    };
    qryFakturamottak->declareField(QStringLiteral("ORI_PR_ID")).onChange = [this](Field &f) {
        qryFakturamottakORI_PR_IDChange(f);
    };
    qryFakturamottak->declareField(QStringLiteral("ORI_OB_ID")).onChange = [this](Field &f) {
        qryFakturamottakORI_OB_IDChange(f);
    };
    qryFakturamottak->declareField(QStringLiteral("ORI_BILEIER_ID")).onChange = [this](Field &f) {
        qryFakturamottakORI_BILEIER_IDChange(f);
    };
    dsFakturamottak = new DataSource(qryFakturamottak, this);
    dsFakturamottak->setObjectName(QStringLiteral("dsFakturamottak"));

    tblFakturalinjemottak = new Query(nullptr, this);
    tblFakturalinjemottak->setObjectName(QStringLiteral("tblFakturalinjemottak"));
    tblFakturalinjemottak->setSql(S(kFakturalinjeSql));
    // The parameters start as typed nulls, so they have a known type before a header supplies
    // values.
    tblFakturalinjemottak->setParam(QStringLiteral("ori_ordrenummer"), QVariant(), num);
    tblFakturalinjemottak->setParam(QStringLiteral("ori_forhandler"), QVariant(), str);
    tblFakturalinjemottak->setMasterSource(dsFakturamottak);
    tblFakturalinjemottak->setUpdateTable(QStringLiteral("ordrelinjeimport"));
    tblFakturalinjemottak->setKeyFields(QStringLiteral("OLI_ID"));
    tblFakturalinjemottak->declareField(QStringLiteral("OLI_VA_ID")).setSize(30);
    for (const char *f : {"OLI_PRIS", "OLI_PRIS_MASTER", "OLI_KOSTPRIS", "OLI_KOSTPRIS_MASTER"})
        tblFakturalinjemottak->declareField(QString::fromLatin1(f))
            .setDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *f : {"OLI_RABATTPROSENT", "OLI_RABATTPROSENT_MASTER", "OLI_LEVERT"})
        tblFakturalinjemottak->declareField(QString::fromLatin1(f))
            .setDisplayFormat(QStringLiteral("0.00"));
    tblFakturalinjemottak->declareField(QStringLiteral("OLI_VA_ID")).onChange = [this](Field &f) {
        tblFakturalinjemottakOLI_VA_IDChange(f);
    };
    tblFakturalinjemottak->declareField(QStringLiteral("VaregruppeId"), FieldKind::Calculated, num);
    tblFakturalinjemottak->declareField(QStringLiteral("VareprisStd"), FieldKind::Calculated, dbl);
    tblFakturalinjemottak->declareField(QStringLiteral("VarekostprisStd"), FieldKind::Calculated,
                                        dbl);
    tblFakturalinjemottak->onCalcFields = [this](Dataset &ds) {
        tblFakturalinjemottakCalcFields(ds);
    };
    // A new line belongs to the received invoice shown.
    tblFakturalinjemottak->onNewRecord = [this](Dataset &ds) {
        // The line query selects on these two columns. Without them a new line would not be found
        // under its invoice at the next refresh, nor be moved or deleted with it.
        ds.fieldByName(QStringLiteral("OLI_ORDRENUMMER"))
            .setValue(qryFakturamottak->fieldByName(QStringLiteral("ORI_ORDRENUMMER")).value());
        ds.fieldByName(QStringLiteral("OLI_FORHANDLER"))
            .setValue(qryFakturamottak->fieldByName(QStringLiteral("ORI_FORHANDLER")).value());
    };
    dsFakturalinjemottak = new DataSource(tblFakturalinjemottak, this);
    dsFakturalinjemottak->setObjectName(QStringLiteral("dsFakturalinjemottak"));
}

// Looks up the three names by id for the row being calculated, with one query for each id that is
// filled in. The customer's name comes from ORI_BILEIER_ID and the invoice receiver's from
// ORI_KU_ID. The calculated Forhandler is the name in the customer register, not the text in
// ORI_FORHANDLER.
void TOrdreDataModule::qryFakturamottakCalcFields(Dataset &ds)
{
    auto navn = [this, &ds](const char *idField) -> QString {
        const Field &id = ds.fieldByName(QString::fromLatin1(idField));
        if (id.isNull())
            return QString();
        return db()
            .scalar(QStringLiteral("select ku_navn from kunde where ku_id = :id"),
                    {{QStringLiteral("id"), id.asInteger()}})
            .toString();
    };
    ds.fieldByName(QStringLiteral("KundeNavn")).setValue(navn("ORI_BILEIER_ID"));
    ds.fieldByName(QStringLiteral("FakturaEierNavn")).setValue(navn("ORI_KU_ID"));
    ds.fieldByName(QStringLiteral("Forhandler")).setValue(navn("ORI_FOR_KUNDE_ID"));
}

// Shows the register's current group, price and cost beside the line's own figures. An empty or
// unknown article number leaves the three values unset rather than zero, so a missing article can
// be told from a free one.
void TOrdreDataModule::tblFakturalinjemottakCalcFields(Dataset &ds)
{
    const QString va = ds.fieldByName(QStringLiteral("OLI_VA_ID")).asString();
    QVariant vg, pris, kost;
    if (!va.isEmpty()) {
        QSqlQuery q = db().exec(QStringLiteral("select va_vg_id, va_prisut, va_prisinn from vare "
                                               "where va_id = :va::citext"),
                                {{QStringLiteral("va"), va}});
        if (q.next()) {
            vg = q.value(0);
            pris = q.value(1);
            kost = q.value(2);
        }
    }
    ds.fieldByName(QStringLiteral("VaregruppeId")).setValue(vg);
    ds.fieldByName(QStringLiteral("VareprisStd")).setValue(pris);
    ds.fieldByName(QStringLiteral("VarekostprisStd")).setValue(kost);
}

// Chooses the project of the order: the standard project of the customer in ORI_BILEIER_ID goes
// first, then that of the invoice receiver in f. With 12 and 30 the result is 12; with none and 30
// it is 30; with neither, the project already there stays. Without a customer, or with one not in
// the register, nothing is changed. FakturamottakDetaljer also calls this directly.
void TOrdreDataModule::qryFakturamottakORI_KU_IDChange(Field &f)
{
    Dataset &ds = f.dataset();
    const Field &eier = ds.fieldByName(QStringLiteral("ORI_BILEIER_ID"));
    if (eier.isNull())
        return;
    Connection &c = db();
    const QString sql = QStringLiteral("select ku_std_prosjekt from kunde where ku_id = :id");
    QSqlQuery q = c.exec(sql, {{QStringLiteral("id"), eier.asInteger()}});
    if (!q.next())
        return;
    // A customer that exists without a standard project goes on to the receiver, while a customer
    // that does not exist has already ended the method above.
    const QVariant eierProsjekt = q.value(0);
    if (!eierProsjekt.isNull()) {
        ds.fieldByName(QStringLiteral("ORI_PR_ID")).setValue(eierProsjekt);
        return;
    }
    if (f.isNull())
        return;
    const QVariant mottakerProsjekt = c.scalar(sql, {{QStringLiteral("id"), f.asInteger()}});
    if (!mottakerProsjekt.isNull())
        ds.fieldByName(QStringLiteral("ORI_PR_ID")).setValue(mottakerProsjekt);
}

// Gives the header's project to the lines that have none, directly in the database. Lines with
// projects none, 7 and none become 12, 7 and 12 when 12 is chosen; choosing 15 afterwards changes
// none of them, since none is empty any longer. Clearing the project leaves the lines as they are.
void TOrdreDataModule::qryFakturamottakORI_PR_IDChange(Field &f)
{
    if (f.isNull())
        return;
    db().exec(linjerAv("update ordrelinjeimport set oli_pr_id = :pr "
                       "where %1 and oli_pr_id is null"),
              {{QStringLiteral("pr"), f.asInteger()},
               {QStringLiteral("nr"),
                f.dataset().fieldByName(QStringLiteral("ORI_ORDRENUMMER")).asInteger()},
               {QStringLiteral("forhandler"),
                f.dataset().fieldByName(QStringLiteral("ORI_FORHANDLER")).asString()}});
    // The update went past the dataset, so its rows must be read again to show the new values. An
    // edit in progress is ended first, because a refresh replaces the rows beneath it.
    if (tblFakturalinjemottak->isActive()) {
        tblFakturalinjemottak->checkBrowseMode();
        tblFakturalinjemottak->refresh();
    }
}

// The same rule as for the project, with a text value: lines that already have their own OLI_OB_ID
// keep it, and clearing the header's value does not clear theirs.
void TOrdreDataModule::qryFakturamottakORI_OB_IDChange(Field &f)
{
    if (f.isNull())
        return;
    db().exec(linjerAv("update ordrelinjeimport set oli_ob_id = :ob "
                       "where %1 and oli_ob_id is null"),
              {{QStringLiteral("ob"), f.asString()},
               {QStringLiteral("nr"),
                f.dataset().fieldByName(QStringLiteral("ORI_ORDRENUMMER")).asInteger()},
               {QStringLiteral("forhandler"),
                f.dataset().fieldByName(QStringLiteral("ORI_FORHANDLER")).asString()}});
    if (tblFakturalinjemottak->isActive()) {
        tblFakturalinjemottak->checkBrowseMode();
        tblFakturalinjemottak->refresh();
    }
}

// Prices and discounts depend on this customer, so a new one means pricing the lines again. Master
// prices and discounts typed by hand are replaced for articles the discount query answers for.
void TOrdreDataModule::qryFakturamottakORI_BILEIER_IDChange(Field &)
{
    LoadDiscountOrdrelinjeImportAll();
}

void TOrdreDataModule::tblFakturalinjemottakOLI_VA_IDChange(Field &)
{
    // While SetDivVaId replaces article numbers the flag is set, and the line keeps the price it
    // came with instead of getting that of the replacement article.
    if (!m_divVaIdPaagaar)
        linjeprisFakturamottak();
}

// The customer's price and discount of the current received line: the article's own
// price with no discount, then the first source that has one decides.
void TOrdreDataModule::linjeprisFakturamottak()
{
    Query &l = *tblFakturalinjemottak;
    // An empty dataset is accepted while it is being edited, because the first line of an invoice
    // may be under entry and not yet stored.
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    const QString va = l.fieldByName(QStringLiteral("OLI_VA_ID")).asString();
    // An article that is not in the register has no prices to give; the line keeps its own.
    QSqlQuery vare = db().exec(QStringLiteral("select va_vg_id, va_prisut, va_prisinn from vare "
                                              "where va_id = :va::citext"),
                               {{QStringLiteral("va"), va}});
    if (!vare.next())
        return;
    const QVariant vgId = vare.value(0), pris = vare.value(1), kost = vare.value(2);
    // The terms are those of the customer in ORI_BILEIER_ID, not of the invoice receiver in
    // ORI_KU_ID. A missing customer is passed as null.
    const QVariant kuId = qryFakturamottak->fieldByName(QStringLiteral("ORI_BILEIER_ID")).value();

    Query &d = *qryDiscount;
    // Closes the shared discount query on every way out, including the early return and an
    // exception, so that the next line starts with a closed query and its own parameters.
    auto lukk = qScopeGuard([&d] { d.close(); });
    d.close();
    d.setParam(QStringLiteral("va_id"), va, QMetaType::fromType<QString>());
    d.setParam(QStringLiteral("ku_id"), kuId.isNull() ? QVariant() : QVariant(kuId.toInt()),
               QMetaType::fromType<int>());
    d.setParam(QStringLiteral("vg_id"), vgId.isNull() ? QVariant() : QVariant(vgId.toInt()),
               QMetaType::fromType<int>());
    d.open();
    if (d.isEmpty())
        return;
    // Remembers who began the edit. If it was the clerk, the method must not post, or a half-typed
    // line would be stored.
    const bool varRedigert = l.isEditing();
    if (!varRedigert)
        l.edit();
    Field &rabatt = l.fieldByName(QStringLiteral("OLI_RABATTPROSENT_MASTER"));
    Field &kundepris = l.fieldByName(QStringLiteral("OLI_PRIS_MASTER"));
    // Starts from the register price and no discount, so that a discount from an earlier customer
    // or article does not survive when no source below has a value.
    rabatt.setValue(0.0);
    kundepris.setValue(pris);
    l.fieldByName(QStringLiteral("OLI_KOSTPRIS_MASTER")).setValue(kost);
    auto kilde = [&d](const char *name) -> const Field & {
        return d.fieldByName(QString::fromLatin1(name));
    };
    // The order of the tests is the order of precedence, and the test is for null, so a customer
    // price of 0 counts as a price. With a register price of 200, a group price of 150 and a group
    // discount of 10, the line gets 150 and 0 percent. Without the group price it gets 200 and 10
    // percent, even if RabattProsent also has a value.
    if (!kilde("KundePris").isNull()) {
        kundepris.setValue(kilde("KundePris").asFloat());
        rabatt.setValue(0.0);
    } else if (!kilde("KundeGruppePris").isNull()) {
        kundepris.setValue(kilde("KundeGruppePris").asFloat());
        rabatt.setValue(0.0);
    } else if (!kilde("GruppeKundeRabatt").isNull()) {
        rabatt.setValue(kilde("GruppeKundeRabatt").asFloat());
    } else if (!kilde("RabattProsent").isNull()) {
        rabatt.setValue(kilde("RabattProsent").asFloat());
    }
    // A line the clerk is typing in is stored when the clerk leaves it.
    if (!varRedigert)
        l.post();
}

// Walks the lines and prices them one by one; since no line is being edited at that point,
// linjeprisFakturamottak posts what it changes. The controls are held still meanwhile, and the
// cursor ends on the first line, not where the clerk left it.
void TOrdreDataModule::LoadDiscountOrdrelinjeImportAll()
{
    Query &l = *tblFakturalinjemottak;
    if (!l.isActive())
        return;
    l.checkBrowseMode();
    ControlsDisabled skjult(l);
    for (l.first(); !l.eof(); l.next())
        linjeprisFakturamottak();
    l.first();
}

// Replaces article numbers that are not in the register with the shop's DivVaId. With "DIV" as the
// setting, a line for the unknown "X-77" becomes a DIV line with its text and prices unchanged.
// Without a setting nothing is replaced, and KontrollerFakturamottak will list the unknown
// numbers.
void TOrdreDataModule::SetDivVaId()
{
    const QString div = m_context->DivVaId().trimmed();
    Query &l = *tblFakturalinjemottak;
    if (div.isEmpty() || !l.isActive())
        return;
    m_divVaIdPaagaar = true;
    // The flag must fall even when a post fails; otherwise later article changes would no longer
    // be priced.
    auto paa = qScopeGuard([this] { m_divVaIdPaagaar = false; });
    l.checkBrowseMode();
    ControlsDisabled skjult(l);
    Connection &c = db();
    for (l.first(); !l.eof(); l.next()) {
        Field &va = l.fieldByName(QStringLiteral("OLI_VA_ID"));
        if (c.scalar(QStringLiteral("select va_id from vare where va_id = :va::citext"),
                     {{QStringLiteral("va"), va.asString()}})
                .isValid())
            continue;
        l.edit();
        va.setValue(div);
        l.post();
    }
    l.first();
}

// Finds the customer whose name begins with the text, ignoring case. When several match, the
// lowest ku_id wins: "Hansen" fits both "Hansen Bil" and "Hansens Auto", and the older number is
// taken whichever name is closer. A null answer means no match.
QVariant TOrdreDataModule::FinnKundeMedNavnstart(const QString &prefix)
{
    // An empty start would match every customer and hand someone else's work to the first.
    if (prefix.trimmed().isEmpty())
        return QVariant();
    QSqlQuery q = db().exec(QStringLiteral("select ku_id from kunde "
                                           "where lower(ku_navn::text) like :navn escape '\\' "
                                           "order by ku_id limit 1"),
                            {{QStringLiteral("navn"), likePrefix(prefix.toLower())}});
    return q.next() ? q.value(0) : QVariant();
}

// Completes the current header as far as the register and the sign-in allow, stores it, and then
// treats the lines. Customer and dealer are filled in only when empty, so the clerk's choice is
// kept, but the department is set again on each call. The header is stored before the lines are
// touched.
void TOrdreDataModule::FakturamottakDetaljer()
{
    Query &h = *qryFakturamottak;
    if (!h.isActive() || (h.isEmpty() && !h.isEditing()))
        return;
    Connection &c = db();
    auto felt = [&h](const char *name) -> Field & {
        return h.fieldByName(QString::fromLatin1(name));
    };
    // 1. The dealer's name without the number the dealer's text ends with.
    const QString forhandler = dropLast(felt("ORI_FORHANDLER").asString(), 8).toUpper();
    // 2.
    if (!h.isEditing())
        h.edit();
    // 3. The customer by the name the dealer wrote, then by its start.
    if (felt("ORI_BILEIER_ID").isNull()) {
        // The second attempt drops the last five characters: "Olsen 1234" is retried as "Olsen". A
        // name of five characters or fewer leaves nothing to search for, and the customer stays
        // empty.
        const QString navn = felt("ORI_KU_NAVN").asString();
        QVariant kunde = FinnKundeMedNavnstart(navn);
        if (kunde.isNull())
            kunde = FinnKundeMedNavnstart(dropLast(navn, 5));
        if (!kunde.isNull()) {
            // The invoice receiver is the customer itself when it names none.
            const QVariant mottaker =
                c.scalar(QStringLiteral("select coalesce(ku_fakt_eier_id, ku_id) from kunde "
                                        "where ku_id = :id"),
                         {{QStringLiteral("id"), kunde.toInt()}});
            // The customer is set before the receiver, because the handler for ORI_KU_ID reads the
            // customer to find the project and does nothing while it is null.
            felt("ORI_BILEIER_ID").setValue(kunde.toInt());
            felt("ORI_KU_ID").setValue(mottaker);
        }
    }
    // 4. The dealer's own customer record.
    if (felt("ORI_FOR_KUNDE_ID").isNull()) {
        // The text has already lost eight characters, so "Bilsenter 1234567" is searched as
        // "BILSENTER"; a second attempt takes five more. The capitals do not matter, as the search
        // lowers both sides.
        QVariant kunde = FinnKundeMedNavnstart(forhandler);
        if (kunde.isNull())
            kunde = FinnKundeMedNavnstart(dropLast(forhandler, 5));
        if (!kunde.isNull())
            felt("ORI_FOR_KUNDE_ID").setValue(kunde.toInt());
    }
    // 5. Department, employee and accounting department of the one signed in.
    const int avKuId = m_context->LoginAvKuId();
    // With no department from the sign-in, the one in the shop's settings is used. Employee and
    // accounting department have no such fallback: they keep what the header had.
    if (avKuId >= 1)
        felt("ORI_FRA_AV_KU_ID").setValue(avKuId);
    else
        felt("ORI_FRA_AV_KU_ID").setValue(Innstill().IN_AV_KU_ID().value());
    if (m_context->LoginAnId() > 0)
        felt("ORI_AN_ID").setValue(m_context->LoginAnId());
    if (m_context->LoginRaId() > 0)
        felt("ORI_RA_ID").setValue(m_context->LoginRaId());
    // 6. The dealer's invoice number and date head the order's text, once.
    const QString notat = felt("ORI_FAKTURANR").asString() + QStringLiteral(" Dato ") +
                          felt("ORI_DATO").asDateTime().toString(QStringLiteral("ddMMyy"));
    const QString fritekst = felt("ORI_FRITEKST").asString();
    // The search for the same text makes a repeated call harmless: the heading is not added twice.
    // Otherwise it goes above the existing text on a line of its own.
    if (!fritekst.contains(notat))
        felt("ORI_FRITEKST")
            .setValue(fritekst.isEmpty() ? notat : notat + QStringLiteral("\r\n") + fritekst);
    // 7.
    qryFakturamottakORI_KU_IDChange(felt("ORI_KU_ID"));
    // The three steps belong in this order: post ends the edit into the cache, applyUpdates writes
    // it to the table, and commitUpdates marks the cached changes as done.
    h.post();
    h.applyUpdates();
    h.commitUpdates();
    // 8.
    Query &l = *tblFakturalinjemottak;
    // The current line stands for the whole invoice. Pricing writes at least 0 as the discount, so
    // a null shows that it has not been priced; a line with a value keeps the prices the clerk may
    // have adjusted.
    if (l.isActive() && !l.isEmpty() &&
        l.fieldByName(QStringLiteral("OLI_RABATTPROSENT_MASTER")).isNull())
        LoadDiscountOrdrelinjeImportAll();
    // Comes after the pricing. If the replacement article were put in first, the pricing would
    // find it in the register and overwrite the line's own price.
    SetDivVaId();
}

// Brings pending edits into the tables so that SQL can see them. The header needs both post and
// apply because of its cache; for the lines a post is enough.
void TOrdreDataModule::LagreFakturamottak()
{
    Query &h = *qryFakturamottak;
    if (h.isActive()) {
        if (h.isEditing())
            h.post();
        if (h.updatesPending()) {
            h.applyUpdates();
            h.commitUpdates();
        }
    }
    if (tblFakturalinjemottak->isActive() && tblFakturalinjemottak->isEditing())
        tblFakturalinjemottak->post();
}

// Checks the stored rows and returns the messages joined by line breaks, or an empty text when
// there is nothing to correct. Unsaved edits are not seen, so the caller stores them first.
QString TOrdreDataModule::KontrollerFakturamottak(int ordrenummer, const QString &forhandler)
{
    Connection &c = db();
    QStringList feil;
    QStringList varer;
    {
        QSqlQuery q =
            c.exec(linjerAv("select oli.oli_va_id from ordrelinjeimport oli "
                            "where %1 and not exists "
                            "(select 1 from vare va where va.va_id = oli.oli_va_id) "
                            "order by oli.oli_id"),
                   {{QStringLiteral("nr"), ordrenummer},
                    {QStringLiteral("forhandler"), forhandler}});
        while (q.next())
            varer << q.value(0).toString();
    }
    if (!varer.isEmpty())
        feil << QStringLiteral("Varenummer: ") + varer.join(QStringLiteral(", ")) +
                    S("\nEksisterer ikke i varearkivet, og må korrigeres til et varenummer som "
                      "eksisterer!");

    struct Sjekk
    {
        const char *betingelse;
        const char *tekst;
    };
    // Each condition describes a fault, so true means that its message is shown. An id that is
    // null also fails, since no row equals null.
    const Sjekk sjekker[] = {
        {"not exists (select 1 from kunde k where k.ku_id = ori.ori_ku_id)",
         "Du må fylle ut et gyldig kundenummer for fakturamottaker på ordren!"},
        {"not exists (select 1 from avdeling a where a.av_ku_id = ori.ori_fra_av_ku_id)",
         "Du må fylle ut et gyldig lager for ordren!"},
        {"not exists (select 1 from ansatt a where a.an_id = ori.ori_an_id)",
         "Du må fylle ut en gyldig ansatt for ordren!"},
        {"not exists (select 1 from regnskapsavdeling r where r.ra_id = ori.ori_ra_id)",
         "Du må fylle ut en gyldig avdeling for ordren!"},
        {"not exists (select 1 from kunde k where k.ku_id = ori.ori_bileier_id)",
         "Du må fylle ut et gyldig kundenummer på ordren!"},
        {"not exists (select 1 from kunde k where k.ku_id = ori.ori_for_kunde_id)",
         "Du må fylle ut et gyldig kundenummer for \"på vegne av forhander\" på ordren!"},
    };
    QStringList kolonner;
    // The conditions become columns of one query in the order of the table, which is why column i
    // belongs to message i below. A new check needs no more than a new row in the table.
    for (const Sjekk &s : sjekker)
        kolonner << QStringLiteral("bool_or(") + QString::fromLatin1(s.betingelse) +
                        QStringLiteral(")");
    QSqlQuery q =
        c.exec(QStringLiteral("select ") + kolonner.join(QStringLiteral(", ")) +
                   QStringLiteral(" from ordreimport ori where ori.ori_ordrenummer = :nr "
                                  "and ori.ori_forhandler = :forhandler"),
               {{QStringLiteral("nr"), ordrenummer}, {QStringLiteral("forhandler"), forhandler}});
    if (q.next())
        for (int i = 0; i < int(std::size(sjekker)); ++i)
            if (q.value(i).toBool())
                feil << S(sjekker[i].tekst);
    return feil.join(QLatin1Char('\n'));
}

// Turns the current received invoice into an order and returns its or_id, or 0 when there is no
// current invoice. Failed checks are thrown as one Error with the messages, before any number is
// drawn or row locked.
int TOrdreDataModule::OverforFakturamottakTilOrdre()
{
    Query &h = *qryFakturamottak;
    if (!h.isActive() || (h.isEmpty() && !h.isEditing()))
        return 0;
    LagreFakturamottak();
    const int oriId = h.fieldByName(QStringLiteral("ORI_ID")).asInteger();
    const int nr = h.fieldByName(QStringLiteral("ORI_ORDRENUMMER")).asInteger();
    const QString forhandler = h.fieldByName(QStringLiteral("ORI_FORHANDLER")).asString();
    const QString feil = KontrollerFakturamottak(nr, forhandler);
    if (!feil.isEmpty())
        throw Error(feil);

    Connection &c = db();
    int orId = 0;
    {
        // Counters, order, lines, numbering and the deletes stand or fall together, so
        // that a received invoice becomes exactly one order.
        Transaction tx(c);
        // The lock keeps two workstations from transferring the same invoice. With nowait a row
        // held by another fails at once instead of hanging the window, and a row already gone
        // gives the message below.
        QSqlQuery laas = c.exec(QStringLiteral("select ori_id from ordreimport where ori_id = :id "
                                               "for update nowait"),
                                {{QStringLiteral("id"), oriId}});
        if (!laas.next())
            throw Error(S("Fakturaen finnes ikke lenger i fakturamottaket. Den kan være "
                          "overført eller slettet av en annen bruker."));
        QVector<int> linjer;
        {
            // The ids are gathered in the order the lines were received, and that order carries
            // through to the new line ids. "of oli" locks the received lines but leaves the joined
            // articles free for others.
            QSqlQuery q = c.exec(linjerAv("select oli.oli_id from ordrelinjeimport oli "
                                          "join vare va on va.va_id = oli.oli_va_id "
                                          "where %1 "
                                          "order by oli.oli_id for update of oli nowait"),
                                 {{QStringLiteral("nr"), nr},
                                  {QStringLiteral("forhandler"), forhandler}});
            while (q.next())
                linjer << q.value(0).toInt();
        }
        orId = Maindatamodule->GetID(QStringLiteral("OR_ID"), QStringLiteral("Ordreid"));
        const int ordrenummer =
            Maindatamodule->GetID(QStringLiteral("OR_ORDRENUMMER"), QStringLiteral("Ordrenummer"));
        if (orId == -1 || ordrenummer == -1)
            throw Error(S("Klarte ikke å tildele id."));
        c.exec(S(kNyOrdreSql),
               {{QStringLiteral("or_id"), orId},
                {QStringLiteral("ordrenummer"), ordrenummer},
                {QStringLiteral("mvasats"), InnstillLagret(&c).IN_MVASATS().value()},
                {QStringLiteral("ori_id"), oriId}});
        for (int oliId : linjer) {
            const int olId =
                Maindatamodule->GetID(QStringLiteral("OL_ID"), QStringLiteral("Ordrelinje"));
            if (olId == -1)
                throw Error(S("Klarte ikke å tildele id."));
            c.exec(S(kNyLinjeSql), {{QStringLiteral("ol_id"), olId},
                                    {QStringLiteral("or_id"), orId},
                                    {QStringLiteral("oli_id"), oliId}});
        }
        Maindatamodule->SetIdentityInsert(QStringLiteral("ORDRELINJE"), false);
        // Line numbers are made from the distance to the order's lowest id, times 1000. Ids 501,
        // 502 and 504 become 0, 1000 and 3000, so the sequence is kept even when ids were drawn by
        // others in between, with room to insert lines later. It must run after the last insert.
        c.exec(QStringLiteral("update ordrelinje set ol_linjenr = "
                              "(ol_id - (select min(l2.ol_id) from ordrelinje l2 "
                              "where l2.ol_or_id = :or_id)) * 1000 where ol_or_id = :or_id"),
               {{QStringLiteral("or_id"), orId}});
        c.exec(linjerAv("delete from ordrelinjeimport where %1"),
               {{QStringLiteral("nr"), nr}, {QStringLiteral("forhandler"), forhandler}});
        c.exec(QStringLiteral("delete from ordreimport where ori_id = :id"),
               {{QStringLiteral("id"), oriId}});
        tx.commit();
    }
    // Reopened after the commit, so that the transferred invoice leaves the list and the lines
    // follow the new current header.
    h.close();
    h.open();
    return orId;
}

void TOrdreDataModule::SlettFakturamottak()
{
    Query &h = *qryFakturamottak;
    if (!h.isActive() || h.isEmpty())
        return;
    // Drops the edit in progress first, so the id, number and dealer read below are those of the
    // stored row.
    if (h.isEditing())
        h.cancel();
    const int oriId = h.fieldByName(QStringLiteral("ORI_ID")).asInteger();
    const int nr = h.fieldByName(QStringLiteral("ORI_ORDRENUMMER")).asInteger();
    const QString forhandler = h.fieldByName(QStringLiteral("ORI_FORHANDLER")).asString();
    Connection &c = db();
    // Any database error in the block becomes one message to the clerk. The datasets are not
    // closed until after it, so a failed deletion leaves the invoice in view.
    try {
        Transaction tx(c);
        // Rows that another workstation holds are not waited for: the clerk is told.
        c.exec(linjerAv("select oli_id from ordrelinjeimport where %1 for update nowait"),
               {{QStringLiteral("nr"), nr}, {QStringLiteral("forhandler"), forhandler}});
        // The transfer locks header and lines in the opposite order. Because both use nowait,
        // neither waits for the other; one of them fails immediately instead.
        c.exec(
            QStringLiteral("select ori_id from ordreimport where ori_id = :id for update nowait"),
            {{QStringLiteral("id"), oriId}});
        c.exec(linjerAv("delete from ordrelinjeimport where %1"),
               {{QStringLiteral("nr"), nr}, {QStringLiteral("forhandler"), forhandler}});
        c.exec(QStringLiteral("delete from ordreimport where ori_id = :id"),
               {{QStringLiteral("id"), oriId}});
        tx.commit();
    } catch (const Error &) {
        throw Error(S("Klarte ikke å slette denne ordren! Sjekk at ikke andre er inne på samme "
                      "ordre!"));
    }
    // Cached header changes are discarded before the list is read again, so that none is left to
    // be applied to a row that no longer exists.
    h.cancelUpdates();
    h.close();
    h.open();
}

void TOrdreDataModule::ApneFakturamottak()
{
    db();
    // Invoices arrive while the window stays open: each opening reads them again, unless
    // the clerk has changes not yet stored.
    if (qryFakturamottak->isActive() && !qryFakturamottak->isEditing() &&
        !qryFakturamottak->updatesPending())
        qryFakturamottak->refresh();
    if (!qryFakturamottak->isActive())
        qryFakturamottak->open();
    // Opened after the header, whose current row supplies the parameters of the line query.
    if (!tblFakturalinjemottak->isActive())
        tblFakturalinjemottak->open();
}

// Sets the invoice receiver after the clerk has picked a customer; forrigeKunde is the customer
// before the choice. Picking the same customer again does nothing, which keeps a receiver chosen
// by hand.
void TOrdreDataModule::FakturamottakKundeValgt(const QVariant &forrigeKunde)
{
    Query &h = *qryFakturamottak;
    Field &kunde = h.fieldByName(QStringLiteral("ORI_BILEIER_ID"));
    if (kunde.isNull() || (!forrigeKunde.isNull() && forrigeKunde.toInt() == kunde.asInteger()))
        return;
    // Customer 15 with 40 as ku_fakt_eier_id gives receiver 40, and without one gives 15 itself. A
    // null answer means the customer is not in the register, and the receiver is left as it was.
    const QVariant mottaker = db().scalar(
        QStringLiteral("select coalesce(ku_fakt_eier_id, ku_id) from kunde where ku_id = :id"),
        {{QStringLiteral("id"), kunde.asInteger()}});
    if (!mottaker.isNull())
        h.fieldByName(QStringLiteral("ORI_KU_ID")).setValue(mottaker);
}
