#pragma once

#include <QString>

// The cash drawer of this workstation: a serial port the installation's KASSE.BAT sends
// the opening code to, and a folder an outside drawer program watches. The order window's
// button and the printing of a cash receipt open it the same way.
namespace Kasseskuff {

// True when the port setting names no drawer port ("INGEN" in any case, or nothing).
bool IngenPort(const QString &port);
// A port name as a drawer is reached: COM1, LPT1, \\.\COM10 and the like.
bool GyldigPort(const QString &port);
// Writes KASSE.BAT in the installation folder for the workstation's port; false when
// there is no valid port. Raises platform::Error when the file cannot be written.
bool SkrivKasseBat();
// With a port: starts KASSE.BAT by its full path (writing it first when missing), then
// empties or creates "molvex_open.txt" in the drawer folder when one is set. Without a
// port nothing happens. Failures are shown.
void Apne();

} // namespace Kasseskuff
