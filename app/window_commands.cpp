// The commands that reach several parts: opening texts, running an analysis and taking what a job
// gives back, removing texts, the drill-down from a table into its concordance, and the Back
// history, whose one capture and one restore go through every part.
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <algorithm>

#include "app/import_failures.h"
#include "app/overloaded.h"
#include "app/shell_constants.h"
#include "app/text_dialog.h"
#include "app/user_guide.h"
#include "app/window.h"
#include "engine/analysis/analyze.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/token_query.h"

namespace {

const QString NO_REFERENCE = QString::fromUtf8(
    "Keyword compares the checked texts with a reference corpus: load one with \u201cLoad Reference Corpus\u2026\u201d "
    "above the settings, then run Keyword again.");

// Paths as the file system takes them (the names the dialogs return are Unicode).
std::vector<std::string> native_paths(const QStringList& paths) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(paths.size()));
    for (const QString& p : paths) out.push_back(QFile::encodeName(p).toStdString());
    return out;
}

QString counted(int64_t count, const char* what) { return QString::fromStdString(tess::with_thousands(count) + what); }

// The cell a click drills down with, or -1 when the click does not drill down.
int drill_column(const std::string& action, const std::vector<std::string>& headers, int clicked) {
    const auto column_of = [&](const char* header) {
        const auto it = std::find(headers.begin(), headers.end(), header);
        return it == headers.end() ? -1 : static_cast<int>(it - headers.begin());
    };
    if (action == "List") return column_of("Term");
    if (action == "Collocation") return column_of("Collocate");
    if (action == "Keyword" || action == "Vocabulary Levels") {
        const bool on_term =
            clicked >= 0 && clicked < static_cast<int>(headers.size()) &&
            (headers[static_cast<size_t>(clicked)] == "Term" || headers[static_cast<size_t>(clicked)] == "Family");
        return on_term ? clicked : -1;
    }
    return -1;
}

}  // namespace

// --- Opening texts and running analyses ---------------------------------------------------------

void Window::add_files() {
    const TextChoice chosen =
        dialogs.open_texts("Open Files",
                           "Texts / Archives (*.txt *.tsv *.zip);;Annotated Texts (*.vrt *.conllu *.txt *.tsv *.zip);;"
                           "All Files (*)",
                           false);
    open_paths(chosen.paths, chosen.encoding, chosen.annotation);
}

void Window::add_folder() {
    const TextChoice chosen = dialogs.open_texts("Open Folder (recursive TXT / TSV)", QString(), true);
    open_paths(chosen.paths.mid(0, 1), chosen.encoding, chosen.annotation);
}

void Window::add_reference() {
    const TextChoice chosen = dialogs.open_texts("Load Reference Corpus (replace current reference)",
                                                 "Corpus (*.txt *.tsv *.zip);;Annotated Corpus (*.vrt *.conllu *.txt "
                                                 "*.tsv *.zip);;All Files (*)",
                                                 false);
    if (!chosen.paths.isEmpty()) import_into(chosen.paths, chosen.encoding, true, chosen.annotation);
}

void Window::open_paths(const QStringList& paths, const QString& encoding, const tess::AnnotationChoice& annotation) {
    if (!paths.isEmpty() && !open_project_among(paths, encoding, annotation))
        import_into(paths, encoding, false, annotation);
}

void Window::import_into(const QStringList& paths, const QString& encoding, bool reference,
                         const tess::AnnotationChoice& annotation) {
    OpenTexts job{tess::worker::ImportRequest{native_paths(paths), encoding.toStdString(), annotation}, reference};
    if (jobs_.busy()) {
        jobs_.start(std::move(job));  // refused: no step to go back from
        return;
    }
    remember();
    start_step(std::move(job));
}

bool Window::start_step(JobRequest job) {
    const size_t step = history_.size() - 1;
    if (!jobs_.start(std::move(job))) {
        drop_step(step);
        return false;
    }
    job_step_ = step;
    return true;
}

void Window::drop_step(size_t index) {
    history_.drop(index);
    frame_.back->setEnabled(jobs_.busy() || !history_.empty());
}

void Window::run() { run_on(corpus_.checked_texts()); }

void Window::run_on(const tess::Docs& checked) {
    if (jobs_.busy()) return;
    const bool drilled = history_.take_drilled();  // the drill-down recorded this step
    if (checked.empty()) {
        info("Import and check at least one working corpus file first.");
        return;
    }
    if (current_action() == "Keyword" && corpus_.references().empty()) {
        info(NO_REFERENCE);
        return;
    }
    // A faulty token query is refused before a step is taken and any text is sent.
    const tess::AnalysisSettings settings = cfg();
    try {
        tess::check_token_queries(current_action().toStdString(), settings);
    } catch (const tess::TokenQuerySyntaxError& e) {
        error(QString::fromUtf8(e.what()));
        if (!settings.has_user_items()) point_at_character(e.position);
        return;
    } catch (const tess::Error& e) {
        error(QString::fromUtf8(e.what()));
        return;
    }
    AnalysisJob job{current_action().toStdString(), checked, corpus_.references(), settings};
    if (drilled) {
        jobs_.start(std::move(job));  // the drill-down's step changed the tool and the query
        return;
    }
    remember();
    start_step(std::move(job));
}

void Window::take(JobOutcome outcome) {
    const std::optional<size_t> step = std::exchange(job_step_, std::nullopt);
    // A job that failed, or an opening that found no text at all, changed nothing to go back from.
    const auto* texts = std::get_if<TextsOpened>(&outcome);
    if (step && (std::holds_alternative<JobFailed>(outcome) ||
                 (texts && !texts->reference && texts->imported.documents.empty())))
        drop_step(*step);
    std::visit(app::Overloaded{
                   [this](TextsOpened& opened) { take_texts(std::move(opened)); },
                   [this](AnalysisDone& done) { take_analysis(std::move(done)); },
                   [this](ProjectDone& done) { take_project(done); },
                   [this](JobFailed& failed) { take_failure(failed); },
               },
               outcome);
}

void Window::take_analysis(AnalysisDone done) {
    const auto output_settings = std::make_shared<const tess::AnalysisSettings>(done.job.settings);
    const size_t row_count = tess::row_count(done.table);
    Output output;
    output.table = std::make_shared<const tess::ResultTable>(std::move(done.table));
    // A collocation over a user list answers with a batch concordance.
    output.action = done.job.action == "Collocation" && done.job.settings.has_user_items() ? "Search" : done.job.action;
    // Only "Show in this text only" reads fewer texts than are ticked: the status says so, or the
    // table of one text would pass for that of them all.
    const bool one_text = done.job.docs.size() == 1 && corpus_.checked_count() > 1;
    const QString only = one_text ? QString::fromStdString(done.job.docs.front()->name) : QString();
    output.docs = std::make_shared<const tess::Docs>(std::move(done.job.docs));
    output.settings = output_settings;
    const QString shown = QString::fromStdString(output.action);
    results_.show_output(std::move(output));
    tools_.show_tool_of(shown);
    settings_.set_expanded(false);
    if (one_text)
        status("Complete: the lines of " + only + " alone; Run reads every ticked text again.");
    else if (looks_like_a_token_query(*output_settings, row_count))
        status(
            "Complete; no line found. The query reads as a token query: tick Token query in the settings to "
            "search tokens by word, lemma and tag.");
    else
        status("Complete");
}

void Window::point_at_character(int64_t position) {
    QLineEdit* query = settings_.text("query");
    if (!query) return;
    // Positions count characters; the box counts UTF-16 units.
    const QString text = query->text();
    int at = 0;
    for (int64_t n = 1; n < position && at < text.size(); ++n) at += text.at(at).isHighSurrogate() ? 2 : 1;
    query->setFocus();
    query->setCursorPosition(std::min(at, static_cast<int>(text.size())));
}

bool Window::looks_like_a_token_query(const tess::AnalysisSettings& settings, size_t rows) {
    const std::string q = settings.get_query();
    if (rows != 0 || settings.get_token_query() || settings.get_regex() || settings.has_term_tokens() ||
        settings.has_user_items() || q.find('[') == std::string::npos)
        return false;
    try {
        tess::parse_token_query(q);
        return true;
    } catch (const tess::Error&) {
        return false;
    }
}

void Window::take_texts(TextsOpened opened) {
    tess::ImportResult& imported = opened.imported;
    int64_t loaded = 0;
    // The texts listed keep their ticks; the opened ones come in ticked.
    const CorpusPanel::TextSet unchecked = corpus_.unchecked_texts();
    if (opened.reference) {
        corpus_.set_references(std::move(imported.documents));
        loaded = static_cast<int64_t>(corpus_.references().size());
    } else {
        if (!imported.documents.empty()) settings_.follow_corpus_again();
        corpus_.merge(std::move(imported.documents));
        loaded = static_cast<int64_t>(corpus_.texts().size());
    }
    corpus_.rebuild_list(unchecked);
    // A damaged archive of many thousand members would otherwise give a box taller than any screen.
    const auto listed = [](const std::vector<std::string>& lines, const char* more) {
        constexpr size_t SHOWN = 30;
        QStringList out;
        for (size_t i = 0; i < lines.size() && i < SHOWN; ++i) out << QString::fromStdString(lines[i]);
        if (lines.size() > SHOWN)
            out << counted(static_cast<int64_t>(lines.size() - SHOWN), more).prepend(QString::fromUtf8("\u2026 and "));
        return out.join('\n');
    };
    // Texts that may have been read in the wrong encoding are named beside the failures: both
    // ask the user to open files again with another encoding.
    const QString notices = imported.notices.empty()
                                ? QString()
                                : "These texts were read, but perhaps in the wrong encoding: \n" +
                                      listed(imported.notices, " more texts may have been read in the wrong encoding.");
    status(counted(loaded, " texts loaded"));
    if (!imported.errors.empty()) {
        QString text = "These files could not be imported: \n" + app::failure_lines(imported.errors);
        if (!notices.isEmpty()) text += "\n\n" + notices;
        error(text);
    } else if (!notices.isEmpty()) {
        host_.info(notices);
    }
}

void Window::take_failure(const JobFailed& failed) {
    const auto* project = std::get_if<ProjectJob>(&failed.job);
    if (project) project_.then = nullptr;
    // The status is told first, so that it no longer reads as running while the message is up.
    if (!project)
        status("Task failed; check the settings.");
    else
        status(project->task->save ? "The project was not saved."
                                   : "The project was not opened; the texts are as they were.");
    error(QString::fromStdString(failed.message));
}

void Window::drop_output() {
    results_.drop_output();
    settings_.forget_term();
}

// --- Removing texts -----------------------------------------------------------------------------

void Window::remove_docs() {
    if (corpus_.checked_count() == 0) return;
    if (jobs_.busy()) cancel();
    jobs_.stop_worker();  // the worker must not keep texts the window no longer has
    remember();
    jobs_.list_cache().clear();
    const int removed = corpus_.remove_checked();
    drop_output();
    if (corpus_.texts().empty()) {
        settings_.start_over();
        select_action("List");
    }
    refresh_corpus();
    status(QString("Removed %1 files").arg(removed));
}

// --- The drill-down -----------------------------------------------------------------------------

void Window::search_from_list(const QModelIndex& index) {
    const Results& model = results_.model();
    if (jobs_.busy() || !results_.has_output() || !index.isValid() ||
        index.row() >= static_cast<int>(model.rows().size()))
        return;
    const Output output = results_.output();
    const int column = drill_column(output.action, model.headers(), index.column());
    const tess::Row row = model.rows()[static_cast<size_t>(index.row())].cells();
    if (column < 0 || column >= static_cast<int>(row.size())) return;

    remember();
    drill(output, tess::cell_text(row[static_cast<size_t>(column)]));
    run();
}

void Window::drill(const Output& output, const std::string& term) {
    select_action("Search");
    corpus_.set_items_aside();  // or the search would be a batch over them
    if (output.action == "Collocation")
        settings_.drill_to_collocate(term, *output.settings);
    else
        settings_.drill_to_term(term, output.settings ? output.settings->get_mode() : "Word");
    results_.filter_box()->clear();
    history_.mark_drilled();
}

void Window::search_in_text(const QModelIndex& index) {
    const Results& model = results_.model();
    if (jobs_.busy() || !results_.has_output() || results_.output().action != "Vocabulary Levels" || !index.isValid() ||
        index.row() >= static_cast<int>(model.rows().size()))
        return;
    const Output output = results_.output();
    const tess::Row row = model.rows()[static_cast<size_t>(index.row())].cells();
    // The family when the click was on it, as a click there drills down into the family; else the word.
    const auto& headers = model.headers();
    const auto term = std::find(headers.begin(), headers.end(), "Term");
    const bool on_family =
        index.column() < static_cast<int>(headers.size()) && headers[static_cast<size_t>(index.column())] == "Family";
    const int column = on_family ? index.column() : static_cast<int>(term - headers.begin());
    const tess::DocPtr text = results_.text_of_row(row);
    if (column < 0 || column >= static_cast<int>(row.size()) || !text) return;
    remember();
    drill(output, tess::cell_text(row[static_cast<size_t>(column)]));
    run_on({text});
}

// --- The Back history ---------------------------------------------------------------------------

void Window::remember(const std::optional<QString>& action) {
    history_.push(capture(action.value_or(current_action())));
    frame_.back->setEnabled(true);
}

Snapshot Window::capture(const QString& action) const {
    Snapshot s;
    s.action = action;
    s.settings = settings_.capture();
    s.corpus = corpus_.capture(history_.empty() ? nullptr : &history_.last().corpus);
    s.results = results_.capture();
    return s;
}

void Window::restore(const Snapshot& s) {
    if (s.project) project_.file = *s.project;  // undoing an opened project
    corpus_.restore(s.corpus);
    select_action(s.action);
    settings_.restore(s.settings);
    results_.restore(s.results);
    show_tool(tools_.current_label());  // the settings panel shows or hides as it was
}

void Window::back() {
    if (jobs_.busy()) {
        // A step the job recorded is now the last one: Back goes on to undo it. Saving a project
        // is no step: Back only stops it.
        const bool step = !jobs_.saving_project();
        job_step_.reset();
        cancel();
        if (!step) return;
    }
    std::optional<Snapshot> last = history_.pop();
    if (!last) {
        frame_.back->setEnabled(false);
        return;
    }
    restore(*last);
    frame_.back->setEnabled(!history_.empty());
    status("Returned to previous step");
}

// --- The user guide and closing -----------------------------------------------------------------

void Window::help() {
    QString guide;
    try {
        guide = app::read_guide(resource_folder_);
    } catch (const tess::Error& e) {
        error(QString::fromStdString(e.what()));
        return;
    }
    run_text_dialog(host_, app::PRODUCT_NAME + QString::fromUtf8(" \u00B7 User Guide"), guide);
}

void Window::closeEvent(QCloseEvent* event) {
    // A failure while asking stays in the window, which stays open: closing must never lose work.
    bool leave = false;
    guard([&] {
        leave = may_close();
        if (leave) cancel();
        if (leave && keeps_settings_) {
            QSettings stored(app::SETTINGS_ORGANIZATION, app::SETTINGS_APPLICATION);
            save_settings(stored);
        }
    });
    if (!leave) {
        event->ignore();
        return;
    }
    event->accept();
}
