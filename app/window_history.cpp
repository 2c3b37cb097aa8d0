// The Back history and the drill-down from a term of a table to its concordance.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>

#include "app/results.h"
#include "app/window.h"
#include "engine/records/format.h"

namespace {

// The cell a click drills down with, or -1 when the click does not drill down.
int drill_column(const std::string& action, const std::vector<std::string>& headers, int clicked) {
    const auto column_of = [&](const char* header) {
        const auto it = std::find(headers.begin(), headers.end(), header);
        return it == headers.end() ? -1 : static_cast<int>(it - headers.begin());
    };
    // The clicked column does not matter here: with headers Rank, Term, Freq a click on Freq (2)
    // still gives 1, the column of Term. A missing header gives -1.
    if (action == "List") return column_of("Term");
    if (action == "Collocation") return column_of("Collocate");
    if (action == "Keyword" || action == "Vocabulary Levels") {
        // The range test comes first because && stops there, before headers is indexed. In these
        // tables a click outside a Term or Family cell gives -1, so it does nothing.
        const bool on_term =
            clicked >= 0 && clicked < static_cast<int>(headers.size()) &&
            (headers[static_cast<size_t>(clicked)] == "Term" || headers[static_cast<size_t>(clicked)] == "Family");
        return on_term ? clicked : -1;
    }
    return -1;
}

// A term split at every single space; two spaces in a row give an empty token.
std::vector<std::string> split_at_spaces(const std::string& term) {
    // For "of", two spaces and "the", the first space at 2 gives "of", the second at 3 gives an
    // empty token, and the rest gives "the".
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = term.find(' '); at != std::string::npos; at = term.find(' ', from)) {
        out.push_back(term.substr(from, at - from));
        from = at + 1;
    }
    // The part after the last space is added even when empty, so the result has one token more
    // than the term has spaces, and an empty term gives one empty token.
    out.push_back(term.substr(from));
    return out;
}

}  // namespace

void Window::remember(const std::optional<QString>& action) {
    // Stands in for the previous snapshot when history is empty, so the calls below need no
    // special case.
    static const Snapshot NONE;
    const Snapshot& earlier = history.empty() ? NONE : history.back();
    Snapshot s;
    s.action = action.value_or(current_action());
    s.cfg = cfg();
    // The levels are recorded separately in s.levels, so the settings need not hold them a second
    // time.
    s.cfg.levels.reset();
    s.out = output;
    s.out_action = output_action;
    s.docs = shared_or_copied(earlier.docs, display_docs);
    s.rows = shared_or_copied(earlier.rows, model->rows);
    s.filter_text = filter->text();
    s.exclude = exclude->isChecked();
    s.expanded = settings_expanded;
    s.corpus = shared_or_copied(earlier.corpus, docs);
    s.refs = shared_or_copied(earlier.refs, refs);
    s.levels = shared_or_copied(earlier.levels, levels);
    // s.corpus refers to the same documents as docs, so a later relabelling would show through it;
    // the labels need a copy of their own.
    std::vector<std::string> groups;
    groups.reserve(docs.size());
    for (const auto& d : docs) groups.push_back(d->group);
    s.groups = shared_or_copied(earlier.groups, groups);
    std::vector<bool> checked;
    for (int i = 0; i < corpus->count(); ++i) checked.push_back(corpus->item(i)->checkState() == Qt::Checked);
    s.checked = shared_or_copied(earlier.checked, checked);
    s.output_cfg = output_cfg;
    s.user_info = user_info->text();
    history.push_back(std::move(s));
    cancel_btn->setEnabled(true);
}

void Window::back() {
    if (job) {
        // A step the job recorded is now the last one: Back goes on to undo it. Saving a project
        // is no step: Back only stops it.
        const bool step = job->purpose != "save";
        cancel();
        if (!step) return;
    }
    if (history.empty()) {
        cancel_btn->setEnabled(false);
        return;
    }
    // Moved out first, because pop_back() destroys the entry it came from.
    const Snapshot s = std::move(history.back());
    history.pop_back();

    user_items = s.cfg.user_items.value_or(std::vector<std::string>{});
    user_exclude->setChecked(s.cfg.get_user_exclude());
    collocate = s.cfg.collocate;
    output_cfg = s.output_cfg;
    user_info->setText(s.user_info);

    // These parts are dereferenced without a test, so a snapshot put into history must have all of
    // them filled in.
    docs = *s.corpus;
    refs = *s.refs;
    levels = *s.levels;
    if (s.project) project.file = *s.project;  // undoing an opened project
    // Labels change in place on the shared documents, so they come back from the snapshot's copy.
    for (size_t i = 0; i < docs.size() && i < s.groups->size(); ++i) docs[i]->group = (*s.groups)[i];
    refresh_corpus();
    for (int i = 0; i < corpus->count() && i < static_cast<int>(s.checked->size()); ++i)
        corpus->item(i)->setCheckState((*s.checked)[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);

    select_action(s.action);

    query->setText(QString::fromStdString(s.cfg.get_query()));
    regex->setChecked(s.cfg.regex.value_or(false));
    case_sensitive->setChecked(s.cfg.get_case());
    term_tokens = s.cfg.term_tokens;  // after "Regex", whose change forgets them
    token_pattern->setText(QString::fromStdString(s.cfg.get_token_pattern()));
    // Set after the pattern's text, so this value stands whatever the change of text did to it.
    pattern_auto = s.cfg.get_auto_pattern();
    n->setValue(static_cast<int>(s.cfg.get_n()));
    span->setValue(static_cast<int>(s.cfg.get_span()));
    left->setValue(static_cast<int>(s.cfg.get_left()));
    right->setValue(static_cast<int>(s.cfg.get_right()));

    output = s.out;
    output_action = s.out_action;
    display_docs = *s.docs;
    filter->setText(s.filter_text);
    exclude->setChecked(s.exclude);
    settings_expanded = s.expanded;
    if (auto* item = nav->currentItem()) change_action(item->text(0));

    if (output) {
        // The snapshot's own rows are shown, not rows worked out again from output, and they come
        // after the filter text is restored so that they have the last word.
        show_rows(*s.rows);
    } else {
        empty_table();
        count->setText("Ready");
        note->clear();
        note->hide();
    }
    cancel_btn->setEnabled(!history.empty());
    status->setText("Returned to previous step");
}

void Window::search_from_list(const QModelIndex& index) {
    // Covers clicks during a job, on an empty table or past the last row.
    if (job || !output || !index.isValid() || index.row() >= static_cast<int>(model->rows.size())) return;
    const int column = drill_column(output_action, model->headers(), index.column());
    // A copy, because the table may change before the term has been used.
    const tess::Row row = model->rows[static_cast<size_t>(index.row())].cells();
    // Rejects -1 as well as a column beyond the end of a shorter row. This happens before
    // remember(), so an ignored click adds no Back step.
    if (column < 0 || column >= static_cast<int>(row.size())) return;

    remember();
    const std::string term = tess::cell_text(row[static_cast<size_t>(column)]);
    const bool from_collocation = output_action == "Collocation";
    // The settings that produced the table, not those the controls show now, which the user may
    // have edited since.
    const tess::AnalysisSettings made_with = *output_cfg;

    select_action("Search");
    query->setText(QString::fromStdString(term));
    regex->setChecked(false);
    // The settings also carry the user list, so it is emptied to leave the clicked term as what is
    // searched.
    user_items.clear();
    user_info->clear();
    collocate.reset();
    if (from_collocation) {
        // The collocation's own node, restricted to lines that hold the collocate within its
        // window, with contexts wide enough to show it.
        query->setText(QString::fromStdString(made_with.get_query()));
        regex->setChecked(made_with.regex.value_or(false));
        case_sensitive->setChecked(made_with.get_case());
        term_tokens = made_with.term_tokens;
        collocate = term;
        left->setValue(static_cast<int>(made_with.get_left()));
        right->setValue(static_cast<int>(made_with.get_right()));
        // With a span of 4, a left window of 5 and a right window of 3, the span becomes 5. A span
        // already wider is kept.
        span->setValue(static_cast<int>(
            std::max({static_cast<int64_t>(span->value()), made_with.get_left(), made_with.get_right()})));
        token_pattern->setText(QString::fromStdString(made_with.get_token_pattern()));
        pattern_auto = made_with.get_auto_pattern();
    } else {
        // A term "New York" gives the tokens "New" and "York". They are set after the change to
        // "Regex" above, which would discard them.
        term_tokens = split_at_spaces(term);
    }
    filter->clear();
    // One click must make one Back step. job is known to be empty here, so run() gets as far as
    // reading and clearing this flag.
    skip_history = true;
    run();
}
