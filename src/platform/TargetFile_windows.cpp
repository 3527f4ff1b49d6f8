#include "platform/TargetFile.h"

#include "platform/windows/SystemMessage.h"
#include "platform/windows/WindowsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <windows.h>

namespace {

using Kind = SaveFailure::Kind;

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers leave out.
constexpr DWORD DiskQuotaExceeded = 1295;

Kind kindOfError(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Kind::NoSpace;
    case DiskQuotaExceeded:
        return Kind::Quota;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return Kind::Permission;
    case ERROR_WRITE_PROTECT:
        return Kind::ReadOnlyFileSystem;
    case ERROR_FILENAME_EXCED_RANGE:
        return Kind::NameTooLong;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return Kind::InputOutput;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
        return Kind::NotFound;
    default:
        return Kind::Other;
    }
}

Failure<SaveFailure> systemFailure(DWORD error = GetLastError()) {
    return failure(SaveFailure{kindOfError(error), false, systemMessage(error)});
}

Failure<SaveFailure> refusal(Kind kind, bool throughLink) {
    return failure(SaveFailure{kind, throughLink, {}});
}

bool setDeletedOnClose(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{deleted};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Short enough for any folder, and not a name a person would give a file.
QString temporaryName() {
    return QStringLiteral(".vexmor-%1.part")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The body's way to the disk: each write goes to the file at once, and what fails is told by
// the system's own error.
class Body final : public QIODevice {
public:
    HANDLE handle = INVALID_HANDLE_VALUE;
    Result<void, SaveFailure> written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        DWORD count = 0;
        const DWORD chunk = DWORD(std::min<qint64>(size, 1 << 30));
        if (!WriteFile(handle, data, chunk, &count, nullptr)) {
            const DWORD error = GetLastError();
            written = systemFailure(error);
            setErrorString(systemMessage(error));
            return -1;
        }
        return count;
    }
};

} // namespace

class TargetFile::State {
public:
    explicit State(const QString& targetPath) : path(targetPath) {}
    ~State() { discard(); }

    void closeBody() {
        body.close();
        if (body.handle != INVALID_HANDLE_VALUE)
            CloseHandle(body.handle);
        body.handle = INVALID_HANDLE_VALUE;
    }

    void discard() {
        closeBody();
        if (!temporaryPath.isEmpty())
            DeleteFileW(nativePath(temporaryPath).c_str());
        temporaryPath.clear();
    }

    QString path;
    // The file that is replaced (through links), and the one written beside it.
    QString finalPath;
    QString temporaryPath;
    // What the new file keeps of the attributes of the file it replaces.
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    Body body;
    // Whether the file goes when its handle closes.
    bool deletedOnClose = false;
};

TargetFile::TargetFile(const QString& path) : m_state(std::make_unique<State>(path)) {}

TargetFile::~TargetFile() = default;

QIODevice& TargetFile::device() {
    return m_state->body;
}

Result<void, SaveFailure> TargetFile::written() const {
    return m_state->body.written;
}

Result<void, SaveFailure> TargetFile::open() {
    State& state = *m_state;
    // A device answers to a reserved name in every folder; it is never opened, let alone
    // replaced.
    if (isDevicePath(state.path))
        return refusal(Kind::Device, false);
    state.finalPath = QDir::toNativeSeparators(QFileInfo(state.path).absoluteFilePath());
    const std::wstring name = nativePath(state.finalPath);
    // The entry itself: a link is not followed here.
    const DWORD entry = GetFileAttributesW(name.c_str());
    if (entry != INVALID_FILE_ATTRIBUTES) {
        const bool link = entry & FILE_ATTRIBUTE_REPARSE_POINT;
        // What the entry leads to, opened for nothing but a look at it.
        const HANDLE target =
            CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (link && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
                return refusal(Kind::DanglingLink, true);
            return systemFailure(error);
        }
        BY_HANDLE_FILE_INFORMATION information{};
        const DWORD type = GetFileType(target);
        const bool known = GetFileInformationByHandle(target, &information);
        wchar_t resolved[32768];
        const DWORD resolvedLength =
            link ? GetFinalPathNameByHandleW(target, resolved, DWORD(std::size(resolved)),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
                 : 0;
        const DWORD error = GetLastError();
        CloseHandle(target);
        if (type == FILE_TYPE_PIPE)
            return refusal(Kind::Fifo, link);
        if (type != FILE_TYPE_DISK)
            return refusal(Kind::Device, link);
        if (!known)
            return systemFailure(error);
        if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return refusal(Kind::Folder, link);
        // The file that the link leads to is the one replaced; the link stays.
        if (link) {
            if (resolvedLength == 0 || resolvedLength >= std::size(resolved))
                return systemFailure(error);
            state.finalPath = QString::fromWCharArray(resolved, int(resolvedLength));
        }
        // As a file that cannot be opened for writing cannot be replaced either.
        const HANDLE writable = CreateFileW(nativePath(state.finalPath).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        if (writable == INVALID_HANDLE_VALUE)
            return systemFailure();
        CloseHandle(writable);
        state.attributes |=
            information.dwFileAttributes &
            (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    } else if (const DWORD error = GetLastError();
               error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return systemFailure(error);
    }

    const QString folder = state.finalPath.left(state.finalPath.lastIndexOf(u'\\') + 1);
    // Hidden while it is written; no other program opens it meanwhile.
    HANDLE handle = INVALID_HANDLE_VALUE;
    do {
        state.temporaryPath = folder + temporaryName();
        handle = CreateFileW(nativePath(state.temporaryPath).c_str(), GENERIC_WRITE | DELETE, 0,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    } while (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        state.temporaryPath.clear();
        return systemFailure(error);
    }
    // Deleted when its handle closes until the commit keeps it, so that a program that is ended
    // meanwhile leaves nothing behind. Where the system cannot, the name is removed as usual.
    state.deletedOnClose = setDeletedOnClose(handle, true);
    state.body.handle = handle;
    state.body.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return {};
}

Result<void, SaveFailure> TargetFile::sync() {
    State& state = *m_state;
    // The attributes of the file it replaces instead of the hidden ones, and the data on the
    // disk before it replaces anything, so that a crash leaves the old file or the whole new
    // one.
    FILE_BASIC_INFO information{};
    information.FileAttributes = state.attributes;
    if (!SetFileInformationByHandle(state.body.handle, FileBasicInfo, &information,
                                    sizeof information) ||
        !FlushFileBuffers(state.body.handle))
        return systemFailure();
    return {};
}

Result<void, SaveFailure> TargetFile::commit() {
    State& state = *m_state;
    if (state.deletedOnClose && !setDeletedOnClose(state.body.handle, false)) {
        const DWORD error = GetLastError();
        state.discard();
        return systemFailure(error);
    }
    state.closeBody();
    // The rename is on the disk before it returns; a failure leaves the old file as it was.
    if (!MoveFileExW(nativePath(state.temporaryPath).c_str(), nativePath(state.finalPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        state.discard();
        return systemFailure(error);
    }
    state.temporaryPath.clear();
    return {};
}
