/*
 * Hands the vehicle of the order on screen over to the BUSpek service as a new inspection. The
 * order must be shown and not in edit; its chassis number is read from the vehicle table. A login
 * token comes first, then the customer lookup, then the creation, and a step that gives no result
 * stops the rest. The outcome of the creation and errors raised as platform::Error are shown to
 * the user.
 */
#include "OrdreBusPek.h"

#include "OrdreDataModule.h"
#include "foundation/Maindatamodule.h"
#include "shared/BUSpekApi.h"
#include "shared/SharedDialogs.h"
#include "platform/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/utf8.h"

#include <QSqlQuery>

namespace {

// The order's vehicle read afresh: its chassis number, trimmed.
QString understellsnr(const QString &bilregnr)
{
    // An empty result means no registration number, no database or no such vehicle; the caller
    // passes it on as it is.
    if (bilregnr.trimmed().isEmpty() || !Maindatamodule || !Maindatamodule->dbMain)
        return {};
    QSqlQuery q = Maindatamodule->dbMain->exec(
        S("select mv_understellsnr from motorvogn where mv_regnr = :regnr::citext limit 1"),
        {{S("regnr"), bilregnr.trimmed()}});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

void OrdreBusPekNyKontroll(const QString &regnr)
{
    if (!OrdreDataModule || !OrdreDataModule->tblOrdre)
        return;
    platform::Query &ordre = *OrdreDataModule->tblOrdre;
    // Checked before anything is read or sent, so an order with unstored edits never reaches the
    // service.
    if (ordre.isEditing()) {
        platform::showMessage(S("Du må lagre ordren før du kan benytte denne funksjonne!"));
        return;
    }
    if (!ordre.isActive() || ordre.isEmpty())
        return;
    const QString vin = understellsnr(ordre.fieldByName(S("OR_BILREGNR")).asString());
    const QString kundeNr = ordre.fieldByName(S("OR_KU_ID")).asString();

    try {
        const std::shared_ptr<BUSSecurityToken2> token = buspek::GyldigToken();
        if (!token) {
            platform::showMessage(S("Login til BUS feilet! Sjekk brukernavn og passord og prøv å "
                                    "logge inn en gang til"));
            return;
        }
        // A cancelled login ends here without a word; the next use asks again.
        if (token->CustomerName.value_or(QString()).isEmpty() ||
            token->Salt.value_or(QString()) == S("Avbrutt"))
            return;
        if (!BUSpekApiGetCustomer(*token, kundeNr))
            return;
        const std::optional<BUSlink2InspectionData2> kontroll =
            BUSpekApiCreateInspection(*token, kundeNr, regnr, vin);
        // An answer without CreateSucceeded counts as a failure. The reason is then shown, empty
        // when the service gave none.
        if (kontroll && kontroll->CreateSucceeded.value_or(false))
            SharedDialogs::MolvexMessageDlgBareOkBtn(
                S("Bil overført til BUSpek"), S("Bil er overført til \"Aktive kontroller\" i BUSpek"),
                TMsgDlgType::mtInformation, true, QString(), false);
        else
            SharedDialogs::MolvexMessageDlgBareOkBtn(
                S("Feil ved overføring til BUSpek"),
                kontroll ? kontroll->CreateFailedReason.value_or(QString()) : QString(),
                TMsgDlgType::mtError, true, QString(), false);
    } catch (const platform::Error &e) {
        // The service could not be reached or refused the call: nothing was created.
        platform::showError(S("Kontakten med BUSpek feilet. Ingen kontroll er opprettet.\n\n") +
                            e.message());
    }
}
