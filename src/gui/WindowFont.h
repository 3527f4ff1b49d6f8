#pragma once

#include <QFont>

// The font of the window and every control: Tahoma, 9 point, regular. Qt finds the glyphs by
// Unicode, so the Cyrillic captions need no character set of their own; Tahoma has them. The
// Tahoma of Debian's fonts-wine, which the system's font list leaves out, is added for the
// program; without any Tahoma the system's sans-serif shows.
QFont windowFont();
