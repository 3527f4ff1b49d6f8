/*
 * Hands out the installed services or else the system's own, which the first call creates in
 * either case.
 */
#include "platform/Platform.h"

#include <utility>

namespace {
Platform* installedPlatform = nullptr;
}

Platform& Platform::instance() {
    static const std::unique_ptr<Platform> native = ThisSystem::createPlatform();
    return installedPlatform ? *installedPlatform : *native;
}

Platform* Platform::setInstance(Platform* platform) {
    return std::exchange(installedPlatform, platform);
}
