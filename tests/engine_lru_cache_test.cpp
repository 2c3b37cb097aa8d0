#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/records/lru_cache.h"

using tess::LruCache;

namespace {

std::vector<std::string> held(LruCache<int, std::string>& cache) {
    std::vector<std::string> out;
    cache.for_each([&](const std::string& v) { out.push_back(v); });
    return out;
}

}  // namespace

TEST(LruCache, EvictsTheLeastRecentlyUsedAndKeepsWhatIsTooHeavyOut) {
    LruCache<int, std::string> cache(10);
    EXPECT_TRUE(cache.insert(1, "a", 6));
    EXPECT_TRUE(cache.insert(2, "b", 4));
    EXPECT_EQ(cache.weight(), 10);
    // Looked at quietly, "a" stays the oldest; found, "b" becomes the newest.
    ASSERT_NE(cache.find_quietly(1), nullptr);
    ASSERT_NE(cache.find(2), nullptr);
    EXPECT_EQ(held(cache), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(cache.insert(3, "c", 3));
    EXPECT_EQ(held(cache), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(cache.contains(1));
    EXPECT_EQ(cache.weight(), 7);
    // Heavier than the whole bound: refused, and nothing displaced.
    EXPECT_FALSE(cache.insert(4, "d", 11));
    EXPECT_EQ(held(cache), (std::vector<std::string>{"b", "c"}));
    // Exactly the bound: everything else leaves.
    EXPECT_TRUE(cache.insert(5, "e", 10));
    EXPECT_EQ(held(cache), (std::vector<std::string>{"e"}));
    EXPECT_EQ(cache.size(), 1u);
    cache.clear();
    EXPECT_EQ(cache.weight(), 0);
    EXPECT_EQ(cache.find(5), nullptr);
}
