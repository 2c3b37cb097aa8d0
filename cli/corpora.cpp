#include "corpora.h"

#include <iostream>

#include "engine/files/import.h"
#include "engine/files/project.h"
#include "engine/files/subcorpora.h"
#include "engine/records/format.h"
#include "engine/text/shown_text.h"

namespace cli {
namespace {

// The lines of the files an import could not read, then of those it may have read wrongly.
void report(const tess::ImportResult& imported) {
    for (const auto& line : imported.errors) std::cerr << tess::shown_text(line) << '\n';
    for (const auto& line : imported.notices) std::cerr << tess::shown_text(line) << '\n';
}

// Imports the paths; a file that fails, or that may have been read in the wrong encoding, is
// reported on its own line and the run goes on.
tess::Docs import(const std::vector<std::string>& paths, const std::string& encoding,
                  const tess::AnnotationChoice& annotation) {
    if (paths.empty()) return {};
    tess::ImportResult imported =
        tess::import_paths(paths, encoding, annotation, {}, 0, {}, tess::EncodingChooser::CommandLine);
    report(imported);
    return imported.documents;
}

}  // namespace

void import_blocks(const Options& o, const std::function<void(tess::Docs& documents)>& take,
                   const tess::DocumentReady& ready) {
    if (o.paths.empty()) return;
    tess::import_paths_by_block(
        o.paths, {o.encoding, tess::EncodingChooser::CommandLine}, o.annotation, {}, 0, {},
        [&](tess::ImportResult& block) {
            report(block);
            take(block.documents);
        },
        ready);
}

Corpora load_corpora(const Options& o) {
    Corpora c;
    if (o.project) {
        tess::ProjectContents opened = tess::read_project_file(*o.project);
        c.docs = std::move(opened.docs);
        c.refs = std::move(opened.refs);
        c.categories = std::make_shared<const tess::LineCategories>(std::move(opened.categories));
        if (!opened.categories_fault.empty()) std::cerr << tess::shown_text(opened.categories_fault) << '\n';
    } else {
        c.docs = import(o.paths, o.encoding, o.annotation);
    }
    for (auto& d : import(o.reference_paths, o.encoding, o.annotation)) c.refs.push_back(std::move(d));
    if (o.subcorpora) {
        // An empty corpus has nothing to regroup; the analysis then reports the missing corpus.
        if (!c.docs.empty()) {
            const auto [matched, unmatched] = tess::apply_subcorpora(c.docs, *o.subcorpora, "Auto");
            std::cerr << "Subcorpora set for " << tess::with_thousands(matched) << " texts; "
                      << tess::with_thousands(unmatched) << " mapping names not found.\n";
        }
    }
    if (o.save_project) tess::save_project(*o.save_project, c.docs, c.refs, *c.categories);
    return c;
}

}  // namespace cli
