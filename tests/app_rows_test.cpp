// Row operations and detail views: filter, reset, resample, save, chart with its bar widget,
// copy, the detail dialog of a row and the user guide, driven through the window's commands with
// every dialog answered by the test.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <random>
#include <sstream>

#include "app/bars.h"
#include "app/chart_data.h"
#include "app/copy_text.h"
#include "app/detail_markup.h"
#include "app/export_forms.h"
#include "app/resample.h"
#include "app/row_filter.h"
#include "app/shell_constants.h"
#include "app/user_guide.h"
#include "app_harness.h"
#include "app/dispersion_plot.h"
#include "engine/analysis/analyze.h"
#include "engine/files/table_text.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"

using harness::Harness;
using tess::Cell;

namespace {

// The text is wrapped in std::string so that the cell holds its string alternative, which the
// tests read back with std::get<std::string>.
Cell txt(const char* s) { return Cell{std::string(s)}; }
// Taking an int64_t turns plain literals such as num(3) into the integer alternative of Cell.
// ranks() and other checks read rank cells with std::get<int64_t>, which throws if the cell holds
// a double.
Cell num(int64_t i) { return Cell{i}; }

// A small frequency list, as a finished "List" leaves it.
std::shared_ptr<tess::ResultTable> list_table() {
    // A new table is built on each call, so a test may add rows to its own copy or change them
    // without touching another test's data.
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", "Term", "Frequency", "Per Million Frequency", "Files"};
    // Expected results elsewhere rest on these values. Frequency falls as rank rises, so sorting
    // column 2 upwards gives ranks 5, 4, 3, 2, 1. Each term contains an e, but just "the" and
    // "people" end in one, and just "The Union" and "free nation" contain an n.
    t->rows = {{num(1), txt("the"), num(120), Cell{1200.5}, num(3)},
               {num(2), txt("The Union"), num(80), Cell{800.0}, num(3)},
               {num(3), txt("people"), num(41), Cell{410.25}, num(2)},
               {num(4), txt("free nation"), num(12), Cell{120.0}, num(1)},
               {num(5), txt("liberty"), num(7), Cell{70.0}, num(2)}};
    t->note = "Tokens: 100,000";
    return t;
}

void show(Window& w, std::shared_ptr<tess::ResultTable> table, const std::string& action) {
    // Texts and settings are left unset, so the output is a bare table with its action name. The
    // caller's pointer still refers to the same table, which lets a test check afterwards that the
    // window left its rows alone.
    w.parts().results.show_output({std::move(table), action});
}

QList<int64_t> ranks(Window& w) {
    QList<int64_t> out;
    // Reads the model's rows in the order they are shown, so one comparison checks both which rows
    // are there and how they are sorted. Column 0 must hold integers; any other cell type makes
    // std::get throw.
    for (const tess::RowRef& row : w.parts().results.model().rows()) out << std::get<int64_t>(row.cells()[0]);
    return out;
}

QString browser_text(QDialog& dialog) {
    auto* browser = dialog.findChild<QTextBrowser*>();
    // toRawText keeps the line separator that a <br> leaves, where toPlainText would turn it into
    // a line feed; the details test compares against QChar::LineSeparator. A dialog without a
    // browser gives a readable placeholder, so the comparison fails with a message instead of a
    // null pointer being followed.
    return browser ? browser->document()->toRawText() : QString("(no browser)");
}

// Texts whose lines differ in every column a sort or filter reads: capitals, line feeds inside
// contexts, letters beyond ASCII, a hit at a text's very start and end, two subcorpora, and file
// names alike in their first sixteen bytes (where a sort's prefix of the key does not decide).
tess::Docs line_texts() {
    // The names are the same up to "speeches from the " and first differ at the nineteenth byte.
    // The third text has no whole word "the", so a search for it must step over a document and
    // still number the later ones correctly.
    return {tess::make_document("speeches from the north.txt", "North",
                                "The river ran.\nThe road turned; the Hill stood over the town", "/n.txt"),
            tess::make_document("speeches from the south.txt", "South", "Über the sea, the ÉCOLE and THE quay met the",
                                "/a.txt"),
            tess::make_document("speeches from the east.txt", "North", "No hits here at all.", "/c.txt"),
            tess::make_document("speeches from the west.txt", "South", "the\n\nthe  the", "/d.txt")};
}

// Everything the table shows: each row's cells in every role the view asks for.
QStringList shown(Window& w) {
    QStringList out;
    for (int r = 0; r < w.parts().results.model().rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < w.parts().results.model().columnCount(); ++c) {
            const QModelIndex ix = w.parts().results.model().index(r, c);
            // One cell becomes "text|tooltip|alignment|colour". A role the model leaves unset
            // becomes an empty text, a 0 or the default colour, so a role set in one window and
            // not in the other shows up as a difference.
            cells << ix.data().toString() + "|" + ix.data(Qt::ToolTipRole).toString() + "|" +
                         QString::number(ix.data(Qt::TextAlignmentRole).toInt()) + "|" +
                         ix.data(Qt::ForegroundRole).value<QColor>().name();
        }
        // Cells are joined by tabs and each row becomes one list entry, so two tables can be
        // compared with a single QCOMPARE and a failure points to the first row that differs.
        out << cells.join("\t");
    }
    return out;
}

// One session over a concordance: every sort, filters chained over a sort, a sample, the export,
// a copy, the plot, the chart, a drill-down to the original context and Back; all that the user
// sees of it, in order.
QStringList session(Harness& h, std::shared_ptr<const tess::ResultTable> table, const tess::Docs& docs,
                    const tess::AnalysisSettings& cfg, const QString& export_to) {
    // Each step appends what it produced to this one list, with a word such as "filtered" before
    // it as a marker. Two sessions are equal only if each step agreed in the same order, so a step
    // added here is compared for both kinds of table at once.
    QStringList seen;
    // The copied Docs holds pointers, so the window shares the documents themselves with the
    // caller. A label changed on a document after the session is therefore visible to the window's
    // output too.
    h.w.parts().results.show_output({std::move(table), "Search", std::make_shared<const tess::Docs>(docs),
                                     std::make_shared<const tess::AnalysisSettings>(cfg)});
    seen << shown(h.w);
    for (int c = 0; c < h.w.parts().results.model().columnCount(); ++c)
        for (auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // The sorts run one after another on the same view, once upwards and once downwards
            // for each column, so the record also shows how rows with equal keys are arranged.
            h.w.parts().results.view()->sortByColumn(c, order);
            seen << "sorted by " + QString::number(c) << shown(h.w);
        }
    h.w.parts().results.view()->sortByColumn(1, Qt::AscendingOrder);  // the left context, word by word from the hit
    // Cells are joined by tabs before matching, so the tab demands that "the" stands at the end of
    // a cell that has another cell after it. A "the" in the middle of a context does not count.
    h.w.parts().results.filter_box()->setText("the\\t");
    h.w.apply_filter();
    seen << "filtered" << shown(h.w);
    // This filter works on the rows the last one left and drops those that mention "north". back()
    // then undoes just this step, so the rows recorded under "back" should be those of the first
    // filter.
    h.w.parts().results.filter_box()->setText("north");
    h.w.parts().results.exclude_box()->setChecked(true);
    h.w.apply_filter();
    seen << "excluded" << shown(h.w);
    h.w.parts().results.exclude_box()->setChecked(false);
    h.w.back();
    seen << "back" << shown(h.w);

    // A generator seeded with a fixed number draws the same positions in both sessions. The drawn
    // rows go into a separate Results model, so the window still shows its filtered rows and the
    // export and copy below cover those, not the sample.
    std::mt19937_64 random(11);
    Results drawn(h.w.parts().results.output().table, app::draw_rows(h.w.parts().results.model().rows(), 3, random));
    seen << "sample";
    for (const tess::RowRef& row : drawn.rows())
        for (const auto& cell : row.cells()) seen << QString::fromStdString(tess::cell_text(cell));

    // Each session writes to its own path, but what goes into the record is the file's content.
    // The path itself must stay out of the list, or two equal sessions would compare as different.
    h.save_as = export_to;
    h.w.export_results();
    seen << "export" << QString::fromUtf8(harness::read_file(h.save_as));
    seen << "copy" << app::tab_separated(h.w.parts().results.model().headers(), h.w.parts().results.model().rows());

    seen << "plot";
    // The callback answers 10 for each document, so it cannot be a source of difference between
    // the sessions. What is compared is the texts' names and the line, start and end of each mark.
    const auto texts = app::plot_texts(*h.w.parts().results.output().table, h.w.parts().results.model().rows(), docs,
                                       [](const tess::DocPtr&) { return 10; });
    for (const auto& t : texts) {
        seen << t.name + " " + QString::number(t.length);
        for (const auto& m : t.marks) seen << QString("%1 %2 %3").arg(m.line).arg(m.start).arg(m.end);
    }
    h.w.chart();
    // A concordance has no numeric column besides its rank, so the chart command answers with a
    // message, and that message is what gets recorded here.
    seen << "chart" << h.texts();

    seen << "drill-down";
    for (int row = 0; row < h.w.parts().results.model().rowCount(); ++row) {
        // The harness calls this function with each dialog that opens, while the dialog still
        // exists. Title and text have to be copied out here, since they can no longer be read once
        // context() has returned.
        h.inside = [&](QDialog& dialog) { seen << dialog.windowTitle() << browser_text(dialog); };
        h.w.context(h.w.parts().results.model().index(row, 2));
    }
    // The function stored in the harness refers to the local list `seen`. The harness outlives
    // this call, so leaving it set would let a later dialog write through a dangling reference.
    h.inside = nullptr;
    return seen;
}

// Four bytes are enough to recognise a PNG, whose signature begins with 0x89 and the letters PNG.
// The check works from the content, so it holds for a file without an extension too.
QByteArray read_all_magic(const QString& path) { return harness::read_file(path).left(4); }

// What the chart dialog showed.
struct ChartSeen {
    // These values are copied while the dialog is open and checked after chart() has returned,
    // when the dialog and its Bars widget can no longer be asked.
    QString title;
    std::vector<tess::Cell> labels, values;
    QSize minimum;
    bool save_button = false;
    std::optional<BarCaption> caption;
    bool closed_by_its_button = false;
};

// Whether anything but white is drawn in `area` of `image`.
bool inked(const QImage& image, const QRect& area) {
    // QRect's right() and bottom() are the last column and row inside the rectangle, hence the <=
    // in both loops: QRect(10, 4, 300, 22) covers x from 10 to 309 and y from 4 to 25. The area
    // must lie inside the image, because QImage has no valid pixel outside it.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (QColor(image.pixel(x, y)) != QColor(Qt::white)) return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name without that ending then runs once for each row, reading it with
// QFETCH; the names and types given to addColumn must match those fetches. The window tests build
// their own Harness, so no window state passes from one to the next. The clipboard belongs to the
// whole process, which is why the copy test clears it before each check.
class RowsTest : public QObject {
    Q_OBJECT
private slots:
    // --- Filter and reset ------------------------------------------------------------------------

    void filter_keeps_rows_whose_joined_text_matches_data() {
        // The expression is matched against a row's cells joined by tabs, rank first: row 3 reads
        // "3, people, 41, 410.25, 2" with a tab for each comma. `kept` lists the ranks expected to
        // remain, in shown order.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("exclude");
        QTest::addColumn<bool>("case_sensitive");
        QTest::addColumn<QList<int64_t>>("kept");
        QTest::newRow("empty keeps all") << "" << false << false << QList<int64_t>{1, 2, 3, 4, 5};
        QTest::newRow("empty excluded keeps none") << "" << true << false << QList<int64_t>{};
        QTest::newRow("rank one only") << "^1\\t" << false << false << QList<int64_t>{1};
        // Row 1 has its rank and 120, row 3 has 41 and 410.25, and row 4 has 12, 120.0 and its
        // file count. Rows 2 and 5 contain no digit 1 anywhere.
        QTest::newRow("the rank is part of the text") << "1" << false << false << QList<int64_t>{1, 3, 4};
        // Here C++ puts a real tab character into the expression, while the next case passes a
        // backslash and a t for the expression engine to read. Both have to match across the
        // border between two cells.
        QTest::newRow("a tab across two cells") << "people\t41" << false << false << QList<int64_t>{3};
        QTest::newRow("escaped tab across cells") << "nation\\t12" << false << false << QList<int64_t>{4};
        QTest::newRow("caseless") << "the" << false << false << QList<int64_t>{1, 2};
        QTest::newRow("case box checked") << "the" << false << true << QList<int64_t>{1};
        // An n occurs in "The Union" and in "free nation", so ranks 2 and 4 are dropped and the
        // others stay.
        QTest::newRow("exclude") << "n" << true << false << QList<int64_t>{1, 3, 5};
        // The real 800 takes part in the match as "800.0", the way the table displays it. A filter
        // written from what is on screen would miss the row if the value were joined as "800".
        QTest::newRow("a real in its shown form") << "800\\.0\\t" << false << false << QList<int64_t>{2};
    }
    void filter_keeps_rows_whose_joined_text_matches() {
        QFETCH(QString, expression);
        QFETCH(bool, exclude);
        QFETCH(bool, case_sensitive);
        QFETCH(QList<int64_t>, kept);
        Harness h;
        show(h.w, list_table(), "List");
        h.w.parts().results.filter_box()->setText(expression);
        h.w.parts().results.exclude_box()->setChecked(exclude);
        // The case box belongs to the search settings and not to the results view, yet the filter
        // obeys it as well. It has to be set before apply_filter() is called.
        h.w.parts().settings.box("case")->setChecked(case_sensitive);
        h.w.apply_filter();
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(ranks(h.w), kept);
        // The line uses the plural for any number, so a single remaining row reads "1 rows".
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("%1 rows").arg(kept.size()));
    }

    void filters_chain_over_sorted_rows_and_reset_brings_all_back() {
        Harness h;
        auto table = list_table();
        show(h.w, table, "List");
        h.w.parts().results.view()->sortByColumn(2, Qt::AscendingOrder);  // by frequency: 5, 4, 3, 2, 1
        h.w.parts().results.filter_box()->setText("e");
        h.w.apply_filter();
        QCOMPARE(ranks(h.w), (QList<int64_t>{5, 4, 3, 2, 1}));  // every term has an e; the order stays
        // A filter keeps the order of the rows but clears the header's sort mark, so the section
        // reads -1 even though the rows are still in order of frequency.
        QCOMPARE(h.w.parts().results.view()->horizontalHeader()->sortIndicatorSection(), -1);
        // The rank comes first in the joined text, so this drops rank 5 alone. From here on each
        // result must be a subset of the one before in the same order: 4, 3, 2, 1 and then 3, 2.
        h.w.parts().results.filter_box()->setText("^[1-4]\\t");
        h.w.apply_filter();
        QCOMPARE(ranks(h.w), (QList<int64_t>{4, 3, 2, 1}));
        h.w.parts().results.filter_box()->setText("people|Union");
        h.w.apply_filter();
        QCOMPARE(ranks(h.w), (QList<int64_t>{3, 2}));
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("2 rows"));

        // Sorting the two remaining rows first makes sure that Reset restores the order of the
        // table as well as its rows, and clears the sort mark this call has just set.
        h.w.parts().results.view()->sortByColumn(1, Qt::DescendingOrder);
        h.w.reset_filter();
        QCOMPARE(ranks(h.w), (QList<int64_t>{1, 2, 3, 4, 5}));
        QCOMPARE(h.w.parts().results.view()->horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("5 rows"));
        QCOMPARE(h.w.parts().results.note_line()->text(), QString("Tokens: 100,000"));
        // The output itself never changed order or size.
        QCOMPARE(table->rows.size(), size_t{5});
        QCOMPARE(std::get<int64_t>(table->rows[0][0]), int64_t{1});
    }

    void a_bad_filter_is_a_warning_and_keeps_the_rows_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("start");
        // The bracket is never closed, so this expression fails before any row is looked at. The
        // other case compiles and fails only while it is matching a row.
        QTest::newRow("does not compile") << "(free"
                                          << "";
        QTest::newRow("exceeds the match limit") << "(a+)+$"
                                                 << "";
    }
    void a_bad_filter_is_a_warning_and_keeps_the_rows() {
        QFETCH(QString, expression);
        Harness h;
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Term"};
        // Forty a's and then a b give (a+)+$ an exponential number of ways to split the run, none
        // of which reaches the end of the text. The matcher therefore runs into its limit instead
        // of giving an answer.
        t->rows = {{num(1), Cell{std::string(40, 'a') + "b"}}, {num(2), txt("free")}};
        show(h.w, t, "List");
        // Sorting downwards puts rank 2 first, so a filter that failed but still put the table's
        // own order back would be noticed below.
        h.w.parts().results.view()->sortByColumn(0, Qt::DescendingOrder);
        h.w.parts().results.filter_box()->setText(expression);
        h.w.apply_filter();
        QCOMPARE(h.warnings().size(), 1);
        QVERIFY(h.warnings()[0].endsWith('.'));
        QCOMPARE(ranks(h.w), (QList<int64_t>{2, 1}));  // as shown, sort included
        // A filter that succeeds sets this to -1. Staying at 0 shows that the failed one changed
        // nothing, not even the header.
        QCOMPARE(h.w.parts().results.view()->horizontalHeader()->sortIndicatorSection(), 0);
    }

    void a_big_table_is_filtered_in_parts_and_joined_in_order() {
        tess::ResultTable t;
        const int64_t count = 250'001;
        // The terms repeat from w0 to w999, so the matches are spread evenly over the table and
        // each part of a divided run has some. The term is the last cell, which lets the
        // expression end in $ and accept w70 to w79 but not w700.
        for (int64_t i = 0; i < count; ++i) t.rows.push_back({num(i + 1), Cell{"w" + std::to_string(i % 1000)}});
        const auto rows = all_rows(t);
        const auto kept = app::filtered_rows(rows, *tess::rx("\\tw7[0-9]$"), false);
        // Ten matches in each thousand make 2,500. The odd last row, i = 250,000, holds w0 and
        // adds nothing, so the integer division 250,001 / 100 gives the exact count.
        QCOMPARE(kept.size(), size_t(count / 100));  // w70 to w79 in every thousand
        // Strictly rising references prove two things at once: the parts were joined in table
        // order, and no row was taken twice where two parts meet.
        for (size_t i = 1; i < kept.size(); ++i) QVERIFY(kept[i - 1] < kept[i]);
        // The excluded rows are the exact complement: 250,001 - 2,500 = 247,501. No row may fall
        // out of both results.
        QCOMPARE(app::filtered_rows(rows, *tess::rx("\\tw7[0-9]$"), true).size(), size_t(count - count / 100));
        // A row far into the table that exceeds the expression's limits fails the whole filter.
        t.rows[240'000][1] = Cell{std::string(40, 'a') + "b"};
        // The row at index 240,000 lies deep in the table, so an error met there must reach the
        // caller as tess::Error and may not be lost or shorten the result.
        QVERIFY_THROWS_EXCEPTION(tess::Error, app::filtered_rows(all_rows(t), *tess::rx("(a+)+$"), false));
    }

    void without_an_output_filter_reset_and_resample_do_nothing() {
        Harness h;
        // An answer is ready in case the command asks. If resample() opened its dialog without a
        // table, `asked` would no longer be empty and the check below would fail.
        h.typed = "2";
        h.w.parts().results.filter_box()->setText("x");
        h.w.apply_filter();
        h.w.reset_filter();
        h.w.resample();
        QVERIFY(h.asked.empty());
        QVERIFY(h.messages.empty());
        QVERIFY(h.w.parts().history.empty());
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("Ready"));
    }

    // Save, Chart, Filter and Resample are offered exactly when they can work, and follow the tables
    // as they come and go; the command itself still answers whatever reaches it without a table.
    void row_commands_are_offered_only_when_they_can_work() {
        Harness h;
        ResultsView& results = h.w.parts().results;
        struct Offered {
            bool save, chart, filter, resample;
        };
        // Reads the four buttons and compares them with what the step expects. QVERIFY2 leaves
        // just this lambda when it fails, so the failure is recorded and named by its step, but
        // the test goes on to the following steps.
        const auto check = [&](const char* step, Offered expected) {
            const Offered seen{results.save_button()->isEnabled(), results.chart_button()->isEnabled(),
                               results.filter_button()->isEnabled(), results.resample_button()->isEnabled()};
            const auto says = [](const Offered& o) {
                return QString("save %1, chart %2, filter %3, resample %4")
                    .arg(o.save)
                    .arg(o.chart)
                    .arg(o.filter)
                    .arg(o.resample);
            };
            QVERIFY2(seen.save == expected.save && seen.chart == expected.chart && seen.filter == expected.filter &&
                         seen.resample == expected.resample,
                     qPrintable(QString("%1: %2, expected %3").arg(step, says(seen), says(expected))));
        };
        const Offered none{false, false, false, false}, all{true, true, true, true};
        check("an empty window", none);
        // The commands are called directly here, past their disabled buttons, as a shortcut or
        // other caller might do. Each has to answer with its message and must not act on a missing
        // table.
        h.w.export_results();
        h.w.chart();
        QCOMPARE(h.texts(), (QStringList{"Run an analysis first.", "Run an analysis first."}));

        harness::load(h.w, harness::small_corpus());
        check("texts without a table", none);
        h.run("List");
        WAIT_JOB(h);
        check("a list", all);
        // With no row left there is nothing to save, chart, filter or resample, so the four
        // buttons go off although an output still exists. Reset works all the same and brings the
        // list back.
        results.filter_box()->setText("^no such row$");
        h.w.apply_filter();
        QCOMPARE(results.model().rowCount(), 0);
        check("a filter that keeps no row", none);
        h.w.reset_filter();
        check("Reset Results", all);
        // The reset is a step of its own. The first Back undoes it and lands on the filter without
        // rows, and the second undoes that filter and shows the whole list.
        h.w.back();
        check("Back to the filter that kept no row", none);
        h.w.back();
        check("Back to the whole list", all);

        h.run("Search", "cat");
        WAIT_JOB(h);
        QVERIFY(results.model().rowCount() > 0);
        check("a concordance, which has no numeric column", {true, false, true, true});
        // The line is selected first and then put into category 1. Chart was off for this
        // concordance a moment ago and is offered from here on.
        results.view()->selectRow(0);
        results.categorise(1);
        check("a concordance with a line in a category", all);

        // Removing the texts takes the table away with them, and one Back has to restore both,
        // including the category that makes Chart available.
        h.w.select_docs(true);
        h.w.remove_docs();
        check("every text removed", none);
        h.w.back();
        check("Back to the texts and the concordance", all);
        // The two messages are those provoked at the start. Nothing done since then may have
        // opened another.
        QVERIFY2(h.texts().size() == 2, qPrintable(h.texts().join(" | ")));
    }

    // --- Resample ------------------------------------------------------------------------------

    void sample_size_reads_counts_fractions_and_refusals_data() {
        QTest::addColumn<QString>("text");
        // `total` is the number of rows on show, which a fraction is taken of and a count may not
        // exceed.
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("count");  // 0: refused
        QTest::addColumn<QString>("refusal");
        const QString positive = "Enter a positive row count or fraction.";
        const QString integer = "A row count must be an integer; fractions must be below 1.";
        // Half of 5 is 2.5, which goes up to 3. A tenth of 3, in the next case, is 0.3 and would
        // come to 0, so the result is raised to 1: an accepted fraction never gives an empty
        // sample.
        QTest::newRow("half of five rounds up") << "0.5" << 5LL << 3LL << "";
        QTest::newRow("a tenth of three is at least one") << "0.1" << 3LL << 1LL << "";
        QTest::newRow("one is a count") << "1" << 5LL << 1LL << "";
        // The value decides and not the way it is written: 1.0 equals 1, so it asks for one row
        // and not for the whole table. Fractions have to lie below 1.
        QTest::newRow("one point zero is a count") << "1.0" << 5LL << 1LL << "";
        QTest::newRow("all") << "5" << 5LL << 5LL << "";
        QTest::newRow("white space, sign and exponent") << " +2e0\t" << 5LL << 2LL << "";
        QTest::newRow("exponent") << "2e1" << 100LL << 20LL << "";
        // 0.99999 of 3 is 2.99997, which comes to 3. A fraction may end up as the whole table but
        // not beyond it.
        QTest::newRow("a fraction just below one") << "0.99999" << 3LL << 3LL << "";
        QTest::newRow("fraction") << "0.25" << 1000LL << 250LL << "";
        QTest::newRow("not integral") << "2.5" << 5LL << 0LL << integer;
        QTest::newRow("zero") << "0" << 5LL << 0LL << positive;
        QTest::newRow("negative") << "-3" << 5LL << 0LL << positive;
        QTest::newRow("not a number") << "nan" << 5LL << 0LL << positive;
        QTest::newRow("infinity") << "inf" << 5LL << 0LL << positive;
        QTest::newRow("minus infinity") << "-Infinity" << 5LL << 0LL << positive;
        // The text is a well-formed number that overflows to infinity, so it is answered like
        // "inf" and not like a word. In the next case 1e-999 underflows to 0 and is answered like
        // zero.
        QTest::newRow("beyond a double") << "1e999" << 5LL << 0LL << positive;
        QTest::newRow("below a double") << "1e-999" << 5LL << 0LL << positive;
        QTest::newRow("more than shown") << "10" << 3LL << 0LL << "Only 3 rows are available.";
        QTest::newRow("thousands in the refusal") << "2000" << 1500LL << 0LL << "Only 1,500 rows are available.";
        // 1e300 is finite and whole, so just the comparison with the total can refuse it. That
        // comparison has to come before any conversion to a 64-bit integer, which cannot hold such
        // a value.
        QTest::newRow("a huge count") << "1e300" << 1500LL << 0LL << "Only 1,500 rows are available.";
        QTest::newRow("a word") << "ten" << 5LL << 0LL
                                << "\"ten\" is not a number; enter a row count such as 50 or a fraction such as 0.2.";
        // Group separators are not accepted on input, although the refusals themselves print
        // counts with them, as in "Only 1,500 rows are available."
        QTest::newRow("a comma")
            << "1,000" << 5000LL << 0LL
            << "\"1,000\" is not a number; enter a row count such as 50 or a fraction such as 0.2.";
        QTest::newRow("two signs")
            << "+-2" << 5LL << 0LL
            << "\"+-2\" is not a number; enter a row count such as 50 or a fraction such as 0.2.";
        QTest::newRow("nothing") << "  " << 5LL << 0LL
                                 << "\"\" is not a number; enter a row count such as 50 or a fraction such as 0.2.";
    }
    void sample_size_reads_counts_fractions_and_refusals() {
        QFETCH(QString, text);
        QFETCH(qint64, total);
        QFETCH(qint64, count);
        QFETCH(QString, refusal);
        const app::SampleSize size = app::sample_size(text, total);
        QCOMPARE(size.refusal, refusal);
        // The count means something only when there is no refusal; the 0 in the refused cases is a
        // filler and is not compared.
        if (refusal.isEmpty()) QCOMPARE(size.count, count);
    }

    void any_typed_text_gives_a_count_within_the_table_or_a_sentence() {
        // Texts built from the pieces numbers are made of, and bytes that are none of them.
        const QStringList pieces = {"0",
                                    "1",
                                    "9",
                                    ".",
                                    "e",
                                    "E",
                                    "-",
                                    "+",
                                    " ",
                                    "\t",
                                    "inf",
                                    "nan",
                                    "x",
                                    ",",
                                    QString::fromUtf8("\u00A0"),
                                    QString::fromUtf8("\u0661"),
                                    "(",
                                    "1e308",
                                    "0x1"};
        // The seed is fixed and the sequence of mt19937_64 is laid down by the standard, so a
        // failing text turns up again at the same trial. The messages below print that text.
        std::mt19937_64 random(11);
        for (int trial = 0; trial < 20000; ++trial) {
            QString text;
            // Between 0 and 6 pieces are joined, so the texts range from nothing at all to things
            // like "-1e3081".
            for (int n = int(random() % 7); n > 0; --n) text += pieces[int(random() % pieces.size())];
            // The total runs from 0 to 1999. With a total of 0 no count can satisfy the check
            // below, so any text whatever has to be refused then.
            const auto total = int64_t(random() % 2000);
            const app::SampleSize size = app::sample_size(text, total);
            if (size.refusal.isEmpty()) {
                QVERIFY2(size.count >= 1 && size.count <= total, qPrintable(text));
            } else {
                QVERIFY2(size.refusal.endsWith('.'), qPrintable(text));
            }
        }
    }

    void draws_are_uniform_without_replacement_in_drawn_order() {
        tess::ResultTable t;
        for (int64_t i = 0; i < 4; ++i) t.rows.push_back({num(i)});
        const auto rows = all_rows(t);
        std::mt19937_64 random(2024);
        std::vector<int> first(4, 0);
        bool some_out_of_table_order = false;
        // Each trial draws 3 of 4 rows. The set shows that no row came twice, and the first row
        // drawn is counted to see that each row leads equally often.
        for (int trial = 0; trial < 40000; ++trial) {
            const auto drawn = app::draw_rows(rows, 3, random);
            QCOMPARE(drawn.size(), size_t{3});
            std::set<tess::RowRef> distinct(drawn.begin(), drawn.end());
            QCOMPARE(distinct.size(), size_t{3});
            // Drawn fairly, each row comes first in a quarter of the trials. A draw returned in
            // table order would put row 0 first whenever it was drawn, about 30,000 times, and row
            // 3 never.
            ++first[size_t(std::get<int64_t>(drawn[0].cells()[0]))];
            some_out_of_table_order |= !std::is_sorted(drawn.begin(), drawn.end());
        }
        QVERIFY(some_out_of_table_order);
        // The standard deviation of each count is about 87 (the root of 40,000 x 0.25 x 0.75), so
        // a margin of 500 is wide enough for a fair draw and still exposes a real bias.
        for (int f : first) QVERIFY2(f > 9500 && f < 10500, qPrintable(QString::number(f)));  // 10,000 expected
    }

    void resample_in_the_window() {
        Harness h;
        auto table = list_table();
        show(h.w, table, "List");
        // Half of the five rows is 2.5, which rounds up, so three rows are expected below.
        h.typed = "0.5";
        h.w.resample();
        QCOMPARE(h.asked.size(), size_t{1});
        QCOMPARE(h.asked[0].title, QString("Resample"));
        QCOMPARE(h.asked[0].label, QString("Enter a row count, or a fraction between 0 and 1 (0.2 = 20%):"));
        QCOMPARE(h.w.parts().results.model().rows().size(), size_t{3});
        QCOMPARE(h.w.parts().results.count_line()->text(), QString("3 rows"));
        const std::set<tess::RowRef> drawn(h.w.parts().results.model().rows().begin(),
                                           h.w.parts().results.model().rows().end());
        QCOMPARE(drawn.size(), size_t{3});
        // The drawn rows point into the table's own storage, from its first row to its last. This
        // shows that a sample refers to the rows of the output and does not hold copies of them.
        for (const auto& row : drawn)
            QVERIFY(row.held_row() >= &table->rows.front() && row.held_row() <= &table->rows.back());

        // A second resample draws from what is shown.
        h.typed = "3";
        // Asking for 3 of the 3 rows on show must return the same set, in whatever order. Drawn
        // from the full table instead, the set would agree in just one of the ten possible choices
        // of 3 from 5.
        h.w.resample();
        QCOMPARE(std::set<tess::RowRef>(h.w.parts().results.model().rows().begin(),
                                        h.w.parts().results.model().rows().end()),
                 drawn);

        // Refusals are warnings and keep the rows; a cancelled dialog does nothing.
        const auto shown = h.w.parts().results.model().rows();
        // Three rows are on show by now, so even the modest count 4 is too many. Each entry
        // reaches a refusal, and the rows must still be the ones remembered in `shown`.
        for (const char* refused : {"4", "2.5", "0", "-3", "nan", "inf", "abc"}) {
            h.typed = QString(refused);
            h.w.resample();
        }
        QCOMPARE(
            h.warnings(),
            (QStringList{"Only 3 rows are available.", "A row count must be an integer; fractions must be below 1.",
                         "Enter a positive row count or fraction.", "Enter a positive row count or fraction.",
                         "Enter a positive row count or fraction.", "Enter a positive row count or fraction.",
                         "\"abc\" is not a number; enter a row count such as 50 or a fraction such as 0.2."}));
        // An empty optional is how the harness answers a dialog that was cancelled, which is
        // different from an answer that cannot be read.
        h.typed.reset();
        h.w.resample();
        QCOMPARE(h.w.parts().results.model().rows(), shown);

        // An empty table asks nothing.
        h.w.parts().results.filter_box()->setText("nothing matches this");
        h.w.apply_filter();
        const size_t asked = h.asked.size();
        h.w.resample();
        QCOMPARE(h.asked.size(), asked);
    }

    // A job that finishes while the dialog of a row operation is open brings a new table: the
    // operation keeps to the table it was asked about. Resample draws from rows that are gone, so
    // it does nothing; Save writes, and Chart draws, the table the dialog was opened over.
    void a_job_that_ends_while_a_dialog_is_open_brings_its_own_table_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("resample") << "resample";
        QTest::newRow("save") << "save";
        QTest::newRow("chart") << "chart";
    }
    void a_job_that_ends_while_a_dialog_is_open_brings_its_own_table() {
        QFETCH(QString, operation);
        QTemporaryDir dir;
        Harness h;
        harness::load(h.w, harness::small_corpus());
        auto collocates = std::make_shared<tess::ResultTable>();
        collocates->headers = {"Rank", "Collocate", "MI"};
        collocates->rows = {{num(1), txt("mat"), Cell{3.5}}, {num(2), txt("dog"), Cell{1.25}}};
        show(h.w, collocates, "Collocation");
        h.run("List");  // a list over the texts, taken up while the dialog is open
        QVERIFY(h.w.parts().jobs.busy());
        // Ends the job from inside the dialog's own callback. qWait runs the event loop, so the
        // job's result is delivered while the row operation is still waiting for its answer. The
        // wait is limited; if the job is still busy when it runs out, the check on jobs.busy()
        // further down fails.
        const auto job_ends = [&h] {
            QElapsedTimer waited;
            waited.start();
            while (h.w.parts().jobs.busy() && waited.elapsed() < harness::WAIT_MS) QTest::qWait(10);
        };
        // Counted once the list has been started, so the later comparison shows whether the
        // resample added a step to the history.
        const size_t steps = h.w.parts().history.size();
        if (operation == "resample") {
            h.w.dialogs.ask_text = [&](const QString&, const QString&) {
                job_ends();
                // One row is a valid request for the old table as for the new, so if nothing is
                // drawn, the changed table is the reason and not a refused count.
                return std::optional<QString>("1");
            };
            h.w.resample();
            QCOMPARE(h.w.parts().history.size(), steps);
        } else if (operation == "save") {
            const QString path = dir.filePath("out.csv");
            QString proposed;
            h.w.dialogs.save_as = [&](const QString&, const QString& offered, const QStringList& filters) {
                // The name is proposed before the job ends, and so comes from the table the dialog
                // was opened over. The file written afterwards has to agree with it.
                proposed = offered;
                job_ends();
                return SaveChoice{path, filters.value(0)};
            };
            h.w.export_results();
            QCOMPARE(proposed, QString("Collocation.csv"));
            // Splitting at CR LF leaves the byte order mark attached to the first line, which is
            // why the expected header begins with it.
            const QStringList lines = QString::fromUtf8(harness::read_file(path)).split("\r\n", Qt::SkipEmptyParts);
            QCOMPARE(lines,
                     (QStringList{QString::fromUtf8("\xEF\xBB\xBFRank,Collocate,MI"), "1,mat,3.5", "2,dog,1.25"}));
            QCOMPARE(h.w.parts().frame.status->text(), "Exported 2 rows: " + path);
        } else {
            QStringList labels;
            h.w.dialogs.ask_item = [&](const QString&, const QString&, const QStringList& items) {
                job_ends();
                // MI is the one numeric column of the old table apart from the rank, so the first
                // item picks it. The bars then read mat (3.5) and dog (1.25), highest first.
                return std::optional<QString>(items.value(0));
            };
            h.inside = [&](QDialog& dialog) {
                const Bars* bars = dialog.findChild<Bars*>();
                QVERIFY(bars);
                for (const auto& label : bars->labels) labels << QString::fromStdString(tess::cell_text(label));
            };
            h.w.chart();
            QCOMPARE(labels, (QStringList{"mat", "dog"}));
        }
        QVERIFY(!h.w.parts().jobs.busy());
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        // The new table is shown whole, as the job left it.
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("List"));
        QCOMPARE(h.w.parts().results.model().rows().size(), tess::row_count(*h.w.parts().results.output().table));
    }

    // --- Save ------------------------------------------------------------------------------------

    void save_writes_exactly_the_shown_rows_in_the_shown_order() {
        QTemporaryDir dir;
        Harness h;
        show(h.w, list_table(), "List");
        // The tab ties the e to the end of a term, which keeps "the" and "people". Sorting by
        // frequency then puts 41 before 120, so the file lists rank 3 ahead of rank 1 and differs
        // from the table in both content and order.
        h.w.parts().results.filter_box()->setText("e\\t");  // terms ending in e
        h.w.apply_filter();
        h.w.parts().results.view()->sortByColumn(2, Qt::AscendingOrder);
        h.save_as = dir.filePath("shown rows.csv");
        h.w.export_results();
        QCOMPARE(h.asked.back().title, QString("Export All Filtered Results"));
        // The harness records the offered file forms as one string joined by ";;", the separator
        // Qt uses between the name filters of a file dialog.
        QCOMPARE(h.asked.back().label, QString("UTF-8 CSV (*.csv);;CSV with cells exactly as shown (*.csv);;"
                                               "Tab-separated text (*.tsv *.txt)"));
        QCOMPARE(h.asked.back().offered, QStringList{"List.csv"});
        QCOMPARE(harness::read_file(h.save_as),
                 QByteArray("\xEF\xBB\xBFRank,Term,Frequency,Per Million Frequency,Files\r\n"
                            "3,people,41,410.25,2\r\n"
                            "1,the,120,1200.5,3\r\n"));
        QCOMPARE(h.w.parts().frame.status->text(), "Exported 2 rows: " + h.save_as);
        QVERIFY(h.messages.empty());
    }

    // Each form Save offers, byte for byte, over cells that a spreadsheet would take as formulas
    // and cells that hold the separators and line breaks of each form. The two forms for scripts
    // are those tessarow-cli prints.
    void save_writes_each_form_it_offers_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("bytes");
        // Text that begins like a formula gets an apostrophe in front, while the numeric cell -3
        // stays bare although it begins with a minus sign. Quotes are doubled, and cells with a
        // comma, quote or line break are enclosed in quotes.
        QTest::newRow("spreadsheet") << "UTF-8 CSV (*.csv)"
                                     << QByteArray(
                                            "\xEF\xBB\xBFRank,Term,Frequency\r\n"
                                            "1,'=SUM(A1),-3\r\n"
                                            "2,\"a, \"\"b\"\"\",7\r\n"
                                            "3,\"line\nbreak\ttab\",2.5\r\n");
        // This form differs from the one above in two ways: there is no byte order mark and no
        // apostrophe before =SUM(A1). Quoting and line ends are the same.
        QTest::newRow("exactly as shown") << "CSV with cells exactly as shown (*.csv)"
                                          << QByteArray(
                                                 "Rank,Term,Frequency\r\n"
                                                 "1,=SUM(A1),-3\r\n"
                                                 "2,\"a, \"\"b\"\"\",7\r\n"
                                                 "3,\"line\nbreak\ttab\",2.5\r\n");
        // Here nothing is quoted. A tab or line feed inside a cell becomes a space, which keeps
        // each row on one line with a fixed number of columns, and lines end in a bare LF.
        QTest::newRow("tab-separated") << "Tab-separated text (*.tsv *.txt)"
                                       << QByteArray(
                                              "Rank\tTerm\tFrequency\n"
                                              "1\t=SUM(A1)\t-3\n"
                                              "2\ta, \"b\"\t7\n"
                                              "3\tline break tab\t2.5\n");
    }
    void save_writes_each_form_it_offers() {
        QFETCH(QString, form);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        Harness h;
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Term", "Frequency"};
        t->rows = {{num(1), txt("=SUM(A1)"), num(-3)},
                   {num(2), txt("a, \"b\""), num(7)},
                   {num(3), txt("line\nbreak\ttab"), Cell{2.5}}};
        show(h.w, t, "List");
        // The name has no extension, so the chosen form alone decides what is written, and the
        // file appears under exactly this name.
        h.save_as = dir.filePath("table");
        h.save_form = form;
        h.w.export_results();
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(harness::read_file(h.save_as), bytes);
        QCOMPARE(h.w.parts().frame.status->text(), "Exported 3 rows: " + h.save_as);
        // The spreadsheet form starts with "UTF-8" and so skips this comparison. The other two
        // must agree byte for byte with what write_table prints for the same table.
        if (form.startsWith("CSV") || form.startsWith("Tab")) {
            const auto as = form.startsWith("CSV") ? tess::TableForm::csv : tess::TableForm::tsv;
            std::ostringstream out;
            tess::write_table(out, *t, as);
            QCOMPARE(QByteArray::fromStdString(out.str()), bytes);
        }
    }

    // The save dialog proposes the name of the form it opens on, gives a typed name without an
    // extension that form's, and the form chosen is kept with the dialog's folder.
    void a_saved_form_is_remembered_with_the_folder() {
        // When a form lists several patterns the first one gives the extension, so "*.tsv *.txt"
        // yields tsv. A form without a pattern yields a null string, and a name is then left as it
        // was.
        QCOMPARE(filter_suffix("Tab-separated text (*.tsv *.txt)"), QString("tsv"));
        QCOMPARE(filter_suffix("UTF-8 CSV (*.csv)"), QString("csv"));
        QCOMPARE(filter_suffix("All Files"), QString());
        QCOMPARE(with_suffix_of("List.csv", "Tab-separated text (*.tsv *.txt)"), QString("List.tsv"));
        // The dot in the folder name "a.b" must not be taken for the start of an extension, which
        // would cut the path in the middle.
        QCOMPARE(with_suffix_of("/a.b/Vocabulary Levels", "UTF-8 CSV (*.csv)"), QString("/a.b/Vocabulary Levels.csv"));
        QCOMPARE(with_suffix_of("List.csv", "All Files"), QString("List.csv"));
        FolderMemory memory;
        const QStringList forms = app::export_filters();
        // The form is remembered under the dialog's title. Before anything has been noted, the
        // first form on offer is returned.
        QCOMPARE(memory.form("Export All Filtered Results", forms), forms[0]);
        memory.note_form("Export All Filtered Results", forms[2]);
        QCOMPARE(memory.form("Export All Filtered Results", forms), forms[2]);
        // A remembered form counts only if it is among those offered now. Otherwise the first one
        // on offer is used, so the dialog never opens on a form it does not list.
        QCOMPARE(memory.form("Export All Filtered Results", {"PNG (*.png)"}), QString("PNG (*.png)"));
        // export_filters() and export_form() have to agree on these strings: the text chosen in
        // the dialog is all that tells the writer which format to use.
        QCOMPARE(app::export_form(forms[0]), tess::ExportForm::spreadsheet_csv);
        QCOMPARE(app::export_form(forms[1]), tess::ExportForm::csv);
        QCOMPARE(app::export_form(forms[2]), tess::ExportForm::tsv);
    }

    void save_proposes_the_action_and_reports_failures() {
        QTemporaryDir dir;
        Harness h;
        h.w.export_results();
        QCOMPARE(h.texts(), QStringList{"Run an analysis first."});
        // Having no table yet is reported as information, whereas a file that cannot be written,
        // further down, is a warning.
        QCOMPARE(h.messages[0].icon, QMessageBox::Information);
        QVERIFY(h.asked.empty());

        auto t = list_table();
        // These 1,234 rows join the five of list_table(), giving 1,239, enough to show that the
        // status line groups thousands.
        for (int i = 0; i < 1234; ++i) t->rows.push_back({num(6 + i), txt("x"), num(1), Cell{1.0}, num(1)});
        show(h.w, t, "Collocation");
        // An empty path is how the harness plays a cancelled dialog. The name was still offered,
        // but there must be neither a message nor a status text afterwards.
        h.save_as.clear();  // cancelled
        h.w.export_results();
        QCOMPARE(h.asked.back().offered, QStringList{"Collocation.csv"});
        QCOMPARE(h.w.parts().frame.status->text(), QString());

        h.save_as = dir.path();  // a folder cannot be replaced by a file
        h.w.export_results();
        QCOMPARE(h.warnings().size(), 1);
        QCOMPARE(h.w.parts().frame.status->text(), QString());

        h.save_as = dir.filePath("all.csv");
        h.w.export_results();
        QCOMPARE(h.w.parts().frame.status->text(), "Exported 1,239 rows: " + h.save_as);
    }

    // --- Chart and its bars --------------------------------------------------------------------

    void chart_leaves_out_text_cells_and_saves_its_png() {
        QTemporaryDir dir;
        Harness h;
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Collocate", "Log Likelihood", "Delta P", "MI", "Corpus Frequency"};
        for (int64_t i = 1; i <= 30; ++i) {
            // Each third row has no number, which takes ten of the thirty rows away and leaves
            // exactly the twenty that the chart shows. Delta P grows with i while the table's
            // first numeric column falls, so the bars must come from the chosen column and not
            // from table order.
            const Cell delta = i % 3 == 0 ? txt("N/A") : Cell{0.001 * double(i)};
            t->rows.push_back(
                {num(i), Cell{"word" + std::to_string(i)}, Cell{100.0 - double(i)}, delta, Cell{1.5}, num(i % 4)});
        }
        show(h.w, t, "Collocation");
        ChartSeen seen;
        h.pick = "Delta P";
        h.save_as = dir.filePath("delta.png");
        h.inside = [&](QDialog& dialog) {
            // The dialog is shown and its events are handled first, so that the layout has given
            // the widget its real size before it is saved as a picture.
            dialog.show();
            QApplication::processEvents();
            seen.title = dialog.windowTitle();
            auto* bars = dialog.findChild<Bars*>();
            QVERIFY(bars);
            QVERIFY(dialog.findChild<QScrollArea*>()->widgetResizable());
            seen.labels = bars->labels;
            seen.values = bars->values;
            seen.minimum = bars->minimumSize();
            seen.caption = bars->caption;
            // Save PNG is pressed before Close because closing ends the dialog. The click leads to
            // the harness's own save dialog, which answers with h.save_as.
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->text() == "Save PNG") {
                    seen.save_button = true;
                    b->click();
                }
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->text() == "Close") {
                    b->click();
                    seen.closed_by_its_button = !dialog.isVisible() && dialog.result() == QDialog::Rejected;
                }
        };
        h.w.chart();
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(h.asked[0].title, QString("Chart"));
        QCOMPARE(h.asked[0].label, QString("Select a numeric column (top 20 values)"));
        // Rank is numeric but never offered, and Collocate is text. Delta P is on the list
        // although some of its cells read "N/A": a single number among the rows looked at is
        // enough.
        QCOMPARE(h.asked[0].offered, (QStringList{"Log Likelihood", "Delta P", "MI", "Corpus Frequency"}));
        QCOMPARE(seen.title, QString::fromUtf8("Delta P \u00B7 Top 20"));
        QCOMPARE(seen.values.size(), size_t{20});
        // Highest first, "N/A" rows left out: 29, 28, 26, 25, 23, ...
        QCOMPARE(std::get<std::string>(seen.labels[0]), std::string("word29"));
        QCOMPARE(std::get<std::string>(seen.labels[1]), std::string("word28"));
        QCOMPARE(std::get<std::string>(seen.labels[2]), std::string("word26"));
        for (const auto& v : seen.values) QVERIFY(std::holds_alternative<double>(v));
        // Twenty bars need 36 x 20 + 50 = 770 pixels, and the caption adds its own height on top
        // of that.
        QCOMPARE(seen.minimum, QSize(700, 36 * 20 + 50 + CAPTION_HEIGHT));
        QVERIFY(seen.save_button);
        QVERIFY(seen.closed_by_its_button);
        QVERIFY(seen.caption);
        QCOMPARE(seen.caption->title, QString::fromUtf8("Delta P \u00B7 Top 20"));
        QCOMPARE(seen.caption->labels, QString("Collocate"));
        QCOMPARE(seen.caption->values, QString("Delta P"));
        QCOMPARE(h.asked.back().title, QString("Save Chart"));
        QCOMPARE(h.asked.back().label, QString("PNG (*.png)"));
        QCOMPARE(h.asked.back().offered, QStringList{"Chart.png"});
        QImage saved(h.save_as);
        QVERIFY(!saved.isNull());
        QCOMPARE(QFileInfo(h.save_as).size() > 0, true);
        QVERIFY(saved.width() >= 700 && saved.height() >= 770);
        QCOMPARE(QColor(saved.pixel(2, 2)), QColor(Qt::white));
        // The first bar starts at x = 220 and is 23 pixels high, beginning 25 below the caption.
        // This point lies 2 pixels inside its left edge and 11 below its top, so it must have the
        // colour of a positive bar.
        QCOMPARE(QColor(saved.pixel(222, 25 + CAPTION_HEIGHT + 11)), QColor("#d8792d"));
        // The picture carries its title and, above the labels and the bars, what they are.
        QVERIFY(inked(saved, QRect(10, 4, 300, 22)));
        QVERIFY(inked(saved, QRect(10, CAPTION_HEIGHT, 150, 14)));
        QVERIFY(inked(saved, QRect(220, CAPTION_HEIGHT, 150, 14)));
        QCOMPARE(read_all_magic(h.save_as), QByteArray("\x89PNG"));

        // A name without an extension is saved as PNG; an unwritable one is a warning.
        h.save_as = dir.filePath("chart-without-extension");
        h.w.chart();
        QCOMPARE(read_all_magic(h.save_as), QByteArray("\x89PNG"));
        h.save_as = dir.filePath("missing-folder/chart.png");
        h.w.chart();
        QCOMPARE(h.warnings(), QStringList{"The chart could not be saved as " + h.save_as + "."});
    }

    void chart_refusals_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        // The rank is an integer column too, but it does not count as something to chart.
        QTest::newRow("a concordance has only its rank")
            << QStringList{"Rank", "Left Context", "Search Term", "Right Context", "File"} << 3
            << "The current table has no numeric columns.";
        QTest::newRow("an empty table") << QStringList{"Rank", "Term", "Frequency"} << 0 << "Run an analysis first.";
    }
    void chart_refusals() {
        QFETCH(QStringList, headers);
        QFETCH(int, rows);
        QFETCH(QString, message);
        Harness h;
        // The first call finds no output at all and leaves one message, so the case's own message
        // is expected second. Neither call may open a dialog, as the check on `asked` shows.
        h.w.chart();
        QCOMPARE(h.texts(), QStringList{"Run an analysis first."});
        auto t = std::make_shared<tess::ResultTable>();
        for (const auto& header : headers) t->headers.push_back(header.toStdString());
        for (int i = 0; i < rows; ++i) {
            tess::Row row{num(i + 1)};
            for (int c = 1; c < headers.size(); ++c) row.push_back(txt("text"));
            t->rows.push_back(row);
        }
        show(h.w, t, "Search");
        h.w.chart();
        QCOMPARE(h.texts(), (QStringList{"Run an analysis first.", message}));
        QCOMPARE(h.messages.back().icon, QMessageBox::Information);
        QVERIFY(h.asked.empty());
    }

    void numeric_columns_look_at_the_first_hundred_rows() {
        std::vector<std::string> headers = {"Rank", "Term", "Late", "Early"};
        tess::ResultTable t;
        // The lone number in "Late" is at index 100, the 101st row and one too far. The one in
        // "Early" is at index 99, the last row looked at. So column 3 is found and column 2 is
        // not, and the rank is left out as before.
        for (int64_t i = 0; i < 150; ++i)
            t.rows.push_back({num(i + 1), txt("w"), i == 100 ? num(5) : txt("N/A"), i == 99 ? Cell{0.5} : txt("N/A")});
        QCOMPARE(app::numeric_columns(headers, all_rows(t)), (std::vector<size_t>{3}));
    }

    void top_rows_compare_exactly_and_keep_ties_in_order() {
        tess::ResultTable t;
        // 2^53 + 1 as an integer is above the real 2^53, which a conversion to double would lose.
        const std::vector<Cell> values = {
            num(3),  Cell{3.0}, txt("N/A"), num(9007199254740993), Cell{9007199254740992.0}, Cell{std::nan("")},
            num(-1), num(3)};
        // Rows are numbered from 1 in the order of `values`, so the ranks read below say which
        // value ended up where.
        for (size_t i = 0; i < values.size(); ++i) t.rows.push_back({num(int64_t(i + 1)), values[i]});
        QList<int64_t> order;
        for (const auto& row : app::top_rows(all_rows(t), 1, 20)) order << std::get<int64_t>(row.cells()[0]);
        // 2^53 + 1 (rank 4) stands above 2^53 (rank 5). The three equal 3s at ranks 1, 2 and 8
        // keep their table order although one is a real, and -1 comes last. The text at rank 3 and
        // the NaN at rank 6 are left out altogether.
        QCOMPARE(order, (QList<int64_t>{4, 5, 1, 2, 8, 7}));
        QCOMPARE(app::top_rows(all_rows(t), 1, 2).size(), size_t{2});
    }

    void label_column_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("column");
        // For a search the bars are labelled by file, even though the hit itself has a column. For
        // other actions the cases below prefer a term to a family and a family to a file.
        QTest::newRow("concordance by file")
            << QStringList{"Rank", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"} << "Search"
            << 5;
        QTest::newRow("list by term") << QStringList{"Rank", "Term", "Frequency"} << "List" << 1;
        QTest::newRow("collocation by collocate") << QStringList{"Rank", "Collocate", "MI"} << "Collocation" << 1;
        QTest::newRow("profile by term before family and file")
            << QStringList{"Rank", "Subcorpus", "File", "Term", "Level", "Family"} << "Vocabulary Levels" << 3;
        QTest::newRow("family before file")
            << QStringList{"Rank", "File", "Family", "Hits"} << "Vocabulary Levels" << 2;
        // Column 0, the rank, is the fallback when no suitable header exists. A search takes it
        // too when it has no File column, and does not turn to Term instead.
        QTest::newRow("none: the rank") << QStringList{"Rank", "Subcorpus", "Hits"} << "Distribution" << 0;
        QTest::newRow("a search without files") << QStringList{"Rank", "Term", "Hits"} << "Search" << 0;
    }
    void label_column() {
        QFETCH(QStringList, headers);
        QFETCH(QString, action);
        QFETCH(int, column);
        std::vector<std::string> h;
        for (const auto& s : headers) h.push_back(s.toStdString());
        QCOMPARE(int(app::label_column(h, action.toStdString())), column);
    }

    void bar_value_text_data() {
        // The values travel as doubles because a test column has one type. `kind` tells the test
        // whether to build an integer or a real cell from them, as the two are formatted
        // differently.
        QTest::addColumn<int>("kind");  // 0 integer, 1 real
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands and a half") << 1 << 1234.5 << "1,234.5";
        QTest::newRow("integral real") << 1 << 12.0 << "12";
        QTest::newRow("a quarter") << 1 << 0.25 << "0.25";
        QTest::newRow("three decimals at most") << 1 << 2.718281828 << "2.718";
        // To three decimals 0.0004 is 0.000, and the trailing zeros are then dropped along with
        // the point. The same trimming turns 12.000 into "12" above.
        QTest::newRow("rounds at the third decimal") << 1 << 0.0004 << "0";
        QTest::newRow("negative") << 1 << -1234567.125 << "-1,234,567.125";
        QTest::newRow("integer") << 0 << 1234567.0 << "1,234,567";
        QTest::newRow("negative integer") << 0 << -1000.0 << "-1,000";
        QTest::newRow("small integer") << 0 << 999.0 << "999";
    }
    void bar_value_text() {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        const Cell cell = kind == 0 ? Cell{static_cast<int64_t>(value)} : Cell{value};
        // The leading :: is needed. Inside the class the slot of the same name hides the free
        // function, and the call would not reach it.
        QCOMPARE(::bar_value_text(cell), text);
    }

    void bar_shapes_scale_against_the_largest_magnitude_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lengths");
        // A width of 740 leaves 400 pixels for the longest bar, 340 being kept for labels and
        // value texts. Against the largest magnitude, 10, the value 5 gets 200 pixels and -2.5
        // gets 100; the sign changes the colour and not the length.
        QTest::newRow("largest fills the room") << QList<double>{10, 5, -2.5} << 740 << QList<int>{400, 200, 100};
        QTest::newRow("a negative largest") << QList<double>{-8, 2} << 740 << QList<int>{400, 100};
        // The divisor is never below 1, so 0.5 takes half of the 400 pixels and not the whole. It
        // also means that a column of zeros could not cause a division by zero.
        QTest::newRow("all below one: scaled against one") << QList<double>{0.5, -0.25} << 740 << QList<int>{200, 100};
        // Two thirds of 400 is 266.67, and the fraction is cut off.
        QTest::newRow("truncated, not rounded") << QList<double>{3, 2} << 740 << QList<int>{400, 266};
        // 300 - 340 would be negative, so the room is held at 0 and no bar gets a negative length.
        QTest::newRow("narrower than the labels") << QList<double>{3} << 300 << QList<int>{0};
    }
    void bar_shapes_scale_against_the_largest_magnitude() {
        QFETCH(QList<double>, values);
        QFETCH(int, width);
        QFETCH(QList<int>, lengths);
        std::vector<Cell> labels, cells;
        for (double v : values) {
            labels.push_back(txt("w"));
            cells.emplace_back(v);
        }
        const auto shapes = bar_shapes(labels, cells, width);
        QCOMPARE(int(shapes.size()), values.size());
        for (int i = 0; i < values.size(); ++i) {
            const BarShape& s = shapes[size_t(i)];
            // Bars start 25 pixels from the top and follow each other every 34, each 23 high,
            // which leaves 11 between them. Both texts sit on a baseline 17 pixels below the top
            // of the bar, and the value starts 10 pixels after its end, at 220 + length + 10.
            const int y = 25 + 34 * i;
            QCOMPARE(s.bar, QRect(220, y, lengths[i], 23));
            QCOMPARE(s.colour, QColor(values[i] < 0 ? "#c45d48" : "#d8792d"));
            QCOMPARE(s.label_at, QPoint(10, y + 17));
            QCOMPARE(s.value_at, QPoint(230 + lengths[i], y + 17));
        }
    }

    void bar_labels_are_cut_at_thirty_characters() {
        const std::string long_label = "abcdefghijklmnopqrstuvwxyz0123456789";
        QCOMPARE(bar_label(Cell{long_label}), QString("abcdefghijklmnopqrstuvwxyz0123"));
        std::string wide;  // characters outside the basic plane: two UTF-16 units each
        // Thirty-one such characters take 62 UTF-16 units. A cut at 30 units would leave only 15
        // of them, and a cut at an odd position would split a surrogate pair, so the length is
        // checked in code points.
        for (int i = 0; i < 31; ++i) wide += "\xF0\x9F\x93\x9A";
        const QString cut = bar_label(Cell{wide});
        QCOMPARE(cut.toUcs4().size(), 30);
        QCOMPARE(bar_label(num(-42)), QString("-42"));
        QCOMPARE(bar_label(txt("short")), QString("short"));
    }

    void bars_paint_what_the_shapes_say() {
        Bars bars({txt("positive"), txt("negative")}, {num(300), Cell{-150.0}});
        // Two bars would need 36 x 2 + 50 = 122 pixels, so the minimum height of 300 applies. At
        // twenty bars, at the end of this test, the computed 770 is larger and takes over.
        QCOMPARE(bars.minimumSize(), QSize(700, 300));
        // A width of 740 gives the longest bar 400 pixels. The value 300 therefore covers x from
        // 220 to 619, and -150 covers 220 to 419.
        bars.resize(740, 300);
        QImage image(bars.size(), QImage::Format_ARGB32);
        // The image starts out black, so a white pixel afterwards proves that the widget painted
        // its own background.
        image.fill(Qt::black);
        bars.render(&image);
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(220, 25)), QColor("#d8792d"));
        // This is the last pixel of the first bar: 220 + 400 - 1 = 619 across and 25 + 23 - 1 = 47
        // down. The second bar starts 34 lower, at y = 59.
        QCOMPARE(QColor(image.pixel(619, 47)), QColor("#d8792d"));
        QCOMPARE(QColor(image.pixel(620, 36)), QColor(Qt::white));  // the bar ends at 400 pixels
        QCOMPARE(QColor(image.pixel(419, 59 + 11)), QColor("#c45d48"));
        QCOMPARE(QColor(image.pixel(421, 59 + 11)), QColor(Qt::white));
        // The labels are drawn left of the bars, in the text colour.
        bool label_ink = false;
        for (int x = 10; x < 200 && !label_ink; ++x)
            for (int y = 25; y < 25 + 20 && !label_ink; ++y) label_ink = QColor(image.pixel(x, y)) != QColor(Qt::white);
        QVERIFY(label_ink);
        Bars many(std::vector<Cell>(20, txt("x")), std::vector<Cell>(20, num(1)));
        QCOMPARE(many.minimumSize(), QSize(700, 770));
    }

    // --- Copy ----------------------------------------------------------------------------------

    void copy_puts_the_selected_rows_on_the_clipboard() {
        Harness h;
        h.w.show();
        // The copy shortcut is sent as a real key press, and Qt passes shortcuts on only in an
        // active window, so the test waits until the window is one.
        QApplication::setActiveWindow(&h.w);
        QVERIFY(QTest::qWaitForWindowActive(&h.w));
        auto t = list_table();
        // A tab and a line feed inside a cell would break the copied grid, so each must come out
        // as a space: "free nation new".
        t->rows[3][1] = txt("free\tnation\nnew");
        show(h.w, t, "List");
        h.w.parts().results.view()->sortByColumn(2, Qt::AscendingOrder);  // 5, 4, 3, 2, 1
        QCOMPARE(h.w.parts().results.view()->selectionMode(), QAbstractItemView::ExtendedSelection);
        auto* selection = h.w.parts().results.view()->selectionModel();
        // After the sort, model row 3 is rank 2 and model row 1 is rank 4. They are selected in
        // this reversed order on purpose: the copied text has to follow the order shown, rank 4
        // first, and not the order of selection.
        selection->select(h.w.parts().results.model().index(3, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(h.w.parts().results.model().index(1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QGuiApplication::clipboard()->clear();
        h.w.parts().results.view()->setFocus();
        QTest::keyClick(h.w.parts().results.view(), Qt::Key_C, Qt::ControlModifier);
        const QString expected =
            "Rank\tTerm\tFrequency\tPer Million Frequency\tFiles\n"
            "4\tfree nation new\t12\t120.0\t1\n"
            "2\tThe Union\t80\t800.0\t3\n";
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        // The table's context menu offers the same command.
        QCOMPARE(h.w.parts().results.view()->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(h.w.parts().results.view()->actions().contains(h.w.parts().results.copy_action()));
        QVERIFY(h.w.parts()
                    .results.row_menu(h.w.parts().results.model().index(1, 0))
                    ->actions()
                    .contains(h.w.parts().results.copy_action()));
        QCOMPARE(h.w.parts().results.copy_action()->text(), QString("Copy"));
        // Cleared again so that the text left by the key press cannot satisfy the check on the
        // menu command.
        QGuiApplication::clipboard()->clear();
        h.w.parts().results.copy_action()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        // Nothing selected copies nothing.
        selection->clearSelection();
        QGuiApplication::clipboard()->clear();
        h.w.copy_rows();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void tab_separated_text_flattens_cells() {
        tess::ResultTable t;
        // The carriage return and the line feed are replaced one by one, which is why "c" and "d"
        // end up two spaces apart.
        t.rows = {{num(1), txt("a\tb"), Cell{0.5}}, {num(2), txt("c\r\nd"), Cell{1e-05}}};
        QCOMPARE(app::tab_separated({"Rank", "Term", "Score"}, all_rows(t)),
                 QString("Rank\tTerm\tScore\n1\ta b\t0.5\n2\tc  d\t1e-05\n"));
        // Without rows the header line still comes out, with its line end.
        QCOMPARE(app::tab_separated({"Rank"}, {}), QString("Rank\n"));
    }

    // --- Detail dialogs and the guide ----------------------------------------------------------

    void markup_is_escaped_and_exact() {
        // The term holds each character that HTML treats specially, with an ampersand among them.
        // Escaping the ampersand after the others would spoil the entities already written, for
        // example turning &lt; into &amp;lt;.
        tess::Row row{num(1), txt("<b>&'\"x\"'"), Cell{0.5}};
        QCOMPARE(
            app::details_markup({"Rank", "A<B", "Score"}, row),
            QString::fromUtf8("<b>Rank</b>\u30001<br><b>A&lt;B</b>\u3000&lt;b&gt;&amp;&#x27;&quot;x&quot;&#x27;<br>"
                              "<b>Score</b>\u30000.5"));
        // Positions are code points: the hit "d\xC3\xBCr" after three two-byte letters.
        const auto doc = tess::make_document("d.txt", "", "\xC3\xA4\xC3\xB6\xC3\xBC d\xC3\xBCr <&>\nend");
        QCOMPARE(app::context_markup(*doc, 4, 7),
                 QString::fromUtf8("<pre style=\"white-space:pre-wrap;font-size:16px\">\u00E4\u00F6\u00FC "
                                   "<span style=\"background:#ffdb86\">d\u00FCr</span> &lt;&amp;&gt;\nend</pre>"));
    }

    void context_reaches_fifteen_hundred_characters_each_side() {
        std::string text(4000, 'x');
        // Both replacements are as long as what they replace, so the hit stays at 2000 to 2003 and
        // the text keeps its length of 4000.
        text.replace(2000, 3, "HIT");
        text.replace(0, 5, "START");
        const auto doc = tess::make_document("d.txt", "", text);
        // The shown part begins at 2000 - 1500 = 500, well past START, and ends at 2003 + 1500 =
        // 3503, before the end of the text. Each side therefore has exactly 1500 characters.
        const QString far = app::context_markup(*doc, 2000, 2003);
        QVERIFY(!far.contains("START"));
        QVERIFY(far.contains(">" + QString(1500, 'x') + "<span style=\"background:#ffdb86\">HIT</span>" +
                             QString(1500, 'x') + "</pre>"));
        // 1000 - 1500 would be before the beginning, so the part starts at 0 and START comes
        // directly after the opening tag.
        const QString near = app::context_markup(*doc, 1000, 1003);  // within reach of the start
        QVERIFY(near.contains(">START"));
    }

    void an_extended_context_opens_at_its_hit() {
        Harness h;
        std::string text;
        for (int line = 0; line < 400; ++line) text += "line " + std::to_string(line) + " of a long text\n";
        const auto doc = tess::make_document("long.txt", "", text);
        // The text is plain ASCII, so the byte offset from find() is also the code point position
        // that a context reference holds.
        const int64_t start = int64_t(text.find("line 200 "));
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Left Context", "Search Term", "Right Context", "File"};
        // The only row has rank 7, and its context is stored under 7 as well. Looking the context
        // up by the row's position, 0, or by position + 1 would find nothing.
        t->rows = {{num(7), txt("..."), txt("line"), txt("..."), txt("long.txt")}};
        t->contexts = {{7, tess::ContextRef{0, start, start + 4}}};
        h.w.parts().results.show_output({t, "Search", std::make_shared<const tess::Docs>(tess::Docs{doc})});
        int at = -1, scrolled = -1;
        QString highlighted;
        h.inside = [&](QDialog& dialog) {
            // Without being shown and laid out the browser has no scroll range, and its scroll bar
            // would still report 0.
            dialog.show();
            QApplication::processEvents();
            auto* browser = dialog.findChild<QTextBrowser*>();
            at = browser->textCursor().position();
            scrolled = browser->verticalScrollBar()->value();
            QTextCursor hit = browser->textCursor();
            hit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 4);
            highlighted = hit.selectedText();
        };
        h.w.context(h.w.parts().results.model().index(0, 0));
        QCOMPARE(h.titles(), QStringList{QString::fromUtf8("long.txt \u00B7 Extended Context")});
        QCOMPARE(highlighted, QString("line"));
        QCOMPARE(at, 1500);  // the shown part starts 1,500 characters before the hit
        QVERIFY(scrolled > 0);
    }

    void a_double_click_opens_a_rows_details() {
        Harness h;
        show(h.w, list_table(), "List");
        QString text;
        h.inside = [&](QDialog& dialog) {
            text = browser_text(dialog);
            QCOMPARE(dialog.size(), QSize(850, 620));
            auto* browser = dialog.findChild<QTextBrowser*>();
            QVERIFY(!browser->openLinks());
            bool close = false;
            for (auto* b : dialog.findChildren<QPushButton*>()) close |= b->text() == "Close";
            QVERIFY(close);
        };
        h.w.parts().results.view()->sortByColumn(1, Qt::AscendingOrder);  // people first
        // Sorted without regard to case, "free nation" comes first and row 0 holds rank 4; if
        // capitals sorted ahead, "The Union" would be there. The dialog has to show the cells of
        // the row on screen and not those of the table's first row.
        h.w.context(h.w.parts().results.model().index(0, 3));
        QCOMPARE(h.titles(), QStringList{"Result Details"});
        // The browser shows the ideographic space between header and value as a space of its own.
        const QChar gap(' '), line(QChar::LineSeparator);
        QCOMPARE(text, "Rank" + QString(gap) + "4" + line + "Term" + gap + "free nation" + line + "Frequency" + gap +
                           "12" + line + "Per Million Frequency" + gap + "120.0" + line + "Files" + gap + "1");
        // Nothing while a job runs or without an output.
        Harness idle;
        // An empty model gives an invalid index, and the command has to take it without opening a
        // dialog.
        idle.w.context(idle.w.parts().results.model().index(0, 0));
        QVERIFY(idle.asked.empty());
    }

    void the_guide_links_its_notices_as_file_uris() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("THIRD_PARTY_NOTICES/sub"));
        harness::write_file(dir, "THIRD_PARTY_NOTICES/Qt.txt", "qt");
        harness::write_file(dir, "THIRD_PARTY_NOTICES/a b\xC3\xBC.txt", "ab");
        harness::write_file(dir, "THIRD_PARTY_NOTICES/sub/x.txt", "x");
        // Only the first two links are to be rewritten. The others differ in one respect each:
        // single quotes, a file in a subfolder, a longer name that merely starts with a notice's
        // name, and an anchor inside the page.
        const QString guide =
            "<a href=\"THIRD_PARTY_NOTICES/Qt.txt\">1</a> <a href=\"THIRD_PARTY_NOTICES/a b\u00FC.txt\">2</a> "
            "<a href='THIRD_PARTY_NOTICES/Qt.txt'>3</a> <a href=\"THIRD_PARTY_NOTICES/sub/x.txt\">4</a> "
            "<a href=\"THIRD_PARTY_NOTICES/Qt.txt.bak\">5</a> <a href=\"#top\">6</a>";
        const QString folder = QFileInfo(dir.filePath("THIRD_PARTY_NOTICES")).absoluteFilePath();
        const QString linked = app::link_notices(guide, dir.filePath("THIRD_PARTY_NOTICES"));
        // The folder is percent-encoded with its slashes kept, and the file name is encoded too:
        // the space becomes %20 and the two bytes of the letter with the umlaut become %C3%BC.
        QCOMPARE(linked,
                 "<a href=\"file://" + QString(QUrl::toPercentEncoding(folder, "/")) +
                     "/Qt.txt\">1</a> "
                     "<a href=\"file://" +
                     QString(QUrl::toPercentEncoding(folder, "/")) +
                     "/a%20b%C3%BC.txt\">2</a> "
                     "<a href='THIRD_PARTY_NOTICES/Qt.txt'>3</a> <a href=\"THIRD_PARTY_NOTICES/sub/x.txt\">4</a> "
                     "<a href=\"THIRD_PARTY_NOTICES/Qt.txt.bak\">5</a> <a href=\"#top\">6</a>");
        // When the folder does not exist there are no notices to link, and the guide comes back
        // unchanged.
        QCOMPARE(app::link_notices(guide, dir.filePath("no such folder")), guide);
    }

    void help_reads_the_guide_afresh_every_time() {
        QTemporaryDir dir;
        Harness h;
        h.w.parts().resource_folder = dir.path();
        h.w.help();
        const QString path = QDir(dir.path()).absoluteFilePath("HELP.html");
        QCOMPARE(h.warnings(), QStringList{"The user guide was not found at " + path + "."});
        QVERIFY(h.asked.empty());

        // The single byte E9 announces a longer UTF-8 sequence, but the "<" after it cannot
        // continue one, so decoding has to fail. The guide is then refused with a warning and not
        // shown with a damaged letter.
        harness::write_file(dir, "HELP.html", QByteArray("<p>caf\xE9</p>"));  // Latin-1, not UTF-8
        h.w.help();
        QCOMPARE(h.warnings().last(), "The user guide at " + path + " is not UTF-8 text.");
        QVERIFY(h.asked.empty());

        QStringList seen;
        h.inside = [&](QDialog& dialog) { seen << browser_text(dialog); };
        harness::write_file(dir, "HELP.html", "<p>First version</p>");
        h.w.help();
        // The file is replaced between two calls in the same window. If the first text were kept
        // in memory, the second dialog would show it again.
        harness::write_file(dir, "HELP.html", "<p>Second version</p>");
        h.w.help();
        QCOMPARE(seen, (QStringList{"First version", "Second version"}));
        QCOMPARE(h.titles(), (QStringList{app::PRODUCT_NAME + QString::fromUtf8(" \u00B7 User Guide"),
                                          app::PRODUCT_NAME + QString::fromUtf8(" \u00B7 User Guide")}));
    }

    void the_shipped_guide_opens_with_every_notice_linked() {
        Harness h;
        // The guide and its notices are taken from the source tree, whose path the build passes in
        // as a macro, so this test checks the real files and not a sample.
        h.w.parts().resource_folder = QString(TESSAROW_SOURCE) + "/resources";
        QString html;
        h.inside = [&](QDialog& dialog) {
            auto* browser = dialog.findChild<QTextBrowser*>();
            html = browser->toHtml();
        };
        h.w.help();
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QVERIFY(!html.contains("\"THIRD_PARTY_NOTICES/"));
        const QDir notices(QString(TESSAROW_SOURCE) + "/resources/THIRD_PARTY_NOTICES");
        const QStringList files = notices.entryList(QDir::Files);
        // An empty folder would let the loop below pass without checking anything.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QVERIFY2(html.contains(QUrl::fromLocalFile(notices.absoluteFilePath(f)).toString()), qPrintable(f));
        QVERIFY(html.contains("Alt+Left"));
        QVERIFY(html.contains("Ctrl+C"));
    }

    // --- With the real worker and the inaugural addresses --------------------------------------

    // A concordance whose rows are cut from the texts whenever they are read (as the worker's
    // search arrives) looks and behaves exactly like the same concordance with its rows held.
    void lines_cut_from_the_texts_behave_like_held_rows() {
        const tess::Docs docs = line_texts();
        tess::AnalysisSettings cfg;
        cfg.query = "the";
        cfg.regex = false;
        cfg.span = 2;
        // The same search is run twice over the same documents. `held` keeps its cells and
        // contexts in the table, while `cut` has a source and no rows or contexts of its own,
        // which the next two checks make sure of.
        const auto held = std::make_shared<const tess::ResultTable>(tess::analyze("Search", docs, {}, cfg));
        const auto cut = std::make_shared<const tess::ResultTable>(tess::analyze_with_places("Search", docs, {}, cfg));
        QVERIFY(!held->source);
        QVERIFY(cut->source && cut->rows.empty() && cut->contexts.empty());
        // The hits for "the" without regard to case are 4 in the first text, 4 in the second, none
        // in the third and 3 in the fourth, including those at the very start and end of a text.
        QCOMPARE(held->rows.size(), size_t{11});

        QTemporaryDir dir;
        Harness with_held, with_cut;
        const QStringList expected = session(with_held, held, docs, cfg, dir.filePath("held.csv"));
        const QStringList got = session(with_cut, cut, docs, cfg, dir.filePath("cut.csv"));
        // This one comparison covers each step that session() recorded. The checks after it guard
        // against two sessions that agree because both recorded too little.
        QCOMPARE(got, expected);
        // The session saw something of every kind: rows, a sort, the file, the contexts.
        QVERIFY(expected.contains(QString::fromUtf8("speeches from the south.txt \u00B7 Extended Context")));
        // The header with commas comes from the exported file alone; the copied text has tabs in
        // its place. One match means that the export was really written and read.
        QVERIFY(expected.filter("Rank,Left Context,Search Term").size() == 1);
        QVERIFY(with_cut.messages.size() == 1);  // the chart finds no numeric column, as for held rows

        // A text relabelled after the search (Set Subcorpora) changes no shown cell, of either form.
        const QStringList held_rows = shown(with_held.w), cut_rows = shown(with_cut.w);
        QCOMPARE(cut_rows, held_rows);
        // Both windows share these documents. Rows held in the table were finished before the
        // change, so rows cut from the texts must not pick up the new label when they are read
        // again.
        for (const auto& d : docs) d->group = "Relabelled";
        QCOMPARE(shown(with_held.w), held_rows);
        QCOMPARE(shown(with_cut.w), cut_rows);
    }

    // Through the worker, a search arrives as places cut from the window's own texts; its cells
    // are those of the search run here with its rows held.
    void the_worker_search_arrives_as_lines_cut_from_the_windows_texts() {
        REQUIRE_CORPUS("inaugural.zip");
        Harness h;
        h.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        h.run("Search", "liberty");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QVERIFY(h.w.parts().results.output().table && h.w.parts().results.output().table->source);
        // The search is repeated here over the window's own texts and the settings stored with its
        // output, so a difference can come only from the way the rows arrived.
        const tess::ResultTable held =
            tess::analyze("Search", (*h.w.parts().results.output().docs), {}, *h.w.parts().results.output().settings);
        QCOMPARE(tess::row_count(*h.w.parts().results.output().table), held.rows.size());
        // Makes sure that the loop below has a fair number of rows to compare.
        QVERIFY(held.rows.size() > 20);
        for (size_t i = 0; i < held.rows.size(); ++i) {
            QVERIFY(tess::row_at(*h.w.parts().results.output().table, i).cells() == held.rows[i]);
            // Contexts are stored by rank, which starts at 1, while rows are counted from 0, hence
            // the i + 1.
            QVERIFY(tess::context_of(*h.w.parts().results.output().table, int64_t(i) + 1) ==
                    held.contexts.at(int64_t(i) + 1));
        }
    }

    void a_double_click_after_sorting_opens_that_lines_own_context() {
        REQUIRE_CORPUS("inaugural.zip");
        Harness h;
        h.open({harness::corpus_path("inaugural.zip")});
        WAIT_JOB(h);
        h.run("Search", "freedom");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QVERIFY(h.w.parts().results.model().rowCount() > 100);
        h.w.parts().results.view()->sortByColumn(h.column("File"), Qt::DescendingOrder);
        // With a tab on each side the whole cell has to be "Freedom". The case box is checked
        // after the search has finished, so the search still found the other spellings and just
        // the filter drops them.
        h.w.parts().results.filter_box()->setText("\\tFreedom\\t");
        h.w.parts().settings.box("case")->setChecked(true);
        h.w.apply_filter();
        QVERIFY(h.w.parts().results.model().rowCount() > 1);
        // The first and the last row are opened, since a slip between the shown order and the
        // table's order would show there. The title must name the file in that row.
        for (int row : {0, h.w.parts().results.model().rowCount() - 1}) {
            QString title, text;
            h.inside = [&](QDialog& dialog) {
                title = dialog.windowTitle();
                text = browser_text(dialog);
            };
            h.w.context(h.w.parts().results.model().index(row, 2));
            QCOMPARE(title, h.cell(row, "File") + QString::fromUtf8(" \u00B7 Extended Context"));
            // Left context, hit and right context put together are a continuous piece of the text,
            // so the dialog that belongs to this row must contain them word for word.
            const QString line =
                h.cell(row, "Left Context") + h.cell(row, "Search Term") + h.cell(row, "Right Context");
            QVERIFY2(text.contains(line), qPrintable(line));
        }

        // The chart of a collocation over the same texts, saved as PNG.
        QTemporaryDir dir;
        h.run("Collocation", "freedom");
        WAIT_JOB(h);
        // Without a set choice the harness takes the first column on offer, which the checks below
        // expect to be Log Likelihood.
        h.pick.reset();
        h.save_as = dir.filePath("collocates.png");
        QSize shown;
        h.inside = [&](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            shown = dialog.findChild<Bars*>()->size();
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->text() == "Save PNG") b->click();
        };
        h.w.chart();
        // The last three entries are the choice of column, the chart dialog and the save dialog
        // opened from within it. They are counted from the end because the context dialogs above
        // have left entries of their own.
        QCOMPARE(h.asked[h.asked.size() - 3].offered.first(), QString("Log Likelihood"));
        QCOMPARE(h.asked[h.asked.size() - 2].title, QString::fromUtf8("Log Likelihood \u00B7 Top 20"));
        // The picture is as large as the widget was on screen, and not cut down to the part that
        // the scroll area shows.
        QCOMPARE(QImage(h.save_as).size(), shown);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
    }
};

// Creates the application object and runs the slots of the class. The class is declared in a
// source file, so the output of moc has to be included after it for the test to link.
QTEST_MAIN(RowsTest)
#include "app_rows_test.moc"
