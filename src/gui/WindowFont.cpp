#include "gui/WindowFont.h"

#include <QFileInfo>
#include <QFontDatabase>

namespace {

// fonts-wine installs its fonts for Wine only, in a folder that fontconfig does not search.
const char* const WineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

void addWineTahoma() {
    const QString path = QString::fromLatin1(WineTahoma);
    if (QFileInfo::exists(path))
        QFontDatabase::addApplicationFont(path);
}

} // namespace

QFont windowFont() {
    static const int addedOnce = (addWineTahoma(), 0);
    Q_UNUSED(addedOnce);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    return font;
}
