#include "engine/text/pcre2_version.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tess {

std::string pcre2_version() {
    // The library says how many code units the text needs, its terminating zero included.
    const int needed = pcre2_config(PCRE2_CONFIG_VERSION, nullptr);
    if (needed <= 1) return {};
    std::string text(static_cast<size_t>(needed), '\0');
    pcre2_config(PCRE2_CONFIG_VERSION, text.data());
    text.resize(static_cast<size_t>(needed) - 1);
    return text;
}

}  // namespace tess
