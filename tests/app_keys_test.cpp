// The window's keys: each reaches its command from wherever the focus is, and each control names
// its key in its tooltip.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include "app/shell_constants.h"
#include "app_harness.h"

using harness::Harness;

namespace {

QPushButton* button_of(Window& w, const QString& text) {
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Keys reach only the active window.
bool shown_and_active(Window& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

std::shared_ptr<tess::ResultTable> small_list() {
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", "Term", "Frequency"};
    t->rows = {{tess::Cell{int64_t{1}}, tess::Cell{std::string("the")}, tess::Cell{int64_t{9}}}};
    return t;
}

// One key: how to get the window ready, the key, the control whose tooltip names it, and what must
// have happened after it.
struct KeyCase {
    const char* name;
    QKeyCombination keys;
    const char* control;  // the text of its button, or "filter" for the filter box
    std::function<void(Harness&)> prepare;
    std::function<bool(Harness&)> done;
};

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void every_key_runs_its_command_and_is_named_in_a_tooltip() {
        const QString guide_title = app::PRODUCT_NAME + QString::fromUtf8(" \u00B7 User Guide");
        const std::vector<KeyCase> cases = {
            {"Ctrl+O",
             Qt::CTRL | Qt::Key_O,
             "Open Files",
             {},
             [](Harness& h) { return h.titles() == QStringList{"Open Files"}; }},
            {"Ctrl+Shift+O",
             Qt::CTRL | Qt::SHIFT | Qt::Key_O,
             "Open Folder",
             {},
             [](Harness& h) { return h.titles() == QStringList{"Open Folder (recursive TXT / TSV)"}; }},
            {"Ctrl+Return", Qt::CTRL | Qt::Key_Return, "Run",
             [](Harness& h) { harness::load(h.w, harness::small_corpus()); },
             [](Harness& h) { return h.w.parts().jobs.busy() && h.w.parts().history.size() == 1; }},
            {"Ctrl+F", Qt::CTRL | Qt::Key_F, "filter",
             [](Harness& h) { h.w.parts().results.filter_box()->setText("old filter"); },
             [](Harness& h) {
                 return h.w.parts().results.filter_box()->hasFocus() &&
                        h.w.parts().results.filter_box()->selectedText() == "old filter";
             }},
            {"Ctrl+S", Qt::CTRL | Qt::Key_S, "Save",
             [](Harness& h) {
                 h.w.parts().results.show_output({small_list(), "List"});
             },
             [](Harness& h) { return h.titles() == QStringList{"Export All Filtered Results"}; }},
            {"F1", QKeyCombination(Qt::Key_F1), "Help",
             [](Harness& h) { h.w.parts().resource_folder = QString(TESSAROW_SOURCE) + "/resources"; },
             [guide_title](Harness& h) { return h.titles() == QStringList{guide_title}; }},
            {"Escape", QKeyCombination(Qt::Key_Escape), "Back",
             [](Harness& h) {
                 harness::load(h.w, harness::large_corpus());
                 h.w.parts().settings.number("n")->setValue(3);
                 h.w.run();
             },
             [](Harness& h) {
                 // Cancelled as Back cancels: the run leaves no step behind.
                 return !h.w.parts().jobs.busy() && h.w.parts().history.empty() &&
                        !h.w.parts().results.output().table && h.w.parts().frame.run->isEnabled() &&
                        h.w.parts().jobs.indicator()->isHidden();
             }},
        };
        for (const auto& c : cases) {
            Harness h;
            QVERIFY(shown_and_active(h.w));
            if (c.prepare) c.prepare(h);
            h.w.parts().results.view()->setFocus();  // keys work from anywhere in the window, not only their control
            QTest::keyClick(QApplication::focusWidget(), c.keys.key(), c.keys.keyboardModifiers());
            QVERIFY2(c.done(h), c.name);
            QWidget* control = QString(c.control) == "filter" ? static_cast<QWidget*>(h.w.parts().results.filter_box())
                                                              : button_of(h.w, c.control);
            QVERIFY2(control, c.name);
            QVERIFY2(control->toolTip().contains(QKeySequence(c.keys).toString(QKeySequence::NativeText)),
                     qPrintable(QString("%1: %2").arg(c.name, control->toolTip())));
            if (h.w.parts().jobs.busy()) h.w.cancel();
        }
    }

    void escape_with_nothing_running_does_not_step_back() {
        Harness h;
        QVERIFY(shown_and_active(h.w));
        harness::load(h.w, harness::small_corpus());
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.output().table);
        QCOMPARE(h.w.parts().history.size(), size_t{1});
        QTest::keyClick(&h.w, Qt::Key_Escape);
        QVERIFY(h.w.parts().results.output().table);
        QCOMPARE(h.w.parts().history.size(), size_t{1});
    }

    void the_guide_lists_every_key() {
        const QByteArray guide = harness::read_file(QString(TESSAROW_SOURCE) + "/resources/HELP.html");
        QVERIFY(!guide.isEmpty());
        Window w;
        QVERIFY(!w.parts().frame.keys.isEmpty());
        for (const auto* shortcut : w.parts().frame.keys) {
            const QString keys = shortcut->key().toString(QKeySequence::PortableText);
            QVERIFY2(guide.contains(keys.toUtf8()), qPrintable(keys));
        }
    }
};

QTEST_MAIN(KeysTest)
#include "app_keys_test.moc"
