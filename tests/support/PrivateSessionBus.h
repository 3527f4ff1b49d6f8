#pragma once
// A D-Bus session bus of the test's own, for the whole test program.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Starts `bus` and makes it this process's session bus, before anything in the process reaches
// for the session bus, which Qt connects to once. Its address, or nothing when it did not start.
inline QByteArray startPrivateSessionBus(QProcess& bus) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return {};
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
    if (!bus.waitForStarted() || !QTest::qWaitFor([&bus] { return bus.canReadLine(); }))
        return {};
    const QByteArray address = bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return address;
}
