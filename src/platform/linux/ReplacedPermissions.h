#pragma once
// The permissions that a file replacing another gets: those of the old file, so that the new one
// never lets anyone do more than the old one did. The new file stays the saver's own.

#include <QByteArray>
#include <sys/types.h>

namespace ReplacedPermissions {

struct Permissions {
    // The old file's mode, without set-user-ID and set-group-ID: downloaded bytes never run with
    // another's rights.
    mode_t mode = 0;
    // The old file's access ACL as the system stores it; empty where it has none.
    QByteArray accessAcl;
};

// Those of the file at the path (through links), whose mode is given; the errno where its ACL
// cannot be read.
int readFrom(const QByteArray& path, mode_t mode, Permissions& permissions);

// Gives them to the open file, without any ACL it got from its folder; 0 or the errno.
int giveTo(int descriptor, const Permissions& permissions);

} // namespace ReplacedPermissions
