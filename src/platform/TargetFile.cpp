#include "platform/TargetFile.h"

#include "platform/TargetFileSteps.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <QIODevice>
#include <thread>

namespace {

// Pieces are taken while less than this waits for the disk.
constexpr qint64 WaitingBytes = qint64{1024} * 1024;

} // namespace

// What the caller's side and the file's thread share; it lives for as long as either of them
// does, so that the thread may go on alone after the caller has given the file up.
class TargetFile::Shared {
public:
    explicit Shared(std::unique_ptr<TargetFileSteps> fileSteps) : steps(std::move(fileSteps)) {}

    // Runs the jobs in turn until the file is given up, or until no more will come; then lets
    // the steps discard the file.
    void runJobs() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return abandoned || ended || !jobs.empty(); });
            if (abandoned || jobs.empty())
                break;
            const std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        // Their outcomes are no longer waited for.
        jobs.clear();
        lock.unlock();
        steps.reset();
    }

    void add(std::function<void()> job) {
        {
            std::unique_lock lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }

    // Runs `step` as a job unless an earlier step failed, whose failure it then gives; a failed
    // step keeps those after it from running.
    template <typename T, typename Step> Outcome<T> addStep(Step step) {
        auto promise = std::make_shared<std::promise<Result<T, SaveFailure>>>();
        Outcome<T> outcome = promise->get_future();
        add([this, promise, step = std::move(step)] {
            if (const Result<void, SaveFailure> before = firstFailure(); !before) {
                promise->set_value(failure(before.why()));
                wakeTheWaiter();
                return;
            }
            Result<T, SaveFailure> done = step();
            if (!done) {
                std::unique_lock lock(mutex);
                failed = failure(done.why());
            }
            promise->set_value(std::move(done));
            wakeTheWaiter();
        });
        return outcome;
    }

    // Under the lock, so that the waiter, once it has taken its wake back, is never called.
    void wakeTheWaiter() {
        std::unique_lock lock(mutex);
        if (outcomeWake)
            outcomeWake();
    }

    Result<void, SaveFailure> firstFailure() const {
        std::unique_lock lock(mutex);
        return failed;
    }

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    // What the pieces among the jobs hold.
    qint64 waitingBytes = 0;
    // Given up: the jobs that wait are dropped.
    bool abandoned = false;
    // No more jobs come.
    bool ended = false;
    // The commit has begun to replace the target, which can no longer be given up.
    bool committing = false;
    Result<void, SaveFailure> failed;
    std::function<void()> outcomeWake;
    // Used by the file's thread alone.
    std::unique_ptr<TargetFileSteps> steps;
};

// The body's way to the disk: each piece becomes a job of the file's thread, so that a disk
// slower than the network never holds up the caller. While a few MiB wait for the disk, writes
// take nothing (0), and the writer comes back for the rest.
class TargetFile::Body final : public QIODevice {
public:
    explicit Body(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        Shared& shared = *m_shared;
        std::unique_lock lock(shared.mutex);
        if (!shared.failed) {
            setErrorString(shared.failed.why().systemText);
            return -1;
        }
        if (shared.waitingBytes >= WaitingBytes)
            return 0;
        shared.waitingBytes += size;
        lock.unlock();
        shared.add([&shared, piece = QByteArray(data, size)] {
            if (shared.firstFailure()) {
                if (Result<void, SaveFailure> done = shared.steps->write(piece); !done) {
                    std::unique_lock failing(shared.mutex);
                    shared.failed = done;
                }
            }
            std::unique_lock done(shared.mutex);
            shared.waitingBytes -= piece.size();
        });
        return size;
    }

private:
    std::shared_ptr<Shared> m_shared;
};

TargetFile::TargetFile(const QString& path) : TargetFile(ThisSystem::targetFileSteps(path)) {}

TargetFile::TargetFile(std::unique_ptr<TargetFileSteps> steps)
    : m_shared(std::make_shared<Shared>(std::move(steps))),
      m_body(std::make_unique<Body>(m_shared)) {
    std::thread([shared = m_shared] { shared->runJobs(); }).detach();
}

TargetFile::~TargetFile() {
    abandon();
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->ended = true;
    }
    m_shared->wake.notify_all();
}

TargetFile::Outcome<> TargetFile::open() {
    m_body->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return m_shared->addStep<void>([&steps = *m_shared->steps] { return steps.open(); });
}

QIODevice& TargetFile::device() {
    return *m_body;
}

Result<void, SaveFailure> TargetFile::written() const {
    return m_shared->firstFailure();
}

TargetFile::Outcome<> TargetFile::sync() {
    return m_shared->addStep<void>([&steps = *m_shared->steps] { return steps.sync(); });
}

TargetFile::Outcome<QString> TargetFile::commit(std::function<void(const SavedPlace&)> afterwards) {
    return m_shared->addStep<QString>(
        [&shared = *m_shared,
         afterwards = std::move(afterwards)]() -> Result<QString, SaveFailure> {
            {
                std::unique_lock lock(shared.mutex);
                if (shared.abandoned)
                    return failure(SaveFailure{});
                shared.committing = true;
            }
            if (Result<void, SaveFailure> committed = shared.steps->commit(); !committed)
                return failure(committed.why());
            const SavedPlace place = shared.steps->place();
            if (afterwards)
                afterwards(place);
            return place.shown;
        });
}

bool TargetFile::abandon() {
    {
        std::unique_lock lock(m_shared->mutex);
        if (m_shared->committing)
            return false;
        m_shared->abandoned = true;
    }
    m_shared->wake.notify_all();
    return true;
}

void TargetFile::wakeOnOutcome(std::function<void()> wake) {
    std::unique_lock lock(m_shared->mutex);
    m_shared->outcomeWake = std::move(wake);
}
