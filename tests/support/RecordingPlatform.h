#pragma once
// The platform's services with the desktop's document opener replaced: this machine has no
// desktop program to open files with. Installed for its lifetime.

#include "platform/Platform.h"

#include <QStringList>

class RecordingPlatform : public Platform {
public:
    RecordingPlatform() : m_previous(Platform::setInstance(this)) {}
    ~RecordingPlatform() override { Platform::setInstance(m_previous); }

    bool openAnswer = true;
    QStringList opened;

    bool openDocument(const QString& path) override {
        opened.append(path);
        return openAnswer;
    }

private:
    Platform* m_previous;
};
