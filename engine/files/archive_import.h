#pragma once
#include <string>
#include <string_view>

#include "engine/files/import.h"

namespace tess {

// Recorded uncompressed size above which an archive member is not read.
inline constexpr uint64_t MEMBER_SIZE_LIMIT = 134'217'728;

// Reads the ".txt" and ".tsv" members of one ZIP archive in central-directory order, appending
// their documents and error lines to `out`. `display` names the archive in error lines, `resolved`
// is its resolved path for the documents' sources. Returns false when `cancelled` stopped it.
// Throws tess::Error for the failures that end the whole import (an encrypted member, an
// unsupported compression method, damaged compressed data, an unknown encoding).
bool import_archive(const std::string& path, const std::string& display, const std::string& resolved,
                    std::string_view encoding, const CancelTest& cancelled, ImportResult& out);

}  // namespace tess
