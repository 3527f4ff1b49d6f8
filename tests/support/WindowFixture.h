#pragma once
// The program's window, shown, for a test that works it as a person would: every dialog answered
// as the test scripts it, the desktop's opener recorded, and what a person sees of the window at
// hand (whether it takes input, its captions, its state whenever a dialog opens).

#include "frmMain.h"
#include "support/RecordingPlatform.h"
#include "support/ScriptedDialogs.h"
#include "support/Steps.h"

#include <functional>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>

class WindowFixture {
public:
    // Shows the window; its dialogs record whether it was at rest when they opened.
    WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Wait until the window is on the screen, or also has the keyboard focus; false if it never
    // gets there.
    [[nodiscard]] bool waitExposed();
    [[nodiscard]] bool waitActive();

    // Made before the window and gone after it.
    ScriptedDialogs dialogs;
    RecordingPlatform platform;
    frmMain window;

    // Every caption the window has shown, in order.
    QStringList captions;
    // Those of them that count a download's bytes.
    QStringList progressCaptions() const;
    // The caption counts bytes now.
    bool showsProgress() const;

    // The two boxes and their "..." buttons.
    QList<QWidget*> inputs() const;
    // As a person sees a download run: no input taken, the wait cursor.
    bool looksBusy() const;
    // Input taken, no wait cursor, the plain caption.
    bool looksAtRest() const;
    // The window looked at rest whenever one of its dialogs opened. A test that sets
    // dialogs.whileOpen itself gives this up.
    bool atRestAtEveryDialog() const { return m_atRestAtDialogs; }

    // What a person does to download: the link in the lower box, "...", Save As answered with
    // the path (empty: cancelled).
    void downloadDirect(const QString& url, const QString& savePath);

    // Presses the keys one after another, each where the keyboard focus is (the window when no
    // control has it), as a person does.
    void pressKeys(const QList<QKeyCombination>& keys);
    // Presses the keys once a download runs and `due` is true, and then runs `then` (a held
    // server let go, for example).
    void pressKeysWhen(const QList<QKeyCombination>& keys, std::function<bool()> due,
                       std::function<void()> then = {});
    void pressEscWhen(std::function<bool()> due, std::function<void()> then = {}) {
        pressKeysWhen({Qt::Key_Escape}, std::move(due), std::move(then));
    }
    // The keys of pressKeysWhen have been pressed.
    bool pressed() const { return m_pressed; }

private:
    bool m_atRestAtDialogs = true;
    bool m_pressed = false;
    Steps m_person;
};
