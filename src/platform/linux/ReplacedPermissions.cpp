#include "platform/linux/ReplacedPermissions.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace ReplacedPermissions {

namespace {

// Where the system keeps a file's access ACL; its group bits are then the ACL's mask, not what
// the owning group may do, so the mode alone would widen what the group gets.
constexpr char AccessAcl[] = "system.posix_acl_access";

bool hasNoAcl(int error) {
    return error == ENODATA || error == ENOTSUP;
}

} // namespace

int readFrom(const QByteArray& path, mode_t mode, Permissions& permissions) {
    permissions.mode = mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
    permissions.accessAcl.clear();
    for (;;) {
        const ssize_t size = getxattr(path.constData(), AccessAcl, nullptr, 0);
        if (size < 0)
            return hasNoAcl(errno) ? 0 : errno;
        permissions.accessAcl.resize(size);
        const ssize_t read =
            getxattr(path.constData(), AccessAcl, permissions.accessAcl.data(), size_t(size));
        if (read >= 0) {
            permissions.accessAcl.resize(read);
            return 0;
        }
        // Grown meanwhile: asked again.
        if (errno != ERANGE)
            return hasNoAcl(errno) ? 0 : errno;
    }
}

int giveTo(int descriptor, const Permissions& permissions) {
    // The mode first: with an ACL, the ACL then sets the group bits to its mask, as on the old
    // file.
    if (fchmod(descriptor, permissions.mode) != 0)
        return errno;
    if (permissions.accessAcl.isEmpty()) {
        // A folder's default ACL gives a new file entries that the old one never had.
        if (fremovexattr(descriptor, AccessAcl) != 0 && !hasNoAcl(errno))
            return errno;
        return 0;
    }
    if (fsetxattr(descriptor, AccessAcl, permissions.accessAcl.constData(),
                  size_t(permissions.accessAcl.size()), 0) != 0)
        return errno;
    return 0;
}

} // namespace ReplacedPermissions
