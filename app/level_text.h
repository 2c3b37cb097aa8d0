#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/records/settings.h"
#include "engine/text/document.h"

class QTextDocument;
struct Host;

// A text with every token marked by its vocabulary level, as the profile counted it: the tokens
// of the document's own tokenizer under the profile's settings, each word at the first loaded level
// that lists it. A long text is shown from its start, up to a bound.
namespace app {

// The most of a text that is shown marked, in bytes of its UTF-8: a text view of more would take
// long to lay out and longer to read.
inline constexpr size_t LEVEL_TEXT_BYTES = 1'000'000;

// One token of the shown text: where it stands in the document (in QTextDocument positions), its
// level (the number of levels for "Not in the lists") and its distinct word.
struct MarkedToken {
    int position = 0;
    int length = 0;
    uint32_t level = 0;
    uint32_t word = 0;  // into LevelText::words and LevelText::families
};

// The shown part of a text with its tokens and each level's share of them.
struct LevelText {
    QString name;        // the document's name
    QStringList levels;  // the level names in load order
    std::string shown;   // the text shown: all of it, or its start up to a token's end
    bool cut = false;    // whether the text goes on beyond `shown`
    int64_t length = 0;  // the whole text's length in code points
    int64_t shown_length = 0;
    std::vector<MarkedToken> tokens;                           // positions filled in by fill_level_document
    QStringList words;                                         // the distinct case-folded words, by first occurrence
    QStringList families;                                      // each distinct word's family head
    std::vector<std::pair<uint32_t, uint32_t>> shown_offsets;  // each token's bytes in `shown`
    std::vector<int64_t> per_level;                            // tokens shown per level, "Not in the lists" last
};

// The marked start of `d` (at most `bound` bytes) under the profile settings `settings`, whose
// levels must not be empty.
LevelText level_text(const tess::Document& d, const tess::AnalysisSettings& settings, size_t bound = LEVEL_TEXT_BYTES);

// Writes the legend (each level in its style with its share of the tokens shown) and the text,
// each token in its level's format with its word, level and family as its tooltip, into `into`,
// and fills in the tokens' positions there.
void fill_level_document(QTextDocument& into, LevelText& text);

// The text in a modal dialog titled with the document's name followed by " · Vocabulary Levels",
// opened at the first token of `focus` (a case-folded word) when it is one of the text's, through
// the dialog seam.
void run_level_text_dialog(const Host& host, LevelText text, const QString& focus = {});

}  // namespace app
