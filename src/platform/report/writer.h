#pragma once

#include <QByteArray>
#include <QString>

namespace platform::report {

class Report;

// Our form XML of a report, as the loader reads it back: every attribute the loader
// knows, defaults left out, fonts written where they differ from the report's, images
// embedded as PNG data unless they came from a file of the form folder.
QByteArray toXml(const Report &report);

// Writes the form under a temporary name beside the file and renames it over the old
// one, so a failure leaves the old form as it was. Raises platform::Error.
void saveFile(const Report &report, const QString &fileName);

} // namespace platform::report
