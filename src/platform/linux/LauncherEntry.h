#pragma once
// Progress on the program's button in the taskbar or dock through the Unity launcher API, the
// session-bus signal that KDE Plasma's task manager, Dash to Dock, Plank and others show as a
// bar on the button of the desktop entry that it names.

#include <optional>
#include <QString>

class LauncherEntry {
public:
    // `desktopFileName` is the entry's file name, such as "org.example.App.desktop".
    explicit LauncherEntry(const QString& desktopFileName);

    // Shows `done` (0 to 1) as the entry's progress, or with nullopt takes the progress away.
    // Only whole-percent steps are sent; taking away what was never shown sends nothing.
    void show(std::optional<double> done);

private:
    void publish(bool visible, double progress);

    QString m_appUri;
    QString m_objectPath;
    // The percentage the entry shows now; nullopt: none.
    std::optional<int> m_shownPercent;
};
