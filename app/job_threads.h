#pragma once
#include <QString>
#include <QThread>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/project_state.h"
#include "app/worker/job_progress.h"
#include "app/worker/messages.h"
#include "engine/counting/list_cache.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

// What one analysis job works on: its own copies of the list of texts and of the settings, so that
// nothing the user does in the window while it runs can reach it.
struct AnalysisJob {
    std::string action;
    tess::Docs docs;
    tess::Docs refs;
    tess::AnalysisSettings settings;
};

// The payload of a job: texts to open (paths and encoding), an analysis to run, or a corpus
// project to save or open.
using JobPayload = std::variant<tess::worker::ImportRequest, AnalysisJob, std::shared_ptr<ProjectTask>>;

// Opens texts in the window's own process, so the documents are made where the window keeps them.
// `reply` is read only after the thread has finished; an interrupted import leaves it empty.
class ImportThread : public QThread {
public:
    explicit ImportThread(tess::worker::ImportRequest payload, QObject* parent = nullptr);
    const tess::worker::ImportRequest payload;
    std::optional<tess::worker::Reply> reply;
    tess::worker::JobProgress progress;  // files read of the files listed

protected:
    void run() override;
};

// Counts a frequency list in the window's process with the window's cache, so the per-text counts
// survive between lists. Only this thread touches the cache while it runs. An interrupted list
// leaves `reply` empty.
class ListThread : public QThread {
public:
    ListThread(AnalysisJob payload, tess::ListCache& cache, QObject* parent = nullptr);
    const AnalysisJob payload;
    tess::ListCache& cache;
    std::optional<tess::worker::Reply> reply;
    tess::worker::JobProgress progress;  // texts counted

protected:
    void run() override;
};

// Saves or opens a corpus project in the window's process, where the documents live. What opening
// gave goes into the task; `reply` says only whether it worked. An interrupted job leaves `reply`
// empty, and the file it was saving as it was.
class ProjectThread : public QThread {
public:
    explicit ProjectThread(std::shared_ptr<ProjectTask> task, QObject* parent = nullptr);
    const std::shared_ptr<ProjectTask> task;
    std::optional<tess::worker::Reply> reply;

protected:
    void run() override;
};

// The running job: its thread, where its reply will be, whether it talks to the worker process,
// and what its result is for ("target", "reference", "analysis", or "project" and "save" for
// opening and saving a corpus project).
struct Job {
    std::unique_ptr<QThread> thread;
    std::optional<tess::worker::Reply>* reply = nullptr;  // the thread's own `reply` member
    bool in_worker = false;
    QString purpose;
    // The thread's own progress, when it tells one; `activity` is the status line's text while no
    // count is known, and `unit` names what is counted ("files", "texts").
    const tess::worker::JobProgress* progress = nullptr;
    QString activity{};
    QString unit{};
};
