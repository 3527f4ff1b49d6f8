#pragma once
// How much text a box takes: a whole pasted address of any sensible length, and little enough
// for the box to lay it out again at every key at once. Longer text is refused whole, never cut.

#include <functional>
#include <QString>

class QLineEdit;

namespace TextLimit {

// In UTF-16 units, as QLineEdit counts.
inline constexpr int MaxBoxLength = 65536;

// The message that refuses a text of `length` units, named by `subject` ("Текст").
QString refusal(const QString& subject, qsizetype length);

// Limits the box to MaxBoxLength. QLineEdit would cut a longer paste at the limit without a word;
// a paste that would make the box's text longer (by its keys, its context menu or, where the
// window system has a selection, the middle button) is refused before the box sees it: the box
// keeps what it had and `refuse` runs with the length that the text would have had.
void limitBox(QLineEdit* box, std::function<void(qsizetype length)> refuse);

} // namespace TextLimit
