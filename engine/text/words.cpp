/*
 * Cuts text into words that own their characters, and builds the squeezed form by joining those
 * same words, so both functions agree on what separates words.
 */
#include "engine/text/words.h"

#include "engine/text/utf8.h"

namespace tess {

std::vector<std::string> split_at_whitespace(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* at = p;
        char32_t c = utf8::next(p, end);
        if (utf8::is_whitespace(c)) {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has unspecified content, so it must be cleared before it gathers
            // the next word.
            current.clear();
        } else {
            current.append(at, p);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::string squeeze_whitespace(std::string_view text) {
    std::string out;
    for (const auto& part : split_at_whitespace(text)) {
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

}  // namespace tess
