// Start-up: headless fonts, the verification options, the platform style sheet, the message for
// a machine without a display, and the crash guard with its log.
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/application.h"
#include "app/dialogs.h"
#include "app/packaged_build.h"
#include "app/screen_fit.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "app/shell_startup.h"
#include "app/window.h"
#include "engine/records/errors.h"

namespace {

// An unopened file gives "(unreadable)" instead of an empty string, so a failed contains() check
// on a log that was never written differs from one on an empty log.
QString read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(unreadable)");
}

// One entry per line of the sheet, so two sheets can be compared by position.
QStringList rules(const QString& sheet) { return sheet.split('\n'); }

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once per
// row and reads its values with QFETCH.
class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void offscreen_fonts_come_from_windir_in_their_fixed_order() {
        QTemporaryDir windir;
        QDir().mkpath(windir.filePath("Fonts"));
        // The files are made with arial first, while the expected list has it last, so neither
        // creation order nor alphabetical order would pass. other.ttf is there to show that the
        // folder is not simply listed: only known names are returned.
        for (const char* name : {"arial.ttf", "msyh.ttc", "segoeui.ttf", "other.ttf"}) {
            QFile f(windir.filePath(QString("Fonts/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString fonts = windir.filePath("Fonts/");
        QCOMPARE(app::offscreen_font_files("offscreen", windir.path()),
                 (QStringList{fonts + "msyh.ttc", fonts + "segoeui.ttf", fonts + "arial.ttf"}));
        // Any other platform registers nothing, even where the files exist.
        for (const QString platform : {"xcb", "", "Offscreen", "offscreen "})
            QVERIFY(app::offscreen_font_files(platform, windir.path()).isEmpty());
        // Without WINDIR the Windows folder is looked in; this machine has none, and nothing fails.
        QVERIFY(app::offscreen_font_files("offscreen", QString()).isEmpty());
    }

    void verification_options_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("option");  // empty: none requested
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << QStringList{"tessarow", "-style", "x"} << ""
                              << "";
        QTest::newRow("gui") << QStringList{"tessarow", "--gui-smoke", "r.json"} << "--gui-smoke"
                             << "r.json";
        QTest::newRow("integration") << QStringList{"tessarow", "--integration-smoke", "out/r"} << "--integration-smoke"
                                     << "out/r";
        // The GUI option stands second here and is still chosen, with its own path "b", so the
        // choice between the two options does not depend on their position.
        QTest::newRow("gui wins") << QStringList{"tessarow", "--integration-smoke", "a", "--gui-smoke", "b"}
                                  << "--gui-smoke"
                                  << "b";
        QTest::newRow("first occurrence")
            << QStringList{"tessarow", "--gui-smoke", "a", "--gui-smoke", "b"} << "--gui-smoke"
            << "a";
        // The argument right after the option is its path, whatever it looks like. The second
        // option is therefore neither run nor taken as a sign that the path is missing.
        QTest::newRow("path may look like an option")
            << QStringList{"tessarow", "--gui-smoke", "--integration-smoke"} << "--gui-smoke"
            << "--integration-smoke";
    }
    void verification_options() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, option);
        QFETCH(QString, path);
        const auto request = app::smoke_request(arguments);
        // An empty option column stands for a request that must not exist. This comparison comes
        // first, so the fields are read only when there is a request.
        QCOMPARE(request.has_value(), !option.isEmpty());
        if (request) {
            QCOMPARE(request->option, option);
            QCOMPARE(request->path, path);
        }
    }

    // The option is the last argument, so nothing follows it to serve as the path. The failure is
    // a thrown tess::Error and not an empty result, which would be the same answer as for a
    // command line without the option.
    void a_verification_option_without_a_path_fails() {
        for (const QString option : {"--gui-smoke", "--integration-smoke"})
            QVERIFY_THROWS_EXCEPTION(tess::Error, app::smoke_request({"tessarow", "x", option}));
    }

    // Both sheets must hold the same rules in the same order; the one rule allowed to differ is
    // the QWidget rule with its font families. A rule added to one platform alone fails here.
    void style_sheet_by_platform() {
        const QStringList windows = rules(app::style_for_platform(false));
        const QStringList mac = rules(app::style_for_platform(true));
        // A mismatch ends the test at this line, which keeps mac[i] within range in the loop
        // below, since the loop counts by the Windows sheet.
        QCOMPARE(windows.size(), mac.size());
        QCOMPARE(windows.first(), QString("QMainWindow,QDialog{background:#f8f3ec;}"));
        QCOMPARE(windows.last(), QString("QProgressBar::chunk{background:#bf601f;}"));
        for (qsizetype i = 0; i < windows.size(); ++i) {
            // The brace is part of the prefix, so a longer selector that merely begins with
            // QWidget falls to the other branch and must be equal on both platforms.
            if (windows[i].startsWith("QWidget{")) {
                QCOMPARE(
                    windows[i],
                    QString(R"(QWidget{font-family:"Segoe UI","Microsoft YaHei UI";font-size:12px;color:#49382e;})"));
                QCOMPARE(
                    mac[i],
                    QString(
                        R"(QWidget{font-family:"Helvetica Neue","PingFang SC","Arial";font-size:12px;color:#49382e;})"));
            } else {
                QCOMPARE(mac[i], windows[i]);
            }
        }
        QCOMPARE(app::style_for_platform(false), app::STYLE);
    }

    void descriptions_by_action() {
        QCOMPARE(app::ACTIONS, (QStringList{"List", "Search", "Keyword", "Collocation", "Vocabulary Levels"}));
        QVERIFY(app::description("List").contains(QString::fromUtf8("1\u20135 words")));
        // Search is a known action without a description, while Distribution in the next check is
        // not in ACTIONS at all. Both give an empty string, so a caller cannot use the description
        // to tell whether an action exists.
        QCOMPARE(app::description("Search"), QString());
        QCOMPARE(app::description("Distribution"), QString());
    }

    // A default QByteArray() is null and stands for a variable that is not set; QByteArray("") is
    // a variable set to nothing. The two are separate rows because the tested function receives
    // them as different pointers.
    void missing_display_message_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << QStringList{"tessarow"} << true;
        // Variables that are set but empty name no display, so the start is refused just as when
        // they are missing.
        QTest::newRow("empty values") << QByteArray("") << QByteArray("") << QByteArray("") << QStringList{"tessarow"}
                                      << true;
        QTest::newRow("x display") << QByteArray(":99") << QByteArray() << QByteArray() << QStringList{"tessarow"}
                                   << false;
        QTest::newRow("wayland") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QStringList{"tessarow"}
                                 << false;
        QTest::newRow("platform") << QByteArray() << QByteArray() << QByteArray("offscreen") << QStringList{"tessarow"}
                                  << false;
        // The environment is empty here; a platform named on the command line is enough to let the
        // program start.
        QTest::newRow("platform argument")
            << QByteArray() << QByteArray() << QByteArray() << QStringList{"tessarow", "-platform", "vnc"} << false;
    }
    void missing_display_message() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, platform);
        QFETCH(QStringList, arguments);
        QFETCH(bool, refused);
        // constData() of a null QByteArray still points to an empty string, so the null case has
        // to be turned into nullptr by hand, which is how getenv reports an unset variable. The
        // pointers stay valid because the arrays live until the test returns.
        auto c = [](const QByteArray& v) { return v.isNull() ? nullptr : v.constData(); };
        const auto message = app::missing_display_message(c(display), c(wayland), c(platform), arguments);
        QCOMPARE(message.has_value(), refused);
        if (message) QVERIFY(QString::fromStdString(*message).contains("xvfb-run -a scripts/run"));
        // The installed program has no scripts folder beside it: it is started by its name.
        const auto installed = app::missing_display_message(c(display), c(wayland), c(platform), arguments, true);
        QCOMPARE(installed.has_value(), refused);
        // The final true asks for the wording of the installed program. It changes the command
        // that is suggested, not the decision: both calls must refuse in the same rows.
        if (installed) QVERIFY(QString::fromStdString(*installed).contains("\"xvfb-run -a tessarow\""));
    }

    void files_named_on_the_command_line_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("paths");
        // Relative arguments are resolved against the current folder, so the expected paths are
        // built from it and not written out. With /w/t as the current folder, "../c" is expected
        // as /w/c.
        const QString here = QDir::currentPath();
        QTest::newRow("none") << QStringList{"tessarow"} << QStringList{};
        QTest::newRow("absolute and relative")
            << QStringList{"tessarow", "/data/a.txt", "texts/b.zip", "../c"}
            << QStringList{"/data/a.txt", here + "/texts/b.zip", QDir::cleanPath(here + "/../c")};
        // An unknown option is dropped alone and does not take the next argument with it:
        // /data/a.txt after "-x" is still opened.
        QTest::newRow("options are no files")
            << QStringList{"tessarow", "--unknown", "-x", "/data/a.txt"} << QStringList{"/data/a.txt"};
        // A verification option does take the argument after it, so report.json is left out and
        // only the second path remains.
        QTest::newRow("a verification run's report is no text")
            << QStringList{"tessarow", "--gui-smoke", "report.json", "/data/a.txt"} << QStringList{"/data/a.txt"};
        QTest::newRow("after -- everything is a path") << QStringList{"tessarow", "--", "-odd.txt", "--gui-smoke"}
                                                       << QStringList{here + "/-odd.txt", here + "/--gui-smoke"};
        QTest::newRow("names with spaces and other scripts")
            << QStringList{"tessarow", QString::fromUtf8("/home/u/My Texts/语料 1.txt")}
            << QStringList{QString::fromUtf8("/home/u/My Texts/语料 1.txt")};
        // An empty argument yields no path at all, rather than the current folder it would resolve
        // to.
        QTest::newRow("empty argument") << QStringList{"tessarow", ""} << QStringList{};
    }
    void files_named_on_the_command_line() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, paths);
        QCOMPARE(app::files_to_open(arguments), paths);
    }

    // What the program does with its arguments once the window shows: the files and folders open
    // as texts through the usual import, and one that is missing is told, not fatal.
    void the_window_opens_the_files_on_its_command_line() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("folder"));
        // Two files lie inside the folder and are named only through it; -dash.txt begins with a
        // dash, so it can be named only after the "--" in the call below.
        for (const QString name : {"a.txt", "folder/b.txt", "folder/c.tsv", "-dash.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("corpus research helps language learning\n");
        }
        const QString previous = QDir::currentPath();
        // The relative names below are resolved against the current folder, so it has to be the
        // temporary one before files_to_open runs. The former folder is put back at the end,
        // because the temporary one is deleted with this test.
        QVERIFY(QDir::setCurrent(dir.path()));
        Window w;
        QStringList warnings;
        // Collecting the texts here takes the place of a modal box, which would wait for a click
        // and hold up the test.
        w.dialogs.message = [&](QMessageBox::Icon, const QString&, const QString& text) { warnings << text; };
        w.open_paths(
            app::files_to_open({"tessarow", "a.txt", dir.filePath("folder"), "missing.txt", "--", "-dash.txt"}));
        // The import goes on as a job after open_paths returns, so the corpus is looked at only
        // once the job has ended. The wait below keeps the event loop running meanwhile.
        QVERIFY(w.parts().jobs.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!w.parts().jobs.busy(), 60000);
        QStringList names;
        for (const auto& d : w.parts().corpus.texts()) names << QString::fromStdString(d->name);
        // Sorting makes the check independent of the order in which the texts were imported. The
        // dash sorts before the letters, hence "-dash.txt" first.
        names.sort();
        QCOMPARE(names, (QStringList{"-dash.txt", "a.txt", "b.txt", "c.tsv"}));
        QCOMPARE(w.parts().corpus.list()->count(), 4);
        // The missing file costs one message and does not stop the four others from being
        // imported.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains("missing.txt"), qPrintable(warnings[0]));
        QDir::setCurrent(previous);
    }

    // Only the program at the path its package installs it at is the packaged build; a development
    // build knows no such path.
    void the_packaged_build_is_the_installed_program() {
        QTemporaryDir dir;
        const QString installed = dir.filePath("usr/bin/tessarow");
        QDir().mkpath(dir.filePath("usr/bin"));
        QVERIFY(QFile::copy(QStringLiteral(TESSAROW_EXE), installed));
        QVERIFY(QFile::link(dir.filePath("usr"), dir.filePath("merged")));  // like /bin -> /usr/bin
        // The same bytes at another path: this copy must not count as the packaged build, so the
        // decision rests on where the program lies and not on its content.
        QVERIFY(QFile::copy(QStringLiteral(TESSAROW_EXE), dir.filePath("copy")));
        struct Case {
            const char* what;
            QString running, packaged;
            bool packaged_build;
        };
        // The first three rows spell one file in different ways and must all match, so comparing
        // the strings is not enough. The last row has two equal paths and must not match, because
        // no file exists there. An empty packaged path stands for a development build.
        const Case cases[] = {
            {"the installed file", installed, installed, true},
            {"reached through a link", dir.filePath("merged/bin/tessarow"), installed, true},
            {"spelled with relative parts", dir.filePath("usr/bin/../bin/tessarow"), installed, true},
            {"the same program elsewhere", dir.filePath("copy"), installed, false},
            {"the build folder's program", QStringLiteral(TESSAROW_EXE), installed, false},
            {"a development build", installed, QString(), false},
            {"not installed yet", dir.filePath("copy"), dir.filePath("usr/bin/absent"), false},
            {"both missing", dir.filePath("absent"), dir.filePath("absent"), false},
        };
        // The row's text is passed as the message, so a failure tells which case it was.
        for (const auto& c : cases) QVERIFY2(app::is_packaged_build(c.running, c.packaged) == c.packaged_build, c.what);
        // This test program belongs to a development build.
        QCOMPARE(app::packaged_executable(), QString());
        QVERIFY(!app::is_packaged_build());
    }

    // The state column is the user's setting for the state folder, null when there is none. An
    // absolute value replaces the default folder under the home; the relative "st" gives the same
    // path as no setting.
    void the_installed_programs_crash_log_goes_to_the_users_state_folder_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("log");
        QTest::newRow("default") << QString() << "/home/u/.local/state/tessarow/tessarow-error.log";
        QTest::newRow("set") << "/var/st"
                             << "/var/st/tessarow/tessarow-error.log";
        QTest::newRow("relative is ignored") << "st"
                                             << "/home/u/.local/state/tessarow/tessarow-error.log";
    }
    void the_installed_programs_crash_log_goes_to_the_users_state_folder() {
        QFETCH(QString, state);
        QFETCH(QString, log);
        // The home folder is passed in, so the expected paths do not depend on the user who runs
        // the test.
        QCOMPARE(app::user_state_log_path(state, "/home/u"), log);
        // A development build keeps its log beside its program.
        QCOMPARE(app::error_log_path(), QDir(QCoreApplication::applicationDirPath()).filePath("tessarow-error.log"));
    }

    void the_icon_comes_from_the_resource_folder_beside_the_program() {
        const QDir beside(QCoreApplication::applicationDirPath());
        const QString folder = beside.filePath("resources");
        // Noted before mkpath, so that the clean-up at the end removes the folder only when this
        // test made it.
        const bool made = !QFileInfo::exists(folder);
        QDir().mkpath(folder);
        // QFile::copy does not overwrite, so an icon already lying there would make the copy below
        // fail.
        QFile::remove(folder + "/tessarow.ico");
        QVERIFY(QFile::copy(QStringLiteral(TESSAROW_SOURCE "/resources/tessarow.ico"), folder + "/tessarow.ico"));
        QCOMPARE(app::resource_dir(), QDir::cleanPath(folder));
        // Available sizes show that the image was really read; an icon made from an unreadable
        // file would have none.
        QVERIFY(!app::make_icon().availableSizes().isEmpty());
        QFile::remove(folder + "/tessarow.ico");
        QVERIFY(app::make_icon().isNull());  // a missing file gives an empty icon, silently
        if (made) QDir(folder).removeRecursively();
    }

    void crash_log_replaces_earlier_content_and_never_fails() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tessarow-error.log");
        app::write_crash_log(path, "first failure, a long report\n");
        const tess::Error failure("The option --gui-smoke needs a report path after it.");
        const std::string report = app::crash_report(&failure);
        app::write_crash_log(path, report);
        const QString log = read_all(path);
        // Each write starts the file afresh, so the log tells of the latest failure only.
        QVERIFY(!log.contains("first failure"));
        // The report carries the type of the exception as well as its text.
        QVERIFY(log.contains("tess::Error"));
        QVERIFY(log.contains("The option --gui-smoke needs a report path after it."));
        // The folder does not exist and is not created either. An exception from this call would
        // fail the test, so reaching the next line is part of the check.
        app::write_crash_log(dir.filePath("missing/folder/log"), report);  // silently ignored
        QVERIFY(!QFile::exists(dir.filePath("missing/folder/log")));
    }

    // A failure that escapes an event handler outside every command (the window's commands stop
    // their own failures at their boundary): the application's last net tells it on the error
    // output, and the program goes on taking events.
    void a_failure_escaping_an_event_handler_leaves_the_program_running_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("told");
        QTest::newRow("our own failure") << false << "The mapping table has no rows.";
        // This is part of the text that libstdc++ puts into the std::out_of_range thrown by
        // vector::at, so the row is tied to that standard library.
        QTest::newRow("a library failure") << true << "vector::_M_range_check";
    }
    void a_failure_escaping_an_event_handler_leaves_the_program_running() {
        QFETCH(bool, standard);
        QFETCH(QString, told);
        // The guard belongs to app::Application, so the cast works only because main creates that
        // class and not a plain QApplication.
        auto* application = dynamic_cast<app::Application*>(QCoreApplication::instance());
        QVERIFY(application);
        QStringList reports;
        const auto previous = application->report;
        // The hook collects the sentences instead of printing them. It holds a reference to the
        // local list, so the former hook must be back before this test returns.
        application->report = [&](const std::string& sentence) { reports << QString::fromStdString(sentence); };
        // Throws on its first user event and handles the second normally. The count goes up before
        // the throw, so the failed event is counted too.
        struct Handler : QObject {
            int events = 0;
            bool standard = false;
            std::string told;
            bool event(QEvent* e) override {
                if (e->type() != QEvent::User) return QObject::event(e);
                // at(3) on an empty vector throws std::out_of_range, so with standard set the
                // tess::Error on the next line is not reached.
                if (++events == 1 && standard) (void)std::vector<int>{}.at(3);
                if (events == 1) throw tess::Error(told);
                return true;
            }
        } handler;
        handler.standard = standard;
        handler.told = told.toStdString();
        // Events of the test's own, so that nothing Qt made for the event is left behind.
        QEvent first(QEvent::User), second(QEvent::User);
        QCoreApplication::sendEvent(&handler, &first);
        QCoreApplication::sendEvent(&handler, &second);
        application->report = previous;
        // Two events show that delivery went on after the first one threw; a single report shows
        // that the second passed without a failure.
        QCOMPARE(handler.events, 2);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(told), qPrintable(reports[0]));
    }

    // The built program: a failure during start-up ends it with a failure status and a crash log
    // beside the executable, also when a verification run fails; a run that succeeds leaves none.
    void the_program_reports_start_up_failures() {
        const QString exe = QStringLiteral(TESSAROW_EXE);
        const QString log = QFileInfo(exe).dir().filePath("tessarow-error.log");
        // A log left by an earlier run would be mistaken for one written by this run.
        QFile::remove(log);
        // Runs the built program to its end and returns whether it finished within 60 seconds, its
        // exit code and its error output. A crash has no meaningful exit code and is given as -1,
        // which matches neither the 0 nor the 1 expected below.
        auto run = [&](const QStringList& args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The offscreen platform lets the program start on a machine without a display.
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p.setProcessEnvironment(env);
            p.start(exe, args);
            const bool done = p.waitForFinished(60000);
            return std::tuple{done, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              QString::fromUtf8(p.readAllStandardError())};
        };
        {
            const auto [done, status, err] = run({"--integration-smoke"});
            QVERIFY(done);
            QVERIFY(status != 0);
            // The missing path is found during start-up, and the same sentence must reach both the
            // error output and the crash log.
            QVERIFY(err.contains("--integration-smoke needs a report path"));
            QVERIFY(read_all(log).contains("--integration-smoke needs a report path"));
        }
        // The log of the run above has to go, or the checks below that no log exists would fail.
        QFile::remove(log);
        for (const char* mode : {"--gui-smoke", "--integration-smoke"}) {
            // The verification run's own finding, no fault of the program: its report cannot be
            // written. One sentence says so and the run fails, without a crash log.
            QTemporaryDir dir;
            // The folder "missing" is not created, so opening the report for writing fails. The
            // program must not create it to help itself, as the last check of this loop confirms.
            const QString report = dir.filePath("missing/report.json");
            const auto [done, status, err] = run({mode, report});
            QVERIFY(done);
            QCOMPARE(status, 1);
            const QString sentence = "Cannot write " + report + ": No such file or directory.\n";
            // Other output may come before the sentence, but it must be the last thing said and be
            // said once.
            QVERIFY2(err.endsWith(sentence) && err.count(sentence) == 1, qPrintable(err));
            QVERIFY2(!err.contains("stack", Qt::CaseInsensitive), qPrintable(err));
            QVERIFY(!QFile::exists(log));
            QVERIFY(!QFile::exists(dir.filePath("missing")));
        }
        QFile::remove(log);
        {
            // A run that succeeds leaves no log.
            QTemporaryDir dir;
            const auto [done, status, err] = run({"--gui-smoke", dir.filePath("report.json")});
            QVERIFY(done);
            QVERIFY2(status == 0, qPrintable(err));
            QVERIFY(QFile::exists(dir.filePath("report.json")));
            QVERIFY(!QFile::exists(log));
        }
    }

    // A name holding escape sequences or markup reaches the window's boxes shown, not acting: its
    // control characters as visible stand-ins, its lines as they were, as plain text.
    void message_boxes_show_names_without_their_control_characters() {
        QWidget parent;
        const Dialogs dialogs = native_dialogs(&parent);
        const QString hostile = QString::fromUtf8("a\x1B]0;owned\x07<b>bold</b>.txt");
        // Each control character is replaced by its picture in Unicode, at its own code plus
        // 0x2400: 0x1B becomes U+241B and 0x07 becomes U+2407. The markup stays as typed, since
        // plain text does not interpret it.
        const QString shown = QString::fromUtf8("a\xE2\x90\x9B]0;owned\xE2\x90\x87<b>bold</b>.txt");
        // The format starts as AutoText, so the later check for PlainText fails unless a box was
        // really seen.
        struct Seen {
            QString text;
            Qt::TextFormat format = Qt::AutoText;
        };
        // Has to be called before the box is opened, because opening it blocks in its own event
        // loop. The timer fires inside that loop every 10 ms until a box is active, notes what it
        // shows and clicks the given button, which must be one of the box's own.
        auto answer = [](Seen& seen, QMessageBox::StandardButton button) {
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [poll, &seen, button] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                // Read before the click, which closes the box.
                seen = {box->text(), box->textFormat()};
                box->button(button)->click();
                poll->deleteLater();
            });
            poll->start(10);
        };
        Seen told, asked;
        answer(told, QMessageBox::Ok);
        dialogs.message(QMessageBox::Warning, "Unable to Complete Action",
                        "These files could not be imported: \n" + hostile + ": cannot decode this text.");
        QCOMPARE(told.text, "These files could not be imported: \n" + shown + ": cannot decode this text.");
        QCOMPARE(told.format, Qt::PlainText);
        answer(asked, QMessageBox::No);
        // The value returned is the button that was clicked, so this also shows that the answer
        // gets back to the caller.
        QCOMPARE(dialogs.ask_buttons("Save", "Save " + hostile + "?", QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(asked.text, "Save " + shown + "?");
        QCOMPARE(asked.format, Qt::PlainText);
    }

    void a_window_is_fitted_to_the_screens_free_area_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        // The laptop's free area begins 27 pixels down and the right screen's at x 1920, so a fit
        // that assumes an origin of 0,0 fails.
        const QRect xvfb(0, 0, 1280, 1024), laptop(0, 27, 1366, 741), right_screen(1920, 0, 1280, 1024);
        // Each side is cut on its own: the width goes from 1440 to 1280, while 940 fits into 1024
        // and stays.
        QTest::newRow("the first size on a virtual X server")
            << QRect(0, 0, 1440, 940) << xvfb << QRect(0, 0, 1280, 940);
        QTest::newRow("on a laptop under a top panel") << QRect(0, 0, 1440, 940) << laptop << QRect(0, 27, 1366, 741);
        QTest::newRow("a fitting window stays") << QRect(100, 50, 800, 600) << xvfb << QRect(100, 50, 800, 600);
        // The size fits, so the window is only moved: x to 1280 - 800 = 480 and y to 1024 - 600 =
        // 424.
        QTest::newRow("sticking out at the right") << QRect(900, 500, 800, 600) << xvfb << QRect(480, 424, 800, 600);
        // The width is cut to 1280, which leaves x 1920 as the only place; the height stays, and
        // the window moves up to y 1024 - 940 = 84.
        QTest::newRow("left where a larger screen was")
            << QRect(2500, 1200, 1440, 940) << right_screen << QRect(1920, 84, 1280, 940);
        // An empty area means that nothing is known about the screen, and the frame is left as it
        // is instead of being shrunk to nothing.
        QTest::newRow("no screen known") << QRect(0, 0, 1440, 940) << QRect() << QRect(0, 0, 1440, 940);
    }

    // A window manager may not maximize (a virtual X server has none), and a former session may have
    // been on a larger screen: the window never opens larger than the screen, nor off it.
    void a_window_is_fitted_to_the_screens_free_area() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(app::fitted_frame(frame, available), fitted);
    }

    void the_window_opens_within_the_screen() {
        Window window;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // A precondition of the test: if the window fitted from the start, the checks below would
        // pass without any fitting.
        QVERIFY2(window.width() > available.width() || window.height() > available.height(),
                 "the offscreen screen is smaller than the window's first size");
        // Fitted before show(), so the window already opens at its final size.
        app::fit_to_screen(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The frame the platform draws around it is its own few pixels.
        const QString seen =
            QString("%1x%2 at %3,%4").arg(window.width()).arg(window.height()).arg(window.x()).arg(window.y());
        QVERIFY2(window.width() <= available.width() && window.height() <= available.height(), qPrintable(seen));
        // Only the corner of the frame is checked, since the borders drawn around a window as wide
        // as the screen may reach past its far edge.
        QVERIFY2(available.contains(window.frameGeometry().topLeft()), qPrintable(seen));
        window.close();
    }
};

// The program's own application object, so that the tests meet the guard the window runs under.
int main(int argc, char** argv) {
    // Must come before the tests, as no widget can be created without an application object. It is
    // declared first and so outlives the test object.
    app::Application application(argc, argv);
    ShellTest test;
    // Records where the sources lie, which QTEST_MAIN would otherwise do; this main is written by
    // hand to use its own application class.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "app_shell_test.moc"
