#pragma once
// How the texts of one import are made documents once read: decoded by the import's encoding, then
// read by its annotation. Annotated texts read together (a block of files, the members of one
// archive) share one vocabulary, so they wait as pending texts until their block is read.
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/import.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/document.h"

namespace tess {

// How every text of one import is read: its encoding, then its annotation.
struct TextReading {
    const TextEncoding& encoding;
    const AnnotationChoice& annotation;
};

// An annotated text read, not yet a document.
struct PendingText {
    std::string name, group, source;
    AnnotatedText annotated;
};

// What files or an archive gave: documents and error lines, and annotated texts waiting.
struct TextsRead {
    ImportResult result;
    std::vector<PendingText> pending;
};

// Reads a decoded text into `out`: a document when `annotation` is none, else a pending annotated
// text. Fails with a sentence that names the text by `display` for a malformed line, or for a text
// too large to hold.
void read_text(std::string text, const AnnotationChoice& annotation, const std::string& display, std::string name,
               std::string group, std::string source, TextsRead& out);

// The documents of `read`: its plain documents, then its pending annotated texts, which share one
// vocabulary and become documents (on every core), in the order read; with its error lines.
ImportResult finished(TextsRead read);

}  // namespace tess
