#pragma once
// The standard About box and error reports.

#include <QString>

class QWidget;

namespace StdDialogs {

// The modal About box of the program, owned by the window: its icon, title and version, the
// comment (none when empty) and the dedication.
void ShowAbout(QWidget* owner, const QString& comment, const QString& dedication);

} // namespace StdDialogs
