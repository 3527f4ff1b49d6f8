#include "modMain.h"

#include "frmMain.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "libraries/TovrelSupport/TovrelSupportWindows.h"

#include <QString>

namespace modMain {

void Main() {
    tsRegisterAppPath();
    // The window lives as long as it is shown and deletes itself when it closes; closing the
    // last window ends the program.
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Qt hands a window that it creates the application's icon and then the window's own: with
    // the application's icon given first, the X server got the icon property (some 350 KB) twice
    // before the window was mapped. The window carries the icon of its own, and every later
    // window gets the application's.
    if (!tsIsInIDE())
        tsSetWindowResIconAll(tsGetThunderMainHandle(), QStringLiteral("A_MAIN"));
}

} // namespace modMain
