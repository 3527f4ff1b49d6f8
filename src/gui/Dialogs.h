#pragma once
// Everything a person answers goes through here, so that tests can answer it instead.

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
};

namespace Dialogs {
// The backend in use: the Qt dialogs unless a test has installed its own.
DialogBackend& backend();
// Installs a backend (not owned) and returns the one it replaces; nullptr returns to the Qt
// dialogs.
DialogBackend* setBackend(DialogBackend* backend);

// A critical box with a single OK button, captioned with the application title.
void critical(const QString& text);
} // namespace Dialogs
