#pragma once
#include "engine/text/document.h"

namespace fuzz {

// The texts a worker's table of line places is read over, as the window reads it over the texts
// of its request. The seeds' places refer to these texts.
inline const tess::Docs& record_texts() {
    static const tess::Docs texts = {
        tess::make_document("a.txt", "A", "The cat sat on the mat.\nThe end of the story.", "/a.txt"),
        tess::make_document("b.txt", "B", "Ünïcödé: the cat and the dog 中文 the end", "/b.txt")};
    return texts;
}

}  // namespace fuzz
