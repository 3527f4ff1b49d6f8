#include "modMain.h"

#include "frmMain.h"
#include "libraries/TovrelSupport/TovrelSupport.h"
#include "libraries/TovrelSupport/TovrelSupportWindows.h"

#include <QString>

namespace modMain {

void Main() {
    tsRegisterAppPath();
    if (!tsIsInIDE())
        tsSetWindowResIconAll(tsGetThunderMainHandle(), QStringLiteral("A_MAIN"));
    // The window lives as long as it is shown and deletes itself when it closes; closing the
    // last window ends the program.
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace modMain
