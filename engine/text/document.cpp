#include "engine/text/document.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/records/errors.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {
std::atomic<uint64_t> next_document_id{1};
}

std::string_view identify_language(std::string_view text) {
    bool other = false, letter = false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            letter = letter || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
            ++p;
            continue;
        }
        char32_t c = utf8::next(p, end);
        if (c >= 0x4E00 && c <= 0x9FA5) return "Chinese";
        other = true;
    }
    if (other) return "Other";
    return letter ? "English" : "Other";
}

Document::Document(std::string name_, std::string group_, std::string text_, std::string source_)
    : name(std::move(name_)), group(std::move(group_)), text(std::move(text_)), source(std::move(source_)),
      id_(next_document_id.fetch_add(1, std::memory_order_relaxed)) {
    // Tokens keep 32-bit offsets to stay compact; a larger text cannot be held.
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        throw Error(name + ": the text is larger than 4 GiB and cannot be analysed. Split it before importing.");
    language_ = identify_language(text);
    const char* b = text.data();
    const char* e = b + text.size();
    for (const char* p = b; p < e; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) { ascii_ = false; break; }
    }
    if (ascii_) {
        length_ = static_cast<int64_t>(text.size());
        return;
    }
    int64_t n = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(text.size()); ++i) {
        if (utf8::is_continuation(b[i])) continue;
        if (n % STRIDE == 0) index_.push_back(i);
        ++n;
    }
    length_ = n;
}

int64_t Document::byte_offset(int64_t cp) const {
    if (cp <= 0) return 0;
    if (cp >= length_) return static_cast<int64_t>(text.size());
    if (ascii_) return cp;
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
    auto it = std::upper_bound(index_.begin(), index_.end(), byte);
    int64_t k = (it - index_.begin()) - 1;
    int64_t cp = k * STRIDE;
    return cp + utf8::count(std::string_view(text).substr(index_[k], byte - index_[k]));
}

std::string_view Document::slice(int64_t start, int64_t end) const {
    int64_t a = byte_offset(start), b = byte_offset(std::max(start, end));
    return std::string_view(text).substr(a, b - a);
}

}  // namespace tess
