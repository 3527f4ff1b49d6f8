#include "DisplayStart.h"

#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <QList>
#include <QStringList>
#include <QtGlobal>
#include <utility>

namespace DisplayStart {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;
QString userPlatform;

// While Qt opens its window system it reports every platform that fails before it gives up.
// Where the program chose them, a person only needs to know that there is no graphical session;
// a window system that the person named is named back, with Qt's reasons for it.
void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        QStringList reasons;
        for (const HeldMessage& message : std::as_const(heldMessages)) {
            if (message.category.startsWith("qt.qpa"))
                reasons << message.text.simplified();
        }
        std::fputs(qPrintable(QStringLiteral("vexmor-link-parser: %1\n")
                                  .arg(openingFailure(userPlatform, reasons))),
                   stderr);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    heldMessages.append({type, QByteArray(context.category), text});
}

} // namespace

QString chosenPlatform(const QByteArray& platformVariable, const QStringList& arguments) {
    // Qt takes its option with one dash or two, and before the variable.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("-platform") ||
            arguments[i] == QStringLiteral("--platform"))
            return arguments[i + 1];
    }
    return QString::fromLocal8Bit(platformVariable);
}

QString openingFailure(const QString& chosen, const QStringList& reasons) {
    if (chosen.isEmpty())
        return QStringLiteral("нет графического сеанса: окну программы нужен рабочий стол X11 "
                              "или Wayland");
    QString line = QStringLiteral("не удалось открыть оконную систему «%1»").arg(chosen);
    if (!reasons.isEmpty())
        line += QStringLiteral(" (Qt: %1)").arg(reasons.join(QStringLiteral("; ")));
    return line;
}

QByteArray preferredPlatform(const QByteArray& chosenPlatform, const QByteArray& display,
                             const QByteArray& waylandDisplay, const QStringList& arguments) {
    // Qt takes its option with one dash or two.
    if (!chosenPlatform.isEmpty() || arguments.contains(QStringLiteral("-platform")) ||
        arguments.contains(QStringLiteral("--platform")))
        return {};
    // There the window stands over the wallpaper that shows through it, the desktop draws the
    // caption, and message boxes stand over the window.
    if (!display.isEmpty())
        return waylandDisplay.isEmpty() ? QByteArrayLiteral("xcb")
                                        : QByteArrayLiteral("xcb;wayland");
    return waylandDisplay.isEmpty() ? QByteArray() : QByteArrayLiteral("wayland");
}

Opening::Opening(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    userPlatform = chosenPlatform(qgetenv("QT_QPA_PLATFORM"), arguments);
    const QByteArray platform =
        ThisSystem::choosesWindowSystem()
            ? preferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                qgetenv("WAYLAND_DISPLAY"), arguments)
            : QByteArray();
    if (!platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform);
        m_platformSet = true;
    }
    previousHandler = qInstallMessageHandler(holdMessage);
}

Opening::~Opening() {
    if (m_platformSet)
        qunsetenv("QT_QPA_PLATFORM");
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace DisplayStart
