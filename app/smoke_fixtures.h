#pragma once
#include "engine/records/settings.h"
#include "engine/text/document.h"

class Window;

// The small fixed corpus the verification runs work on: an English, a Chinese and a
// many-script text (with characters outside the Basic Multilingual Plane, an emoji sequence and
// a combining accent), a reference text and one vocabulary level. Made new on every call, so a
// run never shares documents with another window.
namespace app {

// The three working texts, in corpus order.
tess::Docs smoke_documents();
// The one reference text.
tess::DocPtr smoke_reference();
// The level "basic": "corpus" and "language", each its own family.
tess::VocabularyLevel smoke_level();

// Gives the window the fixtures as its working and reference corpus, "corpus" as its query, and
// rebuilds the corpus list (every text checked, the token pattern following the corpus).
void initialize_smoke_corpus(Window& window);

}  // namespace app
