// Corpus projects in the window, driven through its commands with a real worker process: saving and
// opening as jobs, the same tables from a reopened project, Back over an opening, damaged files,
// a project of more than 100 MB, projects dropped or named on the command line, the title and the
// question about unsaved changes.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <functional>

#include "app/project_files.h"
#include "app/results.h"
#include "app/shell_constants.h"
#include "app/shell_startup.h"
#include "app/window.h"
#include "app_harness.h"
#include "engine/files/project.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/token_cache.h"

using namespace harness;

namespace {

// The tests compare whole strings, so these have to match the window's wording to the letter.
const QString BUSY = "Wait for the current task to finish or cancel it first.";
const QString CANCELLED = "Cancelled; previous results retained.";
const QString NOT_OPENED = "The project was not opened; the texts are as they were.";

// "[*]" is Qt's placeholder for the mark of a modified window. windowTitle() returns it
// unreplaced, so the expected title is the same with or without changes, and the tests check
// isWindowModified() separately.
QString titled(const QString& file) { return file + QString::fromUtf8("[*] \u2014 ") + app::PRODUCT_NAME; }

// The content by which documents are compared after a project is written and read again. Reading
// makes new documents, so their ids are no measure there.
struct Fields {
    std::string name, group, text, source;
    bool operator==(const Fields&) const = default;
};

// The strings are copied, which makes a true snapshot. A copied Docs list still points to the same
// documents and would show a group that is changed later.
std::vector<Fields> fields(const tess::Docs& docs) {
    std::vector<Fields> out;
    for (const auto& d : docs) out.push_back({d->name, d->group, d->text, d->source});
    return out;
}

// Equal ids show that the window kept or restored the very same documents, where equal fields
// would also accept copies read again from a file.
std::vector<uint64_t> ids(const tess::Docs& docs) {
    std::vector<uint64_t> out;
    for (const auto& d : docs) out.push_back(d->id());
    return out;
}

// The table the window shows, header first, every cell in its text form, and the note last.
QStringList shown_table(Window& w) {
    QStringList out;
    QStringList headers;
    for (const auto& h : w.parts().results.model().headers()) headers << QString::fromStdString(h);
    out << headers.join('\t');
    for (const tess::RowRef& row : w.parts().results.model().rows()) {
        QStringList cells;
        for (const auto& cell : row.cells()) cells << QString::fromStdString(tess::cell_text(cell));
        out << cells.join('\t');
    }
    // The note line is added even when no table is shown, as an empty string. A result therefore
    // has at least two entries, header and note, and more than two means that there are rows.
    out << (w.parts().results.output().table ? QString::fromStdString(w.parts().results.output().table->note)
                                             : QString());
    return out;
}

// Returns an empty string when nothing is thrown, so a caller can tell success from failure.
// Exceptions that are not a tess::Error pass through to the test.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const tess::Error& e) {
        return e.what();
    }
    return {};
}

// Plays a drag and drop with two events sent to the list's viewport, the widget in which an item
// view receives drags. As in a real drag, the drop follows only if the entering was accepted.
// sendEvent() returns after delivery, so the local data outlives both events.
bool drop_onto_corpus(Window& w, const QStringList& paths) {
    w.show();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.parts().corpus.list()->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.parts().corpus.list()->viewport(), &drop);
    return drop.isAccepted();
}

// A project of its own: a Chinese text and an English one in two subcorpora, and a reference text.
QString small_project(const QTemporaryDir& dir, const QString& name) {
    // The engine writes this file directly, without a window. Its first text is Chinese, spelt in
    // UTF-8 bytes, which the test of opening needs in order to see the token pattern change.
    const QString path = dir.filePath(name);
    tess::save_project(path.toStdString(),
                       {tess::make_document("p/zh.txt", "east",
                                            "\xE6\x88\x91\xE4\xBB\xAC\xE7\xA0\x94\xE7\xA9\xB6\xE8\xAF\xAD\xE8\xA8\x80",
                                            "/projects/zh.txt"),
                        tess::make_document("p/en.txt", "west", "the cat and the dog", "/projects/en.txt")},
                       {tess::make_document("ref.txt", "", "a dog and a bird", "/projects/ref.txt")});
    return path;
}

// A working corpus with subcorpora and a reference corpus, as a user prepares one.
void prepare(Harness& h) {
    // The group is written straight into the shared document, past the window's own command, so
    // refresh_corpus() has to follow for the window to take it up. The group "cats" later shows
    // whether these documents survived.
    load(h.w, small_corpus());
    h.w.parts().corpus.texts()[0]->group = "cats";
    h.w.parts().corpus.set_references({tess::make_document("r.txt", "", "the bird", "/memory/r.txt")});
    h.w.refresh_corpus();
}

// Sets the answer of the save dialog before the command asks for it; an empty path stands for a
// cancelled dialog. Saving runs as a job, so a caller who needs the file has to wait for it.
void save_as(Harness& h, const QString& path) {
    h.save_as = path;
    h.w.save_project();
}

}  // namespace

// The slots run in the order of their declaration, each with its own temporary folder and
// harnesses, so none depends on files or windows left by another.
class ProjectTest : public QObject {
    Q_OBJECT
private slots:
    // One window prepares the corpora, saves them and runs a series of analyses. A second window
    // opens the file and runs the same series. Both the documents and the tables shown have to be
    // equal.
    void save_then_open_in_a_new_window_gives_the_same_corpora_and_tables() {
        REQUIRE_CORPUS("inaugural.zip");
        REQUIRE_CORPUS("state_union.zip");
        QTemporaryDir dir;
        Harness a;
        a.open({corpus_path("inaugural.zip")});
        WAIT_JOB(a);
        QVERIFY(a.w.parts().corpus.texts().size() > 50);
        // Subcorpora by century, from a mapping table as the user sets them.
        QByteArray mapping;
        // Builds one line for each text: file name, tab, subcorpus. A name beginning with 1861
        // goes to "early" and one beginning with 1961 to "late". QFileInfo drops any folder in
        // front of the name.
        for (const auto& d : a.w.parts().corpus.texts()) {
            const QString name = QFileInfo(QString::fromStdString(d->name)).fileName();
            mapping +=
                (name + "\t" + (name.startsWith("17") || name.startsWith("18") ? "early" : "late") + "\n").toUtf8();
        }
        a.files = {write_file(dir, "groups.txt", mapping)};
        a.w.set_group();
        a.files = {corpus_path("state_union.zip")};
        a.w.add_reference();
        WAIT_JOB(a);
        QVERIFY(a.w.parts().corpus.references().size() > 50);

        save_as(a, dir.filePath("work"));  // the extension is added
        // Checked straight after the command returns: the save has started but is not finished, so
        // nothing may rely on the file before the job has been waited for.
        QVERIFY(a.w.parts().jobs.busy());
        QCOMPARE(a.w.parts().frame.status->text(), QString::fromUtf8("Saving project\u2026"));
        WAIT_JOB(a);
        const QString path = dir.filePath("work.tessarow");
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(a.titles().last(), QString("Save Project"));
        QCOMPARE(a.asked.back().label, app::PROJECT_FILTER);
        // This window has not used a project yet, so the dialog proposes a default name in the
        // home folder.
        QCOMPARE(a.asked.back().offered, QStringList{QDir::home().filePath("corpus.tessarow")});
        QCOMPARE(a.w.parts().frame.status->text(), QString("Project saved as work.tessarow"));
        QCOMPARE(a.w.windowTitle(), titled("work.tessarow"));
        QVERIFY(!a.w.isWindowModified());
        QVERIFY(a.warnings().isEmpty());

        // Both windows are given these levels by hand, so the table of levels compares the corpora
        // and does not depend on whether a project carries levels.
        const std::vector<tess::VocabularyLevel> levels = {{"first", {{"the", "the"}, {"of", "of"}, {"and", "and"}}},
                                                           {"second", {{"people", "people"}, {"nation", "nation"}}}};
        struct Run {
            QString action;
            QString query;
            int n;
        };
        const std::vector<Run> runs = {{"List", {}, 1},
                                       {"List", {}, 2},
                                       {"Search", "freedom", 1},
                                       {"Keyword", {}, 1},
                                       {"Collocation", "liberty", 1},
                                       {"Vocabulary Levels", {}, 1}};
        const auto tables = [&](Harness& h, std::vector<QStringList>& out) {
            h.w.parts().corpus.set_levels(levels);
            for (const auto& r : runs) {
                // Set before each run because the window keeps the value of the last one. Without
                // this the search after the two-word list would still run with 2.
                h.w.parts().settings.number("n")->setValue(r.n);
                h.run(r.action, r.query);
                WAIT_JOB(h);
                out.push_back(shown_table(h.w));
                // An action that did not run would leave the previous table on show. The extra
                // line marks that, so the two windows differ if the action ran in only one of
                // them.
                if (h.w.parts().results.output().action != r.action.toStdString()) out.back() << "not run";
            }
        };
        std::vector<QStringList> before;
        tables(a, before);

        Harness b;
        b.open_as = path;
        b.w.open_project();
        QCOMPARE(b.titles().last(), QString("Open Project"));
        QCOMPARE(b.asked.back().offered, QStringList{QDir::homePath()});
        QVERIFY(b.w.parts().jobs.busy());
        QCOMPARE(b.w.parts().frame.status->text(), QString::fromUtf8("Opening project\u2026"));
        WAIT_JOB(b);
        QVERIFY(b.warnings().isEmpty());
        QCOMPARE(b.w.parts().frame.status->text(), QString("Project work.tessarow opened: %1 texts, %2 reference texts")
                                                       .arg(a.w.parts().corpus.texts().size())
                                                       .arg(a.w.parts().corpus.references().size()));
        QVERIFY(fields(b.w.parts().corpus.texts()) ==
                fields(a.w.parts().corpus.texts()));  // names, subcorpora, texts and sources, in order
        QVERIFY(fields(b.w.parts().corpus.references()) == fields(a.w.parts().corpus.references()));
        QCOMPARE(b.w.parts().corpus.list()->count(), int(a.w.parts().corpus.texts().size()));
        QCOMPARE(b.w.parts().corpus.count_line()->text(), a.w.parts().corpus.count_line()->text());
        QCOMPARE(b.w.windowTitle(), titled("work.tessarow"));
        QVERIFY(!b.w.isWindowModified());

        std::vector<QStringList> after;
        tables(b, after);
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            // Header and note alone make two lines. Without this check two empty tables would pass
            // as equal.
            QVERIFY2(before[i].size() > 2, qPrintable(runs[i].action));  // a table with rows
            QCOMPARE(after[i], before[i]);
        }
    }

    // Opening counts as one step: it exchanges texts, references, output, settings and title
    // together, and a single Back has to bring all of them back.
    void opening_replaces_both_corpora_and_back_undoes_it() {
        QTemporaryDir dir;
        const QString path = small_project(dir, "mixed.tessarow");
        Harness h;
        prepare(h);
        h.run("List");
        WAIT_JOB(h);
        const auto output = h.w.parts().results.output().table;
        const auto docs = h.w.parts().corpus.texts();
        const auto refs = h.w.parts().corpus.references();
        // The cache has to hold something here, or finding it empty after the opening would prove
        // nothing.
        QVERIFY(h.w.parts().jobs.list_cache().entry_count() > 0);
        // This tick tests both directions. The second text of the opened project has to start
        // checked although the old second text was not, and Back has to restore the unchecked
        // state.
        h.w.parts().corpus.list()->item(1)->setCheckState(Qt::Unchecked);
        const size_t steps = h.w.parts().history.size();

        h.open_as = path;
        h.w.open_project();
        WAIT_JOB(h);
        QVERIFY(h.warnings().isEmpty());
        QCOMPARE(names(h.w.parts().corpus.texts()), QStringList({"p/zh.txt", "p/en.txt"}));
        QCOMPARE(h.w.parts().corpus.texts()[0]->group, std::string("east"));
        QCOMPARE(names(h.w.parts().corpus.references()), QStringList{"ref.txt"});
        QCOMPARE(h.w.parts().corpus.list()->item(1)->checkState(), Qt::Checked);
        QVERIFY(!h.w.parts().results.output().table);  // the output of other texts is dropped
        QCOMPARE(h.w.parts().results.model().rowCount(), 0);
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("Ready"));
        QCOMPARE(h.w.parts().jobs.list_cache().entry_count(), size_t{0});
        // The pattern has changed to the Chinese one with the opened texts. It is a setting, so
        // Back has to return it to the English one, as checked below.
        QCOMPARE(h.w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::CHINESE_PATTERN));
        QCOMPARE(h.w.windowTitle(), titled("mixed.tessarow"));
        QCOMPARE(h.w.parts().history.size(), steps + 1);
        QVERIFY(h.w.parts().frame.back->isEnabled());

        h.w.back();
        QCOMPARE(ids(h.w.parts().corpus.texts()), ids(docs));  // the very same documents
        QCOMPARE(ids(h.w.parts().corpus.references()), ids(refs));
        QCOMPARE(h.w.parts().corpus.texts()[0]->group, std::string("cats"));
        QCOMPARE(h.w.parts().corpus.list()->item(1)->checkState(), Qt::Unchecked);
        // Compares the table itself and not its content: Back puts the former output on show again
        // without a new analysis.
        QCOMPARE(h.w.parts().results.output().table, output);
        QCOMPARE(h.w.parts().results.model().rowCount(), int(tess::row_count(*output)));
        QCOMPARE(h.w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
        QCOMPARE(h.w.windowTitle(), app::PRODUCT_NAME);
        // False because no project file belongs to these corpora. Closing still asks about such
        // texts, as the test of closing shows.
        QVERIFY(!h.w.unsaved_project());
        QCOMPARE(h.w.parts().history.size(), steps);
        QCOMPARE(h.w.parts().frame.status->text(), QString("Returned to previous step"));

        // Back also returns to the project the corpora belonged to before.
        h.w.open_project();
        // The dialog answer still holds the path of the first project, so that one has been opened
        // again here, before the second follows.
        WAIT_JOB(h);
        const QString second = small_project(dir, "second.tessarow");
        h.open_as = second;
        h.w.open_project();
        WAIT_JOB(h);
        QCOMPARE(h.w.windowTitle(), titled("second.tessarow"));
        h.w.back();
        QCOMPARE(h.w.windowTitle(), titled("mixed.tessarow"));
        QVERIFY(!h.w.isWindowModified());
        QCOMPARE(h.w.parts().project.file.path, path);
    }

    // Each case runs in a fresh window with a corpus and a finished search, so anything a failed
    // opening touched by mistake would show in the comparisons that follow.
    void a_damaged_foreign_or_newer_project_leaves_the_corpora_as_they_were() {
        QTemporaryDir dir;
        // A correct beginning with an accepted version. The cases built on it are therefore
        // refused for what comes after it.
        const std::string head = "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, ";
        const std::string doc = "{\"name\": \"n\", \"group\": \"g\", \"text\": \"t\"}";
        struct Case {
            const char* label;
            QString name;
            QByteArray bytes;  // none: the file does not exist
            bool dropped;
        };
        // Each file fails in its own way: a list that is never closed, an entry without group and
        // text, another format name, a higher version, a lone byte that is not UTF-8, no file at
        // all, and a number where the list of documents belongs.
        const std::vector<Case> cases = {
            {"cut short", "cut.tessarow", QByteArray::fromStdString(head + "\"documents\": [" + doc), false},
            {"damaged entry", "entry.tessarow",
             QByteArray::fromStdString(head + "\"documents\": [{\"name\": \"n\"}], \"reference\": []}"), false},
            {"foreign", "foreign.tessarow", "{\"format\": \"Another Program\", \"version\": 1}", false},
            {"newer", "newer.tessarow",
             "{\"format\": \"Mirelda Tessarow 2\", \"version\": 3, \"documents\": [], \"reference\": [], \"more\": 1}",
             false},
            {"not UTF-8", "latin1.tessarow",
             QByteArray::fromStdString(head + "\"documents\": [{\"name\": \"caf\xE9\"}]}"), false},
            {"gone", "gone.tessarow", QByteArray(), false},
            {"dropped, damaged", "dropped.tessarow",
             QByteArray::fromStdString(head + "\"documents\": 5, \"reference\": []}"), true},
        };
        for (const auto& c : cases) {
            Harness h;
            prepare(h);
            h.run("Search", "cat");
            WAIT_JOB(h);
            const auto output = h.w.parts().results.output().table;
            const auto docs = h.w.parts().corpus.texts();
            const auto refs = h.w.parts().corpus.references();
            // A null QByteArray stands for a file that does not exist. isNull() is asked because
            // isEmpty() would also be true for an existing file without content.
            const QString path = c.bytes.isNull() ? dir.filePath(c.name) : write_file(dir, c.name, c.bytes);
            // The expected wording comes from the engine opening the same path directly, so the
            // window has to pass on that message unchanged. The next line makes sure that the
            // engine does refuse the file.
            const std::string expected = message_of([&] { tess::open_project(path.toStdString()); });
            QVERIFY2(!expected.empty(), c.label);
            const size_t steps = h.w.parts().history.size();
            if (c.dropped) {
                QVERIFY2(drop_onto_corpus(h.w, {path}), c.label);
            } else {
                h.open_as = path;
                h.w.open_project();
            }
            WAIT_JOB(h);
            // Exactly one warning is expected, whether the file came through the dialog or was
            // dropped.
            QCOMPARE(h.warnings(), QStringList{QString::fromStdString(expected)});
            QCOMPARE(ids(h.w.parts().corpus.texts()), ids(docs));
            QCOMPARE(ids(h.w.parts().corpus.references()), ids(refs));
            QCOMPARE(h.w.parts().corpus.texts()[0]->group, std::string("cats"));
            QCOMPARE(h.w.parts().results.output().table, output);
            QCOMPARE(h.w.parts().results.model().rowCount(), int(tess::row_count(*output)));
            QCOMPARE(h.w.windowTitle(), app::PRODUCT_NAME);
            QCOMPARE(h.w.parts().frame.status->text(), NOT_OPENED);
            QVERIFY(h.w.parts().frame.run->isEnabled());
            QCOMPARE(h.w.parts().history.size(), steps);  // a project that did not open is no step to go back from
        }
    }

    // Opens the same large file three times: cancelled while it is read, undone by Back while it
    // is read, and read to the end.
    void a_project_of_more_than_100_mb_opens_as_a_job_that_can_be_cancelled() {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.tessarow");
        size_t bytes = 0;
        {
            // The inner scope releases these documents before the window opens the file, so the
            // test does not hold the large corpus in memory twice.
            tess::Docs docs;
            for (int i = 0; i < 4; ++i)
                for (auto& d : large_corpus()) {
                    bytes += d->text.size();
                    // The same 24 texts are taken four times. The number in name, group and source
                    // keeps the copies apart, so the last one carries "part 3".
                    docs.push_back(tess::make_document(std::to_string(i) + "/" + d->name, "part " + std::to_string(i),
                                                       d->text, d->source + "#" + std::to_string(i)));
                }
            tess::save_project(path.toStdString(), docs, {docs.front()});
        }
        QVERIFY(QFileInfo(path).size() >= 100 * 1000 * 1000);

        Harness h;
        prepare(h);
        const auto docs = h.w.parts().corpus.texts();
        h.open_as = path;
        h.w.open_project();
        QVERIFY(h.w.parts().jobs.busy());
        // The job counts as busy although it does not run in the worker process, so the busy state
        // cannot be read from the worker alone.
        QVERIFY(!h.w.parts().jobs.in_worker());
        QVERIFY(h.w.parts().jobs.indicator()->isVisibleTo(&h.w));
        QVERIFY(!h.w.parts().frame.run->isEnabled());
        // qWait() runs the event loop, so this shows the window alive during the reading. If the
        // file were read within these 100 ms, the cancelling would go untested, and the next check
        // fails with a message that says so.
        QTest::qWait(100);  // the window keeps answering while the file is read
        QVERIFY2(h.w.parts().jobs.busy(), "the project was read before it could be cancelled");
        h.w.cancel();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().frame.status->text(), CANCELLED);
        QCOMPARE(ids(h.w.parts().corpus.texts()), ids(docs));
        QCOMPARE(h.w.windowTitle(), app::PRODUCT_NAME);
        QVERIFY(h.warnings().isEmpty());

        // Back while it is read stops it and undoes the step it recorded.
        const size_t steps = h.w.parts().history.size();
        h.w.open_project();
        // The step is recorded as soon as the opening starts, before any text has arrived. Back
        // therefore has to both stop the job and remove the step, leaving the count where it was.
        QCOMPARE(h.w.parts().history.size(), steps + 1);
        h.w.back();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().history.size(), steps);
        QCOMPARE(ids(h.w.parts().corpus.texts()), ids(docs));

        h.w.open_project();
        WAIT_JOB(h);
        QVERIFY(h.warnings().isEmpty());
        // 4 rounds of 24 texts make 96, so index 95 below is the last text of the last round.
        QCOMPARE(h.w.parts().corpus.texts().size(), size_t{96});
        size_t opened = 0;
        for (const auto& d : h.w.parts().corpus.texts()) opened += d->text.size();
        // Adding up the text lengths shows that nothing was lost or cut short, without comparing
        // more than 100 MB of text one by one.
        QCOMPARE(opened, bytes);
        QCOMPARE(h.w.parts().corpus.texts()[95]->group, std::string("part 3"));
        QCOMPARE(h.w.parts().corpus.references().size(), size_t{1});
        QCOMPARE(h.w.windowTitle(), titled("large.tessarow"));
    }

    // Runs through the pairs of a change and an answer, and checks whether the window asks,
    // whether it closes, and what the project file holds afterwards.
    void closing_with_unsaved_changes_asks_whether_to_save_them() {
        QTemporaryDir dir;
        const QString mapping = write_file(dir, "groups.txt", "b.txt\tdogs\n");
        const QString added = write_file(dir, "added.txt", "one more text");
        // The first members describe what is done, the last three what is expected. "saved" is
        // about the state of the file and not about a save at closing, so it is also true when
        // nothing changed since the first save.
        struct Case {
            const char* label;
            bool project;                          // whether the corpora were saved as a project first
            std::function<void(Harness&)> change;  // what the user does then
            QMessageBox::StandardButton answer;
            bool asked;
            bool closes;
            bool saved;  // whether the file then holds the corpora as they are
        };
        // Clears all ticks first and then sets the one for the first text, because the removal
        // works on the ticked texts.
        const auto remove_first = [](Harness& h) {
            h.w.select_docs(false);
            h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Checked);
            h.w.remove_docs();
        };
        // The references are cleared as well, so that neither texts nor references remain and
        // there is nothing left to ask about.
        const auto remove_everything = [](Harness& h) {
            h.w.select_docs(true);
            h.w.remove_docs();
            h.w.parts().corpus.set_references({});
        };
        const std::vector<Case> cases = {
            // Texts that belong to no project file yet are offered a new one.
            {"texts but no project, saved", false, remove_first, QMessageBox::Save, true, true, true},
            {"texts but no project, discarded", false, [](Harness&) {}, QMessageBox::Discard, true, true, false},
            {"texts but no project, cancelled", false, [](Harness&) {}, QMessageBox::Cancel, true, false, false},
            {"every text removed, no project", false, remove_everything, QMessageBox::Cancel, false, true, false},
            {"no change", true, [](Harness&) {}, QMessageBox::Save, false, true, true},
            {"a text removed, cancelled", true, remove_first, QMessageBox::Cancel, true, false, false},
            {"subcorpora set, discarded", true,
             [&](Harness& h) {
                 h.files = {mapping};
                 h.w.set_group();
             },
             QMessageBox::Discard, true, true, false},
            {"a text added, saved", true,
             [&](Harness& h) {
                 h.open({added});
                 WAIT_JOB(h);
             },
             QMessageBox::Save, true, true, true},
            {"the reference replaced while a list runs, saved", true,
             [&](Harness& h) {
                 h.files = {added};
                 h.w.add_reference();
                 WAIT_JOB(h);
                 // A large corpus with three-word units keeps the list running until the window is
                 // closed. Closing then has to cope with a running analysis and still save the
                 // project.
                 h.w.parts().corpus.set_texts(large_corpus());
                 h.w.refresh_corpus();
                 h.w.parts().settings.number("n")->setValue(3);
                 h.run("List");
                 QVERIFY(h.w.parts().jobs.busy());
             },
             QMessageBox::Save, true, true, true},
            {"changed and back again", true,
             [&](Harness& h) {
                 remove_first(h);
                 // Back returns the corpora to the state that was saved, so the window has to
                 // count as unchanged again and close without a question.
                 h.w.back();
             },
             QMessageBox::Cancel, false, true, true},
        };
        for (const auto& c : cases) {
            Harness h;
            h.w.show();
            prepare(h);
            // The file is named after the case, for example "no-change.tessarow", so the cases
            // share one folder without touching each other's files.
            const QString path = dir.filePath(QString(c.label).replace(' ', '-') + ".tessarow");
            if (c.project) {
                save_as(h, path);
                WAIT_JOB(h);
            }
            h.save_as = path;  // where a project for texts without one is saved
            const QByteArray before = read_file(path);
            c.change(h);
            // Taken after the change and before closing. These lists are what the window has to
            // keep while it closes and what a save has to write.
            const tess::Docs docs = h.w.parts().corpus.texts();
            const tess::Docs refs = h.w.parts().corpus.references();
            h.answer = c.answer;
            // The number of dialogs so far is also the index of the next one. The question is read
            // from there and not from the back, since a dialog for the file name may follow it.
            const size_t questions = h.asked.size();
            const bool closed_at_once = h.w.close();
            QCOMPARE(h.asked.size() > questions, c.asked);
            if (c.asked) {
                const Asked& question = h.asked.at(questions);
                QCOMPARE(question.title, app::PRODUCT_NAME);
                if (c.project)
                    QVERIFY2(question.label.contains(QFileInfo(path).fileName()) &&
                                 question.label.endsWith("Save them before closing?"),
                             qPrintable(question.label));
                else
                    QCOMPARE(question.label,
                             QString("The texts, subcorpora and reference corpus you prepared are not saved. Save "
                                     "them as a corpus project before closing?"));
            }
            if (c.asked && c.answer == QMessageBox::Save) {
                // close() reports false here because the save is a job that first has to finish.
                // The window then closes by itself, which is why the test waits for it to
                // disappear.
                QVERIFY2(!closed_at_once, c.label);  // the window closes once the project is saved
                QVERIFY(h.w.isVisible());
                QTRY_VERIFY_WITH_TIMEOUT(!h.w.isVisible(), WAIT_MS);
            } else {
                QCOMPARE(closed_at_once, c.closes);
            }
            QCOMPARE(h.w.isVisible(), !c.closes);
            QVERIFY(!h.w.parts().jobs.busy());
            QVERIFY(h.warnings().isEmpty());
            QCOMPARE(ids(h.w.parts().corpus.texts()), ids(docs));  // nothing changes while the window closes
            if (!c.project && !c.saved) {
                QVERIFY(!QFileInfo::exists(path));
                continue;
            }
            const auto [saved_docs, saved_refs] = tess::open_project(path.toStdString());
            // Works in both directions: where nothing was to be saved, the file has to differ from
            // the corpora in the window. The next line then requires it to be unchanged byte for
            // byte.
            QCOMPARE(fields(saved_docs) == fields(docs) && fields(saved_refs) == fields(refs), c.saved);
            if (!c.saved) QCOMPARE(read_file(path), before);
        }
    }

    // Tries all three answers on a project with a changed subcorpus: Cancel keeps everything,
    // Discard opens the other file and leaves the old one untouched, Save writes the old one first
    // and then opens the other.
    void opening_another_project_with_unsaved_changes_asks_first() {
        QTemporaryDir dir;
        const QString other = small_project(dir, "other.tessarow");
        for (const auto answer : {QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
            Harness h;
            prepare(h);
            const QString path = dir.filePath("mine.tessarow");
            save_as(h, path);
            WAIT_JOB(h);
            const QByteArray before = read_file(path);
            h.files = {write_file(dir, "groups.txt", "a.txt\tmice\n")};
            h.w.set_group();
            QVERIFY(h.w.isWindowModified());
            // Counted after the subcorpora were set, so that a cancelled opening has to leave
            // exactly this number of steps.
            const size_t steps = h.w.parts().history.size();
            const std::vector<Fields> changed = fields(h.w.parts().corpus.texts());

            h.answer = answer;
            h.open_as = other;
            h.w.open_project();
            QCOMPARE(h.asked.back().title, app::PRODUCT_NAME);
            QCOMPARE(h.asked.back().label, QString("The project mine.tessarow has unsaved changes to its texts or "
                                                   "subcorpora. Save them before opening other.tessarow?"));
            WAIT_JOB(h);
            // After Save two jobs follow each other, the save and the opening, and the wait above
            // may end between them. The name of the first text is tested because the old corpus
            // also has two texts, so the size alone would already fit.
            if (answer == QMessageBox::Save)
                QTRY_VERIFY_WITH_TIMEOUT(!h.w.parts().jobs.busy() && h.w.parts().corpus.texts().size() == 2 &&
                                             h.w.parts().corpus.texts()[0]->name == "p/zh.txt",
                                         WAIT_MS);
            QVERIFY(h.warnings().isEmpty());
            if (answer == QMessageBox::Cancel) {
                QCOMPARE(fields(h.w.parts().corpus.texts()) == changed, true);
                QCOMPARE(h.w.parts().history.size(), steps);
                QCOMPARE(h.w.windowTitle(), titled("mine.tessarow"));
                QVERIFY(h.w.isWindowModified());
            } else {
                QCOMPARE(names(h.w.parts().corpus.texts()), QStringList({"p/zh.txt", "p/en.txt"}));
                QCOMPARE(h.w.windowTitle(), titled("other.tessarow"));
                QVERIFY(!h.w.isWindowModified());
            }
            const auto [saved, saved_refs] = tess::open_project(path.toStdString());
            if (answer == QMessageBox::Save)
                QVERIFY(fields(saved) == changed);
            else
                QCOMPARE(read_file(path), before);
        }
    }

    // Covers the ways in which a project reaches the window without the dialog. A file is
    // recognised as a project by its content too, and other files are added to the corpus as
    // texts.
    void projects_dropped_or_named_on_the_command_line_open_as_projects() {
        QTemporaryDir dir;
        const QString project = small_project(dir, "dropped.tessarow");
        // Saved by tessarow-cli under a name of its own: known by its first bytes.
        const QString json = dir.filePath("saved.json");
        QVERIFY(QFile::copy(project, json));
        const QString text = write_file(dir, "extra.txt", "an extra text about a cat");
        // JSON without the beginning of a project, so it has to be taken as an ordinary text and
        // added to the two already there.
        const QString plain_json = write_file(dir, "plain.json", "{\"words\": [\"cat\", \"dog\"]}");

        struct Case {
            const char* label;
            QStringList paths;
            bool command_line;
            QStringList names;  // of the working corpus afterwards
            QString title;
        };
        // In the mixed case the text is dropped before the project and still ends up behind the
        // project's texts. The project has to replace the corpus first, or the added text would be
        // lost with the old ones.
        const std::vector<Case> cases = {
            {"a project dropped", {project}, false, {"p/zh.txt", "p/en.txt"}, titled("dropped.tessarow")},
            {"a project of another name dropped", {json}, false, {"p/zh.txt", "p/en.txt"}, titled("saved.json")},
            {"a project and a text dropped",
             {text, project},
             false,
             {"p/zh.txt", "p/en.txt", "extra.txt"},
             titled("dropped.tessarow")},
            {"a JSON text dropped", {plain_json}, false, {"a.txt", "b.txt", "plain.json"}, app::PRODUCT_NAME},
            {"a project on the command line", {project}, true, {"p/zh.txt", "p/en.txt"}, titled("dropped.tessarow")},
        };
        for (const auto& c : cases) {
            Harness h;
            load(h.w, small_corpus());
            // files_to_open() is given the program name in front of the paths, as in the argument
            // list of a process.
            if (c.command_line)
                h.w.open_paths(app::files_to_open(QStringList{"tessarow"} + c.paths));
            else
                QVERIFY2(drop_onto_corpus(h.w, c.paths), c.label);
            WAIT_JOB(h);
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            QCOMPARE(names(h.w.parts().corpus.texts()), c.names);
            QCOMPARE(h.w.windowTitle(), c.title);
        }

        // Two projects at once: which one would the user want? Neither opens.
        Harness h;
        load(h.w, small_corpus());
        QVERIFY(drop_onto_corpus(h.w, {project, json}));
        // The refusal comes at once, without a job. The message names the files in the order in
        // which they were dropped, and the corpus stays as it was.
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.texts(), QStringList{"Open one corpus project at a time; these are all projects: "
                                        "dropped.tessarow, saved.json."});
        QCOMPARE(names(h.w.parts().corpus.texts()), QStringList({"a.txt", "b.txt"}));
    }

    // One window goes through these steps in turn, and later ones build on earlier ones: the
    // project saved last gives the title and the file name that the next checks expect.
    void saving_proposes_names_and_refuses_what_cannot_be_saved() {
        QTemporaryDir dir;
        Harness h;
        h.w.save_project();  // nothing to save
        QCOMPARE(h.texts(), QStringList{"Open texts first: a project without texts would hold nothing."});
        // No dialog has been opened: the empty corpus is noticed before a file name is asked for.
        QVERIFY(h.titles().isEmpty());

        prepare(h);
        h.save_as.clear();  // a cancelled dialog
        h.w.save_project();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.windowTitle(), app::PRODUCT_NAME);

        // A name with another extension keeps it; the window remembers the folder.
        const QString json = dir.filePath("corpus.json");
        save_as(h, json);
        WAIT_JOB(h);
        // The file is a project in spite of its extension, since a project is known by how it
        // begins.
        QVERIFY(tess::begins_like_project(read_file(json).toStdString()));
        QCOMPARE(h.w.windowTitle(), titled("corpus.json"));
        // The empty path cancels this save; the call is made to see which name the dialog
        // proposes.
        save_as(h, QString());
        QCOMPARE(h.asked.back().offered, QStringList{json});  // the open project's own file
        Harness fresh;
        // The folder is handed to a window without a project, which shows that opening starts from
        // the remembered folder and not from the path of an open project.
        fresh.w.parts().project.folder = h.w.parts().project.folder;
        fresh.w.open_project();
        QCOMPARE(fresh.asked.back().offered, QStringList{dir.path()});

        // A name without extension gets one; replacing a file of that name is asked about first.
        const QByteArray mine = "my own notes";
        const QString taken = write_file(dir, "taken.tessarow", mine);
        // The order matters: No has to find the notes untouched, and Yes then overwrites them. The
        // other way round, the first round would already have destroyed what the second compares.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            h.answer = answer;
            save_as(h, dir.filePath("taken"));
            QCOMPARE(h.asked.back().label, QString("taken.tessarow already exists. Replace it?"));
            WAIT_JOB(h);
            QCOMPARE(read_file(taken) == mine, answer == QMessageBox::No);
        }
        QCOMPARE(h.w.windowTitle(), titled("taken.tessarow"));

        // While another job runs, neither command starts; Back while saving stops only the save.
        load(h.w, large_corpus());
        QVERIFY(h.w.isWindowModified());
        // Three-word units over the large corpus keep the list running long enough for both
        // commands below to meet a busy window.
        h.w.parts().settings.number("n")->setValue(3);
        h.run("List");
        QVERIFY(h.w.parts().jobs.busy());
        const size_t shown = h.messages.size();
        const size_t questions = h.asked.size();
        h.w.save_project();
        h.w.open_project();
        // Only the messages added since the count above are compared. The unchanged number of
        // dialogs shows that both commands stop before asking for a file.
        QCOMPARE(h.texts().mid(int(shown)), QStringList({BUSY, BUSY}));
        QCOMPARE(h.asked.size(), questions);
        h.w.cancel();

        const size_t steps = h.w.parts().history.size();
        const auto output = h.w.parts().results.output().table;
        save_as(h, dir.filePath("big.tessarow"));
        QVERIFY(h.w.parts().jobs.busy());
        // Unlike an opening, a save records no step. Back has to stop the job and nothing more, so
        // the number of steps, the output and the texts stay the same.
        h.w.back();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().frame.status->text(), CANCELLED);
        QCOMPARE(h.w.parts().history.size(), steps);
        QCOMPARE(h.w.parts().results.output().table, output);
        QCOMPARE(h.w.parts().corpus.texts().size(), size_t{24});
        QCOMPARE(h.w.windowTitle(), titled("taken.tessarow"));  // still the file the corpora belong to
        QVERIFY(h.w.isWindowModified());
    }
};

// The macro supplies main() with a QApplication for the windows. The generated moc code is
// included here because the test class is declared in this source file.
QTEST_MAIN(ProjectTest)
#include "app_project_test.moc"
