#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tess {

// A search expression that is one plain text between word edges, as `rx` compiles a `BoundedQuery`
// (expression.h) whose `literal` is set. The interpreted matcher walks such an expression at well under a gigabyte per
// second; this finds the places where the literal itself occurs with a byte scan, and lets the
// compiled expression decide, anchored at each such place, whether it really matches there and
// where the match ends. The hits are therefore exactly the expression's own.
//
// Caseless matching of the library equates ASCII letters with their other case and, beyond ASCII,
// only k with U+212A KELVIN SIGN and s with U+017F LATIN SMALL LETTER LONG S; the scan accepts both.
// Characters of the CJK blocks have no case at all. Caseless literals with other non-ASCII
// characters are not handled here (their case variants are many).
class LiteralScan {
public:
    // The scan for the plain text `literal` between word edges, or none when it is empty or, caseless,
    // holds a character whose case variants this class does not know.
    static std::optional<LiteralScan> of(std::string_view literal, bool case_sensitive);

    // The first match that starts at or after byte `from`, as byte offsets [start, end); false
    // when there is none. `subject` must be valid UTF-8 (check once with is_valid_utf8, utf8_check.h); `from`
    // must lie on a character boundary. Throws tess::Error on a failure of the library.
    bool find(const pcre2_code* code, pcre2_match_data* data, std::string_view subject, size_t from, size_t& start,
              size_t& end) const;

    const std::string& literal() const { return literal_; }

private:
    // The end of the literal when it occurs at byte p (caseless as configured), else npos.
    size_t literal_end(std::string_view s, size_t p) const;
    bool confirm(const pcre2_code* code, pcre2_match_data* data, std::string_view s, size_t p, size_t& end) const;

    std::string literal_;  // caseless: with ASCII letters in lower case
    bool caseless_ = false;
    bool ascii_ = false;  // the literal is ASCII
};

}  // namespace tess
