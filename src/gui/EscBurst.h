#pragma once
// Esc pressed again and again to stop a download goes on for a moment after the download has
// stopped; those presses are still meant for the download, not for the report or the window that
// takes the keys afterwards. Works on key stamps only, without a display.

#include <optional>
#include <QtGlobal>

class EscBurst {
public:
    // Longest pause between two presses of one burst. A person who hammers Esc presses it several
    // times a second; one who reads a report first takes longer to answer it.
    static constexpr quint32 MaxPauseMs = 400;

    struct Press {
        // The window system's stamp in milliseconds. Its clock has 32 bits and wraps (X11,
        // Wayland and Windows alike), so only the difference of two successive stamps counts.
        quint32 stamp = 0;
        bool escape = false;
        // The key is held down: the same press as the one before.
        bool autoRepeat = false;
    };

    // A key pressed while a download runs: Esc begins the burst or goes on with it.
    void pressedWhileBusy(const Press& press);
    // A key pressed after the download: true when it is an Esc of the burst, which is dropped.
    // Any other key, and an Esc after a pause, ends the burst and acts.
    bool dropsAfterwards(const Press& press);
    // Esc presses go on following each other closely.
    bool running() const { return m_lastEscape.has_value(); }

private:
    bool continues(const Press& press) const;

    // The stamp of the burst's last Esc press.
    std::optional<quint32> m_lastEscape;
};
