/*
 * Builds keys with the document's id in both identity fields, then pairs documents with them in
 * input order.
 */
#include "messages.h"

namespace tess::worker {

DocumentKey key_of(const Document& d) { return {d.id(), d.id(), d.name, d.group, d.source}; }

std::vector<DocumentEntry> entries(const Docs& docs) {
    std::vector<DocumentEntry> out;
    out.reserve(docs.size());
    for (const auto& d : docs) out.push_back({key_of(*d), d});
    return out;
}

}  // namespace tess::worker
