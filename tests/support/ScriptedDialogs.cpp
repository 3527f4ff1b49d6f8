/*
 * Holds two dialog backends. One is installed while the program's static objects are set up and
 * ends the test program on any dialog; a ScriptedDialogs takes its place and puts the previous
 * backend back when destroyed, so nested ones must go in reverse order. Its dialog methods record
 * their arguments, then call opened(), then return the scripted answer.
 */
#include "support/ScriptedDialogs.h"

#include <QtGlobal>

namespace {
// Until a test scripts the answers, a dialog is a fault of the test: it would wait forever.
class UnexpectedDialogs : public DialogBackend {
    // Since this never returns, the overrides that call it need no return value.
    [[noreturn]] static void fail(const QString& what) {
        qFatal("a dialog was opened that no test answers: %s", qPrintable(what));
    }

public:
    bool message(QWidget*, const QString&, const QString& text, Icon, Buttons) override {
        fail(text);
    }
    QString saveFileName(QWidget*, const QString& name, const QString&) override { fail(name); }
    void about(QWidget*, const AboutInfo& info) override { fail(info.title); }
    void report(QWidget*, const QString&, const QString& message, const QString&) override {
        fail(message);
    }
};

UnexpectedDialogs unexpectedDialogs;
// Initialised after unexpectedDialogs, which stands above it in the same file; the comma
// expression installs the backend and yields true.
[[maybe_unused]] const bool unexpectedDialogsInstalled =
    (DialogBackend::install(&unexpectedDialogs), true);
} // namespace

ScriptedDialogs::ScriptedDialogs() : m_previous(DialogBackend::install(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    DialogBackend::install(m_previous);
}

// The dialog is already recorded when whileOpen runs, and the answer is read only afterwards, so
// whileOpen can look at the record and still change the answer.
void ScriptedDialogs::opened(const QString& kind) {
    order.append(kind);
    if (whileOpen)
        whileOpen();
}

bool ScriptedDialogs::message(QWidget*, const QString& caption, const QString& text, Icon icon,
                              Buttons buttons) {
    messages.append({caption, text, icon, buttons});
    opened(QStringLiteral("message"));
    return messageAnswer;
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& proposedName,
                                      const QString& filter) {
    saveRequests.append({proposedName, filter});
    opened(QStringLiteral("save"));
    return saveAnswer;
}

void ScriptedDialogs::about(QWidget*, const AboutInfo& info) {
    abouts.append(info);
    opened(QStringLiteral("about"));
}

void ScriptedDialogs::report(QWidget*, const QString& caption, const QString& message,
                             const QString& details) {
    reports.append({caption, message, details});
    opened(QStringLiteral("report"));
}
