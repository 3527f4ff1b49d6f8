#pragma once
// Where the Save As dialog opens: the folder the user saved to last, kept in the program's
// settings across starts; before the first save the user's Pictures folder (the program saves
// wallpapers), else Downloads, else home. Never the folder the program was started from.

#include <QList>
#include <QString>
#include <QUrl>

namespace SaveFolder {

// The folder to open the dialog in; it exists.
QString initial();
// Keeps the folder of a path the user chose.
void remember(const QString& chosenPath);
// The dialog's sidebar: home, Desktop, Downloads and Pictures, those that exist.
QList<QUrl> places();

} // namespace SaveFolder
