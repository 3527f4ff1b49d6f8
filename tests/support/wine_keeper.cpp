// Holds the Wine session of the tests that share a prefix (tools/windows/wine-session.sh): it
// has the prefix's system processes start, the services (services.exe and those it runs) and the
// desktop (explorer.exe), says "ready" and waits until the session is stopped. Wine's system
// processes inherit the Linux standard error of the program that starts them, so started here
// they hold this program's output and not a test's.
#include <cstdio>
#include <windows.h>

int main() {
    GetDesktopWindow();
    SC_HANDLE services = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!services)
        return 1;
    CloseServiceHandle(services);
    std::puts("ready");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
