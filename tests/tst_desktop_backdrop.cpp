// When the window reads the desktop's background: at its first paint, again when it is activated,
// and never so that anything waits for a read.
#include "frmMain.h"
#include "gui/DesktopBackdrop.h"
#include "support/RecordingPlatform.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QSignalSpy>
#include <QTest>

namespace {

// A desktop whose background is one colour, read on the reader's thread; a read can be held until
// the test lets it go on. What the reads share outlives the platform.
class ColourDesktop : public RecordingPlatform {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        QColor colour = Qt::red;
        bool holding = false;
        int reads = 0;
        int waiting = 0;
    };

    std::function<DesktopBackground()> desktopBackgroundRead(const QList<QRect>&) override {
        return [shared = shared] {
            std::unique_lock lock(shared->mutex);
            ++shared->reads;
            ++shared->waiting;
            shared->wake.notify_all();
            shared->wake.wait(lock, [&] { return !shared->holding; });
            --shared->waiting;
            DesktopBackground background;
            background.colour = shared->colour;
            return background;
        };
    }

    void hold(bool holding) {
        std::lock_guard lock(shared->mutex);
        shared->holding = holding;
        shared->wake.notify_all();
    }
    void setColour(const QColor& colour) {
        std::lock_guard lock(shared->mutex);
        shared->colour = colour;
    }
    int reads() const {
        std::lock_guard lock(shared->mutex);
        return shared->reads;
    }
    int waiting() const {
        std::lock_guard lock(shared->mutex);
        return shared->waiting;
    }

    const std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

QColor shownColour(QWidget& window) {
    // Right of the panel, above the boxes.
    return window.grab().toImage().pixelColor(300, 4);
}

} // namespace

class tst_desktop_backdrop : public QObject {
    Q_OBJECT
private slots:
    void theWindowsEndNeverWaitsForARead();
    void activationReadsTheBackgroundAgain();
};

void tst_desktop_backdrop::theWindowsEndNeverWaitsForARead() {
    ColourDesktop desktop;
    desktop.hold(true);
    auto window = std::make_unique<frmMain>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(desktop.waiting(), 1);
    QVERIFY(DesktopBackdrop::readsRunning());
    // A read that never ends, as on a FIFO: the window goes all the same.
    window.reset();
    QCOMPARE(desktop.waiting(), 1);
    desktop.hold(false);
    QTRY_VERIFY(!DesktopBackdrop::readsRunning());
}

void tst_desktop_backdrop::activationReadsTheBackgroundAgain() {
    ColourDesktop desktop;
    frmMain window;
    auto* backdrop = window.findChild<DesktopBackdrop*>();
    QSignalSpy loaded(backdrop, &DesktopBackdrop::loaded);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(loaded.count(), 1);
    QCOMPARE(shownColour(window), QColor(Qt::red));

    // Another wallpaper is set in another program, and the person comes back to the window.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    desktop.setColour(Qt::blue);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(loaded.count(), 2);
    QCOMPARE(desktop.reads(), 2);
    QCOMPARE(shownColour(window), QColor(Qt::blue));
}

QTEST_MAIN(tst_desktop_backdrop)
#include "tst_desktop_backdrop.moc"
