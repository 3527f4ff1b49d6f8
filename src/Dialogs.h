#pragma once
// The program's message boxes, on the dialogs that the component library shows (and that tests
// answer instead).

#include <QString>

class QWidget;

namespace Dialogs {
// A critical box with a single OK button, captioned with the application title.
void critical(const QString& text);

// A question box with OK (the default) and Cancel, captioned with the application title; true
// when the user chose OK.
bool question(QWidget* owner, const QString& text);
} // namespace Dialogs
