#pragma once
#include <string>
#include <vector>

#include "engine/analysis/token_query_match.h"
#include "engine/records/progress.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/token_cache.h"

namespace tess {

// The concordance of every user item, sorted by the hits' texts: each item matched as its words,
// a sequence of token values, and all items found in one pass over each document's tokens. Lines
// are numbered in finding order (items in list order, then documents, then hits in text order).
// Items that differ only in case are one item when matching ignores case. Items that no token
// pattern of the request can ever produce are named in the note.
ResultTable batch_search(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache,
                         const ProgressReport& progress = {});

// Under `token_query`, the user items as token queries, read and compiled in list order, each
// distinct text once (blank items left out). Fails with the sentence of the first faulty item, which
// names it.
std::vector<TokenQueryPtr> item_token_queries(const AnalysisSettings& cfg);

// The items among `items` (in their order) that the token patterns of `docs` can never produce:
// a word of the item that is not made of one token's characters under any of those patterns.
std::vector<std::string> items_never_tokens(const std::vector<std::string>& items, const Docs& docs,
                                            const AnalysisSettings& cfg);

}  // namespace tess
