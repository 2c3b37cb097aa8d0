#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "options.h"

namespace cli {

// Whether the options ask for a list that can be counted while the texts are read, a block at a
// time, dropping each block once counted: a list of PATHs, with nothing that needs every text at
// once (a project, --subcorpora, --save-project, --reference) and a token pattern that works.
bool streams_list(const Options& o, const tess::AnalysisSettings& cfg);

// That list: the table `analyze` gives for "List" over the imported PATHs, with the same error
// lines on standard error in the same order, while peak memory stays near one block of texts and
// the list's own tables instead of every text. Throws tess::Error as `analyze` would.
tess::ResultTable list_streamed(const Options& o, const tess::AnalysisSettings& cfg);

}  // namespace cli
