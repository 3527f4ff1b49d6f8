// The program's start as far as the libraries it loads go: the search restricted as main
// restricts it (not with "--unrestricted"), the application on Windows' own platform with a
// window shown, libcurl loaded for a download, and with "--load NAME" that library loaded by its
// name as well. Then the path of every module loaded, one a line. Ends with 0 when libcurl was
// loaded.
#include "Application.h"
#include "libraries/Quillet/CurlLibrary.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <psapi.h>
#include <QWidget>
#include <string>
#include <vector>
#include <windows.h>

int main(int argc, char** argv) {
    const bool restricted = !(argc > 1 && std::strcmp(argv[1], "--unrestricted") == 0);
    if (restricted)
        ThisSystem::restrictLibrarySearch();
    std::string load;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0)
            load = argv[i + 1];
    }
    Application app(argc, argv);
    QWidget window;
    window.show();
    QCoreApplication::processEvents();
    const bool curlLoaded = bool(CurlLibrary::load());
    if (!load.empty())
        LoadLibraryA(load.c_str());

    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules.data(),
                            DWORD(modules.size() * sizeof(HMODULE)), &needed))
        return 2;
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (const HMODULE module : modules) {
        wchar_t path[MAX_PATH];
        if (const DWORD length = GetModuleFileNameW(module, path, MAX_PATH); length > 0)
            std::puts(QString::fromWCharArray(path, int(length)).toUtf8().constData());
    }
    return curlLoaded ? 0 : 1;
}
