#ifndef MOLVEX_TESTS_PRINTJOBS_H
#define MOLVEX_TESTS_PRINTJOBS_H

#include "orders/Formular.h"
#include "platform/registry.h"

#include <QString>

namespace testsupport {

// A print job of the list printed without preview on trays 1 and 2, as the print dialog
// reads it from the user's registry.
inline TFormular *leggTilUtskriftsjobb(TFormularListe &liste, const char *navn, const char *ext,
                                       const char *fil)
{
    TFormular *f = liste.Add();
    f->JobName = QString::fromUtf8(navn);
    f->Extention = QString::fromUtf8(ext);
    f->UserPreferredFileName = QString::fromUtf8(fil);
    f->Preview = false;
    platform::Registry reg;
    const QString key = QStringLiteral("Printjob\\") + f->JobName;
    reg.writeBool(key, QStringLiteral("Preview"), false);
    reg.writeInteger(key, QStringLiteral("OutputBin"), 1);
    reg.writeInteger(key, QStringLiteral("OutputBin2"), 2);
    return f;
}

} // namespace testsupport

#endif // MOLVEX_TESTS_PRINTJOBS_H
