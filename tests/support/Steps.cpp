/*
 * Polls the front of a queue of steps from a 5 ms timer and runs at most one step a tick, so a
 * later step is not looked at before the earlier ones have run.
 */
#include "support/Steps.h"

#include <QtGlobal>

Steps::Steps() {
    m_timer.callOnTimeout([this] { next(); });
}

void Steps::add(std::function<bool()> ready, std::function<void()> action) {
    m_pending.append({std::move(ready), std::move(action)});
}

void Steps::start(int patience, Step giveUp) {
    m_patience = patience;
    m_giveUp = std::move(giveUp);
    if (m_giveUp.action && !m_giveUp.ready)
        m_giveUp.ready = [] { return true; };
    m_clock.start();
    m_timer.start(5);
}

void Steps::next() {
    if (m_pending.isEmpty())
        return;
    if (m_pending.constFirst().ready()) {
        // Taken off first: the action may add further steps.
        m_pending.takeFirst().action();
    } else if (!m_gaveUp && m_clock.hasExpired(m_patience)) {
        qWarning("a step did not come true in time; the steps give up");
        // Once this is set the patience no longer counts: the give-up step may wait for its
        // condition without limit.
        m_gaveUp = true;
        m_pending.clear();
        if (m_giveUp.action)
            m_pending.append(m_giveUp);
    }
}
