#pragma once
// What the benchmarks of an annotated corpus share: its folder of vertical files imported as the
// window imports it.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "engine/files/import.h"

namespace bench {

// The texts of the vertical files under `folder`; none, with the first file's error on standard
// error, when one of them cannot be read.
inline std::optional<tess::Docs> vertical_documents(const std::string& folder) {
    tess::AnnotationChoice vertical;
    vertical.kind = tess::AnnotationKind::vertical;
    tess::ImportResult imported = tess::import_paths({folder}, "Auto", vertical);
    if (!imported.errors.empty()) {
        std::fprintf(stderr, "%s\n", imported.errors.front().c_str());
        return std::nullopt;
    }
    return std::move(imported.documents);
}

}  // namespace bench
