#pragma once
// The program's title: the caption of its message boxes and reports.

#include <QString>

inline QString programTitle() {
    return QStringLiteral("Tovrel - Vexmor link parser");
}
