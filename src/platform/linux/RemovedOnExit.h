#pragma once
// A file name that is removed should the program end while it is held: by SIGTERM, SIGHUP or
// SIGINT (unless the program ignores them), or through exit(), which is how Qt ends the
// program when the connection to the display is lost. A few names at a time, from any thread;
// the ending waits a moment for them, never for a disk that does not answer. SIGKILL leaves them.

#include <QByteArray>

class RemovedOnExit {
public:
    // The name, relative to the open folder; the folder stays open while the name is held.
    RemovedOnExit(int folderDescriptor, const QByteArray& name);
    // The name is no longer removed.
    ~RemovedOnExit();
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;

private:
    // Where the name is kept; -1: nowhere, as too many are held.
    long m_slot = -1;
};
