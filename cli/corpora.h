#pragma once
#include <memory>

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

}  // namespace cli
