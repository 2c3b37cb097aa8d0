#pragma once
// Word segmentation of scripts written without spaces between words: runs of token characters cut
// into words by the user's words first (the longest that begins at a place) and the Unicode
// library's dictionary-based word break rules for the stretches between them.
#include <functional>
#include <string_view>

#include "engine/text/builtin_scanner.h"
#include "engine/text/han.h"
#include "engine/text/segment_words.h"

namespace tess {

// Chinese texts: the runs of the Chinese pattern's token characters, Japanese kana among them, each
// cut into words as a whole. Without kana and without user's words, the Chinese pattern's runs cut
// by the library alone.
void segment_chinese(std::string_view text, const SegmentWords* words,
                     const std::function<void(const ScannedToken&)>& fn);

// Other texts: the runs of LETTERS_PATTERN's characters, whose stretches of Chinese characters,
// kana, Thai, Lao, Khmer and Myanmar (with the marks among them) are cut into words; the rest of
// a run (Latin, Cyrillic, Hangul, digits...) stays one token for each stretch.
void segment_letters(std::string_view text, const SegmentWords* words,
                     const std::function<void(const ScannedToken&)>& fn);

// In both, fn hears each word in text order; the first word of a run carries the run's
// break_before, the others follow without a gap and so never break an N-gram. Offsets are those
// of `text` (valid UTF-8). Throws tess::Error when the library's word break rules cannot be loaded.

}  // namespace tess
