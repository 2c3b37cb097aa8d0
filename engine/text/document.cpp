/*
 * Derives a text's language, length and sparse position index once, in the constructor, and
 * answers position conversions from them afterwards. ASCII texts skip the index, since byte and
 * code-point positions coincide there. Slicing goes through the same conversion, so it inherits
 * the clamping. Separately, documents are grouped into blocks bounded by count and bytes.
 */
#include "engine/text/document.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/records/errors.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {
// Atomic, so documents created on several threads get distinct ids; relaxed order suffices because
// nothing else is published through it.
std::atomic<uint64_t> next_document_id{1};
}

namespace {

// The language of a text whose first byte above 0x7F is at `first_other` (its end for an ASCII text).
std::string_view language_from(std::string_view text, const char* first_other) {
    const char* p = first_other;
    const char* end = text.data() + text.size();
    if (p == end) {
        const bool letter = std::any_of(text.begin(), text.end(), [](char ch) {
            const auto b = static_cast<unsigned char>(ch | 0x20);
            // Setting bit 0x20 maps 'A' (0x41) to 'a' (0x61), so one range covers both cases.
            return b >= 'a' && b <= 'z';
        });
        return letter ? "English" : "Other";
    }
    // Any character beyond ASCII makes the text Other, unless a Chinese character comes.
    while (p < end) {
        utf8::skip_ascii(p, end);
        if (p == end) break;
        const char32_t c = utf8::next(p, end);
        // Kana or Hangul alone leave the text Other, but a single ideograph in this range, even in
        // Japanese, makes it Chinese.
        if (c >= 0x4E00 && c <= 0x9FA5) return "Chinese";
    }
    return "Other";
}

const char* first_beyond_ascii(std::string_view text) {
    const char* p = text.data();
    utf8::skip_ascii(p, p + text.size());
    return p;
}

}  // namespace

std::string_view identify_language(std::string_view text) { return language_from(text, first_beyond_ascii(text)); }

Document::Document(std::string name_, std::string group_, std::string text_, std::string source_,
                   AnnotationPtr annotation_)
    : name(std::move(name_)),
      group(std::move(group_)),
      text(std::move(text_)),
      source(std::move(source_)),
      annotation(std::move(annotation_)),
      id_(next_document_id.fetch_add(1, std::memory_order_relaxed)) {
    // Tokens keep 32-bit offsets to stay compact; a larger text cannot be held.
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        throw Error(name + ": the text is larger than 4 GiB and cannot be analysed. Split it before importing.");
    const char* b = text.data();
    const char* other = first_beyond_ascii(text);
    language_ = language_from(text, other);
    ascii_ = other == b + text.size();
    if (ascii_) {
        length_ = static_cast<int64_t>(text.size());
        return;
    }
    int64_t n = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(text.size()); ++i) {
        if (utf8::is_continuation(b[i])) continue;
        // Here n is the position of the character starting at i, so entries hold code points 0,
        // 512, 1024 and so on.
        if (n % STRIDE == 0) index_.push_back(i);
        ++n;
    }
    length_ = n;
}

int64_t Document::byte_offset(int64_t cp) const {
    if (cp <= 0) return 0;
    if (cp >= length_) return static_cast<int64_t>(text.size());
    if (ascii_) return cp;
    // For position 1300, entry 2 gives the byte of code point 1024, and 276 steps forward remain.
    int64_t i = index_[cp / STRIDE];
    int64_t left = cp % STRIDE;
    const char* d = text.data();
    while (left > 0) {
        ++i;
        while (utf8::is_continuation(d[i])) ++i;
        --left;
    }
    return i;
}

int64_t Document::code_point_at(int64_t byte) const {
    if (byte <= 0) return 0;
    if (byte >= static_cast<int64_t>(text.size())) return length_;
    if (ascii_) return byte;
    // The entry before the first one beyond `byte` is the last at or before it; only the bytes
    // from there are counted.
    auto it = std::upper_bound(index_.begin(), index_.end(), byte);
    int64_t k = (it - index_.begin()) - 1;
    int64_t cp = k * STRIDE;
    return cp + utf8::count(std::string_view(text).substr(index_[k], byte - index_[k]));
}

std::string_view Document::slice(int64_t start, int64_t end) const {
    // A reversed range becomes empty instead of giving a negative length.
    int64_t a = byte_offset(start), b = byte_offset(std::max(start, end));
    return std::string_view(text).substr(a, b - a);
}

size_t block_end(const Docs& docs, size_t first, size_t max_documents, size_t max_bytes) {
    // `first` must be a valid index; its text is taken unconditionally, so a caller's loop
    // advances. With a limit of 100 bytes, sizes 60, 30, 20 give a block of two.
    size_t end = first + 1, bytes = docs[first]->text.size();
    while (end < docs.size() && end - first < max_documents && bytes + docs[end]->text.size() <= max_bytes)
        bytes += docs[end++]->text.size();
    return end;
}

}  // namespace tess
