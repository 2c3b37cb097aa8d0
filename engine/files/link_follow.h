#pragma once
#include <filesystem>

namespace tess {

// The file a name stands for once the symbolic links of its last component are followed.
struct FollowedLinks {
    std::filesystem::path file;  // the name itself when it is no link; may not exist yet
    int error = 0;               // the system's error number when a link could not be read
    bool refused = false;        // a link the kernel's rule for shared folders would not follow
};

// Follows the links in the last component of `path` by hand, so that a file written through a link
// can be replaced in the link's target folder. Relative link targets count from the link's own
// folder, and a link to a name that does not exist yet gives that name.
//
// Each link is followed only where the kernel's own rule for links in shared folders
// (fs.protected_symlinks) would follow it, whether or not the system turns that rule on: the link
// belongs to the user, or its folder is not both sticky and writable by everyone (as /tmp is), or the
// link belongs to the folder's owner. Another user's link in /tmp could otherwise make the program
// replace any file the user may write. Costs two lstat calls and one readlink per link.
FollowedLinks follow_links(const std::filesystem::path& path);

}  // namespace tess
