// What the window shows of its own state, so that a table never looks wrong for a reason out of
// sight: the ticks and subcorpora of the texts, the mapping names that matched nothing, the
// states that narrow a search with their controls that clear them, the first steps of an empty
// window, what a running job is doing, Back steps that are never empty, and messages that group
// what failed alike.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QGroupBox>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/first_steps.h"
#include "app/import_failures.h"
#include "app/job_activity.h"
#include "app/query_chips.h"
#include "app/text_list_delegate.h"
#include "app_harness.h"
#include "raw_zip.h"

using harness::Harness;

namespace {

QStringList ticks(Window& w) {
    QStringList out;
    QListWidget* list = w.parts().corpus.list();
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? " +" : " -");
    return out;
}

// The window holding the two small texts, asking nothing of them when it closes.
void holding_small_corpus(Harness& h) {
    h.w.parts().project.ask_about_new_corpora = false;
    harness::load(h.w, harness::small_corpus());
}

}  // namespace

class VisibleStateTest : public QObject {
    Q_OBJECT
private slots:
    // Opening more texts keeps the ticks of the texts listed; the new ones come in ticked, and a
    // reference corpus leaves the ticks alone too.
    void opening_more_texts_keeps_the_ticks() {
        QTemporaryDir dir;
        Harness h;
        h.open({harness::write_file(dir, "a.txt", "one"), harness::write_file(dir, "b.txt", "two"),
                harness::write_file(dir, "c.txt", "three")});
        WAIT_JOB(h);
        h.w.parts().corpus.list()->item(1)->setCheckState(Qt::Unchecked);
        h.open({harness::write_file(dir, "d.txt", "four"), harness::write_file(dir, "a.txt", "one")});
        WAIT_JOB(h);
        QCOMPARE(ticks(h.w), (QStringList{"a.txt +", "b.txt -", "c.txt +", "d.txt +"}));
        h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Unchecked);
        h.files = {harness::write_file(dir, "ref.txt", "reference words")};
        h.w.add_reference();
        WAIT_JOB(h);
        QCOMPARE(ticks(h.w), (QStringList{"a.txt -", "b.txt -", "c.txt +", "d.txt +"}));
        // Back still brings back the ticks of its step, here those before the reference corpus.
        h.w.back();
        QCOMPARE(ticks(h.w), (QStringList{"a.txt -", "b.txt -", "c.txt +", "d.txt +"}));
        h.w.back();
        QCOMPARE(ticks(h.w), (QStringList{"a.txt +", "b.txt -", "c.txt +"}));
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        h.w.parts().project.ask_about_new_corpora = false;
    }

    // Each row shows its text's subcorpus beside its name, drawn in a column of its own, and names
    // it in its tooltip; Set Subcorpora changes what the rows show and names the table's rows that
    // matched no text.
    void the_texts_list_shows_each_subcorpus() {
        QTemporaryDir dir;
        Harness h;
        h.w.show();
        harness::load(h.w, {tess::make_document("a.txt", "early", "one", "/texts/a.txt"),
                            tess::make_document("b.txt", "", "two", "/texts/b.txt")});
        QListWidget* list = h.w.parts().corpus.list();
        QCOMPARE(list->item(0)->data(TextListDelegate::SUBCORPUS_ROLE).toString(), QString("early"));
        QCOMPARE(list->item(0)->toolTip(), QString("/texts/a.txt\nSubcorpus: early"));
        QCOMPARE(list->item(1)->toolTip(), QString("/texts/b.txt"));

        // The subcorpus is drawn right-aligned, apart from the name.
        list->resize(260, 120);
        QImage image(list->viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        const QRect row = list->visualItemRect(list->item(0));
        list->viewport()->render(&image);
        bool right_ink = false;
        for (int x = row.right() - 40; x < row.right() - 2 && !right_ink; ++x)
            for (int y = row.top() + 2; y < row.bottom() - 2 && !right_ink; ++y)
                right_ink = QColor(image.pixel(x, y)).lightness() < 200;
        QVERIFY(right_ink);

        h.files = {harness::write_file(dir, "groups.txt", "a.txt\tcats\nb.txt\tdogs\n")};
        for (int i = 0; i < 23; ++i)
            h.files = {harness::write_file(
                dir, "groups.txt",
                harness::read_file(h.files[0]) + QByteArray("Missing ") + QByteArray::number(i) + ".txt\tnone\n")};
        h.w.set_group();
        QCOMPARE(list->item(0)->data(TextListDelegate::SUBCORPUS_ROLE).toString(), QString("cats"));
        QCOMPARE(list->item(1)->toolTip(), QString("/texts/b.txt\nSubcorpus: dogs"));
        QCOMPARE(h.w.parts().frame.status->text(), QString("Subcorpora set for 2 texts; 23 mapping names not found."));
        QCOMPARE(h.messages.size(), size_t{1});
        QCOMPARE(h.messages[0].icon, QMessageBox::Information);
        const QStringList lines = h.messages[0].text.split('\n');
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines[0], QString("These 23 names of the mapping table match no text:"));
        QCOMPARE(lines[1], QString("Missing 0.txt"));
        QCOMPARE(lines[20], QString("Missing 19.txt"));
        QCOMPARE(lines[21], QString::fromUtf8("\u2026 and 3 more."));

        h.files = {harness::write_file(dir, "one.txt", "a.txt\tx\nz.txt\ty\n")};
        h.w.set_group();
        QCOMPARE(h.messages.back().text, QString("This name of the mapping table matches no text:\nz.txt"));
        h.files = {harness::write_file(dir, "all.txt", "a.txt\tx\nb.txt\ty\n")};
        const size_t before = h.messages.size();
        h.w.set_group();
        QCOMPARE(h.messages.size(), before);  // everything matched: nothing to say beyond the status
    }

    // A step that fails changes nothing, so it leaves nothing for Back to stop at: each case
    // starts from a window with a list shown and one step behind it.
    void failed_steps_leave_no_back_step() {
        struct Case {
            const char* name;
            std::function<void(Harness&, QTemporaryDir&)> fail;
            const char* says;  // the start of the one message the user reads; empty: none
        };
        const std::vector<Case> cases = {
            {"a refused filter",
             [](Harness& h, QTemporaryDir&) {
                 // Counted from 1, in the user's own text.
                 h.w.parts().results.filter_box()->setText("un)closed");
                 h.w.apply_filter();
             },
             "The regular expression is not valid at position 3: unmatched closing parenthesis."},
            {"Keyword without a reference corpus", [](Harness& h, QTemporaryDir&) { h.run("Keyword"); },
             "Keyword compares the checked texts with a reference corpus: load one with"},
            {"an analysis that fails",
             [](Harness& h, QTemporaryDir&) {
                 h.run("Search", "");
                 WAIT_JOB(h);
             },
             "Enter a search query."},
            {"a project that cannot be opened",
             [](Harness& h, QTemporaryDir& dir) {
                 h.open_as = harness::write_file(dir, "broken.tessarow", "{\"format\": \"Another Program\"}");
                 h.w.open_project();
                 WAIT_JOB(h);
             },
             "Unsupported Tessarow 2 corpus project."},
            {"an opening that finds no text",
             [](Harness& h, QTemporaryDir& dir) {
                 h.open({harness::write_file(dir, "binary.txt", QByteArray("\0\0\0\0", 4))});
                 WAIT_JOB(h);
             },
             "These files could not be imported: \nbinary.txt: "},
            {"a mapping table that is malformed",
             [](Harness& h, QTemporaryDir& dir) {
                 h.files = {harness::write_file(dir, "bad.txt", "a.txt\tdogs\nlonely\n")};
                 h.w.set_group();
             },
             "Line 2: expected filename and subcorpus separated by a tab."},
            {"vocabulary lists whose first file fails",
             [](Harness& h, QTemporaryDir& dir) {
                 h.files = {dir.filePath("absent.txt")};
                 h.w.add_levels();
             },
             "Cannot read "},
            {"a run that Remove cancels",
             [](Harness& h, QTemporaryDir&) {
                 harness::load(h.w, harness::large_corpus());
                 h.w.parts().settings.number("n")->setValue(3);
                 h.run("List");
                 QVERIFY(h.w.parts().jobs.busy());
                 h.w.parts().corpus.select_all(false);
                 h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Checked);
                 const size_t steps = h.w.parts().history.size();
                 h.w.remove_docs();  // cancels the run: its step goes, Remove's own comes
                 QCOMPARE(h.w.parts().history.size(), steps);
                 h.w.back();  // undoes the removal, then nothing of the run is left to undo
             },
             ""},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            Harness h;
            holding_small_corpus(h);
            h.run("List");
            WAIT_JOB(h);
            QCOMPARE(h.w.parts().history.size(), size_t{1});
            c.fail(h, dir);
            QVERIFY2(!h.w.parts().jobs.busy(), c.name);
            if (*c.says) {
                QVERIFY2(h.messages.size() == 1, qPrintable(QString(c.name) + ": " + h.texts().join(" | ")));
                QVERIFY2(h.messages[0].text.startsWith(c.says),
                         qPrintable(QString(c.name) + ": " + h.messages[0].text));
            } else {
                QVERIFY2(h.messages.empty(), qPrintable(QString(c.name) + ": " + h.texts().join(" | ")));
            }
            QVERIFY2(h.w.parts().history.size() == 1,
                     qPrintable(QString("%1: %2 steps").arg(c.name).arg(h.w.parts().history.size())));
            QVERIFY2(h.w.parts().frame.back->isEnabled(), c.name);
        }
    }

    // A job that ends in a failure says so in the status line before its message is up, so that
    // the line never reads as running behind a message that says the job is over.
    void the_status_is_final_while_a_failure_is_told() {
        struct Case {
            const char* name;
            std::function<void(Harness&, QTemporaryDir&)> fail;
            QString status;  // what the status line reads while the message is up
        };
        const std::vector<Case> cases = {
            {"an analysis that fails", [](Harness& h, QTemporaryDir&) { h.run("Search", ""); },
             "Task failed; check the settings."},
            {"an opening whose files fail",
             [](Harness& h, QTemporaryDir& dir) {
                 h.open({harness::write_file(dir, "binary.txt", QByteArray("\0\0\0\0", 4)),
                         harness::write_file(dir, "fine.txt", "sound words")});
             },
             "3 texts loaded"},
            {"a project that cannot be opened",
             [](Harness& h, QTemporaryDir& dir) {
                 h.open_as = harness::write_file(dir, "broken.tessarow", "{\"format\": \"Another Program\"}");
                 h.w.open_project();
             },
             "The project was not opened; the texts are as they were."},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            Harness h;
            holding_small_corpus(h);
            QStringList seen;
            const auto record = h.w.dialogs.message;
            h.w.dialogs.message = [&](QMessageBox::Icon icon, const QString& title, const QString& text) {
                seen << h.w.parts().frame.status->text();
                record(icon, title, text);
            };
            c.fail(h, dir);
            WAIT_JOB(h);
            QVERIFY2(seen.size() == 1, qPrintable(QString(c.name) + ": " + h.texts().join(" | ")));
            QVERIFY2(seen[0] == c.status, qPrintable(QString(c.name) + ": " + seen[0]));
        }
    }

    // The filter box shows the filter in force: after Reset Results none, after Back the one of
    // that step, and a new table starts without one; what was typed and never applied is no
    // filter in force.
    void the_filter_box_shows_the_filter_in_force() {
        Harness h;
        harness::load(h.w, harness::small_corpus());
        h.run("List");
        WAIT_JOB(h);
        QLineEdit* box = h.w.parts().results.filter_box();
        box->setText("^1\t");
        h.w.apply_filter();
        box->setText("a");
        h.w.parts().results.exclude_box()->setChecked(true);
        h.w.apply_filter();
        box->setText("typed only");
        h.w.reset_filter();
        QCOMPARE(box->text(), QString());
        QCOMPARE(h.w.parts().results.filter_in_force().text, QString());
        h.w.back();  // before Reset: the second filter
        QCOMPARE(box->text(), QString("a"));
        QVERIFY(h.w.parts().results.exclude_box()->isChecked());
        h.w.back();  // before the second filter: the first
        QCOMPARE(box->text(), QString("^1\t"));
        QVERIFY(!h.w.parts().results.exclude_box()->isChecked());
        h.w.back();  // before the first filter: none
        QCOMPARE(box->text(), QString());
        box->setText("typed only");
        h.run("Search", "cat");
        WAIT_JOB(h);
        QCOMPARE(box->text(), QString());
    }

    // What the status line says of each kind of job: its count, then once the count is full the
    // step that runs, and while a worker's answer arrives that it arrives.
    void progress_texts_of_each_job_kind_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("texts");  // 120 of 3,000 counted, all counted, receiving
        const QString worker = QString::fromUtf8("Processing locally\u2026 Back returns to the previous step");
        QTest::newRow("open texts") << "open"
                                    << QStringList{QString::fromUtf8("Loading texts\u2026 (120 of 3,000 files)"),
                                                   QString::fromUtf8(
                                                       "Loading texts\u2026 (gathering the texts of 3,000 files)"),
                                                   QString::fromUtf8("Loading texts\u2026 (receiving the table)")};
        QTest::newRow("List") << "List"
                              << QStringList{
                                     QString::fromUtf8("Generating List\u2026 (120 of 3,000 texts)"),
                                     QString::fromUtf8("Generating List\u2026 (building the table of 3,000 texts)"),
                                     QString::fromUtf8("Generating List\u2026 (receiving the table)")};
        QTest::newRow("Search") << "Search"
                                << QStringList{worker + " (120 of 3,000 texts)",
                                               worker + " (building the table of 3,000 texts)",
                                               worker + " (receiving the table)"};
        QTest::newRow("Collocation") << "Collocation"
                                     << QStringList{worker + " (120 of 3,000 texts)",
                                                    worker + " (scoring the collocates of 3,000 texts)",
                                                    worker + " (receiving the table)"};
        QTest::newRow("Keyword") << "Keyword"
                                 << QStringList{worker + " (120 of 3,000 texts)",
                                                worker + " (scoring the keywords of 3,000 texts)",
                                                worker + " (receiving the table)"};
        QTest::newRow("Vocabulary Levels")
            << "Vocabulary Levels"
            << QStringList{worker + " (120 of 3,000 texts)", worker + " (building the profiles of 3,000 texts)",
                           worker + " (receiving the table)"};
        QTest::newRow("open project") << "open project"
                                      << QStringList{QString::fromUtf8("Opening project\u2026"),
                                                     QString::fromUtf8("Opening project\u2026"),
                                                     QString::fromUtf8("Opening project\u2026 (receiving the table)")};
        QTest::newRow("save project") << "save project"
                                      << QStringList{QString::fromUtf8("Saving project\u2026"),
                                                     QString::fromUtf8("Saving project\u2026"),
                                                     QString::fromUtf8("Saving project\u2026 (receiving the table)")};
    }
    void progress_texts_of_each_job_kind() {
        QFETCH(QString, job);
        QFETCH(QStringList, texts);
        JobRequest request = AnalysisJob{job.toStdString(), {}, {}, {}};
        if (job == "open") request = OpenTexts{};
        if (job.endsWith("project")) {
            auto task = std::make_shared<ProjectTask>();
            task->save = job.startsWith("save");
            request = ProjectJob{task};
        }
        const JobActivity activity = activity_of(request);
        QCOMPARE(progress_text(activity, 120, 3000, JobPhase::counting), texts[0]);
        QCOMPARE(progress_text(activity, 3000, 3000, JobPhase::finishing), texts[1]);
        QCOMPARE(progress_text(activity, 3000, 3000, JobPhase::receiving), texts[2]);
        QCOMPARE(progress_text(activity, 0, 0, JobPhase::counting), activity.activity);  // nothing counted yet
    }

    // While a job runs and no table is shown, the row count never reads "Ready".
    void no_ready_while_a_job_runs() {
        Harness h;
        harness::load(h.w, harness::large_corpus());
        h.w.parts().settings.number("n")->setValue(3);
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("Ready"));
        h.run("List");
        QVERIFY(h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().results.count_line()->text(), QString::fromUtf8("Working\u2026"));
        h.w.cancel();
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("Ready"));
        h.w.parts().settings.number("n")->setValue(1);
        harness::load(h.w, harness::small_corpus());
        h.run("List");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("10 rows"));
    }

    // Failures of one kind in one archive, or among the files outside archives, are said once
    // with their count and the first names; each line names its archive and its member.
    void failures_alike_are_grouped() {
        const std::string shared =
            ": Its data is shared with another entry of the archive, as only a damaged or hostile archive has it, so "
            "it was not read.";
        std::vector<std::string> lines;
        lines.push_back("a.txt: No such file or directory.");
        for (int i = 0; i < 200; ++i) lines.push_back("bomb.zip: e" + std::to_string(i) + ".txt" + shared);
        lines.push_back("b.txt: No such file or directory.");
        lines.push_back("other.zip: x.txt" + shared);  // another archive: a group of its own
        lines.push_back("bomb.zip: Its directory cannot be read.");
        lines.push_back("An empty path names no file.");
        lines.push_back("c.txt: No such file or directory.");
        lines.push_back("Bomb.ZIP: a: b.txt: It is encrypted, and encrypted members cannot be imported.");
        const std::vector<app::FailureLine> grouped = app::grouped_failures(lines);
        QStringList texts;
        size_t failures = 0;
        for (const auto& line : grouped) {
            texts << line.text;
            failures += line.failures;
        }
        QCOMPARE(texts,
                 (QStringList{
                     "3 files (a.txt, b.txt, c.txt): No such file or directory.",
                     "200 entries of bomb.zip (e0.txt, e1.txt, e2.txt and 197 more)" + QString::fromStdString(shared),
                     "other.zip: x.txt" + QString::fromStdString(shared),
                     "bomb.zip: Its directory cannot be read.",
                     "An empty path names no file.",
                     "Bomb.ZIP: a: b.txt: It is encrypted, and encrypted members cannot be imported.",
                 }));
        QCOMPARE(failures, lines.size());  // every failure is still told of

        // Through an import: a hostile archive beside a sound text.
        QTemporaryDir dir;
        testing_support::RawZip zip;
        zip.members.push_back({"data.txt", std::string(1024, 'w')});
        for (int i = 0; i < 200; ++i) zip.entries.push_back({"e" + std::to_string(i) + ".txt", 0});
        Harness h;
        h.open({harness::write_file(dir, "bomb.zip", QByteArray::fromStdString(testing_support::raw_zip_bytes(zip))),
                harness::write_file(dir, "fine.txt", "sound words")});
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().corpus.texts().size(), size_t{1});
        QCOMPARE(h.warnings(),
                 QStringList{"These files could not be imported: \n200 entries of bomb.zip (e0.txt, e1.txt, "
                             "e2.txt and 197 more)" +
                             QString::fromStdString(shared)});
        QCOMPARE(app::failure_lines(std::vector<std::string>(40, "x: y."), 1),
                 QString("40 files (x, x, x and 37 more): y."));
        h.w.parts().project.ask_about_new_corpora = false;
    }

    // Each state that narrows a search beyond the query typed shows as a chip under the query, with
    // a button that clears it: the user items of a batch search (or of a list), the collocate of a
    // collocate's drill-down, the exact term of a list's drill-down. Editing the query clears the
    // last two, as it always did.
    void the_states_that_narrow_a_search_show_under_the_query() {
        QTemporaryDir dir;
        Harness h;
        h.w.show();
        h.w.parts().project.ask_about_new_corpora = false;
        harness::load(h.w, {tess::make_document("a.txt", "", "the cat sat on the mat near the press", "/m/a.txt"),
                            tess::make_document("b.txt", "", "a free press and the cat", "/m/b.txt"),
                            tess::make_document("c.txt", "", "freedom of the press is freedom", "/m/c.txt")});
        QueryChips& chips = *h.w.parts().frame.chips;
        h.w.select_action("Search");
        QVERIFY(!chips.isVisible());

        h.files = {harness::write_file(dir, "items.txt", "cat\nmat\npress\nfree\nnear\n")};
        h.w.add_user_lists();
        QVERIFY(chips.shown(QueryChips::items));
        QCOMPARE(chips.text(QueryChips::items),
                 QString("Batch search over 5 items from items.txt, each as whole tokens"));
        QVERIFY(chips.isVisible());
        h.w.select_action("List");
        QCOMPARE(chips.text(QueryChips::items), QString("List of only 5 items from items.txt"));
        h.w.parts().settings.box("user_exclude")->setChecked(true);
        QCOMPARE(chips.text(QueryChips::items), QString("List without 5 items from items.txt"));
        h.w.parts().settings.box("user_exclude")->setChecked(false);
        h.w.select_action("Keyword");  // which does not use them
        QVERIFY(!chips.shown(QueryChips::items));
        h.w.select_action("Search");
        const size_t steps = h.w.parts().history.size();
        chips.clear_button(QueryChips::items)->click();
        QVERIFY(h.w.parts().corpus.user_items().empty());
        QVERIFY(!chips.shown(QueryChips::items));
        QVERIFY(!chips.isVisible());
        QCOMPARE(h.w.parts().history.size(), steps + 1);  // a step, as "Clear" is
        h.w.back();
        QCOMPARE(chips.text(QueryChips::items),
                 QString("Batch search over 5 items from items.txt, each as whole tokens"));
        h.w.clear_user_lists();

        // A list's term: matched as whole tokens, which the typed query is not.
        h.run("List");
        WAIT_JOB(h);
        const int press = h.row_with("Term", "press");
        QVERIFY(press >= 0);
        h.w.search_from_list(h.w.parts().results.model().index(press, 1));
        WAIT_JOB(h);
        QVERIFY(chips.shown(QueryChips::term));
        QCOMPARE(chips.text(QueryChips::term), QString("Exact term from the list"));
        QVERIFY(!chips.shown(QueryChips::collocate));
        chips.clear_button(QueryChips::term)->click();
        QVERIFY(!h.w.parts().settings.term_tokens());
        QVERIFY(!chips.shown(QueryChips::term));

        // A collocate's drill-down keeps later runs to the lines that hold it, until cleared.
        h.w.parts().settings.number("left")->setValue(3);
        h.w.parts().settings.number("right")->setValue(3);
        h.run("Collocation", "press");
        WAIT_JOB(h);
        const int the = h.row_with("Collocate", "the");
        QVERIFY(the >= 0);
        h.w.search_from_list(h.w.parts().results.model().index(the, 0));
        WAIT_JOB(h);
        QCOMPARE(chips.text(QueryChips::collocate), QString("Only lines with \"the\" within 3 tokens"));
        const int restricted = h.w.parts().results.model().rowCount();
        h.w.run();  // Run again: still restricted, and the chip still says so
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), restricted);
        QVERIFY(chips.shown(QueryChips::collocate));
        h.w.parts().settings.number("right")->setValue(5);
        QCOMPARE(chips.text(QueryChips::collocate),
                 QString("Only lines with \"the\" within 3 tokens before or 5 after"));
        h.w.parts().settings.number("left")->setValue(0);
        QCOMPARE(chips.text(QueryChips::collocate), QString("Only lines with \"the\" within 5 tokens after"));
        chips.clear_button(QueryChips::collocate)->click();
        QVERIFY(!h.w.parts().settings.collocate());
        h.w.run();
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 3);  // every "press"

        // Editing the query forgets both, as it did.
        h.w.parts().settings.set_drilled(std::vector<std::string>{"press"}, std::string("the"));
        h.w.guard([] {});  // the window shows what a command left
        QVERIFY(chips.shown(QueryChips::term) && chips.shown(QueryChips::collocate));
        QTest::keyClick(h.w.parts().settings.text("query"), Qt::Key_S);
        QVERIFY(!chips.isVisible());
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
    }

    // A drill-down searches for its term alone, setting the loaded user list aside; a chip says so
    // while it is aside, and its button takes the list back into use for the next run, as a step
    // that Back undoes. Loading or clearing lists ends what was set aside.
    void a_drill_down_says_it_set_the_user_list_aside() {
        QTemporaryDir dir;
        Harness h;
        h.w.show();
        harness::load(h.w, {tess::make_document("a.txt", "", "the cat sat on the mat near the press", "/m/a.txt"),
                            tess::make_document("b.txt", "", "a free press and the cat", "/m/b.txt"),
                            tess::make_document("c.txt", "", "freedom of the press is freedom", "/m/c.txt")});
        QueryChips& chips = *h.w.parts().frame.chips;
        CorpusPanel& corpus = h.w.parts().corpus;
        h.files = {harness::write_file(dir, "items.txt", "cat\nmat\npress\nfree\nnear\n")};
        h.w.add_user_lists();
        h.run("List");
        WAIT_JOB(h);
        QCOMPARE(chips.text(QueryChips::items), QString("List of only 5 items from items.txt"));
        QVERIFY(!chips.shown(QueryChips::aside));
        const size_t before_drill = h.w.parts().history.size();
        h.w.search_from_list(h.w.parts().results.model().index(h.row_with("Term", "press"), 1));
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 3);  // the term alone, not a batch
        QVERIFY(corpus.user_items().empty());
        QVERIFY(!chips.shown(QueryChips::items));
        QVERIFY(chips.shown(QueryChips::aside));
        QCOMPARE(chips.text(QueryChips::aside),
                 QString("User list of 5 items from items.txt set aside for this drill-down"));
        QVERIFY(chips.shown(QueryChips::term));
        h.w.run();  // Run again: still the term alone, and still said
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 3);
        QVERIFY(chips.shown(QueryChips::aside));

        const size_t steps = h.w.parts().history.size();
        chips.clear_button(QueryChips::aside)->click();
        QCOMPARE(corpus.user_items().size(), size_t(5));
        QCOMPARE(corpus.item_files(), QStringList{"items.txt"});
        QCOMPARE(corpus.items_line()->text(), QString::fromUtf8("5 items \u00B7 items.txt"));
        QVERIFY(!chips.shown(QueryChips::aside));
        QVERIFY(!chips.shown(QueryChips::term));  // a batch is the whole search
        QCOMPARE(chips.text(QueryChips::items),
                 QString("Batch search over 5 items from items.txt, each as whole tokens"));
        QCOMPARE(h.w.parts().history.size(), steps + 1);
        h.w.run();
        WAIT_JOB(h);
        QStringList found;
        for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
            if (const QString term = h.cell(r, "Search Term"); !found.contains(term)) found << term;
        found.sort();
        QCOMPARE(found, (QStringList{"cat", "free", "mat", "near", "press"}));  // not "freedom"

        h.w.back();  // the batch run
        h.w.back();  // taking the list back
        QVERIFY(corpus.user_items().empty());
        QCOMPARE(chips.text(QueryChips::aside),
                 QString("User list of 5 items from items.txt set aside for this drill-down"));
        while (h.w.parts().history.size() > before_drill) h.w.back();  // before the drill-down
        QCOMPARE(corpus.user_items().size(), size_t(5));
        QVERIFY(corpus.items_aside().empty());
        QVERIFY(!chips.shown(QueryChips::aside));
        QCOMPARE(chips.text(QueryChips::items), QString("List of only 5 items from items.txt"));

        // Clearing the lists, or loading others, leaves nothing aside to take back.
        for (const QString how : {"Clear", "Load"}) {
            h.run("List");
            WAIT_JOB(h);
            h.w.search_from_list(h.w.parts().results.model().index(h.row_with("Term", "cat"), 1));
            WAIT_JOB(h);
            QVERIFY2(chips.shown(QueryChips::aside), qPrintable(how));
            if (how == "Clear") {
                h.w.clear_user_lists();
                QVERIFY2(corpus.user_items().empty(), qPrintable(how));
            } else {
                h.files = {harness::write_file(dir, "one.txt", "mat\n")};
                h.w.add_user_lists();
                QCOMPARE(chips.text(QueryChips::items),
                         QString("Batch search over 1 item from one.txt, as whole tokens"));
            }
            QVERIFY2(corpus.items_aside().empty(), qPrintable(how));
            QVERIFY2(!chips.shown(QueryChips::aside), qPrintable(how));
            if (how == "Clear") {
                h.files = {harness::write_file(dir, "items.txt", "cat\nmat\npress\nfree\nnear\n")};
                h.w.add_user_lists();
            }
        }
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
    }

    // On the inaugural addresses each count that differs from another has its reason in sight:
    // "freedom" typed with a list of five items loaded is a batch over the five, and says so; a
    // list's drill-down into "freedom" finds the whole token only (188, not the 189 that count
    // "freedom-loving" too), and says so; a collocate's drill-down keeps Run again to its lines,
    // and says so. Once each chip is cleared the typed query counts what it always did.
    void each_count_on_a_real_corpus_has_its_reason_in_sight() {
        REQUIRE_CORPUS("inaugural.zip");
        QTemporaryDir dir;
        Harness h;
        h.w.show();
        h.w.parts().project.ask_about_new_corpora = false;
        h.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        QueryChips& chips = *h.w.parts().frame.chips;
        // The lines of `query`; -1 when the search did not end in time.
        const auto lines_of = [&h](const QString& query) {
            h.run("Search", query);
            if (!QTest::qWaitFor([&h] { return !h.w.parts().jobs.busy(); }, harness::WAIT_MS)) return -1;
            return h.w.parts().results.model().rowCount();
        };
        const int freedom = lines_of("freedom");
        QCOMPARE(freedom, 189);

        h.files = {harness::write_file(dir, "items.txt", "freedom\nliberty\npeace\njustice\nwar\n")};
        h.w.add_user_lists();
        const int batch = lines_of("freedom");
        QVERIFY2(batch > freedom, qPrintable(QString::number(batch)));
        QStringList found;  // what the lines hold, whatever was typed
        for (int r = 0; r < batch; ++r) {
            const QString term = h.cell(r, "Search Term").toLower();
            if (!found.contains(term)) found << term;
        }
        found.sort();
        QCOMPARE(found, (QStringList{"freedom", "justice", "liberty", "peace", "war"}));
        QCOMPARE(chips.text(QueryChips::items),
                 QString("Batch search over 5 items from items.txt, each as whole tokens"));
        chips.clear_button(QueryChips::items)->click();
        QCOMPARE(lines_of("freedom"), freedom);

        h.run("List");
        WAIT_JOB(h);
        h.w.search_from_list(h.w.parts().results.model().index(h.row_with("Term", "freedom"), 1));
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 188);
        QCOMPARE(chips.text(QueryChips::term), QString("Exact term from the list"));
        chips.clear_button(QueryChips::term)->click();
        h.w.run();
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), freedom);

        h.run("Collocation", "freedom");
        WAIT_JOB(h);
        h.w.search_from_list(h.w.parts().results.model().index(h.row_with("Collocate", "press"), 1));
        WAIT_JOB(h);
        const int with_press = h.w.parts().results.model().rowCount();
        QVERIFY(with_press > 0 && with_press < freedom);
        QCOMPARE(chips.text(QueryChips::collocate), QString("Only lines with \"press\" within 5 tokens"));
        h.w.run();  // Run again
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), with_press);
        chips.clear_button(QueryChips::collocate)->click();
        h.w.run();
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), freedom);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
    }

    // An empty window shows the first steps where the table stands: open texts, a folder, or the
    // sample texts the program ships, then a tool. The sample opens; once texts are there the
    // table takes the page's place, and it comes back when every text is removed.
    void an_empty_window_shows_the_first_steps() {
        Harness h;
        const Frame& frame = h.w.parts().frame;
        QCOMPARE(frame.table_area->currentWidget(), static_cast<QWidget*>(frame.first_steps));
        const QString text = frame.first_steps->text();
        for (const char* says : {"Open", "folder", "sample texts", "Tools", "Run"}) QVERIFY2(text.contains(says), says);
        QCOMPARE(frame.first_steps->files_button()->text(), QString("Open Files"));
        QCOMPARE(frame.first_steps->folder_button()->text(), QString("Open Folder"));
        QCOMPARE(frame.first_steps->sample_button()->text(), QString("Open Sample Texts"));

        frame.first_steps->files_button()->click();
        QCOMPARE(h.titles(), QStringList{"Open Files"});
        frame.first_steps->folder_button()->click();
        QCOMPARE(h.titles().last(), QString("Open Folder (recursive TXT / TSV)"));

        QTemporaryDir nowhere;
        h.w.parts().resource_folder = nowhere.path();
        frame.first_steps->sample_button()->click();
        QCOMPARE(h.warnings().size(), 1);
        QVERIFY2(h.warnings()[0].startsWith("The sample texts are not installed"), qPrintable(h.warnings()[0]));
        QVERIFY(h.w.parts().history.empty());

        h.w.parts().resource_folder = QString(TESSAROW_SOURCE) + "/resources";
        frame.first_steps->sample_button()->click();
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().corpus.texts().size(), size_t{4});
        QCOMPARE(frame.table_area->currentWidget(), static_cast<QWidget*>(h.w.parts().results.view()));
        h.run("Search", "freedom");
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.model().rowCount() > 0);
        h.w.select_docs(true);
        h.w.remove_docs();
        QCOMPARE(frame.table_area->currentWidget(), static_cast<QWidget*>(frame.first_steps));
        h.w.back();  // the texts and the table again
        QCOMPARE(frame.table_area->currentWidget(), static_cast<QWidget*>(h.w.parts().results.view()));
        h.w.parts().project.ask_about_new_corpora = false;
    }

    // Texts without a table: the empty table says in one line how to get one, until a table comes,
    // and again once the table is gone.
    void texts_without_a_table_show_how_to_get_one() {
        Harness h;
        const Frame& frame = h.w.parts().frame;
        ResultsView& results = h.w.parts().results;
        QLabel* hint = results.run_hint();
        QCOMPARE(hint->text(), QString("Choose a tool under Tools on the left and press Run."));
        QVERIFY(!hint->isVisibleTo(&h.w));  // the first steps say more
        harness::load(h.w, harness::small_corpus());
        QCOMPARE(frame.table_area->currentWidget(), static_cast<QWidget*>(results.view()));
        QVERIFY(hint->isVisibleTo(&h.w));
        QVERIFY(results.view()->viewport()->isAncestorOf(hint));
        h.run("List");
        QVERIFY(h.w.parts().jobs.busy());
        QVERIFY(!hint->isVisibleTo(&h.w));  // "Working…" under the table says what goes on
        WAIT_JOB(h);
        QVERIFY(!hint->isVisibleTo(&h.w));
        h.w.select_docs(false);
        h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Checked);
        h.w.remove_docs();  // some texts go, and the table computed from them
        QVERIFY(!results.has_output());
        QVERIFY(hint->isVisibleTo(&h.w));
        h.w.back();
        QVERIFY(results.has_output());
        QVERIFY(!hint->isVisibleTo(&h.w));
    }

    // The controls a tool cannot work without stand on its own page, beside the query, and the
    // settings keep theirs: the reference corpus for Keyword, the vocabulary lists for Vocabulary
    // Levels, the user list for a batch search.
    void each_tool_page_holds_what_the_tool_needs() {
        Window w;
        w.show();
        const auto on_page = [&w](QWidget* control) {
            return control->isVisibleTo(&w) && !w.parts().settings.group()->isAncestorOf(control);
        };
        w.select_action("Keyword");
        QVERIFY(on_page(w.parts().corpus.references_button()));
        QVERIFY(!on_page(w.parts().corpus.page_items_button()));
        w.select_action("Vocabulary Levels");
        QVERIFY(on_page(w.parts().corpus.levels_button()));
        w.select_action("Search");
        QVERIFY(on_page(w.parts().corpus.page_items_button()));
        QCOMPARE(w.parts().corpus.page_items_button()->text(), w.parts().corpus.items_button()->text());
        QVERIFY(w.parts().settings.group()->isAncestorOf(w.parts().corpus.items_button()));
        QVERIFY(!on_page(w.parts().corpus.references_button()));
    }
};

QTEST_MAIN(VisibleStateTest)
#include "app_visible_state_test.moc"
