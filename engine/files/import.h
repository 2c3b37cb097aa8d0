#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"
#include "engine/records/progress.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/document.h"

namespace tess {

struct ImportResult {
    Docs documents;
    std::vector<std::string> errors;  // one line per file, archive or member that failed
};

// Turns folders, ZIP archives and single files into documents. Per-file failures become error
// lines (an unreadable archive member among them), each safe to show (shown_text.h: the control
// characters of names as visible stand-ins); a cancelled call returns two empty lists.
// `inflate_budget` bounds the bytes that archive members may inflate to in this call (0: half of
// this computer's memory); a member beyond it is an error line. Throws tess::Error only for
// failures that end the whole call (an unknown encoding). Every path is listed before any file is
// read, and `progress` hears the files done (an archive is one file) of all the files listed.
ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding = "Auto",
                          const CancelTest& cancelled = {}, uint64_t inflate_budget = 0,
                          const ProgressReport& progress = {});
// The same, every text read as `annotation` says once decoded (annotation_formats.h): with an
// annotation chosen, folders and archives yield ".vrt" and ".conllu" texts too, and a text with a
// malformed line is one error line that names the line.
ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding,
                          const AnnotationChoice& annotation, const CancelTest& cancelled = {},
                          uint64_t inflate_budget = 0, const ProgressReport& progress = {});

// Takes one block of an import: its documents and error lines, which it may move away.
using ImportTake = std::function<void(ImportResult& block)>;

// The same import handed over a block at a time, in the order import_paths lists them, holding
// nothing once a block is taken: a caller that is done with each block's texts before the next
// (the command line's list) holds one block at a time. A block is about 8 MB of texts (at least
// one file, at most 1,024), the members of one archive, or one error line between runs. Returns
// false when cancelled; the blocks taken before then are the caller's to discard.
bool import_paths_by_block(const std::vector<std::string>& paths, std::string_view encoding,
                           const CancelTest& cancelled, uint64_t inflate_budget, const ProgressReport& progress,
                           const ImportTake& take);
// The same, every text read as `annotation` says; the annotated texts of one block share one
// vocabulary.
bool import_paths_by_block(const std::vector<std::string>& paths, std::string_view encoding,
                           const AnnotationChoice& annotation, const CancelTest& cancelled, uint64_t inflate_budget,
                           const ProgressReport& progress, const ImportTake& take);

}  // namespace tess
