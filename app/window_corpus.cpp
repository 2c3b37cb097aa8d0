// The corpus and resource panel: checking and removing texts, subcorpora, vocabulary levels and
// user-defined lists. Every command finishes before it returns.
#include <QPushButton>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <exception>

#include "app/results.h"
#include "app/window.h"
#include "engine/files/levels.h"
#include "engine/files/subcorpora.h"
#include "engine/files/user_items.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"

namespace {

// Changes the loaded texts, the vocabulary levels and the user list at the user's command, and
// brings the panel back in line afterwards. Row i of the corpus list stands for docs[i], so
// commands read check marks by row and call refresh_corpus() once docs or its labels change.
// Commands that alter these resources first call remember(), which is what Back restores. Steps
// that read the user's files run inside reported(), which turns a failure into a message and lets
// the command go on to its end.
std::string native_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Runs a command step that reads the user's files; a failure reaches the user as its sentence.
template <class Body>
bool reported(Window& w, Body body) {
    try {
        // Nothing is rolled back when the body throws: what it changed by then stays changed. A
        // body that must take effect whole has to finish its reading before it assigns.
        body();
        return true;
    } catch (const tess::Error& e) {
        w.error(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so this handler has to stand before the
        // general one.
        w.error("There was not enough memory to read the file.");
    } catch (const std::exception& e) {
        w.error(QString("The file could not be read: %1.").arg(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

}  // namespace

void Window::select_docs(bool on) {
    {
        // Setting a check mark emits a signal for the row. The blocker covers this block only, so
        // the selection change below is announced as usual.
        const QSignalBlocker quiet(corpus);
        for (int i = 0; i < corpus->count(); ++i) corpus->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    if (on)
        corpus->selectAll();
    else
        corpus->clearSelection();
}

void Window::remove_docs() {
    tess::Docs kept;
    int removed = 0;
    const int rows = std::min(corpus->count(), static_cast<int>(docs.size()));
    for (int i = 0; i < rows; ++i) {
        // The check mark decides what goes, not the highlighted selection.
        if (corpus->item(i)->checkState() == Qt::Checked)
            ++removed;
        else
            kept.push_back(docs[static_cast<size_t>(i)]);
    }
    // With nothing checked the command ends here, before it cancels a job or records a step.
    if (removed == 0) return;
    if (job) cancel();
    stop_worker();  // the worker must not keep texts the window no longer has
    // Has to precede the next lines: the snapshot is taken from docs and the current output, which
    // are both about to go.
    remember();
    list_cache.clear();
    docs = std::move(kept);
    drop_output();

    if (docs.empty()) {
        pattern_auto = true;
        query->clear();
        regex->setChecked(false);
        settings_expanded = false;
        select_action("List");
    }
    refresh_corpus();
    status->setText(QString("Removed %1 files").arg(removed));
}

void Window::empty_table() {
    auto* fresh = new Results({}, {}, this);
    // setModel() gives the view a new selection model and leaves the old one to the caller, so the
    // pointer is fetched first and deleted afterwards. The old table model goes last, when the
    // view no longer uses it.
    QItemSelectionModel* old_selection = table->selectionModel();
    table->setModel(fresh);
    delete old_selection;
    delete model;
    model = fresh;
    plot_btn->setEnabled(false);
}

void Window::drop_output() {
    // A null output means there is no result: search_from_list() then ignores clicks, and back()
    // shows an empty table for a snapshot taken in this state.
    output.reset();
    output_action.clear();
    display_docs.clear();
    term_tokens.reset();
    filter->clear();
    empty_table();
    count->setText("Ready");
    note->clear();
    note->hide();
}

void Window::set_group() {
    // Labels are changed in place on documents that a running job was also given, so the two must
    // not overlap.
    if (job) {
        info("Wait for the current task to finish or cancel it first.");
        return;
    }
    if (docs.empty()) {
        info("Load a working corpus first.");
        return;
    }
    const QStringList chosen =
        dialogs.open_files("Set Subcorpora", "Mapping table (*.txt *.tsv);;All Files (*)", false);
    if (chosen.isEmpty()) return;
    remember();  // a table that fails leaves this step behind; Back then changes nothing visible
    reported(*this, [&] {
        const auto [matched, unmatched] = tess::apply_subcorpora(docs, native_path(chosen.front()), "Auto");
        // Check marks are carried across refresh_corpus() by row number, which works because only
        // labels change here, not the order of docs.
        std::vector<Qt::CheckState> states;
        for (int i = 0; i < corpus->count(); ++i) states.push_back(corpus->item(i)->checkState());
        refresh_corpus();
        for (int i = 0; i < corpus->count() && i < static_cast<int>(states.size()); ++i)
            corpus->item(i)->setCheckState(states[static_cast<size_t>(i)]);
        status->setText(QString::fromStdString("Subcorpora set for " + tess::with_thousands(matched) + " texts; " +
                                               tess::with_thousands(unmatched) + " mapping names not found."));
    });
}

void Window::add_levels() {
    const QStringList chosen = dialogs.open_files("Load Vocabulary Lists (one level per file, no header)",
                                                  "List (*.txt *.tsv *.csv *.xlsx)", true);
    if (chosen.isEmpty()) return;
    remember();
    // Levels read before a failing file stay loaded, and the line shows them at once.
    reported(*this, [&] {
        for (const QString& path : chosen) {
            tess::VocabularyLevel level = tess::load_level(native_path(path));
            // The names compared include those added earlier in this loop. Choosing files whose
            // levels are named A, B and A loads the first two and fails on the third.
            for (const auto& loaded : levels)
                if (loaded.name == level.name) throw tess::Error("Duplicate level name: " + level.name);
            levels.push_back(std::move(level));
        }
    });
    refresh_resources();
}

void Window::clear_levels() {
    remember();
    levels.clear();
    refresh_resources();
}

void Window::add_user_lists() {
    const QStringList chosen = dialogs.open_files(
        QString::fromUtf8("Load User Defined List(s) \u2014 one item per line"), "Text lists (*.txt)", true);
    if (chosen.isEmpty()) return;
    reported(*this, [&] {
        std::vector<std::string> paths;
        QStringList names;
        for (const QString& path : chosen) {
            paths.push_back(native_path(path));
            names << QFileInfo(path).fileName();
        }
        std::vector<std::string> items = tess::load_user_items(paths);
        const auto item_count = static_cast<int64_t>(items.size());
        // Recorded only after all files have been read, so a failing file leaves neither a Back
        // step nor a changed list.
        remember();
        user_items = std::move(items);
        // Two files a.txt and b.txt with 5 items together show as "5 items · a.txt, b.txt".
        user_info->setText(QString::fromStdString(tess::with_thousands(item_count)) +
                           QString::fromUtf8(" items \u00B7 ") + names.join(", "));
        collocate.reset();
    });
}

void Window::clear_user_lists() {
    // back() takes the items from the snapshot's settings and the label from its user_info, so
    // both are recorded before they are cleared.
    remember();
    user_items.clear();
    user_info->clear();
}
