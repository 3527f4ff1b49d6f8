#include "platform/TargetFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a file of this mode is, for a refusal: as the thing itself, and as what a link leads to.
struct Kind {
    QString itself;
    QString linkedTo;
};

Kind kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return {QStringLiteral("папка"), QStringLiteral("папку")};
    if (S_ISFIFO(mode))
        return {QStringLiteral("именованный канал (FIFO)"),
                QStringLiteral("именованный канал (FIFO)")};
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return {QStringLiteral("устройство"), QStringLiteral("устройство")};
    if (S_ISSOCK(mode))
        return {QStringLiteral("сокет"), QStringLiteral("сокет")};
    return {QStringLiteral("особый файл"), QStringLiteral("особый файл")};
}

Failure<> refusal(const QString& path, const QString& what) {
    return failure(QStringLiteral("«%1» — это %2, и такой путь не заменяется скачанным файлом.")
                       .arg(path, what));
}

// Short enough for any folder, hidden, and not a name a person would give a file.
QString temporaryName() {
    return QStringLiteral(".vexmor-%1.part")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

TargetFile::TargetFile(const QString& path) : m_path(path) {}

TargetFile::~TargetFile() {
    discard();
}

Result<> TargetFile::open() {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat entry {};
    m_finalPath = QFileInfo(m_path).absoluteFilePath();
    if (lstat(name.constData(), &entry) == 0) {
        struct stat target {};
        if (stat(name.constData(), &target) != 0)
            return refusal(m_path, QStringLiteral("ссылка на несуществующий файл"));
        if (!S_ISREG(target.st_mode))
            return refusal(m_path, S_ISLNK(entry.st_mode)
                                       ? QStringLiteral("ссылка на ") +
                                             kindOf(target.st_mode).linkedTo +
                                             QStringLiteral(", а не на обычный файл")
                                       : kindOf(target.st_mode).itself +
                                             QStringLiteral(", а не обычный файл"));
        // As a file that cannot be opened for writing cannot be replaced either.
        if (access(name.constData(), W_OK) != 0)
            return failure(systemReason());
        // The file that the link leads to is the one replaced; the link stays.
        m_finalPath = QFileInfo(m_path).canonicalFilePath();
        m_mode = int(target.st_mode & 07777);
    } else if (errno != ENOENT) {
        return failure(systemReason());
    }
    m_folderDescriptor =
        ::open(QFile::encodeName(QFileInfo(m_finalPath).absolutePath()).constData(),
               O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderDescriptor < 0)
        return failure(systemReason());

    int descriptor = -1;
    do {
        m_temporaryName = temporaryName();
        descriptor = openat(m_folderDescriptor, QFile::encodeName(m_temporaryName).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EEXIST);
    if (descriptor < 0) {
        m_temporaryName.clear();
        return failure(systemReason());
    }
    if (!m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        discard();
        return failure(m_file.errorString());
    }
    return {};
}

Result<> TargetFile::commit() {
    const int descriptor = m_file.handle();
    // The data is on the disk before it replaces anything, so that a crash leaves the old file
    // or the whole new one.
    if (fsync(descriptor) != 0 || (m_mode >= 0 && fchmod(descriptor, mode_t(m_mode)) != 0)) {
        const QString reason = systemReason();
        discard();
        return failure(reason);
    }
    m_file.close();
    if (renameat(m_folderDescriptor, QFile::encodeName(m_temporaryName).constData(),
                 m_folderDescriptor,
                 QFile::encodeName(QFileInfo(m_finalPath).fileName()).constData()) != 0) {
        const QString reason = systemReason();
        discard();
        return failure(reason);
    }
    m_temporaryName.clear();
    discard();
    return {};
}

void TargetFile::discard() {
    m_file.close();
    if (!m_temporaryName.isEmpty())
        unlinkat(m_folderDescriptor, QFile::encodeName(m_temporaryName).constData(), 0);
    m_temporaryName.clear();
    if (m_folderDescriptor >= 0)
        ::close(m_folderDescriptor);
    m_folderDescriptor = -1;
}
