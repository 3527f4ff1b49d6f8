// The wallpaper that a setter published on a real X server's root window, as the platform reads
// it and as the window shows it.
#include "frmMain.h"
#include "gui/DesktopBackdrop.h"
#include "platform/linux/X11RootBackground.h"
#include "platform/Platform.h"
#include "support/PublishedRootPicture.h"
#include "support/TelltalePicture.h"
#include "support/XcbCalls.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// The first two tests compare what X11RootBackground and the platform read with the picture put on
// the root window, the last two what frmMain paints. Qt Test runs the slots in the order declared,
// on one X server, so a picture still published after one test would reach the next.
class tst_x11_desktop_background : public QObject {
    Q_OBJECT
private slots:
    void readsThePublishedPicture_data();
    void readsThePublishedPicture();
    void nothingUsableIsPublished();
    void windowShowsItsPartOfThePictureWhereverItStands();
    void windowFollowsAPicturePublishedWhileItIsOpen();
};

void tst_x11_desktop_background::readsThePublishedPicture_data() {
    QTest::addColumn<QSize>("size");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QTest::newRow("the whole screen") << screen;
    // A tile smaller than the screen, which the root window repeats.
    QTest::newRow("a tile") << QSize(37, 23);
    // Of a larger pixmap the root shows only its top-left part, which is all that is read.
    QTest::newRow("larger than the screen") << screen + QSize(301, 203);
    // Narrower but taller than the screen, so width and height have to be limited separately.
    QTest::newRow("a tile taller than the screen") << QSize(37, screen.height() + 50);
}

void tst_x11_desktop_background::readsThePublishedPicture() {
    QFETCH(QSize, size);
    const QImage picture = telltalePicture(size);
    PublishedRootPicture published(picture);
    QVERIFY(published.isPublished());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The smaller of the two widths and of the two heights: on a 1920x1080 screen a 37x1130
    // picture is expected as 37x1080, and a 37x23 tile whole, not repeated.
    const QImage shown = picture.copy(QRect(QPoint(0, 0), size.boundedTo(screen.size())));
    QCOMPARE(X11RootBackground::read(qtXcbConnection(), 0), shown);

    const DesktopBackground background = ThisSystem::createPlatform()->desktopBackground({screen});
    QCOMPARE(background.picture, shown);
    QCOMPARE(background.origin, QPoint(0, 0));
}

// Each case must give a null image. The first needs a root window with nothing published, so it
// has to come before the stale id.
void tst_x11_desktop_background::nothingUsableIsPublished() {
    QVERIFY(X11RootBackground::read(qtXcbConnection(), 0).isNull());
    QVERIFY(PublishedRootPicture::publishStaleId());
    QVERIFY(X11RootBackground::read(qtXcbConnection(), 0).isNull());
    QVERIFY(X11RootBackground::read(qtXcbConnection(), 99).isNull());
    QVERIFY(X11RootBackground::read(nullptr, 0).isNull());
}

// The picture is as large as the screen, so a point of the window shows the picture's pixel at the
// same global position: with the window at (613, 41), its point (138, 0) shows pixel (751, 41).
void tst_x11_desktop_background::windowShowsItsPartOfThePictureWhereverItStands() {
    const QImage picture = telltalePicture(QGuiApplication::primaryScreen()->geometry().size());
    PublishedRootPicture published(picture);
    frmMain window;
    auto* backdrop = window.findChild<DesktopBackdrop*>();
    QVERIFY(backdrop);
    // Connected before the window is shown, so that an early signal is counted too.
    QSignalSpy loaded(backdrop, &DesktopBackdrop::loaded);
    window.move(100, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The signal may have come while the exposure was awaited; wait() sees only new ones and would
    // then time out.
    QVERIFY(loaded.count() == 1 || loaded.wait(20000));

    for (const QPoint& place : {QPoint(100, 200), QPoint(613, 41)}) {
        window.move(place);
        // The X server moves the window asynchronously, so the position is polled before the
        // pixels are compared.
        QTRY_COMPARE(window.mapToGlobal(QPoint(0, 0)), place);
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Above the boxes, right of the panel; and right of the buttons.
        for (const QPoint& at : {QPoint(138, 0), QPoint(300, 5), QPoint(456, 76), QPoint(450, 30)})
            QCOMPARE(QColor(shown.pixel(at)), QColor(picture.pixel(place + at)));
    }
}

void tst_x11_desktop_background::windowFollowsAPicturePublishedWhileItIsOpen() {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QImage first = telltalePicture(screen);
    const PublishedRootPicture published(first);
    frmMain window;
    auto* backdrop = window.findChild<DesktopBackdrop*>();
    QSignalSpy loaded(backdrop, &DesktopBackdrop::loaded);
    window.move(100, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(loaded.count() == 1 || loaded.wait(20000));
    const QPoint at(300, 5);
    // Grabs the window anew at each call, so the retries below see later repaints.
    const auto shown = [&] {
        return QColor(window.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at));
    };
    QCOMPARE(shown(), QColor(first.pixel(window.mapToGlobal(at))));

    // A setter publishes another picture; nothing else happens to the window.
    QImage second = first.mirrored(true, true);
    // Were both pixels alike, the last check would pass with the old picture still shown.
    QVERIFY(second.pixel(window.mapToGlobal(at)) != first.pixel(window.mapToGlobal(at)));
    const PublishedRootPicture republished(second);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QColor(second.pixel(window.mapToGlobal(at))), 20000);
}

QTEST_MAIN(tst_x11_desktop_background)
#include "tst_x11_desktop_background.moc"
