#pragma once
// Whole files, their origin marks and folder listings, as tests set them up and look at them
// afterwards.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <sys/xattr.h>

// The file's bytes; a text that no file holds when it cannot be read.
inline QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no such file)");
}

// Makes the file hold exactly these bytes; false when it cannot.
inline bool writeFileContents(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry of the folder, hidden ones too, by name.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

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

// The permission bits of the file (through links); -1 when there is none.
inline int fileMode(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                   : -1;
}
