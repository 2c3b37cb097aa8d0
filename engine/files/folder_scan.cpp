#include "engine/files/folder_scan.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/text/utf8_check.h"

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

FolderEntry entry_for(const fs::path& root, const Components& parts) {
    fs::path file = root;
    for (const auto& part : parts) file /= part;
    // File names need not be UTF-8 on this platform; names shown and compared later must be.
    std::string folder = parts.size() > 1 ? valid_utf8(joined(parts, parts.size() - 1)) : ".";
    return {std::move(file), valid_utf8(joined(parts, parts.size())), std::move(folder)};
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_text_files(const fs::path& root, const std::function<bool()>& cancelled) {
    std::vector<Components> txt, tsv;
    // An explicit stack rather than recursion: folder depth is the user's to choose.
    std::vector<Components> pending{Components{}};
    while (!pending.empty()) {
        if (cancelled && cancelled()) return std::nullopt;
        Components here = std::move(pending.back());
        pending.pop_back();
        fs::path folder = root;
        for (const auto& part : here) folder /= part;
        std::error_code ec;
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            Components parts = here;
            parts.push_back(name);
            if (name.ends_with(".txt")) txt.push_back(parts);
            else if (name.ends_with(".tsv")) tsv.push_back(parts);
            std::error_code type_ec;
            // symlink_status: a link to a folder is listed by its name but never entered.
            if (it->symlink_status(type_ec).type() == fs::file_type::directory) pending.push_back(std::move(parts));
        }
    }
    // Component by component; std::string compares bytes as unsigned, which for UTF-8 is code-point order.
    std::sort(txt.begin(), txt.end());
    std::sort(tsv.begin(), tsv.end());
    std::vector<FolderEntry> entries;
    entries.reserve(txt.size() + tsv.size());
    for (const auto& parts : txt) entries.push_back(entry_for(root, parts));
    for (const auto& parts : tsv) entries.push_back(entry_for(root, parts));
    return entries;
}

}  // namespace tess
