#pragma once
// Counts what the expression library itself finds, without the engine: the reference that tests
// compare the engine's hits with.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

namespace testing_support {

// The successive non-empty Unicode matches of `pattern` in `subject`, caseless unless asked.
inline size_t pcre2_count(const std::string& pattern, const std::string& subject, bool case_sensitive = false) {
    const std::string full = "(*UTF)(*UCP)" + pattern;
    int code_error = 0;
    PCRE2_SIZE offset_error = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(full.data()), full.size(),
                                     case_sensitive ? 0 : PCRE2_CASELESS, &code_error, &offset_error, nullptr);
    if (!code) return static_cast<size_t>(-1);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    size_t count = 0;
    PCRE2_SIZE at = 0;
    while (at <= subject.size() &&
           pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), at, 0, data, nullptr) > 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        if (ov[1] > ov[0]) ++count;
        at = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return count;
}

}  // namespace testing_support
