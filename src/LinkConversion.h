#pragma once
// The module modMain's conversion of newsletter links into direct picture links, apart from its
// start-up (modMain.h) since it holds nothing of the window: it runs wherever a message box can
// be shown (or answered by a test).

#include <optional>
#include <QString>

namespace modMain {

// What every newsletter link begins with: "http://" + PageHost + "/download.php?".
QString PageURLPrefix();
// What every direct link begins with: "http://" + PictureHost + "/".
QString PictureURLPrefix();

// The direct picture link for a newsletter link: PageURLPrefix followed by exactly the two
// parameters "path=" and "img=", in either order. Nothing for anything else.
std::optional<QString> DirectURLFor(const QString& link);

// The same, with a link that breaks the grammar reported in a message box; it gives the empty
// string.
QString GetDirectURL(const QString& link);

// The text after the last "/"; the whole text when it has none.
QString GetLastPathPart(const QString& text);

} // namespace modMain
