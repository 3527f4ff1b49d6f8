#pragma once
// The platform's services with the desktop's document opener replaced: this machine has no
// desktop program to open files with. Installed for its lifetime.

#include "platform/Platform.h"

#include <QList>
#include <QStringList>

class RecordingPlatform : public Platform {
public:
    RecordingPlatform() : m_previous(Platform::setInstance(this)) {}
    ~RecordingPlatform() override { Platform::setInstance(m_previous); }

    bool openAnswer = true;
    QStringList opened;
    QList<QWindow*> owners; // the owner window of each opened document

    bool openDocument(const QString& path, QWindow* owner) override {
        opened.append(path);
        owners.append(owner);
        return openAnswer;
    }

    // The machine's own desktop stays out of the tests.
    DesktopBackground desktopBackground(const QList<QRect>&) override { return {}; }
    std::function<DesktopBackground()> desktopBackgroundRead(const QList<QRect>&) override {
        return [] { return DesktopBackground(); };
    }

    // The file services and the taskbar progress are the machine's own: tests look at their
    // results on disk and on the session bus.
    void markDownloadOrigin(const QString& path, const QString& url) override {
        m_native->markDownloadOrigin(path, url);
    }
    bool openOwnRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode) override {
        return m_native->openOwnRegularFile(file, path, mode);
    }
    void setFileHidden(QFileDevice& file) override { m_native->setFileHidden(file); }
    void showTaskbarProgress(std::optional<double> done) override {
        m_native->showTaskbarProgress(done);
    }
    void guardSelectionClaims() override { m_native->guardSelectionClaims(); }

private:
    Platform* m_previous;
    const std::unique_ptr<Platform> m_native = ThisSystem::createPlatform();
};
