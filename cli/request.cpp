#include "request.h"

#include "engine/text/casefold.h"
#include "engine/text/token_pattern.h"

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
    cfg.mode = "Word";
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
    if (o.settings.collocate) cfg.collocate = tess::normalized(*o.settings.collocate, *cfg.case_sensitive);
    return cfg;
}

}  // namespace cli
