/*
 * Searches customers by number, name, phone, postcode, place or car registration, on top of the
 * generic search dialog. The constructor lays down a four-line query and a hook; PrepareSql, run
 * through that hook, rebuilds the third line and its parameters from the fields. The "name
 * contains" choice is read from the registry on show and written on close, with a static copy
 * shared by all instances while the main window exists.
 */
#include "frmKundeSok.h"
#include "ui_frmKundeSok.h"

#include "foundation/Installasjon.h"
#include "foundation/Hovedvindu.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

platform::Registry &registry()
{
    // Hovedvindu is tested first, so Installasjon() is not touched without a main window; the
    // function's own registry object serves then.
    if (Hovedvindu && Installasjon().TheRegistry)
        return *Installasjon().TheRegistry;
    static platform::Registry own;
    return own;
}

} // namespace

bool TfrmKundeSok::sNavnInneholder = false;

TfrmKundeSok::TfrmKundeSok(QWidget *parent) : TfrmGenericSok(parent), crit(new Ui::frmKundeSok)
{
    setObjectName(QStringLiteral("frmKundeSok"));
    setWindowTitle(QStringLiteral("Søk etter kunde"));
    crit->setupUi(pnlSearchObjects());
    setPrimaryKey(QStringLiteral("KU_ID"));
    // PrepareSql finds the condition line by counting from the end, so " AND 1=1" must stay second
    // to last and the WHERE must come before it. The coalesce keeps the postcode visible when no
    // poststed row matches, as joining text with null gives null.
    qryFind->setSqlLines({
        QStringLiteral(
            "SELECT DISTINCT ku_id, ku_navn, ku_adresse1,"
            " rtrim(ku_po_id::text) || ' ' || coalesce(po_navn::text, '') AS PostnrOgSted,"
            " ku_telefon, ku_mobil, ''::text AS or_bilregnr"),
        QStringLiteral("FROM kunde LEFT JOIN poststed ON ku_po_id = po_id WHERE ku_id IS NOT NULL"),
        QStringLiteral(" AND 1=1"),
        QStringLiteral("ORDER BY ku_navn"),
    });
    OnPrepareSql = [this](TfrmGenericSok &) { PrepareSql(); };
    // The registration number is always empty here: it has no column.
    SetResultColumns({{"ku_id", "Kundenr.", 70},
                      {"ku_navn", "Navn", 230},
                      {"ku_adresse1", "Adresse", 200},
                      {"PostnrOgSted", "Postnr./Sted", 170},
                      {"ku_telefon", "Telefon", 100},
                      {"ku_mobil", "Mobil", 100}});
}

TfrmKundeSok::~TfrmKundeSok()
{
    // Frees only the struct of pointers; the widgets belong to the panel they were set up on.
    delete crit;
}

void TfrmKundeSok::PrepareSql()
{
    QString cond = QStringLiteral(" AND 1=1");
    // Drops the values of the previous search, whose conditions may be absent this time.
    qryFind->clearParams();
    const QString kundenr = crit->edKundenr->text().trimmed();
    if (!kundenr.isEmpty()) {
        if (kundenr == QLatin1String("%")) {
            cond += QStringLiteral(" AND ku_id > -1");
        } else {
            bool ok = false;
            // Text such as "12a" and numbers beyond the int range both fail here, and the
            // exception leaves before the query line is replaced.
            const int id = kundenr.toInt(&ok);
            if (!ok)
                throw platform::Error(
                    QStringLiteral("Kundenr. må være et tall (eller \"%\" for alle kunder)."));
            cond += QStringLiteral(" AND ku_id = :kundenr");
            qryFind->setParam(QStringLiteral("kundenr"), id);
        }
    }
    const QString navn = crit->edNavn->text().trimmed();
    if (!navn.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("ku_navn"), QStringLiteral("navn"));
        // "Han" becomes "%Han%" with the box ticked, which also finds "Johansen", and otherwise
        // "Han%", which matches from the start of the name.
        qryFind->setParam(QStringLiteral("navn"),
                          crit->cbNavnInneholder->isChecked()
                              ? QStringLiteral("%") + navn + QStringLiteral("%")
                              : navn + QStringLiteral("%"));
    }
    const QString telefon = crit->edTelefon->text().trimmed();
    if (!telefon.isEmpty()) {
        // One parameter serves both phone columns. Their spaces are removed first, so "3344" finds
        // a number stored as "22 33 44 55".
        cond += QStringLiteral(" AND (") +
                SokSql::like(QStringLiteral("replace(ku_telefon::text, ' ', '')"),
                             QStringLiteral("telefon")) +
                QStringLiteral(" OR ") +
                SokSql::like(QStringLiteral("replace(ku_mobil::text, ' ', '')"),
                             QStringLiteral("telefon")) +
                QStringLiteral(")");
        qryFind->setParam(QStringLiteral("telefon"),
                          QStringLiteral("%") + telefon + QStringLiteral("%"));
    }
    const QString postnr = crit->edPostnr->text().trimmed();
    if (!postnr.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("ku_po_id"), QStringLiteral("postnr"));
        qryFind->setParam(QStringLiteral("postnr"), postnr + QStringLiteral("%"));
    }
    const QString poststed = crit->edPoststed->text().trimmed();
    if (!poststed.isEmpty()) {
        cond += QStringLiteral(" AND ") +
                SokSql::like(QStringLiteral("po_navn"), QStringLiteral("poststed"));
        qryFind->setParam(QStringLiteral("poststed"), poststed + QStringLiteral("%"));
    }
    // Ticking the box lifts the status filter, so the result holds customers of every status, not
    // just the inactive ones.
    if (!crit->cbInaktiv->isChecked())
        cond += QStringLiteral(" AND ku_status = 1");
    const QString regnr = crit->edRegNr->text().trimmed();
    if (!regnr.isEmpty()) {
        // The whole number must match, ignoring case: "ab12345" finds "AB12345", but "ab12" does
        // not. EXISTS keeps a customer with several such orders from yielding several rows.
        cond += QStringLiteral(" AND EXISTS (SELECT 1 FROM ordre WHERE or_ku_id = ku_id"
                               " AND lower(or_bilregnr::text) = lower(:regnr))");
        qryFind->setParam(QStringLiteral("regnr"), regnr);
    }
    // Replaces the line instead of adding to it, so repeated searches do not pile up conditions.
    qryFind->setSqlLine(qryFind->sqlLineCount() - 2, cond);
}

void TfrmKundeSok::btnNyttSokClick()
{
    for (QLineEdit *e : {crit->edKundenr, crit->edNavn, crit->edTelefon, crit->edPostnr,
                         crit->edPoststed, crit->edRegNr})
        e->clear();
    // Goes back to the value last shared at show or close, not to unticked; cbInaktiv keeps its
    // state.
    crit->cbNavnInneholder->setChecked(Hovedvindu && sNavnInneholder);
}

void TfrmKundeSok::FormShow()
{
    TfrmGenericSok::FormShow();
    const auto stored = registry().readBool(RegistryKey(), QStringLiteral("cbNavnInneholder"));
    // A stored value wins, even a stored false; the static copy counts only when the registry has
    // none.
    const bool inneholder = stored ? *stored : (Hovedvindu && sNavnInneholder);
    crit->cbNavnInneholder->setChecked(inneholder);
    if (Hovedvindu)
        sNavnInneholder = inneholder;
    crit->edNavn->setFocus();
}

void TfrmKundeSok::FormClose()
{
    TfrmGenericSok::FormClose();
    const bool inneholder = crit->cbNavnInneholder->isChecked();
    try {
        registry().writeBool(RegistryKey(), QStringLiteral("cbNavnInneholder"), inneholder);
    } catch (const std::exception &) {
        // The setting is a convenience; the dialog closes regardless.
    }
    // Done even when the write failed, so the choice still holds for the next dialog in this run.
    if (Hovedvindu)
        sNavnInneholder = inneholder;
}
