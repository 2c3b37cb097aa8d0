// Stand-in used only while the engine does not yet define this operation; app/CMakeLists.txt
// leaves it out as soon as an engine source does.
#include "engine/tokenize.h"

namespace tess {

const std::string CHINESE_PATTERN = "[\\u4e00-\\u9fa5\xEF\xBC\xA1-\xEF\xBC\xBA" "A-Za-z\xEF\xBD\x81-\xEF\xBD\x9A" "0-9\xEF\xBC\x90-\xEF\xBC\x99\\.%\xEF\xBC\x85]+";
const std::string ENGLISH_PATTERN = "[A-Za-z0-9-]+";

std::string default_token_pattern(const Docs& docs) {
    for (const auto& d : docs)
        if (d->language() == "Chinese") return CHINESE_PATTERN;
    return ENGLISH_PATTERN;
}

}  // namespace tess
