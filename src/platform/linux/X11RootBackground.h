#pragma once
// The picture that a wallpaper setter published on an X11 root window.

#include <QImage>

struct xcb_connection_t;

// The root window's background pixmap as published in _XROOTPMAP_ID or ESETROOT_PMAP_ID, in
// screen pixels from the root's top-left corner; null when none is published, the pixmap is gone
// or its pixel format is not a true-colour one.
QImage readX11RootBackground(xcb_connection_t* connection, int screenNumber);
