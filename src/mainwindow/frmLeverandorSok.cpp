/*
 * Searches the supplier table by name and telephone. The constructor gives qryFind a base query
 * whose last line is a neutral placeholder, and PrepareSql, hooked in through OnPrepareSql,
 * rewrites that line from the criteria boxes. Typed text reaches the query as parameters and not
 * as part of the SQL.
 */
#include "frmLeverandorSok.h"
#include "ui_frmLeverandorSok.h"

#include "platform/data/query.h"

#include <QLineEdit>

TfrmLeverandorSok::TfrmLeverandorSok(QWidget *parent)
    : TfrmGenericSok(parent), crit(new Ui::frmLeverandorSok)
{
    setObjectName(QStringLiteral("frmLeverandorSok"));
    setWindowTitle(QStringLiteral("Søk etter leverandør"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("LE_ID"));
    qryFind->setSqlLines({
        QStringLiteral("SELECT DISTINCT le_id, le_navn, le_adresse1, le_adresse2, le_adresse3"),
        QStringLiteral("FROM leverandor WHERE le_id IS NOT NULL"),
        QStringLiteral(" AND 1=1"),
    });
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    SetResultColumns({{"le_id", "Lev.nr.", 70},
                      {"le_navn", "Navn", 230},
                      {"le_adresse1", "Adresse 1", 180},
                      {"le_adresse2", "Adresse 2", 180},
                      {"le_adresse3", "Adresse 3", 180}});
}

TfrmLeverandorSok::~TfrmLeverandorSok()
{
    delete crit;
}

void TfrmLeverandorSok::PrepareSql()
{
    // Starts neutral, so the line stays valid with both boxes empty. Typing "Dekk" as name adds a
    // condition on le_navn and binds navn to "Dekk%".
    QString cond = QStringLiteral(" AND 1=1");
    qryFind->clearParams();
    const QString navn = crit->edNavn->text().trimmed();
    if (!navn.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("le_navn"), QStringLiteral("navn"));
        qryFind->setParam(QStringLiteral("navn"), navn + QStringLiteral("%"));
    }
    const QString telefon = crit->edTelefon->text().trimmed();
    if (!telefon.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("le_telefon"), QStringLiteral("telefon"));
        qryFind->setParam(QStringLiteral("telefon"), telefon + QStringLiteral("%"));
    }
    // Replaces the placeholder line instead of appending, so conditions from an earlier search do
    // not pile up.
    qryFind->setSqlLine(qryFind->sqlLineCount() - 1, cond);
}

void TfrmLeverandorSok::btnNyttSokClick()
{
    crit->edNavn->clear();
    crit->edTelefon->clear();
}
