#pragma once
#include <QMainWindow>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/dialogs.h"
#include "app/job_threads.h"
#include "app/project_state.h"
#include "app/snapshot.h"
#include "app/worker/worker_handle.h"
#include "engine/counting/list_cache.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDialog;
class QLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QProgressBar;
class QSettings;
class QSplitter;
class QPushButton;
class QShortcut;
class QSpinBox;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Results;

// The one main window. Its state lives in members so that every command can be driven directly
// (tests, verification runs); every question to the user goes through `dialogs`.
class Window : public QMainWindow {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // --- The corpora, resources and the current output --------------------------------------
    tess::Docs docs;  // the working corpus; row i of `corpus` shows docs[i]
    tess::Docs refs;  // the reference corpus
    std::vector<tess::VocabularyLevel> levels;
    std::vector<std::string> user_items;
    std::shared_ptr<const tess::ResultTable> output;  // none until an analysis finished
    std::string output_action;
    tess::Docs display_docs;  // the documents `output` was computed from
    // The settings `output` was computed with; shared with the history, never changed in place.
    std::shared_ptr<const tess::AnalysisSettings> output_cfg = std::make_shared<const tess::AnalysisSettings>();
    std::optional<std::vector<std::string>> term_tokens;  // a drilled-down term
    std::optional<std::string> collocate;                 // a drilled-down collocate
    bool pattern_auto = true;
    bool chinese_listed = false;  // whether the corpus list showed a Chinese text at its last rebuild
    bool settings_expanded = false;
    bool navigating = false;
    QHash<QString, QTreeWidgetItem*> nav_items;
    Results* model = nullptr;  // owned by the window; replaced by every display of rows
    FolderMemory folders;  // where each file dialog last chose from; before `dialogs`, which use it
    Dialogs dialogs;
    QString resource_folder;  // where the user guide and the notices are; tests point it elsewhere

    // --- Settings kept between sessions (window_settings.cpp) -----------------------------------
    // Whether this window reads the stored settings at start and stores its own on closing. Only the
    // program started by a user does; verification runs and tests never touch the user's settings.
    bool keeps_settings = false;
    // Reads the stored settings (geometry, splitter, dialog folders, the settings panel) and keeps
    // them from now on; true when a stored geometry placed the window. A value that cannot be read
    // is left at its default.
    bool keep_settings();
    void restore_settings(QSettings& stored);
    void save_settings(QSettings& stored) const;

    // --- History ---------------------------------------------------------------------------------
    std::vector<Snapshot> history;  // oldest first; grows by one per step, shrinks by one per Back
    bool skip_history = false;      // the drill-down has recorded the step of the run it starts

    // --- Jobs ----------------------------------------------------------------------------------
    std::optional<Job> job;  // at most one job runs at a time
    // The worker process and the keys of the documents it holds. Tests point it at the program.
    std::unique_ptr<tess::worker::WorkerHandle> worker = std::make_unique<tess::worker::WorkerHandle>();
    tess::ListCache list_cache;  // the per-text counts of every frequency list, for the window's life
    tess::Docs pending_docs;  // what the running analysis was started with
    std::string pending_action;
    tess::AnalysisSettings pending_cfg;

    // --- Widgets -------------------------------------------------------------------------------
    QListWidget* corpus = nullptr;
    QLabel* corpus_info = nullptr;
    QLabel* tools_label = nullptr;
    QTreeWidget* nav = nullptr;
    QPushButton* run_btn = nullptr;
    QList<QShortcut*> run_shortcuts;
    QLabel* heading = nullptr;
    QLabel* desc = nullptr;
    QLineEdit* query = nullptr;
    QGroupBox* options = nullptr;
    QCheckBox* regex = nullptr;
    QCheckBox* case_sensitive = nullptr;  // the "Case" box
    QLineEdit* token_pattern = nullptr;
    QPushButton* pattern_choices = nullptr;  // "Ready Patterns": a menu of ready token patterns
    QCheckBox* segment = nullptr;            // "Segment Chinese into words"
    QWidget* advanced = nullptr;
    QSpinBox* n = nullptr;
    QSpinBox* span = nullptr;
    QSpinBox* left = nullptr;
    QSpinBox* right = nullptr;
    QPushButton* ref_btn = nullptr;
    QPushButton* level_btn = nullptr;
    QLabel* resources = nullptr;
    QPushButton* user_btn = nullptr;
    QCheckBox* user_exclude = nullptr;
    QPushButton* clear_user_btn = nullptr;
    QLabel* user_info = nullptr;
    QPushButton* clear_levels_btn = nullptr;
    QWidget* list_tools = nullptr;
    QComboBox* list_mode = nullptr;
    QPushButton* options_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* plot_btn = nullptr;  // "Plot": enabled while the output is a concordance
    QLabel* count = nullptr;
    QLineEdit* filter = nullptr;
    QCheckBox* exclude = nullptr;
    QTableView* table = nullptr;
    QAction* copy_action = nullptr;  // Ctrl+C and the table's context menu
    QLabel* note = nullptr;
    QSplitter* splitter = nullptr;  // the side column beside the content column
    QLabel* status = nullptr;
    QLabel* motto = nullptr;
    QTimer* timer = nullptr;  // polls the running job every 100 ms
    // A click on the table drills down once the double-click interval has passed without a second
    // click, so that a double-click opens the row's details and nothing else.
    QTimer* click_timer = nullptr;
    QPersistentModelIndex pending_click;
    QShortcut* back_shortcut = nullptr;  // Alt+Left
    // The keys that work anywhere in the window: Ctrl+O, Ctrl+Shift+O, Ctrl+Return (and Ctrl+Enter),
    // Ctrl+F, Ctrl+S, F1 and Escape.
    QList<QShortcut*> window_keys;

    // --- Navigation and settings ---------------------------------------------------------------
    QString current_action() const;
    void select_action(const QString& action);
    void change_action(const QString& label);
    void navigate(QTreeWidgetItem* item, QTreeWidgetItem* previous);
    void toggle_options();
    tess::AnalysisSettings cfg() const;
    tess::Docs selected_docs() const;
    void refresh_corpus();
    void update_token_controls();
    // A ready token pattern chosen from `pattern_choices`, as a user edit of the box would set it;
    // an empty pattern means following the corpus again.
    void choose_token_pattern(const std::string& pattern);
    void refresh_resources();
    void info(const QString& text);
    void error(const QString& text);

    // --- Results table -------------------------------------------------------------------------
    void show_rows(std::vector<tess::RowRef> rows);

    // --- Jobs ----------------------------------------------------------------------------------
    void start(const QString& task, JobPayload payload, const QString& purpose);
    void finish();
    void stop_worker();
    // The running job's count in the bar (determinate once its total is known) and the status line.
    void show_progress();
    // Opens texts as "Open Files" does; dropped files and folders come here too, read with "Auto".
    void open_paths(const QStringList& paths, const QString& encoding = "Auto");
    // Opens texts into the working corpus ("target") or as the reference corpus ("reference").
    void import_into(const QStringList& paths, const QString& encoding, const QString& purpose);
    void empty_table();
    // Drops the output and empties the table, the filter box, the row count and the note.
    void drop_output();
    // What a finished job's reply does: an analysis's table becomes the output, opened texts join
    // the working corpus (by source) or replace the reference corpus.
    void take_reply(tess::worker::Reply reply, const QString& purpose);
    void merge_import(tess::ImportResult imported, const QString& purpose);

    // --- Corpus projects (window_project.cpp) ---------------------------------------------------
    ProjectSession project;
    // Opens the project at `path` in place of both corpora, as a job Back undoes; `then_texts` join
    // it afterwards. Asks first whether to save unsaved changes to the open project.
    void open_project_file(const QString& path, const QStringList& then_texts = {},
                           const QString& encoding = "Auto");
    // Opens the one project among `paths` with the others as its texts; false when none is a project.
    bool open_project_among(const QStringList& paths, const QString& encoding);
    void save_project_to(const QString& path, std::function<void()> then);
    // Asks where to save the corpora as a project (the open project's file proposed, else a new
    // name in the last project folder); empty when the user gave none or would not replace one.
    QString ask_project_path();
    // Whether the corpora differ from what the open project file holds.
    bool unsaved_project() const;
    // The title names the open project and marks unsaved changes.
    void show_project();
    // Whether texts are open that belong to no project file, so closing would lose their preparation.
    bool unsaved_corpus() const;
    // Whether the window may close now; asks first about unsaved changes to the open project, or
    // whether to save as a project texts that belong to none.
    bool may_close();
    bool may_close_unsaved_corpus();
    void take_project(tess::worker::Reply reply, const QString& purpose);

    // --- Row operations and history ----------------------------------------------------------
    // Records the window's state for Back; `action` (an action name or navigation label) is the
    // tool Back returns to, by default the current one.
    void remember(const std::optional<QString>& action = std::nullopt);
    // A modal dialog that shows rich text, with one "Close" button.
    void text_dialog(const QString& title, const QString& markup);
    // The extended context of concordance line `line` of the output; false when there is none.
    bool line_context(int64_t line);
    // A "Save PNG" button under `drawing` in `layout`, saving what `drawing` shows; `what` names
    // the drawing in the warning when the file cannot be written.
    void add_png_button(QDialog& dialog, QLayout* layout, QWidget* drawing, const QString& title,
                        const QString& proposed, const QString& what);

    QPushButton* button(const QString& text, std::function<void()> command);

    // Runs one command so that a failure stops at the command's own boundary, never unwinding
    // through Qt's event code: the user sees its sentence, and the controls show again whether a
    // job runs. Every control's command goes through it (window_guard.cpp).
    void guard(const std::function<void()>& command);
    // A slot for connect() that runs `command` (a member function or any callable) under guard,
    // with the signal's arguments when the command takes them and with none when it takes none (a
    // private signal's tag, an index the command does not need).
    template <class F>
    auto guarded(F command) {
        return [this, command](auto&&... args) requires(takes<F, decltype(args)...>() || takes<F>()) {
            guard([&] {
                if constexpr (takes<F, decltype(args)...>())
                    call(command, args...);
                else
                    call(command);
            });
        };
    }
    QSpinBox* spin(int low, int high, int value);

public slots:
    // The commands behind the buttons, boxes and table clicks; each can also be called directly.
    void add_files();
    void add_folder();
    void add_reference();
    void open_project();
    void save_project();
    void run();
    void cancel();
    void poll();
    void select_docs(bool on);
    void remove_docs();
    void set_group();
    void add_levels();
    void clear_levels();
    void add_user_lists();
    void clear_user_lists();
    void help();
    void back();
    void export_results();
    void chart();
    void plot();  // where each text's hits lie, for a concordance
    void apply_filter();
    void reset_filter(bool remember = true);
    void resample();
    void search_from_list(const QModelIndex& index);
    void context(const QModelIndex& index);
    void copy_rows();  // the selected rows, header first, as tab-separated text

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void wire();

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
};
