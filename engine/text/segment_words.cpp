/*
 * Turns a user's word list into fixed lookup tables and finds the longest listed word that a text
 * begins with. The constructor filters, sorts and dedupes the list first, then derives the key,
 * the hash set, the first characters and the lengths from what remains. longest_at only reads
 * these tables.
 */
#include "engine/text/segment_words.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

// Two independent 64-bit FNV-1a hashes over the words, each ended by a byte no UTF-8 text holds.
std::string digest(const std::vector<std::string>& words) {
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    const auto mix = [&](unsigned char c) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ static_cast<unsigned char>(c + 0x5B)) * 0x100000001b3ull;
        b ^= b >> 29;
    };
    for (const auto& w : words) {
        for (char c : w) mix(static_cast<unsigned char>(c));
        // Without the end byte the lists {"ab", "c"} and {"a", "bc"} would mix the same bytes and
        // share a digest.
        mix(0xFF);
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return buf;
}

}  // namespace

SegmentWords::SegmentWords(std::vector<std::string> words) : words_(std::move(words)) {
    std::erase_if(words_, [](const std::string& w) { return w.empty() || find_utf8_fault(w); });
    // Sorting makes the key independent of the order given, and unique removes only neighbouring
    // duplicates.
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    key_ = "(*user words " + std::to_string(words_.size()) + " " + digest(words_) + ")";
    set_.reserve(words_.size());
    for (const auto& w : words_) {
        // The set holds views into the strings of words_, so words_ must not change from here on.
        set_.insert(w);
        const char* p = w.data();
        first_characters_.insert(utf8::next(p, w.data() + w.size()));
        lengths_.push_back(w.size());
    }
    std::sort(lengths_.begin(), lengths_.end(), std::greater<>());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
}

size_t SegmentWords::longest_at(std::string_view text) const {
    if (text.empty() || words_.empty()) return 0;
    const char* p = text.data();
    if (!first_characters_.contains(utf8::next(p, text.data() + text.size()))) return 0;
    // Longest first, so the first match is the answer: with "ab" and "abc" listed, "abcd" tries 3
    // bytes before 2.
    for (size_t length : lengths_)
        if (length <= text.size() && set_.contains(text.substr(0, length))) return length;
    return 0;
}

}  // namespace tess
