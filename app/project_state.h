#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/records/line_categories.h"
#include "engine/text/document.h"

// Which texts the corpora hold, with their subcorpora: enough to tell whether they still are what a
// project file holds. Documents never change their text, so their identities stand for it.
struct CorpusMark {
    std::vector<uint64_t> docs;
    std::vector<std::string> groups;
    std::vector<uint64_t> refs;
    bool operator==(const CorpusMark&) const = default;
};

CorpusMark mark_of(const tess::Docs& docs, const tess::Docs& refs);

// The project file the window's corpora belong to, and what that file holds: the corpora and the
// line categories (none for a file without any).
struct ProjectFile {
    QString path;  // absolute; empty while the corpora belong to no project file
    CorpusMark saved;
    std::shared_ptr<const tess::LineCategories> categories;
};

// Whether two sets of categories hold the same (none counting as empty ones).
bool same_categories(const std::shared_ptr<const tess::LineCategories>& a,
                     const std::shared_ptr<const tess::LineCategories>& b);

// A corpus project to save or open, handed to its job thread, which fills in what opening gave.
struct ProjectTask {
    bool save = false;
    QString path;
    tess::Docs docs;  // to save, or as opened
    tess::Docs refs;
    CorpusMark mark;  // the corpora as saved
    // The line categories to save, or as opened (keyed by the opened texts' ids), with the sentence
    // that says why an opened project's categories were left out.
    std::shared_ptr<const tess::LineCategories> categories;
    std::string categories_fault;
};

// The window's side of projects.
struct ProjectSession {
    ProjectFile file;
    QString folder;              // where the project dialogs start: that of the last project opened or saved
    std::function<void()> then;  // what follows when the running project job succeeds
    // Whether closing asks to save corpora that belong to no project file yet; off only where the
    // corpora are not the user's (the verification runs' built-in texts).
    bool ask_about_new_corpora = true;
};
