// The text of Windows' own clipboard, for a script that drives a program under Wine
// (tools/windows/use-installed.sh):
//   clipboard_text set TEXT   puts TEXT on the clipboard
//   clipboard_text get        writes the clipboard's text to standard output, in UTF-8
// The clipboard is open only while each call runs, so that the text is there, or read, by the
// time the call returns. Through the X selection, Wine takes another program's text over only
// later, on a thread of its desktop, and a key that pastes may come first.
#include <cstring>
#include <cwchar>
#include <windows.h>

namespace {

// Another program, Wine's own desktop among them, may hold the clipboard open for a moment.
bool openClipboard() {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

bool set(const wchar_t* text) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    if (!openClipboard()) {
        GlobalFree(memory);
        return false;
    }
    const bool done = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
    if (!done)
        GlobalFree(memory);
    CloseClipboard();
    return done;
}

bool get() {
    if (!openClipboard())
        return false;
    bool done = true;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        const auto* text = static_cast<const wchar_t*>(GlobalLock(memory));
        const int length = text ? static_cast<int>(std::wcslen(text)) : 0;
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        char* utf8 = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, bytes + 1));
        DWORD written = 0;
        done =
            utf8 &&
            WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, bytes, nullptr, nullptr) == bytes &&
            (bytes == 0 ||
             WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8, bytes, &written, nullptr));
        HeapFree(GetProcessHeap(), 0, utf8);
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return done;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"set") == 0)
        return set(argv[2]) ? 0 : 1;
    if (argc == 2 && std::wcscmp(argv[1], L"get") == 0)
        return get() ? 0 : 1;
    return 2;
}
