// The window's keys: each reaches its command from wherever the focus is, and each control names
// its key in its tooltip.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include "app/query_chips.h"
#include "app/shell_constants.h"
#include "app_harness.h"

using harness::Harness;

namespace {

// The button with `text`, the one in sight where several have it (the first steps of an empty
// window repeat "Open Files" and "Open Folder").
QPushButton* button_of(Window& w, const QString& text) {
    QPushButton* found = nullptr;
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text && (!found || (b->isVisibleTo(&w) && !found->isVisibleTo(&w)))) found = b;
    return found;
}

// Keys reach only the active window.
bool shown_and_active(Window& w) {
    // The window is shown before it is activated, and the wait then runs the event loop until it
    // is active or the time is up. A timeout gives false, which stops the calling test.
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// The window shown and active, holding the two small texts.
bool shown_with_small_corpus(Harness& h) {
    if (!shown_and_active(h.w)) return false;
    harness::load(h.w, harness::small_corpus());
    return true;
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
    // May be empty, as for Ctrl+O. Calling an empty std::function throws, so the loop tests it
    // first.
    std::function<void(Harness&)> prepare;
    // Checked straight after the key press with no wait, so it must already hold then: Ctrl+Return
    // asks for a job that has started, not one that has finished.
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
        QVERIFY(shown_with_small_corpus(h));
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.output().table);
        QCOMPARE(h.w.parts().history.size(), size_t{1});
        QTest::keyClick(&h.w, Qt::Key_Escape);
        QVERIFY(h.w.parts().results.output().table);
        QCOMPARE(h.w.parts().history.size(), size_t{1});
    }

    // Tab goes down the texts column, then down the tool's column, each row from left to right,
    // and leaves the table for the next control instead of walking its cells.
    void tab_goes_through_the_controls_in_their_order_on_screen() {
        qApp->setStyleSheet(app::style_for_platform(false));
        Harness h;
        QVERIFY(shown_with_small_corpus(h));
        h.run("Search", "cat");
        WAIT_JOB(h);
        // A line in a category gives a concordance something to chart: every button is offered.
        h.w.parts().results.view()->selectRow(0);
        h.w.parts().results.categorise(1);
        QVERIFY(h.w.parts().results.chart_button()->isEnabled() && h.w.parts().results.plot_button()->isEnabled());
        const WindowParts parts = h.w.parts();
        const std::vector<std::pair<QWidget*, const char*>> expected = {
            {button_of(h.w, "Open Files"), "Open Files"},
            {button_of(h.w, "Open Folder"), "Open Folder"},
            {parts.corpus.list(), "texts"},
            {parts.corpus.select_all_button(), "Select All"},
            {parts.corpus.deselect_all_button(), "Deselect All"},
            {button_of(h.w, "Remove"), "Remove"},
            {parts.corpus.subcorpora_button(), "Set Subcorpora"},
            {button_of(h.w, QString::fromUtf8("Open Project\u2026")), "Open Project"},
            {button_of(h.w, QString::fromUtf8("Save Project\u2026")), "Save Project"},
            {parts.tools.tree(), "tools"},
            {parts.frame.run, "Run"},
            {button_of(h.w, "Help"), "Help"},
            {parts.settings.text("query"), "query"},
            {parts.corpus.page_items_button(), "user list"},
            {parts.settings.toggle_button(), "Show Settings"},
            {parts.frame.back, "Back"},
            {parts.results.save_button(), "Save"},
            {parts.results.chart_button(), "Chart"},
            {parts.results.plot_button(), "Plot"},
            {parts.results.filter_box(), "filter"},
            {parts.results.exclude_box(), "Exclude"},
            {parts.results.filter_button(), "Filter"},
            {parts.results.reset_button(), "Reset Results"},
            {parts.results.resample_button(), "Resample"},
            {parts.results.view(), "table"},
        };
        expected.front().first->setFocus(Qt::TabFocusReason);
        QStringList seen, wanted;
        for (const auto& [widget, name] : expected) wanted << name;
        for (size_t i = 0; i < expected.size(); ++i) {
            QWidget* now = QApplication::focusWidget();
            QString name = now ? now->metaObject()->className() + QString(" ") + now->objectName() : "nothing";
            for (const auto& [widget, label] : expected)
                if (widget == now) name = label;
            seen << name;
            QTest::keyClick(now, Qt::Key_Tab);
        }
        QCOMPARE(seen, wanted);
        // From the table, Tab goes on to the first control again rather than to the next cell.
        QCOMPARE(QApplication::focusWidget(), expected.front().first);
        parts.results.view()->setFocus(Qt::TabFocusReason);
        parts.results.view()->setCurrentIndex(parts.results.model().index(0, 0));
        QTest::keyClick(parts.results.view(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != parts.results.view());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(parts.results.view()));
    }

    // The control that has the focus is marked by the style sheet: it looks otherwise than
    // without the focus.
    void the_focused_control_is_marked() {
        qApp->setStyleSheet(app::style_for_platform(false));
        for (const char* rule : {"QPushButton:focus", "QPushButton#primary:focus", "QLineEdit:focus,QComboBox:focus",
                                 "QListWidget:focus,QTreeWidget:focus", "QTableView:focus", "QCheckBox:focus"})
            QVERIFY2(app::STYLE.contains(QString(rule) + "{"), rule);
        Harness h;
        QVERIFY(shown_with_small_corpus(h));
        for (QWidget* control :
             std::initializer_list<QWidget*>{h.w.parts().corpus.select_all_button(), h.w.parts().frame.run,
                                             h.w.parts().corpus.list(), h.w.parts().results.exclude_box()}) {
            h.w.parts().tools.tree()->setFocus();
            QApplication::processEvents();
            const QImage without = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QVERIFY2(control->hasFocus(), control->metaObject()->className());
            QVERIFY2(control->grab().toImage() != without, control->metaObject()->className());
        }
    }

    // Run is disabled while its job runs and gives the focus away meanwhile: it comes back when
    // the job ends, so a key pressed then reaches Run again rather than the next button, unless
    // the user put the focus elsewhere while the job ran.
    void run_takes_its_focus_back_after_its_job() {
        Harness h;
        QVERIFY(shown_with_small_corpus(h));
        QPushButton* run = h.w.parts().frame.run;
        h.w.select_action("List");
        run->setFocus(Qt::TabFocusReason);
        QTest::keyClick(run, Qt::Key_Space);
        QVERIFY(h.w.parts().jobs.busy());
        QVERIFY(!run->hasFocus());
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.output().table);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(run));

        QTest::keyClick(run, Qt::Key_Space);
        QVERIFY(h.w.parts().jobs.busy());
        h.w.parts().results.filter_box()->setFocus(Qt::TabFocusReason);
        WAIT_JOB(h);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.w.parts().results.filter_box()));
    }

    // A chip's clear button is reached by Tab from the query box and pressed with Space; the
    // button goes with its chip, and the focus goes to the query box, which the next run reads.
    void a_chip_is_cleared_from_the_keyboard() {
        QTemporaryDir dir;
        Harness h;
        QVERIFY(shown_with_small_corpus(h));
        h.w.select_action("Search");
        h.files = {harness::write_file(dir, "items.txt", "cat\ndog\n")};
        h.w.add_user_lists();
        QueryChips& chips = *h.w.parts().frame.chips;
        QVERIFY(chips.shown(QueryChips::items));
        QLineEdit* query = h.w.parts().settings.text("query");
        query->setFocus(Qt::TabFocusReason);
        QTest::keyClick(query, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chips.clear_button(QueryChips::items)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!chips.shown(QueryChips::items));
        QVERIFY(h.w.parts().corpus.user_items().empty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(query));
        h.w.parts().project.ask_about_new_corpora = false;
    }

    // The table's own keys: Return drills down from the current row, Shift+Return opens its
    // details, as a click and a double-click do.
    void the_table_answers_return_as_a_click_and_shift_return_as_a_double_click() {
        Harness h;
        QVERIFY(shown_with_small_corpus(h));
        h.run("List");
        WAIT_JOB(h);
        QTableView* table = h.w.parts().results.view();
        table->setFocus();
        table->setCurrentIndex(h.w.parts().results.model().index(0, 1));
        QTest::keyClick(table, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(h.titles(), QStringList{"Result Details"});
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(h.w.current_action(), QString("Search"));  // drilled down
        WAIT_JOB(h);
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
    }

    void the_guide_lists_every_key() {
        const QByteArray guide = harness::read_file(QString(TESSAROW_SOURCE) + "/resources/HELP.html");
        QVERIFY(!guide.isEmpty());
        Window w;
        QVERIFY(!w.parts().frame.keys.isEmpty());
        for (const auto* shortcut : w.parts().frame.keys + w.parts().frame.table_keys) {
            QString keys = shortcut->key().toString(QKeySequence::PortableText);
            if (keys == "Enter" || keys == "Shift+Enter") continue;  // the keypad's, named with Return
            QVERIFY2(guide.contains(("<code>" + keys + "</code>").toUtf8()), qPrintable(keys));
        }
    }
};

QTEST_MAIN(KeysTest)
#include "app_keys_test.moc"
