#pragma once
// The file that a download puts at the path the user chose. It is written beside the target,
// unnamed where the file system allows (else under a short hidden name that is removed when the
// program is ended), and takes the target's place only when committed; until then, and after
// any failure, whatever stood at the path is untouched and nothing is left behind.
//
// Every step that touches the disk runs on the file's own thread, so that its caller never waits
// for a disk that stops answering: a step gives its outcome as a future, and the caller may give
// the file up at any time before the commit without waiting for the disk to answer.
//
// That thread ends with the file, so nothing that runs on it (the steps, what follows the commit,
// the wake of wakeOnOutcome) may use Qt's regular expressions, nor what matches through them:
// QDir's name filters, and on Windows QFileInfo's link targets and canonical paths. Qt keeps a
// regular expression's JIT stack in a thread_local object, and MinGW's runtime frees the
// thread_local objects of a thread that ends before it runs their destructors: the Windows
// program crashed now and then there.

#include "libraries/Result.h"

#include <functional>
#include <future>
#include <memory>
#include <QString>

class QIODevice;
class TargetFileSteps;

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
        // Another program has the file open and does not let it be replaced.
        InUse,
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

// Where a committed file is now, however its folder was renamed or moved meanwhile.
struct SavedPlace {
    // The file as a person reads its path.
    QString shown;
    // Paths that reach the file itself, and its entry under the name the user chose in the folder
    // that holds it now: through their open descriptors where the system has them, so they are
    // only good while the step after the commit runs.
    QString file;
    QString entry;
};

class TargetFile {
public:
    // A step's outcome, there once the disk has answered.
    template <typename T = void> using Outcome = std::future<Result<T, SaveFailure>>;

    explicit TargetFile(const QString& path);
    // The same with other raw steps than this system's (a test's, around them).
    explicit TargetFile(std::unique_ptr<TargetFileSteps> steps);
    // Gives the file up unless it was committed (see abandon()); never waits for the disk.
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // Makes the file beside the target, never readable by more users than the target. Refuses
    // a target that exists and is neither a regular file nor a link to one. A link to a regular
    // file is written through, and stays.
    Outcome<> open();

    // Where the body goes, once open() is asked for. A write takes the whole piece, or nothing
    // (0) while the disk is behind by a few MiB; a failed write (or a failed opening) shows at the
    // next one. The disk starts writing what has come while more arrives.
    QIODevice& device();
    // Why a write into device() failed; success while none has.
    Result<void, SaveFailure> written() const;

    // Puts all that was written on the disk; fails as written() would.
    Outcome<> sync();
    // Puts the synced file in the target's place, with the permissions of the file it replaces,
    // and the folder's new entry on the disk; then `afterwards` runs on the file's thread with
    // the place where the file is now. The outcome: the file's path as a person reads it.
    Outcome<QString> commit(std::function<void(const SavedPlace&)> afterwards = {});

    // Gives the file up: its thread skips whatever was asked of it and removes the file as soon
    // as the disk lets it, and nobody waits for that. False, and nothing given up, once the commit
    // has begun to replace the target: its outcome then is the disk's.
    bool abandon();

    // Has `wake` called on the file's thread each time a step's outcome has been set, so that a
    // wait elsewhere ends at once, until another (or none) is given: once that call returns, the
    // one before is never called again. `wake` must not wait for anything.
    void wakeOnOutcome(std::function<void()> wake);

private:
    class Shared;
    class Body;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Body> m_body;
};
