/*
 * Checks how text becomes a list of items, first from strings in memory and then from files on
 * disk. Splitting keeps repeated items, while loading files drops them, so the same two cat lines
 * count twice in the first test and once in the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/user_items.h"
#include "engine/records/errors.h"
#include "test_support.h"

using namespace tess;
using Strings = std::vector<std::string>;

TEST(UserItems, OneItemPerLineWithWhitespaceSqueezed) {
    struct Case {
        std::string text;
        Strings items;
    };
    // The literals are broken after hex escapes because an escape takes in every hex digit that
    // follows: "\x0B" joined to "d" would be read as one longer escape.
    const Case cases[] = {
        {"the   cat\n  the cat  \n\ndog", {"the cat", "the cat", "dog"}},
        {"a\r\nb\rc\x0B"
         "d\x0C"
         "e\x1C"
         "f\x1D"
         "g\x1E"
         "h",
         {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9"
         "d",
         {"a", "b", "c", "d"}},
        // Whitespace that does not end a line joins words: tab, no-break space, U+001F, U+3000.
        {"a\tb\xC2\xA0"
         "c\x1F"
         "d\xE3\x80\x80"
         "e",
         {"a b c d e"}},
        {" \t\n\xE3\x80\x80\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(user_items_from_text(c.text), c.items) << c.text;
}

TEST(UserItems, FilesAreMergedWithoutDuplicatesInFirstSeenOrder) {
    testing_support::TempDir dir;
    const auto one = dir.write("one.txt", "the   cat\n  the cat  \n\n").string();
    // Windows-1252 bytes decode too: "caf\xE9" is café.
    const auto two = dir.write("two.txt", "the cat\ndog\nThe Cat\ncaf\xE9\n").string();
    // Duplicates are compared after squeezing but with case kept, so "The Cat" stays beside "the
    // cat".
    EXPECT_EQ(load_user_items({one, two}), (Strings{"the cat", "dog", "The Cat", "caf\xC3\xA9"}));

    const auto blank = dir.write("blank.txt", "\n  \n").string();
    try {
        load_user_items({blank});
        FAIL() << "a list of blank lines gave items";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The selected lists contain no items.");
    }
}
