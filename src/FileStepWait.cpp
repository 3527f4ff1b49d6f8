#include "FileStepWait.h"

#include <QEventLoop>
#include <QIODevice>
#include <QScopeGuard>
#include <QTimer>

bool FileStepWait::untilReady(const std::function<bool()>& ready, TargetFile& file,
                              IHTTPRequestCallback& progress, int askIntervalMs) {
    QEventLoop events;
    // The file's thread ends the wait through the loop's queue, so that no wake is lost: one that
    // comes before the loop runs waits in the queue for it, unless the look before it has already
    // seen the outcome (and the loop's end drops it). A loop ended twice only looks once more.
    file.wakeOnOutcome(
        [&events] { QMetaObject::invokeMethod(&events, &QEventLoop::quit, Qt::QueuedConnection); });
    const auto noMoreWakes = qScopeGuard([&file] { file.wakeOnOutcome({}); });
    QTimer ask;
    ask.setInterval(askIntervalMs);
    QObject::connect(&ask, &QTimer::timeout, &events, &QEventLoop::quit);
    ask.start();
    const qint64 bytes = file.device().pos();
    for (;;) {
        bool cancel = false;
        progress.BlockReceived({}, bytes, bytes, cancel);
        if (cancel && file.abandon())
            return false;
        if (ready())
            return true;
        events.exec();
    }
}
