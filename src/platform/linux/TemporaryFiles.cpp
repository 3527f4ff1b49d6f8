#include "platform/linux/TemporaryFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TemporaryFiles {

namespace {

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the name in the folder still leads to the open file.
bool namesFile(int folder, const char* name, int descriptor) {
    struct stat named {};
    struct stat open {};
    return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(descriptor, &open) == 0 && sameFile(named, open);
}

bool isTemporaryFileName(const char* name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.vexmor-[0-9a-f]{8}\\.part$"));
    return pattern.match(QLatin1StringView(name)).hasMatch();
}

// Removes the file of that name if it is a leftover: a file of the user's own, of that one name,
// that no copy holds. A copy that is making it waits for the lock, and then sees it gone.
void removeIfLeftover(int folder, const char* name) {
    const int descriptor =
        openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat file {};
    if (fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == geteuid() &&
        file.st_nlink == 1 && flock(descriptor, LOCK_SH | LOCK_NB) == 0 &&
        namesFile(folder, name, descriptor))
        unlinkat(folder, name, 0);
    ::close(descriptor);
}

} // namespace

QByteArray newName() {
    return QStringLiteral(".vexmor-%1.part")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .toLatin1();
}

bool holdWhileWritten(int folder, const QByteArray& name, int descriptor) {
    // A file system without locks holds nothing, and then no copy removes what it writes.
    int locked = 0;
    do
        locked = flock(descriptor, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    return name.isEmpty() || namesFile(folder, name.constData(), descriptor);
}

void removeLeftovers(int folder) {
    // A folder opened without read access is not listed.
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* entries = fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (isTemporaryFileName(entry->d_name))
            removeIfLeftover(folder, entry->d_name);
    }
    closedir(entries);
}

} // namespace TemporaryFiles
