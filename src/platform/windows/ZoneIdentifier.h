#pragma once
// The mark that Windows reads to know a file came from the Internet: its named stream
// "Zone.Identifier", an INI text whose [ZoneTransfer] section holds ZoneId=3.

#include <QString>

namespace ZoneIdentifier {

// Whether the volume that holds `path` keeps named streams (NTFS does, FAT does not).
bool volumeHasNamedStreams(const QString& path);

// Puts ZoneId=3 into the [ZoneTransfer] section of the INI file at `iniPath` with the system's
// profile functions: a new file gets the two lines, each ended by CR LF; an existing section's
// key is replaced in place and the rest is kept. False when the system could not write it.
bool writeInternetZone(const QString& iniPath);

// The stream of the file at `path` that holds the mark.
QString stream(const QString& path);

} // namespace ZoneIdentifier
