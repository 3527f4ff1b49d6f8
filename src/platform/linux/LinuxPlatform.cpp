#include "platform/Platform.h"

#include "platform/linux/DesktopBackgroundFollower.h"
#include "platform/linux/GettextLanguage.h"
#include "platform/linux/LauncherEntry.h"
#include "platform/linux/LinuxDesktopBackground.h"
#include "platform/linux/X11SelectionTime.h"

#include <fcntl.h>
#include <optional>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringEncoder>
#include <QUrl>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class LinuxPlatform final : public Platform {
public:
    bool openDocument(const QString& path, QWindow* /*owner*/) override {
        // The desktop's opener starts in the background and reports nothing back, so a missing
        // file is told here, as a desktop that opens files itself would.
        if (!QFileInfo(path).isFile())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    DesktopBackground desktopBackground(const QList<QRect>& screens) override {
        return LinuxDesktopBackground::read(screens);
    }

    std::unique_ptr<QObject> followDesktopBackground(std::function<void()> changed) override {
        return std::make_unique<DesktopBackgroundFollower>(std::move(changed));
    }

    void markDownloadOrigin(const QString& path, const QString& url) override {
        // The freedesktop convention; where the file system has no extended attributes the
        // call fails and the mark is simply missing.
        const QByteArray value = url.toUtf8();
        setxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", value.constData(),
                 static_cast<size_t>(value.size()), 0);
    }

    bool openOwnRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode) override {
        // O_NONBLOCK keeps the opening of a FIFO or a device from waiting for its other end
        // (on a regular file it changes nothing). The type is judged on what was opened, so
        // nothing can be swapped in between.
        int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        if (mode & QIODevice::WriteOnly)
            flags |= ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT;
        else
            flags |= O_RDONLY;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
        const int descriptor = ::open(QFile::encodeName(path).constData(), flags, 0666);
        if (descriptor < 0)
            return false;
        struct stat status {};
        // A file with a further hard link is as much another name's as this one's.
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink > 1 ||
            !file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            return false;
        }
        return true;
    }

    void setFileHidden(QFileDevice& file) override {
        // A name without a leading dot cannot be hidden here; what remains of "hidden and
        // nothing else" is that read-only is cleared. FAT's hidden bit is left as it is.
        struct stat status {};
        if (fstat(file.handle(), &status) == 0 && S_ISREG(status.st_mode))
            fchmod(file.handle(), (status.st_mode & 07777) | S_IWUSR);
    }

    void showTaskbarProgress(std::optional<double> done) override {
        // The entry is the one the program registered itself under (tsRegisterAppPath) by the
        // time anything is shown.
        if (!m_launcherEntry)
            m_launcherEntry.emplace(QGuiApplication::desktopFileName() +
                                    QStringLiteral(".desktop"));
        m_launcherEntry->show(done);
    }

    void guardSelectionClaims() override { m_selectionTime.emplace(); }

    std::unique_ptr<QObject> desktopDialogsInRussian() override {
        return std::make_unique<GettextLanguage>(QByteArrayLiteral("ru"));
    }

private:
    std::optional<LauncherEntry> m_launcherEntry;
    std::optional<X11SelectionTime> m_selectionTime;
};

} // namespace

namespace ThisSystem {

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<LinuxPlatform>();
}

void restrictLibrarySearch() {}

bool choosesWindowSystem() {
    return true;
}

bool offersLinksAsUriList() {
    return false;
}

QString everyFilePattern() {
    return QStringLiteral("*");
}

QString createdFilePath(const QString& path) {
    return path;
}

std::optional<QByteArray> inCodePage(const QString& text) {
    QStringEncoder toLocale(QStringConverter::System);
    QByteArray bytes = toLocale(text);
    if (toLocale.hasError())
        return std::nullopt;
    return bytes;
}

QString shortFileName(const QString& /*path*/) {
    return {};
}

bool isSameFile(const QString& path, const QString& other) {
    struct stat first {};
    struct stat second {};
    return stat(QFile::encodeName(path).constData(), &first) == 0 &&
           stat(QFile::encodeName(other).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace ThisSystem
