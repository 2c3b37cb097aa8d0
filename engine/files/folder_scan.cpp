#include "engine/files/folder_scan.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace fs = std::filesystem;

namespace {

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

// The entries of the folder `relative` (components joined by "/", empty for the root itself)
// below the open folder `root`. The folder is reached one component at a time, so a path longer
// than the system allows in one piece is listed all the same; a component that has become a link
// meanwhile is not followed. Nothing for a folder that cannot be listed (the caller passes over it).
std::vector<Listed> list_folder(int root, const std::string& relative) {
    Descriptor at{::dup(root)};
    std::string part;
    for (size_t from = 0; from < relative.size();) {
        if (at.fd < 0) return {};
        const size_t slash = std::min(relative.find('/', from), relative.size());
        part.assign(relative, from, slash - from);
        from = slash + 1;
        Descriptor next{::openat(at.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        std::swap(at.fd, next.fd);
    }
    if (at.fd < 0) return {};
    DIR* dir = ::fdopendir(at.fd);
    if (!dir) return {};
    at.fd = -1;  // the listing owns it now
    std::vector<Listed> out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool folder = e->d_type == DT_DIR;
        bool link = e->d_type == DT_LNK;
        if (e->d_type == DT_UNKNOWN) {
            struct stat info {};
            const bool known = ::fstatat(::dirfd(dir), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            folder = known && S_ISDIR(info.st_mode);
            link = known && S_ISLNK(info.st_mode);
        }
        out.push_back({std::string(name), folder, link});
    }
    ::closedir(dir);
    return out;
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_text_files(const fs::path& root, const std::function<bool()>& cancelled,
                                                        const std::vector<std::string>& extensions) {
    std::vector<std::vector<FolderEntry>> found(extensions.size());
    Descriptor top{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (top.fd < 0) return std::vector<FolderEntry>{};
    // Depth first with each folder's names in order, a name before what lies below it: that is
    // the order of the paths compared component by component. An explicit stack rather than
    // recursion, since folder depth is the user's to choose; it holds each listed folder's names
    // below the path of the folder listed last, the next to visit on top.
    struct Item {
        std::string relative;
        bool folder;
        bool link;
    };
    std::vector<Item> pending;
    const auto enter = [&](const std::string& relative) {
        std::vector<Listed> names = list_folder(top.fd, relative);
        // std::string compares bytes as unsigned, which for UTF-8 is code-point order.
        std::sort(names.begin(), names.end(), [](const Listed& a, const Listed& b) { return a.name > b.name; });
        for (auto& [name, folder, link] : names) {
            if (relative.empty()) {
                pending.push_back({std::move(name), folder, link});
                continue;
            }
            std::string path;
            path.reserve(relative.size() + 1 + name.size());
            path.append(relative).append(1, '/').append(name);
            pending.push_back({std::move(path), folder, link});
        }
    };
    if (cancelled && cancelled()) return std::nullopt;
    enter({});
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        const std::string_view name = std::string_view(item.relative).substr(item.relative.rfind('/') + 1);
        const auto group = std::find_if(extensions.begin(), extensions.end(),
                                        [&](const std::string& extension) { return name.ends_with(extension); });
        // A link to a folder is listed by its name but never entered.
        if (item.folder) {
            if (group != extensions.end()) found[group - extensions.begin()].push_back({item.relative, item.link});
            if (cancelled && cancelled()) return std::nullopt;
            enter(item.relative);
        } else if (group != extensions.end()) {
            found[group - extensions.begin()].push_back({std::move(item.relative), item.link});
        }
    }
    size_t total = 0;
    for (const auto& group : found) total += group.size();
    if (found.size() == 1) return std::move(found[0]);
    std::vector<FolderEntry> entries;
    entries.reserve(total);
    for (auto& group : found) {
        for (auto& entry : group) entries.push_back(std::move(entry));
        std::vector<FolderEntry>().swap(group);
    }
    return entries;
}

}  // namespace tess
