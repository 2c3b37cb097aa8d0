#pragma once
#include <QString>
#include <QThread>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// The payload of a job: texts to open (paths and encoding) or an analysis to run.
using JobPayload = std::variant<tess::worker::ImportRequest, AnalysisJob>;

// Opens texts in the window's own process, so the documents are made where the window keeps them.
// `reply` is read only after the thread has finished; an interrupted import leaves it empty.
class ImportThread : public QThread {
public:
    explicit ImportThread(tess::worker::ImportRequest payload, QObject* parent = nullptr);
    const tess::worker::ImportRequest payload;
    std::optional<tess::worker::Reply> reply;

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

protected:
    void run() override;
};

// The running job: its thread, where its reply will be, whether it talks to the worker process,
// and what its result is for ("target", "reference" or "analysis").
struct Job {
    std::unique_ptr<QThread> thread;
    std::optional<tess::worker::Reply>* reply = nullptr;  // the thread's own `reply` member
    bool in_worker = false;
    QString purpose;
};
