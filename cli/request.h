#pragma once
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "options.h"

namespace cli {

// The settings the window would send for these options over `docs`: every field the window
// always fills, with the window's defaults where no option was given.
tess::AnalysisSettings request_settings(const Options& o, const tess::Docs& docs,
                                        const std::vector<std::string>& user_items);

}  // namespace cli
