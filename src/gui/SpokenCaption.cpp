/*
 * Passes the window's title changes on as accessible name changes, thinning out all but the
 * resting caption.
 */
#include "gui/SpokenCaption.h"

#include <QAccessible>
#include <QWidget>

SpokenCaption::SpokenCaption(QWidget* window, QString restingCaption)
    : QObject(window), m_window(window), m_restingCaption(std::move(restingCaption)) {
    connect(window, &QWidget::windowTitleChanged, this, &SpokenCaption::captionChanged);
}

void SpokenCaption::captionChanged(const QString& caption) {
    if (caption != m_restingCaption && m_sinceTold.isValid() &&
        !m_sinceTold.hasExpired(SpeakingTimeMs))
        return;
    // Rest invalidates the timer, so the next caption is told at once, not 5000 ms later.
    if (caption == m_restingCaption)
        m_sinceTold.invalidate();
    else
        m_sinceTold.start();
    QAccessibleEvent event(m_window, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
