#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/annotation.h"

namespace tess {

// "Chinese", "English" or "Other" for a UTF-8 text; stops at the first code point that settles it.
std::string_view identify_language(std::string_view text);

// One text of a corpus, held once, in UTF-8. Positions elsewhere in the engine count code points;
// the document converts them to byte offsets through a sparse index instead of a second copy.
// Only `group` changes after creation. Identity (`id`) is what caches and keys compare.
// An annotated document (read from a tagged, vertical or CoNLL-U file) also holds its tokens with
// their tags and lemmas; its text is then exactly their words (annotation.h).
class Document {
public:
    Document(std::string name, std::string group, std::string text, std::string source = {},
             AnnotationPtr annotation = nullptr);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    std::string name;
    std::string group;
    const std::string text;  // UTF-8, exactly as decode returned it
    std::string source;
    const AnnotationPtr annotation;  // null for a plain text

    std::string_view language() const { return language_; }
    // A serial number never reused during the process's life, also after the document is gone.
    uint64_t id() const { return id_; }
    bool is_ascii() const { return ascii_; }
    int64_t length() const { return length_; }  // in code points

    // Conversions between code-point positions and byte offsets of `text` (clamped to the text).
    int64_t byte_offset(int64_t cp) const;
    int64_t code_point_at(int64_t byte_offset) const;
    // The text between two code-point positions.
    std::string_view slice(int64_t start, int64_t end) const;

private:
    static constexpr int64_t STRIDE = 512;  // code points between two entries of the index
    uint64_t id_;
    std::string_view language_;
    bool ascii_ = true;
    int64_t length_ = 0;
    std::vector<int64_t> index_;  // byte offset of every STRIDE-th code point; empty for ASCII texts
};

using DocPtr = std::shared_ptr<Document>;
using Docs = std::vector<DocPtr>;

// The end of the block of documents that starts at `first`: up to `max_documents` texts of up to
// `max_bytes` in all, or the first text alone when it is larger. Work spread over the cores a
// block at a time holds only one block's results besides the texts.
size_t block_end(const Docs& docs, size_t first, size_t max_documents, size_t max_bytes);

inline DocPtr make_document(std::string name, std::string group, std::string text, std::string source = {}) {
    return std::make_shared<Document>(std::move(name), std::move(group), std::move(text), std::move(source));
}

inline DocPtr make_annotated_document(std::string name, std::string group, AnnotatedText annotated,
                                      std::string source = {}) {
    return std::make_shared<Document>(std::move(name), std::move(group), std::move(annotated.text), std::move(source),
                                      std::move(annotated.annotation));
}

}  // namespace tess
