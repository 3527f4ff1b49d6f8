#pragma once
// The picture that a wallpaper setter published on an X11 root window.

#include <QImage>

struct xcb_connection_t;

namespace X11RootBackground {

// The root window's background pixmap as published in _XROOTPMAP_ID or ESETROOT_PMAP_ID, in
// screen pixels from the root's top-left corner, no larger than the root window: what the screen
// can show of it. Null when none is published, the pixmap is gone or its pixel format is not a
// true-colour one.
QImage read(xcb_connection_t* connection, int screenNumber);

// The root window's properties that publish the picture, in the order they are read.
inline constexpr const char* PictureProperties[] = {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"};

// The number of the screen that $DISPLAY names, which the toolkit's connection opened.
int displayScreen();

} // namespace X11RootBackground
