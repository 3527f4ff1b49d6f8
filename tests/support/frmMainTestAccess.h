#pragma once
// Reaches into the window where no person's action would do: the busy state without a download
// and the end of the desktop session. Tests look at what a person sees, not at private flags.

#include "frmMain.h"

struct frmMainTestAccess {
    static void setBusy(frmMain& w, bool busy) { w.SetBusy(busy); }
    static void endSession(frmMain& w) { w.SessionEnding(); }
};
