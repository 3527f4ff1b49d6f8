#include "libraries/Quillet/StdDialogs.h"

#include "Application.h"
#include "gui/Dialogs.h"
#include "libraries/Quillet/HTTPRequest.h"

void StdDialogs::ShowAbout(QWidget* owner, const QString& comment, const QString& dedication) {
    Dialogs::backend().about(owner,
                             {Application::title(), Application::version(), comment, dedication});
}

void StdDialogs::ReportError(QWidget* owner, const QString& errorDetails, const QString& message) {
    Dialogs::backend().report(owner, Application::title(), message, errorDetails);
}

void StdDialogs::ReportRequestError(QWidget* owner, const HTTPRequest& request,
                                    const QString& message) {
    ReportError(owner, request.FailureText(), message);
}
