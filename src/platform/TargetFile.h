#pragma once
// The file that a download puts at the path the user chose. It is written beside the target
// under a short temporary name, so that every name the file system takes can be replaced, and
// takes the target's place only when committed; until then, and after any failure, whatever
// stood at the path is untouched and nothing is left behind.

#include "libraries/Result.h"

#include <QFile>
#include <QString>

class TargetFile {
public:
    explicit TargetFile(const QString& path);
    // Discards the file unless it was committed.
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // Makes the temporary file. Refuses, with the reason, a target that exists and is neither a
    // regular file nor a symbolic link to one (a FIFO, a device, a folder, a dangling link):
    // such a thing is never replaced. A link to a regular file is written through, and stays.
    Result<> open();

    // Where the body goes, unbuffered, so that a failing write shows at once.
    QIODevice& device() { return m_file; }
    // Whether a write into device() has failed, and the system's reason.
    bool writeFailed() const { return m_file.error() != QFileDevice::NoError; }
    QString writeError() const { return m_file.errorString(); }

    // Puts the data on the disk and the file in the target's place, with the permissions of the
    // file it replaces.
    Result<> commit();

private:
    void discard();

    QString m_path;
    // The regular file that is replaced (through links), and the temporary name in its folder.
    QString m_finalPath;
    QString m_temporaryName;
    int m_folderDescriptor = -1;
    // The mode to give the new file; -1: as created.
    int m_mode = -1;
    QFile m_file;
};
