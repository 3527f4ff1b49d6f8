#include "gui/DesktopBackdrop.h"

#include "platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The threads of the reads. One whose read is done is joined, at the latest when the program
// ends: Windows ends a process by stopping its other threads wherever they are, and one stopped
// on its way out may hold a lock of the C++ runtime's threads (winpthreads' list of thread-local
// keys) that the runtime's own teardown waits for ever after. A read still running is left to
// itself, as it may never end (main ends the program without that teardown then). Used on the
// user-interface thread only; each read's thread touches nothing but its own flag.
class ReadThreads {
public:
    void start(std::function<void()> work) {
        joinFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_threads.push_back({std::thread([work = std::move(work), done] {
                                 work();
                                 done->store(true);
                             }),
                             done});
    }

    bool anyRunning() const {
        return std::any_of(m_threads.begin(), m_threads.end(),
                           [](const Read& read) { return !read.done->load(); });
    }

    ~ReadThreads() {
        // A read that is about to end is given a moment.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (Read& read : m_threads) {
            while (!read.done->load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (read.done->load())
                read.thread.join();
            else
                read.thread.detach();
        }
    }

private:
    struct Read {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void joinFinished() {
        std::erase_if(m_threads, [](Read& read) {
            if (!read.done->load())
                return false;
            read.thread.join();
            return true;
        });
    }

    std::vector<Read> m_threads;
};

ReadThreads readThreads;

// The screens in screen pixels, which the desktop's pictures are made of.
QList<QRect> screensInPixels() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect geometry = screen->geometry();
        screens.append(QRect((QPointF(geometry.topLeft()) * ratio).toPoint(),
                             (QSizeF(geometry.size()) * ratio).toSize()));
    }
    return screens;
}

} // namespace

DesktopBackdrop::DesktopBackdrop(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

DesktopBackdrop::~DesktopBackdrop() = default;

bool DesktopBackdrop::readsRunning() {
    return readThreads.anyRunning();
}

bool DesktopBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        // The window shows another part of the desktop where it stands now.
        if (event->type() == QEvent::Move && !m_background.picture.isNull())
            m_window->update();
        // A person comes back to the window after setting another wallpaper, perhaps where the
        // desktop tells no program of it.
        if (event->type() == QEvent::WindowActivate && m_started)
            readAgain();
    }
    return QObject::eventFilter(watched, event);
}

void DesktopBackdrop::readAgain() {
    if (m_reading)
        m_readAgain = true;
    else
        startReading();
}

void DesktopBackdrop::startReading() {
    Platform& platform = Platform::instance();
    if (!m_started)
        m_follower = platform.followDesktopBackground([this] { readAgain(); });
    m_started = true;
    m_reading = true;
    // The screens are taken here, on the user-interface thread; the read owns its copy.
    std::function<DesktopBackground()> read = platform.desktopBackgroundRead(screensInPixels());
    const QPointer<DesktopBackdrop> receiver(this);
    readThreads.start([read = std::move(read), receiver] {
        DesktopBackground background = read();
        // The application outlives every read: the program ends rather than wait for one.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, background = std::move(background)]() mutable {
                if (receiver)
                    receiver->take(std::move(background));
            },
            Qt::QueuedConnection);
    });
}

void DesktopBackdrop::take(DesktopBackground background) {
    m_background = std::move(background);
    m_reading = false;
    m_window->update();
    emit loaded();
    if (std::exchange(m_readAgain, false))
        startReading();
}

void DesktopBackdrop::paint(QPainter& painter, const QRect& area) {
    if (!m_started)
        startReading();
    if (m_background.picture.isNull()) {
        painter.fillRect(area, m_background.colour.isValid() ? QBrush(m_background.colour)
                                                             : m_window->palette().window());
        return;
    }
    // The picture is in screen pixels: paint in them, so that it shows pixel for pixel, and
    // copy only the exposed part.
    const qreal ratio = m_window->devicePixelRatioF();
    const QPointF windowOrigin = QPointF(m_window->mapToGlobal(QPoint(0, 0))) * ratio;
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    painter.setBrushOrigin(QPointF(m_background.origin) - windowOrigin);
    painter.fillRect(QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio),
                     QBrush(m_background.picture));
    painter.restore();
}
