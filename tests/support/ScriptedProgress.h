#pragma once
// A download's progress as a test takes it without a window: each received block, and each
// empty one of the idle moments, goes to `onReceived` when it is set; nothing is shown.

#include "libraries/Quillet/IHTTPRequestCallback.h"

#include <functional>

struct ScriptedProgress final : IHTTPRequestCallback {
    std::function<void(QByteArrayView block, qint64 receivedBytes, bool& cancel)> onReceived;

    void BlockReceived(QByteArrayView block, qint64 receivedBytes, qint64, bool& cancel) override {
        if (onReceived)
            onReceived(block, receivedBytes, cancel);
    }
    void BlockSent(QByteArrayView, qint64, qint64, bool&) override {}
};
