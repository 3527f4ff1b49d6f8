#include "gui/DesktopBackdrop.h"

#include "platform/Platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace {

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

DesktopBackdrop::~DesktopBackdrop() {
    if (m_reader)
        m_reader->wait();
}

bool DesktopBackdrop::eventFilter(QObject* watched, QEvent* event) {
    // The window shows another part of the desktop where it stands now.
    if (watched == m_window && event->type() == QEvent::Move && !m_background.picture.isNull())
        m_window->update();
    return QObject::eventFilter(watched, event);
}

void DesktopBackdrop::startReading() {
    // The platform and the screens are taken here, on the user-interface thread; the reader only
    // uses them.
    Platform& platform = Platform::instance();
    auto result = std::make_shared<DesktopBackground>();
    m_reader = QThread::create([&platform, result, screens = screensInPixels()] {
        *result = platform.desktopBackground(screens);
    });
    m_reader->setParent(this);
    connect(m_reader, &QThread::finished, this, [this, result] {
        m_background = std::move(*result);
        m_window->update();
        emit loaded();
    });
    m_reader->start(QThread::LowPriority);
}

void DesktopBackdrop::paint(QPainter& painter, const QRect& area) {
    if (!m_reader)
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
