#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/files/import.h"
#include "engine/files/text_reading.h"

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

// Reads the text members (".txt" and ".tsv", with an annotation ".vrt" and ".conllu" too) of one
// ZIP archive in central-directory order, appending their documents, pending annotated texts and
// error lines to `read`. `display` names the archive in error lines, `resolved`
// is its resolved path for the documents' sources. A member that cannot be read (encrypted, an
// unknown compression method, damaged data or a failed checksum), that shares its data with another
// entry, or that would take the import past `budget` is one error line naming the archive and it,
// "{display}: {member}: {reason}", and the rest is read. An archive that cannot be opened, or whose directory cannot be checked for shared data, is
// one error line naming `display`, and nothing of it is read. Returns false when `cancelled`
// stopped it. Throws tess::Error only for an unknown encoding. `member_done` is told once for
// each ".txt" or ".tsv" member, once it has been read or found unreadable.
bool import_archive(const std::string& path, const std::string& display, const std::string& resolved,
                    const TextReading& reading, const CancelTest& cancelled, InflateBudget& budget, TextsRead& read,
                    const std::function<void()>& member_done = {});

// The steps an import counts for the archive at `path`: one for each member with one of the
// `extensions` (the import's text extensions), which import_archive tells of as it goes, and at
// least one. Reads the archive's directory only; an archive that cannot be opened counts one.
uint64_t archive_steps(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace tess
