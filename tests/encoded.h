#pragma once
#include <unicode/ucnv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

// The UTF-8 text `text` in another encoding, as ICU's converter of that name writes it (with no
// byte-order mark unless the encoding's own form adds one); fails on a character it cannot hold.
inline std::string encoded(std::string_view text, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(text.size() * 4 + 16, '\0');
    const int32_t n = ucnv_convert(encoding, "UTF-8", out.data(), static_cast<int32_t>(out.size()), text.data(),
                                   static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot encode as ") + encoding);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace testing_support
