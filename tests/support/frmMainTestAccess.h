#pragma once
// Reaches into the window where no person's action would do: the busy state without a download,
// the end of the desktop session, and a silence limit short enough to wait out. Tests look at
// what a person sees, not at private flags.

#include "frmMain.h"

struct frmMainTestAccess {
    static void setBusy(frmMain& w, bool busy) { w.SetBusy(busy); }
    static void endSession(frmMain& w) { w.sessionEnding(); }
    static void setSilenceLimit(frmMain& w, int milliseconds) { w.m_silenceLimitMs = milliseconds; }
};
