// The download's progress on the taskbar or dock: the launcher-entry signals that the window
// sends on a session bus of the test's own, as a dock would receive them.
#include "libraries/TovrelSupport/TovrelSupportWindows.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using Reply = TestHttpServer::Reply;
Q_DECLARE_METATYPE(TestHttpServer::Reply)

namespace {

const QString AppUri = QStringLiteral("application://" VEXMOR_APP_ID ".desktop");
const QString ListenerName = QStringLiteral("dock");

struct Update {
    QString appUri;
    QVariantMap properties;

    bool visible() const { return properties.value(QStringLiteral("progress-visible")).toBool(); }
    double progress() const { return properties.value(QStringLiteral("progress")).toDouble(); }
};

} // namespace

// What a dock hears: every launcher-entry update on the bus, and a marker that the test sends
// after the program's own signals, on the program's connection, to know that all have come.
class DockListener : public QObject {
    Q_OBJECT
public:
    QList<Update> updates;
    int markers = 0;

public slots:
    void recordUpdate(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        updates.append({arguments.value(0).toString(),
                        qdbus_cast<QVariantMap>(arguments.value(1).value<QDBusArgument>())});
    }
    void recordMarker() { ++markers; }
};

class tst_taskbar_progress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void progressWhileTheSizeIsKnown_data();
    void progressWhileTheSizeIsKnown();

private:
    QProcess bus;
    DockListener dock;
    int markersSent = 0;

    std::optional<QList<Update>> updatesSoFar();
};

void tst_taskbar_progress::initTestCase() {
    // As the program does at start: the progress names the desktop entry registered here.
    tsRegisterAppPath();
    const QByteArray address = startPrivateSessionBus(bus);
    QVERIFY2(!address.isEmpty(), "no session bus of the test's own (dbus-daemon)");

    QDBusConnection listener =
        QDBusConnection::connectToBus(QString::fromUtf8(address), ListenerName);
    QVERIFY2(listener.isConnected(), qPrintable(listener.lastError().message()));
    QVERIFY(listener.connect(QString(), QString(),
                             QStringLiteral("com.canonical.Unity.LauncherEntry"),
                             QStringLiteral("Update"), &dock, SLOT(recordUpdate(QDBusMessage))));
    QVERIFY(listener.connect(QString(), QStringLiteral("/marker"), QStringLiteral("test.Marker"),
                             QStringLiteral("Marker"), &dock, SLOT(recordMarker())));
}

void tst_taskbar_progress::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(ListenerName);
    bus.kill();
    bus.waitForFinished();
}

// Every update so far; nothing when the marker sent after them did not come, which leaves them
// unknown.
std::optional<QList<Update>> tst_taskbar_progress::updatesSoFar() {
    ++markersSent;
    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
        QStringLiteral("/marker"), QStringLiteral("test.Marker"), QStringLiteral("Marker")));
    if (!QTest::qWaitFor([&] { return dock.markers >= markersSent; }))
        return std::nullopt;
    return dock.updates;
}

void tst_taskbar_progress::progressWhileTheSizeIsKnown_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("sizeKnown");
    QTest::addColumn<bool>("completes");
    Reply announced = Reply::ok(QByteArray(900 * 1024, 'p'));
    announced.blockSize = 100 * 1024;
    announced.blockPauseMs = 20;
    Reply chunked = announced;
    chunked.framing = TestHttpServer::Framing::Chunked;
    Reply cut = announced;
    cut.cutAfter = 500 * 1024;
    Reply held = announced;
    held.holdAfter = 300 * 1024;
    QTest::newRow("complete") << announced << false << true << true;
    QTest::newRow("no size announced") << chunked << false << false << true;
    QTest::newRow("body cut short") << cut << false << true << false;
    QTest::newRow("Esc") << held << true << true << false;
}

void tst_taskbar_progress::progressWhileTheSizeIsKnown() {
    QFETCH(Reply, reply);
    QFETCH(bool, escape);
    QFETCH(bool, sizeKnown);
    QFETCH(bool, completes);
    TestHttpServer server;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    WindowFixture f;
    QVERIFY(f.waitExposed());
    dock.updates.clear();
    server.route("/a.jpg", reply);
    if (escape)
        f.pressEscWhen([&] { return f.showsProgress(); }, [&] { server.release(); });
    // What the dock shows while the outcome is told.
    std::optional<QList<Update>> atOutcome;
    f.dialogs.whileOpen = [&] {
        if (!f.dialogs.order.endsWith(QStringLiteral("save")))
            atOutcome = updatesSoFar();
    };
    f.downloadDirect(server.url("/a.jpg"), folder.filePath(QStringLiteral("a.jpg")));

    QCOMPARE(f.dialogs.order, (QStringList{"save", completes ? "message" : "report"}));
    QCOMPARE(f.pressed(), escape);
    const std::optional<QList<Update>> heard = updatesSoFar();
    QVERIFY2(atOutcome && heard, "the dock did not hear all that was sent");
    const QList<Update>& updates = *heard;
    QCOMPARE(atOutcome->size(), updates.size());
    if (!sizeKnown) {
        QVERIFY(updates.isEmpty());
        return;
    }
    QVERIFY(updates.size() >= 2);
    for (const Update& update : updates) {
        QCOMPARE(update.appUri, AppUri);
        QCOMPARE(update.properties.value(QStringLiteral("urgent")), QVariant(false));
        // The types that the protocol gives: a double and booleans.
        QCOMPARE(update.properties.value(QStringLiteral("progress")).typeId(), QMetaType::Double);
        QCOMPARE(update.properties.value(QStringLiteral("progress-visible")).typeId(),
                 QMetaType::Bool);
    }
    // The progress climbs while shown, and is taken away once at the end.
    const Update& last = updates.constLast();
    QVERIFY(!last.visible());
    double before = 0.0;
    for (qsizetype i = 0; i + 1 < updates.size(); ++i) {
        QVERIFY(updates[i].visible());
        QVERIFY2(updates[i].progress() >= before && updates[i].progress() <= 1.0,
                 qPrintable(QString::number(updates[i].progress())));
        before = updates[i].progress();
    }
    QCOMPARE(before == 1.0, completes);
    QVERIFY(before > 0.0);
}

QTEST_MAIN(tst_taskbar_progress)
#include "tst_taskbar_progress.moc"
