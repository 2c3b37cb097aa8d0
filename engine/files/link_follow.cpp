#include "engine/files/link_follow.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace fs = std::filesystem;

namespace {

// Whether the kernel's rule lets this process follow the link `link`, whose own status is `info`.
bool may_follow(const fs::path& link, const struct stat& info) {
    if (info.st_uid == ::geteuid()) return true;
    const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
    struct stat shared {};
    if (::stat(folder.c_str(), &shared) != 0) return false;
    if ((shared.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return shared.st_uid == info.st_uid;
}

}  // namespace

FollowedLinks follow_links(const fs::path& path) {
    fs::path at = path;
    // As many links as the kernel follows in one name before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {at};
        if (!may_follow(at, info)) return {at, 0, true};
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) return {{}, ec.value()};
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return {{}, ELOOP};
}

}  // namespace tess
