// Jobs and the corpus panel, driven through the window's commands with a real worker process:
// opening texts, every analysis, failures, cancelling, a dying worker, removing texts, subcorpora,
// vocabulary levels and user-defined lists.
#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <QSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <cerrno>
#include <map>

#include "app/detail_markup.h"
#include "app/dialogs.h"
#include "app/results.h"
#include "app/shell_constants.h"
#include "app/window.h"
#include "engine/text/decode.h"
#include "app_harness.h"
#include "raw_zip.h"
#include "encoded.h"
#include "engine/analysis/analyze.h"
#include "engine/files/import.h"
#include "engine/text/tokenize.h"

using namespace harness;

namespace {

// These three sentences are compared word for word with what the window shows: the first with the
// text of a message box, the other two with the status line. A changed wording in the window has
// to be changed here too.
const QString BUSY = "Wait for the current task to finish or cancel it first.";
const QString CANCELLED = "Cancelled; previous results retained.";
const QString FAILED = "Task failed; check the settings.";

// Signal 0 delivers nothing and just asks whether the process exists. ESRCH is the sole error
// taken as gone, so a process that exists but may not be signalled still counts as running, and so
// does a dead child not yet waited for. The test for a negative pid has to come first, because
// kill with -1 addresses a whole set of processes instead of one.
bool ended(pid_t pid) { return pid < 0 || (::kill(pid, 0) != 0 && errno == ESRCH); }

// Drags the URLs onto the corpus list and drops them there, as the user's mouse does; true when
// the list took the drop.
bool drop_onto_corpus(Window& w, const QList<QUrl>& urls) {
    w.show();  // drops reach only a widget on screen (the offscreen one here)
    // Both events hold a pointer to this object, not a copy, so it has to live until the second
    // sendEvent has returned.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A scroll area such as the list receives its drag events through the viewport, so that is the
    // target. sendEvent delivers before it returns, which is why the accepted flag can be read on
    // the next line.
    QCoreApplication::sendEvent(w.parts().corpus.list()->viewport(), &enter);
    // Qt gives no drop to a widget that refused the drag's entry, so the helper stops here in the
    // same way. A refusal at this step and one at the drop both come back as false.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.parts().corpus.list()->viewport(), &drop);
    return drop.isAccepted();
}

// What opening one text and listing it in the window gave: the text and the list's rows.
struct Opened {
    std::string text;
    std::vector<tess::Row> rows;
};

// Opens `path` (its folder when `folder`) with the encoding chosen in the dialog, then runs a
// "List" over it; a failure is recorded on the running test.
void open_and_list(const QString& path, const QString& encoding, bool folder, Opened& out) {
    // The window lives just for this call, so two calls share no texts, settings or encoding
    // choice. Whatever the caller is to compare must be copied into `out` before the function
    // ends.
    Harness h;
    h.encoding = encoding;
    if (folder) {
        // The folder opened is the one that holds `path`, with whatever else lies in it. Callers
        // therefore keep the file alone in its folder, so that the first text of the corpus is the
        // one they mean.
        h.folder = QFileInfo(path).path();
        h.w.add_folder();
    } else {
        h.open({path});
    }
    WAIT_JOB(h);
    // When nothing was imported, `out` stays empty and the caller's own checks fail. Going on
    // would call front() on an empty list, which is undefined.
    if (h.w.parts().corpus.texts().empty()) return;
    out.text = h.w.parts().corpus.texts().front()->text;
    h.run("List");
    WAIT_JOB(h);
    // The cells are copied out of the model, because the model goes away with the harness at the
    // end of this function.
    for (const tess::RowRef& row : h.w.parts().results.model().rows()) out.rows.push_back(row.cells());
}

}  // namespace

// Qt Test runs the private slots one after another in the order they are declared. The class has
// no fields, so a test can be moved, or run alone by name, without changing what another one sees.
class JobsTest : public QObject {
    Q_OBJECT
private slots:
    void opens_files_folders_and_archives() {
        REQUIRE_CORPUS("inaugural.zip");
        QTemporaryDir dir;
        const QString folder = extract_inaugural(dir);
        QVERIFY(!folder.isEmpty());

        struct Case {
            const char* what;
            std::function<void(Harness&)> open;
            int texts;
        };
        // The archive and the folder unpacked from it hold the same speeches, so three of the four
        // ways in must give the same 59 texts. The first case names two files of that folder and
        // must not pull in their neighbours.
        const std::vector<Case> cases = {
            {"two files",
             [&](Harness& h) {
                 h.open({folder + "/1789-Washington.txt", folder + "/1861-Lincoln.txt"});
             },
             2},
            {"a folder",
             [&](Harness& h) {
                 h.folder = folder;
                 h.w.add_folder();
             },
             59},
            {"an archive", [&](Harness& h) { h.open({corpus_path("inaugural.zip")}); }, 59},
            {"a dropped folder", [&](Harness& h) { QVERIFY(drop_onto_corpus(h.w, {QUrl::fromLocalFile(folder)})); },
             59},
        };
        for (const auto& c : cases) {
            Harness h;
            c.open(h);
            // From here to the wait, the checks describe the window while the import is under way,
            // so they need the job to be still unfinished when the opening call returns. The
            // second half checks that the same controls are back in their resting state.
            QVERIFY2(h.w.parts().jobs.busy(), c.what);
            QCOMPARE(h.w.parts().frame.status->text(), QString::fromUtf8("Loading texts\u2026"));
            QVERIFY(!h.w.parts().frame.run->isEnabled());
            QVERIFY(h.w.parts().frame.back->isEnabled());
            QVERIFY(!h.w.parts().jobs.indicator()->isHidden());
            WAIT_JOB(h);
            // Files that fail to import are reported in a message, so an empty list of messages
            // also means that no file was left out. The texts of any messages are printed when the
            // check fails.
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            QCOMPARE(int(h.w.parts().corpus.texts().size()), c.texts);
            QCOMPARE(h.w.parts().corpus.list()->count(), c.texts);
            QCOMPARE(h.w.parts().frame.status->text(), QString("%1 texts loaded").arg(c.texts));
            QCOMPARE(h.w.parts().corpus.count_line()->text(), QString("%1 files").arg(c.texts));
            QVERIFY(h.w.parts().frame.run->isEnabled());
            QVERIFY(h.w.parts().jobs.indicator()->isHidden());
            QVERIFY(!h.w.parts().jobs.polling());
            QVERIFY(names(h.w.parts().corpus.texts()).join(",").contains("1789-Washington.txt"));
        }
    }

    // Texts in a Chinese legacy encoding, opened with that encoding chosen, give the table of their
    // UTF-8 twins; the choice travels with the import job, for the working and the reference corpus.
    // The bar counts the files of an import (an archive's members each) and the texts of a list or
    // a worker analysis: it becomes determinate once the total is known, only moves forward and
    // ends at the total, and the status line says the same in words. Past a full count it may turn
    // busy for the step after it (the table being built), and then the line names that step.
    void progress_counts_files_and_texts_up_to_their_total() {
        QTemporaryDir dir;
        constexpr int FILES = 300;
        QVERIFY(QDir(dir.path()).mkdir("many"));
        // The number is padded to three digits, giving 000.txt to 299.txt. Every text contains
        // "cat", so the search case below has a hit in each of them, and the number at the end
        // makes the contents differ.
        for (int i = 0; i < FILES; ++i)
            QVERIFY(!write_file(dir, QString("many/%1.txt").arg(i, 3, 10, QChar('0')), "a cat " + QByteArray::number(i))
                         .isEmpty());
        const QString folder = dir.filePath("many");
        testing_support::RawZip zip;
        for (int i = 0; i < FILES; ++i) {
            const std::string name = "member " + std::to_string(i) + ".txt";
            zip.members.push_back({name, "a cat " + std::to_string(i)});
            zip.entries.push_back({name, static_cast<size_t>(i)});
        }
        const QString archive =
            write_file(dir, "many.zip", QByteArray::fromStdString(testing_support::raw_zip_bytes(zip)));

        // One sample of the bar, taken at the moment its value changed. A maximum of 0 is how a
        // QProgressBar is told to show that it is busy without a count.
        struct Seen {
            int value, maximum;
            QString status;
        };
        struct Case {
            const char* what;
            bool opened_first;  // the texts are opened before the job watched, and that job's bar is not
            std::function<void(Harness&)> start;
            int total;
            QString status;
        };
        const std::vector<Case> cases = {
            {"a folder of many files", false,
             [&](Harness& h) {
                 h.folder = folder;
                 h.w.add_folder();
             },
             FILES, QString::fromUtf8("Loading texts\u2026 (300 of 300 files)")},
            {"an archive of many members", false, [&](Harness& h) { h.open({archive}); }, FILES,
             QString::fromUtf8("Loading texts\u2026 (300 of 300 files)")},
            {"a list", true, [&](Harness& h) { h.run("List"); }, FILES,
             QString::fromUtf8("Generating List\u2026 (300 of 300 texts)")},
            {"a worker analysis", true, [&](Harness& h) { h.run("Search", "cat"); }, FILES,
             QString::fromUtf8("Processing locally\u2026 Back returns to the previous step (300 of 300 texts)")},
        };
        for (const auto& c : cases) {
            Harness h;
            // Watched from the job of the case on: the opening's own bar, shown whenever the
            // opening takes longer than a tick (a loaded machine), counts up to 300 before it.
            if (c.opened_first) {
                h.open({folder});
                WAIT_JOB(h);
            }
            // The samples are collected through valueChanged, which QProgressBar emits just when
            // the value really differs from the last one. A repeated value leaves no sample, so
            // the checks below can't rely on a fixed number of them.
            std::vector<Seen> seen;
            QObject::connect(
                h.w.parts().jobs.indicator(), &QProgressBar::valueChanged, h.w.parts().jobs.indicator(),
                [&](int value) {
                    // The slot runs directly inside the bar's setValue, so maximum and status are
                    // those of that very moment. The last sample can therefore match just when the
                    // window updates the range and the status line before it sets the value.
                    seen.push_back({value, h.w.parts().jobs.indicator()->maximum(), h.w.parts().frame.status->text()});
                });
            c.start(h);
            QVERIFY2(h.w.parts().jobs.busy(), c.what);
            WAIT_JOB(h);
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            // Without this check, a job that never moved the bar would pass the loop untested, and
            // back() below would be called on an empty list.
            QVERIFY2(!seen.empty(), c.what);
            int full_at = -1;  // where the count was first full
            // Samples such as 120 of 300, 300 of 300 and then maximum 0 pass: the count grows,
            // `full_at` becomes 1, and the busy turn comes after it. The same busy turn at the
            // start would fail, since `full_at` would still be -1.
            for (size_t i = 0; i < seen.size(); ++i) {
                if (seen[i].maximum == 0) {  // busy past the full count, naming the step that runs
                    QVERIFY2(full_at >= 0, c.what);
                    // A busy bar may show a status without a count, or one with a count that also
                    // names a step, recognised by the piece "ing the ". A plain "300 of 300"
                    // beside a busy bar is rejected.
                    QVERIFY2(!seen[i].status.contains(" of 300 ") || seen[i].status.contains("ing the "),
                             qPrintable(seen[i].status));
                    continue;
                }
                QVERIFY2(seen[i].maximum == c.total, c.what);
                QVERIFY2(seen[i].value >= 0 && seen[i].value <= c.total, c.what);
                // Two samples are compared just when both carry a count. After a busy turn the
                // value may start from anywhere within the range, so the sample following it is
                // not held against the one before.
                if (i > 0 && seen[i - 1].maximum != 0) QVERIFY2(seen[i - 1].value <= seen[i].value, c.what);
                if (seen[i].value == c.total && full_at < 0) full_at = static_cast<int>(i);
            }
            // The last sample has to be the full count with its wording. A busy turn that resets
            // the value may thus occur in between, but it can't be the last change the user sees.
            QCOMPARE(seen.back().value, c.total);
            QCOMPARE(seen.back().status, c.status);
            QVERIFY(h.w.parts().jobs.indicator()->isHidden());
            // The imports end with the number of texts and the analyses with "Complete". Both
            // endings are accepted for every case, because the exact wording after the counting is
            // checked in other tests.
            QVERIFY(h.w.parts().frame.status->text() == "Complete" ||
                    h.w.parts().frame.status->text() == "300 texts loaded");
        }
    }

    // A worker whose progress records are damaged (cut short, more done than there is, no count,
    // bytes after their end) still delivers its answer: the window shows the table as usual, and
    // the bar only ever shows the sound record's count.
    void damaged_progress_records_leave_the_window_unharmed() {
        Harness h;
        // The replacement worker has to be in place before the first analysis is started, so that
        // the search below is the request it answers.
        h.w.parts().jobs.use_worker(std::make_unique<tess::worker::WorkerHandle>(DAMAGED_PROGRESS_WORKER));
        load(h.w, small_corpus());
        std::vector<std::pair<int, int>> seen;
        QObject::connect(h.w.parts().jobs.indicator(), &QProgressBar::valueChanged, h.w.parts().jobs.indicator(),
                         [&](int value) { seen.emplace_back(value, h.w.parts().jobs.indicator()->maximum()); });
        h.run("Search", "cat");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(h.w.parts().frame.status->text(), QString("Complete"));
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
        // The expected table is computed in this process, from the same two texts and from the
        // settings the window recorded for its run. The number of rows is then compared with that
        // table and not with a fixed figure.
        const tess::ResultTable expected =
            tess::analyze("Search", small_corpus(), {}, *h.w.parts().results.output().settings);
        QCOMPARE(h.w.parts().results.model().rowCount(), int(expected.rows.size()));
        QVERIFY(h.w.parts().results.model().rowCount() > 0);
        QVERIFY(!seen.empty());
        // The corpus has two texts, so 2 is the one maximum accepted. This is stricter than the
        // test of the many files: even a busy bar, with a maximum of 0, would fail here.
        for (const auto& [value, maximum] : seen) {
            QCOMPARE(maximum, 2);
            QVERIFY(value >= 0 && value <= maximum);
        }
        QCOMPARE(seen.back().first, 2);
    }

    void the_chosen_encoding_reads_texts_like_their_utf8_twins() {
        REQUIRE_CORPUS("udhr2.zip");
        // Looking up a name that the archive lacks would quietly give an empty text. The demand
        // for more than ten rows further down keeps such an empty text from passing as a match
        // with its twin.
        std::map<std::string, std::string> texts;
        for (const auto& d : tess::import_paths({corpus_path("udhr2.zip").toStdString()}).documents)
            texts[d->name] = d->text;
        // Big5 lacks a few characters of the traditional text: its twin keeps the lines Big5 holds exactly.
        std::string traditional;
        // Each line is encoded and decoded by itself, so a single character that Big5 can't hold
        // costs one line and not the whole text. Kept lines get their line break back, which split
        // had removed.
        for (const QString& line : QString::fromStdString(texts["cmn_hant.txt"]).split('\n')) {
            try {
                const std::string l = line.toStdString();
                if (testing_support::decoded(testing_support::encoded(l, "Big5"), "Big5") == l) traditional += l + "\n";
            } catch (const std::runtime_error&) {}
        }
        // More than half of the bytes must survive the filter. Otherwise the comparison would run
        // on a few leftover lines and prove little about the encoding.
        QVERIFY(traditional.size() > texts["cmn_hant.txt"].size() / 2);
        struct Case {
            const char* encoding;
            std::string text;
        };
        const Case cases[] = {{"GB18030", texts["cmn_hans.txt"]}, {"Big5", traditional}};
        for (const auto& c : cases) {
            QTemporaryDir dir;
            // Both files are called decl.txt and lie in a folder called texts, so they differ in
            // their bytes and in the path above that folder, not in the names close to them. Each
            // is alone in its folder, which the folder route of open_and_list needs.
            QDir().mkpath(dir.filePath("utf8/texts"));
            QDir().mkpath(dir.filePath("legacy/texts"));
            const QString twin = write_file(dir, "utf8/texts/decl.txt", QByteArray::fromStdString(c.text));
            const QString legacy = write_file(dir, "legacy/texts/decl.txt",
                                              QByteArray::fromStdString(testing_support::encoded(c.text, c.encoding)));
            auto list_of = [&](const QString& path, const QString& encoding, bool folder) {
                Opened out;
                open_and_list(path, encoding, folder, out);
                return out;
            };
            const auto expected = list_of(twin, "Auto", false);
            // A failed check inside the helper ends the helper and not this test, since a return
            // can't leave the caller. The test therefore asks Qt Test after each call and stops
            // before it compares half-filled results.
            QVERIFY(!QTest::currentTestFailed());
            QVERIFY(expected.rows.size() > 10);
            // The encoding goes through two different commands, one for files and one for a
            // folder, and both must hand it on. The text is compared first, so a decoding error
            // shows up as such and not as a difference between tables.
            for (const bool folder : {false, true}) {
                const auto chosen = list_of(legacy, c.encoding, folder);
                QVERIFY(!QTest::currentTestFailed());
                QVERIFY2(chosen.text == c.text, c.encoding);
                QVERIFY2(chosen.rows == expected.rows, c.encoding);
            }
            // Read the automatic way, the same bytes are not the text.
            QVERIFY(list_of(legacy, "Auto", false).text != c.text);

            // The reference corpus is read with its own choice.
            Harness h;
            // This harness is a new one, with no working texts. The encoding must therefore reach
            // the reference import by itself, without a choice made earlier for the working
            // corpus.
            h.files = {legacy};
            h.encoding = c.encoding;
            h.w.add_reference();
            WAIT_JOB(h);
            QCOMPARE(int(h.w.parts().corpus.references().size()), 1);
            QVERIFY(h.w.parts().corpus.references().front()->text == c.text);
            QCOMPARE(h.w.parts().corpus.references().front()->language(), std::string("Chinese"));
        }
    }

    // The window's own dialog: the encoding list sits under the file list, "Auto" first and chosen.
    void the_open_dialog_offers_the_encodings() {
        QTemporaryDir dir;
        const QString file = write_file(dir, "a.txt", "x");
        QWidget parent;
        const Dialogs dialogs = native_dialogs(&parent);
        struct Case {
            bool folder;
            QString pick;  // the encoding to pick; empty keeps the default
            QString expected_encoding;
            QStringList expected_paths;
        };
        const std::vector<Case> cases = {
            {false, "", "Auto", {file}},
            {false, "Big5", "Big5", {file}},
            {true, "IBM850", "IBM850", {dir.path()}},
        };
        for (const auto& c : cases) {
            QStringList offered;
            // The call to open_texts blocks until the dialog is closed, so the part of the user
            // has to be queued before it. The timer fires inside the dialog's own event loop, and
            // by then the dialog is the active modal widget.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                for (auto* box : dialog->findChildren<QComboBox*>()) {
                    // A QFileDialog has combo boxes of its own, for the folder and the file type.
                    // The encoding list is recognised by its first entry, so "Auto" has to stay at
                    // the top for this test to find it.
                    if (box->count() == 0 || box->itemText(0) != "Auto") continue;
                    for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
                    if (!c.pick.isEmpty()) box->setCurrentText(c.pick);
                }
                if (c.folder) {
                    // To choose a folder, the dialog is shown its parent and the folder is
                    // selected by name. The result is then the temporary folder itself and not an
                    // entry inside it.
                    dialog->setDirectory(QFileInfo(dir.path()).path());
                    dialog->selectFile(QFileInfo(dir.path()).fileName());
                } else {
                    dialog->setDirectory(dir.path());
                    dialog->selectFile("a.txt");
                }
                // accept is a protected slot of QFileDialog, so it is called by name through the
                // meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            });
            const TextChoice chosen = dialogs.open_texts("Open Files", "Texts (*.txt)", c.folder);
            QStringList choices;
            // The name is passed with its length, so the conversion doesn't depend on a zero at
            // its end. The whole list is compared in order, including "Auto" in front.
            for (const auto name : tess::ENCODING_CHOICES)
                choices << QString::fromLatin1(name.data(), int(name.size()));
            QCOMPARE(offered, choices);
            // The comparison above would still hold if an encoding were missing from both lists.
            // These three names must be there in any case.
            QVERIFY(offered.contains("Windows-1256") && offered.contains("ISO-8859-7") && offered.contains("EUC-JP"));
            QCOMPARE(chosen.encoding, c.expected_encoding);
            QCOMPARE(chosen.paths, c.expected_paths);
        }
    }

    void a_drag_without_local_files_is_refused() {
        Harness h;
        QVERIFY(!drop_onto_corpus(h.w, {QUrl("https://example.org/a.txt")}));
        QVERIFY(!h.w.parts().jobs.busy());
        QVERIFY(h.messages.empty());
    }

    void merging_keeps_one_text_per_source_and_lists_failures() {
        REQUIRE_CORPUS("inaugural.zip");
        QTemporaryDir dir;
        const QString good = write_file(dir, "good.txt", "plain words here");
        const QString bad = write_file(dir, "bad.txt", QByteArray("\x81\x8d\x8f\x90\x9d", 5));
        Harness h;
        h.open({corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        // The user edits the pattern; opening the same archive again adds nothing, yet the
        // pattern follows the corpus again and the count is reported unchanged.
        h.w.parts().settings.choose_token_pattern("[a-z]+");
        // The archive gives its 59 texts again under the same sources, good.txt is new and bad.txt
        // fails, so the corpus grows from 59 to 60. The status line reports the whole corpus and
        // not the one text added.
        h.open({corpus_path("inaugural.zip"), good, bad});
        WAIT_JOB(h);
        QCOMPARE(int(h.w.parts().corpus.texts().size()), 60);
        QCOMPARE(h.w.parts().frame.status->text(), QString("60 texts loaded"));
        QVERIFY(h.w.parts().settings.pattern_follows_corpus());
        // Three addresses hold characters beyond ASCII, so the pattern of such texts is shown.
        QCOMPARE(h.w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::LETTERS_PATTERN));
        const QStringList warnings = h.warnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].startsWith("These files could not be imported: \n"));
        QVERIFY(warnings[0].contains("bad.txt"));
        QVERIFY(!warnings[0].contains("good.txt"));

        // A long list of failures is cut short, saying how many more there are.
        Harness many;
        tess::ImportResult failures;
        // (Each of its own kind here: failures alike are said once, see app_visible_state_test.)
        for (int i = 1; i <= 1234; ++i)
            failures.errors.push_back("member" + std::to_string(i) + ".txt: damaged at " + std::to_string(i) + ".");
        // The finished import is handed straight to the code that receives a job's result, so the
        // 1234 failures need neither files nor a thread.
        many.w.parts().jobs.deliver(TextsOpened{std::move(failures)});
        const QStringList lines = many.warnings().value(0).split('\n');
        // The message has a heading, 30 failures and a closing line, which makes 32 lines. The
        // closing line counts the rest, 1234 - 30 = 1204, written with a thousands separator.
        QCOMPARE(lines.size(), 32);
        QCOMPARE(lines[1], QString("member1.txt: damaged at 1."));
        QCOMPARE(lines[30], QString("member30.txt: damaged at 30."));
        QCOMPARE(lines[31], QString::fromUtf8("\u2026 and 1,204 more files could not be imported."));

        // Texts without a source are never merged away.
        Harness e;
        load(e.w, {tess::make_document("x.txt", "", "one"), tess::make_document("y.txt", "", "two")});
        // The text delivered has the same name and content as one already loaded, and still the
        // corpus goes from two to three. An empty source must not count as equal to another empty
        // source.
        e.w.parts().jobs.deliver(TextsOpened{{{tess::make_document("x.txt", "", "one")}, {}, {}}});
        QCOMPARE(int(e.w.parts().corpus.texts().size()), 3);
    }

    void a_reference_corpus_replaces_the_last_one_even_when_empty() {
        REQUIRE_CORPUS("inaugural.zip");
        QTemporaryDir dir;
        Harness h;
        load(h.w, small_corpus());
        h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Unchecked);
        h.files = {corpus_path("inaugural.zip")};
        h.w.add_reference();
        WAIT_JOB(h);
        QCOMPARE(h.titles().last(), QString("Load Reference Corpus (replace current reference)"));
        QCOMPARE(int(h.w.parts().corpus.references().size()), 59);
        QCOMPARE(h.w.parts().frame.status->text(), QString("59 texts loaded"));
        // The working texts keep the ticks the user set.
        QCOMPARE(h.w.parts().corpus.list()->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(int(h.w.parts().corpus.texts().size()), 2);

        // The second import gives no text at all, and the 59 references are gone afterwards. The
        // result of a reference import takes the place of the old list even then, unlike that of
        // working texts, which is merged.
        h.files = {write_file(dir, "bad.txt", QByteArray("\x81\x8d\x8f\x90\x9d", 5))};
        h.w.add_reference();
        WAIT_JOB(h);
        QVERIFY(h.w.parts().corpus.references().empty());
        QCOMPARE(h.w.parts().frame.status->text(), QString("0 texts loaded"));
        QCOMPARE(h.warnings().size(), 1);
    }

    void every_analysis_reaches_the_table() {
        REQUIRE_CORPUS("inaugural.zip");
        REQUIRE_CORPUS("state_union.zip");
        QTemporaryDir dir;
        Harness h;
        // The reference corpus and the level list are loaded before the loop, because the keyword
        // and level cases have need of them. Loading the levels isn't followed by a wait, since
        // that command is done when it returns.
        h.open({corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        h.files = {corpus_path("state_union.zip")};
        h.w.add_reference();
        WAIT_JOB(h);
        h.files = {write_file(dir, "A1.txt", "the\nof\nand\npeople\n")};
        h.w.add_levels();

        struct Case {
            QString action, query, header;
        };
        const std::vector<Case> cases = {
            {"List", "", "Term"},
            {"Search", "freedom", "Search Term"},
            {"Keyword", "", "Reference Frequency"},
            {"Collocation", "freedom", "Collocate"},
            {"Vocabulary Levels", "", "File"},
            {"Search", "liberty", "Left Context"},  // a second worker request sends keys only
        };
        for (const auto& c : cases) {
            // The settings are opened before every run, because a finished run is expected to fold
            // them away. Without this, the checks for the folded panel would hold from the second
            // case on whatever the run did.
            if (!h.w.parts().settings.expanded()) h.w.toggle_options();
            h.run(c.action, c.query);
            QVERIFY(h.w.parts().jobs.busy());
            QCOMPARE(h.w.parts().frame.status->text(),
                     c.action == "List"
                         ? QString::fromUtf8("Generating List\u2026")
                         : QString::fromUtf8("Processing locally\u2026 Back returns to the previous step"));
            WAIT_JOB(h);
            QVERIFY2(h.messages.size() == 0, qPrintable(c.action + ": " + h.texts().join(" | ")));
            QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), c.action);
            QCOMPARE(h.w.parts().frame.status->text(), QString("Complete"));
            QVERIFY2(h.headers().contains(c.header), qPrintable(c.action + ": " + h.headers().join(",")));
            QCOMPARE(h.headers().first(), QString("Rank"));
            QVERIFY(h.w.parts().results.model().rowCount() > 0);
            // The number is formatted as English, so a table of 1234 rows reads "1,234 rows". This
            // keeps the check independent of the language of the machine.
            QCOMPARE(
                h.w.parts().results.count_line()->text(),
                QString("%1 rows").arg(QLocale(QLocale::English).toString(h.w.parts().results.model().rowCount())));
            QCOMPARE(int((*h.w.parts().results.output().docs).size()), 59);
            QVERIFY(!h.w.parts().settings.expanded());
            QVERIFY(h.w.parts().settings.group()->isHidden());
            QCOMPARE(h.w.parts().settings.toggle_button()->text(), QString("Show Settings"));
            QVERIFY(h.w.parts().frame.back->isEnabled());  // the run is a step Back can undo
        }
        // The worker kept its texts: the last request named them by key alone.
        QCOMPARE(int(h.w.parts().jobs.worker().keys().size()), 59);
    }

    void languages_through_the_job_routes() {
        // Chinese and Russian texts side by side: the list thread and the worker both take the
        // letters pattern for the Russian text while the pattern follows the corpus, and the one
        // chosen for it otherwise, word segmentation, and Chinese queries inside runs.
        QTemporaryDir dir;
        Harness h;
        h.open({write_file(dir, "zh.txt", "我们使用语料库。我们研究语言。"),
                write_file(dir, "ru.txt", "Все люди рождаются свободными. Люди.")});
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::CHINESE_PATTERN));
        // Reads the column after the rank for every row of the table. For a list this holds the
        // terms, and for the collocation below the collocates.
        auto terms = [&] {
            QStringList out;
            for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
                out << h.w.parts().results.model().index(r, 1).data().toString();
            return out;
        };
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(terms().contains(QString::fromUtf8("люди")));
        QVERIFY(!h.w.parts().results.note_line()->text().contains("neither English nor Chinese"));

        // The entries of this menu are picked by position: the last one here and the second one
        // further down. Adding or moving an entry changes which pattern the test chooses, even
        // though it still compiles and runs.
        h.w.parts()
            .settings.pattern_choices()
            ->menu()
            ->actions()
            .last()
            ->trigger();  // English letters, digits and hyphens
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(!terms().contains(QString::fromUtf8("люди")));
        // The note counts the Russian text alone. The Chinese one is not reported, although the
        // pattern just chosen is meant for English.
        QVERIFY(h.w.parts().results.note_line()->text().contains("1 text that is neither English nor Chinese"));

        h.w.parts().settings.pattern_choices()->menu()->actions()[1]->trigger();  // letters and digits of any script
        h.w.parts().settings.box("segment")->setChecked(true);
        h.run("List");
        WAIT_JOB(h);
        QVERIFY2(terms().contains(QString::fromUtf8("люди")), qPrintable(terms().join(",")));
        QVERIFY(terms().contains(QString::fromUtf8("我们")));
        QVERIFY(!h.w.parts().results.note_line()->text().contains("neither English nor Chinese"));

        // Through the worker: a collocation of a Chinese node inside a word, with segmentation on.
        h.w.parts().settings.number("left")->setValue(1);
        h.w.parts().settings.number("right")->setValue(1);
        h.run("Collocation", QString::fromUtf8("研究"));
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QStringList collocates = terms();
        // Sorting takes the ranking out of the comparison. QString orders by code unit, which puts
        // 我们 before 语言.
        collocates.sort();
        QCOMPARE(collocates, (QStringList{QString::fromUtf8("我们"), QString::fromUtf8("语言")}));
        h.w.parts().settings.number("span")->setValue(1);
        h.run("Search", QString::fromUtf8("люди"));
        WAIT_JOB(h);
        // The Russian text has the word once in small letters and once with a capital, and both
        // are found. With a span of one, the right context of the first hit is the blank and the
        // next word.
        QCOMPARE(h.w.parts().results.model().rowCount(), 2);
        QCOMPARE(h.w.parts().results.model().index(0, 3).data().toString(), QString::fromUtf8(" рождаются"));
    }

    // The declaration in Simplified Chinese through the worker: words inside runs of Chinese
    // characters are found as often as they occur, and a row's extended context marks the hit.
    void chinese_hits_inside_runs_open_at_their_place() {
        REQUIRE_CORPUS("udhr2.zip");
        std::string text;
        for (const auto& d : tess::import_paths({corpus_path("udhr2.zip").toStdString()}).documents)
            if (d->name == "cmn_hans.txt") text = d->text;
        QVERIFY(!text.empty());
        QTemporaryDir dir;
        Harness h;
        h.open({write_file(dir, "cmn_hans.txt", QByteArray::fromStdString(text))});
        WAIT_JOB(h);
        for (const auto& [word, count] :
             {std::pair<QString, int>{QString::fromUtf8("人"), 104}, {QString::fromUtf8("权利"), 30}}) {
            h.run("Search", word);
            WAIT_JOB(h);
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            QCOMPARE(h.w.parts().results.model().rowCount(), count);
            // Looks at the first, a middle and the last hit: rows 0, 52 and 103 for the first
            // word, and 0, 15 and 29 for the second. An error that adds up along the text would
            // show at the later ones.
            for (const int row : {0, count / 2, count - 1}) {
                QCOMPARE(h.w.parts().results.model().index(row, 2).data().toString(), word);
                QString highlighted;
                bool marked = false;
                const qsizetype length = word.size();  // Clang 14 cannot capture a structured binding
                // The handler must be set before context is called, because the dialog is handled
                // during that call. It writes to locals that start out empty and false, so a
                // dialog that never opened fails the two comparisons after it.
                h.inside = [&](QDialog& dialog) {
                    dialog.show();
                    QApplication::processEvents();  // the view moves to its hit once shown
                    auto* browser = dialog.findChild<QTextBrowser*>();
                    QTextCursor hit = browser->textCursor();
                    // The cursor is expected at the start of the hit and is stretched over as many
                    // characters as the word has. If the view stood anywhere else, the selected
                    // text would be a different one. charFormat then describes the character
                    // before the cursor's new position, which is the last one of the hit.
                    hit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, int(length));
                    highlighted = hit.selectedText();
                    marked = hit.charFormat().background().color() == QColor(app::HIT_BACKGROUND);
                };
                h.w.context(h.w.parts().results.model().index(row, 0));
                QCOMPARE(highlighted, word);
                QVERIFY(marked);
            }
        }
        h.w.parts().settings.number("left")->setValue(2);
        h.w.parts().settings.number("right")->setValue(2);
        h.run("Collocation", QString::fromUtf8("权利"));
        WAIT_JOB(h);
        // The collocation must find its node as often as the search found the same word, 30 times,
        // so both have to match inside runs of characters in the same way.
        QVERIFY(h.w.parts().results.note_line()->text().startsWith("Node hits: 30;"));
    }

    void a_collocation_over_user_items_is_recorded_as_a_search() {
        QTemporaryDir dir;
        Harness h;
        load(h.w, small_corpus());
        h.files = {write_file(dir, "items.txt", "cat\ndog\n")};
        h.w.add_user_lists();
        // With a user list loaded, the window asks for a collocation but gets rows of the search
        // kind. The recorded action has to follow the result, or the table and its title would
        // disagree.
        h.run("Collocation", "the");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
        QVERIFY(h.headers().contains("Search Term"));
    }

    void a_failed_analysis_keeps_the_previous_output() {
        Harness h;
        load(h.w, small_corpus());
        h.run("Search", "cat");
        WAIT_JOB(h);
        const auto before = h.w.parts().results.output().table;
        QVERIFY(before);
        // The process id has to be noted while the worker runs. After the failure the handle
        // reports -1, and nothing would be left to ask the system about.
        const pid_t pid = h.w.parts().jobs.worker().pid();
        QVERIFY(pid > 0);

        const size_t steps = h.w.parts().history.size();
        h.run("Search", "");  // an empty query fails in the worker
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().history.size(), steps);  // and leaves no step that would undo nothing
        QCOMPARE(h.warnings(), QStringList{"Enter a search query."});
        QCOMPARE(h.w.parts().frame.status->text(), FAILED);
        QCOMPARE(h.w.parts().results.output().table, before);
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
        QVERIFY(h.w.parts().frame.run->isEnabled());
        // The worker is ended after an error, and the next analysis starts a new one.
        QCOMPARE(h.w.parts().jobs.worker().pid(), -1);
        QVERIFY(ended(pid));
        QVERIFY(h.w.parts().jobs.worker().keys().empty());
        h.run("Search", "dog");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().frame.status->text(), QString("Complete"));
        QCOMPARE(h.w.parts().results.model().rowCount(), 2);
    }

    void run_without_checked_texts_is_refused() {
        Harness h;
        // No text was loaded, so the command has to stop before it starts a job. The user gets an
        // information box and not a warning, which is why the icon is checked as well.
        h.run("List");
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.messages.size(), size_t{1});
        QCOMPARE(h.messages[0].icon, QMessageBox::Information);
        QCOMPARE(h.messages[0].title, app::PRODUCT_NAME);
        QCOMPARE(h.messages[0].text, QString("Import and check at least one working corpus file first."));
    }

    void a_second_job_is_refused_while_one_runs() {
        REQUIRE_CORPUS("inaugural.zip");
        Harness h;
        load(h.w, large_corpus());
        // Two dozen large texts and sequences of three words keep the list busy while the commands
        // below are tried. If it ended sooner, the refusals expected here would not come.
        h.w.parts().settings.number("n")->setValue(3);
        h.run("List");
        QVERIFY(h.w.parts().jobs.busy());
        const QThread* running = h.w.parts().jobs.thread();

        h.w.run();  // Return in the query box: nothing at all
        QVERIFY(h.messages.empty());
        h.open({corpus_path("inaugural.zip")});  // the dialog first, then the refusal
        QCOMPARE(h.titles(), QStringList{"Open Files"});
        h.folder = "/tmp";
        h.w.add_folder();
        h.w.set_group();
        // The list accepts the drop even though the window then refuses the job, so acceptance
        // says nothing about an import having begun.
        QVERIFY(drop_onto_corpus(h.w, {QUrl::fromLocalFile(corpus_path("inaugural.zip"))}));
        // The four refusals come from opening a file, opening a folder, setting subcorpora and the
        // drop. The run command adds none, as the empty list of messages before them has shown.
        QCOMPARE(h.texts().join(" | "), QStringList({BUSY, BUSY, BUSY, BUSY}).join(" | "));
        QCOMPARE(h.w.parts().jobs.thread(), running);
        h.w.cancel();
        // After cancelling, the corpus still has the 24 texts it started with, so none of the
        // refused imports was kept for later.
        QCOMPARE(int(h.w.parts().corpus.texts().size()), 24);
    }

    void cancelling_keeps_everything_as_it_was() {
        Harness h;
        load(h.w, small_corpus());
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.output().table);
        h.run("Search", "cat");  // leaves a worker behind
        WAIT_JOB(h);
        const auto searched = h.w.parts().results.output().table;
        pid_t pid = h.w.parts().jobs.worker().pid();
        QVERIFY(pid > 0);

        // A long list: cancelling it also ends the idle worker.
        load(h.w, large_corpus());
        h.w.parts().settings.number("n")->setValue(3);
        h.run("List");
        QVERIFY(h.w.parts().jobs.busy());
        // cancel has to be complete when it returns: the checks follow at once, with no wait in
        // between. The table to be kept is that of the search, the last run that finished.
        h.w.cancel();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().frame.status->text(), CANCELLED);
        QCOMPARE(h.w.parts().results.output().table, searched);
        QVERIFY(h.w.parts().frame.run->isEnabled());
        QVERIFY(h.w.parts().jobs.indicator()->isHidden());
        QVERIFY(!h.w.parts().jobs.polling());
        QCOMPARE(h.w.parts().jobs.worker().pid(), -1);
        QVERIFY(ended(pid));

        // A long worker analysis: the process goes at once, the exchange with it.
        h.run("Collocation", "the");
        QVERIFY(h.w.parts().jobs.busy());
        QVERIFY(h.w.parts().jobs.in_worker());
        // The first cancel ended the earlier worker, so this is a different process. Its id is
        // read after the run has started it and before the second cancel.
        pid = h.w.parts().jobs.worker().pid();
        h.w.cancel();
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.w.parts().frame.status->text(), CANCELLED);
        QCOMPARE(h.w.parts().results.output().table, searched);
        QVERIFY(ended(pid));
        QVERIFY(h.w.parts().jobs.worker().keys().empty());
        QVERIFY(h.messages.empty());

        // The next analysis starts a new worker and sends every text again.
        load(h.w, small_corpus());
        h.run("Search", "dog");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().frame.status->text(), QString("Complete"));
        QCOMPARE(h.w.parts().results.model().rowCount(), 2);
        // Both texts are listed as held by the new worker. Keys left over from the old one would
        // make the window name texts that the new process doesn't have.
        QCOMPARE(int(h.w.parts().jobs.worker().keys().size()), 2);
    }

    void a_worker_that_dies_during_its_job_is_reported() {
        Harness h;
        load(h.w, small_corpus());
        h.run("Search", "cat");
        WAIT_JOB(h);
        const auto before = h.w.parts().results.output().table;
        load(h.w, large_corpus());
        h.run("Collocation", "the");
        QVERIFY(h.w.parts().jobs.busy());
        const pid_t pid = h.w.parts().jobs.worker().pid();
        // SIGKILL can't be caught, so the worker has no chance to send an answer or an error
        // before it is gone.
        QVERIFY(::kill(pid, SIGKILL) == 0);
        WAIT_JOB(h);
        // Whichever notices first, the exchange's closed channel or the timer's liveness test,
        // the user sees one warning and the previous output stays.
        const QStringList warnings = h.warnings();
        QCOMPARE(warnings.size(), 1);
        // Warning and status line have to belong to the same route. The exchange ends with a
        // failed task and leaves its reason empty after the colon, while the timer ends with a
        // cancelled one; a mixture of the two is rejected.
        const bool by_exchange =
            warnings[0] == "The background task stopped: " && h.w.parts().frame.status->text() == FAILED;
        const bool by_timer = warnings[0] == "The background process exited without returning results." &&
                              h.w.parts().frame.status->text() == CANCELLED;
        QVERIFY2(by_exchange || by_timer, qPrintable(warnings[0] + " / " + h.w.parts().frame.status->text()));
        QCOMPARE(h.w.parts().results.output().table, before);
        QCOMPARE(h.w.parts().jobs.worker().pid(), -1);
        QVERIFY(h.w.parts().jobs.worker().keys().empty());
    }

    void closing_during_a_long_analysis_ends_the_worker() {
        Harness h;
        load(h.w, large_corpus());
        h.run("Collocation", "the");
        QVERIFY(h.w.parts().jobs.busy());
        const pid_t pid = h.w.parts().jobs.worker().pid();
        // The answer is set in advance, because closing asks its question and waits for it inside
        // the call to close.
        h.answer = QMessageBox::Discard;  // the texts belong to no project; the user lets them go
        QVERIFY(h.w.close());
        QVERIFY(!h.w.parts().jobs.busy());
        QVERIFY(ended(pid));
        QCOMPARE(h.w.parts().frame.status->text(), CANCELLED);
    }

    void removing_texts() {
        Harness h;
        tess::Docs texts = small_corpus();
        texts.push_back(tess::make_document("c.txt", "", "the end", "/memory/c.txt"));
        load(h.w, texts);
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.output().table);
        h.run("Search", "the");
        WAIT_JOB(h);
        // The filter, the references and the user items are set so that the removal has something
        // to act on. The filter has to be cleared with the table, while the other two must still
        // be there at the end of the test.
        h.w.parts().results.filter_box()->setText("cat");
        h.w.parts().corpus.set_references(small_corpus());
        h.w.parts().corpus.set_user_items({"cat"});

        // Nothing checked: nothing happens.
        h.w.select_docs(false);
        h.w.remove_docs();
        QCOMPARE(int(h.w.parts().corpus.texts().size()), 3);
        QVERIFY(h.w.parts().results.output().table);

        // Just the second text, b.txt, is ticked now. The two others stay unticked until the
        // removal, and yet both are ticked after it, so the remaining list is built anew and
        // doesn't keep the old ticks.
        h.w.parts().corpus.list()->item(1)->setCheckState(Qt::Checked);
        h.w.remove_docs();
        QCOMPARE(names(h.w.parts().corpus.texts()), QStringList({"a.txt", "c.txt"}));
        QCOMPARE(h.w.parts().frame.status->text(), QString("Removed 1 files"));
        QVERIFY(!h.w.parts().results.output().table);
        QVERIFY(h.w.parts().results.output().action.empty());
        QVERIFY((*h.w.parts().results.output().docs).empty());
        QCOMPARE(h.w.parts().results.model().rowCount(), 0);
        QCOMPARE(h.w.parts().results.model().columnCount(), 0);
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("Ready"));
        QVERIFY(h.w.parts().results.note_line()->isHidden());
        QCOMPARE(h.w.parts().results.filter_box()->text(), QString());
        QCOMPARE(h.w.parts().corpus.list()->count(), 2);
        QCOMPARE(h.w.parts().corpus.list()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(h.w.parts().corpus.list()->item(1)->checkState(), Qt::Checked);
        QCOMPARE(h.w.parts().jobs.worker().pid(), -1);
        // The list run at the start of this test had filled the cache. Its entries belong to a
        // corpus that no longer exists as such, and so they go together with the table and the
        // worker.
        QCOMPARE(h.w.parts().jobs.list_cache().entry_count(), size_t{0});
        QCOMPARE(h.w.current_action(), QString("Search"));  // texts remain: the tool stays

        // Removing every text, also while a job runs, returns to the starting tool.
        load(h.w, large_corpus());
        h.run("List");
        QVERIFY(h.w.parts().jobs.busy());
        // The tool, the panel, a box, the query and the pattern are all moved away from their
        // starting values first. Otherwise the checks for the reset below would hold without any
        // reset.
        h.w.select_action("Vocabulary Levels");
        h.w.toggle_options();
        h.w.parts().settings.box("regex")->setChecked(true);
        h.w.parts().settings.text("query")->setText("x");
        h.w.parts().settings.choose_token_pattern("[a-z]+");
        h.w.remove_docs();
        QVERIFY(!h.w.parts().jobs.busy());
        QVERIFY(h.w.parts().corpus.texts().empty());
        QCOMPARE(h.w.parts().frame.status->text(), QString("Removed 24 files"));
        QCOMPARE(h.w.parts().tools.tree()->currentItem(), h.w.parts().tools.item("List"));
        QCOMPARE(h.w.parts().tools.mode()->currentIndex(), 0);
        QVERIFY(!h.w.parts().settings.expanded());
        QVERIFY(h.w.parts().settings.group()->isHidden());
        QCOMPARE(h.w.parts().settings.text("query")->text(), QString());
        QVERIFY(!h.w.parts().settings.box("regex")->isChecked());
        QVERIFY(h.w.parts().settings.pattern_follows_corpus());
        // With no texts left, the pattern that follows the corpus falls back to the English one,
        // and the edited "[a-z]+" is gone.
        QCOMPARE(h.w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
        QVERIFY(h.w.parts().settings.text("token_pattern")->isEnabled());
        QCOMPARE(h.w.parts().corpus.count_line()->text(), QString("0 files"));
        QCOMPARE(int(h.w.parts().corpus.references().size()), 2);
        QCOMPARE(h.w.parts().corpus.user_items(), std::vector<std::string>{"cat"});
        QVERIFY(h.messages.empty());
    }

    void select_all_and_none() {
        Harness h;
        load(h.w, small_corpus());
        // The command changes two things at once, the ticks and the selection in the list. The
        // analyses go by the ticks, so both are checked in either direction.
        h.w.select_docs(false);
        QVERIFY(h.w.parts().corpus.checked_texts().empty());
        QVERIFY(h.w.parts().corpus.list()->selectedItems().isEmpty());
        h.w.select_docs(true);
        QCOMPARE(int(h.w.parts().corpus.checked_texts().size()), 2);
        QCOMPARE(h.w.parts().corpus.list()->selectedItems().size(), 2);
    }

    void setting_subcorpora() {
        QTemporaryDir dir;
        Harness h;
        // The window looks for texts before it asks for a file: the message appears and no dialog
        // was opened.
        h.w.set_group();
        QCOMPARE(h.texts(), QStringList{"Load a working corpus first."});
        QVERIFY(h.titles().isEmpty());

        load(h.w, small_corpus());
        h.w.parts().corpus.list()->item(1)->setCheckState(Qt::Unchecked);
        // The table names one loaded text and one that isn't there, which gives the two counts of
        // 1 in the status line. The text b.txt isn't named at all, so it stays without a subcorpus
        // and is counted in neither.
        h.files = {write_file(dir, "groups.txt", "a.txt\tcats\nmissing.txt\tnone\n")};
        h.w.set_group();
        QCOMPARE(h.titles().last(), QString("Set Subcorpora"));
        QCOMPARE(h.w.parts().corpus.texts()[0]->group, std::string("cats"));
        QCOMPARE(h.w.parts().corpus.texts()[1]->group, std::string());
        QCOMPARE(h.w.parts().frame.status->text(), QString("Subcorpora set for 1 texts; 1 mapping names not found."));
        QCOMPARE(h.w.parts().corpus.list()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(h.w.parts().corpus.list()->item(1)->checkState(), Qt::Unchecked);

        // A malformed table changes nothing, not even the status line.
        h.files = {write_file(dir, "bad.txt", "b.txt\tdogs\nlonely\n")};
        h.w.set_group();
        QCOMPARE(h.warnings(), QStringList{"Line 2: expected filename and subcorpus separated by a tab."});
        QCOMPARE(h.w.parts().corpus.texts()[0]->group, std::string("cats"));
        QCOMPARE(h.w.parts().corpus.texts()[1]->group, std::string());
        QCOMPARE(h.w.parts().frame.status->text(), QString("Subcorpora set for 1 texts; 1 mapping names not found."));

        h.files = {};  // a cancelled dialog
        const size_t shown = h.messages.size();
        h.w.set_group();
        QCOMPARE(h.messages.size(), shown);
    }

    void vocabulary_levels() {
        QTemporaryDir dir;
        Harness h;
        h.w.select_action("Vocabulary Levels");
        // The name of a level is the file name without folder and extension, so A1.txt gives A1.
        // That is also why other/A1.tsv collides with it later, although path, type and content
        // all differ.
        const QString a = write_file(dir, "A1.txt", "the\nof\n");
        const QString b = write_file(dir, "B1.csv", "go,went\n");
        QDir().mkpath(dir.filePath("other"));
        const QString twin = write_file(dir, "other/A1.tsv", "cat\n");
        const QString unread = dir.filePath("never-read.txt");  // would fail with its own message

        h.files = {a, b};
        h.w.add_levels();
        QCOMPARE(h.titles().last(), QString("Load Vocabulary Lists (one level per file, no header)"));
        QCOMPARE(h.w.parts().corpus.resources_line()->text(), QString::fromUtf8("Vocabulary lists: A1 \u2192 B1"));

        h.w.clear_levels();
        QVERIFY(h.w.parts().corpus.levels().empty());
        QCOMPARE(h.w.parts().corpus.resources_line()->text(), QString("Vocabulary lists: Not loaded"));

        // The files are taken in order: the first becomes a level, the second stops the command
        // with a warning, and the third is not reached. What was loaded before the stop is kept,
        // so one level remains.
        h.files = {a, twin, unread};
        h.w.add_levels();
        QCOMPARE(h.warnings(), QStringList{"Duplicate level name: A1"});
        QCOMPARE(int(h.w.parts().corpus.levels().size()), 1);
        QCOMPARE(h.w.parts().corpus.resources_line()->text(), QString("Vocabulary lists: A1"));

        h.files = {unread};
        h.w.add_levels();
        // Warnings add up over the test: one for the duplicate name and one for the file that
        // doesn't exist.
        QCOMPARE(h.warnings().size(), 2);
        QCOMPARE(int(h.w.parts().corpus.levels().size()), 1);
    }

    void user_defined_lists() {
        QTemporaryDir dir;
        Harness h;
        // The two lists give the same items in different shapes. Blanks at the ends are cut, runs
        // of blanks become one, empty lines are dropped, and the second file separates its lines
        // by a lone carriage return and by a multi-byte sequence. Duplicates count once, in the
        // order first met: "the cat" and "mouse" from the first file, then "dog" from the second.
        const QString first = write_file(dir, "first.txt", "the   cat\n  the cat  \n\nmouse\r\n");
        const QString second = write_file(dir, "second.txt", "the cat\rdog\xe2\x80\xa8mouse");
        const QString blank = write_file(dir, "blank.txt", " \n\t\n\n");
        const QString undecodable = write_file(dir, "bad.txt", QByteArray("\x81\x8d\x8f\x90\x9d", 5));

        // A collocate is set before the loading, because a successful load has to clear it. The
        // failures below set another one for the opposite reason: it must still be there
        // afterwards.
        h.w.parts().settings.set_drilled(h.w.parts().settings.term_tokens(), "the");
        h.files = {first, second};
        h.w.add_user_lists();
        QCOMPARE(h.titles().last(), QString::fromUtf8("Load User Defined List(s) \u2014 one item per line"));
        QCOMPARE(h.w.parts().corpus.user_items(), (std::vector<std::string>{"the cat", "mouse", "dog"}));
        QCOMPARE(h.w.parts().corpus.items_line()->text(), QString::fromUtf8("3 items \u00B7 first.txt, second.txt"));
        QVERIFY(!h.w.parts().settings.collocate());
        QCOMPARE(h.w.cfg().user_items, (std::optional<std::vector<std::string>>{{"the cat", "mouse", "dog"}}));

        struct Failure {
            QStringList files;
            QString message;
        };
        const std::vector<Failure> failures = {
            {{blank}, "The selected lists contain no items."},
            {{first, undecodable}, ""},  // the decoder's own sentence
        };
        for (const auto& f : failures) {
            // The messages are emptied for each case, so the count of one warning refers to this
            // failure alone.
            h.messages.clear();
            h.w.parts().settings.set_drilled(h.w.parts().settings.term_tokens(), "x");
            h.files = f.files;
            h.w.add_user_lists();
            QCOMPARE(h.warnings().size(), 1);
            if (!f.message.isEmpty()) QCOMPARE(h.warnings()[0], f.message);
            QCOMPARE(h.w.parts().corpus.user_items(), (std::vector<std::string>{"the cat", "mouse", "dog"}));
            QCOMPARE(h.w.parts().corpus.items_line()->text(),
                     QString::fromUtf8("3 items \u00B7 first.txt, second.txt"));
            QCOMPARE(h.w.parts().settings.collocate(), std::optional<std::string>("x"));
        }

        h.w.clear_user_lists();
        QVERIFY(h.w.parts().corpus.user_items().empty());
        QCOMPARE(h.w.parts().corpus.items_line()->text(), QString());
        QCOMPARE(h.w.parts().settings.collocate(), std::optional<std::string>("x"));  // clearing keeps a collocate
    }
};

// Supplies main with an application object for widgets, which has to exist before the tests create
// their windows. The include that follows is needed because a class with Q_OBJECT defined in a
// source file gets its generated code compiled into that same file.
QTEST_MAIN(JobsTest)
#include "app_jobs_test.moc"
