// Which window system the program opens on in a Wayland session that has XWayland beside it, what
// it says where it opens none, and the program natively on a Wayland compositor (headless weston),
// where Qt draws the title bar itself.
#include "Application.h"
#include "frmMain.h"
#include "gui/QtDialogBackend.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using Reply = TestHttpServer::Reply;

namespace {

constexpr int Patience = 20000;
const QString Caption = QStringLiteral("Vexmor link parser");
// An X server that is never there: any display number might be another test's server.
const QString NoXServer = QStringLiteral("DISPLAY=/nonexistent/vexmor-x11:0");
// The plain background that with-weston.sh gives the compositor.
const QRgb Background = qRgb(0x20, 0x30, 0x40);
// Qt's own title bar on Wayland is this high, and its three buttons at the right end take this
// much of it with their gaps and margin.
constexpr int TitleBarHeight = 30;
constexpr int QtTitleBarButtonsWidth = 3 * 18 + 2 * 5 + 8;

// The compositor's whole output as a person sees it.
QImage screenshot() {
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(Patience))
        qWarning("weston-screenshooter did not finish");
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty()
               ? QImage()
               : QImage(folder.filePath(shots.constFirst())).convertToFormat(QImage::Format_RGB32);
}

// Where anything but the background shows on the compositor's output.
QRect shownArea(const QImage& shot) {
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != Background)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// The built program, started with the test's environment changed as `changes` say ("NAME=value"
// sets, "-NAME" removes).
struct Program {
    explicit Program(const QStringList& changes, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& change : changes) {
            if (change.startsWith(u'-'))
                environment.remove(change.mid(1));
            else
                environment.insert(change.section(u'=', 0, 0), change.section(u'=', 1));
        }
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VEXMOR_PROGRAM), arguments);
    }
    ~Program() {
        process.kill();
        process.waitForFinished(Patience);
    }

    // Its window on the X server, as xdotool finds it by its caption.
    bool shownOnX11() {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(process.processId()),
                      QStringLiteral("--name"), u'^' + Caption + u'$'});
        search.waitForFinished(Patience);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    }

    QProcess process;
};

} // namespace

class tst_window_systems : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnX11WhereAnXServerIsAtHand_data();
    void opensOnX11WhereAnXServerIsAtHand();
    void aStartThatFailsSaysWhy_data();
    void aStartThatFailsSaysWhy();
    void captionProgressShowsInQtsOwnTitleBar_data();
    void captionProgressShowsInQtsOwnTitleBar();
    void boxIsTransientForTheWindowAndFitsItsCaption();
};

void tst_window_systems::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no X server beside the compositor");
    // The compositor has drawn its background, and no window stands on it.
    QTRY_VERIFY_WITH_TIMEOUT(shownArea(screenshot()).isEmpty(), Patience);
}

void tst_window_systems::opensOnX11WhereAnXServerIsAtHand_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("onX11");
    // As GNOME starts a program: both servers named, the session said to be Wayland's.
    const QStringList session{QStringLiteral("-QT_QPA_PLATFORM"),
                              QStringLiteral("XDG_SESSION_TYPE=wayland")};
    QTest::newRow("nothing chosen: X11") << session << true;
    QTest::newRow("Wayland chosen")
        << (session + QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")}) << false;
    QTest::newRow("no X server") << (session + QStringList{QStringLiteral("-DISPLAY")}) << false;
    QTest::newRow("an X server that is not there") << (session + QStringList{NoXServer}) << false;
}

void tst_window_systems::opensOnX11WhereAnXServerIsAtHand() {
    QFETCH(QStringList, environment);
    QFETCH(bool, onX11);
    Program program(environment);
    QVERIFY(program.process.waitForStarted(Patience));
    if (onX11) {
        QTRY_VERIFY_WITH_TIMEOUT(program.shownOnX11(), Patience);
        QVERIFY(shownArea(screenshot()).isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!shownArea(screenshot()).isEmpty(), Patience);
        QVERIFY(!program.shownOnX11());
    }
    QCOMPARE(program.process.state(), QProcess::Running);
}

void tst_window_systems::aStartThatFailsSaysWhy_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    const QStringList nowhere{QStringLiteral("-DISPLAY"), QStringLiteral("-WAYLAND_DISPLAY"),
                              QStringLiteral("-QT_QPA_PLATFORM")};
    const QString bogus = QStringLiteral("bogus");
    const QString noBogus = QStringLiteral("vexmor-link-parser: не удалось открыть оконную "
                                           "систему «bogus» (Qt: Could not find the Qt platform "
                                           "plugin \"bogus\" in \"\")\n");
    QTest::newRow("no display named")
        << nowhere << QStringList() << 1
        << QStringLiteral("vexmor-link-parser: нет графического сеанса: окну программы нужен "
                          "рабочий стол X11 или Wayland\n");
    // A window system that the person named is named back, with Qt's reasons.
    QTest::newRow("X11 chosen, its server not there")
        << (nowhere + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), NoXServer})
        << QStringList() << 1
        << QStringLiteral("vexmor-link-parser: не удалось открыть оконную систему «xcb» (Qt: "
                          "could not connect to display /nonexistent/vexmor-x11:0; Could not "
                          "load the Qt platform plugin \"xcb\" in \"\" even though it was "
                          "found.)\n");
    QTest::newRow("QT_QPA_PLATFORM that Qt lacks, though an X server is there")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=bogus")} << QStringList() << 1 << noBogus;
    QTest::newRow("-platform that Qt lacks")
        << QStringList{QStringLiteral("-QT_QPA_PLATFORM")}
        << QStringList{QStringLiteral("-platform"), bogus} << 1 << noBogus;
    // Qt reads these options only with their value apart: so written they would be passed over.
    QTest::newRow("--platform=")
        << QStringList() << QStringList{QStringLiteral("--platform=bogus")} << 2
        << QStringLiteral("vexmor-link-parser: неизвестный параметр «--platform=bogus»\n"
                          "Список параметров: vexmor-link-parser --help\n");
    QTest::newRow("--display=") << QStringList() << QStringList{QStringLiteral("--display=:99")}
                                << 2
                                << QStringLiteral(
                                       "vexmor-link-parser: неизвестный параметр «--display=:99»\n"
                                       "Список параметров: vexmor-link-parser --help\n");
    QTest::newRow("--version needs none") << nowhere << QStringList{QStringLiteral("--version")}
                                          << 0 << QStringLiteral("Vexmor link parser, версия ");
}

void tst_window_systems::aStartThatFailsSaysWhy() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    Program program(environment, arguments);
    QVERIFY(program.process.waitForFinished(Patience));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), status);
    const QString output = QString::fromLocal8Bit(program.process.readAllStandardError() +
                                                  program.process.readAllStandardOutput());
    if (status == 0) {
        QVERIFY2(output.startsWith(said), qPrintable(output));
        QCOMPARE(output.count(u'\n'), 1);
    } else {
        QCOMPARE(output, said);
    }
}

void tst_window_systems::captionProgressShowsInQtsOwnTitleBar_data() {
    QTest::addColumn<qint64>("announced");
    QTest::newRow("100 kB") << qint64(100000);
    // The counts of hundreds of megabytes are as wide as the bar leaves room for a caption.
    QTest::newRow("1.5 GB") << qint64(1500000000);
}

void tst_window_systems::captionProgressShowsInQtsOwnTitleBar() {
    QFETCH(qint64, announced);
    TestHttpServer server;
    Reply reply = Reply::ok(QByteArray(100000, 'x'));
    reply.contentLength = announced;
    reply.holdAfter = 40000;
    server.route("/a.jpg", reply);
    QTemporaryDir folder;
    WindowFixture f;
    QVERIFY(f.waitExposed());
    QImage atRest;
    QRect window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = shownArea(atRest = screenshot())).isEmpty(), Patience);
    const QRect titleBar(window.topLeft(), QSize(window.width(), TitleBarHeight));
    // Qt cuts the caption a little left of its three buttons, at the bar's right end.
    const QRect beforeButtons(window.right() - QtTitleBarButtonsWidth - 8, window.top(), 6,
                              TitleBarHeight);

    // Nothing else in the title bar changes while the download waits half-way.
    bool shown = false;
    QImage progress;
    Steps person;
    person.add([&] { return f.showsProgress(); },
               [&] {
                   QElapsedTimer clock;
                   clock.start();
                   while (!shown && !clock.hasExpired(Patience)) {
                       QCoreApplication::processEvents();
                       progress = screenshot();
                       shown = progress.copy(titleBar) != atRest.copy(titleBar);
                   }
                   // Esc as the compositor would deliver it to the window.
                   QTest::keyClick(f.window.windowHandle(), Qt::Key_Escape);
                   server.release();
               });
    person.start();
    f.downloadDirect(server.url("/a.jpg"), folder.filePath(QStringLiteral("a.jpg")));
    QVERIFY(person.done());
    QVERIFY(shown);
    // The caption ends before the place where Qt cuts it: the counts show whole.
    QVERIFY2(progress.copy(beforeButtons) == atRest.copy(beforeButtons),
             qPrintable(f.progressCaptions().value(0)));
    QCOMPARE(f.dialogs.reports.size(), 1);
    QCOMPARE(f.dialogs.reports[0].details, QStringLiteral("Скачивание отменено."));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("a.jpg"))));
}

// Wayland lets no program place its windows; a compositor puts a box over the window it belongs
// to when it knows that it does.
void tst_window_systems::boxIsTransientForTheWindowAndFitsItsCaption() {
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QtDialogBackend dialogs;
    QWindow* parent = nullptr;
    int width = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        poll.stop();
        parent = box->windowHandle()->transientParent();
        width = box->width();
        box->done(QMessageBox::Ok);
    });
    poll.start(20);
    // No owner given, as for text dropped from another program.
    dialogs.message(nullptr, Application::title(), QStringLiteral("Неверно указан URL!"),
                    DialogBackend::Icon::Critical, DialogBackend::Buttons::Ok);
    QCOMPARE(parent, w.windowHandle());
    // Qt's title bar: the caption in 14 pixels, the icon and three buttons of 22 and 23 pixels.
    QFont titleFont = QApplication::font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(Application::title()) + 4 * 23,
             qPrintable(QString::number(width)));
}

QTEST_MAIN(tst_window_systems)
#include "tst_window_systems.moc"
