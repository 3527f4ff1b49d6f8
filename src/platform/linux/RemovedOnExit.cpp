#include "platform/linux/RemovedOnExit.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int SignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
// Names held at once: a download that was given up keeps its name while its disk is stuck.
constexpr int SlotCount = 8;
// How long an ending program waits for the names to go: a disk that does not answer keeps them.
constexpr int RemovalWaitMs = 1000;

enum SlotState : int { Free, Taken, Held, Removing };

// Read by the signal handler and the remover: the folder and the name are set up before the
// state is Held, and only changed once it is no longer.
struct Slot {
    std::atomic<int> state = Free;
    int folder = -1;
    char name[NAME_MAX + 1];
};
Slot heldNames[SlotCount];
struct sigaction previousActions[SignalCount];
// Wake the remover, and tell that it is done.
int requests[2] = {-1, -1};
int removed[2] = {-1, -1};

// On a thread of its own, so that the thread that ends the program never waits for the disk
// longer than RemovalWaitMs.
void removeWhenAsked() {
    char request = 0;
    while (read(requests[0], &request, 1) == 1) {
        for (Slot& slot : heldNames) {
            int held = Held;
            if (slot.state.compare_exchange_strong(held, Removing))
                unlinkat(slot.folder, slot.name, 0);
        }
        if (write(removed[1], &request, 1) != 1)
            return;
    }
}

void removeHeld() {
    if (std::none_of(std::begin(heldNames), std::end(heldNames),
                     [](const Slot& slot) { return slot.state == Held; }))
        return;
    const char request = 0;
    if (write(requests[1], &request, 1) != 1)
        return;
    pollfd done{removed[0], POLLIN, 0};
    poll(&done, 1, RemovalWaitMs);
}

void onEndingSignal(int number) {
    removeHeld();
    // The signal then does what it would have done without us: usually, end the program.
    for (int i = 0; i < SignalCount; ++i) {
        if (EndingSignals[i] == number)
            sigaction(number, &previousActions[i], nullptr);
    }
    raise(number);
}

bool setUp() {
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(removed, O_CLOEXEC) != 0)
        return false;
    // The remover never runs the handler, which waits for it.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread(removeWhenAsked).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::atexit(removeHeld);

    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction current {};
        sigaction(EndingSignals[i], nullptr, &current);
        // A signal that the program ignores (SIGHUP under nohup) ends nothing.
        if (current.sa_handler != SIG_IGN)
            sigaction(EndingSignals[i], &action, &previousActions[i]);
    }
    return true;
}

} // namespace

RemovedOnExit::RemovedOnExit(int folderDescriptor, const QByteArray& name) {
    static const bool ready = setUp();
    if (!ready)
        return;
    for (Slot& slot : heldNames) {
        int free = Free;
        if (!slot.state.compare_exchange_strong(free, Taken))
            continue;
        slot.folder = folderDescriptor;
        const size_t length = std::min(size_t(name.size()), sizeof slot.name - 1);
        std::memcpy(slot.name, name.constData(), length);
        slot.name[length] = '\0';
        slot.state = Held;
        m_slot = &slot - heldNames;
        return;
    }
}

RemovedOnExit::~RemovedOnExit() {
    if (m_slot >= 0)
        heldNames[m_slot].state = Free;
}
