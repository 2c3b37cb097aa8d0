/*
 * Runs the window's in-process jobs: importing texts, counting a list, and saving or opening a
 * project. Each run() does its work inside guarded() and stores the outcome in `reply`, empty when
 * the job was stopped. A stop is only a request: the engine learns of it through a callback that
 * asks isInterruptionRequested(). Import and list also pass their counts on to `progress`.
 */
#include "app/job_threads.h"

#include <QFile>
#include <exception>
#include <new>

#include "engine/analysis/wordlist.h"
#include "engine/files/import.h"
#include "engine/files/project.h"
#include "engine/records/errors.h"

namespace {

using tess::worker::Reply;

// Runs one job body and turns its failure into an error reply. A stop asked for by the window
// yields no reply at all: the window never reads the reply of a job it cancelled.
template <class Body>
std::optional<Reply> guarded(Body body) {
    // An exception leaving a thread's run() would end the program, so failures become replies
    // here. std::bad_alloc has to be caught before std::exception, its base, or its own sentence
    // would never be used.
    try {
        return body();
    } catch (const tess::Cancelled&) {
        return std::nullopt;
    } catch (const tess::Error& e) {
        return Reply::error(e.what());
    } catch (const std::bad_alloc&) {
        return Reply::error("There was not enough memory to finish the task.");
    } catch (const std::exception& e) {
        return Reply::error(std::string("The task failed: ") + e.what() + ".");
    }
}

}  // namespace

ImportThread::ImportThread(tess::worker::ImportRequest payload_, QObject* parent)
    : JobThread(parent), payload(std::move(payload_)) {}

void ImportThread::run() {
    reply = guarded([this]() -> std::optional<Reply> {
        auto imported = tess::import_paths(
            payload.paths, payload.encoding, payload.annotation, [this] { return isInterruptionRequested(); }, 0,
            [this](uint64_t done, uint64_t total) { progress.set(done, total); });
        // A stop can arrive after the import last asked for one, so it is asked again before a
        // reply is made.
        if (isInterruptionRequested()) return std::nullopt;
        return Reply::ok(std::move(imported));
    });
}

// The cache is held by reference and must outlive the thread.
ListThread::ListThread(AnalysisJob payload_, tess::ListCache& cache_, QObject* parent)
    : JobThread(parent), payload(std::move(payload_)), cache(cache_) {}

void ListThread::run() {
    reply = guarded([this]() -> std::optional<Reply> {
        return Reply::ok(tess::fast_list(
            payload.docs, payload.settings, cache, [this] { return isInterruptionRequested(); },
            [this](uint64_t done, uint64_t total) { progress.set(done, total); }));
    });
}

ProjectThread::ProjectThread(std::shared_ptr<ProjectTask> task_, QObject* parent)
    : JobThread(parent), task(std::move(task_)) {}

void ProjectThread::run() {
    reply = guarded([this]() -> std::optional<Reply> {
        const std::string path = QFile::encodeName(task->path).toStdString();
        const auto stop = [this] { return isInterruptionRequested(); };
        if (task->save) {
            // A task without categories is saved with an empty set.
            tess::save_project(path, task->docs, task->refs,
                               task->categories ? *task->categories : tess::LineCategories(), stop);
        } else {
            // Reading into a local first leaves the task as it was when reading throws.
            tess::ProjectContents opened = tess::read_project_file(path, stop);
            task->docs = std::move(opened.docs);
            task->refs = std::move(opened.refs);
            task->categories = std::make_shared<const tess::LineCategories>(std::move(opened.categories));
            task->categories_fault = std::move(opened.categories_fault);
        }
        return Reply{"ok", {}};
    });
}
