// The two verification runs: the fixtures they install, the files they leave (report layout,
// side-file names, picture, table), what the end-to-end run records when things go right and
// when the worker, a job or the report path fails, and the built program run both ways.
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/application.h"
#include "app/gui_smoke.h"
#include "app/integration_smoke.h"
#include "app/shell_constants.h"
#include "app/smoke_fixtures.h"
#include "app/smoke_report.h"
#include "app_harness.h"
#include "engine/records/errors.h"
#include "engine/text/pcre2_version.h"
#include "engine/text/tokenize.h"

namespace {

using harness::read_file;

// The order matters. The end-to-end run's first five checks are compared with this list by index,
// and the dying-worker test takes the first four as the tools that run in the worker, so "List",
// counted in the window's process, must stay last.
const QStringList TOOLS = {"Search", "Keyword", "Collocation", "Vocabulary Levels", "List"};

// Never fails by itself: bytes that are not valid JSON give a warning with the parser's message
// and an empty object. A caller then fails at its own comparison, with the reason already in the
// test's output. JSON whose top level is not an object also gives an empty object, without the
// warning.
QJsonObject parsed(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) qWarning() << "not JSON:" << error.errorString() << bytes;
    return doc.object();
}

// Lenient about its input: a missing member or a value that is not an array gives an empty list,
// and an element that is not a string gives an empty string. Comparing with a list of expected
// messages therefore fails cleanly on a malformed report.
QStringList texts(const QJsonValue& array) {
    QStringList out;
    for (const auto& v : array.toArray()) out << v.toString();
    return out;
}

// The tool checks of a report (the members "action", "rows", "rank_column").
QList<QJsonObject> tool_checks(const QJsonObject& report) {
    QList<QJsonObject> out;
    // toArray() returns the array by value, so the loop keeps it alive although the temporary
    // QJsonValue it came from is gone by the first pass.
    for (const auto& v : report["checks"].toArray())
        if (v.toObject().contains("action")) out << v.toObject();
    return out;
}

// Gives the first check holding `key`, in report order. With no such check the result is an empty
// object, and a member read from it is undefined, which equals neither true nor false, so a
// comparison with either fails.
QJsonObject check_with(const QJsonObject& report, const QString& key) {
    for (const auto& v : report["checks"].toArray())
        if (v.toObject().contains(key)) return v.toObject();
    return {};
}

// The window's worker started from `program` instead of the real one.
std::function<void(Window&)> worker_from(const QString& program) {
    // The path is captured by copy because the function is kept in the run's options and called
    // later, when the caller's temporary string is gone. The handle passes to the window's jobs as
    // a unique_ptr, so nothing here has to clean it up.
    return [program](Window& w) {
        w.parts().jobs.use_worker(std::make_unique<tess::worker::WorkerHandle>(program.toStdString()));
    };
}

// Writes a shell script into `dir` and returns its path, ready to stand in for the worker program.
// The script disappears with the folder, so `dir` has to outlive the run that starts it.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = harness::write_file(dir, name, "#!/bin/sh\n" + body + "\n");
    // setPermissions replaces the whole set of flags, so reading and writing are named again
    // beside the execute bit. Without that bit the system would refuse to start the script, and
    // the tests would meet a failed start in place of a worker that dies or hangs.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The outcome of one run of the built program. Test `finished` before `status`: the exit status
// means something only for a process that has ended.
struct ProgramRun {
    bool finished = false;
    int status = -1;
    QString err;
};

ProgramRun run_program(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the inherited environment, so the child keeps its other settings, and
    // replaces any platform already chosen there. With "offscreen" the program needs no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSAROW_EXE), args);
    ProgramRun r;
    // 300000 ms is five minutes; the default of 30 seconds could cut short a whole end-to-end run.
    // The call also returns false when the program could not be started.
    r.finished = p.waitForFinished(300000);
    if (!r.finished) p.kill();
    // After a crash the exit code is not meaningful, so a crash is mapped to -1, which cannot pass
    // for the 0 the callers want.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

// Qt Test runs the slots in the order they are declared and feeds each slot the rows of its
// "_data" namesake, if it has one. The tests share one application object, but each test that
// writes files makes its own temporary folder, so none depends on what another left behind.
class ModesTest : public QObject {
    Q_OBJECT
private slots:
    void side_files_replace_the_last_extension_or_append_one_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("picture");
        QTest::newRow("json") << "out/report.json"
                              << "out/report.png";
        QTest::newRow("no extension") << "out/report"
                                      << "out/report.png";
        // The dot that counts is the last one in the file name: "report.tar.gz" loses only ".gz".
        // In the rows below, a dot in a folder's name or at the very start of the file name does
        // not begin an extension.
        QTest::newRow("only the last extension") << "report.tar.gz"
                                                 << "report.tar.png";
        QTest::newRow("a dotted folder is no extension") << "runs.d/report"
                                                         << "runs.d/report.png";
        QTest::newRow("hidden file") << "/tmp/.report"
                                     << "/tmp/.report.png";
        QTest::newRow("hidden file with extension") << "/tmp/.report.json"
                                                    << "/tmp/.report.png";
        QTest::newRow("trailing dot") << "report."
                                      << "report.png";
        QTest::newRow("bare name") << "r"
                                   << "r.png";
    }
    void side_files_replace_the_last_extension_or_append_one() {
        QFETCH(QString, report);
        QFETCH(QString, picture);
        QCOMPARE(app::side_file(report, ".png"), picture);
        // The same rows serve a second suffix: chopped(4) takes off ".png", so "report.tar.png"
        // becomes "report.tar" and then "report.tar.csv".
        QCOMPARE(app::side_file(report, ".csv"), picture.chopped(4) + ".csv");
    }

    // Compared as bytes because a JSON parser would accept other spacing, member order and
    // escapes. Here quotes in the title are escaped, while the Chinese characters stay as plain
    // UTF-8.
    void the_screenshot_report_is_one_exact_line() {
        QCOMPARE(
            QByteArray::fromStdString(app::screenshot_report("Tessarow: \"Ostrevin\" 欢迎", 3, "10.42 2022-12-11")),
            QByteArray("{\"title\": \"Tessarow: \\\"Ostrevin\\\" 欢迎\", \"rows\": 3, \"qt\": true, "
                       "\"engine\": \"10.42 2022-12-11\"}"));
    }

    void the_end_to_end_report_has_its_exact_layout() {
        app::EndToEndReport report;
        report.version = "2.1.2.0";
        // The members of a check are written in the order given here, and a check may hold text,
        // whole numbers or booleans.
        report.checks = {{{"action", std::string("Search")}, {"rows", int64_t{3}}, {"rank_column", true}},
                         {{"corpus_files", int64_t{3}}, {"list_to_kwic", false}, {"remove_all", true}},
                         {{"filtered_rows", int64_t{0}}}};
        report.errors = {"No output: Keyword", "a\ttab, a \"quote\", C:\\path and \x01"};
        report.pcre2 = "10.42 2022-12-11";
        report.executable = "/opt/t\u00E9ssarow/bin/tessarow";
        const std::string expected =
            "{\n"
            "  \"version\": \"2.1.2.0\",\n"
            "  \"frozen\": false,\n"
            "  \"checks\": [\n"
            "    {\n"
            "      \"action\": \"Search\",\n"
            "      \"rows\": 3,\n"
            "      \"rank_column\": true\n"
            "    },\n"
            "    {\n"
            "      \"corpus_files\": 3,\n"
            "      \"list_to_kwic\": false,\n"
            "      \"remove_all\": true\n"
            "    },\n"
            "    {\n"
            "      \"filtered_rows\": 0\n"
            "    }\n"
            "  ],\n"
            "  \"errors\": [\n"
            "    \"No output: Keyword\",\n"
            "    \"a\\ttab, a \\\"quote\\\", C:\\\\path and \\u0001\"\n"
            "  ],\n"
            "  \"pcre2\": \"10.42 2022-12-11\",\n"
            "  \"executable\": \"/opt/t\u00E9ssarow/bin/tessarow\"\n"
            "}";
        QCOMPARE(QByteArray::fromStdString(app::end_to_end_report(report)), QByteArray::fromStdString(expected));
        // Windows ends its text lines with a carriage return too.
        std::string crlf;
        // Replacing each raw newline is enough, since in the expected text they occur only as line
        // ends; only the separator between lines may differ, nothing within them.
        for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        QCOMPARE(QByteArray::fromStdString(app::end_to_end_report(report, "\r\n")), QByteArray::fromStdString(crlf));
        // The expected text is itself checked to be valid JSON, as parsed() gives an empty object
        // for anything else. An exact layout that no reader could load would otherwise pass.
        QVERIFY(!parsed(QByteArray::fromStdString(expected)).isEmpty());

        // Empty lists are a case of their own: they are written as [] on one line, with no line
        // break between the brackets.
        report.checks.clear();
        report.errors.clear();
        report.frozen = true;
        QCOMPARE(QByteArray::fromStdString(app::end_to_end_report(report)),
                 QByteArray(
                     "{\n  \"version\": \"2.1.2.0\",\n  \"frozen\": true,\n  \"checks\": [],\n  \"errors\": [],\n"
                     "  \"pcre2\": \"10.42 2022-12-11\",\n  \"executable\": \"/opt/t\xC3\xA9ssarow/bin/tessarow\"\n}"));
    }

    // The rank test sees the rows as shown: a sort or a filter that leaves gaps fails it.
    void the_rank_test_wants_rows_numbered_from_one_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("order");  // rows of the table shown, by index
        QTest::addColumn<bool>("passes");
        const QStringList ranked{"Rank", "Term"};
        QTest::newRow("in order") << ranked << QList<int>{0, 1, 2} << true;
        // Nothing shown means nothing numbered wrongly, so an empty table passes as long as "Rank"
        // is its first column. The last row of this data has no rows either, but fails for want of
        // that column.
        QTest::newRow("no rows") << ranked << QList<int>{} << true;
        QTest::newRow("sorted otherwise") << ranked << QList<int>{1, 0, 2} << false;
        QTest::newRow("filtered with a gap") << ranked << QList<int>{0, 2} << false;
        QTest::newRow("not starting at one") << ranked << QList<int>{1, 2} << false;
        // Row 3 of the table holds the text "1" where the others hold a number. It would look
        // right on screen, yet the rank has to be a number.
        QTest::newRow("numbers as text") << ranked << QList<int>{3} << false;
        // The rows stay the same whatever the headers say, so the first cells still run 1, 2, 3
        // here; the header's position alone makes this fail.
        QTest::newRow("no rank column") << QStringList{"Term", "Rank"} << QList<int>{0, 1, 2} << false;
        QTest::newRow("no columns") << QStringList{} << QList<int>{} << false;
    }
    void the_rank_test_wants_rows_numbered_from_one() {
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, order);
        QFETCH(bool, passes);
        auto table = std::make_shared<tess::ResultTable>();
        for (const QString& h : headers) table->headers.push_back(h.toStdString());
        table->rows = {{int64_t{1}, std::string("a")},
                       {int64_t{2}, std::string("b")},
                       {int64_t{3}, std::string("c")},
                       {std::string("1"), std::string("d")}};
        std::vector<tess::RowRef> shown;
        // These refer to rows inside the table, so the table's rows must not be added to or moved
        // from here on. For the order {0, 2} the model shows ranks 1 and 3, and the gap fails the
        // test.
        for (int i : order) shown.push_back(&table->rows[size_t(i)]);
        const Results model(table, shown);
        QCOMPARE(app::ranked(model), passes);
    }

    void the_fixtures_are_three_texts_a_reference_and_a_level() {
        const tess::Docs docs = app::smoke_documents();
        QCOMPARE(harness::names(docs), (QStringList{"English.txt", "Chinese.txt", "World Languages.txt"}));
        QStringList groups, sources, languages;
        for (const auto& d : docs) {
            groups << QString::fromStdString(d->group);
            sources << QString::fromStdString(d->source);
            languages << QString::fromUtf8(d->language().data(), qsizetype(d->language().size()));
        }
        QCOMPARE(groups, (QStringList{"English", "Chinese", "Multilingual"}));
        QCOMPARE(sources, (QStringList{"demo:en", "demo:zh", "demo:multi"}));
        QCOMPARE(languages, (QStringList{"English", "Chinese", "Chinese"}));  // kanji come first
        const tess::Document& multi = *docs[2];
        // Pins the length of the fixture text: editing that text means updating this number too.
        QCOMPARE(multi.length(), int64_t{133});
        // The text ends with a character outside the 16-bit range and an "e" followed by a
        // combining accent, while the next line wants an accented "e" as one character. QString
        // compares code units, so the two checks together show that both spellings survive
        // unnormalized.
        QVERIFY(QString::fromStdString(multi.text).endsWith(QString::fromUtf8("\U00020000 e\u0301")));
        QVERIFY(QString::fromStdString(multi.text).contains(QString::fromUtf8("caf\u00E9")));
        // Every call makes new documents, so two windows never share one.
        QVERIFY(app::smoke_documents()[0]->id() != docs[0]->id());
        QCOMPARE(QString::fromStdString(app::smoke_reference()->name), "reference.txt");
        QVERIFY(app::smoke_reference()->source.empty());
        QCOMPARE(app::smoke_level().mapping.size(), size_t{2});
    }

    // No event loop runs between installing and checking, so everything tested here must be in
    // place when initialize_smoke_corpus returns, not delivered later by a queued event.
    void installing_the_fixtures_fills_the_window() {
        Window w;
        app::initialize_smoke_corpus(w);
        QCOMPARE(w.parts().corpus.texts().size(), size_t{3});
        QCOMPARE(w.parts().corpus.references().size(), size_t{1});
        QCOMPARE(w.parts().settings.text("query")->text(), "corpus");
        QCOMPARE(w.parts().corpus.count_line()->text(), "3 files");
        QCOMPARE(w.parts().corpus.checked_texts().size(), size_t{3});
        QCOMPARE(w.parts().settings.text("token_pattern")->text().toStdString(), std::string(tess::CHINESE_PATTERN));
    }

    void the_screenshot_run_shows_the_concordance_and_writes_its_files() {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.json");
        QCOMPARE(app::gui_smoke(*qApp, path), 0);
        const QByteArray report = read_file(path);
        // The layout itself is pinned by the exact-line test above, so here the same function can
        // build the expected bytes. Three is the number of concordance lines for the fixture query
        // "corpus".
        QCOMPARE(report, QByteArray::fromStdString(
                             app::screenshot_report(app::PRODUCT_NAME.toStdString(), 3, tess::pcre2_version())));
        QCOMPARE(parsed(report)["rows"].toInt(), 3);
        QVERIFY(!tess::pcre2_version().empty());
        const QImage picture(dir.filePath("shot.png"));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 100 && picture.height() > 100);
        // The table export belongs to the end-to-end run alone; this run leaves only a report and
        // a picture.
        QVERIFY(!QFile::exists(dir.filePath("shot.csv")));
    }

    // Not a fault of the program: the run says why (on standard error) and fails, with no crash log.
    void a_report_that_cannot_be_written_fails_the_screenshot_run() {
        QTemporaryDir dir;
        QCOMPARE(app::gui_smoke(*qApp, dir.filePath("missing/shot.json")), 1);
        // The missing folder must not be created on the way to failing.
        QVERIFY(!QFile::exists(dir.filePath("missing")));
    }

    // A picture that cannot be saved is a failure of either run, never a silent success.
    void a_picture_that_cannot_be_saved_fails_both_runs() {
        QTemporaryDir dir;
        // A folder already bearing the picture's name blocks the save. Unlike a read-only folder,
        // this also works when the tests run with administrator rights.
        QVERIFY(QDir(dir.path()).mkdir("shot.png"));
        QCOMPARE(app::gui_smoke(*qApp, dir.filePath("shot.json")), 1);
        QCOMPARE(parsed(read_file(dir.filePath("shot.json")))["rows"].toInt(), 3);  // the report still says what it saw

        QVERIFY(QDir(dir.path()).mkdir("run.png"));
        app::EndToEndOptions options;
        options.prepare = worker_from(TESSAROW_EXE);
        QCOMPARE(app::integration_smoke(*qApp, dir.filePath("run.json"), options), 1);
        const QStringList errors = texts(parsed(read_file(dir.filePath("run.json")))["errors"]);
        // Exactly one error: every tool still passed. Since the report carries the picture's
        // failure, the end-to-end run has to try the picture before it writes the report.
        QCOMPARE(errors, QStringList{"Cannot write " + dir.filePath("run.png") + ": Is a directory."});
    }

    // The real job routes: the worker is the built program, lists run in the window's process.
    void the_end_to_end_run_checks_every_tool_and_the_drill_down() {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.json");
        app::EndToEndOptions options;
        options.prepare = worker_from(TESSAROW_EXE);
        QCOMPARE(app::integration_smoke(*qApp, path, options), 0);

        const QJsonObject report = parsed(read_file(path));
        QCOMPARE(report.keys().size(), 6);
        QCOMPARE(report["version"].toString(), "2.1.2.0");
        QCOMPARE(report["frozen"], QJsonValue(false));
        QCOMPARE(report["errors"].toArray().size(), 0);
        QCOMPARE(report["pcre2"].toString().toStdString(), tess::pcre2_version());
        // The run happens inside this test program, so the test's own path is expected, not
        // TESSAROW_EXE. That is also why the worker has to be set through `prepare`.
        QCOMPARE(report["executable"].toString(), QCoreApplication::applicationFilePath());

        const QJsonArray checks = report["checks"].toArray();
        QCOMPARE(checks.size(), 8);
        // Checks 0 to 4 follow TOOLS, and check 5 is the concordance opened from the list, hence
        // "Search" again. The corpus check comes at 6 and the filter check at 7.
        for (int i = 0; i < 6; ++i) {
            const QJsonObject tool = checks[i].toObject();
            QCOMPARE(tool.keys().size(), 3);
            QCOMPARE(tool["action"].toString(), i < 5 ? TOOLS[i] : QString("Search"));
            QVERIFY2(tool["rows"].toInt() > 0, qPrintable(tool["action"].toString()));
            QCOMPARE(tool["rank_column"], QJsonValue(true));
        }
        QCOMPARE(checks[5].toObject()["rows"].toInt(), 3);  // "corpus" three times in the English text
        const QJsonObject corpus = checks[6].toObject();
        QCOMPARE(corpus["corpus_files"].toInt(), 3);
        QCOMPARE(corpus["list_to_kwic"], QJsonValue(true));
        QCOMPARE(corpus["remove_all"], QJsonValue(true));
        // The drill-down's lines are English: the Han filter leaves none.
        QCOMPARE(checks[7].toObject(), (QJsonObject{{"filtered_rows", 0}}));

        // The table as shown, exported in the spreadsheet form: the byte-order mark, the header,
        // the three lines.
        const QByteArray csv = read_file(dir.filePath("run.csv"));
        QVERIFY(csv.startsWith("\xEF\xBB\xBFRank,"));
        // Without trimmed() the last line end would yield an empty fifth record. Any carriage
        // return left at the end of a record does no harm, as only the beginnings are tested.
        const QList<QByteArray> records = csv.trimmed().split('\n');
        QCOMPARE(records.size(), 4);
        QVERIFY(records[1].startsWith("1,"));
        QVERIFY(QString::fromUtf8(csv).contains("English.txt"));
        QVERIFY(!QImage(dir.filePath("run.png")).isNull());
    }

    // A worker that dies at once: every tool run in it reports the window's warning and then that
    // it produced nothing, while the list, counted in the window's process, still passes.
    void a_worker_that_dies_at_start_fails_every_tool_but_the_list() {
        QTemporaryDir dir;
        app::EndToEndOptions options;
        options.prepare = worker_from(script(dir, "dies.sh", "exit 3"));
        const QString path = dir.filePath("run.json");
        QCOMPARE(app::integration_smoke(*qApp, path, options), 1);

        const QJsonObject report = parsed(read_file(path));
        const QStringList errors = texts(report["errors"]);
        // Five failures are expected in order: the four tools before "List", then the drill-down.
        QStringList expected_failures;
        for (int i = 0; i < 4; ++i) expected_failures << "No output: " + TOOLS[i];
        expected_failures << "No output: Search";  // the drill-down's concordance
        QStringList failures;
        for (qsizetype i = 0; i < errors.size(); ++i) {
            if (!errors[i].startsWith("No output: ")) continue;
            failures << errors[i];
            // Each comes right after the warning the window gave for its failed job.
            QVERIFY2(i > 0 && !errors[i - 1].startsWith("No output: ") && errors[i - 1].contains("background"),
                     qPrintable(errors.join(" | ")));
        }
        QCOMPARE(failures, expected_failures);
        // The drill-down gave no concordance, so there is no line count to agree with the
        // frequency in the list.
        QVERIFY(errors.contains("List-to-KWIC frequency mismatch"));
        const auto tools = tool_checks(report);
        // A tool without output adds an error but no check, which leaves "List" as the only entry
        // with an "action".
        QCOMPARE(tools.size(), 1);
        QCOMPARE(tools[0]["action"].toString(), "List");
        QCOMPARE(tools[0]["rank_column"], QJsonValue(true));
        QCOMPARE(check_with(report, "remove_all")["remove_all"], QJsonValue(true));
    }

    // A job that never ends is given up: the run still completes and writes its report, with no
    // tool checks and no filter check, since no output ever came.
    void a_job_that_never_ends_times_out() {
        QTemporaryDir dir;
        app::EndToEndOptions options;
        // With exec the shell turns into sleep, so ending the worker's process ends the sleep too
        // and leaves no child running for the rest of the ten minutes.
        options.prepare = worker_from(script(dir, "hangs.sh", "exec sleep 600"));
        options.tick_limit = 20;
        // No extension, so the side files are the report's name with ".csv" and ".png" appended.
        const QString path = dir.filePath("run");
        QCOMPARE(app::integration_smoke(*qApp, path, options), 1);

        const QJsonObject report = parsed(read_file(path));
        // A single error shows that the timeout ends the whole sequence: the tools still waiting
        // are neither run nor reported one by one.
        QCOMPARE(texts(report["errors"]), QStringList{"Integration timeout"});
        const QJsonArray checks = report["checks"].toArray();
        QCOMPARE(checks.size(), 1);
        // The corpus check is made even after a timeout. The texts were loaded and could be
        // removed, but with no list there was no drill-down to confirm.
        QCOMPARE(checks[0].toObject(),
                 (QJsonObject{{"corpus_files", 3}, {"list_to_kwic", false}, {"remove_all", true}}));
        QVERIFY(!QFile::exists(dir.filePath("run.csv")));
        QVERIFY(!QImage(dir.filePath("run.png")).isNull());
    }

    void a_navigation_out_of_order_is_reported() {
        QTemporaryDir dir;
        app::EndToEndOptions options;
        options.prepare = [](Window& w) {
            w.parts().jobs.use_worker(std::make_unique<tess::worker::WorkerHandle>(TESSAROW_EXE));
            // The same tools, in the other order.
            QTreeWidgetItem* search = w.parts().tools.item("Search");
            // takeChild detaches the first child and hands it over, and addChild puts it back at
            // the end, so the item keeps an owner and only the order changes.
            search->addChild(search->takeChild(0));
        };
        QCOMPARE(app::integration_smoke(*qApp, dir.filePath("run.json"), options), 1);
        // The wrong order is the only complaint: each tool is still run and passes.
        QCOMPARE(texts(parsed(read_file(dir.filePath("run.json")))["errors"]), QStringList{"Incorrect menu: Search"});
    }

    // The run ends (its window closed) and fails; it does not hang, nor throw to a crash log.
    void a_report_that_cannot_be_written_fails_the_end_to_end_run() {
        QTemporaryDir dir;
        app::EndToEndOptions options;
        options.prepare = worker_from(TESSAROW_EXE);
        QCOMPARE(app::integration_smoke(*qApp, dir.filePath("missing/run.json"), options), 1);
        // topLevelWidgets() lists hidden windows as well, so the run must have destroyed its
        // window, not just hidden it.
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<Window*>(w));
    }

    // The built program itself, as scripts and the package check run it.
    void the_program_runs_both_modes() {
        QTemporaryDir dir;
        {
            const ProgramRun r = run_program({"--gui-smoke", dir.filePath("shot.json")});
            QVERIFY(r.finished);
            QCOMPARE(r.status, 0);
            QCOMPARE(parsed(read_file(dir.filePath("shot.json")))["rows"].toInt(), 3);
            QVERIFY(!QImage(dir.filePath("shot.png")).isNull());
        }
        {
            // No `prepare` hook can reach into a separate process, so this also covers the worker
            // the program picks for itself.
            const ProgramRun r = run_program({"--integration-smoke", dir.filePath("run.json")});
            QVERIFY(r.finished);
            QVERIFY2(r.status == 0, qPrintable(r.err));
            const QJsonObject report = parsed(read_file(dir.filePath("run.json")));
            QCOMPARE(report["errors"].toArray().size(), 0);
            // The five tools and the drill-down's concordance.
            QCOMPARE(tool_checks(report).size(), 6);
            QCOMPARE(report["frozen"], QJsonValue(false));  // a development build
            // Both paths are resolved first, since the same file may be reached through a symbolic
            // link or a path with relative parts.
            QCOMPARE(QFileInfo(report["executable"].toString()).canonicalFilePath(),
                     QFileInfo(TESSAROW_EXE).canonicalFilePath());
            QVERIFY(read_file(dir.filePath("run.csv")).startsWith("\xEF\xBB\xBF"));
        }
    }
};

// The program's own application object, as the verification runs meet it.
int main(int argc, char** argv) {
    // Built before the test object and destroyed after it, as widgets need a living application.
    // QTEST_MAIN would create a plain QApplication, and the runs called in this process would then
    // not meet the program's own class.
    app::Application application(argc, argv);
    ModesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "app_modes_test.moc"
