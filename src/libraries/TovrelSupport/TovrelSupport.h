#pragma once
// Small file-name and string functions (the window functions: TovrelSupportWindows.h). Every
// operation throws LibraryError where it cannot do what it promises.

#include <QString>
#include <QtGlobal>

// The text without white space at either end: spaces, tabs, line breaks, no-break spaces and
// every other character that Unicode counts as white space.
QString tsTrimEx(const QString& text);

// A byte count for display: decimal digits in groups of three, the groups separated by a
// no-break space ("12 345 678"), a minus sign in front of a negative count.
QString tsFormatLong(qint64 number);

// For a path, the file's name without its folder. For a URL (scheme "://"), the last part of its
// path, without query or fragment, percent-decoded, with every character that a file name cannot
// hold replaced by "_", without white space at either end, and cut after its last whole character
// within 255 units of the file system (bytes of UTF-8 on Linux, UTF-16 units on Windows). On
// Windows either is without the trailing dots and blanks that Windows drops from a name it
// creates. The result is either empty (nothing to propose) or a valid file name.
QString tsGetFileName(const QString& pathOrUrl);

// The folder of a full file path, in a form that tsBuildFileName accepts.
QString tsGetFilePath(const QString& fullPath);

// The folder and the name joined by one "/", whether or not the folder ends in one.
QString tsBuildFileName(const QString& folder, const QString& fileName);

// True when the program runs from its development tools: they set VEXMOR_DEVELOPMENT_RUN=1 in
// the environment, which an installed or normally started program never has.
bool tsIsInIDE();
