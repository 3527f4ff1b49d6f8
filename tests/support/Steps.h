#pragma once
// What a person does while the program runs a loop of its own (a download that pumps events, the
// modal loop of a drag), where no QTRY_ waits: actions that run one after another as their
// conditions come true, driven by a timer.

#include <functional>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

class Steps {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> action;
    };

    Steps();
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // The action runs once its condition is true, after every step added before it.
    void add(std::function<bool()> ready, std::function<void()> action);
    // Looks at the steps every few milliseconds from now on (again: the clock starts afresh). A
    // step that has not come true `patience` ms after the start ends the steps: the rest are
    // dropped, and `giveUp`, when given, runs in their place once its own condition is true.
    void start(int patience = 30000, Step giveUp = {});
    // Every step has run; none was dropped.
    bool done() const { return m_pending.isEmpty() && !m_gaveUp; }

private:
    void next();

    QList<Step> m_pending;
    Step m_giveUp;
    bool m_gaveUp = false;
    int m_patience = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
