#pragma once
// How much text a box takes: a whole pasted address of any sensible length, and little enough
// for the box to lay it out again at every key at once. Longer text is refused whole, never cut.

#include <functional>
#include <QString>
#include <QStringView>

class QLineEdit;

namespace TextLimit {

// In characters as `length` counts them.
inline constexpr int MaxBoxLength = 65536;

// The characters of a text as a person counts them: code points, so that an emoji is one
// character, though UTF-16 (and QLineEdit with it) counts two units. An unpaired surrogate
// counts as one.
qsizetype length(QStringView text);

// The message that refuses a text of `length` characters, named by `subject` ("Текст").
QString refusal(const QString& subject, qsizetype length);

// Limits the box to MaxBoxLength characters: typing stops there. QLineEdit would cut a longer
// paste at its own limit without a word; a paste that would make the box's text longer (by its
// keys, its context menu or, where the window system has a selection, the middle button) is
// refused before the box sees it: the box keeps what it had and `refuse` runs with the length
// that the text would have had.
void limitBox(QLineEdit* box, std::function<void(qsizetype length)> refuse);

} // namespace TextLimit
