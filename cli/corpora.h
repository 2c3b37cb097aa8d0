#pragma once
#include <functional>
#include <memory>

#include "engine/files/import.h"
#include "engine/records/line_categories.h"
#include "engine/text/document.h"
#include "options.h"

namespace cli {

struct Corpora {
    tess::Docs docs;
    tess::Docs refs;
    // The line categories of the project's texts (keyed by their ids); empty without a project.
    std::shared_ptr<const tess::LineCategories> categories = std::make_shared<const tess::LineCategories>();
};

// The working and reference corpora the options name: the project file (with its line
// categories) or the imported PATHs, then the --reference texts; regrouped by --subcorpora and
// saved by --save-project, categories included. Import errors, the sentence on damaged categories
// (which are left out) and the subcorpus counts go to standard error; everything else that fails
// throws tess::Error.
Corpora load_corpora(const Options& o);

// Reads the PATHs of `o` a block of texts at a time (import_paths_by_block), each block's failed
// and doubtful files reported on standard error as a whole import reports them, and hands `take`
// each block's documents, which it may move away. A run that drops each block once it is done
// with it holds about two blocks of texts at a time (the one it takes, the one read meanwhile).
// `ready`, when given, sees each document on the thread that read it, as soon as it is read.
void import_blocks(const Options& o, const std::function<void(tess::Docs& documents)>& take,
                   const tess::DocumentReady& ready = {});

}  // namespace cli
