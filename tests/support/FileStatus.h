#pragma once
// What the Linux file system keeps about a file beside its bytes: its origin mark, its kind and
// its permissions, as tests look at them after a download.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <sys/xattr.h>

// The address that a download marked the file with; empty when it has none.
inline QByteArray originMark(const QString& path) {
    char value[4096];
    const ssize_t size =
        getxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, size);
}

// What the folder entry is, as lstat sees it: "file", "link", "fifo", "folder", "other" or "none".
inline QString entryKind(const QString& path) {
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("folder");
    return S_ISREG(status.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// The file's access ACL as the system keeps it (through links); empty when it has none.
inline QByteArray accessAcl(const QString& path) {
    char value[4096];
    const ssize_t size = getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access",
                                  value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, size);
}

// The permission bits of the file (through links); -1 when there is none.
inline int fileMode(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                   : -1;
}
