// Corpus project files: whatever opens, saved again and opened, gives the same documents, field
// for field and with their annotations, in the same order, and the same line categories on them;
// categories left out as damaged are said in a sentence.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/project.h"
#include "engine/records/errors.h"
#include "fuzz/support.h"

namespace {

// Documents are paired by position, so a mere change of order counts as a difference. The size
// check has to come first: fuzz::check does not return on failure, which is what makes b[i] valid
// for each i below.
void check_same(const tess::Docs& a, const tess::Docs& b) {
    fuzz::check(a.size() == b.size(), "a reopened project has another number of documents");
    for (size_t i = 0; i < a.size(); ++i) {
        fuzz::check(a[i]->name == b[i]->name, "a name changed by saving and opening");
        fuzz::check(a[i]->group == b[i]->group, "a subcorpus changed by saving and opening");
        fuzz::check(a[i]->text == b[i]->text, "a text changed by saving and opening");
        fuzz::check(a[i]->source == b[i]->source, "a source changed by saving and opening");
        // The negations compare only whether each side has an annotation. Once they agree, testing
        // a[i] alone is enough before both are dereferenced.
        fuzz::check(!a[i]->annotation == !b[i]->annotation, "an annotation came or went by saving and opening");
        if (a[i]->annotation)
            fuzz::check(a[i]->annotation->tokens.size() == b[i]->annotation->tokens.size() &&
                            a[i]->annotation->untagged == b[i]->annotation->untagged,
                        "an annotation changed by saving and opening");
    }
}

// The categories of `b` are those of `a`, text by text in corpus order (the ids differ).
void check_same_categories(const tess::ProjectContents& a, const tess::ProjectContents& b) {
    fuzz::check(a.categories.given_names() == b.categories.given_names(), "a category's name changed");
    // The loop below looks up lines for docs only, so a change in lines held under other ids would
    // show only in this total.
    fuzz::check(a.categories.size() == b.categories.size(), "categorised lines were lost or gained");
    for (size_t i = 0; i < a.docs.size() && i < b.docs.size(); ++i) {
        const auto* before = a.categories.lines_of(a.docs[i]->id());
        const auto* after = b.categories.lines_of(b.docs[i]->id());
        // One null pointer fails the first half; two nulls pass without a dereference; the line
        // sets are compared only when both exist.
        fuzz::check((before == nullptr) == (after == nullptr) && (!before || *before == *after),
                    "a text's categorised lines changed by saving and opening");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path =
        fuzz::write_file("corpus.json", std::string_view(reinterpret_cast<const char*>(bytes), size));
    tess::ProjectContents opened;
    try {
        opened = tess::read_project_file(path);
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    // Damaged categories do not refuse the project: its documents still go through the whole round
    // trip.
    if (!opened.categories_fault.empty()) fuzz::check_sentence(opened.categories_fault);
    for (const auto* corpus : {&opened.docs, &opened.refs})
        for (const auto& d : *corpus) {
            fuzz::check_utf8(d->text, "a project's text");
            fuzz::check_utf8(d->name, "a project's name");
        }
    for (int c = 1; c <= tess::LineCategories::COUNT; ++c)
        fuzz::check_utf8(opened.categories.name(c), "a category's name");
    // This overwrites the input file. Saving and reading again stand outside the try, so an error
    // here is not taken as a refusal but escapes and ends the run.
    tess::save_project(path, opened.docs, opened.refs, opened.categories);
    const auto again = tess::read_project_file(path);
    fuzz::check(again.categories_fault.empty(), "saved categories read back as damaged");
    check_same(opened.docs, again.docs);
    check_same(opened.refs, again.refs);
    // Runs after check_same, which has already established that both docs lists are equally long,
    // so the pairing by index leaves none out.
    check_same_categories(opened, again);
    return 0;
}
