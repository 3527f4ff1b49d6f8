#pragma once

#include <QString>
#include <windows.h>

// The system's own text for a Windows error code (GetLastError), in the user's language.
QString systemMessage(DWORD error = GetLastError());
