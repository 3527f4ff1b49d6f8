#include "platform/Platform.h"

#include "platform/linux/LauncherEntry.h"
#include "platform/linux/LinuxDesktopBackground.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

class LinuxPlatform final : public Platform {
public:
    bool openDocument(const QString& path) override {
        // The desktop's opener starts in the background and reports nothing back, so a missing
        // file is told here, as a desktop that opens files itself would.
        if (!QFileInfo(path).isFile())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    DesktopBackground desktopBackground(const QList<QRect>& screens) override {
        return readLinuxDesktopBackground(screens);
    }

    void markDownloadOrigin(const QString& path, const QString& url) override {
        // The freedesktop convention; where the file system has no extended attributes the
        // call fails and the mark is simply missing.
        const QByteArray value = url.toUtf8();
        setxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", value.constData(),
                 static_cast<size_t>(value.size()), 0);
    }

    void setFileHidden(const QString& path) override {
        // A name without a leading dot cannot be hidden here; what remains of "hidden and
        // nothing else" is that read-only is cleared. FAT's hidden bit is left as it is.
        struct stat status {};
        const QByteArray name = QFile::encodeName(path);
        if (stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode))
            chmod(name.constData(), (status.st_mode & 07777) | S_IWUSR);
    }

    void showTaskbarProgress(std::optional<double> done) override { m_launcherEntry.show(done); }

private:
    // The installed desktop entry is named after the application id.
    LauncherEntry m_launcherEntry{QStringLiteral(VEXMOR_APP_ID ".desktop")};
};

} // namespace

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<LinuxPlatform>();
}
