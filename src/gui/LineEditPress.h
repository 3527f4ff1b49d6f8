#pragma once

#include <functional>
#include <optional>
#include <QObject>
#include <QPoint>

class QLineEdit;

// The mouse on a line edit whose focus handler selects its whole text. The press that gives the
// box the focus keeps that selection instead of placing the caret. Where the box can be dragged
// from, a press on the selection and a move start the drag; a click there without moving places
// the caret. Elsewhere the box handles the mouse as usual, selecting included.
class LineEditPress : public QObject {
public:
    // Installs itself on the box, which owns it; `dragSelection` runs the drag, none when empty.
    explicit LineEditPress(QLineEdit* box, std::function<void()> dragSelection = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPoint at;
        bool gaveFocus = false;
    };

    bool onSelection(QPoint at) const;

    QLineEdit* m_box;
    std::function<void()> m_dragSelection;
    // The focus came with a mouse press, which is still to arrive.
    bool m_focusByPress = false;
    // A press that the box does not see, until its release or the drag it started.
    std::optional<Press> m_press;
};
