#include "engine/text/annotated_tokens.h"

#include <algorithm>

namespace tess {

size_t annotated_token_at(std::string_view text, const Annotation& a, size_t byte) {
    if (a.tokens.empty()) return 0;
    // The last mark at or before the place, then a walk of at most a mark's tokens and those after.
    const auto after =
        std::upper_bound(a.marks.begin(), a.marks.end(), byte, [](size_t b, const TokenMark& m) { return b < m.byte; });
    const size_t mark = after == a.marks.begin() ? 0 : static_cast<size_t>(after - a.marks.begin()) - 1;
    size_t found = a.tokens.size();
    for_each_annotated_token(text, a, mark * Annotation::MARK_EVERY, [&](size_t i, const ScannedToken& t) {
        if (t.byte_end <= byte) return true;
        found = i;
        return false;
    });
    return found;
}

}  // namespace tess
