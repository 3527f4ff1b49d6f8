#include "platform/TargetFileSteps.h"

#include "platform/windows/SystemMessage.h"
#include "platform/windows/WindowsPath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <vector>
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
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Kind::InUse;
    default:
        return Kind::Other;
    }
}

Failure<SaveFailure> systemFailure(DWORD error = GetLastError()) {
    return failure(SaveFailure{kindOfError(error), false, SystemMessage::of(error)});
}

Failure<SaveFailure> refusal(Kind kind, bool throughLink) {
    return failure(SaveFailure{kind, throughLink, {}});
}

bool setDeletedOnClose(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{deleted};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Whether the file can be replaced now: opened for writing, and for deleting, which another
// program that has it open without delete sharing refuses (ERROR_SHARING_VIOLATION). 0 or the
// system's error.
DWORD replaceability(const QString& path) {
    const HANDLE file = CreateFileW(WindowsPath::wide(path).c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// Gives the open file the path, over any file there, with the rename on the disk when it
// returns: the file is never closed under a name of its own. 0 or the system's error.
DWORD renameOpenFile(HANDLE file, const QString& path) {
    const std::wstring name = WindowsPath::wide(path);
    const DWORD nameBytes = DWORD(name.size() * sizeof(wchar_t));
    // FILE_RENAME_INFO ends in the name, with its terminating null.
    std::vector<std::uint64_t> buffer(
        (offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t)) / 8 + 1);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = nameBytes;
    std::memcpy(rename->FileName, name.c_str(), nameBytes + sizeof(wchar_t));
    if (!SetFileInformationByHandle(file, FileRenameInfo, rename,
                                    DWORD(buffer.size() * sizeof(std::uint64_t)))) {
        const DWORD error = GetLastError();
        // The rename tells a file that another program holds as denied access.
        return error == ERROR_ACCESS_DENIED && replaceability(path) == ERROR_SHARING_VIOLATION
                   ? ERROR_SHARING_VIOLATION
                   : error;
    }
    // As MoveFileExW's MOVEFILE_WRITE_THROUGH does; the file is in its place either way.
    FlushFileBuffers(file);
    return 0;
}

// Short enough for any folder, and not a name a person would give a file.
QString temporaryName() {
    return QStringLiteral(".vexmor-%1.part")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

class WindowsTargetFileSteps final : public TargetFileSteps {
public:
    // Whether the path names a device is told by its text alone, here on the caller's thread.
    explicit WindowsTargetFileSteps(const QString& targetPath)
        : path(targetPath), namesDevice(WindowsPath::isDevice(targetPath)) {}
    ~WindowsTargetFileSteps() override { discard(); }
    WindowsTargetFileSteps(const WindowsTargetFileSteps&) = delete;
    WindowsTargetFileSteps& operator=(const WindowsTargetFileSteps&) = delete;

    Result<void, SaveFailure> open() override;
    Result<void, SaveFailure> write(QByteArrayView piece) override;
    Result<void, SaveFailure> sync() override;
    Result<void, SaveFailure> commit() override;
    // Windows renames no folder that holds an open file, and the mark and the line follow the
    // commit at once: the file is where the user chose it.
    SavedPlace place() const override { return {path, finalPath, path}; }

private:
    void closeHandle() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

    void discard() {
        closeHandle();
        if (!temporaryPath.isEmpty())
            DeleteFileW(WindowsPath::wide(temporaryPath).c_str());
        temporaryPath.clear();
    }

    QString path;
    bool namesDevice;
    // The file that is replaced (through links), and the one written beside it.
    QString finalPath;
    QString temporaryPath;
    // What the new file keeps of the attributes of the file it replaces.
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Whether the file goes when its handle closes.
    bool deletedOnClose = false;
};

Result<void, SaveFailure> WindowsTargetFileSteps::open() {
    // A device answers to a reserved name in every folder; it is never opened, let alone
    // replaced.
    if (namesDevice)
        return refusal(Kind::Device, false);
    finalPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const std::wstring name = WindowsPath::wide(finalPath);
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
            finalPath = QString::fromWCharArray(resolved, int(resolvedLength));
        }
        // Before the request: a file that cannot be replaced fails no whole download.
        if (const DWORD refused = replaceability(finalPath))
            return systemFailure(refused);
        attributes |=
            information.dwFileAttributes &
            (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    } else if (const DWORD error = GetLastError();
               error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return systemFailure(error);
    }

    const QString folder = finalPath.left(finalPath.lastIndexOf(u'\\') + 1);
    // Hidden while it is written; no other program opens it meanwhile.
    do {
        temporaryPath = folder + temporaryName();
        handle = CreateFileW(WindowsPath::wide(temporaryPath).c_str(), GENERIC_WRITE | DELETE, 0,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    } while (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        temporaryPath.clear();
        return systemFailure(error);
    }
    // Deleted when its handle closes until the commit keeps it, so that a program that is ended
    // meanwhile leaves nothing behind. Where the system cannot, the name is removed as usual.
    deletedOnClose = setDeletedOnClose(handle, true);
    return {};
}

Result<void, SaveFailure> WindowsTargetFileSteps::write(QByteArrayView piece) {
    for (qsizetype done = 0; done < piece.size();) {
        DWORD count = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(piece.size() - done, 1 << 30));
        if (!WriteFile(handle, piece.constData() + done, chunk, &count, nullptr))
            return systemFailure();
        done += qsizetype(count);
    }
    return {};
}

Result<void, SaveFailure> WindowsTargetFileSteps::sync() {
    // The attributes of the file it replaces instead of the hidden ones, and the data on the
    // disk before it replaces anything, so that a crash leaves the old file or the whole new
    // one.
    FILE_BASIC_INFO information{};
    information.FileAttributes = attributes;
    if (!SetFileInformationByHandle(handle, FileBasicInfo, &information, sizeof information) ||
        !FlushFileBuffers(handle))
        return systemFailure();
    return {};
}

Result<void, SaveFailure> WindowsTargetFileSteps::commit() {
    // Kept from now on, so that the file is never deleted with its handle once it is in its
    // place; the rename follows at once, through the same handle.
    if (deletedOnClose && !setDeletedOnClose(handle, false)) {
        const DWORD error = GetLastError();
        discard();
        return systemFailure(error);
    }
    // A failure leaves the old file as it was.
    if (const DWORD error = renameOpenFile(handle, finalPath)) {
        discard();
        return systemFailure(error);
    }
    temporaryPath.clear();
    closeHandle();
    return {};
}

} // namespace

namespace ThisSystem {

std::unique_ptr<TargetFileSteps> targetFileSteps(const QString& path) {
    return std::make_unique<WindowsTargetFileSteps>(path);
}

} // namespace ThisSystem
