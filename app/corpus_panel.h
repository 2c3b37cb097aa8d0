#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/host.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

class QLabel;
class QListWidget;
class QPushButton;

// The texts and the resources the analyses read: the working corpus with its list (row i shows
// text i, checked when it takes part in the next analysis) and count line, the reference corpus,
// the loaded vocabulary levels with the resources line, and the user-defined items with their
// line; the buttons of these resources and their commands. Every command finishes before it
// returns. Documents are shared with outputs, snapshots and jobs; only their subcorpus labels
// change, and never while a job runs.
class CorpusPanel {
public:
    explicit CorpusPanel(Host& host);

    QListWidget* list() const { return list_; }
    QLabel* count_line() const { return count_line_; }          // "No corpus loaded", "{n} files"
    QLabel* resources_line() const { return resources_line_; }  // the references or the levels
    QLabel* items_line() const { return items_line_; }          // the loaded user items
    QPushButton* select_all_button() const { return select_all_; }
    QPushButton* deselect_all_button() const { return deselect_all_; }
    QPushButton* subcorpora_button() const { return subcorpora_; }
    QPushButton* references_button() const { return references_button_; }  // runs `open_references`
    QPushButton* levels_button() const { return levels_button_; }
    QPushButton* builtin_levels_button() const { return builtin_levels_; }  // "Load Built-in Lists…"
    QPushButton* clear_levels_button() const { return clear_levels_; }
    QPushButton* items_button() const { return items_button_; }
    // "Load User Defined List(s)" on the Search tool's own page, beside the query, as well as in
    // the settings: a batch search cannot work without it.
    QPushButton* page_items_button() const { return page_items_button_; }
    QPushButton* clear_items_button() const { return clear_items_; }

    const tess::Docs& texts() const { return texts_; }
    const tess::Docs& references() const { return references_; }
    const std::vector<tess::VocabularyLevel>& levels() const { return levels_; }
    const std::vector<std::string>& user_items() const { return items_; }
    // The names of the files the user items were read from, in the order chosen.
    const QStringList& item_files() const { return item_files_; }
    // The texts whose rows are checked, in corpus order.
    tess::Docs checked_texts() const;
    // How many rows are checked.
    int checked_count() const;

    // The corpora, levels and items replaced wholesale (opened projects, verification runs, tests); the
    // list follows at the next rebuild.
    void set_texts(tess::Docs texts) { texts_ = std::move(texts); }
    void set_references(tess::Docs references) { references_ = std::move(references); }
    void set_levels(std::vector<tess::VocabularyLevel> levels) { levels_ = std::move(levels); }
    void set_user_items(std::vector<std::string> items) { items_ = std::move(items); }
    // Opened texts join the working corpus: each one whose source is empty or not yet among the
    // texts', in the order given. One whose source is there already replaces that text when it
    // reads otherwise (opened again in another encoding, or changed since), keeping its place and
    // its subcorpus; an equal one adds nothing.
    void merge(tess::Docs opened);

    // Rebuilds the list from the texts with the count line and the resources line, then tells
    // `listed`. Every row is checked but those of the texts in `unchecked`, so that texts opened
    // into a list keep the ticks the user set (unchecked_texts() taken before the texts changed).
    // Each row shows its text's name and, in a second column, its subcorpus; its tooltip the
    // text's source and subcorpus.
    using TextSet = std::unordered_set<const tess::Document*>;
    void rebuild_list(const TextSet& unchecked = {});
    TextSet unchecked_texts() const;
    // Told after every rebuild of the list.
    std::function<void()> listed;
    // New user items replaced the old ones (the next search is a batch over them).
    std::function<void()> items_loaded;
    // "Load Reference Corpus…": opening texts is a job, which the window starts.
    std::function<void()> open_references;
    // The folder of the program's data files, where the built-in lists are (app/builtin_lists.h).
    std::function<QString()> resource_folder;
    // The resources line and the resource buttons as the tool of `action` uses them.
    void show_tool(const QString& action);
    void refresh_resources();
    // The levels and a copy of the user items, into a settings record.
    void add_resources(tess::AnalysisSettings& settings) const;

    // Commands.
    void select_all(bool on);
    // Drops the texts whose rows are checked; their number.
    int remove_checked();
    void set_subcorpora();
    void add_levels();
    // Offers the lists the program ships, each with its size, those already loaded left out; the
    // chosen ones load after the loaded levels, in the lists' own order, as one step for Back.
    void add_builtin_levels();
    void clear_levels();
    // True when new items replaced the old ones.
    bool add_user_lists();
    void clear_user_lists();
    // The user items put aside without a step of their own (a drill-down's step keeps them): they
    // are no longer used, but kept, with their files, until taken back, replaced or cleared. Items
    // already aside stay aside when none are in use.
    void set_items_aside();
    // The items set aside, and the names of their files; empty when none are.
    const std::vector<std::string>& items_aside() const { return aside_.items; }
    const QStringList& item_files_aside() const { return aside_.files; }
    // The items set aside are in use again, for the next run, as a step for Back.
    void take_items_back();

    // What Back restores. Lists that did not change since the step before are shared with it.
    struct State {
        std::shared_ptr<const tess::Docs> texts;
        std::shared_ptr<const tess::Docs> references;
        std::shared_ptr<const std::vector<tess::VocabularyLevel>> levels;
        std::shared_ptr<const std::vector<std::string>> groups;  // each text's subcorpus, in order
        std::shared_ptr<const std::vector<bool>> checked;        // each row's check state, in order
        std::shared_ptr<const std::vector<std::string>> user_items;
        QString items_line;
        QStringList item_files;
        std::shared_ptr<const std::vector<std::string>> items_aside;
        QString items_line_aside;
        QStringList item_files_aside;
    };
    State capture(const State* earlier) const;
    // The corpora, levels and items of `state`, the labels written back onto the shared texts,
    // the list rebuilt and each row checked as it was.
    void restore(const State& state);

private:
    Host& host_;
    QListWidget* list_;
    QLabel* count_line_;
    QLabel* resources_line_;
    QLabel* items_line_;
    QPushButton* select_all_;
    QPushButton* deselect_all_;
    QPushButton* subcorpora_;
    QPushButton* references_button_;
    QPushButton* levels_button_;
    QPushButton* builtin_levels_;
    QPushButton* clear_levels_;
    QPushButton* items_button_;
    QPushButton* page_items_button_;
    QPushButton* clear_items_;
    QString action_ = "List";  // the tool the resources line is for
    tess::Docs texts_;
    tess::Docs references_;
    std::vector<tess::VocabularyLevel> levels_;
    std::vector<std::string> items_;
    QStringList item_files_;
    // User items set aside by a drill-down, with what their line said.
    struct Aside {
        std::vector<std::string> items;
        QStringList files;
        QString line;
    } aside_;
};
