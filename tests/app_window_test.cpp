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

const char* CHINESE_TEXT = "\xE8\xAF\xAD\xE6\x96\x99\xE5\xBA\x93\xE5\x88\x86\xE6\x9E\x90";  // 语料库分析

// Makes the user pick a navigation item, as a mouse click or arrow key does.
void pick(Window& w, const QString& label) { w.nav->setCurrentItem(w.nav_items.value(label)); }

// Shown inside the window's own hierarchy, whether or not the window itself is on screen.
bool shown(const QWidget* widget) {
    return !widget->isHidden() && (!widget->parentWidget() || widget->isVisibleTo(widget->window()));
}

tess::Docs english_docs(int count) {
    tess::Docs out;
    for (int i = 0; i < count; ++i)
        out.push_back(tess::make_document("texts/part " + std::to_string(i) + ".txt", "", "Some plain words.",
                                          "/corpus/texts/part " + std::to_string(i) + ".txt"));
    return out;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void starts_empty_on_the_list_tool() {
        Window w;
        QCOMPARE(w.windowTitle(), app::PRODUCT_NAME);
        QCOMPARE(w.size(), QSize(1440, 940));
        QCOMPARE(w.corpus->count(), 0);
        QCOMPARE(w.corpus_info->text(), QString("No corpus loaded"));
        QCOMPARE(w.nav->currentItem(), w.nav_items.value("List"));
        QVERIFY(!w.nav_items.value("List")->isExpanded());
        QVERIFY(!w.nav_items.value("Search")->isExpanded());
        QCOMPARE(w.current_action(), QString("List"));
        QCOMPARE(w.heading->text(), QString("N-Gram"));
        QCOMPARE(w.desc->text(),
                 QString::fromUtf8("Generate N-gram lists (1\u20135 words) with frequency and subcorpus counts."));
        QVERIFY(!shown(w.options));
        QCOMPARE(w.options_btn->text(), QString("Show Settings"));
        QVERIFY(!shown(w.query));
        QVERIFY(!w.cancel_btn->isEnabled());
        QVERIFY(!shown(w.progress));
        QCOMPARE(w.count->text(), QString("Ready"));
        QCOMPARE(w.status->text(), QString());
        QCOMPARE(w.model->rowCount(), 0);
        QCOMPARE(w.model->columnCount(), 0);
        QVERIFY(!shown(w.note));
        QVERIFY(w.token_pattern->isEnabled());
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
        QCOMPARE(w.token_pattern->toolTip(), QString());
        QCOMPARE(w.resources->text(), QString("Vocabulary lists: Not loaded"));
        QCOMPARE(w.n->value(), 1);
        QCOMPARE(w.span->value(), 15);
        QCOMPARE(w.left->value(), 5);
        QCOMPARE(w.right->value(), 5);
        QCOMPARE(w.list_mode->currentText(), QString("N-gram"));
        QCOMPARE(w.run_btn->objectName(), QString("primary"));
        QCOMPARE(w.tools_label->objectName(), QString("section"));
        QCOMPARE(w.note->objectName(), QString("note"));
        QCOMPARE(w.heading->objectName(), QString("heading"));
    }

    void navigation_tree_holds_the_tools_in_order() {
        Window w;
        QStringList seen;
        for (int i = 0; i < w.nav->topLevelItemCount(); ++i) {
            const auto* top = w.nav->topLevelItem(i);
            QStringList children;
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
        QTest::newRow("List") << "List"
                              << "List"
                              << "N-Gram" << true << "-n--|---u+-";
        QTest::newRow("N-Gram") << "N-Gram"
                                << "List"
                                << "N-Gram" << true << "-n--|---u+m";
        QTest::newRow("Keyword") << "Keyword"
                                 << "Keyword"
                                 << "Keyword" << true << "-n--|r-r---";
        QTest::newRow("Search") << "Search"
                                << "Search"
                                << "Concordance" << false << "q-s-|---u--";
        QTest::newRow("Concordance") << "Concordance"
                                     << "Search"
                                     << "Concordance" << false << "q-s-|---u--";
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
        w.toggle_options();
        QCOMPARE(w.current_action(), action);
        QCOMPARE(w.heading->text(), heading);
        QCOMPARE(shown(w.desc), described);
        QCOMPARE(w.desc->text(), app::description(action));
        QString seen;
        seen += w.query->isEnabled() && shown(w.query) ? 'q' : '-';
        seen += w.n->isEnabled() ? 'n' : '-';
        seen += w.span->isEnabled() ? 's' : '-';
        seen += w.left->isEnabled() && w.right->isEnabled()   ? 'l'
                : w.left->isEnabled() || w.right->isEnabled() ? '?'
                                                              : '-';
        seen += '|';
        seen += shown(w.ref_btn) ? 'r' : '-';
        seen += shown(w.level_btn) && shown(w.clear_levels_btn)   ? 'v'
                : shown(w.level_btn) || shown(w.clear_levels_btn) ? '?'
                                                                  : '-';
        seen += shown(w.resources) ? 'r' : '-';
        const int user = int(shown(w.user_btn)) + int(shown(w.clear_user_btn)) + int(shown(w.user_info));
        seen += user == 3 ? 'u' : user == 0 ? '-' : '?';
        seen += shown(w.user_exclude) ? '+' : '-';
        seen += shown(w.list_tools) ? 'm' : '-';
        QCOMPARE(seen, controls);
        // Spin boxes are only ever disabled, never hidden.
        for (const QSpinBox* s : {w.n, w.span, w.left, w.right}) QVERIFY(shown(s));
    }

    void list_mode_switches_to_vocabulary_levels_and_back() {
        Window w;
        pick(w, "N-Gram");
        w.toggle_options();
        w.list_mode->setCurrentIndex(1);
        QCOMPARE(w.current_action(), QString("Vocabulary Levels"));
        QCOMPARE(w.heading->text(), QString("Vocabulary Levels"));
        QVERIFY(shown(w.level_btn) && shown(w.clear_levels_btn) && shown(w.resources));
        QVERIFY(!shown(w.user_btn) && !shown(w.clear_user_btn) && !shown(w.user_info) && !shown(w.user_exclude));
        QVERIFY(shown(w.list_tools));
        QVERIFY(!w.n->isEnabled());

        // The List Mode counts only on "N-Gram".
        pick(w, "Keyword");
        QCOMPARE(w.current_action(), QString("Keyword"));
        QCOMPARE(w.list_mode->currentIndex(), 1);
        pick(w, "List");
        QCOMPARE(w.current_action(), QString("List"));
        QCOMPARE(w.list_mode->currentIndex(), 0);  // user navigation to a list tool resets the mode
        w.list_mode->setCurrentIndex(1);
        QCOMPARE(w.current_action(), QString("List"));
        QVERIFY(!shown(w.list_tools));
        pick(w, "N-Gram");
        QCOMPARE(w.list_mode->currentIndex(), 0);
        QCOMPARE(w.current_action(), QString("List"));
    }

    void select_action_moves_the_navigation_for_the_program_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("vocabulary") << "Vocabulary Levels"
                                    << "N-Gram" << 1 << "List";
        QTest::newRow("list") << "List"
                              << "List" << 0 << "";
        QTest::newRow("search") << "Search"
                                << "Search" << 0 << "";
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
        w.list_mode->setCurrentIndex(1 - mode);
        w.toggle_options();
        w.select_action(action);
        QCOMPARE(w.nav->currentItem(), w.nav_items.value(item));
        QCOMPARE(w.list_mode->currentIndex(), mode);
        QCOMPARE(w.current_action(), action);
        QVERIFY(!w.settings_expanded);
        QVERIFY(!shown(w.options));
        QVERIFY(!w.navigating);
        for (const QString top : {"List", "Search"}) QCOMPARE(w.nav_items.value(top)->isExpanded(), top == expanded);
    }

    void user_navigation_collapses_the_settings() {
        Window w;
        pick(w, "Concordance");
        w.toggle_options();
        QVERIFY(shown(w.options));
        QCOMPARE(w.options_btn->text(), QString("Hide Settings"));
        pick(w, "Collocation");  // same tool family
        QVERIFY(!w.settings_expanded);
        QVERIFY(!shown(w.options));
        QCOMPARE(w.options_btn->text(), QString("Show Settings"));
        w.toggle_options();
        w.toggle_options();
        QVERIFY(!shown(w.options));
    }

    void a_click_expands_a_tool_family_and_never_folds_it_data() {
        QTest::addColumn<bool>("double_click");
        QTest::newRow("single clicks") << false;
        QTest::newRow("double clicks") << true;
    }
    void a_click_expands_a_tool_family_and_never_folds_it() {
        QFETCH(bool, double_click);
        Window w;
        w.show();
        QTreeWidgetItem* search = w.nav_items.value("Search");
        const QPoint at = w.nav->visualItemRect(search).center();
        for (int i = 0; i < 2; ++i) {
            // A person's double-click is a click followed by the second press that makes it double.
            QTest::mouseClick(w.nav->viewport(), Qt::LeftButton, {}, at);
            if (double_click) QTest::mouseDClick(w.nav->viewport(), Qt::LeftButton, {}, at);
            QVERIFY(search->isExpanded());
        }
    }

    void switching_tools_points_at_the_previous_output() {
        Window w;
        pick(w, "Concordance");
        QCOMPARE(w.status->text(), QString());  // no output: the status is left alone
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Left Context", "Search Term", "Right Context"};
        t->rows = {{tess::Cell{int64_t{1}}, tess::Cell{std::string("a")}, tess::Cell{std::string("b")},
                    tess::Cell{std::string("c")}}};
        w.output = t;
        w.output_action = "Search";
        w.show_rows(all_rows(*t));
        pick(w, "Keyword");
        QCOMPARE(w.status->text(), QString("Showing previous Search results; run analysis to update."));
        QCOMPARE(w.model->rowCount(), 1);
        QCOMPARE(w.model->headers(), t->headers);
    }

    void user_edits_forget_a_drilled_down_term() {
        Window w;
        pick(w, "Concordance");
        w.show();
        auto drilled = [&] {
            w.term_tokens = std::vector<std::string>{"free", "trade"};
            w.collocate = "market";
        };
        drilled();
        w.query->setText("set by the program");
        QVERIFY(w.term_tokens && w.collocate);
        w.query->setFocus();
        QTest::keyClick(w.query, Qt::Key_S);
        QVERIFY(!w.term_tokens);
        QVERIFY(!w.collocate);

        drilled();
        w.regex->setChecked(true);  // a change by the program also counts here
        QVERIFY(!w.term_tokens);
        QVERIFY(w.collocate);

        drilled();
        w.toggle_options();
        w.token_pattern->setFocus();
        QTest::keyClick(w.token_pattern, Qt::Key_X);
        QVERIFY(!w.term_tokens);
        QVERIFY(!w.pattern_auto);
        QCOMPARE(w.cfg().token_pattern, std::optional<std::string>(tess::ENGLISH_PATTERN + "x"));
    }

    void settings_record_reads_every_control() {
        Window w;
        w.select_action("Search");  // disables n, which the record still carries
        w.n->setValue(4);
        w.span->setValue(30);
        w.left->setValue(0);
        w.right->setValue(30);
        w.query->setText("free.*");
        w.regex->setChecked(true);
        w.case_sensitive->setChecked(true);
        w.user_exclude->setChecked(true);
        w.levels = {{"A1", {{"go", "go"}}}, {"A2", {}}};
        w.user_items = {"free trade", "market"};
        w.term_tokens = std::vector<std::string>{"free", "trade"};
        w.collocate = "";
        QVERIFY(!w.n->isEnabled());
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
        w.user_items.clear();
        w.collocate.reset();
        QVERIFY(s.has_user_items());
        QVERIFY(!w.cfg().collocate);
    }

    void corpus_list_with_a_chinese_text() {
        Window w;
        w.toggle_options();
        w.token_pattern->setFocus();
        QTest::keyClicks(w.token_pattern, "\\w");  // a user edit: the pattern stops following the corpus
        QVERIFY(!w.pattern_auto);

        w.docs = english_docs(2);
        w.docs.insert(w.docs.begin() + 1, tess::make_document("zh/news.txt", "", CHINESE_TEXT, "/corpus/zh/news.txt"));
        QCOMPARE(std::string(w.docs[1]->language()), std::string("Chinese"));
        w.refresh_corpus();
        QVERIFY(w.pattern_auto);
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::CHINESE_PATTERN));
        QVERIFY(w.token_pattern->isEnabled());  // texts in other scripts may still need a pattern
        QCOMPARE(w.token_pattern->toolTip(),
                 QString("Chinese texts always use this rule; other texts use the English default."));
        QCOMPARE(w.corpus_info->text(), QString("3 files"));
        QStringList names, tips;
        for (int i = 0; i < w.corpus->count(); ++i) {
            names << w.corpus->item(i)->text();
            tips << w.corpus->item(i)->toolTip();
            QCOMPARE(w.corpus->item(i)->checkState(), Qt::Checked);
            QVERIFY(w.corpus->item(i)->flags() & Qt::ItemIsUserCheckable);
        }
        QCOMPARE(names, (QStringList{"part 0.txt", "news.txt", "part 1.txt"}));
        QCOMPARE(tips, (QStringList{"/corpus/texts/part 0.txt", "/corpus/zh/news.txt", "/corpus/texts/part 1.txt"}));

        // Checked rows decide the analysed texts, in corpus order.
        w.corpus->item(0)->setCheckState(Qt::Unchecked);
        const tess::Docs picked = w.selected_docs();
        QCOMPARE(picked.size(), size_t(2));
        QCOMPARE(picked[0], w.docs[1]);
        QCOMPARE(picked[1], w.docs[2]);

        // A rebuild checks every row again; without the Chinese text the box is free again.
        w.docs.erase(w.docs.begin() + 1);
        w.refresh_corpus();
        QCOMPARE(w.selected_docs().size(), size_t(2));
        QVERIFY(w.token_pattern->isEnabled());
        QCOMPARE(w.token_pattern->toolTip(), QString());
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
    }

    void a_pattern_for_texts_in_other_scripts_beside_chinese_texts() {
        Window w;
        w.toggle_options();
        QVERIFY(shown(w.pattern_choices));
        QVERIFY(shown(w.segment));
        w.docs = {tess::make_document("zh.txt", "", CHINESE_TEXT, "/c/zh.txt"),
                  tess::make_document("ru.txt", "", "\xD0\x92\xD1\x81\xD0\xB5 \xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8",
                                      "/c/ru.txt")};
        w.refresh_corpus();
        QVERIFY(w.pattern_auto);
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::CHINESE_PATTERN));

        // The ready choices: every one sets the box as an edit would; the first follows the corpus.
        QStringList labels;
        for (QAction* a : w.pattern_choices->menu()->actions()) labels << a->text();
        QCOMPARE(labels, (QStringList{"Follow the corpus", "Letters and digits of any script",
                                      "Words of any script with inner hyphens and apostrophes",
                                      "Everything between spaces", "English letters, digits and hyphens"}));
        w.term_tokens = std::vector<std::string>{"x"};
        w.pattern_choices->menu()->actions()[1]->trigger();
        QVERIFY(!w.pattern_auto);
        QVERIFY(!w.term_tokens);
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::ANY_SCRIPT_PATTERN));
        QCOMPARE(w.token_pattern->toolTip(),
                 QString("Chinese texts always use the Chinese rule and English texts the "
                         "English one; this pattern tokenizes the texts in other scripts."));
        QCOMPARE(w.cfg().token_pattern, std::optional<std::string>(tess::ANY_SCRIPT_PATTERN));
        QCOMPARE(w.cfg().auto_pattern, std::optional<bool>(false));

        // A rebuild of the list (subcorpora, removing other texts) keeps the choice while the
        // Chinese texts stay; Chinese texts arriving anew make the box follow the corpus again.
        w.refresh_corpus();
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::ANY_SCRIPT_PATTERN));
        const tess::DocPtr chinese = w.docs[0];
        w.docs.erase(w.docs.begin());
        w.refresh_corpus();
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::ANY_SCRIPT_PATTERN));
        QCOMPARE(w.token_pattern->toolTip(), QString());
        w.docs.push_back(chinese);
        w.refresh_corpus();
        QVERIFY(w.pattern_auto);
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::CHINESE_PATTERN));

        w.pattern_choices->menu()->actions()[2]->trigger();
        QVERIFY(!w.pattern_auto);
        w.pattern_choices->menu()->actions()[0]->trigger();
        QVERIFY(w.pattern_auto);
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::CHINESE_PATTERN));

        // Segmentation is a setting of its own, off until ticked.
        QCOMPARE(w.cfg().segment, std::optional<bool>(false));
        w.segment->setChecked(true);
        QCOMPARE(w.cfg().segment, std::optional<bool>(true));
    }

    void a_user_pattern_survives_an_english_corpus() {
        Window w;
        w.toggle_options();
        w.token_pattern->setFocus();
        QTest::keyClicks(w.token_pattern, "|'");
        w.docs = english_docs(1);
        w.refresh_corpus();
        QCOMPARE(w.token_pattern->text(), QString::fromStdString(tess::ENGLISH_PATTERN + "|'"));
        QVERIFY(!w.cfg().get_auto_pattern());
    }

    void counts_in_the_corpus_line_and_the_resources_line() {
        Window w;
        w.docs = english_docs(1234);
        w.refs = english_docs(1234);
        w.refresh_corpus();
        QCOMPARE(w.corpus_info->text(), QString("1,234 files"));
        pick(w, "Keyword");
        QCOMPARE(w.resources->text(), QString("Reference: 1234 files"));
        w.docs.clear();
        w.refresh_corpus();
        QCOMPARE(w.corpus_info->text(), QString("0 files"));

        w.levels = {{"A1", {}}, {"A2", {}}};
        w.refresh_resources();
        QCOMPARE(w.resources->text(), QString("Reference: 1234 files"));  // Keyword shows the references
        w.select_action("Vocabulary Levels");
        QCOMPARE(w.resources->text(), QString::fromUtf8("Vocabulary lists: A1 \u2192 A2"));
    }

    void messages_go_through_the_dialog_seam() {
        Window w;
        QStringList seen;
        w.dialogs.message = [&](QMessageBox::Icon icon, const QString& title, const QString& text) {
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

QTEST_MAIN(WindowTest)
#include "app_window_test.moc"
