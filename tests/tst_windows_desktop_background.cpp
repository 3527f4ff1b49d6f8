// The desktop behind the window on Windows: the wallpaper of the desktop's settings, laid out in
// their style over the desktop colour. The test sets a wallpaper of its own, so it runs only in
// the Wine prefix of the tests, never on a person's desktop. (PaintDesktop, which Windows
// offers for this, paints no wallpaper under Wine, and into a memory context only white.)
#include "platform/Platform.h"
#include "support/WindowsFileAttributes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <windows.h>

namespace {

const QString DesktopKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");

QString wallpaper() {
    wchar_t path[MAX_PATH + 1] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH + 1, path, 0);
    return QString::fromWCharArray(path);
}

bool setWallpaper(const QString& path) {
    std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, native.data(), SPIF_UPDATEINIFILE);
}

QColor desktopColour() {
    const COLORREF colour = GetSysColor(COLOR_DESKTOP);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

} // namespace

class tst_windows_desktop_background : public QObject {
    Q_OBJECT
private slots:
    void wallpaperInTheDesktopStyle_data();
    void wallpaperInTheDesktopStyle();
    void anotherWallpaperIsTold();
};

void tst_windows_desktop_background::wallpaperInTheDesktopStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("tile");
    // Where the 2 x 2 picture's red top-left pixel shows on an 8 x 8 screen, and a place where
    // only the desktop colour does (none: -1).
    QTest::addColumn<QList<QPoint>>("red");
    QTest::addColumn<QPoint>("colourOnly");
    QTest::newRow("tiled") << "0"
                           << "1" << QList<QPoint>{{0, 0}, {2, 0}, {6, 6}} << QPoint(-1, -1);
    QTest::newRow("centred") << "0"
                             << "0" << QList<QPoint>{{3, 3}} << QPoint(0, 0);
    QTest::newRow("stretched") << "2"
                               << "0" << QList<QPoint>{{0, 0}, {1, 1}} << QPoint(-1, -1);
}

void tst_windows_desktop_background::wallpaperInTheDesktopStyle() {
    QFETCH(QString, style);
    QFETCH(QString, tile);
    QFETCH(QList<QPoint>, red);
    QFETCH(QPoint, colourOnly);
    if (!underWine())
        QSKIP("Sets the desktop's wallpaper: only in the Wine prefix of the tests");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::yellow);
    const QString path = folder.filePath(QStringLiteral("wallpaper.bmp"));
    QVERIFY(picture.save(path));

    QSettings desktop(DesktopKey, QSettings::NativeFormat);
    const QString previous = wallpaper();
    const QVariant previousStyle = desktop.value(QStringLiteral("WallpaperStyle"));
    const QVariant previousTile = desktop.value(QStringLiteral("TileWallpaper"));
    const auto restore = qScopeGuard([&] {
        setWallpaper(previous);
        desktop.setValue(QStringLiteral("WallpaperStyle"), previousStyle);
        desktop.setValue(QStringLiteral("TileWallpaper"), previousTile);
    });
    desktop.setValue(QStringLiteral("WallpaperStyle"), style);
    desktop.setValue(QStringLiteral("TileWallpaper"), tile);
    desktop.sync();
    QVERIFY(setWallpaper(path));

    const DesktopBackground background =
        Platform::instance().desktopBackground({QRect(0, 0, 8, 8)});
    QCOMPARE(background.origin, QPoint(0, 0));
    QCOMPARE(background.picture.size(), QSize(8, 8));
    QCOMPARE(background.colour, desktopColour());
    for (const QPoint& place : red)
        QCOMPARE(background.picture.pixelColor(place), QColor(Qt::red));
    if (colourOnly.x() >= 0)
        QCOMPARE(background.picture.pixelColor(colourOnly), desktopColour());
}

// Windows tells the program's windows of another wallpaper; the follower tells once for all of
// them, after the system's message.
void tst_windows_desktop_background::anotherWallpaperIsTold() {
    if (!underWine())
        QSKIP("Sets the desktop's wallpaper: only in the Wine prefix of the tests");
    if (QGuiApplication::platformName() != QStringLiteral("windows"))
        QSKIP("Needs windows of Windows' own window system");
    // Wine hands windows their messages only where it has an X display to put them on.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("Wine has no X display here, and without one it tells windows nothing");
    QWindow window;
    window.create();
    QWindow other;
    other.create();
    int told = 0;
    const std::unique_ptr<QObject> follower =
        Platform::instance().followDesktopBackground([&told] { ++told; });
    QVERIFY(follower);

    const QString previous = wallpaper();
    const auto restore = qScopeGuard([&] { setWallpaper(previous); });
    std::wstring none;
    QVERIFY(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, none.data(),
                                  SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
    QTRY_COMPARE(told, 1);
    QTest::qWait(200);
    QCOMPARE(told, 1);
}

QTEST_MAIN(tst_windows_desktop_background)
#include "tst_windows_desktop_background.moc"
