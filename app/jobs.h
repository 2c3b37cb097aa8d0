#pragma once
#include <memory>
#include <string>
#include <variant>

#include "app/project_state.h"
#include "app/worker/messages.h"
#include "engine/files/import.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

// The jobs the window runs off its interface thread, one type for each kind, and what each gives
// back once it has finished. A job works on its own copies of the lists of texts and of the
// settings, so nothing the user does in the window while it runs can reach it.

// Texts to open, into the working corpus or as the whole reference corpus.
struct OpenTexts {
    tess::worker::ImportRequest request;
    bool reference = false;
};

// One analysis: "List" is counted in the window's process, every other action in the worker.
struct AnalysisJob {
    std::string action;
    tess::Docs docs;
    tess::Docs refs;
    tess::AnalysisSettings settings;
};

// A corpus project to save or to open (`task->save` tells which), in the window's process.
struct ProjectJob {
    std::shared_ptr<ProjectTask> task;
};

using JobRequest = std::variant<OpenTexts, AnalysisJob, ProjectJob>;

// What a finished job gives back.
struct TextsOpened {
    tess::ImportResult imported;
    bool reference = false;
};

// The table and the analysis it answers, as it was started (action, texts and settings).
struct AnalysisDone {
    tess::ResultTable table;
    AnalysisJob job;
};

// The project saved, or opened (then the task holds the corpora it gave).
struct ProjectDone {
    std::shared_ptr<ProjectTask> task;
};

// A job that failed: its sentence, and the job it was, for what the window says after it.
struct JobFailed {
    std::string message;
    JobRequest job;
};

using JobOutcome = std::variant<TextsOpened, AnalysisDone, ProjectDone, JobFailed>;
