#pragma once

#include <QString>
#include <QStringList>

// Reports the current order of OrdreDataModule, once invoiced, to the digital service
// book; notes the transfer in the order's internal free text. With bDoAskQuestion an
// order already noted as transferred is sent again only when the user says so. True
// when the service answered.
bool PostDigitalServiceBook(bool bDoAskQuestion);

namespace digitalservicebok {
// The free text as the document's comment: the card-terminal receipt cut off, quotes
// gone, one quoted line per non-empty line, joined by ",".
QString Kommentar(const QString &fritekst);
// One item of the parts list.
QString Linje(const QString &varenr, const QString &navn, double levert);
} // namespace digitalservicebok
