#pragma once
// A target file's steps on this system's disk that stops answering at one of them until the test
// releases it; it also tells when the file's steps are gone.

#include "platform/TargetFileSteps.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Long enough for a disk that is late, never met by one that answers.
constexpr auto PatienceLimit = std::chrono::seconds(30);

enum class HeldStep { Open, Write, Sync, Commit };

class StepGate {
public:
    // Holds `step`; of the writes, the one numbered `heldWrite` (from 0).
    explicit StepGate(HeldStep step, int heldWrite = 0) : m_step(step), m_heldWrite(heldWrite) {}

    // In the file's thread, before each step.
    void pass(HeldStep step) {
        std::unique_lock lock(m_mutex);
        if (step != m_step || (step == HeldStep::Write && m_writes++ != m_heldWrite))
            return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_held = false;
    }
    void gone() {
        std::unique_lock lock(m_mutex);
        m_gone = true;
        m_changed.notify_all();
    }

    void release() {
        std::unique_lock lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool holding() const {
        std::unique_lock lock(m_mutex);
        return m_held;
    }
    bool waitUntilHolding() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PatienceLimit, [this] { return m_held; });
    }
    bool waitUntilGone() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PatienceLimit, [this] { return m_gone; });
    }

private:
    const HeldStep m_step;
    const int m_heldWrite;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_writes = 0;
    bool m_held = false;
    bool m_released = false;
    bool m_gone = false;
};

// This system's steps, behind the gate.
class HeldSteps final : public TargetFileSteps {
public:
    HeldSteps(const QString& path, std::shared_ptr<StepGate> gate)
        : m_steps(ThisSystem::targetFileSteps(path)), m_gate(std::move(gate)) {}
    ~HeldSteps() override {
        m_steps.reset();
        m_gate->gone();
    }
    HeldSteps(const HeldSteps&) = delete;
    HeldSteps& operator=(const HeldSteps&) = delete;

    Result<void, SaveFailure> open() override {
        m_gate->pass(HeldStep::Open);
        return m_steps->open();
    }
    Result<void, SaveFailure> write(QByteArrayView piece) override {
        m_gate->pass(HeldStep::Write);
        return m_steps->write(piece);
    }
    Result<void, SaveFailure> sync() override {
        m_gate->pass(HeldStep::Sync);
        return m_steps->sync();
    }
    Result<void, SaveFailure> commit() override {
        m_gate->pass(HeldStep::Commit);
        return m_steps->commit();
    }
    SavedPlace place() const override { return m_steps->place(); }

private:
    std::unique_ptr<TargetFileSteps> m_steps;
    std::shared_ptr<StepGate> m_gate;
};
