#include "app/smoke_fixtures.h"

#include <QLineEdit>

#include "app/window.h"

namespace app {

tess::Docs smoke_documents() {
    // Scripts of every width and direction; the close shows a skin-toned emoji joined to a
    // computer, a globe, an ideograph beyond the Basic Multilingual Plane, and an e whose accent
    // is a combining mark (two code points) where the words before use precomposed letters.
    const std::string multilingual =
        "日本語のコーパス。 한국어 말뭉치. العربية لغة جميلة. हिन्दी भाषा। Русский корпус. "
        "Fran\u00E7ais caf\u00E9. Espa\u00F1ol ling\u00FC\u00EDstica. Ελληνικά. ไทยภาษา. "
        "\U0001F469\U0001F3FD\u200D\U0001F4BB \U0001F30D \U00020000 e\u0301";
    return {
        tess::make_document("English.txt", "English",
                            "Corpus research helps language learning. A corpus contains authentic texts.\n\n"
                            "Students explore a corpus and compare words.",
                            "demo:en"),
        tess::make_document("Chinese.txt", "Chinese",
                            "语料库帮助我们研究语言。Ostrevin欢迎你！\n\n我们使用语料库分析中文和世界语言。",
                            "demo:zh"),
        tess::make_document("World Languages.txt", "Multilingual", multilingual, "demo:multi"),
    };
}

tess::DocPtr smoke_reference() {
    return tess::make_document("reference.txt", "reference",
                               "Language learning and corpus research. Students read a book. A book helps students "
                               "learn.");
}

tess::VocabularyLevel smoke_level() { return {"basic", {{"corpus", "corpus"}, {"language", "language"}}}; }

void initialize_smoke_corpus(Window& window) {
    const WindowParts parts = window.parts();
    parts.corpus.set_texts(smoke_documents());
    parts.corpus.set_references({smoke_reference()});
    parts.settings.text("query")->setText("corpus");
    window.refresh_corpus();
}

}  // namespace app
