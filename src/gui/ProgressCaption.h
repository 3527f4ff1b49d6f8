#pragma once
// How a progress caption begins in the title bar the window gets.

#include <QString>

class QWidget;

// The resting caption, or only its first word where the toolkit draws the window's title bar
// itself (Qt on a Wayland compositor that offers no decorations of its own, as weston): Qt 6.4's
// bar centres the caption over the whole window and cuts it at its buttons, so that a caption
// that counts hundreds of megabytes loses its counts. Before the window is shown it is not
// known who draws the bar, and the whole caption is given.
QString progressCaptionStart(const QWidget& window, const QString& restingCaption);
