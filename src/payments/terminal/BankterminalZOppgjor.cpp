/*
 * Runs the bank terminal's reconciliation after a yes from the user, then saves its receipt as a
 * text file and opens it for printing. The terminal's own steps come in as functions of the family
 * object. Declining ends quietly, while a failed reconciliation or save raises an Error.
 */
#include "BankterminalZOppgjor.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/pause.h"
#include "platform/prompt.h"

#include <QDir>
#include <QSaveFile>

using namespace platform;

void BankterminalZOppgjor(const TZOppgjorFamilie *familie, const QString &dokPath)
{
    if (!askYesNo(QStringLiteral("Vil du avstemme bankterminalen")))
        return;
    if (familie && familie->pauseMs > 0)
        Pause::wait(familie->pauseMs);
    // Emptied before the run so that older receipt text does not mix with this one.
    if (familie && familie->tomKvittering)
        familie->tomKvittering();
    if (!familie || !familie->avstem || !familie->avstem())
        throw Error(QStringLiteral("Klarte ikke å utføre bankterminal oppgjør"));

    // Copied before the buffer is emptied again.
    const QString kvittering = familie->kvittering ? familie->kvittering() : QString();
    if (familie->tomKvittering)
        familie->tomKvittering();
    showMessage(QStringLiteral("Terminalavstemming vil nå åpnes som en tekstfil. Skriv den ut "
                               "fra det programmet den åpnes i!"));
    QDir().mkpath(dokPath);
    const QString fil = QDir(dokPath).filePath(
        ShopClock::now().toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".txt"));
    // QSaveFile puts the file in place at commit(), so a failed write leaves no half receipt.
    QSaveFile f(fil);
    if (!f.open(QIODevice::WriteOnly) || f.write(kvittering.toUtf8()) < 0 || !f.commit())
        throw Error(QStringLiteral("Klarte ikke å lagre terminalavstemmingen i %1")
                        .arg(QDir::toNativeSeparators(fil)));
    launcher().openDocument(fil);
    showMessage(
        QStringLiteral("Les av totalbeløpet på utskriften og før dette opp i Bank kolonnen"));
}
