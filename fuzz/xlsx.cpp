// XLSX level lists. An input that begins like a ZIP archive is read as the workbook file itself;
// any other input is the text of the two parts the reader parses, the shared strings and the
// first sheet, separated by a line "--8<--", packed into a workbook here so that the XML reader
// meets the mutations instead of the archive's checksums.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <zip.h>

#include "engine/files/levels.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "fuzz/support.h"

namespace {

struct ArchiveDiscarder {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// A workbook holding the given parts, written in memory and returned as bytes.
std::string workbook(const std::vector<std::pair<const char*, std::string_view>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) fuzz::fail("cannot make an archive buffer");
    zip_source_keep(buffer);
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    if (!archive) fuzz::fail("cannot open an archive buffer");
    for (const auto& [name, bytes] : parts) {
        zip_source_t* member = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
        const zip_int64_t index = member ? zip_file_add(archive.get(), name, member, ZIP_FL_OVERWRITE) : -1;
        // Stored, not deflated: compressing every input would cost most of the run, and inputs
        // that begin like an archive bring compressed parts of their own.
        if (index < 0 ||
            zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
            fuzz::fail("cannot add a part");
    }
    if (zip_close(archive.release()) != 0) fuzz::fail("cannot finish the archive");
    std::string out;
    if (zip_source_open(buffer) == 0) {
        char chunk[4096];
        for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
            out.append(chunk, static_cast<size_t>(n));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    std::string file;
    if (data.starts_with("PK")) {
        file = std::string(data);
    } else {
        const auto parts = fuzz::split(data, "\n--8<--\n");
        std::vector<std::pair<const char*, std::string_view>> members;
        if (parts.size() >= 2) members.emplace_back("xl/sharedStrings.xml", parts[0]);
        members.emplace_back("xl/worksheets/sheet1.xml", parts.size() >= 2 ? parts[1] : parts[0]);
        file = workbook(members);
    }
    tess::VocabularyLevel level;
    try {
        level = tess::load_level(fuzz::write_file("Level 1.xlsx", file));
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    fuzz::check(level.name == "Level 1", "a level named otherwise than its file");
    for (const auto& [word, head] : level.mapping) {
        fuzz::check_utf8(word, "a level's word");
        fuzz::check(!word.empty() && !head.empty(), "an empty word or family");
        fuzz::check(tess::fold_case(word) == word && tess::fold_case(head) == head, "a word or family not case-folded");
    }
    return 0;
}
