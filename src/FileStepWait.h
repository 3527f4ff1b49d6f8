#pragma once
// The download's wait for a step of its target file, on the window's thread: the window's events
// go on meanwhile, however long the disk takes, and the progress callback is asked whether to
// cancel, as the request asks it during the transfer.

#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "platform/TargetFile.h"

#include <chrono>
#include <functional>
#include <optional>

namespace FileStepWait {

// Lets events through until `ready` is true, looking at it after every outcome of the file's and
// after every ask. `progress` is asked before the first look, so that a cancel is never outrun by
// a fast disk, and every `askIntervalMs` meanwhile. A cancel gives the file up at once (false),
// unless its commit has begun to replace the target: then the wait goes on for the disk's answer.
bool untilReady(const std::function<bool()>& ready, TargetFile& file,
                IHTTPRequestCallback& progress, int askIntervalMs);

// The step's outcome, or nullopt when a cancel gave the file up first.
template <typename T>
std::optional<Result<T, SaveFailure>>
forOutcome(TargetFile::Outcome<T> step, TargetFile& file, IHTTPRequestCallback& progress,
           int askIntervalMs = IHTTPRequestCallback::AskIntervalMs) {
    const auto ready = [&step] {
        return step.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    if (!untilReady(ready, file, progress, askIntervalMs))
        return std::nullopt;
    return step.get();
}

} // namespace FileStepWait
