#include "platform/linux/LauncherEntry.h"

#include <algorithm>
#include <cmath>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

LauncherEntry::LauncherEntry(const QString& desktopFileName)
    : m_appUri(QStringLiteral("application://") + desktopFileName) {
    // The signal may come from any path; one of the program's own keeps it apart from others
    // that the process might send.
    QString id = desktopFileName;
    id.chop(id.endsWith(QStringLiteral(".desktop")) ? 8 : 0);
    for (QChar& c : id) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            c = c == u'.' ? u'/' : u'_';
    }
    m_objectPath = QStringLiteral("/") + id + QStringLiteral("/LauncherEntry");
}

void LauncherEntry::show(std::optional<double> done) {
    if (!done) {
        if (m_shownPercent)
            publish(false, 0.0);
        m_shownPercent.reset();
        return;
    }
    const double progress = std::clamp(*done, 0.0, 1.0);
    const int percent = static_cast<int>(std::floor(progress * 100.0));
    // A bar on a button has no finer steps, and every signal wakes every listener on the bus.
    if (m_shownPercent == percent)
        return;
    m_shownPercent = percent;
    publish(true, progress);
}

void LauncherEntry::publish(bool visible, double progress) {
    QDBusMessage signal = QDBusMessage::createSignal(
        m_objectPath, QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    // The program never asks for attention with its button.
    signal << m_appUri
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible},
                          {QStringLiteral("urgent"), false}};
    // Without a session bus the connection is not connected and send() just answers false.
    QDBusConnection::sessionBus().send(signal);
}
