#ifndef MOLVEX_PLATFORM_BATCHFILE_H
#define MOLVEX_PLATFORM_BATCHFILE_H

#include <QString>

namespace platform {

// The shop's small batch files ("KASSE.BAT": "copy Kasse.txt COM1") on a workstation
// without a DOS command interpreter. Only what such files do is understood: "copy" of a
// file to a file or a port, with "@echo off", "rem" and empty lines. Anything else
// refuses the whole file before a line of it runs.
namespace BatchFile {

// The device of a DOS port name ("COM1" is /dev/ttyS0, "LPT1" /dev/lp0); empty when the
// name is no port.
QString portDevice(const QString &name);

// Runs the file's lines in `workingFolder`; false (with nothing done) when a line is not
// understood, false when a copy fails.
bool run(const QString &path, const QString &workingFolder);

} // namespace BatchFile
} // namespace platform

#endif // MOLVEX_PLATFORM_BATCHFILE_H
