// Import of a ZIP archive from its bytes: every document is well-formed and named after its
// member, every error line names what failed, and a failure of the whole import is a sentence.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/import.h"
#include "engine/records/errors.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path =
        fuzz::write_file("corpus.zip", std::string_view(reinterpret_cast<const char*>(bytes), size));
    tess::ImportResult imported;
    try {
        imported = tess::import_paths({path});
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    for (const auto& d : imported.documents) {
        fuzz::check_utf8(d->text, "a document's text");
        fuzz::check_utf8(d->name, "a document's name");
        fuzz::check_utf8(d->group, "a document's subcorpus");
        fuzz::check_utf8(d->source, "a document's source");
        fuzz::check(!d->name.empty(), "a document without a name");
        fuzz::check(d->source.find("::") != std::string::npos && d->source.ends_with(d->name),
                    "a member's source does not name it");
        fuzz::check(!d->language().empty(), "a document left unclassified");
    }
    for (const auto& line : imported.errors) {
        fuzz::check(!line.empty(), "an empty error line");
        fuzz::check_utf8(line, "an error line");
    }
    return 0;
}
