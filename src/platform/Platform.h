#pragma once
// Services that the desktop gives the program. One implementation for each platform; callers
// use only this interface.

#include "platform/DesktopBackground.h"

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;
class QFileDevice;
class QObject;

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the file with the desktop's program for its type and returns at once; false when
    // the file is missing or the desktop has nothing to open it with. `owner`, where given, is
    // the window that the desktop's messages about it stand over.
    virtual bool openDocument(const QString& path, QWindow* owner) = 0;

    // The desktop's background as the desktop shows it on `screens` (in screen pixels), read
    // anew. Slow (files, other programs): call it away from the user-interface thread.
    // Fails silently: what cannot be read leaves no picture, or no colour, in the result.
    virtual DesktopBackground desktopBackground(const QList<QRect>& screens) = 0;

    // The same read, to run on a thread of its own that nothing waits for: a wallpaper on a hung
    // mount or a FIFO may hold it for good. It may outlive whoever asked for it; these services
    // must outlive it, unless the read owns all that it uses. Asked for on the user-interface
    // thread, which readies there what the read must not be the first to use.
    virtual std::function<DesktopBackground()> desktopBackgroundRead(const QList<QRect>& screens) {
        return [this, screens] { return desktopBackground(screens); };
    }

    // Calls `changed` on this thread whenever the desktop's background may have changed (another
    // wallpaper set), for as long as the object returned lives; none where the desktop tells
    // nothing. Taken by value: a platform that follows the background keeps it.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual std::unique_ptr<QObject> followDesktopBackground(std::function<void()> changed) {
        Q_UNUSED(changed);
        return {};
    }

    // Records on the file the URL that it was downloaded from, where the desktop's download
    // tools and file managers look for it; skipped where the file system cannot hold it.
    // Fails silently: an unmarked file is still a good download.
    virtual void markDownloadOrigin(const QString& path, const QString& url) = 0;

    // Opens `file` on the regular file that the folder itself holds under that name, with
    // QFile's `mode` (writing creates a missing file). A symbolic link, dangling or not, is never
    // followed, a FIFO, device or folder is refused without waiting for it, and so is a file
    // with more than one hard link: false, with `file` closed, and nothing created or changed
    // anywhere.
    virtual bool openOwnRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode) = 0;

    // Makes the open file "hidden and nothing else": a read-only file becomes writable for its
    // owner again, and a system that has a hidden attribute sets it. Acts through the open file
    // alone, never through its name. Fails silently: the attributes are a courtesy, never a
    // reason to stop.
    virtual void setFileHidden(QFileDevice& file) = 0;

    // Shows on the program's taskbar or dock button how much of the running work is done (0 to
    // 1); nullopt takes it away. Fails silently: a desktop without such a place shows nothing.
    virtual void showTaskbarProgress(std::optional<double> done) = 0;

    // From now on keeps the program's claims of the clipboard, the mouse selection and a drag's
    // data good, where another program can spoil them (by pushing the time they are claimed
    // with). Call it once, with the toolkit's window system up.
    virtual void guardSelectionClaims() {}

    // For as long as the object returned lives, the desktop's own dialogs that the program shows
    // (GTK's Save As, where the desktop gives Qt programs GTK's dialogs) speak Russian, as the
    // program does, whatever the user's language; the programs that the program starts
    // afterwards keep the user's. None where the program's dialogs are its own.
    virtual std::unique_ptr<QObject> desktopDialogsInRussian() { return {}; }

    // The services in use: this platform's unless a test has installed others.
    static Platform& instance();
    // Installs other services (not owned) and returns those they replace; nullptr returns to
    // this platform's.
    static Platform* setInstance(Platform* platform);
};

// What differs between the systems and is fixed for the build: each system's folder
// (platform/<system>/) defines these, and no test replaces them as it may the services.
namespace ThisSystem {

// This system's services.
std::unique_ptr<Platform> createPlatform();

// Has the system look for the libraries that the program loads in the program's own folder and
// its own system folder only, never in the current folder or on PATH, where anyone may have put
// a library of such a name (Windows; Linux never looks there). First thing in main, before any
// library is loaded.
void restrictLibrarySearch();

// Whether the program chooses among the window systems that Qt reaches here: X11 and Wayland, by
// $DISPLAY and $WAYLAND_DISPLAY. Windows has one, and there those variables name other programs'
// displays (Wine's, or an X server's for Windows).
bool choosesWindowSystem();

// Whether a drag offers a web address as a URI list too, as the system's browsers offer a link:
// Windows' do (Qt makes UniformResourceLocator of it); on X11 and Wayland they offer none, and text
// editors there open the address of a URI list as a document instead of inserting it.
bool offersLinksAsUriList();

// The file dialog's pattern for every file name: "*.*" where the dialog reads it so (Windows),
// "*" where "*.*" would hide the names without a dot.
QString everyFilePattern();

// The path of the file that the system creates when asked for `path`: on Windows without the dots
// and blanks at the end of its name, which Windows drops; elsewhere `path` as it is.
QString createdFilePath(const QString& path);

// The text in the system's 8-bit code page (on Windows the ANSI code page of the functions whose
// names end in "A", elsewhere the locale's encoding); nullopt where the page cannot hold it
// exactly, as no character may be replaced or approximated ("é" by "e").
std::optional<QByteArray> inCodePage(const QString& text);

// The name of the existing file at `path` in the short 8.3 form that its volume keeps beside a
// longer one (Windows); empty where there is none.
QString shortFileName(const QString& path);

// Whether both paths lead to one and the same existing file, links followed: told by the file's
// identity on its volume, not by its path's text.
bool isSameFile(const QString& path, const QString& other);

} // namespace ThisSystem
