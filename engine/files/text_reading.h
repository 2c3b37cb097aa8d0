#pragma once
#include <string>
#include <string_view>

#include "engine/text/annotation_formats.h"
#include "engine/text/document.h"

namespace tess {

// How every text of one import is read: its encoding, then its annotation.
struct TextReading {
    std::string_view encoding;
    const AnnotationChoice& annotation;
};

// The document of a decoded text: plain, or read as `annotation` says (failing with a sentence that
// names the text by `display` for a malformed line).
DocPtr read_document(std::string text, const AnnotationChoice& annotation, const std::string& display, std::string name,
                     std::string group, std::string source);

}  // namespace tess
