#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// One text file found below a folder that is being imported.
struct FolderEntry {
    std::filesystem::path file;  // the given folder joined with the relative path
    std::string display;         // relative path, components joined by "/"
    std::string folder;          // relative folder, components joined by "/"; "." for the given folder
};

// Every item at any depth below `root` whose name ends in ".txt", then every one ending in ".tsv",
// (then in each further extension of `extensions`, in order), each group ordered component by
// component by code point. Names are matched, not types, so a
// folder named like a text file is listed too. Symbolic links to folders are not entered, and
// folders that cannot be listed are passed over. Folders are reached one component at a time, so
// a tree deeper than the system's longest path is listed whole. Nothing when `cancelled` answers true, which it
// is asked before each folder: listing a large tree takes a while of its own.
std::optional<std::vector<FolderEntry>> list_text_files(const std::filesystem::path& root,
                                                        const std::function<bool()>& cancelled = {},
                                                        const std::vector<std::string>& extensions = {".txt", ".tsv"});

}  // namespace tess
