#pragma once
// How the program reaches a display: which of Qt's window systems it asks for, and what a person
// is told when there is none to reach.

#include <QByteArray>
#include <QStringList>

namespace DisplayStart {

// The platforms to ask Qt for (as QT_QPA_PLATFORM takes them) where the user chose none, from
// QT_QPA_PLATFORM, $DISPLAY, $WAYLAND_DISPLAY and the command line: X11 wherever an X server is
// named, as XWayland names one in every Wayland session, with Wayland behind it should that
// server not answer; Wayland where only a compositor is named. Empty: the choice is the user's
// or Qt's.
QByteArray preferredPlatform(const QByteArray& chosenPlatform, const QByteArray& display,
                             const QByteArray& waylandDisplay, const QStringList& arguments);

// The window system that the user named, as QT_QPA_PLATFORM or Qt's -platform option name it
// (the option first, as Qt takes it); empty where the user named none.
QString chosenPlatform(const QByteArray& platformVariable, const QStringList& arguments);

// The reason given when no window system could be opened: no graphical session where the user
// named none, else the one named and Qt's own reasons (`reasons`, in Qt's words).
QString openingFailure(const QString& chosen, const QStringList& reasons);

// Around the creation of the application object: asks Qt for the preferred platform, and turns
// Qt's abort when no window system can be reached into one line on stderr (openingFailure) and
// exit status 1.
class Opening {
public:
    Opening(int argc, char** argv);
    // The window system answered: Qt's messages meanwhile go out after all, and programs that
    // the program starts later choose their platform for themselves.
    ~Opening();
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

private:
    bool m_platformSet = false;
};

} // namespace DisplayStart
