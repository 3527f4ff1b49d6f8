#pragma once
// The attributes of Windows files as tests set them and look at them afterwards.

#include "platform/windows/WindowsPath.h"

#include <QString>
#include <windows.h>

inline bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
}

// Attributes as far as the system can tell them: Wine reports every file as to be archived
// whatever was set, so there that one is left out.
inline DWORD comparableAttributes(DWORD attributes) {
    return underWine() && attributes != INVALID_FILE_ATTRIBUTES
               ? attributes & ~DWORD(FILE_ATTRIBUTE_ARCHIVE)
               : attributes;
}

// The entry's attributes (of a link itself, not of what it leads to), comparable.
inline DWORD fileAttributes(const QString& path) {
    return comparableAttributes(GetFileAttributesW(WindowsPath::wide(path).c_str()));
}

inline bool setFileAttributes(const QString& path, DWORD attributes) {
    return SetFileAttributesW(WindowsPath::wide(path).c_str(), attributes);
}
