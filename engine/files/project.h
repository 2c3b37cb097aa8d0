#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "engine/records/errors.h"
#include "engine/records/line_categories.h"
#include "engine/text/document.h"

namespace tess {

// Saves the working and the reference corpus, texts included, as one JSON object on one line:
// {"format": "Mirelda Tessarow 2", "version": 1, "documents": [...], "reference": [...]}, each
// document {"name": ..., "group": ..., "text": ..., "source": ...}. An annotated document adds
// "annotation": its tokens as lines of word, tag and lemma (annotation.h), and a project that holds
// one is of version 2, as is one with line categories (below); a project of plain texts without
// categories stays of version 1, byte for byte. The target is
// written through a FileReplacement (file_io.h), so a failed save leaves the previous file as it
// was. `cancelled` is asked between documents;
// a save it stops throws Cancelled and leaves the previous file as it was too.
void save_project(const std::string& path, const Docs& docs, const Docs& refs, const CancelTest& cancelled = {});

// The same with the line categories of the working corpus's texts (keyed by `Document::id`), as
// the member "categories" (project_categories.h); a project that holds any is of version 2, and one
// without them stays of version 1, byte for byte.
void save_project(const std::string& path, const Docs& docs, const Docs& refs, const LineCategories& categories,
                  const CancelTest& cancelled = {});

// The project text that save_project writes.
std::string project_json(const Docs& docs, const Docs& refs, const LineCategories& categories = {});

// Reads a project file back as new documents: (working corpus, reference corpus), in saved order.
// A leading byte-order mark is allowed; versions 1 and 2 are read. Fails with "Unsupported
// Tessarow 2 corpus project." for another format or version, and with a sentence naming the fault for a damaged file.
// `cancelled` is asked between the steps of reading and between documents; a stop throws Cancelled.
std::pair<Docs, Docs> open_project(const std::string& path, const CancelTest& cancelled = {});

// A project as read: both corpora, and the line categories of the working corpus's texts keyed by
// the new documents' ids. Versions 1 and 2 are read. Categories that are damaged are left out and
// `categories_fault` says so in one sentence, naming the fault; the corpora are opened all the same.
struct ProjectContents {
    Docs docs;
    Docs refs;
    LineCategories categories;
    std::string categories_fault;
};
ProjectContents read_project_file(const std::string& path, const CancelTest& cancelled = {});

// Whether `head`, the first bytes of a file, begin as a saved project does: an optional byte-order
// mark, then `{"format": "Mirelda Tessarow 2"` with any JSON white space between the parts. A file
// opened by name (on the command line, dropped) is taken for a project by this, whatever its name.
bool begins_like_project(std::string_view head);

}  // namespace tess
