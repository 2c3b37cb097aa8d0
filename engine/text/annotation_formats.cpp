#include "engine/text/annotation_formats.h"

#include <array>
#include <cstring>

#include "engine/records/errors.h"
#include "engine/text/text_trim.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// Counts what a builder would hold, so that the second pass reserves it exactly.
struct TokenTally {
    size_t tokens = 0;
    size_t text_bytes = 0;
    void add(std::string_view word, std::string_view /*tag*/, std::string_view /*lemma*/) {
        text_bytes += word.size() + (tokens > 0 ? 1 : 0);
        ++tokens;
    }
    void end_sentence() {}
};

[[noreturn]] void malformed(std::string_view name, size_t line, const std::string& what) {
    throw Error(std::string(name) + ": line " + std::to_string(line) + " " + what);
}

// Calls fn(line, number) for every line, numbered from 1, without its end: a line feed, a carriage
// return and line feed, or a carriage return alone (older files). A text that ends with a line end
// has no empty line after it.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    size_t number = 0;
    const char* const base = text.data();
    for (size_t at = 0; at < text.size();) {
        // Line feeds first, then a carriage return inside the line: two scans many bytes at a time
        // (a search for either character would test them byte by byte).
        size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos) feed = text.size();
        const void* cr = std::memchr(base + at, '\r', feed - at);
        const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) : feed;
        fn(text.substr(at, end - at), ++number);
        at = end + (cr && end + 1 == feed ? 2 : 1);
    }
}

// The tab-separated fields of a line, up to `max` of them; returns their count, or max + 1 when
// the line has more (whose rest is then not looked at).
size_t split_fields(std::string_view line, std::string_view* fields, size_t max) {
    size_t n = 0;
    for (size_t at = 0;;) {
        const size_t tab = line.find('\t', at);
        fields[n++] = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
        if (tab == std::string_view::npos) return n;
        if (n == max) return max + 1;
        at = tab + 1;
    }
}

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

template <class Sink>
void scan_vertical(std::string_view text, std::string_view name, Sink& sink) {
    for_each_line(text, [&](std::string_view raw, size_t number) {
        const std::string_view line = trim_whitespace(raw);
        if (line.empty()) {
            sink.end_sentence();
            return;
        }
        if (line.front() == '<' && line.find('\t') == std::string_view::npos) {
            // An element opened or closed (<s>, </p>, <text id="1">) ends a sentence; an empty
            // element (<g/>), a comment or a declaration marks no boundary of one.
            const size_t at = line.size() > 1 && line[1] == '/' ? 2 : 1;
            if (at < line.size() && is_name_start(line[at]) && line.back() == '>' && !line.ends_with("/>"))
                sink.end_sentence();
            return;
        }
        std::array<std::string_view, 3> fields;
        const size_t n = split_fields(raw, fields.data(), fields.size());
        const std::string_view word = trim_whitespace(fields[0]);
        if (word.empty())
            malformed(name, number,
                      "has no word before its first tab; a vertical text gives the word first on each line.");
        std::string_view tag, lemma;
        if (n >= 2) tag = trim_whitespace(fields[1]);
        if (n >= 3) lemma = trim_whitespace(fields[2]);  // further columns are ignored
        sink.add(word, tag, lemma);
    });
}

// Whether a CoNLL-U ID names a word (a number), and not a multiword token (3-4) or an empty node
// (5.1); nothing when it is neither form.
std::optional<bool> names_word(std::string_view id) {
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (digits(id)) return true;
    for (char mark : {'-', '.'}) {
        const size_t at = id.find(mark);
        if (at != std::string_view::npos && digits(id.substr(0, at)) && digits(id.substr(at + 1))) return false;
    }
    return std::nullopt;
}

// What a CoNLL-U line of `n` fields lacks or has too much of (`split_fields` counted up to `columns`).
std::string columns_fault(size_t n, size_t columns) {
    const std::string form = "; a CoNLL-U token line has " + std::to_string(columns) + ", separated by tabs.";
    if (n > columns) return "has more than " + std::to_string(columns) + " columns" + form;
    return "has " + std::to_string(n) + (n == 1 ? " column" : " columns") + form;
}

template <class Sink>
void scan_conllu(std::string_view text, TagColumn column, std::string_view name, Sink& sink) {
    constexpr size_t COLUMNS = 10;
    for_each_line(text, [&](std::string_view line, size_t number) {
        if (trim_whitespace(line).empty()) {
            sink.end_sentence();
            return;
        }
        if (line.front() == '#') return;
        std::array<std::string_view, COLUMNS> fields;
        const size_t n = split_fields(line, fields.data(), COLUMNS);
        if (n != COLUMNS) malformed(name, number, columns_fault(n, COLUMNS));
        const auto word_line = names_word(trim_whitespace(fields[0]));
        if (!word_line)
            malformed(name, number, "does not begin with a token number (ID), as a CoNLL-U token line does.");
        if (!*word_line) return;
        const std::string_view form = trim_whitespace(fields[1]);
        if (form.empty()) malformed(name, number, "has an empty FORM column.");
        std::string_view lemma = trim_whitespace(fields[2]);
        if (lemma == "_" && form != "_") lemma = {};
        std::string_view tag = trim_whitespace(fields[column == TagColumn::upos ? 3 : 4]);
        if (tag == "_") tag = {};
        sink.add(form, tag, lemma);
    });
}

template <class Sink>
void scan_inline(std::string_view text, std::string_view separator, Sink& sink) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* at = p;
        const char32_t c = utf8::next(p, end);
        if (utf8::is_whitespace(c)) {
            if (utf8::is_line_break(c)) sink.end_sentence();
            continue;
        }
        // A token runs to the next white space.
        const char* token_end = p;
        while (token_end < end) {
            const char* q = token_end;
            if (utf8::is_whitespace(utf8::next(q, end))) break;
            token_end = q;
        }
        const std::string_view token(at, static_cast<size_t>(token_end - at));
        const size_t split = token.rfind(separator);
        // A token that only begins with the separator (an underscore of its own) is a word.
        if (split == std::string_view::npos || split == 0)
            sink.add(token, {}, {});
        else
            sink.add(token.substr(0, split), token.substr(split + separator.size()), {});
        p = token_end;
    }
}

template <class Sink>
void scan(std::string_view text, const AnnotationChoice& choice, std::string_view name, Sink& sink) {
    switch (choice.kind) {
    case AnnotationKind::inline_tags: scan_inline(text, choice.tag_separator, sink); return;
    case AnnotationKind::vertical: scan_vertical(text, name, sink); return;
    case AnnotationKind::conllu: scan_conllu(text, choice.tag_column, name, sink); return;
    case AnnotationKind::none: break;
    }
    throw Error("A plain text has no annotation to read.");
}

}  // namespace

std::string_view annotation_kind_name(AnnotationKind kind) {
    switch (kind) {
    case AnnotationKind::inline_tags: return "inline";
    case AnnotationKind::vertical: return "vertical";
    case AnnotationKind::conllu: return "conllu";
    case AnnotationKind::none: break;
    }
    return "none";
}

std::optional<AnnotationKind> annotation_kind_named(std::string_view name) {
    for (auto kind :
         {AnnotationKind::none, AnnotationKind::inline_tags, AnnotationKind::vertical, AnnotationKind::conllu})
        if (annotation_kind_name(kind) == name) return kind;
    return std::nullopt;
}

std::string_view tag_column_name(TagColumn column) { return column == TagColumn::xpos ? "xpos" : "upos"; }

std::optional<TagColumn> tag_column_named(std::string_view name) {
    if (name == "upos") return TagColumn::upos;
    if (name == "xpos") return TagColumn::xpos;
    return std::nullopt;
}

void check_tag_separator(std::string_view separator) {
    const char* p = separator.data();
    const char* const end = p + separator.size();
    const char32_t c = p < end ? utf8::next(p, end) : 0;
    if (separator.empty() || p != end || utf8::is_whitespace(c))
        throw Error("The tag separator must be one character that is not white space, such as \"_\" or \"/\".");
}

const std::vector<std::string>& text_extensions(const AnnotationChoice& choice) {
    static const std::vector<std::string> plain = {".txt", ".tsv"};
    static const std::vector<std::string> annotated = {".txt", ".tsv", ".vrt", ".conllu"};
    return choice.annotated() ? annotated : plain;
}

AnnotatedText read_annotated(std::string_view text, const AnnotationChoice& choice, std::string_view name) {
    if (choice.kind == AnnotationKind::inline_tags) check_tag_separator(choice.tag_separator);
    TokenTally tally;
    scan(text, choice, name, tally);
    AnnotatedTextBuilder builder;
    builder.reserve(tally.tokens, tally.text_bytes);
    scan(text, choice, name, builder);
    return builder.finish();
}

}  // namespace tess
