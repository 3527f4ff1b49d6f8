// How a desktop's configured wallpaper is found in its settings and laid out on the screens.
#include "platform/DesktopBackground.h"
#include "platform/linux/DesktopWallpaperSettings.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using DesktopWallpaperSettings::gnomeWallpaper;
using DesktopWallpaperSettings::plasmaWallpapers;
using DesktopWallpaperSettings::wallpaperPictureFile;

// QTest keeps each table cell by its meta type, so this lets addColumn, the rows and QFETCH carry
// a WallpaperPlacement.
Q_DECLARE_METATYPE(WallpaperPlacement)

namespace {

// Green is the background colour in most tests and does not occur in the sample picture, so a
// green pixel means that no picture was drawn there. Red, blue and white tell which part of the
// picture landed on a pixel.
const QColor Green(0, 160, 0);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor White(255, 255, 255);

// 20 x 20: the top quarter red; below it the left half blue and the right half white.
QImage samplePicture() {
    QImage picture(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, y < 5 ? Red : x < 10 ? Blue : White);
    }
    return picture;
}

// One expected pixel. The point counts from the composed picture's top left corner, not in desktop
// coordinates; the two differ when a screen lies left of or above zero.
struct Probe {
    QPoint at;
    QColor colour;
};

// A single colour keeps the expected pixel independent of how the picture is scaled or cropped.
// The path is handed back so that a caller can create the file and name it in one expression.
QString solidPicture(const QString& path, const QColor& colour) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path);
    return path;
}

// QVERIFY leaves a function with a bare return, so this helper has to return void. On a failed
// open it records the failure but returns only to its caller, which carries on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    // WriteOnly truncates, so a later row of the same test replaces the whole content. Leaving the
    // function closes the file, which flushes it before anything else reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// QTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for the slot of the same name without the ending, which then runs once for each row.
class tst_desktop_wallpaper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placement_data();
    void placement();
    void spannedCoversAllScreensTogether();
    void eachScreenHasItsOwnWallpaper();
    void gradientColours_data();
    void gradientColours();
    void unreadablePictureLeavesTheColour();
    void gnomeSettings_data();
    void gnomeSettings();
    void plasmaSettings();
    void pictureFileBehindAWallpaperPath();
    void runningDesktopsSettings_data();
    void runningDesktopsSettings();
    void followsTheDesktopsSettings_data();
    void followsTheDesktopsSettings();

private:
    // Shared by the tests of one run and deleted with the object. Files written by one test are
    // still there in the next, so tests need different names unless they mean to overwrite.
    QTemporaryDir m_dir;
    // Set by initTestCase, which QTest runs before the tests; if it fails, they are not run.
    QString m_picturePath;
};

void tst_desktop_wallpaper::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_picturePath = m_dir.filePath(QStringLiteral("picture.png"));
    // PNG is lossless, so the tests can compare exact colours after loading the picture again.
    QVERIFY(samplePicture().save(m_picturePath));
}

void tst_desktop_wallpaper::placement_data() {
    // One 40 x 10 screen, the 20 x 20 picture, a green background colour.
    QTest::addColumn<WallpaperPlacement>("placement");
    // The column names and types have to match those that placement() fetches.
    QTest::addColumn<QList<Probe>>("probes");
    QTest::newRow("none") << WallpaperPlacement::None
                          << QList<Probe>{{{5, 5}, Green}, {{30, 2}, Green}};
    // Tiles repeat every 20 pixels from the top left corner: (22, 2) is picture pixel (2, 2), red,
    // and (32, 7) is (12, 7), white.
    QTest::newRow("tiled") << WallpaperPlacement::Tiled
                           << QList<Probe>{
                                  {{2, 2}, Red}, {{22, 2}, Red}, {{2, 7}, Blue}, {{32, 7}, White}};
    // Unscaled, the picture starts at x = (40 - 20) / 2 = 10 and y = (10 - 20) / 2 = -5. Its red
    // rows 0 to 4 are therefore cut off: (12, 2) shows picture pixel (2, 7), blue. Columns 0 to 9
    // and 30 to 39 stay green.
    QTest::newRow("centred") << WallpaperPlacement::Centred
                             << QList<Probe>{{{5, 5}, Green},
                                             {{12, 2}, Blue},
                                             {{25, 2}, White},
                                             {{35, 5}, Green}};
    // The whole picture has to fit the height of 10, so it shrinks to 10 x 10 and covers columns
    // 15 to 24. Screen pixel (16, 8) comes from about (2, 16), blue, and (23, 8) from about (16,
    // 16), white.
    QTest::newRow("scaled") << WallpaperPlacement::Scaled
                            << QList<Probe>{{{5, 5}, Green},
                                            {{16, 0}, Red},
                                            {{16, 8}, Blue},
                                            {{23, 8}, White},
                                            {{35, 5}, Green}};
    // Width is doubled and height halved, without regard to the aspect ratio. The red quarter
    // shrinks to the top 2.5 rows, so the probes use rows 0 and 8, away from the blended edge.
    QTest::newRow("stretched") << WallpaperPlacement::Stretched
                               << QList<Probe>{{{20, 0}, Red}, {{5, 8}, Blue}, {{35, 8}, White}};
    // To cover the width of 40 the picture grows to 40 x 40, and 15 rows are cut off above and
    // below. Red fills only the first 10 of those rows, so even screen row 0 is blue.
    QTest::newRow("zoomed") << WallpaperPlacement::Zoomed
                            << QList<Probe>{{{5, 0}, Blue}, {{5, 5}, Blue}, {{35, 5}, White}};
}

void tst_desktop_wallpaper::placement() {
    QFETCH(WallpaperPlacement, placement);
    QFETCH(QList<Probe>, probes);
    // The arguments are the screens' rectangles and one wallpaper for each: picture, placement and
    // colour. Giving just Green leaves the second colour and the shading at their defaults.
    const DesktopBackground background =
        composeDesktopBackground({QRect(0, 0, 40, 10)}, {{m_picturePath, placement, {Green}}});
    QCOMPARE(background.picture.size(), QSize(40, 10));
    QCOMPARE(background.colour, Green);
    for (const Probe& probe : probes)
        QCOMPARE(background.picture.pixelColor(probe.at), probe.colour);
}

void tst_desktop_wallpaper::spannedCoversAllScreensTogether() {
    // Side by side, the desktop 40 x 10 from (-20, 0): spanned, the picture is zoomed over both,
    // so the right screen's left part shows the picture's right half.
    const QList<QRect> screens{QRect(-20, 0, 20, 10), QRect(0, 0, 20, 10)};
    // The desktop is 40 wide, so the picture is doubled: column 25 comes from picture column 12,
    // white, and column 5 from column 2, blue.
    const DesktopBackground spanned =
        composeDesktopBackground(screens, {{m_picturePath, WallpaperPlacement::Spanned, {Green}}});
    // The origin is the top left corner of all screens together. Desktop point (5, 5) on the right
    // screen is therefore pixel (25, 5) of the composed picture.
    QCOMPARE(spanned.origin, QPoint(-20, 0));
    QCOMPARE(spanned.picture.pixelColor(25, 5), White);
    QCOMPARE(spanned.picture.pixelColor(5, 5), Blue);
    // The contrast to spanning: zoomed, each 20 x 10 screen gets the picture at its own size.
    // Column 25 is the right screen's column 5, which is in the blue half.
    const DesktopBackground each =
        composeDesktopBackground(screens, {{m_picturePath, WallpaperPlacement::Zoomed, {Green}}});
    QCOMPARE(each.picture.pixelColor(25, 5), Blue);
}

void tst_desktop_wallpaper::eachScreenHasItsOwnWallpaper() {
    // The last wallpaper serves the screens beyond the list; a gap between screens is the first
    // screen's colour.
    const QList<QRect> screens{QRect(0, 0, 10, 10), QRect(10, 0, 10, 10), QRect(30, 0, 10, 10)};
    // Two wallpapers for three screens. Their colours differ so that the gap shows whose colour
    // fills it: green from the first, not blue from the last.
    const DesktopBackground background =
        composeDesktopBackground(screens, {{QString(), WallpaperPlacement::None, {Green}},
                                           {m_picturePath, WallpaperPlacement::Stretched, {Blue}}});
    // The size is that of the rectangle around all screens, so the gap from x = 20 to 29 counts:
    // 40 wide, though the screens add up to 30.
    QCOMPARE(background.picture.size(), QSize(40, 10));
    QCOMPARE(background.picture.pixelColor(5, 5), Green);
    // Stretched from 20 x 20 to 10 x 10, the red part covers the top 2.5 rows, so row 1 is clear
    // of its edge.
    QCOMPARE(background.picture.pixelColor(15, 1), Red);
    QCOMPARE(background.picture.pixelColor(25, 5), Green);
    QCOMPARE(background.picture.pixelColor(35, 1), Red);
}

// Each row names the pixel where the first colour, black, begins and the one where the second,
// white, ends. Both points are on the outermost column or row of the 40 x 10 screen.
void tst_desktop_wallpaper::gradientColours_data() {
    QTest::addColumn<WallpaperColour::Shading>("shading");
    QTest::addColumn<QPoint>("darkEnd");
    QTest::addColumn<QPoint>("lightEnd");
    QTest::newRow("horizontal") << WallpaperColour::Shading::Horizontal << QPoint(0, 5)
                                << QPoint(39, 5);
    QTest::newRow("vertical") << WallpaperColour::Shading::Vertical << QPoint(20, 0)
                              << QPoint(20, 9);
}

void tst_desktop_wallpaper::gradientColours() {
    QFETCH(WallpaperColour::Shading, shading);
    QFETCH(QPoint, darkEnd);
    QFETCH(QPoint, lightEnd);
    const DesktopBackground background = composeDesktopBackground(
        {QRect(0, 0, 40, 10)},
        {{QString(), WallpaperPlacement::None, {Qt::black, White, shading}}});
    // The limits leave room for how the gradient is sampled. Over 10 rows one step is about 255 /
    // 10 = 25 levels, so the outermost rows need not be pure black and white.
    QVERIFY(background.picture.pixelColor(darkEnd).lightness() < 40);
    QVERIFY(background.picture.pixelColor(lightEnd).lightness() > 215);
}

void tst_desktop_wallpaper::unreadablePictureLeavesTheColour() {
    const DesktopBackground background = composeDesktopBackground(
        {QRect(0, 0, 8, 8)},
        {{m_dir.filePath(QStringLiteral("missing.jpg")), WallpaperPlacement::Zoomed, {Green}}});
    QCOMPARE(background.picture.pixelColor(4, 4), Green);
    // Without any wallpaper there is no colour to fall back on either, so the result is a null
    // picture rather than a filled one.
    QVERIFY(composeDesktopBackground({QRect(0, 0, 8, 8)}, {}).picture.isNull());
}

void tst_desktop_wallpaper::gnomeSettings_data() {
    QTest::addColumn<QString>("listing");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<WallpaperPlacement>("placement");
    QTest::addColumn<QColor>("primary");
    QTest::addColumn<WallpaperColour::Shading>("shading");

    // Each line holds schema, key and value, with strings in quotes. The listing also covers
    // percent encoding (a%20b becomes "a b") and an unquoted value of a key that has nothing to do
    // with the wallpaper.
    const QString gnome = QStringLiteral(
        "org.gnome.desktop.background picture-uri 'file:///usr/share/backgrounds/a%20b.jpg'\n"
        "org.gnome.desktop.background picture-uri-dark 'file:///usr/share/backgrounds/night.jpg'\n"
        "org.gnome.desktop.background picture-options 'centered'\n"
        "org.gnome.desktop.background primary-color '#102030'\n"
        "org.gnome.desktop.background secondary-color '#ffffff'\n"
        "org.gnome.desktop.background color-shading-type 'vertical'\n"
        "org.gnome.desktop.background show-desktop-icons false\n");
    QTest::newRow("gnome light") << gnome << false
                                 << QStringLiteral("/usr/share/backgrounds/a b.jpg")
                                 << WallpaperPlacement::Centred << QColor(0x10, 0x20, 0x30)
                                 << WallpaperColour::Shading::Vertical;
    // Same listing as the row above; the flag alone switches from picture-uri to picture-uri-dark.
    QTest::newRow("gnome dark") << gnome << true
                                << QStringLiteral("/usr/share/backgrounds/night.jpg")
                                << WallpaperPlacement::Centred << QColor(0x10, 0x20, 0x30)
                                << WallpaperColour::Shading::Vertical;
    // MATE stores a plain path, not a URL. The value is in double quotes because it contains an
    // apostrophe, which must not end it. Dark is asked for, but the listing has no dark picture,
    // so the ordinary one is used.
    QTest::newRow("mate file name, quote in it")
        << QStringLiteral("org.mate.background picture-filename \"/home/u/Bob's.png\"\n"
                          "org.mate.background picture-options 'spanned'\n"
                          "org.mate.background primary-color 'black'\n")
        << true << QStringLiteral("/home/u/Bob's.png") << WallpaperPlacement::Spanned
        << QColor(Qt::black) << WallpaperColour::Shading::Solid;
    // An empty URI gives an empty path. Keys that are absent leave the placement zoomed, the
    // colour invalid and the shading solid.
    QTest::newRow("defaults") << QStringLiteral("org.gnome.desktop.background picture-uri ''\n")
                              << false << QString() << WallpaperPlacement::Zoomed << QColor()
                              << WallpaperColour::Shading::Solid;
}

void tst_desktop_wallpaper::gnomeSettings() {
    QFETCH(QString, listing);
    QFETCH(bool, dark);
    QFETCH(QString, picture);
    QFETCH(WallpaperPlacement, placement);
    QFETCH(QColor, primary);
    QFETCH(WallpaperColour::Shading, shading);
    const ScreenWallpaper wallpaper = gnomeWallpaper(listing, dark);
    QCOMPARE(wallpaper.picturePath, picture);
    QCOMPARE(wallpaper.placement, placement);
    QCOMPARE(wallpaper.colour.first, primary);
    QCOMPARE(wallpaper.colour.shading, shading);
}

void tst_desktop_wallpaper::plasmaSettings() {
    // A panel, the desktops of two screens, an older activity's desktop on screen 0 and a
    // plain-colour desktop on screen 2.
    const QString appletsrc = QStringLiteral(
        "[Containments][1]\nactivityId=\nformfactor=2\nlastScreen=0\nplugin=org.kde.panel\n\n"
        "[Containments][2]\nactivityId=old\nlastScreen=0\nplugin=org.kde.plasma.folder\n"
        "wallpaperplugin=org.kde.image\n\n"
        "[Containments][2][Wallpaper][org.kde.image][General]\nImage=file:///old.jpg\n\n"
        "[Containments][7]\nactivityId=current\nlastScreen=0\nplugin=org.kde.plasma.folder\n"
        "wallpaperplugin=org.kde.image\n\n"
        "[Containments][7][Wallpaper][org.kde.color][General]\nColor=1,2,3\n\n"
        "[Containments][7][Wallpaper][org.kde.image][General]\nColor=30,40,50\nFillMode=1\n"
        "Image=file:///home/u/Pictures/sea.jpg\n\n"
        "[Containments][8]\nactivityId=current\nlastScreen=1\nplugin=org.kde.plasma.folder\n"
        "wallpaperplugin=org.kde.image\n\n"
        "[Containments][9]\nactivityId=current\nlastScreen=2\nplugin=org.kde.plasma.folder\n"
        "wallpaperplugin=org.kde.color\n\n"
        "[Containments][9][Wallpaper][org.kde.color][General]\nColor=200,0,0\n");
    // Containments 7, 8 and 9 supply the three results, in the order of their lastScreen. Number 1
    // has no wallpaper plugin, and number 2 also claims screen 0 but belongs to another activity.
    const QList<ScreenWallpaper> wallpapers =
        plasmaWallpapers(appletsrc, 4, QStringLiteral("current"));
    QCOMPARE(wallpapers.size(), 3);
    QCOMPARE(wallpapers[0].picturePath, QStringLiteral("/home/u/Pictures/sea.jpg"));
    QCOMPARE(wallpapers[0].placement, WallpaperPlacement::Scaled);
    // Containment 7 also keeps settings for the colour plugin, 1,2,3. They must not count, because
    // its wallpaperplugin names the image plugin.
    QCOMPARE(wallpapers[0].colour.first, QColor(30, 40, 50));
    // Nothing picked: Plasma's own wallpaper, zoomed, on black.
    QCOMPARE(wallpapers[1].picturePath, QStringLiteral("/usr/share/wallpapers/Next/"));
    QCOMPARE(wallpapers[1].placement, WallpaperPlacement::Zoomed);
    QCOMPARE(wallpapers[1].colour.first, QColor(Qt::black));
    // The colour plugin shows no picture, so the placement is None and the colour comes from that
    // plugin's own group.
    QCOMPARE(wallpapers[2].placement, WallpaperPlacement::None);
    QCOMPARE(wallpapers[2].colour.first, QColor(200, 0, 0));
}

void tst_desktop_wallpaper::pictureFileBehindAWallpaperPath() {
    const QString sizes = m_dir.filePath(QStringLiteral("sizes.xml"));
    writeFile(sizes, "<background><static><duration>1e9</duration><file>"
                     "<size width=\"1920\" height=\"1080\">/w/1920.jpg</size>"
                     "<size width=\"1280\" height=\"1024\">/w/1280.jpg</size>"
                     "<size width=\"3840\" height=\"2160\">/w/3840.jpg</size>"
                     "</file></static><transition/></background>");
    // The test does not create the /w/ pictures; the choice rests on the sizes given in the XML.
    // An entry of exactly the screen's size is taken, though it is not the first.
    QCOMPARE(wallpaperPictureFile(sizes, QSize(1280, 1024)), QStringLiteral("/w/1280.jpg"));
    // No entry matches 3000 x 2000. The one chosen is also the only one at least that large both
    // ways.
    QCOMPARE(wallpaperPictureFile(sizes, QSize(3000, 2000)), QStringLiteral("/w/3840.jpg"));

    const QString single = m_dir.filePath(QStringLiteral("single.xml"));
    // Here the file element has no size entries, and the line breaks and spaces around its path
    // must be trimmed.
    writeFile(single, "<background>\n  <static>\n    <file>\n      /w/one.png\n    </file>\n"
                      "  </static>\n</background>\n");
    QCOMPARE(wallpaperPictureFile(single, QSize(800, 600)), QStringLiteral("/w/one.png"));

    const QString package = m_dir.filePath(QStringLiteral("Next"));
    // The content "x" is not a picture, so the sizes can only come from the file names.
    for (const char* name : {"1920x1080.jpg", "1280x1024.png", "5120x2880.png"})
        writeFile(package + QStringLiteral("/contents/images/") + QString::fromLatin1(name), "x");
    QCOMPARE(wallpaperPictureFile(package, QSize(1280, 1024)),
             package + QStringLiteral("/contents/images/1280x1024.png"));
    // No file is 1920 x 1200. The result is 1920x1080.jpg, 120 rows short, although 5120x2880.png
    // would cover the screen. The slash at the end of the package path must not appear twice in
    // the result.
    QCOMPARE(wallpaperPictureFile(package + u'/', QSize(1920, 1200)),
             package + QStringLiteral("/contents/images/1920x1080.jpg"));

    // A path to an ordinary picture comes back unchanged whatever the screen size, while a missing
    // XML file gives an empty string.
    QCOMPARE(wallpaperPictureFile(m_picturePath, QSize(1, 1)), m_picturePath);
    QCOMPARE(wallpaperPictureFile(m_dir.filePath(QStringLiteral("none.xml")), QSize(1, 1)),
             QString());
}

void tst_desktop_wallpaper::runningDesktopsSettings_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QColor>("shown");
    // XDG_CURRENT_DESKTOP can be a list separated by colons, and GNOME has to be found in it. Blue
    // is the dark picture, which the settings tool's answer 'prefer-dark' selects.
    QTest::newRow("GNOME in its dark style") << QStringLiteral("ubuntu:GNOME") << Blue;
    // The tool offers Cinnamon a dark picture as well, yet the light one is expected: prefer-dark
    // is the answer for GNOME's interface schema.
    QTest::newRow("Cinnamon") << QStringLiteral("X-Cinnamon") << Red;
    QTest::newRow("MATE") << QStringLiteral("MATE") << Red;
    QTest::newRow("KDE Plasma") << QStringLiteral("KDE") << Red;
    // The invalid colour marks the row in which no background is expected at all.
    QTest::newRow("a desktop without such settings") << QStringLiteral("XFCE") << QColor();
}

void tst_desktop_wallpaper::runningDesktopsSettings() {
    QFETCH(QString, desktop);
    QFETCH(QColor, shown);
    // The desktops' own settings: a settings tool that answers as GNOME's does, and Plasma's
    // configuration files.
    const QString light = solidPicture(m_dir.filePath(QStringLiteral("light.png")), Red);
    const QString dark = solidPicture(m_dir.filePath(QStringLiteral("dark.png")), Blue);
    const QString tools = m_dir.filePath(QStringLiteral("bin"));
    // The script stands in for gsettings and answers by subcommand and schema; any other request
    // fails with exit code 1. The two paths replace %1 and %2 throughout the text.
    writeFile(tools + QStringLiteral("/gsettings"),
              QStringLiteral("#!/bin/sh\n"
                             "case \"$1 $2\" in\n"
                             "'list-recursively org.gnome.desktop.background'|"
                             "'list-recursively org.cinnamon.desktop.background')\n"
                             "  echo \"$2 picture-uri 'file://%1'\"\n"
                             "  echo \"$2 picture-uri-dark 'file://%2'\"\n"
                             "  echo \"$2 picture-options 'stretched'\" ;;\n"
                             "'list-recursively org.mate.background')\n"
                             "  echo \"$2 picture-filename '%1'\" ;;\n"
                             "'get org.gnome.desktop.interface') echo \"'prefer-dark'\" ;;\n"
                             "*) exit 1 ;;\n"
                             "esac\n")
                  .arg(light, dark)
                  .toUtf8());
    // Without the execute permission the script could not be started from PATH. It stays writable
    // because the next row writes it again.
    QFile::setPermissions(tools + QStringLiteral("/gsettings"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = m_dir.filePath(QStringLiteral("config"));
    writeFile(config + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"),
              QStringLiteral("[Containments][3]\nlastScreen=0\nwallpaperplugin=org.kde.image\n"
                             "[Containments][3][Wallpaper][org.kde.image][General]\n"
                             "Image=file://%1\nFillMode=0\n")
                  .arg(light)
                  .toUtf8());

    const QByteArray path = qgetenv("PATH");
    // The script's directory goes first, so it is found before an installed gsettings, while other
    // programs remain reachable.
    qputenv("PATH", tools.toUtf8() + ':' + path);
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    const DesktopBackground background =
        ThisSystem::createPlatform()->desktopBackground({QRect(0, 0, 16, 8)});
    // The environment is put back before the first check, because a failing check returns from the
    // test at once and would leave the changed PATH to the tests after it.
    qputenv("PATH", path);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CURRENT_DESKTOP");

    if (!shown.isValid()) {
        QVERIFY(background.picture.isNull());
        return;
    }
    QCOMPARE(background.picture.size(), QSize(16, 8));
    // The middle of the 16 x 8 screen, which the picture covers whether it is stretched, zoomed or
    // centred.
    QCOMPARE(background.picture.pixelColor(8, 4), shown);
}

void tst_desktop_wallpaper::followsTheDesktopsSettings_data() {
    QTest::addColumn<QString>("desktop");
    // What the settings tool is asked to monitor for the change (nothing on Plasma), and the
    // line it reports.
    QTest::addColumn<QString>("monitored");
    QTest::addColumn<QByteArray>("change");
    QTest::newRow("GNOME") << QStringLiteral("GNOME")
                           << QStringLiteral("org.gnome.desktop.background")
                           << QByteArray("picture-uri: 'file:///another.jpg'\n");
    // Same desktop as the row above, but here the script accepts only the monitor for
    // color-scheme. The row passes only if the follower watches that key besides the background
    // schema.
    QTest::newRow("GNOME's dark style")
        << QStringLiteral("GNOME") << QStringLiteral("org.gnome.desktop.interface color-scheme")
        << QByteArray("color-scheme: 'prefer-dark'\n");
    QTest::newRow("MATE") << QStringLiteral("MATE") << QStringLiteral("org.mate.background")
                          << QByteArray("picture-filename: '/another.jpg'\n");
    QTest::newRow("KDE Plasma") << QStringLiteral("KDE") << QString() << QByteArray();
}

void tst_desktop_wallpaper::followsTheDesktopsSettings() {
    QFETCH(QString, desktop);
    QFETCH(QString, monitored);
    QFETCH(QByteArray, change);
    // A fresh directory for each row, so no changes or scripts are left over from the row before.
    QTemporaryDir dir;
    // A settings tool that reports the changes of what it monitors the way GNOME's does: a line
    // for each key, for as long as it runs. Only the one monitor tells of the change.
    const QString changes = dir.filePath(QStringLiteral("changes"));
    writeFile(changes, {});
    const QString tools = dir.filePath(QStringLiteral("bin"));
    // "$*" joins the arguments, so the whole command line has to match. tail -n0 skips what the
    // file already holds and -F passes on what is appended. exec puts tail in the shell's place,
    // so ending the started process ends tail too.
    writeFile(tools + QStringLiteral("/gsettings"),
              QStringLiteral("#!/bin/sh\n"
                             "[ \"$*\" = 'monitor %1' ] && exec tail -n0 -F '%2'\n"
                             "exit 1\n")
                  .arg(monitored, changes)
                  .toUtf8());
    QFile::setPermissions(tools + QStringLiteral("/gsettings"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString appletsrc = config + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc");
    // Plasma's file exists before following starts, so the later replacement is a change to a
    // known file.
    writeFile(appletsrc, "[Containments][3]\nlastScreen=0\n");

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tools.toUtf8() + ':' + path);
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    // Declared before the follower and therefore destroyed after it: the callback holds a
    // reference to this counter.
    int told = 0;
    std::unique_ptr<QObject> follower =
        ThisSystem::createPlatform()->followDesktopBackground([&] { ++told; });
    qputenv("PATH", path);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CURRENT_DESKTOP");
    QVERIFY(follower);

    // Another program's settings beside Plasma's are not a wallpaper.
    writeFile(config + QStringLiteral("/otherrc"), "[General]\nkey=1\n");
    // The wait runs the event loop, so that a mistaken notification would arrive and be counted.
    // It also gives the script time to start: a line appended before tail has opened the file
    // would be skipped by -n0.
    QTest::qWait(500);
    QCOMPARE(told, 0);

    // The desktop's own tool sets another picture, or the other style.
    if (desktop == QStringLiteral("KDE")) {
        // The file is replaced, not written in place, so a watch on the old file alone would end
        // with its removal. Only a blank line differs: the follower is expected to report the
        // changed file even when the wallpaper stays the same.
        writeFile(appletsrc + QStringLiteral(".new"), "[Containments][3]\nlastScreen=0\n\n");
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QVERIFY(QFile::remove(appletsrc));
        QVERIFY(QFile::rename(appletsrc + QStringLiteral(".new"), appletsrc));
    } else {
        // Appending leaves the existing content alone, so tail reports just the new line. The end
        // of this block closes the file and flushes the line before the wait below.
        QFile file(changes);
        QVERIFY(file.open(QIODevice::Append));
        file.write(change);
    }
    // Keeps running the event loop until the callback has come or the time is up. More than one
    // call is accepted, since removing and renaming the file may be noticed separately.
    QTRY_VERIFY(told > 0);
}

// Supplies main(). The class with Q_OBJECT is defined in this source file, so its moc output has
// to be included here, after the class.
QTEST_MAIN(tst_desktop_wallpaper)
#include "tst_desktop_wallpaper.moc"
