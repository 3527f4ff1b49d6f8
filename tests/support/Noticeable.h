#pragma once
// Wall-clock bounds of the tests: what a person would notice, far above what even a loaded
// machine takes, so that only a real delay fails a test. How fast things are is measured in
// bench/, never here.

#include <QtGlobal>

// From a key press to its effect, such as Esc's cancel: longer, and a person presses again.
constexpr qint64 NoticeableResponseMs = 1500;
// A window that stops answering for longer is taken for hung.
constexpr qint64 NoticeableFreezeMs = 5000;
