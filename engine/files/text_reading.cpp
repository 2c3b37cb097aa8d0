#include "engine/files/text_reading.h"

namespace tess {

DocPtr read_document(std::string text, const AnnotationChoice& annotation, const std::string& display, std::string name,
                     std::string group, std::string source) {
    if (!annotation.annotated())
        return make_document(std::move(name), std::move(group), std::move(text), std::move(source));
    AnnotatedText annotated = read_annotated(text, annotation, display);
    std::string().swap(text);  // the file's own form is let go before the document is made
    return make_annotated_document(std::move(name), std::move(group), std::move(annotated), std::move(source));
}

}  // namespace tess
