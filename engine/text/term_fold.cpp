/*
 * One scan picks the cheapest answer: the word itself, an ASCII lower-case copy in `buf`, or the
 * full Unicode folding.
 */
#include "engine/text/term_fold.h"

#include "engine/text/casefold.h"

namespace tess {

// The result may point into `buf`, so it lasts only until `buf` next changes.
std::string_view fold_into(std::string& buf, std::string_view word, bool case_sensitive) {
    if (case_sensitive) return word;
    bool upper = false;
    for (char c : word) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            buf = fold_case(word);
            return buf;
        }
        upper = upper || (b >= 'A' && b <= 'Z');
    }
    if (!upper) return word;
    buf.assign(word);
    for (char& c : buf)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return buf;
}

}  // namespace tess
