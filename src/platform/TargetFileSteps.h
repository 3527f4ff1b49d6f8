#pragma once
// The raw steps of a target file (platform/TargetFile.h) on one system: each may wait for the
// disk for as long as it takes, so they run only on the target file's own thread, one after the
// other, in the order open, write..., sync, commit, place. Destroying them removes the file
// unless it was committed, and lets go of all they hold; that too may wait for the disk.

#include "platform/TargetFile.h"

#include <QByteArrayView>

class TargetFileSteps {
public:
    virtual ~TargetFileSteps() = default;

    // As TargetFile::open.
    virtual Result<void, SaveFailure> open() = 0;
    // Writes the whole piece after those before it; fails with the system's reason.
    virtual Result<void, SaveFailure> write(QByteArrayView piece) = 0;
    // Puts what was written on the disk, so that a crash after the commit leaves the whole file.
    virtual Result<void, SaveFailure> sync() = 0;
    // As TargetFile::commit, without what follows it.
    virtual Result<void, SaveFailure> commit() = 0;
    // Where the committed file is now, while these steps live.
    virtual SavedPlace place() const = 0;
};

namespace ThisSystem {

// This system's steps for the file at `path`.
std::unique_ptr<TargetFileSteps> targetFileSteps(const QString& path);

} // namespace ThisSystem
