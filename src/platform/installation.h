#pragma once

#include <QString>

namespace platform {

// The writable installation folder: print forms, reports, templates, "errorlog.txt",
// "KID.txt" and the working folders. The program's own folder on Windows; elsewhere
// $MOLVEX_HOME, or the user's data folder. Always ends without a separator.
QString installationFolder();
// A path below the installation folder; stored paths with backslashes are accepted.
QString installationPath(const QString &relative);
// A stored path with either separator, in the form of this machine.
QString nativePath(const QString &stored);

} // namespace platform
