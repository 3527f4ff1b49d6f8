#pragma once
// The X server's clock, which stamps every input event that it delivers.

#include <optional>
#include <QtGlobal>

// The server's time now, in its milliseconds, read through a connection of its own to the
// display that $DISPLAY names; none when there is no such display.
std::optional<quint32> readX11ServerTime();
