// Corpus project files: whatever opens, saved again and opened, gives the same documents, field
// for field and with their annotations, in the same order.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/project.h"
#include "engine/records/errors.h"
#include "fuzz/support.h"

namespace {

void check_same(const tess::Docs& a, const tess::Docs& b) {
    fuzz::check(a.size() == b.size(), "a reopened project has another number of documents");
    for (size_t i = 0; i < a.size(); ++i) {
        fuzz::check(a[i]->name == b[i]->name, "a name changed by saving and opening");
        fuzz::check(a[i]->group == b[i]->group, "a subcorpus changed by saving and opening");
        fuzz::check(a[i]->text == b[i]->text, "a text changed by saving and opening");
        fuzz::check(a[i]->source == b[i]->source, "a source changed by saving and opening");
        fuzz::check(!a[i]->annotation == !b[i]->annotation, "an annotation came or went by saving and opening");
        if (a[i]->annotation)
            fuzz::check(a[i]->annotation->tokens.size() == b[i]->annotation->tokens.size() &&
                            a[i]->annotation->untagged == b[i]->annotation->untagged,
                        "an annotation changed by saving and opening");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path =
        fuzz::write_file("corpus.json", std::string_view(reinterpret_cast<const char*>(bytes), size));
    std::pair<tess::Docs, tess::Docs> opened;
    try {
        opened = tess::open_project(path);
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    for (const auto* corpus : {&opened.first, &opened.second})
        for (const auto& d : *corpus) {
            fuzz::check_utf8(d->text, "a project's text");
            fuzz::check_utf8(d->name, "a project's name");
        }
    tess::save_project(path, opened.first, opened.second);
    const auto again = tess::open_project(path);
    check_same(opened.first, again.first);
    check_same(opened.second, again.second);
    return 0;
}
