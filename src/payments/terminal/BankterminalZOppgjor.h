#pragma once

#include <QString>
#include <functional>

// The terminal's daily reconciliation (Z report) as every terminal family runs it: the
// question, the family's commands, the receipt saved as a text file in the document
// folder and opened for printing, and the two notices.
struct TZOppgjorFamilie
{
    int pauseMs = 0;                     // before the receipt is cleared
    std::function<void()> tomKvittering; // clears the driver's receipt text
    std::function<bool()> avstem;        // the family's commands; true on success
    std::function<QString()> kvittering; // the driver's receipt text
};

// `familie` null: there is no driver. Raises platform::Error "Klarte ikke å utføre
// bankterminal oppgjør" when the reconciliation fails or there is no driver.
void BankterminalZOppgjor(const TZOppgjorFamilie *familie, const QString &dokPath);
