#pragma once
// The support library's window functions: of the program's windows, its icon and its desktop
// entry. Apart from the file-name and string functions, so that what shows no window links
// nothing of Qt's widgets. Every operation throws LibraryError where it cannot do what it
// promises.

#include <QString>

class QLineEdit;
class QObject;
class QWidget;

// Selects the box's whole text.
void tsHighlightText(QLineEdit* edit);

// Centres the window on the available area of the screen it opens on.
void tsCenterFormEx(QWidget* window);

// What stands for the program's own windows as a whole; given to tsSetWindowResIconAll, it gives
// every window of the program the icon.
QObject* tsGetThunderMainHandle();

// Gives the window (or, for tsGetThunderMainHandle, every window) the icon resource of that name
// in every size it is stored in.
void tsSetWindowResIconAll(QObject* window, const QString& resourceName);

// Associates the running program with its installed desktop entry.
void tsRegisterAppPath();
