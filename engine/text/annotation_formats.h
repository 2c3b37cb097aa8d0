#pragma once
// The three forms in which annotated texts come, read into an annotated text (annotation.h):
// - inline: whitespace-separated "word_TAG" tokens, split at the last tag separator; a token
//   without one has no tag; a line break ends a sentence.
// - vertical: a token a line, tab-separated word, tag and lemma (further columns ignored, missing
//   ones empty); a blank line, or a line that opens or closes an element ("<s>", "</s>", "<p>",
//   "<text id=...>"), ends a sentence; other lines starting with "<" (comments, declarations,
//   empty elements such as "<g/>") are skipped. A line that starts with "<" but holds a tab is a
//   token whose word begins with "<".
// - CoNLL-U: comment lines ("#") skipped, a blank line ends a sentence, FORM is the word, LEMMA
//   the lemma ("_" is none unless FORM is "_" too), UPOS or XPOS the tag ("_" is none);
//   multiword-token lines (IDs such as 3-4) and empty nodes (IDs such as 5.1) are skipped.
// Fields of vertical and CoNLL-U lines lose surrounding whitespace, and a carriage return before a
// line feed is no part of a line. A malformed line fails the whole text with a sentence that names
// the text and the line's number: every reader counts the text's tokens in a first pass (where it
// meets any malformed line), so the second pass builds the text and its tokens at their exact sizes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/annotation.h"

namespace tess {

enum class AnnotationKind { none, inline_tags, vertical, conllu };
// The CoNLL-U column that gives the tag.
enum class TagColumn { upos, xpos };

// How texts are read where they are opened; the default reads plain texts, as always.
struct AnnotationChoice {
    AnnotationKind kind = AnnotationKind::none;
    std::string tag_separator = "_";  // inline only: one character, not white space
    TagColumn tag_column = TagColumn::upos;
    bool annotated() const { return kind != AnnotationKind::none; }
    bool operator==(const AnnotationChoice&) const = default;
};

// "none", "inline", "vertical", "conllu": the names the command line takes.
std::string_view annotation_kind_name(AnnotationKind kind);
std::optional<AnnotationKind> annotation_kind_named(std::string_view name);
// "upos", "xpos".
std::string_view tag_column_name(TagColumn column);
std::optional<TagColumn> tag_column_named(std::string_view name);

// Fails with a sentence unless `separator` is one character that is not white space.
void check_tag_separator(std::string_view separator);

// The extensions that folders and archives yield under `choice`, in listing order: ".txt" and
// ".tsv", and with an annotation ".vrt" and ".conllu" as well.
const std::vector<std::string>& text_extensions(const AnnotationChoice& choice);

// Reads a decoded text as `choice` says (not for AnnotationKind::none). `name` leads every message.
AnnotatedText read_annotated(std::string_view text, const AnnotationChoice& choice, std::string_view name);

}  // namespace tess
