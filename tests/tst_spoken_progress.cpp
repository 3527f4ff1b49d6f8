// A download's progress as a screen reader hears it: the window's name changes that reach an
// AT-SPI bus of the test's own (its session bus with AT-SPI's bus launcher on it, the registry
// that the bus starts, and a listener registered with it as a reader registers).
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "libraries/TovrelSupport/TovrelSupportWindows.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ReaderName = QStringLiteral("reader");
const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

struct Heard {
    qint64 atMs;
    QString name;
};

} // namespace

// What a screen reader hears: each change of an accessible name, with the name it then reads.
class Reader : public QObject {
    Q_OBJECT
public:
    QList<Heard> heard;
    QElapsedTimer clock;

public slots:
    void nameChanged(const QDBusMessage& message) {
        if (message.arguments().value(0).toString() != QStringLiteral("accessible-name"))
            return;
        QDBusMessage get = QDBusMessage::createMethodCall(
            message.service(), message.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << AccessibleInterface << QStringLiteral("Name");
        const QDBusMessage reply =
            QDBusConnection(ReaderName).call(get, QDBus::BlockWithGui, 10000);
        heard.append({clock.elapsed(),
                      reply.arguments().value(0).value<QDBusVariant>().variant().toString()});
    }
};

class tst_spoken_progress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void progressIsHeardAsOftenAsItCanBeSpoken();

private:
    QProcess m_sessionBus;
    QProcess m_busLauncher;
    Reader m_reader;
};

void tst_spoken_progress::initTestCase() {
    // As the program does at start: the taskbar progress names the desktop entry registered here.
    tsRegisterAppPath();
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFileInfo(launcher).isExecutable())
        QSKIP("at-spi2-core is not installed");
    const QByteArray address = startPrivateSessionBus(m_sessionBus);
    QVERIFY2(!address.isEmpty(), "no session bus of the test's own (dbus-daemon)");
    // As where a screen reader runs: Qt's bridge to AT-SPI is on.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    m_busLauncher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_busLauncher.start(launcher, {QStringLiteral("--launch-immediately")});
    QVERIFY(m_busLauncher.waitForStarted());
    QDBusConnection session =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("session"));
    QTRY_VERIFY(session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")));
    const QDBusReply<QString> accessibilityBus = session.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QVERIFY2(accessibilityBus.isValid(), qPrintable(accessibilityBus.error().message()));
    QDBusConnection reader = QDBusConnection::connectToBus(accessibilityBus.value(), ReaderName);
    QVERIFY2(reader.isConnected(), qPrintable(reader.lastError().message()));
    QVERIFY(reader.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                           QStringLiteral("PropertyChange"), &m_reader,
                           SLOT(nameChanged(QDBusMessage))));
    // As a reader does: the registry tells the programs which events someone listens to.
    const QDBusMessage registered =
        reader.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                   QStringLiteral("/org/a11y/atspi/registry"),
                                                   QStringLiteral("org.a11y.atspi.Registry"),
                                                   QStringLiteral("RegisterEvent"))
                    << QStringLiteral("object:property-change"));
    QVERIFY2(registered.type() == QDBusMessage::ReplyMessage,
             qPrintable(registered.errorMessage()));
}

void tst_spoken_progress::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(ReaderName);
    QDBusConnection::disconnectFromBus(QStringLiteral("session"));
    // Ended so, the launcher ends the accessibility bus it started.
    m_busLauncher.terminate();
    m_busLauncher.waitForFinished();
    m_sessionBus.kill();
    m_sessionBus.waitForFinished();
}

void tst_spoken_progress::progressIsHeardAsOftenAsItCanBeSpoken() {
    TestHttpServer server;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // About eight seconds of progress.
    const qint64 size = 9 * 64 * 1024;
    TestHttpServer::Reply reply = TestHttpServer::Reply::ok(QByteArray(size, 'p'));
    reply.blockSize = 64 * 1024;
    reply.blockPauseMs = 1000;
    server.route("/a.jpg", reply);
    WindowFixture f;
    QVERIFY(f.waitExposed());
    QVERIFY(QAccessible::isActive());
    // The reader is told of the window once it is shown; what it hears from then on counts.
    QTest::qWait(500);
    m_reader.heard.clear();
    m_reader.clock.start();
    f.downloadDirect(server.url("/a.jpg"), folder.filePath(QStringLiteral("a.jpg")));
    QTRY_VERIFY(!m_reader.heard.isEmpty() &&
                m_reader.heard.constLast().name == QStringLiteral("Vexmor link parser"));

    QList<Heard> progress = m_reader.heard;
    progress.removeLast();
    QString told;
    for (const Heard& heard : progress)
        told += QStringLiteral("%1 ms: %2\n").arg(heard.atMs).arg(heard.name);
    // Heard while the caption counted, but far less often than it counts, and each one after
    // the reader could speak the last.
    QVERIFY2(progress.size() >= 2 && progress.size() < f.progressCaptions().size(),
             qPrintable(told));
    for (qsizetype i = 0; i < progress.size(); ++i) {
        QVERIFY2(progress[i].name.startsWith(QStringLiteral("Vexmor link parser [")) &&
                     progress[i].name.endsWith(QStringLiteral(" / %1]").arg(tsFormatLong(size))),
                 qPrintable(told));
        if (i > 0)
            QVERIFY2(progress[i].atMs - progress[i - 1].atMs >= 4500, qPrintable(told));
    }
}

QTEST_MAIN(tst_spoken_progress)
#include "tst_spoken_progress.moc"
