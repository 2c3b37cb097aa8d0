#include "engine/files/text_reading.h"

#include <cstdint>
#include <limits>

#include "engine/records/errors.h"
#include "engine/records/parallel.h"

namespace tess {

void read_text(std::string text, const AnnotationChoice& annotation, const std::string& display, std::string name,
               std::string group, std::string source, TextsRead& out) {
    if (!annotation.annotated()) {
        out.result.documents.push_back(
            make_document(std::move(name), std::move(group), std::move(text), std::move(source)));
        return;
    }
    AnnotatedText annotated = read_annotated(text, annotation, display);
    std::string().swap(text);  // the file's own form is let go before the next is read
    // A document refuses a text of 4 GiB or more; the pending text is refused here, as it would be.
    if (annotated.text.size() >= std::numeric_limits<uint32_t>::max())
        throw Error(display + ": the text is larger than 4 GiB and cannot be analysed. Split it before importing.");
    out.pending.push_back({std::move(name), std::move(group), std::move(source), std::move(annotated)});
}

ImportResult finished(TextsRead read) {
    ImportResult out = std::move(read.result);
    if (read.pending.empty()) return out;
    std::vector<Annotation*> annotations;
    annotations.reserve(read.pending.size());
    for (auto& p : read.pending) annotations.push_back(p.annotated.annotation.get());
    share_vocabulary(annotations);
    // A document classifies its text as it is made: the texts of a block are made on every core.
    const size_t before = out.documents.size();
    out.documents.resize(before + read.pending.size());
    parallel_for(read.pending.size(), [&](size_t i) {
        PendingText& p = read.pending[i];
        out.documents[before + i] =
            make_annotated_document(std::move(p.name), std::move(p.group), std::move(p.annotated), std::move(p.source));
    });
    return out;
}

}  // namespace tess
