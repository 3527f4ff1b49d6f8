/*
 * Asks a file's volume about named streams, writes the zone value and builds the stream's path,
 * keeping no state between calls.
 */
#include "platform/windows/ZoneIdentifier.h"

#include "platform/windows/WindowsPath.h"

#include <windows.h>

namespace ZoneIdentifier {

bool volumeHasNamedStreams(const QString& path) {
    wchar_t root[MAX_PATH + 1];
    DWORD flags = 0;
    // The flags belong to a volume, so its root is found first; if either query fails, the answer
    // is false.
    return GetVolumePathNameW(WindowsPath::wide(path).c_str(), root, MAX_PATH + 1) &&
           GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS);
}

bool writeInternetZone(const QString& iniPath) {
    return WritePrivateProfileStringW(L"ZoneTransfer", L"ZoneId", L"3",
                                      WindowsPath::wide(iniPath).c_str());
}

// Only joins text: a.jpg gives a.jpg:Zone.Identifier, whether or not the file exists.
QString stream(const QString& path) {
    return path + QStringLiteral(":Zone.Identifier");
}

} // namespace ZoneIdentifier
