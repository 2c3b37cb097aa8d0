#pragma once
#include <cstdint>

#include "engine/counting/count_table.h"
#include "engine/counting/term_counts.h"
#include "engine/records/errors.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/document.h"

namespace tess {

// Code points per step of the fast count; a stop request is honoured between steps.
constexpr int64_t LIST_CHUNK = 262'144;

// The unigram counts of a document under one of the built-in token patterns, equal to
// counting its token values one by one, but without token records: the text is walked in chunks
// of LIST_CHUNK code points (each extended to the end of a token that straddles its end), an
// ASCII text is folded as text (a chunk at a time) and any other text token by token. Fails with
// tess::Cancelled when `cancelled` returns true at the start of a chunk.
CountTable count_builtin_unigrams(const Document& d, BuiltinPattern pattern, bool case_sensitive,
                                  const CancelTest& cancelled);
// The same counts into `out`, by the ids of its dictionary (see DenseCounter::take).
void count_builtin_unigrams(const Document& d, BuiltinPattern pattern, bool case_sensitive, const CancelTest& cancelled,
                            DenseCounter& out);

}  // namespace tess
