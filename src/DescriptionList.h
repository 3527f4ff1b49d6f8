#pragma once
// The folder's description list "Descript.ion": one line for each file, its quoted name, two
// blanks and the file's description, here the URL it was downloaded from.

#include <QByteArray>
#include <QString>

namespace DescriptionList {

// The list of the folder: an existing list of any letter case ("Descript.ion" itself first),
// otherwise "Descript.ion". May be a folder of that name, which then takes no line.
QString path(const QString& folder);

// The line for the file, in the system's 8-bit code page, ended by CR LF; empty when the name is
// empty, when the name or the URL holds a line break or NUL, which would break the one line per
// file, and when the code page cannot hold them exactly.
QByteArray line(const QString& fileName, const QString& url);

// Whether the file name is that of a description list, in any letter case.
bool isListName(const QString& fileName);

// Appends the saved file's line to the list of its folder, as the desktop keeps such lists:
// the list is left hidden and writable. Earlier lines are never touched, and a last line
// without its line end is ended first. Only the folder's own regular file is a list: a link, a
// file with further hard links or a special file of that name is left alone, and a saved file
// that is itself a list (by its name, or through a link) gets no line. A name that the code page
// cannot hold is listed by the file's short name where the volume keeps one that it can, and
// otherwise not at all. Silent: a list that cannot be written stays as it was, also when only part
// of the line would fit.
void add(const QString& savedPath, const QString& url);

} // namespace DescriptionList
