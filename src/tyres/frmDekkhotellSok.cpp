/*
 * Builds and runs a search for tyre-hotel agreements and opens the one chosen. The constructor
 * gives the inherited query a three-line SQL text: a head slot, the fixed body and a conditions
 * line. PrepareSql, hooked in through OnPrepareSql, refills the head, the parameters and the last
 * line from the criteria fields. Showing the form fills those fields from a location or from the
 * registry, and closing it writes them back. FindDekkhotell runs the dialog and moves the shared
 * datasets of Maindatamodule to the chosen agreement.
 */
#include "tyres/frmDekkhotellSok.h"
#include "ui_frmDekkhotellSok.h"

#include "foundation/Driftsmodus.h"
#include "foundation/Hovedvindu.h"
#include "foundation/Installasjon.h"
#include "foundation/Maindatamodule.h"
#include "tyres/frmDekkhotell.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/table.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Uses the installation's registry when both the main window and that registry exist. Otherwise a
// function-local static stands in, the same object on each call, so values written on close can be
// read on the next show within the process.
platform::Registry &registry()
{
    if (Hovedvindu && Installasjon().TheRegistry)
        return *Installasjon().TheRegistry;
    static platform::Registry own;
    return own;
}

// One agreement with its newest period, customer, vehicle and the first tyre of that
// period. The first line says whether the period status is part of the row.
const char *const kSokSql =
    R"(dha_id, ku_navn, dha_regnr, siste.siste_lok Lokasjon,
  left(siste.siste_tekst::text, 100) ReservasjonsFritekst,
  trim(concat(bm.bm_navn, ' ', tg.tg_modellnavn)) Bilmodell,
  coalesce(nullif(mv.mv_regaar, 0), mv.mv_reg1gang / 10000) Aarsmodell,
  (select count(*) from dekkhotelldekk d where d.dhd_dhr_id = siste.siste_id)::int AntDekk,
  coalesce(forste.dekk, 0) Dekk,
  case forste.dekk when 1 then 'Sommerdekk' when 2 then 'M+S Pigg' when 3 then 'M+S' else '' end Dekktype,
  (select l.ku_navn from kunde l where l.ku_id = siste.siste_lager) Lager, dha_pigg, dha_innkalling, dha_biltype, dha_deres_ref
from dekkhotellavtale
join kunde on kunde.ku_id = dha_ku_id
left join dekkhotellreservasjon on dhr_dha_id = dha_id
left join lateral (select n.dhr_id siste_id, n.dhr_dhl_id siste_lok, n.dhr_fritekst siste_tekst,
                          n.dhr_av_ku_id siste_lager
                   from dekkhotellreservasjon n where n.dhr_dha_id = dha_id
                   order by n.dhr_id desc limit 1) siste on true
left join lateral (select case when d.dhd_sommer = 1 then 1 when d.dhd_pigg = 1 then 2 else 3 end dekk
                   from dekkhotelldekk d where d.dhd_dhr_id = siste.siste_id
                   order by d.dhd_id limit 1) forste on true
left join motorvogn mv on mv.mv_regnr = dha_regnr
left join motorvogndb.typegodkjenning tg on tg.tg_id = mv.mv_tg_id
left join bilmerke bm on bm.bm_typegodmerkeid = tg.tg_merkekode
where dha_status < :sStatus and dhr_status > -1)";

// The outer parentheses keep the "or" together when the text is appended to the chain of "and"
// conditions. Without them the right half would match regardless of the other criteria.
const char *const kLokasjonSql =
    R"(( %1 or %2))";

// Builds one half of the location condition, with fn as the SQL aggregate put in for %1. The
// location is compared as upper-case text over the agreement's periods with status below 3, and
// both halves read the same :lokasjon parameter.
QString lokasjon(const char *fn)
{
    return QStringLiteral("upper((select %1(l.dhr_dhl_id::text) from dekkhotellreservasjon l "
                          "where l.dhr_status < 3 and l.dhr_dha_id = dha_id)) like :lokasjon")
        .arg(QString::fromLatin1(fn));
}

} // namespace

TfrmDekkhotellSok::TfrmDekkhotellSok(QWidget *parent)
    : TfrmGenericSok(parent), crit(new Ui::frmDekkhotellSok)
{
    setObjectName(QStringLiteral("frmDekkhotellSok"));
    setWindowTitle(QStringLiteral("Søk i Dekkhotell"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("DHA_ID"));
    // The order of these lines matters: PrepareSql overwrites the last one by index, so a line
    // added after the conditions would be overwritten instead of them.
    qryFind->setSqlLines({
        QStringLiteral("{{forste}}"),
        QString::fromUtf8(kSokSql),
        QStringLiteral(" AND 1=1"),
    });
    // The constant 0 lets "distinct" fold an agreement's periods into one row, since the other
    // columns do not depend on which joined period the row came from. With periods of status 1 and
    // 3, this head gives one row, while the real dhr_status gives two.
    qryFind->setSlot(QStringLiteral("forste"), QStringLiteral("select distinct 0 dhr_status, "));
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    // Delivered and invoiced periods are history.
    RowStyle = [this](int row, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        // The lookup may find no field, and then the row keeps its normal colour. With the
        // constant 0 as status no row turns grey; the colour shows only when the real status is
        // selected, for example 3.
        platform::Field *status = qryFind->findField(QStringLiteral("dhr_status"));
        if (status && qryFind->valueAt(row, *status).toInt() > 2)
            return QColor(Qt::gray);
        return {};
    };
    SetResultColumns({{"dhr_status", "Status", 50},
                      {"dha_id", "Avtalenr.", 70},
                      {"ku_navn", "Kunde", 200},
                      {"dha_regnr", "Regnr.", 80},
                      {"Lokasjon", "Lokasjon", 80},
                      {"ReservasjonsFritekst", "Fritekst", 160},
                      {"Bilmodell", "Bilmodell", 140},
                      {"Aarsmodell", "Årsmodell", 70},
                      {"AntDekk", "Ant. dekk", 60},
                      {"Dekktype", "Dekk", 80},
                      {"Lager", "Lager", 100},
                      {"dha_pigg", "Pigg om vinter", 80},
                      {"dha_innkalling", "Med på innkalling", 90},
                      {"dha_deres_ref", "Deres ref.", 100}});
}

TfrmDekkhotellSok::~TfrmDekkhotellSok()
{
    // Frees only the struct of pointers; the widgets themselves are children of the search panel
    // and are deleted with it.
    delete crit;
}

// Rebuilds the whole selection from the fields at each call. Empty fields add no condition, filled
// ones are joined with AND, and typed text goes in as parameters rather than into the SQL.
void TfrmDekkhotellSok::PrepareSql()
{
    const bool avsluttede = crit->cbAvsluttede->isChecked();
    // The head and the status limit must change together: with closed agreements included the
    // limit is 99 and the real period status is shown, otherwise the limit is 3 and the status is
    // the constant 0.
    qryFind->setSlot(QStringLiteral("forste"), avsluttede
                                                   ? QStringLiteral("select distinct dhr_status, ")
                                                   : QStringLiteral("select distinct 0 dhr_status, "));
    // Parameters of the previous search must go first, since a field that is now empty no longer
    // has its placeholder in the SQL.
    qryFind->clearParams();
    qryFind->setParam(QStringLiteral("sStatus"), avsluttede ? 99 : 3, QMetaType(QMetaType::Int));
    QString cond = QStringLiteral(" AND 1=1");
    const QString nr = crit->edAvtalenummer->text().trimmed();
    if (!nr.isEmpty()) {
        bool ok = false;
        const int id = nr.toInt(&ok);
        // A text that is no agreement number finds nothing.
        if (ok) {
            cond += QStringLiteral(" AND DHA_ID = :dha_id");
            qryFind->setParam(QStringLiteral("dha_id"), id, QMetaType(QMetaType::Int));
        } else {
            cond += QStringLiteral(" AND 1=0");
        }
    }
    const QString regnr = crit->edRegnr->text().trimmed();
    if (!regnr.isEmpty()) {
        cond += QStringLiteral(" AND ") + SokSql::like(QStringLiteral("DHA_REGNR"), QStringLiteral("regnr"));
        qryFind->setParam(QStringLiteral("regnr"), regnr + QStringLiteral("%"));
    }
    const QString navn = crit->edKundenavn->text().trimmed();
    if (!navn.isEmpty()) {
        // One :navn parameter serves the customer name, both free texts and the period's
        // reference. The parentheses keep the OR chain as one condition, and the leading % finds
        // the text anywhere, unlike the registration number, which is matched from its start.
        cond += QStringLiteral(" AND (") + SokSql::like(QStringLiteral("KU_NAVN"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") + SokSql::like(QStringLiteral("DHA_FRITEKST"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") + SokSql::like(QStringLiteral("DHR_FRITEKST"), QStringLiteral("navn")) +
                QStringLiteral(" OR ") + SokSql::like(QStringLiteral("DHR_DERES_REF"), QStringLiteral("navn")) +
                QStringLiteral(")");
        qryFind->setParam(QStringLiteral("navn"), QStringLiteral("%") + navn + QStringLiteral("%"));
    }
    const QString lok = crit->edLokasjon->text().trimmed();
    if (!lok.isEmpty()) {
        cond += QStringLiteral(" and ") + QString::fromLatin1(kLokasjonSql).arg(lokasjon("max"), lokasjon("min"));
        // Upper-cased to fit the upper() on the SQL side; "a12" becomes "A12%" and finds locations
        // that begin with A12.
        qryFind->setParam(QStringLiteral("lokasjon"), lok.toUpper() + QStringLiteral("%"));
    }
    const QString tlf = crit->edTelefon->text().trimmed();
    if (!tlf.isEmpty()) {
        cond += QStringLiteral(" AND (") + SokSql::like(QStringLiteral("kunde.Ku_Telefon"), QStringLiteral("tlf")) +
                QStringLiteral(" OR ") + SokSql::like(QStringLiteral("kunde.Ku_Mobil"), QStringLiteral("tlf")) +
                QStringLiteral(" OR ") + SokSql::like(QStringLiteral("dha_innkalling_mobil"), QStringLiteral("tlf")) +
                QStringLiteral(")");
        qryFind->setParam(QStringLiteral("tlf"), tlf + QStringLiteral("%"));
    }
    // Replaces the conditions line as a whole, so repeated searches do not pile up conditions.
    // With no criteria it is just " AND 1=1".
    qryFind->setSqlLine(qryFind->sqlLineCount() - 1, cond);
}

// Clears the text fields only; the ticks for closed agreements and for remembering the last search
// stay as they are.
void TfrmDekkhotellSok::btnNyttSokClick()
{
    for (QLineEdit *e : {crit->edAvtalenummer, crit->edKundenavn, crit->edRegnr, crit->edLokasjon,
                         crit->edTelefon})
        e->clear();
}

void TfrmDekkhotellSok::FormShow()
{
    TfrmGenericSok::FormShow();
    platform::Registry &reg = registry();
    const QString key = RegistryKey();
    crit->cbHuskSiste->setChecked(reg.boolOr(key, QStringLiteral("cbHuskSiste"), false));
    // A search started from a location goes before the remembered one, so old criteria cannot
    // narrow it.
    const bool fraLokasjon = Maindatamodule && Maindatamodule->bDoFindFromLocation;
    if (fraLokasjon) {
        btnNyttSokClick();
        platform::Dataset *l = Maindatamodule->tblDHLokasjon;
        if (l && l->isActive() && !l->isEmpty())
            crit->edLokasjon->setText(l->fieldByName(QStringLiteral("DHL_ID")).asString());
        // The request is used up here; left set, the next ordinary opening would search by
        // location again.
        Maindatamodule->bDoFindFromLocation = false;
        Search();
    } else if (crit->cbHuskSiste->isChecked()) {
        crit->edAvtalenummer->setText(reg.stringOr(key, QStringLiteral("edAvtalenummer"), QString()));
        crit->edKundenavn->setText(reg.stringOr(key, QStringLiteral("edKundenavn"), QString()));
        crit->edRegnr->setText(reg.stringOr(key, QStringLiteral("edRegnr"), QString()));
        crit->edLokasjon->setText(reg.stringOr(key, QStringLiteral("edLokasjon"), QString()));
        Search();
    }
    crit->edKundenavn->setFocus();
}

// The texts are stored whether or not cbHuskSiste is ticked, but FormShow reads them back only
// when it is. The telephone number is not among the stored fields.
void TfrmDekkhotellSok::FormClose()
{
    TfrmGenericSok::FormClose();
    platform::Registry &reg = registry();
    const QString key = RegistryKey();
    reg.writeString(key, QStringLiteral("edAvtalenummer"), crit->edAvtalenummer->text());
    reg.writeString(key, QStringLiteral("edKundenavn"), crit->edKundenavn->text());
    reg.writeString(key, QStringLiteral("edRegnr"), crit->edRegnr->text());
    reg.writeString(key, QStringLiteral("edLokasjon"), crit->edLokasjon->text());
    reg.writeBool(key, QStringLiteral("cbHuskSiste"), crit->cbHuskSiste->isChecked());
}

// Returns false when the data module is absent or nothing with a positive id was chosen. The
// dialog object lives until the function returns, so its tick for closed agreements can still be
// read after Execute.
bool FindDekkhotell(platform::Dataset *DekkhotellDataset, const QString &IdField)
{
    TMaindatamodule *m = Maindatamodule;
    if (!m)
        return false;
    m->bVisAvsluttedeDekkhotell = false;
    TfrmDekkhotellSok sok(HovedvinduWidget());
    const QVariant valgt = sok.Execute(IdField.isEmpty() ? QStringLiteral("DHA_ID") : IdField);
    if (valgt.isNull() || valgt.toInt() <= 0)
        return false;
    const int id = valgt.toInt();
    const bool iBruk = frmDekkhotell && frmDekkhotell->AvtalesiderSynlig();
    // The agreement is opened in the shared datasets when its pages are showing or the caller
    // passed the agreement table itself. Another dataset is only moved to the row with that
    // DHA_ID.
    if (iBruk || DekkhotellDataset == m->tblDHAvtale) {
        platform::Table &r = *m->tblDHReservasjon;
        // The period filter is set before the agreement is opened, so that opening already works
        // with the right set of periods.
        if (sok.crit->cbAvsluttede->isChecked()) {
            r.setFiltered(false);
            r.setFilter(QString());
            m->bVisAvsluttedeDekkhotell = true;
            m->ApneDekkhotellAvtale(id, true);
        } else {
            r.setFilter(QStringLiteral("DHR_STATUS < 4"));
            r.setFiltered(true);
            m->ApneDekkhotellAvtale(id, false);
        }
        // If the filter hides each period of the agreement, it is dropped so that the periods show
        // after all.
        if (r.isActive() && r.isEmpty()) {
            r.setFiltered(false);
            r.setFilter(QString());
        }
        if (r.isActive())
            r.last();
    } else if (DekkhotellDataset) {
        DekkhotellDataset->locate(QStringLiteral("DHA_ID"), id);
    }
    if (frmDekkhotell)
        frmDekkhotell->VisAvtaleside();
    return true;
}
