#pragma once
// Keys as the window's handlers see them: a key code and a shift state.

#include <QtGlobal>

class QKeyEvent;

namespace KeyCodes {
constexpr qint16 Enter = 13;
constexpr qint16 Escape = 27;
constexpr qint16 F1 = 112;

// Sum of the modifiers held: 1 Shift, 2 Ctrl, 4 Alt.
constexpr qint16 ShiftMask = 1;
constexpr qint16 CtrlMask = 2;
constexpr qint16 AltMask = 4;

// The key code of a key press: the codes above, ASCII for letters and digits, 0 for the rest.
qint16 keyCode(const QKeyEvent& event);
qint16 shiftState(const QKeyEvent& event);
} // namespace KeyCodes
