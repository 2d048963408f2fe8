/*
 * Supplies the generic search window with an appointment query, its criteria fields and its row
 * colours. The SQL is kept as separate lines, the last being a slot for conditions. The base class
 * calls back through OnPrepareSql, and PrepareSql() then refills that slot and the parameters from
 * the fields. RowStyle reads the found rows to choose a background.
 */
#include "frmAvtaleSok.h"
#include "ui_frmAvtaleSok.h"

#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QLineEdit>

TfrmAvtaleSok::TfrmAvtaleSok(QWidget *parent) : TfrmGenericSok(parent), crit(new Ui::frmAvtaleSok)
{
    setObjectName(QStringLiteral("frmAvtaleSok"));
    setWindowTitle(QStringLiteral("Søk etter avtale"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("AB_ID"));
    // The full join also yields orders without an appointment, which the ab_id test removes. An
    // appointment without an order or customer stays: its name falls back to ab_tekst and its
    // status to 0. The last line must remain the conditions line, because PrepareSql() overwrites
    // it.
    qryFind->setSqlLines({
        QStringLiteral("SELECT DISTINCT avtalebok.*, or_bilregnr, or_ordrenummer,"
                       " coalesce(kunde.ku_navn::text, ab_tekst::text) AS ku_navn,"
                       " coalesce(or_status, 0) AS or_status"),
        QStringLiteral("FROM avtalebok FULL JOIN ordre ON or_id = ab_or_id"
                       " LEFT JOIN kunde ON kunde.ku_id = or_bileier_id"
                       " LEFT JOIN poststed ON po_id = kunde.ku_po_id"),
        QStringLiteral(
            "WHERE ab_id IS NOT NULL AND ab_fra BETWEEN :Ab_Fra::timestamp AND :Ab_Til::timestamp"),
        QStringLiteral(" AND 1=1"),
    });
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    RowStyle = [this](int row, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        platform::Field *status = qryFind->findField(QStringLiteral("or_status"));
        platform::Field *farge = qryFind->findField(QStringLiteral("ab_farge"));
        // An order status above 3 wins over the appointment's own colour. With neither, the
        // invalid variant returned at the end leaves the default background.
        if (status && qryFind->valueAt(row, *status).toInt() > 3)
            return QColor(Qt::green);
        if (farge) {
            const QVariant v = qryFind->valueAt(row, *farge);
            if (!v.isNull()) {
                // Stored as the old colour value: blue in the high byte, red in the low.
                const int c = v.toInt();
                // For example 255 gives pure red, and 16711680 (0xFF0000) gives pure blue.
                return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
            }
        }
        return {};
    };
    crit->deFraDato->setDate(platform::ShopClock::today());
    crit->deTilDato->setDate(platform::ShopClock::today().addDays(30));
}

TfrmAvtaleSok::~TfrmAvtaleSok()
{
    delete crit;
}

void TfrmAvtaleSok::PrepareSql()
{
    QString cond = QStringLiteral(" AND 1=1");
    // Parameters of the previous search go first, since their conditions may be absent this time.
    qryFind->clearParams();
    if (const QString v = crit->edNavn->text().trimmed(); !v.isEmpty()) {
        cond += QStringLiteral(" AND (") +
                SokSql::like(QStringLiteral("kunde.ku_navn"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("ab_tekst"), QStringLiteral("navntekst")) +
                QStringLiteral(")");
        // The box chooses between a match anywhere and a match at the start of the customer name.
        // The appointment text is searched anywhere in either case, as the name can stand in the
        // middle of it.
        qryFind->setParam(QStringLiteral("navn"),
                          crit->cbNavnInneholder->isChecked()
                              ? QStringLiteral("%") + v + QStringLiteral("%")
                              : v + QStringLiteral("%"));
        qryFind->setParam(QStringLiteral("navntekst"),
                          QStringLiteral("%") + v + QStringLiteral("%"));
    }
    if (const QString v = crit->edRegNr->text().trimmed(); !v.isEmpty()) {
        // The order's registration number must start with the input, while the free text may hold
        // it anywhere.
        cond += QStringLiteral(" AND (") +
                SokSql::like(QStringLiteral("or_bilregnr"), QStringLiteral("regnr")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("ab_tekst"), QStringLiteral("regnrtekst")) +
                QStringLiteral(")");
        qryFind->setParam(QStringLiteral("regnr"), v + QStringLiteral("%"));
        qryFind->setParam(QStringLiteral("regnrtekst"),
                          QStringLiteral("%") + v + QStringLiteral("%"));
    }
    if (const QString v = crit->edOrdrenr->text().trimmed(); !v.isEmpty()) {
        QString digits;
        // Only digits count, so "12 345" searches for 12345. Input without digits, or too large
        // for an int, compares with 0 instead of dropping the condition, which would widen the
        // search.
        for (const QChar ch : v)
            if (ch.isDigit())
                digits += ch;
        bool ok = false;
        const int nr = digits.toInt(&ok);
        cond += QStringLiteral(" AND or_ordrenummer = :ordrenr");
        qryFind->setParam(QStringLiteral("ordrenr"), ok ? nr : 0);
    }
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    if (crit->cbDato->isChecked()) {
        // Both chosen days are included in full, from midnight to the last second.
        qryFind->setParam(QStringLiteral("Ab_Fra"),
                          crit->deFraDato->date().toString(fmt) + QStringLiteral(" 00:00:00"));
        qryFind->setParam(QStringLiteral("Ab_Til"),
                          crit->deTilDato->date().toString(fmt) + QStringLiteral(" 23:59:59"));
    } else {
        // The fixed WHERE line needs both parameters even without a date filter, so a wide range
        // stands in, ending 7300 days (about twenty years) ahead.
        qryFind->setParam(QStringLiteral("Ab_Fra"), QStringLiteral("1900-01-01 00:00:00"));
        qryFind->setParam(QStringLiteral("Ab_Til"),
                          platform::ShopClock::today().addDays(7300).toString(fmt) +
                              QStringLiteral(" 23:59:59"));
    }
    // The text starts with AND 1=1, so the line is valid SQL even when no field is filled in.
    qryFind->setSqlLine(qryFind->sqlLineCount() - 1, cond);
}

void TfrmAvtaleSok::btnNyttSokClick()
{
    crit->cbNavnInneholder->setChecked(true);
    crit->edNavn->clear();
    crit->edRegNr->clear();
    crit->cbDato->setChecked(false);
}
