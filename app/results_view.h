#pragma once
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/background_sort.h"
#include "app/host.h"
#include "app/results.h"
#include "engine/analysis/explain.h"
#include "engine/counting/list_cache.h"
#include "engine/records/line_categories.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

class QAction;
class QCheckBox;
class QMenu;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QShortcut;
class QPushButton;
class QTableView;
class QTimer;

// The current output: the table an analysis gave, the action that made it, the texts it was
// computed from and the settings it was computed with. All of it is shared (with snapshots,
// dialogs and sorts), never changed in place.
struct Output {
    std::shared_ptr<const tess::ResultTable> table;  // none until an analysis finished
    std::string action{};
    std::shared_ptr<const tess::Docs> docs = std::make_shared<const tess::Docs>();
    std::shared_ptr<const tess::AnalysisSettings> settings = std::make_shared<const tess::AnalysisSettings>();
};

// The results: the current output and the table that shows its rows (one model, reset in place
// for every new display), the row count and note under it, and what works on the rows as shown:
// the filter row, Save, Chart, Plot, Copy, the detail views and the header sort, which sorts a big
// table on a thread of its own. Every operation works on the table it was asked about: one whose
// dialog is open when a job brings a new table uses the rows it was opened over, or does nothing.
// It also keeps the categories of concordance lines, which belong to the lines rather than to any
// one table (results_categories.cpp), and the lines hidden from the concordance shown.
class ResultsView : public QObject {
public:
    explicit ResultsView(Host& host);
    ~ResultsView() override;

    QTableView* view() const { return view_; }
    QLineEdit* filter_box() const { return filter_; }
    QCheckBox* exclude_box() const { return exclude_; }
    QLabel* count_line() const { return count_; }
    QLabel* note_line() const { return note_; }
    // The line in the empty table that says how to get one, while there is no table and no job.
    QLabel* run_hint() const { return hint_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* chart_button() const { return chart_; }
    QPushButton* plot_button() const { return plot_; }
    QPushButton* filter_button() const { return filter_button_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* resample_button() const { return resample_button_; }
    QAction* copy_action() const { return copy_; }
    // "12 lines in 3 categories; 388 without a category", shown with the "Category" column.
    QLabel* category_line() const { return category_count_; }
    // The table's context menu entries for concordance lines: the "Categories" menu, "Hide Line"
    // and "Show Hidden Lines".
    QMenu* categories_menu() const { return categories_menu_; }
    QAction* hide_action() const { return hide_; }
    QAction* show_hidden_action() const { return show_hidden_; }
    // The keys of the table: 1 to 9 put the selected lines into a category, 0 and Delete take them
    // out of theirs (the keypad's digits too).
    const std::vector<QShortcut*>& category_keys() const { return category_keys_; }

    const Output& output() const { return output_; }
    bool has_output() const { return output_.table != nullptr; }
    const Results& model() const { return model_; }

    // A new output, all of its rows shown in its order, with no filter in force.
    void show_output(Output output);
    // Told whenever the output changes: a new one shown, dropped, or brought back by Back.
    std::function<void()> output_changed;
    // `rows` of the current output shown in the given order, with fixed column widths, the row
    // count and the output's note. Requires an output.
    void show_rows(std::vector<tess::RowRef> rows);
    // No output: an empty table, an empty filter box, "Ready", no note.
    void drop_output();
    // Whether a job runs: without a table the row count then reads "Working…", never "Ready".
    void show_working(bool working);

    // Commands on the rows as shown. The filter matches case as `matches_case` says (the
    // settings' "Case" box serves the filter too).
    void apply_filter();
    std::function<bool()> matches_case;
    // Every row of the output again, in its order (a step for Back when `remember`).
    void reset(bool remember);
    void resample();
    void export_rows();
    void chart();
    void plot();
    void context(const QModelIndex& index);
    void copy_rows();
    // The extended context of line `line` of the current output; false when there is none.
    bool line_context(int64_t line);
    // The text of a vocabulary profile's row with each word marked by its level, opened at the
    // row's word (a Words row); false when the row names no text of the output ("All texts").
    bool level_text(const tess::Row& row);
    // The text of the output that a row names by its "File" and "Subcorpus" (or by its file alone,
    // when subcorpora set since relabelled it); none when none does.
    tess::DocPtr text_of_row(const tess::Row& row) const;
    // What a right-click on `index` offers: Copy; on a concordance line "Categories", "Hide Line"
    // and "Show Hidden Lines"; and on a Words row of a vocabulary profile "Show in this text only".
    std::unique_ptr<QMenu> row_menu(const QModelIndex& index);
    // "Show in this text only", on the row of `index`.
    std::function<void(const QModelIndex& index)> in_one_text;

    // Categories of concordance lines (results_categories.cpp). Each command that changes them is
    // a step for Back, and none works on a table that is no concordance.
    // Whether the table shows concordance lines.
    bool shows_lines() const { return has_output() && output_.action == "Search"; }
    const std::shared_ptr<const tess::LineCategories>& categories() const { return categories_; }
    // Categories in place of the ones kept (an opened project's), without a step of their own.
    void set_categories(std::shared_ptr<const tess::LineCategories> categories);
    // Told after every change of the categories, Back's included.
    std::function<void()> categories_changed;
    // The selected lines (or the current one) into `category`, 1 to 9, or out of theirs for 0.
    void categorise(int category);
    // Asks for a name and gives it to the first category without a name or a line, putting the
    // selected lines into it.
    void new_category();
    // Asks which category to rename and its new name.
    void rename_category();
    // Names `category`; an empty name gives it its number again. False, with the refusal shown,
    // when another category has that name.
    bool name_category(int category, const QString& name);
    // The selected lines out of the table shown, and back into it.
    void hide_lines();
    void show_hidden_lines();
    // The lines hidden from the table shown, in the order they were hidden.
    const std::vector<tess::RowRef>& hidden() const { return *hidden_; }

    // A single click on a cell, once the double-click interval has passed without a second one,
    // on the table still shown.
    std::function<void(const QModelIndex& index)> clicked;
    // The window's list cache, from which a List row's details take its counts per text (and
    // which they count into where it lacks them); used only while no job runs.
    std::function<tess::ListCache&()> list_cache;

    // Whether a header sort runs on its own thread; stopping it leaves the rows as they were.
    bool sorting() const { return sort_.running(); }
    void stop_sorting();
    // Runs on the sort's thread before it sorts (tests).
    std::function<void()>& before_sorting() { return sort_.before_sorting; }
    // Whether the table of `output` is laid out from the right: a concordance of texts that all
    // read right to left (tess::reads_right_to_left), so that each line reads in its own order.
    static bool reads_right_to_left(const Output& output);

    // From this many rows up a header sort runs on its own thread.
    static constexpr size_t BACKGROUND_SORT_ROWS = 100'000;

    // The filter that made the rows shown: the expression and whether it excluded. An empty
    // expression when no filter is in force.
    struct Filter {
        QString text;
        bool exclude = false;
    };
    const Filter& filter_in_force() const { return applied_; }

    // What Back restores: the output, its rows as shown, and the filter in force then, which the
    // filter box shows again (not what was typed there and never applied).
    // The categories are shared with the steps around them until they change.
    struct State {
        Output output;
        std::shared_ptr<const std::vector<tess::RowRef>> rows;  // as shown, in display order
        QString filter_text;
        bool exclude = false;
        std::shared_ptr<const tess::LineCategories> categories;
        std::shared_ptr<const std::vector<tess::RowRef>> hidden;
        // The header's sort the rows were in (-1: none), shown again without sorting them again.
        int sorted_column = -1;
        Qt::SortOrder sorted_order = Qt::AscendingOrder;
    };
    State capture() const;
    void restore(const State& state);

protected:
    // Notes whether a mouse button is down on the header, so that a resize then is the user's.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table an operation was asked about: the output and the rows as shown then.
    struct Shown {
        Output output;
        std::shared_ptr<const std::vector<tess::RowRef>> rows;
    };
    Shown shown() const { return {output_, model_.shared_rows()}; }
    bool still_shown(const Shown& asked) const;
    bool line_context_of(const Output& of, int64_t line);
    // How the figures of `row` of the current output are worked out; empty where there is nothing
    // to add to its cells.
    tess::Explanation explained(const tess::Row& row);
    bool sort_elsewhere(int column, Qt::SortOrder order);
    // The stacked bars of a coverage table as shown.
    void coverage_chart(const Shown& asked);
    void settle_header();
    // Each column as wide as its header; a concordance's hits as wide as the widest of the first
    // thousand rows shown, up to a third of the table, so that a hit of several tokens (or with its
    // tags) is read whole. Nothing changes while the table is one whose columns the user dragged.
    void size_columns();
    void show_count();
    // The row count without a table: "Ready", or "Working…" while a job runs.
    void show_idle_count();
    void empty_table();
    // No filter is in force from now on: the box is emptied (its Exclude box stays as the user set
    // it, a choice for the next filter).
    void clear_filter();

    // Categories (results_categories.cpp).
    void build_category_commands();
    // The entries of a concordance's lines in the menu of a right click: "Categories", "Hide Line"
    // and "Show Hidden Lines".
    void add_line_commands(QMenu& menu);
    std::shared_ptr<const tess::CategoryColumn> category_column() const;
    // The column, the count line and the keys follow the categories and the table shown.
    void follow_categories();
    // Save, Chart, Filter and Resample are offered exactly when they can work on the rows shown:
    // each needs a row, and Chart a numeric column (or the lines' categories) besides.
    void follow_rows();
    void change_categories(std::shared_ptr<const tess::LineCategories> categories);
    // The rows selected (or the current one), in table order.
    std::vector<int> selected_rows() const;
    std::vector<tess::LineKey> selected_lines() const;
    void fill_categories_menu();
    void chart_categories(const Shown& asked);
    // Rows shown, in order, with the hidden rows among them where the table's order puts them.
    std::vector<tess::RowRef> with_hidden(const std::vector<tess::RowRef>& rows) const;

    Host& host_;
    Output output_;
    std::shared_ptr<const tess::ResultTable> direction_of_;  // the table the layout direction is for
    std::shared_ptr<const tess::ResultTable> widths_of_;     // the table the column widths are for
    bool widths_by_user_ = false;                            // a column of that table was dragged
    bool header_pressed_ = false;                            // a mouse button is down on the header
    Results model_;
    QTableView* view_;
    QLineEdit* filter_;
    QCheckBox* exclude_;
    QLabel* count_;
    QLabel* note_;
    QLabel* hint_;
    QPushButton* save_;
    QPushButton* chart_;
    QPushButton* plot_;
    QPushButton* filter_button_;
    QPushButton* reset_;
    QPushButton* resample_button_;
    QAction* copy_;
    Filter applied_;
    bool working_ = false;
    QLabel* category_count_;
    QMenu* categories_menu_;
    QAction* categories_entry_;
    QAction* hide_;
    QAction* show_hidden_;
    std::vector<QShortcut*> category_keys_;
    std::shared_ptr<const tess::LineCategories> categories_ = std::make_shared<const tess::LineCategories>();
    std::shared_ptr<const std::vector<tess::RowRef>> hidden_ = std::make_shared<const std::vector<tess::RowRef>>();
    QTimer* click_timer_;
    QPersistentModelIndex pending_click_;
    BackgroundSort sort_;
    // The header's sort before the running sort, which stopping it puts back, and the running one.
    int sorted_column_ = -1;
    Qt::SortOrder sorted_order_ = Qt::AscendingOrder;
    int sorting_column_ = -1;
    Qt::SortOrder sorting_order_ = Qt::AscendingOrder;
};
