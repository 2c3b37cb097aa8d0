#pragma once
// Annotated corpora made at test time: English texts tagged and lemmatized by a small rule-based
// tagger (a closed-class lexicon, suffix rules, a few irregular forms), and the words and tags of
// the Sinica Treebank's parse trees, written out as vertical, inline and CoNLL-U files. The tags
// need not be linguistically right; they must be many, uneven and reproducible, and the tests
// count them independently of the engine.
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct TaggedToken {
    std::string word;
    std::string tag;    // may be empty
    std::string lemma;  // may be empty
};
using TaggedSentence = std::vector<TaggedToken>;

inline std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Tag and lemma of one English word by rule.
inline TaggedToken tag_english_word(const std::string& word) {
    static const std::map<std::string, std::pair<std::string, std::string>> lexicon = {
        {"the", {"AT0", "the"}},      {"a", {"AT0", "a"}},       {"an", {"AT0", "a"}},
        {"of", {"PRF", "of"}},        {"and", {"CJC", "and"}},   {"or", {"CJC", "or"}},
        {"but", {"CJC", "but"}},      {"to", {"TO0", "to"}},     {"in", {"PRP", "in"}},
        {"on", {"PRP", "on"}},        {"by", {"PRP", "by"}},     {"for", {"PRP", "for"}},
        {"with", {"PRP", "with"}},    {"from", {"PRP", "from"}}, {"at", {"PRP", "at"}},
        {"is", {"VBZ", "be"}},        {"are", {"VBB", "be"}},    {"was", {"VBD", "be"}},
        {"were", {"VBD", "be"}},      {"be", {"VBI", "be"}},     {"been", {"VBN", "be"}},
        {"has", {"VHZ", "have"}},     {"have", {"VHB", "have"}}, {"had", {"VHD", "have"}},
        {"we", {"PNP", "we"}},        {"our", {"DPS", "we"}},    {"us", {"PNP", "we"}},
        {"it", {"PNP", "it"}},        {"its", {"DPS", "it"}},    {"they", {"PNP", "they"}},
        {"their", {"DPS", "they"}},   {"i", {"PNP", "i"}},       {"my", {"DPS", "i"}},
        {"this", {"DT0", "this"}},    {"that", {"CJT", "that"}}, {"these", {"DT0", "this"}},
        {"which", {"DTQ", "which"}},  {"not", {"XX0", "not"}},   {"will", {"VM0", "will"}},
        {"shall", {"VM0", "shall"}},  {"can", {"VM0", "can"}},   {"men", {"NN2", "man"}},
        {"people", {"NN0", "people"}}};
    const std::string lower = ascii_lower(word);
    if (auto it = lexicon.find(lower); it != lexicon.end()) return {word, it->second.first, it->second.second};
    if (std::isdigit(static_cast<unsigned char>(word[0]))) return {word, "CRD", lower};
    const auto ends = [&](std::string_view tail) { return lower.size() > tail.size() + 2 && lower.ends_with(tail); };
    const auto cut = [&](size_t n) { return lower.substr(0, lower.size() - n); };
    if (ends("ly")) return {word, "AV0", lower};
    if (ends("ing")) return {word, "VVG", cut(3)};
    if (ends("ed")) return {word, "VVD", cut(2)};
    if (ends("ies")) return {word, "NN2", cut(3) + "y"};
    if (ends("s") && !ends("ss")) return {word, "NN2", cut(1)};
    // Capitalized words are names; they keep their capitals in the lemma, and have no tag when
    // they are short, so that some tokens lack a tag.
    if (std::isupper(static_cast<unsigned char>(word[0]))) return {word, word.size() <= 3 ? "" : "NP0", word};
    // Every eleventh-letter word (by length) goes without a lemma, to show the fallback.
    if (word.size() == 11) return {word, "NN1", ""};
    return {word, "NN1", lower};
}

// The sentences of an English text: words are runs of letters, digits, apostrophes and hyphens,
// every other character that is not white space is a punctuation token of its own (tagged by
// itself), and ".", "!", "?" end a sentence, as does a blank line.
inline std::vector<TaggedSentence> tag_english(std::string_view text) {
    std::vector<TaggedSentence> out(1);
    const auto end_sentence = [&] {
        if (!out.back().empty()) out.emplace_back();
    };
    size_t newlines = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            newlines += c == '\n';
            if (newlines >= 2) end_sentence();
            ++i;
            continue;
        }
        newlines = 0;
        if (c >= 0x80) {  // a character beyond ASCII: skipped, so every word is ASCII
            ++i;
            continue;
        }
        if (std::isalnum(c)) {
            size_t j = i;
            while (j < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '\'' || text[j] == '-'))
                ++j;
            out.back().push_back(tag_english_word(std::string(text.substr(i, j - i))));
            i = j;
            continue;
        }
        const std::string mark(1, static_cast<char>(c));
        out.back().push_back({mark, mark, mark});
        if (c == '.' || c == '!' || c == '?') end_sentence();
        ++i;
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// Vertical form: a <text> element around <s> elements, one token a line (word, tag, lemma).
inline std::string as_vertical(const std::vector<TaggedSentence>& sentences) {
    std::string out = "<text id=\"t\">\n";
    for (const auto& s : sentences) {
        out += "<s>\n";
        for (const auto& t : s) out += t.word + "\t" + t.tag + "\t" + t.lemma + "\n";
        out += "</s>\n";
    }
    return out + "</text>\n";
}

// Inline form: a sentence a line, each token word SEPARATOR tag (the word alone without a tag).
inline std::string as_inline(const std::vector<TaggedSentence>& sentences, const std::string& separator) {
    std::string out;
    for (const auto& s : sentences) {
        for (size_t i = 0; i < s.size(); ++i)
            out += (i ? " " : "") + s[i].word + (s[i].tag.empty() ? "" : separator + s[i].tag);
        out += "\n";
    }
    return out;
}

// CoNLL-U form: the tag in UPOS (or in XPOS with "_" in UPOS), lemma "_" where there is none.
inline std::string as_conllu(const std::vector<TaggedSentence>& sentences, bool tag_in_xpos = false) {
    std::string out;
    int sentence = 0;
    for (const auto& s : sentences) {
        out += "# sent_id = " + std::to_string(++sentence) + "\n";
        for (size_t i = 0; i < s.size(); ++i) {
            const std::string tag = s[i].tag.empty() ? "_" : s[i].tag;
            const std::string lemma = s[i].lemma.empty() ? "_" : s[i].lemma;
            out += std::to_string(i + 1) + "\t" + s[i].word + "\t" + lemma + "\t" + (tag_in_xpos ? "_" : tag) + "\t" +
                   (tag_in_xpos ? tag : "_") + "\t_\t" + std::to_string(i) + "\tdep\t_\t_\n";
        }
        out += "\n";
    }
    return out;
}

// The words and tags of the leaves of the Sinica Treebank's parsed sentences, one sentence a line
// ("#1:1.[4257] NP(Head:Neu:一)#。(PERIODCATEGORY)"): a leaf is "role:TAG:word" not followed by
// "(", and the mark after the tree's "#" is a token tagged by its category.
inline std::vector<TaggedSentence> sinica_sentences(std::string_view parsed) {
    std::vector<TaggedSentence> out;
    for (size_t at = 0; at < parsed.size();) {
        size_t end = parsed.find('\n', at);
        if (end == std::string_view::npos) end = parsed.size();
        std::string_view line = parsed.substr(at, end - at);
        at = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t tree = line.find("] ");
        if (tree == std::string_view::npos) continue;
        line.remove_prefix(tree + 2);
        TaggedSentence s;
        const size_t mark = line.rfind(")#");
        std::string_view trailer = mark == std::string_view::npos ? std::string_view() : line.substr(mark + 2);
        if (mark != std::string_view::npos) line = line.substr(0, mark + 1);
        for (size_t i = 0; i < line.size();) {
            const size_t j = line.find_first_of("()|", i);
            const size_t stop = j == std::string_view::npos ? line.size() : j;
            const std::string_view piece = line.substr(i, stop - i);
            const bool node = stop < line.size() && line[stop] == '(';
            const size_t first = piece.find(':');
            const size_t second = first == std::string_view::npos ? first : piece.find(':', first + 1);
            if (!node && second != std::string_view::npos && second + 1 < piece.size())
                s.push_back({std::string(piece.substr(second + 1)),
                             std::string(piece.substr(first + 1, second - first - 1)), ""});
            i = stop + 1;
        }
        // The mark after the tree is sometimes written after a space or an ideographic space.
        while (trailer.starts_with(" ")) trailer.remove_prefix(1);
        while (trailer.starts_with("\xE3\x80\x80")) trailer.remove_prefix(3);
        if (const size_t open = trailer.find('('); open != std::string_view::npos && open > 0) {
            const size_t close = trailer.find(')', open);
            s.push_back(
                {std::string(trailer.substr(0, open)),
                 std::string(trailer.substr(open + 1, close == std::string_view::npos ? close : close - open - 1)),
                 ""});
        }
        if (!s.empty()) out.push_back(std::move(s));
    }
    return out;
}

}  // namespace testing_support
