#include "platform/Platform.h"

#include "platform/windows/DesktopBackgroundFollower.h"
#include "platform/windows/TaskbarProgress.h"
#include "platform/windows/WindowsDesktopBackground.h"
#include "platform/windows/WindowsPath.h"
#include "platform/windows/ZoneIdentifier.h"

#include <array>
#include <fcntl.h>
#include <io.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWindow>
#include <windows.h>

namespace {

class WindowsPlatform final : public Platform {
public:
    bool openDocument(const QString& path, QWindow* owner) override {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr, L"open",
                          WindowsPath::wide(path).c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
        return result > 32;
    }

    DesktopBackground desktopBackground(const QList<QRect>& screens) override {
        return WindowsDesktopBackground::read(screens);
    }

    // The read uses nothing of these services.
    std::function<DesktopBackground()> desktopBackgroundRead(const QList<QRect>& screens) override {
        WindowsDesktopBackground::lookUpPictureDecoders();
        return [screens] { return WindowsDesktopBackground::read(screens); };
    }

    std::unique_ptr<QObject> followDesktopBackground(std::function<void()> changed) override {
        return std::make_unique<DesktopBackgroundFollower>(std::move(changed));
    }

    void markDownloadOrigin(const QString& path, const QString& /*url*/) override {
        // Windows keeps the zone, not the address. Where the volume has no streams the name
        // would be refused, or taken as a file of its own: the mark is simply missing.
        if (ZoneIdentifier::volumeHasNamedStreams(path))
            ZoneIdentifier::writeInternetZone(ZoneIdentifier::stream(path));
    }

    bool openOwnRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode) override {
        // A device answers to its name in every folder; opening it may wait or act.
        if (WindowsPath::isDevice(path))
            return false;
        const bool writing = mode & QIODevice::WriteOnly;
        const bool reading = mode & QIODevice::ReadOnly;
        // The link itself is opened, never what it leads to, and judged below on what was
        // opened, so that nothing can be swapped in between.
        const HANDLE handle =
            CreateFileW(WindowsPath::wide(path).c_str(),
                        (reading ? GENERIC_READ : 0) | (writing ? GENERIC_WRITE : 0),
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        writing ? OPEN_ALWAYS : OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION information{};
        // A file with further hard links is reached from elsewhere too: it is not the folder's own.
        const bool own =
            GetFileType(handle) == FILE_TYPE_DISK &&
            GetFileInformationByHandle(handle, &information) &&
            !(information.dwFileAttributes &
              (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) &&
            information.nNumberOfLinks == 1;
        if (!own) {
            CloseHandle(handle);
            return false;
        }
        int flags = _O_BINARY | (reading && writing ? _O_RDWR : writing ? _O_WRONLY : _O_RDONLY);
        if (mode & QIODevice::Append)
            flags |= _O_APPEND;
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
        if (descriptor < 0) {
            CloseHandle(handle);
            return false;
        }
        if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
            _close(descriptor);
            return false;
        }
        return true;
    }

    void setFileHidden(QFileDevice& file) override {
        if (file.handle() < 0)
            return;
        // A handle of its own for the attributes, opened from the file's handle and not by
        // name, so that a read-only file needs no write access for it.
        const HANDLE attributes = ReOpenFile(
            reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())), FILE_WRITE_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        if (attributes == INVALID_HANDLE_VALUE)
            return;
        // Hidden and nothing else: read-only, system and archive are cleared. The times stay
        // (zero leaves them as they are).
        FILE_BASIC_INFO information{};
        information.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
        SetFileInformationByHandle(attributes, FileBasicInfo, &information, sizeof information);
        CloseHandle(attributes);
    }

    void showTaskbarProgress(std::optional<double> done) override { m_taskbarProgress.show(done); }

private:
    TaskbarProgress m_taskbarProgress;
};

} // namespace

namespace ThisSystem {

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<WindowsPlatform>();
}

void restrictLibrarySearch() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

bool choosesWindowSystem() {
    return false;
}

bool offersLinksAsUriList() {
    return true;
}

QString everyFilePattern() {
    return QStringLiteral("*.*");
}

QString createdFilePath(const QString& path) {
    // The system's own rule for the name's end, and nothing else: the dialog's path is absolute
    // already.
    const std::wstring native = WindowsPath::wide(path);
    const DWORD size = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(native.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return QDir::fromNativeSeparators(QString::fromStdWString(full));
}

std::optional<QByteArray> inCodePage(const QString& text) {
    if (text.isEmpty())
        return QByteArray();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = int(text.size());
    // No best fit ("é" as "e", "ф" as "?"): a character that does not come back as itself is
    // the default character, and that is told. UTF-8 as the ANSI code page (an option of newer
    // Windows) takes neither flag; there only a lone surrogate is lost.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const defaultUsed = utf8 ? nullptr : &usedDefault;
    const int size =
        WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, defaultUsed);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    if (WideCharToMultiByte(CP_ACP, flags, wide, length, bytes.data(), size, nullptr,
                            defaultUsed) != size ||
        usedDefault)
        return std::nullopt;
    return bytes;
}

QString shortFileName(const QString& path) {
    const std::wstring native = WindowsPath::wide(path);
    const DWORD size = GetShortPathNameW(native.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(native.c_str(), shortPath.data(), size);
    if (length == 0 || length >= size)
        return {};
    shortPath.resize(length);
    // Without a short name of its own the file's name comes back as it is.
    const QString name = QFileInfo(QString::fromStdWString(shortPath)).fileName();
    return name == QFileInfo(path).fileName() ? QString() : name;
}

bool isSameFile(const QString& path, const QString& other) {
    // The volume's serial number and the file's index on it; none where the file cannot be
    // reached. A device is never opened.
    const auto identity = [](const QString& file) -> std::optional<std::array<DWORD, 3>> {
        if (WindowsPath::isDevice(file))
            return std::nullopt;
        const HANDLE handle =
            CreateFileW(WindowsPath::wide(file).c_str(), 0,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION information{};
        const bool known = GetFileInformationByHandle(handle, &information);
        CloseHandle(handle);
        if (!known)
            return std::nullopt;
        return std::array{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                          information.nFileIndexLow};
    };
    const auto first = identity(path);
    return first && first == identity(other);
}

} // namespace ThisSystem
