#pragma once

#include "platform/DesktopBackground.h"

namespace LinuxDesktopBackground {

// The desktop's background on this Linux desktop, `screens` in screen pixels. Reads files and
// runs the desktop's settings tool: not for the user-interface thread.
DesktopBackground read(const QList<QRect>& screens);

} // namespace LinuxDesktopBackground
