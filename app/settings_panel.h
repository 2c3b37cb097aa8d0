#pragma once
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.h"
#include "app/settings_table.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/segment_words.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class QWidget;

// The settings the user sets, built from the table of settings: one control for each entry (and
// a label where the entry has one), the "Settings" group that holds most of them with its inner
// block and its "Show Settings" button, and what the settings record carries besides the
// controls: whether the token pattern follows the corpus, the user's segmentation dictionary
// (with its button, line and "Clear Dictionary"), and the term and collocate of a drill-down. Every reader and writer of the settings goes through the table, so a setting cannot
// be read by one of them and forgotten by another.
class SettingsPanel {
public:
    explicit SettingsPanel(Host& host, const std::vector<app::Setting>& table = app::settings_table());

    const std::vector<app::Setting>& table() const { return table_; }
    // The labels and controls of one place, in the table's order, for the window to lay out.
    std::vector<QWidget*> widgets_at(app::Place place) const;
    QGroupBox* group() const { return group_; }
    QWidget* advanced() const { return advanced_; }  // the inner block of the group
    QPushButton* toggle_button() const { return toggle_; }
    QPushButton* pattern_choices() const { return pattern_choices_; }      // "Ready Patterns"
    QPushButton* dictionary_button() const { return dictionary_button_; }  // "Segmentation Dictionary…"
    QLabel* dictionary_line() const { return dictionary_line_; }           // its words and file
    QPushButton* clear_dictionary_button() const { return clear_dictionary_; }
    // The control of the entry `key`, of its kind; none for another key or kind.
    QCheckBox* box(std::string_view key) const;
    QSpinBox* number(std::string_view key) const;
    QLineEdit* text(std::string_view key) const;  // a text, or the pattern's box
    QComboBox* choice(std::string_view key) const;
    // The value the control of `key` shows, as text: 0 or 1, a number, the text or the choice.
    QString shown(std::string_view key) const;

    // A fresh record of every entry's field, whether or not its control is shown or enabled,
    // with the token mode the window always uses, whether the pattern follows the corpus, the
    // segmentation dictionary, and the drilled-down term and collocate. Levels and user items
    // belong elsewhere.
    tess::AnalysisSettings record() const;

    // The controls as the tool of `action` uses them, and the group as it is folded or not.
    void show_tool(const QString& action);
    bool expanded() const { return expanded_; }
    void set_expanded(bool expanded);
    void toggle();

    // The token pattern and the corpus. Every rebuild of the corpus list: Chinese texts arriving
    // make the pattern follow the corpus again, and a pattern that follows shows the corpus's own.
    void follow_corpus(const tess::Docs& docs);
    // Opened texts, or an emptied corpus: the pattern follows the corpus again, unless it is the
    // one kept from the last session and not changed since.
    void follow_corpus_again();
    // A ready pattern chosen as a user edit sets it; an empty one means following the corpus.
    void choose_token_pattern(const std::string& pattern);
    bool pattern_follows_corpus() const { return follows_corpus_; }

    // The segmentation dictionary: "Segmentation Dictionary…" reads the chosen list (a step for
    // Back) and turns segmentation on; a list that cannot be read or is malformed is refused with
    // its sentence and changes nothing. "Clear Dictionary" drops it.
    void choose_dictionary();
    void clear_dictionary();
    const tess::SegmentWordsPtr& dictionary() const { return dictionary_; }
    // A list read elsewhere (tests), shown as `name`.
    void set_dictionary(tess::SegmentWordsPtr words, const QString& name);

    // The drill-down's state: the tokens of a drilled-down term and the collocate.
    const std::optional<std::vector<std::string>>& term_tokens() const { return term_tokens_; }
    const std::optional<std::string>& collocate() const { return collocate_; }
    // The state a drill-down leaves (tests start from it).
    void set_drilled(std::optional<std::vector<std::string>> term_tokens, std::optional<std::string> collocate) {
        term_tokens_ = std::move(term_tokens);
        collocate_ = std::move(collocate);
    }
    void forget_term() { term_tokens_.reset(); }
    void forget_collocate() { collocate_.reset(); }
    // A concordance of `term`, literal, as the term's tokens (split at every single space). A term
    // of a table counted by lemma or tag (`mode`) is shown as the token query that finds it, with
    // the box ticked, so that the user reads what was found and may change it.
    void drill_to_term(const std::string& term, const std::string& mode = "Word");
    // The collocation's own node, restricted to lines that hold `collocate` within its window,
    // with contexts wide enough to show it, tokenized as the collocation was (`made_with`).
    void drill_to_collocate(const std::string& collocate, const tess::AnalysisSettings& made_with);
    // The corpus became empty: no query, a literal one, a pattern that follows the corpus.
    void start_over();

    // What Back restores: every entry's value as the record holds it, the pattern's state, the
    // drill-down's state and whether the group is shown.
    struct State {
        tess::AnalysisSettings values;  // as record() gave them
        bool expanded = false;
        bool kept_pattern = false;  // the pattern kept from the last session, not changed since
        QString dictionary_name;
    };
    State capture() const;
    void restore(const State& state);

    // Kept between sessions: every entry kept_between_sessions() (those that change no result),
    // and among them the token pattern when it does not follow the corpus; storing removes what
    // an earlier version kept of the others. A value that is missing, damaged or out of range
    // leaves its control as it is.
    void store(QSettings& stored) const;
    void load(const QSettings& stored);

private:
    struct Made {
        const app::Setting* setting;
        QWidget* control;
        QWidget* label;  // none when the entry has no label
    };
    const Made* made(std::string_view key) const;
    // The control of `key` when the entry's control is one of the two kinds, else none.
    template <class W>
    W* control_of(std::string_view key, app::Control kind, app::Control or_kind) const;
    template <class W>
    W* control_of(std::string_view key, app::Control kind) const {
        return control_of<W>(key, kind, kind);
    }
    void set_value(const app::Setting& s, QWidget* control, const tess::AnalysisSettings& from);
    void read_value(const app::Setting& s, const QWidget* control, tess::AnalysisSettings& into) const;
    void connect_forgetting(const app::Setting& s, QWidget* control);
    void show_pattern_tip();
    void pattern_changed_by_user();
    void show_dictionary();

    Host& host_;
    const std::vector<app::Setting>& table_;
    std::vector<Made> made_;
    QGroupBox* group_;
    QWidget* advanced_;
    QPushButton* toggle_;
    QPushButton* pattern_choices_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QPushButton* dictionary_button_;
    QLabel* dictionary_line_;
    QPushButton* clear_dictionary_;
    tess::SegmentWordsPtr dictionary_;
    QString dictionary_name_;  // the file it was read from
    bool expanded_ = false;
    bool follows_corpus_ = true;
    bool kept_pattern_ = false;
    bool chinese_listed_ = false;  // whether the corpus held a Chinese text at the last rebuild
    std::string corpus_pattern_;   // the corpus's own pattern at the last rebuild
    std::optional<std::vector<std::string>> term_tokens_;
    std::optional<std::string> collocate_;
};
