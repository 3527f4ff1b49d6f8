/*
 * Withholds some left presses from the box and settles them later. A focus gained by mouse is
 * noted, the next press takes the note, and a withheld press waits in m_press until a release, a
 * drag or a loss of focus ends it. Moves are withheld with it, so the box does not select by them.
 */
#include "gui/LineEditPress.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <utility>

LineEditPress::LineEditPress(QLineEdit* box, std::function<void()> dragSelection)
    : QObject(box), m_box(box), m_dragSelection(std::move(dragSelection)) {
    box->installEventFilter(this);
}

bool LineEditPress::onSelection(QPoint at) const {
    if (!m_box->hasSelectedText())
        return false;
    const int position = m_box->cursorPositionAt(at);
    const int start = m_box->selectionStart();
    // Both ends count: three characters selected from 2 take positions 2 to 5.
    return position >= start && position <= start + m_box->selectedText().size();
}

bool LineEditPress::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // Qt gives the focus to a clicked box before it hands the box the press.
        m_focusByPress = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        return false;
    case QEvent::FocusOut:
        m_focusByPress = false;
        m_press.reset();
        return false;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Taken whatever the button, so that one focus accounts for one press at most.
        const bool gaveFocus = std::exchange(m_focusByPress, false);
        if (mouse->button() != Qt::LeftButton)
            return gaveFocus;
        const QPoint at = mouse->position().toPoint();
        if (!gaveFocus && !(m_dragSelection && onSelection(at)))
            return false;
        m_press = Press{at, gaveFocus};
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_press)
            return false;
        const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - m_press->at;
        if (m_dragSelection && moved.manhattanLength() >= QApplication::startDragDistance() &&
            onSelection(m_press->at)) {
            // The drag runs until the button is released, so no release comes here after it.
            m_press.reset();
            m_dragSelection();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_press)
            return false;
        // The box never saw the press, so a click on the selection places the caret here; a press
        // that gave the focus leaves the selection whole.
        if (!m_press->gaveFocus)
            m_box->setCursorPosition(m_box->cursorPositionAt(m_press->at));
        m_press.reset();
        return true;
    default:
        return false;
    }
}
