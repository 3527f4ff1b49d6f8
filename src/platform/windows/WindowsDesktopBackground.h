#pragma once

#include "platform/DesktopBackground.h"

namespace WindowsDesktopBackground {

// The desktop's background on Windows, `screens` in screen pixels: the wallpaper that
// SystemParametersInfoW(SPI_GETDESKWALLPAPER) names, laid out in the style of the user's desktop
// settings, over the desktop colour. Reads the picture's file: not for the user-interface
// thread.
DesktopBackground read(const QList<QRect>& screens);

} // namespace WindowsDesktopBackground
