/*
 * Keeps one process-wide pointer to the dialog backend; the pointer does not own it, so an
 * installed backend must stay alive until setBackend() replaces it.
 */
#include "gui/Dialogs.h"

#include "Application.h"
#include "gui/QtDialogBackend.h"

#include <QApplication>
#include <utility>

namespace {
DialogBackend* installedBackend = nullptr;
}

DialogBackend& Dialogs::backend() {
    // Built on the first call, even when another backend is installed.
    static QtDialogBackend qtDialogs;
    return installedBackend ? *installedBackend : qtDialogs;
}

DialogBackend* Dialogs::setBackend(DialogBackend* backend) {
    return std::exchange(installedBackend, backend);
}

void Dialogs::critical(const QString& text) {
    backend().message(QApplication::activeWindow(), Application::title(), text,
                      DialogBackend::Icon::Critical, DialogBackend::Buttons::Ok);
}
