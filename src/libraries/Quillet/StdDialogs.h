#pragma once
// The standard About box and error reports.

#include <QString>

class HTTPRequest;
class QWidget;

namespace StdDialogs {

// The modal About box of the program, owned by the window: its icon, title and version, the
// comment (none when empty) and the dedication.
void ShowAbout(QWidget* owner, const QString& comment, const QString& dedication);

// A modal critical report of the message, owned by the window, captioned with the application
// title, with what is known of the error's cause as its details.
void ReportError(QWidget* owner, const QString& errorDetails, const QString& message);

// The same, with what the request knows of its failure as the details.
void ReportRequestError(QWidget* owner, const HTTPRequest& request, const QString& message);

} // namespace StdDialogs
