// A library planted where the program must never look for one (the current folder, a folder on
// PATH) under the name of a library that the program loads. Loaded, it leaves a mark: an empty
// file in the folder that VEXMOR_PLANTED_MARKS names, called after the planted file's folder and
// name ("current-libcurl.dll"). Only kernel32 is used, as DllMain allows.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t mark[2 * MAX_PATH];
    const DWORD folderLength = GetEnvironmentVariableW(L"VEXMOR_PLANTED_MARKS", mark, MAX_PATH);
    wchar_t self[MAX_PATH];
    const DWORD selfLength = GetModuleFileNameW(instance, self, MAX_PATH);
    if (folderLength == 0 || folderLength >= MAX_PATH || selfLength == 0 || selfLength >= MAX_PATH)
        return TRUE;
    // The last two parts of the planted file's path, joined by "-".
    DWORD name = selfLength;
    while (name > 0 && self[name - 1] != L'\\')
        --name;
    if (name < 2)
        return TRUE;
    DWORD folder = name - 1;
    while (folder > 0 && self[folder - 1] != L'\\')
        --folder;
    self[name - 1] = L'-';
    lstrcatW(mark, L"\\");
    lstrcatW(mark, self + folder);
    const HANDLE file =
        CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return TRUE;
}
