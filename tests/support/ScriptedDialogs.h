#pragma once
// Answers the program's dialogs as a test says and records what was asked. Installed for its
// lifetime; no test ever waits on a modal dialog.

#include "libraries/Quillet/DialogBackend.h"

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

class ScriptedDialogs : public DialogBackend {
public:
    struct Message {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
    };
    struct Report {
        QString caption;
        QString message;
        QString details;
    };
    struct SaveRequest {
        QString proposedName;
        QString filter;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers: OK or Cancel for message boxes, the path for Save As (empty: cancelled).
    bool messageAnswer = true;
    QString saveAnswer;
    // Runs while a dialog is "open", as a person's actions would (for example a second key).
    std::function<void()> whileOpen;

    QList<Message> messages;
    QList<Report> reports;
    QList<SaveRequest> saveRequests;
    QList<AboutInfo> abouts;
    // Every dialog in the order asked: "message", "save", "about", "report".
    QStringList order;

    bool message(QWidget* owner, const QString& caption, const QString& text, Icon icon,
                 Buttons buttons) override;
    QString saveFileName(QWidget* owner, const QString& proposedName,
                         const QString& filter) override;
    void about(QWidget* owner, const AboutInfo& info) override;
    void report(QWidget* owner, const QString& caption, const QString& message,
                const QString& details) override;

private:
    void opened(const QString& kind);
    DialogBackend* m_previous;
};
