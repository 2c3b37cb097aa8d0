#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"
#include "engine/text/document.h"

namespace tess {

struct ImportResult {
    Docs documents;
    std::vector<std::string> errors;  // one line per file, archive or member that failed
};

// Turns folders, ZIP archives and single files into documents. Per-file failures become error
// lines; a cancelled call returns two empty lists. Throws tess::Error only for failures that end
// the whole call (an encrypted or unsupported archive member, an unknown encoding).
ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding = "Auto",
                          const CancelTest& cancelled = {});

}  // namespace tess
