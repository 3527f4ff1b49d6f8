#pragma once

#include <QString>
#include <windows.h>

namespace SystemMessage {

// The system's own text for a Windows error code (GetLastError), in the user's language.
QString of(DWORD error = GetLastError());

} // namespace SystemMessage
