/*
 * Forwards the About box and error reports to the installed dialog backend.
 */
#include "libraries/Quillet/StdDialogs.h"

#include "libraries/Quillet/DialogBackend.h"

void StdDialogs::ShowAbout(QWidget* owner, const QString& title, const QString& version,
                           const QString& comment, const QString& dedication) {
    DialogBackend::installed().about(owner, {title, version, comment, dedication});
}

void StdDialogs::ReportError(QWidget* owner, const QString& title, const QString& errorDetails,
                             const QString& message) {
    // The backend takes the message before the details, the reverse of this function's parameters.
    DialogBackend::installed().report(owner, title, message, errorDetails);
}
