/*
 * Searches purchase orders and shows the lines of the current one in a second grid. The criteria
 * go through PrepareSql() into two replaceable lines of the main query, which the base class runs.
 * Opening that query or moving in its result calls showCurrentOrder(), which reopens the lines
 * query for the new be_id; closing it closes the lines too. Both queries must use the same
 * connection. When shown, the window can start a search by itself with a registration number
 * handed over from an order.
 */
#include "frmBestillingSok.h"
#include "ui_frmBestillingSok.h"

#include "frmMain.h"
#include "orders/OrdreHusket.h"
#include "platform/clock.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>

TfrmBestillingSok::TfrmBestillingSok(QWidget *parent)
    : TfrmGenericSok(parent), crit(new Ui::frmBestillingSok)
{
    setObjectName(QStringLiteral("frmBestillingSok"));
    setWindowTitle(QStringLiteral("Søk etter bestilling"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("BE_ID"));
    // PrepareSql() replaces lines by position: index 3 is the switch for the delivery date and the
    // last line holds the other conditions. A line added or moved here must keep those positions
    // right.
    qryFind->setSqlLines({
        QStringLiteral("SELECT bestilling.*, le_navn, ku_navn,"
                       " CASE be_status WHEN 0 THEN 'Registrert' WHEN 1 THEN 'Delvis levert'"
                       " WHEN 2 THEN 'Skrevet ut/sendt' WHEN 3 THEN 'Levert' WHEN 4 THEN 'Slettet'"
                       " WHEN 42 THEN 'Bestilling sendt til HK.' ELSE 'Ukjent' END AS Statustekst"),
        QStringLiteral("FROM bestilling JOIN leverandor ON be_le_id = le_id JOIN kunde ON "
                       "be_av_ku_id = ku_id"),
        QStringLiteral("WHERE ((be_forventetinndato BETWEEN :Fra::timestamp AND :Til::timestamp)"),
        QStringLiteral("OR (1=1))"),
        QStringLiteral(" AND 1=1"),
    });
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };

    qryBetillingslinjer = new platform::Query(qryFind->connection(), this);
    qryBetillingslinjer->setObjectName(QStringLiteral("qryBetillingslinjer"));
    qryBetillingslinjer->setReadOnly(true);
    // The order is matched as text, so a reference that is not a number simply finds no order
    // instead of failing in a cast. The left joins keep such lines, with order number and customer
    // blank.
    qryBetillingslinjer->setSql(QStringLiteral(
        "SELECT bl_va_id AS Varenr, bl_navn AS Varenavn, bl_bestilt AS Antall, bl_or_id AS "
        "OrdreRef,"
        " bl_levert AS Mottatt, bl_pris AS Pris, or_ordrenummer, ku_navn\n"
        "FROM bestillinglinje LEFT JOIN ordre ON or_ordrenummer::text = bl_or_id::text\n"
        "LEFT JOIN kunde ON ku_id = or_bileier_id\n"
        "WHERE bl_be_id = :be_id ORDER BY bl_id"));
    auto *ds = new platform::DataSource(qryBetillingslinjer, this);
    auto *linjeModel = new platform::DatasetModel(ds, this);
    grdLinjer = new QTableView(spltResults());
    grdLinjer->setObjectName(QStringLiteral("grdLinjer"));
    grdLinjer->setModel(linjeModel);
    grdLinjer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLinjer->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLinjer->verticalHeader()->hide();
    // The field names are the aliases of the query above, so the two must be changed together.
    SettSokKolonner(grdLinjer, linjeModel, qryBetillingslinjer,
                    {{"Varenr", "Varenr.", 110},
                     {"Varenavn", "Varenavn", 220},
                     {"Antall", "Bestilt", 70, "0.00"},
                     {"Mottatt", "Levert", 70, "0.00"},
                     {"Pris", "Pris", 80, ",0.00"},
                     {"OrdreRef", "Ordreref.", 80},
                     {"or_ordrenummer", "Ordrenr.", 75},
                     {"ku_navn", "Kunde", 180}});
    spltResults()->addWidget(grdLinjer);
    connect(qryFind, &platform::Dataset::currentRowChanged, this,
            [this](int) { platform::guarded([this] { showCurrentOrder(); }); });
    // Opening and closing are hooked as well as row changes, so the lines follow a new result from
    // its first row and disappear with it.
    qryFind->afterOpen = [this](platform::Dataset &) { showCurrentOrder(); };
    qryFind->afterClose = [this](platform::Dataset &) { qryBetillingslinjer->close(); };

    SetResultColumns({{"be_id", "Best. nr.", 70},
                      {"be_dato", "Dato", 85, "dd.mm.yyyy"},
                      {"le_navn", "Leverandør", 200},
                      {"ku_navn", "Avdeling/Lager", 160},
                      {"be_forventetinndato", "Leveringsdato", 95, "dd.mm.yyyy"},
                      {"be_mottattdato", "Mottatt", 85, "dd.mm.yyyy"},
                      {"Statustekst", "Status", 150},
                      {"be_fritekst", "Fritekst", 240}});
    crit->deLevering->setDate(platform::ShopClock::today());
}

TfrmBestillingSok::~TfrmBestillingSok()
{
    delete crit;
}

// The lines query has to follow, because it looks up a be_id read through the main query.
void TfrmBestillingSok::setConnection(platform::Connection *connection)
{
    TfrmGenericSok::setConnection(connection);
    qryBetillingslinjer->setConnection(connection);
}

// Refills the chooser from scratch, so showing the window again adds no duplicates. The first item
// is blank with an invalid value, which PrepareSql() reads as no department filter. Without a
// connection only that item is there.
void TfrmBestillingSok::LoadDepartments()
{
    crit->peLager->clear();
    crit->peLager->addItem(QString(), QVariant());
    platform::Connection *c = qryFind->connection();
    if (!c)
        return;
    QSqlQuery q = c->exec(QStringLiteral(
        "SELECT av_ku_id, ku_navn FROM avdeling JOIN kunde ON ku_id = av_ku_id ORDER BY ku_navn"));
    while (q.next())
        crit->peLager->addItem(q.value(1).toString(), q.value(0));
}

void TfrmBestillingSok::showCurrentOrder()
{
    // Closed before the check, so an empty result does not leave the lines of an earlier order on
    // screen.
    qryBetillingslinjer->close();
    if (!qryFind->isActive() || qryFind->isEmpty())
        return;
    qryBetillingslinjer->setParam(QStringLiteral("be_id"),
                                  qryFind->fieldByName(QStringLiteral("be_id")).asInteger());
    qryBetillingslinjer->open();
}

// Rebuilds the changing parts of the query from the fields. Values go in as parameters, and only
// fixed condition text is added to the SQL.
void TfrmBestillingSok::PrepareSql()
{
    QString cond = QStringLiteral(" AND 1=1");
    qryFind->clearParams();
    if (const QString v = crit->edLeverandor->text().trimmed(); !v.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("le_navn"), QStringLiteral("leverandor"));
        qryFind->setParam(QStringLiteral("leverandor"), v + QStringLiteral("%"));
    }
    const QDate d = crit->deLevering->date();
    const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
    // Set even when the delivery filter is off, since the WHERE line names both parameters
    // regardless.
    qryFind->setParam(QStringLiteral("Fra"), day + QStringLiteral(" 00:00:00"));
    qryFind->setParam(QStringLiteral("Til"), day + QStringLiteral(" 23:59:59"));
    // The switch works through the OR: with 1=2 only the date range decides, and orders without an
    // expected date drop out. With 1=1 the bracket is true for every row.
    qryFind->setSqlLine(3, crit->cbForventetLevering->isChecked() ? QStringLiteral("OR (1=2))")
                                                                  : QStringLiteral("OR (1=1))"));
    // Keeps statuses 0, 1, 2 and 42 and leaves out 3 (delivered) and 4 (deleted).
    if (crit->cbKunUleverte->isChecked())
        cond += QStringLiteral(" AND (be_status < 3 OR be_status = 42)");
    // Input such as "12a", or a number too large for an int, ends the method with an error before
    // the conditions line is replaced.
    if (const QString v = crit->edBestnr->text().trimmed(); !v.isEmpty()) {
        bool ok = false;
        const int nr = v.toInt(&ok);
        if (!ok)
            throw platform::Error(QStringLiteral("Best. nr. må være et tall."));
        cond += QStringLiteral(" AND be_id = :bestnr");
        qryFind->setParam(QStringLiteral("bestnr"), nr);
    }
    if (const QString v = crit->edFritekst->text().trimmed(); !v.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("be_fritekst"), QStringLiteral("fritekst"));
        qryFind->setParam(QStringLiteral("fritekst"),
                          QStringLiteral("%") + v + QStringLiteral("%"));
    }
    // The blank first item fails the validity test, so it adds no condition.
    if (const QVariant av = crit->peLager->currentData();
        av.isValid() && !crit->peLager->currentText().isEmpty()) {
        cond += QStringLiteral(" AND be_av_ku_id = :lager");
        qryFind->setParam(QStringLiteral("lager"), av.toInt());
    }
    qryFind->setSqlLine(qryFind->sqlLineCount() - 1, cond);
}

void TfrmBestillingSok::btnNyttSokClick()
{
    crit->edLeverandor->clear();
    crit->cbForventetLevering->setChecked(false);
    crit->cbKunUleverte->setChecked(true);
}

// The departments are loaded before the possible search, because PrepareSql() reads the chooser. A
// remembered registration number goes into the free-text field, where it matches anywhere in
// be_fritekst, and the search starts at once.
void TfrmBestillingSok::FormShow()
{
    TfrmGenericSok::FormShow();
    platform::guarded([this] { LoadDepartments(); });
    InputHasChanged(crit->cbKunUleverte);
    if (frmMain && !OrdreHusket().RegNrSokFraOrdreTilBestilling.isEmpty()) {
        crit->edFritekst->setText(OrdreHusket().RegNrSokFraOrdreTilBestilling);
        Search();
    }
}
