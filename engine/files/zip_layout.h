#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tess {

// One entry of a ZIP archive as the archive reader itself reads it: its name as the archive stores
// it (undecoded, up to a NUL the reader stops at) and its recorded sizes.
struct ReaderEntry {
    std::string name;
    uint64_t compressed = 0;
    uint64_t size = 0;
};

// For each entry of `reader` (the reader's entries, in its order): whether its data overlaps the
// data of another entry. A sound archive never does; an archive made to exhaust memory lets many
// entries point at one large member, so that a few hundred kilobytes ask for gigabytes.
//
// A file may hold several end records (one can hide in the archive's comment), and a check that
// took another directory than the reader would pass a hostile archive unchecked. So every end record
// near the end of the file is tried, as the reader tries them, and each directory that agrees with
// the reader's entries (their count, names and sizes) is checked: an entry shares its data when it
// does so in any of them. A ZIP64 directory is taken exactly where a ZIP64 locator precedes the end
// record, as the reader does, so that 65,535 entries are 65,535 entries and no marker.
//
// nullopt when no directory agrees with the reader's, or when more of them would have to be
// compared than a sound archive ever needs: the archive cannot be checked and must not be read.
// Costs one read of each directory compared (at most a few), and a sort of the entries.
std::optional<std::vector<bool>> entries_sharing_data(const std::string& path, const std::vector<ReaderEntry>& reader);

}  // namespace tess
