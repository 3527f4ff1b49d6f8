#include "platform/windows/TaskbarProgress.h"

#include <algorithm>
#include <QGuiApplication>
#include <QWindow>
#include <shobjidl.h>

namespace {

// The window whose button the taskbar shows: the visible top-level window that no other window
// owns (dialogs are owned by the main window and have no button of their own).
HWND mainWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->transientParent())
            return reinterpret_cast<HWND>(window->winId());
    }
    return nullptr;
}

} // namespace

TaskbarProgress::~TaskbarProgress() {
    if (m_taskbar)
        m_taskbar->Release();
}

ITaskbarList3* TaskbarProgress::taskbar() {
    // Made once: without a taskbar (or without COM on this thread) it stays missing.
    if (!m_tried) {
        m_tried = true;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskbarList3, reinterpret_cast<void**>(&m_taskbar))))
            m_taskbar = nullptr;
        else if (FAILED(m_taskbar->HrInit())) {
            m_taskbar->Release();
            m_taskbar = nullptr;
        }
    }
    return m_taskbar;
}

void TaskbarProgress::show(std::optional<double> done) {
    const HWND window = mainWindow();
    ITaskbarList3* list = window ? taskbar() : nullptr;
    if (!list)
        return;
    if (!done) {
        list->SetProgressState(window, TBPF_NOPROGRESS);
        return;
    }
    // In thousandths: finer than any button shows.
    constexpr ULONGLONG Steps = 1000;
    list->SetProgressState(window, TBPF_NORMAL);
    list->SetProgressValue(window, ULONGLONG(std::clamp(*done, 0.0, 1.0) * Steps), Steps);
}
