#pragma once
#include "engine/text/document.h"
#include "options.h"

namespace cli {

struct Corpora {
    tess::Docs docs;
    tess::Docs refs;
};

// The working and reference corpora the options name: the project file or the imported PATHs, then
// the --reference texts; regrouped by --subcorpora and saved by --save-project. Import errors and the
// subcorpus counts go to standard error; everything else that fails throws tess::Error.
Corpora load_corpora(const Options& o);

}  // namespace cli
