#pragma once
// Services that the desktop gives the program. One implementation for each platform; callers
// use only this interface.

#include <memory>
#include <QString>

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the file with the desktop's program for its type and returns at once; false when
    // the file is missing or the desktop has nothing to open it with.
    virtual bool openDocument(const QString& path) = 0;

    // The services in use: this platform's unless a test has installed others.
    static Platform& instance();
    // Installs other services (not owned) and returns those they replace; nullptr returns to
    // this platform's.
    static Platform* setInstance(Platform* platform);
};

// This platform's services, from the one implementation file that the build chose.
std::unique_ptr<Platform> createPlatform();
