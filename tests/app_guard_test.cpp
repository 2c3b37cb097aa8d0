// The boundary of the window's commands: a failure that escapes a command reaches the user in the
// window's warning box, never the application's last-resort net, and the window goes on working
// with its controls matching what runs.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "app/application.h"
#include "app/window.h"
#include "engine/records/errors.h"

namespace {

struct Shown {
    QString title;
    QString text;
};

QPushButton* button_named(Window& w, const QString& text) {
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

class GuardTest : public QObject {
    Q_OBJECT
private slots:
    void a_failing_command_shows_its_failure_and_the_window_goes_on_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("our own failure") << 0 << "The folder cannot be listed.";
        QTest::newRow("no memory") << 1 << "There was not enough memory to finish this command.";
        QTest::newRow("a library failure")
            << 2 << "This command failed because of an internal fault (vector index out of range).";
        QTest::newRow("anything else") << 3 << "This command failed because of an unknown internal fault.";
    }
    void a_failing_command_shows_its_failure_and_the_window_goes_on() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        auto* application = dynamic_cast<app::Application*>(QCoreApplication::instance());
        QVERIFY(application);
        QStringList escaped;
        const auto previous = application->report;
        application->report = [&](const std::string& sentence) { escaped << QString::fromStdString(sentence); };

        Window w;
        std::vector<Shown> boxes;
        w.dialogs.message = [&](QMessageBox::Icon, const QString& title, const QString& text) {
            boxes.push_back({title, text});
        };
        int asked = 0;
        w.dialogs.open_texts = [&](const QString&, const QString&, bool) -> TextChoice {
            if (++asked == 1) {
                switch (kind) {
                case 0: throw tess::Error("The folder cannot be listed.");
                case 1: throw std::bad_alloc();
                case 2: throw std::out_of_range("vector index out of range");
                default: throw 42;
                }
            }
            return {};  // the second time the user cancels the dialog
        };
        w.show();
        QPushButton* open_folder = button_named(w, "Open Folder");
        QVERIFY(open_folder);
        QTest::mouseClick(open_folder, Qt::LeftButton);
        QTest::mouseClick(open_folder, Qt::LeftButton);
        application->report = previous;

        QCOMPARE(asked, 2);  // the window took the second click
        QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join('\n')));
        QCOMPARE(boxes.size(), size_t{1});
        QCOMPARE(boxes[0].title, QString("Unable to Complete Action"));
        QCOMPARE(boxes[0].text, shown);
        QVERIFY(!w.parts().jobs.busy());
        QVERIFY(w.parts().frame.run->isEnabled());
        QVERIFY(w.parts().jobs.indicator()->isHidden());
    }

    // Commands behind keys pass the same boundary and still run: the query's Return key runs the
    // analysis, whose refusal is shown. A failure while a job runs leaves the controls of a job.
    void keyed_commands_run_and_a_failure_during_a_job_keeps_its_controls() {
        Window w;
        std::vector<Shown> boxes;
        w.dialogs.message = [&](QMessageBox::Icon, const QString& title, const QString& text) {
            boxes.push_back({title, text});
        };
        w.show();
        w.select_action("Search");
        w.parts().settings.text("query")->setText("word");
        QTest::keyClick(w.parts().settings.text("query"), Qt::Key_Return);
        QCOMPARE(boxes.size(), size_t{1});
        QCOMPARE(boxes[0].text, QString("Import and check at least one working corpus file first."));

        // A list that runs while the failing command's own work is stopped midway.
        std::string words;
        for (int i = 0; i < 200000; ++i) words += "w" + std::to_string(i % 5000) + " ";
        QVERIFY(w.parts().jobs.start(AnalysisJob{"List", {tess::make_document("t.txt", "", words)}, {}, w.cfg()}));
        w.parts().jobs.indicator()->hide();  // as a command that failed between two steps may leave them
        w.parts().frame.run->setEnabled(true);
        w.guard([] { throw tess::Error("The table cannot be shown."); });
        QVERIFY(!w.parts().frame.run->isEnabled());
        QVERIFY(!w.parts().jobs.indicator()->isHidden());
        QVERIFY(w.parts().jobs.polling());
        QCOMPARE(boxes.back().text, QString("The table cannot be shown."));
        w.cancel();
        QVERIFY(!w.parts().jobs.polling());
    }
};

// The program's own application object, whose last-resort net must stay unused.
int main(int argc, char** argv) {
    app::Application application(argc, argv);
    GuardTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "app_guard_test.moc"
