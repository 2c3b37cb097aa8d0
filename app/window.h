#pragma once
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/corpus_panel.h"
#include "app/dialogs.h"
#include "app/folder_memory.h"
#include "app/history.h"
#include "app/host.h"
#include "app/job_runner.h"
#include "app/jobs.h"
#include "app/project_state.h"
#include "app/results_view.h"
#include "app/settings_panel.h"
#include "app/snapshot.h"
#include "app/tool_navigation.h"
#include "engine/records/settings.h"

class QCloseEvent;
class QStackedWidget;
class FirstSteps;
class QueryChips;
class QLabel;
class QModelIndex;
class QPushButton;
class QSettings;
class QShortcut;
class QSplitter;

// The window's own controls, around its parts: what no part owns.
struct Frame {
    QPushButton* run = nullptr;   // "Run"
    QPushButton* back = nullptr;  // "Back": cancels a running job, or steps back
    QLabel* status = nullptr;
    QLabel* motto = nullptr;
    QSplitter* splitter = nullptr;  // the side column beside the content column
    QShortcut* back_key = nullptr;  // Alt+Left
    QList<QShortcut*> run_keys;     // Return and Enter on the tool tree
    QueryChips* chips = nullptr;    // what narrows the next search, under the query
    // Where the table stands: the table, or the first steps while there are no texts and no table.
    QStackedWidget* table_area = nullptr;
    FirstSteps* first_steps = nullptr;
    QList<QShortcut*> table_keys;  // Return (drill down) and Shift+Return (details) on the table
    // The keys that work anywhere in the window: Ctrl+O, Ctrl+Shift+O, Ctrl+Return (and
    // Ctrl+Enter), Ctrl+L, Ctrl+E, Ctrl+F, Ctrl+R, Ctrl+S, F1 and Escape.
    QList<QShortcut*> keys;
};

// The parts of the window, as tests and the verification runs reach them: the one seam besides
// `Window::dialogs`. Each part keeps its state to itself and offers what it does.
struct WindowParts {
    ToolNavigation& tools;
    SettingsPanel& settings;
    CorpusPanel& corpus;
    ResultsView& results;
    JobRunner& jobs;
    History& history;
    ProjectSession& project;
    FolderMemory& folders;     // where each file dialog last chose from
    QString& resource_folder;  // where the user guide and the notices are; tests point it elsewhere
    const Frame& frame;
};

// The one main window. It makes the parts, lays their widgets out, and routes between them: the
// commands behind its controls either belong to one part or, where they reach several (running an
// analysis, removing texts, the drill-down, Back, a finished job), are carried out here.
class Window : public QMainWindow {
    Q_OBJECT
    FolderMemory folders_;  // before `dialogs`, which use it

public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // Every question the window asks the user; tests and the verification runs answer them.
    Dialogs dialogs;
    WindowParts parts();

    // Whether this window reads the stored settings at start and stores its own on closing. Only
    // the program started by a user does; verification runs and tests never touch the user's
    // settings. Reads them now (geometry, splitter, dialog folders, the settings panel) and keeps
    // them from now on; true when a stored geometry placed the window.
    bool keep_settings();
    void restore_settings(QSettings& stored);
    void save_settings(QSettings& stored) const;

    // The tool the run command would use now, and a move to another on the program's behalf.
    QString current_action() const;
    void select_action(const QString& action);
    // The settings record of the next analysis: every setting, the levels and the user items.
    tess::AnalysisSettings cfg() const;
    // Rebuilds the corpus list from the texts; the token pattern follows the corpus.
    void refresh_corpus();
    void info(const QString& text);
    void error(const QString& text);
    // Records the window's state for Back; `action` (an action name or navigation label) is the
    // tool Back returns to, by default the current one.
    void remember(const std::optional<QString>& action = std::nullopt);
    // Opens texts as "Open Files" does (a project among them as a project); dropped files and
    // folders and the command line's come here too.
    void open_paths(const QStringList& paths, const QString& encoding = "Auto",
                    const tess::AnnotationChoice& annotation = {});
    // Runs one command so that a failure stops at the command's own boundary, never unwinding
    // through Qt's event code: the user sees its sentence, and the controls show again whether a
    // job runs. Every control's command goes through it.
    void guard(const std::function<void()>& command);
    // Whether the corpora or the line categories differ from what the open project file holds.
    bool unsaved_project() const;

public slots:
    // The commands behind the buttons, boxes and table clicks; each can also be called directly.
    void add_files();
    void add_folder();
    void add_reference();
    void open_project();
    void save_project();
    void run();
    void cancel();
    void select_docs(bool on);
    void remove_docs();
    void set_group();
    void add_levels();
    void add_builtin_levels();
    void clear_levels();
    void add_user_lists();
    void clear_user_lists();
    // The user items a drill-down set aside are used again by the next run (a step for Back).
    void take_user_lists_back();
    void toggle_options();
    void help();
    // Opens the public-domain sample texts the program ships, as "Open Folder" would.
    void open_sample();
    void back();
    void export_results();
    void chart();
    void plot();  // where each text's hits lie, for a concordance
    void apply_filter();
    void reset_filter(bool remember = true);
    void resample();
    void search_from_list(const QModelIndex& index);
    // "Show in this text only": the drill-down of a vocabulary profile's Words row over the row's
    // own text alone.
    void search_in_text(const QModelIndex& index);
    void context(const QModelIndex& index);
    void copy_rows();  // the selected rows, header first, as tab-separated text

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Host make_host();
    void build();
    void wire();
    // The view for the tool of navigation label `label`: heading, controls, resources line.
    void show_tool(const QString& label);
    void show_job_state();
    // Run enabled or not, the focus kept on it across a job.
    void set_run_enabled(bool enabled);
    // The chips under the query, for the tool the user is on.
    void show_query_state();
    // The first steps in place of the table while there are no texts and no table.
    void show_start_page();
    // The run command over `texts` instead of the checked texts.
    void run_on(const tess::Docs& texts);
    // The drill-down's settings for `term` of `output`, before its run.
    void drill(const Output& output, const std::string& term);
    void status(const QString& text);

    Snapshot capture(const QString& action) const;
    void restore(const Snapshot& snapshot);

    // Starts `job` after the step recorded for it, the last of the history; a job that does not
    // start, fails or is cancelled drops that step again. False when it did not start.
    bool start_step(JobRequest job);
    // Forgets step `index` of the history, which changed nothing.
    void drop_step(size_t index);

    // Opens texts into the working corpus, or as the reference corpus, as a job Back undoes.
    void import_into(const QStringList& paths, const QString& encoding, bool reference,
                     const tess::AnnotationChoice& annotation = {});
    // What a finished job's outcome does.
    void take(JobOutcome outcome);
    void take_texts(TextsOpened opened);
    void take_analysis(AnalysisDone done);
    // Puts the query box's cursor before its character `position` (from 1), where a token query went wrong.
    void point_at_character(int64_t position);
    // Whether a search of characters that found nothing was, by its text, meant as a token query.
    static bool looks_like_a_token_query(const tess::AnalysisSettings& settings, size_t rows);
    void take_project(const ProjectDone& done);
    void take_failure(const JobFailed& failed);
    // Drops the output and with it the drilled-down term.
    void drop_output();

    // Corpus projects (window_project.cpp).
    // Opens the project at `path` in place of both corpora, as a job Back undoes; `then_texts` join
    // it afterwards. Asks first whether to save unsaved changes to the open project.
    void open_project_file(const QString& path, const QStringList& then_texts = {}, const QString& encoding = "Auto",
                           const tess::AnnotationChoice& annotation = {});
    // Opens the one project among `paths` with the others as its texts; false when none is a project.
    bool open_project_among(const QStringList& paths, const QString& encoding,
                            const tess::AnnotationChoice& annotation = {});
    void save_project_to(const QString& path, std::function<void()> then);
    // Asks where to save the corpora as a project (the open project's file proposed, else a new
    // name in the last project folder); empty when the user gave none or would not replace one.
    QString ask_project_path();
    // The title names the open project and marks unsaved changes.
    void show_project();
    // What the unsaved changes are, as the questions before losing them say it.
    QString unsaved_what() const;
    // Whether texts are open that belong to no project file, so closing would lose their preparation.
    bool unsaved_corpus() const;
    // Whether the window may close now; asks first about unsaved changes to the open project, or
    // whether to save as a project texts that belong to none.
    bool may_close();
    bool may_close_unsaved_corpus();

    // A slot for connect() that runs `command` (a member function or any callable) under guard,
    // with the signal's arguments when the command takes them and with none when it takes none.
    template <class F>
    auto guarded(F command) {
        return [ this, command ](auto&&... args) requires(takes<F, decltype(args)...>() || takes<F>()) {
            guard([&] {
                if constexpr (takes<F, decltype(args)...>())
                    call(command, args...);
                else
                    call(command);
            });
        };
    }
    template <class F, class... A>
    static constexpr bool takes() {
        if constexpr (std::is_member_function_pointer_v<F>)
            return std::is_invocable_v<F, Window*, A...>;
        else
            return std::is_invocable_v<F, A...>;
    }
    template <class F, class... A>
    void call(const F& command, A&&... args) {
        if constexpr (std::is_member_function_pointer_v<F>)
            std::invoke(command, this, std::forward<A>(args)...);
        else
            std::invoke(command, std::forward<A>(args)...);
    }

    QString resource_folder_;
    // The step the running job recorded for itself, where it stands in the history; none for a job
    // whose step is no step of its own (a drill-down's run, a save).
    std::optional<size_t> job_step_;
    bool keeps_settings_ = false;
    ProjectSession project_;
    Host host_;
    ToolNavigation tools_;
    SettingsPanel settings_;
    CorpusPanel corpus_;
    ResultsView results_;
    JobRunner jobs_;
    History history_;
    Frame frame_;
    // Where the focus went when Run, which had it, was disabled for a job: while it is still there
    // when the job ends, Run takes the focus back.
    QPointer<QWidget> focus_away_from_run_;
};
