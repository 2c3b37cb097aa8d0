// tessarow-cli: one analysis over imported texts, printed as a table.
#include <fstream>
#include <iostream>
#include <new>

#include "engine/analyze.h"
#include "engine/errors.h"
#include "engine/import.h"
#include "engine/user_items.h"
#include "options.h"
#include "request.h"
#include "table_output.h"

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

int usage_error(const std::string& message) {
    std::cerr << "tessarow-cli: " << message << "\nTry 'tessarow-cli --help'.\n";
    return EXIT_USAGE;
}

// Options whose engine parts this build does not have yet.
void refuse_missing_parts(const cli::Options& o) {
    auto refuse = [](const char* option) {
        throw tess::Error(std::string("The ") + option + " option is not available in this build.");
    };
    if (!o.level_files.empty()) refuse("--levels");
    if (o.subcorpora) refuse("--subcorpora");
    if (o.output) refuse("--output");
}

// Imports the paths; a file that fails is reported on its own line and the run goes on.
tess::Docs import(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    tess::ImportResult imported = tess::import_paths(paths, "Auto");
    for (const auto& line : imported.errors) std::cerr << line << '\n';
    return imported.documents;
}

int run(const cli::Options& o) {
    refuse_missing_parts(o);
    std::vector<std::string> items;
    if (!o.item_files.empty()) items = tess::load_user_items(o.item_files);
    const tess::Docs docs = import(o.paths);
    const tess::Docs refs = import(o.reference_paths);
    const tess::AnalysisSettings cfg = cli::request_settings(o, docs, items);
    const tess::ResultTable table = tess::analyze(o.action, docs, refs, cfg);
    cli::write_table(std::cout, table, o.format);
    std::cout.flush();
    if (!table.note.empty()) std::cerr << table.note << '\n';
    return std::cout ? 0 : EXIT_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    cli::Options options;
    try {
        options = cli::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::UsageError& e) {
        return usage_error(e.what());
    }
    if (options.help) {
        std::cout << cli::usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << "tessarow-cli " << TESSAROW_VERSION << '\n';
        return 0;
    }
    try {
        return run(options);
    } catch (const tess::Error& e) {
        std::cerr << e.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "There is not enough memory for this analysis.\n";
    } catch (const std::exception& e) {
        std::cerr << "The analysis failed: " << e.what() << '\n';
    }
    return EXIT_FAILED;
}
