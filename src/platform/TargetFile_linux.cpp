#include "platform/TargetFile.h"

#include "platform/linux/RemovedOnExit.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Kind = SaveFailure::Kind;

// The disk is asked to start writing each time this much has come, so that the final sync has
// little left to do; the request does not wait for it.
constexpr qint64 WritebackBytes = qint64{8} * 1024 * 1024;
// Pieces are taken while less than this waits for the disk.
constexpr qint64 WaitingBytes = qint64{1024} * 1024;

Kind kindOfError(int error) {
    switch (error) {
    case ENOSPC:
        return Kind::NoSpace;
    case EDQUOT:
        return Kind::Quota;
    case EACCES:
    case EPERM:
        return Kind::Permission;
    case EROFS:
        return Kind::ReadOnlyFileSystem;
    case ENAMETOOLONG:
        return Kind::NameTooLong;
    case EIO:
        return Kind::InputOutput;
    case ENOENT:
    case ENOTDIR:
        return Kind::NotFound;
    default:
        return Kind::Other;
    }
}

Failure<SaveFailure> systemFailure(int error = errno) {
    return failure(
        SaveFailure{kindOfError(error), false, QString::fromLocal8Bit(std::strerror(error))});
}

Failure<SaveFailure> notAFile(mode_t mode, bool throughLink) {
    const Kind kind = S_ISDIR(mode)                    ? Kind::Folder
                      : S_ISFIFO(mode)                 ? Kind::Fifo
                      : S_ISCHR(mode) || S_ISBLK(mode) ? Kind::Device
                      : S_ISSOCK(mode)                 ? Kind::Socket
                                                       : Kind::Special;
    return failure(SaveFailure{kind, throughLink, {}});
}

// Short enough for any folder, hidden, and not a name a person would give a file.
QByteArray hiddenName() {
    return QStringLiteral(".vexmor-%1.part")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .toLatin1();
}

// The body's way to the disk: a thread of its own writes the pieces in turn, so that a disk
// slower than the network never holds up the window's thread. While a few MiB wait for the
// disk, writes take nothing (0), and the writer comes back for the rest. What fails is told by
// the system's own error, at the next write or at the end.
class Body final : public QIODevice {
public:
    ~Body() override { finish(); }

    void start(int fileDescriptor) {
        descriptor = fileDescriptor;
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_writer = std::thread([this] { writeAll(); });
    }

    // Waits until every piece is on its way to the disk, and ends the writer.
    void finish() {
        if (!m_writer.joinable())
            return;
        {
            std::unique_lock lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        m_writer.join();
    }

    Result<void, SaveFailure> written() const {
        std::unique_lock lock(m_mutex);
        return m_written;
    }

    int descriptor = -1;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        std::unique_lock lock(m_mutex);
        if (!m_written) {
            setErrorString(m_written.why().systemText);
            return -1;
        }
        if (m_waitingBytes >= WaitingBytes)
            return 0;
        m_pieces.emplace_back(data, size);
        m_waitingBytes += size;
        lock.unlock();
        m_wake.notify_all();
        return size;
    }

private:
    void writeAll() {
        qint64 size = 0;
        qint64 writebackStart = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_pieces.empty(); });
            if (m_pieces.empty())
                return;
            const QByteArray piece = m_pieces.front();
            lock.unlock();
            const int error = writeWhole(piece);
            size += piece.size();
            if (size - writebackStart >= WritebackBytes) {
                sync_file_range(descriptor, writebackStart, size - writebackStart,
                                SYNC_FILE_RANGE_WRITE);
                writebackStart = size;
            }
            lock.lock();
            if (error != 0)
                m_written = systemFailure(error);
            m_pieces.pop_front();
            m_waitingBytes -= piece.size();
        }
    }

    // The errno of a failed write; 0 when all was written. A full disk first takes part of a
    // piece, and only the write of the rest gives the reason.
    int writeWhole(const QByteArray& piece) const {
        for (qsizetype done = 0; done < piece.size();) {
            const ssize_t count =
                ::write(descriptor, piece.constData() + done, size_t(piece.size() - done));
            if (count < 0 && errno != EINTR)
                return errno;
            done += std::max<ssize_t>(count, 0);
        }
        return 0;
    }

    std::thread m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // The pieces not yet written, the first one being written.
    std::deque<QByteArray> m_pieces;
    qint64 m_waitingBytes = 0;
    bool m_ending = false;
    Result<void, SaveFailure> m_written;
};

} // namespace

class TargetFile::State {
public:
    explicit State(const QString& targetPath) : path(targetPath) {}
    ~State() { discard(); }

    // A name for the file in the folder, removed again should the program be ended meanwhile.
    Result<void, SaveFailure> giveName(const std::function<int(const QByteArray&)>& make) {
        int result = -1;
        do {
            temporaryName = hiddenName();
            result = make(temporaryName);
        } while (result < 0 && errno == EEXIST);
        if (result < 0) {
            const int error = errno;
            temporaryName.clear();
            return systemFailure(error);
        }
        removedOnExit.emplace(folder, temporaryName);
        return {};
    }

    void discard() {
        body.finish();
        body.close();
        if (body.descriptor >= 0)
            ::close(body.descriptor);
        body.descriptor = -1;
        if (!temporaryName.isEmpty())
            unlinkat(folder, temporaryName.constData(), 0);
        temporaryName.clear();
        removedOnExit.reset();
        if (folder >= 0)
            ::close(folder);
        folder = -1;
    }

    QString path;
    // The regular file that is replaced (through links).
    QString finalPath;
    int folder = -1;
    // The mode of the file that is replaced; -1: none is.
    int mode = -1;
    Body body;
    // The file's name while it has one of its own.
    QByteArray temporaryName;
    std::optional<RemovedOnExit> removedOnExit;
};

TargetFile::TargetFile(const QString& path) : m_state(std::make_unique<State>(path)) {}

TargetFile::~TargetFile() = default;

QIODevice& TargetFile::device() {
    return m_state->body;
}

Result<void, SaveFailure> TargetFile::written() const {
    return m_state->body.written();
}

Result<void, SaveFailure> TargetFile::open() {
    State& state = *m_state;
    const QByteArray name = QFile::encodeName(state.path);
    state.finalPath = QFileInfo(state.path).absoluteFilePath();
    struct stat entry {};
    if (lstat(name.constData(), &entry) == 0) {
        struct stat target {};
        if (stat(name.constData(), &target) != 0)
            return failure(SaveFailure{Kind::DanglingLink, true, {}});
        if (!S_ISREG(target.st_mode))
            return notAFile(target.st_mode, S_ISLNK(entry.st_mode));
        // As a file that cannot be opened for writing cannot be replaced either.
        if (access(name.constData(), W_OK) != 0)
            return systemFailure();
        // The file that the link leads to is the one replaced; the link stays.
        state.finalPath = QFileInfo(state.path).canonicalFilePath();
        state.mode = int(target.st_mode & 07777);
    } else if (errno != ENOENT) {
        return systemFailure();
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(state.finalPath).absolutePath());
    // Read access is only needed to sync the folder at the end.
    state.folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (state.folder < 0 && errno == EACCES)
        state.folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (state.folder < 0)
        return systemFailure();

    // Nobody but the owner reads the new content of a file that others may not read: the file
    // gets the target's permissions only once it takes its place. A new file is created as any.
    const mode_t createMode = state.mode >= 0 ? 0600 : 0666;
    int descriptor = openat(state.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    // A file system without unnamed files: a short hidden name of its own.
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        if (Result<void, SaveFailure> named = state.giveName([&](const QByteArray& temporary) {
                descriptor =
                    openat(state.folder, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
                return descriptor;
            });
            !named)
            return named;
    }
    if (descriptor < 0)
        return systemFailure();
    state.body.start(descriptor);
    return {};
}

Result<void, SaveFailure> TargetFile::sync() {
    State& state = *m_state;
    state.body.finish();
    if (Result<void, SaveFailure> written = state.body.written(); !written)
        return written;
    // The data is on the disk before it replaces anything, so that a crash leaves the old file
    // or the whole new one.
    if ((state.mode >= 0 && fchmod(state.body.descriptor, mode_t(state.mode)) != 0) ||
        fsync(state.body.descriptor) != 0)
        return systemFailure();
    return {};
}

Result<void, SaveFailure> TargetFile::commit() {
    State& state = *m_state;
    if (state.temporaryName.isEmpty()) {
        // An unnamed file gets its name now: a hidden one, which then replaces the target.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(state.body.descriptor);
        if (Result<void, SaveFailure> named = state.giveName([&](const QByteArray& temporary) {
                int linked = linkat(AT_FDCWD, self.constData(), state.folder, temporary.constData(),
                                    AT_SYMLINK_FOLLOW);
                // Without /proc, as only a privileged process may.
                if (linked < 0 && errno == ENOENT)
                    linked = linkat(state.body.descriptor, "", state.folder, temporary.constData(),
                                    AT_EMPTY_PATH);
                return linked;
            });
            !named)
            return named;
    }
    if (renameat(state.folder, state.temporaryName.constData(), state.folder,
                 QFile::encodeName(QFileInfo(state.finalPath).fileName()).constData()) != 0)
        return systemFailure();
    state.temporaryName.clear();
    state.removedOnExit.reset();
    // The new entry itself on the disk, so that a file reported as saved survives a power cut.
    // A folder that cannot be synced that way (opened without read access) is left to the
    // system.
    const int folderError = fsync(state.folder) == 0 ? 0 : errno;
    state.discard();
    if (folderError == EIO)
        return systemFailure(EIO);
    return {};
}
