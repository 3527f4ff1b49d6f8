#pragma once

#include "platform/DesktopBackground.h"

// The desktop's background on this Linux desktop, `screens` in screen pixels. Reads files and
// runs the desktop's settings tool: not for the user-interface thread.
DesktopBackground readLinuxDesktopBackground(const QList<QRect>& screens);
