#include "engine/text/casefold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "engine/records/errors.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

bool is_ascii(std::string_view text) { return ascii_prefix(text) == text.size(); }

[[noreturn]] void fail(UErrorCode status) {
    throw Error(std::string("The text could not be case-folded: ") + u_errorName(status) + ".");
}

}  // namespace

std::string fold_case(std::string_view text) {
    std::string out;
    fold_case_into(out, text);
    return out;
}

bool changes_when_case_folded(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_CASEFOLDED);
}

void fold_case_into(std::string& out, std::string_view text) {
    // Nearly every word is ASCII, where full folding is plain lowering; ICU is for the rest.
    if (is_ascii(text)) {
        out.assign(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        return;
    }
    if (text.size() > static_cast<size_t>(INT32_MAX / 9)) throw Error("The text is too long to be case-folded.");
    const auto length = static_cast<int32_t>(text.size());

    // Values are folded per token in hot loops: buffers for short texts are kept per thread and
    // reused; a long text gets buffers of its own, so that no thread keeps a large one for good.
    thread_local std::vector<UChar> kept_utf16, kept_folded;
    std::vector<UChar> own_utf16, own_folded;
    const bool short_text = text.size() <= 4096;
    std::vector<UChar>& utf16 = short_text ? kept_utf16 : own_utf16;
    std::vector<UChar>& folded = short_text ? kept_folded : own_folded;
    if (utf16.size() < text.size() + 1) utf16.resize(text.size() + 1);

    // Bytes that are not UTF-8 become U+FFFD instead of failing the fold.
    UErrorCode status = U_ZERO_ERROR;
    int32_t utf16_length = 0;
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16_length, text.data(), length, 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status)) fail(status);

    // Full folding can lengthen a text (ß becomes ss), at most threefold.
    const size_t folded_capacity = static_cast<size_t>(utf16_length) * 3 + 1;
    if (folded.size() < folded_capacity) folded.resize(folded_capacity);
    int32_t folded_length = u_strFoldCase(folded.data(), static_cast<int32_t>(folded_capacity), utf16.data(),
                                          utf16_length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) fail(status);

    out.resize(static_cast<size_t>(folded_length) * 3);
    int32_t out_length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, folded.data(), folded_length, &status);
    if (U_FAILURE(status)) fail(status);
    out.resize(static_cast<size_t>(out_length));
}

std::string normalized(std::string_view text, bool case_sensitive) {
    return case_sensitive ? std::string(text) : fold_case(text);
}

}  // namespace tess
