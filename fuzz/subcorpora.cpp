// Subcorpus mapping tables, applied to a small corpus whose names try the forgiving matches (case,
// slashes, extensions, names without one). A failure changes nothing; a success changes only the
// documents it counts, to subcorpora the table names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/subcorpora.h"
#include "engine/records/errors.h"
#include "engine/text/document.h"
#include "fuzz/support.h"

namespace {

const char* const NAMES[] = {"a.txt",
                             "A.TXT",
                             "essay 1.TXT",
                             "dir/b.txt",
                             "c",
                             ".notes",
                             "notes.",
                             "x.y.tsv",
                             "\xC3\x89t\xC3\xA9.txt",
                             "\xE8\xAF\xAD\xE6\x96\x99.txt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(bytes), size);
    const std::string path = fuzz::write_file("groups.txt", table);
    tess::Docs docs;
    for (const char* name : NAMES) docs.push_back(tess::make_document(name, "before", "text"));
    std::pair<int64_t, int64_t> counts;
    try {
        counts = tess::apply_subcorpora(docs, path);
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        for (const auto& d : docs) fuzz::check(d->group == "before", "a failed mapping changed a subcorpus");
        return 0;
    }
    const auto [set, unmatched] = counts;
    fuzz::check(set >= 1 && set <= static_cast<int64_t>(docs.size()), "a count of set texts out of range");
    fuzz::check(unmatched >= 0, "a negative count of unmatched names");
    int64_t changed = 0;
    for (const auto& d : docs) {
        fuzz::check_utf8(d->group, "a subcorpus");
        if (d->group == "before") continue;
        ++changed;
        fuzz::check(!d->group.empty(), "an empty subcorpus");
    }
    fuzz::check(changed <= set, "more texts changed than counted");
    return 0;
}
