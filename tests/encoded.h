#pragma once
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

// The UTF-8 text `text` in another encoding, as ICU's converter of that name writes it (with no
// byte-order mark unless the encoding's own form adds one). Strict: fails on a character the
// encoding cannot hold rather than writing a substitute.
inline std::string encoded(std::string_view text, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
    std::u16string utf16(static_cast<size_t>(units), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(utf16.data(), units, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("not UTF-8");
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(encoding, &status), ucnv_close);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("no converter ") + encoding);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::string out(utf16.size() * 4 + 16, '\0');
    const int32_t n = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), utf16.data(),
                                      static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot encode as ") + encoding);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The bytes back to UTF-8 through ICU's converter of that name.
inline std::string decoded(std::string_view bytes, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 4 + 16, '\0');
    const int32_t n = ucnv_convert("UTF-8", encoding, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("cannot decode ") + encoding);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace testing_support
