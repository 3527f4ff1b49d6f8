#pragma once
// The standard About box and error reports, on the installed dialogs.

#include <QString>

class QWidget;

namespace StdDialogs {

// The modal About box of the application, owned by the window: the program's icon, its title and
// version, the comment (none when empty) and the dedication.
void ShowAbout(QWidget* owner, const QString& title, const QString& version, const QString& comment,
               const QString& dedication);

// A modal critical report of the message, owned by the window, captioned with the application
// title, with what is known of the error's cause as its details.
void ReportError(QWidget* owner, const QString& title, const QString& errorDetails,
                 const QString& message);

} // namespace StdDialogs
