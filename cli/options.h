#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/files/table_text.h"
#include "engine/records/settings.h"
#include "engine/text/annotation_formats.h"

namespace cli {

// The forms a table is printed in, the engine's own (the window saves the same for scripts).
using Format = tess::TableForm;

// A command line that cannot be run as written; the message is one line for the user.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the command line asks for. `settings` holds the fields the options set directly; the
// fields that depend on the imported corpus are filled in later.
struct Options {
    bool help = false;
    bool version = false;
    std::string action;  // the engine's action name, e.g. "Vocabulary Levels"
    std::vector<std::string> paths;
    std::string encoding = "Auto";      // of the texts of PATH and --reference, handed to decode as it is
    tess::AnnotationChoice annotation;  // how the texts of PATH and --reference are read once decoded
    tess::AnalysisSettings settings;
    std::optional<std::string> token_pattern;
    std::vector<std::string> item_files;
    std::vector<std::string> reference_paths;
    std::vector<std::string> level_files;
    std::optional<std::string> subcorpora;
    std::optional<std::string> segment_dictionary;  // words that segmentation keeps whole
    std::optional<std::string> output;
    std::optional<std::string> project;       // opened instead of PATHs
    std::optional<std::string> save_project;  // written after the import
    Format format = Format::csv;
};

// Parses the arguments after the program name. Throws UsageError.
Options parse_options(const std::vector<std::string>& args);

// The text that --help prints.
std::string usage_text();

}  // namespace cli
