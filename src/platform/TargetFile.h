#pragma once
// The file that a download puts at the path the user chose. It is written beside the target,
// unnamed where the file system allows (else under a short hidden name that is removed when the
// program is ended), and takes the target's place only when committed; until then, and after
// any failure, whatever stood at the path is untouched and nothing is left behind.

#include "libraries/Result.h"

#include <memory>
#include <QString>

class QIODevice;

// Why a file could not be saved, as the system tells it; the program words it for the person.
struct SaveFailure {
    enum class Kind {
        // The system refused or failed, for this reason.
        NoSpace,
        Quota,
        Permission,
        ReadOnlyFileSystem,
        NameTooLong,
        InputOutput,
        NotFound,
        Other,
        // What stands at the path is not a regular file (nor a link to one): it is never
        // replaced.
        Folder,
        Fifo,
        Device,
        Socket,
        Special,
        DanglingLink,
    };
    Kind kind = Kind::Other;
    // What stands at the path was reached through a symbolic link.
    bool throughLink = false;
    // The system's own words for it; empty where it gave none.
    QString systemText;
};

class TargetFile {
public:
    explicit TargetFile(const QString& path);
    // Discards the file unless it was committed.
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // Makes the file beside the target, never readable by more users than the target. Refuses
    // a target that exists and is neither a regular file nor a link to one. A link to a regular
    // file is written through, and stays.
    Result<void, SaveFailure> open();

    // Where the body goes. Written by a thread of its own, so that the caller never waits for
    // the disk: a write takes the whole piece, or nothing (0) while the last piece is still being
    // written; a failed write shows at the next one. The disk starts writing what has come while
    // more arrives.
    QIODevice& device();
    // Why a write into device() failed; success while none has.
    Result<void, SaveFailure> written() const;

    // Waits for the last piece, and puts the data on the disk; fails as written() would. The slow
    // step for a large file: it may run on another thread, as long as nothing else uses the file
    // meanwhile.
    Result<void, SaveFailure> sync();
    // Puts the synced file in the target's place, with the permissions of the file it replaces,
    // and the folder's new entry on the disk.
    Result<void, SaveFailure> commit();

private:
    class State;
    std::unique_ptr<State> m_state;
};
