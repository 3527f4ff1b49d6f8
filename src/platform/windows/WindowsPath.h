#pragma once
// Paths as the Windows functions take them.

#include <QString>
#include <string>

namespace WindowsPath {

// The path with backslashes, as a wide string for the functions whose names end in "W"; one of
// MAX_PATH characters or more in the form that lifts that limit ("\\?\C:\...").
std::wstring wide(const QString& path);

// Whether the path names a device instead of a file on a disk: a reserved name in any folder
// and with any extension (NUL, CON, COM1, LPT1, "nul.txt", "Con "), or a path in the device
// namespace ("\\.\"). Opening such a path reaches the device, which may wait or act.
bool isDevice(const QString& path);

} // namespace WindowsPath
