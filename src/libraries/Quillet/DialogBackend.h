#pragma once
// Everything a person answers, in the component library and in the program that uses it:
// message boxes, Save As, the About box and error reports. The program installs the dialogs it
// shows; tests install answers of their own, so that no test ever waits on a person.

#include <QString>

class QWidget;

struct AboutInfo {
    QString title;
    QString version;
    QString comment;
    QString dedication;
};

class DialogBackend {
public:
    enum class Icon { Critical, Question };
    enum class Buttons { Ok, OkCancel };

    virtual ~DialogBackend() = default;

    // Each dialog stands over its owner's window; without an owner, over the program's active
    // window.
    // A modal message box; true when the user chose OK.
    virtual bool message(QWidget* owner, const QString& caption, const QString& text, Icon icon,
                         Buttons buttons) = 0;
    // A Save As dialog; the chosen full path, or an empty string when cancelled.
    virtual QString saveFileName(QWidget* owner, const QString& proposedName,
                                 const QString& filter) = 0;
    virtual void about(QWidget* owner, const AboutInfo& info) = 0;
    // A modal critical report of a failure, with what is known of its cause.
    virtual void report(QWidget* owner, const QString& caption, const QString& message,
                        const QString& details) = 0;

    // The dialogs installed last. Throws LibraryError while none are.
    static DialogBackend& installed();
    // Installs dialogs (not owned) and returns those they replace; nullptr removes them.
    static DialogBackend* install(DialogBackend* backend);
};
