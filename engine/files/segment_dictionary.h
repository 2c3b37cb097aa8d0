#pragma once
// The user's dictionary for segmentation: a UTF-8 text file of words, one per line.
#include <string>
#include <string_view>

#include "engine/text/segment_words.h"

namespace tess {

// The words of a dictionary's text (`name` names it in messages): every line that is not blank,
// without the whitespace at its ends. A leading byte-order mark is dropped. Throws tess::Error
// with one sentence for a text that is not UTF-8, for a line that holds more than one word or a
// character that no word of a segmented run holds (anything but letters, combining marks,
// digits, ".", "%", "％" and the hyphen-minus), and for a list without any word.
SegmentWordsPtr segment_words_from_text(std::string_view bytes, std::string_view name);

// Reads the dictionary at `path` (a named pipe is read too) and checks it as above; a file that
// cannot be read fails with its path and the system's sentence.
SegmentWordsPtr read_segment_dictionary(const std::string& path);

}  // namespace tess
