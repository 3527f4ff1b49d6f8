#pragma once

#include "platform/DesktopBackground.h"

#include <memory>
#include <QObject>

class QPainter;
class QRect;
class QWidget;

// The desktop's background behind a window, as if the desktop showed through it. It is read when
// the window is first painted, again whenever the desktop tells of another wallpaper and when
// the window is activated, each time away from the user-interface thread so that nothing slow
// keeps the window from showing; until it has come, the window's own colour shows. Moving the
// window repaints it for its new place.
class DesktopBackdrop : public QObject {
    Q_OBJECT
public:
    explicit DesktopBackdrop(QWidget* window);
    // Never waits: a read still running goes on by itself and delivers to nobody.
    ~DesktopBackdrop() override;

    // Paints the background within `area` of the window (its own coordinates).
    void paint(QPainter& painter, const QRect& area);

    // Some read of a backdrop has not ended yet: the program is not to wait for it when it ends.
    static bool readsRunning();
signals:
    // The background has been read, whether or not the desktop has a picture.
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the background anew; a read that runs already is followed by one more.
    void readAgain();
    void startReading();
    void take(DesktopBackground background);

    QWidget* m_window;
    DesktopBackground m_background;
    std::unique_ptr<QObject> m_follower;
    bool m_started = false;
    bool m_reading = false;
    bool m_readAgain = false;
};
