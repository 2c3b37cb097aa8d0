// The results table: sorting, cell roles, header data, column widths, and what a display of
// rows does to the window's count, note and sort indicator.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/cell_delegate.h"
#include "app/results.h"
#include "app/results_sort.h"
#include "engine/analysis/analyze.h"
#include "engine/files/import.h"
#include "app/window.h"

using tess::Cell;
using tess::Row;

namespace {

// A one-column table (plus the rank) holding the given cells, in order.
std::shared_ptr<tess::ResultTable> column_of(const std::vector<Cell>& cells, const std::string& header = "Score") {
    // Ranks count up from 1 in the order the cells are given, so a rank later names the row's
    // first position. The cells under test sit in column 1, and the header can be chosen because
    // several rules of the model depend on its text.
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", header};
    int64_t rank = 1;
    for (const auto& c : cells) t->rows.push_back({Cell{rank++}, c});
    return t;
}

// Reads through data() with its default display role, row by row in the model's present order, so
// it sees a sort exactly as a view would.
QStringList column_texts(const Results& m, int column) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, column)).toString();
    return out;
}

// A concordance of six lines: rank, left context, hit, right context. Lines 4 and 5 have the same
// words on either side once case and runs of white space are set aside; 1, 4 and 5 share theirs
// on the right.
std::shared_ptr<tess::ResultTable> concordance() {
    // Ranks 1 to 6 follow the order of the list below, so the expected orders in the tests are
    // written as lists of ranks.
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", "Left Context", "Search Term", "Right Context"};
    // The fifth pair carries a tab, a trailing space and doubled spaces. They make it differ byte
    // for byte from the fourth, which has other letter cases, while both come down to the same
    // words.
    const std::vector<std::pair<std::string, std::string>> lines = {{"We the land of the", " and the home of"},
                                                                    {"in the cause of", ", that all"},
                                                                    {"a new birth of", " and the"},
                                                                    {"The Cause Of", " AND THE HOME of"},
                                                                    {"the cause\tof ", " and  the home OF"},
                                                                    {"liberty and", " of the world"}};
    int64_t rank = 1;
    for (const auto& [left, right] : lines)
        t->rows.push_back({Cell{rank++}, Cell{left}, Cell{std::string("freedom")}, Cell{right}});
    return t;
}

// A concordance big enough that a header click sorts it on a thread of its own: `lines` lines of
// left contexts that differ in their last word.
std::shared_ptr<tess::ResultTable> big_concordance(size_t lines) {
    // The words come from a fixed seed and wrapping unsigned arithmetic, so each run builds the
    // same table. There are 100,000 possible last words; a table of 100,001 lines therefore holds
    // at least one tie, and the order of ties matters to its sort.
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", "Left Context", "Search Term", "Right Context"};
    t->rows.reserve(lines);
    uint64_t x = 7;
    for (size_t i = 0; i < lines; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        // The shift takes the high bits of the state, since the low bits of a generator of this
        // kind repeat after short periods.
        t->rows.push_back({Cell{int64_t(i + 1)}, Cell{"words before w" + std::to_string((x >> 33) % 100000)},
                           Cell{std::string("the")}, Cell{std::string("after")}});
    }
    return t;
}

// Gives the model's present order as original positions. The first cell must hold an int64_t,
// because std::get throws on any other alternative; the tables built in these tests number their
// rows that way.
QList<int64_t> ranks(const Results& m) {
    QList<int64_t> out;
    for (const tess::RowRef& row : m.rows()) out << std::get<int64_t>(row.cells()[0]);
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, once for each row its _data slot adds. QFETCH finds a
// column by the variable's name, so a name given to addColumn must match the variable that reads
// it. The class has no fields: each test builds its own model or window, and none depends on
// another having run.
class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    void sorts_numbers_before_texts_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // Integers and reals mix by value, so 10 follows 3.5, which a comparison of their texts
        // would not give. Numbers as a group come before texts.
        QTest::newRow("ascending") << int(Qt::AscendingOrder)
                                   << QStringList{"-2.5", "0", "3", "3.5", "10", "N/A", "n/a", "zeta"};
        // This is not the ascending list turned round: "N/A" and "n/a" are equal once folded and
        // keep their given order in both directions.
        QTest::newRow("descending") << int(Qt::DescendingOrder)
                                    << QStringList{"zeta", "N/A", "n/a", "10", "3.5", "3", "0", "-2.5"};
    }
    void sorts_numbers_before_texts() {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        auto t = column_of({Cell{std::string("N/A")}, Cell{int64_t{10}}, Cell{3.5}, Cell{std::string("zeta")},
                            Cell{int64_t{0}}, Cell{std::string("n/a")}, Cell{-2.5}, Cell{int64_t{3}}});
        Results m(t, all_rows(*t));
        m.sort(1, Qt::SortOrder(order));
        QCOMPARE(column_texts(m, 1), expected);
    }

    void texts_sort_by_case_folding_and_stay_stable() {
        // The accented words are split into two literals because a hex escape takes in as many hex
        // digits as follow it, and the "c" of "clair" is one.
        auto t = column_of({Cell{std::string("Banana")}, Cell{std::string("apple")}, Cell{std::string("APPLE")},
                            Cell{std::string("\xC3\x89"
                                             "clair")},
                            Cell{std::string("Apple")},
                            Cell{std::string("\xC3\xA9"
                                             "clair")}});
        Results m(t, all_rows(*t));
        m.sort(1, Qt::AscendingOrder);
        // Folding, not code points: "apple" before "Banana"; equal folds keep their first order.
        QCOMPARE(ranks(m), (QList<int64_t>{2, 3, 5, 1, 4, 6}));
        // Turning the direction moves whole groups of equal texts and leaves the order within
        // them: 4 stays before 6, and 2, 3, 5 stay together. Going back to ascending then gives
        // the first order again.
        m.sort(1, Qt::DescendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{4, 6, 1, 2, 3, 5}));
        m.sort(1, Qt::AscendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{2, 3, 5, 1, 4, 6}));
    }

    void full_case_folding_makes_sharp_s_equal_to_ss() {
        // The sharp s folds to "ss", so ranks 1, 2 and 3 are one text and keep their order.
        // "stras" is a prefix of it and comes first, and "strasz" comes last because z follows s.
        // With a folding of single characters, rank 2 would land behind "strasz", as its bytes are
        // above ASCII.
        auto t = column_of({Cell{std::string("strasse")},
                            Cell{std::string("Stra\xC3\x9F"
                                             "e")},
                            Cell{std::string("STRASSE")}, Cell{std::string("stras")}, Cell{std::string("strasz")}});
        Results m(t, all_rows(*t));
        m.sort(1, Qt::AscendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{4, 1, 2, 3, 5}));
    }

    void long_texts_and_not_a_number_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int64_t>>("expected");
        // The number 3 comes first, then the not-a-number value, then the texts from the bare word
        // through " a" and " aa" to " zz". No two cells tie, so the descending order is the exact
        // reverse.
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << QList<int64_t>{6, 5, 3, 4, 2, 1};
        QTest::newRow("descending") << int(Qt::DescendingOrder) << QList<int64_t>{1, 2, 4, 3, 5, 6};
    }
    void long_texts_and_not_a_number() {
        // Texts that agree in their first sixteen bytes and differ only after them.
        QFETCH(int, order);
        QFETCH(QList<int64_t>, expected);
        // A not-a-number value compares false with every number, so a plain less-than would give
        // the sort no consistent order. It needs a fixed place, here between the numbers and the
        // texts.
        auto t = column_of({Cell{std::string("internationalisation zz")}, Cell{std::string("INTERNATIONALISATION AA")},
                            Cell{std::string("internationalisation")}, Cell{std::string("internationalisation a")},
                            Cell{std::nan("")}, Cell{int64_t{3}}});
        Results m(t, all_rows(*t));
        m.sort(1, Qt::SortOrder(order));
        QCOMPARE(ranks(m), expected);
    }

    void descending_then_ascending_keeps_ties_in_their_latest_order() {
        // The real 2.0 equals the integer 2, so ranks 1, 3 and 5 tie across types, as do ranks 2
        // and 4.
        auto t = column_of({Cell{int64_t{2}}, Cell{int64_t{1}}, Cell{2.0}, Cell{int64_t{1}}, Cell{int64_t{2}}});
        Results m(t, all_rows(*t));
        m.sort(0, Qt::DescendingOrder);  // ranks 5..1: ties broken by rank, now reversed
        // The sort starts from the order 5, 4, 3, 2, 1 left by the one before. The twos come out
        // as 5, 3, 1 and the ones as 4, 2; the ascending sort below then swaps the two groups
        // without touching their inner order.
        m.sort(1, Qt::DescendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{5, 3, 1, 4, 2}));
        m.sort(1, Qt::AscendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{4, 2, 5, 3, 1}));
    }

    void integers_and_reals_compare_exactly() {
        // 2^53 + 1 cannot be held by a double; converting it would make it equal to 2^53.
        auto t = column_of({Cell{int64_t{9007199254740993}}, Cell{9007199254740992.0}, Cell{1e300}, Cell{-1e300},
                            Cell{int64_t{-9223372036854775807 - 1}}});
        Results m(t, all_rows(*t));
        m.sort(1, Qt::AscendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{4, 5, 2, 1, 3}));
    }

    void out_of_range_column_keeps_order() {
        auto t = column_of({Cell{int64_t{3}}, Cell{int64_t{1}}});
        Results m(t, all_rows(*t));
        // Columns 0 and 1 exist, so these lie just below, just above and far beyond the range. Qt
        // itself uses -1 for "no sort section", so a model can be asked to sort by it in ordinary
        // use.
        for (int column : {-1, 2, 99}) m.sort(column, Qt::AscendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{1, 2}));
    }

    void sorting_moves_the_selection_with_its_row() {
        auto t = column_of({Cell{int64_t{3}}, Cell{int64_t{1}}, Cell{int64_t{2}}});
        Results m(t, all_rows(*t));
        // Views hold their selections as persistent indexes, so a model that reorders rows has to
        // move these indexes along. The value 3 starts in row 0 and must be found in row 2 after
        // the sort; otherwise the selection would stay on a position and change its row.
        QPersistentModelIndex held(m.index(0, 1));  // the row with the value 3
        m.sort(1, Qt::AscendingOrder);
        QCOMPARE(held.row(), 2);
        QCOMPARE(held.data().toString(), QString("3"));
    }

    void contexts_sort_outwards_from_the_hit_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int64_t>>("expected");
        // Left: "and" < "of birth" < "of cause the" (4 and 5 tie) < "of cause the in" < "the ...".
        QTest::newRow("left ascending") << "Left Context" << int(Qt::AscendingOrder)
                                        << QList<int64_t>{6, 3, 4, 5, 2, 1};
        QTest::newRow("left descending") << "Left Context" << int(Qt::DescendingOrder)
                                         << QList<int64_t>{1, 2, 4, 5, 3, 6};
        // Right: "," < "and the" < "and the home of" (1, 4 and 5 tie) < "of the world".
        QTest::newRow("right ascending") << "Right Context" << int(Qt::AscendingOrder)
                                         << QList<int64_t>{2, 3, 1, 4, 5, 6};
        QTest::newRow("right descending")
            << "Right Context" << int(Qt::DescendingOrder) << QList<int64_t>{6, 1, 4, 5, 3, 2};
        // Every other text column still compares whole texts: the hit column is all ties.
        QTest::newRow("hit") << "Search Term" << int(Qt::DescendingOrder) << QList<int64_t>{1, 2, 3, 4, 5, 6};
    }
    void contexts_sort_outwards_from_the_hit() {
        QFETCH(QString, header);
        QFETCH(int, order);
        QFETCH(QList<int64_t>, expected);
        auto t = concordance();
        Results m(t, all_rows(*t));
        // The column is looked up by its header, since the header decides whether contexts are
        // compared from the hit outwards or as whole texts.
        const int column =
            int(std::find(t->headers.begin(), t->headers.end(), header.toStdString()) - t->headers.begin());
        m.sort(column, Qt::SortOrder(order));
        QCOMPARE(ranks(m), expected);
    }

    void tied_contexts_keep_their_latest_order() {
        auto t = concordance();
        Results m(t, all_rows(*t));
        m.sort(0, Qt::DescendingOrder);  // ranks 6..1
        m.sort(1, Qt::AscendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{6, 3, 5, 4, 2, 1}));
        m.sort(3, Qt::DescendingOrder);
        QCOMPARE(ranks(m), (QList<int64_t>{6, 5, 4, 1, 3, 2}));
    }

    void a_narrow_context_column_keeps_the_words_next_to_the_hit_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");     // what stays in sight
        QTest::addColumn<QString>("dropped");  // what the cut takes away
        QTest::newRow("left loses its start")
            << "Left Context"
            << "fellow citizens of the senate and of the house, we pledge the cause of"
            << "the cause of"
            << "fellow";
        QTest::newRow("right loses its end") << "Right Context"
                                             << " and the home of the brave, which our fathers won at so great a cost"
                                             << "and the home"
                                             << "cost";
    }
    void a_narrow_context_column_keeps_the_words_next_to_the_hit() {
        QFETCH(QString, header);
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, dropped);
        Window w;
        // One context column is enough: the side that is cut follows from the header's text and
        // not from the column's position.
        auto t = column_of({Cell{text.toStdString()}}, header.toStdString());
        w.parts().results.show_output({t});
        const int width = 160;
        w.parts().results.view()->setColumnWidth(1, width);
        // The cast gives null when the view has a delegate of another class, so the check after it
        // must come before the first use.
        auto* delegate = qobject_cast<CellDelegate*>(w.parts().results.view()->itemDelegate());
        QVERIFY(delegate);
        // The option still holds the full text. The cut is made below with the option's own font
        // and elide mode, so the test follows the settings of the cell and needs no painted
        // pixels.
        const QStyleOptionViewItem option = delegate->cell_option(w.parts().results.model().index(0, 1));
        QCOMPARE(option.text, text);
        const QString shown = option.fontMetrics.elidedText(option.text, option.textElideMode, width);
        // A font narrow enough to fit the whole text in 160 pixels would leave nothing to cut, so
        // the test first makes sure that something was lost.
        QVERIFY2(shown.size() < text.size(), qPrintable(shown));
        QVERIFY2(shown.contains(kept), qPrintable(shown));
        QVERIFY2(!shown.contains(dropped), qPrintable(shown));
    }

    void cell_roles_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("cell");       // 0 text, 1 integer, 2 real
        QTest::addColumn<int>("alignment");  // -1: none given
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("coloured");
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        // The header wins over the type of the value: a search term is centred and coloured even
        // when it is the integer -42, which is right-aligned under "Frequency".
        QTest::newRow("search term") << "Search Term" << 0 << int(Qt::AlignCenter) << "freedom" << true;
        QTest::newRow("search term number") << "Search Term" << 1 << int(Qt::AlignCenter) << "-42" << true;
        // Right alignment puts the end of a left context next to the hit column. The right context
        // gets no alignment of its own and falls back to the view's default.
        QTest::newRow("left context") << "Left Context" << 0 << right << "freedom" << false;
        QTest::newRow("right context") << "Right Context" << 0 << -1 << "freedom" << false;
        QTest::newRow("integer") << "Frequency" << 1 << right << "-42" << false;
        // A real with a whole value keeps one decimal, so 12.0 can be told from an integer 12.
        QTest::newRow("real") << "MI" << 2 << right << "12.0" << false;
        QTest::newRow("text") << "Term" << 0 << -1 << "freedom" << false;
    }
    void cell_roles() {
        QFETCH(QString, header);
        QFETCH(int, cell);
        QFETCH(int, alignment);
        QFETCH(QString, text);
        QFETCH(bool, coloured);
        const Cell value = cell == 0 ? Cell{std::string("freedom")} : cell == 1 ? Cell{int64_t{-42}} : Cell{12.0};
        auto t = column_of({value}, header.toStdString());
        Results m(t, all_rows(*t));
        const QModelIndex ix = m.index(0, 1);
        QCOMPARE(m.data(ix, Qt::DisplayRole).toString(), text);
        QCOMPARE(m.data(ix, Qt::ToolTipRole).toString(), text);
        const QVariant align = m.data(ix, Qt::TextAlignmentRole);
        // An invalid variant means that the model leaves the alignment to the view. It is mapped
        // to -1, which none of the expected alignments equals.
        QCOMPARE(align.isValid() ? int(align.value<Qt::Alignment>()) : -1, alignment);
        const QVariant colour = m.data(ix, Qt::ForegroundRole);
        QCOMPARE(colour.isValid(), coloured);
        if (coloured) QCOMPARE(colour.value<QColor>(), QColor("#a44a15"));
        QVERIFY(!m.data(ix, Qt::BackgroundRole).isValid());
        // The table has one row, so a request for row 5 must give no value and must not read past
        // the rows.
        QVERIFY(!m.data(m.index(0, 1).siblingAtRow(5), Qt::DisplayRole).isValid());
    }

    void header_data_and_shape() {
        auto t = column_of({Cell{int64_t{7}}, Cell{int64_t{8}}}, "Frequency");
        Results m(t, all_rows(*t));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QString("Frequency"));
        // Columns 0 and 1 exist, so 2 and -1 are the nearest sections outside the range on either
        // side.
        QVERIFY(!m.headerData(2, Qt::Horizontal).isValid());
        QVERIFY(!m.headerData(-1, Qt::Horizontal).isValid());
        // Row numbers in the vertical header count from 1, while model rows count from 0.
        QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QString("1"));
        QVERIFY(!m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.columnCount(), 2);
        // A cell has no children. Qt asks a model for the counts below any index, and a table that
        // answered with its full size here would look like an endless tree.
        QCOMPARE(m.rowCount(m.index(0, 0)), 0);
        QCOMPARE(m.columnCount(m.index(0, 0)), 0);
        // A model without a table must answer with zero counts, since a view may ask before any
        // output has been shown.
        Results empty;
        QCOMPARE(empty.rowCount(), 0);
        QCOMPARE(empty.columnCount(), 0);
    }

    void column_widths_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("width");
        QTest::newRow("rank") << "Rank" << 70;
        QTest::newRow("term") << "Term" << 170;
        QTest::newRow("file") << "File" << 170;
        QTest::newRow("level, named after its file") << "Level" << 170;
        QTest::newRow("per million") << "Per Million Frequency" << 170;
        QTest::newRow("reference") << "Reference Frequency" << 170;
        QTest::newRow("left") << "Left Context" << 260;
        QTest::newRow("right") << "Right Context" << 260;
        QTest::newRow("short") << "Frequency" << 105;
        // This width and the next two fit 8 pixels a character: 16 characters give 128 and 23 give
        // 184. "Frequency" has 9, which would give 72, and gets 105 instead.
        QTest::newRow("corpus frequency") << "Corpus Frequency" << 128;
        QTest::newRow("co-occurrence") << "Co-occurrence Frequency" << 184;
        // The name has 19 characters but 20 bytes in UTF-8, as the accented letter takes two. 19
        // times 8 is 152; counting bytes would give 160.
        QTest::newRow("counts characters, not bytes") << QString::fromUtf8("Fréquence du corpus") << 152;
    }
    void column_widths() {
        QFETCH(QString, header);
        QFETCH(int, width);
        QCOMPARE(column_width(header.toStdString()), width);
    }

    void showing_rows_in_the_window_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("count");
        // With no rows the table still has its headers, so the four columns and their widths are
        // checked in this case too.
        QTest::newRow("none") << 0 << "0 rows";
        QTest::newRow("one") << 1 << "1 rows";
        QTest::newRow("thousands") << 1234 << "1,234 rows";
    }
    void showing_rows_in_the_window() {
        QFETCH(int, rows);
        QFETCH(QString, count);
        Window w;
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {"Rank", "Term", "Corpus Frequency", "Frequency"};
        for (int i = 0; i < rows; ++i)
            t->rows.push_back(
                {Cell{int64_t{i + 1}}, Cell{std::string("w")}, Cell{int64_t{i}}, Cell{int64_t{rows - i}}});
        w.parts().results.show_output({t});
        QCOMPARE(w.parts().results.count_line()->text(), count);
        // The view has to show the very model that the accessor returns; otherwise the counts
        // checked below could be right while the screen shows something else.
        QVERIFY(w.parts().results.view()->model() == &w.parts().results.model());
        QCOMPARE(w.parts().results.model().rowCount(), rows);
        QCOMPARE(w.parts().results.model().columnCount(), 4);
        QCOMPARE(w.parts().results.view()->columnWidth(0), 70);
        QCOMPARE(w.parts().results.view()->columnWidth(1), 170);
        // The width by the header's length, or more where the header's drawn text needs more.
        QCOMPARE(w.parts().results.view()->columnWidth(2),
                 std::max(128, w.parts().results.view()->horizontalHeader()->sectionSizeHint(2)));
        QVERIFY(w.parts().results.view()->horizontalHeader()->stretchLastSection());
    }

    // A concordance's hits column is as wide as its hits (a hit of several tokens, or one with its
    // tags, is read whole), between its header's width and a third of the table; once the user
    // drags a column, that table keeps the user's widths through a filter and a reset, and the
    // next table is sized afresh.
    void the_hits_column_fits_its_hits_until_the_user_sizes_it() {
        Window w;
        w.resize(1400, 900);
        w.show();
        // The viewport gets its real width when the window is laid out and shown. The limit of a
        // third of the table is measured from it, so this wait has to come first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* view = w.parts().results.view();
        QHeaderView* header = view->horizontalHeader();
        // Hides the function of the same name above. This one varies the hits and adds a File
        // column, so that the last column, which stretches, is not one next to the hits.
        const auto concordance = [](const std::vector<std::string>& hits) {
            auto t = std::make_shared<tess::ResultTable>();
            t->headers = {"Rank", "Left Context", "Search Term", "Right Context", "File"};
            int64_t rank = 1;
            for (const auto& hit : hits)
                t->rows.push_back({Cell{rank++}, Cell{std::string("before")}, Cell{hit}, Cell{std::string("after")},
                                   Cell{std::string("a.txt")}});
            return t;
        };
        // A first table puts the headers in place, because the size hint for section 2 can be
        // measured only once that section exists.
        w.parts().results.show_output({concordance({"cat"})});
        const int least = std::max(column_width("Search Term"), header->sectionSizeHint(2));
        const int most = view->viewport()->width() / 3;
        // If a third of the table were no wider than the header needs, the two limits would meet
        // and the cases below could not tell a fitted width from a clamped one.
        QVERIFY2(most > least, qPrintable(QString::number(most)));
        const std::string tagged = "makes_VVZ this_DT0 film_NN1 come_VVI alive_AJ0";
        struct Case {
            const char* name;
            std::vector<std::string> hits;
            int at_least, at_most;  // 0: the width of the widest hit
        };
        // Equal limits demand an exact width: the short hits get the least and the 400 letters get
        // the most. The two cases between have to fit their widest hit, up to the limit.
        const Case cases[] = {
            {"one short word", {"cat", "mat"}, least, least},
            {"several tokens", {"cat", "makes this film come alive"}, 0, most},
            {"tagged tokens", {"cat", tagged}, 0, most},
            {"a hit wider than a third", {std::string(400, 'x')}, most, most},
        };
        for (const Case& c : cases) {
            w.parts().results.show_output({concordance(c.hits)});
            int widest = 0;
            for (const auto& hit : c.hits)
                widest = std::max(widest, view->fontMetrics().horizontalAdvance(QString::fromStdString(hit)));
            const int width = view->columnWidth(2);
            const QString says = QString("%1: %2 px").arg(c.name).arg(width);
            // With no fixed lower limit the column must hold the widest hit, or reach the upper
            // limit if that hit is wider still.
            QVERIFY2(width >= (c.at_least ? c.at_least : std::min(widest, most)), qPrintable(says));
            QVERIFY2(width <= c.at_most, qPrintable(says));
            QVERIFY2(width >= least, qPrintable(says));
        }

        // The user drags the right edge of the hits column wider.
        w.parts().results.show_output({concordance({"cat", "makes this film come alive"})});
        const int sized = view->columnWidth(2);
        // The last pixel inside the section, in the viewport's coordinates, is within the header's
        // grip for resizing. The events below go to the viewport because that is the widget that
        // receives the header's mouse input.
        const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 80, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 80, y));
        const int dragged = view->columnWidth(2);
        // Makes sure that the drag took hold; without it the comparisons below would pass on a
        // width the user had not set.
        QVERIFY2(dragged > sized, qPrintable(QString("%1 then %2").arg(sized).arg(dragged)));
        w.parts().results.filter_box()->setText("makes");
        // The filter is applied by a direct call, so the count below does not depend on when typed
        // text takes effect. One of the two hits contains "makes".
        w.parts().results.apply_filter();
        QCOMPARE(w.parts().results.model().rowCount(), 1);
        QCOMPARE(view->columnWidth(2), dragged);
        w.parts().results.reset(true);
        QCOMPARE(w.parts().results.model().rowCount(), 2);
        QCOMPARE(view->columnWidth(2), dragged);
        // The resize changes the width of the stretched last column without a drag. The header
        // reports that as a changed section too, and it must not be taken for a choice of the
        // user.
        w.resize(1300, 900);  // the last column stretches: no width of the user's
        w.parts().results.show_output({concordance({"cat", "mat"})});
        QCOMPARE(view->columnWidth(2), least);
    }

    void a_new_display_forgets_the_previous_sort() {
        Window w;
        auto t = column_of({Cell{int64_t{5}}, Cell{int64_t{9}}, Cell{int64_t{1}}});
        w.parts().results.show_output({t});
        w.parts().results.view()->sortByColumn(1, Qt::DescendingOrder);
        // The values 5, 9 and 1 in descending order are 9, 5, 1, which are ranks 2, 1, 3.
        QCOMPARE(ranks(w.parts().results.model()), (QList<int64_t>{2, 1, 3}));
        QVERIFY(w.parts().results.view()->isSortingEnabled());

        // These are pointers into the table's own rows, so the table must outlive the display; t
        // holds it until the test ends. The order given, ranks 3, 1, 2, matches neither direction
        // of a sort by value and so shows that no sort was applied.
        w.parts().results.show_rows({&t->rows[2], &t->rows[0], &t->rows[1]});
        QCOMPARE(ranks(w.parts().results.model()), (QList<int64_t>{3, 1, 2}));
        // Sorting stays enabled but without a column. In Qt, switching it on sorts at once by the
        // indicator's section, so an indicator left on column 1 could reorder the new rows.
        QCOMPARE(w.parts().results.view()->horizontalHeader()->sortIndicatorSection(), -1);
        QVERIFY(w.parts().results.view()->isSortingEnabled());
        // The output keeps the analysis's own order whatever the table shows.
        QCOMPARE(std::get<int64_t>(t->rows[0][1]), int64_t{5});
    }

    // Rows cut from their texts keep only the first bytes of each key while they are sorted; rows
    // whose keys agree that far are told apart by their whole keys, made again. Over a real
    // concordance (many contexts that end or begin with the same words) the order is the one of
    // the whole keys, made here independently, sorted stably.
    void cut_rows_sort_by_their_whole_keys_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("descending");
        // Four columns in two directions make eight cases, which cover the three kinds of key:
        // words from the end, words from the start, and whole texts.
        for (const char* header : {"Left Context", "Right Context", "Search Term", "File"})
            for (bool descending : {false, true})
                QTest::newRow((std::string(header) + (descending ? " descending" : " ascending")).c_str())
                    << header << descending;
    }
    void cut_rows_sort_by_their_whole_keys() {
        QFETCH(QString, header);
        QFETCH(bool, descending);
        const QString corpora = QString(TESSAROW_CORPORA);
        // The corpora may be absent from a machine, and the test is then skipped and not failed.
        if (!QFile::exists(corpora + "/inaugural.zip") || !QFile::exists(corpora + "/state_union.zip"))
            QSKIP("the shared corpora inaugural.zip and state_union.zip are not present");
        const tess::Docs docs = tess::import_paths({(corpora + "/inaugural.zip").toStdString(),
                                                    (corpora + "/state_union.zip").toStdString()})
                                    .documents;
        tess::AnalysisSettings cfg;
        cfg.query = "the|of|and|to";
        cfg.regex = true;
        cfg.span = 6;  // contexts of a few words, many of which agree beyond the bytes a sort keeps
        const auto table =
            std::make_shared<const tess::ResultTable>(tess::analyze_with_places("Search", docs, {}, cfg));
        // The rows must come from a source text. Rows that hold their own cells would not go
        // through the shortened keys this test is about.
        QVERIFY(table->source);
        const std::vector<tess::RowRef> rows = all_rows(*table);
        QVERIFY2(rows.size() > 80'000, "enough lines to be sorted in parts on two cores and merged");
        const int column =
            int(std::find(table->headers.begin(), table->headers.end(), header.toStdString()) - table->headers.begin());
        const app::TextKey order = app::text_key_of(header.toStdString());
        std::vector<std::string> keys;
        for (const auto& r : rows) {
            std::string text = std::get<std::string>(r.cells()[static_cast<size_t>(column)]);
            // Folds A to Z by hand, so the expected keys do not borrow the folding under test. The
            // bytes of longer UTF-8 characters lie outside this range and stay as they are.
            for (char& c : text)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (order == app::TextKey::whole) {
                keys.push_back(text);
                continue;
            }
            std::vector<std::string> words;
            std::string word;
            // The added space ends the last word. Without it "of the" would give just "of", as a
            // word is stored when a white space follows it.
            for (char c : text + " ") {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    if (!word.empty()) words.push_back(word);
                    word.clear();
                } else {
                    word += c;
                }
            }
            if (order == app::TextKey::words_from_end) std::reverse(words.begin(), words.end());
            std::string key;
            // The zero byte closes each word and sorts below any other byte, so keys compare word
            // by word: "the" comes before "then" whatever follows it, and "a b" stays apart from
            // "ab".
            for (const auto& w : words) key += w + '\0';
            keys.push_back(key);
        }
        std::vector<uint32_t> expected(rows.size());
        for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
        // Descending swaps the operands instead of reversing the result, so equal keys keep their
        // first order in both directions, as the sort under test must.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](uint32_t a, uint32_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
        size_t agreeing = 0;  // neighbours whose keys agree beyond the bytes kept but differ
        for (size_t i = 1; i < expected.size(); ++i) {
            const std::string& a = keys[expected[i - 1]];
            const std::string& b = keys[expected[i]];
            // Counts neighbours that share their first 24 bytes, go on beyond them and still
            // differ. Such pairs cannot be ordered by the kept bytes alone.
            agreeing += a != b && a.size() > 24 && b.size() > 24 && a.compare(0, 24, b, 0, 24) == 0;
        }
        if (header != "Search Term" && header != "File") QVERIFY2(agreeing > 20, qPrintable(QString::number(agreeing)));
        // Each entry is the original position of the row that belongs in that place, so the
        // comparison also checks the order of ties.
        QVERIFY(app::sorted_order(rows, column, descending, order) == expected);
    }

    // A big table is sorted on a thread of its own: the window goes on meanwhile and says that it
    // sorts. The sort's thread is held at its start until an event has been taken on this thread,
    // which a sort on this thread would never let happen.
    void a_big_table_sorts_while_the_window_goes_on() {
        Window w;
        ResultsView& results = w.parts().results;
        // One row beyond the threshold is the smallest table sure to take the background path;
        // with the count shown below it has 100,001 rows.
        const size_t lines = ResultsView::BACKGROUND_SORT_ROWS + 1;
        auto t = big_concordance(lines);
        results.show_output({t, "Search"});
        QSemaphore go;
        // The semaphore starts at zero, so the sort's thread stops here until the timer releases
        // it. The limit of a minute keeps a failed run from hanging for good.
        results.before_sorting() = [&go] { go.tryAcquire(1, 60000); };
        bool taken = false, sorting_then = false;
        // Runs when this thread next takes events, which happens in the wait further down. It
        // notes whether the sort is still going on before it lets the thread continue; the other
        // way round, the sort could finish first.
        QTimer::singleShot(0, [&] {
            taken = true;
            sorting_then = results.sorting();
            go.release();
        });
        results.view()->sortByColumn(1, Qt::AscendingOrder);
        QVERIFY(results.sorting());
        QCOMPARE(results.count_line()->text(), QString::fromUtf8("Sorting 100,001 rows\u2026"));
        QCOMPARE(results.view()->viewport()->cursor().shape(), Qt::BusyCursor);
        // No event has been taken since the click, so the rows are certain to be in their first
        // order at this point, while the count and the cursor already tell of the sort.
        QCOMPARE(results.model().rows().front().held_row(), &t->rows.front());  // not yet sorted
        QTRY_VERIFY(taken);
        QVERIFY(sorting_then);
        QTRY_VERIFY_WITH_TIMEOUT(!results.sorting(), 60000);
        // The expected order comes from the same sort function, called directly. What is tested
        // here is that its result reaches the model whole, not the comparison itself.
        const std::vector<uint32_t> expected = app::sorted_order(all_rows(*t), 1, false, app::TextKey::words_from_end);
        QCOMPARE(results.model().rows().size(), lines);
        for (size_t i = 0; i < lines; ++i)
            QVERIFY2(results.model().rows()[i].held_row() == &t->rows[expected[i]], qPrintable(QString::number(i)));
        QCOMPARE(results.count_line()->text(), QString("100,001 rows"));
        QCOMPARE(results.view()->viewport()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(results.view()->horizontalHeader()->sortIndicatorSection(), 1);
    }

    // Back, Escape and a new display end a sort at once: the rows stay as they were, and the
    // order the sort would have given never arrives.
    void a_sort_in_progress_gives_way_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("Back") << "Back";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("new rows") << "new rows";
        QTest::newRow("closing") << "closing";
    }
    void a_sort_in_progress_gives_way() {
        QFETCH(QString, by);
        // Held by pointer so that the "closing" case can destroy the window while its sort runs.
        auto w = std::make_unique<Window>();
        w->show();
        QApplication::setActiveWindow(w.get());
        ResultsView& results = w->parts().results;
        // Three times the threshold gives the sort enough work to be still under way when it is
        // interrupted.
        auto t = big_concordance(ResultsView::BACKGROUND_SORT_ROWS * 3);
        results.show_output({t, "Search"});
        // A copy of the row references, kept to compare with the model once the sort has been
        // stopped.
        const std::vector<tess::RowRef> before = results.model().rows();
        w->remember();  // the step Back returns to: the same rows
        results.view()->sortByColumn(1, Qt::DescendingOrder);
        QVERIFY(results.sorting());
        if (by == "Back") {
            w->back();
        } else if (by == "Escape") {
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            QTest::keyClick(w.get(), Qt::Key_Escape);
            // The rows were not put in the order that the click announced, so the header must not
            // go on showing it.
            QCOMPARE(results.view()->horizontalHeader()->sortIndicatorSection(), -1);
        } else if (by == "new rows") {
            results.show_rows({before.begin(), before.begin() + 10});
        } else {
            // The reference to the results dangles once the window is gone, so this case returns
            // here. It passes if the destruction ends without a crash or a hang.
            w.reset();  // waits for nothing longer than the sort's next look at its stop request
            return;
        }
        QVERIFY(!results.sorting());
        QCOMPARE(results.view()->viewport()->cursor().shape(), Qt::ArrowCursor);
        QTest::qWait(200);  // whatever the stopped sort had queued is let through, and dropped
        if (by == "new rows")
            QCOMPARE(results.model().rows().size(), size_t{10});
        else
            QCOMPARE(results.model().rows(), before);
        // The line must drop its "Sorting" text and count the rows now shown: ten for the new
        // display, 300,000 where the old rows stayed.
        QCOMPARE(results.count_line()->text(), by == "new rows" ? QString("10 rows") : QString("300,000 rows"));
    }

    void the_note_shows_only_when_there_is_one() {
        Window w;
        w.show();  // visibility of the note needs a shown window
        auto with_note = column_of({Cell{int64_t{1}}});
        with_note->note = "Tokens: 1,000";
        auto without = column_of({Cell{int64_t{1}}});
        // The alternation covers both changes: a note that appears after a table without one, and
        // a note that must vanish again when the next table has none.
        for (const auto& [t, visible] : {std::pair{without, false}, std::pair{with_note, true},
                                         std::pair{without, false}, std::pair{with_note, true}}) {
            w.parts().results.show_output({t});
            QCOMPARE(w.parts().results.note_line()->isVisible(), visible);
            // The text is checked while the line is hidden as well, so an old note may not linger
            // there unseen.
            QCOMPARE(w.parts().results.note_line()->text(), QString::fromStdString(t->note));
        }
    }
};

// Supplies main() with the application object that the widgets need. The class is declared in a
// source file, so the generated code for its Q_OBJECT macro has to be included below it.
QTEST_MAIN(ResultsTest)
#include "app_results_test.moc"
