/*
 * Turns a Qt key event into a plain number for the key and a separate sum for its modifiers.
 */
#include "gui/KeyCodes.h"

#include <QKeyEvent>

qint16 KeyCodes::keyCode(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Enter;
    case Qt::Key_Escape:
        return Escape;
    default:
        break;
    }
    // Qt numbers these keys in sequence: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<qint16>(F1 + (key - Qt::Key_F1));
    // Qt's values here are ASCII capitals, so A gives 65 with or without Shift.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<qint16>(key);
    return 0;
}

qint16 KeyCodes::shiftState(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    qint16 state = 0;
    if (modifiers & Qt::ShiftModifier)
        state += ShiftMask;
    if (modifiers & Qt::ControlModifier)
        state += CtrlMask;
    if (modifiers & Qt::AltModifier)
        state += AltMask;
    return state;
}
