#pragma once
#include <string>
#include <string_view>

#include "engine/files/import.h"

namespace tess {

// Recorded uncompressed size above which an archive member is not read.
inline constexpr uint64_t MEMBER_SIZE_LIMIT = 134'217'728;

// What the members read from archives in one import may still inflate to: `total` at the start.
struct InflateBudget {
    uint64_t total;
    uint64_t left;
};

// Half of this computer's memory: the most that the archive members of one import may inflate
// to, so that a small archive cannot ask for more than the machine has.
uint64_t default_inflate_budget();

// Reads the ".txt" and ".tsv" members of one ZIP archive in central-directory order, appending
// their documents and error lines to `out`. `display` names the archive in error lines, `resolved`
// is its resolved path for the documents' sources. A member that cannot be read (encrypted, an
// unknown compression method, damaged data or a failed checksum), that shares its data with another
// entry, or that would take the import past `budget` is one error line naming it, and the rest is
// read. An archive that cannot be opened, or whose directory cannot be checked for shared data, is
// one error line naming `display`, and nothing of it is read. Returns false when `cancelled`
// stopped it. Throws tess::Error only for an unknown encoding.
bool import_archive(const std::string& path, const std::string& display, const std::string& resolved,
                    const TextEncoding& encoding, const CancelTest& cancelled, InflateBudget& budget,
                    ImportResult& out);

}  // namespace tess
