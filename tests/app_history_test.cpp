// The Back history and the drill-down, driven through the window's commands with a real worker:
// every step that records a snapshot, undone by Back; Back during a job; the drill-down from a
// list, keyword table, profile and collocation table into concordance lines.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

#include "app/shell_constants.h"
#include "app_harness.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"
#include "engine/text/tokenize.h"

using harness::Harness;
using tess::Cell;

namespace {

// Drives a real Window through its commands and checks that Back brings back what the window
// showed before a step. build_rich_state() fills a window with things that could be lost,
// describe() turns the window into lines of text, and a test compares the lines taken before a
// step with those taken after back(). Runs are asynchronous, so a test that needs a run's rows
// waits with WAIT_JOB before it reads the model. The drill-down tests start from a cell of a
// result table, call search_from_list() and check the query, the settings and the concordance that
// follow. The tests share no window: each builds its own Harness, so its history starts empty.
const QString RETURNED = "Returned to previous step";

// Moves the tree's current item, which the window takes as navigation and records as a step, as
// the "navigation" case shows. Tests that must change the tool without recording a step call
// select_action() instead.
void pick(Window& w, const QString& label) { w.parts().tools.tree()->setCurrentItem(w.parts().tools.item(label)); }

// Keeps an absent list apart from an empty one: no list gives "none", an empty list gives an empty
// string. The brackets make empty items visible, so the items "of", "" and "the" give
// "[of],[],[the]".
QString optional_list(const std::optional<std::vector<std::string>>& list) {
    if (!list) return "none";
    QStringList out;
    for (const auto& s : *list) out << "[" + QString::fromStdString(s) + "]";
    return out.join(",");
}

// Everything Back restores, one "name: value" line each, so that a difference names itself.
QStringList describe(Window& w) {
    QStringList out;
    QStringList corpus;
    // Row i of the list widget is read as the check box of text i, so both must keep the same
    // order. A checked a.txt labelled cats gives "a.txt{cats}+"; an unchecked text, or one without
    // a list item, ends in "-".
    for (size_t i = 0; i < w.parts().corpus.texts().size(); ++i) {
        const auto* item = w.parts().corpus.list()->item(int(i));
        corpus << QString::fromStdString(w.parts().corpus.texts()[i]->name) + "{" +
                      QString::fromStdString(w.parts().corpus.texts()[i]->group) + "}" +
                      (item && item->checkState() == Qt::Checked ? "+" : "-");
    }
    // The number of list rows is written apart from the texts, so a list widget that fell out of
    // step with the corpus shows up as a difference of its own.
    out << "corpus: " + corpus.join(" ") << "corpus list: " + QString::number(w.parts().corpus.list()->count())
        << "corpus info: " + w.parts().corpus.count_line()->text();
    out << "refs: " + harness::names(w.parts().corpus.references()).join(" ");
    QStringList levels;
    for (const auto& l : w.parts().corpus.levels()) levels << QString::fromStdString(l.name);
    out << "levels: " + levels.join(" ") << "resources: " + w.parts().corpus.resources_line()->text();
    out << "user items: " + optional_list(w.parts().corpus.user_items())
        << "user info: " + w.parts().corpus.items_line()->text();
    out << "collocate: " + (w.parts().settings.collocate() ? QString::fromStdString(*w.parts().settings.collocate())
                                                           : QString("none"))
        << "term tokens: " + optional_list(w.parts().settings.term_tokens());
    out << "tool: " + w.current_action() << "list mode: " + QString::number(w.parts().tools.mode()->currentIndex())
        << "heading: " + w.parts().tools.heading()->text();
    // Every setting of the window, as its table lists them.
    const SettingsPanel& settings = w.parts().settings;
    // Going through the table means that a setting added to it is compared without a change here.
    // The key is converted with an explicit length, so it need not end in a null character.
    for (const app::Setting& s : settings.table())
        out << QString::fromUtf8(s.key.data(), qsizetype(s.key.size())) + ": " + settings.shown(s.key);
    out << "pattern auto: " + QString::number(settings.pattern_follows_corpus());
    // isHidden() is asked rather than isVisible(), because the children of a window that was never
    // shown are all invisible, and several of these tests never show theirs.
    out << "expanded: " + QString::number(w.parts().settings.expanded())
        << "settings shown: " + QString::number(!w.parts().settings.group()->isHidden())
        << "settings button: " + w.parts().settings.toggle_button()->text();
    // Addresses are written so that Back has to return the very same table and settings, not equal
    // copies. An address tells two objects apart only while both are alive; a snapshot that shares
    // the output keeps it so. docs is read without a check, so it has to be set even in a window
    // that has no output yet.
    out << "output: " + QString::number(quintptr(w.parts().results.output().table.get()), 16)
        << "output action: " + QString::fromStdString(w.parts().results.output().action)
        << "output settings: " + QString::number(quintptr(w.parts().results.output().settings.get()), 16)
        << "display docs: " + harness::names((*w.parts().results.output().docs)).join(" ");
    QStringList rows;
    // Rows are named by their place in the output, in the order shown, so one line records sorting
    // and filtering together: "4,0,2" means that three rows are left and that the output's fifth
    // row comes first.
    for (const tess::RowRef& row : w.parts().results.model().rows()) {
        // A row's place in the output: a held row by its address, a row cut from its text by its number.
        const tess::Row* held = row.held_row();
        // Both forms count from 0: the difference of two pointers into the table's rows already
        // does, and a rank counts from 1, so one is taken off. The subtraction needs held to point
        // into this output's own rows. Without a table there is nothing to count from, hence "?".
        rows << (w.parts().results.output().table
                     ? QString::number(held ? held - w.parts().results.output().table->rows.data() : *row.rank() - 1)
                     : QString("?"));
    }
    out << "rows: " + rows.join(",") << "columns: " + QString::number(w.parts().results.model().columnCount())
        << "count: " + w.parts().results.count_line()->text()
        << "note: " + w.parts().results.note_line()->text() +
               (w.parts().results.note_line()->isHidden() ? " (hidden)" : "");
    // These are the states of the two controls, not the filter in force. The two can differ before
    // a step but agree after Back, and after_back() makes up for that.
    out << "filter: " + w.parts().results.filter_box()->text()
        << "exclude: " + QString::number(w.parts().results.exclude_box()->isChecked());
    return out;
}

// What describe() gives after Back to a step of build_rich_state's window: everything as it was,
// but the filter box, which shows the filter in force then rather than what was typed there and
// never applied, and the Exclude it was applied with.
QStringList after_back(QStringList before) {
    // The text and the unticked Exclude repeat what build_rich_state() had set when it called
    // apply_filter(), so a change there must be made here too. Lines are replaced in place, which
    // keeps them in the order describe() gives.
    for (QString& line : before) {
        if (line.startsWith("filter: ")) line = "filter: the|sat|on";
        if (line.startsWith("exclude: ")) line = "exclude: 0";
    }
    return before;
}

// Sets the control of `s` to a value other than the one it shows.
void change(SettingsPanel& panel, const app::Setting& s) {
    // A control kind without a case here would leave its setting as it is, and
    // back_restores_every_setting_of_the_table() would then fail on its check that the value
    // differs from the one stepped with.
    switch (s.control) {
    case app::Control::box: panel.box(s.key)->toggle(); break;
    case app::Control::number: {
        QSpinBox* number = panel.number(s.key);
        // At the maximum the value goes down, because a spin box clamps a value above its maximum
        // and nothing would change. Two calls in a row also give two different values: with a
        // maximum M, M - 1 goes to M and then back to M - 1.
        number->setValue(number->value() < number->maximum() ? number->value() + 1 : number->value() - 1);
        break;
    }
    case app::Control::text:
    // Text only grows, so a second call differs from the first as well: "cat" becomes "catx" and
    // then "catxx".
    case app::Control::pattern: panel.text(s.key)->setText(panel.text(s.key)->text() + "x"); break;
    case app::Control::choice: {
        QComboBox* choice = panel.choice(s.key);
        // Wraps from the last entry to the first: of three entries, index 2 gives (2 + 1) % 3 = 0.
        // The box needs at least two entries, since with one the index stays the same and with
        // none the remainder has no value.
        choice->setCurrentIndex((choice->currentIndex() + 1) % choice->count());
        break;
    }
    }
}

// Adds c.txt, without a label, behind the a.txt and b.txt of the small corpus. Tests address the
// texts by index and compare their names in this order, so a new text belongs at the end.
tess::Docs three_texts() {
    auto docs = harness::small_corpus();
    docs.push_back(tess::make_document("c.txt", "", "the bird and the cat sat", "/memory/c.txt"));
    return docs;
}

// A window with a bit of everything: texts with subcorpora and one unchecked, a reference corpus,
// a level, user items, settings changed, a list shown sorted and filtered, text left in the filter
// box, the settings shown and the Collocation tool current.
void build_rich_state(Harness& h, const QTemporaryDir& dir) {
    harness::load(h.w, three_texts());
    // The labels are written straight onto the shared documents, which tells the window nothing,
    // so refresh_corpus() has to follow.
    h.w.parts().corpus.texts()[0]->group = "cats";
    h.w.parts().corpus.texts()[2]->group = "birds";
    h.w.refresh_corpus();
    // The reference corpus shares the document of the second text instead of opening a file of its
    // own.
    h.w.parts().corpus.set_references({h.w.parts().corpus.texts()[1]});
    // files is the answer the next file dialog will get, so it is set just before the command that
    // asks. The level takes its name from the file: A1.txt becomes level "A1".
    h.files = {harness::write_file(dir, "A1.txt", "the\ncat\n")};
    h.w.add_levels();
    h.files = {harness::write_file(dir, "mine.txt", "cat\ndog\nbird\n")};
    h.w.add_user_lists();
    // Has to be ticked before the run. Without it the list would hold just the user items cat, dog
    // and bird, and the filter "the|sat|on" below would match none of them.
    h.w.parts().settings.box("user_exclude")->setChecked(true);
    h.w.parts().settings.number("n")->setValue(1);
    h.run("List");
    WAIT_JOB(h);
    // Sorting needs the finished rows, so it comes after the wait, and it comes before the filter
    // so that the filtered rows start from a sorted list.
    h.w.parts().results.view()->sortByColumn(h.column("Frequency"), Qt::DescendingOrder);
    h.w.parts().results.filter_box()->setText("the|sat|on");
    h.w.apply_filter();
    h.w.parts().results.filter_box()->setText("typed, not applied");
    // Unchecked after the run, so the list shown was made from all three texts while just two are
    // checked now. A restore that confused the output's documents with the checked ones would be
    // noticed.
    h.w.parts().corpus.list()->item(1)->setCheckState(Qt::Unchecked);
    // The current tool now differs from the tool of the table shown, which is still a List. Back
    // must restore the two independently.
    pick(h.w, "Collocation");
    h.w.parts().settings.text("query")->setText("cat");
    h.w.parts().settings.box("case")->setChecked(true);
    // Span, left and right get three different values, so that a value restored into the wrong box
    // does not pass unseen.
    h.w.parts().settings.number("span")->setValue(9);
    h.w.parts().settings.number("left")->setValue(3);
    h.w.parts().settings.number("right")->setValue(4);
    h.w.parts().results.exclude_box()->setChecked(true);
    h.w.toggle_options();
    // The answers and messages of the set-up are dropped, so a dialog that a test did not prepare
    // counts as cancelled and a test can require that its own step gave no message.
    h.files.clear();
    h.messages.clear();
}

// Whether a concordance line has `collocate` among the `left` tokens before its hit or the
// `right` tokens after it, judged from the line's own context cells.
bool holds_collocate(const QString& left_context, const QString& right_context, const QString& collocate, int left,
                     int right) {
    // The context cells are cut into tokens again with the English pattern. The concordance must
    // show at least as many tokens on each side as left and right ask for, or a collocate inside
    // the window could lie outside the cell.
    const tess::RegexPtr token = tess::rx(tess::ENGLISH_PATTERN);
    auto words = [&](const QString& text) {
        QStringList out;
        // A named string, so that the bytes outlive the loop over the spans taken from them.
        const std::string utf8 = text.toStdString();
        for (const auto& span : tess::iter_spans(*token, utf8))
            out << QString::fromUtf8(span.text.data(), qsizetype(span.text.size()));
        return out;
    };
    const QStringList before = words(left_context), after = words(right_context);
    // Takes the last `left` tokens. With 8 tokens and left 5 it starts at index 3; with 3 tokens
    // the difference is -2, and the lower bound of 0 makes it read them all.
    for (qsizetype i = std::max<qsizetype>(0, before.size() - left); i < before.size(); ++i)
        if (before[i].compare(collocate, Qt::CaseInsensitive) == 0) return true;
    // The hit is followed by the first token of this context, so the window is the first `right`
    // tokens, or fewer when the context is shorter.
    for (qsizetype i = 0; i < std::min<qsizetype>(right, after.size()); ++i)
        if (after[i].compare(collocate, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data is no test itself: it
// fills the table of rows for which the slot of the same name is then run, once for each row.
class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    // Each step that records a snapshot records exactly one, and one Back undoes it.
    void every_recording_step_is_undone_by_back_data() {
        // The names are matched by the chain of conditions in the test. A name without a branch
        // there does nothing and fails as a step that changed nothing, except under the prefix
        // "failed", which selects the opposite expectation.
        QTest::addColumn<QString>("step");
        for (const char* step :
             {"navigation", "run", "open files", "open folder", "load reference", "remove some", "remove all",
              "set subcorpora", "failed subcorpora", "load levels", "load user lists", "clear user items",
              "clear levels", "filter", "failed filter", "reset", "resample", "drill-down"})
            QTest::newRow(step) << QString(step);
    }
    void every_recording_step_is_undone_by_back() {
        QFETCH(QString, step);
        QTemporaryDir dir;
        Harness h;
        build_rich_state(h, dir);
        // What the user does just before the step, which no step records.
        if (step == "remove all") h.w.select_docs(true);
        if (step == "filter") h.w.parts().results.filter_box()->setText("the");
        if (step == "failed filter") h.w.parts().results.filter_box()->setText("(unclosed");
        // Taken after the preparations above, so that they belong to the state Back must return
        // to, and before the step, whose changes must all go.
        const QStringList before = describe(h.w);
        const size_t depth = h.w.parts().history.size();
        QDir().mkpath(dir.filePath("folder"));
        const QString extra = harness::write_file(dir, "folder/extra.txt", "a fresh text about a cat");

        if (step == "navigation") pick(h.w, "Keyword");
        // The tool is Collocation and the query "cat" here, so this run is not a repeat of the
        // List that is on show.
        if (step == "run") h.w.run();
        if (step == "open files") h.open({extra});
        if (step == "open folder") {
            h.folder = dir.filePath("folder");
            h.w.add_folder();
        }
        if (step == "load reference") {
            h.files = {extra};
            h.w.add_reference();
        }
        if (step == "remove some") h.w.remove_docs();  // the two checked texts
        if (step == "remove all") h.w.remove_docs();
        // The label file holds a text name, a tab and a label on each line. It moves a.txt from
        // cats to dogs and gives b.txt a first label, so Back must bring back both an old label
        // and an empty one.
        if (step == "set subcorpora") {
            h.files = {harness::write_file(dir, "groups.txt", "a.txt\tdogs\nb.txt\tdogs\n")};
            h.w.set_group();
        }
        // The line "lonely" has no tab, so the file is refused as a whole: a.txt has to keep the
        // label cats although its own line is well formed.
        if (step == "failed subcorpora") {
            h.files = {harness::write_file(dir, "bad.txt", "a.txt\tdogs\nlonely\n")};
            h.w.set_group();
            QCOMPARE(h.warnings().size(), 1);
        }
        if (step == "load levels") {
            h.files = {harness::write_file(dir, "B1.txt", "dog\n")};
            h.w.add_levels();
        }
        if (step == "load user lists") {
            h.files = {harness::write_file(dir, "other.txt", "sat\n")};
            h.w.add_user_lists();
        }
        if (step == "clear user items") h.w.clear_user_lists();
        if (step == "clear levels") h.w.clear_levels();
        if (step == "filter") h.w.apply_filter();
        // The text "(unclosed" opens a group that it never closes, so it is not a valid regular
        // expression. The command warns once and the rows stay as they were.
        if (step == "failed filter") {
            h.w.apply_filter();
            QCOMPARE(h.warnings().size(), 1);
        }
        if (step == "reset") h.w.reset_filter();
        // typed is the answer to the dialog that asks how many rows to keep. One row is fewer than
        // the filtered list shows, so the step has an effect to undo.
        if (step == "resample") {
            h.typed = "1";
            h.w.resample();
        }
        // The row clicked belongs to the List on show while the tree stands on Collocation, so the
        // drill-down has to go by the output's own action and not by the current tool.
        if (step == "drill-down") h.w.search_from_list(h.w.parts().results.model().index(0, 0));
        // Runs, drill-downs and opened texts finish as jobs. Both the description and the depth
        // must be read after the job has ended, or a step recorded late would be missed.
        WAIT_JOB(h);
        if (step.startsWith("failed")) {
            // A step that failed changed nothing, so it leaves nothing for Back to undo.
            QCOMPARE(h.w.parts().history.size(), depth);
            QCOMPARE(describe(h.w), before);
            return;
        }
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        // Guards the comparison after Back: a step that did nothing would pass it without proving
        // anything.
        QVERIFY2(describe(h.w) != before, "the step changed nothing");
        // One step even for a drill-down, which both changes the settings and starts a run.
        QCOMPARE(h.w.parts().history.size(), depth + 1);
        QVERIFY(h.w.parts().frame.back->isEnabled());

        h.w.back();
        QCOMPARE(h.w.parts().history.size(), depth);
        QCOMPARE(describe(h.w), after_back(before));
        QCOMPARE(h.w.parts().frame.status->text(), RETURNED);
        QVERIFY(h.w.parts().frame.back->isEnabled());  // the steps of the set-up are still there
    }

    // All the commands run against a single depth taken at the start, so a failure at the end says
    // that one of them recorded a step but not which. The order matters in places, because a
    // command works on what the ones before it left.
    void steps_that_are_not_undone_record_nothing() {
        QTemporaryDir dir;
        Harness h;
        build_rich_state(h, dir);
        const size_t depth = h.w.parts().history.size();
        h.w.parts().results.view()->sortByColumn(0, Qt::AscendingOrder);
        h.w.select_docs(false);
        h.w.select_docs(true);
        h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Unchecked);
        h.w.parts().settings.text("query")->setText("dog");
        h.w.parts().settings.number("n")->setValue(3);
        h.w.toggle_options();
        h.w.select_action("Vocabulary Levels");
        h.w.parts().tools.mode()->setCurrentIndex(0);
        h.save_as = dir.filePath("out.csv");
        h.w.export_results();
        h.w.chart();
        h.w.context(h.w.parts().results.model().index(0, 0));
        h.w.parts().resource_folder = dir.path();
        h.w.help();
        // Commands that stop before their step: cancelled dialogs, nothing checked to remove.
        h.files.clear();
        h.w.add_files();
        h.w.add_reference();
        h.w.add_levels();
        h.w.add_user_lists();
        h.w.set_group();
        h.folder.clear();
        h.w.add_folder();
        // No answer at all stands for a cancelled dialog, whereas the "0" below is an answer that
        // is turned down. Neither may record a step.
        h.typed.reset();
        h.w.resample();
        h.typed = "0";
        h.w.resample();  // refused
        // Everything has to be unchecked first: with a checked text, remove_docs() would remove it
        // and rightly record a step.
        h.w.select_docs(false);
        h.w.remove_docs();
        QCOMPARE(h.w.parts().history.size(), depth);
        // A finished job shows its rows without a step of its own.
        h.w.select_docs(true);
        h.run("Search", "cat");
        // The step is recorded when the run starts, before there is any result. The same number
        // after the wait shows that the arrival of the rows adds no second one.
        QCOMPARE(h.w.parts().history.size(), depth + 1);
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().history.size(), depth + 1);
    }

    // Each setting of the table: the value a step was taken with comes back with Back, whatever
    // it was changed to after the step ("Segment Chinese into words" stayed as it was changed).
    void back_restores_every_setting_of_the_table() {
        Harness h;
        harness::load(h.w, harness::small_corpus());
        SettingsPanel& panel = h.w.parts().settings;
        // The changes add up: a round starts from the values that earlier rounds left, so later
        // settings are tested in a window that has already moved away from its defaults.
        for (const app::Setting& s : panel.table()) {
            if (!s.restored) continue;
            const QString key = QString::fromUtf8(s.key.data(), qsizetype(s.key.size()));
            change(panel, s);
            const QString stepped = panel.shown(s.key);
            h.w.run();  // the step, with the setting as it is now
            WAIT_JOB(h);
            // Moves the setting away from the value the snapshot holds. Without this, a Back that
            // ignored the setting would pass as well.
            change(panel, s);
            QVERIFY2(panel.shown(s.key) != stepped, qPrintable(key));
            h.w.back();
            // The key stands on both sides so that a failure names the setting.
            QCOMPARE(key + ": " + panel.shown(s.key), key + ": " + stepped);
        }
    }

    void snapshots_share_outputs_rows_and_documents() {
        QTemporaryDir dir;
        Harness h;
        build_rich_state(h, dir);
        // Two snapshots are taken with nothing changed in between, which is what lets the test ask
        // for shared parts. The second is given a label, and it records that label instead of the
        // current action.
        h.w.remember();
        h.w.remember("Keyword");
        // b is read again after another remember() further down, so the test relies on the history
        // leaving its older snapshots in place when it grows.
        const Snapshot& a = h.w.parts().history.at(h.w.parts().history.size() - 2);
        const Snapshot& b = h.w.parts().history.last();
        QCOMPARE(b.action, QString("Keyword"));
        QCOMPARE(a.action, QString("Collocation"));
        QCOMPARE(a.results.output.table, h.w.parts().results.output().table);
        QCOMPARE(a.results.output.settings, h.w.parts().results.output().settings);
        QCOMPARE(*a.results.rows, h.w.parts().results.model().rows());
        QVERIFY(a.results.rows->front() >= h.w.parts().results.output().table->rows.data());  // the output's own rows
        // These are pointers, so equality means one object held by both snapshots and not two
        // lists with the same content.
        QCOMPARE(a.results.rows, b.results.rows);  // an unchanged table is held once
        QCOMPARE(a.corpus.texts, b.corpus.texts);
        QCOMPARE(a.corpus.levels, b.corpus.levels);
        QCOMPARE((*a.corpus.texts)[0], h.w.parts().corpus.texts()[0]);  // the documents themselves, not copies
        // The snapshot keeps the labels in a list of their own because the documents are shared: a
        // new label is written onto the document itself, so the old one would be lost. The empty
        // string is the unlabelled second text.
        QCOMPARE(*a.corpus.groups, (std::vector<std::string>{"cats", "", "birds"}));
        QCOMPARE(*a.corpus.checked, (std::vector<bool>{true, false, true}));
        // The filter in force, not what was typed in the box since, nor the Exclude ticked since.
        QCOMPARE(a.results.filter_text, QString("the|sat|on"));
        QVERIFY(!a.results.exclude);
        QVERIFY(a.settings.expanded);
        QCOMPARE(a.settings.values.get_query(), std::string("cat"));
        QVERIFY(a.settings.values.get_case());
        QCOMPARE(a.settings.values.get_span(), int64_t{9});
        QVERIFY(!a.settings.values.levels);  // held once, in `levels`
        QCOMPARE(a.corpus.levels->front().name, std::string("A1"));
        QCOMPARE(a.corpus.items_line, h.w.parts().corpus.items_line()->text());

        h.w.parts().results.view()->sortByColumn(h.column("Term"), Qt::AscendingOrder);
        h.w.remember();
        QVERIFY(h.w.parts().history.last().results.rows != b.results.rows);  // a new order is a new list
        QCOMPARE(h.w.parts().history.last().results.output.table, b.results.output.table);
    }

    // Stacks two steps that both shorten the rows and takes them back in reverse order: the first
    // Back gives the filtered rows, the second the sorted ones from before the filter.
    void back_after_filter_then_resample() {
        Harness h;
        harness::load(h.w, three_texts());
        h.run("List");
        WAIT_JOB(h);
        h.w.parts().results.view()->sortByColumn(h.column("Term"), Qt::DescendingOrder);
        // A copy of the row list, not a reference into the model, so it still holds the old order
        // when the model has moved on.
        const auto sorted = h.w.parts().results.model().rows();
        h.w.parts().results.filter_box()->setText("t");
        h.w.apply_filter();
        const auto filtered = h.w.parts().results.model().rows();
        // The filter has to drop something, or the state before it and the state after it could
        // not be told apart further down.
        QVERIFY(filtered.size() < sorted.size());
        h.typed = "2";
        h.w.resample();
        QCOMPARE(h.w.parts().results.model().rows().size(), size_t{2});
        h.w.back();
        QCOMPARE(h.w.parts().results.model().rows(), filtered);
        QCOMPARE(h.w.parts().results.filter_box()->text(), QString("t"));
        h.w.back();
        QCOMPARE(h.w.parts().results.model().rows(), sorted);
        QCOMPARE(h.w.parts().results.filter_box()->text(), QString());  // no filter was in force
    }

    void back_during_a_job_cancels_it_and_returns_to_the_state_before() {
        QTemporaryDir dir;
        Harness h;
        build_rich_state(h, dir);
        // A large corpus keeps the job going long enough to be caught in the middle; with the
        // small one the checks of busy() could come too late.
        harness::load(h.w, harness::large_corpus());
        h.w.parts().settings.number("n")->setValue(3);
        h.w.select_action("List");
        h.w.remember();  // the new corpus is the state to come back to
        const QStringList before = describe(h.w);
        const size_t depth = h.w.parts().history.size();
        h.w.run();
        QVERIFY(h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().history.size(), depth + 1);
        // One call does both: it stops the job and takes back the step that the run recorded at
        // its start, so the depth returns to what it was before the run.
        h.w.back();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().history.size(), depth);
        QCOMPARE(describe(h.w), after_back(before));
        QCOMPARE(h.w.parts().frame.status->text(), RETURNED);
        QVERIFY(h.w.parts().frame.run->isEnabled());
        QVERIFY(h.w.parts().jobs.indicator()->isHidden());

        // A worker analysis: the worker goes with it.
        h.w.select_action("Collocation");
        h.w.parts().settings.text("query")->setText("the");
        // Compared without after_back() below, because the Back above has already put the filter
        // in force into the box, and box and filter now agree.
        const QStringList collocation = describe(h.w);
        h.w.run();
        QVERIFY(h.w.parts().jobs.busy() && h.w.parts().jobs.in_worker());
        h.w.back();
        QVERIFY(!h.w.parts().jobs.busy());
        // A pid of -1 means that no worker process is left, so cancelling ended the process and
        // did not just drop its result.
        QCOMPARE(h.w.parts().jobs.worker().pid(), -1);
        QCOMPARE(describe(h.w), collocation);
    }

    // An empty history has two cases: with no job, Back is disabled and a direct call changes
    // nothing; with a job, Back is enabled for the job's sake alone.
    void back_with_nothing_to_go_back_to() {
        Harness h;
        QVERIFY(!h.w.parts().frame.back->isEnabled());
        const QStringList before = describe(h.w);
        h.w.back();
        QCOMPARE(describe(h.w), before);
        QCOMPARE(h.w.parts().frame.status->text(), QString());

        // A job that recorded no step: Back only cancels it.
        harness::load(h.w, harness::large_corpus());
        // Started at the job runner and not through run(), which would record a snapshot. That
        // gives a busy window whose history is empty.
        h.w.parts().jobs.start(AnalysisJob{"List", h.w.parts().corpus.texts(), {}, h.w.cfg()});
        QVERIFY(h.w.parts().jobs.busy());
        QVERIFY(h.w.parts().frame.back->isEnabled());
        h.w.back();
        QVERIFY(!h.w.parts().jobs.busy());
        // The text is that of a cancelled job and not RETURNED, since there was no step to go back
        // to.
        QCOMPARE(h.w.parts().frame.status->text(), QString("Cancelled; previous results retained."));
        QVERIFY(!h.w.parts().frame.back->isEnabled());
        QVERIFY(!h.w.parts().results.output().table);
    }

    void back_is_enabled_exactly_when_it_can_act_and_answers_alt_left() {
        Harness h;
        h.w.show();
        // A keyboard shortcut answers only in an active window, so the window is shown and its
        // activation awaited before any key is sent.
        QApplication::setActiveWindow(&h.w);
        QVERIFY(QTest::qWaitForWindowActive(&h.w));
        harness::load(h.w, harness::small_corpus());
        QVERIFY(!h.w.parts().frame.back->isEnabled());
        h.run("List");
        QVERIFY(h.w.parts().frame.back->isEnabled());
        WAIT_JOB(h);
        QVERIFY(h.w.parts().frame.back->isEnabled());
        QCOMPARE(h.w.parts().history.size(), size_t{1});
        QVERIFY(h.w.parts().frame.back->toolTip().contains("Alt+Left"));

        // A line edit uses the Left key itself to move its cursor, so the shortcut is tried with
        // the focus there.
        h.w.parts().settings.text("query")->setFocus();  // also from a text box
        QTest::keyClick(&h.w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(h.w.parts().history.size(), size_t{0});
        // The one step was taken before any output existed, so going back leaves the window
        // without a table.
        QVERIFY(!h.w.parts().results.output().table);
        QVERIFY(!h.w.parts().frame.back->isEnabled());
        QCOMPARE(h.w.parts().frame.status->text(), RETURNED);

        // Clears the text left by the first Back, so that a second one which wrongly acted would
        // show itself by writing there again.
        h.w.parts().frame.status->clear();
        QTest::keyClick(&h.w, Qt::Key_Left, Qt::AltModifier);  // nothing left: nothing happens
        QCOMPARE(h.w.parts().frame.status->text(), QString());
    }

    void removing_every_text_is_undone_with_labels_checks_and_output() {
        QTemporaryDir dir;
        Harness h;
        build_rich_state(h, dir);
        // Holding the table keeps it alive while the window drops it, so the comparison at the end
        // cannot be met by a new table at a reused address.
        const auto output = h.w.parts().results.output().table;
        const auto shown = h.w.parts().results.model().rows();
        h.w.select_docs(true);
        // Splits the removal into two steps: a.txt and b.txt go first, then c.txt. The first Back
        // therefore gives c.txt alone and the second gives all three.
        h.w.parts().corpus.list()->item(2)->setCheckState(Qt::Unchecked);
        h.w.remove_docs();
        h.w.select_docs(true);
        h.w.remove_docs();
        QVERIFY(h.w.parts().corpus.texts().empty());
        QCOMPARE(h.w.current_action(), QString("List"));
        h.w.back();
        QCOMPARE(harness::names(h.w.parts().corpus.texts()), QStringList{"c.txt"});
        h.w.back();
        QCOMPARE(harness::names(h.w.parts().corpus.texts()), (QStringList{"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(h.w.parts().corpus.texts()[0]->group, std::string("cats"));
        QCOMPARE(h.w.parts().corpus.texts()[2]->group, std::string("birds"));
        QCOMPARE(h.w.parts().corpus.list()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(h.w.parts().corpus.list()->item(1)->checkState(), Qt::Checked);
        // The check marks are those of the moment of the first removal, with c.txt unchecked, and
        // not those build_rich_state() left, where b.txt was the unchecked one.
        QCOMPARE(h.w.parts().corpus.list()->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(h.w.parts().results.output().table, output);
        QCOMPARE(h.w.parts().results.model().rows(), shown);
        QCOMPARE(h.w.current_action(), QString("Collocation"));
        QCOMPARE(h.w.parts().corpus.count_line()->text(), QString("3 files"));
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("%1 rows").arg(shown.size()));
    }

    void back_restores_subcorpus_labels_on_the_same_documents() {
        QTemporaryDir dir;
        Harness h;
        harness::load(h.w, three_texts());
        // Keeps the first document itself. Its label is followed through the test on this one
        // object: empty, "one", "three", back to "one", back to empty. Back has to write labels
        // onto the documents it already has and not replace them.
        const auto first = h.w.parts().corpus.texts()[0];
        h.files = {harness::write_file(dir, "groups.txt", "a.txt\tone\nc.txt\ttwo\n")};
        h.w.set_group();
        h.files = {harness::write_file(dir, "again.txt", "a.txt\tthree\n")};
        h.w.set_group();
        QCOMPARE(first->group, std::string("three"));
        h.w.back();
        QCOMPARE(h.w.parts().corpus.texts()[0], first);
        QCOMPARE(first->group, std::string("one"));
        QCOMPARE(h.w.parts().corpus.texts()[2]->group, std::string("two"));
        h.w.back();
        QCOMPARE(first->group, std::string());
    }

    void navigation_back_returns_to_the_label_left() {
        Harness h;
        pick(h.w, "N-Gram");
        // Changing the mode switches the action from N-Gram's list to the levels but records no
        // step. The history therefore holds two entries after the next pick, one for each move in
        // the tree.
        h.w.parts().tools.mode()->setCurrentIndex(1);
        QCOMPARE(h.w.current_action(), QString("Vocabulary Levels"));
        pick(h.w, "Keyword");
        // The snapshot holds the label of the tree item that was left, not the action "Vocabulary
        // Levels" that was current there.
        QCOMPARE(h.w.parts().history.last().action, QString("N-Gram"));
        h.w.back();
        QCOMPARE(h.w.parts().tools.tree()->currentItem(), h.w.parts().tools.item("N-Gram"));
        QCOMPARE(h.w.parts().tools.mode()->currentIndex(), 0);  // the label names the N-gram mode
        h.w.back();                                             // back to where the window opened
        QCOMPARE(h.w.parts().tools.tree()->currentItem(), h.w.parts().tools.item("List"));
        QVERIFY(h.w.parts().history.empty());

        // A run on "Concordance" is recorded as "Search" and returns to the tool that ran it.
        harness::load(h.w, harness::small_corpus());
        pick(h.w, "Concordance");
        // Picking the tool recorded a step of its own; clearing it leaves the run's snapshot as
        // the only one to return to.
        h.w.parts().history.clear();
        h.w.parts().settings.text("query")->setText("cat");
        h.w.run();
        WAIT_JOB(h);
        h.w.back();
        QCOMPARE(h.w.parts().tools.tree()->currentItem(), h.w.parts().tools.item("Concordance"));
        QCOMPARE(h.w.parts().tools.heading()->text(), QString("Concordance"));
    }

    // The header shows the sort of the rows Back brings back, without sorting them again; rows
    // that were shown unsorted come back without an arrow.
    void back_shows_the_sort_of_the_step_it_restores_data() {
        QTest::addColumn<QString>("header");  // empty: the rows were never sorted
        QTest::addColumn<int>("order");
        QTest::newRow("terms in ascending order") << "Term" << int(Qt::AscendingOrder);
        QTest::newRow("frequencies in descending order") << "Frequency" << int(Qt::DescendingOrder);
        QTest::newRow("rows never sorted") << "" << int(Qt::AscendingOrder);
    }
    void back_shows_the_sort_of_the_step_it_restores() {
        QFETCH(QString, header);
        QFETCH(int, order);
        Harness h;
        harness::load(h.w, three_texts());
        h.run("List");
        WAIT_JOB(h);
        QHeaderView* top = h.w.parts().results.view()->horizontalHeader();
        // -1 is what Qt gives as the sort section of a header without an arrow, so the same number
        // serves as "do not sort" here and as the expected value after Back.
        const int column = header.isEmpty() ? -1 : h.column(header);
        if (column >= 0) h.w.parts().results.view()->sortByColumn(column, Qt::SortOrder(order));
        // Holds the row list as it was shown, so the rows can be compared in their order after the
        // filter has put another list in its place.
        const auto shown = h.w.parts().results.model().shared_rows();
        h.w.parts().results.filter_box()->setText("t");
        h.w.apply_filter();
        QCOMPARE(top->sortIndicatorSection(), -1);  // a filter's rows were never sorted by a click
        h.w.back();
        QCOMPARE(h.w.parts().results.model().rows(), *shown);
        QCOMPARE(top->sortIndicatorSection(), column);
        if (column >= 0) QCOMPARE(int(top->sortIndicatorOrder()), order);

        // A run's step keeps the sort shown when it ran, whatever sort its own table got since.
        h.run("List");
        WAIT_JOB(h);
        h.w.parts().results.view()->sortByColumn(h.column("Range"), Qt::DescendingOrder);
        h.w.back();
        QCOMPARE(top->sortIndicatorSection(), column);
    }

    // The tree shows the tool of the table shown: a drill-down's concordance is "Concordance", the
    // tool it is shown as, not its family, and Back returns the tree to the tool of each step.
    void the_tree_shows_the_tool_of_the_table_shown() {
        Harness h;
        harness::load(h.w, three_texts());
        ToolNavigation& tools = h.w.parts().tools;
        h.run("Collocation", "the");
        WAIT_JOB(h);
        QVERIFY2(h.w.parts().results.model().rowCount() > 0, qPrintable(h.texts().join(" | ")));
        h.w.search_from_list(h.w.parts().results.model().index(0, h.column("Collocate")));
        // The tree moves as soon as the drill-down starts. It is checked again after the wait,
        // because the arrival of the table also sets the tree and must not move it to the Search
        // family.
        QCOMPARE(tools.tree()->currentItem(), tools.item("Concordance"));
        QCOMPARE(tools.heading()->text(), QString("Concordance"));
        WAIT_JOB(h);
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
        QCOMPARE(tools.tree()->currentItem(), tools.item("Concordance"));

        pick(h.w, "Keyword");  // a step of its own, back to the concordance
        h.w.back();
        QCOMPARE(tools.tree()->currentItem(), tools.item("Concordance"));
        h.w.back();  // before the drill-down
        QCOMPARE(tools.tree()->currentItem(), tools.item("Collocation"));
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Collocation"));
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));

        // A run from a family's own item shows its table as the family's first tool; a run from a
        // tool stays on it, as does a tree the user moved elsewhere while the table came.
        struct Case {
            // Shown in the failure messages, because all the cases run in one test function and a
            // bare condition would not tell which one failed.
            const char* name;
            const char* from;  // the item the run starts on
            int mode;          // the List Mode there
            const char* query;
            const char* moved_to;  // the item the user picks while it runs; none when null
            const char* shown;     // the item the tree shows once the table is shown
            int shown_mode;
        };
        const Case cases[] = {
            {"a list run from the List family", "List", 0, "", nullptr, "N-Gram", 0},
            {"a list run from N-Gram", "N-Gram", 0, "", nullptr, "N-Gram", 0},
            {"the levels run from N-Gram", "N-Gram", 1, "", nullptr, "N-Gram", 1},
            {"a search run from the Search family", "Search", 0, "the", nullptr, "Concordance", 0},
            {"a search run from Concordance", "Concordance", 0, "the", nullptr, "Concordance", 0},
            {"a collocation run from Collocation", "Collocation", 0, "the", nullptr, "Collocation", 0},
            {"a list whose user moved to Keyword", "List", 0, "", "Keyword", "Keyword", 0},
        };
        // Set directly, which records no step. The levels case needs a level list that matches
        // words of the texts, or its table would have no rows.
        h.w.parts().corpus.set_levels({{"A1", {{"the", "the"}, {"cat", "cat"}}}});
        for (const Case& c : cases) {
            pick(h.w, c.from);
            // Mode and query are set in every case, even to 0 and to nothing, so that the mode 1
            // of the levels case and the queries of the searches do not carry over into the next.
            tools.mode()->setCurrentIndex(c.mode);
            h.w.parts().settings.text("query")->setText(c.query);
            h.w.run();
            // Has to come before the wait: the case is about a user who leaves while the table is
            // still on its way.
            if (c.moved_to) pick(h.w, c.moved_to);
            WAIT_JOB(h);
            QVERIFY2(h.w.parts().results.model().rowCount() > 0, c.name);
            QVERIFY2(tools.tree()->currentItem() == tools.item(c.shown),
                     qPrintable(QString(c.name) + ": " + tools.current_label()));
            QVERIFY2(tools.mode()->currentIndex() == c.shown_mode, c.name);
            const QString shown_action = QString::fromStdString(h.w.parts().results.output().action);
            // Skipped when the user moved away, since the tree then stands on Keyword while the
            // table shown is a List.
            QVERIFY2(c.moved_to || h.w.current_action() == shown_action,
                     qPrintable(QString(c.name) + ": " + h.w.current_action() + " for " + shown_action));
        }
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
    }

    // --- Drill-down ----------------------------------------------------------------------------

    void drilling_down_from_a_list_gives_one_line_per_occurrence() {
        REQUIRE_CORPUS("inaugural.zip");
        Harness h;
        h.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        // Terms of one, two and three words, each taken from the top, near the top and further
        // down the list, so that both common and rarer terms are counted.
        for (int n : {1, 2, 3}) {
            h.w.parts().settings.number("n")->setValue(n);
            h.run("List");
            WAIT_JOB(h);
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            for (int row : {0, 5, 40}) {
                const QString term = h.cell(row, "Term");
                // The number the list claims for the term. The concordance must have exactly as
                // many lines, so list and search have to agree on what counts as an occurrence.
                const int frequency = h.cell(row, "Frequency").toInt();
                const QStringList list = describe(h.w);
                const size_t depth = h.w.parts().history.size();
                // Anywhere in the row: the frequency cell drills down with the row's term.
                h.w.search_from_list(h.w.parts().results.model().index(row, h.column("Frequency")));
                QCOMPARE(h.w.parts().history.size(), depth + 1);
                QCOMPARE(h.w.current_action(), QString("Search"));
                QCOMPARE(h.w.parts().tools.tree()->currentItem(), h.w.parts().tools.item("Concordance"));
                QCOMPARE(h.w.parts().settings.text("query")->text(), term);
                // Regex must be off so that a term is searched for literally, whatever characters
                // it holds.
                QVERIFY(!h.w.parts().settings.box("regex")->isChecked());
                // The term is also handed on as separate tokens: "of the people" is expected as
                // "[of],[the],[people]".
                QCOMPARE(optional_list(h.w.parts().settings.term_tokens()), "[" + term.split(' ').join("],[") + "]");
                WAIT_JOB(h);
                QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
                QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
                QCOMPARE(h.w.parts().results.model().rowCount(), frequency);
                QCOMPARE(h.w.parts().history.size(), depth + 1);  // the run took no step of its own
                // The flag ties the run to the step already recorded by the drill-down. If it
                // stayed set, it could keep the user's next run from recording a step;
                // which_clicks_drill_down() checks that such a run does record one.
                QVERIFY(!h.w.parts().history.drilled());
                h.w.back();
                QCOMPARE(describe(h.w), list);
            }
        }
    }

    void back_after_a_drill_down_returns_to_the_list_as_displayed() {
        REQUIRE_CORPUS("inaugural.zip");
        QTemporaryDir dir;
        Harness h;
        h.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        h.files = {harness::write_file(dir, "words.txt", "freedom\nliberty\nunion\nthe people\n")};
        h.w.add_user_lists();
        h.run("List");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 4);  // the list holds exactly the user's items
        h.w.parts().results.view()->sortByColumn(h.column("Term"), Qt::AscendingOrder);
        // The filter sees a row as text with tabs between its cells and the rank first. The
        // pattern skips the rank and keeps terms that begin with f, l or u, so "the people" goes
        // and three of the four rows stay.
        h.w.parts().results.filter_box()->setText("^[0-9]+\\t[flu]");
        h.w.apply_filter();
        QCOMPARE(h.w.parts().results.model().rowCount(), 3);
        const QStringList list = describe(h.w);

        // The index holds because the terms were sorted in ascending order before the filter,
        // which keeps their order.
        const int liberty = 1;  // freedom, liberty, union
        QCOMPARE(h.cell(liberty, "Term"), QString("liberty"));
        const int frequency = h.cell(liberty, "Frequency").toInt();
        h.w.search_from_list(h.w.parts().results.model().index(liberty, 0));
        // The user items are put aside, or the search would be a batch over them.
        QVERIFY(h.w.parts().corpus.user_items().empty());
        QCOMPARE(h.w.parts().corpus.items_line()->text(), QString());
        QCOMPARE(h.w.parts().results.filter_box()->text(), QString());
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), frequency);
        QVERIFY(h.headers().contains("Search Term"));
        h.w.back();
        QCOMPARE(describe(h.w), list);
        QCOMPARE(h.w.parts().corpus.user_items().size(), size_t{4});
    }

    void drilling_down_from_a_collocate_keeps_the_lines_that_hold_it() {
        REQUIRE_CORPUS("inaugural.zip");
        Harness h;
        h.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        // The window of 5 and 8 is wider than the span of 3, so a concordance with this span would
        // hide part of the window. The drill-down has to raise the span to the larger side, 8.
        h.w.parts().settings.number("left")->setValue(5);
        h.w.parts().settings.number("right")->setValue(8);
        h.w.parts().settings.number("span")->setValue(3);
        // holds_collocate() ignores case, so the collocation must be counted without Case for the
        // two numbers to agree.
        h.w.parts().settings.box("case")->setChecked(false);
        h.run("Collocation", "freedom");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        const int row = 3;
        const QString collocate = h.cell(row, "Collocate");
        const QStringList table = describe(h.w);

        // The plain concordance of the node, wide enough to judge every line.
        Harness plain;
        plain.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(plain);
        // 15 tokens on each side cover the window of 5 and 8 with room to spare, so each line can
        // be judged from its cells alone.
        plain.w.parts().settings.number("span")->setValue(15);
        plain.run("Search", "freedom");
        WAIT_JOB(plain);
        int expected = 0;
        for (int r = 0; r < plain.w.parts().results.model().rowCount(); ++r)
            expected += holds_collocate(plain.cell(r, "Left Context"), plain.cell(r, "Right Context"), collocate, 5, 8);
        // The collocate has to be in some lines but not in all of them; otherwise a drill-down
        // that gave nothing, or one that ignored the collocate, could pass.
        QVERIFY(expected > 0);
        QVERIFY(expected < plain.w.parts().results.model().rowCount());

        // The score column is clicked, not the collocate itself: in a collocation table any cell
        // stands for its row's collocate.
        h.w.search_from_list(h.w.parts().results.model().index(row, h.column("MI")));
        QCOMPARE(h.w.parts().settings.text("query")->text(), QString("freedom"));
        QCOMPARE(h.w.parts().settings.collocate(), std::optional<std::string>(collocate.toStdString()));
        QCOMPARE(h.w.parts().settings.number("span")->value(), 8);
        QCOMPARE(h.w.parts().settings.number("left")->value(), 5);
        QCOMPARE(h.w.parts().settings.number("right")->value(), 8);
        // The node is a query the user typed and not a term from a list, so no tokens are fixed
        // for it.
        QVERIFY(!h.w.parts().settings.term_tokens());
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        // The right number of lines together with the check of each line below shows that none is
        // missing and none is there without the collocate.
        QCOMPARE(h.w.parts().results.model().rowCount(), expected);
        for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
            QVERIFY2(holds_collocate(h.cell(r, "Left Context"), h.cell(r, "Right Context"), collocate, 5, 8),
                     qPrintable(h.cell(r, "Left Context") + " | " + h.cell(r, "Right Context")));
        h.w.back();
        QCOMPARE(describe(h.w), table);
    }

    // What decides a collocation's tokens and matches comes from the settings it was made with:
    // the node, Regex, Case, the token pattern, the segmentation of Chinese texts and the window.
    void a_collocate_drills_down_as_its_collocation_was_made() {
        Harness h;
        harness::load(h.w, harness::small_corpus());
        h.w.select_docs(false);  // the run stops at once: what the drill-down set stays to be seen
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Collocate", "MI"};
        t->rows = {{Cell{int64_t{1}}, Cell{std::string("sat")}, Cell{2.5}}};
        // These values are given to the output alone and never typed into the panel, so finding
        // them in the controls afterwards shows that the drill-down read the output's settings.
        tess::AnalysisSettings made;
        made.query = "ca.";
        made.regex = true;
        made.case_sensitive = true;
        made.token_pattern = "[a-z]+";
        made.auto_pattern = false;
        made.segment = true;
        made.left = 3;
        made.right = 7;
        h.w.parts().results.show_output({t, "Collocation", std::make_shared<const tess::Docs>(),
                                         std::make_shared<const tess::AnalysisSettings>(made)});
        SettingsPanel& panel = h.w.parts().settings;
        // Smaller than the right side of the window, 7, so it has to grow: the span expected below
        // is the larger of 3 and 7.
        panel.number("span")->setValue(4);
        h.w.search_from_list(h.w.parts().results.model().index(0, 2));
        QCOMPARE(panel.text("query")->text(), QString("ca."));
        QVERIFY(panel.box("regex")->isChecked());
        QVERIFY(panel.box("case")->isChecked());
        QCOMPARE(panel.text("token_pattern")->text(), QString("[a-z]+"));
        QVERIFY(!panel.pattern_follows_corpus());
        QVERIFY(panel.box("segment")->isChecked());
        QCOMPARE(panel.number("left")->value(), 3);
        QCOMPARE(panel.number("right")->value(), 7);
        QCOMPARE(panel.number("span")->value(), 7);
        QCOMPARE(panel.collocate(), std::optional<std::string>("sat"));
        // Asks for the settings of the next run as well, because a control could show the right
        // value without it reaching the analysis.
        const tess::AnalysisSettings next = h.w.cfg();
        QCOMPARE(next.segment, std::optional<bool>(true));
        QCOMPARE(next.token_pattern, std::optional<std::string>("[a-z]+"));
    }

    // The cells hold "v" and their column number, so the expected term tells which column was
    // used: a click on the rank of a list must give "v1", its term. Keyword tables answer on the
    // term column and not on a frequency, profiles on the term or the family but not on the file,
    // lists and collocations on the columns tried here, and the other two tables not at all.
    void which_clicks_drill_down_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("term");  // empty: no drill-down
        const QStringList keyword{"Rank", "Term", "Frequency", "Reference Frequency"};
        const QStringList profile{"Rank", "Subcorpus", "File", "Term", "Level", "Family", "Frequency"};
        const QStringList list{"Rank", "Term", "Frequency"};
        const QStringList colloc{"Rank", "Collocate", "MI"};
        QTest::newRow("keyword term") << "Keyword" << keyword << 1 << "v1";
        QTest::newRow("keyword frequency") << "Keyword" << keyword << 2 << "";
        QTest::newRow("profile term") << "Vocabulary Levels" << profile << 3 << "v3";
        QTest::newRow("profile family") << "Vocabulary Levels" << profile << 5 << "v5";
        QTest::newRow("profile file") << "Vocabulary Levels" << profile << 2 << "";
        QTest::newRow("list rank") << "List" << list << 0 << "v1";
        QTest::newRow("collocation score") << "Collocation" << colloc << 2 << "v1";
        QTest::newRow("batch search") << "Search" << list << 1 << "";
        QTest::newRow("distribution") << "Distribution" << list << 1 << "";
    }
    void which_clicks_drill_down() {
        QFETCH(QString, action);
        QFETCH(QStringList, headers);
        QFETCH(int, column);
        QFETCH(QString, term);
        Harness h;
        harness::load(h.w, harness::small_corpus());
        h.w.select_docs(false);  // the run stops at once: what the drill-down set stays to be seen
        auto t = std::make_shared<tess::ResultTable>();
        tess::Row row;
        for (int c = 0; c < headers.size(); ++c) {
            t->headers.push_back(headers[c].toStdString());
            // The first cell is a number because column 0 is the rank; the others are text that
            // names its own column.
            row.push_back(c == 0 ? Cell{int64_t{1}} : Cell{"v" + std::to_string(c)});
        }
        t->rows = {row};
        h.w.parts().results.show_output({t, action.toStdString()});
        h.w.search_from_list(h.w.parts().results.model().index(0, column));
        if (term.isEmpty()) {
            // A click that does not drill down must leave no trace: no step, no message and the
            // tool still where the window opened.
            QVERIFY(h.w.parts().history.empty());
            QVERIFY(h.messages.empty());
            QCOMPARE(h.w.current_action(), QString("List"));
            return;
        }
        // The step is recorded before the run is tried, so it stands even though the run then
        // stops for lack of a checked text.
        QCOMPARE(h.w.parts().history.size(), size_t{1});
        QCOMPARE(h.w.current_action(), QString("Search"));
        // For a collocation the query is the node, and the clicked row gives the collocate
        // instead, so these two checks do not apply to it.
        if (action != "Collocation") {
            QCOMPARE(h.w.parts().settings.text("query")->text(), term);
            QCOMPARE(optional_list(h.w.parts().settings.term_tokens()), "[" + term + "]");
        }
        // No text is checked: the run says so, and the drill-down's flag does not outlive it.
        QCOMPARE(h.texts(), QStringList{"Import and check at least one working corpus file first."});
        QVERIFY(!h.w.parts().history.drilled());
        h.w.select_docs(true);
        h.w.run();
        // The second step proves that the flag is gone: this ordinary run records its own
        // snapshot.
        QCOMPARE(h.w.parts().history.size(), size_t{2});
        WAIT_JOB(h);
    }

    void a_drilled_term_splits_at_every_single_space() {
        Harness h;
        harness::load(h.w, harness::small_corpus());
        h.w.select_docs(false);
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Term"};
        // The two spaces after "of" are deliberate. Splitting at each single space leaves an empty
        // token between them, so the result has four items and not three.
        t->rows = {{Cell{int64_t{1}}, Cell{std::string("of  the people")}}};
        h.w.parts().results.show_output({t, "List"});
        // This and the next two lines leave over Regex, a user item and a collocate, each of which
        // would change what the search finds. The drill-down from a list must clear all three,
        // while Case and the span set after them must survive.
        h.w.parts().settings.box("regex")->setChecked(true);
        h.w.parts().corpus.set_user_items({"x"});
        h.w.parts().settings.set_drilled(h.w.parts().settings.term_tokens(), "y");
        h.w.parts().settings.box("case")->setChecked(true);
        h.w.parts().settings.number("span")->setValue(4);
        h.w.search_from_list(h.w.parts().results.model().index(0, 1));
        QCOMPARE(optional_list(h.w.parts().settings.term_tokens()), QString("[of],[],[the],[people]"));
        QCOMPARE(h.w.parts().settings.text("query")->text(), QString("of  the people"));
        QVERIFY(!h.w.parts().settings.box("regex")->isChecked());
        QVERIFY(h.w.parts().corpus.user_items().empty());
        QVERIFY(!h.w.parts().settings.collocate());
        QVERIFY(h.w.parts().settings.box("case")->isChecked());  // case, pattern and spans stay
        QCOMPARE(h.w.parts().settings.number("span")->value(), 4);
    }

    void no_drill_down_while_a_job_runs_or_without_an_output() {
        Harness h;
        // With no output the model has no rows, so this index is invalid and the call has to cope
        // with it.
        h.w.search_from_list(h.w.parts().results.model().index(0, 0));
        QVERIFY(h.w.parts().history.empty());
        harness::load(h.w, harness::large_corpus());
        h.run("List");
        WAIT_JOB(h);
        const size_t depth = h.w.parts().history.size();
        h.w.parts().settings.number("n")->setValue(3);
        // The earlier list stays on show while this run works, so there is a valid row to click
        // and only the running job can be the reason for refusing the drill-down.
        h.w.run();
        QVERIFY(h.w.parts().jobs.busy());
        const auto output = h.w.parts().results.output().table;
        h.w.search_from_list(h.w.parts().results.model().index(0, 1));
        QCOMPARE(h.w.parts().history.size(), depth + 1);  // the run's own step only
        QCOMPARE(h.w.current_action(), QString("List"));
        // Stops the job so that the test does not end with an analysis still running.
        h.w.cancel();
    }

    void a_plain_click_drills_down_a_double_click_opens_details_and_a_modified_click_selects() {
        Harness h;
        h.w.show();
        harness::load(h.w, harness::small_corpus());
        h.run("List");
        WAIT_JOB(h);
        // Lets the shown view lay itself out; a rectangle read before that could miss the row the
        // clicks are aimed at.
        QApplication::processEvents();
        auto* view = h.w.parts().results.view()->viewport();
        const QRect second = h.w.parts().results.view()->visualRect(h.w.parts().results.model().index(1, 1));
        // A plain click can drill down only once no second click can follow, so the test waits
        // well past the double-click interval before it concludes that nothing happened.
        const int settle = 3 * QApplication::doubleClickInterval();

        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, second.center());
        QTest::qWait(settle);
        QVERIFY(!h.w.parts().jobs.busy());
        // The one step is that of the List run, so the modified click added none.
        QCOMPARE(h.w.parts().history.size(), size_t{1});
        QCOMPARE(h.w.parts().results.view()->selectionModel()->selectedRows().size(), 1);

        // A double-click is two clicks: the first must not drill down once the second arrives.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, second.center());
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, second.center());
        QTest::qWait(settle);
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.titles(), QStringList{"Result Details"});
        QCOMPARE(h.w.parts().history.size(), size_t{1});

        // Read before the click, because the drill-down replaces the table the term comes from.
        const QString term = h.cell(1, "Term");
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, second.center());
        // Polls until the delayed drill-down has recorded its step, and fails if that takes longer
        // than the settling time.
        QTRY_VERIFY_WITH_TIMEOUT(h.w.parts().history.size() == 2, settle);
        QCOMPARE(h.w.parts().settings.text("query")->text(), term);
        WAIT_JOB(h);
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
    }
};

// Supplies main(), with the application object that the widgets need. The include after it has to
// stay in this source, because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(HistoryTest)
#include "app_history_test.moc"
