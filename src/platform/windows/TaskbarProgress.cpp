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
    release();
}

ITaskbarList3* TaskbarProgress::taskbar() {
    if (m_taskbar || m_unavailable)
        return m_taskbar;
    // COM is initialised once more for the object, so that it is released while COM lives: the
    // platform outlives the application, whose end uninitialises COM for Qt.
    m_comInitialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!m_comInitialised ||
        FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&m_taskbar))))
        m_taskbar = nullptr;
    else if (FAILED(m_taskbar->HrInit()))
        release();
    // Without a taskbar it stays missing, rather than being asked for at every block.
    if (!m_taskbar) {
        m_unavailable = true;
        release();
    }
    return m_taskbar;
}

void TaskbarProgress::release() {
    if (m_taskbar)
        m_taskbar->Release();
    m_taskbar = nullptr;
    if (m_comInitialised)
        CoUninitialize();
    m_comInitialised = false;
}

void TaskbarProgress::show(std::optional<double> done) {
    const HWND window = mainWindow();
    if (!done) {
        if (m_taskbar && window)
            m_taskbar->SetProgressState(window, TBPF_NOPROGRESS);
        release();
        return;
    }
    ITaskbarList3* list = window ? taskbar() : nullptr;
    if (!list)
        return;
    // In thousandths: finer than any button shows.
    constexpr ULONGLONG Steps = 1000;
    list->SetProgressState(window, TBPF_NORMAL);
    list->SetProgressValue(window, ULONGLONG(std::clamp(*done, 0.0, 1.0) * Steps), Steps);
}
