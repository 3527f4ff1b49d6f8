/*
 * Puts messages, the save path and reports to the user in modal dialogs, each holding its caller
 * until it closes.
 */
#pragma once

#include "libraries/Quillet/DialogBackend.h"

// The dialogs a person sees, on Qt's standard dialogs.
class QtDialogBackend : public DialogBackend {
public:
    bool message(QWidget* owner, const QString& caption, const QString& text, Icon icon,
                 Buttons buttons) override;
    // Empty when cancelled; an accepted path's folder is remembered.
    QString saveFileName(QWidget* owner, const QString& proposedName,
                         const QString& filter) override;
    void about(QWidget* owner, const AboutInfo& info) override;
    void report(QWidget* owner, const QString& caption, const QString& message,
                const QString& details) override;
};
