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
    // One line per text that was read, but read as Windows-1252 although the charset detector
    // finds it far more plausible in another encoding; in the order the texts were read.
    std::vector<std::string> notices;
};

// Where the user names the encoding of the texts they open, as the line of a text that could not
// be decoded tells them: the window's Open dialogs or tessarow-cli's --encoding.
enum class EncodingChooser { OpenDialog, CommandLine };

// What an import reads its texts with: the encoding choice handed to decode, and where the user
// makes it.
struct TextEncoding {
    std::string_view name = "Auto";
    EncodingChooser chooser = EncodingChooser::OpenDialog;
};

// Turns folders, ZIP archives and single files into documents. Per-file failures become error
// lines (an unreadable archive member among them), each safe to show (shown_text.h: the control
// characters of names as visible stand-ins); a cancelled call returns two empty lists.
// `inflate_budget` bounds the bytes that archive members may inflate to in this call (0: half of
// this computer's memory); a member beyond it is an error line. Throws tess::Error only for
// failures that end the whole call (an unknown encoding). Every path is listed before any file is
// read, and `progress` hears the files done of all the files listed, an archive's members each
// one (an archive without text members one).
// `chooser` says where the user chooses `encoding`, for the lines of texts that cannot be decoded.
ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding = "Auto",
                          const CancelTest& cancelled = {}, uint64_t inflate_budget = 0,
                          const ProgressReport& progress = {}, EncodingChooser chooser = EncodingChooser::OpenDialog);
// The same, every text read as `annotation` says once decoded (annotation_formats.h): with an
// annotation chosen, folders and archives yield ".vrt" and ".conllu" texts too, a text with a
// malformed line is one error line that names the line, and the annotated texts of one block share
// one vocabulary.
ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding,
                          const AnnotationChoice& annotation, const CancelTest& cancelled = {},
                          uint64_t inflate_budget = 0, const ProgressReport& progress = {},
                          EncodingChooser chooser = EncodingChooser::OpenDialog);

// Takes one block of an import: its documents, error lines and notices, which it may move away.
using ImportTake = std::function<void(ImportResult& block)>;
// Sees each document of a plain text as soon as it is made, on the thread that read it, while
// other threads read other files: work that a caller does with every document anyway (counting
// it, searching it) is done there, beside the reading, instead of waiting for its block. Called
// on several threads at once, before the document's block is taken; it must not throw.
using DocumentReady = std::function<void(const DocPtr& document)>;

// The same import handed over a block at a time, in the order import_paths lists them, holding
// nothing once a block is taken: a caller that is done with each block's texts before the next
// (the command line's list) holds about two blocks at a time, the one it takes and the one read
// meanwhile. A block is 8 MB of texts or more by its last file (at least one file, at most 1,024), the members of one archive, or one error line between runs. Returns
// false when cancelled; the blocks taken before then are the caller's to discard. The files are
// read on every core without a pause between blocks: while the calling thread hands a block over,
// the other threads read on (about one block ahead). `ready`, when given, sees each document of a
// file from a folder or a path as soon as it is read (not the members of archives, nor annotated
// texts, which are made once their block is read).
bool import_paths_by_block(const std::vector<std::string>& paths, const TextEncoding& encoding,
                           const CancelTest& cancelled, uint64_t inflate_budget, const ProgressReport& progress,
                           const ImportTake& take, const DocumentReady& ready = {});
// The same, every text read as `annotation` says.
bool import_paths_by_block(const std::vector<std::string>& paths, const TextEncoding& encoding,
                           const AnnotationChoice& annotation, const CancelTest& cancelled, uint64_t inflate_budget,
                           const ProgressReport& progress, const ImportTake& take, const DocumentReady& ready = {});

}  // namespace tess
