// Categories of concordance lines in the window: the keys and the context menu that put the
// selected lines into categories, naming them, hiding lines, sorting, filtering and charting by
// category, Back over each step, categories that follow their lines into other tables and through
// a saved project, and a concordance without any category that shows and exports as it always did.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "app/bars.h"
#include "app_harness.h"
#include "engine/analysis/analyze.h"
#include "engine/files/export.h"
#include "engine/files/project.h"

using harness::Harness;

namespace {

// "right" seven times in two texts: its senses are a direction, an entitlement and correctness.
tess::Docs senses() {
    return {tess::make_document("a.txt", "",
                                "Turn right at the corner. You have the right to remain silent. That is right.",
                                "/memory/a.txt"),
            tess::make_document("b.txt", "", "Keep to the right side; the right answer is right there, all right.",
                                "/memory/b.txt")};
}

// Keys reach the table only in the active window.
bool shown_and_active(Window& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

void search(Harness& h, const QString& query) {
    h.run("Search", query);
    WAIT_JOB(h);
}

void select(Harness& h, const std::vector<int>& rows) {
    QTableView* view = h.w.parts().results.view();
    const Results& model = h.w.parts().results.model();
    view->selectionModel()->clearSelection();
    for (const int r : rows)
        view->selectionModel()->select(model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.empty())
        view->selectionModel()->setCurrentIndex(model.index(rows.front(), 0), QItemSelectionModel::NoUpdate);
}

void press(Harness& h, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    h.w.parts().results.view()->setFocus();
    QTest::keyClick(h.w.parts().results.view(), key, modifiers);
}

// The entry of the "Categories" menu whose text begins with `text`, as the menu shows it when it opens.
QAction* menu_entry(Harness& h, const QString& text) {
    QMenu* menu = h.w.parts().results.categories_menu();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text().startsWith(text)) return a;
    return nullptr;
}

QStringList column(Harness& h, const QString& header) {
    QStringList out;
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r) out << h.cell(r, header);
    return out;
}

QString counts(Harness& h) {
    QLabel* line = h.w.parts().results.category_line();
    return line->isVisibleTo(&h.w) ? line->text() : QString("(hidden)");
}

// Each line as the table shows it: its text, its hit's place and its category.
QStringList lines(Harness& h) {
    QStringList out;
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
        out << h.cell(r, "File") + " " + h.cell(r, "Left Context").right(12) + "|" + h.cell(r, "Category");
    return out;
}

const QStringList CONCORDANCE = {"Rank", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"};
const QStringList CATEGORISED = CONCORDANCE + QStringList{"Category"};

}  // namespace

class CategoriesTest : public QObject {
    Q_OBJECT
private slots:
    void keys_and_the_menu_put_selected_lines_into_categories() {
        Harness h;
        QVERIFY(shown_and_active(h.w));
        harness::load(h.w, senses());
        search(h, "right");
        QCOMPARE(h.w.parts().results.model().rowCount(), 7);
        QCOMPARE(h.headers(), CONCORDANCE);
        QCOMPARE(counts(h), QString("(hidden)"));
        const size_t steps = h.w.parts().history.size();

        // A right click offers the categories and the hiding of lines.
        QStringList entries;
        const auto menu = h.w.parts().results.row_menu(h.w.parts().results.model().index(0, 0));
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) entries << a->text();
        QCOMPARE(entries, QStringList({"Copy", "Categories", "Hide Line", "Show Hidden Lines"}));

        // One line by key: the column comes, and the next line is selected for the next key.
        select(h, {0});
        press(h, Qt::Key_1);
        QCOMPARE(h.headers(), CATEGORISED);
        QCOMPARE(column(h, "Category"), QStringList({"1", "", "", "", "", "", ""}));
        QCOMPARE(h.w.parts().results.view()->currentIndex().row(), 1);
        QCOMPARE(h.w.parts().history.size(), steps + 1);
        QCOMPARE(counts(h), QString("1 line in 1 category; 6 without a category"));
        QCOMPARE(h.w.parts().frame.status->text(), QString::fromUtf8("1 line put into category \u201c1\u201d"));

        // Several lines at once, by the keypad's digit; a line moves from one category to another.
        select(h, {0, 1, 3});
        press(h, Qt::Key_2, Qt::KeypadModifier);
        QCOMPARE(column(h, "Category"), QStringList({"2", "2", "", "2", "", "", ""}));
        QCOMPARE(h.w.parts().results.view()->currentIndex().row(), 0);  // several lines stay selected
        QCOMPARE(counts(h), QString("3 lines in 1 category; 4 without a category"));

        // By the menu.
        select(h, {4, 5});
        QAction* third = menu_entry(h, "Category 3\t3");
        QVERIFY(third);
        QVERIFY(third->isEnabled());
        third->trigger();
        QCOMPARE(column(h, "Category"), QStringList({"2", "2", "", "2", "3", "3", ""}));
        QCOMPARE(counts(h), QString("5 lines in 2 categories; 2 without a category"));
        QCOMPARE(h.w.parts().history.size(), steps + 3);

        // A key that changes nothing is no step, but the next line follows all the same.
        select(h, {4});
        press(h, Qt::Key_3);
        QCOMPARE(h.w.parts().history.size(), steps + 3);
        QCOMPARE(h.w.parts().results.view()->currentIndex().row(), 5);

        // 0, Delete and the menu's "Clear Category" take lines out of their categories.
        select(h, {0});
        press(h, Qt::Key_0);
        select(h, {1});
        press(h, Qt::Key_Delete);
        select(h, {3, 4});
        menu_entry(h, "Clear Category")->trigger();
        QCOMPARE(column(h, "Category"), QStringList({"", "", "", "", "", "3", ""}));
        // Once no line has a category, the table is the one of before.
        select(h, {5});
        press(h, Qt::Key_0);
        QCOMPARE(h.headers(), CONCORDANCE);
        QCOMPARE(counts(h), QString("(hidden)"));
        QCOMPARE(h.w.parts().history.size(), steps + 7);

        // The keys and the menu belong to concordances: a list takes neither.
        h.run("List");
        WAIT_JOB(h);
        const size_t list_steps = h.w.parts().history.size();
        select(h, {0});
        press(h, Qt::Key_1);
        QCOMPARE(h.w.parts().history.size(), list_steps);
        QVERIFY(!h.w.parts().results.categories_menu()->menuAction()->isVisible());
        QCOMPARE(h.w.parts().results.row_menu(h.w.parts().results.model().index(0, 0))->actions().size(), qsizetype{1});
        QVERIFY(!h.w.parts().results.hide_action()->isVisible());
        for (const QShortcut* key : h.w.parts().results.category_keys()) QVERIFY(!key->isEnabled());
        QVERIFY(h.w.parts().results.categories()->empty());
    }

    void categories_are_named_and_renamed() {
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        select(h, {0});
        h.w.parts().results.categorise(1);
        const size_t steps = h.w.parts().history.size();

        // "New Category…" names the first category without a name or a line and takes the selected lines.
        select(h, {1, 2});
        h.typed = "  entitlement ";
        menu_entry(h, QString::fromUtf8("New Category\u2026"))->trigger();
        QCOMPARE(h.asked.back().label, QString("Name of category 2:"));
        QCOMPARE(column(h, "Category").mid(0, 3), QStringList({"1", "entitlement", "entitlement"}));
        QCOMPARE(h.w.parts().history.size(), steps + 1);

        // "Rename Category…" asks which one, then its name.
        h.pick = "1";
        h.typed = "direction";
        menu_entry(h, QString::fromUtf8("Rename Category\u2026"))->trigger();
        QCOMPARE(h.asked[h.asked.size() - 2].offered,
                 QStringList({"1", QString::fromUtf8("2 \u00B7 entitlement"), "3", "4", "5", "6", "7", "8", "9"}));
        QCOMPARE(h.cell(0, "Category"), QString("direction"));
        QCOMPARE(menu_entry(h, "direction\t1") != nullptr, true);
        QCOMPARE(h.w.parts().history.size(), steps + 2);

        // A name another category has is refused, and nothing changes.
        h.pick = "3";
        h.typed = "direction";
        h.w.parts().results.rename_category();
        QCOMPARE(h.warnings().back(), QString::fromUtf8("Category 1 is called \u201c"
                                                        "direction\u201d already: give each category a name of "
                                                        "its own."));
        QCOMPARE(h.w.parts().history.size(), steps + 2);
        // An empty name calls the category by its number again; cancelling changes nothing.
        h.pick = QString::fromUtf8("2 \u00B7 entitlement");
        h.typed = "";
        h.w.parts().results.rename_category();
        QCOMPARE(h.asked.back().label, QString::fromUtf8("New name of category 2, now \u201c"
                                                         "entitlement\u201d (leave it empty to call it 2 "
                                                         "again):"));
        QCOMPARE(h.cell(1, "Category"), QString("2"));
        h.typed.reset();
        h.w.parts().results.rename_category();
        QCOMPARE(h.w.parts().history.size(), steps + 3);

        // With every category in use there is none to take.
        for (int c = 2; c <= 9; ++c) QVERIFY(h.w.parts().results.name_category(c, QString("sense %1").arg(c)));
        h.w.parts().results.new_category();
        QCOMPARE(h.texts().back(),
                 QString("All nine categories are in use: rename one, or take its lines out of it first."));
    }

    void hidden_lines_leave_the_table_and_come_back() {
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        const QStringList all = lines(h);
        const size_t steps = h.w.parts().history.size();
        select(h, {1, 4});
        h.w.parts().results.hide_action()->trigger();
        QCOMPARE(h.w.parts().results.model().rowCount(), 5);
        QCOMPARE(lines(h), QStringList({all[0], all[2], all[3], all[5], all[6]}));
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("5 rows"));
        QVERIFY(h.w.parts().results.show_hidden_action()->isEnabled());
        QCOMPARE(h.w.parts().history.size(), steps + 1);

        // Back brings them back; so does "Show Hidden Lines", each in its place.
        h.w.back();
        QCOMPARE(lines(h), all);
        QVERIFY(!h.w.parts().results.show_hidden_action()->isEnabled());
        select(h, {1, 4});
        h.w.parts().results.hide_lines();
        h.w.parts().results.show_hidden_action()->trigger();
        QCOMPARE(lines(h), all);
        QCOMPARE(h.w.parts().history.size(), steps + 2);

        // In a sorted table the order stays shown, and hidden lines come back sorted in among the others.
        h.w.parts().results.view()->sortByColumn(h.column("Right Context"), Qt::DescendingOrder);
        const QStringList sorted = lines(h);
        select(h, {0, 2});
        h.w.parts().results.hide_lines();
        QCOMPARE(h.w.parts().results.view()->horizontalHeader()->sortIndicatorSection(), h.column("Right Context"));
        h.w.parts().results.show_hidden_lines();
        QCOMPARE(lines(h), sorted);

        // A filter leaves out the hidden lines it would not keep; Reset shows every line.
        select(h, {0, 1});
        const QStringList hidden = {lines(h)[0], lines(h)[1]};
        h.w.parts().results.hide_lines();
        h.w.parts().results.filter_box()->setText(hidden[0].section(' ', 0, 0));  // the file of the first
        h.w.apply_filter();
        const int shown = h.w.parts().results.model().rowCount();
        h.w.parts().results.show_hidden_lines();
        QVERIFY(h.w.parts().results.model().rowCount() > shown);
        QVERIFY(lines(h).contains(hidden[0]));
        h.w.reset_filter();
        QCOMPARE(h.w.parts().results.model().rowCount(), 7);
        QVERIFY(!h.w.parts().results.show_hidden_action()->isEnabled());
    }

    void the_category_sorts_and_filters_like_any_column() {
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        h.w.parts().results.name_category(1, "direction");
        h.w.parts().results.name_category(2, "Correct");
        h.w.parts().results.name_category(3, "entitlement");
        select(h, {0});
        h.w.parts().results.categorise(1);
        select(h, {1});
        h.w.parts().results.categorise(3);
        select(h, {2, 6});
        h.w.parts().results.categorise(2);
        const int category = h.column("Category");
        QCOMPARE(category, 6);
        h.w.parts().results.view()->sortByColumn(category, Qt::AscendingOrder);
        QCOMPARE(column(h, "Category"), QStringList({"", "", "", "Correct", "Correct", "direction", "entitlement"}));
        QCOMPARE(column(h, "Rank"), QStringList({"4", "5", "6", "3", "7", "1", "2"}));
        h.w.parts().results.view()->sortByColumn(category, Qt::DescendingOrder);
        QCOMPARE(column(h, "Rank"), QStringList({"2", "1", "3", "7", "4", "5", "6"}));

        // A categorised line keeps its category in every order.
        QCOMPARE(h.cell(0, "Category"), QString("entitlement"));
        h.w.parts().results.view()->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(column(h, "Category"), QStringList({"direction", "entitlement", "Correct", "", "", "", "Correct"}));

        // The filter reads the column: the lines of one category, or every line without one.
        h.w.parts().results.filter_box()->setText("\\tCorrect$");
        h.w.apply_filter();
        QCOMPARE(column(h, "Rank"), QStringList({"3", "7"}));
        QCOMPARE(counts(h), QString("2 lines in 1 category; 0 without a category"));
        h.w.reset_filter();
        h.w.parts().results.filter_box()->setText("\\t$");
        h.w.apply_filter();
        QCOMPARE(column(h, "Rank"), QStringList({"4", "5", "6"}));
    }

    void back_undoes_each_categorising_step_and_shares_what_did_not_change() {
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        const size_t steps = h.w.parts().history.size();
        std::vector<QStringList> states = {column(h, "Category")};
        const auto step = [&](const std::function<void()>& what) {
            what();
            states.push_back(column(h, "Category"));
        };
        step([&] { select(h, {0}), h.w.parts().results.categorise(1); });
        step([&] { select(h, {1, 2}), h.w.parts().results.categorise(2); });
        step([&] { h.w.parts().results.name_category(2, "entitlement"); });
        step([&] { select(h, {0}), h.w.parts().results.categorise(0); });
        step([&] { select(h, {3}), h.w.parts().results.hide_lines(); });
        QCOMPARE(h.w.parts().history.size(), steps + 5);
        QCOMPARE(states.back(), QStringList({"", "entitlement", "entitlement", "", "", ""}));
        // The hiding changed no category: its step shares the categories of the step before.
        QCOMPARE(h.w.parts().history.last().results.categories.get(), h.w.parts().results.categories().get());
        QVERIFY(h.w.parts().history.at(steps).results.categories != h.w.parts().results.categories());
        for (size_t i = states.size() - 1; i-- > 0;) {
            h.w.back();
            QCOMPARE(column(h, "Category"), states[i]);
        }
        QCOMPARE(h.headers(), CONCORDANCE);
        QCOMPARE(h.w.parts().history.size(), steps);
    }

    void categories_belong_to_lines_not_to_tables() {
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        select(h, {1});  // "the right to remain", in a.txt
        h.w.parts().results.categorise(4);
        select(h, {4});  // "the right answer", in b.txt
        h.w.parts().results.categorise(4);
        const QString line_2 = h.cell(1, "Right Context");

        // The same search again, and one with other settings that shares some of its lines.
        search(h, "right");
        QCOMPARE(column(h, "Category"), QStringList({"", "4", "", "", "4", "", ""}));
        h.w.parts().settings.number("span")->setValue(2);
        h.w.parts().settings.box("regex")->setChecked(true);
        search(h, "right|corner|answer");
        QCOMPARE(h.w.parts().results.model().rowCount(), 9);
        QStringList shared;
        for (int r = 0; r < 9; ++r)
            if (!h.cell(r, "Category").isEmpty())
                shared << h.cell(r, "Search Term") + " " + h.cell(r, "Right Context").trimmed();
        QCOMPARE(shared, QStringList({"right to remain", "right answer is"}));

        // Resampling keeps them, and so does a drill-down from a list into the lines of its word.
        h.typed = "1.0";
        h.w.resample();
        QCOMPARE(h.w.parts().results.model().rowCount(), 1);
        h.w.parts().settings.box("regex")->setChecked(false);
        h.w.parts().settings.number("span")->setValue(15);
        h.run("List");
        WAIT_JOB(h);
        const int right = h.row_with("Term", "right");
        QVERIFY(right >= 0);
        h.w.search_from_list(h.w.parts().results.model().index(right, h.column("Term")));
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.output().action, std::string("Search"));
        QCOMPARE(column(h, "Category"), QStringList({"", "4", "", "", "4", "", ""}));
        QCOMPARE(h.cell(1, "Right Context"), line_2);

        // A batch search over user items shows them on the lines it shares.
        h.w.parts().corpus.set_user_items({"the right", "right"});
        search(h, "");
        QCOMPARE(h.w.parts().results.model().rowCount(), 10);
        QCOMPARE(column(h, "Category").count("4"), 2);

        // Back over the runs comes to the table of before with its categories.
        h.w.back();
        QCOMPARE(column(h, "Category"), QStringList({"", "4", "", "", "4", "", ""}));
    }

    void the_chart_counts_lines_per_category() {
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        // Without categories a concordance has nothing to chart, as ever.
        h.w.chart();
        QCOMPARE(h.texts().back(), QString("The current table has no numeric columns."));
        h.w.parts().results.name_category(2, "entitlement");
        select(h, {0, 6});
        h.w.parts().results.categorise(1);
        select(h, {1, 3, 4});
        h.w.parts().results.categorise(2);
        // The chart counts the lines shown.
        h.w.parts().results.filter_box()->setText("a\\.txt");
        h.w.apply_filter();
        std::vector<BarShape> bars;
        std::optional<BarCaption> caption;
        QString note;
        QStringList buttons;
        h.inside = [&](QDialog& dialog) {
            if (auto* drawing = dialog.findChild<Bars*>()) {
                bars = bar_shapes(drawing->labels, drawing->values, 900);
                caption = drawing->caption;
            }
            for (auto* label : dialog.findChildren<QLabel*>()) note = label->text();
            buttons = harness::button_texts(dialog);
        };
        h.pick = "Lines per category";
        h.w.chart();
        QCOMPARE(h.asked[h.asked.size() - 2].offered, QStringList{"Lines per category"});
        QCOMPARE(h.titles().back(), QString("Lines per category"));
        QCOMPARE(bars.size(), size_t{2});
        QCOMPARE(bars[0].label, QString("1"));
        QCOMPARE(bars[0].value, QString("1"));
        QCOMPARE(bars[1].label, QString("entitlement"));
        QCOMPARE(bars[1].value, QString("1"));
        QCOMPARE(note, QString("2 lines in 2 categories; 1 without a category"));
        // Its picture says what it shows, as every chart's does, and the dialog closes by a button.
        QVERIFY(caption);
        QCOMPARE(caption->title, QString("Lines per category"));
        QCOMPARE(caption->labels, QString("Category"));
        QCOMPARE(caption->values, QString("Lines"));
        QCOMPARE(buttons, (QStringList{"Close", "Save PNG"}));
        QCOMPARE(h.w.parts().results.category_line()->toolTip(),
                 QString("1: 1\nentitlement: 1\nwithout a category: 1"));
    }

    void a_concordance_without_categories_shows_and_exports_as_today() {
        QTemporaryDir dir;
        Harness h;
        harness::load(h.w, senses());
        search(h, "right");
        QCOMPARE(h.headers(), CONCORDANCE);
        QCOMPARE(h.w.parts().results.model().columnCount(), 6);
        // The export is the engine's own table, byte for byte.
        tess::AnalysisSettings cfg = h.w.cfg();
        const tess::ResultTable engine = tess::analyze("Search", h.w.parts().corpus.texts(), {}, cfg);
        const QString expected = dir.filePath("engine.csv");
        tess::export_csv(expected.toStdString(), engine.headers, engine.rows);
        h.save_as = dir.filePath("before.csv");
        h.w.export_results();
        QCOMPARE(harness::read_file(h.save_as), harness::read_file(expected));
        // A table whose categories were all taken out again exports the same bytes.
        select(h, {2});
        h.w.parts().results.categorise(5);
        h.save_as = dir.filePath("with.csv");
        h.w.export_results();
        QVERIFY(harness::read_file(h.save_as).contains(",File,Category\r\n"));
        QVERIFY(harness::read_file(h.save_as).contains(",a.txt,5\r\n"));
        select(h, {2});
        h.w.parts().results.categorise(0);
        h.save_as = dir.filePath("after.csv");
        h.w.export_results();
        QCOMPARE(harness::read_file(h.save_as), harness::read_file(expected));
        // Copy carries the column while it shows.
        select(h, {2});
        h.w.parts().results.categorise(5);
        select(h, {2});
        h.w.copy_rows();
        QVERIFY(QApplication::clipboard()->text().startsWith(CATEGORISED.join('\t') + "\n"));
        QVERIFY(QApplication::clipboard()->text().endsWith("\ta.txt\t5\n"));
    }

    void categories_are_saved_with_the_project_and_opened_again() {
        REQUIRE_CORPUS("inaugural.zip");
        QTemporaryDir dir;
        const QString path = dir.filePath("senses.tessarow");
        QStringList categorised;
        {
            Harness a;
            a.open({harness::corpus_path("inaugural.zip")});
            WAIT_JOB(a);
            search(a, "right");
            QVERIFY(a.w.parts().results.model().rowCount() > 100);
            a.w.parts().results.view()->sortByColumn(a.column("Right Context"), Qt::AscendingOrder);
            a.w.parts().results.name_category(1, "entitlement");
            a.w.parts().results.name_category(2, "correct");
            select(a, {0, 1, 2, 3, 4});
            a.w.parts().results.categorise(1);
            select(a, {10, 11});
            a.w.parts().results.categorise(2);
            select(a, {20});
            a.w.parts().results.categorise(9);
            for (int r = 0; r < a.w.parts().results.model().rowCount(); ++r)
                if (!a.cell(r, "Category").isEmpty())
                    categorised << a.cell(r, "File") + "|" + a.cell(r, "Left Context") + "|" + a.cell(r, "Category");
            QCOMPARE(categorised.size(), 8);
            a.save_as = path;
            a.w.save_project();
            WAIT_JOB(a);
            QVERIFY(a.warnings().isEmpty());
            QVERIFY(!a.w.isWindowModified());
            // A step after saving is an unsaved change to the project, and Back undoes it.
            select(a, {30});
            a.w.parts().results.categorise(3);
            QVERIFY(a.w.unsaved_project());
            QVERIFY(a.w.isWindowModified());
            a.answer = QMessageBox::Cancel;
            QVERIFY(!a.w.close());
            QCOMPARE(a.asked.back().label, QString("The project senses.tessarow has unsaved changes to its line "
                                                   "categories. Save them before closing?"));
            a.w.back();
            QVERIFY(!a.w.unsaved_project());
            a.answer = QMessageBox::Discard;
        }
        Harness b;
        b.open_as = path;
        b.w.open_project();
        WAIT_JOB(b);
        QVERIFY(b.warnings().isEmpty());
        QVERIFY(!b.w.isWindowModified());
        search(b, "right");
        QCOMPARE(b.headers(), CATEGORISED);
        QStringList reopened;
        for (int r = 0; r < b.w.parts().results.model().rowCount(); ++r)
            if (!b.cell(r, "Category").isEmpty())
                reopened << b.cell(r, "File") + "|" + b.cell(r, "Left Context") + "|" + b.cell(r, "Category");
        categorised.sort();
        reopened.sort();
        QCOMPARE(reopened, categorised);
        QCOMPARE(
            counts(b),
            QString("8 lines in 3 categories; %1 without a category").arg(b.w.parts().results.model().rowCount() - 8));
        // Back over the opening takes its categories away with its texts.
        b.w.back();
        b.w.back();
        QVERIFY(b.w.parts().results.categories()->empty());
    }

    void a_project_with_damaged_categories_opens_without_them_and_says_so() {
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.tessarow");
        const tess::Docs docs = senses();
        tess::save_project(path.toStdString(), docs, {},
                           tess::LineCategories().with_lines({{docs[1]->id(), 28, 33}}, 2));
        QByteArray bytes = harness::read_file(path);
        bytes.replace("[1, 28, 33, 2]", "[1, 28, 99, 2]");
        QVERIFY(harness::write_file(dir, "damaged.tessarow", bytes) == path);
        Harness h;
        h.open_as = path;
        h.w.open_project();
        WAIT_JOB(h);
        QCOMPARE(h.warnings(), QStringList{"The line categories of the corpus project " + path +
                                           " are damaged and were left out: entry 1 of \"lines\" lies outside its "
                                           "text."});
        QCOMPARE(harness::names(h.w.parts().corpus.texts()), QStringList({"a.txt", "b.txt"}));
        QVERIFY(h.w.parts().results.categories()->empty());
        QVERIFY(!h.w.isWindowModified());
        search(h, "right");
        QCOMPARE(h.headers(), CONCORDANCE);
    }
};

QTEST_MAIN(CategoriesTest)
#include "app_categories_test.moc"
