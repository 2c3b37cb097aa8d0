// Text and CSV level lists: the delimited reader over decoded text, with commas and with tabs. What
// it reads, written back in the export's quoting, reads back the same; the level built from it
// holds case-folded words only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/delimited.h"
#include "engine/files/export.h"
#include "engine/files/levels.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/decode.h"
#include "fuzz/support.h"

namespace {

// A record of one empty field and a record of none are written alike.
std::vector<tess::Record> normalized(std::vector<tess::Record> records) {
    for (auto& r : records)
        if (r.size() == 1 && r[0].empty()) r.clear();
    return records;
}

// The records in the common dialect: a field is quoted when it holds the delimiter, a quote or a
// line break. With commas this is the export's own form.
std::string written(const std::vector<tess::Record>& records, char delimiter) {
    std::string out;
    for (const auto& r : records) {
        std::string line;
        for (size_t i = 0; i < r.size(); ++i) {
            if (i) line += delimiter;
            if (r[i].find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string::npos) {
                line += r[i];
                continue;
            }
            line += '"';
            for (const char c : r[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += '"';
        }
        line += "\r\n";
        if (delimiter == ',') {
            std::string exported;
            tess::append_csv_record(exported, r);
            fuzz::check(exported == line, "the export quotes a record otherwise");
        }
        out += line;
    }
    return out;
}

void read_as(const std::string& text, char delimiter) {
    std::vector<tess::Record> records;
    try {
        records = tess::read_delimited(text, delimiter, "list.csv");
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return;
    }
    for (const auto& r : records)
        for (const auto& field : r) fuzz::check_utf8(field, "a field");
    const auto again = tess::read_delimited(written(records, delimiter), delimiter, "list.csv");
    fuzz::check(normalized(again) == normalized(records), "records written and read again differ");

    const tess::VocabularyLevel level = tess::level_from_rows("list", records);
    for (const auto& [word, head] : level.mapping) {
        fuzz::check(!word.empty() && !head.empty(), "an empty word or family");
        fuzz::check(tess::fold_case(word) == word, "a word not case-folded");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string text;
    try {
        text = tess::decode(std::string_view(reinterpret_cast<const char*>(bytes), size), "list.csv");
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    read_as(text, ',');
    read_as(text, '\t');
    return 0;
}
