#pragma once
// Why a download could not be saved, in Russian as every reason a person reads: a sentence of
// the program's own for the kind of failure, then the system's own words on a line of their
// own, as a transfer's reasons are given.

#include "platform/TargetFile.h"

#include <QString>

namespace SaveFailureReason {
// `path` is the path the user chose, which a refusal names.
QString of(const SaveFailure& failure, const QString& path);
} // namespace SaveFailureReason
