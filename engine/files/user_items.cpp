#include "engine/files/user_items.h"

#include <set>

#include "engine/files/file_io.h"
#include "engine/records/errors.h"
#include "engine/text/decode.h"
#include "engine/text/utf8.h"
#include "engine/text/words.h"

namespace tess {

namespace {

// Line feed, vertical tab, form feed, carriage return, the separators U+001C to U+001E, next
// line, line separator and paragraph separator. A CR LF pair ends one line: the empty line
// between the two is blank and dropped anyway.
bool ends_line(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::vector<std::string> user_items_from_text(std::string_view text) {
    std::vector<std::string> items;
    const char* p = text.data();
    const char* end = p + text.size();
    const char* line = p;
    auto take = [&](const char* line_end) {
        std::string item = squeeze_whitespace(std::string_view(line, static_cast<size_t>(line_end - line)));
        if (!item.empty()) items.push_back(std::move(item));
    };
    while (p < end) {
        const char* at = p;
        if (ends_line(utf8::next(p, end))) {
            take(at);
            line = p;
        }
    }
    take(end);
    return items;
}

std::vector<std::string> load_user_items(const std::vector<std::string>& paths) {
    std::vector<std::string> items;
    std::set<std::string> seen;
    for (const auto& path : paths) {
        for (auto& item : user_items_from_text(decode(read_file_bytes(path, FileKinds::PipesToo), path, "Auto")))
            if (seen.insert(item).second) items.push_back(std::move(item));
    }
    if (items.empty()) throw Error("The selected lists contain no items.");
    return items;
}

}  // namespace tess
