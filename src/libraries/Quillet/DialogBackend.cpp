/*
 * Keeps the one program-wide pointer to the dialogs in use: install swaps it without taking
 * ownership, and installed throws rather than dereference it while null.
 */
#include "libraries/Quillet/DialogBackend.h"

#include "libraries/LibraryError.h"

#include <utility>

namespace {
DialogBackend* installedBackend = nullptr;
}

DialogBackend& DialogBackend::installed() {
    if (!installedBackend)
        throw LibraryError(LibraryError::Failed, QStringLiteral("DialogBackend"),
                           QStringLiteral("no dialogs are installed"));
    return *installedBackend;
}

DialogBackend* DialogBackend::install(DialogBackend* backend) {
    return std::exchange(installedBackend, backend);
}
