#include "Dialogs.h"

#include "libraries/Quillet/DialogBackend.h"
#include "ProgramTitle.h"

void Dialogs::critical(const QString& text) {
    // Without an owner, the box stands over the active window (the dialogs find it).
    DialogBackend::installed().message(nullptr, programTitle(), text, DialogBackend::Icon::Critical,
                                       DialogBackend::Buttons::Ok);
}

bool Dialogs::question(QWidget* owner, const QString& text) {
    return DialogBackend::installed().message(owner, programTitle(), text,
                                              DialogBackend::Icon::Question,
                                              DialogBackend::Buttons::OkCancel);
}
