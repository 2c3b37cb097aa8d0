/*
 * Takes and compares the snapshots that show whether corpora or categories have changed.
 */
#include "app/project_state.h"

// Groups stay in step with docs, index by index, so reordering texts or regrouping one makes the
// marks differ.
CorpusMark mark_of(const tess::Docs& docs, const tess::Docs& refs) {
    CorpusMark mark;
    mark.docs.reserve(docs.size());
    mark.groups.reserve(docs.size());
    for (const auto& d : docs) {
        mark.docs.push_back(d->id());
        mark.groups.push_back(d->group);
    }
    mark.refs.reserve(refs.size());
    for (const auto& d : refs) mark.refs.push_back(d->id());
    return mark;
}

bool same_categories(const std::shared_ptr<const tess::LineCategories>& a,
                     const std::shared_ptr<const tess::LineCategories>& b) {
    if (a == b) return true;
    const tess::LineCategories none;
    return (a ? *a : none) == (b ? *b : none);
}
