#pragma once

#include <QString>
#include <QStringList>

// The standard print forms shipped with the program (quote, work order, packing slip,
// order confirmation, invoice with and without giro, cash receipt).
namespace StandardForms {

QStringList names(); // "Faktura.FAK", …
// Copies every standard form that the folder lacks into it; a form the shop has
// changed is never overwritten. Returns the files written; raises platform::Error
// when the folder cannot be made or a file cannot be written.
QStringList install(const QString &formularFolder);

} // namespace StandardForms
