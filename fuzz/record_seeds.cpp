// Writes the seeds of fuzz_worker_records: the records the window and the worker really exchange,
// made from the bundled sample texts. Run by hand when the record format changes:
//   build-fuzz/fuzz/fuzz_record_seeds resources/sample fuzz/seeds/worker_records
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/worker/codec.h"
#include "app/worker/messages.h"
#include "engine/analysis/analyze.h"
#include "engine/files/import.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/segment_words.h"
#include "fuzz/record_texts.h"

namespace w = tess::worker;

namespace {

std::string framed(const std::string& record) {
    std::string out;
    for (int i = 0; i < 8; ++i) out += static_cast<char>((record.size() >> (8 * i)) & 0xFF);
    return out + record;
}

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s SAMPLE-FOLDER SEED-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[2];
    tess::ImportResult imported = tess::import_paths({argv[1]});
    tess::Docs docs(imported.documents.begin(), imported.documents.begin() + 2);
    // Short texts keep the seeds small; the records are the same shape. Their sources are made up,
    // so that no seed holds the folder it was made in.
    tess::Docs shortened;
    for (const auto& d : docs)
        shortened.push_back(tess::make_document(d->name, d->group, d->text.substr(0, 400), "/corpora/" + d->name));

    tess::AnalysisSettings cfg;
    cfg.query = "government";
    cfg.regex = false;
    cfg.span = 5;
    cfg.levels = std::vector<tess::VocabularyLevel>{{"A1", {{"the", "the"}, {"people", "people"}}}};
    cfg.user_items = std::vector<std::string>{"the people"};
    cfg.collocate = "of";
    cfg.extra_stats = true;
    cfg.min_freq = 2;
    cfg.segment = true;
    cfg.segment_dictionary =
        std::make_shared<const tess::SegmentWords>(std::vector<std::string>{"the people", "人工智能"});
    cfg.profile_view = "Coverage";
    cfg.token_query = true;
    tess::AnalysisSettings search;
    search.query = "the";
    search.span = 3;
    const tess::ResultTable table = tess::analyze("Search", shortened, {}, search);

    // An annotated text beside them, read from the vertical form of its first words.
    tess::AnnotationChoice vertical;
    vertical.kind = tess::AnnotationKind::vertical;
    shortened.push_back(
        tess::make_annotated_document("tagged.vrt", "tagged",
                                      tess::read_annotated("<s>\nThe\tAT0\tthe\npeople\tNN0\tpeople\n.\tPUN\n</s>\n"
                                                           "<s>\nGovernments\tNN2\tgovernment\nrule\tVVB\n",
                                                           vertical, "tagged.vrt"),
                                      "/corpora/tagged.vrt"));
    cfg.mode = "Lemma";
    cfg.show_tags = true;

    w::AnalysisRequest analysis{"Search", w::entries(shortened), {}, cfg};
    const std::string request = w::flatten(w::encode(w::Request{"analyze", analysis}));
    for (auto& e : analysis.docs) e.document.reset();  // the worker holds them already
    const std::string keys_only = w::flatten(w::encode(w::Request{"analyze", analysis}));
    const std::string import =
        w::flatten(w::encode(w::Request{"import", w::ImportRequest{{"/corpora/a.zip"}, "Auto", vertical}}));
    const std::string ready = w::flatten(w::encode(w::Reply::ready()));
    const std::string ok = w::flatten(w::encode(w::Reply::ok(table)));
    const std::string opened = w::flatten(w::encode(w::Reply::ok(tess::ImportResult{
        shortened,
        {"b.txt: No such file or directory."},
        {"c.txt: read as Windows-1252, but it looks like KOI8-R text; open it again with that encoding."}})));
    const std::string error = w::flatten(w::encode(w::Reply::error("Enter a search query.")));
    const std::string progress = w::flatten(w::encode(w::Reply::progress(1, 2)));
    // A search as the worker answers the window: the places of its lines in the request's texts.
    const std::string places =
        w::flatten(w::encode(w::Reply::ok(tess::analyze_with_places("Search", fuzz::record_texts(), {}, search))));

    // A collocation with its extra columns and the basis its rows are explained from.
    tess::AnalysisSettings node;
    node.query = "the";
    node.left = 1;
    node.right = 1;
    node.extra_stats = true;
    const std::string collocation =
        w::flatten(w::encode(w::Reply::ok(tess::analyze("Collocation", shortened, {}, node))));

    // An even first byte: one record; an odd one: a stream of framed records.
    write(out, "request-analyze", "\x02" + request);
    write(out, "request-keys-only", "\x02" + keys_only);
    write(out, "request-import", "\x02" + import);
    write(out, "reply-table", "\x02" + ok);
    write(out, "reply-import", "\x02" + opened);
    write(out, "reply-progress", "\x02" + progress);
    write(out, "reply-line-places", "\x02" + places);
    write(out, "reply-collocation", "\x02" + collocation);
    write(out, "settings", "\x02" + w::flatten(w::encode(cfg)));
    write(out, "stream-window-to-worker", "\x01" + framed(request) + framed(keys_only) + framed(import));
    write(
        out, "stream-worker-to-window",
        "\x01" + framed(ready) + framed(progress) + framed(ok) + framed(places) + framed(collocation) + framed(error));
    return 0;
}
