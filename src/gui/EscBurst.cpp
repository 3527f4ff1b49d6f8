#include "gui/EscBurst.h"

bool EscBurst::continues(const Press& press) const {
    // Unsigned arithmetic over the 32-bit clock gives the right difference across its wrap; a
    // stamp older than the last one comes out as a long pause.
    return press.escape && m_lastEscape &&
           (press.autoRepeat || quint32(press.stamp - *m_lastEscape) <= MaxPauseMs);
}

void EscBurst::pressedWhileBusy(const Press& press) {
    if (press.escape)
        m_lastEscape = press.stamp;
    else
        m_lastEscape.reset();
}

bool EscBurst::dropsAfterwards(const Press& press) {
    if (!continues(press)) {
        m_lastEscape.reset();
        return false;
    }
    m_lastEscape = press.stamp;
    return true;
}
