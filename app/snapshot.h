#pragma once
#include <QString>
#include <memory>

#include "app/corpus_panel.h"
#include "app/project_state.h"
#include "app/results_view.h"
#include "app/settings_panel.h"

// One step of the Back history: what the window held before a step the user took, part by part.
// Outputs, documents and rows are shared, never copied; lists that did not change since the step
// before are shared with that step's snapshot, so a long history of small steps over a big table
// costs little.
struct Snapshot {
    QString action;  // the tool: an action name, or a navigation label for a navigation step
    SettingsPanel::State settings;
    CorpusPanel::State corpus;
    ResultsView::State results;
    // For the opening of a corpus project: the project file the corpora belonged to before.
    std::shared_ptr<const ProjectFile> project;
};
