/*
 * Checks how numbers and table cells become text, and how reals are rounded. Most tests run a
 * table of inputs against exact expected results, so a change in a single digit, sign or separator
 * fails. The cell tests build on the number forms: a real in a cell reads as format_real writes
 * it, and the appending functions are held to the same text as cell_text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/records/format.h"

using namespace tess;

TEST(Format, RealsInShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Plain decimals hold from 0.0001 up to, but not including, 1e16; outside that range an
    // exponent of at least two digits is used, so 0.00001 gives 1e-05. Whole values keep ".0",
    // zero keeps its sign, and NaN loses it.
    const Case cases[] = {
        {12.0, "12.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {0.000099, "9.9e-05"},
        {1.5e-07, "1.5e-07"},
        {-3e-300, "-3e-300"},
        {5e-324, "5e-324"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.25e17, "1.25e+17"},
        {-1e16, "-1e+16"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_real(c.value), c.text) << c.text;
}

TEST(Format, RoundsHalfToEvenOnTheExactDecimalValue) {
    struct Case {
        double value;
        int places;
        double rounded;
    };
    // Negative places round left of the point: 0.5 to the nearest ten is 0.
    const Case cases[] = {
        {2.675, 2, 2.67},  // the double lies below the tie
        {0.125, 2, 0.12},  // exact tie, to even
        {0.375, 2, 0.38},  // exact tie, to even
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-2.5, 0, -2.0},
        {-0.375, 2, -0.38},
        {1.0005, 3, 1.0},  // 1.0005 as a double is below the tie
        {0.1 + 0.2, 5, 0.3},
        {123.4567891, 6, 123.456789},
        {1234.56789, 3, 1234.568},
        {1e300, 3, 1e300},
        {5e-324, 5, 0.0},
        {7.0, 4, 7.0},
        {0.5, -1, 0.0},
    };
    // Exact equality is intended: 0.1 + 0.2 is 0.30000000000000004, and rounding to 5 places must
    // give the very double that 0.3 denotes.
    for (const auto& c : cases) {
        EXPECT_EQ(round_half_even(c.value, c.places), c.rounded) << c.value << " to " << c.places;
    }
    // NaN equals nothing, itself included, so it cannot go in the table above.
    EXPECT_TRUE(std::isnan(round_half_even(std::nan(""), 3)));
    EXPECT_EQ(round_half_even(std::numeric_limits<double>::infinity(), 3), std::numeric_limits<double>::infinity());
    EXPECT_EQ(format_real(round_half_even(1.0 / 3.0, 5)), "0.33333");
}

TEST(Format, ThousandsSeparators) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // The sign takes no part in the grouping, so -999999 gets one comma. The minimum has no
    // positive counterpart in int64_t, so negating it first would overflow.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {1234567, "1,234,567"},
        {-999999, "-999,999"},
        {100000, "100,000"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
        {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_thousands(c.value), c.text);
}

TEST(Format, CellText) {
    EXPECT_EQ(cell_text(Cell{std::string("x, y")}), "x, y");
    EXPECT_EQ(cell_text(Cell{int64_t{-42}}), "-42");
    // Cells carry no thousands separators, unlike with_thousands.
    EXPECT_EQ(cell_text(Cell{int64_t{1234567}}), "1234567");
    EXPECT_EQ(cell_text(Cell{12.0}), "12.0");
    EXPECT_EQ(cell_text(Cell{0.00001}), "1e-05");
}

TEST(Format, AppendedCellAndRowTextMatchCellText) {
    const std::vector<Cell> cells = {Cell{std::string("x\ty")},
                                     Cell{int64_t{-9223372036854775807 - 1}},
                                     Cell{int64_t{0}},
                                     Cell{12.0},
                                     Cell{0.00001},
                                     Cell{-1e16},
                                     Cell{std::nan("")},
                                     Cell{std::string()}};
    // Starting with text already present shows that each call adds at the end: the first cell's
    // text must begin at offset 7.
    std::string appended = "prefix:";
    for (const auto& c : cells) {
        const size_t from = appended.size();
        append_cell_text(appended, c);
        EXPECT_EQ(appended.substr(from), cell_text(c));
    }
    std::string joined;
    append_row_text(joined, Row{Cell{int64_t{1}}, Cell{std::string("the people")}, Cell{0.5}});
    // Tabs stand only between cells, with none after the last.
    EXPECT_EQ(joined, "1\tthe people\t0.5");
    joined.clear();
    append_row_text(joined, Row{});
    EXPECT_EQ(joined, "");
}
