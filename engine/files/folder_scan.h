#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// One text file found below a folder that is being imported.
// Plain text rather than paths: a folder of 200,000 files lists as many entries, and a path keeps
// each of its components once more besides its text.
struct FolderEntry {
    std::string relative;  // the path below the given folder, components joined by "/", as the bytes they are
    bool link = false;     // the item itself is a symbolic link; the folders above it never are
};

// Every item at any depth below `root` whose name ends in ".txt", then every one ending in ".tsv",
// (then in each further extension of `extensions`, in order), each group ordered component by
// component by code point. Names are matched, not types, so a
// folder named like a text file is listed too. Symbolic links to folders are not entered, and
// folders that cannot be listed are passed over, so every folder between `root` and an entry is a
// real folder: only an entry marked `link` can resolve to a path outside `root`. Folders are reached one component at a time, so
// a tree deeper than the system's longest path is listed whole. Nothing when `cancelled` answers true, which it
// is asked before each folder: listing a large tree takes a while of its own.
// Each folder's names are sorted as it is listed and its folders entered in that order, so the
// groups come out in order without a sort of the whole tree; an entry costs its text alone.
std::optional<std::vector<FolderEntry>> list_text_files(const std::filesystem::path& root,
                                                        const std::function<bool()>& cancelled = {},
                                                        const std::vector<std::string>& extensions = {".txt", ".tsv"});

}  // namespace tess
