#include "platform/linux/RemovedOnExit.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int SignalCount = sizeof EndingSignals / sizeof EndingSignals[0];

// Read by the signal handler: set up before `held` is set, and only changed after it is
// cleared.
int heldFolder = -1;
char heldName[NAME_MAX + 1];
struct sigaction previousActions[SignalCount];
bool replaced[SignalCount];
volatile std::sig_atomic_t held = 0;

void removeHeld() {
    if (!held)
        return;
    held = 0;
    unlinkat(heldFolder, heldName, 0);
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

} // namespace

RemovedOnExit::RemovedOnExit(int folderDescriptor, const QByteArray& name) {
    static const bool atExit = std::atexit(removeHeld) == 0;
    Q_UNUSED(atExit);
    heldFolder = folderDescriptor;
    const size_t length = std::min(size_t(name.size()), sizeof heldName - 1);
    std::memcpy(heldName, name.constData(), length);
    heldName[length] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    held = 1;

    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction current {};
        sigaction(EndingSignals[i], nullptr, &current);
        // A signal that the program ignores (SIGHUP under nohup) ends nothing.
        replaced[i] = current.sa_handler != SIG_IGN;
        if (replaced[i])
            sigaction(EndingSignals[i], &action, &previousActions[i]);
    }
}

RemovedOnExit::~RemovedOnExit() {
    held = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (int i = 0; i < SignalCount; ++i) {
        if (replaced[i])
            sigaction(EndingSignals[i], &previousActions[i], nullptr);
        replaced[i] = false;
    }
}
