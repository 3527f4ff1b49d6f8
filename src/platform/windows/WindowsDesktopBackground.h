#pragma once

#include "platform/DesktopBackground.h"

namespace WindowsDesktopBackground {

// The desktop's background on Windows, `screens` in screen pixels: the wallpaper that
// SystemParametersInfoW(SPI_GETDESKWALLPAPER) names, laid out in the style of the user's desktop
// settings, over the desktop colour. Reads the picture's file: not for the user-interface
// thread.
DesktopBackground read(const QList<QRect>& screens);

// Has Qt look up its picture decoders (the JPEG one, for Windows' own wallpapers, is a plugin) on
// the calling thread, once: the user-interface thread, before any read() runs on a thread of its
// own. The lookup matches the plugins' file names with a regular expression, which must not be
// first used on a thread that ends (platform/TargetFile.h).
void lookUpPictureDecoders();

} // namespace WindowsDesktopBackground
