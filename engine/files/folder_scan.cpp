#include "engine/files/folder_scan.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/text/utf8_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace fs = std::filesystem;

namespace {

using Components = std::vector<std::string>;

std::string joined(const Components& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

FolderEntry entry_for(const Components& parts, bool link) {
    std::string relative = joined(parts, parts.size());
    // File names need not be UTF-8 on this platform; names shown and compared later must be.
    std::string folder = parts.size() > 1 ? valid_utf8(joined(parts, parts.size() - 1)) : ".";
    std::string display = valid_utf8(relative);
    return {std::move(relative), std::move(display), std::move(folder), link};
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

struct Listed {
    std::string name;
    bool folder;  // a real folder, not a link to one
    bool link;
};

// The entries of the folder `parts` below the open folder `root`. The folder is reached one
// component at a time, so a path longer than the system allows in one piece is listed all the
// same; a component that has become a link meanwhile is not followed. Nothing for a folder that
// cannot be listed (the caller passes over it).
std::vector<Listed> list_folder(int root, const Components& parts) {
    Descriptor at{::dup(root)};
    for (const auto& part : parts) {
        if (at.fd < 0) return {};
        Descriptor next{::openat(at.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        std::swap(at.fd, next.fd);
    }
    if (at.fd < 0) return {};
    DIR* dir = ::fdopendir(at.fd);
    if (!dir) return {};
    at.fd = -1;  // the listing owns it now
    std::vector<Listed> out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool folder = e->d_type == DT_DIR;
        bool link = e->d_type == DT_LNK;
        if (e->d_type == DT_UNKNOWN) {
            struct stat info {};
            const bool known = ::fstatat(::dirfd(dir), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            folder = known && S_ISDIR(info.st_mode);
            link = known && S_ISLNK(info.st_mode);
        }
        out.push_back({name, folder, link});
    }
    ::closedir(dir);
    return out;
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_text_files(const fs::path& root, const std::function<bool()>& cancelled,
                                                        const std::vector<std::string>& extensions) {
    // Each found name with whether it is a link, by extension.
    std::vector<std::vector<std::pair<Components, bool>>> found(extensions.size());
    Descriptor top{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // An explicit stack rather than recursion: folder depth is the user's to choose.
    std::vector<Components> pending;
    if (top.fd >= 0) pending.push_back(Components{});
    while (!pending.empty()) {
        if (cancelled && cancelled()) return std::nullopt;
        Components here = std::move(pending.back());
        pending.pop_back();
        for (auto& [name, folder, link] : list_folder(top.fd, here)) {
            Components parts = here;
            parts.push_back(name);
            for (size_t k = 0; k < extensions.size(); ++k) {
                if (!name.ends_with(extensions[k])) continue;
                found[k].emplace_back(parts, link);
                break;
            }
            // A link to a folder is listed by its name but never entered.
            if (folder) pending.push_back(std::move(parts));
        }
    }
    // Component by component; std::string compares bytes as unsigned, which for UTF-8 is code-point order.
    size_t total = 0;
    for (auto& group : found) {
        std::sort(group.begin(), group.end());
        total += group.size();
    }
    std::vector<FolderEntry> entries;
    entries.reserve(total);
    // Each name's components are let go as its entry is made, so the two forms are not held whole
    // side by side.
    for (auto& group : found) {
        for (auto& [parts, link] : group) {
            entries.push_back(entry_for(parts, link));
            Components().swap(parts);
        }
        std::vector<std::pair<Components, bool>>().swap(group);
    }
    return entries;
}

}  // namespace tess
