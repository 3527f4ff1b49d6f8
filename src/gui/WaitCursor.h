#pragma once
// The window system's wait cursor, made before the first busy state needs it.

class QWidget;

// On X11 Qt makes a cursor shape the first time a window of a screen takes it, and keeps it for
// that screen: for the wait cursor libXcursor reads the theme's animated one, which held up the
// first download by 3-4 ms. Here a child window of `window`, never mapped and so never seen,
// takes it instead. Wayland's cursors come with the theme that the pointer's first entry loads,
// Windows' from the system: neither needs it, and nothing is done there.
void readyWaitCursor(QWidget* window);
