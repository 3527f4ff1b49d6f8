#include "Dialogs.h"

#include "Application.h"
#include "libraries/Quillet/DialogBackend.h"

#include <QApplication>

void Dialogs::critical(const QString& text) {
    DialogBackend::installed().message(QApplication::activeWindow(), Application::title(), text,
                                       DialogBackend::Icon::Critical, DialogBackend::Buttons::Ok);
}

bool Dialogs::question(QWidget* owner, const QString& text) {
    return DialogBackend::installed().message(owner, Application::title(), text,
                                              DialogBackend::Icon::Question,
                                              DialogBackend::Buttons::OkCancel);
}
