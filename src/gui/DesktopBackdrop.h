#pragma once

#include "platform/DesktopBackground.h"

#include <memory>
#include <QObject>

class QPainter;
class QRect;
class QThread;
class QWidget;

// The desktop's background behind a window, as if the desktop showed through it. It is read once,
// when the window is first painted, away from the user-interface thread so that nothing slow
// keeps the window from showing; until it has come, the window's own colour shows. Moving the
// window repaints it for its new place.
class DesktopBackdrop : public QObject {
    Q_OBJECT
public:
    explicit DesktopBackdrop(QWidget* window);
    // Waits for a read still running.
    ~DesktopBackdrop() override;

    // Paints the background within `area` of the window (its own coordinates).
    void paint(QPainter& painter, const QRect& area);
signals:
    // The background has been read, whether or not the desktop has a picture.
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startReading();

    QWidget* m_window;
    DesktopBackground m_background;
    QThread* m_reader = nullptr;
};
