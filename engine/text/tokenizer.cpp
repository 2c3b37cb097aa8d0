#include "engine/text/tokenizer.h"

#include <utility>

namespace tess {

const std::string CHINESE_PATTERN = R"([\u4e00-\u9fa5Ａ-ＺA-Za-zａ-ｚ0-9０-９\.%％]+)";
const std::string ENGLISH_PATTERN = "[A-Za-z0-9-]+";
// Begins as no expression can: "(*segmented words)" is no verb of the expression library.
const std::string SEGMENTED_CHINESE = "(*segmented words)" + CHINESE_PATTERN;
const std::string ANNOTATED_TOKENS = "(*annotated tokens)";

Tokenizer Tokenizer::of_pattern(std::string pattern) {
    if (pattern == ENGLISH_PATTERN) return english();
    if (pattern == CHINESE_PATTERN) return chinese();
    return {Kind::Custom, std::move(pattern)};
}

const std::string& Tokenizer::expression() const {
    static const std::string none;
    return kind_ == Kind::Custom ? key_ : none;
}

std::optional<BuiltinPattern> Tokenizer::builtin() const {
    switch (kind_) {
    case Kind::English: return BuiltinPattern::English;
    case Kind::Chinese: return BuiltinPattern::Chinese;
    case Kind::SegmentedChinese:
    case Kind::Custom:
    case Kind::Annotated: return std::nullopt;
    }
    return std::nullopt;
}

bool Tokenizer::makes_words() const {
    switch (kind_) {
    case Kind::SegmentedChinese:
    case Kind::Annotated: return true;
    case Kind::English:
    case Kind::Chinese:
    case Kind::Custom: return false;
    }
    return false;
}

}  // namespace tess
