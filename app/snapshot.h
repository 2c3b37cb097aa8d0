#pragma once
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/project_state.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

// One step of the Back history: what the window held before a step the user took. Outputs,
// documents and rows are shared, never copied; lists that did not change since the step before
// are shared with that step's snapshot, so a long history of small steps over a big table costs
// little.
struct Snapshot {
    QString action;  // an action name, or a navigation label for a navigation step
    // The settings as the widgets held them. Its `levels` stay empty: `levels` below holds them,
    // shared with earlier steps.
    tess::AnalysisSettings cfg;
    std::shared_ptr<const tess::ResultTable> out;
    std::string out_action;
    std::shared_ptr<const tess::Docs> docs;                 // the documents `out` was computed from
    std::shared_ptr<const std::vector<tess::RowRef>> rows;  // as shown, in display order
    QString filter_text;
    bool exclude = false;
    bool expanded = false;
    std::shared_ptr<const tess::Docs> corpus;
    std::shared_ptr<const tess::Docs> refs;
    std::shared_ptr<const std::vector<tess::VocabularyLevel>> levels;
    std::shared_ptr<const std::vector<std::string>> groups;  // each corpus document's subcorpus, in order
    std::shared_ptr<const std::vector<bool>> checked;        // each corpus row's check state, in order
    std::shared_ptr<const tess::AnalysisSettings> output_cfg;
    QString user_info;
    // For the opening of a corpus project: the project file the corpora belonged to before.
    std::shared_ptr<const ProjectFile> project;
};

// `now` shared with an earlier snapshot when it holds the same, else a new shared copy.
template <class T>
std::shared_ptr<const T> shared_or_copied(const std::shared_ptr<const T>& earlier, const T& now) {
    if (earlier && *earlier == now) return earlier;
    return std::make_shared<const T>(now);
}
