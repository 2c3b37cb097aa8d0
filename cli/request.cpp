#include "request.h"

#include "engine/text/casefold.h"
#include "engine/text/token_pattern.h"
#include "engine/text/token_values.h"

namespace cli {

tess::AnalysisSettings request_settings(const Options& o, const tess::Docs& docs,
                                        const std::vector<std::string>& user_items) {
    tess::AnalysisSettings cfg = o.settings;
    cfg.query = o.settings.query.value_or("");
    cfg.regex = o.settings.get_regex();  // literal unless asked, as the window's box starts
    cfg.case_sensitive = o.settings.get_case();
    cfg.token_mode = "Custom Regex";
    if (o.token_pattern) {
        cfg.token_pattern = *o.token_pattern;
        cfg.auto_pattern = false;
    } else {
        cfg.token_pattern = tess::default_token_pattern(docs);
        cfg.auto_pattern = true;
    }
    cfg.mode = o.settings.get_mode();
    cfg.segment = o.settings.get_segment();
    cfg.n = o.settings.get_n();
    cfg.span = o.settings.get_span();
    cfg.left = o.settings.get_left();
    cfg.right = o.settings.get_right();
    cfg.levels = std::vector<tess::VocabularyLevel>{};
    cfg.user_items = user_items;
    cfg.user_exclude = o.settings.get_user_exclude();
    // The engine compares the collocate with token values, which are case-folded unless --case;
    // the window hands over such a value, and a word typed here must be turned into one too.
    if (o.settings.collocate) cfg.collocate = tess::typed_value(*o.settings.collocate, cfg);
    // Terms are folded by the engine when counting by word or lemma; a typed term counted by tag
    // is made a value here, as the collocate is.
    if (cfg.term_tokens && (*cfg.mode == "POS" || *cfg.mode == "Word+POS"))
        for (auto& term : *cfg.term_tokens) term = tess::typed_value(term, cfg);
    return cfg;
}

}  // namespace cli
