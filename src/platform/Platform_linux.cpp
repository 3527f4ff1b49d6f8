#include "platform/Platform.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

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
};

} // namespace

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<LinuxPlatform>();
}
