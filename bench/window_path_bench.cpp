// The memory and time of work taken the window's way.
//
//   window_path_bench FOLDER QUERY
//     A search the window's way without the window: the texts imported in this process, sent to a
//     worker process that runs the search, and the table sent back and read here. One JSON line
//     with both processes' peak resident memory and the text size.
//   window_path_bench --window FOLDER [STEP...]
//     The real window (offscreen) and its worker, driven through the window's own commands, step
//     after step: import (Open Folder), list, search ("the"), sort (by "Left Context"), filter
//     ("freedom|liberty"), collocation ("the"); all of them by default. One JSON line per step:
//     its time from the command to the result shown, the longest time the interface thread did
//     not answer (events are served every 5 ms while the window is idle) and how long the command
//     itself took on it, the rows shown and both processes' peak memory so far; then one line for
//     the whole path.
//
// The program is its own worker (the default executable of the handle), as the window is.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/worker/exchange.h"
#include "app/worker/worker_handle.h"
#include "app/worker/worker_launch.h"
#include "engine/files/import.h"

#ifdef WINDOW_PATH_BENCH_WINDOW
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "app/window.h"
#include "worker_run.h"
#endif

namespace {

using namespace tess;
using namespace tess::worker;

using bench::peak_of;
using bench::run;

int search_the_window_way(const char* folder, const char* query) {
    const auto started = std::chrono::steady_clock::now();
    const Docs docs = import_paths({folder}).documents;
    size_t bytes = 0;
    for (const auto& d : docs) bytes += d->text.size();
    const long long import_peak = peak_of(::getpid());  // the texts as imported, before any exchange
    AnalysisSettings cfg;
    cfg.query = query;
    cfg.regex = false;

    WorkerHandle h;
    const bool starting = h.ensure_started();
    run(h, {"none", std::monostate{}}, starting);  // start-up and "ready", nothing else
    const Reply r = run(h, h.build_request("Search", docs, {}, cfg), false, docs);
    const auto* table = std::get_if<ResultTable>(&r.data);
    if (!table) {
        std::fprintf(stderr, "The search failed: %s\n", r.message().c_str());
        return 1;
    }
    const long long worker_peak = peak_of(h.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "{\"op\": \"window-path\", \"text_bytes\": %zu, \"rows\": %zu, \"rss_window\": %lld, "
        "\"rss_worker\": %lld, \"rss_window_after_import\": %lld, \"wall\": %.3f}\n",
        bytes, tess::row_count(*table), peak_of(::getpid()), worker_peak, import_peak, wall);
    h.close_and_wait();
    return 0;
}

#ifdef WINDOW_PATH_BENCH_WINDOW

// The longest time the interface thread went without serving its events: a timer that should
// tick every 5 ms notes each gap, and a command that runs on the interface thread counts whole.
class Stalls {
public:
    Stalls() {
        clock_.start();
        probe_.setInterval(5);
        QObject::connect(&probe_, &QTimer::timeout, [this] { tick(); });
        probe_.start();
    }
    void tick() {
        const qint64 now = clock_.elapsed();
        worst_ = std::max(worst_, now - last_);
        last_ = now;
    }
    // From now on.
    void restart() {
        tick();
        worst_ = 0;
    }
    double worst_seconds() const { return static_cast<double>(worst_) / 1000.0; }

private:
    QElapsedTimer clock_;
    QTimer probe_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

int whole_path(const std::string& folder, std::vector<std::string> steps) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "window_path_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Window w;
    QStringList messages;
    w.dialogs.open_texts = [&](const QString&, const QString&, bool) {
        TextChoice choice;
        choice.paths = {QString::fromStdString(folder)};
        return choice;
    };
    w.dialogs.message = [&](QMessageBox::Icon, const QString& title, const QString& text) {
        messages << title + ": " + text;
    };
    w.dialogs.ask_buttons = [](const QString&, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Cancel;
    };
    if (steps.empty()) steps = {"import", "list", "search", "sort", "filter", "collocation"};
    WindowParts parts = w.parts();
    Stalls stalls;
    size_t text_bytes = 0;
    const auto idle = [&] { return !parts.jobs.busy() && !parts.results.sorting(); };
    const auto analysis = [&](const char* action, const char* query) {
        w.select_action(action);
        if (query) parts.settings.text("query")->setText(query);
        w.run();
    };
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& step : steps) {
        while (!idle()) app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        app.processEvents();
        stalls.restart();
        const auto t0 = std::chrono::steady_clock::now();
        if (step == "import") {
            w.add_folder();
        } else if (step == "list") {
            analysis("List", nullptr);
        } else if (step == "search") {
            analysis("Search", "the");
        } else if (step == "collocation") {
            analysis("Collocation", "the");
        } else if (step == "sort") {
            const auto& headers = parts.results.model().headers();
            const auto at = std::find(headers.begin(), headers.end(), "Left Context");
            if (at == headers.end()) {
                std::fprintf(stderr, "No \"Left Context\" column to sort by: run the search first.\n");
                return 1;
            }
            parts.results.view()->sortByColumn(static_cast<int>(at - headers.begin()), Qt::AscendingOrder);
        } else if (step == "filter") {
            parts.results.filter_box()->setText("freedom|liberty");
            w.apply_filter();
        } else {
            std::fprintf(stderr, "Unknown step %s.\n", step.c_str());
            return 2;
        }
        const double command = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stalls.tick();  // the command itself ran on the interface thread
        while (!idle()) app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        stalls.tick();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (step == "import")
            for (const auto& d : parts.corpus.texts()) text_bytes += d->text.size();
        if (!messages.isEmpty()) {
            std::fprintf(stderr, "The window said: %s\n", messages.join(" / ").toUtf8().constData());
            return 1;
        }
        const pid_t worker = parts.jobs.worker().alive() ? parts.jobs.worker().pid() : 0;
        std::printf(
            "{\"op\": \"window-step\", \"step\": \"%s\", \"wall\": %.3f, \"stall\": %.3f, \"command\": %.3f, "
            "\"rows\": %d, \"text_bytes\": %zu, \"rss_window\": %lld, \"rss_worker\": %lld}\n",
            step.c_str(), wall, stalls.worst_seconds(), command, parts.results.model().rowCount(), text_bytes,
            peak_of(::getpid()), worker ? peak_of(worker) : 0LL);
        std::fflush(stdout);
    }
    const pid_t worker = parts.jobs.worker().alive() ? parts.jobs.worker().pid() : 0;
    std::printf(
        "{\"op\": \"window-whole\", \"wall\": %.3f, \"text_bytes\": %zu, \"rss_window\": %lld, \"rss_worker\": %lld}\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), text_bytes,
        peak_of(::getpid()), worker ? peak_of(worker) : 0LL);
    return 0;
}

#endif

}  // namespace

int main(int argc, char** argv) {
    if (is_worker_launch(argc, argv)) return run_worker(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "--window") {
#ifdef WINDOW_PATH_BENCH_WINDOW
        return whole_path(argv[2], std::vector<std::string>(argv + 3, argv + argc));
#else
        std::fprintf(stderr, "This build has no window: configure with TESSAROW_BUILD_APP on.\n");
        return 2;
#endif
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_path_bench FOLDER QUERY | window_path_bench --window FOLDER [STEP...]\n");
        return 2;
    }
    return search_the_window_way(argv[1], argv[2]);
}
