#include "app/results_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/utf8.h"

namespace app {
namespace {

// Every group below is sorted with the row's old position as the last key, which makes the fast
// unstable sort give the stable order the table promises, in both directions.

struct Number {
    bool is_real;
    int64_t integer;
    double real;
    uint32_t at;
};

// -1, 0 or 1 for an integer against a real, without the rounding that converting either to the
// other's type would bring for magnitudes beyond 2^53.
int compare_exact(int64_t a, double b) {
    if (b >= 9223372036854775808.0) return -1;
    if (b < -9223372036854775808.0) return 1;
    const double whole = std::floor(b);
    const auto bi = static_cast<int64_t>(whole);
    if (a != bi) return a < bi ? -1 : 1;
    return whole < b ? -1 : 0;
}

int compare_numbers(const Number& a, const Number& b) {
    if (!a.is_real && !b.is_real) return a.integer < b.integer ? -1 : a.integer > b.integer;
    if (a.is_real && b.is_real) return a.real < b.real ? -1 : a.real > b.real;
    if (!a.is_real) return compare_exact(a.integer, b.real);
    return -compare_exact(b.integer, a.real);
}

struct Text {
    // The first sixteen bytes, big-endian and zero-padded: most comparisons end here, in cache,
    // without reaching the text itself; equal prefixes fall back to the whole texts.
    uint64_t head;
    uint64_t tail;
    const char* data;
    uint32_t size;
    uint32_t at;
    std::string_view key() const { return {data, size}; }
};

uint64_t eight_bytes(std::string_view s, size_t from) {
    uint64_t p = 0;
    for (size_t i = from; i < from + 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return p;
}

// The full case folding of a text. ASCII texts are by far the most common; their folding is plain
// lower-casing, and a text already in lower case is used as it is, without a copy.
std::string_view folded(const std::string& s, std::deque<std::string>& store) {
    bool ascii = true, upper = false;
    for (char c : s) {
        ascii &= static_cast<unsigned char>(c) < 0x80;
        upper |= c >= 'A' && c <= 'Z';
    }
    if (ascii && !upper) return s;
    if (!ascii) return store.emplace_back(tess::fold_case(s));
    std::string& out = store.emplace_back(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The words of a folded text in the order they are compared, each followed by a NUL byte. NUL is
// below every other byte, so comparing two keys as byte strings compares their word lists word by
// word, and a list that is the start of another comes first. `words` is a buffer reused from row
// to row.
std::string_view word_key(std::string_view text, TextKey order, std::vector<std::string_view>& words,
                          std::deque<std::string>& store) {
    words.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    const char* word = nullptr;
    while (p < end) {
        const char* at = p;
        if (!tess::utf8::is_whitespace(tess::utf8::next(p, end))) {
            if (!word) word = at;
        } else if (word) {
            words.emplace_back(word, static_cast<size_t>(at - word));
            word = nullptr;
        }
    }
    if (word) words.emplace_back(word, static_cast<size_t>(end - word));
    if (order == TextKey::words_from_end) std::reverse(words.begin(), words.end());
    std::string& key = store.emplace_back();
    key.reserve(text.size() + 1);
    for (const auto w : words) {
        key.append(w);
        key.push_back('\0');
    }
    return key;
}

// How often a sort asks whether to stop: a count, not a clock, costs next to nothing per step.
constexpr uint32_t ASK_EVERY = 1u << 14;

// Throws tess::Cancelled when `stop` is set; asked once in ASK_EVERY calls.
struct StopCheck {
    const std::atomic<bool>* stop;
    uint32_t count = 0;
    void operator()() {
        if (stop && ++count % ASK_EVERY == 0 && stop->load(std::memory_order_relaxed)) throw tess::Cancelled();
    }
};

template <class T, class Less>
void sort_group(std::vector<T>& group, bool descending, Less less, StopCheck& check) {
    // A comparator that throws leaves the group a permutation of itself, which is dropped.
    if (descending)
        std::sort(group.begin(), group.end(), [&](const T& a, const T& b) {
            check();
            if (less(b, a)) return true;
            if (less(a, b)) return false;
            return a.at < b.at;
        });
    else
        std::sort(group.begin(), group.end(), [&](const T& a, const T& b) {
            check();
            if (less(a, b)) return true;
            if (less(b, a)) return false;
            return a.at < b.at;
        });
}

}  // namespace

TextKey text_key_of(const std::string& header) {
    if (header == "Left Context") return TextKey::words_from_end;
    if (header == "Right Context") return TextKey::words_from_start;
    return TextKey::whole;
}

std::vector<uint32_t> sorted_order(const std::vector<tess::RowRef>& rows, int column, bool descending, TextKey text_key,
                                   const std::atomic<bool>* stop) {
    StopCheck check{stop};
    const auto col = static_cast<size_t>(std::max(column, 0));
    std::vector<Number> numbers;
    std::vector<uint32_t> not_numbers;  // NaN: after every number, before every text
    std::vector<Text> texts;
    std::deque<std::string> folded_store;
    std::vector<std::string_view> words;
    static const std::string EMPTY;
    // Reserving touches no memory yet; growing by steps would copy and fault in fresh pages.
    numbers.reserve(rows.size());
    texts.reserve(rows.size());
    tess::Row scratch;  // rows cut from their texts are cut into this one, one after another
    for (uint32_t i = 0; i < rows.size(); ++i) {
        check();
        // The rows lie scattered over the heap, and after one sort they are visited out of memory
        // order: fetching a few rows ahead keeps several memory reads in flight at once.
        if (i + 16 < rows.size()) __builtin_prefetch(rows[i + 16].held_row());
        if (const tess::Row* ahead = i + 8 < rows.size() ? rows[i + 8].held_row() : nullptr;
            ahead && col < ahead->size())
            __builtin_prefetch(ahead->data() + col);
        const bool cut = !rows[i].held();
        const tess::Row& row = rows[i].cells(scratch);
        const tess::Cell* cell = col < row.size() ? &row[col] : nullptr;
        if (cell && std::holds_alternative<int64_t>(*cell)) {
            numbers.push_back({false, std::get<int64_t>(*cell), 0, i});
        } else if (cell && std::holds_alternative<double>(*cell)) {
            const double r = std::get<double>(*cell);
            if (std::isnan(r))
                not_numbers.push_back(i);
            else
                numbers.push_back({true, 0, r, i});
        } else {
            const std::string& text = cell ? std::get<std::string>(*cell) : EMPTY;
            std::string_view key = folded(text, folded_store);
            if (text_key != TextKey::whole)
                key = word_key(key, text_key, words, folded_store);
            else if (cut && key.data() == text.data())  // the next row is cut into the same cell
                key = folded_store.emplace_back(key);
            texts.push_back(
                {eight_bytes(key, 0), eight_bytes(key, 8), key.data(), static_cast<uint32_t>(key.size()), i});
        }
    }
    const bool integers_only = std::none_of(numbers.begin(), numbers.end(), [](const Number& n) { return n.is_real; });
    if (integers_only)  // the common case of count columns: no mixed comparison needed
        sort_group(
            numbers, descending, [](const Number& a, const Number& b) { return a.integer < b.integer; }, check);
    else
        sort_group(
            numbers, descending, [](const Number& a, const Number& b) { return compare_numbers(a, b) < 0; }, check);
    sort_group(
        texts, descending,
        [&](const Text& a, const Text& b) {
            if (a.head != b.head) return a.head < b.head;
            if (a.tail != b.tail) return a.tail < b.tail;
            // Texts of up to sixteen bytes are wholly in the prefix: only their lengths can differ.
            if (a.size <= 16 && b.size <= 16) return a.size < b.size;
            return a.key() < b.key();
        },
        check);

    std::vector<uint32_t> order;
    order.reserve(rows.size());
    auto add_numbers = [&] {
        for (const auto& n : numbers) order.push_back(n.at);
    };
    auto add_texts = [&] {
        for (const auto& t : texts) order.push_back(t.at);
    };
    if (descending) {
        add_texts();
        order.insert(order.end(), not_numbers.begin(), not_numbers.end());
        add_numbers();
    } else {
        add_numbers();
        order.insert(order.end(), not_numbers.begin(), not_numbers.end());
        add_texts();
    }
    return order;
}

int compare_number_cells(const tess::Cell& a, const tess::Cell& b) {
    auto number = [](const tess::Cell& c) {
        if (const auto* r = std::get_if<double>(&c)) return Number{true, 0, *r, 0};
        return Number{false, std::get<int64_t>(c), 0, 0};
    };
    return compare_numbers(number(a), number(b));
}

void sort_rows(std::vector<tess::RowRef>& rows, int column, bool descending, TextKey key) {
    if (column < 0) return;
    const auto order = sorted_order(rows, column, descending, key);
    std::vector<tess::RowRef> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

}  // namespace app
