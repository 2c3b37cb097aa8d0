#pragma once
#include <memory>

#include "app/jobs.h"
#include "app/project_state.h"
#include "app/worker/job_thread.h"
#include "app/worker/messages.h"
#include "engine/counting/list_cache.h"

// The job threads that run in the window's own process. Each writes only its `reply` and
// `progress` (JobThread); the worker's jobs go through tess::worker::Exchange instead.

// Opens texts where the window keeps them. An interrupted import leaves `reply` empty.
class ImportThread : public tess::worker::JobThread {
public:
    explicit ImportThread(tess::worker::ImportRequest payload, QObject* parent = nullptr);
    const tess::worker::ImportRequest payload;

protected:
    void run() override;
};

// Counts a frequency list with the window's cache, so the per-text counts survive between lists.
// Only this thread touches the cache while it runs. An interrupted list leaves `reply` empty.
class ListThread : public tess::worker::JobThread {
public:
    ListThread(AnalysisJob payload, tess::ListCache& cache, QObject* parent = nullptr);
    const AnalysisJob payload;
    tess::ListCache& cache;

protected:
    void run() override;
};

// Saves or opens a corpus project where the documents live. What opening gave goes into the task;
// `reply` says only whether it worked. An interrupted job leaves `reply` empty, and the file it
// was saving as it was.
class ProjectThread : public tess::worker::JobThread {
public:
    explicit ProjectThread(std::shared_ptr<ProjectTask> task, QObject* parent = nullptr);
    const std::shared_ptr<ProjectTask> task;

protected:
    void run() override;
};
