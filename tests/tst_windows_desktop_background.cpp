// The desktop behind the window on Windows: the wallpaper of the desktop's settings, laid out in
// their style over the desktop colour. The test sets a wallpaper of its own, so it runs only in
// the Wine prefix of the tests, never on a person's desktop. (PaintDesktop, which Windows
// offers for this, paints no wallpaper under Wine, and into a memory context only white.)
#include "platform/Platform.h"
#include "support/WindowsFileAttributes.h"

#include <cstdlib>
#include <functional>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <thread>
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

// The desktop's wallpaper and style as they were, put back at the end of a test.
class KeptWallpaper {
public:
    KeptWallpaper()
        : m_path(wallpaper()), m_style(m_desktop.value(QStringLiteral("WallpaperStyle"))),
          m_tile(m_desktop.value(QStringLiteral("TileWallpaper"))) {}
    ~KeptWallpaper() {
        setWallpaper(m_path);
        m_desktop.setValue(QStringLiteral("WallpaperStyle"), m_style);
        m_desktop.setValue(QStringLiteral("TileWallpaper"), m_tile);
    }
    KeptWallpaper(const KeptWallpaper&) = delete;
    KeptWallpaper& operator=(const KeptWallpaper&) = delete;

    // The picture at `path` in the style that the desktop settings' values give.
    bool set(const QString& path, const QString& style, const QString& tile) {
        m_desktop.setValue(QStringLiteral("WallpaperStyle"), style);
        m_desktop.setValue(QStringLiteral("TileWallpaper"), tile);
        m_desktop.sync();
        return setWallpaper(path);
    }

private:
    QSettings m_desktop{DesktopKey, QSettings::NativeFormat};
    QString m_path;
    QVariant m_style;
    QVariant m_tile;
};

QColor desktopColour() {
    const COLORREF colour = GetSysColor(COLOR_DESKTOP);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A JPEG's colours come back a step or two off.
bool closeTo(const QColor& colour, const QColor& expected) {
    return std::abs(colour.red() - expected.red()) <= 8 &&
           std::abs(colour.green() - expected.green()) <= 8 &&
           std::abs(colour.blue() - expected.blue()) <= 8;
}

} // namespace

class tst_windows_desktop_background : public QObject {
    Q_OBJECT
private slots:
    // First: nothing before it may have used Qt's picture plugins on this thread.
    void jpegWallpaperOnTheReadsOwnThread_data();
    void jpegWallpaperOnTheReadsOwnThread();
    void wallpaperInTheDesktopStyle_data();
    void wallpaperInTheDesktopStyle();
    void anotherWallpaperIsTold();
};

void tst_windows_desktop_background::jpegWallpaperOnTheReadsOwnThread_data() {
    QTest::addColumn<QString>("name");
    // Windows' own wallpapers are JPEG files, and so is the copy that Windows keeps of the
    // wallpaper, without a suffix.
    QTest::newRow("img0.jpg") << "img0.jpg";
    QTest::newRow("TranscodedWallpaper") << "TranscodedWallpaper";
}

// The window reads the background on a thread of its own, which ends after the read: the JPEG
// decoder is a plugin of Qt's, which Qt must have looked up on the user-interface thread.
void tst_windows_desktop_background::jpegWallpaperOnTheReadsOwnThread() {
    QFETCH(QString, name);
    if (!underWine())
        QSKIP("Sets the desktop's wallpaper: only in the Wine prefix of the tests");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // 16 x 16 pixels, the left half red, the right half blue: copied as it is, since writing a
    // JPEG through Qt would look its plugins up on this thread first.
    const QString path = folder.filePath(name);
    QVERIFY(QFile::copy(QStringLiteral(":/wallpapers/wallpaper.jpg"), path));

    KeptWallpaper kept;
    QVERIFY(kept.set(path, QStringLiteral("0"), QStringLiteral("1")));

    const std::function<DesktopBackground()> read =
        Platform::instance().desktopBackgroundRead({QRect(0, 0, 32, 16)});
    DesktopBackground background;
    std::thread([&] { background = read(); }).join();
    QCOMPARE(background.picture.size(), QSize(32, 16));
    for (const int x : {2, 20})
        QVERIFY2(closeTo(background.picture.pixelColor(x, 8), Qt::red),
                 qPrintable(background.picture.pixelColor(x, 8).name()));
    for (const int x : {12, 28})
        QVERIFY2(closeTo(background.picture.pixelColor(x, 8), Qt::blue),
                 qPrintable(background.picture.pixelColor(x, 8).name()));
}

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

    KeptWallpaper kept;
    QVERIFY(kept.set(path, style, tile));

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
