/*
 * A timer drives a whole session of the window inside a local event loop, one step per tick. While
 * a job runs a tick only waits; once it has ended, the tick checks its output and starts the next
 * tool, and after the last one the drill-down. When nothing is left, the closing checks run once,
 * the report is written and the loop ends. Faults gather in one list of errors that goes into the
 * report and decides the exit code, so most of them do not stop the run.
 */
#include "app/integration_smoke.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <string>

#include "app/gui_smoke.h"
#include "app/packaged_build.h"
#include "app/results.h"
#include "app/shell_paths.h"
#include "app/smoke_fixtures.h"
#include "app/smoke_report.h"
#include "app/window.h"
#include "engine/files/export.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/pcre2_version.h"

namespace app {

namespace {

// Every tool but the frequency list first, so that the list, which the drill-down starts from,
// is the output when the tools are done.
const QStringList TOOL_ORDER = {"Search", "Keyword", "Collocation", "Vocabulary Levels", "List"};
const std::string DRILL_TERM = "corpus";
const QString HAN_FILTER = "\\p{Han}";

// The navigation's two families and the tools each must hold, in order.
const std::vector<std::pair<QString, QStringList>> MENU = {{"List", {"N-Gram", "Keyword"}},
                                                           {"Search", {"Concordance", "Collocation"}}};

// The header's position from 0, or -1 when the table has no such column, which callers must test
// before they index a row.
int column_of(const Results& model, const std::string& header) {
    const auto& headers = model.headers();
    const auto it = std::find(headers.begin(), headers.end(), header);
    return it == headers.end() ? -1 : static_cast<int>(it - headers.begin());
}

}  // namespace

bool ranked(const Results& model) {
    if (model.headers().empty() || model.headers().front() != "Rank") return false;
    tess::Row scratch;
    for (size_t i = 0; i < model.rows().size(); ++i) {
        const tess::Row& row = model.rows()[i].cells(scratch);
        if (row.empty()) return false;
        // The cell must hold an integer: a rank kept as text or as a fraction fails even when it
        // reads the same. Row index 0 must hold 1, index 1 must hold 2. A table with the header
        // and no rows passes.
        const auto* rank = std::get_if<int64_t>(&row.front());
        if (!rank || *rank != static_cast<int64_t>(i) + 1) return false;
    }
    return true;
}

namespace {

// One run: the tools still to start, what the step under way should produce, and what was seen.
class EndToEnd {
public:
    EndToEnd(QApplication& app, const QString& path, const EndToEndOptions& options)
        : app_(app), path_(path), limit_(options.tick_limit), parts_(window_.parts()) {
        if (options.prepare) options.prepare(window_);
        // Must come before the fixtures are installed, so that the new corpus raises no question.
        parts_.project.ask_about_new_corpora = false;
        initialize_smoke_corpus(window_);
        parts_.corpus.set_levels({smoke_level()});
        window_.show();
        redirect_messages();
        check_menu();
        pending_.assign(TOOL_ORDER.begin(), TOOL_ORDER.end());
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    int run() {
        timer_.start();
        const int status = loop_.exec();
        // A failure of the closing steps is thrown again here, outside the event loop, because Qt
        // does not support exceptions that leave a slot through it.
        if (failure_) std::rethrow_exception(failure_);
        // The loop's status does not know of this fault, which arises after the errors were copied
        // into the report, so it is turned into a failure here.
        if (unwritten_) {
            tell_run_failure(*unwritten_);
            return 1;
        }
        return status;
    }

private:
    // Messages become errors of the report: a box would wait for a person who is not there.
    void redirect_messages() {
        window_.dialogs.message = [this](QMessageBox::Icon, const QString&, const QString& text) {
            errors_.push_back(text.toStdString());
        };
        // The pickers answer at once with nothing chosen, and `run_dialog` returns without showing
        // its dialog, so no modal loop can hold up the ticks.
        window_.dialogs.open_files = [](const QString&, const QString&, bool) { return QStringList(); };
        window_.dialogs.open_folder = [](const QString&) { return QString(); };
        window_.dialogs.open_texts = [](const QString&, const QString&, bool) { return TextChoice(); };
        window_.dialogs.save_file = [](const QString&, const QString&, const QString&) { return QString(); };
        window_.dialogs.ask_text = [](const QString&, const QString&) { return std::optional<QString>(); };
        window_.dialogs.ask_item = [](const QString&, const QString&, const QStringList&) {
            return std::optional<QString>();
        };
        window_.dialogs.run_dialog = [](QDialog&) {};
    }

    void check_menu() {
        for (const auto& [family, tools] : MENU) {
            QStringList found;
            for (int t = 0; t < parts_.tools.tree()->topLevelItemCount(); ++t) {
                const QTreeWidgetItem* item = parts_.tools.tree()->topLevelItem(t);
                if (item->text(0) != family) continue;
                for (int i = 0; i < item->childCount(); ++i) found << item->child(i)->text(0);
                break;
            }
            // The order counts too, and a family that is absent leaves `found` empty, which is
            // reported the same way.
            if (found != tools) errors_.push_back("Incorrect menu: " + family.toStdString());
        }
    }

    void tick() {
        try {
            if (!step()) return;
        } catch (const std::exception& e) {
            // A step that fails in a way the window does not report itself: the run goes on to
            // its end and says so.
            errors_.push_back(e.what());
        } catch (...) {
            errors_.push_back("The verification run stopped at an unknown failure.");
        }
        // Reached when the steps are done or one has thrown. The timer stops first, so that events
        // handled while concluding cannot start another tick.
        timer_.stop();
        try {
            conclude();
        } catch (...) {
            failure_ = std::current_exception();
        }
        window_.close();
        // Closing the window does not end the local loop; only this call does. The status is 0
        // only with no error and no stored exception.
        loop_.exit(errors_.empty() && !failure_ ? 0 : 1);
    }

    // One tick of the tools phase; false while there is more to wait for or to start.
    bool step() {
        // Ticks are counted over the whole run and not reset for each tool: 1800 ticks of 100 ms
        // give all the jobs together about three minutes.
        if (++ticks_ > limit_) {
            errors_.push_back("Integration timeout");
            window_.cancel();
            // With nothing pending and no output awaited, the cancelled job is not checked as if
            // it had finished.
            pending_.clear();
            active_ = false;
        }
        if (parts_.jobs.busy()) return false;
        const Output& output = parts_.results.output();
        const Results& model = parts_.results.model();
        if (active_) {
            // The action is compared as well, since a tool that failed or was refused leaves an
            // earlier tool's output in place.
            if (!output.table || output.action != expected_.toStdString()) {
                errors_.push_back("No output: " + expected_.toStdString());
            } else {
                const bool rank = ranked(model);
                if (!rank) errors_.push_back("Missing or invalid Rank: " + expected_.toStdString());
                checks_.push_back({{"action", output.action},
                                   {"rows", static_cast<int64_t>(model.rows().size())},
                                   {"rank_column", rank}});
            }
            active_ = false;
        }
        if (!pending_.empty()) {
            expected_ = pending_.front();
            pending_.pop_front();
            window_.select_action(expected_);
            // Set before the run starts, so that the next idle tick checks for an output even if
            // no job was started at all.
            active_ = true;
            window_.run();
            return false;
        }
        // Skipped when the last output is not the list; `drilled_` then stays false and the report
        // says so under "list_to_kwic".
        if (!drilled_ && output.table && output.action == "List") {
            if (drill_down()) return false;
        }
        // Reached on the tick after the drill-down's job has ended: a term the list counts 7 times
        // must give 7 concordance rows.
        if (drilled_ && static_cast<int64_t>(model.rows().size()) != expected_hits_)
            errors_.push_back("List-to-KWIC frequency mismatch");
        return true;
    }

    // Clicks the list's row of the drill-down term; false when the list has no such row.
    bool drill_down() {
        const Results& model = parts_.results.model();
        const int term = column_of(model, "Term");
        const int frequency = column_of(model, "Frequency");
        tess::Row scratch;
        // Without a "Term" column `term` is -1, the loop does not run, and the error below is
        // recorded.
        for (size_t r = 0; term >= 0 && r < model.rows().size(); ++r) {
            const tess::Row& row = model.rows()[r].cells(scratch);
            if (static_cast<size_t>(term) >= row.size() ||
                tess::cell_text(row[static_cast<size_t>(term)]) != DRILL_TERM)
                continue;
            drilled_ = true;
            const auto* hits = frequency >= 0 && static_cast<size_t>(frequency) < row.size()
                                   ? std::get_if<int64_t>(&row[static_cast<size_t>(frequency)])
                                   : nullptr;
            // Read before the search is started, because its output takes the place of the list's
            // rows. A missing or non-integer frequency gives -1, which no row count equals, so the
            // comparison fails.
            expected_hits_ = hits ? *hits : -1;
            expected_ = "Search";
            active_ = true;
            window_.search_from_list(model.index(static_cast<int>(r), term));
            return true;
        }
        errors_.push_back("The frequency list has no row for the term \"" + DRILL_TERM + "\" to drill down from.");
        return false;
    }

    // The steps that run once, when nothing is left to start.
    void conclude() {
        const auto files = static_cast<int64_t>(parts_.corpus.texts().size());
        if (parts_.corpus.count_line()->text().toStdString() != tess::with_thousands(files) + " files")
            errors_.push_back("Corpus must display files only");
        // Kept as an index and not as a reference, because entries added later can make the vector
        // move its contents. The removal's result joins this same entry.
        const size_t corpus_check = checks_.size();
        checks_.push_back({{"corpus_files", files}, {"list_to_kwic", drilled_}});

        const Results& model = parts_.results.model();
        if (parts_.results.has_output()) {
            parts_.results.filter_box()->setText(HAN_FILTER);
            window_.apply_filter();
            checks_.push_back({{"filtered_rows", static_cast<int64_t>(model.rows().size())}});
            // The filtered count is taken before this reset, and the export comes after it, so
            // that the file is not limited to the rows the filter left.
            window_.reset_filter();
            try {
                tess::export_csv_of(QFile::encodeName(side_file(path_, ".csv")).toStdString(), model.headers(),
                                    model.rows());
            } catch (const tess::Error& e) {
                errors_.push_back(e.what());  // what the window's own Save would have shown
            }
        }

        app_.processEvents();
        // The picture is taken before the texts are removed, while the table is still there to be
        // drawn, and before the report, so that its fault can be listed there.
        if (const auto fault = save_picture(window_, side_file(path_, ".png"))) errors_.push_back(*fault);

        window_.select_docs(true);
        window_.remove_docs();
        // Removing the texts must clear the results too: `model` was bound before the removal and
        // has to show no rows now.
        const bool removed = parts_.corpus.texts().empty() && !parts_.results.has_output() && model.rowCount() == 0 &&
                             parts_.corpus.count_line()->text() == "0 files";
        checks_[corpus_check].emplace_back("remove_all", removed);
        if (!removed) errors_.push_back("Remove All did not reset the corpus and results");

        // Filled last, since it takes copies: a check or an error added after this point would not
        // be in the file.
        EndToEndReport report;
        report.version = TESSAROW_VERSION;
        report.frozen = is_packaged_build();
        report.checks = checks_;
        report.errors = errors_;
        report.pcre2 = tess::pcre2_version();
        report.executable = executable_path().toStdString();
        try {
            write_side_file(path_, end_to_end_report(report, text_file_newline()));
        } catch (const tess::Error& e) {
            unwritten_ = e.what();  // nowhere else to say it but standard error, once the run has ended
        }
    }

    QApplication& app_;
    const QString path_;
    const int limit_;
    // Must stay above `parts_`, which is initialized from it: members are constructed in the order
    // they are declared.
    Window window_;
    const WindowParts parts_;
    QEventLoop loop_;
    QTimer timer_;
    std::deque<QString> pending_;
    // The action whose output the next idle tick looks for while `active_` is set.
    QString expected_;
    bool active_ = false;
    int ticks_ = 0;
    bool drilled_ = false;
    int64_t expected_hits_ = -1;
    std::vector<ReportCheck> checks_;
    std::vector<std::string> errors_;
    std::exception_ptr failure_;
    std::optional<std::string> unwritten_;  // why the report could not be written
};

}  // namespace

int integration_smoke(QApplication& app, const QString& path, const EndToEndOptions& options) {
    // The run closes its window before it ends; the application must not quit with it.
    const bool quit_on_close = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // A destructor puts the setting back even when the run throws. It is declared before `run`, so
    // it acts after the run and its window are destroyed.
    struct Restore {
        bool value;
        ~Restore() { QApplication::setQuitOnLastWindowClosed(value); }
    } restore{quit_on_close};
    EndToEnd run(app, path, options);
    return run.run();
}

int integration_smoke(QApplication& app, const QString& path) { return integration_smoke(app, path, {}); }

}  // namespace app
