#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/explain.h"
#include "engine/records/result.h"
#include "engine/text/document.h"
#include "engine/text/tagged_text.h"

namespace app {

// The text with &, <, >, " and ' written as character references.
QString html_escaped(std::string_view text);

// The background of the hit in an extended context.
inline constexpr const char* HIT_BACKGROUND = "#ffdb86";

// How far the extended context of a concordance line reaches on each side of its hit.
constexpr int64_t CONTEXT_REACH = 1500;

// The extended context of a hit at [start, end) code points of the document: up to CONTEXT_REACH
// code points on each side, the hit highlighted, the text's own line breaks kept; laid out from
// the right (dir="rtl") when the passage reads right to left. `tagged`: an annotated text's words
// shown as word_TAG, as the concordance shows them with "Show tags".
QString context_markup(const tess::Document& document, int64_t start, int64_t end, bool tagged = false);

// The tokens of an annotated line as a table of their word, tag and lemma, the hit's rows
// highlighted; empty for no tokens (a plain text's line).
QString words_markup(const std::vector<tess::AnnotatedWord>& words);

// Every field of a row, one line each: the header in bold, an ideographic space, the value.
QString details_markup(const std::vector<std::string>& headers, const tess::Row& row);

// How a row's figures are worked out, to follow its fields: each part's heading, its grid as a
// table (the first row and column as headers) and its lines; empty for an empty explanation.
QString explanation_markup(const tess::Explanation& explanation);

}  // namespace app
