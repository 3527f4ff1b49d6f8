#pragma once
// The short hidden names that files get while a download writes them, and the leftovers that a
// killed copy of the program leaves under them where a file system has no unnamed files. A copy
// holds a lock on each file it writes, so that another copy tells its files from leftovers.

#include <QByteArray>

namespace TemporaryFiles {

// A new name: short enough for any folder, hidden, and not a name a person would give a file.
QByteArray newName();

// Locks the file open for writing as this copy's own until it is closed. False where the name
// (if any) no longer leads to it: another copy took it for a leftover at the moment it was made.
bool holdWhileWritten(int folder, const QByteArray& name, int descriptor);

// Removes the files of the folder under such names that no running copy holds.
void removeLeftovers(int folder);

} // namespace TemporaryFiles
