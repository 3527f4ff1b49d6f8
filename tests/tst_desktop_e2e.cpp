// The built program on a real X display with a window manager, started as a person starts it and
// driven with real key presses (xdotool); its boxes are read back through the clipboard and its
// looks through screenshots of the screen.
#include "LinkConversion.h"
#include "support/PublishedRootPicture.h"
#include "support/TelltalePicture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Everything here waits for another process; CI machines may be slow and busy.
constexpr int Patience = 20000;
const QString Caption = QStringLiteral("Vexmor link parser");
const QString MessageCaption = QStringLiteral("Tovrel - Vexmor link parser");
const QSize WindowSize(457, 77);

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(Patience))
        qWarning() << program << arguments << "did not finish";
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

// The first pixel in `area` where the screenshot differs from the picture; none when they agree.
std::optional<QPoint> firstDifference(const QImage& shot, const QPoint& shotOrigin,
                                      const QImage& picture, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint onScreen = shotOrigin + QPoint(x, y);
            if (shot.pixel(x, y) != picture.pixel(onScreen))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The ID of a startup notification message, its value unquoted ("remove: ID=a\ b" and
// `new: ID="a b" NAME=...` both give "a b").
QString startupMessageId(const QString& message) {
    static const QRegularExpression field(
        QStringLiteral("\\bID=(?:\"((?:[^\"\\\\]|\\\\.)*)\"|((?:[^ \"\\\\]|\\\\.)*))"));
    const QRegularExpressionMatch match = field.match(message);
    QString value = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
    static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
    return value.replace(escape, QStringLiteral("\\1"));
}

// What a connection of its own sees on the root window: the startup notification messages that
// launchers and programs send (each in pieces of 20 bytes, from a window of the sender's), and
// the windows created there, in the order the server delivered them.
class RootWatch {
public:
    RootWatch() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &events);
        m_begin = atom("_NET_STARTUP_INFO_BEGIN");
        m_more = atom("_NET_STARTUP_INFO");
    }
    ~RootWatch() { xcb_disconnect(m_connection); }
    RootWatch(const RootWatch&) = delete;
    RootWatch& operator=(const RootWatch&) = delete;

    // Each message as its kind and the launch's ID ("new ID", "remove ID"), each window created
    // as "created WINDOW", so far.
    const QStringList& seen() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            take(event);
            std::free(event);
        }
        return m_seen;
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void take(const xcb_generic_event_t* event) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            m_seen << QStringLiteral("created %1").arg(created->window);
            return;
        }
        if (type != XCB_CLIENT_MESSAGE)
            return;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->format != 8 || (message->type != m_begin && message->type != m_more))
            return;
        QByteArray& text = m_pieces[message->window];
        if (message->type == m_begin)
            text.clear();
        const char* piece = reinterpret_cast<const char*>(message->data.data8);
        const auto length = qsizetype(strnlen(piece, sizeof message->data.data8));
        text.append(piece, length);
        if (length < qsizetype(sizeof message->data.data8)) {
            const QString whole = QString::fromUtf8(m_pieces.take(message->window));
            m_seen << whole.section(u':', 0, 0) + u' ' + startupMessageId(whole);
        }
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_begin = XCB_ATOM_NONE;
    xcb_atom_t m_more = XCB_ATOM_NONE;
    QHash<xcb_window_t, QByteArray> m_pieces;
    QStringList m_seen;
};

} // namespace

class tst_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensCentredWithItsCaptionAndSize();
    void enterGivesTheDirectLink();
    void badLinkShowsTheMessage();
    void wallpaperShowsBehindTheBoxesAndFollowsTheWindow();
    void escEndsTheProgram();
    void escEndsTheProgramThoughTheWallpaperCannotBeRead();
    void installedProgramHasItsReadMeIconAndDesktopEntry();
    void launcherShowsStartupFeedbackUntilTheWindowShows();

private:
    // Installs the build into the folder; false when the install failed.
    static bool install(const QTemporaryDir& prefix);
    void start(const QString& program, const QStringList& extraEnvironment = {});
    QString findWindow(const QString& caption) const;
    QRect windowGeometry(const QString& window) const;
    QImage screenshot(const QRect& area) const;
    QString copiedText(const QStringList& keys);

    std::unique_ptr<PublishedRootPicture> m_rootPicture;
    QImage m_picture;
    QProcess m_program;
    QString m_window;
};

void tst_desktop_e2e::initTestCase() {
    QVERIFY2(!run(QStringLiteral("xdotool"), {QStringLiteral("version")}).isEmpty(),
             "xdotool is missing");
    m_picture = telltalePicture(QGuiApplication::primaryScreen()->geometry().size());
    m_rootPicture = std::make_unique<PublishedRootPicture>(m_picture);
    QVERIFY(m_rootPicture->isPublished());
}

void tst_desktop_e2e::init() {
    start(QStringLiteral(VEXMOR_PROGRAM));
}

void tst_desktop_e2e::cleanup() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(Patience);
    }
    m_window.clear();
}

void tst_desktop_e2e::start(const QString& program, const QStringList& extraEnvironment) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VEXMOR_DEVELOPMENT_RUN"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString& setting : extraEnvironment)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(program, {});
    QVERIFY2(m_program.waitForStarted(Patience), qPrintable(program));
    QTRY_VERIFY_WITH_TIMEOUT(!(m_window = findWindow(Caption)).isEmpty(), Patience);
    // A person's key presses go to the window that has the focus.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
}

bool tst_desktop_e2e::install(const QTemporaryDir& prefix) {
    int exitCode = -1;
    run(QStringLiteral(CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
         prefix.path()},
        &exitCode);
    return exitCode == 0;
}

QString tst_desktop_e2e::findWindow(const QString& caption) const {
    return xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(m_program.processId()), QStringLiteral("--name"),
                    u'^' + QRegularExpression::escape(caption) + u'$'})
        .section(u'\n', 0, 0);
}

QRect tst_desktop_e2e::windowGeometry(const QString& window) const {
    // The window's own area on the screen, as xwininfo tells it ("Absolute upper-left X:  411").
    QHash<QString, int> values;
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    for (const QString& line : info.split(u'\n'))
        values.insert(line.section(u':', 0, 0).trimmed(), line.section(u':', 1).toInt());
    return QRect(values.value(QStringLiteral("Absolute upper-left X")),
                 values.value(QStringLiteral("Absolute upper-left Y")),
                 values.value(QStringLiteral("Width")), values.value(QStringLiteral("Height")));
}

QImage tst_desktop_e2e::screenshot(const QRect& area) const {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Presses the keys in the program and returns what it put on the clipboard.
QString tst_desktop_e2e::copiedText(const QStringList& keys) {
    const QString marker = QStringLiteral("(nothing copied yet)");
    QGuiApplication::clipboard()->setText(marker);
    if (!QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == marker; }, Patience))
        qWarning("the test could not take the clipboard");
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
    QString text;
    const bool copied = QTest::qWaitFor(
        [&] {
            text = QGuiApplication::clipboard()->text();
            return !text.isEmpty() && text != marker;
        },
        Patience);
    return copied ? text : QStringLiteral("(nothing copied)");
}

void tst_desktop_e2e::opensCentredWithItsCaptionAndSize() {
    const QRect geometry = windowGeometry(m_window);
    QCOMPARE(geometry.size(), WindowSize);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((geometry.center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window at %1,%2").arg(geometry.x()).arg(geometry.y())));
}

void tst_desktop_e2e::enterGivesTheDirectLink() {
    const QString link = modMain::PageURLPrefix() + QStringLiteral("path=anime/hd&img=321.jpg");
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), link});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Tab twice: past the upper "..." into the direct link's box, which selects all of it.
    QCOMPARE(copiedText({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+c")}),
             modMain::PictureURLPrefix() + QStringLiteral("anime/hd/img/hd_321.jpg"));
    // The typed link stays as it was.
    QCOMPARE(copiedText({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                         QStringLiteral("ctrl+c")}),
             link);
}

void tst_desktop_e2e::badLinkShowsTheMessage() {
    xdotool({QStringLiteral("type"), QStringLiteral("http://example.org/picture.jpg")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QString box;
    QTRY_VERIFY_WITH_TIMEOUT(!(box = findWindow(MessageCaption)).isEmpty(), Patience);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    // The message stands right of the icon, above the button; a triple click selects all of it.
    const QRect boxGeometry = windowGeometry(box);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), box,
             QString::number(boxGeometry.width() * 55 / 100),
             QString::number((boxGeometry.height() - 40) / 2 + 2), QStringLiteral("click"),
             QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    QCOMPARE(copiedText({QStringLiteral("ctrl+c")}), QStringLiteral("Неверно указан URL!"));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(findWindow(MessageCaption).isEmpty(), Patience);
    QCOMPARE(m_program.state(), QProcess::Running);
}

void tst_desktop_e2e::wallpaperShowsBehindTheBoxesAndFollowsTheWindow() {
    const QPalette palette = QApplication::palette();
    const QRgb panel = palette.color(QPalette::Button).rgb();
    const QRgb line = palette.color(QPalette::ButtonText).rgb();
    // Right of the panel, where no box or button stands: above, between and below the rows,
    // and right of the buttons.
    const QList<QRect> wallpaperAreas{QRect(138, 0, 319, 12), QRect(138, 34, 319, 6),
                                      QRect(138, 62, 319, 15), QRect(446, 0, 11, 77),
                                      QRect(417, 12, 3, 49)};
    const auto moveWindow = [this] {
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_window,
                 QStringLiteral("173"), QStringLiteral("291")});
        return true;
    };
    // Another program's window over it, then gone: the window repaints what it uncovers.
    const auto coverAndUncover = [this] {
        QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        cover.setPalette(QPalette(Qt::red));
        cover.setAutoFillBackground(true);
        cover.setGeometry(windowGeometry(m_window).adjusted(-10, -10, 10, 10));
        cover.show();
        return QTest::qWaitFor(
            [&] { return screenshot(cover.geometry()).pixel(5, 5) == qRgb(255, 0, 0); }, Patience);
    };
    // Each brings its situation about, false when it could not.
    const QList<std::pair<QString, std::function<bool()>>> situations{
        {QStringLiteral("as it opened"), [] { return true; }},
        {QStringLiteral("moved"), moveWindow},
        {QStringLiteral("uncovered"), coverAndUncover},
    };

    for (const auto& [situation, bringAbout] : situations) {
        QVERIFY2(bringAbout(), qPrintable(situation));
        QRect geometry;
        QImage shot;
        std::optional<QPoint> difference;
        // The wallpaper is read after the window shows, and a window repaints for its new place
        // or what was uncovered: wait for it.
        const bool shown = QTest::qWaitFor(
            [&] {
                geometry = windowGeometry(m_window);
                shot = screenshot(geometry);
                difference.reset();
                for (const QRect& area : wallpaperAreas) {
                    if (!difference)
                        difference = firstDifference(shot, geometry.topLeft(), m_picture, area);
                }
                return !difference;
            },
            Patience);
        QVERIFY2(shown, qPrintable(QStringLiteral("%1: window at %2,%3 differs at %4,%5")
                                       .arg(situation)
                                       .arg(geometry.x())
                                       .arg(geometry.y())
                                       .arg(difference->x())
                                       .arg(difference->y())));
        // The plain panel behind the captions, outlined on its one inner edge at x = 137.
        for (int y : {0, 5, 36, 70, 76}) {
            QCOMPARE(QColor(shot.pixel(137, y)), QColor(line));
            QCOMPARE(QColor(shot.pixel(136, y)), QColor(panel));
            QCOMPARE(QColor(shot.pixel(0, y)), QColor(panel));
        }
    }
}

void tst_desktop_e2e::escEndsTheProgram() {
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(m_program.waitForFinished(Patience));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

// A GNOME desktop whose wallpaper is a FIFO that no one writes, as a picture on a hung network
// mount would be: reading it never ends, and the program ends all the same.
void tst_desktop_e2e::escEndsTheProgramThoughTheWallpaperCannotBeRead() {
    cleanup();
    m_rootPicture.reset();
    const auto republish =
        qScopeGuard([this] { m_rootPicture = std::make_unique<PublishedRootPicture>(m_picture); });
    QTemporaryDir tools;
    const QString fifo = tools.filePath(QStringLiteral("wallpaper.jpg"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile settingsTool(tools.filePath(QStringLiteral("gsettings")));
    QVERIFY(settingsTool.open(QIODevice::WriteOnly));
    settingsTool.write(QStringLiteral("#!/bin/sh\n"
                                      "[ \"$1\" = list-recursively ] || exit 1\n"
                                      "echo \"$2 picture-uri 'file://%1'\"\n")
                           .arg(fifo)
                           .toUtf8());
    settingsTool.close();
    settingsTool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start(QStringLiteral(VEXMOR_PROGRAM),
          {QStringLiteral("PATH=") + tools.path() + u':' + qEnvironmentVariable("PATH"),
           QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")});
    // The reader has come to the picture: a writer can open the FIFO only while a reader has
    // it open. Nothing is ever written, so the read waits on.
    int writer = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        (writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)) >= 0,
        Patience);
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(m_program.waitForFinished(Patience));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void tst_desktop_e2e::installedProgramHasItsReadMeIconAndDesktopEntry() {
    cleanup();
    QTemporaryDir prefix(QDir::tempPath() + QStringLiteral("/vexmor-install-XXXXXX"));
    QVERIFY(install(prefix));
    int exitCode = -1;
    const QString id = QStringLiteral(VEXMOR_APP_ID);
    const QStringList iconSizes = {QStringLiteral("16"),  QStringLiteral("32"),
                                   QStringLiteral("48"),  QStringLiteral("64"),
                                   QStringLiteral("128"), QStringLiteral("256")};
    QStringList iconFiles = {QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id)};
    for (const QString& size : iconSizes)
        iconFiles << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, id);
    for (const QString& file : iconFiles)
        QVERIFY2(QFile::exists(prefix.filePath(file)), qPrintable(file));

    const QString entry = prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(id));
    const QString entryText = readText(entry);
    QString command;
    for (const QString& line : entryText.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec=")))
            command = line.mid(5).section(u' ', 0, 0);
    }
    const QString problems = run(QStringLiteral("desktop-file-validate"), {entry}, &exitCode);
    QVERIFY2(exitCode == 0 && problems.isEmpty(), qPrintable(problems));
    QVERIFY(entryText.contains(QStringLiteral("\nIcon=") + id + u'\n'));
    QVERIFY(entryText.contains(QStringLiteral("\nCategories=Network;FileTransfer;\n")));
    QVERIFY(entryText.contains(QStringLiteral("\nName[ru]=")));
    QVERIFY(entryText.contains(QStringLiteral("\nComment[ru]=")));

    // The command of the desktop entry, from the prefix's bin, as the desktop runs it; the
    // desktop's opener is one that notes what it was asked to open.
    QTemporaryDir tools;
    const QString opened = tools.filePath(QStringLiteral("opened"));
    QFile opener(tools.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(opened).toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    start(prefix.filePath(QStringLiteral("bin/") + command),
          {QStringLiteral("PATH=") + tools.path() + u':' + qEnvironmentVariable("PATH"),
           QStringLiteral("XDG_CURRENT_DESKTOP=")});

    // The window's icon carries each size once; xprop shows only the start of a long property
    // unless told otherwise.
    const QString icons = run(QStringLiteral("xprop"),
                              {QStringLiteral("-len"), QStringLiteral("1000000"),
                               QStringLiteral("-id"), m_window, QStringLiteral("_NET_WM_ICON")});
    QCOMPARE(icons.count(QStringLiteral("Icon (")), iconSizes.size());
    for (const QString& size : iconSizes)
        QVERIFY2(icons.contains(QStringLiteral("Icon (%1 x %1)").arg(size)), qPrintable(size));

    xdotool({QStringLiteral("key"), QStringLiteral("F1")});
    QString openedUrl;
    QTRY_VERIFY_WITH_TIMEOUT(!(openedUrl = readText(opened)).isEmpty(), Patience);
    const QUrl readMe(openedUrl);
    QCOMPARE(readMe.toLocalFile(),
             prefix.filePath(QStringLiteral("lib/vexmor-link-parser/ReadMe.TXT")));
    QVERIFY(QFile::exists(readMe.toLocalFile()));
}

// A launcher started from the installed desktop entry shows that the program is starting (it
// sends "new:") until the program's first window shows, when the program sends "remove:".
void tst_desktop_e2e::launcherShowsStartupFeedbackUntilTheWindowShows() {
    cleanup();
    QTemporaryDir prefix(QDir::tempPath() + QStringLiteral("/vexmor-install-XXXXXX"));
    QVERIFY(install(prefix));
    RootWatch root;
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), prefix.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("PATH"), prefix.filePath(QStringLiteral("bin")) + u':' +
                                                   qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    environment.remove(QStringLiteral("VEXMOR_DEVELOPMENT_RUN"));
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(QStringLiteral("gtk-launch"), {QStringLiteral(VEXMOR_APP_ID)});
    QVERIFY(launcher.waitForFinished(Patience));
    QCOMPARE(launcher.exitCode(), 0);

    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), u'^' + Caption + u'$'})
                       .section(u'\n', 0, 0))
             .isEmpty(),
        Patience);
    const pid_t program = xdotool({QStringLiteral("getwindowpid"), window}).toInt();
    const auto end = qScopeGuard([program] {
        if (program > 0)
            ::kill(program, SIGTERM);
    });
    // The launcher's announcement, the program's window, then the program's end of it.
    const QRegularExpression announcement(QStringLiteral("new .+"));
    qsizetype announced = -1;
    QTRY_VERIFY2_WITH_TIMEOUT((announced = root.seen().indexOf(announcement)) >= 0,
                              qPrintable(root.seen().join(u'\n')), Patience);
    const QString id = root.seen().at(announced).mid(4);
    QVERIFY(!id.isEmpty());
    qsizetype removed = -1;
    QTRY_VERIFY2_WITH_TIMEOUT((removed = root.seen().indexOf(QStringLiteral("remove ") + id)) >= 0,
                              qPrintable(root.seen().join(u'\n')), Patience);
    const qsizetype created = root.seen().indexOf(QStringLiteral("created ") + window);
    QVERIFY2(announced < created && created < removed, qPrintable(root.seen().join(u'\n')));
}

QTEST_MAIN(tst_desktop_e2e)
#include "tst_desktop_e2e.moc"
