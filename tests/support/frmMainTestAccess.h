#pragma once
// Reaches the window's private state, as the window's own handlers do.

#include "frmMain.h"

struct frmMainTestAccess {
    static bool busy(const frmMain& w) { return w.Busy; }
    static bool cancelRequested(const frmMain& w) { return w.CancelRequested; }
    static void setBusy(frmMain& w, bool busy) { w.SetBusy(busy); }
    static void endSession(frmMain& w) { w.SessionEnding(); }
};
