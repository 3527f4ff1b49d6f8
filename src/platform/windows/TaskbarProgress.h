#pragma once
// The progress on the program's taskbar button (ITaskbarList3).

#include <optional>

struct ITaskbarList3;

class TaskbarProgress {
public:
    TaskbarProgress() = default;
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // Shows `done` (0 to 1) on the button of the program's main window, or takes the progress
    // away (nullopt). Silent where there is no taskbar or no window yet.
    void show(std::optional<double> done);

private:
    ITaskbarList3* taskbar();
    void release();

    // Held only while progress shows (from the first value to nullopt), with a reference of its
    // own on COM.
    ITaskbarList3* m_taskbar = nullptr;
    bool m_comInitialised = false;
    bool m_unavailable = false;
};
