#include "platform/TargetFileSteps.h"

#include "platform/linux/RemovedOnExit.h"
#include "platform/linux/ReplacedPermissions.h"
#include "platform/linux/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = SaveFailure::Kind;

// The disk is asked to start writing each time this much has come, so that the final sync has
// little left to do; the request does not wait for it.
constexpr qint64 WritebackBytes = qint64{8} * 1024 * 1024;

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

// The path that reaches what the open descriptor is, wherever it is now; empty without /proc.
QString throughDescriptor(int descriptor) {
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(descriptor);
    return access(path.constData(), F_OK) == 0 ? QFile::decodeName(path) : QString();
}

class LinuxTargetFileSteps final : public TargetFileSteps {
public:
    explicit LinuxTargetFileSteps(const QString& targetPath) : path(targetPath) {}
    ~LinuxTargetFileSteps() override { discard(); }
    LinuxTargetFileSteps(const LinuxTargetFileSteps&) = delete;
    LinuxTargetFileSteps& operator=(const LinuxTargetFileSteps&) = delete;

    Result<void, SaveFailure> open() override;
    Result<void, SaveFailure> write(QByteArrayView piece) override;
    Result<void, SaveFailure> sync() override;
    Result<void, SaveFailure> commit() override;
    SavedPlace place() const override;

private:
    // A name for the file in the folder, removed again should the program be ended meanwhile.
    Result<void, SaveFailure> giveName(const std::function<int(const QByteArray&)>& make) {
        int result = -1;
        do {
            temporaryName = TemporaryFiles::newName();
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
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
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
    // The path reached the file through a link, which stays where it is.
    bool throughLink = false;
    int folder = -1;
    // What the file that is replaced lets others do, if one is.
    std::optional<ReplacedPermissions::Permissions> replaced;
    int descriptor = -1;
    // How much was written, and where the disk was last asked to start writing.
    qint64 size = 0;
    qint64 writebackStart = 0;
    // The file's name while it has one of its own.
    QByteArray temporaryName;
    std::optional<RemovedOnExit> removedOnExit;
};

Result<void, SaveFailure> LinuxTargetFileSteps::open() {
    const QByteArray name = QFile::encodeName(path);
    finalPath = QFileInfo(path).absoluteFilePath();
    struct stat entry {};
    if (lstat(name.constData(), &entry) == 0) {
        struct stat target {};
        if (stat(name.constData(), &target) != 0)
            return failure(SaveFailure{Kind::DanglingLink, true, {}});
        throughLink = S_ISLNK(entry.st_mode);
        if (!S_ISREG(target.st_mode))
            return notAFile(target.st_mode, throughLink);
        // As a file that cannot be opened for writing cannot be replaced either.
        if (access(name.constData(), W_OK) != 0)
            return systemFailure();
        // The file that the link leads to is the one replaced; the link stays.
        finalPath = QFileInfo(path).canonicalFilePath();
        if (const int error =
                ReplacedPermissions::readFrom(name, target.st_mode, replaced.emplace()))
            return systemFailure(error);
    } else if (errno != ENOENT) {
        return systemFailure();
    }
    const QByteArray folderName = QFile::encodeName(QFileInfo(finalPath).absolutePath());
    // Read access is only needed to sync the folder at the end.
    folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES)
        folder = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return systemFailure();
    TemporaryFiles::removeLeftovers(folder);

    // Nobody but the owner reads the new content of a file that others may not read: the file
    // gets the target's permissions only once it takes its place. A new file is created as any.
    const mode_t createMode = replaced ? 0600 : 0666;
    descriptor = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    // The hidden name that it gets at the commit is held as well.
    if (descriptor >= 0)
        TemporaryFiles::holdWhileWritten(folder, {}, descriptor);
    // A file system without unnamed files: a short hidden name of its own.
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        if (Result<void, SaveFailure> named = giveName([&](const QByteArray& temporary) {
                descriptor =
                    openat(folder, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
                // Taken for a leftover by another copy as it was made: another name.
                if (descriptor >= 0 &&
                    !TemporaryFiles::holdWhileWritten(folder, temporary, descriptor)) {
                    ::close(descriptor);
                    descriptor = -1;
                    errno = EEXIST;
                }
                return descriptor;
            });
            !named)
            return named;
    }
    if (descriptor < 0)
        return systemFailure();
    return {};
}

// A full disk first takes part of a piece, and only the write of the rest gives the reason.
Result<void, SaveFailure> LinuxTargetFileSteps::write(QByteArrayView piece) {
    for (qsizetype done = 0; done < piece.size();) {
        const ssize_t count =
            ::write(descriptor, piece.constData() + done, size_t(piece.size() - done));
        if (count < 0 && errno != EINTR)
            return systemFailure();
        done += std::max<ssize_t>(count, 0);
    }
    size += piece.size();
    if (size - writebackStart >= WritebackBytes) {
        sync_file_range(descriptor, writebackStart, size - writebackStart, SYNC_FILE_RANGE_WRITE);
        writebackStart = size;
    }
    return {};
}

Result<void, SaveFailure> LinuxTargetFileSteps::sync() {
    // The data is on the disk before it replaces anything, so that a crash leaves the old file
    // or the whole new one.
    if (replaced) {
        if (const int error = ReplacedPermissions::giveTo(descriptor, *replaced))
            return systemFailure(error);
    }
    if (fsync(descriptor) != 0)
        return systemFailure();
    return {};
}

Result<void, SaveFailure> LinuxTargetFileSteps::commit() {
    if (temporaryName.isEmpty()) {
        // An unnamed file gets its name now: a hidden one, which then replaces the target.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor);
        if (Result<void, SaveFailure> named = giveName([&](const QByteArray& temporary) {
                int linked = linkat(AT_FDCWD, self.constData(), folder, temporary.constData(),
                                    AT_SYMLINK_FOLLOW);
                // Without /proc, as only a privileged process may.
                if (linked < 0 && errno == ENOENT)
                    linked = linkat(descriptor, "", folder, temporary.constData(), AT_EMPTY_PATH);
                return linked;
            });
            !named)
            return named;
    }
    if (renameat(folder, temporaryName.constData(), folder,
                 QFile::encodeName(QFileInfo(finalPath).fileName()).constData()) != 0)
        return systemFailure();
    temporaryName.clear();
    removedOnExit.reset();
    // The new entry itself on the disk, so that a file reported as saved survives a power cut.
    // A folder that cannot be synced that way (opened without read access) is left to the
    // system.
    if (fsync(folder) != 0 && errno == EIO)
        return systemFailure(EIO);
    return {};
}

SavedPlace LinuxTargetFileSteps::place() const {
    SavedPlace place{path, throughDescriptor(descriptor), {}};
    if (place.file.isEmpty())
        place.file = path;
    // A link's folder is not the file's: the entry is the link, where the user chose it.
    const QString folderNow = throughLink ? QString() : throughDescriptor(folder);
    if (folderNow.isEmpty()) {
        place.entry = path;
        return place;
    }
    const QString fileName = QFileInfo(finalPath).fileName();
    place.entry = folderNow + u'/' + fileName;
    // A folder that was renamed or moved meanwhile: the file is named where it is now.
    struct stat before {};
    struct stat now {};
    if (stat(QFile::encodeName(QFileInfo(finalPath).absolutePath()).constData(), &before) == 0 &&
        fstat(folder, &now) == 0 && before.st_dev == now.st_dev && before.st_ino == now.st_ino)
        return place;
    if (const QString moved = QFileInfo(folderNow).symLinkTarget(); !moved.isEmpty())
        place.shown = moved + u'/' + fileName;
    return place;
}

} // namespace

namespace ThisSystem {

std::unique_ptr<TargetFileSteps> targetFileSteps(const QString& path) {
    return std::make_unique<LinuxTargetFileSteps>(path);
}

} // namespace ThisSystem
