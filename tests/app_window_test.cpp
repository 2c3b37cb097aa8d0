// The main window: its starting state, tool navigation with the List Mode, the control matrix,
// the settings record, the corpus list with the automatic token pattern, and the resources line.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include "app/results.h"
#include "app/shell_constants.h"
#include "app/window.h"
#include "engine/text/token_cache.h"

namespace {

// The bytes are UTF-8 as hex escapes, so the literal does not depend on how the source file is
// saved: five characters of three bytes each, 15 bytes in all.
const char* CHINESE_TEXT = "\xE8\xAF\xAD\xE6\x96\x99\xE5\xBA\x93\xE5\x88\x86\xE6\x9E\x90";  // 语料库分析

// Makes the user pick a navigation item, as a mouse click or arrow key does.
void pick(Window& w, const QString& label) { w.parts().tools.tree()->setCurrentItem(w.parts().tools.item(label)); }

// Shown inside the window's own hierarchy, whether or not the window itself is on screen.
bool shown(const QWidget* widget) {
    // isVisible() would be false for everything in a window that was never shown.
    // isVisibleTo(window) asks instead whether the widget would appear if the window did, so a
    // hidden panel anywhere above it counts as hidden too. A widget without a parent has only its
    // own flag to pass.
    return !widget->isHidden() && (!widget->parentWidget() || widget->isVisibleTo(widget->window()));
}

// Builds texts with distinct names and paths in index order: count 2 gives "texts/part 0.txt" and
// "texts/part 1.txt", and count 0 gives an empty list. All hold the same plain English words, so a
// corpus made only of these brings no Chinese text into play.
tess::Docs english_docs(int count) {
    tess::Docs out;
    for (int i = 0; i < count; ++i)
        out.push_back(tess::make_document("texts/part " + std::to_string(i) + ".txt", "", "Some plain words.",
                                          "/corpus/texts/part " + std::to_string(i) + ".txt"));
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills a table,
// and its partner without the suffix then runs once per row, reading the columns with QFETCH by
// the same names and types. Each test builds its own Window, so no state passes from one to the
// next and their order does not matter. The controls are reached through w.parts(), grouped as
// tools, settings, corpus, results, jobs, frame and history.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void starts_empty_on_the_list_tool() {
        Window w;
        QCOMPARE(w.windowTitle(), app::PRODUCT_NAME);
        QCOMPARE(w.size(), QSize(1440, 940));
        QCOMPARE(w.parts().corpus.list()->count(), 0);
        QCOMPARE(w.parts().corpus.count_line()->text(), QString("No corpus loaded"));
        QCOMPARE(w.parts().tools.tree()->currentItem(), w.parts().tools.item("List"));
        // Every tool the first steps name is in sight: both families start open.
        QVERIFY(w.parts().tools.item("List")->isExpanded());
        QVERIFY(w.parts().tools.item("Search")->isExpanded());
        QCOMPARE(w.current_action(), QString("List"));
        // The item, the action and the heading are three separate names: the item "List" runs the
        // action "List" under the heading "N-Gram". Changing one must not be taken to change the
        // others.
        QCOMPARE(w.parts().tools.heading()->text(), QString("N-Gram"));
        QCOMPARE(w.parts().tools.description()->text(),
                 QString::fromUtf8("Generate N-gram lists (1\u20135 words) with frequency and subcorpus counts."));
        QVERIFY(!shown(w.parts().settings.group()));
        QCOMPARE(w.parts().settings.toggle_button()->text(), QString("Show Settings"));
        QVERIFY(!shown(w.parts().settings.text("query")));
        QVERIFY(!w.parts().frame.back->isEnabled());
        QVERIFY(!shown(w.parts().jobs.indicator()));
        QCOMPARE(w.parts().results.count_line()->text(), QString("Ready"));
        // "Ready" stands in the results' count line, while the status in the frame is a separate
        // label and starts empty.
        QCOMPARE(w.parts().frame.status->text(), QString());
        QCOMPARE(w.parts().results.model().rowCount(), 0);
        // Without output the model has no headers either, so both counts are zero rather than an
        // empty table under fixed columns.
        QCOMPARE(w.parts().results.model().columnCount(), 0);
        QVERIFY(!shown(w.parts().results.note_line()));
        QVERIFY(w.parts().settings.text("token_pattern")->isEnabled());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
        // The tooltip explains how patterns are shared out when Chinese texts are loaded, so it is
        // empty while there are none.
        QCOMPARE(w.parts().settings.text("token_pattern")->toolTip(), QString());
        QCOMPARE(w.parts().corpus.resources_line()->text(), QString("Vocabulary lists: Not loaded"));
        QCOMPARE(w.parts().settings.number("n")->value(), 1);
        QCOMPARE(w.parts().settings.number("span")->value(), 15);
        QCOMPARE(w.parts().settings.number("left")->value(), 5);
        QCOMPARE(w.parts().settings.number("right")->value(), 5);
        QCOMPARE(w.parts().tools.mode()->currentText(), QString("N-gram"));
        // Qt style sheets can select a widget by its object name (#name), so a changed name would
        // drop any such rule without an error.
        QCOMPARE(w.parts().frame.run->objectName(), QString("primary"));
        QCOMPARE(w.parts().tools.label()->objectName(), QString("section"));
        QCOMPARE(w.parts().results.note_line()->objectName(), QString("note"));
        QCOMPARE(w.parts().tools.heading()->objectName(), QString("heading"));
    }

    void navigation_tree_holds_the_tools_in_order() {
        Window w;
        QStringList seen;
        for (int i = 0; i < w.parts().tools.tree()->topLevelItemCount(); ++i) {
            const auto* top = w.parts().tools.tree()->topLevelItem(i);
            QStringList children;
            // Each family becomes one string, such as "List: N-Gram, Keyword", so a single
            // comparison covers the names, the nesting and the order.
            for (int c = 0; c < top->childCount(); ++c) children << top->child(c)->text(0);
            seen << top->text(0) + ": " + children.join(", ");
        }
        QCOMPARE(seen, (QStringList{"List: N-Gram, Keyword", "Search: Concordance, Collocation"}));
    }

    // Each tool with the settings shown: heading, description and the control matrix.
    void tools_set_heading_description_and_controls_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("described");
        // query, n, span, left/right enabled; ref, levels, resources, user, user exclude, list mode shown
        QTest::addColumn<QString>("controls");
        // Read by position: "-n--" means no query, n enabled, span off and left/right off. After
        // the bar, "---u+m" means no references, levels or resources line, then the user item
        // controls, the exclude box and the List Mode shown.
        QTest::newRow("List") << "List"
                              << "List"
                              << "N-Gram" << true << "-n--|---u+m";
        // The same action and matrix as "List": the family item and its first child lead to one
        // tool as long as the List Mode is at index 0.
        QTest::newRow("N-Gram") << "N-Gram"
                                << "List"
                                << "N-Gram" << true << "-n--|---u+m";
        // Keyword alone shows the references button, and the resources line with it. It keeps n
        // but has neither user items nor the List Mode.
        QTest::newRow("Keyword") << "Keyword"
                                 << "Keyword"
                                 << "Keyword" << true << "-n--|r-r---";
        // The family item "Search" behaves as its child "Concordance" does, and both run the
        // action "Search". This action has no description, so the label must be hidden and not
        // merely empty.
        QTest::newRow("Search") << "Search"
                                << "Search"
                                << "Concordance" << false << "q-s-|---u--";
        QTest::newRow("Concordance") << "Concordance"
                                     << "Search"
                                     << "Concordance" << false << "q-s-|---u--";
        // Collocation takes separate left and right widths where "Search" takes a single span,
        // hence 'l' in place of 's'.
        QTest::newRow("Collocation") << "Collocation"
                                     << "Collocation"
                                     << "Collocation" << true << "q--l|---u--";
    }
    void tools_set_heading_description_and_controls() {
        QFETCH(QString, label);
        QFETCH(QString, action);
        QFETCH(QString, heading);
        QFETCH(bool, described);
        QFETCH(QString, controls);
        Window w;
        pick(w, label);
        // The settings are opened after the pick because navigation closes them. In the other
        // order the query box and the spin boxes would sit in a hidden group, and shown() would be
        // false for them.
        w.toggle_options();
        QCOMPARE(w.current_action(), action);
        QCOMPARE(w.parts().tools.heading()->text(), heading);
        QCOMPARE(shown(w.parts().tools.description()), described);
        // The text is looked up by action, not by label, so the "N-Gram" row is compared with the
        // description of "List".
        QCOMPARE(w.parts().tools.description()->text(), app::description(action));
        QString seen;
        seen += w.parts().settings.text("query")->isEnabled() && shown(w.parts().settings.text("query")) ? 'q' : '-';
        seen += w.parts().settings.number("n")->isEnabled() ? 'n' : '-';
        seen += w.parts().settings.number("span")->isEnabled() ? 's' : '-';
        // The two widths must be switched together. If just one is enabled the result is '?',
        // which no expected string contains, so a half-switched pair fails instead of passing for
        // "off".
        seen += w.parts().settings.number("left")->isEnabled() && w.parts().settings.number("right")->isEnabled() ? 'l'
                : w.parts().settings.number("left")->isEnabled() || w.parts().settings.number("right")->isEnabled()
                    ? '?'
                    : '-';
        seen += '|';
        seen += shown(w.parts().corpus.references_button()) ? 'r' : '-';
        seen += shown(w.parts().corpus.levels_button()) && shown(w.parts().corpus.clear_levels_button())   ? 'v'
                : shown(w.parts().corpus.levels_button()) || shown(w.parts().corpus.clear_levels_button()) ? '?'
                                                                                                           : '-';
        seen += shown(w.parts().corpus.resources_line()) ? 'r' : '-';
        // Adds up how many of the three user item controls are shown: 3 gives 'u', 0 gives '-',
        // and 1 or 2 gives '?', which fails the row.
        const int user = int(shown(w.parts().corpus.items_button())) +
                         int(shown(w.parts().corpus.clear_items_button())) + int(shown(w.parts().corpus.items_line()));
        seen += user == 3 ? 'u' : user == 0 ? '-' : '?';
        seen += shown(w.parts().settings.box("user_exclude")) ? '+' : '-';
        seen += shown(w.parts().tools.mode_row()) ? 'm' : '-';
        QCOMPARE(seen, controls);
        // Spin boxes are only ever disabled, never hidden.
        for (const QSpinBox* s : {w.parts().settings.number("n"), w.parts().settings.number("span"),
                                  w.parts().settings.number("left"), w.parts().settings.number("right")})
            QVERIFY(shown(s));
    }

    void list_mode_switches_to_vocabulary_levels_and_back() {
        Window w;
        pick(w, "N-Gram");
        w.toggle_options();
        // Index 0 is "N-gram" and index 1 the vocabulary levels. Setting the index from code has
        // the same effect here as a choice by the user.
        w.parts().tools.mode()->setCurrentIndex(1);
        QCOMPARE(w.current_action(), QString("Vocabulary Levels"));
        QCOMPARE(w.parts().tools.heading()->text(), QString("Vocabulary Levels"));
        QVERIFY(shown(w.parts().corpus.levels_button()) && shown(w.parts().corpus.clear_levels_button()) &&
                shown(w.parts().corpus.resources_line()));
        QVERIFY(!shown(w.parts().corpus.items_button()) && !shown(w.parts().corpus.clear_items_button()) &&
                !shown(w.parts().corpus.items_line()) && !shown(w.parts().settings.box("user_exclude")));
        QVERIFY(shown(w.parts().tools.mode_row()));
        QVERIFY(!w.parts().settings.number("n")->isEnabled());

        // The List Mode counts only on "N-Gram".
        pick(w, "Keyword");
        QCOMPARE(w.current_action(), QString("Keyword"));
        // The combo box keeps index 1 although the action is now "Keyword": the action comes from
        // the item and the mode together, and this item ignores the mode.
        QCOMPARE(w.parts().tools.mode()->currentIndex(), 1);
        pick(w, "List");
        QCOMPARE(w.current_action(), QString("List"));
        QCOMPARE(w.parts().tools.mode()->currentIndex(), 0);  // user navigation to a list tool resets the mode
        // The earlier choice was dropped, not put aside: returning to the item where it was made
        // does not bring index 1 back.
        pick(w, "N-Gram");
        QCOMPARE(w.parts().tools.mode()->currentIndex(), 0);
        QCOMPARE(w.current_action(), QString("List"));
    }

    // The first screen shows the List Mode, without the settings: choosing the vocabulary levels
    // there moves to "N-Gram" in that mode, whose lists and profile are in sight at once, and is no
    // step for Back, as no change of the List Mode is.
    void the_first_screen_leads_to_the_vocabulary_levels() {
        Window w;
        QCOMPARE(w.parts().tools.tree()->currentItem(), w.parts().tools.item("List"));
        QVERIFY(shown(w.parts().tools.mode_row()));
        QVERIFY(!shown(w.parts().settings.group()));
        w.parts().tools.mode()->setCurrentIndex(1);
        QCOMPARE(w.parts().tools.tree()->currentItem(), w.parts().tools.item("N-Gram"));
        QCOMPARE(w.current_action(), QString("Vocabulary Levels"));
        QCOMPARE(w.parts().tools.heading()->text(), QString("Vocabulary Levels"));
        QVERIFY(w.parts().tools.item("List")->isExpanded());
        QVERIFY(!shown(w.parts().settings.group()));
        // The controls have different classes, and a braced list in a range-for needs one element
        // type, so each pointer is cast to QWidget*.
        for (QWidget* control : {static_cast<QWidget*>(w.parts().corpus.levels_button()),
                                 static_cast<QWidget*>(w.parts().corpus.builtin_levels_button()),
                                 static_cast<QWidget*>(w.parts().corpus.clear_levels_button()),
                                 static_cast<QWidget*>(w.parts().corpus.resources_line()),
                                 static_cast<QWidget*>(w.parts().settings.choice("profile_view"))})
            QVERIFY(shown(control));
        // The current item did move from "List" to "N-Gram", yet this must leave no history entry,
        // because the move came from the List Mode.
        QVERIFY(w.parts().history.empty());
        // Back on the list tool, the mode is the list's again.
        pick(w, "List");
        QCOMPARE(w.parts().tools.mode()->currentIndex(), 0);
        QCOMPARE(w.current_action(), QString("List"));
        QVERIFY(!shown(w.parts().settings.choice("profile_view")) && !shown(w.parts().corpus.levels_button()));
    }

    void select_action_moves_the_navigation_for_the_program_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expanded");
        // "Vocabulary Levels" has no navigation item of its own. It is reached as "N-Gram" with
        // the mode at index 1, and the family "List" opens because the item lies inside it.
        QTest::newRow("vocabulary") << "Vocabulary Levels"
                                    << "N-Gram" << 1 << "List";
        // "List" is itself a top item, so nothing has to open to show it. The empty name matches
        // neither family, which makes the loop at the end demand that both stay folded.
        QTest::newRow("list") << "List"
                              << "List" << 0 << "";
        // The action "Search" selects the child "Concordance" and not the family item, unlike
        // "List", which selects the family item itself.
        QTest::newRow("search") << "Search"
                                << "Concordance" << 0 << "Search";
        QTest::newRow("keyword") << "Keyword"
                                 << "Keyword" << 0 << "List";
        QTest::newRow("collocation") << "Collocation"
                                     << "Collocation" << 0 << "Search";
    }
    void select_action_moves_the_navigation_for_the_program() {
        QFETCH(QString, action);
        QFETCH(QString, item);
        QFETCH(int, mode);
        QFETCH(QString, expanded);
        Window w;
        // Starts the mode on the opposite index, so that the final check shows what select_action
        // did: a row that expects 0 starts at 1, and the row that expects 1 starts at 0.
        w.parts().tools.mode()->setCurrentIndex(1 - mode);
        w.parts().tools.tree()->collapseAll();  // the List Mode of the first screen may have opened "List"
        // Opened only so that select_action has something to close; the settings start hidden and
        // the check below would otherwise prove nothing.
        w.toggle_options();
        w.select_action(action);
        QCOMPARE(w.parts().tools.tree()->currentItem(), w.parts().tools.item(item));
        QCOMPARE(w.parts().tools.mode()->currentIndex(), mode);
        QCOMPARE(w.current_action(), action);
        QVERIFY(!w.parts().settings.expanded());
        QVERIFY(!shown(w.parts().settings.group()));
        // navigating() must read false once select_action has returned.
        QVERIFY(!w.parts().tools.navigating());
        // For "Vocabulary Levels" the expected name is "List", so "List" must be open and "Search"
        // folded. Both were folded beforehand, so an open family was opened by the call.
        for (const QString top : {"List", "Search"}) QCOMPARE(w.parts().tools.item(top)->isExpanded(), top == expanded);
    }

    void user_navigation_collapses_the_settings() {
        Window w;
        pick(w, "Concordance");
        w.toggle_options();
        QVERIFY(shown(w.parts().settings.group()));
        QCOMPARE(w.parts().settings.toggle_button()->text(), QString("Hide Settings"));
        // Both items belong to "Search", so the settings close on a change of tool and not only on
        // a change of family.
        pick(w, "Collocation");  // same tool family
        QVERIFY(!w.parts().settings.expanded());
        QVERIFY(!shown(w.parts().settings.group()));
        QCOMPARE(w.parts().settings.toggle_button()->text(), QString("Show Settings"));
        // Two toggles open and close the settings again. This shows that the collapse by
        // navigation left the toggle in step with what is on screen.
        w.toggle_options();
        w.toggle_options();
        QVERIFY(!shown(w.parts().settings.group()));
    }

    void a_click_expands_a_tool_family_and_never_folds_it_data() {
        QTest::addColumn<bool>("double_click");
        QTest::addColumn<bool>("on_arrow");  // the expand arrow beside the family's name
        QTest::newRow("single clicks") << false << false;
        QTest::newRow("double clicks") << true << false;
        QTest::newRow("single clicks on the arrow") << false << true;
        QTest::newRow("double clicks on the arrow") << true << true;
    }
    void a_click_expands_a_tool_family_and_never_folds_it() {
        QFETCH(bool, double_click);
        QFETCH(bool, on_arrow);
        Window w;
        // The clicks go to real positions in the tree, so the window is shown before item
        // rectangles are read and mouse events sent.
        w.show();
        QTreeWidget* tree = w.parts().tools.tree();
        QTreeWidgetItem* search = w.parts().tools.item("Search");
        const QRect item = tree->visualItemRect(search);
        // An item's rectangle begins after its indentation, and the arrow is drawn in the step to
        // its left. Half an indentation back from the left edge hits the middle of it: with a left
        // edge of 20 and an indentation of 20, x is 10.
        const QPoint at = on_arrow ? QPoint(item.left() - tree->indentation() / 2, item.center().y()) : item.center();
        // If the tree drew no arrows at the top level, the rectangle would start at 0 and the
        // point would fall outside the viewport, where a click would prove nothing.
        QVERIFY(at.x() >= 0);
        // The family starts open, so a click that merely toggled would fold it in the first round.
        // The further rounds catch a fold that shows up only on a later click.
        for (int i = 0; i < 3; ++i) {
            // A person's double-click is a click followed by the second press that makes it double.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            if (double_click) QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            QVERIFY2(search->isExpanded(), qPrintable(QString("after click %1").arg(i + 1)));
        }
    }

    // The tools the first steps name are in sight as the window opens, and a press on an open
    // family's arrow neither folds it nor moves to it: no step for Back.
    void the_tools_of_the_first_steps_are_in_sight_from_the_start() {
        Window w;
        w.show();
        QTreeWidget* tree = w.parts().tools.tree();
        // Item rectangles are compared with the viewport below, so the test first waits until the
        // window system has really put the window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char* tool : {"N-Gram", "Keyword", "Concordance", "Collocation"}) {
            const QRect at = tree->visualItemRect(w.parts().tools.item(tool));
            // An item under a folded family has an empty rectangle, and contains() needs the whole
            // rectangle inside the viewport. A tool that is folded away or cut off at the edge
            // therefore fails, and the message names it.
            QVERIFY2(!at.isEmpty() && tree->viewport()->rect().contains(at), tool);
        }
        for (const char* family : {"Search", "List"}) {
            QTreeWidgetItem* item = w.parts().tools.item(family);
            const QRect rect = tree->visualItemRect(item);
            const QPoint arrow(rect.left() - tree->indentation() / 2, rect.center().y());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, arrow);
            QVERIFY2(item->isExpanded(), family);
            // "List" is current from the start, so the press on the arrow of "Search" is the one
            // that would reveal an unwanted move.
            QCOMPARE(tree->currentItem(), w.parts().tools.item("List"));
            QVERIFY2(w.parts().history.empty(), family);
        }
    }

    void switching_tools_points_at_the_previous_output() {
        Window w;
        pick(w, "Concordance");
        QCOMPARE(w.parts().frame.status->text(), QString());  // no output: the status is left alone
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Left Context", "Search Term", "Right Context"};
        // One row of four cells, a number and three strings, to match the four headers.
        t->rows = {{tess::Cell{int64_t{1}}, tess::Cell{std::string("a")}, tess::Cell{std::string("b")},
                    tess::Cell{std::string("c")}}};
        // Output is handed over directly with the action that made it, without running an
        // analysis. That action name is what the status quotes after the tool changes.
        w.parts().results.show_output({t, "Search"});
        pick(w, "Keyword");
        QCOMPARE(w.parts().frame.status->text(), QString("Showing previous Search results; run analysis to update."));
        // Changing the tool touches only the status: the old row and its headers stay in the table
        // until new output replaces them.
        QCOMPARE(w.parts().results.model().rowCount(), 1);
        QCOMPARE(w.parts().results.model().headers(), t->headers);
    }

    void user_edits_forget_a_drilled_down_term() {
        Window w;
        pick(w, "Concordance");
        w.show();
        // Sets both parts of a drill-down, the term's tokens and the collocate. It is called again
        // before each edit because the edit before it has cleared at least the tokens.
        auto drilled = [&] { w.parts().settings.set_drilled(std::vector<std::string>{"free", "trade"}, "market"); };
        drilled();
        // In Qt, setText() emits textChanged but not textEdited, which comes only from the user's
        // typing. So text set by the program keeps the drill-down, while the key press below drops
        // it.
        w.parts().settings.text("query")->setText("set by the program");
        QVERIFY(w.parts().settings.term_tokens() && w.parts().settings.collocate());
        w.parts().settings.text("query")->setFocus();
        QTest::keyClick(w.parts().settings.text("query"), Qt::Key_S);
        QVERIFY(!w.parts().settings.term_tokens());
        QVERIFY(!w.parts().settings.collocate());

        drilled();
        w.parts().settings.box("regex")->setChecked(true);  // a change by the program also counts here
        QVERIFY(!w.parts().settings.term_tokens());
        // Changing how the query is read drops the tokens but keeps the collocate, whereas typing
        // in the query dropped both.
        QVERIFY(w.parts().settings.collocate());

        drilled();
        w.toggle_options();
        w.parts().settings.text("token_pattern")->setFocus();
        QTest::keyClick(w.parts().settings.text("token_pattern"), Qt::Key_X);
        QVERIFY(!w.parts().settings.term_tokens());
        QVERIFY(!w.parts().settings.pattern_follows_corpus());
        // The key adds its letter after the existing text, so the record holds the English pattern
        // with "x" at the end, and the box no longer follows the corpus.
        QCOMPARE(w.cfg().token_pattern, std::optional<std::string>(tess::ENGLISH_PATTERN + "x"));
    }

    void settings_record_reads_every_control() {
        Window w;
        w.select_action("Search");  // disables n, which the record still carries
        w.parts().settings.number("n")->setValue(4);
        w.parts().settings.number("span")->setValue(30);
        // setValue() clamps to a spin box's range, so reading back 0 here and 30 on the right also
        // shows that the ranges include these values.
        w.parts().settings.number("left")->setValue(0);
        w.parts().settings.number("right")->setValue(30);
        w.parts().settings.text("query")->setText("free.*");
        w.parts().settings.box("regex")->setChecked(true);
        w.parts().settings.box("case")->setChecked(true);
        w.parts().settings.box("user_exclude")->setChecked(true);
        // The second level has no words on purpose: the record must keep an empty level, with its
        // name and its place in the order.
        w.parts().corpus.set_levels({{"A1", {{"go", "go"}}}, {"A2", {}}});
        w.parts().corpus.set_user_items({"free trade", "market"});
        // Set after the other edits, because a change of the "regex" box forgets the drilled
        // tokens. Placed earlier, the tokens would be gone before the record is built.
        w.parts().settings.set_drilled(std::vector<std::string>{"free", "trade"}, "");
        QVERIFY(!w.parts().settings.number("n")->isEnabled());
        const tess::AnalysisSettings s = w.cfg();
        QCOMPARE(s.query, std::optional<std::string>("free.*"));
        QCOMPARE(s.regex, std::optional<bool>(true));
        QCOMPARE(s.case_sensitive, std::optional<bool>(true));
        QCOMPARE(s.token_mode, std::optional<std::string>("Custom Regex"));
        QCOMPARE(s.token_pattern, std::optional<std::string>(tess::ENGLISH_PATTERN));
        QCOMPARE(s.auto_pattern, std::optional<bool>(true));
        QCOMPARE(s.mode, std::optional<std::string>("Word"));
        QCOMPARE(s.n, std::optional<int64_t>(4));
        QCOMPARE(s.span, std::optional<int64_t>(30));
        QCOMPARE(s.left, std::optional<int64_t>(0));
        QCOMPARE(s.right, std::optional<int64_t>(30));
        QVERIFY(s.levels && s.levels->size() == 2 && (*s.levels)[1].name == "A2" && (*s.levels)[0].mapping.size() == 1);
        QCOMPARE(s.user_items, std::optional<std::vector<std::string>>({"free trade", "market"}));
        QCOMPARE(s.user_exclude, std::optional<bool>(true));
        QCOMPARE(s.term_tokens, std::optional<std::vector<std::string>>({"free", "trade"}));
        QCOMPARE(s.collocate, std::optional<std::string>(""));  // present though empty

        // The record is a value: later edits do not reach a record already built.
        w.parts().corpus.set_user_items({});
        // Empty braces take the drill-down away altogether, unlike the empty string above, which
        // counts as a collocate that is present.
        w.parts().settings.set_drilled({}, {});
        QVERIFY(s.has_user_items());
        QVERIFY(!w.cfg().collocate);
    }

    void corpus_list_with_a_chinese_text() {
        Window w;
        w.toggle_options();
        w.parts().settings.text("token_pattern")->setFocus();
        // Typed as a user would, so that there is a user's pattern for the arriving Chinese text
        // to override.
        QTest::keyClicks(w.parts().settings.text("token_pattern"),
                         "\\w");  // a user edit: the pattern stops following the corpus
        QVERIFY(!w.parts().settings.pattern_follows_corpus());

        tess::Docs texts = english_docs(2);
        // Placed in the middle, so the checks on row order and on picked texts would notice a list
        // that was sorted or grouped by language.
        texts.insert(texts.begin() + 1, tess::make_document("zh/news.txt", "", CHINESE_TEXT, "/corpus/zh/news.txt"));
        w.parts().corpus.set_texts(texts);
        QCOMPARE(std::string(w.parts().corpus.texts()[1]->language()), std::string("Chinese"));
        // set_texts comes first and refresh_corpus after it: the refresh brings the list, the
        // count line and the pattern box into line with the stored texts.
        w.refresh_corpus();
        QVERIFY(w.parts().settings.pattern_follows_corpus());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::CHINESE_PATTERN));
        QVERIFY(
            w.parts().settings.text("token_pattern")->isEnabled());  // texts in other scripts may still need a pattern
        QCOMPARE(w.parts().settings.text("token_pattern")->toolTip(),
                 QString("Chinese texts always use this rule and English texts the English one; texts in other "
                         "scripts take the letters, marks and digits of every script."));
        QCOMPARE(w.parts().corpus.count_line()->text(), QString("3 files"));
        QStringList names, tips;
        for (int i = 0; i < w.parts().corpus.list()->count(); ++i) {
            names << w.parts().corpus.list()->item(i)->text();
            tips << w.parts().corpus.list()->item(i)->toolTip();
            QCOMPARE(w.parts().corpus.list()->item(i)->checkState(), Qt::Checked);
            // The flag is what lets a user tick the box; a check state alone would show a box that
            // cannot be clicked.
            QVERIFY(w.parts().corpus.list()->item(i)->flags() & Qt::ItemIsUserCheckable);
        }
        QCOMPARE(names, (QStringList{"part 0.txt", "news.txt", "part 1.txt"}));
        QCOMPARE(tips, (QStringList{"/corpus/texts/part 0.txt", "/corpus/zh/news.txt", "/corpus/texts/part 1.txt"}));

        // Checked rows decide the analysed texts, in corpus order.
        w.parts().corpus.list()->item(0)->setCheckState(Qt::Unchecked);
        // With row 0 unticked, the two picked texts are corpus entries 1 and 2, so the Chinese
        // text comes first.
        const tess::Docs picked = w.parts().corpus.checked_texts();
        QCOMPARE(picked.size(), size_t(2));
        QCOMPARE(picked[0], w.parts().corpus.texts()[1]);
        QCOMPARE(picked[1], w.parts().corpus.texts()[2]);

        // A rebuild checks every row again; without the Chinese text the box is free again.
        texts.erase(texts.begin() + 1);
        w.parts().corpus.set_texts(texts);
        w.refresh_corpus();
        QCOMPARE(w.parts().corpus.checked_texts().size(), size_t(2));
        QVERIFY(w.parts().settings.text("token_pattern")->isEnabled());
        QCOMPARE(w.parts().settings.text("token_pattern")->toolTip(), QString());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
    }

    void a_pattern_for_texts_in_other_scripts_beside_chinese_texts() {
        Window w;
        w.toggle_options();
        QVERIFY(shown(w.parts().settings.pattern_choices()));
        QVERIFY(shown(w.parts().settings.box("segment")));
        // A Chinese text beside a Russian one, the latter in UTF-8 escapes. One Chinese text is
        // enough to set the box to the Chinese pattern, whatever else is loaded.
        w.parts().corpus.set_texts(
            {tess::make_document("zh.txt", "", CHINESE_TEXT, "/c/zh.txt"),
             tess::make_document("ru.txt", "", "\xD0\x92\xD1\x81\xD0\xB5 \xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8",
                                 "/c/ru.txt")});
        w.refresh_corpus();
        QVERIFY(w.parts().settings.pattern_follows_corpus());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::CHINESE_PATTERN));

        // The ready choices: every one sets the box as an edit would; the first follows the corpus.
        QStringList labels;
        for (QAction* a : w.parts().settings.pattern_choices()->menu()->actions()) labels << a->text();
        // The order matters beyond looks: the steps below trigger the entries by index, with 0 to
        // follow the corpus again and 1 and 2 as fixed patterns.
        QCOMPARE(labels, (QStringList{"Follow the corpus", "Letters and digits of any script",
                                      "Words of any script with inner hyphens and apostrophes",
                                      "Everything between spaces", "English letters, digits and hyphens"}));
        // Gives the settings a drilled term to lose, passing the current collocate back unchanged.
        // The menu choice must then drop the term just as typing a pattern does.
        w.parts().settings.set_drilled(std::vector<std::string>{"x"}, w.parts().settings.collocate());
        w.parts().settings.pattern_choices()->menu()->actions()[1]->trigger();
        QVERIFY(!w.parts().settings.pattern_follows_corpus());
        QVERIFY(!w.parts().settings.term_tokens());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ANY_SCRIPT_PATTERN));
        QCOMPARE(w.parts().settings.text("token_pattern")->toolTip(),
                 QString("Chinese texts always use the Chinese rule and English texts the "
                         "English one; this pattern tokenizes the texts in other scripts."));
        QCOMPARE(w.cfg().token_pattern, std::optional<std::string>(tess::ANY_SCRIPT_PATTERN));
        // The record carries the pattern and also whether it was automatic, so a choice from the
        // menu is told apart from one that follows the corpus.
        QCOMPARE(w.cfg().auto_pattern, std::optional<bool>(false));

        // A rebuild of the list (subcorpora, removing other texts) keeps the choice while the
        // Chinese texts stay; Chinese texts arriving anew make the box follow the corpus again.
        w.refresh_corpus();
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ANY_SCRIPT_PATTERN));
        tess::Docs texts = w.parts().corpus.texts();
        // Keeps hold of the Chinese text, which is first in the list, so that the same text can be
        // added again after its removal.
        const tess::DocPtr chinese = texts[0];
        texts.erase(texts.begin());
        w.parts().corpus.set_texts(texts);
        w.refresh_corpus();
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ANY_SCRIPT_PATTERN));
        // The pattern stays the user's, but the tooltip goes: its text depends on whether Chinese
        // texts are present.
        QCOMPARE(w.parts().settings.text("token_pattern")->toolTip(), QString());
        // Added at the end this time, where it stood first before: its arrival counts, not its
        // position.
        texts.push_back(chinese);
        w.parts().corpus.set_texts(texts);
        w.refresh_corpus();
        QVERIFY(w.parts().settings.pattern_follows_corpus());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::CHINESE_PATTERN));

        // Leaves the automatic pattern first; otherwise entry 0 would have nothing to restore and
        // the checks after it would hold anyway.
        w.parts().settings.pattern_choices()->menu()->actions()[2]->trigger();
        QVERIFY(!w.parts().settings.pattern_follows_corpus());
        w.parts().settings.pattern_choices()->menu()->actions()[0]->trigger();
        QVERIFY(w.parts().settings.pattern_follows_corpus());
        QCOMPARE(w.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::CHINESE_PATTERN));

        // Segmentation is a setting of its own, off until ticked.
        QCOMPARE(w.cfg().segment, std::optional<bool>(false));
        w.parts().settings.box("segment")->setChecked(true);
        QCOMPARE(w.cfg().segment, std::optional<bool>(true));
    }

    void a_user_pattern_survives_an_english_corpus() {
        Window w;
        w.toggle_options();
        w.parts().settings.text("token_pattern")->setFocus();
        QTest::keyClicks(w.parts().settings.text("token_pattern"), "|'");
        // Only Chinese texts that newly arrive put the box back to following the corpus. English
        // ones leave the typed pattern alone, here the English pattern with "|'" added.
        w.parts().corpus.set_texts(english_docs(1));
        w.refresh_corpus();
        QCOMPARE(w.parts().settings.text("token_pattern")->text(),
                 QString::fromStdString(tess::ENGLISH_PATTERN + "|'"));
        QVERIFY(!w.cfg().get_auto_pattern());
    }

    void counts_in_the_corpus_line_and_the_resources_line() {
        Window w;
        // A count above 999 shows the difference between the two lines: the corpus line groups the
        // digits as "1,234", the resources line writes "1234".
        w.parts().corpus.set_texts(english_docs(1234));
        w.parts().corpus.set_references(english_docs(1234));
        w.refresh_corpus();
        QCOMPARE(w.parts().corpus.count_line()->text(), QString("1,234 files"));
        pick(w, "Keyword");
        QCOMPARE(w.parts().corpus.resources_line()->text(), QString("Reference: 1234 files"));
        w.parts().corpus.set_texts({});
        w.refresh_corpus();
        // A corpus that was emptied reads "0 files", while "No corpus loaded" is the text of a
        // window that has just started.
        QCOMPARE(w.parts().corpus.count_line()->text(), QString("0 files"));

        w.parts().corpus.set_levels({{"A1", {}}, {"A2", {}}});
        // The levels are now set, but the line shows what the current tool uses, so under Keyword
        // it still names the references. The change of tool below brings out the level names,
        // joined by an arrow even though both levels are empty.
        w.parts().corpus.refresh_resources();
        QCOMPARE(w.parts().corpus.resources_line()->text(),
                 QString("Reference: 1234 files"));  // Keyword shows the references
        w.select_action("Vocabulary Levels");
        QCOMPARE(w.parts().corpus.resources_line()->text(), QString::fromUtf8("Vocabulary lists: A1 \u2192 A2"));
    }

    void messages_go_through_the_dialog_seam() {
        Window w;
        QStringList seen;
        // Replaces the function that shows messages, so no modal box opens and waits for a click,
        // and the test can read the icon, title and text.
        w.dialogs.message = [&](QMessageBox::Icon icon, const QString& title, const QString& text) {
            // The first arg() fills %1, and the second puts title and text into %2 and %3 in one
            // pass, so a percent sign with a digit in the title is not filled again.
            seen << QString("%1|%2|%3").arg(int(icon)).arg(title, text);
        };
        w.info("Import and check at least one working corpus file first.");
        w.error("Bad pattern.");
        QCOMPARE(seen,
                 (QStringList{QString("%1|%2|Import and check at least one working corpus file first.")
                                  .arg(int(QMessageBox::Information))
                                  .arg(app::PRODUCT_NAME),
                              QString("%1|Unable to Complete Action|Bad pattern.").arg(int(QMessageBox::Warning))}));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included here,
// after the class it refers to; without it the slots could not be found or linked.
QTEST_MAIN(WindowTest)
#include "app_window_test.moc"
