#pragma once
// What the file system keeps about a file beside its bytes: its origin mark, its kind and its
// permissions, as tests set them up and look at them after a download. On Windows the mode is
// what the read-only attribute gives, and the mark is the Internet zone's stream.

#include <QByteArray>
#include <QFile>
#include <QString>
#ifdef Q_OS_WIN
#include "platform/windows/WindowsPath.h"
#include "platform/windows/ZoneIdentifier.h"

#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/xattr.h>
#endif

#ifdef Q_OS_WIN

// The bits of a mode that a download never gives its file: Windows has no such bits.
constexpr int SetIdBits = 0;

// The Internet zone that a download marked the file with; empty when it has none.
inline QByteArray originMark(const QString& path) {
    QFile stream(ZoneIdentifier::stream(path));
    return stream.open(QIODevice::ReadOnly) ? stream.readAll() : QByteArray();
}

// What the folder entry itself is: "file", "link" (any reparse point), "folder" or "none".
inline QString entryKind(const QString& path) {
    const DWORD attributes = GetFileAttributesW(WindowsPath::wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return QStringLiteral("none");
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return QStringLiteral("link");
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? QStringLiteral("folder")
                                                 : QStringLiteral("file");
}

// The tests give Windows files no ACL of their own, and read none.
inline QByteArray accessAcl(const QString& /*path*/) {
    return {};
}

// 0444 for a read-only file, 0666 for any other; -1 when there is none.
inline int fileMode(const QString& path) {
    const DWORD attributes = GetFileAttributesW(WindowsPath::wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return -1;
    return attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
}

// Makes the file read-only exactly when the mode lets nobody write it.
inline bool setFileMode(const QString& path, int mode) {
    const std::wstring name = WindowsPath::wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    const DWORD readOnly = mode & 0222 ? 0 : FILE_ATTRIBUTE_READONLY;
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesW(name.c_str(),
                              (attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)) | readOnly);
}

#else

// The bits of a mode that a download never gives its file.
constexpr int SetIdBits = S_ISUID | S_ISGID;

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

inline bool setFileMode(const QString& path, int mode) {
    return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

#endif
